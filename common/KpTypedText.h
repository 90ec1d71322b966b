#ifndef KPTYPEDTEXT_H
#define KPTYPEDTEXT_H

#include <QtCore/QString>

class QTextDocument;

namespace KpPLUGIN {

// The text a customer typed or pasted into a text field, character for character.  The plain
// text a Qt text document hands out turns every no-break space (U+00A0) into a plain space, so
// a text box of no-break spaces, or "10\u00a0kg" kept on one line, would be stored and printed
// other than typed.  This one keeps every character; only the document's paragraph and line
// breaks (and the marks of frames in it) become '\n', as in the plain text.
// Shared by the main library and the editor plug-in.
QString typedText(const QTextDocument& document);

} // namespace KpPLUGIN

#endif // KPTYPEDTEXT_H
