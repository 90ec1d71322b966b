// The order output of the base product: transfer names and description hashes, the PDF with
// its page count, the order layout file, the layered printer's files, the PDF check with its
// error codes, old files in the way, the time stamp, calls from another thread, and texts and
// page numbers printed at the size the editor shows them.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpException.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPageNumbering.h"
#include "KpPrinter.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"
#include "KpTestRectItem.h"

#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QTimeZone>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>

#include <ctime>

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

int pdfPages(const QByteArray& pdf)
{
    int n = 0;
    auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))
                  .globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

QDomDocument readXml(const QString& path)
{
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// A layout item that closes a layer of the layered output after painting.
class LayerItem : public KpTestRectItem
{
public:
    LayerItem(const QRectF& rect, KpGIBase* parent) : KpTestRectItem(rect, parent) {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        KpTestRectItem::paint(painter, option, widget);
        if (needsFinishLayer(painter)) {
            KpLayerOptimizeData data(QStringLiteral("color"));
            data.addModification(QStringLiteral("filtered"));
            finishLayer(painter, data);
        }
    }
};

// Scenes that hold pictures kept on the order server, so the product is not self-contained.
class ServerScene : public KpGScene
{
public:
    using KpGScene::KpGScene;
    bool hasServerBasedImages() const override { return true; }
};

class ServerFactory : public KpTestPluginFactory
{
public:
    KpGScene* createScene(KpComplexProduct* product, KpGIPageGroup* pageGroup,
                          const QRectF& rect) override
    {
        return new ServerScene(*product, pageGroup, rect);
    }
};

// A photo-like picture: "smooth" is a light-blue sky with a little grain, "noisy" is random
// colours, "white" is plain white.
QImage photo(const QString& kind, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(11);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (kind == "noisy") {
                line[x] = grain.generate() | 0xff000000u;
            } else if (kind == "white") {
                line[x] = qRgb(255, 255, 255);
            } else {
                const int d = int(grain.bounded(7)) - 3;
                line[x] = qRgb(150 + 60 * y / height + d, 190 + 40 * y / height + d, 250 - d);
            }
        }
    }
    return picture;
}

// A book with a cover and three inner double pages of 100 x 140 mm, six pages long, numbered
// at the outer bottom edge in the numbering's default size (8 units = 21.3 pt) of DejaVu Sans.
QByteArray numberedBook()
{
    QByteArray text = R"(<varn_layout_xml><pages><pagegroup width="210" height="140" layout_type="cover">
        <page ID="1" width="100" height="140"/><page ID="2" x="100" width="10" height="140"/>
        <page ID="3" x="110" width="100" height="140"/></pagegroup>)";
    for (int i = 0; i < 3; ++i)
        text += R"(<pagegroup width="200" height="140" layout_type="inlet">
            <page ID="4" width="100" height="140"/><page ID="5" x="100" width="100" height="140"/>
            </pagegroup>)";
    return text + R"(</pages><page_numbering font="DejaVu Sans" bold="false" italic="false" size="8" position="1" x="10" y="10"/></varn_layout_xml>)";
}

// The box of the dark pixels of the picture's rows from..to, in millimetres at the given
// pixels per millimetre.
QSizeF glyphBox(const QImage& picture, int from, int to, double perMm)
{
    int left = picture.width(), right = -1, top = to, bottom = -1;
    for (int y = qMax(0, from); y < qMin(to, picture.height()); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) >= 128)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return QSizeF();
    return QSizeF((right - left + 1) / perMm, (bottom - top + 1) / perMm);
}

} // namespace

class tst_KpOrderOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void transferNames();
    void fileData_data();
    void fileData();
    void plainPdfAndLayout();
    void selfContainedWritesNoLayout();
    void layered();
    void textsCloseFontLayers();
    void maskedBoxesCloseLayers_data();
    void maskedBoxesCloseLayers();
    void serverPicturesNamedInTheLayout_data();
    void serverPicturesNamedInTheLayout();
    void printedPictureResolution_data();
    void printedPictureResolution();
    void pdfCheck_data();
    void pdfCheck();
    void bytesPerPixel();
    void soundPicturesPass_data();
    void soundPicturesPass();
    void lostOrShrunkPicturesFail_data();
    void lostOrShrunkPicturesFail();
    void pagesKeepTheirProportions();
    void oldFileInTheWay();
    void targetIsAFile();
    void timestampInUtc();
    void fromAnotherThread();
    void textsPrintAtTheSizeShown_data();
    void textsPrintAtTheSizeShown();

private:
    KpComplexProduct* book(const QString& container, int pageGroups, int pagesEach);

    std::unique_ptr<KpEditorHost> myEnv;
    QList<KpComplexProduct*> myProducts;
};

void tst_KpOrderOutput::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->useTestFactory();
    myEnv->host.properties["5001"] = {{"main_pluginType", "photobook"},
                                      {"main_name", "Photo book A4"}};
    myEnv->host.godmode = true; // no absolute size check for these small PDFs
    answerBoxes(QMessageBox::Ok);
}

void tst_KpOrderOutput::cleanup()
{
    qDeleteAll(myProducts);
    myProducts.clear();
    myEnv.reset();
    stopAnsweringBoxes();
}

KpComplexProduct* tst_KpOrderOutput::book(const QString& container, int pageGroups,
                                          int pagesEach)
{
    auto* product = KpProductPluginFactory::instance()->createProduct(
        QDir(myEnv->tree.newContainer(container)), "5001", nullptr);
    myProducts << product;
    for (int g = 0; g < pageGroups; ++g) {
        QList<KpPage> pages;
        for (int p = 0; p < pagesEach; ++p)
            pages << KpPage(QRectF(100 * p, 0, 100, 140), KpPage::inlet_left + (p % 2));
        KpGIPageGroup* group = KpProductPluginFactory::instance()->createGIPageGroup(
            product, QRectF(0, 0, 100 * pagesEach, 140), pages, char(KpGIPageGroup::inlet));
        product->addPageGroup(group, product->rowCount());
        auto* item = new KpTestRectItem(QRectF(10, 10, 80, 120), group);
        item->appendToAllPages(nullptr);
    }
    return product;
}

void tst_KpOrderOutput::transferNames()
{
    QCOMPARE(KpComplexProduct::transferFileName(QDir("/x/a.b.c"), "all.pdf"),
             QString("a_b_c_all.pdf"));
    QCOMPARE(KpComplexProduct::transferFileName(QDir("/x/book"), "layout.vlx"),
             QString("book_layout.vlx"));
}

void tst_KpOrderOutput::fileData_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("serverPictures");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("roles");
    QTest::newRow("plain, self-contained") << "" << false << QStringList{"a_b_all.pdf"}
                                           << QStringList{"pdf"};
    QTest::newRow("plain") << "pdf" << true << QStringList{"a_b_all.pdf", "a_b_layout.vlx"}
                           << QStringList{"pdf", "vlx"};
    QTest::newRow("capitals are plain") << "VARNPDF" << false << QStringList{"a_b_all.pdf"}
                                        << QStringList{"pdf"};
    QTest::newRow("layered")
        << "varnpdf" << true
        << QStringList{"a_b_layer.pdf", "a_b_layout.vlx", "a_b_layer.vlx", "a_b_layer.vox"}
        << QStringList{"pdf", "vlx", "layervlx", "vox"};
}

void tst_KpOrderOutput::fileData()
{
    QFETCH(QString, format);
    QFETCH(bool, serverPictures);
    QFETCH(QStringList, names);
    QFETCH(QStringList, roles);
    myEnv->host.properties["5001"]["export_format"] = format;
    if (serverPictures) {
        delete KpProductPluginFactory::instance();
        new ServerFactory();
    }
    KpComplexProduct* product = book("a.b", 1, 1);
    const QList<QHash<QString, QString>> data =
        product->orderFileData("ignored", product->containerDir().absolutePath());
    QStringList gotNames, gotRoles;
    for (const auto& hash : data) {
        gotNames << hash.value("filename");
        gotRoles << hash.value("role");
        QCOMPARE(hash.size(), 8);
        QCOMPARE(hash.value("bytes"), QString("0"));
        QCOMPARE(hash.value("width"), QString("0"));
        QCOMPARE(hash.value("height"), QString("0"));
        QCOMPARE(hash.value("type"), QString("structure"));
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotRoles, roles);
    // The names the host uploads are the same list.
    QCOMPARE(product->orderFileNames("x", product->containerDir().absolutePath()), names);
}

void tst_KpOrderOutput::plainPdfAndLayout()
{
    delete KpProductPluginFactory::instance();
    new ServerFactory();
    KpComplexProduct* product = book("a.b.c", 2, 3);
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    QCOMPARE(QDir(target).entryList(QDir::Files),
             (QStringList{"a_b_c_all.pdf", "a_b_c_layout.vlx"}));
    const QByteArray pdf = readFile(target + "/a_b_c_all.pdf");
    QVERIFY(pdf.endsWith("%%EOF\n"));
    QCOMPARE(pdfPages(pdf), 6);
    const QDomDocument layout = readXml(target + "/a_b_c_layout.vlx");
    const QDomElement root = layout.documentElement();
    QCOMPARE(root.tagName(), QString("varn_layout_xml"));
    QCOMPARE(root.attribute("xmlns"), QString(KpPrinter::layoutNamespace));
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, (QStringList{"protocol_version", "properties", "pages"}));
    const QDomElement properties = root.firstChildElement("properties");
    QCOMPARE(properties.firstChildElement("productid").firstChildElement("name").text(),
             QString("Photo book A4"));
    const QDomElement customer =
        properties.firstChildElement("vendor").firstChildElement("customer");
    QVERIFY(!customer.firstChildElement("ID").isNull());
    QCOMPARE(customer.firstChildElement("ID").text(), QString());
    QCOMPARE(properties.firstChildElement("vendor").firstChildElement("keyaccount")
                 .firstChildElement("ID").text(),
             QString("demolab"));
    // One page element per product page, numbered across page groups.
    QList<int> numbers;
    const QDomElement pages = root.firstChildElement("pages");
    QCOMPARE(pages.attribute("pdf_output_version"), QString("1.4"));
    for (QDomElement page = pages.firstChildElement("page"); !page.isNull();
         page = page.nextSiblingElement("page")) {
        const QDomElement img = page.lastChildElement("img");
        QCOMPARE(img.attribute("src"), QString("a_b_c_all.pdf"));
        numbers << img.attribute("page").toInt();
        QCOMPARE(page.attribute("width").toDouble(), 100.0);
    }
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5, 6}));
}

void tst_KpOrderOutput::selfContainedWritesNoLayout()
{
    KpComplexProduct* product = book("own", 1, 3);
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList("own_all.pdf"));
    QCOMPARE(pdfPages(readFile(target + "/own_all.pdf")), 3);
}

void tst_KpOrderOutput::layered()
{
    myEnv->host.properties["5001"]["export_format"] = "varnpdf";
    KpComplexProduct* product = book("lay", 2, 2);
    // Two layers in the first page group, none in the second.
    KpGIPageGroup* first = product->pageGroupAt(0);
    for (int i = 0; i < 2; ++i) {
        auto* item = new LayerItem(QRectF(10 + 100 * i, 10, 50, 50), first);
        item->appendToAllPages(nullptr);
    }
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    QCOMPARE(QDir(target).entryList(QDir::Files),
             (QStringList{"lay_layer.pdf", "lay_layer.vlx", "lay_layer.vox"}));
    // Layers + 1 pages: the second page group continues on the page after the last layer.
    QCOMPARE(pdfPages(readFile(target + "/lay_layer.pdf")), 3);
    const QDomElement vox = readXml(target + "/lay_layer.vox").documentElement();
    QCOMPARE(vox.tagName(), QString("varn_optimize_xml"));
    QStringList pages;
    const QDomElement voxPages = vox.firstChildElement("pages");
    for (QDomElement p = voxPages.firstChildElement("page"); !p.isNull();
         p = p.nextSiblingElement("page"))
        pages << p.attribute("type") + ":" + p.attribute("pageid");
    QCOMPARE(pages, (QStringList{"color:1", "color:2", "empty:3"}));
    QCOMPARE(voxPages.firstChildElement("page").firstChildElement("modified").attribute("type"),
             QString("filtered"));
    // layer.vlx: the first page group's pages name the layers that touch them; the second
    // page group closed no layer.
    const QDomElement vlxPages =
        readXml(target + "/lay_layer.vlx").documentElement().firstChildElement("pages");
    QList<int> imgsPerPage;
    for (QDomElement p = vlxPages.firstChildElement("page"); !p.isNull();
         p = p.nextSiblingElement("page"))
        imgsPerPage << p.elementsByTagName("img").size();
    QCOMPARE(imgsPerPage, (QList<int>{1, 1, 0, 0}));
}

// A simple text and a text box each close a layer of their own named "font_text".
void tst_KpOrderOutput::textsCloseFontLayers()
{
    myEnv->host.properties["5001"]["export_format"] = "varnpdf";
    KpComplexProduct* product = book("fonts", 2, 2);
    KpGIPageGroup* second = product->pageGroupAt(1);
    for (const char* frame : {R"(<frame x="10" y="20"><text size="120">Hello</text></frame>)",
                              R"(<frame role="textbox" x="110" y="20" width="60" height="30"><plaintext>Box</plaintext></frame>)"}) {
        QDomDocument document;
        QVERIFY(document.setContent(QByteArray(frame)));
        KpGIBase* item = KpProductPluginFactory::instance()->tryCreateKpGIBase(
            document.documentElement(), second);
        QVERIFY2(item, frame);
        item->appendToAllPages(nullptr);
    }
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    QCOMPARE(pdfPages(readFile(target + "/fonts_layer.pdf")), 3);
    QStringList pages;
    const QDomElement voxPages =
        readXml(target + "/fonts_layer.vox").documentElement().firstChildElement("pages");
    for (QDomElement p = voxPages.firstChildElement("page"); !p.isNull();
         p = p.nextSiblingElement("page"))
        pages << p.attribute("type") + ":" + p.attribute("pageid");
    QCOMPARE(pages, (QStringList{"font_text:1", "font_text:2", "empty:3"}));
}

// An image box with a mask and no picture closes a layer of its own, named "clipart" for a
// clipart and "mask" otherwise, also when its mask has no foreground to print.
void tst_KpOrderOutput::maskedBoxesCloseLayers_data()
{
    QTest::addColumn<QStringList>("pictures"); // the mask's sub-pictures
    QTest::addColumn<bool>("clipart");
    QTest::addColumn<QString>("layer");
    QTest::newRow("shape only") << QStringList{"transparency"} << false << "mask";
    QTest::newRow("shape and foreground")
        << QStringList{"transparency", "foreground_img", "foreground_transparency"} << false
        << "mask";
    QTest::newRow("clipart") << QStringList{"foreground_img", "foreground_transparency"} << true
                             << "clipart";
}

void tst_KpOrderOutput::maskedBoxesCloseLayers()
{
    QFETCH(QStringList, pictures);
    QFETCH(bool, clipart);
    QFETCH(QString, layer);
    myEnv->host.properties["5001"]["export_format"] = "varnpdf";
    KpComplexProduct* product = book("masked", 1, 2);
    const QString folder = product->containerDir().filePath("shape.rsc");
    for (const QString& sub : pictures) {
        QVERIFY(QDir().mkpath(folder + "/" + sub));
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(folder + "/" + sub + "/original.png"));
    }
    QDomDocument document;
    QVERIFY(document.setContent(
        QString(R"(<frame role="img" x="10" y="20" width="60" height="40" mask="shape.rsc"%1/>)")
            .arg(clipart ? R"( clipart="true" max_width="60" max_height="40")" : "")));
    KpGIBase* item = KpProductPluginFactory::instance()->tryCreateKpGIBase(
        document.documentElement(), product->pageGroupAt(0));
    auto* box = dynamic_cast<KpGIImg*>(item);
    QVERIFY(box && box->mask() && !box->imgContent());
    QCOMPARE(box->isClipArt(), clipart);
    item->appendToAllPages(nullptr);
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    QStringList pages;
    const QDomElement voxPages =
        readXml(target + "/masked_layer.vox").documentElement().firstChildElement("pages");
    for (QDomElement p = voxPages.firstChildElement("page"); !p.isNull();
         p = p.nextSiblingElement("page"))
        pages << p.attribute("type") + ":" + p.attribute("pageid");
    QCOMPARE(pages, (QStringList{layer + ":1", "empty:2"}));
}

// A picture kept on the lab's server (its folder holds no original) is named on its page of
// layout.vlx with its place on the printed page, its size and quarter turn; a picture of our own
// is printed into the PDF only.
void tst_KpOrderOutput::printedPictureResolution_data()
{
    QTest::addColumn<QString>("optimalDPI");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    // A product whose optimal resolution is unknown (no pixel size) prints the picture as it
    // is, not shrunk to a single pixel.
    QTest::newRow("unknown optimal resolution") << "" << 400 << 400;
    QTest::newRow("lower optimal resolution") << "20" << 2 << 399;
    QTest::newRow("higher optimal resolution") << "100000" << 400 << 400;
}

void tst_KpOrderOutput::printedPictureResolution()
{
    QFETCH(QString, optimalDPI);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    if (!optimalDPI.isEmpty())
        myEnv->host.properties["5001"]["optimalDPI"] = optimalDPI;
    KpComplexProduct* product = book("res", 1, 2);
    KpGIPageGroup* group = product->pageGroupAt(0);
    // Noise, so the PDF holds enough bytes per printed pixel for its check.
    QImage picture(400, 300, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, noise.generate() | 0xff000000u);
    }
    KpGIImgContent* content = KpGIImgContent::createNewImg(picture, product->containerDir());
    QVERIFY(content);
    content->setPageIDs({group->kpgscene()->pageList().at(0)->ID()});
    (new KpGIImg(QRectF(10, 20, 80, 60), content, true, false))->toGI()->setParentItem(group->toGI());

    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    QFile pdf(target + "/res_all.pdf");
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch image =
        QRegularExpression(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)"))
            .match(QString::fromLatin1(pdf.readAll()));
    QVERIFY(image.hasMatch());
    const int width = image.captured(1).toInt();
    QVERIFY2(width >= minimum && width <= maximum, qPrintable(QString::number(width)));
}

void tst_KpOrderOutput::serverPicturesNamedInTheLayout_data()
{
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("upright") << 0 << 0 << QSizeF(80, 40);
    QTest::newRow("quarter") << 1 << 90 << QSizeF(80, 40);
    QTest::newRow("half") << 2 << 180 << QSizeF(80, 40);
    QTest::newRow("three quarters") << 3 << 270 << QSizeF(80, 40);
}

void tst_KpOrderOutput::serverPicturesNamedInTheLayout()
{
    QFETCH(int, quarterTurns);
    QFETCH(int, rotate);
    QFETCH(QSizeF, size);
    myEnv->host.properties["5001"]["export_format"] = "pdf";
    KpComplexProduct* product = book("srv", 1, 2);
    KpGIPageGroup* group = product->pageGroupAt(0);
    KpGScene* scene = group->kpgscene();
    const int firstPage = scene->pageList().at(0)->ID();

    const QString kept = product->containerDir().filePath("kept.rsc");
    QVERIFY(QDir().mkpath(kept));
    QImage preview(300, 150, QImage::Format_RGB32);
    preview.fill(Qt::darkRed);
    QVERIFY(preview.save(kept + "/preview.jpg"));
    KpGIImgContent* server = KpGIImgContent::createNewImg(new KpResourceImg(QDir(kept)));
    QVERIFY(server);
    server->setPageIDs({firstPage});
    auto* box = new KpGIImg(QRectF(10, 20, 80, 40), server, true, false);
    box->toGI()->setParentItem(group->toGI());
    // The box turned about its centre by whole quarters.
    QTransform turn;
    turn.translate(40, 20).rotate(90 * quarterTurns).translate(-40, -20);
    box->toGI()->setTransform(turn);

    QImage own(40, 20, QImage::Format_RGB32);
    own.fill(Qt::green);
    KpGIImgContent* ownPicture = KpGIImgContent::createNewImg(own, product->containerDir());
    ownPicture->setPageIDs({firstPage});
    (new KpGIImg(QRectF(10, 80, 40, 20), ownPicture, true, false))->toGI()->setParentItem(group->toGI());

    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    const QDomElement pages =
        readXml(target + "/srv_layout.vlx").documentElement().firstChildElement("pages");
    const QDomElement page = pages.firstChildElement("page");
    QList<QDomElement> imgs;
    for (QDomElement e = page.firstChildElement("img"); !e.isNull(); e = e.nextSiblingElement("img"))
        imgs << e;
    // The server's picture first, then the page's PDF page.
    QCOMPARE(imgs.size(), 2);
    QCOMPARE(imgs.at(1).attribute("src"), QString("srv_all.pdf"));
    const QDomElement img = imgs.at(0);
    QCOMPARE(img.attribute("rotate").toInt(), rotate);
    QVERIFY(img.attribute("src").endsWith("kept.rsc/original.jpg"));
    QVERIFY(!img.attribute("src").startsWith("mainworkingpath:"));
    QVERIFY(!QDir::isAbsolutePath(img.attribute("src")));
    QCOMPARE(QSizeF(img.attribute("width").toDouble(), img.attribute("height").toDouble()), size);
    // The corner where the picture's first pixel lies (the box's top left, turned with the
    // box), relative to the printed page.
    const QRectF print = product->printRect(scene->pageList().at(0), scene, true);
    const QPointF expected = box->mapToScene(box->rect().topLeft()) - print.topLeft();
    QVERIFY2(qAbs(img.attribute("x").toDouble() - expected.x()) < 1e-6 &&
                 qAbs(img.attribute("y").toDouble() - expected.y()) < 1e-6,
             qPrintable(img.attribute("x") + "," + img.attribute("y") + " expected "
                        + QString::number(expected.x()) + "," + QString::number(expected.y())));
    // The second page holds no picture of the server.
    QCOMPARE(page.nextSiblingElement("page").elementsByTagName("img").size(), 1);
}

void tst_KpOrderOutput::pdfCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QByteArray body = "%PDF-1.4\n1 0 obj\n<< >>\nstream\nxyz\nendstream\n";
    auto sized = [&](int size) {
        QByteArray b = body;
        b += QByteArray(size - body.size() - 6, 'x');
        b += "%%EOF\n";
        return b;
    };
    QTest::newRow("512000 bytes pass") << sized(512000) << false << QString() << QString();
    QTest::newRow("511999 bytes fail") << sized(511999) << false << "small_PDF_absolute"
                                       << "too small";
    QTest::newRow("small is fine in debug") << sized(1000) << true << QString() << QString();
    QTest::newRow("no line feed after %%EOF")
        << QByteArray(sized(512000)).left(511999) << false << "restart:no_EOF_in_PDF"
        << "could not be generated completely";
    QTest::newRow("empty stream")
        << body + "stream\nendstream\n" + QByteArray(512000, 'x') + "%%EOF\n" << false
        << "empty_stream_in_pdf" << "could not be generated completely";
    QTest::newRow("empty stream, Qt's form")
        << body + "stream\n\nendstream\n" + "%%EOF\n" << true << "empty_stream_in_pdf"
        << "could not be generated completely";
}

void tst_KpOrderOutput::pdfCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, debug);
    QFETCH(QString, code);
    QFETCH(QString, message);
    myEnv->host.godmode = debug;
    KpComplexProduct* product = book("check", 1, 1);
    const QString path = myEnv->tree.root() + "/check.pdf";
    QVERIFY(writeFile(path, bytes));
    const bool passed = product->checkOrderPDFFile(path);
    QCOMPARE(passed, code.isEmpty());
    QCOMPARE(product->documentError() ? product->documentError()->code() : QString(), code);
    if (message.isEmpty()) {
        QVERIFY(myEnv->host.shownMessages.isEmpty());
    } else {
        QCOMPARE(myEnv->host.shownMessages.size(), 1);
        QVERIFY(myEnv->host.shownMessages.first().contains(message));
    }
    // A failed file is deleted unless in debug mode.
    QCOMPARE(QFileInfo::exists(path), passed || debug);
}

void tst_KpOrderOutput::bytesPerPixel()
{
    myEnv->host.godmode = false;
    KpComplexProduct* product = book("pixels", 1, 1);
    const QString path = myEnv->tree.root() + "/p.pdf";
    QByteArray bytes = "%PDF-1.4\n" + QByteArray(600000, 'x') + "\n%%EOF\n";
    QVERIFY(writeFile(path, bytes));
    product->addPrintedPixels(10000000); // 0.06 bytes per pixel, 0.12 asked
    QVERIFY(!product->checkOrderPDFFile(path));
    QCOMPARE(product->documentError()->code(), QString("restart:small_PDF"));
    QVERIFY(myEnv->host.shownMessages.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    // No printed pixels: always passes.
    QVERIFY(writeFile(path, bytes));
    KpComplexProduct* other = book("pixels2", 1, 1);
    QVERIFY(other->checkOrderPDFFile(path));
}

// A sound book passes the check whatever its pictures look like: the PDF writer compresses a
// smooth sky far below 0.12 bytes per printed pixel.
void tst_KpOrderOutput::soundPicturesPass_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("production"); // off: debug mode, no absolute size check
    QTest::newRow("smooth") << "smooth" << true;
    QTest::newRow("noisy") << "noisy" << true;
    // White pages make a PDF below the absolute minimum, which only debug mode lets pass.
    QTest::newRow("white") << "white" << false;
}

void tst_KpOrderOutput::soundPicturesPass()
{
    QFETCH(QString, kind);
    QFETCH(bool, production);
    myEnv->host.godmode = !production;
    myEnv->host.properties["5001"]["optimalDPI"] = "300";
    KpComplexProduct* product = book("sound", 4, 2);
    for (KpGIPageGroup* group : product->pageGroupList()) {
        const QList<KpPage*> pages = group->kpgscene()->pageList();
        for (int p = 0; p < pages.size(); ++p) {
            KpPage* page = pages.at(p);
            KpGIImgContent* content = KpGIImgContent::createNewImg(photo(kind, 1600, 1200),
                                                                   product->containerDir());
            QVERIFY(content);
            content->setPageIDs({page->ID()});
            const QRectF box(100 * p + 5, 5, 90, 130); // pages lie side by side, 100 wide
            (new KpGIImg(box, content, true, false))->toGI()->setParentItem(group->toGI());
        }
    }
    const QString target = myEnv->tree.newContainer("transfer");
    const bool written = product->createOrderFiles(target);
    const QByteArray pdf = readFile(target + "/sound_all.pdf");
    QVERIFY2(written, qPrintable(QString("%1, %2 bytes")
                                     .arg(product->documentError()
                                              ? product->documentError()->code()
                                              : QString("no error"))
                                     .arg(pdf.size())));
    QVERIFY(!product->documentError());
    QCOMPARE(pdfPages(pdf), 8);
    QVERIFY(KpComplexProduct::picturePixelsInPdf(pdf) > 0);
}

// A PDF that lost a picture, or holds it at half its resolution, fails with the restartable
// code, in debug mode as well.
void tst_KpOrderOutput::lostOrShrunkPicturesFail_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("drawnWidth"); // 0: the picture is missing from the PDF
    QTest::addColumn<bool>("passes");
    QTest::newRow("smooth, whole") << "smooth" << 800 << true;
    QTest::newRow("noisy, whole") << "noisy" << 800 << true;
    QTest::newRow("smooth, missing") << "smooth" << 0 << false;
    QTest::newRow("noisy, missing") << "noisy" << 0 << false;
    QTest::newRow("white, missing") << "white" << 0 << false;
    QTest::newRow("smooth, half the resolution") << "smooth" << 400 << false;
    QTest::newRow("noisy, half the resolution") << "noisy" << 400 << false;
}

void tst_KpOrderOutput::lostOrShrunkPicturesFail()
{
    QFETCH(QString, kind);
    QFETCH(int, drawnWidth);
    QFETCH(bool, passes);
    KpComplexProduct* product = book("lost", 1, 1);
    const QString path = myEnv->tree.root() + "/lost.pdf";
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, "A page with a picture");
        if (drawnWidth > 0) {
            const QImage picture = photo(kind, 800, 600);
            painter.drawImage(QRect(0, 200, 4000, 3000),
                              picture.scaled(drawnWidth, drawnWidth * 3 / 4));
        }
    }
    QVERIFY(QFileInfo::exists(path));
    product->addPrintedPixels(800 * 600);
    QCOMPARE(product->checkOrderPDFFile(path), passes);
    QCOMPARE(product->documentError() ? product->documentError()->code() : QString(),
             passes ? QString() : QString("restart:small_PDF"));
    QVERIFY(myEnv->host.shownMessages.isEmpty());
}

// Each PDF page has the printed size of its page: a cover's back, 10 mm spine and front are
// not stretched onto A4 pages.
void tst_KpOrderOutput::pagesKeepTheirProportions()
{
    auto* product = KpProductPluginFactory::instance()->createProduct(
        QDir(myEnv->tree.newContainer("cover")), "5001", nullptr);
    myProducts << product;
    const QList<KpPage> cover{KpPage(QRectF(0, 0, 210, 297), KpPage::cover_back),
                              KpPage(QRectF(210, 0, 10, 297), KpPage::cover_spine),
                              KpPage(QRectF(220, 0, 210, 297), KpPage::cover_front)};
    KpGIPageGroup* group = KpProductPluginFactory::instance()->createGIPageGroup(
        product, QRectF(0, 0, 430, 297), cover, char(KpGIPageGroup::cover));
    product->addPageGroup(group, 0);
    auto* item = new KpTestRectItem(QRectF(10, 10, 400, 270), group);
    item->appendToAllPages(nullptr);

    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(product->createOrderFiles(target));
    const QByteArray pdf = readFile(target + "/cover_all.pdf");
    QList<QSizeF> boxes;
    auto it = QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([\\d.]+) ([\\d.]+)\\s*\\]"))
                  .globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        boxes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    QCOMPARE(boxes.size(), 3);
    KpGScene* scene = group->kpgscene();
    for (int i = 0; i < 3; ++i) {
        const QSizeF printed = product->printRect(scene->pageList().at(i), scene, true).size();
        const QSizeF points = printed * 72.0 / 25.4;
        QVERIFY2(qAbs(boxes.at(i).width() - points.width()) <= 1.0
                     && qAbs(boxes.at(i).height() - points.height()) <= 1.0,
                 qPrintable(QString("page %1: %2 x %3 points for %4 x %5 mm")
                                .arg(i + 1).arg(boxes.at(i).width()).arg(boxes.at(i).height())
                                .arg(printed.width()).arg(printed.height())));
    }
}

void tst_KpOrderOutput::oldFileInTheWay()
{
    KpComplexProduct* product = book("old", 1, 1);
    const QString target = myEnv->tree.newContainer("transfer");
    // An old order file that cannot be removed: a folder with content of that name.
    QVERIFY(QDir().mkpath(target + "/old_all.pdf/inside"));
    QVERIFY(!product->createOrderFiles(target));
    QCOMPARE(product->documentError()->code(), QString("restart:unremovable_File_pdf"));
    QVERIFY(QFileInfo(target + "/old_all.pdf").isDir());
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList());
    // A removable old file is replaced.
    QVERIFY(QDir(target + "/old_all.pdf").removeRecursively());
    QVERIFY(writeFile(target + "/old_all.pdf", "stale"));
    product->clearDocumentError();
    QVERIFY(product->createOrderFiles(target));
    QVERIFY(readFile(target + "/old_all.pdf").startsWith("%PDF"));
}

void tst_KpOrderOutput::targetIsAFile()
{
    KpComplexProduct* product = book("t", 1, 1);
    const QString notAFolder = myEnv->tree.root() + "/file";
    QVERIFY(writeFile(notAFolder, "x"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    QVERIFY(!product->createOrderFiles(notAFolder));
    QCOMPARE(readFile(notAFolder), QByteArray("x"));
}

void tst_KpOrderOutput::timestampInUtc()
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    KpComplexProduct* product = book("tz", 1, 1);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    KpPrinter printer(*product, myEnv->tree.root() + "/tz.pdf");
    const QString stamp = printer.createdTimestamp();
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(stamp).hasMatch());
    const QDateTime read = QDateTime::fromString(stamp, "yyyy-MM-ddTHH:mm:ss");
    QDateTime utc = read;
    utc.setTimeZone(QTimeZone::utc());
    QVERIFY(qAbs(utc.secsTo(before)) < 5);
    QDomDocument document = printer.createVLXHull();
    const QDomElement created = document.documentElement()
                                    .firstChildElement("properties")
                                    .firstChildElement("created_timestamp");
    QCOMPARE(created.attribute("timespec"), QString("UTC"));
    QCOMPARE(created.text(), stamp);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

void tst_KpOrderOutput::fromAnotherThread()
{
    const QString container = myEnv->tree.newContainer("thread");
    QVERIFY(writeFile(container + "/layout.xml",
                      "<varn_layout_xml><pages><pagegroup x=\"0\" y=\"0\" width=\"100\" "
                      "height=\"140\" pageIDs=\"4\" layout_type=\"inlet\"><page x=\"0\" y=\"0\" "
                      "width=\"100\" height=\"140\" ID=\"4\" role=\"inlet_left\"/>"
                      "<frame role=\"testrect\" x=\"10\" y=\"10\" width=\"50\" height=\"50\" "
                      "pageIDs=\"4\"/></pagegroup></pages></varn_layout_xml>"));
    const QString target = myEnv->tree.newContainer("transfer");
    bool result = false;
    QString error;
    QList<QHash<QString, QString>> data;
    QThread* worker = QThread::create([&] {
        result = myEnv->facade->createOrderFiles("5001", container, target, error);
        data = myEnv->facade->orderFileData("5001", container);
    });
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    delete worker;
    QVERIFY(result);
    QCOMPARE(error, QString());
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().value("filename"), QString("thread_all.pdf"));
    QVERIFY(QFileInfo::exists(target + "/thread_all.pdf"));
}

// A page number and a text of the same font and size measure alike wherever the page is
// drawn: in the editor (a picture at the screen's 96 dpi), in the order PDF (72 dpi) and in a
// picture of another resolution. The numbering's default size in DejaVu Sans draws a "5" of
// 5.0 x 7.75 mm in the editor.
void tst_KpOrderOutput::textsPrintAtTheSizeShown_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("device");
    const QString simple = R"(<frame x="140" y="20"><text font="%1" size="%2">5</text></frame>)";
    const QString box = R"(<frame role="textbox" x="140" y="20" width="50" height="40"><plaintext font="%1" size="%2">5</plaintext></frame>)";
    for (const QString& device : {QString("order PDF"), QString("picture 72 dpi"),
                                  QString("picture 96 dpi")}) {
        QTest::newRow(qPrintable("simple text, " + device)) << simple << device;
        QTest::newRow(qPrintable("text box, " + device)) << box << device;
    }
}

void tst_KpOrderOutput::textsPrintAtTheSizeShown()
{
    QFETCH(QString, frame);
    QFETCH(QString, device);
    myEnv->host.properties["5001"]["pages"] = "6";
    myEnv->host.properties["5001"]["covertype"] = "1";
    const QString container = myEnv->tree.newContainer("numbers");
    QVERIFY(writeFile(container + "/layout.xml", numberedBook()));
    KpComplexProduct* product =
        KpProductPluginFactory::instance()->createProduct(QDir(container), "5001", nullptr);
    myProducts << product;
    product->init();
    QCOMPARE(product->pageGroupList().size(), 4);
    KpPageNumbering* numbering = product->pageNumbering();
    QVERIFY(numbering);
    // The text takes the numbering's font in the whole points a text item holds.
    const QFont font = numbering->font();
    QDomDocument document;
    QVERIFY(document.setContent(
        frame.arg(font.family()).arg(font.pointSize()).toUtf8()));
    KpGIPageGroup* last = product->pageGroupAt(3);
    KpGIBase* text =
        KpProductPluginFactory::instance()->tryCreateKpGIBase(document.documentElement(), last);
    QVERIFY(text);
    text->appendToAllPages(nullptr);

    // Page 5 (the last page group's right page) at 10 pixels per millimetre: the text in its
    // upper half, the number "5" at the bottom.
    QImage page;
    if (device == "order PDF") {
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is needed to read the printed PDF");
        const QString target = myEnv->tree.newContainer("transfer");
        QVERIFY(product->createOrderFiles(target));
        int pdfPage = 0;
        for (int g = 0; g < 3; ++g)
            pdfPage += product->pageGroupAt(g)->kpgscene()->pageList().size();
        pdfPage += 2;
        QProcess rasterizer;
        rasterizer.start(pdftoppm, {"-r", "254", "-gray", "-f", QString::number(pdfPage), "-l",
                                    QString::number(pdfPage), "-singlefile",
                                    target + "/numbers_all.pdf", target + "/page"});
        QVERIFY(rasterizer.waitForFinished(30000));
        QCOMPARE(rasterizer.exitCode(), 0);
        QVERIFY(page.load(target + "/page.pgm"));
    } else {
        const int dpi = device == "picture 72 dpi" ? 72 : 96;
        page = QImage(1000, 1400, QImage::Format_RGB32);
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        page.setDotsPerMeterY(qRound(dpi / 0.0254));
        page.fill(Qt::white);
        KpGScene* scene = last->kpgscene();
        scene->myCurrentPageID = KpPage::inlet_right;
        scene->myIsPrinting = true;
        QPainter painter(&page);
        scene->render(&painter, QRectF(page.rect()), QRectF(100, 0, 100, 140),
                      Qt::IgnoreAspectRatio);
        painter.end();
        scene->myCurrentPageID = 0;
        scene->myIsPrinting = false;
    }
    const double perMm = page.width() / 100.0;
    const QSizeF number = glyphBox(page, page.height() / 2, page.height(), perMm);
    const QSizeF shown = glyphBox(page, 0, page.height() / 2, perMm);
    const QString sizes = QString("number %1 x %2 mm, text %3 x %4 mm")
                              .arg(number.width()).arg(number.height())
                              .arg(shown.width()).arg(shown.height());
    QVERIFY2(qAbs(number.width() - 5.0) <= 0.5 && qAbs(number.height() - 7.75) <= 0.5,
             qPrintable(sizes));
    QVERIFY2(qAbs(number.width() - shown.width()) <= 0.35 &&
                 qAbs(number.height() - shown.height()) <= 0.35,
             qPrintable(sizes));
}

QTEST_MAIN(tst_KpOrderOutput)
#include "tst_KpOrderOutput.moc"
