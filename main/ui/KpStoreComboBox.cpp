/*
 * Fills a list widget with the sorted answers of KpStoreList and reports the chosen one. Refilling
 * is silent inside insertStoreList, so updateStoreList emits selectionChanged once itself, while
 * initializeStoreList signals only through the row it selects.
 */
#include "KpStoreComboBox.h"

#include "KpConfig.h"
#include "KpStoreList.h"
#include "KpTR.h"

#include <QLineEdit>

KpStoreComboBox::KpStoreComboBox(bool, QWidget* parent, QLineEdit* postalCode, QLineEdit* city,
                                 const char* name)
    : QListWidget(parent)
    , postalCodeEdit(postalCode)
    , cityEdit(city)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this]() { emit selectionChanged(); });
}

void KpStoreComboBox::updateStoreList(QString)
{
    QString search;
    QString mode;
    if (postalCodeEdit && !postalCodeEdit->text().isEmpty()) {
        search = postalCodeEdit->text();
        mode = QStringLiteral("zip");
    }
    // Overwrites the postal code search: "50667" with "Bonn" searches for "Bonn" in mode "city".
    // With both edits empty, the query is the one initializeStoreList makes.
    if (cityEdit && !cityEdit->text().isEmpty()) {
        search = cityEdit->text();
        mode = QStringLiteral("city");
    }
    QStringList stores = KpStoreList::instance()->content(search, mode);
    stores.sort();
    insertStoreList(stores);
    emit selectionChanged();
}

void KpStoreComboBox::insertStoreList(const QStringList& stores)
{
    // Clearing a selection would otherwise signal listeners while the list is half rebuilt.
    const QSignalBlocker quiet(this);
    clear();
    if (stores.isEmpty()) {
        QListWidgetItem* none = new QListWidgetItem(KpTR::TRANSLATE(tr("No store"), tr("@keine Filiale")), this);
        // Shown, but never a choice.
        none->setFlags(Qt::ItemIsEnabled);
    } else {
        addItems(stores);
    }
    viewport()->update();
}

void KpStoreComboBox::initializeStoreList()
{
    QStringList stores = KpStoreList::instance()->content(QString(), QString());
    stores.sort();
    insertStoreList(stores);
    // Rows follow the sorted texts, so the index is the row: "B" in A, B, C selects row 1. A store
    // not in the list gives -1 and no selection.
    const int index = stores.indexOf(KpConfig::instance()->store());
    if (index >= 0)
        setCurrentRow(index);
}

QString KpStoreComboBox::chosenStore() const
{
    // An item can be current without being selected, so both are checked; the flag test rules out
    // the placeholder.
    QListWidgetItem* item = currentItem();
    if (!item || !(item->flags() & Qt::ItemIsSelectable) || !item->isSelected())
        return QString();
    return item->text();
}
