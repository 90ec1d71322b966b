// The facade's order-time operations on a product loaded for the one call: the refusals with
// their boxes and error codes, and a layout file that stays as it is.

#include <QtGui/QUndoStack>
#include <QtWidgets/QTabWidget>
#include <QtTest/QtTest>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpPage.h"
#include "KpPageVerdict.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpResourceImg.h"

using namespace fun_040904;
using KpEditorTestSupport::readFile;
using KpEditorTestSupport::writeFile;

namespace {

const char* const twoSpreads =
    R"(<varn_layout_xml><pages>
         <pagegroup width="20" height="10" layout_type="cover"><page ID="1" width="10" height="10"/>
           <page ID="3" x="10" width="10" height="10"/>%1</pagegroup>
         <pagegroup width="20" height="10" layout_type="inlet"><page ID="4" width="10" height="10"/>
           <page ID="5" x="10" width="10" height="10"/></pagegroup>
       </pages></varn_layout_xml>)";

} // namespace

class TestFacade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void corruptDocumentIsRefused();
    void structureMismatchIsRefusedWhenConfigured();
    void structureIsNotExaminedByDefault();
    void unknownElementsKeepTheLayoutFile();
    void sharedTranslationPath();
    void operationsWithoutEditorWidget();
    void missingLayoutFileStopsTheOrder_data();
    void missingLayoutFileStopsTheOrder();
    void everyLabHeldPictureIsNamed_data();
    void everyLabHeldPictureIsNamed();
    void productWithLostPagesIsNotOrdered_data();
    void productWithLostPagesIsNotOrdered();
    void bookIsJudgedByThePagesItWasMadeWith_data();
    void bookIsJudgedByThePagesItWasMadeWith();
    void damageIsKeptForTheCartAtEveryLoad_data();
    void damageIsKeptForTheCartAtEveryLoad();
    void emptyBookIsForetoldBeforeTheOrder_data();
    void emptyBookIsForetoldBeforeTheOrder();

private:
    bool order(QString& error);
    // A photo book of the catalogue's page count made from the template, as the editor makes
    // a new one: filled from the template, with a picture on its first inner page unless
    // withPicture is false (a book put into the cart without pictures), and saved.
    bool makeBook(const QString& catalogue, const QString& templateFile, bool withPicture = true);
    QString serious() const
    {
        return QString::fromUtf8(readFile(m_container + "/warnings_serious.txt"));
    }
    // The verdict without what an order refused, or foretold by making it on trial, of the
    // test's nearly empty book (its order file too small, or no printable content), which is
    // kept until the book changes.
    QString pageVerdict() const
    {
        QStringList lines = serious().split('\n');
        lines.removeIf([](const QString& line) {
            return line.startsWith("Its order file was too small to be accepted")
                   || line.startsWith("Its order file would be too small to be accepted")
                   || line.startsWith("It has no printable content yet");
        });
        return lines.join('\n');
    }
    KpEditorHost* m_env = nullptr;
    QString m_container;
    QString m_target;
};

void TestFacade::init()
{
    m_env = new KpEditorHost();
    m_env->useTestFactory();
    m_container = m_env->tree.newContainer("book.cpr");
    m_target = m_env->tree.newContainer("transfer");
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void TestFacade::cleanup()
{
    delete m_env;
}

bool TestFacade::order(QString& error)
{
    return m_env->facade->createOrderFiles("5001", m_container, m_target, error);
}

void TestFacade::corruptDocumentIsRefused()
{
    const QByteArray layout =
        QString(twoSpreads).arg(R"(<frame role="testrect" width="5" height="5" corrupt="true"/>)").toUtf8();
    QVERIFY(writeFile(m_container + "/layout.xml", layout));
    QString error = "before";
    QVERIFY(!order(error));
    QCOMPARE(error, QStringLiteral("corrupt_document:missing_original"));
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList{"Ordering failed because of corrupt product document.|A product document "
                         "in the shopping cart is corrupt and could not be loaded. You can repair a "
                         "product in your shopping cart by editing it. Then you will get an "
                         "according warning, that you have to check the product for missing "
                         "elements like images."});
    QCOMPARE(readFile(m_container + "/layout.xml"), layout);
    QVERIFY(QDir(m_target).isEmpty());
    QVERIFY(m_env->host.aborts.isEmpty());
}

void TestFacade::structureMismatchIsRefusedWhenConfigured()
{
    QVERIFY(m_env->tree.writeResource(
        "config/default.xml",
        "<c><abort_order_on_structure_mismatch>true</abort_order_on_structure_mismatch></c>"));
    KpPluginConfig::reset();
    m_env->host.standardFiles["5001"] =
        QStringList{KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/5001.xml"};
    const QByteArray layout = QString(twoSpreads).arg("").toUtf8();
    QVERIFY(writeFile(m_container + "/layout.xml", layout));
    KpEditorTestSupport::answerBoxes(QMessageBox::Cancel);
    QString error;
    QVERIFY(!order(error));
    QCOMPARE(error, QStringLiteral("struct_mismatch:5001"));
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().contains("has wrong format"));
    QCOMPARE(m_env->host.calls("bugReport"), 0);
    QCOMPARE(readFile(m_container + "/layout.xml"), layout);
}

void TestFacade::structureIsNotExaminedByDefault()
{
    m_env->host.standardFiles["5001"] =
        QStringList{KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/5001.xml"};
    QVERIFY(writeFile(m_container + "/layout.xml", QString(twoSpreads).arg("").toUtf8()));
    QString error = "caller's";
    order(error);
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
    QCOMPARE(error, QStringLiteral("caller's"));
    // The product was saved in the writer's form before its order files were made.
    QVERIFY(readFile(m_container + "/layout.xml").contains("protocol_version"));
    QCOMPARE(readFile(m_container + "/productid.txt"), QByteArray("5001\n"));
}

void TestFacade::unknownElementsKeepTheLayoutFile()
{
    const QByteArray layout = QString(twoSpreads).arg("<future_item/>").toUtf8();
    QVERIFY(writeFile(m_container + "/layout.xml", layout));
    QString error;
    QTest::ignoreMessage(QtDebugMsg, "KpGIPageGroup::KpGIPageGroup --- Unknown Element.");
    order(error);
    QCOMPARE(readFile(m_container + "/layout.xml"), layout);
}

void TestFacade::sharedTranslationPath()
{
    QCOMPARE(KpProductPluginFacade::sharedTranslationPath(
                 "/data/Plugins/fun/Resources/international/plugin_de"),
             QStringLiteral("/data/Plugins/shared/Resources/international/plugin_de"));
    // Case matters: a lower-case "plugins" is left as it is.
    QCOMPARE(KpProductPluginFacade::sharedTranslationPath(
                 "/data/plugins/fun/Resources/international/plugin_de"),
             QStringLiteral("/data/plugins/fun/Resources/international/plugin_de"));
}

void TestFacade::operationsWithoutEditorWidget()
{
    KpProductPluginFacade* facade = m_env->facade;
    QCOMPARE(KpProductPluginFacade::lumoraInterface(), &m_env->host);
    QVERIFY(facade->lastReferenceAccepted());
    facade->edit("5001", QDir(m_container), nullptr);
    QVERIFY(!QFile::exists(m_container + "/layout.xml"));
    QCOMPARE(facade->endEdit(true), true);
    // Without an editor widget the tabs are built but their browsers are not registered.
    QTest::ignoreMessage(QtWarningMsg,
                         "KpProductPluginFactory::createTabs --- WARNING 0==layoutWidget()");
    QWidget panel;
    auto* tabs = qobject_cast<QTabWidget*>(facade->addTabs(&panel));
    QVERIFY(tabs);
    QCOMPARE(tabs->widget(0), &panel);
    // The host's picture browser outlives the tabs.
    facade->destroyTabs();
    QCOMPARE(panel.parent(), nullptr);
}

void TestFacade::missingLayoutFileStopsTheOrder_data()
{
    QTest::addColumn<bool>("folderKept"); // the container folder itself is still there
    QTest::newRow("container without layout file") << true;
    QTest::newRow("container folder gone") << false;
}

void TestFacade::missingLayoutFileStopsTheOrder()
{
    QFETCH(bool, folderKept);
    m_env->host.productNames["5001"] = "Photo book A4";
    m_env->host.standardFiles["5001"] =
        QStringList{KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/5001.xml"};
    if (folderKept)
        QVERIFY(writeFile(m_container + "/productid.txt", "5001\n"));
    else
        QVERIFY(QDir(m_container).removeRecursively());

    QString error = "before";
    QVERIFY(!order(error));
    QCOMPARE(error, QStringLiteral("corrupt_document:missing_layout"));
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    const QString box = KpEditorTestSupport::boxTexts().first();
    QVERIFY2(box.startsWith("Ordering failed because of corrupt product document.|The layout file "
                            "of the product \"Photo book A4\" in the shopping cart is missing"),
             qPrintable(box));
    // Nothing was made from the template: no order file, no layout file.
    QVERIFY(QDir(m_target).isEmpty());
    QVERIFY(!QFileInfo::exists(m_container + "/layout.xml"));
    QCOMPARE(QFileInfo::exists(m_container), folderKept);
}

void TestFacade::everyLabHeldPictureIsNamed_data()
{
    // Per spread, the backgrounds on it: a letter is one picture (the same letter twice is the
    // same picture used twice); an upper-case letter is kept by the lab only (no original here).
    QTest::addColumn<QStringList>("spreads");
    QTest::addColumn<int>("entries");
    QTest::newRow("two lab backgrounds on one spread") << QStringList{"AB"} << 2;
    QTest::newRow("three on one spread, one on the next") << QStringList{"ABC", "D"} << 4;
    QTest::newRow("one of two held by the lab") << QStringList{"Ab"} << 1;
    QTest::newRow("one picture used twice on a spread") << QStringList{"AA"} << 1;
    QTest::newRow("none held by the lab") << QStringList{"ab"} << 0;
}

void TestFacade::everyLabHeldPictureIsNamed()
{
    QFETCH(QStringList, spreads);
    QFETCH(int, entries);

    // The product as the editor saved it, with backgrounds of the plug-in's resources; of those
    // the lab keeps, only the preview came with the program.
    QStringList expected;
    QStringList captions;
    {
        KpComplexProduct book(QDir(m_container), "5001");
        for (int row = 0; row < spreads.size(); ++row) {
            KpGIPageGroup* spread = KpEditorTestSupport::addSpread(book, 2);
            for (const QChar letter : spreads.at(row)) {
                const QString folder =
                    m_env->tree.resources("backgrounds/lab/" + QString(letter.toLower()));
                const QImage picture =
                    KpEditorTestSupport::solidPicture(60, 40, QColor(Qt::darkCyan));
                QVERIFY(QDir().mkpath(folder));
                QVERIFY(picture.save(folder + "/preview.jpg"));
                if (letter.isLower()) {
                    QVERIFY(picture.save(folder + "/original.jpg"));
                }
                auto* resource = new KpResourceImg(QDir(folder));
                if (letter.isUpper() && !expected.contains(resource->originalReference()))
                    expected << resource->originalReference();
                auto* box = new KpGIImg(QRectF(0, 0, 100, 100),
                                        KpGIImgContent::createNewImg(resource), false, true);
                box->setPageIDs({KpPage::inlet_left});
                box->toGI()->setParentItem(spread->toGI());
            }
        }
        for (int row = 0; row < spreads.size(); ++row)
            captions << book.pageGroupAt(row)->displayRole(row, spreads.size(), book.coverType());
        QVERIFY(book.save());
    }

    const QHash<QString, QString> files = m_env->facade->requiredFilesOnServer("5001", m_container);
    QCOMPARE(files.size(), entries);
    QStringList values = files.values();
    values.sort();
    expected.sort();
    QCOMPARE(values, expected);
    // Every name says on which spread the picture lies.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        bool onASpread = false;
        for (const QString& caption : std::as_const(captions))
            onASpread = onASpread || it.key() == caption || it.key().startsWith(caption + " (");
        QVERIFY2(onASpread, qPrintable(it.key()));
    }
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
}


void TestFacade::productWithLostPagesIsNotOrdered_data()
{
    QTest::addColumn<QString>("pages");  // the product's page count ("pages"), after "photobook:"
                                         // for a photo book; null: none given
    QTest::addColumn<int>("inner");      // inner pages of the layout (2: one spread, 1: its right page)
    QTest::addColumn<QString>("title");  // the customer's title of the product; null: none
    QTest::addColumn<QString>("box");    // the box that stops the order; null: none
    QTest::addColumn<QString>("kept");   // the error kept in the container; null: none
    // The layout holds one spread of inner pages (two pages) or its right page only, as after a
    // damaged file was read up to the damage and then saved by the next change.
    const QString stop = "Ordering failed because of corrupt product document.|The product "
                         "\"%1\" in the shopping cart has %2, but it must have 24 pages: "
                         "pages of its layout were lost. The order was stopped. Please remove "
                         "the product from the shopping cart and make it again, or send an "
                         "error report so that it can be restored from the copies of its "
                         "damaged layout file.";
    const QString kept = "Pages of its layout were lost: the product has %1, but it must have "
                         "24 pages.\n";
    QTest::newRow("24-page book with two pages left")
        << "24" << 2 << QString() << stop.arg("Photo book A4", "2 pages") << kept.arg("2 pages");
    QTest::newRow("the line named with its title")
        << "24" << 2 << "Holidays 2026" << stop.arg("Photo book A4 (Holidays 2026)", "2 pages")
        << kept.arg("2 pages");
    QTest::newRow("24-page book with one page left")
        << "24" << 1 << QString() << stop.arg("Photo book A4", "1 page") << kept.arg("1 page");
    QTest::newRow("all its pages") << "2" << 2 << QString() << QString() << QString();
    // A photo book of one page is laid out with a spread of two: the program's own book is
    // orderable. A fun product lays out one page per page and is not rounded.
    QTest::newRow("1-page photo book as laid out")
        << "photobook:1" << 2 << QString() << QString() << QString();
    QTest::newRow("1-page fun product with two pages")
        << "1" << 2 << QString()
        << QString(stop).replace("24 pages", "1 page").arg("Photo book A4", "2 pages")
        << QString(kept).replace("24 pages", "1 page").arg("2 pages");
    QTest::newRow("no page count given") << QString() << 2 << QString() << QString() << QString();
}

void TestFacade::productWithLostPagesIsNotOrdered()
{
    QFETCH(QString, pages);
    QFETCH(int, inner);
    QFETCH(QString, title);
    QFETCH(QString, box);
    QFETCH(QString, kept);
    m_env->host.productNames["5001"] = "Photo book A4";
    if (pages.startsWith("photobook:")) {
        m_env->host.properties["5001"]["main_pluginType"] = "photobook";
        pages = pages.mid(10);
    }
    if (!pages.isNull())
        m_env->host.properties["5001"]["pages"] = pages;
    if (!title.isNull())
        QVERIFY(writeFile(m_container + "/title.xml",
                          "<info><title>" + title.toUtf8() + "</title></info>"));
    QString text = QString(twoSpreads).arg("");
    if (inner == 1)
        text.replace(R"(<page ID="4" width="10" height="10"/>)", "");
    const QByteArray layout = text.toUtf8();
    QVERIFY(writeFile(m_container + "/layout.xml", layout));
    // An earlier verdict in the container is replaced by this one.
    QVERIFY(writeFile(m_container + "/warnings_serious.txt", "earlier\n"));

    QString error = "before";
    const bool ordered = order(error);
    // The verdict is kept in the container, where the cart finds it before the next order.
    QCOMPARE(pageVerdict(), kept.isNull() ? QString("") : kept);
    if (box.isNull()) {
        // Past the page check (a photo book of the test's two pages then fails only at the
        // PDF's size).
        QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
        QVERIFY2(error == "before" || error == "small_PDF_absolute", qPrintable(error));
        return;
    }
    QVERIFY(!ordered);
    QCOMPARE(error, QStringLiteral("corrupt_document:page_count"));
    QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList{box});
    // Nothing was written: no order file, and the layout file stays as it is.
    QVERIFY(QDir(m_target).isEmpty());
    QCOMPARE(readFile(m_container + "/layout.xml"), layout);
}

bool TestFacade::makeBook(const QString& catalogue, const QString& templateFile,
                          bool withPicture)
{
    m_env->host.productNames["5001"] = "Photo book A4";
    m_env->host.properties["5001"]["main_pluginType"] = "photobook";
    m_env->host.properties["5001"]["pages"] = catalogue;
    m_env->host.standardFiles["5001"] =
        QStringList{KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/" + templateFile};
    KpComplexProduct book(QDir(m_container), "5001");
    book.init();
    if (book.rowCount() < 2)
        return false;
    if (withPicture) {
        KpGIImgContent* content = KpGIImgContent::createNewImg(
            KpEditorTestSupport::solidPicture(60, 40, QColor(Qt::darkCyan)), book.containerDir());
        if (!content)
            return false;
        auto* box = new KpGIImg(QRectF(225, 15, 120, 80), content, false, false);
        box->setPageIDs({KpPage::inlet_right});
        box->toGI()->setParentItem(book.pageGroupAt(1)->toGI());
    }
    return book.save();
}

// A book the program made is orderable whatever page count the catalogue gives its product:
// the demo lab's templates lay out 24 and 36 inner pages, the catalogue says 1, 23, 24 or 36.
// The page check holds it to the pages it was made with, also once pages are lost, and
// follows the customer's own page-count changes.
void TestFacade::bookIsJudgedByThePagesItWasMadeWith_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<int>("madeWith");   // inner pages of the template
    for (const char* pages : {"1", "23", "24", "36"}) {
        QTest::addRow("catalogue %s, template of 24", pages) << pages << "5001.xml" << 24;
        QTest::addRow("catalogue %s, template of 36", pages) << pages << "5002.xml" << 36;
    }
}

void TestFacade::bookIsJudgedByThePagesItWasMadeWith()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, templateFile);
    QFETCH(int, madeWith);
    QVERIFY(makeBook(catalogue, templateFile));

    // Ordered twice: past the page check both times (the empty test book then fails only at
    // the PDF's size), nothing kept against it.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        m_env->facade->requiredFilesOnServer("5001", m_container);
        QCOMPARE(pageVerdict(), QString());
        QString error = "before";
        order(error);
        QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList());
        QVERIFY2(error == "before" || error == "small_PDF_absolute", qPrintable(error));
        QCOMPARE(pageVerdict(), QString());
    }

    // The customer adds a spread and takes it away again: the book is what it now is.
    {
        KpComplexProduct book(QDir(m_container), "5001");
        book.init();
        QVERIFY(book.addPageGroups(nullptr, 2, true));
        int found = 0;
        int expected = 0;
        QVERIFY(book.hasPagesOfItsProduct(&found, &expected));
        QCOMPARE(expected, madeWith + 2);
    }
    m_env->facade->requiredFilesOnServer("5001", m_container);
    QCOMPARE(pageVerdict(), QString());
    {
        KpComplexProduct book(QDir(m_container), "5001");
        book.init();
        QCOMPARE(KpPageVerdict::pagesLaidOut(book), madeWith + 2);
        QVERIFY(book.removePageGroups(nullptr, 2, true));
        QVERIFY(book.hasPagesOfItsProduct());
        book.undoStack()->undo();
        QCOMPARE(KpPageVerdict::pagesLaidOut(book), madeWith + 2);
        QVERIFY(book.hasPagesOfItsProduct());
        book.undoStack()->redo();
        QCOMPARE(KpPageVerdict::pagesLaidOut(book), madeWith);
        QVERIFY(book.hasPagesOfItsProduct());
    }
    m_env->facade->requiredFilesOnServer("5001", m_container);
    QCOMPARE(pageVerdict(), QString());

    // Its last inner page lost from the layout file: refused with the pages it was made with.
    {
        KpComplexProduct book(QDir(m_container), "5001");
        book.init();
        book.removePageGroup(book.pageGroupList().last());
        QVERIFY(book.save());
    }
    const QString lost = QString("Pages of its layout were lost: the product has %1 pages, but it "
                                 "must have %2 pages.\n").arg(madeWith - 1).arg(madeWith);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        KpEditorTestSupport::boxTexts().clear();
        m_env->facade->requiredFilesOnServer("5001", m_container);
        QCOMPARE(serious(), lost);
        QString error;
        QVERIFY(!order(error));
        QCOMPARE(error, QStringLiteral("corrupt_document:page_count"));
        QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
        QVERIFY2(KpEditorTestSupport::boxTexts().first().contains(
                     QString("has %1 pages, but it must have %2 pages").arg(madeWith - 1).arg(madeWith)),
                 qPrintable(KpEditorTestSupport::boxTexts().first()));
    }
}

// Every load of a product for an order call keeps in its container what the order would
// find wrong (where the cart stops it before the order starts), each time anew: a damage
// that came while the program was closed is found at the first load, and a repaired book
// (its layout file put back) is cleared.
void TestFacade::damageIsKeptForTheCartAtEveryLoad_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("kept");
    QTest::newRow("pages lost") << "pages lost"
        << "Pages of its layout were lost: the product has 23 pages, but it must have 24 pages.\n";
    QTest::newRow("layout file missing") << "layout file missing"
        << "Its layout file is missing, so its design is lost.\n";
    QTest::newRow("layout file unreadable") << "layout file unreadable"
        << "Its layout file is damaged and could not be read completely.\n";
    QTest::newRow("original picture missing") << "original picture missing"
        << "Pictures of its layout are missing.\n";
}

void TestFacade::damageIsKeptForTheCartAtEveryLoad()
{
    QFETCH(QString, damage);
    QFETCH(QString, kept);
    QVERIFY(makeBook("24", "5001.xml"));
    m_env->facade->requiredFilesOnServer("5001", m_container);
    QCOMPARE(pageVerdict(), QString());
    const QString path = m_container + "/layout.xml";
    const QByteArray whole = readFile(path);
    QVERIFY(whole.contains("</pagegroup>"));
    if (damage == "pages lost") {
        QByteArray cut = whole;
        const int last = cut.lastIndexOf("<pagegroup");
        cut.remove(last, cut.indexOf("</pagegroup>", last) + 12 - last);
        QVERIFY(writeFile(path, cut));
    } else if (damage == "layout file missing") {
        QVERIFY(QFile::remove(path));
    } else if (damage == "layout file unreadable") {
        // Every page group is there; the file breaks off after them.
        QVERIFY(writeFile(path, whole.left(whole.indexOf("</pages>"))));
    } else {
        QByteArray lostPicture = whole;
        lostPicture.insert(lostPicture.indexOf("</pagegroup>"),
                           R"(<frame role="testrect" width="5" height="5" corrupt="true"/>)");
        QVERIFY(writeFile(path, lostPicture));
    }
    for (int attempt = 1; attempt <= 2; ++attempt) {
        m_env->facade->orderFileData("5001", m_container);
        QCOMPARE(serious(), kept);
        QVERIFY(QFile::resize(m_container + "/warnings_serious.txt", 0));
        m_env->facade->requiredFilesOnServer("5001", m_container);
        QCOMPARE(serious(), kept);
    }
    QString error;
    QVERIFY(!order(error));
    QCOMPARE(serious(), kept);
    // The layout file put back outside the editor: nothing is kept against the book but its
    // size.
    QFile::remove(path);
    QVERIFY(writeFile(path, whole));
    m_env->facade->requiredFilesOnServer("5001", m_container);
    QCOMPARE(pageVerdict(), QString());
}

// A book put into the cart without pictures would be refused by the lab's size check only once
// its order files are made, after the whole order wizard. The host's question before an order
// (requiredFilesOnServer) foretells it, without a box, and keeps it for the cart, at every
// attempt; so it does for a book whose one small picture leaves its order file too small.
// Where the order itself refuses the book, its box names the product.
void TestFacade::emptyBookIsForetoldBeforeTheOrder_data()
{
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("kept");
    const QString refused = "It holds no picture yet, so its order file would be too small to be "
                            "accepted: please design it first.\n";
    QTest::newRow("5001 without pictures") << "5001.xml" << false << refused;
    QTest::newRow("5002 without pictures") << "5002.xml" << false << refused;
    // Its one small picture makes no order file the lab takes either: made on trial, it is
    // foretold as well.
    QTest::newRow("5002 with a picture")
        << "5002.xml" << true
        << QString("Its order file would be too small to be accepted: please give it more pictures, "
                   "or pictures of a higher resolution.\n");
}

void TestFacade::emptyBookIsForetoldBeforeTheOrder()
{
    QFETCH(QString, templateFile);
    QFETCH(bool, withPicture);
    QFETCH(QString, kept);
    QVERIFY(makeBook("1", templateFile, withPicture));
    QVERIFY(writeFile(m_container + "/title.xml", "<info><title>Holiday</title></info>"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        m_env->host.shownMessages.clear();
        m_env->facade->requiredFilesOnServer("5001", m_container);
        QCOMPARE(serious(), kept);
        QCOMPARE(m_env->host.shownMessages, QStringList());
        QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList());
    }
    if (withPicture)
        return;
    QString error;
    QVERIFY(!order(error));
    QCOMPARE(error, QStringLiteral("small_PDF_absolute"));
    QCOMPARE(m_env->host.shownMessages,
             QStringList{"Error while preparing|A transmission file is too small. Maybe your "
                         "didn't confgure a product. The ordering process has been stopped. It "
                         "is the product \"Photo book A4 (Holiday)\" in the shopping cart."});
    QVERIFY(QDir(m_target).isEmpty());
}

QTEST_MAIN(TestFacade)
#include "tst_KpProductPluginFacade.moc"
