// The product document: its layout file read and written back, saving and its failures, the
// warnings files, the values derived from the properties, the print rectangles and the check
// against the product's template.

#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFullDisc.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPageNumbering.h"
#include "KpResourceImg.h"
#include "KpTestRectItem.h"

#include <csignal>
#include <sys/resource.h>

using namespace fun_040904;
using KpEditorTestSupport::readFile;
using KpEditorTestSupport::writeFile;
using Properties = QMap<QString, QString>;

namespace {

QString demoProduct(const QString& id)
{
    return KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/" + id + ".xml";
}

// The element as text with its attributes sorted and reals read as numbers, children in order;
// elements whose tag is in skip are left out.
QString canonical(const QDomElement& e, const QStringList& skip)
{
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        bool isNumber = false;
        const double value = a.value().toDouble(&isNumber);
        attributes << a.name() + "=" + (isNumber ? QString::number(value, 'g', 10) : a.value());
    }
    attributes.sort();
    QString text = "<" + e.tagName() + " " + attributes.join(' ') + ">";
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (!skip.contains(c.tagName()))
            text += canonical(c, skip);
    }
    const QString own = e.firstChild().isText() ? e.text().trimmed() : QString();
    return text + own + "</" + e.tagName() + ">";
}

QDomElement rootOf(const QByteArray& bytes)
{
    static QList<QDomDocument> keep;
    QDomDocument d;
    d.setContent(bytes);
    keep << d;
    return d.documentElement();
}

} // namespace

class TestComplexProduct : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void demoProductRoundTrip_data();
    void demoProductRoundTrip();
    void layoutWithoutPagesAsksToEnd();
    void quietLoadingShowsNothing();
    void versionAndDefines();
    void savingDisabledMarksDirtyOnly();
    void everyChangeSavesAndListsItsRowOnce();
    void saveFailureTellsAndKeepsWhatWasThere_data();
    void saveFailureTellsAndKeepsWhatWasThere();
    void umlautsSave();
    void warningsFiles();
    void titleFile();
    void printRects_data();
    void printRects();
    void optimalResolution_data();
    void optimalResolution();
    void qualityLevels_data();
    void qualityLevels();
    void structureAgainstTemplate();
    void copyToTemplateTellsTheTruth();
    void execRunsListsOfCommands();

private:
    KpComplexProduct* load(const QByteArray& layout, const QString& id = "5001");

    KpEditorHost* m_env = nullptr;
    QString m_container;
    QList<KpComplexProduct*> m_products;
};

void TestComplexProduct::init()
{
    m_env = new KpEditorHost();
    m_env->useTestFactory();
    m_container = m_env->tree.newContainer("book.cpr");
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    m_env->host.properties["5001"] = {{"covertype", "1"}, {"pages", "24"},
                                      {"inletbordercm", "30"}, {"coverturnovercm", "150"}};
}

void TestComplexProduct::cleanup()
{
    qDeleteAll(m_products);
    m_products.clear();
    delete m_env;
}

KpComplexProduct* TestComplexProduct::load(const QByteArray& layout, const QString& id)
{
    if (!layout.isNull())
        writeFile(m_container + "/layout.xml", layout);
    auto* product = new KpComplexProduct(QDir(m_container), id);
    m_products << product;
    product->init();
    return product;
}

void TestComplexProduct::demoProductRoundTrip_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("pageGroups");
    QTest::addColumn<int>("innerPages");
    QTest::newRow("24 pages") << "5001" << 14 << 24;
    QTest::newRow("36 pages") << "5002" << 20 << 36;
}

void TestComplexProduct::demoProductRoundTrip()
{
    QFETCH(QString, id);
    QFETCH(int, pageGroups);
    QFETCH(int, innerPages);
    const QByteArray original = readFile(demoProduct(id));
    QVERIFY(!original.isEmpty());
    KpComplexProduct* product = load(original, id);
    QCOMPARE(product->rowCount(), pageGroups);
    QCOMPARE(product->pageGroupAt(0)->layoutType(), char(KpGIPageGroup::cover));
    QCOMPARE(product->pageGroupAt(0)->pages().size(), 3);
    // The book has the pages its product sells: a right page after the cover, spreads, and a
    // left page before the back cover.
    QCOMPARE(product->calculateNumberOfInletPages(), innerPages);
    QCOMPARE(product->pageGroupAt(1)->pages().size(), 1);
    QCOMPARE(product->pageGroupAt(pageGroups - 1)->pages().size(), 1);
    QCOMPARE(product->pageNumbering()->position(), KpPageNumbering::centeredBottom);
    QVERIFY(product->save());
    const QByteArray saved = readFile(m_container + "/layout.xml");
    // Image boxes and colour areas included.
    // The writer leaves out the default removable="true", and keeps the inner pages the book
    // was made with.
    QString savedText = canonical(rootOf(saved), {});
    QVERIFY2(savedText.contains(QStringLiteral("<pages page_count=%1 ").arg(innerPages)), qPrintable(savedText.left(120)));
    savedText.remove(QStringLiteral(" page_count=%1").arg(innerPages));
    QCOMPARE(savedText, canonical(rootOf(original), {}).remove(QStringLiteral(" removable=true")));
    QCOMPARE(readFile(m_container + "/productid.txt"), id.toUtf8() + "\n");
    QVERIFY(product->save());
    QCOMPARE(readFile(m_container + "/layout.xml"), saved);
    QVERIFY(!product->checkTextVersionWarning());
    QCOMPARE(product->define("min_inner_pages"), 24.0);

    // A customer's picture in the first free box of the first inner page group comes back
    // in place after loading again.
    QTemporaryDir pictures;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 90));
    QVERIFY(image.save(pictures.path() + "/holiday.jpg"));
    KpGIPageGroup* inner = product->pageGroupAt(1);
    QVERIFY(inner->dropImagesCommand({pictures.path() + "/holiday.jpg"}, nullptr, true));
    const QByteArray withPicture = readFile(m_container + "/layout.xml");
    QVERIFY(withPicture.contains("<img "));
    KpComplexProduct* again = load(QByteArray(), id);
    QCOMPARE(again->rowCount(), pageGroups);
    KpGIImgContent* before = nullptr;
    KpGIImgContent* after = nullptr;
    for (QGraphicsItem* item : inner->scene()->items())
        if (item->type() == KpGIImgContent::Type)
            before = static_cast<KpGIImgContent*>(item);
    for (QGraphicsItem* item : again->pageGroupAt(1)->scene()->items())
        if (item->type() == KpGIImgContent::Type)
            after = static_cast<KpGIImgContent*>(item);
    QVERIFY(before && after);
    QCOMPARE(after->src(), before->src());
    QCOMPARE(after->resourceImg()->sizeOriginal(), QSizeF(300, 200));
    QVERIFY(after->matrixGI() == before->matrixGI());
    QCOMPARE(after->scenePos(), before->scenePos());
    QVERIFY(again->save());
    QCOMPARE(canonical(rootOf(readFile(m_container + "/layout.xml")), {}),
             canonical(rootOf(withPicture), {}));
}

void TestComplexProduct::layoutWithoutPagesAsksToEnd()
{
    QTest::ignoreMessage(QtWarningMsg, "KpComplexProduct::init --- WARNING In varn_layout_xml "
                                       "element no element 'pages' found.");
    KpComplexProduct* product = load("<varn_layout_xml><os type=\"mac\"/></varn_layout_xml>");
    QCOMPARE(product->rowCount(), 0);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList{"Missing pages|Error: For the selected product (5001) no pages were "
                         "created"});
    QCOMPARE(m_env->host.aborts, QList<bool>{true});
    QVERIFY(!product->pageNumbering());
}

void TestComplexProduct::quietLoadingShowsNothing()
{
    auto* product = new KpComplexProduct(QDir(m_container), "5001");
    m_products << product;
    m_env->host.standardFiles["5001"] = QStringList{demoProduct("5001")};
    product->setQuietLoading(true);
    product->init();
    // Without a layout the product is built from its properties (cover and 13 inner page
    // groups for 24 pages), silently.
    QCOMPARE(product->rowCount(), 14);
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
    QVERIFY(m_env->host.aborts.isEmpty());
    // No template was copied into the container either.
    QVERIFY(!QFile::exists(m_container + "/layout.xml"));
}

void TestComplexProduct::versionAndDefines()
{
    KpComplexProduct* product = load(
        R"(<varn_layout_xml><pages><pagegroup width="10" height="10"><page ID="4" width="10" height="10"/></pagegroup></pages>
           <defines><define variable="a">1.5</define><define variable="a">2</define></defines>
           <defines><define variable="b">3</define></defines></varn_layout_xml>)");
    QVERIFY(product->checkTextVersionWarning());
    QCOMPARE(product->define("a"), 1.5);
    QCOMPARE(product->define("b"), 0.0);
    QCOMPARE(product->define("unknown"), 0.0);
    QVERIFY(product->loaderSkippedElements());
    QVERIFY(product->save());
    const QDomElement root = rootOf(readFile(m_container + "/layout.xml"));
    QCOMPARE(root.elementsByTagName("defines").count(), 1);
    QCOMPARE(root.firstChildElement("protocol_version").attribute("ID"), QStringLiteral("02000000"));
    QCOMPARE(root.firstChildElement("os").attribute("type"), QStringLiteral("mac"));
    // A page numbering without attributes: none, black, margins 10 and 10.
    QCOMPARE(product->pageNumbering()->position(), KpPageNumbering::none);
    QCOMPARE(product->pageNumbering()->color(), QColor(Qt::black));
    QCOMPARE(product->pageNumbering()->margins(), QPoint(10, 10));
}

void TestComplexProduct::savingDisabledMarksDirtyOnly()
{
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    QFile::remove(m_container + "/layout.xml");
    product->setSaveDisabled(true);
    product->contentsChanged(product->pageGroupAt(3));
    QCOMPARE(product->dirtyPages(), QList<int>{3});
    QVERIFY(!QFile::exists(m_container + "/layout.xml"));
}

void TestComplexProduct::everyChangeSavesAndListsItsRowOnce()
{
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    QSignalSpy changed(product, &QAbstractItemModel::dataChanged);
    int saves = 0;
    for (int i = 0; i < 3; ++i) {
        QFile::remove(m_container + "/layout.xml");
        product->pageGroupAt(2)->kpgscene()->contentsChanged();
        saves += QFile::exists(m_container + "/layout.xml") ? 1 : 0;
    }
    QCOMPARE(saves, 3);
    QCOMPARE(product->dirtyPages(), QList<int>{2});
    QCOMPARE(changed.count(), 3);
    product->clearDirtyPages();
    QVERIFY(product->dirtyPages().isEmpty());
}

namespace {

// The box of a product that could not be written (title|text).
const char* const notSavedBox =
    "Product not saved.|The product could not be saved: there is not enough free disc space in "
    "the data folder, or its files could not be written. The product stays open in the editor "
    "as it is now, and its last saved state is kept. Please free some disc space and then save "
    "the product again (for example with \"Shopping cart\").";

} // namespace

// A save that cannot write a file (a disc that takes no more bytes, a folder in the place of the
// product ID file) leaves the files on disc as they were, tells the customer once and answers
// false; the program goes on.
void TestComplexProduct::saveFailureTellsAndKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("full disc") << "full disc";
    QTest::newRow("product ID file not writable") << "productid.txt";
}

void TestComplexProduct::saveFailureTellsAndKeepsWhatWasThere()
{
    QFETCH(QString, failure);
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    QVERIFY(product->save());
    const QByteArray layout = readFile(m_container + "/layout.xml");
    QVERIFY(!layout.isEmpty());
    product->setStyle(QStringLiteral("changed"));
    KpEditorTestSupport::boxTexts().clear();
    bool saved = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpComplexProduct::save: (write|open)\\(\\) failed"));
    if (failure == QLatin1String("full disc")) {
        const QByteArray id = readFile(m_container + "/productid.txt");
        // Every write beyond 100 bytes of a file fails, as on a full disc.
        QVERIFY(KpTestSupport::onAFullDisc(100, [&] { saved = product->save(); }));
        QCOMPARE(readFile(m_container + "/productid.txt"), id);
    } else {
        QVERIFY(QFile::remove(m_container + "/productid.txt"));
        QVERIFY(QDir().mkpath(m_container + "/productid.txt"));
        saved = product->save();
    }
    QVERIFY(!saved);
    QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList{ QString::fromUtf8(notSavedBox) });
    if (failure == QLatin1String("full disc"))
        QCOMPARE(readFile(m_container + "/layout.xml"), layout);
    // No temporary file is left beside the product's files.
    const QStringList left = QDir(m_container).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        QVERIFY2(!name.contains(QLatin1String(".xml.")) && !name.contains(QLatin1String(".txt.")), qPrintable(name));
}

void TestComplexProduct::umlautsSave()
{
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    product->setStyle(QStringLiteral("mainworkingpath:Stile/Äpfel über Grün"));
    QVERIFY(product->save());
    KpComplexProduct* again = load(QByteArray());
    QCOMPARE(again->style(), QStringLiteral("mainworkingpath:Stile/Äpfel über Grün"));
}

void TestComplexProduct::warningsFiles()
{
    // Two page groups (the first the cover), every page covered: only the test item's own
    // messages are reported, prefixed by the caption of its page group. The product gives no
    // page count, so the page check (which would miss the 24 pages of the book) stays silent.
    m_env->host.properties["5001"].remove("pages");
    KpComplexProduct* product = load(
        R"(<varn_layout_xml><pages>
             <pagegroup width="20" height="10"><page ID="4" width="10" height="10"/>
               <page ID="5" x="10" width="10" height="10"/>
               <frame role="testrect" width="20" height="10"/></pagegroup>
             <pagegroup width="20" height="10"><page ID="4" width="10" height="10"/>
               <page ID="5" x="10" width="10" height="10"/>
               <frame role="testrect" width="20" height="10"/></pagegroup>
           </pages></varn_layout_xml>)");
    auto* item = static_cast<KpTestRectItem*>(product->pageGroupAt(1)->childItems().first());
    item->myMessages = QStringList{"first", "second"};
    for (int kind = 0; kind < 4; ++kind)
        product->checkAndSave(kind);
    QCOMPARE(readFile(product->warningsFilePathAndName(2)),
             QByteArray("Page 1+2: first\nPage 1+2: second\n"));
    QCOMPARE(readFile(product->warningsFilePathAndName(0)),
             QByteArray("Page 1+2: first\nPage 1+2: second\n"));
    QVERIFY(QFile::exists(product->warningsFilePathAndName(1)));
    QVERIFY(QFile::exists(product->warningsFilePathAndName(3)));
    QCOMPARE(readFile(product->warningsFilePathAndName(3)), QByteArray());
    QCOMPARE(product->warningsFilePathAndName(4), QString());
}

void TestComplexProduct::titleFile()
{
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    product->setTitle(QStringLiteral("Urlaub an der Müritz"));
    const QDomElement info = rootOf(readFile(m_container + "/title.xml"));
    QCOMPARE(info.tagName(), QStringLiteral("info"));
    QCOMPARE(info.firstChildElement("title").text(), QStringLiteral("Urlaub an der Müritz"));
}

void TestComplexProduct::printRects_data()
{
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("turnover");
    QTest::addColumn<QRectF>("expected");
    const QRectF page(100, 0, 100, 200);
    QTest::newRow("front, width keys only, with turnover")
        << QMap<QString, QString>{{"coverborderwidthcm", "3"}, {"coverturnoverwidthcm", "15"}}
        << 3 << true << QRectF(99.7, 0, 100 + 0.6 + 1.5, 200);
    QTest::newRow("front, width keys only, without turnover")
        << QMap<QString, QString>{{"coverborderwidthcm", "3"}, {"coverturnoverwidthcm", "15"}}
        << 3 << false << QRectF(100.3, 0, 99.4, 200);
    QTest::newRow("back grows left")
        << QMap<QString, QString>{{"coverbordercm", "10"}, {"coverturnovercm", "20"}} << 1 << true
        << QRectF(100 - 1 - 2, -1 - 2, 100 + 2 + 2, 200 + 2 + 4);
    QTest::newRow("spine does not grow sideways")
        << QMap<QString, QString>{{"coverbordercm", "10"}, {"coverturnovercm", "20"}} << 2 << true
        << QRectF(99, -3, 102, 206);
    QTest::newRow("inner right page uses inlet keys")
        << QMap<QString, QString>{{"coverbordercm", "10"}, {"inletbordercm", "5"},
                                  {"inletturnovercm", "10"}}
        << 5 << true << QRectF(99.5, -1.5, 101 + 1, 203);
    QTest::newRow("specific key wins over the common one")
        << QMap<QString, QString>{{"inletbordercm", "5"}, {"inletborderheightcm", "20"}} << 4
        << false << QRectF(100.5, 2, 99, 196);
    QTest::newRow("not a number counts 0")
        << QMap<QString, QString>{{"inletbordercm", "x"}} << 4 << false << page;
}

void TestComplexProduct::printRects()
{
    QFETCH(Properties, properties);
    QFETCH(int, role);
    QFETCH(bool, turnover);
    QFETCH(QRectF, expected);
    m_env->host.properties["7777"] = properties;
    auto* product = new KpComplexProduct(QDir(m_container), "7777");
    m_products << product;
    const KpPage page(QRectF(100, 0, 100, 200), role);
    const QRectF r = product->printRect(&page, nullptr, turnover);
    QVERIFY2(qAbs(r.x() - expected.x()) < 1e-9 && qAbs(r.y() - expected.y()) < 1e-9 &&
                 qAbs(r.width() - expected.width()) < 1e-9 &&
                 qAbs(r.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
}

void TestComplexProduct::optimalResolution_data()
{
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<int>("expected");
    QTest::newRow("property wins") << QMap<QString, QString>{{"optimalDPI", "300"}}
                                   << QSizeF(100, 150) << 300;
    QTest::newRow("orientations differ: swapped")
        << QMap<QString, QString>{{"main_width", "3000"}, {"main_height", "2000"}}
        << QSizeF(100, 150) << 508;
    QTest::newRow("swap keeps fractions")
        << QMap<QString, QString>{{"main_width", "2970"}, {"main_height", "2100"}}
        << QSizeF(148.5, 210) << int(2.54 * 10 * 2970 / 210 + 0.5);
    QTest::newRow("no pixel size") << QMap<QString, QString>{} << QSizeF(100, 150) << 0;
}

void TestComplexProduct::optimalResolution()
{
    QFETCH(Properties, properties);
    QFETCH(QSizeF, page);
    QFETCH(int, expected);
    m_env->host.properties["7777"] = properties;
    auto* product = new KpComplexProduct(QDir(m_container), "7777");
    m_products << product;
    product->addPageGroup(new KpGIPageGroup(*product, QRectF(QPointF(0, 0), page),
                                            {KpPage(QRectF(QPointF(0, 0), page), 4)}, 2),
                          0);
    QCOMPARE(product->optimalDPI(), expected);
}

void TestComplexProduct::qualityLevels_data()
{
    QTest::addColumn<int>("optimal");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<int>("level");
    QTest::newRow("301") << 300 << 301.0 << 5;
    QTest::newRow("300") << 300 << 300.0 << 4;
    QTest::newRow("241") << 300 << 241.0 << 4;
    QTest::newRow("240") << 300 << 240.0 << 3;
    QTest::newRow("121") << 300 << 121.0 << 2;
    QTest::newRow("120") << 300 << 120.0 << 1;
    QTest::newRow("no optimum, positive") << 0 << 10.0 << 5;
    QTest::newRow("no optimum, zero") << 0 << 0.0 << 1;
}

void TestComplexProduct::qualityLevels()
{
    QFETCH(int, optimal);
    QFETCH(double, resolution);
    QFETCH(int, level);
    m_env->host.properties["7777"] = {{"optimalDPI", QString::number(optimal)}};
    auto* product = new KpComplexProduct(QDir(m_container), "7777");
    m_products << product;
    QCOMPARE(product->resolutionQuality(resolution), level);
    QCOMPARE(product->qualityPixmap(0), nullptr);
    QCOMPARE(product->qualityPixmap(6), nullptr);
    QVERIFY(product->qualityPixmap(3));
    QCOMPARE(m_env->host.argumentsOf("loadIcon"), QStringList{"quality_2"});
}

void TestComplexProduct::structureAgainstTemplate()
{
    m_env->host.standardFiles["5001"] = QStringList{demoProduct("5001")};
    // An existing "temp" folder beside the container is left alone.
    QVERIFY(writeFile(QFileInfo(m_container).absolutePath() + "/temp/keep.txt", "keep"));
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    QVERIFY(product->isWellFormed());
    QByteArray shorter = readFile(demoProduct("5002"));
    KpComplexProduct* other = load(shorter);
    QVERIFY(!other->isWellFormed());
    QCOMPARE(readFile(QFileInfo(m_container).absolutePath() + "/temp/keep.txt"), QByteArray("keep"));
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
    QVERIFY(m_env->host.aborts.isEmpty());
    QCOMPARE(m_env->host.calls("copyCPRContainer"), 0);
}

void TestComplexProduct::copyToTemplateTellsTheTruth()
{
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    m_env->host.containerRoot = QFileInfo(m_container).absolutePath();
    const QString target = m_env->tree.root() + "/templates/mine";
    QVERIFY(product->copyToTemplate(QDir(target)));
    QVERIFY(QFile::exists(target + "/layout.xml"));
    m_env->host.containerRoot = m_env->tree.root() + "/nowhere";
    QVERIFY(!product->copyToTemplate(QDir(m_env->tree.root() + "/templates/other")));
    // A failed copy into a folder that holds the layout of an earlier template.
    QVERIFY(writeFile(m_env->tree.root() + "/templates/older/layout.xml", "<varn_product_xml/>"));
    QVERIFY(!product->copyToTemplate(QDir(m_env->tree.root() + "/templates/older")));
    QCOMPARE(readFile(m_env->tree.root() + "/templates/older/layout.xml"), QByteArray("<varn_product_xml/>"));
    // The same folder, copied again with success.
    m_env->host.containerRoot = QFileInfo(m_container).absolutePath();
    QVERIFY(product->copyToTemplate(QDir(m_env->tree.root() + "/templates/older")));
}

void TestComplexProduct::execRunsListsOfCommands()
{
    KpComplexProduct* product = load(readFile(demoProduct("5001")));
    int runs = 0;
    struct Counting : QUndoCommand
    {
        int* runs;
        explicit Counting(int* r, const QString& text) : QUndoCommand(text), runs(r) {}
        void redo() override { ++*runs; }
        void undo() override { --*runs; }
    };
    using List = QList<QUndoCommand*>;
    QVERIFY(!KpComplexProduct::exec(List(), true, product, "x"));
    QVERIFY(KpComplexProduct::exec(List{new Counting(&runs, "one")}, true, product, "macro"));
    QCOMPARE(product->undoStack()->count(), 1);
    QCOMPARE(product->undoStack()->text(0), QStringLiteral("one"));
    QVERIFY(KpComplexProduct::exec(List{new Counting(&runs, "a"), new Counting(&runs, "b")}, true,
                                   product, "macro"));
    QCOMPARE(product->undoStack()->count(), 2);
    QCOMPARE(product->undoStack()->text(1), QStringLiteral("macro"));
    QVERIFY(KpComplexProduct::exec(List{new Counting(&runs, "c"), new Counting(&runs, "d")}, true,
                                   product, QString()));
    QCOMPARE(product->undoStack()->count(), 4);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Should put commands on Undo-Stack"));
    QVERIFY(KpComplexProduct::exec(List{new Counting(&runs, "e")}, true, nullptr, QString()));
    QCOMPARE(runs, 6);
}

QTEST_MAIN(TestComplexProduct)
#include "tst_KpComplexProduct.moc"
