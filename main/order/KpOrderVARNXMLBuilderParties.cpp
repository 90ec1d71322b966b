// The order document's records of people and places: buyer and address records, payment
// and deliveries.
#include "KpOrderVARNXMLBuilder.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpOrder.h"
#include "KpStoreList.h"

namespace {

// A null customer reads as an empty string for every key, so callers build their records without
// testing the customer first. Keys must be Latin-1 text.
QString fieldOf(const KpCustomer* customer, const char* key)
{
    return customer ? customer->get(QString::fromLatin1(key)) : QString();
}

} // namespace

// Needs an order: myOrder is used here without a test. The buyer is the order's own customer, even
// when the goods go to a different delivery address.
QDomNode KpOrderVARNXMLBuilder::buildBuyer(QDomNode parent)
{
    return buildCustomerAddress(parent, QStringLiteral("buyer"), myOrder->customer());
}

// Shared by the buyer, the invoice recipient and the mail recipient, which differ only in the
// element name passed in. User ID, account, post box and suburb are left out when empty; the other
// elements are written even when empty, so with a null customer the record still has its fixed
// elements. Several element names differ from the customer's keys (salutation becomes title,
// company becomes company1, cellularphone becomes mobile), and KpOrderVARNXMLDecoder::fillAddress
// maps these back, so a renamed element must change in both places.
QDomNode KpOrderVARNXMLBuilder::buildCustomerAddress(QDomNode parent, const QString& name,
                                                     KpCustomer* customer)
{
    QDomElement record = buildElement(parent, name);
    auto field = [customer](const char* key) { return fieldOf(customer, key); };

    const QString userID = field("userid");
    if (!userID.isEmpty())
        buildNamedID(record, QStringLiteral("user"), userID, QString());
    const QString userName = field("username");
    if (!userName.isEmpty()) {
        QDomElement account = buildElement(record, QStringLiteral("account"));
        buildElement(account, QStringLiteral("login"), userName);
        QDomElement password = buildElement(account, QStringLiteral("password"));
        // The text comes from the application configuration; no password field of the customer is
        // read for this record.
        buildElement(password, QStringLiteral("password_clear"),
                     KpApplicationConfig::instance()->orderDocumentPasswordPlaceholder());
    }
    buildElement(record, QStringLiteral("title"), field("salutation"));
    buildElement(record, QStringLiteral("firstname"), field("firstname"));
    buildElement(record, QStringLiteral("lastname"), field("lastname"));
    buildElement(record, QStringLiteral("company1"), field("company"));
    buildElement(record, QStringLiteral("company2"), field("company2"));
    const QString pobox = field("pobox");
    if (!pobox.isEmpty())
        buildElement(record, QStringLiteral("pobox"), pobox);
    buildElement(record, QStringLiteral("street"), field("street"));
    buildElement(record, QStringLiteral("zip"), field("zip"));
    buildElement(record, QStringLiteral("city"), field("city"));
    const QString suburb = field("suburb");
    if (!suburb.isEmpty())
        buildElement(record, QStringLiteral("suburb"), suburb);
    // The document holds the ISO code, while the customer record holds the country in the form
    // KpCountryList looks up; the decoder converts it back when it reads the record.
    buildElement(record, QStringLiteral("country"),
                 KpCountryList::instance()->isoCode(field("country")));
    buildElement(record, QStringLiteral("email"), field("email"));
    buildElement(record, QStringLiteral("phone"), field("phone"));
    buildElement(record, QStringLiteral("mobile"), field("cellularphone"));
    return record;
}

// Cuts at the first slash and drops the first two characters of what follows, so the year is
// expected with four digits: "09/2027" gives month "09" and year "27".
void KpOrderVARNXMLBuilder::splitValidUntil(const QString& validUntil, QString& month,
                                            QString& year)
{
    const int slash = validUntil.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        month = validUntil;
        year = validUntil.mid(2);
        return;
    }
    month = validUntil.left(slash);
    year = validUntil.mid(slash + 1).mid(2);
}

QDomNode KpOrderVARNXMLBuilder::buildPayment(QDomNode parent)
{
    QDomElement payment = buildElement(parent, QStringLiteral("payment"));
    // Without an order the payment element stays in the document, but empty.
    if (!myOrder)
        return payment;
    KpCustomer* customer = myOrder->customer();
    auto field = [customer](const char* key) { return fieldOf(customer, key); };

    // Indexed by the numeric value of the order's payment, so the entries must keep the order of
    // that enumeration: value 3 writes "invoice". A new payment kind needs its entry here and a
    // higher bound in the check below.
    static const char* const methods[] = { "pickup", "creditcard", "debit",  "invoice",
                                           "cod",    "paypal",     "cheque", "cashinadvance" };
    const int method = int(myOrder->payment());
    // A value outside the table leaves the payment element without a method. The decoder takes a
    // missing method as an invalid payment and then offers no earlier choice.
    if (method < 0 || method > 7)
        return payment;
    buildElement(payment, QStringLiteral("method"), QString::fromLatin1(methods[method]));

    // Four kinds carry a details element with data of their own; for the others the method name
    // alone is written.
    switch (method) {
    case KpOrder::CREDITCARD: {
        QDomElement card = buildElement(buildElement(payment, QStringLiteral("details")),
                                        QStringLiteral("creditcard"));
        buildElement(card, QStringLiteral("cardowner"), field("cardowner"));
        // The card secrets only in the payment document; empty elements elsewhere.
        buildElement(card, QStringLiteral("cardnumber"),
                     myWithCardSecrets ? field("cardnumber") : QString());
        buildElement(card, QStringLiteral("cardtype"),
                     KpCreditCards::instance()->brand(field("cardtype")));
        QString month;
        QString year;
        splitValidUntil(field("validuntil"), month, year);
        QDomElement valid = buildElement(card, QStringLiteral("validuntil"));
        buildElement(valid, QStringLiteral("month"), month);
        buildElement(valid, QStringLiteral("year"), year);
        buildElement(card, QStringLiteral("cvn"), myWithCardSecrets ? field("cvn") : QString());
        break;
    }
    case KpOrder::DEBIT: {
        QDomElement debit = buildElement(buildElement(payment, QStringLiteral("details")),
                                         QStringLiteral("debit"));
        buildElement(debit, QStringLiteral("accountowner"), field("accountowner"));
        buildElement(debit, QStringLiteral("accountnumber"), field("account"));
        buildElement(debit, QStringLiteral("bankcode"), field("bankleitzahl"));
        buildElement(debit, QStringLiteral("bankname"), field("bankname"));
        // The bank's country is taken from the program's configuration, not from the customer's
        // record like the other bank fields.
        buildElement(debit, QStringLiteral("bankcountry"), KpConfig::instance()->country());
        break;
    }
    case KpOrder::INVOICE: {
        QDomElement invoice = buildElement(buildElement(payment, QStringLiteral("details")),
                                           QStringLiteral("invoice"));
        // The invoice goes to the order's customer; a different delivery address has no influence
        // here.
        buildCustomerAddress(invoice, QStringLiteral("recipient"), customer);
        break;
    }
    case KpOrder::PAYPAL: {
        QDomElement paypal = buildElement(buildElement(payment, QStringLiteral("details")),
                                          QStringLiteral("paypal"));
        // An order without a token still gets its details and paypal elements, just with no token
        // inside.
        const QString token = myOrder->paypalToken;
        if (!token.isEmpty())
            buildElement(paypal, QStringLiteral("token"), token);
        break;
    }
    default:
        break;
    }
    return payment;
}

// Writes one delivery for the goods, by mail or to an outlet, and a second one when the order has
// a web album. The goods must come first: the decoder looks at the first delivery alone to find
// the mail address or the outlet of an earlier order.
QDomNode KpOrderVARNXMLBuilder::buildDeliveries(QDomNode parent)
{
    QDomElement deliveries = buildElement(parent, QStringLiteral("deliveries"));
    QDomElement delivery = buildElement(deliveries, QStringLiteral("delivery"));

    if (myOrder->receiveHow() == KpDeliveryMethods::MAIL) {
        // Without a delivery address of its own the order names its customer as recipient, so the
        // mail record is complete either way. The decoder recognises this case by comparing
        // recipient and buyer.
        KpCustomer* recipient = myOrder->differentDeliveryAddress() ? myOrder->deliveryAddress()
                                                                    : myOrder->customer();
        QDomElement mail = buildElement(delivery, QStringLiteral("mail"));
        buildCustomerAddress(mail, QStringLiteral("recipient"), recipient);
    } else {
        // The order knows its store in the form findStoreID looks up; the document names the
        // outlet by the resulting number, with an empty name.
        const int storeID = KpStoreList::instance()->findStoreID(myOrder->store());
        QDomElement outlet = buildElement(delivery, QStringLiteral("outlet"));
        buildNamedID(outlet, QStringLiteral("outlet"), QString::number(storeID), QString());
    }

    // The album comes on top of the mail or outlet delivery and does not replace it, hence a
    // delivery element of its own.
    if (myOrder->webAlbum()) {
        QDomElement web = buildElement(buildElement(deliveries, QStringLiteral("delivery")),
                                       QStringLiteral("web"));
        QDomElement account = buildElement(web, QStringLiteral("account"));
        buildElement(account, QStringLiteral("login"), myOrder->webAlbumLogin());
        QDomElement password = buildElement(account, QStringLiteral("password"));
        buildElement(password, QStringLiteral("password_clear"), myOrder->webAlbumPassword());
        buildElement(web, QStringLiteral("album"), myOrder->webAlbumName());
    }
    return deliveries;
}
