#ifndef KPWIZARDORDER_H
#define KPWIZARDORDER_H

#include <QtCore/QMap>

#include "KpWizConfig.h"
#include "KpWizPageOrderAggregate.h"
#include "KpWizardOwn.h"

class KpCustomer;
class KpOrder;
class KpWizPageOrder;

// The configurable order wizard: a wizard shell whose pages come from one `wizard` element of
// the configuration.  Pages carry step numbers; Progress goes to the first page whose step is
// at least the step the page names as its next one, so a configuration can branch and skip.
class KpWizardOrder : public KpWizardOwn, public KpWizPageOrderAggregate
{
    Q_OBJECT
public:
    KpWizardOrder(KpOrder& cart, const KpWizConfig& graph, QWidget* parent, Qt::WindowFlags flags);
    ~KpWizardOrder() override;
    // Ends the wizard; the card number, the card check number and the vouchers of this order
    // are wiped so that the next order of the run starts without them.
    // Data the customer did not ask to keep (an invoice address, bank data) are forgotten as
    // well.
    void done(int result) override;

    KpCustomer* customer() const;
    KpOrder& cart() const { return myCart; }
    const KpWizConfig& graph() const { return myGraph; }
    KpWizPageOrder* pageOrder(int id) const;
    // The id of the smallest mapped step at least `step`; 0 (with a warning) when there is none.
    int idOfStep(int step) const;
    // idOfStep of the current page's next step.
    int nextId() const override;
    // True for a message starting with "restart:"; every "restart:" is then removed from it.
    bool restart(QString& message) const;
    // Asks whether to restart the program and order again; true for "Try to reorder".
    bool askForRestartAndReorderAfterFailure(const QString& message);

    void addWizPageOrder(KpWizPageOrder& page) override;
    KpWizardOrder* wizardOrder() override { return this; }
    virtual bool usesBannerstepConfig() const { return myUsesBannerstep; }
    // The page of the greatest mapped step below `step`, else that of the smallest; null when
    // no step is mapped.
    virtual KpWizPageOrder* getPreviousPage(int step) const;
    virtual void reactOnFailureCreateOrderFiles(const QString& message) = 0;

public slots:
    void updateProgressButtonState() override;

private:
    KpOrder& myCart;
    KpWizConfig myGraph;
    QMap<int, int> myStepMap;
    bool myUsesBannerstep = false;
};

#endif // KPWIZARDORDER_H
