/*
 * Reads the application configuration from an XML file into a DOM document and answers typed
 * questions about it: texts, numbers, switches, lists and sub-nodes. Loading parses the file and
 * indexes the root's direct children by tag name; the getters look entries up there and often put
 * in a default when the text is empty. Some getters work out their answer on the first call and
 * keep it in the object, so they don't look at the document again. The panels of portal.xml take a
 * separate path, with a parsed document shared by all instances. A failed load only leaves a load
 * state behind; checkConfiguration is what reports it and stops the program, so it belongs before
 * any code that relies on the settings.
 */
#include "KpApplicationConfig.h"

#include <QHash>

#include "KpCropRatio.h"
#include "KpDeliveryMethods.h"
#include "KpFatal.h"
#include "KpMessageBox.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace {

// Hands out a reference to the pointer itself, so instance, setInstance and the destructor can
// assign through it as well as read it.
KpApplicationConfig*& singleton()
{
    static KpApplicationConfig* config = nullptr;
    return config;
}

// The latest document read of each panel file.  A node handed out earlier stays usable
// after its document is replaced: a node keeps its own part of the tree alive.
QHash<QString, QDomDocument>& portalDocuments()
{
    // The static is built on the first call and outlives the configuration objects, so replacing
    // the instance does not drop the parsed panels.
    static QHash<QString, QDomDocument> documents;
    return documents;
}

// How deep the elements below top nest (its children: 1), walked without recursion; counting
// stops once the depth passes limit.
int elementNesting(const QDomElement& top, int limit)
{
    // Example: top holds a, and a holds b. The walk visits a at depth 1 and b at depth 2 and
    // answers 2. A null or childless top leaves both counters at 0.
    int depth = 0;
    int deepest = 0;
    QDomElement element = top.firstChildElement();
    if (!element.isNull())
        depth = 1;
    // Depth grows by one per step down, so the walk stops with at most limit + 1. With limit 2 and
    // a chain of five elements the answer is 3, which is enough for a caller that only asks
    // whether the limit is passed.
    while (!element.isNull() && deepest <= limit) {
        deepest = qMax(deepest, depth);
        const QDomElement child = element.firstChildElement();
        if (!child.isNull()) {
            element = child;
            ++depth;
            continue;
        }
        // The next sibling of the element or of its nearest ancestor below top.
        while (depth > 0) {
            // Reached when the element has no children. The inner loop climbs until some level has
            // a next sibling; that sibling sits at the level reached, so depth needs no change
            // when moving to it.
            const QDomElement next = element.nextSiblingElement();
            if (!next.isNull()) {
                element = next;
                break;
            }
            // Each climb takes one off depth. At 0 the element is top itself, and stopping there
            // keeps the walk from running on into top's own siblings.
            element = element.parentNode().toElement();
            --depth;
        }
        if (depth == 0)
            break;
    }
    return deepest;
}

// These stand in when the configuration gives no text for the entry; the getters near the end of
// the file convert them with fromLatin1, so they must stay within Latin-1.
const char* const defaultDeveloperModeSequence = "QUIBBLEFOX";
const char* const defaultJokeSequence = "JQVW";
const char* const defaultOrderPasswordPlaceholder = "Vb4Ht8Ln3";

// Reads the file into the document; tells whether it was missing, malformed or read.
KpApplicationConfig::LoadState readInto(const QString& path, QDomDocument& document)
{
    QFile file(path);
    // Missing covers every failure to open the file, not just an absent one: a file without read
    // permission ends here too. The document is left as the caller passed it.
    if (!file.open(QIODevice::ReadOnly))
        return KpApplicationConfig::Missing;
    QString message;
    int line = 0;
    int column = 0;
    // On a parse error the parser fills in message, line and column, which go to the log only. The
    // caller learns no more than Malformed.
    if (!document.setContent(&file, &message, &line, &column)) {
        qWarning().noquote() << "KpApplicationConfig::loadXML WARN Parsing Error XML-File "
                                 + path + " :";
        qWarning().noquote() << QStringLiteral("KpApplicationConfig::loadXML WARM Line %1 Col %2"
                                               "Message: %3")
                                    .arg(line)
                                    .arg(column)
                                    .arg(message);
        return KpApplicationConfig::Malformed;
    }
    return KpApplicationConfig::Loaded;
}

} // namespace

// --- life cycle -------------------------------------------------------------------------

KpApplicationConfig::KpApplicationConfig()
    : QObject(nullptr), myDocument(QStringLiteral("applicationConfig"))
{
    // The path must be set before init, which reads it. There is no QObject parent, so an object
    // made here lives until setInstance replaces it or someone deletes it.
    myFilePath = KpPlatformIndependent::addConfigPath(QStringLiteral("default.xml"));
    init();
}

// Loads a configuration from a path of the caller's choice. The object does not become the one
// instance() answers until it is passed to setInstance.
KpApplicationConfig::KpApplicationConfig(const QString& filePath, QObject* parent)
    : QObject(parent), myDocument(QStringLiteral("applicationConfig")), myFilePath(filePath)
{
    init();
}

KpApplicationConfig::~KpApplicationConfig()
{
    // The holder frees only the list, not the ratios its pointers lead to, so those are deleted
    // first. Pointers handed out by getAspectRatioForName end here.
    if (myAspectRatios)
        qDeleteAll(*myAspectRatios);
    // Clears the shared pointer only if it still means this object. In setInstance the successor
    // is already entered when the former object dies, and an unconditional reset would lose it.
    if (singleton() == this)
        singleton() = nullptr;
}

void KpApplicationConfig::init()
{
    // The order matters: the document is read first, then indexed, and only then can findNode look
    // up the currency, because it searches the index and not the document.
    myLoadState = readInto(myFilePath, myDocument);
    // Emptied first so that no element of an earlier document survives a second call.
    myTopElements.clear();
    for (QDomElement e = myDocument.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        // With a repeated tag the first element in the file wins; later ones of the same name
        // cannot be reached through the index.
        if (!myTopElements.contains(tag))
            myTopElements.insert(tag, e);
    }
    // Only the missing file is logged here, since readInto has already logged a malformed one.
    // Construction carries on in both cases, and myLoadState keeps the result for
    // checkConfiguration.
    if (myLoadState == Missing)
        qDebug().noquote() << "KpApplicationConfig::init --- WARNING: no configuration at"
                           << myFilePath;
    myCurrency = findNode(QStringLiteral("currency"));
}

KpApplicationConfig* KpApplicationConfig::instance()
{
    // The first call creates the object from default.xml, unless setInstance has entered another
    // one before.
    if (!singleton())
        singleton() = new KpApplicationConfig();
    return singleton();
}

// Takes over ownership of config: a later call deletes it. Passing null is allowed and makes the
// next instance() build a default object. References and pointers got from the former instance are
// invalid afterwards.
void KpApplicationConfig::setInstance(KpApplicationConfig* config)
{
    KpApplicationConfig* previous = singleton();
    // The new pointer goes in before the old object is deleted, so the old destructor finds it is
    // no longer the singleton and leaves the entry alone.
    singleton() = config;
    // The comparison keeps a call with the current instance from deleting the very object that has
    // just been entered.
    if (previous && previous != config)
        delete previous;
}

// --- core operations ----------------------------------------------------------------------

bool KpApplicationConfig::loadXML(const QString& name, QDomDocument& document)
{
    // The name is taken relative to the configuration directory; loadXMLFile takes a full path.
    return loadXMLFile(KpPlatformIndependent::addConfigPath(name), document);
}

bool KpApplicationConfig::loadXMLFile(const QString& path, QDomDocument& document)
{
    // Missing and malformed both become false here; a caller who must tell them apart needs the
    // LoadState.
    return readInto(path, document) == Loaded;
}

const QDomElement& KpApplicationConfig::topElement(const QString& name) const
{
    // The function answers a reference, so a miss needs an object that outlives the call; this
    // shared null element serves for that.
    static const QDomElement none;
    const auto found = myTopElements.constFind(name);
    return found == myTopElements.constEnd() ? none : found.value();
}

QDomNode KpApplicationConfig::findDomNode(const QString& name) const
{
    // An unknown name gives a null node. Asking that for children or attributes gives null or
    // empty results again, which is why many getters below chain calls without checking.
    return topElement(name);
}

QString KpApplicationConfig::findNode(const QString& name) const
{
    // A missing element gives a null string and an empty element an empty one; isEmpty() is true
    // for both, so the defaults below apply alike. text() also gathers the text of nested
    // elements.
    const QDomElement& element = topElement(name);
    if (element.isNull())
        return QString();
    return element.text();
}

// Anything that is not a whole decimal number becomes 0: "12" gives 12, "12px" gives 0, and "010"
// gives 10 because the base is fixed. A caller cannot tell a configured 0 from an unreadable text.
int KpApplicationConfig::toInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Collects the findings without showing them, so checkConfiguration decides on log and dialog. An
// empty list means nothing was found.
QStringList KpApplicationConfig::configurationProblems() const
{
    QStringList problems;
    const QString https = varnServiceUrlHttps();
    // The comparison is case-sensitive and also catches an empty address, which does not begin
    // with "https:" either.
    if (!https.startsWith(QLatin1String("https:")))
        problems << KpTR::TRANSLATE(tr("varnServiceUrlHttps is not https: %1"),
                                    tr("@varnServiceUrlHttps ist nicht https: %1!"))
                        .arg(https);
    const QString sile = sileServiceUrl();
    if (!sile.startsWith(QLatin1String("https:")))
        problems << KpTR::TRANSLATE(tr("sileServiceUrl is not https: %1"),
                                    tr("@sileServiceUrl ist nicht https: %1!"))
                        .arg(sile);
    return problems;
}

void KpApplicationConfig::checkConfiguration()
{
    // Must come before the address checks: with nothing loaded they would only report empty
    // addresses and hide the real cause.
    if (myLoadState != Loaded) {
        // Without its configuration the program is no lab's program: no addresses, no
        // edition, no settings store of its own. Say so and stop.
        const QString reason =
            myLoadState == Missing
                ? KpTR::TRANSLATE(tr("The file is missing."), tr("@Die Datei fehlt."))
                : KpTR::TRANSLATE(tr("The file is damaged."), tr("@Die Datei ist beschädigt."));
        // The dialog comes before the stop so that the user learns the path and the reason; the
        // stop itself gets an untranslated text.
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Critical,
            KpTR::TRANSLATE(tr("Configuration error."), tr("@Konfigurationsfehler.")),
            KpPLUGIN::KpMessageText::fill(
                QStringLiteral("%1<br><br>%2<br>%3<br><br>%4"),
                KpTR::TRANSLATE(tr("The application configuration could not be read:"),
                                tr("@Die Anwendungskonfiguration konnte nicht gelesen werden:")),
                myFilePath, reason,
                KpTR::TRANSLATE(tr("Please reinstall the program."),
                                tr("@Bitte installieren Sie das Programm neu."))),
            QMessageBox::Ok, QMessageBox::Ok);
        // Passing both values in one arg call fills the two places in a single pass, so a percent
        // sign in the path is not taken for a placeholder.
        KpFatal::stop(QStringLiteral("KpApplicationConfig::checkConfiguration --- FATAL: "
                                     "application configuration %1: %2")
                          .arg(myLoadState == Missing ? QStringLiteral("missing")
                                                      : QStringLiteral("not well-formed"),
                               myFilePath));
    }

    // Problems found here are only warnings: they are logged on one line, shown in one dialog, and
    // the program goes on.
    const QStringList problems = configurationProblems();
    if (problems.isEmpty())
        return;
    qWarning().noquote() << "KpApplicationConfig::checkConfiguration --- WARNING:"
                         << problems.join(QLatin1String("; "));
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("Configuration problem(s)!"), tr("@Konfigurationsproblem(e)!")),
        KpPLUGIN::KpMessageText::fill(QStringLiteral("%1<br><br>%2"),
                                      KpTR::TRANSLATE(tr("The following problem occured: "),
                                                      tr("@Folgendes Problem ist aufgetreten: ")),
                                      problems.join(QLatin1Char('\n'))),
        QMessageBox::Ok, QMessageBox::Ok);
}

// Answers the named panel from portal.xml, or a null node if the file cannot be read, the panel
// does not exist or it nests too deeply. The last two cases keep the parsed document for further
// calls.
QDomNode KpApplicationConfig::portalButtons(const QString& name) const
{
    // The panels of one start are read from one parse of the file; a file changed since (a
    // new theme, another lab) is read again.
    struct Stamp
    {
        // The path is part of the comparison because another configuration directory can supply a
        // different portal.xml with the same time and size.
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp& other) const
        {
            return path == other.path && modified == other.modified && size == other.size;
        }
    };
    // Static like the document table it describes: both are shared by all instances and must
    // change together.
    static Stamp parsed;
    const QString path = KpPlatformIndependent::addConfigPath(QStringLiteral("portal.xml"));
    const QFileInfo file(path);
    // A size of -1 marks a file that does not exist, which keeps it distinct from an empty file of
    // size 0.
    const Stamp current{path, file.lastModified(), file.exists() ? file.size() : -1};
    QDomDocument document = portalDocuments().value(QStringLiteral("portal.xml"));
    if (document.isNull() || !(current == parsed)) {
        // Copies of a QDomDocument share their content, so a fresh one is needed before parsing;
        // otherwise the new content could go into the tree that earlier nodes belong to.
        document = QDomDocument();
        // Reset before reading, so that a failed read matches no real file and the next call tries
        // again instead of using the old document.
        parsed = Stamp();
        if (!loadXMLFile(path, document))
            return QDomNode();
        // Entered only after a successful read, and the stamp after it, so a matching stamp always
        // belongs to the document in the table.
        portalDocuments().insert(QStringLiteral("portal.xml"), document);
        parsed = current;
    }
    const QDomElement panel = document.documentElement().firstChildElement(name);
    // The limit is checked on every call, not just after parsing, because each panel has its own
    // depth. A panel that was not found counts as 0 and is answered as a null element below.
    if (elementNesting(panel, maxPortalNesting) > maxPortalNesting) {
        qWarning().noquote() << QStringLiteral("KpApplicationConfig::portalButtons --- WARNING: panel \"%1\" "
                                               "of portal.xml nests deeper than %2 levels and is not built.")
                                    .arg(name)
                                    .arg(maxPortalNesting);
        return QDomNode();
    }
    return panel;
}

// The table has a single key, portal.xml, and a new parse replaces the old entry, so the count is
// 0 before the first successful read and 1 after it.
int KpApplicationConfig::portalDocumentCount()
{
    return int(portalDocuments().size());
}

QString KpApplicationConfig::selectAlbumText() const
{
    return KpTR::TRANSLATE(tr("No album selected"), tr("@Kein Album ausgewählt"));
}

int KpApplicationConfig::numberOfRows(const QDomNode& node)
{
    if (node.isNull())
        return 0;
    int rows = 0;
    // Counts direct children only: a row inside another row or inside a different element does not
    // add to the result.
    for (QDomElement row = node.firstChildElement(QStringLiteral("row")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("row")))
        ++rows;
    return rows;
}

// --- identity, language and edition -------------------------------------------------------

int KpApplicationConfig::designID() const
{
    // -1 means that no ID is configured. A text that is present but not a number goes through
    // toInt and gives 0 instead.
    const QString text = raw(QStringLiteral("designID"));
    return text.isEmpty() ? -1 : toInt(text);
}

QString KpApplicationConfig::programName() const
{
    const QString text = raw(QStringLiteral("programname"));
    return text.isEmpty() ? QStringLiteral("UNKNOWN") : text;
}

// The getters in this block put in no default, so a caller must be ready for an empty text.
QString KpApplicationConfig::keyAccountName() const { return raw(QStringLiteral("keyaccountname")); }
QString KpApplicationConfig::keyAccount() const { return raw(QStringLiteral("keyaccount")); }
QString KpApplicationConfig::keyAccountCustomer() const { return raw(QStringLiteral("keyaccountcustomer")); }
QString KpApplicationConfig::partnerID() const { return raw(QStringLiteral("partnerid")); }
QString KpApplicationConfig::distribution() const { return raw(QStringLiteral("distribution")); }
QString KpApplicationConfig::subDistribution() const { return raw(QStringLiteral("subdistribution")); }
QString KpApplicationConfig::country() const { return raw(QStringLiteral("country")); }
QString KpApplicationConfig::language() const { return raw(QStringLiteral("language")); }
QString KpApplicationConfig::qtlanguage() const { return raw(QStringLiteral("qtlanguage")); }

// Without an entry the source language is German, "de".
QString KpApplicationConfig::trSourceLanguage() const
{
    const QString text = raw(QStringLiteral("trsourcelanguage"));
    return text.isEmpty() ? QStringLiteral("de") : text;
}

QString KpApplicationConfig::unitSystem() const
{
    const QString text = raw(QStringLiteral("unitsystem"));
    return text.isEmpty() ? QStringLiteral("metric") : text;
}

// --- service addresses and links ----------------------------------------------------------

QString KpApplicationConfig::relocatorServiceUrl() const { return raw(QStringLiteral("relocatorserviceurl")); }
QString KpApplicationConfig::varnServiceUrlHttp() const { return raw(QStringLiteral("varnserviceurl_http")); }
// This address and sileServiceUrl are the two that configurationProblems expects to begin with
// "https:"; the others here are handed out unchecked.
QString KpApplicationConfig::varnServiceUrlHttps() const { return raw(QStringLiteral("varnserviceurl_https")); }
QString KpApplicationConfig::varnServiceUrlUpload() const { return raw(QStringLiteral("varnserviceurl_upload")); }
QString KpApplicationConfig::sileServiceUrl() const { return raw(QStringLiteral("sileserviceurl")); }
QString KpApplicationConfig::orderTrackingURL() const { return raw(QStringLiteral("ordertracking_url")); }
QString KpApplicationConfig::onlineSupportURL() const { return raw(QStringLiteral("online_support_url")); }
QString KpApplicationConfig::downloadNewVersionURL() const { return raw(QStringLiteral("downloadnewversionurl")); }
QString KpApplicationConfig::themesDownloadURL() const { return raw(QStringLiteral("themesdownloadurl")); }
QString KpApplicationConfig::emailReportTo() const { return raw(QStringLiteral("email_report_to")); }
int KpApplicationConfig::maxReportCategories() const
{
    // 0 stands for both a missing and an unreadable number; the same holds for the update
    // intervals below.
    return toInt(raw(QStringLiteral("max_report_categories")));
}
QString KpApplicationConfig::faxReportTo() const { return raw(QStringLiteral("fax_report_to")); }

// --- price list, master data and updates ---------------------------------------------------

int KpApplicationConfig::mandatoryProductListUpdateInterval() const
{
    return toInt(trimmed(QStringLiteral("mandatoryproductlistupdateinterval")));
}

bool KpApplicationConfig::voluntaryProductListUpdate() const
{
    // Needs the word "on": "true" leaves it off, as does an empty entry.
    return trimLower(QStringLiteral("voluntaryproductlistupdate")) == QLatin1String("on");
}

int KpApplicationConfig::recommendedUpdateAfterDays() const
{
    return toInt(raw(QStringLiteral("recommendedupdateafterdays")));
}

int KpApplicationConfig::mandatoryUpdateAfterDays() const
{
    return toInt(raw(QStringLiteral("mandatoryupdateafterdays")));
}

namespace {
// Gathers the texts of the direct children of that name in document order, with duplicates kept. A
// null parent gives an empty list, so callers need not check that their node exists.
QStringList childTexts(const QDomNode& parent, const QString& childName)
{
    QStringList texts;
    for (QDomElement e = parent.firstChildElement(childName); !e.isNull();
         e = e.nextSiblingElement(childName))
        texts << e.text();
    return texts;
}
} // namespace

// Each call makes a new list on the heap and keeps no pointer to it, so the caller has to delete
// it.
QStringList* KpApplicationConfig::resources() const
{
    return new QStringList(childTexts(findDomNode(QStringLiteral("resources")),
                                      QStringLiteral("resource")));
}

QStringList KpApplicationConfig::showProductTypes() const
{
    return childTexts(findDomNode(QStringLiteral("show_producttypes")), QStringLiteral("type"));
}

const QMap<QString, QString>& KpApplicationConfig::propertiesDefaults() const
{
    // Built on the first call and kept, even when empty. The reference stays good only as long as
    // this configuration object lives.
    if (!myPropertiesDefaults) {
        QMap<QString, QString> table;
        const QDomNode node = findDomNode(QStringLiteral("propertydefaults"));
        // If a name occurs twice, the later value replaces the earlier one, the reverse of the
        // rule for top-level elements.
        for (QDomElement p = node.firstChildElement(QStringLiteral("property")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("property")))
            table.insert(p.attribute(QStringLiteral("name")), p.attribute(QStringLiteral("value")));
        myPropertiesDefaults = table;
    }
    return *myPropertiesDefaults;
}

const QSet<QString>& KpApplicationConfig::forcedGenuineProperties() const
{
    if (!myForcedGenuineProperties) {
        const QStringList names = childTexts(findDomNode(QStringLiteral("forcedgenuineproperties")),
                                             QStringLiteral("forcedgenuineproperty"));
        // The set drops duplicates and makes the membership test quick; it is kept after the first
        // call like the table above.
        myForcedGenuineProperties = QSet<QString>(names.begin(), names.end());
    }
    return *myForcedGenuineProperties;
}

bool KpApplicationConfig::prohibitUsersFromMixingGroupSets() const
{
    if (!myProhibitMixing)
        myProhibitMixing = raw(QStringLiteral("prohibitusersfrommixinggroupsets")) == QLatin1String("true");
    return *myProhibitMixing;
}

QString KpApplicationConfig::defaultFormat() const { return raw(QStringLiteral("defaultformat")); }
QString KpApplicationConfig::defaultProductLine() const { return raw(QStringLiteral("defaultproductline")); }

// --- order channels, order wizards and cart ------------------------------------------------

bool KpApplicationConfig::hasCD() const
{
    const QString text = lowered(QStringLiteral("orderchannel"));
    // An empty entry offers both channels. Otherwise the word need only occur in the text: "cd"
    // gives hasCD true and hasNet false, while "cd,online" gives true for both.
    return text.isEmpty() || text.contains(QLatin1String("cd"));
}

bool KpApplicationConfig::hasNet() const
{
    const QString text = lowered(QStringLiteral("orderchannel"));
    return text.isEmpty() || text.contains(QLatin1String("online"));
}

QString KpApplicationConfig::loginType() const { return raw(QStringLiteral("logintype")); }

QString KpApplicationConfig::shipmentBase() const
{
    // Worked out once; "none" stands in for an empty entry, so callers compare with a word and not
    // with an empty text.
    if (!myShipmentBase) {
        const QString text = trimLower(QStringLiteral("shipmentbase"));
        myShipmentBase = text.isEmpty() ? QStringLiteral("none") : text;
    }
    return *myShipmentBase;
}

int KpApplicationConfig::maxVouchers() const { return toInt(raw(QStringLiteral("maxvouchers"))); }

bool KpApplicationConfig::mustConfirmAGB() const
{
    // On unless the text is exactly "false", so a missing entry still asks for confirmation.
    return raw(QStringLiteral("must_confirm_agb")) != QLatin1String("false");
}

bool KpApplicationConfig::hasDifferentDeliveryAddress() const
{
    // The default is yes here and no in offerKnownDeliveries below: one looks for "false", the
    // other for "true". Swapping the comparison would change every configuration without the
    // entry.
    return trimLower(QStringLiteral("has_different_delivery_address")) != QLatin1String("false");
}

bool KpApplicationConfig::offerKnownDeliveries() const
{
    return trimLower(QStringLiteral("offer_known_deliveries")) == QLatin1String("true");
}

QStringList KpApplicationConfig::forbiddenPaymentMethodsForDifferentDeliveryAddress() const
{
    // Empty parts are dropped, so "a,,b" gives two names and an empty entry none. Blanks around a
    // comma stay part of the name.
    return raw(QStringLiteral("forbidden_payment_methods_for_different_delivery_address"))
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString KpApplicationConfig::orderWizardIDField(const QString& kind) const
{
    // A missing parent, a missing child for this kind and a blank text all end in "none"; any
    // other text is answered trimmed and in lower case.
    const QDomElement field = findDomNode(QStringLiteral("order_wizard_ID_field")).firstChildElement(kind);
    const QString text = field.isNull() ? QString() : field.text().trimmed().toLower();
    return text.isEmpty() ? QStringLiteral("none") : text;
}

bool KpApplicationConfig::optimizePicsCDOrder() const
{
    return trimLower(QStringLiteral("optimize_pics_cdorder")) == QLatin1String("true");
}

bool KpApplicationConfig::wizardHasWebAlbum() const
{
    return raw(QStringLiteral("wizardhaswebalbum")) == QLatin1String("on");
}

int KpApplicationConfig::warningLimitTotalPrints() const
{
    return toInt(trimmed(QStringLiteral("warninglimittotalprints")));
}

int KpApplicationConfig::warningLimitTotalPrice() const
{
    return toInt(trimmed(QStringLiteral("warninglimittotalprice")));
}

int KpApplicationConfig::maxNumberOfItemsShoppingCart() const
{
    const int value = toInt(raw(QStringLiteral("max_number_of_items_shopping_cart")));
    // 0 counts as not configured, so an empty entry, "0" and "abc" all give 99, while "5" gives 5.
    // A limit of zero cannot be set this way.
    return value == 0 ? 99 : value;
}

bool KpApplicationConfig::wizardProductShowDoNotUseAutoFill() const
{
    return lowered(QStringLiteral("wizardproduct_show_donotuseautofill")) == QLatin1String("true");
}

bool KpApplicationConfig::freeLayoutInPluginProductWizard() const
{
    return lowered(QStringLiteral("freelayout_in_pluginproductwizard")) != QLatin1String("false");
}

QDomNode KpApplicationConfig::customer() const { return findDomNode(QStringLiteral("customer")); }

QDomNode KpApplicationConfig::addressFormat(const QString& name) const
{
    const QDomNode node = findDomNode(name);
    if (!node.isNull())
        return node;
    // An unknown format falls back to the invoice address. The result can still be null if that
    // entry is missing too.
    return findDomNode(QStringLiteral("invoiceaddress"));
}

bool KpApplicationConfig::hasOutletReceive(const QString& channel) const
{
    // Which ways of delivery exist is answered by KpDeliveryMethods, not by this object's
    // document; the same goes for the two methods below.
    return KpDeliveryMethods::instance()->hasThisReceive(QStringLiteral("outlet"), channel);
}

bool KpApplicationConfig::hasMailReceive(const QString& channel) const
{
    return KpDeliveryMethods::instance()->hasThisReceive(QStringLiteral("mail"), channel);
}

bool KpApplicationConfig::hasMoreThanOnePayment(const QString& channel) const
{
    return KpDeliveryMethods::instance()->hasMoreThanOnePayment(channel);
}

// --- prices -----------------------------------------------------------------------------

bool KpApplicationConfig::showNetImagePrices() const
{
    if (!myShowNetImagePrices)
        myShowNetImagePrices = raw(QStringLiteral("netimageprices")) != QLatin1String("off");
    return *myShowNetImagePrices;
}

bool KpApplicationConfig::showCDImagePrices() const
{
    if (!myShowCDImagePrices)
        myShowCDImagePrices = raw(QStringLiteral("cdimageprices")) != QLatin1String("off");
    return *myShowCDImagePrices;
}

bool KpApplicationConfig::showNetImagePricesInfoWindows() const
{
    return raw(QStringLiteral("netimageprices_infowindows")) != QLatin1String("off");
}

bool KpApplicationConfig::showCDImagePricesInfoWindows() const
{
    return raw(QStringLiteral("cdimageprices_infowindows")) != QLatin1String("off");
}

bool KpApplicationConfig::showPrices(bool online) const
{
    // Online orders follow the net switch and all others the CD switch; showPricesInfoWindow
    // chooses the same way.
    return online ? showNetImagePrices() : showCDImagePrices();
}

bool KpApplicationConfig::showPricesInfoWindow(bool online) const
{
    return online ? showNetImagePricesInfoWindows() : showCDImagePricesInfoWindows();
}

bool KpApplicationConfig::showTaxes() const
{
    if (!myShowTaxes)
        myShowTaxes = raw(QStringLiteral("showtaxes")) != QLatin1String("off");
    return *myShowTaxes;
}

bool KpApplicationConfig::tabbedPricelist() const
{
    return raw(QStringLiteral("pricelist_tabbed_layout")) == QLatin1String("true");
}

bool KpApplicationConfig::explainCompoundShippingFee() const
{
    return raw(QStringLiteral("explaincompoundshippingfee")) == QLatin1String("true");
}

// The caller supplies the element name, so any top-level entry could be asked for here; there is
// no default.
QString KpApplicationConfig::priceWindowColorsettings(const QString& name) const
{
    return raw(name);
}

// --- main window, cart view and look -------------------------------------------------------

int KpApplicationConfig::shoppingcartlayout() const
{
    if (!myShoppingcartlayout) {
        // Converts by itself instead of using the class's toInt, which would turn an unreadable
        // text into 0. Here "0" stays 0, while an empty text or "abc" gives layout 1.
        bool ok = false;
        const int value = trimmed(QStringLiteral("shoppingcartlayout")).toInt(&ok, 10);
        myShoppingcartlayout = ok ? value : 1;
    }
    return *myShoppingcartlayout;
}

QString KpApplicationConfig::diashowButton() const
{
    if (!myDiashowButton) {
        const QString text = trimLower(QStringLiteral("diashowbutton"));
        myDiashowButton = text.isEmpty() ? QStringLiteral("no") : text;
    }
    return *myDiashowButton;
}

QString KpApplicationConfig::placeOfGlobalAttributes() const
{
    if (!myPlaceOfGlobalAttributes) {
        const QString text = trimLower(QStringLiteral("placeofglobalattributes"));
        myPlaceOfGlobalAttributes = text.isEmpty() ? QStringLiteral("order_widget") : text;
    }
    return *myPlaceOfGlobalAttributes;
}

bool KpApplicationConfig::globalOptimize() const
{
    return trimLower(QStringLiteral("global_optimize")) != QLatin1String("false");
}

bool KpApplicationConfig::useModes() const
{
    return trimLower(QStringLiteral("use_modes")) == QLatin1String("true");
}

bool KpApplicationConfig::funAsMode() const
{
    // An explicit "false" switches this off; anything else follows useModes. So "true" here has no
    // effect while use_modes is not "true".
    if (trimLower(QStringLiteral("fun_as_mode")) == QLatin1String("false"))
        return false;
    return useModes();
}

bool KpApplicationConfig::funAsButtonInDialog() const
{
    return trimLower(QStringLiteral("fun_as_button_in_dialog")) == QLatin1String("true");
}

bool KpApplicationConfig::funAsButtonInDialogDefined() const
{
    // Lets a caller tell an entry set to "false" from one not set at all; funAsButtonInDialog
    // answers false for both.
    return !trimLower(QStringLiteral("fun_as_button_in_dialog")).isEmpty();
}

bool KpApplicationConfig::hasAlbum() const
{
    return trimLower(QStringLiteral("has_album")) != QLatin1String("false");
}

bool KpApplicationConfig::editButton() const
{
    if (!myEditButton)
        myEditButton = trimLower(QStringLiteral("edit_button")) != QLatin1String("off");
    return *myEditButton;
}

bool KpApplicationConfig::funButton() const
{
    if (!myFunButton)
        myFunButton = trimLower(QStringLiteral("fun_button")) == QLatin1String("on");
    return *myFunButton;
}

bool KpApplicationConfig::isDocumentBasedMode() const
{
    return raw(QStringLiteral("documentbasedmode")) == QLatin1String("true");
}

bool KpApplicationConfig::usesPreselection() const
{
    const QString text = raw(QStringLiteral("has_no_preselection_button"));
    // The entry is worded the other way round: "true" there gives false here. Empty or "false"
    // gives true, and any other text counts like "true".
    return text.isEmpty() || text == QLatin1String("false");
}

bool KpApplicationConfig::showNewComplexProductAboveOrder() const
{
    return raw(QStringLiteral("show_add_new_complex_product_above_order")) != QLatin1String("false");
}

bool KpApplicationConfig::addImageToShoppingCardByDoubleClick() const
{
    return raw(QStringLiteral("imgthumbdoubleclick")) == QLatin1String("add");
}

int KpApplicationConfig::sliderButtonsLayoutPosition() const
{
    const int value = toInt(trimmed(QStringLiteral("slider_buttons_position")));
    // Only 1 and 2 can come out: 2 stays 2, and everything else, including 0, 3 or an unreadable
    // text, becomes 1.
    return value == 2 ? 2 : 1;
}

bool KpApplicationConfig::offerOpenFileAndDir() const
{
    return lowered(QStringLiteral("offer_openfileanddir")) != QLatin1String("false");
}

QString KpApplicationConfig::highlightColor() const { return raw(QStringLiteral("highlightcolor")); }

QString KpApplicationConfig::labelSizeUnitInOrderLine() const
{
    const QString text = trimmed(QStringLiteral("labelsizeunitinorderline"));
    return text.isEmpty() ? QStringLiteral("pixel") : text;
}

QString KpApplicationConfig::splashScreenLaunches() const { return raw(QStringLiteral("splashscreenlaunches")); }
QString KpApplicationConfig::iconExtension() const { return raw(QStringLiteral("icon_type")); }

bool KpApplicationConfig::isRemoveRedEyeFunctionAvailable() const
{
    const QString text = lowered(QStringLiteral("function_remove_red_eye_available"));
    return text.isEmpty() || text == QLatin1String("true");
}

bool KpApplicationConfig::hideAspectRatioBoxes(int count) const
{
    // Only the configured word is kept; the count differs from call to call and is compared afresh
    // below.
    if (!myHideAspectBox) {
        const QDomNode node = findDomNode(QStringLiteral("hideaspectbox"));
        myHideAspectBox = node.isNull() ? QStringLiteral("never") : node.toElement().text();
    }
    if (*myHideAspectBox == QLatin1String("always"))
        return true;
    // With "single" the boxes disappear when there is just one: count 1 gives true, count 2 false.
    // "never" and any unknown word leave them visible.
    return *myHideAspectBox == QLatin1String("single") && count == 1;
}

QString KpApplicationConfig::thumbnailFile() const
{
    return findDomNode(QStringLiteral("thumbnail")).toElement().attribute(QStringLiteral("bgimage"));
}

namespace {
// -1 means no usable size: the element or attribute is missing, the text is not a number, or it is
// 0. For example, "120" gives 120 and "0" gives -1. Negative numbers pass through unchanged.
int thumbnailSize(const QDomElement& thumbnail, const QString& attribute)
{
    if (thumbnail.isNull())
        return -1;
    bool ok = false;
    const int value = thumbnail.attribute(attribute).toInt(&ok, 10);
    return (!ok || value == 0) ? -1 : value;
}
} // namespace

int KpApplicationConfig::thumbnailWidth() const
{
    return thumbnailSize(findDomNode(QStringLiteral("thumbnail")).toElement(), QStringLiteral("width"));
}

int KpApplicationConfig::thumbnailHeight() const
{
    return thumbnailSize(findDomNode(QStringLiteral("thumbnail")).toElement(), QStringLiteral("height"));
}

int KpApplicationConfig::thumbnailFrame() const
{
    const QDomElement thumbnail = findDomNode(QStringLiteral("thumbnail")).toElement();
    // Unlike width and height, 0 is a valid answer here: -1 comes only from a missing element, and
    // a missing or unreadable attribute gives 0.
    if (thumbnail.isNull())
        return -1;
    return toInt(thumbnail.attribute(QStringLiteral("frame")));
}

bool KpApplicationConfig::thumbnailTransparent() const
{
    const QDomElement thumbnail = findDomNode(QStringLiteral("thumbnail")).toElement();
    // Without a thumbnail element the answer is true, but an element that lacks the attribute
    // gives false, since only "yes" counts.
    if (thumbnail.isNull())
        return true;
    return thumbnail.attribute(QStringLiteral("transparent")) == QLatin1String("yes");
}

QDomNode KpApplicationConfig::widgetStyles() const { return findDomNode(QStringLiteral("widgetstyles")); }

QStringList KpApplicationConfig::platformTags()
{
    return { QStringLiteral("Mac"), QStringLiteral("Linux") };
}

bool KpApplicationConfig::isForThisPlatform(const QDomElement& styleEntry)
{
    if (styleEntry.isNull())
        return false;
    // An entry without the attribute fits every platform. One with an empty attribute fits none,
    // because it contains no tag.
    if (!styleEntry.hasAttribute(QStringLiteral("platform")))
        return true;
    const QString platform = styleEntry.attribute(QStringLiteral("platform"));
    const QStringList tags = platformTags();
    for (const QString& tag : tags) {
        // A case-sensitive substring test, so one attribute can name several platforms:
        // "Mac,Linux" fits, "linux" does not.
        if (platform.contains(tag))
            return true;
    }
    return false;
}

QDomElement KpApplicationConfig::widgetStyle(const QString& name) const
{
    for (QDomElement e = widgetStyles().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // The first entry that fits both name and platform wins. An entry without a platform
        // therefore hides later ones of the same name, and specific entries have to stand before
        // general ones.
        if (e.attribute(QStringLiteral("name")) == name && isForThisPlatform(e))
            return e;
    }
    return QDomElement();
}

// --- pictures ---------------------------------------------------------------------------

int KpApplicationConfig::jpegQuality() const { return toInt(raw(QStringLiteral("jpegquality"))); }

bool KpApplicationConfig::useICC() const
{
    return trimLower(QStringLiteral("icc")) == QLatin1String("true");
}

bool KpApplicationConfig::useEXIF() const
{
    return trimLower(QStringLiteral("exif")) == QLatin1String("true");
}

bool KpApplicationConfig::hasImageOptimize() const
{
    return trimLower(QStringLiteral("has_imageoptimize")) != QLatin1String("false");
}

bool KpApplicationConfig::showConflictDialog() const
{
    const QString text = raw(QStringLiteral("show_conflict_image_dialog"));
    return text.isEmpty() || text == QLatin1String("true");
}

QString KpApplicationConfig::printMode() const
{
    const QString text = trimLower(QStringLiteral("printmode"));
    return text.isEmpty() ? QStringLiteral("printtolength") : text;
}

bool KpApplicationConfig::forceFullframe() const
{
    const QDomNode node = findDomNode(QStringLiteral("forceFullframe"));
    // Takes the exact word "yes"; "true" or "Yes" leaves it off.
    return !node.isNull() && node.toElement().text() == QLatin1String("yes");
}

bool KpApplicationConfig::shadowCroppedArea() const
{
    if (!myShadowCroppedArea)
        myShadowCroppedArea = trimLower(QStringLiteral("shadow_cropped_area")) == QLatin1String("on");
    return *myShadowCroppedArea;
}

// Makes a new list on every call and hands over both the list and the ratios in it.
// getAspectRatioForName keeps its list in myAspectRatios, whose ratios the destructor deletes.
QList<KpAspectRatio*>* KpApplicationConfig::aspectRatioList(const QString& nodeName) const
{
    auto* list = new QList<KpAspectRatio*>();
    const QDomNode node = findDomNode(nodeName);
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // Walks all child nodes, so comments and other elements have to be passed over here.
        if (child.nodeName() != QLatin1String("aspectratio"))
            continue;
        const QDomElement e = child.toElement();
        // Only the number 1 switches this on, and the same goes for fixed: "yes" becomes 0 and "2"
        // stays 2, and both count as off.
        const int constrained = toInt(e.attribute(QStringLiteral("constrained"), QStringLiteral("0")));
        const QString algorithm = e.attribute(QStringLiteral("algorithm"), QStringLiteral("standard"));
        const int x = toInt(e.attribute(QStringLiteral("x"), QStringLiteral("0")));
        const int y = toInt(e.attribute(QStringLiteral("y"), QStringLiteral("0")));
        const QString name = e.attribute(QStringLiteral("name"));
        const QString caption = e.attribute(QStringLiteral("caption"));
        const int fixed = toInt(e.attribute(QStringLiteral("fixed"), QStringLiteral("0")));
        list->append(KpAspectRatio::createAspectRatio(algorithm, constrained == 1, x, y, name,
                                                      caption, fixed == 1));
    }
    return list;
}

// Finds a ratio by name or caption and never answers null for lack of a match. The pointer stays
// the property of this object, so callers must not delete it.
KpAspectRatio* KpApplicationConfig::getAspectRatioForName(const QString& name) const
{
    if (!myAspectRatios)
        myAspectRatios.reset(aspectRatioList(QStringLiteral("aspectratios")));
    for (KpAspectRatio* ratio : std::as_const(*myAspectRatios)) {
        // The ratios are tested in file order, so the first whose name or caption fits wins, even
        // if a later one fits by name.
        if (ratio->name() == name || ratio->caption() == name)
            return ratio;
    }
    // An unknown name gets the first configured ratio, which makes the order in the file decide
    // the default.
    if (!myAspectRatios->isEmpty())
        return myAspectRatios->first();
    // No ratio configured: any proportion is allowed.
    if (!myFreehandFallback) {
        qWarning() << "KpApplicationConfig::getAspectRatioForName --- WARNING: no aspect ratios"
                      " configured, using freehand.";
        // Made once and kept apart from the configured list, so the warning above appears only
        // once per object and later calls get the same pointer.
        myFreehandFallback.reset(KpAspectRatio::createAspectRatio(
            QStringLiteral("freehand"), false, 1, 0, QStringLiteral("freehand"),
            KpTR::TRANSLATE(tr("Freehand"), tr("@Freihand")), false));
    }
    return myFreehandFallback.get();
}

// --- photo fun ----------------------------------------------------------------------------

QDomNode KpApplicationConfig::photofun() const { return findDomNode(QStringLiteral("photofun")); }

QString KpApplicationConfig::colorDay(const QString& day) const
{
    const QDomNode fun = photofun();
    for (QDomElement c = fun.firstChildElement(QStringLiteral("color")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("color"))) {
        // The first color for the day wins; a day without one gives a null string.
        if (c.attribute(QStringLiteral("day")) == day)
            return c.text();
    }
    return QString();
}

QString KpApplicationConfig::textFont(const QString& attribute, const QString& kind) const
{
    // Any kind other than "calendar" uses the free text font. If the element or the attribute is
    // missing, the answer is empty.
    const QString child = kind == QLatin1String("calendar") ? QStringLiteral("calendarfont")
                                                            : QStringLiteral("freetextfont");
    return photofun().firstChildElement(child).attribute(attribute);
}

// --- hidden key sequences and the order document -------------------------------------------

QString KpApplicationConfig::developerModeKeySequence() const
{
    const QString text = raw(QStringLiteral("developermode_keysequence"));
    // An empty entry brings back the built-in sequence, so clearing the text does not switch the
    // sequence off; jokeKeySequence works the same way.
    return text.isEmpty() ? QString::fromLatin1(defaultDeveloperModeSequence) : text;
}

QString KpApplicationConfig::jokeKeySequence() const
{
    const QString text = raw(QStringLiteral("joke_keysequence"));
    return text.isEmpty() ? QString::fromLatin1(defaultJokeSequence) : text;
}

QString KpApplicationConfig::orderDocumentPasswordPlaceholder() const
{
    const QString text = raw(QStringLiteral("orderdocument_password_placeholder"));
    return text.isEmpty() ? QString::fromLatin1(defaultOrderPasswordPlaceholder) : text;
}

// --- version ------------------------------------------------------------------------------

QString KpApplicationConfig::version()
{
    const QString revision = QStringLiteral("$Rev: 8641 $");
    // Splitting at blanks gives "$Rev:", "8641" and "$", and part 1 is the build number. value(1)
    // answers an empty text if the keyword holds no number, where direct indexing would go out of
    // range.
    return QStringLiteral("4.9.6.1 (Build %1)")
        .arg(revision.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1));
}

QString KpApplicationConfig::version6()
{
    return QStringLiteral("04090601");
}
