#include "KpXMLBuilder.h"

#include <QtCore/QSaveFile>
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

bool KpXMLBuilder::writeNodeToPath(const QDomNode& node, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QTextStream stream(&file);
        stream.setEncoding(declaredEncoding(node));
        node.save(stream, 1);
        stream.flush();
        if (stream.status() != QTextStream::Ok) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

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
