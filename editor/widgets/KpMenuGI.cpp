/*
 * Builds the context menu of a layout item, as an ordinary menu or as a ring for touch. Actions
 * are registered under a name by addAction, and when one is triggered, reactOnTrigger passes that
 * name to the item. All menus share the pointer to the one being shown; setVisible maintains it
 * and schedules the menu's deletion on hiding, so menus must be created with new. The ring uses
 * one set of paths for its mask, its hit test and its painting, and handles mouse events itself
 * instead of leaving them to QMenu.
 */
#include "KpMenuGI.h"

#include "KpGIBase.h"
#include "KpGScene.h"
#include "KpPointF.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"

#include <QtCore/QDebug>
#include <QtGui/QBitmap>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsItem>

#include <cmath>

namespace fun_040904 {

KpMenuGI* KpMenuGI::myShownMenu = nullptr;

KpMenuGI::KpMenuGI(KpGIBase& item) : QMenu(nullptr), myItem(item)
{
    connect(this, &QMenu::triggered, this, &KpMenuGI::reactOnTrigger);
}

// Hiding already clears the shared pointer; this covers a menu destroyed while still shown. A
// dangling pointer would make setVisible refuse every later menu.
KpMenuGI::~KpMenuGI()
{
    if (myShownMenu == this)
        myShownMenu = nullptr;
}

// Tests one bit of the group against the item's mode: group 2 passes only in touch mode, group 3
// in both.
bool KpMenuGI::acceptActionToAdd(int group) const
{
    return myItem.isInTouchMode() ? (group & 2) != 0 : (group & 1) != 0;
}

// Returns null when the group does not fit the current mode, so callers must check the result
// before using it.
QAction* KpMenuGI::addAction(const QString& name, const QString& caption, int group)
{
    if (!acceptActionToAdd(group))
        return nullptr;
    QAction* action = QMenu::addAction(caption);
    myActionNames.insert(action, name);
    myActions.append(action);
    action->setIcon(KpProductPluginFacade::lumoraInterface()->createIcon(name));
    return action;
}

void KpMenuGI::reactOnTrigger(QAction* action)
{
    // An action that was not registered through addAction yields an empty name here.
    myItem.rightClickAction(myActionNames.value(action));
}

void KpMenuGI::moveStartTo(const QPoint& globalPoint)
{
    move(globalPoint);
}

// Showing claims the shared pointer and makes the item the sole selection of its scene; hiding
// releases the pointer and disposes of the menu.
void KpMenuGI::setVisible(bool visible)
{
    if (visible) {
        if (myShownMenu && myShownMenu != this) {
            qWarning() << "KpMenuGI::setVisible(true) --- WARNING Other item visible.";
            // A second menu is never shown. It deletes itself, so its creator must not keep using
            // it.
            deleteLater();
            return;
        }
        myShownMenu = this;
        if (KpGScene* scene = myItem.kpgscene()) {
            scene->clearSelection();
            myItem.toGI()->setSelected(true);
        }
        QMenu::setVisible(true);
        return;
    }
    if (myShownMenu == this)
        myShownMenu = nullptr;
    // Deletion waits for the event loop, so code still running in this menu, such as
    // mouseReleaseEvent after close(), can finish.
    deleteLater();
    QMenu::setVisible(false);
}

// --- ring menu ------------------------------------------------------------------------------

KpTouchMenuGI::KpTouchMenuGI(KpGIBase& item, double angleRange, double angleStart)
    : KpMenuGI(item), myAngleRange(angleRange), myAngleStart(angleStart)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(circleRect().size());

    // The window is cut to the ring, so the hole and the corners do not belong to it. The mask
    // depends only on the angles, not on the actions, and can be made before any are added.
    QBitmap mask(circleRect().size());
    mask.clear();
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillPath(path(nullptr), Qt::color1);
    }
    setMask(mask);
    setWindowOpacity(0.7);
}

KpTouchMenuGI::~KpTouchMenuGI() = default;

// QRect counts both corners in, so this is 200 x 200 with a radius of 100. The offsets in
// moveStartTo and paintEvent rely on that.
QRect KpTouchMenuGI::circleRect() const
{
    return QRect(QPoint(0, 0), QPoint(199, 199));
}

double KpTouchMenuGI::angleCenter(QAction* action) const
{
    const int n = myActions.size();
    const int i = myActions.indexOf(action);
    if (n == 0 || i < 0)
        return myAngleStart;
    // The middle of slot i, counted clockwise. With start 90, range 360 and four actions, the
    // first lies at 45 and the second at -45.
    return myAngleStart - myAngleRange * (i + 0.5) / n;
}

// Runs along the outer arc, back along the inner one, and closes; arcTo adds the straight edge
// between the arcs by itself.
QPainterPath KpTouchMenuGI::segment(const QRectF& outer, const QRectF& inner, double start,
                                    double sweep)
{
    QPainterPath p;
    p.arcMoveTo(inner, start);
    p.arcTo(outer, start, sweep);
    p.arcTo(inner, start + sweep, -sweep);
    p.closeSubpath();
    return p;
}

QPainterPath KpTouchMenuGI::path(QAction* action) const
{
    const QRectF outer(circleRect());
    const QRectF inner(outer.width() / 4, outer.height() / 4, outer.width() / 2,
                       outer.height() / 2);
    if (!action)
        return segment(outer, inner, myAngleStart, -myAngleRange);
    const double w = myActions.isEmpty() ? myAngleRange : myAngleRange / myActions.size();
    // Segments reach 2 pixels beyond the ring on both sides, so their curved outlines fall outside
    // the mask and only the dividing lines show.
    return segment(outer.adjusted(-2, -2, 2, 2), inner.adjusted(2, 2, -2, -2),
                   angleCenter(action) - w / 2, w);
}

// Tests the same paths that paintEvent draws. The hole and the space outside give null.
QAction* KpTouchMenuGI::actionAt(const QPoint& point) const
{
    for (QAction* action : myActions)
        if (path(action).contains(QPointF(point)))
            return action;
    return nullptr;
}

QAction* KpTouchMenuGI::addAction(const QString& name, const QString& caption, int group)
{
    QAction* action = KpMenuGI::addAction(name, caption, group);
    if (!action)
        return nullptr;
    // A special touch icon replaces the one set by the base class; if there is none, the ordinary
    // icon stays.
    const QIcon touchIcon =
        KpProductPluginFacade::lumoraInterface()->createIcon(name + QStringLiteral("_touchmenu"));
    if (!touchIcon.isNull())
        action->setIcon(touchIcon);
    else if (action->icon().isNull())
        qWarning() << "KpTouchMenuGI::addAction WARNING Could not load icon " << name
                   << name + QStringLiteral("_touchmenu");
    return action;
}

void KpTouchMenuGI::moveStartTo(const QPoint& globalPoint)
{
    move(globalPoint);
    // Shifts the window by its radius, so the ring's centre lies on the given point.
    move(mapToGlobal(QPoint(-100, -100)));
}

// Pressing highlights the segment at once; a press beside all segments closes the menu.
void KpTouchMenuGI::mousePressEvent(QMouseEvent* event)
{
    mouseMoveEvent(event);
    if (!myActive)
        close();
}

void KpTouchMenuGI::mouseMoveEvent(QMouseEvent* event)
{
    QAction* now = actionAt(event->position().toPoint());
    if (now != myActive) {
        myActive = now;
        update();
    }
}

// Emits triggered itself because QMenu's handler is not called. Lifting on a disabled segment or
// beside the ring leaves the menu open.
void KpTouchMenuGI::mouseReleaseEvent(QMouseEvent* event)
{
    myActive = actionAt(event->position().toPoint());
    if (myActive && myActive->isEnabled()) {
        emit triggered(myActive);
        close();
    }
}

void KpTouchMenuGI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (QAction* action : qAsConst(myActions)) {
        const QPainterPath p = path(action);
        QColor fill = Qt::black;
        if (action == myActive)
            fill = action->isEnabled() ? Qt::white : Qt::red;
        painter.fillPath(p, fill);
        painter.setPen(Qt::white);
        painter.drawPath(p);
    }
    // Icons come in a second pass, so no neighbouring segment is painted over them. Radius 75 is
    // midway between the ring's edges at 50 and 100.
    for (QAction* action : qAsConst(myActions)) {
        if (action->icon().isNull())
            continue;
        const KpPointF c = KpPointF::fromPolarCoordsDeg(angleCenter(action), 75);
        // Screen y grows downwards while the angles run counter-clockwise, hence the minus.
        const QPoint centre(qRound(100 + c.x()), qRound(100 - c.y()));
        QRect box(0, 0, 30, 30);
        box.moveCenter(centre);
        const QIcon::Mode mode = !action->isEnabled() ? QIcon::Disabled
                                 : action == myActive ? QIcon::Selected
                                                      : QIcon::Normal;
        action->icon().paint(&painter, box, Qt::AlignCenter, mode, QIcon::Off);
    }
}

} // namespace fun_040904
