#ifndef KPCOMCHANGETEXTBOX_H
#define KPCOMCHANGETEXTBOX_H

#include <QtCore/QPointF>
#include <QtGui/QColor>

#include "KpComBase.h"

namespace fun_040904 {

class KpGITextBox;

// Position, text width and (from the edit dialog) content and background of a text box.
// Which side the item stands on tells what the given values are: item first, the new ones
// (made before the change); item last, the old ones (made after a move or resize).
class KpComChangeTextBox : public KpComBase
{
public:
    KpComChangeTextBox(KpGITextBox* item, const QString& html, const QColor& background,
                       bool usesBackground, QUndoCommand* parent = nullptr);
    KpComChangeTextBox(const QPointF& oldPosition, double oldWidth, KpGITextBox* item,
                       QUndoCommand* parent = nullptr);
    KpComChangeTextBox(KpGITextBox* item, const QPointF& newPosition, double newWidth,
                       QUndoCommand* parent = nullptr);
    ~KpComChangeTextBox() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void takeBackground();
    void apply(const QPointF& position, double width, const QString& html,
               const QColor& background, bool usesBackground);

    KpGITextBox* myItem;
    QPointF myOldPosition;
    QPointF myNewPosition;
    double myOldWidth = 0.0;
    double myNewWidth = 0.0;
    bool myContentChanged = false;
    QString myOldHtml;
    QString myNewHtml;
    QColor myOldBackground;
    QColor myNewBackground;
    bool myOldUsesBackground = false;
    bool myNewUsesBackground = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGETEXTBOX_H
