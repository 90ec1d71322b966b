/*
 * Adds nodes to an XML document held in myDocument. Every node is created by that one document and
 * then hung under a parent the caller passes in; the text and number variants go through the plain
 * buildElement.
 */
#include "KpFlashPreviewXMLBuilder.h"

namespace fun_040904 {

KpFlashPreviewXMLBuilder::KpFlashPreviewXMLBuilder()
    // An empty document that exists (a default QDomDocument is null until its first node).
    : myDocument(QDomDocumentType())
{
}

KpFlashPreviewXMLBuilder::~KpFlashPreviewXMLBuilder() = default;

QDomElement KpFlashPreviewXMLBuilder::buildElement(QDomNode parent, const QString& name)
{
    QDomElement element = myDocument.createElement(name);
    // QDom nodes are handles to shared data, so appending to the by-value parent changes the
    // caller's tree.
    parent.appendChild(element);
    return element;
}

QDomElement KpFlashPreviewXMLBuilder::buildElement(QDomNode parent, const QString& name,
                                                   const QString& text)
{
    QDomElement element = buildElement(parent, name);
    element.appendChild(myDocument.createTextNode(text.isNull() ? QString() : text));
    return element;
}

QDomElement KpFlashPreviewXMLBuilder::buildElement(QDomNode parent, const QString& name,
                                                   const int& value)
{
    return buildElement(parent, name, QString::number(value));
}

void KpFlashPreviewXMLBuilder::addAttribute(QDomElement element, const QString& name,
                                            const QString& value)
{
    QDomAttr attribute = myDocument.createAttribute(name);
    attribute.setValue(value);
    // An attribute of the same name is replaced, so an element never carries it twice.
    element.setAttributeNode(attribute);
}

} // namespace fun_040904
