#include "KpDateItem.h"

#include "KpConfig.h"

KpDateItem::KpDateItem(const QString& text) : QStandardItem(text)
{
    if (text.contains(QLatin1Char('-'))) {
        myDate = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else {
        myDate = QDate::fromString(text, QStringLiteral("dd.MM.yy"));
        if (myDate.isValid() && myDate.year() < 2000)
            myDate = myDate.addYears(100);
    }
}

QVariant KpDateItem::data(int role) const
{
    if (role == Qt::DisplayRole)
        return KpConfig::formatDate(myDate);
    return QStandardItem::data(role);
}

bool KpDateItem::operator<(const QStandardItem& other) const
{
    if (const KpDateItem* item = dynamic_cast<const KpDateItem*>(&other))
        return myDate < item->myDate;
    return QStandardItem::operator<(other);
}

QStandardItem* KpDateItem::clone() const
{
    return new KpDateItem(text());
}
