// One recompute of the cart's totals (goods, rebate, VAT, shipping) and one write of the
// current-cart file, with 500 and with 1,000 lines. Both should grow linearly, so the
// 1,000-to-500 ratios should stay near 2.
//
//   build/bench/bench_cart
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"

namespace {

// Runs work the given number of times and returns the middle time in milliseconds, so a single
// slow run does not shift the result. With the default of 15 runs, that is index 7 of the sorted
// times. runs must be at least 1, as the middle of an empty vector cannot be read.
template <class F>
double medianMilliseconds(F work, int runs = 15)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Takes the computed totals. Being volatile, the store has to happen, so the compiler cannot drop
// the sum as unused.
volatile double sink = 0;

// Builds the whole cart as tab-separated text, one line per item, writes it into the order
// directory as "bench" and has the cart load it by that name. storeName has to name a picture
// already saved in the store, which main sees to before the first call.
void fill(KpOrder* cart, int lines, const QString& storeName)
{
    // A saved cart of that many lines, loaded in one go: mixed formats and quantities, so
    // that rebates and the non-genuine prices are used.
    QByteArray text("##Version_0500\n");
    for (int i = 0; i < lines; ++i) {
        const bool poster = i % 3 == 0;
        text += QStringLiteral("%1\tpicture\t1\t%2\t%3\t0\t0\t60\t40\tratio32\t%4\n")
                    .arg(storeName)
                    .arg(1 + i % 7)
                    .arg(poster ? "Poster" : "10x15")
                    .arg(poster ? "201" : "102")
                    .toLatin1();
    }
    QFile file(QDir(KpConfig::instance()->orderDirectory()).filePath("bench"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    // Closing flushes the buffered text, so that load finds the complete file.
    file.close();
    cart->load(QStringLiteral("bench"), true);
}

} // namespace

int main(int argc, char** argv)
{
    // The settings and carts go to a temporary home, removed at exit. The variables have to be set
    // before the application and KpConfig look up their paths.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    KpTR::setSourceLanguage(QStringLiteral("en"));
    const QString fixtures = QStringLiteral(KP_SOURCE_DIR "/tests/fixtures/cart/");
    QFile config(fixtures + "config.xml");
    config.open(QIODevice::ReadOnly);
    QByteArray text = config.readAll();
    // One replacement both turns the dialog off and adds the shipment base next to it. It matches
    // the exact text, so if the fixture's element is written differently, neither setting reaches
    // the written file.
    text.replace("<show_conflict_image_dialog>true</show_conflict_image_dialog>",
                 "<show_conflict_image_dialog>false</show_conflict_image_dialog>"
                 "<shipmentbase>weight</shipmentbase>");
    const QString configPath = home.filePath("default.xml");
    QFile out(configPath);
    out.open(QIODevice::WriteOnly);
    out.write(text);
    out.close();
    KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));

    KpConfig* settings = KpConfig::instance();
    const QString list = settings->addConfigPath(QStringLiteral("productlist.xml"));
    QDir().mkpath(QFileInfo(list).absolutePath());
    // QFile::copy does not overwrite, so a list already at that path has to go first.
    QFile::remove(list);
    QFile::copy(fixtures + "productlist.xml", list);
    KpProductList::productList();

    const QString picturePath = home.filePath("picture.jpg");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    picture.save(picturePath, "JPEG");
    // The cart lines refer to a picture by its internal name, so one small picture is stored and
    // shared by all of them.
    KpImagePtr stored = KpImage::newImage(home.path(), QStringLiteral("picture.jpg"));
    stored->save();
    const QString storeName = stored->getInternalName();

    KpOrder* cart = KpOrder::instance();
    double totals[2];
    double saves[2];
    const int sizes[2] = { 500, 1000 };
    for (int k = 0; k < 2; ++k) {
        fill(cart, sizes[k], storeName);
        // Fewer lines than asked for, or lines left from the previous size, would make the ratios
        // meaningless, so the run ends here.
        if (cart->rowCount() != sizes[k]) {
            std::fprintf(stderr, "cart holds %d lines instead of %d\n", cart->rowCount(), sizes[k]);
            return 1;
        }
        totals[k] = medianMilliseconds([cart] {
            sink = cart->totalPrice() + cart->totalVATPrice() + cart->transferFee()
                   + cart->transferVATFee();
        });
        saves[k] = medianMilliseconds([cart] { cart->save(QString()); });
        std::printf("%5d lines: totals %.3f ms, current-cart save %.3f ms\n", sizes[k], totals[k],
                    saves[k]);
    }
    // For example, 0.4 ms and 0.8 ms give 2.00, while quadratic growth would give about 4.
    std::printf("ratio 1000/500: totals %.2f, save %.2f (linear: about 2)\n", totals[1] / totals[0],
                saves[1] / saves[0]);
    cart->removeAllOrderItems(true);
    return 0;
}
