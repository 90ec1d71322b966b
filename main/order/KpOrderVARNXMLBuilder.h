#ifndef KPORDERVARNXMLBUILDER_H
#define KPORDERVARNXMLBUILDER_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

#include "KpOrderOutputBuilder.h"

class KpAbstractProduct;
class KpCustomer;
class KpOrderItem;
class KpOrderVARNXMLDecoder;
class KpProductPluginInterface;

// Writes the order XML document of one cart: the one description of an order that the lab
// receives, over the order server or on the CD. Create it on the stack for one call.
//
// Every section is a virtual operation, so a derived writer can replace one of them.
// buildAll refuses (null text, errorText() set) when the cart cannot be ordered as it is: a
// line whose product or product-editor plug-in is missing, or a negative amount.
//
// The document holds payment data and passwords: it is never written to the log. Debug
// output about it goes through redactedText(), which also masks the customer's names, addresses,
// contact data and notes.  The card number and the card check number
// stand only in the payment document of the authorisation (buildPayment()): the order
// document, which also goes with every cost question and onto the CD, carries their elements
// empty.
class KpOrderVARNXMLBuilder : public KpOrderOutputBuilder
{
    Q_OBJECT

public:
    explicit KpOrderVARNXMLBuilder(KpOrder* order);
    ~KpOrderVARNXMLBuilder() override;

    // The whole order document; a null text when the order cannot be written (errorText()).
    QString buildAll() override;
    // The payment document of the payment authorisation: the declaration and `payment`.
    QString buildPayment() override;

    // --- sections --------------------------------------------------------------------------
    virtual QDomNode buildOrder();
    virtual QDomNode buildProtocolVersion(QDomNode parent);
    virtual QDomNode buildReceived(QDomNode parent);
    virtual QDomNode buildOrder(QDomNode parent);
    virtual QDomNode buildVendor(QDomNode parent);
    virtual QDomNode buildProperties(QDomNode parent);
    virtual QDomNode buildPartner(QDomNode parent);
    virtual QDomNode buildBuyer(QDomNode parent);
    virtual QDomNode buildPayment(QDomNode parent);
    virtual QDomNode buildDeliveries(QDomNode parent);
    virtual QDomNode buildAttributes(QDomNode parent);
    virtual QDomNode buildOrderLinesAndFiles(QDomNode parent);
    virtual QDomNode buildVouchers(QDomNode parent);
    virtual QDomNode buildPrice(QDomNode parent);
    virtual QDomNode buildFile(QDomNode parent, const QHash<QString, QString>& properties,
                               int position);
    virtual QDomNode buildCustomerAddress(QDomNode parent, const QString& name,
                                          KpCustomer* customer);
    virtual void buildNotes(QDomNode parent);

    // --- values ----------------------------------------------------------------------------
    // The decimal text of an amount in cents; "??.??" for a negative amount.
    static QString money(qint64 cents);
    // VAT contained in a gross amount at a rate in hundredths of a percent (truncated).
    static qint64 vatOf(qint64 gross, int rate);
    // The month and year elements of a card validity "M/YYYY".
    static void splitValidUntil(const QString& validUntil, QString& month, QString& year);
    // The namespace URI of the order document.
    static QString defaultNamespaceURI();
    // The revision line carried by the document's protocol version.
    static QString revisionLine();

    // The creation time (local, ISO 8601 with seconds) that every document of this writer
    // carries; taken at construction.
    QString creationTime() const { return myCreationTime; }
    void setCreationTime(const QString& time) { myCreationTime = time; }
    QString namespaceURI() const { return myNamespaceURI; }
    void setNamespaceURI(const QString& uri) { myNamespaceURI = uri; }
    // The platform identifier and label written into the document (default: the
    // configuration's "orderdocument_platform_id"/"..._name", else the running system's).
    void setPlatform(const QString& id, const QString& name);
    QString platformID() const;
    QString platformName() const;

    // Why the last buildAll refused; empty after a success.
    QString errorText() const { return myErrors.join(QLatin1Char('\n')); }
    bool hasError() const { return !myErrors.isEmpty(); }
    // What the customer is shown when the last buildAll refused: every reason (each line
    // named) and what to do about it, as rich text; empty after a success.  Every road that
    // orders (online, on CD, a re-order) shows this one text under refusalTitle().
    QString refusalText() const;
    static QString refusalTitle();
    // A re-order's lines against the price list in use, before any page of the order: false
    // when the lab no longer offers the product of a line; refusalText() then names each such
    // line and says what to do.  True for a cart that is no re-order.
    bool judgeReorderLines();

    // A copy of an order document fit for a log: card number as its last four digits, no
    // card check number, no passwords, bank account masked.
    static QString redactedText(const QString& document);
    static QDomDocument redacted(const QDomDocument& document);

    // The document of the last build.
    QDomDocument document() const { return myDocument; }
    // The line of the cart each file of the last build belongs to, by the file's name, as
    // messages name a line ("line 2 (10x15, product ID 101)"); the first line that names it.
    QHash<QString, QString> fileLines() const { return myFileLines; }
    // The sum that the order price states: the price of the cart's delivery kind and its goods
    // after rebates. It is what the customer pays, so a payment is authorised for it too.
    qint64 orderTotal() const;

protected:
    // Element rules of the order document.
    QDomElement buildElement(QDomNode parent, const QString& name);
    // A null value gives an empty element, exactly "#" gives none (a null element).
    QDomElement buildElement(QDomNode parent, const QString& name, const QString& value);
    QDomElement buildNamedID(QDomNode parent, const QString& name, const QString& id,
                             const QString& label);
    void addAttribute(QDomElement element, const QString& name, const QString& value);

    // The product-editor plug-in of a complex line (may install it first); null when it
    // cannot be loaded.
    virtual KpProductPluginInterface* loadPlugin(const QString& name, int version);

    // The order files of a line: for a picture line its optimised copy, for a complex line
    // what its plug-in names. False (error recorded) when the plug-in is missing.
    bool orderFilesOfLine(KpOrderItem* item, const KpAbstractProduct* product, int line,
                          QList<QHash<QString, QString>>& files);
    // Appends the price of a line (or of the order) to the parent.
    QDomNode buildMoney(QDomNode parent, qint64 gross);
    // What the customer can do about a refused line.
    enum class Advice { None, ProductGone, PluginMissing };
    // Records why the order cannot be written, and what the customer can do about it (each
    // piece of advice is shown once, however many lines need it, and speaks of one line or of
    // several as the box does).
    void addError(const QString& text, Advice advice = Advice::None);
    // The advice for that many lines of that kind.
    QString adviceText(Advice advice, int lines) const;
    // The text of a line for messages: its number in the cart and its product.
    static QString lineLabel(int line, KpOrderItem* item);

    QDomDocument myDocument;
    QString myCreationTime;

private:
    void newDocument();
    // Records each line of the earlier order whose product the price list no longer offers.
    void addReorderLineErrors(KpOrderVARNXMLDecoder* reorder);

    QString myNamespaceURI;
    QString myPlatformID;
    QString myPlatformName;
    QStringList myErrors;
    QHash<QString, QString> myFileLines;
    // The advice needed, in the order first needed, and how many lines need each.
    QList<Advice> myAdvice;
    QMap<Advice, int> myAdvisedLines;
    // True while the payment document is built: only then are card secrets written.
    bool myWithCardSecrets = false;
};

#endif // KPORDERVARNXMLBUILDER_H
