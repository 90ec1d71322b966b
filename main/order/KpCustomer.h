#ifndef KPCUSTOMER_H
#define KPCUSTOMER_H

#include <QStringList>

class QDomNode;

// A customer or delivery-address record.
// TODO(main/order): the customer record is not built yet.
class KpCustomer
{
public:
    // Clears the mandatory field keys and takes the text of every child "mustfield".
    static void initMustfields(const QDomNode& node);
    static QStringList mustfields();
};

#endif
