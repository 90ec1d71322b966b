#ifndef KPDEMOORDERSERVER_H
#define KPDEMOORDERSERVER_H

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

struct soap;

// In-memory state of the demo order server: sessions, one open order per session, the files
// the open order still expects, stored uploads and the call log.  The operations of the
// order-server definition (free functions varn::varn__<operation>) work on the one instance.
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

    // Serves until the process ends; false when the port cannot be bound or TLS not set up.
    bool run(int port, const QString &tlsKeyFile);

    void logCall(const char *operation);
    Session *session(const char *sessionID);
    QString newSession();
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
    QString myDataDir;
    QHash<QString, Session> mySessions;
    QMap<QString, Order> myOrders;
    int myCounter = 0;
    int myPort = 0;
};

#endif // KPDEMOORDERSERVER_H
