/*
 * Builds a modal question showing two pictures, one already in the cart and one to be added, and
 * records the answer. Add and Don't add set their public flag and go through storeDecision(),
 * which writes the choice to KpConfig and closes with accept(). Cancel sets its flag and closes
 * with reject(), leaving KpConfig alone. The exec() result therefore does not tell Add from Don't
 * add; that takes the flags. An answer policy shared by all instances can press a button in place
 * of the user.
 */
#include "KpImageConflictDialog.h"

#include "KpConfig.h"
#include "KpTR.h"

#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// The function-local static is created on first use, so setAnswerPolicy() may be called before a
// dialog exists. It starts empty, which exec() reads as "no policy".
KpImageConflictDialog::AnswerPolicy& policy()
{
    static KpImageConflictDialog::AnswerPolicy thePolicy;
    return thePolicy;
}

QLabel* centredLabel(QWidget* parent)
{
    QLabel* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

KpImageConflictDialog::KpImageConflictDialog(const QPixmap& inCart, const QPixmap& toAdd,
                                             int furtherConflicts, QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    QVBoxLayout* layout = new QVBoxLayout(this);

    QLabel* first = centredLabel(this);
    first->setText(KpTR::TRANSLATE(tr("Picture already in shopping cart:"),
                                   tr("@Bild bereits im Warenkorb:")));
    layout->addWidget(first);
    QLabel* firstPixmap = centredLabel(this);
    firstPixmap->setPixmap(inCart);
    layout->addWidget(firstPixmap);
    layout->addStretch();

    QLabel* second = centredLabel(this);
    second->setText(KpTR::TRANSLATE(tr("You want to add this picture:"),
                                    tr("@Das wollen Sie hinzufügen:")));
    layout->addWidget(second);
    QLabel* secondPixmap = centredLabel(this);
    secondPixmap->setPixmap(toAdd);
    layout->addWidget(secondPixmap);
    layout->addStretch();

    // The number replaces %1 after the language is chosen, so both texts must keep the
    // placeholder. With furtherConflicts 3 the English label reads "Same for the next 3
    // conflicts".
    checkForAll = new QCheckBox(KpTR::TRANSLATE(tr("Same for the next %1 conflicts"),
                                                tr("@Vorgang für die nächsten %1 Konflikte "
                                                   "durchführen"))
                                    .arg(furtherConflicts),
                                this);
    layout->addWidget(checkForAll);
    askAgain = new QCheckBox(KpTR::TRANSLATE(tr("Do not ask again"), tr("@Nicht erneut nachfragen")),
                             this);
    layout->addWidget(askAgain);

    QDialogButtonBox* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    cancelBtn = buttons->addButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")),
                                   QDialogButtonBox::RejectRole);
    addBtn = buttons->addButton(KpTR::TRANSLATE(tr("Add"), tr("@Hinzufügen")),
                                QDialogButtonBox::AcceptRole);
    dontAddBtn = buttons->addButton(KpTR::TRANSLATE(tr("Don't add"), tr("@Nicht hinzufügen")),
                                    QDialogButtonBox::DestructiveRole);
    layout->addWidget(buttons);

    // The button box's own accepted/rejected signals are not used: every button records
    // itself and closes the dialog.
    connect(addBtn, &QPushButton::clicked, this, &KpImageConflictDialog::acceptClicked);
    connect(dontAddBtn, &QPushButton::clicked, this, &KpImageConflictDialog::notAcceptClicked);
    connect(cancelBtn, &QPushButton::clicked, this, &KpImageConflictDialog::cancelClicked);
}

bool KpImageConflictDialog::isCheckForAll() const
{
    return checkForAll->isChecked();
}

bool KpImageConflictDialog::isAskAgain() const
{
    return askAgain->isChecked();
}

// Passing an empty function turns the automatic answering off again.
void KpImageConflictDialog::setAnswerPolicy(AnswerPolicy answer)
{
    policy() = std::move(answer);
}

int KpImageConflictDialog::exec()
{
    if (policy()) {
        // A zero timer fires only once an event loop runs, here the one inside QDialog::exec()
        // below, so the policy meets a dialog that is already open. With this as context, the call
        // is dropped if the dialog is destroyed first. The reject() branch leaves all three flags
        // false.
        QTimer::singleShot(0, this, [this]() {
            QPushButton* button = policy()(this);
            if (button)
                button->click();
            else
                reject();
        });
    }
    return QDialog::exec();
}

void KpImageConflictDialog::acceptClicked()
{
    KpConfig::instance()->setAddSimpleOrderDoubleImage(true);
    acceptPressed = true;
    storeDecision(true);
}

void KpImageConflictDialog::notAcceptClicked()
{
    notAcceptPressed = true;
    storeDecision(false);
}

// Nothing is saved on this path, so a ticked "Do not ask again" has no effect when the user
// cancels.
void KpImageConflictDialog::cancelClicked()
{
    cancelPressed = true;
    reject();
}

void KpImageConflictDialog::storeDecision(bool add)
{
    KpConfig::instance()->setAddSimpleOrderDoubleImage(add);
    // Ticking the box turns the warning off; leaving it unticked does not touch the setting, so
    // nothing here turns the warning back on.
    if (askAgain->isChecked())
        KpConfig::instance()->setWarnSimpleOrderDoubleImage(false);
    accept();
}
