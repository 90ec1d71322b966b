/*
 * Builds the bank account form, has the payment authorised and, if the customer wishes, saves the
 * data. The base class moves the values between form and record; this page adds the check box and
 * decides in validate() what becomes of the data afterwards.
 */
#include "KpWizPageOrderPaymentDebit.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "KpCustomer.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

KpWizPageOrderPaymentDebit::KpWizPageOrderPaymentDebit(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderPayment(element, parent)
{
}

KpWizPageOrderPaymentDebit::KpWizPageOrderPaymentDebit() = default;

KpWizPageOrderPaymentDebit::~KpWizPageOrderPaymentDebit() = default;

KpWizPageOrder* KpWizPageOrderPaymentDebit::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderPaymentDebit(element, parent);
}

bool KpWizPageOrderPaymentDebit::isComplete() const
{
    return KpCustomer::mustFieldsOnScreenAreFilled(this);
}

qint8 KpWizPageOrderPaymentDebit::validate()
{
    // Comes first because authorize() copies the form into the record, which the steps below then
    // mark or save.
    const qint8 answer = authorize(QT_TR_NOOP("Checking account data ..."), QT_TR_NOOP("@Überprüfen der Bankangaben ..."));
    // Found by its object name, so the name here and in createContentWidget() must stay the same.
    // Without the box the data count as not to be kept.
    auto* save = findChild<QCheckBox*>(QStringLiteral("saveBankAccountData"));
    KpCustomer* customer = wizardOrder() ? wizardOrder()->customer() : nullptr;
    // The record holds the typed bank data now; unless the customer asked to keep them, the
    // wizard forgets them when it ends.
    if (customer)
        customer->tookFrom(this, save && save->isChecked());
    // Placed after tookFrom(), so that data of a refused payment are marked too. Offline,
    // authorize() answers 2 without any check, hence the second condition: nothing is saved then.
    if (answer != 2 || !wizardOrderNet())
        return answer;
    // Reached only after the server has authorised the payment. A ticked box with a refused
    // payment saves nothing.
    if (save && save->isChecked() && customer)
        customer->save(2);
    return answer;
}

QWidget* KpWizPageOrderPaymentDebit::createContentWidget()
{
    auto* frame = new QFrame;
    auto* grid = new QGridLayout(frame);
    grid->setSpacing(5);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(6, 1);
    auto* intro = new QLabel(
        KpTR::TRANSLATE(tr("<qt>Please enter your bank details.<br>The data will be transfered via an encrypted "
                           "connection.</qt>'"),
                        tr("@<qt>Bitte geben Sie Ihre Bankverbindung ein.<br>Die Daten werden über eine "
                           "verschlüsselte Verbindung übertragen und nicht an Dritte weitergegeben.</qt>")),
        frame);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 1, 1, 5, Qt::AlignVCenter);
    const QStringList fields = { QStringLiteral("accountowner"), QStringLiteral("account"),
                                 QStringLiteral("bankleitzahl"), QStringLiteral("bankname") };
    // The four fields take rows 1 to 4 and the check box sits in row 5; a further field would need
    // the box and the stretching row 6 moved down.
    for (int i = 0; i < fields.size(); ++i)
        createInputLineByCustomer(frame, fields.at(i), nullptr, grid, i + 1, 1, false, false, QString(), QString(),
                                  true);
    auto* save = new QCheckBox(KpTR::TRANSLATE(tr("Save data"), tr("@Bankverbindung speichern")), frame);
    save->setObjectName(QStringLiteral("saveBankAccountData"));
    // Keeping the bank data is something the customer has to choose.
    save->setChecked(false);
    grid->addWidget(save, 5, 1, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    // Runs once the editors exist, since the record's values are matched to them by name.
    fillScreen(frame);
    return frame;
}
