#ifndef KPCONFIG_H
#define KPCONFIG_H

// The user settings and the data root of the program.
//
// One process-wide object keeps everything remembered for the user between runs (folders,
// albums, preferred format, proxy, the session of an interrupted online order, the chosen
// country, ...) and mirrors it in the platform's settings store through QSettings (an INI
// file on Linux, kept readable by the user only since it holds secrets).  The same object owns
// the data root: the folder below which the image store, albums, carts, complex products,
// plug-ins, downloads and the copied configuration live.

#include <QDate>
#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

class KpConfig : public QObject
{
    Q_OBJECT

public:
    // ---- creation and persistence -------------------------------------------------------
    static KpConfig* instance();
    static bool hasInstance();

    // Writes the full set of settings (every key but the session and "/ServerURL").
    void saveSettings();
    // Empties the program's settings scope and forgets the instance; the next instance()
    // builds a fresh object from the defaults.
    static void cleanUpSettings();

    // The data root could not be prepared (a store folder cannot be created, or the root is
    // the home folder itself): the text says why.  Empty when everything is in place.
    QString dataRootError() const { return myDataRootError; }

    // ---- single values -------------------------------------------------------------------
    QString rootDirectory() const { return myRootDirectory; }
    void setRootDirectory(const QString& value) { myRootDirectory = value; }

    QString startingDirectory() const { return myStartingDirectory; }
    void setStartingDirectory(const QString& value) { myStartingDirectory = value; }

    QString preferedFormat() const { return myPreferedFormat; }
    void setPreferedFormat(const QString& value) { myPreferedFormat = value; }

    QString preferedAspectRatio() const { return myPreferedAspectRatio; }
    void setPreferedAspectRatio(const QString& value) { myPreferedAspectRatio = value; }

    QString currentLeftAlbum() const { return myCurrentLeftAlbum; }
    QString lastDirectory() const { return myLastDirectory; }
    QString currentAlbum() const { return myCurrentAlbum; }

    QString startingOption() const { return myStartingOption; }
    void setStartingOption(const QString& value) { myStartingOption = value; }

    QString httpProxy() const { return myHttpProxy; }
    QString httpProxyPort() const { return myHttpProxyPort; }
    QString httpProxyChoice() const { return myHttpProxyChoice; }
    QString proxyUserID() const { return myProxyUserID; }
    QString proxyPasswd() const { return myProxyPasswd; }

    QString previousDir() const { return myPreviousDir; }
    void setPreviousDir(const QString& value); // saves

    // Slideshow interval in seconds; 0 reads as 5 (and becomes 5 in memory).
    int DiashowInterval();

    int numberOfProgramLaunches() const { return myNumberOfProgramLaunches; }
    void setNumberOfProgramLaunches(int value) { myNumberOfProgramLaunches = value; }

    // The ISO code of the country the orders are placed in (may ask the user).
    QString country();
    // Sets "/Country2" and saves.
    void country(const QString& isoCode);

    QString productLine() const { return myProductLine; }
    void setProductLine(const QString& value) { myProductLine = value; }

    QString orderName() const { return myOrderName; }

    bool godMode() const { return myMode == QLatin1String("true"); }
    void setGodMode(bool on); // saves

    bool optimization() const { return myOptimization; }
    QString store() const { return myStore; }
    bool soundEffects() const { return mySoundEffects; }

    bool warnSimpleOrderLineDelete() const { return myWarnSimpleOrderLineDelete; }
    void setWarnSimpleOrderLineDelete(bool on); // saves
    bool warnSimpleOrderDoubleImage() const { return myWarnSimpleOrderDoubleImage; }
    void setWarnSimpleOrderDoubleImage(bool on); // saves
    bool addSimpleOrderDoubleImage() const { return myAddSimpleOrderDoubleImage; }
    void setAddSimpleOrderDoubleImage(bool on); // saves
    bool updateProductlistAtStart() const { return myUpdateProductlistAtStart; }
    void setUpdateProductlistAtStart(bool on); // saves
    // The most that one archive (a saved product, a plug-in) may unpack to: the key
    // "/MaximumUnpackedMB" of the settings file, set there by an administrator (never written
    // by the program); 2048 MB when absent.
    qint64 maximumUnpackedBytes() const { return qint64(myMaximumUnpackedMB) * 1024 * 1024; }
    void setMaximumUnpackedMB(int megabytes); // for this run

    QString serverURL() const { return myServerURL; }
    QString DTD_URL() const { return myDTD_URL; }
    bool inDeamonMode() const { return myInDeamonMode; }

    // ---- proxy ---------------------------------------------------------------------------
    // host ":" port of the configured proxy, or "" when there is none.
    QString httpCompleteProxy();
    // Makes the configured proxy the application-wide proxy of Qt's network classes.
    void installProxy();

    // ---- session of an interrupted online order ------------------------------------------
    // The stored session id while it is still valid, else "".
    QString sessionID() const;
    QString urlHttp() const { return myUrlHttp; }
    QString urlHttps() const { return myUrlHttps; }
    QString urlUpload() const { return myUrlUpload; }
    // True when a valid session exists whose stored addresses can be trusted for a resume.
    bool hasResumeSession() const;
    // The stored order-server addresses are acceptable for a resume: the secure and the upload
    // address use https when the configured ones do, and every stored host is one of the
    // configured order-server hosts (when addresses are configured at all).
    bool resumeSessionTrusted() const;
    // The same rule for stored plain, secure and upload addresses.
    bool addressesTrusted(const QStringList& addresses) const;
    // Writes the session keys at once.
    void saveSessionID();
    // The server changed the offer of the interrupted order when it was to be closed, and the
    // customer has not confirmed the changed offer yet: a resumed order shows it before it is
    // closed.  Kept with the session; a new or cleared session starts without it.
    bool sessionOfferChanged() const { return mySessionOfferChanged; }
    void setSessionOfferChanged(bool changed);
    // The lab's order ID of the stored session ("" when not known).  Kept with the session; a
    // new or cleared session starts without it.
    QString sessionOrderID() const { return mySessionOrderID; }
    void setSessionOrderID(const QString& orderID);
    // The lab was asked to close the stored session's order (whether it did is not known yet).
    // Kept with the session; a new or cleared session starts without it.
    bool sessionClosing() const { return mySessionClosing; }
    void setSessionClosing(bool closing);
    // An order opened at the lab whose transfer has not begun (the session is stored for a resume
    // only once the transfer begins): its session, order ID and the order server's plain, secure
    // and upload addresses, written at once when the lab opens the order, so that an order left
    // open by a program that ended (a crash while the products are prepared) is found and closed
    // at the next start.  Empty when none.
    QString openedOrderSession() const { return myOpenedOrderSession; }
    QString openedOrderID() const { return myOpenedOrderID; }
    QStringList openedOrderAddresses() const { return myOpenedOrderAddresses; }
    void setOpenedOrder(const QString& session, const QString& orderID, const QStringList& addresses);
    void clearOpenedOrder();

    // ---- country -------------------------------------------------------------------------
    // The country chosen at start-up (before the application configuration is read).
    static QString chooseCountry();
    // Asks the user to pick one of the names; "" when cancelled.
    static QString countryDialog(const QStringList& names);
    // Forgets both country choices and removes the country's copied data.
    void clearCountry();

    // ---- start album and folders ----------------------------------------------------------
    QString initialDirectory();
    bool importOnInit() const;
    static QString constLastSelectedAlbum();
    static QString constLastSelectedDirectory();
    static QString constNoneSelected();
    static QString constAppDirectory();
    // The picture folder shown first (the start volume's home Pictures folder, else the
    // user's Pictures folder, else the home folder).
    QString initDirectory() const;
    static QString pluginImportAlbumName();

    // The root of the folder tree: the folder standing for the root of mounted volumes (a
    // symbolic link inside names the start volume).  Settable (tests); by default the file
    // system's root, so that the home folder and every mount folder (/media, /run/media,
    // /mnt) lie below it.
    static QString volumesDirectory();
    static void setVolumesDirectory(const QString& path);

    // ---- names and dates ------------------------------------------------------------------
    static QString formatDate(const QDate& date);
    static QString formatNumberAndDate(int n, const QString& pattern);
    static QString formatNumberAndDate(int n, const QString& general, const QString& one);
    static QString formatNumberAndDate(int n, const QString& general, const QString& one,
                                       const QString& zero);

    // ---- data root --------------------------------------------------------------------------
    QString albumDirectory() const { return myAlbumDir.path(); }
    QString orderDirectory() const { return myOrderDir.path(); }
    QString imageDirectory() const { return myImageDir.path(); }
    QString imageInfoDirectory() const { return myImageInfoDir.path(); }
    QString cprDirectory() const { return myCprDir.path(); }
    QString downloadsDirectory() const { return myDownloadsDir.path(); }
    QString thumbsDirectory() const { return myThumbsDir.path(); }
    QString configDirectory() const { return myConfigDir.path(); }
    QString textDirectory() const { return myTextDir.path(); }
    QString specialinfosDirectory() const { return mySpecialinfosDir.path(); }
    QString optimizedImageDirectory() const { return myOptimizedImageDir.path(); }

    static QDir& albumDir();
    static QDir& orderDir();
    static QDir& imageDir();
    static QDir& optimizedImageDir();
    static QDir& imageInfoDir();
    static QDir& cprDir();
    static QDir& downloadsDir();
    static QDir& thumbsDir();
    static QDir& configDir();

    // Replaces the complex-product folder (core-API sessions); clears cprDirIsDefault.
    static void setCprDir(const QDir& dir);
    static bool cprDirIsDefault();

    QString addConfigPath(const QString& name) const;
    QString addTextPath(const QString& name) const;
    QString addSpecialinfosPath(const QString& name) const;

    QString photoFunDirectory() const;
    QString photoFunCategoriesDirectory() const;
    QString photoFunTemplatesDirectory() const;
    QString photoFunThumbnailsDirectory() const;

    // The folder of an installed plug-in; an unsafe name (path separators, "..") gives "".
    QString pluginsDirectory(const QString& name) const;
    // A plug-in resource: below the plug-in's folder in the data root when that exists, else
    // in the copy beside the program.
    QString addPluginsResourcePath(const QString& file, const QString& plugin) const;
    // A plug-in name that may be used as one path component.
    static bool isSafePluginName(const QString& name);
    // A name that is safe as one segment of a path below a folder of ours
    // (KpPLUGIN::KpPathRules). Theme and category folders ("Summer Holiday", "Hochzeit-Grün")
    // are named so.
    static bool isSafePathSegment(const QString& name);

    // Where CD orders are collected (the user's desktop folder).
    static QString cdImageDirectory();

    // Merges the demonstration pictures into the root (once), then builds the folder tree.
    void initDefaultDirectories();
    bool installDirs();
    // Removes the program's folders below the root (only a root that carries the program's
    // marker) and resets the settings.
    void cleanUpEverything();

    // The names of the entries a reset removes below the root, in order.
    const QStringList& dirNames() const { return myDirNames; }

    // Name of the marker file that identifies a folder as this program's data root.
    static QString dataRootMarkerName();

    // Copies the tree below src into dst, merging folders.  Existing files are replaced only
    // when overwrite is true.  Modification times are kept.  False when anything failed.
    static bool copyTreeMerge(const QString& src, const QString& dst, bool overwrite);

    // The price-list expiry check, run right after the instance is created.
    void checkUpdate();

    // The settings file of the program's scope (for diagnostics and tests).
    static QString settingsFileName();
    // The settings file of the separate start-up country scope.
    static QString countryScopeFileName();

    // Static state of the start-up country choice.
    static KpConfig* myConfig;
    static QString staticCountry;
    static QString staticAppname;
    static int staticNumCountries;

public slots:
    void setCurrentLeftAlbum(QString newCurrentLeftAlbum);     // saves
    void setLastDirectory(QString newLastDirectory);           // saves
    void setCurrentAlbum(QString newCurrentAlbum);             // memory
    void setDiashowInterval(QString newValue);                 // memory
    void setHttpProxy(QString newValue);                       // memory
    void setHttpProxyPort(QString newValue);                   // memory
    void setHttpProxyChoice(QString newValue);                 // memory
    void setProxyUserID(QString proxyUserID);                  // memory
    void setProxyPasswd(QString proxyPasswd);                  // memory
    void setSessionID(QString sessionID, QString validUntil, QString urlHTTP, QString urlHTTPS,
                      QString urlUpload, bool saveSessionID = true);
    void clearSessionID(bool saveSessionID = true);
    void setServerURL(QString url);                            // writes "/ServerURL" only
    void setDTD_URL(QString url);                              // memory only, never stored
    void setOrderName(QString name);                           // saves
    void setOptimization(bool on);                             // saves
    void setSoundEffects(bool on);                             // saves
    void setStore(QString store);                              // saves
    void setInDeamonMode(bool in);
    QString getHistoryorders_loginname();
    QString getHistoryorders_password();
    void setHistoryorders_loginname(QString in);
    void setHistoryorders_password(QString in);

private:
    KpConfig();
    ~KpConfig() override;

    void loadSettings();
    void settleRootDirectory(const QString& stored);
    static QString defaultRootDirectory();
    bool enterOrCreate(QDir& dir, const QString& parentPath, const QString& name, bool* created = nullptr);
    void noteCreatedFolder(const QString& name);

    QString myRootDirectory;
    QString myStartingDirectory;
    QString myPreferedFormat;
    QString myPreferedAspectRatio;
    QString myCurrentLeftAlbum;
    QString myLastDirectory;
    QString myCurrentAlbum;
    QString myStartingOption;
    QString myHttpProxy;
    QString myHttpProxyPort;
    QString myHttpProxyChoice;
    QString myProxyUserID;
    QString myProxyPasswd;
    QString myPreviousDir;
    int myDiashowInterval = 0;
    int myNumberOfProgramLaunches = 0;
    QString myCountry2;
    QString myProductLine;
    QString mySessionID;
    QString mySessionIDValidUntil;
    QString myUrlHttp;
    QString myUrlHttps;
    QString myUrlUpload;
    bool mySessionOfferChanged = false;
    QString mySessionOrderID;
    bool mySessionClosing = false;
    QString myOpenedOrderSession;
    QString myOpenedOrderID;
    QStringList myOpenedOrderAddresses;
    QString myOrderName;
    QString myMode;
    bool myOptimization = false;
    QString myStore;
    bool mySoundEffects = false;
    bool myWarnSimpleOrderLineDelete = true;
    bool myWarnSimpleOrderDoubleImage = true;
    bool myAddSimpleOrderDoubleImage = false;
    bool myUpdateProductlistAtStart = false;
    int myMaximumUnpackedMB = 2048;
    QString myServerURL;

    QString myDTD_URL;
    QString myHistoryLoginName;
    QString myHistoryPassword;
    bool myInDeamonMode = false;

    QStringList myDirNames;
    QDir myAlbumDir;
    QDir myOrderDir;
    QDir myImageDir;
    QDir myOptimizedImageDir;
    QDir myImageInfoDir;
    QDir myCprDir;
    QDir myDownloadsDir;
    QDir myThumbsDir;
    QDir myConfigDir;
    QDir myTextDir;
    QDir mySpecialinfosDir;
    QDir myPluginsDir;
    bool myCprDirIsDefault = true;
    QString myDataRootError;
};

#endif // KPCONFIG_H
