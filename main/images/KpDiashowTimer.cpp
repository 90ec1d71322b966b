#include "KpDiashowTimer.h"

KpDiashowTimer::KpDiashowTimer(QObject* parent, int intervalSeconds, const char* name)
    : QTimer(parent)
{
    setInterval(intervalSeconds * 1000);
    if (name)
        setObjectName(QLatin1String(name));
}

void KpDiashowTimer::resume() { start(); }
void KpDiashowTimer::stop() { QTimer::stop(); }

void KpDiashowTimer::resetIfActive()
{
    if (isActive())
        start();
}
