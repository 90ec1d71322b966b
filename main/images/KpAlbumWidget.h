#ifndef KPALBUMWIDGET_H
#define KPALBUMWIDGET_H

// The frame of the album page: drops anywhere on the page go to its thumbnail view.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KpImageIconView;

class KpAlbumWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KpAlbumWidget(QWidget* parent = nullptr, const char* name = nullptr);
    KpAlbumWidget(QWidget* parent, Qt::WindowFlags f);

    // The page's thumbnail view; it also becomes the page's drop target.
    void setIconView(KpImageIconView* view);
    KpImageIconView* view() const;
    // The widget that receives the page's drag and drop events (null: none).
    void setDropTarget(QWidget* target) { dropTarget = target; }
    QWidget* target() const { return dropTarget; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<QWidget> dropTarget;
    QPointer<KpImageIconView> iconView;
};

#endif // KPALBUMWIDGET_H
