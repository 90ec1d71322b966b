#ifndef KPNETWORKING_H
#define KPNETWORKING_H

// The interface through which the program talks to the lab's servers: one virtual operation
// per server request, a few progress signals and access to the error object. The base class
// answers every request harmlessly; KpNetworkingVARN (made by KpNetworkingFactory) does the
// work.
//
// Error protocol: an operation that fails records an error number and answers false; errors
// are sticky until clearError(), so callers show getErrorMessageBox() and then clear.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class KpCustomer;
class KpNetThread;
class KpNetworkError;
class KpOrder;
class QWidget;

namespace KpPLUGIN {
class KpMessageBox;
}

class KpNetworking : public QObject
{
    Q_OBJECT

public:
    // Result of closing an order.
    enum NetworkSuccess { NoAnswer = 0, Success = 1, ServerError = 2, OfferChanged = 3 };
    Q_ENUM(NetworkSuccess)

    KpNetworking();
    ~KpNetworking() override;

    virtual bool ping();
    virtual void setResume();
    virtual bool checkExistingLogin(QString login, QString password, KpCustomer* customer);
    virtual bool checkNewLogin(KpCustomer* customer);
    virtual bool getBankAccountInfo(KpCustomer* customer);
    virtual bool getCreditCardInfo(KpCustomer* customer);
    virtual bool getExistingLogin(KpCustomer* customer);
    virtual bool changeExistingLogin(KpCustomer* customer);
    virtual bool changeCreditCardInfo(KpCustomer* customer);
    virtual bool changeBankAccountInfo(KpCustomer* customer);
    virtual bool transmitOrder(KpOrder* order);
    virtual bool requestOrderID(KpOrder* order);
    virtual bool authorizePayment(KpOrder* order, QString& paymentAddress, QString& transactionID);
    virtual bool verifyPrice(KpOrder* order);
    virtual bool verifyVoucher(KpOrder* order);
    virtual bool getOrderInvoice(KpOrder* order);
    virtual bool fillAddressListWithKnownAddresses(KpCustomer* customer,
                                                   QList<QPair<QString, QMap<QString, QVariant> > >& addresses);
    // Shipping cost of the order: price in cents, VAT rate and the server's information text.
    virtual bool getShipmentCost(KpOrder* order, int* price, double* vatPercent, QString* info);
    // Rebate of the order, as getShipmentCost, plus the number of valid rebates.
    virtual bool getRebateCost(KpOrder* order, int* price, double* vatPercent, QString* info,
                               int* validRebateNumber);
    virtual NetworkSuccess verifyOrder(KpOrder* order, int tries);
    // Closes the session's open order with the mode "abort"; true when the server answered.
    virtual bool abortOrder(const QString& message);
    // The lab's server answered that it no longer knows the session the requests go through
    // (it ends a session left unused for a while): nothing of the session's order can be
    // reached any more.  So until a new session is opened, which requestSessionID then does.
    virtual bool sessionExpired();
    // What became of a stored order given up.
    enum GiveUp {
        GivenUp,         // closed on the server (or nothing of it was open any more)
        SessionExpired,  // the server no longer knows the stored session: the order could not be closed
        Refused,         // the server answered with another error: the order may still be open
        NotReached,      // the server could not be reached
        NotOpen          // the server holds no open order of the session: the lab may have placed it
    };
    // Gives up the order of an interrupted transfer: closes it with the mode "abort" through the
    // stored session and its addresses, as a resume would reach it, and only then removes the
    // stored session and the cart's server order.  The stored session is removed as well when the
    // server no longer knows it (it can never reach the order again); it stays for a later attempt
    // when the server could not be reached or refused the abort.
    virtual GiveUp giveUpStoredOrder(KpOrder* order, const QString& message);
    // What the lab did with the order of a stored session, as the lab tells it.
    struct StoredOrder
    {
        enum State {
            None,            // no order stored
            Open,            // still open at the lab: its transfer can go on or it can be given up
            Placed,          // closed by the lab with an invoice: the order is placed
            NotPlaced,       // no longer open and not placed (cancelled)
            Unknown,         // no longer open, and the lab does not tell whether it was placed
            SessionExpired,  // the lab no longer knows the session, and it was asked to close the
                             // order: whether it placed it cannot be asked through the session
            SessionDropped,  // the lab no longer knows the session of an order it was never asked
                             // to close: not placed, and out of reach for a resume or an abort
            NotReached       // the lab's server did not answer: ask again later
        };
        State state = None;
        QString orderID;
        QString invoiceNumber;
    };
    // Asks the lab through the stored session of an interrupted transfer what became of its
    // order: whether it is still open, and when not and the lab was asked to close it, whether
    // the account's order history lists it with an invoice (an order never asked to be closed
    // was not placed).  Every answer but Open and NotReached ends the stored session, which
    // can do nothing more for the order; the cart forgets its server order then.
    virtual StoredOrder askStoredOrder(KpOrder* order);
    // An order the lab opened but whose transfer never began, left open when the program ended:
    // closed with the mode "abort" through its own session.  Never placed (the program had not
    // asked the lab to close it): NotPlaced once the lab answered, when its record is removed;
    // NotReached keeps the record for the next try; None without a record.
    virtual StoredOrder closeOpenedOrder(const QString& message);
    virtual bool uploadAllPictures(KpNetThread* thread, KpOrder* order);
    virtual bool uploadOnePicture(const char* path, const char* name, const char* type, unsigned int size);
    virtual QString getOrderID();
    virtual QString getVendorOrderID();
    virtual void removeOrderSessionIDs(KpOrder* order);
    virtual bool checkLatestVersion(QString* currentVersion, QString* recommendedVersion,
                                    QString* oldestWorkingVersion, QString* downloadURL, QString* infoText);
    // Leaves in names those files the server lacks.
    virtual bool missingImages(QStringList& names);
    virtual bool storesByZip(QString postcode);
    virtual bool storesByCity(QString city);
    virtual bool stores(QString text);
    virtual bool getSecurityQuestion(QString loginOrEmail, QString* question);
    virtual bool checkSecurityAnswer(QString loginOrEmail, QString answer, QString* password);
    // Opens an order-server session unless one is held; the order may be null.
    virtual bool requestSessionID(KpOrder* order);
    virtual bool endSession(QString text);
    virtual bool endOrder();
    virtual int advancePercent();
    virtual void emitUploadProgressSignal(int value);
    // Whether an error is held; the base answers true.
    virtual bool errorOccured();
    // A new box of the current error; the caller shows and deletes it.
    virtual KpPLUGIN::KpMessageBox* getErrorMessageBox(QWidget* parent);
    // Text of the current error.
    virtual QString getErrorString();
    // The object's own error object (owned by the networking object).
    virtual KpNetworkError* getNetworkErrorObject();
    virtual bool loadBalancing();
    // Downloads a product-editor plug-in of at least that version into the file.
    virtual bool downloadPlugin(const QString& pluginName, int minimumVersion, const QString& targetFile);
    virtual bool prepareReorder(const QString& orderID);
    virtual void finishReorder();

public slots:
    // Download the master data and rewrite the master-data files of the configuration folder.
    virtual bool updateProductList();
    virtual bool updateCountryList();
    virtual bool updateStoreList();
    virtual bool updateDiscountInfo();
    virtual bool updateCreditCardList();
    virtual bool updateDeliveryMethods();
    virtual bool updateGroupSetList();
    // Fetches and saves the named text resources.
    virtual bool updateResources(QStringList* resources);
    virtual void curlProgress(int value);
    // Clears the error object.
    virtual void clearError();

signals:
    void progress(int value);
    void uploadProgress(int files);
    void uploadTotalBytes(int files);
    void uploadImage(QString fileName);
    void uploadText(QString text);
    void gotOrderId(QString orderId);
    void imageSize(int size);
    void imageProgress(int done);
};

#endif // KPNETWORKING_H
