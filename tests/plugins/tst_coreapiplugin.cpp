// The core API with a product open in the recording test plug-in: a product created or
// loaded through the API opens in the editor, the editing operations reach the plug-in and
// answer its page groups, and a closing request that holds the service leaves the editor.

#include "PluginTestSupport.h"

#include "KpCoreAPI.h"
#include "KpDemoServerProcess.h"
#include "KpLumoraFacade.h"
#include "KpMainSplitter.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpCPRContainer.h"
#include "KpProductList.h"
#include "KpProductPluginMode.h"
#include "KpProgramMode.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

#include "coreapiH.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QStackedWidget>

extern SOAP_NMAC struct Namespace coreapi_namespaces[];

namespace {

QString code(coreapi::coreapi__NamedID* rc)
{
    if (!rc)
        return QStringLiteral("<none>");
    return QString::fromUtf8(rc->ID ? rc->ID : "") + QLatin1Char(' ') + QString::fromUtf8(rc->name ? rc->name : "");
}

QString groups(coreapi::coreapi__ArrayOfPageGroupID* list)
{
    if (!list)
        return QStringLiteral("<none>");
    QStringList numbers;
    for (int i = 0; i < list->__sizeitem; ++i)
        numbers << QString::number(list->item[i]);
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

class TestCoreAPIPlugin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* tmp = nullptr;
    KpMainWindow* window = nullptr;
    KpLumoraFacade host; // the program's own facade, as the launcher sets it
    QByteArray ep;

    template <typename F>
    QString call(F f)
    {
        const QByteArray endpoint = ep;
        QFuture<QString> future = QtConcurrent::run([f, endpoint]() {
            struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
            soap_set_namespaces(soap, coreapi_namespaces);
            const QString result = f(soap, endpoint.constData());
            soap_destroy(soap);
            soap_end(soap);
            soap_free(soap);
            return result;
        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 20000); }();
        return future.isFinished() ? future.result() : QStringLiteral("timed out");
    }

    QString newCPR(const char* path)
    {
        return call([path](struct soap* s, const char* e) {
            coreapi::coreapi__newCPRResponse r;
            if (coreapi::soap_call_coreapi__newCPR(s, e, nullptr, nullptr, (char*)path, 601, (char*)"My book",
                                                   (char*)"pictures", nullptr, nullptr, nullptr, nullptr, nullptr, r))
                return QStringLiteral("fault");
            return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
        });
    }
    QString loadCPR(const char* path)
    {
        return call([path](struct soap* s, const char* e) {
            coreapi::coreapi__loadCPRResponse r;
            if (coreapi::soap_call_coreapi__loadCPR(s, e, nullptr, nullptr, (char*)path, r))
                return QStringLiteral("fault");
            return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
        });
    }
    QString cprInfo()
    {
        return call([](struct soap* s, const char* e) {
            coreapi::coreapi__getCPRInfoResponse r;
            if (coreapi::soap_call_coreapi__getCPRInfo(s, e, nullptr, r))
                return QStringLiteral("fault");
            return code(r.returnCode) + QStringLiteral(" %1 %2 groups %3 style %4 price %5")
                                            .arg(QString::fromUtf8(r.product && r.product->ID ? r.product->ID : ""))
                                            .arg(QString::fromUtf8(r.product && r.product->name ? r.product->name : ""))
                                            .arg(r.numberOfPageGroups)
                                            .arg(QString::fromUtf8(r.style && r.style->ID ? r.style->ID : ""))
                                            .arg(r.price);
        });
    }

private slots:
    void initTestCase()
    {
        tmp = new QTemporaryDir();
        QVERIFY(tmp->isValid());
        PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath());
        QVERIFY(KpTestSupport::readCatalogue(PluginTest::catalogue())->findProductByID("601"));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QVERIFY(host.setInterfaceReference(&host));

        KpModeFactory::resetClassData();
        window = new KpMainWindow();
        mainApplicationWindow = window;
        auto* stack = new QStackedWidget(window);
        stack->addWidget(new QWidget(stack));
        auto* cartMode = new KpProgramMode(stack->widget(0), 1, QStringLiteral("Cart"), stack, window,
                                           nullptr, nullptr, true);
        cartMode->setObjectName(QStringLiteral("shoppingCartMode"));
        window->addMode(cartMode);
        KpMainSplitter* splitter = KpMainSplitter::instance();
        splitter->setParent(window);
        if (!splitter->contentLeft())
            splitter->addWidget(new QWidget(splitter));
        KpModeFactory(window, stack, nullptr, new QWidget(window), nullptr);
        QVERIFY(KpProductPluginMode::instance()->addMode());
        KpTestSupport::freshCart();

        const int port = KpDemoServerProcess::freePort();
        QVERIFY(KpCoreAPI::instance()->serve(port));
        ep = QStringLiteral("http://127.0.0.1:%1/COREAPIServer").arg(port).toLatin1();
        const QString pictures = KpCoreAPI::workFolder() + QStringLiteral("/pictures");
        QVERIFY(QDir().mkpath(pictures));
        for (const char* name : { "b.jpg", "a.jpg" }) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(pictures + QLatin1Char('/') + QLatin1String(name)));
        }
    }
    void cleanupTestCase()
    {
        KpProductPluginMode* mode = KpProductPluginMode::instance();
        if (mode->editedLine())
            mode->prepareLeave(true);
        PluginTest::tearDown();
        KpMainSplitter::instance()->setParent(nullptr);
        delete window;
        mainApplicationWindow = nullptr;
        KpModeFactory::resetClassData();
        delete tmp;
    }

    void editingThroughTheCoreAPI()
    {
        QCOMPARE(cprInfo().left(22), QStringLiteral("20040 no plugin loaded"));

        QCOMPARE(newCPR("book.cpr"), QStringLiteral("0 OK [0,1,2]"));
        QVERIFY(KpProductPluginMode::instance()->activePlugin());
        const QStringList edits = PluginTest::calls().filter(QStringLiteral("edit 601"));
        QCOMPARE(edits.size(), 1);
        QVERIFY(edits.first().endsWith(QLatin1String(" new")));
        // a second product while one is open; an existing path is named first
        QCOMPARE(newCPR("other.cpr"), QStringLiteral("20030 plugin already loaded []"));

        QVERIFY(cprInfo().startsWith(QStringLiteral("0 OK 601 ")));
        QVERIFY(cprInfo().endsWith(QStringLiteral("groups 3 style classic price 995")));

        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__renderPageGroupResponse r;
                     if (coreapi::soap_call_coreapi__renderPageGroup(s, e, nullptr, nullptr, 1, 0, 90, 300, 200, 0,
                                                                     false, (char*)"page1.jpg", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QStringLiteral(" %1 %2").arg(QString::fromUtf8(r.caption ? r.caption : ""))
                                                      .arg(r.numberOfPages);
                 }),
                 QStringLiteral("0 OK Page group 1 2"));
        QVERIFY(QFileInfo(KpCoreAPI::workFolder() + QStringLiteral("/page1.jpg")).size() > 0);
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__renderPageGroupResponse r;
                     if (coreapi::soap_call_coreapi__renderPageGroup(s, e, nullptr, nullptr, 1, 0, 0, 300, 200, 0,
                                                                     false, (char*)"page.jpg", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("20300 rendering failed"));

        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__applyResourceToPageResponse r;
                     if (coreapi::soap_call_coreapi__applyResourceToPage(s, e, nullptr, nullptr, 2, 0, (char*)"backgrounds",
                                                                         (char*)"nature", (char*)"sky", (char*)"backgrounds", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
                 }),
                 QStringLiteral("0 OK [2]"));
        // A resource type that no page knows changes nothing, and says so.
        const int applied = PluginTest::calls().filter(QStringLiteral("applyResourceToPage")).size();
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__applyResourceToPageResponse r;
                     if (coreapi::soap_call_coreapi__applyResourceToPage(s, e, nullptr, nullptr, 2, 0, (char*)"wallpaper",
                                                                         (char*)"nature", (char*)"sky", (char*)"backgrounds", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
                 }),
                 QStringLiteral("20400 applying failed []"));
        QCOMPARE(PluginTest::calls().filter(QStringLiteral("applyResourceToPage")).size(), applied);
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__applyResourceToPageResponse r;
                     if (coreapi::soap_call_coreapi__applyResourceToPage(s, e, nullptr, nullptr, 2, 0, (char*)"backgrounds",
                                                                         nullptr, (char*)"sky", (char*)"../outside", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("20900 path not allowed"));
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__getResourcesResponse r;
                     if (coreapi::soap_call_coreapi__getResources(s, e, nullptr, (char*)"background", nullptr, r))
                         return QStringLiteral("fault");
                     if (!r.resources || r.resources->__sizeitem != 1 || !r.resources->item[0]->id)
                         return code(r.returnCode) + QStringLiteral(" ?");
                     return code(r.returnCode) + QLatin1Char(' ') + QString::fromUtf8(r.resources->item[0]->id->name)
                            + QLatin1Char(' ') + QString::fromUtf8(r.resources->item[0]->tooltip);
                 }),
                 QStringLiteral("0 OK sky A blue sky"));
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__undoResponse r;
                     if (coreapi::soap_call_coreapi__undo(s, e, nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
                 }),
                 QStringLiteral("0 OK [0]"));
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__redoResponse r;
                     if (coreapi::soap_call_coreapi__redo(s, e, nullptr, r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
                 }),
                 QStringLiteral("20600 redo failed []"));

        // loading while a product is open names the open product's page groups
        QVERIFY(KpTestSupport::writeFile(KpCoreAPI::workFolder() + QStringLiteral("/saved.cpr"), "x"));
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__loadCPRResponse r;
                     if (coreapi::soap_call_coreapi__loadCPR(s, e, nullptr, nullptr, (char*)"saved.cpr", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode) + QLatin1Char(' ') + groups(r.modifiedPageGroups);
                 }),
                 QStringLiteral("20030 plugin already loaded [0,1,2]"));

        // a closing request that holds the service leaves the editor and goes on serving
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("hold_service' is for debugging only"));
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__closeSessionResponse r;
                     if (coreapi::soap_call_coreapi__closeSession(s, e, nullptr, (char*)"hold_service", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("0 OK"));
        QVERIFY(!KpProductPluginMode::instance()->activePlugin());
        QCOMPARE(cprInfo().left(22), QStringLiteral("20040 no plugin loaded"));
    }

    void bookAskedForByItsID_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("edited");     // the product ID the editor opens, empty: none
        QTest::addColumn<QString>("box");
        const QString taken = QStringLiteral(
            "Product chosen.|<qt>The lab no longer sells \"Test book (product ID 601)\". The shopping cart takes "
            "\"Test book (product ID 605)\" instead, the product of that name the lab sells; the design is kept.</qt>");
        const QString refused = QStringLiteral(
            "Product not offered.|<qt>The lab no longer sells \"Test book\", nor another product of that name. It "
            "cannot be put into the shopping cart; please choose another product.</qt>");
        for (const char* operation : { "newCPR", "loadCPR" }) {
            const bool load = QByteArray(operation) == "loadCPR";
            QTest::addRow("%s, sold", operation) << operation << "sold" << "0 OK [0,1,2]" << "601" << QString();
            QTest::addRow("%s, twin sold", operation) << operation << "twin sold" << "0 OK [0,1,2]" << "605" << taken;
            QTest::addRow("%s, no twin", operation)
                << operation << "no twin" << (load ? "20200 editing failed []" : "20100 creating failed []")
                << QString() << refused;
        }
    }

    // A book asked for by its product ID through the core API (a new one, or a saved one
    // opened) is the book the lab sells: the product itself, else the one of its name the lab
    // sells, named in a box; where it sells none, the answer is a failure, no editor opens and
    // the box names the product.  getCPRInfo prices the book the editor holds.
    void bookAskedForByItsID()
    {
        QFETCH(QString, operation);
        QFETCH(QString, variant);
        QFETCH(QString, answer);
        QFETCH(QString, edited);
        QFETCH(QString, box);
        QString xml = PluginTest::catalogue();
        const int start = xml.indexOf(QStringLiteral(" <product>\n  <productID>601</productID>"));
        const int end = xml.indexOf(QStringLiteral("</product>"), start) + int(qstrlen("</product>"));
        QVERIFY(start >= 0 && end > start);
        QString twin = xml.mid(start, end - start);
        twin.replace(QStringLiteral("<productID>601</productID>"), QStringLiteral("<productID>605</productID>"));
        twin.replace(QStringLiteral("<amount>995</amount><genuineAmount>995</genuineAmount>"),
                     QStringLiteral("<amount>1295</amount><genuineAmount>1295</genuineAmount>"));
        if (variant == QLatin1String("no twin"))
            twin.replace(QStringLiteral("<isPurchasable>1</isPurchasable>"), QStringLiteral("<isPurchasable>0</isPurchasable>"));
        if (variant != QLatin1String("sold")) {
            QString unsold = xml.mid(start, end - start);
            unsold.replace(QStringLiteral("<isPurchasable>1</isPurchasable>"), QStringLiteral("<isPurchasable>0</isPurchasable>"));
            xml.replace(start, end - start, unsold + QLatin1Char('\n') + twin);
        }
        QVERIFY(KpTestSupport::readCatalogue(xml)->findProductByID(QStringLiteral("601")));
        KpOrder* cart = KpTestSupport::freshCart();
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        auto restore = qScopeGuard([] {
            if (KpProductPluginMode::instance()->activePlugin())
                KpProductPluginMode::instance()->prepareLeave(false);
            KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
            KpTestSupport::readCatalogue(PluginTest::catalogue());
        });
        const int edits = PluginTest::calls().filter(QStringLiteral("edit ")).size();

        const QByteArray name = QStringLiteral("book-%1.cpr").arg(QString::fromLatin1(QTest::currentDataTag())).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')).toUtf8();
        if (operation == QLatin1String("newCPR")) {
            QCOMPARE(newCPR(name.constData()), answer);
        } else {
            // A saved book of the 601: an unpacked product whose folder the client names.
            const QString folder = KpCoreAPI::workFolder() + QLatin1Char('/') + QString::fromUtf8(name);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(KpTestSupport::writeFile(folder + QStringLiteral("/productid.txt"), "601\n"));
            QCOMPARE(loadCPR(name.constData()), answer);
        }
        const QStringList opened = PluginTest::calls().filter(QStringLiteral("edit ")).mid(edits);
        QCOMPARE(KpTestSupport::boxTexts(), box.isEmpty() ? QStringList() : QStringList{ box });
        if (edited.isEmpty()) {
            QCOMPARE(opened, QStringList());
            QVERIFY(!KpProductPluginMode::instance()->activePlugin());
            QCOMPARE(cart->rowCount(), 0);
            QCOMPARE(cprInfo().left(22), QStringLiteral("20040 no plugin loaded"));
            return;
        }
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().startsWith(QStringLiteral("edit ") + edited), qPrintable(opened.first()));
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(cart->orderItems().first()->productID(), edited);
        const QString info = cprInfo();
        QVERIFY2(info.startsWith(QStringLiteral("0 OK %1 ").arg(edited)), qPrintable(info));
        QVERIFY2(info.endsWith(QStringLiteral(" price %1").arg(edited == QLatin1String("601") ? 995 : 1295)), qPrintable(info));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("hold_service' is for debugging only"));
        QCOMPARE(call([](struct soap* s, const char* e) {
                     coreapi::coreapi__closeSessionResponse r;
                     if (coreapi::soap_call_coreapi__closeSession(s, e, nullptr, (char*)"hold_service", r))
                         return QStringLiteral("fault");
                     return code(r.returnCode);
                 }),
                 QStringLiteral("0 OK"));
        QVERIFY(!KpProductPluginMode::instance()->activePlugin());
    }
};

QTEST_MAIN(TestCoreAPIPlugin)
#include "tst_coreapiplugin.moc"
