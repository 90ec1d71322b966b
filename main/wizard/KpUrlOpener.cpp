/*
 * Hands an address to the browser, or to a replacement opener, only after its validity, host and
 * scheme pass the check. The opener and the loopback switch are process-wide.
 */
#include "KpUrlOpener.h"

#include <QtCore/QDebug>
#include <QtGui/QDesktopServices>

namespace {

KpUrlOpener::Opener& opener()
{
    static KpUrlOpener::Opener theOpener;
    return theOpener;
}

bool loopbackHttp = false;

} // namespace

void KpUrlOpener::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}

void KpUrlOpener::setLoopbackHttpAllowed(bool allowed)
{
    loopbackHttp = allowed;
}

bool KpUrlOpener::isSafeWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Hosts are compared whole, so a longer name that only begins with localhost is refused over
    // http. QUrl::host() gives IPv6 without brackets, hence the bare form below.
    const QString host = url.host().toLower();
    return loopbackHttp && scheme == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost"));
}

bool KpUrlOpener::open(const QUrl& url)
{
    if (!isSafeWebAddress(url)) {
        qWarning().noquote() << QStringLiteral("KpUrlOpener::open --- WARNING: refused to open '%1' (https only).")
                                    .arg(url.toDisplayString());
        return false;
    }
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}
