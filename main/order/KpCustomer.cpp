#include "KpCustomer.h"

#include <QDomElement>
#include <QDomNode>

namespace {
QStringList& mustfieldList()
{
    static QStringList list;
    return list;
}
}

void KpCustomer::initMustfields(const QDomNode& node)
{
    // TODO(main/order): the rest of the customer record.
    QStringList& list = mustfieldList();
    list.clear();
    for (QDomElement e = node.firstChildElement(QStringLiteral("mustfield")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("mustfield")))
        list.append(e.text());
}

QStringList KpCustomer::mustfields()
{
    return mustfieldList();
}
