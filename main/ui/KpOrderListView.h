#ifndef KPORDERLISTVIEW_H
#define KPORDERLISTVIEW_H

#include <QListView>
#include <QPoint>
#include <QStringList>

class QMimeData;
class KpOrderListViewDelegate;

// The list of cart lines of the cart panel.  Each line is painted by its delegate; a click
// on an active area opens the line's editor row, which performs the action under the click.
// Pictures dragged from an album and files or folders dragged from the desktop become new
// cart lines.
//
// Click positions are taken from the last mouse press or double click the view received (on
// a desktop the same point as the cursor at the time of the click); without one the cursor's
// position is used.
class KpOrderListView : public QListView
{
    Q_OBJECT

public:
    KpOrderListView(QWidget* parent = nullptr, const char* name = nullptr);

    void setOnline(bool online);
    KpOrderListViewDelegate* orderDelegate() const { return myDelegate; }
    // Wide enough for the narrowest line that shows every area of a line side by side.
    QSize minimumSizeHint() const override;

    // The point of the last click in viewport coordinates.
    QPoint lastClickPosition() const;
    // The vertical scroll offset in pixels of the line of that index (row x line height minus
    // the line's top in the viewport).
    int scrollOffsetFor(const QModelIndex& index) const;

    // The store names of an album drag, when the drag comes from an album view of this
    // program and every name is a store name; empty otherwise.
    static QStringList storeNamesOfDrag(const QMimeData* data, const QObject* source);
    // The file paths of a drop of URLs: the plain files, or when there are none the plain
    // files directly inside the dropped folders.
    static QStringList filesOfDrop(const QMimeData* data);
    // Adds the pictures of a drop to the cart (by store name when an album view of this
    // program is the source, else by file path); false for data without URLs.
    bool addDrop(const QMimeData* data, QObject* source);

public slots:
    void indexClicked(QModelIndex index);
    void indexDoubleClicked(QModelIndex index);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint contentPoint(const QModelIndex& index, int* scrollOffset) const;

    KpOrderListViewDelegate* myDelegate;
    QPoint lastPress;
    bool hasLastPress = false;
};

#endif // KPORDERLISTVIEW_H
