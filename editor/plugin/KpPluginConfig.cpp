/*
 * Answers the editor's configuration questions from XML files in the host's config folder, and
 * keeps the user's own choices in QSettings. The files are read once, when the single instance is
 * built; lookups then search the direct children of the root element, and a missing element comes
 * back as a null element or empty text, from which each accessor derives its default. Some answers
 * are stored in a cache at their first use and stay fixed until reset() drops the instance. Host
 * values such as language or design are asked for at each call and have a fallback for running
 * without a host.
 */
#include "KpPluginConfig.h"
#include "KpTemplateModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include "KpExif.h"
#include "KpMessageBox.h"
#include "KpWholeFile.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

KpPluginConfig* KpPluginConfig::myInstance = nullptr;

namespace {

// The names used in the configuration and in QSettings, kept apart from the translated ones in
// myLayoutModeNames. The numbers are cast to LayoutMode, so they must stay equal to its values.
const QMap<QString, int>& layoutModeInternalNames()
{
    static const QMap<QString, int> names = {{QStringLiteral("editable"), 1},
                                             {QStringLiteral("fixed"), 2},
                                             {QStringLiteral("theme"), 3}};
    return names;
}

KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

// If the file cannot be opened the document is left as it was, and nothing is reported; the caller
// checks the root element where that matters.
void loadDocument(QDomDocument& document, const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
}

// Gives an empty path when there is no host.
QString resourcePath(const QString& name)
{
    KpLumoraInterface* h = host();
    return h ? h->resourceDir(name) : QString();
}

} // namespace

// Creates the configuration at the first call. The host's interface must be in place by then,
// because the constructor takes the config folder from it and does not try again later.
KpPluginConfig* KpPluginConfig::instance()
{
    if (!myInstance)
        myInstance = new KpPluginConfig();
    return myInstance;
}

// The next instance() reads the files again and starts with an empty cache. Pointers kept from an
// earlier instance() are invalid after this.
void KpPluginConfig::reset()
{
    delete myInstance;
    myInstance = nullptr;
}

KpPluginConfig::KpPluginConfig() : myConfig(QStringLiteral("applicationConfig"))
{
    const QString configFolder = resourcePath(QStringLiteral("config"));
    loadDocument(myConfig, configFolder + QStringLiteral("/default.xml"));
    // Only default.xml is reported when it has no content. Without optimize.xml the editor goes
    // on, and hasOptimizeConfig() answers false.
    if (myConfig.documentElement().isNull())
        qWarning("KpPluginConfig::loadConfigDom --- WARN Failed loading default.xml");
    loadDocument(myOptimize, configFolder + QStringLiteral("/optimize.xml"));

    myLayoutModeNames.insert(editable, KpProductPluginFacade::translate(
                                           tr("editable", "layoutmodus editable"), tr("@frei")));
    myLayoutModeNames.insert(fixed, KpProductPluginFacade::translate(
                                        tr("fixed", "layoutmodus fixed"), tr("@fest")));
    myLayoutModeNames.insert(theme, KpProductPluginFacade::translate(
                                        tr("theme", "layoutmodus theme"),
                                        tr("@thema", "layoutmodus thema")));
}

// ---- lookups ---------------------------------------------------------------------------------

QDomNode KpPluginConfig::findDomNode(const QString& name) const
{
    return myConfig.documentElement().namedItem(name);
}

QDomElement KpPluginConfig::findDomElement(const QString& name) const
{
    return myConfig.documentElement().firstChildElement(name);
}

// A missing element yields empty text, so the numeric accessors built on this answer 0.
QString KpPluginConfig::findNode(const QString& name) const
{
    return findDomNode(name).toElement().text();
}

// The default decides which list counts: with true only a word for "no" switches off, with false
// only a word for "yes" switches on. A text in neither list, for example "maybe", therefore gives
// the default.
bool KpPluginConfig::findBool(const QString& name, bool defaultValue) const
{
    const QString text = normalised(name);
    static const QStringList yes = {QStringLiteral("true"), QStringLiteral("on"),
                                    QStringLiteral("yes"), QStringLiteral("1")};
    static const QStringList no = {QStringLiteral("false"), QStringLiteral("off"),
                                   QStringLiteral("no"), QStringLiteral("0")};
    return defaultValue ? !no.contains(text) : yes.contains(text);
}

// Runs compute once per key and keeps its answer for the life of the instance. Keys share one map
// with thumbSize(), so each needs its own name, and a key stands for a question rather than for an
// element.
bool KpPluginConfig::cached(const char* key, const std::function<bool()>& compute) const
{
    const QString name = QLatin1String(key);
    auto it = myCache.constFind(name);
    if (it != myCache.constEnd())
        return it->toBool();
    const bool value = compute();
    myCache.insert(name, value);
    return value;
}

// ---- switches --------------------------------------------------------------------------------

bool KpPluginConfig::abortOrderOnStructureMismatch() const
{
    const QString text = normalised(QStringLiteral("abort_order_on_structure_mismatch"));
    // exists() is asked first, so that instance() is called only when there is a factory. If the
    // factory verifies product bodies, the order is aborted unless the text is "false"; otherwise
    // only "true" aborts it. The answer is not cached and follows the factory's state.
    const bool verify = KpProductPluginFactory::exists() &&
                        KpProductPluginFactory::instance()->verifyProductBodyEnabled();
    if (verify)
        return text != QLatin1String("false");
    return text == QLatin1String("true");
}

bool KpPluginConfig::adjustImageBoxesToPrintRects() const
{
    return cached("adjust_imageboxes_to_printrects", [this] {
        return findBool(QStringLiteral("adjust_imageboxes_to_printrects"), false);
    });
}

// On unless the text is "false"; a missing element leaves it on.
bool KpPluginConfig::hasResourceAddsInToolBar() const
{
    return findDomElement(QStringLiteral("resource_adds_in_toolbar")).text().trimmed().toLower() !=
           QLatin1String("false");
}

// Only "on" counts here; "true" or "yes" do not switch it on, as they would with findBool().
bool KpPluginConfig::hasToolDrawers() const
{
    return normalised(QStringLiteral("tool_drawers")) == QLatin1String("on");
}

bool KpPluginConfig::showOpenGLView() const
{
    return normalised(QStringLiteral("openglview")) == QLatin1String("on");
}

double KpPluginConfig::pageNumberingMarginHorizontal() const
{
    return findNode(QStringLiteral("page_numbering_margin_horizontal")).toDouble();
}

double KpPluginConfig::pageNumberingMarginVertical() const
{
    return findNode(QStringLiteral("page_numbering_margin_vertical")).toDouble();
}

int KpPluginConfig::pageNumberingFontSize() const
{
    return findNode(QStringLiteral("page_numbering_font_size")).toInt();
}

QString KpPluginConfig::pageNumberingFontFamily() const
{
    const QString family = findNode(QStringLiteral("page_numbering_font_family"));
    return family.isEmpty() ? QStringLiteral("Times") : family;
}

// The colour is written as hexadecimal digits without a leading #, as RRGGBB or AARRGGBB. "00FF00"
// becomes "FF00FF00", an opaque green, while "8000FF00" is the same green half transparent.
// Another length, or eight characters that are not a hexadecimal number, gives the fallback.
QColor KpPluginConfig::selectionRectColor(const QString& kind, const QColor& fallback) const
{
    QString text = findDomElement(QStringLiteral("itemselection_colors"))
                       .firstChildElement(kind)
                       .attribute(QStringLiteral("color"));
    if (text.length() == 6)
        text.prepend(QStringLiteral("FF"));
    if (text.length() != 8)
        return fallback;
    bool ok = false;
    const quint32 argb = text.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : fallback;
}

// The first style with the name wins; if there is none, the caller gets a null element.
QDomElement KpPluginConfig::widgetStyle(const QString& name) const
{
    QDomElement style = findDomElement(QStringLiteral("widgetstyles")).firstChildElement();
    for (; !style.isNull(); style = style.nextSiblingElement()) {
        if (style.attribute(QStringLiteral("name")) == name)
            return style;
    }
    return QDomElement();
}

// Names must match exactly, case included; an unknown one gives 0, which is none of the values in
// the table.
int KpPluginConfig::layoutModeOf(const QString& internalName)
{
    return layoutModeInternalNames().value(internalName, 0);
}

// The user's stored choice goes before the default in the configuration, and that before
// "editable". An unknown name from either source is not replaced by "editable" but ends as mode 0.
KpPluginConfig::LayoutMode KpPluginConfig::layoutMode() const
{
    QString text = QStringLiteral("editable");
    QSettings settings;
    if (settings.contains(QStringLiteral("layoutmode"))) {
        text = settings.value(QStringLiteral("layoutmode")).toString();
    } else {
        const QDomElement standard = findDomElement(QStringLiteral("layoutmode"))
                                         .firstChildElement(QStringLiteral("default"));
        if (!standard.isNull())
            text = standard.text();
    }
    return LayoutMode(layoutModeOf(text));
}

// The presence of the setbyuser element is enough; its text is not read.
bool KpPluginConfig::addLayoutSelector() const
{
    return !findDomElement(QStringLiteral("layoutmode"))
                .firstChildElement(QStringLiteral("setbyuser"))
                .isNull();
}

// Answers true only when the settings have reached their file. With tell false the user sees no
// message, and the caller learns of a failure from the result alone.
bool KpPluginConfig::storeUserSetting(const QString& key, const QVariant& value, bool tell)
{
    QSettings settings;
    settings.setValue(key, value);
    // Without an organisation name (the editor run without its host) Qt keeps settings in
    // memory only: there is no file to write.
    if (QCoreApplication::organizationName().isEmpty())
        return false;
    if (KpPLUGIN::syncSettingsWhole(settings))
        return true;
    if (tell) {
        const KpEditorTexts tr2("KpPluginConfig");
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Setting not saved.", "@Einstellung nicht gespeichert."),
            tr2("The setting could not be saved: there is not enough free disc space for the "
                "program's settings, or their file could not be written. The settings saved "
                "before are kept, and the editor starts with them next time. Please free some "
                "disc space and then choose the setting again.",
                "@Die Einstellung konnte nicht gespeichert werden: Für die Einstellungen des "
                "Programms ist nicht genug Speicherplatz frei, oder ihre Datei konnte nicht "
                "geschrieben werden. Die zuvor gespeicherten Einstellungen bleiben erhalten, und "
                "der Editor beginnt beim nächsten Mal mit ihnen. Bitte schaffen Sie Speicherplatz "
                "und wählen Sie die Einstellung dann erneut."),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    return false;
}

// Stores the internal name, not the number, so that layoutMode() can read it back. The mode must
// be one from the table, since key() answers an empty name for others.
bool KpPluginConfig::setLayoutMode(LayoutMode mode)
{
    return storeUserSetting(QStringLiteral("layoutmode"), layoutModeInternalNames().key(int(mode)),
                            true);
}

// The modes offered for choice. "theme" is not among them, although layoutMode() can still answer
// it when the configuration or the settings name it.
QList<KpPluginConfig::LayoutMode> KpPluginConfig::layoutModes() const
{
    return {editable, fixed};
}

// The cache holds the yes or no of the comparison, and the number is derived from it at each call:
// 1 for "thumbsontop", 2 for other texts and for none.
int KpPluginConfig::thumbLayout() const
{
    return cached("thumblayout", [this] {
               return normalised(QStringLiteral("thumblayout")) == QLatin1String("thumbsontop");
           })
               ? 1
               : 2;
}

// Uses the cache directly, because cached() handles only bool values.
QSize KpPluginConfig::thumbSize() const
{
    const QString key = QStringLiteral("thumb_size");
    auto it = myCache.constFind(key);
    if (it != myCache.constEnd())
        return it->toSize();
    QSize size(110, 80);
    const QDomElement element = findDomElement(key);
    const int width = element.attribute(QStringLiteral("width")).toInt();
    const int height = element.attribute(QStringLiteral("height")).toInt();
    // A missing or unreadable attribute converts to 0 and keeps the default for that side alone:
    // with only width="150" the size is 150 x 80.
    if (width != 0)
        size.setWidth(width);
    if (height != 0)
        size.setHeight(height);
    myCache.insert(key, size);
    return size;
}

// The configuration can switch this on without a host; otherwise the host's preference decides. It
// is not cached here, but autoAdding() and itemPropertiesButton() keep the value they saw at their
// first call.
bool KpPluginConfig::debug() const
{
    if (normalised(QStringLiteral("debug")) == QLatin1String("true"))
        return true;
    KpLumoraInterface* h = host();
    return h && h->preference(QStringLiteral("godmode")).toBool();
}

// 0 stands for "bottom", 1 for other texts and for none.
int KpPluginConfig::popupPosition() const
{
    return cached("popup_position", [this] {
               return normalised(QStringLiteral("popup_position")) == QLatin1String("bottom");
           })
               ? 0
               : 1;
}

// On unless the text is "off", whereas the image switches below stay off until their exact word is
// given.
bool KpPluginConfig::editButton() const
{
    return cached("edit_button",
                  [this] { return normalised(QStringLiteral("edit_button")) != QLatin1String("off"); });
}

bool KpPluginConfig::cutImagesToClipping() const
{
    return cached("cut_images_to_clipping", [this] {
        return normalised(QStringLiteral("cut_images_to_clipping")) == QLatin1String("true");
    });
}

bool KpPluginConfig::reduceImagesToOptimalResolutionAll() const
{
    return cached("reduce_images_to_optimal_resolution", [this] {
        return normalised(QStringLiteral("reduce_images_to_optimal_resolution")) ==
               QLatin1String("all");
    });
}

bool KpPluginConfig::useTextBox() const
{
    return cached("use_textbox", [this] {
        return normalised(QStringLiteral("use_textbox")) == QLatin1String("true");
    });
}

// Reads the same element as useTextBox() but asks another question, hence the separate cache key.
// With a shared key, whichever was called first would fix the answer of both. As one text cannot
// equal both words, at most one of the two is true.
bool KpPluginConfig::canConvertToTextBox() const
{
    return cached("use_textbox/convertable", [this] {
        return normalised(QStringLiteral("use_textbox")) == QLatin1String("convertable");
    });
}

bool KpPluginConfig::autoAdding() const
{
    return cached("auto_frame_or_image_adding", [this] {
        return debug() ||
               normalised(QStringLiteral("auto_frame_or_image_adding")) == QLatin1String("on");
    });
}

bool KpPluginConfig::itemPropertiesButton() const
{
    return cached("item_properties_button", [this] {
        return debug() ||
               normalised(QStringLiteral("item_properties_button")) == QLatin1String("on");
    });
}

QFont KpPluginConfig::defaultFont(const QFont& fallback) const
{
    return KpVarnLayoutElement(findDomElement(QStringLiteral("default_font"))).font(fallback);
}

// Looks up the download entry of a kind. Without an entry, or when its address is refused, url and
// target are left untouched. An entry with an empty address fills both and still answers false.
bool KpPluginConfig::downloads(const QString& kind, QString& url, QString& target) const
{
    const QDomElement entry =
        findDomElement(QStringLiteral("downloads")).firstChildElement(kind);
    if (entry.isNull())
        return false;
    // The placeholders are replaced before the checks, so the scheme and host tested are those of
    // the address handed out.
    const QString address = i18nUrl(entry.attribute(QStringLiteral("url")));
    const QUrl parsed(address);
    const QString scheme = parsed.scheme().toLower();
    // Plain http is accepted only for this machine, by the name localhost or a loopback IP
    // address. A host name that is no IP address makes an invalid QHostAddress, which is not
    // loopback.
    const bool local = scheme == QLatin1String("http") &&
                       (parsed.host() == QLatin1String("localhost") ||
                        QHostAddress(parsed.host()).isLoopback());
    if (!address.isEmpty() && scheme != QLatin1String("https") && !local) {
        qWarning().noquote() << "KpPluginConfig::downloads --- WARNING: download address of"
                             << kind << "refused (https only):" << address;
        return false;
    }
    url = address;
    target = entry.attribute(QStringLiteral("target"));
    return !url.isEmpty();
}

bool KpPluginConfig::infoDialogIfOldFontRenderingVersion() const
{
    return normalised(QStringLiteral("info_dialog_if_old_fontrendering_version")) ==
           QLatin1String("true");
}

double KpPluginConfig::minimumBytesPerPixelInOrderPdf() const
{
    const QString text = findNode(QStringLiteral("minimum_bytes_per_pixel_in_order_pdf")).trimmed();
    // Only missing or blank text gives the default. A written "0" is kept as 0, and text that is
    // no number also converts to 0.
    if (text.isEmpty())
        return 0.12;
    return text.toDouble();
}

// On unless the text is "false", so an order file with a null image counts as an error by default.
bool KpPluginConfig::exceptionOnNullImageInOrderFileCreation() const
{
    return normalised(QStringLiteral("abort_order_on_null_image_in_order_file")) !=
           QLatin1String("false");
}

// ---- other accessors --------------------------------------------------------------------------

QString KpPluginConfig::i18nUrl(const QString& url) const
{
    // The placeholders are matched in capitals, anywhere in the address: with language "de" and
    // country "AT", "LANGUAGE_COUNTRY" becomes "de_AT". Without a host they stay as they are.
    QString result = url;
    if (KpLumoraInterface* h = host()) {
        result.replace(QStringLiteral("LANGUAGE"), h->language());
        result.replace(QStringLiteral("COUNTRY"), h->country());
        result.replace(QStringLiteral("KEYACCOUNT"), h->keyaccount());
    }
    return result;
}

bool KpPluginConfig::hasOptimizeConfig() const
{
    return !myOptimize.isNull() && !myOptimize.documentElement().isNull();
}

// Collects the configured entries that match the picture's EXIF data, with the tag as written in
// the configuration as the key. If two matching entries have the same tag text, the later one
// replaces the earlier.
QHash<QString, QString> KpPluginConfig::optimizeHits(KpPLUGIN::KpExif& exif) const
{
    QHash<QString, QString> hits;
    if (!hasOptimizeConfig())
        return hits;
    QDomElement entry = myOptimize.documentElement()
                            .firstChildElement(QStringLiteral("exif_entry_list"))
                            .firstChildElement(QStringLiteral("exif_entry"));
    for (; !entry.isNull(); entry = entry.nextSiblingElement(QStringLiteral("exif_entry"))) {
        const QString tagText = entry.attribute(QStringLiteral("tag"));
        // Tags may be written in either base: "0x010F" and "271" give the same number. The prefix
        // is cut off before the conversion.
        const unsigned long tag = tagText.startsWith(QLatin1String("0x"))
                                      ? tagText.mid(2).toULong(nullptr, 16)
                                      : tagText.toULong();
        if (exif.matches(tag, entry.text()))
            hits.insert(tagText, entry.text());
    }
    return hits;
}

namespace {

// Reading and writing the drop action both take their settings key from here, so the two always
// agree.
QString browserTypeName(int browserType)
{
    return QString::fromLatin1(KpTemplateModel::name(browserType));
}

} // namespace

// Answers 1 as long as the user has stored nothing for this browser type.
int KpPluginConfig::defaultDropAction(int browserType) const
{
    QSettings settings;
    return settings.value(browserTypeName(browserType), 1).toInt();
}

bool KpPluginConfig::setDefaultDropAction(int browserType, int action, bool tell)
{
    return storeUserSetting(browserTypeName(browserType), action, tell);
}

// Answers a pattern for QDate::toString(), not a date. The pattern itself is translated, so a
// language can have its own order and separators.
QString KpPluginConfig::dateFormat(bool withYear) const
{
    if (withYear)
        return KpProductPluginFacade::translate(
            tr("dd.MM.yyyy", "formatted date, see qdate.html#toString"), tr("@dd.MM.yyyy"));
    return KpProductPluginFacade::translate(
        tr("dd.MM.", "formatted date without year, see qdate.html#toString"), tr("@dd.MM."));
}

int KpPluginConfig::designID() const
{
    KpLumoraInterface* h = host();
    return h ? h->designID() : 0;
}

QString KpPluginConfig::version() const
{
    // Read from version.txt in the folder above the host's resource folder. Once text has been
    // found it is kept; while it is empty, each call tries the file again.
    if (myVersion.isEmpty()) {
        QDir folder(resourcePath(QString()));
        folder.cdUp();
        QFile file(folder.filePath(QStringLiteral("version.txt")));
        if (file.open(QIODevice::ReadOnly))
            myVersion = QString::fromUtf8(file.readAll()).trimmed();
    }
    return myVersion;
}

} // namespace fun_040904
