/*
 * Displays an editor scene and reacts to two of its signals: a right click opens the item's
 * context menu, and a location alert starts a timed sequence. KpGViewPrivate runs that sequence as
 * a state machine on one timer: a tick does the work of the current state, picks the next state
 * and sets the delay until the following tick. drawForeground reads the same state to tint the
 * view during the flash. Scenes have to be attached through setKpgscene, since that is where the
 * signals get connected.
 */
#include "KpGView.h"

#include "KpGIBase.h"
#include "KpGScene.h"
#include "KpMenuGI.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpTouchEvent.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLabel>

namespace fun_040904 {

class KpGViewPrivate : private QObject
{
    // advanceAlert casts to the private QObject base, which takes this friendship.
    friend class KpGView;

public:
    explicit KpGViewPrivate(KpGView* view) : q(view) {}

    void start();
    void makeAlertWidget();
    void moveAlertToCorner();
    void repaintVisibleScene();

    KpGView* q;
    QBasicTimer myTouchLocationAlertTimer;
    KpGView::AlertState myState = KpGView::AlertOff;
    QWidget* myAlertWidget = nullptr;
    QLabel* myAlertLabel = nullptr;

protected:
    void timerEvent(QTimerEvent* event) override;
};

void KpGViewPrivate::repaintVisibleScene()
{
    // The viewport maps to a polygon that is tilted in a rotated view, so its bounding rectangle
    // is what gets updated.
    q->updateScene({q->mapToScene(q->viewport()->rect()).boundingRect()});
}

// Builds the note at the first alert and keeps it for later ones. The label is a child of the note
// and goes with it.
void KpGViewPrivate::makeAlertWidget()
{
    if (myAlertWidget)
        return;
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    myAlertWidget = new QWidget(q, Qt::ToolTip | Qt::WindowStaysOnTopHint);
    myAlertWidget->setFixedWidth(200);
    myAlertWidget->setWindowTitle(host->TRANSLATE(QObject::tr("Item is outside printing area"),
                                                  QObject::tr("@Element ausserhalb des Druckbereichs")));
    myAlertLabel = new QLabel(
        host->TRANSLATE(QObject::tr("<qt>A part of the item is outside the printed area.</qt>"),
                        QObject::tr("@<qt>Das Element wurde zum Teil ausserhalb des "
                                    "Druckbereichs platziert.</qt>")),
        myAlertWidget);
    myAlertLabel->setWordWrap(true);
    myAlertLabel->setFixedWidth(160);
    myAlertLabel->setGeometry(20, 20, 160, myAlertLabel->sizeHint().height());
}

void KpGViewPrivate::moveAlertToCorner()
{
    myAlertWidget->move(q->mapToGlobal(QPoint(q->width() - myAlertWidget->width(),
                                              q->height() - myAlertWidget->height())));
}

void KpGViewPrivate::start()
{
    // An alert that arrives while one is running is dropped; the running one is neither restarted
    // nor prolonged.
    if (myState != KpGView::AlertOff)
        return;
    myTouchLocationAlertTimer.start(400, this);
    myState = KpGView::AlertFlash;
    makeAlertWidget();
    repaintVisibleScene();
}

void KpGViewPrivate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == myTouchLocationAlertTimer.timerId()) {
        switch (myState) {
        case KpGView::AlertFlash:
            myTouchLocationAlertTimer.start(20, this);
            // updateScene only schedules the repaint, so when it is drawn the state is already
            // AlertSlideIn and the red is gone.
            repaintVisibleScene();
            myAlertWidget->setFixedHeight(0);
            myAlertWidget->show();
            myState = KpGView::AlertSlideIn;
            break;
        case KpGView::AlertSlideIn:
            myAlertWidget->setFixedHeight(myAlertWidget->height() + 4);
            // The note grows downwards from its top edge, so it is moved after each resize to keep
            // its bottom on the view's corner.
            moveAlertToCorner();
            // The 40 is the label's margin of 20 above and 20 below. A label 30 high gives a limit
            // of 70, passed after 18 steps of 4.
            if (myAlertWidget->height() > myAlertLabel->sizeHint().height() + 40)
                myState = KpGView::AlertShow;
            myTouchLocationAlertTimer.start(20, this);
            break;
        case KpGView::AlertShow:
            // The three seconds are spent in AlertSlideOut: the state changes now, and its first
            // tick comes after the long delay.
            myState = KpGView::AlertSlideOut;
            myTouchLocationAlertTimer.start(3000, this);
            break;
        case KpGView::AlertSlideOut:
            myAlertWidget->setFixedHeight(myAlertWidget->height() - 4);
            moveAlertToCorner();
            // Steps are 4 high, so at 3 or less another one would make the height negative.
            if (myAlertWidget->height() <= 3) {
                myAlertWidget->hide();
                myTouchLocationAlertTimer.stop();
                myState = KpGView::AlertOff;
            } else {
                myTouchLocationAlertTimer.start(20, this);
            }
            break;
        case KpGView::AlertOff:
            if (myAlertWidget)
                myAlertWidget->hide();
            myTouchLocationAlertTimer.stop();
            qWarning() << "KpGViewPrivate::timerEvent Event received from "
                          "myTouchLocationAlertTimer in state AlertOff. This should not happen.";
            break;
        }
    }
    QObject::timerEvent(event);
}

KpGView::KpGView(QWidget* parent) : QGraphicsView(parent), d(new KpGViewPrivate(this))
{
    KpTouchHandler::notify(this);
}

KpGView::~KpGView()
{
    // The note is deleted while d still exists; as a child of the view it would otherwise last
    // until the base destructor. d has no parent, so it is deleted by hand.
    delete d->myAlertWidget;
    delete d;
}

KpGView::AlertState KpGView::alertState() const
{
    return d->myState;
}

// Null until the first alert has started.
QWidget* KpGView::alertWidget() const
{
    return d->myAlertWidget;
}

void KpGView::advanceAlert()
{
    if (!d->myTouchLocationAlertTimer.isActive())
        return;
    // The step carries the running timer's own id, because timerEvent compares it before doing any
    // work.
    QTimerEvent step(d->myTouchLocationAlertTimer.timerId());
    QCoreApplication::sendEvent(static_cast<QObject*>(d), &step);
}

KpGScene* KpGView::kpgscene() const
{
    QGraphicsScene* s = scene();
    if (!s)
        return nullptr;
    KpGScene* result = qobject_cast<KpGScene*>(s);
    if (!result)
        qWarning() << "KpGView::kpgscene --- WARNING Cast from QGraphicsScene on KpGScene failed.";
    return result;
}

bool KpGView::setKpgscene(KpGScene* newScene)
{
    // Without the disconnect, a replaced scene that lives on would still open menus and alerts
    // here. Setting the same scene again therefore doesn't double the connections.
    if (KpGScene* old = qobject_cast<KpGScene*>(scene())) {
        disconnect(old, &KpGScene::itemRightClicked, this, &KpGView::showContextDialog);
        disconnect(old, &KpGScene::touchLocationAlert, this, &KpGView::showTouchLocationAlert);
    }
    setScene(newScene);
    if (newScene) {
        connect(newScene, &KpGScene::itemRightClicked, this, &KpGView::showContextDialog);
        connect(newScene, &KpGScene::touchLocationAlert, this, &KpGView::showTouchLocationAlert);
    }
    return true;
}

bool KpGView::event(QEvent* event)
{
    if (!event) {
        qWarning() << "KpGView::event WARNING event is NULL. Aborting.";
        return false;
    }
    // Touch events count as handled whatever touchEvent does with them; the version here is an
    // empty hook for subclasses.
    if (event->type() == KpTouchEventType) {
        touchEvent(static_cast<KpTouchEvent*>(event));
        return true;
    }
    return QGraphicsView::event(event);
}

void KpGView::touchEvent(KpTouchEvent*) {}

void KpGView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
}

void KpGView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (d->myState == AlertFlash)
        painter->fillRect(rect, QColor(255, 0, 0, 127));
}

bool KpGView::showContextDialog(KpGIBase* item, QGraphicsSceneMouseEvent* event)
{
    if (!item || !event)
        return false;
    // The signal reaches each view connected to the scene. Only the one whose own widget or direct
    // child, such as its viewport, received the click may open the menu.
    QWidget* receiver = event->widget();
    if (receiver != this && (!receiver || receiver->parentWidget() != this))
        return false;
    // mapFromScene answers viewport coordinates, so the viewport does the mapping to the screen.
    const QPoint global = viewport()->mapToGlobal(mapFromScene(event->scenePos()));
    KpMenuGI* menu = item->contextMenu();
    if (!menu)
        return false;
    menu->setVisible(true);
    menu->moveStartTo(global);
    return true;
}

void KpGView::showTouchLocationAlert(KpGIBase*)
{
    d->start();
}

} // namespace fun_040904
