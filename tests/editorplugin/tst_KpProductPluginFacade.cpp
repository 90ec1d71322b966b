// The facade's order-time operations on a product loaded for the one call: the refusals with
// their boxes and error codes, and a layout file that stays as it is.

#include <QtWidgets/QTabWidget>
#include <QtTest/QtTest>

#include "KpEditorTestSupport.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"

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

private:
    bool order(QString& error);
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

QTEST_MAIN(TestFacade)
#include "tst_KpProductPluginFacade.moc"
