#ifndef KPMENUGI_H
#define KPMENUGI_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtWidgets/QMenu>

namespace fun_040904 {

class KpGIBase;

// The context menu of one layout item. Actions are added by name; a chosen action is handed
// back to the item by that name (KpGIBase::rightClickAction). A menu is used once: hiding it
// disposes of it, and only one menu is shown at a time.
//
// Action groups are bit sets: 1 shown in the mouse menu, 2 in the touch (ring) menu, 3 both.
class KpMenuGI : public QMenu
{
    Q_OBJECT

public:
    explicit KpMenuGI(KpGIBase& item);
    ~KpMenuGI() override;

    virtual QAction* addAction(const QString& name, const QString& caption, int group);
    virtual void moveStartTo(const QPoint& globalPoint);
    virtual bool acceptActionToAdd(int group) const;

    KpGIBase& item() const { return myItem; }
    QString actionName(QAction* action) const { return myActionNames.value(action); }
    const QList<QAction*>& menuActions() const { return myActions; }

    static KpMenuGI* shownMenu() { return myShownMenu; }

public slots:
    void setVisible(bool visible) override;
    void reactOnTrigger(QAction* action);

protected:
    KpGIBase& myItem;
    QHash<QAction*, QString> myActionNames;
    QList<QAction*> myActions;

    static KpMenuGI* myShownMenu;
};

// The ring menu of touch mode: one segment per action on a ring around the touched point,
// chosen by sliding and lifting. Angles as QPainterPath arcs: 0 at three o'clock, counter-
// clockwise positive; the ring runs clockwise from its start angle.
class KpTouchMenuGI : public KpMenuGI
{
    Q_OBJECT

public:
    KpTouchMenuGI(KpGIBase& item, double angleRange, double angleStart);
    ~KpTouchMenuGI() override;

    QAction* addAction(const QString& name, const QString& caption, int group) override;
    void moveStartTo(const QPoint& globalPoint) override;

    QRect circleRect() const;
    double angleRange() const { return myAngleRange; }
    double angleStart() const { return myAngleStart; }
    double angleCenter(QAction* action) const;
    // The segment of an action, or with null the whole ring.
    QPainterPath path(QAction* action) const;
    QAction* actionAt(const QPoint& point) const;
    QAction* currentAction() const { return myActive; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QPainterPath segment(const QRectF& outer, const QRectF& inner, double start,
                                double sweep);

    double myAngleRange;
    double myAngleStart;
    QAction* myActive = nullptr;
};

} // namespace fun_040904

#endif // KPMENUGI_H
