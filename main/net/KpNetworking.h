#ifndef KPNETWORKING_H
#define KPNETWORKING_H

// The interface through which the program talks to the lab's servers: one virtual
// operation per server request. The base class answers every request harmlessly.
// TODO(main/net): only the master-data requests are declared yet; the order-server client
// and the remaining requests, signals and the error object are not built.

#include <QtCore/QObject>

class KpNetworking : public QObject
{
    Q_OBJECT

public:
    KpNetworking();
    ~KpNetworking() override;

public slots:
    // Downloads the master data and rewrites the master-data files of the configuration
    // folder; the base answers false.
    virtual bool updateProductList();
    virtual bool updateCountryList();
    virtual bool updateStoreList();
    virtual bool updateCreditCardList();
    virtual bool updateDeliveryMethods();
    virtual bool updateGroupSetList();
};

#endif // KPNETWORKING_H
