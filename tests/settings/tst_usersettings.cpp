// The user settings and the data root: every key survives a round trip through the settings
// file, the folder tree is built on a temporary root, a reset removes only the program's own
// folders, and the session of an interrupted order expires.
#include <QtTest>

#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpFullDisc.h"
#include "KpCountryList.h"
#include "KpClock.h"
#include "KpFatal.h"
#include "KpMessageBox.h"
#include "KpOutsideNames.h"
#include "KpSettingsTestSupport.h"
#include "KpTR.h"
#include <QScopeGuard>

#include <QInputDialog>
#include <QNetworkProxy>
#include <QSettings>

#include <functional>
#include <map>

namespace {

struct KeyAccess
{
    std::function<QVariant(KpConfig*)> get;
    std::function<void(KpConfig*, const QVariant&)> set;
};

// Accessor and setter of every key of the program's scope that a full save writes.
const std::map<QString, KeyAccess>& keyTable()
{
    static const std::map<QString, KeyAccess> table = {
        {"/StartingDirectory", {[](KpConfig* c) { return QVariant(c->startingDirectory()); },
                                [](KpConfig* c, const QVariant& v) { c->setStartingDirectory(v.toString()); }}},
        {"/PreferedFormat", {[](KpConfig* c) { return QVariant(c->preferedFormat()); },
                             [](KpConfig* c, const QVariant& v) { c->setPreferedFormat(v.toString()); }}},
        {"/PreferedAspectRatio", {[](KpConfig* c) { return QVariant(c->preferedAspectRatio()); },
                                  [](KpConfig* c, const QVariant& v) { c->setPreferedAspectRatio(v.toString()); }}},
        {"/CurrentLeftAlbum", {[](KpConfig* c) { return QVariant(c->currentLeftAlbum()); },
                               [](KpConfig* c, const QVariant& v) { c->setCurrentLeftAlbum(v.toString()); }}},
        {"/LastDirectory", {[](KpConfig* c) { return QVariant(c->lastDirectory()); },
                            [](KpConfig* c, const QVariant& v) { c->setLastDirectory(v.toString()); }}},
        {"/CurrentAlbum", {[](KpConfig* c) { return QVariant(c->currentAlbum()); },
                           [](KpConfig* c, const QVariant& v) { c->setCurrentAlbum(v.toString()); }}},
        {"/StartingOption", {[](KpConfig* c) { return QVariant(c->startingOption()); },
                             [](KpConfig* c, const QVariant& v) { c->setStartingOption(v.toString()); }}},
        {"/HttpProxy", {[](KpConfig* c) { return QVariant(c->httpProxy()); },
                        [](KpConfig* c, const QVariant& v) { c->setHttpProxy(v.toString()); }}},
        {"/HttpProxyPort", {[](KpConfig* c) { return QVariant(c->httpProxyPort()); },
                            [](KpConfig* c, const QVariant& v) { c->setHttpProxyPort(v.toString()); }}},
        {"/HttpProxyChoice", {[](KpConfig* c) { return QVariant(c->httpProxyChoice()); },
                              [](KpConfig* c, const QVariant& v) { c->setHttpProxyChoice(v.toString()); }}},
        {"/HttpProxyUserID", {[](KpConfig* c) { return QVariant(c->proxyUserID()); },
                              [](KpConfig* c, const QVariant& v) { c->setProxyUserID(v.toString()); }}},
        {"/HttpProxyPasswd", {[](KpConfig* c) { return QVariant(c->proxyPasswd()); },
                              [](KpConfig* c, const QVariant& v) { c->setProxyPasswd(v.toString()); }}},
        {"/PreviousDir", {[](KpConfig* c) { return QVariant(c->previousDir()); },
                          [](KpConfig* c, const QVariant& v) { c->setPreviousDir(v.toString()); }}},
        {"/DiashowInterval", {[](KpConfig* c) { return QVariant(c->DiashowInterval()); },
                              [](KpConfig* c, const QVariant& v) { c->setDiashowInterval(v.toString()); }}},
        {"/NumberOfProgramLaunches", {[](KpConfig* c) { return QVariant(c->numberOfProgramLaunches()); },
                                      [](KpConfig* c, const QVariant& v) { c->setNumberOfProgramLaunches(v.toInt()); }}},
        {"/Country2", {[](KpConfig* c) { return QVariant(c->country()); },
                       [](KpConfig* c, const QVariant& v) { c->country(v.toString()); }}},
        {"/ProductLine", {[](KpConfig* c) { return QVariant(c->productLine()); },
                          [](KpConfig* c, const QVariant& v) { c->setProductLine(v.toString()); }}},
        {"/OrderName", {[](KpConfig* c) { return QVariant(c->orderName()); },
                        [](KpConfig* c, const QVariant& v) { c->setOrderName(v.toString()); }}},
        {"/Mode", {[](KpConfig* c) { return QVariant(c->godMode() ? "true" : "false"); },
                   [](KpConfig* c, const QVariant& v) { c->setGodMode(v.toString() == "true"); }}},
        {"/Optimization", {[](KpConfig* c) { return QVariant(c->optimization()); },
                           [](KpConfig* c, const QVariant& v) { c->setOptimization(v.toBool()); }}},
        {"/Store", {[](KpConfig* c) { return QVariant(c->store()); },
                    [](KpConfig* c, const QVariant& v) { c->setStore(v.toString()); }}},
        {"/SoundEffects", {[](KpConfig* c) { return QVariant(c->soundEffects()); },
                           [](KpConfig* c, const QVariant& v) { c->setSoundEffects(v.toBool()); }}},
        {"/WarnSimpleOrderLineDelete", {[](KpConfig* c) { return QVariant(c->warnSimpleOrderLineDelete()); },
                                        [](KpConfig* c, const QVariant& v) { c->setWarnSimpleOrderLineDelete(v.toBool()); }}},
        {"/WarnSimpleOrderDoubleImage", {[](KpConfig* c) { return QVariant(c->warnSimpleOrderDoubleImage()); },
                                         [](KpConfig* c, const QVariant& v) { c->setWarnSimpleOrderDoubleImage(v.toBool()); }}},
        {"/AddSimpleOrderDoubleImage", {[](KpConfig* c) { return QVariant(c->addSimpleOrderDoubleImage()); },
                                        [](KpConfig* c, const QVariant& v) { c->setAddSimpleOrderDoubleImage(v.toBool()); }}},
        {"/UpdateProductlistAtStart", {[](KpConfig* c) { return QVariant(c->updateProductlistAtStart()); },
                                       [](KpConfig* c, const QVariant& v) { c->setUpdateProductlistAtStart(v.toBool()); }}},
    };
    return table;
}

QSettings* programStore()
{
    return new QSettings(KpConfig::settingsFileName(), QSettings::IniFormat);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.toString() == b.toString();
}

} // namespace

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // settings store
    void storeIsTheNativeFile();
    void readsEveryKey_data();
    void readsEveryKey();
    void writesEveryKey_data();
    void writesEveryKey();
    void defaultsOfAFreshStore();
    void settingsFileIsOwnerOnly();
    void settingsOnAFullDiscKeepTheOldFile_data();
    void settingsOnAFullDiscKeepTheOldFile();
    void serverUrlAndMemoryOnlyValues();

    // proxy
    void proxy_data();
    void proxy();
    void emptyPortIsSavedAs8080();

    // session of an interrupted order
    void sessionValidity_data();
    void sessionValidity();
    void sessionIsSavedOnlyWhenAsked();
    void sessionAddressesMustBeTheConfiguredOnes_data();
    void sessionAddressesMustBeTheConfiguredOnes();

    // country
    void startupCountryFromItsOwnScope();
    void clearCountryForgetsBothChoices();
    void countryQuestion_data();
    void countryQuestion();

    // data root
    void freshRootTree();
    void rootSettlement_data();
    void rootSettlement();
    void demoPicturesNeverReplaceAndComeOnce();
    void storeFolderThatCannotBeCreatedStopsTheStart();
    void dataFolderThatCannotBePreparedIsNamedAsItStands_data();
    void dataFolderThatCannotBePreparedIsNamedAsItStands();
    void dataFolderThatCannotBePreparedSaysWhatToDo_data();
    void dataFolderThatCannotBePreparedSaysWhatToDo();
    void linkToAFolderElsewhereIsUsed();
    void linkToNoFolderStopsTheStart();
    void resetRemovesOnlyTheProgramsFolders();
    void resetKeepsTheRootWithUserFiles();
    void resetOfAnUnmarkedRootRemovesOnlyWhatTheProgramMade();
    void cprDirCanBeReplaced();
    void pluginPaths_data();
    void pluginPaths();
    void copyTreeMergeOverwritesOnlyWhenAsked();
    void initialPictureFolderFromTheStartVolume();

    // names
    void formatNumberAndDate_data();
    void formatNumberAndDate();
    void importOnInit();

private:
    KpTestInstallation* inst = nullptr;
};

void TestUserSettings::init()
{
    inst = new KpTestInstallation();
    // "/UpdateProductlistAtStart" makes the settings object refresh the price list; without a
    // server its boxes are answered.
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
}

void TestUserSettings::cleanup()
{
    delete inst;
    inst = nullptr;
}

// ---------------------------------------------------------------------------------------------

void TestUserSettings::storeIsTheNativeFile()
{
    KpConfig* config = KpConfig::instance();
    config->setStore(QStringLiteral("Main street"));
    // Other parts of the program open the store as QSettings() with the application names
    // that the settings object set; they must see the same file.
    QSettings native;
    QCOMPARE(native.fileName(), KpConfig::settingsFileName());
    QCOMPARE(native.value(QStringLiteral("/Store")).toString(), QStringLiteral("Main street"));
}

void TestUserSettings::readsEveryKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("StartingDirectory") << "/StartingDirectory" << QVariant("Holiday");
    QTest::newRow("PreferedFormat") << "/PreferedFormat" << QVariant("13x18");
    QTest::newRow("PreferedAspectRatio") << "/PreferedAspectRatio" << QVariant("3:2");
    QTest::newRow("CurrentLeftAlbum") << "/CurrentLeftAlbum" << QVariant("Left");
    QTest::newRow("LastDirectory") << "/LastDirectory" << QVariant("/data/pics");
    QTest::newRow("CurrentAlbum") << "/CurrentAlbum" << QVariant("Right");
    QTest::newRow("StartingOption") << "/StartingOption" << QVariant("Other");
    QTest::newRow("HttpProxy") << "/HttpProxy" << QVariant("proxy.lan");
    QTest::newRow("HttpProxyPort") << "/HttpProxyPort" << QVariant("3128");
    QTest::newRow("HttpProxyChoice") << "/HttpProxyChoice" << QVariant("my");
    QTest::newRow("HttpProxyUserID") << "/HttpProxyUserID" << QVariant("anna");
    QTest::newRow("HttpProxyPasswd") << "/HttpProxyPasswd" << QVariant("s3cret");
    QTest::newRow("PreviousDir") << "/PreviousDir" << QVariant("/data/prev");
    QTest::newRow("DiashowInterval") << "/DiashowInterval" << QVariant(7);
    QTest::newRow("NumberOfProgramLaunches") << "/NumberOfProgramLaunches" << QVariant(12);
    QTest::newRow("Country2") << "/Country2" << QVariant("AT");
    QTest::newRow("ProductLine") << "/ProductLine" << QVariant("premium");
    QTest::newRow("OrderName") << "/OrderName" << QVariant("Anna's prints");
    QTest::newRow("Mode") << "/Mode" << QVariant("true");
    QTest::newRow("Optimization") << "/Optimization" << QVariant(false);
    QTest::newRow("Store") << "/Store" << QVariant("Main street");
    QTest::newRow("SoundEffects") << "/SoundEffects" << QVariant(true);
    QTest::newRow("WarnSimpleOrderLineDelete") << "/WarnSimpleOrderLineDelete" << QVariant(false);
    QTest::newRow("WarnSimpleOrderDoubleImage") << "/WarnSimpleOrderDoubleImage" << QVariant(false);
    QTest::newRow("AddSimpleOrderDoubleImage") << "/AddSimpleOrderDoubleImage" << QVariant(true);
    QTest::newRow("UpdateProductlistAtStart") << "/UpdateProductlistAtStart" << QVariant(true);
}

void TestUserSettings::readsEveryKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QScopedPointer<QSettings> store(programStore());
        store->setValue(key, value);
    }
    KpConfig* config = KpConfig::instance();
    QVERIFY2(sameValue(keyTable().at(key).get(config), value), qPrintable(key));
}

void TestUserSettings::writesEveryKey_data()
{
    readsEveryKey_data();
}

void TestUserSettings::writesEveryKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    KpConfig* config = KpConfig::instance();
    keyTable().at(key).set(config, value);
    config->saveSettings();
    QScopedPointer<QSettings> store(programStore());
    QVERIFY2(sameValue(store->value(key), value), qPrintable(key));

    // And a new settings object reads it back.
    KpTestInstallation::forgetSettings();
    QVERIFY2(sameValue(keyTable().at(key).get(KpConfig::instance()), value), qPrintable(key));
}

void TestUserSettings::defaultsOfAFreshStore()
{
    KpConfig* config = KpConfig::instance();
    QCOMPARE(config->rootDirectory(), inst->defaultRoot());
    QCOMPARE(config->startingDirectory(), QStringLiteral("No selection"));
    QCOMPARE(config->preferedFormat(), QStringLiteral("10x15"));
    QCOMPARE(config->preferedAspectRatio(), QString());
    QCOMPARE(config->currentLeftAlbum(), QStringLiteral("."));
    QCOMPARE(config->lastDirectory(), inst->home() + QStringLiteral("/Pictures"));
    QCOMPARE(config->currentAlbum(), QStringLiteral("."));
    QCOMPARE(config->startingOption(), QStringLiteral("Demo Album"));
    QCOMPARE(config->httpProxyChoice(), QStringLiteral("no"));
    QCOMPARE(config->httpProxy(), QString());
    QCOMPARE(config->previousDir(), QDir(inst->home()).canonicalPath());
    QCOMPARE(config->numberOfProgramLaunches(), 0);
    QCOMPARE(config->country(), QStringLiteral("DE")); // the configured country
    QCOMPARE(config->productLine(), QStringLiteral("classic"));
    QCOMPARE(config->godMode(), false);
    QCOMPARE(config->optimization(), true); // property default "optimize" is "on"
    QCOMPARE(config->soundEffects(), false);
    QCOMPARE(config->warnSimpleOrderLineDelete(), true);
    QCOMPARE(config->warnSimpleOrderDoubleImage(), true);
    QCOMPARE(config->addSimpleOrderDoubleImage(), false);
    QCOMPARE(config->updateProductlistAtStart(), false);
    QCOMPARE(config->sessionID(), QString());

    // A full save writes exactly the 27 keys, the interval as 0, which reads back as 5.
    config->saveSettings();
    QScopedPointer<QSettings> store(programStore());
    QCOMPARE(store->allKeys().size(), 27);
    QCOMPARE(store->value(QStringLiteral("/DiashowInterval")).toInt(), 0);
    QVERIFY(!store->contains(QStringLiteral("/SessionID")));
    QVERIFY(!store->contains(QStringLiteral("/ServerURL")));
    QCOMPARE(config->DiashowInterval(), 5);
}

void TestUserSettings::settingsFileIsOwnerOnly()
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // A store that exists already with loose permissions is tightened at the first write.
    KpTestInstallation::writeFile(KpConfig::settingsFileName(), "[General]\n");
    QFile::setPermissions(KpConfig::settingsFileName(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    KpConfig* config = KpConfig::instance();
    config->setProxyPasswd(QStringLiteral("s3cret"));
    config->saveSettings();
    QCOMPARE(QFile::permissions(KpConfig::settingsFileName()) & others, QFileDevice::Permissions());

    config->setSessionID(QStringLiteral("SID"), QStringLiteral("2099-01-01T00:00:00"),
                         QStringLiteral("http://orders.example.com/varn"),
                         QStringLiteral("https://orders.example.com/varn"),
                         QStringLiteral("https://orders.example.com/upload"));
    QCOMPARE(QFile::permissions(KpConfig::settingsFileName()) & others, QFileDevice::Permissions());
}

// A settings file the disc takes only part of: the file read at the next start stays the one
// written before, byte for byte, with the customer's address and the program's settings; with
// room again the same save writes the new values.
void TestUserSettings::settingsOnAFullDiscKeepTheOldFile_data()
{
    QTest::addColumn<bool>("customer");
    QTest::newRow("program settings") << false;
    QTest::newRow("customer address") << true;
}

void TestUserSettings::settingsOnAFullDiscKeepTheOldFile()
{
    QFETCH(bool, customer);
    const QString path = KpConfig::settingsFileName();
    const QString longer = QStringLiteral("Lange Straße ") + QString(3000, QLatin1Char('x'));
    const auto save = [customer](const QString& value) {
        if (customer) {
            KpCustomer({ { QStringLiteral("firstname"), QStringLiteral("Karl") },
                         { QStringLiteral("lastname"), QStringLiteral("Speicher") },
                         { QStringLiteral("street"), value },
                         { QStringLiteral("city"), QStringLiteral("Berlin") } })
                .save(4);
        } else {
            KpConfig::instance()->setLastDirectory(value);
            KpConfig::instance()->saveSettings();
        }
    };
    save(QStringLiteral("Ablage 1"));
    const QByteArray before = KpTestInstallation::readFile(path);
    QVERIFY(before.contains("Ablage 1"));
    QVERIFY(KpTestSupport::onAFullDisc(before.size(), [&] { save(longer); }));
    QCOMPARE(KpTestInstallation::readFile(path), before);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".kept")));
    QCOMPARE(QFileInfo(path).dir().entryList({ QFileInfo(path).fileName() + QStringLiteral(".*") }, QDir::Files),
             QStringList());

    save(longer);
    QVERIFY(KpTestInstallation::readFile(path).contains("xxxxxxxxxx"));
    QVERIFY(KpTestInstallation::readFile(path).size() > before.size() + 3000);
}

void TestUserSettings::serverUrlAndMemoryOnlyValues()
{
    KpConfig* config = KpConfig::instance();
    config->setServerURL(QStringLiteral("https://x.example.com"));
    config->setDTD_URL(QStringLiteral("https://dtd.example.com"));
    config->setHistoryorders_loginname(QStringLiteral("anna"));
    config->setHistoryorders_password(QStringLiteral("pw"));
    config->setInDeamonMode(true);
    config->saveSettings();
    QScopedPointer<QSettings> store(programStore());
    QCOMPARE(store->value(QStringLiteral("/ServerURL")).toString(), QStringLiteral("https://x.example.com"));
    const QByteArray file = KpTestInstallation::readFile(KpConfig::settingsFileName());
    QVERIFY(!file.contains("dtd.example.com"));
    QVERIFY(!file.contains("anna"));
    QCOMPARE(config->getHistoryorders_password(), QStringLiteral("pw"));
    QVERIFY(config->inDeamonMode());
    KpTestInstallation::forgetSettings();
    QCOMPARE(KpConfig::instance()->getHistoryorders_loginname(), QString());
    QVERIFY(!KpConfig::instance()->inDeamonMode());
}

// ---------------------------------------------------------------------------------------------

void TestUserSettings::proxy_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("complete");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("proxyHost");
    QTest::addColumn<int>("proxyPort");
    const int none = QNetworkProxy::NoProxy;
    const int http = QNetworkProxy::HttpProxy;
    QTest::newRow("no proxy") << "no" << "proxy.lan" << "3128" << "" << none << "" << 0;
    QTest::newRow("my proxy") << "my" << "proxy.lan" << "3128" << "proxy.lan:3128" << http << "proxy.lan" << 3128;
    QTest::newRow("system proxy as mine") << "sys" << "proxy.lan" << "3128" << "proxy.lan:3128" << http << "proxy.lan" << 3128;
    QTest::newRow("empty port") << "my" << "proxy.lan" << "" << "proxy.lan:8080" << http << "proxy.lan" << 8080;
    QTest::newRow("no host") << "my" << "" << "3128" << "" << none << "" << 0;
    QTest::newRow("http prefix") << "my" << "http://proxy.lan" << "3128" << "http://proxy.lan:3128" << http << "proxy.lan" << 3128;
    QTest::newRow("port no number") << "my" << "proxy.lan" << "abc" << "proxy.lan:abc" << http << "proxy.lan" << 0;
}

void TestUserSettings::proxy()
{
    QFETCH(QString, choice);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, complete);
    QFETCH(int, type);
    QFETCH(QString, proxyHost);
    QFETCH(int, proxyPort);
    KpConfig* config = KpConfig::instance();
    config->setHttpProxyChoice(choice);
    config->setHttpProxy(host);
    config->setHttpProxyPort(port);
    config->setProxyUserID(QStringLiteral("anna"));
    config->setProxyPasswd(QStringLiteral("pw"));
    QCOMPARE(config->httpCompleteProxy(), complete);
    config->installProxy();
    const QNetworkProxy installed = QNetworkProxy::applicationProxy();
    QCOMPARE(int(installed.type()), type);
    if (type == QNetworkProxy::HttpProxy) {
        QCOMPARE(installed.hostName(), proxyHost);
        QCOMPARE(int(installed.port()), proxyPort);
        QCOMPARE(installed.user(), QStringLiteral("anna"));
        QCOMPARE(installed.password(), QStringLiteral("pw"));
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestUserSettings::emptyPortIsSavedAs8080()
{
    {
        QScopedPointer<QSettings> store(programStore());
        store->setValue(QStringLiteral("/HttpProxyChoice"), QStringLiteral("my"));
        store->setValue(QStringLiteral("/HttpProxy"), QStringLiteral("proxy.lan"));
    }
    KpConfig* config = KpConfig::instance(); // loading installs the proxy
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(8080));
    config->saveSettings();
    QScopedPointer<QSettings> store(programStore());
    QCOMPARE(store->value(QStringLiteral("/HttpProxyPort")).toString(), QStringLiteral("8080"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// ---------------------------------------------------------------------------------------------

void TestUserSettings::sessionValidity_data()
{
    QTest::addColumn<QString>("validUntil");
    QTest::addColumn<QString>("expected");
    QTest::newRow("valid for an hour") << "2024-05-01T13:00:00" << "SID-1";
    QTest::newRow("valid until now") << "2024-05-01T12:00:00" << "";
    QTest::newRow("expired") << "2024-05-01T11:59:59" << "";
    QTest::newRow("no validity") << "" << "";
}

void TestUserSettings::sessionValidity()
{
    QFETCH(QString, validUntil);
    QFETCH(QString, expected);
    KpClock::setNow([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)); });
    KpConfig* config = KpConfig::instance();
    config->setSessionID(QStringLiteral("SID-1"), validUntil,
                         QStringLiteral("http://orders.example.com/varn"),
                         QStringLiteral("https://orders.example.com/varn"),
                         QStringLiteral("https://orders.example.com/upload"));
    QCOMPARE(config->sessionID(), expected);
    QCOMPARE(config->hasResumeSession(), !expected.isEmpty());
    // The expired session is not removed: moving the clock back shows it again.
    KpClock::setNow([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0)); });
    if (!validUntil.isEmpty())
        QCOMPARE(config->sessionID(), QStringLiteral("SID-1"));
}

void TestUserSettings::sessionIsSavedOnlyWhenAsked()
{
    KpClock::setNow([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)); });
    KpConfig* config = KpConfig::instance();
    config->setSessionID(QStringLiteral("SID-2"), QStringLiteral("2024-05-02T12:00:00"),
                         QStringLiteral("http://orders.example.com/varn"),
                         QStringLiteral("https://orders.example.com/varn"),
                         QStringLiteral("https://orders.example.com/upload"), false);
    config->saveSettings();
    {
        QScopedPointer<QSettings> store(programStore());
        QVERIFY(!store->contains(QStringLiteral("/SessionID")));
    }
    config->saveSessionID();
    KpTestInstallation::forgetSettings();
    config = KpConfig::instance();
    QCOMPARE(config->sessionID(), QStringLiteral("SID-2"));
    QCOMPARE(config->urlHttp(), QStringLiteral("http://orders.example.com/varn"));
    QCOMPARE(config->urlHttps(), QStringLiteral("https://orders.example.com/varn"));
    QCOMPARE(config->urlUpload(), QStringLiteral("https://orders.example.com/upload"));

    config->clearSessionID();
    KpTestInstallation::forgetSettings();
    QCOMPARE(KpConfig::instance()->sessionID(), QString());
    QScopedPointer<QSettings> store(programStore());
    QCOMPARE(store->value(QStringLiteral("/ServerURLUpload")).toString(), QString());
}

void TestUserSettings::sessionAddressesMustBeTheConfiguredOnes_data()
{
    QTest::addColumn<QString>("http");
    QTest::addColumn<QString>("https");
    QTest::addColumn<QString>("upload");
    QTest::addColumn<bool>("offered");
    QTest::newRow("configured hosts") << "http://orders.example.com/a" << "https://orders.example.com/b"
                                      << "https://orders.example.com/c" << true;
    QTest::newRow("foreign upload host") << "http://orders.example.com/a" << "https://orders.example.com/b"
                                         << "https://evil.example.net/c" << false;
    QTest::newRow("secure address made plain") << "http://orders.example.com/a" << "http://orders.example.com/b"
                                               << "https://orders.example.com/c" << false;
    QTest::newRow("not an address") << "http://orders.example.com/a" << "https://orders.example.com/b"
                                    << "::" << false;
}

void TestUserSettings::sessionAddressesMustBeTheConfiguredOnes()
{
    QFETCH(QString, http);
    QFETCH(QString, https);
    QFETCH(QString, upload);
    QFETCH(bool, offered);
    KpClock::setNow([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)); });
    KpConfig* config = KpConfig::instance();
    config->setSessionID(QStringLiteral("SID-3"), QStringLiteral("2024-05-02T12:00:00"), http,
                         https, upload, false);
    QCOMPARE(config->sessionID(), QStringLiteral("SID-3"));
    QCOMPARE(config->hasResumeSession(), offered);
}

// ---------------------------------------------------------------------------------------------

void TestUserSettings::startupCountryFromItsOwnScope()
{
    // No country stored and none offered by the installation: empty, no question.
    QCOMPARE(KpConfig::chooseCountry(), QString());
    QCOMPARE(KpConfig::staticNumCountries, 0);

    // A stored start-up country is taken without a dialog however many countries exist.
    {
        QSettings scope(KpConfig::countryScopeFileName(), QSettings::IniFormat);
        scope.setValue(QStringLiteral("country"), QStringLiteral("AT"));
    }
    QCOMPARE(KpConfig::chooseCountry(), QStringLiteral("AT"));
    QCOMPARE(KpConfig::staticCountry, QStringLiteral("AT"));
    // The order country follows the start-up choice, ahead of "/Country2" and the configuration.
    QCOMPARE(KpConfig::instance()->country(), QStringLiteral("AT"));

    // The choice survives a settings reset, which empties only the program's scope.
    KpConfig::cleanUpSettings();
    KpTestInstallation::forgetSettings();
    QCOMPARE(KpConfig::chooseCountry(), QStringLiteral("AT"));
}

void TestUserSettings::clearCountryForgetsBothChoices()
{
    {
        QSettings scope(KpConfig::countryScopeFileName(), QSettings::IniFormat);
        scope.setValue(QStringLiteral("country"), QStringLiteral("CH"));
    }
    KpConfig* config = KpConfig::instance();
    config->country(QStringLiteral("CH"));
    const QString root = config->rootDirectory();
    QVERIFY(QFileInfo(root + "config").isDir());
    QVERIFY(QFileInfo(root + "album").isDir());

    config->clearCountry();
    QVERIFY(!QFileInfo::exists(root + "config"));
    QVERIFY(!QFileInfo::exists(root + "text"));
    QVERIFY(!QFileInfo::exists(root + "specialinfos"));
    QVERIFY(QFileInfo(root + "album").isDir());
    QScopedPointer<QSettings> store(programStore());
    QVERIFY(!store->contains(QStringLiteral("/Country2")));
    QSettings scope(KpConfig::countryScopeFileName(), QSettings::IniFormat);
    QVERIFY(!scope.contains(QStringLiteral("country")));
}

// Several countries and none stored: the user is asked. Cancelling ends the start with a
// failure status (never with success) and stores nothing; a choice stores its ISO code.
void TestUserSettings::countryQuestion_data()
{
    QTest::addColumn<bool>("startup"); // start-up choice, else the order country of a "*" lab
    QTest::addColumn<bool>("accept");
    QTest::newRow("start-up choice cancelled") << true << false;
    QTest::newRow("start-up choice made") << true << true;
    QTest::newRow("order country cancelled") << false << false;
    QTest::newRow("order country chosen") << false << true;
}

void TestUserSettings::countryQuestion()
{
    QFETCH(bool, startup);
    QFETCH(bool, accept);
    if (!startup)
        inst->useConfig(KpTestInstallation::withSetting(KpTestInstallation::fixtureConfig(),
                                                        QStringLiteral("country"),
                                                        QStringLiteral("*")));
    KpConfig::staticCountry.clear();
    KpCountryList::resetInstance();
    KpCountryList::instance();
    KpCountryList::countries = {{QStringLiteral("Germany"), QStringLiteral("DE")},
                                {QStringLiteral("Austria"), QStringLiteral("AT")}};

    int asked = 0;
    QStringList offered;
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++asked;
        offered = dialog->comboBoxItems();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    answerer.start();

    KpFatal::Guard guard;
    QString chosen;
    bool stopped = false;
    try {
        // The settings object of a "*" lab may ask already while it is made.
        chosen = startup ? KpConfig::chooseCountry() : KpConfig::instance()->country();
    } catch (const KpFatalError&) {
        stopped = true;
    }
    answerer.stop();
    KpCountryList::resetInstance();

    QCOMPARE(asked, 1);
    QCOMPARE(offered, QStringList({"Austria", "Germany"}));
    QCOMPARE(stopped, !accept);
    QCOMPARE(KpFatal::stopCount(), accept ? 0 : 1);
    QSettings scope(KpConfig::countryScopeFileName(), QSettings::IniFormat);
    QScopedPointer<QSettings> store(programStore());
    if (accept) {
        QCOMPARE(chosen, QStringLiteral("AT"));
        if (startup)
            QCOMPARE(scope.value(QStringLiteral("country")).toString(), QStringLiteral("AT"));
        else
            QCOMPARE(store->value(QStringLiteral("/Country2")).toString(), QStringLiteral("AT"));
    } else {
        QVERIFY(!scope.contains(QStringLiteral("country")));
        QVERIFY(!store->contains(QStringLiteral("/Country2")));
    }
    KpConfig::staticCountry.clear();
}

// ---------------------------------------------------------------------------------------------

void TestUserSettings::freshRootTree()
{
    KpConfig* config = KpConfig::instance();
    const QString root = inst->defaultRoot();
    QCOMPARE(config->rootDirectory(), root);
    QVERIFY(config->dataRootError().isEmpty());
    const QStringList folders = {"album", "order", "image", "image/optimized", "imageinfo", "cpr",
                                 "downloads", "thumbsbig", "config", "text", "specialinfos",
                                 "Plugins"};
    for (const QString& folder : folders)
        QVERIFY2(QFileInfo(root + folder).isDir(), qPrintable(folder));
    QVERIFY(QFileInfo::exists(root + KpConfig::dataRootMarkerName()));

    const QString canonical = QDir(root).canonicalPath();
    QCOMPARE(config->albumDirectory(), canonical + "/album");
    QCOMPARE(KpConfig::albumDir().path(), canonical + "/album");
    QCOMPARE(KpConfig::orderDir().path(), canonical + "/order");
    QCOMPARE(KpConfig::imageDir().path(), canonical + "/image");
    QCOMPARE(KpConfig::optimizedImageDir().path(), canonical + "/image/optimized");
    QCOMPARE(KpConfig::imageInfoDir().path(), canonical + "/imageinfo");
    QCOMPARE(KpConfig::cprDir().path(), canonical + "/cpr");
    QCOMPARE(KpConfig::downloadsDir().path(), canonical + "/downloads");
    QCOMPARE(KpConfig::thumbsDir().path(), canonical + "/thumbsbig");
    QCOMPARE(KpConfig::configDir().path(), canonical + "/config");
    QCOMPARE(config->addConfigPath("productlist.xml"), canonical + "/config/productlist.xml");
    QCOMPARE(config->addTextPath("agb.txt"), canonical + "/text/agb.txt");
    QCOMPARE(config->addSpecialinfosPath("x.html"), canonical + "/specialinfos/x.html");
    QCOMPARE(config->photoFunDirectory(), root + "photofun");
    QCOMPARE(config->photoFunTemplatesDirectory(), root + "photofun/templates");
    QVERIFY(KpConfig::cprDirIsDefault());

    // Demonstration pictures merged into the root itself, not into a "Pictures" folder.
    QCOMPARE(KpTestInstallation::readFile(root + "demo1.jpg"), QByteArray("first demo picture"));
    QCOMPARE(KpTestInstallation::readFile(root + "sub/demo2.jpg"), QByteArray("second demo picture"));
    QVERIFY(!QFileInfo::exists(root + "Pictures"));
    // The installation's configuration and texts are copied.
    QVERIFY(QFileInfo::exists(root + "config/default.xml"));
    QVERIFY(QFileInfo::exists(root + "text/agb.txt"));
    // CD orders are collected on the desktop.
    QCOMPARE(KpConfig::cdImageDirectory(), inst->home() + "/Desktop");
    QVERIFY(QFileInfo(inst->home() + "/Desktop").isDir());
}

void TestUserSettings::rootSettlement_data()
{
    QTest::addColumn<QString>("stored");   // relative to the test folder; "~" = home
    QTest::addColumn<QString>("expected"); // relative to the test folder; "default" = default root
    QTest::newRow("no trailing slash") << "own" << "own/";
    QTest::newRow("missing last level is created") << "own/new" << "own/new/";
    QTest::newRow("missing parent") << "nowhere/deeper/root" << "default";
    QTest::newRow("home itself") << "~" << "default";
    QTest::newRow("the file-system root") << "/" << "default";
    QTest::newRow("above home") << "." << "default";
}

void TestUserSettings::rootSettlement()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QDir().mkpath(inst->base() + "/own");
    QString storedPath;
    if (stored == "~")
        storedPath = inst->home();
    else if (stored == "/")
        storedPath = "/";
    else if (stored == ".")
        storedPath = inst->base();
    else
        storedPath = inst->base() + "/" + stored;
    {
        QScopedPointer<QSettings> store(programStore());
        store->setValue(QStringLiteral("/DirectoryRoot"), storedPath);
    }
    KpConfig* config = KpConfig::instance();
    const QString expectedPath =
        expected == "default" ? inst->defaultRoot() : inst->base() + "/" + expected;
    QCOMPARE(config->rootDirectory(), expectedPath);
    QVERIFY(QFileInfo(expectedPath + "album").isDir());
    QVERIFY(!QFileInfo::exists(inst->home() + "/album"));

    // The settled root is what the next full save stores.
    config->saveSettings();
    QScopedPointer<QSettings> store(programStore());
    QCOMPARE(store->value(QStringLiteral("/DirectoryRoot")).toString(), expectedPath);
}

void TestUserSettings::demoPicturesNeverReplaceAndComeOnce()
{
    const QString root = inst->defaultRoot();
    QDir().mkpath(root);
    KpTestInstallation::writeFile(root + "demo1.jpg", "the user's own picture");
    const QDateTime old(QDate(2011, 8, 4), QTime(10, 0, 0));
    {
        QFile source(inst->resources() + "/Pictures/sub/demo2.jpg");
        QVERIFY(source.open(QIODevice::ReadWrite));
        QVERIFY(source.setFileTime(old, QFileDevice::FileModificationTime));
    }

    KpConfig::instance();
    QCOMPARE(KpTestInstallation::readFile(root + "demo1.jpg"), QByteArray("the user's own picture"));
    QCOMPARE(KpTestInstallation::readFile(root + "sub/demo2.jpg"), QByteArray("second demo picture"));
    QCOMPARE(QFileInfo(root + "sub/demo2.jpg").lastModified(), old);

    // A demonstration picture the user deleted does not come back at the next start.
    QVERIFY(QFile::remove(root + "sub/demo2.jpg"));
    KpTestInstallation::forgetSettings();
    KpConfig::instance();
    QVERIFY(!QFileInfo::exists(root + "sub/demo2.jpg"));
}

void TestUserSettings::storeFolderThatCannotBeCreatedStopsTheStart()
{
    const QString root = inst->defaultRoot();
    QDir().mkpath(root);
    KpTestInstallation::writeFile(root + "image", "a file where the store folder belongs");
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    KpFatal::Guard guard;
    bool stopped = false;
    try {
        KpConfig::instance();
    } catch (const KpFatalError& error) {
        stopped = true;
        QVERIFY(error.message().contains(root + "image"));
    }
    QVERIFY(stopped);
    // The accessor never aliases the root.
    KpConfig* broken = KpConfig::myConfig;
    QVERIFY(broken);
    QCOMPARE(broken->imageDirectory(), QDir(root).canonicalPath() + "/image");
    QVERIFY(!broken->dataRootError().isEmpty());
}

void TestUserSettings::dataFolderThatCannotBePreparedIsNamedAsItStands_data()
{
    QTest::addColumn<QString>("name");
    for (const auto& name : KpTestSupport::boxFileNames())
        QTest::newRow(qPrintable(name.first)) << name.second;
}

// The folder the customer chose as data folder is named in that box as it stands.
void TestUserSettings::dataFolderThatCannotBePreparedIsNamedAsItStands()
{
    QFETCH(QString, name);
    const QString root = inst->base() + "/" + name + "/";
    QVERIFY(QDir().mkpath(root));
    KpTestInstallation::writeFile(root + "image", "a file where the store folder belongs");
    {
        QScopedPointer<QSettings> store(programStore());
        store->setValue(QStringLiteral("/DirectoryRoot"), root);
    }
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
        boxes << KpTestSupport::shownText(box, false) + QLatin1Char('|') + KpTestSupport::shownText(box, true);
        return box->button(QMessageBox::Ok);
    });
    KpFatal::Guard guard;
    QVERIFY_THROWS_EXCEPTION(KpFatalError, KpConfig::instance());
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    const QString shownRoot = QDir(root).canonicalPath();
    QCOMPARE(boxes, QStringList{"The program's data folder cannot be prepared.|These folders cannot be created:\n"
                                + shownRoot + "/image\n" + shownRoot + "/image/optimized\n\nPlease make sure "
                                "that the program can write to its data folder (that the folder and its drive are "
                                "not write-protected and that there is free disc space), then start the program "
                                "again."});
}

void TestUserSettings::dataFolderThatCannotBePreparedSaysWhatToDo_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("box");
    const QString english = QStringLiteral(
        "The program's data folder cannot be prepared.|These folders cannot be created:\n%1\n\nPlease "
        "make sure that the program can write to its data folder (that the folder and its drive are "
        "not write-protected and that there is free disc space), then start the program again.");
    const QString german = QStringLiteral(
        "Der Datenordner des Programms kann nicht angelegt werden.|Diese Ordner können nicht angelegt "
        "werden:\n%1\n\nBitte sorgen Sie dafür, dass das Programm in seinen Datenordner schreiben kann "
        "(dass der Ordner und sein Laufwerk nicht schreibgeschützt sind und dass Speicherplatz frei "
        "ist), und starten Sie das Programm dann erneut.");
    QTest::newRow("downloads") << "en" << "downloads" << QStringList{"downloads"} << english;
    QTest::newRow("store") << "en" << "image" << QStringList{"image", "image/optimized"} << english;
    QTest::newRow("downloads, German") << "de" << "downloads" << QStringList{"downloads"} << german;
}

// A data folder the program cannot write to (a write-protected drive, a full disc, here a file
// where one of its folders belongs) stops the start with one box that names the folders and
// says what to do.
void TestUserSettings::dataFolderThatCannotBePreparedSaysWhatToDo()
{
    QFETCH(QString, language);
    QFETCH(QString, blocked);
    QFETCH(QStringList, named);
    QFETCH(QString, box);
    const QString root = inst->defaultRoot();
    QDir().mkpath(root);
    KpTestInstallation::writeFile(root + blocked, "a file where a folder of the program belongs");
    KpTR::setSourceLanguage(language);
    auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* shown) {
        boxes << KpTestSupport::shownText(shown, false) + QLatin1Char('|') + KpTestSupport::shownText(shown, true);
        return shown->button(QMessageBox::Ok);
    });
    KpFatal::Guard guard;
    QVERIFY_THROWS_EXCEPTION(KpFatalError, KpConfig::instance());
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    const QString shownRoot = QDir(root).canonicalPath();
    QStringList folders;
    for (const QString& name : named)
        folders << shownRoot + QLatin1Char('/') + name;
    QCOMPARE(boxes, QStringList{box.arg(folders.join(QLatin1Char('\n')))});
}

void TestUserSettings::linkToAFolderElsewhereIsUsed()
{
    // After a first start the store moved to another disc, a link left in its place.
    const QString root = KpConfig::instance()->rootDirectory();
    const QString disc = inst->base() + "/other disc/image";
    QVERIFY(QDir(root + "image").removeRecursively());
    KpTestInstallation::writeFile(disc + "/00000001.jpg", "store picture on the other disc");
    QVERIFY(QFile::link(disc, root + "image"));
    KpTestInstallation::forgetSettings();

    KpConfig* config = KpConfig::instance();
    QVERIFY2(config->dataRootError().isEmpty(), qPrintable(config->dataRootError()));
    QCOMPARE(config->imageDirectory(), QDir(root).canonicalPath() + "/image");
    QCOMPARE(KpTestInstallation::readFile(config->imageDirectory() + "/00000001.jpg"),
             QByteArray("store picture on the other disc"));
    // The store's own subfolder is made on the other disc.
    QVERIFY(QFileInfo(disc + "/optimized").isDir());
    QVERIFY(QFileInfo(root + "image").isSymLink());

    // A reset removes the link, never the folder it leads to.
    config->cleanUpEverything();
    QVERIFY(!QFileInfo(root + "image").isSymLink());
    QCOMPARE(KpTestInstallation::readFile(disc + "/00000001.jpg"), QByteArray("store picture on the other disc"));
}

void TestUserSettings::linkToNoFolderStopsTheStart()
{
    // A link whose folder is gone (the other disc is not mounted) still stops the start.
    const QString root = inst->defaultRoot();
    QDir().mkpath(root);
    QVERIFY(QFile::link(inst->base() + "/unmounted disc/image", root + "image"));
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    KpFatal::Guard guard;
    bool stopped = false;
    try {
        KpConfig::instance();
    } catch (const KpFatalError& error) {
        stopped = true;
        QVERIFY(error.message().contains(root + "image"));
    }
    QVERIFY(stopped);
}

void TestUserSettings::resetRemovesOnlyTheProgramsFolders()
{
    // No demonstration pictures: the root holds only the program's tree.
    QVERIFY(QDir(inst->resources() + "/Pictures").removeRecursively());
    KpTestInstallation::writeFile(inst->home() + "/Pictures/sentinel.txt", "outside the root");
    KpTestInstallation::writeFile(inst->home() + "/album/sentinel.txt", "a user folder in home");
    KpConfig* config = KpConfig::instance();
    const QString root = config->rootDirectory();
    config->setStore(QStringLiteral("Main street"));
    KpTestInstallation::writeFile(root + "image/00000001.jpg", "store picture");

    config->cleanUpEverything();

    QVERIFY(!QFileInfo::exists(root)); // only the tree was in it
    QVERIFY(QFileInfo::exists(inst->home() + "/Pictures/sentinel.txt"));
    QVERIFY(QFileInfo::exists(inst->home() + "/album/sentinel.txt"));
    QVERIFY(!KpConfig::hasInstance());
    QScopedPointer<QSettings> store(programStore());
    QVERIFY(store->allKeys().isEmpty());
}

void TestUserSettings::resetKeepsTheRootWithUserFiles()
{
    KpConfig* config = KpConfig::instance();
    const QString root = config->rootDirectory();
    KpTestInstallation::writeFile(root + "my notes.txt", "the user's file");
    config->cleanUpEverything();
    for (const QString& name : {"album", "order", "image", "imageinfo", "thumbsbig", "config",
                                "text", "specialinfos", "Plugins", "cpr", "downloads"})
        QVERIFY2(!QFileInfo::exists(root + name), qPrintable(name));
    QVERIFY(QFileInfo::exists(root + "my notes.txt"));
    QVERIFY(!QFileInfo::exists(root + KpConfig::dataRootMarkerName()));
}

void TestUserSettings::resetOfAnUnmarkedRootRemovesOnlyWhatTheProgramMade()
{
    // A folder the user already had, with content, chosen as data root: the program uses it
    // but never claims it; a reset removes the folders the program made there and tells what
    // stays.
    const QString root = inst->base() + "/Documents/";
    KpTestInstallation::writeFile(root + "text/letter.txt", "the user's letter");
    KpTestInstallation::writeFile(root + "my notes.txt", "the user's notes");
    {
        QScopedPointer<QSettings> store(programStore());
        store->setValue(QStringLiteral("/DirectoryRoot"), root);
    }
    KpConfig* config = KpConfig::instance();
    QCOMPARE(config->rootDirectory(), root);
    QVERIFY(!QFileInfo::exists(root + KpConfig::dataRootMarkerName()));
    KpTestInstallation::writeFile(root + "image/00000001.jpg", "store picture");
    KpTestInstallation::writeFile(root + "order/Holiday", "saved cart");

    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
        boxes << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(QMessageBox::Ok);
    });
    config->cleanUpEverything();
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});

    for (const char* name : {"album", "order", "image", "imageinfo", "thumbsbig", "config", "specialinfos",
                             "Plugins", "cpr", "downloads"})
        QVERIFY2(!QFileInfo::exists(root + name), name);
    QVERIFY(QFileInfo::exists(root + "text/letter.txt"));
    QVERIFY(QFileInfo::exists(root + "my notes.txt"));
    // What stays is named.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith("Not everything was deleted.|<qt>These folders were not deleted:<br><b>"
                                      + root + "text</b>"),
             qPrintable(boxes.first()));
    QVERIFY(!KpConfig::hasInstance());
}

void TestUserSettings::cprDirCanBeReplaced()
{
    KpConfig* config = KpConfig::instance();
    const QString session = inst->base() + "/coreapi-session";
    QDir().mkpath(session);
    KpConfig::setCprDir(QDir(session));
    QVERIFY(!KpConfig::cprDirIsDefault());
    QCOMPARE(KpConfig::cprDir().path(), session);
    QCOMPARE(config->cprDirectory(), session);
}

void TestUserSettings::pluginPaths_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected"); // "root:" or "program:" prefix, or empty
    QTest::newRow("installed in the data root") << "Kpfun" << true << "root:Plugins/Kpfun/Resources/icon.png";
    QTest::newRow("only beside the program") << "Kpfun" << false << "program:/../Plugins/Kpfun/Resources/icon.png";
    QTest::newRow("climbing out") << "../../etc" << false << "";
    QTest::newRow("a path") << "a/b" << false << "";
    QTest::newRow("hidden name") << ".hidden" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestUserSettings::pluginPaths()
{
    QFETCH(QString, plugin);
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    KpConfig* config = KpConfig::instance();
    if (installed)
        QDir().mkpath(config->pluginsDirectory(plugin));
    const QString path = config->addPluginsResourcePath("icon.png", plugin);
    if (expected.isEmpty()) {
        QCOMPARE(path, QString());
        QCOMPARE(config->pluginsDirectory(plugin), QString());
    } else if (expected.startsWith("root:")) {
        QCOMPARE(path, QDir(config->rootDirectory()).canonicalPath() + "/" + expected.mid(5));
    } else {
        QVERIFY2(path.endsWith(expected.mid(8)), qPrintable(path));
        QVERIFY(path.startsWith(inst->resources()) ||
                path.startsWith(QFileInfo(inst->resources()).canonicalFilePath()));
    }
}

void TestUserSettings::copyTreeMergeOverwritesOnlyWhenAsked()
{
    const QString src = inst->base() + "/src";
    const QString dst = inst->base() + "/dst";
    KpTestInstallation::writeFile(src + "/a.txt", "new a");
    KpTestInstallation::writeFile(src + "/deep/b.txt", "new b");
    KpTestInstallation::writeFile(src + "/.hidden", "hidden");
    KpTestInstallation::writeFile(dst + "/a.txt", "old a");
    KpTestInstallation::writeFile(dst + "/keep.txt", "kept");

    QVERIFY(KpConfig::copyTreeMerge(src, dst, false));
    QCOMPARE(KpTestInstallation::readFile(dst + "/a.txt"), QByteArray("old a"));
    QCOMPARE(KpTestInstallation::readFile(dst + "/deep/b.txt"), QByteArray("new b"));
    QCOMPARE(KpTestInstallation::readFile(dst + "/.hidden"), QByteArray("hidden"));
    QCOMPARE(KpTestInstallation::readFile(dst + "/keep.txt"), QByteArray("kept"));

    QVERIFY(KpConfig::copyTreeMerge(src, dst, true));
    QCOMPARE(KpTestInstallation::readFile(dst + "/a.txt"), QByteArray("new a"));
    QVERIFY(!KpConfig::copyTreeMerge(inst->base() + "/missing", dst, true));
}

void TestUserSettings::initialPictureFolderFromTheStartVolume()
{
    // Without a start volume: the user's Pictures folder.
    KpConfig* config = KpConfig::instance();
    QCOMPARE(config->initDirectory(), inst->home() + "/Pictures");

    // The start volume is the symbolic link among the volumes; its home Pictures folder (and
    // an iPhoto library inside) is taken.
    QDir().mkpath(inst->volumes() + "/Backup");
    QVERIFY(QFile::link("/", inst->volumes() + "/Macintosh HD"));
    QCOMPARE(config->initDirectory(), inst->volumes() + "/Macintosh HD" + inst->home() + "/Pictures");
    QDir().mkpath(inst->home() + "/Pictures/iPhoto Library");
    QCOMPARE(config->initDirectory(),
             inst->volumes() + "/Macintosh HD" + inst->home() + "/Pictures/iPhoto Library");
}

// ---------------------------------------------------------------------------------------------

void TestUserSettings::formatNumberAndDate_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("zero");
    QTest::addColumn<int>("arguments");
    QTest::addColumn<QString>("expected");
    const QString today = KpConfig::formatDate(QDate::currentDate());
    QTest::newRow("blanks collapse") << 3 << "  Album   %d  " << "" << "" << 1 << "Album 3";
    QTest::newRow("only whole words") << 3 << "Album %d. %d" << "" << "" << 1 << "Album %d. 3";
    QTest::newRow("date word") << 2 << "Order %d from %X" << "" << "" << 1 << "Order 2 from " + today;
    QTest::newRow("one pattern") << 1 << "Order %d" << "Order" << "" << 2 << "Order";
    QTest::newRow("empty one pattern") << 1 << "Order %d" << "" << "" << 2 << "Order 1";
    QTest::newRow("two with one pattern") << 2 << "Order %d" << "Order" << "" << 2 << "Order 2";
    QTest::newRow("zero pattern") << 0 << "Order %d" << "Order" << "No order" << 3 << "No order";
    QTest::newRow("empty zero pattern") << 0 << "Order %d" << "Order" << "" << 3 << "Order 0";
    QTest::newRow("one with zero form") << 1 << "Order %d" << "" << "None" << 3 << "Order 1";
}

void TestUserSettings::formatNumberAndDate()
{
    QFETCH(int, n);
    QFETCH(QString, general);
    QFETCH(QString, one);
    QFETCH(QString, zero);
    QFETCH(int, arguments);
    QFETCH(QString, expected);
    QString result;
    if (arguments == 1)
        result = KpConfig::formatNumberAndDate(n, general);
    else if (arguments == 2)
        result = KpConfig::formatNumberAndDate(n, general, one);
    else
        result = KpConfig::formatNumberAndDate(n, general, one, zero);
    QCOMPARE(result, expected);
}

void TestUserSettings::importOnInit()
{
    KpConfig* config = KpConfig::instance();
    config->setStartingDirectory(KpConfig::constLastSelectedDirectory());
    config->setLastDirectory(QStringLiteral("/data/pics"));
    QVERIFY(config->importOnInit());
    config->setLastDirectory(QString());
    QVERIFY(!config->importOnInit());
    config->setStartingDirectory(KpConfig::constAppDirectory());
    QVERIFY(config->importOnInit());
    config->setStartingDirectory(KpConfig::constNoneSelected());
    QVERIFY(!config->importOnInit());
}

QTEST_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
