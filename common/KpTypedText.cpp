#include "KpTypedText.h"

#include <QtGui/QTextDocument>

namespace KpPLUGIN {

QString typedText(const QTextDocument& document)
{
    QString text = document.toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xfdd0: // beginning of a frame
        case 0xfdd1: // end of a frame
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace KpPLUGIN
