#include "KpConfig.h"

KpConfig* KpConfig::myConfig = nullptr;
QString KpConfig::staticCountry;
QString KpConfig::staticAppname;
int KpConfig::staticNumCountries = 0;

KpConfig::KpConfig() : QObject(nullptr) {}
KpConfig::~KpConfig() = default;
KpConfig* KpConfig::instance() { if (!myConfig) myConfig = new KpConfig(); return myConfig; }
bool KpConfig::hasInstance() { return myConfig != nullptr; }
void KpConfig::saveSettings() {}
void KpConfig::cleanUpSettings() { myConfig = nullptr; }
void KpConfig::setPreviousDir(const QString& v) { myPreviousDir = v; }
int KpConfig::DiashowInterval() { if (myDiashowInterval == 0) myDiashowInterval = 5; return myDiashowInterval; }
QString KpConfig::country() { return staticCountry.isEmpty() ? myCountry2 : staticCountry; }
void KpConfig::country(const QString& c) { myCountry2 = c; }
void KpConfig::setGodMode(bool on) { myMode = on ? QStringLiteral("true") : QStringLiteral("false"); }
void KpConfig::setWarnSimpleOrderLineDelete(bool on) { myWarnSimpleOrderLineDelete = on; }
void KpConfig::setWarnSimpleOrderDoubleImage(bool on) { myWarnSimpleOrderDoubleImage = on; }
void KpConfig::setAddSimpleOrderDoubleImage(bool on) { myAddSimpleOrderDoubleImage = on; }
void KpConfig::setUpdateProductlistAtStart(bool on) { myUpdateProductlistAtStart = on; }
QString KpConfig::httpCompleteProxy() { return QString(); }
void KpConfig::installProxy() {}
QString KpConfig::sessionID() const { return QString(); }
bool KpConfig::hasResumeSession() const { return false; }
bool KpConfig::resumeSessionTrusted() const { return false; }
void KpConfig::saveSessionID() {}
QString KpConfig::chooseCountry() { return staticCountry; }
QString KpConfig::countryDialog(const QStringList&) { return QString(); }
void KpConfig::clearCountry() {}
QString KpConfig::initialDirectory() { return QString(); }
bool KpConfig::importOnInit() const { return false; }
QString KpConfig::constLastSelectedAlbum() { return QStringLiteral("The album you selected last time"); }
QString KpConfig::constLastSelectedDirectory() { return QStringLiteral("The directory you selected last time"); }
QString KpConfig::constNoneSelected() { return QStringLiteral("No selection"); }
QString KpConfig::constAppDirectory() { return QStringLiteral("Program directory"); }
QString KpConfig::initDirectory() const { return QString(); }
QString KpConfig::pluginImportAlbumName() { return QStringLiteral(" Plugin Import"); }
QString KpConfig::volumesDirectory() { return QString(); }
void KpConfig::setVolumesDirectory(const QString&) {}
QString KpConfig::formatDate(const QDate& d) { return d.toString(); }
QString KpConfig::formatNumberAndDate(int, const QString& p) { return p; }
QString KpConfig::formatNumberAndDate(int, const QString& g, const QString&) { return g; }
QString KpConfig::formatNumberAndDate(int, const QString& g, const QString&, const QString&) { return g; }
QDir& KpConfig::albumDir() { return instance()->myAlbumDir; }
QDir& KpConfig::orderDir() { return instance()->myOrderDir; }
QDir& KpConfig::imageDir() { return instance()->myImageDir; }
QDir& KpConfig::optimizedImageDir() { return instance()->myOptimizedImageDir; }
QDir& KpConfig::imageInfoDir() { return instance()->myImageInfoDir; }
QDir& KpConfig::cprDir() { return instance()->myCprDir; }
QDir& KpConfig::downloadsDir() { return instance()->myDownloadsDir; }
QDir& KpConfig::thumbsDir() { return instance()->myThumbsDir; }
QDir& KpConfig::configDir() { return instance()->myConfigDir; }
void KpConfig::setCprDir(const QDir& d) { instance()->myCprDir = d; instance()->myCprDirIsDefault = false; }
bool KpConfig::cprDirIsDefault() { return instance()->myCprDirIsDefault; }
QString KpConfig::addConfigPath(const QString& n) const { return configDirectory() + QLatin1Char('/') + n; }
QString KpConfig::addTextPath(const QString& n) const { return textDirectory() + QLatin1Char('/') + n; }
QString KpConfig::addSpecialinfosPath(const QString& n) const { return specialinfosDirectory() + QLatin1Char('/') + n; }
QString KpConfig::photoFunDirectory() const { return myRootDirectory + QStringLiteral("/photofun"); }
QString KpConfig::photoFunCategoriesDirectory() const { return photoFunDirectory() + QStringLiteral("/categories"); }
QString KpConfig::photoFunTemplatesDirectory() const { return photoFunDirectory() + QStringLiteral("/templates"); }
QString KpConfig::photoFunThumbnailsDirectory() const { return photoFunDirectory() + QStringLiteral("/thumbnails"); }
QString KpConfig::pluginsDirectory(const QString& n) const { return myPluginsDir.path() + QLatin1Char('/') + n; }
QString KpConfig::addPluginsResourcePath(const QString& f, const QString& p) const { return pluginsDirectory(p) + QStringLiteral("/Resources/") + f; }
bool KpConfig::isSafePluginName(const QString&) { return false; }
QString KpConfig::cdImageDirectory() { return QDir::homePath() + QStringLiteral("/Desktop"); }
void KpConfig::initDefaultDirectories() {}
bool KpConfig::installDirs() { return true; }
void KpConfig::cleanUpEverything() {}
QString KpConfig::dataRootMarkerName() { return QStringLiteral(".kplumora-data-root"); }
bool KpConfig::copyTreeMerge(const QString&, const QString&, bool) { return false; }
void KpConfig::checkUpdate() {}
QString KpConfig::settingsFileName() { return QString(); }
void KpConfig::setCurrentLeftAlbum(QString v) { myCurrentLeftAlbum = v; }
void KpConfig::setLastDirectory(QString v) { myLastDirectory = v; }
void KpConfig::setCurrentAlbum(QString v) { myCurrentAlbum = v; }
void KpConfig::setDiashowInterval(QString v) { myDiashowInterval = v.toInt(); }
void KpConfig::setHttpProxy(QString v) { myHttpProxy = v; }
void KpConfig::setHttpProxyPort(QString v) { myHttpProxyPort = v; }
void KpConfig::setHttpProxyChoice(QString v) { myHttpProxyChoice = v; }
void KpConfig::setProxyUserID(QString v) { myProxyUserID = v; }
void KpConfig::setProxyPasswd(QString v) { myProxyPasswd = v; }
void KpConfig::setSessionID(QString, QString, QString, QString, QString, bool) {}
void KpConfig::clearSessionID(bool) {}
void KpConfig::setServerURL(QString v) { myServerURL = v; }
void KpConfig::setDTD_URL(QString v) { myDTD_URL = v; }
void KpConfig::setOrderName(QString v) { myOrderName = v; }
void KpConfig::setOptimization(bool on) { myOptimization = on; }
void KpConfig::setSoundEffects(bool on) { mySoundEffects = on; }
void KpConfig::setStore(QString v) { myStore = v; }
void KpConfig::setInDeamonMode(bool in) { myInDeamonMode = in; }
QString KpConfig::getHistoryorders_loginname() { return myHistoryLoginName; }
QString KpConfig::getHistoryorders_password() { return myHistoryPassword; }
void KpConfig::setHistoryorders_loginname(QString v) { myHistoryLoginName = v; }
void KpConfig::setHistoryorders_password(QString v) { myHistoryPassword = v; }
void KpConfig::loadSettings() {}
void KpConfig::settleRootDirectory(const QString&) {}
QString KpConfig::defaultRootDirectory() { return QString(); }
bool KpConfig::enterOrCreate(QDir&, const QString&, const QString&) { return false; }
