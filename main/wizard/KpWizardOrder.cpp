/*
 * Builds the order dialog from a configuration graph and routes between its pages by step number.
 * The constructor sets texts and size before the pages are added; addWizPageOrder enters their
 * steps in myStepMap, the sorted table that idOfStep and getPreviousPage search. nextId feeds the
 * step named by the shown page into that search. Whatever the result, done clears the order's
 * sensitive data before the dialog ends.
 */
#include "KpWizardOrder.h"

#include <QtCore/QDebug>
#include <QtWidgets/QPushButton>

#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpWizPageOrder.h"

// The cart is held by reference and used up to done, so it must outlive the wizard; the graph is
// kept as a member of its own.
KpWizardOrder::KpWizardOrder(KpOrder& cart, const KpWizConfig& graph, QWidget* parent,
                             Qt::WindowFlags flags)
    : KpWizardOwn(parent, flags), myCart(cart), myGraph(graph)
{
    setButtonText(BackText, KpTR::TRANSLATE(tr("Go Back"), tr("@Zurück")));
    setButtonText(ContinueText, KpTR::TRANSLATE(tr("Continue"), tr("@Fortfahren")));
    setButtonText(CommitText, KpTR::TRANSLATE(tr("Order"), tr("@Bestellen")));
    setButtonText(FinishText, KpTR::TRANSLATE(tr("Finish"), tr("@Fertig")));
    setButtonText(CancelText, KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")));
    // Without a graph the height is 620, giving a fixed window of 750 by 640.
    const int height = myGraph.isNull() ? 620 : myGraph.attributeToInt(QStringLiteral("height"), 620);
    setFixedSize(750, height + 20);
    if (!myGraph.isNull())
        addWizardsFromConfig(myGraph.firstPage());
    if (pageCount() == 0)
        qWarning() << "KpWizardOrder --- WARNING: the wizard has no page of a known type.";
    if (myFactory)
        myFactory->configureWizard(this);
    if (KpCustomer* c = customer())
        c->clearLoginInfo();
}

KpWizardOrder::~KpWizardOrder() = default;

// Runs for every result code, so a cancelled order is wiped just like a finished one. The customer
// may be null; the vouchers belong to the cart and are cleared regardless.
void KpWizardOrder::done(int result)
{
    if (KpCustomer* c = customer()) {
        c->clearCardSecrets();
        // What the customer did not ask to keep (an invoice address, bank data) is not
        // offered to the next order.
        c->forgetUnkept();
    }
    myCart.clearVouchers();
    KpWizardOwn::done(result);
}

KpCustomer* KpWizardOrder::customer() const
{
    return myCart.customer();
}

KpWizPageOrder* KpWizardOrder::pageOrder(int pageID) const
{
    // Null when the id has no page or the page is not a KpWizPageOrder, so callers must check.
    return qobject_cast<KpWizPageOrder*>(page(pageID));
}

int KpWizardOrder::idOfStep(int step) const
{
    // lowerBound finds the first key not below the step. With steps 10, 20 and 30 mapped, 20 leads
    // to page 20, 15 also to 20, and 35 finds nothing and gives 0.
    const auto it = myStepMap.lowerBound(step);
    if (it == myStepMap.cend()) {
        qWarning() << "KpWizardOrder::idOfStep --- WARNING: no page of step" << step << "or above.";
        return 0;
    }
    return it.value();
}

int KpWizardOrder::nextId() const
{
    const KpWizPageOrder* shown = pageOrder(currentId());
    return shown ? idOfStep(shown->nextStep()) : 0;
}

KpWizPageOrder* KpWizardOrder::getPreviousPage(int step) const
{
    if (myStepMap.isEmpty())
        return nullptr;
    // With steps 10, 20 and 30 mapped, 20 gives the page of 10, 25 that of 20, and 40 that of 30,
    // since stepping back from the end is valid in a map that is not empty. For 10 or less there
    // is nothing before, and the first page itself is returned.
    auto it = myStepMap.lowerBound(step);
    if (it == myStepMap.cbegin())
        return pageOrder(it.value());
    --it;
    return pageOrder(it.value());
}

bool KpWizardOrder::restart(QString& message) const
{
    static const QString prefix = QStringLiteral("restart:");
    // A message without the prefix is left unchanged.
    if (!message.startsWith(prefix))
        return false;
    message.remove(prefix);
    return true;
}

bool KpWizardOrder::askForRestartAndReorderAfterFailure(const QString& message)
{
    qDebug() << "KpWizardOrder::askForRestartAndReorderAfterFailure --- msg= " << message;
    KpPLUGIN::KpMessageBox box(
        QMessageBox::Critical, KpTR::TRANSLATE(tr("Error while Ordering."), tr("@Fehler beim Bestellen.")),
        KpTR::TRANSLATE(
            tr("An error occured during creating the order. The application will be closed.\n A second "
               "try to order often succeeds. Do you want to restart the application and retry ordering?"),
            tr("@Ein Fehler ist beim Erzeugen der Bestellung aufgetreten. Die Anwendung wird beendet.\n "
               "Ein zweiter Bestellversuch ist oft erfolgreich. Möchten Sie die Anwendung neu starten und "
               "Ihre Bestellung erneut versuchen?")),
        QMessageBox::Retry | QMessageBox::Abort, QMessageBox::Retry);
    box.button(QMessageBox::Abort)->setText(KpTR::TRANSLATE(tr("Close Application"), tr("@Anwendung schließen")));
    box.button(QMessageBox::Retry)
        ->setText(KpTR::TRANSLATE(tr("Try to reorder"), tr("@Bestellung erneut versuchen")));
    box.exec();
    // Only reports the choice; restarting or closing the application is up to the caller.
    return box.clickedButton() && box.clickedButton() == box.button(QMessageBox::Retry);
}

void KpWizardOrder::addWizPageOrder(KpWizPageOrder& page)
{
    const int pageID = addPage(&page);
    const int step = page.step();
    // The first page with a given step keeps it: a later page with the same step is added to the
    // wizard but cannot be reached by step. The same holds for pages whose step is 0 or negative.
    if (step > 0 && !myStepMap.contains(step))
        myStepMap.insert(step, pageID);
    // One page with a positive bannerstep is enough to set the flag for the whole wizard, and it
    // is not reset here.
    if (!myUsesBannerstep && page.config().bannerstep() > 0)
        myUsesBannerstep = true;
}

void KpWizardOrder::updateProgressButtonState()
{
    KpWizardOwn::updateProgressButtonState();
}
