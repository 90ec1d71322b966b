/*
 * Finds the host plug-in, keeps it in a shared holder and runs the program through it. Both
 * runHostInterface and volumeEventHandler get the host from lumoraInterface, which returns the
 * held pointer or checks the system, loads from the plug-in folder and fills the holder. A failure
 * there goes to fatal, which reports it and ends the process. The process-wide seams can replace
 * the folder, the system check, the box and the termination, and must be set before the call they
 * are meant to affect.
 */
#include "KpLumoraLauncher.h"

#include "KpLumoraInterface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPluginLoader>
#include <QtWidgets/QMessageBox>

#include <cstdlib>

namespace {

// An empty member means the built-in behaviour. Each is tested when it is used, so a change takes
// effect on the next call.
struct LauncherSeams
{
    QString pluginFolder;
    std::function<bool()> osSupported;
    KpLumoraLauncher::BoxFunction box;
    KpLumoraLauncher::TerminateFunction terminate;
};

LauncherSeams& seams()
{
    static LauncherSeams s;
    return s;
}

} // namespace

KpLumoraInterface** interfaceHolder()
{
    static KpLumoraInterface** holder = new KpLumoraInterface*(nullptr);
    return holder;
}

int runHostInterface(KpLumoraInterface** holder, int argc, char** argv)
{
    KpLumoraInterface* host = KpLumoraLauncher::lumoraInterface(holder);
    // Null arrives here only after an installed terminate function has returned. The answer is
    // then 4 even for an unsupported system, whose own status went to fatal.
    if (!host)
        return KpLumoraLauncher::ExitNoHost;
    return host->exec(argc, argv, nullptr);
}

int volumeEventHandler(KpLumoraInterface** holder)
{
    // With an empty holder this loads the host first, so a volume event can itself end the process
    // when loading fails.
    if (KpLumoraInterface* host = KpLumoraLauncher::lumoraInterface(holder))
        host->emitVolumeChanged();
    return -9874;
}

KpLumoraInterface* KpLumoraLauncher::lumoraInterface(KpLumoraInterface** holder)
{
    if (*holder)
        return *holder;

    if (!osSupported()) {
        qWarning("MacOSX: os too old");
        fatal(ExitUnsupportedSystem, unsupportedTitle(), unsupportedText());
        return nullptr;
    }

    const QString folder = pluginFolder();
    // The holder is filled only on success; if a terminate function returns after a failure, the
    // next call goes through the whole check and load again.
    if (KpLumoraInterface* host = loadFromFolder(folder)) {
        *holder = host;
        return host;
    }

    qWarning().noquote() << QStringLiteral("KpLumoraLauncher::lumoraInterface --- FATAL: No "
                                           "KpLumora plugin found here: %1.")
                                .arg(QDir(folder).absolutePath());
    fatal(ExitNoHost, noHostTitle(), noHostText());
    return nullptr;
}

KpLumoraInterface* KpLumoraLauncher::loadFromFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return nullptr;
    // Name order, so that the choice between several candidates does not depend on the
    // file system.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        // The loader is destroyed at the end of each pass, but QPluginLoader does not unload the
        // library then, so the returned host stays valid.
        QPluginLoader loader(dir.absoluteFilePath(name));
        QObject* instance = loader.instance();
        if (!instance) {
            qDebug().noquote() << "KpLumoraLauncher::loadFromFolder --- INFO: not a plug-in:"
                               << name << loader.errorString();
            continue;
        }
        KpLumoraInterface* host = qobject_cast<KpLumoraInterface*>(instance);
        if (!host) {
            qDebug().noquote() << "KpLumoraLauncher::loadFromFolder --- INFO: no host interface:"
                               << name;
            continue;
        }
        // A refused reference is only logged; the host is still returned and later files are not
        // tried.
        if (!host->setInterfaceReference(instance))
            qWarning("KpLumoraLauncher::lumoraInterface --- WARNING KpLumoraInterface could not "
                     "be set.");
        return host;
    }
    return nullptr;
}

QString KpLumoraLauncher::pluginFolder()
{
    if (!seams().pluginFolder.isEmpty())
        return seams().pluginFolder;
    // A program in /opt/kp/bin gives /opt/kp/Plugins/main, since cleanPath resolves the "..".
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QLatin1String("/../Plugins/main"));
}

void KpLumoraLauncher::setPluginFolder(const QString& folder)
{
    seams().pluginFolder = folder;
}

void KpLumoraLauncher::setOsSupportedQuery(std::function<bool()> query)
{
    seams().osSupported = std::move(query);
}

bool KpLumoraLauncher::osSupported()
{
    // Every Linux system the launcher builds on is supported.
    return seams().osSupported ? seams().osSupported() : true;
}

void KpLumoraLauncher::setBoxFunction(BoxFunction box)
{
    seams().box = std::move(box);
}

void KpLumoraLauncher::setTerminateFunction(TerminateFunction terminate)
{
    seams().terminate = std::move(terminate);
}

void KpLumoraLauncher::fatal(int status, const QString& title, const QString& text)
{
    // An installed box function takes precedence over KP_SCRIPTED_RUN and leaves the status alone;
    // without one, a scripted run turns 3 or 4 into 1.
    if (seams().box) {
        seams().box(title, text);
    } else if (qEnvironmentVariableIsSet("KP_SCRIPTED_RUN")) {
        // Scripted runs wait for nobody: the box goes to the log and the run ends as the
        // program's other failed starts end there.
        qWarning().noquote() << "KpLumoraLauncher --- FATAL (scripted run):" << title << "/"
                             << text;
        status = ExitScriptedRunFailed;
    } else {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, nullptr);
        box.exec();
    }
    // An installed function may return, unlike exit, so callers still need their own return after
    // fatal.
    if (seams().terminate)
        seams().terminate(status);
    else
        std::exit(status);
}

QString KpLumoraLauncher::unsupportedTitle()
{
    return QStringLiteral("Unsupported OS version / Nicht unterstützte OS Version");
}

QString KpLumoraLauncher::unsupportedText()
{
    return QStringLiteral("<qt><p><nobr>Unsupported OS version / Nicht unterstützte OS "
                          "Version</nopr></p>                                <p><nobr>Supported/"
                          "Unterstützt: 10.4/Intel, 10.5/Intel, 10.5/PPC</nobr></p></qt>");
}

QString KpLumoraLauncher::noHostTitle()
{
    return QStringLiteral("Program launch not possbile / Programmstart nicht möglich");
}

QString KpLumoraLauncher::noHostText()
{
    return QStringLiteral(
        "<qt><p>Program launch not possbile. Please reinstall and make sure system minimum "
        "specs are met.</p><p>Programmstart nicht möglich. Bitte neuinstallieren und "
        "sicherstellen, dass die minimalen Systemanforderungen vorhanden sind.</p></qt>");
}
