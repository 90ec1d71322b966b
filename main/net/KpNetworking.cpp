/*
 * Supplies fallback bodies for the networking interface, which do no network work and keep no
 * state. Arguments are ignored and output parameters are left as the caller passed them, so a
 * result may be read only after a call has reported success. Most requests answer false; the few
 * that answer otherwise decide how a caller goes on when a method is not overridden.
 */
#include "KpNetworking.h"

// The base answers every request harmlessly: false, or what a caller can take as "nothing to do".

KpNetworking::KpNetworking() : QObject(nullptr) {}
KpNetworking::~KpNetworking() = default;

bool KpNetworking::ping() { return false; }
void KpNetworking::setResume() {}
bool KpNetworking::checkExistingLogin(QString, QString, KpCustomer*) { return false; }
bool KpNetworking::checkNewLogin(KpCustomer*) { return false; }
bool KpNetworking::getBankAccountInfo(KpCustomer*) { return false; }
bool KpNetworking::getCreditCardInfo(KpCustomer*) { return false; }
bool KpNetworking::getExistingLogin(KpCustomer*) { return false; }
bool KpNetworking::changeExistingLogin(KpCustomer*) { return false; }
bool KpNetworking::changeCreditCardInfo(KpCustomer*) { return false; }
bool KpNetworking::changeBankAccountInfo(KpCustomer*) { return false; }
bool KpNetworking::transmitOrder(KpOrder*) { return false; }
bool KpNetworking::requestOrderID(KpOrder*) { return false; }
bool KpNetworking::authorizePayment(KpOrder*, QString&, QString&) { return false; }
bool KpNetworking::verifyPrice(KpOrder*) { return false; }
bool KpNetworking::verifyVoucher(KpOrder*) { return false; }
bool KpNetworking::getOrderInvoice(KpOrder*) { return false; }
// The list is neither filled nor emptied; entries it held before the call are still there
// afterwards.
bool KpNetworking::fillAddressListWithKnownAddresses(KpCustomer*, QList<QPair<QString, QMap<QString, QVariant> > >&)
{
    return false;
}
// Number, cost and text behind the pointers are not written, so a caller that ignores the false
// result reads its own initial values.
bool KpNetworking::getShipmentCost(KpOrder*, int*, double*, QString*) { return false; }
bool KpNetworking::getRebateCost(KpOrder*, int*, double*, QString*, int*) { return false; }
// Unlike verifyPrice and verifyVoucher, this check passes by default, so it does not hold up an
// order.
KpNetworking::NetworkSuccess KpNetworking::verifyOrder(KpOrder*, int) { return Success; }
bool KpNetworking::abortOrder(const QString&) { return false; }
bool KpNetworking::sessionExpired() { return false; }
// NotReached, here and in the two methods below, says that no server was asked; it must not be
// taken as an answer about the order.
KpNetworking::GiveUp KpNetworking::giveUpStoredOrder(KpOrder*, const QString&) { return NotReached; }
KpNetworking::StoredOrder KpNetworking::askStoredOrder(KpOrder*) { return { StoredOrder::NotReached, {}, {} }; }
KpNetworking::StoredOrder KpNetworking::closeOpenedOrder(const QString&) { return { StoredOrder::NotReached, {}, {} }; }
bool KpNetworking::uploadAllPictures(KpNetThread*, KpOrder*) { return false; }
bool KpNetworking::uploadOnePicture(const char*, const char*, const char*, unsigned int) { return false; }
QString KpNetworking::getOrderID() { return QString(); }
QString KpNetworking::getVendorOrderID() { return QString(); }
void KpNetworking::removeOrderSessionIDs(KpOrder*) {}
bool KpNetworking::checkLatestVersion(QString*, QString*, QString*, QString*, QString*) { return false; }
bool KpNetworking::missingImages(QStringList&) { return false; }
bool KpNetworking::storesByZip(QString) { return false; }
bool KpNetworking::storesByCity(QString) { return false; }
bool KpNetworking::stores(QString) { return false; }
bool KpNetworking::getSecurityQuestion(QString, QString*) { return false; }
bool KpNetworking::checkSecurityAnswer(QString, QString, QString*) { return false; }
bool KpNetworking::requestSessionID(KpOrder*) { return false; }
bool KpNetworking::endSession(QString) { return false; }
bool KpNetworking::endOrder() { return false; }
int KpNetworking::advancePercent() { return 0; }
void KpNetworking::emitUploadProgressSignal(int) {}
// Reports an error at all times, yet the box and the error object below are null and the text is
// empty. Callers must test those pointers before use.
bool KpNetworking::errorOccured() { return true; }
KpPLUGIN::KpMessageBox* KpNetworking::getErrorMessageBox(QWidget*) { return nullptr; }
QString KpNetworking::getErrorString() { return QString(); }
KpNetworkError* KpNetworking::getNetworkErrorObject() { return nullptr; }
bool KpNetworking::loadBalancing() { return true; }
bool KpNetworking::downloadPlugin(const QString&, int, const QString&) { return false; }
bool KpNetworking::prepareReorder(const QString&) { return false; }
void KpNetworking::finishReorder() {}

bool KpNetworking::updateProductList() { return false; }
bool KpNetworking::updateCountryList() { return false; }
// Answers true, unlike the other updates here, so a missing store list does not count as a failed
// update.
bool KpNetworking::updateStoreList() { return true; }
bool KpNetworking::updateDiscountInfo() { return false; }
bool KpNetworking::updateCreditCardList() { return false; }
bool KpNetworking::updateDeliveryMethods() { return false; }
bool KpNetworking::updateGroupSetList() { return false; }
bool KpNetworking::updateResources(QStringList*) { return false; }
void KpNetworking::curlProgress(int) {}
void KpNetworking::clearError() {}
