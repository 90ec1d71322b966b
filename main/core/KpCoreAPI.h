#ifndef KPCOREAPI_H
#define KPCOREAPI_H

// The core-API server through which another program on this computer drives the product
// editor: a SOAP service on 127.0.0.1, one request per connection.  Threads of the listening
// socket accept the connections and each reads and answers the one it took; the operation
// itself runs in the GUI thread, except the page-variant query, which only reads the catalogue
// (under the catalogue's lock) and is answered in the connection's thread.

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

#include "stdsoap2.h"

class KpOrderItem;
class KpPageVariation;
struct KpCoreAPIConnections;
struct KpCoreAPIListener;
class KpProductPluginInterface;
namespace KpPLUGIN {
class KpResourceDescription;
class KpResourceParameter;
}

using KpReturnCode = QPair<int, QString>;

class KpCoreAPI : public QObject
{
    Q_OBJECT
public:
    static KpCoreAPI* instance();
    ~KpCoreAPI() override;

    // Listens on 127.0.0.1 at the port; false (with the runtime's fault on standard error)
    // when it cannot.
    bool serve(int port);
    int servedPort() const { return myPort; }
    bool quitRequested() const { return myQuit != 0; }

    // What ends the program after a closing request; the default leaves the editor keeping
    // its edits and closes the main window.  Tests replace it.
    static void setQuitHandler(std::function<void()> handler);

    // The folder every path of a request must lie in: "coreapi" in the data root.
    static QString workFolder();
    // The path of a request resolved inside the work folder (relative paths start there, no
    // symbolic link leads out); empty when it is empty or lies outside.
    static QString confinedPath(const QString& path);

    // Products made or opened through the core API live in the folder of the request's path for
    // the rest of the process, but a new start reads the cart against the default product
    // folder: the containers of the lines added since the session began move there (under a
    // name free there and not used by an earlier line, which the line follows), and the cart is
    // saved with their names. A folder that is the client's own path is copied and stays.
    // Runs when the program ends after such a session; nothing to do otherwise.
    static void keepCartProductsForNextStart();
    // Makes the folder the product folder for the rest of the process; the first time, notes
    // the cart's lines of before the session, whose products stay in the default folder.
    static void useSessionFolder(const QDir& folder);
    // A product folder that is a path the client named (it must stay there).
    static void noteClientFolder(const QString& path);
    // The cart's line whose product is the one at the path: the line whose product folder it
    // is, or the line a saved product there (unchanged since) became when it was opened in
    // this session; null when none.
    static KpOrderItem* lineOfProduct(const QString& path);

    // Called by an operation in the thread of its connection once the request has been read.
    static void requestRead(struct soap* soap);

    // ---- operations ----
    void openSession(int protocolVersion, const QString& keyaccount, const QString& language,
                     KpReturnCode& rc, int& port);
    void closeSession(const QString& mode, KpReturnCode& rc);
    // Callable from any thread while the catalogue's lock is held for reading.
    void getProductIDsForPagesVariation(int productID, KpReturnCode& rc,
                                        QList<KpPageVariation>& variants);
    void getResources(const QString& type, const QString& pageGroupType, KpReturnCode& rc,
                      QList<KpPLUGIN::KpResourceDescription>& descriptions);
    void newCPR(const QString& pathAndName, int productID, const QString& title,
                const QString& pathToFiles, const QString& coverFile, const QString& backFile,
                const QString& sortStrategy, const QString& coverText, const QString& style,
                KpReturnCode& rc, QList<int>& pageGroups);
    void loadCPR(const QString& pathAndName, KpReturnCode& rc, QList<int>& pageGroups);
    void saveCPR(const QString& pathAndName, KpReturnCode& rc);
    void getCPRInfo(KpReturnCode& rc, QString& productID, QString& productName, int& pages,
                    int& pageGroups, int& coverType, QString& style, QString& fourth, int& price,
                    QString& currency);
    void renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth, int maxHeight,
                         int type, bool showEditHints, const QString& targetFile,
                         KpReturnCode& rc, QString& caption, int& pages);
    void applyResourceToPage(int pageGroup, int page, const QString& type,
                             const QString& category, const QString& name,
                             const QString& subdir, KpReturnCode& rc, QList<int>& pageGroups);
    void applyResourceAtPos(int pageGroup, const QPoint& position, const QSize& size,
                            const KpPLUGIN::KpResourceParameter& resource, KpReturnCode& rc,
                            QList<int>& pageGroups);
    void undo(KpReturnCode& rc, QList<int>& pageGroups);
    void redo(KpReturnCode& rc, QList<int>& pageGroups);

    KpProductPluginInterface* currentPlugin() const;
    QList<int> allPageGroups() const;
    // A product is in the editor while a box or dialog waits for the customer's answer: no
    // request changes or ends the editing behind it.
    bool editingHeldByTheCustomer() const;

private:
    KpCoreAPI();
    KpProductPluginInterface* pluginOrRefuse(KpReturnCode& rc) const;
    static int parseHeader(struct soap* soap, const char* key, const char* value);
    static size_t receive(struct soap* soap, char* buffer, size_t length);
    static int closeConnection(struct soap* soap);
    static void serveConnection(struct soap* connection);
    // A thread of the listener: accepts connections and serves each (its own context).
    void acceptConnections(std::shared_ptr<KpCoreAPIConnections> table,
                           std::shared_ptr<KpCoreAPIListener> listener, struct soap* context);
    void stopListening();
    void finishQuit();

    static KpCoreAPI* myInstance;
    // Set by the operation that ends the session; read by the connection threads as well.
    std::atomic<int> myQuit{0};
    int myPort = 0;
    struct soap mySoap;
    int (*myParseHeader)(struct soap*, const char*, const char*) = nullptr;
    // Connections being read or answered in their own threads (shared with those threads).
    std::shared_ptr<KpCoreAPIConnections> myConnections;
    // The listening socket and its threads while the core API is served.
    std::shared_ptr<KpCoreAPIListener> myListener;
};

#endif // KPCOREAPI_H
