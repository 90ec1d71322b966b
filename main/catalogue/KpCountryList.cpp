/*
 * Loads country names and ISO codes from an XML file into one static map and answers lookups in
 * both directions. The first instance() call creates the object, whose constructor reads the file;
 * updateViaNet() reads it again after a successful refresh.
 */
#include "KpCountryList.h"

#include <QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpMasterDataFile.h"
#include "KpNetworking.h"

QMap<QString, QString> KpCountryList::countries;
KpCountryList* KpCountryList::theInstance = nullptr;

KpCountryList::KpCountryList()
{
    read();
}

KpCountryList* KpCountryList::instance()
{
    if (!theInstance)
        theInstance = new KpCountryList;
    return theInstance;
}

void KpCountryList::resetInstance()
{
    delete theInstance;
    theInstance = nullptr;
    // The map is static and outlives the object, so it has to be emptied separately.
    countries.clear();
}

void KpCountryList::read()
{
    // Cleared before the file is opened, so a failed read leaves an empty table, not old entries.
    countries.clear();
    myResource.clear();

    const QString path = KpMasterDataFile::path(QStringLiteral("countrylist.xml"), true);
    QDomDocument document;
    if (KpMasterDataFile::read(path, document, "KpCountryList::read") != KpMasterDataFile::Read)
        return;

    const QDomElement content = KpMasterDataFile::contentNode(document.documentElement());
    for (QDomElement entry = content.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        if (entry.tagName() == QLatin1String("resource")) {
            myResource = entry.text();
            continue;
        }
        const QString name = KpMasterDataFile::field(entry, QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        // A repeated name replaces the earlier code.
        countries.insert(name, KpMasterDataFile::field(entry, QStringLiteral("iso_code")));
    }
}

QStringList KpCountryList::toQStringList() const
{
    return countries.keys();
}

QString KpCountryList::isoCode(const QString& name) const
{
    return countries.value(name);
}

QString KpCountryList::country(const QString& isoCode) const
{
    // The map is keyed by name, so a code needs a linear search.
    for (auto it = countries.constBegin(); it != countries.constEnd(); ++it) {
        if (it.value() == isoCode)
            return it.key();
    }
    return QString();
}

QString KpCountryList::resource() const
{
    return myResource;
}

bool KpCountryList::updateViaNet(KpNetworking* networking)
{
    if (!networking || !networking->updateCountryList()) {
        qDebug() << "KpCountryList::updateViaNet <-- the country list was not refreshed.";
        // Without a successful refresh the table stays as it was.
        return false;
    }
    read();
    return true;
}
