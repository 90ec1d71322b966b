#include "KpMessageText.h"

#include <QtGui/QTextDocument>

namespace KpPLUGIN {

KpMessageText::KpMessageText(const QString& text)
    : myText(text)
    , myRich(readsAsRich(text))
{
}

KpMessageText::KpMessageText(const char* text)
    : KpMessageText(QString::fromUtf8(text))
{
}

KpMessageText KpMessageText::plain(const QString& text)
{
    KpMessageText message;
    message.myText = text;
    return message;
}

KpMessageText KpMessageText::rich(const QString& text)
{
    KpMessageText message;
    message.myText = text;
    message.myRich = true;
    return message;
}

QString KpMessageText::autoText() const
{
    if (myRich || !readsAsRich(myText))
        return myText;
    return QStringLiteral("<qt>") + escaped(myText) + QStringLiteral("</qt>");
}

bool KpMessageText::readsAsRich(const QString& text)
{
    return Qt::mightBeRichText(text);
}

QString KpMessageText::escaped(const QString& value)
{
    QString out;
    out.reserve(value.size() + value.size() / 4);
    bool afterSpace = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\n':
            out += QLatin1String("<br>");
            break;
        case '\t':
        case '\v':
        case '\f':
        case '\r':
        case 0x85:
        case 0x2028:
        case 0x2029:
            // Rich text folds these into a space, even written as references; text that keeps
            // its white space keeps them.
            out += QStringLiteral("<span style=\"white-space:pre-wrap\">&#%1;</span>").arg(c.unicode());
            break;
        case ' ':
            // Rich text folds a run of spaces into one and drops them at the ends of a line.
            out += afterSpace || i + 1 == value.size() || value.at(i + 1) == QLatin1Char('\n')
                       ? QStringLiteral("&nbsp;")
                       : QStringLiteral(" ");
            break;
        default:
            out += c;
        }
        afterSpace = c == QLatin1Char(' ') || c == QLatin1Char('\n');
    }
    return out;
}

KpMessageText KpMessageText::fill(const QString& pattern, const QStringList& values)
{
    QList<Part> parts;
    parts.reserve(values.size());
    for (const QString& value : values)
        parts.append(part(value));
    return fillParts(pattern, parts);
}

KpMessageText KpMessageText::fillParts(const QString& pattern, const QList<Part>& values)
{
    KpMessageText message;
    message.myRich = readsAsRich(pattern);
    QString& out = message.myText;
    out.reserve(pattern.size());
    const qsizetype length = pattern.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= length || !pattern.at(i + 1).isDigit()
            || pattern.at(i + 1) == QLatin1Char('0')) {
            out += c;
            continue;
        }
        int number = pattern.at(i + 1).digitValue();
        qsizetype used = 1;
        if (i + 2 < length && pattern.at(i + 2).isDigit()) {
            const int two = number * 10 + pattern.at(i + 2).digitValue();
            if (two <= values.size()) {
                number = two;
                used = 2;
            }
        }
        if (number > values.size()) {
            out += c;
            continue;
        }
        const Part& value = values.at(number - 1);
        out += message.myRich && !value.rich ? escaped(value.text) : value.text;
        i += used;
    }
    return message;
}

} // namespace KpPLUGIN
