/*
 * Decides which addresses, hosts and file names the client accepts, and converts text and numbers
 * that pass between client and server. acceptServiceAddress() is the widest check: it combines the
 * address rule, the host list and the rule that https is kept. The host list is built from the
 * configuration again for every host check, so no list is kept between calls. A failed check gives
 * false without any message.
 */
#include "KpNetPolicy.h"

#include <QtCore/QRegularExpression>

#include "KpApplicationConfig.h"
#include "KpDownloadCheck.h"

bool KpNetPolicy::isAddressAllowed(const QString& address)
{
    // Strict parsing leaves the QUrl empty for a malformed address instead of repairing it, so a
    // mistyped address is not checked in a corrected form.
    return KpPLUGIN::KpDownloadCheck::isAddressAllowed(QUrl(address, QUrl::StrictMode));
}

QStringList KpNetPolicy::allowedHosts()
{
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    QStringList hosts;
    const QStringList addresses = { config->varnServiceUrlHttp(), config->varnServiceUrlHttps(),
                                    config->varnServiceUrlUpload(), config->sileServiceUrl(),
                                    config->relocatorServiceUrl() };
    for (const QString& address : addresses) {
        const QString host = QUrl(address).host().toLower();
        // An unset or unparsable address has an empty host and adds nothing.
        if (!host.isEmpty() && !hosts.contains(host))
            hosts << host;
    }
    const QStringList extra = config->findNode(QStringLiteral("allowedserverhosts"))
                                  .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString& entry : extra) {
        const QString host = entry.toLower();
        if (!hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

bool KpNetPolicy::isHostAllowed(const QString& host)
{
    const QString h = host.toLower();
    if (h.isEmpty())
        return false;
    const QStringList hosts = allowedHosts();
    for (const QString& entry : hosts) {
        if (entry == h)
            return true;
        // The dot takes part in the comparison: ".example.org" matches "a.example.org", but
        // neither "example.org" nor "badexample.org". A lone "." is skipped, as it would match
        // names that end in a dot.
        if (entry.startsWith(QLatin1Char('.')) && entry.size() > 1 && h.endsWith(entry))
            return true;
    }
    return false;
}

bool KpNetPolicy::acceptServiceAddress(const QString& previous, const QString& candidate)
{
    const QUrl url(candidate, QUrl::StrictMode);
    if (!isAddressAllowed(candidate) || !isHostAllowed(url.host()))
        return false;
    const bool wasSecure = QUrl(previous).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return !wasSecure || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool KpNetPolicy::isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString KpNetPolicy::serverText(const QString& text)
{
    return text.toHtmlEscaped();
}

QString KpNetPolicy::escapeClientValue(const QString& value)
{
    QString v = value;
    // The percent sign must go first: "50%&" becomes "50%25%26". In the other order the new "%26"
    // would turn into "%2526".
    v.replace(QLatin1Char('%'), QLatin1String("%25"));
    v.replace(QLatin1Char('&'), QLatin1String("%26"));
    return v;
}

QString KpNetPolicy::platformId()
{
    const QString id = KpApplicationConfig::instance()->findNode(QStringLiteral("serverplatform")).trimmed();
    return id.isEmpty() ? QStringLiteral("linux") : id;
}

bool KpNetPolicy::parseReturnCode(const char* id, int* number)
{
    if (!id || !*id || *id < '0' || *id > '9')
        return false;
    const char* end = id;
    while (*end >= '0' && *end <= '9')
        ++end;
    bool ok = false;
    // "12abc" gives 12. *number is written only on success, so the caller's value survives a
    // failure.
    const int n = QByteArray(id, int(end - id)).toInt(&ok);
    if (!ok)
        return false; // too long for a number
    *number = n;
    return true;
}

int KpNetPolicy::leadingInteger(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    // A number too large for int also gives 0.
    return ok ? n : 0;
}
