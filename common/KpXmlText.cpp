#include "KpXmlText.h"

#include <QtCore/QTextStream>
#include <QtXml/QDomElement>
#include <QtXml/QDomNamedNodeMap>

namespace KpPLUGIN {

namespace {

const char* const markerName = "escaped";

bool allowed(ushort u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
           || (u >= 0xE000 && u <= 0xFFFD);
}

// Every character the text holds, as XML 1.0 sees it: a surrogate pair is one character.
template <typename Visit>
void forEachUnit(const QString& text, Visit visit)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            visit(c, true);
            visit(text.at(++i), true);
            continue;
        }
        visit(c, allowed(c.unicode()));
    }
}

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    forEachUnit(text, [&out](QChar c, bool ok) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (ok)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    });
    return out;
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString unescaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < length) {
            if (text.at(i + 1) == QLatin1Char('\\')) {
                out += c;
                ++i;
                continue;
            }
            if (text.at(i + 1) == QLatin1Char('u') && i + 5 < length) {
                int value = 0;
                bool ok = true;
                for (int k = 2; k < 6 && ok; ++k) {
                    const int digit = hexValue(text.at(i + k));
                    ok = digit >= 0;
                    value = value * 16 + digit;
                }
                if (ok) {
                    out += QChar(ushort(value));
                    i += 5;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

bool isText(const QDomNode& node)
{
    return node.isText() || node.isCDATASection();
}

// A text of white space alone (a file named " .jpg" has the title " ", a text box holds only a
// no-break space): the parser drops such a text as the white space between elements, and it
// counts every Unicode space as white space (U+00A0, U+2000 to U+200A, U+3000 ...), not only
// the ASCII ones.  Such a text is written with every character escaped.
bool isBlank(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString escapedText(const QString& text)
{
    if (!isBlank(text))
        return escaped(text);
    QString out;
    for (const QChar c : text)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

// Marks and escapes every element of the (copied) tree that holds a text XML cannot carry.
void escapeTree(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        QDomElement element = child.toElement();
        bool needed = false;
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count() && !needed; ++i)
            needed = !KpXmlText::carries(attributes.item(i).nodeValue());
        for (QDomNode t = element.firstChild(); !t.isNull() && !needed; t = t.nextSibling())
            needed = isText(t) && (!KpXmlText::carries(t.nodeValue()) || isBlank(t.nodeValue()));
        if (needed) {
            for (int i = 0; i < attributes.count(); ++i) {
                QDomNode attribute = attributes.item(i);
                attribute.setNodeValue(escaped(attribute.nodeValue()));
            }
            for (QDomNode t = element.firstChild(); !t.isNull(); t = t.nextSibling()) {
                if (isText(t))
                    t.setNodeValue(escapedText(t.nodeValue()));
            }
            element.setAttribute(QString::fromLatin1(markerName), QStringLiteral("true"));
        }
        escapeTree(element);
    }
}

// Turns the stand-ins of a file written raw back into the characters they stand for.
void restoreTree(QDomNode node, QChar standIn)
{
    auto restore = [standIn](const QString& text) {
        QString out = text;
        for (QChar& c : out) {
            const int offset = int(c.unicode()) - int(standIn.unicode());
            if (offset >= 0 && offset < 0x22)
                c = QChar(ushort(offset < 0x20 ? offset : 0xFFFE + (offset - 0x20)));
        }
        return out;
    };
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (isText(child))
            child.setNodeValue(restore(child.nodeValue()));
        if (!child.isElement())
            continue;
        const QDomNamedNodeMap attributes = child.toElement().attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            QDomNode attribute = attributes.item(i);
            attribute.setNodeValue(restore(attribute.nodeValue()));
        }
        restoreTree(child, standIn);
    }
}

// Reads the marks of documentText back.
void unescapeTree(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        QDomElement element = child.toElement();
        if (element.attribute(QString::fromLatin1(markerName)) == QLatin1String("true")) {
            element.removeAttribute(QString::fromLatin1(markerName));
            const QDomNamedNodeMap attributes = element.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                QDomNode attribute = attributes.item(i);
                attribute.setNodeValue(unescaped(attribute.nodeValue()));
            }
            for (QDomNode t = element.firstChild(); !t.isNull(); t = t.nextSibling()) {
                if (isText(t))
                    t.setNodeValue(unescaped(t.nodeValue()));
            }
        }
        unescapeTree(element);
    }
}

} // namespace

bool KpXmlText::carries(const QString& text)
{
    bool all = true;
    forEachUnit(text, [&all](QChar, bool ok) { all = all && ok; });
    return all;
}

QString KpXmlText::documentText(const QDomNode& node, int indent)
{
    QDomNode copy = node.cloneNode(true);
    escapeTree(copy);
    QString text;
    QTextStream stream(&text);
    copy.save(stream, indent);
    stream.flush();
    return text;
}

QByteArray KpXmlText::documentBytes(const QDomNode& node, int indent)
{
    return documentText(node, indent).toUtf8();
}

bool KpXmlText::readDocument(QDomDocument& document, const QByteArray& bytes,
                             QString* errorMessage, int* errorLine, int* errorColumn)
{
    if (document.setContent(bytes, errorMessage, errorLine, errorColumn)) {
        unescapeTree(document);
        return true;
    }
    // A failed parse leaves what could be read up to the damaged place (a damaged product is
    // rebuilt from it); a read of the raw characters below replaces it only when it succeeds.
    // A file written before its texts were escaped: the characters XML cannot carry stand
    // raw in it.  Each is replaced by a private-use character the file does not hold, the
    // text is parsed, and the stand-ins are turned back.
    QString text = QString::fromUtf8(bytes);
    bool raw = false;
    for (const QChar c : std::as_const(text)) {
        const ushort u = c.unicode();
        if (u < 0x20 ? !allowed(u) : u >= 0xFFFE) {
            raw = true;
            break;
        }
    }
    if (!raw)
        return false;
    ushort base = 0xE000;
    for (; base + 0x22 <= 0xF8FF; base += 0x22) {
        bool free = true;
        for (const QChar c : std::as_const(text)) {
            if (c.unicode() >= base && c.unicode() < base + 0x22) {
                free = false;
                break;
            }
        }
        if (free)
            break;
    }
    if (base + 0x22 > 0xF8FF)
        return false;
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && !allowed(u))
            c = QChar(ushort(base + u));
        else if (u >= 0xFFFE)
            c = QChar(ushort(base + 0x20 + (u - 0xFFFE)));
    }
    QDomDocument parsed;
    if (!parsed.setContent(text, errorMessage, errorLine, errorColumn))
        return false;
    restoreTree(parsed, QChar(base));
    unescapeTree(parsed);
    document = parsed;
    return true;
}

} // namespace KpPLUGIN
