#ifndef KPDESTROYPLUGINEVENT_H
#define KPDESTROYPLUGINEVENT_H

#include <QtCore/QEvent>

// Posted to the main window to unload the active product-editor plug-in from the event
// loop, never while one of the plug-in's own functions is on the stack.
class KpDestroyPluginEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1000);
    KpDestroyPluginEvent() : QEvent(EventType) {}
};

#endif // KPDESTROYPLUGINEVENT_H
