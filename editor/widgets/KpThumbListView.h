#ifndef KPTHUMBLISTVIEW_H
#define KPTHUMBLISTVIEW_H

#include <QtWidgets/QListView>

namespace fun_040904 {

class KpTouchEvent;

// The strip of page-group thumbnails below the editor's view: one icon per page group of the
// product document (its model), in one row scrolling sideways. Icons can be dragged along the
// strip; the document decides what a drop does (an undoable move of the page group).
class KpThumbListView : public QListView
{
    Q_OBJECT

public:
    explicit KpThumbListView(QWidget* parent = nullptr);
    ~KpThumbListView() override;

    void setModel(QAbstractItemModel* model) override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void touchEvent(KpTouchEvent* event);
};

} // namespace fun_040904

#endif // KPTHUMBLISTVIEW_H
