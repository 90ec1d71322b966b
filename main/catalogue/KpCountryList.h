#ifndef KPCOUNTRYLIST_H
#define KPCOUNTRYLIST_H

#include <QMap>
#include <QString>
#include <QStringList>

class KpNetworking;

// The countries the lab serves: display name -> ISO code, read from "countrylist.xml".
//
// Read on first use from the data root's configuration folder, or from the installation's
// resources when the user settings do not exist yet (the country choice at start-up).
// The table always equals the last file read; a missing or malformed file gives no entries.
class KpCountryList
{
public:
    static KpCountryList* instance();

    // All country names in ascending order.
    QStringList toQStringList() const;
    // ISO code of the name (exact, case-sensitive); empty text when unknown.
    QString isoCode(const QString& name) const;
    // Name of the ISO code: the first name in ascending order with that code; empty when none.
    QString country(const QString& isoCode) const;
    // The text of the file's "resource" element (names the shared country-choice scope).
    QString resource() const;

    // Asks the networking object for the country list; on success re-reads the file.
    bool updateViaNet(KpNetworking* networking);

    // Forgets the list so that the next instance() reads anew (tests only).
    static void resetInstance();

    // name -> ISO code, process-wide.
    static QMap<QString, QString> countries;

private:
    KpCountryList();
    void read();

    QString myResource;
    static KpCountryList* theInstance;
};

#endif // KPCOUNTRYLIST_H
