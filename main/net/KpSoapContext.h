#ifndef KPSOAPCONTEXT_H
#define KPSOAPCONTEXT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct soap;

// Time-outs of a SOAP context in seconds.
struct KpSoapTimeouts
{
    int receive = 120;
    int send = 120;
    int connect = 60;
};

// The proxy of the user settings as the texts a SOAP context points at.  The context keeps
// only pointers, and every soap_end frees what lives in the context's own memory, so whoever
// runs calls on a context keeps one of these and applies it before each call.
struct KpSoapProxy
{
    QByteArray host;
    int port = 0;
    QByteArray userID;
    QByteArray password;
};

// Makes every SOAP context of the online-order client, so that each one gets the same safety
// and limits: the order server's namespace table and UTF-8 strings, verified TLS (system CA
// folder plus the configuration's "cafile"), the proxy of the user settings, time-outs, a
// bound on the size of an answer (also on what a compressed answer inflates to), and sends on
// plain sockets that fail instead of raising SIGPIPE when the server has gone.
class KpSoapContext
{
public:
    using Timeouts = KpSoapTimeouts;

    // A new, configured context; null (with a warning) when none can be made or TLS cannot be
    // set up.  Release it with destroy().
    static struct soap* create(const Timeouts& timeouts = Timeouts());
    static void destroy(struct soap* soap);

    // Time-outs in seconds.
    static void setTimeouts(struct soap* soap, const Timeouts& timeouts);
    // The proxy of the user settings (KpConfig::httpCompleteProxy, proxy user and password);
    // the password is never logged.
    static KpSoapProxy proxySettings();
    // Points the context at the proxy's texts (none when the host is empty); the proxy must
    // outlive every call made until the next applyProxy.
    static void applyProxy(struct soap* soap, const KpSoapProxy& proxy);
    // The proxy text split as the settings store it: a leading "http://" dropped, host before
    // the first ":", port after it (0 when no number).  False when host or port text is empty.
    static bool parseProxy(const QString& proxy, QString* host, int* port);

    // The configured CA file ("cafile", a path relative to the resources or absolute); empty
    // when none is configured.
    static QString caFile();
    // Largest answer accepted, in bytes: configuration element "maxanswerbytes", default 64 MiB.
    static qint64 maxAnswerBytes();

private:
    KpSoapContext() = delete;
};

#endif // KPSOAPCONTEXT_H
