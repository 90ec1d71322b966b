// The last pages of an online order against a networking double: the offer with its server
// steps and terms, the changed offer, the invoice with saving and printing, the sending page
// with an upload thread double and the closing page with every answer of the server.
#include <QtTest/QtTest>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "CheckoutFixture.h"
#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpUnsentLines.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderSend.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QImageReader>

namespace {

const QString serverDocument = QStringLiteral(
    "<html><body><p>Head</p><!-- offer<p>Offer 12,00</p>offer --><!-- invoice<p>Invoice ###</p>invoice -->"
    "</body></html>");

// send (2), closing (3, changed offer at 5), invoice (4, final), changed offer (5, on to 4)
const QString sendGraph = QStringLiteral("<page type=\"debug\" step=\"1\"/>"
                                         "<page type=\"%1\" step=\"2\"/>"
                                         "<page type=\"order_closing\" step=\"3\" next=\"4\" next_offer_changed=\"5\"/>"
                                         "<page type=\"invoice_confirm\" step=\"4\" is_final=\"true\"/>"
                                         "<page type=\"invoice_changed\" step=\"5\" next=\"4\" must_confirm_agb=\"false\"/>");

// The double that records the orders it closed.
class AbortNet : public FakeNet
{
public:
    QStringList aborted;
    bool abortOrder(const QString& message) override
    {
        calls << QStringLiteral("abortOrder");
        aborted << message;
        return true;
    }
};

} // namespace

class TestOfferSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<KpTestUiEnvironment> env;
    std::unique_ptr<KpWizardOrderNet> wizard;
    FakeNet* net = nullptr;

    KpWizardOrderNet* online(const QString& pages, const QString& extra = QStringLiteral("<shipmentbase>server</shipmentbase>"))
    {
        wizard.reset();
        env.reset(new KpTestUiEnvironment(extra + QStringLiteral("<wizard type=\"net\">%1</wizard>").arg(pages)));
        KpTestSupport::freshCart();
        wizard.reset(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        net = new FakeNet;
        net->serverData = serverDocument;
        wizard->setNetworking(net);
        wizard->priceListUpdated = true;
        wizard->setResult(-1);
        wizard->currentPage()->initialize(); // what exec does
        return wizard.get();
    }
    void progress() { wizard->onButtonClicked(KpWizardOwn::Progress); }
    KpWizPageOrder* page() const { return wizard->pageOrder(wizard->currentId()); }
    // The step of the page shown.
    int step() const { return page() ? page()->step() : 0; }

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        KpClock::setSleeper([](int) { QThread::msleep(2); });
        KpWizPageOrderSendNet::setStartDelay(0);
        KpWizPageOrderSendClose::setStartDelay(0);
    }
    void cleanup()
    {
        wizard.reset();
        env.reset();
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpWizPageOrderSendNet::setThreadMaker({});
        KpWizPageOrderInvoiceConfirm::setFileChooser({});
        KpWizPageOrderInvoiceConfirm::setPrinterChooser({});
    }

    // ---- the offer -----------------------------------------------------------------------------

    void offerSteps()
    {
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/><page type=\"invoice_offer\" step=\"2\"/>"
                              "<page type=\"debug\" step=\"3\"/>"));
        KpOrder* cart = KpOrder::instance();
        progress();
        QCOMPARE(step(), 2);
        QCOMPARE(net->calls, (QStringList{ "getShipmentCost", "verifyVoucher", "verifyPrice", "getOrderInvoice" }));
        QCOMPARE(cart->transferFee(), 395);
        QCOMPARE(cart->transferVATFee(), 395 * 1900.0 / 11900.0);
        auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(page());
        const QString shown = offer->invoiceDisplay()->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("Offer 12,00")));
        QVERIFY(!shown.contains(QStringLiteral("Invoice")));
        // the terms must be ticked on every entry
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        QVERIFY(!offer->termsBox()->isLegal());
        offer->termsBox()->click();
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        QVERIFY(offer->termsBox()->isLegal());
        progress();
        wizard->onButtonClicked(KpWizardOwn::Back);
        QCOMPARE(step(), 2);
        wizard->onButtonClicked(KpWizardOwn::Back);
        progress();
        QVERIFY(!offer->termsBox()->isChecked());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        QCOMPARE(net->calls.count(QStringLiteral("getOrderInvoice")), 2);
    }

    // A failing step keeps the wizard where it was, shows the error and asks nothing further.
    void offerFailingStep_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("shipping") << "getShipmentCost" << QStringList{ "getShipmentCost" };
        QTest::newRow("vouchers") << "verifyVoucher" << QStringList{ "getShipmentCost", "verifyVoucher" };
        QTest::newRow("price") << "verifyPrice" << QStringList{ "getShipmentCost", "verifyVoucher", "verifyPrice" };
    }
    void offerFailingStep()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, calls);
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/><page type=\"invoice_offer\" step=\"2\"/>"));
        net->failures.insert(failing, 14021);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        progress();
        QCOMPARE(step(), 1);
        QCOMPARE(net->calls, calls);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(!net->errorOccured());
    }

    void offerWithoutServerShipping()
    {
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/>"
                              "<page type=\"invoice_offer\" step=\"2\" must_confirm_agb=\"false\"/>"),
               QString());
        KpOrder::instance()->setTransferFee(77, false);
        progress();
        QCOMPARE(net->calls, (QStringList{ "verifyVoucher", "verifyPrice", "getOrderInvoice" }));
        auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(page());
        QVERIFY(!offer->termsBox());
        QVERIFY(offer->isComplete());
    }

    // The server's price differs: a warning with plain numbers, and the page is entered.
    void offerPriceDifference()
    {
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/><page type=\"invoice_offer\" step=\"2\"/>"));
        net->serverPrice = 1234;
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        progress();
        QCOMPARE(step(), 2);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        const QString text = KpTestSupport::boxTexts().first();
        QVERIFY(text.startsWith(QStringLiteral("Different price.|")));
        QVERIFY2(text.contains(QStringLiteral("Server: 12.34 EUR<p>")) || text.contains(QStringLiteral("Server: 12,34 EUR<p>")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("EUR EUR")));
    }

    void changedOfferFetchesAgain()
    {
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/>"
                              "<page type=\"invoice_changed\" step=\"2\"/><page type=\"debug\" step=\"3\"/>"));
        progress();
        QCOMPARE(step(), 2);
        QVERIFY(page()->findChild<QLabel*>(QStringLiteral("changedLabel")));
        QVERIFY(!page()->canGoBackFromThisPage());
        QCOMPARE(net->calls, QStringList{ "getOrderInvoice" });
        // a failing fetch still enters and shows what the cart holds
        wizard->onButtonClicked(KpWizardOwn::Back);
        net->failures.insert(QStringLiteral("getOrderInvoice"), 999);
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        progress();
        QCOMPARE(step(), 2);
        QCOMPARE(net->calls.count(QStringLiteral("getOrderInvoice")), 2);
        QVERIFY(qobject_cast<KpWizPageOrderInvoice*>(page())->invoiceDisplay()->toPlainText().contains(QStringLiteral("Offer")));
    }

    void confirmSavesAndPrints()
    {
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/><page type=\"invoice_confirm\" step=\"2\"/>"
                              "<page type=\"debug\" step=\"3\"/>"));
        KpOrder* cart = KpOrder::instance();
        cart->setServerOrderData(serverDocument + QStringLiteral("<p>ref ###</p>"));
        cart->setInvoiceNumber(QStringLiteral("R-77"));
        progress();
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(page());
        QVERIFY(confirm);
        QCOMPARE(confirm->progressType(), KpWizPageOwn::ProgressCommit);
        const QString text = confirm->invoice();
        QVERIFY(text.contains(QStringLiteral("Invoice R-77")));
        QVERIFY(text.contains(QStringLiteral("ref R-77")));
        QVERIFY(text.contains(QStringLiteral("offer -->")));
        // saving: the chooser's file gets the document; a cancelled chooser writes nothing
        const QString target = KpTestSupport::scratchPath(QStringLiteral("receipt.html"));
        QString caption;
        KpWizPageOrderInvoiceConfirm::setFileChooser(
            [&](QWidget*, const QString& c, const QString& start, const QString& filter) {
                caption = c;
                return start.endsWith(QStringLiteral("/pictureorder.html")) && filter == QStringLiteral("*.html")
                    ? target
                    : QString();
            });
        confirm->findChild<QPushButton*>(QStringLiteral("savebon"))->click();
        QCOMPARE(caption, QStringLiteral("Save receipt "));
        QCOMPARE(KpTestSupport::readText(target), text);
        // printing into a PDF
        const QString pdf = KpTestSupport::scratchPath(QStringLiteral("receipt.pdf"));
        QFile::remove(pdf);
        bool accept = false;
        KpWizPageOrderInvoiceConfirm::setPrinterChooser([&](QPrinter& printer, QWidget*, const QString& title) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return accept && title == QStringLiteral("Print receipt");
        });
        confirm->printInvoice();
        QVERIFY(!QFile::exists(pdf));
        accept = true;
        confirm->findChild<QPushButton*>(QStringLiteral("printbon"))->click();
        QVERIFY(KpTestSupport::readFile(pdf).startsWith("%PDF"));
    }

    // A receipt that cannot be saved says so, in the program's language: a folder that does
    // not exist, a full disc.
    void receiptThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        const QString missing = KpTestSupport::scratchPath(QStringLiteral("no such folder")) + QStringLiteral("/receipt.html");
        QTest::newRow("no folder") << missing << "en"
                                   << QStringLiteral("Receipt not saved.|The file %1 cannot be written.").arg(missing);
        QTest::newRow("no folder, German") << missing << "de"
                                           << QStringLiteral("Quittung nicht gespeichert.|Die Datei %1 kann nicht geschrieben werden.")
                                                  .arg(missing);
        if (QFileInfo::exists(QStringLiteral("/dev/full")))
            QTest::newRow("full disc") << "/dev/full" << "en"
                                       << QStringLiteral("Receipt not saved.|The file /dev/full cannot be written.");
    }
    void receiptThatCannotBeSaved()
    {
        QFETCH(QString, target);
        QFETCH(QString, language);
        QFETCH(QString, box);
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/><page type=\"invoice_confirm\" step=\"2\"/>"
                              "<page type=\"debug\" step=\"3\"/>"));
        KpOrder::instance()->setServerOrderData(serverDocument);
        progress();
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(page());
        QVERIFY(confirm);
        QString start;
        KpWizPageOrderInvoiceConfirm::setFileChooser([&](QWidget*, const QString&, const QString& s, const QString&) {
            start = s;
            return target;
        });
        KpTR::setSourceLanguage(language);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        confirm->saveInvoice();
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
        QCOMPARE(QFileInfo(start).fileName(), language == QLatin1String("de") ? QStringLiteral("Bildbestellung.html")
                                                                             : QStringLiteral("pictureorder.html"));
    }

    // Printing the receipt onto paper that leaves no room for a line inside its margins (the
    // printer's and the 2 cm of the document) prints nothing and says so, in the program's
    // language; a normal page prints.
    void receiptOnPaperWithoutRoom_data()
    {
        QTest::addColumn<QSizeF>("paper");  // millimetres
        QTest::addColumn<qreal>("margins"); // millimetres on every side
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box"); // empty: printed
        const QString english = QStringLiteral("The paper is too small for printing.|A page of %1 mm leaves no room for "
                                               "a line of text inside its margins. Please choose a larger paper size. "
                                               "Nothing has been printed.");
        QTest::newRow("50 x 20 mm, half-inch margins") << QSizeF(50, 20) << 12.7 << "en" << english.arg("50 x 20");
        QTest::newRow("50 x 20 mm, half-inch margins, German")
            << QSizeF(50, 20) << 12.7 << "de"
            << QStringLiteral("Das Papier ist zu klein zum Drucken.|Eine Seite von 50 x 20 mm lässt innerhalb ihrer "
                              "Ränder keinen Platz für eine Textzeile. Bitte wählen Sie ein größeres Papierformat. Es "
                              "wurde nichts gedruckt.");
        QTest::newRow("50 x 40 mm, no margins") << QSizeF(50, 40) << 0.0 << "en" << english.arg("50 x 40");
        QTest::newRow("A6, 10 mm margins") << QSizeF(105, 148) << 10.0 << "en" << QString();
    }
    void receiptOnPaperWithoutRoom()
    {
        QFETCH(QSizeF, paper);
        QFETCH(qreal, margins);
        QFETCH(QString, language);
        QFETCH(QString, box);
        online(QStringLiteral("<page type=\"debug\" step=\"1\"/><page type=\"invoice_confirm\" step=\"2\"/>"
                              "<page type=\"debug\" step=\"3\"/>"));
        KpOrder::instance()->setServerOrderData(serverDocument);
        progress();
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(page());
        QVERIFY(confirm);
        const QString pdf = KpTestSupport::scratchPath(QStringLiteral("small-receipt.pdf"));
        QFile::remove(pdf);
        KpWizPageOrderInvoiceConfirm::setPrinterChooser([&](QPrinter& printer, QWidget*, const QString&) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            printer.setPageMargins(QMarginsF(margins, margins, margins, margins), QPageLayout::Millimeter);
            return true;
        });
        KpTR::setSourceLanguage(language);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        confirm->findChild<QPushButton*>(QStringLiteral("printbon"))->click();
        KpTR::setSourceLanguage(QStringLiteral("en"));
        if (box.isEmpty()) {
            QCOMPARE(KpTestSupport::boxTexts(), QStringList());
            QVERIFY(KpTestSupport::readFile(pdf).startsWith("%PDF"));
        } else {
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
            QVERIFY(!QFile::exists(pdf));
        }
    }

    // Outside the online wizard: the cart's overview, no server, the confirm page stays an
    // ordinary page and saves the overview.
    void invoicePagesOffline()
    {
        wizard.reset();
        env.reset(new KpTestUiEnvironment(QStringLiteral("<wizard type=\"cd\"><page type=\"invoice_offer\" step=\"1\"/>"
                                                         "<page type=\"invoice_confirm\" step=\"2\"/>"
                                                         "<page type=\"debug\" step=\"3\"/></wizard>")));
        KpTestSupport::freshCart();
        OfflineWizard cd(*KpOrder::instance(), KpWizConfig(QStringLiteral("cd"), QString()));
        auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(cd.currentPage());
        QCOMPARE(int(offer->confirmReady()), 2);
        offer->initialize();
        QVERIFY(offer->invoice().startsWith(QStringLiteral("<qt><h2>Order Overview</h2>")));
        offer->termsBox()->click();
        cd.onButtonClicked(KpWizardOwn::Progress);
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(cd.currentPage());
        QVERIFY(confirm);
        QCOMPARE(confirm->progressType(), KpWizPageOwn::ProgressContinue);
        const QString target = KpTestSupport::scratchPath(QStringLiteral("overview.html"));
        KpWizPageOrderInvoiceConfirm::setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
            return target;
        });
        confirm->saveInvoice();
        QCOMPARE(KpTestSupport::readText(target), confirm->invoice());
        QVERIFY(KpTestSupport::readText(target).startsWith(QStringLiteral("<qt><h2>Order Overview</h2>")));
    }

    // ---- sending and closing -------------------------------------------------------------------

    // The whole road from the send page: thread, progress, closing, invoice.
    void sendAndClose()
    {
        online(sendGraph.arg(QStringLiteral("send_net")));
        KpOrder* cart = KpOrder::instance();
        cart->setNeedsSave(true);
        cart->setServerOrderData(serverDocument);
        KpWizPageOrderSendNet::setThreadMaker([](bool resume, KpNetworking* networking, KpOrder*) {
            auto* thread = new FakeThread;
            thread->resume = resume;
            thread->body = [networking](FakeThread*) {
                emit networking->uploadTotalBytes(2);
                emit networking->uploadProgress(0);
                emit networking->uploadProgress(1);
                emit networking->uploadProgress(3);
            };
            return thread;
        });
        progress();
        QCOMPARE(step(), 2);
        // the page before was made a commit page; Back is closed on the send page
        QVERIFY(!wizard->button(KpWizardOwn::Back)->isEnabled());
        QTRY_COMPARE(step(), 4);
        QCOMPARE(net->calls, QStringList{ "verifyOrder" });
        QVERIFY(!cart->needsSaveFlag());
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(page());
        QVERIFY(confirm->invoiceDisplay()->toPlainText().contains(QStringLiteral("Invoice R-2026-17")));
        auto* send = qobject_cast<KpWizPageOrderSendNet*>(wizard->pageOrder(2));
        QVERIFY(send->transmitted());
        QCOMPARE(send->findChild<QProgressBar*>(QStringLiteral("optimizeProgress"))->value(), 0); // reset afterwards
    }

    // The picture label shows the thumbnail of the picture being sent; a later file without a
    // thumbnail (an order PDF) or a status text leaves no earlier picture on the screen.
    void thumbnailGoesWithTheNextFile()
    {
        online(sendGraph.arg(QStringLiteral("send_net")));
        auto* send = qobject_cast<KpWizPageOrderSendNet*>(wizard->pageOrder(2));
        QVERIFY(send);
        std::unique_ptr<QWidget> content(send->createEmbeddedContent());
        auto* label = content->findChild<QLabel*>(QStringLiteral("pictureLabel"));
        QVERIFY(label);
        const QString picture = KpTestSupport::picturePath(QStringLiteral("sent.jpg"), 800, 600);
        const QString pdf = KpTestSupport::scratchPath(QStringLiteral("order/book.pdf"));
        QVERIFY(KpTestSupport::writeFile(pdf, "%PDF-1.4\n"));

        send->showUploadImage(picture);
        QVERIFY(!label->pixmap().isNull());
        QVERIFY(label->pixmap().width() <= 200 && label->pixmap().height() <= 150);
        send->showUploadImage(pdf);
        QVERIFY(label->pixmap().isNull());
        QVERIFY(label->text().isEmpty());

        send->showUploadImage(picture);
        QVERIFY(!label->pixmap().isNull());
        send->showUploadText(QString());
        QVERIFY(label->pixmap().isNull());
        send->showUploadImage(picture);
        send->showUploadText(QStringLiteral("Sending"));
        QVERIFY(label->pixmap().isNull());
        QCOMPARE(label->text(), QStringLiteral("Sending"));
    }

    // A stop while the cart prepares the pictures starts no upload: error 906, Back and
    // Cancel enabled, and a new entry starts over.
    void stopDuringPreparation()
    {
        online(sendGraph.arg(QStringLiteral("send_net")));
        int threads = 0;
        bool started = false;
        KpWizPageOrderSendNet::setThreadMaker([&](bool, KpNetworking*, KpOrder*) {
            ++threads;
            auto* thread = new FakeThread;
            thread->body = [&started](FakeThread*) { started = true; };
            return thread;
        });
        KpWizPageOrderSendNet* send = qobject_cast<KpWizPageOrderSendNet*>(wizard->pageOrder(2));
        QMetaObject::Connection stop =
            connect(KpOrder::instance(), &KpOrder::imageOptimized, send, &KpWizPageOrderSendNet::cancelUpload);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        progress();
        QTRY_COMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(KpTestSupport::boxTexts().first().contains(QStringLiteral("[906]")));
        QVERIFY(!started);
        QCOMPARE(step(), 2);
        QVERIFY(!send->isComplete());
        QVERIFY(wizard->button(KpWizardOwn::Back)->isEnabled());
        QVERIFY(wizard->button(KpWizardOwn::Cancel)->isEnabled());
        QVERIFY(!net->errorOccured());
        disconnect(stop);
        wizard->onButtonClicked(KpWizardOwn::Back);
        progress();
        QTRY_COMPARE(step(), 4);
        QCOMPARE(threads, 2);
        QVERIFY(started);
    }

    // The lines of the order are prepared before sending. A picture with a side longer than a
    // JPEG holds is sent scaled to fit; a copy that cannot be written, or a book whose product
    // editor cannot be loaded, ends the order in one box (the line, the reason, what to do),
    // the lab's order is closed with the plain reason, and the wizard ends. Twice in one run:
    // the second attempt says the same.
    void lineThatCannotBePrepared_data() { KpTestSupport::addUnsentLineRows(); }
    void lineThatCannotBePrepared()
    {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            online(sendGraph.arg(QStringLiteral("send_net")));
            auto* abortNet = new AbortNet;
            abortNet->serverData = serverDocument;
            wizard->setNetworking(abortNet);
            KpOrder* cart = KpOrder::instance();
            cart->setServerOrderData(serverDocument);
            cart->setVARNID(QStringLiteral("O-1"));
            const KpTestSupport::UnsentLine line(cart);
            if (QTest::currentTestFailed())
                return;
            bool started = false;
            QSize sent; // of the copy the upload would send
            const QString copy = line.copy();
            KpWizPageOrderSendNet::setThreadMaker([&started, &sent, copy](bool, KpNetworking*, KpOrder*) {
                auto* thread = new FakeThread;
                thread->body = [&started, &sent, copy](FakeThread*) {
                    started = true;
                    sent = QImageReader(copy).size();
                };
                return thread;
            });
            KpTestSupport::boxTexts().clear();
            KpTestSupport::answerBoxes(QMessageBox::Ok);
            progress();
            if (line.sent()) {
                QTRY_COMPARE(step(), 4);
                QVERIFY(started);
            } else {
                QTRY_COMPARE(wizard->result(), int(QDialog::Rejected));
                QVERIFY(!started);
            }
            line.check(KpTestSupport::boxTexts(), abortNet->aborted, sent, wizard->result() == QDialog::Rejected);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A failed upload shows its error and stays; the stop button before a thread does nothing.
    void failedUploadStays()
    {
        online(sendGraph.arg(QStringLiteral("send_net")));
        KpWizPageOrderSendNet::setThreadMaker([](bool, KpNetworking* networking, KpOrder*) {
            auto* thread = new FakeThread;
            auto* fake = static_cast<FakeNet*>(networking);
            thread->body = [fake](FakeThread*) { fake->error.raise(701); };
            return thread;
        });
        auto* send = qobject_cast<KpWizPageOrderSendNet*>(wizard->pageOrder(2));
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        KpWizPageOrderSendNet::setStartDelay(60000);
        progress();
        KpWizPageOrderSendNet::setStartDelay(0);
        send->cancelUpload(); // no thread yet
        QVERIFY(send->transmitImages());
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(KpTestSupport::boxTexts().first().contains(QStringLiteral("[701]")));
        QVERIFY(!send->isComplete());
        QCOMPARE(step(), 2);
        QVERIFY(wizard->button(KpWizardOwn::Back)->isEnabled());
    }

    // A connection lost during the upload, with the order on the server and its resume data
    // stored: one box, with the error and how the order is continued at the next start; then
    // the wizard ends, as the box says.
    void interruptedUploadSaysHowToContinue()
    {
        online(sendGraph.arg(QStringLiteral("send_net")));
        wizard->setResult(-1);
        KpWizPageOrderSendNet::setThreadMaker([](bool, KpNetworking* networking, KpOrder*) {
            auto* thread = new FakeThread;
            auto* fake = static_cast<FakeNet*>(networking);
            thread->body = [fake](FakeThread*) {
                KpConfig::instance()->setSessionID("S1", "2099-01-01T00:00:00", "http://127.0.0.1:1/",
                                                   "http://127.0.0.1:1/", "http://127.0.0.1:1/", true);
                fake->error.raise(1020);
            };
            return thread;
        });
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        progress();
        QTRY_COMPARE(KpTestSupport::boxTexts().size(), 1);
        QTest::qWait(50);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        const QString text = KpTestSupport::boxTexts().first();
        QVERIFY2(text.contains(QStringLiteral("[1020]")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("can be continued")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\"Continue transfer\"")));
        QCOMPARE(wizard->result(), int(QDialog::Rejected));
        KpConfig::instance()->clearSessionID(true);
    }

    void resumeSkipsPreparation()
    {
        online(sendGraph.arg(QStringLiteral("send_resume")));
        bool resumed = false;
        KpWizPageOrderSendNet::setThreadMaker([&](bool resume, KpNetworking*, KpOrder*) {
            resumed = resume;
            return new FakeThread;
        });
        int optimized = 0;
        connect(KpOrder::instance(), &KpOrder::imageOptimized, this, [&](int) { ++optimized; });
        progress();
        QTRY_COMPARE(step(), 4);
        QVERIFY(resumed);
        QCOMPARE(optimized, 0);
        QCOMPARE(net->calls, (QStringList{ "setResume", "verifyOrder" }));
    }

    // Closing: no answer cancels the wizard at once; a server error offers Retry or Cancel;
    // 14050 leads to the changed offer.
    void closing_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("endStep");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("needsSave");
        QTest::addColumn<int>("closeCalls");
        QTest::newRow("closed") << QList<int>{ 1 } << int(QMessageBox::Ok) << 4 << -1 << false << 1;
        QTest::newRow("no answer") << QList<int>{ 0 } << int(QMessageBox::Ok) << 3 << int(QDialog::Rejected) << true
                                   << 1;
        QTest::newRow("server error, retry") << QList<int>{ 2, 1 } << int(QMessageBox::Retry) << 4 << -1 << false << 2;
        QTest::newRow("server error, cancel")
            << QList<int>{ 2 } << int(QMessageBox::Cancel) << 3 << int(QDialog::Rejected) << true << 1;
        QTest::newRow("voucher used") << QList<int>{ 3 } << int(QMessageBox::Ok) << 5 << -1 << false << 1;
    }
    void closing()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, button);
        QFETCH(int, endStep);
        QFETCH(int, result);
        QFETCH(bool, needsSave);
        QFETCH(int, closeCalls);
        online(sendGraph.arg(QStringLiteral("debug")));
        for (int answer : answers)
            net->closeAnswers << KpNetworking::NetworkSuccess(answer);
        KpOrder::instance()->setNeedsSave(true);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::StandardButton(button));
        progress(); // the stand-in send page
        progress(); // the closing page
        QTRY_COMPARE(net->calls.count(QStringLiteral("verifyOrder")), closeCalls);
        QTRY_COMPARE(step(), endStep);
        QTest::qWait(20); // nothing further may happen after a rejection
        QCOMPARE(step(), endStep);
        QCOMPARE(wizard->result(), result);
        QCOMPARE(KpOrder::instance()->needsSaveFlag(), needsSave);
        QCOMPARE(net->calls.count(QStringLiteral("getOrderInvoice")), endStep == 5 ? 1 : 0);
        if (answers.first() == 0)
            QVERIFY(KpTestSupport::boxTexts().first().startsWith(QStringLiteral("The server is currently unable")));
        else if (answers.first() != 1)
            QVERIFY(KpTestSupport::boxTexts().first().contains(answers.first() == 3 ? QStringLiteral("[14050]")
                                                                                    : QStringLiteral("[17000]")));
    }
};

QTEST_MAIN(TestOfferSend)
#include "tst_offersend.moc"
