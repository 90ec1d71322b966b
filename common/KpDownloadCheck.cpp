/*
 * Decides which addresses a download may use and turns a finished part file into its target. A
 * redirect must first pass the address rule, which itself falls back on the loopback test for
 * plain http. The file half works on the name partPath gives, so the data must be written there
 * and flushed before finish measures and hashes it. Nothing is kept between calls.
 */
#include "KpDownloadCheck.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QHostAddress>

#include "KpOnDemandLibraries.h"

#include <cstdio>

namespace KpPLUGIN {

bool KpDownloadCheck::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A numeric address needs Qt Network; without it only the name counts.
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Network))
        return false;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool KpDownloadCheck::isAddressAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool KpDownloadCheck::isRedirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!isAddressAllowed(to))
        return false;
    const bool fromSecure = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool toSecure = to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (fromSecure && !toSecure)
        return false;
    return toSecure || from.host().compare(to.host(), Qt::CaseInsensitive) == 0;
}

QString KpDownloadCheck::partPath(const QString& target)
{
    return target + QLatin1String(".part");
}

QByteArray KpDownloadCheck::checksumFromFragment(const QUrl& url)
{
    const QString fragment = url.fragment();
    const QString key = QStringLiteral("sha256=");
    if (!fragment.startsWith(key, Qt::CaseInsensitive))
        return QByteArray();
    return fragment.mid(key.size()).trimmed().toLower().toLatin1();
}

QByteArray KpDownloadCheck::sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the device in pieces up to its end, so a large file is not held in memory; false means
    // reading failed.
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

KpDownloadCheck::Result KpDownloadCheck::finish(const QString& target, qint64 expectedSize, const QByteArray& sha256Hex)
{
    const QString part = partPath(target);
    const QFileInfo info(part);
    // The first failing condition ends the chain: hashing waits until the size fits, and the
    // rename, itself the last condition, runs only after the checks. An unreadable part hashes to
    // an empty value and so counts as ChecksumMismatch.
    Result result = Ok;
    if (!info.isFile())
        result = Missing;
    else if (expectedSize >= 0 && info.size() != expectedSize)
        result = SizeMismatch;
    else if (!sha256Hex.isEmpty() && sha256OfFile(part) != sha256Hex.toLower())
        result = ChecksumMismatch;
    else if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        result = NotReplaced;
    if (result != Ok) {
        qWarning() << "KpDownloadCheck::finish --- WARNING: download of" << target << "not taken, reason" << result;
        QFile::remove(part);
    }
    return result;
}

} // namespace KpPLUGIN
