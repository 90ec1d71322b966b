#ifndef KPMESSAGETEXT_H
#define KPMESSAGETEXT_H

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KpPLUGIN {

// The one way messages are put together from a fixed text and values from outside (file
// names, titles, product names, paths), and the form a message box shows them in.
//
// Every "%1", "%2", ... of the fixed text is replaced in a single pass, so a value that itself
// holds "%1" or "%2" is shown as it stands and is never substituted a second time (which a
// chain of QString::arg calls does).
//
// Whether the message is plain or rich text is decided by the fixed text alone, before any
// value is put in: a plain text stays plain whatever a value holds (a file named
// "<b>x</b>.jpg" is shown with its brackets), a rich text gets its values escaped, with line
// breaks of a value as "<br>", so each value reads exactly as it stands.  A message made here
// may itself be a value of another: a rich one is then taken as the markup it is.
//
// Shared by the main library and the editor plug-in.
class KpMessageText
{
public:
    KpMessageText() = default;
    // A finished text without values from outside (a constant, or a text whose values were put
    // in already in the form it needs): rich when it reads as rich text, else plain.
    KpMessageText(const QString& text);
    KpMessageText(const char* text);

    // A finished text shown as plain text whatever it holds (values from outside joined to
    // plain texts).
    static KpMessageText plain(const QString& text);
    // A finished text shown as rich text whatever it reads like (a rich message taken apart and
    // put together again).
    static KpMessageText rich(const QString& text);

    // The pattern with "%n" replaced by the n-th value (counting from 1); a marker without a
    // value stays as it is.  "%10" and above are read as two digits when there are that many
    // values.
    static KpMessageText fill(const QString& pattern, const QStringList& values);

    template <typename... Values>
    static KpMessageText fill(const QString& pattern, Values... values)
    {
        return fillParts(pattern, QList<Part>{part(values)...});
    }

    const QString& text() const { return myText; }
    bool isRich() const { return myRich; }
    bool isEmpty() const { return myText.isEmpty(); }

    // The text for a place that decides by itself whether a text is rich: a label or a progress
    // dialog's label left in its automatic format, a tool tip.  A plain text that such a place
    // would take for rich text comes in the rich form that shows it as it stands; any other
    // text comes as it is.
    QString autoText() const;

    // True when the toolkit's labels would take the text for rich text.
    static bool readsAsRich(const QString& text);
    // A value from outside as rich text shows it: escaped, line breaks as "<br>", runs of
    // spaces kept.
    static QString escaped(const QString& value);
    // A value from outside as a menu entry or a button shows it: "&" doubled, so that it is not
    // taken for the mark of a shortcut.
    static QString menuText(const QString& value);

private:
    struct Part
    {
        QString text;
        bool rich = false;
    };

    static KpMessageText fillParts(const QString& pattern, const QList<Part>& values);

    static Part part(const KpMessageText& value) { return {value.text(), value.isRich()}; }
    static Part part(const QString& value) { return {value, false}; }
    static Part part(const char* value) { return {QString::fromUtf8(value), false}; }
    static Part part(QLatin1String value) { return {QString(value), false}; }
    static Part part(QChar value) { return {QString(value), false}; }
    static Part part(int value) { return {QString::number(value), false}; }
    static Part part(unsigned value) { return {QString::number(value), false}; }
    static Part part(long value) { return {QString::number(value), false}; }
    static Part part(unsigned long value) { return {QString::number(value), false}; }
    static Part part(long long value) { return {QString::number(value), false}; }
    static Part part(unsigned long long value) { return {QString::number(value), false}; }

    QString myText;
    bool myRich = false;
};

} // namespace KpPLUGIN

#endif // KPMESSAGETEXT_H
