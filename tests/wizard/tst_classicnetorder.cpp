// The classic online wizard (used when the configuration has no wizard of type "net") against
// the demo order server and account service on loopback: one order from the cart through
// login, address, payment choice, vouchers, offer, upload and closing; the resume wizard after
// a server that died during the upload; and the screens' object names.
#include <QtTest/QtTest>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>
#include <QtXml/QDomDocument>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpImage.h"
#include "KpMessageBox.h"
#include "KpNetOrderWizard.h"
#include "KpNetworking.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpUrlOpener.h"
#include "KpWizardFactory.h"
#include "KpWizardLab.h"
#include "KpSoapCompat.h"
#include "sileH.h"

namespace {

const QString lab_elements = QStringLiteral(
    "<logintype>may_login</logintype>"
    "<shipmentbase>server</shipmentbase>"
    "<maxvouchers>2</maxvouchers>"
    "<customer><mustfield>lastname</mustfield><mustfield>city</mustfield></customer>"
    "<invoiceaddress widthcontrol=\"standard\">"
    "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
    "<row><element field=\"street\"/></row>"
    "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
    "</invoiceaddress>");

// The e-mail address and reminder an account of the demo account service holds.
QStringList storedMailAndReminder(const QString& url, const QString& login, const QString& password)
{
    const QMap<QString, QString> data = storedAccount(url, login, password);
    if (data.isEmpty())
        return {};
    return { data.value(QStringLiteral("Ecom_ShipTo_Online_Email")), data.value(QStringLiteral("ZS_Mnemonic")) };
}

template <class T>
T* child(QWidget* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
}

} // namespace

class TestClassicNetOrder : public QObject
{
    Q_OBJECT

    KpWizardLab lab;
    KpWizardFactory factory;

    std::unique_ptr<KpNetOrderWizard> newWizard(bool resume)
    {
        auto* wizard = static_cast<KpNetOrderWizard*>(resume ? factory.createResumeWizard(nullptr)
                                                             : factory.createNetOrderWizard(nullptr, KpOrder::instance()));
        return std::unique_ptr<KpNetOrderWizard>(wizard);
    }

    // A new order wizard of a cart filled as fillCart does, shown on its first page.
    std::unique_ptr<KpNetOrderWizard> wizardOnFirstPage()
    {
        auto wizard = newWizard(false);
        wizard->startRun();
        fillCart(wizard.get());
        wizard->show();
        wizard->showPage(wizard->page(0));
        return wizard;
    }

    // A new order wizard of the current cart, logged in as the demo account and on its address
    // screen (null, with the test failed, when it does not get there).
    std::unique_ptr<KpNetOrderWizard> wizardOnAddressScreen()
    {
        auto wizard = newWizard(false);
        wizard->startRun();
        if (!wizard->getSessionIDAndUpdatePriceList(nullptr)) {
            QTest::qFail("no session with the demo server", __FILE__, __LINE__);
            return nullptr;
        }
        wizard->show();
        wizard->showPage(wizard->page(0));
        logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
        if (wizard->currentPage() != wizard->addressScreen()) {
            QTest::qFail("the run did not reach the address screen", __FILE__, __LINE__);
            return nullptr;
        }
        return wizard;
    }

    // From the address screen as it is filled: on, paid by invoice, the order sent, with no box
    // on the way.
    void sendFromAddressScreen(KpNetOrderWizard* wizard)
    {
        QWidget* address = wizard->currentPage();
        wizard->checkIntegrity();
        wizard->next();
        QVERIFY(wizard->currentPage() != address);
        orderToInvoice(wizard);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
    }

    // Two pictures in the cart, with the lab's catalogue.
    void fillCart(KpNetOrderWizard* wizard)
    {
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        KpOrder* cart = KpOrder::instance();
        for (const QString& name : { QStringLiteral("beach.jpg"), QStringLiteral("hills.jpg") }) {
            const QFileInfo file(KpTestSupport::picturePath(name, 900, 600));
            QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 2,
                                           KpImage::newImage(file.absolutePath(), file.fileName())));
        }
        cart->setNeedsSave(true);
    }

    // The order's pictures on the server are the two of the cart, byte for byte.
    static bool storedAsInCart(const QDir& order)
    {
        QList<QByteArray> stored;
        for (const QString& name : order.entryList({QStringLiteral("*.jpg")}, QDir::Files))
            stored << KpTestSupport::readFile(order.filePath(name));
        QList<QByteArray> pictures;
        for (const QString& name : {QStringLiteral("beach.jpg"), QStringLiteral("hills.jpg")})
            pictures << KpTestSupport::readFile(KpTestSupport::picturePath(name, 900, 600));
        std::sort(stored.begin(), stored.end());
        std::sort(pictures.begin(), pictures.end());
        return stored == pictures;
    }

    // From the login page to the offer, ready to send: login demo/demo, the account's address,
    // MAIL/INVOICE, the voucher "DEMO 10" and the terms.
    void walkToOffer(KpNetOrderWizard* wizard)
    {
        // login demo/demo
        QWidget* login = wizard->loginScreen();
        child<QRadioButton>(login, "registered")->setChecked(true);
        child<QLineEdit>(login, "loginEdit")->setText(QStringLiteral("demo"));
        child<QLineEdit>(login, "PasswordEdit")->setText(QStringLiteral("demo"));
        wizard->checkIntegrity();
        QVERIFY(wizard->nextButton()->isEnabled());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        // the account's address; then the choice of delivery and payment
        wizard->next();
        QVERIFY2(wizard->currentPage() != wizard->addressScreen(), qPrintable(KpTestSupport::boxTexts().join('\n')));
        if (wizard->currentPage() == wizard->receiveSelectionScreen()) {
            auto* invoice = child<QRadioButton>(wizard->receiveSelectionScreen(), "MAIL/INVOICE");
            QVERIFY(invoice);
            invoice->setChecked(true);
            wizard->next();
        }
        QCOMPARE(wizard->currentPage(), wizard->voucherScreen());
        // one voucher the server accepts and one it refuses: the refusal shown, the page kept
        QList<QLineEdit*> vouchers = wizard->voucherScreen()->findChildren<QLineEdit*>();
        QCOMPARE(vouchers.size(), 2);
        vouchers.at(0)->setText(QStringLiteral("DEMO 10"));
        vouchers.at(1)->setText(QStringLiteral("NOPE 7"));
        const int boxes = KpTestSupport::boxTexts().size();
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->voucherScreen());
        QCOMPARE(KpTestSupport::boxTexts().size(), boxes + 1);
        QVERIFY2(KpTestSupport::boxTexts().last().contains(QStringLiteral("Voucher not valid")),
                 qPrintable(KpTestSupport::boxTexts().last()));
        KpTestSupport::boxTexts().removeLast();
        vouchers.at(1)->clear();
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->orderScreen());
        if (QCheckBox* terms = child<QCheckBox>(wizard->orderScreen(), "terms"))
            terms->click();
        QVERIFY(wizard->nextButton()->isEnabled());
    }

    // "I want to register", a new account (password "s3cret-pw", reminder "First pet?") and its
    // address (the address page has no e-mail field): the wizard is past the address page.
    void registerAccount(KpNetOrderWizard* wizard, const QString& login, const QString& email)
    {
        child<QRadioButton>(wizard->loginScreen(), "notregistered")->setChecked(true);
        wizard->checkIntegrity();
        wizard->next();
        QWidget* registration = wizard->registrationScreen();
        QCOMPARE(wizard->currentPage(), registration);
        const QList<QPair<const char*, QString>> fields{ { "usernameEdit", login },
                                                         { "passwordEdit", QStringLiteral("s3cret-pw") },
                                                         { "passwordCheckEdit", QStringLiteral("s3cret-pw") },
                                                         { "emailEdit", email },
                                                         { "emailCheckEdit", email },
                                                         { "securityQEdit", QStringLiteral("First pet?") } };
        for (const auto& field : fields)
            child<QLineEdit>(registration, field.first)->setText(field.second);
        wizard->checkIntegrity();
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        QVERIFY(!child<QLineEdit>(wizard->addressScreen(), "emailEdit"));
        child<QLineEdit>(wizard->addressScreen(), "lastnameEdit")->setText(QStringLiteral("Neumann"));
        child<QLineEdit>(wizard->addressScreen(), "cityEdit")->setText(QStringLiteral("Bonn"));
        wizard->checkIntegrity();
        wizard->next();
        QVERIFY2(wizard->currentPage() != wizard->addressScreen(), qPrintable(KpTestSupport::boxTexts().join('\n')));
    }

    // From the page after the address page to the invoice: mail delivery with invoice, no
    // voucher, the offer with its terms, sending and closing.
    void orderToInvoice(KpNetOrderWizard* wizard)
    {
        if (wizard->currentPage() == wizard->receiveSelectionScreen()) {
            auto* invoice = child<QRadioButton>(wizard->receiveSelectionScreen(), "MAIL/INVOICE");
            QVERIFY(invoice);
            invoice->setChecked(true);
            wizard->next();
        }
        QCOMPARE(wizard->currentPage(), wizard->voucherScreen());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->orderScreen());
        if (QCheckBox* terms = child<QCheckBox>(wizard->orderScreen(), "terms"))
            terms->click();
        wizard->next();
        QTRY_COMPARE_WITH_TIMEOUT(wizard->currentPage(), wizard->albumScreen(), 60000);
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->finalScreen());
        QVERIFY(!KpOrder::instance()->invoiceNumber().isEmpty());
    }

    // The buyer's customer number and login in the order document the demo server stored last.
    QStringList lastOrderBuyer() const
    {
        const QDomElement buyer = lastOrderElement(QStringLiteral("buyer"));
        if (buyer.isNull())
            return {};
        return { buyer.firstChildElement(QStringLiteral("user")).firstChildElement(QStringLiteral("ID")).text(),
                 buyer.firstChildElement(QStringLiteral("account")).firstChildElement(QStringLiteral("login")).text() };
    }

    // An element of the order document the demo server stored last; null when there is none.
    QDomElement lastOrderElement(const QString& name) const
    {
        const QDir orders(QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads")));
        const QStringList folders = orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
        if (folders.isEmpty())
            return {};
        QDomDocument document;
        if (!document.setContent(
                KpTestSupport::readText(QDir(orders.filePath(folders.first())).filePath(QStringLiteral("varn_ord.xml")))))
            return {};
        return document.elementsByTagName(name).at(0).toElement();
    }

    // The login page: "I am registered" with this login.
    static void logIn(KpNetOrderWizard* wizard, const QString& login, const QString& password)
    {
        QWidget* screen = wizard->loginScreen();
        child<QRadioButton>(screen, "registered")->setChecked(true);
        child<QLineEdit>(screen, "loginEdit")->setText(login);
        child<QLineEdit>(screen, "PasswordEdit")->setText(password);
        wizard->checkIntegrity();
        wizard->next();
    }

    // The login page: "I want to register" and a new account (password "s3cret-pw"); the
    // wizard stops on the address page, which is not yet passed.
    static void registerUpToAddress(KpNetOrderWizard* wizard, const QString& login)
    {
        child<QRadioButton>(wizard->loginScreen(), "notregistered")->setChecked(true);
        wizard->checkIntegrity();
        wizard->next();
        QWidget* registration = wizard->registrationScreen();
        QCOMPARE(wizard->currentPage(), registration);
        for (const char* name : { "usernameEdit", "passwordEdit", "passwordCheckEdit", "emailEdit", "emailCheckEdit" }) {
            QVERIFY2(child<QLineEdit>(registration, name)->isEnabled(), name);
            QVERIFY2(child<QLineEdit>(registration, name)->text().isEmpty(), name);
        }
        const QString mail = login + QStringLiteral("@example.test");
        child<QLineEdit>(registration, "usernameEdit")->setText(login);
        child<QLineEdit>(registration, "passwordEdit")->setText(QStringLiteral("s3cret-pw"));
        child<QLineEdit>(registration, "passwordCheckEdit")->setText(QStringLiteral("s3cret-pw"));
        child<QLineEdit>(registration, "emailEdit")->setText(mail);
        child<QLineEdit>(registration, "emailCheckEdit")->setText(mail);
        wizard->checkIntegrity();
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
    }

    // Back until the login page.
    static void backToLogin(KpNetOrderWizard* wizard)
    {
        for (int i = 0; i < 8 && wizard->currentPage() != wizard->loginScreen(); ++i)
            wizard->back();
        QCOMPARE(wizard->currentPage(), wizard->loginScreen());
    }

    // The boxes shown, but for the server's note on a price that differs from the program's.
    static QStringList boxesShown() { return KpTestSupport::boxTextsButPriceNotes(); }

    // Types a text into a line edit as the customer would: all selected, then the keys.
    static void retype(QLineEdit* edit, const QString& text)
    {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(lab.start());
        KpClock::setSleeper([](int) { QThread::msleep(5); });
        KpNetOrderWizard::setSendDelay(0);
    }
    void cleanup()
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpUrlOpener::setOpener({});
    }

    void wizardsWithoutWizardElements()
    {
        lab.useConfig(lab_elements);
        auto online = newWizard(false);
        QVERIFY(online);
        QCOMPARE(online->objectName(), QStringLiteral("netOrderWizard"));
        QVERIFY(online->loginScreen());
        QCOMPARE(online->page(0), online->loginScreen());
        QVERIFY(online->indexOf(online->sendScreen()) > online->indexOf(online->orderScreen()));
        auto resume = newWizard(true);
        QCOMPARE(resume->objectName(), QStringLiteral("resumeOrderWizard"));
        // The resume wizard has only the pages after the order summary.
        QCOMPARE(resume->page(0), resume->sendScreen());
        QCOMPARE(resume->indexOf(resume->loginScreen()), -1);
        QCOMPARE(resume->indexOf(resume->addressScreen()), -1);
    }

    void cartToLab()
    {
        lab.useConfig(lab_elements);
        auto wizard = newWizard(false);
        wizard->startRun();
        fillCart(wizard.get());
        KpOrder* cart = KpOrder::instance();
        wizard->show();
        wizard->showPage(wizard->page(0));

        walkToOffer(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(lab.calls().contains(QStringLiteral("sile:getUserData")));
        QCOMPARE(cart->transferFee(), 395);
        QTextEdit* offer = child<QTextEdit>(wizard->orderScreen(), "BonSpace");
        QVERIFY(offer);
        QVERIFY(!offer->toPlainText().isEmpty());
        QVERIFY(!offer->toHtml().contains(QStringLiteral("<!-- offer")));
        const QString lastOrder = KpConfig::instance()->addConfigPath(QStringLiteral("lastorder.html"));
        QVERIFY(!QFile::exists(lastOrder));
        // send and close
        wizard->next();
        // after closing: the album page (the lab offers albums), then the invoice
        QTRY_COMPARE_WITH_TIMEOUT(wizard->currentPage(), wizard->albumScreen(), 60000);
        QVERIFY(!wizard->backButton()->isEnabled());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->finalScreen());
        QVERIFY(!cart->invoiceNumber().isEmpty());
        QTextEdit* bon = child<QTextEdit>(wizard->finalScreen(), "BonSpace");
        QVERIFY(bon->toPlainText().contains(cart->invoiceNumber()));
        QVERIFY(QFile::exists(lastOrder));
        QVERIFY(!KpTestSupport::readText(lastOrder).contains(QStringLiteral("###")));
        QVERIFY(!cart->needsSaveFlag());
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
        QVERIFY(wizard->cancelButton()->isHidden());
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        const QDir orders(QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads")));
        const QStringList folders = orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
        QVERIFY(!folders.isEmpty());
        const QDir order(orders.filePath(folders.first()));
        const QString xml = KpTestSupport::readText(order.filePath(QStringLiteral("varn_ord.xml")));
        QVERIFY(xml.contains(QStringLiteral("DEMO10")));
        QVERIFY(!xml.contains(QStringLiteral("NOPE7")));
        QVERIFY(storedAsInCart(order));
    }

    // The price list taken over at the login no longer holds the product of a cart line: Next
    // on the voucher page names the line in one box that says what to do, every time, and the
    // wizard stays there with a usable Back; nothing reaches the server.
    void productNoLongerOfferedIsNamed()
    {
        lab.useConfig(lab_elements);
        auto wizard = newWizard(false);
        wizard->startRun();
        KpOrder* cart = KpOrder::instance();
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("meadow.jpg"), 900, 600));
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("101"), 1,
                                       KpImage::newImage(file.absolutePath(), file.fileName())));
        const QString product = cart->orderItems().first()->product();
        wizard->show();
        wizard->showPage(wizard->page(0));
        logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        wizard->next();
        if (wizard->currentPage() == wizard->receiveSelectionScreen()) {
            auto* invoice = child<QRadioButton>(wizard->receiveSelectionScreen(), "MAIL/INVOICE");
            QVERIFY(invoice);
            invoice->setChecked(true);
            wizard->next();
        }
        QCOMPARE(wizard->currentPage(), wizard->voucherScreen());
        const QString box = QStringLiteral("The order cannot be written.|<qt>line 1 (%1, product ID 101): the product "
                                           "is not in the price list.<p>The lab no longer offers the product of this "
                                           "line. Please remove the line from the shopping cart or choose another "
                                           "product for it, then order again.</qt>")
                                .arg(product.toHtmlEscaped());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            wizard->next();
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
            QCOMPARE(wizard->currentPage(), wizard->voucherScreen());
            QVERIFY(wizard->backButton()->isEnabled());
        }
        QCOMPARE(lab.count(QStringLiteral("setVARNOrderXML")), 0);
    }

    // The cart stops its preparation for lack of disc space: its one box says what to do,
    // nothing is sent, and the wizard stays on the sending page.
    void discFullStopsBeforeTheUpload()
    {
        lab.useConfig(lab_elements);
        auto wizard = newWizard(false);
        wizard->startRun();
        fillCart(wizard.get());
        wizard->show();
        wizard->showPage(wizard->page(0));
        walkToOffer(wizard.get());
        if (QTest::currentTestFailed())
            return;
        KpOrder::setFreeSpaceProvider([](const QString&, double& total, double& free) {
            total = 1e9;
            free = 1000.0;
            return true;
        });
        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        wizard->next();
        QTRY_VERIFY_WITH_TIMEOUT(!boxesShown().isEmpty(), 30000);
        QTest::qWait(300); // a second box would come now
        KpOrder::setFreeSpaceProvider({});
        QCOMPARE(boxesShown(),
                 QStringList{ KpTestSupport::noDiscSpaceBox(0) });
        QCOMPARE(wizard->currentPage(), wizard->sendScreen());
        QCOMPARE(lab.count(QStringLiteral("getNextFile")), 0);
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 0);
    }

    // The server dies right after storing the order's first picture; the sending fails and the
    // customer cancels.  Started again on its data, the resume wizard opens on the sending page,
    // sends only the missing picture and closes the order: each picture stored once.  The
    // resume comes in the same run (the cart still knows its server order) or after a restart
    // of the program (it does not).
    void resumeAfterServerDied_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("same run") << false;
        QTest::newRow("program restarted") << true;
    }
    void resumeAfterServerDied()
    {
        QFETCH(bool, restarted);
        lab.useConfig(lab_elements);
        KpOrder* cart = KpOrder::instance();
        const QString stored = QDir(lab.server.dataFolder()).filePath(QStringLiteral("stored.log"));
        QFile::remove(stored);
        {
            auto wizard = wizardOnFirstPage();
            walkToOffer(wizard.get());
            if (QTest::currentTestFailed())
                return;
            QVERIFY(lab.server.setScenario(QStringLiteral("setFileDIME|die|1")));
            KpTestSupport::boxTexts().clear();
            wizard->next();
            QTRY_VERIFY_WITH_TIMEOUT(!KpTestSupport::boxTexts().isEmpty(), 60000);
            QVERIFY2(KpTestSupport::boxTexts().size() == 1, qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
            // The one box says that the order can be continued, and how.
            QVERIFY2(KpTestSupport::boxTexts().first().contains(QStringLiteral("can be continued")),
                     qPrintable(KpTestSupport::boxTexts().first()));
            QVERIFY(KpTestSupport::boxTexts().first().contains(QStringLiteral("\"Continue transfer\"")));
            QTRY_VERIFY(wizard->cancelButton()->isEnabled());
            QCOMPARE(wizard->currentPage(), wizard->sendScreen());
            QVERIFY(!wizard->nextButton()->isEnabled());
            QCOMPARE(KpTestSupport::readText(stored).count(QLatin1Char('\n')), 1);
            QVERIFY(!KpConfig::instance()->sessionID().isEmpty());
            wizard->reject();
        }
        const QString orderID = KpTestSupport::readText(stored).section(QLatin1Char('/'), 0, 0);
        QVERIFY(lab.server.setScenario(QString()));
        QVERIFY(lab.server.restart());
        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        if (restarted) {
            KpNetworkingVARN::resetClassState();
            cart->setVARNID(QString());
        }

        auto resume = newWizard(true);
        resume->startRun();
        resume->show();
        QTRY_COMPARE(resume->currentPage(), resume->sendScreen());
        QTRY_VERIFY_WITH_TIMEOUT(resume->currentPage() != resume->sendScreen(), 60000);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
        QCOMPARE(lab.count(QStringLiteral("setFileDIME")), 1);
        QVERIFY(!lab.calls().contains(QStringLiteral("setVARNOrderXML")));
        while (resume->currentPage() != resume->finalScreen() && resume->nextButton()->isEnabled())
            resume->next();
        QCOMPARE(resume->currentPage(), resume->finalScreen());
        QCOMPARE(cart->invoiceNumber(), QStringLiteral("R-") + orderID);
        QVERIFY(KpConfig::instance()->sessionID().isEmpty());

        // Each picture of the order stored once, byte for byte.
        const QStringList lines = KpTestSupport::readText(stored).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), 2);
        for (const QString& line : lines)
            QVERIFY2(line.startsWith(orderID + QLatin1Char('/')), qPrintable(line));
        QVERIFY(storedAsInCart(QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads/") + orderID)));
    }

    // The closing fails after every picture arrived (the server changed the offer and the
    // changed offer cannot be fetched; the customer cancels): the sending page stays with the
    // finished upload, the order's note, and no "Stop transmission" that could no longer act.
    void closingStoppedShowsTheFinishedUpload()
    {
        lab.useConfig(lab_elements);
        auto wizard = wizardOnFirstPage();
        walkToOffer(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(lab.server.setScenario(QStringLiteral("closeOrder|code|4050|x|1\ngetOrderInvoice|drop|||1")));
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            boxes << box->objectName() + QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            return cancel ? cancel : box->button(QMessageBox::Ok);
        });
        wizard->next();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.size() >= 2, 60000);
        QTRY_VERIFY(wizard->cancelButton()->isEnabled());
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.at(0).contains(QStringLiteral("Voucher was used by a different order.")), qPrintable(boxes.at(0)));
        QVERIFY2(boxes.at(1).startsWith(QStringLiteral("changedOfferErrorBox|")), qPrintable(boxes.at(1)));
        QCOMPARE(wizard->currentPage(), wizard->sendScreen());
        auto* bar = child<QProgressBar>(wizard->sendScreen(), "networkProgress");
        QVERIFY(bar);
        QVERIFY(lab.count(QStringLiteral("setFileDIME")) >= 2);
        QCOMPARE(bar->maximum(), lab.count(QStringLiteral("setFileDIME")));
        // Every file the server asked for arrived: the bar is full.
        QCOMPARE(bar->value(), bar->maximum());
        auto* stop = child<QPushButton>(wizard->sendScreen(), "cancelSubmitImagesButton");
        QVERIFY(stop);
        QVERIFY(!stop->isEnabled());
        QVERIFY2(child<QLabel>(wizard->sendScreen(), "picture")->text().contains(QStringLiteral("could not be closed")),
                 qPrintable(child<QLabel>(wizard->sendScreen(), "picture")->text()));
        wizard->reject();
    }

    // A new account, then Back over the address page to the registration page with the
    // e-mail address and reminder corrected (the address page has no e-mail field): the
    // account is not registered again but updated, and holds the corrected values.
    void registrationCorrectedOnSecondPass()
    {
        lab.useConfig(lab_elements);
        auto wizard = wizardOnFirstPage();
        const QString login = QStringLiteral("classic%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString typo = login + QStringLiteral("@exampel.test");
        const QString right = login + QStringLiteral("@example.test");
        registerAccount(wizard.get(), login, typo);
        if (QTest::currentTestFailed())
            return;
        QWidget* registration = wizard->registrationScreen();
        QCOMPARE(storedMailAndReminder(lab.url(), login, QStringLiteral("s3cret-pw")),
                 (QStringList{ typo, QStringLiteral("First pet?") }));

        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 5 && wizard->currentPage() != registration; ++i)
                wizard->back();
            QCOMPARE(wizard->currentPage(), registration);
            if (pass == 0) {
                child<QLineEdit>(registration, "emailEdit")->setText(right);
                child<QLineEdit>(registration, "emailCheckEdit")->setText(right);
                child<QLineEdit>(registration, "securityQEdit")->setText(QStringLiteral("Street I grew up in?"));
            }
            wizard->checkIntegrity();
            wizard->next();
            QCOMPARE(wizard->currentPage(), wizard->addressScreen());
            QCOMPARE(child<QLineEdit>(wizard->addressScreen(), "lastnameEdit")->text(), QStringLiteral("Neumann"));
            wizard->next();
            QVERIFY(wizard->currentPage() != wizard->addressScreen());
            // Made and completed once; the correction is an update.
            QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2);
            QVERIFY(lab.count(QStringLiteral("sile:updateUser")) >= 1);
        }
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(storedMailAndReminder(lab.url(), login, QStringLiteral("s3cret-pw")),
                 (QStringList{ right, QStringLiteral("Street I grew up in?") }));
        QCOMPARE(wizard->customer()->get(QStringLiteral("email")), right);
        QCOMPARE(wizard->customer()->get(QStringLiteral("lastname")), QStringLiteral("Neumann"));
        wizard->reject();
    }

    // Back onto the registration page after the account was made and completed, by Back or
    // over the login page ("I want to register" once more): the customer tries to give the
    // account another password there.  User name and password are the account's and stay
    // locked (a password changed in the record alone was refused at the next account update,
    // "Username/ password not correct", and kept the customer on the address page); a
    // corrected e-mail address reaches the account.  The order goes through to its invoice,
    // and a second order of the same run logs in with the account's password.
    void registrationSecondPassKeepsTheLogin_data()
    {
        QTest::addColumn<bool>("overLogin");
        QTest::addColumn<bool>("newEmail");
        QTest::newRow("Back, password") << false << false;
        QTest::newRow("Back, password and e-mail") << false << true;
        QTest::newRow("over the login page, password and e-mail") << true << true;
    }
    void registrationSecondPassKeepsTheLogin()
    {
        QFETCH(bool, overLogin);
        QFETCH(bool, newEmail);
        lab.useConfig(lab_elements);
        KpTestSupport::boxTexts().clear();
        const QString login = QStringLiteral("locked%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString first = login + QStringLiteral("@example.test");
        const QString corrected = newEmail ? login + QStringLiteral("@example.org") : first;
        const QString password = QStringLiteral("s3cret-pw");
        {
            auto wizard = wizardOnFirstPage();
            registerAccount(wizard.get(), login, first);
            if (QTest::currentTestFailed())
                return;
            QWidget* registration = wizard->registrationScreen();
            for (int i = 0; i < 5 && wizard->currentPage() != registration; ++i)
                wizard->back();
            QCOMPARE(wizard->currentPage(), registration);
            if (overLogin) {
                wizard->back();
                QCOMPARE(wizard->currentPage(), wizard->loginScreen());
                child<QRadioButton>(wizard->loginScreen(), "notregistered")->click();
                wizard->next();
                QCOMPARE(wizard->currentPage(), registration);
            }
            retype(child<QLineEdit>(registration, "passwordEdit"), QStringLiteral("n3w-pw"));
            retype(child<QLineEdit>(registration, "passwordCheckEdit"), QStringLiteral("n3w-pw"));
            retype(child<QLineEdit>(registration, "emailEdit"), corrected);
            retype(child<QLineEdit>(registration, "emailCheckEdit"), corrected);
            for (const char* name : { "usernameEdit", "passwordEdit", "passwordCheckEdit" })
                QVERIFY2(!child<QLineEdit>(registration, name)->isEnabled(), name);
            QCOMPARE(child<QLineEdit>(registration, "usernameEdit")->text(), login);
            QCOMPARE(child<QLineEdit>(registration, "passwordEdit")->text(), password);
            QCOMPARE(child<QLineEdit>(registration, "emailEdit")->text(), corrected);
            QVERIFY(wizard->nextButton()->isEnabled());
            wizard->next();
            QCOMPARE(wizard->currentPage(), wizard->addressScreen());
            QCOMPARE(child<QLineEdit>(wizard->addressScreen(), "lastnameEdit")->text(), QStringLiteral("Neumann"));
            wizard->next();
            QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
            QVERIFY(wizard->currentPage() != wizard->addressScreen());
            QCOMPARE(wizard->customer()->get(QStringLiteral("password")), password);
            QCOMPARE(storedMailAndReminder(lab.url(), login, password), (QStringList{ corrected, QStringLiteral("First pet?") }));
            QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2);
            orderToInvoice(wizard.get());
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
            // The order is the account's: its customer number and login.
            const QString number = storedAccount(lab.url(), login, password).value(QStringLiteral("ZS_UserID"));
            QVERIFY(!number.isEmpty());
            QCOMPARE(wizard->customer()->get(QStringLiteral("userid")), number);
            QCOMPARE(lastOrderBuyer(), (QStringList{ number, login }));
            wizard->accept();
        }

        // The next order of the same run: a registration page of its own, open for a new
        // account; the customer logs in with the account's password and orders.
        auto wizard = wizardOnFirstPage();
        for (const char* name : { "usernameEdit", "passwordEdit", "passwordCheckEdit" })
            QVERIFY2(child<QLineEdit>(wizard->registrationScreen(), name)->isEnabled(), name);
        QWidget* loginScreen = wizard->loginScreen();
        child<QRadioButton>(loginScreen, "registered")->setChecked(true);
        child<QLineEdit>(loginScreen, "loginEdit")->setText(login);
        child<QLineEdit>(loginScreen, "PasswordEdit")->setText(password);
        wizard->checkIntegrity();
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        QCOMPARE(child<QLineEdit>(wizard->addressScreen(), "lastnameEdit")->text(), QStringLiteral("Neumann"));
        wizard->next();
        QVERIFY(wizard->currentPage() != wizard->addressScreen());
        orderToInvoice(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
        wizard->accept();
    }

    // The roads between the login and the registration page with more than one account: a
    // new account logged into before its address was given (it keeps the e-mail address it was
    // registered with and is completed by the address page); an account made, then a login
    // into another one, then "I want to register" once more (a registration page for a new
    // account, nothing of the other two in it); a login, then a new account (nothing of the
    // login's account in it, its title the form's first choice).  Each order goes to its
    // invoice; every account holds its own data, and the order's buyer is the last account.
    void accountsAcrossLoginAndRegistration_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("register, then log in with it") << "register-login";
        QTest::newRow("register, log in as another, register again") << "register-other-register";
        QTest::newRow("log in, then register") << "login-register";
    }
    void accountsAcrossLoginAndRegistration()
    {
        QFETCH(QString, road);
        // A title on the form: the demo account has one ("Frau"), a new account none.
        QString elements = lab_elements;
        elements.replace(QStringLiteral("<invoiceaddress widthcontrol=\"standard\">"),
                         QStringLiteral("<invoiceaddress widthcontrol=\"standard\"><row><element field=\"salutation\"/></row>"));
        lab.useConfig(elements);
        KpTestSupport::boxTexts().clear();
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString first = QStringLiteral("roadA") + stamp;
        const QString second = QStringLiteral("roadC") + stamp;
        const QString password = QStringLiteral("s3cret-pw");
        auto wizard = wizardOnFirstPage();
        QWidget* address = wizard->addressScreen();

        QString buyer;
        QString buyerCity;
        if (road == QLatin1String("register-login")) {
            registerUpToAddress(wizard.get(), first);
            if (QTest::currentTestFailed())
                return;
            backToLogin(wizard.get());
            logIn(wizard.get(), first, password);
            QCOMPARE(wizard->currentPage(), address);
            QCOMPARE(wizard->customer()->get(QStringLiteral("email")), first + QStringLiteral("@example.test"));
            buyer = first;
        } else if (road == QLatin1String("register-other-register")) {
            registerAccount(wizard.get(), first, first + QStringLiteral("@example.test"));
            if (QTest::currentTestFailed())
                return;
            backToLogin(wizard.get());
            logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
            QCOMPARE(wizard->currentPage(), address);
            QCOMPARE(child<QLineEdit>(address, "lastnameEdit")->text(), QStringLiteral("Mustermann"));
            backToLogin(wizard.get());
            registerUpToAddress(wizard.get(), second);
            buyer = second;
        } else {
            logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
            QCOMPARE(wizard->currentPage(), address);
            QCOMPARE(child<QLineEdit>(address, "lastnameEdit")->text(), QStringLiteral("Mustermann"));
            backToLogin(wizard.get());
            registerUpToAddress(wizard.get(), first);
            buyer = first;
        }
        if (QTest::currentTestFailed())
            return;
        // The new account's address page shows nothing of another account.
        if (road != QLatin1String("register-login")) {
            QCOMPARE(child<QLineEdit>(address, "lastnameEdit")->text(), QString());
            QCOMPARE(child<QLineEdit>(address, "cityEdit")->text(), QString());
        }
        // A title never given shows the form's first choice, not the one of the account before.
        QVERIFY(child<QComboBox>(address, "salutationEdit"));
        QCOMPARE(child<QComboBox>(address, "salutationEdit")->currentText(), QStringLiteral("Mr"));
        buyerCity = QStringLiteral("Celle");
        child<QLineEdit>(address, "lastnameEdit")->setText(QStringLiteral("Cramer"));
        child<QLineEdit>(address, "cityEdit")->setText(buyerCity);
        wizard->checkIntegrity();
        wizard->next();
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
        QVERIFY(wizard->currentPage() != address);
        orderToInvoice(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));

        // Every account holds its own data.
        const QMap<QString, QString> account = storedAccount(lab.url(), buyer, password);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Online_Email")), buyer + QStringLiteral("@example.test"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Cramer"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_City")), buyerCity);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix")), QStringLiteral("Mr"));
        if (road == QLatin1String("register-other-register")) {
            const QMap<QString, QString> made = storedAccount(lab.url(), first, password);
            QCOMPARE(made.value(QStringLiteral("Ecom_ShipTo_Online_Email")), first + QStringLiteral("@example.test"));
            QCOMPARE(made.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Neumann"));
            QCOMPARE(made.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Bonn"));
        }
        const QMap<QString, QString> demo = storedAccount(lab.url(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Online_Email")), QStringLiteral("demo@example.test"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Mustermann"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Köln"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix")), QStringLiteral("Frau"));
        // The order is the last account's.
        const QString number = account.value(QStringLiteral("ZS_UserID"));
        QVERIFY(!number.isEmpty());
        QCOMPARE(lastOrderBuyer(), (QStringList{ number, buyer }));
        const QDomElement buyerRecord = lastOrderElement(QStringLiteral("buyer"));
        QCOMPARE(buyerRecord.firstChildElement(QStringLiteral("email")).text(), buyer + QStringLiteral("@example.test"));
        QCOMPARE(buyerRecord.firstChildElement(QStringLiteral("lastname")).text(), QStringLiteral("Cramer"));
        wizard->accept();
    }

    // After an account was made, a login to another account that the account service refuses
    // (a mistyped password), twice: the customer record stays as it was, so "I want to
    // register" shows the account made (its user name and e-mail address, locked), the address
    // page its address, and the order is the account's.  Once after the account's address was
    // given, once before.
    void refusedLoginKeepsTheNewAccount_data()
    {
        QTest::addColumn<bool>("addressGiven");
        QTest::newRow("after the new account's address") << true;
        QTest::newRow("before the new account's address") << false;
    }
    void refusedLoginKeepsTheNewAccount()
    {
        QFETCH(bool, addressGiven);
        lab.useConfig(lab_elements);
        KpTestSupport::boxTexts().clear();
        const QString login = QStringLiteral("typo%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString mail = login + QStringLiteral("@example.test");
        const QString password = QStringLiteral("s3cret-pw");
        auto wizard = wizardOnFirstPage();
        if (addressGiven)
            registerAccount(wizard.get(), login, mail);
        else
            registerUpToAddress(wizard.get(), login);
        if (QTest::currentTestFailed())
            return;
        backToLogin(wizard.get());
        const QMap<QString, QString> before = wizard->customer()->fields();
        for (int attempt = 0; attempt < 2; ++attempt) {
            logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("wrong-pw"));
            QCOMPARE(wizard->currentPage(), wizard->loginScreen());
            QCOMPARE(boxesShown().size(), 1);
            QVERIFY2(boxesShown().first().contains(QStringLiteral("password not correct")), qPrintable(boxesShown().first()));
            KpTestSupport::boxTexts().clear();
            QCOMPARE(wizard->customer()->fields(), before);
            QCOMPARE(wizard->customer()->accountLogin(), login);
        }
        child<QRadioButton>(wizard->loginScreen(), "notregistered")->click();
        wizard->checkIntegrity();
        wizard->next();
        QWidget* registration = wizard->registrationScreen();
        QCOMPARE(wizard->currentPage(), registration);
        QCOMPARE(child<QLineEdit>(registration, "usernameEdit")->text(), login);
        QCOMPARE(child<QLineEdit>(registration, "emailEdit")->text(), mail);
        QVERIFY(!child<QLineEdit>(registration, "usernameEdit")->isEnabled());
        wizard->checkIntegrity();
        wizard->next();
        QWidget* address = wizard->addressScreen();
        QCOMPARE(wizard->currentPage(), address);
        if (addressGiven) {
            QCOMPARE(child<QLineEdit>(address, "lastnameEdit")->text(), QStringLiteral("Neumann"));
            QCOMPARE(child<QLineEdit>(address, "cityEdit")->text(), QStringLiteral("Bonn"));
        } else {
            child<QLineEdit>(address, "lastnameEdit")->setText(QStringLiteral("Neumann"));
            child<QLineEdit>(address, "cityEdit")->setText(QStringLiteral("Bonn"));
        }
        wizard->checkIntegrity();
        wizard->next();
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
        QVERIFY(wizard->currentPage() != address);
        orderToInvoice(wizard.get());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
        const QMap<QString, QString> account = storedAccount(lab.url(), login, password);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Online_Email")), mail);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Neumann"));
        const QString number = account.value(QStringLiteral("ZS_UserID"));
        QVERIFY(!number.isEmpty());
        QCOMPARE(lastOrderBuyer(), (QStringList{ number, login }));
        wizard->accept();
    }

    // A delivery address typed into the delivery group, which has no title, e-mail or phone
    // field: the order's delivery recipient carries what was typed there and nothing of the
    // invoice address (title, e-mail and phone of the account), also when the invoice address
    // was the delivery address on an earlier pass of the address page or in an earlier order.
    void deliveryRecipientIsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("earlierOrder");
        QTest::newRow("after a pass with the invoice address") << false;
        QTest::newRow("after an order to the invoice address") << true;
    }
    void deliveryRecipientIsWhatWasTyped()
    {
        QFETCH(bool, earlierOrder);
        QString elements = lab_elements;
        const int from = elements.indexOf(QStringLiteral("<invoiceaddress"));
        elements.truncate(from);
        elements += QStringLiteral(
            "<invoiceaddress widthcontrol=\"standard\">"
            "<row><element field=\"salutation\"/></row>"
            "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
            "<row><element field=\"street\"/></row>"
            "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
            "<row><element field=\"email\"/></row><row><element field=\"phone\"/></row>"
            "</invoiceaddress>"
            "<deliveryaddress widthcontrol=\"standard\">"
            "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
            "<row><element field=\"street\"/></row>"
            "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
            "</deliveryaddress>");
        lab.useConfig(elements);
        KpTestSupport::boxTexts().clear();
        for (int order = earlierOrder ? 0 : 1; order < 2; ++order) {
            auto wizard = wizardOnFirstPage();
            logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
            QWidget* address = wizard->addressScreen();
            QCOMPARE(wizard->currentPage(), address);
            auto* different = child<QCheckBox>(address, "differentdeliveryaddress");
            QVERIFY(different);
            QVERIFY(!different->isChecked());
            // the invoice address as the delivery address
            wizard->next();
            QVERIFY(wizard->currentPage() != address);
            if (order == 0) {
                orderToInvoice(wizard.get());
                if (QTest::currentTestFailed())
                    return;
                wizard->accept();
                continue;
            }
            for (int i = 0; i < 4 && wizard->currentPage() != address; ++i)
                wizard->back();
            QCOMPARE(wizard->currentPage(), address);
            different->click();
            QWidget* group = address->findChild<QWidget*>(QStringLiteral("deliveryaddressgroup"));
            QVERIFY(group);
            const QList<QPair<const char*, QString>> typed{ { "firstnameEdit", QStringLiteral("Max") },
                                                            { "lastnameEdit", QStringLiteral("Lieferer") },
                                                            { "streetEdit", QStringLiteral("Hafenweg 1") },
                                                            { "zipEdit", QStringLiteral("20095") },
                                                            { "cityEdit", QStringLiteral("Hamburg") } };
            for (const auto& field : typed)
                child<QLineEdit>(group, field.first)->setText(field.second);
            sendFromAddressScreen(wizard.get());
            if (QTest::currentTestFailed())
                return;
            wizard->accept();
        }
        const QDomElement recipient = lastOrderElement(QStringLiteral("delivery"))
                                          .firstChildElement(QStringLiteral("mail"))
                                          .firstChildElement(QStringLiteral("recipient"));
        const QStringList differs = typedRecipientDiffers(recipient, lastOrderElement(QStringLiteral("buyer")));
        QVERIFY2(differs.isEmpty(), qPrintable(differs.join(QStringLiteral(", "))));
    }

    // The customer's own cart keeps its different-address choice after a run (an order sent to
    // a delivery address of its own, a run cancelled after ticking): the next run's address
    // screen starts unticked all the same.
    void ownCartStartsWithTheInvoiceAddress()
    {
        lab.useConfig(lab_elements);
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        own->deliveryAddress()->set(QStringLiteral("lastname"), QStringLiteral("Größmann"));
        own->deliveryAddress()->set(QStringLiteral("street"), QStringLiteral("Schloßstraße 5"));
        own->setDifferentDeliveryAddress(true);
        auto wizard = wizardOnAddressScreen();
        QVERIFY(wizard);
        QWidget* address = wizard->addressScreen();
        auto* different = child<QCheckBox>(address, "differentdeliveryaddress");
        QVERIFY(different);
        QCOMPARE(different->isChecked(), false);
        QCOMPARE(own->differentDeliveryAddress(), false);
        wizard->reject();
    }

    // A re-order shows the earlier order's delivery address on the address screen, ticked, and
    // ships there; one given there is what the next re-order of that order shows (through
    // the demo server, which answers with the document the program sent).
    void reorderShowsTheEarlierDeliveryAddress()
    {
        lab.useConfig(lab_elements);
        KpTestSupport::boxTexts().clear();
        // This lab's delivery group asks for no firm and no country.
        const QStringList moved{ "Jürgen", "Größmann", "", "Schloßstraße 5", "80331", "München", "" };
        QStringList expected; // the history order ships to its buyer's own address
        QString orderID = QStringLiteral("699001");
        for (int round = 0; round < 2; ++round) {
            KpOrder::setOrder(nullptr);
            KpOrder::instance()->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
            KpOrder::instance()->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
            KpNetworkingVARN history;
            QVERIFY2(history.prepareReorder(orderID), qPrintable(history.getErrorString()));
            auto wizard = wizardOnAddressScreen();
            QVERIFY(wizard);
            QWidget* address = wizard->addressScreen();
            auto* different = child<QCheckBox>(address, "differentdeliveryaddress");
            QVERIFY(different);
            QCOMPARE(different->isChecked(), !expected.isEmpty());
            QWidget* group = address->findChild<QWidget*>(QStringLiteral("deliveryaddressgroup"));
            if (round == 0) {
                different->click();
                typeDelivery(group, moved);
            } else {
                QCOMPARE(deliveryShown(group), expected);
            }
            sendFromAddressScreen(wizard.get());
            if (QTest::currentTestFailed())
                return;
            orderID = KpOrder::instance()->invoiceNumber().mid(2); // "R-" and the order's ID
            wizard->accept();
            wizard.reset();
            history.finishReorder();
            const QStringList written = moved;
            QDomDocument sent;
            QVERIFY(sent.setContent(KpTestSupport::readText(QDir(lab.server.dataFolder())
                                                                .filePath(QStringLiteral("uploads/%1/varn_ord.xml").arg(orderID)))));
            QCOMPARE(deliveryRecipient(sent.elementsByTagName(QStringLiteral("delivery")).at(0).toElement()), written);
            expected = moved;
        }
    }

    // Bank data typed for one order with "Save data" unticked are not offered to the next order
    // of the run: its bank screen shows the bank data stored on this computer.  Ticked, they are
    // stored and offered.  They belong to no account: the next order offers them after a
    // registration of a new account as after a login.
    void bankDataOfferedOnlyWhenKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("newAccount");
        QTest::newRow("Save data unticked") << false << false;
        QTest::newRow("Save data ticked") << true << false;
        QTest::newRow("Save data unticked, a new account in the next order") << false << true;
        QTest::newRow("Save data ticked, a new account in the next order") << true << true;
    }
    void bankDataOfferedOnlyWhenKept()
    {
        QFETCH(bool, keep);
        QFETCH(bool, newAccount);
        lab.useConfig(lab_elements);
        KpTestSupport::boxTexts().clear();
        KpCustomer stored(QMap<QString, QString>{ { QStringLiteral("accountowner"), QStringLiteral("Gespeichert") },
                                                  { QStringLiteral("account"), QStringLiteral("1234567") },
                                                  { QStringLiteral("bankleitzahl"), QStringLiteral("37050198") },
                                                  { QStringLiteral("bankname"), QStringLiteral("Demobank") } });
        stored.save(2);
        const QStringList typed{ QStringLiteral("Erika Mustermann"), QStringLiteral("7654321"),
                                 QStringLiteral("20050550"), QStringLiteral("Hafenbank") };
        const QStringList fields{ QStringLiteral("accountownerEdit"), QStringLiteral("accountEdit"),
                                  QStringLiteral("bankleitzahlEdit"), QStringLiteral("banknameEdit") };
        for (int order = 0; order < 2; ++order) {
            auto wizard = wizardOnFirstPage();
            if (order == 1 && newAccount) {
                const QString login = QStringLiteral("bank%1").arg(QDateTime::currentMSecsSinceEpoch());
                registerAccount(wizard.get(), login, login + QStringLiteral("@example.test"));
                if (QTest::currentTestFailed())
                    return;
            } else {
                logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
                QCOMPARE(wizard->currentPage(), wizard->addressScreen());
                wizard->next();
            }
            QCOMPARE(wizard->currentPage(), wizard->receiveSelectionScreen());
            auto* debit = child<QRadioButton>(wizard->receiveSelectionScreen(), "MAIL/DEBIT");
            QVERIFY(debit);
            debit->setChecked(true);
            wizard->next();
            QWidget* bank = wizard->bankAccountScreen();
            QCOMPARE(wizard->currentPage(), bank);
            if (order == 1) {
                const QStringList expected = keep ? typed
                                                  : QStringList{ QStringLiteral("Gespeichert"), QStringLiteral("1234567"),
                                                                 QStringLiteral("37050198"), QStringLiteral("Demobank") };
                for (int i = 0; i < fields.size(); ++i)
                    QCOMPARE(child<QLineEdit>(bank, fields.at(i).toLatin1().constData())->text(), expected.at(i));
                QVERIFY(wizard->nextButton()->isEnabled());
                wizard->reject();
                break;
            }
            for (int i = 0; i < fields.size(); ++i)
                child<QLineEdit>(bank, fields.at(i).toLatin1().constData())->setText(typed.at(i));
            child<QCheckBox>(bank, "saveBankAccountData")->setChecked(keep);
            wizard->checkIntegrity();
            wizard->next();
            QVERIFY2(wizard->currentPage() != bank, qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
            // The order is ended before it is sent.
            wizard->reject();
        }
    }

    // An address typed on the address page, then Back and Next again (the page is filled from
    // the account after the login or registration page): the page shows what was typed, and
    // Next takes it into the order and the account.
    void typedAddressStaysOverBackAndNext_data()
    {
        QTest::addColumn<bool>("overLogin");
        QTest::newRow("Back to the login page, logged in again") << true;
        QTest::newRow("Back to the registration page of a new account") << false;
    }
    void typedAddressStaysOverBackAndNext()
    {
        QFETCH(bool, overLogin);
        lab.useConfig(lab_elements);
        KpTestSupport::boxTexts().clear();
        const QString login = QStringLiteral("typed%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString password = QStringLiteral("s3cret-pw");
        auto wizard = wizardOnFirstPage();
        if (overLogin) {
            registerAccount(wizard.get(), login, login + QStringLiteral("@example.test"));
            if (QTest::currentTestFailed())
                return;
            backToLogin(wizard.get());
            logIn(wizard.get(), login, password);
        } else {
            registerUpToAddress(wizard.get(), login);
        }
        QWidget* address = wizard->addressScreen();
        QCOMPARE(wizard->currentPage(), address);
        const QList<QPair<const char*, QString>> typed{ { "lastnameEdit", QStringLiteral("Tippel") },
                                                        { "streetEdit", QStringLiteral("Neue Gasse 5") },
                                                        { "cityEdit", QStringLiteral("Koeln") } };
        for (const auto& field : typed)
            retype(child<QLineEdit>(address, field.first), field.second);

        wizard->back();
        QCOMPARE(wizard->currentPage(), overLogin ? wizard->loginScreen() : wizard->registrationScreen());
        wizard->checkIntegrity();
        wizard->next();
        QCOMPARE(wizard->currentPage(), address);
        for (const auto& field : typed)
            QCOMPARE(child<QLineEdit>(address, field.first)->text(), field.second);

        wizard->next();
        QVERIFY2(wizard->currentPage() != address, qPrintable(boxesShown().join(QLatin1Char('\n'))));
        QVERIFY2(boxesShown().isEmpty(), qPrintable(boxesShown().join(QLatin1Char('\n'))));
        QCOMPARE(wizard->customer()->get(QStringLiteral("street")), QStringLiteral("Neue Gasse 5"));
        const QMap<QString, QString> account = storedAccount(lab.url(), login, password);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Tippel"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Street_Line1")), QStringLiteral("Neue Gasse 5"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Koeln"));
        wizard->reject();
    }

    // An address changed on the page of one account, then Back to the login page and on to
    // another account (a login to it, or a new one): the page shows that account's address,
    // nothing typed for the account before, and Next leaves both accounts as they were.
    void typedAddressStaysWithItsAccount_data()
    {
        QTest::addColumn<bool>("otherLogin");
        QTest::addColumn<QString>("lastname");
        QTest::addColumn<QString>("city");
        QTest::newRow("log in to another account") << true << QStringLiteral("Neumann") << QStringLiteral("Bonn");
        QTest::newRow("register a new account") << false << QString() << QString();
    }
    void typedAddressStaysWithItsAccount()
    {
        QFETCH(bool, otherLogin);
        QFETCH(QString, lastname);
        QFETCH(QString, city);
        lab.useConfig(lab_elements);
        KpTestSupport::boxTexts().clear();
        const QString other = QStringLiteral("other%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString password = QStringLiteral("s3cret-pw");
        auto wizard = wizardOnFirstPage();
        if (otherLogin) {
            registerAccount(wizard.get(), other, other + QStringLiteral("@example.test"));
            if (QTest::currentTestFailed())
                return;
            backToLogin(wizard.get());
        }
        logIn(wizard.get(), QStringLiteral("demo"), QStringLiteral("demo"));
        QWidget* address = wizard->addressScreen();
        QCOMPARE(wizard->currentPage(), address);
        QCOMPARE(child<QLineEdit>(address, "lastnameEdit")->text(), QStringLiteral("Mustermann"));
        retype(child<QLineEdit>(address, "lastnameEdit"), QStringLiteral("Tippel"));
        retype(child<QLineEdit>(address, "cityEdit"), QStringLiteral("Tippstadt"));

        backToLogin(wizard.get());
        if (otherLogin)
            logIn(wizard.get(), other, password);
        else
            registerUpToAddress(wizard.get(), other);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(wizard->currentPage(), address);
        QCOMPARE(child<QLineEdit>(address, "lastnameEdit")->text(), lastname);
        QCOMPARE(child<QLineEdit>(address, "cityEdit")->text(), city);
        if (otherLogin) {
            wizard->next();
            QVERIFY2(wizard->currentPage() != address, qPrintable(boxesShown().join(QLatin1Char('\n'))));
            const QMap<QString, QString> account = storedAccount(lab.url(), other, password);
            QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Neumann"));
            QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Bonn"));
        }
        const QMap<QString, QString> demo = storedAccount(lab.url(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Mustermann"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Köln"));
        wizard->reject();
    }

    // The login page's other roads: the forgotten password (reminder, back to the login page),
    // a read-only account (1998: the address page, the account kept read-only) and ordering
    // without an account (no login data kept).
    void loginRoads()
    {
        lab.useConfig(lab_elements);
        auto wizard = newWizard(false);
        wizard->startRun();
        wizard->show();
        wizard->showPage(wizard->page(0));
        QWidget* login = wizard->loginScreen();
        child<QRadioButton>(login, "registered")->setChecked(true);
        child<QLineEdit>(login, "loginEdit")->setText(QStringLiteral("demo"));
        child<QCheckBox>(login, "forgotPassword")->setChecked(true);
        wizard->checkIntegrity();
        QVERIFY(wizard->nextButton()->isEnabled());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->securityScreen());
        QCOMPARE(child<QLineEdit>(wizard->securityScreen(), "loginEdit")->text(), QStringLiteral("demo"));
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->loginScreen());
        QVERIFY2(lab.calls().join(QLatin1Char(' ')).contains(QStringLiteral("sile:")), qPrintable(lab.calls().join(QLatin1Char(' '))));
        QVERIFY(!KpTestSupport::boxTexts().isEmpty());

        // 1998 when the account is read
        KpTestSupport::boxTexts().clear();
        QVERIFY(lab.setAccountScenario("{\"getUserData\": [{\"errors\": [\"DATABASE_ACCESS_READONLY\"]}]}"));
        child<QCheckBox>(login, "forgotPassword")->setChecked(false);
        child<QLineEdit>(login, "PasswordEdit")->setText(QStringLiteral("demo"));
        wizard->checkIntegrity();
        wizard->next();
        QVERIFY2(wizard->readOnlyAccount(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        QVERIFY(!KpTestSupport::boxTexts().isEmpty());

        // without an account
        wizard->showPage(wizard->loginScreen());
        child<QRadioButton>(login, "orderwithoutregistering")->click();
        wizard->next();
        QVERIFY(!wizard->readOnlyAccount());
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        for (const char* key : {"username", "password", "userid"})
            QVERIFY2(wizard->customer()->get(QLatin1String(key)).isEmpty(), key);
    }

    // The master data fetched at the login cannot be saved (a full data folder): Next goes on to
    // the address page with the data in use, and the customer is told once, also when the
    // address page starts its session again.
    void loginGoesOnWhenTheMasterDataCannotBeSaved()
    {
        lab.useConfig(lab_elements);
        auto wizard = newWizard(false);
        wizard->startRun();
        wizard->show();
        wizard->showPage(wizard->page(0));
        const QString productList = KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"));
        const QByteArray inUse = KpTestSupport::readFile(productList);
        lab.refuseMasterDataSaving();
        KpTestSupport::boxTexts().clear();
        QWidget* login = wizard->loginScreen();
        child<QRadioButton>(login, "registered")->setChecked(true);
        child<QLineEdit>(login, "loginEdit")->setText(QStringLiteral("demo"));
        child<QLineEdit>(login, "PasswordEdit")->setText(QStringLiteral("demo"));
        wizard->checkIntegrity();
        wizard->next();
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ KpWizardLab::masterDataNotSavedBox() });
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        QCOMPARE(KpTestSupport::readFile(productList), inUse);
        wizard->next();
        QVERIFY2(wizard->currentPage() != wizard->addressScreen(), qPrintable(KpTestSupport::boxTexts().join('\n')));
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 1);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ KpWizardLab::masterDataNotSavedBox() });
    }

    // The VAT part of a server fee: unrounded.
    void vatOfServerFees()
    {
        QVERIFY(qAbs(KpNetOrderWizard::vatOf(490, 1900) - 490.0 * 1900 / 11900) < 1e-9);
        QVERIFY(qAbs(KpNetOrderWizard::vatOf(490, 1900) - 78.235) < 0.001);
    }

    void offerAndInvoiceTexts()
    {
        const QString data = QStringLiteral("<!-- offer<p>Offer</p>offer --><!-- invoice<p>Invoice ###</p>invoice -->");
        QCOMPARE(KpNetOrderWizard::offerText(data), QStringLiteral("<p>Offer</p><!-- invoice<p>Invoice ###</p>invoice -->"));
        QCOMPARE(KpNetOrderWizard::invoiceText(data, QStringLiteral("R-7")),
                 QStringLiteral("<!-- offer<p>Offer</p>offer --><p>Invoice R-7</p>"));
    }
};

QTEST_MAIN(TestClassicNetOrder)
#include "tst_classicnetorder.moc"
