// The operations through which another program drives the editor (the plug-in facade forwards
// them for the host's core-API server): rendering a page group into a picture file, applying
// a resource to a page or at a point of such a picture, undo and redo that report the page
// groups they changed, the product's information and the resources of a kind.
//
// They serve a peer of the host, so every path they are given is confined: pictures are
// written only into the data root's "coreapi" folder, and resources are read only from the
// editor's resource roots or the product's own container.

#include "KpLayoutWidget.h"
#include "KpWholeFile.h"

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpDownloadRoots.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLumoraInterface.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResource.h"
#include "KpTemplateModel.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QComboBox>

namespace fun_040904 {

namespace {

// applicableResourceFolder puts this prefix in front of references that lack it, so the factory is
// asked in one form whether or not the caller wrote it.
const QString mainWorkingPathMarker = QStringLiteral("mainworkingpath:");

// Restores the scene's rendering-for-output switch on every way out.
class OutputSwitch
{
public:
    // The scene is written to without a test, so the caller must have checked it and must keep it
    // alive longer than this object.
    OutputSwitch(KpGScene* scene, bool on) : myScene(scene) { myScene->myIsPrinting = on; }
    // The switch goes to false, not to the value it had before, so one OutputSwitch inside another
    // on the same scene would end the outer one early.
    ~OutputSwitch() { myScene->myIsPrinting = false; }

private:
    KpGScene* myScene;
};

// Adds to the caller's list without emptying it. Callers run clearDirtyPages() before their
// change, since otherwise pages marked by earlier edits would be reported as part of this
// operation.
void appendDirtyPages(const KpComplexProduct* product, QList<int>& modified)
{
    modified += product->dirtyPages();
}

// Applies a resource at a scene point of the page group as a drop from a browser does: a
// clipart becomes a new box (the scene's drop), everything else goes to the page group's drop.
// Answers whether the product changed (a step on the undo stack); when nothing could take the
// resource (a mask with no image box there, a locked box) the caller is told so.
bool dropResource(KpComplexProduct* product, KpGIPageGroup* group, const QPointF& point,
                  const QString& folder, const QString& type, const char* operation)
{
    QUndoStack* stack = product->undoStack();
    // Both numbers are needed. A plain push moves the index, but a command that merges into the
    // one before leaves it alone and still discards the undone steps: index 3 of count 5 becomes
    // index 3 of count 3, which the count alone reveals.
    const int before = stack->index();
    const int count = stack->count();
    KpGSceneDragDropEvent event(point, folder, type);
    KpGScene* scene = group->kpgscene();
    if (type == QLatin1String("cliparts")) {
        // A page group without a scene leaves the undo stack as it was, so this case ends in the
        // warning and the false result below.
        if (scene)
            scene->tryAddClipart(&event);
    } else {
        group->dropEvent(&event);
    }
    // The handlers' own outcome is not asked for; the undo stack is the evidence. A change made
    // without an undo command would therefore count as not applied.
    const bool applied = stack->index() != before || stack->count() != count;
    if (!applied)
        qWarning().noquote() << QStringLiteral("KpLayoutWidget::%1 --- WARNING: nothing took the "
                                               "resource at")
                                    .arg(QLatin1String(operation))
                             << point << folder;
    return applied;
}

} // namespace

// Gives an empty string when there is no factory or no working directory. isAllowedRenderTarget
// then finds no canonical folder and refuses every target. The folder is named here, not created.
QString KpLayoutWidget::renderTargetFolder()
{
    // Asked before instance() so that the question about the folder does not depend on a factory
    // being there.
    if (!KpProductPluginFactory::exists())
        return QString();
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    if (!factory->hasMainProgramWorkingDir())
        return QString();
    return factory->mainProgramWorkingDir().filePath(QStringLiteral("coreapi"));
}

// Checks the name, then the file itself, then where it would lie. The target need not exist yet,
// so its parent folder is what gets resolved and compared.
bool KpLayoutWidget::isAllowedRenderTarget(const QString& targetFile)
{
    const QFileInfo info(targetFile);
    // The suffix is what follows the last dot, so "a.jpg.exe" counts as "exe" and is refused,
    // while "A.PNG" passes through the lower-casing.
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")
        && suffix != QLatin1String("png"))
        return false;
    // The link test has to stand on its own: exists() follows links, so a link to a missing file
    // would look like a new name and writing could land wherever it points. An existing plain file
    // is accepted and may be replaced.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return false;
    // Canonical paths have links and ".." resolved, so both sides compare as real locations. They
    // are empty for a folder that does not exist, which means the "coreapi" folder and any
    // subfolder must have been made beforehand.
    const QString folder = QFileInfo(renderTargetFolder()).canonicalFilePath();
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || parent.isEmpty())
        return false;
    // The added slash keeps out siblings that share the beginning of the name: "/data/coreapi2"
    // starts with "/data/coreapi" but not with "/data/coreapi/". Subfolders at any depth are
    // accepted.
    return parent == folder || parent.startsWith(folder + QLatin1Char('/'));
}

// Resolves the reference, checks that it is a folder and then that it lies in a permitted root. An
// empty result is the one sign of failure; the reason goes to the log.
QString KpLayoutWidget::applicableResourceFolder(const KpPLUGIN::KpResourceParameter& resource,
                                                 const char* operation) const
{
    QString reference = resource.resourceMainWorkingPathSubdir;
    if (!reference.startsWith(mainWorkingPathMarker))
        reference.prepend(mainWorkingPathMarker);
    const QString path =
        KpProductPluginFactory::instance()->absolutePathOfMainProgramWorkingDirSubPath(reference);
    qDebug().noquote() << QStringLiteral("KpLayoutWidget::%1 absolute path = ")
                              .arg(QLatin1String(operation))
                       << path;
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        // The wording depends on the operation's name, so the text passed by applyResourceToPage
        // has to stay equal to the one compared here. When the reference could not be resolved,
        // the original reference is logged in place of the empty path.
        qWarning().noquote() << QStringLiteral("KpLayoutWidget::%1: %2 does not exist: ")
                                    .arg(QLatin1String(operation),
                                         QLatin1String(qstrcmp(operation, "applyResourceToPage")
                                                               == 0
                                                           ? "Template"
                                                           : "Resource"))
                             << (path.isEmpty() ? resource.resourceMainWorkingPathSubdir : path);
        return QString();
    }
    // The container is added because a product can carry resources of its own; without a product
    // just the general roots count.
    QStringList roots = KpDownloadRoots::resourceRoots();
    if (myProduct)
        roots << myProduct->containerDir().absolutePath();
    if (!KpDownloadRoots::liesIn(path, roots)) {
        qWarning().noquote() << QStringLiteral("KpLayoutWidget::%1: refused a folder outside the "
                                               "resources: ")
                                    .arg(QLatin1String(operation))
                             << path;
        return QString();
    }
    // Hands on the resolved path, so that the drop works with the real folder and not with a link
    // or a path containing "..".
    return QFileInfo(path).canonicalFilePath();
}

// Checks all arguments before touching the scene, then renders and writes. The caption and page
// count are set on success alone; after false they hold whatever the caller put there.
bool KpLayoutWidget::renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth,
                                     int maxHeight, int type, bool showEditHints,
                                     const QString& targetFile, QString& caption, int& pages)
{
    KpGIPageGroup* group = myProduct ? myProduct->pageGroupAt(pageGroup) : nullptr;
    KpGScene* scene = group ? group->kpgscene() : nullptr;
    if (!scene)
        return false;
    // Page -1 asks for the whole page group; otherwise the index runs from 0 to one less than the
    // number of pages.
    if (page < -1 || page >= scene->pageList().size()) {
        qWarning() << "KpLayoutWidget::renderPageGroup --- WARNING: no page" << page
                   << "in page group" << pageGroup;
        return false;
    }
    // Quality -1 is Qt's way of asking for the image format's default, so the range begins there
    // and not at 0. The size limits must be positive because they become the bounds of the image.
    if (jpegQuality < -1 || jpegQuality > 100 || type < 0 || type > 4 || maxWidth <= 0
        || maxHeight <= 0) {
        qWarning() << "KpLayoutWidget::renderPageGroup --- WARNING: refused quality" << jpegQuality
                   << "picture quality" << type << "size" << maxWidth << "x" << maxHeight;
        return false;
    }
    if (!isAllowedRenderTarget(targetFile)) {
        qWarning().noquote() << "KpLayoutWidget::renderPageGroup --- WARNING: refused target"
                             << targetFile << "(only .jpg, .jpeg or .png in"
                             << renderTargetFolder() << ")";
        return false;
    }

    // This works on the scene the editor itself uses. The cleared selection and the picture
    // quality set next stay as they are after the call; the output switch alone is turned back.
    scene->clearSelection();
    scene->setPixmapQuality(type);
    bool written = false;
    {
        // Lives in its own block so that it ends after the picture is written and also on the
        // early return. With edit hints wanted, the scene stays out of output rendering.
        const OutputSwitch output(scene, !showEditHints);
        const QRectF source = page == -1 ? group->rect() : QRectF(*scene->pageAt(page));
        // Fits the source into the permitted size, enlarging it if need be: a source of 400 x 200
        // within 800 x 800 gives 800 x 400.
        const QSize size = source.size().toSize().scaled(maxWidth, maxHeight, Qt::KeepAspectRatio);
        // A very long, thin source can round away to nothing: 1000 x 1 within 100 x 100 gets
        // height 0, and a painter could not be opened on an image of that size.
        if (size.isEmpty()) {
            qWarning() << "KpLayoutWidget::renderPageGroup --- WARNING: nothing to render for"
                       << source;
            return false;
        }
        QImage image(size, QImage::Format_RGB32);
        // A new QImage holds undefined pixels and this format has no transparency, so whatever the
        // scene leaves unpainted must be given a colour first.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is written; an image should not be
            // read out while it is still being painted on.
            QPainter painter(&image);
            painter.setWindow(0, 0, size.width(), size.height());
            scene->render(&painter, QRectF(0, 0, size.width(), size.height()), source,
                          Qt::KeepAspectRatio);
        }
        written = KpPLUGIN::writeWholeImage(targetFile, image, nullptr, jpegQuality);
    }
    if (!written) {
        qWarning().noquote() << "KpLayoutWidget::renderPageGroup --- WARNING: cannot write"
                             << targetFile;
        return false;
    }
    // The page count is that of the whole group, even when a single page was rendered.
    caption = group->displayRole(pageGroup, myProduct->pageGroupList().size(),
                                 myProduct->coverType());
    pages = scene->pageList().size();
    return true;
}

// Drops the resource at the centre of the page. The early returns leave the caller's list alone;
// once the drop has been tried, the marked pages are added whether or not it was taken.
bool KpLayoutWidget::applyResourceToPage(int pageGroup, int page,
                                         const KpPLUGIN::KpResourceParameter& resource,
                                         QList<int>& modified)
{
    if (!myProduct)
        return false;
    myProduct->clearDirtyPages();
    KpGIPageGroup* group = myProduct->pageGroupAt(pageGroup);
    KpGScene* scene = group ? group->kpgscene() : nullptr;
    const KpPage* target = scene ? scene->pageAt(page) : nullptr;
    if (!target)
        return false;
    const QString folder = applicableResourceFolder(resource, "applyResourceToPage");
    if (folder.isEmpty())
        return false;
    // The page is a rectangle in scene coordinates, so its centre can serve as the drop point: a
    // page at x 300 and y 0, 200 wide and 280 high, gives (400, 140).
    const bool applied = dropResource(myProduct, group, target->center(), folder,
                                      resource.resourceType, "applyResourceToPage");
    appendDirtyPages(myProduct, modified);
    return applied;
}

// Reverses the scaling of a picture that keeps the aspect ratio and starts at the top left. Both
// sizes must be above zero because they are divisors. The rectangle's size alone is used, so the
// result counts from the scene's origin.
QPointF KpLayoutWidget::scenePointOfImagePixel(const QRectF& pageGroupRect, const QPoint& position,
                                               const QSize& imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The side that limits the picture sets the scale. For a 400 x 200 group in an 800 x 800
    // picture, 2 is more than 1, so the width decides: 400 / 800 = 0.5, and pixel (600, 100)
    // becomes (300, 50). A pixel in the unused margin gives a point outside the group.
    const double scale = pageGroupRect.width() / pageGroupRect.height() <= w / h
                             ? pageGroupRect.height() / h
                             : pageGroupRect.width() / w;
    return QPointF(position.x() * scale, position.y() * scale);
}

bool KpLayoutWidget::applyResourceAtPos(int pageGroup, const QPoint& position,
                                        const QSize& imageSize,
                                        const KpPLUGIN::KpResourceParameter& resource,
                                        QList<int>& modified)
{
    qDebug() << "KpLayoutWidget::applyResourceAtPos -->";
    if (!myProduct)
        return false;
    myProduct->clearDirtyPages();
    KpGIPageGroup* group = myProduct->pageGroupAt(pageGroup);
    if (!group)
        return false;
    // The whole group's rectangle is used below, so the position and size must belong to a picture
    // of the whole group, as renderPageGroup makes for page -1, not to one of a single page.
    const QRectF r = group->rect();
    // Guards the divisions in scenePointOfImagePixel.
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || r.isEmpty()) {
        qWarning() << "KpLayoutWidget::applyResourceAtPos --- WARNING: no picture size"
                   << imageSize;
        return false;
    }
    const QString folder = applicableResourceFolder(resource, "applyResourceAtPos");
    if (folder.isEmpty())
        return false;
    const QPointF point = scenePointOfImagePixel(r, position, imageSize);
    qDebug().noquote() << "KpLayoutWidget::applyResourceAtPos <-- dropping resource of type "
                       << resource.resourceType << " at " << point << " on " << r
                       << " with path " << folder;
    const bool applied =
        dropResource(myProduct, group, point, folder, resource.resourceType, "applyResourceAtPos");
    appendDirtyPages(myProduct, modified);
    qDebug() << "KpLayoutWidget::applyResourceAtPos <-- modifiedPageGroups=" << modified;
    return applied;
}

// Answers false, with the list untouched, when there is no product or no step to take back. The
// old marks are cleared just before the step so that the list tells what this step marked.
bool KpLayoutWidget::undo(QList<int>& modified)
{
    if (!myProduct || !myProduct->undoStack()->canUndo())
        return false;
    myProduct->clearDirtyPages();
    myProduct->undoStack()->undo();
    appendDirtyPages(myProduct, modified);
    return true;
}

bool KpLayoutWidget::redo(QList<int>& modified)
{
    if (!myProduct || !myProduct->undoStack()->canRedo())
        return false;
    myProduct->clearDirtyPages();
    myProduct->undoStack()->redo();
    appendDirtyPages(myProduct, modified);
    return true;
}

// Without a product the arguments keep their values, so the caller must give them sensible ones
// beforehand.
void KpLayoutWidget::getInfo(QString& productID, int& pageGroups, QString& style, QString& fourth)
{
    if (!myProduct)
        return;
    productID = myProduct->productID();
    pageGroups = myProduct->pageGroupList().size();
    style = myProduct->style();
    fourth = QStringLiteral("Noch nicht implementiert");
}

// Works through the resource browser of that kind, so the call also changes the layout type and
// category that browser is set to. Entries are added to the caller's list. The result is true even
// when the kind has no resources, and false when there is no browser for it.
bool KpLayoutWidget::getResources(const QString& resourceType, const QString& pageGroupType,
                                  QList<KpPLUGIN::KpResourceDescription>& result)
{
    KpBrowserResource* browser = browserOfType(KpTemplateModel::browserType(resourceType.toUtf8()));
    if (!browser) {
        qDebug().noquote() << "KpLayoutWidget::getResources --- no browser of type" << resourceType;
        return false;
    }
    browser->changeLayoutType(pageGroupType);
    browser->updateDir();
    // The category map as it is on disk now (a panel without layout folders keeps its folder).
    browser->categories();
    // The translated word is looked up as a key in the category map, so it must be the same text
    // the browser uses in the current language.
    const QString all = KpProductPluginFacade::lumoraInterface()->TRANSLATE(tr("All"), tr("@Alle"));
    // A kind with a single category has no "All": that category is all there is.
    QString category = all;
    const QMap<QString, QString> categories = browser->categoryDirs();
    // With a map holding "Flowers" alone, "Flowers" is chosen. An empty map, or several categories
    // without "All", leaves the choice at "All".
    if (!categories.contains(all) && categories.size() == 1)
        category = categories.firstKey();
    if (browser->myCategoryBox) {
        // The box is brought into line silently, because the category is changed explicitly below
        // and its signal could set off the same change again. A text that is not found gives index
        // -1, which leaves the box without a choice.
        const QSignalBlocker blocker(browser->myCategoryBox);
        browser->myCategoryBox->setCurrentIndex(browser->myCategoryBox->findText(
            category, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    browser->changeSelectedCategory(category);

    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    KpTemplateModel* model = browser->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        KpResource* resource = model->resource(model->index(row, 0));
        if (!resource)
            continue;
        const QString folder = resource->absolutePath();
        KpPLUGIN::KpResourceDescription description;
        description.resourceType = resourceType;
        // Category and name come from the folder structure: ".../flowers/rose" gives category
        // "flowers" and name "rose". The resource's own name goes into a separate field.
        description.resourceCategory = QFileInfo(QFileInfo(folder).absolutePath()).fileName();
        description.resourceName = QFileInfo(folder).fileName();
        // applicableResourceFolder reads this same field when a resource is applied, so a
        // description from this list can name the resource to apply.
        description.resourceMainWorkingPathSubdir = factory->pathRelativeToMainProgramWorkingDir(folder);
        description.name = resource->name();
        description.tooltip = resource->toolTip();
        // The path is given without a check that the thumbnail exists.
        description.thumbPath =
            factory->pathRelativeToMainProgramWorkingDir(resource->filePath(QStringLiteral("thumb.jpg")));
        qDebug().noquote() << "KpLayoutWidget::getResources --- Added " << description.thumbPath;
        result << description;
    }
    return true;
}

} // namespace fun_040904
