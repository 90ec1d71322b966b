/*
 * Builds the disc image with one external tool and writes it with another, waiting for each in the
 * calling thread. A successful build stores the image path and the drive; the questions about
 * medium, final screen and readiness are answered from that drive, and burnCD() writes the stored
 * image, not the one in its arguments. What the GUI thread may touch meanwhile is kept under
 * myMutex, so cleanup() can stop a writer while the thread in burnCD() stays the one that deletes
 * the QProcess.
 */
#include "KpCDBurnerMacHdiutil.h"

#include "KpClock.h"
#include "KpDiscTools.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpCDBurnerMacHdiutil::tr(english), KpCDBurnerMacHdiutil::tr(german));
}

} // namespace

KpCDBurnerMacHdiutil::KpCDBurnerMacHdiutil(QObject* parent, const char* name)
    : KpCDBurner(parent, name)
{
}

KpCDBurnerMacHdiutil::~KpCDBurnerMacHdiutil()
{
    cleanup();
}

KpCDBurnerMacHdiutil* KpCDBurnerMacHdiutil::instance()
{
    // Held by pointer and not deleted, so the entry in the registry stays valid until the process
    // ends.
    static KpCDBurnerMacHdiutil* nix = new KpCDBurnerMacHdiutil(nullptr, "");
    return nix;
}

QString KpCDBurnerMacHdiutil::name() const
{
    return QStringLiteral("hdiutil");
}

QString KpCDBurnerMacHdiutil::externalName() const
{
    return tr2("CD writer of this computer (written with xorriso)",
               "@Brenner dieses Computers (gebrannt mit xorriso)");
}

bool KpCDBurnerMacHdiutil::setWriteSpeed(int speed)
{
    myWriteSpeed = speed;
    return true;
}

QString KpCDBurnerMacHdiutil::imagePath() const
{
    QMutexLocker lock(&myMutex);
    return myImagePath;
}

QString KpCDBurnerMacHdiutil::drive() const
{
    QMutexLocker lock(&myMutex);
    return myDrive;
}

bool KpCDBurnerMacHdiutil::unitReady()
{
    return !drive().isEmpty();
}

bool KpCDBurnerMacHdiutil::shallIAskForMedium() const
{
    return !drive().isEmpty();
}

bool KpCDBurnerMacHdiutil::shallIShowISOFinalScreen() const
{
    return drive().isEmpty();
}

int KpCDBurnerMacHdiutil::estimateNeededImageSize(const QString& folder)
{
    const KpDiscTools::Tool du = KpDiscTools::folderSizer(folder);
    QProcess process;
    process.start(du.program, du.arguments);
    // Also false when the tool could not be started; the process is then not running, there is
    // nothing to kill, and 0 is returned straight away.
    if (!process.waitForFinished(KpDiscTools::limits().startMs)) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        return 0;
    }
    return int(KpDiscTools::folderSizeOfOutput(process.readAllStandardOutput()));
}

bool KpCDBurnerMacHdiutil::buildIsoImage(const QString& sourceFolder, const QString& imagePath)
{
    const QString volume = tr2("Picture order", "@Bilderbestellung");
    {
        QMutexLocker lock(&myMutex);
        // The old link goes first, so that after a failed build burnCD() refuses to run instead of
        // writing the image of an earlier build.
        myImagePath.clear();
    }
    emit iso_begin();

    const qint64 estimate = estimateNeededImageSize(sourceFolder);
    if (estimate <= 0)
        return false;
    // An older image is deleted only once the folder size is known; if it cannot be deleted, the
    // build ends before the tool starts.
    if (QFileInfo::exists(imagePath) && !QFile::remove(imagePath))
        return false;

    const KpDiscTools::Limits limits = KpDiscTools::limits();
    const KpDiscTools::Tool builder = KpDiscTools::imageBuilder(volume, imagePath, sourceFolder);
    QProcess process;
    // Nobody reads the tool's output, so it is discarded rather than gathered in the QProcess.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(builder.program, builder.arguments);
    if (!process.waitForStarted(limits.startMs)) {
        qWarning() << "mkisofs could not be started";
        qDebug() << "KpCDBurnerMacHdiutil::buildIsoImage <-- FALSE vorzeitig: mkisofs could not be started";
        return false;
    }
    // waitForFinished() returns false on a timeout as well as for a process that has already
    // ended; the state tells the two apart. There is no overall time limit.
    while (!process.waitForFinished(limits.pollMs) && process.state() != QProcess::NotRunning) {
        KpClock::sleep(limits.pollSleepMs);
        // A new QFileInfo each round, because one object caches the size and the percentage would
        // stand still.
        emit iso_writePercent(KpDiscTools::imagePercent(QFileInfo(imagePath).size(), estimate));
    }
    // Only a normal end with exit code 0 has written a whole image; a cut one (a full disc) is
    // removed, and the page is not told that an image was written.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QFile::remove(imagePath);
        qWarning() << "mkisofs returns error";
        qDebug() << "KpCDBurnerMacHdiutil::buildIsoImage <-- FALSE vorzeitig: mkisofs returns error";
        return false;
    }
    // The image holds the order with its payment data: for the owner only.
    emit iso_end();
    QFile::setPermissions(imagePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Searched before the lock is taken, so a slow search does not hold up drive() or cleanup() in
    // another thread.
    const QString drive = KpDiscTools::findDrive();
    QMutexLocker lock(&myMutex);
    myDrive = drive;
    myImagePath = imagePath;
    return true;
}

bool KpCDBurnerMacHdiutil::burnCD(const QString&, bool)
{
    QString image;
    QString drive;
    {
        QMutexLocker lock(&myMutex);
        image = myImagePath;
        drive = myDrive;
    }
    // Refused without starting the writer when no build succeeded since the last link was used up,
    // when the image file has gone, or when the last build found no drive.
    if (image.isEmpty() || !QFileInfo::exists(image) || drive.isEmpty())
        return false;

    const KpDiscTools::Limits limits = KpDiscTools::limits();
    const KpDiscTools::Tool writer = KpDiscTools::writer(drive, image);
    QProcess* process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Read in this thread, inside the waits below.
    connect(process, &QProcess::readyReadStandardOutput, process,
            [this]() { outputStandardReceived(); }, Qt::DirectConnection);
    {
        QMutexLocker lock(&myMutex);
        myBurnProcess = process;
        myBurnPid = 0;
        myPending.clear();
    }
    process->start(writer.program, writer.arguments);
    if (!process->waitForStarted(-1)) {
        releaseProcess();
        return false;
    }
    {
        QMutexLocker lock(&myMutex);
        myBurnPid = process->processId();
    }
    emit progress_begin();
    emit progress_startWrite();
    myOutputSeen = 0;

    // The limit is meant for a silent writer: if myOutputSeen is still 0 after silenceMs, the
    // writer is asked to end, gets terminateGraceMs, and is then killed. One that has printed
    // something is waited for without limit. The stopped case keeps myImagePath, so burnCD() can
    // be called again for the same image.
    if (!process->waitForFinished(limits.silenceMs) && process->state() != QProcess::NotRunning) {
        if (myOutputSeen == 0) {
            process->terminate();
            KpClock::sleep(limits.terminateGraceMs);
            if (!process->waitForFinished(100) && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(-1);
            }
            releaseProcess();
            return false;
        }
        process->waitForFinished(-1);
    }
    emit progress_endWrite();
    // A writer killed by cleanup() ends with CrashExit and so counts as not written.
    const bool written =
        process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    releaseProcess();
    // Locked only after releaseProcess(), which takes the same mutex itself. The link is cleared
    // even when the writer reported an error, so another burn needs a new build.
    QMutexLocker lock(&myMutex);
    myImagePath.clear();
    return written;
}

void KpCDBurnerMacHdiutil::outputStandardReceived()
{
    myOutputSeen = 1;
    QList<QByteArray> lines;
    {
        QMutexLocker lock(&myMutex);
        if (!myBurnProcess)
            return;
        myPending += myBurnProcess->readAllStandardOutput();
        // The writer ends its progress lines with a carriage return, the rest with a newline.
        int start = 0;
        // Cuts out the complete lines and keeps the unfinished rest for the next call: "12%\r34"
        // gives the line "12%", start becomes 4, and "34" stays in myPending.
        for (int i = 0; i < myPending.size(); ++i) {
            if (myPending.at(i) == '\n' || myPending.at(i) == '\r') {
                lines.append(myPending.mid(start, i - start));
                start = i + 1;
            }
        }
        myPending.remove(0, start);
    }
    // The lock is released by now, because a directly connected slot may call methods such as
    // drive() that take it.
    for (const QByteArray& bytes : lines) {
        int percent = 0;
        if (KpDiscTools::percentOfLine(QString::fromLocal8Bit(bytes).trimmed(), &percent))
            emit progress_writePercent(percent);
    }
}

void KpCDBurnerMacHdiutil::cleanup()
{
    // Called from the GUI thread: the tool is stopped by its process id; the burning thread's
    // wait then returns and that thread releases the process.
    QMutexLocker lock(&myMutex);
    // The id is 0 before the writer has started and after releaseProcess(); kill() with id 0 would
    // signal the program's own process group.
    if (myBurnProcess && myBurnPid > 0)
        ::kill(pid_t(myBurnPid), SIGKILL);
}

void KpCDBurnerMacHdiutil::releaseProcess()
{
    QProcess* process = nullptr;
    {
        QMutexLocker lock(&myMutex);
        process = myBurnProcess;
        myBurnProcess = nullptr;
        myBurnPid = 0;
    }
    // Deleted outside the lock, since destroying a QProcess that still runs waits for it and would
    // block cleanup(). With no process this does nothing.
    delete process;
}
