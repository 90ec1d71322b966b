// Reading time of the product catalogue: a generated list of 1,000 and of 2,000 products with
// ten quantity tiers each. Reading should grow linearly, so the ratio should stay near 2.
//
//   build/bench/bench_catalogue
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpProductList.h"
#include "KpTR.h"

namespace {

// Only the number of products varies: each has the same fields and tiers, so the text to be read
// grows in step with the count.
QString generatedCatalogue(int products)
{
    QString text;
    QTextStream out(&text);
    out << "<content lastchange=\"2024-05-02\">\n";
    // The sort keys are scattered: the first products get 0, 919, 838 and 757. As 7919 shares no
    // factor with 1000, a key repeats only after 1,000 products. Products 2n and 2n + 1 share a
    // description and differ in surface, glossy for the even one and matt for the odd one.
    for (int i = 0; i < products; ++i) {
        out << " <product>\n"
            << "  <productID>" << 10000 + i << "</productID>\n"
            << "  <type>image</type>\n  <isPurchasable>1</isPurchasable>\n"
            << "  <sort>" << (i * 7919) % 1000 << "</sort>\n"
            << "  <description>Format " << i / 2 << "</description>\n"
            << "  <heightPixel>1200</heightPixel>\n  <widthPixel>1800</widthPixel>\n"
            << "  <heightCM>1000</heightCM>\n  <widthCM>1500</widthCM>\n"
            << "  <rebateType>scaled</rebateType>\n  <prices>\n";
        // The tiers start at quantities 0, 10 and so on up to 90, while the amount falls from 100
        // to 55 and the genuine amount from 95 to 50.
        for (int t = 0; t < 10; ++t)
            out << "   <price><quantity>" << t * 10 << "</quantity><amount>" << 100 - t * 5
                << "</amount><genuineAmount>" << 95 - t * 5 << "</genuineAmount></price>\n";
        out << "  </prices>\n  <vatpercent>1900</vatpercent>\n  <properties>\n"
            << "   <property><name>surface</name><value>" << (i % 2 ? "matt" : "glossy")
            << "</value><isGlobal>1</isGlobal><isMutable>0</isMutable>"
               "<internalName>surface</internalName><sort>1</sort></property>\n"
            << "  </properties>\n  <displayCategory>Category " << i % 12
            << "</displayCategory>\n </product>\n";
    }
    out << "</content>\n";
    return text;
}

// Writes a catalogue of the given size to path, then times seven reloads of it. path has to be the
// file the list reads from. Returns -1 when the file cannot be opened for writing.
double millisecondsPerRead(KpProductList* list, const QString& path, int products)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    // Generating and writing stay outside the timed part, and closing flushes the text before the
    // first reload.
    file.write(generatedCatalogue(products).toUtf8());
    file.close();

    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        list->reloadProducts();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // A wrong count is only reported; the time is still returned. The cast makes the argument fit
    // %lld whatever integer type size() returns.
    if (list->products().size() != products)
        std::printf("unexpected: %lld products read instead of %d\n",
                    static_cast<long long>(list->products().size()), products);
    return times[times.size() / 2]; // median
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmark replaces the product list, so it works in a temporary home. Both variables are
    // set before KpConfig is first asked for a path.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    // A platform chosen by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    KpTR::setSourceLanguage(QStringLiteral("en"));
    const QString demoConfig = QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml");
    if (QFile::exists(demoConfig))
        KpApplicationConfig::setInstance(new KpApplicationConfig(demoConfig));
    const QString path = KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"));
    // QFile creates no missing directories, and the temporary home starts out empty.
    QDir().mkpath(QFileInfo(path).absolutePath());

    // A list of two products is in place before the first productList() call, so there is a valid
    // file to find at that point. The timed reads then overwrite it.
    QFile small(path);
    if (small.open(QIODevice::WriteOnly | QIODevice::Truncate))
        small.write(generatedCatalogue(2).toUtf8());
    small.close();
    KpProductList* list = KpProductList::productList();

    // Both sizes go through the same list object and file, one after the other, so each reload
    // replaces what the list held before.
    const double t1000 = millisecondsPerRead(list, path, 1000);
    const double t2000 = millisecondsPerRead(list, path, 2000);
    std::printf("catalogue read, 1000 products x 10 tiers: %.2f ms per read\n", t1000);
    std::printf("catalogue read, 2000 products x 10 tiers: %.2f ms per read\n", t2000);
    // For example, 12 ms and 24 ms give 2.00; a step that compares every product with every other
    // would push the ratio towards 4.
    std::printf("ratio 2000 / 1000: %.2f (linear growth is 2.0)\n", t2000 / t1000);
    return 0;
}
