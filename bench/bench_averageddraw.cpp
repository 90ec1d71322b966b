// What it costs to draw a picture smaller than its pixels averaged (KpAveragedPixmap: a copy
// reduced so that every shown pixel is the average of at least two picture pixels a side),
// against the toolkit's own smooth scaling of the same picture to the same size, drawn the
// same way; both measured in this run.  The picture is a 3000 x 2000 board of one-pixel
// squares, drawn at zooms from nearly one to a tenth, each draw the first at its size (the
// reduced copy is made anew, as after a change of zoom).  Each row prints the seconds (median
// of the rounds), the ratio averaged / toolkit and the mean grey of the averaged result.
//
//   bench_averageddraw [rounds]

#include "KpAveragedPixmap.h"
#include "KpBenchSupport.h"
#include "../tests/support/KpPixelChecks.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <cstdio>
#include <cstdlib>

namespace {

double meanGrey(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, std::atoi(argv[1])) : 5;
    const QPixmap picture = QPixmap::fromImage(pixelBoard(3000, 2000));

    std::printf("%-8s %-12s %12s %12s %8s %10s\n", "zoom", "shown", "averaged s", "toolkit s",
                "ratio", "grey");
    double sumRatio = 0;
    int rows = 0;
    for (const double zoom : { 0.9, 0.75, 0.5, 0.3, 0.1 }) {
        const QSize shown(qRound(3000 * zoom), qRound(2000 * zoom));
        QImage target(shown, QImage::Format_RGB32);
        bool ok = true;
        const double averaged = KpBench::medianSeconds(
            [&] {
                KpPLUGIN::KpAveragedPixmap drawer;   // a fresh copy each time, as at a new zoom
                QPainter painter(&target);
                drawer.draw(&painter, QRectF(target.rect()), picture);
                return true;
            },
            rounds, ok);
        const double grey = meanGrey(target);
        const double toolkit = KpBench::medianSeconds(
            [&] {
                const QImage scaled = picture.toImage().scaled(shown, Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation);
                QPainter painter(&target);
                painter.drawImage(QRectF(target.rect()), scaled);
                return !scaled.isNull();
            },
            rounds, ok);
        if (!ok) {
            std::fprintf(stderr, "a draw at zoom %g failed\n", zoom);
            return 1;
        }
        const double ratio = averaged / toolkit;
        sumRatio += ratio;
        ++rows;
        std::printf("%-8g %5dx%-6d %12.4f %12.4f %8.2f %10.1f\n", zoom, shown.width(), shown.height(),
                    averaged, toolkit, ratio, grey);
    }
    std::printf("mean ratio averaged / toolkit: %.2f\n", sumRatio / rows);
    return 0;
}
