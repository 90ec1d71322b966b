/*
 * Lets the user pick a resource package on a web page, then fetches, checks and installs it.
 * downloadResources drives the flow: the dialog delivers a link, isAllowedLink judges it, the
 * archive is fetched to archivePath, and install puts its contents into the target folder. Checks
 * run twice, first on the archive's directory and then on the unpacked files in a scratch folder,
 * and the target is touched only after both have passed. A failure at any stage brings the same
 * dialog up again, so the loop ends with a successful installation or with the dialog being
 * cancelled.
 */
#include "KpDownloadResource.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QVBoxLayout>


#include <memory>

#include "KpDialogs.h"
#include "KpDownloadCheck.h"
#include "KpDownloadRoots.h"
#include "KpHTTPDownload.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpWebPane.h"
#include "KpZipArchive.h"

namespace fun_040904 {

using KpPLUGIN::KpMessageBox;

namespace {

const KpEditorTexts tr2("QObject");

// The lab's own certificate authority (the host's setting), trusted for its pages.
QString labCaFile()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    return host ? host->preference(QStringLiteral("cafile")).toString() : QString();
}

// Suffixes of libraries, programs and scripts, which never come with a resource package.
bool isProgramName(const QString& fileName)
{
    static const QStringList suffixes{QStringLiteral("so"),     QStringLiteral("dylib"),
                                      QStringLiteral("dll"),    QStringLiteral("exe"),
                                      QStringLiteral("com"),    QStringLiteral("bat"),
                                      QStringLiteral("cmd"),    QStringLiteral("sh"),
                                      QStringLiteral("jar"),    QStringLiteral("app"),
                                      QStringLiteral("command"), QStringLiteral("bundle"),
                                      QStringLiteral("plugin"), QStringLiteral("py"),
                                      QStringLiteral("pl")};
    const QString lower = fileName.toLower();
    // Catches versioned libraries such as "libx.so.1.2", whose last suffix is only "2".
    if (lower.contains(QLatin1String(".so.")))
        return true;
    // Only the part after the last dot counts, in lower case: "Run.SH" gives "sh" and is a
    // program, "run.sh.txt" gives "txt" and is not. A name without a dot passes.
    const int dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && suffixes.contains(lower.mid(dot + 1));
}

// Executable formats and scripts by their first bytes.
bool startsLikeProgram(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // The first literal is written in two pieces because the hex escape would otherwise swallow
    // the E as one more digit.
    if (head.startsWith("\x7f" "ELF") || head.startsWith("#!") || head.startsWith("MZ"))
        return true;
    static const QList<QByteArray> machO{QByteArray("\xfe\xed\xfa\xce", 4),
                                         QByteArray("\xfe\xed\xfa\xcf", 4),
                                         QByteArray("\xce\xfa\xed\xfe", 4),
                                         QByteArray("\xcf\xfa\xed\xfe", 4),
                                         QByteArray("\xca\xfe\xba\xbe", 4)};
    // Compares whole arrays of four bytes, so a file shorter than that cannot match here.
    return machO.contains(head);
}

// Tells whether a path relative to the package root lies in one of the allowed folders; an empty
// list allows everything. With "img/photos" allowed, the file "img/photos/a.png" passes and so
// does the folder "img", which leads there. A file named "img" fails, and so does
// "img/photos2/a.png", because the comparison includes the slash.
bool insideAllowed(const QString& relative, bool folder, const QStringList& allowed)
{
    if (allowed.isEmpty())
        return true;
    for (const QString& root : allowed) {
        if (relative.startsWith(root + QLatin1Char('/')))
            return true;
        // The folders leading to an allowed folder may be named.
        if (folder && (root + QLatin1Char('/')).startsWith(relative + QLatin1Char('/')))
            return true;
        if (folder && relative == root)
            return true;
    }
    return false;
}

void showFailure()
{
    KpMessageBox::msgBox(QMessageBox::Warning, tr2("Download failed", "@Download fehlgeschlagen"),
                         tr2("Download failed or installation not possible",
                             "@Download fehlgeschlagen oder Installation nicht möglich"),
                         QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

// ---- dialog -------------------------------------------------------------------------------------

KpDownloadResourceDialog::KpDownloadResourceDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setWindowTitle(tr2("Download from server", "@Herunterladen vom Server"));
    setMinimumSize(250, 600);
    auto* layout = new QVBoxLayout(this);
    // Links only: the page runs no scripts, and every click comes to the dialog.
    KpWebPane::Settings settings;
    settings.javaScript = false;
    settings.caFile = labCaFile();
    myWebView = KpWebPane::create(settings, this);
    connect(myWebView, &KpWebPane::linkClicked, this, &KpDownloadResourceDialog::linkClicked);
    connect(myWebView, &KpWebPane::loadFinished, this, &KpDownloadResourceDialog::loadFinished);
    layout->addWidget(myWebView);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

KpDownloadResourceDialog::~KpDownloadResourceDialog() = default;

KpDownloadResourceDialog* KpDownloadResourceDialog::tryNew(const QString& kind, const QString& url)
{
    // The caller owns the dialog and has to delete it; downloadResources does so through a
    // unique_ptr. The parent is null when no window of the application is active, which Qt allows.
    auto* dialog = new KpDownloadResourceDialog(QApplication::activeWindow());
    dialog->setModal(true);
    dialog->myKind = kind;
    dialog->myPageUrl = QUrl(url);
    dialog->myWebView->load(dialog->myPageUrl);
    return dialog;
}

void KpDownloadResourceDialog::linkClicked(const QUrl& url)
{
    // Stored before accept(), because that ends the modal run and the caller reads link() right
    // afterwards.
    myLink = url;
    accept();
}

void KpDownloadResourceDialog::loadFinished(bool ok)
{
    // Also set for a failed load. The dialog stays open after the message, so the user leaves it
    // with Cancel.
    myLoadFinished = true;
    if (ok)
        return;
    KpMessageBox::msgBox(QMessageBox::Warning,
                         tr2("Access to web page failed.",
                             "@Zugriff auf die Webseite fehlgeschlagen."),
                         tr2("Please check network and proxy settings.",
                             "@Bitte prüfen Sie die Netzwerk- und Proxyeinstellungen."),
                         QMessageBox::Ok, QMessageBox::Ok);
}

// ---- flow ---------------------------------------------------------------------------------------

QString KpDownloadResource::archivePath()
{
    const QString root = KpDownloadRoots::dataRoot();
    // An empty data root gives an empty path instead of one that starts at the file system's root.
    return root.isEmpty() ? QString() : root + QStringLiteral("/downloads/resource.zip");
}

bool KpDownloadResource::isAllowedLink(const QUrl& link, const QUrl& page)
{
    // A relative link has no scheme or host of its own to judge, so it is refused before the
    // address check.
    if (!link.isValid() || link.isRelative() || !KpPLUGIN::KpDownloadCheck::isAddressAllowed(link))
        return false;
    // The hosts have to be equal apart from case, so a subdomain of the page's host is refused. A
    // page without a host, such as a local file, allows no link at all.
    return !page.host().isEmpty() && link.host().compare(page.host(), Qt::CaseInsensitive) == 0;
}

QString KpDownloadResource::packageName(const QUrl& link)
{
    // The fragment is removed first, since a checksum after "#" would keep ".zip" from being the
    // end. "/Sky.zip" gives "Sky"; "/Sky.v2.zip" gives an empty name, because the captured part
    // may not contain a dot.
    static const QRegularExpression zip(QStringLiteral("/([^/\\.]+)\\.zip$"));
    const QRegularExpressionMatch match =
        zip.match(link.adjusted(QUrl::RemoveFragment).toString());
    return match.hasMatch() ? match.captured(1) : QString();
}

// The archive is read as the program's own reader reads it when it unpacks the package (the
// same names, by the same rule), so what is checked here is what arrives.
QString KpDownloadResource::refusalOfArchive(const QString& archive,
                                             const QStringList& allowedFolders)
{
    KpPLUGIN::KpZipArchive zip(archive);
    QList<KpPLUGIN::KpZipEntry> entries;
    bool tooMany = false;
    quint64 count = 0;
    // open() has to succeed before the directory is read. tooMany starts as false, so a file that
    // cannot be opened is reported as no archive.
    if (!zip.open()
        || !zip.readDirectory(entries, KpPLUGIN::KpZipArchive::defaultMaximumEntries, tooMany, count))
        return tooMany ? QStringLiteral("too many entries") : QStringLiteral("no zip archive");
    for (const KpPLUGIN::KpZipEntry& entry : qAsConst(entries)) {
        const QString name = entry.name();
        const bool folder = name.endsWith(QLatin1Char('/'));
        // Folder entries end with a slash; it is cut off so that the name compares with the
        // allowed folders in the same form as a file's.
        const QString relative = folder ? name.chopped(1) : name;
        // The execute bits matter for files only, since folders normally carry them. A file with
        // mode 0755 is refused, as 0755 & 0111 is not zero; one with 0644 passes.
        const unsigned mode = entry.unixMode();
        QString reason;
        if (!entry.hasSafeName())
            reason = QStringLiteral("name not allowed");
        else if (entry.isLink())
            reason = QStringLiteral("link");
        else if (!folder && (isProgramName(QFileInfo(relative).fileName()) || (mode & 0111)))
            reason = QStringLiteral("library or program");
        else if (!insideAllowed(relative, folder, allowedFolders))
            reason = QStringLiteral("outside the resource folders");
        // The first offending entry refuses the whole package; nothing is skipped or installed in
        // part.
        if (!reason.isEmpty())
            return reason + QStringLiteral(": ") + name;
    }
    return entries.isEmpty() ? QStringLiteral("empty archive") : QString();
}

bool KpDownloadResource::install(const QString& archive, const QString& targetFolder,
                                 const QStringList& allowedFolders)
{
    const QString refusal = refusalOfArchive(archive, allowedFolders);
    if (!refusal.isEmpty()) {
        qWarning().noquote() << "KpDownloadResource::install --- WARNING: package refused,"
                             << refusal;
        return false;
    }
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    // The canonical path is empty for a missing folder, so the target has to exist already. Links
    // in it are resolved here, which the comparison in staysInside depends on.
    const QString target = QFileInfo(targetFolder).canonicalFilePath();
    if (!host || target.isEmpty())
        return false;
    // Unpacked beside the archive first, so that nothing reaches the resources unchecked.
    QTemporaryDir scratch(QFileInfo(archive).absolutePath() + QStringLiteral("/unpack-XXXXXX"));
    if (!scratch.isValid() || !host->unzip(archive, scratch.path())) {
        qWarning().noquote() << "KpDownloadResource::install --- WARNING: cannot unpack" << archive;
        return false;
    }
    const QDir unpacked(scratch.path());
    QStringList files, folders;
    // Hidden and System make dot files, broken links and special files show up, so that they can
    // be refused instead of being overlooked. The iterator does not follow links to folders.
    QDirIterator it(scratch.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                        | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = unpacked.relativeFilePath(path);
        QString reason;
        // Has to be the first test, because isDir() and isFile() follow a link and would describe
        // what it points to.
        if (info.isSymLink())
            reason = QStringLiteral("link");
        else if (info.isDir())
            folders << relative;
        else if (!info.isFile())
            reason = QStringLiteral("special file");
        else if (isProgramName(info.fileName()) || startsLikeProgram(path)
                 || (info.permissions()
                     & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser)))
            reason = QStringLiteral("library or program");
        else
            files << relative;
        // Paths may already be in the lists at this point, but a reason ends the method below, so
        // the lists are used only when every entry has passed.
        if (reason.isEmpty() && !insideAllowed(relative, info.isDir(), allowedFolders))
            reason = QStringLiteral("outside the resource folders");
        if (!reason.isEmpty()) {
            qWarning().noquote() << "KpDownloadResource::install --- WARNING: package refused,"
                                 << reason + QStringLiteral(": ") + relative;
            return false;
        }
    }
    // Every place in the target must stay inside it, also where a folder there is a link.
    const QDir into(target);
    // Compares canonical paths, so a linked folder counts by where it really leads. A missing
    // folder has an empty canonical path and fails, which is why mkpath comes before this test in
    // both loops.
    const auto staysInside = [&target](const QString& folder) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return canonical == target || canonical.startsWith(target + QLatin1Char('/'));
    };
    for (const QString& relative : qAsConst(folders)) {
        const QString folder = into.filePath(relative);
        if (!into.mkpath(relative) || !staysInside(folder)) {
            qWarning().noquote() << "KpDownloadResource::install --- WARNING: cannot use" << folder;
            return false;
        }
    }
    for (const QString& relative : qAsConst(files)) {
        const QString destination = into.filePath(relative);
        const QFileInfo existing(destination);
        // The order of these conditions matters, as each runs only when the ones before it found
        // no obstacle. A link or folder in the file's place is refused, while a plain file is
        // removed first, because QFile::rename does not overwrite. For a file at the top level
        // path() is ".", which mkpath accepts.
        if (!into.mkpath(QFileInfo(relative).path()) || !staysInside(existing.absolutePath())
            || existing.isSymLink() || existing.isDir()
            || (existing.exists() && !QFile::remove(destination))
            || !QFile::rename(unpacked.filePath(relative), destination)) {
            qWarning().noquote() << "KpDownloadResource::install --- WARNING: cannot install"
                                 << destination;
            return false;
        }
    }
    return true;
}

QString KpDownloadResource::downloadResources(const QString& kind, KpDownloadPanel* panel)
{
    QString url, target;
    // A kind without a download entry ends here, before any dialog is built.
    if (!KpPluginConfig::instance()->downloads(kind, url, target))
        return QString();
    // Passes the function itself, not its result, and does so before the first download is
    // created.
    KpPLUGIN::KpHTTPDownload::setCaFileProvider(labCaFile);
    std::unique_ptr<KpDownloadResourceDialog> dialog(KpDownloadResourceDialog::tryNew(kind, url));
    QString installed;
    // The same dialog runs again after a failure, so the user can pick another link. Cancel ends
    // the loop with installed still empty.
    while (KpDialogs::exec(dialog.get()) == QDialog::Accepted) {
        const QUrl link = dialog->link();
        bool ok = isAllowedLink(link, dialog->pageUrl());
        if (!ok)
            qWarning().noquote() << "KpDownloadResource::downloadResources --- WARNING: refused "
                                    "link" << link.toString() << "of the page"
                                 << dialog->pageUrl().toString();
        if (ok) {
            // Lives on the stack and is gone at the end of this block, before the dialog that is
            // its parent. The link is passed on with its fragment, where a checksum may stand.
            KpPLUGIN::KpHTTPDownload download(dialog.get());
            QString text = link.toString();
            ok = download.get(text, archivePath());
        }
        QString folder;
        if (ok) {
            folder = KpDownloadRoots::targetFolder(kind, target, true);
            // install runs only when a target folder was found; an empty answer counts as a
            // failure like any other.
            ok = !folder.isEmpty()
                 && install(archivePath(), folder, KpDownloadRoots::allowedPackageFolders(target));
        }
        if (!ok) {
            showFailure();
            continue;
        }
        installed = folder;
        if (panel) {
            // Has to come before categoryOfFolder, so that the panel can already know a category
            // that came with the package.
            panel->refreshCategories();
            const QString name = packageName(link);
            const QFileInfo package(QDir(folder).filePath(name));
            // The archive need not contain a folder named like itself, hence isDir(). The name is
            // tested too, because filePath() with an empty name answers the target folder itself,
            // which would pass as the package.
            if (!name.isEmpty() && package.isDir()) {
                const QString category = panel->categoryOfFolder(package.absoluteFilePath());
                if (!category.isEmpty())
                    panel->openCategory(category);
            }
        }
        break;
    }
    return installed;
}

} // namespace fun_040904
