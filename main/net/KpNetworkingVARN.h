#ifndef KPNETWORKINGVARN_H
#define KPNETWORKINGVARN_H

// The client of the lab's order server and of its account service.
//
// The session ID, the four service addresses and the relocation flag are class-wide: all
// networking objects of a run share one order-server session.  Every order-server request
// sets the order server's namespace table, asks the relocator once per run, checks the
// address (https, or http to this computer) and turns failures into error numbers:
// handleFault for a failed call, checkReturnCode/handleVARNFault for an answer.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

#include "KpNetworking.h"
#include "KpSoapContext.h"

class KpNetworkErrorVARN;
class QStandardItemModel;
struct soap;

namespace varn {
struct varn__NamedID;
}
namespace sile {
struct ArrayOfErrors;
struct ArrayOfParameters;
class zeffsile__CallInfo;
}

class KpNetworkingVARN : public KpNetworking
{
    Q_OBJECT

public:
    KpNetworkingVARN();
    ~KpNetworkingVARN() override;

    // --- session and service addresses ---------------------------------------------------------
    bool ping() override;
    void setResume() override;
    bool requestSessionID(KpOrder* order) override;
    bool abortOrder(const QString& message) override;
    bool sessionExpired() override;
    GiveUp giveUpStoredOrder(KpOrder* order, const QString& message) override;
    StoredOrder askStoredOrder(KpOrder* order) override;
    StoredOrder closeOpenedOrder(const QString& message) override;
    bool checkLatestVersion(QString* currentVersion, QString* recommendedVersion, QString* oldestWorkingVersion,
                            QString* downloadURL, QString* infoText) override;
    QString getOrderID() override;
    QString getVendorOrderID() override;

    // --- account service -------------------------------------------------------------------------
    bool checkExistingLogin(QString login, QString password, KpCustomer* customer) override;
    bool checkNewLogin(KpCustomer* customer) override;
    bool getBankAccountInfo(KpCustomer* customer) override;
    bool getCreditCardInfo(KpCustomer* customer) override;
    bool getExistingLogin(KpCustomer* customer) override;
    bool changeExistingLogin(KpCustomer* customer) override;
    bool changeCreditCardInfo(KpCustomer* customer) override;
    bool changeBankAccountInfo(KpCustomer* customer) override;
    bool fillAddressListWithKnownAddresses(KpCustomer* customer,
                                           QList<QPair<QString, QMap<QString, QVariant> > >& addresses) override;
    bool getSecurityQuestion(QString loginOrEmail, QString* question) override;

    // --- order operations and upload ---------------------------------------------------------------
    bool transmitOrder(KpOrder* order) override;
    bool authorizePayment(KpOrder* order, QString& paymentAddress, QString& transactionID) override;
    bool verifyPrice(KpOrder* order) override;
    bool verifyVoucher(KpOrder* order) override;
    bool getOrderInvoice(KpOrder* order) override;
    bool getShipmentCost(KpOrder* order, int* price, double* vatPercent, QString* info) override;
    bool getRebateCost(KpOrder* order, int* price, double* vatPercent, QString* info,
                       int* validRebateNumber) override;
    NetworkSuccess verifyOrder(KpOrder* order, int tries) override;
    bool uploadAllPictures(KpNetThread* thread, KpOrder* order) override;
    void removeOrderSessionIDs(KpOrder* order) override;
    bool prepareReorder(const QString& orderID) override;
    void finishReorder() override;

    // --- master data, resources and plug-ins ---------------------------------------------------------
    bool missingImages(QStringList& names) override;
    bool downloadPlugin(const QString& pluginName, int minimumVersion, const QString& targetFile) override;

    // --- error object ------------------------------------------------------------------------------
    bool errorOccured() override;
    KpPLUGIN::KpMessageBox* getErrorMessageBox(QWidget* parent) override;
    QString getErrorString() override;
    KpNetworkError* getNetworkErrorObject() override;
    bool endSession(QString text) override;

public slots:
    bool updateProductList() override;
    bool updateCountryList() override;
    bool updateStoreList() override;
    bool updateDiscountInfo() override;
    bool updateCreditCardList() override;
    bool updateDeliveryMethods() override;
    bool updateGroupSetList() override;
    bool updateResources(QStringList* resources) override;
    void clearError() override;

public:
    // --- operations of this client only ----------------------------------------------------------
    // Closes the order-server session; always true (a failed call is recorded).
    virtual bool closeSession();
    using KpNetworking::uploadOnePicture;
    virtual bool uploadOnePicture(KpOrder* order, QString filePath, QString fileName);
    virtual bool uploadOnePictureFallback(KpOrder* order, QString filePath, QString fileName);
    virtual bool checkCoupon(QString coupon);
    using KpNetworking::getOrderInvoice;
    virtual bool getOrderInvoice(const QString& orderID, QString& invoice);
    virtual bool fillModelWithOrderHistory(QStandardItemModel& model);
    // Replaces the four service addresses (plain, secure, upload, account service); no
    // relocation is tried afterwards.
    virtual void setURLs(const QString& http, const QString& https, const QString& upload, const QString& sile);
    virtual bool fillModelWithOrderHistoryUsingGivenUrls(QStandardItemModel& model);
    virtual bool requestOrderIDIfNeeded(KpOrder* order);
    // Logs the cart's customer into the session (true without a request when the customer has
    // no password).
    virtual bool authorizeSessionIfNeeded();
    virtual bool getCurrentOpenOrder(KpOrder* order);
    virtual int getServiceStatus();

    // The relocator's server list: one hash per server with the keys "varnserviceurlhttp",
    // "varnserviceurlhttps", "varnserviceurlupload" and "sileserviceurl"; empty on failure.
    // Servers with an address the client may not use are left out.
    QList<QHash<QString, QString> > getServerList();

    // The check sums (lower-case hex SHA-256) the catalogue names for a plug-in: the
    // "sha256" property of its products' plug-in data; empty when none is named.
    static QList<QByteArray> catalogueChecksums(const QString& pluginName);

    // The client description sent when a session is opened (29 fields joined by "&").
    static QString clientDescription(int redirectedCount = 0);

    // Class-wide state, for the order history, the resume and tests.
    static QString currentSessionID();
    static QStringList serviceAddresses(); // plain, secure, upload, account service
    // Points the class-wide addresses back at those serviceAddresses() gave, with the
    // relocated flag as it was (after the order history used an earlier order's server).
    static void restoreServiceAddresses(const QStringList& addresses, bool relocated);
    static bool relocated();
    // Forgets the class-wide state as at program start (tests).
    static void resetClassState();

    // Most redirects followed by one session opening; the next one is error 15000.
    static constexpr int maxRedirects = 3;

protected:
    // (Re)creates the connection; error 998 when none can be made.
    void init();
    // Asks the relocator for the four addresses, once per run.
    void relocate();
    // Frees the data of the last call, sets the order server's namespace table and checks the
    // address (error 915 when refused).  False when no request may be made.
    bool beginCall(const QByteArray& address);
    // Frees the data of the last call, sets the order server's namespace table and points the
    // context at the proxy again.
    void freshCall();
    // A failed call: the fault's numeric code, or 1000 + the runtime's code.  Answers false.
    bool handleFault(int code);
    // An answer's return code: 0 is success; N records 10000 + N with the server's text
    // (escaped).  Answers true for 0.
    bool handleVARNFault(const QString& code, const QString& text);
    // handleVARNFault of an answer's return code; a missing return code or one without a
    // non-negative number records 916.
    bool checkReturnCode(const varn::varn__NamedID* returnCode);
    // Sends closeOrder with the mode "abort" for the held session.  Answers the server's return
    // code (0: closed), -1 when no answer came.  Records no error.
    int sendAbort(const QString& message);
    // Runs call with the class-wide session and the plain, secure and upload addresses of a
    // stored order (the configured addresses when the stored ones are not trusted); the run's
    // own come back afterwards, its session emptied when it was the stored one and call
    // answers true (the session ended).
    void withStoredSession(const QString& session, const QStringList& addresses, const std::function<bool()>& call);
    // What the lab did with the held session's order: open, and when not and the lab was asked
    // to close it (closing), whether the account's order history lists it with an invoice.
    // Records no error worth showing (the caller clears it).
    StoredOrder inquireOrder(const QString& orderID, bool closing);
    // The number handleFault records for a runtime code without a usable fault code.
    static int runtimeErrorNumber(int code);
    // Rewrites the configured addresses for a redirect target (one host, or words for plain,
    // secure, upload and account address).  False (error recorded) when the target is refused.
    bool redirectTo(const QString& target);
    static QStringList redirectedAddresses(const QStringList& configured, const QString& target);
    void logAddresses() const;
    // Fills the account service's error-token table (constructor).
    void fillErrorTokens();

    // --- order operations (KpNetworkingVARNOrder.cpp) ------------------------------------------------
    // Runs a call that carries the order XML (or the payment XML) in the form the order server
    // reads it: every byte of a multi-byte UTF-8 character as one numeric character reference.
    int callWithOrderXML(const std::function<int()>& call);
    // The order XML as a request text of the context (UTF-8 bytes).
    char* orderXMLText(const QString& xml);
    // The cart's order XML; false (error 901) when the cart cannot be written.
    bool buildOrderXML(KpOrder* order, QString* xml);
    bool beginCostCall(KpOrder* order, char** session, char** text);
    // Forgets the server order of the client and the cart (not the saved session).
    void forgetServerOrder(KpOrder* order);

    // --- upload (KpNetworkingVARNUpload.cpp) -------------------------------------------------------
    // getNextFiles: whether the server wants more, and the files it wants (original name, name).
    bool nextFiles(bool* sendAnotherFile, QList<QPair<QString, QString> >* files);
    // flushFiles; its outcome is ignored.
    void flushFiles();
    // The file names the cart's order XML lists (built in the thread the client belongs to);
    // built false when the XML cannot be written.
    QSet<QString> orderFileNames(KpOrder* order, bool* built);
    // imageSize with bytes / 1000; imageProgress with readBytes / 1000.
    void emitImageSize(int bytes);
    void emitImageProgress();
    // Called with every block the upload reads and every block the download writes: counts
    // and reports on `me`.
    static void dimeReadProgress(size_t bytes);
    // Called by the download's hook with the size the attachment announces; reports on `me`.
    static void dimeWriteSize(qint64 bytes);

    // --- account service (KpNetworkingVARNAccount.cpp) ---------------------------------------------
    // Frees the data of the last call, sets the account service's namespace table and checks its
    // address (error 915 when it is empty or refused).  False when no request may be made.
    bool beginSileCall();
    // A new call information with the protocol version the client speaks.
    sile::zeffsile__CallInfo* sileCallInfo();
    // A copy of a secret (a password) in the context, overwritten by wipeSileSecrets().
    char* sileSecret(const QString& value);
    // Overwrites every secret copied into the context since the last call.
    void wipeSileSecrets();
    // The parameter map with the four common parameters set, as the service's parameter array
    // (ascending key order; keys ASCII, values UTF-8).
    sile::ArrayOfParameters* SILEMap2SOAP(QMap<QString, QString> parameters);
    // An answer's parameter array as a map; empty (with a debug line) for a missing array.
    QMap<QString, QString> SOAP2SILEMap(sile::ArrayOfParameters* parameters);
    // The answer's error tokens as error 1999 (1998 for DATABASE_ACCESS_READONLY) with the
    // table's text; true when the answer held an error.
    bool handleSileErrors(sile::ArrayOfErrors* errors);
    // Offers the address the service proposes with ADDRESS_CORRECTED; true when the user goes
    // on ("Use proposed Address" has then copied it into the customer).
    bool handleSileAddressCorrectedError(sile::ArrayOfErrors* errors, QMap<QString, QString> answer,
                                         KpCustomer* customer);
    // The full data of the customer as the service's parameter array.
    sile::ArrayOfParameters* createInputParameters(KpCustomer* customer, bool forceInsert);
    // Writes an answer's 13 customer fields into the customer.
    void copyResponseToCustomer(QMap<QString, QString> answer, KpCustomer* customer);
    // Copies only the fields the answer carries (an address proposal may hold just the
    // corrected ones).
    void copyCarriedFields(const QMap<QString, QString>& answer, KpCustomer* customer);

    // The order the cart went to the server with is left for a fresh one that takes the
    // changed cart: it is closed on the server first, as an order nobody sends.  False, with
    // the cart still naming it, when the lab no longer knows the session it is open in.
    bool leaveSentOrder(KpOrder* order);

    // The payments authorised by this client for its current server order: a digest of what was
    // authorised (payment document, amount, currency; the card data are not kept) and the
    // answer.  A payment of the order already authorised (the card chosen again after another
    // payment included) is not authorised again, except a PayPal start, which always asks the
    // server for a new checkout and is not kept.  They end with the order.
    struct AuthorisedPayment
    {
        QByteArray digest;
        QString address;
        QString transactionID;
    };
    QString myAuthorisedOrderID;
    QList<AuthorisedPayment> myAuthorisedPayments;

    // Whether the order's picture file of that name can be sent (KpOrder::prepareTransferFile);
    // otherwise 701 is raised with a message that names the picture by its own file.
    bool pictureReadyToSend(KpOrder* order, const QString& name);

    bool myAuthorised = false;
    struct soap* soap = nullptr;
    QByteArray myKeyAccount;
    bool myChunkedUpload = true;
    bool myLastUploadTransportFailure = false;   // the last try of a file failed on the way
    bool myLastUploadFileMissing = false;        // the last try found no file to send
    QHash<QString, QString> myFileLines;         // the cart line of each file of the order
    KpNetworkErrorVARN* myError = nullptr;
    QString myOrderID;
    QString myVendorOrderID;
    QStringList myErrorTokens;
    QString myRegistrationErrorText;   // the table's text of 1999, for unknown tokens
    QList<char*> mySileSecrets;
    QString myLastChange;
    KpSoapContext::Timeouts myTimeouts;
    KpSoapProxy myProxy;   // the context points into it; read once per connection
    int myRedirectCount = 0;
    bool myInRedirect = false;

    static QByteArray varnServiceUrlHttp;
    static QByteArray varnServiceUrlHttps;
    static QByteArray varnServiceUrlUpload;
    static QByteArray sileServiceUrl;
    static bool hasBeenRelocated;
    static QString sessionID;
    // The session the server answered it does not know (4001); a new one replaces it.
    static QString expiredSessionID;
    static KpNetworkingVARN* me;
    static int readBytes;
    static QString dimeWriteFilename;
    static int liveObjects;
};

#endif // KPNETWORKINGVARN_H
