#ifndef KPINSTALLLAYOUT_H
#define KPINSTALLLAYOUT_H

#include <QtCore/QString>

// The folders of the installation, all computed from the program's folder with the shape of
// the application bundle: bin/ (the program), ../Plugins/main (libKpLumora), ../Plugins
// (editor plug-ins), ../Resources, ../photofun. The environment variable KP_INSTALL_ROOT, when
// set, names the installation root instead (the folder that holds bin/ and Resources/).
class KpInstallLayout
{
public:
    static QString rootPath();        // the installation root, canonical when it exists
    static QString binDir();          // <root>/bin
    static QString mainPluginDir();   // <root>/Plugins/main
    static QString pluginsDir();      // <root>/Plugins
    static QString resourcesDir();    // <root>/Resources
    static QString photofunDir();     // <root>/photofun

private:
    KpInstallLayout() = delete;
};

#endif // KPINSTALLLAYOUT_H
