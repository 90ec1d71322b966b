/*
 * Carries out the calls that product-editor plug-ins make into the host, mostly by handing them to
 * singletons of the program core and passing the answer back. The name in m_pluginName travels
 * along with icon, button and resource lookups. Two pieces of state are shared by the whole
 * process: the registered root facade, which must be set before instance() is called, and the held
 * messages, which showMessage fills between holdMessages and releaseMessages. Message boxes and
 * plug-in unloading reach the main window as posted events. Unpacking and folder removal first
 * pass their path through insideDataRoot. Calls that need the main window or the button factory
 * check for it and give up when it is missing.
 */
#include "KpLumoraFacade.h"

#include "KpFatal.h"
#include "KpPlatformIndependent.h"
#include "KpSoapContext.h"
#include "KpTR.h"

#include "KpAbstractProduct.h"
#include "KpAlbumAbstract.h"
#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpDestroyPluginEvent.h"
#include "KpEventShowMessage.h"
#include "KpImageLoader.h"
#include "KpMainWindow.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpOrderCheck.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpProductPluginMode.h"
#include "KpProductProperty.h"
#include "KpZIP.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtXml/QDomElement>

#if __has_include("KpLumoraExec.h")
#include "KpLumoraExec.h"
// Decided at compile time by whether the header can be found. exec() forwards to KpLumoraExec when
// this is defined; otherwise it logs the missing core and answers 2.
#define KP_HAVE_LUMORA_EXEC 1
#endif

#include <QtCore/QDebug>
#include <QtGui/QIcon>

// Not owned here: setInterfaceReference stores the pointer, and the destructor clears it when the
// registered facade itself goes.
KpLumoraFacade* KpLumoraFacade::myInstance = nullptr;

namespace {

// Only logs. The caller must still return its own fallback, as createButton does with a null
// pointer.
void notYetAvailable(const char* method)
{
    qWarning().noquote() << QStringLiteral("KpLumoraFacade::%1 --- WARNING: not available in this "
                                           "build of the program core.")
                                .arg(QLatin1String(method));
}

} // namespace

// Resolves the longest existing part of the path, puts the missing rest back on, compares the
// result with both roots, then walks the path part by part looking for links. With the root /data
// and only /data/a existing, "/data/a/b/new" climbs to "/data/a", keeps "/b/new" as the rest and
// is accepted as "/data/a/b/new".
bool KpLumoraFacade::insideDataRoot(const QString& path)
{
    // The path must lie strictly below the data root (or the folder of complex-product
    // containers) once resolved, carry no ".." part, and pass no symbolic link that lies
    // inside that folder.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    // Separators are unified first, so that the split at '/' below sees every part on platforms
    // with backslashes too.
    const QString given = QDir::fromNativeSeparators(path);
    // Tested before cleanPath(), which would fold the part away: "/data/link/../x" would become
    // "/data/x" and the ".." could no longer be seen.
    if (given.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QString clean = QDir::cleanPath(given);
    QString existing = clean;
    QString rest;
    // canonicalFilePath() answers an empty string for something that does not exist, so the loop
    // climbs to the nearest existing parent. This lets a target folder that is still to be created
    // be judged as well.
    while (!QFileInfo::exists(existing) && existing.size() > 1) {
        const int cut = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(cut) + rest;
        // A cut at position 0 means that a top-level entry is missing; the climb then ends at "/"
        // instead of an empty string.
        existing = cut > 0 ? existing.left(cut) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath() + rest;
    KpConfig* config = KpConfig::instance();
    const QStringList roots = { config->rootDirectory(), config->cprDirectory() };
    for (const QString& root : roots) {
        // The root is resolved too, so a root that is itself reached through a link compares equal
        // to the resolved path. A root that does not exist resolves to an empty string and is
        // skipped.
        const QString base = QFileInfo(root).canonicalFilePath();
        // The added slash matters twice: "/database/x" does not pass for the root "/data", and the
        // root itself is refused because it does not start with "/data/".
        if (base.isEmpty() || !canonical.startsWith(base + QLatin1Char('/')))
            continue;
        // No symbolic link on the way inside the root.
        QString walk;
        const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Walks the unresolved path, since links have already vanished from the canonical one. If
        // /home/link leads to the root /data, "/home/link/x" passes: "link" lies in /home, outside
        // the root, and only "x" is tested as an entry inside it.
        for (const QString& part : parts) {
            const QString parent = walk.isEmpty() ? QStringLiteral("/") : walk;
            walk += QLatin1Char('/') + part;
            const QFileInfo info(walk);
            // exists() follows links and is false for a dangling one, so isSymLink() is asked as
            // well. At the first part that is really missing the walk can stop, because nothing
            // below it exists.
            if (!info.exists() && !info.isSymLink())
                break;
            // The parent is resolved, not the entry: the question is where the link lies, not
            // where it leads.
            const QString parentCanonical = QFileInfo(parent).canonicalFilePath();
            const bool inside = parentCanonical == base
                || parentCanonical.startsWith(base + QLatin1Char('/'));
            if (inside && info.isSymLink())
                return false;
        }
        return true;
    }
    return false;
}

KpLumoraFacade::KpLumoraFacade()
    : QObject(nullptr)
{
}

// Building a facade does not register it. A plug-in's facade therefore leaves instance() pointing
// at the root facade.
KpLumoraFacade::KpLumoraFacade(const QString& pluginName)
    : QObject(nullptr), m_pluginName(pluginName)
{
}

KpLumoraFacade::~KpLumoraFacade()
{
    // Facades of single plug-ins come and go while the root facade stays registered, so the
    // pointer is cleared only by the object it names.
    if (myInstance == this)
        myInstance = nullptr;
}

KpLumoraFacade* KpLumoraFacade::instance()
{
    if (!myInstance)
        KpFatal::stop(QStringLiteral("KpLumoraFacade::instance FATAL: myInstance is NULL."));
    return myInstance;
}

//  1
bool KpLumoraFacade::setInterfaceReference(QObject* instance)
{
    // The cast gives null for a null pointer and for an object of another class. In both cases an
    // earlier registration stays in force; a successful call replaces it.
    KpLumoraFacade* facade = qobject_cast<KpLumoraFacade*>(instance);
    if (!facade) {
        qWarning("KpLumoraFacade::setInterfaceReference WARNING Did not succeed.");
        return false;
    }
    myInstance = facade;
    return true;
}

//  2
int KpLumoraFacade::exec(int argc, char** argv, char** envp)
{
#ifdef KP_HAVE_LUMORA_EXEC
    return KpLumoraExec::exec(argc, argv, envp);
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(envp);
    qCritical("KpLumoraFacade::exec --- FATAL: the program core (start-up sequence) is missing "
              "in this build.");
    return 2;
#endif
}

//  3
void KpLumoraFacade::emitVolumeChanged()
{
    // KpLumoraFactory connects its folder tree to this signal of the registered facade, so the
    // tree is rebuilt when that facade emits it.
    emit volumeChanged();
}

//  4
QPushButton* KpLumoraFacade::createButton(const QString& name, QWidget* parent,
                                          const char* objectName, bool flag)
{
    // The null answer has to be expected by callers: it means that no factory has been set yet.
    if (!myFactory) {
        notYetAvailable("createButton");
        return nullptr;
    }
    return myFactory->createButton(name, parent, objectName, flag, m_pluginName, nullptr);
}

//  5
QPushButton* KpLumoraFacade::createToolWithEnabler(const QString& name, const QString& toolTip,
                                                   QObject* receiver, const char* slot,
                                                   QObject* enabler, const char* enablingSignal,
                                                   QWidget* parent)
{
    // Both the object and its signal are needed to switch the tool on and off. If either is
    // missing, a plain tool is made, which is the way createIcon and createPixmap take.
    if (enabler && enablingSignal)
        return KpModeFactory::createToolWithEnabler(name, toolTip, receiver, slot, enabler,
                                                    enablingSignal, parent, QString(),
                                                    m_pluginName);
    return KpModeFactory::createTool(name, toolTip, receiver, slot, parent, QString(),
                                     m_pluginName);
}

//  6
namespace {

// The flag is kept apart from the list because holding may be on while no message has arrived yet.
struct HeldMessages
{
    bool holding = false;
    QList<KpLumoraFacade::Message> messages;
};

HeldMessages& heldMessages()
{
    // Built on first use and shared by every facade, so messages from different plug-ins end up in
    // one list in the order they came.
    static HeldMessages held;
    return held;
}

} // namespace

// Starting again while messages are held drops them; releaseMessages has to be called first if
// they are still wanted.
void KpLumoraFacade::holdMessages()
{
    heldMessages().holding = true;
    heldMessages().messages.clear();
}

// The swap hands the list over and leaves an empty one behind, so the same message cannot be
// answered twice. From here on showMessage posts directly again.
QList<KpLumoraFacade::Message> KpLumoraFacade::releaseMessages()
{
    HeldMessages& held = heldMessages();
    held.holding = false;
    QList<Message> messages;
    messages.swap(held.messages);
    return messages;
}

// Goes past the holding flag and posts straight to the window. The events are all queued first and
// then processed together, in the order of the list.
void KpLumoraFacade::showMessages(const QList<Message>& messages)
{
    for (const Message& message : messages) {
        // Tested for each message, so that every title that cannot be shown still appears in the
        // log.
        if (!mainApplicationWindow) {
            qWarning().noquote() << "KpLumoraFacade::showMessage --- WARNING: no main window for"
                                 << message.first;
            continue;
        }
        QCoreApplication::postEvent(mainApplicationWindow,
                                    new KpEventShowMessage(message.first, message.second));
    }
    if (!messages.isEmpty())
        QCoreApplication::processEvents();
}

// Answers true when the message was held or posted, and false when there is no window to show it.
bool KpLumoraFacade::showMessage(const QString& title, const QString& text)
{
    if (heldMessages().holding) {
        heldMessages().messages.append({title, text});
        // The caller is told the message was taken although nothing is on the screen yet; whoever
        // called holdMessages now has to release and show it.
        return true;
    }
    if (!mainApplicationWindow) {
        qWarning().noquote() << "KpLumoraFacade::showMessage --- WARNING: no main window for"
                             << title;
        return false;
    }
    // Posted, so that the box is always shown by the main window's own event handler.
    QCoreApplication::postEvent(mainApplicationWindow, new KpEventShowMessage(title, text));
    // Delivers the posted event before this call returns. Other waiting events run here too, so
    // the caller must cope with being entered again.
    QCoreApplication::processEvents();
    return true;
}

//  7
QPixmap* KpLumoraFacade::loadIcon(const QString& name)
{
    return KpImageLoader::loadIcon(name, nullptr, m_pluginName);
}

//  8
void KpLumoraFacade::abort(bool keep)
{
    // The mode prepares to leave before the unloading is queued. Unlike showMessage, this method
    // does not process events itself, so the plug-in's call can return before its code is removed.
    KpProductPluginMode::instance()->prepareLeave(keep);
    // The plug-in is unloaded later, from the event loop, never inside its own call.
    if (mainApplicationWindow)
        QCoreApplication::postEvent(mainApplicationWindow, new KpDestroyPluginEvent());
    else
        qWarning("KpLumoraFacade::abort --- WARNING: no main window to unload the plug-in.");
}

//  9
QString KpLumoraFacade::resourceDir(const QString& file)
{
    return KpConfig::instance()->addPluginsResourcePath(file, m_pluginName);
}

// 10
void KpLumoraFacade::copyCPRContainer(const QDir& from, const QString& productFolder)
{
    // The temporary container stands for the product folder and takes its content from the other
    // one. createCPRTemplate copies in the opposite direction.
    KpCPRContainer container(productFolder);
    container.copyContentFrom(from);
}

// 11
void KpLumoraFacade::configureWidgetColors(QWidget* widget, QDomElement* style)
{
    if (!myFactory) {
        notYetAvailable("configureWidgetColors");
        return;
    }
    // A null pointer becomes a null element, which stands for "no style given". Copying a
    // QDomElement copies only the handle, so both refer to the same node.
    myFactory->configureWidgetColors(widget, style ? QDomElement(*style) : QDomElement());
}

// 12
int KpLumoraFacade::designID()
{
    return KpApplicationConfig::instance()->designID();
}

// 13
QString KpLumoraFacade::qtlanguage()
{
    return KpApplicationConfig::instance()->qtlanguage();
}

// 14
double KpLumoraFacade::unitConversionFactor()
{
    // Centimetres per inch: 4 inches times 2.54 give 10.16 cm. The comparison is exact, so any
    // setting other than "metric" leaves lengths as they are.
    return KpApplicationConfig::instance()->unitSystem() == QLatin1String("metric") ? 2.54 : 1.0;
}

// 15
QImage* KpLumoraFacade::loadImage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    // The loader is chosen by the text after the last dot, not by the content. A missing file and
    // a suffix without a loader both answer null, so the caller must test the result.
    KpImageLoader* loader = KpImageLoader::loader(info.suffix());
    return loader ? loader->load(path, nullptr, nullptr) : nullptr;
}

// 16
bool KpLumoraFacade::editImage(QImage* image)
{
    if (!mainApplicationWindow || !image)
        return false;
    QDialog* dialog = mainApplicationWindow->imageEditorDialog();
    // The slot is called by name, so the facade needs no knowledge of the dialog's own class. The
    // direct connection hands the picture over before exec() opens the dialog; a missing slot
    // makes the call fail.
    if (!QMetaObject::invokeMethod(dialog, "workOnImage", Qt::DirectConnection,
                                   Q_ARG(QImage*, image))) {
        qWarning("KpLumoraFacade::editImage --- WARNING: the picture editor cannot take the "
                 "picture.");
        return false;
    }
    // Closing or cancelling the dialog answers false, the same as when it could not be opened.
    return dialog->exec() == QDialog::Accepted;
}

// 17
bool KpLumoraFacade::optimizeImage(QImage*)
{
    return false;
}

// 18
QMap<QString, QString> KpLumoraFacade::getProductPluginProperties(QString productID)
{
    // Filled in three layers, where a later insert replaces an earlier value of the same key: the
    // plug-in properties, then the product's own properties, then the fixed entries below. A
    // product property named "main_width" would thus be replaced by the pixel width. An unknown
    // product ID gives an empty map.
    QMap<QString, QString> map;
    const KpAbstractProduct* p = KpProductList::instance()->findProductByID(productID);
    if (!p)
        return map;
    // The map holds text, so truth values travel as "true" and "false" and numbers as whole
    // decimals. Plug-ins compare against these strings, so changing them changes the interface.
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    auto num = [](int n) { return QString::number(n); };
    map = p->pluginProperties();
    const KpProductPropertyMap properties = p->properties();
    for (const KpProductProperty* property : properties) {
        if (property)
            map.insert(property->internalName, property->value);
    }
    map.insert(QStringLiteral("productLine"), p->productLine());
    map.insert(QStringLiteral("optimalDPI"), num(p->dpi()));
    map.insert(QStringLiteral("main_name"), p->name());
    // The comparison is strict, so a square product of 1000 x 1000 pixels counts as Landscape.
    map.insert(QStringLiteral("main_orientation"), p->widthPixel() < p->heightPixel()
                                                       ? QStringLiteral("Portrait")
                                                       : QStringLiteral("Landscape"));
    map.insert(QStringLiteral("main_isOriented"), flag(p->isFixedOrientation()));
    map.insert(QStringLiteral("main_hasFreehand"), flag(p->hasFreehand()));
    map.insert(QStringLiteral("main_productID"), p->productID());
    map.insert(QStringLiteral("main_type"), p->type());
    map.insert(QStringLiteral("main_sort"), num(p->sort()));
    // Joined without escaping: the groups "a" and "b" become "a,b", and a group name holding a
    // comma cannot be told apart afterwards.
    map.insert(QStringLiteral("main_productGroups"), p->productGroups().join(QLatin1Char(',')));
    map.insert(QStringLiteral("main_productImage"), p->productImage(false));
    map.insert(QStringLiteral("main_productImage_thumbnail"), p->productImage(true));
    map.insert(QStringLiteral("main_productText"), p->productText());
    map.insert(QStringLiteral("main_width"), num(p->widthPixel()));
    map.insert(QStringLiteral("main_height"), num(p->heightPixel()));
    map.insert(QStringLiteral("main_widthCM"), num(p->widthCM()));
    map.insert(QStringLiteral("main_heightCM"), num(p->heightCM()));
    map.insert(QStringLiteral("main_widthCropCM"), num(p->widthCropCM()));
    map.insert(QStringLiteral("main_heightCropCM"), num(p->heightCropCM()));
    // One value other than zero is enough: width 0 and height 2 give "true".
    map.insert(QStringLiteral("main_hasCropBorder"),
               flag(!(p->widthCropCM() == 0 && p->heightCropCM() == 0)));
    map.insert(QStringLiteral("main_vatPercent"), num(p->vatpercent()));
    map.insert(QStringLiteral("main_categoryID"), p->categoryID());
    map.insert(QStringLiteral("main_maximumAspectRatioHeight"), num(p->maximumAspectRatioHeight()));
    map.insert(QStringLiteral("main_maximumAspectRatioWidth"), num(p->maximumAspectRatioWidth()));
    map.insert(QStringLiteral("main_minimumAspectRatioHeight"), num(p->minimumAspectRatioHeight()));
    map.insert(QStringLiteral("main_minimumAspectRatioWidth"), num(p->minimumAspectRatioWidth()));
    map.insert(QStringLiteral("main_isPurchasable"), flag(p->isPurchasable()));
    map.insert(QStringLiteral("main_includeProductInCartSelector"),
               flag(p->includeProductInCartSelector()));
    map.insert(QStringLiteral("main_includeProductInComplexProductSelector"),
               flag(p->includeProductInComplexProductSelector()));
    map.insert(QStringLiteral("main_isStandardSingleImageProduct"),
               flag(p->isStandardSingleImageProduct()));
    map.insert(QStringLiteral("main_isComplexProduct"), flag(p->isComplexProduct()));
    map.insert(QStringLiteral("main_hasQuality"), flag(p->hasQuality()));
    map.insert(QStringLiteral("main_hasComplete"), flag(p->hasComplete()));
    map.insert(QStringLiteral("main_hasImageSizeText"), flag(p->hasImageSizeText()));
    map.insert(QStringLiteral("main_canChangeProduct"), flag(p->canChangeProduct()));
    map.insert(QStringLiteral("main_hasAspectRatio"), flag(p->hasAspectRatio()));
    map.insert(QStringLiteral("main_canEdit"), flag(p->canEdit()));
    map.insert(QStringLiteral("main_canEditProperties"), flag(p->canEditProperties()));
    map.insert(QStringLiteral("main_canFun"), flag(p->canFun()));
    map.insert(QStringLiteral("main_isOrderProduct"), flag(p->isOrderProduct()));
    map.insert(QStringLiteral("main_genericName"), p->genericName());
    map.insert(QStringLiteral("main_weight"), num(p->weight()));
    map.insert(QStringLiteral("main_pluginName"), p->pluginName());
    map.insert(QStringLiteral("main_pluginVersion"), num(p->pluginVersion()));
    map.insert(QStringLiteral("main_pluginUrl"), p->pluginUrl());
    map.insert(QStringLiteral("main_pluginType"), p->pluginType());
    return map;
}

// 19
QStringList KpLumoraFacade::getProductIDsForPropertyVariation(const QString& productID,
                                                              const QString& property)
{
    // The product list maps each variant's product ID to its value of the property; the
    // editor asks for the products, and reads their values from their own properties.
    return KpProductList::instance()->getProductIDsForPropertyVariation(productID, property).keys();
}

// 20
void KpLumoraFacade::setProductID(const QString& productID)
{
    KpProductPluginMode::instance()->setProductID(productID);
}

// 21
QVariant KpLumoraFacade::preference(const QString& key)
{
    // Keys are compared without regard to case. An unknown key ends at the invalid QVariant on the
    // last line, so callers can tell "no such preference" from a false value.
    if (key.toLower() == QLatin1String("godmode"))
        return QVariant(KpConfig::instance()->godMode());
    // The lab's own certificate authority (PEM file), which the plug-ins' downloads trust.
    if (key.toLower() == QLatin1String("cafile"))
        return QVariant(KpSoapContext::caFile());
    // "ordercheck": "running" while the check before an order judges the cart's books (the
    // editor then shows no progress of its own), "cancelled" once the customer stopped it (the
    // editor then stops the book it is making on trial); none otherwise.
    if (key.toLower() == QLatin1String("ordercheck")) {
        switch (KpOrderCheck::state()) {
        case KpOrderCheck::State::Running:
            return QVariant(QStringLiteral("running"));
        case KpOrderCheck::State::Cancelled:
            return QVariant(QStringLiteral("cancelled"));
        case KpOrderCheck::State::Idle:
            return QVariant();
        }
    }
    // "cartline:" and a complex product's container: the product's line in the cart (from 1),
    // so that the editor's boxes tell two lines of one product apart; none when not there.
    static const QLatin1String cartLine("cartline:");
    if (key.startsWith(cartLine, Qt::CaseInsensitive)) {
        // Both sides of the comparison are made absolute and cleaned, so "cartline:/data/x/../y"
        // finds a container stored as "/data/y". Links are not resolved.
        const QString path = QDir::cleanPath(QFileInfo(key.mid(cartLine.size())).absoluteFilePath());
        const QList<KpOrderItem*> items = KpOrder::instance()->orderItems();
        for (int row = 0; row < items.size(); ++row) {
            const KpOrderItem* item = items.at(row);
            // Picture lines and lines without a valid container are passed over but still counted,
            // because the row is the position in the whole cart: a book after one picture line
            // answers 2.
            if (item && !item->image() && item->container() && item->container()->isValid()
                && QDir::cleanPath(QFileInfo(item->container()->path()).absoluteFilePath()) == path)
                return QVariant(row + 1);
        }
    }
    return QVariant();
}

// 22
QStringList KpLumoraFacade::pathsOfStandardProductFileResearch(const QString& productID,
                                                               const QList<QDir>& folders,
                                                               const QString& name, bool flag,
                                                               const QStringList& list)
{
    // The product list takes paths as text; the order of the folders is kept.
    QStringList paths;
    for (const QDir& folder : folders)
        paths << folder.path();
    return KpProductList::instance()->pathsOfStandardProductFileResearch(productID, paths, name,
                                                                         flag, list);
}

// 23
QString KpLumoraFacade::fullProductName(const QString& productID)
{
    return KpProductList::instance()->fullProductName(productID);
}

// 24
void KpLumoraFacade::createCPRTemplate(const QString& productFolder, const QDir& target)
{
    KpCPRContainer container(productFolder);
    container.copyContentTo(target);
}

// 25
bool KpLumoraFacade::autoOptimizeImage(QImage*)
{
    return false;
}

// 26
QString KpLumoraFacade::TRANSLATE(const QString& text)
{
    // The same text stands in for both languages when the caller has just one wording.
    return KpTR::TRANSLATE(text, text);
}

// 27
QString KpLumoraFacade::TRANSLATE(const QString& english, const QString& german)
{
    return KpTR::TRANSLATE(english, german);
}

// 28
bool KpLumoraFacade::soundEffects()
{
    return KpConfig::instance()->soundEffects();
}

// 29
bool KpLumoraFacade::unzip(const QString& zipFile, const QString& targetFolder)
{
    // The target need not exist yet, since insideDataRoot judges it by its nearest existing
    // parent.
    if (!insideDataRoot(targetFolder)) {
        qWarning().noquote() << QStringLiteral("KpLumoraFacade::unzip --- WARNING: refused to "
                                               "unpack into '%1' (outside the data folder).")
                                    .arg(targetFolder);
        return false;
    }
    return KpZIP::unzip(zipFile, targetFolder);
}

// 30
QString KpLumoraFacade::language()
{
    return KpApplicationConfig::instance()->language();
}

// 31
QString KpLumoraFacade::country()
{
    return KpApplicationConfig::instance()->country();
}

// 32
QString KpLumoraFacade::keyaccount()
{
    return KpApplicationConfig::instance()->keyAccountName();
}

// 33
void KpLumoraFacade::setImageUsageQuantity(const QStringList& pictures, const QString& text)
{
    KpAlbumAbstract::setUsageQuantity(pictures, text);
}

// 34
void KpLumoraFacade::modifyImageUsageQuantity(const QStringList& added, const QStringList& removed)
{
    KpAlbumAbstract::modifyUsageQuantity(added, removed);
}

// 35
bool KpLumoraFacade::save(const QDir& folder, bool flag)
{
    KpCPRContainer container(folder);
    return container.saveAs(flag);
}

// 36
QIcon KpLumoraFacade::createIcon(const QString& name)
{
    // Borrows the icon from a throwaway button, so the name is looked up exactly as for a visible
    // tool. "X" merely fills the tool tip. The icon is copied before the button is deleted and
    // stays valid through its shared data.
    QPushButton* button = createToolWithEnabler(name, QStringLiteral("X"), nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
    if (!button)
        return QIcon();
    const QIcon icon = button->icon();
    delete button;
    return icon;
}

// 37
QPixmap* KpLumoraFacade::createPixmap(const QString& name)
{
    // Takes the same detour over a throwaway button as createIcon, but paints the icon into a
    // picture of fixed size. The result is created with new and kept nowhere here, so the caller
    // has to delete it.
    QPushButton* button = createToolWithEnabler(name, QStringLiteral("X"), nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
    if (!button)
        return nullptr;
    // Without an icon of that name the tool is a text button: there is no picture to give, and
    // a blank one would hide the caller's own drawing.
    if (button->icon().isNull()) {
        delete button;
        return nullptr;
    }
    // Always 150 x 150, whatever sizes the icon's own pictures have.
    QPixmap* pixmap = new QPixmap(150, 150);
    // A new QPixmap has undefined content; without the fill, the area around a smaller icon would
    // show it.
    pixmap->fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed out, since a pixmap must
        // not be used elsewhere while a painter is active on it.
        QPainter painter(pixmap);
        // Centred, not stretched: an icon painted at 64 x 64 begins at (150 - 64) / 2 = 43 from
        // the left and the top.
        button->icon().paint(&painter, QRect(0, 0, 150, 150), Qt::AlignCenter, QIcon::Normal,
                             QIcon::Off);
    }
    delete button;
    return pixmap;
}

// 38
bool KpLumoraFacade::inDeamonMode()
{
    return KpConfig::instance()->inDeamonMode();
}

// 39
void KpLumoraFacade::removeDirWithContent(const QString& path)
{
    // The data root itself is refused as well, because insideDataRoot accepts only what lies
    // strictly below it.
    if (!insideDataRoot(path)) {
        qWarning().noquote() << QStringLiteral("KpLumoraFacade::removeDirWithContent --- WARNING: "
                                               "refused to remove '%1' (outside the data folder).")
                                    .arg(path);
        return;
    }
    KpPlatformIndependent::removeDir(path);
}

// 40
void KpLumoraFacade::bugReport()
{
    if (mainApplicationWindow)
        mainApplicationWindow->bugReport();
    else
        qWarning("KpLumoraFacade::bugReport --- WARNING: no main window.");
}
