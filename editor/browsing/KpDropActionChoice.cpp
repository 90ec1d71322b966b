// The drop-action captions, the drop-action dialog and the action of a drop.
//
// The dialog offers the actions a kind has for the product (for a drop only those that make
// sense on the scene); the answer may become the kind's default. In server mode it takes the
// preselected action by itself.

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLayoutWidget.h"
#include "KpMessageBox.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

// Captions by action number, shared by all panels and filled on the first request by
// fillDropActionCaptions. The keys are the action numbers that
// KpTemplateModel::possibleDropActions hands out.
QHash<int, QString> KpBrowserResource::myDropActionCaptions;

namespace {

const KpEditorTexts translate("KpBrowserResource");

} // namespace

void KpBrowserResource::fillDropActionCaptions()
{
    // A filled table is kept as it is, so the wording chosen for action 2 below stays what it was
    // at the first call.
    if (!myDropActionCaptions.isEmpty())
        return;
    // The factory is asked for its instance only once it is known to exist; without one, the
    // caption that speaks of this page is used.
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
    // An action without an entry gives an empty caption.
    return myDropActionCaptions.value(action);
}

// Replaces both texts for the known kinds. For any other kind the references stay untouched, so
// the caller must fill in general texts beforehand, as askDropAction does.
void KpBrowserResource::setDropActionDialogTexts(int browserType, QString& title,
                                                 QString& question)
{
    switch (browserType) {
    case KpTemplateModel::none:
        title = translate("Insert image", "@Bild einfügen");
        question = translate("How do you want to insert the image?",
                             "@Wie soll das Bild eingefügt werden?");
        break;
    case KpTemplateModel::pagetemplates:
        title = translate("Use page template", "@Seitenvorlage verwenden");
        question = translate("Where do you want to use the page template?",
                             "@Wo soll die Seitenvorlage verwendet werden?");
        break;
    case KpTemplateModel::backgrounds:
        title = translate("Insert background", "@Hintergrund einfügen");
        question = translate("Where do you want to insert the background image?",
                             "@Wie soll das Hintergrundbild verwendet werden?");
        break;
    case KpTemplateModel::masks:
        title = translate("Insert mask", "@Maske einfügen");
        question = translate("Where do you want to apply the mask?",
                             "@Wo möchten Sie die Maske verwenden?");
        break;
    case KpTemplateModel::frames:
        title = translate("Insert frame", "@Rahmen einfügen");
        question = translate("Where do you want to apply the frame?",
                             "@Wo soll der Rahmen verwendet werden?");
        break;
    case KpTemplateModel::colors:
        title = translate("Insert background", "@Hintergrund einfügen");
        question = translate("Where do you want to apply the background color?",
                             "@Wie soll die Hintergrundfarbe verwendet werden?");
        break;
    case KpTemplateModel::cliparts:
        title = translate("Insert clipart", "@Clipart einfügen");
        question = translate("Where do you want to insert the clipart?",
                             "@Wo soll die Clipart verwendet werden?");
        break;
    case KpTemplateModel::filters:
        title = translate("Insert filter", "@Filter einfügen");
        question = translate("Where do you want to apply the image filter?",
                             "@Wo soll der Bild-Filter verwendet werden?");
        break;
    case KpTemplateModel::collages:
        title = translate("Insert collage", "@Collage einfügen");
        question = translate("Where do you want to apply the collage?",
                             "@Wo möchten Sie die Collage verwenden?");
        break;
    case KpTemplateModel::dicetemplates:
        title = translate("Use automatic layout", "@Automatisches Layout verwenden");
        question = translate("Where do you want to use the automatic layout?",
                             "@Wo soll das automatische Layout verwendet werden?");
        break;
    default:
        break;
    }
}

// Starts from the actions the product allows and, for a drop, strips those that make no sense on
// this scene. Without a scene there is no product, and possibleDropActions then answers with
// NoAction alone.
QList<int> KpBrowserResource::offeredDropActions(int browserType, const KpGScene* scene,
                                                 bool forDrop)
{
    QList<int> actions =
        KpTemplateModel::possibleDropActions(browserType, scene ? scene->product() : nullptr);
    // When a default is being chosen the list stays whole, including AskUser, because "Always ask"
    // is a valid default there.
    if (!forDrop)
        return actions;
    const bool twoPages = scene && scene->pageList().size() > 1;
    const bool cover = scene && scene->pageGroup()
                       && scene->pageGroup()->layoutType() == KpGIPageGroup::cover;
    QList<int> offered;
    for (int action : qAsConst(actions)) {
        // A drop needs a concrete action, so AskUser goes; a page group action needs at least two
        // pages in the scene, and a cover does not offer the action for all similar pages. For
        // example, a page template in a product of three groups has AskUser, SinglePageOrPageGroup
        // and AllSimilarPagesOrPagegroups; on the cover only SinglePageOrPageGroup is left, and
        // askDropAction returns it without a dialog.
        if (action == KpTemplateModel::AskUser
            || (action == KpTemplateModel::PageGroup && !twoPages)
            || (action == KpTemplateModel::AllSimilarPagesOrPagegroups && cover))
            continue;
        offered << action;
    }
    return offered;
}

// Builds the dialog from the offered actions and returns the chosen action number, or 0 when the
// dialog is cancelled. `forDrop` narrows the actions and leaves out the choice between a new
// default and a single use; `resourceDrop` adds the "Save as default" check box. changeDropAction
// passes false for both, concreteDropAction passes true for `forDrop`.
int KpBrowserResource::askDropAction(int browserType, KpGScene* scene, int preselected,
                                     bool forDrop, bool resourceDrop)
{
    KpComplexProduct* product = scene ? scene->product() : nullptr;
    // General texts that stay in place when setDropActionDialogTexts does not know the kind.
    QString title = translate("Drop Action", "@Drop Aktion");
    QString question = translate("What do you want to do?", "@Was möchten Sie machen?");
    setDropActionDialogTexts(browserType, title, question);
    const QList<int> offered = offeredDropActions(browserType, scene, forDrop);
    // A drop with one possible action needs no question.
    if (forDrop && offered.size() == 1)
        return offered.first();

    // The dialog lives on the stack and is parent to the widgets and button groups below, so they
    // remain readable after it closes and go away when this method returns.
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("dropActionDialog"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(question, &dialog));
    auto* actionBox = new QGroupBox(&dialog);
    auto* actionLayout = new QVBoxLayout(actionBox);
    auto* actions = new QButtonGroup(&dialog);
    actions->setExclusive(true);
    for (int action : offered) {
        auto* button = new QRadioButton(dropActionCaption(action), actionBox);
        button->setObjectName(QStringLiteral("dropAction%1").arg(action));
        // The action number serves as the button's id, which lets the preselection find its button
        // and checkedId give back the action directly.
        actions->addButton(button, action);
        actionLayout->addWidget(button);
    }
    // A preselected action that is not on offer falls back to the first button, so something is
    // checked whenever at least one action is offered.
    if (QAbstractButton* chosen = actions->button(preselected))
        chosen->setChecked(true);
    else if (!actions->buttons().isEmpty())
        actions->buttons().first()->setChecked(true);
    layout->addWidget(actionBox);

    // Stays null unless the check box is made; the test after the dialog relies on this, and
    // likewise for newDefault.
    QCheckBox* saveAsDefault = nullptr;
    if (resourceDrop) {
        saveAsDefault = new QCheckBox(translate("Save as default", "@Als Voreinstellung speichern"),
                                      &dialog);
        saveAsDefault->setObjectName(QStringLiteral("saveAsDefault"));
        layout->addWidget(saveAsDefault);
    }
    QRadioButton* newDefault = nullptr;
    if (!forDrop) {
        auto* defaultBox = new QGroupBox(&dialog);
        auto* defaultLayout = new QVBoxLayout(defaultBox);
        // This group is separate from that of the actions, so choosing how long the answer holds
        // does not uncheck the action.
        auto* choice = new QButtonGroup(&dialog);
        choice->setExclusive(true);
        newDefault = new QRadioButton(
            translate("Save as new default", "@Als neue Voreinstellung speichern"), defaultBox);
        newDefault->setObjectName(QStringLiteral("saveAsNewDefault"));
        auto* once = new QRadioButton(
            translate("Use only for one drop action", "@Nur für eine Dropaktion anwenden"),
            defaultBox);
        once->setObjectName(QStringLiteral("useOnce"));
        choice->addButton(newDefault);
        choice->addButton(once);
        // Confirming without touching this box therefore makes the answer the new default; the
        // user has to pick the other button to avoid that.
        newDefault->setChecked(true);
        defaultLayout->addWidget(newDefault);
        defaultLayout->addWidget(once);
        layout->addWidget(defaultBox);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* accept = buttons->addButton(
        forDrop ? translate("OK", "@OK") : translate("Confirm", "@Übernehmen"),
        QDialogButtonBox::AcceptRole);
    accept->setDefault(true);
    buttons->addButton(translate("Cancel", "@Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);

    // The timer can fire only once an event loop runs, that is, after the dialog has been started;
    // accepting it before then would not end a later exec. With the dialog as context object, the
    // timer does nothing once the dialog is gone.
    if (KpPLUGIN::KpMessageBox::inDeamonMode())
        QTimer::singleShot(1, &dialog, &QDialog::accept);
    // Cancelling returns before the signal below, so no default is changed.
    if (KpDialogs::exec(&dialog) != QDialog::Accepted)
        return 0;
    // checkedId is -1 when no button is checked, as with an empty list of actions; this turns it
    // into 0, which callers treat like a cancelled dialog.
    const int answer = qMax(0, actions->checkedId());
    // The default is not stored here: the product's signal carries the kind and the answer to
    // whoever is connected. Without a product the answer is still returned, just not announced.
    if (product && ((saveAsDefault && saveAsDefault->isChecked())
                    || (newDefault && newDefault->isChecked())))
        emit product->dropActionChanged(browserType, answer);
    return answer;
}

// Lets the user pick the action for the panel's coming drags, with the current one preselected.
// The scene is needed because the possible actions depend on its product.
void KpBrowserResource::changeDropAction()
{
    KpGScene* scene = myLayoutWidget ? myLayoutWidget->getCurrentScene() : nullptr;
    if (!scene)
        return;
    const int action =
        askDropAction(myModel->browserType(), scene, myModel->currentDropAction(), false, false);
    // Applies to both choices in the dialog, new default or single use; 0 keeps the current
    // action.
    if (action != 0)
        setCurrentDropAction(action);
}

// Settles what a drop does: the action carried by the drag, or the one derived from its kind, is
// taken as it is unless it is AskUser. Only then is the user asked, or the background shortcut
// used. The result may be 0 when the user cancels.
int KpBrowserResource::concreteDropAction(KpGSceneDragDropEvent* event, KpGScene* scene)
{
    KpComplexProduct* product = scene ? scene->product() : nullptr;
    int action = KpTemplateModel::dropAction(event, product);
    const int type = KpTemplateModel::browserType(event);
    const bool resourceDrop = KpTemplateModel::isBrowserResourceEvent(event);
    if (action == KpTemplateModel::AskUser) {
        const bool background = KpProductPluginFactory::exists() &&
                                KpProductPluginFactory::instance()->shouldHaveBackground();
        // A plain image, with no resource kind, dropped on a page group that still lacks its
        // background becomes the background without a question, provided the product should have
        // one. Once there is a background, the same drop brings up the dialog.
        if (background && type == KpTemplateModel::none && scene && scene->pageGroup() &&
            !scene->pageGroup()->hasBackground())
            action = KpTemplateModel::SinglePage;
        else
            action = askDropAction(type, scene, 0, true, resourceDrop);
    }
    // Sent for resource drops only, after any question has been answered and whatever the outcome,
    // so a cancelled dialog is reported as well.
    if (resourceDrop && product)
        emit product->actionDroped(type);
    return action;
}

} // namespace fun_040904
