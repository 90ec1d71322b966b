/*
 * Collects undo commands that strip one kind of element from the whole product and runs the dialog
 * in which the user picks the kind. chooseAction calls createCommands on the picked action only;
 * the action hands scan a judging function and its message texts, and scan walks the pages,
 * reports the outcome and returns the commands. Creating a command changes nothing yet: the
 * removals happen when chooseAction pushes the commands on the undo stack. Each scan therefore
 * sees the product as it was before the first removal.
 */
#include "KpActionCommand.h"

#include "KpComBase.h"
#include "KpComChangeFrame.h"
#include "KpComChangeImgContent.h"
#include "KpComDeleteItem.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpFrame.h"
#include "KpGIBase.h"
#include "KpGIFrame.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpProductPluginFacade.h"

#include "KpMessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QUndoStack>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("KpActionCommand");

// A notice with Ok as its only button; there is no answer to evaluate.
void tell(QMessageBox::Icon icon, const QString& text)
{
    KpPLUGIN::KpMessageBox::msgBox(icon, text, QString(), QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

// Only a reference to the product is kept, so the product has to outlive the action.
KpActionCommand::KpActionCommand(KpComplexProduct& product, const QString& name)
    : myProduct(product), myName(name)
{
}

KpActionCommand::~KpActionCommand() {}

bool KpActionCommand::chooseAction(const QString& text, QList<KpActionCommand*> actions,
                                   QUndoStack& stack)
{
    QDialog dialog;
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(text, &dialog));
    layout->addSpacing(5);
    auto* group = new QButtonGroup(&dialog);
    group->setExclusive(true);
    QList<QRadioButton*> buttons;
    for (KpActionCommand* action : actions) {
        // A null action still gets a button, with an empty caption. This keeps the button list
        // parallel to the action list, and the index found below relies on that.
        auto* button = new QRadioButton(action ? action->name() : QString(), &dialog);
        group->addButton(button);
        layout->addWidget(button);
        buttons << button;
    }
    // With the first button checked in an exclusive group there is always a choice, unless the
    // list of actions is empty.
    if (!buttons.isEmpty())
        buttons.first()->setChecked(true);
    auto* box = new QDialogButtonBox(&dialog);
    // The button box takes ownership of the buttons, and the dialog on the stack owns the box, so
    // nothing here is deleted by hand.
    box->addButton(new QPushButton(tr2("OK", "@OK")), QDialogButtonBox::AcceptRole);
    box->addButton(new QPushButton(tr2("Cancel", "@Abbrechen")), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);

    bool pushed = false;
    if (KpDialogs::exec(&dialog) == QDialog::Accepted) {
        // The cast holds because only radio buttons were added to the group. With no checked
        // button the search is for null and gives -1, which leads to a null action and to no
        // commands.
        const int chosen = buttons.indexOf(static_cast<QRadioButton*>(group->checkedButton()));
        KpActionCommand* action = chosen >= 0 ? actions.at(chosen) : nullptr;
        const QList<KpComBase*> commands = action ? action->createCommands()
                                                  : QList<KpComBase*>();
        // No macro is opened for an empty list, as it would leave an undo step that does nothing.
        // The user has already been told by scan that there was nothing to remove.
        if (commands.isEmpty()) {
            qDebug() << "Empty command.";
        } else {
            // Pushing runs a command at once and gives it to the stack. The macro makes one undo
            // step of them all, so a single undo brings back every removed element.
            stack.beginMacro(QString());
            for (KpComBase* command : commands)
                stack.push(command);
            stack.endMacro();
            pushed = true;
        }
    }
    // Reached on every path, also after Cancel, as the actions belong to this method. The pushed
    // commands are the stack's by now and are not affected.
    qDeleteAll(actions);
    return pushed;
}

// The judge both classifies an item and appends its command, so the size of the list is the number
// shown at the end. With 3 removable and 1 fixed item the user sees the warning first and then the
// message with 3; with only fixed items, two warnings appear. All messages come before the
// commands are run.
QList<KpComBase*> KpActionCommand::scan(
    const std::function<Verdict(QGraphicsItem*, QList<KpComBase*>&)>& judge,
    const char* cannotEnglish, const char* cannotGerman, const char* noneEnglish,
    const char* noneGerman, const char* doneEnglish, const char* doneGerman)
{
    QList<KpComBase*> commands;
    int refused = 0;
    for (KpGIPageGroup* pageGroup : myProduct.pageGroupList()) {
        if (!pageGroup)
            continue;
        const QList<QGraphicsItem*> children = pageGroup->childItems();
        // Items nested deeper than the page group's direct children are not judged.
        for (QGraphicsItem* child : children)
            if (judge(child, commands) == fixed)
                ++refused;
    }
    // The texts arrive as plain literals, because QT_TRANSLATE_NOOP only marks them for
    // extraction; the lookup happens here, when a message is really shown.
    if (refused > 0)
        tell(QMessageBox::Warning, tr2(cannotEnglish, cannotGerman));
    if (commands.isEmpty())
        tell(QMessageBox::Warning, tr2(noneEnglish, noneGerman));
    else
        tell(QMessageBox::Information, tr2(doneEnglish, doneGerman)
                                           .replace(QLatin1String("%0"),
                                                    QString::number(commands.size())));
    return commands;
}

// --- backgrounds ---------------------------------------------------------------------------

KpActionCommandRemoveBackgrounds::KpActionCommandRemoveBackgrounds(KpComplexProduct& product)
    : KpActionCommand(product, tr2("Remove all Backgrounds", "@Alle Hintergründe entfernen"))
{
}

// The order of the tests matters: an item that is no background must drop out before isRemovable
// is asked, or every other fixed item would count as a background that cannot be removed.
QList<KpComBase*> KpActionCommandRemoveBackgrounds::createCommands()
{
    return scan(
        [](QGraphicsItem* child, QList<KpComBase*>& commands) {
            KpGIBase* item = KpGIBase::toKpGIBase(child, false);
            if (!item || !item->isBackground())
                return notACandidate;
            if (!item->isRemovable())
                return fixed;
            commands << new KpComDeleteItem(item);
            return removable;
        },
        QT_TRANSLATE_NOOP("KpActionCommand", "There are backgrounds you cannot remove."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@Es gibt nicht entfernbare Hintergründe."),
        QT_TRANSLATE_NOOP("KpActionCommand", "There is no background to remove."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@Es gibt keine zu entfernenden Hintergründe."),
        QT_TRANSLATE_NOOP("KpActionCommand", "%0 backgrounds are removed."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@%0 Hintergründe werden entfernt."));
}

// --- frames and shadows --------------------------------------------------------------------

KpActionCommandRemoveFrames::KpActionCommandRemoveFrames(KpComplexProduct& product)
    : KpActionCommand(product, tr2("Remove all Frames and Shadows",
                                   "@Alle Rahmen und Schatten entfernen"))
{
}

QList<KpComBase*> KpActionCommandRemoveFrames::createCommands()
{
    return scan(
        [](QGraphicsItem* child, QList<KpComBase*>& commands) {
            KpGIFrame* item = KpGIFrame::toKpGIFrame(child);
            // A frame object that is null in itself counts as no frame. Without this test, such
            // items would get commands without effect and raise the number shown to the user.
            if (!item || !item->frame() || item->frame()->isNull())
                return notACandidate;
            if (!item->canEditFrame())
                return fixed;
            // The null pointer stands for the new frame: the item stays and only loses its frame.
            commands << new KpComChangeFrame(item, nullptr);
            return removable;
        },
        QT_TRANSLATE_NOOP("KpActionCommand", "There are frames or shadows you cannot remove."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@Es gibt nicht entfernbare Rahmen oder Schatten."),
        QT_TRANSLATE_NOOP("KpActionCommand", "There is no frame nor shadow to remove."),
        QT_TRANSLATE_NOOP("KpActionCommand",
                          "@Es gibt keine zu entfernenden Rahmen oder Schatten."),
        QT_TRANSLATE_NOOP("KpActionCommand", "%0 frames and shadows are removed."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@%0 Rahmen und Schatten werden entfernt."));
}

// --- pictures of image boxes ---------------------------------------------------------------

KpActionCommandRemoveImageContent::KpActionCommandRemoveImageContent(KpComplexProduct& product)
    : KpActionCommand(product, tr2("Remove all Images from Image Boxes",
                                   "@Alle Bilder aus Bildboxen entfernen"))
{
}

QList<KpComBase*> KpActionCommandRemoveImageContent::createCommands()
{
    return scan(
        [](QGraphicsItem* child, QList<KpComBase*>& commands) {
            // The exact type is compared before the static_cast, which is valid only after this
            // test. An item that reports another type is passed over.
            if (!child || child->type() != KpGIImg::Type)
                return notACandidate;
            auto* box = static_cast<KpGIImg*>(child);
            // A background is left to the action for backgrounds, and an empty box has nothing to
            // remove, so neither counts as fixed.
            if (box->isBackground() || !box->imgContent())
                return notACandidate;
            // It is the picture that is asked, not the box: a box that must stay can still be
            // emptied if its picture is removable.
            if (!box->imgContent()->isRemovable())
                return fixed;
            commands << new KpComChangeImgContent(box, nullptr, false);
            return removable;
        },
        QT_TRANSLATE_NOOP("KpActionCommand", "There are images you cannot remove."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@Es gibt nicht entfernbare Bilder."),
        QT_TRANSLATE_NOOP("KpActionCommand", "There is no image to remove from a box."),
        QT_TRANSLATE_NOOP("KpActionCommand",
                          "@Es gibt keine zu entfernenden Bilder aus Bildboxen."),
        QT_TRANSLATE_NOOP("KpActionCommand", "%0 images are removed from boxes."),
        QT_TRANSLATE_NOOP("KpActionCommand", "@%0 Bilder werden aus Bildboxen entfernt."));
}

} // namespace fun_040904
