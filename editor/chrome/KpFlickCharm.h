#ifndef KPFLICKCHARM_H
#define KPFLICKCHARM_H

// Kinetic scrolling for scroll areas: the user drags the content with the left button, and on
// release it glides on and slows down by one pixel per tick (20 ms). The charm is an event
// filter on the area and its viewport; the scrolled widget needs no change, and its scroll
// bars are hidden. A click without movement, and a drag across the scroll axis of a list, are
// handed back to the widget as if the charm were not there (items can still be selected and
// dragged out of the list).
//
//   auto* charm = new KpFlickCharm(list);   // lives as long as the list
//   charm->activateOn(list);                 // a list view's flow decides the axis

#include <QtCore/QBasicTimer>
#include <QtCore/QObject>
#include <QtCore/QPoint>

#include <functional>
#include <memory>

class QWidget;

namespace fun_040904 {

class KpFlickCharmPrivate;

class KpFlickCharm : public QObject
{
    Q_OBJECT

public:
    // Gesture states of one area (the stored values).
    enum State { Idle = 0, Pressed = 1, Dragging = 2, Gliding = 3, Stopped = 4 };

    explicit KpFlickCharm(QObject* parent = nullptr);
    ~KpFlickCharm() override;

    // Only scroll areas (and what derives from them) can be charmed. axis (0, 0): no preferred
    // direction, except for a list view, whose flow gives it.
    void activateOn(QWidget* widget, QPoint axis = QPoint());
    void deactivateFrom(QWidget* widget);

    bool eventFilter(QObject* object, QEvent* event) override;

    // The state of a charmed area (Idle for anything else).
    State state(QWidget* area) const;
    // The preferred axis of a charmed area.
    QPoint axis(QWidget* area) const;
    // One animation step, as the 20 ms timer runs it.
    void tick();
    bool isTicking() const;
    // Where the cursor is on the screen; the real cursor unless replaced (tests).
    void setCursorPositionSource(std::function<QPoint()> source);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::unique_ptr<KpFlickCharmPrivate> d;
};

// The scroll offset of an area: (horizontal value, vertical value); (0, 0) for other widgets.
QPoint scrollOffset(QWidget* widget);
void setScrollOffset(QWidget* widget, const QPoint& offset);

} // namespace fun_040904

#endif // KPFLICKCHARM_H
