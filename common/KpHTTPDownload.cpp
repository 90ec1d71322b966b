/*
 * Downloads one address into a part file and puts it in place of the target after all checks have
 * passed. get sends a request, waits in a local event loop, follows redirects by repeating the
 * request for the new address, and leaves the final step to KpDownloadCheck::finish. The
 * single-shot timer myTimer ends the wait; updateDataReadProgress restarts it whenever data moves.
 * Timer, dialog and redirect count belong to the object, so it can run one download at a time. The
 * timeout and the certificate provider are shared by all objects.
 */
#include "KpHTTPDownload.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtWidgets/QProgressDialog>

#include "KpDownloadCheck.h"
#include "KpMessageBox.h"
#include "KpOnDemandLibraries.h"

namespace KpPLUGIN {

namespace {

int inactivityTimeout = 30000;

std::function<QString()>& caFileProvider()
{
    static std::function<QString()> provider;
    return provider;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("KpHTTPDownload", text);
}

QString pick(const char* english, const char* german)
{
    return KpMessageBox::translate(tr(english), tr(german));
}

} // namespace

void KpHTTPDownload::setInactivityTimeout(int milliseconds)
{
    // Zero or a negative value restores the default of 30 seconds.
    inactivityTimeout = milliseconds > 0 ? milliseconds : 30000;
}

void KpHTTPDownload::setCaFileProvider(std::function<QString()> provider)
{
    caFileProvider() = std::move(provider);
}

// The progress dialog is already visible when the constructor returns. If Qt Network cannot be
// loaded, the object still exists and get reports the kept reason.
KpHTTPDownload::KpHTTPDownload(QObject* parent)
    : QObject(parent), myManager(nullptr), myTimer(new QTimer)
{
    // Qt Network is loaded with the first download.
    if (KpOnDemandLibraries::ensure(KpOnDemandLibraries::Network, &myLoadError))
        myManager = new QNetworkAccessManager(this);
    myFileInfo.setCaching(false);
    myTimer->setSingleShot(true);
    myDialog = progressDialog(pick("Download file", "@Datei herunterladen"));
}

KpHTTPDownload::~KpHTTPDownload()
{
    // Dialog and timer have no parent, so they are deleted here; the network manager goes with its
    // parent, this object.
    delete myDialog;
    delete myTimer;
}

QProgressDialog* KpHTTPDownload::progressDialog(const QString& label)
{
    // The null button text leaves out the cancel button, and the range 0 to 0 shows a busy bar
    // until a total is known.
    auto* dialog = new QProgressDialog(label, QString(), 0, 0, nullptr);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(2);
    dialog->setMinimumWidth(300);
    dialog->show();
    // Lets the dialog appear now, since the caller may block before its own event loop runs again.
    QCoreApplication::processEvents();
    dialog->repaint();
    return dialog;
}

void KpHTTPDownload::setExpectedChecksum(const QByteArray& sha256Hex)
{
    // Brought to one spelling for the later comparison. The value survives a failed get, so a
    // retry is held to it as well, and is cleared after a success.
    myExpectedChecksum = sha256Hex.trimmed().toLower();
}

void KpHTTPDownload::stateChanged(int) {}
void KpHTTPDownload::requestDone(int, bool) {}

void KpHTTPDownload::updateDataReadProgress(qint64 done, qint64 total)
{
    // Restarting here makes the limit one on silence, not on the whole duration: a slow transfer
    // may run far longer than the timeout.
    myTimer->start(inactivityTimeout);
    if (!myDialog)
        return;
    if (myDialog->windowModality() != Qt::NonModal)
        myDialog->setWindowModality(Qt::ApplicationModal);
    // The dialog counts in int; large files are shown in kilobytes.
    const int scale = total > 0x7fffffff ? 1024 : 1;
    // An unknown total arrives as -1 and becomes 0, which shows the busy bar. A total of 3 GiB
    // exceeds int and is shown as 3145728 kilobytes.
    myDialog->setMaximum(int(qMax<qint64>(total, 0) / scale));
    myDialog->setValue(int(done / scale));
}

bool KpHTTPDownload::get(QString& url, const QString& fileName)
{
    if (url.isEmpty())
        return false;
    myUrl = QUrl(url);
    const QString urlFileName = QFileInfo(myUrl.path()).fileName();
    myFileInfo = QFileInfo(fileName);
    // The assignment above brought in a fresh object with caching on, so it is switched off again.
    myFileInfo.setCaching(false);
    // Reset before the checks below, so a get refused early does not report the status of an
    // earlier download.
    myLastStatus = 0;
    // An address whose path ends in a slash names no file and is refused.
    if (urlFileName.isEmpty())
        return false;
    if (!myManager) {
        KpMessageBox::msgBox(QMessageBox::Warning, pick("HTTP", "@HTTP"),
                             KpPLUGIN::KpMessageText::fill(
                                 pick("Downloading is not possible: a part of the program cannot be loaded.\n%1\n"
                                      "Please reinstall the program.",
                                      "@Herunterladen ist nicht möglich: ein Teil des Programms kann nicht geladen "
                                      "werden.\n%1\nBitte installieren Sie das Programm neu."),
                                 myLoadError),
                             QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    if (!KpDownloadCheck::isAddressAllowed(myUrl)) {
        qWarning() << "KpHTTPDownload::get --- WARNING: address refused:" << myUrl.toDisplayString(QUrl::RemoveUserInfo);
        return false;
    }
    // A checksum set by the caller takes precedence over the one in the address. It is read from
    // myUrl, because the fragment is removed from the address that is requested.
    const QByteArray checksum = !myExpectedChecksum.isEmpty() ? myExpectedChecksum
                                                               : KpDownloadCheck::checksumFromFragment(myUrl);
    QDir().mkpath(myFileInfo.absolutePath());
    const QString partPath = KpDownloadCheck::partPath(fileName);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        KpMessageBox::msgBox(QMessageBox::Information, pick("HTTP", "@HTTP"),
                             KpPLUGIN::KpMessageText::fill(
                                 pick("Unable to save the file %1: %2.", "@Datei %1 konnte nicht geschrieben werden: %2."),
                                 urlFileName, part.errorString()),
                             QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    if (myDialog) {
        myDialog->setWindowTitle(pick("Download", "@Herunterladen"));
        myDialog->setLabelText(
            KpPLUGIN::KpMessageText::fill(pick("Downloading %1", "@Herunterladen von %1"), urlFileName).autoText());
    }

    QUrl current = myUrl;
    current.setFragment(QString());
    // A copy of the default configuration: an extra authority is added to the usual ones and
    // applies to this download alone.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString caFile = caFileProvider() ? caFileProvider()() : QString();
    if (!caFile.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromPath(caFile));

    bool ok = false;
    for (;;) {
        // Redirects are followed here, one request each, so every target is checked first.
        QNetworkRequest networkRequest(current);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        networkRequest.setSslConfiguration(tls);
        // A redirect answer may have had a body of its own; it must not end up in front of the
        // real content.
        part.resize(0);
        part.seek(0);
        bool writeFailed = false;
        QEventLoop loop;
        // Other events run while the loop below waits, so the object must not be deleted or get
        // called again from them.
        QNetworkReply* reply = myManager->get(networkRequest);
        ++myRequestId;
        connect(reply, &QNetworkReply::readyRead, this, [&] {
            const QByteArray data = reply->readAll();
            if (part.write(data) != data.size())
                writeFailed = true;
        });
        // By name: the host plug-in refers to no data of Qt Network, which it loads on demand.
        connect(reply, SIGNAL(downloadProgress(qint64,qint64)), this,
                SLOT(updateDataReadProgress(qint64,qint64)));
        connect(reply, SIGNAL(finished()), &loop, SLOT(quit()));
        connect(myTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        myTimer->start(inactivityTimeout);
        // A reply that is already finished would not signal again, and the loop would then wait
        // for the timeout.
        if (!reply->isFinished())
            loop.exec();
        // Has to be read before stop(): the single-shot timer is inactive here only if it has
        // fired, whereas stop() makes it inactive in any case.
        const bool timedOut = !myTimer->isActive();
        myTimer->stop();
        // The timer outlives this loop, and the next pass connects it to a new one.
        disconnect(myTimer, nullptr, &loop, nullptr);
        if (!reply->isFinished()) {
            reply->abort();
        } else {
            // Picks up data that came in without a readyRead having been handled for it.
            const QByteArray rest = reply->readAll();
            if (part.write(rest) != rest.size())
                writeFailed = true;
        }
        myLastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        const QString errorText = reply->errorString();
        reply->deleteLater();

        if (!timedOut && location.isValid() && myLastStatus >= 300 && myLastStatus < 400) {
            // Location may be relative: "/b/y" answered for "/a/x" stays on the same host.
            const QUrl next = current.resolved(location.toUrl());
            // The count is not reset by get, so with a limit of 3 the fourth redirect is refused
            // even if it comes in a later download. Leaving the loop with ok still false discards
            // the part file.
            if (myRedirectCount >= maxRedirects || !KpDownloadCheck::isRedirectAllowed(current, next)) {
                qWarning() << "KpHTTPDownload::get --- WARNING: redirect refused:"
                           << next.toDisplayString(QUrl::RemoveUserInfo);
                break;
            }
            ++myRedirectCount;
            current = next;
            if (myDialog)
                myDialog->setLabelText(pick("Redirected", "@Redirected"));
            continue;
        }
        // A 2xx answer without a body fails as well, and so does a 3xx answer without a target,
        // which was not handled as a redirect above.
        ok = !timedOut && !writeFailed && error == QNetworkReply::NoError && myLastStatus >= 200 && myLastStatus < 300
             && part.size() > 0;
        if (!ok)
            qWarning() << "KpHTTPDownload::get --- WARNING: download failed:" << current.toDisplayString(QUrl::RemoveUserInfo)
                       << "status" << myLastStatus << (timedOut ? "(no progress)" : "") << errorText;
        break;
    }
    // Written data may still be buffered, so a full disk can show up only here.
    if (!part.flush())
        ok = false;
    // Closed before the file is removed or put in place, since Windows refuses both for a file
    // that is open in the usual way.
    part.close();
    if (!ok) {
        QFile::remove(partPath);
        return false;
    }
    // Anything but Ok, such as a wrong checksum, makes the download fail although the transfer
    // itself succeeded.
    if (KpDownloadCheck::finish(fileName, -1, checksum) != KpDownloadCheck::Ok)
        return false;
    myExpectedChecksum.clear();
    // The file on disk has just been replaced, so fileInfo() must not report what was read before.
    myFileInfo.refresh();
    return true;
}

} // namespace KpPLUGIN
