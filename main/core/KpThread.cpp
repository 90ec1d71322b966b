#include "KpThread.h"

#include "KpClock.h"

#include <QtCore/QCoreApplication>

KpThread::KpThread()
    : QThread(nullptr)
{
}

KpThread::~KpThread() = default;

void KpThread::waitAndProcessEvents(QApplication*)
{
    while (isRunning()) {
        QCoreApplication::processEvents();
        KpClock::sleep(500);
    }
    wait();
    // The worker's last signals (a bar's last step, a label's last text) may still be queued
    // when it ends during the sleep: they reach their receivers now, before the caller judges
    // the run and shows its outcome, not afterwards over it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
