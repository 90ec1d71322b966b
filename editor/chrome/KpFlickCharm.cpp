/*
 * Turns the mouse events of charmed scroll areas into drag, glide and stop gestures. The event
 * filter moves each area's FlickData from state to state, while one timer shared by all areas runs
 * tick, which measures the speed during a drag and uses it up after the release. Both sides meet
 * in the FlickData entry, so an area has to go through activateOn first; events of a viewport
 * without an entry pass untouched. The timer starts with a drag and stops itself once no area is
 * dragged or gliding.
 */
#include "KpFlickCharm.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QtMath>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace fun_040904 {

namespace {

// The gesture of one area. pressPos and offset belong together: they are the mouse position in the
// viewport and the scroll offset at the same press, and a drag is computed from both. dragPos is a
// screen position, taken at the last tick, and speed is in pixels per tick.
struct FlickData
{
    KpFlickCharm::State state = KpFlickCharm::Idle;
    QAbstractScrollArea* widget = nullptr;
    QPoint pressPos;
    QPoint offset;
    QPoint dragPos;
    QPoint speed;
    QPoint axis;
};

// Polar angle in degrees, 0 to 360, y downwards.
double polarDegrees(const QPoint& v)
{
    double a = qRadiansToDegrees(std::atan2(double(v.y()), double(v.x())));
    if (a < 0)
        a += 360.0;
    return a;
}

// One step of a glide: limited to ±64, then one pixel towards 0.
int slowedDown(int v)
{
    // The limit also bounds the length of a glide: a speed of 100 becomes 64 and then 63, so the
    // 64th tick at the latest reaches 0.
    v = qBound(-64, v, 64);
    if (v > 0)
        return v - 1;
    if (v < 0)
        return v + 1;
    return 0;
}

} // namespace

class KpFlickCharmPrivate
{
public:
    // Keyed by the viewport: the mouse events of the area arrive there.
    QHash<QWidget*, FlickData*> flickData;
    QBasicTimer ticker;
    // May be empty; cursorPos() then asks the real cursor, so setting an empty function restores
    // the default.
    std::function<QPoint()> cursor;

    QPoint cursorPos() const { return cursor ? cursor() : QCursor::pos(); }

    // Takes the area, not its viewport, and looks up the viewport's entry. Null means that the
    // widget is no scroll area or is not charmed.
    FlickData* dataOfArea(QWidget* area) const
    {
        auto* scrollArea = qobject_cast<QAbstractScrollArea*>(area);
        return scrollArea ? flickData.value(scrollArea->viewport()) : nullptr;
    }
};

QPoint scrollOffset(QWidget* widget)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area)
        return QPoint();
    return QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

void setScrollOffset(QWidget* widget, const QPoint& offset)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area)
        return;
    // The scroll bars clamp the values to their range, so a drag or glide beyond the end of the
    // content simply stays at the end.
    area->horizontalScrollBar()->setValue(offset.x());
    area->verticalScrollBar()->setValue(offset.y());
}

KpFlickCharm::KpFlickCharm(QObject* parent) : QObject(parent), d(new KpFlickCharmPrivate) {}

KpFlickCharm::~KpFlickCharm()
{
    d->ticker.stop();
    qDeleteAll(d->flickData);
}

void KpFlickCharm::activateOn(QWidget* widget, QPoint axis)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area) {
        qDebug() << "FlickCharm only works on QAbstractScrollArea (and derived classes)";
        qDebug() << "or QWebView (and derived classes)";
        return;
    }
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* viewport = area->viewport();
    viewport->installEventFilter(this);
    area->installEventFilter(this);
    // Charming an area again starts afresh: the old entry goes, together with any gesture in
    // progress. For a new area take() gives null, and deleting that does nothing.
    delete d->flickData.take(viewport);
    auto* data = new FlickData;
    data->widget = area;
    data->axis = axis;
    // The flow counts only when the caller named no axis. A list flowing left to right gets (1,
    // 0), any other (0, 1).
    if (auto* list = qobject_cast<QListView*>(area); list && axis.isNull())
        data->axis = list->flow() == QListView::LeftToRight ? QPoint(1, 0) : QPoint(0, 1);
    d->flickData.insert(viewport, data);
    // An area that goes while the charm lives on takes its entry with it.
    connect(viewport, &QObject::destroyed, this, [this, viewport]() {
        // The viewport is already being destroyed here, so the pointer serves only as a key and
        // must not be dereferenced.
        delete d->flickData.take(viewport);
    });
}

void KpFlickCharm::deactivateFrom(QWidget* widget)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area)
        return;
    QWidget* viewport = area->viewport();
    viewport->removeEventFilter(this);
    area->removeEventFilter(this);
    // Without this, each round of deactivating and activating would leave one more connection
    // behind.
    disconnect(viewport, &QObject::destroyed, this, nullptr);
    delete d->flickData.take(viewport);
}

KpFlickCharm::State KpFlickCharm::state(QWidget* area) const
{
    FlickData* data = d->dataOfArea(area);
    return data ? data->state : Idle;
}

QPoint KpFlickCharm::axis(QWidget* area) const
{
    FlickData* data = d->dataOfArea(area);
    return data ? data->axis : QPoint();
}

void KpFlickCharm::setCursorPositionSource(std::function<QPoint()> source)
{
    d->cursor = std::move(source);
}

bool KpFlickCharm::isTicking() const
{
    return d->ticker.isActive();
}

bool KpFlickCharm::eventFilter(QObject* object, QEvent* event)
{
    if (!object->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->modifiers() != Qt::NoModifier)
        return false;
    auto* viewport = static_cast<QWidget*>(object);
    // The filter also sits on the area itself, but the entries are keyed by viewport, so the
    // area's own mouse events find none and pass.
    FlickData* data = d->flickData.value(viewport);
    if (!data)
        return false;
    // What the charm hands over it posts itself, and posted events are never spontaneous:
    // they pass, as does anything else that did not come from the user.
    if (!event->spontaneous())
        return false;

    const QPoint position = mouse->position().toPoint();
    const auto startDragging = [this, data]() {
        data->state = Dragging;
        data->dragPos = d->cursorPos();
        if (!d->ticker.isActive())
            d->ticker.start(20, this);
    };
    // Gives a withheld gesture back to the widget: first a press rebuilt at the original position,
    // then a copy of the current event, in the order the widget expects. The copy is needed
    // because Qt destroys the current event after delivery. Going back to Idle lets the user's
    // further moves through, so the widget can run its own drag.
    const auto handOver = [data, viewport, mouse]() {
        data->state = Idle;
        auto* press = new QMouseEvent(QEvent::MouseButtonPress, QPointF(data->pressPos),
                                      QPointF(viewport->mapToGlobal(data->pressPos)),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::postEvent(viewport, press);
        QCoreApplication::postEvent(viewport, mouse->clone());
    };

    switch (data->state) {
    case Idle:
        if (type == QEvent::MouseButtonPress && mouse->buttons() == Qt::LeftButton) {
            data->state = Pressed;
            data->pressPos = position;
            data->offset = scrollOffset(data->widget);
            return true;
        }
        return false;
    case Pressed:
        if (type == QEvent::MouseButtonRelease) {
            handOver();
            return true;
        }
        if (type == QEvent::MouseMove) {
            const QPoint moved = position - data->pressPos;
            if (!data->axis.isNull() && !moved.isNull()) {
                // The angle between movement and axis, brought into 0 to 360. For a vertical axis
                // (90 degrees) a move by (10, 2) has about 11 degrees, which gives -79 and then
                // 281: across, so the widget gets it. A move by (2, 10) gives about 349 and
                // scrolls.
                double angle = polarDegrees(moved) - polarDegrees(data->axis);
                if (angle < 0)
                    angle += 360.0;
                const bool across =
                    (angle > 45 && angle < 135) || (angle > 225 && angle < 315);
                if (across) {
                    handOver();
                    return true;
                }
            }
            startDragging();
            return true;
        }
        return false;
    case Dragging:
        if (type == QEvent::MouseMove) {
            // Computed from the press rather than from the last move, so no error adds up. Pressed
            // at y = 200 with offset 100, a move to y = 170 gives 100 - (-30) = 130: the content
            // follows the mouse.
            setScrollOffset(data->widget, data->offset - (position - data->pressPos));
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            // The speed is the one of the last tick. A release before the first tick finds it at
            // zero, and the next tick then ends the glide at once.
            data->state = Gliding;
            return true;
        }
        return false;
    case Gliding:
        if (type == QEvent::MouseButtonPress) {
            data->speed = QPoint();
            data->state = Stopped;
            // A drag after the stop starts where the glide left the content, at this press.
            data->pressPos = position;
            data->offset = scrollOffset(data->widget);
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            data->speed = QPoint();
            data->state = Idle;
            return true;
        }
        return false;
    case Stopped:
        if (type == QEvent::MouseButtonRelease) {
            data->state = Idle;
            return true;
        }
        if (type == QEvent::MouseMove) {
            startDragging();
            return true;
        }
        return false;
    }
    return false;
}

void KpFlickCharm::tick()
{
    bool moving = false;
    for (FlickData* data : std::as_const(d->flickData)) {
        if (data->state == Dragging) {
            moving = true;
            const QPoint now = d->cursorPos();
            // Sampled per tick and not per mouse event, so a mouse held still before the release
            // brings the speed down to zero and nothing glides.
            data->speed = now - data->dragPos;
            data->dragPos = now;
        } else if (data->state == Gliding) {
            moving = true;
            data->speed = QPoint(slowedDown(data->speed.x()), slowedDown(data->speed.y()));
            // Subtracted because content and offset run in opposite directions: an upward speed of
            // -30 slows to -29 and raises the offset by 29.
            setScrollOffset(data->widget, scrollOffset(data->widget) - data->speed);
            if (data->speed.isNull())
                data->state = Idle;
        }
    }
    // An area that became Idle in this very tick still counts as moving, so the timer stops one
    // tick later.
    if (!moving)
        d->ticker.stop();
}

void KpFlickCharm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->ticker.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

} // namespace fun_040904
