// The address page: the form laid out from the configured address formats, the three kinds of
// delivery address with their side effects, the account's stored addresses, the account update
// (once, not again without changes; read-only account service; corrected address), the
// customer-number row, and the page in the CD wizard without any server call.
#include <QtTest/QtTest>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpWizConfig.h"
#include "KpWizPageOrderAddress.h"
#include "KpWizardLab.h"
#include "KpWizardOrderCD.h"
#include "KpWizardOrderNet.h"

namespace {

const QString addressFormats = QStringLiteral(
    "<customer><mustfield>lastname</mustfield><mustfield>city</mustfield></customer>"
    "<invoiceaddress widthcontrol=\"standard\">"
    "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
    "<row><element field=\"street\"/></row>"
    "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
    "</invoiceaddress>");

void progress(KpWizardOwn* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

template <class T>
T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

QGroupBox* group(QWidget* page, const char* name)
{
    return page->findChild<QGroupBox*>(QLatin1String(name));
}

KpLineEdit* edit(QWidget* parent, const char* field)
{
    return parent->findChild<KpLineEdit*>(QLatin1String(field) + QStringLiteral("Edit"));
}

QStringList labels(QWidget* parent)
{
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

KpCustomer* customer()
{
    return KpOrder::instance()->customer();
}

} // namespace

class TestWizardAddress : public QObject
{
    Q_OBJECT

private:
    KpWizardLab lab;

    // An online wizard with the address page first (entered as exec would) and a last page.
    std::unique_ptr<KpWizardOrderNet> addressWizard(const QString& attributes, const QString& elements = addressFormats)
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"address\" step=\"1\" %1/>"
                                                   "<page type=\"debug\" step=\"2\" is_final=\"true\"/>")
                                        .arg(attributes),
                                    elements);
        if (wizard->currentPage()->confirmReady() == 2)
            wizard->currentPage()->initialize();
        return wizard;
    }
    // Logs demo/demo in on a login page before the address page.
    std::unique_ptr<KpWizardOrderNet> loggedInWizard(const QString& attributes,
                                                     const QString& elements = addressFormats)
    {
        return loggedInWizard(attributes, QStringLiteral("en"), elements);
    }
    // As above, the pages after the login in the texts of that language.
    std::unique_ptr<KpWizardOrderNet> loggedInWizard(const QString& attributes, const QString& language,
                                                     const QString& elements)
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"login\" step=\"1\" next_login=\"2\"/>"
                                                   "<page type=\"address\" step=\"2\" %1/>"
                                                   "<page type=\"debug\" step=\"3\" is_final=\"true\"/>")
                                        .arg(attributes),
                                    elements);
        KpTR::setSourceLanguage(language);
        wizard->currentPage()->initialize();
        edit(wizard->currentPage(), "login")->setText(QStringLiteral("demo"));
        wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        return wizard;
    }

private slots:
    void initTestCase() { QVERIFY(lab.start()); }
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    // Rows and columns from the format; one label per row; " *" and the empty-text rule.
    void formatLayout()
    {
        auto wizard = addressWizard(
            QStringLiteral("has_different_delivery_address=\"false\""),
            QStringLiteral("<invoiceaddress widthcontrol=\"pixelpercent\" fieldwidth=\"250\">"
                           "<row><element field=\"firstname\" width=\"40\" mandatory=\"yes\"/>"
                           "<element field=\"lastname\" width=\"60\"/></row>"
                           "<row><!-- a comment takes a column --><element field=\"street\" width=\"50\"/></row>"
                           "<row><element field=\"zip\" validator=\"\\d{5}\"/></row>"
                           "<row><element field=\"city\" mandatory=\"yes\" validator=\"[A-Z][a-z]+\"/></row>"
                           "<something/>"
                           "</invoiceaddress>"));
        QWidget* invoice = group(wizard->currentPage(), "paymentaddressgroup");
        QVERIFY(invoice);
        QVERIFY(!group(wizard->currentPage(), "deliveryaddressgroup"));
        auto* grid = qobject_cast<QGridLayout*>(invoice->layout());
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), edit(invoice, "firstname"));
        QCOMPARE(grid->itemAtPosition(0, 2)->widget(), edit(invoice, "lastname"));
        QCOMPARE(grid->itemAtPosition(1, 2)->widget(), edit(invoice, "street"));
        QCOMPARE(edit(invoice, "firstname")->maximumWidth(), 100);
        QCOMPARE(edit(invoice, "lastname")->maximumWidth(), 150);
        QCOMPARE(edit(invoice, "zip")->maximumWidth(), 250);
        QCOMPARE(grid->columnMinimumWidth(2), 0);
        QVERIFY(labels(invoice).contains(QStringLiteral("First name, Last name: *")));
        QVERIFY(labels(invoice).contains(QStringLiteral("ZIP code:")));
        QVERIFY(labels(invoice).contains(QStringLiteral("City: *")));
        // an optional field may stay empty, a mandatory one may not
        QVERIFY(edit(invoice, "zip")->hasAcceptableInput());
        edit(invoice, "zip")->setText(QStringLiteral("1234"));
        QVERIFY(!edit(invoice, "zip")->hasAcceptableInput());
        edit(invoice, "zip")->setText(QStringLiteral("12345"));
        QVERIFY(edit(invoice, "zip")->hasAcceptableInput());
        QVERIFY(!edit(invoice, "city")->hasAcceptableInput());
        // the save box after the rows; no customer-number row
        QCOMPARE(grid->itemAtPosition(4, 0)->widget(), child<QCheckBox>(invoice, QStringLiteral("saveData")));
        QVERIFY(!edit(invoice, "userid"));
    }

    void deliveryTypes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("type");
        QTest::newRow("none") << "has_different_delivery_address=\" FALSE \" offer_known_deliveries=\"true\"" << 0;
        QTest::newRow("choice") << "offer_known_deliveries=\" True \"" << 1;
        QTest::newRow("box") << "" << 2;
    }
    void deliveryTypes()
    {
        QFETCH(QString, attributes);
        QFETCH(int, type);
        auto wizard = addressWizard(attributes);
        auto* page = qobject_cast<KpWizPageOrderAddress*>(wizard->currentPage());
        QCOMPARE(page->deliveryAddressType(), type);
        QCOMPARE(child<QComboBox>(page, QStringLiteral("deliveryaddresscombobox")) != nullptr, type == 1);
        QCOMPARE(child<QCheckBox>(page, QStringLiteral("differentdeliveryaddress")) != nullptr, type == 2);
        QGroupBox* delivery = group(page, "deliveryaddressgroup");
        QCOMPARE(delivery != nullptr, type != 0);
        if (delivery) {
            // laid out from the invoice format (the configuration has no delivery format), with
            // the standard width control of the invoice format
            QVERIFY(edit(delivery, "lastname"));
            QCOMPARE(qobject_cast<QGridLayout*>(delivery->layout())->columnMinimumWidth(2), 150);
            QVERIFY(!child<QCheckBox>(delivery, QStringLiteral("saveData")));
        }
        if (type == 1) {
            // not logged in: only the own and a new address
            auto* choice = child<QComboBox>(page, QStringLiteral("deliveryaddresscombobox"));
            QCOMPARE(choice->count(), 2);
            QCOMPARE(choice->itemText(0), QStringLiteral("Shipping address"));
            QCOMPARE(choice->itemText(1), QStringLiteral("Insert address"));
        }
    }

    // The "different from billing address" box: delivery editors disabled and empty while it
    // is off; the invoice address then becomes the delivery address.
    void differentAddressBox()
    {
        auto wizard = addressWizard(QString());
        QWidget* page = wizard->currentPage();
        QWidget* invoice = group(page, "paymentaddressgroup");
        QWidget* delivery = group(page, "deliveryaddressgroup");
        auto* box = child<QCheckBox>(page, QStringLiteral("differentdeliveryaddress"));
        QVERIFY(!box->isChecked());
        QVERIFY(!KpOrder::instance()->differentDeliveryAddress());
        QVERIFY(!edit(delivery, "lastname")->isEnabled());
        edit(invoice, "lastname")->setText(QStringLiteral("Rechnung"));
        edit(invoice, "city")->setText(QStringLiteral("Bonn"));
        QVERIFY(wizard->currentPage()->isComplete());

        box->click();
        QVERIFY(KpOrder::instance()->differentDeliveryAddress());
        QVERIFY(edit(delivery, "lastname")->isEnabled());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled()); // delivery fields now needed
        edit(delivery, "lastname")->setText(QStringLiteral("Liefer"));
        edit(delivery, "city")->setText(QStringLiteral("Köln"));
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());

        box->click();
        QVERIFY(wizard->currentPage()->isComplete());
        QVERIFY(!edit(delivery, "lastname")->isEnabled());
        QVERIFY(edit(delivery, "lastname")->text().isEmpty());
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 2);
        QCOMPARE(customer()->get(QStringLiteral("lastname")), QStringLiteral("Rechnung"));
        QCOMPARE(KpOrder::instance()->deliveryAddress()->get(QStringLiteral("lastname")), QStringLiteral("Rechnung"));
        QVERIFY(!KpOrder::instance()->differentDeliveryAddress());
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")) + lab.count(QStringLiteral("sile:insertUser")), 0);
        QCOMPARE(lab.count(QStringLiteral("openSessionLight")), 1); // the session before the wizard goes on

        wizard->onButtonClicked(KpWizardOwn::Back);
        box->click();
        edit(delivery, "lastname")->setText(QStringLiteral("Liefer"));
        edit(delivery, "city")->setText(QStringLiteral("Köln"));
        progress(wizard.get());
        QCOMPARE(KpOrder::instance()->deliveryAddress()->get(QStringLiteral("lastname")), QStringLiteral("Liefer"));
        QVERIFY(KpOrder::instance()->differentDeliveryAddress());
    }

    // Online, the choice of a different delivery address (the box, or the choice of a
    // delivery address) is offered only where a mail payment allows one: with direct debit
    // alone, which the lab refuses with a different delivery address, it stands at the invoice
    // address, disabled, and says why.
    void differentAddressOnlyWithAPaymentForIt_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<bool>("offered");
        const QString box;
        const QString choice = QStringLiteral("offer_known_deliveries=\"true\"");
        QTest::newRow("box, direct debit") << box << QStringList{ QStringLiteral("DEBIT") } << false;
        QTest::newRow("box, direct debit and invoice")
            << box << QStringList{ QStringLiteral("DEBIT"), QStringLiteral("INVOICE") } << true;
        QTest::newRow("choice, direct debit") << choice << QStringList{ QStringLiteral("DEBIT") } << false;
        QTest::newRow("choice, direct debit and invoice")
            << choice << QStringList{ QStringLiteral("DEBIT"), QStringLiteral("INVOICE") } << true;
    }
    void differentAddressOnlyWithAPaymentForIt()
    {
        QFETCH(QString, attributes);
        QFETCH(QStringList, payments);
        QFETCH(bool, offered);
        auto wizard = addressWizard(attributes, addressFormats
                                                    + QStringLiteral("<forbidden_payment_methods_for_different_delivery_"
                                                                     "address>DEBIT</forbidden_payment_methods_for_"
                                                                     "different_delivery_address>"));
        KpDeliveryMethods::instance();
        KpDeliveryMethods::deliveries.clear();
        KpDeliveryMethod method;
        method.type = QStringLiteral("MAIL");
        for (const QString& code : payments)
            method.payments.append(KpPaymentMethod(code, 0, 0));
        KpDeliveryMethods::deliveries.append(method);
        QWidget* page = wizard->currentPage();
        auto* box = child<QCheckBox>(page, QStringLiteral("differentdeliveryaddress"));
        auto* choice = child<QComboBox>(page, QStringLiteral("deliveryaddresscombobox"));
        QWidget* control = box ? static_cast<QWidget*>(box) : choice;
        QVERIFY(control);
        // Chosen on an earlier visit of the page, which is entered again.
        if (box)
            box->click();
        else
            choice->setCurrentIndex(1);
        QVERIFY(KpOrder::instance()->differentDeliveryAddress());
        wizard->currentPage()->initialize();
        QCOMPARE(control->isEnabled(), offered);
        QCOMPARE(control->toolTip(),
                 offered ? QString()
                         : QStringLiteral("No payment method of this order allows a delivery address different from the "
                                          "invoice address."));
        if (box)
            QCOMPARE(box->isChecked(), offered);
        else
            QCOMPARE(choice->currentIndex(), 0); // entered again: the invoice address first
        wizard->currentPage()->isComplete(); // as the wizard asks after every change
        QCOMPARE(KpOrder::instance()->differentDeliveryAddress(), offered && box);
    }

    // Logged in: the account's addresses are offered; a stored one fills the delivery group
    // read-only, the own address empties and locks it, a new one opens it.  The first pass
    // updates the account, a second one without changes does not.
    void storedAddresses()
    {
        auto wizard = loggedInWizard(QStringLiteral("offer_known_deliveries=\"true\""));
        QCOMPARE(wizard->currentId(), 2);
        QWidget* page = wizard->currentPage();
        QWidget* invoice = group(page, "paymentaddressgroup");
        QWidget* delivery = group(page, "deliveryaddressgroup");
        QCOMPARE(edit(invoice, "lastname")->text(), QStringLiteral("Mustermann"));
        auto* choice = child<QComboBox>(page, QStringLiteral("deliveryaddresscombobox"));
        QCOMPARE(choice->count(), 5);
        QCOMPARE(choice->itemText(3), QStringLiteral("Erika Mustermann"));
        QCOMPARE(choice->currentIndex(), 0);
        QVERIFY(!edit(delivery, "street")->isEnabled());

        choice->setCurrentIndex(1); // a new address
        QVERIFY(edit(delivery, "street")->isEnabled());
        QVERIFY(!edit(delivery, "street")->isReadOnly());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());

        choice->setCurrentIndex(3); // the office address
        QCOMPARE(edit(delivery, "street")->text(), QStringLiteral("Kärntner Ring 5"));
        QCOMPARE(edit(delivery, "city")->text(), QStringLiteral("Wien"));
        QVERIFY(edit(delivery, "street")->isReadOnly());
        QVERIFY(KpOrder::instance()->differentDeliveryAddress());
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());

        choice->setCurrentIndex(0); // the invoice address
        QVERIFY(!edit(delivery, "street")->isEnabled());
        QVERIFY(edit(delivery, "street")->text().isEmpty());
        QVERIFY(!KpOrder::instance()->differentDeliveryAddress());
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());

        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 1); // filling the form changed texts
        wizard->onButtonClicked(KpWizardOwn::Back);
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 1);
        QCOMPARE(lab.count(QStringLiteral("sile:getAddressbookList")), 1);
    }

    // The account's own address and a known delivery address, both filled in from what the
    // account service holds (the demo account's "Frau"), show the title in the words of the
    // form's language.
    void knownAddressesShowTheTitleInTheFormLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English form") << "en" << "Ms";
        QTest::newRow("German form") << "de" << "Frau";
    }
    void knownAddressesShowTheTitleInTheFormLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        const auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        auto wizard = loggedInWizard(QStringLiteral("offer_known_deliveries=\"true\" invoiceaddress=\"withchoices\""),
                                     language,
                                     addressFormats + QStringLiteral(
                                         "<withchoices><row><element field=\"salutation\"/></row>"
                                         "<row><element field=\"lastname\" mandatory=\"yes\"/></row>"
                                         "<row><element field=\"street\"/></row>"
                                         "<row><element field=\"city\" mandatory=\"yes\"/></row></withchoices>"
                                         "<deliveryaddress><row><element field=\"salutation\"/></row>"
                                         "<row><element field=\"lastname\" mandatory=\"yes\"/></row>"
                                         "<row><element field=\"street\"/></row>"
                                         "<row><element field=\"city\" mandatory=\"yes\"/></row></deliveryaddress>"));
        QCOMPARE(wizard->currentId(), 2);
        QWidget* page = wizard->currentPage();
        auto* invoiceTitle = child<QComboBox>(group(page, "paymentaddressgroup"), QStringLiteral("salutationEdit"));
        auto* deliveryTitle = child<QComboBox>(group(page, "deliveryaddressgroup"), QStringLiteral("salutationEdit"));
        QVERIFY(invoiceTitle);
        QVERIFY(deliveryTitle);
        const QString invoiceShown = invoiceTitle->currentText();
        auto* choice = child<QComboBox>(page, QStringLiteral("deliveryaddresscombobox"));
        QVERIFY(choice);
        QCOMPARE(choice->itemText(3), QStringLiteral("Erika Mustermann"));
        choice->setCurrentIndex(3); // the office address
        QCOMPARE(edit(group(page, "deliveryaddressgroup"), "street")->text(), QStringLiteral("Kärntner Ring 5"));
        QVERIFY(!deliveryTitle->isEnabled());
        // The account's own address, then the known delivery address.
        QCOMPARE((QStringList{ invoiceShown, deliveryTitle->currentText() }), (QStringList{ shown, shown }));
    }

    // An address typed on the page, then Back to the login page and the login again: the page,
    // filled from the account's data on every entry, shows what was typed.  So also after a
    // login to another account that the account service refused (the record stays the one of
    // this account).
    void typedAddressStaysOverBackAndLogin_data()
    {
        QTest::addColumn<QString>("refusedLogin");
        QTest::newRow("the login again") << QString();
        QTest::newRow("a refused login of another account, then the login again") << QStringLiteral("jemand");
    }
    void typedAddressStaysOverBackAndLogin()
    {
        QFETCH(QString, refusedLogin);
        KpTestSupport::boxTexts().clear();
        auto wizard = loggedInWizard(QString());
        QCOMPARE(wizard->currentId(), 2);
        QWidget* invoice = group(wizard->currentPage(), "paymentaddressgroup");
        QCOMPARE(edit(invoice, "lastname")->text(), QStringLiteral("Mustermann"));
        edit(invoice, "street")->setText(QStringLiteral("Neue Gasse 5"));
        edit(invoice, "city")->setText(QStringLiteral("Bonn"));
        wizard->onButtonClicked(KpWizardOwn::Back);
        QCOMPARE(wizard->currentId(), 1);
        if (!refusedLogin.isEmpty()) {
            edit(wizard->currentPage(), "login")->setText(refusedLogin);
            wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("wrong"));
            progress(wizard.get());
            QCOMPARE(wizard->currentId(), 1);
            QCOMPARE(KpTestSupport::boxTexts().size(), 1);
            edit(wizard->currentPage(), "login")->setText(QStringLiteral("demo"));
            wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        }
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 2);
        QCOMPARE(edit(invoice, "street")->text(), QStringLiteral("Neue Gasse 5"));
        QCOMPARE(edit(invoice, "city")->text(), QStringLiteral("Bonn"));
        QCOMPARE(edit(invoice, "lastname")->text(), QStringLiteral("Mustermann"));
    }

    // A newly registered customer: the address page keeps what the registration page took,
    // even when another customer's data are stored on this computer and the form has no
    // e-mail row; the new account is made with the customer's own e-mail.
    void newCustomerKeepsRegistration()
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"address\" step=\"1\" "
                                                   "has_different_delivery_address=\"false\"/>"
                                                   "<page type=\"debug\" step=\"2\" is_final=\"true\"/>"),
                                    addressFormats);
        KpCustomer earlier(QMap<QString, QString>{ { QStringLiteral("email"), QStringLiteral("frueher@example.test") },
                                                   { QStringLiteral("lastname"), QStringLiteral("Frueher") },
                                                   { QStringLiteral("city"), QStringLiteral("Essen") } });
        earlier.save(5);
        wizard->loginState = KpWizardOrderNet::LoginNew;
        customer()->set(QStringLiteral("username"), QStringLiteral("neukunde7"));
        customer()->set(QStringLiteral("password"), QStringLiteral("geheim77"));
        customer()->set(QStringLiteral("email"), QStringLiteral("neu@example.test"));
        QCOMPARE(int(wizard->currentPage()->confirmReady()), 2);
        wizard->currentPage()->initialize();
        QWidget* invoice = group(wizard->currentPage(), "paymentaddressgroup");
        QCOMPARE(edit(invoice, "lastname")->text(), QString());
        edit(invoice, "lastname")->setText(QStringLiteral("Neu"));
        edit(invoice, "city")->setText(QStringLiteral("Bonn"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 2);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join("\n")));
        QCOMPARE(customer()->get(QStringLiteral("email")), QStringLiteral("neu@example.test"));
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 1);
        QCOMPARE(wizard->loginState, KpWizardOrderNet::LoginExisting);
    }

    // A stored salutation and country the form's lists do not offer ("Frau" under English
    // texts, shown as "Ms"; a country not in the list) pass the page unchanged.
    void valuesTheFormCannotShowAreKept()
    {
        const QString formats = addressFormats;
        auto wizard = loggedInWizard(QStringLiteral("has_different_delivery_address=\"false\" "
                                                    "invoiceaddress=\"withchoices\""),
                                     formats + QStringLiteral(
                                         "<withchoices><row><element field=\"salutation\"/></row>"
                                         "<row><element field=\"lastname\" mandatory=\"yes\"/></row>"
                                         "<row><element field=\"city\" mandatory=\"yes\"/></row>"
                                         "<row><element field=\"country\"/></row></withchoices>"));
        QCOMPARE(wizard->currentId(), 2);
        QCOMPARE(customer()->get(QStringLiteral("salutation")), QStringLiteral("Frau"));
        auto* salutation = child<QComboBox>(wizard->currentPage(), QStringLiteral("salutationEdit"));
        QVERIFY(salutation);
        QCOMPARE(salutation->currentText(), QStringLiteral("Ms"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(customer()->get(QStringLiteral("salutation")), QStringLiteral("Frau"));

        // Data stored on this computer with a country the list does not hold.
        wizard.reset();
        auto stored = lab.netWizard(QStringLiteral("<page type=\"address\" step=\"1\" "
                                                   "has_different_delivery_address=\"false\" invoiceaddress=\"withchoices\"/>"
                                                   "<page type=\"debug\" step=\"2\" is_final=\"true\"/>"),
                                    formats + QStringLiteral(
                                        "<withchoices><row><element field=\"salutation\"/></row>"
                                        "<row><element field=\"lastname\" mandatory=\"yes\"/></row>"
                                        "<row><element field=\"city\" mandatory=\"yes\"/></row>"
                                        "<row><element field=\"country\"/></row></withchoices>"));
        KpCustomer earlier(QMap<QString, QString>{ { QStringLiteral("salutation"), QStringLiteral("Frau") },
                                                   { QStringLiteral("lastname"), QStringLiteral("Weit") },
                                                   { QStringLiteral("city"), QStringLiteral("Poseidonis") },
                                                   { QStringLiteral("country"), QStringLiteral("Atlantis") } });
        earlier.save(5);
        QCOMPARE(int(stored->currentPage()->confirmReady()), 2);
        stored->currentPage()->initialize();
        QCOMPARE(child<QComboBox>(stored->currentPage(), QStringLiteral("countryEdit"))->currentText(),
                 QStringLiteral("Atlantis"));
        progress(stored.get());
        QCOMPARE(stored->currentId(), 2);
        QCOMPARE(customer()->get(QStringLiteral("salutation")), QStringLiteral("Frau"));
        QCOMPARE(customer()->get(QStringLiteral("country")), QStringLiteral("Atlantis"));
    }

    // Changing only a choice (the salutation) is an edit: the account is updated again.
    void choiceOnlyChangeUpdatesTheAccount()
    {
        auto wizard = loggedInWizard(QStringLiteral("has_different_delivery_address=\"false\" "
                                                    "invoiceaddress=\"withchoices\""),
                                     addressFormats + QStringLiteral(
                                         "<withchoices><row><element field=\"salutation\"/></row>"
                                         "<row><element field=\"lastname\" mandatory=\"yes\"/></row>"
                                         "<row><element field=\"city\" mandatory=\"yes\"/></row></withchoices>"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 1);
        wizard->onButtonClicked(KpWizardOwn::Back);
        progress(wizard.get());
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 1); // nothing changed
        wizard->onButtonClicked(KpWizardOwn::Back);
        // The account's "Frau" is shown as "Ms" in English: another title is a change.
        QCOMPARE(child<QComboBox>(wizard->currentPage(), QStringLiteral("salutationEdit"))->currentText(),
                 QStringLiteral("Ms"));
        child<QComboBox>(wizard->currentPage(), QStringLiteral("salutationEdit"))->setCurrentText(QStringLiteral("Mr"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(customer()->get(QStringLiteral("salutation")), QStringLiteral("Mr"));
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 2);
    }

    // The account service cannot register at the moment (1998): the page goes on without a
    // box, and no further update is tried in this run.
    void readOnlyAccountService()
    {
        auto wizard = loggedInWizard(QStringLiteral("has_different_delivery_address=\"false\""));
        QVERIFY(lab.setAccountScenario("{\"updateUser\": [{\"errors\": [\"DATABASE_ACCESS_READONLY\"]}]}"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QVERIFY(wizard->registrationFailed);
        QVERIFY(KpTestSupport::boxTexts().isEmpty());
        wizard->onButtonClicked(KpWizardOwn::Back);
        edit(wizard->currentPage(), "city")->setText(QStringLiteral("Bonn"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 1);
    }

    // Another refusal keeps the page with one box.
    void refusedUpdate()
    {
        auto wizard = loggedInWizard(QStringLiteral("has_different_delivery_address=\"false\""));
        QVERIFY(lab.setAccountScenario("{\"updateUser\": [{\"errors\": [\"SOMETHING_ELSE\"]}]}"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 2);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(!wizard->registrationFailed);
    }

    // The service proposes a corrected address that carries the corrected field only; "Use
    // proposed Address" takes that field and keeps the rest.
    void correctedAddress()
    {
        auto wizard = loggedInWizard(QStringLiteral("has_different_delivery_address=\"false\""));
        QVERIFY(lab.setAccountScenario("{\"updateUser\": [{\"errors\": [\"ADDRESS_CORRECTED\"], \"only\": true, \"parameters\": "
                                       "{\"Ecom_ShipTo_Postal_Street_Line1\": \"Heidestr. 17\"}}]}"));
        KpTestSupport::answerBoxesWithText(QStringLiteral("Use proposed Address"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(customer()->get(QStringLiteral("street")), QStringLiteral("Heidestr. 17"));
        // The proposal carried the street only: login, e-mail and names stay.
        QCOMPARE(customer()->get(QStringLiteral("username")), QStringLiteral("demo"));
        QCOMPARE(customer()->get(QStringLiteral("email")), QStringLiteral("demo@example.test"));
        QCOMPARE(customer()->get(QStringLiteral("firstname")), QStringLiteral("Erika"));
        QCOMPARE(customer()->get(QStringLiteral("lastname")), QStringLiteral("Mustermann"));
        QCOMPARE(customer()->get(QStringLiteral("city")), QStringLiteral("Köln"));
        QVERIFY(KpTestSupport::boxTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Mustermann")));
        wizard->onButtonClicked(KpWizardOwn::Back);
        QCOMPARE(edit(wizard->currentPage(), "street")->text(), QStringLiteral("Heidestr. 17"));
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 2); // once more with the choice
    }

    void customerNumberRow_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("shown"); // 0 none, 1 disabled, 2 editable
        QTest::newRow("none") << "<net>none</net>" << 0;
        QTest::newRow("empty") << "<net></net>" << 0;
        QTest::newRow("only for CD") << "<cd>editable</cd>" << 0;
        QTest::newRow("disabled") << "<net> Disabled </net>" << 1;
        QTest::newRow("editable") << "<net>editable</net>" << 2;
    }
    void customerNumberRow()
    {
        QFETCH(QString, setting);
        QFETCH(int, shown);
        auto wizard = addressWizard(QStringLiteral("has_different_delivery_address=\"false\""),
                                    addressFormats + QStringLiteral("<order_wizard_ID_field>%1</order_wizard_ID_field>")
                                                         .arg(setting));
        KpLineEdit* number = edit(wizard->currentPage(), "userid");
        QCOMPARE(number != nullptr, shown > 0);
        if (number) {
            QCOMPARE(number->isEnabled(), shown == 2);
            QVERIFY(labels(wizard->currentPage()).contains(QStringLiteral("Customer number:")));
        }
    }

    // The CD wizard: the stored customer is shown, the cart's records are written, and no
    // server is asked.
    void inTheCDWizard()
    {
        lab.useConfig(addressFormats + QStringLiteral("<wizard type=\"cd\"><page type=\"address\" step=\"1\"/>"
                                                      "<page type=\"debug\" step=\"2\" is_final=\"true\"/></wizard>"));
        KpCustomer stored(QMap<QString, QString>{ { QStringLiteral("lastname"), QStringLiteral("Gespeichert") },
                                                  { QStringLiteral("city"), QStringLiteral("Essen") } });
        stored.save(5);
        KpWizardOrderCD wizard(*KpOrder::instance(), KpWizConfig(QStringLiteral("cd"), QStringLiteral("CDWizard")),
                               nullptr, {});
        QCOMPARE(int(wizard.currentPage()->confirmReady()), 2);
        wizard.currentPage()->initialize();
        QWidget* invoice = group(wizard.currentPage(), "paymentaddressgroup");
        QCOMPARE(edit(invoice, "lastname")->text(), QStringLiteral("Gespeichert"));
        edit(invoice, "city")->setText(QStringLiteral("Mülheim"));
        progress(&wizard);
        QCOMPARE(wizard.currentId(), 2);
        QCOMPARE(customer()->get(QStringLiteral("city")), QStringLiteral("Mülheim"));
        QCOMPARE(KpOrder::instance()->deliveryAddress()->get(QStringLiteral("city")), QStringLiteral("Mülheim"));
        QVERIFY(lab.calls().isEmpty());
    }

    // "Save invoice address" keeps the personal and the address data, never bank data.
    void saveInvoiceAddress()
    {
        lab.useConfig(addressFormats + QStringLiteral("<wizard type=\"cd\"><page type=\"address\" step=\"1\"/>"
                                                      "<page type=\"debug\" step=\"2\" is_final=\"true\"/></wizard>"));
        KpWizardOrderCD wizard(*KpOrder::instance(), KpWizConfig(QStringLiteral("cd"), QStringLiteral("CDWizard")),
                               nullptr, {});
        wizard.currentPage()->confirmReady();
        wizard.currentPage()->initialize();
        customer()->set(QStringLiteral("account"), QStringLiteral("1234567890"));
        QWidget* invoice = group(wizard.currentPage(), "paymentaddressgroup");
        edit(invoice, "lastname")->setText(QStringLiteral("Sicher"));
        edit(invoice, "city")->setText(QStringLiteral("Trier"));
        child<QCheckBox>(invoice, QStringLiteral("saveData"))->setChecked(true);
        progress(&wizard);
        KpCustomer reread;
        reread.load();
        QCOMPARE(reread.get(QStringLiteral("lastname")), QStringLiteral("Sicher"));
        QCOMPARE(reread.get(QStringLiteral("city")), QStringLiteral("Trier"));
        QVERIFY(reread.get(QStringLiteral("account")).isEmpty());
    }
};

QTEST_MAIN(TestWizardAddress)
#include "tst_wizardaddress.moc"
