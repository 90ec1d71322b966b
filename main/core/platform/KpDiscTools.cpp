/*
 * Builds the command lines of the external disc programs, reads what they print and finds the
 * drive to write to. The replaceable programs, the limits and the drive look-up share one static
 * state behind one mutex, and the getters return copies, so a caller's values stay fixed while
 * another thread changes the state. The image builder, sizer and writer are only described here as
 * a Tool; the drive scan in findDrive() is the one process started in this code.
 */
#include "KpDiscTools.h"

#include "KpConfig.h"

#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace {

// Built on first use, so it is ready even for calls made during static initialisation. It is not
// recursive: code that holds it must not call another function that locks it.
QMutex& toolMutex()
{
    static QMutex mutex;
    return mutex;
}

struct ToolState
{
    QString imageBuilder;
    QString folderSizer;
    QString writer;
    KpDiscTools::Limits limits;
    std::function<QString()> driveFinder;
};

ToolState& state()
{
    static ToolState s;
    return s;
}

QString xorriso()
{
    // Searched anew at each call; the fixed path is the fallback, so the result is never empty.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/xorriso") : found;
}

QString orDefault(const QString& set, const QString& fallback)
{
    return set.isEmpty() ? fallback : set;
}

} // namespace

QString KpDiscTools::imageBuilderProgram()
{
    QMutexLocker lock(&toolMutex());
    // xorriso() takes no lock, so it may run while the mutex is held.
    return state().imageBuilder.isEmpty() ? xorriso() : state().imageBuilder;
}

QString KpDiscTools::folderSizerProgram()
{
    QMutexLocker lock(&toolMutex());
    return orDefault(state().folderSizer, QStringLiteral("/usr/bin/du"));
}

QString KpDiscTools::writerProgram()
{
    QMutexLocker lock(&toolMutex());
    return state().writer.isEmpty() ? xorriso() : state().writer;
}

void KpDiscTools::setImageBuilderProgram(const QString& program)
{
    QMutexLocker lock(&toolMutex());
    state().imageBuilder = program;
}

void KpDiscTools::setFolderSizerProgram(const QString& program)
{
    QMutexLocker lock(&toolMutex());
    state().folderSizer = program;
}

void KpDiscTools::setWriterProgram(const QString& program)
{
    QMutexLocker lock(&toolMutex());
    state().writer = program;
}

KpDiscTools::Tool KpDiscTools::imageBuilder(const QString& volume, const QString& image,
                                            const QString& folder)
{
    // The mkisofs arguments of the order disc; the HFS part (-apple, -hfs-volid) has no
    // counterpart in the emulation and is left out.
    return {imageBuilderProgram(),
            {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-rock"),
             QStringLiteral("-joliet"), QStringLiteral("-translation-table"),
             QStringLiteral("-quiet"), QStringLiteral("-volid"), volume, QStringLiteral("-o"),
             image, folder}};
}

KpDiscTools::Tool KpDiscTools::folderSizer(const QString& folder)
{
    // With -k du counts in units of 1024 bytes, the unit imagePercent() takes as its estimate.
    return {folderSizerProgram(), {QStringLiteral("-s"), QStringLiteral("-k"), folder}};
}

KpDiscTools::Tool KpDiscTools::writer(const QString& drive, const QString& image)
{
    return {writerProgram(),
            {QStringLiteral("-as"), QStringLiteral("cdrecord"), QStringLiteral("-v"),
             QStringLiteral("-eject"), QStringLiteral("dev=") + drive, image}};
}

KpDiscTools::Tool KpDiscTools::driveLister()
{
    return {writerProgram(), {QStringLiteral("-devices")}};
}

qint64 KpDiscTools::folderSizeOfOutput(const QByteArray& output)
{
    const QString text = QString::fromLocal8Bit(output);
    const int tab = text.indexOf(QLatin1Char('\t'));
    bool ok = false;
    // "1234\t/tmp/x" gives 1234; without a tab the whole trimmed output has to be the number.
    const qint64 size = (tab < 0 ? text.trimmed() : text.left(tab)).toLongLong(&ok, 10);
    return ok ? size : 0;
}

QString KpDiscTools::driveOfDeviceList(const QByteArray& output)
{
    static const QRegularExpression dev(QStringLiteral("-dev\\s+'([^']+)'"));
    const QRegularExpressionMatch match = dev.match(QString::fromLocal8Bit(output));
    // A line holding -dev '/dev/sr0' yields /dev/sr0; the first match in the output wins.
    return match.hasMatch() ? match.captured(1) : QString();
}

bool KpDiscTools::percentOfLine(const QString& line, int* percent)
{
    // "PERCENT:42.9" gives 42. A PERCENT line without a number ends here with false; *percent is
    // written only when the answer is true.
    if (line.startsWith(QLatin1String("PERCENT"))) {
        QString rest = line;
        rest.remove(QStringLiteral("PERCENT:"));
        bool ok = false;
        const double value = rest.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        *percent = int(value); // toward zero
        return true;
    }
    static const QRegularExpression written(QStringLiteral("(\\d+)\\s+of\\s+(\\d+)\\s+MB written"));
    const QRegularExpressionMatch match = written.match(line);
    if (!match.hasMatch())
        return false;
    // "120 of 480 MB written" gives 120 * 100 / 480 = 25. Multiplying first keeps the integer
    // division from dropping to 0, and a total of 0 is refused before the division.
    const qint64 total = match.captured(2).toLongLong();
    if (total <= 0)
        return false;
    *percent = int(match.captured(1).toLongLong() * 100 / total);
    return true;
}

int KpDiscTools::imagePercent(qint64 imageBytes, qint64 estimateKB)
{
    if (estimateKB <= 0)
        return 0;
    // 524288 bytes against 1024 KB give 512, then 51. A complete image of that size gives 1024,
    // then 102, so callers must cap the value themselves.
    return int((imageBytes / estimateKB) / 10);
}

QString KpDiscTools::findDrive()
{
    std::function<QString()> finder;
    {
        // The finder is copied under the lock and called after its release, so it may use the
        // other functions of this class without a deadlock.
        QMutexLocker lock(&toolMutex());
        finder = state().driveFinder;
    }
    if (finder)
        return finder();

    // A configured drive wins and spares the slow scan.
    if (KpConfig::hasInstance()) {
        const QSettings settings(KpConfig::settingsFileName(), QSettings::IniFormat);
        const QString configured = settings.value(QStringLiteral("cddevice")).toString().trimmed();
        if (!configured.isEmpty())
            return configured;
    }
    const Tool lister = driveLister();
    QProcess process;
    // Both output streams are read as one, so the list is found on whichever the program prints
    // it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(lister.program, lister.arguments);
    // This blocks the calling thread for up to driveListMs. A program that cannot be started also
    // ends here, with an empty drive.
    if (!process.waitForFinished(limits().driveListMs)) {
        process.kill();
        // Gives the killed process time to end before its QProcess is destroyed.
        process.waitForFinished(1000);
        return QString();
    }
    return driveOfDeviceList(process.readAll());
}

void KpDiscTools::setDriveFinder(std::function<QString()> finder)
{
    QMutexLocker lock(&toolMutex());
    state().driveFinder = std::move(finder);
}

KpDiscTools::Limits KpDiscTools::limits()
{
    QMutexLocker lock(&toolMutex());
    return state().limits;
}

void KpDiscTools::setLimits(const Limits& limits)
{
    QMutexLocker lock(&toolMutex());
    state().limits = limits;
}

void KpDiscTools::resetLimits()
{
    setLimits(Limits());
}
