/*
 * Lets the customer choose a store and writes the choice into the cart. The outlet widget is the
 * page's whole content and holds the selection; its signal has isComplete() asked again, and
 * validate() reads the same text.
 */
#include "KpWizPageOrderOutlet.h"

#include <QtCore/QDebug>

#include "KpOrder.h"
#include "KpOutletWidget.h"
#include "KpWizardOrderNet.h"

KpWizPageOrderOutlet::KpWizPageOrderOutlet(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderOutlet::KpWizPageOrderOutlet() = default;

KpWizPageOrderOutlet::~KpWizPageOrderOutlet() = default;

KpWizPageOrder* KpWizPageOrderOutlet::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderOutlet(element, parent);
}

QWidget* KpWizPageOrderOutlet::createContentWidget()
{
    myOutletWidget = new KpOutletWidget(nullptr);
    connect(myOutletWidget, &KpOutletWidget::selectionChanged, this, &KpWizPageOwn::completeChanged);
    return myOutletWidget;
}

bool KpWizPageOrderOutlet::isComplete() const
{
    if (!myOutletWidget) {
        qDebug() << "KpWizPageOrderOutlet::isComplete -- myOutletWidget has not been set";
        return false;
    }
    // The selected text itself is the test, and validate() passes that same text to the cart.
    return !myOutletWidget->currentText().isEmpty();
}

qint8 KpWizPageOrderOutlet::validate()
{
    if (KpOrder* cart = order()) {
        // Store and delivery method are set together, so that the cart does not keep a delivery
        // method from an earlier choice.
        cart->setStore(myOutletWidget ? myOutletWidget->currentText() : QString());
        cart->setReceiveHow(KpDeliveryMethods::OUTLET);
    }
    return 2;
}

qint8 KpWizPageOrderOutlet::confirmReady()
{
    return wizardOrderNet() ? 2 : 0;
}
