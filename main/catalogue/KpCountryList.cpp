#include "KpCountryList.h"

KpCountryList* KpCountryList::instance()
{
    static KpCountryList theList;
    return &theList;
}

QStringList KpCountryList::toQStringList() const
{
    return QStringList();
}

QString KpCountryList::isoCode(const QString&) const
{
    return QString();
}

QString KpCountryList::country(const QString&) const
{
    return QString();
}
