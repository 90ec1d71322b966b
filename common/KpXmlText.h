#ifndef KPXMLTEXT_H
#define KPXMLTEXT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomNode>

namespace KpPLUGIN {

// The files this program writes and reads back itself hold names from outside: a picture's
// file name and path, a product's title.  A file name may hold characters that an XML 1.0
// document cannot carry (control characters such as U+0001 or U+000B); written as they are,
// the file no longer parses and everything in it is lost.
//
// documentText writes such a text in a form that reads back to the same name: the element
// that holds it gets the attribute escaped="true", and in its text (and its attribute values)
// a backslash is written as "\\" and every character XML cannot carry as "\uXXXX" (its UTF-16
// code in hexadecimal).  A text of white space alone, which the parser would drop, is written
// with every character so.  Texts without such characters are written as they are, so ordinary
// files do not change.  readDocument undoes it, and also reads a file written before, with
// such characters raw in it, back to the same texts.
// Shared by the main library and the editor plug-in.
class KpXmlText
{
public:
    // Whether an XML 1.0 document can carry every character of the text.
    static bool carries(const QString& text);

    // The node serialised with the given indentation; the node itself is not changed.
    static QString documentText(const QDomNode& node, int indent = 1);
    // documentText as UTF-8 bytes.
    static QByteArray documentBytes(const QDomNode& node, int indent = 1);

    // Parses the bytes into the document; false when they are not XML, the document then holding
    // what could be read up to the damaged place.
    static bool readDocument(QDomDocument& document, const QByteArray& bytes,
                             QString* errorMessage = nullptr, int* errorLine = nullptr,
                             int* errorColumn = nullptr);
};

} // namespace KpPLUGIN

#endif // KPXMLTEXT_H
