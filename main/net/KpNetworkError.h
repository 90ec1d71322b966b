#ifndef KPNETWORKERROR_H
#define KPNETWORKERROR_H

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace KpPLUGIN {
class KpMessageBox;
}

// The error object of a networking object: it keeps the number of the last failure until a
// caller clears it, and turns that number into a kind, a bilingual text and a message box.
// Texts are rich text: "<qt>message</qt> [number]".
class KpNetworkError : public QObject
{
    Q_OBJECT

public:
    // The kind of an error; selects the default text, the heading and the icon.
    enum ErrorCode {
        NoError = 0,
        FatalError = 1,
        InternalError = 2,
        InputError = 3,
        ServerSideError = 4,
        ConnectionError = 5,
        TemporaryError = 6
    };

    explicit KpNetworkError(int number);
    ~KpNetworkError() override;

    virtual ErrorCode errorType() = 0;
    // Fills the default text of every kind.
    virtual void setDefaultMessages();
    // Fills the message table; the base has none.
    virtual void setMessages();
    // The message of the number (or the kind's default text) followed by " [number]".
    virtual QString errorString();
    // Records the number; nothing else happens.
    virtual void raise(int number);
    virtual int errorNumber();
    // Decided by the kind, not by the number: 2000 is no error.
    virtual bool errorOccured();
    virtual void clear();
    // Replaces the default text of a kind, unchanged (the caller wraps it).
    virtual void setErrorMessage(ErrorCode kind, const QString& text);
    // A new box of the current error (heading and icon of its kind, the text as informative
    // text, one Ok button); the caller runs and deletes it.  The box takes the active window
    // as its parent; `parent` is not used.
    virtual KpPLUGIN::KpMessageBox* messageBox(QWidget* parent);

    // Heading of a kind's message box (kind 0's for unknown kinds), and whether its icon is
    // the critical one (else the warning).
    static QString heading(int kind);
    static bool criticalIcon(int kind);

protected:
    int myNumber;
    QMap<int, QString> myDefaultTexts;
    QMap<int, QString> myMessages;
};

#endif // KPNETWORKERROR_H
