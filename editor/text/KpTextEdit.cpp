#include "KpTextEdit.h"

#include <QtWidgets/QScrollBar>

namespace fun_040904 {

KpTextEdit::KpTextEdit(const QString& html) : QTextEdit(html, nullptr) {}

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
