/*
 * Keeps a crop frame on a picture scene, lets the mouse create, resize or move it, and paints it
 * with its handles, shading and the print border of the current product. A drag runs begin, then
 * pull for each mouse position, then end: begin turns the press into a mode and an action, and
 * pull applies these to the working rectangle work. From there takeWorkingRect copies the result
 * into fx, fy, fw and fh, which painting and rect() use. Both rectangles may be mirrored (negative
 * width or height) while a corner is dragged past its opposite. Aspect ratios and the product's
 * crop border limit what pull and move accept.
 */
#include "KpRubberband.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"

#include <QtCore/QSize>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsScene>

#include <cmath>
#include <cstdlib>

namespace {

int signOf(int v)
{
    return v < 0 ? -1 : 1;
}

// The area of the outer rectangle that the inner one does not cover.
QPainterPath ringBetween(const QRect& outer, const QRect& inner)
{
    // Subtracting the hole, rather than painting over it, leaves the inner area untouched by the
    // half-transparent fills of paint. Parts of inner that lie outside outer have no effect.
    QPainterPath outside;
    outside.addRect(QRectF(outer));
    QPainterPath hole;
    hole.addRect(QRectF(inner));
    return outside.subtracted(hole);
}

} // namespace

// The frame starts hidden; begin and setStartpoint show it. The scene is optional, and without one
// the picture counts as 0 by 0.
KpRubberband::KpRubberband(int x, int y, int width, int height, QGraphicsScene* scene, double z)
    : QGraphicsRectItem(nullptr)
    , myColor(Qt::black)
{
    setFrame(x, y, width, height);
    if (scene)
        scene->addItem(this);
    setZValue(z);
    hide();
    ownRatio.reset(KpAspectRatio::createAspectRatio(QStringLiteral("standard"), false, 1, 0,
                                                    QStringLiteral("KpRubberband::KpRubberband"),
                                                    QStringLiteral("Freihand"), false));
    // The list belongs to this object, its entries do not: the one put in here is held by
    // ownRatio. Both must exist before setValidAspectRatio(0), which does nothing without a list
    // entry.
    ratioList = new QList<KpAspectRatio*>();
    ratioList->append(ownRatio.get());
    setValidAspectRatio(0);
    work = rect();
}

KpRubberband::~KpRubberband()
{
    // Frees the list only, not the ratios it points to.
    delete ratioList;
}

// ---- frame ------------------------------------------------------------------------------------

int KpRubberband::pictureWidth() const
{
    return scene() ? int(scene()->sceneRect().width()) : 0;
}

int KpRubberband::pictureHeight() const
{
    return scene() ? int(scene()->sceneRect().height()) : 0;
}

void KpRubberband::setFrame(int x, int y, int width, int height)
{
    fx = x;
    fy = y;
    fw = width;
    fh = height;
    syncItem();
}

// The base item gets the normalized rectangle, while fx, fy, fw and fh keep their signs, so a
// mirrored frame is still known as such.
void KpRubberband::syncItem()
{
    prepareGeometryChange();
    QGraphicsRectItem::setRect(QRectF(QRect(fx, fy, fw, fh).normalized()));
}

// May have a negative width or height; callers that need a proper rectangle normalize it
// themselves.
QRect KpRubberband::rect() const
{
    return QRect(fx, fy, fw, fh);
}

// The + 1 is there because QRect's right and bottom are the last pixels inside. Left 10 and right
// 29 give width 20; a mirrored left 80 and right 50 give -29, from which QRect gets right 50
// again.
void KpRubberband::takeWorkingRect()
{
    setFrame(work.left(), work.top(), work.right() - work.left() + 1,
             work.bottom() - work.top() + 1);
}

// Turns a mirrored frame into the same area with positive sides. Only a negative side is replaced,
// so a side of 0 stays 0. work is not changed.
void KpRubberband::normalizeRubberband()
{
    if (fw >= 0 && fh >= 0)
        return;
    const QRect r = rect().normalized();
    if (fw < 0) {
        fx = r.x();
        fw = r.width();
    }
    if (fh < 0) {
        fy = r.y();
        fh = r.height();
    }
    syncItem();
}

QPoint KpRubberband::leftCenter() const
{
    const QRect r = rect();
    return QPoint(r.left(), (r.top() + r.bottom()) / 2);
}

QPoint KpRubberband::rightCenter() const
{
    const QRect r = rect();
    return QPoint(r.right(), (r.top() + r.bottom()) / 2);
}

QPoint KpRubberband::topCenter() const
{
    const QRect r = rect();
    return QPoint((r.left() + r.right()) / 2, r.top());
}

QPoint KpRubberband::bottomCenter() const
{
    const QRect r = rect();
    return QPoint((r.left() + r.right()) / 2, r.bottom());
}

QPoint KpRubberband::bottomRight() const
{
    return rect().bottomRight();
}

void KpRubberband::setColor(const QColor& color)
{
    myColor = color;
    update();
}

void KpRubberband::setCurrentProduct(KpAbstractProduct* p)
{
    // Only stores the product: the frame is neither refitted nor repainted here.
    product = p;
}

// Places the frame without testing it against the ratio or the picture. work keeps its old value
// until begin or setValidAspectRatio loads it from the frame.
void KpRubberband::setStartpoint(const QPoint& topLeft, int width, int height)
{
    setFrame(topLeft.x(), topLeft.y(), width, height);
    show();
    update();
}

// ---- aspect ratios -------------------------------------------------------------------------

void KpRubberband::setAspectRatioList(QList<KpAspectRatio*>* list)
{
    // Handing over the list already in use must not delete it.
    if (list == ratioList)
        return;
    // Takes over the new list and frees the old one, but not its entries. currentRatio still
    // points to the ratio chosen before, so setValidAspectRatio has to follow for the new list to
    // take effect.
    delete ratioList;
    ratioList = list;
}

void KpRubberband::setValidAspectRatio(int position, bool)
{
    setValidAspectRatio(position);
}

// A position outside the list is ignored and the ratio in use stays. Otherwise the frame is
// changed at once to suit the new ratio, by a simulated drag that ends where the corner already
// is.
void KpRubberband::setValidAspectRatio(int position)
{
    if (!ratioList || position < 0 || position >= ratioList->size())
        return;
    currentRatio = ratioList->at(position);
    // The frame is refitted from its bottom-right corner with its top-left corner kept, as
    // after a drag of the bottom-right handle, whatever the last press was.
    const int savedMode = myMode;
    const int savedAction = myAction;
    // Any mode but 2 makes pull resize instead of move; action 3 is the bottom-right corner.
    myMode = 3;
    myAction = 3;
    work = rect();
    pull(bottomRight());
    myMode = savedMode;
    myAction = savedAction;
    update();
}

// For a fixed ratio a landscape quotient is looked up as its portrait counterpart: 300 by 200
// gives 1.5, which becomes about 0.667. Other ratios get the quotient unchanged. q must not be 0.
double KpRubberband::switchIfAllowed(double q) const
{
    if (currentRatio && currentRatio->isFixedRatio())
        return 1.0 / q;
    return q;
}

// ---- handles ----------------------------------------------------------------------------------

int KpRubberband::handleSizeForScale(double horizontalScale)
{
    int s = 3;
    if (horizontalScale > 0.0) {
        // A handle should measure about 7 pixels on screen, so its size in the picture grows as
        // the view shrinks: scale 1 gives 7, scale 0.5 gives 14 and then 15, scale 4 gives 1 and
        // then 3. The cap keeps the conversion to int in range for tiny scales.
        const double raw = 7.0 / horizontalScale;
        s = raw >= 1.0e6 ? 1000000 : int(raw);
    }
    if (s < 3)
        s = 3;
    // An odd size has a middle pixel, so the handle lies evenly around its point.
    if (s % 2 == 0)
        ++s;
    return s;
}

// The tolerance reaches one pixel beyond the drawn handle, as hitsArea compares strictly: size 7
// gives half 3 and tolerance 5, so distances up to 4 hit. paint calls this, so hits follow the
// scale last painted.
void KpRubberband::updateHandleSize(double horizontalScale)
{
    handleSize = handleSizeForScale(horizontalScale);
    const int half = (handleSize - 1) / 2;
    tolerance = half + 2;
}

bool KpRubberband::hitsArea(const QPoint& a, const QPoint& b) const
{
    const int dx = a.x() - b.x();
    const int dy = a.y() - b.y();
    return -tolerance < dx && dx < tolerance && -tolerance < dy && dy < tolerance;
}

// The results are laid out like a number pad: 7, 9, 1 and 3 are the corners, 8, 2, 4 and 6 the
// edge centres, 5 is the inside and 10 the outside. Corners are tested first, so they win where
// the areas overlap on a small frame. A maximized ratio gives 5 for any point, which leaves moving
// as the only action.
int KpRubberband::actionStartedAt(const QPoint& p) const
{
    if (currentRatio && currentRatio->algorithm() == QLatin1String("maximized"))
        return 5;
    const QRect r = rect();
    if (hitsArea(p, r.topLeft()))
        return 7;
    if (hitsArea(p, r.topRight()))
        return 9;
    if (hitsArea(p, r.bottomLeft()))
        return 1;
    if (hitsArea(p, r.bottomRight()))
        return 3;
    if (hitsArea(p, topCenter()))
        return 8;
    if (hitsArea(p, bottomCenter()))
        return 2;
    if (hitsArea(p, leftCenter()))
        return 4;
    if (hitsArea(p, rightCenter()))
        return 6;
    if (r.normalized().contains(p))
        return 5;
    return 10;
}

// ---- drag --------------------------------------------------------------------------------------

void KpRubberband::begin(const QPoint& p)
{
    show();
    // Must come before the hit test, so that action 7 means the corner seen at the top left, and
    // before work is loaded.
    normalizeRubberband();
    work = rect();
    lastPos = p;
    myAction = actionStartedAt(p);
    switch (myAction) {
    case 5:
        // Mode 2 sends each pull to move; the action is not looked at then.
        myMode = 2;
        myAction = 7;
        break;
    case 10:
        // A press outside starts a new frame of one pixel. As action 7 moves the left and top
        // edges, the pressed point stays as the right and bottom edge. Pressing at x 50 and
        // dragging to 80 gives left 80, right 50: a mirrored frame of width -29.
        setFrame(p.x(), p.y(), 1, 1);
        work = rect();
        lastPos = p;
        myMode = 1;
        myAction = 7;
        update();
        break;
    default:
        myMode = 1;
        break;
    }
}

// Shrinks work until the product's border around it fits the picture. The border is computed anew
// in each pass because it scales with the frame and gets smaller along with it.
void KpRubberband::keepCropBorderInside()
{
    if (!hasCropBorder(product))
        return;
    const int width = pictureWidth();
    const int height = pictureHeight();
    // Each pass moves every offending coordinate one pixel toward the picture; the bound
    // ends the loop even for a border that cannot fit.
    const int passes = width + height + 2;
    for (int pass = 0; pass < passes; ++pass) {
        const QRect n = work.normalized();
        const QRect pr = productRect(product, n);
        // In a mirrored work the edge named right is the one on the left side, so the edge to move
        // is chosen by position and not by name.
        const bool leftIsMin = work.left() <= work.right();
        const bool topIsMin = work.top() <= work.bottom();
        bool changed = false;
        if (pr.left() < 0) {
            leftIsMin ? work.setLeft(work.left() + 1) : work.setRight(work.right() + 1);
            changed = true;
        }
        if (pr.right() > width) {
            leftIsMin ? work.setRight(work.right() - 1) : work.setLeft(work.left() - 1);
            changed = true;
        }
        if (pr.top() < 0) {
            topIsMin ? work.setTop(work.top() + 1) : work.setBottom(work.bottom() + 1);
            changed = true;
        }
        if (pr.bottom() > height) {
            topIsMin ? work.setBottom(work.bottom() - 1) : work.setTop(work.top() - 1);
            changed = true;
        }
        if (!changed)
            break;
    }
}

// Moves the edges named by the action to p, while the opposite ones stay, then fits the result to
// the crop border and the ratio. Needs a work loaded beforehand, as begin and setValidAspectRatio
// do.
void KpRubberband::pull(const QPoint& p)
{
    if (myMode == 2) {
        move(p);
        return;
    }
    switch (myAction) {
    case 7: work.setTop(p.y()); work.setLeft(p.x()); break;
    case 8: work.setTop(p.y()); break;
    case 9: work.setTop(p.y()); work.setRight(p.x()); break;
    case 4: work.setLeft(p.x()); break;
    case 6: work.setRight(p.x()); break;
    case 1: work.setBottom(p.y()); work.setLeft(p.x()); break;
    case 2: work.setBottom(p.y()); break;
    case 3: work.setBottom(p.y()); work.setRight(p.x()); break;
    default: break;
    }

    // Comes before the ratio test, so the ratio is judged on the shrunken rectangle. The fitted
    // rectangle is not tested against the picture again here; testRubberRect shifts it at the end
    // of the drag.
    keepCropBorderInside();

    if (!currentRatio || currentRatio->isValidRect(work)) {
        takeWorkingRect();
    } else {
        const int w = work.right() - work.left() + 1;
        const int h = work.bottom() - work.top() + 1;
        // Only a corner drag is fitted to the ratio. An edge drag that gives an invalid rectangle
        // is dropped, as work is loaded from the unchanged frame below.
        const bool corner = myAction == 1 || myAction == 3 || myAction == 7 || myAction == 9;
        // A rectangle without extent has no proportion: the frame stays as it is.
        if (corner && w != 0 && h != 0) {
            double q = double(w) / double(h);
            if (q > 1.0)
                q = switchIfAllowed(q);
            const float nearest = float(currentRatio->nearestQuotient(q));
            const QSize fit = currentRatio->fitCoordinates(std::abs(w), std::abs(h), nearest, false);
            // The fit works on positive sizes; the signs put back the direction of a mirrored
            // drag. For action 7 with right 50 and a width of -29, left becomes 50 + 29 + 1 = 80.
            const int nw = signOf(w) * fit.width();
            const int nh = signOf(h) * fit.height();
            const int left = work.left();
            const int top = work.top();
            const int right = work.right();
            const int bottom = work.bottom();
            switch (myAction) {
            case 3: // top-left stays
                work = QRect(QPoint(left, top), QPoint(left + nw - 1, top + nh - 1));
                break;
            case 1: // top-right stays
                work = QRect(QPoint(right - nw + 1, top), QPoint(right, top + nh - 1));
                break;
            case 7: // bottom-right stays
                work = QRect(QPoint(right - nw + 1, bottom - nh + 1), QPoint(right, bottom));
                break;
            case 9: // bottom-left stays
                work = QRect(QPoint(left, bottom - nh + 1), QPoint(left + nw - 1, bottom));
                break;
            default:
                break;
            }
            takeWorkingRect();
        }
    }
    work = rect();
    update();
}

// Moves by the distance from the last position and pushes the frame back where its product
// rectangle leaves the picture. Without a crop border that rectangle is the frame itself.
void KpRubberband::move(const QPoint& p)
{
    work.translate(p - lastPos);
    QRect pr = productRect(product, work);
    const int width = pictureWidth();
    const int height = pictureHeight();
    if (pr.left() < 0) {
        const int d = -pr.left();
        work.translate(d, 0);
        pr.translate(d, 0);
    }
    if (pr.top() < 0) {
        const int d = -pr.top();
        work.translate(0, d);
        pr.translate(0, d);
    }
    // Right and bottom are corrected after left and top, so for a rectangle larger than the
    // picture they win and the overhang stays at the left or top.
    if (pr.right() > width) {
        const int d = pr.right() - width;
        work.translate(-d, 0);
        pr.translate(-d, 0);
    }
    if (pr.bottom() > height) {
        const int d = pr.bottom() - height;
        work.translate(0, -d);
        pr.translate(0, -d);
    }
    takeWorkingRect();
    // Stored even when the frame was held back at the border, so it follows at once when the mouse
    // turns round.
    lastPos = p;
    work = rect();
    update();
}

void KpRubberband::end(const QPoint&)
{
    testRubberRect();
}

// Shifts the frame, without resizing it, so that the product's border lies in the picture. If it
// overhangs on both sides the shifts are added: 4 too far left and 10 too far right give 4 - 10 =
// -6.
void KpRubberband::testRubberRect()
{
    if (!hasCropBorder(product))
        return;
    const QRect pr = productRect(product, rect()).normalized();
    const int width = pictureWidth();
    const int height = pictureHeight();
    int dx = 0;
    int dy = 0;
    if (pr.left() < 0)
        dx += -pr.left();
    if (pr.right() > width)
        dx -= pr.right() - width;
    if (pr.top() < 0)
        dy += -pr.top();
    if (pr.bottom() > height)
        dy -= pr.bottom() - height;
    setFrame(fx + dx, fy + dy, fw, fh);
    update();
}

void KpRubberband::refitMaximizedRubberBand()
{
    const QRect r = refitMaximizedRubberBand(product, rect());
    setFrame(r.x(), r.y(), r.width(), r.height());
    update();
}

// ---- product geometry ------------------------------------------------------------------------

bool KpRubberband::hasCropBorder(const KpAbstractProduct* product)
{
    if (!product)
        return false;
    // A border in one direction is enough to count.
    if (product->widthCropCM() == 0 && product->heightCropCM() == 0)
        return false;
    // A product without a print size cannot scale a border: treated as having none.
    return product->widthCM() > 0 && product->heightCM() > 0;
}

// Returns the crop area enlarged by the product's border on all four sides. A 10 by 15 product
// with a 1 by 2 border and a crop of 600 by 400 is turned to 15 by 10 and 2 by 1; the scale is 600
// / 15 = 40, the border 80 by 40, and the result 760 by 480.
QRect KpRubberband::productRect(const KpAbstractProduct* product, const QRect& crop)
{
    if (!hasCropBorder(product))
        return crop;
    QSize s(product->widthCM(), product->heightCM());
    QSize b(product->widthCropCM(), product->heightCropCM());
    const int w = crop.width();
    const int h = crop.height();
    const bool portrait = w < h;
    const bool agree = (portrait && s.width() < s.height()) || (!portrait && s.height() <= s.width());
    if (!agree) {
        s.transpose();
        b.transpose();
    }
    double scale;
    // Picks the larger of h / s.height() and w / s.width(). The cross products are taken in 64
    // bits, so that they do not overflow an int.
    if (qint64(w) * s.height() < qint64(h) * s.width())
        scale = double(h) / double(s.height());
    else
        scale = double(w) / double(s.width());
    b = b * scale;
    return QRect(crop.left() - b.width(), crop.top() - b.height(), w + 2 * b.width(),
                 h + 2 * b.height());
}

// The reverse of productRect: the given rectangle includes the border and the crop area inside it
// is returned. With the same product, 760 by 480 is compared with the turned total of 19 by 12;
// the scale is 760 / 19 = 40, which leaves 600 by 400.
QRect KpRubberband::refitMaximizedRubberBand(const KpAbstractProduct* product, const QRect& rect)
{
    if (!hasCropBorder(product))
        return rect;
    const QSize s(product->widthCM(), product->heightCM());
    QSize t(int(double(product->widthCM()) + 2.0 * double(product->widthCropCM())),
            int(double(product->heightCM()) + 2.0 * double(product->heightCropCM())));
    QSize b(product->widthCropCM(), product->heightCropCM());
    const int w = rect.width();
    const int h = rect.height();
    const bool portrait = w < h;
    const bool agree = (portrait && s.width() < s.height()) || (!portrait && s.height() <= s.width());
    if (!agree) {
        t.transpose();
        b.transpose();
    }
    // Only a negative border can bring the total to 0 or below, as the print size is positive
    // here. There is no usable scale then.
    if (t.width() <= 0 || t.height() <= 0)
        return rect;
    double scale;
    if (qint64(w) * t.height() < qint64(h) * t.width())
        scale = double(h) / double(t.height());
    else
        scale = double(w) / double(t.width());
    b = b * scale;
    return QRect(rect.left() + b.width(), rect.top() + b.height(), w - 2 * b.width(),
                 h - 2 * b.height());
}

// ---- painting --------------------------------------------------------------------------------

QRectF KpRubberband::boundingRect() const
{
    // Shades cover the whole picture; handles reach half a handle beyond the frame.
    QRectF area = QRectF(QRect(fx, fy, fw, fh).normalized());
    if (scene())
        area = area.united(scene()->sceneRect());
    const qreal margin = handleSize + 2;
    return area.adjusted(-margin, -margin, margin, margin);
}

// Paints from the outside in: shading and product border first, then the frame, then the handles
// on top. Without a product only the frame and handles are drawn.
void KpRubberband::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // This may swap the frame's sides in the middle of a drag. work keeps its mirrored edges, so
    // the next pull still moves the same ones.
    normalizeRubberband();
    const QRect f = rect();
    const int w = f.width();
    const int h = f.height();
    const QRect picture(0, 0, pictureWidth(), pictureHeight());
    const bool shadow = KpApplicationConfig::instance()->shadowCroppedArea();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (product) {
        if (!hasCropBorder(product)) {
            if (shadow && w > 0 && h > 0)
                painter->fillPath(ringBetween(picture, f), QColor(0, 0, 0, 150));
        } else if (w > 0 && h > 0) {
            const QRect p = productRect(product, f).normalized();
            // White lightens the border strip between frame and product rectangle, and black
            // darkens what lies beyond it. The areas do not overlap, so no pixel is tinted twice.
            painter->fillPath(ringBetween(p, f), QColor(255, 255, 255, 90));
            if (shadow)
                painter->fillPath(ringBetween(picture, p), QColor(0, 0, 0, 150));
            painter->setPen(QPen(Qt::green, 0, Qt::SolidLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(p);
        }
    }
    // Pen width 0 is a cosmetic pen, one pixel on screen at any zoom.
    painter->setPen(QPen(myColor, 0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(f);

    // Has to come before the handles are drawn, as their size depends on this painter's scale.
    updateHandleSize(painter->worldTransform().m11());
    const int s = handleSize;
    const int half = (s - 1) / 2;
    const bool maximized = currentRatio && currentRatio->algorithm() == QLatin1String("maximized");
    // Handles are left out where they would cover the frame: with size 7 the corners need sides of
    // at least 8, the edge centres at least 15.
    if (!maximized && w > s && h > s) {
        painter->setBrush(Qt::white);
        const QPoint corners[] = { f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight() };
        for (const QPoint& c : corners)
            painter->drawRect(QRect(c.x() - half, c.y() - half, s, s));
        // Edge handles are offered only where the ratio leaves the sides free, since pull does not
        // fit an edge drag to a ratio.
        const bool edges = !currentRatio || !currentRatio->isConstrained()
                           || currentRatio->algorithm() == QLatin1String("freehand");
        if (edges && w > 2 * s && h > 2 * s) {
            const QPoint centres[] = { topCenter(), bottomCenter(), leftCenter(), rightCenter() };
            for (const QPoint& c : centres)
                painter->drawRect(QRect(c.x() - half, c.y() - half, s, s));
        }
    }
    painter->restore();
}
