#ifndef KPWIZPAGEORDERVOUCHER_H
#define KPWIZPAGEORDERVOUCHER_H

#include "KpWizPageOrder.h"

// One to ten fields for voucher codes ("number" of the page element); every change goes
// straight into the cart's voucher slot of that field.  The fields show the cart's codes when
// the page is built; slots beyond the fields are emptied, so no hidden code is sent.  The
// codes are checked with the order server when the offer is prepared.
class KpWizPageOrderVoucher : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderVoucher(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderVoucher();
    ~KpWizPageOrderVoucher() override;

    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    // The number of fields the content shows: "number" clamped to 1 to 10.
    int fieldCount() const;

private:
    int myVoucherCount = 1;
};

#endif // KPWIZPAGEORDERVOUCHER_H
