#include "KpDiashowTimer.h"

KpDiashowTimer::KpDiashowTimer(int seconds, QObject* parent, const char* name)
    : QTimer(parent)
    , myInterval(seconds * 1000)
{
    if (name)
        setObjectName(QLatin1String(name));
    setInterval(myInterval);
}

KpDiashowTimer::KpDiashowTimer(QObject* parent, int seconds, const char* name)
    : KpDiashowTimer(seconds, parent, name)
{
}

void KpDiashowTimer::resume()
{
    if (isActive())
        return;
    setSingleShot(false);
    start(myInterval);
}

void KpDiashowTimer::stop()
{
    QTimer::stop();
}

void KpDiashowTimer::resetIfActive()
{
    if (isActive())
        start(myInterval);
}
