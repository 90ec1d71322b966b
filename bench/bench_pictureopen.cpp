// bench_pictureopen [folder] [rounds]
//
// What it costs to open a large picture on the three roads that show one (the picture view,
// the crop dialog and the picture editor), beside the folder thumbnail of the same file in the
// same run.  The files are made in the folder (kept there for the next run; a temporary one
// without it): a 100-megapixel JPEG (11547 x 8660, a photograph's gradients with sensor noise),
// a 16-bit RGB TIFF of 8000 x 6000 in strips, and a 16-bit RGBA TIFF of 65535 x 4096 in 512 x 512
// tiles of noise.  Each row runs in a process of its own, made for it, on a screen of 1920 x 1200:
// the picture view as a double-click opens it (over the whole screen), the crop dialog and the
// picture editor as the cart opens them, each in its own size, until it shows.  The seconds of
// the first opening and the median of the rounds (the later ones open the picture again), the
// growth of the process's peak memory (VmHWM) during the first round (after the road has opened
// a small photo once, which sets up the toolkit), and the ratios of the seconds to the
// thumbnail's; "ok" when the picture held is no coarser than the area showing it.  A road that
// shows a quick read first and then reads finely has both times: until it shows, and until it
// is sharp.  The row
// "whole (before)" is the road the three took before: the whole picture read upright.  Goal:
// each road within 2 times its thumbnail and within 200 MB.

#include "KpCanvas.h"
#include "KpImage.h"
#include "KpImageCropFactory.h"
#include "KpImageDisplay.h"
#include "KpImageEditorFactory.h"
#include "KpImageLoader.h"
#include "KpImageSettings.h"
#include "KpAlbumFiles.h"
#include "KpBenchSupport.h"
#include "KpPictureWait.h"
#include "KpBenchTiff.h"
#include "TiffWriting.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>


namespace {

const QSize kScreen(1920, 1200);

// ---- the files ------------------------------------------------------------------------------

using KpBench::photoSample;

bool writeJpeg(const QString& path, int width, int height)
{
    return KpBench::writePhotoJpeg(path, width, height, std::minstd_rand(7));
}

bool writeTiledRgba16Noise(const QString& path, quint32 width, quint32 height, quint32 side)
{
    TiffWriting::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerSample = 16;
    layout.samplesPerPixel = 4;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    TIFF* tif = TiffWriting::open(path, layout);
    if (!tif)
        return false;
    TIFFUnsetField(tif, TIFFTAG_ROWSPERSTRIP);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, side);
    const quint16 extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
    std::vector<quint16> tile(size_t(side) * side * 4);
    std::minstd_rand noise(13);
    bool ok = true;
    for (quint32 top = 0; top < height && ok; top += side)
        for (quint32 left = 0; left < width && ok; left += side) {
            for (size_t i = 0; i < tile.size(); ++i)
                tile[i] = i % 4 == 3 ? quint16(40000 + noise() % 25535) : quint16(noise());
            ok = TIFFWriteTile(tif, tile.data(), left, top, 0, 0) >= 0;
        }
    TIFFClose(tif);
    return ok;
}

// ---- one row in a process of its own --------------------------------------------------------

using Work = std::function<bool(const KpImagePtr& picture)>;

// The offscreen platform with one screen of kScreen's size.
QByteArray screenPlatform()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!QFileInfo::exists(path) && file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral("{ \"screens\": [ { \"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                  "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                                  "\"dpr\": 1 } ] }")
                       .arg(kScreen.width())
                       .arg(kScreen.height())
                       .toUtf8());
        file.close();
    }
    return "offscreen:configfile=" + QFile::encodeName(path);
}

// A small photo the row's road opens once before it is measured, so that what the toolkit sets
// up at its first window (styles, fonts, the screen) is not counted as the picture's.
QString warmUpPath;

KpBench::Row measure(int argc, char** argv, const QString& store, const QString& path, const Work& work, int rounds)
{
    KpImagePtr picture;
    const auto prepare = [&] {
        // A screen of the bench's size: the crop dialog takes its share of it.
        qputenv("QT_QPA_PLATFORM", screenPlatform().constData());
        // The process ends with the row: the application stays.
        new QApplication(argc, argv);
        KpImageSettings::setStoreRoot(store);
        KpPictureWait::setScreenBox(kScreen);
        // The picture as a folder lists it (its thumbnail made, not measured here).
        const QFileInfo file(path);
        picture = KpImage::newImage(file.absolutePath(), file.fileName());
        const QFileInfo small(warmUpPath);
        work(KpImage::newImage(small.absolutePath(), small.fileName()));
    };
    return KpBench::measureInChild([&] { return picture && !picture->isBrokenImage() && work(picture); },
                                   rounds, prepare);
}

// ---- the roads ------------------------------------------------------------------------------

bool thumbnail(const KpImagePtr& picture)
{
    // What a folder's thumbnail reads: the loader's reduced read of the file.
    KpImageLoader* loader = KpImageLoader::loaderForFile(picture->getFullpath());
    QString path = picture->getFullpath();
    int w = 0;
    int h = 0;
    std::unique_ptr<QImage> thumb(loader ? loader->loadThumb(path, KpImageSettings::thumbWidth(),
                                                             KpImageSettings::thumbHeight(), &w, &h,
                                                             nullptr, nullptr)
                                         : nullptr);
    return thumb && !thumb->isNull();
}

// What is shown must not be coarser than the area showing it: the picture held, against the
// picture fitted into the area (in device pixels), one pixel of rounding allowed.
bool notCoarser(const QSize& held, const QSize& whole, const QSize& area)
{
    const QSize wanted = whole.scaled(area, Qt::KeepAspectRatio).boundedTo(whole);
    const bool fine = held.width() + 1 >= wanted.width() && held.height() + 1 >= wanted.height();
    if (!fine)
        std::fprintf(stderr, "held %d x %d, area %d x %d shows %d x %d\n", held.width(), held.height(), area.width(),
                     area.height(), wanted.width(), wanted.height());
    return fine;
}

bool pictureView(const KpImagePtr& picture)
{
    // A double-click opens the picture on a page over the whole screen.
    KpAlbumFiles album;
    if (!album.addImage(picture))
        return false;
    KpImageDisplay display(nullptr, &album);
    display.resize(kScreen);
    display.showFirst();
    if (!display.picture() || display.picture()->isNull())
        return false;
    display.show();
    KpBench::markShown();
    // A picture shown first from a quick read is read again finely meanwhile: the round ends
    // when what is shown is no coarser than the screen.
    const QSize whole(picture->width(), picture->height());
    const auto fine = [&] {
        const QSize wanted = whole.scaled(kScreen, Qt::KeepAspectRatio).boundedTo(whole);
        return display.picture()->width() + 1 >= wanted.width() && display.picture()->height() + 1 >= wanted.height();
    };
    QElapsedTimer waited;
    waited.start();
    while (!fine() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return notCoarser(display.picture()->size(), whole, kScreen);
}

// The dialog as the cart opens it (its own size on the screen), closed once it shows; the
// seconds are the customer's wait for the shown dialog.
bool openDialog(QDialog* dialog, KpCanvas* canvas)
{
    // The read runs an event loop of its own before the dialog shows: the dialog is closed on
    // the second turn after it shows, after what the showing queued (a finer read, would the
    // first be too coarse).
    bool ok = false;
    int turnsShown = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible())
            return;
        KpBench::markShown();
        if (++turnsShown < 2)
            return;
        poll.stop();
        auto* view = dialog->findChild<KpImageCanvasView*>();
        const QImage* held = canvas->workImage();
        ok = view && held && !held->isNull()
            && notCoarser(held->size(), canvas->pictureSize(), view->viewport()->size() * view->devicePixelRatioF());
        dialog->reject();
    });
    poll.start();
    dialog->exec();
    return ok;
}

bool cropDialog(const KpImagePtr& picture)
{
    static auto* dialog = qobject_cast<KpImageCropDialog*>(
        KpImageCropFactory(nullptr, nullptr, nullptr, nullptr, nullptr).addDialog());
    if (!dialog)
        return false;
    dialog->workOnImage(picture);
    return openDialog(dialog, dialog->canvas());
}

bool pictureEditor(const KpImagePtr& picture)
{
    static auto* dialog = qobject_cast<KpImageEditorDialog*>(
        KpImageEditorFactory(nullptr, nullptr, nullptr, nullptr, nullptr).addDialog());
    if (!dialog)
        return false;
    dialog->workOnImage(picture);
    return openDialog(dialog, dialog->canvas());
}

bool wholeBefore(const KpImagePtr& picture)
{
    std::unique_ptr<QImage> whole(picture->loadUpright());
    return whole && !whole->isNull();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    // An odd number, so that the median is one of the rounds.
    const int rounds = (argc > 2 ? qMax(1, atoi(argv[2])) : 3) | 1;
    QDir().mkpath(folder);
    QTemporaryDir store;
    warmUpPath = QDir(folder).absoluteFilePath(QStringLiteral("warmup.jpg"));
    if (!QFileInfo::exists(warmUpPath) && !writeJpeg(warmUpPath, 640, 480)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(warmUpPath));
        return 1;
    }

    struct File
    {
        const char* name;
        const char* what;
        std::function<bool(const QString&)> write;
        int rounds;
    };
    const std::vector<File> files = {
        { "photo100mp.jpg", "JPEG 11547 x 8660", [](const QString& p) { return writeJpeg(p, 11547, 8660); }, rounds },
        { "rgb16_8000x6000.tif", "TIFF RGB 16-bit 8000 x 6000",
          [](const QString& p) { return KpBench::writeTiff16(p, 8000, 6000); }, rounds },
        { "rgba16_65535x4096_tiles.tif", "TIFF RGBA 16-bit 65535 x 4096, 512 tiles",
          [](const QString& p) { return writeTiledRgba16Noise(p, 65535, 4096, 512); }, rounds },
    };
    std::printf("screen %d x %d; first: the first opening's seconds until the picture shows; sharp: the same until\n"
                "it shows no coarser than the screen (a quick read shown first is read again finely); seconds: median\n"
                "of the rounds until it shows; peak MB: growth of VmHWM in the first round; ratios to the thumbnail's\n"
                "first, median and first seconds\n",
                kScreen.width(), kScreen.height());
    std::printf("%-42s %-16s %8s %8s %8s %8s %8s %8s %8s %s\n", "file", "road", "first", "sharp", "seconds", "peak MB",
                "first x", "ratio", "sharp x", "result");
    for (const File& f : files) {
        const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(f.name));
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
            if (!f.write(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const KpBench::Row thumb = measure(argc, argv, store.path(), path, thumbnail, f.rounds);
        const struct
        {
            const char* road;
            Work work;
        } roads[] = { { "thumbnail", thumbnail },
                      { "picture view", pictureView },
                      { "crop dialog", cropDialog },
                      { "picture editor", pictureEditor },
                      { "whole (before)", wholeBefore } };
        for (const auto& road : roads) {
            const KpBench::Row row = std::strcmp(road.road, "thumbnail") == 0
                                ? thumb
                                : measure(argc, argv, store.path(), path, road.work, f.rounds);
            std::printf("%-42s %-16s %8.3f %8.3f %8.3f %8.1f %8.2f %8.2f %8.2f %s\n", f.what, road.road,
                        row.firstShownSeconds, row.firstSeconds, row.shownSeconds, row.grownMB,
                        row.firstShownSeconds / qMax(thumb.firstSeconds, 1e-9),
                        row.shownSeconds / qMax(thumb.seconds, 1e-9), row.firstSeconds / qMax(thumb.firstSeconds, 1e-9),
                        row.succeeded ? "ok" : "FAILED");
            std::fflush(stdout);
        }
    }
    std::printf("(goal: picture view, crop dialog and picture editor each within 2.00 of the thumbnail and 200 MB)\n");
    return 0;
}
