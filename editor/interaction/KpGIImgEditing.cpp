// What the user does with an image box on the editing surface (members of KpGIImg): the
// click that passes the selection between box and picture, a finished resize as one undo
// step with its picture, drops (filters, masks and collages, frames, backgrounds and
// templates, picture files), removing the picture, mask or frame, editing and optimising the
// picture through the host, the filter and frame dialogs, and the box's context menu.

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtGui/QAction>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QTabWidget>

#include "KpComChangeBackgrounds.h"
#include "KpComChangeFilter.h"
#include "KpComChangeFrame.h"
#include "KpComChangeImgContent.h"
#include "KpComChangeMask.h"
#include "KpComMove.h"
#include "KpComSequence.h"
#include "KpComToggleDoNotOptimize.h"
#include "KpComplexProduct.h"
#include "KpDataResource.h"
#include "KpDialogs.h"
#include "KpEditorFilterImg.h"
#include "KpFilterImg.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLumoraInterface.h"
#include "KpMenuGI.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceFilterImg.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"

namespace fun_040904 {

namespace {

// Called like a function with an English text and a German one that starts with "@". A "%0" in
// either text is a placeholder which the caller replaces with a number after the lookup.
const KpEditorTexts tr2;

// Ok is the default button whatever set of buttons is passed. The pressed button comes back as an
// int, which matters only to callers that offer a choice, such as the repeated optimising question
// in modifyImageItem.
int warn(const QString& text, const QString& informative,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    return KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, text, informative, buttons,
                                          QMessageBox::Ok);
}

// Tests for the mime type "kp-resource/" plus kind, so "masks" looks for "kp-resource/masks". A
// null event or an event without mime data counts as not having the format.
bool hasFormat(const KpGSceneDragDropEvent* event, const char* kind)
{
    const QMimeData* data = event ? event->mimeData() : nullptr;
    return data && data->hasFormat(QStringLiteral("kp-resource/") + QLatin1String(kind));
}

// Every image box that is a child of one of the product's page groups.
QList<KpGIImg*> imageBoxesOf(KpComplexProduct* document)
{
    // Only direct children of a page group are looked at, so an image box nested deeper is not
    // found. A null product gives an empty list.
    QList<KpGIImg*> boxes;
    if (!document)
        return boxes;
    for (KpGIPageGroup* pageGroup : document->pageGroupList()) {
        for (QGraphicsItem* child : pageGroup->childItems()) {
            // The cheap type() test comes first, and the dynamic_cast then guards against another
            // item class that reports the same type number.
            if (child->type() == KpGIImg::Type)
                if (auto* box = dynamic_cast<KpGIImg*>(child))
                    boxes << box;
        }
    }
    return boxes;
}

// The name a message may show of a dropped folder: never more than its last component.
QString shownFolder(const KpGSceneDragDropEvent* event, const QString& folder, const char* kind)
{
    // "/data/filters/Sepia" is shown as "Sepia". When no folder was resolved, the raw UTF-8 text
    // of the mime data is cut down in the same way, so the message can still name what was
    // dropped.
    if (!folder.isEmpty())
        return QFileInfo(folder).fileName();
    const QMimeData* data = event ? event->mimeData() : nullptr;
    const QString raw = data ? QString::fromUtf8(data->data(QStringLiteral("kp-resource/") +
                                                            QLatin1String(kind)))
                             : QString();
    return QFileInfo(raw).fileName();
}

} // namespace

// ---- mouse ----------------------------------------------------------------------------------------------

void KpGIImg::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene* current = scene();
    if (!current)
        return;
    // The right button only records the press state. The base handler is skipped, so nothing else
    // in this method changes the selection before a context menu opens.
    if (event->button() == Qt::RightButton) {
        setStateMousePress(event);
        return;
    }
    // A fixed box cannot be moved itself, so when its picture is free the press goes straight to
    // the picture. The scene selection is cleared first so that the picture ends up as the only
    // selected item.
    if (isFixed() && myImgContent && !myImgContent->isFixed()) {
        current->clearSelection();
        myImgContent->setSelected(true);
        setSelected(false);
        return;
    }
    KpGIRect::mousePressEvent(event);
    // The picture's place is saved on each normal press, because a following resize may move it
    // along with the box. restore() and the move command of pushResizeCommands rely on an old
    // position and matrix being stored.
    if (myImgContent)
        myImgContent->saveOldPositionAndMatrixGI();
}

void KpGIImg::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A fixed box takes no part in moving or resizing, so the release is left for other items and
    // the base handler does not run.
    if (isFixed()) {
        event->ignore();
        return;
    }
    // Three conditions must hold: there is a picture, the pointer is at exactly the scene position
    // of the press, and the box was already selected when pressed. The first click on an
    // unselected box therefore selects the box, and a second one passes the selection to the
    // picture.
    if (myImgContent && event->scenePos() == myPressPosition && mySelectedAtPress) {
        // A click on the selected box without moving selects its picture.
        setSelectState(moveState);
        myImgContent->setSelected(true);
        setSelected(false);
        return;
    }
    KpGIRect::mouseReleaseEvent(event);
}

// Returns what the base class decided about the new place. The picture is restored only on
// refusal, since otherwise it would stay where the resize had put it while the box goes back.
bool KpGIImg::appendCommandResized(bool checkLocation)
{
    // A refused place puts the picture back with the box.
    const bool kept = KpGIRect::appendCommandResized(checkLocation);
    if (!kept && myImgContent)
        myImgContent->restore();
    return kept;
}

// The box commands go on the stack first and the picture's move after them. The move command gets
// the old position and matrix, so undo can bring the picture back to where it was before the
// resize.
void KpGIImg::pushResizeCommands(QUndoStack* stack)
{
    KpGIRect::pushResizeCommands(stack);
    // The picture followed the box during the resize.
    if (myImgContent)
        stack->push(new KpComMove(myImgContent->oldPosition(), myImgContent->oldMatrix(),
                                  myImgContent));
}

// ---- drops ------------------------------------------------------------------------------------------------

bool KpGIImg::acceptDragDropEvent(QGraphicsSceneDragDropEvent* event)
{
    // What the base class accepts is accepted here too; the tests below only add formats. A
    // background box adds filters and collages, while masks and picture files are added for other
    // boxes only.
    if (KpGIRect::acceptDragDropEvent(event))
        return true;
    const QMimeData* data = event ? event->mimeData() : nullptr;
    if (!data)
        return false;
    if (data->hasFormat(QStringLiteral("kp-resource/collages")) ||
        data->hasFormat(QStringLiteral("kp-resource/filters")))
        return true;
    if (myBackground)
        return false;
    return data->hasFormat(QStringLiteral("kp-resource/masks")) || data->hasUrls();
}

// The order of the tests decides who handles a drop: filter first, then mask or collage, then the
// page group for background boxes, then frame, then page resources, and picture files last.
void KpGIImg::dropEvent(KpGSceneDragDropEvent* event)
{
    if (!event || !event->mimeData())
        return;
    // A filter drop ends here even when pushNewFilter refuses it, so it never reaches the later
    // branches.
    if (tryPushNewFilter(event))
        return;
    if (hasFormat(event, "masks") || hasFormat(event, "collages"))
        pushNewMask(event);
    KpGIPageGroup* pageGroup = dynamic_cast<KpGIPageGroup*>(parentItem());
    // A background box does not take frames or picture files itself. Its page group receives the
    // drop instead, provided the box is in a scene and has such a parent.
    if (myBackground) {
        if (scene() && pageGroup)
            pageGroup->dropEvent(event);
        return;
    }
    if (tryPushNewFrame(event))
        return;
    // Templates and backgrounds concern the page and not this one box, so the page group handles
    // them.
    if (hasFormat(event, "pagetemplates") || hasFormat(event, "dicetemplates") ||
        hasFormat(event, "backgrounds")) {
        if (pageGroup)
            pageGroup->dropEvent(event);
    } else {
        const QMimeData* data = event->mimeData();
        // Drops without URLs have nothing to load. A mask or collage that was handled above also
        // leaves here, unless it carries URLs as well.
        if (!data->hasUrls()) {
            if (event->event())
                QGraphicsRectItem::dropEvent(event->event());
            return;
        }
        QStringList files;
        QStringList folders;
        for (const QUrl& url : data->urls()) {
            // toLocalFile() is empty for a URL that is not a local file, such as a web address,
            // and such entries are skipped.
            const QString path = url.toLocalFile();
            if (path.isEmpty())
                continue;
            const QFileInfo info(path);
            if (info.isDir())
                folders << info.absoluteFilePath();
            else
                files << info.absoluteFilePath();
        }
        // Folders are opened only when no single file was dropped. Two files and a folder give
        // just the two files, while a folder alone gives the files directly inside it. Subfolders
        // are not searched, and NoSort leaves the order to the file system.
        if (files.isEmpty()) {
            for (const QString& folder : qAsConst(folders))
                for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files,
                                                                         QDir::NoSort))
                    files << entry.absoluteFilePath();
        }
        // The page group gets the whole list together with this box, so that it can place several
        // pictures from one drop.
        if (pageGroup && !files.isEmpty())
            pageGroup->dropImagesCommand(files, this, false);
    }
    if (event->event())
        QGraphicsRectItem::dropEvent(event->event());
}

// The wrapper lives on the stack and is valid only during this call, so nothing reached from the
// other overload may keep a pointer to it.
void KpGIImg::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    KpGSceneDragDropEvent wrapped(event);
    dropEvent(&wrapped);
}

// The result tells whether the drop carried a filter, not whether one was applied. An aborted
// filter drop also returns true.
bool KpGIImg::tryPushNewFilter(KpGSceneDragDropEvent* event)
{
    if (!hasFormat(event, "filters"))
        return false;
    pushNewFilter(event);
    return true;
}

void KpGIImg::pushNewFilter(KpGSceneDragDropEvent* event)
{
    KpGScene* current = kpgscene();
    KpComplexProduct* document = product();
    if (!current || !document)
        return;
    QUndoStack* stack = document->undoStack();
    // A null event is the request to take the filter off this box, done as a single command
    // without a macro.
    if (!event) {
        stack->push(new KpComChangeFilter(this, nullptr));
        return;
    }
    const QString folder = event->resourceFolder(QStringLiteral("filters"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qWarning("KpGIImg::pushNewFilter WARNING Abort: Filter not found.");
        warn(tr2("Warning", "@Warnung"),
             QStringLiteral("KpGIImg::pushNewFilter Abort: Filter/Effect not found:") +
                 shownFolder(event, folder, "filters"));
        return;
    }
    // The box under the pointer is checked before the drop action is asked for, so a refusal here
    // also stops a drop meant for the whole product.
    if (!canApplyFullFilter()) {
        warn(tr2("No filter possible", "@Filter nicht möglich"),
             tr2("You cannot apply any filter to this image because it will be replaced by a "
                 "high resolution image on the server.",
                 "@Sie können auf diesen Hintergrund keinen Filter anwenden, da es im "
                 "Produktionsprozess durch ein hochauflösendes Bild ersetzt wird."));
        return;
    }
    // Action 10 means this box only, and 11 means the image boxes of the whole product. With
    // another value the target list stays empty and nothing is pushed.
    const int action = KpDropActionSource::dropAction(event, current);
    QList<KpGIImg*> targets;
    int refused = 0;
    if (action == 10) {
        targets << this;
    } else if (action == 11) {
        for (KpGIImg* box : imageBoxesOf(document)) {
            // A filter dropped on a background reaches only backgrounds, and one dropped on an
            // ordinary box only ordinary boxes.
            if (box->isBackground() != myBackground)
                continue;
            if (box->canApplyFullFilter())
                targets << box;
            else
                ++refused;
        }
    }
    // Refused boxes do not stop the others. With five matching boxes of which two refuse, the
    // message names 2 and the macro below holds three commands.
    if (refused > 0) {
        const QString text =
            myBackground
                ? tr2("The filter can't be changed for %0 background image(s). You cannot apply "
                      "any filter to images which will be replaced by a high resolution image on "
                      "the server.",
                      "@Bei %0 Hintergrundbild(er)n darf der Filter nicht angewandt werden. Sie "
                      "können auf Hintergründe keinen Filter anwenden, die im Produktionsprozess "
                      "durch ein hochauflösendes Bild ersetzt werden.")
                : tr2("The filter must not be changed for %0 image frame(s).",
                      "@Bei %0 Bildbox(en) darf der Filter nicht gesetzt oder verändert werden.");
        warn(tr2("Fixed filter", "@Filter fest"),
             QString(text).replace(QLatin1String("%0"), QString::number(refused)));
    }
    if (targets.isEmpty())
        return;
    // The filter description is read from the folder once, and each target then gets a filter
    // object of its own built from it. Sharing one object would tie the boxes and their undo
    // commands together.
    const KpVarnLayoutElement description = KpResourceFilterImg(QDir(folder)).docElement();
    // The macro makes the change on all targets one undo step. Each push applies its command at
    // once, as QUndoStack does.
    stack->beginMacro(QStringLiteral("newFilter"));
    for (KpGIImg* target : qAsConst(targets))
        stack->push(new KpComChangeFilter(target, new KpFilterImg(description)));
    stack->endMacro();
}

void KpGIImg::pushNewMask(KpGSceneDragDropEvent* event)
{
    KpGScene* current = kpgscene();
    KpComplexProduct* document = product();
    if (!current || !document)
        return;
    QUndoStack* stack = document->undoStack();
    // A null event removes the mask. The fit runs before endMacro, so commands it pushes on this
    // stack belong to the same undo step as the removal.
    if (!event) {
        stack->beginMacro(QStringLiteral("removeFrame"));
        stack->push(new KpComChangeMask(this, nullptr));
        fitImgContentIfNecessary(true, false);
        stack->endMacro();
        return;
    }
    // A drop normally carries only one of the two kinds, so one part is empty and the joined
    // string is the other folder. If both were filled, the result would not be a valid folder and
    // the check below would stop it.
    const QString folder = event->resourceFolder(QStringLiteral("masks")) +
                           event->resourceFolder(QStringLiteral("collages"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qWarning("KpGIImg::pushNewMask WARNING Abort: Mask not found.");
        warn(tr2("Warning.", "@Warnung"),
             QStringLiteral("KpGIImg::pushNewMask Abort: Mask not found:") +
                 shownFolder(event, folder,
                             hasFormat(event, "masks") ? "masks" : "collages"));
        return;
    }
    if (!canEditMask()) {
        warn(tr2("Fixed mask", "@Maske fest"),
             tr2("The mask for this image frame can't be edited or changed.",
                 "@Bei dieser Bildbox darf die Maske nicht gesetzt oder verändert werden"));
        return;
    }
    int action = 0;
    if (myBackground) {
        // Background boxes take only masks that lay pictures over or under, never a shape.
        const KpResourceMask probe(folder, false);
        if (probe.transparency())
            return;
        // A mask on a background goes to this box alone. The drop action is not asked for, so the
        // branch for the whole product cannot be reached from a background.
        action = 10;
    } else {
        action = KpDropActionSource::dropAction(event, current);
    }
    QList<KpGIImg*> targets;
    int refused = 0;
    if (action == 10) {
        if (canEditMask())
            targets << this;
        else
            ++refused;
    } else if (action == 11) {
        for (KpGIImg* box : imageBoxesOf(document)) {
            // Backgrounds are left out without being counted as refused, so the number in the
            // message covers ordinary boxes only.
            if (box->isBackground())
                continue;
            if (box->canEditMask())
                targets << box;
            else
                ++refused;
        }
    }
    if (refused > 0)
        warn(tr2("Fixed mask", "@Maske fest"),
             tr2("The mask can't be changed for %0 image frame(s).",
                 "@Bei %0 Bildbox(en) darf die Maske nicht gesetzt oder verändert werden")
                 .replace(QLatin1String("%0"), QString::number(refused)));
    if (targets.isEmpty())
        return;
    stack->beginMacro(QStringLiteral("newFrame"));
    // Each target loses its frame before it gets the mask, because a box carries one or the other.
    // The fit comes last since it has to work with the new mask, and a box without a picture needs
    // none.
    for (KpGIImg* target : qAsConst(targets)) {
        stack->push(new KpComChangeFrame(target, nullptr));
        stack->push(new KpComChangeMask(target, new KpResourceMask(folder, false)));
        if (target->imgContent())
            target->fitImgContent(false, true, false);
    }
    stack->endMacro();
}

// Returns true once the command is on the stack. If createNewImg gives no content, the result is
// false and nothing has been pushed; ok is handed on for it to fill in.
bool KpGIImg::pushNewImgContent(const QString& path, bool* ok)
{
    KpGScene* current = kpgscene();
    KpComplexProduct* document = product();
    if (!current || !document)
        return false;
    KpGIImgContent* content = KpGIImgContent::createNewImg(path, document->containerDir(), ok);
    if (!content)
        return false;
    // The new content takes the scene's current pixmap quality before the push, because the push
    // already puts the picture into the box.
    content->setQuality(KpGIImgContent::Quality(current->pixmapQuality()), false);
    document->undoStack()->push(new KpComChangeImgContent(this, content, false));
    return true;
}

// Adds child commands to macro, which owns them through the parent argument, and pushes nothing
// itself. Without a mask the macro stays unchanged.
void KpGIImg::pushCommandsForNewFrame(QUndoCommand* macro)
{
    if (!myMask)
        return;
    // A frame replaces the mask; the picture then has to cover the whole box again. The fit
    // is worked out with the mask taken off for a moment.
    auto* removeMask = new KpComChangeMask(this, nullptr, macro);
    KpComplexProduct* document = product();
    // The previous state is kept and put back at the end, so a caller that has already disabled
    // saving does not find it enabled afterwards. Saving is off because the box is for a moment in
    // a state that no user action produced.
    const bool wasDisabled = document && document->saveDisabled();
    if (document)
        document->setSaveDisabled(true);
    // Run by hand only to measure the box without its mask. Running the macro later calls redo()
    // on this command again, so undo() must follow before this method returns.
    removeMask->redo();
    QList<KpComBase*> fit;
    // With the mask off, the picture's bounds are compared with the visible area. A picture
    // covering 0 to 400 across an area from 10 to 390, and likewise in height, needs no fit; one
    // that ends at 380 does.
    if (myImgContent) {
        const QRectF covered =
            myImgContent->mapToParent(myImgContent->boundingRect()).boundingRect();
        if (!covered.contains(visibleImageContentBoundingRect()))
            fit = fitImgContentCommands(false);
    } else {
        fit = fitImgContentCommands(false);
    }
    // Must come after the fit commands are worked out, as they depend on the box without its mask,
    // and before saving is enabled again.
    removeMask->undo();
    if (document)
        document->setSaveDisabled(wasDisabled);
    // Added after the mask command, so redo removes the mask first and then fits the picture,
    // while undo runs in the reverse order.
    if (!fit.isEmpty())
        new KpComSequence(fit, QString(), macro);
}

// ---- editing ----------------------------------------------------------------------------------------------

bool KpGIImg::editFrame()
{
    // Asks first because a box cannot keep a mask next to a frame. Cancelling or closing the
    // message returns false with the mask untouched, and agreeing only opens the way to the base
    // class editor.
    if (myMask) {
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Question, tr2("Replace mask with frame?", "@Maske druch Rahmen ersetzen?"),
            tr2("The picturebox has a mask. It will be replaced by a frame.",
                "@Die Bildbox hat eine Maske. Diese wird durch einen Rahmen ersetzt."),
            QMessageBox::NoButton, QMessageBox::NoButton);
        QAbstractButton* replace =
            box.addButton(tr2("Replace mask with image frame.", "@Maske durch Rahmen ersetzen"),
                          QMessageBox::AcceptRole);
        box.addButton(tr2("Cancel", "@Abbrechen"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() != replace)
            return false;
    }
    return KpGIRect::editFrame();
}

bool KpGIImg::editFilter()
{
    if (!canApplyFullFilter())
        return false;
    KpComplexProduct* document = product();
    KpEditorFilterImg dialog(this);
    if (KpDialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    KpFilterImg* filter = dialog.createFilter();
    // The command takes the new filter along. Without a product there is no undo stack to push to,
    // so the filter is deleted here.
    if (document)
        document->undoStack()->push(new KpComChangeFilter(this, filter));
    else
        delete filter;
    return true;
}

void KpGIImg::editItem()
{
    modifyImageItem(ModifyEdit);
}

void KpGIImg::optimizeImageItem()
{
    modifyImageItem(ModifyOptimize);
}

// Shared path for editing and optimising: check the picture, let the host work on a copy, and put
// the result into the box as new content through one undo command.
void KpGIImg::modifyImageItem(ModifyType type)
{
    // In touch mode no picture is changed. The call only brings the first tab to the front, if
    // there is a plugin instance with a tab widget.
    if (isInTouchMode()) {
        if (KpProductPluginFactory::exists())
            if (QTabWidget* tabs = KpProductPluginFactory::instance()->tabWidget())
                tabs->setCurrentIndex(0);
        return;
    }
    KpResourceImg* resource = myImgContent ? myImgContent->resourceImg() : nullptr;
    if (!resource) {
        warn(tr2("Picture missing", "@Fehlende Bilddaten"),
             tr2("There is no image available for the selected image frame.Please delete the "
                 "image and add it again.",
                 "@Für die gewählte Bildbox liegt keine Bilddatei vor. Bitte löschen Sie das Bild "
                 "und fügen es neu ein."));
        return;
    }
    if (resource->isInResourceDir()) {
        warn(tr2("Included image", "@Mitgeliefertes Bild"),
             tr2("This is an included image which needs no optimization.",
                 "@Dies ist ein mitgeliefertes Bild und braucht nicht optimiert zu werden."),
             QMessageBox::Cancel);
        return;
    }
    // Only optimising asks again; editing may be repeated without a question. With two earlier
    // entries the text says 2 times, and Cancel leaves the picture as it is.
    if (type == ModifyOptimize && !resource->optimizeInfos().isEmpty()) {
        const int answer =
            warn(tr2("Repeated optimization", "@Wiederholtes Optimieren"),
                 tr2("Picture already optmized  %0 times.", "@Das Bild  wurde bereits %0 mal "
                                                            "optimiert.")
                     .replace(QLatin1String("%0"),
                              QString::number(resource->optimizeInfos().size())),
                 QMessageBox::Ok | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
    }
    // The copy belongs to this method and has to be deleted on every way out from here. The host
    // changes this copy, so the picture in the box stays intact for undo.
    QImage* copy = resource->originalImage(false);
    if (!copy || copy->isNull()) {
        delete copy;
        return;
    }
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    bool changed = false;
    if (type == ModifyEdit)
        changed = host && host->editImage(copy);
    else if (type == ModifyOptimize)
        changed = host && host->optimizeImage(copy);
    else
        qDebug() << "unknown modify type " + QString::number(int(type));
    KpComplexProduct* document = product();
    // No host, a host that reports no change, or an unknown type all end here, without an undo
    // step.
    if (!changed || !document) {
        delete copy;
        return;
    }
    // Tells the command whether the new picture has the old pixel size. A 3000 x 2000 picture that
    // comes back as 3000 x 2000 gives true, and one cropped to 3000 x 1500 gives false.
    const bool sameSize = QSizeF(copy->size()) == resource->sizeOriginal();
    KpGIImgContent* content = KpGIImgContent::createNewImg(*copy, document->containerDir());
    delete copy;
    if (!content)
        return;
    // The new file starts with the old picture's information, and a note with the current time is
    // added to it, kept apart for optimising and editing.
    if (KpResourceImg* made = content->resourceImg()) {
        made->inheritImgInfoFrom(resource);
        const QString note =
            QStringLiteral("lumora ") + QDateTime::currentDateTime().toString(Qt::ISODate);
        if (type == ModifyOptimize)
            made->addOptimizeInfo(note);
        else
            made->addEditInfo(note);
    }
    // Carried over by hand because the content object is new. myImgContent cannot be null here,
    // since the resource above came from it.
    content->setDoNotOptimize(myImgContent->doNotOptimize());
    document->undoStack()->push(new KpComChangeImgContent(this, content, sameSize));
}

// Removes one thing per call, from the inside out: the picture first, then the mask or frame, and
// the box itself through the base class when neither of those is taken.
void KpGIImg::removeFromScene()
{
    KpComplexProduct* document = product();
    if (myImgContent && scene() && document) {
        // A background never gets further than this block. It is either removed by its own command
        // or refused with a message.
        if (myImgContent->isBackground()) {
            if (myImgContent->isRemovable())
                document->undoStack()->push(new KpComChangeBackgrounds(this));
            else
                warn(tr2("Remove aborted.", "@Entfernen abgeborchen"),
                     tr2("You may not remove this Background.",
                         "@Diesen Hintergrund können Sie nicht entfernen."));
            return;
        }
        if (myImgContent->isRemovable()) {
            // The question is needed only when there is a mask or frame that may be changed.
            // Otherwise the picture is removed without asking.
            const bool asks = (myMask || myFrame) && canEditFrame();
            if (!asks) {
                document->undoStack()->push(new KpComChangeImgContent(this, nullptr, false));
                return;
            }
            KpPLUGIN::KpMessageBox box(
                QMessageBox::Question, tr2("Delete Content.", "@Inhalt löschen."),
                tr2("What do you want to delete from the image frame?",
                    "@Was möchten sie aus der Bildbox löschen?"),
                QMessageBox::NoButton, QMessageBox::NoButton);
            box.addButton(tr2("Cancel", "@Abbrechen"), QMessageBox::DestructiveRole);
            // One button stands for mask or frame. The mask is tested first, in the same order as
            // at the end of the method, so the label matches what is then removed.
            QAbstractButton* attachment =
                myMask ? box.addButton(tr2("Mask", "@Maske"), QMessageBox::AcceptRole)
                       : box.addButton(tr2("Frame", "@Rahmen"), QMessageBox::AcceptRole);
            QAbstractButton* picture =
                box.addButton(tr2("Picture", "@Bild"), QMessageBox::AcceptRole);
            box.exec();
            QAbstractButton* clicked = box.clickedButton();
            if (clicked == picture) {
                document->undoStack()->push(new KpComChangeImgContent(this, nullptr, false));
                return;
            }
            // Only the mask or frame button removes them; closing the box is a cancel.
            if (clicked != attachment)
                return;
        }
    }
    // Reached without a picture, with one that may not be removed, or after the mask or frame
    // button. A null event asks pushNewMask or pushNewFrame to remove.
    if (myMask && canEditFrame())
        pushNewMask(nullptr);
    else if (myFrame && canEditFrame())
        pushNewFrame(nullptr);
    else
        KpGIBase::removeFromScene();
}

// ---- context menu -------------------------------------------------------------------------------------

KpMenuGI* KpGIImg::contextMenu()
{
    // Clip art gets the menu of the general base class instead of the one for rectangles. The
    // entries below are added only when the box has a picture.
    KpMenuGI* menu = isClipArt() ? KpGIBase::contextMenu() : KpGIRect::contextMenu();
    if (!menu || !myImgContent)
        return menu;
    // The icon name doubles as the entry's identifier, and rightClickAction compares against the
    // same string. A change to one of these names has to be made in both methods.
    if (QAction* action = menu->addAction(QStringLiteral("filter_icon"), tr2("Filter", "@Filter"), 1))
        action->setEnabled(canApplyFullFilter());
    menu->addSeparator();
    const bool movable = !myImgContent->isFixed();
    if (!myBackground) {
        if (QAction* action = menu->addAction(QStringLiteral("fit_img_in_frame_icon"),
                                              tr2("Fit in Frame", "@Einpassen"), 1))
            action->setEnabled(movable);
    }
    if (QAction* action = menu->addAction(QStringLiteral("fit_img_to_frame_icon"),
                                          tr2("Fit to Frame", "@Anpassen"), 3))
        action->setEnabled(movable);
    if (KpPluginConfig::instance()->optimizeButton()) {
        if (QAction* action = menu->addAction(QStringLiteral("image_optimize_icon"),
                                              tr2("optimize", "@Optimieren"), 1))
            action->setEnabled(allowEdit());
    }
    const KpComplexProduct* document = product();
    KpResourceImg* resource = myImgContent->resourceImg();
    // Pictures that come from the resource directory do not get this entry. A picture without a
    // resource still does, because the test excludes only a resource known to be included.
    if (document && document->exportFormat() == 1 && !(resource && resource->isInResourceDir())) {
        if (QAction* action = menu->addAction(QStringLiteral("not_image_optimize_icon"),
                                              tr2("Do Not Enhance", "@Nicht Optimieren"), 1)) {
            action->setCheckable(true);
            // The check mark is read from the picture each time the menu is built, so it is right
            // after undo and redo as well.
            action->setChecked(myImgContent->doNotOptimize());
        }
    }
    return menu;
}

// Returns true for a name handled here, even if the action had nothing to do or the user cancelled
// a dialog. Unknown names go to the base class.
bool KpGIImg::rightClickAction(const QString& name)
{
    // The two fit entries differ only in the first argument of fitImgContent: true for fitting in
    // the frame, false for fitting to it.
    if (name == QLatin1String("fit_img_in_frame_icon")) {
        fitImgContent(true, true, true);
        return true;
    }
    if (name == QLatin1String("fit_img_to_frame_icon")) {
        fitImgContent(false, true, true);
        return true;
    }
    if (name == QLatin1String("image_optimize_icon")) {
        optimizeImageItem();
        return true;
    }
    if (name == QLatin1String("not_image_optimize_icon")) {
        KpComplexProduct* document = product();
        // Pushed as a command and not set directly, so that the switch can be undone.
        if (myImgContent && scene() && document)
            document->undoStack()->push(new KpComToggleDoNotOptimize(myImgContent));
        return true;
    }
    if (name == QLatin1String("filter_icon")) {
        editFilter();
        return true;
    }
    return KpGIRect::rightClickAction(name);
}

} // namespace fun_040904
