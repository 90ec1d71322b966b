#include "KpOrder.h"

#include <QtCore/QDebug>

namespace {
void refuse(const char* method)
{
    qWarning().noquote() << QStringLiteral("KpOrder::%1 --- WARNING: the cart is not available in "
                                           "this build.").arg(QLatin1String(method));
}
} // namespace

KpOrder::KpOrder() : KpAbstractOrder(nullptr) {}

KpOrder* KpOrder::instance()
{
    static KpOrder* cart = new KpOrder();
    return cart;
}


bool KpOrder::load(const QString&, bool)
{
    refuse("load");
    return false;
}

void KpOrder::addFiles(QStringList, bool, KpAbstractProduct*) { refuse("addFiles"); }

void KpOrder::addComplexProduct(KpAbstractProduct*, KpCPRContainer*, bool,
                                KpPLUGIN::KpNewComplexProductParameter&, bool)
{
    refuse("addComplexProduct");
}

bool KpOrder::editFirstUnfinishedItem() { return false; }
bool KpOrder::isOnline() const { return true; }
bool KpOrder::needsSave() const { return false; }
void KpOrder::removeAllOrderItems(bool) {}
void KpOrder::changeProductLine(const QString&) { refuse("changeProductLine"); }
double KpOrder::diskSpace() const { return 0.0; }
int KpOrder::numberOfLowQualityPrints() const { return 0; }
int KpOrder::totalPrints() const { return 0; }
int KpOrder::totalPrice(bool) const { return 0; }
