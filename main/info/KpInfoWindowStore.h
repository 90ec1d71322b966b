#ifndef KPINFOWINDOWSTORE_H
#define KPINFOWINDOWSTORE_H

#include "KpInfoWindow.h"

class KpStoreComboBox;
class KpWizardFactory;

// The list of the stores where an order can be picked up, with the ZIP-code and city fields
// of the order wizard's store screen to narrow it.  Built on the first show; from then on a
// refreshed store list reaches the open window.  A store chosen here is not kept anywhere.
class KpInfoWindowStore : public KpInfoWindow
{
    Q_OBJECT
public:
    explicit KpInfoWindowStore(QWidget* parent = nullptr, const char* name = nullptr);

    // The store list of the screen; null when the screen has none.
    KpStoreComboBox* storeList() const { return myStores; }

public slots:
    // Refills the store list with all stores.
    void updateStores();

protected:
    QWidget* createContent(QWidget* parent) override;
    void showEvent(QShowEvent* event) override;
    // The wizard factory that builds the store screen (made for one call; the caller deletes it).
    virtual KpWizardFactory* createWizardFactory();

private:
    KpStoreComboBox* myStores = nullptr;
};

#endif
