// bench_editsave [folder [edit]]
//
// What it costs to save an edited large picture from the picture editor, and to make the lab's
// copies of it, in peak memory (the growth of the process's VmHWM) and seconds.  The files are
// made in the folder (kept there for the next run; a temporary one without it) as
// bench_pictureopen makes them: a 100-megapixel JPEG (11547 x 8660, a photograph's gradients
// with sensor noise) and a 16-bit RGB TIFF of 8000 x 6000.  Each row runs in a process of its
// own.  For every edit the row "whole" is the road that reads the whole picture, edits it and
// encodes it (what Save did before), "bands" the road that reads, edits and encodes a band of
// rows at a time; the ratio is bands to whole of the same run.  The lab's copies (scaled for a
// 10 x 15 print, cut to the print's format) are measured on the program's road against the
// whole picture decoded and scaled smoothly; the CD's copy as it is.  Given an edit, only the
// edits whose name holds it are measured, and no copies.

#include "KpBenchSupport.h"
#include "KpBenchTiff.h"
#include "KpCanvas.h"
#include "KpCropRect.h"
#include "KpImage.h"
#include "KpImageSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using Step = KpCanvas::Step;
using Work = std::function<bool(const KpImagePtr& picture, const QString& out)>;

KpBench::Row measure(int argc, char** argv, const QString& store, const QString& path, const Work& work)
{
    KpImagePtr picture;
    QString out;
    const auto prepare = [&] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        KpImageSettings::setStoreRoot(store);
        const QFileInfo file(path);
        picture = KpImage::newImage(file.absolutePath(), file.fileName());
        out = QDir(store).absoluteFilePath(QStringLiteral("saved.jpg"));
    };
    return KpBench::measureInChild([&] { return picture && !picture->isBrokenImage() && work(picture, out); }, 1,
                                   prepare);
}

Step step(Step::Kind kind, const QRect& rect = QRect())
{
    Step s;
    s.kind = kind;
    s.rect = rect;
    return s;
}

Step brightnessAndContrast()
{
    Step s = step(Step::Brightness);
    s.brightness = 12;
    s.contrast = -8;
    s.brightnessFactor = KpImageManipulator::calcFactor(12);
    s.contrastFactor = KpImageManipulator::calcFactor(8);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    QDir().mkpath(folder);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir store;

    struct File
    {
        const char* name;
        const char* what;
        std::function<bool(const QString&)> write;
        QSize size;
    };
    const std::vector<File> files = {
        { "photo100mp.jpg", "JPEG 11547 x 8660",
          [](const QString& p) { return KpBench::writePhotoJpeg(p, 11547, 8660, std::minstd_rand(7)); },
          QSize(11547, 8660) },
        { "rgb16_8000x6000.tif", "TIFF RGB 16-bit 8000 x 6000",
          [](const QString& p) { return KpBench::writeTiff16(p, 8000, 6000); }, QSize(8000, 6000) },
    };
    std::printf("peak MB: growth of VmHWM while the row ran; ratio: bands to whole of the same run\n");
    std::printf("%-30s %-26s %10s %9s %10s %9s %8s %s\n", "file", "edit", "whole MB", "whole s", "bands MB",
                "bands s", "MB ratio", "result");
    for (const File& f : files) {
        const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(f.name));
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
            if (!f.write(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const QRect cut(f.size.width() / 8, f.size.height() / 8, f.size.width() * 3 / 4, f.size.height() * 3 / 4);
        const QRect eyes(f.size.width() / 3, f.size.height() / 3, 400, 300);
        // A red-eye frame drawn over a large part of the picture: every band takes its part.
        const QRect wideEyes(f.size.width() / 4, f.size.height() / 4, f.size.width() / 2, f.size.height() / 2);
        const struct
        {
            const char* name;
            QList<Step> edits;
        } edits[] = {
            { "grey", { step(Step::Grey) } },
            { "invert", { step(Step::Invert) } },
            { "auto-levels", { step(Step::Optimize) } },
            { "brightness, contrast", { brightnessAndContrast() } },
            { "mirror, red eyes", { step(Step::Mirror), step(Step::RedEyes, eyes) } },
            { "red eyes, half-size frame", { step(Step::RedEyes, wideEyes) } },
            { "cut, auto-levels", { step(Step::Crop, cut), step(Step::Optimize) } },
            { "turn right (whole only)", { step(Step::TurnRight) } },
        };
        for (const auto& e : edits) {
            if (!QString::fromLatin1(e.name).contains(only))
                continue;
            const QList<Step> list = e.edits;
            const KpBench::Row whole = measure(argc, argv, store.path(), path, [list](const KpImagePtr& p, const QString& out) {
                QImage picture = KpCanvas::rendered(p, QSize(), list);
                return !picture.isNull() && KpImage::saveQImageAsJPEG(&picture, out, nullptr, nullptr);
            });
            const KpBench::Row banded = measure(argc, argv, store.path(), path,
                                                [list](const KpImagePtr& p, const QString& out) {
                                                    return KpCanvas::saveInBands(p, list, out);
                                                });
            const bool bands = banded.succeeded;
            std::printf("%-30s %-26s %10.1f %9.2f %10s %9s %8s %s\n", f.what, e.name, whole.grownMB, whole.firstSeconds,
                        bands ? qPrintable(QString::number(banded.grownMB, 'f', 1)) : "-",
                        bands ? qPrintable(QString::number(banded.firstSeconds, 'f', 2)) : "-",
                        bands ? qPrintable(QString::number(banded.grownMB / qMax(whole.grownMB, 1e-9), 'f', 3)) : "-",
                        whole.succeeded ? (bands ? "ok" : "ok (whole road only)") : "FAILED");
            std::fflush(stdout);
        }
        // The lab's copies.  For a colour JPEG the copy scaled to the print and the cut are
        // reduced while the picture is read in bands ("bands", the program's road); "whole" is
        // the road that decodes the whole picture and scales it smoothly (the road of other
        // formats, and of JPEGs before).
        const QSize print(1800, 1200);
        const QRect printCut(0, 0, f.size.width(), f.size.width() * 2 / 3);
        const auto wholeCopy = [print](const KpImagePtr& p, const QString& out, const QRect& part) {
            QByteArray exif;
            QByteArray icc;
            std::unique_ptr<QImage> picture(p->loadImage(&exif, &icc));
            if (!picture)
                return false;
            const QRect r = part.isNull() ? picture->rect() : part;
            const QSize size = r.size().scaled(KpImage::fitSize(r.size(), print), Qt::KeepAspectRatio);
            // The cut is a view of the picture's rows, as the program cut it, not a copy.
            const QImage cut(picture->constScanLine(r.top()) + size_t(r.left()) * size_t(picture->depth() / 8),
                             r.width(), r.height(), picture->bytesPerLine(), picture->format());
            QImage copy = cut.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            picture.reset();
            return KpImage::saveQImageAsJPEG(&copy, out, &exif, &icc);
        };
        const struct
        {
            const char* name;
            Work whole;
            Work program;
        } labCopies[] = {
            { "lab: scaled for 10x15",
              [wholeCopy](const KpImagePtr& p, const QString& out) { return wholeCopy(p, out, QRect()); },
              [print](const KpImagePtr& p, const QString&) {
                  return p->makeJPEGforTransfer(print) != KpImage::TransferResult::Failed;
              } },
            { "lab: cut to 10x15",
              [wholeCopy, printCut](const KpImagePtr& p, const QString& out) { return wholeCopy(p, out, printCut); },
              [print, printCut](const KpImagePtr& p, const QString&) {
                  const KpCropRect crop(printCut);
                  return p->cropJPEGforTransfer(print, &crop);
              } },
        };
        for (const auto& c : labCopies) {
            if (!only.isEmpty())
                break;
            const KpBench::Row whole = measure(argc, argv, store.path(), path, c.whole);
            const KpBench::Row program = measure(argc, argv, store.path(), path, c.program);
            std::printf("%-30s %-26s %10.1f %9.2f %10.1f %9.2f %8.3f %s\n", f.what, c.name, whole.grownMB,
                        whole.firstSeconds, program.grownMB, program.firstSeconds,
                        program.grownMB / qMax(whole.grownMB, 1e-9),
                        whole.succeeded && program.succeeded ? "ok" : "FAILED");
            std::fflush(stdout);
        }
        if (!only.isEmpty())
            continue;
        const KpBench::Row cd = measure(argc, argv, store.path(), path,
                                        [](const KpImagePtr& p, const QString& out) { return p->saveAsJPEG(out, false); });
        std::printf("%-30s %-26s %10.1f %9.2f %10s %9s %8s %s\n", f.what, "lab: CD copy", cd.grownMB, cd.firstSeconds,
                    "", "", "", cd.succeeded ? "ok" : "FAILED");
        std::fflush(stdout);
    }
    return 0;
}
