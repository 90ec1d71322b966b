// The application configuration: every setting's reading rule and default, read from small
// configuration files; loading failures; the start-up check; the demo lab's own file.
#include <QtTest>

#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpFatal.h"
#include "KpMessageBox.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <functional>

using Getter = std::function<QVariant(const KpApplicationConfig&)>;

namespace {

// Every accessor by name, answering a QVariant.
const QHash<QString, Getter>& accessors()
{
    // Built once, on the first call. The key is the text a data row gives as its accessor;
    // brackets stand for a call with that argument, so "showPrices(online)" calls showPrices(true)
    // and "showPrices(cd)" calls showPrices(false). Wrapping each result in a QVariant lets one
    // test function handle numbers, flags, texts and lists. A new accessor needs an entry here
    // before a row can name it.
    static const QHash<QString, Getter> table = {
        {"designID", [](const KpApplicationConfig& c) { return QVariant(c.designID()); }},
        {"programName", [](const KpApplicationConfig& c) { return QVariant(c.programName()); }},
        {"keyAccountName", [](const KpApplicationConfig& c) { return QVariant(c.keyAccountName()); }},
        {"keyAccount", [](const KpApplicationConfig& c) { return QVariant(c.keyAccount()); }},
        {"keyAccountCustomer", [](const KpApplicationConfig& c) { return QVariant(c.keyAccountCustomer()); }},
        {"partnerID", [](const KpApplicationConfig& c) { return QVariant(c.partnerID()); }},
        {"distribution", [](const KpApplicationConfig& c) { return QVariant(c.distribution()); }},
        {"subDistribution", [](const KpApplicationConfig& c) { return QVariant(c.subDistribution()); }},
        {"country", [](const KpApplicationConfig& c) { return QVariant(c.country()); }},
        {"language", [](const KpApplicationConfig& c) { return QVariant(c.language()); }},
        {"qtlanguage", [](const KpApplicationConfig& c) { return QVariant(c.qtlanguage()); }},
        {"trSourceLanguage", [](const KpApplicationConfig& c) { return QVariant(c.trSourceLanguage()); }},
        {"unitSystem", [](const KpApplicationConfig& c) { return QVariant(c.unitSystem()); }},
        {"currency", [](const KpApplicationConfig& c) { return QVariant(c.currency()); }},
        {"currencyShort", [](const KpApplicationConfig& c) { return QVariant(c.currencyShort()); }},
        {"usesSoundEffects", [](const KpApplicationConfig& c) { return QVariant(c.usesSoundEffects()); }},
        {"relocatorServiceUrl", [](const KpApplicationConfig& c) { return QVariant(c.relocatorServiceUrl()); }},
        {"varnServiceUrlHttp", [](const KpApplicationConfig& c) { return QVariant(c.varnServiceUrlHttp()); }},
        {"varnServiceUrlHttps", [](const KpApplicationConfig& c) { return QVariant(c.varnServiceUrlHttps()); }},
        {"varnServiceUrlUpload", [](const KpApplicationConfig& c) { return QVariant(c.varnServiceUrlUpload()); }},
        {"sileServiceUrl", [](const KpApplicationConfig& c) { return QVariant(c.sileServiceUrl()); }},
        {"orderTrackingURL", [](const KpApplicationConfig& c) { return QVariant(c.orderTrackingURL()); }},
        {"onlineSupportURL", [](const KpApplicationConfig& c) { return QVariant(c.onlineSupportURL()); }},
        {"downloadNewVersionURL", [](const KpApplicationConfig& c) { return QVariant(c.downloadNewVersionURL()); }},
        {"themesDownloadURL", [](const KpApplicationConfig& c) { return QVariant(c.themesDownloadURL()); }},
        {"emailReportTo", [](const KpApplicationConfig& c) { return QVariant(c.emailReportTo()); }},
        {"faxReportTo", [](const KpApplicationConfig& c) { return QVariant(c.faxReportTo()); }},
        {"mandatoryProductListUpdateInterval", [](const KpApplicationConfig& c) { return QVariant(c.mandatoryProductListUpdateInterval()); }},
        {"voluntaryProductListUpdate", [](const KpApplicationConfig& c) { return QVariant(c.voluntaryProductListUpdate()); }},
        {"recommendedUpdateAfterDays", [](const KpApplicationConfig& c) { return QVariant(c.recommendedUpdateAfterDays()); }},
        {"mandatoryUpdateAfterDays", [](const KpApplicationConfig& c) { return QVariant(c.mandatoryUpdateAfterDays()); }},
        {"resources", [](const KpApplicationConfig& c) {
             // The caller owns the returned list, so its content is copied before the list is
             // deleted and the QVariant never refers to freed memory.
             QStringList* list = c.resources();
             const QStringList copy = *list;
             delete list;
             return QVariant(copy);
         }},
        {"showProductTypes", [](const KpApplicationConfig& c) { return QVariant(c.showProductTypes()); }},
        {"propertiesDefaults", [](const KpApplicationConfig& c) {
             // The table is flattened to "key=value" texts so that it can be compared as a list.
             // The order is that of the table's own iteration, and the expected lists must follow
             // it: "border=none" before "surface=glossy".
             QStringList pairs;
             const auto& table = c.propertiesDefaults();
             for (auto it = table.begin(); it != table.end(); ++it)
                 pairs << it.key() + "=" + it.value();
             return QVariant(pairs);
         }},
        {"forcedGenuineProperties", [](const KpApplicationConfig& c) {
             // Sorting makes the comparison independent of the order in which the names are handed
             // out; the row that writes surface before border therefore expects border first.
             QStringList names(c.forcedGenuineProperties().begin(), c.forcedGenuineProperties().end());
             names.sort();
             return QVariant(names);
         }},
        {"prohibitUsersFromMixingGroupSets", [](const KpApplicationConfig& c) { return QVariant(c.prohibitUsersFromMixingGroupSets()); }},
        {"defaultFormat", [](const KpApplicationConfig& c) { return QVariant(c.defaultFormat()); }},
        {"defaultProductLine", [](const KpApplicationConfig& c) { return QVariant(c.defaultProductLine()); }},
        {"hasCD", [](const KpApplicationConfig& c) { return QVariant(c.hasCD()); }},
        {"hasNet", [](const KpApplicationConfig& c) { return QVariant(c.hasNet()); }},
        {"loginType", [](const KpApplicationConfig& c) { return QVariant(c.loginType()); }},
        {"shipmentBase", [](const KpApplicationConfig& c) { return QVariant(c.shipmentBase()); }},
        {"maxVouchers", [](const KpApplicationConfig& c) { return QVariant(c.maxVouchers()); }},
        {"mustConfirmAGB", [](const KpApplicationConfig& c) { return QVariant(c.mustConfirmAGB()); }},
        {"hasDifferentDeliveryAddress", [](const KpApplicationConfig& c) { return QVariant(c.hasDifferentDeliveryAddress()); }},
        {"offerKnownDeliveries", [](const KpApplicationConfig& c) { return QVariant(c.offerKnownDeliveries()); }},
        {"forbiddenPaymentMethods", [](const KpApplicationConfig& c) { return QVariant(c.forbiddenPaymentMethodsForDifferentDeliveryAddress()); }},
        {"orderWizardIDField(net)", [](const KpApplicationConfig& c) { return QVariant(c.orderWizardIDField("net")); }},
        {"orderWizardIDField(cd)", [](const KpApplicationConfig& c) { return QVariant(c.orderWizardIDField("cd")); }},
        {"optimizePicsCDOrder", [](const KpApplicationConfig& c) { return QVariant(c.optimizePicsCDOrder()); }},
        {"wizardHasWebAlbum", [](const KpApplicationConfig& c) { return QVariant(c.wizardHasWebAlbum()); }},
        {"warningLimitTotalPrints", [](const KpApplicationConfig& c) { return QVariant(c.warningLimitTotalPrints()); }},
        {"warningLimitTotalPrice", [](const KpApplicationConfig& c) { return QVariant(c.warningLimitTotalPrice()); }},
        {"maxNumberOfItemsShoppingCart", [](const KpApplicationConfig& c) { return QVariant(c.maxNumberOfItemsShoppingCart()); }},
        {"wizardProductShowDoNotUseAutoFill", [](const KpApplicationConfig& c) { return QVariant(c.wizardProductShowDoNotUseAutoFill()); }},
        {"freeLayoutInPluginProductWizard", [](const KpApplicationConfig& c) { return QVariant(c.freeLayoutInPluginProductWizard()); }},
        {"customer", [](const KpApplicationConfig& c) {
             // Walks the direct children named mustfield in document order. A missing customer
             // element comes back as a null element, the loop does not run, and the result is an
             // empty list.
             QStringList keys;
             for (QDomElement e = c.customer().firstChildElement("mustfield"); !e.isNull();
                  e = e.nextSiblingElement("mustfield"))
                 keys << e.text();
             return QVariant(keys);
         }},
        {"addressFormat(deliveryaddress)", [](const KpApplicationConfig& c) { return QVariant(c.addressFormat("deliveryaddress").toElement().attribute("id")); }},
        {"showNetImagePrices", [](const KpApplicationConfig& c) { return QVariant(c.showNetImagePrices()); }},
        {"showCDImagePrices", [](const KpApplicationConfig& c) { return QVariant(c.showCDImagePrices()); }},
        {"showNetImagePricesInfoWindows", [](const KpApplicationConfig& c) { return QVariant(c.showNetImagePricesInfoWindows()); }},
        {"showCDImagePricesInfoWindows", [](const KpApplicationConfig& c) { return QVariant(c.showCDImagePricesInfoWindows()); }},
        {"showPrices(online)", [](const KpApplicationConfig& c) { return QVariant(c.showPrices(true)); }},
        {"showPrices(cd)", [](const KpApplicationConfig& c) { return QVariant(c.showPrices(false)); }},
        {"showPricesInfoWindow(online)", [](const KpApplicationConfig& c) { return QVariant(c.showPricesInfoWindow(true)); }},
        {"showPricesInfoWindow(cd)", [](const KpApplicationConfig& c) { return QVariant(c.showPricesInfoWindow(false)); }},
        {"showTaxes", [](const KpApplicationConfig& c) { return QVariant(c.showTaxes()); }},
        {"tabbedPricelist", [](const KpApplicationConfig& c) { return QVariant(c.tabbedPricelist()); }},
        {"explainCompoundShippingFee", [](const KpApplicationConfig& c) { return QVariant(c.explainCompoundShippingFee()); }},
        {"priceWindowColorsettings(pricewindowlineodd)", [](const KpApplicationConfig& c) { return QVariant(c.priceWindowColorsettings("pricewindowlineodd")); }},
        {"shoppingcartlayout", [](const KpApplicationConfig& c) { return QVariant(c.shoppingcartlayout()); }},
        {"diashowButton", [](const KpApplicationConfig& c) { return QVariant(c.diashowButton()); }},
        {"placeOfGlobalAttributes", [](const KpApplicationConfig& c) { return QVariant(c.placeOfGlobalAttributes()); }},
        {"globalOptimize", [](const KpApplicationConfig& c) { return QVariant(c.globalOptimize()); }},
        {"useModes", [](const KpApplicationConfig& c) { return QVariant(c.useModes()); }},
        {"funAsMode", [](const KpApplicationConfig& c) { return QVariant(c.funAsMode()); }},
        {"funAsButtonInDialog", [](const KpApplicationConfig& c) { return QVariant(c.funAsButtonInDialog()); }},
        {"funAsButtonInDialogDefined", [](const KpApplicationConfig& c) { return QVariant(c.funAsButtonInDialogDefined()); }},
        {"hasAlbum", [](const KpApplicationConfig& c) { return QVariant(c.hasAlbum()); }},
        {"editButton", [](const KpApplicationConfig& c) { return QVariant(c.editButton()); }},
        {"funButton", [](const KpApplicationConfig& c) { return QVariant(c.funButton()); }},
        {"isDocumentBasedMode", [](const KpApplicationConfig& c) { return QVariant(c.isDocumentBasedMode()); }},
        {"usesPreselection", [](const KpApplicationConfig& c) { return QVariant(c.usesPreselection()); }},
        {"showNewComplexProductAboveOrder", [](const KpApplicationConfig& c) { return QVariant(c.showNewComplexProductAboveOrder()); }},
        {"addImageToShoppingCardByDoubleClick", [](const KpApplicationConfig& c) { return QVariant(c.addImageToShoppingCardByDoubleClick()); }},
        {"sliderButtonsLayoutPosition", [](const KpApplicationConfig& c) { return QVariant(c.sliderButtonsLayoutPosition()); }},
        {"offerOpenFileAndDir", [](const KpApplicationConfig& c) { return QVariant(c.offerOpenFileAndDir()); }},
        {"highlightColor", [](const KpApplicationConfig& c) { return QVariant(c.highlightColor()); }},
        {"labelSizeUnitInOrderLine", [](const KpApplicationConfig& c) { return QVariant(c.labelSizeUnitInOrderLine()); }},
        {"splashScreenLaunches", [](const KpApplicationConfig& c) { return QVariant(c.splashScreenLaunches()); }},
        {"iconExtension", [](const KpApplicationConfig& c) { return QVariant(c.iconExtension()); }},
        {"isRemoveRedEyeFunctionAvailable", [](const KpApplicationConfig& c) { return QVariant(c.isRemoveRedEyeFunctionAvailable()); }},
        {"hideAspectRatioBoxes(1)", [](const KpApplicationConfig& c) { return QVariant(c.hideAspectRatioBoxes(1)); }},
        {"hideAspectRatioBoxes(2)", [](const KpApplicationConfig& c) { return QVariant(c.hideAspectRatioBoxes(2)); }},
        {"thumbnailFile", [](const KpApplicationConfig& c) { return QVariant(c.thumbnailFile()); }},
        {"thumbnailWidth", [](const KpApplicationConfig& c) { return QVariant(c.thumbnailWidth()); }},
        {"thumbnailHeight", [](const KpApplicationConfig& c) { return QVariant(c.thumbnailHeight()); }},
        {"thumbnailFrame", [](const KpApplicationConfig& c) { return QVariant(c.thumbnailFrame()); }},
        {"thumbnailTransparent", [](const KpApplicationConfig& c) { return QVariant(c.thumbnailTransparent()); }},
        {"widgetStyle(w)", [](const KpApplicationConfig& c) { return QVariant(c.widgetStyle("w").attribute("id")); }},
        {"jpegQuality", [](const KpApplicationConfig& c) { return QVariant(c.jpegQuality()); }},
        {"useICC", [](const KpApplicationConfig& c) { return QVariant(c.useICC()); }},
        {"useEXIF", [](const KpApplicationConfig& c) { return QVariant(c.useEXIF()); }},
        {"hasImageOptimize", [](const KpApplicationConfig& c) { return QVariant(c.hasImageOptimize()); }},
        {"showConflictDialog", [](const KpApplicationConfig& c) { return QVariant(c.showConflictDialog()); }},
        {"printMode", [](const KpApplicationConfig& c) { return QVariant(c.printMode()); }},
        {"forceFullframe", [](const KpApplicationConfig& c) { return QVariant(c.forceFullframe()); }},
        {"shadowCroppedArea", [](const KpApplicationConfig& c) { return QVariant(c.shadowCroppedArea()); }},
        {"colorWeekday", [](const KpApplicationConfig& c) { return QVariant(c.colorWeekday()); }},
        {"colorSaturday", [](const KpApplicationConfig& c) { return QVariant(c.colorSaturday()); }},
        {"colorSunday", [](const KpApplicationConfig& c) { return QVariant(c.colorSunday()); }},
        {"textFont(font,calendar)", [](const KpApplicationConfig& c) { return QVariant(c.textFont("font", "calendar")); }},
        {"textFont(size,freetext)", [](const KpApplicationConfig& c) { return QVariant(c.textFont("size", "freetext")); }},
        {"developerModeKeySequence", [](const KpApplicationConfig& c) { return QVariant(c.developerModeKeySequence()); }},
        {"jokeKeySequence", [](const KpApplicationConfig& c) { return QVariant(c.jokeKeySequence()); }},
        {"orderDocumentPasswordPlaceholder", [](const KpApplicationConfig& c) { return QVariant(c.orderDocumentPasswordPlaceholder()); }},
        {"aspectRatioList(aspectratios)", [](const KpApplicationConfig& c) {
             // Both the list and the ratios in it belong to the caller here, unlike the single
             // ratio from getAspectRatioForName(), which must not be deleted.
             QList<KpAspectRatio*>* list = c.aspectRatioList("aspectratios");
             QStringList described;
             // Each ratio becomes one line of text, for example "standard 3:2 a Caption A
             // constrained". The last word brings its own leading blank, so an unconstrained ratio
             // ends right after its caption.
             for (KpAspectRatio* r : *list)
                 described << QStringLiteral("%1 %2:%3 %4 %5%6")
                                  .arg(r->algorithm()).arg(r->x()).arg(r->y()).arg(r->name(), r->caption())
                                  .arg(r->isConstrained() ? " constrained" : "");
             // The ratios are deleted before the list that holds the only pointers to them; the
             // texts made above are independent copies.
             qDeleteAll(*list);
             delete list;
             return QVariant(described);
         }},
        {"getAspectRatioForName(b)", [](const KpApplicationConfig& c) { return QVariant(c.getAspectRatioForName("b")->name()); }},
        {"getAspectRatioForName(Caption C)", [](const KpApplicationConfig& c) { return QVariant(c.getAspectRatioForName("Caption C")->name()); }},
        {"getAspectRatioForName(unknown)", [](const KpApplicationConfig& c) { return QVariant(c.getAspectRatioForName("unknown")->name()); }},
    };
    return table;
}

} // namespace

// Checks the configuration through small files: a test hands XML elements to writeConfig(), builds
// a KpApplicationConfig from the returned path and compares what the accessors answer. Most
// reading rules are rows of settings_data(), which settings() looks up in the accessor table. The
// other tests cover what a row cannot express: object identity, loading failures, the start-up
// check with its message box, and the shared instance. Tests that reach the start-up check first
// create a KpConfigCheck, so that no box waits for a user and a fatal stop arrives as an
// exception.
class TestApplicationConfig : public QObject
{
    Q_OBJECT

private:
    // Holds every file from writeConfig() and removes them all together with the test object.
    QTemporaryDir myDir;
    // Raised before use, so the first file is default1.xml. Each call gets a name of its own, and
    // a file never overwrites one that an earlier configuration was read from.
    int myFileCounter = 0;

    // A configuration file whose root holds the given elements.
    QString writeConfig(const QString& elements)
    {
        // malformedFile() expects a warning that names a file of the form "default" plus digits
        // plus ".xml", so a change to this pattern has to be made there too.
        const QString path = myDir.filePath(QStringLiteral("default%1.xml").arg(++myFileCounter));
        QFile file(path);
        // Ends the whole run: the checking macros leave a function by a plain return, which does
        // not fit one that has to return a path.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // The elements go in unescaped between the root tags. Callers therefore write markup, with
        // entities where needed, and can also pass broken markup on purpose, as malformedFile()
        // does.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applicationConfig>");
        file.write(elements.toUtf8());
        file.write("</applicationConfig>\n");
        // The local file object closes as the function returns, so the content is on disc before
        // the caller opens the path.
        return path;
    }

    // The values are streamed in the order in which settings_data() adds its columns. The type of
    // the expected literal matters: 85 arrives as an int, true as a bool and a quoted text as a
    // string, and settings() picks its comparison by that type.
    static void row(const char* tag, const QString& accessor, const QString& elements,
                    const QVariant& expected)
    {
        QTest::newRow(tag) << accessor << elements << expected;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(myDir.isValid());
        // Set before any test builds a message, since later checks look for English fragments such
        // as "not well-formed" in the texts.
        KpTR::setSourceLanguage(QStringLiteral("en"));
    }

    // Element text -> value, for every accessor: first its result without the element,
    // then the texts where its reading rule matters.
    void settings_data()
    {
        // The order accessor, elements, expected is relied on by row() and by the loop over the
        // defaults; changing it here means changing both.
        QTest::addColumn<QString>("accessor");
        QTest::addColumn<QString>("elements");
        QTest::addColumn<QVariant>("expected");

        // --- defaults: no element at all ---------------------------------------------------
        const QList<QPair<QString, QVariant>> defaults = {
            {"designID", -1}, {"programName", "UNKNOWN"}, {"keyAccountName", ""},
            {"keyAccount", ""}, {"keyAccountCustomer", ""}, {"partnerID", ""},
            {"distribution", ""}, {"subDistribution", ""}, {"country", ""}, {"language", ""},
            {"qtlanguage", ""}, {"trSourceLanguage", "de"}, {"unitSystem", "metric"},
            {"currency", ""}, {"currencyShort", ""}, {"usesSoundEffects", false},
            {"relocatorServiceUrl", ""}, {"varnServiceUrlHttp", ""}, {"varnServiceUrlHttps", ""},
            {"varnServiceUrlUpload", ""}, {"sileServiceUrl", ""}, {"orderTrackingURL", ""},
            {"onlineSupportURL", ""}, {"downloadNewVersionURL", ""}, {"themesDownloadURL", ""},
            {"emailReportTo", ""}, {"faxReportTo", ""},
            {"mandatoryProductListUpdateInterval", 0}, {"voluntaryProductListUpdate", false},
            {"recommendedUpdateAfterDays", 0}, {"mandatoryUpdateAfterDays", 0},
            {"resources", QStringList()}, {"showProductTypes", QStringList()},
            {"propertiesDefaults", QStringList()}, {"forcedGenuineProperties", QStringList()},
            {"prohibitUsersFromMixingGroupSets", false}, {"defaultFormat", ""},
            {"defaultProductLine", ""}, {"hasCD", true}, {"hasNet", true}, {"loginType", ""},
            {"shipmentBase", "none"}, {"maxVouchers", 0}, {"mustConfirmAGB", true},
            {"hasDifferentDeliveryAddress", true}, {"offerKnownDeliveries", false},
            {"forbiddenPaymentMethods", QStringList()}, {"orderWizardIDField(net)", "none"},
            {"optimizePicsCDOrder", false}, {"wizardHasWebAlbum", false},
            {"warningLimitTotalPrints", 0}, {"warningLimitTotalPrice", 0},
            {"maxNumberOfItemsShoppingCart", 99}, {"wizardProductShowDoNotUseAutoFill", false},
            {"freeLayoutInPluginProductWizard", true}, {"customer", QStringList()},
            {"showNetImagePrices", true}, {"showCDImagePrices", true},
            {"showNetImagePricesInfoWindows", true}, {"showCDImagePricesInfoWindows", true},
            {"showTaxes", true}, {"tabbedPricelist", false}, {"explainCompoundShippingFee", false},
            {"priceWindowColorsettings(pricewindowlineodd)", ""}, {"shoppingcartlayout", 1},
            {"diashowButton", "no"}, {"placeOfGlobalAttributes", "order_widget"},
            {"globalOptimize", true}, {"useModes", false}, {"funAsMode", false},
            {"funAsButtonInDialog", false}, {"funAsButtonInDialogDefined", false},
            {"hasAlbum", true}, {"editButton", true}, {"funButton", false},
            {"isDocumentBasedMode", false}, {"usesPreselection", true},
            {"showNewComplexProductAboveOrder", true}, {"addImageToShoppingCardByDoubleClick", false},
            {"sliderButtonsLayoutPosition", 1}, {"offerOpenFileAndDir", true},
            {"highlightColor", ""}, {"labelSizeUnitInOrderLine", "pixel"},
            {"splashScreenLaunches", ""}, {"iconExtension", ""},
            {"isRemoveRedEyeFunctionAvailable", true}, {"hideAspectRatioBoxes(1)", false},
            {"thumbnailFile", ""}, {"thumbnailWidth", -1}, {"thumbnailHeight", -1},
            {"thumbnailFrame", -1}, {"thumbnailTransparent", true}, {"jpegQuality", 0},
            {"useICC", false}, {"useEXIF", false}, {"hasImageOptimize", true},
            {"showConflictDialog", true}, {"printMode", "printtolength"},
            {"forceFullframe", false}, {"shadowCroppedArea", false}, {"colorWeekday", ""},
            {"textFont(font,calendar)", ""}, {"developerModeKeySequence", "QUIBBLEFOX"},
            {"jokeKeySequence", "JQVW"}, {"orderDocumentPasswordPlaceholder", "Vb4Ht8Ln3"},
            {"aspectRatioList(aspectratios)", QStringList()},
            {"getAspectRatioForName(unknown)", "freehand"},
        };
        // With no elements writeConfig() produces an empty root, so these files load without error
        // and each accessor has to fall back to its default.
        for (const auto& d : defaults) {
            // The tag gets a variable of its own because newRow() takes a plain character pointer,
            // which must stay valid during the call.
            const QByteArray tag = "missing " + d.first.toUtf8();
            QTest::newRow(tag.constData()) << d.first << QString() << d.second;
        }

        // --- an element that is present but empty reads like a missing one --------------------
        row("empty designID", "designID", "<designID/>", -1);
        row("empty programname", "programName", "<programname></programname>", "UNKNOWN");
        // Blanks alone count as empty too, since this text is trimmed before it is looked at.
        row("empty shipmentbase", "shipmentBase", "<shipmentbase>  </shipmentbase>", "none");
        // An empty channel list shuts nothing out. Only a list with content can switch a channel
        // off, as "online" does for the CD.
        row("empty orderchannel", "hasCD", "<orderchannel/>", true);
        row("empty max items", "maxNumberOfItemsShoppingCart", "<max_number_of_items_shopping_cart/>", 99);
        row("empty red eye", "isRemoveRedEyeFunctionAvailable", "<function_remove_red_eye_available/>", true);
        row("empty conflict dialog", "showConflictDialog", "<show_conflict_image_dialog/>", true);
        row("empty key sequence", "developerModeKeySequence", "<developermode_keysequence/>", "QUIBBLEFOX");

        // --- integers ----------------------------------------------------------------------------
        row("designID 10002", "designID", "<designID>10002</designID>", 10002);
        // Text that cannot be read as a number becomes 0 and not the default of -1, so a caller
        // can tell a missing ID from an unreadable one.
        row("designID abc", "designID", "<designID>abc</designID>", 0);
        row("jpegquality 85", "jpegQuality", "<jpegquality>85</jpegquality>", 85);
        // Blanks around a number do no harm: " 250 " reads as 250.
        row("warning prints trimmed", "warningLimitTotalPrints", "<warninglimittotalprints> 250 </warninglimittotalprints>", 250);
        // Zero is not taken as a limit. It gives the default of 99, just as an unreadable text
        // does, while 250 in the row after next is used as it stands.
        row("max items 0", "maxNumberOfItemsShoppingCart", "<max_number_of_items_shopping_cart>0</max_number_of_items_shopping_cart>", 99);
        row("max items abc", "maxNumberOfItemsShoppingCart", "<max_number_of_items_shopping_cart>abc</max_number_of_items_shopping_cart>", 99);
        row("max items 250", "maxNumberOfItemsShoppingCart", "<max_number_of_items_shopping_cart>250</max_number_of_items_shopping_cart>", 250);
        row("cart layout 3", "shoppingcartlayout", "<shoppingcartlayout> 3 </shoppingcartlayout>", 3);
        // Here an unreadable text gives the default of 1 and not 0, unlike designID.
        row("cart layout abc", "shoppingcartlayout", "<shoppingcartlayout>abc</shoppingcartlayout>", 1);
        row("slider 2", "sliderButtonsLayoutPosition", "<slider_buttons_position>2</slider_buttons_position>", 2);
        // A position of 2 is accepted, but 3 falls back to 1, so a number outside the known
        // positions has the same effect as an unreadable text.
        row("slider 3", "sliderButtonsLayoutPosition", "<slider_buttons_position>3</slider_buttons_position>", 1);
        row("slider abc", "sliderButtonsLayoutPosition", "<slider_buttons_position>abc</slider_buttons_position>", 1);

        // --- texts ---------------------------------------------------------------------------
        row("programname raw", "programName", "<programname> Demo Lab </programname>", " Demo Lab ");
        row("trsourcelanguage en", "trSourceLanguage", "<trsourcelanguage>en</trsourcelanguage>", "en");
        row("currency", "currencyShort", "<currency>EUR</currency>", "EUR");
        row("shipmentbase trimmed lowered", "shipmentBase", "<shipmentbase> Server </shipmentbase>", "server");
        row("diashow trimmed lowered", "diashowButton", "<diashowbutton> YES</diashowbutton>", "yes");
        // Trimmed but not lowered: " CM " becomes "CM". Lowering it would change the unit that is
        // shown.
        row("label unit keeps case", "labelSizeUnitInOrderLine", "<labelsizeunitinorderline> CM </labelsizeunitinorderline>", "CM");
        row("printmode", "printMode", "<printmode> PrintToWidth </printmode>", "printtowidth");
        row("first of two elements", "keyAccount", "<keyaccount>first</keyaccount><keyaccount>second</keyaccount>", "first");
        // XML names are compared exactly, so designid is a different element from designID and the
        // setting counts as missing.
        row("names are case-sensitive", "designID", "<designid>5</designid>", -1);
        // The text of inner elements is joined to that of the outer one: "Demo " and "Lab" give
        // "Demo Lab", and the markup between them disappears.
        row("nested text counts", "programName", "<programname>Demo <b>Lab</b></programname>", "Demo Lab");
        row("price window colour", "priceWindowColorsettings(pricewindowlineodd)", "<pricewindowlineodd>#eeeeee</pricewindowlineodd>", "#eeeeee");
        row("password placeholder", "orderDocumentPasswordPlaceholder", "<orderdocument_password_placeholder>Xy</orderdocument_password_placeholder>", "Xy");
        row("joke sequence", "jokeKeySequence", "<joke_keysequence>ABC</joke_keysequence>", "ABC");

        // --- flags, by their normalisation ------------------------------------------------------
        row("showtaxes OFF shows taxes (raw)", "showTaxes", "<showtaxes>OFF</showtaxes>", true);
        row("showtaxes off", "showTaxes", "<showtaxes>off</showtaxes>", false);
        // In contrast to showtaxes the text is trimmed and lowered first, so " True " switches the
        // flag on.
        row("use_modes ' True ' (trim lower)", "useModes", "<use_modes> True </use_modes>", true);
        row("netimageprices off", "showPrices(online)", "<netimageprices>off</netimageprices>", false);
        // The two price flags are independent: showPrices(true) follows netimageprices and
        // showPrices(false) follows cdimageprices. The info window flags in the rows below are
        // split in the same way.
        row("cdimageprices off, online unaffected", "showPrices(online)", "<cdimageprices>off</cdimageprices>", true);
        row("cdimageprices off", "showPrices(cd)", "<cdimageprices>off</cdimageprices>", false);
        row("info windows cd off", "showPricesInfoWindow(cd)", "<cdimageprices_infowindows>off</cdimageprices_infowindows>", false);
        row("info windows online", "showPricesInfoWindow(online)", "<cdimageprices_infowindows>off</cdimageprices_infowindows>", true);
        row("voluntary ' ON '", "voluntaryProductListUpdate", "<voluntaryproductlistupdate> ON </voluntaryproductlistupdate>", true);
        // Raw comparison again, with a default of true: only a lower-case "false" drops the
        // confirmation, and "FALSE" leaves it required.
        row("must_confirm_agb FALSE (raw)", "mustConfirmAGB", "<must_confirm_agb>FALSE</must_confirm_agb>", true);
        row("must_confirm_agb false", "mustConfirmAGB", "<must_confirm_agb>false</must_confirm_agb>", false);
        row("different delivery ' False '", "hasDifferentDeliveryAddress", "<has_different_delivery_address> False </has_different_delivery_address>", false);
        // The raw comparison works against a default of false here, so the unrecognised "ON" means
        // off.
        row("webalbum ON (raw)", "wizardHasWebAlbum", "<wizardhaswebalbum>ON</wizardhaswebalbum>", false);
        row("webalbum on", "wizardHasWebAlbum", "<wizardhaswebalbum>on</wizardhaswebalbum>", true);
        row("autofill TRUE (lower)", "wizardProductShowDoNotUseAutoFill", "<wizardproduct_show_donotuseautofill>TRUE</wizardproduct_show_donotuseautofill>", true);
        // This flag is lowered but not trimmed. "TRUE" is accepted, while one leading blank makes
        // the text unequal to "true" and the flag stays off.
        row("autofill ' true' (lower, untrimmed)", "wizardProductShowDoNotUseAutoFill", "<wizardproduct_show_donotuseautofill> true</wizardproduct_show_donotuseautofill>", false);
        row("free layout FALSE", "freeLayoutInPluginProductWizard", "<freelayout_in_pluginproductwizard>FALSE</freelayout_in_pluginproductwizard>", false);
        row("prohibit mixing true", "prohibitUsersFromMixingGroupSets", "<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>", true);
        row("prohibit mixing True (raw)", "prohibitUsersFromMixingGroupSets", "<prohibitusersfrommixinggroupsets>True</prohibitusersfrommixinggroupsets>", false);
        // Without an element of its own this flag takes the value of use_modes. The three rows
        // together say that it is on only when use_modes is true and fun_as_mode is not an
        // explicit false; fun_as_mode alone cannot switch it on.
        row("fun_as_mode follows use_modes", "funAsMode", "<use_modes>true</use_modes>", true);
        row("fun_as_mode false beats use_modes", "funAsMode", "<use_modes>true</use_modes><fun_as_mode> FALSE </fun_as_mode>", false);
        row("fun_as_mode true without use_modes", "funAsMode", "<fun_as_mode>true</fun_as_mode>", false);
        // The "Defined" accessor asks whether the element was given, not what it says, so a text
        // of "false" still answers true. Only this tells an explicit false apart from a missing
        // element.
        row("fun in dialog defined by 'false'", "funAsButtonInDialogDefined", "<fun_as_button_in_dialog>false</fun_as_button_in_dialog>", true);
        row("fun in dialog true", "funAsButtonInDialog", "<fun_as_button_in_dialog> True </fun_as_button_in_dialog>", true);
        row("edit_button OFF", "editButton", "<edit_button> OFF </edit_button>", false);
        row("fun_button on", "funButton", "<fun_button>On</fun_button>", true);
        row("has_album false", "hasAlbum", "<has_album>false</has_album>", false);
        row("document based true", "isDocumentBasedMode", "<documentbasedmode>true</documentbasedmode>", true);
        // The element is worded as a negative and the accessor as a positive, so "true" in the
        // file gives false here. An empty element keeps the preselection.
        row("preselection 'true' hides", "usesPreselection", "<has_no_preselection_button>true</has_no_preselection_button>", false);
        row("preselection 'false'", "usesPreselection", "<has_no_preselection_button>false</has_no_preselection_button>", true);
        row("preselection empty", "usesPreselection", "<has_no_preselection_button/>", true);
        // This is a keyword and not a flag. Only the exact text "add" counts, and the raw
        // comparison rejects "Add".
        row("double click add", "addImageToShoppingCardByDoubleClick", "<imgthumbdoubleclick>add</imgthumbdoubleclick>", true);
        row("double click Add (raw)", "addImageToShoppingCardByDoubleClick", "<imgthumbdoubleclick>Add</imgthumbdoubleclick>", false);
        row("open file FALSE", "offerOpenFileAndDir", "<offer_openfileanddir>FALSE</offer_openfileanddir>", false);
        row("red eye false", "isRemoveRedEyeFunctionAvailable", "<function_remove_red_eye_available>False</function_remove_red_eye_available>", false);
        row("conflict dialog false", "showConflictDialog", "<show_conflict_image_dialog>false</show_conflict_image_dialog>", false);
        row("icc ' TRUE '", "useICC", "<icc> TRUE </icc>", true);
        // "yes" is no synonym for "true" in this element, so the flag stays off; forceFullframe
        // below knows "yes" instead.
        row("exif yes", "useEXIF", "<exif>yes</exif>", false);
        row("image optimize false", "hasImageOptimize", "<has_imageoptimize>false</has_imageoptimize>", false);
        row("forceFullframe yes", "forceFullframe", "<forceFullframe>yes</forceFullframe>", true);
        row("forceFullframe YES (raw)", "forceFullframe", "<forceFullframe>YES</forceFullframe>", false);
        // The leading blank is tolerated, so this text is trimmed before it is compared with "on".
        row("shadow on", "shadowCroppedArea", "<shadow_cropped_area> on</shadow_cropped_area>", true);

        // --- order channels ---------------------------------------------------------------------
        row("channel online: net", "hasNet", "<orderchannel>online</orderchannel>", true);
        row("channel online: no cd", "hasCD", "<orderchannel>online</orderchannel>", false);
        // One text can name several channels, here separated by a blank, and each accessor looks
        // for its own word.
        row("channel 'online cd': cd", "hasCD", "<orderchannel>online cd</orderchannel>", true);
        row("channel 'online cd': net", "hasNet", "<orderchannel>online cd</orderchannel>", true);
        // Upper case is accepted for channels, so "CD" opens the CD channel and closes the net.
        row("channel CD: cd", "hasCD", "<orderchannel>CD</orderchannel>", true);
        row("channel CD: no net", "hasNet", "<orderchannel>CD</orderchannel>", false);

        // --- hideaspectbox ----------------------------------------------------------------------
        row("hide single, one entry", "hideAspectRatioBoxes(1)", "<hideaspectbox>single</hideaspectbox>", true);
        row("hide single, two entries", "hideAspectRatioBoxes(2)", "<hideaspectbox>single</hideaspectbox>", false);
        row("hide always", "hideAspectRatioBoxes(2)", "<hideaspectbox>always</hideaspectbox>", true);
        row("hide Always (raw)", "hideAspectRatioBoxes(2)", "<hideaspectbox>Always</hideaspectbox>", false);

        // --- thumbnail ---------------------------------------------------------------------------
        row("thumbnail width", "thumbnailWidth", "<thumbnail width='120' height='90'/>", 120);
        // A width of 0 is reported as -1, the same answer as for a missing attribute, so callers
        // need to test for one value only.
        row("thumbnail width 0", "thumbnailWidth", "<thumbnail width='0'/>", -1);
        row("thumbnail width missing", "thumbnailHeight", "<thumbnail width='120'/>", -1);
        // Two kinds of missing: with no thumbnail element at all the frame is -1, as in the
        // defaults, but an element that leaves out the attribute gives 0.
        row("thumbnail without frame", "thumbnailFrame", "<thumbnail width='120'/>", 0);
        row("thumbnail frame 3", "thumbnailFrame", "<thumbnail frame='3'/>", 3);
        row("thumbnail bgimage", "thumbnailFile", "<thumbnail bgimage='thumb.png'/>", "thumb.png");
        // The default depends on the element as well. No thumbnail element means transparent, but
        // an element without the attribute means not transparent.
        row("thumbnail transparent missing", "thumbnailTransparent", "<thumbnail width='10'/>", false);
        row("thumbnail transparent yes", "thumbnailTransparent", "<thumbnail transparent='yes'/>", true);

        // --- lists and tables ------------------------------------------------------------------
        row("resources", "resources", "<resources><resource>a.txt</resource><other>x</other><resource>b.txt</resource></resources>", QStringList{"a.txt", "b.txt"});
        row("product types", "showProductTypes", "<show_producttypes><type>PRINT</type><type>POSTER</type></show_producttypes>", QStringList{"PRINT", "POSTER"});
        // The property surface is given twice, first as matt and then as glossy. The later value
        // replaces the earlier one, so two pairs remain out of three elements.
        row("property defaults, later wins", "propertiesDefaults",
            "<propertydefaults><property name='surface' value='matt'/><property name='border' value='none'/><property name='surface' value='glossy'/></propertydefaults>",
            QStringList{"border=none", "surface=glossy"});
        row("forced genuine", "forcedGenuineProperties",
            "<forcedgenuineproperties><forcedgenuineproperty>surface</forcedgenuineproperty><forcedgenuineproperty>border</forcedgenuineproperty></forcedgenuineproperties>",
            QStringList{"border", "surface"});
        // The text is split at commas into "DEBIT", an empty part, " CREDITCARD" and another empty
        // part. Empty parts are dropped, but blanks are kept, so the second entry starts with one
        // and would not equal "CREDITCARD".
        row("forbidden payments split, untrimmed", "forbiddenPaymentMethods",
            "<forbidden_payment_methods_for_different_delivery_address>DEBIT,, CREDITCARD,</forbidden_payment_methods_for_different_delivery_address>",
            QStringList{"DEBIT", " CREDITCARD"});
        // The argument of the accessor picks the child element, whose text is then trimmed and
        // lowered.
        row("wizard id field net", "orderWizardIDField(net)", "<order_wizard_ID_field><net> Disabled </net></order_wizard_ID_field>", "disabled");
        // The outer element is there but has no cd child, which gives the same "none" as when the
        // outer element is missing.
        row("wizard id field cd missing", "orderWizardIDField(cd)", "<order_wizard_ID_field><net>show</net></order_wizard_ID_field>", "none");
        row("customer mustfields", "customer", "<customer><mustfield>zip</mustfield><mustfield>email</mustfield></customer>", QStringList{"zip", "email"});
        // The element with the requested name is preferred, even though the invoice address stands
        // before it in the file.
        row("address format by name", "addressFormat(deliveryaddress)", "<invoiceaddress id='inv'/><deliveryaddress id='del'/>", "del");
        // Without an element for the delivery address the invoice address format serves for both,
        // so a file may give just one.
        row("address format falls back to invoice", "addressFormat(deliveryaddress)", "<invoiceaddress id='inv'/>", "inv");

        // --- widget styles: entries for this platform only ---------------------------------------
        row("style without platform", "widgetStyle(w)", "<widgetstyles><a name='w' id='1'/></widgetstyles>", "1");
        // Both entries carry the same name. The first is passed over because of its platform, and
        // the search goes on to the second instead of giving up, hence id 2.
        row("style for Win only is skipped", "widgetStyle(w)", "<widgetstyles><a name='w' platform='Win' id='1'/><b name='w' id='2'/></widgetstyles>", "2");
        // A platform text may hold several names separated by commas, and one that applies is
        // enough.
        row("style for Mac,Win", "widgetStyle(w)", "<widgetstyles><a name='w' platform='Mac,Win' id='1'/></widgetstyles>", "1");
        row("style for Linux", "widgetStyle(w)", "<widgetstyles><a name='w' platform='Linux' id='1'/></widgetstyles>", "1");
        // Platform names are compared exactly, so "mac" matches nothing. No entry is left, and the
        // attribute of the resulting null element reads as an empty text.
        row("style for mac (case-sensitive)", "widgetStyle(w)", "<widgetstyles><a name='w' platform='mac' id='1'/></widgetstyles>", "");

        // --- photo fun ------------------------------------------------------------------------
        row("sunday colour", "colorSunday", "<photofun><color day='weekday'>black</color><color day='sunday'>red</color></photofun>", "red");
        // A day without an entry gives an empty text and does not borrow the colour of another
        // day.
        row("saturday colour missing", "colorSaturday", "<photofun><color day='weekday'>black</color></photofun>", "");
        // The first argument names the attribute and the second the kind of text. Here and in the
        // next row the wanted element stands second, so an accessor that took the first font it
        // met would fail.
        row("calendar font", "textFont(font,calendar)", "<photofun><freetextfont font='Serif'/><calendarfont font='Sans' size='12'/></photofun>", "Sans");
        row("free text size", "textFont(size,freetext)", "<photofun><calendarfont size='12'/><freetextfont size='20'/></photofun>", "20");

        // --- aspect ratios ---------------------------------------------------------------------
        const QString ratios =
            "<aspectratios>"
            "<aspectratio algorithm='standard' constrained='1' x='3' y='2' name='a' caption='Caption A'/>"
            "<comment/>"
            "<aspectratio x='4' y='3' name='b' caption='Caption B'/>"
            "<aspectratio algorithm='freehand' x='1' y='0' name='c' caption='Caption C'/>"
            "</aspectratios>";
        // The foreign element between the ratios is skipped and the order of the file is kept. The
        // entry for b names no algorithm and is read as "standard".
        row("ratio list", "aspectRatioList(aspectratios)", ratios,
            QStringList{"standard 3:2 a Caption A constrained", "standard 4:3 b Caption B",
                        "freehand 1:0 c Caption C"});
        row("ratio by name", "getAspectRatioForName(b)", ratios, "b");
        // A caption is accepted in place of a name. The lookup finds the entry with the caption
        // "Caption C" and answers with that entry, whose name is "c".
        row("ratio by caption", "getAspectRatioForName(Caption C)", ratios, "c");
        // An unknown name gives the first entry of the list. The name "freehand" from the defaults
        // appears only when the file has no list to take an entry from.
        row("unknown ratio gives the first", "getAspectRatioForName(unknown)", ratios, "a");
        row("a repeated element: the first counts", "programName",
            "<programname>First Lab</programname><programname>Second Lab</programname>",
            "First Lab");
        // Settings are looked up among the direct children of the root. The same tag deeper in the
        // file is ignored, so the default "UNKNOWN" stands.
        row("an element below another is no setting", "programName",
            "<texts><programname>Inner Lab</programname></texts>", "UNKNOWN");
        // Name and caption are compared entry by entry, not all names before all captions. The
        // entry x matches "b" by its caption and comes before the entry that is really named b, so
        // x is returned.
        row("ratio caption before a later name",
            "getAspectRatioForName(b)",
            "<aspectratios><aspectratio name='x' caption='b'/><aspectratio name='b'/></aspectratios>", "x");
    }

    // Runs one row: writes the elements to a fresh file, loads it and calls the accessor that the
    // row names.
    void settings()
    {
        QFETCH(QString, accessor);
        QFETCH(QString, elements);
        QFETCH(QVariant, expected);
        // Checked before the call, because looking up an unknown name gives an empty function, and
        // calling that throws instead of naming the mistyped accessor.
        QVERIFY2(accessors().contains(accessor), qPrintable(accessor));
        const KpApplicationConfig config(writeConfig(elements));
        // Without this check a row whose markup is broken could still pass, simply because its
        // expected value equals the default.
        QCOMPARE(config.loadState(), KpApplicationConfig::Loaded);
        const QVariant actual = accessors().value(accessor)(config);
        // The type of the expected value selects the comparison, and both sides are converted to
        // it. Lists, ints and bools are compared as such, and everything else as text, which gives
        // readable output when a row fails.
        if (expected.typeId() == QMetaType::QStringList)
            QCOMPARE(actual.toStringList(), expected.toStringList());
        else if (expected.typeId() == QMetaType::Int)
            QCOMPARE(actual.toInt(), expected.toInt());
        else if (expected.typeId() == QMetaType::Bool)
            QCOMPARE(actual.toBool(), expected.toBool());
        else
            QCOMPARE(actual.toString(), expected.toString());
    }

    // The ratio handed out for a name belongs to the configuration: the same object on
    // every call, and still valid after many lookups.
    void aspectRatioForNameIsKept()
    {
        // The entries carry only a name, since the lookup needs nothing more.
        const KpApplicationConfig config(writeConfig(
            "<aspectratios><aspectratio name='a'/><aspectratio name='b'/></aspectratios>"));
        KpAspectRatio* first = config.getAspectRatioForName("b");
        // Compares addresses and not contents: a second lookup must not build a new object,
        // because callers keep the pointer and do not delete it.
        QCOMPARE(config.getAspectRatioForName("b"), first);
        QCOMPARE(config.getAspectRatioForName("nothing")->name(), QString("a"));

        // A configuration without any ratio list still has to answer with a usable object and not
        // with null.
        const KpApplicationConfig empty(writeConfig(QString()));
        KpAspectRatio* fallback = empty.getAspectRatioForName("a");
        QVERIFY(fallback);
        QCOMPARE(fallback->algorithm(), QString("freehand"));
        // One fallback object serves all names, so asking for "b" gives the very pointer that "a"
        // gave.
        QCOMPARE(empty.getAspectRatioForName("b"), fallback);
    }

    void versionTexts()
    {
        QCOMPARE(KpApplicationConfig::version(), QString("4.9.6.1 (Build 8641)"));
        QCOMPARE(KpApplicationConfig::version6(), QString("04090601"));
    }

    void numberOfRows()
    {
        // Only direct children named row are counted. The file holds three such elements, but one
        // sits inside another, and x has a different name, so the answer is 2.
        const KpApplicationConfig config(writeConfig(
            "<invoiceaddress><row/><x/><row><row/></row></invoiceaddress>"));
        QCOMPARE(KpApplicationConfig::numberOfRows(config.addressFormat("invoiceaddress")), 2);
        // A null node, which is what looking up a missing address yields, counts as having no
        // rows.
        QCOMPARE(KpApplicationConfig::numberOfRows(QDomNode()), 0);
    }

    // Without any file every setting takes its default, and the start-up check stops the
    // program after telling the user.
    void missingFile()
    {
        // The folder is never created, so opening fails before any parsing, and the state is
        // Missing and not Malformed.
        KpApplicationConfig config(myDir.filePath("nothing/default.xml"));
        QCOMPARE(config.loadState(), KpApplicationConfig::Missing);
        QCOMPARE(config.designID(), -1);
        QCOMPARE(config.programName(), QString("UNKNOWN"));
        QCOMPARE(config.trSourceLanguage(), QString("de"));
        QCOMPARE(config.unitSystem(), QString("metric"));
        QVERIFY(config.hasCD() && config.hasNet());
        QCOMPARE(config.maxNumberOfItemsShoppingCart(), 99);
        QCOMPARE(config.shoppingcartlayout(), 1);
        QCOMPARE(config.shipmentBase(), QString("none"));
        QCOMPARE(config.printMode(), QString("printtolength"));
        // The two problems are the two missing secure addresses, as in the "both missing" row of
        // serviceAddressCheck_data(). The missing file itself is reported through loadState().
        QCOMPARE(config.configurationProblems().size(), 2);

        // Must exist before checkConfiguration() is called: it answers the box and turns the fatal
        // stop into the exception expected on the next line.
        KpConfigCheck check;
        QVERIFY_THROWS_EXCEPTION(KpFatalError, config.checkConfiguration());
        // Exactly one box appears although two address problems exist as well, so the loading
        // failure takes the place of the address report.
        QCOMPARE(check.boxTexts.size(), 1);
        QVERIFY(check.boxTexts.first().contains("nothing/default.xml"));
        QCOMPARE(KpFatal::stopCount(), 1);
    }

    void malformedFile()
    {
        // The closing tag of programname lacks its last letter, so the parser fails after designID
        // has already been read.
        const QString path = writeConfig("<designID>5</designID><programname>Lab</programnam>");
        // Both patterns are registered before the constructor runs, because the warnings are
        // issued while the file is loaded. They follow the program's own wording letter by letter,
        // and an expected message that does not arrive fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^KpApplicationConfig::loadXML WARN Parsing Error XML-File .*default\\d+\\.xml :$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^KpApplicationConfig::loadXML WARM Line \\d+ Col \\d+Message: "));
        KpApplicationConfig config(path);
        QCOMPARE(config.loadState(), KpApplicationConfig::Malformed);
        // At most what was read before the error stands in the document.
        QVERIFY(config.designID() == 5 || config.designID() == -1);
        // An element that the broken file never mentions still reads as its default, so the
        // accessors stay usable after a parse error.
        QCOMPARE(config.unitSystem(), QString("metric"));

        KpConfigCheck check;
        QVERIFY_THROWS_EXCEPTION(KpFatalError, config.checkConfiguration());
        QCOMPARE(check.boxTexts.size(), 1);
        // The stop message tells a damaged file from one that could not be found; both end the
        // program by the same road.
        QVERIFY(KpFatal::lastMessage().contains("not well-formed"));
    }

    // Secure addresses that are not https are shown once, and the program goes on.
    void serviceAddressCheck_data()
    {
        QTest::addColumn<QString>("elements");
        QTest::addColumn<int>("problems");
        QTest::newRow("both https") << "<varnserviceurl_https>https://a/</varnserviceurl_https><sileserviceurl>https://b/</sileserviceurl>" << 0;
        QTest::newRow("order server http") << "<varnserviceurl_https>http://a/</varnserviceurl_https><sileserviceurl>https://b/</sileserviceurl>" << 1;
        // The scheme is compared case-sensitively, so an address in capitals is counted as a
        // problem even though a network library would accept it.
        QTest::newRow("HTTPS is not https") << "<varnserviceurl_https>HTTPS://a/</varnserviceurl_https><sileserviceurl>https://b/</sileserviceurl>" << 1;
        // A missing address counts like a wrong one, once for each of the two settings.
        QTest::newRow("both missing") << "" << 2;
    }

    void serviceAddressCheck()
    {
        QFETCH(QString, elements);
        QFETCH(int, problems);
        KpApplicationConfig config(writeConfig(elements));
        // The problems can be listed without showing anything, so the count is checked before the
        // box comes into play.
        QCOMPARE(config.configurationProblems().size(), problems);

        KpConfigCheck check;
        // No exception is expected here: wrong addresses are reported but do not stop the program,
        // unlike a file that could not be loaded.
        config.checkConfiguration();
        QCOMPARE(KpFatal::stopCount(), 0);
        // Two problems still share one box, so the number of boxes is 1 for any count above zero
        // and 0 for none.
        QCOMPARE(check.boxTexts.size(), problems ? 1 : 0);
        if (problems)
            QVERIFY(check.boxTexts.first().contains("Configuration problem(s)!"));
    }

    // The singleton finds "default.xml" through the resource lookup of the installation.
    void singletonReadsInstalledConfiguration()
    {
        QTemporaryDir install;
        QVERIFY(QDir().mkpath(install.filePath("Resources/config")));
        QVERIFY(QDir().mkpath(install.filePath("bin")));
        // The file gets the fixed name and place in which the resource lookup finds it. The
        // numbered name from writeConfig() would not be found.
        QFile::copy(writeConfig("<programname>Installed Lab</programname>"),
                    install.filePath("Resources/config/default.xml"));
        QFile::copy(writeConfig("<portal id='p'/><footer id='f'/>"),
                    install.filePath("Resources/config/portal.xml"));
        // The root is switched before the old instance is dropped, so that the next instance()
        // call builds its configuration from this installation.
        KpTestSupport::useInstallRoot(install.path());
        KpApplicationConfig::setInstance(nullptr);

        KpApplicationConfig* config = KpApplicationConfig::instance();
        // A second call must return the same object, because callers keep the pointer and would
        // otherwise read from different documents.
        QCOMPARE(config, KpApplicationConfig::instance());
        QCOMPARE(config->programName(), QString("Installed Lab"));
        QCOMPARE(config->portalButtons("footer").toElement().attribute("id"), QString("f"));
        // The portal file has no header element. That gives a null node and not an error, so
        // callers test for null before using a panel.
        QVERIFY(config->portalButtons("header").isNull());

        // Panel nodes stay usable after later calls, and only the latest document is held
        // however often the panels are switched.
        const QDomNode portal = config->portalButtons("portal");
        // Even rounds ask for the portal and odd ones for the footer, which makes fifty switches
        // between the panels while the node taken above is still held.
        for (int i = 0; i < 50; ++i)
            config->portalButtons(i % 2 ? "footer" : "portal");
        // The node was fetched before all those calls and still reads its own content.
        QCOMPARE(portal.toElement().attribute("id"), QString("p"));
        QCOMPARE(KpApplicationConfig::portalDocumentCount(), 1);
        // The panels of one start come from one reading of the file ...
        QVERIFY(config->portalButtons("footer").ownerDocument() == portal.ownerDocument());
        // ... and a file changed since is read again.
        QVERIFY(QFile::remove(install.filePath("Resources/config/portal.xml")));
        // QFile::copy() does not overwrite an existing file, which is why the old one is removed
        // first. The new ids show which of the two files an answer comes from.
        QFile::copy(writeConfig("<portal id='p2'/><footer id='second footer'/>"),
                    install.filePath("Resources/config/portal.xml"));
        QCOMPARE(config->portalButtons("footer").toElement().attribute("id"), QString("second footer"));
        // The node from before the change still answers "p" and not "p2": reading the file again
        // makes a new document and leaves nodes that are already handed out alone.
        QCOMPARE(portal.toElement().attribute("id"), QString("p"));
        QVERIFY(QFile::remove(install.filePath("Resources/config/portal.xml")));
        // Once the file is gone the answer is a null node; the panels read earlier are not served
        // from memory.
        QVERIFY(config->portalButtons("footer").isNull());

        // Puts the shared state back. The configuration read from the temporary installation is
        // dropped and the root reset, so later tests do not look into a folder that no longer
        // exists.
        KpApplicationConfig::setInstance(nullptr);
        KpTestSupport::useInstallRoot(QString());
    }

    // The demo lab's installed file reads cleanly and names every service on the loopback.
    void demoLabConfiguration()
    {
        // Read straight from the source tree, so the test checks the file that is delivered and
        // not a copy that may be out of date.
        const KpApplicationConfig config(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml"));
        QCOMPARE(config.loadState(), KpApplicationConfig::Loaded);
        QCOMPARE(config.programName(), QString("Demo Photo Lab"));
        QVERIFY(config.varnServiceUrlHttp().startsWith("https://127.0.0.1:18080/"));
        QVERIFY(config.varnServiceUrlUpload().startsWith("https://127.0.0.1:18080/"));
        // Only the host is fixed for this service; its port may differ from the one that the
        // services above share.
        QVERIFY(config.sileServiceUrl().startsWith("https://127.0.0.1:"));
        // An empty list means that both secure addresses are given and start with "https", so the
        // demo starts without a problem box.
        QVERIFY(config.configurationProblems().isEmpty());
        // A double click on a thumbnail shows the picture full screen, with its slide show
        // and its "Add to shoppingcart" button.
        QVERIFY(!config.addImageToShoppingCardByDoubleClick());
        QCOMPARE(config.diashowButton(), QStringLiteral("left"));
        // findNode() answers with the text of a setting by its element name, for settings that are
        // read without an accessor of their own.
        QCOMPARE(config.findNode(QStringLiteral("cafile")), QStringLiteral("demo-tls/ca.pem"));
        QVERIFY(!config.keyAccount().isEmpty());
        QVERIFY(!config.currency().isEmpty());
        // As in the accessor table, the list and its ratios belong to the caller and are deleted
        // below, the ratios first.
        QList<KpAspectRatio*>* ratios = config.aspectRatioList("aspectratios");
        QVERIFY(ratios->size() >= 2);
        qDeleteAll(*ratios);
        delete ratios;
        // Each panel is looked up in a freshly loaded document, and the last argument of the check
        // names the panel in the output if it is missing.
        for (const char* panel : {"portal", "footer", "header", "order"}) {
            QDomDocument portal;
            QVERIFY(KpApplicationConfig::loadXMLFile(QStringLiteral(KP_SOURCE_DIR "/resources/config/portal.xml"), portal));
            QVERIFY2(!portal.documentElement().firstChildElement(panel).isNull(), panel);
        }
    }

private:
    // Answers every box with OK, records its texts, and lets a fatal stop throw.
    struct KpConfigCheck
    {
        // One entry for each box shown, so its size also tells how often the user was asked.
        QStringList boxTexts;
        // Lives exactly as long as this object, so fatal stops throw only within the test that
        // created it.
        KpFatal::Guard guard;
        KpConfigCheck()
        {
            // The policy captures this object and is set for all boxes, so the object must stay
            // alive and in place while boxes can appear.
            KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) {
                // Main and informative text are joined, so a test finds its fragment in whichever
                // of the two the program put it.
                boxTexts << box->text() + "\n" + box->informativeText();
                return box->button(QMessageBox::Ok);
            });
        }
        // Takes back the policy before the object it points to is gone. This also happens when a
        // failed check leaves the test early.
        ~KpConfigCheck() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }
    };
};

QTEST_MAIN(TestApplicationConfig)
#include "tst_applicationconfig.moc"
