/*
 * Takes a customer number, checks it against a pattern from the page's element and writes it into
 * the cart's customer. The constructor compiles the pattern, isComplete() applies it at each
 * change of the text, and validate() stores the number without testing it again, so it relies on
 * isComplete() having been true.
 */
#include "KpWizPageOrderLoginByID.h"

#include <QtCore/QDebug>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpOrder.h"
#include "KpTR.h"

KpWizPageOrderLoginByID::KpWizPageOrderLoginByID(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent),
      myIdMask(QRegularExpression::anchoredPattern(element.attribute(QStringLiteral("id_mask"), QString())))
{
    // A broken mask is only reported here; isComplete() then accepts no number at all.
    if (!myIdMask.isValid())
        qWarning().noquote() << "KpWizPageOrderLoginByID --- WARNING: the id_mask of the page of step"
                             << element.step() << "is not a valid regular expression.";
}

KpWizPageOrderLoginByID::KpWizPageOrderLoginByID() = default;

KpWizPageOrderLoginByID::~KpWizPageOrderLoginByID() = default;

KpWizPageOrder* KpWizPageOrderLoginByID::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderLoginByID(element, parent);
}

QString KpWizPageOrderLoginByID::loginId() const
{
    return myNumberEdit ? myNumberEdit->text() : QString();
}

QWidget* KpWizPageOrderLoginByID::createContentWidget()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* row = new QHBoxLayout;
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(2);
    row->addWidget(new QLabel(KpTR::TRANSLATE(tr("Customer number:"), tr("@Kundennummer:")), content));
    myNumberEdit = new KpLineEdit(content);
    connect(myNumberEdit, &QLineEdit::textChanged, this, &KpWizPageOwn::completeChanged);
    row->addWidget(myNumberEdit);
    return content;
}

bool KpWizPageOrderLoginByID::isComplete() const
{
    const bool matched = myIdMask.isValid() && myIdMask.match(loginId()).hasMatch();
    // The mark on the editor follows the same result that is returned, so the two cannot differ.
    if (myNumberEdit)
        myNumberEdit->setLegal(matched);
    return matched;
}

qint8 KpWizPageOrderLoginByID::validate()
{
    KpOrder* cart = order();
    if (KpCustomer* customer = cart ? cart->customer() : nullptr) {
        // The number stands in for the name too: after typing 12345, last name, first name and
        // user id all read 12345.
        for (const char* key : { "lastname", "firstname", "userid" })
            customer->set(QLatin1String(key), loginId());
    }
    // The payment is set even when the cart has no customer.
    if (cart)
        cart->setPayment(KpOrder::PICKUP);
    return 2;
}
