// The picture upload against the demo order server on loopback: 40 files of 2 MB sent through
// uploadAllPictures (one SOAP call per file, the file streamed from disk as a DIME attachment
// on a context of its own), then the same files as plain HTTP PUTs to the server's sink, in
// the same run, once with Qt's HTTP client and once written straight to a socket.  Prints the
// throughputs and the ratios (upload / PUT; the upload should reach at least 0.9 of the plain
// transfer).
//
//   build/bench/bench_upload [files] [megabytes per file]
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QApplication>

#include <cstdio>

#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpImage.h"
#include "KpNetThread.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "bench_upload: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 40;
    const int megabytes = argc > 2 ? QByteArray(argv[2]).toInt() : 2;
    if (count <= 0 || megabytes <= 0)
        return fail("usage: bench_upload [files] [megabytes per file]");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    QTemporaryDir data;
    KpDemoServerProcess server;
    KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
    KpTR::setSourceLanguage(QStringLiteral("en"));
    if (!data.isValid() || !server.start(data.path()))
        return fail("the demo order server does not start");
    const QString url = QString::fromLatin1(server.endpoint());
    KpTestSupport::useTestLabConfig(KpTestSupport::scratchPath(QStringLiteral("lab.xml")),
                                    { { QStringLiteral("varnserviceurl_http"), url },
                                      { QStringLiteral("varnserviceurl_https"), url },
                                      { QStringLiteral("varnserviceurl_upload"), url },
                                      { QStringLiteral("sileserviceurl"), url } });
    KpNetworkingVARN::resetClassState();
    QDir().mkpath(KpConfig::instance()->addConfigPath(QString()));

    KpNetworkingVARN net;
    if (!net.requestSessionID(nullptr) || !net.updateProductList())
        return fail("no session or master data");
    KpProductList::resetInstance();

    // A cart of `count` pictures whose transfer copies are replaced by files of the size asked.
    KpOrder* cart = KpTestSupport::freshCart();
    for (int i = 0; i < count; ++i) {
        const QString file = QFileInfo(KpTestSupport::picturePath(QStringLiteral("p%1.jpg").arg(i), 40 + i, 30)).fileName();
        if (!KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                    KpImage::newImage(KpTestSupport::scratchPath(QStringLiteral("pictures")), file)))
            return fail("a cart line cannot be added");
    }
    QString error;
    if (!cart->createOptimizedImages(nullptr, &error) || !net.verifyPrice(cart))
        return fail("the order cannot be prepared");
    const QByteArray xml = KpTestSupport::readFile(QDir(data.path()).filePath(QStringLiteral("uploads/%1/varn_ord.xml").arg(cart->VARNID())));
    QStringList files;
    for (int at = xml.indexOf("<filename>"); at >= 0; at = xml.indexOf("<filename>", at + 1)) {
        const int end = xml.indexOf("</filename>", at);
        files << KpImage::getFullpathForNetworkOrder(QString::fromUtf8(xml.mid(at + 10, end - at - 10)));
    }
    if (files.size() != count)
        return fail("the order does not name every file");
    QByteArray block(megabytes * 1024 * 1024, Qt::Uninitialized);
    for (const QString& path : files) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (!KpTestSupport::writeFile(path, block))
            return fail("a transfer copy cannot be written");
    }
    const double totalMB = double(count) * megabytes;

    // The upload as the sending page runs it.
    KpNetThread thread(false, &net, cart);
    QElapsedTimer timer;
    timer.start();
    if (!net.uploadAllPictures(&thread, cart))
        return fail(qPrintable(QStringLiteral("the upload failed: ") + net.getErrorString()));
    const double uploadSeconds = timer.nsecsElapsed() / 1e9;

    // The same bytes as plain HTTP PUTs, one after the other and each on a connection of its
    // own (as each file of the upload): first with the toolkit's HTTP client, the way the
    // program sends HTTP elsewhere, then written straight to a socket in blocks of 64 KB (the
    // floor of a transfer over loopback).
    QNetworkAccessManager manager;
    timer.restart();
    for (const QString& path : files) {
        QFile body(path);
        if (!body.open(QIODevice::ReadOnly))
            return fail("a transfer copy cannot be read");
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/sink/%2").arg(server.port).arg(QFileInfo(path).fileName())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        QNetworkReply* reply = manager.put(request, &body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        if (status != 201)
            return fail("a PUT was refused");
    }
    const double putSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    for (const QString& path : files) {
        QFile body(path);
        if (!body.open(QIODevice::ReadOnly))
            return fail("a transfer copy cannot be read");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(server.port));
        if (!socket.waitForConnected(10000))
            return fail("no connection for a PUT");
        socket.write("PUT /sink/" + QFileInfo(path).fileName().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\nConnection: close\r\n\r\n");
        while (!body.atEnd()) {
            socket.write(body.read(64 * 1024));
            while (socket.bytesToWrite() > 256 * 1024)
                socket.waitForBytesWritten(10000);
        }
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
        }
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
            answer += socket.readAll();
        answer += socket.readAll();
        if (!answer.startsWith("HTTP/1.1 201"))
            return fail("a PUT was refused");
    }
    const double socketSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("%d files of %d MB (%.0f MB)\n", count, megabytes, totalMB);
    std::printf("uploadAllPictures:           %.3f s, %6.1f MB/s\n", uploadSeconds, totalMB / uploadSeconds);
    std::printf("HTTP PUT, Qt's HTTP client:  %.3f s, %6.1f MB/s\n", putSeconds, totalMB / putSeconds);
    std::printf("HTTP PUT, bare socket:       %.3f s, %6.1f MB/s\n", socketSeconds, totalMB / socketSeconds);
    std::printf("ratio upload/PUT throughput: %.2f (at least 0.90 wanted); against the bare socket: %.2f\n",
                putSeconds / uploadSeconds, socketSeconds / uploadSeconds);
    net.closeSession();
    return 0;
}
