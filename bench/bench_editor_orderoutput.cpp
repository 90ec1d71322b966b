// The order files of a photo book: writing them must cost no more than twice what decoding and
// encoding the book's pictures once costs. The demo photo book 5001 (24 pages) gets 48
// generated 2000 × 1500 JPEGs through autofill and writes its order files; the baseline decodes
// and encodes the same 48 JPEGs once with libjpeg-turbo (through QImage) in the same run.
// Prints both times and their ratio (goal: at most 2).

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace fun_040904;

namespace {

const int kPictures = 48;
const QSize kPictureSize(2000, 1500);

// A photo-like picture: a gradient with shapes and some noise, so its JPEG is not trivially
// small.
QImage generatedPicture(int index)
{
    QImage image(kPictureSize, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, kPictureSize.width(), kPictureSize.height());
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 90));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(quint32(index + 1));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 180, 200, 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(kPictureSize.width()),
                                    random.bounded(kPictureSize.height())),
                            random.bounded(20, 300), random.bounded(20, 300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255),
                           qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

int imageBoxesWithPictures(KpComplexProduct& product)
{
    int count = 0;
    for (KpGIPageGroup* group : product.pageGroupList()) {
        for (QGraphicsItem* item : group->toGI()->childItems()) {
            KpGIImg* box = dynamic_cast<KpGIImg*>(item);
            if (box && box->hasContent())
                ++count;
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KpEditorHost env;
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    env.host.properties["5001"] = {{"main_pluginType", "photobook"},
                                   {"main_name", "Photo book A4"},
                                   {"covertype", "1"},
                                   {"pages", "24"},
                                   // The demo lab's pixel size of a page: 300 dpi on A4.
                                   {"main_width", "2480"},
                                   {"main_height", "3508"}};

    // The pictures, as a customer's camera would have written them.
    const QString pictureDir = env.tree.root() + "/pictures";
    QDir().mkpath(pictureDir);
    QStringList pictures;
    for (int i = 0; i < kPictures; ++i) {
        const QString path = QStringLiteral("%1/photo%2.jpg").arg(pictureDir).arg(i, 2, 10,
                                                                                   QLatin1Char('0'));
        if (!generatedPicture(i).save(path, "JPG", 90)) {
            std::printf("could not write %s\n", qPrintable(path));
            return 1;
        }
        pictures << path;
    }

    // Baseline: every picture decoded and encoded once.
    QElapsedTimer timer;
    timer.start();
    qint64 encodedBytes = 0;
    for (const QString& path : qAsConst(pictures)) {
        QImageReader reader(path);
        const QImage image = reader.read();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
        encodedBytes += buffer.size();
    }
    const double baseline = double(timer.nsecsElapsed()) / 1e6;

    // The demo photo book with the pictures placed by autofill.
    const QString container = env.tree.newContainer(QStringLiteral("bench.cpr"));
    const QString demo =
        KpEditorTestSupport::bundleSource() + QStringLiteral("/Kpfun/Resources/products/5001.xml");
    if (!KpEditorTestSupport::writeFile(container + QStringLiteral("/layout.xml"),
                                        KpEditorTestSupport::readFile(demo))) {
        std::printf("could not copy the demo photo book\n");
        return 1;
    }
    KpComplexProduct product(QDir(container), QStringLiteral("5001"));
    product.init();
    product.autofill(pictures);
    const int placed = imageBoxesWithPictures(product);
    if (placed != kPictures)
        std::printf("warning: %d of %d pictures placed\n", placed, kPictures);

    const QString target = env.tree.root() + QStringLiteral("/order");
    QDir().mkpath(target);
    timer.restart();
    const bool written = product.createOrderFiles(target);
    const double order = double(timer.nsecsElapsed()) / 1e6;
    if (!written) {
        std::printf("createOrderFiles failed: %s\n",
                    qPrintable(KpEditorTestSupport::boxTexts().join(QLatin1String("; "))));
        return 1;
    }
    qint64 orderBytes = 0;
    for (const QFileInfo& info : QDir(target).entryInfoList(QDir::Files))
        orderBytes += info.size();

    std::printf("pages: %d, pictures placed: %d\n", product.numberOfPages(), placed);
    std::printf("decode + encode %d JPEGs once: %10.1f ms (%lld bytes)\n", kPictures, baseline,
                encodedBytes);
    std::printf("createOrderFiles:               %10.1f ms (%lld bytes)\n", order, orderBytes);
    std::printf("ratio order files vs baseline: %.2f (goal at most 2)\n", order / baseline);
    return order / baseline <= 2.0 ? 0 : 1;
}
