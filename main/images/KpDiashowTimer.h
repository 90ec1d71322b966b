#ifndef KPDIASHOWTIMER_H
#define KPDIASHOWTIMER_H

// The slideshow timer of the picture display.
// TODO(main/images): a plain repeating timer until the album views are built.

#include <QtCore/QTimer>

class KpDiashowTimer : public QTimer
{
    Q_OBJECT
public:
    KpDiashowTimer(QObject* parent, int intervalSeconds, const char* name = nullptr);

public slots:
    void resume();
    void stop();
    void resetIfActive();
};

#endif // KPDIASHOWTIMER_H
