// Order lines: the roles of the cart model, product and aspect-ratio changes, crops, size
// texts and complex-product lines.

#include "AlbumTestSupport.h"

#include "KpAbstractProduct.h"
#include "KpCropRatio.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// Writes a real JPEG into one scratch folder shared by the tests and opens it by its bare file
// name. The same name means the same path, so tests needing different pictures pass different
// names.
KpImagePtr picture(const QString& name, int width, int height)
{
    const QString folder = AlbumTest::scratch("orderpictures");
    const QString path = AlbumTest::makeJpeg(folder, name, width, height);
    return KpImage::newImage(folder, QFileInfo(path).fileName());
}

// Builds an order line from the product's display name and gives it that product's default aspect
// ratio. A null image is passed on as it is, which is how the photo book lines are made.
std::unique_ptr<KpOrderItem> line(const KpImagePtr& image, const QString& productName,
                                  const KpCropRect& crop = KpCropRect(), int amount = 1)
{
    KpAbstractProduct* p = KpProductList::instance()->findProduct(productName);
    // A name missing from the catalogue gives a null product, so the ratio is fetched only after a
    // check and may itself be null.
    KpAspectRatio* ratio = p ? p->defaultAspectRatio() : nullptr;
    return std::make_unique<KpOrderItem>(image, productName, crop, ratio, amount, false);
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds each slot the rows of its matching
// _data slot. The tests build their own order lines and share the catalogue and scratch folder set
// up in initTestCase().
class TestOrderItem : public QObject
{
    Q_OBJECT

private slots:
    // The environment has to exist before the catalogue is installed. A failure here makes Qt Test
    // skip the remaining test functions, so a missing product 101 shows up once instead of in each
    // test.
    void initTestCase()
    {
        AlbumTest::initEnvironment();
        AlbumTest::installCatalogue();
        QVERIFY(AlbumTest::product("101"));
    }

    // Expected values belong to the line built in readingRoles(): a 300x200 picture on 10x15,
    // amount 2, no crop set. Roles are written as plain numbers, so renumbering the role enum
    // makes these rows fail.
    void readingRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("1110 amount") << 1110 << QVariant(2);
        QTest::newRow("1112 product name") << 1112 << QVariant(QStringLiteral("10x15"));
        QTest::newRow("1114 quality") << 1114 << QVariant(0);
        QTest::newRow("1115 crop") << 1115 << QVariant(QRect(0, 0, 0, 0));
        QTest::newRow("1116 aspect ratio") << 1116 << QVariant(QStringLiteral("3:2"));
        QTest::newRow("1117 crop is set") << 1117 << QVariant(false);
        QTest::newRow("1118 size text") << 1118 << QVariant(QStringLiteral("(300x200px)"));
        QTest::newRow("1119 width") << 1119 << QVariant(300);
        QTest::newRow("1120 height") << 1120 << QVariant(200);
        QTest::newRow("1121 properties") << 1121 << QVariant(QStringLiteral("white,silk"));
        QTest::newRow("1122 product ID") << 1122 << QVariant(QStringLiteral("101"));
        QTest::newRow("1123 nothing") << 1123 << QVariant();
        // Only the file name is given here; readingRoles() turns it into the full path, because
        // the scratch folder is known only at run time.
        QTest::newRow("1124 original path") << 1124 << QVariant(QStringLiteral("roles.jpg"));
        QTest::newRow("1125 warnings") << 1125 << QVariant(true);
        QTest::newRow("display") << int(Qt::DisplayRole) << QVariant(QString(""));
        QTest::newRow("edit") << int(Qt::EditRole) << QVariant(QString(""));
        QTest::newRow("status tip") << int(Qt::StatusTipRole) << QVariant(QString(""));
        QTest::newRow("tooltip") << int(Qt::ToolTipRole) << QVariant();
        QTest::newRow("background") << int(Qt::BackgroundRole) << QVariant(QColor());
        QTest::newRow("1126") << 1126 << QVariant();
    }

    void readingRoles()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        // Static, so the JPEG is written on the first row and reused by the later ones.
        static const KpImagePtr image = picture("roles.jpg", 300, 200);
        auto item = line(image, "10x15", KpCropRect(), 2);
        // canonicalFilePath() returns an empty string for a file that does not exist, so this has
        // to come after the picture has been created above.
        if (role == KpOrderItem::OriginalPathRole)
            value = QFileInfo(AlbumTest::scratch("orderpictures") + "/" + value.toString()).canonicalFilePath();
        QCOMPARE(item->getRole(role), value);
    }

    void otherReadingRoles()
    {
        auto item = line(picture("other.jpg", 300, 200), "10x15");
        // Has to be registered before the call that logs. Qt Test also fails the function if the
        // announced message never arrives, so the text must match exactly.
        QTest::ignoreMessage(QtDebugMsg, "KpOrderItem::getRole() called with Qt::EditRole, this will not work");
        QVERIFY(!item->getRole(1111).isValid());
        QVERIFY(item->getRole(Qt::DecorationRole).value<QIcon>().isNull());
        // price() gives 101 or 100 depending on its flag, checked below, and the role may report
        // either of them.
        const int price = item->getRole(KpOrderItem::PriceRole).toInt();
        QVERIFY2(price == 101 || price == 100, qPrintable(QString::number(price)));
        QCOMPARE(item->price(false), 101);
        QCOMPARE(item->price(true), 100);
        QCOMPARE(item->vatPercent(), 1900);
        QCOMPARE(item->format(), QStringLiteral("10x15"));
        QCOMPARE(item->usedImageFilePaths(), QStringList({ item->image()->getOriginalFileSystemFullpath() }));
        // Disk space is measured on the file behind getFullpath(), whereas the list of used files
        // holds the original path.
        QCOMPARE(item->diskSpace(), double(QFileInfo(item->image()->getFullpath()).size()));
        QVERIFY(!item->pixmap().isNull());
    }

    // "accepted" is the expected return value of setRole(), and "productID" must hold after the
    // call. Refused rows therefore repeat the ID the line started with.
    void writingRoles_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("productID");   // afterwards
        QTest::newRow("amount") << "10x15" << 1110 << QVariant(7) << true << "101";
        QTest::newRow("product name") << "10x15" << 1112 << QVariant("13x18") << true << "103";
        QTest::newRow("product name of a book") << "Photo book" << 1112 << QVariant("10x15") << false << "201";
        // Starts from 13x18 because 10x15 does not offer 4:3, as
        // productIDRefitsAspectRatioAndCrop() shows.
        QTest::newRow("aspect ratio") << "13x18" << 1116 << QVariant("4:3") << true << "103";
        QTest::newRow("aspect ratio of a book") << "Photo book" << 1116 << QVariant("4:3") << false << "201";
        QTest::newRow("product ID") << "10x15" << 1122 << QVariant("110") << true << "110";
        QTest::newRow("unknown product ID") << "10x15" << 1122 << QVariant("999") << false << "101";
        QTest::newRow("price") << "10x15" << 1113 << QVariant(1) << false << "101";
        // The crop can be read through this role but not written through it; other tests change it
        // with setCropRect() or resetCropRect().
        QTest::newRow("crop") << "10x15" << 1115 << QVariant(QRect(1, 1, 9, 9)) << false << "101";
        QTest::newRow("nothing") << "10x15" << 1123 << QVariant(1) << false << "101";
    }

    void writingRoles()
    {
        QFETCH(QString, product);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, productID);
        const bool book = product == "Photo book";
        auto item = line(book ? KpImagePtr() : picture("write.jpg", 300, 200), product);
        // Remembered so that refused rows can prove the crop stayed untouched, not merely that
        // setRole() returned false.
        const QRect cropBefore = item->cropRect().rect;
        QSignalSpy amount(item.get(), &KpOrderItem::amountChanged);
        QCOMPARE(item->setRole(role, value), accepted);
        QCOMPARE(item->productID(), productID);
        if (role == KpOrderItem::AmountRole) {
            QCOMPARE(item->amount(), 7);
            QCOMPARE(amount.count(), 1);
            QCOMPARE(amount.first().first().toInt(), 7);
        }
        if (role == KpOrderItem::ProductNameRole && accepted)
            QCOMPARE(item->product(), value.toString());
        if (role == KpOrderItem::AspectRatioRole && accepted)
            QCOMPARE(item->getRole(1116).toString(), value.toString());
        if (!accepted)
            QCOMPARE(item->cropRect().rect, cropBefore);
        // Only the book line has a container. container() is null for a print line, so this call
        // must stay behind the check.
        if (book)
            item->container()->remove();
    }

    // An ignored message covers one occurrence, so each call gets its own. Qt::DisplayRole has the
    // value 0, hence "role 0" in the second text: it can be read but is not accepted for writing.
    void unknownRolesAreLogged()
    {
        auto item = line(picture("unknown.jpg", 30, 20), "10x15");
        QTest::ignoreMessage(QtDebugMsg, "KpOrderItem::setRole: unknown role 4242");
        QVERIFY(!item->setRole(4242, 1));
        QTest::ignoreMessage(QtDebugMsg, "KpOrderItem::setRole: unknown role 0");
        QVERIFY(!item->setRole(Qt::DisplayRole, "x"));
    }

    void productIDRefitsAspectRatioAndCrop()
    {
        auto item = line(picture("refit.jpg", 300, 200), "13x18");
        QVERIFY(item->setAspectRatio(QStringLiteral("4:3")));
        item->resetCropRect(false);
        // At full height 200, a 4:3 crop is 200 * 4 / 3 = 266 pixels wide after truncation, and
        // (300 - 266) / 2 = 17 centres it.
        QCOMPARE(item->cropRect().rect, QRect(17, 0, 266, 200));
        // The spies are created after the preparation, so the signals of setAspectRatio() and
        // resetCropRect() above are not counted.
        QSignalSpy crop(item.get(), &KpOrderItem::cropRectChanged);
        QSignalSpy product(item.get(), &KpOrderItem::productChanged);
        // 10x15 has no 4:3 (a crop filter): its first ratio takes over and the crop follows.
        QVERIFY(item->setRole(KpOrderItem::ProductIDRole, "101"));
        QCOMPARE(item->aspectRatio()->caption(), QStringLiteral("3:2"));
        // 300x200 is exactly 3:2, so the refitted crop covers the whole picture.
        QCOMPARE(item->cropRect().rect, QRect(0, 0, 300, 200));
        // Only a minimum is required for the crop signal, while the product change must be
        // announced exactly once.
        QVERIFY(crop.count() >= 1);
        QCOMPARE(product.count(), 1);
    }

    // resetCropRect(true) leaves the line without a crop, while resetCropRect(false) computes the
    // largest centred area with the line's ratio.
    void resetCropCentresTheLargestArea()
    {
        auto item = line(picture("wide.jpg", 3001, 2000), "10x15");
        item->resetCropRect(true);
        QVERIFY(!item->cropIsSet());
        item->resetCropRect(false);
        const QRect crop = item->cropRect().rect;
        QCOMPARE(crop.left(), 0);
        QCOMPARE(crop.top(), 0);
        // 3:2 at height 2000 is 3000 wide, leaving one spare column of 3001; half of it truncates
        // to a left edge of 0. QRect::right() is left + width - 1, hence 2999. That single lost
        // column is enough for needsCrop().
        QCOMPARE(crop.right(), 2999);
        QCOMPARE(crop.bottom(), 1999);
        QVERIFY(item->needsCrop());

        auto tall = line(picture("tall.jpg", 200, 400), "10x15");
        tall->resetCropRect(false);
        const QRect upright = tall->cropRect().rect;
        QCOMPARE(upright.left(), 0);
        QCOMPARE(upright.width(), 200);
        // The ratio is turned upright for a tall picture: 200 * 3 / 2 = 300, with 299 allowed for
        // rounding. Either height puts the top at 50 in integer division.
        QVERIFY(upright.height() == 299 || upright.height() == 300);
        QCOMPARE(upright.top(), (400 - upright.height()) / 2);
    }

    void cropBorderProducts()
    {
        auto item = line(picture("bleed.jpg", 300, 200), "Bleed 10x15");
        QCOMPARE(item->productID(), QStringLiteral("110"));
        // Without a crop the whole picture is printed, border included.
        QCOMPARE(item->productRect(), QRect(-20, -20, 340, 240));
        item->resetCropRect(false);
        // The crop leaves room for the border inside the picture: 264 + 2 * 18 = 300 and 164 + 2 *
        // 18 = 200. productRect() is then the full picture, and needsCrop() is false although the
        // crop is smaller.
        QCOMPARE(item->cropRect().rect, QRect(18, 18, 264, 164));
        QCOMPARE(item->productRect(), QRect(0, 0, 300, 200));
        QVERIFY(!item->needsCrop());

        // A product without a border prints exactly the crop, so productRect() equals it.
        auto plain = line(picture("plain.jpg", 300, 200), "10x15");
        plain->setCropRect(KpCropRect(10, 10, 100, 80));
        QCOMPARE(plain->productRect(), QRect(10, 10, 100, 80));
        QVERIFY(plain->needsCrop());
    }

    void warningsFollowTheQuality()
    {
        auto item = line(picture("quality.jpg", 300, 200), "10x15");
        // The crop is deliberately larger than the 300x200 picture: quality is derived from the
        // crop's size, so no large JPEG is needed to reach the higher levels.
        item->setCropRect(KpCropRect(0, 0, 1200, 800));
        QCOMPARE(item->quality(), 2);
        QVERIFY(!item->hasWarnings());
        item->setCropRect(KpCropRect(0, 0, 1000, 667));
        QCOMPARE(item->quality(), 1);
        QVERIFY(item->hasWarnings());
        // A quality warning does not make the line incomplete.
        QVERIFY(item->isComplete());
    }

    // Values are hundredths of a centimetre, shown with one decimal and a comma: 1048 is 10.48 cm
    // and becomes "10,5".
    void formatCMOutput_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1000") << 1000.0 << "10,0";
        QTest::newRow("994") << 994.0 << "9,9";
        // A half must round up. 9.95 has no exact double and is stored slightly below, so simply
        // dividing by 100 and printing one decimal would give 9,9.
        QTest::newRow("995") << 995.0 << "10,0";
        QTest::newRow("1048") << 1048.0 << "10,5";
        QTest::newRow("1333.3") << 1333.3 << "13,3";
        QTest::newRow("0") << 0.0 << "0,0";
    }

    void formatCMOutput()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(KpOrderItem::formatCMOutput(value), text);
    }

    void sizeTexts_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // A null rectangle means "set no crop"; sizeTexts() tests for it with isNull().
        const QRect none;
        QTest::newRow("none") << "10x15" << QSize(300, 200) << none << "none" << "";
        // Has to match the file name pattern that sizeTexts() builds from the picture size.
        QTest::newRow("filename") << "10x15" << QSize(300, 200) << none << "filename" << "size_300x200.jpg";
        QTest::newRow("pixel") << "10x15" << QSize(300, 200) << none << "pixel" << "(300x200px)";
        // Pixel sizes put the longer side first, so a portrait picture reads like a landscape one.
        // The centimetre texts put the shorter side first.
        QTest::newRow("pixel portrait") << "10x15" << QSize(200, 300) << none << "pixel" << "(300x200px)";
        QTest::newRow("pixel of the crop") << "10x15" << QSize(300, 200) << QRect(10, 10, 120, 90) << "pixel" << "(120x90px)";
        QTest::newRow("cmpaper") << "10x15" << QSize(300, 200) << none << "cmpaper" << "(10,0 x 15,0cm)";
        QTest::newRow("cmpic") << "10x15" << QSize(300, 200) << none << "cmpic" << "(10,0 x 15,0cm)";
        // The square crop is limited by the 10 cm side of the paper, so both sides come out as
        // 10,0.
        QTest::newRow("cmpic square crop") << "10x15" << QSize(300, 200) << QRect(0, 0, 200, 200) << "cmpic" << "(10,0 x 10,0cm)";
        // The paper is not turned for a landscape picture, so the 300 pixel side gets only 20 cm
        // and the other side 20 * 200 / 300 = 13.3 cm.
        QTest::newRow("cmpic fixed orientation") << "Fixed 20x30" << QSize(300, 200) << none << "cmpic" << "(13,3 x 20,0cm)";
        QTest::newRow("cmpic without ratio height") << "Open ratio" << QSize(300, 200) << none << "cmpic" << "(10,0 x 15,0cm)";
        // Follows from the pixels and not from the paper. The figures fit 300 pixels per inch: 300
        // pixels are 2.54 cm and 200 pixels are 1.69 cm.
        QTest::newRow("cmreal") << "10x15" << QSize(300, 200) << none << "cmreal" << "(1,7 x 2,5cm)";
        QTest::newRow("unknown unit") << "10x15" << QSize(300, 200) << none << "inch" << "";
    }

    void sizeTexts()
    {
        QFETCH(QString, product);
        QFETCH(QSize, pictureSize);
        QFETCH(QRect, crop);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        auto item = line(picture(QString("size_%1x%2.jpg").arg(pictureSize.width()).arg(pictureSize.height()),
                                 pictureSize.width(), pictureSize.height()),
                         product);
        if (!crop.isNull())
            item->setCropRect(KpCropRect(crop));
        // An unknown unit gives an empty text and also logs this message, which must be announced
        // before imageSizeText() runs.
        if (unit == "inch")
            QTest::ignoreMessage(QtDebugMsg, "Fehler: In default.xml hat labelsizeunitinorderline keinen gültigen Wert.");
        QCOMPARE(item->imageSizeText(unit), text);
    }

    void sizeTextInGerman()
    {
        auto item = line(picture("german.jpg", 300, 200), "10x15");
        KpTR::setSourceLanguage("de");
        const QString pixel = item->imageSizeText("pixel");
        const QString cm = item->imageSizeText("cmpaper");
        // The source language is global state. It is put back before the comparisons, because a
        // failing QCOMPARE leaves the function at once and later tests would then run in German.
        KpTR::setSourceLanguage("en");
        QCOMPARE(pixel, QStringLiteral("(300x200px)"));
        QCOMPARE(cm, QStringLiteral("(10,0 x 15,0cm)"));
        // Without an argument the result here is the same as for "pixel".
        QCOMPARE(item->imageSizeText(), QStringLiteral("(300x200px)"));
    }

    // A refused null image must leave the old picture in place and emit nothing. The final count
    // of 1 therefore belongs to the valid picture alone.
    void nullPicturesAreRefused()
    {
        auto item = line(picture("null.jpg", 30, 20), "10x15");
        const KpImagePtr before = item->image();
        QSignalSpy changed(item.get(), &KpOrderItem::imageChanged);
        QTest::ignoreMessage(QtWarningMsg, "KpOrderItem::setImage: trying to set null image.");
        QVERIFY(!item->setImage(KpImagePtr()));
        QCOMPARE(item->image(), before);
        QCOMPARE(changed.count(), 0);
        const KpImagePtr other = picture("other2.jpg", 30, 20);
        QVERIFY(item->setImage(other));
        QCOMPARE(changed.count(), 1);
    }

    // The steps build on each other: the line gets a new container, then a thumbnail and a theme
    // file, then changes containers and is finally removed. Their order matters.
    void complexProductLines()
    {
        auto item = line(KpImagePtr(), "Photo book");
        QCOMPARE(item->productID(), QStringLiteral("201"));
        QVERIFY(item->container());
        QVERIFY(item->container()->exists());
        QVERIFY(!item->getRole(KpOrderItem::ImageWidthRole).isValid());
        QVERIFY(!item->getRole(KpOrderItem::ImageHeightRole).isValid());
        QVERIFY(!item->getRole(KpOrderItem::OriginalPathRole).isValid());
        QCOMPARE(item->imageSizeText("pixel"), QString());
        QVERIFY(item->hasWarnings());                 // the new container's "incomplete"
        QVERIFY(item->isComplete());
        QVERIFY(item->usedImageFilePaths().isEmpty());
        QVERIFY(item->pixmap().isNull());              // no thumbnail anywhere yet
        AlbumTest::makeJpeg(item->container()->path(), "thumbnail.jpg", 80, 60);
        // pixmap() was already asked for above and came back null, so the thumbnail has to be
        // invalidated before the new file is expected to show. The 80x60 image is delivered at
        // half size.
        item->invalidateThumb();
        QCOMPARE(item->pixmap().size(), QSize(40, 30));
        QVERIFY(item->diskSpace() > 0);

        QVERIFY(AlbumTest::writeFile(item->container()->path() + "/theme/info.xml",
                                     "<info><title>Sea</title><plugin>kpfun</plugin></info>"));
        // File names are relative to the container's theme folder. A missing node, a path leading
        // out of that folder and a missing file each give an empty string.
        QCOMPARE(item->nodeFromThemefile("info.xml", "title"), QStringLiteral("Sea"));
        QCOMPARE(item->nodeFromThemefile("info.xml", "missing"), QString());
        QCOMPARE(item->nodeFromThemefile("../info.xml", "title"), QString());
        QCOMPARE(item->nodeFromThemefile("none.xml", "title"), QString());

        // Another working folder: a name read from a file must be a container name.
        const QString oldFolder = item->container()->path();
        // A refused name must also leave the current folder alone; only the successful switch
        // below removes it.
        QVERIFY(!item->setContainer("../../escape"));
        QVERIFY(QFileInfo::exists(oldFolder));
        KpCPRContainer other;
        QVERIFY(item->setContainer(other.filename()));
        QVERIFY(!QFileInfo::exists(oldFolder));
        QCOMPARE(item->container()->filename(), other.filename());

        // Naming the line's own folder again keeps it.
        QVERIFY(item->setContainer(other.filename()));
        QVERIFY(QFileInfo::exists(other.path()));

        // A copy of another container, for a duplicated line; the line's own folder may be
        // the source.
        QVERIFY(item->copyFromContainer(&other));
        QVERIFY(item->container()->filename() != other.filename());
        QVERIFY(QFileInfo::exists(other.path()));
        QCOMPARE(AlbumTest::tree(item->container()->path()), AlbumTest::tree(other.path()));
        KpCPRContainer third;
        // Saved before the next copy replaces the container. This folder is not the source this
        // time, so it must be gone afterwards.
        const QString copied = item->container()->path();
        QVERIFY(item->copyFromContainer(&third));
        QVERIFY(!QFileInfo::exists(copied));

        // The path is read first because container() is null after remove().
        const QString folder = item->container()->path();
        item->remove();
        QVERIFY(!item->container());
        QVERIFY(QFileInfo::exists(folder));   // the working folder stays for the clean-up

        // A print line has no container and refuses both ways of getting one, even though the
        // given container is valid.
        auto print = line(picture("noplugin.jpg", 30, 20), "10x15");
        QVERIFY(!print->container());
        QVERIFY(!print->setContainer(other.filename()));
        QVERIFY(!print->copyFromContainer(&other));
    }
};

// Provides main() with an application object, which the pixmaps and icons used above need. The moc
// output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOrderItem)
#include "tst_orderitem.moc"
