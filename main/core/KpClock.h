#ifndef KPCLOCK_H
#define KPCLOCK_H

#include <QtCore/QDateTime>

#include <functional>

// The time source and the sleeper behind every wait of the program. Tests replace both, so
// that waits and expiry checks run without real time passing.
class KpClock
{
public:
    using Now = std::function<QDateTime()>;
    using Sleeper = std::function<void(int milliseconds)>;

    static QDateTime now();
    static void sleep(int milliseconds);

    // Empty functions restore the real clock and sleeper.
    static void setNow(Now now);
    static void setSleeper(Sleeper sleeper);

private:
    KpClock() = delete;
};

#endif // KPCLOCK_H
