/*
 * Gives a layout item its frame: ownership, permission checks, painting, and the ways a user
 * changes it. Drops and the delete action arrive at pushNewFrame, the dialog at changeFrame. A new
 * frame is built into a macro command that pushIfAccepted applies on trial, has checked against
 * the save area, takes back and then pushes or deletes. The item owns its frame and painter;
 * swapFrame is the one place that exchanges the frame after construction, and it hands the former
 * one to the caller.
 */
#include "KpGIFrame.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtXml/QDomDocument>

#include "KpComChangeFrame.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpEditorFrame.h"
#include "KpFrame.h"
#include "KpFramePainter.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLayoutWidget.h"
#include "KpMenuGI.h"
#include "KpMessageBox.h"
#include "KpPrinter.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceFrame.h"

namespace fun_040904 {

namespace {

// Drops are recognised by this format alone, both when a drag is accepted and when it is carried
// out.
const QString framesFormat = QStringLiteral("kp-resource/frames");

const KpEditorTexts tr2;

void warn(const QString& text, const QString& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, text, informative, QMessageBox::Ok,
                                   QMessageBox::Ok);
}

} // namespace

KpGIFrame::KpGIFrame(const QDomElement& element)
    : KpGIBase(element), myCanEditFrame(myElement.canEditFrame(true)),
      myPainter(new KpFramePainter)
{
    // Without the child element the frame stays null, which the other methods read as "no frame".
    const QDomElement frameElement = myElement.firstChildElement(QStringLiteral("item_frame"));
    if (!frameElement.isNull())
        myFrame = new KpFrame(KpVarnLayoutElement(frameElement));
}

// The frame is copied deeply and the painter made anew, because each item deletes its own in
// prepareDelete.
KpGIFrame::KpGIFrame(const KpGIFrame& other, KpGIBase& parent)
    : KpGIBase(other, parent),
      myFrame(other.myFrame ? new KpFrame(*other.myFrame) : nullptr),
      myCanEditFrame(other.myCanEditFrame), myPainter(new KpFramePainter)
{
}

KpGIFrame::~KpGIFrame()
{
    // The call is qualified because a destructor no longer reaches overrides of derived classes.
    // If prepareDelete has run before, its guard makes this call do nothing.
    KpGIFrame::prepareDelete();
}

void KpGIFrame::prepareDelete()
{
    if (myPreparedForDeletion)
        return;
    // Both pointers are cleared after the delete, so a later drawFrame or boundingRectGI finds
    // null and treats the item as frameless instead of using freed memory.
    delete myFrame;
    myFrame = nullptr;
    delete myPainter;
    myPainter = nullptr;
    KpGIBase::prepareDelete();
}

// ---- permissions and removal ------------------------------------------------------------------

bool KpGIFrame::canEditFrame() const
{
    // The background test comes first, so not even a product that ignores restrictions unlocks the
    // frame of a background.
    if (myBackground)
        return false;
    if (myCanEditFrame)
        return true;
    const KpComplexProduct* document = product();
    return document && document->ignoreRestrictions();
}

bool KpGIFrame::isRemovable() const
{
    // An item with an editable frame counts as removable even if the item itself is locked, since
    // the delete action then has the frame to take off.
    if (myFrame && canEditFrame())
        return true;
    const KpComplexProduct* document = product();
    if (document && document->ignoreRestrictions())
        return true;
    return KpGIBase::isRemovable();
}

void KpGIFrame::removeFromScene()
{
    if (myFrame && canEditFrame()) {
        // The first delete takes off the frame, the second the item.
        pushNewFrame(nullptr);
        return;
    }
    // The base class is asked directly: the override above also says yes for reasons that concern
    // only the frame.
    if (KpGIBase::isRemovable())
        KpGIBase::removeFromScene();
}

bool KpGIFrame::modifyRestrictionsToStandard(int restrictions)
{
    // Only the template restrictions lock the frame. Other values are logged and leave the flag
    // alone, but the base class still gets to handle them.
    if (restrictions == templateRestrictions)
        myCanEditFrame = false;
    else
        qWarning().noquote() << "KpGIFrame::modifyRestrictionsToStandard WARNING Not implementet "
                                "restrictions " << restrictions;
    return KpGIBase::modifyRestrictionsToStandard(restrictions);
}

bool KpGIFrame::isSameFrameType(const KpGIFrame& other) const
{
    // Two items are of one kind when their graphics items report the same type number; an item
    // without a graphics item matches nothing.
    return toGI() && other.toGI() && toGI()->type() == other.toGI()->type();
}

// ---- reading and writing ------------------------------------------------------------------------

void KpGIFrame::fitVLXmlElement(KpVarnLayoutElement& element, KpPage*)
{
    // Only the lock is written. The constructor reads a missing entry as true, so an editable
    // frame needs none.
    if (!myCanEditFrame)
        element.setCanEditFrame(false);
    if (myFrame) {
        KpVarnLayoutElement frameElement(element.appendNewChild(QStringLiteral("item_frame")));
        myFrame->fitVLXmlElement(frameElement);
    }
}

KpGIFrame* KpGIFrame::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    return KpProductPluginFactory::instance()->tryCreateKpGIFrame(element, &pageGroup);
}

KpGIFrame* KpGIFrame::toKpGIFrame(QGraphicsItem* item)
{
    return KpProductPluginFactory::instance()->toKpGIFrame(item);
}

// ---- geometry and painting ----------------------------------------------------------------------

QRectF KpGIFrame::boundingRectGI() const
{
    // Outside a scene the item claims no area at all, with or without a frame.
    if (!toGI() || !toGI()->scene())
        return QRectF();
    const QRectF base = KpGIBase::boundingRectGI();
    if (!myFrame)
        return base;
    // Uniting with the base rectangle means that a frame can enlarge the bounds but never shrink
    // them.
    return base.united(KpFramePainter::boundingFrameRect(innerFrameRect(), myFrame, this));
}

QRectF KpGIFrame::rectToTestForSaveArea() const
{
    const QRectF base = KpGIBase::rectToTestForSaveArea();
    // Unlike the bounding rectangle, this one skips a null frame and counts the shadow only when
    // the frame has one; otherwise the outer edge of the border decides.
    if (!myFrame || myFrame->isNull())
        return base;
    const QRectF inner = innerFrameRect();
    return base.united(myFrame->hasShadow ? KpFramePainter::boundingFrameRect(inner, myFrame, this)
                                          : KpFramePainter::outerFrameRect(inner, myFrame, this));
}

void KpGIFrame::drawFrame(QPainter* painter, const QStyleOptionGraphicsItem* option,
                          QWidget* widget)
{
    if (!myFrame || !myPainter)
        return;
    myPainter->paint(innerFrameRect(), myFrame, this, painter, option, widget);
    // A null frame still goes through the painter but closes no layer.
    if (needsFinishLayer(painter) && !myFrame->isNull())
        finishLayer(painter, KpLayerOptimizeData(QStringLiteral("frame")));
}

KpFrame* KpGIFrame::swapFrame(KpFrame* frame)
{
    // The announcement must come before the exchange: Qt needs to know the old bounds before they
    // change, or remains of the old frame can stay on the screen.
    prepareFrameGeometryChange();
    KpFrame* previous = myFrame;
    myFrame = frame;
    return previous;
}

// ---- menu ----------------------------------------------------------------------------------------------

KpMenuGI* KpGIFrame::contextMenu()
{
    KpMenuGI* menu = KpGIBase::contextMenu();
    // The base class may give no menu, and a background gets its menu without the frame entry.
    if (!menu || myBackground)
        return menu;
    menu->addSeparator();
    // A locked frame shows the entry greyed out rather than hiding it. The name "frame_icon" is
    // the one rightClickAction compares with, so the two must stay the same.
    if (QAction* action = menu->addAction(QStringLiteral("frame_icon"), tr2("Frame", "@Rahmen"), 3))
        action->setEnabled(canEditFrame());
    return menu;
}

bool KpGIFrame::rightClickAction(const QString& name)
{
    if (name != QLatin1String("frame_icon"))
        return KpGIBase::rightClickAction(name);
    // In touch mode the layout widget's tab takes the place of the dialog. The action counts as
    // handled in either case, even if there is no widget to switch or the dialog is cancelled.
    if (isInTouchMode()) {
        if (KpProductPluginFactory::exists()) {
            if (KpLayoutWidget* widget = KpProductPluginFactory::instance()->layoutWidget())
                widget->setCurrentTab(4);
        }
    } else {
        editFrame();
    }
    return true;
}

// ---- frame changes ----------------------------------------------------------------------------------

bool KpGIFrame::acceptDragDropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (KpGIBase::acceptDragDropEvent(event))
        return true;
    return !myBackground && event && event->mimeData() &&
           event->mimeData()->hasFormat(framesFormat);
}

bool KpGIFrame::tryPushNewFrame(KpGSceneDragDropEvent* event)
{
    // The result tells whether the event carried a frame, not whether the frame was applied:
    // pushNewFrame may still refuse it and the answer is true.
    if (!event || !event->mimeData() || !event->mimeData()->hasFormat(framesFormat))
        return false;
    pushNewFrame(event);
    return true;
}

bool KpGIFrame::pushIfAccepted(KpComplexProduct* product, QUndoCommand* macro,
                               const std::function<bool()>& accept)
{
    // The former setting is remembered and put back instead of simply switching saving on, so a
    // caller that had already disabled saving keeps it disabled.
    const bool wasDisabled = product->saveDisabled();
    product->setSaveDisabled(true);
    // The trial run puts the new frame in place so that accept judges the real geometry. It must
    // be undone before the push, because QUndoStack::push calls redo itself and the change would
    // otherwise be applied twice.
    macro->redo();
    const bool accepted = accept();
    macro->undo();
    product->setSaveDisabled(wasDisabled);
    if (!accepted) {
        delete macro;
        return false;
    }
    // From here the undo stack owns the macro; on refusal it was deleted above. Callers must not
    // touch it after this method in either case.
    product->undoStack()->push(macro);
    return true;
}

void KpGIFrame::pushNewFrame(KpGSceneDragDropEvent* event)
{
    KpGScene* scene = kpgscene();
    KpComplexProduct* document = product();
    if (!scene || !document)
        return;
    // Taking a frame off is pushed at once, without trial or save area check. The permission is
    // not tested on this path, so the caller must do it, as removeFromScene does.
    if (!event) {
        document->undoStack()->push(new KpComChangeFrame(this, nullptr));
        return;
    }
    const QString folder = event->resourceFolder(QStringLiteral("frames"));
    // The resource must be an existing folder. The message names the folder, or the raw drop data
    // when no folder could be found.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qWarning("KpGIFrame::pushNewFrame WARNING Abort: Frame not found.");
        const QString shown = folder.isEmpty() ? QString::fromUtf8(event->mimeData()->data(
                                                     framesFormat))
                                               : folder;
        warn(QStringLiteral("Warning"),
             QStringLiteral("KpGIFrame::pushNewFrame Abort: Frame not found:") +
                 QFileInfo(shown).fileName());
        return;
    }
    // The lock of the item under the drop refuses the whole action, even if it was meant for other
    // items too.
    if (!canEditFrame()) {
        warn(tr2("Fixed frame", "@Rahmen fest"),
             tr2("The border of this image frame can't be edited or changed.",
                 "@Bei dieser Box darf der Rahmen nicht gesetzt oder verändert werden."));
        return;
    }
    // With 8 the frame goes to this item alone; with 9 it goes to the items of the same kind in
    // all page groups, backgrounds left out. Any other value leaves the list empty, and the method
    // ends without a change.
    const int action = KpDropActionSource::dropAction(event, scene);
    QList<KpGIFrame*> targets;
    int refused = 0;
    if (action == 8) {
        targets << this;
    } else if (action == 9) {
        for (KpGIPageGroup* pageGroup : document->pageGroupList()) {
            for (QGraphicsItem* child : pageGroup->childItems()) {
                KpGIFrame* item = toKpGIFrame(child);
                if (!item || item->isBackground() || !isSameFrameType(*item))
                    continue;
                if (item->canEditFrame())
                    targets << item;
                else
                    ++refused;
            }
        }
    }
    // Locked items are counted and reported but don't stop the rest: with three matching boxes of
    // which one is locked, the message says 1 and the other two get the frame.
    if (refused > 0)
        warn(tr2("Fixed frame", "@Rahmen fest"),
             tr2("The border can't be changed for %0 image frame(s).",
                 "@Bei %0 Box(en) darf der Rahmen nicht gesetzt oder verändert werden.")
                 .replace(QLatin1String("%0"), QString::number(refused)));
    if (targets.isEmpty())
        return;

    // The resource is read once, but each target gets a KpFrame of its own, because an item owns
    // the frame installed in it.
    const KpVarnLayoutElement description = KpResourceFrame(QDir(folder)).docElement();
    auto* macro = new QUndoCommand(QStringLiteral("newFrame"));
    for (KpGIFrame* target : targets) {
        // Child commands run in the order they are created and are undone in reverse. The adapting
        // commands therefore have to be created before the frame change.
        target->pushCommandsForNewFrame(macro);
        new KpComChangeFrame(target, new KpFrame(description), macro);
    }
    if (action == 8) {
        pushIfAccepted(document, macro, [this] { return checkChangedFrame(); });
        return;
    }
    // For several items one question covers them all instead of one per item, and the answer
    // applies to the whole macro. Capturing the local list by reference works because accept runs
    // before pushIfAccepted returns.
    pushIfAccepted(document, macro, [&targets] {
        int outside = 0;
        for (const KpGIFrame* target : targets) {
            if (!target->isInsideSaveArea())
                ++outside;
        }
        if (outside == 0)
            return true;
        const QString text =
            tr2("The change causes the applied frame of %0 items to be partially outside the "
                "save print area. Do you want to apply the frame to the items anyway?",
                "@Die Änderung führt dazu, dass bei %0 Elementen Teile des Rahmens außerhalb des "
                "garantiert sichtbaren Bereiches liegen. Wollen Sie den Rahmen trotzdem auf die "
                "Elemente anwenden?")
                .replace(QLatin1String("%0"), QString::number(outside));
        KpPLUGIN::KpMessageBox box(QMessageBox::Warning,
                                   tr2("Frame outside of printing area.",
                                       "@Rahmen außerhalb des sichtbaren Bereichs"),
                                   text, QMessageBox::NoButton, QMessageBox::NoButton);
        QAbstractButton* apply = box.addButton(
            tr2("Apply frames anyway", "@Rahmen trotzdem anwenden"), QMessageBox::AcceptRole);
        box.addButton(tr2("Reject", "@Abbrechen"), QMessageBox::RejectRole);
        qWarning().noquote() << "KpGIFrame::pushNewFrame WARN " << text;
        box.exec();
        qWarning().noquote() << "KpGIFrame::pushNewFrame WARN Done." << text;
        // Only a click on the apply button accepts; rejecting or closing the box refuses the
        // change.
        return box.clickedButton() == apply;
    });
}

bool KpGIFrame::changeFrame(KpFrame* frame)
{
    KpComplexProduct* document = product();
    if (!document) {
        // The frame was handed over with the call, so it has to be deleted here when there is no
        // product to take it.
        delete frame;
        return false;
    }
    auto* macro = new QUndoCommand(QStringLiteral("newFrame"));
    pushCommandsForNewFrame(macro);
    new KpComChangeFrame(this, frame, macro);
    return pushIfAccepted(document, macro, [this] { return checkChangedFrame(); });
}

bool KpGIFrame::editFrame()
{
    if (!canEditFrame())
        return false;
    KpEditorFrame dialog(this);
    if (KpDialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    return changeFrame(dialog.createFrame());
}

bool KpGIFrame::checkChangedFrame()
{
    if (isInsideSaveArea())
        return true;
    const QString text = KpProductPluginFacade::translate(
        QStringLiteral("The new frame is partially outside the save print area. Do you want to "
                       "place it anyway?"),
        QStringLiteral("Der neue Rahmen ist zum Teil außerhalb des sicheren Druckbereichs. "
                       "Möchten Sie Ihn trotzdem plazieren?"));
    KpGScene* scene = kpgscene();
    // Without a scene there is nobody to ask, and the frame is accepted.
    return !scene || scene->checkLocation(this, text);
}

// By default an item needs no adapting, so the macro then holds only the frame change.
void KpGIFrame::pushCommandsForNewFrame(QUndoCommand*) {}

} // namespace fun_040904
