#ifndef KPALBUMWIDGET_H
#define KPALBUMWIDGET_H

// The page of the album-administration mode.
// TODO(main/images): a plain page until the album views are built.

#include <QtWidgets/QWidget>

class KpImageIconView;

class KpAlbumWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KpAlbumWidget(QWidget* parent = nullptr, const char* name = nullptr);

    void setIconView(KpImageIconView* view) { iconView = view; }
    KpImageIconView* view() const { return iconView; }

private:
    KpImageIconView* iconView = nullptr;
};

#endif // KPALBUMWIDGET_H
