/*
 * Undo step that swaps a text item between two complete stored strings.
 */
#ifndef KPCOMCHANGETEXT_H
#define KPCOMCHANGETEXT_H

#include <QtCore/QString>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIText;

class KpComChangeText : public KpComBase
{
public:
    // value is the old text; the new one is read from item, which must not be null.
    KpComChangeText(KpGIText* item, const QString& value, QUndoCommand* parent = nullptr);
    ~KpComChangeText() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(const QString& value);

    KpGIText* myItem;
    QString myRedoValue;
    QString myUndoValue;
};

} // namespace fun_040904

#endif // KPCOMCHANGETEXT_H
