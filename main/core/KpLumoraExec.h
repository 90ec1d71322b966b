#ifndef KPLUMORAEXEC_H
#define KPLUMORAEXEC_H

// The whole life of the program inside libKpLumora: installation checks, language and
// translators, command line, style sheets, splash screen, the main window built by the UI
// factory, an optional command, the core-API server in server mode, and the event loop.

#include <QtCore/QString>
#include <QtCore/QStringList>

class QApplication;
class QSplashScreen;

class KpLumoraExec
{
public:
    // What the command line asks for.
    struct CommandLine
    {
        QString importFile;     // -I: file listing the pictures of the start album
        QString command;        // -C: command string for the controller
        int port = 0;           // -d: port of the core-API server
        bool serverMode = false;
        QStringList errors;     // refused arguments, one readable line each
    };

    // Runs the start-up sequence and the event loop; answers the exit code. The arguments
    // are not read: the command line comes from the application object.
    static int exec(int argc, char** argv, char** envp);
    // The same with this command line (its first entry the program path).  The main window,
    // the command and the core-API server come up as the first work of the event loop.
    static int exec(const QStringList& arguments);

    // The style sheet of a resource file, every "ICONPATH" replaced by the icon folder.
    static QString loadStyleSheet(const QString& fileName);

    // Reads -I, -C and -d (or "/I", "/C", "/d"); the first entry (the program path) is
    // never taken as a switch.
    static CommandLine parseCommandLine(const QStringList& arguments);

    // Steps of exec that can be run alone; each answers 0 to go on, else the exit code.
    // Resource folder present (shows the reinstall box and stops with 1 otherwise).
    static int checkResources();
    // Country, locale and the Qt and program translators.
    static void setUpLanguage();
    // Data folder writable (shows the write-protected box and answers 1 otherwise).
    static int checkDataFolder();
    // Crash marker of the previous start, then the configured service addresses.
    static void checkPreviousStart();
    // The program's style sheet: "config/style.css" followed by the sheet of this operating
    // system ("config/style_<os>.css", else "config/style_mac.css").
    static QString assembledStyleSheet();
    // The assembled style sheet, set on the application when not empty.
    static void applyStyleSheets();

private:
    // The part of the start that runs inside the event loop: the main window, the command,
    // the core-API server in server mode.  False when the server cannot listen.
    static bool finishStart(QApplication* app, const CommandLine& line, QSplashScreen* splash);
};

#endif // KPLUMORAEXEC_H
