#ifndef KPOUTLETWIDGET_H
#define KPOUTLETWIDGET_H

#include <QFrame>

class KpLineEdit;
class KpStoreComboBox;

// The store-choice form of the order wizards: a postal code and a city to search with, and
// the list of the matching pick-up stores.
class KpOutletWidget : public QFrame
{
    Q_OBJECT
public:
    explicit KpOutletWidget(QWidget* parent, const char* name = nullptr);

    // The text of the chosen store; a null text when no store is chosen.
    virtual QString currentText();

    KpLineEdit* postalCodeEdit() const { return postalCode; }
    KpLineEdit* cityEdit() const { return city; }
    KpStoreComboBox* storeList() const { return stores; }

signals:
    void selectionChanged();

private:
    KpLineEdit* postalCode;
    KpLineEdit* city;
    KpStoreComboBox* stores;
};

#endif
