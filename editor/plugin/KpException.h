#ifndef KPEXCEPTION_H
#define KPEXCEPTION_H

// The error record of loading and order output. It is never thrown: the code that meets the
// failure stores one as the product's document error, and the plug-in hands its code back to
// the host ("corrupt_document:missing_original", "restart:null_image", ...). Codes beginning
// with "restart:" tell the host that a new attempt may succeed.

#include <QtCore/QString>

namespace fun_040904 {

class KpException
{
public:
    KpException(const QString& code, const QString& message = QString())
        : myCode(code), myMessage(message) {}

    QString code() const { return myCode; }
    QString message() const { return myMessage; }
    bool isRestartable() const { return myCode.startsWith(QLatin1String("restart:")); }

private:
    QString myCode;
    QString myMessage;
};

} // namespace fun_040904

#endif // KPEXCEPTION_H
