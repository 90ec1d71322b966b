#ifndef KPLUMORAAPPLICATION_H
#define KPLUMORAAPPLICATION_H

#include <QtWidgets/QApplication>

class KpVolumeMonitor;

// The launcher's application object. Besides QApplication it forwards every volume mount or
// unmount to the host interface (one emitVolumeChanged per event).
class KpLumoraApplication : public QApplication
{
    Q_OBJECT

public:
    KpLumoraApplication(int& argc, char** argv);
    ~KpLumoraApplication() override;

    KpVolumeMonitor* volumeMonitor() const { return m_monitor; }

private:
    KpVolumeMonitor* m_monitor = nullptr;
};

#endif // KPLUMORAAPPLICATION_H
