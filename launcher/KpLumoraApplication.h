#ifndef KPLUMORAAPPLICATION_H
#define KPLUMORAAPPLICATION_H

#include "KpCustomersInput.h"

#include <QtWidgets/QApplication>

class KpVolumeMonitor;

// The launcher's application object. Besides QApplication it forwards every volume mount or
// unmount to the host interface (one emitVolumeChanged per event), and it follows whether the
// event it delivers is the customer's own input (KpCustomersInput).
class KpLumoraApplication : public QApplication
{
    Q_OBJECT

public:
    KpLumoraApplication(int& argc, char** argv);
    ~KpLumoraApplication() override;

    KpVolumeMonitor* volumeMonitor() const { return m_monitor; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    KpCustomersInput::Tracker m_input{this};
    KpVolumeMonitor* m_monitor = nullptr;
};

#endif // KPLUMORAAPPLICATION_H
