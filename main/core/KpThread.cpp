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
}
