#ifndef KPCREDITCARDS_H
#define KPCREDITCARDS_H

#include <QMap>
#include <QString>
#include <QStringList>

class KpNetworking;

// The card types the lab accepts: display name -> card ID, read from "creditcardtypes.xml".
//
// A file that cannot be opened gives the built-in pair "VISA" (ID "VISA") and "Mastercard"
// (ID "MAST"); a malformed one gives nothing.  A refresh reads into the existing table, so a
// type once read stays offered until the program ends.
class KpCreditCards
{
public:
    static KpCreditCards* instance();

    // All card-type names in ascending order.
    QStringList toQStringList() const;
    // The card ID of the card-type name (exact match).  An empty or unknown name gives the
    // empty text: no card is ever sent under a brand the customer did not choose.
    QString brand(const QString& name) const;

    // Asks the networking object for the card types; on success reads the file again.
    bool updateViaNet(KpNetworking* networking);

    // Forgets the table so that the next instance() reads anew (tests only).
    static void resetInstance();

    // name -> card ID, process-wide.
    static QMap<QString, QString> creditcards;

private:
    KpCreditCards();
    void read();

    static KpCreditCards* theInstance;
};

#endif // KPCREDITCARDS_H
