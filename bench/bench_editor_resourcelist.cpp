// Listing a category of backgrounds in a resource browser: changeDir builds one resource per
// folder and the view asks every row for its name. The work per row must not grow with the
// size of the category. Prints the time for 5,000 and for 10,000 generated backgrounds and
// their ratio (goal: at most 2.5).  Both categories are listed once to warm the caches, then
// in alternating rounds, so that load on the machine meets both alike; the figures are the
// medians of the rounds, the ratio the median of the rounds' ratios.
//
//   bench_editor_resourcelist [rounds]     (default 9)

#include "KpEditorTestSupport.h"
#include "KpTemplateModel.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace fun_040904;

namespace {

QByteArray tinyJpeg()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

// A category folder of `count` backgrounds, each with its name and its original.
QString makeCategory(const KpPluginTree& tree, const QString& name, int count)
{
    const QString category = tree.resources(QStringLiteral("backgrounds/") + name);
    const QByteArray original = tinyJpeg();
    for (int i = 0; i < count; ++i) {
        const QString folder = category + QStringLiteral("/bg%1").arg(i, 6, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        KpEditorTestSupport::writeFile(
            folder + QStringLiteral("/info_en.xml"),
            QStringLiteral("<info><name>Background %1</name></info>").arg(i).toUtf8());
        KpEditorTestSupport::writeFile(folder + QStringLiteral("/original.jpg"), original);
    }
    return category;
}

// Milliseconds to list the category and read the display role of every row.
double listingTime(const QString& category)
{
    KpTemplateModel model(KpTemplateModel::backgrounds);
    QElapsedTimer timer;
    timer.start();
    model.changeDir(category);
    int named = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        named += model.data(model.index(row, 0), Qt::DisplayRole).isValid() ? 1 : 0;
    const double ms = timer.nsecsElapsed() / 1e6;
    if (named != model.rowCount())
        std::fprintf(stderr, "rows without a name: %d\n", model.rowCount() - named);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KpBenchResourceList"));
    KpEditorHost env(false);

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString small = makeCategory(env.tree, QStringLiteral("small"), 5000);
    const QString large = makeCategory(env.tree, QStringLiteral("large"), 10000);
    listingTime(small); // warm the file system's caches and the model's first use
    listingTime(large);
    std::vector<double> t5s, t10s, ratios;
    for (int round = 0; round < rounds; ++round) {
        const double t5 = listingTime(small);
        const double t10 = listingTime(large);
        t5s.push_back(t5);
        t10s.push_back(t10);
        ratios.push_back(t10 / t5);
    }
    const double t5 = median(t5s);
    const double t10 = median(t10s);
    const double ratio = median(ratios);
    std::printf("listing 5,000 backgrounds:  %.1f ms (%.2f us per row; median of %d)\n", t5, t5 * 1000 / 5000, rounds);
    std::printf("listing 10,000 backgrounds: %.1f ms (%.2f us per row; median of %d)\n", t10, t10 * 1000 / 10000, rounds);
    std::printf("ratio 10,000/5,000: %.2f (median of the rounds' ratios, from %.2f to %.2f; goal: at most 2.5) %s\n",
                ratio, *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                ratio <= 2.5 ? "OK" : "TOO SLOW");
    return ratio <= 2.5 ? 0 : 1;
}
