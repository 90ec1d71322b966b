#include "KpWizPageOrderPayment.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QProgressDialog>

#include <memory>

#include "KpCustomer.h"
#include "KpNetworking.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

KpWizPageOrderPayment::KpWizPageOrderPayment(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderPayment::KpWizPageOrderPayment() = default;

KpWizPageOrderPayment::~KpWizPageOrderPayment() = default;

void KpWizPageOrderPayment::fillScreen(QWidget* frame)
{
    KpWizardOrder* w = wizardOrder();
    KpCustomer* customer = w ? w->customer() : nullptr;
    if (!customer)
        return;
    // Only this page's own fields (card or bank) may come from the data stored on this
    // computer: the name, address and e-mail that earlier pages put into the record are this
    // order's customer and stay as they are.
    if (!customer->isLoaded()) {
        QStringList own;
        for (const QString& key : KpCustomer::myKeys()) {
            if (frame->findChild<QWidget*>(key + QLatin1String("Edit")))
                own << key;
        }
        customer->loadEmpty(own);
    }
    customer->copyToScreen(frame);
}

qint8 KpWizPageOrderPayment::authorize(const char* english, const char* german)
{
    KpWizardOrder* w = wizardOrder();
    if (KpCustomer* customer = w ? w->customer() : nullptr)
        customer->copyFromScreen(this);
    KpWizardOrderNet* net = wizardOrderNet();
    if (!net)
        return 2;
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(2));
    progress->setLabelText(KpTR::TRANSLATE(QCoreApplication::translate("KpWizPageOrderPayment", english),
                                           QCoreApplication::translate("KpWizPageOrderPayment", german)));
    progress->setValue(1);
    QCoreApplication::processEvents();
    QString address;
    QString transaction;
    const bool authorised = net->networking()->authorizePayment(order(), address, transaction);
    progress.reset();
    return authorised ? 2 : 1;
}
