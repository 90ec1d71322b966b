#ifndef KPDATEITEM_H
#define KPDATEITEM_H

#include <QDate>
#include <QStandardItem>

// A table cell holding a date: shown in the locale's date format, sorted by date.
class KpDateItem : public QStandardItem
{
public:
    // "yyyy-MM-dd" when the text contains "-", else "dd.MM.yy" with the year in 2000..2099.
    // The item's own text is the given text.
    explicit KpDateItem(const QString& text);

    QVariant data(int role = Qt::UserRole + 1) const override;
    bool operator<(const QStandardItem& other) const override;
    QStandardItem* clone() const override;

    QDate date() const { return myDate; }

private:
    QDate myDate;
};

#endif // KPDATEITEM_H
