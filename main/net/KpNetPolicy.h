#ifndef KPNETPOLICY_H
#define KPNETPOLICY_H

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

// The client's rules for what it takes from the lab's servers and what it sends them, in one
// place for every networking operation:
// - addresses: https (certificate and host name verified), plain http only to this computer;
// - service addresses from a relocator, a redirect or a server list: hosts of the configured
//   addresses or of the configuration element "allowedserverhosts" only, and never a secure
//   address turned into a plain one;
// - file names named by a server: one path segment;
// - server texts shown as rich text: escaped;
// - return codes: a non-negative leading decimal number, else the answer is incomplete.
class KpNetPolicy
{
public:
    // Whether a request may go to the address.
    static bool isAddressAllowed(const QString& address);

    // Hosts a server may send the client to: those of the four configured service addresses
    // and of the relocator, plus the entries of "allowedserverhosts" (separated by blanks or
    // commas; an entry starting with "." allows every host of that domain).
    static QStringList allowedHosts();
    static bool isHostAllowed(const QString& host);
    // Whether `candidate` may replace the service address `previous`: allowed address and host,
    // and https stays https.
    static bool acceptServiceAddress(const QString& previous, const QString& candidate);

    // A file name from a server: one path segment ("..", ".", "a/b", "a\\b", control
    // characters and the empty name are refused).
    static bool isBareFileName(const QString& name);

    // Server text for rich text (markup shown as text).
    static QString serverText(const QString& text);

    // One value of the client description: "%" → "%25", "&" → "%26".
    static QString escapeClientValue(const QString& value);

    // The platform id the lab's server knows this program by: configuration element
    // "serverplatform", default "linux".
    static QString platformId();

    // The leading decimal number of a return code's ID.  False for a missing or empty ID, one
    // that does not begin with a digit, and a negative number.
    static bool parseReturnCode(const char* id, int* number);
    // The leading decimal number of a text (an optional "-" included); 0 when there is none.
    static int leadingInteger(const QString& text);

private:
    KpNetPolicy() = delete;
};

#endif // KPNETPOLICY_H
