/*
 * Builds the lab's order document as a DOM tree and hands it out as text. buildAll clears the
 * state of the last run, checks the order, lets the nested build steps append their elements to
 * myDocument, and serialises the tree. Problems are gathered by addError; a single one discards
 * the whole document, and refusalText later turns the same list into the message for the customer.
 * The log receives a masked copy made by the redaction functions at the end, while the returned
 * text stays complete.
 */
#include "KpOrderVARNXMLBuilder.h"

#include <QtCore/QDateTime>
#include <functional>
#include <QtCore/QDebug>
#include <QtXml/QDomNodeList>
#include <QtXml/QDomProcessingInstruction>
#include <QtXml/QDomText>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpPlatformIndependent.h"
#include "KpMessageText.h"
#include "KpTR.h"

namespace {

// Part of the output, not just a marker: revisionLine returns it and buildProtocolVersion writes
// it as the name beside the protocol ID, so editing it changes the documents.
const char* const revisionId = "$Id: KpOrderVARNXMLBuilder 8638 2011-08-04 14:38:35Z kpl $";
const char* const orderNamespace = "http://order.kplumora.org/varn_order_xml";
// The content of the XML declaration without its "xml" target. It promises UTF-8, so whoever
// stores the returned string has to encode it that way.
const char* const declaration = "version=\"1.0\" encoding=\"UTF-8\"";

// The identifiers of the vendor section travel as Latin-1: other characters become "?".
QString latin1(const QString& text)
{
    return QString::fromLatin1(text.toLatin1());
}

} // namespace

// The time is taken once, here, so received_timestamp and created_timestamp agree within a
// document, and a second buildAll on the same builder repeats them. The namespace starts as the
// default that defaultNamespaceURI returns.
KpOrderVARNXMLBuilder::KpOrderVARNXMLBuilder(KpOrder* order)
    : KpOrderOutputBuilder(order),
      myCreationTime(QDateTime::currentDateTime().toString(Qt::ISODate)),
      myNamespaceURI(QString::fromLatin1(orderNamespace))
{
}

KpOrderVARNXMLBuilder::~KpOrderVARNXMLBuilder() = default;

QString KpOrderVARNXMLBuilder::defaultNamespaceURI()
{
    return QString::fromLatin1(orderNamespace);
}

QString KpOrderVARNXMLBuilder::revisionLine()
{
    return QString::fromLatin1(revisionId);
}

void KpOrderVARNXMLBuilder::setPlatform(const QString& id, const QString& name)
{
    myPlatformID = id;
    myPlatformName = name;
}

QString KpOrderVARNXMLBuilder::platformID() const
{
    // The sources are asked in the order setPlatform, configuration, operating system. The test is
    // for null, not empty: an empty but non-null ID given to setPlatform counts as set and is
    // written as it is, while a null one falls through to the configuration.
    if (!myPlatformID.isNull())
        return myPlatformID;
    const QString configured =
        KpApplicationConfig::instance()->findNode(QStringLiteral("orderdocument_platform_id"))
            .trimmed();
    // The configured text is trimmed first, so a node holding only blanks counts as not
    // configured.
    return configured.isEmpty() ? KpPlatformIndependent::osID() : configured;
}

QString KpOrderVARNXMLBuilder::platformName() const
{
    if (!myPlatformName.isNull())
        return myPlatformName;
    const QString configured =
        KpApplicationConfig::instance()->findNode(QStringLiteral("orderdocument_platform_name"))
            .trimmed();
    return configured.isEmpty() ? KpPlatformIndependent::osName() : configured;
}

// --- element rules ------------------------------------------------------------------------

QDomElement KpOrderVARNXMLBuilder::buildElement(QDomNode parent, const QString& name)
{
    // DOM elements are handles to shared nodes: the returned element is the one in the tree, and
    // children added to it afterwards appear in the document. That is also why passing parents by
    // value works.
    QDomElement element = myDocument.createElement(name);
    parent.appendChild(element);
    return element;
}

QDomElement KpOrderVARNXMLBuilder::buildElement(QDomNode parent, const QString& name,
                                                const QString& value)
{
    // A value of exactly "#" means that the element is left out. The result is then a null element
    // and the parent is unchanged, so a caller must not count on a child having been added.
    if (value == QLatin1String("#"))
        return QDomElement();
    QDomElement element = buildElement(parent, name);
    // A null value is turned into an empty one: the element is still written, just without
    // content. Only "#" suppresses it.
    element.appendChild(myDocument.createTextNode(value.isNull() ? QString(QLatin1String("")) : value));
    return element;
}

// The "#" rule applies to both parts separately: an ID of "7" with the label "#" gives an element
// with an ID child and no name, while a null label gives an empty name.
QDomElement KpOrderVARNXMLBuilder::buildNamedID(QDomNode parent, const QString& name,
                                                const QString& id, const QString& label)
{
    QDomElement element = buildElement(parent, name);
    buildElement(element, QStringLiteral("ID"), id);
    buildElement(element, QStringLiteral("name"), label);
    return element;
}

void KpOrderVARNXMLBuilder::addAttribute(QDomElement element, const QString& name,
                                         const QString& value)
{
    element.setAttribute(name, value);
}

// Any call makes buildAll refuse the order, whether or not advice is given. Each kind of advice is
// listed once, in order of first appearance, with a count of its lines. Two errors with
// ProductGone and one with PluginMissing leave three errors, two pieces of advice and the counts 2
// and 1.
void KpOrderVARNXMLBuilder::addError(const QString& text, Advice advice)
{
    myErrors << text;
    if (advice == Advice::None)
        return;
    if (!myAdvice.contains(advice))
        myAdvice << advice;
    ++myAdvisedLines[advice];
}

// The count only chooses between singular and plural wording: 1 gives the singular, anything else
// the plural. An advice kind without a text gives an empty string.
QString KpOrderVARNXMLBuilder::adviceText(Advice advice, int lines) const
{
    const bool one = lines == 1;
    switch (advice) {
    case Advice::ProductGone:
        // An order that comes from the decoder is a repeated one, so removing a line from the cart
        // would not help; the customer is told to order anew instead.
        if (qobject_cast<KpOrderVARNXMLDecoder*>(myOrder))
            return one ? KpTR::TRANSLATE(
                             QStringLiteral("The lab no longer offers the product of this line, so this order "
                                            "cannot be repeated as it was. Please order the pictures anew from "
                                            "your shopping cart."),
                             QStringLiteral("@Das Labor bietet das Produkt dieses Postens nicht mehr an, deshalb "
                                            "kann dieser Auftrag nicht so wiederholt werden. Bitte bestellen Sie "
                                            "die Bilder neu über Ihren Warenkorb."))
                       : KpTR::TRANSLATE(
                             QStringLiteral("The lab no longer offers the products of these lines, so this order "
                                            "cannot be repeated as it was. Please order the pictures anew from "
                                            "your shopping cart."),
                             QStringLiteral("@Das Labor bietet die Produkte dieser Posten nicht mehr an, deshalb "
                                            "kann dieser Auftrag nicht so wiederholt werden. Bitte bestellen Sie "
                                            "die Bilder neu über Ihren Warenkorb."));
        return one ? KpTR::TRANSLATE(
                         QStringLiteral("The lab no longer offers the product of this line. Please remove the "
                                        "line from the shopping cart or choose another product for it, then "
                                        "order again."),
                         QStringLiteral("@Das Labor bietet das Produkt dieses Postens nicht mehr an. Bitte "
                                        "entfernen Sie den Posten aus dem Warenkorb oder wählen Sie ein anderes "
                                        "Produkt dafür, und bestellen Sie dann erneut."))
                   : KpTR::TRANSLATE(
                         QStringLiteral("The lab no longer offers the products of these lines. Please remove "
                                        "the lines from the shopping cart or choose another product for each "
                                        "of them, then order again."),
                         QStringLiteral("@Das Labor bietet die Produkte dieser Posten nicht mehr an. Bitte "
                                        "entfernen Sie die Posten aus dem Warenkorb oder wählen Sie für jeden "
                                        "ein anderes Produkt, und bestellen Sie dann erneut."));
    case Advice::PluginMissing:
        return one ? KpTR::TRANSLATE(
                         QStringLiteral("Please install the missing product module, or remove the line from "
                                        "the shopping cart, then order again."),
                         QStringLiteral("@Bitte installieren Sie das fehlende Produktmodul oder entfernen Sie "
                                        "den Posten aus dem Warenkorb, und bestellen Sie dann erneut."))
                   : KpTR::TRANSLATE(
                         QStringLiteral("Please install the missing product module of each of these lines, or "
                                        "remove the lines from the shopping cart, then order again."),
                         QStringLiteral("@Bitte installieren Sie für jeden dieser Posten das fehlende "
                                        "Produktmodul oder entfernen Sie die Posten aus dem Warenkorb, und "
                                        "bestellen Sie dann erneut."));
    case Advice::None:
        break;
    }
    return QString();
}

QString KpOrderVARNXMLBuilder::refusalTitle()
{
    return KpTR::TRANSLATE(QStringLiteral("The order cannot be written."),
                           QStringLiteral("@Der Auftrag kann nicht geschrieben werden."));
}

QString KpOrderVARNXMLBuilder::refusalText() const
{
    // An empty result means that nothing was refused, so callers can tell that case from a real
    // message.
    if (myErrors.isEmpty())
        return QString();
    QStringList reasons;
    // The result is rich text, so the reasons, which can carry names with characters such as "&"
    // or "<", are escaped one by one before the line breaks are put between them. Escaping the
    // joined text would destroy the markup.
    for (const QString& reason : myErrors)
        reasons << KpPLUGIN::KpMessageText::escaped(reason);
    QStringList advice;
    for (Advice piece : myAdvice)
        advice << KpPLUGIN::KpMessageText::escaped(adviceText(piece, myAdvisedLines.value(piece)));
    // The general sentence appears only when no error brought advice of its own. With one advised
    // and one unadvised error, both reasons are shown but only the specific advice.
    if (advice.isEmpty())
        advice << KpTR::TRANSLATE(QStringLiteral("Please correct your shopping cart and try again."),
                                  QStringLiteral("@Bitte korrigieren Sie Ihren Warenkorb und versuchen Sie es "
                                                 "erneut."));
    return QStringLiteral("<qt>") + reasons.join(QStringLiteral("<br>")) + QStringLiteral("<p>")
           + advice.join(QStringLiteral("<br>")) + QStringLiteral("</qt>");
}

// --- documents ----------------------------------------------------------------------------

void KpOrderVARNXMLBuilder::newDocument()
{
    // Assigning a fresh document drops the old tree, so nothing from an earlier build can leak
    // into the next. The declaration is appended at once because XML requires it ahead of the root
    // element.
    myDocument = QDomDocument();
    myDocument.appendChild(myDocument.createProcessingInstruction(
        QStringLiteral("xml"), QString::fromLatin1(declaration)));
}

QString KpOrderVARNXMLBuilder::buildAll()
{
    // The error lists and myFileLines describe one run only. Without this reset, an order
    // corrected after a refusal would be refused again for its old errors.
    myErrors.clear();
    myAdvice.clear();
    myAdvisedLines.clear();
    myFileLines.clear();
    newDocument();

    // The null test has to come first: later steps, such as buildProperties, use myOrder without
    // checking it.
    if (!myOrder) {
        addError(KpTR::TRANSLATE(QStringLiteral("There is no order to write."),
                                 QStringLiteral("@Es gibt keine Bestellung zum Schreiben.")));
    } else if (!qobject_cast<KpOrderVARNXMLDecoder*>(myOrder)) {
        // Only a total below zero is refused: -250 is an error, 0 passes. Repeated orders from the
        // decoder skip this check.
        const qint64 total = orderTotal();
        if (total < 0)
            addError(KpPLUGIN::KpMessageText::fill(
                         KpTR::TRANSLATE(QStringLiteral("The order total is negative (%1 cents)."),
                                         QStringLiteral("@Der Gesamtbetrag der Bestellung ist negativ (%1 Cent).")),
                         total)
                         .text());
    }
    // The tree is built only if the checks above passed. The steps may add errors themselves,
    // which is why the list is tested again afterwards.
    if (myErrors.isEmpty())
        buildOrder();

    if (!myErrors.isEmpty()) {
        qWarning().noquote() << "KpOrderVARNXMLBuilder::buildAll --- ERROR: the order document "
                                "was not built:"
                             << errorText();
        // A partly built tree is thrown away, so after a refusal neither the member nor the empty
        // return value holds a fragment of an order.
        myDocument = QDomDocument();
        return QString();
    }

    const QString text = xmlDocumentText(myDocument);
    // Only the log line is masked; the caller gets the full text. The masking parses the text anew
    // and works on its own tree, so it cannot alter what is returned.
    qDebug().noquote() << "KpOrderVARNXMLBuilder::buildAll --- DEBUG: order document (redacted):\n"
                              + redactedText(text);
    return text;
}

// Writes the payment part as a document of its own, with payment directly below the document node.
// The flag is raised just for the inner call and lowered again, so a later buildAll does not run
// with it set. Since newDocument replaces myDocument, this must not be called while another build
// is under way.
QString KpOrderVARNXMLBuilder::buildPayment()
{
    newDocument();
    myWithCardSecrets = true;
    buildPayment(myDocument);
    myWithCardSecrets = false;
    return xmlDocumentText(myDocument);
}

QDomNode KpOrderVARNXMLBuilder::buildOrder()
{
    QDomElement root = buildElement(myDocument, QStringLiteral("varn_order_xml"));
    // The namespace is set as a plain attribute, and the elements are created without one. They
    // belong to the namespace only once the text is parsed by a namespace-aware reader.
    addAttribute(root, QStringLiteral("xmlns"), myNamespaceURI);
    buildProtocolVersion(root);
    buildReceived(root);
    buildOrder(root);
    return root;
}

QDomNode KpOrderVARNXMLBuilder::buildProtocolVersion(QDomNode parent)
{
    return buildNamedID(parent, QStringLiteral("protocol_version"), QStringLiteral("02010200"),
                        revisionLine());
}

QDomNode KpOrderVARNXMLBuilder::buildReceived(QDomNode parent)
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    QDomElement received = buildElement(parent, QStringLiteral("received"));
    // Exactly one node is written, hence the fixed position 1. Its vendor section comes from the
    // same function as the one in the order element, so the two agree.
    QDomElement node = buildElement(received, QStringLiteral("node"));
    buildElement(node, QStringLiteral("position"), QStringLiteral("1"));

    QDomElement program = buildElement(node, QStringLiteral("program"));
    buildNamedID(program, QStringLiteral("client"), QStringLiteral("2"), QStringLiteral("Lumora"));
    buildNamedID(program, QStringLiteral("version"), KpApplicationConfig::version6(),
                 KpApplicationConfig::version());
    buildNamedID(program, QStringLiteral("platform"), platformID(), platformName());
    buildNamedID(program, QStringLiteral("distribution"), config->distribution(), QString());
    buildNamedID(program, QStringLiteral("sub_distribution"), config->subDistribution(),
                 QString());
    // This protocol version belongs to the program entry and is separate from the one
    // buildProtocolVersion puts below the root: 02010000 here, 02010200 there. Changing one does
    // not change the other.
    buildNamedID(program, QStringLiteral("protocol_version"), QStringLiteral("02010000"),
                 QString());

    buildNamedID(node, QStringLiteral("transfer_type"), QStringLiteral("file"), QString());
    buildVendor(node);
    buildElement(node, QStringLiteral("received_timestamp"), myCreationTime);
    return received;
}

// The order of these calls is the order of the elements in the document, so moving a call changes
// the output. Notes, partner and vouchers may add nothing at all.
QDomNode KpOrderVARNXMLBuilder::buildOrder(QDomNode parent)
{
    QDomElement order = buildElement(parent, QStringLiteral("order"));
    buildProperties(order);
    buildNotes(order);
    buildVendor(order);
    buildPartner(order);
    buildBuyer(order);
    buildPayment(order);
    buildDeliveries(order);
    buildAttributes(order);
    buildOrderLinesAndFiles(order);
    buildVouchers(order);
    buildPrice(order);
    return order;
}

QDomNode KpOrderVARNXMLBuilder::buildVendor(QDomNode parent)
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    QDomElement vendor = buildElement(parent, QStringLiteral("vendor"));
    // Only the two account identifiers are reduced to Latin-1; language and country are written
    // unchanged. The country comes from KpConfig, the other values from the application
    // configuration.
    buildNamedID(vendor, QStringLiteral("customer"), latin1(config->keyAccountCustomer()),
                 QString());
    buildNamedID(vendor, QStringLiteral("keyaccount"), latin1(config->keyAccount()), QString());
    buildElement(vendor, QStringLiteral("language"), config->language());
    buildElement(vendor, QStringLiteral("country"), KpConfig::instance()->country());
    return vendor;
}

QDomNode KpOrderVARNXMLBuilder::buildProperties(QDomNode parent)
{
    QDomElement properties = buildElement(parent, QStringLiteral("properties"));
    // Only the ID and the name depend on the order; type, service, priority and input channel are
    // the same in every document.
    buildElement(properties, QStringLiteral("order_id"), myOrder->VARNID());
    buildElement(properties, QStringLiteral("name"), myOrder->orderName());
    buildElement(properties, QStringLiteral("type"), QStringLiteral("production"));
    buildElement(properties, QStringLiteral("service"), QStringLiteral("image"));
    buildElement(properties, QStringLiteral("created_timestamp"), myCreationTime);
    buildElement(properties, QStringLiteral("priority"), QStringLiteral("5"));
    buildElement(properties, QStringLiteral("inputchannel"), QStringLiteral("online"));
    return properties;
}

void KpOrderVARNXMLBuilder::buildNotes(QDomNode parent)
{
    const QStringList names = myOrder->getNoteNames();
    if (names.isEmpty())
        return;
    // The note names become element names, so only these three are let through. With notes
    // "general" and "gift", the first is written and the second is merely logged.
    static const QStringList known = { QStringLiteral("general"), QStringLiteral("production"),
                                       QStringLiteral("shipment") };
    // The element is created detached and joined to the parent only if it got children. Asking for
    // children, rather than counting names, also covers a known note whose text is "#", which
    // buildElement leaves out.
    QDomElement notes = myDocument.createElement(QStringLiteral("notes"));
    for (const QString& name : names) {
        if (!known.contains(name)) {
            qDebug().noquote() << "KpOrderVARNXMLBuilder::buildNotes -- unknown note name: " + name;
            continue;
        }
        buildElement(notes, name, myOrder->noteText(name));
    }
    if (notes.hasChildNodes())
        parent.appendChild(notes);
}

QDomNode KpOrderVARNXMLBuilder::buildPartner(QDomNode parent)
{
    const QString partner = KpApplicationConfig::instance()->partnerID();
    // Without a partner ID no element is written and a null node is returned.
    if (partner.isEmpty())
        return QDomNode();
    return buildNamedID(parent, QStringLiteral("partner"), partner, QString());
}

QDomNode KpOrderVARNXMLBuilder::buildAttributes(QDomNode parent)
{
    QDomElement attributes = buildElement(parent, QStringLiteral("attributes"));
    buildElement(attributes, QStringLiteral("optimize"),
                 myOrder->optimize() ? QStringLiteral("1") : QStringLiteral("0"));
    // The two attributes differ in form: optimize is always present as "1" or "0", whereas icc
    // appears only when it is on.
    if (KpApplicationConfig::instance()->useICC())
        buildElement(attributes, QStringLiteral("icc"), QStringLiteral("1"));
    return attributes;
}

QDomNode KpOrderVARNXMLBuilder::buildVouchers(QDomNode parent)
{
    const QStringList codes = myOrder->vouchers();
    if (codes.isEmpty())
        return QDomNode();
    QDomElement vouchers = buildElement(parent, QStringLiteral("vouchers"));
    // Codes are written in the order's sequence, one element each, and a code that occurs twice is
    // written twice.
    for (const QString& code : codes)
        buildElement(vouchers, QStringLiteral("voucher"), code);
    return vouchers;
}

// --- redaction ----------------------------------------------------------------------------

namespace {

void setText(QDomElement element, const QString& text)
{
    // All old children go first; otherwise the original text would remain next to the new one.
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(element.ownerDocument().createTextNode(text));
}

// Separators are dropped before counting, so "12-34 56" with a count of 4 gives "3456" rather than
// "4 56".
QString lastDigits(const QString& text, int count)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits.right(count);
}

// Replaces every non-empty text below the node by "***".
void maskTexts(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection()) {
            // Blank texts are left alone, so the log still shows which fields were empty. The
            // value is changed in place, which keeps the walk along the siblings valid.
            if (!child.nodeValue().trimmed().isEmpty())
                child.setNodeValue(QStringLiteral("***"));
        } else {
            maskTexts(child);
        }
    }
}

void redactElements(QDomDocument document, const QString& name,
                    const std::function<void(QDomElement)>& action)
{
    // The node list is live and shrinks when an action removes an element, so the matches are
    // copied before any action runs. Looping over the list directly would skip entries: after
    // removing the first of three, the second moves to index 0 while the loop goes on to index 1.
    const QDomNodeList found = document.elementsByTagName(name);
    QList<QDomElement> elements;
    for (int i = 0; i < found.count(); ++i)
        elements << found.at(i).toElement();
    for (QDomElement element : elements)
        action(element);
}

} // namespace

QDomDocument KpOrderVARNXMLBuilder::redacted(const QDomDocument& document)
{
    // A QDomDocument is a handle too, so plain assignment would share the tree and the masking
    // would change the caller's document. The deep clone keeps the two apart.
    QDomDocument copy = document.cloneNode(true).toDocument();
    redactElements(copy, QStringLiteral("cardnumber"), [](QDomElement element) {
        // The digits are read before setText clears the element: "1234 5678" becomes "****5678".
        // Account numbers below keep two digits instead of four.
        setText(element, QStringLiteral("****") + lastDigits(element.text(), 4));
    });
    redactElements(copy, QStringLiteral("accountnumber"), [](QDomElement element) {
        setText(element, QStringLiteral("****") + lastDigits(element.text(), 2));
    });
    // These elements are removed whole instead of masked, so the log does not even show that they
    // were present.
    for (const QString& name : { QStringLiteral("cvn"), QStringLiteral("password"),
                                 QStringLiteral("password_clear") })
        redactElements(copy, name, [](QDomElement element) {
            element.parentNode().removeChild(element);
        });
    // Who the customer is and where the customer lives stays out of the log as well: the
    // address records, the names of card and account owners and the customer's notes keep
    // their elements, each text is replaced.
    for (const QString& name : { QStringLiteral("buyer"), QStringLiteral("recipient"),
                                 QStringLiteral("cardowner"), QStringLiteral("accountowner"),
                                 QStringLiteral("bankname"), QStringLiteral("notes") })
        redactElements(copy, name, [](QDomElement element) { maskTexts(element); });
    return copy;
}

QString KpOrderVARNXMLBuilder::redactedText(const QString& document)
{
    QDomDocument parsed;
    // Text that cannot be parsed cannot be masked by element, so only its length is reported.
    // Otherwise the result is indented anew by one space per level, and its layout can differ from
    // the document's.
    if (!parsed.setContent(document))
        return QStringLiteral("(%1 characters, not shown)").arg(document.size());
    return redacted(parsed).toString(1);
}
