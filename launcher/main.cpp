// The program the user starts: finds libKpLumora in Plugins/main and hands control to it.

#include "KpLumoraApplication.h"
#include "KpLumoraLauncher.h"

int main(int argc, char** argv)
{
    // Lives until the process ends.
    KpLumoraApplication* application = new KpLumoraApplication(argc, argv);
    Q_UNUSED(application);
    // argc as the application object left it (Qt removed the options it handles itself).
    return runHostInterface(interfaceHolder(), argc, argv);
}
