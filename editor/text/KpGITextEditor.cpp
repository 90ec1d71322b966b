#include "KpGITextEditor.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextDocument>

#include "KpFontTools.h"
#include "KpGIText.h"
#include "KpSealedTextDocument.h"
#include "KpTypedText.h"

namespace fun_040904 {

KpGITextEditor::KpGITextEditor(KpGIText* text)
    : QGraphicsTextItem(text->parentItem()), myText(text), myOriginalText(text->text())
{
    static const double factor = KpFontTools::convertPointsPerPoints();
    // Rich text pasted while typing loads no pictures.
    setDocument(new KpSealedTextDocument(this));
    setPos(text->pos());
    setZValue(text->zValue());
    setFont(text->font());
    // The editor's font is in user points: ten times larger drawing covers the stored text.
    setTransform(QTransform::fromScale(factor, factor) * text->transform());
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setPlainText(text->text() == KpGIText::defaultText() ? QString() : text->text());
    setDefaultTextColor(text->brush().color());
    document()->setDocumentMargin(0);
}

KpGITextEditor::~KpGITextEditor() = default;

void KpGITextEditor::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mousePressEvent(event);
}

void KpGITextEditor::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void KpGITextEditor::keyPressEvent(QKeyEvent* event)
{
    // Texts on the cover's spine stay one line.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        myText->fixedOnPage() == 2) {
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void KpGITextEditor::focusOutEvent(QFocusEvent* event)
{
    if (!myIsActive) {
        qWarning("KpGITextEditor::focusOutEvent has been called twice, this should not happen");
        QGraphicsTextItem::focusOutEvent(event);
        return;
    }
    myIsActive = false;
    // Kept as typed: a no-break space stays one.
    const QString typed = KpPLUGIN::typedText(*document());
    myText->closeEditor(typed == myOriginalText ? QString() : typed);
    QGraphicsTextItem::focusOutEvent(event);
}

} // namespace fun_040904
