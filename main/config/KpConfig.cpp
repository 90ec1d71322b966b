/*
 * Holds the user's settings in one shared object, backed by INI files, and prepares the folder
 * tree below the data root. The first instance() call builds the object: the constructor loads the
 * settings, settles the root, copies in the supplied pictures and creates the folders. A failure
 * there is only recorded as text, and instance() reports it once construction is over. Many
 * setters write the main block of settings at once through saveSettings(), while others change
 * memory only; the order session and the opened order have writers of their own. The start-up
 * country sits in a separate file, whose name chooseCountry() must set before opening it. A reset
 * deletes folders, clears the settings and drops the shared pointer, so the next instance() call
 * starts from defaults.
 */
#include "KpConfig.h"
#include "KpMessageText.h"

#include "KpPathRules.h"

#include "KpApplicationConfig.h"
#include "KpAlbum.h"
#include "KpAlbumAbstract.h"
#include "KpClock.h"
#include "KpCountryList.h"
#include "KpDataRoot.h"
#include "KpWholeFile.h"
#include "KpFatal.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOnDemandLibraries.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpTR.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QNetworkProxy>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>
#include <memory>

// Null until the first instance() call has finished building the object, and null again after
// cleanUpSettings(), which makes the next instance() call build a new one.
KpConfig* KpConfig::myConfig = nullptr;
// Filled by chooseCountry(). While it is not empty it takes precedence over the country in the
// program's settings, see country().
QString KpConfig::staticCountry;
// Application part of the country scope's file name. It is empty until chooseCountry() has read it
// from the country list.
QString KpConfig::staticAppname;
// Number of names in the country list at the last chooseCountry() call; 0 before that.
int KpConfig::staticNumCountries = 0;

namespace {

// Organisation domain of both settings scopes and organisation name of the country scope.
const char* const kMakerDomain = "kplumora.net";

// The static inside the function gives the whole process one writable path. An empty path means
// that volumesDirectory() uses its normal result.
QString& volumesOverride()
{
    static QString path;
    return path;
}

QString keyAccountName()
{
    return KpApplicationConfig::instance()->keyAccountName();
}

QString programName()
{
    return KpApplicationConfig::instance()->programName();
}

// The program's settings scope: organisation = key-account name, application = program name.
std::unique_ptr<QSettings> openProgramScope()
{
    const QString path = KpDataRoot::settingsFilePath(keyAccountName(), programName());
    // The path is prepared before QSettings opens it, because this file also holds the proxy
    // password and the session ID.
    KpDataRoot::prepareSecretFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// The separate scope that holds only the start-up country.
std::unique_ptr<QSettings> openCountryScope()
{
    const QString path = KpConfig::countryScopeFileName();
    KpDataRoot::prepareSecretFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Ends the use of a scope: writes pending values, protects the file, then destroys the object and
// leaves the caller's pointer null. Protection comes after the sync because writing can create or
// replace the file. A null pointer is ignored. Code that opens a scope here has to end with this
// call on its way out.
void closeScope(std::unique_ptr<QSettings>& settings)
{
    if (!settings)
        return;
    KpPLUGIN::syncSettingsWhole(*settings);
    KpDataRoot::protectFile(settings->fileName());
    settings.reset();
}

// Folder names, relative to the data root, that cleanUpEverything() goes through. installDirs()
// copies them into myDirNames. A name with nothing on disk is passed over, so the list may hold
// more than installDirs() creates. A new folder in the root needs an entry here, or a reset leaves
// it behind.
const QStringList& resetNames()
{
    static const QStringList names = {
        QStringLiteral("album"),    QStringLiteral("order"),     QStringLiteral("image"),
        QStringLiteral("imageinfo"), QStringLiteral("optimized"), QStringLiteral("thumbsbig"),
        QStringLiteral("config"),   QStringLiteral("text"),      QStringLiteral("specialinfos"),
        QStringLiteral("Plugins"),  QStringLiteral("cpr"),       QStringLiteral("downloads"),
        QStringLiteral("photofun"), QStringLiteral("cdimage")};
    return names;
}

// The text of the country list's `resource` element names the separate country scope.  A
// country list that does not give that text yet leaves the scope the maker's own file.
template <typename List>
auto countryListResource(const List* list, int) -> decltype(QString(list->resource()))
{
    // Chosen when List has a resource() that converts to QString: the caller passes the int 0,
    // which fits this overload exactly, while the other one needs a conversion to long.
    return list->resource();
}

// Fallback for a List without a fitting resource(): the return type above then cannot be formed,
// that overload drops out, and the 0 converts to long. The result is an empty application name.
template <typename List>
QString countryListResource(const List*, long)
{
    return QString();
}

// Reduces an address to its host in lower case, so that two addresses can be compared whatever
// their path or spelling in capitals. Text without a scheme is read by QUrl as a path and gives an
// empty host.
QString hostOf(const QString& url)
{
    return QUrl(url).host().toLower();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// creation and persistence

KpConfig::KpConfig() : QObject(nullptr)
{
    // Must be set before installDirs(), which fills myCprDir with the default folder only while
    // this is true.
    myCprDirIsDefault = true;
    myInDeamonMode = false;

    // Qt derives application-specific standard paths from these names, so they are set before the
    // steps below ask for folders.
    QCoreApplication::setOrganizationName(keyAccountName());
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(kMakerDomain));
    QCoreApplication::setApplicationName(programName());

    // The order matters: loadSettings() settles the root directory, and the next two calls work
    // below it. Both of them return early when settling has failed. Code reached from here must
    // use the members directly, because myConfig is still null and instance() would stop the
    // program.
    loadSettings();
    initDefaultDirectories();
    installDirs();
}

KpConfig::~KpConfig() = default;

// Builds the object on first use and returns the same one until cleanUpSettings() drops it. The
// pointer is tested and set without a lock, so the first call has to be over before other threads
// ask.
KpConfig* KpConfig::instance()
{
    if (!myConfig) {
        // Code run while the settings are being built must not ask for them (it would build
        // them again, endlessly); it reads from the installation instead (hasInstance()).
        static bool building = false;
        if (building)
            KpFatal::stop(QStringLiteral("KpConfig::instance --- FATAL: the user settings were "
                                         "asked for while they are being built."));
        building = true;
        KpConfig* config = nullptr;
        try {
            config = new KpConfig();
        } catch (...) {
            // Without this reset a later call would take the failed attempt for a recursion and
            // stop the program instead of trying again.
            building = false;
            throw;
        }
        building = false;
        // Set before the error box and before checkUpdate(), so that code reached from either gets
        // this object from instance() and does not start a second build.
        myConfig = config;
        if (!config->dataRootError().isEmpty()) {
            qWarning().noquote() << "KpConfig::instance --- ERROR: data root not usable:"
                                 << config->dataRootError();
            // The reason, and what to do: the same for a folder that cannot be written (a
            // write-protected drive), a full disc and a file where a folder belongs.
            QString reason = config->dataRootError();
            if (reason.startsWith(QLatin1String("<qt>")) && reason.endsWith(QLatin1String("</qt>")))
                reason = reason.mid(4, reason.size() - 9);
            // The reason goes into a text that has its own qt tags, so the outer pair was cut off
            // above: 4 characters in front and 5 behind, 9 together. "<qt>abc</qt>" has 12
            // characters, and mid(4, 3) leaves "abc".
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Critical,
                KpTR::TRANSLATE(tr("The program's data folder cannot be prepared."),
                                tr("@Der Datenordner des Programms kann nicht angelegt werden.")),
                KpPLUGIN::KpMessageText::fill(
                    KpTR::TRANSLATE(tr("<qt>%1<br><br>Please make sure that the program can write to "
                                       "its data folder (that the folder and its drive are not "
                                       "write-protected and that there is free disc space), then "
                                       "start the program again.</qt>"),
                                    tr("@<qt>%1<br><br>Bitte sorgen Sie dafür, dass das Programm in "
                                       "seinen Datenordner schreiben kann (dass der Ordner und sein "
                                       "Laufwerk nicht schreibgeschützt sind und dass Speicherplatz "
                                       "frei ist), und starten Sie das Programm dann erneut.</qt>")),
                    KpPLUGIN::KpMessageText::rich(reason)),
                QMessageBox::Ok, QMessageBox::Ok);
            KpFatal::stop(QStringLiteral("KpConfig::instance --- FATAL: ") +
                          config->dataRootError());
        }
        config->checkUpdate();
    }
    return myConfig;
}

// Tells whether instance() can be used without starting a build. It also answers false during
// construction, since the pointer is set only after the constructor has returned.
bool KpConfig::hasInstance()
{
    return myConfig != nullptr;
}

// Fills the members from the program's scope. The reads have defaults, so a missing or empty file
// still gives a usable configuration. The proxy is installed at the end because it needs the proxy
// values read here.
void KpConfig::loadSettings()
{
    KpApplicationConfig* app = KpApplicationConfig::instance();
    auto s = openProgramScope();

    // The stored path is only a proposal: settleRootDirectory() decides which folder is used and
    // records an error if none is usable. The other values are loaded in either case.
    settleRootDirectory(s->value(QStringLiteral("/DirectoryRoot"), defaultRootDirectory())
                            .toString());

    // The default is a translated text, the same one that initialDirectory() compares with to
    // recognise that nothing was selected.
    myStartingDirectory =
        s->value(QStringLiteral("/StartingDirectory"), constNoneSelected()).toString();
    myPreferedFormat = s->value(QStringLiteral("/PreferedFormat"), app->defaultFormat()).toString();
    myPreferedAspectRatio = s->value(QStringLiteral("/PreferedAspectRatio"), QString()).toString();
    // A single dot stands for "no album"; initialDirectory() does not accept it as a name.
    myCurrentLeftAlbum = s->value(QStringLiteral("/CurrentLeftAlbum"), QStringLiteral(".")).toString();
    // Tested with contains() because a default argument would be evaluated in any case, and
    // initDirectory() searches the volumes folder on disk.
    if (s->contains(QStringLiteral("/LastDirectory")))
        myLastDirectory = s->value(QStringLiteral("/LastDirectory")).toString();
    else
        myLastDirectory = initDirectory();
    myCurrentAlbum = s->value(QStringLiteral("/CurrentAlbum"), QStringLiteral(".")).toString();
    myStartingOption = s->value(QStringLiteral("/StartingOption"), QStringLiteral("Demo Album")).toString();
    myHttpProxy = s->value(QStringLiteral("/HttpProxy"), QString()).toString();
    myHttpProxyPort = s->value(QStringLiteral("/HttpProxyPort"), QString()).toString();
    myHttpProxyChoice = s->value(QStringLiteral("/HttpProxyChoice"), QStringLiteral("no")).toString();
    myProxyUserID = s->value(QStringLiteral("/HttpProxyUserID"), QString()).toString();
    myProxyPasswd = s->value(QStringLiteral("/HttpProxyPasswd"), QString()).toString();
    myPreviousDir = s->value(QStringLiteral("/PreviousDir"), QDir(QDir::homePath()).canonicalPath())
                        .toString();
    // 0 means that no interval has been set; DiashowInterval() replaces it when asked.
    myDiashowInterval = s->value(QStringLiteral("/DiashowInterval"), 0).toInt();
    myNumberOfProgramLaunches = s->value(QStringLiteral("/NumberOfProgramLaunches"), 0).toInt();
    myCountry2 = s->value(QStringLiteral("/Country2"), QString()).toString();
    myProductLine = s->value(QStringLiteral("/ProductLine"), app->defaultProductLine()).toString();
    // The values from here to SessionClosing are written by saveSessionID(), and the three
    // OpenedOrder values by setOpenedOrder(). saveSettings() does not contain them, so a new value
    // of this group belongs in one of those two methods.
    mySessionID = s->value(QStringLiteral("/SessionID"), QString()).toString();
    mySessionIDValidUntil = s->value(QStringLiteral("/SessionIDValidUntil"), QString()).toString();
    myUrlHttp = s->value(QStringLiteral("/ServerURLHTTP"), QString()).toString();
    myUrlHttps = s->value(QStringLiteral("/ServerURLHTTPS"), QString()).toString();
    myUrlUpload = s->value(QStringLiteral("/ServerURLUpload"), QString()).toString();
    mySessionOfferChanged = s->value(QStringLiteral("/SessionOfferChanged"), false).toBool();
    mySessionOrderID = s->value(QStringLiteral("/SessionOrderID"), QString()).toString();
    mySessionClosing = s->value(QStringLiteral("/SessionClosing"), false).toBool();
    myOpenedOrderSession = s->value(QStringLiteral("/OpenedOrderSession"), QString()).toString();
    myOpenedOrderID = s->value(QStringLiteral("/OpenedOrderID"), QString()).toString();
    myOpenedOrderAddresses = s->value(QStringLiteral("/OpenedOrderURLs"), QStringList()).toStringList();
    myOrderName = s->value(QStringLiteral("/OrderName"), QString()).toString();
    myMode = s->value(QStringLiteral("/Mode"), QStringLiteral("false")).toString();
    // Without a stored value the application's "optimize" property decides: the text "on" gives
    // true, anything else false.
    myOptimization = s->value(QStringLiteral("/Optimization"),
                              app->propertiesDefaults().value(QStringLiteral("optimize")) ==
                                  QLatin1String("on"))
                         .toBool();
    myStore = s->value(QStringLiteral("/Store"), QString()).toString();
    mySoundEffects = s->value(QStringLiteral("/SoundEffects"), app->usesSoundEffects()).toBool();
    myWarnSimpleOrderLineDelete = s->value(QStringLiteral("/WarnSimpleOrderLineDelete"), true).toBool();
    myWarnSimpleOrderDoubleImage = s->value(QStringLiteral("/WarnSimpleOrderDoubleImage"), true).toBool();
    myAddSimpleOrderDoubleImage = s->value(QStringLiteral("/AddSimpleOrderDoubleImage"), false).toBool();
    myUpdateProductlistAtStart = s->value(QStringLiteral("/UpdateProductlistAtStart"), false).toBool();
    // At least 1. A stored 0 or -5 becomes 1, and so does text that is no number, because toInt()
    // turns it into 0.
    myMaximumUnpackedMB = qMax(1, s->value(QStringLiteral("/MaximumUnpackedMB"), 2048).toInt());

    closeScope(s);
    installProxy();
}

// Writes the main block of settings from the members, not just the value that changed. A change
// made in memory by a setter that does not save, such as setHttpProxy(), therefore reaches the
// file with the next setter that does. A new setting has to be added both here and in
// loadSettings().
void KpConfig::saveSettings()
{
    auto s = openProgramScope();
    s->setValue(QStringLiteral("/DirectoryRoot"), myRootDirectory);
    s->setValue(QStringLiteral("/StartingDirectory"), myStartingDirectory);
    s->setValue(QStringLiteral("/PreferedFormat"), myPreferedFormat);
    s->setValue(QStringLiteral("/PreferedAspectRatio"), myPreferedAspectRatio);
    s->setValue(QStringLiteral("/CurrentLeftAlbum"), myCurrentLeftAlbum);
    s->setValue(QStringLiteral("/LastDirectory"), myLastDirectory);
    s->setValue(QStringLiteral("/CurrentAlbum"), myCurrentAlbum);
    s->setValue(QStringLiteral("/StartingOption"), myStartingOption);
    s->setValue(QStringLiteral("/DiashowInterval"), myDiashowInterval);
    s->setValue(QStringLiteral("/NumberOfProgramLaunches"), myNumberOfProgramLaunches);
    s->setValue(QStringLiteral("/HttpProxy"), myHttpProxy);
    s->setValue(QStringLiteral("/HttpProxyPort"), myHttpProxyPort);
    s->setValue(QStringLiteral("/HttpProxyChoice"), myHttpProxyChoice);
    s->setValue(QStringLiteral("/HttpProxyUserID"), myProxyUserID);
    s->setValue(QStringLiteral("/HttpProxyPasswd"), myProxyPasswd);
    s->setValue(QStringLiteral("/PreviousDir"), myPreviousDir);
    s->setValue(QStringLiteral("/Country2"), myCountry2);
    s->setValue(QStringLiteral("/ProductLine"), myProductLine);
    s->setValue(QStringLiteral("/WarnSimpleOrderLineDelete"), myWarnSimpleOrderLineDelete);
    s->setValue(QStringLiteral("/OrderName"), myOrderName);
    s->setValue(QStringLiteral("/Mode"), myMode);
    s->setValue(QStringLiteral("/Optimization"), myOptimization);
    s->setValue(QStringLiteral("/SoundEffects"), mySoundEffects);
    s->setValue(QStringLiteral("/Store"), myStore);
    s->setValue(QStringLiteral("/WarnSimpleOrderDoubleImage"), myWarnSimpleOrderDoubleImage);
    s->setValue(QStringLiteral("/AddSimpleOrderDoubleImage"), myAddSimpleOrderDoubleImage);
    s->setValue(QStringLiteral("/UpdateProductlistAtStart"), myUpdateProductlistAtStart);
    closeScope(s);
}

// Empties the program's scope, which includes the proxy, the session and the opened order, and
// drops the shared object. The country scope is another file and is not touched.
void KpConfig::cleanUpSettings()
{
    auto s = openProgramScope();
    s->clear();
    closeScope(s);
    // The old object may still be referenced by callers that took its address; it is left
    // alive (and unused) rather than deleted under them.
    myConfig = nullptr;
}

// Has to name the same file as openProgramScope(), so both build the path from the same two names.
QString KpConfig::settingsFileName()
{
    return KpDataRoot::settingsFilePath(keyAccountName(), programName());
}

// The result depends on staticAppname and so changes once chooseCountry() has read the country
// list. A caller that wants the file really in use must ask after that.
QString KpConfig::countryScopeFileName()
{
    return KpDataRoot::settingsFilePath(QString::fromLatin1(kMakerDomain), staticAppname);
}

// ---------------------------------------------------------------------------------------------
// single values

void KpConfig::setPreviousDir(const QString& value)
{
    myPreviousDir = value;
    saveSettings();
}

// Replaces an unset interval of 0 by 5 and keeps the 5 in the member, so the next saveSettings()
// stores it too. Other values are returned as they are.
int KpConfig::DiashowInterval()
{
    if (myDiashowInterval == 0)
        myDiashowInterval = 5;
    return myDiashowInterval;
}

// The mode is kept and stored as the text "true" or "false", not as a bool; code that reads myMode
// has to compare strings.
void KpConfig::setGodMode(bool on)
{
    myMode = on ? QStringLiteral("true") : QStringLiteral("false");
    saveSettings();
}

void KpConfig::setWarnSimpleOrderLineDelete(bool on)
{
    myWarnSimpleOrderLineDelete = on;
    saveSettings();
}

void KpConfig::setWarnSimpleOrderDoubleImage(bool on)
{
    myWarnSimpleOrderDoubleImage = on;
    saveSettings();
}

void KpConfig::setAddSimpleOrderDoubleImage(bool on)
{
    myAddSimpleOrderDoubleImage = on;
    saveSettings();
}

void KpConfig::setUpdateProductlistAtStart(bool on)
{
    myUpdateProductlistAtStart = on;
    saveSettings();
}

// Applies the same lower limit as loading does, so 0 or a negative number becomes 1. This changes
// the value in memory and does not write the file.
void KpConfig::setMaximumUnpackedMB(int megabytes)
{
    myMaximumUnpackedMB = qMax(1, megabytes);
}

void KpConfig::setCurrentLeftAlbum(QString value)
{
    myCurrentLeftAlbum = value;
    saveSettings();
}

void KpConfig::setLastDirectory(QString value)
{
    myLastDirectory = value;
    saveSettings();
}

// This setter and those down to setProxyPasswd() change memory only. The values reach the file
// with the next saveSettings(), and new proxy values take effect only after another
// installProxy().
void KpConfig::setCurrentAlbum(QString value) { myCurrentAlbum = value; }
// Text that is no number becomes 0, which DiashowInterval() then turns into 5.
void KpConfig::setDiashowInterval(QString value) { myDiashowInterval = value.toInt(); }
void KpConfig::setHttpProxy(QString value) { myHttpProxy = value; }
void KpConfig::setHttpProxyPort(QString value) { myHttpProxyPort = value; }
void KpConfig::setHttpProxyChoice(QString value) { myHttpProxyChoice = value; }
void KpConfig::setProxyUserID(QString value) { myProxyUserID = value; }
void KpConfig::setProxyPasswd(QString value) { myProxyPasswd = value; }

// Writes its one key directly, because saveSettings() does not contain it.
void KpConfig::setServerURL(QString url)
{
    myServerURL = url;
    auto s = openProgramScope();
    s->setValue(QStringLiteral("/ServerURL"), url);
    closeScope(s);
}

void KpConfig::setDTD_URL(QString url) { myDTD_URL = url; }

void KpConfig::setOrderName(QString name)
{
    myOrderName = name;
    saveSettings();
}

void KpConfig::setOptimization(bool on)
{
    myOptimization = on;
    saveSettings();
}

void KpConfig::setSoundEffects(bool on)
{
    mySoundEffects = on;
    saveSettings();
}

void KpConfig::setStore(QString store)
{
    myStore = store;
    saveSettings();
}

void KpConfig::setInDeamonMode(bool in) { myInDeamonMode = in; }
// These two values are neither loaded nor saved by the methods above; they last only as long as
// this object.
QString KpConfig::getHistoryorders_loginname() { return myHistoryLoginName; }
QString KpConfig::getHistoryorders_password() { return myHistoryPassword; }
void KpConfig::setHistoryorders_loginname(QString in) { myHistoryLoginName = in; }
void KpConfig::setHistoryorders_password(QString in) { myHistoryPassword = in; }

// ---------------------------------------------------------------------------------------------
// proxy

QString KpConfig::httpCompleteProxy()
{
    // A choice other than "no" switches the proxy on, provided that an address is set. An empty
    // port becomes "8080" and stays in the member: address "cache" without a port gives
    // "cache:8080", and the next saveSettings() stores that port. An empty result means that no
    // proxy is used.
    if (myHttpProxyChoice != QLatin1String("no") && !myHttpProxy.isEmpty()) {
        if (myHttpProxyPort.isEmpty())
            myHttpProxyPort = QStringLiteral("8080");
        return myHttpProxy + QLatin1Char(':') + myHttpProxyPort;
    }
    return QString();
}

// Takes the text from httpCompleteProxy() apart again and hands host and port to Qt as the proxy
// of the whole application. It must be called again after a change of the proxy members.
void KpConfig::installProxy()
{
    QString host;
    QString port;
    QString proxy = httpCompleteProxy();
    if (!proxy.isEmpty()) {
        // With the prefix left in, the first colon would be the one behind "http", and "http"
        // would be taken for the host. The prefix is 7 characters long.
        if (proxy.startsWith(QLatin1String("http://")))
            proxy = proxy.mid(7);
        const int colon = proxy.indexOf(QLatin1Char(':'));
        host = colon < 0 ? proxy : proxy.left(colon);
        port = colon < 0 ? QString() : proxy.mid(colon + 1);
    }
    // Qt Network is loaded on first use: the proxy of this call is installed then.
    KpOnDemandLibraries::whenLoaded(
        KpOnDemandLibraries::Network,
        [host, port, user = myProxyUserID, password = myProxyPasswd] {
            // This may run long after installProxy() has returned, so it uses copies of the values
            // taken at the call. An empty host sets NoProxy explicitly, which also removes a proxy
            // installed earlier.
            if (host.isEmpty() || port.isEmpty())
                QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            else
                QNetworkProxy::setApplicationProxy(QNetworkProxy(
                    QNetworkProxy::HttpProxy, host, port.toUShort(), user, password));
        });
}

// ---------------------------------------------------------------------------------------------
// session of an interrupted online order

QString KpConfig::sessionID() const
{
    // An ID without an end time counts as no session, just like an end time without an ID.
    if (mySessionID.isEmpty() || mySessionIDValidUntil.isEmpty())
        return QString();
    // Both times are compared as text. ISO text sorts in time order as long as both sides have the
    // same form: "T09:59:00" comes before "T10:00:00". At the exact end time the session is
    // already over, because the test asks for strictly less.
    const QString now = KpClock::now().toString(Qt::ISODate);
    return now < mySessionIDValidUntil ? mySessionID : QString();
}

bool KpConfig::resumeSessionTrusted() const
{
    // The order http, https, upload is fixed: addressesTrusted() picks the secure and the upload
    // address by their position.
    return addressesTrusted({myUrlHttp, myUrlHttps, myUrlUpload});
}

// Accepts stored addresses only when they lead to hosts from the application's configuration and
// keep its use of https. Empty entries are skipped, so a list of empty texts passes. With no
// configured address there is nothing to compare, and only the form of the stored ones is checked.
bool KpConfig::addressesTrusted(const QStringList& addresses) const
{
    KpApplicationConfig* app = KpApplicationConfig::instance();
    const QStringList configured = {app->varnServiceUrlHttp(), app->varnServiceUrlHttps(),
                                    app->varnServiceUrlUpload()};
    QStringList hosts;
    for (const QString& url : configured)
        if (!url.isEmpty())
            hosts << hostOf(url);

    // Only the first three entries count. A shorter list is allowed, since value() returns an
    // empty text for a missing position and the checks below skip empty texts.
    const QStringList stored = addresses.mid(0, 3);
    const QString storedHttps = stored.value(1);
    const QString storedUpload = stored.value(2);
    for (const QString& url : stored) {
        if (url.isEmpty())
            continue;
        // An address from which no host can be read is refused, for example one without a scheme,
        // because it could not be compared with the configured hosts.
        const QUrl parsed(url);
        if (!parsed.isValid() || parsed.host().isEmpty())
            return false;
        // A stored address may match any of the configured hosts, not just the one at its own
        // position. Paths play no part in the comparison.
        if (!hosts.isEmpty() && !hosts.contains(hostOf(url)))
            return false;
    }
    // The secure and the upload address must stay secure when the configured ones are.
    if (app->varnServiceUrlHttps().startsWith(QLatin1String("https:")) && !storedHttps.isEmpty() &&
        !storedHttps.startsWith(QLatin1String("https:")))
        return false;
    if (app->varnServiceUrlUpload().startsWith(QLatin1String("https:")) &&
        !storedUpload.isEmpty() && !storedUpload.startsWith(QLatin1String("https:")))
        return false;
    return true;
}

bool KpConfig::hasResumeSession() const
{
    // Expiry is checked first, so the warning about addresses appears only for a session that
    // could otherwise be offered.
    if (sessionID().isEmpty())
        return false;
    if (!resumeSessionTrusted()) {
        qWarning() << "KpConfig::hasResumeSession --- WARNING: the stored order-server addresses"
                      " are not among the configured ones; the session is not offered.";
        return false;
    }
    return true;
}

// Writes the keys of the session and nothing else, so a session can be stored without touching the
// other settings. Callers change the members first and then call this.
void KpConfig::saveSessionID()
{
    auto s = openProgramScope();
    s->setValue(QStringLiteral("/SessionID"), mySessionID);
    s->setValue(QStringLiteral("/SessionIDValidUntil"), mySessionIDValidUntil);
    s->setValue(QStringLiteral("/ServerURLHTTP"), myUrlHttp);
    s->setValue(QStringLiteral("/ServerURLHTTPS"), myUrlHttps);
    s->setValue(QStringLiteral("/ServerURLUpload"), myUrlUpload);
    s->setValue(QStringLiteral("/SessionOfferChanged"), mySessionOfferChanged);
    s->setValue(QStringLiteral("/SessionOrderID"), mySessionOrderID);
    s->setValue(QStringLiteral("/SessionClosing"), mySessionClosing);
    closeScope(s);
}

// An unchanged value returns before the file is opened; a changed one is written at once, together
// with the rest of the session. setSessionOrderID() and setSessionOfferChanged() follow the same
// pattern.
void KpConfig::setSessionClosing(bool closing)
{
    if (mySessionClosing == closing)
        return;
    mySessionClosing = closing;
    saveSessionID();
}

void KpConfig::setSessionOrderID(const QString& orderID)
{
    if (mySessionOrderID == orderID)
        return;
    mySessionOrderID = orderID;
    saveSessionID();
}

// Stores the opened order under keys of its own. setSessionID() and clearSessionID() do not touch
// them, so this record outlives the end of the session until clearOpenedOrder() empties it.
void KpConfig::setOpenedOrder(const QString& session, const QString& orderID, const QStringList& addresses)
{
    myOpenedOrderSession = session;
    myOpenedOrderID = orderID;
    myOpenedOrderAddresses = addresses;
    auto s = openProgramScope();
    s->setValue(QStringLiteral("/OpenedOrderSession"), myOpenedOrderSession);
    s->setValue(QStringLiteral("/OpenedOrderID"), myOpenedOrderID);
    s->setValue(QStringLiteral("/OpenedOrderURLs"), myOpenedOrderAddresses);
    closeScope(s);
}

void KpConfig::clearOpenedOrder()
{
    // With all three values empty already there is nothing to write, so the file stays closed.
    if (myOpenedOrderSession.isEmpty() && myOpenedOrderID.isEmpty() && myOpenedOrderAddresses.isEmpty())
        return;
    setOpenedOrder(QString(), QString(), QStringList());
}

void KpConfig::setSessionOfferChanged(bool changed)
{
    if (mySessionOfferChanged == changed)
        return;
    mySessionOfferChanged = changed;
    saveSessionID();
}

void KpConfig::setSessionID(QString sessionID, QString validUntil, QString urlHTTP,
                            QString urlHTTPS, QString urlUpload, bool save)
{
    // Another session is another order (or none).
    if (sessionID != mySessionID) {
        // The comparison has to come before mySessionID is overwritten below. When the same
        // session only gets a new end time or new addresses, the order ID and both flags are kept.
        mySessionOfferChanged = false;
        mySessionOrderID.clear();
        mySessionClosing = false;
    }
    mySessionID = sessionID;
    mySessionIDValidUntil = validUntil;
    myUrlHttp = urlHTTP;
    myUrlHttps = urlHTTPS;
    myUrlUpload = urlUpload;
    // With save false the new session is in memory only, until something else calls
    // saveSessionID().
    if (save)
        saveSessionID();
}

// Ends a session by setting an empty one. The empty ID differs from that of a running session, so
// setSessionID() also resets the order ID and both flags.
void KpConfig::clearSessionID(bool save)
{
    setSessionID(QString(), QString(), QString(), QString(), QString(), save);
}

// ---------------------------------------------------------------------------------------------
// country

QString KpConfig::countryDialog(const QStringList& names)
{
    bool ok = false;
    // The list cannot be edited, so an accepted result is one of the names. The ok flag turns a
    // cancel into an empty text, which the callers treat as "no choice".
    const QString chosen = QInputDialog::getItem(nullptr, QString(),
                                                 QStringLiteral("Country/Pays/Land"), names, 0,
                                                 false, &ok);
    return ok ? chosen : QString();
}

// Finds the start-up country: a stored one first, then the sole entry of the list, then the user's
// choice. It works on static members only and so can run before the object exists, whose
// construction asks for the country in installDirs().
QString KpConfig::chooseCountry()
{
    KpCountryList* countries = KpCountryList::instance();
    QStringList names = countries->toQStringList();
    names.sort();
    staticNumCountries = names.size();
    // Must come before openCountryScope(), because this text is part of the name of the file
    // opened there.
    staticAppname = countryListResource(countries, 0);

    auto s = openCountryScope();
    staticCountry = s->value(QStringLiteral("country"), QString()).toString();
    if (staticCountry.isEmpty()) {
        // Without names there is nothing to choose. The empty result leaves staticCountry empty,
        // and country() then falls back to its other sources.
        if (names.isEmpty()) {
            closeScope(s);
            return QString();
        }
        QString name;
        if (names.size() == 1)
            name = names.first();
        else
            name = countryDialog(names);
        if (name.isEmpty()) {
            // The scope is closed before the stop, so that its file is written and protected while
            // the program still runs.
            closeScope(s);
            KpFatal::stop(QStringLiteral(
                "KpConfig::chooseCountry --- INFO: the country choice was cancelled."));
        }
        // The dialog works with display names; what is kept and stored is the ISO code belonging
        // to the chosen one.
        staticCountry = countries->isoCode(name);
        s->setValue(QStringLiteral("country"), staticCountry);
    }
    closeScope(s);
    return staticCountry;
}

// Looks in a fixed order: the start-up country, the country from the settings, then the
// application's configuration. A configured "*" means that the user is asked, and a cancelled
// dialog leads to KpFatal::stop().
QString KpConfig::country()
{
    if (!staticCountry.isEmpty())
        return staticCountry;
    if (!myCountry2.isEmpty())
        return myCountry2;

    const QString configured = KpApplicationConfig::instance()->country();
    if (configured == QLatin1String("*")) {
        KpCountryList* countries = KpCountryList::instance();
        const QString name = countryDialog(countries->toQStringList());
        if (name.isEmpty())
            KpFatal::stop(QStringLiteral(
                "KpConfig::country --- INFO: the country choice was cancelled."));
        // The user's answer is saved at once so that the question is not repeated at the next
        // start. During construction this is possible because loadSettings() has already filled
        // the members that saveSettings() writes.
        myCountry2 = countries->isoCode(name);
        saveSettings();
    } else {
        // A fixed country from the configuration is only remembered here. It is not written at
        // this point, but a later saveSettings() includes it.
        myCountry2 = configured;
    }
    return myCountry2;
}

// Sets the country of the program's settings. A start-up country in staticCountry still comes
// first in country().
void KpConfig::country(const QString& isoCode)
{
    myCountry2 = isoCode;
    saveSettings();
}

void KpConfig::clearCountry()
{
    // Cancelled first, so that work still in progress does not use the folders that are removed
    // next.
    KpAlbumAbstract::cancelAllFutures();
    if (KpDataRoot::isMarkedRoot(myRootDirectory)) {
        // installDirs() fills these three folders with files for one country. They have to go, so
        // that the next start can fill them for another.
        const QStringList names = {QStringLiteral("config"), QStringLiteral("text"),
                                   QStringLiteral("specialinfos")};
        for (const QString& name : names)
            KpDataRoot::removeBelow(myRootDirectory, name);
    } else {
        qWarning().noquote() << "KpConfig::clearCountry --- WARNING:" << myRootDirectory
                             << "does not carry the program's marker; its folders stay.";
    }

    auto s = openProgramScope();
    s->remove(QStringLiteral("/Country2"));
    closeScope(s);
    auto c = openCountryScope();
    c->remove(QStringLiteral("country"));
    closeScope(c);
}

// ---------------------------------------------------------------------------------------------
// start album and folders

QString KpConfig::constLastSelectedAlbum()
{
    // This text and the similar ones below are labels and values at once: myStartingDirectory
    // holds either one of them or an album name and is compared with them directly. Changing the
    // wording also changes what stored settings match.
    return KpTR::TRANSLATE(tr("The album you selected last time"),
                           tr("@Das zuletzt ausgewählte Album"));
}

QString KpConfig::constLastSelectedDirectory()
{
    return KpTR::TRANSLATE(tr("The directory you selected last time"),
                           tr("@Das zuletzt geladene Verzeichnis"));
}

QString KpConfig::constNoneSelected()
{
    return KpTR::TRANSLATE(tr("No selection"), tr("@keine Auswahl"));
}

QString KpConfig::constAppDirectory()
{
    return KpTR::TRANSLATE(tr("Program directory"), tr("@Das Programmverzeichnis"));
}

QString KpConfig::pluginImportAlbumName()
{
    // The leading blank is part of the name, so a comparison has to include it.
    return QStringLiteral(" Plugin Import");
}

// Picks the album to show at the start: the demo album if nothing is selected, then the stored or
// last used album, then the first one there is. The result is empty only when there are no albums
// or the first name is itself empty.
QString KpConfig::initialDirectory()
{
    const QStringList albums = KpAlbum::getAlbums();
    if (myStartingDirectory == constNoneSelected()) {
        const QString demo = KpTR::TRANSLATE(tr("Demo album"), tr("@Demo Album"));
        if (albums.contains(demo)) {
            // Kept in the member, so later calls treat the demo album as the selection. The file
            // gets it with the next saveSettings().
            myStartingDirectory = demo;
            return demo;
        }
    }
    const QString candidate = myStartingDirectory == constLastSelectedAlbum() ? myCurrentLeftAlbum
                                                                             : myStartingDirectory;
    // An album that has been deleted since it was stored is not in the list, and the first album
    // takes its place.
    if (candidate != QLatin1String(".") && albums.contains(candidate))
        return candidate;
    return albums.isEmpty() ? QString() : albums.first();
}

bool KpConfig::importOnInit() const
{
    // "Last directory" asks for an import only when such a directory is known; the program
    // directory below needs no further condition.
    if (myStartingDirectory == constLastSelectedDirectory() && !myLastDirectory.isEmpty())
        return true;
    return myStartingDirectory == constAppDirectory();
}

QString KpConfig::volumesDirectory()
{
    if (!volumesOverride().isEmpty())
        return volumesOverride();
    // The user's media mount folder usually does not exist before a volume is mounted, and
    // the home folder lies outside it: the whole file system is the root.
    return QDir::rootPath();
}

// Replaces the folder in which initDirectory() looks for volumes, for the whole process. An empty
// path brings back the normal one.
void KpConfig::setVolumesDirectory(const QString& path)
{
    volumesOverride() = path;
}

// Finds the folder in which the user's pictures most likely are. It tries a link to the start
// volume first, then the system's Pictures folder, then home, and so always has something to
// return.
QString KpConfig::initDirectory() const
{
    QString result;
    const QString volumes = volumesDirectory();
    QDir dir(volumes);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        // Only a link that leads to a volume holding this home folder names the start volume
        // (on a system root, links such as "bin" or "lib" lead elsewhere).
        const QString candidate =
            QDir::cleanPath(volumes + QLatin1Char('/') + entry.fileName() + QDir::homePath());
        // With the volumes folder "/Volumes", a link "Disk" and the home folder "/Users/me", the
        // candidate is "/Volumes/Disk/Users/me". Should more than one link fit, the last one in
        // the listing is kept.
        if (QFileInfo(candidate).isDir())
            result = candidate;
    }
    if (!result.isEmpty()) {
        QDir start(result);
        // Goes one level deeper for as long as the folder exists: from home to "Pictures" and from
        // there to the photo library. Whatever is missing leaves the result at the level reached
        // before.
        if (start.exists(QStringLiteral("Pictures"))) {
            result = QFileInfo(start, QStringLiteral("Pictures")).absoluteFilePath();
            QDir pictures(result);
            if (pictures.exists(QStringLiteral("iPhoto Library")))
                result = QFileInfo(pictures, QStringLiteral("iPhoto Library")).absoluteFilePath();
        }
        return result;
    }
    // No start volume below the volumes folder: the user's Pictures folder, else home.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt may name a Pictures folder that has not been created, so its existence is checked before
    // it is returned.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

// ---------------------------------------------------------------------------------------------
// names and dates

QString KpConfig::formatDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

// Replaces "%d" by the number and "%X" by today's date, but only where they stand as whole words.
// With n = 3, "%d pictures" gives "3 pictures", while "(%d)" stays as it is. Runs of blanks become
// one, and blanks at either end disappear.
QString KpConfig::formatNumberAndDate(int n, const QString& pattern)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splitting happens before the replacement, so blanks inside an inserted date are kept.
    QStringList words = pattern.split(blanks, Qt::SkipEmptyParts);
    for (QString& word : words) {
        if (word == QLatin1String("%X"))
            word = formatDate(QDate::currentDate());
        else if (word == QLatin1String("%d"))
            word = QString::number(n);
    }
    return words.join(QLatin1Char(' '));
}

// The pattern for one is used only when n is 1 and the pattern is not empty; otherwise the general
// one applies.
QString KpConfig::formatNumberAndDate(int n, const QString& general, const QString& one)
{
    if (n == 1 && !one.isEmpty())
        return formatNumberAndDate(n, one);
    return formatNumberAndDate(n, general);
}

// Adds a pattern for zero, with the general one in its place if it is empty. For other numbers the
// overload above chooses between one and general.
QString KpConfig::formatNumberAndDate(int n, const QString& general, const QString& one,
                                      const QString& zero)
{
    if (n == 0)
        return formatNumberAndDate(n, zero.isEmpty() ? general : zero);
    return formatNumberAndDate(n, general, one);
}

// ---------------------------------------------------------------------------------------------
// data root

QString KpConfig::defaultRootDirectory()
{
    return KpDataRoot::defaultRoot(programName());
}

// Decides which folder is the data root. On failure myDataRootError is filled, and
// initDefaultDirectories() and installDirs() then do nothing on disk. The error is cleared first,
// so that an earlier one does not block a new attempt.
void KpConfig::settleRootDirectory(const QString& stored)
{
    myDataRootError.clear();
    QString error;
    bool claimable = false;
    myRootDirectory = KpDataRoot::settleRoot(stored, defaultRootDirectory(), &claimable, &error);
    if (!error.isEmpty()) {
        // The reason names the folder; the box reads it as rich text, so it stands escaped.
        myDataRootError = KpPLUGIN::KpMessageText::fill(QStringLiteral("<qt>%1</qt>"), error).text();
        return;
    }
    // The marker has consequences later: in a marked root a reset may delete any folder from
    // resetNames(), in an unmarked one only those recorded by noteCreatedFolder(). It is therefore
    // set only when settleRoot() reports the folder as claimable.
    if (claimable)
        KpDataRoot::markRoot(myRootDirectory);
}

// Points dir at the named folder and makes that folder if it is missing. The path is set in dir
// even on failure. The optional created flag becomes true only when the folder was made by this
// call, which tells the caller whether to record it as the program's own.
bool KpConfig::enterOrCreate(QDir& dir, const QString& parentPath, const QString& name, bool* created)
{
    if (created)
        *created = false;
    const QString path = parentPath + QLatin1Char('/') + name;
    // Never let a folder accessor fall back to the root: on failure it names the folder that
    // should exist, so writes fail instead of landing in the root.
    dir = QDir(path);
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return true;
    // A link in the data root (a folder moved to another disc, a link left in its place) is
    // used when it leads to an existing folder that can be written.
    if (info.isSymLink() && info.isDir() && QFileInfo(info.canonicalFilePath()).isWritable())
        return true;
    // isSymLink() is asked as well because exists() follows the link and is false for one whose
    // target is gone. Without it such a link would get as far as mkdir() below.
    if (info.exists() || info.isSymLink()) {
        qWarning().noquote() << "KpConfig::installDirs --- ERROR:" << path
                             << (info.isSymLink() ? "is a link to no folder that can be written."
                                                  : "exists but is no folder.");
        return false;
    }
    // mkdir() makes a single level, so the parent has to exist already.
    if (!QDir().mkdir(path)) {
        qWarning().noquote() << "KpConfig::installDirs --- ERROR: cannot create" << path;
        return false;
    }
    if (created)
        *created = true;
    return true;
}

void KpConfig::noteCreatedFolder(const QString& name)
{
    // In a folder that held files before the program used it (no marker), the program
    // remembers which folders it made there itself: a reset removes those and no others.
    if (!KpDataRoot::isMarkedRoot(myRootDirectory))
        KpDataRoot::noteOwnFolder(myRootDirectory, name);
}

// Copies the supplied pictures and templates into the data root. It runs before installDirs(), so
// it uses the path of the photo-fun folder without relying on any of the QDir members.
void KpConfig::initDefaultDirectories()
{
    if (!myDataRootError.isEmpty())
        return;
    const QString source = KpPlatformIndependent::addResourcePath(QStringLiteral("Pictures/"));
    KpDataRoot::mergeDemoPictures(source, myRootDirectory);
    // The installation's photo-fun templates join the data root's photo-fun folder; files
    // already there are kept.
    const QString fun = KpPlatformIndependent::addResourcePath(QStringLiteral("photofun/"));
    // Noted before the copy, because only a folder that first appears through it counts as made by
    // the program. One that was there earlier is not recorded, and so a reset of an unmarked root
    // leaves it alone.
    const bool hadFun = QFileInfo::exists(photoFunDirectory());
    if (QFileInfo(fun).isDir())
        KpDataRoot::copyTreeMerge(fun, photoFunDirectory(), false);
    if (!hadFun && QFileInfo::exists(photoFunDirectory()))
        noteCreatedFolder(QStringLiteral("photofun"));
}

// Creates the folders below the root, fills them from the installation and starts the plug-ins. It
// returns false when the root is unusable or a folder cannot be made; the reason is then in
// myDataRootError, which instance() shows.
bool KpConfig::installDirs()
{
    myDirNames = resetNames();
    if (!myDataRootError.isEmpty())
        return false;

    // canonicalPath() is empty for a folder that does not exist, hence the fallback. Both ways
    // remove the trailing slash, so that names can be added with a slash in between.
    QString root = QDir(myRootDirectory).canonicalPath();
    if (root.isEmpty())
        root = QDir::cleanPath(myRootDirectory);

    QStringList failed;
    // Collects failures instead of stopping at the first, so the message can name them together.
    // Only folders directly in the root are recorded as the program's own; "optimized" belongs to
    // "image" and goes with it.
    auto need = [&](QDir& dir, const QString& parent, const QString& name) {
        bool created = false;
        if (!enterOrCreate(dir, parent, name, &created))
            failed << parent + QLatin1Char('/') + name;
        else if (created && parent == root)
            noteCreatedFolder(name);
    };
    need(myAlbumDir, root, QStringLiteral("album"));
    need(myOrderDir, root, QStringLiteral("order"));
    need(myImageDir, root, QStringLiteral("image"));
    need(myImageInfoDir, root, QStringLiteral("imageinfo"));
    // A folder chosen through setCprDir() is kept and not replaced by the default.
    if (myCprDirIsDefault)
        need(myCprDir, root, QStringLiteral("cpr"));
    need(myDownloadsDir, root, QStringLiteral("downloads"));
    // Has to follow "image", its parent, because enterOrCreate() makes only one level.
    need(myOptimizedImageDir, root + QStringLiteral("/image"), QStringLiteral("optimized"));
    need(myThumbsDir, root, QStringLiteral("thumbsbig"));
    need(myConfigDir, root, QStringLiteral("config"));
    need(myTextDir, root, QStringLiteral("text"));
    need(mySpecialinfosDir, root, QStringLiteral("specialinfos"));
    need(myPluginsDir, root, QStringLiteral("Plugins"));

    if (!failed.isEmpty()) {
        myDataRootError = KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("These folders cannot be created:<br>%1"),
                            tr("@Diese Ordner können nicht angelegt werden:<br>%1")),
            failed.join(QLatin1Char('\n'))).text();
        return false;
    }

    const QString cd = cdImageDirectory();
    if (!QFileInfo(cd).isDir())
        QDir().mkpath(cd);

    // Needed before the three copies below, which select files by this code. country() may open a
    // dialog and save the settings, so this comes after the check that the folders exist.
    const QString code = country();
    qDebug().noquote() << QStringLiteral("Country: %1").arg(code);

    KpPlatformIndependent::copyResource(QStringLiteral("/../config"), myConfigDir, code);
    KpPlatformIndependent::copyResource(QStringLiteral("/../text"), myTextDir, code);
    KpPlatformIndependent::copyResource(QStringLiteral("/../specialinfos"), mySpecialinfosDir,
                                        code);

    const QString resources = KpPlatformIndependent::addResourcePath(QString());
    const QFileInfo pluginsSource(resources + QStringLiteral("/../Plugins"));
    // The target is joined without a slash, so myRootDirectory is expected to end with one. The
    // reset below relies on the same form.
    if (pluginsSource.isDir())
        KpPlugin::startup(pluginsSource.absoluteFilePath(),
                                      myRootDirectory + QStringLiteral("Plugins"));

    const QFileInfo photofun(resources + QStringLiteral("/../photofun"));
    // A photo-fun folder made by initDefaultDirectories() already counts as present here; it was
    // recorded there.
    const bool hadFun = QFileInfo::exists(photoFunDirectory());
    if (photofun.isDir())
        KpPlatformIndependent::copyDir(photofun.absoluteFilePath(), myRootDirectory, true);
    if (!hadFun && QFileInfo::exists(photoFunDirectory()))
        noteCreatedFolder(QStringLiteral("photofun"));
    return true;
}

// Takes the program back to its state before the first start: removes its folders, gives up its
// claim on the root, tells the user what is left and clears the settings. Afterwards the shared
// object is gone, and the next instance() call creates the folders anew.
void KpConfig::cleanUpEverything()
{
    QProgressDialog* progress = nullptr;
    if (myFactory) {
        progress = myFactory->createProgressDialog(
            KpTR::TRANSLATE(tr("Reset Application"), tr("@Anwendung zurücksetzen")),
            myDirNames.size(), nullptr, false);
        if (progress)
            progress->setMinimumWidth(400);
    }

    // The folders must no longer be in use when the loop below starts to delete them.
    KpAlbumAbstract::cancelAllFutures();

    // A root that is the program's own loses the whole tree; in a folder that held files
    // before, only the folders the program made there itself go.
    const bool marked = KpDataRoot::isMarkedRoot(myRootDirectory);
    // The record of own folders matters only without a marker, since in a marked root the names in
    // the list may be removed without it.
    const QStringList own = marked ? QStringList() : KpDataRoot::ownFolders(myRootDirectory);
    QStringList kept;
    int handled = 0;
    for (const QString& name : myDirNames) {
        const QFileInfo entry(myRootDirectory + name);
        // A link whose target is gone fails exists() but still lies in the root, so it is handled
        // as well.
        if (entry.exists() || entry.isSymLink()) {
            // A folder that is not the program's own is not even tried. In an unmarked root where
            // only "album" is recorded, an existing "album" is removed, while an existing "image"
            // stays and is named in the message.
            const bool removed =
                (marked || own.contains(name)) && KpDataRoot::removeBelow(myRootDirectory, name);
            if (!removed)
                kept << name;
        }
        if (progress)
            progress->setValue(handled);
        ++handled;
    }
    // The claim is given up only after the loop. If the program ends in the middle of a reset, the
    // marker or the record is still there, and the reset can be repeated.
    if (marked) {
        KpDataRoot::releaseRoot(myRootDirectory);
    } else {
        KpDataRoot::forgetOwnFolders(myRootDirectory);
        qWarning().noquote() << "KpConfig::cleanUpEverything --- WARNING:" << myRootDirectory
                             << "does not carry the program's marker; only the folders the program "
                                "made there are removed.";
    }
    // Without a factory the pointer is null, which delete allows. The dialog goes before the
    // message box appears.
    delete progress;
    if (!kept.isEmpty()) {
        // The customer learns what stays, so that a reset never looks done when it is not.
        QStringList paths;
        // The box shows rich text, so characters such as "<" or "&" in a folder name would be read
        // as markup if they were not escaped.
        for (const QString& name : kept)
            paths << KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(myRootDirectory + name));
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Not everything was deleted."), tr("@Es wurde nicht alles gelöscht.")),
            KpTR::TRANSLATE(tr("<qt>These folders were not deleted:<br><b>%1</b><br>They were in the data "
                               "folder before the program used it, or they could not be removed. Delete "
                               "them yourself if you no longer need them.</qt>"),
                            tr("@<qt>Diese Ordner wurden nicht gelöscht:<br><b>%1</b><br>Sie waren schon vor "
                               "dem Programm im Datenordner, oder sie konnten nicht entfernt werden. Löschen "
                               "Sie sie selbst, wenn Sie sie nicht mehr brauchen.</qt>"))
                .arg(paths.join(QStringLiteral("<br>"))),
            QMessageBox::Ok, QMessageBox::Ok);
    }

    // Comes last because the steps above need this object's root and folder names.
    cleanUpSettings();
}

QString KpConfig::dataRootMarkerName()
{
    return KpDataRoot::markerName();
}

bool KpConfig::copyTreeMerge(const QString& src, const QString& dst, bool overwrite)
{
    return KpDataRoot::copyTreeMerge(src, dst, overwrite);
}

// Path accessors

QDir& KpConfig::albumDir() { return instance()->myAlbumDir; }
// Like its neighbours, this hands out a reference into the shared object, so a change to the QDir
// is seen by the other callers. The first call may build the object. After cleanUpSettings() an
// old reference still works, but it belongs to the object that was dropped.
QDir& KpConfig::orderDir() { return instance()->myOrderDir; }
QDir& KpConfig::imageDir() { return instance()->myImageDir; }
QDir& KpConfig::optimizedImageDir() { return instance()->myOptimizedImageDir; }
QDir& KpConfig::imageInfoDir() { return instance()->myImageInfoDir; }
QDir& KpConfig::cprDir() { return instance()->myCprDir; }
QDir& KpConfig::downloadsDir() { return instance()->myDownloadsDir; }
QDir& KpConfig::thumbsDir() { return instance()->myThumbsDir; }
QDir& KpConfig::configDir() { return instance()->myConfigDir; }

// Clearing the flag keeps installDirs() from putting the default folder back. The new folder is
// neither created nor saved here, so it applies to this object only.
void KpConfig::setCprDir(const QDir& dir)
{
    KpConfig* config = instance();
    config->myCprDir = dir;
    config->myCprDirIsDefault = false;
}

bool KpConfig::cprDirIsDefault()
{
    return instance()->myCprDirIsDefault;
}

// Joins text only; the file need not exist. The two methods below work the same way with their own
// folders.
QString KpConfig::addConfigPath(const QString& name) const
{
    return configDirectory() + QLatin1Char('/') + name;
}

QString KpConfig::addTextPath(const QString& name) const
{
    return textDirectory() + QLatin1Char('/') + name;
}

QString KpConfig::addSpecialinfosPath(const QString& name) const
{
    return specialinfosDirectory() + QLatin1Char('/') + name;
}

// Built from the root's text, because no QDir member exists for this folder. One trailing slash is
// removed first, so "/data/" and "/data" both give "/data/photofun".
QString KpConfig::photoFunDirectory() const
{
    QString root = myRootDirectory;
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("/photofun");
}

QString KpConfig::photoFunCategoriesDirectory() const
{
    return photoFunDirectory() + QStringLiteral("/categories");
}

QString KpConfig::photoFunTemplatesDirectory() const
{
    return photoFunDirectory() + QStringLiteral("/templates");
}

QString KpConfig::photoFunThumbnailsDirectory() const
{
    return photoFunDirectory() + QStringLiteral("/thumbnails");
}

// Accepts 1 to 64 characters: first a letter or digit, then letters, digits, dots, underscores or
// hyphens. Slashes and a leading dot therefore fail. "a..b" fits the pattern but is refused by the
// second test.
bool KpConfig::isSafePluginName(const QString& name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]{0,63}")));
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

bool KpConfig::isSafePathSegment(const QString& name)
{
    return KpPLUGIN::KpPathRules::isSafePathSegment(name);
}

// The name becomes part of a path, so it is checked first. A refused name gives an empty text, and
// callers must test for that before they append anything.
QString KpConfig::pluginsDirectory(const QString& name) const
{
    if (!isSafePluginName(name)) {
        qWarning().noquote() << "KpConfig::pluginsDirectory --- WARNING: refused plug-in name"
                             << name;
        return QString();
    }
    return myPluginsDir.path() + QLatin1Char('/') + name;
}

QString KpConfig::addPluginsResourcePath(const QString& file, const QString& plugin) const
{
    const QString own = pluginsDirectory(plugin);
    if (own.isEmpty())
        return QString();
    // A plug-in folder in the data root takes precedence over the installation's. The folder alone
    // decides, not the file: if the folder is there but the file is not, the path still points
    // into the data root.
    if (QFileInfo(own).isDir())
        return own + QStringLiteral("/Resources/") + file;
    return KpPlatformIndependent::addResourcePath(QString()) + QStringLiteral("/../Plugins/") +
           plugin + QStringLiteral("/Resources/") + file;
}

// Names the desktop folder, with a fixed path below home if Qt knows none. installDirs() creates
// it when it is missing. It is not built from the data root, and a reset deletes only folders
// named below that root.
QString KpConfig::cdImageDirectory()
{
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        desktop = QDir::homePath() + QStringLiteral("/Desktop");
    return desktop;
}
