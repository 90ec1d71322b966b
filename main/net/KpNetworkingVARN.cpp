#include "KpNetworkingVARN.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpNetPolicy.h"
#include "KpNetworkErrorVARN.h"
#include "KpOrder.h"
#include "KpPlatformIndependent.h"
#include "KpSoapCompat.h"
#include "varnH.h"

#include <functional>

using namespace varn;

QByteArray KpNetworkingVARN::varnServiceUrlHttp;
QByteArray KpNetworkingVARN::varnServiceUrlHttps;
QByteArray KpNetworkingVARN::varnServiceUrlUpload;
QByteArray KpNetworkingVARN::sileServiceUrl;
bool KpNetworkingVARN::hasBeenRelocated = false;
QString KpNetworkingVARN::sessionID;
QString KpNetworkingVARN::expiredSessionID;
KpNetworkingVARN* KpNetworkingVARN::me = nullptr;
int KpNetworkingVARN::readBytes = 0;
QString KpNetworkingVARN::dimeWriteFilename;
int KpNetworkingVARN::liveObjects = 0;

using KpSoapText::latin1;
using KpSoapText::utf8;

namespace {

QByteArray latin(const char* text)
{
    return text ? QByteArray(text) : QByteArray();
}

} // namespace

KpNetworkingVARN::KpNetworkingVARN() : myError(new KpNetworkErrorVARN)
{
    // A new object ends the run's session only when no other networking object is using it
    // (a one-shot object made during a wizard run must not end the wizard's session).
    if (liveObjects == 0)
        sessionID.clear();
    ++liveObjects;
    myLastChange = KpClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    init();
    myChunkedUpload = true;
    fillErrorTokens();
}

KpNetworkingVARN::~KpNetworkingVARN()
{
    if (me == this)
        me = nullptr;
    KpSoapContext::destroy(soap);
    soap = nullptr;
    delete myError;
    --liveObjects;
}

void KpNetworkingVARN::init()
{
    KpSoapContext::destroy(soap);
    soap = KpSoapContext::create(myTimeouts);
    if (!soap) {
        qDebug() << "fatal: couldn't initialize soap";
        myError->raise(KpNetworkErrorVARN::NoConnection);
    }
    myProxy = KpSoapContext::proxySettings();
    if (soap)
        KpSoapContext::applyProxy(soap, myProxy);
    myKeyAccount = KpApplicationConfig::instance()->keyAccount().toLatin1();
    if (varnServiceUrlHttp.isNull()) {
        const KpApplicationConfig* config = KpApplicationConfig::instance();
        varnServiceUrlHttp = config->varnServiceUrlHttp().toLatin1();
        varnServiceUrlHttps = config->varnServiceUrlHttps().toLatin1();
        varnServiceUrlUpload = config->varnServiceUrlUpload().toLatin1();
        sileServiceUrl = config->sileServiceUrl().toLatin1();
        if (varnServiceUrlHttp.isNull())
            varnServiceUrlHttp = QByteArray(""); // initialised, though empty
    }
    qDebug() << QStringLiteral("client              : %1").arg(QString::fromLatin1(myKeyAccount));
    logAddresses();
    myOrderID.clear();
}

void KpNetworkingVARN::logAddresses() const
{
    qDebug() << QStringLiteral("varnServiceUrlHttp  : %1").arg(QString::fromLatin1(varnServiceUrlHttp));
    qDebug() << QStringLiteral("varnServiceUrlHttps : %1").arg(QString::fromLatin1(varnServiceUrlHttps));
    qDebug() << QStringLiteral("varnServiceUrlUpload: %1").arg(QString::fromLatin1(varnServiceUrlUpload));
    qDebug() << QStringLiteral("sileServiceUrl      : %1").arg(QString::fromLatin1(sileServiceUrl));
}

// ---------------------------------------------------------------------------------------------
// class-wide state

QString KpNetworkingVARN::currentSessionID()
{
    return sessionID;
}

QStringList KpNetworkingVARN::serviceAddresses()
{
    return { QString::fromLatin1(varnServiceUrlHttp), QString::fromLatin1(varnServiceUrlHttps),
             QString::fromLatin1(varnServiceUrlUpload), QString::fromLatin1(sileServiceUrl) };
}

void KpNetworkingVARN::restoreServiceAddresses(const QStringList& addresses, bool relocated)
{
    if (addresses.size() != 4)
        return;
    varnServiceUrlHttp = addresses.at(0).toLatin1();
    varnServiceUrlHttps = addresses.at(1).toLatin1();
    varnServiceUrlUpload = addresses.at(2).toLatin1();
    sileServiceUrl = addresses.at(3).toLatin1();
    hasBeenRelocated = relocated;
}

bool KpNetworkingVARN::relocated()
{
    return hasBeenRelocated;
}

void KpNetworkingVARN::resetClassState()
{
    varnServiceUrlHttp = QByteArray();
    varnServiceUrlHttps = QByteArray();
    varnServiceUrlUpload = QByteArray();
    sileServiceUrl = QByteArray();
    hasBeenRelocated = false;
    sessionID.clear();
    expiredSessionID.clear();
    readBytes = 0;
    dimeWriteFilename.clear();
}

void KpNetworkingVARN::setURLs(const QString& http, const QString& https, const QString& upload, const QString& sile)
{
    varnServiceUrlHttp = http.toLatin1();
    varnServiceUrlHttps = https.toLatin1();
    varnServiceUrlUpload = upload.toLatin1();
    sileServiceUrl = sile.toLatin1();
    hasBeenRelocated = true;
}

void KpNetworkingVARN::setResume()
{
    KpConfig* config = KpConfig::instance();
    sessionID = config->sessionID();
    // Stored addresses come from the settings file: take them only when they keep to the
    // configured hosts and schemes; else the configured addresses serve the resume.
    if (config->resumeSessionTrusted()) {
        varnServiceUrlHttp = config->urlHttp().toLatin1();
        varnServiceUrlHttps = config->urlHttps().toLatin1();
        varnServiceUrlUpload = config->urlUpload().toLatin1();
    } else {
        qWarning() << "KpNetworkingVARN::setResume --- WARNING: stored server addresses not trusted, using the "
                      "configured ones.";
        const KpApplicationConfig* app = KpApplicationConfig::instance();
        varnServiceUrlHttp = app->varnServiceUrlHttp().toLatin1();
        varnServiceUrlHttps = app->varnServiceUrlHttps().toLatin1();
        varnServiceUrlUpload = app->varnServiceUrlUpload().toLatin1();
    }
    myAuthorised = false;
    hasBeenRelocated = true;
}

QString KpNetworkingVARN::getOrderID()
{
    return myOrderID;
}

QString KpNetworkingVARN::getVendorOrderID()
{
    return myVendorOrderID;
}

int KpNetworkingVARN::getServiceStatus()
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// calls and failures

void KpNetworkingVARN::freshCall()
{
    soap_destroy(soap);
    soap_end(soap);
    KpSoapCompat::prepareOrderServerContext(soap);
    KpSoapContext::applyProxy(soap, myProxy);
}

bool KpNetworkingVARN::beginCall(const QByteArray& address)
{
    if (!soap) {
        myError->raise(KpNetworkErrorVARN::NoConnection);
        return false;
    }
    freshCall();
    if (!KpNetPolicy::isAddressAllowed(QString::fromLatin1(address))) {
        qWarning() << "KpNetworkingVARN --- WARNING: address refused:" << address;
        myError->raiseAddressRefused(QString::fromLatin1(address));
        return false;
    }
    return true;
}

int KpNetworkingVARN::runtimeErrorNumber(int code)
{
    switch (code) {
    case SOAP_EOF:
        return 999;
    case SOAP_FAULT:
        return 1012;
    case SOAP_TCP_ERROR:
        return 1020;
    case SOAP_HTTP_ERROR:
        return 1021;
    case SOAP_SSL_ERROR:
        return 1022;
    case SOAP_DIME_ERROR:
        return 1024;
    case SOAP_OCCURS:
        // A list of the answer holds more items than the runtime reads: the server did answer.
        return KpNetworkErrorVARN::AnswerTooLarge;
    default:
        return 1000 + code; // HTTP status codes come as they are: 1403, 1404, 1407
    }
}

bool KpNetworkingVARN::handleFault(int code)
{
    int number = 0;
    if (soap && soap->fault) {
        const char** faultCode = soap_faultcode(soap);
        // The code is a qualified name ("SOAP-ENV:Server", or "\"\":16016" without prefix).
        QString local = faultCode && *faultCode ? QString::fromUtf8(*faultCode) : QString();
        local = local.mid(local.lastIndexOf(QLatin1Char(':')) + 1);
        if (!local.isEmpty() && local.at(0) >= QLatin1Char('1') && local.at(0) <= QLatin1Char('9')) {
            const int n = KpNetPolicy::leadingInteger(local);
            // A fault that would read as "no error" must not turn a failure into success.
            if (n > 0 && n != KpNetworkErrorVARN::MasterDataNotSaved)
                number = n;
        }
    }
    if (number == 0)
        number = runtimeErrorNumber(code);
    myError->raise(number);
    qWarning().noquote() << "KpNetworkingVARN --- SOAP fault:" << KpSoapCompat::faultText(soap) << "->" << number;
    return false;
}

bool KpNetworkingVARN::handleVARNFault(const QString& code, const QString& text)
{
    const int n = KpNetPolicy::leadingInteger(code);
    if (n == 0)
        return true;
    if (n < 0 || n > 1000000) {
        myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
        return false;
    }
    const int number = 10000 + n;
    myError->raise(number);
    if (number == KpNetworkErrorVARN::SessionUnknown && !sessionID.isEmpty()) {
        // The server has ended the session: nothing goes through it any more.
        qWarning() << "KpNetworkingVARN --- the server no longer knows the session; a new one is opened when asked for.";
        expiredSessionID = sessionID;
        myAuthorised = false;
    }
    if (number == 17999)
        myError->setMessage(number, KpNetPolicy::serverText(text));
    else if (!text.isEmpty())
        myError->setMessageIfEmpty(number, KpNetPolicy::serverText(text));
    return false;
}

bool KpNetworkingVARN::checkReturnCode(const varn__NamedID* returnCode)
{
    int n = 0;
    if (!returnCode || !KpNetPolicy::parseReturnCode(returnCode->ID, &n)) {
        qWarning() << "KpNetworkingVARN --- WARNING: answer without a valid return code.";
        myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
        return false;
    }
    return handleVARNFault(QString::fromLatin1(returnCode->ID), utf8(returnCode->name));
}

// ---------------------------------------------------------------------------------------------
// relocation and server list

namespace {

// Outcome of a relocator call: the answer when it carried a usable return code 0.
template <typename Response>
bool relocatorAnswered(struct soap* soap, int rc, const Response& r)
{
    if (rc != SOAP_OK) {
        qWarning() << "no answer from relocator, defaulting back to builtin addresses.";
        return false;
    }
    if (!r.returnCode || !r.returnCode->ID) {
        qWarning() << "relocator returns empty return code";
        return false;
    }
    int n = 0;
    if (!KpNetPolicy::parseReturnCode(r.returnCode->ID, &n) || n != 0) {
        qWarning() << QStringLiteral("relocator return non-zero errorcode: %1").arg(QString::fromLatin1(r.returnCode->ID));
        return false;
    }
    Q_UNUSED(soap);
    return true;
}

} // namespace

void KpNetworkingVARN::relocate()
{
    if (hasBeenRelocated)
        return;
    hasBeenRelocated = true;
    if (!soap)
        return;
    KpSoapCompat::prepareOrderServerContext(soap);
    const QByteArray relocator = KpApplicationConfig::instance()->relocatorServiceUrl().toLatin1();
    if (relocator.isEmpty())
        return;
    qDebug() << QStringLiteral("relocatorServiceUrl : %1").arg(QString::fromLatin1(relocator));
    if (!KpNetPolicy::isAddressAllowed(QString::fromLatin1(relocator))) {
        qWarning() << "KpNetworkingVARN::relocate --- WARNING: relocator address refused:" << relocator;
        return;
    }
    varn__relocateResponse r;
    const int rc = soap_call_varn__relocate(soap, relocator.constData(), "", r);
    if (!relocatorAnswered(soap, rc, r))
        return;
    if (!r.varnserviceurlhttp) {
        qWarning() << "relocator returns empty varnserviceurlhttp";
        return;
    }
    const QStringList current = serviceAddresses();
    const QStringList answer = { utf8(r.varnserviceurlhttp), utf8(r.varnserviceurlhttps),
                                 utf8(r.varnserviceurlupload), utf8(r.sileserviceurl) };
    for (int i = 0; i < 4; ++i) {
        if (!KpNetPolicy::acceptServiceAddress(current.at(i), answer.at(i))) {
            qWarning() << "KpNetworkingVARN::relocate --- WARNING: relocator address refused:" << answer.at(i);
            return;
        }
    }
    varnServiceUrlHttp = answer.at(0).toLatin1();
    varnServiceUrlHttps = answer.at(1).toLatin1();
    varnServiceUrlUpload = answer.at(2).toLatin1();
    sileServiceUrl = answer.at(3).toLatin1();
    logAddresses();
}

QList<QHash<QString, QString> > KpNetworkingVARN::getServerList()
{
    QList<QHash<QString, QString> > servers;
    if (!soap)
        return servers;
    freshCall();
    const QByteArray relocator = KpApplicationConfig::instance()->relocatorServiceUrl().toLatin1();
    if (relocator.isEmpty()) {
        qDebug() << "KpNetworkingVARN::getServerList(void) <-- relocatorServiceUrl[0] == '\\0'";
        return servers;
    }
    qDebug() << QStringLiteral("relocatorurl: %0").arg(QString::fromLatin1(relocator));
    if (!KpNetPolicy::isAddressAllowed(QString::fromLatin1(relocator))) {
        qWarning() << "KpNetworkingVARN::getServerList --- WARNING: relocator address refused:" << relocator;
        return servers;
    }
    varn__getServerListResponse r;
    const int rc = soap_call_varn__getServerList(soap, relocator.constData(), "", r);
    if (!relocatorAnswered(soap, rc, r))
        return servers;
    if (!r.serverList) {
        qWarning() << "relocator returns no server list";
        return servers;
    }
    const QStringList configured = { KpApplicationConfig::instance()->varnServiceUrlHttp(),
                                     KpApplicationConfig::instance()->varnServiceUrlHttps(),
                                     KpApplicationConfig::instance()->varnServiceUrlUpload(),
                                     KpApplicationConfig::instance()->sileServiceUrl() };
    const QStringList keys = { QStringLiteral("varnserviceurlhttp"), QStringLiteral("varnserviceurlhttps"),
                               QStringLiteral("varnserviceurlupload"), QStringLiteral("sileserviceurl") };
    for (int i = 0; i < r.serverList->__size; ++i) {
        const varn__Server* s = r.serverList->__ptr ? r.serverList->__ptr[i] : nullptr;
        if (!s)
            continue;
        const QStringList values = { utf8(s->varnserviceurlhttp), utf8(s->varnserviceurlhttps),
                                     utf8(s->varnserviceurlupload), utf8(s->sileserviceurl) };
        QHash<QString, QString> server;
        bool accepted = true;
        for (int k = 0; k < 4; ++k) {
            // An empty address keeps the current one where it is used; others must be allowed.
            if (!values.at(k).isEmpty() && !KpNetPolicy::acceptServiceAddress(configured.at(k), values.at(k)))
                accepted = false;
            server.insert(keys.at(k), values.at(k));
        }
        if (accepted)
            servers << server;
        else
            qWarning() << "KpNetworkingVARN::getServerList --- WARNING: server with a refused address left out.";
    }
    return servers;
}

// ---------------------------------------------------------------------------------------------
// ping, session, login

bool KpNetworkingVARN::ping()
{
    if (!soap)
        return false;
    KpSoapCompat::prepareOrderServerContext(soap);
    myTimeouts = { 10, 10, 10 };
    KpSoapContext::setTimeouts(soap, myTimeouts);
    relocate();
    freshCall();
    if (!KpNetPolicy::isAddressAllowed(QString::fromLatin1(varnServiceUrlHttp))) {
        qWarning() << "KpNetworkingVARN::ping --- WARNING: address refused:" << varnServiceUrlHttp;
        return false;
    }
    varn__pingResponse r;
    r.numerPlusOne = 0;
    if (soap_call_varn__ping(soap, varnServiceUrlHttp.constData(), "", 17, r) != SOAP_OK)
        return false;
    return r.numerPlusOne == 18;
}

QString KpNetworkingVARN::clientDescription(int redirectedCount)
{
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    const QString country = KpConfig::hasInstance() ? KpConfig::instance()->country() : QString();
    const QStringList values = {
        QStringLiteral("2"), QStringLiteral("Lumora"),
        KpApplicationConfig::version6(), KpApplicationConfig::version(),
        KpNetPolicy::platformId(), KpPlatformIndependent::osName(),
        config->distribution(), QString(), QString(), QString(),
        QStringLiteral("02021400"), QString(),
        QString(), QString(), QString(), QString(),
        QStringLiteral("image"), QStringLiteral("image"),
        config->keyAccountCustomer(), QString(),
        config->keyAccount(), QString(),
        config->language(), country,
        QString(), QString::number(redirectedCount),
        QStringLiteral("20050101000000"), QStringLiteral("0"), QStringLiteral("1"),
    };
    QStringList escaped;
    for (const QString& v : values)
        escaped << KpNetPolicy::escapeClientValue(v);
    return escaped.join(QLatin1Char('&'));
}

QStringList KpNetworkingVARN::redirectedAddresses(const QStringList& configured, const QString& target)
{
    QStringList result = configured;
    const QStringList words = target.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringList();
    if (words.size() == 1) {
        static const QRegularExpression host(QStringLiteral("://([^/:]+)"));
        for (QString& address : result) {
            const QRegularExpressionMatch m = host.match(address);
            if (m.hasMatch())
                address.replace(m.capturedStart(1), m.capturedLength(1), words.first());
        }
        return result;
    }
    if (words.size() < 3)
        return QStringList(); // neither one host nor one per address
    static const QRegularExpression hostPort(QStringLiteral("://([^/]+)"));
    const QStringList targets = { words.at(0), words.at(1), words.at(2), words.size() >= 4 ? words.at(3) : words.at(0) };
    for (int i = 0; i < 4; ++i) {
        const QRegularExpressionMatch m = hostPort.match(result.at(i));
        if (m.hasMatch())
            result[i].replace(m.capturedStart(1), m.capturedLength(1), targets.at(i));
    }
    return result;
}

bool KpNetworkingVARN::redirectTo(const QString& target)
{
    qDebug() << QStringLiteral("openSession redirects to: %1").arg(target);
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    const QStringList configured = { config->varnServiceUrlHttp(), config->varnServiceUrlHttps(),
                                     config->varnServiceUrlUpload(), config->sileServiceUrl() };
    const QStringList addresses = redirectedAddresses(configured, target);
    if (addresses.size() != 4) {
        qWarning() << "KpNetworkingVARN::requestSessionID --- WARNING: unusable redirect target" << target;
        myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!KpNetPolicy::acceptServiceAddress(configured.at(i), addresses.at(i))) {
            qWarning() << "KpNetworkingVARN::requestSessionID --- WARNING: redirect refused:" << addresses.at(i);
            myError->raiseAddressRefused(addresses.at(i));
            return false;
        }
    }
    varnServiceUrlHttp = addresses.at(0).toLatin1();
    varnServiceUrlHttps = addresses.at(1).toLatin1();
    varnServiceUrlUpload = addresses.at(2).toLatin1();
    sileServiceUrl = addresses.at(3).toLatin1();
    logAddresses();
    return true;
}

bool KpNetworkingVARN::requestSessionID(KpOrder* order)
{
    if (soap)
        KpSoapCompat::prepareOrderServerContext(soap);
    if (!sessionID.isEmpty() && !sessionExpired())
        return true;
    if (order) {
        order->setVARNID(QString());
        order->setOrderSent(false);
    }
    myAuthorised = false;
    if (!myInRedirect)
        myRedirectCount = 0;
    const QString description = clientDescription(myRedirectCount);
    relocate();
    if (!beginCall(varnServiceUrlHttp))
        return false;
    varn__openSessionLightResponse r;
    if (soap_call_varn__openSessionLight(soap, varnServiceUrlHttp.constData(), "",
                                         KpSoapCompat::text(soap, description), r) != SOAP_OK)
        return handleFault(soap->error);

    int n = 0;
    if (!r.returnCode || !KpNetPolicy::parseReturnCode(r.returnCode->ID, &n)) {
        myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
        qWarning() << "KpNetworkingVARN::requestSessionID <--false Abort: answer without return code";
        return false;
    }
    const QString answeredSession = utf8(r.sessionID);
    if (n != 5000 && n != 5001) {
        // Only a session the server accepted is kept.
        sessionID = n == 0 ? answeredSession : QString();
        handleVARNFault(QString::fromLatin1(r.returnCode->ID), utf8(r.returnCode->name));
        if (myError->errorOccured()) {
            qWarning().noquote() << "KpNetworkingVARN::requestSessionID <--false Abort: response="
                                 << utf8(r.returnCode->name);
            return false;
        }
        if (n == 0 && sessionID.isEmpty()) {
            qWarning() << "KpNetworkingVARN::requestSessionID <--false Abort: answer without session ID";
            myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
            return false;
        }
        return !myError->errorOccured();
    }

    // Redirect: 5000 asks to open the session again on the new addresses, 5001 keeps this one.
    if (myRedirectCount >= maxRedirects) {
        qWarning() << "KpNetworkingVARN::requestSessionID <--false Abort: too many redirects";
        sessionID.clear();
        myError->raise(KpNetworkErrorVARN::TooManyRedirects);
        return false;
    }
    const QString target = QString::fromLatin1(latin(r.returnCode->name));
    sessionID = answeredSession;
    if (!redirectTo(target)) {
        sessionID.clear();
        return false;
    }
    ++myRedirectCount;
    if (n == 5001)
        return !myError->errorOccured();
    KpClock::sleep(5000);
    const bool wasInRedirect = myInRedirect;
    myInRedirect = true;
    const bool result = requestSessionID(order);
    myInRedirect = wasInRedirect;
    return result;
}

bool KpNetworkingVARN::authorizeSessionIfNeeded()
{
    if (myAuthorised)
        return true;
    if (!requestSessionID(nullptr) || sessionID.isEmpty())
        return false;
    KpOrder* order = KpOrder::instance();
    KpCustomer* customer = order ? order->customer() : nullptr;
    const QString login = customer ? customer->get(QStringLiteral("username")) : QString();
    const QString password = customer ? customer->get(QStringLiteral("password")) : QString();
    if (password.isEmpty())
        return true;
    relocate();
    if (!beginCall(varnServiceUrlHttps))
        return false;
    char* passwordText = KpSoapCompat::text(soap, password);
    varn__authorizeSessionResponse r;
    const int rc = soap_call_varn__authorizeSession(soap, varnServiceUrlHttps.constData(), "",
                                                    KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                                    KpSoapCompat::text(soap, login), passwordText, r);
    KpSoapCompat::wipe(passwordText);
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode) || myError->errorOccured())
        return false;
    myAuthorised = true;
    return true;
}

bool KpNetworkingVARN::closeSession()
{
    myAuthorised = false;
    relocate();
    if (beginCall(varnServiceUrlHttp)) {
        varn__NamedID* mode = soap_new_varn__NamedID(soap);
        mode->ID = KpSoapCompat::text(soap, "close");
        mode->name = KpSoapCompat::text(soap, "");
        varn__closeSessionResponse r;
        const int rc = soap_call_varn__closeSession(soap, varnServiceUrlHttp.constData(), "",
                                                    KpSoapCompat::text(soap, sessionID.toLatin1().constData()), mode, r);
        if (rc != SOAP_OK)
            handleFault(rc);
    }
    sessionID.clear();
    myOrderID.clear();
    return true;
}

int KpNetworkingVARN::sendAbort(const QString& message)
{
    if (!soap)
        return -1;
    KpSoapCompat::prepareOrderServerContext(soap);
    soap->recv_timeout = 240;
    relocate();
    myTimeouts.receive = 100;
    soap->recv_timeout = myTimeouts.receive;
    if (!beginCall(varnServiceUrlHttp)) {
        qWarning().noquote() << "KpNetworkingVARN::abortOrder --- Failed with message " + message;
        return -1;
    }
    varn__NamedID* mode = soap_new_varn__NamedID(soap);
    mode->ID = KpSoapCompat::text(soap, "abort");
    mode->name = KpSoapCompat::text(soap, message.toUtf8().constData());
    varn__closeOrderResponse r;
    if (soap_call_varn__closeOrder(soap, varnServiceUrlHttp.constData(), "",
                                   KpSoapCompat::text(soap, sessionID.toLatin1().constData()), mode, r) != SOAP_OK) {
        qWarning().noquote() << "KpNetworkingVARN::abortOrder --- Failed with message " + message;
        return -1;
    }
    int code = 0;
    if (!r.returnCode || !KpNetPolicy::parseReturnCode(r.returnCode->ID, &code)) {
        qWarning().noquote() << "KpNetworkingVARN::abortOrder --- answer without a valid return code, message " + message;
        return KpNetworkErrorVARN::IncompleteAnswer;
    }
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("KpNetworkingVARN::abortOrder --- the server answered %1 (%2), message ")
                                        .arg(code)
                                        .arg(utf8(r.returnCode->name))
                                    + message;
        return code;
    }
    qDebug().noquote() << "KpNetworkingVARN::abortOrder --- Succeeded with message " + message;
    return 0;
}

bool KpNetworkingVARN::abortOrder(const QString& message)
{
    const int code = sendAbort(message);
    if (code == KpNetworkErrorVARN::SessionUnknown - 10000 && !sessionID.isEmpty()) {
        expiredSessionID = sessionID;
        myAuthorised = false;
    } else if (code == 0 && sessionID == expiredSessionID) {
        // The server knows the session after all: it closed the order through it.
        expiredSessionID.clear();
    }
    // Answered: the lab holds the order of this session open no longer.
    if (code >= 0 && KpConfig::hasInstance() && !sessionID.isEmpty()
        && KpConfig::instance()->openedOrderSession() == sessionID)
        KpConfig::instance()->clearOpenedOrder();
    return code >= 0;
}

bool KpNetworkingVARN::sessionExpired()
{
    return !sessionID.isEmpty() && sessionID == expiredSessionID;
}

void KpNetworkingVARN::withStoredSession(const QString& session, const QStringList& addresses,
                                         const std::function<bool()>& call)
{
    // The stored session and its addresses are borrowed for the calls; the run's own come back
    // afterwards (its session too, unless it was the stored one and the calls ended it).
    const QString heldSession = sessionID;
    const QStringList heldAddresses = serviceAddresses();
    const bool heldRelocated = hasBeenRelocated;
    const bool heldAuthorised = myAuthorised;
    sessionID = session;
    // Stored addresses come from the settings file: taken only when they keep to the
    // configured hosts and schemes; else the configured addresses serve.
    const KpApplicationConfig* app = KpApplicationConfig::instance();
    const bool trusted = addresses.size() >= 3 && KpConfig::instance()->addressesTrusted(addresses);
    varnServiceUrlHttp = (trusted ? addresses.at(0) : app->varnServiceUrlHttp()).toLatin1();
    varnServiceUrlHttps = (trusted ? addresses.at(1) : app->varnServiceUrlHttps()).toLatin1();
    varnServiceUrlUpload = (trusted ? addresses.at(2) : app->varnServiceUrlUpload()).toLatin1();
    hasBeenRelocated = true;
    const bool ended = call();
    sessionID = ended && heldSession == session ? QString() : heldSession;
    myAuthorised = ended && heldSession == session ? false : heldAuthorised;
    restoreServiceAddresses(heldAddresses, heldRelocated);
}

KpNetworking::GiveUp KpNetworkingVARN::giveUpStoredOrder(KpOrder* order, const QString& message)
{
    if (!KpConfig::hasInstance() || KpConfig::instance()->sessionID().isEmpty())
        return GivenUp;
    KpConfig* config = KpConfig::instance();
    const QString stored = config->sessionID();
    GiveUp result = Refused;
    withStoredSession(stored, { config->urlHttp(), config->urlHttps(), config->urlUpload() }, [&] {
        const int code = sendAbort(message);
        if (code < 0)
            result = NotReached;
        else if (code == 0)
            result = GivenUp;   // closed now
        else if (code == KpNetworkErrorVARN::NoOpenOrder - 10000)
            result = NotOpen;   // closed before: the lab may have placed it; the caller asks
        else if (code == KpNetworkErrorVARN::SessionUnknown - 10000)
            result = SessionExpired;
        if (result == GivenUp)
            closeSession();
        if (result == GivenUp || result == SessionExpired) {
            // Nothing of that order can be closed or resumed through this session any more.
            sessionID.clear();
            myOrderID.clear();
            config->clearSessionID(true);
            if (config->openedOrderSession() == stored)
                config->clearOpenedOrder();
            forgetServerOrder(order);
        }
        myError->clear();
        return result == GivenUp || result == SessionExpired;
    });
    return result;
}

KpNetworking::StoredOrder KpNetworkingVARN::inquireOrder(const QString& orderID, bool closing)
{
    StoredOrder answer;
    answer.state = StoredOrder::NotReached;
    answer.orderID = orderID;
    if (!soap)
        return answer;
    KpSoapCompat::prepareOrderServerContext(soap);
    if (!beginCall(varnServiceUrlHttp))
        return answer;
    const char* session = KpSoapCompat::text(soap, sessionID.toLatin1().constData());
    varn__getCurrentOpenOrderResponse open;
    if (soap_call_varn__getCurrentOpenOrder(soap, varnServiceUrlHttp.constData(), "", const_cast<char*>(session), open)
        != SOAP_OK) {
        handleFault(soap->error);
        return answer;
    }
    int code = 0;
    if (!open.returnCode || !KpNetPolicy::parseReturnCode(open.returnCode->ID, &code))
        return answer;
    if (code == 0) {
        const QString id = latin1(open.orderID);
        if (!id.isEmpty())
            answer.orderID = id;
        answer.state = StoredOrder::Open;
        return answer;
    }
    if (code == KpNetworkErrorVARN::SessionUnknown - 10000) {
        answer.state = closing ? StoredOrder::SessionExpired : StoredOrder::SessionDropped;
        return answer;
    }
    if (code != KpNetworkErrorVARN::NoOpenOrder - 10000)
        return answer;   // another refusal: asked again later
    if (!closing) {
        // Never asked to be closed, and no longer open: it was cancelled, not placed.
        answer.state = StoredOrder::NotPlaced;
        return answer;
    }
    // No longer open: placed when the account's orders list it with an invoice.
    if (!beginCall(varnServiceUrlHttps))
        return answer;
    varn__getOrderHistoryListResponse history;
    if (soap_call_varn__getOrderHistoryList(soap, varnServiceUrlHttps.constData(), "",
                                            KpSoapCompat::text(soap, sessionID.toLatin1().constData()), history)
        != SOAP_OK) {
        handleFault(soap->error);
        return answer;
    }
    if (!history.returnCode || !KpNetPolicy::parseReturnCode(history.returnCode->ID, &code))
        return answer;
    if (code != 0 || orderID.isEmpty()) {
        // The lab shows no orders to this session (ordered without an account), or the order's
        // number was not kept: it cannot tell.
        answer.state = StoredOrder::Unknown;
        return answer;
    }
    answer.state = StoredOrder::NotPlaced;
    const int count = history.orderHistory && history.orderHistory->__ptr ? history.orderHistory->__size : 0;
    for (int i = 0; i < count; ++i) {
        const varn__OrderHistory* entry = history.orderHistory->__ptr[i];
        if (!entry || utf8(entry->orderID) != orderID)
            continue;
        const QString invoice = utf8(entry->invoiceNumber);
        if (!invoice.isEmpty()) {
            answer.state = StoredOrder::Placed;
            answer.invoiceNumber = invoice;
        }
        break;
    }
    return answer;
}

KpNetworking::StoredOrder KpNetworkingVARN::askStoredOrder(KpOrder* order)
{
    StoredOrder answer;
    if (!KpConfig::hasInstance() || KpConfig::instance()->sessionID().isEmpty())
        return answer;
    KpConfig* config = KpConfig::instance();
    const QString stored = config->sessionID();
    withStoredSession(stored, { config->urlHttp(), config->urlHttps(), config->urlUpload() }, [&] {
        answer = inquireOrder(config->sessionOrderID(), config->sessionClosing());
        return false;
    });
    myError->clear();
    qDebug().noquote() << QStringLiteral("KpNetworkingVARN::askStoredOrder --- order %1: state %2, invoice %3")
                              .arg(answer.orderID)
                              .arg(int(answer.state))
                              .arg(answer.invoiceNumber);
    if (answer.state != StoredOrder::Open && answer.state != StoredOrder::NotReached) {
        // The lab has told what it could: the session can do nothing more for the order.
        config->clearSessionID(true);
        if (config->openedOrderSession() == stored)
            config->clearOpenedOrder();
        if (sessionID == stored) {
            sessionID.clear();
            myAuthorised = false;
        }
        if (order)
            forgetServerOrder(order);
    }
    return answer;
}

KpNetworking::StoredOrder KpNetworkingVARN::closeOpenedOrder(const QString& message)
{
    StoredOrder answer;
    if (!KpConfig::hasInstance() || KpConfig::instance()->openedOrderSession().isEmpty())
        return answer;
    KpConfig* config = KpConfig::instance();
    const QString stored = config->openedOrderSession();
    answer.orderID = config->openedOrderID();
    answer.state = StoredOrder::NotReached;
    withStoredSession(stored, config->openedOrderAddresses(), [&] {
        const int code = sendAbort(message);
        myError->clear();
        if (code < 0)
            return false;
        // Cancelled now, or nothing of it open any more (it was never asked to be closed), or
        // its session gone: in no case was it placed.
        answer.state = StoredOrder::NotPlaced;
        config->clearOpenedOrder();
        if (code == 0)
            closeSession();
        return true;
    });
    return answer;
}

bool KpNetworkingVARN::checkLatestVersion(QString* currentVersion, QString* recommendedVersion,
                                          QString* oldestWorkingVersion, QString* downloadURL, QString* infoText)
{
    relocate();
    if (!beginCall(varnServiceUrlHttp))
        return false;
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    auto named = [this](const QString& id, const QString& name) {
        varn__NamedID* n = soap_new_varn__NamedID(soap);
        n->ID = KpSoapCompat::text(soap, id);
        n->name = KpSoapCompat::text(soap, name);
        return n;
    };
    varn__Program* program = soap_new_varn__Program(soap);
    program->client = named(QStringLiteral("2"), QStringLiteral("Lumora"));
    program->version = named(KpApplicationConfig::version6(), KpApplicationConfig::version());
    program->platform = named(KpNetPolicy::platformId(), KpPlatformIndependent::osName());
    program->distribution = named(config->distribution(), QString(""));
    program->subDistribution = named(QString(""), QString(""));
    program->protocol = named(QStringLiteral("02021400"), QString(""));
    const QString country = KpConfig::hasInstance() ? KpConfig::instance()->country() : QString();
    varn__getVersionInfoResponse r;
    const int rc = soap_call_varn__getVersionInfo(
        soap, varnServiceUrlHttp.constData(), "", program, named(config->keyAccountCustomer(), QString("")),
        named(config->keyAccount(), QString("")), KpSoapCompat::text(soap, config->language().toLatin1().constData()),
        KpSoapCompat::text(soap, country.toLatin1().constData()), r);
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    *currentVersion = utf8(r.currentVersion);
    *recommendedVersion = utf8(r.recommendedVersion);
    *oldestWorkingVersion = utf8(r.oldestWorkingVersion);
    *downloadURL = utf8(r.downloadURL);
    *infoText = utf8(r.infoText);
    return !myError->errorOccured();
}

// ---------------------------------------------------------------------------------------------
// error object

bool KpNetworkingVARN::errorOccured()
{
    return myError->errorOccured();
}

KpPLUGIN::KpMessageBox* KpNetworkingVARN::getErrorMessageBox(QWidget* parent)
{
    return myError->messageBox(parent);
}

QString KpNetworkingVARN::getErrorString()
{
    return myError->errorString();
}

KpNetworkError* KpNetworkingVARN::getNetworkErrorObject()
{
    return myError;
}

void KpNetworkingVARN::clearError()
{
    myError->clear();
}

bool KpNetworkingVARN::endSession(QString)
{
    return true;
}

bool KpNetworkingVARN::checkCoupon(QString)
{
    return true;
}

bool KpNetworkingVARN::uploadOnePictureFallback(KpOrder*, QString, QString)
{
    return false;
}

bool KpNetworkingVARN::getBankAccountInfo(KpCustomer*) { return true; }
bool KpNetworkingVARN::getCreditCardInfo(KpCustomer*) { return true; }
bool KpNetworkingVARN::getExistingLogin(KpCustomer*) { return true; }
bool KpNetworkingVARN::changeCreditCardInfo(KpCustomer*) { return true; }
bool KpNetworkingVARN::changeBankAccountInfo(KpCustomer*) { return true; }

bool KpNetworkingVARN::updateCountryList() { return true; }
bool KpNetworkingVARN::updateStoreList() { return true; }
bool KpNetworkingVARN::updateDiscountInfo() { return true; }
bool KpNetworkingVARN::updateCreditCardList() { return true; }
bool KpNetworkingVARN::updateDeliveryMethods() { return true; }
bool KpNetworkingVARN::updateGroupSetList() { return true; }
