#include "KpWebEnginePane.h"

#include <QtWidgets/QVBoxLayout>

#ifdef KP_HAVE_WEBENGINE
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInfo>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineWidgets/QWebEngineView>
#endif

#include <functional>

namespace fun_040904 {

bool KpWebEnginePane::allowsRequest(const QUrl& url) const
{
    if (settings().localFolder.isEmpty())
        return true;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true;
    return isInLocalFolder(url);
}

#ifdef KP_HAVE_WEBENGINE

namespace {

// Blocks every request of the page that the pane does not allow.
class KpPaneInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    KpPaneInterceptor(const KpWebEnginePane* pane, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), myPane(pane)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!myPane->allowsRequest(info.requestUrl()))
            info.block(true);
    }

private:
    const KpWebEnginePane* myPane;
};

// Hands link clicks and the page's own navigations to the pane.
class KpPanePage : public QWebEnginePage
{
public:
    KpPanePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    std::function<bool(const QUrl&, NavigationType)> decide;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        return decide ? decide(url, type) : false;
    }
};

} // namespace

KpWebEnginePane::KpWebEnginePane(const Settings& settings, QWidget* parent)
    : KpWebPane(settings, parent)
{
    myView = new QWebEngineView(this);
    myProfile = new QWebEngineProfile(this); // off the record: nothing is stored
    auto* page = new KpPanePage(myProfile, myView);
    page->setUrlRequestInterceptor(new KpPaneInterceptor(this, page));
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.javaScript);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // A local page reads the files beside it (the interceptor keeps it inside its folder).
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                    !settings.localFolder.isEmpty());
    page->decide = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
        if (type == QWebEnginePage::NavigationTypeLinkClicked) {
            if (followsLink(url))
                return true;
            myRefusedUrls.append(url);
            QMetaObject::invokeMethod(
                this, [this, url]() { emit linkClicked(url); }, Qt::QueuedConnection);
            return false;
        }
        if (type == QWebEnginePage::NavigationTypeTyped)
            return true; // the program's own load()
        if (allowsRequest(url))
            return true;
        myRefusedUrls.append(url);
        return false;
    };
    // A page of the lab's own server: its certificate is accepted when the lab's authority
    // issued it; every other certificate error stops the page.
    connect(page, &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError& error) {
                QWebEngineCertificateError answer = error;
                if (answer.isOverridable()
                    && issuedByOwnAuthority(answer.certificateChain(), answer.url().host(),
                                            this->settings().caFile))
                    answer.acceptCertificate();
                else
                    answer.rejectCertificate();
            });
    myView->setPage(page);
    // A navigation the pane refused (a reported link) stops without touching the page shown:
    // no failed load of the page.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit loadFinished(true);
            return;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            if (myRefusedUrls.removeOne(info.url()))
                return;
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            break;
        }
        emit loadFinished(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(myView);
}

KpWebEnginePane::~KpWebEnginePane()
{
    // The page (a child of the view) must go before its profile.
    delete myView;
    myView = nullptr;
}

KpWebEnginePane* KpWebEnginePane::tryNew(const Settings& settings, QWidget* parent)
{
    return new KpWebEnginePane(settings, parent);
}

bool KpWebEnginePane::builtIn()
{
    return true;
}

void KpWebEnginePane::load(const QUrl& url)
{
    myView->load(url);
}

void KpWebEnginePane::setHtml(const QString& html, const QUrl& baseUrl)
{
    myView->setHtml(html, baseUrl);
}

QUrl KpWebEnginePane::url() const
{
    return myView->url();
}

#else // without Qt WebEngine

KpWebEnginePane::KpWebEnginePane(const Settings& settings, QWidget* parent)
    : KpWebPane(settings, parent)
{
}

KpWebEnginePane::~KpWebEnginePane() = default;

KpWebEnginePane* KpWebEnginePane::tryNew(const Settings&, QWidget*)
{
    return nullptr;
}

bool KpWebEnginePane::builtIn()
{
    return false;
}

void KpWebEnginePane::load(const QUrl&) {}

void KpWebEnginePane::setHtml(const QString&, const QUrl&) {}

QUrl KpWebEnginePane::url() const
{
    return QUrl();
}

#endif

} // namespace fun_040904
