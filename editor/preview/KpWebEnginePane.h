#ifndef KPWEBENGINEPANE_H
#define KPWEBENGINEPANE_H

// The web pane on Qt WebEngine (built in with the CMake option KP_EDITOR_WEBENGINE). Each pane
// has its own settings and an off-the-record profile: no browser plug-ins, scripts only where
// the settings allow them, locally loaded pages reach no remote address; with a local folder
// set, the page loads nothing from outside that folder. Link clicks are decided by the pane
// (KpWebPane::followsLink), never by the engine.

#include "KpWebPane.h"

class QWebEngineView;
class QWebEngineProfile;

namespace fun_040904 {

class KpWebEnginePane : public KpWebPane
{
public:
    // Null when the editor was built without Qt WebEngine.
    static KpWebEnginePane* tryNew(const Settings& settings, QWidget* parent);
    static bool builtIn();
    ~KpWebEnginePane() override;

    void load(const QUrl& url) override;
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    QUrl url() const override;
    QString kind() const override { return QStringLiteral("webengine"); }

    // Whether the page of this pane may load or navigate to the url on its own (not a link
    // click, not an address the program loads).
    bool allowsRequest(const QUrl& url) const;

private:
    KpWebEnginePane(const Settings& settings, QWidget* parent);

    QWebEngineView* myView = nullptr;
    // Navigations the pane refused whose stop is still to come.
    QList<QUrl> myRefusedUrls;
    QWebEngineProfile* myProfile = nullptr;
};

} // namespace fun_040904

#endif // KPWEBENGINEPANE_H
