// The theme page's web view, in a small library of its own beside libKpLumora
// (Plugins/main/themeview): Qt WebEngine, and with it Qt Quick and OpenGL, is loaded only when
// the theme page is first opened, not with every start of the program.
#include <QtCore/QMetaObject>
#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>

namespace {

// Hands every clicked link to the dialog (its slot linkChanged(QUrl)) instead of following it.
class KpThemeWebPage : public QWebEnginePage
{
public:
    KpThemeWebPage(QObject* dialog, QObject* parent) : QWebEnginePage(parent), dialog(dialog)
    {
        settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            QMetaObject::invokeMethod(dialog, "linkChanged", Qt::QueuedConnection,
                                      Q_ARG(QUrl, url));
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    QObject* dialog;
};

}

// The web view of the theme page |address| in |dialog|, which receives the clicked links.
extern "C" __attribute__((visibility("default"))) QWidget* kpCreateThemeWebView(QWidget* dialog,
                                                                                const QUrl& address)
{
    auto* view = new QWebEngineView(dialog);
    view->setPage(new KpThemeWebPage(dialog, view));
    view->load(address);
    return view;
}
