/*
 * Holds one line of the cart: a picture with its crop and aspect ratio, or a product made in the
 * editor and kept in a container, together with product and amount. Where a line has both picture
 * and container, the picture decides. A new product ID drives the rest: setProductID() finds the
 * matching ratio, refits the crop and makes a container for a plugin product. Price, quality, size
 * text and damage are worked out when asked. The ratio is a raw pointer into a product's list,
 * kept valid by a reference to that product, so it has to be set through holdAspectRatio().
 */
#include "KpOrderItem.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCPRContainer.h"
#include "KpImageSettings.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpRubberband.h"
#include "KpTR.h"
#include "KpTheme.h"
#include "KpVerdictStamp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpOrderItem", english),
                           QCoreApplication::translate("KpOrderItem", german));
}

// Fetched at each use instead of being kept in the line, because the catalogue can be replaced
// while lines exist; see catalogueReplaced().
KpProductList* catalogue()
{
    return KpProductList::instance();
}

} // namespace

// An ID known to the catalogue wins, and the name is then stored as given. Without an ID, or with
// an unknown one, the product is looked up by its name.
KpOrderItem::KpOrderItem(const KpImagePtr& image, const QString& productName,
                         const KpCropRect& crop, KpAspectRatio* aspectRatio, int amount,
                         bool add2WebAlbum, const QString& productID)
    : QObject(nullptr)
    , myContainer(nullptr)
    , myImage(image)
    , myAmount(amount)
    , myAdd2WebAlbum(add2WebAlbum)
    , myCrop(crop)
    , myAspectRatio(nullptr)
    , myTheme(nullptr)
{
    // Has to come before the product is set, as setProductID() starts from the ratio held here.
    // The line has no product ID yet, so the ratio's owner is searched among all products.
    holdAspectRatio(aspectRatio);
    if (!productID.isEmpty() && catalogue()->findProductByID(productID)) {
        // Assigned directly, since setProduct() would look the name up and take the ID found there
        // instead of the given one.
        myProductName = productName;
        setProductID(productID);
    } else {
        setProduct(productName);
    }
}

KpOrderItem::~KpOrderItem()
{
    remove();
    delete myTheme;
}

// Frees the container object without calling the container's own remove(), which is what sets this
// apart from dropContainer().
void KpOrderItem::remove()
{
    delete myContainer;
    myContainer = nullptr;
    myThumbnail = QPixmap();
}

// For a container the line gives up for another: its own remove() runs before the object is
// deleted. Callers first make sure that the folder is not the one they go on using.
void KpOrderItem::dropContainer()
{
    if (!myContainer)
        return;
    myContainer->remove();
    delete myContainer;
    myContainer = nullptr;
}

// ---- picture and product ----------------------------------------------------------------------

bool KpOrderItem::setImage(const KpImagePtr& image)
{
    // A null picture is refused and the line keeps the one it has. Crop and ratio are not adapted
    // here, so a picture of another size needs a new crop afterwards.
    if (!image) {
        qWarning("KpOrderItem::setImage: trying to set null image.");
        return false;
    }
    myImage = image;
    emit imageChanged();
    return true;
}

// Looked up by ID at each call, so the answer follows a replaced catalogue. It is null without an
// ID or when the catalogue no longer has the product, and callers have to expect that.
KpAbstractProduct* KpOrderItem::productObject() const
{
    if (myProductID.isEmpty())
        return nullptr;
    return catalogue()->findProductByID(myProductID);
}

bool KpOrderItem::isKnownProduct() const
{
    return productObject() != nullptr;
}

bool KpOrderItem::isOffered() const
{
    return catalogue()->offeredProduct(myProductID) != nullptr;
}

bool KpOrderItem::isPluginProduct() const
{
    const KpAbstractProduct* p = productObject();
    return p && !p->pluginName().isEmpty();
}

// A name the catalogue does not know is still stored and answered with true; the product ID then
// stays as it was. An unchanged name returns early, without a lookup or a signal.
bool KpOrderItem::setProduct(const QString& name)
{
    if (name == myProductName)
        return true;
    myProductName = name;
    const KpAbstractProduct* p = catalogue()->findProduct(name);
    if (!p) {
        qWarning().noquote() << QStringLiteral("KpOrderItem::setProduct --- WARNING: the "
                                               "catalogue has no product '%1'.").arg(name);
        return true;
    }
    setProductID(p->productID());
    return true;
}

bool KpOrderItem::setProductID(const QString& id)
{
    KpAbstractProduct* p = catalogue()->findProductByID(id);
    if (!p) {
        qWarning().noquote() << QStringLiteral("KpOrderItem::setProductID --- WARNING: the "
                                               "catalogue has no product ID '%1'; the line keeps "
                                               "'%2'.").arg(id, myProductID);
        return false;
    }
    // A line that prints the largest part of its picture (nobody chose a part of it, as with
    // a photo-fun sheet) prints the largest part in the new product's proportion too, as it
    // would had the product been chosen first; a part the customer chose keeps its area.
    const bool largest = cropIsLargest();
    // The order matters: the test for the largest crop above still needs the old product, while
    // the choice of the ratio below finds the new one through this ID.
    myProductID = id;
    if (p->hasAspectRatio() && myAspectRatio) {
        // Looks for the old caption among the new product's ratios and falls back to its first
        // one, so from here on the held ratio belongs to the new product.
        setAspectRatio(myAspectRatio->caption());
        if (myCrop.isSet() && myAspectRatio && myImage) {
            if (largest) {
                resetCropRect(false);
            } else {
                const QSize size(myImage->width(), myImage->height());
                // The crop is stored in the pixels of the file, but a fixed ratio applies to the
                // picture as seen. It is therefore turned upright, fitted and turned back. A file
                // of 4000 x 3000 with orientation 6 is fitted as 3000 x 4000, hence the transposed
                // size.
                if (const unsigned int turn = fixedRatioQuarterTurn()) {
                    KpCropRect upright(KpImage::uprightRect(myCrop.rect, size, turn));
                    myAspectRatio->modifyCropRectSameArea(&upright, size.transposed());
                    myCrop = KpCropRect(KpImage::rawRect(upright.rect, size, turn));
                } else {
                    myAspectRatio->modifyCropRectSameArea(&myCrop, size);
                }
                // The crop was changed in place, so the signal is sent here; the other branch
                // leaves that to resetCropRect().
                emit cropRectChanged();
            }
        }
    }
    // A container the line already has is kept, so changing between plugin products does not lose
    // it.
    if (!myContainer && !p->pluginName().isEmpty())
        myContainer = new KpCPRContainer();
    emit productChanged();
    return true;
}

// ---- quantity, crop and aspect ratio ---------------------------------------------------------

void KpOrderItem::setAmount(int amount)
{
    // No range is applied, and the signal goes out for an unchanged amount too; limits are the
    // caller's matter.
    myAmount = amount;
    emit amountChanged(amount);
}

void KpOrderItem::setCropRect(const KpCropRect& crop)
{
    myCrop = crop;
    emit cropRectChanged();
}

// Keeps the ratio together with the product whose list contains it, since the pointer would dangle
// once that product is freed. The line's own product is tried first, then the whole catalogue.
// When no product lists the ratio, the owner stays null, which catalogueReplaced() reads as a
// ratio of the configuration.
void KpOrderItem::holdAspectRatio(KpAspectRatio* ratio)
{
    myAspectRatio = ratio;
    KpAbstractProduct* owner = nullptr;
    if (ratio) {
        KpAbstractProduct* own = productObject();
        if (own && own->getAspectRatioList().contains(ratio)) {
            owner = own;
        } else {
            const QList<KpAbstractProduct*> products = catalogue()->products();
            for (KpAbstractProduct* p : products) {
                if (p && p->getAspectRatioList().contains(ratio)) {
                    owner = p;
                    break;
                }
            }
        }
    }
    // Assigning may release the former owner and its ratios with it. A caller that still needs the
    // old ratio holds its own reference first, as setAspectRatio() does.
    myAspectRatioOwner = owner;
}

bool KpOrderItem::setAspectRatio(KpAspectRatio* ratio)
{
    if (ratio == myAspectRatio)
        return true;
    // The old ratio, and the product that owns it, live until the comparison is done.
    const SmartPtr<KpAbstractProduct> oldOwner = myAspectRatioOwner;
    KpAspectRatio* old = myAspectRatio;
    holdAspectRatio(ratio);
    // Two ratio objects can describe the same proportion, for instance from the old and the new
    // catalogue; the crop then stays. Without a ratio it is reset in any case.
    if (!ratio || !ratio->equals(old))
        resetCropRect(false);
    return true;
}

// Moves the line from a ratio of the old catalogue to its counterpart in the new one: first by
// name, then by caption, and at last by the fallback of setAspectRatio(caption).
void KpOrderItem::catalogueReplaced()
{
    if (!myAspectRatio)
        return;
    KpAbstractProduct* p = productObject();
    if (!myAspectRatioOwner) {
        // A ratio of the configuration: it must not point at a product of the old catalogue.
        myAspectRatio->setProduct(p);
        return;
    }
    // When the new catalogue lacks the product, the line keeps its ratio, which the held owner
    // keeps alive. When the owner already is the current product, nothing has to move.
    if (!p || myAspectRatioOwner.get() == p)
        return;
    const QList<KpAspectRatio*>& ratios = p->getAspectRatioList();
    KpAspectRatio* same = nullptr;
    // The loop has no break, so among several ratios of that name the last one is taken.
    for (KpAspectRatio* ratio : ratios) {
        if (ratio && ratio->name() == myAspectRatio->name())
            same = ratio;
    }
    if (!same) {
        for (KpAspectRatio* ratio : ratios) {
            if (ratio && ratio->caption() == myAspectRatio->caption())
                same = ratio;
        }
    }
    if (same)
        setAspectRatio(same);
    else if (p->hasAspectRatio())
        setAspectRatio(myAspectRatio->caption());
    // Otherwise the line keeps its ratio; the old product stays alive for it.
}

// An unknown caption is no error here: the product's first ratio is taken. setRole() filters such
// captions out before it calls this. False means that there is no product or that it has no
// ratios.
bool KpOrderItem::setAspectRatio(const QString& caption)
{
    const KpAbstractProduct* p = productObject();
    // Bound to the reference below when there is no product, so it has to live as long as that
    // reference.
    const QList<KpAspectRatio*> empty;
    const QList<KpAspectRatio*>& ratios = p ? p->getAspectRatioList() : empty;
    if (ratios.isEmpty()) {
        qDebug().noquote() << QStringLiteral("WARNING: AspectRatio ") + caption
                                  + QStringLiteral(" could not be set!");
        return false;
    }
    KpAspectRatio* chosen = nullptr;
    for (KpAspectRatio* ratio : ratios) {
        if (ratio && ratio->caption() == caption)
            chosen = ratio;
    }
    if (!chosen)
        chosen = ratios.first();
    setAspectRatio(chosen);
    emit amountChanged(myAmount);
    return true;
}

unsigned int KpOrderItem::fixedRatioQuarterTurn() const
{
    // A ratio that keeps its orientation is laid on the picture as the customer sees it: a
    // photo the camera stored turned by a quarter is fitted upright.  Every other ratio turns
    // with the picture, so its fit is the same either way.
    if (!myImage || !myAspectRatio || !myAspectRatio->isFixedRatio())
        return 0;
    // EXIF orientations 5 to 8 are those that swap width and height. The value itself is returned,
    // not an angle, because KpImage's conversions need it. Orientation 3, upside down, gives 0, as
    // the sides keep their places.
    const unsigned int turn = myImage->exifOrientation();
    return turn >= 5 && turn <= 8 ? turn : 0;
}

// Centres the largest rectangle of the ratio on the picture, in the pixels of the file. If the
// ratio fits 3000 x 3000 into 4000 x 3000, the left edge is (4000 - 3000) / 2 = 500 and the top is
// 0.
QRect KpOrderItem::centredLargestCrop() const
{
    if (!myImage)
        return QRect();
    const int width = myImage->width();
    const int height = myImage->height();
    if (const unsigned int turn = fixedRatioQuarterTurn()) {
        // Height and width are swapped on purpose: upright, the picture is as wide as the file is
        // high. For a file of 4000 x 3000 and a fit of 2400 x 4000, the left edge is (3000 - 2400)
        // / 2 = 300 and the top 0, before the rectangle is turned back.
        const QSize fitted = myAspectRatio->fitCoordinates(height, width, false);
        const QRect upright((height - fitted.width()) / 2, (width - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        return KpImage::rawRect(upright, QSize(width, height), turn);
    }
    // Without a ratio the result is a rectangle without extent at the picture's centre.
    const QSize fitted = myAspectRatio ? myAspectRatio->fitCoordinates(width, height, false)
                                       : QSize(0, 0);
    return QRect((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted.width(),
                 fitted.height());
}

// Builds the rectangle that resetCropRect() would set and compares it to the pixel. The two
// methods have to stay in step, or a crop nobody chose would pass for the customer's own and no
// longer follow the product.
bool KpOrderItem::cropIsLargest() const
{
    if (!myImage || !myAspectRatio || !myCrop.isSet())
        return false;
    QRect largest = centredLargestCrop();
    const KpAbstractProduct* p = productObject();
    if (p && p->hasCropBorder())
        largest = KpRubberband::refitMaximizedRubberBand(p, largest);
    return myCrop.rect == largest;
}

void KpOrderItem::resetCropRect(bool onlyIfSet)
{
    if (!myImage)
        return;
    // Lets a caller refresh an existing crop without giving one to a line that has none.
    if (onlyIfSet && !myCrop.isSet())
        return;
    myCrop = KpCropRect(centredLargestCrop());
    emit cropRectChanged();
    const KpAbstractProduct* p = productObject();
    if (p && p->hasCropBorder()) {
        // The refit starts from the rectangle just set. Listeners thus get two signals for a
        // product with a crop border, and the second carries the final crop.
        myCrop = KpCropRect(KpRubberband::refitMaximizedRubberBand(p, myCrop.rect));
        emit cropRectChanged();
    }
}

// Without a crop border the crop itself is the answer, even when it is not set. With a border, an
// unset crop is replaced by the whole picture before the product's rectangle is worked out.
QRect KpOrderItem::productRect() const
{
    const KpAbstractProduct* p = productObject();
    if (!p || !p->hasCropBorder())
        return myCrop.rect;
    QRect r = myCrop.rect;
    if (!myCrop.isSet()) {
        if (!myImage)
            return myCrop.rect;
        r = QRect(0, 0, myImage->width(), myImage->height());
    }
    return KpRubberband::productRect(p, r);
}

bool KpOrderItem::needsCrop() const
{
    if (!myCrop.isSet() || !myImage)
        return false;
    const QRect r = KpRubberband::productRect(productObject(), myCrop.rect);
    // Sizes alone are compared, not positions. On a picture of 4000 x 3000, a rectangle of 4000 x
    // 2990 needs a cut and one of 4000 x 3000 does not.
    return r.width() != myImage->width() || r.height() != myImage->height();
}

// ---- derived values -----------------------------------------------------------------------------

bool KpOrderItem::isComplete() const
{
    // Only a line that rests on its container can be incomplete; a line with a picture, or with
    // neither, counts as complete.
    if (myImage || !myContainer)
        return true;
    return myContainer->isComplete();
}

bool KpOrderItem::hasWarnings() const
{
    // A product the editor found damaged carries the mark too.
    if (myContainer && !myImage)
        return myContainer->hasWarnings() || !damage().isEmpty();
    return quality() < 2;
}

QStringList KpOrderItem::damage() const
{
    if (myImage || !myContainer || !myContainer->isValid())
        return QStringList();
    // The cart asks at every paint of the line: the file is read again only when it changed.
    const QFileInfo info(myContainer->path() + QStringLiteral("/warnings_serious.txt"));
    // Path, size and time of change together identify the content. The path is part of it, so the
    // findings of a former container are not taken for those of a new one. A missing file gives an
    // empty stamp, which matches a line that has read nothing yet.
    const QString stamp = info.exists()
        ? QStringLiteral("%1|%2|%3").arg(info.filePath()).arg(info.size()).arg(
              info.lastModified().toMSecsSinceEpoch())
        : QString();
    if (stamp == myDamageStamp)
        return myDamage;
    myDamageStamp = stamp;
    // Cleared before the file is opened, so that findings disappear when the file has gone.
    myDamage.clear();
    QFile file(info.filePath());
    if (stamp.isEmpty() || !file.open(QIODevice::ReadOnly))
        return myDamage;
    // Trimming also removes the carriage return of a Windows line end, and blank lines do not
    // count as damage.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            myDamage << line.trimmed();
    }
    return myDamage;
}

namespace {

// The entries of that kind in the file beside the verdict.
QStringList verdictDetails(const KpCPRContainer* container, const QByteArray& kind)
{
    QStringList values;
    QFile file(QDir(container->path()).filePath(KpPLUGIN::KpVerdictStamp::detailsFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        // A line holds kind, tab and value. In "advice", tab, "remake" the tab is at index 6, so
        // the first six characters are the kind and the value starts at 7. Lines without a tab,
        // without a kind or without a value are skipped; further tabs stay in the value.
        if (tab > 0 && line.left(tab) == kind && tab + 1 < line.size())
            values << QString::fromUtf8(line.mid(tab + 1));
    }
    return values;
}

} // namespace

QStringList KpOrderItem::damageAdvice() const
{
    // Without damage, entries left in the details file do not count. A non-empty damage() also
    // proves that there is a container, which verdictDetails() uses without a test.
    if (damage().isEmpty())
        return QStringList();
    const QStringList advice = verdictDetails(myContainer, "advice");
    // A damaged product thus has at least one advice, even when the details file is missing or
    // names none.
    return advice.isEmpty() ? QStringList{QStringLiteral("remake")} : advice;
}

QStringList KpOrderItem::damageFiles() const
{
    if (damage().isEmpty())
        return QStringList();
    return verdictDetails(myContainer, "file");
}

// Asks the catalogue by product name, whereas price() asks by product ID. An unset crop is not
// passed on, so the other overload rates the picture as a whole.
int KpOrderItem::quality() const
{
    if (myCrop.isSet())
        return catalogue()->quality(myProductName, myImage, myCrop);
    return catalogue()->quality(myProductName, myImage);
}

int KpOrderItem::price(bool genuine) const
{
    return catalogue()->priceByID(myProductID, genuine);
}

// Needs holderOf() to answer a cart for this line, as the answer is used at once.
int KpOrderItem::price() const
{
    return price(KpOrder::holderOf(this)->isGenuine());
}

int KpOrderItem::vatPercent() const
{
    const KpAbstractProduct* p = productObject();
    return p ? p->vatpercent() : 0;
}

QString KpOrderItem::format() const
{
    return catalogue()->format(myProductName);
}

double KpOrderItem::diskSpace() const
{
    if (myContainer && !myImage)
        return double(myContainer->guessSize());
    if (myImage)
        return double(myImage->filesize());
    return 0.0;
}

// Lists the line's own picture alone; for a line that rests on its container the list is empty.
QStringList KpOrderItem::usedImageFilePaths() const
{
    QStringList paths;
    if (myImage)
        paths << myImage->getOriginalFileSystemFullpath();
    return paths;
}

QPixmap KpOrderItem::pixmap()
{
    if (myImage)
        return myImage->getThumbnailAsPixmap();
    // The container's picture is loaded and scaled once, then kept until invalidateThumb() or
    // remove() clears it.
    if (myThumbnail.isNull() && myContainer) {
        std::unique_ptr<QImage> picture(myContainer->thumbnail());
        if (picture && !picture->isNull()) {
            const int width = myFactory ? myFactory->thumbWidth() : KpImageSettings::thumbWidth();
            const int height = myFactory ? myFactory->thumbHeight() : KpImageSettings::thumbHeight();
            myThumbnail = QPixmap::fromImage(
                picture->scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    // The product's own picture stands in but is not stored, so the container is asked again next
    // time and its picture appears once there is one.
    if (myThumbnail.isNull()) {
        const KpAbstractProduct* p = productObject();
        QPixmap* own = p ? p->getThumbnail() : nullptr;
        return own ? *own : QPixmap();
    }
    return myThumbnail;
}

void KpOrderItem::invalidateThumb()
{
    myThumbnail = QPixmap();
}

QString KpOrderItem::formatCMOutput(double value)
{
    // The value is in hundredths of a centimetre; adding 5 rounds it to tenths. 1234 becomes 1239
    // and prints "12,3"; 1296 becomes 1301 and prints "13,0".
    const int n = int(value + 5.0);
    return QString::asprintf("%d,%1d", n / 100, (n % 100) / 10);
}

QSize KpOrderItem::measuredSize() const
{
    // QRect::right() is the last column inside, hence the 1: left 100 and right 299 make 200
    // pixels. Without a crop the picture has to exist, which imageSizeText() tests beforehand.
    if (myCrop.isSet())
        return QSize(myCrop.rect.right() - myCrop.rect.left() + 1,
                     myCrop.rect.bottom() - myCrop.rect.top() + 1);
    return QSize(myImage->width(), myImage->height());
}

// The printed area of the measured size on the product: (first value, second value).
QSizeF KpOrderItem::printedArea(const QSize& measured) const
{
    const KpAbstractProduct* p = productObject();
    const double w = measured.width();
    const double h = measured.height();
    // The empty size tells the caller that there is nothing to print, and it keeps the divisions
    // below from meeting a zero.
    if (!p || w <= 0 || h <= 0)
        return QSizeF();
    if (p->isFixedOrientation()) {
        const double x = p->widthCM();
        const double y = p->heightCM();
        // Compares the proportions by cross multiplication. With x = 1000, y = 1500 and a measured
        // 3000 x 2000, 2000000 <= 4500000 holds: the width fills the paper and the result is
        // (666.7, 1000), height before width. Otherwise the height is the limit.
        if (x * h <= y * w)
            return QSizeF(x * h / w, x);    // height, width
        return QSizeF(y, y * w / h);
    }
    // A product with a maximum ratio has its second side derived from the height: 1000 at 3:2
    // gives 1500. A zero in the ratio's height means there is none, and the product's width is
    // used.
    double sideA = p->heightCM();
    double sideB = p->maximumAspectRatioHeight() != 0
                       ? p->heightCM() * double(p->maximumAspectRatioWidth())
                             / double(p->maximumAspectRatioHeight())
                       : p->widthCM();
    const double bs = qMin(sideA, sideB);
    const double bl = qMax(sideA, sideB);
    const double s = qMin(w, h);
    const double l = qMax(w, h);
    // The paper turns with the picture, so short side is matched with short side. On 1000 x 1500,
    // a measured 2000 x 2000 gives (1000, 1000), while 4000 x 1000 is limited by the long side and
    // gives (375, 1500).
    if (l * bs <= s * bl)
        return QSizeF(bs, l * bs / s);
    return QSizeF(s * bl / l, bl);
}

QString KpOrderItem::imageSizeText() const
{
    return imageSizeText(KpApplicationConfig::instance()->labelSizeUnitInOrderLine());
}

QString KpOrderItem::imageSizeText(const QString& unit) const
{
    // Comes first because the sizes below need a picture; a line with a container alone has no
    // size text.
    if (!myImage)
        return QString();
    const QString cm = tr2("cm", "@cm");
    if (unit == QLatin1String("none"))
        return QString();
    if (unit == QLatin1String("filename"))
        return myImage->getImageTitle() + QLatin1Char('.') + myImage->imageFormat();
    const QSize measured = measuredSize();
    if (unit == QLatin1String("pixel")) {
        // Pixels are given with the longer side first, unlike the paper size below, which starts
        // with the shorter one.
        return QStringLiteral("(%1x%2%3)")
            .arg(qMax(measured.width(), measured.height()))
            .arg(qMin(measured.width(), measured.height()))
            .arg(tr2("px", "@px"));
    }
    const KpAbstractProduct* p = productObject();
    if (unit == QLatin1String("cmpaper")) {
        if (!p)
            return QString();
        return QStringLiteral("(%1 x %2%3)")
            .arg(formatCMOutput(qMin(p->widthCM(), p->heightCM())),
                 formatCMOutput(qMax(p->widthCM(), p->heightCM())), cm);
    }
    if (unit == QLatin1String("cmpic")) {
        const QSizeF area = printedArea(measured);
        if (area.isEmpty())
            return QString();
        return QStringLiteral("(%1 x %2%3)")
            .arg(formatCMOutput(area.width()), formatCMOutput(area.height()), cm);
    }
    if (unit == QLatin1String("cmreal")) {
        if (!p)
            return QString();
        const double smallPixel = qMin(p->widthPixel(), p->heightPixel());
        const double largePixel = qMax(p->widthPixel(), p->heightPixel());
        // A product without a pixel size has no scale.
        if (smallPixel <= 0 || largePixel <= 0)
            return QString();
        const double smallPrint = qMin(p->widthCM(), p->heightCM());
        const double largePrint = qMax(p->widthCM(), p->heightCM());
        const double smallMeasured = qMin(measured.width(), measured.height());
        const double largeMeasured = qMax(measured.width(), measured.height());
        // Scales the measured pixels by the product's print size per pixel, short side with short
        // side. With a short print side of 1000 over 1200 pixels, a measured 600 gives 500,
        // printed as "5,0".
        return QStringLiteral("(%1 x %2%3)")
            .arg(formatCMOutput(smallMeasured * (smallPrint / smallPixel)),
                 formatCMOutput(largeMeasured * (largePrint / largePixel)), cm);
    }
    qDebug("Fehler: In default.xml hat labelsizeunitinorderline keinen gültigen Wert.");
    return QString();
}

QString KpOrderItem::productProperties() const
{
    const KpAbstractProduct* p = productObject();
    if (!p)
        return QString();
    QStringList values;
    const KpProductPropertyMap properties = p->properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!it.value())
            continue;
        const QString name = it.key();
        if (name == QLatin1String("export_format") || catalogue()->isGlobalProperty(name))
            continue;
        // Values are joined without their names, as in "matt,white". Entries without a value
        // object, the export format and the catalogue's global properties have been passed over
        // before.
        values << it.value()->value;
    }
    return values.join(QLatin1Char(','));
}

// ---- roles ----------------------------------------------------------------------------------------

QVariant KpOrderItem::getRole(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::StatusTipRole:
        // The standard roles answer with empty values; what the line holds goes out through its
        // own roles below.
        return QString(QLatin1String(""));
    case Qt::DecorationRole:
        return QIcon();
    case Qt::BackgroundRole:
        return QColor();
    case AmountRole:
        return myAmount;
    case 1111:
        qDebug("KpOrderItem::getRole() called with Qt::EditRole, this will not work");
        return QVariant();
    case ProductNameRole:
        return myProductName;
    case PriceRole:
        return price();
    case QualityRole:
        return quality();
    case CropRectRole:
        return myCrop.rect;
    case AspectRatioRole:
        return myAspectRatio ? myAspectRatio->caption() : QString(QLatin1String(""));
    case CropIsSetRole:
        return myCrop.isSet();
    case SizeTextRole:
        return imageSizeText();
    case ImageWidthRole:
        // An invalid QVariant, not 0, tells the caller that the line has no picture.
        return myImage ? QVariant(myImage->width()) : QVariant();
    case ImageHeightRole:
        return myImage ? QVariant(myImage->height()) : QVariant();
    case PropertiesRole:
        return productProperties();
    case ProductIDRole:
        return myProductID;
    case OriginalPathRole:
        return myImage ? QVariant(myImage->getOriginalFileSystemFullpath()) : QVariant();
    case HasWarningsRole:
        return hasWarnings();
    default:
        return QVariant();
    }
}

bool KpOrderItem::setRole(int role, const QVariant& value)
{
    switch (role) {
    case AmountRole:
        setAmount(value.toInt());
        return true;
    case ProductNameRole: {
        const KpAbstractProduct* current = catalogue()->findProduct(myProductName);
        // The product the line has now decides whether it may be changed. A name the catalogue
        // does not know refuses the change as well.
        if (!current || !current->canChangeProduct())
            return false;
        return setProduct(value.toString());
    }
    case AspectRatioRole: {
        const KpAbstractProduct* current = productObject();
        if (!current || !current->hasAspectRatio())
            return false;
        // A ratio the product does not offer is refused: the line keeps its ratio and crop
        // (rather than falling back to the product's first ratio) and counts as not changed.
        const QString caption = value.toString();
        for (const KpAspectRatio* ratio : current->getAspectRatioList()) {
            if (ratio && ratio->caption() == caption)
                return setAspectRatio(caption);
        }
        return false;
    }
    case ProductIDRole:
        return setProductID(value.toString());
    default:
        // The line's own roles that can only be read are refused silently, others are logged as
        // unknown. This relies on AmountRole being the lowest and HasWarningsRole the highest of
        // them, so a new role belongs between the two.
        if (role >= AmountRole && role <= HasWarningsRole)
            return false;
        qDebug().noquote() << QStringLiteral("KpOrderItem::setRole: unknown role %1").arg(role);
        return false;
    }
}

// ---- complex products -----------------------------------------------------------------------------

bool KpOrderItem::setContainer(const QString& name, const QString& folder)
{
    if (!isPluginProduct())
        return false;
    // Tested before the present container is touched, so a refused name leaves the line as it was.
    if (!KpCPRContainer::isContainerName(name)) {
        qWarning().noquote() << QStringLiteral("KpOrderItem::setContainer --- WARNING: '%1' is "
                                               "not a container name; refused.").arg(name);
        return false;
    }
    // The line's own folder is never deleted when it is the one asked for.
    if (myContainer && myContainer->filename() == name
        && (folder.isEmpty() || myContainer->folder() == QDir::cleanPath(folder))) {
        // The same folder is opened again, so only the object goes; dropContainer() would also
        // call the container's remove(). The folder is compared after cleanPath(), so that "a/b/"
        // and "a/b" count as one.
        delete myContainer;
        myContainer = nullptr;
    } else {
        dropContainer();
    }
    myContainer = folder.isEmpty() ? new KpCPRContainer(name) : new KpCPRContainer(name, folder);
    updateThemeData();
    // Unlike the refusals above, a false here comes after the change: the line already holds the
    // new container, whose folder does not exist.
    return myContainer->exists();
}

bool KpOrderItem::copyFromContainer(KpCPRContainer* source)
{
    if (!isPluginProduct() || !source || !source->isValid())
        return false;
    // The copy is made first: the source may be the line's own container.
    KpCPRContainer* copy = new KpCPRContainer(source);
    if (!copy->isValid()) {
        // Not copied whole (a full disc): the line keeps what it had.
        delete copy;
        return false;
    }
    // The paths are compared, not the pointers, as two objects can stand for one folder. When the
    // source is the line's own object it is deleted here, so it must not be used after this point.
    if (myContainer && myContainer->path() == source->path()) {
        delete myContainer;
        myContainer = nullptr;
    } else {
        dropContainer();
    }
    myContainer = copy;
    updateThemeData();
    return true;
}

// When this returns false, title and referenced product ID keep their former values.
bool KpOrderItem::updateThemeData()
{
    if (!myContainer || !myContainer->isValid())
        return false;
    if (!QFileInfo::exists(myContainer->path() + QStringLiteral("/theme")))
        return false;
    // Made at the first theme found and reused for later ones; the destructor deletes it.
    if (!myTheme)
        myTheme = new KpTheme();
    if (!myTheme->updateFromContainer(myContainer))
        return false;
    myThemeTitle = myTheme->title();
    myReferencedProductID = myTheme->entry(QStringLiteral("referencedproductid"));
    return true;
}

// The container's files may have changed, so the kept picture is dropped and the theme read again.
// The findings need no call here, as damage() notices a changed file by itself.
void KpOrderItem::afterPluginModeHook()
{
    invalidateThumb();
    updateThemeData();
}

QString KpOrderItem::nodeFromThemefile(const QString& file, const QString& element) const
{
    // The file name is appended to the theme folder's path as it stands, so it has to pass the
    // segment test first.
    if (!myContainer || !myContainer->isValid() || !KpCPRContainer::isSegmentName(file))
        return QString();
    QFile xml(myContainer->path() + QStringLiteral("/theme/") + file);
    if (!xml.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument document;
    if (!document.setContent(&xml))
        return QString();
    // Looks among the direct children of the root element. A missing element gives an empty text,
    // so the caller cannot tell it from an empty element, a missing file or unreadable XML.
    return document.documentElement().firstChildElement(element).text();
}
