// The core API's request reader: the bytes arrive as one connection on the loopback port and
// are served the way the running program serves them (HTTP header checks, SOAP request,
// operation, reply).
#include "KpFuzzTargets.h"

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "KpCoreAPI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <cerrno>

namespace KpFuzzTargets {

namespace {

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A connection to the port with the whole request written and the sending side closed; -1 when
// none could be made.  The request is small enough for the socket's buffers, so the service
// finds it complete when one of its threads accepts the connection.
int sendRequest(int port, const QByteArray& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    timeval limit{ 5, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(fd, SHUT_WR);
    return fd;
}

// Reads the reply to its end and closes the connection.  The request is read in a thread of
// the service and its operation runs in this (the GUI) thread: the wait is the event loop's, so
// it ends as soon as the operation is posted here or the reply arrives (no fixed time slices).
void readReply(int fd)
{
    bool done = false;
    QSocketNotifier notifier(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&done, fd] {
        char reply[4096];
        const ssize_t n = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            done = true;
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&done] { done = true; });
    limit.start(10000);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    notifier.setEnabled(false);
    ::close(fd);
    QCoreApplication::processEvents();
}

} // namespace

void feedCoreApiRequest(const QByteArray& bytes)
{
    KpCoreAPI* api = KpCoreAPI::instance();
    // A closing request ends the service; the next input finds it listening again.
    KpCoreAPI::setQuitHandler([] {});
    if (!api->servedPort() && !api->serve(freePort()))
        return;
    // The service's thread frees the request before it closes the connection: the reply's
    // end is the end of the input's work there.
    const int fd = sendRequest(api->servedPort(), bytes);
    if (fd < 0)
        return;
    readReply(fd);
    // The end of a closing request, posted by that thread, belongs to this input.
    QCoreApplication::processEvents();
}

} // namespace KpFuzzTargets
