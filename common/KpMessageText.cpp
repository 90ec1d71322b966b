#include "KpMessageText.h"

#include <QtGui/QTextDocument>

namespace KpPLUGIN {

namespace {

// The value of an ASCII digit, -1 for any other character.
int asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

} // namespace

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
        case 0x2028:
        case 0x2029:
            // Rich text folds these into a space, even written as references; text that keeps
            // its white space keeps them.
            out += QStringLiteral("<span style=\"white-space:pre-wrap\">&#%1;</span>").arg(c.unicode());
            break;
        case 0x85:
            // The character itself, not a reference: rich text reads a reference from 128 to
            // 159 as the character of the Windows code page (133 becomes an ellipsis).
            out += QLatin1String("<span style=\"white-space:pre-wrap\">") + c
                   + QLatin1String("</span>");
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

QString KpMessageText::menuText(const QString& value)
{
    QString out = value;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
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
        // Only the digits 0 to 9 count: another script's digit (a translation may hold one) is
        // text, as a "%" before a letter is.
        const int first = i + 1 < length ? asciiDigit(pattern.at(i + 1)) : -1;
        if (c != QLatin1Char('%') || first <= 0) {
            out += c;
            continue;
        }
        int number = first;
        qsizetype used = 1;
        const int second = i + 2 < length ? asciiDigit(pattern.at(i + 2)) : -1;
        if (second >= 0) {
            const int two = number * 10 + second;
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
