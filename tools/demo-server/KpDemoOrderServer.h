#ifndef KPDEMOORDERSERVER_H
#define KPDEMOORDERSERVER_H

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct soap;

// In-memory state of the demo order server: sessions, one open order per session, the files
// the open order still expects, stored uploads and the call log.  The operations of the
// order-server definition (free functions varn::varn__<operation>) work on the one instance.
// Each connection is served by a thread of a small pool; the operations take the server's
// lock, so they see the state one at a time.
class KpDemoOrderServer
{
public:
    struct Order
    {
        QString orderID;
        QString orderXML;
        QStringList expectedFiles;   // bare names still to be sent
        QString invoiceNumber;
        bool closed = false;
    };
    struct Session
    {
        QString login;          // empty until authorised
        QString openOrderID;
    };

    explicit KpDemoOrderServer(const QString &dataDir);

    static KpDemoOrderServer *instance();

    // Serves until stop() is called (for example from a signal handler); false when the port
    // cannot be bound or TLS not set up.
    bool run(int port, const QString &tlsKeyFile);
    // Asks the accept loop to end; safe in a signal handler.
    static void stop();

    // Bounds of one connection: waits of a few seconds for each read and write, a whole
    // request within a minute, at most 256 MB per request and 32 MB per text.
    static constexpr int IoTimeoutSeconds = 5;
    static constexpr int TransferTimeoutSeconds = 60;
    static constexpr long long MaxRequestBytes = 256LL * 1024 * 1024;
    static constexpr long MaxTextBytes = 32L * 1024 * 1024;
    static constexpr int Workers = 16;
    static constexpr int Backlog = 100;

    std::mutex &lock() { return myLock; }

    void logCall(const char *operation);
    Session *session(const char *sessionID);
    QString newSession();
    void endSession(const char *sessionID);
    Order *order(const QString &orderID);
    Order &openOrder(Session &s);

    QString dataDir() const { return myDataDir; }
    int port() const { return myPort; }
    // Path below the data folder for a bare file name in a subfolder; empty when the name is
    // not a bare file name.
    QString safePath(const QString &subFolder, const QString &name) const;
    static bool isBareFileName(const QString &name);

    QString login() const { return QStringLiteral("demo"); }
    QString password() const { return QStringLiteral("demo"); }

private:
    void work();

    std::mutex myLock;   // the state below
    std::mutex myQueueLock;
    std::condition_variable myQueueReady;
    std::deque<struct soap *> myQueue;   // accepted connections not yet served
    QString myDataDir;
    QHash<QString, Session> mySessions;
    QMap<QString, Order> myOrders;
    int myCounter = 0;
    int myPort = 0;
    bool myTls = false;
};

#endif // KPDEMOORDERSERVER_H
