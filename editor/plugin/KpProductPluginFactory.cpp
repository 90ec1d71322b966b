/*
 * Makes the editor's widgets, products, scenes, page groups and graphics items, and answers for
 * the plug-in's data folder. One factory exists at a time, reached through instance(); the fun
 * factory picks the product class from the host's product properties, and the class of that
 * product then decides which scene and page group are made for it. The tryCreate methods offer an
 * XML element to the item classes in a fixed order until one accepts it, and the toKp methods lead
 * from a plain QGraphicsItem back to its class. Colours, product properties and the data folder
 * come from the host, so the facade must know the host before they are asked for. Removing files
 * and resolving stored references both measure paths against one data root, which is looked for
 * once and then kept.
 */
#include "KpProductPluginFactory.h"

#include "KpFillPageStrategiePageDice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QTabWidget>

#include "KpComplexProduct.h"
#include "KpGIColor.h"
#include "KpGIFrame.h"
#include "KpFunFlashPreviewWidget.h"
#include "KpFunGIPageGroup.h"
#include "KpFunGScene.h"
#include "KpFunLayoutWidget.h"
#include "KpFunProduct.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGIRect.h"
#include "KpGIText.h"
#include "KpGITextBox.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpPluginFatal.h"
#include "KpProductPluginFacade.h"
#include "KpThumbListView.h"
#include "KpTouchBrowserWidget.h"
#include "KpTurnOverWidget.h"
#include "KpZoomSlider.h"

#include "KpMessageBox.h"

namespace fun_040904 {

KpProductPluginFactory* KpProductPluginFactory::myInstance = nullptr;

namespace {

// Asked anew at each use rather than kept, so that a host set after the factory was made is seen.
// The answer can be null, and each user here checks for that.
KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

// Returns a reference so that setFlashProbe can assign through it. The probe belongs to no factory
// instance: it outlives a replaced factory, and it stays empty until setFlashProbe is called.
std::shared_ptr<KpFlashProbe>& flashProbe()
{
    static std::shared_ptr<KpFlashProbe> probe;
    return probe;
}

} // namespace

KpProductPluginFactory::KpProductPluginFactory()
{
    if (myInstance) {
        qWarning("KpProductPluginFactory::KpProductPluginFactory WARNING Creating a further "
                 "instance. This should not happen. Deleting old one.");
        // The old factory's destructor sets myInstance to null, so the new instance may be entered
        // only after this delete; the other way round the new factory would be forgotten at once.
        delete myInstance;
    }
    myInstance = this;
    // The page-fill strategies that templates name are registered when the plug-in loads.
    KpFillPageStrategiePageDice::prototype();
}

KpProductPluginFactory::~KpProductPluginFactory()
{
    delete myMainProgramWorkingDir;
    myMainProgramWorkingDir = nullptr;
    myInstance = nullptr;
}

// Never answers null: a call without a factory ends in KpPluginFatal::stop. Code that may run
// before the factory is made or after it is deleted should ask exists() first.
KpProductPluginFactory* KpProductPluginFactory::instance()
{
    if (!myInstance)
        KpPluginFatal::stop(QStringLiteral(
            "myInstance in KpProductPluginFactory::instance ist null, this should not happen"));
    return myInstance;
}

bool KpProductPluginFactory::exists()
{
    return myInstance != nullptr;
}

// ---- objects -----------------------------------------------------------------------------------

KpLayoutWidget* KpProductPluginFactory::createLayoutWidget(QWidget* parent)
{
    auto* widget = new KpLayoutWidget(parent);
    widget->setObjectName(QStringLiteral("layoutWidget"));
    configureWidgetColors(widget, QStringLiteral("layoutwidget"));
    // Entered before configureLayoutWidget runs, so that layoutWidget() already answers the new
    // widget during the configuration. While the widget's own constructor runs, it still answers
    // the earlier one.
    myLayoutWidget = widget;
    configureLayoutWidget(widget);
    return widget;
}

KpComplexProduct* KpProductPluginFactory::createProduct(const QDir& container,
                                                        const QString& productID,
                                                        QObject* parent)
{
    return new KpComplexProduct(container, productID, parent);
}

QWidget* KpProductPluginFactory::createThumbsView()
{
    auto* view = new KpThumbListView(nullptr);
    view->setObjectName(QStringLiteral("thumbsview"));
    configureWidgetColors(view, QStringLiteral("thumbsview"));
    return view;
}

QWidget* KpProductPluginFactory::createOpenGLView()
{
    return nullptr;
}

KpGView* KpProductPluginFactory::createLayoutView()
{
    auto* view = new KpGView(nullptr);
    view->setObjectName(QStringLiteral("graphicsview"));
    configureWidgetColors(view, QStringLiteral("graphicsview"));
    return view;
}

QWidget* KpProductPluginFactory::createTouchBrowserWidget(KpLayoutWidget* widget)
{
    auto* switcher = new KpTouchBrowserWidget(widget);
    switcher->setFixedHeight(150);
    configureWidgetColors(switcher, QStringLiteral("touchbrowserwidget"));
    return switcher;
}

// Removes a file, a link or a whole folder tree, and only below the data root. The check is
// repeated for each entry on the way down, and the root itself is refused because rootAllowed is
// false. False means that something is left or that the path did not exist.
bool KpProductPluginFactory::removeDirWithContent(const QString& path)
{
    if (!isBelowMainProgramWorkingDir(path, false)) {
        qWarning().noquote() << "KpProductPluginFactory::removeDirWithContent --- WARNING: "
                                "refused to remove what is not below the data folder:"
                             << path;
        return false;
    }
    const QFileInfo info(path);
    // A link to a folder is removed as a link. Walking into it would empty the folder it points
    // to.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    QDir folder(path);
    bool result = true;
    // QDir::System also lists links whose target is gone; left unlisted, they would keep the
    // folder from being removed.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::System);
    // The recursive call stands before "&& result", so one entry that cannot be removed does not
    // stop the others from being tried. The same holds for the rmdir below, whose success cannot
    // hide an earlier failure.
    for (const QString& entry : entries)
        result = removeDirWithContent(folder.absolutePath() + QLatin1Char('/') + entry) && result;
    return folder.rmdir(folder.absolutePath()) && result;
}

// Builds a second page group with the same rectangle, copies of the pages and the layout type
// inlet, whatever type the source has. Only the direct children are walked; a child that is no
// KpGIBase, or whose tryCopy yields null, is left out without a message.
KpGIPageGroup* KpProductPluginFactory::copyPageGroup(KpComplexProduct& product,
                                                     KpGIPageGroup* pageGroup)
{
    if (!pageGroup)
        return nullptr;
    QList<KpPage> pages;
    for (const KpPage* page : pageGroup->pages())
        pages << KpPage(*page);
    KpGIPageGroup* copy = createGIPageGroup(&product, pageGroup->rect(), pages,
                                            KpGIPageGroup::inlet);
    if (!copy)
        return nullptr;
    for (QGraphicsItem* child : pageGroup->childItems()) {
        if (KpGIBase* item = toKpGIBase(child, true)) {
            if (KpGIBase* itemCopy = item->tryCopy(*copy))
                itemCopy->toGI()->setParentItem(copy);
        }
    }
    return copy;
}

KpGScene* KpProductPluginFactory::createScene(KpComplexProduct* product, KpGIPageGroup* pageGroup,
                                              const QRectF& rect)
{
    if (!product)
        return nullptr;
    return new KpGScene(*product, pageGroup, rect);
}

KpGIPageGroup* KpProductPluginFactory::createGIPageGroup(KpComplexProduct* product,
                                                         const QRectF& rect,
                                                         const QList<KpPage>& pages,
                                                         char layoutType)
{
    if (!product)
        return nullptr;
    return new KpGIPageGroup(*product, rect, pages, layoutType);
}

KpGIPageGroup* KpProductPluginFactory::createGIPageGroup(KpComplexProduct* product,
                                                         const QDomElement& element)
{
    if (!product)
        return nullptr;
    return new KpGIPageGroup(*product, element);
}

KpGIBase* KpProductPluginFactory::tryCreateKpGIBase(const QDomElement& element,
                                                   KpGIPageGroup* pageGroup)
{
    if (!pageGroup)
        return nullptr;
    // With text boxes in use, the framed step turns simple texts into text boxes.
    if (!KpPluginConfig::instance()->useTextBox()) {
        if (KpGIText* text = KpGIText::tryNew(element, *pageGroup))
            return text;
    }
    return KpGIFrame::tryNew(element, *pageGroup);
}

// The order decides the class: rectangles first, then text boxes, and simple texts last and only
// when text boxes are in use. Null means that no class took the element.
KpGIFrame* KpProductPluginFactory::tryCreateKpGIFrame(const QDomElement& element,
                                                     KpGIPageGroup* pageGroup)
{
    if (!pageGroup)
        return nullptr;
    if (KpGIRect* item = KpGIRect::tryNew(element, *pageGroup))
        return item;
    if (KpGITextBox* box = KpGITextBox::tryNew(element, *pageGroup))
        return box;
    if (KpPluginConfig::instance()->useTextBox()) {
        // Simple texts of older layouts become text boxes in their place.
        if (KpGIText* text = KpGIText::tryNew(element, *pageGroup)) {
            // The text serves only as the source of the box, so it is deleted after the box has
            // been built from it. The caller gets one item for one element.
            KpGITextBox* box = new KpGITextBox(*text);
            delete text;
            return box;
        }
    }
    return nullptr;
}

// An element that KpGIImg accepts never reaches KpGIColor, so the image has the first say. Null
// means that neither wanted it.
KpGIRect* KpProductPluginFactory::tryCreateKpGIRect(const QDomElement& element,
                                                   KpGIPageGroup* pageGroup)
{
    if (!pageGroup)
        return nullptr;
    if (KpGIImg* box = KpGIImg::tryNew(element, *pageGroup))
        return box;
    return KpGIColor::tryNew(element, *pageGroup);
}

// Finds the KpGIBase side of a scene item, or null for a foreign item. The type number picks the
// likely class first, and the plain cast at the end catches what no earlier step recognised.
KpGIBase* KpProductPluginFactory::toKpGIBase(QGraphicsItem* item, bool pageGroupToo)
{
    if (!item)
        return nullptr;
    // A page group is itself a KpGIBase, so it must be turned away here when it is not wanted;
    // further down, the last cast would let it through. The static_cast checks nothing, so no
    // class but KpGIPageGroup and its subclasses may report PageGroupType.
    if (item->type() == PageGroupType)
        return pageGroupToo ? static_cast<KpGIPageGroup*>(item) : nullptr;
    if (item->type() == ImgContentType)
        if (KpGIImgContent* content = dynamic_cast<KpGIImgContent*>(item))
            return content;
    if (KpGIFrame* frame = KpGIFrame::toKpGIFrame(item))
        return frame;
    if (item->type() == TextType) {
        if (KpGIText* text = dynamic_cast<KpGIText*>(item))
            return text;
    }
    return dynamic_cast<KpGIBase*>(item);
}

KpGIFrame* KpProductPluginFactory::toKpGIFrame(QGraphicsItem* item)
{
    if (!item)
        return nullptr;
    if (item->type() == TextBoxType) {
        if (KpGITextBox* box = dynamic_cast<KpGITextBox*>(item))
            return box;
    }
    return KpGIRect::toKpGIRect(item);
}

KpGIRect* KpProductPluginFactory::toKpGIRect(QGraphicsItem* item)
{
    if (!item)
        return nullptr;
    // By the type number; the cast checks the class too, so that another item claiming the
    // number is not taken for one.
    if (item->type() == ImgType)
        return dynamic_cast<KpGIImg*>(item);
    if (item->type() == ColorType)
        return dynamic_cast<KpGIColor*>(item);
    return nullptr;
}

QWidget* KpProductPluginFactory::createTurnOverWidget(KpLayoutWidget* widget)
{
    return new KpTurnOverWidget(widget);
}

bool KpProductPluginFactory::shouldHaveBackground() const
{
    return false;
}

QWidget* KpProductPluginFactory::createFlashPreviewWidget(KpComplexProduct*)
{
    return nullptr;
}

bool KpProductPluginFactory::verifyProductBodyEnabled() const
{
    return false;
}

// ---- editor GUI ----------------------------------------------------------------------------------

void KpProductPluginFactory::insertPopupGUI(QBoxLayout* layout, KpLayoutWidget* widget)
{
    insertPagesGUI(layout, widget);
    insertModeGUI(layout, widget);
    insertOrientationGUI(layout, widget);
}

void KpProductPluginFactory::insertOrientationGUI(QBoxLayout*, KpLayoutWidget*) {}

void KpProductPluginFactory::insertPageSizeGUI(QBoxLayout*, KpLayoutWidget*) {}

// The line has no parent, so whoever places it takes it over. A plain child widget does not paint
// its own background, so without setAutoFillBackground the black in the palette would not show.
QWidget* KpProductPluginFactory::createHorizontalLine()
{
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("horizontalLine"));
    line->setMinimumHeight(1);
    QPalette palette = line->palette();
    palette.setColor(line->backgroundRole(), Qt::black);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

bool KpProductPluginFactory::hasPreview()
{
    return true;
}

// ---- services ------------------------------------------------------------------------------------

KpLayoutWidget* KpProductPluginFactory::layoutWidget()
{
    return myLayoutWidget;
}

void KpProductPluginFactory::configureWidgetColors(QWidget* widget, const QString& styleName)
{
    KpLumoraInterface* h = host();
    if (!h || !widget)
        return;
    QDomElement style = KpPluginConfig::instance()->widgetStyle(styleName);
    // A style missing from the configuration is passed as a null pointer. Otherwise the pointer
    // leads to a local variable and is valid only during this call.
    h->configureWidgetColors(widget, style.isNull() ? nullptr : &style);
}

void KpProductPluginFactory::destroyTabs()
{
    if (!myTabWidget)
        return;
    // Disconnected first, because clear() changes the current tab and would otherwise still send
    // signals to the editor while it is being taken apart.
    myTabWidget->disconnect();
    myTabWidget->clear();
    // clear() takes the pages out of the tabs but leaves them children of the tab widget, whose
    // deletion would take them along. The picture browser is therefore detached first; the other
    // pages go with the tab widget.
    if (myPictureBrowser && myTabWidget->isAncestorOf(myPictureBrowser))
        myPictureBrowser->setParent(nullptr);
    myPictureBrowser = nullptr;
    delete myTabWidget;
    myTabWidget = nullptr;
}

// Returns a dialog already on screen, which the caller must delete. The range 0 to 0 makes the bar
// a busy indicator without a percentage, and with no cancel button the user cannot break off.
QProgressDialog* KpProductPluginFactory::progressDialog(const QString& label)
{
    auto* dialog = new QProgressDialog();
    dialog->setLabelText(label);
    dialog->setCancelButton(nullptr);
    dialog->setRange(0, 0);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(2);
    dialog->setMinimumWidth(300);
    dialog->show();
    // Lets the dialog appear before the caller starts work that blocks the event loop. Other
    // waiting events are handled here too, so slots may run before this method returns.
    QCoreApplication::processEvents();
    dialog->repaint();
    return dialog;
}

// Climbs from the host's resource folder to the nearest folder named "plugins", in upper or lower
// case, and takes its parent as the data root. For example, /data/plugins/fun/res goes up to
// /data/plugins/fun, then /data/plugins, and yields /data.
void KpProductPluginFactory::findMainProgramWorkingDir() const
{
    if (myMainProgramWorkingDirSearched)
        return;
    // Set before the host is asked, so a failed search is kept as well and not repeated. The first
    // question about the data folder must therefore come after the host has been set.
    myMainProgramWorkingDirSearched = true;
    KpLumoraInterface* h = host();
    if (!h)
        return;
    QDir folder(QDir::cleanPath(h->resourceDir(QString())));
    // The search ends at the root of the file system: a resource folder that lies below no
    // "plugins" folder has no data root.
    while (folder.dirName().toLower() != QLatin1String("plugins")) {
        if (folder.isRoot() || !folder.cdUp()) {
            qWarning().noquote() << "KpProductPluginFactory::mainProgramWorkingDir --- WARNING: "
                                    "no folder \"plugins\" above"
                                 << h->resourceDir(QString());
            return;
        }
    }
    if (!folder.cdUp())
        return;
    myMainProgramWorkingDir = new QDir(folder);
}

bool KpProductPluginFactory::hasMainProgramWorkingDir() const
{
    findMainProgramWorkingDir();
    return myMainProgramWorkingDir != nullptr;
}

// Without a data root this yields a QDir of an empty path, which Qt takes as the current folder.
// Callers that must tell the two apart ask hasMainProgramWorkingDir() first.
QDir KpProductPluginFactory::mainProgramWorkingDir() const
{
    findMainProgramWorkingDir();
    return myMainProgramWorkingDir ? QDir(*myMainProgramWorkingDir) : QDir(QString());
}

// The counterpart of absolutePathOfMainProgramWorkingDirSubPath. With the root /data,
// /data/photos/a.jpg becomes "mainworkingpath:photos/a.jpg". A path outside, such as /other/b.jpg,
// becomes "mainworkingpath:../other/b.jpg", which the counterpart refuses because of the "..".
QString KpProductPluginFactory::pathRelativeToMainProgramWorkingDir(const QString& path) const
{
    return QStringLiteral("mainworkingpath:") + mainProgramWorkingDir().relativeFilePath(path);
}

// Works for paths that do not exist yet. Suppose the root is /data and /data/a is a link to
// /data/b: for /data/a/new/x.txt the loop climbs to /data/a and collects "new" and "x.txt", the
// link resolves to /data/b, and the candidate /data/b/new/x.txt lies below the root. Without a
// data root, or for an empty path, the answer is false.
bool KpProductPluginFactory::isBelowMainProgramWorkingDir(const QString& path,
                                                          bool rootAllowed) const
{
    if (!hasMainProgramWorkingDir() || path.isEmpty())
        return false;
    const QString root = QFileInfo(myMainProgramWorkingDir->absolutePath()).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // The nearest existing folder decides; the last part itself is not followed, so that a
    // link is judged by where it lies, not where it points.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString parent = info.absolutePath();
    QStringList rest(info.fileName());
    while (!QFileInfo::exists(parent)) {
        const QFileInfo up(parent);
        rest.prepend(up.fileName());
        parent = up.absolutePath();
        if (up.isRoot())
            return false;
    }
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    QString candidate = canonicalParent;
    for (const QString& part : rest) {
        if (!part.isEmpty())
            candidate += QLatin1Char('/') + part;
    }
    // A parent that is the root of the file system already ends in a slash, so appending a part
    // gives a double one, as in "//data". Cleaning removes it, since the comparisons below go by
    // text.
    candidate = QDir::cleanPath(candidate);
    if (candidate == root)
        return rootAllowed;
    // The slash belongs to the comparison: without it, /database would count as lying below /data.
    return candidate.startsWith(root + QLatin1Char('/'));
}

// Turns a stored reference back into an absolute path, or into an empty string when the marker is
// missing, no data root is known or the reference is refused. The target need not exist. The bare
// marker yields the data root itself.
QString KpProductPluginFactory::absolutePathOfMainProgramWorkingDirSubPath(
    const QString& reference) const
{
    static const QString marker = QStringLiteral("mainworkingpath:");
    if (!reference.startsWith(marker) || !hasMainProgramWorkingDir())
        return QString();
    const QString rest = reference.mid(marker.length());
    // ".." is looked for as a whole path part, so a file name such as "a..b.jpg" stays allowed.
    if (QDir::isAbsolutePath(rest) || rest.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        qWarning().noquote() << "KpProductPluginFactory::absolutePathOfMainProgramWorkingDirSubPath"
                                " --- WARNING: refused reference" << reference;
        return QString();
    }
    const QString path =
        QDir::cleanPath(myMainProgramWorkingDir->absolutePath() + QLatin1Char('/') + rest);
    // Existing links must not lead out of the data root either.
    QString existing = path;
    // Only an existing path has a canonical form, so the nearest existing ancestor stands for the
    // rest. Unlike in isBelowMainProgramWorkingDir, an existing last part is followed too: a link
    // inside the data root that points outside is refused.
    while (!existing.isEmpty() && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath();
    const QString root = QFileInfo(myMainProgramWorkingDir->absolutePath()).canonicalFilePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical != root && !canonical.startsWith(root + QLatin1Char('/'))) {
        qWarning().noquote() << "KpProductPluginFactory::absolutePathOfMainProgramWorkingDirSubPath"
                                " --- WARNING: reference leads outside the data folder" << reference;
        return QString();
    }
    return path;
}

// Needs the host's flashpreview folder, a version in the first line of flashversion.txt and a
// probe that gives a description; if one of them is missing, the answer is false.
bool KpProductPluginFactory::basicFlashDemandsFullfilled()
{
    KpLumoraInterface* h = host();
    if (!h)
        return false;
    const QDir folder(h->resourceDir(QStringLiteral("flashpreview")));
    if (!folder.exists())
        return false;
    QFile file(folder.filePath(QStringLiteral("flashversion.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    const QString firstLine = stream.readLine();
    if (firstLine.isNull())
        return false;
    const double required = firstLine.toDouble();
    // No global web setting is switched: the description comes from the probe.
    const QString description = flashProbe() ? flashProbe()->pluginDescription() : QString();
    if (description.isEmpty())
        return false;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("([0-9]+\\.[0-9]+) *r?([0-9]*)")).match(description);
    // The first number with a decimal point counts: "Shockwave Flash 11.2 r202" gives 11.2, which
    // meets a required 10.1. A description without such a number counts as 0.0.
    const double installed = match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    return installed >= required;
}

void KpProductPluginFactory::setFlashProbe(std::shared_ptr<KpFlashProbe> probe)
{
    flashProbe() = std::move(probe);
}

// ---- the fun factory -------------------------------------------------------------------------------

KpLayoutWidget* KpFunPluginFactory::createLayoutWidget(QWidget* parent)
{
    // Unlike the base version, this one sets neither the object name nor the colours of the
    // widget.
    auto* widget = new KpFunLayoutWidget(parent);
    myLayoutWidget = widget;
    configureLayoutWidget(widget);
    return widget;
}

// The parent passed in is not used: the products made here have no QObject parent, so the caller
// must see to their deletion. Without a host, or without a main_pluginType, the product becomes a
// KpFunProduct.
KpComplexProduct* KpFunPluginFactory::createProduct(const QDir& container,
                                                    const QString& productID, QObject*)
{
    KpLumoraInterface* h = host();
    const QMap<QString, QString> properties =
        h ? h->getProductPluginProperties(productID) : QMap<QString, QString>();
    const QString type = properties.value(QStringLiteral("main_pluginType"));
    if (type == QLatin1String("canvas"))
        return new KpFunProductCanvas(container, productID, nullptr);
    // The lab's photo books are edited with the same editor but ordered as PDF: they keep the
    // complex product. Every other product of this plug-in is a fun product.
    if (type == QLatin1String("photobook"))
        return new KpComplexProduct(container, productID, nullptr);
    return new KpFunProduct(container, productID, nullptr);
}

KpGView* KpFunPluginFactory::createLayoutView()
{
    // Carries the same object name and style name as the base view, so the configured graphicsview
    // style applies to both.
    auto* view = new KpFunGView();
    view->setObjectName(QStringLiteral("graphicsview"));
    configureWidgetColors(view, QStringLiteral("graphicsview"));
    return view;
}

KpGScene* KpFunPluginFactory::createScene(KpComplexProduct* product, KpGIPageGroup* pageGroup,
                                          const QRectF& rect)
{
    // A photo book made as a KpComplexProduct fails this cast and gets the ordinary scene. A null
    // product fails it too, and the base version answers null.
    if (qobject_cast<KpFunProduct*>(product))
        return new KpFunGScene(*product, pageGroup, rect);
    return KpProductPluginFactory::createScene(product, pageGroup, rect);
}

KpGIPageGroup* KpFunPluginFactory::createGIPageGroup(KpComplexProduct* product,
                                                     const QRectF& rect,
                                                     const QList<KpPage>& pages,
                                                     char layoutType)
{
    // The same choice as in createScene, so that a fun product gets fun page groups in a fun
    // scene. The overload that reads an XML element must decide alike, or loaded groups would
    // differ in class from new ones.
    if (product && qobject_cast<KpFunProduct*>(product))
        return new KpFunGIPageGroup(*product, rect, pages, layoutType);
    return KpProductPluginFactory::createGIPageGroup(product, rect, pages, layoutType);
}

KpGIPageGroup* KpFunPluginFactory::createGIPageGroup(KpComplexProduct* product,
                                                     const QDomElement& element)
{
    if (product && qobject_cast<KpFunProduct*>(product)) {
        return new KpFunGIPageGroup(*product, element);
    }
    return KpProductPluginFactory::createGIPageGroup(product, element);
}

QString KpFunPluginFactory::imageUsedToolTipForDir() const
{
    // The "@" marks the German twin for translate. No count is filled in here; the %0 stays in the
    // text for the caller.
    return KpProductPluginFacade::translate(tr("%0 time(s) in fun article"),
                                            tr("@%0 mal verwendet"));
}

// Null means no preview, and callers must expect it: the Flash demands are not met, there is no
// product, the product has no preview template, or it is no KpFunProduct. Only the last case is
// logged.
QWidget* KpFunPluginFactory::createFlashPreviewWidget(KpComplexProduct* product)
{
    if (!basicFlashDemandsFullfilled() || !product)
        return nullptr;
    if (product->templateForFlashPreviewXML().isEmpty())
        return nullptr;
    if (auto* fun = qobject_cast<KpFunProduct*>(product))
        return new KpFunFlashPreviewWidget(fun);
    qWarning("KpFunPluginFactory::createFlashPreviewWidget ERROR product is not of type "
             "KpFunProduct as expected.");
    return nullptr;
}

} // namespace fun_040904
