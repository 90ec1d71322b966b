// Roads through the online wizard as a customer walks them, against the demo servers: the
// order document's buyer after the card or debit page, the delivery and payment page entered
// again after the delivery address changed, and Back over the registration page once the
// account exists.
#include <QtTest/QtTest>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <QtXml/QDomDocument>

#include <memory>

#include "KpCustomer.h"
#include "KpImage.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderRegistration.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"
#include "KpSoapCompat.h"
#include "sileH.h"

namespace {

// Each test here drives a KpWizardOrderNet page by page through its button handler, types into
// fields found by object name, and reads the outcome back from three places: the XML of
// KpOrderVARNXMLBuilder, the customer of KpOrder::instance(), and the account fetched from the lab
// with storedAccount(). A page graph and an address form, both given as XML strings, decide which
// pages come next and which fields they show. The order singleton, the lab and the list of message
// box texts outlive a single test row, so tests use fresh logins and some empty the box list
// first. The lab must have started and orderWizard() must have returned a wizard before any page
// is touched.
const QString customerForm = QStringLiteral(
    "<logintype>may_login</logintype>"
    "<forbidden_payment_methods_for_different_delivery_address>DEBIT"
    "</forbidden_payment_methods_for_different_delivery_address>"
    "<customer><mustfield>lastname</mustfield><mustfield>city</mustfield></customer>"
    "<invoiceaddress widthcontrol=\"standard\">"
    "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
    "<row><element field=\"street\"/></row>"
    "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
    "<row><element field=\"email\"/></row>"
    "</invoiceaddress>");

// Login or registration, address, delivery and payment, card or debit page, a last page.
const QString orderGraph = QStringLiteral(
    "<page type=\"login\" step=\"1\" next_login=\"3\" next_regist=\"2\"/>"
    "<page type=\"registration\" step=\"2\" next=\"3\"/>"
    "<page type=\"address\" step=\"3\" next=\"4\"/>"
    "<page type=\"receiveselection\" step=\"4\" next=\"9\" next_creditcard=\"5\" next_debit=\"6\"/>"
    "<page type=\"paymentcreditcard\" step=\"5\" next=\"9\"/>"
    "<page type=\"paymentdebit\" step=\"6\" next=\"9\"/>"
    "<page type=\"debug\" step=\"9\" is_final=\"true\"/>");

// Calls the button handler directly instead of clicking the widget, so a greyed button would not
// hold back the call. Tests that care whether the customer could go on check
// button(Progress)->isEnabled() on their own.
void progress(KpWizardOwn* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

// One call leaves one page, so tests count calls along the pages walked: from step 4 over the
// address page to the registration page takes two, and a third reaches the login page.
void back(KpWizardOwn* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Back);
}

// Gives the step number written in the page graph, not the wizard's own page id. 0 stands for a
// current page that is no order page; the graphs number from 1, so 0 matches no expected step.
int step(KpWizardOrderNet* wizard)
{
    KpWizPageOrder* page = wizard->pageOrder(wizard->currentId());
    return page ? page->step() : 0;
}

// Searches the whole subtree by object name and gives null when nothing matches. The invoice and
// delivery fields share names such as lastnameEdit, so pass the delivery group instead of the page
// to reach the delivery field.
KpLineEdit* edit(QWidget* parent, const QString& name)
{
    return parent->findChild<KpLineEdit*>(name);
}

// QVERIFY2 returns from this helper alone: with a missing field the row is marked as failed, but
// the calling test runs on to its next statement. The text replaces what the field held before.
void type(QWidget* parent, const QString& name, const QString& text)
{
    KpLineEdit* editor = edit(parent, name);
    QVERIFY2(editor, qPrintable(name));
    editor->setText(text);
}

// The names come in the order findChildren() delivers them, and callers compare whole lists, so
// both the set of offered choices and their order are checked.
QStringList choices(QWidget* page)
{
    QStringList names;
    for (QRadioButton* button : page->findChildren<QRadioButton*>())
        names << button->objectName();
    return names;
}

// An empty string means that no button is checked; as the expected names are not empty, a lost
// selection fails the comparison.
QString checkedChoice(QWidget* page)
{
    for (QRadioButton* button : page->findChildren<QRadioButton*>()) {
        if (button->isChecked())
            return button->objectName();
    }
    return QString();
}

// A customer who saved the invoice address and bank data on this computer before.
void storeAnotherCustomer()
{
    // This record is separate from the order's own customer. Its values differ from those of the
    // demo account and from the ones the tests type, so a stored value that slips into an order is
    // recognised at once.
    KpCustomer other(QMap<QString, QString>{ { QStringLiteral("firstname"), QStringLiteral("Fritz") },
                                             { QStringLiteral("lastname"), QStringLiteral("Fremd") },
                                             { QStringLiteral("city"), QStringLiteral("Anderswo") },
                                             { QStringLiteral("email"), QStringLiteral("fremd@example.test") },
                                             { QStringLiteral("accountowner"), QStringLiteral("Fritz Fremd") },
                                             { QStringLiteral("account"), QStringLiteral("1234567") },
                                             { QStringLiteral("bankleitzahl"), QStringLiteral("37050198") },
                                             { QStringLiteral("bankname"), QStringLiteral("Demobank") } });
    other.save(0);
}

// Appends the milliseconds since 1970 to the stem, for example "buyer" becomes
// "buyer1700000000000". Accounts made by earlier rows therefore do not collide with a new one. Two
// names drawn within the same millisecond differ only if their stems do, which is why one test
// uses "roadA" and "roadC".
QString unique(const char* stem)
{
    return QLatin1String(stem) + QString::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// QtTest runs the private slots in the order of their declaration; a slot with a partner ending in
// _data runs once for each row of that partner. The lab is a member, so one instance serves all
// rows, while every row builds its own wizard.
class TestWizardRoads : public QObject
{
    Q_OBJECT

    KpWizardLab lab;

    // The order graph with the lab's products and a poster in the cart, the first page entered.
    std::unique_ptr<KpWizardOrderNet> orderWizard(const QString& graph = orderGraph, const QString& form = customerForm)
    {
        // Failures are reported by an empty pointer because QVERIFY expands to a plain return and
        // cannot be used in a function with a result. Callers must follow up with QVERIFY(wizard)
        // before they use it.
        auto wizard = lab.netWizard(graph, form);
        if (!wizard || !wizard->getSessionIDAndUpdatePriceList(nullptr))
            return {};
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("roads.jpg"), 600, 900));
        if (!KpTestSupport::addLine(KpOrder::instance(), QStringLiteral("2001"), 1,
                                    KpImage::newImage(file.absolutePath(), file.fileName())))
            return {};
        // The first page has to report 2 here before it is initialised; any other answer counts as
        // a failed setup. The bank data test repeats this sequence for a wizard it creates without
        // this helper.
        if (wizard->currentPage()->confirmReady() != 2)
            return {};
        // Nobody pressed a button to reach the first page, so it is filled by hand and the state
        // of the Progress button is brought up to date afterwards.
        wizard->currentPage()->initialize();
        wizard->updateProgressButtonState();
        return wizard;
    }

    // Registers a new account on the registration page (the login page's "I want to register").
    static void registerAccount(KpWizardOrderNet* wizard, const QString& login)
    {
        // Must start on the login page. click() is used instead of setChecked() because it also
        // emits clicked(), as a customer's mouse would. Failed checks in here end only this
        // helper, so callers compare the step afterwards to learn whether the address page was
        // reached.
        wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("notregistered"))->click();
        progress(wizard);
        QWidget* form = wizard->currentPage();
        // Confirms that the radio button led to the registration page before its fields are
        // filled; otherwise the typing below would go to some other page.
        QVERIFY(qobject_cast<KpWizPageOrderRegistration*>(form));
        type(form, QStringLiteral("usernameEdit"), login);
        // The same password is used for every account made here, since the tests need it again to
        // read the account back with storedAccount().
        type(form, QStringLiteral("passwordEdit"), QStringLiteral("s3cret-pw"));
        type(form, QStringLiteral("passwordCheckEdit"), QStringLiteral("s3cret-pw"));
        type(form, QStringLiteral("emailEdit"), login + QStringLiteral("@example.test"));
        type(form, QStringLiteral("emailCheckEdit"), login + QStringLiteral("@example.test"));
        progress(wizard);
    }

private slots:
    // When this check fails, QtTest skips all the test slots, so none of them has to ask whether
    // the lab is running.
    void initTestCase() { QVERIFY(lab.start()); }
    // Runs after every row, also after a failed one, so an answer policy set for message boxes
    // during one row does not reach the next.
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    // The card and debit pages take only card or bank data: the buyer of the order document is
    // the customer of the login or of the new account with the address typed on the address
    // page, never the customer whose data are stored on this computer.
    void buyerAfterPaymentPage_data()
    {
        // The rows cross two payments with two ways to get an account. The choice serves twice: it
        // is the object name of the radio button to check, and it selects the branch for the card
        // or the debit page.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("newAccount");
        QTest::newRow("login, card") << "MAIL/CREDITCARD" << false;
        QTest::newRow("login, debit") << "MAIL/DEBIT" << false;
        QTest::newRow("new account, card") << "MAIL/CREDITCARD" << true;
        QTest::newRow("new account, debit") << "MAIL/DEBIT" << true;
    }
    // Walks login or registration, address, payment choice and payment page to step 9, then builds
    // the order document and compares its buyer field by field. Three identities are in play: the
    // account's, the one stored on this computer and the owner typed on the payment page; only the
    // first may turn up.
    void buyerAfterPaymentPage()
    {
        QFETCH(QString, choice);
        QFETCH(bool, newAccount);
        auto wizard = orderWizard();
        QVERIFY(wizard);
        // Stored before the login, so every page entered from here on could pick these data up.
        // Without them the test could not tell an account's buyer from one read from this
        // computer.
        storeAnotherCustomer();
        const QString login = unique("buyer");
        if (newAccount) {
            registerAccount(wizard.get(), login);
        } else {
            type(wizard->currentPage(), QStringLiteral("loginEdit"), QStringLiteral("demo"));
            type(wizard->currentPage(), QStringLiteral("PasswordEdit"), QStringLiteral("demo"));
            progress(wizard.get());
        }
        // Both roads meet here: next_login leads straight from step 1 to 3, while next_regist goes
        // over step 2.
        QCOMPARE(step(wizard.get()), 3);
        QWidget* address = wizard->currentPage();
        // A new account has no address yet, so the two mandatory fields and a first name are
        // typed. After the demo login nothing is typed, and the expected name and city below must
        // come from the account itself.
        if (newAccount) {
            type(address, QStringLiteral("firstnameEdit"), QStringLiteral("Nora"));
            type(address, QStringLiteral("lastnameEdit"), QStringLiteral("Neumann"));
            type(address, QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
        }
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        auto* button = wizard->currentPage()->findChild<QRadioButton*>(choice);
        QVERIFY(button);
        // The checked button decides the exit from step 4: next_creditcard leads to step 5 and
        // next_debit to step 6.
        button->setChecked(true);
        progress(wizard.get());
        QWidget* payment = wizard->currentPage();
        if (choice == QLatin1String("MAIL/CREDITCARD")) {
            QCOMPARE(step(wizard.get()), 5);
            // The card owner has a name of its own, different from every buyer in this test, so a
            // payment page that wrote it into the customer's name would be caught below.
            type(payment, QStringLiteral("cardownerEdit"), QStringLiteral("Karten Inhaber"));
            type(payment, QStringLiteral("cardnumberEdit"), QStringLiteral("4111111111111111"));
            type(payment, QStringLiteral("cvnEdit"), QStringLiteral("123"));
        } else {
            QCOMPARE(step(wizard.get()), 6);
            // the bank data stored on this computer are offered on their own page
            QCOMPARE(edit(payment, QStringLiteral("accountEdit"))->text(), QStringLiteral("1234567"));
            // Only the owner is replaced; account number, bank code and bank name stay as offered,
            // and the page must let the customer pass with this mix of typed and stored data.
            type(payment, QStringLiteral("accountownerEdit"), QStringLiteral("Konto Inhaber"));
        }
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 9);

        // The expected buyer: what was typed for a new account, or the demo account's own data.
        // The e-mail address of a new account was given on the registration page and not typed
        // again on the address page.
        const QString firstname = newAccount ? QStringLiteral("Nora") : QStringLiteral("Erika");
        const QString lastname = newAccount ? QStringLiteral("Neumann") : QStringLiteral("Mustermann");
        const QString city = newAccount ? QStringLiteral("Bonn") : QStringLiteral("Köln");
        const QString email = newAccount ? login + QStringLiteral("@example.test") : QStringLiteral("demo@example.test");
        KpOrderVARNXMLBuilder builder(KpOrder::instance());
        QDomDocument document;
        QVERIFY(document.setContent(builder.buildAll()));
        // at(0) on an empty list gives a null node, and the conversion keeps it null, so a
        // document without a buyer is reported here instead of as four empty texts below.
        const QDomElement buyer = document.elementsByTagName(QStringLiteral("buyer")).at(0).toElement();
        QVERIFY(!buyer.isNull());
        QCOMPARE(buyer.firstChildElement(QStringLiteral("firstname")).text(), firstname);
        QCOMPARE(buyer.firstChildElement(QStringLiteral("lastname")).text(), lastname);
        QCOMPARE(buyer.firstChildElement(QStringLiteral("city")).text(), city);
        QCOMPARE(buyer.firstChildElement(QStringLiteral("email")).text(), email);
        QCOMPARE(buyer.firstChildElement(QStringLiteral("account"))
                     .firstChildElement(QStringLiteral("login"))
                     .text(),
                 newAccount ? login : QStringLiteral("demo"));
    }

    // The delivery and payment page is checked again each time it is entered: a payment the lab
    // forbids with a different delivery address (here Direct debit) goes and comes back with
    // the address flag; a choice that is still offered stays chosen.
    void deliveryChoiceFollowsTheAddress_data()
    {
        // checkedAfter must hold on both passes, while the different address applies to the first
        // one. In the first row debit is chosen, disappears on pass 0 and credit card is checked
        // in its place; on pass 1 debit is offered again, yet credit card stays checked.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("different");
        QTest::addColumn<QString>("checkedAfter");
        QTest::newRow("debit, then a different address") << "MAIL/DEBIT" << true << "MAIL/CREDITCARD";
        QTest::newRow("paypal, then a different address") << "MAIL/PAYPAL" << true << "MAIL/PAYPAL";
        QTest::newRow("debit, the same address") << "MAIL/DEBIT" << false << "MAIL/DEBIT";
    }
    // Starts directly on the address page, picks a payment, then goes back and forth twice,
    // comparing the offered and the checked choices after each return. This covers both
    // directions: a payment taken away and the same payment given back.
    void deliveryChoiceFollowsTheAddress()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, different);
        QFETCH(QString, checkedAfter);
        // The full offer in its expected order. The second list is derived from it, so removing
        // debit must leave the order of the other four unchanged.
        const QStringList all = { "MAIL/CREDITCARD", "MAIL/INVOICE", "MAIL/DEBIT", "MAIL/PAYPAL", "OUTLET/PICKUP" };
        QStringList withoutDebit = all;
        withoutDebit.removeAll(QStringLiteral("MAIL/DEBIT"));

        // Every payment exit of this graph leads to step 9, so the walk ends on the same page
        // whichever choice is checked, and no card or bank data have to be typed. The ban on debit
        // comes from customerForm, the default form of orderWizard().
        auto wizard = orderWizard(QStringLiteral("<page type=\"address\" step=\"3\" next=\"4\"/>"
                                                 "<page type=\"receiveselection\" step=\"4\" next=\"9\" "
                                                 "next_creditcard=\"9\" next_debit=\"9\" next_paypal=\"9\" "
                                                 "next_outlet=\"9\"/>"
                                                 "<page type=\"debug\" step=\"9\" is_final=\"true\"/>"));
        QVERIFY(wizard);
        QWidget* address = wizard->currentPage();
        // The pointers to the page, the check box and the group are taken once and used again
        // after each Back, so the test relies on the wizard keeping the same address page object.
        auto* flag = address->findChild<QCheckBox*>(QStringLiteral("differentdeliveryaddress"));
        QVERIFY(flag);
        auto* delivery = address->findChild<QGroupBox*>(QStringLiteral("deliveryaddressgroup"));
        type(address, QStringLiteral("lastnameEdit"), QStringLiteral("Rechnung"));
        type(address, QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        QCOMPARE(choices(wizard->currentPage()), all);
        wizard->currentPage()->findChild<QRadioButton*>(chosen)->setChecked(true);

        for (int pass = 0; pass < 2; ++pass) {
            // Back to the address, the flag as the row says (then back to none), forward again.
            const bool now = pass == 0 && different;
            back(wizard.get());
            QCOMPARE(step(wizard.get()), 3);
            // A click toggles the box, so it is sent only when the state has to change. In a row
            // with a different address pass 0 switches it on and pass 1 off; in the row with the
            // same address it is not clicked at all.
            if (flag->isChecked() != now)
                flag->click();
            // With the box on, the delivery group gets its last name and city, the two fields
            // customerForm calls mandatory. They are looked up inside the group, since the invoice
            // fields bear the same names.
            if (now) {
                edit(delivery, QStringLiteral("lastnameEdit"))->setText(QStringLiteral("Liefer"));
                edit(delivery, QStringLiteral("cityEdit"))->setText(QStringLiteral("Köln"));
            }
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 4);
            // Leaving the address page has to hand the flag to the order, and the payment page has
            // to rebuild its offer from it. The order's flag is checked first to show which of the
            // two steps went wrong.
            QCOMPARE(KpOrder::instance()->differentDeliveryAddress(), now);
            QCOMPARE(choices(wizard->currentPage()), now ? withoutDebit : all);
            QCOMPARE(checkedChoice(wizard->currentPage()), checkedAfter);
            // Replacing a payment that is no longer offered must leave a valid selection, so the
            // customer can go on without choosing again.
            QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        }
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 9);
        QVERIFY(KpTestSupport::boxTexts().isEmpty());
    }

    // Back over the registration page after the account was made, then forward again, or back
    // to the login page and "I want to register" once more: the account is not made a second
    // time, no error is shown, the address typed later stays, the locked password fields
    // are not marked as wrong, and the order document is the account's (customer number and
    // login).
    void registrationPassedAgain_data()
    {
        // The second row takes one more Back and enters the registration page from the login page;
        // both rows expect the same results.
        QTest::addColumn<bool>("overLogin");
        QTest::newRow("back to the registration") << false;
        QTest::newRow("back to the login, register again") << true;
    }
    // Makes an account, gives its address, then passes the registration page twice more without
    // changing anything. The requests counted by the lab show whether anything was sent again, and
    // the order document shows whether the account survived the detour.
    void registrationPassedAgain()
    {
        QFETCH(bool, overLogin);
        // Step 4 is not the final page, so the wizard stays open there and can be walked back from
        // it. Step 5 exists to be the final page and is not entered.
        auto wizard = orderWizard(QStringLiteral("<page type=\"login\" step=\"1\" next_regist=\"2\"/>"
                                                 "<page type=\"registration\" step=\"2\" next=\"3\"/>"
                                                 "<page type=\"address\" step=\"3\" next=\"4\" "
                                                 "has_different_delivery_address=\"false\"/>"
                                                 "<page type=\"debug\" step=\"4\"/>"
                                                 "<page type=\"debug\" step=\"5\" is_final=\"true\"/>"));
        QVERIFY(wizard);
        const QString login = unique("twice");
        registerAccount(wizard.get(), login);
        QCOMPARE(step(wizard.get()), 3);
        type(wizard->currentPage(), QStringLiteral("lastnameEdit"), QStringLiteral("Neumann"));
        type(wizard->currentPage(), QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        // An exact number in both rows presupposes that the lab counts anew for each wizard, since
        // each row registers an account of its own.
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2); // made, then completed

        // Two passes, because the first could succeed and still leave a state that breaks the
        // second, such as a forgotten lock or a second request.
        for (int pass = 0; pass < 2; ++pass) {
            back(wizard.get());
            back(wizard.get());
            if (overLogin) {
                back(wizard.get());
                QCOMPARE(step(wizard.get()), 1);
                wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("notregistered"))->click();
                progress(wizard.get());
            }
            QCOMPARE(step(wizard.get()), 2);
            QWidget* form = wizard->currentPage();
            // The user name of an existing account is fixed: the field must be disabled and still
            // show the login it was made with.
            QVERIFY(!edit(form, QStringLiteral("usernameEdit"))->isEnabled());
            QCOMPARE(edit(form, QStringLiteral("usernameEdit"))->text(), login);
            for (const QString& name : { QStringLiteral("passwordEdit"), QStringLiteral("passwordCheckEdit") })
                QVERIFY2(edit(form, name)->isLegal(), qPrintable(name));
            // The locked password fields must not hold back the page either, so the button is
            // checked in addition to the fields.
            QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 3);
            QCOMPARE(edit(wizard->currentPage(), QStringLiteral("lastnameEdit"))->text(), QStringLiteral("Neumann"));
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 4);
        }
        // The counts are taken after both passes: still the two requests from before, and no
        // update, since nothing on the page was changed.
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2);
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 0);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        QCOMPARE(KpOrder::instance()->customer()->get(QStringLiteral("username")), login);
        QCOMPARE(KpOrder::instance()->customer()->get(QStringLiteral("lastname")), QStringLiteral("Neumann"));
        const QString number = storedAccount(lab.url(), login, QStringLiteral("s3cret-pw")).value(QStringLiteral("ZS_UserID"));
        // value() gives an empty string for a missing key. Without this check an account that was
        // not found would agree with a customer that has no number.
        QVERIFY(!number.isEmpty());
        QCOMPARE(KpOrder::instance()->customer()->get(QStringLiteral("userid")), number);
        KpOrderVARNXMLBuilder builder(KpOrder::instance());
        QDomDocument document;
        QVERIFY(document.setContent(builder.buildAll()));
        const QDomElement buyer = document.elementsByTagName(QStringLiteral("buyer")).at(0).toElement();
        // A missing buyer, user or ID element gives an empty text here, and that differs from the
        // number checked above as not empty.
        QCOMPARE(buyer.firstChildElement(QStringLiteral("user")).firstChildElement(QStringLiteral("ID")).text(), number);
        QCOMPARE(buyer.firstChildElement(QStringLiteral("account")).firstChildElement(QStringLiteral("login")).text(),
                 login);
    }

    // Back over the registration page once the account exists, with a changed e-mail address
    // or reminder, on an address page without an e-mail field: the account is updated and holds
    // the new values; the cart's customer and the order carry them too.  Passed a second time
    // unchanged, nothing more is sent.
    void registrationChangedOnSecondPass_data()
    {
        // The first two columns say which value is corrected on the way back, the third whether
        // the way leads over the login page. Each value is changed alone once, then both together.
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("reminder");
        QTest::addColumn<bool>("overLogin");
        QTest::newRow("e-mail corrected") << true << false << false;
        QTest::newRow("reminder changed") << false << true << false;
        QTest::newRow("both, over the login page") << true << true << true;
    }
    // Registers with a misspelt e-mail address, completes the account, then corrects the
    // registration page on pass 0 and leaves it alone on pass 1. The result is checked in the
    // account and in the order's customer, and the request counts show how it got there.
    void registrationChangedOnSecondPass()
    {
        QFETCH(bool, email);
        QFETCH(bool, reminder);
        QFETCH(bool, overLogin);
        QString form = customerForm;
        // Without an e-mail field on the address page, the registration page is the one place in
        // this walk where the address can be corrected. remove() does nothing when the row is
        // written differently, so the check after it makes sure that the field is really gone.
        form.remove(QStringLiteral("<row><element field=\"email\"/></row>"));
        QVERIFY(!form.contains(QStringLiteral("\"email\"")));
        auto wizard = orderWizard(QStringLiteral("<page type=\"login\" step=\"1\" next_regist=\"2\"/>"
                                                 "<page type=\"registration\" step=\"2\" next=\"3\"/>"
                                                 "<page type=\"address\" step=\"3\" next=\"4\" "
                                                 "has_different_delivery_address=\"false\"/>"
                                                 "<page type=\"debug\" step=\"4\"/>"
                                                 "<page type=\"debug\" step=\"5\" is_final=\"true\"/>"),
                                  form);
        QVERIFY(wizard);
        const QString login = unique("corrected");
        const QString typo = login + QStringLiteral("@exampel.test");
        const QString right = login + QStringLiteral("@example.test");
        // The steps are written out instead of calling registerAccount(), because that helper
        // types the correct address and no reminder.
        wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("notregistered"))->click();
        progress(wizard.get());
        QWidget* registration = wizard->currentPage();
        type(registration, QStringLiteral("usernameEdit"), login);
        type(registration, QStringLiteral("passwordEdit"), QStringLiteral("s3cret-pw"));
        type(registration, QStringLiteral("passwordCheckEdit"), QStringLiteral("s3cret-pw"));
        type(registration, QStringLiteral("emailEdit"), typo);
        type(registration, QStringLiteral("emailCheckEdit"), typo);
        type(registration, QStringLiteral("securityQEdit"), QStringLiteral("First pet?"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        QVERIFY(!wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("emailEdit")));
        type(wizard->currentPage(), QStringLiteral("lastnameEdit"), QStringLiteral("Neumann"));
        type(wizard->currentPage(), QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        // Shows that the misspelt address really reached the account; otherwise the comparison at
        // the end could hold without any update having taken place.
        QCOMPARE(storedAccount(lab.url(), login, QStringLiteral("s3cret-pw")).value(QStringLiteral("Ecom_ShipTo_Online_Email")),
                 typo);

        // A value that the row does not change keeps its first content: with "reminder changed"
        // the expected e-mail address is still the misspelt one.
        const QString newEmail = email ? right : typo;
        const QString newReminder = reminder ? QStringLiteral("Name of the street I grew up in?") : QStringLiteral("First pet?");
        for (int pass = 0; pass < 2; ++pass) {
            back(wizard.get());
            back(wizard.get());
            if (overLogin) {
                back(wizard.get());
                wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("notregistered"))->click();
                progress(wizard.get());
            }
            QCOMPARE(step(wizard.get()), 2);
            // All three fields are typed on pass 0, also those whose text stays the same. The
            // address goes into both e-mail fields so that they agree. On pass 1 the page is
            // passed just as it is shown.
            if (pass == 0) {
                type(wizard->currentPage(), QStringLiteral("emailEdit"), newEmail);
                type(wizard->currentPage(), QStringLiteral("emailCheckEdit"), newEmail);
                type(wizard->currentPage(), QStringLiteral("securityQEdit"), newReminder);
            }
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 3);
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 4);
            // Checked within the loop: one update after pass 0, and still one after pass 1.
            // Changing both values in one pass also counts as a single update.
            QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 1);
        }
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        const QMap<QString, QString> account = storedAccount(lab.url(), login, QStringLiteral("s3cret-pw"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Online_Email")), newEmail);
        QCOMPARE(account.value(QStringLiteral("ZS_Mnemonic")), newReminder);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Neumann"));
        // The order's customer must follow the account; if only the account were updated, the
        // order would still carry the old address.
        QCOMPARE(KpOrder::instance()->customer()->get(QStringLiteral("email")), newEmail);
        // The correction must go through the update request alone, so the number of insert
        // requests stays at the two of the registration.
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2);
    }

    // The roads between the login and the registration page with more than one account: a
    // new account logged into before its address was given (it keeps the e-mail address it was
    // registered with and is completed by the address page, which has no e-mail field); an
    // account made, then a login into another one, then "I want to register" once more (a
    // registration page for a new account, nothing of the other two in it); a login, then a
    // new account (nothing of the login's account in it, its title the form's first choice).
    // Every account holds its own data, and the order's buyer is the last account.
    void accountsAcrossLoginAndRegistration_data()
    {
        // The road is a key that the test compares with fixed strings. "login-register" is the one
        // handled by the last else branch, so a further row needs a branch of its own.
        QTest::addColumn<QString>("road");
        QTest::newRow("register, then log in with it") << "register-login";
        QTest::newRow("register, log in as another, register again") << "register-other-register";
        QTest::newRow("log in, then register") << "login-register";
    }
    // Each road ends on the address page of the account named in buyer. From there the rest is
    // common: give the address, pay by invoice, then check every account involved and the order
    // document.
    void accountsAcrossLoginAndRegistration()
    {
        QFETCH(QString, road);
        QString form = customerForm;
        form.remove(QStringLiteral("<row><element field=\"email\"/></row>"));
        // A title on the form: the demo account has one ("Frau"), a new account none.
        form.replace(QStringLiteral("<invoiceaddress widthcontrol=\"standard\">"),
                     QStringLiteral("<invoiceaddress widthcontrol=\"standard\"><row><element field=\"salutation\"/></row>"));
        auto wizard = orderWizard(orderGraph, form);
        QVERIFY(wizard);
        // Emptied after the setup, so the later check for an empty list covers the boxes of this
        // road alone.
        KpTestSupport::boxTexts().clear();
        const QString first = unique("roadA");
        const QString second = unique("roadC");
        const QString password = QStringLiteral("s3cret-pw");
        // A failed QCOMPARE in a lambda returns from the lambda and not from the test, so the
        // roads below ask QTest::currentTestFailed() before they go on.
        auto logIn = [&](const QString& login, const QString& secret) {
            QCOMPARE(step(wizard.get()), 1);
            type(wizard->currentPage(), QStringLiteral("loginEdit"), login);
            type(wizard->currentPage(), QStringLiteral("PasswordEdit"), secret);
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 3);
        };
        auto backToLogin = [&]() {
            // The longest way back is 4, 3, 2, 1, which takes three calls; after a login the
            // registration page is not on it. The limit of four ends the loop if Back has no
            // effect, and the comparison then reports the page on which it stopped.
            for (int i = 0; i < 4 && step(wizard.get()) != 1; ++i)
                back(wizard.get());
            QCOMPARE(step(wizard.get()), 1);
        };
        // "I want to register": an empty form, open for a new account.
        auto registerNew = [&](const QString& login) {
            // Opens the registration page to look at it, then goes back, because registerAccount()
            // starts on the login page and opens it a second time. That second entry must again be
            // open for a new account.
            wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("notregistered"))->click();
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 2);
            for (const char* name : { "usernameEdit", "passwordEdit", "passwordCheckEdit", "emailEdit", "emailCheckEdit" }) {
                QVERIFY2(edit(wizard->currentPage(), QLatin1String(name))->isEnabled(), name);
                QVERIFY2(edit(wizard->currentPage(), QLatin1String(name))->text().isEmpty(), name);
            }
            back(wizard.get());
            registerAccount(wizard.get(), login);
            QCOMPARE(step(wizard.get()), 3);
        };

        QString buyer;
        if (road == QLatin1String("register-login")) {
            // The account is left before its address page is confirmed, so at the login it holds
            // just the data of the registration.
            registerNew(first);
            if (QTest::currentTestFailed())
                return;
            backToLogin();
            logIn(first, password);
            if (QTest::currentTestFailed())
                return;
            // The form has no e-mail field, so this address can only come from the account that
            // was logged into, not from typing.
            QCOMPARE(KpOrder::instance()->customer()->get(QStringLiteral("email")), first + QStringLiteral("@example.test"));
            buyer = first;
        } else if (road == QLatin1String("register-other-register")) {
            registerNew(first);
            if (QTest::currentTestFailed())
                return;
            // The first account gets an address of its own, so that later checks can tell it from
            // the demo account and from the second one.
            type(wizard->currentPage(), QStringLiteral("lastnameEdit"), QStringLiteral("Neumann"));
            type(wizard->currentPage(), QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 4);
            backToLogin();
            logIn(QStringLiteral("demo"), QStringLiteral("demo"));
            if (QTest::currentTestFailed())
                return;
            // The login has to replace the first account's address on the page with the demo
            // account's, before the third account puts both to the test.
            QCOMPARE(edit(wizard->currentPage(), QStringLiteral("lastnameEdit"))->text(), QStringLiteral("Mustermann"));
            backToLogin();
            registerNew(second);
            buyer = second;
        } else {
            logIn(QStringLiteral("demo"), QStringLiteral("demo"));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(edit(wizard->currentPage(), QStringLiteral("lastnameEdit"))->text(), QStringLiteral("Mustermann"));
            backToLogin();
            registerNew(first);
            buyer = first;
        }
        // Catches a failure in the last helper call of any road, so the common part does not run
        // on a wrong page.
        if (QTest::currentTestFailed())
            return;
        QWidget* address = wizard->currentPage();
        // The road that logs in with the account just made is left out, as its page belongs to a
        // login and not to a new registration. QString() compares equal to an empty text.
        if (road != QLatin1String("register-login")) {
            // The new account's address page shows nothing of another account.
            QCOMPARE(edit(address, QStringLiteral("lastnameEdit"))->text(), QString());
            QCOMPARE(edit(address, QStringLiteral("cityEdit"))->text(), QString());
        }
        // A title never given shows the form's first choice, not the one of the account before.
        auto* title = address->findChild<QComboBox*>(QStringLiteral("salutationEdit"));
        QVERIFY(title);
        // The demo account's title is "Frau", so on the two roads that pass through it a combo box
        // left as it was would show "Frau" instead of "Mr".
        QCOMPARE(title->currentText(), QStringLiteral("Mr"));
        type(address, QStringLiteral("lastnameEdit"), QStringLiteral("Cramer"));
        type(address, QStringLiteral("cityEdit"), QStringLiteral("Celle"));
        progress(wizard.get());
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        QCOMPARE(step(wizard.get()), 4);
        // The graph has no exit of its own for invoice, so next applies and leads from step 4
        // straight to 9 without a payment page.
        wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("MAIL/INVOICE"))->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 9);

        // Every account holds its own data.
        const QMap<QString, QString> account = storedAccount(lab.url(), buyer, password);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Online_Email")), buyer + QStringLiteral("@example.test"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Cramer"));
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Celle"));
        // The title was not chosen by hand in this test; the one shown on the page has to be
        // stored with the rest of the address.
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix")), QStringLiteral("Mr"));
        // On this road two accounts were made. The first must keep its own name, city and e-mail
        // address although the second was completed later in the same wizard.
        if (road == QLatin1String("register-other-register")) {
            const QMap<QString, QString> made = storedAccount(lab.url(), first, password);
            QCOMPARE(made.value(QStringLiteral("Ecom_ShipTo_Online_Email")), first + QStringLiteral("@example.test"));
            QCOMPARE(made.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Neumann"));
            QCOMPARE(made.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Bonn"));
        }
        // The demo account is read back on every road, also where it was not logged into, to show
        // that no new account's address was written to it.
        const QMap<QString, QString> demo = storedAccount(lab.url(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Online_Email")), QStringLiteral("demo@example.test"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Mustermann"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_City")), QStringLiteral("Köln"));
        QCOMPARE(demo.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix")), QStringLiteral("Frau"));
        // The order is the last account's.
        const QString number = account.value(QStringLiteral("ZS_UserID"));
        QVERIFY(!number.isEmpty());
        KpOrderVARNXMLBuilder builder(KpOrder::instance());
        QDomDocument document;
        QVERIFY(document.setContent(builder.buildAll()));
        const QDomElement record = document.elementsByTagName(QStringLiteral("buyer")).at(0).toElement();
        // The number ties the document to the account read back from the lab, not merely to
        // matching text in the customer record.
        QCOMPARE(record.firstChildElement(QStringLiteral("user")).firstChildElement(QStringLiteral("ID")).text(), number);
        QCOMPARE(record.firstChildElement(QStringLiteral("account")).firstChildElement(QStringLiteral("login")).text(), buyer);
        QCOMPARE(record.firstChildElement(QStringLiteral("email")).text(), buyer + QStringLiteral("@example.test"));
        QCOMPARE(record.firstChildElement(QStringLiteral("lastname")).text(), QStringLiteral("Cramer"));
    }

    // After an account was made and its address given, a login to another account that the
    // account service refuses (a mistyped password), twice: the customer record stays as it
    // was, so "I want to register" shows the account made (its user name and e-mail address,
    // locked), the address page its address, and the order is the account's.
    void refusedLoginKeepsTheNewAccount()
    {
        // The setup uses the full orderGraph and the form with an e-mail field. A finished account
        // is made first, as the refused logins must have something they could damage.
        auto wizard = orderWizard();
        QVERIFY(wizard);
        KpTestSupport::boxTexts().clear();
        const QString login = unique("typo");
        const QString mail = login + QStringLiteral("@example.test");
        registerAccount(wizard.get(), login);
        QCOMPARE(step(wizard.get()), 3);
        type(wizard->currentPage(), QStringLiteral("lastnameEdit"), QStringLiteral("Neumann"));
        type(wizard->currentPage(), QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        for (int i = 0; i < 4 && step(wizard.get()) != 1; ++i)
            back(wizard.get());
        QCOMPARE(step(wizard.get()), 1);
        KpCustomer* customer = KpOrder::instance()->customer();
        // A copy of all fields, taken on the login page before the first attempt, so the
        // comparisons below notice a change in any field and not just in those shown on a page.
        const QMap<QString, QString> before = customer->fields();
        // The second attempt starts from whatever the first one left behind, so damage that shows
        // only on a repeated refusal is found as well.
        for (int attempt = 0; attempt < 2; ++attempt) {
            wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("registered"))->click();
            type(wizard->currentPage(), QStringLiteral("loginEdit"), QStringLiteral("demo"));
            type(wizard->currentPage(), QStringLiteral("PasswordEdit"), QStringLiteral("wrong-pw"));
            progress(wizard.get());
            // A refused login must leave the wizard on the login page, with one message box that
            // carries the service's reason.
            QCOMPARE(step(wizard.get()), 1);
            QCOMPARE(KpTestSupport::boxTexts().size(), 1);
            QVERIFY2(KpTestSupport::boxTexts().first().contains(QStringLiteral("password not correct")),
                     qPrintable(KpTestSupport::boxTexts().first()));
            // Emptied for each attempt so that the count of one holds again next time, and so that
            // the check near the end sees just the boxes of the rest of the walk.
            KpTestSupport::boxTexts().clear();
            QCOMPARE(customer->fields(), before);
            // The login of the record is checked apart from its fields: it must still name the new
            // account and not "demo", which was typed last.
            QCOMPARE(customer->accountLogin(), login);
        }
        wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("notregistered"))->click();
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 2);
        QCOMPARE(edit(wizard->currentPage(), QStringLiteral("usernameEdit"))->text(), login);
        QCOMPARE(edit(wizard->currentPage(), QStringLiteral("emailEdit"))->text(), mail);
        QVERIFY(!edit(wizard->currentPage(), QStringLiteral("usernameEdit"))->isEnabled());
        // Passing the locked registration page must lead on to the address page with the address
        // given before; nothing is typed from here to the end of the order.
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        QCOMPARE(edit(wizard->currentPage(), QStringLiteral("lastnameEdit"))->text(), QStringLiteral("Neumann"));
        QCOMPARE(edit(wizard->currentPage(), QStringLiteral("cityEdit"))->text(), QStringLiteral("Bonn"));
        progress(wizard.get());
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        QCOMPARE(step(wizard.get()), 4);
        wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("MAIL/INVOICE"))->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 9);
        const QMap<QString, QString> account = storedAccount(lab.url(), login, QStringLiteral("s3cret-pw"));
        // Read with the new account's own password, which shows that the account still opens with
        // it and that the refused logins changed neither its address nor its e-mail.
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Online_Email")), mail);
        QCOMPARE(account.value(QStringLiteral("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Neumann"));
        KpOrderVARNXMLBuilder builder(KpOrder::instance());
        QDomDocument document;
        QVERIFY(document.setContent(builder.buildAll()));
        const QDomElement record = document.elementsByTagName(QStringLiteral("buyer")).at(0).toElement();
        QCOMPARE(record.firstChildElement(QStringLiteral("account")).firstChildElement(QStringLiteral("login")).text(), login);
        QCOMPARE(record.firstChildElement(QStringLiteral("lastname")).text(), QStringLiteral("Neumann"));
    }

    // A delivery address typed into the delivery group, which has no title, e-mail or phone
    // field (the check box "Different from billing address", or "Insert address" of the
    // delivery choice), after a pass with the invoice address as the delivery address: the
    // order's delivery recipient carries what was typed and nothing of the invoice address.
    void deliveryRecipientIsWhatWasTyped_data()
    {
        // The column selects the control that opens the delivery group: the combo box when true,
        // the check box when false.
        QTest::addColumn<bool>("choice");
        QTest::newRow("Different from billing address") << false;
        QTest::newRow("Insert address") << true;
    }
    // Logs in, lets the invoice address serve as the delivery address once, goes back and types
    // another recipient. The first pass matters: it gives the order a recipient made of invoice
    // data, whose leftovers would show in the document.
    void deliveryRecipientIsWhatWasTyped()
    {
        QFETCH(bool, choice);
        // The invoice group has title, e-mail and phone, the delivery group has none of them.
        // These are the fields a customer cannot overwrite by typing, so they are where an invoice
        // value could stay behind in the recipient.
        const QString form = QStringLiteral(
            "<logintype>may_login</logintype>"
            "<customer><mustfield>lastname</mustfield><mustfield>city</mustfield></customer>"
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
        QString graph = orderGraph;
        // The text to replace must match the address line of orderGraph to the letter. If that
        // line is edited there, replace() changes nothing and this row runs without the attribute
        // it is meant to add.
        if (choice)
            graph.replace(QStringLiteral("<page type=\"address\" step=\"3\" next=\"4\"/>"),
                          QStringLiteral("<page type=\"address\" step=\"3\" next=\"4\" offer_known_deliveries=\"true\"/>"));
        auto wizard = orderWizard(graph, form);
        QVERIFY(wizard);
        KpTestSupport::boxTexts().clear();
        type(wizard->currentPage(), QStringLiteral("loginEdit"), QStringLiteral("demo"));
        type(wizard->currentPage(), QStringLiteral("PasswordEdit"), QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        QWidget* address = wizard->currentPage();
        // the invoice address as the delivery address, then back
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        back(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        if (choice) {
            auto* choices = address->findChild<QComboBox*>(QStringLiteral("deliveryaddresscombobox"));
            QVERIFY(choices);
            // The entry is picked by position below, so its text is checked first; a changed order
            // of entries is then reported as such and not as a wrong recipient.
            QCOMPARE(choices->itemText(1), QStringLiteral("Insert address"));
            choices->setCurrentIndex(1);
        } else {
            auto* box = address->findChild<QCheckBox*>(QStringLiteral("differentdeliveryaddress"));
            QVERIFY(box);
            box->click();
        }
        auto* group = address->findChild<QGroupBox*>(QStringLiteral("deliveryaddressgroup"));
        QVERIFY(group);
        // Makes sure that the form took effect: with an e-mail field in the group the test would
        // no longer cover the case it was written for.
        QVERIFY(!edit(group, QStringLiteral("emailEdit")));
        type(group, QStringLiteral("firstnameEdit"), QStringLiteral("Max"));
        type(group, QStringLiteral("lastnameEdit"), QStringLiteral("Lieferer"));
        type(group, QStringLiteral("streetEdit"), QStringLiteral("Hafenweg 1"));
        type(group, QStringLiteral("zipEdit"), QStringLiteral("20095"));
        type(group, QStringLiteral("cityEdit"), QStringLiteral("Hamburg"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("MAIL/INVOICE"))->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 9);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));

        KpOrderVARNXMLBuilder builder(KpOrder::instance());
        QDomDocument document;
        QVERIFY(document.setContent(builder.buildAll()));
        // The recipient lies at delivery/mail/recipient. A missing element on the way gives a null
        // element and no crash, so the comparison below still runs.
        const QDomElement recipient = document.elementsByTagName(QStringLiteral("delivery"))
                                          .at(0)
                                          .firstChildElement(QStringLiteral("mail"))
                                          .firstChildElement(QStringLiteral("recipient"));
        // The helper gets the buyer as well, as invoice data in the recipient can be recognised
        // only against it. It returns a list of differences, which is joined into the failure
        // message, so one run names them all.
        const QStringList differs = typedRecipientDiffers(
            recipient, document.elementsByTagName(QStringLiteral("buyer")).at(0).toElement());
        QVERIFY2(differs.isEmpty(), qPrintable(differs.join(QStringLiteral(", "))));
    }

    // Bank data typed on the debit page with "Save data" unticked are not offered to the next
    // order of the run: its debit page shows the bank data stored on this computer.  Ticked,
    // they are stored and offered.  They belong to no account: the next order offers them after
    // a registration of a new account as after a login.
    void bankDataOfferedOnlyWhenKept_data()
    {
        // keep says whether the first order stores its bank data; newAccount says how the customer
        // of the second order identifies himself. The first order uses the demo login in all four
        // rows.
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("newAccount");
        QTest::newRow("Save data unticked") << false << false;
        QTest::newRow("Save data ticked") << true << false;
        QTest::newRow("Save data unticked, a new account in the next order") << false << true;
        QTest::newRow("Save data ticked, a new account in the next order") << true << true;
    }
    // Places one order with bank data typed on the debit page, then opens a second one in the same
    // process and reads what its debit page offers. What was typed and what is stored differ in
    // all four fields, so the source of each value is plain.
    void bankDataOfferedOnlyWhenKept()
    {
        QFETCH(bool, keep);
        QFETCH(bool, newAccount);
        // The three lists run in parallel: index 1 is accountEdit, for which "7654321" is typed
        // while "1234567" is stored. A further field has to be added to all three at the same
        // position.
        const QStringList names{ QStringLiteral("accountownerEdit"), QStringLiteral("accountEdit"),
                                 QStringLiteral("bankleitzahlEdit"), QStringLiteral("banknameEdit") };
        const QStringList typed{ QStringLiteral("Erika Mustermann"), QStringLiteral("7654321"),
                                 QStringLiteral("20050550"), QStringLiteral("Hafenbank") };
        const QStringList stored{ QStringLiteral("Fritz Fremd"), QStringLiteral("1234567"), QStringLiteral("37050198"),
                                  QStringLiteral("Demobank") };
        // The wizard is declared within the loop, so the first one is destroyed before the second
        // is created. What the second order shows can then come only from what outlives a wizard,
        // such as the order's customer or the stored data.
        for (int order = 0; order < 2; ++order) {
            // The next order of the same run: a new wizard on the same installation and cart.
            std::unique_ptr<KpWizardOrderNet> wizard;
            if (order == 0) {
                wizard = orderWizard();
                storeAnotherCustomer();
                // The record read the data stored on this computer before, as the address page
                // of an order without an account does.
                if (newAccount)
                    KpOrder::instance()->customer()->load();
            } else {
                // orderWizard() is not used here, since it would ask the lab for a new wizard and
                // add another poster to the cart. The steps it performs after that are repeated
                // below.
                wizard.reset(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
                QVERIFY(wizard);
                QCOMPARE(int(wizard->currentPage()->confirmReady()), 2);
                wizard->currentPage()->initialize();
                wizard->updateProgressButtonState();
            }
            QVERIFY(wizard);
            KpTestSupport::boxTexts().clear();
            // The first order does not register even in the rows with a new account; the point
            // there is that the change from the demo account to a new one neither loses nor
            // reveals bank data.
            if (order == 1 && newAccount) {
                registerAccount(wizard.get(), unique("bank"));
                QCOMPARE(step(wizard.get()), 3);
                type(wizard->currentPage(), QStringLiteral("firstnameEdit"), QStringLiteral("Nora"));
                type(wizard->currentPage(), QStringLiteral("lastnameEdit"), QStringLiteral("Neumann"));
                type(wizard->currentPage(), QStringLiteral("cityEdit"), QStringLiteral("Bonn"));
            } else {
                type(wizard->currentPage(), QStringLiteral("loginEdit"), QStringLiteral("demo"));
                type(wizard->currentPage(), QStringLiteral("PasswordEdit"), QStringLiteral("demo"));
                progress(wizard.get());
                QCOMPARE(step(wizard.get()), 3);
            }
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 4);
            wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("MAIL/DEBIT"))->setChecked(true);
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 6);
            QWidget* debit = wizard->currentPage();
            if (order == 1) {
                for (int i = 0; i < names.size(); ++i)
                    QCOMPARE(edit(debit, names.at(i))->text(), (keep ? typed : stored).at(i));
                // The offered data have to be enough for the page, so a customer could go on
                // without typing anything.
                QVERIFY(wizard->currentPage()->isComplete());
                // The second order has answered its question on the debit page, so its wizard is
                // cancelled there instead of being walked to the end.
                wizard->reject();
                break;
            }
            for (int i = 0; i < names.size(); ++i)
                type(debit, names.at(i), typed.at(i));
            // Set explicitly in both cases, so the test does not depend on the state in which the
            // page shows the box.
            debit->findChild<QCheckBox*>(QStringLiteral("saveBankAccountData"))->setChecked(keep);
            progress(wizard.get());
            QCOMPARE(step(wizard.get()), 9);
            progress(wizard.get()); // the last page ends the wizard
            QVERIFY(!wizard->isVisible());
        }
    }
};

// Supplies main() with an application object and runs the slots of the class. As the class with
// Q_OBJECT is declared in a source file and not in a header, the moc output has to be included
// after it.
QTEST_MAIN(TestWizardRoads)
#include "tst_wizardroads.moc"
