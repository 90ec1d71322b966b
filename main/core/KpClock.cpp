/*
 * Answers time queries and waits through two replaceable functions kept under one mutex, falling
 * back to the real clock and thread sleep.
 */
#include "KpClock.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

namespace {

struct ClockState
{
    KpClock::Now now;
    KpClock::Sleeper sleeper;
};

QMutex& clockMutex()
{
    static QMutex mutex;
    return mutex;
}

ClockState& clockState()
{
    static ClockState s;
    return s;
}

} // namespace

QDateTime KpClock::now()
{
    Now n;
    {
        QMutexLocker lock(&clockMutex());
        n = clockState().now;
    }
    // Called on the copy, after unlocking: a replacement that itself uses KpClock would deadlock
    // on the non-recursive mutex.
    return n ? n() : QDateTime::currentDateTime();
}

void KpClock::sleep(int milliseconds)
{
    Sleeper s;
    {
        QMutexLocker lock(&clockMutex());
        s = clockState().sleeper;
    }
    // A replacement also receives zero and negative values; cast to unsigned, -1 would become an
    // enormous real sleep.
    if (s)
        s(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void KpClock::setNow(Now now)
{
    QMutexLocker lock(&clockMutex());
    clockState().now = std::move(now);
}

void KpClock::setSleeper(Sleeper sleeper)
{
    QMutexLocker lock(&clockMutex());
    clockState().sleeper = std::move(sleeper);
}
