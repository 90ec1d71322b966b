#ifndef KPXMLBUILDER_H
#define KPXMLBUILDER_H

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

// Element builders and the writing of a DOM node into a file of the configuration folder.
// The order writer and the master-data download build their documents with it.
class KpXMLBuilder
{
public:
    virtual ~KpXMLBuilder();

    // Writes the node into the file of that name in the data root's configuration folder,
    // indented by one space per level. The file is replaced as a whole only when everything
    // was written; false (and the old file untouched) otherwise.
    virtual bool writeXML(QDomNode& node, QString fileName);

    // Appends an element of that name to the parent and answers it.
    virtual QDomElement buildInnermostElement(QDomDocument document, QDomNode parent,
                                              const QString& name);
    // As above, with one text child holding the text (a null text gives an empty text child).
    // The element is always written.
    virtual QDomElement buildInnermostElement(QDomDocument document, QDomNode parent,
                                              const QString& name, const QString& text);
    // As above, with the integer in decimal.
    virtual QDomElement buildInnermostElement(QDomDocument document, QDomNode parent,
                                              const QString& name, int value);

    // Writes the node into the file at that path (the work of writeXML); false when the file
    // could not be written completely.
    static bool writeNodeToPath(const QDomNode& node, const QString& path);
};

#endif // KPXMLBUILDER_H
