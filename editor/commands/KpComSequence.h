#ifndef KPCOMSEQUENCE_H
#define KPCOMSEQUENCE_H

// Commands made beforehand, run as one step: redo runs them in order, undo in reverse order.
// Lets a list that an item worked out (a picture fit of move, resize, move) become a child of
// a macro that is built before it is pushed.

#include <QtCore/QList>
#include <QtGui/QUndoCommand>

namespace fun_040904 {

class KpComBase;

class KpComSequence : public QUndoCommand
{
public:
    // Takes the commands over.
    KpComSequence(const QList<KpComBase*>& commands, const QString& text,
                  QUndoCommand* parent = nullptr);
    ~KpComSequence() override;

    void redo() override;
    void undo() override;
    int count() const { return int(myCommands.size()); }

private:
    QList<KpComBase*> myCommands;
};

} // namespace fun_040904

#endif // KPCOMSEQUENCE_H
