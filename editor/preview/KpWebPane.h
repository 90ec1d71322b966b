#ifndef KPWEBPANE_H
#define KPWEBPANE_H

// A web page shown inside the editor (the web preview, the resource download page). The
// pane never opens a link on its own: a click on a link to a file below the pane's local
// folder is followed, every other click is reported with linkClicked() and the page stays.
// Browser plug-ins are off in every pane, and locally loaded pages reach no remote address.
//
// Which pane is made: Qt WebEngine where it is built in and a real display is there, a plain
// text browser otherwise (offscreen, tests) or when KP_WEB_PANE=text is set.
//
//   KpWebPane::Settings settings;
//   settings.localFolder = previewFolder.absolutePath();
//   KpWebPane* pane = KpWebPane::create(settings, dialog);
//   pane->load(QUrl::fromLocalFile(previewFolder.filePath("flashpreview.html")));

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>
#include <QtWidgets/QWidget>

#include <functional>

namespace fun_040904 {

class KpWebPane : public QWidget
{
    Q_OBJECT

public:
    struct Settings
    {
        // Scripts of the loaded pages run (only for pages the plug-in ships itself).
        bool javaScript = false;
        // Links to files below this folder are followed; with a folder set, the page may
        // load nothing from outside it. Empty: every link is reported.
        QString localFolder;
        // A certificate authority (PEM file) trusted for the pages besides the system's: the
        // lab's own, whose server certificates no browser knows. Empty: the system's only.
        QString caFile;
    };
    using Maker = std::function<KpWebPane*(const Settings& settings, QWidget* parent)>;

    KpWebPane(const Settings& settings, QWidget* parent);
    ~KpWebPane() override;

    virtual void load(const QUrl& url) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    // The address of the page shown (or being loaded).
    virtual QUrl url() const = 0;
    // "webengine" or "textbrowser".
    virtual QString kind() const = 0;

    const Settings& settings() const { return mySettings; }
    // Whether the pane follows a click on this link itself.
    bool followsLink(const QUrl& url) const;
    // Whether the url is a file below the local folder (no local folder: false).
    bool isInLocalFolder(const QUrl& url) const;

    static KpWebPane* create(const Settings& settings, QWidget* parent);
    // Replaces the maker of panes (tests); empty: the choice above. Answers the previous one.
    static Maker setMaker(Maker maker);
    // Whether the editor was built with Qt WebEngine.
    static bool webEngineBuiltIn();
    // Whether a server's certificate chain (its own certificate first) for that host is
    // issued by the authority of the PEM file and valid for the host; false without a file.
    static bool issuedByOwnAuthority(const QList<QSslCertificate>& chain, const QString& hostName,
                                     const QString& caFile);

signals:
    void linkClicked(const QUrl& url);
    void loadFinished(bool ok);

protected:
    // Follows the link or reports it.
    void handleLinkClick(const QUrl& url);
    // Emits loadFinished from the event loop (after the caller of load() returned).
    void finishLoadLater(bool ok);

private:
    Settings mySettings;
    QString myCanonicalFolder;
};

} // namespace fun_040904

#endif // KPWEBPANE_H
