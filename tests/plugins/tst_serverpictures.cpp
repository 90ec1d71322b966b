// The online wizard's check of pictures that edited products expect on the lab's server
// (their low-resolution stand-ins are replaced there), against the demo order server: the
// product-editor plug-in names them, the server is asked for each, and the customer decides
// whether to order when some are missing.
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

#include "KpCPRContainer.h"
#include "KpDemoServerProcess.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpPlugin.h"
#include "KpProductList.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizConfig.h"
#include "KpWizardOrderNet.h"
#include "PluginTestSupport.h"


class TestServerPictures : public QObject
{
    Q_OBJECT

private:
    KpDemoServerProcess server;
    std::unique_ptr<QTemporaryDir> tmp;
    QStringList detailedTexts;

    int count(const QString& operation) const { return server.calls().count(operation); }
    // Boxes are answered with the button; their detailed texts are kept.
    void answer(QMessageBox::StandardButton button)
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy([this, button](KpPLUGIN::KpMessageBox* box) {
            KpTestSupport::boxTexts() << box->text();
            detailedTexts << box->detailedText();
            return box->button(button);
        });
    }

private slots:
    void initTestCase() { QVERIFY(server.start(QString())); }
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath());
        const QString url = QString::fromLatin1(server.endpoint());
        KpTestSupport::useTestLabConfig(tmp->path() + QStringLiteral("/install/Resources/config/default.xml"),
                                        { { QStringLiteral("varnserviceurl_http"), url },
                                          { QStringLiteral("varnserviceurl_https"), url },
                                          { QStringLiteral("varnserviceurl_upload"), url },
                                          { QStringLiteral("allowedserverhosts"), QStringLiteral("localhost") },
                                          { QStringLiteral("language"), QStringLiteral("en") } });
        KpNetworkingVARN::resetClassState();
        QVERIFY(KpTestSupport::readCatalogue(PluginTest::catalogue())->findProductByID("601"));
        KpOrder* cart = KpTestSupport::freshCart();
        KpOrderItem* line = cart->addImage(true, KpImagePtr(), QStringLiteral("Test book"), KpCropRect(), nullptr, 1,
                                           false, -1);
        KpCPRContainer container;
        line->setContainer(container.filename());
        line->setProductID(QStringLiteral("601"));
        QDir().mkpath(server.dataFolder() + QStringLiteral("/resources"));
        QVERIFY(KpTestSupport::writeFile(server.dataFolder() + QStringLiteral("/resources/present.jpg"), "x"));
        server.clearCalls();
        detailedTexts.clear();
        KpTestSupport::boxTexts().clear();
    }
    void cleanup()
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        qApp->setProperty("kpTestEditorServerFiles", QVariant());
        PluginTest::tearDown();
        tmp.reset();
    }

    void missingPictures_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Ok") << int(QMessageBox::Ok) << true;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    }
    void missingPictures()
    {
        QFETCH(int, button);
        QFETCH(bool, goesOn);
        qApp->setProperty("kpTestEditorServerFiles",
                          QVariantHash{ { QStringLiteral("Winter background"), QStringLiteral("winter.jpg") },
                                        { QStringLiteral("Logo"), QStringLiteral("present.jpg") } });
        answer(QMessageBox::StandardButton(button));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page of a known type")));
        KpWizardOrderNet wizard(*KpOrder::instance(), KpWizConfig(QStringLiteral("net"), QStringLiteral("netWizard")),
                                nullptr, {});
        QCOMPARE(wizard.getSessionIDAndUpdatePriceList(nullptr), goesOn);
        QCOMPARE(count(QStringLiteral("checkResourceExists")), 2);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ QStringLiteral("Missing high resolution pictures(s).") });
        QCOMPARE(detailedTexts, QStringList{ QStringLiteral("Winter background") });
        QCOMPARE(count(QStringLiteral("getMainDataCombined")), goesOn ? 1 : 0);
        QVERIFY(PluginTest::calls().contains(QStringLiteral("requiredFilesOnServer 601")));
    }

    // Every picture is on the server, or the products need none: no question.
    void nothingMissing_data()
    {
        QTest::addColumn<QVariantHash>("files");
        QTest::addColumn<int>("checks");
        QTest::newRow("all present") << QVariantHash{ { QStringLiteral("Logo"), QStringLiteral("present.jpg") } } << 1;
        QTest::newRow("none needed") << QVariantHash() << 0;
    }
    void nothingMissing()
    {
        QFETCH(QVariantHash, files);
        QFETCH(int, checks);
        qApp->setProperty("kpTestEditorServerFiles", files);
        answer(QMessageBox::Cancel);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page of a known type")));
        KpWizardOrderNet wizard(*KpOrder::instance(), KpWizConfig(QStringLiteral("net"), QStringLiteral("netWizard")),
                                nullptr, {});
        QVERIFY(wizard.getSessionIDAndUpdatePriceList(nullptr));
        QCOMPARE(count(QStringLiteral("checkResourceExists")), checks);
        QVERIFY(KpTestSupport::boxTexts().isEmpty());
    }
};

QTEST_MAIN(TestServerPictures)
#include "tst_serverpictures.moc"
