/*
 * Turns the XML of an earlier order into a cart and later hands parts of that XML on to a new
 * order document. tryNew creates the cart and fillFromReorder parses the text, keeps the order
 * element and copies addresses, payment choice and optimise flag into the cart. takeSoldProducts
 * then edits the kept element in place, replacing products that are no longer offered and
 * correcting prices. buildOrderLinesAndFiles and buildPrice copy from that same element, so a
 * replacement must run before them to reach the new document.
 */
#include "KpOrderVARNXMLDecoder.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpAbstractProduct.h"
#include "KpCountryList.h"
#include "KpCustomer.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpProductList.h"

KpOrderVARNXMLDecoder::KpOrderVARNXMLDecoder()
    : KpOrder()
{
    // The earlier order's lines live in its document, not in the album: the marks go on
    // counting the customer's own cart, which stands aside while the re-order runs.
    myMarksAlbumPictures = false;
}

KpOrderVARNXMLDecoder::~KpOrderVARNXMLDecoder() = default;

// The constructor is protected, so outside callers get their carts here. A cart that could not be
// filled is deleted before null is returned, and nobody receives a half-filled one.
KpOrderVARNXMLDecoder* KpOrderVARNXMLDecoder::tryNew(const QString& reorderID, const QString& xml)
{
    KpOrderVARNXMLDecoder* decoder = new KpOrderVARNXMLDecoder();
    if (!decoder->fillFromReorder(reorderID, xml)) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

bool KpOrderVARNXMLDecoder::warnOnPriceDifference() const
{
    return false;
}

namespace {

// A missing child gives a null element whose text is empty, so callers cannot tell a missing
// element from an empty one.
QString childText(const QDomNode& node, const char* name)
{
    return node.firstChildElement(QString::fromLatin1(name)).text();
}

// Whether two address records name the same postal address (names, firm, street, post box,
// place and country; title, e-mail, phone and account are not part of it).
bool sameAddress(const QDomNode& one, const QDomNode& other)
{
    // The comparison is exact, including case and spaces. A post box or suburb that the writer
    // left out as empty equals an empty element in the other record.
    for (const char* name : { "firstname", "lastname", "company1", "company2", "pobox", "street", "zip",
                              "city", "suburb", "country" }) {
        if (childText(one, name) != childText(other, name))
            return false;
    }
    return true;
}

// Sets the text of the element's child of that name (made when missing).
void setChildText(QDomElement parent, const QString& name, const QString& text)
{
    // The element is passed by value, but QDom handles share their node, so the change reaches the
    // caller's tree.
    QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        child = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
    // Every old child goes first; otherwise the new text would be added to the old one, and "600"
    // set to "750" would read "600750".
    while (child.hasChildNodes())
        child.removeChild(child.firstChild());
    child.appendChild(parent.ownerDocument().createTextNode(text));
}

// A price element's gross amount set anew, its VAT following at its own rate.
void setPrice(QDomElement price, qint64 gross)
{
    // When vatpercent is missing or not a whole number, toInt reports failure; the amount is then
    // still set, and vatamount stays untouched.
    bool known = false;
    const int rate = price.firstChildElement(QStringLiteral("vatpercent")).text().trimmed().toInt(&known);
    setChildText(price, QStringLiteral("amount"), QString::number(gross));
    if (known)
        setChildText(price, QStringLiteral("vatamount"),
                     QString::number(KpOrderVARNXMLBuilder::vatOf(gross, rate)));
}

} // namespace

// Works in two passes: the first only collects the replacements, the second changes the document.
// Thus one line without a replacement can end the whole run before anything has been altered. An
// empty answer also stands for an absent or empty catalogue and for an order with nothing to
// replace.
QStringList KpOrderVARNXMLDecoder::takeSoldProducts()
{
    KpProductList* catalogue = KpProductList::productList();
    if (!catalogue || catalogue->products().isEmpty())
        return QStringList();
    const QDomElement lines = myOrderNode.firstChildElement(QStringLiteral("order_lines"));
    // The line is a handle on the node inside the kept order, so edits made through it in the
    // second pass change that order itself.
    struct Move
    {
        QDomElement line;
        QString askedID;
        KpAbstractProduct* sold;
    };
    QList<Move> moves;
    QStringList formats;
    for (QDomElement line = lines.firstChildElement(QStringLiteral("order_line")); !line.isNull();
         line = line.nextSiblingElement(QStringLiteral("order_line"))) {
        const QString id = line.firstChildElement(QStringLiteral("product_id"))
                               .firstChildElement(QStringLiteral("ID")).text().trimmed();
        KpAbstractProduct* sold = catalogue->findProductByID(id);
        // Lines without an ID are not replaced, though they still count among the formats below.
        if (!id.isEmpty() && !catalogue->offeredProduct(id)) {
            // The flag makes this a mere question; the call without it in the second pass, made
            // once per product, is the one that tells the customer.
            sold = productForLine(sold, true);
            if (!sold)
                return QStringList();
            moves.append({ line, id, sold });
        }
        // Every line counts, replaced or not, and a replaced one counts with its new product. A
        // line whose product is not found adds an empty format, so together with a line of a known
        // format it makes two and rules out the genuine prices.
        const QString format = sold ? catalogue->format(sold->name()) : QString();
        if (!formats.contains(format))
            formats << format;
    }
    if (moves.isEmpty())
        return QStringList();

    // The lines are priced as the cart prices its lines: the genuine prices while the order
    // holds one format only.
    const bool genuine = formats.size() == 1;
    QStringList taken;
    QStringList told;
    qint64 difference = 0;
    for (const Move& move : std::as_const(moves)) {
        // Two lines asking for the same old ID cause one message, but both are changed and both
        // add an entry to the answer.
        if (!told.contains(move.askedID)) {
            told << move.askedID;
            productForLine(catalogue->findProductByID(move.askedID));
        }
        QDomElement product = move.line.firstChildElement(QStringLiteral("product_id"));
        setChildText(product, QStringLiteral("ID"), move.sold->productID());
        setChildText(product, QStringLiteral("name"), move.sold->name());
        taken << move.sold->productID();
        QDomElement price = move.line.firstChildElement(QStringLiteral("price"));
        // Such a line has taken its new product already; it merely adds nothing to the difference.
        if (price.isNull())
            continue;
        const qint64 quantity = move.line.firstChildElement(QStringLiteral("quantity")).text().trimmed().toLongLong();
        const qint64 before = price.firstChildElement(QStringLiteral("amount")).text().trimmed().toLongLong();
        // The line's amount covers its whole quantity. At a unit price of 250 and a quantity of 3
        // the new amount is 750; if it was 600 before, the difference grows by 150. The cast comes
        // before the multiplication, which therefore runs in 64 bits.
        const qint64 gross = qint64(catalogue->priceByID(move.sold->productID(), genuine)) * quantity;
        setPrice(price, gross);
        difference += gross - before;
    }
    // The total is shifted by the difference, not summed up again, so whatever else it contains is
    // kept: 2000 with a difference of 150 becomes 2150. Its VAT is worked out anew from the
    // total's own rate.
    QDomElement total = myOrderNode.firstChildElement(QStringLiteral("price"));
    if (!total.isNull() && difference != 0)
        setPrice(total, total.firstChildElement(QStringLiteral("amount")).text().trimmed().toLongLong() + difference);
    return taken;
}

// The counterpart of KpOrderVARNXMLBuilder::buildCustomerAddress. Elements missing from the record
// overwrite the customer's fields with empty text.
void KpOrderVARNXMLDecoder::fillAddress(KpCustomer* customer, const QDomNode& node)
{
    if (!customer)
        return;
    customer->set(QStringLiteral("salutation"), childText(node, "title"));
    customer->set(QStringLiteral("firstname"), childText(node, "firstname"));
    customer->set(QStringLiteral("lastname"), childText(node, "lastname"));
    customer->set(QStringLiteral("company"), childText(node, "company1"));
    customer->set(QStringLiteral("street"), childText(node, "street"));
    customer->set(QStringLiteral("zip"), childText(node, "zip"));
    customer->set(QStringLiteral("city"), childText(node, "city"));
    customer->set(QStringLiteral("country"),
                  KpCountryList::instance()->country(childText(node, "country")));
    customer->set(QStringLiteral("email"), childText(node, "email"));
    // The document holds the address once, so the check field gets the same value and the two
    // agree.
    customer->set(QStringLiteral("emailCheck"), childText(node, "email"));
    customer->set(QStringLiteral("phone"), childText(node, "phone"));
    customer->set(QStringLiteral("cellularphone"), childText(node, "mobile"));
    // Unlike the fields above, the user name is kept when the record has no account.
    const QDomElement account = node.firstChildElement(QStringLiteral("account"));
    if (!account.isNull())
        customer->set(QStringLiteral("username"), childText(account, "login"));
}

bool KpOrderVARNXMLDecoder::fillFromReorder(const QString& reorderID, const QString& xml)
{
    myReorderID = reorderID;

    QDomDocument document;
    // A failed parse may leave a partial document; the empty one put in its place makes the search
    // below find no order and the method return false.
    if (!document.setContent(xml))
        document = QDomDocument();
    const QDomElement order = document.documentElement().firstChildElement(QStringLiteral("order"));
    if (order.isNull())
        return false;
    // Kept only once an order was found. The reorder ID, by contrast, is set even when filling
    // fails.
    myDocument = document;
    myOrderNode = order;

    const QDomElement buyer = order.firstChildElement(QStringLiteral("buyer"));
    if (!buyer.isNull())
        fillAddress(customer(), buyer);

    // The writer nests the address in `recipient`; older answers hold it in `mail` itself.
    const QDomElement mail = order.firstChildElement(QStringLiteral("deliveries"))
                                 .firstChildElement(QStringLiteral("delivery"))
                                 .firstChildElement(QStringLiteral("mail"));
    // An earlier outlet order has no mail element, and the cart's delivery address is then left
    // alone.
    if (!mail.isNull()) {
        const QDomElement recipient = mail.firstChildElement(QStringLiteral("recipient"));
        const QDomElement source = recipient.isNull() ? mail : recipient;
        fillAddress(deliveryAddress(), source);
        // A name or a street is enough to count as an address; a record holding just a country or
        // an e-mail is not taken as one.
        const bool hasAddress = !deliveryAddress()->get(QStringLiteral("firstname")).isEmpty()
                                || !deliveryAddress()->get(QStringLiteral("lastname")).isEmpty()
                                || !deliveryAddress()->get(QStringLiteral("street")).isEmpty();
        // The writer names the buyer's own address as recipient when the order had no delivery
        // address of its own: that one is no different delivery address.
        const bool buyersOwn = !recipient.isNull() && !buyer.isNull() && sameAddress(recipient, buyer);
        if (hasAddress && !buyersOwn)
            setDifferentDeliveryAddress(true);
    }

    // The earlier payment and way of delivery: the wizard offers them first again.
    const QString method = order.firstChildElement(QStringLiteral("payment"))
                               .firstChildElement(QStringLiteral("method"))
                               .text()
                               .trimmed();
    const Payment earlier = method.isEmpty() ? INVALID_PAYMENT : string2Payment(method);
    if (earlier != INVALID_PAYMENT) {
        // Anything without an outlet in its first delivery counts as mail, even an order with no
        // deliveries at all. Method "invoice" with an outlet gives "OUTLET/INVOICE".
        const bool outlet = !order.firstChildElement(QStringLiteral("deliveries"))
                                 .firstChildElement(QStringLiteral("delivery"))
                                 .firstChildElement(QStringLiteral("outlet"))
                                 .isNull();
        myEarlierReceiveChoice = (outlet ? QStringLiteral("OUTLET/") : QStringLiteral("MAIL/")) + payment2String(earlier);
    }

    const QDomElement optimize = order.firstChildElement(QStringLiteral("attributes"))
                                     .firstChildElement(QStringLiteral("optimize"));
    // Exactly "1" switches it on and any other text switches it off; without the element the cart
    // keeps its present value.
    if (!optimize.isNull())
        setOptimize(optimize.text() == QLatin1String("1"));
    return true;
}

// The files are copied even when the order has no lines; the answer is then a null node. The
// target must belong to a document, because nodes of another document have to be imported before
// they can be appended.
QDomNode KpOrderVARNXMLDecoder::buildOrderLinesAndFiles(QDomNode target)
{
    QDomDocument document = target.ownerDocument();
    QDomNode result;
    const QDomElement lines = myOrderNode.firstChildElement(QStringLiteral("order_lines"));
    if (!lines.isNull())
        result = target.appendChild(document.importNode(lines, true));

    const QDomElement files = myOrderNode.firstChildElement(QStringLiteral("files"));
    if (files.isNull())
        return result;
    // The marks go into the copy, so the kept order stays unmarked and a second build does not add
    // a second origin to each file.
    QDomNode copy = target.appendChild(document.importNode(files, true));
    for (QDomNode entry = copy.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
        // Text and comments between the file elements are passed over.
        if (!entry.isElement())
            continue;
        QDomElement origin = document.createElement(QStringLiteral("server_origin"));
        QDomElement id = document.createElement(QStringLiteral("ID"));
        id.appendChild(document.createTextNode(myReorderID));
        QDomElement name = document.createElement(QStringLiteral("name"));
        name.appendChild(document.createTextNode(QStringLiteral("reorder")));
        origin.appendChild(id);
        origin.appendChild(name);
        // The origin goes directly before the file name, or to the end of the entry when it has
        // none.
        const QDomElement fileName = entry.firstChildElement(QStringLiteral("filename"));
        if (fileName.isNull())
            entry.appendChild(origin);
        else
            entry.insertBefore(origin, fileName);
    }
    return result;
}

// Copies the total as it stands now, including a change made by takeSoldProducts. Without a price
// element the target is left unchanged and a null node is returned.
QDomNode KpOrderVARNXMLDecoder::buildPrice(QDomNode target)
{
    const QDomElement price = myOrderNode.firstChildElement(QStringLiteral("price"));
    if (price.isNull())
        return QDomNode();
    return target.appendChild(target.ownerDocument().importNode(price, true));
}
