#include "KpNetThread.h"

#include <QtCore/QDebug>

#include "KpNetworkError.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworking.h"

KpNetThread::KpNetThread(bool resume, KpNetworking* networking, KpOrder* order)
    : myResume(resume), myNetworking(networking), myOrder(order)
{
}

KpNetThread::~KpNetThread() = default;

void KpNetThread::run()
{
    myResult = false;
    KpNetworkError* error = myNetworking->getNetworkErrorObject();
    error->clear();
    if (cancelled()) {
        // Stopped while the order was prepared: nothing is sent, and the run says so.
        error->raise(KpNetworkErrorVARN::UploadStopped);
        myResult = true;
        return;
    }
    if (!myResume) {
        myNetworking->transmitOrder(myOrder);
        if (myNetworking->errorOccured()) {
            cancel();
            myResult = true;
            return;
        }
    } else {
        myResult = myNetworking->getOrderInvoice(myOrder);
        if (!myResult) {
            // The invoice of a resumed order is only shown later; the files still go.
            qWarning().noquote() << "KpNetThread::run --- WARNING: the invoice of the resumed order could not be "
                                    "fetched: " + myNetworking->getErrorString();
            error->clear();
        }
    }
    if (!cancelled())
        myResult = myNetworking->uploadAllPictures(this, myOrder);
    if (cancelled())
        myResult = true;
    setSuccess(!myNetworking->errorOccured());
}
