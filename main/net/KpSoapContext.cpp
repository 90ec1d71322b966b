/*
 * Builds gSOAP contexts for the order server by copying one process-wide template whose TLS setup
 * is already done, then adding per-context settings: namespaces, signal handling, time-outs and
 * answer limit. The template and the CA path it was made for change together under one mutex. The
 * proxy is not part of creation: a caller fetches it with proxySettings, keeps it alive and hands
 * it to applyProxy. Each context made here ends in destroy.
 */
#include "KpSoapContext.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <mutex>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpOnDemandLibraries.h"
#include "KpPlatformIndependent.h"
#include "KpSoapCompat.h"
#include "stdsoap2.h"

namespace {

// Setting up TLS (the SSL context with its certificate store) costs more than a small call,
// and the upload makes a context per file: contexts are copies of one set up for the CA file,
// which share its SSL context.  A template is never freed, since copies may still use it.
std::mutex templateLock;
struct soap* tlsTemplate = nullptr;
QString templateCaFile;

} // namespace

struct soap* KpSoapContext::create(const Timeouts& timeouts)
{
    QString error;
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Soap, &error)) {
        qWarning() << "fatal: couldn't initialize soap:" << error;
        return nullptr;
    }
    // Read on each call, so a changed "cafile" setting takes effect with the next context: the
    // path then differs from templateCaFile and a new template is made.
    const QString ca = caFile();
    struct soap* soap = nullptr;
    {
        // Held through soap_copy as well, so no other thread can replace the template between the
        // check and the copy.
        std::lock_guard<std::mutex> locked(templateLock);
        if (!tlsTemplate || templateCaFile != ca) {
            struct soap* made = soap_new();
            if (!made) {
                qWarning() << "fatal: couldn't initialize soap";
                return nullptr;
            }
            if (!KpSoapCompat::setupTlsClient(made, ca)) {
                soap_free(made);
                return nullptr;
            }
            // Stored only after TLS setup succeeded; a failed attempt frees its own context and
            // leaves the earlier template and path in place.
            tlsTemplate = made;
            templateCaFile = ca;
        }
        soap = soap_copy(tlsTemplate);
    }
    if (!soap) {
        qWarning() << "fatal: couldn't initialize soap";
        return nullptr;
    }
    KpSoapCompat::prepareOrderServerContext(soap);
    KpSoapCompat::sendWithoutBrokenPipeSignal(soap);
    setTimeouts(soap, timeouts);
    soap->recv_maxlength = static_cast<ULONG64>(maxAnswerBytes());
    return soap;
}

void KpSoapContext::destroy(struct soap* soap)
{
    if (!soap)
        return;
    KpSoapCompat::removeDownloadHooks(soap);
    // The order matters: soap_destroy deletes the C++ objects the context manages, soap_end frees
    // its remaining data, and only then may the context itself go.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

void KpSoapContext::setTimeouts(struct soap* soap, const Timeouts& timeouts)
{
    soap->recv_timeout = timeouts.receive;
    soap->send_timeout = timeouts.send;
    soap->connect_timeout = timeouts.connect;
}

bool KpSoapContext::parseProxy(const QString& proxy, QString* host, int* port)
{
    QString text = proxy;
    if (text.startsWith(QLatin1String("http://")))
        text.remove(0, 7);
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString hostText = colon < 0 ? text : text.left(colon);
    const QString portText = colon < 0 ? text : text.mid(colon + 1);
    if (hostText.isEmpty() || portText.isEmpty())
        return false;
    *host = hostText;
    bool ok = false;
    const ushort p = portText.toUShort(&ok, 10);
    *port = ok ? p : 0;
    return true;
}

KpSoapProxy KpSoapContext::proxySettings()
{
    KpSoapProxy settings;
    if (!KpConfig::hasInstance())
        return settings;
    KpConfig* config = KpConfig::instance();
    const QString proxy = config->httpCompleteProxy();
    if (proxy.isEmpty())
        return settings;
    QString host;
    int port = 0;
    if (parseProxy(proxy, &host, &port)) {
        settings.host = host.toUtf8();
        settings.port = port;
    }
    // Filled even when the proxy text could not be split; the host is then empty, and applyProxy
    // ignores the credentials.
    settings.userID = config->proxyUserID().toUtf8();
    settings.password = config->proxyPasswd().toUtf8();
    qDebug() << "proxyHost  :" << host;
    qDebug() << "proxyPort  :" << port;
    qDebug() << "proxyUser  :" << config->proxyUserID();
    qDebug() << "proxyPass  :" << (config->proxyPasswd().isEmpty() ? "(empty)" : "(set)");
    return settings;
}

void KpSoapContext::applyProxy(struct soap* soap, const KpSoapProxy& proxy)
{
    // Cleared first, so a context used before with a proxy keeps no pointer to the old texts when
    // the new host is empty.
    soap->proxy_host = nullptr;
    soap->proxy_port = 0;
    soap->proxy_userid = nullptr;
    soap->proxy_passwd = nullptr;
    if (proxy.host.isEmpty())
        return;
    soap->proxy_host = proxy.host.constData();
    soap->proxy_port = proxy.port;
    if (!proxy.userID.isEmpty())
        soap->proxy_userid = proxy.userID.constData();
    if (!proxy.password.isEmpty())
        soap->proxy_passwd = proxy.password.constData();
}

QString KpSoapContext::caFile()
{
    const QString name = KpApplicationConfig::instance()->findNode(QStringLiteral("cafile")).trimmed();
    if (name.isEmpty())
        return QString();
    const QString path = QDir::isAbsolutePath(name) ? name : KpPlatformIndependent::addResourcePath(name);
    if (!QFileInfo(path).isFile()) {
        qWarning() << "KpSoapContext::caFile --- WARNING: the configured CA file is missing:" << path;
        return QString();
    }
    return path;
}

qint64 KpSoapContext::maxAnswerBytes()
{
    bool ok = false;
    const qint64 configured =
        KpApplicationConfig::instance()->findNode(QStringLiteral("maxanswerbytes")).trimmed().toLongLong(&ok);
    // Missing, non-numeric, zero or negative values, such as "64M" or "-5", give the default of
    // 67108864 bytes. The result is therefore positive, which the unsigned cast in create relies
    // on.
    return ok && configured > 0 ? configured : qint64(64) * 1024 * 1024;
}
