// The scene-level drops: a clipart dropped anywhere becomes a new image box; a page template,
// dice template or style dropped on a page lays that page out. Everything else is delivered
// by Qt to the item under the mouse.

#include "KpGScene.h"

#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtCore/QtNumeric>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

#include <algorithm>

#include "KpComAddItem.h"
#include "KpComChangeMask.h"
#include "KpComplexProduct.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpResourceFactory.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"
#include "KpResourceStyle.h"

#include "KpResourcePageTemplate.h"

namespace fun_040904 {

namespace {

QString tr2(const char* english, const char* german)
{
    return KpPLUGIN::KpMessageBox::translate(QObject::tr(english), QObject::tr(german));
}

void warningBox(const QString& text, const QString& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, text, informative, QMessageBox::Ok,
                                   QMessageBox::Ok);
}

const QString& clipartFormat()
{
    static const QString format = QStringLiteral("kp-resource/cliparts");
    return format;
}

} // namespace

// The wrapper lives only for this call and leaves the Qt event to Qt, so nothing may keep a
// pointer to it.
void KpGScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    KpGSceneDragDropEvent drop(event);
    dropEvent(&drop);
}

void KpGScene::dropEvent(KpGSceneDragDropEvent* event)
{
    if (!event || !myDragEnteredItem)
        return;
    // Both attempts run, and each answers true as soon as the drop carries its kind, even if it
    // was refused or failed. Qt's delivery to the item under the mouse is therefore skipped for
    // such drops, and also for built drops, which have no Qt event to pass on.
    const bool clipart = tryAddClipart(event);
    const bool pageTemplate = trySetTemplate(event);
    if (!clipart && !pageTemplate && event->event())
        QGraphicsScene::dropEvent(event->event());
    // The member is read again because it can change while the drop is handled. The item gets a
    // null event, as no real leave event exists here, and clearing the member makes a further drop
    // do nothing until an item is entered again.
    if (KpGIBase* entered = myDragEnteredItem) {
        entered->reactOnDragLeave(nullptr);
        myDragEnteredItem = nullptr;
    }
}

// True means that the drop carried a clipart, not that a box was added: a refused folder, a
// missing page group or a missing undo stack also answer true.
bool KpGScene::tryAddClipart(KpGSceneDragDropEvent* event)
{
    const QMimeData* data = event ? event->mimeData() : nullptr;
    if (!data || !data->hasFormat(clipartFormat()))
        return false;
    // Foreign drags and folders outside the resources are refused (and logged) here.
    const QString folder = event->resourceFolder(QStringLiteral("cliparts"));
    if (folder.isEmpty() || !myPageGroup)
        return true;

    auto* mask = new KpResourceMask(folder, true);
    KpGIImg* box = KpGIImg::newClipartBox(myPageGroup, mask);
    // The position is set before the box goes into a command, so moving it is not an undo step of
    // its own.
    box->moveItemToSaveAreaAt(event->scenePos());

    QUndoStack* stack = myProduct ? myProduct->undoStack() : nullptr;
    // Without a stack no command takes the two new objects, so they are deleted here.
    if (!stack) {
        delete box;
        delete mask;
        return true;
    }
    // The macro makes both commands one undo step. The box is added before its mask changes, and
    // undo runs the two in reverse.
    stack->beginMacro(QStringLiteral("NewClipart"));
    stack->push(new KpComAddItem(box));
    stack->push(new KpComChangeMask(box, mask));
    stack->endMacro();
    return true;
}

bool KpGScene::trySetTemplate(KpGSceneDragDropEvent* event)
{
    const QMimeData* data = event ? event->mimeData() : nullptr;
    if (!data)
        return false;
    QString kind;
    // The first format found wins, so a drop carrying both "pagetemplates" and "styles" is handled
    // as a page template.
    for (const char* candidate : {"pagetemplates", "dicetemplates", "styles"}) {
        if (data->hasFormat(QStringLiteral("kp-resource/") + QLatin1String(candidate))) {
            kind = QLatin1String(candidate);
            break;
        }
    }
    if (kind.isEmpty())
        return false;
    const QString folder = event->resourceFolder(kind);
    if (folder.isEmpty())
        return true;

    // Both branches hand over a template that this method then owns, held by the unique_ptr
    // further down. The null case returns before that.
    KpResourcePageTemplate* pageTemplate = nullptr;
    if (kind == QLatin1String("styles"))
        pageTemplate = KpResourceStyle(QDir(folder)).pageTemplate();
    else
        pageTemplate = KpResourceFactory::instance()->tryCreateResourcePageTemplate(folder, nullptr);
    if (!pageTemplate) {
        warningBox(tr2("Template missing.", "@Fehlende Vorlage."),
                   tr2("There is no template for the selected layout. Please select another "
                       "layout",
                       "Für das gewählte Layout ist keine Vorlage hinterlegt. Bitte kontaktieren "
                       "Sie den Dienstleister"));
        return true;
    }

    // The template is deleted when this method returns, whereas commands may stay on the undo
    // stack, so they must not rely on this pointer later.
    std::unique_ptr<KpResourcePageTemplate> owned(pageTemplate);
    KpPage* page = pageAt(event->scenePos());
    // Action 0 ends the drop silently and has to be caught here, because setTemplateOnPage() would
    // turn 0 into 6 and apply the template after all.
    const int action = KpDropActionSource::dropAction(event, this);
    if (action == 0)
        return true;
    if (!setTemplateOnPage(pageTemplate, page, true, action)) {
        // The dice test comes first, so a dice template gets the hint about missing images even if
        // it is also meant for a single page.
        if (pageTemplate->isDice())
            warningBox(tr2("No images on the page.", "@Keine Bilder auf der Seite."),
                       tr2("For using an automatic layout, you need at least one image in an "
                           "image box.",
                           "@Für ein automatisches Layout muss auf der Seite mindestens ein Bild "
                           "in einer Bildbox sein."));
        else if (pageTemplate->isForSinglePage())
            warningBox(tr2("Illegal target.", "@Illegales Ziel."),
                       tr2("The template can not be placed there.",
                           "@Die Vorlage kann an dieser Stelle nicht plaziert werden."));
        else
            warningBox(tr2("Template error.", "@Vorlagenfehler."),
                       tr2("The template for the selected layout is broken. Please select "
                           "another template",
                           "@Die für das gewählte Layout hinterlegte Vorlage ist fehlerhaft."
                           "Bitte kontaktieren Sie den Dienstleister"));
    }
    return true;
}

bool KpGScene::setTemplateOnPage(const KpResourcePageTemplate* pageTemplate, KpPage* page,
                                 bool useUndoStack, int dropAction)
{
    if (!pageTemplate)
        return false;
    // By the table of action names, 6 is "SinglePageOrPageGroup".
    if (dropAction == 0)
        dropAction = 6;
    // Action 7 is "AllSimilarPagesOrPagegroups". On a cover the message only informs: the action
    // stays 7 and the commands are created whichever way the box is closed.
    if (myPageGroup && myPageGroup->layoutType() == KpGIPageGroup::cover && dropAction == 7)
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information, tr2("Cover template.", "@Cover-Vorlage."),
            tr2("The selected template is a cover template and will be applied to the cover "
                "only.",
                "@Es wurde eine Umschlag-Vorlage gewählt. Sie wird nur auf den Umschlag "
                "angewendet."),
            QMessageBox::Ok, QMessageBox::Ok);
    const QList<KpComBase*> commands = pageTemplate->createCommand(this, dropAction, page);
    // A QList of KpComBase pointers does not convert to one of QUndoCommand pointers, so they are
    // copied one by one in the order given, which is the order exec() receives.
    QList<QUndoCommand*> list;
    for (KpComBase* command : commands)
        list << command;
    return KpComplexProduct::exec(list, useUndoStack, myProduct,
                                  QStringLiteral("multiplePageTemplates"));
}

} // namespace fun_040904
