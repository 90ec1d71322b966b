/*
 * Answers the SOAP operations of a demo account service: registration, password checks, address
 * book, password reset and sessions. serve() reads the requests of a connection, checks their text
 * as it arrives and offers each one to the varn dispatcher, then to the sile one. An operation
 * takes the server's lock, bounds its input, may answer from the scenario file, and otherwise
 * works on the shared accounts. Changed accounts become journal lines under the lock and are
 * written after its release; the journal is folded into accounts.json from time to time.
 * checkPassword and derivePassword release the lock meanwhile, so accounts must be looked up again
 * after them.
 */
#include "KpDemoAccountServer.h"
#include "KpDemoOrderServer.h"

#include "KpSoapRules.h"
#include "sileH.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern SOAP_NMAC struct Namespace varn_namespaces[];
extern SOAP_NMAC struct Namespace sile_namespaces[];

namespace varn {
int varn_serve_request(struct soap *soap);
}

using namespace sile;

namespace {

using Params = QMap<QString, QString>;

// These names serve both as request parameters and as keys of Account::data, which is saved under
// them. Renaming one would leave values saved under the old key unread, for instance the e-mail
// that indexEmail looks up through kEmail.
const char *const kLogin = "ZS_Login";
const char *const kPassword1 = "ZS_Password1";
const char *const kPassword2 = "ZS_Password2";
const char *const kEmail = "Ecom_ShipTo_Online_Email";
const char *const kFirst = "Ecom_ShipTo_Postal_Name_First";
const char *const kLast = "Ecom_ShipTo_Postal_Name_Last";

// Keys of a request that the account does not store as customer data.
bool isControlKey(const QString &key)
{
    // storeData leaves these keys out, so the passwords of a request do not enter Account::data,
    // nor the files and answers built from it.
    static const QStringList keys{ QString::fromLatin1(kPassword1), QString::fromLatin1(kPassword2),
                                   QStringLiteral("ZS_IsFinal"), QStringLiteral("ZS_ForceInsert"),
                                   QStringLiteral("ZS_Country"), QStringLiteral("ZS_Language"),
                                   QStringLiteral("QLMData_KeyAccountID"), QStringLiteral("ZS_KeyAccountID") };
    return keys.contains(key);
}

// The keys of a stored address (one address-book record).
const QStringList &addressKeys()
{
    // ownAddress walks this list, so a record made from it carries each key, with an empty text
    // where the account has no value.
    static const QStringList keys{ QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix"), QString::fromLatin1(kFirst),
                                   QString::fromLatin1(kLast), QStringLiteral("Ecom_ShipTo_Postal_Street_Company1"),
                                   QStringLiteral("Ecom_ShipTo_Postal_Street_Line1"),
                                   QStringLiteral("Ecom_ShipTo_Postal_PostalCode"), QStringLiteral("Ecom_ShipTo_Postal_City"),
                                   QStringLiteral("Ecom_ShipTo_Postal_CountryCode") };
    return keys;
}

// A null pointer becomes a null QString, for which isEmpty() is true, so an absent text and an
// empty one are treated alike by the checks further on.
QString str(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The text is copied into memory of the soap context. That is why the temporary QByteArray may go
// at the end of the statement, and why an answer holds no pointers into the accounts once the lock
// is released.
char *txt(struct soap *soap, const QString &s)
{
    return soap_strdup(soap, s.toUtf8().constData());
}

// Turns the request's array into a map sorted by key. Entries without a key are dropped, a missing
// value becomes an empty text, and of two entries with the same key the later one wins: A=1, A=2
// gives A=2. The operations call oversized() first, which bounds what is copied here.
Params readParams(const ArrayOfParameters *a)
{
    Params p;
    if (!a || !a->__ptr)
        return p;
    for (int i = 0; i < a->__size; ++i) {
        const zeffsile__Parameter *item = a->__ptr[i];
        if (item && item->key)
            p.insert(str(item->key), str(item->value));
    }
    return p;
}

// The array, its items and their texts belong to the soap context and are freed with it, so no
// caller deletes them.
ArrayOfParameters *makeParams(struct soap *soap, const Params &p)
{
    ArrayOfParameters *a = soap_new_ArrayOfParameters(soap);
    a->__size = int(p.size());
    // One slot more than needed is requested, so that an empty map does not ask for zero bytes;
    // __size still counts only the real entries.
    a->__ptr = static_cast<zeffsile__Parameter **>(soap_malloc(soap, sizeof(zeffsile__Parameter *) * (p.size() + 1)));
    int i = 0;
    for (auto it = p.begin(); it != p.end(); ++it, ++i) {
        zeffsile__Parameter *item = soap_new_zeffsile__Parameter(soap);
        item->key = txt(soap, it.key());
        item->value = txt(soap, it.value());
        a->__ptr[i] = item;
    }
    return a;
}

ArrayOfErrors *makeErrors(struct soap *soap, const QStringList &tokens)
{
    ArrayOfErrors *a = soap_new_ArrayOfErrors(soap);
    a->__size = int(tokens.size());
    a->__ptr = static_cast<zeffsile__Error **>(soap_malloc(soap, sizeof(zeffsile__Error *) * (tokens.size() + 1)));
    for (int i = 0; i < tokens.size(); ++i) {
        a->__ptr[i] = soap_new_zeffsile__Error(soap);
        a->__ptr[i]->token = txt(soap, tokens.at(i));
    }
    return a;
}

// Fills an answer with errors and parameters; the usual end of every operation.
template <class Response>
int reply(struct soap *soap, Response &result, const QStringList &errors, const Params &out = Params())
{
    // A refusal such as DENIED travels as a token in a normal answer, hence SOAP_OK. Faults are
    // left to oversized input, scripted faults and a ping number out of range.
    result.errors = makeErrors(soap, errors);
    result.outParameters = makeParams(soap, out);
    return SOAP_OK;
}

// The answer the scenario file scripts for this call, if any: true when the call is answered
// (rc then holds the result of the operation).  Scripted parameters are laid over `base`.
template <class Response>
bool scripted(struct soap *soap, const char *operation, Response &result, const Params &base, int *rc)
{
    KpDemoOrderServer::ScriptedAnswer a;
    if (!KpDemoOrderServer::instance()->scriptedAnswer(operation, &a))
        return false;
    // A scripted fault wins over the rest of its entry: errors and parameters given beside it are
    // not sent.
    if (!a.fault.isEmpty()) {
        *rc = soap_receiver_fault(soap, txt(soap, a.fault), nullptr);
        return true;
    }
    // With base {A:1, B:2} and scripted {B:3} the answer is {A:1, B:3}; with "only" set it is
    // {B:3}.
    Params out = a.only ? Params() : base;
    for (auto it = a.parameters.begin(); it != a.parameters.end(); ++it)
        out.insert(it.key(), it.value());
    *rc = reply(soap, result, a.errors, out);
    return true;
}

// Customer data of an account as the service answers it.
Params userData(const KpDemoOrderServer::Account &acc, const QString &login)
{
    // A copy, so taking out the security answer below leaves the stored account as it is.
    Params out = acc.data;
    out.remove(QStringLiteral("ZS_MnemonicAnswer"));   // the answer to the security question stays here
    out.insert(QString::fromLatin1(kLogin), login);
    out.insert(QStringLiteral("ZS_UserID"), acc.userID);
    return out;
}

// The account's own address as an address-book record.
Params ownAddress(const KpDemoOrderServer::Account &acc)
{
    Params rec;
    for (const QString &k : addressKeys())
        rec.insert(k, acc.data.value(k));
    return rec;
}

void storeData(KpDemoOrderServer::Account &acc, const Params &in)
{
    // Keys missing from the request keep their stored value, so a request may carry just the
    // fields that change; a key sent with an empty value does overwrite. The login is skipped
    // because the accounts are keyed by it and userData adds it again.
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (!isControlKey(it.key()) && it.key() != QLatin1String(kLogin))
            acc.data.insert(it.key(), it.value());
    }
}

// Checks of a registration; empty when it may be stored.  `loginTaken`: see loginTaken().
QStringList registrationErrors(const Params &in, bool loginTaken)
{
    // Errors are collected rather than returned at the first one, so a client can mark several
    // fields at once. Each of login, password and e-mail adds at most one token of its own check:
    // an empty password gives PASSWORD_VALUE_MISSING and is not also compared with its repetition.
    QStringList errors;
    const QString login = in.value(QString::fromLatin1(kLogin));
    const QString password = in.value(QString::fromLatin1(kPassword1));
    if (login.isEmpty())
        errors << QStringLiteral("LOGIN_VALUE_MISSING");
    else if (login.size() < 3)
        errors << QStringLiteral("LOGIN_TOO_SHORT");
    if (password.isEmpty())
        errors << QStringLiteral("PASSWORD_VALUE_MISSING");
    else if (password != in.value(QString::fromLatin1(kPassword2)))
        errors << QStringLiteral("PASSWORD_MATCH_ERROR");
    else if (password == login)
        errors << QStringLiteral("PASSWORD_LOGIN_ERROR");
    if (loginTaken)
        errors << QStringLiteral("LOGIN_EXISTS");
    const QString email = in.value(QString::fromLatin1(kEmail));
    if (email.isEmpty())
        errors << QStringLiteral("EMAIL_VALUE_MISSING");
    else if (!email.contains(QLatin1Char('@')))
        errors << QStringLiteral("EMAIL_SYNTAX_ERROR");
    else {
        // The address may belong to the same login already, which happens when a first
        // registration step is completed; only another login's claim on it is an error.
        const QString owner = KpDemoOrderServer::instance()->loginOfEmail(email);
        if (!owner.isEmpty() && owner != login)
            errors << QStringLiteral("EMAIL_EXISTS");
    }
    return errors;
}

// Bounds of what a request may store: a parameter's key and value, their number, and the
// login and password texts.  A request beyond them is refused with a fault.
constexpr int MaxKeyLength = 128;
// Lengths are counted with strlen, thus in UTF-8 bytes and not in characters: 1024 plain letters
// pass, while 600 umlauts take 1200 bytes and are refused.
constexpr int MaxValueLength = 1024;
constexpr int MaxParameters = 200;
constexpr size_t MaxTextLength = 1024;

// A limit itself is still allowed: 200 parameters pass and 201 do not. The count is tested before
// the loop, so a huge array is refused without measuring its texts.
bool oversized(const ArrayOfParameters *a)
{
    if (!a || !a->__ptr)
        return false;
    if (a->__size > MaxParameters)
        return true;
    for (int i = 0; i < a->__size; ++i) {
        const zeffsile__Parameter *item = a->__ptr[i];
        if (item && ((item->key && strlen(item->key) > size_t(MaxKeyLength))
                     || (item->value && strlen(item->value) > size_t(MaxValueLength))))
            return true;
    }
    return false;
}

bool oversized(const char *text)
{
    return text && strlen(text) > MaxTextLength;
}

int tooLong(struct soap *soap)
{
    return soap_sender_fault(soap, "Parameter too long or too many parameters",
                             "Parameter zu lang oder zu viele Parameter");
}

// Returns from the enclosing operation with the fault as soon as one of the listed conditions is
// true. It belongs after KP_ACCOUNT_CALL, so that a refused call is logged too, and before the
// input is converted to Qt strings.
#define KP_BOUNDED(...)                            \
    for (const bool tooBig : { __VA_ARGS__ })      \
        if (tooBig)                                \
            return tooLong(soap)

// The sessions of the account service: issued by openSession, ended by closeSession or after
// the order server's session lifetime (an hour) without use.  Used under the server's lock.
QHash<QString, qint64> &accountSessions()
{
    // Maps a session identifier to the time of its last use, in milliseconds since the epoch.
    static QHash<QString, qint64> sessions;
    return sessions;
}
constexpr qint64 AccountSessionMSecs = KpDemoOrderServer::SessionLifetimeSeconds * 1000;

// The error token for a session identifier that is not a live session; empty for a live one
// (its time of use is renewed).
QString sessionProblem(const QString &sid)
{
    // The iterator is only read after the test for end(), and it stays valid until the possible
    // erase because the caller holds the server's lock throughout.
    auto it = accountSessions().find(sid);
    if (sid.isEmpty() || it == accountSessions().end())
        return QStringLiteral("SESSION_UNKNOWN");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Idle time is measured from the last use, not from the opening. The entry is erased on
    // expiry, so a client is told SESSION_EXPIRED once and SESSION_UNKNOWN when it asks again.
    if (now - it.value() > AccountSessionMSecs) {
        accountSessions().erase(it);
        return QStringLiteral("SESSION_EXPIRED");
    }
    it.value() = now;
    return QString();
}

// Every operation holds the server's lock while it runs (the accounts are shared with the
// order-server operations, served by other threads), except while it derives a password's
// digest (KpDemoOrderServer::checkPassword, derivePassword).
// The lines of the accounts the call changed are queued before the lock is released and
// written into the journal after it, before the call is answered.
struct KpDemoAccountSaver
{
    // A reference to the operation's own lock object, so the destructor sees whether the lock is
    // held at that moment. The saver must be declared after the lock, since locals are destroyed
    // in reverse order and it still needs the lock.
    std::unique_lock<std::mutex> &locked;
    ~KpDemoAccountSaver()
    {
        KpDemoOrderServer *server = KpDemoOrderServer::instance();
        // checkPassword and derivePassword take the lock back before they return. An exception
        // thrown while it was released would arrive here without it, and takeAccountChanges works
        // on data the lock guards.
        if (!locked.owns_lock())
            locked.lock();
        const KpDemoOrderServer::AccountChanges changes = server->takeAccountChanges();
        // The release has to come before the saving: saveAccountChanges may compact the accounts,
        // which takes the server's lock itself, and a std::mutex cannot be taken twice by one
        // thread.
        locked.unlock();
        server->saveAccountChanges(changes);
    }
};
// Expands to declarations that must live until the operation ends, so it has to stand at the top
// level of the function body and not inside a block. It also introduces the name serverLock, which
// the operations hand to checkPassword and derivePassword.
#define KP_ACCOUNT_CALL(op)                                                          \
    std::unique_lock<std::mutex> serverLock(KpDemoOrderServer::instance()->lock()); \
    KpDemoAccountSaver accountSaver{ serverLock };                                   \
    KpDemoOrderServer::instance()->logCall(op)

// Whether a registration of the login finds it taken: by a completed registration, or by a
// first step with another password (a first step may be completed with the same password).
bool loginTaken(std::unique_lock<std::mutex> &locked, const QString &login, const QString &password)
{
    KpDemoOrderServer *server = KpDemoOrderServer::instance();
    // No account gives false and a completed one gives true, both without a password check. Only
    // an unfinished first step goes on.
    const KpDemoOrderServer::Account *existing = server->findAccount(login);
    if (!existing || existing->final)
        return existing != nullptr;
    const bool samePassword = server->checkPassword(locked, login, password);
    // Looked up again because checkPassword released the lock: meanwhile another call may have
    // removed the account, which makes the login free, or completed it, which makes it taken
    // whatever the password.
    existing = server->findAccount(login);
    return existing && (existing->final || !samePassword);
}

} // namespace

// ---- dispatch --------------------------------------------------------------------------------

struct Namespace *KpDemoAccountServer::namespaces()
{
    // Built once, on first use, and then kept for the life of the process; the returned pointer
    // stays valid because nothing changes the vector afterwards.
    static std::vector<struct Namespace> table = [] {
        std::vector<struct Namespace> t;
        for (const struct Namespace *n = varn_namespaces; n->id; ++n)
            t.push_back(*n);
        // The varn entries come first and keep their order, as gSOAP expects the SOAP envelope,
        // encoding and schema namespaces at the head of a table. An sile entry is added only if
        // its prefix is new, so for a prefix in both tables the varn entry counts.
        for (const struct Namespace *n = sile_namespaces; n->id; ++n) {
            bool known = false;
            for (const struct Namespace &m : t)
                known = known || !strcmp(m.id, n->id);
            if (!known)
                t.push_back(*n);
        }
        // gSOAP finds the end of the table by a null id, as the two loops above do.
        t.push_back(Namespace{ nullptr, nullptr, nullptr, nullptr });
        return t;
    }();
    return table.data();
}

namespace {

// The text of each request is checked as it arrives (KpSoapTextCheck).
thread_local KpSoapTextCheck *currentCheck = nullptr;
// The receive callback gets no argument for these two, so they are kept per thread. This works as
// long as one thread runs one serve() at a time.
thread_local size_t (*plainRecv)(struct soap *, char *, size_t) = nullptr;

// Stands in for the context's receive function while serve() runs. After a refusal it returns 0,
// which gSOAP takes as the end of the input, so the parser stops instead of reading on through a
// rejected request.
size_t checkedRecv(struct soap *soap, char *buffer, size_t length)
{
    if (currentCheck && currentCheck->refused())
        return 0;
    const size_t got = plainRecv(soap, buffer, length);
    return currentCheck ? currentCheck->accept(buffer, got) : got;
}

} // namespace

int KpDemoAccountServer::serve(struct soap *soap)
{
    KpSoapTextCheck check;
    // Both variables must be set before the callback is swapped in, since checkedRecv calls
    // through plainRecv without testing it.
    currentCheck = &check;
    plainRecv = soap->frecv;
    soap->frecv = checkedRecv;
    // Puts the callback back on each way out of serve(), the early returns included. Otherwise the
    // context would keep calling checkedRecv after the check object on this stack frame is gone.
    struct Restore
    {
        struct soap *soap;
        ~Restore()
        {
            soap->frecv = plainRecv;
            currentCheck = nullptr;
        }
    } restore{ soap };
    // One more than the maximum because the loop counts down before it reads: with a maximum of
    // 100 it starts at 101 and the first request runs with 100.
    soap->keep_alive = soap->max_keep_alive + 1;
    do {
        if (soap->keep_alive > 0 && soap->max_keep_alive > 0)
            soap->keep_alive--;
        check.reset();
        if (soap_begin_serve(soap)) {
            // Tested before the gSOAP error, since a refusal cuts the input short and the parser
            // then reports some error of its own. The break leads to the text fault at the end,
            // which names the real cause.
            if (check.refused())
                break;
            // Codes from SOAP_STOP upwards mean the request was dealt with already and needs no
            // fault. The continue goes to the loop condition, so keep_alive decides whether
            // another request is read.
            if (soap->error >= SOAP_STOP)
                continue;
            return soap->error;
        }
        if (check.refused())
            break;
        int rc = varn::varn_serve_request(soap);
        // Only an unknown method goes on to the second dispatcher; any other failure belongs to an
        // operation varn did recognise. The error is cleared first, or the leftover SOAP_NO_METHOD
        // would still be in the context during the second attempt.
        if (rc == SOAP_NO_METHOD && !check.refused()) {
            soap->error = SOAP_OK;
            rc = sile::sile_serve_request(soap);
        }
        if (check.refused())
            break;
        // An operation's fault ends the connection's loop after it is sent. Codes from SOAP_STOP
        // upwards are left out, as no fault is to follow them.
        if (rc && soap->error && soap->error < SOAP_STOP)
            return soap_send_fault(soap);
    } while (soap->keep_alive);
    if (!check.refused())
        return SOAP_OK;
    kp_soap_text_fault(soap);
    return soap_send_fault(soap);
}

// ---- accounts and scenario -------------------------------------------------------------------

void KpDemoOrderServer::addDemoAccount()
{
    // The reference points into myAccounts, so the lines below fill in the stored account itself.
    // Setting final makes it a completed registration, whose login loginTaken reports as taken.
    Account &acc = addAccount(QStringLiteral("demo"), PasswordDigest::of(QStringLiteral("demo")));
    acc.final = true;
    acc.data = Params{ { QString::fromLatin1(kEmail), QStringLiteral("demo@example.test") },
                       { QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix"), QStringLiteral("Frau") },
                       { QString::fromLatin1(kFirst), QStringLiteral("Erika") },
                       { QString::fromLatin1(kLast), QStringLiteral("Mustermann") },
                       { QStringLiteral("Ecom_ShipTo_Postal_Street_Company1"), QString() },
                       { QStringLiteral("Ecom_ShipTo_Postal_Street_Line1"), QStringLiteral("Heidestraße 17") },
                       { QStringLiteral("Ecom_ShipTo_Postal_City"), QStringLiteral("Köln") },
                       { QStringLiteral("Ecom_ShipTo_Postal_PostalCode"), QStringLiteral("51147") },
                       { QStringLiteral("Ecom_ShipTo_Postal_CountryCode"), QStringLiteral("DE") },
                       { QStringLiteral("Ecom_ShipTo_Telecom_Phone_Number"), QStringLiteral("+49 221 000000") },
                       { QStringLiteral("Ecom_ShipTo_Telecom_Mobile_Number"), QString() },
                       { QStringLiteral("QLMData_Birthday"), QStringLiteral("1964-08-12") },
                       { QStringLiteral("ZS_Mnemonic"), QStringLiteral("Name of the first pet?") } };
    acc.addresses << ownAddress(acc);
    // Starts from the account's own address so that the name is kept; the company, street, postal
    // code, city and country are then replaced.
    Params office = ownAddress(acc);
    office.insert(QStringLiteral("Ecom_ShipTo_Postal_Street_Company1"), QStringLiteral("Demo GmbH"));
    office.insert(QStringLiteral("Ecom_ShipTo_Postal_Street_Line1"), QStringLiteral("Kärntner Ring 5"));
    office.insert(QStringLiteral("Ecom_ShipTo_Postal_PostalCode"), QStringLiteral("1010"));
    office.insert(QStringLiteral("Ecom_ShipTo_Postal_City"), QStringLiteral("Wien"));
    office.insert(QStringLiteral("Ecom_ShipTo_Postal_CountryCode"), QStringLiteral("AT"));
    acc.addresses << office;
    // A packing station: no names.
    Params station;
    for (const QString &k : addressKeys())
        station.insert(k, QString());
    station.insert(QStringLiteral("Ecom_ShipTo_Postal_Street_Line1"), QStringLiteral("Packstation 101"));
    station.insert(QStringLiteral("Ecom_ShipTo_Postal_PostalCode"), QStringLiteral("8001"));
    station.insert(QStringLiteral("Ecom_ShipTo_Postal_City"), QStringLiteral("Zürich"));
    station.insert(QStringLiteral("Ecom_ShipTo_Postal_CountryCode"), QStringLiteral("CH"));
    acc.addresses << station;
}

// For reading only: the login is not noted as changed, so an edit made around this method would
// not be saved. The pointer is good while the lock is held; an empty login finds nothing.
const KpDemoOrderServer::Account *KpDemoOrderServer::findAccount(const QString &login) const
{
    auto it = myAccounts.constFind(login);
    return login.isEmpty() || it == myAccounts.constEnd() ? nullptr : &it.value();
}

// For callers that mean to edit: the login is noted beforehand, so takeAccountChanges looks at the
// account when the call ends. Asking without editing does no harm, as an unchanged record yields
// no journal line.
KpDemoOrderServer::Account *KpDemoOrderServer::account(const QString &login)
{
    auto it = myAccounts.find(login);
    if (login.isEmpty() || it == myAccounts.end())
        return nullptr;
    myChangedAccounts.insert(login);
    return &it.value();
}

// Creates the account or takes over an existing one. An existing one gets the new password but
// keeps its user ID, data and addresses, which is how the second registration step builds on the
// first. With myCounter at 7, a new account gets the ID 50008.
KpDemoOrderServer::Account &KpDemoOrderServer::addAccount(const QString &login, const PasswordDigest &password)
{
    Account &acc = myAccounts[login];
    acc.password = password;
    if (acc.userID.isEmpty())
        acc.userID = QString::number(50000 + ++myCounter);
    myChangedAccounts.insert(login);
    return acc;
}

// The login is noted only if something was removed; takeAccountChanges then finds no account under
// it and writes the removal line.
void KpDemoOrderServer::removeAccount(const QString &login)
{
    if (myAccounts.remove(login))
        myChangedAccounts.insert(login);
}

namespace {

// The hash, the 10000 rounds and the 32-byte length are not saved with an account. Changing any of
// them makes the digests already stored fail to match, so existing passwords would stop working.
QByteArray pbkdf2(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 10000, 32);
}

} // namespace

KpDemoOrderServer::PasswordDigest KpDemoOrderServer::PasswordDigest::of(const QString &password)
{
    PasswordDigest d;
    // Two random 64-bit numbers in hexadecimal, at most 32 characters together. The salt is used
    // as this text, so it can go into the JSON as it is. Being new each time, it gives equal
    // passwords different digests; compare with matches(), not digest with digest.
    d.salt = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
             + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    d.digest = pbkdf2(password, d.salt);
    return d;
}

// An account without a digest, as from a default PasswordDigest, matches no password at all.
bool KpDemoOrderServer::PasswordDigest::matches(const QString &password) const
{
    if (digest.isEmpty())
        return false;
    const QByteArray derived = pbkdf2(password, salt);
    // Compared in full, whatever byte differs first.
    unsigned char difference = derived.size() == digest.size() ? 0 : 1;
    // Differing bits are gathered with OR, so a later equal byte cannot clear them: 0x41 against
    // 0x43 leaves 0x02 and the result is false. The length test above keeps a common prefix from
    // passing as a match.
    for (int i = 0; i < derived.size() && i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(derived.at(i) ^ digest.at(i));
    return difference == 0;
}

// Must be called with the lock held and returns with it held on each path, but may release it in
// between. Account pointers and references taken before the call are not to be used after it.
bool KpDemoOrderServer::checkPassword(std::unique_lock<std::mutex> &locked, const QString &login, const QString &password)
{
    // Taken under the lock: the salt and digest; derived and compared without it.  A password
    // changed in between is checked again (a few times at most).
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Account *acc = findAccount(login);
        if (!acc || password.isEmpty() || acc->password.digest.isEmpty())
            return false;
        // A copy, since the account may be changed or removed while the lock is released.
        const PasswordDigest stored = acc->password;
        // What this call changed so far is queued before the lock goes. The set of changed logins
        // belongs to the server and not to the call, so another thread would otherwise find it
        // half used.
        saveState();
        const AccountChanges changes = takeAccountChanges();
        locked.unlock();
        saveAccountChanges(changes);
        const bool matches = stored.matches(password);
        locked.lock();
        acc = findAccount(login);
        // The result counts only if the stored password is still the one compared. If another call
        // replaced it meanwhile, the loop starts over with the new one; after three such rounds
        // the answer is false.
        if (acc && acc->password == stored)
            return matches;
    }
    return false;
}

// Takes about as long as a password check, and other calls run during that time. As with
// checkPassword, pending changes are queued before the release and accounts have to be looked up
// afterwards.
KpDemoOrderServer::PasswordDigest KpDemoOrderServer::derivePassword(std::unique_lock<std::mutex> &locked,
                                                                    const QString &password)
{
    saveState();
    const AccountChanges changes = takeAccountChanges();
    locked.unlock();
    saveAccountChanges(changes);
    const PasswordDigest derived = PasswordDigest::of(password);
    locked.lock();
    return derived;
}

namespace {

QJsonObject paramsObject(const Params &p)
{
    QJsonObject o;
    for (auto it = p.begin(); it != p.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// A value that is not a JSON string becomes an empty text, because toString() does not convert
// numbers or booleans.
Params paramsOf(const QJsonObject &o)
{
    Params p;
    for (auto it = o.begin(); it != o.end(); ++it)
        p.insert(it.key(), it.value().toString());
    return p;
}

// An account's member of the accounts' file (one JSON object that maps each login to its
// account): "<login>":{...}.
QByteArray accountRecord(const QString &login, const KpDemoOrderServer::Account &acc)
{
    // The order of the address book is kept by the array, unlike the parameters inside a record,
    // which are sorted by key.
    QJsonArray addresses;
    for (const Params &a : acc.addresses)
        addresses.append(paramsObject(a));
    const QJsonObject entry{ { QStringLiteral("salt"), QString::fromLatin1(acc.password.salt) },
                             { QStringLiteral("passwordDigest"), QString::fromLatin1(acc.password.digest.toHex()) },
                             { QStringLiteral("userID"), acc.userID },
                             { QStringLiteral("final"), acc.final },
                             { QStringLiteral("data"), paramsObject(acc.data) },
                             { QStringLiteral("addresses"), addresses } };
    // QJsonObject keeps its keys sorted and the compact form has no spacing, so equal accounts
    // give equal bytes; takeAccountChanges relies on that. Letting QJsonDocument write a
    // one-member object also escapes the login. Dropping the outer braces turns {"a":1}, 7 bytes,
    // into "a":1, 5 bytes.
    const QByteArray object = QJsonDocument(QJsonObject{ { login, entry } }).toJson(QJsonDocument::Compact);
    return object.mid(1, object.size() - 2);
}

// The journal line of a removed account: {"<login>":null}.
QByteArray removalLine(const QString &login)
{
    return QJsonDocument(QJsonObject{ { login, QJsonValue::Null } }).toJson(QJsonDocument::Compact) + '\n';
}

// Writes all bytes at the end of the journal and syncs them to the disk.
bool appendSynced(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part: of 100 bytes it may write 60, and the next round then starts at
    // byte 60 with 40 left. An interruption by a signal is simply tried again.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    // The data counts as saved only once the disk has it, since the call is answered on the
    // strength of this result.
    return ::fdatasync(fd) == 0;
}

// Syncs a folder, so that a file renamed into it stays renamed.
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Needs the server's lock. Compares each noted account with its last record, queues a line for
// each difference and returns a sequence number for saveAccountChanges; 0 means there is nothing
// to wait for.
KpDemoOrderServer::AccountChanges KpDemoOrderServer::takeAccountChanges()
{
    // Only the accounts the call used are compared with their records.
    QByteArray lines;
    for (const QString &login : std::as_const(myChangedAccounts)) {
        const auto acc = myAccounts.constFind(login);
        // The e-mail index is brought up to date here, before the lock is released, so other calls
        // see accounts and index in agreement. A removed account is passed as null and leaves the
        // index.
        indexEmail(login, acc == myAccounts.constEnd() ? nullptr : &acc.value());
        if (acc == myAccounts.constEnd()) {
            // A removal line is needed only if a record was queued or saved before. An account
            // created and removed between two looks leaves no trace in the journal.
            if (myAccountRecords.remove(login) > 0)
                lines += removalLine(login);
            continue;
        }
        QByteArray record = accountRecord(login, acc.value());
        auto saved = myAccountRecords.find(login);
        if (saved == myAccountRecords.end() || saved.value() != record) {
            // The whole account is written, not just the changed field, so reading the line later
            // needs no earlier one and reading it twice does no harm.
            lines += '{' + record + "}\n";
            myAccountRecords.insert(login, std::move(record));
        }
    }
    myChangedAccounts.clear();
    AccountChanges changes;
    // With myAccountsUnsaved set, a call without changes still gets a number, so that it tries to
    // write the file that failed before.
    if (lines.isEmpty() && !myAccountsUnsaved)
        return changes;
    // Lines and number are added under one lock. The number therefore stands for everything queued
    // up to it, and the queue keeps the order in which the server's lock was held.
    std::lock_guard<std::mutex> queue(myAccountsQueueLock);
    myAccountsQueue += lines;
    changes.sequence = ++myAccountsQueued;
    return changes;
}

// Returns when the call's lines have been written, or after a failed attempt that is reported on
// stderr. Must be called without the server's lock. One thread writes at a time and takes along
// what the others queued: if calls 5 and 6 are queued, the writer for 5 writes both and sets
// myAccountsWritten to 6, and call 6 finds nothing left to do.
void KpDemoOrderServer::saveAccountChanges(const AccountChanges &changes)
{
    if (!changes.sequence)
        return;
    std::lock_guard<std::mutex> writing(myAccountsFileLock);
    // Another call's writer may have written these lines with its own.
    if (myAccountsWritten >= changes.sequence)
        return;
    QByteArray lines;
    quint64 upTo = 0;
    {
        // Held only for the swap, so that other calls can go on queueing while this one waits for
        // the disk.
        std::lock_guard<std::mutex> queue(myAccountsQueueLock);
        lines.swap(myAccountsQueue);
        upTo = myAccountsQueued;
    }
    const bool written = appendToAccountsJournal(lines);
    if (written)
        myAccountsWritten = upTo;
    // The file is rewritten after a failed append, after an earlier failed rewrite, when it has
    // not been written yet, or when the journal has grown too long. After a failed append the
    // lines are no longer in the queue, but the records that compactAccounts writes contain them.
    // Tying the limit to the accounts in the file, say 5000 lines for 5000 accounts, keeps the
    // cost of rewriting in proportion to the changes.
    if (!written || myAccountsUnsaved || !myAccountsFileWritten
        || myAccountsJournalLines > qMax<qint64>(MinAccountsJournalLines, myAccountsInFile))
        compactAccounts();
}

// Opens the journal on first use and keeps it open; callers hold myAccountsFileLock. O_APPEND
// makes writes go to the current end, also after compactAccounts has cut the file to zero. Empty
// input just makes sure that it can be opened.
bool KpDemoOrderServer::appendToAccountsJournal(const QByteArray &lines)
{
    if (myAccountsJournal < 0) {
        const QString path = QDir(myDataDir).filePath(QStringLiteral("accounts.log"));
        myAccountsJournal = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    if (myAccountsJournal < 0 || (!lines.isEmpty() && !appendSynced(myAccountsJournal, lines))) {
        std::fprintf(stderr, "demo_order_server: the accounts cannot be saved in %s\n", qPrintable(myDataDir));
        return false;
    }
    // Each change is one line ending in a newline, and compact JSON has none inside, so newlines
    // count changes.
    myAccountsJournalLines += lines.count('\n');
    return true;
}

// Needs myAccountsFileLock held and the server's lock free. The locks are taken in the order file,
// server, queue, and other code must not take them the other way round.
void KpDemoOrderServer::compactAccounts()
{
    // The records and the lines queued for them, taken together under the server's lock (a
    // copy that shares the records' data); the file is made and written after it is released.
    QMap<QString, QByteArray> records;
    QByteArray lines;
    quint64 upTo = 0;
    {
        std::lock_guard<std::mutex> server(myLock);
        records = myAccountRecords;
        std::lock_guard<std::mutex> queue(myAccountsQueueLock);
        lines.swap(myAccountsQueue);
        upTo = myAccountsQueued;
        myAccountsUnsaved = false;
    }
    // First the journal up to the copy: a server killed after the file was renamed into place
    // reads it and then the journal, which ends in the same state.
    if (!appendToAccountsJournal(lines)) {
        // The old file and the journal are left alone, and the flag makes the next call try again.
        myAccountsUnsaved = true;
        return;
    }
    // An upper bound to avoid growing the buffer: two braces plus a comma for each record. Records
    // of 10 and 20 bytes give 34, where 33 are used.
    qsizetype size = 2;
    for (const QByteArray &record : std::as_const(records))
        size += record.size() + 1;
    QByteArray document;
    document.reserve(size);
    document += '{';
    // Each record already is a member of the form "login":{...}, so joining them with commas makes
    // a valid object without building it again in JSON classes.
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (it != records.cbegin())
            document += ',';
        document += it.value();
    }
    document += '}';
    const QString path = QDir(myDataDir).filePath(QStringLiteral("accounts.json"));
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure or a crash
    // halfway leaves the previous accounts.json whole.
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened || file.write(document) != document.size() || !file.commit()) {
        // The journal keeps every change; the file is written again by the next call.
        myAccountsUnsaved = true;
        std::fprintf(stderr, "demo_order_server: the accounts cannot be saved in %s\n", qPrintable(path));
        myAccountsWritten = upTo;
        return;
    }
    // This has to come before the journal is emptied. Otherwise a power failure could bring back
    // the old file beside an empty journal, and the changes since then would be lost.
    syncFolder(myDataDir);
    myAccountsWritten = upTo;
    myAccountsFileWritten = true;
    myAccountsInFile = records.size();
    // The file holds everything the journal does.
    if (myAccountsJournal >= 0 && ::ftruncate(myAccountsJournal, 0) == 0 && ::fsync(myAccountsJournal) == 0)
        myAccountsJournalLines = 0;
}

// Rebuilds the accounts from accounts.json and the journal, then the records and the e-mail index
// from the accounts. It must run without the server's lock, because the folding at the end takes
// it.
void KpDemoOrderServer::loadAccounts()
{
    QFile file(QDir(myDataDir).filePath(QStringLiteral("accounts.json")));
    myAccountsFileWritten = file.exists();
    // A missing or unreadable file gives an empty object, and the accounts then come from the
    // journal alone.
    QJsonObject all = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    // The journal after it: each whole line changes one account; a line cut short is skipped.
    QFile journal(QDir(myDataDir).filePath(QStringLiteral("accounts.log")));
    const QByteArray journaled = journal.open(QIODevice::ReadOnly) ? journal.readAll() : QByteArray();
    journal.close();
    // The piece after the last newline is empty and fails to parse, so it is skipped like a broken
    // line. Lines are applied in order: {"a":{...}} followed by {"a":null} leaves no account "a".
    for (const QByteArray &line : journaled.split('\n')) {
        QJsonParseError error;
        const QJsonDocument change = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !change.isObject())
            continue;
        const QJsonObject accounts = change.object();
        // Lines that the file already includes may be read again after a crash between the rename
        // and the emptying. Since each one sets or removes a whole account, the last line for a
        // login decides and the outcome is the same.
        for (auto it = accounts.begin(); it != accounts.end(); ++it) {
            if (it.value().isObject())
                all.insert(it.key(), it.value());
            else
                all.remove(it.key());
        }
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject v = it.value().toObject();
        if (it.key().isEmpty())
            continue;
        Account acc;
        acc.password.salt = v.value(QStringLiteral("salt")).toString().toLatin1();
        acc.password.digest = QByteArray::fromHex(v.value(QStringLiteral("passwordDigest")).toString().toLatin1());
        // A text that is not a number counts as 0 in the maximum below and leaves myCounter alone.
        // With 50007 as the highest ID, myCounter becomes at least 7 and the next account gets
        // 50008 or more.
        acc.userID = v.value(QStringLiteral("userID")).toString();
        acc.final = v.value(QStringLiteral("final")).toBool();
        acc.data = paramsOf(v.value(QStringLiteral("data")).toObject());
        for (const QJsonValue &a : v.value(QStringLiteral("addresses")).toArray())
            acc.addresses << paramsOf(a.toObject());
        // Later accounts get user IDs after those already given.
        myCounter = qMax(myCounter, acc.userID.toInt() - 50000);
        // An account already held under the same login is replaced, so saved data wins over what
        // was set up in memory.
        myAccounts.insert(it.key(), acc);
    }
    // The records as the file holds them (the demo account's as it would be written).
    myChangedAccounts.clear();
    myAccountRecords.clear();
    // Having the records ready keeps takeAccountChanges from writing each account anew the first
    // time a call touches it.
    for (auto it = myAccounts.cbegin(); it != myAccounts.cend(); ++it) {
        myAccountRecords.insert(it.key(), accountRecord(it.key(), it.value()));
        indexEmail(it.key(), &it.value());
    }
    myAccountsInFile = all.size();
    // A journal is folded into the file at once (which also drops a line cut short).
    if (!journaled.isEmpty()) {
        // compactAccounts expects this lock from its caller, as saveAccountChanges also provides
        // it.
        std::lock_guard<std::mutex> writing(myAccountsFileLock);
        compactAccounts();
    }
}

void KpDemoOrderServer::indexEmail(const QString &login, const Account *account)
{
    const QString email =
        account ? account->data.value(QString::fromLatin1(kEmail)).toCaseFolded() : QString();
    const auto indexed = myLoginEmails.constFind(login);
    if (indexed != myLoginEmails.constEnd()) {
        // The usual case: the address is the same, and neither map is touched.
        if (indexed.value() == email)
            return;
        auto owners = myEmailLogins.find(indexed.value());
        if (owners != myEmailLogins.end()) {
            // A list that becomes empty is erased together with its key, because loginOfEmail
            // takes the first element of each list it finds without testing.
            owners->removeOne(login);
            if (owners->isEmpty())
                myEmailLogins.erase(owners);
        }
        myLoginEmails.erase(indexed);
    }
    if (email.isEmpty())
        return;
    QStringList &owners = myEmailLogins[email];
    // Inserting at the sorted position keeps the first login in front: if "ben" has the address
    // and "anna" gets it too, the list is anna, ben, and after anna's removal it is ben.
    owners.insert(std::lower_bound(owners.begin(), owners.end(), login), login);
    myLoginEmails.insert(login, email);
}

QString KpDemoOrderServer::loginOfEmail(const QString &email) const
{
    // The first login in order, as the accounts are kept.
    const auto owners = myEmailLogins.constFind(email.toCaseFolded());
    // Calling constFirst() here relies on indexEmail not leaving an empty list behind.
    return email.isEmpty() || owners == myEmailLogins.constEnd() ? QString() : owners->constFirst();
}

// Hands out the next unused entry of the list the scenario file has for this operation. The
// operation is named without its "sile:" prefix. An entry is used up by being returned.
bool KpDemoOrderServer::scriptedAnswer(const char *operation, ScriptedAnswer *answer)
{
    if (myScenarioFile.isEmpty())
        return false;
    QFile f(myScenarioFile);
    const QByteArray content = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // The file is read at each call, so it can be edited while the server runs. Any change in its
    // content starts the lists of all operations from the beginning.
    if (content != myScenario) {
        myScenario = content;
        myScenarioUsed.clear();
    }
    // A missing file, broken JSON or an unknown operation all end in an empty list, and the call
    // is then answered in the normal way.
    const QJsonArray list = QJsonDocument::fromJson(myScenario).object().value(QLatin1String(operation)).toArray();
    // With two entries for insertUser, the first two calls get them in order and the third is
    // handled as if there were no scenario.
    int &used = myScenarioUsed[QLatin1String(operation)];
    if (used >= list.size())
        return false;
    const QJsonObject entry = list.at(used++).toObject();
    for (const QJsonValue &t : entry.value(QLatin1String("errors")).toArray())
        answer->errors << t.toString();
    const QJsonObject params = entry.value(QLatin1String("parameters")).toObject();
    for (auto it = params.begin(); it != params.end(); ++it)
        answer->parameters.insert(it.key(), it.value().toString());
    answer->fault = entry.value(QLatin1String("fault")).toString();
    answer->only = entry.value(QLatin1String("only")).toBool();
    return true;
}

// ---- the 20 operations -----------------------------------------------------------------------

namespace sile {

int zeffsile__authenticateUser(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                               struct ArrayOfParameters *, struct zeffsile__authenticateUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:authenticateUser");
    KP_BOUNDED(oversized(login), oversized(password));
    KpDemoOrderServer *server = KpDemoOrderServer::instance();
    // The check comes first because it releases the lock; loginExists then tells the state after
    // it. A wrong password is no error here: the outcome is in the fields of the answer.
    result.passwordCorrect = server->checkPassword(serverLock, str(login), str(password));
    result.loginExists = server->findAccount(str(login)) != nullptr;
    result.hasAccess = result.passwordCorrect;
    Q_UNUSED(soap);
    return SOAP_OK;
}

int zeffsile__getLoginFromUserData(struct soap *soap, zeffsile__CallInfo *, char *userData, struct ArrayOfParameters *,
                                   struct zeffsile__getLoginFromUserDataResponse &result)
{
    KP_ACCOUNT_CALL("sile:getLoginFromUserData");
    KP_BOUNDED(oversized(userData));
    const QString login = KpDemoOrderServer::instance()->loginOfEmail(str(userData));
    result.login = login.isEmpty() ? nullptr : txt(soap, login);
    return SOAP_OK;
}

// The session operations of the account service: openSession issues a session identifier,
// the others need one that is live; closeSession ends it, authorising needs the login and
// password of an account.
enum class SessionStep { Open, Close, Refresh, Authorise, Status };

template <class Response>
static int sessionCall(struct soap *soap, const char *op, ArrayOfParameters *in, Response &result, SessionStep step)
{
    KP_ACCOUNT_CALL(op);
    KP_BOUNDED(oversized(in));
    const Params p = readParams(in);
    int rc = SOAP_OK;
    // Skips the five characters of "sile:", so that "sile:openSession" is looked up as
    // "openSession"; op must start with that prefix. A scripted answer comes before the session is
    // looked at and leaves the sessions untouched.
    if (scripted(soap, op + 5, result, Params(), &rc))
        return rc;
    if (step == SessionStep::Open) {
        // Guarded by the server's lock. It keeps identifiers apart when two sessions open in the
        // same millisecond: SILE1000-1 and SILE1000-2.
        static int counter = 0;
        const QString sid = QStringLiteral("SILE%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++counter);
        // Now and then the sessions idle past the time-out are dropped.
        if (counter % 1024 == 0) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // erase() returns the following element, so the iterator advances exactly once on
            // either branch. Sessions nobody asks for again would otherwise pile up, as
            // sessionProblem drops only the one it is asked about.
            for (auto it = accountSessions().begin(); it != accountSessions().end();)
                it = now - it.value() > AccountSessionMSecs ? accountSessions().erase(it) : std::next(it);
        }
        accountSessions().insert(sid, QDateTime::currentMSecsSinceEpoch());
        return reply(soap, result, QStringList(), Params{ { QStringLiteral("ZS_SessionID"), sid } });
    }
    // The password first (the lock is released meanwhile), then the session as it is now.
    const bool authorised = step != SessionStep::Authorise
        || KpDemoOrderServer::instance()->checkPassword(serverLock, p.value(QString::fromLatin1(kLogin)),
                                                        p.value(QString::fromLatin1(kPassword1)));
    const QString sid = p.value(QStringLiteral("ZS_SessionID"));
    // A session problem is reported ahead of DENIED. The lock is not released after this point, so
    // the session is still there when it is closed below.
    const QString problem = sessionProblem(sid);
    if (!problem.isEmpty())
        return reply(soap, result, QStringList{ problem });
    if (!authorised)
        return reply(soap, result, QStringList{ QStringLiteral("DENIED") });
    if (step == SessionStep::Close)
        accountSessions().remove(sid);
    // Refresh and Status need no code of their own: sessionProblem has renewed the time of use,
    // and that is all a refresh does.
    return reply(soap, result, QStringList(), Params{ { QStringLiteral("ZS_SessionID"), sid } });
}

int zeffsile__openSession(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in, zeffsile__ClientIdent *,
                          struct zeffsile__openSessionResponse &result)
{
    return sessionCall(soap, "sile:openSession", in, result, SessionStep::Open);
}

int zeffsile__closeSession(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in, zeffsile__ClientIdent *,
                           struct zeffsile__closeSessionResponse &result)
{
    return sessionCall(soap, "sile:closeSession", in, result, SessionStep::Close);
}

int zeffsile__refreshSession(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in,
                             zeffsile__ClientIdent *, struct zeffsile__refreshSessionResponse &result)
{
    return sessionCall(soap, "sile:refreshSession", in, result, SessionStep::Refresh);
}

int zeffsile__authorizeSession(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in,
                               zeffsile__ClientIdent *, struct zeffsile__authorizeSessionResponse &result)
{
    return sessionCall(soap, "sile:authorizeSession", in, result, SessionStep::Authorise);
}

int zeffsile__getSessionStatus(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in,
                               zeffsile__ClientIdent *, struct zeffsile__getSessionStatusResponse &result)
{
    return sessionCall(soap, "sile:getSessionStatus", in, result, SessionStep::Status);
}

int zeffsile__prepareInsertUser(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in,
                                struct zeffsile__prepareInsertUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:prepareInsertUser");
    KP_BOUNDED(oversized(in));
    const Params p = readParams(in);
    int rc = SOAP_OK;
    if (scripted(soap, "prepareInsertUser", result, Params(), &rc))
        return rc;
    // A trial run of insertUser with the same checks: it returns the errors and stores nothing.
    // loginTaken is called first as it may release the lock, so the other checks see the accounts
    // as they are after it.
    const bool taken = loginTaken(serverLock, p.value(QString::fromLatin1(kLogin)), p.value(QString::fromLatin1(kPassword1)));
    return reply(soap, result, registrationErrors(p, taken));
}

int zeffsile__insertUser(struct soap *soap, zeffsile__CallInfo *, struct ArrayOfParameters *in, char *,
                         struct zeffsile__insertUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:insertUser");
    KP_BOUNDED(oversized(in));
    KpDemoOrderServer *server = KpDemoOrderServer::instance();
    const Params p = readParams(in);
    int rc = SOAP_OK;
    // A scripted answer ends the call before addAccount, so no account is created even if the
    // answer looks like a success.
    if (scripted(soap, "insertUser", result, p, &rc))
        return rc;
    const QString login = p.value(QString::fromLatin1(kLogin));
    const QString password = p.value(QString::fromLatin1(kPassword1));
    // The digest of a password that can be stored is derived first, with the lock released;
    // the checks then see the accounts as they are after it.
    const bool storable = !password.isEmpty() && password == p.value(QString::fromLatin1(kPassword2)) && password != login;
    // For a password that cannot be stored the derivation is spared. The empty digest does not
    // reach addAccount, because registrationErrors refuses just those passwords: empty, not
    // repeated correctly, or equal to the login.
    const KpDemoOrderServer::PasswordDigest digest =
        storable ? server->derivePassword(serverLock, password) : KpDemoOrderServer::PasswordDigest();
    // The last step that may release the lock. From here to addAccount it is held without a break,
    // so no other call can take the login or the e-mail between check and storing.
    const bool taken = loginTaken(serverLock, login, password);
    const QStringList errors = registrationErrors(p, taken);
    if (!errors.isEmpty())
        return reply(soap, result, errors);
    // For a first step this is a new account; for its completion it is the same one, with its user
    // ID and the data sent earlier, to which storeData adds.
    KpDemoOrderServer::Account &acc = server->addAccount(login, digest);
    storeData(acc, p);
    acc.final = p.value(QStringLiteral("ZS_IsFinal")) == QLatin1String("1");
    // The address book starts with the customer's own address, and only on completion, because
    // before that the address may still be missing.
    if (acc.final)
        acc.addresses = { ownAddress(acc) };
    return reply(soap, result, QStringList(), Params{ { QStringLiteral("ZS_UserID"), acc.userID } });
}

// Whether the call's login and password name an account (its password is checked with the
// lock released); false after answering DENIED.
template <class Response>
static bool authorised(std::unique_lock<std::mutex> &locked, struct soap *soap, char *login, char *password,
                       Response &result)
{
    // On success the lock is held and the account is known to exist, so callers may look it up at
    // once and use it without a null test, provided they do not release the lock first.
    if (KpDemoOrderServer::instance()->checkPassword(locked, str(login), str(password)))
        return true;
    reply(soap, result, QStringList{ QStringLiteral("DENIED") });
    return false;
}

int zeffsile__prepareUpdateUser(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                                struct ArrayOfParameters *, zeffsile__ClientIdent *,
                                struct zeffsile__prepareUpdateUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:prepareUpdateUser");
    KP_BOUNDED(oversized(login), oversized(password));
    int rc = SOAP_OK;
    if (scripted(soap, "prepareUpdateUser", result, Params(), &rc))
        return rc;
    // The return value of reply() can be dropped because it is SOAP_OK in any case; a refusal has
    // been put into the result by authorised().
    if (authorised(serverLock, soap, login, password, result))
        reply(soap, result, QStringList());
    return SOAP_OK;
}

int zeffsile__updateUser(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                         struct ArrayOfParameters *in, zeffsile__ClientIdent *, struct zeffsile__updateUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:updateUser");
    KP_BOUNDED(oversized(login), oversized(password), oversized(in));
    const Params p = readParams(in);
    int rc = SOAP_OK;
    if (scripted(soap, "updateUser", result, p, &rc))
        return rc;
    if (!authorised(serverLock, soap, login, password, result))
        return SOAP_OK;
    // account() and not findAccount(), because only the former notes the login as changed; without
    // that the update would stay in memory and not be saved. It cannot be null here, as
    // authorised() has just found the account under the lock.
    KpDemoOrderServer::Account *acc = KpDemoOrderServer::instance()->account(str(login));
    storeData(*acc, p);
    // An update also completes a registration that was left at its first step, after which the
    // login counts as taken.
    acc->final = true;
    return reply(soap, result, QStringList(), userData(*acc, str(login)));
}

int zeffsile__prepareDeleteUser(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                                struct ArrayOfParameters *, zeffsile__ClientIdent *,
                                struct zeffsile__prepareDeleteUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:prepareDeleteUser");
    KP_BOUNDED(oversized(login), oversized(password));
    if (authorised(serverLock, soap, login, password, result))
        reply(soap, result, QStringList());
    return SOAP_OK;
}

int zeffsile__deleteUser(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                         struct ArrayOfParameters *, zeffsile__ClientIdent *, struct zeffsile__deleteUserResponse &result)
{
    KP_ACCOUNT_CALL("sile:deleteUser");
    KP_BOUNDED(oversized(login), oversized(password));
    if (authorised(serverLock, soap, login, password, result)) {
        // Only the entry in memory goes here. The journal line for the removal is made when
        // accountSaver is destroyed at the end of the call.
        KpDemoOrderServer::instance()->removeAccount(str(login));
        reply(soap, result, QStringList());
    }
    return SOAP_OK;
}

// The login named by a login or e-mail text; empty when no account has it.
static QString loginOf(const QString &loginOrEmail)
{
    KpDemoOrderServer *server = KpDemoOrderServer::instance();
    // A login wins over an e-mail: if the text is the login of one account and the address of
    // another, the first is meant. An empty text finds neither and gives an empty login.
    return server->findAccount(loginOrEmail) ? loginOrEmail : server->loginOfEmail(loginOrEmail);
}

int zeffsile__prepareForgotPassword(struct soap *soap, zeffsile__CallInfo *, char *loginOrEmail,
                                    struct ArrayOfParameters *, struct zeffsile__prepareForgotPasswordResponse &result)
{
    KP_ACCOUNT_CALL("sile:prepareForgotPassword");
    KP_BOUNDED(oversized(loginOrEmail));
    const QString login = loginOf(str(loginOrEmail));
    if (login.isEmpty())
        return reply(soap, result, QStringList{ QStringLiteral("USER_NOT_FOUND") });
    // Not null, since loginOf found this login and the lock has not been released since.
    const KpDemoOrderServer::Account *acc = KpDemoOrderServer::instance()->findAccount(login);
    return reply(soap, result, QStringList(), Params{ { QStringLiteral("ZS_Mnemonic"), acc->data.value(QStringLiteral("ZS_Mnemonic")) } });
}

int zeffsile__forgotPassword(struct soap *soap, zeffsile__CallInfo *, char *loginOrEmail, struct ArrayOfParameters *,
                             struct zeffsile__forgotPasswordResponse &result)
{
    KP_ACCOUNT_CALL("sile:forgotPassword");
    KP_BOUNDED(oversized(loginOrEmail));
    int rc = SOAP_OK;
    if (scripted(soap, "forgotPassword", result, Params(), &rc))
        return rc;
    const QString login = loginOf(str(loginOrEmail));
    if (login.isEmpty())
        return reply(soap, result, QStringList{ QStringLiteral("USER_NOT_FOUND") });
    // The demo "sends" the reminder; the answer tells the security question.
    const KpDemoOrderServer::Account *acc = KpDemoOrderServer::instance()->findAccount(login);
    return reply(soap, result, QStringList(), Params{ { QStringLiteral("ZS_Mnemonic"), acc->data.value(QStringLiteral("ZS_Mnemonic")) } });
}

int zeffsile__setPassword(struct soap *soap, zeffsile__CallInfo *, char *loginOrEmail, struct ArrayOfParameters *in,
                          struct zeffsile__setPasswordResponse &result)
{
    KP_ACCOUNT_CALL("sile:setPassword");
    KP_BOUNDED(oversized(loginOrEmail), oversized(in));
    const Params p = readParams(in);
    KpDemoOrderServer *server = KpDemoOrderServer::instance();
    // The digest of a new password is derived first, with the lock released.
    const QString password = p.value(QString::fromLatin1(kPassword1));
    // Without a matching pair nothing is derived and the digest stays empty. The test further down
    // returns before that empty digest could replace the stored one.
    const bool matching = !password.isEmpty() && password == p.value(QString::fromLatin1(kPassword2));
    const KpDemoOrderServer::PasswordDigest digest =
        matching ? server->derivePassword(serverLock, password) : KpDemoOrderServer::PasswordDigest();
    // Looked up only now, because derivePassword released the lock. An unknown text gives an empty
    // login and thus null. An account without a stored answer cannot be reset: the answer in the
    // request must not be empty, so it differs from the missing one. The demo account starts out
    // in that state.
    KpDemoOrderServer::Account *acc = server->account(loginOf(str(loginOrEmail)));
    // Only with the answer to the security question.
    if (!acc || p.value(QStringLiteral("ZS_MnemonicAnswer")).isEmpty()
        || p.value(QStringLiteral("ZS_MnemonicAnswer")) != acc->data.value(QStringLiteral("ZS_MnemonicAnswer")))
        return reply(soap, result, QStringList{ QStringLiteral("DENIED") });
    // Reported only after the security answer was right, so a caller who gets that wrong sees
    // DENIED whether or not the two passwords match.
    if (!matching)
        return reply(soap, result, QStringList{ QStringLiteral("PASSWORD_MATCH_ERROR") });
    // The login was noted by account() above, so this new password is written to the journal when
    // the call ends.
    acc->password = digest;
    return reply(soap, result, QStringList());
}

int zeffsile__getUserData(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                          struct ArrayOfParameters *, zeffsile__ClientIdent *, struct zeffsile__getUserDataResponse &result)
{
    KP_ACCOUNT_CALL("sile:getUserData");
    KP_BOUNDED(oversized(login), oversized(password));
    int rc = SOAP_OK;
    if (scripted(soap, "getUserData", result, Params(), &rc))
        return rc;
    if (authorised(serverLock, soap, login, password, result))
        reply(soap, result, QStringList(), userData(*KpDemoOrderServer::instance()->findAccount(str(login)), str(login)));
    return SOAP_OK;
}

int zeffsile__getAddressbookList(struct soap *soap, zeffsile__CallInfo *, char *login, char *password,
                                 struct ArrayOfParameters *, zeffsile__ClientIdent *,
                                 struct zeffsile__getAddressbookListResponse &result)
{
    KP_ACCOUNT_CALL("sile:getAddressbookList");
    KP_BOUNDED(oversized(login), oversized(password));
    KpDemoOrderServer *server = KpDemoOrderServer::instance();
    // The lookup runs after checkPassword has returned, so the pointer belongs to the state after
    // the lock was taken back. Null here stands for a failed check.
    const KpDemoOrderServer::Account *acc =
        server->checkPassword(serverLock, str(login), str(password)) ? server->findAccount(str(login)) : nullptr;
    result.errors = makeErrors(soap, acc ? QStringList() : QStringList{ QStringLiteral("DENIED") });
    if (!acc)
        return SOAP_OK;
    // One level more than the other answers: a list whose elements each hold the parameters of one
    // address, in the order of the address book. An account without addresses gives a list of size
    // 0.
    ArrayOfArrayOfParameters *list = soap_new_ArrayOfArrayOfParameters(soap);
    list->__size = int(acc->addresses.size());
    list->__ptr = static_cast<zeffsile__ArrayOfArrayOfParameter **>(
        soap_malloc(soap, sizeof(zeffsile__ArrayOfArrayOfParameter *) * (acc->addresses.size() + 1)));
    for (int i = 0; i < acc->addresses.size(); ++i) {
        list->__ptr[i] = soap_new_zeffsile__ArrayOfArrayOfParameter(soap);
        list->__ptr[i]->arrayOfParameters = makeParams(soap, acc->addresses.at(i));
    }
    result.arrayOfOutParameters = list;
    return SOAP_OK;
}

int zeffsile__useService(struct soap *soap, zeffsile__CallInfo *, char *login, char *password, char *,
                         struct ArrayOfParameters *, zeffsile__ClientIdent *, struct zeffsile__useServiceResponse &result)
{
    KP_ACCOUNT_CALL("sile:useService");
    KP_BOUNDED(oversized(login), oversized(password));
    if (authorised(serverLock, soap, login, password, result))
        reply(soap, result, QStringList());
    return SOAP_OK;
}

int zeffsile__ping(struct soap *soap, int number, struct zeffsile__pingResponse &result)
{
    KP_ACCOUNT_CALL("sile:ping");
    // As the order server's ping: the sum must fit an int.
    if (number < 0 || number == INT_MAX)
        return soap_sender_fault(soap, "number out of range", nullptr);
    // The accepted numbers run from 0 to INT_MAX - 1, so 41 gives 42 and the largest accepted one
    // gives INT_MAX.
    result.numerPlusOne = number + 1;
    return SOAP_OK;
}

} // namespace sile
