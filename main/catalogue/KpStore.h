#ifndef KPSTORE_H
#define KPSTORE_H

#include <QObject>
#include <QString>

// One store of the lab at which an order can be picked up.  Its toString() text is the
// store's identity for the order wizard, the cart and the store lookups.
class KpStore : public QObject
{
    Q_OBJECT

public:
    KpStore(int dealerID, const QString& name, const QString& street, const QString& zip,
            const QString& city, const QString& country);

    // zip " " city ", " name ", " street
    QString toString() const;
    // name "<br>" street "<br>" zip " " city "<br>"
    QString toRichText() const;
    // True when toString() equals the text exactly.
    bool compare(const QString& text) const;
    // True when the city contains the text, ignoring letter case.
    bool matchesCity(const QString& text) const;

    int dealerID() const { return myDealerID; }
    QString name() const { return myName; }
    QString street() const { return myStreet; }
    QString zip() const { return myZip; }
    QString city() const { return myCity; }
    QString country() const { return myCountry; }

private:
    int myDealerID;
    QString myName;
    QString myStreet;
    QString myZip;
    QString myCity;
    QString myCountry;
};

#endif // KPSTORE_H
