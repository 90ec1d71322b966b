#ifndef KPEDITORURLOPENER_H
#define KPEDITORURLOPENER_H

// Opens an address in the user's web browser for the editor: a local file (a preview page the
// editor wrote) or an https address. Other schemes are refused. Tests replace the browser.

#include <QtCore/QUrl>

#include <functional>

namespace fun_040904 {

class KpUrlOpener
{
public:
    using Opener = std::function<bool(const QUrl& url)>;

    // The browser call; empty: the desktop's default browser. Answers the previous one.
    static Opener setOpener(Opener opener);
    static bool isOpenable(const QUrl& url);
    // False when the address is refused or the browser does not open it.
    static bool open(const QUrl& url);

private:
    KpUrlOpener() = delete;
};

} // namespace fun_040904

#endif // KPEDITORURLOPENER_H
