/*
 * Shows a centred column of voucher fields tied directly to the cart. Building the content already
 * changes the cart: slots without a field are emptied first, then each field is loaded from its
 * slot and connected to it. From then on every edit passes through a relay that carries the slot
 * number, so there is no separate save step when the page is left.
 */
#include "KpWizPageOrderVoucher.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "KpLineEdit.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpSignalHelper.h"
#include "KpTR.h"

KpWizPageOrderVoucher::KpWizPageOrderVoucher(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent), myVoucherCount(element.attributeToInt(QStringLiteral("number"), 1))
{
}

KpWizPageOrderVoucher::KpWizPageOrderVoucher() = default;

KpWizPageOrderVoucher::~KpWizPageOrderVoucher() = default;

KpWizPageOrder* KpWizPageOrderVoucher::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderVoucher(element, parent);
}

int KpWizPageOrderVoucher::fieldCount() const
{
    // A configured 0 or negative number gives 1 field, and 25 gives 10, which keeps every index
    // within the slots 0 to 9 used below.
    return qBound(1, myVoucherCount, 10);
}

QWidget* KpWizPageOrderVoucher::createContentWidget()
{
    auto* frame = new QFrame;
    auto* grid = new QGridLayout(frame);
    grid->setSpacing(5);
    // Column 2, which holds the fields, gets no stretch, so the four outer columns share the spare
    // width and keep it in the middle.
    for (int column : { 0, 1, 3, 4 })
        grid->setColumnStretch(column, 1);
    grid->setRowStretch(0, 10);
    grid->setRowMinimumHeight(2, 6);
    grid->setRowStretch(4, 20);
    const int n = fieldCount();
    auto* label = new QLabel(
        n >= 2 ? KpTR::TRANSLATE(tr("<qt><center>Enter your vouchers here:</center></qt>"),
                                 tr("@<qt><center>Falls Sie Gutscheine haben, k&ouml;nnen Sie diese hier "
                                    "eingeben:</center></qt>"))
               : KpTR::TRANSLATE(tr("<qt><center>Enter your voucher here:</center></qt>"),
                                 tr("@<qt><center>Falls Sie einen Gutschein haben, k&ouml;nnen Sie diesen hier "
                                    "eingeben:</center></qt>")),
        frame);
    grid->addWidget(label, 1, 1, 1, 3);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(6);
    grid->addLayout(box, 3, 2);
    // Without an order of its own the page works on the shared cart; the same pointer then serves
    // the clearing, the loading and the connections.
    KpOrder* cart = order();
    if (!cart)
        cart = KpOrder::instance();
    // Codes the customer cannot see must not be sent.
    for (int slot = n; slot < 10; ++slot)
        cart->setVoucher(slot, QString());
    // With 3 fields, slots 0 to 2 are shown here, while 3 to 9 were emptied above.
    for (int i = 0; i < n; ++i) {
        auto* field = new KpLineEdit(frame, nullptr, nullptr);
        if (myFactory)
            myFactory->makeActiveBaseColorWhite(field);
        field->setLineEditCharWidth(20);
        // The text is set before the signals are connected, so loading a code does not write it
        // back to the cart.
        field->setText(cart->voucher(i));
        box->addWidget(field, 4);
        // textChanged carries only the text, while setVoucher needs the slot too; the relay is
        // built with the index i for that. As a child of the frame it is deleted together with the
        // fields.
        auto* relay = new KpSignalHelper(i);
        relay->setParent(frame);
        connect(field, &QLineEdit::textChanged, relay, &KpSignalHelper::map);
        connect(relay, &KpSignalHelper::mapped, cart, &KpOrder::setVoucher);
    }
    return frame;
}
