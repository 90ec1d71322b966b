// Frames: the attribute form, the geometry of frame and shadow with scaled, turned and
// mirrored items, the shadow helpers and the bitmap shadow.

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include <cmath>

#include "KpEditorTestSupport.h"
#include "KpFrame.h"
#include "KpFramePainter.h"
#include "KpGIColor.h"

using namespace fun_040904;

namespace {

KpVarnLayoutElement element(const QString& text)
{
    return KpVarnLayoutElement(KpEditorTestSupport::parseElement(text));
}

QStringList attributeNames(const QDomElement& e)
{
    QStringList names;
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    names.sort();
    return names;
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void readsAndWritesOnlyWhatDiffers_data();
    void readsAndWritesOnlyWhatDiffers();
    void nullFrames();
    void rectanglesFollowTheItemsScale_data();
    void rectanglesFollowTheItemsScale();
    void shadowGradientAndClipping();
    void bitmapShadow();
    void largeBlurInvertsTheKernel();
    void thumbnailsPaint();
};

void TestFrame::readsAndWritesOnlyWhatDiffers_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("width and colour") << R"(<item_frame color="ff112233" width="2"/>)" << true
                                      << false << QStringList{"color", "width"};
    QTest::newRow("default offset within tolerance")
        << R"(<item_frame color="ff000000" width="1" hasShadow="true" shadowX="1.0" shadowY="2.5"/>)"
        << true << true << QStringList{"color", "hasShadow", "width"};
    QTest::newRow("offset 2.6 writes both")
        << R"(<item_frame color="ff000000" width="1" hasShadow="true" shadowY="2.6"/>)" << true
        << true << QStringList{"color", "hasShadow", "shadowX", "shadowY", "width"};
    QTest::newRow("main frame off, blur and opacity")
        << R"(<item_frame hasMainFrame="False" color="80ff0000" width="1" shadowBlurWidth="4" shadowOpacity="100"/>)"
        << false << false
        << QStringList{"color", "hasMainFrame", "shadowBlurWidth", "shadowOpacity", "width"};
    QTest::newRow("defaults written away")
        << R"(<item_frame hasMainFrame="true" color="ff000000" width="0" hasShadow="false" shadowBlurWidth="10" shadowOpacity="200"/>)"
        << false << false << QStringList{"color", "width"};
}

void TestFrame::readsAndWritesOnlyWhatDiffers()
{
    QFETCH(QString, xml);
    QFETCH(bool, mainFrame);
    QFETCH(bool, shadow);
    QFETCH(QStringList, written);

    const KpFrame frame(element(xml));
    QCOMPARE(frame.hasMainFrame(), mainFrame);
    QCOMPARE(frame.hasShadow, shadow);
    KpVarnLayoutElement out = element("<item_frame/>");
    frame.fitVLXmlElement(out);
    QCOMPARE(attributeNames(out), written);
    const KpFrame again(out);
    QCOMPARE(again.color, frame.color);
    QCOMPARE(again.width, frame.width);
    QCOMPARE(again.hasShadow, frame.hasShadow);
    QCOMPARE(again.mainFrameSwitch(), frame.mainFrameSwitch());
    QCOMPARE(again.shadowX, frame.shadowX);
    QCOMPARE(again.shadowY, frame.shadowY);
    QCOMPARE(again.shadowBlurWidth, frame.shadowBlurWidth);
    QCOMPARE(again.shadowOpacity, frame.shadowOpacity);
}

void TestFrame::nullFrames()
{
    const KpFrame none(element("<frame/>"));
    QVERIFY(none.isNull());
    QCOMPARE(none.color, QColor(0, 0, 0));
    QCOMPARE(none.shadowBlurWidth, 10.0);
    KpFrame shadowOnly(QColor(Qt::red), 0.0);
    QVERIFY(shadowOnly.isNull());
    shadowOnly.hasShadow = true;
    QVERIFY(!shadowOnly.isNull());
    QVERIFY(!shadowOnly.hasMainFrame());
    // Without a main frame the outer rectangle is the inner one.
    QCOMPARE(KpFramePainter::outerFrameRect(QRectF(0, 0, 10, 10), &shadowOnly, nullptr),
             QRectF(0, 0, 10, 10));
}

void TestFrame::rectanglesFollowTheItemsScale_data()
{
    QTest::addColumn<QTransform>("matrix");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("offset");

    QTest::newRow("identity") << QTransform() << 1.0 << QPointF(1.0, 2.5);
    QTest::newRow("scaled by 2") << QTransform::fromScale(2, 2) << 2.0 << QPointF(0.5, 1.25);
    // Turned by a quarter clockwise: the page's down is the item's right-to-left... the shadow
    // keeps falling down and to the right on the page.
    QTest::newRow("quarter turn") << QTransform(0, 1, -1, 0, 0, 0) << 1.0 << QPointF(2.5, -1.0);
    QTest::newRow("mirrored") << QTransform(-1, 0, 0, 1, 0, 0) << 1.0 << QPointF(-1.0, 2.5);
}

void TestFrame::rectanglesFollowTheItemsScale()
{
    QFETCH(QTransform, matrix);
    QFETCH(double, scale);
    QFETCH(QPointF, offset);

    KpGIColor item(QRectF(0, 0, 100, 50), Qt::red, false, {});
    item.setTransform(matrix);
    KpFrame frame(QColor(Qt::black), 4.0);
    frame.hasShadow = true;
    const QRectF inner(0, 0, 100, 50);
    QCOMPARE(KpFramePainter::scale(&item), scale);
    const double w = 4.0 / scale;
    QCOMPARE(KpFramePainter::outerFrameRect(inner, &frame, &item),
             inner.adjusted(-w, -w, w, w));
    const QPointF o = KpFramePainter::shadowOffset(inner, &frame, &item);
    QVERIFY(std::abs(o.x() - offset.x()) < 1e-9);
    QVERIFY(std::abs(o.y() - offset.y()) < 1e-9);
    const double b = 10.0 / scale;
    QCOMPARE(KpFramePainter::shadowBlurWidth(inner, &frame, &item), b);
    const QRectF middle = KpFramePainter::middleShadowRect(inner, &frame, &item);
    QCOMPARE(KpFramePainter::completeShadowRect(inner, &frame, &item),
             middle.adjusted(-b / 2, -b / 2, b / 2, b / 2));
    QCOMPARE(KpFramePainter::kernelShadowRect(inner, &frame, &item),
             middle.adjusted(b / 2, b / 2, -b / 2, -b / 2));
    const QRectF bounding = KpFramePainter::boundingFrameRect(inner, &frame, &item);
    QVERIFY(std::isfinite(bounding.width()) && std::isfinite(bounding.height()));
    QVERIFY(bounding.contains(KpFramePainter::outerFrameRect(inner, &frame, &item)));
}

void TestFrame::shadowGradientAndClipping()
{
    QCOMPARE(int(KpFramePainter::shadowGradient(200, -0.1)), 200);
    QCOMPARE(int(KpFramePainter::shadowGradient(200, 1.5)), 200);
    QCOMPARE(int(KpFramePainter::shadowGradient(200, 0.0)), 0);
    QCOMPARE(int(KpFramePainter::shadowGradient(200, 1.0)), 200);
    QCOMPARE(int(KpFramePainter::shadowGradient(200, 0.5)), int(200 * std::sin(M_PI / 4)));
    QCOMPARE(int(KpFramePainter::shadowGradient(200, std::nan(""))), 200);

    QRectF r(0, 0, 10, 10);
    KpFramePainter::clipRectToPoint(r, QPointF(4, 6), 0x1 | 0x20); // top left
    QCOMPARE(r, QRectF(0, 0, 4, 6));
    r = QRectF(0, 0, 10, 10);
    KpFramePainter::clipRectToPoint(r, QPointF(4, 6), 0x2 | 0x40); // bottom right
    QCOMPARE(r, QRectF(4, 6, 6, 4));
    r = QRectF(5, 7, 10, 10);
    KpFramePainter::clipRectToPoint(r, QPointF(4, 6), 0x2 | 0x40); // already past
    QCOMPARE(r, QRectF(5, 7, 10, 10));
}

void TestFrame::bitmapShadow()
{
    // A blur below one pixel (sharpness 0) is a hard edge: every pixel has the core alpha.
    const QImage hard = KpFramePainter::shadowImage(6, 4, 0, 200);
    QCOMPARE(hard.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(qAlpha(hard.pixel(x, y)), 200);

    const QImage soft = KpFramePainter::shadowImage(20, 20, 4, 200);
    QCOMPARE(qAlpha(soft.pixel(10, 10)), 200); // core
    QCOMPARE(qAlpha(soft.pixel(0, 10)), 0);    // the very edge
    const int ramp = qAlpha(soft.pixel(2, 10));
    QCOMPARE(ramp, int(200 * std::sin(0.5 * M_PI / 2)));
    // A corner is the product of both ramps.
    const int corner = qAlpha(soft.pixel(2, 2));
    QCOMPARE(corner, int(ramp * std::sin(0.5 * M_PI / 2)));
    QCOMPARE(qRed(soft.pixel(10, 10)), 0);
}

void TestFrame::largeBlurInvertsTheKernel()
{
    KpFrame frame(QColor(Qt::black), 0.0);
    frame.hasShadow = true;
    frame.shadowBlurWidth = 30;
    const QRectF inner(0, 0, 20, 10);
    const QRectF kernel = KpFramePainter::kernelShadowRect(inner, &frame, nullptr);
    QVERIFY(kernel.width() < 0 && kernel.height() < 0);
    // The vector shadow still paints (four clipped corners), without touching the item.
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(20, 20);
    KpFramePainter().paintShadow(inner, &frame, nullptr, &painter, nullptr, nullptr);
    painter.end();
    QCOMPARE(qAlpha(image.pixel(25, 25)), 0); // inside the item
    QVERIFY(qAlpha(image.pixel(41, 31)) > 0);  // the shadow beside the item
}

void TestFrame::thumbnailsPaint()
{
    KpFrame frame(QColor(255, 0, 0), 1.0);
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    frame.paintThumb(image, true);
    // The border lies around the centred placeholder (12, 12, 24, 24).
    const QRgb border = image.pixel(11, 24);
    QVERIFY(qRed(border) > 150 && qGreen(border) < 100);
    KpFrame none;
    QImage empty(48, 48, QImage::Format_RGB32);
    none.paintThumb(empty, false); // no frame: background and placeholder only
    QVERIFY(qRed(empty.pixel(47, 0)) > 200);
}

QTEST_MAIN(TestFrame)
#include "tst_KpFrame.moc"
