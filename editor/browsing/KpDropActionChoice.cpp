// The drop-action captions, the drop-action dialog and the action of a drop.
//
// TODO(editor/browsing): the choice dialog (askDropAction) and the change button; until they
// are built the drop asks nobody and answers 0 when the drag wants the user to choose.

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

QHash<int, QString> KpBrowserResource::myDropActionCaptions;

namespace {

QString translate(const char* english, const char* german)
{
    return KpProductPluginFacade::translate(
        QCoreApplication::translate("KpBrowserResource", english),
        QCoreApplication::translate("KpBrowserResource", german));
}

} // namespace

void KpBrowserResource::fillDropActionCaptions()
{
    if (!myDropActionCaptions.isEmpty())
        return;
    const bool background = KpProductPluginFactory::exists() &&
                            KpProductPluginFactory::instance()->shouldHaveBackground();
    myDropActionCaptions.insert(1, translate("Always ask", "@Immer Fragen"));
    myDropActionCaptions.insert(12, translate("New Image Box", "@Als neue Bildbox"));
    myDropActionCaptions.insert(
        2, background ? translate("As Background", "@Als Hintergrund")
                      : translate("As Background on this Page", "@Als Hintergrund für die Seite"));
    myDropActionCaptions.insert(3, translate("As Backgrounds on all single inlet pages",
                                             "@Als Hintergrund für alle Innen-Einzelseiten"));
    myDropActionCaptions.insert(4, translate("As Backround on the double page",
                                             "@Als Hintergrund für die Doppelseite"));
    myDropActionCaptions.insert(5, translate("As Background on all inlet double pages",
                                             "@Als Hintergrund für alle Innen-Doppelseiten"));
    myDropActionCaptions.insert(6, translate("On the page", "@Auf die Seite"));
    myDropActionCaptions.insert(7, translate("On all inlet pages", "@Auf alle Innen-Seiten"));
    myDropActionCaptions.insert(8, translate("On the item", "@Auf das Element"));
    myDropActionCaptions.insert(9, translate("On all items of this kind",
                                             "@Auf alle Elemente dieser Art"));
    myDropActionCaptions.insert(10, translate("On the image box", "@Auf die Bildbox"));
    myDropActionCaptions.insert(11, translate("On all image frames", "@Auf alle Bildboxen"));
}

QString KpBrowserResource::dropActionCaption(int action)
{
    fillDropActionCaptions();
    return myDropActionCaptions.value(action);
}

void KpBrowserResource::setDropActionDialogTexts(int, QString&, QString&)
{
    // TODO(editor/browsing): the dialog's title and question by browser type.
}

int KpBrowserResource::askDropAction(int, KpGScene*, int, bool, bool)
{
    // TODO(editor/browsing): the drop-action choice dialog.
    qWarning("KpBrowserResource::askDropAction --- WARNING: choosing a drop action is not "
             "available in this build.");
    return 0;
}

void KpBrowserResource::changeDropAction()
{
    // TODO(editor/browsing): asks for a new current action through askDropAction.
    qWarning("KpBrowserResource::changeDropAction --- WARNING: choosing a drop action is not "
             "available in this build.");
}

int KpBrowserResource::concreteDropAction(KpGSceneDragDropEvent* event, KpGScene* scene)
{
    KpComplexProduct* product = scene ? scene->product() : nullptr;
    int action = KpTemplateModel::dropAction(event, product);
    const int type = KpTemplateModel::browserType(event);
    const bool resourceDrop = KpTemplateModel::isBrowserResourceEvent(event);
    if (action == KpTemplateModel::AskUser) {
        const bool background = KpProductPluginFactory::exists() &&
                                KpProductPluginFactory::instance()->shouldHaveBackground();
        if (background && type == KpTemplateModel::none && scene && scene->pageGroup() &&
            !scene->pageGroup()->hasBackground())
            action = KpTemplateModel::SinglePage;
        else
            action = askDropAction(type, scene, 0, true, resourceDrop);
    }
    if (resourceDrop && product)
        emit product->actionDroped(type);
    return action;
}

} // namespace fun_040904
