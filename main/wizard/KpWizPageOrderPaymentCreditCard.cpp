/*
 * Builds the credit card form and leaves the handling of its data to the base class. The editors
 * are tied to the customer record by field name, so fillScreen(), isComplete() and validate() need
 * no pointers to them.
 */
#include "KpWizPageOrderPaymentCreditCard.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "KpCustomer.h"
#include "KpTR.h"

KpWizPageOrderPaymentCreditCard::KpWizPageOrderPaymentCreditCard(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderPayment(element, parent)
{
}

KpWizPageOrderPaymentCreditCard::KpWizPageOrderPaymentCreditCard() = default;

KpWizPageOrderPaymentCreditCard::~KpWizPageOrderPaymentCreditCard() = default;

KpWizPageOrder* KpWizPageOrderPaymentCreditCard::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderPaymentCreditCard(element, parent);
}

bool KpWizPageOrderPaymentCreditCard::isComplete() const
{
    // Looks through the whole page for the fields, so it covers whatever createContentWidget() has
    // put there.
    return KpCustomer::mustFieldsOnScreenAreFilled(this);
}

qint8 KpWizPageOrderPaymentCreditCard::validate()
{
    // The answer of authorize() is passed on as it is; this page itself does not save the card
    // data.
    return authorize(QT_TR_NOOP("Checking credit card information ..."),
                     QT_TR_NOOP("@Überprüfen der Kreditkartendaten ..."));
}

QWidget* KpWizPageOrderPaymentCreditCard::createContentWidget()
{
    auto* frame = new QFrame;
    auto* grid = new QGridLayout(frame);
    grid->setSpacing(5);
    grid->setRowStretch(0, 1);
    // The empty rows 0 and 6 share the spare height and keep the fields together. The five fields
    // fill rows 1 to 5, so a sixth would land in the stretching row.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    auto* intro = new QLabel(
        KpTR::TRANSLATE(tr("<qt>Please enter your credit card information. Don't use white spaces. We'll send your "
                           "information via an encrypted connection.</qt>"),
                        tr("@<qt>Bitte geben Sie die Daten Ihrer Kreditkarte ein. Geben Sie keine Leerzeichen bei der "
                           "Kartennummer ein.<br><br> Die Daten werden über eine verschlüsselte  Verbindung übertragen "
                           "und nicht an Dritte weitergegeben.</qt>")),
        frame);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 6, Qt::AlignHCenter);
    const QStringList fields = { QStringLiteral("cardowner"), QStringLiteral("cardnumber"),
                                 QStringLiteral("validuntil"), QStringLiteral("cardtype"), QStringLiteral("cvn") };
    // Row 0 belongs to the introduction, hence i + 1: "cardowner" goes to row 1 and "cvn" to row
    // 5.
    for (int i = 0; i < fields.size(); ++i)
        createInputLineByCustomer(frame, fields.at(i), nullptr, grid, i + 1, 1, false, false, QString(), QString(),
                                  true);
    // Must follow the loop, because fillScreen() finds the editors by name and can fill only those
    // that exist. It is given the frame, which has no parent yet and so could not be found from
    // the page.
    fillScreen(frame);
    return frame;
}
