#ifndef KPSTORELIST_H
#define KPSTORELIST_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class KpNetworking;
class KpStore;

// The lab's pick-up stores, read from "dealerlist.xml" of the configuration folder, in file
// order.  The list owns its stores.
class KpStoreList : public QObject
{
    Q_OBJECT

public:
    static KpStoreList* instance();

    // toString() texts of the stores matching the search text in the mode: "zip" (the zip
    // begins with the text, ignoring case), "city" (the city contains it, ignoring case);
    // any other mode and an empty text match every store.
    QStringList content(const QString& searchText, const QString& mode) const;
    // The first store whose text equals the given one; null when none does.
    KpStore* findStore(const QString& text) const;
    // The dealer ID of findStore; 0 when there is none.
    int findStoreID(const QString& text) const;
    // All stores in file order.
    const QList<KpStore*>& stores() const { return myStores; }

    // Asks the networking object for the stores; on success re-reads the file and emits
    // storesChanged().
    bool updateViaNet(KpNetworking* networking);

    // Forgets the list so that the next instance() reads anew (tests only).
    static void resetInstance();

signals:
    void storesChanged();

private:
    KpStoreList();
    ~KpStoreList() override;
    void read();
    void clear();

    QList<KpStore*> myStores;
    static KpStoreList* theInstance;
};

#endif // KPSTORELIST_H
