#ifndef KPDOWNLOADRESOURCE_H
#define KPDOWNLOADRESOURCE_H

// Resource downloads: a resource panel whose kind has a download entry in the plug-in
// configuration offers a web page listing resource packages (zip archives); the user clicks a
// package, it is fetched, checked, unpacked into a resource root and the panel opens the
// category that came with it.
//
//   class Panel : public KpDownloadPanel { ... };   // the resource panel's side
//   KpDownloadResource::downloadResources("backgrounds", &panel);
//
// What is accepted: links on the page's own host, https (plain http only to this computer),
// the archive's SHA-256 when the link names one ("#sha256=<hex>"); archives whose entries are
// plain files and folders inside the target (no "..", no absolute names, no links, no
// libraries or programs). Failed downloads or installations leave the resource roots as they
// were and leave no ".part" file.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtWidgets/QDialog>

namespace fun_040904 {

class KpWebPane;

// What the download flow needs of the resource panel that started it.
class KpDownloadPanel
{
public:
    virtual ~KpDownloadPanel() {}
    // Clears the category box and fills it with the categories anew.
    virtual void refreshCategories() = 0;
    // The display name of a category folder (its key in the category map); empty when the
    // folder is no category of the panel.
    virtual QString categoryOfFolder(const QString& absolutePath) const = 0;
    // Makes the entry of exactly that text current and opens the category; false when the
    // box has no such entry.
    virtual bool openCategory(const QString& name) = 0;
};

// The dialog showing the download page; a click on a link accepts it with that link.
class KpDownloadResourceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KpDownloadResourceDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KpDownloadResourceDialog() override;

    // A modal dialog for the kind, parented to the active window, loading the page.
    static KpDownloadResourceDialog* tryNew(const QString& kind, const QString& url);

    QString kind() const { return myKind; }
    // The link the user clicked (empty until then) and the page shown.
    QUrl link() const { return myLink; }
    QUrl pageUrl() const { return myPageUrl; }
    KpWebPane* webView() const { return myWebView; }
    // Whether the page finished loading (successfully or not) at least once.
    bool pageLoadFinished() const { return myLoadFinished; }

protected slots:
    void linkClicked(const QUrl& url);
    void loadFinished(bool ok);

private:
    QString myKind;
    KpWebPane* myWebView = nullptr;
    QUrl myLink;
    QUrl myPageUrl;
    bool myLoadFinished = false;
};

class KpDownloadResource
{
public:
    // The whole flow for the panel of that kind; answers the folder the package was
    // installed into (empty when nothing was installed).
    static QString downloadResources(const QString& kind, KpDownloadPanel* panel);

    // Where packages are fetched to ("downloads/resource.zip" in the data root).
    static QString archivePath();
    // Whether a clicked link may be fetched for the page: https (or http to this computer)
    // on the page's host.
    static bool isAllowedLink(const QUrl& link, const QUrl& page);
    // The reason an archive is refused (empty: its entries may be unpacked): names leaving
    // the target or outside the allowed folders, links, libraries and programs.
    static QString refusalOfArchive(const QString& archive, const QStringList& allowedFolders);
    // Unpacks the archive through the host into a fresh folder, checks what came out and
    // moves it into the target folder (existing files replaced). False, with the target as
    // it was, when anything is refused or fails.
    static bool install(const QString& archive, const QString& targetFolder,
                        const QStringList& allowedFolders);
    // The package name of a link ("/<name>.zip" at its end), or empty.
    static QString packageName(const QUrl& link);

private:
    KpDownloadResource() = delete;
};

} // namespace fun_040904

#endif // KPDOWNLOADRESOURCE_H
