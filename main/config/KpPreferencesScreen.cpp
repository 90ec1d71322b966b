#include "KpPreferencesScreen.h"

#include <QStyle>
#include <QTabBar>

#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDataRoot.h"
#include "KpLineEdit.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpNetworkingFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDomElement>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpPreferencesScreen", english),
                           QCoreApplication::translate("KpPreferencesScreen", german));
}

QString qt(const QString& text)
{
    return QStringLiteral("<qt>") + text + QStringLiteral("</qt>");
}

// The example proxy host shown in the address label.
const char* const exampleProxyHost = "proxy.example.com";

} // namespace

KpPreferencesScreen::KpPreferencesScreen(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    customer = KpOrder::instance()->customer();
    setWindowTitle(tr2("Preferences", "@Einstellungen"));

    tabs = new QTabWidget(this);
    tabs->addTab(createGeneralPage(), tr2("General", "@ Allgemein "));
    shoppingCartPage = createShoppingCartPage();
    tabs->addTab(shoppingCartPage, tr2(" Shopping cart ", "@ Warenkorb "));
    tabs->addTab(createNetworkPage(), tr2("Network", "@  Netzwerk "));
    billingAddressPage = createBillingAddressPage();
    tabs->addTab(billingAddressPage, tr2("Billing address", "@ Rechnungsadresse "));
    tabs->addTab(createDirectoryPage(), tr2("Directory", "@ Verzeichnis "));
    // Every tab shows its whole caption: the dialog grows to the tab row instead of scrolling
    // it and cutting the last caption ("Dire...").
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    // The pages' width limits must not squeeze the tab row either.
    tabs->ensurePolished();
    tabs->tabBar()->ensurePolished();
    tabs->setMinimumWidth(tabs->tabBar()->sizeHint().width() + 2 * tabs->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, tabs) + 8);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setContentsMargins(5, 5, 5, 5);
    connect(buttons, &QDialogButtonBox::accepted, this, &KpPreferencesScreen::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    setSizeGripEnabled(false);
    setMinimumWidth(500);

    if (parent) {
        if (auto* preselect = parent->findChild<QPushButton*>(QStringLiteral("preselect")))
            connect(preselect, &QPushButton::clicked, this,
                    &KpPreferencesScreen::execOnShoppingCartScreen);
    }
    initShow();
}

KpPreferencesScreen::~KpPreferencesScreen() = default;

QPushButton* KpPreferencesScreen::createButton(const QString& text, QWidget* parent,
                                               const char* name)
{
    QPushButton* button = myFactory ? myFactory->createButton(text, parent, name)
                                    : new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// ---------------------------------------------------------------------------------------------
// pages

QWidget* KpPreferencesScreen::createGeneralPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("startDirectoryChoice"));
    auto* outer = new QVBoxLayout(page);
    outer->addSpacing(90);
    auto* row = new QHBoxLayout();
    row->addSpacing(40);
    auto* grid = new QGridLayout();
    KpConfig* config = KpConfig::instance();
    if (myFactory && (myFactory->hasAlbum() || myFactory->hasLeftSplitterBottom())) {
        grid->addWidget(new QLabel(qt(tr2("Time slice for slideshow", "@Zeitintervall für Diashow")),
                                   page),
                        0, 0);
        diashowInterval = new QSpinBox(page);
        diashowInterval->setObjectName(QStringLiteral("diashowInterval"));
        diashowInterval->setRange(1, 60);
        diashowInterval->setSingleStep(1);
        diashowInterval->setValue(config->DiashowInterval());
        grid->addWidget(diashowInterval, 0, 1);
        grid->addWidget(new QLabel(tr2("Seconds", "@Sekunden"), page), 0, 2);
    }
    grid->setRowMinimumHeight(2, 20);
    updateAtStart = new QCheckBox(tr2("Update Pricelist online at program start",
                                      "@Beim Programmstart Preisliste online aktualisieren"),
                                  page);
    updateAtStart->setObjectName(QStringLiteral("updateProductlistAtStart"));
    updateAtStart->setChecked(config->updateProductlistAtStart());
    grid->addWidget(updateAtStart, 5, 0, 1, 3);
    row->addLayout(grid);
    row->addStretch(10);
    outer->addLayout(row);
    outer->addStretch(10);
    return page;
}

QWidget* KpPreferencesScreen::createShoppingCartPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("shoppingCartPrefs"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(new QLabel(qt(tr2("Default product for new items in shopping cart",
                                        "@Welches Produkt sollen neue Bilder im Warenkorb bekommen?")),
                                 page));
    layout->addSpacing(10);
    products = new QComboBox(page);
    products->setObjectName(QStringLiteral("preferedFormat"));
    layout->addWidget(products, 0, Qt::AlignLeft);
    fill();
    layout->addSpacing(10);
    // A box of its own: it neither leads nor follows the ratio boxes of the main window.
    aspectRatios = new KpAspectRatioComboBox(false, page, "preferedAspectRatio", -1,
                                             products->currentText());
    aspectRatios->productChanged(products->currentText());
    const int ratio = aspectRatios->findText(KpConfig::instance()->preferedAspectRatio());
    if (ratio >= 0)
        aspectRatios->setCurrentIndex(ratio);
    connect(products, &QComboBox::textActivated, aspectRatios,
            qOverload<const QString&>(&KpAspectRatioComboBox::productChanged));
    layout->addWidget(aspectRatios, 0, Qt::AlignLeft);
    layout->addSpacing(20);
    warnLineDelete = new QCheckBox(tr2("Confirmation dialog when removing an item from shoping cart",
                                       "@Bestätigungsdialog zum Löschen einer einzelnen Warenkorbzeile"),
                                   page);
    warnLineDelete->setObjectName(QStringLiteral("warnSimpleOrderLineDelete"));
    layout->addWidget(warnLineDelete);
    layout->addStretch(1);
    warnDoubleImage = new QCheckBox(tr2("Confirmation dialog when an already available picture exists",
                                        "@Bestätigungsdialog zum Hinzufügen eines bereits vorhandenen Bildes."),
                                    page);
    warnDoubleImage->setObjectName(QStringLiteral("warnSimpleOrderDoubleImage"));
    layout->addWidget(warnDoubleImage);
    layout->addStretch(10);
    return page;
}

QWidget* KpPreferencesScreen::createNetworkPage()
{
    KpConfig* config = KpConfig::instance();
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("proxyChoice"));
    auto* layout = new QVBoxLayout(page);
    noProxy = new QRadioButton(tr2("No proxy", "@Keinen Proxy benutzen"), page);
    noProxy->setObjectName(QStringLiteral("NoProxy"));
    myProxy = new QRadioButton(tr2("Manual proxy configuration:", "@Eigenen Proxy benutzen:"), page);
    myProxy->setObjectName(QStringLiteral("MyProxy"));
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    group->addButton(noProxy);
    group->addButton(myProxy);
    layout->addWidget(noProxy);
    layout->addWidget(myProxy);

    proxyBox = new QGroupBox(page);
    proxyBox->setEnabled(false);
    connect(myProxy, &QRadioButton::toggled, proxyBox, &QGroupBox::setEnabled);
    auto* indent = new QHBoxLayout();
    indent->addSpacing(20);
    indent->addWidget(proxyBox);
    layout->addLayout(indent);

    auto* boxLayout = new QVBoxLayout(proxyBox);
    auto* hostGrid = new QGridLayout();
    hostGrid->addWidget(new QLabel(tr2("Address, e.g. ", "@Adresse, z.B. ") +
                                       QLatin1String(exampleProxyHost),
                                   proxyBox),
                        0, 0);
    hostGrid->addWidget(new QLabel(tr2("Port, e.g. 8080", "@Port, z.B. 8080"), proxyBox), 0, 2);
    proxyHost = new KpLineEdit(proxyBox, "proxyHost");
    proxyHost->setMaxLength(30);
    proxyHost->setMinimumWidth(proxyHost->fontMetrics().averageCharWidth() * 30);
    proxyPort = new KpLineEdit(proxyBox, "proxyPort");
    proxyPort->setMaxLength(5);
    proxyPort->setFixedWidth(proxyPort->fontMetrics().averageCharWidth() * 5 + 12);
    hostGrid->addWidget(proxyHost, 1, 0);
    hostGrid->addWidget(new QLabel(QStringLiteral(":"), proxyBox), 1, 1);
    hostGrid->addWidget(proxyPort, 1, 2);
    boxLayout->addLayout(hostGrid);
    boxLayout->addWidget(new QLabel(qt(tr2("Proxy server password (if needed):",
                                           "@Falls Kennwort für den Proxyserver erforderlich:")),
                                    proxyBox));
    auto* loginGrid = new QGridLayout();
    proxyLogin = new KpLineEdit(proxyBox, "proxyLogin");
    proxyLogin->setFixedWidth(proxyLogin->fontMetrics().averageCharWidth() * 15 + 12);
    proxyPassword = new KpLineEdit(proxyBox, "proxyPassword");
    proxyPassword->setEchoMode(QLineEdit::Password);
    proxyPassword->setFixedWidth(proxyPassword->fontMetrics().averageCharWidth() * 15 + 12);
    loginGrid->addWidget(new QLabel(tr2("Login:", "@Benutzername:"), proxyBox), 0, 0, Qt::AlignLeft);
    loginGrid->addWidget(proxyLogin, 0, 1, Qt::AlignLeft);
    loginGrid->addWidget(new QLabel(tr2("Password:", "@Passwort:"), proxyBox), 1, 0, Qt::AlignLeft);
    loginGrid->addWidget(proxyPassword, 1, 1, Qt::AlignLeft);
    loginGrid->setColumnStretch(2, 10);
    boxLayout->addLayout(loginGrid);

    storedProxyChoice = config->httpProxyChoice();
    proxyHost->setText(config->httpProxy());
    proxyPort->setText(config->httpProxy().isEmpty() ? QString() : config->httpProxyPort());
    proxyLogin->setText(config->proxyUserID());
    proxyPassword->setText(config->proxyPasswd());
    // A system proxy is shown as the manual one and kept as it is unless the choice changes.
    if (storedProxyChoice == QLatin1String("my") || storedProxyChoice == QLatin1String("sys"))
        myProxy->setChecked(true);
    else
        noProxy->setChecked(true);

    auto* testRow = new QHBoxLayout();
    testRow->addStretch();
    QPushButton* test = createButton(tr2("Test Connection", "@Verbindung testen"), page,
                                     "testNetworkButton");
    connect(test, &QPushButton::clicked, this, &KpPreferencesScreen::testNetwork);
    testRow->addWidget(test);
    testRow->addStretch();
    layout->addLayout(testRow);
    layout->addStretch(10);
    return page;
}

QWidget* KpPreferencesScreen::createBillingAddressPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("userInfoChoice"));
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const QDomElement format =
        config ? config->addressFormat(QStringLiteral("preferencesaddress")).toElement() : QDomElement();
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 5);
    const QString widthControl = format.attribute(QStringLiteral("widthcontrol"),
                                                  QStringLiteral("standard"));
    bool ok = false;
    int fieldWidth = format.attribute(QStringLiteral("fieldwidth")).toInt(&ok);
    if (!ok)
        fieldWidth = 250;

    int row = 0;
    for (QDomElement rowElement = format.firstChildElement(QStringLiteral("row"));
         !rowElement.isNull(); rowElement = rowElement.nextSiblingElement(QStringLiteral("row")), ++row) {
        QStringList keys;
        bool anyMandatory = false;
        int column = 0;
        for (QDomNode child = rowElement.firstChild(); !child.isNull();
             child = child.nextSibling(), ++column) {
            const QDomElement element = child.toElement();
            if (element.isNull() || element.tagName() != QLatin1String("element"))
                continue;
            const QString key = element.attribute(QStringLiteral("field"));
            const int width = element.attribute(QStringLiteral("width"), QStringLiteral("100")).toInt();
            const bool mandatory = element.attribute(QStringLiteral("mandatory")) == QLatin1String("yes");
            QWidget* editor = KpCustomer::createInputLine(
                page, key, nullptr, grid, row, column, width == 100, mandatory,
                element.attribute(QStringLiteral("tooltip")),
                element.attribute(QStringLiteral("validator")), false);
            if (widthControl == QLatin1String("pixelpercent") && editor)
                editor->setMaximumWidth(fieldWidth * width / 100);
            keys << key;
            anyMandatory = anyMandatory || mandatory;
        }
        const int rowWidth = rowElement.attribute(QStringLiteral("width"), QStringLiteral("100")).toInt();
        KpCustomer::createInputLineText(page, keys, nullptr, grid, row, 0, rowWidth == 100,
                                        anyMandatory, QString(), QString());
    }
    if (row > 0)
        grid->setRowStretch(row - 1, 1);
    if (customer) {
        customer->load();
        customer->copyToScreen(page);
    }
    return page;
}

QWidget* KpPreferencesScreen::createDirectoryPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("rootDirectoryChoice"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    layout->addStretch(5);
    auto* text = new QLabel(qt(tr2("Directory for all data (album, shopping cart, templates etc.):",
                                   "@In diesem Datenverzeichnis werden alle Daten des Programmes "
                                   "gespeichert (Alben, Warenkorb, Vorlagen, etc.):")),
                            page);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout();
    row->addStretch(5);
    rootDirectory = new QLabel(KpConfig::instance()->rootDirectory(), page);
    rootDirectory->setObjectName(QStringLiteral("rootDirectory"));
    row->addWidget(rootDirectory);
    row->addSpacing(10);
    QPushButton* change = createButton(tr2("Change...", "@Ändern..."), page,
                                       "rootDirectoryBrowseButton");
    connect(change, &QPushButton::clicked, this, &KpPreferencesScreen::browse);
    row->addWidget(change);
    row->addStretch(5);
    layout->addLayout(row);
    layout->addStretch(10);
    return page;
}

// ---------------------------------------------------------------------------------------------
// showing

void KpPreferencesScreen::initShow()
{
    if (customer) {
        customer->load();
        customer->copyToScreen(billingAddressPage);
    }
    KpConfig* config = KpConfig::instance();
    warnLineDelete->setChecked(config->warnSimpleOrderLineDelete());
    warnDoubleImage->setChecked(config->warnSimpleOrderDoubleImage());
}

void KpPreferencesScreen::fill()
{
    products->clear();
    for (const QString& name : KpProductList::instance()->productNames()) {
        if (products->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            products->addItem(name);
    }
    // The product new lines get now, which every road that adds pictures and every portal
    // command takes too: the chosen default, or the one the cart's products call for.
    const int current = products->findText(KpProductList::instance()->defaultProduct(),
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
    products->setCurrentIndex(current >= 0 ? current : 0);
    shownDefaultProduct = products->currentText();
}

void KpPreferencesScreen::show()
{
    initShow();
    fill();
    QDialog::show();
}

int KpPreferencesScreen::exec()
{
    initShow();
    fill();
    return QDialog::exec();
}

int KpPreferencesScreen::execOnShoppingCartScreen()
{
    tabs->setCurrentWidget(shoppingCartPage);
    return exec();
}

// ---------------------------------------------------------------------------------------------
// writing

void KpPreferencesScreen::save()
{
    KpConfig* config = KpConfig::instance();
    config->setRootDirectory(rootDirectory->text());
    // The default is what the box showed unless the customer chose another: an unchanged OK
    // neither moves the default nor stores what the cart called for as the customer's choice.
    if (products->currentText() != shownDefaultProduct) {
        config->setPreferedFormat(products->currentText());
        KpProductList::instance()->setDefaultProduct(products->currentText());
        KpOrder::instance()->settleDefaultProduct();
    }
    if (KpAspectRatio* ratio = aspectRatios->getCurrentRatio())
        config->setPreferedAspectRatio(ratio->caption());
    if (diashowInterval)
        config->setDiashowInterval(diashowInterval->text());
    config->setUpdateProductlistAtStart(updateAtStart->isChecked());
    saveProxy();
    config->setWarnSimpleOrderLineDelete(warnLineDelete->isChecked());
    config->setWarnSimpleOrderDoubleImage(warnDoubleImage->isChecked());
    config->saveSettings();
    if (customer) {
        customer->copyFromScreen(billingAddressPage);
        customer->save(1);
    }
    accept();
}

void KpPreferencesScreen::saveProxy()
{
    KpConfig* config = KpConfig::instance();
    config->setHttpProxy(proxyHost->text());
    config->setHttpProxyPort(proxyPort->text());
    config->setProxyUserID(proxyLogin->text());
    config->setProxyPasswd(proxyPassword->text());
    if (myProxy->isChecked())
        config->setHttpProxyChoice(storedProxyChoice == QLatin1String("sys") ? storedProxyChoice
                                                                              : QStringLiteral("my"));
    else
        config->setHttpProxyChoice(QStringLiteral("no"));
    config->installProxy();
}

// ---------------------------------------------------------------------------------------------
// connection test and data folder

bool KpPreferencesScreen::pingServer()
{
    KpNetworkingFactory factory;
    std::unique_ptr<KpNetworking> networking(factory.createNetworking());
    return networking->ping();
}

void KpPreferencesScreen::testNetwork()
{
    QProgressDialog progress(tr2("Testing network...", "@Verbindungstest ..."), QString(), 0, 0, this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    QCoreApplication::processEvents();

    KpConfig* config = KpConfig::instance();
    const QString host = config->httpProxy();
    const QString port = config->httpProxyPort();
    const QString login = config->proxyUserID();
    const QString password = config->proxyPasswd();
    const QString choice = config->httpProxyChoice();

    saveProxy();
    const bool answered = pingServer();

    config->setHttpProxy(host);
    config->setHttpProxyPort(port);
    config->setProxyUserID(login);
    config->setProxyPasswd(password);
    config->setHttpProxyChoice(choice);
    config->installProxy();

    progress.hide();
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                   tr2("Network access check.", "@Verbindungsprüfung"),
                                   answered ? tr2("Network access ok.", "@Verbindungsprüfung erfolgreich.")
                                            : tr2("Network access failed.", "@Verbindung fehlgeschlagen."),
                                   QMessageBox::Ok, QMessageBox::Ok);
}

QString KpPreferencesScreen::askForFolder()
{
    return QFileDialog::getExistingDirectory(this, tr2("New data directory", "@Neues Datenverzeichnis"),
                                             QStringLiteral("."), QFileDialog::ShowDirsOnly);
}

void KpPreferencesScreen::browse()
{
    const QString current = rootDirectory->text();
    KpPLUGIN::KpMessageBox warning(
        QMessageBox::Warning, tr2("Change data directory.", "@Ändern des Datenverzeichnis."),
        tr2("Caution: if you change the directory you will lose all albums, shopping carts "
            "(current included) and templates if you do not move them yourself. After changing "
            "the directory the program will quit.",
            "@Achtung: Wenn Sie das Datenverzeichnis ändern, verlieren Sie sämtliche Alben, "
            "Warenkörbe (auch den aktuellen Warenkorb) und Vorlagen, sofern diese nicht von Hand "
            "an den neuen Ort kopiert werden. Nach der Änderung beendet sich das Programm "
            "automatisch."),
        QMessageBox::Cancel, QMessageBox::NoButton);
    QPushButton* change = warning.addButton(tr2("Change data directory, then close program",
                                                "@Datenverzeichnis ändern, dann Program beenden"),
                                            QMessageBox::AcceptRole);
    warning.setDefaultButton(change);
    warning.exec();
    if (!warning.clickedButton() || warning.clickedButton() != change)
        return;

    QString chosen = askForFolder();
    if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')) && current.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    if (chosen.isEmpty() || chosen == current)
        return;
    // The start would not take such a folder and would go back to the default one: refuse it
    // here, before anything is written or the program restarts.
    if (KpDataRoot::isForbiddenRoot(chosen)) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Change data directory.", "@Ändern des Datenverzeichnis."),
            KpPLUGIN::KpMessageText::fill(
                tr2("The folder '%1' cannot hold the program's data: the home folder, the top "
                    "folder and the folders above the home folder are never used as data directory. "
                    "Please choose or create a folder of its own, for example inside your home "
                    "folder. The data directory was not changed.",
                    "@Der Ordner '%1' kann die Daten des Programmes nicht aufnehmen: der "
                    "Benutzerordner, der oberste Ordner und die Ordner über dem Benutzerordner werden "
                    "nie als Datenverzeichnis verwendet. Bitte wählen oder erstellen Sie einen eigenen "
                    "Ordner, zum Beispiel im Benutzerordner. Das Datenverzeichnis wurde nicht "
                    "geändert."),
                chosen),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    const int answer = KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Change data directory.", "@Ändern des Datenverzeichnis."),
        KpPLUGIN::KpMessageText::fill(
            tr2("You changed the data directory  '%1'  to  '%2'. The program will restart now. Your "
                "old data directory will not be deleted.",
                "@Sie haben das Verzeichnis von '%1' geändert auf %2. Das Programm startet nun neu. "
                "Das alte Datenverzeichnis wird nicht gelöscht."),
            current, chosen),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    // The restart leaves the product editor: a product open there ends its editing first, with
    // the editor's own question; keeping it there changes nothing.
    if (answer != QMessageBox::Ok
        || (mainApplicationWindow && !mainApplicationWindow->endEditingFirst())) {
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                       tr2("Change data directory.", "@Ändern des Datenverzeichnis."),
                                       tr2("Did not change data directory.",
                                           "@Das Datenverzeichnis wurde doch nicht geändert."),
                                       QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    rootDirectory->setText(chosen);
    save();
    if (mainApplicationWindow)
        mainApplicationWindow->quitAppAndRestart();
}
