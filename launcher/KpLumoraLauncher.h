#ifndef KPLUMORALAUNCHER_H
#define KPLUMORALAUNCHER_H

#include <QtCore/QString>

#include <functional>

class KpLumoraInterface;

// The process-wide cell holding the one host interface of the program; allocated on first
// use, never freed, set once by KpLumoraLauncher::lumoraInterface.
KpLumoraInterface** interfaceHolder();

// Loads the host interface and runs the program through it; answers the host's exit code,
// or a non-zero status when the host could not be loaded.
int runHostInterface(KpLumoraInterface** holder, int argc, char** argv);

// Forwards a volume mount or unmount to the host; answers -9874 ("not handled"), so that the
// system's own handling of the event goes on.
int volumeEventHandler(KpLumoraInterface** holder = interfaceHolder());

// Finds libKpLumora in the program's Plugins/main folder and hands control to it.
class KpLumoraLauncher
{
public:
    // Exit status of the launcher's own fatal failures.
    enum { ExitUnsupportedSystem = 3, ExitNoHost = 4 };
    // Exit status of any of them in a scripted run (KP_SCRIPTED_RUN set), where no box waits.
    enum { ExitScriptedRunFailed = 1 };

    // The interface in the holder; loads it first when the holder is empty. On a fatal
    // failure shows a box and ends the process (answers null when the installed
    // terminate function returns, as in tests).
    static KpLumoraInterface* lumoraInterface(KpLumoraInterface** holder);

    // Tries the plain files of the folder in name order; answers the first plug-in instance
    // that answers the host interface id (after setInterfaceReference), or null.
    static KpLumoraInterface* loadFromFolder(const QString& folder);

    // "<program folder>/../Plugins/main", or the folder set for tests.
    static QString pluginFolder();

    // --- seams ---------------------------------------------------------------------------
    static void setPluginFolder(const QString& folder);          // empty: the program's
    static void setOsSupportedQuery(std::function<bool()> query); // empty: the real check
    static bool osSupported();
    // Shows a critical box with title and text (default: a modal QMessageBox with Ok).
    using BoxFunction = std::function<void(const QString& title, const QString& text)>;
    static void setBoxFunction(BoxFunction box);                   // empty: the real box
    // Ends the process with the status (default: exit()).
    using TerminateFunction = std::function<void(int status)>;
    static void setTerminateFunction(TerminateFunction terminate); // empty: exit()

    // The texts of the two boxes (English and German in one text; no translator is
    // installed in the launcher).
    static QString unsupportedTitle();
    static QString unsupportedText();
    static QString noHostTitle();
    static QString noHostText();

private:
    KpLumoraLauncher() = delete;
    static void fatal(int status, const QString& title, const QString& text);
};

#endif // KPLUMORALAUNCHER_H
