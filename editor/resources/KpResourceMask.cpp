/*
 * Turns a folder of layer pictures into a decoration or clip-art mask: it finds or builds the
 * layers, reads their placement from "mask_info.xml" and composes the foreground with its alpha.
 * Construction fixes which layer pointers and which XML root are set, and the later methods take
 * null as "not present". tryCreateDecoration asks the host for candidate paths and hands each to
 * tryNew, which opens a folder or lets tryConvert build one from a loose picture. Placement
 * answers are worked out on first request and then kept in the object. In a foreground
 * transparency bright means opaque decoration, while in the plain transparency layer bright means
 * that the customer's picture shows.
 */
#include "KpResourceMask.h"
#include "KpWholeFile.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QBitmap>
#include <QtGui/QPainter>

#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpResourceImg.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

namespace {

KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

// An 8-bit grey picture of the alpha channel.
QImage alphaAsGrey(const QImage& picture)
{
    // Both formats use one byte per pixel, so alpha values become grey values unchanged: alpha 255
    // turns into white, alpha 0 into black. The copy goes row by row with the plain width because
    // scan lines can carry padding at their end.
    const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    QImage grey(alpha.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < alpha.height(); ++y)
        memcpy(grey.scanLine(y), alpha.constScanLine(y), size_t(alpha.width()));
    return grey;
}

// A picture's original, loaded (own file only, no preview) or null.
QImage originalOf(KpResourceImg* resource, bool previewFallback)
{
    if (!resource)
        return QImage();
    // The returned QImage belongs to the caller. Copying it into a value shares the pixels, so the
    // heap object can be deleted at once and the callers need no cleanup.
    QImage* picture = resource->originalImage(previewFallback);
    if (!picture)
        return QImage();
    QImage result = *picture;
    delete picture;
    return result;
}

} // namespace

KpResourceMask::KpResourceMask(const QDir& dir, bool isClipArt)
    : KpResource(dir), myIsClipArt(isClipArt)
{
    init();
}

KpResourceMask::KpResourceMask(const QString& path, bool isClipArt)
    : KpResource(path), myIsClipArt(isClipArt)
{
    init();
}

// Layers that were absent and placement values that were not requested are still null here, which
// delete accepts.
KpResourceMask::~KpResourceMask()
{
    delete myTransparency;
    delete myForegroundImg;
    delete myForegroundTransparency;
    delete myBackgroundImg;
    delete myMaskInfoRoot;
    delete myOriginalImageRect;
    delete myVisibleSubRect;
    delete myTurnsWithOrientation;
}

// The layers come first, as this step may also create folders on disk; the XML is read
// independently of them.
void KpResourceMask::init()
{
    createSubResources();
    createMaskInfo();
}

void KpResourceMask::createSubResources()
{
    myTransparency = createSubResourceImg(QStringLiteral("transparency"));
    myForegroundImg = createSubResourceImg(QStringLiteral("foreground_img"));
    myForegroundTransparency = createSubResourceImg(QStringLiteral("foreground_transparency"));
    myBackgroundImg = createSubResourceImg(QStringLiteral("background_img"));
    // Only when both foreground folders are missing is an older-style "foreground" folder split
    // into the two. If just one of them exists, it is used as it is and nothing is written.
    if (!myForegroundImg && !myForegroundTransparency)
        tryCreateForegroundImgAndTransparencyFromForeGround();
}

// A missing folder yields null, and the rest of the class tests for that. The size (-1, -1) stands
// for "not known yet". The caller owns the result.
KpResourceImg* KpResourceMask::createSubResourceImg(const QString& name)
{
    if (!QFileInfo(filePath(name)).isDir())
        return nullptr;
    return new KpResourceImg(absoluteFilePath(name), QSizeF(-1, -1));
}

// A missing, unreadable or malformed file leaves myMaskInfoRoot null, so every placement method
// must cope without it and fall back to its default. The document is a member because the root
// element refers into it.
void KpResourceMask::createMaskInfo()
{
    QFile file(filePath(QStringLiteral("mask_info.xml")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    if (!myMaskInfo.setContent(&file))
        return;
    myMaskInfoRoot = new KpVarnLayoutElement(myMaskInfo.documentElement());
}

// Splits one picture with an alpha channel into a grey transparency picture and a colour picture.
// JPEG cannot hold alpha, so the transparency has to live in a file of its own; composeForeground
// joins the two again.
bool KpResourceMask::tryCreateForegroundImgAndTransparencyFromForeGround()
{
    KpResourceImg* source = createSubResourceImg(QStringLiteral("foreground"));
    if (!source)
        return false;
    bool ok = false;
    const QImage picture = originalOf(source, false);
    if (picture.isNull()) {
        qWarning("KpResourceMask::tryCreateForegroundImgAndTransparencyFromForeGround Could not "
                 "load Original.");
    } else if (!picture.hasAlphaChannel()) {
        qWarning("KpResourceMask::tryCreateForegroundImgAndTransparencyFromForeGround No Alpha "
                 "Channel.");
    } else if (!isInsideWritableRoots(absolutePath())) {
        qWarning().noquote() << "KpResourceMask::tryCreateForegroundImgAndTransparencyFromForeGround"
                                " --- WARNING: refused to write outside the resources:"
                             << absolutePath();
    } else {
        const QImage alpha = alphaAsGrey(picture);
        mkdir(QStringLiteral("foreground_img"));
        mkdir(QStringLiteral("foreground_transparency"));
        // The colour picture is written only if the transparency was written. The layer pointers
        // below are set from the folders alone, so the return value, not the pointers, tells
        // whether both files were written.
        ok = KpPLUGIN::writeWholeImage(
                 absoluteFilePath(QStringLiteral("foreground_transparency/original.jpg")), alpha)
             && KpPLUGIN::writeWholeImage(
                 absoluteFilePath(QStringLiteral("foreground_img/original.jpg")), picture);
        myForegroundImg = createSubResourceImg(QStringLiteral("foreground_img"));
        myForegroundTransparency = createSubResourceImg(QStringLiteral("foreground_transparency"));
    }
    delete source;
    if (!ok)
        qWarning().noquote()
            << "KpResourceMask::tryCreateForegroundImgAndTransparencyFromForeGround failed for "
            << absolutePath();
    return ok;
}

// Guesses a transparency for a foreground that has none: Qt takes a corner colour as background
// and eats inwards from the edges. Returns false without touching the disk when the foreground
// cannot be loaded or the folder is not writable.
bool KpResourceMask::createHeuristicForegroundTransparency()
{
    const QImage picture = originalOf(myForegroundImg, false);
    if (picture.isNull() || !isInsideWritableRoots(absolutePath()))
        return false;
    // Qt draws the kept shape in black, but withAlphaChannel reads bright as opaque, hence the
    // inversion. Converting to RGB32 first makes the inversion act on colours instead of on the
    // bits of a one-bit image.
    QImage mask = picture.createHeuristicMask(true).convertToFormat(QImage::Format_RGB32);
    mask.invertPixels();
    mkdir(QStringLiteral("foreground_transparency"));
    const bool ok = KpPLUGIN::writeWholeImage(
        absoluteFilePath(QStringLiteral("foreground_transparency/original.jpg")), mask);
    // The old layer object is replaced after the write, so the new one is built from the folder as
    // it now stands.
    delete myForegroundTransparency;
    myForegroundTransparency = createSubResourceImg(QStringLiteral("foreground_transparency"));
    return ok;
}

// Builds a mask folder at the path from "path.png", used as the foreground transparency, and
// "path.xml", used for the placement. The foreground itself becomes plain black. Returns null if
// the picture cannot be loaded, the target lies outside the writable roots, or it already exists;
// an existing folder is never overwritten. Each early return must delete the loaded picture.
KpResourceMask* KpResourceMask::tryConvert(const QString& path)
{
    QImage* picture = loadImageThroughHost(path + QStringLiteral(".png"));
    if (!picture)
        return nullptr;
    const QDir target(path);
    if (!isInsideWritableRoots(path)) {
        qWarning().noquote() << "KpResourceMask::tryConvert <-- WARNING Abort: Failed to create "
                                "target resource "
                             << target.absolutePath() << "(outside the resources)";
        delete picture;
        return nullptr;
    }
    if (target.exists()) {
        qWarning().noquote() << "KpResourceMask::tryConvert <-- WARNING Abort: Target resource "
                                "exists already: "
                             << target.absolutePath();
        delete picture;
        return nullptr;
    }
    QDir().mkpath(target.absolutePath());
    if (!target.exists()) {
        qWarning().noquote() << "KpResourceMask::tryConvert <-- WARNING Abort: Failed to create "
                                "target resource "
                             << target.absolutePath();
        delete picture;
        return nullptr;
    }
    target.mkdir(QStringLiteral("foreground_transparency"));
    KpPLUGIN::writeWholeImage(
        target.absoluteFilePath(QStringLiteral("foreground_transparency/original.jpg")), *picture,
        "JPG");
    // The size is taken before the picture is deleted, since the black foreground needs the same
    // dimensions.
    const QSize size = picture->size();
    delete picture;
    target.mkdir(QStringLiteral("foreground_img"));
    QImage black(size, QImage::Format_ARGB32);
    black.fill(QColor(0, 0, 0, 255));
    KpPLUGIN::writeWholeImage(target.absoluteFilePath(QStringLiteral("foreground_img/original.jpg")),
                              black, "JPG");

    QFile xml(path + QStringLiteral(".xml"));
    QDomDocument description;
    QDomElement pos;
    QDomElement sizeElement;
    if (xml.open(QIODevice::ReadOnly) && description.setContent(&xml)) {
        pos = description.documentElement().firstChildElement(QStringLiteral("pos"));
        sizeElement = description.documentElement().firstChildElement(QStringLiteral("size"));
    }
    // Both elements are required, otherwise no "mask_info.xml" is written and the mask is still
    // returned with default placement. A missing or non-numeric child counts as 0; if width and
    // height both end up 0, originalImageRect falls back to the size of a layer picture.
    if (!pos.isNull() && !sizeElement.isNull()) {
        auto number = [](const QDomElement& parent, const char* name) {
            return parent.firstChildElement(QLatin1String(name)).text().trimmed().toDouble();
        };
        QDomDocument info;
        info.setContent(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><mask_info/>"));
        QDomElement rect = info.createElement(QStringLiteral("original_image_rect"));
        rect.setAttribute(QStringLiteral("width"), number(sizeElement, "width"));
        rect.setAttribute(QStringLiteral("height"), number(sizeElement, "height"));
        rect.setAttribute(QStringLiteral("x"), number(pos, "x"));
        rect.setAttribute(QStringLiteral("y"), number(pos, "y"));
        info.documentElement().appendChild(rect);
        saveDom(target.absoluteFilePath(QStringLiteral("mask_info.xml")), info);
    } else {
        qWarning().noquote() << "KpResourceMask::tryConvert --- WARNING Could not parse "
                                "successfully the file "
                             << QFileInfo(xml).absoluteFilePath();
    }
    return new KpResourceMask(target, false);
}

// Opens an existing folder or converts a loose picture, then accepts the mask only if it can show
// something. The caller owns the result.
KpResourceMask* KpResourceMask::tryNew(const QString& path)
{
    KpResourceMask* mask = nullptr;
    if (QFileInfo(path).isDir())
        mask = new KpResourceMask(path, false);
    else
        mask = tryConvert(path);
    if (!mask)
        return nullptr;
    // Sufficient is an own original in the transparency, in the background, or in both foreground
    // layers together. A folder holding just "foreground_img" is therefore rejected, because
    // nothing says where it is transparent.
    auto own = [](KpResourceImg* r) { return r && r->hasOriginal(true); };
    if (own(mask->myTransparency) || own(mask->myBackgroundImg)
        || (own(mask->myForegroundTransparency) && own(mask->myForegroundImg)))
        return mask;
    qWarning().noquote() << "KpResourceMask::tryNew WARNING Mask " << mask->absolutePath()
                         << " has not sufficient files. Denying it.";
    delete mask;
    return nullptr;
}

// Returns the first candidate that yields a usable mask, so the order of the host's list decides.
// Null when there is no host, a name is refused or no candidate fits.
KpResourceMask* KpResourceMask::tryCreateDecoration(const QList<QDir>& folders,
                                                    const QString& productID,
                                                    const QString& layoutTypeName)
{
    KpLumoraInterface* h = host();
    if (!h)
        return nullptr;
    // Product IDs and layout names become parts of file names.
    if (!isSafePathSegment(productID) || !isSafeNamePart(layoutTypeName)) {
        qWarning().noquote() << "KpResourceMask::tryCreateDecoration --- WARNING: refused name"
                             << productID << layoutTypeName;
        return nullptr;
    }
    const QStringList paths = h->pathsOfStandardProductFileResearch(
        productID, folders, QStringLiteral("-") + layoutTypeName, true, QStringList());
    QSet<QString> tried;
    for (QString path : paths) {
        // Both suffixes are four characters long. "frame.xml", "frame.png" and the folder "frame"
        // all reduce to "frame", and the set keeps tryNew from repeating a failed attempt for the
        // same base path.
        if (path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            path.chop(4);
        if (tried.contains(path))
            continue;
        tried.insert(path);
        if (KpResourceMask* mask = tryNew(path))
            return mask;
    }
    return nullptr;
}

// Gives clip art its natural size from its resolution, but at most a third of the page group in
// each direction. With 300 x 150 pixels, factor 1 and 100 dpi the size is 30 x 15; on a 60 x 60
// page group the limit is 20 x 20, so it shrinks to 20 x 10.
QSizeF KpResourceMask::clipartSize(const QSizeF& pixels, double unitFactor, int dpi,
                                   const QSizeF& pageGroupSize)
{
    const QSizeF third = pageGroupSize / 3.0;
    // The negated comparison also catches a NaN factor. In this branch the picture is enlarged as
    // well as reduced to fit the third, whereas the normal branch only reduces. An empty size is
    // returned unchanged.
    if (dpi <= 0 || !(unitFactor > 0)) {
        // Without an optimal resolution there is no natural size: the third of the page
        // group is the size.
        QSizeF size = pixels;
        if (!size.isEmpty())
            size.scale(third, Qt::KeepAspectRatio);
        return size;
    }
    QSizeF size = pixels * 10.0 * unitFactor / double(dpi);
    if (size.height() > third.height() || size.width() > third.width())
        size.scale(third, Qt::KeepAspectRatio);
    return size;
}

// ---- placement data ------------------------------------------------------------------------------

Qt::Alignment KpResourceMask::alignment()
{
    // A zero alignment means "not determined yet". Without mask information it stays zero and is
    // returned so; with it, a missing "aspectratio" element gives centred.
    if (myAlignment == Qt::Alignment() && myMaskInfoRoot) {
        const QDomElement aspect = myMaskInfoRoot->firstChildElement(QStringLiteral("aspectratio"));
        myAlignment = aspect.isNull() ? Qt::Alignment(Qt::AlignCenter)
                                      : KpVarnLayoutElement(aspect).align();
    }
    return myAlignment;
}

bool KpResourceMask::tursWithOrientation()
{
    // The pointer gives a third state, "not asked yet". Only the exact text "false" switches
    // turning off: a missing element or attribute reads as an empty string and so counts as true,
    // as does "False".
    if (!myTurnsWithOrientation) {
        bool turns = true;
        if (myMaskInfoRoot) {
            const QDomElement e =
                myMaskInfoRoot->firstChildElement(QStringLiteral("turns_with_orientation"));
            turns = e.attribute(QStringLiteral("value")) != QLatin1String("false");
        }
        myTurnsWithOrientation = new bool(turns);
    }
    return *myTurnsWithOrientation;
}

// Width wins over height: if the element has both attributes, this returns true and hasFixedHeight
// false. With no such element both return false, since a null element gives empty attributes.
bool KpResourceMask::hasFixedWidth() const
{
    if (!myMaskInfoRoot)
        return false;
    const QDomElement e = myMaskInfoRoot->firstChildElement(
        QStringLiteral("layout_rect_in_deco_pixel_with_fixed_width_or_height"));
    return !e.attribute(QStringLiteral("width")).isEmpty();
}

bool KpResourceMask::hasFixedHeight() const
{
    if (!myMaskInfoRoot)
        return false;
    const QDomElement e = myMaskInfoRoot->firstChildElement(
        QStringLiteral("layout_rect_in_deco_pixel_with_fixed_width_or_height"));
    return e.attribute(QStringLiteral("width")).isEmpty()
           && !e.attribute(QStringLiteral("height")).isEmpty();
}

// The rectangle of the customer's picture in decoration pixels. The fixed-width-or-height element
// takes precedence over "original_image_rect", and the result is computed once.
QRectF KpResourceMask::originalImageRect()
{
    if (myOriginalImageRect)
        return *myOriginalImageRect;
    QRectF rect(0, 0, 0, 0);
    if (myMaskInfoRoot) {
        QDomElement e = myMaskInfoRoot->firstChildElement(
            QStringLiteral("layout_rect_in_deco_pixel_with_fixed_width_or_height"));
        if (e.isNull())
            e = myMaskInfoRoot->firstChildElement(QStringLiteral("original_image_rect"));
        if (!e.isNull()) {
            const KpVarnLayoutElement element(e);
            rect = QRectF(element.pos(QPointF(0, 0)), element.size());
        }
    }
    // Both sides must be 0 for the fallback; a rectangle with one zero side is kept. The first
    // existing layer supplies the size, and without any layer the empty rectangle is what gets
    // stored.
    if (rect.width() == 0 && rect.height() == 0) {
        qWarning("KpResourceMask::originalImageRect --- WARNING Rect is Null (width and height "
                 "are 0). Using rect of decoration image.");
        rect.moveTo(0, 0);
        for (KpResourceImg* r :
             {myBackgroundImg, myForegroundImg, myForegroundTransparency, myTransparency}) {
            if (r) {
                rect.setSize(r->sizeOriginal());
                break;
            }
        }
    }
    myOriginalImageRect = new QRectF(rect);
    return rect;
}

// Finds the bounding box of the area where the customer's picture shows through, as fractions of
// the mask size. It decodes and scans full pictures, so visibleSubRect calls it only when the XML
// gives no rectangle. With neither transparency loaded, the whole area counts as visible.
QRectF KpResourceMask::determineVisibleSubRect()
{
    const QImage a = originalOf(myForegroundTransparency, true);
    const QImage b = originalOf(myTransparency, true);
    if (a.isNull() && b.isNull())
        return QRectF(0, 0, 1, 1);
    int w = 0;
    int h = 0;
    // Two masks of different size are compared pixel by pixel from the top left without scaling,
    // so only the area common to both is scanned.
    if (!a.isNull() && !b.isNull()) {
        w = qMin(a.width(), b.width());
        h = qMin(a.height(), b.height());
    } else {
        const QImage& one = a.isNull() ? b : a;
        w = one.width();
        h = one.height();
    }
    const QImage ga = a.isNull() ? a : a.convertToFormat(QImage::Format_RGB32);
    const QImage gb = b.isNull() ? b : b.convertToFormat(QImage::Format_RGB32);
    int minX = w, maxX = 0, minY = h, maxY = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* la = ga.isNull() ? nullptr : reinterpret_cast<const QRgb*>(ga.constScanLine(y));
        const QRgb* lb = gb.isNull() ? nullptr : reinterpret_cast<const QRgb*>(gb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // A null line means that this mask is absent and sets no limit. Otherwise the
            // foreground must be nearly transparent there (grey below 50) and the transparency
            // layer nearly white (above 200); with both present, both must agree.
            const bool visible = (!la || qGray(la[x]) < 50) && (!lb || qGray(lb[x]) > 200);
            if (!visible)
                continue;
            minX = qMin(minX, x);
            maxX = qMax(maxX, x);
            minY = qMin(minY, y);
            maxY = qMax(maxY, y);
        }
    }
    // Widens the box by two pixels per side within the picture. The upper limit is w, not w - 1,
    // so the far edge can reach 1.0. With w = 100 and visible columns 10 to 89, the box runs from
    // 8 to 91, giving 0.08 to 0.91.
    minX = qMax(minX - 2, 0);
    maxX = qMin(maxX + 2, w);
    minY = qMax(minY - 2, 0);
    maxY = qMin(maxY + 2, h);
    if (KpPluginConfig::instance()->debug())
        qDebug().noquote() << "KpResourceMask::determineVisibleSubRect --- same as "
                           << QStringLiteral("<visible_subrect x=\"%0 \" y=\"%1\" width=\"%2\" "
                                             "height=\"%3\" />  ")
                                  .arg(minX)
                                  .arg(minY)
                                  .arg(maxX - minX)
                                  .arg(maxY - minY);
    return QRectF(QPointF(double(minX) / w, double(minY) / h),
                  QPointF(double(maxX) / w, double(maxY) / h));
}

// Returns fractions of the mask, not pixels. An explicit element wins over the pixel scan, and
// either result is kept for later calls.
QRectF KpResourceMask::visibleSubRect()
{
    if (!myVisibleSubRect) {
        myVisibleSubRect = new QRectF(0, 0, 1, 1);
        const QDomElement e = myMaskInfoRoot
                                  ? myMaskInfoRoot->firstChildElement(
                                        QStringLiteral("visible_subrect"))
                                  : QDomElement();
        if (e.isNull()) {
            *myVisibleSubRect = determineVisibleSubRect();
        } else {
            const KpVarnLayoutElement element(e);
            QPointF pos = element.pos(QPointF(0, 0));
            QSizeF size = element.size();
            QSizeF reference(-1, -1);
            for (KpResourceImg* r : {myForegroundTransparency, myTransparency, myForegroundImg}) {
                if (r) {
                    reference = r->sizeOriginal();
                    break;
                }
            }
            // The XML gives pixels, which are divided by the size of the first existing layer: x
            // 50 and width 200 on a 400 pixel wide layer become 0.125 and 0.5. If the size is
            // unknown (-1, -1) or has a zero side, the values are used as they stand.
            if (!(qFuzzyCompare(reference.width(), -1.0) && qFuzzyCompare(reference.height(), -1.0))
                && reference.width() != 0 && reference.height() != 0) {
                pos.rx() /= reference.width();
                size.rwidth() /= reference.width();
                pos.ry() /= reference.height();
                size.rheight() /= reference.height();
            }
            *myVisibleSubRect = QRectF(pos, size);
        }
    }
    return *myVisibleSubRect;
}

// ---- layers --------------------------------------------------------------------------------------------

QPixmap KpResourceMask::composeForeground(bool cache) const
{
    // The transparency is indispensable: without it the result is a null pixmap. A missing
    // foreground picture is replaced by opaque black in the size of the transparency, so the mask
    // still shows its shape.
    if (!myForegroundTransparency)
        return QPixmap();
    const QPixmap alpha = cache ? myForegroundTransparency->loadOriginal(false)
                                : myForegroundTransparency->original(false);
    if (alpha.isNull())
        return QPixmap();
    QImage foreground;
    if (myForegroundImg) {
        const QPixmap p =
            cache ? myForegroundImg->loadOriginal(false) : myForegroundImg->original(false);
        foreground = p.toImage();
    }
    if (foreground.isNull()) {
        foreground = QImage(alpha.size(), QImage::Format_ARGB32);
        foreground.fill(QColor(0, 0, 0, 255));
    }
    return QPixmap::fromImage(withAlphaChannel(foreground, alpha.toImage()));
}

// Replaces the picture's alpha with the grey of the other picture; alpha it had before is
// discarded, not multiplied. The result keeps the picture's size and the alpha is stretched to it,
// ignoring its aspect. Pixel 0xFF336699 with grey 128 becomes 0x80336699. A null alpha returns the
// picture merely converted to ARGB32.
QImage KpResourceMask::withAlphaChannel(const QImage& picture, const QImage& alpha)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull() || alpha.isNull())
        return result;
    QImage a = alpha.size() == result.size()
                   ? alpha
                   : alpha.scaled(result.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    a = a.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const QRgb* grey = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = (line[x] & RGB_MASK) | (QRgb(qGray(grey[x])) << 24);
    }
    return result;
}

QPixmap KpResourceMask::loadOriginalForeground() const
{
    // Composed once for the loaded pictures: the decoration is drawn on every repaint.
    const qint64 alphaKey = myForegroundTransparency
                                ? myForegroundTransparency->loadOriginal(false).cacheKey() : 0;
    // A pixmap's cache key changes with its content, so a reloaded or exchanged layer gives a
    // different pair and forces a new composition. An absent layer counts as key 0.
    const qint64 pictureKey = myForegroundImg ? myForegroundImg->loadOriginal(false).cacheKey() : 0;
    if (myComposedForeground.isNull() || myComposedKeys != qMakePair(alphaKey, pictureKey)) {
        myComposedForeground = composeForeground(true);
        myComposedKeys = qMakePair(alphaKey, pictureKey);
    }
    return myComposedForeground;
}

// Drops the composed picture together with its keys as well as the layers' loaded originals;
// keeping the composition would hold on to a full-size picture. The next loadOriginalForeground
// composes anew.
void KpResourceMask::unloadOriginalForeground() const
{
    myComposedForeground = QPixmap();
    myComposedKeys = {};
    if (myForegroundTransparency)
        myForegroundTransparency->unloadOriginal();
    if (myForegroundImg)
        myForegroundImg->unloadOriginal();
}

// Composes afresh on each call and leaves the stored composition alone, which suits one-off use
// rather than repainting.
QPixmap KpResourceMask::originalForeground() const
{
    return composeForeground(false);
}

// Builds "thumb.jpg" from the layers' own thumbnails if it does not exist, then lets the base
// class deliver it. An existing file is not refreshed here when the layers change.
QPixmap KpResourceMask::thumb(bool quiet)
{
    const QString thumbFile = filePath(QStringLiteral("thumb.jpg"));
    if (!QFileInfo::exists(thumbFile)) {
        QImage picture;
        if (myTransparency) {
            picture = myTransparency->thumb(true).toImage().convertToFormat(QImage::Format_ARGB32);
            // White in this layer marks where the customer's picture shows, so inverting draws
            // that area dark. InvertRgb leaves the alpha bytes alone; inverting them too would
            // make the opaque pixels transparent.
            picture.invertPixels(QImage::InvertRgb);
        } else if (myForegroundImg) {
            // Without a transparency layer the base is a plain area in the size of the
            // foreground's thumbnail: white for clip art, black for a decoration.
            picture = QImage(myForegroundImg->thumb(true).size(), QImage::Format_RGB32);
            picture.fill(myIsClipArt ? Qt::white : Qt::black);
        } else {
            qWarning().noquote() << "KpResourceMask::thumb WARNING Mask " << absolutePath()
                                 << "has no transparency nor foreground_img.";
        }
        if (myForegroundImg && !picture.isNull()) {
            QImage foreground = myForegroundImg->thumb(true).toImage().convertToFormat(
                QImage::Format_ARGB32);
            if (myForegroundTransparency) {
                foreground = withAlphaChannel(foreground,
                                              myForegroundTransparency->thumb(true).toImage());
            } else {
                qWarning().noquote() << "KpResourceMask::thumb WARNING Mask " << absolutePath()
                                     << "has foreground_img but no foreground_transparency.";
            }
            // The foreground is stretched over the whole base, as the two thumbnails may differ in
            // size. The painter ends with this block, before the picture is saved.
            QPainter painter(&picture);
            painter.drawImage(QRectF(picture.rect()), foreground);
        }
        if (!picture.isNull())
            KpPLUGIN::writeWholeImage(thumbFile, picture, "JPEG");
    }
    return KpResource::thumb(quiet);
}

// The layers are asked to remove themselves before the folder that contains them. Their results
// are not passed on; the return value is the base class's answer for this folder.
bool KpResourceMask::removeIfAllowed()
{
    for (KpResourceImg* r :
         {myTransparency, myForegroundImg, myForegroundTransparency, myBackgroundImg}) {
        if (r)
            r->removeIfAllowed();
    }
    return KpResource::removeIfAllowed();
}

} // namespace fun_040904
