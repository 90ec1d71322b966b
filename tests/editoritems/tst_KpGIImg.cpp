// Image boxes and their picture contents: fitting a picture into a box, keeping it in place
// while the box is resized, the logical matrix across pixmap qualities, resolution and
// quality checks, reading and writing the element, mask pictures and the background command.

#include <QtCore/QProcess>
#include <QtGui/QImage>
#include "../support/KpPixelChecks.h"
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtXml/QDomDocument>

#include <cmath>

#include "KpComChangeBackgrounds.h"
#include "KpComChangeFilter.h"
#include "KpComChangeImgContent.h"
#include "KpComChangeMask.h"
#include "KpComToggleDoNotOptimize.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpException.h"
#include "KpFilterImg.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"

using namespace fun_040904;
using KpEditorTestSupport::parseElement;

namespace {

const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="img" x="10" y="10" width="100" height="100" pageIDs="4"/>
       </pagegroup>)";

QImage picture(int w, int h)
{
    return KpEditorTestSupport::solidPicture(w, h, QColor(200, 100, 50));
}

// A picture of upright stripes of the given colours, each `width` pixels wide.
QImage stripes(const QList<QRgb>& colours, int width, int height)
{
    QImage image(width * int(colours.size()), height, QImage::Format_ARGB32);
    for (int i = 0; i < colours.size(); ++i)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(i * width + x, y, colours[i]);
    return image;
}

// The grey a mask picture's pixel counts as: (11 r + 16 g + 5 b) / 32.
int greyOf(QRgb c)
{
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

// Mask pixels whose red channel differs from their green and blue.
const QList<QRgb> maskColours{qRgb(200, 40, 90), qRgb(40, 200, 90), qRgb(255, 255, 255),
                              qRgb(0, 0, 0), qRgb(90, 120, 250)};

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

bool nearRect(const QRectF& a, const QRectF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
           near(a.height(), b.height());
}

} // namespace

class TestImageBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fittedPositionAndMatrix_data();
    void fittedPositionAndMatrix();
    void fitInIsOneMacroOfThree();
    void resizeKeepsTheOverhangProportions();
    void logicalMatrixSurvivesQualities_data();
    void logicalMatrixSurvivesQualities();
    void resolutionAndQuality();
    void reductionToTheOptimalResolution_data();
    void reductionToTheOptimalResolution();
    void missingOriginalDropsTheContent();
    void writesAndReadsTheElement();
    void backgroundRolesOnPages();
    void maskPicturesAndTransparency();
    void backgroundPictureOverTwoPages();
    void backgroundColoursUndoAndDisposal();
    void pageGroupBackgroundColour();
    void contentMaskFilterAndToggleCommands();
    void droppedMaskCommandsKeepUsedFolders();
    void fineBoardIsGreyWhereShownSmaller_data();
    void fineBoardIsGreyWhereShownSmaller();
    void fineMaskIsGreyWhereShownSmaller_data();
    void fineMaskIsGreyWhereShownSmaller();
    void shapeIsAsOpaqueAsTheMask_data();
    void shapeIsAsOpaqueAsTheMask();
    void foregroundTakesItsAlphaFromItsTransparency_data();
    void foregroundTakesItsAlphaFromItsTransparency();

private:
    KpGIImg* box() const;
    KpGIImgContent* newContent(int w, int h);
    void configure(const QString& switches);

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void TestImageBox::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    m_env->host.properties["5001"] = {{"optimalDPI", "300"}};
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, spread);
    QVERIFY(m_group);
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void TestImageBox::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    delete m_product;
    delete m_env;
    KpPluginConfig::reset();
}

void TestImageBox::configure(const QString& switches)
{
    QByteArray config = KpEditorTestSupport::readFile(m_env->tree.resources("config/default.xml"));
    config.replace("</applicationConfig>", switches.toUtf8() + "</applicationConfig>");
    m_env->tree.writeResource("config/default.xml", config);
    KpPluginConfig::reset();
}

KpGIImg* TestImageBox::box() const
{
    for (QGraphicsItem* child : m_group->childItems())
        if (child->type() == KpGIImg::Type)
            return static_cast<KpGIImg*>(child);
    return nullptr;
}

KpGIImgContent* TestImageBox::newContent(int w, int h)
{
    const QImage image = picture(w, h);
    KpGIImgContent* content = KpGIImgContent::createNewImg(image, m_product->containerDir());
    return content;
}

void TestImageBox::fittedPositionAndMatrix_data()
{
    QTest::addColumn<QTransform>("matrix");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("fitIn");
    QTest::addColumn<double>("scale");

    const QTransform turns[] = {QTransform(), QTransform(0, 1, -1, 0, 0, 0),
                                QTransform(-1, 0, 0, -1, 0, 0), QTransform(0, -1, 1, 0, 0, 0)};
    const char* names[] = {"upright", "quarter", "half", "three quarters"};
    for (int i = 0; i < 4; ++i) {
        const bool turned = i % 2 == 1;
        // 400 × 200 into the 100 × 100 box: fill 0.5, fit in 0.25; 200 × 400 likewise.
        QTest::addRow("%s wide fill", names[i]) << turns[i] << QSizeF(400, 200) << false << 0.5;
        QTest::addRow("%s wide fit in", names[i]) << turns[i] << QSizeF(400, 200) << true << 0.25;
        QTest::addRow("%s tall fill", names[i]) << turns[i] << QSizeF(200, 400) << false << 0.5;
        QTest::addRow("%s tall fit in", names[i]) << turns[i] << QSizeF(200, 400) << true << 0.25;
        Q_UNUSED(turned);
    }
    QTest::newRow("mirrored") << QTransform(-1, 0, 0, 1, 0, 0) << QSizeF(400, 200) << false << 0.5;
}

void TestImageBox::fittedPositionAndMatrix()
{
    QFETCH(QTransform, matrix);
    QFETCH(QSizeF, size);
    QFETCH(bool, fitIn);
    QFETCH(double, scale);

    KpGIImg* b = box();
    QVERIFY(b);
    QPointF pos;
    QTransform m = matrix;
    b->calcFittedPosAndMatrix(pos, m, size, fitIn);
    QVERIFY(std::isfinite(m.m11()) && std::isfinite(pos.x()));
    QCOMPARE(std::sqrt(std::abs(m.determinant())), scale);
    // The orientation is kept (mirroring is lost).
    QCOMPARE(m.m11() == 0, matrix.m11() == 0);
    // The picture is centred; filled it covers the box, fitted in it lies inside.
    const QRectF placed =
        (m * QTransform::fromTranslate(pos.x(), pos.y())).mapRect(QRectF(QPointF(0, 0), size));
    QVERIFY(near(placed.center().x(), 50) && near(placed.center().y(), 50));
    const QRectF v(0, 0, 100, 100);
    if (fitIn)
        QVERIFY(v.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(placed));
    else
        QVERIFY(placed.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(v));
}

void TestImageBox::fitInIsOneMacroOfThree()
{
    KpGIImg* b = box();
    // The worked examples: fill of 400 × 200 at x = −50; quarter turn at (V.x + 100, V.y − 50).
    QPointF pos;
    QTransform m;
    b->calcFittedPosAndMatrix(pos, m, QSizeF(400, 200), false);
    QCOMPARE(pos, QPointF(-50, 0));
    m = QTransform(0, 1, -1, 0, 0, 0);
    b->calcFittedPosAndMatrix(pos, m, QSizeF(400, 200), false);
    QCOMPARE(m, QTransform(0, 0.5, -0.5, 0, 0, 0));
    QCOMPARE(pos, QPointF(100, -50));
    m = QTransform();
    b->calcFittedPosAndMatrix(pos, m, QSizeF(400, 200), true);
    QCOMPARE(pos, QPointF(0, 25));

    KpGIImgContent* content = newContent(400, 200);
    QVERIFY(content);
    delete b->changeImgContent(content);
    b->fitImgContent(false, false, true);
    QCOMPARE(content->pos(), QPointF(-50, 0));
    const int saves = m_product->saves;
    m_product->setSaveDisabled(false);
    b->fitImgContent(true, true, true);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("fitIn"));
    QCOMPARE(m_product->undoStack()->command(0)->childCount(), 3);
    QVERIFY(!m_product->saveDisabled());
    QVERIFY(m_product->saves > saves);
    // The box shrank around the picture: 100 × 50, the picture at its corner.
    QVERIFY(nearRect(b->rect(), QRectF(0, 0, 100, 50)));
    QCOMPARE(b->pos(), QPointF(10, 35));
    QVERIFY(near(content->pos().x(), 0) && near(content->pos().y(), 0));
    m_product->undoStack()->undo();
    QVERIFY(nearRect(b->rect(), QRectF(0, 0, 100, 100)));
    QCOMPARE(b->pos(), QPointF(10, 10));
    QCOMPARE(content->pos(), QPointF(-50, 0));

    // Not as a command on a background box, nor in a scene whose layout is fixed.
    m_group->kpgscene()->setLayoutEditable(false);
    b->fitImgContent(true, true, true);
    QCOMPARE(m_product->undoStack()->index(), 0);
}

void TestImageBox::resizeKeepsTheOverhangProportions()
{
    KpGIImg* b = box();
    KpGIImgContent* content = newContent(100, 100);
    delete b->changeImgContent(content);
    content->setPos(0, 0);
    content->setMatrixGI(QTransform(), false);
    b->changeSize(QSizeF(50, 100));
    QVERIFY(nearRect(b->rect(), QRectF(0, 0, 50, 100)));
    QCOMPARE(content->matrixGI(), QTransform());
    QVERIFY(near(content->pos().x(), -25) && near(content->pos().y(), 0));

    // Hidden parts 10 left and 30 right stay 1 : 3 when the box grows to be covered again.
    content->setPos(-10, 0);
    content->setMatrixGI(QTransform::fromScale(1.4, 1.4), false); // 140 wide over 100
    b->setRect(0, 0, 100, 100);
    b->changeSize(QSizeF(120, 100));
    const QPointF at = content->pos();
    const QRectF covered = QTransform(content->matrixGI() * QTransform::fromTranslate(at.x(), at.y()))
                               .mapRect(QRectF(0, 0, 100, 100));
    QVERIFY(covered.contains(b->rect()) || nearRect(covered.intersected(b->rect()), b->rect()));
    const double left = -covered.left();
    const double right = covered.right() - 120;
    QVERIFY(near(left * 3, right));
}

void TestImageBox::logicalMatrixSurvivesQualities_data()
{
    QTest::addColumn<QString>("switches");
    QTest::newRow("plain") << QString();
    QTest::newRow("cut and reduce")
        << QString("<cut_images_to_clipping>true</cut_images_to_clipping>"
                   "<reduce_images_to_optimal_resolution>all</reduce_images_to_optimal_resolution>");
}

void TestImageBox::logicalMatrixSurvivesQualities()
{
    QFETCH(QString, switches);
    configure(switches);
    KpGIImg* b = box();
    KpGIImgContent* content = newContent(1500, 1000);
    QVERIFY(content);
    delete b->changeImgContent(content);
    b->fitImgContent(false, false, true);
    const QTransform m = content->matrixGI();
    const QPointF p = content->pos();
    QRectF expected;
    for (int quality = 1; quality <= 4; ++quality) {
        b->setQuality(KpGIImgContent::Quality(quality));
        QCOMPARE(int(content->quality()), quality);
        QVERIFY(!content->pixmap().isNull());
        const QTransform now = content->matrixGI();
        QVERIFY(near(now.m11(), m.m11()) && near(now.m22(), m.m22()) && near(now.dx(), m.dx()));
        QCOMPARE(content->pos(), p);
        // Where the original's corners land does not depend on the pixmap.
        const QRectF corners =
            QTransform(now * QTransform::fromTranslate(p.x(), p.y()))
                .mapRect(QRectF(0, 0, 1500, 1000));
        if (expected.isNull())
            expected = corners;
        QVERIFY(nearRect(corners, expected));
        const QRectF shown = content->sceneBoundingRect();
        QVERIFY(shown.width() > 0);
    }
    if (!switches.isEmpty()) {
        // The print pixmap is cut to the box (100 × 100 units at 76.2... here 300 dpi wanted).
        QVERIFY(content->pixmap().width() < 1500);
    }
}

void TestImageBox::resolutionAndQuality()
{
    KpGIImgContent* content = newContent(300, 200);
    delete box()->changeImgContent(content);
    // (The resolution does not depend on the picture's size.) 3000 × 2000 shown 1000 × 666.7 mm: scale 1/3, 25.4 × 3 = 76.2 dpi.
    content->setMatrixGI(QTransform::fromScale(1.0 / 3, 1.0 / 3), false);
    QVERIFY(near(content->dpi(), 76.2));
    // A mirrored matrix gives a finite value.
    content->setMatrixGI(QTransform(-1.0 / 3, 0, 0, 1.0 / 3, 0, 0), false);
    QVERIFY(near(content->dpi(), 76.2));
    QCOMPARE(m_product->optimalDPI(), 300);

    struct Row
    {
        double dpi;
        int quality;
    };
    for (const Row& row : {Row{301, 5}, Row{300, 4}, Row{240, 3}, Row{180, 2}, Row{120, 1}}) {
        const double s = 25.4 / row.dpi;
        content->setMatrixGI(QTransform::fromScale(s, s), false);
        QCOMPARE(content->orderQuality(), row.quality);
        const QStringList messages = content->checkQuality();
        QCOMPARE(messages.size(), row.quality <= 2 ? 1 : 0);
        if (!messages.isEmpty())
            QCOMPARE(messages.first(),
                     QString("Insufficient image resolution: %1 DPI (Recommended: 300 DPI)")
                         .arg(int(content->dpi())));
    }
}

void TestImageBox::reductionToTheOptimalResolution_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    // 500 × 250 pixels lie inside the box at these resolutions: nothing is cut away.
    QTest::newRow("400 reduces") << 400.0 << int(300.0 / 400 * 500 + 1);
    QTest::newRow("250 stays") << 250.0 << 500;
    QTest::newRow("290 enlarges") << 290.0 << int(300.0 / 290 * 500 + 1);
}

void TestImageBox::reductionToTheOptimalResolution()
{
    QFETCH(double, dpi);
    QFETCH(int, width);
    configure("<reduce_images_to_optimal_resolution>all</reduce_images_to_optimal_resolution>");
    KpGIImgContent* content = newContent(500, 250);
    delete box()->changeImgContent(content);
    const double s = 25.4 / dpi;
    content->setMatrixGI(QTransform::fromScale(s, s), false);
    QVERIFY(near(content->dpi(), dpi));
    box()->setQuality(KpGIImgContent::QualityPrint);
    QCOMPARE(content->pixmap().width(), width);
    QVERIFY(near(content->dpi(), dpi)); // M did not move
}

void TestImageBox::missingOriginalDropsTheContent()
{
    QVERIFY(!m_product->documentError());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*has no original.*"));
    KpGIBase* item = KpGIBase::tryNew(
        parseElement(R"(<frame role="img" width="50" height="50"><img src="00000099.rsc" width="10" height="10"/></frame>)"),
        *m_group);
    QVERIFY(m_product->documentError());
    QCOMPARE(m_product->documentError()->code(), QStringLiteral("corrupt_document:missing_original"));
    // The box stays, empty.
    QVERIFY(item);
    QVERIFY(!static_cast<KpGIImg*>(item)->imgContent());
    delete item;
    // A background without a picture is dropped.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*has no original.*"));
    QVERIFY(!KpGIImg::tryNew(
        parseElement(R"(<frame role="img" background="true"><img src="00000099.rsc"/></frame>)"),
        *m_group));
}

void TestImageBox::writesAndReadsTheElement()
{
    KpGIImg* b = box();
    KpGIImgContent* content = newContent(40, 20);
    delete b->changeImgContent(content);
    content->setDoNotOptimize(true);
    auto* filter = new KpFilterImg;
    filter->isMonochrome = true;
    b->changeFilter(filter);
    // Masks: an own ".rsc" folder by its name, a ".RSC" one as a data-root reference.
    const QString own = m_product->containerDir().absoluteFilePath("00000007.rsc");
    const QString shouting = m_env->tree.resources("masks/own/00000008.RSC");
    QDir().mkpath(own);
    QDir().mkpath(shouting);
    b->changeMask(new KpResourceMask(own, false));

    QDomDocument document;
    QDomElement root = document.createElement("pages");
    b->appendVLXmlElement(root, nullptr);
    QDomElement e = root.firstChildElement();
    QCOMPARE(e.attribute("role"), QStringLiteral("img"));
    QCOMPARE(e.attribute("mask"), QStringLiteral("00000007.rsc"));
    QVERIFY(!e.hasAttribute("clipart"));
    QVERIFY(!e.firstChildElement("item_filter").firstChildElement("monochrome").isNull());
    const QDomElement img = e.firstChildElement("img");
    QCOMPARE(img.attribute("src"), content->resourceImg()->dirName());
    QCOMPARE(img.attribute("width").toDouble(), 40.0);
    QCOMPARE(img.attribute("donotoptimize"), QStringLiteral("true"));

    // Read back: the same content, mask and filter.
    KpGIImg* again = KpGIImg::tryNew(e, *m_group);
    QVERIFY(again && again->imgContent());
    QVERIFY(again->imgContent()->doNotOptimize());
    QVERIFY(again->filter() && again->filter()->isMonochrome);
    QCOMPARE(QDir(again->mask()->absolutePath()).canonicalPath(), QDir(own).canonicalPath());
    delete again;

    b->changeMask(new KpResourceMask(shouting, true));
    b->setMaxSize(QSizeF(150, 120));
    root = document.createElement("pages");
    b->appendVLXmlElement(root, nullptr);
    e = root.firstChildElement();
    QVERIFY(e.attribute("mask").startsWith("mainworkingpath:"));
    QCOMPARE(e.attribute("clipart"), QStringLiteral("true"));
    QCOMPARE(e.attribute("max_width").toDouble(), 150.0);
    QVERIFY(b->isClipArt());
    QVERIFY(!b->acceptDrops());
    QCOMPARE(b->toolTipText(), QStringLiteral("Clipart"));
    QVERIFY(b->checkCompletness().isEmpty());
    // A copy is an empty plain box with the same mask and a copy of the filter.
    KpGIImg* copy = static_cast<KpGIImg*>(b->tryCopy(*m_group));
    QVERIFY(copy && !copy->imgContent() && !copy->isClipArt());
    QVERIFY(copy->filter() && copy->filter() != b->filter());
    delete copy;
}

void TestImageBox::backgroundRolesOnPages()
{
    KpGIImgContent* content = newContent(40, 20);
    QList<KpPage*> pages = m_group->pages();
    m_product->undoStack()->push(
        new KpComChangeBackgrounds(m_group, content, QList<KpPage*>{pages[0]}));
    KpGIImg* background = content->box();
    QVERIFY(background && background->isBackground());
    QDomDocument document;
    QDomElement root = document.createElement("t");
    background->appendVLXmlElement(root, pages[0]);
    QCOMPARE(root.firstChildElement().attribute("role"), QStringLiteral("pagebackground"));
    background->setPageIDs({4, 5});
    root = document.createElement("t");
    background->appendVLXmlElement(root, pages[0]);
    QCOMPARE(root.firstChildElement().attribute("role"), QStringLiteral("pagegroupbackground"));
    root = document.createElement("t");
    background->appendVLXmlElement(root, nullptr);
    QCOMPARE(root.firstChildElement().attribute("role"), QStringLiteral("img"));
    QVERIFY(!background->tryCopy(*m_group));
}

void TestImageBox::maskPicturesAndTransparency()
{
    QImage grey(1, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(100, 50, 200));
    const int g = (11 * 100 + 16 * 50 + 5 * 200) / 32;
    QCOMPARE(KpGIImg::toGrey(grey).pixel(0, 0), qRgb(g, g, g));

    // A mask whose transparency is black on the left half, white on the right.
    const QString folder = m_env->tree.resources("masks/own/half");
    QVERIFY(QDir().mkpath(folder));
    QImage t(20, 20, QImage::Format_RGB32);
    t.fill(Qt::white);
    QPainter(&t).fillRect(0, 0, 10, 20, Qt::black);
    KpResourceImg* sub = KpResourceImg::createNewImg(t, QDir(folder));
    QVERIFY(sub);
    QVERIFY(QDir(folder).rename(sub->dirName(), "transparency"));
    delete sub;
    KpGIImg* b = box();
    b->changeMask(new KpResourceMask(folder, false));
    b->setQuality(KpGIImgContent::QualityOriginal);
    QVERIFY(!b->transparencyPixmap().isNull());
    KpGIImgContent* content = newContent(100, 100);
    delete b->changeImgContent(content);
    content->setPos(0, 0);
    content->setMatrixGI(QTransform(), false);
    QPixmap pixmap = content->pixmap();
    content->applyMaskTransparency(pixmap);
    const QImage masked = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = masked.width();
    const int h = masked.height();
    QCOMPARE(qAlpha(masked.pixel(w / 5, h / 2)), 0);
    QCOMPARE(qAlpha(masked.pixel(w * 4 / 5, h / 2)), 255);
    // The enlarged mask keeps a smooth edge: the alpha rises over several pixels in steps
    // between 0 and 255, never falling back, instead of jumping at once.
    QSet<int> between;
    int last = 0;
    for (int x = w / 5; x <= w * 4 / 5; ++x) {
        const int a = qAlpha(masked.pixel(x, h / 2));
        // (the mask picture is stored as JPEG: a few levels of noise)
        QVERIFY2(a >= last - 4, qPrintable(QString("%1: %2 after %3").arg(x).arg(a).arg(last)));
        last = qMax(last, a);
        if (a > 10 && a < 245)
            between.insert(a);
    }
    QVERIFY2(between.size() >= 2, qPrintable(QString::number(between.size())));
}

void TestImageBox::backgroundPictureOverTwoPages()
{
    KpGIImgContent* content = newContent(40, 20);
    const QList<KpPage*> pages = m_group->pages();
    auto* command = new KpComChangeBackgrounds(m_group, content, pages);
    m_product->undoStack()->push(command);
    KpGIImg* background = content->box();
    QVERIFY(background);
    QCOMPARE(background->pageIDs(), (QVector<int>{4, 5}));
    QCOMPARE(content->pageIDs(), (QVector<int>{4, 5}));
    QVERIFY(nearRect(background->mapToScene(background->rect()).boundingRect(),
                     QRectF(0, 0, 400, 200)));
    QVERIFY(content->isSelected());
    QCOMPARE(m_group->backgroundObjectsOfPages(pages).size(), 1);

    // A second background replaces it; undo brings the first one back.
    KpGIImgContent* second = newContent(40, 20);
    m_product->undoStack()->push(
        new KpComChangeBackgrounds(m_group, second, QList<KpPage*>{pages[0]}));
    QVERIFY(!background->scene());
    m_product->undoStack()->undo();
    QCOMPARE(background->scene(), m_group->scene());
    QVERIFY(!second->scene());

    // "removeBackground" and undo: the same box with its picture, the picture selected.
    m_product->undoStack()->push(new KpComChangeBackgrounds(background));
    QCOMPARE(m_product->undoStack()->text(m_product->undoStack()->index() - 1),
             QStringLiteral("removeBackground"));
    QVERIFY(!background->scene());
    m_product->undoStack()->undo();
    QCOMPARE(background->parentItem(), static_cast<QGraphicsItem*>(m_group));
    QVERIFY(content->isSelected());
}

void TestImageBox::backgroundColoursUndoAndDisposal()
{
    const QList<KpPage*> pages = m_group->pages();
    m_product->undoStack()->push(new KpComChangeBackgrounds(m_group, QColor(Qt::red), pages));
    QList<KpGIBase*> areas = m_group->backgroundObjectsOfPages(pages);
    QCOMPARE(areas.size(), 2);
    QCOMPARE(areas[0]->pageIDs().size(), 1);
    QVERIFY(areas[0]->pageIDs() != areas[1]->pageIDs());

    // Editing a background area's colour recolours its page through the command.
    auto dialogs = KpScriptedDialogs::install();
    dialogs->colors << QColor(Qt::blue);
    static_cast<KpGIColor*>(areas[0])->editItem();
    KpScriptedDialogs::uninstall();
    QCOMPARE(m_product->undoStack()->count(), 2);
    const QList<KpGIBase*> now = m_group->backgroundObjectsOfPages(pages);
    QCOMPARE(now.size(), 2);
    QVERIFY(!now.contains(areas[0]));

    // Dropping the stack disposes of what the commands left out.
    const int before = m_group->kpgscene()->itemsToDeleteLaterCount();
    m_product->undoStack()->clear();
    QVERIFY(m_group->kpgscene()->itemsToDeleteLaterCount() > before);
}

void TestImageBox::pageGroupBackgroundColour()
{
    auto dialogs = KpScriptedDialogs::install();
    dialogs->colors << QColor(Qt::green);
    // The page choice: untick the second page, accept.
    dialogs->dialogs << [](QDialog* dialog) {
        const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
        if (boxes.size() != 2)
            return int(QDialog::Rejected);
        boxes[1]->setChecked(false);
        return int(QDialog::Accepted);
    };
    m_group->selectBackgroundColor();
    KpScriptedDialogs::uninstall();
    const QList<KpPage*> pages = m_group->pages();
    QCOMPARE(m_group->backgroundObjectsOfPages(QList<KpPage*>{pages[0]}).size(), 1);
    QCOMPARE(m_group->backgroundObjectsOfPages(QList<KpPage*>{pages[1]}).size(), 0);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("changeBackgrounds"));
}

void TestImageBox::contentMaskFilterAndToggleCommands()
{
    KpGIImg* b = box();
    QUndoStack* stack = m_product->undoStack();
    KpGIImgContent* first = newContent(400, 200);
    stack->push(new KpComChangeImgContent(b, first, false));
    QCOMPARE(b->imgContent(), first);
    QCOMPARE(first->pos(), QPointF(-50, 0)); // filled in
    QCOMPARE(first->pageIDs(), b->pageIDs());
    QCOMPARE(first->quality(), KpGIImgContent::QualityThumb);

    // Keeping the placement: the second picture takes the first one's place.
    KpGIImgContent* second = newContent(400, 200);
    first->setPos(-20, 0);
    stack->push(new KpComChangeImgContent(b, second, true));
    QCOMPARE(second->pos(), QPointF(-20, 0));
    QVERIFY(!first->scene());
    QCOMPARE(first->quality(), KpGIImgContent::QualityNone);
    stack->undo();
    QCOMPARE(b->imgContent(), first);
    QVERIFY(!second->scene());

    stack->push(new KpComToggleDoNotOptimize(first));
    QVERIFY(first->doNotOptimize());
    stack->undo();
    QVERIFY(!first->doNotOptimize());

    auto* filter = new KpFilterImg;
    filter->hasOpacity = true;
    stack->push(new KpComChangeFilter(b, filter));
    QCOMPARE(b->filter(), filter);
    QVERIFY(b->canApplyFullFilter());
    stack->undo();
    QVERIFY(!b->filter());

    const QString folder = m_env->tree.resources("masks/own/plain");
    QDir().mkpath(folder);
    stack->push(new KpComChangeMask(b, new KpResourceMask(folder, false)));
    QVERIFY(b->mask());
    QVERIFY(b->canEditMask());
    stack->undo();
    QVERIFY(!b->mask());
    stack->clear(); // disposes of the second content, the filter and the mask
    QCOMPARE(b->imgContent(), first);
}

void TestImageBox::droppedMaskCommandsKeepUsedFolders()
{
    KpGIImg* first = box();
    QVERIFY(first);
    auto* second = new KpGIImg(m_group);
    QUndoStack* stack = m_product->undoStack();
    const auto makeMask = [](const QString& folder) {
        QDir().mkpath(folder + "/foreground_transparency");
        QImage shape(20, 20, QImage::Format_RGB32);
        shape.fill(Qt::white);
        QVERIFY(shape.save(folder + "/foreground_transparency/original.jpg"));
    };
    const auto dropUndone = [&]() {
        // A new command drops the undone one from the stack.
        stack->push(new KpComChangeFilter(first, new KpFilterImg));
        stack->undo();
        stack->clear();
    };

    // A customer's own mask given to every box at once and undone: the library keeps it.
    const QString own = m_env->tree.resources("masks/own/00000001.rsc");
    makeMask(own);
    stack->beginMacro("newFrame");
    for (KpGIImg* target : {first, second})
        stack->push(new KpComChangeMask(target, new KpResourceMask(own, false)));
    stack->endMacro();
    stack->undo();
    dropUndone();
    QVERIFY(!first->mask());
    QVERIFY(QFileInfo::exists(own + "/foreground_transparency/original.jpg"));

    // A mask folder of the product that one box still wears stays; unused, it goes.
    const QString copy = m_product->containerDir().absoluteFilePath("m1.rsc");
    makeMask(copy);
    stack->push(new KpComChangeMask(first, new KpResourceMask(copy, false)));
    stack->push(new KpComChangeMask(second, new KpResourceMask(copy, false)));
    stack->undo();
    dropUndone();
    QVERIFY(first->mask());
    QVERIFY(!second->mask());
    QVERIFY(QFileInfo::exists(copy + "/foreground_transparency/original.jpg"));
    stack->push(new KpComChangeMask(first, nullptr));
    stack->clear();
    QVERIFY(!first->mask());
    QVERIFY(!QFileInfo::exists(copy));
}

// A 1500 x 1000 board of one-pixel squares filling the 100 x 100 box: its stored preview and
// thumbnail, and the page drawn on the screen with the picture smaller than its pixels (at
// less than a third of them, and at every zoom from a half to nearly one device pixel a picture
// pixel) on screens of 100, 150 and 200 % (one, one and a half and two device pixels a unit),
// are the grey the thumbnails of the program show, not a hard pattern or moire. The book keeps
// its photo as JPEG, and the preview and thumbnail are JPEG again: a few levels of noise.
void TestImageBox::fineBoardIsGreyWhereShownSmaller_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("ratio"); // device pixels a unit of the screen
    QTest::addColumn<double>("scale"); // device pixels a picture pixel
    QTest::newRow("stored preview") << "preview.jpg" << 0 << 1.0 << 0.0;
    QTest::newRow("stored thumbnail") << "thumb.jpg" << 0 << 1.0 << 0.0;
    QTest::newRow("page from the preview") << QString() << int(KpGIImgContent::QualityPreview) << 1.0 << 0.3;
    QTest::newRow("page from the original") << QString() << int(KpGIImgContent::QualityOriginal) << 1.0 << 0.3;
    for (const double ratio : {1.0, 1.5, 2.0}) {
        if (ratio > 1.0) {
            QTest::addRow("page from the preview at %g", ratio)
                << QString() << int(KpGIImgContent::QualityPreview) << ratio << 0.3;
            QTest::addRow("page from the original at %g", ratio)
                << QString() << int(KpGIImgContent::QualityOriginal) << ratio << 0.3;
        }
        for (const double scale : {0.5, 0.67, 0.75, 0.9, 0.98})
            QTest::addRow("page from the original at %g, zoom %g", ratio, scale)
                << QString() << int(KpGIImgContent::QualityOriginal) << ratio << scale;
    }
}

void TestImageBox::fineBoardIsGreyWhereShownSmaller()
{
    QFETCH(QString, file);
    QFETCH(int, quality);
    QFETCH(double, ratio);
    QFETCH(double, scale);
    KpGIImgContent* content = KpGIImgContent::createNewImg(pixelBoard(1500, 1000), m_product->containerDir());
    QVERIFY(content);
    KpGIImg* b = box();
    delete b->changeImgContent(content);
    b->setPageIDs({4});
    b->fitImgContent(false, false, true);
    QImage shown;
    if (!file.isEmpty()) {
        shown = QImage(content->resourceImg()->filePath(file));
        QVERIFY2(!shown.isNull(), qPrintable(file));
        QVERIFY(shown.width() < 1500);
    } else {
        b->setQuality(KpGIImgContent::Quality(quality));
        QVERIFY(!content->pixmap().isNull());
        b->setSelected(false);
        content->setSelected(false);
        // The box shows 1000 x 1000 of the picture's pixels: drawn on that many device pixels
        // times the zoom, of the screen's units.
        const int side = qRound(1000 * scale);
        shown = QImage(side, side, QImage::Format_RGB32);
        shown.setDevicePixelRatio(ratio);
        shown.fill(Qt::red);
        QPainter painter(&shown);
        m_group->kpgscene()->render(&painter, QRectF(0, 0, side / ratio, side / ratio),
                                    b->mapToScene(b->rect()).boundingRect());
    }
    const QRect middle(shown.width() / 4, shown.height() / 4, shown.width() / 2, shown.height() / 2);
    const QString stray = notGrey(shown, middle, 116, 139);
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
}

// A mask of 3000 x 2000 pixels on the 100 x 100 box without a picture, the page drawn at 2.77
// pixels a unit (less than a tenth of the mask's pixels, at no whole step of them): where the
// mask's shape or its foreground is a board of one-pixel squares, the box shows what the same
// mask in the board's flat mid-grey shows, not a hard pattern or moire.
void TestImageBox::fineMaskIsGreyWhereShownSmaller_data()
{
    QTest::addColumn<QStringList>("pictures"); // the mask's sub-pictures; the first is the board
    QTest::newRow("shape") << QStringList{"transparency"};
    QTest::newRow("foreground") << QStringList{"foreground_img", "foreground_transparency"};
}

void TestImageBox::fineMaskIsGreyWhereShownSmaller()
{
    QFETCH(QStringList, pictures);
    KpGIImg* b = box();
    QVERIFY(!b->imgContent());
    auto useMask = [&](const QString& name, const QImage& first) {
        const QString folder = m_env->tree.resources("masks/own/" + name);
        for (const QString& sub : pictures) {
            QDir().mkpath(folder + "/" + sub);
            QImage picture = first;
            if (sub != pictures.first())
                picture.fill(Qt::white); // an opaque foreground
            picture.save(folder + "/" + sub + "/original.png");
        }
        b->changeMask(new KpResourceMask(folder, false));
        b->setQuality(KpGIImgContent::QualityOriginal);
        b->setSelected(false);
    };
    auto shown = [&]() {
        QImage image(277, 277, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        m_group->kpgscene()->render(&painter, QRectF(image.rect()),
                                    b->mapToScene(b->rect()).boundingRect());
        return image;
    };
    const QRect middle(70, 70, 137, 137);
    QImage flat(3000, 2000, QImage::Format_RGB32);
    flat.fill(QColor(128, 128, 128));
    useMask("flat", flat);
    const QImage expected = shown();
    const QColor c = expected.pixelColor(middle.center());
    QVERIFY2(c != QColor(Qt::white) && c != QColor(Qt::red), qPrintable(c.name()));
    const QColor low(qMax(0, c.red() - 6), qMax(0, c.green() - 6), qMax(0, c.blue() - 6));
    const QColor high(qMin(255, c.red() + 6), qMin(255, c.green() + 6), qMin(255, c.blue() + 6));
    QVERIFY2(pixelsOutside(expected, middle, low, high).isEmpty(), "the flat mask is not flat");
    useMask("board", pixelBoard(3000, 2000));
    for (int pass = 0; pass < 2; ++pass) { // the second from the kept copies
        const QString stray = pixelsOutside(shown(), middle, low, high);
        QVERIFY2(stray.isEmpty(),
                 qPrintable(QString("pass %1, expected %2: %3").arg(pass).arg(c.name(), stray)));
    }
}

// An empty box with a mask shows the mask's shape in the box colour while the product is edited:
// the shape is as opaque as the mask's grey is light, whatever alpha the configured box colour
// has (that alpha is for the fill of boxes without a shape).
void TestImageBox::shapeIsAsOpaqueAsTheMask_data()
{
    QTest::addColumn<QString>("boxColour"); // as configured: alpha, red, green, blue
    QTest::newRow("half transparent box colour") << "80FFFF00";
    QTest::newRow("opaque box colour") << "FF0040C0";
}

void TestImageBox::shapeIsAsOpaqueAsTheMask()
{
    QFETCH(QString, boxColour);
    // The box colour is read from the configuration on the first paint of a box in a process:
    // each row paints in a process of its own.
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    if (qEnvironmentVariable("KP_TEST_OWN_PROCESS_ROW") != row) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KP_TEST_OWN_PROCESS_ROW", row);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // (started under the name it was started with: the name chooses this test)
        child.start(QCoreApplication::arguments().constFirst(),
                    {QString::fromLatin1(QTest::currentTestFunction()) + ":" + row});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("Totals: 3 passed, 0 failed"), output.constData());
        return;
    }
    QByteArray config = KpEditorTestSupport::readFile(m_env->tree.resources("config/default.xml"));
    QVERIFY(config.contains("<itemselection_colors>"));
    config.replace("<itemselection_colors>",
                   "<itemselection_colors><image_box color=\"" + boxColour.toLatin1() + "\"/>");
    m_env->tree.writeResource("config/default.xml", config);
    KpPluginConfig::reset();
    const QColor colour = QColor::fromRgba(boxColour.toUInt(nullptr, 16));

    const QString folder = m_env->tree.resources("masks/own/stripes");
    QVERIFY(QDir().mkpath(folder + "/transparency"));
    QVERIFY(stripes(maskColours, 20, 100).save(folder + "/transparency/original.png"));
    KpGIImg* b = box();
    QVERIFY(!b->imgContent());
    QCOMPARE(b->rect(), QRectF(0, 0, 100, 100));
    b->changeMask(new KpResourceMask(folder, false));
    b->setQuality(KpGIImgContent::QualityOriginal);
    b->setSelected(false);
    // The box painted at its size, one pixel a unit, on a transparent picture.
    QImage shown(100, 100, QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        QStyleOptionGraphicsItem option;
        option.exposedRect = b->rect();
        b->paint(&painter, &option, nullptr);
    }
    for (int i = 0; i < maskColours.size(); ++i) {
        const QRgb pixel = shown.pixel(i * 20 + 10, 50);
        const int grey = greyOf(maskColours[i]);
        const QString place = QString("stripe %1 (grey %2): %3")
                                  .arg(i)
                                  .arg(grey)
                                  .arg(QColor::fromRgba(pixel).name(QColor::HexArgb));
        QVERIFY2(qAlpha(pixel) == grey, qPrintable(place));
        if (grey > 0)
            QVERIFY2(qAbs(qRed(pixel) - colour.red()) <= 1
                         && qAbs(qGreen(pixel) - colour.green()) <= 1
                         && qAbs(qBlue(pixel) - colour.blue()) <= 1,
                     qPrintable(place));
    }
}

// A foreground is laid over the box with its transparency picture as its alpha: that picture
// decides, also where the foreground picture has an alpha of its own. The same for the box's
// foreground and for the decoration made of a mask.
void TestImageBox::foregroundTakesItsAlphaFromItsTransparency_data()
{
    QTest::addColumn<bool>("decoration");
    QTest::newRow("box") << false;
    QTest::newRow("decoration") << true;
}

void TestImageBox::foregroundTakesItsAlphaFromItsTransparency()
{
    QFETCH(bool, decoration);
    const QString folder = m_env->tree.resources("masks/own/overlay");
    QVERIFY(QDir().mkpath(folder + "/foreground_img"));
    QVERIFY(QDir().mkpath(folder + "/foreground_transparency"));
    // A foreground that is mostly transparent by itself.
    QImage foreground(100, 100, QImage::Format_ARGB32);
    foreground.fill(qRgba(20, 160, 60, 60));
    QVERIFY(foreground.save(folder + "/foreground_img/original.png"));
    QVERIFY(stripes(maskColours, 20, 100).save(folder + "/foreground_transparency/original.png"));
    auto* mask = new KpResourceMask(folder, false);
    QImage composed;
    if (decoration) {
        composed = mask->loadOriginalForeground().toImage();
        delete mask;
    } else {
        KpGIImg* b = box();
        b->changeMask(mask);
        b->setQuality(KpGIImgContent::QualityOriginal);
        composed = b->foregroundWithAlpha().toImage();
    }
    composed = composed.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(composed.size(), QSize(100, 100));
    for (int i = 0; i < maskColours.size(); ++i) {
        const QRgb pixel = composed.pixel(i * 20 + 10, 50);
        QVERIFY2(qAlpha(pixel) == greyOf(maskColours[i]),
                 qPrintable(QString("stripe %1: %2 for %3")
                                .arg(i)
                                .arg(qAlpha(pixel))
                                .arg(greyOf(maskColours[i]))));
    }
}

QTEST_MAIN(TestImageBox)
#include "tst_KpGIImg.moc"
