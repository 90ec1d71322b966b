#ifndef KPRESTARTER_H
#define KPRESTARTER_H

#include <functional>

#include <QtCore/QString>
#include <QtCore/QStringList>

// Starts a program as a detached process in the current working directory (no shell).  Tests
// replace the starter to record what would be started.
class KpRestarter
{
public:
    using Starter = std::function<bool(const QString& program, const QStringList& arguments,
                                       const QString& workingDirectory)>;

    static bool startDetached(const QString& program, const QStringList& arguments);
    // An empty starter restores QProcess::startDetached.
    static void setStarter(Starter starter);
    // Quits the program after a failure: a product open in the editor ends first, with its
    // own question (the customer may keep the program running); then the program ends without
    // the regular quit's clean-up, so the cart stays for the next run in every edition
    // (KpMainWindow::quitKeepingData); without a main window QCoreApplication::quit.  Tests
    // may record it instead.
    static void quitApplication();
    static void setQuitter(std::function<void()> quitter);
    // Quits and starts the program again with these arguments through the main window's
    // restart (the editing ends first, the new process starts once this one has quit).  With
    // a quitter or starter set (tests), or without a main window: quitApplication, then
    // startDetached of the program's own file.
    static void restartApplication(const QStringList& arguments);

private:
    KpRestarter() = delete;
};

#endif // KPRESTARTER_H
