// The program the user starts: finds libKpLumora in Plugins/main and hands control to it.

#include "KpLumoraApplication.h"
#include "KpLumoraLauncher.h"
#include "KpStartupHeap.h"

#include <QtCore/QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    // Before anything large is allocated.
    KpStartupHeap::prepare();
    // A write to a connection whose other end has gone (an order server that died during an
    // upload, a client of the core-API server that hung up) must fail that write, not end the
    // program: TLS writes through OpenSSL cannot ask the kernel to spare the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // The web views of the main library (theme pages) share the application's GL contexts;
    // this must be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Lives until the process ends.
    KpLumoraApplication* application = new KpLumoraApplication(argc, argv);
    Q_UNUSED(application);
    // argc as the application object left it (Qt removed the options it handles itself).
    return runHostInterface(interfaceHolder(), argc, argv);
}
