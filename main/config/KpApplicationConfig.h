#ifndef KPAPPLICATIONCONFIG_H
#define KPAPPLICATIONCONFIG_H

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QHash>
#include <QtXml/QDomDocument>

#include <memory>
#include <optional>

class KpAspectRatio;

// The read-only application configuration of the installation: "default.xml" in the
// resources' config folder (looked up in the resources, then the chosen country's folder,
// then "shared"). Loaded once, on the first call of instance(); one accessor per setting.
//
// Every setting is a direct child element of the root, found by its exact tag name (the
// first one counts). A missing element and an empty one read the same: as the empty text.
// Each accessor applies one normalisation to the text (raw, trimmed, lower-cased, or
// trimmed and lower-cased) before it compares or converts it; its default stands beside it.
// Accessors marked "kept" read the element on their first call and keep the result.
class KpApplicationConfig : public QObject
{
    Q_OBJECT

public:
    // How loading "default.xml" went.
    enum LoadState { Loaded, Missing, Malformed };

    // The singleton; created and loaded on the first call.
    static KpApplicationConfig* instance();

    // Tests and tools: a configuration read from the given file (no resource lookup).
    explicit KpApplicationConfig(const QString& filePath, QObject* parent = nullptr);
    ~KpApplicationConfig() override;

    // Replaces the singleton (tests). The previous one is deleted; null lets the next
    // instance() load "default.xml" again through the resource lookup.
    static void setInstance(KpApplicationConfig* config);

    // --- core operations ----------------------------------------------------------------
    // Resolves "config/" + name through the resource lookup and parses it into document.
    // False when it cannot be opened (no message) or does not parse (two warning lines).
    static bool loadXML(const QString& name, QDomDocument& document);
    // The same for a path that is already resolved.
    static bool loadXMLFile(const QString& path, QDomDocument& document);

    QString findNode(const QString& name) const;    // text of the root's first child `name`
    QDomNode findDomNode(const QString& name) const; // the root's first child `name`
    QDomElement rootElement() const { return myDocument.documentElement(); }

    LoadState loadState() const { return myLoadState; }
    QString configFilePath() const { return myFilePath; }

    // Start-up check: a missing or damaged "default.xml" stops the program (KpFatal); then
    // the secure service addresses must begin with "https:" (warning box otherwise).
    void checkConfiguration();
    // The problems checkConfiguration would show (empty when none).
    QStringList configurationProblems() const;

    // Panel description of that name from "portal.xml" (read anew on every call); null
    // node when the file is missing, damaged or has no such panel, or when the panel nests
    // its elements deeper than maxPortalNesting (the panels are built recursively).
    QDomNode portalButtons(const QString& name) const;
    static constexpr int maxPortalNesting = 64;
    // Number of panel documents held (the latest of each file; for diagnostics).
    static int portalDocumentCount();

    QString selectAlbumText() const;
    static int numberOfRows(const QDomNode& node);

    // --- identity, language and edition -------------------------------------------------
    int designID() const;
    QString programName() const;
    QString keyAccountName() const;
    QString keyAccount() const;
    QString keyAccountCustomer() const;
    QString partnerID() const;
    QString distribution() const;
    QString subDistribution() const;
    QString country() const;
    QString language() const;
    QString qtlanguage() const;
    QString trSourceLanguage() const;
    QString unitSystem() const;
    QString currency() const { return myCurrency; }
    QString currencyShort() const { return myCurrency; }
    bool usesSoundEffects() const { return false; }

    // --- service addresses and links ----------------------------------------------------
    QString relocatorServiceUrl() const;
    QString varnServiceUrlHttp() const;
    QString varnServiceUrlHttps() const;
    QString varnServiceUrlUpload() const;
    QString sileServiceUrl() const;
    QString orderTrackingURL() const;
    QString onlineSupportURL() const;
    QString downloadNewVersionURL() const;
    QString themesDownloadURL() const;
    QString emailReportTo() const;
    // "max_report_categories" as a decimal number; 0 when missing or not a number.
    int maxReportCategories() const;
    QString faxReportTo() const;

    // --- price list, master data and updates --------------------------------------------
    int mandatoryProductListUpdateInterval() const;
    bool voluntaryProductListUpdate() const;
    int recommendedUpdateAfterDays() const;
    int mandatoryUpdateAfterDays() const;
    QStringList* resources() const;          // new list, owned by the caller
    QStringList showProductTypes() const;
    const QMap<QString, QString>& propertiesDefaults() const; // kept
    const QSet<QString>& forcedGenuineProperties() const;     // kept
    bool prohibitUsersFromMixingGroupSets() const;            // kept
    QString defaultFormat() const;
    QString defaultProductLine() const;

    // --- order channels, order wizards and cart -----------------------------------------
    bool hasCD() const;
    bool hasNet() const;
    QString loginType() const;
    QString shipmentBase() const; // kept
    int maxVouchers() const;
    bool mustConfirmAGB() const;
    bool hasDifferentDeliveryAddress() const;
    bool offerKnownDeliveries() const;
    QStringList forbiddenPaymentMethodsForDifferentDeliveryAddress() const;
    QString orderWizardIDField(const QString& kind) const;
    bool optimizePicsCDOrder() const;
    bool wizardHasWebAlbum() const;
    int warningLimitTotalPrints() const;
    int warningLimitTotalPrice() const;
    int maxNumberOfItemsShoppingCart() const;
    bool wizardProductShowDoNotUseAutoFill() const;
    bool freeLayoutInPluginProductWizard() const;
    QDomNode customer() const;
    QDomNode addressFormat(const QString& name) const;
    bool hasOutletReceive(const QString& channel) const;
    bool hasMailReceive(const QString& channel) const;
    bool hasMoreThanOnePayment(const QString& channel) const;

    // --- prices -------------------------------------------------------------------------
    bool showNetImagePrices() const; // kept
    bool showCDImagePrices() const;  // kept
    bool showNetImagePricesInfoWindows() const;
    bool showCDImagePricesInfoWindows() const;
    bool showPrices(bool online) const;
    bool showPricesInfoWindow(bool online) const;
    bool showTaxes() const; // kept
    bool tabbedPricelist() const;
    bool explainCompoundShippingFee() const;
    QString priceWindowColorsettings(const QString& name) const;

    // --- main window, cart view and look ------------------------------------------------
    int shoppingcartlayout() const;         // kept
    QString diashowButton() const;          // kept
    QString placeOfGlobalAttributes() const; // kept
    bool globalOptimize() const;
    bool useModes() const;
    bool funAsMode() const;
    bool funAsButtonInDialog() const;
    bool funAsButtonInDialogDefined() const;
    bool hasAlbum() const;
    bool editButton() const; // kept
    bool funButton() const;  // kept
    bool isDocumentBasedMode() const;
    bool usesPreselection() const;
    bool showNewComplexProductAboveOrder() const;
    bool addImageToShoppingCardByDoubleClick() const;
    int sliderButtonsLayoutPosition() const;
    bool offerOpenFileAndDir() const;
    QString highlightColor() const;
    QString labelSizeUnitInOrderLine() const;
    QString splashScreenLaunches() const;
    QString iconExtension() const;
    bool isRemoveRedEyeFunctionAvailable() const;
    bool hideAspectRatioBoxes(int count) const; // text kept
    QString thumbnailFile() const;
    int thumbnailWidth() const;
    int thumbnailHeight() const;
    int thumbnailFrame() const;
    bool thumbnailTransparent() const;
    QDomNode widgetStyles() const;

    // Widget styles are written for several platforms: an entry counts here when it has no
    // "platform" attribute or when that attribute names one of platformTags().
    static QStringList platformTags(); // {"Mac", "Linux"}
    static bool isForThisPlatform(const QDomElement& styleEntry);
    // The first entry of `widgetstyles` whose attribute "name" is the name and that counts
    // for this platform; a null element when there is none.
    QDomElement widgetStyle(const QString& name) const;

    // --- pictures -----------------------------------------------------------------------
    int jpegQuality() const;
    bool useICC() const;
    bool useEXIF() const;
    bool hasImageOptimize() const;
    bool showConflictDialog() const;
    QString printMode() const;
    bool forceFullframe() const;
    bool shadowCroppedArea() const; // kept
    // A new list of new ratios read from the element `nodeName`; the caller owns both.
    QList<KpAspectRatio*>* aspectRatioList(const QString& nodeName) const;
    // The ratio of `aspectratios` whose name, else whose caption, equals the argument; the
    // first ratio when none does; a freehand ratio when the list is empty. The list is
    // read once and kept; the answer belongs to the configuration.
    KpAspectRatio* getAspectRatioForName(const QString& name) const;

    // --- photo fun ----------------------------------------------------------------------
    QDomNode photofun() const;
    QString colorDay(const QString& day) const;
    QString colorWeekday() const { return colorDay(QStringLiteral("weekday")); }
    QString colorSaturday() const { return colorDay(QStringLiteral("saturday")); }
    QString colorSunday() const { return colorDay(QStringLiteral("sunday")); }
    QString textFont(const QString& attribute, const QString& kind) const;

    // --- hidden key sequences and the order document ------------------------------------
    // The key sequence that switches the developer mode ("QUIBBLEFOX" by default).
    QString developerModeKeySequence() const;
    // The key sequence of the hidden joke message ("JQVW" by default).
    QString jokeKeySequence() const;
    // The placeholder that the order document carries in place of the customer's
    // password ("Vb4Ht8Ln3" by default; the order server expects it).
    QString orderDocumentPasswordPlaceholder() const;

    // --- version ------------------------------------------------------------------------
    static QString version();  // "4.9.6.1 (Build 8641)"
    static QString version6(); // "04090601"

private:
    KpApplicationConfig(); // the singleton: loads "default.xml" through the resource lookup
    void init();

    // Reading rules.
    QString raw(const QString& name) const { return findNode(name); }
    QString trimmed(const QString& name) const { return findNode(name).trimmed(); }
    QString lowered(const QString& name) const { return findNode(name).toLower(); }
    QString trimLower(const QString& name) const { return findNode(name).trimmed().toLower(); }
    static int toInt(const QString& text);

    // The first element of each name below the root, found in one pass over the document when
    // it is read (the document is not changed after that).
    const QDomElement& topElement(const QString& name) const;
    QHash<QString, QDomElement> myTopElements;

    QDomDocument myDocument;
    QString myFilePath;
    LoadState myLoadState = Missing;
    QString myCurrency;

    // Kept results.
    mutable std::optional<QMap<QString, QString>> myPropertiesDefaults;
    mutable std::optional<QSet<QString>> myForcedGenuineProperties;
    mutable std::optional<bool> myProhibitMixing;
    mutable std::optional<QString> myShipmentBase;
    mutable std::optional<bool> myShowNetImagePrices;
    mutable std::optional<bool> myShowCDImagePrices;
    mutable std::optional<bool> myShowTaxes;
    mutable std::optional<int> myShoppingcartlayout;
    mutable std::optional<QString> myDiashowButton;
    mutable std::optional<QString> myPlaceOfGlobalAttributes;
    mutable std::optional<bool> myEditButton;
    mutable std::optional<bool> myFunButton;
    mutable std::optional<QString> myHideAspectBox;
    mutable std::optional<bool> myShadowCroppedArea;
    mutable std::unique_ptr<QList<KpAspectRatio*>> myAspectRatios;
    mutable std::unique_ptr<KpAspectRatio> myFreehandFallback;
};

#endif // KPAPPLICATIONCONFIG_H
