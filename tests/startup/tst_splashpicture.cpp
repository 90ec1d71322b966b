// The splash screen's picture and shape, decoded from the lab's PNG file at the first start and
// read from the user's cache at the next ones while the PNG file has the same bytes.

#include "KpSplashPicture.h"

#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QBitmap>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtTest/QtTest>

class TestSplashPicture : public QObject
{
    Q_OBJECT

    // A 40 x 30 picture with a 20 x 20 square at (10, 5) in the given colour: on transparent
    // ground, or on white ground without transparency.
    static bool writePicture(const QString& path, bool transparent, QColor square)
    {
        QImage image(40, 30, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
        QPainter painter(&image);
        painter.fillRect(QRect(10, 5, 20, 20), square);
        painter.end();
        return image.save(path, "PNG");
    }

    // The shape as the window takes it: the pixels shown.
    static QRegion shape(const KpSplashPicture& splash)
    {
        return QRegion(QBitmap::fromImage(splash.mask));
    }

    static void checkPicture(const KpSplashPicture& splash, bool transparent, QColor square)
    {
        QVERIFY(!splash.picture.isNull());
        QCOMPARE(splash.picture.size(), QSize(40, 30));
        QCOMPARE(splash.alpha, transparent);
        QCOMPARE(splash.picture.format(), transparent ? QImage::Format_ARGB32_Premultiplied
                                                      : QImage::Format_RGB32);
        QCOMPARE(QColor(splash.picture.pixel(20, 15)), square);
        QCOMPARE(qAlpha(splash.picture.pixel(1, 1)), transparent ? 0 : 255);
        const QRegion region = shape(splash);
        QVERIFY(region.contains(QPoint(10, 5)));
        QVERIFY(region.contains(QPoint(29, 24)));
        QVERIFY(!region.contains(QPoint(0, 0)));
        QVERIFY(!region.contains(QPoint(39, 29)));
        QVERIFY(!region.contains(QPoint(9, 15)));
        QCOMPARE(region.boundingRect(), QRect(10, 5, 20, 20));
    }

    // The threads of this process that belong to Qt's thread pools.
    static int pooledThreads()
    {
        int count = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
                ++count;
        }
        return count;
    }

    // A picture of 520 x 300 pixels in the form KpSplashPicture gives it, with its window
    // shape when it has no transparent parts: a gradient from red at the top to blue at the
    // bottom, 10 pixels inside its edges.  Made pixel by pixel: Qt's own painting and
    // conversions of a picture this size start its thread pool themselves.
    static QPixmap gradientPicture(bool transparent)
    {
        const QSize size(520, 300);
        QImage picture(size, transparent ? QImage::Format_ARGB32_Premultiplied
                                         : QImage::Format_RGB32);
        QImage mask(size, QImage::Format_MonoLSB);
        mask.setColor(0, qRgb(255, 255, 255));
        mask.setColor(1, qRgb(0, 0, 0));
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const bool inside = x >= 10 && x < 510 && y >= 10 && y < 290;
                const QRgb colour = qRgb(200 - (y - 10) * 180 / 280, 30, 40 + (y - 10) * 180 / 280);
                row[x] = inside ? colour : (transparent ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255));
                mask.setPixel(x, y, inside ? 1 : 0);
            }
        }
        QPixmap pixmap = QPixmap::fromImage(picture);
        if (!transparent)
            pixmap.setMask(QBitmap::fromImage(mask));
        return pixmap;
    }

private slots:
    // The splash screen shows its picture as QSplashScreen does (whose last band of rows is
    // shorter than the others here), without starting threads.  First in this program: no
    // thread pool has been started yet.
    void splashScreenDrawsOnTheCallingThread()
    {
        const QPixmap transparent = gradientPicture(true);
        const QPixmap shaped = gradientPicture(false);
        QCOMPARE(pooledThreads(), 0);
        const QImage shownTransparent = KpSplashScreen(transparent).grab().toImage();
        const QImage shownShaped = KpSplashScreen(shaped).grab().toImage();
        QCOMPARE(pooledThreads(), 0);

        for (const auto& [pixmap, shown] :
             {std::pair(transparent, shownTransparent), std::pair(shaped, shownShaped)}) {
            QCOMPARE(shown.size(), QSize(520, 300));
            QCOMPARE(shown, QSplashScreen(pixmap).grab().toImage());
            // The first and the last row of the gradient (this one in the last band), and the
            // ground.
            QCOMPARE(QColor(shown.pixel(260, 10)), QColor(200, 30, 40));
            QCOMPARE(QColor(shown.pixel(260, 289)), QColor(21, 30, 219));
            QCOMPARE(qAlpha(shown.pixel(2, 2)), 0);
        }
    }

    void readFromCacheWhileUnchanged_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::newRow("transparent parts") << true;
        QTest::newRow("corner colour") << false;
    }

    // The first start decodes and keeps the picture; the next one reads the same picture and
    // shape from the cache.
    void readFromCacheWhileUnchanged()
    {
        QFETCH(bool, transparent);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString png = dir.filePath(QStringLiteral("splashscreen.png"));
        const QString cache = dir.filePath(QStringLiteral("cache/splashscreen.cache"));
        QVERIFY(writePicture(png, transparent, QColor(200, 30, 40)));

        const KpSplashPicture first = KpSplashPicture::load(png, cache);
        QVERIFY(!first.fromCache);
        checkPicture(first, transparent, QColor(200, 30, 40));
        QVERIFY(QFile::exists(cache));

        const KpSplashPicture second = KpSplashPicture::load(png, cache);
        QVERIFY(second.fromCache);
        checkPicture(second, transparent, QColor(200, 30, 40));
        QCOMPARE(second.picture, first.picture);
        QCOMPARE(shape(second), shape(first));
    }

    // A changed PNG file is decoded anew, and the cache follows it.
    void changedPictureDecodedAnew()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("splashscreen.png"));
        const QString cache = dir.filePath(QStringLiteral("splashscreen.cache"));
        QVERIFY(writePicture(png, true, QColor(200, 30, 40)));
        QVERIFY(!KpSplashPicture::load(png, cache).fromCache);
        QVERIFY(KpSplashPicture::load(png, cache).fromCache);

        QVERIFY(writePicture(png, true, QColor(20, 160, 60)));
        const KpSplashPicture changed = KpSplashPicture::load(png, cache);
        QVERIFY(!changed.fromCache);
        checkPicture(changed, true, QColor(20, 160, 60));
        const KpSplashPicture again = KpSplashPicture::load(png, cache);
        QVERIFY(again.fromCache);
        checkPicture(again, true, QColor(20, 160, 60));
    }

    void damagedCacheMadeAnew_data()
    {
        QTest::addColumn<int>("keep"); // bytes of the cache file kept; -1: replaced by text
        QTest::newRow("empty") << 0;
        QTest::newRow("header only") << 56;
        QTest::newRow("cut in the picture") << 3000;
        QTest::newRow("mask missing") << 56 + 40 * 30 * 4;
        QTest::newRow("other content") << -1;
    }

    void damagedCacheMadeAnew()
    {
        QFETCH(int, keep);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("splashscreen.png"));
        const QString cache = dir.filePath(QStringLiteral("splashscreen.cache"));
        QVERIFY(writePicture(png, true, QColor(200, 30, 40)));
        QVERIFY(!KpSplashPicture::load(png, cache).fromCache);

        QFile file(cache);
        if (keep < 0) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("KPSPLASH but not a picture of the splash screen at all");
            file.close();
        } else {
            QVERIFY(file.resize(keep));
        }
        const KpSplashPicture read = KpSplashPicture::load(png, cache);
        QVERIFY(!read.fromCache);
        checkPicture(read, true, QColor(200, 30, 40));
        QVERIFY(KpSplashPicture::load(png, cache).fromCache);
    }

    void withoutPictureOrCache()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("splashscreen.png"));
        const QString cache = dir.filePath(QStringLiteral("splashscreen.cache"));
        // No picture: no splash screen, and no cache file.
        QVERIFY(KpSplashPicture::load(png, cache).picture.isNull());
        QVERIFY(!QFile::exists(cache));
        // Bytes that are no picture.
        QFile bad(png);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        QVERIFY(KpSplashPicture::load(png, cache).picture.isNull());
        QVERIFY(!QFile::exists(cache));
        // Without a cache file the picture is decoded every time.
        QVERIFY(writePicture(png, false, QColor(30, 40, 200)));
        const KpSplashPicture plain = KpSplashPicture::load(png, QString());
        QVERIFY(!plain.fromCache);
        checkPicture(plain, false, QColor(30, 40, 200));
        QVERIFY(!KpSplashPicture::load(png, QString()).fromCache);
    }
};

QTEST_MAIN(TestSplashPicture)
#include "tst_splashpicture.moc"
