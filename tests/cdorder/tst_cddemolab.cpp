// The demo lab's CD order from its own wizard graph, with the program's burner and the real
// image builder on a machine without a disc writer: the image ends on the desktop, a box names
// it and so does the closing page.
#include <QtTest/QtTest>

#include "KpCDBurner.h"
#include "KpCDBurnerMacHdiutil.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpDeliveryMethods.h"
#include "KpMasterDataFile.h"
#include "KpDiscTools.h"
#include "KpOrderItem.h"
#include "KpTestCart.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"
#include "KpWizPageOrderBurnCD.h"
#include "KpWizPageOrderSelectBurner.h"
#include "KpCheckBox.h"
#include "KpWizardOrderCD.h"
#include "KpWizPageOrderReceiveSelection.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An element of the demo lab's configuration: its CD wizard (`<wizard type="cd"`), its invoice
// address format (`<invoiceaddress`); empty when there is none.
QString demoElement(const QString& start, const QString& name)
{
    const QString demo = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR) + QStringLiteral("/resources/config/default.xml"));
    return QRegularExpression(QRegularExpression::escape(start) + QStringLiteral(".*?</") + name + QLatin1Char('>'),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(demo)
        .captured(0);
}

QString demoGraph()
{
    return demoElement(QStringLiteral("<wizard type=\"cd\""), QStringLiteral("wizard"));
}

} // namespace

class TestCDDemoLab : public QObject
{
    Q_OBJECT

private slots:
    void demoLabOrderWithoutWriter()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
            QSKIP("xorriso is not installed");
        const QString graph = demoGraph();
        QVERIFY(!graph.isEmpty());
        KpTestUiEnvironment environment(graph);
        KpClock::setSleeper([](int) { QThread::msleep(1); });
        KpDiscTools::setDriveFinder([] { return QString(); });
        KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
        KpOrder* cart = KpTestSupport::freshCart();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        const QString address = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR) + QStringLiteral("/resources/text/cdsend2.txt"));
        KpTestSupport::writeFile(KpConfig::instance()->addTextPath(QStringLiteral("cdsend2.txt")), address.toLatin1());
        for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
            const QString path = KpTestSupport::picturePath(name);
            KpTestSupport::addLine(cart, QStringLiteral("101"), 1,
                                   KpImage::newImage(QFileInfo(path).absolutePath(), name));
        }
        QCOMPARE(KpCDBurner::list(), QStringList{KpCDBurnerMacHdiutil::instance()->externalName()});

        // A second order of the same day writes its image beside the first one, which stays as
        // it was (it may not be burnt yet).
        const QString first = KpConfig::cdImageDirectory() + QStringLiteral("/pictureorder.iso");
        QByteArray firstImage;
        for (const QString& image : {first, KpConfig::cdImageDirectory() + QStringLiteral("/pictureorder_2.iso")}) {
            KpTestSupport::boxTexts().clear();
            std::unique_ptr<KpWizardOrderCD> wizard(KpWizardOrderCD::tryNew(cart, nullptr, {}));
            QVERIFY(wizard);
            QCOMPARE(int(wizard->currentPage()->confirmReady()), 2);
            wizard->currentPage()->initialize();
            wizard->show();
            QWidget* invoice = wizard->currentPage()->findChild<QWidget*>(QStringLiteral("paymentaddressgroup"));
            QVERIFY(invoice);
            const QList<QLineEdit*> edits = invoice->findChildren<QLineEdit*>();
            for (QLineEdit* edit : edits) {
                if (edit->isEnabled() && edit->text().isEmpty())
                    edit->setText(edit->objectName().contains(QLatin1String("mail")) ? QStringLiteral("anna@example.org")
                                                                                     : QStringLiteral("12345"));
            }
            QVERIFY(wizard->currentPage()->isComplete());
            wizard->onButtonClicked(KpWizardOwn::Progress); // notes
            QVERIFY(wizard->currentPage()->findChild<QTextEdit*>());
            wizard->onButtonClicked(KpWizardOwn::Progress); // writer choice
            auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(wizard->currentPage());
            QVERIFY(select);
            // The writer choice names the file this order will be written to.
            auto* explanation = select->findChild<QLabel*>(QStringLiteral("imageExplanation"));
            QVERIFY(explanation);
            QVERIFY2(explanation->text().contains(QStringLiteral("the file '") + QFileInfo(image).fileName() + QLatin1Char('\'')),
                     qPrintable(explanation->text()));
            select->termsCheckBox()->click();
            wizard->onButtonClicked(KpWizardOwn::Progress);
            auto* burn = qobject_cast<KpWizPageOrderBurnCD*>(wizard->currentPage());
            QVERIFY(burn);
            QVERIFY(QTest::qWaitFor([&] { return burn->isComplete() || !wizard->isVisible(); }, 60000));
            QVERIFY(burn->isComplete());
            QVERIFY(QFileInfo(image).size() > 0);
            QCOMPARE(KpTestSupport::boxTexts().size(), 1);
            QVERIFY(KpTestSupport::boxTexts().first().startsWith(QStringLiteral("No CD writer found.|")));
            QVERIFY(KpTestSupport::boxTexts().first().contains(image));
            wizard->onButtonClicked(KpWizardOwn::Progress);
            auto* label = wizard->findChild<QLabel*>(QStringLiteral("finalCDTextLabel"));
            QVERIFY(label);
            QVERIFY(label->text().contains(image));
            QVERIFY(label->text().contains(address.left(10)));
            if (image == first) {
                QFile written(first);
                QVERIFY(written.open(QIODevice::Append));
                written.write("not burnt yet");
                written.close();
                firstImage = fileBytes(first);
            } else {
                QCOMPARE(fileBytes(first), firstImage);
            }
        }
        KpDiscTools::setDriveFinder({});
        KpClock::setSleeper({});
    }

    // The demo lab's CD delivery as shipped agrees with what its texts tell the customer: it is
    // paid as a CD order can be paid (by invoice, never by prepayment), its postage is the
    // 3.95 EUR that the delivery charges and the help name, and the CD wizard, which asks for no
    // payment, records that payment.
    void demoLabsCDDeliveryAgreesWithItsTexts()
    {
        KpTestUiEnvironment environment(demoGraph());
        for (const QString& name : {QStringLiteral("deliverymethods.xml"), QStringLiteral("deliverymethods_cd.xml")}) {
            const QString target = KpMasterDataFile::path(name);
            QFile::remove(target);
            QVERIFY2(QFile::copy(QStringLiteral(KP_SOURCE_DIR "/resources/config/") + name, target), qPrintable(target));
        }
        KpDeliveryMethods::resetInstance();
        auto reset = qScopeGuard([] { KpDeliveryMethods::resetInstance(); });
        KpDeliveryMethods::instance();
        QStringList cdPayments;
        QStringList cdPostage;
        for (const KpDeliveryMethod& method : std::as_const(KpDeliveryMethods::deliveries)) {
            if (method.type != QLatin1String("CD"))
                continue;
            for (const KpPaymentMethod& payment : method.payments)
                cdPayments << payment.type;
            cdPostage = method.relatedProducts;
        }
        QCOMPARE(cdPayments, QStringList{QStringLiteral("INVOICE")});
        const QStringList choices = KpWizPageOrderReceiveSelection::offerablePayments(QStringLiteral("CD"));
        for (const QString& payment : std::as_const(cdPayments))
            QVERIFY2(choices.contains(payment), qPrintable(payment));
        QCOMPARE(cdPostage, QStringList{QStringLiteral("9001")});
        const QString products = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml"));
        const QString postage = QRegularExpression(QStringLiteral("<productID>9001</productID>.*?<amount>(\\d+)</amount>"),
                                                   QRegularExpression::DotMatchesEverythingOption)
                                    .match(products)
                                    .captured(1);
        QCOMPARE(postage, QStringLiteral("395"));
        const QString charges = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/text/deliverycharge.txt"));
        const QString cdRow = QRegularExpression(QStringLiteral("<tr><td><b>Order on CD</b></td>.*?</tr>")).match(charges).captured(0);
        QVERIFY2(cdRow.contains(QStringLiteral(">3.95 EUR<")), qPrintable(charges));
        QVERIFY(!cdRow.contains(QStringLiteral("free")));
        const QString help = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/help/delivery.html"));
        QVERIFY2(help.contains(QStringLiteral("<b>order on CD</b> comes back by mail for the same 3.95 EUR")), qPrintable(help));

        KpOrder* cart = KpTestSupport::freshCart();
        cart->setPayment(KpOrder::CASHINADVANCE);
        std::unique_ptr<KpWizardOrderCD> wizard(KpWizardOrderCD::tryNew(cart, nullptr, {}));
        QVERIFY(wizard);
        QCOMPARE(int(cart->payment()), int(KpOrder::INVOICE));
    }

    // The address page at the wizard's own size, in English and German: the invoice address
    // stands alone, and its captions stay beside their fields instead of taking the room the
    // fields of a fixed width leave free.
    void addressCaptionsBesideTheirFields_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    void addressCaptionsBesideTheirFields()
    {
        QFETCH(QString, language);
        const QString format = demoElement(QStringLiteral("<invoiceaddress"), QStringLiteral("invoiceaddress"));
        QVERIFY(format.contains(QLatin1String("pixelpercent")));
        KpTestUiEnvironment environment(demoGraph() + format);
        KpTR::setSourceLanguage(language);
        std::unique_ptr<KpWizardOrderCD> wizard(KpWizardOrderCD::tryNew(KpTestSupport::freshCart(), nullptr, {}));
        QVERIFY(wizard);
        QCOMPARE(int(wizard->currentPage()->confirmReady()), 2);
        wizard->currentPage()->initialize();
        KpTR::setSourceLanguage(QStringLiteral("en"));
        wizard->show();
        QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
        QWidget* invoice = wizard->currentPage()->findChild<QWidget*>(QStringLiteral("paymentaddressgroup"));
        QVERIFY(invoice);
        int captions = 0;
        int fields = invoice->width();
        for (QLabel* label : invoice->findChildren<QLabel*>()) {
            if (label->isVisibleTo(invoice) && !label->text().isEmpty())
                captions = qMax(captions, label->x() + label->fontMetrics().horizontalAdvance(label->text()));
        }
        for (QLineEdit* edit : invoice->findChildren<QLineEdit*>()) {
            if (edit->isVisibleTo(invoice))
                fields = qMin(fields, edit->x());
        }
        QVERIFY(captions > 0);
        // The grid's spacing and a little air between the longest caption and the fields.
        QVERIFY2(fields - captions <= 40,
                 qPrintable(QStringLiteral("captions end at %1, fields start at %2 of %3")
                                .arg(captions).arg(fields).arg(invoice->width())));
    }
};

QTEST_MAIN(TestCDDemoLab)
#include "tst_cddemolab.moc"
