/*
 * Turns DOM trees into text and bytes and hands them to a whole-file writer. writeXML only
 * resolves a file name to a path; writeNodeToPath serialises the node, filters the result through
 * xmlText and encodes it in memory before the path is touched. The element builders change the
 * tree and filter nothing, so a forbidden character stays in the tree until it is serialised.
 */
#include "KpXMLBuilder.h"
#include "KpWholeFile.h"

#include <QtCore/QStringConverter>
#include <QtCore/QTextStream>
#include <QtXml/QDomProcessingInstruction>

#include "KpConfig.h"

KpXMLBuilder::~KpXMLBuilder() = default;

bool KpXMLBuilder::writeXML(QDomNode& node, QString fileName)
{
    return writeNodeToPath(node, KpConfig::instance()->addConfigPath(fileName));
}

namespace {

// The encoding that the document's XML declaration names; UTF-8 without a declaration or
// for an encoding the toolkit cannot write.
QStringConverter::Encoding declaredEncoding(const QDomNode& node)
{
    // Only a document node can hold the declaration, so an element written on its own goes out as
    // UTF-8.
    if (!node.isDocument())
        return QStringConverter::Utf8;
    const QDomNode first = node.firstChild();
    if (!first.isProcessingInstruction() || first.nodeName() != QLatin1String("xml"))
        return QStringConverter::Utf8;
    const QString data = first.toProcessingInstruction().data();
    const int at = data.indexOf(QLatin1String("encoding"));
    if (at < 0)
        return QStringConverter::Utf8;
    int quote = -1;
    // The search starts at the word encoding, which passes over the quotes around a version value
    // before it. For version="1.0" encoding='UTF-8' it stops at the single quote, and the closing
    // quote must then be of the same kind.
    for (int i = at; i < data.size(); ++i) {
        if (data.at(i) == QLatin1Char('"') || data.at(i) == QLatin1Char('\'')) {
            quote = i;
            break;
        }
    }
    if (quote < 0)
        return QStringConverter::Utf8;
    const int end = data.indexOf(data.at(quote), quote + 1);
    if (end < 0)
        return QStringConverter::Utf8;
    const QString name = data.mid(quote + 1, end - quote - 1);
    const auto encoding = QStringConverter::encodingForName(name.toLatin1().constData());
    return encoding ? *encoding : QStringConverter::Utf8;
}

} // namespace

QString KpXMLBuilder::xmlText(const QString& text)
{
    QString clean(QLatin1String("")); // never null: an element always gets its text child
    clean.reserve(text.size());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole, and ++i steps over its second half. U+1F600 is stored as
        // D83D DE00; the range test below would drop both halves, since it leaves out D800 to
        // DFFF. A lone half does reach that test and is dropped there.
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
                             || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            clean += c;
    }
    return clean;
}

QString KpXMLBuilder::xmlDocumentText(const QDomNode& node, int indent)
{
    // The characters can only stand in texts, attribute values, comments and processing
    // instructions (names and markup are the program's own), so leaving them out of the
    // serialised text is leaving them out of those.
    QString text;
    {
        QTextStream stream(&text);
        node.save(stream, indent);
    }
    return xmlText(text);
}

bool KpXMLBuilder::writeNodeToPath(const QDomNode& node, const QString& path)
{
    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        // Must come before the first write, so that the bytes agree with the encoding the
        // declaration names.
        stream.setEncoding(declaredEncoding(node));
        stream << xmlDocumentText(node);
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            return false;
    }
    return KpPLUGIN::writeWholeFile(path, bytes);
}

// QDom objects are handles to shared nodes: although document and parent are passed by value, the
// new element appears in the caller's tree.
QDomElement KpXMLBuilder::buildInnermostElement(QDomDocument document, QDomNode parent,
                                                const QString& name)
{
    QDomElement element = document.createElement(name);
    parent.appendChild(element);
    return element;
}

QDomElement KpXMLBuilder::buildInnermostElement(QDomDocument document, QDomNode parent,
                                                const QString& name, const QString& text)
{
    QDomElement element = buildInnermostElement(document, parent, name);
    element.appendChild(document.createTextNode(text.isNull() ? QString(QLatin1String("")) : text));
    return element;
}

QDomElement KpXMLBuilder::buildInnermostElement(QDomDocument document, QDomNode parent,
                                                const QString& name, int value)
{
    return buildInnermostElement(document, parent, name, QString::number(value));
}
