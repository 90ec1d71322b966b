#include "KpBugReportAssistant.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpOnDemandLibraries.h"
#include "KpOrder.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpQuestionnaire.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"
#include "KpTextPrinting.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

QMap<QString, int> KpBugReportAssistant::bugCategory;

namespace {

KpBugReportAssistant::PrinterChooser printerChooser;
KpBugReportAssistant::SaveFileNameProvider saveFileNameProvider;

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpBugReportAssistant::tr(english), KpBugReportAssistant::tr(german));
}

// The choices of a list text: chosen by language, split at "#SEP#", empty pieces dropped.
QStringList choiceList(const char* english, const char* german)
{
    return tr2(english, german).split(QStringLiteral("#SEP#"), Qt::SkipEmptyParts);
}

// A value for the automatic answers: an address loses its user:password part; markup
// characters are escaped.
QString shown(QString value)
{
    const QUrl url(value, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.userInfo().isEmpty()) {
        QUrl clean = url;
        clean.setUserInfo(QString());
        value = clean.toString();
    }
    return value.toHtmlEscaped();
}

// A proxy address without the user name and password it may carry, in any of its forms
// ("user:secret@host", "http://user:secret@host:8080/"): everything between the scheme and the
// last "@" goes.  The address itself is kept as typed.
QString proxyWithoutCredentials(const QString& value)
{
    const int scheme = value.indexOf(QLatin1String("://"));
    const int start = scheme < 0 ? 0 : scheme + 3;
    const int at = value.lastIndexOf(QLatin1Char('@'));
    if (at < start)
        return value;
    return value.left(start) + value.mid(at + 1);
}

// This computer's operating system as it names itself: its product name and version, and its
// kernel.
QStringList operatingSystemChoices()
{
    QStringList choices;
    const QString pretty = QSysInfo::prettyProductName().trimmed();
    if (!pretty.isEmpty() && pretty != QLatin1String("unknown"))
        choices << pretty;
    const QString product = (QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion()).trimmed();
    if (!product.isEmpty() && !product.startsWith(QLatin1String("unknown")) && !choices.contains(product))
        choices << product;
    const QString kernel = (QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()).trimmed();
    if (!kernel.isEmpty())
        choices << kernel;
    return choices;
}

// The addresses this computer has on its networks (not the loopback), to choose from.
QStringList ipAddressChoices()
{
    QStringList choices;
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Network))
        return choices;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal() || address.isNull())
            continue;
        QHostAddress plain = address;
        plain.setScopeId(QString());
        const QString text = plain.toString();
        if (!choices.contains(text))
            choices << text;
    }
    return choices;
}

QString setOrNot(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(not set)") : QStringLiteral("(set)");
}

QString answerOfRows(const QList<QPair<QString, QString>>& rows)
{
    QString text = QStringLiteral("<qt><pre>");
    for (const auto& row : rows)
        text += row.first + row.second + QLatin1Char('\n');
    return text + QStringLiteral("</pre></qt>");
}

// Prints through the assistant's printer seam when one is set.
class ReportPrinting : public KpTextPrinting
{
public:
    using KpTextPrinting::KpTextPrinting;

protected:
    bool choosePrinter(QPrinter& printer) override
    {
        return printerChooser ? printerChooser(printer) : KpTextPrinting::choosePrinter(printer);
    }
};

} // namespace

void KpBugReportAssistant::setPrinterChooser(PrinterChooser chooser)
{
    printerChooser = std::move(chooser);
}

void KpBugReportAssistant::setSaveFileNameProvider(SaveFileNameProvider provider)
{
    saveFileNameProvider = std::move(provider);
}

KpBugReportAssistant::KpBugReportAssistant(QWidget* parent, const char* name)
    : KpWizardCompat(parent, name, false)
{
    contact = new Contact;
    if (KpOrder* order = KpOrder::instance()) {
        if (KpCustomer* customer = order->customer())
            contact->fromKpCustomer(*customer);
    }
    emailRepeat = new TextVar;
    createPages();
    finishButton()->setText(tr2("&Finished", "@&Fertig"));
    helpButton()->hide();
    keepOneSize();
}

void KpBugReportAssistant::keepOneSize()
{
    // The dialog keeps one size from page to page: the title row is as large as the largest
    // page title (the stack of pages is as large as its largest page anyway), and Finish keeps
    // its place while it is hidden, so that Back, Next and Cancel never move.
    QSize titleSize;
    for (int i = 0; i < pageCount(); ++i) {
        titleLabel()->setText(title(page(i)));
        titleSize = titleSize.expandedTo(titleLabel()->sizeHint());
    }
    titleLabel()->setText(currentPage() ? title(currentPage()) : QString());
    titleLabel()->setMinimumSize(titleSize);
    titleLabel()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy finishPolicy = finishButton()->sizePolicy();
    finishPolicy.setRetainSizeWhenHidden(true);
    finishButton()->setSizePolicy(finishPolicy);
}

KpBugReportAssistant::~KpBugReportAssistant()
{
    delete contact;
    delete emailRepeat;
}

int KpBugReportAssistant::maxCategories()
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const int configured = config ? config->maxReportCategories() : 0;
    return configured > 0 ? configured : 3;
}

// ---------------------------------------------------------------------------------------------
// pages

QWidget* KpBugReportAssistant::newPage(const char* suffix)
{
    QWidget* page = new QWidget(this);
    page->setObjectName(objectName() + QString::fromLatin1(suffix));
    return page;
}

QString KpBugReportAssistant::pageTitle(const QString& english, const QString& german) const
{
    return KpTR::TRANSLATE(QStringLiteral("<qt><h3>") + english + QStringLiteral("</qt>"),
                           QStringLiteral("@<qt><h3>") + german + QStringLiteral("</qt>"));
}

void KpBugReportAssistant::createPages()
{
    addIntroPage();
    addGeneralPage();
    addClassificationPage();
    addDetailsPage();
    addNetworkPage();
    addCDBurnerPage();
    addImageDisplayPage();
    addDiaShowPage();
    addShoppingCartPage();
    addImageManipPage();
    addAlbumPage();
    addProgramCrashPage();
    addSystemPage();
    addConfigPage();
    addContactPage();
    addSubmissionPage();
}

namespace {

// Places an item on its page: hint, validation, widget.
void placeItem(KpBugReportAssistant* assistant, QWidget* page, QVBoxLayout* layout,
               Question* item, const QString& hint = QString(), int stretch = 0,
               bool validated = true)
{
    if (!hint.isEmpty())
        item->setComment(hint);
    if (validated)
        QObject::connect(item, SIGNAL(valueSet()), assistant, SLOT(validateQuestions()));
    layout->addWidget(item->widget(page), stretch);
}

} // namespace

void KpBugReportAssistant::addIntroPage()
{
    const QString program = KpApplicationConfig::instance()->programName();
    QWidget* page = newPage("_Intro");
    QVBoxLayout* layout = new QVBoxLayout(page);
    QLabel* first = new QLabel(
        tr2("<qt><p>You had trouble using %1?</p>This wizard supports you in creating a useful "
            "report about this problem.",
            "@<qt><p>Sie haben Probleme bei der Benutzung von %1?</p><p>Dieser Assistent möchte "
            "Sie dabei unterstützen, einen verwertbaren Problembericht zu erstellen.</p></qt>")
            .arg(program),
        page);
    first->setWordWrap(true);
    layout->addWidget(first);
    KpApplicationConfig* config = KpApplicationConfig::instance();
    QLabel* second = new QLabel(
        tr2("<qt><p>We need some information from you to locate the problem more easily. Please "
            "answer the the following ten questions about your computer and the error you "
            "encountered. You will receive hints that may help you solve the problem "
            "yourself.</p><p>Please the the file as an email attachment to <tt>%1</tt> or send a "
            "fax containg a hardcopy to the following number <tt>%2</tt>. We can't handle your "
            "request without a complete error report.</p><p>Current program version: "
            "<b>%3</b></p></qt>",
            "@<qt><p>Wir benötigen von Ihnen einige Informationen, damit wir Ihren Fehler besser "
            "finden können. Bitte beantworten Sie auf den folgenden Seiten etwa 10 Fragen zu "
            "Ihrem Computer und bezüglich des Fehlers. Dabei bekommen Sie Tipps, die Ihnen "
            "helfen, das Problem eventuell selbstständig zu lösen. Sie kommen erst auf die "
            "nächste Seite, wenn sie die vorherigen Fragen beantwortet haben.</p><p>Das Programm "
            "erstellt dann eine Datei, die uns bei der Fehlersuche hilft. Senden Sie uns diese "
            "Datei bitte per E-Mail an <tt>%1</tt> zu oder Faxen Sie sie uns einen Ausdruck an "
            "die Nummer <tt>%2</tt>. Ohne diese Datei können wir Fehlermeldungen leider nicht "
            "bearbeiten.</p><p>Wir bitten Sie, die Fragen möglichst detailliert zu "
            "beantworten.</p><p>Aktuelle Programmversion: <b>%3</b></p></qt>")
            .arg(config->emailReportTo().toHtmlEscaped(), config->faxReportTo().toHtmlEscaped(),
                 KpApplicationConfig::version()),
        page);
    second->setWordWrap(true);
    layout->addWidget(second);
    layout->addStretch();
    addPage(page, pageTitle(tr("Assistent for problems with %1</h3>").arg(program),
                            tr("Assistent für Probleme mit %1</h3>").arg(program)));
}

void KpBugReportAssistant::addGeneralPage()
{
    const QString program = KpApplicationConfig::instance()->programName();
    QWidget* page = newPage("_General");
    QVBoxLayout* layout = new QVBoxLayout(page);
    placeItem(this, page, layout,
              new MultipleChoice("client_restart", 7,
                                 tr2("Does the problem occur after a restart of %1?",
                                     "@Können Sie das Problem auch nach einem Neustart von %1 "
                                     "reproduzieren?")
                                     .arg(program),
                                 page));
    placeItem(this, page, layout,
              new MultipleChoice("machine_restart", 15,
                                 tr2("Does the problem occur after a reboot of the system?",
                                     "@Tritt das Problem auch nach einem Neustart des Rechners "
                                     "auf?"),
                                 page));
    placeItem(this, page, layout,
              new MultipleChoice("other_machine", 15,
                                 tr2("Does the problem occur on other machines as well?",
                                     "@Tritt das Problem auch auf anderen Maschinen auf?"),
                                 page));
    layout->addStretch();
    addPage(page,
            pageTitle(tr("General questions</h3>Please answer the following questions to help us "
                         "locating the problem easier."),
                      tr("Allgemeine Fragen</h3>Bitte beantworten Sie zunächst vollständig diese "
                         "Fragen, erfahrungsgemäß lassen sich so Probleme schneller eingrenzen.")));
    myGeneral = page;
}

void KpBugReportAssistant::addClassificationPage()
{
    QWidget* page = newPage("_Classification");
    QGridLayout* grid = new QGridLayout(page);
    grid->setContentsMargins(5, 5, 5, 5);
    const struct
    {
        const char* key;
        int bit;
        const char* english;
        const char* german;
        int row;
        int column;
    } classes[] = {
        {"NetXmission", NetXmission, "ne&twork/transmission", "@Ne&tzwerk/Übertragung", 0, 0},
        {"CDBurning", CDBurning, "&burn CD", "@&CD brennen", 0, 1},
        {"ImageDisplay", ImageDisplay, "&view picture", "@B&ildanzeige", 1, 0},
        {"DiaShow", DiaShow, "&slideshow", "@&Diashow", 1, 1},
        {"OrderView", OrderView, "&order/shopping cart", "@&Bestellung/Warenkorb", 2, 0},
        {"ImageManipulation", ImageManipulation, "&edit picture", "@Bildbearbeitun&g", 2, 1},
        {"AlbumAdmin", AlbumAdmin, "&manage albums", "@Alben&verwaltung", 3, 0},
        {"ProgramCrash", ProgramCrash, "&program crashed", "@Programmabst&urz", 4, 0},
        {"Unspecific", Unspecific, "o&ther problems", "@S&onstige Probleme", 4, 1},
    };
    classificationBoxes.clear();
    for (const auto& c : classes) {
        bugCategory.insert(QString::fromLatin1(c.key), c.bit);
        QCheckBox* box = new QCheckBox(tr2(c.english, c.german), page);
        box->setObjectName(QString::fromLatin1(c.key));
        box->setChecked(false);
        grid->addWidget(box, c.row, c.column);
        connect(box, &QCheckBox::toggled, this, &KpBugReportAssistant::noteClassification);
        classificationBoxes << box;
    }
    const QString max = QString::number(maxCategories());
    addPage(page,
            pageTitle(tr("Classification</h3>Please mark up to %1 classes of problems that fit "
                         "your case.")
                          .arg(max),
                      tr("Klassifizierung</h3>Markieren Sie bitte bis zu %1 Problemklassen, die "
                         "in Ihrem Falle zutreffen.")
                          .arg(max)));
    myClassification = page;
}

namespace {

struct DescriptionPage
{
    const char* suffix;
    const char* headingEnglish;
    const char* headingGerman;
    const char* messageName;
    const char* descriptionName;
    const char* descriptionEnglish;
    const char* descriptionGerman;
    const char* hintEnglish;
    const char* hintGerman;
};

const char* const sameHintEnglish =
    "The description has to be so accurate that we can reapeat the problem.";
const char* const sameHintGerman =
    "@Die Beschreibung sollte so genau sein, daß wir das Problem nachvollziehen können.";

} // namespace

// The shared form of the description pages: an optional error message, then the description.
static QWidget* descriptionPage(KpBugReportAssistant* assistant, QWidget* page,
                                const DescriptionPage& d, const QString& messageQuestion)
{
    QVBoxLayout* layout = new QVBoxLayout(page);
    FreeText* message = new FreeText(d.messageName, messageQuestion, page);
    message->minLength = 0;
    placeItem(assistant, page, layout, message);
    FreeText* description = new FreeText(
        d.descriptionName, KpTR::TRANSLATE(KpBugReportAssistant::tr(d.descriptionEnglish),
                                           KpBugReportAssistant::tr(d.descriptionGerman)),
        page);
    const QString hint = d.hintEnglish ? KpTR::TRANSLATE(KpBugReportAssistant::tr(d.hintEnglish),
                                                         KpBugReportAssistant::tr(d.hintGerman))
                                       : QString();
    placeItem(assistant, page, layout, description, hint, 1);
    return page;
}

namespace {
QString errorMessageQuestion()
{
    return tr2("Please write down the error message, if any has been shown.",
               "@Wenn eine Fehlermeldung angezeigt wurde, wie lautete sie genau?");
}
} // namespace

void KpBugReportAssistant::addDetailsPage()
{
    const DescriptionPage d{"_Details", nullptr, nullptr, "unspecific_msg", "unspecific_desc",
                            "Please describe the error in detail. Especially of interest to us "
                            "are the steps you took.",
                            "@Beschreiben Sie den Fehler bitte so genau wie möglich, inbesondere "
                            "auch welche Schritte dahin führen.",
                            nullptr, nullptr};
    QWidget* page = descriptionPage(this, newPage(d.suffix), d, errorMessageQuestion());
    addPage(page, pageTitle(tr("Other Problems</h3>You selected <i>other problems</i>; please "
                               "describe those in detail."),
                            tr("Sonstige Probleme</h3>Sie haben u.a. <i>Sonstige Probleme</i> "
                               "markiert; beschreiben Sie diese bitte so genau wie möglich.")));
    myDetails = page;
}

void KpBugReportAssistant::addImageDisplayPage()
{
    const DescriptionPage d{"_fullscreen", nullptr, nullptr, "fullscreen_msg", "fullscreen_desc",
                            "Please describe the error in detail. Especially of interest to us "
                            "are the steps you took.",
                            "@Beschreiben Sie bitte den Fehler in der Vollbildansicht genau, "
                            "insbesondere auch die einzelnen Schritte, die dahin führen.",
                            sameHintEnglish, sameHintGerman};
    QWidget* page = descriptionPage(this, newPage(d.suffix), d, errorMessageQuestion());
    addPage(page, pageTitle(tr("Full screen</h3>"), tr("Vollbildanzeige</h3>")));
    myFullScreen = page;
}

void KpBugReportAssistant::addDiaShowPage()
{
    const DescriptionPage d{"_diashow", nullptr, nullptr, "diashow_msg", "diashow_desc",
                            "Please describe in detail how the error during the slideshow "
                            "occured.",
                            "@Beschreiben Sie bitte möglichst genau, welcher Fehler in der "
                            "Diashow aufgetreten ist.",
                            sameHintEnglish, sameHintGerman};
    QWidget* page = descriptionPage(this, newPage(d.suffix), d, errorMessageQuestion());
    addPage(page, pageTitle(tr("Slideshow</h3>"), tr("Diashow</h3>")));
    myDiaShow = page;
}

void KpBugReportAssistant::addShoppingCartPage()
{
    const DescriptionPage d{"_cart", nullptr, nullptr, "cart_msg", "cart_desc",
                            "Please describe in detail how the error using the shopping cart "
                            "occured.",
                            "@Beschreiben Sie bitte möglichst genau, welcher Fehler im Warenkorb "
                            "aufgetreten ist.",
                            sameHintEnglish,
                            "Die Beschreibung sollte so genau sein, daß wir das Problem "
                            "nachvollziehen können."};
    QWidget* page = descriptionPage(this, newPage(d.suffix), d, errorMessageQuestion());
    addPage(page, pageTitle(tr("Shopping cart / Order view</h3>"),
                            tr("Warenkorb / Bestellansicht</h3>")));
    myCart = page;
}

void KpBugReportAssistant::addImageManipPage()
{
    const DescriptionPage d{"_manip", nullptr, nullptr, "manip_msg", "manip_desc",
                            "Please describe the error in detail. Especially of interest to us "
                            "are the steps you took.",
                            "@Beschreiben Sie bitte den Fehler in der Bildbearbeitung möglichst "
                            "genau, insbesondere die einzelnen Schritte, die:dahin führen.",
                            sameHintEnglish, sameHintGerman};
    QWidget* page = descriptionPage(this, newPage(d.suffix), d, errorMessageQuestion());
    addPage(page, pageTitle(tr("Edit picture</h3>"), tr("Bildbearbeitung</h3>")));
    myManip = page;
}

void KpBugReportAssistant::addAlbumPage()
{
    const DescriptionPage d{"_album", nullptr, nullptr, "manip_msg", "album_desc",
                            "Please describe the error using the album view in detail. "
                            "Especially of interest to us are the steps you took.",
                            "@Beschreiben Sie bitte den Fehler in der Albumansicht möglichst "
                            "genau, insbesondere die einzelnen Schritte, die:dahin führen.",
                            "If you changed your settings, please restart the program first.",
                            "@Wenn Sie in unter <i>Extras->Einstellungen->Verzeichnis</i> etwas "
                            "geändert haben, sollten Sie zuerst das Programm neu starten."};
    QWidget* page = descriptionPage(this, newPage(d.suffix), d, errorMessageQuestion());
    addPage(page, pageTitle(tr("Manage album</h3>"), tr("Albenverwaltung</h3>")));
    myAlbum = page;
}

void KpBugReportAssistant::addProgramCrashPage()
{
    const DescriptionPage d{
        "_crash", nullptr, nullptr, "crash_msg", "crash_seq",
        "Please describe your clicks which resulted in the crash:",
        "@Beschreiben Sie bitte exakt die Abfolge von Clicks, die zum Absturz geführt hat:",
        "There are different ways to the same goal. Errors occour only at one of these ways, "
        "because of that we need en exact description what you did to trigger the error.",
        "Häufig kann man auf verschiedenen Wegen ans gleiche Ziel kommen, Fehler treten aber nur "
        "auf einem dieser Wege auf Deshalb brauchen wir die genaue Abfolge, die bei Ihnen zum "
        "Auftreten des Fehlers geführt hat."};
    QWidget* page = descriptionPage(
        this, newPage(d.suffix), d,
        tr2("If there was an error message before the crash what was the message?",
            "@Falls es vor dem Absturz eine Fehlermeldung gab, wie lautete diese genau?"));
    addPage(page, pageTitle(tr("Program crash</h3>"), tr("Programabsturz</h3>")));
    myCrash = page;
}

QString KpBugReportAssistant::proxyTip() const
{
    KpConfig* settings = KpConfig::instance();
    const QString choice = settings->httpProxyChoice();
    QString setting;
    if (choice == QLatin1String("no"))
        setting = tr2("No proxy", "@Keinen Proxy benutzen");
    else if (choice == QLatin1String("sys"))
        setting = tr2("Choose system proxy", "@System Proxy benutzen");
    else if (choice == QLatin1String("my"))
        setting = tr2("Use own proxy: %1 on port %2", "@Eigenen Proxy benutzen: %1 Port %2")
                      .arg(proxyWithoutCredentials(settings->httpProxy()).toHtmlEscaped(),
                           settings->httpProxyPort().toHtmlEscaped());
    else
        setting = tr2("Oops: the configuration just broke!", "@Oops: KpConfig kaputt!");
    return tr2("Please check your network settings if it is setup like <i>%1</i>",
               "Unter <i>Extras->Einstellungen->Netzwerk</i> haben Sie <i>%1</i> eingestellt. "
               "Überprüfen Sie bitte, ob das korrekt ist.")
        .arg(setting);
}

void KpBugReportAssistant::addNetworkPage()
{
    QWidget* page = newPage("_Network");
    QVBoxLayout* layout = new QVBoxLayout(page);
    placeItem(this, page, layout,
              new MultipleChoice("firewall", 7,
                                 tr2("Is your computer located behind a firewall?",
                                     "@Befindet sich Ihr Rechner hinter einer Firewall?"),
                                 page),
              tr2("If yes, maybe the firewall blocks the direct access, then you have to use a "
                  "proxy for uploading pictures.",
                  "Falls ja, könnte die Firewall den direkten Zugriff blockieren und sie müssten "
                  "einen Proxy benutzen, um Bilder hochzuladen."));
    placeItem(this, page, layout,
              new MultipleChoice("proxy", 7,
                                 tr2("Do you use a proxy for world wide web access?",
                                     "@Benutzen Sie einen Proxy, um ins World Wide Web zu gehen?"),
                                 page),
              proxyTip());
    placeItem(this, page, layout,
              new SelectOrEdit("link",
                               tr2("How you are connected t the internet?",
                                   "@Wie sind Sie ans Internet angebunden?"),
                               choiceList("- Please choose or edit - #SEP#mobile phone#SEP#analog "
                                          "modem#SEP#ISDN#SEP#DSL#SEP#leased line #SEP#LAN "
                                          "(Company or University net)'",
                                          "@- Bitte auswählen oder editieren -#SEP#Handy#SEP#"
                                          "Analoges Modem#SEP#ISDN#SEP#DSL#SEP#Standleitung#SEP#"
                                          "LAN (Firmen- o. Univeritätsnetz)"),
                               page),
              tr2("Should your connection type not be listed, please describe it in the input "
                  "field.",
                  "@Sollten Ihre Anbindung nicht aufgelistet sein, tragen Sie sie bitte in dieses "
                  "Eingabefeld ein."));
    placeItem(this, page, layout,
              new SelectOrEdit(
                  "provider",
                  tr2("Which internet provider do you use?", "@Welchen Internet-Provider haben Sie?"),
                  choiceList("- Please choose or edit -#SEP#AOL#SEP#T-Online#SEP#Freenet#SEP#"
                             "Tiscali#SEP#Arcor#SEP#1&1#SEP#HanseNet#SEP#EWEtel#SEP#SpaceNet#SEP#"
                             "AT&T#SEP#Cable & Wireless#SEP#COLT#SEP#EasyNet#SEP#QSC#SEP#PSInet#"
                             "SEP#Telefonica#SEP#VIA Net.works",
                             "@- Bitte auswählen oder editieren -#SEP#AOL#SEP#T-Online#SEP#"
                             "Freenet#SEP#Tiscali#SEP#Arcor#SEP#1&1#SEP#HanseNet#SEP#EWEtel#SEP#"
                             "SpaceNet#SEP#AT&T#SEP#Cable & Wireless#SEP#COLT#SEP#EasyNet#SEP#QSC#"
                             "SEP#PSInet#SEP#Telefonica#SEP#VIA Net.works"),
                  page),
              tr2("If your Internet provider is not listed, please enter the name in the input "
                  "field.",
                  "@Wenn Sie bei einem nicht hier aufgelisteten Provider sind, tragen Sie Ihren "
                  "bitte in dieses Eingabefeld ein."));
    placeItem(this, page, layout,
              new SelectOrEdit("ip_number",
                               tr2("Which IP-number do you have?", "@Welche IP-Nummer haben Sie?"),
                               QStringList{QString()} + ipAddressChoices(), page));
    layout->addStretch();
    addPage(page, pageTitle(tr("Questions about your network</h3>"),
                            tr("Fragen zum Netzwerk</h3>")));
    myNetwork = page;
}

void KpBugReportAssistant::addCDBurnerPage()
{
    QWidget* page = newPage("_burner");
    QVBoxLayout* layout = new QVBoxLayout(page);
    placeItem(this, page, layout,
              new SelectOrEdit("burner_type",
                               tr2("Which CD writer do you use?", "@Welchen CD-Brenner benutzen Sie?"),
                               choiceList(" - Please choose or enter -#SEP#Sony#SEP#Philips#SEP#"
                                          "Mitsumi#SEP#Goldstar'",
                                          "@- Bitte auswählen oder eingeben -#SEP#Sony#SEP#"
                                          "Philips#SEP#Mitsumi#SEP#Goldstar"),
                               page),
              tr2("Only manufacturers are listed here. Please state the exakt identification of "
                  "your CD Writer.",
                  "@Hier sind nur Hersteller aufgelistet, bitte fügen Sie die genaue "
                  "Modellbezeichnung Ihres Brenners ein."));
    placeItem(this, page, layout,
              new MultipleChoice("burner_recognized", 7,
                                 tr2("Has your CD writer been identified by the software?",
                                     "@Wird Ihr CD-Brenner von der Software erkannt?"),
                                 page));
    placeItem(this, page, layout,
              new MultipleChoice("burner_works", 7,
                                 tr2("Can you burn CDs with other software?",
                                     "@Können Sie mit einem anderen Programm CDs brennen?"),
                                 page));
    placeItem(this, page, layout,
              new FreeText("burner_failure",
                           tr2("Please describe the error:",
                               "@Beschreiben Sie bitte den Fehler möglichst genau:"),
                           page));
    addPage(page, pageTitle(tr("Questions about your CD writer</h3>"),
                            tr("Fragen zum CD-Brenner</h3>")));
    myBurner = page;
}

QString KpBugReportAssistant::systemAnswer()
{
    KpApplicationConfig* c = KpApplicationConfig::instance();
    return answerOfRows({
        {QStringLiteral("version: "), shown(KpApplicationConfig::version())},
        {QStringLiteral("plugins: "), shown(KpPlugin::nameList().join(QStringLiteral(" / ")))},
        {QStringLiteral("designID: "), QString::number(c->designID())},
        {QStringLiteral("programName: "), shown(c->programName())},
        {QStringLiteral("keyAccountName: "), shown(c->keyAccountName())},
        {QStringLiteral("keyAccount: "), shown(c->keyAccount())},
        {QStringLiteral("keyAccountCustomer: "), shown(c->keyAccountCustomer())},
        {QStringLiteral("distribution: "), shown(c->distribution())},
        {QStringLiteral("Platform: "), shown(KpPlatformIndependent::osName())},
        {QStringLiteral("Currency: "), shown(c->currency())},
        {QStringLiteral("varnServiceUrlHttp: "), shown(c->varnServiceUrlHttp())},
        {QStringLiteral("varnServiceUrlHttps: "), shown(c->varnServiceUrlHttps())},
        {QStringLiteral("varnServiceUrlUpload: "), shown(c->varnServiceUrlUpload())},
        {QStringLiteral("sileServiceUrl: "), shown(c->sileServiceUrl())},
        {QStringLiteral("Compile-DateTime:"),
         QStringLiteral(" " __DATE__ " " __TIME__)},
    });
}

QString KpBugReportAssistant::configAnswer()
{
    KpConfig* s = KpConfig::instance();
    return answerOfRows({
        {QStringLiteral("numberOfProgramLaunches: "), QString::number(s->numberOfProgramLaunches())},
        {QStringLiteral("rootDirectory: "), shown(s->rootDirectory())},
        {QStringLiteral("imageDirectory: "), shown(s->imageDirectory())},
        {QStringLiteral("albumDirectory: "), shown(s->albumDirectory())},
        {QStringLiteral("thumbsDirectory: "), shown(s->thumbsDirectory())},
        {QStringLiteral("imageInfoDirectory: "), shown(s->imageInfoDirectory())},
        {QStringLiteral("cdImageDirectory: "), shown(KpConfig::cdImageDirectory())},
        {QStringLiteral("photoFunDirectory: "), shown(s->photoFunDirectory())},
        {QStringLiteral("photoFunCategoriesDirectory: "), shown(s->photoFunCategoriesDirectory())},
        {QStringLiteral("photoFunTemplatesDirectory: "), shown(s->photoFunTemplatesDirectory())},
        {QStringLiteral("photoFunThumbnailsDirectory: "), shown(s->photoFunThumbnailsDirectory())},
        {QStringLiteral("startingDirectory: "), shown(s->startingDirectory())},
        {QStringLiteral("initialDirectory: "), shown(s->initialDirectory())},
        {QStringLiteral("currentLeftAlbum: "), shown(s->currentLeftAlbum())},
        {QStringLiteral("lastDirectory: "), shown(s->lastDirectory())},
        {QStringLiteral("currentAlbum: "), shown(s->currentAlbum())},
        {QStringLiteral("httpProxy: "), shown(proxyWithoutCredentials(s->httpProxy()))},
        {QStringLiteral("httpCompleteProxy: "), shown(proxyWithoutCredentials(s->httpCompleteProxy()))},
        {QStringLiteral("httpProxyPort: "), shown(s->httpProxyPort())},
        {QStringLiteral("httpProxyChoice: "), shown(s->httpProxyChoice())},
        {QStringLiteral("proxyUserID: "), setOrNot(s->proxyUserID())},
        {QStringLiteral("proxyPasswd: "), setOrNot(s->proxyPasswd())},
        {QStringLiteral("serverURL: "), shown(s->serverURL())},
        {QStringLiteral("DTD_URL: "), shown(s->DTD_URL())},
    });
}

void KpBugReportAssistant::addSystemPage()
{
    QWidget* page = newPage("_System");
    QVBoxLayout* layout = new QVBoxLayout(page);
    const QString hint = tr2("Should %1 %2 not be listed, please select the nearest entry and "
                             "change it.",
                             "@Sollte %1 %2 nicht aufgelistet sein, wählen Sie bitte den "
                             "nächstgelegenen Eintrag und ändern ihn ab.");
    placeItem(this, page, layout,
              new SelectOrEdit("machine",
                               tr2("What kind of computer do you use",
                                   "@Was für einen Rechner benutzen Sie"),
                               choiceList("- Please select or enter name - #SEP#Notebook#SEP#"
                                          "Desktop Computer",
                                          "@- Bitte auswählen oder eingeben -#SEP#Notebook#SEP#"
                                          "Desktop Computer"),
                               page),
              hint.arg(tr2("Your", "@Ihr"), tr2("system", "@Rechner")));
    // The choices name this computer's system as it reports itself; the customer may type another.
    QStringList systems{tr2("- Please choose or type - ", "- Bitte auswählen oder eingeben -")};
    for (const QString& system : operatingSystemChoices())
        if (!systems.contains(system))
            systems << system;
    placeItem(this, page, layout,
              new SelectOrEdit("system",
                               tr2("Which version of operating system do you use?",
                                   "@Welche Betriebssystemvariante benutzen Sie?"),
                               systems, page),
              hint.arg(tr2("Your", "@Ihre"), tr2("version of system", "@Systemversion")));
    placeItem(this, page, layout,
              new AutoAnswer("versions",
                             tr2("Automatic: programm- and configuration versions.",
                                 "@Automatisch: Programm- und Konfigurationsversionen."),
                             systemAnswer(), page),
              QString(), 0, false);
    layout->addStretch();
    addPage(page, pageTitle(tr("Hardware, Operating System and Client Version</h3>"),
                            tr("Rechner, Betriebssytem und Programmversion</h3>")));
    mySystem = page;
}

void KpBugReportAssistant::addConfigPage()
{
    QWidget* page = newPage("_Config");
    QVBoxLayout* layout = new QVBoxLayout(page);
    placeItem(this, page, layout,
              new AutoAnswer("versions",
                             tr2("Automatic: configurations.", "@Automatisch: Programmeinstellungen."),
                             configAnswer(), page),
              QString(), 0, false);
    layout->addStretch();
    addPage(page, pageTitle(tr("Configurations</h3>"), tr("Programmeinstellungen</h3>")));
    myConfig = page;
}

QLineEdit* KpBugReportAssistant::labeledLineEdit(QWidget* parent, const QString& label,
                                                 const QString& mark, QGridLayout* grid, int row,
                                                 int column, int lastColumn)
{
    QLabel* text = new QLabel(mark + label, parent);
    QLineEdit* edit = new QLineEdit(parent);
    edit->setMinimumWidth(150);
    text->setBuddy(edit);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setTextFormat(Qt::PlainText);
    grid->addWidget(text, row, column);
    if (lastColumn != -1)
        grid->addWidget(edit, row, column + 1, 1, lastColumn - column);
    else
        grid->addWidget(edit, row, column + 1);
    return edit;
}

void KpBugReportAssistant::addContactPage()
{
    QWidget* page = newPage("_Contact");
    QGridLayout* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("ContactLayout"));
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setRowStretch(5, 1);

    const QRegularExpression names(QRegularExpression::anchoredPattern(QStringLiteral("\\D+")));
    const QRegularExpression numbers(QRegularExpression::anchoredPattern(QStringLiteral("\\d*")));
    const QRegularExpression mail(QRegularExpression::anchoredPattern(QStringLiteral(".*@.*")));
    const Contact& must = Contact::mustFields();
    auto field = [&](const char* english, const char* german, const QString& mark, int row,
                     int column, int lastColumn, const QRegularExpression* pattern) {
        QLineEdit* edit =
            labeledLineEdit(page, tr2(english, german), mark, grid, row, column, lastColumn);
        if (pattern)
            edit->setValidator(new QRegularExpressionValidator(*pattern, this));
        return edit;
    };
    connect(field("&Firstname", "@&Vorname", must.firstName, 0, 0, -1, &names),
            &QLineEdit::textChanged, contact, &Contact::setFirstName);
    connect(field("&Lastname", "@&Nachname", must.lastName, 0, 2, -1, &names),
            &QLineEdit::textChanged, contact, &Contact::setLastName);
    connect(field("&Street and no.", "@&Straße, Nr.", must.street, 1, 0, 3, nullptr),
            &QLineEdit::textChanged, contact, &Contact::setStreet);
    connect(field("&Zipcode", "@&PLZ", must.zip, 2, 0, -1, nullptr), &QLineEdit::textChanged,
            contact, &Contact::setZip);
    connect(field("&City", "@&Ort", must.city, 2, 2, -1, nullptr), &QLineEdit::textChanged,
            contact, &Contact::setCity);
    connect(field("&Phone", "@&Telefon", must.phone, 3, 0, -1, &numbers), &QLineEdit::textChanged,
            contact, &Contact::setPhone);
    connect(field("&Fax", "@&Fax", must.fax, 3, 2, -1, &numbers), &QLineEdit::textChanged,
            contact, &Contact::setFax);
    connect(field("&Email", "@&E-Mail", must.email, 4, 0, -1, &mail), &QLineEdit::textChanged,
            contact, &Contact::setEmail);
    connect(field("Email repeated", "@E-Mail Prüfung", QString(), 4, 2, -1, &mail),
            &QLineEdit::textChanged, emailRepeat, &TextVar::set);
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &KpBugReportAssistant::validateContact);

    addPage(page, pageTitle(tr("Contact</h3>Please fill in your postal adress and the way we "
                               "should get in touch with you (e.g. email or phone) for further "
                               "questions."),
                            tr("Kontaktdaten</h3>Geben Sie hier bitte Ihre Postanschrift und für "
                               "eventuelle Nachfragen die von Ihnen bevorzugte "
                               "Kontaktmöglichkeit (Telefon, Fax o. E-Mail) an.")));
    myContact = page;
}

void KpBugReportAssistant::addSubmissionPage()
{
    QWidget* page = newPage("_Submit");
    KpSafeTextBrowser* view = new KpSafeTextBrowser(page);
    view->setObjectName(QStringLiteral("report"));
    view->setReadOnly(true);
    QPushButton* print = new QPushButton(tr2("&Print...", "@&Drucken..."), page);
    print->setObjectName(QStringLiteral("print"));
    QPushButton* save = new QPushButton(tr2("&Save...", "@S&peichern..."), page);
    save->setObjectName(QStringLiteral("save"));
    connect(print, &QPushButton::clicked, this, &KpBugReportAssistant::submitButtonPrint);
    connect(save, &QPushButton::clicked, this, &KpBugReportAssistant::submitButtonSave);

    QHBoxLayout* row = new QHBoxLayout(page);
    row->addWidget(view, 10);
    QVBoxLayout* buttons = new QVBoxLayout;
    buttons->addStretch(10);
    buttons->addWidget(print);
    buttons->addSpacing(10);
    buttons->addWidget(save);
    buttons->addStretch(10);
    row->addLayout(buttons);

    addPage(page, pageTitle(tr("Problem report</h3>You can check your report and <i>print</i> or "
                               "<i>save</i> it."),
                            tr("Problembericht</h3>Sie k&ouml;nnen den gerade erstellten Bericht "
                               "noch einmal in seiner Gesamtheit pr&uuml;fen, und "
                               "<i>ausdrucken</i> oder <i>abspeichern</i>.")));
    mySubmission = page;
}

// ---------------------------------------------------------------------------------------------
// navigation and validation

bool KpBugReportAssistant::appropriate(QWidget* page) const
{
    const QList<QPair<QWidget*, int>> conditional = {
        {myDetails, Unspecific},     {myNetwork, NetXmission},        {myBurner, CDBurning},
        {myFullScreen, ImageDisplay}, {myDiaShow, DiaShow},            {myCart, OrderView},
        {myManip, ImageManipulation}, {myAlbum, AlbumAdmin},           {myCrash, ProgramCrash}};
    for (const auto& entry : conditional) {
        if (entry.first && entry.first == page)
            return (categories & entry.second) != 0;
    }
    return indexOf(page) >= 0;
}

void KpBugReportAssistant::showPage(QWidget* page)
{
    if (page && page == mySubmission) {
        myShownReport = html();
        if (QTextEdit* view = reportView())
            view->setHtml(myShownReport);
        reportSubmitted = false;
        setFinishEnabled(page, false);
    } else if (page && page == myContact) {
        validateContact(QString());
    } else if (page && page == myClassification) {
        setNextEnabled(page, classificationValid);
    } else if (page) {
        setNextEnabled(page, allAnswersValid(page));
    }
    KpWizardCompat::showPage(page);
}

bool KpBugReportAssistant::allAnswersValid(QWidget* page) const
{
    if (!page)
        return true;
    const QList<Question*> items = page->findChildren<Question*>();
    for (const Question* item : items) {
        if (!item->isValid())
            return false;
    }
    return true;
}

void KpBugReportAssistant::validateQuestions()
{
    QWidget* page = currentPage();
    if (page)
        setNextEnabled(page, allAnswersValid(page));
}

void KpBugReportAssistant::noteClassification(bool)
{
    const int max = maxCategories();
    int count = 0;
    bool stopped = false;
    for (QCheckBox* box : qAsConst(classificationBoxes)) {
        const int bit = bugCategory.value(box->objectName());
        if (box->isChecked()) {
            if (++count > max) {
                stopped = true;
                break;
            }
            categories |= bit;
        } else {
            categories &= ~bit;
        }
    }
    classificationValid = !stopped && count >= 1 && count <= max;
    if (myClassification)
        setNextEnabled(myClassification, classificationValid);
}

void KpBugReportAssistant::validateContact(const QString&)
{
    bool valid = true;
    if (myContact) {
        for (QLineEdit* edit : myContact->findChildren<QLineEdit*>()) {
            if (!edit->hasAcceptableInput()) {
                valid = false;
                break;
            }
        }
    }
    if (valid && !contact->isValid())
        valid = false;
    if (valid && !contact->email.isEmpty() && contact->email != emailRepeat->value())
        valid = false;
    if (myContact)
        setNextEnabled(myContact, valid);
}

// ---------------------------------------------------------------------------------------------
// the report

void KpBugReportAssistant::collectReport()
{
    QDomDocument document(QStringLiteral("errorreport"));
    QDomElement root = document.createElement(QStringLiteral("questions"));
    document.appendChild(root);
    const QList<Question*> items = findChildren<Question*>();
    for (const Question* item : items)
        root.appendChild(document.importNode(item->toDOM(), true));
    report = document;
}

QString KpBugReportAssistant::html()
{
    collectReport();
    KpApplicationConfig* config = KpApplicationConfig::instance();
    QDomDocument document;
    QDomElement htmlElement = document.createElement(QStringLiteral("html"));
    document.appendChild(htmlElement);
    // The saved report is UTF-8; say so for the browser that opens it.
    QDomElement head = document.createElement(QStringLiteral("head"));
    QDomElement meta = document.createElement(QStringLiteral("meta"));
    meta.setAttribute(QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
    meta.setAttribute(QStringLiteral("content"), QStringLiteral("text/html; charset=utf-8"));
    head.appendChild(meta);
    htmlElement.appendChild(head);
    QDomElement body = document.createElement(QStringLiteral("body"));
    htmlElement.appendChild(body);

    QDomElement heading = document.createElement(QStringLiteral("h1"));
    heading.appendChild(document.createTextNode(
        tr2("error report for %1", "@Problembericht für %1").arg(config->programName())));
    body.appendChild(heading);

    const QDateTime now = KpClock::now().toLocalTime();
    QDomElement reported = document.createElement(QStringLiteral("p"));
    reported.appendChild(document.createTextNode(
        tr2("reported on %1 at %2 by", "@Erstellt am %1 um %2 von")
            .arg(now.date().toString(Qt::TextDate), now.time().toString(Qt::TextDate))));
    reported.appendChild(document.importNode(contact->htmlTable(), true));
    body.appendChild(reported);

    QDomElement send = document.createElement(QStringLiteral("p"));
    send.appendChild(document.createTextNode(
        tr2("Send this report by email to %1 or send a fax to %2.",
            "@Diesen Bericht bitte per E-Mail an %1 oder per Fax an %2 schicken.")
            .arg(config->emailReportTo(), config->faxReportTo())));
    body.appendChild(send);

    // The problem classes ticked on the classification page, by their labels.
    QStringList chosen;
    for (QCheckBox* box : std::as_const(classificationBoxes)) {
        if (box->isChecked())
            chosen << box->text().remove(QLatin1Char('&'));
    }
    if (!chosen.isEmpty()) {
        QDomElement classes = document.createElement(QStringLiteral("p"));
        classes.appendChild(document.createTextNode(tr2("Classes of the problem:", "@Problemklassen:")));
        classes.appendChild(document.createElement(QStringLiteral("br")));
        QDomElement bold = document.createElement(QStringLiteral("b"));
        bold.appendChild(document.createTextNode(chosen.join(QStringLiteral(", "))));
        classes.appendChild(bold);
        body.appendChild(classes);
    }

    for (QDomElement question = report.documentElement().firstChildElement(QStringLiteral("question"));
         !question.isNull(); question = question.nextSiblingElement(QStringLiteral("question"))) {
        const QString answer = question.firstChildElement(QStringLiteral("answer")).text();
        if (answer.isEmpty())
            continue;
        QDomElement paragraph = document.createElement(QStringLiteral("p"));
        paragraph.appendChild(
            document.createTextNode(question.firstChildElement(QStringLiteral("ask")).text()));
        paragraph.appendChild(document.createElement(QStringLiteral("br")));
        QDomDocument markup;
        if (question.attribute(QStringLiteral("type")) == QLatin1String("autoanswer")
            && markup.setContent(answer)) {
            paragraph.appendChild(document.importNode(markup.documentElement(), true));
        } else {
            QDomElement bold = document.createElement(QStringLiteral("b"));
            bold.appendChild(document.createTextNode(answer));
            paragraph.appendChild(bold);
        }
        body.appendChild(paragraph);
    }
    return document.toString(1);
}

QTextEdit* KpBugReportAssistant::reportView() const
{
    return mySubmission ? mySubmission->findChild<QTextEdit*>(QStringLiteral("report")) : nullptr;
}

void KpBugReportAssistant::submitButtonPrint()
{
    QTextEdit* view = reportView();
    if (!view)
        return;
    // Only a report that went to the printer counts as handed in: a cancelled print dialog, a
    // paper too small for a line or a printer that cannot be opened leave Finish as it was.
    ReportPrinting printing(this, view);
    if (printing.print(QString()))
        reportSubmitted = true;
    setFinishEnabled(mySubmission, reportSubmitted);
}

void KpBugReportAssistant::submitButtonSave()
{
    if (!reportView())
        return;
    const QString suggested =
        QDir::home().absolutePath() + QStringLiteral("/Problembericht.html");
    const QString filter = QStringLiteral("*.html");
    const QString name = saveFileNameProvider
                             ? saveFileNameProvider(suggested, filter)
                             : QFileDialog::getSaveFileName(nullptr, QString(), suggested, filter);
    if (!name.isEmpty()) {
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(myShownReport.toUtf8());
            file.close();
            if (file.error() == QFileDevice::NoError)
                reportSubmitted = true;
        } else {
            qWarning().noquote() << "KpBugReportAssistant::submitButtonSave --- WARNING: cannot "
                                    "write the report to"
                                 << name;
        }
    }
    setFinishEnabled(mySubmission, reportSubmitted);
}
