/*
 * Ends, restarts or launches the program through two replaceable hooks, a starter and a quitter.
 * Each lives in a function-local static for the whole process, and an empty one selects the real
 * behaviour.
 */
#include "KpRestarter.h"

#include "KpMainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>

namespace {
KpRestarter::Starter& starter()
{
    static KpRestarter::Starter s;
    return s;
}
std::function<void()>& quitter()
{
    static std::function<void()> q;
    return q;
}
} // namespace

bool KpRestarter::startDetached(const QString& program, const QStringList& arguments)
{
    const QString folder = QDir::currentPath();
    if (starter())
        return starter()(program, arguments, folder);
    return QProcess::startDetached(program, arguments, folder);
}

void KpRestarter::setStarter(Starter s)
{
    starter() = std::move(s);
}

void KpRestarter::quitApplication()
{
    if (quitter())
        quitter()();
    else if (mainApplicationWindow)
        mainApplicationWindow->quitKeepingData();
    else
        QCoreApplication::quit();
}

void KpRestarter::restartApplication(const QStringList& arguments)
{
    // One hook alone is enough to bypass the main window, so a set starter still receives the
    // restart, and a set quitter still runs first.
    if (!quitter() && !starter() && mainApplicationWindow) {
        mainApplicationWindow->restartWith(arguments);
        return;
    }
    quitApplication();
    startDetached(QCoreApplication::applicationFilePath(), arguments);
}

void KpRestarter::setQuitter(std::function<void()> q)
{
    quitter() = std::move(q);
}
