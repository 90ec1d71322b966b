#include "KpThemeDownloader.h"

#include "KpHTTPDownload.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDownloadCheck.h"
#include "KpOnDemandLibraries.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpTR.h"
#include "KpZIP.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#ifdef KP_HAVE_WEBENGINE
#include <QtCore/QLibrary>

#include <dlfcn.h>
#endif

namespace {

KpThemeDownloader::Fetcher& fetcherCell()
{
    static KpThemeDownloader::Fetcher fetcher;
    return fetcher;
}

KpThemeDownloader::ViewFactory& viewFactoryCell()
{
    static KpThemeDownloader::ViewFactory factory;
    return factory;
}

// The HTTP download of theme archives.
bool httpDownload(const QUrl& link, const QString& targetFile)
{
    KpPLUGIN::KpHTTPDownload download;
    QString address = link.toString();
    return download.get(address, targetFile);
}

#ifdef KP_HAVE_WEBENGINE
// The web view lives in Plugins/main/themeview/libKpThemeWebView.so beside this library, so
// that Qt WebEngine is loaded when the theme page is first shown, not at every start.
using WebViewFunction = QWidget* (*)(QWidget* dialog, const QUrl& address);

WebViewFunction webViewFunction()
{
    static WebViewFunction function = [] {
        QStringList folders;
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&fetcherCell), &info) && info.dli_fname)
            folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/../Plugins/main");
        QStringList errors;
        for (const QString& folder : folders) {
            QLibrary library(folder + QStringLiteral("/themeview/KpThemeWebView"));
            auto resolved = reinterpret_cast<WebViewFunction>(library.resolve("kpCreateThemeWebView"));
            // Qt WebEngine brings Qt Network, whose proxy setting may be waiting for it.
            KpOnDemandLibraries::noticeLoaded();
            if (resolved)
                return resolved;
            errors << library.errorString();
        }
        qWarning().noquote() << "KpThemeDownloader --- WARNING: no web view for the theme page:"
                             << errors.join(QStringLiteral("; "));
        return WebViewFunction(nullptr);
    }();
    return function;
}
#endif

QWidget* createWebView(KpThemeDownloader* dialog, const QUrl& address)
{
#ifdef KP_HAVE_WEBENGINE
    if (WebViewFunction function = webViewFunction())
        return function(dialog, address);
#endif
    auto* label = new QLabel(dialog);
    label->setWordWrap(true);
    label->setText(KpTR::TRANSLATE(
                       QCoreApplication::translate("KpThemeDownloader",
                                                   "<qt>This version cannot show the theme page "
                                                   "%1.</qt>"),
                       QCoreApplication::translate("KpThemeDownloader",
                                                   "@<qt>Diese Version kann die Vorlagenseite "
                                                   "%1 nicht anzeigen.</qt>"))
                       .arg(address.toString().toHtmlEscaped()));
    return label;
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The SHA-256 named by the link ("#sha256=<64 hex digits>"); empty when none.
QByteArray namedHash(const QUrl& link)
{
    const QByteArray hex = KpPLUGIN::KpDownloadCheck::checksumFromFragment(link);
    if (hex.size() != 64)
        return QByteArray();
    for (char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return QByteArray();
    }
    return hex;
}

bool isTheme(const QDir& folder)
{
    return QFileInfo(folder.absoluteFilePath(QStringLiteral("cpr/theme/info.xml"))).isFile();
}

// Every top-level folder is a theme or a category of themes; nothing else lies at the top.
bool holdsOnlyThemes(const QDir& unpacked)
{
    const QFileInfoList top = unpacked.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::NoDotAndDotDot);
    if (top.isEmpty())
        return false;
    for (const QFileInfo& entry : top) {
        if (!entry.isDir() || entry.isSymLink() || !KpConfig::isSafePathSegment(entry.fileName()))
            return false;
        const QDir folder(entry.absoluteFilePath());
        if (isTheme(folder))
            continue;
        const QFileInfoList themes = folder.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::NoDotAndDotDot);
        if (themes.isEmpty())
            return false;
        for (const QFileInfo& theme : themes) {
            if (!theme.isDir() || theme.isSymLink() ||
                !KpConfig::isSafePathSegment(theme.fileName()) ||
                !isTheme(QDir(theme.absoluteFilePath())))
                return false;
        }
    }
    return true;
}

} // namespace

void KpThemeDownloader::setFetcher(Fetcher fetcher)
{
    fetcherCell() = std::move(fetcher);
}

void KpThemeDownloader::setViewFactory(ViewFactory factory)
{
    viewFactoryCell() = std::move(factory);
}

QString KpThemeDownloader::downloadAddress(const QString& plugin)
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    if (!config)
        return QString();
    QString address = config->themesDownloadURL();
    const QStringList words{ QStringLiteral("LANGUAGE"), QStringLiteral("COUNTRY"),
                             QStringLiteral("KEYACCOUNT"), QStringLiteral("PLUGINNAME") };
    bool isTemplate = false;
    for (const QString& word : words)
        isTemplate = isTemplate || address.contains(word);
    if (!isTemplate)
        return QStringLiteral("%1/%2/%3").arg(address, encoded(config->language()), encoded(plugin));
    address.replace(QStringLiteral("PLUGINNAME"), encoded(plugin));
    address.replace(QStringLiteral("LANGUAGE"), encoded(config->language()));
    address.replace(QStringLiteral("COUNTRY"), encoded(config->country()));
    address.replace(QStringLiteral("KEYACCOUNT"), encoded(config->keyAccountName()));
    return address;
}

bool KpThemeDownloader::isAllowedLink(const QUrl& link)
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const QUrl themes(config ? config->themesDownloadURL() : QString());
    if (!KpPLUGIN::KpDownloadCheck::isAddressAllowed(link) || themes.host().isEmpty())
        return false;
    if (link.host().compare(themes.host(), Qt::CaseInsensitive) != 0 ||
        link.port(-1) != themes.port(-1))
        return false;
    return !namedHash(link).isEmpty();
}

KpThemeDownloader::KpThemeDownloader(const QString& plugin) : QDialog(nullptr), myPlugin(plugin)
{
    setMinimumSize(250, 600);
    auto* layout = new QVBoxLayout(this);
    const QUrl address(downloadAddress(plugin));
    QWidget* view = viewFactoryCell() ? viewFactoryCell()(this, address)
                                      : createWebView(this, address);
    if (view)
        layout->addWidget(view, 1);
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* close = new QPushButton(KpTR::TRANSLATE(tr("Close"), tr("@Schließen")), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    layout->addLayout(row);
}

KpThemeDownloader::~KpThemeDownloader() = default;

void KpThemeDownloader::linkChanged(const QUrl& link)
{
    if (!isAllowedLink(link)) {
        qWarning().noquote() << "KpThemeDownloader::linkChanged --- WARNING: refused link"
                             << link.toString(QUrl::RemoveQuery);
        return;
    }
    const QString downloads = KpConfig::instance()->downloadsDirectory();
    QDir().mkpath(downloads);
    const QString target = downloads + QStringLiteral("/download.zip");
    QFile::remove(target);
    const Fetcher fetch = fetcherCell() ? fetcherCell() : Fetcher(httpDownload);
    if (!fetch(link, target))
        return; // the download told the user; the page stays open
    if (KpPLUGIN::KpDownloadCheck::sha256OfFile(target) != namedHash(link)) {
        qWarning().noquote() << "KpThemeDownloader::linkChanged --- WARNING: the archive does not"
                             << "match its checksum:" << link.toString(QUrl::RemoveQuery);
        QFile::remove(target);
        KpPlugin::showInstallationError(downloads);
        return;
    }
    if (installArchive(target))
        accept();
}

bool KpThemeDownloader::installArchive(const QString& archive)
{
    std::unique_ptr<QProgressDialog> progress(
        KpPlugin::createProgressDialog(KpTR::TRANSLATE(tr("Extracting"), tr("@Auspacken")), 0));
    progress->setRange(0, 0);

    bool installed = false;
    QString failedFolder = KpConfig::instance()->downloadsDirectory();
    if (QFileInfo(archive).isFile()) {
        // The plug-in's folder must be installed in the data root first.
        KpPlugin::load(myPlugin, 10000);
        const QString pluginFolder = KpConfig::instance()->pluginsDirectory(myPlugin);
        const QString staging = failedFolder + QStringLiteral("/themecheck");
        KpPlatformIndependent::removeDir(staging);
        if (!pluginFolder.isEmpty() && QFileInfo(pluginFolder).isDir() &&
            KpZIP::unzip(archive, staging, false) && holdsOnlyThemes(QDir(staging))) {
            const QString themes = pluginFolder + QStringLiteral("/Resources/themes");
            failedFolder = themes;
            installed = QDir().mkpath(themes) && KpZIP::unzip(archive, themes, false);
        } else {
            qWarning().noquote() << "KpThemeDownloader::installArchive --- WARNING:" << archive
                                 << "holds no themes of" << myPlugin;
        }
        KpPlatformIndependent::removeDir(staging);
    }
    QFile::remove(archive);
    progress.reset();
    if (!installed)
        KpPlugin::showUnpackingError(QDir(failedFolder).absolutePath());
    return installed;
}
