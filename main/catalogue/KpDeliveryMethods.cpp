/*
 * Loads the delivery methods into one process-wide list and answers from it which payments,
 * products and costs belong to a delivery type. The first instance() call runs read(), which
 * merges two XML files into one tree and hands it to readFrom(); updateViaNet() takes the same
 * path after a download. The query methods scan the static list on each call and keep no results,
 * so a refresh takes effect at once. Code that uses the list directly must call instance() first,
 * because the list starts empty.
 */
#include "KpDeliveryMethods.h"

#include <QSet>

#include <QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpMasterDataFile.h"
#include "KpNetworking.h"
#include "KpProductList.h"

QList<KpDeliveryMethod> KpDeliveryMethods::deliveries;
KpDeliveryMethods* KpDeliveryMethods::theInstance = nullptr;

KpDeliveryMethods::KpDeliveryMethods()
{
    read();
}

KpDeliveryMethods* KpDeliveryMethods::instance()
{
    if (!theInstance)
        theInstance = new KpDeliveryMethods;
    return theInstance;
}

void KpDeliveryMethods::resetInstance()
{
    // Deleting the object leaves the static list alone, so it is cleared separately. Pointers
    // obtained from instance() earlier are invalid afterwards.
    delete theInstance;
    theInstance = nullptr;
    deliveries.clear();
}

QString KpDeliveryMethods::typeText(TransferType type)
{
    switch (type) {
    case MAIL:
        return QStringLiteral("MAIL");
    case OUTLET:
        return QStringLiteral("OUTLET");
    case CD:
        return QStringLiteral("CD");
    }
    return QString();
}

void KpDeliveryMethods::read()
{
    // Cleared before the files are opened, so a refresh that cannot read the downloaded file ends
    // with an empty list and not with the old one. The CD file is then not looked at either, as
    // there is no tree to add it to.
    deliveries.clear();

    QDomDocument document;
    if (KpMasterDataFile::read(KpMasterDataFile::path(QStringLiteral("deliverymethods.xml")),
                               document, "KpDeliveryMethods::read")
        != KpMasterDataFile::Read)
        return;

    // The installed CD method joins the downloaded ones as their last entry.
    QDomDocument cdDocument;
    if (KpMasterDataFile::read(KpMasterDataFile::path(QStringLiteral("deliverymethods_cd.xml")),
                               cdDocument, "KpDeliveryMethods::read")
        == KpMasterDataFile::Read) {
        const QDomElement cdMethod = cdDocument.documentElement().firstChildElement();
        if (!cdMethod.isNull()) {
            QDomElement target = KpMasterDataFile::contentNode(document.documentElement());
            if (target.isNull())
                target = document.documentElement();
            // The node belongs to the other document, so a deep copy owned by this one is
            // appended. Its place at the end matters to relatedProducts(), which searches
            // backwards: a CD entry from here wins over a downloaded one of the same type.
            target.appendChild(document.importNode(cdMethod, true));
        }
    }
    readFrom(document.documentElement());
}

void KpDeliveryMethods::readFrom(const QDomElement& documentElement)
{
    deliveries.clear();
    const QDomElement content = KpMasterDataFile::contentNode(documentElement);
    // Tag names of entries are not checked: each child element becomes a method, and one without a
    // type field is stored with an empty type. A missing content node gives a null element, so the
    // loop does not run and the list stays empty.
    for (QDomElement entry = content.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        KpDeliveryMethod method;
        method.type = KpMasterDataFile::field(entry, QStringLiteral("type"));

        const QDomElement payments = entry.firstChildElement(QStringLiteral("paymentmethods"));
        for (QDomElement p = payments.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
            method.payments.append(
                KpPaymentMethod(KpMasterDataFile::field(p, QStringLiteral("type")),
                                KpMasterDataFile::intField(p, QStringLiteral("minimumamount")),
                                KpMasterDataFile::intField(p, QStringLiteral("maximumamount"))));

        const QDomElement related = entry.firstChildElement(QStringLiteral("relatedproducts"));
        for (QDomElement r = related.firstChildElement(); !r.isNull(); r = r.nextSiblingElement())
            method.relatedProducts.append(KpMasterDataFile::field(r, QStringLiteral("id")));

        deliveries.append(method);
    }
}

QStringList KpDeliveryMethods::getPaymentsForDelivery(const QString& deliveryType, int amount,
                                                      bool differentDeliveryAddress,
                                                      bool debitAsDefault)
{
    // Example: with DEBIT from 0 to 5000 and INVOICE from 2000 to 0, an amount of 1000 gives
    // DEBIT, 3000 gives both and 6000 gives INVOICE alone. Methods of the same type add up, so a
    // payment type found in two of them appears twice.
    QStringList result;
    for (const KpDeliveryMethod& method : qAsConst(deliveries)) {
        if (method.type != deliveryType)
            continue;
        for (const KpPaymentMethod& payment : method.payments) {
            if (payment.allows(amount))
                result.append(payment.type);
        }
    }
    if (differentDeliveryAddress) {
        const QStringList forbidden =
            KpApplicationConfig::instance()->forbiddenPaymentMethodsForDifferentDeliveryAddress();
        for (const QString& type : forbidden)
            result.removeAll(type);
    }
    if (deliveryType == QLatin1String("CD"))
        result.removeAll(QStringLiteral("CREDITCARD"));
    // Runs after both removals, so an answer emptied by them becomes DEBIT too.
    if (result.isEmpty() && debitAsDefault)
        result.append(QStringLiteral("DEBIT"));
    return result;
}

int KpDeliveryMethods::getPaymentsForDeliveryExtremalPriceLimit(const QString& deliveryType,
                                                                bool differentDeliveryAddress,
                                                                bool lowest) const
{
    // The start values are what comes back when no payment matches. An open minimum (0) wins the
    // search for the lowest, while an open maximum (0) cannot exceed the value and is passed over:
    // maxima of 5000 and 0 give 5000.
    int value = lowest ? 99999 : 0;
    const QStringList forbidden =
        differentDeliveryAddress
            ? KpApplicationConfig::instance()->forbiddenPaymentMethodsForDifferentDeliveryAddress()
            : QStringList();
    for (const KpDeliveryMethod& method : qAsConst(deliveries)) {
        if (method.type != deliveryType)
            continue;
        for (const KpPaymentMethod& payment : method.payments) {
            if (differentDeliveryAddress && forbidden.contains(payment.type))
                continue;
            if (lowest) {
                if (payment.minimumAmount < value)
                    value = payment.minimumAmount;
            } else if (payment.maximumAmount > value) {
                value = payment.maximumAmount;
            }
        }
    }
    return value;
}

bool KpDeliveryMethods::hasThisReceive(const QString& way, const QString&)
{
    QString type = way;
    if (way == QLatin1String("outlet"))
        type = QStringLiteral("OUTLET");
    else if (way == QLatin1String("mail"))
        type = QStringLiteral("MAIL");
    else if (way == QLatin1String("cd"))
        type = QStringLiteral("CD");
    for (const KpDeliveryMethod& method : qAsConst(deliveries)) {
        if (method.type == type)
            return true;
    }
    return false;
}

bool KpDeliveryMethods::hasMoreThanOnePayment(const QString& deliveryType)
{
    if (deliveryType == QLatin1String("CD"))
        return false;
    // "net" stands for the online ways, mail and pick-up: the choice page offers one button
    // per way and payment, so more than one of those makes a choice.
    const QStringList ways = deliveryType == QLatin1String("net")
                                 ? QStringList{ QStringLiteral("MAIL"), QStringLiteral("OUTLET") }
                                 : QStringList{ deliveryType };
    // Way and payment form one key, so DEBIT by MAIL and DEBIT by OUTLET count as two choices,
    // while the same pair in two methods counts once. Amount windows play no part here.
    QSet<QString> choices;
    for (const KpDeliveryMethod& method : qAsConst(deliveries)) {
        if (!ways.contains(method.type))
            continue;
        for (const KpPaymentMethod& payment : method.payments)
            choices.insert(method.type + QLatin1Char('/') + payment.type);
    }
    return choices.size() > 1;
}

QStringList KpDeliveryMethods::relatedProducts(TransferType type)
{
    const QString text = typeText(type);
    for (int i = deliveries.size() - 1; i >= 0; --i) {
        if (deliveries.at(i).type == text)
            return deliveries.at(i).relatedProducts;
    }
    return QStringList();
}

int KpDeliveryMethods::priceOf(TransferType type)
{
    int sum = 0;
    const QStringList ids = relatedProducts(type);
    if (ids.isEmpty())
        return 0;
    KpProductList* catalogue = KpProductList::instance();
    // An ID listed twice is charged twice, and one the catalogue does not know adds nothing.
    for (const QString& id : ids) {
        const KpAbstractProduct* product = catalogue->findProductByID(id);
        if (product)
            sum += product->price(false);
    }
    return sum;
}

bool KpDeliveryMethods::updateViaNet(KpNetworking* networking)
{
    // A null networking object and a failed request end the same way: the list is not read again.
    if (!networking || !networking->updateDeliveryMethods()) {
        qDebug() << "KpDeliveryMethods::updateViaNet <-- the delivery methods were not refreshed.";
        return false;
    }
    read();
    return true;
}
