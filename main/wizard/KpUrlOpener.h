#ifndef KPURLOPENER_H
#define KPURLOPENER_H

#include <QtCore/QUrl>

#include <functional>

// Opens web addresses that came from a server answer in the user's web browser.  Only a
// valid https address with a host is opened; anything else (file:, custom schemes, plain
// http) is refused.  Tests replace the browser with an opener of their own and may allow
// plain http to the loopback host for a local test server.
class KpUrlOpener
{
public:
    using Opener = std::function<bool(const QUrl& url)>;

    // The browser call; empty: the desktop's default browser.
    static void setOpener(Opener opener);
    // Plain http to 127.0.0.1, ::1 or localhost counts as safe (tests with a local server).
    static void setLoopbackHttpAllowed(bool allowed);

    // True for an address open() would hand to the browser.
    static bool isSafeWebAddress(const QUrl& url);
    // The address in the browser; false when it is refused or the browser does not open.
    static bool open(const QUrl& url);
};

#endif // KPURLOPENER_H
