#include "KpTextEdit.h"

#include <QtWidgets/QScrollBar>

#include "KpSealedTextDocument.h"

namespace fun_040904 {

KpTextEdit::KpTextEdit(const QString& html) : QTextEdit(nullptr)
{
    // The document is sealed before the text arrives: its pictures are never loaded.
    setDocument(new KpSealedTextDocument(this));
    setHtml(html);
}

KpTextEdit::~KpTextEdit() = default;

QSize KpTextEdit::sizeHint() const
{
    QSize size = QTextEdit::sizeHint();
    if (lineWrapMode() == FixedPixelWidth)
        size.setWidth(lineWrapColumnOrWidth() + verticalScrollBar()->sizeHint().width() + 5);
    size.setHeight(150);
    return size;
}

void KpTextEdit::selectAllIfEmpty()
{
    if (!textCursor().hasSelection())
        selectAll();
}

} // namespace fun_040904
