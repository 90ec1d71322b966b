// A re-order through the demo lab's own online wizard: the server prepares the cart from an
// earlier order, the wizard runs on it to the invoice, and the customer's cart is current again.
#include <QtTest/QtTest>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <memory>

#include "KpAbstractProduct.h"
#include "KpAlbumMarks.h"
#include "KpAlbumFiles.h"
#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpCropRect.h"
#include "KpCustomer.h"
#include "KpImage.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderSend.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"

namespace {

template <class T>
T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

int step(KpWizardOrderNet* wizard)
{
    KpWizPageOrder* page = wizard->pageOrder(wizard->currentId());
    return page ? page->step() : 0;
}

void progress(KpWizardOrderNet* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

// From the payment page on: delivery by mail paid by invoice, the offer's terms accepted, the
// order sent; stops at the last page or at the first box shown.
void sendByInvoice(KpWizardOrderNet* wizard)
{
    QCOMPARE(step(wizard), 5);
    auto* invoice = child<QRadioButton>(wizard->currentPage(), QStringLiteral("MAIL/INVOICE"));
    QVERIFY(invoice);
    invoice->setChecked(true);
    progress(wizard);
    QCOMPARE(step(wizard), 10);
    progress(wizard);
    QVERIFY2(step(wizard) == 11, qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
    qobject_cast<KpWizPageOrderInvoiceOffer*>(wizard->currentPage())->termsBox()->click();
    progress(wizard);
    QTRY_COMPARE_WITH_TIMEOUT(step(wizard) == 15 || !KpTestSupport::boxTexts().isEmpty(), true, 60000);
}

// From the login page: logged in as the demo account, on the address page.
void toAddressPage(KpWizardOrderNet* wizard)
{
    wizard->setResult(-1);
    QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
    wizard->currentPage()->initialize();
    child<KpLineEdit>(wizard->currentPage(), QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
    child<KpLineEdit>(wizard->currentPage(), QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
    progress(wizard);
    QCOMPARE(step(wizard), 4);
}

} // namespace

class TestReorderWizard : public QObject
{
    Q_OBJECT

    KpWizardLab lab;

    // The delivery recipient of the order document the demo server keeps for the order.
    QStringList sentRecipient(const QString& orderID) const
    {
        QDomDocument document;
        document.setContent(KpTestSupport::readText(
            QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads/%1/varn_ord.xml").arg(orderID))));
        return deliveryRecipient(document.elementsByTagName(QStringLiteral("delivery")).at(0).toElement());
    }

    // Re-orders the order through the online wizard (logged in as the demo account, by invoice)
    // and answers the new order's ID; the address page must show the delivery address
    // expected (none: the invoice address is chosen), and gets the one typed (none: left as
    // shown).
    QString placeReorder(const QString& earlier, const QStringList& expected, const QStringList& typed)
    {
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        own->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        own->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        KpNetworkingVARN history;
        if (!history.prepareReorder(earlier)) {
            QTest::qFail(qPrintable(history.getErrorString()), __FILE__, __LINE__);
            return QString();
        }
        auto* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(reorder, nullptr, {}));
        [&] {
            QVERIFY(reorder && wizard);
            toAddressPage(wizard.get());
            if (QTest::currentTestFailed())
                return;
            QWidget* address = wizard->currentPage();
            auto* group = child<QGroupBox>(address, QStringLiteral("deliveryaddressgroup"));
            QVERIFY(group);
            auto* box = child<QAbstractButton>(address, QStringLiteral("differentdeliveryaddress"));
            auto* choices = child<QComboBox>(address, QStringLiteral("deliveryaddresscombobox"));
            QVERIFY(box || choices);
            if (box)
                QCOMPARE(box->isChecked(), !expected.isEmpty());
            if (choices)
                QCOMPARE(choices->currentText(),
                         expected.isEmpty() ? QStringLiteral("Shipping address") : QStringLiteral("Insert address"));
            if (!expected.isEmpty())
                QCOMPARE(deliveryShown(group), expected);
            if (!typed.isEmpty()) {
                if (box && !box->isChecked())
                    box->click();
                if (choices)
                    choices->setCurrentIndex(choices->findText(QStringLiteral("Insert address")));
                typeDelivery(group, typed);
                QCOMPARE(deliveryShown(group), typed);
            }
            progress(wizard.get());
            sendByInvoice(wizard.get());
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join("\n")));
        }();
        const QString invoice = reorder ? reorder->invoiceNumber() : QString();
        wizard.reset();
        history.finishReorder();
        // The demo server's invoice number is "R-" and the order's ID.
        return invoice.startsWith(QLatin1String("R-")) ? invoice.mid(2) : QString();
    }

    // The address page's delivery control, a row each: the choice of known addresses, or the
    // different-address box alone.
    static void deliveryControls()
    {
        QTest::addColumn<bool>("choice");
        QTest::newRow("delivery choice") << true;
        QTest::newRow("different-address box") << false;
    }
    // The demo lab's own configuration, the demo account logged in, and the earlier order
    // 699001 taken up for a re-order: answers the re-order's cart (null after a failure) and
    // the customer's own cart in own.
    // The networking is made after the configuration, whose server it speaks to.
    KpOrderVARNXMLDecoder* reorderOfTheDemoOrder(std::unique_ptr<KpNetworkingVARN>& history, KpOrder*& own)
    {
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        history = std::make_unique<KpNetworkingVARN>();
        KpOrder::setOrder(nullptr);
        own = KpOrder::instance();
        // The order history logged the customer in with the account's login.
        own->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        own->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        if (!history->prepareReorder(QStringLiteral("699001"))) {
            QTest::qFail(qPrintable(history->getErrorString()), __FILE__, __LINE__);
            return nullptr;
        }
        return qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
    }

    // The demo lab's configuration and the customer's own cart, emptied, of the account demo.
    KpOrder* emptyDemoLabCart()
    {
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        own->removeAllOrderItems(true);
        own->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        own->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        return own;
    }

    // The demo lab with its address page offering the choice, or the box alone.
    void useAddressPage(bool choice)
    {
        QString config = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml"));
        const QString page = QStringLiteral("<page type=\"address\" step=\"4\" bannerstep=\"2\" next=\"5\"\n"
                                            "          has_different_delivery_address=\"true\" offer_known_deliveries=\"true\"/>");
        QVERIFY(config.contains(page));
        if (!choice)
            config.replace(page, QString(page).replace(QStringLiteral("known_deliveries=\"true\""),
                                                       QStringLiteral("known_deliveries=\"false\"")));
        lab.useConfig(QString(), config);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(lab.start());
        KpClock::setSleeper([](int) { QThread::msleep(5); });
        KpWizPageOrderSendNet::setStartDelay(0);
        KpWizPageOrderSendClose::setStartDelay(0);
    }
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    // The delivery address of the earlier order is shown on the address page, with either
    // delivery control, and the re-order ships there; a delivery address given there is what
    // the next re-orders of that order show again (through the demo server, which answers with
    // the document the program sent).
    void reorderShipsToTheEarlierDeliveryAddress_data() { deliveryControls(); }
    void reorderShipsToTheEarlierDeliveryAddress()
    {
        QFETCH(bool, choice);
        useAddressPage(choice);
        QVERIFY(!QTest::currentTestFailed());
        const QStringList moved{ "Jürgen", "Größmann", "Weiß & Söhne", "Schloßstraße 5", "80331", "München", "Österreich" };

        // The history order ships to its buyer's own address.
        QString orderID = placeReorder(QStringLiteral("699001"), {}, moved);
        QVERIFY(!QTest::currentTestFailed());
        QStringList written = moved;
        written.last() = QStringLiteral("AT");
        QCOMPARE(sentRecipient(orderID), written);

        for (int round = 0; round < 2; ++round) {
            orderID = placeReorder(orderID, moved, {});
            QVERIFY(!QTest::currentTestFailed());
            QCOMPARE(sentRecipient(orderID), written);
        }
    }

    // The customer's own cart keeps its different-address choice after a run (an order sent to
    // a delivery address of its own, a run cancelled after the choice): the next run's address
    // page starts with the invoice address all the same, and the delivery fields empty.
    void ownCartStartsWithTheInvoiceAddress_data() { deliveryControls(); }
    void ownCartStartsWithTheInvoiceAddress()
    {
        QFETCH(bool, choice);
        useAddressPage(choice);
        QVERIFY(!QTest::currentTestFailed());
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        // What the earlier run left in the cart.
        const QStringList earlier{ "Jürgen", "Größmann", "Weiß & Söhne", "Schloßstraße 5", "80331", "München", "Österreich" };
        const char* const keys[] = { "firstname", "lastname", "company", "street", "zip", "city", "country" };
        for (int i = 0; i < 7; ++i)
            own->deliveryAddress()->set(QLatin1String(keys[i]), earlier.at(i));
        own->setDifferentDeliveryAddress(true);
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(own, nullptr, {}));
        QVERIFY(wizard);
        toAddressPage(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QWidget* address = wizard->currentPage();
        auto* group = child<QGroupBox>(address, QStringLiteral("deliveryaddressgroup"));
        QVERIFY(group);
        if (auto* box = child<QAbstractButton>(address, QStringLiteral("differentdeliveryaddress")))
            QCOMPARE(box->isChecked(), false);
        if (auto* choices = child<QComboBox>(address, QStringLiteral("deliveryaddresscombobox")))
            QCOMPARE(choices->currentText(), QStringLiteral("Shipping address"));
        QCOMPARE(own->differentDeliveryAddress(), false);
        QCOMPARE(deliveryShown(group).mid(0, 6), QStringList(6, QString()));
        wizard.reset();
    }

    // The lab's price list no longer holds the product of the earlier order's line: the
    // notes page's Continue names the line in one box that says the order cannot be repeated,
    // every time, and the wizard stays there with a usable Back; nothing reaches the server.
    // The roads on which the customer's cart comes back or is replaced, a row each: a re-order
    // cancelled on each of its pages or placed (pages: how many pages the wizard goes on from
    // the login page, 5: placed), the online wizard on the customer's own cart cancelled, and
    // a saved cart loaded in place of the current one.
    void albumMarksFollowTheCartThatComesBack_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("pages");
        QTest::newRow("re-order cancelled on the login page") << "reorder" << 0;
        QTest::newRow("re-order cancelled on the address page") << "reorder" << 1;
        QTest::newRow("re-order cancelled on the payment page") << "reorder" << 2;
        QTest::newRow("re-order cancelled on the notes page") << "reorder" << 3;
        QTest::newRow("re-order cancelled on the offer page") << "reorder" << 4;
        QTest::newRow("re-order placed") << "reorder" << 5;
        QTest::newRow("own order cancelled on the login page") << "own" << 0;
        QTest::newRow("own order cancelled on the payment page") << "own" << 2;
        QTest::newRow("saved cart loaded") << "saved" << 0;
    }
    // While a re-order runs and after it ends, the album's tiles of the pictures in the
    // customer's own cart keep their "in shopping cart" marks with their counts, and a picture
    // not in the cart has none; so after every other road that gives the cart back.
    void albumMarksFollowTheCartThatComesBack()
    {
        QFETCH(QString, road);
        QFETCH(int, pages);
        KpOrder* own = emptyDemoLabCart();
        const QStringList paths{ KpTestSupport::picturePath(QStringLiteral("marked-twice.jpg")),
                                 KpTestSupport::picturePath(QStringLiteral("marked-once.jpg")),
                                 KpTestSupport::picturePath(QStringLiteral("not-in-cart.jpg")) };
        KpAlbumFiles album(paths);
        QTRY_COMPARE(album.rowCount(), 3);
        KpAbstractProduct* print = KpProductList::productList()->findProductByID(QStringLiteral("101"));
        QVERIFY(print);
        const auto addLines = [&](const QList<int>& pictures) {
            for (int i : pictures) {
                const QFileInfo file(paths.at(i));
                QVERIFY(own->addImage(true, KpImage::newImage(file.absolutePath(), file.fileName()), print->name(),
                                      KpCropRect(), print->defaultAspectRatio(), 1, false, -1));
            }
        };
        addLines({ 0, 0, 1 });
        const auto marks = [&album] { return KpTestSupport::albumMarks(album); };
        const QStringList expected{ QStringLiteral("marked-twice badge 2 times in shopping cart"),
                                    QStringLiteral("marked-once badge 1 times in shopping cart"),
                                    QStringLiteral("not-in-cart no badge -") };
        QCOMPARE(marks(), expected);

        if (road == QLatin1String("saved")) {
            QVERIFY(own->save(QStringLiteral("marks")));
            own->removeAllOrderItems(true);
            addLines({ 2 });
            QCOMPARE(marks(), QStringList({ QStringLiteral("marked-twice no badge -"),
                                            QStringLiteral("marked-once no badge -"),
                                            QStringLiteral("not-in-cart badge 1 times in shopping cart") }));
            QVERIFY(own->load(QStringLiteral("marks"), true));
            QCOMPARE(KpOrder::instance(), own);
            QCOMPARE(marks(), expected);
            own->removeAllOrderItems(true);
            return;
        }

        const bool reordering = road == QLatin1String("reorder");
        KpNetworkingVARN history;
        KpOrder* wizardCart = own;
        if (reordering) {
            QVERIFY2(history.prepareReorder(QStringLiteral("699001")), qPrintable(history.getErrorString()));
            wizardCart = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
            QVERIFY(wizardCart);
            QCOMPARE(marks(), expected);
        }
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(wizardCart, nullptr, {}));
        QVERIFY(wizard);
        if (pages >= 1)
            toAddressPage(wizard.get());
        if (pages >= 2)
            progress(wizard.get());
        if (pages == 3 || pages == 4) {
            QCOMPARE(step(wizard.get()), 5);
            child<QRadioButton>(wizard->currentPage(), QStringLiteral("MAIL/INVOICE"))->setChecked(true);
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 10);
        }
        if (pages == 4) {
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 11);
        }
        if (pages == 5)
            sendByInvoice(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(marks(), expected);
        if (pages == 5) {
            QCOMPARE(step(wizard.get()), 15);
        } else {
            wizard->onButtonClicked(KpWizardOwn::Cancel);
            QCOMPARE(wizard->result(), int(QDialog::Rejected));
        }
        wizard.reset();
        if (reordering)
            history.finishReorder();
        QCOMPARE(KpOrder::instance(), own);
        QCOMPARE(marks(), expected);
        own->removeAllOrderItems(true);
    }

    // A camera's picture named "….JPG" is ordered through the demo lab's online wizard: the lab
    // holds it, as the camera wrote it, under the name the order document gives it; the
    // re-order of that order goes through as well.
    void cameraJpgOrderedAndReordered()
    {
        KpOrder* own = emptyDemoLabCart();
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("CAMERA_0001.JPG"), 600, 400));
        const KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
        QVERIFY2(picture->getInternalName().endsWith(QLatin1String(".JPG")), qPrintable(picture->getInternalName()));
        const QString name = picture->getInternalNameOptimized();
        QVERIFY(name.endsWith(QLatin1String(".jpg")));

        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(own, nullptr, {}));
        QVERIFY(wizard);
        KpTestSupport::boxTexts().clear();
        toAddressPage(wizard.get());
        if (QTest::currentTestFailed())
            return;
        // The print of the lab's price list that the login took over.
        KpAbstractProduct* print = KpProductList::productList()->findProductByID(QStringLiteral("1001"));
        QVERIFY(print);
        QVERIFY(own->addImage(true, picture, print->name(), KpCropRect(), print->defaultAspectRatio(), 1, false, -1));
        progress(wizard.get());
        sendByInvoice(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join("\n")));
        QCOMPARE(step(wizard.get()), 15);
        wizard.reset();
        const QString invoice = own->invoiceNumber();
        QVERIFY2(invoice.startsWith(QLatin1String("R-")), qPrintable(invoice));
        const QDir order(QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads/") + invoice.mid(2)));
        QVERIFY(KpTestSupport::readText(order.filePath(QStringLiteral("varn_ord.xml")))
                    .contains(QStringLiteral("<filename>%1</filename>").arg(name)));
        QCOMPARE(KpTestSupport::readFile(order.filePath(name)), KpTestSupport::readFile(file.absoluteFilePath()));

        const QString again = placeReorder(invoice.mid(2), {}, {});
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!again.isEmpty());
        QVERIFY(KpTestSupport::readText(QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads/%1/varn_ord.xml").arg(again)))
                    .contains(QStringLiteral("<filename>%1</filename>").arg(name)));
        KpOrder::instance()->removeAllOrderItems(true);
    }

    void reorderOfAProductNoLongerOfferedIsNamed_data()
    {
        QTest::addColumn<bool>("listed"); // the price list still names the print, but no longer sells it
        QTest::newRow("gone from the price list") << false;
        QTest::newRow("listed, no longer purchasable") << true;
    }
    void reorderOfAProductNoLongerOfferedIsNamed()
    {
        QFETCH(bool, listed);
        std::unique_ptr<KpNetworkingVARN> history;
        KpOrder* own = nullptr;
        KpOrderVARNXMLDecoder* reorder = reorderOfTheDemoOrder(history, own);
        QVERIFY(reorder);
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(reorder, nullptr, {}));
        QVERIFY(wizard);
        toAddressPage(wizard.get());
        if (QTest::currentTestFailed())
            return;
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 5);
        auto* invoice = child<QRadioButton>(wizard->currentPage(), QStringLiteral("MAIL/INVOICE"));
        QVERIFY(invoice);
        invoice->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 10);
        KpTestSupport::readCatalogueWithout1001(listed);
        QCOMPARE(KpProductList::productList()->findProductByID(QStringLiteral("1001")) != nullptr, listed);
        lab.server.clearCalls();
        const QString box = QStringLiteral(
            "The order cannot be written.|<qt>line 1 (Print 10x15 cm, product ID 1001): the product is not in the "
            "price list.<p>The lab no longer offers the product of this line, so this order cannot be repeated as it "
            "was. Please order the pictures anew from your shopping cart.</qt>");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            progress(wizard.get());
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
            QCOMPARE(step(wizard.get()), 10);
            QVERIFY(wizard->button(KpWizardOwn::Back)->isEnabled());
        }
        QCOMPARE(lab.count(QStringLiteral("setVARNOrderXML")), 0);
        wizard.reset();
        history->finishReorder();
        QCOMPARE(KpOrder::instance(), own);
    }

    // A re-order whose master data cannot be saved at the login (a full data folder): the login
    // goes on to the address page with the data in use, and the customer is told once.
    void reorderGoesOnWhenTheMasterDataCannotBeSaved()
    {
        std::unique_ptr<KpNetworkingVARN> history;
        KpOrder* own = nullptr;
        KpOrderVARNXMLDecoder* reorder = reorderOfTheDemoOrder(history, own);
        QVERIFY(reorder);
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(reorder, nullptr, {}));
        QVERIFY(wizard);
        lab.refuseMasterDataSaving();
        KpTestSupport::boxTexts().clear();
        wizard->setResult(-1);
        wizard->currentPage()->initialize();
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ KpWizardLab::masterDataNotSavedBox() });
        QCOMPARE(step(wizard.get()), 4);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 5);
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 1);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        wizard.reset();
        history->finishReorder();
        QCOMPARE(KpOrder::instance(), own);
    }

    void reorderReachesTheServer()
    {
        std::unique_ptr<KpNetworkingVARN> history;
        KpOrder* own = nullptr;
        KpOrderVARNXMLDecoder* reorder = reorderOfTheDemoOrder(history, own);
        QVERIFY(reorder);
        QVERIFY(reorder->isEmpty()); // the earlier order's lines go into the order document

        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(reorder, nullptr, {}));
        QVERIFY(wizard);
        toAddressPage(wizard.get());
        if (QTest::currentTestFailed())
            return;
        progress(wizard.get());
        sendByInvoice(wizard.get());
        if (QTest::currentTestFailed())
            return;
        // No box on the way: no "Different price." for a cart whose lines are the earlier
        // order's, no upload error for files that are on the server already.
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join("\n")));
        QCOMPARE(step(wizard.get()), 15);
        QVERIFY(!reorder->invoiceNumber().isEmpty());
        QCOMPARE(lab.count(QStringLiteral("prepareReorder")), 1);
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
        wizard.reset();
        history->finishReorder();
        QCOMPARE(KpOrder::instance(), own);
    }
};

QTEST_MAIN(TestReorderWizard)
#include "tst_reorderwizard.moc"
