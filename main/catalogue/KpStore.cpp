#include "KpStore.h"

KpStore::KpStore(int dealerID, const QString& name, const QString& street, const QString& zip,
                 const QString& city, const QString& country)
    : QObject(nullptr),
      myDealerID(dealerID),
      myName(name),
      myStreet(street),
      myZip(zip),
      myCity(city),
      myCountry(country)
{
}

QString KpStore::toString() const
{
    return myZip + QLatin1Char(' ') + myCity + QStringLiteral(", ") + myName
         + QStringLiteral(", ") + myStreet;
}

QString KpStore::toRichText() const
{
    return myName + QStringLiteral("<br>") + myStreet + QStringLiteral("<br>") + myZip
         + QLatin1Char(' ') + myCity + QStringLiteral("<br>");
}

bool KpStore::compare(const QString& text) const
{
    return toString() == text;
}

bool KpStore::matchesCity(const QString& text) const
{
    return myCity.contains(text, Qt::CaseInsensitive);
}
