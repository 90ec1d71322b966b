#ifndef KPNETWORKING_H
#define KPNETWORKING_H

// The interface through which the program talks to the lab's servers: one virtual
// operation per server request. The base class answers every request harmlessly.
// TODO(main/net): only the master-data requests and the cart's cost questions are declared
// yet; the order-server client and the remaining requests, signals and the error object are
// not built.

#include <QtCore/QObject>
#include <QtCore/QString>

class KpOrder;

class KpNetworking : public QObject
{
    Q_OBJECT

public:
    KpNetworking();
    ~KpNetworking() override;

    // Shipping cost of the order: price in cents, VAT rate in hundredths of a percent and the
    // server's information text.  The base answers false.
    virtual bool getShipmentCost(KpOrder* order, int* price, double* vatPercent, QString* info);
    // Rebate of the order, as getShipmentCost, plus the number of valid rebates.  The base
    // answers false.
    virtual bool getRebateCost(KpOrder* order, int* price, double* vatPercent, QString* info,
                               int* validRebateNumber);
    // Opens an order-server session unless one is held; the order may be null.  The base
    // answers false.
    virtual bool requestSessionID(KpOrder* order);
    // Whether an error is held; the base answers true.
    virtual bool errorOccured();
    // Text of the current error; the base answers an empty text.
    virtual QString getErrorString();

public slots:
    // Downloads the master data and rewrites the master-data files of the configuration
    // folder; the base answers false.
    virtual bool updateProductList();
    virtual bool updateCountryList();
    virtual bool updateStoreList();
    virtual bool updateCreditCardList();
    virtual bool updateDeliveryMethods();
    virtual bool updateGroupSetList();
    // Clears the error object; the base does nothing.
    virtual void clearError();
};

#endif // KPNETWORKING_H
