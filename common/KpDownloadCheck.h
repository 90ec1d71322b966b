#ifndef KPDOWNLOADCHECK_H
#define KPDOWNLOADCHECK_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace KpPLUGIN {

// The rules every download of the program keeps: which addresses may be fetched, which
// redirects may be followed, and how a finished ".part" file replaces its target only once
// its size and check sum are right.  Shared by the main library and the editor plug-in.
class KpDownloadCheck
{
public:
    // https with a host, or http to this computer (127.0.0.0/8, ::1, "localhost").
    static bool isAddressAllowed(const QUrl& url);
    static bool isLoopbackHost(const QString& host);
    // A redirect from `from` to `to`: allowed addresses only, https never becomes http, and a
    // plain-http target only on the same host.
    static bool isRedirectAllowed(const QUrl& from, const QUrl& to);

    // The file a download writes before it is checked.
    static QString partPath(const QString& target);
    // Lower-case hex SHA-256 named by a "#sha256=<hex>" fragment; empty when there is none.
    static QByteArray checksumFromFragment(const QUrl& url);
    // Lower-case hex SHA-256 of a file; empty when it cannot be read.
    static QByteArray sha256OfFile(const QString& path);

    enum Result { Ok, Missing, SizeMismatch, ChecksumMismatch, NotReplaced };
    // Checks partPath(target): exists, `expectedSize` bytes when >= 0, `sha256Hex` when not
    // empty; then renames it over the target.  On any failure the part file is removed and
    // the target stays as it was.
    static Result finish(const QString& target, qint64 expectedSize, const QByteArray& sha256Hex);
};

} // namespace KpPLUGIN

#endif // KPDOWNLOADCHECK_H
