/*
 * Switches a text box between two complete stored states, old and new. The three constructors
 * differ in which side they read from the item and which they take from the caller; redo and undo
 * then pass one side to apply. Only the content form sets myContentChanged, so moves and resizes
 * leave the HTML and the background alone.
 */
#include "KpComChangeTextBox.h"

#include "KpGITextBox.h"
#include "KpGScene.h"

namespace fun_040904 {

KpComChangeTextBox::KpComChangeTextBox(KpGITextBox* item, const QString& html,
                                       const QColor& background, bool usesBackground,
                                       QUndoCommand* parent)
    : KpComBase(QStringLiteral("ResizeRect"), parent), myItem(item)
{
    // A content change keeps the geometry, so both sides get the present position and width.
    myOldPosition = myNewPosition = item->pos();
    myOldWidth = myNewWidth = item->textWidth();
    myContentChanged = true;
    myOldHtml = item->toHtml();
    myNewHtml = html;
    myOldBackground = item->backgroundColor();
    myOldUsesBackground = item->usesBackgroundColor();
    myNewBackground = background;
    myNewUsesBackground = usesBackground;
}

KpComChangeTextBox::KpComChangeTextBox(const QPointF& oldPosition, double oldWidth,
                                       KpGITextBox* item, QUndoCommand* parent)
    : KpComBase(QStringLiteral("ResizeRect"), parent), myItem(item)
{
    myOldPosition = oldPosition;
    myOldWidth = oldWidth;
    myNewPosition = item->pos();
    myNewWidth = item->textWidth();
    // The HTML strings stay empty in this form; apply does not use them while myContentChanged is
    // false.
    takeBackground();
}

KpComChangeTextBox::KpComChangeTextBox(KpGITextBox* item, const QPointF& newPosition,
                                       double newWidth, QUndoCommand* parent)
    : KpComBase(QStringLiteral("ResizeRect"), parent), myItem(item)
{
    myOldPosition = item->pos();
    myOldWidth = item->textWidth();
    myNewPosition = newPosition;
    myNewWidth = newWidth;
    takeBackground();
}

KpComChangeTextBox::~KpComChangeTextBox() = default;

void KpComChangeTextBox::takeBackground()
{
    myOldBackground = myNewBackground = myItem->backgroundColor();
    myOldUsesBackground = myNewUsesBackground = myItem->usesBackgroundColor();
}

void KpComChangeTextBox::apply(const QPointF& position, double width, const QString& html,
                               const QColor& background, bool usesBackground)
{
    myItem->setPos(position);
    myItem->setTextWidth(width);
    // Without this check a plain move would replace the text with the empty HTML strings that the
    // geometry constructors leave behind.
    if (myContentChanged) {
        myItem->setBackgroundColor(background);
        myItem->setUsesBackgroundColor(usesBackground);
        myItem->setHtml(html);
    }
    if (KpGScene* scene = myItem->kpgscene())
        scene->contentsChanged();
}

void KpComChangeTextBox::specialRedo()
{
    apply(myNewPosition, myNewWidth, myNewHtml, myNewBackground, myNewUsesBackground);
}

void KpComChangeTextBox::specialUndo()
{
    apply(myOldPosition, myOldWidth, myOldHtml, myOldBackground, myOldUsesBackground);
}

} // namespace fun_040904
