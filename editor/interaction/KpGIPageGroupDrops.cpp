// Drops onto a page group (members of KpGIPageGroup): page templates, background colours and
// pictures from the resource browsers, picture files from the host or the desktop, and the
// lists of pictures that fill the free image boxes of this and the following page groups.
// Every drop ends as commands on the product's undo stack, grouped in one macro.

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QProgressDialog>

#include "KpComAddItem.h"
#include "KpComChangeBackgrounds.h"
#include "KpComChangeImgContent.h"
#include "KpComplexProduct.h"
#include "KpDataResource.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceColor.h"
#include "KpResourceImg.h"

namespace fun_040904 {

namespace {

const KpEditorTexts tr2;

QString tr1(const char* text)
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    return host ? host->TRANSLATE(QString::fromUtf8(text)) : QString::fromUtf8(text);
}

void warn(const QString& text, const QString& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, text, informative, QMessageBox::Ok,
                                   QMessageBox::Ok);
}

// A notice that names how many pictures were left out: its own text for one picture.
QString countedText(int left, const QString& one, const QString& many)
{
    // With left = 3 the %1 in many becomes 3; the text for one picture is returned as it stands,
    // so it must carry no placeholder.
    return left == 1 ? one : QString(many).replace(QLatin1String("%1"), QString::number(left));
}

// Pictures that found no free image box: how many were left out, and why.
void warnNotPlaced(int left)
{
    const QString text = countedText(
        left,
        tr2("There is no free image frame left for 1 picture. It was not added.",
            "@Für 1 Bild konnte keine freie Bildbox mehr gefunden werden. Es wurde "
            "nicht eingefügt."),
        tr2("There is no free image frame left for %1 pictures. They were not "
            "added.",
            "@Für %1 Bilder konnte keine freie Bildbox mehr gefunden werden. Sie "
            "wurden nicht eingefügt."));
    warn(tr2("Too many pictures.", "@Zu viele Bilder."), text);
}

// Several pictures dropped outside an image box: the first was placed, the others not.
void warnOnlyFirstPlaced(int left)
{
    const QString text = countedText(
        left,
        tr2("A drop outside an image frame places only the first picture. 1 more picture "
            "was not added; drop it onto a free image frame.",
            "@Außerhalb einer Bildbox wird nur das erste Bild abgelegt. 1 weiteres Bild "
            "wurde nicht eingefügt; ziehen Sie es auf eine freie Bildbox."),
        tr2("A drop outside an image frame places only the first picture. %1 more "
            "pictures were not added; drop them onto free image frames.",
            "@Außerhalb einer Bildbox wird nur das erste Bild abgelegt. %1 weitere Bilder "
            "wurden nicht eingefügt; ziehen Sie sie auf freie Bildboxen."));
    warn(tr2("Only one picture placed.", "@Nur ein Bild eingefügt."), text);
}

// Suffixes of the kp-resource/ formats that acceptDragDropEvent lets in. An entry only makes the
// drag acceptable; the drop still needs a handler reached from dropEvent.
const char* const resourceKinds[] = {"cliparts", "colors", "pagetemplates", "dicetemplates",
                                     "backgrounds"};

bool hasFormat(const QMimeData* data, const char* kind)
{
    return data && data->hasFormat(QStringLiteral("kp-resource/") + QLatin1String(kind));
}

// Folders expanded while one list of pictures is placed: each real folder once, and no more
// entries than a person could mean to drop, so a folder that contains itself ends.
struct FolderExpansion
{
    // Canonical paths, so one folder reached by two spellings is still recognised.
    QSet<QString> seen;
    // Counts files and sub-folders together, over all folders of the list and not per folder.
    int entries = 0;
    static constexpr int maxEntries = 10000;
};
// One state for the whole run, because dropImages continues on the following page groups by
// recursion and they must share the seen folders and the limit. dropImagesCommand resets it before
// and after; otherwise a folder dropped a second time would count as already expanded.
FolderExpansion& expansion()
{
    static FolderExpansion state;
    return state;
}

// Appends the folder's entries (files and sub-folders) to the list; false when the folder
// was already expanded, is a link, or the limit is reached.
void expandFolder(const QFileInfo& folder, QStringList& files)
{
    FolderExpansion& state = expansion();
    // Tested before the path is resolved, since canonicalFilePath() would follow the link and hide
    // it.
    if (folder.isSymLink()) {
        qWarning().noquote() << "KpGIPageGroup::addImagesToScene --- WARNING: skipped the linked "
                                "folder" << folder.fileName();
        return;
    }
    const QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty() || state.seen.contains(canonical))
        return;
    state.seen.insert(canonical);
    // Hidden entries are not listed. Sub-folders are appended like files and expanded when
    // addImagesToScene reaches them: from A, b.jpg the list becomes b.jpg, A/1.jpg, A/sub, so what
    // was dropped beside the folder comes first.
    const QFileInfoList entries =
        QDir(folder.absoluteFilePath())
            .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // The count runs across calls: if earlier folders gave 9,990 entries, this one adds 10 at
        // most. What is already in the list stays there.
        if (state.entries >= FolderExpansion::maxEntries) {
            qWarning("KpGIPageGroup::addImagesToScene --- WARNING: too many files in the dropped "
                     "folders; the rest is left out.");
            return;
        }
        ++state.entries;
        files << entry.absoluteFilePath();
    }
}

KpGIImg* toImageBox(QGraphicsItem* item)
{
    return item && item->type() == KpGIImg::Type ? dynamic_cast<KpGIImg*>(item) : nullptr;
}

} // namespace

// ---- drag and drop events -------------------------------------------------------------------------

bool KpGIPageGroup::acceptDragDropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (KpGIBase::acceptDragDropEvent(event))
        return true;
    const QMimeData* data = event ? event->mimeData() : nullptr;
    if (!data)
        return false;
    // Any URL is enough during the drag; dropEvent later ignores those that have no local path.
    bool known = data->hasUrls();
    for (const char* kind : resourceKinds)
        known = known || hasFormat(data, kind);
    if (!known)
        return false;
    for (const KpPage* page : pages())
        if (page->contains(event->pos()))
            return true;
    return false;
}

void KpGIPageGroup::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    reactOnDragEnter(event);
}

void KpGIPageGroup::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    reactOnDragEnter(event);
    update(selectionRect());
}

void KpGIPageGroup::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    reactOnDragLeave(event);
}

void KpGIPageGroup::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    KpGSceneDragDropEvent wrapped(event);
    dropEvent(&wrapped);
}

// Tries the handlers in a fixed order and stops at the first that claims the drop: page template,
// background colour, background picture, image box under the cursor, then local files as new
// pictures. A resource drag must be claimed before the box below is considered.
void KpGIPageGroup::dropEvent(KpGSceneDragDropEvent* event)
{
    if (!event || !event->mimeData())
        return;
    KpGScene* current = kpgscene();
    if (current && current->trySetTemplate(event))
        return;
    // Both return true for a resource of their kind even when they only showed a warning, so a
    // broken template does not go on to the image box.
    if (trySetBackgroundColor(event) || trySetBackgroundImage(event))
        return;
    if (current) {
        const QList<QGraphicsItem*> under = current->itemsAt(event->scenePos());
        for (QGraphicsItem* item : under) {
            KpGIImg* box = toImageBox(item);
            if (!box || box->isBackground())
                continue;
            // A drop of the platform went to the box first: it is placed there only once.
            if (!event->event())
                box->dropEvent(event);
            return;
        }
    }
    const QMimeData* data = event->mimeData();
    if (!data->hasUrls())
        return;
    QStringList pictures;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            pictures << path;
    }
    if (pictures.isEmpty())
        return;
    // An empty area takes the first picture only; the user is told about the others.
    const bool placed = pushNewOwnImgBackground(event, pictures.first());
    const int left = int(pictures.size()) - 1;
    if (left > 0 && placed)
        warnOnlyFirstPlaced(left);
}

// ---- backgrounds ------------------------------------------------------------------------------------

bool KpGIPageGroup::trySetBackgroundImage(const QMimeData* data)
{
    return hasFormat(data, "backgrounds");
}

// The result tells whether the drop was a colour, not whether a page changed: a broken folder, a
// refused page and a missing product also give true, which ends the handling in dropEvent.
bool KpGIPageGroup::trySetBackgroundColor(KpGSceneDragDropEvent* event)
{
    if (!event || !hasFormat(event->mimeData(), "colors"))
        return false;
    const QString folder = event->resourceFolder(QStringLiteral("colors"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        warn(tr2("Incomplete Template.", "@Fehlerhafte Vorlage."),
             tr2("The selected Colortemplate is incomplete",
                 "@Die gewählte Farbvorlage ist unvollständig. Bitte kontaktieren Sie den "
                 "Dienstleister"));
        return true;
    }
    const QColor color = KpResourceColor(QDir(folder)).color();
    const QMultiHash<KpGIPageGroup*, QList<KpPage*>> areas = determineBackgroundDropAreas(event);
    KpComplexProduct* document = product();
    // Looks for an entry with a page group. When the drop action asked for a new image box, the
    // sole key is null, and without this test an empty macro would land on the undo stack.
    bool any = false;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it)
        any = any || it.key();
    if (!document || !any)
        return true;
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("BackgroundColorOnAllPages"));
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        // Entries without a page group ask for a new image box: pictures only.
        if (it.key())
            stack->push(new KpComChangeBackgrounds(it.key(), color, it.value()));
    }
    stack->endMacro();
    return true;
}

bool KpGIPageGroup::trySetBackgroundImage(KpGSceneDragDropEvent* event)
{
    if (!event || !trySetBackgroundImage(event->mimeData()))
        return false;
    const QString folder = event->resourceFolder(QStringLiteral("backgrounds"));
    // Until createNewImg returns a content, the resource belongs to this method and is deleted on
    // failure; afterwards it is reached and released through the content.
    KpResourceImg* resource = folder.isEmpty() ? nullptr : new KpResourceImg(QDir(folder));
    KpGIImgContent* content = resource ? KpGIImgContent::createNewImg(resource) : nullptr;
    if (!content) {
        delete resource;
        qWarning("KpGIPageGroup::trySetBackgroundImage --- WARNING Failed creating content.");
    } else if (resource->hasOriginal(false) || resource->hasPreview(true)) {
        // Either picture is enough for a background. From here NewImgBackground owns the content
        // and frees it if no page takes it, so it must not be touched again.
        NewImgBackground(event, content);
        return true;
    }
    warn(tr2("Template error.", "@Vorlagenfehler."),
         tr2("There is no template for the selected background image. Please select another "
             "layout",
             "@Die für den gewählten Hintergrund hinterlegte Grafik ist fehlerhaft. Bitte "
             "kontaktieren Sie den Dienstleister"));
    delete content;
    return true;
}

// Turns the drop into a plan whose entries name a page group and the pages to cover. A multi hash
// is needed because one page group may appear several times, once for each page. A null key asks
// for a new image box instead. On an empty result the callers stop before opening a macro.
QMultiHash<KpGIPageGroup*, QList<KpPage*>>
KpGIPageGroup::determineBackgroundDropAreas(KpGSceneDragDropEvent* event)
{
    QMultiHash<KpGIPageGroup*, QList<KpPage*>> areas;
    KpGScene* current = kpgscene();
    if (!current || !event)
        return areas;
    KpPage* page = nullptr;
    for (KpPage* candidate : current->pageList()) {
        if (candidate->contains(event->scenePos())) {
            page = candidate;
            break;
        }
    }
    if (!page)
        return areas;
    const QString title = tr2("Background could not be deleted.", "@Hintergrund nicht löschbar.");
    // Tested before the drop action is fetched: a locked page under the cursor ends the drop
    // whatever the action would be.
    if (hasUnremovableBackground(QList<KpPage*>{page})) {
        warn(title, tr2("There is no other background allowed on this page.",
                        "@Auf dieser Seite darf kein anderer Hintergrund verwendet werden."));
        return areas;
    }
    const int action = KpDropActionSource::dropAction(event, current);
    KpComplexProduct* document = product();
    const QList<KpGIPageGroup*> all =
        document ? document->pageGroupList() : QList<KpGIPageGroup*>();
    int refused = 0;
    // 2 takes the page under the cursor, 4 this group's pages together, 3 and 5 the inlet page
    // groups. With three inlet groups of two pages, 3 makes six requests of one page, so pages are
    // judged singly, while 5 makes three requests of two pages. 12 adds the null key; other values
    // leave the plan empty.
    switch (action) {
    case 2: insertIfPagesHaveNoUnremovableBackgrounds({page}, areas, refused); break;
    case 3:
        for (KpGIPageGroup* pageGroup : all) {
            if (pageGroup->layoutType() != inlet)
                continue;
            for (KpPage* p : pageGroup->pages())
                pageGroup->insertIfPagesHaveNoUnremovableBackgrounds({p}, areas, refused);
        }
        break;
    case 4: insertIfPagesHaveNoUnremovableBackgrounds(pages(), areas, refused); break;
    case 5:
        for (KpGIPageGroup* pageGroup : all)
            if (pageGroup->layoutType() == inlet)
                pageGroup->insertIfPagesHaveNoUnremovableBackgrounds(pageGroup->pages(), areas,
                                                                     refused);
        break;
    case 12: areas.insert(nullptr, QList<KpPage*>{page}); break;
    default: break;
    }
    if (refused == 0)
        return areas;
    if (!areas.isEmpty()) {
        warn(title, tr1("The background could not be changed in %0 cases because of undeletables "
                        "backgrounds.")
                        .replace(QLatin1String("%0"), QString::number(refused)));
        return areas;
    }
    warn(title, tr2("The new background could not be set because the old background may not be "
                    "deleted.",
                    "@Der Hintergrund konnte wegen nicht löschbarer Hintergründe nicht plaziert "
                    "werden."));
    return areas;
}

// The picture is copied into the product before the pages are examined, so a refused drop has to
// take the copy back.
bool KpGIPageGroup::pushNewOwnImgBackground(KpGSceneDragDropEvent* event, const QString& path)
{
    KpComplexProduct* document = product();
    if (!document)
        return false;
    bool copyFailed = false;
    KpGIImgContent* content =
        KpGIImgContent::createNewImg(path, document->containerDir(), &copyFailed);
    if (!content)
        return false;
    KpResourceImg* copy = content->resourceImg();
    // Read before NewImgBackground, which deletes the content when it refuses; copy must not be
    // used after that call.
    const QString copyFolder = copy ? copy->absolutePath() : QString();
    if (NewImgBackground(event, content))
        return true;
    // Refused (a page whose background stays, a cancelled question): the copy made for this
    // drop was never used and must not stay in the product.
    if (!copyFolder.isEmpty())
        QDir(copyFolder).removeRecursively();
    return false;
}

// Takes over the content: it is deleted when no area was found, otherwise handed to the commands.
// After false nothing was changed and the caller's pointer is no longer valid.
bool KpGIPageGroup::NewImgBackground(KpGSceneDragDropEvent* event, KpGIImgContent* content)
{
    KpComplexProduct* document = product();
    KpGScene* current = kpgscene();
    const QMultiHash<KpGIPageGroup*, QList<KpPage*>> areas =
        document && current ? determineBackgroundDropAreas(event)
                            : QMultiHash<KpGIPageGroup*, QList<KpPage*>>();
    if (areas.isEmpty()) {
        delete content;
        return false;
    }
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("BackgroundPages"));
    bool first = true;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        KpGIImgContent* used = content;
        // The first entry uses the content itself, later ones a content built on a clone of its
        // resource, so no two commands share one object. Three entries need the original and two
        // clones.
        if (!first) {
            KpResourceImg* clone = content->resourceImg()
                                       ? content->resourceImg()->cloneIfNotReadOnly(
                                             document->containerDir())
                                       : nullptr;
            used = clone ? KpGIImgContent::createNewImg(clone) : nullptr;
        }
        first = false;
        if (!used)
            continue;
        if (it.key()) {
            stack->push(new KpComChangeBackgrounds(it.key(), used, it.value()));
            continue;
        }
        if (it.value().isEmpty()) {
            if (used != content)
                delete used;
            continue;
        }
        // A new image box at the drop point, fitted around the picture.
        auto* box = new KpGIImg(this);
        // The inner macro becomes one child of the outer one, so undoing the drop takes back box
        // and picture together.
        stack->beginMacro(QStringLiteral("ImageInNewFrame"));
        stack->push(new KpComAddItem(box));
        used->setQuality(KpGIImgContent::Quality(current->pixmapQuality()), false);
        stack->push(new KpComChangeImgContent(box, used, false));
        // Pushing a command runs it at once, so the box already holds the picture here. Fitting
        // comes before moving because the box must have its size before it is positioned.
        box->fitImgContent(true, false, true);
        box->moveItemToSaveAreaAt(event->scenePos());
        stack->endMacro();
    }
    stack->endMacro();
    return true;
}

// ---- pictures into image boxes ----------------------------------------------------------------------

bool KpGIPageGroup::dropImagesCommand(const QStringList& files, KpGIBase* target, bool silent)
{
    KpComplexProduct* document = product();
    KpGScene* current = kpgscene();
    if (!document || !current || files.isEmpty())
        return false;
    QProgressDialog* progress = nullptr;
    // One picture needs no progress dialog, and without the plugin factory there is none; the
    // methods called below therefore accept null.
    if (files.size() > 1 && KpProductPluginFactory::exists()) {
        progress = KpProductPluginFactory::instance()->progressDialog(
            tr2("Add pictures", "@Bilder hinzufügen"));
        progress->setMaximum(int(files.size()));
        progress->setCancelButtonText(tr2("Cancel", "@Abbrechen"));
    }
    if (!target) {
        const QList<QGraphicsItem*> selected = current->selectedItems();
        if (!selected.isEmpty())
            target = toImageBox(selected.first());
    }
    // A locked picture in the target ends the command before the macro opens, so nothing reaches
    // the undo stack.
    if (KpGIImg* box = target ? toImageBox(target->toGI()) : nullptr) {
        if (box->imgContent() && !box->imgContent()->isRemovable()) {
            warn(tr2("Undeletable image.", "@Bild nicht löschbar."),
                 tr2("The image frame contains an image which may not be deleted or changed.",
                     "@In der Bildbox befindet sich ein Bild, das nicht gelöscht werden darf. "
                     "Deshalb darf es auch nicht durch ein anderes Bild ersetzt werden."));
            delete progress;
            return false;
        }
    }
    expansion() = FolderExpansion();
    QUndoStack* stack = document->undoStack();
    // The macro stays open while dropImages passes the rest on to the following page groups, so
    // one undo takes back pictures on several of them.
    stack->beginMacro(QStringLiteral("multipleImages"));
    KpGIImg* box = dropImages(progress, files, target, silent);
    stack->endMacro();
    // Nothing placed: no empty step is left to undo.
    const QUndoCommand* last = stack->index() > 0 ? stack->command(stack->index() - 1) : nullptr;
    // An empty macro still leaves a command on the stack. It is recognised by its missing children
    // and its name; once marked obsolete, undo() deletes it instead of keeping it for redo. The
    // cast is needed because command() returns a const pointer.
    if (last && last->childCount() == 0 && last->text() == QLatin1String("multipleImages")) {
        const_cast<QUndoCommand*>(last)->setObsolete(true);
        stack->undo();
    }
    expansion() = FolderExpansion();
    delete progress;
    if (box && box->imgContent()) {
        current->clearSelection();
        box->imgContent()->setSelected(true);
    }
    return box != nullptr;
}

// Offers the pictures to the scene's items until the list is empty. The list is a copy that
// addImagesToScene uses up; what remains goes to the next page group without a target. With five
// pictures and three free boxes here, two are passed on, and if no group follows, the notice names
// 2.
KpGIImg* KpGIPageGroup::dropImages(QProgressDialog* progress, QStringList files, KpGIBase* target,
                                   bool silent)
{
    KpGScene* current = kpgscene();
    if (files.isEmpty() || !current)
        return nullptr;
    KpGIImg* first = nullptr;
    for (QGraphicsItem* item : current->itemsInNaturalOrder()) {
        if (KpGIImg* done = addImagesToScene(item, target, files, first, progress, false))
            return done;
        if (progress && progress->wasCanceled())
            return first;
    }
    if (files.isEmpty())
        return first;
    KpComplexProduct* document = product();
    if (KpGIPageGroup* next = document ? document->nextPage(this) : nullptr) {
        next->dropImages(progress, files, nullptr, false);
        return first;
    }
    if (!silent) {
        const int left = int(files.size());
        warnNotPlaced(left);
    }
    return first;
}

// Fills one item and tells dropImages whether to go on: null means try the next item, a box means
// placing is over. target, files and first are changed in place and carry the progress from item
// to item.
KpGIImg* KpGIPageGroup::addImagesToScene(QGraphicsItem* item, KpGIBase*& target,
                                         QStringList& files, KpGIImg*& first,
                                         QProgressDialog* progress, bool alsoFilled)
{
    KpGIImg* box = toImageBox(item);
    if (!box || !box->scene() || box->isBackground())
        return nullptr;
    const bool isTarget = target && target->toGI() == item;
    // While a target is set, other items are passed over, so boxes listed before it stay as they
    // are. The target itself is accepted even when it holds a picture.
    if (target && !isTarget)
        return nullptr;
    if (!alsoFilled && box->hasContent() && !isTarget)
        return nullptr;
    // Pictures are taken off the list until the box accepts one, so a refused picture is not
    // offered to the next box. Folders met here lengthen the list during the loop.
    while (!files.isEmpty()) {
        const QString path = files.takeFirst();
        const QFileInfo info(path);
        if (info.isDir()) {
            expandFolder(info, files);
            continue;
        }
        bool copyFailed = false;
        const bool taken = box->pushNewImgContent(info.absoluteFilePath(), &copyFailed);
        // Emptying the list also keeps dropImages from trying the next page group and from showing
        // the notice about missing free boxes.
        if (copyFailed) {
            // The product cannot take more pictures: placing ends here.
            files.clear();
            return first;
        }
        if (!first)
            first = box;
        if (taken)
            break;
    }
    if (progress) {
        progress->setValue(progress->value() + 1);
        if (progress->wasCanceled())
            return first;
    }
    // The target has had its turn; the following pictures now go to free boxes listed after it.
    target = nullptr;
    return files.isEmpty() ? first : nullptr;
}

bool KpGIPageGroup::dropImagesBackgroundCommand(const QStringList& files, KpGIBase* target,
                                                bool asBackground)
{
    if (!asBackground)
        return KpGIPageGroup::dropImagesCommand(files, target, false);
    KpGScene* current = kpgscene();
    KpComplexProduct* document = product();
    if (!current || !document)
        return false;
    // A scene that already has a background box gets no further background: the pictures go to the
    // ordinary boxes, since addImagesToScene passes over background ones.
    for (QGraphicsItem* item : current->itemsInNaturalOrder()) {
        KpGIImg* box = toImageBox(item);
        if (box && box->isBackground())
            return KpGIPageGroup::dropImagesCommand(files, nullptr, true);
    }
    if (files.isEmpty())
        return false;
    bool copyFailed = false;
    KpGIImgContent* content =
        KpGIImgContent::createNewImg(files.first(), document->containerDir(), &copyFailed);
    if (!content)
        return false;
    // Without pages the command would have nothing to cover. The folder name is read before the
    // content is deleted, as the resource is reached through it.
    if (current->pageList().isEmpty()) {
        const QString copyFolder =
            content->resourceImg() ? content->resourceImg()->absolutePath() : QString();
        delete content;
        if (!copyFolder.isEmpty())
            QDir(copyFolder).removeRecursively();
        return false;
    }
    // A single command needs no macro; it uses the first picture only and covers all pages of the
    // scene.
    document->undoStack()->push(new KpComChangeBackgrounds(this, content, current->pageList()));
    return true;
}

} // namespace fun_040904
