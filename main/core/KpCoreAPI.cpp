#include "KpCoreAPI.h"

#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpLumoraController.h"
#include "KpLumoraFacade.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpNewComplexProductParameter.h"
#include "KpOnDemandLibraries.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpProductPluginInterface.h"
#include "KpProductPluginMode.h"
#include "KpAutoFillDir.h"
#include "KpImageLoader.h"
#include "KpResourceDescription.h"
#include "KpSoapCompat.h"

#include "KpSoapRules.h"
#include "coreapiH.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

extern SOAP_NMAC struct Namespace coreapi_namespaces[];

KpCoreAPI* KpCoreAPI::myInstance = nullptr;

namespace {

constexpr int kProtocolVersion = 1000000; // "01000000"
constexpr ULONG64 kMaxRequest = 1024 * 1024;
// Connections read at the same time.  At this bound the connection whose request has made
// least progress (fewest bytes, then longest without a byte) makes room for a new one; only
// when every open connection's request has been read whole is the new one closed at once.
constexpr int kMaxConnections = 64;
// The resource types a page accepts (the kinds the editor's resource browsers offer).
const char* const kResourceTypes[] = { "pagetemplates", "backgrounds", "masks", "frames", "colors",
                                       "cliparts", "filters", "collages", "dicetemplates" };

bool isKnownResourceType(const QString& type)
{
    for (const char* known : kResourceTypes) {
        if (type == QLatin1String(known))
            return true;
    }
    return false;
}

std::function<void()>& quitHandler()
{
    static std::function<void()> handler;
    return handler;
}

KpReturnCode pathNotAllowed()
{
    return KpReturnCode(20900, QStringLiteral("path not allowed"));
}

bool sameHost(QLatin1String host, int port)
{
    const QByteArray suffix = ':' + QByteArray::number(port);
    if (!host.endsWith(QLatin1String(suffix)))
        return false;
    const QLatin1String name = host.chopped(suffix.size());
    for (const char* known : { "127.0.0.1", "localhost", "[::1]" }) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// One accepted connection while its thread reads and answers it.  The connection's context
// points to it (the context's user data).
struct KpCoreAPIConnection
{
    KpCoreAPI* api = nullptr;
    std::shared_ptr<KpCoreAPIConnections> table;
    SOAP_SOCKET socket = SOAP_INVALID_SOCKET;   // invalid once the runtime closed it
    // Progress of the request: bytes read so far, and when the last of them came (steady-clock
    // ticks; the moment of the accept before the first).
    std::atomic<unsigned long long> received{ 0 };
    std::atomic<std::chrono::steady_clock::rep> lastProgress{ 0 };
    std::atomic<bool> read{ false };            // read whole: its operation runs or ran
    std::atomic<bool> dropped{ false };         // shut down to make room
    KpSoapTextCheck text;
    size_t (*recv)(struct soap*, char*, size_t) = nullptr;   // the runtime's own
    int (*close)(struct soap*) = nullptr;
};

// The open connections, shared by the GUI thread (which accepts and makes room) and the
// connection threads (which leave the table when they end).
struct KpCoreAPIConnections
{
    std::mutex lock;
    std::vector<std::shared_ptr<KpCoreAPIConnection>> open;

    // Shuts the connection down whose request has made least progress, the one without a new
    // byte for longest among equals, so that its thread ends and a new connection takes its
    // place: a client that sent a byte or two and then stalls holds a place no more than one
    // that sent nothing.  A request read whole (its operation runs) is never chosen; false
    // when every open connection has such a request.  Called with the lock held.
    bool makeRoom()
    {
        KpCoreAPIConnection* least = nullptr;
        unsigned long long leastBytes = 0;
        std::chrono::steady_clock::rep leastSince = 0;
        for (const auto& c : open) {
            if (!soap_valid_socket(c->socket) || c->read || c->dropped)
                continue;
            const unsigned long long bytes = c->received;
            const std::chrono::steady_clock::rep since = c->lastProgress;
            if (!least || bytes < leastBytes || (bytes == leastBytes && since < leastSince)) {
                least = c.get();
                leastBytes = bytes;
                leastSince = since;
            }
        }
        if (!least)
            return false;
        ::shutdown(least->socket, SHUT_RDWR);
        least->dropped = true;   // on its way out: not chosen twice
        return true;
    }
};

// The listening socket of one serve() and its threads.  Each thread waits in accept() and
// then reads and answers the connection it took itself, with a context of its own kept from
// connection to connection; when the last waiting thread takes a connection it starts
// another, up to one more than the bound of open connections (that one decides whether a
// silent connection makes room).  The socket is closed when its last thread has ended.
struct KpCoreAPIListener
{
    SOAP_SOCKET socket = SOAP_INVALID_SOCKET;
    std::atomic<bool> stopped{ false };
    std::atomic<int> accepted{ 0 };
    size_t (*recv)(struct soap*, char*, size_t) = nullptr;   // the runtime's own
    int (*close)(struct soap*) = nullptr;
    // Guarded by the connections' lock.
    int threads = 0;
    int waiting = 0;

    ~KpCoreAPIListener()
    {
        if (soap_valid_socket(socket))
            ::close(socket);
    }
};

// ---- the server ----------------------------------------------------------------------------

KpCoreAPI* KpCoreAPI::instance()
{
    if (!myInstance) {
        // The server's SOAP context is a member: the runtime must be there before it.
        QString error;
        if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Soap, &error))
            qFatal("KpCoreAPI::instance --- FATAL: the SOAP runtime cannot be loaded: %s",
                   qPrintable(error));
        myInstance = new KpCoreAPI();
    }
    return myInstance;
}

KpCoreAPI::KpCoreAPI() : QObject(nullptr), myConnections(std::make_shared<KpCoreAPIConnections>())
{
    soap_init(&mySoap);
}

// Ends the context: the objects of a request that failed before its answer (a fault of a
// refused connection, say) go with it.
static void releaseSoap(struct soap* soap)
{
    soap_destroy(soap);
    soap_end(soap);
    soap_done(soap);
}

KpCoreAPI::~KpCoreAPI()
{
    stopListening();
    releaseSoap(&mySoap);
}

// The threads leave accept() (a shut-down listening socket fails it) and end.
void KpCoreAPI::stopListening()
{
    if (!myListener)
        return;
    myListener->stopped = true;
    ::shutdown(myListener->socket, SHUT_RDWR);
    myListener.reset();
}

void KpCoreAPI::setQuitHandler(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
}

bool KpCoreAPI::serve(int port)
{
    stopListening();
    releaseSoap(&mySoap);
    soap_init(&mySoap);
    // Text travels as UTF-8 both ways; one request per connection, with time-outs so that a
    // silent client cannot hold the program.
    soap_set_mode(&mySoap, SOAP_C_UTFSTRING);
    mySoap.keep_alive = 0;
    // A client that hangs up before its answer fails the answer, not the program.
    KpSoapCompat::sendWithoutBrokenPipeSignal(&mySoap);
    mySoap.recv_timeout = 5;
    mySoap.send_timeout = 5;
    mySoap.transfer_timeout = 10;
    mySoap.recv_maxlength = kMaxRequest;
    mySoap.maxlength = 4096;
    mySoap.maxoccurs = 1000;
    mySoap.maxlevel = 32;
    mySoap.user = this;
    myParseHeader = mySoap.fparsehdr;
    mySoap.fparsehdr = &KpCoreAPI::parseHeader;
    soap_set_namespaces(&mySoap, coreapi_namespaces);

    // Only programs on this computer may drive the editor.
    const SOAP_SOCKET listening = soap_bind(&mySoap, "127.0.0.1", port, 100);
    if (!soap_valid_socket(listening)) {
        soap_print_fault(&mySoap, stderr);
        myPort = 0;
        return false;
    }
    qDebug().noquote() << QStringLiteral("Serving COREAPI on port %2").arg(port);
    QDir().mkpath(workFolder());
    myPort = port;
    // The threads' contexts are copies of this one; the listener owns the socket from now on.
    auto listener = std::make_shared<KpCoreAPIListener>();
    listener->socket = listening;
    listener->recv = mySoap.frecv;
    listener->close = mySoap.fclose;
    struct soap* context = soap_copy(&mySoap);
    mySoap.master = SOAP_INVALID_SOCKET;
    if (!context) {
        myPort = 0;
        return false;
    }
    context->accept_timeout = 0;   // wait in accept(): the kernel wakes one waiting thread
    context->user = nullptr;
    context->frecv = &KpCoreAPI::receive;
    context->fclose = &KpCoreAPI::closeConnection;
    myListener = listener;
    {
        std::lock_guard<std::mutex> guard(myConnections->lock);
        listener->threads = listener->waiting = 1;
    }
    std::thread(&KpCoreAPI::acceptConnections, this, myConnections, listener, context).detach();
    return true;
}

// Looks at the HTTP header lines of a request: a request from a web page (Origin), one for
// another host name (Host: DNS rebinding) and a compressed one are refused before it is read.
int KpCoreAPI::parseHeader(struct soap* soap, const char* key, const char* value)
{
    auto* connection = static_cast<KpCoreAPIConnection*>(soap->user);
    KpCoreAPI* self = connection ? connection->api : nullptr;
    const int rc = self && self->myParseHeader ? self->myParseHeader(soap, key, value) : SOAP_OK;
    if (rc != SOAP_OK || !self)
        return rc;
    // Compared where they stand: every line of every request passes here.
    const QLatin1String name(key);
    const QLatin1String text(value ? value : "");
    if (name.compare(QLatin1String("Origin"), Qt::CaseInsensitive) == 0)
        return 403;
    if (name.compare(QLatin1String("Host"), Qt::CaseInsensitive) == 0
        && !sameHost(text, self->myPort))
        return 403;
    if (name.compare(QLatin1String("Content-Encoding"), Qt::CaseInsensitive) == 0
        && text.compare(QLatin1String("identity"), Qt::CaseInsensitive) != 0)
        return 415;
    return SOAP_OK;
}

// Every byte of a request passes here: the connection has spoken, and its text is checked as
// it comes (a cut multi-byte sequence ends the request at once instead of waiting for more).
size_t KpCoreAPI::receive(struct soap* soap, char* buffer, size_t length)
{
    auto* connection = static_cast<KpCoreAPIConnection*>(soap->user);
    if (connection->text.refused())
        return 0;
    const size_t got = connection->recv(soap, buffer, length);
    if (got > 0) {
        connection->received += got;
        connection->lastProgress = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    return connection->text.accept(buffer, got);
}

// The runtime closes the connection's socket: the table forgets it first, so that its number,
// free again, is never shut down for room.
int KpCoreAPI::closeConnection(struct soap* soap)
{
    auto* connection = static_cast<KpCoreAPIConnection*>(soap->user);
    if (!connection) {   // between connections (the runtime gave up on one while accepting)
        if (soap_valid_socket(soap->socket))
            ::close(soap->socket);
        soap->socket = SOAP_INVALID_SOCKET;
        return SOAP_OK;
    }
    {
        std::lock_guard<std::mutex> guard(connection->table->lock);
        connection->socket = SOAP_INVALID_SOCKET;
    }
    return connection->close(soap);
}

// Reads, carries out and answers the one request of a connection (in the connection's thread).
// A failure while the header and the start of the envelope are read is answered by the
// runtime itself; a text refused in the body gets the fault that says so.
void KpCoreAPI::serveConnection(struct soap* connection)
{
    auto* state = static_cast<KpCoreAPIConnection*>(connection->user);
    connection->keep_alive = 0;
    int rc = soap_begin_serve(connection);
    if (rc == SOAP_OK) {
        rc = coreapi::coreapi_serve_request(connection);
        if (state->text.refused()) {
            kp_soap_text_fault(connection);
            rc = soap_send_fault(connection);
        } else if (rc != SOAP_OK && connection->error && connection->error < SOAP_STOP) {
            rc = soap_send_fault(connection);
        }
    }
    if (rc != SOAP_OK)
        soap_print_fault(connection, stderr);
}

void KpCoreAPI::acceptConnections(std::shared_ptr<KpCoreAPIConnections> table,
                                  std::shared_ptr<KpCoreAPIListener> listener, struct soap* context)
{
    for (;;) {
        const SOAP_SOCKET client = soap_accept(context);
        if (listener->stopped) {
            if (soap_valid_socket(client)) {
                ::close(client);
                context->socket = SOAP_INVALID_SOCKET;
            }
            break;
        }
        if (!soap_valid_socket(client)) {
            soap_print_fault(context, stderr);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));   // out of descriptors, say
            continue;
        }
        const int number = ++listener->accepted;
        const unsigned long ip = context->ip;
        qDebug("%d: accepted connection from IP=%lu.%lu.%lu.%lu", number, (ip >> 24) & 0xFF,
               (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
        // The request is read, parsed and answered in this thread, so that a slow or silent
        // client holds neither the window nor other clients; only the operation itself runs
        // in the window's thread (see the operation bodies).  At the bound of open connections
        // the one whose request has made least progress is closed to make room; when every
        // one has been read whole, the new one is closed at once.
        auto state = std::make_shared<KpCoreAPIConnection>();
        bool another = false;
        {
            std::lock_guard<std::mutex> guard(table->lock);
            if (int(table->open.size()) >= kMaxConnections && !table->makeRoom()) {
                qWarning().noquote() << QStringLiteral("%1: too many open connections; closed.").arg(number);
                ::close(client);
                context->socket = SOAP_INVALID_SOCKET;
                continue;
            }
            state->api = this;
            state->table = table;
            state->socket = client;
            state->lastProgress = std::chrono::steady_clock::now().time_since_epoch().count();
            state->recv = listener->recv;
            state->close = listener->close;
            table->open.push_back(state);
            if (--listener->waiting == 0 && listener->threads <= kMaxConnections) {
                ++listener->threads;
                ++listener->waiting;
                another = true;
            }
        }
        if (another) {
            struct soap* copy = soap_copy(context);
            if (copy) {
                copy->socket = SOAP_INVALID_SOCKET;
                std::thread(&KpCoreAPI::acceptConnections, this, table, listener, copy).detach();
            } else {
                std::lock_guard<std::mutex> guard(table->lock);
                --listener->threads;
                --listener->waiting;
            }
        }
        context->user = state.get();
        serveConnection(context);
        qDebug("%d: request served", number);
        soap_destroy(context);
        soap_end(context);
        soap_closesock(context);
        context->user = nullptr;
        {
            std::lock_guard<std::mutex> guard(table->lock);
            auto& open = table->open;
            open.erase(std::remove(open.begin(), open.end(), state), open.end());
            ++listener->waiting;
        }
        if (myQuit)
            QMetaObject::invokeMethod(this, [this, listener] {
                if (myListener == listener)
                    finishQuit();
            }, Qt::QueuedConnection);
    }
    {
        std::lock_guard<std::mutex> guard(table->lock);
        --listener->threads;
        --listener->waiting;
    }
    // The listening socket is the listener's, closed by it.
    context->master = SOAP_INVALID_SOCKET;
    context->fclose = nullptr;
    soap_free(context);
}

void KpCoreAPI::finishQuit()
{
    std::fputs("closing session now.\n", stderr);
    stopListening();
    releaseSoap(&mySoap);
    myPort = 0;
    if (quitHandler()) {
        quitHandler()();
        return;
    }
    // The edits of an open product stay in its container; the program then ends as it does
    // when its window is closed, with no questions asked (server mode).
    if (KpProductPluginMode::instance()->activePlugin())
        KpProductPluginMode::instance()->prepareLeave(true);
    KpLumoraController::instance()->genericFunction(QStringLiteral("quit"));
}

// ---- paths ---------------------------------------------------------------------------------

namespace {

// What the quit step needs to know of a core-API session: the cart lines that were there
// before the session's product folder replaced the default one (their containers stay in the
// default folder), and the folders that are the client's own paths (they stay where the client
// put them).
struct SessionRecord
{
    bool started = false;
    QList<QPointer<KpOrderItem>> linesBefore;
    QSet<QString> clientFolders;
    // The lines that saved products (archives or folders) opened in this session became, by
    // the product's canonical path, with its time of change then.
    struct Opened
    {
        QPointer<KpOrderItem> line;
        QDateTime changed;
    };
    QHash<QString, Opened> opened;
};

SessionRecord& sessionRecord()
{
    static SessionRecord record;
    return record;
}

bool nameTaken(const QDir& folder, const QString& name)
{
    return QFileInfo::exists(folder.filePath(name)) || QFileInfo(folder.filePath(name)).isSymLink();
}

} // namespace

void KpCoreAPI::requestRead(struct soap* soap)
{
    // Only the contexts of the listener's threads carry a connection.
    if (!soap || soap->frecv != &KpCoreAPI::receive)
        return;
    if (auto* connection = static_cast<KpCoreAPIConnection*>(soap->user))
        connection->read = true;
}

KpOrderItem* KpCoreAPI::lineOfProduct(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    const QList<KpOrderItem*> lines = KpOrder::instance()->orderItems();
    if (info.isDir()) {
        // The product folder of a line (the one newCPR made at this path).
        for (KpOrderItem* line : lines) {
            const KpCPRContainer* container = line->container();
            if (container && container->isValid()
                && QFileInfo(container->path()).canonicalFilePath() == canonical)
                return line;
        }
    }
    // A saved product (archive or folder) opened before and not changed since: a folder's
    // time of change follows every file written into it.
    const auto found = sessionRecord().opened.constFind(canonical);
    if (found == sessionRecord().opened.constEnd() || !found->line || !lines.contains(found->line.data())
        || found->changed != info.lastModified())
        return nullptr;
    return found->line.data();
}

void KpCoreAPI::useSessionFolder(const QDir& folder)
{
    SessionRecord& record = sessionRecord();
    if (!record.started) {
        record.started = true;
        record.linesBefore.clear();
        for (KpOrderItem* item : KpOrder::instance()->orderItems())
            record.linesBefore << QPointer<KpOrderItem>(item);
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             &KpCoreAPI::keepCartProductsForNextStart);
    }
    KpConfig::setCprDir(folder);
}

void KpCoreAPI::noteClientFolder(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    sessionRecord().clientFolders.insert(canonical.isEmpty() ? QDir::cleanPath(path) : canonical);
}

void KpCoreAPI::keepCartProductsForNextStart()
{
    if (KpConfig::cprDirIsDefault())
        return;
    SessionRecord& record = sessionRecord();
    const QString home = KpCPRContainer::defaultContainerFolder();
    if (!QDir().mkpath(home))
        return;
    const QDir target(home);
    const QString homeCanonical = QFileInfo(home).canonicalFilePath();
    KpOrder* cart = KpOrder::instance();
    QSet<KpOrderItem*> before;
    QSet<QString> reserved;
    for (const QPointer<KpOrderItem>& line : std::as_const(record.linesBefore)) {
        if (!line)
            continue;
        before.insert(line.data());
        // The lines of before the session keep their folders in the default folder, under
        // their names: no product of the session may take one of those.
        if (line->container() && line->container()->isValid())
            reserved.insert(line->container()->filename());
    }
    struct Move
    {
        KpOrderItem* item;
        QString from;
        QString name;
        bool copy;
        QString canonical;
    };
    QList<Move> moves;
    // Each line's product is in the folder its container was made in: one of the session's
    // folders (a session may use several), or the default folder already.
    for (KpOrderItem* item : cart->orderItems()) {
        KpCPRContainer* container = item->container();
        if (before.contains(item) || !container || !container->isValid())
            continue;
        if (QFileInfo(container->folder()).canonicalFilePath() == homeCanonical)
            continue;
        const QString from = container->path();
        if (!QFileInfo(from).isDir() || QFileInfo(from).isSymLink())
            continue;
        // A name the default folder or a line of before holds is not taken over, and a name of
        // the client's choosing is not read back by the next start: the product gets a name
        // free in both folders, and its line follows it.
        QString name = container->filename();
        if (!KpCPRContainer::isContainerName(name) || reserved.contains(name)
            || nameTaken(target, name)) {
            do
                name = KpCPRContainer::findFreeFile();
            while (reserved.contains(name) || nameTaken(target, name));
        }
        reserved.insert(name);
        const QString canonical = QFileInfo(from).canonicalFilePath();
        moves.append({ item, from, name, record.clientFolders.contains(canonical), canonical });
    }
    for (Move& move : moves) {
        const QString to = target.filePath(move.name);
        // The client's own folder stays where the client put it (a later request may open
        // it again); the cart keeps a copy of its own.
        bool done = false;
        if (!move.copy)
            done = QDir().rename(move.from, to);
        if (!done && QDir().mkpath(to)) {
            // The client's folder goes only once every file of it was copied: a copy cut by a
            // full disc is removed and the folder stays where it was.
            done = KpPlatformIndependent::copyDirRecursive(QDir(move.from), QDir(to), nullptr,
                                                           nullptr);
            if (!done)
                KpPlatformIndependent::removeDir(to);
            else if (!move.copy)
                KpPlatformIndependent::removeDir(move.from);
        }
        if (!done) {
            qWarning().noquote() << QStringLiteral("KpCoreAPI: could not move %1 into %2; its cart "
                                                   "line will miss it at the next start.")
                                        .arg(move.from, home);
            move.item = nullptr;
        }
    }
    KpConfig::setCprDir(target);
    // Carts saved during the session name the products as they were called there.
    QHash<QString, QString> movedTo;
    for (const Move& move : std::as_const(moves)) {
        if (move.item)
            movedTo.insert(move.canonical, move.name);
    }
    KpAbstractOrder::followMovedProducts(movedTo);
    for (const Move& move : std::as_const(moves)) {
        if (!move.item)
            continue;
        // The line lets go of the session's folder (which stays or has moved) and takes the
        // product in the default folder under its name there.
        move.item->remove();
        move.item->setContainer(move.name);
    }
    record = SessionRecord();
    cart->save(QString());
}

QString KpCoreAPI::workFolder()
{
    return QDir::cleanPath(KpConfig::instance()->rootDirectory() + QStringLiteral("/coreapi"));
}

QString KpCoreAPI::confinedPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    QDir().mkpath(workFolder());
    const QString root = QFileInfo(workFolder()).canonicalFilePath();
    if (root.isEmpty())
        return QString();
    const QString candidate =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : root + QLatin1Char('/') + path);
    // The existing part of the path is resolved (symbolic links included); the rest must not
    // climb.
    QString existing = candidate;
    QStringList rest;
    while (!QFileInfo(existing).exists() && !QFileInfo(existing).isSymLink()) {
        const QFileInfo info(existing);
        rest.prepend(info.fileName());
        const QString parent = info.path();
        if (parent == existing)
            return QString();
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty() || rest.contains(QStringLiteral("..")))
        return QString();
    const QString full = rest.isEmpty() ? canonical : canonical + QLatin1Char('/') + rest.join(QLatin1Char('/'));
    if (full != root && !full.startsWith(root + QLatin1Char('/')))
        return QString();
    return full;
}

// ---- helpers -------------------------------------------------------------------------------

// The open product's plug-in; without one the return code says so.
KpProductPluginInterface* KpCoreAPI::pluginOrRefuse(KpReturnCode& rc) const
{
    KpProductPluginInterface* plugin = currentPlugin();
    if (!plugin)
        rc = KpReturnCode(20040, QStringLiteral("no plugin loaded"));
    return plugin;
}

// A resource folder of a request: relative to the data root and not climbing out of it.
static bool isSafeSubfolder(const QString& subdir)
{
    return !QDir::isAbsolutePath(subdir)
           && !QDir::cleanPath(subdir).split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

bool KpCoreAPI::editingHeldByTheCustomer() const
{
    // A box or dialog in front of the window waits for the customer (the editor's question
    // whether to dismiss the changes, say): the product in the editor is theirs to decide on.
    const QWidget* asking = QApplication::activeModalWidget();
    return currentPlugin() && asking && asking->isVisible();
}

KpProductPluginInterface* KpCoreAPI::currentPlugin() const
{
    return KpProductPluginMode::instance()->activePlugin();
}

QList<int> KpCoreAPI::allPageGroups() const
{
    QList<int> groups;
    KpProductPluginInterface* plugin = currentPlugin();
    if (!plugin)
        return groups;
    QString productID, style, fourth;
    int count = 0;
    plugin->getInfo(productID, count, style, fourth);
    for (int i = 0; i < count; ++i)
        groups << i;
    return groups;
}

// ---- operations ----------------------------------------------------------------------------

void KpCoreAPI::openSession(int protocolVersion, const QString&, const QString&, KpReturnCode& rc,
                            int& port)
{
    port = 0;
    if (protocolVersion < kProtocolVersion)
        rc = KpReturnCode(20020, QStringLiteral("protocol too old"));
}

void KpCoreAPI::closeSession(const QString& mode, KpReturnCode& rc)
{
    // While the customer is being asked about the product in the editor, the session does not
    // end behind the question: the answer may still keep or dismiss changes.
    if (editingHeldByTheCustomer()) {
        rc = KpReturnCode(20155, QStringLiteral("cpr could not be saved"));
        return;
    }
    // The product in the editor ends with its changes in its files: changes a full disc kept
    // from them are written first; while they cannot be, the session stays open with the
    // product in the editor, and the caller hears it.
    if (currentPlugin() && !KpProductPluginMode::instance()->writePendingChanges()) {
        rc = KpReturnCode(20155, QStringLiteral("cpr could not be saved"));
        return;
    }
    if (mode == QLatin1String("hold_service")) {
        qWarning("KpCoreAPI::closeSession WARN The used mode 'hold_service' is for debugging only, "
                 "because lumora crashes at the moment when plugin is started a further time.");
        if (currentPlugin())
            KpProductPluginMode::instance()->prepareLeave(false);
        return;
    }
    myQuit = 1;
}

void KpCoreAPI::getProductIDsForPagesVariation(int productID, KpReturnCode& rc,
                                               QList<KpPageVariation>& variants)
{
    variants = KpProductList::instance()->getProductIDsForPagesVariation(QString::number(productID));
    if (variants.isEmpty())
        rc = KpReturnCode(20700, QStringLiteral("unknown productID"));
}

void KpCoreAPI::getResources(const QString& type, const QString& pageGroupType, KpReturnCode& rc,
                             QList<KpPLUGIN::KpResourceDescription>& descriptions)
{
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (!plugin)
        return;
    if (!plugin->getResources(type, pageGroupType, descriptions))
        rc = KpReturnCode(20800, QStringLiteral("getResource failed in plugin"));
}

void KpCoreAPI::newCPR(const QString& pathAndName, int productID, const QString& title,
                       const QString& pathToFiles, const QString& coverFile,
                       const QString& backFile, const QString& sortStrategy,
                       const QString& coverText, const QString& style, KpReturnCode& rc,
                       QList<int>& pageGroups)
{
    const QString target = confinedPath(pathAndName);
    const QString pictures = confinedPath(pathToFiles);
    const QString cover = coverFile.isEmpty() ? QString() : confinedPath(coverFile);
    const QString back = backFile.isEmpty() ? QString() : confinedPath(backFile);
    if (target.isEmpty() || pictures.isEmpty() || (!coverFile.isEmpty() && cover.isEmpty())
        || (!backFile.isEmpty() && back.isEmpty())) {
        rc = pathNotAllowed();
        return;
    }
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        rc = KpReturnCode(20060, QStringLiteral("file already exists"));
        return;
    }
    if (currentPlugin()) {
        rc = KpReturnCode(20030, QStringLiteral("plugin already loaded"));
        return;
    }
    const QFileInfo targetInfo(target);
    useSessionFolder(targetInfo.dir());

    QDir folder(pictures);
    folder.setNameFilters(KpImageLoader::supportedImageFormats().split(QLatin1Char(' '),
                                                                       Qt::SkipEmptyParts));
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    folder.setFilter(QDir::AllEntries);

    KpPLUGIN::KpNewComplexProductParameter parameter;
    const QString targetFolder = QFileInfo(targetInfo.path()).canonicalFilePath();
    parameter.archiveFolder = targetFolder.isEmpty() ? targetInfo.path() : targetFolder;
    parameter.archiveName = targetInfo.fileName();
    parameter.title = title;
    parameter.sortStrategy = sortStrategy;
    parameter.coverText = coverText;
    KpAutoFillDirAbstract* sorter =
        KpAutoFillDirFactory::instance()->createAutoFillDir(QStringLiteral("anything"));
    parameter.images = sorter ? sorter->sort(folder) : QStringList();
    // A picture of the folder may be a link: what it leads to must lie in the work folder too.
    for (QString& image : parameter.images) {
        const QString resolved = confinedPath(image);
        if (resolved.isEmpty()) {
            rc = pathNotAllowed();
            return;
        }
        image = resolved;
    }
    parameter.coverFile = cover;
    parameter.backFile = back;
    parameter.style = style;

    KpLumoraController* controller = KpLumoraController::instance();
    if (controller->addComplexProductWithAutofill(QString::number(productID), parameter)) {
        if (QFileInfo(target).isDir())
            noteClientFolder(target);
        // The cart renamed the new line's container after it was saved last.
        KpOrder::instance()->save(QString());
        pageGroups = allPageGroups();
        controller->changeToMainWindow();
    } else {
        rc = KpReturnCode(20100, QStringLiteral("creating failed"));
    }
}

void KpCoreAPI::loadCPR(const QString& pathAndName, KpReturnCode& rc, QList<int>& pageGroups)
{
    const QString path = confinedPath(pathAndName);
    if (path.isEmpty()) {
        rc = pathNotAllowed();
        return;
    }
    // Only the suffix ".cpr" exactly: a product archive as this program writes it.
    if (!QFileInfo::exists(path) || !path.endsWith(QLatin1String(".cpr"))) {
        rc = KpReturnCode(20050, QStringLiteral("file not found"));
        return;
    }
    if (currentPlugin()) {
        rc = KpReturnCode(20030, QStringLiteral("plugin already loaded"));
        pageGroups = allPageGroups();
        return;
    }
    const QFileInfo info(path);
    KpLumoraController* controller = KpLumoraController::instance();
    // A product the cart holds already (the book newCPR made at this path, a saved product
    // opened before) opens as that line: a second line on the same product would share its
    // files, or repeat it in the cart.
    if (KpOrderItem* line = lineOfProduct(path)) {
        KpProductPluginMode* mode = KpProductPluginMode::instance();
        if (!mode->editOrderItem(line, nullptr)) {
            rc = KpReturnCode(20200, QStringLiteral("editing failed"));
            return;
        }
        mode->setFreshlyCreated(false);
        pageGroups = allPageGroups();
        controller->changeToMainWindow();
        return;
    }
    useSessionFolder(info.dir());
    KpCPRContainer* container = nullptr;
    if (info.isDir()) {
        noteClientFolder(path);
        container = new KpCPRContainer(QDir(path));
    } else {
        bool cancelled = false;
        container = KpCPRContainer::load(cancelled, path);
    }
    if (!container) {
        rc = KpReturnCode(20150, QStringLiteral("loading failed"));
        return;
    }
    if (!controller->loadContainer(container, true)) {
        rc = KpReturnCode(20200, QStringLiteral("editing failed"));
        return;
    }
    if (KpOrderItem* line = KpProductPluginMode::instance()->editedLine())
        sessionRecord().opened.insert(info.canonicalFilePath(), { line, QFileInfo(path).lastModified() });
    pageGroups = allPageGroups();
    controller->changeToMainWindow();
}

void KpCoreAPI::saveCPR(const QString& pathAndName, KpReturnCode& rc)
{
    const QString path = confinedPath(pathAndName);
    if (path.isEmpty()) {
        rc = pathNotAllowed();
        return;
    }
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        rc = KpReturnCode(20060, QStringLiteral("file already exists"));
        return;
    }
    if (!currentPlugin()) {
        rc = KpReturnCode(20040, QStringLiteral("no plugin loaded"));
        return;
    }
    if (KpProductPluginMode::instance()->saveCurrentOrderItem(path))
        rc = KpReturnCode(0, QStringLiteral("OK"));
    else
        rc = KpReturnCode(20155, QStringLiteral("cpr could not be saved"));
}

void KpCoreAPI::getCPRInfo(KpReturnCode& rc, QString& productID, QString& productName, int& pages,
                           int& pageGroups, int& coverType, QString& style, QString& fourth,
                           int& price, QString& currency)
{
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (!plugin)
        return;
    plugin->getInfo(productID, pageGroups, style, fourth);
    KpProductList* catalogue = KpProductList::instance();
    productName = catalogue->fullProductName(productID);
    const QMap<QString, QString> properties =
        KpLumoraFacade::instance()->getProductPluginProperties(productID);
    pages = properties.value(QStringLiteral("pages")).toInt();
    coverType = properties.value(QStringLiteral("covertype")).toInt();
    // A product the lab no longer sells has no price, as its line in the cart has none.
    price = catalogue->offeredProduct(productID) ? catalogue->priceByID(productID, true) : -1;
    currency = catalogue->currency();
}

void KpCoreAPI::renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth,
                                int maxHeight, int type, bool showEditHints,
                                const QString& targetFile, KpReturnCode& rc, QString& caption,
                                int& pages)
{
    const QString target = confinedPath(targetFile);
    if (target.isEmpty() || QFileInfo(target).isSymLink() || QFileInfo(target).isDir()) {
        rc = pathNotAllowed();
        return;
    }
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (!plugin)
        return;
    if (maxWidth < 1 || maxWidth > 10000 || maxHeight < 1 || maxHeight > 10000 || jpegQuality < 1
        || jpegQuality > 100
        || !plugin->renderPageGroup(pageGroup, page, jpegQuality, maxWidth, maxHeight, type,
                                    showEditHints, target, caption, pages))
        rc = KpReturnCode(20300, QStringLiteral("rendering failed"));
}

void KpCoreAPI::applyResourceToPage(int pageGroup, int page, const QString& type,
                                    const QString& category, const QString& name,
                                    const QString& subdir, KpReturnCode& rc,
                                    QList<int>& pageGroups)
{
    if (!isSafeSubfolder(subdir)) {
        rc = pathNotAllowed();
        return;
    }
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (!plugin)
        return;
    const KpPLUGIN::KpResourceParameter resource(type, category, name, subdir);
    // A type no page knows would change nothing: that is no success.
    if (!isKnownResourceType(type) || editingHeldByTheCustomer()
        || !plugin->applyResourceToPage(pageGroup, page, resource, pageGroups))
        rc = KpReturnCode(20400, QStringLiteral("applying failed"));
}

void KpCoreAPI::applyResourceAtPos(int pageGroup, const QPoint& position, const QSize& size,
                                   const KpPLUGIN::KpResourceParameter& resource,
                                   KpReturnCode& rc, QList<int>& pageGroups)
{
    if (!isSafeSubfolder(resource.resourceMainWorkingPathSubdir)) {
        rc = pathNotAllowed();
        return;
    }
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (!plugin)
        return;
    if (!isKnownResourceType(resource.resourceType) || editingHeldByTheCustomer()
        || !plugin->applyResourceAtPos(pageGroup, position, size, resource, pageGroups))
        rc = KpReturnCode(20400, QStringLiteral("applying failed"));
}

void KpCoreAPI::undo(KpReturnCode& rc, QList<int>& pageGroups)
{
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (plugin && (editingHeldByTheCustomer() || !plugin->undo(pageGroups)))
        rc = KpReturnCode(20500, QStringLiteral("undo failed"));
}

void KpCoreAPI::redo(KpReturnCode& rc, QList<int>& pageGroups)
{
    KpProductPluginInterface* plugin = pluginOrRefuse(rc);
    if (plugin && (editingHeldByTheCustomer() || !plugin->redo(pageGroups)))
        rc = KpReturnCode(20600, QStringLiteral("redo failed"));
}
