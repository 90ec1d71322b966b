#ifndef KPNETTHREAD_H
#define KPNETTHREAD_H

#include "KpThread.h"

class KpNetworking;
class KpOrder;

// The upload of an order's pictures and order files in a thread of its own.  The sending page
// creates it with the wizard's networking object and the cart, starts it, waits for it with
// waitAndProcessEvents and deletes it; it judges the run by the networking object's error
// state.  The networking object's signals reach the page queued.  cancel() is read after
// every try of a file.
class KpNetThread : public KpThread
{
    Q_OBJECT

public:
    // resume: the transfer of an interrupted order (its session restored with setResume).
    KpNetThread(bool resume, KpNetworking* networking, KpOrder* order);
    ~KpNetThread() override;

    // The value run stored last (true after a cancel).
    bool errorOccurred() const { return myResult; }

protected:
    void run() override;

private:
    bool myResume;
    bool myResult = false;
    KpNetworking* myNetworking;
    KpOrder* myOrder;
};

#endif // KPNETTHREAD_H
