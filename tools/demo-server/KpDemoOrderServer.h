#ifndef KPDEMOORDERSERVER_H
#define KPDEMOORDERSERVER_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "KpDemoScenario.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct soap;

// In-memory state of the demo order server: sessions, one open order per session, the files
// the open order still expects, stored uploads, the customer accounts and the call log.  The
// operations of the order-server definition (free functions varn::varn__<operation>) and of the
// account-service definition (sile::zeffsile__<operation>, KpDemoAccountServer.cpp) work on the
// one instance; both are served on the same port.
// Each connection is served by a thread of its own (up to MaxConnections at once); the
// operations take the server's lock, so they see the state one at a time; they release it only
// while they derive a password's digest, which takes tens of milliseconds.
class KpDemoOrderServer
{
public:
    struct Order
    {
        QString orderID;
        QString orderXML;
        QStringList expectedFiles;   // bare names still to be sent
        QMap<QString, qint64> storedFiles;   // names received, with their bytes
        QString invoiceNumber;
        QString closedAt;            // "yyyy-MM-dd HH:mm:ss"
        bool closed = false;
        QString sessionID;           // the session that opened it
        QString login;               // the account of the session that closed it; empty: none
        bool loginKept = true;       // false: saved before the server kept the login (see orderLogin)
        qint64 lastUsed = 0;         // milliseconds since the epoch of the last call that used it
    };
    struct Session
    {
        QString login;          // empty until authorised
        QString openOrderID;
        qint64 lastUsed = 0;    // milliseconds since the epoch of the last call in it
        QString savedLogin;     // as last written to the session journal
        QString savedOrderID;
    };

    // A password as the server keeps it (also in the data folder): a random salt and the
    // PBKDF2 digest of the password with it.  Deriving a digest takes tens of milliseconds on
    // purpose, so it is never done under the server's lock (see checkPassword).
    struct PasswordDigest
    {
        QByteArray salt;
        QByteArray digest;
        // The digest of a password with a new salt.
        static PasswordDigest of(const QString &password);
        // Compared in full, whatever byte differs first; false for an empty digest.
        bool matches(const QString &password) const;
        bool operator==(const PasswordDigest &other) const { return salt == other.salt && digest == other.digest; }
    };
    // A customer account of the demo lab: registered through the account service, and the
    // login with which an order-server session is authorised.
    struct Account
    {
        PasswordDigest password;
        QString userID;
        QMap<QString, QString> data;               // account-service keys and values
        QList<QMap<QString, QString>> addresses;   // stored addresses (address book)
        bool final = false;                        // registration completed
    };
    // A PayPal payment asked for with verifyPayment: its checkout page (the address handed to
    // the program) shows the amount and an "Authorise" button that authorises it.
    struct PaypalPayment
    {
        int amount = 0;   // cents
        QString currency;
        bool authorised = false;
    };
    // One scripted answer of the account service (see setScenarioFile).
    struct ScriptedAnswer
    {
        QStringList errors;
        QMap<QString, QString> parameters;
        QString fault;
        bool only = false; // answer the scripted parameters alone, without the request's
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
    static constexpr int MaxConnections = 1000;
    static constexpr int Backlog = 100;
    // A session ends when it is closed or when it has not been used for an hour (the
    // environment variable KP_DEMO_SESSION_SECONDS sets another time-out).
    static constexpr qint64 SessionLifetimeSeconds = 3600;
    static qint64 sessionLifetimeMSecs();

    std::mutex &lock() { return myLock; }

    void logCall(const char *operation);
    // Logs the call and answers the scenario's rule for it (see KpDemoScenario).
    KpDemoScript callStarts(const QString &operation);
    // The scenario's rule for an operation, without logging a call.
    KpDemoScript scripted(const QString &operation) { return myOrderScenario.next(operation); }
    // The rule that would answer the operation now, without counting a call.
    KpDemoScript peekScript(const QString &operation) { return myOrderScenario.peek(operation); }
    Session *session(const char *sessionID);
    QString newSession();
    void endSession(const char *sessionID);
    Order *order(const QString &orderID);
    // The session's open order; a new one when it has none (or it is closed).
    Order &openOrder(Session &s);
    // A new order that becomes the session's open order.
    Order &newOrder(Session &s);
    const QMap<QString, Order> &orders() const { return myOrders; }

    // The state lives in "<data>/orders/<order ID>.json" (one file per order, with the files
    // it still expects and the counter; written when a call changed that order) and
    // "<data>/sessions.log" (the session journal, appended to); both are read at start, so a
    // server restarted on its folder goes on where it stopped.  Calls that change nothing
    // write nothing.  An order of a session that has ended expires as sessions do: once it has
    // not been used for the session time-out.  Used under lock().
    void saveState();
    bool loadState();
    // An upload's file name that the server stores: a bare file name that does not start with
    // a dot, holds no control character and is not blank.
    static bool isUploadName(const QString &name);

    // Files stored for orders, counted since the start of this process (scenario "die").
    int storedFiles() const { return myStoredFiles.load(); }
    void fileStored(const QString &orderID, const QString &name);

    QString dataDir() const { return myDataDir; }
    // The lab's catalogue ("productlist.xml" of a lab's configuration) whose products the price
    // list offers, read at every call; empty: the server's own few prints and the poster.
    void setCatalogueFile(const QString &path) { myCatalogueFile = path; }
    QString catalogueFile() const { return myCatalogueFile; }
    int port() const { return myPort; }
    // Path below the data folder for a bare file name in a subfolder; empty when the name is
    // not a bare file name.
    QString safePath(const QString &subFolder, const QString &name) const;
    static bool isBareFileName(const QString &name);
    // The file of a path relative to the lab's resource folder ("a/b/original.jpg"); empty for
    // an absolute path, a "." or ".." part, an empty part or a path that leaves the folder.
    QString resourcePath(const QString &name) const;

    // The account of a login, to read; null when unknown.  These and the scenario are used
    // under lock().
    const Account *findAccount(const QString &login) const;
    // The account of a login handed out for change (compared with its record when the call's
    // changes are saved); null when unknown.
    Account *account(const QString &login);
    Account &addAccount(const QString &login, const PasswordDigest &password);
    void removeAccount(const QString &login);
    // Whether `password` is the password of the login's account.  The slow derivation runs
    // with `locked` (holding lock()) released, so other calls go on meanwhile: what the call
    // changed so far is saved first, and the lock is held again on return.  When the account's
    // password changed meanwhile it is checked anew.  Pointers into the state taken before are
    // to be looked up again.
    bool checkPassword(std::unique_lock<std::mutex> &locked, const QString &login, const QString &password);
    // The digest of a new password, derived with `locked` released as by checkPassword.
    PasswordDigest derivePassword(std::unique_lock<std::mutex> &locked, const QString &password);
    // The login of the account with this e-mail address (in any case), or empty.
    QString loginOfEmail(const QString &email) const;
    // The accounts live in "<data>/accounts.json" (one JSON object that maps each login to its
    // account, passwords as salted digests) and in its journal "<data>/accounts.log": one line
    // per account added, changed ({"<login>":{...}}) or removed ({"<login>":null}) since the file
    // was written.  Both are read at start, after the demo account; a line cut short by a kill
    // is skipped, and a journal found at start is folded into the file.
    // A call that changed accounts has their lines (only those of the accounts it used) queued
    // under lock() (takeAccountChanges), and appended to the journal and synced to the disk
    // after it is released, before the call is answered (saveAccountChanges), so a registration
    // costs the same with ten or ten thousand accounts.  One writer at a time appends, in the
    // order the lines were queued, and writes the lines other calls queued meanwhile with its
    // own.  Once the journal holds more lines than the file has accounts (and at least
    // MinAccountsJournalLines), the writer writes the file anew from a copy of the records
    // taken under lock() (the copy shares their data), beside it, synced and renamed into
    // place, and then empties the journal; so a server killed at any moment leaves a whole
    // file and a journal that, read after it, gives every call that was answered.
    static constexpr qint64 MinAccountsJournalLines = 256;
    struct AccountChanges
    {
        quint64 sequence = 0;   // the queued lines up to this call's; 0: nothing to write
    };
    AccountChanges takeAccountChanges();
    void saveAccountChanges(const AccountChanges &changes);
    void loadAccounts();
    // Whether the session may see (and order again) the order: an order closed in a session
    // authorised with a login belongs to that account; one closed without a login only to the
    // session that closed it.  The history's fixed order belongs to the demo account; the
    // history itself is listed only to a session with an accepted login.
    bool ownsOrder(const Session &session, const QString &sessionID, const Order &order) const;
    static QString orderLogin(const Order &order);
    // The PayPal payments by transaction ID; used under lock().
    QHash<QString, PaypalPayment> &paypalPayments() { return myPaypalPayments; }

    // Scenario file of the account service: a JSON object that maps an operation name to a list
    // of answers, each {"errors": [tokens], "parameters": {key: value}} or {"fault": text};
    // with "only": true the answer holds just the scripted parameters (else they are laid over
    // what the request sent).
    // Each call of the operation takes the next answer; once the list is used up the operation
    // works normally.  The file is read again whenever its content changes, which starts the
    // lists from the beginning.
    void setScenarioFile(const QString &path) { myScenarioFile = path; }
    bool scriptedAnswer(const char *operation, ScriptedAnswer *answer);

private:
    void addDemoAccount();
    // Appends lines to the accounts' journal and syncs it; under myAccountsFileLock.
    bool appendToAccountsJournal(const QByteArray &lines);
    // Writes the accounts' file anew and empties the journal; under myAccountsFileLock, never
    // under myLock.
    void compactAccounts();
    // Keeps the e-mail index of loginOfEmail up to date for the login's account (null: gone).
    void indexEmail(const QString &login, const Account *account);
    // Copies the resource packages built beside the program into "<data>/resources/".
    void addDemoResources();
    void serveConnection(struct soap *soap);
    void journalSession(const QString &id, Session *session);   // null: the session ended
    void dropIdleSessions();
    void dropExpiredOrders();
    Order *touchOrder(const QString &orderID);
    bool saveOrder(const Order &order);

    std::mutex myLock;   // the state below
    std::atomic<int> myConnections{ 0 };   // connections being served
    QString myDataDir;
    KpDemoScenario myOrderScenario;   // "<data>/scenario.txt" of the order server and file downloads
    QHash<QString, Session> mySessions;
    QMap<QString, Order> myOrders;
    QMap<QString, Account> myAccounts;
    QHash<QString, PaypalPayment> myPaypalPayments;
    QString myScenarioFile;
    QString myCatalogueFile;
    QByteArray myScenario;
    QHash<QString, int> myScenarioUsed;
    int myCounter = 0;
    std::atomic<int> myStoredFiles{ 0 };
    QHash<QString, size_t> mySavedOrders;   // a hash of each order's file as last written
    int mySavedCounter = -1;
    QMap<QString, QByteArray> myAccountRecords;   // each account's member of the accounts' file as last queued
    QSet<QString> myChangedAccounts;   // accounts handed out for change during the call
    std::mutex myAccountsQueueLock;    // the two below; held for moments, under myLock or myAccountsFileLock
    QByteArray myAccountsQueue;        // journal lines queued and not yet written
    quint64 myAccountsQueued = 0;      // calls whose lines were queued so far
    std::mutex myAccountsFileLock;     // one writer of the accounts' files at a time, never taken under myLock
    quint64 myAccountsWritten = 0;     // the calls whose lines are on the disk (under myAccountsFileLock)
    int myAccountsJournal = -1;        // the journal, open for appending (under myAccountsFileLock)
    qint64 myAccountsJournalLines = 0; // its lines (under myAccountsFileLock)
    qint64 myAccountsInFile = 0;       // the accounts of the file as last written (under myAccountsFileLock)
    bool myAccountsFileWritten = false; // the file exists (under myAccountsFileLock)
    std::atomic<bool> myAccountsUnsaved{ false };   // a writing failed: the file is written anew
    QHash<QString, QStringList> myEmailLogins;   // the logins of each e-mail address (case-folded), in order
    QHash<QString, QString> myLoginEmails;       // the case-folded e-mail address of each login, as indexed
    QSet<QString> myChangedOrders;   // orders handed out for change during the call
    int myNewOrders = 0;
    QString myTouchedSession;       // the session the call used
    QFile myJournal;
    int myJournalLines = 0;
    int myNewSessions = 0;
    int myPort = 0;
    bool myTls = false;
};

#endif // KPDEMOORDERSERVER_H
