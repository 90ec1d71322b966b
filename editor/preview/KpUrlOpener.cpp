/*
 * Checks an address before handing it to the opener that was set or, when there is none, to the
 * desktop, so a replaced opener too gets only accepted addresses.
 */
#include "KpUrlOpener.h"

#include <QtCore/QDebug>
#include <QtGui/QDesktopServices>

namespace fun_040904 {

namespace {

// Made at first use, so it exists even for a call during static initialisation.
KpUrlOpener::Opener& opener()
{
    static KpUrlOpener::Opener theOpener;
    return theOpener;
}

} // namespace

KpUrlOpener::Opener KpUrlOpener::setOpener(Opener newOpener)
{
    Opener previous = std::move(opener());
    opener() = std::move(newOpener);
    return previous;
}

bool KpUrlOpener::isOpenable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // Whether the file exists is not checked here.
    if (url.isLocalFile())
        return !url.toLocalFile().isEmpty();
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

bool KpUrlOpener::open(const QUrl& url)
{
    if (!isOpenable(url)) {
        qWarning().noquote() << "KpUrlOpener::open --- WARNING: refused to open"
                             << url.toString();
        return false;
    }
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace fun_040904
