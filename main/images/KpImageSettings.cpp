/*
 * Answers questions about picture settings from a process-wide set of fixed values, and turns to
 * the configuration, the user settings or the UI factory where nothing is fixed. The numbers are
 * atomics with a marker value for "not fixed"; the two strings share a mutex. Folder getters go
 * through storeFolder, whose empty result sends them on to KpConfig. The setters fill the fixed
 * values and reset puts the markers back.
 */
#include "KpImageSettings.h"

#include "KpApplicationConfig.h"
#include "KpGroupSetList.h"
#include "KpConfig.h"
#include "KpOfflineClientFactory.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtGui/QImage>

#include <atomic>

namespace {

struct FixedValues
{
    QMutex mutex;
    QString storeRoot;
    QString printMode;
    bool printModeSet = false;
    // With the marker this far below zero, -1, which Qt takes as its default quality, can still be
    // fixed.
    std::atomic<int> jpegQuality{-1000};   // -1000: not fixed
    std::atomic<int> useICC{-1};           // -1: not fixed
    std::atomic<int> useEXIF{-1};
    std::atomic<int> thumbWidth{0};        // 0: not fixed
    std::atomic<int> thumbHeight{0};
};

FixedValues& fixed()
{
    // Built at the first call, which C++ makes safe against several threads arriving at once, so
    // it is also ready for static initialisers.
    static FixedValues values;
    return values;
}

QString storeRoot()
{
    FixedValues& f = fixed();
    QMutexLocker lock(&f.mutex);
    // The copy is made while the lock is held; callers then work on their own string.
    return f.storeRoot;
}

QString storeFolder(const QString& sub)
{
    const QString root = storeRoot();
    // Without this test, QDir would resolve the folder against the working directory. With a root
    // of "/tmp/s", "image" becomes "/tmp/s/image".
    if (root.isEmpty())
        return QString();
    return QDir(root).absoluteFilePath(sub);
}

const int defaultThumbSize = 124;

} // namespace

int KpImageSettings::jpegQuality()
{
    // Loaded once, so that the value tested is also the value returned if a setter runs in
    // between.
    const int q = fixed().jpegQuality.load();
    if (q != -1000)
        return q;
    return KpApplicationConfig::instance()->jpegQuality();
}

bool KpImageSettings::useICC()
{
    const int v = fixed().useICC.load();
    // A fixed "off" is 0 and is returned as false without asking the configuration; only the
    // negative marker leads there.
    if (v >= 0)
        return v != 0;
    return KpApplicationConfig::instance()->useICC();
}

bool KpImageSettings::useEXIF()
{
    const int v = fixed().useEXIF.load();
    if (v >= 0)
        return v != 0;
    return KpApplicationConfig::instance()->useEXIF();
}

QString KpImageSettings::printMode()
{
    {
        FixedValues& f = fixed();
        QMutexLocker lock(&f.mutex);
        // The flag is separate from the text because an empty mode can be fixed too. The block
        // ends before the configuration is called, so the mutex is not held during that call.
        if (f.printModeSet)
            return f.printMode;
    }
    return KpApplicationConfig::instance()->printMode();
}

QString KpImageSettings::iconExtension()
{
    return KpApplicationConfig::instance()->iconExtension();
}

bool KpImageSettings::groupSetsUsed()
{
    // The configuration is asked first so that the group sets (which read the catalogue) are
    // only loaded where mixing them is forbidden at all.
    return KpApplicationConfig::instance()->prohibitUsersFromMixingGroupSets()
        && KpGroupSetList::instance()->used();
}

int KpImageSettings::thumbWidth()
{
    const int w = fixed().thumbWidth.load();
    if (w > 0)
        return w;
    return myFactory ? myFactory->thumbWidth() : defaultThumbSize;
}

int KpImageSettings::thumbHeight()
{
    const int h = fixed().thumbHeight.load();
    if (h > 0)
        return h;
    return myFactory ? myFactory->thumbHeight() : defaultThumbSize;
}

QImage KpImageSettings::composeThumbnail(const QImage& small, bool hasExif, bool hasIcc)
{
    // The edition's factory frames the picture on its background and adds the badges;
    // without a factory (tools, tests) the small picture is kept as it is.
    if (myFactory) {
        // The factory wants a pointer to a picture it may change. The copy shares its pixels with
        // small until something writes to it.
        QImage copy = small;
        return myFactory->createThumbnail2(&copy, hasExif, hasIcc);
    }
    return small.convertToFormat(QImage::Format_RGB32);
}

QString KpImageSettings::imageDirectory()
{
    const QString f = storeFolder(QStringLiteral("image"));
    return f.isEmpty() ? KpConfig::instance()->imageDirectory() : f;
}

QString KpImageSettings::imageInfoDirectory()
{
    const QString f = storeFolder(QStringLiteral("imageinfo"));
    return f.isEmpty() ? KpConfig::instance()->imageInfoDirectory() : f;
}

QString KpImageSettings::thumbsDirectory()
{
    const QString f = storeFolder(QStringLiteral("thumbsbig"));
    return f.isEmpty() ? KpConfig::instance()->thumbsDirectory() : f;
}

QString KpImageSettings::optimizedImageDirectory()
{
    const QString f = storeFolder(QStringLiteral("image/optimized"));
    return f.isEmpty() ? KpConfig::instance()->optimizedImageDirectory() : f;
}

void KpImageSettings::setStoreRoot(const QString& root)
{
    FixedValues& f = fixed();
    QMutexLocker lock(&f.mutex);
    // Made absolute here, so a later change of the working directory does not move the store.
    f.storeRoot = root.isEmpty() ? QString() : QDir(root).absolutePath();
    if (!f.storeRoot.isEmpty()) {
        QDir dir(f.storeRoot);
        // The mutex is still held, so a reader asking for the new root waits until the folders
        // have been attempted. mkpath also accepts folders that already exist.
        for (const char* sub : {"image", "imageinfo", "thumbsbig", "image/optimized"})
            dir.mkpath(QString::fromLatin1(sub));
    }
}

void KpImageSettings::setJpegQuality(int quality) { fixed().jpegQuality = quality; }
void KpImageSettings::setUseICC(bool on) { fixed().useICC = on ? 1 : 0; }
void KpImageSettings::setUseEXIF(bool on) { fixed().useEXIF = on ? 1 : 0; }

void KpImageSettings::setPrintMode(const QString& mode)
{
    FixedValues& f = fixed();
    QMutexLocker lock(&f.mutex);
    f.printMode = mode;
    f.printModeSet = true;
}

void KpImageSettings::setThumbSize(int width, int height)
{
    // The sides are independent: 200 by 0 fixes the width and leaves the height to the factory or
    // the default.
    fixed().thumbWidth = width;
    fixed().thumbHeight = height;
}

void KpImageSettings::reset()
{
    FixedValues& f = fixed();
    {
        QMutexLocker lock(&f.mutex);
        f.storeRoot.clear();
        f.printMode.clear();
        f.printModeSet = false;
    }
    // These must stay equal to the initial values in FixedValues, which the getters read as "not
    // fixed".
    f.jpegQuality = -1000;
    f.useICC = -1;
    f.useEXIF = -1;
    f.thumbWidth = 0;
    f.thumbHeight = 0;
}
