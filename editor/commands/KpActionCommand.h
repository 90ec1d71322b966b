#ifndef KPACTIONCOMMAND_H
#define KPACTIONCOMMAND_H

// The actions of the editor's delete menu: each removes one kind of element from the whole
// product (backgrounds, frames and shadows, pictures of image boxes). chooseAction lets the
// user pick one, asks it for its undo commands and pushes them as one undo step.
//
//   KpActionCommand::chooseAction(text, {new KpActionCommandRemoveBackgrounds(product), ...},
//                                 *product.undoStack());

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QGraphicsItem;
class QUndoStack;

namespace fun_040904 {

class KpComBase;
class KpComplexProduct;

class KpActionCommand
{
public:
    KpActionCommand(KpComplexProduct& product, const QString& name);
    virtual ~KpActionCommand();

    // Scans the product and answers new commands (the caller takes them over); shows the
    // outcome to the user, so it is called only once the user chose this action.
    virtual QList<KpComBase*> createCommands() = 0;

    QString name() const { return myName; }

    // Lets the user choose one of the actions in a modal dialog with the text and pushes the
    // chosen action's commands between one macro with an empty text. Takes the actions over
    // and deletes all of them before it returns. Answers whether anything was pushed.
    static bool chooseAction(const QString& text, QList<KpActionCommand*> actions,
                             QUndoStack& stack);

protected:
    // What a child item of a page group is to an action.
    enum Verdict { notACandidate, removable, fixed };

    // Runs the scheme all actions share: every direct child of every page group, in page
    // order, is judged; each removable one gets a command (made by judge, appended), each
    // fixed one is counted. Then the outcome is shown: the first text when some could not be
    // removed; the second when nothing is removed, else the third with %0 the count.
    QList<KpComBase*> scan(
        const std::function<Verdict(QGraphicsItem*, QList<KpComBase*>&)>& judge,
        const char* cannotEnglish, const char* cannotGerman, const char* noneEnglish,
        const char* noneGerman, const char* doneEnglish, const char* doneGerman);

    KpComplexProduct& myProduct;
    QString myName;
};

// Removes every background that may be removed.
class KpActionCommandRemoveBackgrounds : public KpActionCommand
{
public:
    explicit KpActionCommandRemoveBackgrounds(KpComplexProduct& product);
    QList<KpComBase*> createCommands() override;
};

// Removes every frame and shadow of framed items that may be edited.
class KpActionCommandRemoveFrames : public KpActionCommand
{
public:
    explicit KpActionCommandRemoveFrames(KpComplexProduct& product);
    QList<KpComBase*> createCommands() override;
};

// Empties every image box (not the backgrounds) whose picture may be removed.
class KpActionCommandRemoveImageContent : public KpActionCommand
{
public:
    explicit KpActionCommandRemoveImageContent(KpComplexProduct& product);
    QList<KpComBase*> createCommands() override;
};

} // namespace fun_040904

#endif // KPACTIONCOMMAND_H
