#ifndef KPCOUNTRYLIST_H
#define KPCOUNTRYLIST_H

#include <QStringList>

// The list of countries (name to ISO code).
// TODO(main/catalogue): the country list is not built yet; it is empty.
class KpCountryList
{
public:
    static KpCountryList* instance();
    QStringList toQStringList() const;
    QString isoCode(const QString& name) const;
    QString country(const QString& isoCode) const;
};

#endif
