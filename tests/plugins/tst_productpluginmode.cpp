// The product-editor mode with the recording test plug-in: opening a complex line puts the
// editor's widget into the mode's page and its tabs on the left, pictures reach the editor,
// leaving removes a fresh line unless it is kept, and the plug-in ends on the destroy event.
// A missing plug-in offers a download and, with an address, the web browser. With the program's
// own editor, the demo lab's canvas is edited, ordered and sent to the demo order server, and a
// demo photo book that lost pages is stopped before the order wizard starts.

#include "KpFullDisc.h"
#include "PluginTestSupport.h"
#include "KpPixelChecks.h"

#include "KpConfig.h"
#include "KpOfflineClientFactory.h"
#include "KpHalvikTesmoFactory.h"
#include "KpCoreAPI.h"
#include "KpCustomersInput.h"
#include "KpAbstractProduct.h"
#include "KpCPRContainer.h"
#include "KpVerdictStamp.h"
#include "KpAbstractOrder.h"
#include "KpCDOrderCollector.h"
#include "KpDemoServerProcess.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpLumoraController.h"
#include "KpLumoraFacade.h"
#include "KpMainSplitter.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpNetOrderWizard.h"
#include "KpNetThread.h"
#include "KpNetworkingVARN.h"
#include "KpNewComplexProductParameter.h"
#include "KpOrder.h"
#include "KpOrderCheck.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpOutsideNames.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpProductPluginInterface.h"
#include "KpProductList.h"
#include "KpProductPluginMode.h"
#include "KpProgramMode.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpTR.h"
#include "KpWizardFactory.h"
#include "KpWizardOrderNet.h"

#include <QtCore/QDateTime>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtTest/QtTest>
#include <optional>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtXml/QDomDocument>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtXml/QDomDocument>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <utility>

class TestProductPluginMode : public QObject
{
    Q_OBJECT

public slots:
    void recordUrl(const QUrl& url) { opened << url.toString(); }

private slots:
    void init();
    void cleanup();

    void openAndLeave_data();
    void openAndLeave();
    void picturesReachTheEditor();
    void damagedStoreCopyReachesTheEditorOnlyMadeAgain_data();
    void damagedStoreCopyReachesTheEditorOnlyMadeAgain();
    void productChangeAndSaving();
    void missingPlugin_data();
    void missingPlugin();
    void newerPluginWhileAnOlderIsLoaded();
    void realEditorOpensAndLeaves();
    void bookWithoutAWorkingFolderIsNotOpened_data();
    void bookWithoutAWorkingFolderIsNotOpened();
    void demoCanvasIsOrdered();
    void bookThatLostPagesIsStoppedBeforeTheWizard();
    void bookOfATemplateOfOtherPageCountIsOrdered_data();
    void bookOfATemplateOfOtherPageCountIsOrdered();
    void damagedBookIsStoppedBeforeTheWizardEveryTime_data();
    void damagedBookIsStoppedBeforeTheWizardEveryTime();
    void damagedPictureOnTheBooksPages_data();
    void damagedPictureOnTheBooksPages();
    void emptyBookIsStoppedBeforeTheWizardEveryTime();
    void smallBooksAreStoppedAtTheFirstOrder_data();
    void smallBooksAreStoppedAtTheFirstOrder();
    void bookRefusedAtOrderTimeIsStoppedBeforeTheNextOrder_data();
    void bookRefusedAtOrderTimeIsStoppedBeforeTheNextOrder();
    void bookOrderedWhereItsFilesCannotBeWrittenGivesOneBox_data();
    void bookOrderedWhereItsFilesCannotBeWrittenGivesOneBox();
    void bookTheEditorCannotMakeGivesOneBox_data();
    void bookTheEditorCannotMakeGivesOneBox();
    void bookWhoseFolderCannotBeWrittenIsNotOrdered_data();
    void bookWhoseFolderCannotBeWrittenIsNotOrdered();
    void bookPutInBasketOnAFullDiscStaysInTheEditor();
    void bookNotSavedWhenMadeIsSavedWhenPutInBasket();
    void titleGivenOnAFullDiscIsWrittenWhenPutInBasket();
    void pageTemplateOnAFullDiscIsToldInOneBox();
    void bookDismissedOnAFullDiscCanBeLeft_data();
    void bookDismissedOnAFullDiscCanBeLeft();
    void bookChangedOnlyOnAFullDiscIsLeftWhenDismissed();
    void serverModeKeepsAChangeTheFullDiscRefused_data();
    void serverModeKeepsAChangeTheFullDiscRefused();
    void picturesAddedOnAFullDiscAreToldInOneBox();
    void bookRepairedWhileClosedIsNotMarkedAtTheNextStart_data();
    void bookRepairedWhileClosedIsNotMarkedAtTheNextStart();
    void emptyBookAndItsCopyKeepOneMark_data();
    void emptyBookAndItsCopyKeepOneMark();
    void booksRefusedAtOrderTimeAreNamedTogether_data();
    void booksRefusedAtOrderTimeAreNamedTogether();
    void editorsBoxNamesTheTitleAsItStands_data();
    void editorsBoxNamesTheTitleAsItStands();
    void fineBoardInABookIsGrey_data();
    void fineBoardInABookIsGrey();
    void customerActsWhileTheOrderIsChecked_data();
    void customerActsWhileTheOrderIsChecked();
    // Last: it leaves the product folder of the core API in place for the rest of the run.
    void coreAPIOpensABookOfTheCartAsItsLine();

private:
    // A line of the product opened in the editor; fresh: a new product, given the title.
    KpOrderItem* newLine(const QString& productID, bool fresh, bool* opened,
                         const QString& title = QString());
    bool installBuiltEditor();
    // The demo order server with the demo lab's catalogue, its 5001 and 5002 with the page
    // counts given (empty: as shipped), and that catalogue fetched from it.
    bool startLab(KpDemoServerProcess& server, const QString& pages5001 = QString(),
                  const QString& pages5002 = QString());
    // The start of a test of books made in the real product editor: the built editor in place of
    // the test plug-in and the demo lab started (startLab). False where the test cannot go on:
    // skipped where the editor is not built, failed where the lab could not be started.
    bool editorAndLab(KpDemoServerProcess& server, const QString& pages5001 = QString(),
                      const QString& pages5002 = QString());
    // editorAndLab, and a 24-page book (5001) with the blue photo made in the editor and left
    // to the cart: its line, null where the test cannot go on.
    KpOrderItem* bookAndLab(KpDemoServerProcess& server);
    // A new book of the product, made in the real editor with a picture (none without one)
    // and left to the cart.
    KpOrderItem* makeBook(const QString& productID, const KpImagePtr& picture);
    // A blue 2400 x 1600 photo of fine grain in the store (the file "blue.jpg" of the test's
    // folder): a book holding it gives an order file the lab takes.
    KpImagePtr bluePicture();
    // A 2400 x 1600 photo of fine grain, which no compression makes small: a book holding it
    // gives an order file the lab takes (the file of that name in the test's folder).
    KpImagePtr grainPicture(const QString& name = QStringLiteral("grain.jpg"));
    // A 36-page book (5002) filled with the grain photo, whose order file the lab takes.
    // Null where the photo or the book could not be made.
    KpOrderItem* filledBook()
    {
        const KpImagePtr grain = grainPicture();
        return grain ? makeBook(QStringLiteral("5002"), grain) : nullptr;
    }
    // The roads on which the order files are made: the configurable online wizard, the built-in
    // classic one, and the files collected for a CD (the column "road").
    static void addOrderFileRoads();
    // A photo of one colour in the store (the file of that name in the test's folder), as
    // small as a book's picture that makes its order file too small for the lab; null where it
    // could not be written.
    KpImagePtr plainPicture(const QString& name = QStringLiteral("small.jpg"), const QSize& size = QSize(400, 266),
                            const QColor& colour = QColor(200, 120, 40));
    // The layout file of a book with its last page group cut out (whole: its contents).
    static bool cutLastPageGroup(const QString& layout, const QByteArray& whole);
    // The book's own copy of the blue photo (bluePicture) taken out of its container in folder,
    // to "away.jpg" of the test's folder: the path it had, empty where none was moved.
    QString takeOutBluePhoto(const QString& folder);
    // The book repaired outside the editor: the photo put back where it was taken from (moved),
    // or, none moved, its layout file written anew with contents.
    bool repairBook(const QString& layout, const QByteArray& contents, const QString& moved);

    QTemporaryDir* tmp = nullptr;
    KpMainWindow* window = nullptr;
    QStackedWidget* stack = nullptr;
    KpProductPluginMode* mode = nullptr;
    KpOrder* cart = nullptr;
    QStringList opened;
};

void TestProductPluginMode::init()
{
    tmp = new QTemporaryDir();
    QVERIFY(tmp->isValid());
    PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath());
    QVERIFY(KpTestSupport::readCatalogue(PluginTest::catalogue())->findProductByID("601"));

    KpModeFactory::resetClassData();
    window = new KpMainWindow();
    mainApplicationWindow = window;
    stack = new QStackedWidget(window);
    stack->addWidget(new QWidget(stack)); // the cart page
    auto* cartMode = new KpProgramMode(stack->widget(0), 1, QStringLiteral("Cart"), stack, window,
                                       nullptr, nullptr, true);
    cartMode->setObjectName(QStringLiteral("shoppingCartMode"));
    window->addMode(cartMode);
    KpMainSplitter* splitter = KpMainSplitter::instance();
    splitter->setParent(window);
    if (!splitter->contentLeft())
        splitter->addWidget(new QWidget(splitter));
    KpModeFactory(window, stack, nullptr, new QWidget(window), nullptr);
    mode = KpProductPluginMode::instance();
    QVERIFY(mode->addMode());
    cart = KpTestSupport::freshCart();
    opened.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "recordUrl");
}

void TestProductPluginMode::cleanup()
{
    // A test that serves the core API (server mode) ends it here.
    KpConfig::instance()->setInDeamonMode(false);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    if (mode->editedLine())
        mode->prepareLeave(true);
    PluginTest::tearDown();
    KpMainSplitter::instance()->setParent(nullptr);
    delete window;
    window = nullptr;
    mainApplicationWindow = nullptr;
    KpModeFactory::resetClassData();
    delete tmp;
    tmp = nullptr;
}

KpOrderItem* TestProductPluginMode::newLine(const QString& productID, bool fresh, bool* opened,
                                            const QString& title)
{
    KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
    KpOrderItem* line = cart->addImage(true, KpImagePtr(), product->name(), KpCropRect(), nullptr,
                                       1, false, -1);
    KpCPRContainer container;
    line->setContainer(container.filename());
    line->setProductID(productID);
    KpPLUGIN::KpNewComplexProductParameter parameter;
    parameter.title = title;
    *opened = mode->editOrderItem(line, fresh ? &parameter : nullptr);
    mode->setFreshlyCreated(fresh);
    return line;
}

void TestProductPluginMode::openAndLeave_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("lineStays");

    QTest::newRow("fresh line, abandoned") << true << false << false;
    QTest::newRow("fresh line, kept") << true << true << true;
    QTest::newRow("existing line, abandoned") << false << false << true;
}

void TestProductPluginMode::openAndLeave()
{
    QFETCH(bool, fresh);
    QFETCH(bool, keep);
    QFETCH(bool, lineStays);

    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("601"), fresh, &opened);
    QVERIFY(opened);
    QCOMPARE(cart->rowCount(), 1);

    // The editor's widget fills the mode's page, its tabs take the left side, the mode shows.
    QWidget* page = mode->page();
    QCOMPARE(page->objectName(), QStringLiteral("DummyLayoutWidget"));
    QWidget* editor = page->findChild<QWidget*>(QStringLiteral("TestEditorWidget"));
    QVERIFY(editor);
    QVERIFY(page->layout() && page->layout()->indexOf(editor) == 0);
    QCOMPARE(stack->currentWidget(), page);
    QBoxLayout* columns = KpMainSplitter::instance()->columns();
    QCOMPARE(columns->itemAt(0)->widget()->objectName(), QStringLiteral("TestEditorTabs"));
    const QString edit = QStringLiteral("edit 601 %1 %2")
                             .arg(line->container()->dir().absolutePath(),
                                  fresh ? QStringLiteral("new") : QStringLiteral("existing"));
    QVERIFY2(PluginTest::calls().contains(edit), qPrintable(PluginTest::calls().join('\n')));
    QVERIFY(PluginTest::calls().contains(QStringLiteral("setTabWidget TestEditorTabs")));

    // The plug-in ends itself through its host: the mode is left at once, the plug-in is
    // unloaded only from the event loop.
    KpLumoraFacade host(QStringLiteral("testeditor"));
    host.abort(keep);
    QVERIFY(!mode->editedLine());
    QVERIFY(PluginTest::calls().contains(QStringLiteral("destroyTabs")));
    QVERIFY(!PluginTest::calls().contains(QStringLiteral("destroy")));
    QCoreApplication::sendPostedEvents(window);
    QVERIFY(PluginTest::calls().contains(QStringLiteral("destroy")));
    QCOMPARE(KpPlugin::activePlugin(), nullptr);

    QCOMPARE(cart->rowCount(), lineStays ? 1 : 0);
    QCOMPARE(stack->currentWidget(), stack->widget(0));
    QVERIFY(columns->itemAt(0)->widget() == KpMainSplitter::instance()->contentLeft());
}

void TestProductPluginMode::picturesReachTheEditor()
{
    const KpImagePtr picture =
        KpImage::findOrCreateImage(KpTestSupport::picturePath(QStringLiteral("drop.jpg")));
    QVERIFY(picture);
    const QString name = picture->getInternalName();

    // Nothing is edited: dropped pictures go nowhere.
    mode->addFiles({ name });
    QVERIFY(PluginTest::calls().filter(QStringLiteral("addImages")).isEmpty());

    bool opened = false;
    newLine(QStringLiteral("601"), true, &opened);
    QVERIFY(opened);
    mode->addFiles({ name });
    QCOMPARE(PluginTest::calls().filter(QStringLiteral("addImages")),
             QStringList{ QStringLiteral("addImages ") + KpImage::findImage(name)->getFullpath() });
}

// A picture added to the product being edited whose own copy in the store is damaged (cut to
// half, another picture of its size): made again from its original where that is still the file
// it was made of, and handed to the editor; else never laid on a page, and a box says why.
void TestProductPluginMode::damagedStoreCopyReachesTheEditorOnlyMadeAgain_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("original");
    for (const char* damage : {"half", "same size"}) {
        for (const char* original : {"kept", "gone"})
            QTest::addRow("%s, original %s", damage, original) << damage << original;
    }
}

void TestProductPluginMode::damagedStoreCopyReachesTheEditorOnlyMadeAgain()
{
    QFETCH(QString, damage);
    QFETCH(QString, original);
    const QString source = tmp->filePath(QStringLiteral("page %1 %2.jpg").arg(damage, original));
    QVERIFY(KpTestSupport::writeJpeg(source, QSize(320, 240), QColor(20, 120, 200)));
    const KpImagePtr picture = KpImage::findOrCreateImage(source);
    QVERIFY(picture && picture->save());
    const QString storeFile = picture->getFullpath();
    QVERIFY(storeFile != source);
    const QByteArray bytes = KpTestSupport::readFile(storeFile);
    QVERIFY(!bytes.isEmpty());
    bool opened = false;
    newLine(QStringLiteral("601"), true, &opened);
    QVERIFY(opened);
    PluginTest::calls().clear();

    QVERIFY(KpTestSupport::damageFile(storeFile, damage));
    QVERIFY(KpTestSupport::changeOriginal(source, original));
    KpTestSupport::boxTexts().clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
        KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(QMessageBox::Ok);
    });
    auto answersOff = qScopeGuard([] { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); });
    mode->addFiles({ picture->getInternalName() });
    if (original == QLatin1String("kept")) {
        QCOMPARE(PluginTest::calls().filter(QStringLiteral("addImages")),
                 QStringList{ QStringLiteral("addImages ") + storeFile });
        QCOMPARE(KpTestSupport::readFile(storeFile), bytes);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());
    } else {
        QCOMPARE(PluginTest::calls().filter(QStringLiteral("addImages")), QStringList());
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ QStringLiteral("The picture \"%1\" cannot be opened.|<qt>The program's copy of the "
                                             "picture <b>%1</b> is damaged and cannot be made again, because its "
                                             "original file<br><b>%2</b><br>is missing or was changed.<br>Put the "
                                             "original file back in its place, or add the picture again from its "
                                             "folder.</qt>")
                                  .arg(picture->getImageTitle(), QDir::toNativeSeparators(source)) });
    }
}

void TestProductPluginMode::productChangeAndSaving()
{
    mode->setProductID(QStringLiteral("101")); // nothing edited: no effect, no crash
    QVERIFY(!mode->saveCurrentOrderItem(tmp->filePath(QStringLiteral("none.cpr"))));

    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("601"), false, &opened);
    QVERIFY(opened);
    QVERIFY(KpTestSupport::writeFile(line->container()->path() + QStringLiteral("/layout.xml"),
                                     "<layout/>"));
    const QString target = tmp->filePath(QStringLiteral("saved.cpr"));
    QVERIFY(!mode->saveCurrentOrderItem(QStringLiteral("relative.cpr")));
    QVERIFY(!mode->saveCurrentOrderItem(tmp->filePath(QStringLiteral("x/../saved.cpr"))));
    QVERIFY(!mode->saveCurrentOrderItem(tmp->filePath(QStringLiteral("saved.txt"))));
    QVERIFY(mode->saveCurrentOrderItem(target));
    QVERIFY(QFileInfo(target).size() > 0);

    QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("602")));
    mode->setProductID(QStringLiteral("602"));
    QCOMPARE(line->productID(), QStringLiteral("602"));
}

void TestProductPluginMode::missingPlugin_data()
{
    QTest::addColumn<QString>("productID");
    QTest::addColumn<QStringList>("answers"); // button texts pressed, one per box
    QTest::addColumn<QStringList>("buttons"); // the buttons of the box
    QTest::addColumn<bool>("webSentence");
    QTest::addColumn<QStringList>("browser");

    const QStringList withWeb{ "Cancel", "Download Plugin", "Start web browser" };
    const QStringList withoutWeb{ "Cancel", "Download Plugin" };
    QTest::newRow("no address, cancelled") << "603" << QStringList{ "Cancel" } << withoutWeb
                                           << false << QStringList();
    QTest::newRow("address, web browser") << "602" << QStringList{ "Start web browser" } << withWeb
                                          << true
                                          << QStringList{ "https://lab.example/order/calendar" };
    QTest::newRow("download fails, asked again") << "603"
                                                 << QStringList{ "Download Plugin", "Cancel" }
                                                 << withoutWeb << false << QStringList();
}

void TestProductPluginMode::missingPlugin()
{
    QFETCH(QString, productID);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, buttons);
    QFETCH(bool, webSentence);
    QFETCH(QStringList, browser);

    int fetched = 0;
    KpPlugin::setArchiveFetcher([&fetched](const QString&, int, const QString&, QProgressDialog*) {
        ++fetched;
        return false;
    });
    QStringList texts;
    QList<QStringList> shownButtons;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        texts << box->informativeText();
        QStringList names;
        QAbstractButton* pressed = nullptr;
        const QString answer = answers.value(texts.size() - 1, QStringLiteral("Cancel"));
        for (QAbstractButton* button : box->buttons()) {
            names << button->text().remove(QLatin1Char('&'));
            if (names.last() == answer)
                pressed = button;
        }
        names.sort();
        shownButtons << names;
        return pressed;
    });

    bool opened = true;
    newLine(productID, true, &opened);
    QVERIFY(!opened);
    QCOMPARE(texts.size(), answers.size());
    QCOMPARE(shownButtons.first(), buttons);
    QVERIFY(texts.first().contains(QStringLiteral("plugin 'missingeditor'")));
    QCOMPARE(texts.first().contains(QStringLiteral("Webbrowser bestellen")), webSentence);
    QCOMPARE(fetched, answers.count(QStringLiteral("Download Plugin")));
    QCOMPARE(opened, false);
    QCOMPARE(this->opened, browser);
    QVERIFY(!mode->editedLine());
}

// A line needs a newer version of the plug-in that is loaded (for an earlier line): the
// download from the order server on loopback installs it, and the customer is told to start
// the program again; the next start loads the new version.
void TestProductPluginMode::newerPluginWhileAnOlderIsLoaded()
{
    QString catalogue = PluginTest::catalogue();
    catalogue.replace(QStringLiteral("</content>"), QStringLiteral(R"( <product>
  <productID>605</productID><type>image</type><isPurchasable>1</isPurchasable><sort>50</sort>
  <description>Test book, new edition</description>
  <heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>995</amount><genuineAmount>995</genuineAmount></price></prices>
  <vatpercent>700</vatpercent><categoryID>3</categoryID><weight>500</weight>
  <pluginData><pluginName>testeditor</pluginName><pluginVersion>10009</pluginVersion></pluginData>
 </product>
</content>)"));
    QVERIFY(KpTestSupport::readCatalogue(catalogue)->findProductByID("605"));

    KpDemoServerProcess server;
    QVERIFY(server.start(QString()));
    const QString url = QString::fromLatin1(server.endpoint());
    PluginTest::useLabElements({ { QStringLiteral("varnserviceurl_http"), url },
                                 { QStringLiteral("varnserviceurl_https"), url },
                                 { QStringLiteral("varnserviceurl_upload"), url },
                                 { QStringLiteral("sileserviceurl"), url } });
    KpNetworkingVARN::resetClassState();
    QVERIFY(KpTestSupport::writeZip(
        QDir(server.dataFolder()).filePath(QStringLiteral("plugins/testeditor")),
        { { "testeditor/", "" },
          { "testeditor/version.txt", "10009 from the server" },
          { "testeditor/Resources/", "" },
          { "testeditor/Resources/served.txt", "served" },
          { "testeditor/" + PluginTest::libraryName().toUtf8(), PluginTest::libraryBytes() } }));

    // The installed version 10002 is loaded, as an order of an earlier line leaves it.
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 10000));
    QVERIFY(KpPlugin::loadedOlderThan(QStringLiteral("testeditor"), 10009));

    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxes << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            const QString text = button->text().remove(QLatin1Char('&'));
            if (text == QLatin1String("Download Plugin") || text == QLatin1String("OK"))
                return button;
        }
        return nullptr;
    });
    bool opened = true;
    newLine(QStringLiteral("605"), true, &opened);
    QVERIFY(!opened);
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(0).startsWith(QStringLiteral("Plugin missing.|")), qPrintable(boxes.at(0)));
    QCOMPARE(boxes.at(1), QStringLiteral("Plugin updated.|The new version of the plugin "
                                         "'testeditor' has been installed. Please start the "
                                         "program again to edit this product."));
    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor");
    QCOMPARE(KpPlugin::versionInt(QDir(folder)), 10009);
    QCOMPARE(KpTestSupport::readText(folder + QStringLiteral("/Resources/served.txt")),
             QStringLiteral("served"));
    QVERIFY(KpPlugin::isListedLibrary(folder, PluginTest::libraryName()));
    QVERIFY(!mode->editedLine());

    // The next start: the new version is the one loaded.
    KpPlugin::unloadAll();
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 10009));
    QVERIFY(!KpPlugin::loadedOlderThan(QStringLiteral("testeditor"), 10009));
}

// The product editor of the program, as it is built, copied into the installation's plug-in
// folder in place of the test plug-in; false when it is not built.
bool TestProductPluginMode::installBuiltEditor()
{
    const QString built = QStringLiteral(KP_APP_DIR "/Plugins/Kpfun");
    if (!QFileInfo::exists(built + QStringLiteral("/version.txt")))
        return false;
    for (const QString& name : { QStringLiteral("Kpfun"), QStringLiteral("shared") }) {
        const QString target = PluginTest::programPlugins() + QLatin1Char('/') + name;
        if (!QDir().mkpath(target))
            return false;
        KpPlatformIndependent::copyDirRecursive(QDir(QStringLiteral(KP_APP_DIR "/Plugins/") + name),
                                                QDir(target), nullptr, nullptr);
    }
    return true;
}

bool TestProductPluginMode::editorAndLab(KpDemoServerProcess& server, const QString& pages5001,
                                         const QString& pages5002)
{
    if (!installBuiltEditor()) {
        QTest::qSkip("the product editor is not built", __FILE__, __LINE__);
        return false;
    }
    if (!startLab(server, pages5001, pages5002)) {
        QTest::qFail("the demo lab with its catalogue could not be started", __FILE__, __LINE__);
        return false;
    }
    return true;
}

KpOrderItem* TestProductPluginMode::bookAndLab(KpDemoServerProcess& server)
{
    if (!editorAndLab(server))
        return nullptr;
    KpOrderItem* book = makeBook(QStringLiteral("5001"), bluePicture());
    if (!book)
        QTest::qFail("the book could not be made in the editor", __FILE__, __LINE__);
    return book;
}

void TestProductPluginMode::realEditorOpensAndLeaves()
{
    if (!installBuiltEditor())
        QSKIP("the product editor is not built");
    // The editor opens "604" as the demo photo book. Its own message boxes close themselves,
    // as in server mode: this test cannot answer the plug-in's copy of the box.
    const QString products = PluginTest::programPlugins() + QStringLiteral("/Kpfun/Resources/products");
    QVERIFY(QFile::copy(products + QStringLiteral("/5001.xml"), products + QStringLiteral("/604.xml")));
    KpConfig::instance()->setInDeamonMode(true);
    bool opened = false;
    newLine(QStringLiteral("604"), true, &opened);
    KpConfig::instance()->setInDeamonMode(false);
    QVERIFY(opened);
    QVERIFY(KpPlugin::loadedPlugins().contains(QStringLiteral("Kpfun")));
    QVERIFY(QFileInfo::exists(PluginTest::installedPlugins() + QStringLiteral("/Kpfun/version.txt")));
    QVERIFY(mode->page()->layout() && mode->page()->layout()->count() == 1);
    QCOMPARE(stack->currentWidget(), mode->page());

    KpLumoraFacade host(QStringLiteral("Kpfun"));
    host.abort(false);
    QCoreApplication::sendPostedEvents(window);
    QCOMPARE(KpPlugin::activePlugin(), nullptr);
    QVERIFY(KpPlugin::loadedPlugins().isEmpty());
    QCOMPARE(cart->rowCount(), 0);
    QCOMPARE(stack->currentWidget(), stack->widget(0));
}

// A book whose working folder cannot be made (a file stands where the container folder
// belongs; a write-protected data folder or a full disc fail the same way), with the real
// editor: one box names the folder and says what to do; the editor is not opened, no line is
// left in the cart, and no file of the book is written anywhere else (such as the folder the
// program runs in).
void TestProductPluginMode::bookWithoutAWorkingFolderIsNotOpened_data()
{
    QTest::addColumn<bool>("fromTheCart");
    QTest::newRow("new book") << true;
    QTest::newRow("line without its folder") << false;
}

void TestProductPluginMode::bookWithoutAWorkingFolderIsNotOpened()
{
    QFETCH(bool, fromTheCart);
    if (!installBuiltEditor())
        QSKIP("the product editor is not built");
    const QString products = PluginTest::programPlugins() + QStringLiteral("/Kpfun/Resources/products");
    QVERIFY(QFile::copy(products + QStringLiteral("/5001.xml"), products + QStringLiteral("/604.xml")));
    const QString running = tmp->path() + QStringLiteral("/running");
    QVERIFY(QDir().mkpath(running));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(running));
    auto back = qScopeGuard([before] { QDir::setCurrent(before); });
    const QString folder = QDir::cleanPath(KpConfig::cprDir().absolutePath());
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(KpTestSupport::writeFile(folder, "a file where the container folder belongs"));
    auto folderAgain = qScopeGuard([folder] {
        QFile::remove(folder);
        QDir().mkpath(folder);
    });
    KpConfig::instance()->setInDeamonMode(true);
    auto daemonOff = qScopeGuard([] { KpConfig::instance()->setInDeamonMode(false); });
    KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("604"));
    QVERIFY(book);

    KpTestSupport::boxTexts().clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
        KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(QMessageBox::Ok);
    });
    bool opened = true;
    if (fromTheCart) {
        KpPLUGIN::KpNewComplexProductParameter parameter;
        opened = cart->addComplexProduct(book, nullptr, true, parameter, true) != nullptr;
    } else {
        KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr, 1,
                                           false, -1);
        QVERIFY(line);
        QVERIFY(line->container() && !line->container()->isValid());
        KpPLUGIN::KpNewComplexProductParameter parameter;
        opened = mode->editOrderItem(line, &parameter);
        cart->removeImageWrapper(line, true);
    }
    QCoreApplication::sendPostedEvents(window);
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});

    QVERIFY(!opened);
    QCOMPARE(KpTestSupport::boxTexts(),
             QStringList{ "The product cannot be made.|<qt>The product needs a folder of its own in the "
                          "folder " + folder + ", and it could not be made there: the program cannot "
                          "write to that folder (it may be write-protected), or there is not enough "
                          "free disc space on its drive. Please make sure that the program can write "
                          "to its data folder and that there is free disc space, then make the "
                          "product again.</qt>" });
    QCOMPARE(mode->editedLine(), nullptr);
    QCOMPARE(KpPlugin::activePlugin(), nullptr);
    QCOMPARE(cart->rowCount(), 0);
    QCOMPARE(QDir(running).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

namespace {

QStringList fileNamesOf(const QString& orderXML)
{
    QStringList names;
    static const QRegularExpression re(QStringLiteral("<filename>([^<]+)</filename>"));
    for (auto it = re.globalMatch(orderXML); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

// The demo lab's canvas through the whole road: the lab's price list from the demo server, a new
// canvas filled with a picture, the editor left to the cart, the cart's order files, then the
// order and its upload to the demo server.
void TestProductPluginMode::demoCanvasIsOrdered()
{
    if (!installBuiltEditor())
        QSKIP("the product editor is not built");
    // The demo order server with the demo lab's catalogue; the price update brings the canvas.
    KpDemoServerProcess server;
    QVERIFY(server.start(QString(), { QStringLiteral("--catalogue"),
                                      QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml") }));
    const QString url = QString::fromLatin1(server.endpoint());
    PluginTest::useLabElements({ { QStringLiteral("varnserviceurl_http"), url },
                                 { QStringLiteral("varnserviceurl_https"), url },
                                 { QStringLiteral("varnserviceurl_upload"), url },
                                 { QStringLiteral("sileserviceurl"), url } });
    KpNetworkingVARN::resetClassState();
    KpNetworkingVARN net;
    QVERIFY(net.requestSessionID(nullptr));
    QVERIFY2(net.updateProductList(), qPrintable(net.getErrorString()));
    KpProductList::resetInstance();
    KpAbstractProduct* canvas = KpProductList::productList()->findProductByID(QStringLiteral("6001"));
    QVERIFY(canvas);
    QCOMPARE(canvas->pluginName(), QStringLiteral("Kpfun"));
    QCOMPARE(canvas->pluginType(), QStringLiteral("canvas"));
    const QSize pixels(canvas->widthPixel(), canvas->heightPixel());
    const QString picture = tmp->filePath(QStringLiteral("red.jpg"));
    QVERIFY(KpTestSupport::writeJpeg(picture, QSize(2400, 1600), QColor(220, 20, 30)));

    const KpImagePtr image = KpImage::findOrCreateImage(picture);
    QVERIFY(image);

    // A new canvas; the picture dropped on it becomes its background. Boxes of the plug-in
    // close themselves (it has its own copy of the box class).
    KpConfig::instance()->setInDeamonMode(true);
    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("6001"), true, &opened);
    QVERIFY(opened);
    mode->addFiles({ image->getInternalName() });
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);
    const bool ended = editor->endEdit(false);
    KpConfig::instance()->setInDeamonMode(false);
    QVERIFY2(ended, qPrintable(KpTestSupport::readText(line->container()->path()
                                                       + QStringLiteral("/warnings.txt"))));
    QCoreApplication::sendPostedEvents(window);
    QVERIFY(!mode->editedLine());
    QCOMPARE(cart->rowCount(), 1); // the filled canvas stays in the cart
    QCOMPARE(cart->orderItems().first(), line);

    QString error;
    QVERIFY2(cart->createOptimizedImages(nullptr, &error), qPrintable(error));
    KpOrderVARNXMLBuilder builder(cart);
    const QStringList names = fileNamesOf(builder.buildAll());
    QCOMPARE(names.size(), 1);
    QVERIFY2(names.first().endsWith(QLatin1String("_all.jpg")), qPrintable(names.first()));
    const QString local = KpImage::getFullpathForNetworkOrder(names.first());
    const QImage written(local);
    // The canvas' pixels cover its 148 x 105 mm; the picture also takes the wrap-around, 2 mm
    // border and 3 mm overprint on every side, at the same resolution.
    QCOMPARE(written.size(), QSize(qRound(pixels.width() * 158.0 / 148.0),
                                   qRound(pixels.height() * 115.0 / 105.0)));
    const QColor centre = written.pixelColor(written.rect().center());
    QVERIFY2(centre.red() > 180 && centre.green() < 70 && centre.blue() < 70,
             qPrintable(centre.name()));

    QVERIFY2(net.verifyPrice(cart), qPrintable(net.getErrorString()));
    KpNetThread thread(false, &net, cart);
    QVERIFY2(net.uploadAllPictures(&thread, cart), qPrintable(net.getErrorString()));
    const QString stored = QStringLiteral("%1/uploads/%2/").arg(server.dataFolder(), cart->VARNID());
    QCOMPARE(fileNamesOf(KpTestSupport::readText(stored + QStringLiteral("varn_ord.xml"))), names);
    QCOMPARE(KpTestSupport::readFile(stored + names.first()), KpTestSupport::readFile(local));
    net.closeSession();
}

namespace {

// Records the order wizard's first checks instead of going on to the wizard.
class WizardRecorder : public KpLumoraController
{
public:
    QStringList reached;
    bool terminateModes() override { return true; }
    void changeToMainWindow() override {}
    bool continueWithNotEnoughSpace() override
    {
        reached << QStringLiteral("online wizard");
        return false;
    }
    bool continueWithBadQualityImages() override
    {
        reached << QStringLiteral("CD wizard");
        return false;
    }
};

} // namespace

// The demo lab's photo book, made, then its layout file cut in half and the book opened again
// (the editor's damage box): the editor keeps its verdict in the container, and every road
// that starts an order stops before the wizard with a box that names the line; the order
// server hears of no order.
void TestProductPluginMode::bookThatLostPagesIsStoppedBeforeTheWizard()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("5001")));
    const KpImagePtr image = bluePicture();
    QVERIFY(image);

    // A new book with a picture, kept in the cart. The plug-in's boxes close themselves.
    KpConfig::instance()->setInDeamonMode(true);
    auto daemonOff = qScopeGuard([] { KpConfig::instance()->setInDeamonMode(false); });
    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("5001"), true, &opened);
    QVERIFY(opened);
    mode->addFiles({ image->getInternalName() });
    KpLumoraFacade host(QStringLiteral("Kpfun"));
    host.abort(true);
    QCoreApplication::sendPostedEvents(window);
    QCOMPARE(cart->rowCount(), 1);
    const QString folder = line->container()->path();
    QCOMPARE(KpTestSupport::readText(folder + QStringLiteral("/warnings_serious.txt")), QString());

    // The layout file cut in half, the book opened again and left.
    const QString layout = folder + QStringLiteral("/layout.xml");
    const QByteArray whole = KpTestSupport::readFile(layout);
    QVERIFY(whole.size() > 1000);
    QVERIFY(KpTestSupport::writeFile(layout, whole.left(whole.size() / 2)));
    QVERIFY(mode->editOrderItem(line, nullptr));
    host.abort(true);
    QCoreApplication::sendPostedEvents(window);
    QVERIFY(!mode->editedLine());
    daemonOff.dismiss();
    KpConfig::instance()->setInDeamonMode(false);
    const QString kept = KpTestSupport::readText(folder + QStringLiteral("/warnings_serious.txt"));
    static const QRegularExpression lost(QStringLiteral(
        "^Its layout file is damaged and could not be read completely\\.\n"
        "Pages of its layout were lost: the product has (1 page|\\d+ pages), but it must have 24 "
        "pages\\.\n$"));
    QVERIFY2(lost.match(kept).hasMatch(), qPrintable(kept));

    server.clearCalls();
    for (const QString& way : { QStringLiteral("button"), QStringLiteral("orderinternet"),
                                QStringLiteral("ordercd") }) {
        KpTestSupport::boxTexts().clear();
        KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
            KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
        WizardRecorder controller;
        if (way == QLatin1String("button"))
            controller.startWizard();
        else
            controller.genericFunction(way);
        QCOMPARE(controller.reached, QStringList());
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ QStringLiteral("A product in your shopping cart cannot be ordered.|<qt>"
                                             "Line 1: &quot;Photo book A4 (cover: hard, pages: 24)&quot;: ")
                              + kept.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' ')).toHtmlEscaped()
                              + QStringLiteral("<br><br>The order was not started. Please remove the "
                                               "product from the shopping cart and make it again, or "
                                               "send an error report.</qt>") });
    }
    QCOMPARE(server.calls(), QStringList());
}

bool TestProductPluginMode::startLab(KpDemoServerProcess& server, const QString& pages5001,
                                     const QString& pages5002)
{
    QString catalogue =
        KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml"));
    // The "pages" property of one product: its value follows its name.
    const auto setPages = [&catalogue](const QString& productID, const QString& pages) {
        const int product = catalogue.indexOf(QStringLiteral("<productID>%1</productID>").arg(productID));
        const int name = catalogue.indexOf(QStringLiteral("<name>pages</name>"), product);
        const int value = catalogue.indexOf(QStringLiteral("<value>"), name) + 7;
        const int end = catalogue.indexOf(QStringLiteral("</value>"), value);
        if (product < 0 || name < 0 || end < value)
            return false;
        catalogue.replace(value, end - value, pages);
        return true;
    };
    if (!pages5001.isEmpty() && !setPages(QStringLiteral("5001"), pages5001))
        return false;
    if (!pages5002.isEmpty() && !setPages(QStringLiteral("5002"), pages5002))
        return false;
    const QString path = tmp->filePath(QStringLiteral("productlist.xml"));
    if (!KpTestSupport::writeFile(path, catalogue.toUtf8()))
        return false;
    if (!server.start(QString(), { QStringLiteral("--catalogue"), path }))
        return false;
    const QString url = QString::fromLatin1(server.endpoint());
    PluginTest::useLabElements({ { QStringLiteral("varnserviceurl_http"), url },
                                 { QStringLiteral("varnserviceurl_https"), url },
                                 { QStringLiteral("varnserviceurl_upload"), url },
                                 { QStringLiteral("sileserviceurl"), url } });
    KpNetworkingVARN::resetClassState();
    {
        KpNetworkingVARN net;
        if (!net.requestSessionID(nullptr) || !net.updateProductList())
            return false;
        net.closeSession();
    }
    KpProductList::resetInstance();
    server.clearCalls();
    return KpProductList::productList()->findProductByID(QStringLiteral("5002")) != nullptr;
}

KpImagePtr TestProductPluginMode::bluePicture()
{
    // Blue of a fine grain, as a photo is: a book holding it gives an order file the lab takes,
    // which the check before an order makes on trial.
    const QString picture = tmp->filePath(QStringLiteral("blue.jpg"));
    QImage blue(2400, 1600, QImage::Format_RGB32);
    quint32 seed = 11;
    for (int y = 0; y < blue.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(blue.scanLine(y));
        for (int x = 0; x < blue.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = qRgb(int((seed >> 24) & 0x7f), int((seed >> 16) & 0x7f), 128 + int((seed >> 8) & 0x7f));
        }
    }
    if (!blue.save(picture, "JPG", 95))
        return KpImagePtr();
    return KpImage::findOrCreateImage(picture);
}

void TestProductPluginMode::addOrderFileRoads()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("online") << "online";
    QTest::newRow("classic online") << "classic online";
    QTest::newRow("CD") << "CD";
}

KpImagePtr TestProductPluginMode::plainPicture(const QString& name, const QSize& size, const QColor& colour)
{
    const QString picture = tmp->filePath(name);
    if (!KpTestSupport::writeJpeg(picture, size, colour))
        return KpImagePtr();
    return KpImage::findOrCreateImage(picture);
}

KpImagePtr TestProductPluginMode::grainPicture(const QString& name)
{
    const QString picture = tmp->filePath(name);
    QImage grain(2400, 1600, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < grain.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grain.scanLine(y));
        for (int x = 0; x < grain.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = qRgb(int(seed >> 24), int((seed >> 16) & 0xff), int((seed >> 8) & 0xff));
        }
    }
    if (!grain.save(picture, "JPG", 95))
        return KpImagePtr();
    return KpImage::findOrCreateImage(picture);
}

bool TestProductPluginMode::cutLastPageGroup(const QString& layout, const QByteArray& whole)
{
    QByteArray cut = whole;
    const int last = cut.lastIndexOf("<pagegroup");
    cut.remove(last, cut.indexOf("</pagegroup>", last) + 12 - last);
    return KpTestSupport::writeFile(layout, cut);
}

QString TestProductPluginMode::takeOutBluePhoto(const QString& folder)
{
    const QByteArray photo = KpTestSupport::readFile(tmp->filePath(QStringLiteral("blue.jpg")));
    QDirIterator it(folder, { QStringLiteral("original.*") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (KpTestSupport::readFile(file) == photo)
            return QFile::rename(file, tmp->filePath(QStringLiteral("away.jpg"))) ? file : QString();
    }
    return QString();
}

bool TestProductPluginMode::repairBook(const QString& layout, const QByteArray& contents, const QString& moved)
{
    if (!moved.isEmpty())
        return QFile::rename(tmp->filePath(QStringLiteral("away.jpg")), moved);
    QFile::remove(layout);
    return KpTestSupport::writeFile(layout, contents);
}

KpOrderItem* TestProductPluginMode::makeBook(const QString& productID, const KpImagePtr& picture)
{
    KpConfig::instance()->setInDeamonMode(true);
    auto daemonOff = qScopeGuard([] { KpConfig::instance()->setInDeamonMode(false); });
    bool opened = false;
    KpOrderItem* line = newLine(productID, true, &opened);
    if (!opened)
        return nullptr;
    if (picture)
        mode->addFiles({ picture->getInternalName() });
    KpLumoraFacade host(QStringLiteral("Kpfun"));
    host.abort(true);
    QCoreApplication::sendPostedEvents(window);
    return mode->editedLine() ? nullptr : line;
}

namespace {

// Starts an order as the customer does, the order button or the "orderinternet" command, and
// answers its boxes with OK, recording them.
// The details of the boxes recorded last (orderBy, boxesWhile), one entry a box.
QStringList& boxDetails()
{
    static QStringList details;
    return details;
}

QStringList orderBy(const QString& way, QStringList* reached)
{
    KpTestSupport::boxTexts().clear();
    boxDetails().clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
        KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        boxDetails() << box->detailedText();
        return box->button(QMessageBox::Ok);
    });
    WizardRecorder controller;
    if (way == QLatin1String("button"))
        controller.startWizard();
    else
        controller.genericFunction(way);
    *reached = controller.reached;
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    return KpTestSupport::boxTexts();
}

// What the box that stops an order tells the customer to do about one product: make it again
// (its design is lost), put its pictures' files back, or change it (its design is sound).
const char* const remakeAdvice = "Please remove the product from the shopping cart and make it "
                                 "again, or send an error report.";
const char* const filesAdvice = "Please put the missing picture files back where they were (their "
                                "places are shown under the details); then the pictures are there "
                                "again.";
const char* const changeAdvice = "Please open the product in the shopping cart and change it as "
                                 "said; its design is kept.";
// What the check before the wizard foretells of a book whose order file the lab would refuse as
// too small, found by making the file on trial.
const char* const foretoldRefusal = "Its order file would be too small to be accepted: please give it "
                                    "more pictures, or pictures of a higher resolution.";

// The box that stops every order before the wizard, for the product of that cart line, as the
// box shows it (text and rich informative text).
QString stopBox(int line, const QString& product, const QString& reason,
                const char* advice = remakeAdvice)
{
    return QStringLiteral("A product in your shopping cart cannot be ordered.|<qt>Line %1: &quot;%2&quot;: %3"
                          "<br><br>The order was not started. %4</qt>")
        .arg(QString::number(line), product.toHtmlEscaped(), reason.toHtmlEscaped(),
             QString::fromUtf8(advice));
}

// An order by that way stops before the wizard with the box given, and the line keeps its
// verdict (damage). A failure ends the test (QTest::currentTestFailed()).
void expectStopped(const QString& way, const QString& box, KpOrderItem* line, const QString& damage)
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
    QStringList reached;
    QCOMPARE(orderBy(way, &reached), QStringList{ box });
    QCOMPARE(reached, QStringList());
    QCOMPARE(line->damage(), QStringList{ damage });
}

} // namespace

// A book the program made from its template is orderable whatever page count the catalogue
// gives the product: the demo lab's 5001 lays out 24 inner pages, 5002 36, the catalogue says
// 1, 23, 24 or 36. Each is ordered twice, online and on CD, up to the wizard. The order files of
// a book whose catalogue count differs from its template's are made: its PDF holds the cover's
// 3 pages and every inner page the book was made with. The lab takes no PDF below 512000 bytes:
// the book is filled with a photo that makes it that large; a nearly empty book is refused with
// the lab's "too small" box, and no PDF is left.
void TestProductPluginMode::bookOfATemplateOfOtherPageCountIsOrdered_data()
{
    QTest::addColumn<QString>("productID");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("pdfPages");   // 0: no order files made; -1: a nearly empty book
    QTest::addColumn<QString>("title");  // the title the customer gave the book
    for (const char* pages : {"1", "23", "24", "36"}) {
        QTest::addRow("5002 (36 pages) sold as %s", pages)
            << "5002" << pages << (qstrcmp(pages, "1") == 0 ? 3 + 36 : 0) << QString();
        QTest::addRow("5001 (24 pages) sold as %s", pages)
            << "5001" << pages
            << (qstrcmp(pages, "23") == 0 ? 3 + 24 : qstrcmp(pages, "1") == 0 ? -1 : 0) << QString();
    }
    // The editor's box names the book by its title, as it stands.
    QTest::addRow("5001 (24 pages) sold as 1, titled with markup")
        << "5001" << "1" << -1 << QStringLiteral("Tom & <b>%2");
}

void TestProductPluginMode::bookOfATemplateOfOtherPageCountIsOrdered()
{
    QFETCH(QString, productID);
    QFETCH(QString, pages);
    QFETCH(int, pdfPages);
    QFETCH(QString, title);
    KpDemoServerProcess server;
    if (!editorAndLab(server, pages, pages))
        return;
    KpImagePtr image;
    if (pdfPages >= 0) {
        // A photo of fine grain, which no compression makes small.
        image = grainPicture(QStringLiteral("green.jpg"));
    } else {
        const QString picture = tmp->filePath(QStringLiteral("green.jpg"));
        QVERIFY(KpTestSupport::writeJpeg(picture, QSize(1200, 800), QColor(20, 160, 30)));
        image = KpImage::findOrCreateImage(picture);
    }
    QVERIFY(image);
    KpOrderItem* line = makeBook(productID, image);
    QVERIFY(line);
    const QString folder = line->container()->path();
    QCOMPARE(KpTestSupport::readText(folder + QStringLiteral("/warnings_serious.txt")), QString());

    // The online and the CD road, each up to its wizard's first check. The nearly empty book is
    // stopped before: made on trial, its order file is too small for the lab.
    const QString tooSmall = QLatin1String(foretoldRefusal);
    for (const QString& way : { QStringLiteral("orderinternet"), QStringLiteral("ordercd") }) {
        QStringList reached;
        if (pdfPages < 0) {
            if (way == QLatin1String("orderinternet"))
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
            expectStopped(way, stopBox(1, KpProductList::instance()->fullProductName(productID), tooSmall,
                                       changeAdvice),
                          line, tooSmall);
            continue;
        }
        QCOMPARE(orderBy(way, &reached), QStringList());
        QCOMPARE(reached, QStringList{ way == QLatin1String("ordercd") ? QStringLiteral("CD wizard")
                                                                      : QStringLiteral("online wizard") });
        QCOMPARE(KpTestSupport::readText(folder + QStringLiteral("/warnings_serious.txt")), QString());
    }
    QCOMPARE(server.calls(), QStringList());
    if (pdfPages == 0)
        return;

    // The order files, as the order makes them.
    const QString target = tmp->filePath(QStringLiteral("transfer"));
    QVERIFY(QDir().mkpath(target));
    KpProductPluginInterface* editor = KpPlugin::load(line->productObject()->pluginName(),
                                                      line->productObject()->pluginVersion());
    QVERIFY(editor);
    if (!title.isEmpty()) {
        QDomDocument titleFile;
        QDomElement info = titleFile.createElement(QStringLiteral("info"));
        titleFile.appendChild(info);
        info.appendChild(titleFile.createElement(QStringLiteral("title")))
            .appendChild(titleFile.createTextNode(title));
        KpTestSupport::writeFile(folder + QStringLiteral("/title.xml"), titleFile.toByteArray(1));
    }
    KpTestSupport::boxTexts().clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
        // As the customer reads it.
        KpTestSupport::boxTexts() << KpTestSupport::shownText(box, false) + QLatin1Char('|')
                                         + KpTestSupport::shownText(box, true);
        return box->button(QMessageBox::Ok);
    });
    auto answerOff = qScopeGuard([] { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); });
    QString error;
    const bool made = editor->createOrderFiles(line->productID(), folder, target, error);
    const QStringList pdfs = QDir(target).entryList({ QStringLiteral("*.pdf") });
    if (pdfPages < 0) {
        QVERIFY(!made);
        QCOMPARE(error, QStringLiteral("small_PDF_absolute"));
        const QString product = KpProductList::instance()->fullProductName(productID)
                                + (title.isEmpty() ? QString() : QStringLiteral(" (") + title + QStringLiteral(")"));
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ QStringLiteral("Error while preparing|A transmission file is too small. "
                                             "Maybe your didn't confgure a product. The ordering "
                                             "process has been stopped. It is the product \"")
                              + product + QStringLiteral("\" in line 1 of the shopping cart.") });
        QCOMPARE(pdfs, QStringList());
        return;
    }
    QVERIFY2(made, qPrintable(error));
    QCOMPARE(KpTestSupport::boxTexts(), QStringList());
    QCOMPARE(pdfs.size(), 1);
    const QByteArray pdf = KpTestSupport::readFile(target + QLatin1Char('/') + pdfs.first());
    QVERIFY(pdf.size() >= 512000);
    static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*/Count\\s+(\\d+)"));
    const QRegularExpressionMatch match = count.match(QString::fromLatin1(pdf));
    QVERIFY(match.hasMatch());
    QCOMPARE(match.captured(1).toInt(), pdfPages);
}

// Two alike books in the cart, the second one damaged while the program is closed and never
// opened again: every order (the order button, online, on CD) stops before the wizard, the first
// attempt included, with a box that names the line; the order server hears of no order, the
// cart marks that line and the book's layout file stays as it is. Its layout file (or picture)
// put back, the book is orderable again.
void TestProductPluginMode::damagedBookIsStoppedBeforeTheWizardEveryTime_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("advice");
    QTest::newRow("pages lost") << "pages lost"
        << "Pages of its layout were lost: the product has 23 pages, but it must have 24 pages."
        << remakeAdvice;
    QTest::newRow("layout file missing") << "layout file missing"
        << "Its layout file is missing, so its design is lost." << remakeAdvice;
    QTest::newRow("layout file unreadable") << "layout file unreadable"
        << "Its layout file is damaged and could not be read completely." << remakeAdvice;
    QTest::newRow("original picture missing") << "original picture missing"
        << "Pictures of its layout are missing." << filesAdvice;
}

void TestProductPluginMode::damagedBookIsStoppedBeforeTheWizardEveryTime()
{
    QFETCH(QString, damage);
    QFETCH(QString, error);
    QFETCH(QString, advice);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr image = bluePicture();
    QVERIFY(image);
    KpOrderItem* sound = makeBook(QStringLiteral("5001"), image);
    KpOrderItem* line = makeBook(QStringLiteral("5001"), image);
    QVERIFY(sound && line);
    QCOMPARE(cart->rowCount(), 2);

    const QString folder = line->container()->path();
    const QString layout = folder + QStringLiteral("/layout.xml");
    const QByteArray whole = KpTestSupport::readFile(layout);
    QVERIFY(whole.contains("</pagegroup>"));
    QString moved;   // a file taken away, put back for the repair
    if (damage == QLatin1String("pages lost")) {
        QVERIFY(cutLastPageGroup(layout, whole));
    } else if (damage == QLatin1String("layout file missing")) {
        QVERIFY(QFile::remove(layout));
    } else if (damage == QLatin1String("layout file unreadable")) {
        QVERIFY(KpTestSupport::writeFile(layout, whole.left(whole.indexOf("</pages>"))));
    } else {
        // The book's own copy of the photo placed in it, taken out of the container.
        moved = takeOutBluePhoto(folder);
        QVERIFY(!moved.isEmpty());
    }

    const QByteArray damaged = KpTestSupport::readFile(layout);
    if (!moved.isEmpty()) {
        // The picture is named by the file it was made from, with its page (the cover shown while
        // it was added: its front side) and the file gone.
        QFile info(QFileInfo(moved).path() + QStringLiteral("/img_info.xml"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        static const QRegularExpression origin(QStringLiteral("<origin_path>([^<]*)</origin_path>"));
        const QRegularExpressionMatch match = origin.match(QString::fromUtf8(info.readAll()));
        QVERIFY(match.hasMatch());
        // The box names the file only; its full path is under the box's details.
        error += QStringLiteral(" \"%1\" (Front side): the file \"%2\" is missing.")
                     .arg(QFileInfo(match.captured(1)).fileName(), QFileInfo(moved).fileName());
    }
    const QString box = stopBox(2, QStringLiteral("Photo book A4 (cover: hard, pages: 24)"), error,
                                qPrintable(advice));
    for (const QString& way : { QStringLiteral("button"), QStringLiteral("orderinternet"),
                                QStringLiteral("ordercd") }) {
        expectStopped(way, box, line, error);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(boxDetails(), QStringList{ moved.isEmpty() ? QString() : QDir::toNativeSeparators(moved) });
        QVERIFY(line->hasWarnings());
        QCOMPARE(KpTestSupport::readText(sound->container()->path() + QStringLiteral("/warnings_serious.txt")),
                 QString());
        // The attempts keep the book as it is: its layout file is not rewritten.
        if (damage != QLatin1String("layout file missing"))
            QCOMPARE(KpTestSupport::readFile(layout), damaged);
    }
    QCOMPARE(server.calls(), QStringList());

    // Repaired outside the editor: orderable again, its mark gone.
    QVERIFY(repairBook(layout, whole, moved));
    QStringList reached;
    QCOMPARE(orderBy(QStringLiteral("orderinternet"), &reached), QStringList());
    QCOMPARE(reached, QStringList{ QStringLiteral("online wizard") });
    QCOMPARE(KpTestSupport::readText(line->container()->path() + QStringLiteral("/warnings_serious.txt")),
             QString());
    QCOMPARE(line->damage(), QStringList());
    QCOMPARE(server.calls(), QStringList());
}

void TestProductPluginMode::damagedPictureOnTheBooksPages_data()
{
    QTest::addColumn<QString>("damage");     // of the book's own copy of the photo on its pages
    QTest::addColumn<QString>("from");       // the photo was added from: "its file", "the store"
    QTest::addColumn<QString>("original");   // the file it was copied from: "kept", "gone"
    for (const char* from : {"its file", "the store"}) {
        for (const QString& damage : {QStringLiteral("zero"), QStringLiteral("half"), QStringLiteral("same size")}) {
            for (const char* original : {"kept", "gone"})
                QTest::addRow("%s, from %s, original %s", qPrintable(damage), from, original)
                    << damage << from << original;
        }
    }
}

// The book's own copy of a photo on its pages is damaged (cut to 0 bytes or to half, another
// picture of the same size) while the book waits in the cart. Every order (the order button,
// online, on CD) finds it before the wizard: where the file it was copied from (the photo's
// file, or the program's store copy of it, itself made again from its original where needed)
// is still the same, the copy is made again byte for byte and the order goes on; otherwise
// the book is named with the picture in the box, its file under the details, and nothing
// reaches the lab.
void TestProductPluginMode::damagedPictureOnTheBooksPages()
{
    QFETCH(QString, damage);
    QFETCH(QString, from);
    QFETCH(QString, original);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr image = bluePicture();
    QVERIFY(image);
    const QString photoFile = tmp->filePath(QStringLiteral("blue.jpg"));
    const QByteArray photo = KpTestSupport::readFile(photoFile);
    const QString photoPlace = QFileInfo(photoFile).canonicalFilePath();
    const bool fromStore = from == QLatin1String("the store");
    if (fromStore)
        QVERIFY(image->save());
    KpOrderItem* line = makeBook(QStringLiteral("5001"), image);
    QVERIFY(line);
    QString copy;
    QDirIterator it(line->container()->path(), {QStringLiteral("original.*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && copy.isEmpty()) {
        const QString file = it.next();
        if (KpTestSupport::readFile(file) == photo)
            copy = file;
    }
    QVERIFY2(!copy.isEmpty(), "the book holds no copy of the photo");

    QVERIFY(KpTestSupport::damageFile(copy, damage));
    const QByteArray damaged = KpTestSupport::readFile(copy);
    QVERIFY(KpTestSupport::changeOriginal(photoFile, original));
    if (fromStore && original == QLatin1String("gone"))
        QVERIFY(KpTestSupport::damageFile(image->getFullpath(), QStringLiteral("half")));
    const bool kept = original == QLatin1String("kept");
    const QString fault = fromStore
        ? QStringLiteral("The copy of the picture \"blue\" on its pages is damaged and cannot be made again: The "
                         "program's copy of its picture is damaged and cannot be made again, because its original "
                         "file is missing or was changed.")
        : QStringLiteral("The copy of the picture \"blue.jpg\" on its pages is damaged and cannot be made again, "
                         "because its original file is missing or was changed.");
    const QString box = stopBox(1, QStringLiteral("Photo book A4 (cover: hard, pages: 24)"), fault, filesAdvice);
    for (const QString& way : {QStringLiteral("button"), QStringLiteral("orderinternet"), QStringLiteral("ordercd")}) {
        QStringList reached;
        if (kept) {
            QCOMPARE(orderBy(way, &reached), QStringList());
            QVERIFY2(!reached.isEmpty(), qPrintable(way));
            QCOMPARE(KpTestSupport::readFile(copy), photo);
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("on a product's pages is damaged")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
            // A copy that leaves the book without its picture (none, or a small one in its place)
            // also makes the book's trial refuse it as too small: the box tells the picture, the
            // cause, alone.
            QCOMPARE(orderBy(way, &reached), QStringList{box});
            QCOMPARE(reached, QStringList());
            QCOMPARE(boxDetails(), QStringList{photoPlace});
            QCOMPARE(KpTestSupport::readFile(copy), damaged);
        }
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(server.calls(), QStringList());
}

// A second book put into the cart without pictures ("Photobook is incomplete" > Put in Basket)
// would be refused by the lab's size check only after the whole order wizard, with a box that
// named no line. Every order (the order button, online, on CD), each twice, stops before the
// wizard with a box that names the line; the cart marks it, the order server hears of nothing,
// and the first book is not held against.
void TestProductPluginMode::emptyBookIsStoppedBeforeTheWizardEveryTime()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr image = bluePicture();
    QVERIFY(image);
    KpOrderItem* filled = makeBook(QStringLiteral("5002"), image);
    KpOrderItem* empty = makeBook(QStringLiteral("5002"), KpImagePtr());
    QVERIFY(filled && empty);
    QCOMPARE(cart->rowCount(), 2);

    const QString refusal = QStringLiteral("It holds no picture yet, so its order file would be too "
                                           "small to be accepted: please design it first.");
    const QString box = stopBox(2, KpProductList::instance()->fullProductName(QStringLiteral("5002")), refusal,
                                changeAdvice);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        for (const QString& way : { QStringLiteral("button"), QStringLiteral("orderinternet"),
                                    QStringLiteral("ordercd") }) {
            expectStopped(way, box, empty, refusal);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(empty->hasWarnings());
            QCOMPARE(filled->damage(), QStringList());
        }
    }
    QCOMPARE(server.calls(), QStringList());
}

namespace {

// Records the boxes of the product editor and of the main window (answered with OK) while the
// order files of the cart are made.
QStringList boxesWhile(const std::function<void()>& work)
{
    KpTestSupport::boxTexts().clear();
    boxDetails().clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
        KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        boxDetails() << box->detailedText();
        return box->button(QMessageBox::Ok);
    });
    work();
    QCoreApplication::sendPostedEvents();
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    return KpTestSupport::boxTexts();
}

// The built-in online wizard on the cart, at its sending page as the customer reaches it: the
// order's files are made and sent from there.
void sendFromTheClassicWizard(KpOrder* cart)
{
    KpWizardFactory factory;
    std::unique_ptr<KpNetOrderWizard> wizard(
        static_cast<KpNetOrderWizard*>(factory.createNetOrderWizard(nullptr, cart)));
    QVERIFY(wizard);
    wizard->startRun();
    wizard->show();
    wizard->showPage(wizard->sendScreen());
    wizard->setResult(-1);
    wizard->transmitImages();
    // Nothing of the order can be sent: the wizard does not wait on its sending page, it ends.
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->result(), int(QDialog::Rejected));
}


} // namespace

// A book ordered where its order files cannot be written: on a disc that was full when the book
// was put in the cart (its layout file came out empty) and is full still, or into a folder of the
// order's files that cannot be written though its disc has room (a write-protected data folder;
// here a file stands where that folder belongs). The product editor is not asked for its order
// files: the customer sees one box with the cause and what to do, the run stops as for any lack
// of space, and nothing of a CD attempt stays on the desktop.
void TestProductPluginMode::bookOrderedWhereItsFilesCannotBeWrittenGivesOneBox_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("fullDisc");
    QTest::newRow("full disc, online") << QStringLiteral("online") << true;
    QTest::newRow("full disc, CD") << QStringLiteral("CD") << true;
    QTest::newRow("write-protected, online") << QStringLiteral("online") << false;
    QTest::newRow("write-protected, CD") << QStringLiteral("CD") << false;
}

void TestProductPluginMode::bookOrderedWhereItsFilesCannotBeWrittenGivesOneBox()
{
    QFETCH(QString, road);
    QFETCH(bool, fullDisc);
    KpDemoServerProcess server;
    KpOrderItem* book = bookAndLab(server);
    if (!book)
        return;
    if (fullDisc)
        QVERIFY(KpTestSupport::writeFile(book->container()->path() + QStringLiteral("/layout.xml"), QByteArray()));
    KpOrder::setFreeSpaceProvider([fullDisc](const QString&, double& total, double& free) {
        total = fullDisc ? 1e9 : 1e10;
        free = fullDisc ? 1000.0 : 1e9;
        return true;
    });
    auto spaceAgain = qScopeGuard([] { KpOrder::setFreeSpaceProvider({}); });
    const QString copies = QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
    QString error;
    const QStringList boxes = boxesWhile([&] {
        if (!fullDisc) {
            QVERIFY(QDir(copies).removeRecursively());
            QVERIFY(KpTestSupport::writeFile(copies, "a file where the folder of the order's files belongs"));
        }
        if (road == QLatin1String("online")) {
            QVERIFY(cart->createOptimizedImages(nullptr, &error));
        } else {
            KpCDOrderCollector collector(cart);
            QVERIFY(collector.makeSourceDir());
            QCOMPARE(collector.prepareCDBurn(nullptr), QStringList());
            QCOMPARE(collector.failure(), KpCDOrderCollector::NoDiscSpace);
            QVERIFY(!QFileInfo::exists(collector.sourceDir()));
        }
        if (!fullDisc) {
            QFile::remove(copies);
            QDir().mkpath(copies);
        }
    });
    // A full disc on the CD road names the data folder where the copies are made.
    const QString root = KpPLUGIN::KpMessageText::escaped(QDir(KpConfig::instance()->rootDirectory()).absolutePath());
    const QString expected = fullDisc && road == QLatin1String("CD")
        ? "Writing failed.|<qt>An error occured during writing to hard disk.<br>Please check if there is some "
          "space left on your hard disk.<br><br>There is not enough free disc space in the program's data "
          "folder " + root + ", where the copies of your pictures for the CD are made. Please free some disc "
          "space on that drive (for example by deleting files you no longer need and emptying the waste "
          "basket), then write the CD again: the addresses and choices you entered are kept.</qt>"
        : fullDisc
        ? KpTestSupport::noDiscSpaceBox(0)
        : "The order cannot be prepared.|<qt>The program cannot write the files of your order into the "
          "folder " + copies + " (the data folder may be write-protected). Please cancel your order, make "
          "sure that the program can write to its data folder, and try again.</qt>";
    QCOMPARE(boxes, QStringList{ expected });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// A book the product editor cannot make for the lab without a word of its own (its order file
// cannot take the place of what stands there), or whose editor cannot be loaded at all (its
// library gone from the plug-in folders): one box names the line, the reason and what to do,
// online and in the built-in wizard; the lab is given the plain reason, never a code that asks
// for a restart; the book stays in the cart unmarked. Twice: the second attempt says the same.
// (On CD the editor writes into a folder of the line's own, which nothing can stand in: the CD
// tests make the editor fail there.)
void TestProductPluginMode::bookTheEditorCannotMakeGivesOneBox_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("its file cannot be made, online") << QStringLiteral("online") << true;
    QTest::newRow("its file cannot be made, classic online") << QStringLiteral("classic online") << true;
    QTest::newRow("editor not loaded, online") << QStringLiteral("online") << false;
    QTest::newRow("editor not loaded, classic online") << QStringLiteral("classic online") << false;
}

void TestProductPluginMode::bookTheEditorCannotMakeGivesOneBox()
{
    QFETCH(QString, road);
    QFETCH(bool, loaded);
    KpDemoServerProcess server;
    KpOrderItem* book = bookAndLab(server);
    if (!book)
        return;
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5001"));
    QVERIFY(!name.isEmpty());
    const QString copies = QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
    const QString folder = book->container()->path();
    QStringList inTheWay;
    if (!loaded) {
        // The editor is not loaded now (the book was left), and its library is nowhere.
        QVERIFY(KpPlugin::loadedPlugins().isEmpty());
        for (const QString& plugins : { PluginTest::installedPlugins(), PluginTest::programPlugins() }) {
            QDirIterator it(plugins + QStringLiteral("/Kpfun"), { QStringLiteral("*.so*"), QStringLiteral("*.dylib") },
                            QDir::Files);
            while (it.hasNext())
                QVERIFY(QFile::remove(it.next()));
        }
    } else {
        // A folder stands where the book's order file is to be written.
        const QString prefix = QFileInfo(folder).fileName().replace(QLatin1Char('.'), QLatin1Char('_'));
        for (const char* file : { "_all.pdf", "_layer.pdf" }) {
            inTheWay << copies + QLatin1Char('/') + prefix + QLatin1String(file);
            QVERIFY(QDir().mkpath(inTheWay.last() + QStringLiteral("/in the way")));
        }
    }
    auto clear = qScopeGuard([inTheWay] {
        for (const QString& path : inTheWay)
            QDir(path).removeRecursively();
    });
    const QString reason = loaded
        ? QStringLiteral("the product editor could not make its files for the lab.<br><br>Please quit the "
                         "program, start it again and order again. If this happens again, open the product in "
                         "the shopping cart, check it and put it into the shopping cart again, or send a "
                         "problem report.")
        : QStringLiteral("the product editor it was made with could not be loaded (it is missing, damaged or "
                         "older than the product needs).<br><br>Please install the program again, so that its "
                         "product editor is complete, then start it and order again. Your product is kept.");
    const QString box =
        QStringLiteral("Order not sent.|<qt>The product \"%1\" of line 1 could not be prepared for sending: %2<br><br>"
                       "Your order was not sent and is cancelled at the lab; your shopping cart is kept.</qt>")
            .arg(name, reason);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QString error;
        const QStringList boxes = boxesWhile([&] {
            if (road == QLatin1String("online")) {
                QVERIFY(!cart->createOptimizedImages(nullptr, &error));
                QVERIFY(cart->refusedLinesTold());
            } else {
                sendFromTheClassicWizard(cart);
                if (QTest::currentTestFailed())
                    return;
                QVERIFY(cart->refusedLinesTold());
            }
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxes == QStringList{ box }, qPrintable(boxes.join(QStringLiteral("\n----\n"))));
        if (road == QLatin1String("online")) {
            QCOMPARE(error, QStringLiteral("The product \"%1\" of line 1 could not be prepared for sending (%2).")
                                .arg(name, loaded ? QStringLiteral("restart:unremovable_File_pdf")
                                                  : QStringLiteral("editor not loaded")));
        }
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(book->damage(), QStringList());
    }
    QCOMPARE(server.calls(), QStringList());
}

// "Put in Basket" of a new book while the disc takes no more bytes (every write of a file beyond
// its first 100 bytes fails): in the real editor the book's layout file on disc is the one saved
// before, and the editor stays open with the book, which is not handed over.
void TestProductPluginMode::bookPutInBasketOnAFullDiscStaysInTheEditor()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpConfig::instance()->setInDeamonMode(true);
    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("5001"), true, &opened);
    QVERIFY(opened);
    mode->addFiles({ bluePicture()->getInternalName() });
    const QString layout = line->container()->path() + QStringLiteral("/layout.xml");
    const QByteArray saved = KpTestSupport::readFile(layout);
    QVERIFY(saved.size() > 100);
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    // The plug-in's own boxes close themselves here; the box's title and text are asserted
    // against the editor's document (tst_KpComplexProduct).
    bool ended = true;
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] { ended = editor->endEdit(false); }));
    QCoreApplication::sendPostedEvents(window);
    QVERIFY(!ended);
    QCOMPARE(KpTestSupport::readFile(layout), saved);
    QCOMPARE(mode->editedLine(), line);
    QCOMPARE(KpPlugin::activePlugin(), editor);
}

// A new book whose first save met a full disc has no layout file: once there is room again,
// "Put in Basket" writes it (the basket never gets a book whose design is only in memory).
void TestProductPluginMode::bookNotSavedWhenMadeIsSavedWhenPutInBasket()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpConfig::instance()->setInDeamonMode(true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    bool opened = false;
    KpOrderItem* line = nullptr;
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] { line = newLine(QStringLiteral("5001"), true, &opened); }));
    QVERIFY(opened);
    QVERIFY(line);
    const QString layout = line->container()->path() + QStringLiteral("/layout.xml");
    QVERIFY2(KpTestSupport::readFile(layout).size() < 100, "the first save met the full disc");
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);
    editor->endEdit(false);
    QCoreApplication::sendPostedEvents(window);
    const QByteArray written = KpTestSupport::readFile(layout);
    QVERIFY2(written.size() > 100, written.constData());
}

// A new book given a title while the disc takes no more bytes: no cut or empty title file is
// left, and once there is room again "Put in Basket" writes the title the customer gave.
void TestProductPluginMode::titleGivenOnAFullDiscIsWrittenWhenPutInBasket()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpConfig::instance()->setInDeamonMode(true);
    // Its file is longer than the 100 bytes the full disc takes of a file.
    const QString title = QStringLiteral("Sommerferien an der Müritz mit Oma, Opa und den Kindern, "
                                         "Juli und August 2026, mit dem Boot auf dem See");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    bool opened = false;
    KpOrderItem* line = nullptr;
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] { line = newLine(QStringLiteral("5001"), true, &opened, title); }));
    QVERIFY(opened);
    QVERIFY(line);
    const QString titleFile = line->container()->path() + QStringLiteral("/title.xml");
    QVERIFY2(!QFileInfo::exists(titleFile), KpTestSupport::readFile(titleFile).constData());
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);
    // Put in Basket saves the book first; what it does after that with an empty book is not
    // asked here.
    editor->endEdit(false);
    QCoreApplication::sendPostedEvents(window);
    QDomDocument document;
    QVERIFY(document.setContent(KpTestSupport::readFile(titleFile)));
    QCOMPARE(document.documentElement().firstChildElement(QStringLiteral("title")).text(), title);
}

namespace {

// Records every message box shown while work runs, the editor's own (its library keeps its
// own copy of the box) and the program's alike, as "text|informative text", and answers them
// in turn with the buttons captioned answers, the last answer staying for the boxes after it;
// a box without that button is answered with OK, else with Escape. patience: a box counts only
// once it has been shown that long (milliseconds), so one that closes by itself before (a box
// shown in server mode at no click of the customer) is not recorded.
QStringList shownBoxesWhile(const std::function<void()>& work, QStringList answers = QStringList(),
                            int patience = 0)
{
    QStringList shown;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&shown, &answers, patience] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("kpRecorded").toBool())
            return;
        if (patience > 0) {
            if (!box->property("kpSeen").isValid()) {
                box->setProperty("kpSeen", QDateTime::currentMSecsSinceEpoch());
                return;
            }
            if (QDateTime::currentMSecsSinceEpoch() - box->property("kpSeen").toLongLong() < patience)
                return;
        }
        box->setProperty("kpRecorded", true);
        shown << box->text() + QLatin1Char('|') + box->informativeText();
        const QString answer = answers.size() > 1 ? answers.takeFirst() : answers.value(0);
        QAbstractButton* choice = box->button(QMessageBox::Ok);
        for (QAbstractButton* button : box->buttons()) {
            if (!answer.isEmpty() && button->text() == answer)
                choice = button;
        }
        if (choice)
            QMetaObject::invokeMethod(choice, "click", Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    });
    watch.start();
    work();
    QCoreApplication::sendPostedEvents();
    return shown;
}


} // namespace

// A book whose own folder cannot be written while the folder of the order's files can (a
// folder stands where the book's product file belongs; a write-protected book folder fails
// alike). Ordered online, from the built-in online wizard's sending page or on CD, none of its
// order files is made, and one box names the book, says what stops it and what to do (not the
// editor's box, whose editor is not open), the second attempt alike; nothing is sent and
// nothing of a CD attempt stays on the desktop. Once the folder can be written, the order's
// files are made without a box.
void TestProductPluginMode::bookWhoseFolderCannotBeWrittenIsNotOrdered_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("online") << QStringLiteral("online");
    QTest::newRow("classic online") << QStringLiteral("classic online");
    QTest::newRow("CD") << QStringLiteral("CD");
}

void TestProductPluginMode::bookWhoseFolderCannotBeWrittenIsNotOrdered()
{
    QFETCH(QString, road);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpOrderItem* book = makeBook(QStringLiteral("5002"), grainPicture());
    QVERIFY(book);
    const QString folder = book->container()->path();
    const QString productFile = folder + QStringLiteral("/productid.txt");
    QVERIFY(QFile::remove(productFile));
    QVERIFY(QDir().mkpath(productFile + QStringLiteral("/in the way")));
    const QString copies = QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
    // The book's order files begin with its folder's name.
    const QString prefix = QFileInfo(folder).fileName().replace(QLatin1Char('.'), QLatin1Char('_'));
    auto bookFiles = [&] {
        QStringList found;
        QDirIterator it(copies, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).fileName().startsWith(prefix))
                found << file;
        }
        return found;
    };
    QString error;
    bool made = false;
    // One attempt to make the order's files by the road; made: they were.
    auto order = [&](bool classicWizard) {
        error.clear();
        made = false;
        if (road == QLatin1String("CD")) {
            KpCDOrderCollector collector(cart);
            QVERIFY(collector.makeSourceDir());
            const QStringList files = collector.prepareCDBurn(nullptr);
            made = !files.isEmpty() && files.first() != QLatin1String("abord_on_error");
            if (made) {
                QVERIFY2(files.filter(prefix).size() == 1, qPrintable(files.join(QLatin1Char(' '))));
                collector.cleanupAfterBurn(files, false);
            } else {
                QCOMPARE(collector.failure(), KpCDOrderCollector::OrderFilesRefused);
                error = collector.pluginMessage();
                QVERIFY(!QFileInfo::exists(collector.sourceDir()));
            }
        } else if (classicWizard) {
            sendFromTheClassicWizard(cart);
            if (QTest::currentTestFailed())
                return;
            // The editor's code does not reach a box.
            QVERIFY(cart->refusedLinesTold());
        } else {
            made = cart->createOptimizedImages(nullptr, &error);
        }
    };
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5002"));
    const QString box =
        QStringLiteral("The product cannot be prepared for the order.|The program cannot save the "
                       "product in its folder %1, so its order files were not made: the folder or a "
                       "file in it may be write-protected, or there is not enough free disc space. "
                       "The order was stopped. Please make sure that the program can write to that "
                       "folder and that there is free disc space, then order again. It is the "
                       "product \"%2\" in line 1 of the shopping cart.")
            .arg(QDir::toNativeSeparators(folder), name);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const QStringList shown = shownBoxesWhile([&] { order(road == QLatin1String("classic online")); });
        QVERIFY2(shown == QStringList{ box }, qPrintable(shown.join(QStringLiteral("\n----\n"))));
        if (road != QLatin1String("classic online"))
            QCOMPARE(error, QStringLiteral("product_not_saved"));
        QVERIFY(!made);
        QCOMPARE(bookFiles(), QStringList());
        QCOMPARE(book->damage(), QStringList());
    }
    QCOMPARE(server.calls(), QStringList());

    // The folder can be written again: the order's files are made, the book's among them.
    QVERIFY(QDir(productFile).removeRecursively());
    QCOMPARE(shownBoxesWhile([&] { order(false); }), QStringList());
    QVERIFY2(made, qPrintable(error));
    QCOMPARE(KpTestSupport::readFile(productFile), QByteArray("5002\n"));
    if (road != QLatin1String("CD"))
        QCOMPARE(bookFiles().size(), 1);
}

// "Save selected page as Page Template" while the disc takes no more bytes: the template is not
// saved, nothing half-made is left among the customer's templates, and one box says why and
// what to do (before, nothing was said at all).
void TestProductPluginMode::pageTemplateOnAFullDiscIsToldInOneBox()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    bool opened = false;
    KpConfig::instance()->setInDeamonMode(true);
    newLine(QStringLiteral("5001"), true, &opened);
    QVERIFY(opened);
    mode->addFiles({ bluePicture()->getInternalName() });
    KpConfig::instance()->setInDeamonMode(false);
    // The editor's widget in the mode's page: its action behind the page browser's button
    // (this program core makes no buttons for the editor).
    QVERIFY(mode->page()->layout() && mode->page()->layout()->count() == 1);
    QWidget* editorWidget = mode->page()->layout()->itemAt(0)->widget();
    QVERIFY(editorWidget);
    const QString own = PluginTest::installedPlugins() + QStringLiteral("/Kpfun/Resources/pagetemplates");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("createTemplate --- WARNING: cannot")));
    QStringList boxes;
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] { boxes = shownBoxesWhile([&] {
        QVERIFY(QMetaObject::invokeMethod(editorWidget, "createTemplate"));
    }); }));
    QCOMPARE(boxes, QStringList{ QStringLiteral(
                        "Template not saved.|The template could not be saved: there is not enough "
                        "free disc space in the data folder, or its files could not be written. "
                        "Your product stays as it is. Please free some disc space and then save the "
                        "template again.") });
    QDirIterator made(own, { QStringLiteral("template.xml") }, QDir::Files, QDirIterator::Subdirectories);
    QStringList templates;
    while (made.hasNext()) {
        const QString path = made.next();
        if (path.contains(QLatin1String("/own/")))
            templates << path;
    }
    QCOMPARE(templates, QStringList());
}

namespace {

// The editor's box for a product that cannot be written when it is left, for the folder.
// Dismissed: changes already written that the disc keeps in the files, said as such.
QString productNotWrittenOnLeaving(const QString& folder, bool dismissed = false)
{
    const QString ending = dismissed
        ? QStringLiteral(": the product's files then go back to their state before the dismissed changes. If you "
                         "end without saving, the product's files keep the changes you dismissed, as they were "
                         "last saved.</qt>")
        : QStringLiteral(", or end without saving: the product then keeps the state it was last saved in, and "
                         "the changes since are lost.</qt>");
    return QStringLiteral("Product not saved.|<qt>The product could not be saved: its files could not be written "
                          "in the folder %1.<br><br>Please make sure that the program may write into that folder "
                          "and click \"Try again\"")
               .arg(KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(folder)))
        + ending;
}

} // namespace

// A book opened from its cart line and changed (the change written), then dismissed while the
// disc takes no more bytes: its dismissed state cannot be written. One box says why and what
// to do, with "Try again", "End without saving" and Cancel: Cancel keeps the book in the
// editor, a second leave on the full disc ends without saving (the book keeps its last saved
// state), or, with room again, leaving writes the dismissed book.
void TestProductPluginMode::bookDismissedOnAFullDiscCanBeLeft_data()
{
    QTest::addColumn<bool>("roomAgain");
    QTest::newRow("end without saving on the full disc") << false;
    QTest::newRow("room again: the dismissed book is written") << true;
}

void TestProductPluginMode::bookDismissedOnAFullDiscCanBeLeft()
{
    QFETCH(bool, roomAgain);
    KpDemoServerProcess server;
    KpOrderItem* line = bookAndLab(server);
    if (!line)
        return;
    const QString layout = line->container()->path() + QStringLiteral("/layout.xml");
    const QByteArray made = KpTestSupport::readFile(layout);
    KpConfig::instance()->setInDeamonMode(true);
    QVERIFY(mode->editOrderItem(line, nullptr));
    mode->setFreshlyCreated(false);
    mode->addFiles({ grainPicture()->getInternalName() });
    KpConfig::instance()->setInDeamonMode(false);
    const QByteArray changed = KpTestSupport::readFile(layout);
    QVERIFY(changed != made);
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);
    const QString notSaved = productNotWrittenOnLeaving(QDir(line->container()->path()).absolutePath(), true);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    bool ended = true;
    QStringList boxes;
    // Dismissed, then Cancel in the box: the book stays, its file as it was.
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] {
        boxes = shownBoxesWhile([&] { ended = editor->endEdit(true); }, { QStringLiteral("Dismiss changes") });
    }));
    QCoreApplication::sendPostedEvents(window);
    QCOMPARE(boxes, (QStringList{ QStringLiteral("Dismiss changes.|Do you really want to dismiss all changes?"),
                                  notSaved }));
    QVERIFY(!ended);
    QCOMPARE(mode->editedLine(), line);
    QCOMPARE(KpPlugin::activePlugin(), editor);
    QCOMPARE(KpTestSupport::readFile(layout), changed);

    if (roomAgain) {
        boxes = shownBoxesWhile([&] { ended = editor->endEdit(true); }, { QStringLiteral("Dismiss changes") });
        QCoreApplication::sendPostedEvents(window);
        QCOMPARE(boxes, QStringList());
        QVERIFY(ended);
        QCOMPARE(mode->editedLine(), nullptr);
        QCOMPARE(KpTestSupport::readFile(layout), made);
        return;
    }
    // Still full: the same one box, and "End without saving" leaves the editor; the book keeps
    // the state last written, the dismissed change, as the box says.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left without the last changes")));
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] {
        boxes = shownBoxesWhile([&] { ended = editor->endEdit(true); }, { QStringLiteral("End without saving") });
    }));
    QCoreApplication::sendPostedEvents(window);
    QCOMPARE(boxes, QStringList{ notSaved });
    QVERIFY(ended);
    QCOMPARE(mode->editedLine(), nullptr);
    QCOMPARE(KpTestSupport::readFile(layout), changed);
}

// A book whose changes never reached its file (the disc was full from the moment it was opened)
// is left when its changes are dismissed: its file holds it as it was opened, which is what the
// customer asked for. No second box, and the editor does not hold the program.
void TestProductPluginMode::bookChangedOnlyOnAFullDiscIsLeftWhenDismissed()
{
    KpDemoServerProcess server;
    KpOrderItem* line = bookAndLab(server);
    if (!line)
        return;
    const QString layout = line->container()->path() + QStringLiteral("/layout.xml");
    const QByteArray made = KpTestSupport::readFile(layout);
    KpProductPluginInterface* editor = nullptr;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    KpConfig::instance()->setInDeamonMode(true);
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] {
        QVERIFY(mode->editOrderItem(line, nullptr));
        mode->setFreshlyCreated(false);
        editor = KpPlugin::activePlugin();
        QVERIFY(editor);
        // A text frame: a change of the book alone (no file to copy), whose save the full
        // disc refuses.
        QVERIFY(mode->page()->layout() && mode->page()->layout()->count() == 1);
        QWidget* editorWidget = mode->page()->layout()->itemAt(0)->widget();
        QVERIFY(editorWidget);
        QVERIFY(QMetaObject::invokeMethod(editorWidget, "addTextFrame"));
    }));
    KpConfig::instance()->setInDeamonMode(false);
    QCOMPARE(KpTestSupport::readFile(layout), made);
    bool ended = false;
    QStringList boxes;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KpComplexProduct::save: write\\(\\) failed")));
    QVERIFY(KpTestSupport::onAFullDisc(100, [&] {
        boxes = shownBoxesWhile([&] { ended = editor->endEdit(true); }, { QStringLiteral("Dismiss changes") });
    }));
    QCoreApplication::sendPostedEvents(window);
    QCOMPARE(boxes, QStringList{ QStringLiteral("Dismiss changes.|Do you really want to dismiss all changes?") });
    QVERIFY(ended);
    QCOMPARE(mode->editedLine(), nullptr);
    QCOMPARE(KpTestSupport::readFile(layout), made);
}

// Server mode (the program serves the core API), a cart book changed while the disc takes no
// more bytes: the change is not in its files. Every way out says so in a box that waits at the
// customer's own click (none for a request of the core API, which hears a failure); the book
// stays in the editor with its change, written once there is room. Dismissed, the files keep
// what they held before the dismissed change.
void TestProductPluginMode::serverModeKeepsAChangeTheFullDiscRefused_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("ends");

    const QString question = QStringLiteral("Dismiss changes.|Do you really want to dismiss all changes?");
    // Filled with the book's folder in the test.
    const QString notWritten = QStringLiteral("%notWritten");
    const QString notSaved = QStringLiteral(
        "Product not saved.|The product could not be saved: there is not enough free disc space in the data "
        "folder, or its files could not be written. The product stays open in the editor as it is now, and its "
        "last saved state is kept. Please free some disc space and then save the product again (for example "
        "with \"Shopping cart\").");
    // Quitting says first that the change is not saved (answered with OK), then asks.
    QTest::newRow("File > Quit, Save as..., Cancel")
        << QStringLiteral("quit") << QStringList{ QString(), QStringLiteral("Save as..."), QStringLiteral("Cancel") }
        << QStringList{ notSaved, question, notWritten } << false;
    QTest::newRow("a queued quit of the button panel")
        << QStringLiteral("queued quit") << QStringList{ QString(), QStringLiteral("Save as..."), QStringLiteral("Cancel") }
        << QStringList{ notSaved, question, notWritten } << false;
    // A request of the core API while the Quit question waits for the customer: refused, the
    // editing goes on behind the question, and Cancel keeps the change.
    QTest::newRow("closeSession while the Quit question is open")
        << QStringLiteral("closeSession in quit") << QStringList{ QString(), QStringLiteral("Cancel") }
        << QStringList{ notSaved, question } << false;
    QTest::newRow("closeSession while the Quit question is open, change written with room")
        << QStringLiteral("closeSession in quit, written") << QStringList{ QStringLiteral("Cancel") }
        << QStringList{ question } << false;
    QTest::newRow("undo while the Quit question is open, change written with room")
        << QStringLiteral("undo in quit, written") << QStringList{ QStringLiteral("Cancel") }
        << QStringList{ question } << false;
    QTest::newRow("Dismiss")
        << QStringLiteral("dismiss") << QStringList{ QStringLiteral("Dismiss changes") }
        << QStringList{ question } << true;
    QTest::newRow("Dismiss of a change written with room")
        << QStringLiteral("dismiss written") << QStringList{ QStringLiteral("Dismiss changes") }
        << QStringList{ question } << true;
    // Dismissed when the disc has filled since the change was written: the state before it
    // cannot be written, which one box says, with what the files hold at each answer. Try
    // again once there is room writes it; ended without it, the files keep the dismissed change.
    const QString dismissedNotWritten = QStringLiteral("%dismissedNotWritten");
    QTest::newRow("Dismiss of a change written with room, then the disc full, Try again with room")
        << QStringLiteral("dismiss written, then full, room")
        << QStringList{ QStringLiteral("Dismiss changes"), QStringLiteral("Try again") }
        << QStringList{ question, dismissedNotWritten } << true;
    QTest::newRow("Dismiss of a change written with room, then the disc full, End without saving")
        << QStringLiteral("dismiss written, then full")
        << QStringList{ QStringLiteral("Dismiss changes"), QStringLiteral("End without saving") }
        << QStringList{ question, dismissedNotWritten } << true;
    QTest::newRow("the editor's Shopping cart")
        << QStringLiteral("cart") << QStringList() << QStringList{ notSaved } << false;
    QTest::newRow("closeSession of the core API")
        << QStringLiteral("closeSession") << QStringList() << QStringList() << false;
}

void TestProductPluginMode::serverModeKeepsAChangeTheFullDiscRefused()
{
    QFETCH(QString, road);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, ends);
    KpDemoServerProcess server;
    KpOrderItem* line = bookAndLab(server);
    if (!line)
        return;
    const QString layout = line->container()->path() + QStringLiteral("/layout.xml");
    // The application object's record of the customer's input, as the program keeps it.
    KpCustomersInput::Tracker input(qApp);
    auto forget = qScopeGuard([] { qApp->setProperty(KpCustomersInput::property, QVariant()); });
    KpConfig::instance()->setInDeamonMode(true);
    auto daemonOff = qScopeGuard([] { KpConfig::instance()->setInDeamonMode(false); });
    QVERIFY(mode->editOrderItem(line, nullptr));
    mode->setFreshlyCreated(false);
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);
    QVERIFY(mode->page()->layout() && mode->page()->layout()->count() == 1);
    QWidget* editorWidget = mode->page()->layout()->itemAt(0)->widget();
    QVERIFY(editorWidget);
    const QByteArray before = KpTestSupport::readFile(layout);
    // A text frame added on the full disc: its save is refused (its box, shown at no click of
    // the customer, closes by itself).
    // A change written while there is room is dismissed on a disc with room.
    const bool full = !road.contains(QLatin1String("written"));
    const auto onTheDisc = [full](const std::function<void()>& work) {
        if (!full)
            work();
        return !full || KpTestSupport::onAFullDisc(100, work);
    };
    QVERIFY(onTheDisc([&] { QVERIFY(QMetaObject::invokeMethod(editorWidget, "addTextFrame")); }));
    QCOMPARE(KpTestSupport::readFile(layout) == before, full);
    const QByteArray changed = KpTestSupport::readFile(layout);
    for (QString& box : boxes) {
        const QString folder = QDir(line->container()->path()).absolutePath();
        if (box == QLatin1String("%notWritten"))
            box = productNotWrittenOnLeaving(folder);
        else if (box == QLatin1String("%dismissedNotWritten"))
            box = productNotWrittenOnLeaving(folder, true);
    }
    // The disc fills after the change was written; room is made while "Product not saved."
    // waits, before its "Try again" is clicked.
    std::optional<KpTestSupport::FullDisc> filledSince;
    if (road.contains(QLatin1String("then full"))) {
        filledSince.emplace(100);
        QVERIFY(filledSince->isFull());
    }
    QTimer room;
    room.setInterval(10);
    QObject::connect(&room, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->text() == QLatin1String("Product not saved."))
            filledSince->makeRoom();
    });
    if (road.endsWith(QLatin1String(", room")))
        room.start();

    bool ended = !ends;
    KpReturnCode rc(0, QStringLiteral("OK"));
    QStringList shown;
    // A request of the core API that comes while the Quit question is open (it runs in the
    // question's loop, as a served request does); whether the editing went on behind it.
    const QString during = road.contains(QLatin1String(" in quit")) ? road.section(QLatin1Char(' '), 0, 0) : QString();
    bool sent = false;
    bool editingWentOn = false;
    QTimer request;
    request.setInterval(10);
    QObject::connect(&request, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (sent || !box || !box->isVisible() || box->text() != QLatin1String("Dismiss changes."))
            return;
        sent = true;
        const KpCustomersInput::ServedRequest served;
        QList<int> groups;
        if (during == QLatin1String("closeSession"))
            KpCoreAPI::instance()->closeSession(QString(), rc);
        else
            KpCoreAPI::instance()->undo(rc, groups);
        editingWentOn = KpPlugin::activePlugin() == editor && mode->editedLine() == line;
    });
    if (!during.isEmpty())
        request.start();
    QVERIFY(onTheDisc([&] {
        shown = shownBoxesWhile([&] {
            if (road == QLatin1String("closeSession")) {
                const KpCustomersInput::ServedRequest request;
                KpCoreAPI::instance()->closeSession(QString(), rc);
                ended = !KpPlugin::activePlugin();
                return;
            }
            if (road == QLatin1String("queued quit")) {
                {
                    const KpCustomersInput::Continued click(true);
                    KpLumoraController::instance()->genericFunction(QStringLiteral("quit"));
                }
                QTest::qWait(100);
                ended = mode->editedLine() == nullptr;
                return;
            }
            const KpCustomersInput::Continued click(true);
            if (road == QLatin1String("quit") || !during.isEmpty())
                ended = window->close();
            else
                ended = editor->endEdit(road.startsWith(QLatin1String("dismiss")));
        }, answers, 300);
    }));
    room.stop();
    filledSince.reset();
    QCoreApplication::sendPostedEvents(window);
    QCOMPARE(shown, boxes);
    QCOMPARE(ended, ends);
    if (road == QLatin1String("closeSession"))
        QCOMPARE(rc.first, 20155);
    if (!during.isEmpty()) {
        QVERIFY(sent);
        QCOMPARE(rc, during == QLatin1String("closeSession")
                         ? KpReturnCode(20155, QStringLiteral("cpr could not be saved"))
                         : KpReturnCode(20500, QStringLiteral("undo failed")));
        QVERIFY(editingWentOn);
        QVERIFY(!KpCoreAPI::instance()->quitRequested());
    }
    if (ends) {
        // Dismissed: the files hold what they held before the dismissed change; ended without
        // saving on the full disc, the dismissed change, as the box said.
        QCOMPARE(mode->editedLine(), nullptr);
        QCOMPARE(KpTestSupport::readFile(layout),
                 answers.contains(QLatin1String("End without saving")) ? changed : before);
        if (answers.contains(QLatin1String("End without saving")))
            QVERIFY(changed != before);
        return;
    }
    QCOMPARE(mode->editedLine(), line);
    QCOMPARE(KpPlugin::activePlugin(), editor);
    // The change is kept: pending on the full disc, in the files where there was room.
    QCOMPARE(KpTestSupport::readFile(layout) == before, full);
    // With room again the change kept in the editor reaches the book's files.
    QVERIFY(mode->writePendingChanges());
    QVERIFY(KpTestSupport::readFile(layout) != before);
}

// "Add all" in the editor's picture tab on a full disc (every file beyond its first 100 kB
// fails): the real editor copies the first picture into the book, finds no room and stops
// there with one box that says so, names the picture and what to do; no second box follows,
// neither the general "could not be copied" nor the shopping cart's.
void TestProductPluginMode::picturesAddedOnAFullDiscAreToldInOneBox()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpConfig::instance()->setInDeamonMode(true);
    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("5001"), true, &opened);
    QVERIFY(opened);
    QVERIFY(line);
    const KpImagePtr grain = grainPicture();
    const KpImagePtr blue = bluePicture();
    QVERIFY(grain && blue);
    const QString grainPath = grain->getFullpath();
    QVERIFY(QFileInfo(grainPath).size() > 100000);
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    QStringList boxes;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not create")));
    QVERIFY(KpTestSupport::onAFullDisc(100000, [&] {
        boxes = shownBoxesWhile([&] {
            mode->addFiles({ grain->getInternalName(), blue->getInternalName() });
            QTest::qWait(200);
        });
    }));
    QCOMPARE(boxes,
             QStringList{ QStringLiteral("No free disc space available.|<qt>The picture<br><b>") + grainPath
                          + QStringLiteral("</b><br>could not be copied into your product, because there is "
                                           "no free disc space left in the program's data folder.<br><br>"
                                           "This picture and the ones after it were not placed; the "
                                           "pictures placed before stay in the product.<br><br>Please "
                                           "free some disc space on that drive (for example by deleting "
                                           "files you no longer need and emptying the waste basket), "
                                           "then add the pictures that were left out again.</qt>") });
    // With room again the same pictures are taken.
    boxes = shownBoxesWhile([&] {
        mode->addFiles({ grain->getInternalName(), blue->getInternalName() });
        QTest::qWait(200);
    });
    QCOMPARE(boxes, QStringList());
}

// Two 36-page books with a 1200 x 900 picture on the cover each, beside a filled book: the lab
// would refuse their order files as too small. The first order already stops before any wizard
// (the order button, online, on CD), with one box that names both books and says to change them;
// the filled book is not held against, and the order server hears of nothing: no order opened,
// no payment authorised. The second attempt alike.
void TestProductPluginMode::smallBooksAreStoppedAtTheFirstOrder_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("order button") << "button";
    QTest::newRow("online") << "orderinternet";
    QTest::newRow("CD") << "ordercd";
}

void TestProductPluginMode::smallBooksAreStoppedAtTheFirstOrder()
{
    QFETCH(QString, way);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr coverImage = plainPicture(QStringLiteral("cover.jpg"), QSize(1200, 900), QColor(60, 140, 200));
    QVERIFY(coverImage);
    KpOrderItem* filled = filledBook();
    KpOrderItem* first = makeBook(QStringLiteral("5002"), coverImage);
    KpOrderItem* second = makeBook(QStringLiteral("5002"), coverImage);
    QVERIFY(filled && first && second);
    QCOMPARE(cart->rowCount(), 3);
    QCOMPARE(first->damage(), QStringList());
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5002")).toHtmlEscaped();
    const QString refusal = QLatin1String(foretoldRefusal);
    const QString box = QStringLiteral("2 products in your shopping cart cannot be ordered.|<qt>Line 2: &quot;%1&quot;: "
                                       "%2<br>Line 3: &quot;%1&quot;: %2<br><br>The order was not started. Please "
                                       "open these products in the shopping cart and change them as said; their "
                                       "designs are kept.</qt>")
                            .arg(name, refusal);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The first attempt makes each small book on trial, silently (the warning of the size
        // alone); the second finds the kept refusals.
        if (attempt == 1) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
        QStringList reached;
        QCOMPARE(orderBy(way, &reached), QStringList{ box });
        QCOMPARE(reached, QStringList());
        QCOMPARE(first->damage(), QStringList{ refusal });
        QCOMPARE(second->damage(), QStringList{ refusal });
        QVERIFY(first->hasWarnings() && second->hasWarnings());
        QCOMPARE(filled->damage(), QStringList());
    }
    QCOMPARE(server.calls(), QStringList());
}

// A 36-page book with one small picture, beside a filled book of the same product, neither
// with a title: its order file is too small for the lab, which only making it can tell, so the
// first order reaches its wizard and is refused when the order files are made (online, or
// collected for a CD), with the lab's box naming the line. The refusal becomes the line's
// verdict: the cart marks it, and every later order (the order button, online, on CD) stops
// before the wizard with the box that names the line; the filled book is not held against, and
// the order server hears of nothing. Changed in the editor, the book is judged anew.
void TestProductPluginMode::bookRefusedAtOrderTimeIsStoppedBeforeTheNextOrder_data()
{
    addOrderFileRoads();
}

void TestProductPluginMode::bookRefusedAtOrderTimeIsStoppedBeforeTheNextOrder()
{
    QFETCH(QString, road);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr smallImage = plainPicture();
    QVERIFY(smallImage);
    KpOrderItem* filled = filledBook();
    KpOrderItem* book = makeBook(QStringLiteral("5002"), smallImage);
    QVERIFY(filled && book);
    QCOMPARE(cart->rowCount(), 2);
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5002"));

    // Its order files, as the wizard's send page or the CD collection makes them (where a
    // refusal the check before the wizard did not foretell is met).
    QStringList reached;
    QCOMPARE(book->damage(), QStringList());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as its verdict")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is stopped")));
    QString error;
    const QStringList boxes = boxesWhile([&] {
        if (road == QLatin1String("online")) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to create transmit file")));
            QVERIFY(!cart->createOptimizedImages(nullptr, &error));
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be made")));
            KpCDOrderCollector collector(cart);
            QVERIFY(collector.makeSourceDir());
            QCOMPARE(collector.prepareCDBurn(nullptr), QStringList{ QStringLiteral("abord_on_error") });
            QCOMPARE(collector.failure(), KpCDOrderCollector::OrderFilesRefused);
            error = collector.pluginMessage();
        }
    });
    QCOMPARE(error, QStringLiteral("small_PDF_absolute"));
    const QString refusal = QStringLiteral("Its order file was too small to be accepted when it was "
                                           "ordered: please give it more pictures, or pictures of a "
                                           "higher resolution.");
    // One box names the line with its verdict and says to change the book, whose design is kept.
    QCOMPARE(boxes, QStringList{ QStringLiteral("A product in your shopping cart cannot be ordered.|<qt>"
                                                "Line 2: &quot;%1&quot;: %2<br><br>The order was "
                                                "stopped. %3</qt>")
                                     .arg(name, refusal, QLatin1String(changeAdvice)) });
    QCOMPARE(book->damage(), QStringList{ refusal });
    QVERIFY(book->hasWarnings());
    QCOMPARE(filled->damage(), QStringList());

    // Every later order stops before the wizard, the second attempt and the third.
    const QString box = stopBox(2, name, refusal, changeAdvice);
    for (int attempt = 2; attempt <= 3; ++attempt) {
        for (const QString& way : { QStringLiteral("button"), QStringLiteral("orderinternet"),
                                    QStringLiteral("ordercd") }) {
            expectStopped(way, box, book, refusal);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(filled->damage(), QStringList());
        }
    }
    QCOMPARE(server.calls(), QStringList());

    // Changed (its layout file written anew, as the editor saves it), the book is judged anew:
    // made again on trial before the wizard, it is still too small, as the box now foretells.
    const QString layout = book->container()->path() + QStringLiteral("/layout.xml");
    QByteArray changed = KpTestSupport::readFile(layout);
    QVERIFY(!changed.isEmpty());
    changed.append("\n");
    QVERIFY(KpTestSupport::writeFile(layout, changed));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
    expectStopped(QStringLiteral("orderinternet"), stopBox(2, name, QLatin1String(foretoldRefusal), changeAdvice),
                  book, QLatin1String(foretoldRefusal));
    QCOMPARE(server.calls(), QStringList());

    // A refusal kept by an earlier version, below the state of the layout file alone, still
    // holds for the book as it is.
    const QString container = book->container()->path();
    const QString refusalFile = container + QStringLiteral("/order_refusal.txt");
    QVERIFY(KpTestSupport::writeFile(refusalFile, KpPLUGIN::KpVerdictStamp::ofLayout(container)
                                                      + "\nsmall_PDF_foretold\n"));
    expectStopped(QStringLiteral("button"), stopBox(2, name, QLatin1String(foretoldRefusal), changeAdvice),
                  book, QLatin1String(foretoldRefusal));

    // A better picture put in place of the small one, the layout left as it is: the book is made
    // on trial again before the wizard, its order file is large enough now, and the order goes on.
    int replaced = 0;
    QDirIterator it(container, { QStringLiteral("original.*") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString original = it.next();
        if (QImage(original).size() != QSize(400, 266))
            continue;
        QFile::remove(original);
        QVERIFY(QFile::copy(tmp->filePath(QStringLiteral("grain.jpg")), original));
        // Put in place as the editor puts a picture in: with its record of the copy.
        const QString info = QFileInfo(original).absolutePath() + QStringLiteral("/img_info.xml");
        QString record = QString::fromUtf8(KpTestSupport::readFile(info));
        QFile copied(original);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        const QString fingerprint =
            QString::fromLatin1(QCryptographicHash::hash(copied.readAll(), QCryptographicHash::Sha256).toHex());
        record.replace(QRegularExpression(QStringLiteral("<original_bytes>[^<]*</original_bytes>")),
                       QStringLiteral("<original_bytes>%1</original_bytes>").arg(QFileInfo(original).size()));
        record.replace(QRegularExpression(QStringLiteral("<original_sha256>[^<]*</original_sha256>")),
                       QStringLiteral("<original_sha256>%1</original_sha256>").arg(fingerprint));
        QVERIFY(KpTestSupport::writeFile(info, record.toUtf8()));
        ++replaced;
    }
    QCOMPARE(replaced, 1);
    reached.clear();
    QCOMPARE(orderBy(QStringLiteral("button"), &reached), QStringList());
    QCOMPARE(reached, QStringList{ QStringLiteral("online wizard") });
    QCOMPARE(book->damage(), QStringList());
    QVERIFY(!QFileInfo::exists(refusalFile));
}

// A book stopped before the wizard (its pages lost, its picture taken out of its container,
// or refused by the order as too small) keeps its mark while the program runs. Repaired while
// the program is closed, it has no mark when the cart is read at the next start, before any
// order is tried; a book still damaged keeps its mark.
void TestProductPluginMode::bookRepairedWhileClosedIsNotMarkedAtTheNextStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("repaired");
    QTest::newRow("pages lost, put back") << "pages lost" << true;
    QTest::newRow("picture missing, put back") << "picture missing" << true;
    QTest::newRow("too small, changed") << "too small" << true;
    QTest::newRow("pages lost, still lost") << "pages lost" << false;
}

void TestProductPluginMode::bookRepairedWhileClosedIsNotMarkedAtTheNextStart()
{
    QFETCH(QString, damage);
    QFETCH(bool, repaired);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const bool tooSmall = damage == QLatin1String("too small");
    KpImagePtr image = bluePicture();
    if (tooSmall)
        image = plainPicture();
    QVERIFY(image);
    KpOrderItem* line = makeBook(tooSmall ? QStringLiteral("5002") : QStringLiteral("5001"), image);
    QVERIFY(line);
    const QString folder = line->container()->path();
    const QString layout = folder + QStringLiteral("/layout.xml");
    const QByteArray whole = KpTestSupport::readFile(layout);
    QVERIFY(whole.contains("</pagegroup>"));
    QString moved;
    if (damage == QLatin1String("pages lost")) {
        QVERIFY(cutLastPageGroup(layout, whole));
    } else if (damage == QLatin1String("picture missing")) {
        moved = takeOutBluePhoto(folder);
        QVERIFY(!moved.isEmpty());
    } else {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as its verdict")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to create transmit file")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is stopped")));
        QString error;
        boxesWhile([&] { QVERIFY(!cart->createOptimizedImages(nullptr, &error)); });
        QCOMPARE(error, QStringLiteral("small_PDF_absolute"));
    }
    // Stopped before the wizard, and marked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
    QStringList reached;
    QCOMPARE(orderBy(QStringLiteral("orderinternet"), &reached).size(), 1);
    QCOMPARE(reached, QStringList());
    QVERIFY(!line->damage().isEmpty());
    QVERIFY(QFileInfo::exists(QDir(KpConfig::instance()->orderDirectory())
                                  .absoluteFilePath(KpAbstractOrder::currentOrderName())));

    // The program closed, the book repaired.
    cart = KpTestSupport::freshCart();
    if (repaired) {
        // The too small book, changed: another page as its layout file's last change.
        QVERIFY(repairBook(layout, tooSmall ? whole + "\n" : whole, moved));
    }

    // The next start reads the cart.
    QVERIFY(cart->load(QString(), false));
    QCOMPARE(cart->rowCount(), 1);
    KpOrderItem* next = cart->orderItems().first();
    QCOMPARE(QFileInfo(next->container()->path()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    // The red mark is the editor's verdict (the book's other warnings stay as they were).
    QCOMPARE(next->damage().isEmpty(), repaired);
    if (!repaired)
        QVERIFY(next->hasWarnings());
    QCOMPARE(server.calls(), QStringList());
}

// An empty 36-page book put in the basket with the editor's "Put in Basket", and its line
// duplicated in the cart: the two lines hold one design, so they bear one mark, whoever judged
// them last: in the cart, when the program starts again (the cart read anew) and after Open
// Order (a saved cart read), in English and in German. Never ordered, the book is unfinished
// (the warning mark), not refused. Once an order was stopped for it (the lab would refuse its
// order file as too small), the refusal goes with the design: the book and a copy made after
// keep the red mark, told in the program's language, and no box is shown while the cart is read.
void TestProductPluginMode::emptyBookAndItsCopyKeepOneMark_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("stopped");  // an order was stopped for the book before the copy
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("box");   // the stop box, %1 the product's name
    QTest::addColumn<QString>("basket"); // the editor's box at "Put in Basket"
    const QString refusal = QStringLiteral("It holds no picture yet, so its order file would be too "
                                           "small to be accepted: please design it first.");
    const QString ablehnung = QStringLiteral("Es enthält noch kein Bild, daher wäre seine Bestelldatei "
                                             "zu klein, um angenommen zu werden: Bitte gestalten Sie "
                                             "es zuerst.");
    const QString box = QStringLiteral("A product in your shopping cart cannot be ordered.|<qt>Line 1: "
                                       "&quot;%1&quot;: ") + refusal
                        + QStringLiteral("<br><br>The order was not started. ") + QLatin1String(changeAdvice)
                        + QStringLiteral("</qt>");
    const QString kasten = QStringLiteral("Ein Produkt in Ihrem Warenkorb kann nicht bestellt werden.|<qt>"
                                          "Position 1: &quot;%1&quot;: ") + ablehnung
                           + QStringLiteral("<br><br>Die Bestellung wurde nicht begonnen. Bitte öffnen Sie "
                                            "das Produkt im Warenkorb und ändern Sie es wie angegeben; "
                                            "seine Gestaltung bleibt erhalten.</qt>");
    const QString basket = QStringLiteral("Photobook is incomplete.|Back+Spine+Front: Image frame "
                                          "contains no image\nPage 1: Image frame contains no image\n"
                                          "Page 2+3: Image frame contains no image\n\n34 fields not "
                                          "shown\n\n");
    const QString korb = QStringLiteral("Fotobuch ist unvollständig.|Hinten+Rücken+Vorne: Bildbox "
                                        "enthält kein Bild\nSeite 1: Bildbox enthält kein Bild\n"
                                        "Seite 2+3: Bildbox enthält kein Bild\n\nNicht angezeigt "
                                        "wurden 34 weitere Fehler\n\n");
    QTest::newRow("never ordered, English") << "en" << false << refusal << box << basket;
    QTest::newRow("never ordered, German") << "de" << false << ablehnung << kasten << korb;
    QTest::newRow("stopped at an order, German") << "de" << true << ablehnung << kasten << korb;
}

void TestProductPluginMode::emptyBookAndItsCopyKeepOneMark()
{
    QFETCH(QString, language);
    QFETCH(bool, stopped);
    QFETCH(QString, refusal);
    QFETCH(QString, box);
    QFETCH(QString, basket);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpTR::setSourceLanguage(language);
    auto englishAgain = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });

    // The editor's own "Put in Basket", nothing placed in the book.
    {
        KpConfig::instance()->setInDeamonMode(true);
        auto daemonOff = qScopeGuard([] { KpConfig::instance()->setInDeamonMode(false); });
        bool opened = false;
        QVERIFY(newLine(QStringLiteral("5002"), true, &opened, QStringLiteral("Leer")));
        QVERIFY(opened);
    }
    KpProductPluginInterface* editor = KpPlugin::activePlugin();
    QVERIFY(editor);
    bool ended = false;
    // Its one box, "… is incomplete.", answered with "Put in Basket".
    QCOMPARE(shownBoxesWhile([&] { ended = editor->endEdit(false); }), QStringList{ basket });
    QVERIFY(ended);
    QCoreApplication::sendPostedEvents(window);
    QVERIFY(!mode->editedLine());
    QCOMPARE(cart->rowCount(), 1);
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5002"))
                         + QStringLiteral(" (Leer)");
    const QStringList red = stopped ? QStringList{ refusal } : QStringList();
    if (stopped) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
        QStringList reached;
        QCOMPARE(orderBy(QStringLiteral("button"), &reached), QStringList{ box.arg(name.toHtmlEscaped()) });
        QCOMPARE(reached, QStringList());
    }
    // The duplicate icon of the line.
    QVERIFY(cart->duplicateItem(0));
    QCOMPARE(cart->rowCount(), 2);

    // Both lines: the red mark (damage) as the book's design and its orders give it, the
    // warning mark always (the book is unfinished), no box while the cart is read.
    const auto bothLines = [&](const char* when) {
        for (int row = 0; row < 2; ++row) {
            const KpOrderItem* line = cart->orderItems().at(row);
            QVERIFY2(line->damage() == red,
                     qPrintable(QStringLiteral("%1, line %2: %3").arg(QLatin1String(when)).arg(row + 1)
                                    .arg(line->damage().join(QLatin1Char('|')))));
            QVERIFY2(line->hasWarnings(), when);
        }
    };
    bothLines("in the cart");
    if (QTest::currentTestFailed())
        return;

    // The program started again: the cart is read anew, in the same language.
    QVERIFY(cart->save(QString()));
    QVERIFY(cart->save(QStringLiteral("Zwei Bücher")));
    cart = KpTestSupport::freshCart();
    QCOMPARE(boxesWhile([&] { QVERIFY(cart->load(QString(), false)); }), QStringList());
    QCOMPARE(cart->rowCount(), 2);
    bothLines("after a start");
    if (QTest::currentTestFailed())
        return;

    // Order > Open Order, the saved cart in place of the current one.
    QCOMPARE(boxesWhile([&] { QVERIFY(cart->load(QStringLiteral("Zwei Bücher"), true)); }), QStringList());
    QCOMPARE(cart->rowCount(), 2);
    bothLines("after Open Order");
    QCOMPARE(server.calls(), QStringList());
}

// Two 36-page books with one small picture each, beside a filled book, one of them titled
// "Ferien %1". One attempt to make the order files (online, from the built-in online wizard's
// sending page, or collected for a CD) judges every line: both books are named and marked
// together, in one box that says to change them (the only box), and the filled book is not held
// against. Every later order stops before the wizard with one box naming both, in the language
// the program speaks then (German after English, also in a program started again in German).
// The editor's own box names the titled book with its title as it stands.
void TestProductPluginMode::booksRefusedAtOrderTimeAreNamedTogether_data()
{
    addOrderFileRoads();
}

void TestProductPluginMode::booksRefusedAtOrderTimeAreNamedTogether()
{
    QFETCH(QString, road);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr smallImage = plainPicture();
    QVERIFY(smallImage);
    KpOrderItem* filled = filledBook();
    KpOrderItem* titled = makeBook(QStringLiteral("5002"), smallImage);
    KpOrderItem* plain = makeBook(QStringLiteral("5002"), smallImage);
    QVERIFY(filled && titled && plain);
    QCOMPARE(cart->rowCount(), 3);
    QVERIFY(KpTestSupport::writeFile(titled->container()->path() + QStringLiteral("/title.xml"),
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<product><title>Ferien %1</title></product>\n"));
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5002"));
    const QString titledName = name + QStringLiteral(" (Ferien %1)");

    // Both books are made and refused in the one attempt (where a refusal the check before the
    // wizard did not foretell is met).
    QStringList reached;
    for (int book = 0; book < 2; ++book) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as its verdict")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is stopped")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(road == QLatin1String("CD")
                                                    ? QStringLiteral("could not be made")
                                                    : QStringLiteral("failed to create transmit file")));
    }
    QString error;
    const QStringList boxes = boxesWhile([&] {
        if (road == QLatin1String("online")) {
            QVERIFY(!cart->createOptimizedImages(nullptr, &error));
        } else if (road == QLatin1String("classic online")) {
            // The built-in wizard's sending page: the cart's box is the only one.
            sendFromTheClassicWizard(cart);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(cart->refusedLinesTold());
            QCOMPARE(server.calls(), QStringList());
            error = QStringLiteral("small_PDF_absolute");
        } else {
            KpCDOrderCollector collector(cart);
            QVERIFY(collector.makeSourceDir());
            QCOMPARE(collector.prepareCDBurn(nullptr), QStringList{ QStringLiteral("abord_on_error") });
            QCOMPARE(collector.failure(), KpCDOrderCollector::OrderFilesRefused);
            error = collector.pluginMessage();
        }
    });
    QCOMPARE(error, QStringLiteral("small_PDF_absolute"));
    const QString refusal = QStringLiteral("Its order file was too small to be accepted when it was "
                                           "ordered: please give it more pictures, or pictures of a "
                                           "higher resolution.");
    const QString lines = QStringLiteral("Line 2: &quot;") + titledName.toHtmlEscaped()
                          + QStringLiteral("&quot;: ") + refusal + QStringLiteral("<br>Line 3: &quot;")
                          + name.toHtmlEscaped() + QStringLiteral("&quot;: ") + refusal;
    const QString change = QStringLiteral("Please open these products in the shopping cart and change "
                                          "them as said; their designs are kept.</qt>");
    QCOMPARE(boxes, QStringList{ QStringLiteral("2 products in your shopping cart cannot be ordered.|<qt>")
                                 + lines + QStringLiteral("<br><br>The order was stopped. ") + change });
    QCOMPARE(titled->damage(), QStringList{ refusal });
    QCOMPARE(plain->damage(), QStringList{ refusal });
    QVERIFY(titled->hasWarnings() && plain->hasWarnings());
    QCOMPARE(filled->damage(), QStringList());

    // The next order stops before the wizard, with one box naming both.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
    QCOMPARE(orderBy(QStringLiteral("button"), &reached),
             QStringList{ QStringLiteral("2 products in your shopping cart cannot be ordered.|<qt>")
                          + lines + QStringLiteral("<br><br>The order was not started. ") + change });
    QCOMPARE(reached, QStringList());

    // The program started again in German: the cart read at the start tells the kept verdicts
    // in German before any order is tried.  The English run wrote the cart as it ended.
    QVERIFY(cart->save(QString()));
    KpTR::setSourceLanguage(QStringLiteral("de"));
    auto englishAgain = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
    const QString ablehnung = QStringLiteral("Seine Bestelldatei war beim Bestellen zu klein, um "
                                             "angenommen zu werden: Bitte fügen Sie weitere Bilder "
                                             "oder Bilder mit höherer Auflösung hinzu.");
    cart = KpTestSupport::freshCart();
    QVERIFY(cart->load(QString(), false));
    QCOMPARE(cart->rowCount(), 3);
    titled = cart->orderItems().at(1);
    plain = cart->orderItems().at(2);
    QCOMPARE(titled->damage(), QStringList{ ablehnung });
    QCOMPARE(plain->damage(), QStringList{ ablehnung });
    QCOMPARE(cart->orderItems().at(0)->damage(), QStringList());

    // So do the box and the kept verdicts.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
    QCOMPARE(orderBy(QStringLiteral("button"), &reached),
             QStringList{ QStringLiteral("2 Produkte in Ihrem Warenkorb können nicht bestellt werden.|<qt>"
                                         "Position 2: &quot;")
                          + titledName.toHtmlEscaped() + QStringLiteral("&quot;: ") + ablehnung
                          + QStringLiteral("<br>Position 3: &quot;") + name.toHtmlEscaped()
                          + QStringLiteral("&quot;: ") + ablehnung
                          + QStringLiteral("<br><br>Die Bestellung wurde nicht begonnen. Bitte öffnen "
                                           "Sie diese Produkte im Warenkorb und ändern Sie sie wie "
                                           "angegeben; ihre Gestaltung bleibt erhalten.</qt>") });
    QCOMPARE(reached, QStringList());
    QCOMPARE(titled->damage(), QStringList{ ablehnung });
    KpTR::setSourceLanguage(QStringLiteral("en"));
    QCOMPARE(server.calls(), QStringList());

    // The editor's own box, asked directly for the titled book's files, names it as it stands.
    const QString target = tmp->filePath(QStringLiteral("transfer"));
    QVERIFY(QDir().mkpath(target));
    KpProductPluginInterface* editor = KpPlugin::load(titled->productObject()->pluginName(),
                                                      titled->productObject()->pluginVersion());
    QVERIFY(editor);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as its verdict")));
    QCOMPARE(boxesWhile([&] {
                 QVERIFY(!editor->createOrderFiles(titled->productID(), titled->container()->path(),
                                                   target, error));
             }),
             QStringList{ QStringLiteral("Error while preparing|A transmission file is too small. "
                                         "Maybe your didn't confgure a product. The ordering "
                                         "process has been stopped. It is the product \"")
                          + titledName + QStringLiteral("\" in line 2 of the shopping cart.") });
}

void TestProductPluginMode::editorsBoxNamesTheTitleAsItStands_data()
{
    QTest::addColumn<QString>("title");
    for (const auto& name : KpTestSupport::boxFileNames()) {
        // The title file is XML, which cannot carry U+0001.
        if (name.first != QLatin1String("U+0001"))
            QTest::newRow(qPrintable(name.first)) << name.second;
    }
}

// The box the real editor asks the program to show when a book's order file is too small names
// the book with its title as it stands: never as markup, never substituted twice.
void TestProductPluginMode::editorsBoxNamesTheTitleAsItStands()
{
    QFETCH(QString, title);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    const KpImagePtr smallImage = plainPicture();
    QVERIFY(smallImage);
    KpOrderItem* book = makeBook(QStringLiteral("5002"), smallImage);
    QVERIFY(book);
    QCOMPARE(cart->rowCount(), 1);
    QVERIFY(KpTestSupport::writeFile(book->container()->path() + QStringLiteral("/title.xml"),
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<product><title>"
                                         + title.toHtmlEscaped().toUtf8() + "</title></product>\n"));
    const QString name = KpProductList::instance()->fullProductName(QStringLiteral("5002"))
                         + QStringLiteral(" (") + title + QLatin1Char(')');
    const QString target = tmp->filePath(QStringLiteral("transfer"));
    QVERIFY(QDir().mkpath(target));
    KpProductPluginInterface* editor = KpPlugin::load(book->productObject()->pluginName(),
                                                      book->productObject()->pluginVersion());
    QVERIFY(editor);
    QStringList shown;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&shown](KpPLUGIN::KpMessageBox* box) {
        shown << KpTestSupport::shownText(box, false) + QLatin1Char('|') + KpTestSupport::shownText(box, true);
        return box->button(QMessageBox::Ok);
    });
    auto answerOff = qScopeGuard([] { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has only \\d+ bytes")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as its verdict")));
    QString error;
    QVERIFY(!editor->createOrderFiles(book->productID(), book->container()->path(), target, error));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(error, QStringLiteral("small_PDF_absolute"));
    QCOMPARE(shown, QStringList{ QStringLiteral("Error while preparing|A transmission file is too small. "
                                                "Maybe your didn't confgure a product. The ordering "
                                                "process has been stopped. It is the product \"")
                                 + name + QStringLiteral("\" in line 1 of the shopping cart.") });
}

namespace {

// Where the largest picture item of the editor's page views is seen (the picture inside its
// box, in viewport pixels), with the view it is shown in; a null rectangle when there is none.
QRect shownPicture(QWidget* page, QGraphicsView** shownIn)
{
    QRect best;
    qint64 largest = 0;
    for (QGraphicsView* view : page->findChildren<QGraphicsView*>()) {
        if (!view->scene() || !view->isVisible())
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* picture = dynamic_cast<QGraphicsPixmapItem*>(item);
            if (!picture || !picture->parentItem() || picture->pixmap().isNull())
                continue;
            const qint64 pixels = qint64(picture->pixmap().width()) * picture->pixmap().height();
            if (pixels <= largest)
                continue;
            const QRectF inBox = picture->sceneBoundingRect() & picture->parentItem()->sceneBoundingRect();
            const QRect shown = view->mapFromScene(inBox).boundingRect() & view->viewport()->rect();
            if (shown.width() < 8 || shown.height() < 8)
                continue;
            largest = pixels;
            best = shown;
            *shownIn = view;
        }
    }
    return best;
}

} // namespace

// A photo book holding a 3000 x 2000 board of one-pixel black and white squares: the page
// view of the editor and the book's stored preview and thumbnail of the photo show it as the
// grey of the program's thumbnails, not a hard pattern or moire. The stored copies are JPEG:
// a few levels of noise.
void TestProductPluginMode::fineBoardInABookIsGrey_data()
{
    QTest::addColumn<QString>("file"); // empty: the page view
    // The cover laid under a decoration whose foreground is the board too (the lab's
    // single-picture cover, which shows its decoration while it is edited).
    QTest::addColumn<bool>("decorated");
    QTest::newRow("page view") << QString() << false;
    QTest::newRow("page view under a decoration") << QString() << true;
    QTest::newRow("stored preview") << QStringLiteral("preview.jpg") << false;
    QTest::newRow("stored thumbnail") << QStringLiteral("thumb.jpg") << false;
}

void TestProductPluginMode::fineBoardInABookIsGrey()
{
    QFETCH(QString, file);
    QFETCH(bool, decorated);
    if (!installBuiltEditor())
        QSKIP("the product editor is not built");
    const QString products = PluginTest::programPlugins() + QStringLiteral("/Kpfun/Resources/products");
    QVERIFY(QFile::copy(products + QStringLiteral("/5001.xml"), products + QStringLiteral("/604.xml")));
    const QImage board = pixelBoard(3000, 2000);
    const QString path = tmp->filePath(QStringLiteral("board.png"));
    QVERIFY(board.save(path, "PNG"));
    if (decorated) {
        // The cover's decoration: the board, opaque, over the whole cover.
        const QString decoration = PluginTest::programPlugins()
                                   + QStringLiteral("/Kpfun/Resources/decoration/604-cover");
        QImage opaque(board.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        for (const auto& [name, picture] : { std::pair<QString, QImage>(QStringLiteral("foreground_img"), board),
                                             std::pair<QString, QImage>(QStringLiteral("foreground_transparency"), opaque) }) {
            QVERIFY(QDir().mkpath(decoration + QLatin1Char('/') + name));
            QVERIFY(picture.save(decoration + QLatin1Char('/') + name + QStringLiteral("/original.png")));
        }
        QFile info(decoration + QStringLiteral("/mask_info.xml"));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("<mask_info><original_image_rect x=\"0\" y=\"0\" width=\"3000\"/></mask_info>");
        info.close();
        const QString kpfun = QStringLiteral("<pluginName>Kpfun</pluginName><pluginVersion>0</pluginVersion>");
        QString catalogue = PluginTest::catalogue();
        QVERIFY(catalogue.contains(kpfun));
        catalogue.replace(kpfun, kpfun + QStringLiteral("<pluginProperties><pluginProperty><key>covertype</key>"
                                                        "<value>4</value></pluginProperty></pluginProperties>"));
        QVERIFY(KpTestSupport::readCatalogue(catalogue)->findProductByID(QStringLiteral("604")));
    }
    const KpImagePtr picture = KpImage::findOrCreateImage(path);
    QVERIFY(picture);

    window->resize(1200, 900);
    window->show();
    KpConfig::instance()->setInDeamonMode(true);
    auto daemonOff = qScopeGuard([] { KpConfig::instance()->setInDeamonMode(false); });
    bool opened = false;
    KpOrderItem* line = newLine(QStringLiteral("604"), true, &opened);
    QVERIFY(opened);
    mode->addFiles({ picture->getInternalName() });
    // The page as large as on a screen.
    stack->resize(1200, 900);
    QCoreApplication::processEvents();
    QImage shown;
    QRect middle;
    if (file.isEmpty()) {
        QGraphicsView* view = nullptr;
        const QRect seen = shownPicture(mode->page(), &view);
        QVERIFY2(!seen.isNull(), "no picture on the page");
        // The photo becomes the cover's background: its back half, left of the spine, where
        // no other box lies over it.
        middle = QRect(seen.x() + seen.width() / 10, seen.y() + seen.height() / 4, seen.width() * 3 / 10,
                       seen.height() / 2);
        // The picture as the page shows it, not selected.
        view->scene()->clearSelection();
        shown = view->viewport()->grab().toImage();
    }
    KpLumoraFacade host(QStringLiteral("Kpfun"));
    host.abort(true);
    QCoreApplication::sendPostedEvents(window);
    QVERIFY(!mode->editedLine());
    if (!file.isEmpty()) {
        // The book's own copy of the photo: the resource folder with the original.
        QStringList copies;
        QDirIterator it(line->container()->path(), { QStringLiteral("original.*") }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo original(it.next());
            if (QImage(original.filePath()).size() == QSize(3000, 2000))
                copies << original.absolutePath() + QLatin1Char('/') + file;
        }
        QCOMPARE(copies.size(), 1);
        shown = QImage(copies.first());
        QVERIFY2(!shown.isNull(), qPrintable(copies.first()));
        QVERIFY(shown.width() < 3000);
        middle = QRect(shown.width() / 4, shown.height() / 4, shown.width() / 2, shown.height() / 2);
    }
    const QString stray = notGrey(shown, middle, 120, 135);
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
}

namespace {

// The times the editor made a book of that folder on trial, in the lines logged.
int trialsOf(const QStringList& log, const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    int count = 0;
    for (const QString& line : log) {
        const int at = line.indexOf(QLatin1String("making on trial "));
        if (at >= 0 && QFileInfo(line.mid(at + 16).trimmed()).canonicalFilePath() == canonical)
            ++count;
    }
    return count;
}

// What the customer sees of the check while it runs: the window that takes input, and every
// other progress shown.
QString whatTheCheckShows()
{
    QStringList seen;
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!progress || !progress->isVisible()) {
        seen << QStringLiteral("no modal progress");
    } else {
        seen << progress->labelText();
        if (progress->windowModality() == Qt::ApplicationModal
            && QGuiApplication::modalWindow() == progress->windowHandle())
            seen << QStringLiteral("holds every window");
        for (const QPushButton* button : progress->findChildren<QPushButton*>())
            seen << button->text();
    }
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* other = qobject_cast<const QProgressDialog*>(widget);
        if (other && other != progress && other->isVisible())
            seen << QStringLiteral("also: ") + other->labelText();
    }
    return seen.join(QLatin1Char('|'));
}

} // namespace

// Three and four seconds a book, the check before an order makes the cart's books on trial.
// Meanwhile one application-modal progress says that the order is being checked and holds
// every window; what the customer does during it reaches the program only by another road, as
// its own function (what Remove all, a line's trash can, the pencil, a drop, File > Quit, the
// window's close and Help > "Reset country selection" (the language) call). The check survives
// each: a change of the cart or a book opened in the editor ends it with one box and no wizard,
// the program quitting ends it without a word, Cancel and Escape stop it, keep every line and
// open no wizard. On the first order of a run both books are made on trial, the action comes
// during the first; after a restart the unchanged book is not made again, the changed one is,
// and the action comes during it. A book whose trial was cancelled is made again at the next
// order, which then reaches the wizard. The commands "orderinternet" and "ordercd" pass the same
// check.
void TestProductPluginMode::customerActsWhileTheOrderIsChecked_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("way");
    const QStringList none;
    const QStringList changed{ QStringLiteral("The shopping cart changed while the order was being checked.|"
                                              "The order was not started. Please check your shopping cart and "
                                              "order again.") };
    // A book opened in the editor changes nothing in the cart: the order does not start, and the
    // box says why, not that the cart changed.
    const QStringList editor{ QStringLiteral("A product was opened in the product editor while the order was "
                                             "being checked.|The order was not started; your shopping cart is "
                                             "as it was. Please finish or dismiss the editing of the product, "
                                             "then order again.") };
    const QStringList reset{ QStringLiteral("Reset country selection.|The country selection () will be reset, "
                                            "then the program will quit. At the next start of the program you "
                                            "are asked to select a country.") };
    for (const bool restart : { false, true }) {
        const char* when = restart ? "after a restart" : "first order";
        QTest::addRow("Remove all, %s", when) << "Remove all" << restart << changed << 0 << "button";
        QTest::addRow("trash can, %s", when) << "trash can" << restart << changed << 1 << "button";
        QTest::addRow("pencil, %s", when) << "pencil" << restart << editor << 2 << "button";
        QTest::addRow("drop, %s", when) << "drop" << restart << changed << 3 << "button";
        QTest::addRow("File Quit, %s", when) << "File Quit" << restart << none << 2 << "button";
        QTest::addRow("window's close, %s", when) << "window's close" << restart << none << 2 << "button";
        QTest::addRow("language change, %s", when) << "language change" << restart << reset << 2 << "button";
        QTest::addRow("Cancel, %s", when) << "Cancel" << restart << none << 2 << "button";
        QTest::addRow("Escape, %s", when) << "Escape" << restart << none << 2 << "button";
    }
    // The other roads into an order pass the same check.
    QTest::newRow("Cancel, orderinternet") << "Cancel" << false << none << 2 << "orderinternet";
    QTest::newRow("Cancel, ordercd") << "Cancel" << false << none << 2 << "ordercd";
    QTest::newRow("Remove all, ordercd") << "Remove all" << false << changed << 0 << "ordercd";
    // In server mode too, when the customer clicked Order at the window.
    QTest::newRow("Remove all, server mode") << "Remove all" << false << changed << 0 << "server mode";
    QTest::newRow("Cancel, server mode") << "Cancel" << false << none << 2 << "server mode";
}

void TestProductPluginMode::customerActsWhileTheOrderIsChecked()
{
    QFETCH(QString, action);
    QFETCH(bool, restart);
    QFETCH(QStringList, boxes);
    QFETCH(int, lines);
    QFETCH(QString, way);
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    KpMainWindow::setProcessStarter([](const QString&, const QStringList&) { return true; });
    auto leaveNoQuit = qScopeGuard([] { KpMainWindow::resetRestartRequest(); });
    window->show();
    QVERIFY(filledBook() && filledBook());
    QCOMPARE(cart->rowCount(), 2);
    QStringList folders{ cart->orderItems().at(0)->container()->path(),
                         cart->orderItems().at(1)->container()->path() };
    KpTestSupport::LogRecorder log;
    QStringList reached;

    if (restart) {
        // The first order of a run makes both books on trial; the second in the run, none.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            log.lines.clear();
            QCOMPARE(orderBy(QStringLiteral("button"), &reached), QStringList());
            QCOMPARE(reached, QStringList{ QStringLiteral("online wizard") });
            QCOMPARE(trialsOf(log.lines, folders.at(0)), attempt == 1 ? 1 : 0);
            QCOMPARE(trialsOf(log.lines, folders.at(1)), attempt == 1 ? 1 : 0);
        }
        // Each verdict is kept with its book, for the next start; two books, though made alike,
        // never share one.
        for (const QString& folder : std::as_const(folders))
            QVERIFY(QFileInfo::exists(folder + QStringLiteral("/order_trial.txt")));
        QVERIFY(KpTestSupport::readFile(folders.at(0) + QStringLiteral("/order_trial.txt"))
                != KpTestSupport::readFile(folders.at(1) + QStringLiteral("/order_trial.txt")));
        // The program closed and started again: the cart read anew; the second book changed.
        cart = KpTestSupport::freshCart();
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), 2);
        // The first book moved to another folder, as a restart moves a book the core API made
        // into the cart's own: its verdict goes with it.
        {
            KpOrderItem* moved = cart->orderItems().at(0);
            KpCPRContainer copy(moved->container());
            QVERIFY(copy.isValid() && copy.exists());
            QVERIFY(moved->setContainer(copy.filename(), copy.folder()));
            QVERIFY(QDir(folders.at(0)).removeRecursively());
            folders[0] = moved->container()->path();
        }
        const QString layout = folders.at(1) + QStringLiteral("/layout.xml");
        const QByteArray changedLayout = KpTestSupport::readFile(layout) + "\n";
        QVERIFY(KpTestSupport::writeFile(layout, changedLayout));
    }

    // The action, once, while a book is made on trial.
    QString shown;
    bool acted = false;
    QTimer during;
    during.setInterval(5);
    connect(&during, &QTimer::timeout, this, [&] {
        if (acted || KpOrderCheck::state() != KpOrderCheck::State::Running
            || log.lines.filter(QStringLiteral("making on trial")).isEmpty())
            return;
        acted = true;
        shown = whatTheCheckShows();
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (action == QLatin1String("Remove all")) {
            cart->removeAllOrderItems(true);
        } else if (action == QLatin1String("trash can")) {
            cart->removeRows(0, 1, QModelIndex());
        } else if (action == QLatin1String("pencil")) {
            mode->editOrderItem(cart->orderItems().at(1), nullptr);
        } else if (action == QLatin1String("drop")) {
            const QString dropped = tmp->filePath(QStringLiteral("dropped.jpg"));
            KpTestSupport::writeJpeg(dropped, QSize(1200, 800), QColor(90, 160, 60));
            cart->addFiles({ dropped }, true, nullptr);
        } else if (action == QLatin1String("File Quit")) {
            if (QAction* quit = window->action(QStringLiteral("file.quit")))
                quit->trigger();
            else
                window->close();
        } else if (action == QLatin1String("window's close")) {
            window->close();
        } else if (action == QLatin1String("language change")) {
            QMetaObject::invokeMethod(window, "resetCountry", Qt::DirectConnection);
        } else if (progress && action == QLatin1String("Cancel")) {
            QPushButton* cancel = progress->findChild<QPushButton*>();
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (progress && action == QLatin1String("Escape")) {
            QTest::keyClick(progress, Qt::Key_Escape);
        }
    });
    log.lines.clear();
    KpTestSupport::boxTexts().clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().startsWith(QLatin1String("Reset country selection")))
                return button;
        }
        return box->button(QMessageBox::Ok);
    });
    if (boxes.size() == 1 && boxes.first().startsWith(QLatin1String("The shopping cart changed")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("changed while the order was checked")));
    if (boxes.size() == 1 && boxes.first().startsWith(QLatin1String("A product was opened")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("opened in the editor while the order")));
    // The verdict of the book on trial when the action comes, and the stamp of the files it was
    // judged by: a trial stopped leaves both as they were.
    const QString tried = folders.at(restart ? 1 : 0);
    const QByteArray verdictBefore = KpTestSupport::readFile(tried + QStringLiteral("/warnings_serious.txt"));
    const QByteArray stampBefore =
        KpTestSupport::readFile(tried + QLatin1Char('/') + KpPLUGIN::KpVerdictStamp::fileName());
    const bool serverMode = way == QLatin1String("server mode");
    std::unique_ptr<KpCustomersInput::Tracker> input;
    std::unique_ptr<KpOfflineClientFactory> edition;
    KpOfflineClientFactory* const factoryBefore = myFactory;
    if (serverMode) {
        // The edition's factory makes the progress, which hides itself in server mode.
        edition = std::make_unique<KpHalvikTesmoFactory>(qApp);
        myFactory = edition.get();
        input = std::make_unique<KpCustomersInput::Tracker>(qApp);
        KpPLUGIN::KpMessageBox::setDaemonMode(true);
        KpConfig::instance()->setInDeamonMode(true);
    }
    auto serverModeEnds = qScopeGuard([serverMode, factoryBefore] {
        if (!serverMode)
            return;
        myFactory = factoryBefore;
        qApp->setProperty(KpCustomersInput::property, QVariant());
        KpPLUGIN::KpMessageBox::setDaemonMode(false);
        KpConfig::instance()->setInDeamonMode(false);
    });
    during.start();
    {
        WizardRecorder controller;
        if (way == QLatin1String("button")) {
            controller.startWizard();
        } else if (serverMode) {
            // The customer's click on Order.
            const KpCustomersInput::Continued click(true);
            controller.startWizard();
        } else {
            controller.genericFunction(way);
        }
        reached = controller.reached;
    }
    during.stop();
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    QVERIFY(acted);
    QCOMPARE(shown, QStringLiteral("Checking the order ...|holds every window|Cancel"));
    QCOMPARE(reached, QStringList());
    QCOMPARE(KpTestSupport::boxTexts(), boxes);
    QCOMPARE(cart->rowCount(), lines);
    QCOMPARE(KpOrderCheck::state(), KpOrderCheck::State::Idle);
    QVERIFY(!QApplication::activeModalWidget());
    // After a restart the unchanged book is not made on trial again.
    if (restart)
        QCOMPARE(trialsOf(log.lines, folders.at(0)), 0);
    const bool quits = action == QLatin1String("File Quit") || action == QLatin1String("window's close")
                       || action == QLatin1String("language change");
    QCOMPARE(KpMainWindow::quitRequested(), quits);
    QCOMPARE(mode->editedLine() != nullptr, action == QLatin1String("pencil"));
    QCOMPARE(server.calls(), QStringList());
    if (action != QLatin1String("Cancel") && action != QLatin1String("Escape"))
        return;
    QCOMPARE(KpTestSupport::readFile(tried + QStringLiteral("/warnings_serious.txt")), verdictBefore);
    QCOMPARE(KpTestSupport::readFile(tried + QLatin1Char('/') + KpPLUGIN::KpVerdictStamp::fileName()),
             stampBefore);

    // The next order makes the book whose trial was stopped again, and reaches the wizard.
    log.lines.clear();
    QCOMPARE(orderBy(QStringLiteral("button"), &reached), QStringList());
    QCOMPARE(reached, QStringList{ QStringLiteral("online wizard") });
    QCOMPARE(trialsOf(log.lines, folders.at(restart ? 1 : 0)), 1);
    QCOMPARE(cart->rowCount(), 2);
}

// A book the cart holds already, asked for again with the core API's loadCPR (its own folder,
// as newCPR makes it at the client's path, or a saved product, folder or archive, opened
// before and unchanged since), opens as that line, the first time as the second: no second line shares its files
// or repeats it in the cart. A saved product changed since is a product of its own.
void TestProductPluginMode::coreAPIOpensABookOfTheCartAsItsLine()
{
    KpDemoServerProcess server;
    if (!editorAndLab(server))
        return;
    // The products of a core-API session live in its work folder.
    const QDir work(KpCoreAPI::workFolder());
    QVERIFY(QDir().mkpath(work.path()));
    KpConfig::setCprDir(QDir(QFileInfo(work.path()).canonicalFilePath()));
    KpOrderItem* line = makeBook(QStringLiteral("5001"), bluePicture());
    QVERIFY(line);
    KpOrder* cart = KpOrder::instance();
    const int lines = cart->rowCount();
    const QString folder = line->container()->path();
    KpCoreAPI* api = KpCoreAPI::instance();
    const auto load = [&](const QString& path, int expectedLines) -> KpOrderItem* {
        KpReturnCode rc(0, QStringLiteral("OK"));
        QList<int> groups;
        api->loadCPR(path, rc, groups);
        [&] {
            QCOMPARE(rc, KpReturnCode(0, QStringLiteral("OK")));
            QVERIFY(!groups.isEmpty());
            QCOMPARE(cart->rowCount(), expectedLines);
            QVERIFY(KpPlugin::activePlugin());
        }();
        KpOrderItem* opened = mode->editedLine();
        mode->prepareLeave(true);
        return opened;
    };
    for (int attempt = 0; attempt < 2; ++attempt)
        QCOMPARE(load(folder, lines), line);
    if (QTest::currentTestFailed())
        return;

    // A copy of its folder, a saved product of the client's: opened, a line of its own;
    // opened again, that line.
    const QString copy = work.filePath(QStringLiteral("copy.cpr"));
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(KpPlatformIndependent::copyDirRecursive(QDir(folder), QDir(copy), nullptr, nullptr));
    KpOrderItem* fromCopy = load(copy, lines + 1);
    QVERIFY(fromCopy && fromCopy != line);
    // Its line holds the design of that folder, not a new empty book.
    QVERIFY(fromCopy->container());
    const QStringList pictures = QDir(copy).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(!pictures.isEmpty());
    QCOMPARE(QDir(fromCopy->container()->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), pictures);
    QCOMPARE(load(copy, lines + 1), fromCopy);

    // Saved as a product archive: alike.
    QVERIFY(mode->editOrderItem(line, nullptr));
    mode->setFreshlyCreated(false);
    const QString archive = work.filePath(QStringLiteral("saved.cpr"));
    QVERIFY(mode->saveCurrentOrderItem(archive));
    mode->prepareLeave(true);
    KpOrderItem* fromArchive = load(archive, lines + 2);
    QVERIFY(fromArchive && fromArchive != line && fromArchive != fromCopy);
    QCOMPARE(load(archive, lines + 2), fromArchive);
    // The archive changed since: a product of its own.
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QFileInfo(archive).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    KpOrderItem* changed = load(archive, lines + 3);
    QVERIFY(changed && changed != fromArchive && changed != line);
}

QTEST_MAIN(TestProductPluginMode)
#include "tst_productpluginmode.moc"
