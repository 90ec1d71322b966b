/*
 * Builds the pages of the classic order and CD wizards and gives the wizards their look and button
 * texts. A page builder typically makes a frame on the wizard, fills it with named controls,
 * connects them to the wizard's checking slots and hands the frame back; the caller adds it as a
 * page. Object names are the link between building and later use: setFinalCDScreenText, for
 * instance, finds its label by name. The login and registration pages depend on the configured
 * login type and come back null when it rules them out. Some pages are finished in a second step,
 * such as the global properties, whose content is rebuilt into an existing frame.
 */
#include "KpWizardFactory.h"
#include "KpWizardFactoryScreenKit.h"

#include "KpApplicationConfig.h"
#include "KpCDBurnRun.h"
#include "KpCDBurner.h"
#include "KpCDOrderWizard.h"
#include "KpConfig.h"
#include "KpCheckBox.h"
#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderWizard.h"
#include "KpSaveOrderController.h"
#include "KpTR.h"
#include "KpWizPageOrderAddress.h"
#include "KpWizPageOrderGlobalProperties.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDomNode>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantMap>

using namespace KpWizardScreenKit;

namespace {

// The login screen's and the registration screen's existence: both exist exactly for
// "must_login" and "may_login" (compared as written).
bool hasLoginScreens(QString* loginType)
{
    *loginType = KpApplicationConfig::instance()->loginType();
    // The type is written to the caller's string whatever the answer, because createNetLoginScreen
    // needs it again to decide on the third choice, ordering without registering.
    if (*loginType == QLatin1String("must_login") || *loginType == QLatin1String("may_login"))
        return true;
    // An empty type and "cannot_login" are ordinary ways of having no login, so they stay silent.
    // Another value, say "Must_login", is logged and then also counts as no login.
    if (!loginType->isEmpty() && *loginType != QLatin1String("cannot_login"))
        qDebug() << "Unknown loginType in config";
    return false;
}

// Shared by the login and the security-question screens. The visible width stays at 20 characters
// whatever the maximum length, so a login of 45 characters scrolls inside its field.
KpLineEdit* loginLineEdit(QWidget* parent, const char* name, KpOrderWizard* wizard,
                          int maxLength)
{
    KpLineEdit* edit = new KpLineEdit(parent, name, wizard);
    edit->setLineEditCharWidth(20);
    edit->setMaxLength(maxLength);
    whiteWhileActive(edit);
    return edit;
}

} // namespace

KpWizardFactory::KpWizardFactory() : QObject(nullptr) {}

KpWizardFactory::~KpWizardFactory() = default;

// ---------------------------------------------------------------------------------------------
// wizards

KpCDOrderWizard* KpWizardFactory::createCDOrderWizard(QWidget* parent, KpOrder* cart)
{
    // The wizard receives this factory because its base class asks it for the shared screens.
    // Styling comes last, when the wizard has been constructed and has its object name.
    KpCDOrderWizard* wizard = new KpCDOrderWizard(this, parent, cart);
    wizard->setObjectName(QStringLiteral("cdOrderWizard"));
    styleWizard(wizard);
    return wizard;
}

// Without an edition factory the wizard keeps its default look; a null wizard is ignored.
void KpWizardFactory::styleWizard(KpWizardCompat* wizard)
{
    // The edition's look of a wizard (frame colour, button icons), as for the configurable
    // wizards.
    if (myFactory && wizard)
        myFactory->configureWizard(wizard);
}

// ---------------------------------------------------------------------------------------------
// common builders

void KpWizardFactory::relabelButtons(KpWizardCompat* wizard)
{
    if (!wizard)
        return;
    // tr2 takes the English text first and the German one second, the latter marked with a leading
    // "@". The order screen's different look of Next is the wizard's own business, not set here.
    wizard->backButton()->setText(tr2("Back", "@Zurück"));
    wizard->nextButton()->setText(tr2("Next", "@Weiter"));
    wizard->finishButton()->setText(tr2("Done", "@Fertig"));
    wizard->cancelButton()->setText(tr2("Cancel", "@Abbrechen"));
    wizard->helpButton()->setText(tr2("Help", "@Hilfe"));
}

// Reaches the pages present at the moment of the call; a page added afterwards is untouched.
// KpOrderWizard does not depend on this, since its addPage switches Help off page by page.
void KpWizardFactory::disableHelp(KpWizardCompat* wizard)
{
    if (!wizard)
        return;
    for (int i = 0; i < wizard->pageCount(); ++i)
        wizard->setHelpEnabled(wizard->page(i), false);
}

// Makes a label and its edit as children of the parent but puts neither into a layout and returns
// nothing, so the caller has to find the edit by its name.
void KpWizardFactory::createNamedLineEdit(const QString& labelText, const char* name,
                                          QWidget* parent, int charWidth, int maxLength,
                                          KpOrderWizard* wizard)
{
    QLabel* label = new QLabel(labelText, parent);
    // Labels made here share this one name, so it cannot be used to pick out a particular label.
    label->setObjectName(QStringLiteral("egal"));
    KpLineEdit* edit = new KpLineEdit(parent, name, wizard);
    edit->setLineEditCharWidth(charWidth);
    edit->setMaxLength(maxLength);
    // Each change of the text runs the wizard's address check. The connection is by signature
    // string, so a renamed slot shows up at run time and not when compiling.
    connectToWizard(edit, SIGNAL(textChanged(QString)), wizard, SLOT(checkAddressScreen(QString)));
}

// ---------------------------------------------------------------------------------------------
// plain frames and screens without a builder

QWidget* KpWizardFactory::createGlobalPropertiesScreen(QWidget*, KpWizardCompat* wizard)
{
    // An empty frame; createGlobalPropertiesScreenContent fills it later. The parent argument is
    // ignored because the frame belongs on the wizard.
    return screenFrame(wizard, "globalPropertiesScreen");
}

QWidget* KpWizardFactory::createReceiveSelectionScreen(QWidget*, KpWizardCompat* wizard)
{
    // The frame comes back without delivery or payment controls; they have to be put in
    // afterwards.
    return screenFrame(wizard, "receiveSelectionScreen");
}

QWidget* KpWizardFactory::createOrderProductsScreen(QWidget*, KpOrderWizard* wizard)
{
    return screenFrame(wizard, "orderProductsScreen");
}

QWidget* KpWizardFactory::createSelectPaymentScreen(QWidget*, KpWizardCompat*)
{
    // There is no separate payment page here. KpOrderWizard::addPage ignores a null page, so such
    // a wizard can pass this result on without testing it.
    return nullptr;
}

QWidget* KpWizardFactory::createAGBScreen(QWidget*, KpOrderWizard*)
{
    // Null for the same reason as the payment page: no page is built, and addPage skips it.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// introduction, order view, global properties, albums, waiting and resume

namespace {

// A frame with a 3 × 3 grid whose centre cell holds the text; the outer columns keep a margin.
QFrame* centredTextScreen(KpWizardCompat* wizard, const char* name, const QString& text,
                          const char* labelName)
{
    // The text sits in cell (1,1), and only that row and column stretch. On the left and right it
    // therefore stays at least 55 pixels from the edge: 5 of margin plus 50 of empty column.
    QFrame* frame = screenFrame(wizard, name);
    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    QLabel* label = new QLabel(text, frame);
    // Without a label name the text cannot be looked up and replaced later; the resume screen
    // makes use of that.
    if (labelName)
        label->setObjectName(QString::fromLatin1(labelName));
    label->setWordWrap(true);
    grid->addWidget(label, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnMinimumWidth(0, 50);
    grid->setColumnMinimumWidth(2, 50);
    wizardColours(frame, wizard);
    return frame;
}

} // namespace

QWidget* KpWizardFactory::createFirstInfoScreen(QWidget*, KpWizardCompat* wizard)
{
    // The label has the same object name as the one on the final CD screen. A search for it has to
    // start at the page and not at the wizard, or it may find the wrong one.
    return centredTextScreen(
        wizard, "firstInfoScreen",
        tr2("<qt> This wizard will ask some questions about your order. At the end of the dialog "
            "your pictures will be uploaded to our server</qt>",
            "@<qt>Für Ihre Bildbestellung sind weitere Informationen notwendig. Sie werden nun "
            "Schritt für Schritt durch einen Dialog geführt, an dessen Ende die eigentliche "
            "Bestellbestätigung sowie das Hochladen der Bilddaten auf unseren Server steht.</qt>"),
        "finalCDTextLabel");
}

QWidget* KpWizardFactory::createResumeScreen(QWidget*, KpWizardCompat* wizard)
{
    // The text is fixed, so the label gets no name.
    return centredTextScreen(
        wizard, "resumeScreen",
        tr2("<qt>Your last order was interrupted. You can resume your order or cancel it.</qt>",
            "@<qt>Ihre letzte Bestellung wurde unterbrochen. Sie können die Übertragung jetzt "
            "fortsetzen oder endgültig abbrechen.</qt>"),
        nullptr);
}

QWidget* KpWizardFactory::createWaitingForNetworkScreen(QWidget*, KpWizardCompat* wizard,
                                                        QString detail)
{
    // The label itself is the page, without a frame around it. The detail goes into rich text as
    // it stands: tags in it take effect, and a plain "<" has to be escaped by the caller. An empty
    // detail leaves just the first line and a break.
    QLabel* label = new QLabel(QStringLiteral("<qt>")
                                   + tr2("Fetching data from server...",
                                         "@Die Daten werden vom Server geholt ...")
                                   + QStringLiteral("<br>") + detail + QStringLiteral("</qt>"),
                               wizard);
    label->setWordWrap(true);
    wizardColours(label, wizard);
    return label;
}

QWidget* KpWizardFactory::createOrderScreen(QWidget*, KpOrderWizard* wizard)
{
    // The page is a plain container around a view that starts empty. Whoever writes the order
    // summary finds the view as "finalOrderView"; read-only stops the customer's typing but not
    // setting the text from code.
    QWidget* box = new QWidget(wizard);
    QVBoxLayout* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QTextEdit* view = new QTextEdit(box);
    view->setObjectName(QStringLiteral("finalOrderView"));
    view->setReadOnly(true);
    column->addWidget(view);
    wizardColours(box, wizard);
    wizardColours(view, wizard);
    return box;
}

bool KpWizardFactory::createGlobalPropertiesScreenContent(QWidget* content, KpOrder* order)
{
    // Without a frame there is nothing to fill, and the caller gets the same false as when
    // fillContent reports failure.
    if (!content)
        return false;
    // Built again each time the page is shown: the previous layout and controls go first.
    delete content->layout();
    // The list is copied because deleting a child takes it out of the parent's own list, which
    // must not change under the loop. The layout had to go before this, since a widget accepts no
    // second layout while it has one. Deletion is immediate: pointers to the old controls are dead
    // afterwards, and this must not be called from a signal of one of them.
    const QList<QObject*> children = content->children();
    for (QObject* child : children)
        delete child;
    return KpWizPageOrderGlobalProperties::fillContent(content, order);
}

QWidget* KpWizardFactory::createSaveAsAlbumScreen(QWidget*, KpOrderWizard* wizard)
{
    // The name field follows the check box: ticking the box enables the field, clearing it
    // disables the field again.
    QFrame* frame = screenFrame(wizard, "saveAsAlbumScreen");
    QCheckBox* saveIt =
        new QCheckBox(tr2("Save order as new album", "@Die Bestellung als Album sichern"), frame);
    saveIt->setObjectName(QStringLiteral("SaveOrderAsAlbum_SaveIt"));
    KpLineEdit* name = new KpLineEdit(frame, "SaveOrderAsAlbum_NameEdit");
    name->setMaxLength(30);
    QObject::connect(saveIt, &QCheckBox::toggled, name, &QWidget::setEnabled);
    saveIt->setChecked(false);
    // Set by hand because the box is already unchecked: setChecked(false) changes nothing, emits
    // no toggled signal and so would leave the field enabled.
    name->setEnabled(false);

    // The controller is handed the page's frame and a name of its own, so it belongs to this page
    // and not to the wizard as a whole.
    KpSaveOrderController* controller =
        new KpSaveOrderController(frame, "SaveOrderAsAlbum_Controller");
    // The wizard's aboutToRun signal puts the page back into its default state. Without a wizard
    // there is no such signal, and the page simply starts in the state set above.
    if (wizard)
        QObject::connect(wizard, &KpOrderWizard::aboutToRun, controller,
                         &KpSaveOrderController::setDefaultState);

    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    grid->addWidget(saveIt, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr2("Album", "@Album"), frame), 2, 1);
    grid->addWidget(name, 2, 2);
    // Columns 0, 2 and 3 share the spare width equally, while column 1 stays as wide as the
    // "Album" label needs.
    for (int column : {0, 2, 3})
        grid->setColumnStretch(column, 1);
    return frame;
}

QWidget* KpWizardFactory::createSaveAsWebAlbumScreen(QWidget*, KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "saveAsWebAlbumScreen");
    QCheckBox* saveIt = new QCheckBox(
        tr2("Save the pictures of this order in a web album",
            "@Die Bilder dieser Bestellung in meinem Web Album sichern"),
        frame);
    saveIt->setObjectName(QStringLiteral("SaveOrderAsWebAlbum_SaveIt"));

    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    grid->addWidget(saveIt, 1, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    // One line of the form: the edit's object name, both label texts and the grid row.
    struct Field
    {
        const char* name;
        const char* english;
        const char* german;
        int row;
    };
    // Row 3 is left out on purpose: it becomes the gap between the album's name and the login
    // data. The texts are marked for translation here because tr2 gets them as variables further
    // down, where the translation tools cannot see them.
    const Field fields[] = {
        {"SaveOrderAsWebAlbum_NameEdit", QT_TRANSLATE_NOOP("KpWizardFactory", "Name of album:"),
         QT_TRANSLATE_NOOP("KpWizardFactory", "@Albumname: "), 2},
        {"SaveOrderAsWebAlbum_LoginEdit", QT_TRANSLATE_NOOP("KpWizardFactory", "Login:"),
         QT_TRANSLATE_NOOP("KpWizardFactory", "@Login: "), 4},
        {"SaveOrderAsWebAlbum_PasswordEdit", QT_TRANSLATE_NOOP("KpWizardFactory", "Password:"),
         QT_TRANSLATE_NOOP("KpWizardFactory", "@Passwort: "), 5},
    };
    for (const Field& field : fields) {
        KpLineEdit* edit = new KpLineEdit(frame, field.name);
        // The fields are usable only while the box is ticked. They are disabled by hand next, as
        // the box starts unchecked and sends no signal for that.
        QObject::connect(saveIt, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        edit->setEnabled(false);
        grid->addWidget(new QLabel(tr2(field.english, field.german), frame), field.row, 1);
        grid->addWidget(edit, field.row, 2);
    }
    // The web album's password is never shown in clear.
    frame->findChild<QLineEdit*>(QStringLiteral("SaveOrderAsWebAlbum_PasswordEdit"))
        ->setEchoMode(QLineEdit::Password);
    saveIt->setChecked(false);
    // The 10-pixel gap in the row the table skipped.
    grid->setRowMinimumHeight(3, 10);
    for (int column : {0, 2, 3})
        grid->setColumnStretch(column, 1);
    // Only the rows above and below the form stretch, at 10 to 20, so the form sits a third of the
    // way down: of 300 spare pixels, 100 go above it and 200 below.
    grid->setRowStretch(0, 10);
    grid->setRowStretch(6, 20);
    wizardColours(frame, wizard);
    return frame;
}

// ---------------------------------------------------------------------------------------------
// login, registration and security question

QWidget* KpWizardFactory::createNetLoginScreen(QWidget*, KpOrderWizard* wizard)
{
    QString loginType;
    // Null means the wizard has no login page. The registration screen asks the same question, so
    // the two pages exist together or not at all.
    if (!hasLoginScreens(&loginType))
        return nullptr;

    QFrame* frame = screenFrame(wizard, "networkLoginScreen");

    QRadioButton* registered =
        new QRadioButton(tr2("I am registered:", "@Ich bin bereits registriert:"), frame);
    registered->setObjectName(QStringLiteral("registered"));
    // The signal is clicked and not toggled, so setting the button from code, as happens further
    // down, does not run the wizard's check; the customer's click does.
    connectToWizard(registered, SIGNAL(clicked()), wizard, SLOT(checkIntegrity()));

    QLabel* loginLabel = new QLabel(tr2("Login:", "@Benutzername:"), frame);
    // This name belongs to the label. The entry itself is found as "loginEdit".
    loginLabel->setObjectName(QStringLiteral("email"));
    // The limits of 45 for the login and 20 for the password match those on the registration
    // screen. Change them together, or a customer could register a name or password that does not
    // fit in here.
    KpLineEdit* login = loginLineEdit(frame, "loginEdit", wizard, 45);
    // KpOrderWizard itself does not declare this slot. The string is resolved at run time against
    // the wizard's real class, so a subclass can supply it.
    connectToWizard(login, SIGNAL(textChanged(QString)), wizard,
                    SLOT(enableRegisteredRadioButton(QString)));

    QLabel* passwordLabel = new QLabel(tr2("Password:", "@Kennwort:"), frame);
    passwordLabel->setObjectName(QStringLiteral("Passwort"));
    KpLineEdit* password = loginLineEdit(frame, "PasswordEdit", wizard, 20);
    password->setEchoMode(QLineEdit::Password);
    connectToWizard(password, SIGNAL(textChanged(QString)), wizard,
                    SLOT(enableRegisteredRadioButton(QString)));

    QRadioButton* notRegistered =
        new QRadioButton(tr2("I want to register", "@Ich möchte mich registrieren"), frame);
    notRegistered->setObjectName(QStringLiteral("notregistered"));
    connectToWizard(notRegistered, SIGNAL(clicked()), wizard, SLOT(checkIntegrity()));

    QCheckBox* forgot =
        new QCheckBox(tr2("I forgot my password", "@Ich habe mein Kennwort vergessen"), frame);
    forgot->setObjectName(QStringLiteral("forgotPassword"));
    connectToWizard(forgot, SIGNAL(clicked()), wizard, SLOT(checkIntegrity()));

    // Stays null for "must_login", where ordering without an account is not offered; the uses
    // below test for that.
    QRadioButton* withoutRegistering = nullptr;
    if (loginType == QLatin1String("may_login")) {
        withoutRegistering = new QRadioButton(
            tr2("I want to order without registering",
                "@Ich möchte bestellen, ohne mich zu registrieren"),
            frame);
        withoutRegistering->setObjectName(QStringLiteral("orderwithoutregistering"));
        connectToWizard(withoutRegistering, SIGNAL(clicked()), wizard, SLOT(checkIntegrity()));
    }

    // No blanks in a login or a password, and neither can be emptied to blanks.
    QRegularExpressionValidator* noBlanks = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\S+$")), frame);
    // The pattern wants at least one character, so an empty field counts as incomplete rather than
    // refused: the customer can still clear it, but its input is not acceptable while it is empty.
    login->setValidator(noBlanks);
    password->setValidator(noBlanks);

    // Makes the two or three ways of ordering exclude one another. The "forgot" box stays outside
    // because it is an addition to logging in and not a choice beside it.
    QButtonGroup* choice = new QButtonGroup(frame);
    choice->setExclusive(true);
    choice->addButton(registered);
    choice->addButton(notRegistered);
    if (withoutRegistering)
        choice->addButton(withoutRegistering);
    registered->setChecked(true);
    if (myFactory) {
        myFactory->makeActiveBaseColorWhite(registered);
        myFactory->makeActiveBaseColorWhite(notRegistered);
    }

    QGroupBox* group = new QGroupBox(frame);
    QFormLayout* form = new QFormLayout(group);
    // Adding the fields to this layout moves them from the frame into the group box, so disabling
    // the group disables login, password and the "forgot" box in one go.
    form->addRow(loginLabel, login);
    form->addRow(passwordLabel, password);
    form->addRow(forgot);
    // "registered" was checked before the connection below existed, so its signal is already past
    // and the group's starting state has to be set here. From then on the group follows the
    // button: choosing another way of ordering greys it out.
    group->setEnabled(true);
    QObject::connect(registered, &QRadioButton::toggled, group, &QGroupBox::setEnabled);

    QHBoxLayout* outer = new QHBoxLayout(frame);
    // Equal stretches left and right centre the column. Vertically it is 10 above and 20 below,
    // which places the block somewhat over the middle.
    outer->addStretch(10);
    QVBoxLayout* column = new QVBoxLayout;
    outer->addLayout(column);
    outer->addStretch(10);
    column->addStretch(10);
    column->addWidget(registered);
    QHBoxLayout* indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(group);
    column->addLayout(indent);
    column->addWidget(notRegistered);
    column->addSpacing(25);
    if (withoutRegistering)
        column->addWidget(withoutRegistering);
    column->addStretch(20);

    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createRegistrationScreen(QWidget*, KpOrderWizard* wizard)
{
    QString loginType;
    // Follows the same login types as the login page; the type itself is not needed further here.
    if (!hasLoginScreens(&loginType))
        return nullptr;

    QFrame* frame = screenFrame(wizard, "registrationScreen");
    QGridLayout* grid = new QGridLayout(frame);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 2);
    // Columns 0 and 7 are side margins; the fields are placed from column 1 and from column 4,
    // which puts a value and its repetition side by side.
    grid->setColumnMinimumWidth(0, 60);
    grid->setColumnMinimumWidth(7, 60);

    // One input line of the form. The key is the name KpCustomer::createInputLine builds the line
    // from.
    struct Field
    {
        const char* key;
        int row;
        int column;
        int maxLength; // 0: the line edit's default
        const char* warningName;
    };
    // The last entry serves only the warning below, which a field without a length limit never
    // reaches; that is why it may be null there.
    const Field fields[] = {{"username", 1, 1, 45, "userNameLineEdit"},
                            {"password", 2, 1, 20, "passwordLineEdit"},
                            {"passwordCheck", 2, 4, 20, "passwordCheckLineEdit"},
                            {"email", 3, 1, 0, nullptr},
                            {"emailCheck", 3, 4, 0, nullptr},
                            {"securityQ", 4, 1, 0, nullptr}};
    for (const Field& field : fields) {
        const QString key = QString::fromLatin1(field.key);
        // An account needs a user name and a password: both must be filled, without blanks
        // (the login screen takes none either).
        const bool mandatory = key == QLatin1String("username") || key == QLatin1String("password");
        QWidget* editor = KpCustomer::createInputLine(
            frame, key, wizard, grid, field.row, field.column, false, mandatory, QString(),
            mandatory ? QStringLiteral("^\\S+$") : QString());
        if (field.maxLength <= 0)
            continue;
        // createInputLine answers a general widget, so the limit can be set only if it really is a
        // KpLineEdit. Otherwise the form still works, the field just goes without its limit, and a
        // warning names it.
        if (KpLineEdit* edit = qobject_cast<KpLineEdit*>(editor))
            edit->setMaxLength(field.maxLength);
        else
            qWarning().noquote() << QStringLiteral("KpWizardFactory::createRegistrationScreen --- "
                                                   "WARNING: %1 seems not to inherit KpLineEdit.")
                                        .arg(QLatin1String(field.warningName));
    }

    wizardColours(frame, wizard);
    return frame;
}

// Asks for the user name or e-mail address to which a reminder belongs. Its edit has the same
// object name as the one on the login page, so look it up from this page.
QWidget* KpWizardFactory::createSecurityQuestionScreen(KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "securityQuestionScreen");
    QLabel* text = new QLabel(
        tr2("<qt>Please enter your user name or the e-mail address you used to register.<p>We "
            "will mail the reminder to the e-mail address you provided when when you "
            "registered.<qt>",
            "@<qt>Bitte geben Sie Ihr Login oder die zur Anmeldung verwendete E-Mailadresse "
            "an.<p>Wir verschicken die Eselsbr&uuml;cke an die entsprechend hinterlegte "
            "E-Mailadresse.</qt>"),
        frame);
    text->setWordWrap(true);
    QLabel* loginLabel = new QLabel(tr2("Login:", "@Benutzername:"), frame);
    loginLabel->setObjectName(QStringLiteral("email"));
    KpLineEdit* login = loginLineEdit(frame, "loginEdit", wizard, 45);
    // The slot takes no argument: Qt drops the signal's text, and the check has to read the field
    // itself.
    connectToWizard(login, SIGNAL(textChanged(QString)), wizard, SLOT(checkIntegrity()));

    QGridLayout* grid = new QGridLayout(frame);
    grid->addWidget(text, 1, 1, 1, 2);
    grid->addWidget(loginLabel, 2, 1);
    grid->addWidget(login, 2, 2, Qt::AlignLeft);
    // Stretches of 10 above and 20 below put the block a third of the way down; the equal outer
    // columns centre it sideways.
    grid->setRowStretch(0, 10);
    grid->setColumnStretch(0, 10);
    grid->setColumnStretch(3, 10);
    grid->setRowStretch(3, 20);

    wizardColours(frame, wizard);
    return frame;
}

// ---------------------------------------------------------------------------------------------
// addresses

namespace {

// An address block's description from the configuration: the node holding the rows, the way field
// widths are controlled, and the full width in pixels that percentages refer to.
struct AddressFormat
{
    QDomNode node;
    QString widthControl;
    double fieldWidth;
};

// A missing attribute, or a null node, gives the defaults "standard" and 250. A field width that
// is not a number becomes 0, which matters only for "pixelpercent".
AddressFormat readFormat(const QDomNode& node)
{
    const QDomElement element = node.toElement();
    AddressFormat format;
    format.node = node;
    format.widthControl = element.hasAttribute(QStringLiteral("widthcontrol"))
                              ? element.attribute(QStringLiteral("widthcontrol"))
                              : QStringLiteral("standard");
    format.fieldWidth = element.attribute(QStringLiteral("fieldwidth"), QStringLiteral("250")).toDouble();
    return format;
}

QGridLayout* addressGrid(QGroupBox* group, int rows, const AddressFormat& format)
{
    QGridLayout* grid = new QGridLayout(group);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    grid->setRowMinimumHeight(0, 25);
    // The last row takes the spare height, pushing the fields to the top. qMax keeps the index
    // from going below 0 when there are no rows.
    grid->setRowStretch(qMax(0, rows - 1), 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 0);
    // The minimum width applies to "standard" only; with "pixelpercent" the fields get their
    // limits one by one in addressRows.
    if (format.widthControl == QLatin1String("standard"))
        grid->setColumnMinimumWidth(2, 150);
    return grid;
}

// Lays out the rows of the format (fields of `rowsOf`, widths of `widthsOf`) into the group;
// answers the number of rows made and hands every field to `eachField`.
template<typename EachField>
int addressRows(QGroupBox* group, QGridLayout* grid, const QDomNode& rowsOf,
                const AddressFormat& widthsOf, KpOrderWizard* wizard, EachField eachField)
{
    // Counts the "row" elements and doubles as the grid row. An empty row element still uses up
    // its number.
    int r = 0;
    for (QDomElement row = rowsOf.firstChildElement(QStringLiteral("row")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("row")), ++r) {
        QStringList keys;
        bool rowMandatory = false;
        const QDomNodeList children = row.childNodes();
        for (int c = 0; c < children.count(); ++c) {
            // A row's child nodes can also be text or comments; these give a null element and are
            // skipped, as are elements with another tag.
            const QDomElement element = children.at(c).toElement();
            if (element.isNull() || element.tagName() != QLatin1String("element"))
                continue;
            const QString key = element.attribute(QStringLiteral("field"));
            // Without a width a field takes the whole row. The comparison further down is on the
            // text, so exactly "100" marks a full-width field.
            const QString width = element.attribute(QStringLiteral("width"), QStringLiteral("100"));
            const bool mandatory =
                element.attribute(QStringLiteral("mandatory"), QStringLiteral("no")) == QLatin1String("yes");
            QWidget* field = KpCustomer::createInputLine(
                group, key, wizard, grid, r, c, width == QLatin1String("100"), mandatory,
                element.attribute(QStringLiteral("tooltip")),
                element.attribute(QStringLiteral("validator")), false);
            keys.append(key);
            rowMandatory = rowMandatory || mandatory;
            // Turns the percentage into pixels: with a field width of 250 and a width of "50" the
            // limit is 250 * 0.01 * 50 = 125. Fractions are cut off.
            if (widthsOf.widthControl == QLatin1String("pixelpercent"))
                field->setMaximumWidth(int(widthsOf.fieldWidth * 0.01 * width.toDouble()));
            eachField(field);
        }
        // The row's caption in column 0 can be made only now, since it covers the keys of the
        // whole row; it is marked mandatory as soon as one of its fields is.
        KpCustomer::createInputLineText(group, keys, nullptr, grid, r, 0, false, rowMandatory,
                                        QString(), QString());
    }
    // Also the first free row, where the caller goes on with the customer number and the save box.
    return r;
}

} // namespace

QWidget* KpWizardFactory::createAddressScreen(QWidget*, KpOrderWizard* wizard, bool withSaveBox)
{
    KpApplicationConfig* config = KpApplicationConfig::instance();

    QFrame* frame = screenFrame(wizard, "createAddressScreen");
    frame->setLineWidth(10);
    QGridLayout* screenGrid = new QGridLayout(frame);
    screenGrid->setContentsMargins(10, 10, 10, 10);
    screenGrid->setSpacing(10);

    // Three cases: no delivery address at all, a check box for a different one, or, when known
    // deliveries are offered, a combo box instead. "different" is non-null only in the second
    // case, and later code relies on that.
    const bool withDelivery = config->hasDifferentDeliveryAddress();
    QCheckBox* different = nullptr;
    if (withDelivery && !config->offerKnownDeliveries()) {
        different = new QCheckBox(tr2("Different from billing address", "@Abweichend von Rechnungsadresse"), frame);
        different->setObjectName(QStringLiteral("differentdeliveryaddress"));
        different->setChecked(false);
        whiteBase(different);
        screenGrid->addWidget(different, 0, 1, Qt::AlignHCenter);
        connectToWizard(different, SIGNAL(toggled(bool)), wizard, SLOT(checkIntegrity()));
        // The box writes straight into the cart, so each toggle from code changes the order too.
        // The start state at the end of this method has to allow for that.
        QObject::connect(different, &QCheckBox::toggled, KpOrder::instance(),
                         &KpOrder::setDifferentDeliveryAddress);
    } else if (withDelivery) {
        QComboBox* known = new QComboBox(frame);
        known->setObjectName(QStringLiteral("deliveryaddresscombobox"));
        known->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // What an entry means is in its item data and not in its text: "usePaymentAddress" stands
        // for the invoice address, an empty map for an address typed in.
        known->addItem(tr2("Shipping address", "@Rechnungsadresse"),
                       QVariantMap{{QStringLiteral("usePaymentAddress"), QStringLiteral("true")}});
        known->addItem(tr2("Insert address", "@Adresse eingeben"), QVariantMap());
        screenGrid->addWidget(known, 0, 1, Qt::AlignHCenter);
        connectToWizard(known, SIGNAL(currentIndexChanged(int)), wizard, SLOT(checkIntegrity()));
    }

    QGroupBox* invoiceGroup = new QGroupBox(tr2("Invoice address", "@Rechnungsadresse"), frame);
    invoiceGroup->setObjectName(QStringLiteral("paymentaddressgroup"));
    screenGrid->addWidget(invoiceGroup, 1, 0);
    QGroupBox* deliveryGroup = nullptr;
    if (withDelivery) {
        deliveryGroup = new QGroupBox(tr2("Delivery address", "@Lieferadresse"), frame);
        deliveryGroup->setObjectName(QStringLiteral("deliveryaddressgroup"));
        screenGrid->addWidget(deliveryGroup, 1, 1);
    }

    const AddressFormat invoice = readFormat(config->addressFormat(QStringLiteral("invoiceaddress")));
    // Only the rows of the delivery format are used. Its widths are taken from the invoice format,
    // so that the two blocks look alike.
    const QDomNode deliveryFormat = config->addressFormat(QStringLiteral("deliveryaddress"));
    const int deliveryRows = withDelivery ? KpApplicationConfig::numberOfRows(deliveryFormat) : 0;
    // The longer block decides, plus one row reserved for the customer number, shown or not, and
    // one for the save box if wanted. With 8 invoice rows, 7 delivery rows and a save box, n is 8
    // + 1 + 1 = 10.
    const int n = qMax(KpApplicationConfig::numberOfRows(invoice.node), deliveryRows) + 1
                  + (withSaveBox ? 1 : 0);
    // This fixes the size of the whole wizard, not just of this page. Up to 12 rows the height
    // stays at 560; 14 rows give 560 + (420 - 360) = 620.
    if (wizard)
        wizard->setFixedSize(770, 560 + qMax(0, 30 * n - 360));

    QGridLayout* invoiceGrid = addressGrid(invoiceGroup, n, invoice);
    int row = addressRows(invoiceGroup, invoiceGrid, invoice.node, invoice, wizard, [](QWidget*) {});

    // The channel is told by the wizard's object name, so the name must be set before this screen
    // is built. Another name, or no wizard, means "cd".
    const QString channel =
        wizard && wizard->objectName()
                      == tr2("Order Wizard (Internet)", "@Order Wizard (Internet)")
            ? QStringLiteral("net")
            : QStringLiteral("cd");
    const QString idField = config->orderWizardIDField(channel);
    // "none" leaves the customer number out, "disabled" shows it without letting it be edited, and
    // other values make it an ordinary field.
    if (idField != QLatin1String("none")) {
        QWidget* number = KpCustomer::createInputLine(invoiceGroup, QStringLiteral("userid"), wizard,
                                                      invoiceGrid, row, 0, false, false, QString(),
                                                      QString());
        ++row;
        if (idField == QLatin1String("disabled"))
            number->setEnabled(false);
    }

    if (withSaveBox) {
        QCheckBox* save = new QCheckBox(tr2("Save invoice address", "@Rechnungsadresse speichern"),
                                        invoiceGroup);
        save->setObjectName(QStringLiteral("saveData"));
        whiteBase(save);
        save->setChecked(false);
        // Directly below the last line made, across all three columns of the block; n has already
        // counted this row.
        invoiceGrid->addWidget(save, row, 0, 1, 3);
    }

    if (deliveryGroup) {
        // Given the same row count as the invoice block, so both have their stretching row in the
        // same place even if one has fewer fields.
        QGridLayout* deliveryGrid = addressGrid(deliveryGroup, n, invoice);
        addressRows(deliveryGroup, deliveryGrid, deliveryFormat, invoice, wizard,
                    [different](QWidget* field) {
                        if (different)
                            QObject::connect(different, &QCheckBox::toggled, field,
                                             &QWidget::setEnabled);
                    });
        if (different) {
            // The screen starts with the invoice address; only a re-order's cart keeps its
            // choice (it ships to the earlier order's delivery address).
            KpOrder* cart = KpOrder::instance();
            // Read before the box is touched, because the toggling below overwrites the cart's
            // choice.
            const bool kept = cart && KpWizPageOrderAddress::isReorder(cart) && cart->differentDeliveryAddress();
            // The box is already unchecked, so setChecked(false) alone would send no signal. Going
            // through true makes toggled(false) arrive, which disables the delivery fields. On the
            // way the cart is set to true and then to false; the saved value is put back
            // afterwards.
            different->setChecked(true);
            different->setChecked(false);
            if (cart)
                cart->setDifferentDeliveryAddress(kept);
        }
    }
    return frame;
}

// ---------------------------------------------------------------------------------------------
// CD screens

QWidget* KpWizardFactory::createSelectBurnerScreen(QWidget*, KpWizardCompat* wizard)
{
    QFrame* frame = screenFrame(wizard, "selectBurnerScreen");
    const KpCDBurnRun::SelectBurnerScreen screen = KpCDBurnRun::fillSelectBurnerScreen(
        frame, KpApplicationConfig::instance()->mustConfirmAGB(), wizard);
    // The terms box can be missing, so it is tested before it is connected; when present, a click
    // on it runs the wizard's check again.
    if (screen.terms)
        connectToWizard(screen.terms, SIGNAL(clicked()), wizard, SLOT(checkIntegrity()));
    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createBurnScreen(QWidget*, KpOrderWizard* wizard)
{
    QFrame* frame = screenFrame(wizard, "burnScreen");
    QGridLayout* grid = new QGridLayout(frame);
    // The label and the bar keep the side margin of the wizard's text screens.
    grid->setContentsMargins(55, 5, 55, 5);
    grid->setSpacing(5);
    QLabel* label = new QLabel(frame);
    label->setObjectName(QStringLiteral("burnLabel"));
    grid->addWidget(label, 0, 0);
    // Rows 0 and 2 share the spare height equally, which keeps the progress bar between them near
    // the middle, with the label in the space above.
    grid->setRowStretch(0, 1);
    QProgressBar* bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("burnProgress"));
    grid->addWidget(bar, 1, 0);
    grid->setRowStretch(2, 1);
    // Label and bar are still blank at this point; KpCDBurnRun takes over their display, so both
    // must exist before this call.
    KpCDBurnRun::startDisplay(label, bar);
    wizardColours(bar, wizard);
    wizardColours(frame, wizard);
    return frame;
}

QWidget* KpWizardFactory::createFinalCDScreen(QWidget*, KpWizardCompat* wizard)
{
    // A general closing text. Its label is named so that setFinalCDScreenText can replace it
    // later.
    return centredTextScreen(wizard, "finalCDScreen",
                             tr2("Thank you for writing this CD<p>Please send the CD via mail.<p>Notice that prices could have "
                                 "changed. To see the current price please use the \"Update prices\" button or use "
                                 "<i>update</i>-&gt;<i>prices&products</i></qt>'",
                                 "@<qt>Vielen Dank für das Brennen dieser CD.<p>Senden Sie uns bitte die gebrannte CD "
                                 "ausreichend frankiert per Post.<p>Bitte beachten Sie, dass sich die Preise der einzelenen "
                                 "Artikel ändern k&ouml;nnen. Um über das Internet die aktuellen Preisdaten zu erhalten nutzen "
                                 "Sie bitte den Button Preise aktualisieren oder wählen Sie im Menü "
                                 "<em>Aktualisieren</em>-&gt;<em>Preise & Produkte</em>.<p></qt>"),
                             "finalCDTextLabel");
}

QWidget* KpWizardFactory::createInsertCDScreen(QWidget*, KpWizardCompat* wizard)
{
    QFrame* frame = screenFrame(wizard, "insertCDScreen");
    // The pointer need not be kept: the frame is the label's parent and deletes it along with the
    // page.
    new QLabel(tr2("Please insert an empty CD!", "@Bitte legen Sie eine leere CD ein!"), frame);
    wizardColours(frame, wizard);
    return frame;
}

void KpWizardFactory::setFinalCDScreenText(QWidget* screen, QString imagePath)
{
    // A null screen, or one without the named label, leaves everything as it is.
    QLabel* label = screen ? screen->findChild<QLabel*>(QStringLiteral("finalCDTextLabel")) : nullptr;
    if (!label)
        return;
    // Stays empty if the file is missing or cannot be opened. That is logged, but the closing text
    // is set all the same.
    QString address;
    const QString path = KpConfig::instance()->addTextPath(QStringLiteral("cdsend2.txt"));
    if (!QFileInfo::exists(path)) {
        qDebug().noquote() << "KpWizardFactory::setFinalCDScreenText " << path << "not found.";
    } else {
        QFile file(path);
        // The file is read as Latin-1: an umlaut saved as UTF-8 would show up as two wrong
        // characters.
        if (file.open(QIODevice::ReadOnly))
            address = QString::fromLatin1(file.readAll());
        else
            qDebug().noquote() << "KpWizardFactory::setFinalCDScreenText Could not open existing file " << path;
    }
    // Replaces the label's whole text, including the general one from createFinalCDScreen.
    label->setText(KpCDBurnRun::finalText(imagePath, address, true));
}
