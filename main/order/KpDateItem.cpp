/*
 * Parses the cell's text into a date once, at construction; display and sorting then work from
 * that date. Text in neither format leaves the date invalid.
 */
#include "KpDateItem.h"

#include "KpConfig.h"

#include <QRegularExpression>

KpDateItem::KpDateItem(const QString& text) : QStandardItem(text)
{
    if (text.contains(QLatin1Char('-'))) {
        myDate = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else {
        // "dd.MM.yy" with the year in 2000 to 2099, read directly in that century: going
        // through 1900 first would lose 29 February of leap years such as 2000.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{2})$"));
        // "29.02.00" becomes 29 February 2000; "31.02.10" matches too but gives an invalid date.
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            myDate = QDate(2000 + match.captured(3).toInt(), match.captured(2).toInt(),
                           match.captured(1).toInt());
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
    // An invalid date sorts before each valid one; cells of other types are compared by the base
    // class.
    if (const KpDateItem* item = dynamic_cast<const KpDateItem*>(&other))
        return myDate < item->myDate;
    return QStandardItem::operator<(other);
}

QStandardItem* KpDateItem::clone() const
{
    return new KpDateItem(text());
}
