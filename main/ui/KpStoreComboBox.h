#ifndef KPSTORECOMBOBOX_H
#define KPSTORECOMBOBOX_H

#include <QListWidget>
#include <QStringList>

class QLineEdit;

// The list of the lab's pick-up stores, narrowed by a postal code or a city typed into two
// line edits.  When nothing matches it shows the single item "No store", which cannot be
// chosen.
class KpStoreComboBox : public QListWidget
{
    Q_OBJECT
public:
    KpStoreComboBox(bool flag, QWidget* parent, QLineEdit* postalCode, QLineEdit* city,
                    const char* name = nullptr);

    // Shows the given store texts (the placeholder when the list is empty).
    void insertStoreList(const QStringList& stores);
    // Fills the list with all stores and selects the store of the user settings.
    void initializeStoreList();
    // The chosen store; a null text when no store is chosen.
    QString chosenStore() const;

public slots:
    // Refills the list from the two edits (the city wins when both hold text).
    void updateStoreList(QString text = QString());

signals:
    void selectionChanged();

protected:
    using QListWidget::selectionChanged;

private:
    QLineEdit* postalCodeEdit;
    QLineEdit* cityEdit;
};

#endif
