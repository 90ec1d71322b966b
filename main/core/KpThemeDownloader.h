#ifndef KPTHEMEDOWNLOADER_H
#define KPTHEMEDOWNLOADER_H

// The dialog with the web page of downloadable themes of a plug-in. A link the user clicks is
// downloaded and, when it is an archive of themes, unpacked into the plug-in's themes folder.
// Only links to the host of the configured themes address are followed, over https (http only
// on the loopback host), and each must name the archive's SHA-256 ("#sha256=<hex>").

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QDialog>

#include <functional>

class KpThemeDownloader : public QDialog
{
    Q_OBJECT
public:
    explicit KpThemeDownloader(const QString& plugin);
    ~KpThemeDownloader() override;

    QString pluginName() const { return myPlugin; }

    // The page address: the configured themes address with "LANGUAGE", "COUNTRY", "KEYACCOUNT"
    // and "PLUGINNAME" replaced, or "<address>/<language>/<plug-in>" when it has none of them.
    static QString downloadAddress(const QString& plugin);
    // Whether a clicked link may be downloaded.
    static bool isAllowedLink(const QUrl& link);
    // Unpacks a downloaded archive into the plug-in's themes folder after checking that it
    // holds only themes ("<theme>/cpr/theme/info.xml", optionally in category folders); false,
    // with the installation error box, otherwise.
    bool installArchive(const QString& archive);

    // How a link is fetched into a file (tests replace it; empty: the HTTP download).
    using Fetcher = std::function<bool(const QUrl& link, const QString& targetFile)>;
    static void setFetcher(Fetcher fetcher);
    // What shows the page: it gets the dialog and its address and reports clicked links to
    // linkChanged. Tests replace the web view; empty: the web view.
    using ViewFactory = std::function<QWidget*(KpThemeDownloader* dialog, const QUrl& address)>;
    static void setViewFactory(ViewFactory factory);

public slots:
    void linkChanged(const QUrl& link);

private:
    QString myPlugin;
};

#endif // KPTHEMEDOWNLOADER_H
