// Picture upload of the order-server client: the files the server asks for, each streamed as a
// DIME attachment on a SOAP context of its own, with retries, periodic flushes and the resume
// data of an interrupted transfer.
#include "KpNetworkingVARN.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include "KpClock.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpNetPolicy.h"
#include "KpNetThread.h"
#include "KpNetworkErrorVARN.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpSoapCompat.h"
#include "KpStoppedLines.h"
#include "KpTR.h"
#include "varnH.h"

using namespace varn;

namespace {

// Pauses before the second and the third try of a file.
const int retryPauses[] = { 10000, 55000 };

} // namespace

bool KpNetworkingVARN::transmitOrder(KpOrder*)
{
    // The order XML went to the server with the price check.
    return !errorOccured();
}

void KpNetworkingVARN::dimeReadProgress(size_t bytes)
{
    readBytes += int(bytes);
    if (me)
        me->emitImageProgress();
}

void KpNetworkingVARN::dimeWriteSize(qint64 bytes)
{
    if (me)
        me->emitImageSize(int(qBound(qint64(0), bytes, qint64(INT_MAX))));
}

void KpNetworkingVARN::emitImageSize(int bytes)
{
    emit imageSize(bytes / 1000);
}

void KpNetworkingVARN::emitImageProgress()
{
    emit imageProgress(readBytes / 1000);
}

QSet<QString> KpNetworkingVARN::orderFileNames(KpOrder* order, bool* built)
{
    // The order XML is written where the cart lives (it may ask a product-editor plug-in and
    // show a message): from the upload thread the GUI thread is asked, which meanwhile
    // processes events.
    QString xml;
    QString refusal;
    QHash<QString, QString> lines;
    auto build = [&] {
        KpOrderVARNXMLBuilder builder(order);
        xml = builder.buildAll();
        refusal = builder.refusalText();
        lines = builder.fileLines();
    };
    if (QThread::currentThread() == thread())
        build();
    else
        QMetaObject::invokeMethod(this, build, Qt::BlockingQueuedConnection);
    myFileLines = lines;
    QSet<QString> names;
    *built = !xml.isNull();
    QDomDocument document;
    if (!*built || !document.setContent(xml)) {
        *built = false;
        if (!refusal.isEmpty())
            myError->raiseOrderRefused(refusal);
        return names;
    }
    const QDomNodeList files = document.elementsByTagName(QStringLiteral("filename"));
    for (int i = 0; i < files.size(); ++i)
        names.insert(files.at(i).toElement().text().trimmed());
    return names;
}

bool KpNetworkingVARN::nextFiles(bool* sendAnotherFile, QList<QPair<QString, QString> >* files)
{
    relocate();
    if (!beginCall(varnServiceUrlHttp))
        return false;
    varn__getNextFilesResponse r;
    if (soap_call_varn__getNextFiles(soap, varnServiceUrlHttp.constData(), "",
                                     KpSoapCompat::text(soap, sessionID.toLatin1().constData()), r) != SOAP_OK)
        return handleFault(soap->error);
    if (!checkReturnCode(r.returnCode))
        return false;
    *sendAnotherFile = r.sendAnotherFile;
    files->clear();
    const int n = r.files && r.files->__ptr ? r.files->__size : 0;
    for (int i = 0; i < n; ++i) {
        const varn__File* f = r.files->__ptr[i];
        files->append(qMakePair(f && f->originalFilename ? QString::fromUtf8(f->originalFilename) : QString(),
                                f && f->filename ? QString::fromUtf8(f->filename) : QString()));
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::uploadAllPictures(KpNetThread* thread, KpOrder* order)
{
    if (!soap || !order) {
        myError->raise(KpNetworkErrorVARN::NoConnection);
        return false;
    }
    KpSoapCompat::prepareOrderServerContext(soap);
    if (order->VARNID().isEmpty()) {
        // A transfer resumed after a restart: the server knows the session's open order.
        if (!getCurrentOpenOrder(order))
            return false;
        if (KpConfig::hasInstance() && KpConfig::instance()->sessionOrderID().isEmpty())
            KpConfig::instance()->setSessionOrderID(order->VARNID());
    } else if (KpConfig::hasInstance()) {
        // The transfer begins: the session is stored for a resume, with the order's number, so
        // that the lab can be asked what became of the order; it stands for the opened order.
        KpConfig* config = KpConfig::instance();
        config->setSessionID(sessionID, KpClock::now().addDays(1).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                             QString::fromLatin1(varnServiceUrlHttp), QString::fromLatin1(varnServiceUrlHttps),
                             QString::fromLatin1(varnServiceUrlUpload), true);
        config->setSessionOrderID(order->VARNID());
        if (config->openedOrderSession() == sessionID)
            config->clearOpenedOrder();
    }

    bool sendAnotherFile = false;
    QList<QPair<QString, QString> > files;
    if (!nextFiles(&sendAnotherFile, &files))
        return false;
    if (!sendAnotherFile)
        return true;

    // The server names the files, the client sends them: only files of this order, by their
    // bare names, and nothing at all when one of them is not.
    bool built = false;
    const QSet<QString> allowed = orderFileNames(order, &built);
    if (!built) {
        qWarning() << "KpNetworkingVARN::uploadAllPictures --- WARNING: the order XML cannot be built.";
        if (myError->errorNumber() != KpNetworkErrorVARN::OrderRefused)
            myError->raise(901);
        return false;
    }
    for (const auto& file : std::as_const(files)) {
        if (!KpNetPolicy::isBareFileName(file.second) || !allowed.contains(file.second)) {
            qWarning().noquote() << "KpNetworkingVARN::uploadAllPictures --- WARNING: file name refused: " + file.second;
            myError->raise(KpNetworkErrorVARN::FileNameRefused);
            return false;
        }
    }

    const int n = int(files.size());
    emit uploadTotalBytes(n);
    bool cancelled = false;
    for (int i = 0; i < n && !cancelled; ++i) {
        emit uploadProgress(i);
        if (i > 0 && i % 10 == 0)
            flushFiles();
        const QString& originalName = files.at(i).first;
        const QString& name = files.at(i).second;
        bool ok = uploadOnePicture(order, originalName, name);
        for (int retry = 0; !ok && retry < 2; ++retry) {
            if (thread && thread->cancelled())
                break;
            // A file that is not here will not be here after a pause either: the upload
            // stops at once, and its error names the file and its line.
            if (myLastUploadFileMissing)
                break;
            const bool askAgain = myLastUploadTransportFailure;
            clearError();
            // The bars stand still during the pause: the page says why.
            const QString seconds = QString::number(retryPauses[retry] / 1000);
            emit uploadText(askAgain ? KpTR::TRANSLATE(QStringLiteral("<qt>Connection lost. Trying again in %1 seconds ...</qt>"),
                                                       QStringLiteral("@<qt>Verbindung unterbrochen. Neuer Versuch in %1 "
                                                                      "Sekunden ...</qt>"))
                                           .arg(seconds)
                                     : KpTR::TRANSLATE(QStringLiteral("<qt>The picture was not taken. Trying again in %1 "
                                                                      "seconds ...</qt>"),
                                                       QStringLiteral("@<qt>Das Bild wurde nicht angenommen. Neuer "
                                                                      "Versuch in %1 Sekunden ...</qt>"))
                                           .arg(seconds));
            KpClock::sleep(retryPauses[retry]);
            // A stop pressed during the pause ends the upload now, without another try.
            if (thread && thread->cancelled())
                break;
            emit uploadText(KpTR::TRANSLATE(QStringLiteral("<qt>Trying again ...</qt>"),
                                            QStringLiteral("@<qt>Neuer Versuch ...</qt>")));
            if (askAgain) {
                // The file may have arrived although its answer did not.
                bool another = false;
                QList<QPair<QString, QString> > wanted;
                if (!nextFiles(&another, &wanted))
                    continue;
                bool stillWanted = false;
                for (const auto& file : std::as_const(wanted))
                    stillWanted = stillWanted || file.second == name;
                if (!another || !stillWanted) {
                    qDebug().noquote() << "KpNetworkingVARN::uploadAllPictures --- arrived before: " + name;
                    ok = true;
                    break;
                }
            }
            ok = uploadOnePicture(order, originalName, name);
        }
        if (thread && thread->cancelled()) {
            qDebug() << "upload cancelled";
            cancelled = true;
        } else if (!ok) {
            qDebug() << "upload cancelled(3)";
            break;
        }
    }
    if (cancelled) {
        myError->raise(KpNetworkErrorVARN::UploadStopped);
        return false;
    }
    if (!myError->errorOccured())
        emit uploadProgress(n + 1);
    return !myError->errorOccured();
}

void KpNetworkingVARN::flushFiles()
{
    // Its outcome is of no interest: the next files go either way.
    relocate();
    if (!beginCall(varnServiceUrlHttp)) {
        myError->clear();
        return;
    }
    varn__flushFilesResponse r;
    soap_call_varn__flushFiles(soap, varnServiceUrlHttp.constData(), "",
                               KpSoapCompat::text(soap, sessionID.toLatin1().constData()), r);
}

bool KpNetworkingVARN::pictureReadyToSend(KpOrder* order, const QString& name)
{
    // The cart and its pictures belong to the GUI thread, which meanwhile processes events: a
    // store copy lost or damaged since the order's files were made (during a long upload, or
    // before a resumed one) is made again from its original there, a transfer copy from the
    // store copy.
    QString problem;
    auto prepare = [&] {
        KpImagePtr picture;
        const KpOrder::TransferFile state = order->prepareTransferFile(name, &picture);
        if (state == KpOrder::TransferFile::Ready || !picture)
            return;
        // The customer knows the picture by its own file, not by the store's name of it.
        QString file = QFileInfo(picture->getOriginalFileSystemFullpath()).fileName();
        if (file.isEmpty())
            file = picture->getImageTitle();
        const QString line = myFileLines.value(name);
        if (state == KpOrder::TransferFile::NotPrepared) {
            myError->raisePictureNotSent(
                file, line,
                KpTR::TRANSLATE(tr("It could not be prepared for sending."),
                                tr("@Es konnte nicht für das Senden aufbereitet werden.")),
                QString());
        } else if (picture->storeCopyIsEdit()) {
            myError->raisePictureNotSent(file, line, KpStoppedLines::pictureCopyFault(*picture), QString());
        } else if (picture->storeCopyState() == KpImage::StoreCopy::Damaged && picture->storeRecordDamaged()) {
            myError->raisePictureNotSent(
                file, line, KpStoppedLines::pictureCopyFault(*picture),
                KpTR::TRANSLATE(tr("Please remove its line from the shopping cart and add the picture "
                                   "again from its original file."),
                                tr("@Bitte entfernen Sie seine Position aus dem Warenkorb und fügen Sie "
                                   "das Bild erneut aus seiner Originaldatei hinzu.")));
        } else {
            myError->raisePictureNotSent(
                file, line, KpStoppedLines::pictureCopyFault(*picture),
                KpTR::TRANSLATE(tr("Please put its original file %1 back in its place; then it can be sent."),
                                tr("@Bitte legen Sie seine Originaldatei %1 wieder an ihren Platz; dann "
                                   "kann es gesendet werden."))
                    .arg(QDir::toNativeSeparators(picture->getOriginalFileSystemFullpath())));
        }
        problem = file;
    };
    if (QThread::currentThread() == thread())
        prepare();
    else
        QMetaObject::invokeMethod(this, prepare, Qt::BlockingQueuedConnection);
    if (problem.isEmpty())
        return true;
    qWarning().noquote() << "KpNetworkingVARN::uploadOnePicture --- WARNING: the picture " + problem
                                + " of " + name + " cannot be sent.";
    return false;
}

bool KpNetworkingVARN::uploadOnePicture(KpOrder* order, QString originalName, QString name)
{
    Q_UNUSED(originalName);
    qDebug().noquote() << "KpNetworkingVARN::uploadOnePicture --> " + name;
    myLastUploadTransportFailure = false;
    myLastUploadFileMissing = false;
    if (soap)
        KpSoapCompat::prepareOrderServerContext(soap);
    if (order && !pictureReadyToSend(order, name)) {
        myLastUploadFileMissing = true;
        qDebug() << "KpNetworkingVARN::uploadOnePicture <-- " << false;
        return false;
    }
    const QString path = KpImage::getFullpathForNetworkOrder(name);
    emit uploadImage(path);
    QCoreApplication::processEvents();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        qDebug().noquote() << "KpNetworkingVARN::uploadOnePicture: File does not exist: " + path;
        myLastUploadFileMissing = true;
        myError->raiseFileMissing(name, myFileLines.value(name));
        qDebug() << "KpNetworkingVARN::uploadOnePicture <-- " << false;
        return false;
    }
    const qint64 size = info.size();
    if (size > qint64(INT_MAX)) {
        myError->raiseFileUnreadable();
        return false;
    }

    // Each file goes on a context of its own, with the client's security, proxy and limits.
    struct soap* own = KpSoapContext::create({ 120, 120, 90 });
    if (!own) {
        myError->raise(KpNetworkErrorVARN::NoConnection);
        return false;
    }
    if (myChunkedUpload) {
        soap_set_imode(own, SOAP_IO_CHUNK);
        soap_set_omode(own, SOAP_IO_CHUNK);
    } else {
        soap_clr_omode(own, SOAP_IO_CHUNK);
        soap_set_omode(own, SOAP_IO_LENGTH);
        own->http_version = "1.0";
    }
    KpSoapContext::applyProxy(own, myProxy);
    KpSoapCompat::installUploadHooks(own, &KpNetworkingVARN::dimeReadProgress);

    varn__base64Data* data = soap_new_varn__base64Data(own);
    data->__ptr = reinterpret_cast<unsigned char*>(KpSoapCompat::text(own, QFile::encodeName(path).constData()));
    data->__size = int(size);
    data->id = nullptr;
    data->type = KpSoapCompat::text(own, "");
    data->options = nullptr;

    readBytes = 0;
    emitImageSize(int(size));
    emitImageProgress();
    me = this;
    relocate();
    if (!KpNetPolicy::isAddressAllowed(QString::fromLatin1(varnServiceUrlUpload))) {
        myError->raiseAddressRefused(QString::fromLatin1(varnServiceUrlUpload));
    } else {
        varn__setFileDIMEResponse r;
        const int rc = soap_call_varn__setFileDIME(
            own, varnServiceUrlUpload.constData(), "", KpSoapCompat::text(own, sessionID.toLatin1().constData()),
            KpSoapCompat::text(own, name), int(size), KpSoapCompat::text(own, "image/jpeg"), data,
            KpSoapCompat::text(own, order ? order->VARNID().toLatin1().constData() : ""), r);
        if (rc != SOAP_OK && KpSoapCompat::uploadFileShrank(own)) {
            // Not the connection's fault: the file changed under the transfer.
            qWarning().noquote() << "KpNetworkingVARN::uploadOnePicture --- WARNING: file changed while sent: " + path;
            myError->raise(KpNetworkErrorVARN::FileChangedWhileSent);
            myChunkedUpload = false;
            qDebug() << "turning off chunking";
        } else if (rc != SOAP_OK) {
            std::swap(soap, own); // the fault rule reads the failed context
            handleFault(rc);
            std::swap(soap, own);
            myLastUploadTransportFailure = KpSoapCompat::isTransportError(rc);
            myChunkedUpload = false;
            qDebug() << "turning off chunking";
        } else {
            checkReturnCode(r.returnCode);
        }
    }
    if (me == this)
        me = nullptr;
    KpSoapContext::destroy(own);
    const bool ok = !myError->errorOccured();
    qDebug() << "KpNetworkingVARN::uploadOnePicture <-- " << ok;
    return ok;
}
