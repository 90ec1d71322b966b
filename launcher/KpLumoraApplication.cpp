/*
 * Reports volume changes to the host interface and passes each event delivery through the input
 * tracker.
 */
#include "KpLumoraApplication.h"

#include "KpLumoraLauncher.h"
#include "KpVolumeMonitor.h"

KpLumoraApplication::KpLumoraApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Parented to this object, so Qt deletes it and the destructor needs no code.
    m_monitor = new KpVolumeMonitor(QStringLiteral("/proc/self/mounts"), this);
    connect(m_monitor, &KpVolumeMonitor::volumeChanged, this,
            [] { volumeEventHandler(interfaceHolder()); });
}

KpLumoraApplication::~KpLumoraApplication() = default;

bool KpLumoraApplication::notify(QObject* receiver, QEvent* event)
{
    return m_input.deliver(receiver, event, [&] { return QApplication::notify(receiver, event); });
}
