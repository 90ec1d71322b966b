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
    // Tells the application to quit (QCoreApplication::quit); tests may record it instead.
    static void quitApplication();
    static void setQuitter(std::function<void()> quitter);

private:
    KpRestarter() = delete;
};

#endif // KPRESTARTER_H
