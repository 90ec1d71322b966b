#include "KpWizPageOrderInvoice.h"

#include <QtGui/QTextDocument>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpCheckBox.h"
#include "KpInfoWindow.h"
#include "KpMessageBox.h"
#include "KpTextPrinting.h"
#include "KpNetworking.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"
#include "KpUrlOpener.h"
#include "KpWizardOrderNet.h"

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpWizPageOrderInvoice", english),
                           QCoreApplication::translate("KpWizPageOrderInvoice", german));
}

QPushButton* button(const QString& text, QWidget* parent, const char* name)
{
    QPushButton* b = myFactory ? myFactory->createButton(text, parent, name) : new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// One step of the offer sequence: label and value, then events once.
void progressStep(QProgressDialog* progress, const char* english, const char* german, int value)
{
    progress->setLabelText(tr2(english, german));
    progress->setValue(value);
    QCoreApplication::processEvents();
}

QString price(int cents)
{
    return myFactory ? myFactory->priceNumber(cents) : QString::number(cents / 100.0, 'f', 2);
}

KpWizPageOrderInvoiceConfirm::FileChooser& fileChooser()
{
    static KpWizPageOrderInvoiceConfirm::FileChooser chooser;
    return chooser;
}

KpWizPageOrderInvoiceConfirm::PrinterChooser& printerChooser()
{
    static KpWizPageOrderInvoiceConfirm::PrinterChooser chooser;
    return chooser;
}

} // namespace

// ---- the document ---------------------------------------------------------------------------

KpWizPageOrderInvoice::KpWizPageOrderInvoice(bool offer, const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent), myOffer(offer)
{
}

KpWizPageOrderInvoice::KpWizPageOrderInvoice(bool offer) : myOffer(offer) {}

KpWizPageOrderInvoice::~KpWizPageOrderInvoice()
{
    // Made without a parent; the layout it was put into has reparented it to the content.
    if (myDisplay && !myDisplay->parent())
        delete myDisplay;
}

KpSafeTextBrowser* KpWizPageOrderInvoice::invoiceDisplay()
{
    if (!myDisplay) {
        myDisplay = new KpSafeTextBrowser(nullptr);
        myDisplay->setObjectName(QStringLiteral("invoiceDisplay"));
        myDisplay->setOpenLinks(false);
        myDisplay->setOpenExternalLinks(false);
        connect(myDisplay, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { KpUrlOpener::open(url); });
    }
    return myDisplay;
}

QString KpWizPageOrderInvoice::invoice() const
{
    KpOrder* cart = order();
    if (!cart)
        return QString();
    if (!wizardOrderNet())
        return QStringLiteral("<qt><h2>") + tr2(QT_TR_NOOP("Order Overview"), QT_TR_NOOP("@Bestellübersicht"))
            + QStringLiteral("</h2>") + cart->orderAsHTMLTable();
    QString text = cart->serverOrderData();
    if (myOffer) {
        text.remove(QStringLiteral("<!-- offer"));
        text.remove(QStringLiteral("offer -->"));
    } else {
        text.remove(QStringLiteral("<!-- invoice"));
        text.remove(QStringLiteral("invoice -->"));
        text.replace(QStringLiteral("###"), cart->invoiceNumber());
    }
    return text;
}

QString KpWizPageOrderInvoice::overviewStyleSheet()
{
    return QStringLiteral("th { text-align: left; padding: 2px 24px 4px 0px; } td { padding: 1px 24px 1px 0px; }");
}

void KpWizPageOrderInvoice::initialize()
{
    KpWizPageOrder::initialize();
    if (!wizardOrderNet())
        invoiceDisplay()->document()->setDefaultStyleSheet(overviewStyleSheet());
    invoiceDisplay()->setHtml(invoice());
}

// ---- the offer ------------------------------------------------------------------------------

KpWizPageOrderInvoiceOffer::KpWizPageOrderInvoiceOffer(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderInvoice(true, element, parent)
{
}

KpWizPageOrderInvoiceOffer::KpWizPageOrderInvoiceOffer() : KpWizPageOrderInvoice(true) {}

KpWizPageOrderInvoiceOffer::~KpWizPageOrderInvoiceOffer() = default;

KpWizPageOrder* KpWizPageOrderInvoiceOffer::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderInvoiceOffer(element, parent);
}

bool KpWizPageOrderInvoiceOffer::isComplete() const
{
    if (!myTermsBox)
        return true;
    const bool ticked = myTermsBox->isChecked();
    myTermsBox->setLegal(ticked);
    return ticked;
}

void KpWizPageOrderInvoiceOffer::initialize()
{
    KpWizPageOrderInvoice::initialize();
    if (myTermsBox) {
        myTermsBox->setChecked(false);
        emit completeChanged();
    }
}

QWidget* KpWizPageOrderInvoiceOffer::createContentWidget()
{
    auto* content = new QWidget;
    myLayout = new QVBoxLayout(content);
    myLayout->addWidget(invoiceDisplay());
    if (config().attributeToBool(QStringLiteral("must_confirm_agb"), true))
        myLayout->addWidget(createConfirmAGBWidget());
    return content;
}

QWidget* KpWizPageOrderInvoiceOffer::createConfirmAGBWidget()
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    myTermsBox = new KpCheckBox(KpTR::TRANSLATE(tr("I accept the terms and conditions."),
                                                tr("@Ich habe die AGB zur Kenntnis genommen und akzeptiere sie.")),
                                row);
    myTermsBox->setObjectName(QStringLiteral("acceptagb"));
    connect(myTermsBox, &QCheckBox::clicked, this, &KpWizPageOwn::completeChanged);
    box->addWidget(myTermsBox);
    box->addStretch(0);
    QPushButton* show = button(KpTR::TRANSLATE(tr("Show terms and conditions"), tr("@AGB Anzeigen")), row, "showagb");
    box->addWidget(show);
    auto* terms = new KpInfoWindow(wizard(), "infowindow_termsconditions");
    terms->setWindowTitle(KpTR::TRANSLATE(tr("Terms and conditions"), tr("@AGB")));
    terms->setContent(QStringLiteral("termsconditions"));
    if (!wizard())
        terms->setParent(row, terms->windowFlags());
    connect(show, &QPushButton::clicked, terms, &QDialog::exec);
    return row;
}

qint8 KpWizPageOrderInvoiceOffer::confirmReady()
{
    KpWizardOrderNet* net = wizardOrderNet();
    KpOrder* cart = order();
    if (!net || !cart)
        return 2;
    KpNetworking* networking = net->networking();
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(5));
    bool ok = true;
    if (KpApplicationConfig::instance()->shipmentBase() == QLatin1String("server")) {
        progressStep(progress.get(), QT_TR_NOOP("Updating shipping costs ..."),
                     QT_TR_NOOP("@Aktualisierung der Versandkosten ..."), 0);
        int fee = 0;
        double percent = 0.0;
        QString info;
        ok = networking->getShipmentCost(cart, &fee, &percent, &info);
        if (ok) {
            cart->setTransferFee(fee, false);
            cart->setTransferVATFee(fee * percent / (percent + 10000.0), false);
        }
    }
    if (ok && cart->hasRebateServerBased()) {
        progressStep(progress.get(), QT_TR_NOOP("Updating rebates ..."), QT_TR_NOOP("@Aktualisierung der Rabatte ..."), 1);
        int rebate = 0;
        double percent = 0.0;
        QString info;
        int valid = 0;
        ok = networking->getRebateCost(cart, &rebate, &percent, &info, &valid);
        if (ok) {
            cart->setTotalRebate(rebate, false);
            cart->setTotalRebateVAT(rebate * percent / (percent + 10000.0), false);
        }
    }
    if (ok) {
        progressStep(progress.get(), QT_TR_NOOP("Checking vouchers ..."), QT_TR_NOOP("@Überprüfen der Gutscheine ..."), 2);
        ok = networking->verifyVoucher(cart);
    }
    if (ok) {
        progressStep(progress.get(), QT_TR_NOOP("Checking order ..."), QT_TR_NOOP("@Überprüfen der Auftragsdaten ..."), 3);
        ok = networking->verifyPrice(cart);
    }
    if (ok) {
        progressStep(progress.get(), QT_TR_NOOP("Generating offer ..."), QT_TR_NOOP("@Generieren des Angebotes ..."), 4);
        ok = networking->getOrderInvoice(cart);
    }
    progress.reset();
    if (!ok)
        return 1;
    // A re-order has no lines of its own to price (its total here is 0): only the server's
    // price counts, and nothing differs.
    if (cart->warnOnPriceDifference() && cart->totalPrice(false) != cart->verifiedPrice()) {
        // Plain numbers: the text carries the currency itself.
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, KpTR::TRANSLATE(tr("Different price."), tr("@Abweichender Preis")),
            KpTR::TRANSLATE(
                tr("<qt>The server reports a different price for your order.<br>Program: %1 EUR <br>Server: %2 EUR<p>"
                   "Maybe you don´t have the newest prices or there is a sales discount.<br><br> The price is %3 "
                   "EUR</b><p>If you don´t agree with the new price you may cancel the order now.</qt>"),
                tr("@<qt>Vom Server wurde ein anderer Preis ermittelt als von diesem Programm.<br>Vom Programm "
                   "errechnet: %1 EUR<br>Vom Server errechnet: %2 EUR<p> Die Abweichung kann aufgrund von neueren "
                   "Preisinformationen, Rabattaktionen oder geänderten Gebühren entstehen.<p><b> Es gilt der vom "
                   "Server errechnete Preis von %3 EUR</b><p>Falls sie damit nicht einverstanden sind, brechen Sie "
                   "den Übertragungsvorgang jetzt ab.</qt>"))
                .arg(price(cart->totalPrice(false)), price(cart->verifiedPrice()), price(cart->verifiedPrice())),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    return 2;
}

// ---- the changed offer ----------------------------------------------------------------------

KpWizPageOrderInvoiceChanged::KpWizPageOrderInvoiceChanged(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderInvoiceOffer(element, parent)
{
}

KpWizPageOrderInvoiceChanged::KpWizPageOrderInvoiceChanged() = default;

KpWizPageOrderInvoiceChanged::~KpWizPageOrderInvoiceChanged() = default;

KpWizPageOrder* KpWizPageOrderInvoiceChanged::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderInvoiceChanged(element, parent);
}

qint8 KpWizPageOrderInvoiceChanged::confirmReady()
{
    KpWizardOrderNet* net = wizardOrderNet();
    KpOrder* cart = order();
    if (!net || !cart)
        return 2; // nothing to fetch: the page shows what the cart holds
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(3));
    progressStep(progress.get(), QT_TR_NOOP("Getting updated offer ..."), QT_TR_NOOP("@Aktualisiertes Angebot holen ..."),
                 1);
    // A failure shows the document the cart already holds; the wizard shows the error.
    net->networking()->getOrderInvoice(cart);
    return 2;
}

QWidget* KpWizPageOrderInvoiceChanged::createContentWidget()
{
    QWidget* content = KpWizPageOrderInvoiceOffer::createContentWidget();
    auto* label = new QLabel(KpTR::TRANSLATE(tr("Your order has changed its price information.\nYou still want to "
                                                "proceed with your order?"),
                                             tr("@Ihre Bestellung hat sich zwischenzeitlich preislich leider "
                                                "verändert.\nWollen Sie die Bestellung immer noch ausführen?")),
                             content);
    label->setObjectName(QStringLiteral("changedLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumSize(200, 150);
    myLayout->addWidget(label);
    return content;
}

// ---- the invoice ----------------------------------------------------------------------------

void KpWizPageOrderInvoiceConfirm::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void KpWizPageOrderInvoiceConfirm::setPrinterChooser(PrinterChooser chooser)
{
    printerChooser() = std::move(chooser);
}

KpWizPageOrderInvoiceConfirm::KpWizPageOrderInvoiceConfirm(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderInvoice(false, element, parent)
{
}

KpWizPageOrderInvoiceConfirm::KpWizPageOrderInvoiceConfirm() : KpWizPageOrderInvoice(false) {}

KpWizPageOrderInvoiceConfirm::~KpWizPageOrderInvoiceConfirm() = default;

KpWizPageOrder* KpWizPageOrderInvoiceConfirm::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderInvoiceConfirm(element, parent);
}

QWidget* KpWizPageOrderInvoiceConfirm::createContentWidget()
{
    if (wizardOrderNet() && progressType() != ProgressFinish)
        setProgressType(ProgressCommit);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(invoiceDisplay());
    if (config().attributeToBool(QStringLiteral("save_and_print"), true)) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(0);
        QPushButton* save = button(KpTR::TRANSLATE(tr("Save receipt"), tr("@Bon Sichern")), content, "savebon");
        connect(save, &QPushButton::clicked, this, &KpWizPageOrderInvoiceConfirm::saveInvoice);
        row->addWidget(save);
        QPushButton* print = button(KpTR::TRANSLATE(tr("Print receipt"), tr("@Bon Drucken")), content, "printbon");
        connect(print, &QPushButton::clicked, this, &KpWizPageOrderInvoiceConfirm::printInvoice);
        row->addWidget(print);
        layout->addLayout(row);
    }
    return content;
}

void KpWizPageOrderInvoiceConfirm::saveInvoice()
{
    const QString caption = KpTR::TRANSLATE(tr("Save receipt "), tr("@Speichern der Quittung"));
    const QString start =
        QDir::home().filePath(KpTR::TRANSLATE(tr("pictureorder.html"), tr("@Bildbestellung.html")));
    const QString filter = QStringLiteral("*.html");
    const QString path = fileChooser() ? fileChooser()(this, caption, start, filter)
                                       : QFileDialog::getSaveFileName(this, caption, start, filter);
    if (path.isEmpty())
        return;
    writeReceipt(path, invoice());
}

bool KpWizPageOrderInvoiceConfirm::writeReceipt(const QString& path, const QString& text)
{
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        QTextStream stream(&file);
        stream << text;
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    if (!written) {
        // The customer must not believe the receipt was kept.
        qWarning().noquote() << QStringLiteral("KpWizPageOrderInvoiceConfirm::writeReceipt --- WARNING: '%1' cannot "
                                               "be written: %2")
                                    .arg(path, file.errorString());
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, KpTR::TRANSLATE(tr("Receipt not saved."), tr("@Quittung nicht gespeichert.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("The file %1 cannot be written."), tr("@Die Datei %1 kann nicht geschrieben werden.")),
                QDir::toNativeSeparators(path)),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    return written;
}

void KpWizPageOrderInvoiceConfirm::printInvoice()
{
    if (!KpTextPrinting::printingAvailable())
        return;
    QPrinter printer(QPrinter::HighResolution);
    const QString title = KpTR::TRANSLATE(tr("Print receipt"), tr("@Bon Drucken"));
    bool accepted = false;
    if (printerChooser()) {
        accepted = printerChooser()(printer, this, title);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(title);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted)
        KpTextPrinting::printDocument(printer, invoiceDisplay());
}
