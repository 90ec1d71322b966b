/*
 * Keeps the number of the current network error and turns it into text, a heading and a message
 * box for the user. raise() and clear() only change that number; errorType() derives the kind from
 * it whenever the kind is needed. The text is looked up by number first and by kind second, so a
 * specific message wins over the general one for its kind. The object holds one error at a time
 * and does not announce a change, so callers have to ask errorOccured() after an operation.
 */
#include "KpNetworkError.h"

#include <QtCore/QCoreApplication>

#include "KpMessageBox.h"
#include "KpTR.h"

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("KpNetworkError", text);
}

} // namespace

KpNetworkError::KpNetworkError(int number) : QObject(nullptr), myNumber(number)
{
    // A virtual call from a constructor never reaches a subclass, so the class is named outright.
    // Texts that a subclass adds or replaces have to be set after this constructor has run.
    KpNetworkError::setDefaultMessages();
}

KpNetworkError::~KpNetworkError() = default;

void KpNetworkError::setDefaultMessages()
{
    const QString bugReport = tr("Error, please fill out the bugreport and send it to our email address.");
    const struct
    {
        ErrorCode kind;
        QString english;
        QString german;
    } texts[] = {
        { NoError, QString(), tr("@") },
        { ServerSideError, tr("Server error, please try again later."),
          tr("@Fehler auf dem Server. Bitte versuchen Sie es später erneut.") },
        { InputError, tr("Please check your entries for validity and completeness."),
          tr("@Ihre Eingaben sind fehlerhaft oder unvollständig. Bitte überpüfen Sie Ihre Eingaben.") },
        { InternalError, bugReport,
          tr("@Es ist ein interner Programmfehler aufgetreten. Bitte füllen Sie den Bugreport aus und übermitteln "
             "den Bugrepoprt an uns, damit wir diesen Fehler schnellstmöglich beheben.") },
        { FatalError, bugReport,
          tr("@Unbehebbarer Fehler. Bitte füllen Sie den Bugreport aus und übermitteln den Bugrepoprt an uns, damit "
             "wir diesen Fehler schnellstmöglich beheben.") },
        { TemporaryError, tr("Error in communicating with the server, please try again later"),
          tr("@Es hat einen Fehler in der Kommunikation mit dem Server gegeben. Bitte versuchen Sie es später noch "
             "einmal.") },
        { ConnectionError, tr("No access to server, please check your internet connection and try again."),
          tr("@Keine Verbindung zum Server. Bitte überprüfen Sie Ihre Internetverbindung und versuchen Sie es "
             "erneut.") },
    };
    // The language is chosen here, once, and the finished text is stored. After a language change
    // the stored texts stay as they are until this method runs again, while heading() chooses on
    // each call.
    for (const auto& t : texts)
        setErrorMessage(t.kind, QStringLiteral("<qt>") + KpTR::TRANSLATE(t.english, t.german) + QStringLiteral("</qt>"));
}

void KpNetworkError::setMessages() {}

QString KpNetworkError::errorString()
{
    // With number 7 and no entry for 7 in myMessages, the result is the default text of its kind
    // followed by " [7]". The number lets a report name the exact error even when the text is
    // general.
    const QString text = myMessages.contains(myNumber) ? myMessages.value(myNumber)
                                                       : myDefaultTexts.value(errorType());
    return text + QStringLiteral(" [") + QString::number(myNumber) + QStringLiteral("]");
}

void KpNetworkError::raise(int number)
{
    // A second error replaces the first; no earlier number is kept.
    myNumber = number;
}

int KpNetworkError::errorNumber()
{
    return myNumber;
}

bool KpNetworkError::errorOccured()
{
    return errorType() != NoError;
}

void KpNetworkError::clear()
{
    // Messages stay in place; only the number is reset.
    myNumber = 0;
}

void KpNetworkError::setErrorMessage(ErrorCode kind, const QString& text)
{
    myDefaultTexts.insert(kind, text);
}

QString KpNetworkError::heading(int kind)
{
    switch (kind) {
    case FatalError:
        return KpTR::TRANSLATE(tr("An error occoured."), tr("@Ein Fehler ist aufgetreten."));
    case InternalError:
        return KpTR::TRANSLATE(tr("Error."), tr("@Fehler."));
    case InputError:
        return KpTR::TRANSLATE(tr("Wrong input."), tr("@Falsche Eingabe."));
    case ServerSideError:
        return KpTR::TRANSLATE(tr("Warning."), tr("@Warnung."));
    case ConnectionError:
        return KpTR::TRANSLATE(tr("Network error"), tr("@Netzwerkfehler"));
    case TemporaryError:
        return KpTR::TRANSLATE(tr("Temporary error"), tr("@Temporärer Fehler"));
    default:
        return KpTR::TRANSLATE(tr("An error occoured"), tr("@Ein Fehler ist aufgetreten"));
    }
}

bool KpNetworkError::criticalIcon(int kind)
{
    // This compares positions in ErrorCode, so reordering the enum or adding a kind between
    // InputError and TemporaryError changes which icon is shown.
    return kind < InputError || kind > TemporaryError;
}

KpPLUGIN::KpMessageBox* KpNetworkError::messageBox(QWidget*)
{
    const int kind = errorType();
    // The widget argument is not used and the new box gets no parent from here. The text is built
    // now, so a later clear() does not alter it.
    return new KpPLUGIN::KpMessageBox(criticalIcon(kind) ? QMessageBox::Critical : QMessageBox::Warning,
                                      heading(kind), errorString(), QMessageBox::Ok, QMessageBox::Ok);
}
