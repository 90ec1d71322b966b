#ifndef KPDISCTOOLS_H
#define KPDISCTOOLS_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The disc tools of a CD order on this platform: the ISO image builder (xorriso in its
// mkisofs emulation), the folder sizer ("du -s -k") and the disc writer (xorriso in its
// cdrecord emulation).  Every tool is started with an argument list, never through a shell,
// so a path with blanks or one beginning with "-" stays one argument.  The programs and the
// time limits can be replaced (tests point them at a fake tool and shorten the limits).
class KpDiscTools
{
public:
    struct Tool
    {
        QString program;
        QStringList arguments;
    };

    // ---- programs ---------------------------------------------------------------------------
    static QString imageBuilderProgram();
    static QString folderSizerProgram();
    static QString writerProgram();
    // Empty texts restore the defaults ("xorriso" from the search path, "/usr/bin/du").
    static void setImageBuilderProgram(const QString& program);
    static void setFolderSizerProgram(const QString& program);
    static void setWriterProgram(const QString& program);

    // ---- command lines ------------------------------------------------------------------------
    // ISO 9660 with Rock Ridge and Joliet of the folder, volume id `volume`, written to `image`.
    static Tool imageBuilder(const QString& volume, const QString& image, const QString& folder);
    // The folder's size in KB.
    static Tool folderSizer(const QString& folder);
    // Writes the image to the drive and ejects the disc afterwards.
    static Tool writer(const QString& drive, const QString& image);
    // Lists the drives the writer can use.
    static Tool driveLister();

    // ---- answers -------------------------------------------------------------------------------
    // The number before the first tab of "du -s -k" output; 0 when it is no number.
    static qint64 folderSizeOfOutput(const QByteArray& output);
    // The first drive of the writer's device list ("-dev '/dev/sr0'"); empty when none.
    static QString driveOfDeviceList(const QByteArray& output);
    // The progress a writer line carries: "PERCENT:<number>" (truncated toward zero, negative
    // values passed on) or the writer's "<x> of <y> MB written".  False for any other line.
    static bool percentOfLine(const QString& line, int* percent);
    // (image bytes / estimate KB) / 10 in 64-bit integers; may exceed 100.
    static int imagePercent(qint64 imageBytes, qint64 estimateKB);

    // ---- the drive -------------------------------------------------------------------------------
    // The drive named by the setting "cddevice", else the first one the writer lists (the list
    // is asked each time; it takes a few seconds); empty when there is none.
    static QString findDrive();
    // Replaces the look-up (tests); an empty function restores it.
    static void setDriveFinder(std::function<QString()> finder);

    // ---- limits (milliseconds) -------------------------------------------------------------------
    struct Limits
    {
        int startMs = 30000;       // builder and sizer must start (and the sizer end) within it
        int pollMs = 1000;         // one wait for the builder between two size samples
        int pollSleepMs = 1000;    // the sleep after each sample (KpClock)
        int silenceMs = 10000;     // a writer silent this long at its start is stopped
        int terminateGraceMs = 2000; // between asking the writer to end and killing it
        int ejectGiveUpMs = 300000;  // the eject loop gives up after this
        int ejectSlowAfterMs = 120000; // from then on the eject loop sleeps between calls
        int ejectSlowSleepMs = 5000;
        int driveListMs = 20000;   // the device scan
    };
    static Limits limits();
    static void setLimits(const Limits& limits);
    static void resetLimits();

private:
    KpDiscTools() = delete;
};

#endif // KPDISCTOOLS_H
