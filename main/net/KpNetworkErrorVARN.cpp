/*
 * Gives the failures of the order-server client their kinds and the rich texts that customers
 * read. The constructor fills the message map through setMessages; after that a raise method may
 * replace the text of one number with a sentence about the case at hand and then record that
 * number. The recorded number later selects both the kind and the stored message. setMessage adds
 * the qt marks and message() takes them off, so text is handled bare in between. A replaced text
 * stays in the map until another one is stored under its number.
 */
#include "KpNetworkErrorVARN.h"

#include <QtCore/QCoreApplication>

#include "KpApplicationConfig.h"
#include "KpMessageBox.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

namespace {

// Counterpart of the class's own tr for the helpers that are not members. Both use the context
// KpNetworkErrorVARN, so a text is looked up in the same place from either; inside member
// functions the name finds the class's version first. Qt returns the source text when it has no
// translation.
QString tr(const char* text)
{
    return QCoreApplication::translate("KpNetworkErrorVARN", text);
}

// Looks up both wordings and leaves the choice to KpTR. The choice is made when the text is built,
// so a stored message does not follow a later change of language.
QString pick(const char* english, const char* german)
{
    return KpTR::TRANSLATE(tr(english), tr(german));
}

// One source for the sentence, because raiseFileUnreadable must restore the same text that
// setMessages stores for 701.
QString fileReadWriteText()
{
    return pick("File could not be read or written.", "@Datei konnte nicht gelesen oder geschrieben werden.");
}

} // namespace

KpNetworkErrorVARN::KpNetworkErrorVARN() : KpNetworkError(0)
{
    // The base constructor cannot reach this override, so the table is filled here. A subclass's
    // override is not reached from here either; a subclass with more messages has to add them in
    // its own constructor.
    KpNetworkErrorVARN::setMessages();
}

KpNetworkErrorVARN::~KpNetworkErrorVARN() = default;

// Sorts by number alone; the message plays no part. Both ends of a range belong to it: 1999 is a
// connection error, 2000 none, 2001 an internal one. A new number therefore gets its kind, and
// with it the heading and icon, from where it lies.
KpNetworkError::ErrorCode KpNetworkErrorVARN::errorType()
{
    const int n = myNumber;
    if (n == 0 || n == MasterDataNotSaved)
        return NoError;
    // Holds the client's numbers from 900 up as well as 1000 plus the runtime's code. The refused
    // order, 919, falls in here too, which is why messageBox has to tell it apart by number.
    if (n >= 900 && n <= 1999)
        return ConnectionError;
    if ((n >= 60000 && n <= 62000) || (n >= 100000 && n <= 102000))
        return ServerSideError;
    // Takes the rest: local failures such as 701, server codes such as 13005 (10000 plus 3005),
    // and negative numbers.
    return InternalError;
}

// Adds a text without displacing one that is there. On a fresh object a call for 900 does nothing,
// while 3400, which the table leaves out, gets the text.
void KpNetworkErrorVARN::setMessageIfEmpty(int number, const QString& text)
{
    if (!myMessages.contains(number))
        setMessage(number, text);
}

// Expects rich text without the qt marks; wrapped text would end up wrapped twice. Names, paths
// and addresses must be escaped by the caller, since a less-than sign or an ampersand in them
// would be read as markup.
void KpNetworkErrorVARN::setMessage(int number, const QString& text)
{
    myMessages.insert(number, QStringLiteral("<qt>") + text + QStringLiteral("</qt>"));
}

QString KpNetworkErrorVARN::message(int number) const
{
    QString text = myMessages.value(number);
    // Nothing is cut unless both marks are there: the opening one has 4 characters, the closing
    // one 5, together 9. A wrapped "abc" has size 12, and mid(4, 3) gives "abc". An unknown number
    // yields an empty string, which fails this test and is returned as it is.
    if (text.startsWith(QLatin1String("<qt>")) && text.endsWith(QLatin1String("</qt>")))
        text = text.mid(4, text.size() - 9);
    return text;
}

// Replaces the general sentence of 915. That sentence does not come back by itself: a later plain
// raise(915) on this object still shows this address until another text is stored.
void KpNetworkErrorVARN::raiseAddressRefused(const QString& address)
{
    // The address goes in after the language is chosen, so one arg serves both wordings. It is
    // escaped because the message is rich text.
    setMessage(AddressRefused,
               KpTR::TRANSLATE(tr("The server address %1 is not allowed. Only secure addresses (https) can be used."),
                               tr("@Die Serveradresse %1 ist nicht erlaubt. Es können nur sichere Adressen (https) "
                                  "verwendet werden."))
                   .arg(KpPLUGIN::KpMessageText::escaped(address)));
    // Comes last, so that the text is in place when the number becomes current.
    raise(AddressRefused);
}

// Extends the table's sentence for 2000 by the folder and a remedy. As errorType gives NoError for
// this number, a caller learns of it from errorNumber, not from errorOccured. The arg at the end
// belongs to the second TRANSLATE alone, so the folder is filled in before the parts are joined.
void KpNetworkErrorVARN::raiseMasterDataNotSaved(const QString& folder)
{
    // The table's sentence first, then why and what to do.
    setMessage(MasterDataNotSaved,
               pick("The program could not save the updated data. Old data will be used next time when you start "
                    "the programm.",
                    "@Das Programm konnte die aktualisierten Daten nicht lokal speichern. Beim nächsten Programmstart "
                    "werden Sie wieder die alten Daten vorfinden.")
                   + QStringLiteral("<br><br>")
                   + KpTR::TRANSLATE(tr("There is not enough free disc space in the data folder %1, or its files "
                                        "could not be written. Please free some disc space on that drive (for "
                                        "example by deleting files you no longer need and emptying the waste "
                                        "basket); the program fetches the updated data again at its next "
                                        "price-list update."),
                                     tr("@Im Datenverzeichnis %1 ist nicht genug Speicherplatz frei, oder seine "
                                        "Dateien konnten nicht geschrieben werden. Bitte schaffen Sie auf diesem "
                                        "Laufwerk Platz (zum Beispiel, indem Sie nicht mehr benötigte Dateien "
                                        "löschen und den Papierkorb leeren); das Programm holt die aktualisierten "
                                        "Daten bei der nächsten Aktualisierung der Preisliste erneut."))
                         .arg(KpPLUGIN::KpMessageText::escaped(folder)));
    raise(MasterDataNotSaved);
}

void KpNetworkErrorVARN::raiseFileMissing(const QString& file, const QString& line)
{
    // The pattern and the arg call below test the same condition and must stay matched: without a
    // line there is just %1 and one name, with a line %1 and %2 and two names. File a.jpg and line
    // Poster give: The file "a.jpg" of Poster was not found.
    const QString pattern =
        line.isEmpty()
            ? pick("The file \"%1\" of the order was not found, so it cannot be sent. The transmission has been "
                   "stopped.",
                   "@Die Datei \"%1\" des Auftrages wurde nicht gefunden und kann deshalb nicht gesendet werden. "
                   "Die Übertragung wurde abgebrochen.")
            : pick("The file \"%1\" of %2 was not found, so it cannot be sent. The transmission has been stopped.",
                   "@Die Datei \"%1\" von %2 wurde nicht gefunden und kann deshalb nicht gesendet werden. Die "
                   "Übertragung wurde abgebrochen.");
    // One pass puts both names in: a "%2" in the file's name stays as it is.
    setMessage(FileUnreadable, line.isEmpty() ? pattern.arg(KpPLUGIN::KpMessageText::escaped(file))
                                              : pattern.arg(KpPLUGIN::KpMessageText::escaped(file),
                                                            KpPLUGIN::KpMessageText::escaped(line)));
    raise(FileUnreadable);
}

void KpNetworkErrorVARN::raisePictureNotSent(const QString& picture, const QString& line,
                                             const QString& reason, const QString& remedy)
{
    // The line is %3 although it stands before %2 in the sentence. Picture and reason thus keep %1
    // and %2 in both patterns, and the one without a line merely lacks the last marker. A
    // translation may move the markers but must keep their numbers.
    const QString pattern =
        line.isEmpty()
            ? pick("The picture \"%1\" of the order cannot be sent. %2 The transmission has been stopped.",
                   "@Das Bild \"%1\" des Auftrages kann nicht gesendet werden. %2 Die Übertragung wurde "
                   "abgebrochen.")
            : pick("The picture \"%1\" of %3 cannot be sent. %2 The transmission has been stopped.",
                   "@Das Bild \"%1\" von %3 kann nicht gesendet werden. %2 Die Übertragung wurde "
                   "abgebrochen.");
    // The arg overload with several strings gives the lowest marker the first argument, the next
    // marker the second, and so on, all in one pass. A picture named a%2.jpg therefore keeps its
    // name, where chained calls would write the reason into it.
    QString text = line.isEmpty() ? pattern.arg(KpPLUGIN::KpMessageText::escaped(picture),
                                                KpPLUGIN::KpMessageText::escaped(reason))
                                  : pattern.arg(KpPLUGIN::KpMessageText::escaped(picture),
                                                KpPLUGIN::KpMessageText::escaped(reason),
                                                KpPLUGIN::KpMessageText::escaped(line));
    // Appended after the markers are filled, so a percent sign in the remedy stays untouched. An
    // empty remedy adds no trailing blank.
    if (!remedy.isEmpty())
        text += QLatin1Char(' ') + KpPLUGIN::KpMessageText::escaped(remedy);
    setMessage(FileUnreadable, text);
    raise(FileUnreadable);
}

// Puts the general sentence back before raising. Without that, an earlier raiseFileMissing or
// raisePictureNotSent on this object would leave its file name in the message of an unrelated
// failure, as all three share 701.
void KpNetworkErrorVARN::raiseFileUnreadable()
{
    setMessage(FileUnreadable, fileReadWriteText());
    raise(FileUnreadable);
}

// Takes finished rich text, wrapped or not, and does not escape it, so names inside it must
// already be escaped. The table of setMessages has no entry for 919; its text is stored here.
void KpNetworkErrorVARN::raiseOrderRefused(const QString& refusal)
{
    QString text = refusal;
    // setMessage adds the marks itself, so existing ones come off first. A wrapped "A" has 10
    // characters, mid(4, 1) leaves "A", and the marks are then added once.
    if (text.startsWith(QLatin1String("<qt>")) && text.endsWith(QLatin1String("</qt>")))
        text = text.mid(4, text.size() - 9);
    setMessage(OrderRefused, text);
    raise(OrderRefused);
}

KpPLUGIN::KpMessageBox* KpNetworkErrorVARN::messageBox(QWidget* parent)
{
    // Goes by the number because the kind of 919 is ConnectionError: the base would use that
    // kind's heading and put the number after the text. The refusal is passed on with its qt
    // marks, as stored.
    if (myNumber != OrderRefused)
        return KpNetworkError::messageBox(parent);
    // Nothing went wrong on the way: the customer is told what to change, without a number.
    return new KpPLUGIN::KpMessageBox(QMessageBox::Warning, KpOrderVARNXMLBuilder::refusalTitle(),
                                      KpPLUGIN::KpMessageText::rich(myMessages.value(OrderRefused)),
                                      QMessageBox::Ok, QMessageBox::Ok);
}

// Can be run again to take over a changed language or download address. A second run overwrites
// the special texts left under 701, 915 and 2000, but it does not empty the map: an entry for a
// number outside the table, such as 919, survives. 3400, 14001 and 14300 have no entry here and
// fall back to the default text of their kind unless one is stored.
void KpNetworkErrorVARN::setMessages()
{
    const QString networkHint = pick("Please check the network configuration of this program in 'Preferences...'.",
                                     "@Bitte überprüfen Sie die Netzwerkeinstellungen dieses Programms im Menü unter "
                                     "'Einstellungen...'.");
    const QString resourcePath = KpPlatformIndependent::addResourcePath(QString());
    const QString fileRW = fileReadWriteText();
    // Shared by 801 and 906, which still differ in kind: errorType makes 801 an internal error and
    // 906 a connection error.
    const QString stopped = pick("You stopped the transmission. Pictures are not ordered",
                                 "@Sie haben die Übertragung des Auftrages abgebrochen. Der Auftrag wurde nicht "
                                 "vollständig übertragen und wird deshalb nicht ausgeführt.");
    const QString noAnswer = pick("The server doesn't answer, please try again later.",
                                  "@Der Server liefert derzeit keine Antwort. Bitte versuchen Sie es später noch einmal.");
    const QString picture = pick("Error at picture transmission", "@Fehler beim Übertragen eines Bildes.");
    const QString cannotProcess = pick("Server can't process this order.", "@Der Auftrag konnte vom Server nicht bearbeitet werden.");

    // Entries are rich text without the qt marks, which the loop below adds, so line breaks and
    // entities as in 16022 are allowed. 800 joins its path outside tr, because the literal alone
    // is the key of the translation. A number entered twice would keep the later text, as QMap
    // holds one value per key.
    const QMap<int, QString> table = {
        { 700, pick("Not enough space left on disk", "@Nicht genügend Speicher") },
        { 701, fileRW },
        { 702, fileRW },
        { 703, pick("A picture of the order changed while it was being sent (its file got shorter), so it could not "
                    "be sent completely.",
                    "@Ein Bild des Auftrages wurde während der Übertragung verändert (seine Datei wurde kürzer) und "
                    "konnte deshalb nicht vollständig gesendet werden.") },
        { 705, pick("File is empty", "@Datei ist leer.") },
        { 800, KpTR::TRANSLATE(tr("File can not be written: ") + resourcePath,
                               tr("@Datei konnte nicht geschrieben werden. Pfad: ") + resourcePath) },
        { 801, stopped },
        { 900, noAnswer },
        { 901, pick("Order transmission failed, order ist defective.",
                    "@Übertragung der Auftragsdaten fehlgeschlagen. Der Auftrag ist fehlerhaft.") },
        { 902, pick("User name and/or passwort not accaepted. Please check your input.",
                    "@Benutzername und/oder Kennwort wurden vom System nicht akzeptiert. Bitte prüfen Sie Ihre eingaben.") },
        { 903, pick("Maintenance work, please try again later.",
                    "@Der Server ist im Moment wegen Wartungsarbeiten nicht verfügbar. Bitte versuchen Sie es später "
                    "noch einmal.") },
        { 904, pick("Wrong user name and/or password or communication problem.",
                    "@Benutzername und/oder Kennwort falsch oder der Server kann im Moment nicht antworten.") },
        { 905, pick("Online payment system refused payment",
                    "@Das System zur Online-Bezahlung hat die Bezahlung abgelehnt.") },
        { 906, stopped },
        { 907, pick("Transmission interrupted, prease try again",
                    "@Die Übertragung konnte nicht vollständig durchgeführt werden und wurde deshalb verworfen. Bitte "
                    "versuchen Sie es noch einmal.") },
        { 910, pick("Downloading plugin failed. The file was empty.",
                    "@Herunterladen des Plugins ist fehlgeschlagen. Es wurde eine leere Datei zurückgeliefert.") },
        { 912, pick("Downloading plugin failed. The file could not be saved. Maybe your disc is full or you are not "
                    "allowed to write in a directory or loading was interrupted.",
                    "@Herunterladen des Plugins ist fehlgeschlagen. Die Datei konnte nicht gespeichert werden. "
                    "Vermutlich ist die Festplatte voll oder ein Verzeichnis nicht beschreibbar oder der Ladevorgang "
                    "wurde unterbrichen.") },
        { 913, pick("Downloading plugin failed. The file could not be installed. Maybe your disc is full or you are "
                    "not allowed to write in a directory.",
                    "@Herunterladen des Plugins ist fehlgeschlagen. Die Datei konnte nicht installiert werden. "
                    "Vermutlich ist die Festplatte voll oder ein Verzeichnis nicht beschreibbar.") },
        { 914, pick("The downloaded file is damaged (its check sum does not match). The previous file is kept.",
                    "@Die heruntergeladene Datei ist beschädigt (ihre Prüfsumme stimmt nicht). Die bisherige Datei "
                    "bleibt erhalten.") },
        { 915, pick("The server address is not allowed. Only secure addresses (https) can be used.",
                    "@Die Serveradresse ist nicht erlaubt. Es können nur sichere Adressen (https) verwendet werden.") },
        { 916, pick("The server sent an incomplete answer. Please try again later.",
                    "@Der Server hat eine unvollständige Antwort gesendet. Bitte versuchen Sie es später noch "
                    "einmal.") },
        { 917, pick("The server named a file that cannot be accepted.",
                    "@Der Server hat einen Dateinamen genannt, der nicht angenommen werden kann.") },
        { 918, pick("The server's answer is too large: it holds more entries than this program can read "
                    "(at most 100000 in one list). Please try again later.",
                    "@Die Antwort des Servers ist zu groß: Sie enthält mehr Einträge, als dieses Programm lesen "
                    "kann (höchstens 100000 in einer Liste). Bitte versuchen Sie es später noch einmal.") },
        { 998, pick("Inicilisation of the network is not possible.", "@Die Initialisierung des Netzwerkes ist nicht möglich.") },
        { 999, pick("Connection was interrupted during data transfer. There could be a problem with your network "
                    "connection. If the problem occures again please use \"report error\" to report the problem.",
                    "@Verbindungsabbruch während der Datenübertragung. Ursache kann ein Problem mit ihrer "
                    "Netzwerkanbindung sein. Bei wiederholtem Auftreten benutzen Sie bitte die Funktion 'Fehler "
                    "Melden...', um das Problem zu schildern.") },
        // 1000 plus the runtime's tag mismatch: the server answered with another element than
        // the operation's answer.
        { 1003, pick("The server sent an answer that this program cannot read. Please try again later.",
                     "@Der Server hat eine Antwort gesendet, die dieses Programm nicht lesen kann. Bitte versuchen "
                     "Sie es später noch einmal.") },
        { 1012, KpTR::TRANSLATE(tr("Server error"), tr("@Fehler auf Seite des Servers.")) + QStringLiteral("<br>") + networkHint },
        { 1020, KpTR::TRANSLATE(tr("No connection."), tr("@Keine Netzverbindung.")) + QStringLiteral("<br>") + networkHint },
        { 1021, networkHint },
        { 1022, pick("Error at ssl-certification", "@Fehler beim SSL-zertifikat.") },
        { 1024, picture },
        { 1025, picture },
        { 1026, noAnswer },
        { 1403, pick("Proxy error", "@Fehler beim Zugriff auf den Server oder ihren Proxy. Zugriff nicht erlaubt.") },
        { 1404, pick("Server error, server is not online at the moment.",
                     "@Fehler auf dem Server. Der Dienst steht im Moment nicht zur Verfügung.") },
        { 1407, pick("No accress to proxy, please check your login and password of the proxy connection and try again.",
                     "@Autorisierungsfehler beim Proxy. Überprüfen Sie Benutzername und Kennwort des Proxy  in den "
                     "Einstellungen.") },
        { 1998, pick("Error while registring user. Please order without registering.",
                     "@Fehler beim der Registrierung. Bestellen ohne Registrierung technisch möglich.") },
        { 1999, pick("Registration error", "@Fehler beim der Registrierung") },
        { 2000, pick("The program could not save the updated data. Old data will be used next time when you start "
                     "the programm.",
                     "@Das Programm konnte die aktualisierten Daten nicht lokal speichern. Beim nächsten Programmstart "
                     "werden Sie wieder die alten Daten vorfinden.") },
        { 6200, pick("Server error. Please try again later.",
                     "@Aufgrund eines Serverfehlers konnten keine Rechnungsdaten ermittelt werden. Bitte setzen Sie "
                     "Ihre Bestellung zu einem spaeteren Zeitpunkt fort.") },
        { 11006, pick("Transferring picture due to communication error not successful.",
                      "@Senden des Bildes aufgrund eines Kommunikationsfehlers fehlgeschlagen.") },
        { 13000, pick("Access denied.", "@Zugriff verweigert.") },
        { 13002, pick("Program too old.", "@Ihre Programmversion ist zu alt.") },
        { 13003, pick("Configuration problem.", "@Konfigurationsfehler (KeyAccount/Customer existiert nicht).") },
        { 13004, pick("Connection already closed.", "@Sie sind bereits vom Server abgemeldet.") },
        { 13005, pick("Session is too old. Please close your program and start your order again.",
                      "@Ihre Sitzung ist zu alt. Bitte beenden Sie das Programm und starten Sie es neu.") },
        { 13007, pick("Saving order failed.", "@Das Anlegen eines neuen Auftrages war nicht erfolgreich.") },
        { 13008, pick("The server currently doesn't accept orders.", "@Der Server kann derzeit keine neuen Aufträge annehmen.") },
        { 13010, pick("You can't order with this program.", "@Dieses Programm kann nicht zur Bildbestellung verwendet werden.") },
        { 13011, pick("Connection to server failed. Please try again later.",
                      "@Verbindungsaufnahme zum Server schlug fehl. Bitte versuchen Sie es später erneut.") },
        { 13200, pick("Voucher can't be used by this user name.", "@Gutschein kann nicht vom angegebenen Benutzer verwendet werden.") },
        { 13201, pick("Voucher does not effect this order", "@Gutschein hat keine Auswirkungen auf Ihre Bestellung") },
        { 13202, pick("Voucher requirements not met.", "@Gutscheinvorraussetzungen nicht erfüllt.") },
        { 13300, pick("Plugin is not available on the server. Please download a newer version of the program.",
                      "@Das Plugin ist auf dem Server nicht verfügbar. Bitte laden Sie sich eine neue Version des "
                      "Programmes herunter.") },
        { 14020, pick("Invalid voucher code.", "@Ungültiger Gutscheincode.") },
        { 14021, pick("Voucher expired.", "@Gutschein ist abgelaufen.") },
        { 14022, pick("Voucher has already been used.", "@Gutschein wurde bereits vollständig benutzt.") },
        { 14023, pick("Unknown voucher code.", "@Unbekannter Gutscheincode.") },
        { 14024, pick("Voucher is not yet valid.", "@Gutschein ist noch nicht gültig.") },
        { 14030, pick("Registration failed.", "@Anmeldung fehlgeschlagen.") },
        { 14040, pick("Can't create voucher.", "@Gutschein konnte nicht erzeugt werden.") },
        { 14050, pick("Voucher was used by a different order.", "@Gutschein wurde inzwischen von einem anderen Auftrag benutzt.") },
        { 15000, pick("The server redirected the connection too often. Please try again later.",
                      "@Der Server hat die Verbindung zu oft umgeleitet. Bitte versuchen Sie es später noch einmal.") },
        { 16010, pick("KeyAccount unknown", "@KeyAccount unknown") },
        { 16011, pick("Program unknown", "@Program unknown") },
        { 16012, pick("Protocolversion unknown", "@Protocolversion unknown") },
        { 16013, pick("Outlet unknown", "@Outlet unknown") },
        { 16014, pick("Service unknown", "@Service unknown") },
        { 16016, pick("Session unknown", "@Session unknown") },
        { 16017, pick("Language unknown", "@Language unknown") },
        { 16018, pick("Country unknown", "@Country unknown") },
        { 16019, pick("Session needs validation", "@Session needs validation") },
        { 16021, pick("Invalid close mode", "@Invalid close mode") },
        { 16022, pick("Order was not tranferred completely, please try again.",
                      "@Der Auftrag wurde nicht vollst&auml;ndig &uuml;bertragen.<br>Bitte versuchen Sie es erneut.") },
        { 16023, pick("Order already closed", "@Order already closed") },
        { 16024, pick("VARNOrderXML already uploaded", "@VARNOrderXML already uploaded") },
        { 16030, pick("VARNOrderXML does not validate against XMLSchema", "@VARNOrderXML does not validate against XMLSchema") },
        { 16031, cannotProcess },
        { 16032, pick("VARNOrderXML contains non-unique filenames", "@VARNOrderXML contains non-unique filenames") },
        { 16050, pick("File doesn't belong to order", "@File doesn't belong to order") },
        { 16051, pick("Bytes value parameter differs from VARNOrderXML", "@Bytes value parameter differs from VARNOrderXML") },
        { 16060, cannotProcess },
        { 16100, pick("This function is only available for registered users.",
                      "@Diese Funktion steht nur angemeldeten Benutzern zur Verfügung") },
        { 16200, pick("Server can't produce bill. Please try again later.",
                      "@Der Server konnte die Rechnung nicht erzeugen. Bitte versuchen Sie es später noch einmal.") },
        { 16800, pick("Service not available.", "@Dienst nicht erreichbar.") },
        { 17000, pick("Payment method not allowed.", "@Diese Bezahlmethode ist nicht möglich.") },
        { 17010, pick("Credit card data incorrect.", "@Die Kreditkartendaten sind nicht korrekt.") },
        { 17020, pick("Payment data incorrect.", "@Die Rechnungsdaten sind nicht korrekt.") },
        { 17030, pick("Bank data incorrect.", "@Die Bankdaten sind nicht korrekt.") },
        { 17099, pick("Payment not accepted.", "@Die Bezahlung wird nicht akzeptiert.") },
        { 18002, pick("Server currently not available, please try again later.",
                      "@Der Server steht im Moment nicht zur Verfügung. Bitte versuchen Sie es später noch einmal.") },
        { 18004, pick("Server currently not available, please try again later.", "@Der Server ist momentan überlastet.") },
        { 18099, pick("Method not yet implemented", "@Method not yet implemented") },
    };
    // Uses setMessage rather than setMessageIfEmpty, so that a second run replaces the texts of
    // the first.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        setMessage(it.key(), it.value());

    // The version messages come wrapped; the download address of this moment goes in.
    const QString download = KpApplicationConfig::instance()->downloadNewVersionURL();
    const QString tooOld =
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt><p>The version of this software is deprecated. Please download a newer "
                               "version</p><p>%1></p></qt>"),
                            tr("@<qt><p>Ihre Version ist veraltet und kann nicht mehr zur Bildbestellung verwendet "
                               "werden. Bitte laden Sie eine aktuelle Version herunter:</p><p>%1</p></qt>")),
            download)
            .text();
    // Inserted directly, since setMessage would put a second pair of marks around this text.
    // Neither 13009 nor 13099 is in the table, so the loop above does not touch them.
    myMessages.insert(13009, tooOld);
    myMessages.insert(13099, tooOld);
}
