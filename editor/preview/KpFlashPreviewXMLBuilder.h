#ifndef KPFLASHPREVIEWXMLBUILDER_H
#define KPFLASHPREVIEWXMLBUILDER_H

// The base of the builders of the web preview's XML description: a document and helpers that
// append elements and set attributes. The element names come from the product's XML template
// and from the derived builder.

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace fun_040904 {

class KpFlashPreviewXMLBuilder
{
public:
    KpFlashPreviewXMLBuilder();
    virtual ~KpFlashPreviewXMLBuilder();

    // A new element of the document, appended as the last child of parent.
    QDomElement buildElement(QDomNode parent, const QString& name);
    // The same with a text child (an empty one for a null text).
    QDomElement buildElement(QDomNode parent, const QString& name, const QString& text);
    QDomElement buildElement(QDomNode parent, const QString& name, const int& value);
    void addAttribute(QDomElement element, const QString& name, const QString& value);

    QDomDocument& document() { return myDocument; }

protected:
    QDomDocument myDocument;
    QString myText;
};

} // namespace fun_040904

#endif // KPFLASHPREVIEWXMLBUILDER_H
