/*
 * Shows HTML pages in a QTextBrowser, from local files, over HTTP or from a given string. Each way
 * sets myUrl before filling the browser, because relative links and resources are resolved against
 * it. A network load runs through myReply to fetched; local loads report through finishLoadLater.
 * Resources are read from local files only, after the allows check, and clicked links go to the
 * base's handleLinkClick.
 */
#include "KpTextBrowserPane.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace fun_040904 {

namespace {

// Longest wait for a page from the network before the load counts as failed.
const int transferTimeoutMs = 30000;

QString decodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString runs the decoding, which has to happen before hasError is asked. One
    // bad sequence switches the whole text to Latin-1: a lone byte E9 then reads as é.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Reads the resources of a page (pictures, style sheets) only where the pane allows it.
class KpPaneTextBrowser : public QTextBrowser
{
public:
    explicit KpPaneTextBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        // The browser must not navigate by itself; it only emits anchorClicked, which the pane
        // handles.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setReadOnly(true);
        setSearchPaths(QStringList());
    }

    std::function<QUrl(const QUrl&)> resolve;
    std::function<bool(const QUrl&)> allows;

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = resolve ? resolve(name) : name;
        // Without an allows function everything is refused.
        if (!allows || !allows(url)) {
            qDebug().noquote() << "KpTextBrowserPane::loadResource --- refused" << url.toString();
            return QVariant();
        }
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return QVariant();
        const QByteArray bytes = file.readAll();
        // Pages and style sheets are handed over as decoded text, other resources such as pictures
        // as raw bytes.
        if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
            return decodeText(bytes);
        return bytes;
    }
};

} // namespace

KpTextBrowserPane::KpTextBrowserPane(const Settings& settings, QWidget* parent)
    : KpWebPane(settings, parent)
{
    auto* browser = new KpPaneTextBrowser(this);
    browser->resolve = [this](const QUrl& name) {
        return name.isRelative() ? myUrl.resolved(name) : name;
    };
    browser->allows = [this](const QUrl& url) {
        // Written with this-> because the constructor's parameter hides the method settings().
        if (!this->settings().localFolder.isEmpty())
            return isInLocalFolder(url);
        // Without a local folder: beside or below the local page shown.
        if (!url.isLocalFile() || !myUrl.isLocalFile())
            return false;
        // Canonical paths have links and ".." resolved and are empty for something that does not
        // exist, which counts as not allowed.
        const QString folder = QFileInfo(QFileInfo(myUrl.toLocalFile()).absolutePath())
                                   .canonicalFilePath();
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        // The slash keeps siblings out: for the folder /a/page, the file /a/pages/x.png does not
        // match.
        return !folder.isEmpty() && !path.isEmpty() &&
               path.startsWith(folder + QLatin1Char('/'));
    };
    myBrowser = browser;
    connect(myBrowser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { clickLink(link); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(myBrowser);
}

KpTextBrowserPane::~KpTextBrowserPane()
{
    if (myReply) {
        myReply->disconnect(this); // no page for a pane that is going
        myReply->abort();
    }
}

void KpTextBrowserPane::load(const QUrl& url)
{
    if (myReply) {
        QNetworkReply* old = myReply;
        // abort() emits finished at once, which runs fetched for the old reply. With myReply
        // already null, fetched discards it and reports no result.
        myReply = nullptr;
        old->abort();
    }
    myUrl = url;
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        const bool ok = file.open(QIODevice::ReadOnly);
        myBrowser->setHtml(ok ? decodeText(file.readAll()) : QString());
        finishLoadLater(ok);
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning().noquote() << "KpTextBrowserPane::load --- WARNING: cannot show"
                             << url.toString();
        myBrowser->clear();
        finishLoadLater(false);
        return;
    }
    if (!myNetwork)
        myNetwork = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // The limit applies to a transfer in which no bytes move; the reply then finishes with an
    // error and fetched reports a failed load.
    request.setTransferTimeout(transferTimeoutMs);
    if (!settings().caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // These certificates are added to the default ones and do not replace them.
        tls.addCaCertificates(QSslCertificate::fromPath(settings().caFile));
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = myNetwork->get(request);
    myReply = reply;
    // The reply is captured so that fetched can tell a superseded load from the current one.
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { fetched(reply); });
}

void KpTextBrowserPane::fetched(QNetworkReply* reply)
{
    // Done before the check, so that replaced replies are freed as well.
    reply->deleteLater();
    if (reply != myReply)
        return; // replaced by a newer load
    myReply = nullptr;
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (!ok)
        qWarning().noquote() << "KpTextBrowserPane::load --- WARNING:" << myUrl.toString()
                             << reply->errorString();
    // A failed load leaves an empty page, not the previous one.
    myBrowser->setHtml(ok ? decodeText(reply->readAll()) : QString());
    emit loadFinished(ok);
}

void KpTextBrowserPane::setHtml(const QString& html, const QUrl& baseUrl)
{
    myUrl = baseUrl;
    myBrowser->setHtml(html);
    finishLoadLater(true);
}

QString KpTextBrowserPane::plainText() const
{
    return myBrowser->toPlainText();
}

void KpTextBrowserPane::clickLink(const QUrl& link)
{
    // A relative link such as "b.html" on a page /a/index.html becomes /a/b.html before the base
    // sees it.
    handleLinkClick(link.isRelative() ? myUrl.resolved(link) : link);
}

} // namespace fun_040904
