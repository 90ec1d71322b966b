#ifndef KPXMLBUILDER_H
#define KPXMLBUILDER_H

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

// Element builders and the writing of a DOM node into a file of the configuration folder.
// The order writer and the master-data download build their documents with it.
//
// Texts from outside (the lab's server, the customer's typing) may hold characters that an XML
// 1.0 document cannot carry; a file holding one does not parse any more.  Every document this
// class turns into text (xmlDocumentText, writeNodeToPath, writeXML) leaves them out, by the
// one rule of xmlText; the program's other files of such texts (the customer record, the
// carts, the texts fetched from the lab) use the same rule.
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

    // The text without the characters XML 1.0 does not allow (control characters other than
    // tab, line feed and carriage return, lone surrogates, U+FFFE and U+FFFF); everything else
    // stays as it is.  Never null.
    static QString xmlText(const QString& text);
    // The node serialised with the given indentation, through xmlText.
    static QString xmlDocumentText(const QDomNode& node, int indent = 1);
};

#endif // KPXMLBUILDER_H
