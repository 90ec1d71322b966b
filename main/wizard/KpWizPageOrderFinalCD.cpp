#include "KpWizPageOrderFinalCD.h"

#include "KpCDBurnRun.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpWizardOrderCD.h"

KpWizPageOrderFinalCD::KpWizPageOrderFinalCD(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderDisplayText(element, parent)
{
    setTextFileName(element.attribute(QStringLiteral("textFile"), QStringLiteral("cdsend2.txt")));
}

KpWizPageOrderFinalCD::KpWizPageOrderFinalCD() = default;

KpWizPageOrderFinalCD::~KpWizPageOrderFinalCD() = default;

KpWizPageOrder* KpWizPageOrderFinalCD::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderFinalCD(element, parent);
}

QWidget* KpWizPageOrderFinalCD::createContentWidget()
{
    return createTextScreen("finalCDScreen", "finalCDTextLabel");
}

QString KpWizPageOrderFinalCD::createText()
{
    KpWizardOrderCD* cd = wizardOrderCD();
    const QString imagePath = cd ? cd->finalImagePath() : QString();
    const QString address = textFileName().isEmpty() ? QString() : readTextFile(textFileName());
    // How the order is paid, and how much: a CD order may choose no payment on a page of its own.
    return KpCDBurnRun::finalText(imagePath, address, false, paymentText());
}

QString KpWizPageOrderFinalCD::paymentText() const
{
    KpOrder* cart = order();
    if (!cart)
        return QString();
    const QString name = KpWizPageOrderReceiveSelection::paymentName(cart->payment());
    if (name.isEmpty())
        return QString();
    const QString amount = KpWizPageOrderReceiveSelection::priceText(cart->totalPrice(false) + cart->transferFee());
    if (cart->payment() == KpOrder::CASHINADVANCE)
        return KpTR::TRANSLATE(tr("<b>Payment: cash in advance.</b> Please pay %1 in advance.<p>"),
                               tr("@<b>Zahlungsart: Vorkasse.</b> Bitte zahlen Sie %1 im Voraus.<p>"))
            .arg(amount);
    return KpTR::TRANSLATE(tr("<b>Payment:</b> %1, %2.<p>"), tr("@<b>Zahlungsart:</b> %1, %2.<p>"))
        .arg(name, amount);
}
