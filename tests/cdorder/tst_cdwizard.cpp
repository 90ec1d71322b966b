// The configurable CD wizard: the collected order folder, the pages selectburner, burncd and
// finalcd with the fake burner through every outcome, the restart after refused order files,
// and a folder collected for real and built with the real image builder.
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include "KpApplicationConfig.h"
#include "KpCDBurnRun.h"
#include "KpCDBurner.h"
#include "KpCDBurnerFake.h"
#include "KpCDBurnerMacHdiutil.h"
#include "KpCDOrderCollector.h"
#include "KpCDTestOrder.h"
#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCropRect.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpFakeNet.h"
#include "KpImage.h"
#include "KpMessageText.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpDiscTools.h"
#include "KpFullDisc.h"
#include "KpRestarter.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderBurnCD.h"
#include "KpWizPageOrderFinalCD.h"
#include "KpWizPageOrderSelectBurner.h"
#include "KpWizardOrderCD.h"

#include <QtCore/QProcess>
#include <QtGui/QImageReader>
#include <QtCore/QStandardPaths>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

const QString graph = QStringLiteral(
    "<wizard type=\"cd\"><page type=\"selectburner\" step=\"1\" next=\"2\" must_confirm_agb=\"%1\"/>"
    "<page type=\"burncd\" step=\"2\" next=\"3\"/>"
    "<page type=\"finalcd\" step=\"3\" is_final=\"true\"/></wizard>");

// The address page (first name, last name, city) and a last page.
QString addressGraph()
{
    return QStringLiteral(
        "<wizard type=\"cd\"><page type=\"address\" step=\"1\" next=\"2\"/>"
        "<page type=\"debug\" step=\"2\" is_final=\"true\"/></wizard>"
        "<customer><mustfield>lastname</mustfield></customer>"
        "<invoiceaddress><row><element field=\"firstname\" width=\"50\"/>"
        "<element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
        "<row><element field=\"city\"/></row></invoiceaddress>");
}

void progress(KpWizardOwn* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

QStringList boxTitles()
{
    QStringList titles;
    for (const QString& text : KpTestSupport::boxTexts())
        titles << text.section(QLatin1Char('|'), 0, 0);
    return titles;
}

} // namespace

class TestCDWizard : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KpCDTestOrder> myOrder;
    std::unique_ptr<KpWizardOrderCD> myWizard;

    // The wizard on its first page, shown.
    KpWizardOrderCD* start(const QString& agb = QStringLiteral("false"))
    {
        myWizard.reset(KpWizardOrderCD::tryNew(myOrder->cart, nullptr, {}));
        if (!myWizard)
            return nullptr;
        myWizard->currentPage()->confirmReady();
        myWizard->currentPage()->initialize();
        myWizard->show();
        return myWizard.get();
    }

    // A fresh order for the writer-choice wizard, its pictures optimised for the disc or put
    // there whole, and a picture of that size written for the row (not yet in the cart).
    KpImagePtr orderOnADiscWith(bool optimise, const QString& name, const QSize& size)
    {
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(
            graph.arg(QStringLiteral("false"))
            + QStringLiteral("<optimize_pics_cdorder>%1</optimize_pics_cdorder>").arg(optimise ? "true" : "false"));
        const QFileInfo source(name.endsWith(QLatin1String(".png"))
                                   ? KpTestSupport::pngPicturePath(name, size.width(), size.height())
                                   : KpTestSupport::picturePath(name, size.width(), size.height()));
        return KpImage::newImage(source.absolutePath(), source.fileName());
    }

    // Progress from the writer choice; answers when the burn page has finished its run.
    bool runBurnPage()
    {
        progress(myWizard.get());
        auto* burn = qobject_cast<KpWizPageOrderBurnCD*>(myWizard->currentPage());
        if (!burn)
            return false;
        return QTest::qWaitFor([&] { return burn->isComplete() || !myWizard->isVisible(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        KpClock::setSleeper([](int) { QThread::msleep(1); });
    }
    void init()
    {
        myWizard.reset();
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(graph.arg(QStringLiteral("false")));
        myOrder->fillCart();
        KpTestSupport::writeFile(KpConfig::instance()->addTextPath(QStringLiteral("cdsend2.txt")),
                                 "Photo Lab<br>Postfach 1\nD-12345 Stadt \xe4");
        KpRestarter::setStarter({});
        KpRestarter::setQuitter({});
    }
    void cleanup()
    {
        myWizard.reset();
        myOrder.reset();
        KpCDBurnRun::setFileNameAsker({});
    }
    void cleanupTestCase() { KpClock::setSleeper({}); }

    void collectsANewFolderEachRun()
    {
        myOrder->plugin.written.insert(QStringLiteral("00000001.jpg"), "not the picture");
        KpCDOrderCollector first(myOrder->cart);
        const QStringList files = first.prepareCDBurn(nullptr);
        // The plug-in's file clashes with the picture copy of the same name: nothing on the disc.
        QVERIFY(files.isEmpty());
        QCOMPARE(first.failure(), KpCDOrderCollector::CopyFailed);
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ QStringLiteral(
                     "Writing failed.|<qt>The file 00000001.jpg of line 3 (Photo book 24) could not be put on the CD: "
                     "another file of the order has the same name.<br><br>Please remove one of these lines from "
                     "the shopping cart and order it separately. Nothing of this order was left on your "
                     "desktop.</qt>") });
        QCOMPARE(first.sourceDir(), myOrder->dayFolder());
        QVERIFY(!QFileInfo::exists(first.sourceDir()));

        myOrder->plugin.written.remove(QStringLiteral("00000001.jpg"));
        KpCDOrderCollector second(myOrder->cart);
        const QStringList collected = second.prepareCDBurn(nullptr);
        QCOMPARE(second.sourceDir(), myOrder->dayFolder());
        QCOMPARE(collected.size(), 5);
        QCOMPARE(collected.first(), QStringLiteral("varn_ord.xml"));
        QVERIFY(collected.contains(QStringLiteral("book_cover.pdf")));
        QVERIFY(collected.contains(QStringLiteral("book_pages.pdf")));
        const QDir folder(second.sourceDir());
        QCOMPARE(folder.entryList(QDir::Files).size(), 5);
        QCOMPARE(QFile::permissions(second.sourceDir()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(folder.filePath(QStringLiteral("varn_ord.xml")))
                     & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // Each plug-in run wrote into a fresh folder of its own.
        QCOMPARE(myOrder->plugin.targets.size(), 2);
        QVERIFY(myOrder->plugin.targets.at(0) != myOrder->plugin.targets.at(1));
        second.cleanupAfterBurn(collected, false);
        QVERIFY(!QFileInfo::exists(second.sourceDir()));
    }

    void writeErrorTexts()
    {
        KpCDOrderCollector collector(myOrder->cart);
        collector.setSourceDir(QStringLiteral("/x/CD_1"));
        collector.writeFileFailed(QStringLiteral("/varn_ord.xml"));
        collector.writeFileFailed(QStringLiteral("a.jpg"), false);
        collector.writeFileFailed(QString());
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList({"Write Error|<qt>The file /x/CD_1/varn_ord.xml can't be written</qt>",
                              "Write Error|<qt>The file /x/CD_1/a.jpgcan't be written</qt>",
                              "Write Error|<qt>It was not possible to write to the directory  /x/CD_1 .</qt>"}));
    }

    void wholeRun()
    {
        QVERIFY(start());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QVERIFY(select);
        QCOMPARE(select->writerComboBox()->currentText(), QStringLiteral("Test writer"));
        QVERIFY(!select->termsCheckBox());
        QVERIFY(runBurnPage());
        QVERIFY(myWizard->isVisible());
        QCOMPARE(myWizard->cdWriterName(), QStringLiteral("Test writer"));
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("There is no CD in the disk drive.")});
        QCOMPARE(myOrder->burner->calls.size(), 4); // build, burn, cleanup after the burn and at the end
        QVERIFY(myOrder->burner->calls.at(0).startsWith(QStringLiteral("build|") + myOrder->dayFolder() + QLatin1Char('|')));
        QCOMPARE(myOrder->burner->calls.at(1), QStringLiteral("burn|") + myOrder->imagePath());
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(QFileInfo::exists(myOrder->imagePath()));
        QVERIFY(myWizard->finalImagePath().isEmpty());
        QVERIFY(!myWizard->button(KpWizardOwn::Back)->isEnabled() || !myWizard->button(KpWizardOwn::Back)->isVisible());

        progress(myWizard.get());
        auto* label = myWizard->findChild<QLabel*>(QStringLiteral("finalCDTextLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(),
                 QStringLiteral("<qt>Thank you for writing this CD. Please send the CD correctly stamped via mail "
                                " to the following address:<p>Photo Lab<br>Postfach 1\nD-12345 Stadt \u00e4<p>"
                                "Please note that prices could have changed. To see the current price please use "
                                "the \"Update prices\" button or use <i>update</i>-&gt;<i>prices&products</i><p></qt>"));
    }

    // A CD order is paid as the lab's CD delivery offers, with what a CD order can be paid
    // with (never a card, a cheque or prepayment); no page asked, so the closing page names no
    // payment and no amount due, only where the disc goes.  After the burn, the button goes on
    // to that page without claiming to order.
    void cdOrderPaidAsItsChoicesAllow_data()
    {
        QTest::addColumn<QString>("deliveries");
        QTest::addColumn<int>("payment");
        QTest::addColumn<QString>("method");
        QTest::newRow("prepayment listed first") << "MAIL:INVOICE;CD:CASHINADVANCE,INVOICE" << int(KpOrder::INVOICE)
                                                 << "invoice";
        QTest::newRow("cheque listed first") << "MAIL:INVOICE;CD:CHEQUE,COD" << int(KpOrder::COD) << "cod";
        QTest::newRow("card listed first") << "MAIL:INVOICE;CD:CREDITCARD,PICKUP" << int(KpOrder::PICKUP)
                                           << "pickup";
        // A debit needs a bank page, but prepayment is no way out: the debit stays.
        QTest::newRow("debit and prepayment") << "MAIL:INVOICE;CD:DEBIT,CASHINADVANCE" << int(KpOrder::DEBIT)
                                              << "debit";
        QTest::newRow("prepayment alone") << "MAIL:INVOICE;CD:CASHINADVANCE" << int(KpOrder::INVOICE) << "invoice";
    }
    void cdOrderPaidAsItsChoicesAllow()
    {
        QFETCH(QString, deliveries);
        QFETCH(int, payment);
        QFETCH(QString, method);
        QLocale::setDefault(QLocale::c());
        useDeliveries(deliveries);
        QVERIFY(start());
        QCOMPARE(int(myOrder->cart->payment()), payment);
        {
            KpCDOrderCollector collector(myOrder->cart);
            const QStringList files = collector.prepareCDBurn(nullptr);
            QVERIFY(!files.isEmpty());
            const QString xml = KpTestSupport::readText(collector.sourceDir() + QStringLiteral("/varn_ord.xml"));
            QVERIFY2(xml.contains(QStringLiteral("<method>") + method + QStringLiteral("</method>")), qPrintable(xml));
            QVERIFY(!xml.contains(QStringLiteral("cashinadvance")));
            QVERIFY(!xml.contains(QStringLiteral("cheque")));
            collector.cleanupAfterBurn(files, false);
        }
        QVERIFY(runBurnPage());
        QCOMPARE(myWizard->button(KpWizardOwn::Progress)->text(), QStringLiteral("Continue"));
        progress(myWizard.get());
        auto* label = myWizard->findChild<QLabel*>(QStringLiteral("finalCDTextLabel"));
        QVERIFY(label);
        QVERIFY2(label->text().contains(QStringLiteral("Stadt \u00e4<p>Please note")), qPrintable(label->text()));
        QVERIFY(!label->text().contains(QStringLiteral("Payment")));
        QVERIFY(!label->text().contains(QStringLiteral("EUR")));
        QVERIFY(label->text().startsWith(QStringLiteral("<qt>Thank you for writing this CD.")));
    }

    // An online wizard closed halfway left pick-up at a store and a PayPal transaction in the
    // cart; this CD wizard asks for neither, so its order goes by mail and is paid as the lab's
    // CD delivery offers.
    void nothingFromAnAbandonedOnlineWizard()
    {
        useDeliveries(QStringLiteral("MAIL:INVOICE,PAYPAL;OUTLET:PICKUP;CD:CHEQUE,INVOICE"));
        KpOrder* cart = myOrder->cart;
        cart->setReceiveHow(KpDeliveryMethods::OUTLET);
        cart->setPayment(KpOrder::PICKUP);
        cart->paypalToken = QStringLiteral("T-abandoned");
        QVERIFY(start());
        QCOMPARE(int(cart->receiveHow()), int(KpDeliveryMethods::MAIL));
        QCOMPARE(int(cart->payment()), int(KpOrder::INVOICE));
        QVERIFY(cart->paypalToken.isEmpty());
        KpCDOrderCollector collector(cart);
        const QStringList files = collector.prepareCDBurn(nullptr);
        QVERIFY(!files.isEmpty());
        const QString xml = KpTestSupport::readText(collector.sourceDir() + QStringLiteral("/varn_ord.xml"));
        QVERIFY2(xml.contains(QStringLiteral("<method>invoice</method>")), qPrintable(xml));
        QVERIFY(xml.contains(QStringLiteral("<mail>")));
        QVERIFY(!xml.contains(QStringLiteral("<outlet>")));
        QVERIFY(!xml.contains(QStringLiteral("T-abandoned")));
        collector.cleanupAfterBurn(files, false);
    }

    // The lab's first CD payment is a debit, but this wizard has no page for the bank account:
    // the next payment that needs no details is taken, so no debit order goes out without them.
    void cdPaymentWhoseDetailsNoPageTakes()
    {
        useDeliveries(QStringLiteral("MAIL:INVOICE;CD:DEBIT,COD"));
        QVERIFY(start());
        QCOMPARE(int(myOrder->cart->payment()), int(KpOrder::COD));
        // Debit alone: it stays the lab's payment.
        useDeliveries(QStringLiteral("MAIL:INVOICE;CD:DEBIT"));
        QVERIFY(start());
        QCOMPARE(int(myOrder->cart->payment()), int(KpOrder::DEBIT));
    }

    // The disc image could not be written and the customer tries again: the same folder is
    // used again, so no second folder with the order's details stays on the desktop.
    void retryReusesTheFailedAttemptsFolder()
    {
        QVERIFY(start());
        KpCDOrderCollector collector(myOrder->cart);
        QStringList files = collector.prepareCDBurn(nullptr);
        QVERIFY(!files.isEmpty());
        const QString first = collector.sourceDir();
        QVERIFY(QFileInfo(first + QStringLiteral("/varn_ord.xml")).isFile());
        files = collector.prepareCDBurn(nullptr); // the retry, nothing cleaned up before
        QCOMPARE(collector.sourceDir(), first);
        QVERIFY(QFileInfo(first + QStringLiteral("/varn_ord.xml")).isFile());
        const QDir desktop(KpCDOrderCollector::cdImageDirectory());
        QCOMPARE(desktop.entryList({ QStringLiteral("CD_*") }, QDir::Dirs).size(), 1);
        collector.cleanupAfterBurn(files, false);
        QVERIFY(desktop.entryList({ QStringLiteral("CD_*") }, QDir::Dirs).isEmpty());
    }

    void withoutDriveTheImageIsNamed()
    {
        myOrder->burner->ready = false;
        QVERIFY(start());
        QVERIFY(runBurnPage());
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("No CD writer found.")});
        QVERIFY(KpTestSupport::boxTexts().first().contains(myOrder->imagePath()));
        QVERIFY(!myOrder->burner->calls.join(QLatin1Char(',')).contains(QLatin1String("burn|")));
        QCOMPARE(myWizard->finalImagePath(), myOrder->imagePath());
        progress(myWizard.get());
        auto* label = myWizard->findChild<QLabel*>(QStringLiteral("finalCDTextLabel"));
        QVERIFY2(label->text().startsWith(QStringLiteral("<qt>An ISO-Image was written  ") + myOrder->imagePath()
                                         + QStringLiteral(" Please burn the image on a CD and send the CD via mail to")),
                 qPrintable(label->text()));
    }

    void failuresEndTheWizard_data()
    {
        QTest::addColumn<bool>("build");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("folderKept");
        QTest::newRow("image") << false << "Writing diskimage failed." << true;
        QTest::newRow("burn") << true << "Writing of data to the medium failed." << false;
    }
    void failuresEndTheWizard()
    {
        QFETCH(bool, build);
        QFETCH(QString, box);
        QFETCH(bool, folderKept);
        myOrder->burner->buildSucceeds = build;
        myOrder->burner->burnSucceeds = false;
        QVERIFY(start());
        QVERIFY(runBurnPage());
        QVERIFY(!myWizard->isVisible());
        QCOMPARE(myWizard->result(), int(QDialog::Rejected));
        QCOMPARE(boxTitles().last(), box);
        QCOMPARE(QFileInfo::exists(myOrder->dayFolder()), folderKept);
        QVERIFY(KpTestSupport::boxTexts().last().contains(folderKept ? myOrder->dayFolder() : myOrder->imagePath()));
    }

    void noWritersListed()
    {
        myOrder->burner.reset();
        QVERIFY(start());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QCOMPARE(select->writerComboBox()->count(), 0);
        progress(myWizard.get());
        QCOMPARE(myWizard->currentPage(), select);
        QVERIFY(myWizard->cdWriterName().isEmpty());
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("Setting of CD writer failed")});
    }

    void termsGateProgress()
    {
        myWizard.reset();
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(graph.arg(QStringLiteral("true")));
        QVERIFY(start());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QVERIFY(select->termsCheckBox());
        QVERIFY(myWizard->findChild<QPushButton*>(QStringLiteral("showagb")));
        QVERIFY(!select->isComplete());
        QVERIFY(!select->termsCheckBox()->isLegal());
        select->termsCheckBox()->click();
        QVERIFY(select->isComplete());
        QVERIFY(select->termsCheckBox()->isLegal());
    }

    void unloadedCustomerIsLoaded()
    {
        // A record never read from the settings (a wizard without address page).
        KpCustomer* customer = myOrder->cart->customer();
        QVERIFY(customer);
        QVERIFY(start());
        auto* burn = qobject_cast<KpWizPageOrderBurnCD*>(myWizard->page(2));
        myWizard->setCDWriterName(QStringLiteral("Test writer"));
        QCOMPARE(int(burn->confirmReady()), 2);
        QVERIFY(customer->isLoaded());
    }

    void mediumBySize()
    {
        QCOMPARE(KpCDBurnRun::medium(650000000), QStringLiteral("CD"));
        QCOMPARE(KpCDBurnRun::medium(650000001), QStringLiteral("DVD"));
        KpCDBurnRun::askForMedium(650000001);
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList({"Media information.|Note that your order does not fit onto a CD. Please use a DVD "
                              "for this order.",
                              "There is no DVD in the disk drive.|Please insert a blank DVD."}));
    }

    // A product editor that makes no order files without a word of its own (its code would ask
    // for a restart): one box names the line, the reason and what to do; no restart is asked
    // besides, the wizard ends, and nothing of the attempt stays on the desktop.
    void refusedOrderFilesWithoutAWordGiveOneBox()
    {
        QStringList started;
        bool quit = false;
        KpRestarter::setStarter([&started](const QString& program, const QStringList& arguments, const QString& folder) {
            started << program << arguments << folder;
            return true;
        });
        KpRestarter::setQuitter([&quit] { quit = true; });
        KpTestSupport::answerBoxesWithText(QStringLiteral("Try to reorder"));
        myOrder->plugin.refuse = true;
        myOrder->plugin.refusal = QStringLiteral("restart:the book could not be written");
        KpTestSupport::boxTexts().clear();
        QVERIFY(start());
        QVERIFY(runBurnPage());
        const QStringList boxes = KpTestSupport::boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Writing failed.|<qt>The product \"Photo book")), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(QStringLiteral("\" of line 3 could not be put on the CD: the product editor could "
                                                       "not make its files for the lab.<br><br>Please quit the program, "
                                                       "start it again and order again.")),
                 qPrintable(boxes.first()));
        QVERIFY2(boxes.first().endsWith(QStringLiteral("<br><br>Nothing of this order was left on your desktop.</qt>")),
                 qPrintable(boxes.first()));
        QCOMPARE(myOrder->cart->rowCount(), 3);
        QVERIFY(!quit);
        QVERIFY(started.isEmpty());
        QVERIFY(!myWizard->isVisible());
        QVERIFY(myOrder->burner->calls.isEmpty());
        // The failed attempt's folder (its order document holds the payment) is gone.
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
    }

    // The disc is full while the order is collected: whichever file cannot be written (the
    // order document, a picture's copy in the data folder, a picture put into the order folder),
    // the customer sees the disc box alone, which says what to do, and nothing of the attempt
    // stays on the desktop (its order document holds the payment).
    void fullDiscWhileCollectingIsTheDiscBoxAlone_data()
    {
        QTest::addColumn<QString>("full"); // the folder whose disc is full: "" every folder
        QTest::addColumn<bool>("cutCopyFails");
        QTest::addColumn<int>("limit"); // bytes a file may have; 0: no limit
        QTest::addColumn<bool>("desktopNamed"); // the box names the desktop, else the data folder
        QTest::newRow("order document") << "" << false << 64 << true;
        QTest::newRow("copy of a cut picture") << "" << true << 0 << false;
        QTest::newRow("picture put into the order folder") << "desktop" << false << 64 * 1024 << true;
    }
    void fullDiscWhileCollectingIsTheDiscBoxAlone()
    {
        QFETCH(QString, full);
        QFETCH(bool, cutCopyFails);
        QFETCH(int, limit);
        QFETCH(bool, desktopNamed);
        if (cutCopyFails && !QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("needs the device /dev/full");
        // A picture of its own size first in the cart: it goes into the order folder as it is
        // stored, larger than the file-size limit.
        QTemporaryDir pictures;
        QImage noise(1500, 1000, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 241, (x + 3 * y) % 239));
        QVERIFY(noise.save(pictures.filePath(QStringLiteral("large.jpg")), "JPEG", 95));
        QVERIFY(QFileInfo(pictures.filePath(QStringLiteral("large.jpg"))).size() > 64 * 1024);
        myOrder->cart->removeAllOrderItems();
        QVERIFY(KpTestSupport::addLine(myOrder->cart, QStringLiteral("101"), 1,
                                       KpImage::newImage(pictures.path(), QStringLiteral("large.jpg"))));
        myOrder->fillCart();
        const QString desktop = KpConfig::cdImageDirectory();
        KpOrder::setFreeSpaceProvider([full, desktop](const QString& folder, double& total, double& free) {
            total = 1e9;
            free = full.isEmpty() || folder.startsWith(desktop) ? 1000.0 : 1e9;
            return true;
        });
        auto spaceAgain = qScopeGuard([] { KpOrder::setFreeSpaceProvider({}); });
        // The cut copy's file answers "no space left on device" once the collection has begun.
        KpOrderItem* cut = myOrder->cart->orderItems().at(2);
        QVERIFY(cut->needsCrop());
        const KpCropRect area = cut->productRect();
        const QString cutCopy = cut->image()->getFullpathOptimized(&area);
        struct Display : KpProgressDisplay
        {
            QString link;
            void setProgressMaximum(int) override {}
            void setProgress(int) override {}
            void setProgressText(QString) override
            {
                if (!link.isEmpty() && !QFileInfo(link).isSymLink())
                    QFile::link(QStringLiteral("/dev/full"), link);
            }
        } display;
        if (cutCopyFails)
            display.link = cutCopy;
        KpTestSupport::boxTexts().clear();
        KpCDOrderCollector collector(myOrder->cart);
        QStringList files{ QStringLiteral("untouched") };
        if (limit > 0)
            QVERIFY(KpTestSupport::onAFullDisc(limit, [&] { files = collector.prepareCDBurn(&display); }));
        else
            files = collector.prepareCDBurn(&display);
        QFile::remove(cutCopy);
        QCOMPARE(files, QStringList());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ fullDiscBox(desktopNamed) });
        QCOMPARE(collector.failure(), KpCDOrderCollector::NoDiscSpace);
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    // The program's copy of a picture is gone (or a folder takes its place), its original too:
    // the box that names the lines that cannot be ordered names its line, the picture and the
    // cause, with what to do; the files copied before it are removed with the folder, and no
    // burner is asked.
    void copyThatFailsNamesItsLineAndLeavesNothing_data()
    {
        QTest::addColumn<int>("row"); // the line whose picture's store file is removed
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("folderInItsPlace"); // a folder of that name takes the file's place
        QTest::addColumn<bool>("smallDesktop");     // the desktop's disc has less than 10 MB free
        QTest::newRow("uncut picture, first line") << 0 << "beach.jpg" << false << false;
        QTest::newRow("cut picture after a copied line") << 1 << "tower.jpg" << false << false;
        QTest::newRow("a folder in place of the copy, desktop with little room")
            << 0 << "beach.jpg" << true << true;
        QTest::newRow("copy removed after a copied line, desktop with little room")
            << 1 << "tower.jpg" << false << true;
    }
    void copyThatFailsNamesItsLineAndLeavesNothing()
    {
        QFETCH(int, row);
        QFETCH(QString, file);
        QFETCH(bool, folderInItsPlace);
        QFETCH(bool, smallDesktop);
        KpOrderItem* line = myOrder->cart->orderItems().at(row);
        // The picture's store copy is removed, and its original is gone too: a copy whose
        // original is still there is made again from it, and the CD is written.
        QTemporaryDir kept;
        const QString store = line->image()->getFullpath();
        const QString original = line->image()->getOriginalFileSystemFullpath();
        QVERIFY(QFile::rename(store, kept.filePath(QStringLiteral("store"))));
        const bool originalMoved =
            !original.isEmpty() && QFile::rename(original, kept.filePath(QStringLiteral("original")));
        if (folderInItsPlace)
            QVERIFY(QDir().mkdir(store));
        auto back = qScopeGuard([&] {
            QDir().rmdir(store);
            QFile::rename(kept.filePath(QStringLiteral("store")), store);
            if (originalMoved)
                QFile::rename(kept.filePath(QStringLiteral("original")), original);
        });
        // A desktop with less room than the program asks for its work (a small disc) does not
        // make a copy that cannot be read a matter of disc space.
        if (smallDesktop) {
            const QString desktop = KpConfig::cdImageDirectory();
            KpOrder::setFreeSpaceProvider([desktop](const QString& folder, double& total, double& free) {
                total = 6e6;
                free = folder.startsWith(desktop) ? 5e6 : 1e9;
                return true;
            });
        }
        auto spaceAgain = qScopeGuard([] { KpOrder::setFreeSpaceProvider({}); });
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            KpCDOrderCollector collector(myOrder->cart);
            QCOMPARE(collector.prepareCDBurn(nullptr), QStringList{QStringLiteral("abord_on_error")});
            QCOMPARE(collector.failure(), KpCDOrderCollector::CopyFailed);
            QCOMPARE(KpTestSupport::boxTexts(),
                     QStringList{QStringLiteral(
                         "A product in your shopping cart cannot be ordered.|<qt>Line %1: &quot;10x15 (%2)&quot;: The "
                         "program's copy of its picture is %3 and cannot be made again, because its original file is "
                         "missing or was changed.<br><br>The order was stopped. Please put the missing picture files "
                         "back where they were (their places are shown under the details); then the pictures are "
                         "there again.</qt>")
                                     .arg(row + 1)
                                     .arg(QFileInfo(file).completeBaseName(),
                                          folderInItsPlace ? QStringLiteral("damaged") : QStringLiteral("missing"))});
            // Nothing of the attempt on the desktop: neither the order document nor a copy.
            QVERIFY(!QFileInfo::exists(collector.sourceDir()));
            QVERIFY(QDir(KpCDOrderCollector::cdImageDirectory()).entryList({ QStringLiteral("CD_*") }, QDir::Dirs).isEmpty());
        }
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    // The program's copy of a picture is gone while its original is still where it was: the copy
    // is made again from the original and the disc gets the picture, with no box.
    void lostCopyIsMadeAgainForTheDisc_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("uncut picture, first line") << 0;
        QTest::newRow("cut picture after a copied line") << 1;
    }
    void lostCopyIsMadeAgainForTheDisc()
    {
        QFETCH(int, row);
        KpOrderItem* line = myOrder->cart->orderItems().at(row);
        const QString store = line->image()->getFullpath();
        const QByteArray bytes = KpTestSupport::readFile(store);
        QVERIFY(!bytes.isEmpty());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(QFile::remove(store));
            KpTestSupport::boxTexts().clear();
            KpCDOrderCollector collector(myOrder->cart);
            const QStringList files = collector.prepareCDBurn(nullptr);
            QCOMPARE(KpTestSupport::boxTexts(), QStringList());
            QVERIFY(!files.isEmpty());
            QCOMPARE(KpTestSupport::readFile(store), bytes);
            collector.cleanupAfterBurn(files, false);
        }
    }

    void damagedCopyOnTheDisc_data()
    {
        QTest::addColumn<int>("row"); // 0: an uncut JPEG that goes on the disc as its store copy; 1: cut
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("original");
        for (const QString& damage : KpTestSupport::fileDamages()) {
            for (const char* original : {"kept", "gone", "changed"})
                QTest::addRow("uncut, %s, original %s", qPrintable(damage), original) << 0 << damage << original;
        }
        QTest::addRow("cut, same size, original kept") << 1 << "same size" << "kept";
        QTest::addRow("cut, zero, original changed") << 1 << "zero" << "changed";
    }
    // The program's copy of a picture is damaged after the order was checked (cut to 0 bytes or
    // to half, another picture of the same size, a folder in its place), twice in a row. A copy
    // whose original is still the file it was made of is made again from it and the disc gets
    // the picture as it was, with no box; otherwise the line is named in the box that names the
    // lines that cannot be ordered, nothing of the order stays on the desktop and no burner is
    // asked. The damaged copy never goes on the disc.
    void damagedCopyOnTheDisc()
    {
        QFETCH(int, row);
        QFETCH(QString, damage);
        QFETCH(QString, original);
        KpOrderItem* line = myOrder->cart->orderItems().at(row);
        const KpImagePtr picture = line->image();
        const QString store = picture->getFullpath();
        const QString source = picture->getOriginalFileSystemFullpath();
        const QByteArray bytes = KpTestSupport::readFile(store);
        const QByteArray sourceBytes = KpTestSupport::readFile(source);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(sourceBytes, bytes);
        auto back = qScopeGuard([&] {
            QDir().rmdir(store);
            KpTestSupport::writeFile(store, bytes);
            KpTestSupport::writeFile(source, sourceBytes);
        });
        const bool kept = original == QLatin1String("kept");
        const KpCropRect area(line->productRect());
        const QString name = picture->getInternalNameOptimized(row == 1 ? &area : nullptr);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QDir().rmdir(store);
            QVERIFY(KpTestSupport::writeFile(store, bytes));
            QVERIFY(KpTestSupport::damageFile(store, damage));
            if (attempt == 1)
                QVERIFY(KpTestSupport::changeOriginal(source, original));
            KpTestSupport::boxTexts().clear();
            if (!kept)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing or damaged")));
            KpCDOrderCollector collector(myOrder->cart);
            const QStringList files = collector.prepareCDBurn(nullptr);
            if (kept) {
                QCOMPARE(KpTestSupport::boxTexts(), QStringList());
                QVERIFY(files.contains(name));
                QCOMPARE(KpTestSupport::readFile(store), bytes);
                const QByteArray onDisc = KpTestSupport::readFile(collector.sourceDir() + QLatin1Char('/') + name);
                if (row == 0) {
                    QCOMPARE(onDisc, bytes);
                } else {
                    QImage decoded;
                    QVERIFY(decoded.loadFromData(onDisc, "JPEG"));
                    QCOMPARE(decoded.size(), area.rect.size());
                }
                collector.cleanupAfterBurn(files, false);
            } else {
                QCOMPARE(files, QStringList{QStringLiteral("abord_on_error")});
                QCOMPARE(collector.failure(), KpCDOrderCollector::CopyFailed);
                QCOMPARE(KpTestSupport::boxTexts(),
                         QStringList{QStringLiteral(
                             "A product in your shopping cart cannot be ordered.|<qt>Line %1: &quot;10x15 (%2)&quot;: "
                             "The program's copy of its picture is damaged and cannot be made again, because its "
                             "original file is missing or was changed.<br><br>The order was stopped. Please put the "
                             "missing picture files back where they were (their places are shown under the details); "
                             "then the pictures are there again.</qt>")
                                         .arg(row + 1)
                                         .arg(picture->getImageTitle())});
                QVERIFY(!QFileInfo::exists(collector.sourceDir()));
                QVERIFY(KpTestSupport::readFile(store) != bytes);
            }
        }
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    // The disc image does not fit on the desktop's disc: the box says so, with what is needed,
    // what is free and what to do; the page behind does not claim an image; nothing of the
    // attempt stays on the desktop, and the customer is back on the writer choice. With room
    // again the next try writes the disc.
    void imageThatDoesNotFitSendsBack()
    {
        bool full = true;
        const FullDesktop spaceAgain(&full);
        myOrder->burner->buildSucceeds = false;
        QVERIFY(start());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QVERIFY(select);
        const QString desktop = QDir::toNativeSeparators(QDir(KpCDOrderCollector::cdImageDirectory()).absolutePath());
        const QString box = QStringLiteral(
            "Writing diskimage failed.|<qt>A problem occured while writing the diskimage.<br><br>There is not enough "
            "free disc space in the folder %1 for the disc image of your order: it needs about 11 MB, and 0 MB are "
            "free.<br><br>Please free some disc space on that drive (for example by deleting files you no longer "
            "need and emptying the waste basket), then write the CD again: the addresses and choices you entered "
            "are kept.</qt>").arg(desktop);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            progress(myWizard.get());
            auto* burn = qobject_cast<KpWizPageOrderBurnCD*>(myWizard->currentPage());
            QVERIFY(burn);
            QVERIFY(QTest::qWaitFor([&] { return myWizard->currentPage() == select || !myWizard->isVisible(); }, 10000));
            QVERIFY(myWizard->isVisible());
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
            auto* label = burn->findChild<QLabel*>(QStringLiteral("burnProgress"));
            QVERIFY(label);
            QVERIFY2(!label->text().contains(QStringLiteral("written")), qPrintable(label->text()));
            QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
            QVERIFY(!QFileInfo::exists(myOrder->imagePath()));
        }
        full = false;
        myOrder->burner->buildSucceeds = true;
        KpTestSupport::boxTexts().clear();
        QVERIFY(runBurnPage());
        QVERIFY(myWizard->isVisible());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ QStringLiteral("There is no CD in the disk drive.|Please insert a blank CD.") });
        QVERIFY(myOrder->burner->calls.join(QLatin1Char(',')).contains(QLatin1String("burn|")));
    }

    // The image does not fit: the box names what the next try needs on the desktop's drive
    // (the order's files put together again and the image of them beside) and the room there
    // once this attempt's files are gone, so that freeing the difference is enough.
    void imageBoxNamesWhatTheNextTryNeeds()
    {
        const DesktopTooSmallForTheImage small(*myOrder);
        myOrder->burner->buildSucceeds = false;
        QVERIFY(start());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QVERIFY(select);
        KpTestSupport::boxTexts().clear();
        progress(myWizard.get());
        QVERIFY(QTest::qWaitFor([&] { return myWizard->currentPage() == select || !myWizard->isVisible(); }, 10000));
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        const QPair<int, int> figures = imageBoxFigures(KpTestSupport::boxTexts().first());
        // The book's files are 20 MB: put together again they take 20 MB, and their image at
        // least as much again; 3 MB are free beside them, 23 MB once they are removed.
        QVERIFY2(figures.first >= 40 && figures.first <= 45, qPrintable(KpTestSupport::boxTexts().first()));
        QCOMPARE(figures.second, 23);
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
    }

    // An order of many small files: the box's need covers what the next try really takes, the
    // image the program's own image tool writes of them and the folder they are put in again,
    // so that freeing what the box names is enough.
    void imageBoxCoversTheImageOfManySmallFiles()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
            QSKIP("xorriso is not installed");
        // 3000 files of 3000 bytes (9 MB), written for the book, and the same in a folder of
        // the test, of which the real image is made.
        QTemporaryDir same;
        QVERIFY(same.isValid());
        const QByteArray bytes(3000, 'b');
        for (int i = 0; i < 3000; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            myOrder->plugin.written.insert(name, bytes);
            QFile file(same.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QString image = same.filePath(QStringLiteral("real.iso"));
        QDir(same.path()).mkdir(QStringLiteral("order"));
        for (const QString& name : QDir(same.path()).entryList(QDir::Files))
            QVERIFY(name == QLatin1String("real.iso") || QFile::rename(same.filePath(name), same.filePath(QStringLiteral("order/") + name)));
        const KpDiscTools::Tool builder = KpDiscTools::imageBuilder(QStringLiteral("Picture order"), image,
                                                                    same.filePath(QStringLiteral("order")));
        QProcess tool;
        tool.start(builder.program, builder.arguments);
        QVERIFY(tool.waitForFinished(60000) && tool.exitCode() == 0);
        const qint64 block = QStorageInfo(same.path()).blockSize();
        const qint64 folder = 3000 * ((3000 + block - 1) / block * block);
        const qint64 realNeed = QFileInfo(image).size() + folder;
        const QString desktop = KpConfig::cdImageDirectory();
        KpOrder::setFreeSpaceProvider([desktop](const QString& path, double& total, double& free) {
            total = 1e9;
            free = path.startsWith(desktop) ? 3e6 : 1e9;
            return true;
        });
        auto providerOff = qScopeGuard([] { KpOrder::setFreeSpaceProvider({}); });
        myOrder->burner->buildSucceeds = false;
        QVERIFY(start());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QVERIFY(select);
        KpTestSupport::boxTexts().clear();
        progress(myWizard.get());
        QVERIFY(QTest::qWaitFor([&] { return myWizard->currentPage() == select || !myWizard->isVisible(); }, 20000));
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        const QPair<int, int> figures = imageBoxFigures(KpTestSupport::boxTexts().first());
        QVERIFY2(qint64(figures.first) * 1000000 >= realNeed,
                 qPrintable(QStringLiteral("the box needs %1 MB, the image and its folder take %2 bytes")
                                .arg(figures.first).arg(realNeed)));
    }

    // A full desktop while the disc is put together: the disc box, then the customer is back on
    // the page before the burn with everything typed; with room again the next try writes the
    // disc, with the address typed once.
    void fullDesktopSendsBackWithWhatWasTyped()
    {
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(
            QStringLiteral("<wizard type=\"cd\"><page type=\"address\" step=\"1\" next=\"2\"/>"
                           "<page type=\"selectburner\" step=\"2\" next=\"3\" must_confirm_agb=\"false\"/>"
                           "<page type=\"burncd\" step=\"3\" next=\"4\"/>"
                           "<page type=\"finalcd\" step=\"4\" is_final=\"true\"/></wizard>")
            + addressGraph().mid(addressGraph().indexOf(QStringLiteral("</wizard>")) + 9));
        myOrder->fillCart();
        QVERIFY(start());
        auto* lastname = myWizard->currentPage()->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"));
        QVERIFY(lastname);
        lastname->setText(QStringLiteral("Mustermann"));
        progress(myWizard.get());
        auto* select = qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage());
        QVERIFY(select);

        bool full = true;
        const FullDesktop spaceAgain(&full);
        KpTestSupport::boxTexts().clear();
        {
            KpTestSupport::FullDisc disc(64);
            QVERIFY(disc.isFull());
            progress(myWizard.get());
            QVERIFY(qobject_cast<KpWizPageOrderBurnCD*>(myWizard->currentPage()));
            QVERIFY(QTest::qWaitFor([&] { return myWizard->currentPage() == select || !myWizard->isVisible(); },
                                    10000));
        }
        full = false;
        QVERIFY(myWizard->isVisible());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ fullDiscBox(true) });
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());
        // What was typed is still there one page back.
        myWizard->onButtonClicked(KpWizardOwn::Back);
        QCOMPARE(myWizard->currentPage()->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->text(),
                 QStringLiteral("Mustermann"));
        progress(myWizard.get());
        QCOMPARE(myWizard->currentPage(), select);

        // Room again: the next try writes the disc.
        QVERIFY(runBurnPage());
        QVERIFY(myWizard->isVisible());
        QCOMPARE(KpTestSupport::boxTexts(), (QStringList{ fullDiscBox(true), QStringLiteral("There is no CD in the disk drive.|Please insert a blank CD.") }));
        QCOMPARE(myOrder->burner->calls.size(), 4);
        QCOMPARE(myOrder->cart->customer()->get(QStringLiteral("lastname")), QStringLiteral("Mustermann"));
    }

    // The price list no longer holds the product of two lines: one box names both lines and
    // says once what to do; the customer stays on the burner page and nothing is written.
    void productNoLongerOfferedStaysOnTheBurnerPage()
    {
        dropProductFromPriceList(myOrder->cart);
        QVERIFY(start());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            progress(myWizard.get());
            QVERIFY(myWizard->isVisible());
            QVERIFY(qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage()));
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ productGoneBox() });
        }
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    // The order document cannot be built (a product plug-in is missing): the box names the
    // reason, not a disc error; the customer stays on the burner page, nothing is written, and
    // a later try (the plug-in back) burns from one folder.
    void orderThatCannotBeWrittenStaysOnTheBurnerPage()
    {
        KpCDOrderCollector::setPluginLoader([](const QString&, int) { return static_cast<KpProductPluginInterface*>(nullptr); });
        QVERIFY(start());
        KpTestSupport::boxTexts().clear();
        progress(myWizard.get());
        QVERIFY(myWizard->isVisible());
        QVERIFY(qobject_cast<KpWizPageOrderSelectBurner*>(myWizard->currentPage()));
        // The order writer's own "Plugin missing" box, then the reason the order is not written.
        const QString boxes = KpTestSupport::boxTexts().join(QLatin1Char('\n'));
        QCOMPARE(KpTestSupport::boxTexts().size(), 2);
        const QString box = KpTestSupport::boxTexts().last();
        QVERIFY2(box.startsWith(QStringLiteral("The order cannot be written.|")), qPrintable(boxes));
        QVERIFY2(box.contains(QStringLiteral("the plug-in 'Kpfun' is missing")), qPrintable(box));
        QVERIFY(!boxes.contains(QStringLiteral("can't be written")));
        QVERIFY(!boxes.contains(QStringLiteral("Write Error")));
        QVERIFY(!QFileInfo::exists(myOrder->dayFolder()));
        QVERIFY(myOrder->burner->calls.isEmpty());

        KpCDOrderCollector::setPluginLoader([this](const QString&, int) { return &myOrder->plugin; });
        QVERIFY(runBurnPage());
        QVERIFY(myWizard->isVisible());
        QCOMPARE(myOrder->burner->calls.size(), 4);
        QVERIFY(myOrder->burner->calls.at(0).startsWith(QStringLiteral("build|") + myOrder->dayFolder() + QLatin1Char('|')));
    }

    // A poster and a small print of one picture with the same cut share one copy on the disc:
    // it has the size the poster needs, whichever line is lower in the cart; a third line cut
    // elsewhere has a copy of its own at its own size.
    void sharedCutCopyHasThePostersSize_data()
    {
        QTest::addColumn<bool>("optimise");
        QTest::addColumn<bool>("posterFirst");
        QTest::newRow("optimised, poster above the print") << true << true;
        QTest::newRow("optimised, print above the poster") << true << false;
        QTest::newRow("whole cut, print above the poster") << false << false;
    }

    void sharedCutCopyHasThePostersSize()
    {
        QFETCH(bool, optimise);
        QFETCH(bool, posterFirst);
        const KpImagePtr picture =
            orderOnADiscWith(optimise, QStringLiteral("cut-%1-%2.jpg").arg(int(optimise)).arg(int(posterFirst)),
                             QSize(3000, 2000));
        QCOMPARE(QSize(picture->width(), picture->height()), QSize(3000, 2000));
        // 201 is the poster (6000 x 4000 pixels), 101 a 10x15 print (1800 x 1200).
        const QStringList products = posterFirst ? QStringList{"201", "101"} : QStringList{"101", "201"};
        const KpCropRect cut(150, 100, 2700, 1800);
        QList<KpOrderItem*> lines;
        for (const QString& product : products) {
            lines << KpTestSupport::addLine(myOrder->cart, product, 1, picture);
            QVERIFY(lines.last());
            lines.last()->setCropRect(cut);
        }
        lines << KpTestSupport::addLine(myOrder->cart, QStringLiteral("101"), 1, picture);
        QVERIFY(lines.last());
        lines.last()->setCropRect(KpCropRect(0, 0, 1500, 1000));
        for (KpOrderItem* line : lines)
            QVERIFY(line->needsCrop());
        const KpCropRect area0(lines.at(0)->productRect());
        const KpCropRect area1(lines.at(1)->productRect());
        const KpCropRect area2(lines.at(2)->productRect());
        const QString sharedName = picture->getInternalNameOptimized(&area0);
        const QString ownName = picture->getInternalNameOptimized(&area2);
        QCOMPARE(picture->getInternalNameOptimized(&area1), sharedName);
        QVERIFY(ownName != sharedName);

        KpCDOrderCollector collector(myOrder->cart);
        const QStringList files = collector.prepareCDBurn(nullptr);
        const QDir folder(collector.sourceDir());

        // The poster needs 6000 x 4000: the cut goes on the disc whole (2700 x 1800), not at
        // the 1800 x 1200 of the print.
        QImageReader shared(folder.filePath(sharedName));
        QCOMPARE(shared.size(), QSize(2700, 1800));
        QVERIFY(!shared.read().isNull());
        // The print's own cut fits its 1800 x 1200 whole.
        QImageReader own(folder.filePath(ownName));
        QCOMPARE(own.size(), QSize(1500, 1000));
        QVERIFY(!own.read().isNull());
        // The shared copy is on the disc once.
        QCOMPARE(files, QStringList({QStringLiteral("varn_ord.xml"), sharedName, ownName}));
        QCOMPARE(folder.entryList(QDir::Files).size(), 3);
        collector.cleanupAfterBurn(files, false);
    }

    // An uncut picture of an extreme shape goes on the disc, optimised or whole, at a size with
    // a pixel on every side (101 is a 10x15 print of 1800 x 1200 pixels); no box.
    void extremeShapesGoOnTheDisc_data()
    {
        QTest::addColumn<bool>("optimise");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("onDisc");
        for (bool optimise : {true, false}) {
            const char* how = optimise ? "optimised" : "whole";
            QTest::addRow("%s, 4000 x 1", how) << optimise << QSize(4000, 1) << QSize(4000, 1);
            QTest::addRow("%s, 4000 x 2", how) << optimise << QSize(4000, 2) << (optimise ? QSize(1800, 1) : QSize(4000, 2));
            QTest::addRow("%s, 1 x 4000", how) << optimise << QSize(1, 4000) << QSize(1, 4000);
        }
    }

    void extremeShapesGoOnTheDisc()
    {
        QFETCH(bool, optimise);
        QFETCH(QSize, picture);
        QFETCH(QSize, onDisc);
        const KpImagePtr image = orderOnADiscWith(
            optimise,
            QStringLiteral("extreme-%1-%2x%3.jpg").arg(int(optimise)).arg(picture.width()).arg(picture.height()),
            picture);
        QCOMPARE(QSize(image->width(), image->height()), picture);
        KpOrderItem* line = KpTestSupport::addLine(myOrder->cart, QStringLiteral("101"), 1, image);
        QVERIFY(line);
        QVERIFY(!line->needsCrop());
        KpTestSupport::boxTexts().clear();

        KpCDOrderCollector collector(myOrder->cart);
        const QStringList files = collector.prepareCDBurn(nullptr);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        const QString name = image->getInternalNameOptimized();
        QCOMPARE(files, QStringList({QStringLiteral("varn_ord.xml"), name}));
        QImageReader onTheDisc(QDir(collector.sourceDir()).filePath(name));
        QCOMPARE(onTheDisc.size(), onDisc);
        QVERIFY(!onTheDisc.read().isNull());
        collector.cleanupAfterBurn(files, false);
    }

    // A picture with a side longer than a JPEG holds (65,500 pixels) goes on the disc scaled
    // down with its proportions, uncut and cut, optimised or whole; a copy that cannot be
    // written (a folder in its place) is told with its line, the reason and what to do, twice
    // alike, and nothing of the attempt stays on the desktop.
    void longSidesGoOnTheDisc_data()
    {
        QTest::addColumn<bool>("optimise");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("cut"); // empty: the line is not cut
        QTest::addColumn<QSize>("onDisc"); // empty: the copy cannot be written
        for (bool optimise : {true, false}) {
            const char* how = optimise ? "optimised" : "whole";
            QTest::addRow("%s, 65535 x 1 uncut", how) << optimise << QSize(65535, 1) << QRect() << QSize(65500, 1);
            QTest::addRow("%s, 1 x 65535 uncut", how) << optimise << QSize(1, 65535) << QRect() << QSize(1, 65500);
            QTest::addRow("%s, 65535 x 1 cut", how)
                << optimise << QSize(65535, 1) << QRect(1, 0, 65534, 1) << QSize(65500, 1);
            QTest::addRow("%s, 1 x 65535 cut", how)
                << optimise << QSize(1, 65535) << QRect(0, 1, 1, 65534) << QSize(1, 65500);
            QTest::addRow("%s, a folder in the copy's place", how) << optimise << QSize(300, 200) << QRect() << QSize();
        }
    }
    void longSidesGoOnTheDisc()
    {
        QFETCH(bool, optimise);
        QFETCH(QSize, picture);
        QFETCH(QRect, cut);
        QFETCH(QSize, onDisc);
        const KpImagePtr image = orderOnADiscWith(
            optimise,
            QStringLiteral("long-%1-%2x%3.png").arg(int(optimise)).arg(picture.width()).arg(picture.height()),
            picture);
        KpOrderItem* line = KpTestSupport::addLine(myOrder->cart, QStringLiteral("101"), 1, image);
        QVERIFY(line);
        const KpCropRect crop = cut.isEmpty() ? KpCropRect() : KpCropRect(cut.x(), cut.y(), cut.width(), cut.height());
        if (!cut.isEmpty()) {
            line->setCropRect(crop);
            QVERIFY(line->needsCrop());
        }
        const QString name = image->getInternalNameOptimized(cut.isEmpty() ? nullptr : &crop);
        const QString copy = image->getFullpathOptimized(cut.isEmpty() ? nullptr : &crop);
        if (onDisc.isEmpty())
            QVERIFY(QDir().mkpath(copy));
        auto restore = qScopeGuard([&] {
            if (onDisc.isEmpty())
                QDir(copy).removeRecursively();
        });
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            KpCDOrderCollector collector(myOrder->cart);
            const QStringList files = collector.prepareCDBurn(nullptr);
            if (!onDisc.isEmpty()) {
                QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
                QCOMPARE(files, QStringList({QStringLiteral("varn_ord.xml"), name}));
                QImageReader onTheDisc(QDir(collector.sourceDir()).filePath(name));
                QCOMPARE(onTheDisc.format(), QByteArray("jpeg"));
                QCOMPARE(onTheDisc.size(), onDisc);
                QVERIFY(!onTheDisc.read().isNull());
                collector.cleanupAfterBurn(files, false);
                continue;
            }
            QCOMPARE(files, QStringList());
            QCOMPARE(collector.failure(), KpCDOrderCollector::CopyFailed);
            const QString folder = KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(QFileInfo(copy).absolutePath()));
            QCOMPARE(KpTestSupport::boxTexts(),
                     QStringList{QStringLiteral(
                         "Writing failed.|<qt>The picture \"%1\" of line 1 (10x15) could not be put on the CD: its copy "
                         "for the lab cannot be written into the folder %2.<br><br>Please make sure that the program "
                         "can write into this folder (and that nothing else stands in the place of the copy), and then "
                         "order again.<br><br>Nothing of this order was left on your desktop.</qt>")
                                     .arg(image->getImageTitle(), folder)});
            QVERIFY(!QFileInfo::exists(collector.sourceDir()));
        }
        QVERIFY(myOrder->burner->calls.isEmpty());
    }

    void cameraSuffixesGoOnTheDisc_data() { KpTestSupport::addCameraSuffixRows(); }

    // A camera's JPEG, whatever the case of its suffix, is on the disc under the name the
    // order XML gives it, uncut and cut, also when the store copy was made by an earlier run
    // (the card gone since); no box.
    void cameraSuffixesGoOnTheDisc()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, cut);
        QFETCH(bool, storedBefore);
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(graph.arg(QStringLiteral("false")));
        KpImagePtr picture;
        QString storeFile;
        KpTestSupport::storeCameraPicture(QStringLiteral("card"), suffix, storedBefore, &picture, &storeFile);
        if (QTest::currentTestFailed())
            return;
        KpOrderItem* line = KpTestSupport::addLine(myOrder->cart, QStringLiteral("101"), 1, picture);
        QVERIFY(line);
        if (cut) {
            line->setCropRect(KpCropRect(30, 20, 300, 200));
            QVERIFY(line->needsCrop());
        }
        const KpCropRect printed(line->productRect());
        const QString name = picture->getInternalNameOptimized(cut ? &printed : nullptr);
        QVERIFY2(name.endsWith(QLatin1String(".jpg")), qPrintable(name));

        KpTestSupport::boxTexts().clear();
        KpCDOrderCollector collector(myOrder->cart);
        const QStringList files = collector.prepareCDBurn(nullptr);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());
        QCOMPARE(files, QStringList({QStringLiteral("varn_ord.xml"), name}));
        const QDir folder(collector.sourceDir());
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), QStringList({name, QStringLiteral("varn_ord.xml")}));
        const QString xml = KpTestSupport::readText(folder.filePath(QStringLiteral("varn_ord.xml")));
        QVERIFY(xml.contains(QStringLiteral("<filename>%1</filename>").arg(name)));
        QImageReader copy(folder.filePath(name));
        QCOMPARE(copy.format(), QByteArray("jpeg"));
        QCOMPARE(copy.size(), cut ? printed.rect.size() : QSize(600, 400));
        // A JPEG that needs no change goes as the camera wrote it.
        if (!cut && suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            QCOMPARE(KpTestSupport::readFile(folder.filePath(name)), KpTestSupport::readFile(storeFile));
        collector.cleanupAfterBurn(files, false);
    }

    void realBuilderReadsBackTheCollectedOrder()
    {
        const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
        if (xorriso.isEmpty())
            QSKIP("xorriso is not installed");
        KpCDOrderCollector collector(myOrder->cart);
        const QStringList files = collector.prepareCDBurn(nullptr);
        QCOMPARE(files.size(), 5);
        KpDiscTools::setDriveFinder([] { return QString(); });
        KpCDBurnerMacHdiutil builder;
        QVERIFY(builder.buildIsoImage(collector.sourceDir(), myOrder->imagePath()));
        KpDiscTools::setDriveFinder({});
        const QString back = QDir(myOrder->environment->base()).filePath(QStringLiteral("back"));
        QProcess extract;
        extract.start(xorriso, {"-osirrox", "on", "-indev", myOrder->imagePath(), "-extract", "/", back});
        QVERIFY(extract.waitForFinished(30000));
        QCOMPARE(extract.exitCode(), 0);
        for (const QString& name : files)
            QCOMPARE(KpTestSupport::readFile(back + QLatin1Char('/') + name),
                     KpTestSupport::readFile(collector.sourceDir() + QLatin1Char('/') + name));
        QVERIFY(KpTestSupport::readText(back + QStringLiteral("/varn_ord.xml")).contains(QLatin1String("Maier")));
    }

    // Bank data typed on the debit page of one CD order with "Save data" unticked are not
    // offered to the next order of the run; ticked, the next order's debit page shows them.
    void bankDataOfferedOnlyWhenKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("Save data unticked") << false;
        QTest::newRow("Save data ticked") << true;
    }
    void bankDataOfferedOnlyWhenKept()
    {
        QFETCH(bool, keep);
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(QStringLiteral(
            "<wizard type=\"cd\"><page type=\"paymentdebit\" step=\"1\" next=\"2\"/>"
            "<page type=\"debug\" step=\"2\" is_final=\"true\"/></wizard>"));
        myOrder->fillCart();
        const QStringList names{ QStringLiteral("accountownerEdit"), QStringLiteral("accountEdit"),
                                 QStringLiteral("bankleitzahlEdit"), QStringLiteral("banknameEdit") };
        const QStringList typed{ QStringLiteral("Erika Mustermann"), QStringLiteral("7654321"),
                                 QStringLiteral("20050550"), QStringLiteral("Hafenbank") };
        QVERIFY(start());
        for (int i = 0; i < names.size(); ++i)
            myWizard->currentPage()->findChild<QLineEdit*>(names.at(i))->setText(typed.at(i));
        myWizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("saveBankAccountData"))->setChecked(keep);
        progress(myWizard.get());
        progress(myWizard.get()); // the last page ends the wizard
        QVERIFY(!myWizard->isVisible());

        QVERIFY(start());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(myWizard->currentPage()->findChild<QLineEdit*>(names.at(i))->text(), keep ? typed.at(i) : QString());
        myWizard->reject();
    }

    // An invoice address typed on the address page of one CD order with "Save invoice
    // address" unticked is not offered to the next orders of the run; ticked, it is stored and
    // offered.
    void invoiceAddressOfferedOnlyWhenKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("Save invoice address unticked") << false;
        QTest::newRow("Save invoice address ticked") << true;
    }
    void invoiceAddressOfferedOnlyWhenKept()
    {
        QFETCH(bool, keep);
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(addressGraph());
        myOrder->fillCart();
        const QStringList names{ QStringLiteral("firstnameEdit"), QStringLiteral("lastnameEdit"), QStringLiteral("cityEdit") };
        const QStringList typed{ QStringLiteral("Erika"), QStringLiteral("Mustermann"), QStringLiteral("Köln") };
        QVERIFY(start());
        for (int i = 0; i < names.size(); ++i)
            myWizard->currentPage()->findChild<QLineEdit*>(names.at(i))->setText(typed.at(i));
        myWizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("saveData"))->setChecked(keep);
        progress(myWizard.get());
        progress(myWizard.get()); // the last page ends the wizard
        QVERIFY(!myWizard->isVisible());

        for (int order = 0; order < 2; ++order) {
            QVERIFY(start());
            for (int i = 0; i < names.size(); ++i)
                QCOMPARE(myWizard->currentPage()->findChild<QLineEdit*>(names.at(i))->text(), keep ? typed.at(i) : QString());
            KpCustomer stored;
            stored.load();
            QCOMPARE(stored.get(QStringLiteral("lastname")), keep ? QStringLiteral("Mustermann") : QString());
            myWizard->currentPage()->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->setText(QStringLiteral("Mustermann"));
            progress(myWizard.get());
            myWizard->reject();
        }
    }

    // The box "Different from billing address" is offered only where a CD payment allows a
    // different delivery address: with direct debit alone, which the lab refuses with one, it
    // is unticked, disabled and says why; with invoice beside it, it is offered.
    void differentDeliveryAddressOnlyWithAPaymentForIt_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<bool>("offered");
        QTest::newRow("direct debit") << QStringList{ QStringLiteral("DEBIT") } << false;
        QTest::newRow("direct debit and invoice") << QStringList{ QStringLiteral("DEBIT"), QStringLiteral("INVOICE") }
                                                  << true;
    }
    void differentDeliveryAddressOnlyWithAPaymentForIt()
    {
        QFETCH(QStringList, payments);
        QFETCH(bool, offered);
        myOrder.reset();
        myOrder = std::make_unique<KpCDTestOrder>(
            addressGraph() + QStringLiteral("<forbidden_payment_methods_for_different_delivery_address>DEBIT"
                                            "</forbidden_payment_methods_for_different_delivery_address>"));
        myOrder->fillCart();
        KpDeliveryMethods::instance();
        KpDeliveryMethods::deliveries.clear();
        KpDeliveryMethod method;
        method.type = QStringLiteral("CD");
        for (const QString& code : payments)
            method.payments.append(KpPaymentMethod(code, 0, 0));
        KpDeliveryMethods::deliveries.append(method);
        QVERIFY(start());
        auto* different = myWizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("differentdeliveryaddress"));
        QVERIFY(different);
        QCOMPARE(different->isEnabled(), offered);
        QVERIFY(!different->isChecked());
        QCOMPARE(different->toolTip(),
                 offered ? QString()
                         : QStringLiteral("No payment method of this order allows a delivery address different from the "
                                          "invoice address."));
        myWizard->reject();
    }
};

QTEST_MAIN(TestCDWizard)
#include "tst_cdwizard.moc"
