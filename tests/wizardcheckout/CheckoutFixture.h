#ifndef CHECKOUTFIXTURE_H
#define CHECKOUTFIXTURE_H

// Shared pieces of the checkout-page tests: an offline order wizard and an upload thread
// double (the networking double and the delivery methods are in KpFakeNet.h).

#include <QtCore/QStringList>
#include <QtCore/QMap>

#include <functional>
#include <memory>

#include "KpFakeNet.h"
#include "KpOrder.h"
#include "KpTestUiEnvironment.h"
#include "KpThread.h"
#include "KpWizardOrder.h"
#include "KpWizardOrderNet.h"

// An order wizard that is not online (the CD wizard's kind).
class OfflineWizard : public KpWizardOrder
{
    Q_OBJECT
public:
    OfflineWizard(KpOrder& cart, const KpWizConfig& graph) : KpWizardOrder(cart, graph, nullptr, {}) {}
    void reactOnFailureCreateOrderFiles(const QString&) override { reject(); }
};

// The upload thread of a test: runs the body in the worker.
class FakeThread : public KpThread
{
public:
    std::function<void(FakeThread*)> body;
    bool resume = false;

protected:
    void run() override
    {
        if (body)
            body(this);
    }
};

#endif // CHECKOUTFIXTURE_H
