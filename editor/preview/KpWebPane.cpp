/*
 * Chooses the kind of web pane and holds rules the panes share: which links a pane follows itself
 * and when a certificate counts as issued by the own authority. create asks the maker that was set
 * first, then tries the web engine and falls back on the text browser. A clicked link inside the
 * local folder is loaded in the pane; other links are reported through linkClicked.
 */
#include "KpWebPane.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslError>

#include "KpTextBrowserPane.h"
#include "KpWebEnginePane.h"

namespace fun_040904 {

namespace {

KpWebPane::Maker& maker()
{
    static KpWebPane::Maker theMaker;
    return theMaker;
}

// An offscreen or minimal platform, or KP_WEB_PANE set to text, leads create to the text browser
// even where the engine is built in.
bool displayCanShowWebEngine()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return qgetenv("KP_WEB_PANE") != "text";
}

} // namespace

KpWebPane::KpWebPane(const Settings& settings, QWidget* parent)
    : QWidget(parent), mySettings(settings)
{
    // A folder that does not exist gives an empty path here, and isInLocalFolder then accepts
    // nothing.
    if (!settings.localFolder.isEmpty())
        myCanonicalFolder = QFileInfo(settings.localFolder).canonicalFilePath();
}

KpWebPane::~KpWebPane() = default;

bool KpWebPane::isInLocalFolder(const QUrl& url) const
{
    if (myCanonicalFolder.isEmpty() || !url.isLocalFile())
        return false;
    // Links to files that do not exist yet lead nowhere; existing ones are compared by their
    // real place, so a link in the folder cannot lead out of it.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The slash keeps out neighbours whose names begin alike: with the folder /a/page, the file
    // /a/page2/x.html does not pass.
    return !path.isEmpty() && path.startsWith(myCanonicalFolder + QLatin1Char('/'));
}

bool KpWebPane::followsLink(const QUrl& url) const
{
    return isInLocalFolder(url);
}

void KpWebPane::handleLinkClick(const QUrl& url)
{
    if (followsLink(url))
        load(url);
    else
        emit linkClicked(url);
}

bool KpWebPane::issuedByOwnAuthority(const QList<QSslCertificate>& chain, const QString& hostName,
                                     const QString& caFile)
{
    if (chain.isEmpty() || hostName.isEmpty() || caFile.isEmpty())
        return false;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile);
    if (authorities.isEmpty())
        return false;
    // Qt checks chains against the default authorities: for this one check they are the
    // file's alone, so only a chain that authority issued passes.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration own = saved;
    own.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(own);
    const QList<QSslError> errors = QSslCertificate::verify(chain, hostName);
    // The default configuration holds for the whole program, so it is put back before the result
    // is returned.
    QSslConfiguration::setDefaultConfiguration(saved);
    return errors.isEmpty();
}

void KpWebPane::finishLoadLater(bool ok)
{
    // The signal comes from the event loop, after the caller has returned, and is dropped if the
    // pane is deleted first.
    QTimer::singleShot(0, this, [this, ok]() { emit loadFinished(ok); });
}

KpWebPane* KpWebPane::create(const Settings& settings, QWidget* parent)
{
    if (maker())
        return maker()(settings, parent);
    if (webEngineBuiltIn() && displayCanShowWebEngine()) {
        if (KpWebPane* pane = KpWebEnginePane::tryNew(settings, parent))
            return pane;
    }
    return new KpTextBrowserPane(settings, parent);
}

KpWebPane::Maker KpWebPane::setMaker(Maker newMaker)
{
    Maker previous = std::move(maker());
    maker() = std::move(newMaker);
    return previous;
}

bool KpWebPane::webEngineBuiltIn()
{
    return KpWebEnginePane::builtIn();
}

} // namespace fun_040904
