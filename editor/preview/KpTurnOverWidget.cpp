/*
 * Keeps three pictures, of the current page group and its two neighbours, and draws them at rest
 * or in motion. The editor widget moves this cache with setCurrentScene and then has the empty
 * slots filled by createPreview. pageUp and pageDown choose a turn or a flip and call start; from
 * then on each timer tick moves myPosition by one step and repaints. At the end timerElapsed sets
 * the mode to Idle, and changeScene tells the editor to turn. The limits and the painting depend
 * on myMode, so it must stay set while the animation runs.
 */
#include "KpTurnOverWidget.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPaintEvent>

#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpSound.h"

namespace fun_040904 {

// Under a parent of another class the cast gives null, and createPreview, pageUp and pageDown then
// return at once.
KpTurnOverWidget::KpTurnOverWidget(QWidget* parent)
    : QWidget(parent), myEditorWidget(qobject_cast<KpLayoutWidget*>(parent))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // In whole numbers 500 / 30 is 16 ms, so 30 steps take about 480 ms when no tick comes late.
    myTimer.setInterval(500 / divider);
    connect(&myTimer, &QTimer::timeout, this, &KpTurnOverWidget::timerElapsed);
}

KpTurnOverWidget::~KpTurnOverWidget() = default;

// ---- the picture cache ---------------------------------------------------------------------------

void KpTurnOverWidget::setCurrentScene(int n)
{
    const int c = myCurrentNumber;
    KpComplexProduct* product = myEditorWidget ? myEditorWidget->product() : nullptr;
    if (product) {
        const QList<KpGIPageGroup*>& groups = product->pageGroupList();
        // Page groups are counted from 1, the list from 0. A number outside the list, such as 0,
        // gives null, so the loops below may run past both ends.
        auto sceneOf = [&groups](int i) -> KpGScene* {
            return i >= 1 && i <= groups.size() ? groups.at(i - 1)->kpgscene() : nullptr;
        };
        // Pictures of the neighbours of the current page group are made better.
        for (int i = c - 1; i <= c + 1; ++i) {
            // Going from 3 to 4, only group 2 stops being a neighbour and drops to quality 1;
            // groups 3, 4 and 5 get quality 2 in the next loop.
            if (qAbs(i - n) > 1) {
                if (KpGScene* scene = sceneOf(i))
                    scene->setPixmapQuality(1);
            }
        }
        for (int i = n - 1; i <= n + 1; ++i) {
            if (KpGScene* scene = sceneOf(i))
                scene->setPixmapQuality(2);
        }
    }

    // Only a move by one page group keeps pictures. The check of c keeps out the -1 that stands
    // there before the first call.
    if (c >= 0 && n == c + 1) {
        shiftCache(myPrevious, myNext);
    } else if (c >= 0 && n == c - 1) {
        shiftCache(myNext, myPrevious);
    } else {
        // A jump, the first call or the same number again empties all three slots, so naming the
        // present group again has everything rendered anew.
        myCurrent.picture = QPixmap();
        myPrevious.picture = QPixmap();
        myNext.picture = QPixmap();
    }
    myCurrentNumber = n;
}

void KpTurnOverWidget::shiftCache(Slot& behind, Slot& ahead)
{
    // The current picture was made with the optimisation, so it may become current again: going 3,
    // 4, 3 moves the picture of 3 behind and then takes it back without rendering.
    behind = myCurrent;
    behind.reusable = true;
    // A neighbour made by createPreview lacks the optimisation and is not taken over; the slot
    // left empty makes createCurrentPicture render that scene again.
    if (ahead.reusable)
        myCurrent = ahead;
    else
        myCurrent.picture = QPixmap();
    ahead.picture = QPixmap();
}

char KpTurnOverWidget::layoutTypeOf(KpGScene* scene) const
{
    return scene && scene->pageGroup() ? scene->pageGroup()->layoutType() : char(0);
}

bool KpTurnOverWidget::makePicture(KpGScene* scene, bool optimize, Slot& slot)
{
    QImage* image = scene->asImage(size(), Qt::KeepAspectRatio, optimize, true);
    if (!image)
        return false;
    if (!image->isNull()) {
        slot.madeFor = size();
        slot.picture = QPixmap::fromImage(*image);
        // Centres the picture: one of 800 x 500 in a widget of 800 x 600 is placed at 0, 50.
        slot.pictureRect =
            QRectF((width() - slot.picture.width()) / 2, (height() - slot.picture.height()) / 2,
                   slot.picture.width(), slot.picture.height());
        // The picture is taken to show decorationRect; the same scaling finds where sceneRect lies
        // in it, which is the area a turn moves across.
        slot.pageGroupRect =
            calculateMappedRect(scene->decorationRect(), slot.pictureRect, scene->sceneRect());
    }
    // The image from asImage is owned here, so it is freed even when it was empty and not used.
    delete image;
    return !slot.picture.isNull();
}

void KpTurnOverWidget::createCurrentPicture()
{
    if (!myEditorWidget)
        return;
    KpGScene* current = myEditorWidget->getCurrentScene();
    // pageUp and pageDown compare a neighbour with this type to choose between turn and flip, so
    // it has to follow the current scene.
    if (current && layoutTypeOf(current) != myLayoutType)
        myLayoutType = layoutTypeOf(current);
    // Pictures made while the widget had another size (before its dialog was laid out, or
    // before a resize) are made again at the present size.
    for (Slot* slot : {&myCurrent, &myPrevious, &myNext}) {
        if (!slot->picture.isNull() && slot->madeFor != size())
            slot->picture = QPixmap();
    }
    if (current && myCurrent.picture.isNull())
        makePicture(current, true, myCurrent);
}

void KpTurnOverWidget::createPreview()
{
    if (!myEditorWidget)
        return;
    createCurrentPicture();
    KpGScene* next = myEditorWidget->getNextScene();
    KpGScene* previous = myEditorWidget->getPreviousScene();
    // Only empty slots are filled, so a picture kept by shiftCache is not rendered again.
    // Neighbours are made without the optimisation and are therefore marked as not reusable.
    if (previous && myPrevious.picture.isNull()) {
        myPrevious.reusable = false;
        makePicture(previous, false, myPrevious);
    }
    if (next && myNext.picture.isNull()) {
        makePicture(next, false, myNext);
        myNext.reusable = false;
    }
}

QRectF KpTurnOverWidget::calculateMappedRect(const QRectF& source, const QRectF& target,
                                             const QRectF& r)
{
    if (source.width() == 0 || source.height() == 0)
        return target;
    // A source of 200 x 100 at 0, 0 and a target of 100 x 50 at 50, 0 give a scale of 0.5; an r of
    // 160 x 80 at 20, 10 becomes 80 x 40 at 60, 5.
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    auto map = [&](const QPointF& p) {
        return QPointF(target.left() + (p.x() - source.left()) * sx,
                       target.top() + (p.y() - source.top()) * sy);
    };
    return QRectF(map(r.topLeft()), map(r.bottomRight()));
}

// ---- the animation ---------------------------------------------------------------------------------

int KpTurnOverWidget::minX() const
{
    switch (myMode) {
    case TurnBack:
    case TurnForward: return int(myCurrent.pageGroupRect.left());
    case FlipBack:
    case FlipForward: return int(myCurrent.pictureRect.left());
    default: return 0;
    }
}

int KpTurnOverWidget::maxX() const
{
    switch (myMode) {
    case TurnBack:
    case TurnForward: return int(myCurrent.pageGroupRect.right());
    case FlipBack:
    case FlipForward: return int(myCurrent.pictureRect.right());
    default: return width();
    }
}

// A start during a running animation replaces it: position, frame count and clock begin again.
void KpTurnOverWidget::start(int mode, int step, int position)
{
    myMode = mode;
    myStep = step;
    myPosition = position;
    myFrames = 0;
    myClock.start();
    myTimer.start();
}

void KpTurnOverWidget::pageUp()
{
    if (!myEditorWidget)
        return;
    if (myTellingEditor) {
        // The editor is still turning to the page group this turn ended at (and handles the
        // events that came meanwhile): this turn starts from there once it has.
        myWaitingTurn = TurnForward;
        return;
    }
    KpGScene* next = myEditorWidget->getNextScene();
    if (!next)
        return; // nothing to turn to
    KpSound::pageTurn();
    if (layoutTypeOf(next) == myLayoutType) {
        // At least one pixel a frame, so a narrow view ends its turn too.
        const int step = qMin(-1, -int(myCurrent.pageGroupRect.width() / divider));
        // The edge runs from right to left, so the step is negative. The start lies one step
        // beyond the right edge because a tick moves before it draws: with a page group from 100
        // to 700 the step is -20, the start 720, the first frame 700 and the 31st 100.
        start(TurnForward, step, int(myCurrent.pageGroupRect.right()) - step);
    } else {
        const int before = minX();
        const int step = qMax(1, int(myCurrent.pictureRect.width()) / divider);
        start(FlipForward, step, step + before);
    }
}

void KpTurnOverWidget::pageDown()
{
    if (!myEditorWidget)
        return;
    if (myTellingEditor) {
        myWaitingTurn = TurnBack;
        return;
    }
    KpGScene* previous = myEditorWidget->getPreviousScene();
    if (!previous)
        return;
    KpSound::pageTurn();
    int mode;
    int step;
    if (layoutTypeOf(previous) == myLayoutType) {
        mode = TurnBack;
        step = qMax(1, int(myCurrent.pageGroupRect.width() / divider));
    } else {
        mode = FlipBack;
        step = qMax(1, int(myCurrent.pictureRect.width()) / divider);
    }
    // minX() depends on myMode, so the mode is set before the start position is worked out.
    myMode = mode;
    start(mode, step, minX() + step);
}

void KpTurnOverWidget::advance()
{
    // Keeps the last step from passing the end. The upper limit is raised to minX() where needed,
    // as qBound wants its limits in order.
    myPosition = qBound(minX(), myPosition + myStep, qMax(minX(), maxX()));
}

void KpTurnOverWidget::timerElapsed()
{
    if (myMode == Idle) {
        myTimer.stop();
        return;
    }
    ++myFrames;
    advance();
    // repaint draws at once, where update would only ask for it, so the clock below also counts
    // the time spent drawing.
    repaint();
    // Only TurnForward moves to the left; the other three modes run up to maxX().
    const bool goesOn = myMode == TurnForward ? myPosition > minX() : myPosition < maxX();
    if (goesOn && myClock.elapsed() < maxDuration)
        return;
    if (goesOn) {
        // Out of time: the end of the turn is drawn before the next page group shows.
        myPosition = myMode == TurnForward ? minX() : qMax(minX(), maxX());
        repaint();
    }
    myTimer.stop();
    const bool forward = myMode == TurnForward || myMode == FlipForward;
    // The animation is over before the editor turns: a click that comes while it turns
    // starts a new animation, which nothing here ends again.
    myMode = Idle;
    changeScene(forward);
}

void KpTurnOverWidget::changeScene(bool forward)
{
    // The flag keeps a nested call from telling the editor twice. Of several turns asked for
    // meanwhile only the last is kept, as each overwrites myWaitingTurn.
    if (myEditorWidget && !myTellingEditor) {
        myTellingEditor = true;
        myWaitingTurn = Idle;
        if (forward)
            myEditorWidget->turnForward();
        else
            myEditorWidget->turnBack();
        myTellingEditor = false;
        // A turn asked for while the editor turned starts from the page group it turned to,
        // with the pictures made for it.
        const int waiting = myWaitingTurn;
        myWaitingTurn = Idle;
        if (waiting == TurnForward)
            pageUp();
        else if (waiting == TurnBack)
            pageDown();
    }
    update();
}

// ---- painting ----------------------------------------------------------------------------------------

void KpTurnOverWidget::paintEvent(QPaintEvent* event)
{
    if (myCurrent.picture.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    if (myMode == FlipBack || myMode == FlipForward)
        paintFlip(painter);
    else if (myMode == TurnBack || myMode == TurnForward)
        paintTurn(painter);
    else
        painter.drawPixmap(myCurrent.pictureRect, myCurrent.picture,
                           QRectF(myCurrent.picture.rect()));
}

// x is the moving edge. In both directions the earlier page group lies to its left and the later
// one to its right, and the flap shows the later one.
void KpTurnOverWidget::paintTurn(QPainter& painter)
{
    const double x = myPosition;
    const double L = myCurrent.pageGroupRect.left();
    const double T = myCurrent.pageGroupRect.top();
    const double R = myCurrent.pageGroupRect.right();
    const double B = myCurrent.pageGroupRect.bottom();
    auto draw = [&painter](const QPixmap& picture, const QRectF& target) {
        if (!picture.isNull())
            painter.drawPixmap(target, picture, QRectF(picture.rect()));
    };
    const bool forward = myMode == TurnForward;

    // The whole picture comes first, so that the margins around the page group stay filled while
    // the clipped parts are drawn over it.
    draw(myCurrent.picture, myCurrent.pictureRect);

    painter.save();
    // Intersecting keeps the clip of the paint event. The restore drops this clip again; otherwise
    // nothing would be left of the area on the other side of the edge.
    painter.setClipRect(QRectF(QPointF(L, T), QPointF(x, B)), Qt::IntersectClip);
    if (forward)
        draw(myCurrent.picture, myCurrent.pictureRect);
    else
        draw(myPrevious.picture, myPrevious.pictureRect);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(QPointF(x, T), QPointF(R, B)), Qt::IntersectClip);
    if (forward)
        draw(myNext.picture, myNext.pictureRect);
    else
        draw(myCurrent.picture, myCurrent.pictureRect);
    painter.restore();

    // The flap: the turned part of the page, curled at its top and bottom.
    const int d = int(R - x);
    // With R at 700 and x at 500, d is 200: the flap reaches from 500 to 600 and its curves are
    // bent around 550.
    const int q = d / 4;
    const int h = d / 2;
    QPainterPath flap;
    flap.moveTo(x, T);
    flap.cubicTo(x + q, T, x + q, T - 15, x + h, T);
    flap.lineTo(x + h, B);
    flap.cubicTo(x + q, B, x + q, B - 15, x, B);
    flap.closeSubpath();
    painter.save();
    painter.setClipPath(flap, Qt::IntersectClip);
    // The shift makes the picture travel with the edge: when x has reached L it is 0 and the
    // picture lies in its usual place.
    if (forward)
        draw(myNext.picture, myNext.pictureRect.translated(x - L, 0));
    else
        draw(myCurrent.picture, myCurrent.pictureRect.translated(x - L, 0));
    painter.restore();
}

void KpTurnOverWidget::paintFlip(QPainter& painter)
{
    const int x = myPosition;
    const int off = x - minX();
    const int half = (maxX() - minX()) / 2;
    // With limits 0 and 800, half is 400. At an offset of 200 the old picture fills 200 to 600; at
    // 600 the new one fills the same span, because the two sides have crossed and swap their roles
    // as left and right.
    const QPixmap& picture =
        off < half ? myCurrent.picture
                   : (myMode == FlipBack ? myPrevious.picture : myNext.picture);
    if (picture.isNull())
        return;
    const QRectF target = off < half ? QRectF(QPointF(x, 0), QPointF(maxX() - off, height()))
                                     : QRectF(QPointF(maxX() - off, 0), QPointF(x, height()));
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

// The widget already has its new size here, so createPreview finds by madeFor that the kept
// pictures no longer fit and makes them again.
void KpTurnOverWidget::resizeEvent(QResizeEvent* event)
{
    // Until the editor widget has named the page group shown there is nothing to make: the
    // pictures are made once, when it does.
    if (myCurrentNumber >= 0)
        createPreview();
    QWidget::resizeEvent(event);
}

} // namespace fun_040904
