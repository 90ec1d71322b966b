#ifndef KPMESSAGETEXT_H
#define KPMESSAGETEXT_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KpPLUGIN {

// The one way messages are put together from a fixed text and values from outside (file
// names, titles, product names, paths): every "%1", "%2", ... of the text is replaced in a
// single pass, so a value that itself holds "%1" or "%2" is shown as it stands and is never
// substituted a second time (which a chain of QString::arg calls does).
// Shared by the main library and the editor plug-in.
class KpMessageText
{
public:
    // The pattern with "%n" replaced by the n-th value (counting from 1); a marker without a
    // value stays as it is.  "%10" and above are read as two digits when there are that many
    // values.
    static QString fill(const QString& pattern, const QStringList& values);

    template <typename... Values>
    static QString fill(const QString& pattern, Values... values)
    {
        return fill(pattern, QStringList{text(values)...});
    }

private:
    static QString text(const QString& value) { return value; }
    static QString text(const char* value) { return QString::fromUtf8(value); }
    static QString text(QLatin1String value) { return QString(value); }
    static QString text(int value) { return QString::number(value); }
    static QString text(unsigned value) { return QString::number(value); }
    static QString text(long value) { return QString::number(value); }
    static QString text(unsigned long value) { return QString::number(value); }
    static QString text(long long value) { return QString::number(value); }
    static QString text(unsigned long long value) { return QString::number(value); }
};

} // namespace KpPLUGIN

#endif // KPMESSAGETEXT_H
