/*
 * Logs a fatal message, then leaves by process exit or exception, depending on one shared handler
 * slot.
 */
#include "KpPluginFatal.h"

#include <QtCore/QDebug>

#include <cstdio>
#include <cstdlib>

namespace fun_040904 {

namespace {

KpPluginFatal::Handler& installedHandler()
{
    static KpPluginFatal::Handler handler;
    return handler;
}

} // namespace

void KpPluginFatal::stop(const QString& message)
{
    qCritical().noquote() << message;
    // Called through a copy, so a handler that calls setHandler() does not destroy itself while
    // running.
    const Handler handler = installedHandler();
    if (!handler) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
        std::exit(EXIT_FAILURE);
    }
    handler(message);
    // Returning from a [[noreturn]] function would be undefined behaviour.
    throw KpPluginFatalError(message);
}

KpPluginFatal::Handler KpPluginFatal::setHandler(Handler handler)
{
    Handler previous = installedHandler();
    installedHandler() = std::move(handler);
    return previous;
}

} // namespace fun_040904
