#ifndef KPDIASHOWTIMER_H
#define KPDIASHOWTIMER_H

// The slide-show timer: steps every `interval` milliseconds between resume() and stop().

#include <QtCore/QTimer>

class KpDiashowTimer : public QTimer
{
    Q_OBJECT
public:
    KpDiashowTimer(int seconds, QObject* parent = nullptr, const char* name = nullptr);
    KpDiashowTimer(QObject* parent, int seconds, const char* name = nullptr);

    int stepInterval() const { return myInterval; }

public slots:
    // Starts the timer, repeating, when it is not running.
    void resume();
    void stop();
    // When running, starts again so that the next step waits a full interval.
    void resetIfActive();

private:
    int myInterval;
};

#endif // KPDIASHOWTIMER_H
