#include "KpStoreList.h"

#include <QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpMasterDataFile.h"
#include "KpNetworking.h"
#include "KpStore.h"

KpStoreList* KpStoreList::theInstance = nullptr;

KpStoreList::KpStoreList() : QObject(nullptr)
{
    read();
}

KpStoreList::~KpStoreList()
{
    clear();
}

KpStoreList* KpStoreList::instance()
{
    if (!theInstance)
        theInstance = new KpStoreList;
    return theInstance;
}

void KpStoreList::resetInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

void KpStoreList::clear()
{
    qDeleteAll(myStores);
    myStores.clear();
}

void KpStoreList::read()
{
    clear();
    QDomDocument document;
    if (KpMasterDataFile::read(KpMasterDataFile::path(QStringLiteral("dealerlist.xml")), document,
                               "KpStoreList::read")
        != KpMasterDataFile::Read)
        return;

    const QDomElement content = KpMasterDataFile::contentNode(document.documentElement());
    for (QDomElement entry = content.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        myStores.append(new KpStore(KpMasterDataFile::intField(entry, QStringLiteral("dealerID")),
                                    KpMasterDataFile::field(entry, QStringLiteral("name")),
                                    KpMasterDataFile::field(entry, QStringLiteral("street")),
                                    KpMasterDataFile::field(entry, QStringLiteral("zip")),
                                    KpMasterDataFile::field(entry, QStringLiteral("city")),
                                    KpMasterDataFile::field(entry, QStringLiteral("country"))));
    }
}

QStringList KpStoreList::content(const QString& searchText, const QString& mode) const
{
    QStringList result;
    for (const KpStore* store : myStores) {
        bool matches = true;
        if (!searchText.isEmpty()) {
            if (mode == QLatin1String("zip"))
                matches = store->zip().startsWith(searchText, Qt::CaseInsensitive);
            else if (mode == QLatin1String("city"))
                matches = store->matchesCity(searchText);
        }
        if (matches)
            result.append(store->toString());
    }
    return result;
}

KpStore* KpStoreList::findStore(const QString& text) const
{
    for (KpStore* store : myStores) {
        if (store->compare(text))
            return store;
    }
    return nullptr;
}

int KpStoreList::findStoreID(const QString& text) const
{
    const KpStore* store = findStore(text);
    return store ? store->dealerID() : 0;
}

bool KpStoreList::updateViaNet(KpNetworking* networking)
{
    if (!networking || !networking->updateStoreList()) {
        qDebug() << "KpStoreList::updateViaNet <-- the store list was not refreshed.";
        return false;
    }
    read();
    emit storesChanged();
    return true;
}
