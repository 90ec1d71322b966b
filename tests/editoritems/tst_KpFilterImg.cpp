// Image filters: the element form with its defaults, and the three pixel steps on a small
// picture.

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include "KpEditorTestSupport.h"
#include "KpFilterImg.h"
#include "KpFilterImgPainter.h"
#include "KpVarnLayoutElement.h"

using namespace fun_040904;

namespace {

KpVarnLayoutElement element(const QString& text)
{
    return KpVarnLayoutElement(KpEditorTestSupport::parseElement(text));
}

// 2 × 2: white, black, red, mid grey; all opaque.
QPixmap sample()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(0, 1, qRgb(255, 0, 0));
    image.setPixel(1, 1, qRgb(128, 128, 128));
    return QPixmap::fromImage(image);
}

// 3 × 1 cut-out: opaque red, fully transparent, half-transparent white.
QPixmap cutOut()
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(255, 255, 255, 128));
    return QPixmap::fromImage(image);
}

QRgb pixel(const QPixmap& pixmap, int x, int y)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace

class TestFilterImg : public QObject
{
    Q_OBJECT

private slots:
    void readsWithDefaults();
    void writesOnlyWhatIsNeeded();
    void monochrome();
    void monochromeWithTransparentDark();
    void tint();
    void transparency_data();
    void transparency();
    void nothingForNullPixmapOrFilter();
    void picturesOwnAlphaIsKept_data();
    void picturesOwnAlphaIsKept();
};

void TestFilterImg::readsWithDefaults()
{
    const KpFilterImg none(element("<item_filter/>"));
    QVERIFY(none.isNull());
    QCOMPARE(int(none.opacity), 150);
    QCOMPARE(none.colorTint, QColor(255, 0, 0, 100));

    // An empty child switches its step on with the default values.
    const KpFilterImg duo(element("<item_filter><monochrome/></item_filter>"));
    QVERIFY(duo.isMonochrome);
    QCOMPARE(duo.colorDark, QColor(0, 0, 0));
    QCOMPARE(duo.colorBright, QColor(255, 255, 255));
    QVERIFY(!duo.isNull());

    const KpFilterImg all(element(R"(<filter>
        <transparence opacity="20"/>
        <colorTint exists="false" color="8000ff00"/>
        <monochrome exists="true" colorDark="ff102030" colorBright="00ffffff"/></filter>)"));
    QVERIFY(all.hasOpacity);
    QCOMPARE(int(all.opacity), 20);
    QVERIFY(!all.hasColorTint);
    QCOMPARE(all.colorTint, QColor(0, 255, 0, 128));
    QCOMPARE(all.colorDark, QColor(0x10, 0x20, 0x30));
    QCOMPARE(all.colorBright.alpha(), 0);
}

void TestFilterImg::writesOnlyWhatIsNeeded()
{
    KpVarnLayoutElement out = element(
        R"(<item_filter><transparence/><colorTint/><monochrome/></item_filter>)");
    KpFilterImg().fitVLXmlElement(out);
    QVERIFY(out.firstChildElement().isNull());

    KpFilterImg filter;
    filter.hasOpacity = true;            // on, default value: child without attributes
    filter.colorTint = QColor(1, 2, 3);  // off with another colour: kept, exists="false"
    filter.isMonochrome = true;
    out = element("<item_filter/>");
    filter.fitVLXmlElement(out);
    const QDomElement t = out.firstChildElement("transparence");
    QVERIFY(!t.isNull());
    QVERIFY(!t.hasAttribute("exists") && !t.hasAttribute("opacity"));
    const QDomElement c = out.firstChildElement("colorTint");
    QCOMPARE(c.attribute("exists"), QStringLiteral("false"));
    QCOMPARE(c.attribute("color"), QStringLiteral("ff010203"));
    const QDomElement m = out.firstChildElement("monochrome");
    QCOMPARE(m.attribute("colorDark"), QStringLiteral("ff000000"));
    QCOMPARE(m.attribute("colorBright"), QStringLiteral("ffffffff"));

    const KpFilterImg back(out);
    QVERIFY(back.hasOpacity && !back.hasColorTint && back.isMonochrome);
    QCOMPARE(back.colorTint, QColor(1, 2, 3));
}

void TestFilterImg::monochrome()
{
    KpFilterImg filter;
    filter.isMonochrome = true;
    filter.colorDark = QColor(0, 0, 255);
    filter.colorBright = QColor(255, 255, 0);
    QPixmap pixmap = sample();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    // White: g = 255 gives 255 × 255 / 256 = 254 of the bright colour; black: the dark one
    // (255 × 255 / 256 = 254); red: g = qGray = (11·255)/32 = 87.
    QCOMPARE(pixel(pixmap, 0, 0), qRgb(254, 254, 0));
    QCOMPARE(pixel(pixmap, 1, 0), qRgb(0, 0, 254));
    const int g = qGray(255, 0, 0);
    QCOMPARE(pixel(pixmap, 0, 1), qRgb(g * 255 / 256, g * 255 / 256, (255 - g) * 255 / 256));
    QCOMPARE(qAlpha(pixel(pixmap, 1, 1)), 255);
}

void TestFilterImg::monochromeWithTransparentDark()
{
    KpFilterImg filter;
    filter.isMonochrome = true;
    filter.colorDark = QColor(0, 0, 0, 0);
    QPixmap pixmap = sample();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    QCOMPARE(qAlpha(pixel(pixmap, 1, 0)), 0);   // black becomes transparent
    QCOMPARE(qAlpha(pixel(pixmap, 0, 0)), 254); // white stays
    // A later transparency step combines its value with that alpha: what the duotone made
    // transparent stays so, white gets 254 × 100 / 255.
    filter.hasOpacity = true;
    filter.opacity = 100;
    pixmap = sample();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    QCOMPARE(qAlpha(pixel(pixmap, 1, 0)), 0);
    QCOMPARE(qAlpha(pixel(pixmap, 0, 0)), 100);
}

void TestFilterImg::tint()
{
    KpFilterImg filter;
    filter.hasColorTint = true;
    filter.colorTint = QColor(0, 0, 255, 0); // alpha 0: nothing
    QPixmap pixmap = sample();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    QCOMPARE(pixel(pixmap, 0, 0), qRgb(255, 255, 255));
    filter.colorTint = QColor(0, 0, 255, 255);
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    QCOMPARE(pixel(pixmap, 0, 0), qRgb(0, 0, 255));
    QCOMPARE(pixel(pixmap, 1, 1), qRgb(0, 0, 255));
}

void TestFilterImg::transparency_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::newRow("255 leaves the alpha") << 255 << 255;
    QTest::newRow("0 is fully transparent") << 0 << 0;
    QTest::newRow("150") << 150 << 150;
}

void TestFilterImg::transparency()
{
    QFETCH(int, opacity);
    QFETCH(int, alpha);
    KpFilterImg filter;
    filter.hasOpacity = true;
    filter.opacity = static_cast<unsigned char>(opacity);
    QPixmap pixmap = sample();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            QCOMPARE(qAlpha(pixel(pixmap, x, y)), alpha);
    if (alpha > 0)
        QCOMPARE(qRed(pixel(pixmap, 0, 1)), 255);
}

void TestFilterImg::nothingForNullPixmapOrFilter()
{
    QPixmap none;
    KpFilterImg filter;
    filter.isMonochrome = true;
    KpFilterImgPainter().applyFilterOnPixmap(none, &filter);
    QVERIFY(none.isNull());
    QPixmap pixmap = sample();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, nullptr);
    QCOMPARE(pixel(pixmap, 0, 1), qRgb(255, 0, 0));
}

void TestFilterImg::picturesOwnAlphaIsKept_data()
{
    QTest::addColumn<bool>("monochrome");
    QTest::addColumn<bool>("tint");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("red");   // alpha of the opaque red pixel
    QTest::addColumn<int>("half");  // alpha of the half-transparent white pixel
    QTest::newRow("transparency 200") << false << false << 200 << 200 << 100;
    QTest::newRow("duotone") << true << false << 255 << 255 << 128;
    QTest::newRow("tint") << false << true << 255 << 255 << 128;
    QTest::newRow("all three, 100") << true << true << 100 << 100 << 50;
}

// A cut-out's transparent pixel stays fully transparent under every step; a half-transparent
// one keeps its share.
void TestFilterImg::picturesOwnAlphaIsKept()
{
    QFETCH(bool, monochrome);
    QFETCH(bool, tint);
    QFETCH(int, opacity);
    QFETCH(int, red);
    QFETCH(int, half);
    KpFilterImg filter;
    filter.isMonochrome = monochrome;
    filter.colorDark = QColor(40, 20, 0);
    filter.hasColorTint = tint;
    filter.colorTint = QColor(0, 0, 255, 100);
    filter.hasOpacity = opacity < 255;
    filter.opacity = static_cast<unsigned char>(opacity);
    QPixmap pixmap = cutOut();
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &filter);
    QCOMPARE(qAlpha(pixel(pixmap, 0, 0)), red);
    QCOMPARE(qAlpha(pixel(pixmap, 1, 0)), 0);
    QCOMPARE(qAlpha(pixel(pixmap, 2, 0)), half);
}

QTEST_MAIN(TestFilterImg)
#include "tst_KpFilterImg.moc"
