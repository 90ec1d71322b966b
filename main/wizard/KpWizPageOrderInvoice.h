#ifndef KPWIZPAGEORDERINVOICE_H
#define KPWIZPAGEORDERINVOICE_H

#include "KpWizPageOrder.h"

#include <functional>

class KpCheckBox;
class KpSafeTextBrowser;
class QPrinter;
class QVBoxLayout;

// The base of the pages that show the order as a price document: in the online wizard the
// order server's document (its offer or its invoice section, which the server hides as HTML
// comments), in any other wizard an overview built from the cart.
class KpWizPageOrderInvoice : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderInvoice(bool offer, const KpWizConfigPage& element, QWidget* parent);
    explicit KpWizPageOrderInvoice(bool offer);
    ~KpWizPageOrderInvoice() override;

    // The document view, made on first use.  It loads nothing from outside the program and
    // opens only secure web links in the browser.
    KpSafeTextBrowser* invoiceDisplay();
    // The document text: the server's document with the offer section (offer pages) or the
    // invoice section with its number (confirm page) uncovered; offline the cart's overview.
    QString invoice() const;
    // Every entry shows the cart's current document.
    void initialize() override;
    // The look of the cart's overview table (both wizards): its columns set apart.
    static QString overviewStyleSheet();

protected:
    bool isOffer() const { return myOffer; }

private:
    KpSafeTextBrowser* myDisplay = nullptr;
    bool myOffer = true;
};

// The offer: before it is entered the order server is asked for shipping costs, rebates, the
// vouchers, the price check and the offer document; the customer must accept the terms and
// conditions on every entry.
class KpWizPageOrderInvoiceOffer : public KpWizPageOrderInvoice
{
    Q_OBJECT
public:
    KpWizPageOrderInvoiceOffer(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderInvoiceOffer();
    ~KpWizPageOrderInvoiceOffer() override;

    // Without a terms box: true; else whether it is ticked (marking it legal or not).
    bool isComplete() const override;
    // The server steps; 1 (stay) when one fails.
    qint8 confirmReady() override;
    // Unticks the terms box.
    void initialize() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
    // The terms row: check box and the button that shows the terms.
    virtual QWidget* createConfirmAGBWidget();

    KpCheckBox* termsBox() const { return myTermsBox; }

protected:
    QVBoxLayout* myLayout = nullptr;
    KpCheckBox* myTermsBox = nullptr;
};

// The offer fetched again after closing the order found its price changed; no way back.
class KpWizPageOrderInvoiceChanged : public KpWizPageOrderInvoiceOffer
{
    Q_OBJECT
public:
    KpWizPageOrderInvoiceChanged(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderInvoiceChanged();
    ~KpWizPageOrderInvoiceChanged() override;

    // Fetches the offer document again; always 2.
    qint8 confirmReady() override;
    QWidget* createContentWidget() override;
    bool canGoBackFromThisPage() const override { return false; }
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

// The invoice with its number, with buttons that save it as an HTML file or print it.
class KpWizPageOrderInvoiceConfirm : public KpWizPageOrderInvoice
{
    Q_OBJECT
public:
    // The save-file dialog (parent, caption, start file, filter) -> the chosen path or empty.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    // The print dialog (printer, parent, title) -> true when the user accepts.
    using PrinterChooser = std::function<bool(QPrinter&, QWidget*, const QString&)>;
    // Replace the dialogs (tests); empty: the standard dialogs.
    static void setFileChooser(FileChooser chooser);
    static void setPrinterChooser(PrinterChooser chooser);
    // Writes a receipt (both order wizards); every failure, also of a full disc, is told to the
    // customer in a warning box.  True when the file holds the whole text.
    static bool writeReceipt(const QString& path, const QString& text);

    KpWizPageOrderInvoiceConfirm(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderInvoiceConfirm();
    ~KpWizPageOrderInvoiceConfirm() override;

    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

public slots:
    void saveInvoice();
    void printInvoice();
};

#endif // KPWIZPAGEORDERINVOICE_H
