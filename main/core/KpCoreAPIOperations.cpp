// The bodies of the core-API operations: each logs its call, turns the request's texts into
// QString, runs the operation of KpCoreAPI and turns the results into the reply.  Operation
// failures travel as the reply's return code, never as SOAP faults.

#include "KpCoreAPI.h"
#include "KpCustomersInput.h"

#include "KpProductList.h"
#include "KpResourceDescription.h"

#include "coreapiH.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <climits>

#include <cstdio>

namespace coreapi {

namespace {

// Texts of requests and replies are UTF-8 (the context runs in UTF-8 string mode).
QString text(const char* value)
{
    // An element left out of the request arrives as a null pointer and becomes a null QString,
    // while an empty element becomes an empty, non-null one. Both answer true to isEmpty().
    return value ? QString::fromUtf8(value) : QString();
}

// The request has been read whole when its operation is called: from now on its connection
// is never closed to make room for another.
void logCall(struct soap* soap, const char* name)
{
    // This comes before the operation is queued for the GUI thread. The wait there can last as
    // long as a dialog is open, and by then the connection must already be marked as read.
    KpCoreAPI::requestRead(soap);
    std::fprintf(stderr, "%s\n", name);
}

// Requests are read and answered in a thread of their own; the operation itself (which edits
// the open product and shows windows) runs in the GUI thread, while the reading thread waits.
// The page-variant query only reads the catalogue and runs in the reading thread.
template <class F>
void inGuiThread(F&& operation)
{
    // Takes a callable without arguments and returns only after it has run. That is why the
    // operations can capture their locals and the request's pointers by reference and read the
    // results straight afterwards.
    KpCoreAPI* api = KpCoreAPI::instance();
    // Holds a reference to the callable, not a copy. This is sound only because both branches
    // below finish before this function returns; with a plain queued call the reference would
    // dangle.
    const auto served = [&operation] {
        // Lives exactly as long as the operation: constructed in the GUI thread just before it and
        // destroyed just after it, so code called by the operation runs inside this scope.
        const KpCustomersInput::ServedRequest request;
        operation();
    };
    // A blocking queued call made from the receiver's own thread would wait for an event which
    // that same thread has to deliver, a deadlock. A caller already in the GUI thread therefore
    // runs the operation directly.
    if (QThread::currentThread() == api->thread())
        served();
    else
        QMetaObject::invokeMethod(api, served, Qt::BlockingQueuedConnection);
}

// Room for the count items of a reply's list in the context's memory (none for no items).
template <class List>
void allocateItems(struct soap* soap, List* list, qsizetype count)
{
    // gSOAP reads the array length from __sizeitem, so it must match the number of slots allocated
    // below.
    list->__sizeitem = int(count);
    // The element size follows the type of the list's item: ints for page groups, pointers for
    // variations and resources. soap_malloc does not clear the memory, so the caller must fill all
    // count slots before the reply is serialized. The context owns the block and releases it with
    // its other data, so nobody deletes it by hand.
    list->item = count == 0 ? nullptr
                            : static_cast<decltype(list->item)>(
                                  soap_malloc(soap, sizeof(*list->item) * size_t(count)));
}

} // namespace

// Null and empty strings both become a null pointer, so the client cannot tell them apart. Other
// text is copied into the context's memory, where it outlives the QString and lasts until the
// reply has been sent.
char* qStringToCharp(struct soap* soap, const QString& value)
{
    if (value.isEmpty())
        return nullptr;
    // The temporary byte array dies at the end of this statement, so the text must be duplicated
    // here; keeping constData() itself would leave a dangling pointer.
    return soap_strdup(soap, value.toUtf8().constData());
}

// The object itself is created even when both texts are empty; only its two fields are then null.
coreapi__NamedID* createNamedID(struct soap* soap, const QString& id, const QString& name)
{
    coreapi__NamedID* named = soap_new_coreapi__NamedID(soap);
    named->ID = qStringToCharp(soap, id);
    named->name = qStringToCharp(soap, name);
    return named;
}

// The numeric code travels as text in ID and the message in name: (20400, "applying failed") gives
// ID "20400" and name "applying failed", and success gives "0" and "OK". Codes other than 0 are
// also logged.
coreapi__NamedID* createReturnCode(struct soap* soap, const KpReturnCode& rc)
{
    if (rc.first != 0)
        qDebug().noquote() << QStringLiteral("CORE API error %1: %2").arg(rc.first).arg(rc.second);
    return createNamedID(soap, QString::number(rc.first), rc.second);
}

// Groups 3 and 4 give __sizeitem 2 and items {3, 4}. No groups give a list object with size 0 and
// a null item pointer, not a null list.
coreapi__ArrayOfPageGroupID* createPageIDList(struct soap* soap, const QList<int>& groups)
{
    coreapi__ArrayOfPageGroupID* list = soap_new_coreapi__ArrayOfPageGroupID(soap);
    allocateItems(soap, list, groups.size());
    for (int i = 0; i < groups.size(); ++i)
        list->item[i] = groups.at(i);
    return list;
}

coreapi__ArrayOfPageVariation* createPageVariationList(struct soap* soap,
                                                       const QList<KpPageVariation>& variants)
{
    coreapi__ArrayOfPageVariation* list = soap_new_coreapi__ArrayOfPageVariation(soap);
    allocateItems(soap, list, variants.size());
    for (int i = 0; i < variants.size(); ++i) {
        // The list holds pointers, so each variation needs an allocation of its own in the
        // context, which must last until the reply is written.
        coreapi__PageVariation* v = soap_new_coreapi__PageVariation(soap);
        v->numberOfPages = variants.at(i).pageCount;
        v->productID = variants.at(i).productID;
        v->price = variants.at(i).price;
        list->item[i] = v;
    }
    return list;
}

coreapi__ArrayOfResource* createResourceList(struct soap* soap,
                                             const QList<KpPLUGIN::KpResourceDescription>& found)
{
    qDebug() << "createResourceList --- creating array of size " << found.size();
    coreapi__ArrayOfResource* list = soap_new_coreapi__ArrayOfResource(soap);
    allocateItems(soap, list, found.size());
    for (int i = 0; i < found.size(); ++i) {
        const KpPLUGIN::KpResourceDescription& d = found.at(i);
        coreapi__Resource* r = soap_new_coreapi__Resource(soap);
        r->name = qStringToCharp(soap, d.name);
        r->thumbPath = qStringToCharp(soap, d.thumbPath);
        r->tooltip = qStringToCharp(soap, d.tooltip);
        // The id is a nested object behind a pointer and must be allocated before its four fields
        // are set. It has the same four parts, type, category, name and subdirectory, that the
        // applyResource operations take, so a client can hand them back.
        r->id = soap_new_coreapi__ResourceID(soap);
        r->id->type = qStringToCharp(soap, d.resourceType);
        r->id->category = qStringToCharp(soap, d.resourceCategory);
        r->id->name = qStringToCharp(soap, d.resourceName);
        r->id->mainworkingpathsubdir = qStringToCharp(soap, d.resourceMainWorkingPathSubdir);
        list->item[i] = r;
    }
    return list;
}

namespace {

// Undo and redo: the step of KpCoreAPI, answered with the page groups it changed.
template <class Response>
int answerStep(struct soap* soap, const char* name,
               void (KpCoreAPI::*step)(KpReturnCode&, QList<int>&), Response& response)
{
    // Works for any reply type that has modifiedPageGroups and returnCode; the step is passed as a
    // member pointer and called on the single KpCoreAPI instance.
    logCall(soap, name);
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<int> groups;
    inGuiThread([&] {
        (KpCoreAPI::instance()->*step)(rc, groups);
    });
    // The reply is built back in the connection's thread, after the GUI thread has filled rc and
    // groups. Allocations from the soap context thus stay in one thread.
    response.modifiedPageGroups = createPageIDList(soap, groups);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

} // namespace

// ---- the fourteen operations ---------------------------------------------------------------

int coreapi__ping(struct soap* soap, int number, struct coreapi__pingResponse& response)
{
    logCall(soap, "ping");
    // The largest int has no successor: a fault, not an overflow.
    if (number == INT_MAX)
        return soap_sender_fault(soap, "number too large", "ping: the number has no successor in xsd:int");
    // Answered in the connection's thread without going through the GUI thread, so it replies even
    // while that one is busy. The largest accepted number, 2147483646, gives 2147483647.
    response.numberPlusOne = number + 1;
    return SOAP_OK;
}

int coreapi__openSession(struct soap* soap, int protocolVersion, char* keyaccount, char* language,
                         struct coreapi__openSessionResponse& response)
{
    logCall(soap, "openSession");
    KpReturnCode rc(0, QStringLiteral("OK"));
    // Stays 0 in the reply when the operation does not set it.
    int port = 0;
    inGuiThread([&] {
        KpCoreAPI::instance()->openSession(protocolVersion, text(keyaccount), text(language), rc, port);
    });
    response.port = port;
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__closeSession(struct soap* soap, char* mode, struct coreapi__closeSessionResponse& response)
{
    logCall(soap, "closeSession");
    KpReturnCode rc(0, QStringLiteral("OK"));
    inGuiThread([&] {
        KpCoreAPI::instance()->closeSession(text(mode), rc);
    });
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__getProductIDsForPagesVariation(
    struct soap* soap, int productID, struct coreapi__getProductIDsForPagesVariationResponse& response)
{
    logCall(soap, "getProductIDsForPagesVariation");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<KpPageVariation> variants;
    // Shared by both branches below, which differ only in the thread that runs it and in who
    // guards the catalogue.
    const auto query = [&] {
        KpCoreAPI::instance()->getProductIDsForPagesVariation(productID, rc, variants);
    };
    if (KpProductList::hasInstance()) {
        // Only reads the catalogue: answered in this thread, while the window's thread, which
        // changes the catalogue, waits for the lock.
        const QReadLocker reading(&KpProductList::instance()->productsLock());
        query();
    } else {
        inGuiThread(query); // the first use reads the catalogue in the window's thread
    }
    response.products = createPageVariationList(soap, variants);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__getResources(struct soap* soap, char* type, char* pagegrouptype,
                          struct coreapi__getResourcesResponse& response)
{
    logCall(soap, "getResources");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<KpPLUGIN::KpResourceDescription> found;
    inGuiThread([&] {
        KpCoreAPI::instance()->getResources(text(type), text(pagegrouptype), rc, found);
    });
    response.resources = createResourceList(soap, found);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__newCPR(struct soap* soap, coreapi__ArrayOfAnswer*, char* pathAndName, int productID,
                    char* title, char* pathToFiles, char* coverFile, char* backFile,
                    char* sortStrategy, char* coverText, char* style,
                    struct coreapi__newCPRResponse& response)
{
    logCall(soap, "newCPR");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<int> groups;
    inGuiThread([&] {
        KpCoreAPI::instance()->newCPR(text(pathAndName), productID, text(title), text(pathToFiles),
                                      text(coverFile), text(backFile), text(sortStrategy),
                                      text(coverText), text(style), rc, groups);
    });
    // No query is passed back to the client, so this field is null; the matching answers parameter
    // is unnamed and ignored. The other operations with an answers parameter do the same.
    response.queryHash = nullptr;
    response.modifiedPageGroups = createPageIDList(soap, groups);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__loadCPR(struct soap* soap, coreapi__ArrayOfAnswer*, char* pathAndName,
                     struct coreapi__loadCPRResponse& response)
{
    logCall(soap, "loadCPR");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<int> groups;
    inGuiThread([&] {
        KpCoreAPI::instance()->loadCPR(text(pathAndName), rc, groups);
    });
    response.queryHash = nullptr;
    response.modifiedPageGroups = createPageIDList(soap, groups);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__saveCPR(struct soap* soap, coreapi__ArrayOfAnswer*, char* pathAndName,
                     struct coreapi__saveCPRResponse& response)
{
    logCall(soap, "saveCPR");
    KpReturnCode rc(0, QStringLiteral("OK"));
    inGuiThread([&] {
        KpCoreAPI::instance()->saveCPR(text(pathAndName), rc);
    });
    response.queryHash = nullptr;
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__getCPRInfo(struct soap* soap, struct coreapi__getCPRInfoResponse& response)
{
    logCall(soap, "getCPRInfo");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QString productID, productName, style, fourth, currency;
    // These defaults are what the client sees for values the operation leaves unset, so a reply
    // with an error code can still carry zeros; the return code has to be checked first.
    int pages = 0, pageGroups = 0, coverType = 0, price = 0;
    inGuiThread([&] {
        KpCoreAPI::instance()->getCPRInfo(rc, productID, productName, pages, pageGroups, coverType,
                                          style, fourth, price, currency);
    });
    response.product = createNamedID(soap, productID, productName);
    response.numberOfPages = pages;
    response.numberOfPageGroups = pageGroups;
    response.coverType = coverType;
    // Style and fourth share one NamedID: style goes into ID and fourth into name.
    response.style = createNamedID(soap, style, fourth);
    response.price = price;
    response.currency = qStringToCharp(soap, currency);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__renderPageGroup(struct soap* soap, coreapi__ArrayOfAnswer*, int pageGroupID,
                             int pageOnPageGroupID, int jpegQuality, int maxWidth, int maxHeight,
                             int type, bool showEditHints, char* targetFilePathAndName,
                             struct coreapi__renderPageGroupResponse& response)
{
    logCall(soap, "renderPageGroup");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QString caption;
    int pages = 0;
    inGuiThread([&] {
        KpCoreAPI::instance()->renderPageGroup(pageGroupID, pageOnPageGroupID, jpegQuality, maxWidth,
                                               maxHeight, type, showEditHints,
                                               text(targetFilePathAndName), rc, caption, pages);
    });
    response.queryHash = nullptr;
    // The reply carries the caption and page count but no image data; the operation receives the
    // client's target file name for the output.
    response.caption = qStringToCharp(soap, caption);
    response.numberOfPages = pages;
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__applyResourceToPage(struct soap* soap, coreapi__ArrayOfAnswer*, int pageGroupID,
                                 int pageOnPageGroupID, char* resourceType, char* resourceCategory,
                                 char* resourceName, char* resourceMainWorkingPathSubdir,
                                 struct coreapi__applyResourceToPageResponse& response)
{
    logCall(soap, "applyResourceToPage");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<int> groups;
    inGuiThread([&] {
        KpCoreAPI::instance()->applyResourceToPage(pageGroupID, pageOnPageGroupID, text(resourceType),
                                                   text(resourceCategory), text(resourceName),
                                                   text(resourceMainWorkingPathSubdir), rc, groups);
    });
    response.queryHash = nullptr;
    response.modifiedPageGroups = createPageIDList(soap, groups);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__applyResourceAtPos(struct soap* soap, coreapi__ArrayOfAnswer*, int pageGroupID,
                                coreapi__pixelPosition* pixelPosition,
                                coreapi__ResourceID* resourceID,
                                struct coreapi__applyResourceAtPosResponse& response)
{
    logCall(soap, "applyResourceAtPos");
    KpReturnCode rc(0, QStringLiteral("OK"));
    QList<int> groups;
    // Both are pointers to nested elements which a request may omit. The call is then refused
    // here, without entering the GUI thread, and the reply below is still complete: code 20400 and
    // an empty page group list.
    if (!pixelPosition || !resourceID) {
        rc = KpReturnCode(20400, QStringLiteral("applying failed"));
    } else {
        // Built in the connection's thread from the request's texts and captured by reference; it
        // outlives the blocking call below.
        const KpPLUGIN::KpResourceParameter resource(text(resourceID->type), text(resourceID->category),
                                                     text(resourceID->name),
                                                     text(resourceID->mainworkingpathsubdir));
        inGuiThread([&] {
            // One pixelPosition element supplies two arguments: x and y become the point, maxWidth
            // and maxHeight the size.
            KpCoreAPI::instance()->applyResourceAtPos(
                pageGroupID, QPoint(pixelPosition->x, pixelPosition->y),
                QSize(pixelPosition->maxWidth, pixelPosition->maxHeight), resource, rc, groups);
        });
    }
    response.queryHash = nullptr;
    response.modifiedPageGroups = createPageIDList(soap, groups);
    response.returnCode = createReturnCode(soap, rc);
    return SOAP_OK;
}

int coreapi__undo(struct soap* soap, struct coreapi__undoResponse& response)
{
    // The reply type is deduced from response, so undo and redo share one body and differ only in
    // the logged name and the member called.
    return answerStep(soap, "undo", &KpCoreAPI::undo, response);
}

int coreapi__redo(struct soap* soap, struct coreapi__redoResponse& response)
{
    return answerStep(soap, "redo", &KpCoreAPI::redo, response);
}

} // namespace coreapi
