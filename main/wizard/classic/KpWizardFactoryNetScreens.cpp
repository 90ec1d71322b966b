// The screens of the classic online wizard: delivery and payment choice, store, payment
// details, vouchers, order summary and receipt, sending and order tracking.
#include "KpWizardFactory.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpWizardFactoryScreenKit.h"

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpInfoWindow.h"
#include "KpLineEdit.h"
#include "KpNetOrderWizard.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderWizard.h"
#include "KpSafeTextBrowser.h"
#include "KpSignalHelper.h"
#include "KpStoreComboBox.h"
#include "KpTR.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace KpWizardScreenKit;

namespace {

// Builds the widgets of the online order steps and creates the online and resume wizards that show
// them. Most builders get a named frame from screenFrame, lay out its fields, connect user actions
// to slots of the wizard through connectToWizard and finish with wizardColours. The delivery and
// payment choice differs: it fills a widget that already exists, can run many times on it, and
// switches the wizard's Next button itself. The screens hold no order data of their own; the
// payment choice and the voucher fields work on the order from KpOrder::instance(). Object names
// given here tie a widget to the code that looks it up, so changing one breaks that lookup.
struct PaymentText
{
    // Compared with the codes from offeredPayments, and also the last part of the radio button's
    // object name, so it must stay the same in both places.
    const char* code;
    const char* english;
    // Starts with "@", like the second argument of the tr2 calls in this code.
    const char* german;
};

// The order of the entries is the order of the buttons within a block, and so it also decides
// which payment is preselected. A code that offeredPayments returns but that has no entry here
// gets no button. QT_TRANSLATE_NOOP only marks the texts for translation; the lookup happens when
// tr2 gets them.
const PaymentText paymentTexts[] = {
    {"CREDITCARD", QT_TRANSLATE_NOOP("KpWizardFactory", "Credit card"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Kreditkarte")},
    {"INVOICE", QT_TRANSLATE_NOOP("KpWizardFactory", "Invoice"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Rechnung")},
    {"DEBIT", QT_TRANSLATE_NOOP("KpWizardFactory", "Direct debit"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Lastschrift")},
    {"COD", QT_TRANSLATE_NOOP("KpWizardFactory", "Cash on delivery"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Nachnahme")},
    {"PICKUP", QT_TRANSLATE_NOOP("KpWizardFactory", "Pay by picking up"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Bezahlen bei Abholung")},
    {"PAYPAL", QT_TRANSLATE_NOOP("KpWizardFactory", "PayPal"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@PayPal")},
    {"CHEQUE", QT_TRANSLATE_NOOP("KpWizardFactory", "Cheque"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Scheck")},
    {"CASHINADVANCE", QT_TRANSLATE_NOOP("KpWizardFactory", "Prepayment"),
     QT_TRANSLATE_NOOP("KpWizardFactory", "@Vorkasse")},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// delivery and payment choice

QLabel* KpWizardFactory::createInvalidAmountLabel(int amount, const QString& method,
                                                  bool differentDeliveryAddress, QWidget* parent)
{
    // One rule for both wizards: the text names the real reason (the amount below, above or
    // between the payments' ranges, no payment offered, or the different delivery address).
    return KpWizPageOrderReceiveSelection::createInvalidAmountLabel(amount, method, differentDeliveryAddress,
                                                                   parent);
}

// Clears the content, collects the delivery methods on offer as blocks, and lays out each block as
// a title with one radio button per payment, or as a label with the reason when no payment fits.
// At the end it restores or presets a choice and sets Next. Pointers to the old buttons are
// invalid after a call, so callers have to find buttons again by object name.
QWidget* KpWizardFactory::createReceiveSelectionScreenContent(QWidget* content, bool online)
{
    // Null content gives null back; otherwise the same widget is returned, not a new one.
    if (!content)
        return nullptr;
    // Built again after every price update: the old buttons and layout go first.
    delete content->layout();
    // The layout is itself a child of content, so it is deleted before this list is taken;
    // otherwise it would be deleted twice. The list is a copy because each delete removes the
    // child from content's own list, which would upset a loop running over it.
    const QList<QObject*> children = content->children();
    for (QObject* child : children)
        delete child;

    // A widget can have only one layout: had the old one stayed, Qt would refuse to install this
    // one.
    QGridLayout* grid = new QGridLayout(content);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(3);
    // Takes up the spare height below the blocks, so that they stay together at the top.
    grid->setRowStretch(15, 1);
    grid->setColumnStretch(0, 1);
    // Titles span columns 1 and 2 while buttons sit in column 2 alone, so this width is the indent
    // of the buttons under their title. Columns 0 and 3 stretch on either side.
    grid->setColumnMinimumWidth(1, 15);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowMinimumHeight(1, 20);

    // One group for both blocks, so that choosing a store payment clears a mail payment. It is a
    // child of content and goes with the buttons at the next rebuild.
    QButtonGroup* group = new QButtonGroup(content);
    group->setExclusive(true);

    // One delivery method on the screen. The method is what the delivery rules are asked about,
    // while the prefix only starts the object names of the buttons; the two differ for a CD order.
    // withFee says whether the transfer fee counts towards the amount.
    struct Block
    {
        const char* method;
        bool withFee;
        const char* english;
        const char* german;
        const char* prefix;
    };
    // Blocks appear in the order they are appended, so mail comes before store. When no method is
    // available the list stays empty, no button is made and Next is switched off.
    QList<Block> blocks;
    KpDeliveryMethods* methods = KpDeliveryMethods::instance();
    if (online) {
        if (methods->hasThisReceive(QStringLiteral("MAIL"), QString()))
            blocks.append({"MAIL", true, QT_TRANSLATE_NOOP("KpWizardFactory", "Delivery by mail"),
                           QT_TRANSLATE_NOOP("KpWizardFactory", "@Postzustellung"), "MAIL/"});
        if (methods->hasThisReceive(QStringLiteral("OUTLET"), QString()))
            blocks.append({"OUTLET", false,
                           QT_TRANSLATE_NOOP("KpWizardFactory", "Take from store"),
                           QT_TRANSLATE_NOOP("KpWizardFactory", "@Filialabholung"), "OUTLET/"});
    } else if (methods->hasThisReceive(QStringLiteral("CD"), QString())) {
        // The rules are asked about "CD", but the buttons are named "MAIL/...", as for an online
        // mail delivery. The names can't clash, because the online branch and this one never run
        // together.
        blocks.append({"CD", true, QT_TRANSLATE_NOOP("KpWizardFactory", "Delivery by mail"),
                       QT_TRANSLATE_NOOP("KpWizardFactory", "@Postzustellung"), "MAIL/"});
    }

    KpOrder* cart = KpOrder::instance();
    QRadioButton* first = nullptr;
    // Row 1 is only a gap of 20 pixels, so the first block starts in row 2.
    int row = 2;
    for (const Block& block : blocks) {
        // The amount, in cents, that the payments' ranges are checked against. With a fee of 300
        // and a total of 1000, the mail block is checked with 1300 and the store block with 1000,
        // so the two can offer different payments. Without an order the amount is 0.
        const int amount =
            cart ? (block.withFee ? cart->transferFee() : 0) + cart->totalPrice(false) : 0;
        const bool different = cart && cart->differentDeliveryAddress();
        // The payments this block has a button for (a CD order: never card, cheque or
        // prepayment); the same rule explains an empty block.
        const QStringList payments = KpWizPageOrderReceiveSelection::offeredPayments(
            QString::fromLatin1(block.method), amount, different);
        // Holds the last row this block has used. A block starting in row 2 with three payments
        // has its title in row 2 and buttons in rows 3 to 5; row 6 becomes the gap and the next
        // block starts in row 7. A block with only the reason label uses row 2, so the next one
        // starts in row 4.
        int last = row;
        if (payments.isEmpty()) {
            grid->addWidget(createInvalidAmountLabel(amount, QString::fromLatin1(block.method),
                                                     different, content),
                            row, 2);
        } else {
            grid->addWidget(new QLabel(QStringLiteral("<qt><b>") + tr2(block.english, block.german)
                                           + QStringLiteral("</b></qt>"),
                                       content),
                            row, 1, 1, 2);
            for (const PaymentText& entry : paymentTexts) {
                if (!payments.contains(QLatin1String(entry.code)))
                    continue;
                QRadioButton* button = new QRadioButton(tr2(entry.english, entry.german), content);
                // Gives names such as "MAIL/INVOICE" or "OUTLET/PICKUP", so that delivery method
                // and payment can both be read from the chosen button.
                button->setObjectName(QLatin1String(block.prefix) + QLatin1String(entry.code));
                whiteWhileActive(button);
                group->addButton(button);
                grid->addWidget(button, ++last, 2);
                // The first button over all blocks is the default when no earlier choice is found,
                // and its presence decides whether Next is enabled.
                if (!first)
                    first = button;
            }
        }
        grid->setRowMinimumHeight(last + 1, 15);
        row = last + 2;
    }
    // A re-order starts with the earlier order's choice where it is still offered.
    if (QRadioButton* earlier = KpWizPageOrderReceiveSelection::earlierOrderChoice(content, cart))
        earlier->setChecked(true);
    else if (first)
        first->setChecked(true);

    // Looks for the nearest wizard above content, starting at the parent. This works however
    // deeply the content is nested, and when there is no wizard above it nothing is switched.
    for (QObject* up = content->parent(); up; up = up->parent()) {
        if (KpWizardCompat* wizard = qobject_cast<KpWizardCompat*>(up)) {
            wizard->setNextEnabled(content, first != nullptr);
            break;
        }
    }
    return content;
}

// ---------------------------------------------------------------------------------------------
// store

QWidget* KpWizardFactory::createStoreScreen(QWidget*, KpOrderWizard* wizard)
{
    // The wizard may be null here, so screenFrame and wizardColours must cope with that as well.
    QFrame* frame = screenFrame(wizard, "storeScreen");
    QLabel* zipLabel = new QLabel(tr2("ZIP code", "@PLZ"), frame);
    zipLabel->setObjectName(QStringLiteral("postalcode"));
    KpLineEdit* zip = new KpLineEdit(frame, "postalcodeEdit");
    whiteWhileActive(zip);
    zip->setLineEditCharWidth(7);
    QLabel* cityLabel = new QLabel(tr2("City", "@Ort"), frame);
    cityLabel->setObjectName(QStringLiteral("city"));
    KpLineEdit* city = new KpLineEdit(frame, "cityEdit");
    whiteWhileActive(city);
    city->setLineEditCharWidth(20);
    // The box is given both fields, so they have to exist before it.
    KpStoreComboBox* stores = new KpStoreComboBox(false, frame, zip, city, "storeBox");
    stores->setObjectName(QStringLiteral("storeBox"));
    whiteWhileActive(stores);

    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(5);
    grid->addWidget(zipLabel, 1, 0);
    grid->addWidget(zip, 1, 1, Qt::AlignLeft);
    grid->addWidget(cityLabel, 1, 2);
    grid->addWidget(city, 1, 3, Qt::AlignLeft);
    // Without a wizard the prompt is left out and row 2 stays empty; the list keeps its place in
    // row 3.
    if (wizard) {
        QLabel* dealer = new QLabel(
            tr2("Please select the store where you want to pick up your order",
                "@Markieren Sie bitte in der Auswahlliste die Filiale, in der Sie Ihren Auftrag "
                "abholen möchten."),
            frame);
        dealer->setObjectName(QStringLiteral("dealerLabel"));
        grid->addWidget(dealer, 2, 0, 1, 6);
    }
    grid->addWidget(stores, 3, 0, 1, 6);
    grid->setColumnStretch(5, 10);

    // The two fields are alternatives: a change in one calls specialClear on the other. Qt calls
    // slots in the order they were connected, so these connections stand before the list updates
    // below; the update with the text just typed then comes last and decides what the list shows.
    QObject::connect(zip, &QLineEdit::textChanged, city, &KpLineEdit::specialClear);
    QObject::connect(city, &QLineEdit::textChanged, zip, &KpLineEdit::specialClear);
    if (wizard)
        connectToWizard(stores, SIGNAL(itemSelectionChanged()), wizard, SLOT(checkIntegrity()));
    for (KpLineEdit* edit : {zip, city}) {
        // The lambdas pick the overload: Return updates the list without an argument, a text
        // change passes the new text. With stores as context object, the connections end when the
        // box is destroyed.
        QObject::connect(edit, &QLineEdit::returnPressed, stores,
                         [stores]() { stores->updateStoreList(); });
        QObject::connect(edit, &QLineEdit::textChanged, stores,
                         [stores](const QString& text) { stores->updateStoreList(text); });
    }
    // Comes after the connections, so a selection change during the first filling already reaches
    // checkIntegrity.
    stores->initializeStoreList();
    wizardColours(frame, wizard);
    return frame;
}

// ---------------------------------------------------------------------------------------------
// payment details and vouchers

QWidget* KpWizardFactory::createBankAccountScreen(QWidget*, KpOrderWizard* wizard,
                                                  bool withSaveBox)
{
    QFrame* frame = screenFrame(wizard, "bankAccountScreen");
    QLabel* text = new QLabel(
        tr2("<qt>Please enter your bank details.<br>The data will be transfered via an encrypted "
            "connection.</qt>'",
            "@<qt>Bitte geben Sie Ihre Bankverbindung ein.<br>Die Daten werden über eine "
            "verschlüsselte Verbindung übertragen und nicht an Dritte weitergegeben.</qt>"),
        frame);
    text->setWordWrap(true);
    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(5);
    // Rows 0 and 6 and the outer columns share the spare space, which keeps the fields in rows 1
    // to 4 and the save box in row 5 together in the middle.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(6, 1);
    grid->addWidget(text, 0, 1, 1, 5, Qt::AlignVCenter);
    // Both arrays are read with the same index, and the loop bound must match their length. For
    // example, i = 1 puts "account" into row 2 with a pattern of 3 to 20 digits.
    const char* keys[] = {"accountowner", "account", "bankleitzahl", "bankname"};
    const char* patterns[] = {"", "[0-9]{3,20}", "[0-9]{3,20}", ""};
    for (int i = 0; i < 4; ++i)
        KpCustomer::createInputLine(frame, QLatin1String(keys[i]), wizard, grid, i + 1, 1, false,
                                    false, QString(), QLatin1String(patterns[i]));
    if (withSaveBox) {
        // Built unchecked, so saving the bank details needs an action by the customer. Without it
        // row 5 stays empty and the other rows don't move.
        QCheckBox* save = new QCheckBox(tr2("Save data", "@Bankverbindung speichern"), frame);
        save->setObjectName(QStringLiteral("saveBankAccountData"));
        grid->addWidget(save, 5, 1, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    }
    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createCreditCardScreen(QWidget*, KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "creditCardScreen");
    QLabel* text = new QLabel(
        tr2("<qt>Please enter your credit card information. Don't use white spaces. We'll send "
            "your information via an encrypted connection.</qt>",
            "@<qt>Bitte geben Sie die Daten Ihrer Kreditkarte ein. Geben Sie keine Leerzeichen "
            "bei der Kartennummer ein.<br><br> Die Daten werden über eine verschlüsselte  "
            "Verbindung übertragen und nicht an Dritte weitergegeben.</qt>"),
        frame);
    text->setWordWrap(true);
    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(5);
    for (int r : {0, 6})
        grid->setRowStretch(r, 1);
    for (int c : {0, 3, 5})
        grid->setColumnStretch(c, 1);
    grid->addWidget(text, 0, 0, 1, 6, Qt::AlignHCenter);
    // Same pairing by index as on the bank account screen, here with five fields in rows 1 to 5.
    // The card number pattern takes 14 to 16 digits and has no place for spaces, which is why the
    // text above asks for none. The lookup of "cvnEdit" below depends on the key "cvn"; renaming
    // the key would leave that field readable on the screen.
    const char* keys[] = {"cardowner", "cardnumber", "validuntil", "cardtype", "cvn"};
    const char* patterns[] = {"", "[0-9]{14,16}", "", "", ""};
    for (int i = 0; i < 5; ++i)
        KpCustomer::createInputLine(frame, QLatin1String(keys[i]), wizard, grid, i + 1, 1, false,
                                    false, QString(), QLatin1String(patterns[i]));
    // The card's security code is never shown in clear.
    if (QLineEdit* cvn = frame->findChild<QLineEdit*>(QStringLiteral("cvnEdit")))
        cvn->setEchoMode(QLineEdit::Password);
    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createPaypalScreen(QWidget*, KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "paypalScreen");
    QLabel* text = new QLabel(
        tr2("<qt>Your order with PayPal will be processed via your web browser. If you click the "
            "button you will open the PayPal website. Please follow the instructions until you "
            "are asked to close the web browser. Then please continue the order in this "
            "program.<p><b>You do not pay right now, we only check you PayPal "
            "account</b><p></qt>",
            "@<qt>Die Bezahlung mit PayPal erfolgt &uuml;ber einen Webbrowser. Wenn Sie auf den "
            "Button klicken, &ouml;ffnet sich ein Browserfenster, in welchem Sie direkt auf der "
            "Seite von PayPal landen. Bitte folgen Sie den dortigen Anweisungen, bis Sie "
            "aufgefordert werden, den Webbrowser zu schliessen und mit der Bestellung hier "
            "fortzufahren.<p><b>Es erfolgt jetzt noch keinerlei Zahlung, es findet lediglich "
            "eine Pr&uuml;fung Ihres PayPal-Kontos statt.</b><p></qt>"),
        frame);
    text->setWordWrap(true);
    QPushButton* button = factoryButton(
        tr2("Start browser with PayPal", "@Webbrowser mit PayPal starten"), frame, "paypal");
    // In a dialog, push buttons are auto-default unless told otherwise. Turning this off keeps the
    // Return key from starting the browser by accident.
    button->setAutoDefault(false);
    connectToWizard(button, SIGNAL(clicked()), wizard, SLOT(startPaypal()));
    QLabel* after = new QLabel(tr2("<qt>Please click \"continue\" afterwards.</qt>",
                                   "@<qt>Klicken Sie erst danach auf 'Weiter'.</qt>"),
                               frame);
    QVBoxLayout* box = new QVBoxLayout(frame);
    box->addStretch(10);
    box->addWidget(text);
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch(10);
    row->addWidget(button);
    row->addStretch(10);
    box->addLayout(row);
    box->addSpacing(10);
    box->addWidget(after);
    box->addStretch(10);
    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createVoucherScreen(QWidget*, KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "voucherScreen");
    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    // Column 2, which holds the fields, is the only one without stretch, so they keep their width
    // and stay centred. The rows stretch 10 to 20, which places the group above the middle.
    for (int c : {0, 1, 3, 4})
        grid->setColumnStretch(c, 1);
    grid->setRowStretch(0, 10);
    grid->setRowMinimumHeight(2, 6);
    grid->setRowStretch(4, 20);
    // Keeps the number of fields between 1 and 10: a configured 0 still gives one field, 3 gives
    // three and 25 gives ten. The heading uses the singular only for one field.
    const int count = qBound(1, KpApplicationConfig::instance()->maxVouchers(), 10);
    QLabel* label = new QLabel(
        count == 1 ? tr2("<qt><center>Enter your voucher here:</center></qt>",
                         "@<qt><center>Falls Sie einen Gutschein haben, k&ouml;nnen Sie diesen "
                         "hier eingeben:</center></qt>")
                   : tr2("<qt><center>Enter your vouchers here:</center></qt>",
                         "@<qt><center>Falls Sie Gutscheine haben, k&ouml;nnen Sie diese hier "
                         "eingeben:</center></qt>"),
        frame);
    grid->addWidget(label, 1, 1, 1, 3);
    QVBoxLayout* box = new QVBoxLayout;
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(6);
    grid->addLayout(box, 3, 2);
    for (int i = 0; i < count; ++i) {
        KpLineEdit* edit = new KpLineEdit(frame);
        whiteWhileActive(edit);
        edit->setLineEditCharWidth(20);
        box->addWidget(edit, 4);
        // textChanged doesn't tell which field it came from, so each field has its own relay that
        // carries its index, starting at 0. The relay is a child of the field and is deleted with
        // it.
        KpSignalHelper* relay = new KpSignalHelper(i);
        relay->setParent(edit);
        QObject::connect(edit, &QLineEdit::textChanged, relay, &KpSignalHelper::map);
        // The connection is made to the order that exists while the screen is built. Each change
        // of the text is passed on at once, without waiting for Next. When there is no order, the
        // fields are shown but report to nobody.
        if (KpOrder* cart = KpOrder::instance())
            QObject::connect(relay, &KpSignalHelper::mapped, cart, &KpOrder::setVoucher);
    }
    wizardColours(frame, wizard);
    return frame;
}

// ---------------------------------------------------------------------------------------------
// order summary, receipt, sending, order tracking

QWidget* KpWizardFactory::createFinalOrderScreen(QWidget*, KpOrderWizard* wizard,
                                                 bool withReceipt, bool withTerms,
                                                 bool offerChanged)
{
    QFrame* frame = screenFrame(wizard, "finalOrderScreen");
    // Server HTML: nothing remote is loaded.
    KpSafeTextBrowser* text = new KpSafeTextBrowser(frame);
    text->setObjectName(QStringLiteral("BonSpace"));
    text->setReadOnly(true);
    // A click on a link in the receipt doesn't make the browser leave the document.
    text->setOpenLinks(false);
    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(5);
    grid->addWidget(text, 0, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    if (withReceipt) {
        QPushButton* print = factoryButton(tr2("Print receipt", "@Bon Drucken"), frame, "printbon");
        connectToWizard(print, SIGNAL(clicked()), wizard, SLOT(printBon()));
        grid->addWidget(print, 1, 1);
        QPushButton* save = factoryButton(tr2("Save receipt", "@Bon Sichern"), frame, "savebon");
        connectToWizard(save, SIGNAL(clicked()), wizard, SLOT(saveBon()));
        grid->addWidget(save, 1, 2);
    }
    if (withTerms) {
        QCheckBox* terms = new QCheckBox(
            tr2("I accept the terms and conditions.",
                "@Ich habe die AGB zur Kenntnis genommen und akzeptiere sie."),
            frame);
        terms->setObjectName(QStringLiteral("terms"));
        whiteWhileActive(terms);
        // The box itself blocks nothing: checkIntegrity is called to judge the page again after
        // each click. clicked() comes from the user's action only, so setting the box from code
        // does not trigger the check.
        connectToWizard(terms, SIGNAL(clicked()), wizard, SLOT(checkIntegrity()));
        grid->addWidget(terms, 1, 1);
        QPushButton* show = factoryButton(tr2("Show terms and conditions", "@AGB Anzeigen"),
                                          frame, "showagb");
        grid->addWidget(show, 1, 2);
        // Created once with the screen and given its content there; the button only opens this
        // same window. It gets the wizard, not the frame, as its first argument.
        KpInfoWindow* window = new KpInfoWindow(wizard, "infowindow_termsconditions");
        window->setObjectName(QStringLiteral("infowindow_termsconditions"));
        window->setWindowTitle(tr2("Terms and conditions", "@AGB"));
        window->setContent(QStringLiteral("termsconditions"));
        QObject::connect(show, &QPushButton::clicked, window, [window]() { window->exec(); });
    }
    if (offerChanged) {
        QLabel* note = new QLabel(
            tr2("<qt><font color=\"red\"><b>Caution! Offer has changed.</b><br>During transfer "
                "your voucher has been used by a different order. Therefore, the original offer "
                "has been invalidated.<br><br></font>The updated offer with changed vouchers is "
                "shown. Please agree the updated offer or cancel the order. A cancelled order "
                "will not be produced.</qt>",
                "@<qt><font color=\"red\"><b>Achtung! Beachten Sie das geänderte Angebot.</b><br> "
                "Während der Übertragung wurden von Ihnen verwendete Gutscheine bereits "
                "anderweitig benutzt. Demzufolge verfällt das ursprüngliche "
                "Angebot.<br><br></font>Angezeigt wird das korrigierte Angebot mit veränderten "
                "Gutscheinen. Sie können diesem geänderten Angebot zustimmen oder die Bestellung "
                "an diesem Punkt abbrechen, dann wird der Auftrag nicht durchgeführt.</qt>"),
            frame);
        note->setWordWrap(true);
        grid->addWidget(note, 1, 1, 1, 2);
        // Gives the note nearly the whole width, as the outer columns have a stretch of only 1
        // each.
        grid->setColumnStretch(1, 1000);
    }
    wizardColours(frame, wizard);
    wizardColours(text, wizard);
    return frame;
}

QWidget* KpWizardFactory::createSendViaNetScreen(QWidget*, KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "sendViaNetScreen");
    QLabel* picture = new QLabel(tr2("<qt>Picture upload. Pictures will be optimized before "
                                     "transmission</qt>",
                                     "@<qt>Bilder upload. Zunächst werden die Bilder optimiert, "
                                     "danach übertragen.</qt>"),
                                 frame);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setWordWrap(true);
    // Keeps room for the picture area in a small window; its stretch of 4 against 1 at the bottom
    // gives it most of the extra height.
    picture->setMinimumSize(200, 150);
    QLabel* optimizeLabel = new QLabel(tr2("Optimizing pictures", "@Optimierung der Bilder"), frame);
    optimizeLabel->setObjectName(QStringLiteral("optimizeLabel"));
    // Optimizing and sending have separate bars, each with its own object name, so that progress
    // can be set for one without touching the other.
    QProgressBar* optimize = new QProgressBar(frame);
    optimize->setObjectName(QStringLiteral("optimizeProgress"));
    QLabel* sendLabel =
        new QLabel(tr2("Sending via internet", "@Senden der Bilder via Netz"), frame);
    QProgressBar* network = new QProgressBar(frame);
    network->setObjectName(QStringLiteral("networkProgress"));
    QPushButton* stop = factoryButton(tr2("Stop transmission", "@Übertragung abbrechen"), frame,
                                      "cancelSubmitImagesButton");
    // The button only asks the wizard to cancel; the bars and labels are not changed here.
    connectToWizard(stop, SIGNAL(clicked()), wizard, SLOT(cancelUpload()));

    QVBoxLayout* box = new QVBoxLayout(frame);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(10);
    box->addWidget(picture, 4);
    box->addWidget(optimizeLabel);
    box->addWidget(optimize);
    box->addWidget(sendLabel);
    box->addWidget(network);
    box->addSpacing(20);
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(stop);
    row->addStretch(1);
    box->addLayout(row);
    box->addStretch(1);
    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createOrderTrackingScreen(QWidget*, KpOrderWizard* wizard)
{
    // Null makes the wizard leave out the screen, so this is decided before a frame is created
    // under the wizard.
    if (!myFactory || !myFactory->hasOrderTracking())
        return nullptr;
    QFrame* frame = screenFrame(wizard, "orderTrackingScreen");
    KpSafeTextBrowser* text = new KpSafeTextBrowser(frame);
    text->setObjectName(QStringLiteral("OrderTracking_Text"));
    text->setOpenLinks(false);
    // Only %1 is replaced; both places of %2, link target and visible address, stay in the text.
    // The name is escaped because it goes into HTML: "A & B" becomes "A &amp; B" and is displayed
    // as written.
    text->setHtml(
        tr2("<qt><a name=\"top\"/><p>%1 shows your order progress. Open your browser and type "
            "this URL <a href=\"%2\">%2</a><p></qt>",
            "@<qt><a name=\"top\"/><p>%1 bietet Ihnen die M&ouml;glichkeit festzustellen, wie "
            "weit Ihre Bestellung fortgeschritten ist. &Ouml;ffnen Sie dazu bitte in Ihrem "
            "Browser die folgende URL:</p><p><center><a href=\"%2\">%2</a></center></p><p>Sollte "
            "ein Klick wider Erwarten nicht ausreichen, kopieren Sie die Adresse bitte in das "
            "Adressfeld Ihres Browsers und dr&uuml;cken dann die Eingabetaste.</p></qt>")
            .replace(QStringLiteral("%1"),
                     KpApplicationConfig::instance()->programName().toHtmlEscaped()));
    QVBoxLayout* box = new QVBoxLayout(frame);
    box->setObjectName(QStringLiteral("OrderTracking_Layout"));
    box->setContentsMargins(5, 5, 5, 5);
    box->addStretch(1);
    box->addWidget(text);
    box->addStretch(1);
    wizardColours(frame, wizard);
    return frame;
}

// ---------------------------------------------------------------------------------------------
// the online and the resume wizard

QDialog* KpWizardFactory::createNetOrderWizard(QWidget* parent, KpOrder* cart)
{
    // The wizard gets this factory, so builders overridden in a subclass are the ones it calls.
    // The order is passed in, but the delivery and voucher screens read KpOrder::instance(), so
    // both should be the same order.
    KpNetOrderWizard* wizard = new KpNetOrderWizard(this, parent, cart, false);
    wizard->setObjectName(QStringLiteral("netOrderWizard"));
    styleWizard(wizard);
    return wizard;
}

QDialog* KpWizardFactory::createResumeWizard(QWidget* parent)
{
    KpNetOrderWizard* wizard = new KpNetOrderWizard(this, parent, KpOrder::instance(), true);
    // The name tells this wizard from the online one, which is of the same class; it is set before
    // styleWizard, so it is already there during styling.
    wizard->setObjectName(QStringLiteral("resumeOrderWizard"));
    styleWizard(wizard);
    return wizard;
}
