// The copies of the cart's pictures for sending: progress, the free-space check, a copy that
// cannot be written (also on a disc that fills up), and the size of an uncut copy.
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CartTestSupport.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpNewComplexProductParameter.h"
#include "KpProductList.h"
#include "KpOrder.h"
#include "KpMessageText.h"
#include "KpOrderItem.h"
#include "KpThread.h"

using namespace CartTest;

namespace {
class IdleThread : public KpThread
{
protected:
    void run() override {}
};

QList<int> percents(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}
} // namespace

class TestCartTransfer : public QObject
{
    Q_OBJECT

private:
    KpOrder* cart = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

private slots:
    void initTestCase() { initEnvironment(); }

    void init()
    {
        cart = freshWatchedCart(tester);
        KpOrder::setFreeSpaceProvider([](const QString&, double& total, double& free) {
            total = 1e12;
            free = 1e11;
            return true;
        });
        answerBoxes(QMessageBox::Ok);
    }

    void cleanup()
    {
        tester.reset();
        KpOrder::setFreeSpaceProvider({});
    }

    void progressOfFourLines()
    {
        for (int i = 0; i < 4; ++i)
            addLine(cart, "102");
        touch();
        IdleThread thread;
        QSignalSpy progress(cart, &KpOrder::imageOptimized);
        QString error;
        QVERIFY(cart->createOptimizedImages(&thread, &error));
        QCOMPARE(percents(progress), (QList<int>{ 0, 25, 50, 75, 100 }));
        QVERIFY(!thread.cancelled());
        // Copies of an earlier run are gone.
        QVERIFY(!QFile::exists(QDir(KpImageSettings::optimizedImageDirectory()).filePath("stale.jpg")));
    }

    void lowDiscSpaceCancelsAfterTheLine_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("free");
        QTest::newRow("nearly full") << true << 9999999.0;
        QTest::newRow("cannot ask") << false << 1e11;
    }

    void lowDiscSpaceCancelsAfterTheLine()
    {
        QFETCH(bool, known);
        QFETCH(double, free);
        KpOrder::setFreeSpaceProvider([known, free](const QString&, double& total, double& f) {
            total = 1e12;
            f = free;
            return known;
        });
        addLine(cart, "102");
        addLine(cart, "101");
        IdleThread thread;
        QSignalSpy progress(cart, &KpOrder::imageOptimized);
        QVERIFY(cart->createOptimizedImages(&thread, nullptr)); // the caller reads the flag
        QVERIFY(thread.cancelled());
        QCOMPARE(percents(progress), QList<int>{ 0 });
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(boxTexts().first().startsWith("No free disc space available."));
    }

    void failedCopyStopsTheRun()
    {
        addLine(cart, "101");
        KpOrderItem* cut = addLine(cart, "102", 1, "vanishing.jpg");
        addLine(cart, "201");
        cart->setCropRect(1, KpCropRect(10, 10, 120, 80));
        QVERIFY(cut->needsCrop());
        QFile::remove(cut->image()->getFullpath());
        QFile::remove(cut->image()->getOriginalFileSystemFullpath());
        IdleThread thread;
        QSignalSpy progress(cart, &KpOrder::imageOptimized);
        QString error;
        QVERIFY(!cart->createOptimizedImages(&thread, &error));
        QVERIFY(thread.cancelled());
        QVERIFY2(error.contains("vanishing"), qPrintable(error));
        QCOMPARE(percents(progress), QList<int>{ 0 });
    }

    // The disc fills up while the copies are made: after the first line the volume reports
    // almost no free space, and the cut copy of the second line cannot be written (its file is
    // the device that answers "no space left on device"). The customer sees the disc box alone,
    // which says what to do; the run stops as for any lack of space, with no failure text for
    // the caller.
    void copyOnAFullDiscIsTheDiscBox()
    {
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("needs the device /dev/full");
        bool full = false;
        KpOrder::setFreeSpaceProvider([&full](const QString&, double& total, double& free) {
            total = 1e9;
            free = full ? 1000.0 : 1e9;
            return true;
        });
        addLine(cart, "102");
        KpOrderItem* line = KpTestSupport::addLine(cart, QStringLiteral("101"), 1, picture("fulldisc.jpg", 3000, 2000));
        QVERIFY(line);
        cart->setCropRect(1, KpCropRect(QRect(300, 200, 2400, 1600)));
        QVERIFY(line->needsCrop());
        const KpCropRect area = line->productRect();
        const QString copy = line->image()->getFullpathOptimized(&area);
        QObject context;
        connect(cart, &KpOrder::imageOptimized, &context, [&](int) {
            if (full)
                return;
            full = true;
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), copy));
        });
        boxTexts().clear();
        IdleThread thread;
        QSignalSpy progress(cart, &KpOrder::imageOptimized);
        QString error;
        QVERIFY(cart->createOptimizedImages(&thread, &error));
        QVERIFY(full);
        QVERIFY(thread.cancelled());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(percents(progress), QList<int>{ 0 });
        QCOMPARE(boxTexts(),
                 QStringList{ KpTestSupport::noDiscSpaceBox(0) });
    }

    void complexLineWithoutPluginFails()
    {
        KpPLUGIN::KpNewComplexProductParameter parameter;
        addLine(cart, "101");
        cart->addComplexProduct(KpProductList::productList()->findProductByID("501"), nullptr,
                                false, parameter, false);
        IdleThread thread;
        QString error = "untouched";
        boxTexts().clear();
        QVERIFY(!cart->createOptimizedImages(&thread, &error));
        QVERIFY(thread.cancelled());
        // The customer is told the line, why and what to do, in one box; the lab the plain reason.
        QVERIFY(cart->refusedLinesTold());
        QVERIFY2(error.startsWith("The product \"") && error.endsWith("\" of line 2 could not be prepared for sending "
                                                                      "(editor not loaded)."),
                 qPrintable(error));
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().first().startsWith("Order not sent.|<qt>The product \""), qPrintable(boxTexts().first()));
        QVERIFY2(boxTexts().first().contains("\" of line 2 could not be prepared for sending: the product editor it was "
                                             "made with could not be loaded"),
                 qPrintable(boxTexts().first()));
        QVERIFY(cart->serverBasedImages().isEmpty());
    }

    void uncutCopySize()
    {
        QCOMPARE(cart->calcOptimalDimension(KpImagePtr()), QSize(0, 0));
        KpImagePtr shared = picture("shared.jpg", 2400, 1600);
        QVERIFY(cart->addImage(true, shared, "10x15", KpCropRect(), nullptr, 1, false, -1));
        const QSize full(2400, 1600);
        // The print needs fewer pixels than the picture has.
        const QSize forPrint = cart->calcOptimalDimension(shared);
        QVERIFY(!forPrint.isEmpty());
        QVERIFY(qint64(forPrint.width()) * forPrint.height() < qint64(full.width()) * full.height());

        // A poster needs every pixel: the copy keeps the picture's own size.
        KpOrderItem* poster = cart->addImage(true, shared, "Poster", KpCropRect(), nullptr, 1,
                                             false, -1);
        QVERIFY(poster);
        QCOMPARE(cart->calcOptimalDimension(shared), full);

        // A line that cuts the picture is served by its own copy.
        cart->removeImageWrapper(poster, true);
        cart->setCropRect(0, KpCropRect(0, 0, 60, 40));
        QCOMPARE(cart->calcOptimalDimension(shared), QSize(0, 0));
    }

    // The copy sent for a line keeps the product's print size (10x15: 1800 x 1200 pixels)
    // wherever the picture or its cut has the pixels; a smaller cut is sent as it is.
    void copySizeOfCutAndUncutLines_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("cut"); // empty: the line is not cut
        QTest::addColumn<QSize>("sent");
        QTest::newRow("square picture cut to 3:2") << QSize(2400, 2400) << QRect(0, 400, 2400, 1600) << QSize(1800, 1200);
        // A cut of another shape (18:13 of a 3:2 picture) reaches the print size in both
        // directions, not only along its short side.
        QTest::newRow("cut a little narrower") << QSize(3000, 2000) << QRect(100, 0, 2769, 2000) << QSize(1800, 1300);
        QTest::newRow("upright cut a little narrower") << QSize(2000, 3000) << QRect(0, 100, 2000, 2769) << QSize(1300, 1800);
        QTest::newRow("cut below the print size") << QSize(1000, 1000) << QRect(0, 0, 900, 600) << QSize(900, 600);
        QTest::newRow("uncut") << QSize(2400, 1600) << QRect() << QSize(1800, 1200);
        // Pictures of extreme shapes: the print needs a line one pixel high of them, never
        // none. A JPEG that needs no scaling is sent as it is.
        QTest::newRow("uncut 4000 x 1") << QSize(4000, 1) << QRect() << QSize(4000, 1);
        QTest::newRow("uncut 4000 x 2") << QSize(4000, 2) << QRect() << QSize(1800, 1);
        QTest::newRow("uncut 1 x 4000") << QSize(1, 4000) << QRect() << QSize(1, 4000);
    }
    void copySizeOfCutAndUncutLines()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, cut);
        QFETCH(QSize, sent);
        static int serial = 0;
        KpImagePtr image = CartTest::picture(QStringLiteral("sized%1.jpg").arg(++serial), picture.width(),
                                             picture.height());
        QVERIFY(cart->addImage(true, image, "10x15", KpCropRect(), nullptr, 1, false, -1));
        const KpCropRect crop = cut.isEmpty() ? KpCropRect() : KpCropRect(cut.x(), cut.y(), cut.width(), cut.height());
        if (!cut.isEmpty()) {
            cart->setCropRect(0, crop);
            QVERIFY(cart->orderItems().first()->needsCrop());
        }
        IdleThread thread;
        QString error;
        QVERIFY(cart->createOptimizedImages(&thread, &error));
        QVERIFY2(!thread.cancelled(), qPrintable(error));
        QVERIFY(boxTexts().isEmpty());
        const QString copy = cut.isEmpty() ? image->getFullpathOptimized() : image->getFullpathOptimized(&crop);
        QImageReader reader(QFileInfo::exists(copy) ? copy : image->getFullpath());
        QCOMPARE(reader.size(), sent);
        QVERIFY(!reader.read().isNull());
    }

    // The size an uncut copy needs of a picture of an extreme shape has a pixel on every side
    // (10x15: 1800 x 1200 pixels).
    void uncutCopySizeOfExtremeShapes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("needed");
        QTest::newRow("4000 x 1") << QSize(4000, 1) << QSize(1800, 1);
        QTest::newRow("4000 x 2") << QSize(4000, 2) << QSize(1800, 1);
        QTest::newRow("1 x 4000") << QSize(1, 4000) << QSize(1800, 1);
    }
    void uncutCopySizeOfExtremeShapes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, needed);
        KpImagePtr image = CartTest::picture(
            QStringLiteral("extreme-%1x%2.jpg").arg(picture.width()).arg(picture.height()), picture.width(),
            picture.height());
        QCOMPARE(QSize(image->width(), image->height()), picture);
        QVERIFY(cart->addImage(true, image, "10x15", KpCropRect(), nullptr, 1, false, -1));
        QCOMPARE(cart->calcOptimalDimension(image), needed);
    }

    // Two lines of one picture with the same cut, a poster above a small print: the copy both
    // lines name is as large as the poster needs, whatever the order of the lines.
    void sharedCutCopyHasTheLargestSize_data()
    {
        QTest::addColumn<bool>("posterFirst");
        QTest::newRow("poster above the print") << true;
        QTest::newRow("print above the poster") << false;
    }

    void sharedCutCopyHasTheLargestSize()
    {
        QFETCH(bool, posterFirst);
        KpImagePtr shared = picture(posterFirst ? "cut-shared-a.jpg" : "cut-shared-b.jpg", 3000, 2000);
        const QStringList products = posterFirst ? QStringList{ "Poster", "9x13" } : QStringList{ "9x13", "Poster" };
        for (const QString& product : products)
            QVERIFY(cart->addImage(true, shared, product, KpCropRect(), nullptr, 1, false, -1));
        // A third line of the same picture cut elsewhere has a copy of its own.
        QVERIFY(cart->addImage(true, shared, "9x13", KpCropRect(), nullptr, 1, false, -1));
        const KpCropRect cut(150, 100, 2700, 1800);
        cart->setCropRect(0, cut);
        cart->setCropRect(1, cut);
        cart->setCropRect(2, KpCropRect(0, 0, 1500, 1000));
        for (int row = 0; row < 3; ++row)
            QVERIFY(cart->orderItems().at(row)->needsCrop());
        const KpCropRect area0 = cart->orderItems().at(0)->productRect();
        const KpCropRect area1 = cart->orderItems().at(1)->productRect();
        const KpCropRect area2 = cart->orderItems().at(2)->productRect();
        QCOMPARE(shared->getFullpathOptimized(&area0), shared->getFullpathOptimized(&area1));

        IdleThread thread;
        QVERIFY(cart->createOptimizedImages(&thread, nullptr));
        QVERIFY(!thread.cancelled());

        // The poster needs 6000 x 4000: the cut (2700 x 1800) is sent whole, not at the
        // 1800 x 1200 of the small print.
        QImageReader shared01(shared->getFullpathOptimized(&area0));
        QCOMPARE(shared01.size(), QSize(2700, 1800));
        QVERIFY(!shared01.read().isNull());
        // The other cut is sized for its own small print (1800 x 1200 fits 1500 x 1000 whole).
        QImageReader own(shared->getFullpathOptimized(&area2));
        QCOMPARE(own.size(), QSize(1500, 1000));
    }

    // A copy is written as JPEG, whose sides hold at most 65,500 pixels: a picture or a cut
    // with a longer side is sent scaled down with its proportions (none below one pixel),
    // never refused. A PNG keeps 65535 pixels a side.
    void copyWithinJpegLimits_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QRect>("cut"); // empty: the line is not cut
        QTest::addColumn<QSize>("sent");
        QTest::newRow("65535 x 1 uncut") << QSize(65535, 1) << "10x15" << QRect() << QSize(65500, 1);
        QTest::newRow("1 x 65535 uncut") << QSize(1, 65535) << "10x15" << QRect() << QSize(1, 65500);
        QTest::newRow("65535 x 1 cut") << QSize(65535, 1) << "10x15" << QRect(1, 0, 65534, 1) << QSize(65500, 1);
        QTest::newRow("1 x 65535 cut") << QSize(1, 65535) << "10x15" << QRect(0, 1, 1, 65534) << QSize(1, 65500);
        // The poster needs 6000 x 4000 pixels: the cut is kept whole, and so scaled to fit.
        QTest::newRow("65535 x 64 cut for a poster")
            << QSize(65535, 64) << "Poster" << QRect(1, 0, 65534, 64) << QSize(65500, 63);
        // A gigabyte of pixels each (about a minute and two gigabytes on a busy machine): run
        // with KP_TEST_LARGE_PICTURES=1. The print is 112 pixels high, the width follows.
        QTest::newRow("65535 x 4096 uncut") << QSize(65535, 4096) << "10x15" << QRect() << QSize(1791, 112);
        QTest::newRow("65535 x 4096 cut for a poster")
            << QSize(65535, 4096) << "Poster" << QRect(1, 0, 65534, 4096) << QSize(65500, 4093);
    }
    void copyWithinJpegLimits()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, product);
        QFETCH(QRect, cut);
        QFETCH(QSize, sent);
        if (qint64(picture.width()) * picture.height() > 100000000 && qEnvironmentVariableIsEmpty("KP_TEST_LARGE_PICTURES"))
            QSKIP("a picture of a gigabyte: set KP_TEST_LARGE_PICTURES=1");
        const QString file = KpTestSupport::pngPicturePath(
            QStringLiteral("s_%1x%2.png").arg(picture.width()).arg(picture.height()), picture.width(),
            picture.height());
        KpImagePtr image = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
        QCOMPARE(QSize(image->width(), image->height()), picture);
        QVERIFY(cart->addImage(true, image, product, KpCropRect(), nullptr, 1, false, -1));
        const KpCropRect crop = cut.isEmpty() ? KpCropRect() : KpCropRect(cut.x(), cut.y(), cut.width(), cut.height());
        if (!cut.isEmpty()) {
            cart->setCropRect(0, crop);
            QVERIFY(cart->orderItems().first()->needsCrop());
        }
        boxTexts().clear();
        IdleThread thread;
        QString error;
        QVERIFY2(cart->createOptimizedImages(&thread, &error), qPrintable(error));
        QVERIFY2(!thread.cancelled(), qPrintable(error));
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
        QVERIFY(!cart->refusedLinesTold());
        const QString copy = cut.isEmpty() ? image->getFullpathOptimized() : image->getFullpathOptimized(&crop);
        QImageReader reader(copy);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), sent);
        QVERIFY(!reader.read().isNull());
    }

    // A copy that cannot be written for another reason ends the run with one box: the
    // picture, its line, the reason and what the customer can do; the lab is given the plain
    // reason, and the wizard shows nothing more.
    void copyThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("remedy");
        const QString remedyRead = "Please put the picture into the shopping cart again from its original, or remove "
                                   "the line from the shopping cart, and then order again.";
        const QString remedyWrite = "Please make sure that the program can write into this folder (and that nothing "
                                    "else stands in the place of the copy), and then order again.";
        QTest::newRow("a folder in the copy's place")
            << "folder" << "its copy for the lab cannot be written into the folder %2" << remedyWrite;
        QTest::newRow("a file in the place of the copies' folder")
            << "file" << "its copy for the lab cannot be written into the folder %2" << remedyWrite;
        // The picture is read and converted, but its copy does not fit on the drive, where the
        // free space seemed enough: the customer frees room, nothing else helps.
        if (QFileInfo::exists(QStringLiteral("/dev/full")))
            QTest::newRow("the drive full while the copy is written")
                << "full" << "its copy for the lab could not be written into the folder %2, whose drive may be full"
                << "Please free some disc space on that drive (for example by deleting files you no longer need and "
                   "emptying the waste basket), and then order again.";
        // The program's own copy of the picture is looked at before any copy for the lab is
        // made: one gone with its original is named with its line like every such line, one
        // damaged while its original is there is made again and sent.
        QTest::newRow("picture file gone") << "gone" << QString() << remedyRead;
        QTest::newRow("picture file damaged, made again from its original") << "damaged" << QString() << QString();
    }
    void copyThatCannotBeWritten()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QFETCH(QString, remedy);
        addLine(cart, "101");
        static int serial = 0;
        const QString file = KpTestSupport::pngPicturePath(QStringLiteral("failing%1.png").arg(++serial), 300, 200);
        KpImagePtr image = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
        QVERIFY(cart->addImage(true, image, "10x15", KpCropRect(), nullptr, 1, false, -1));
        addLine(cart, "101");
        const QString folder = QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
        const QString copy = image->getFullpathOptimized();
        auto restore = qScopeGuard([folder] {
            if (QFileInfo(folder).isFile())
                QFile::remove(folder);
            QDir().mkpath(folder);
        });
        if (damage == "folder") {
            QVERIFY(QDir().mkpath(copy));
        } else if (damage == "file") {
            QVERIFY(QDir(folder).removeRecursively());
            writeFile(folder, "not a folder");
        } else if (damage == "gone") {
            // The store copy and its original: nothing to make it again from.
            QVERIFY(QFile::remove(image->getFullpath()));
            QVERIFY(QFile::remove(image->getOriginalFileSystemFullpath()));
        } else {
            writeFile(image->getFullpath(), QByteArray(4000, 'x'));
        }
        boxTexts().clear();
        IdleThread thread;
        QSignalSpy progress(cart, &KpOrder::imageOptimized);
        QMetaObject::Connection fills;
        if (damage == "full") {
            // The copy's file answers "no space left on device" once the copies have begun
            // (the old copies are removed first).
            fills = connect(cart, &KpOrder::imageOptimized, cart, [copy] {
                if (!QFileInfo(copy).isSymLink())
                    QFile::link(QStringLiteral("/dev/full"), copy);
            });
        }
        auto unfill = qScopeGuard([&fills, copy] {
            QObject::disconnect(fills);
            if (QFileInfo(copy).isSymLink())
                QFile::remove(copy);
        });
        QString error;
        if (damage == "damaged") {
            QVERIFY2(cart->createOptimizedImages(&thread, &error), qPrintable(error));
            QCOMPARE(boxTexts(), QStringList());
            QCOMPARE(KpTestSupport::readFile(image->getFullpath()),
                     KpTestSupport::readFile(image->getOriginalFileSystemFullpath()));
            return;
        }
        if (damage == "gone") {
            QVERIFY(!cart->createOptimizedImages(&thread, &error));
            QVERIFY(thread.cancelled());
            QVERIFY(cart->refusedLinesTold());
            QCOMPARE(error, image->getImageTitle()
                                + ": The program's copy of its picture is missing and cannot be made again, "
                                  "because its original file is missing or was changed.");
            QCOMPARE(boxTexts().size(), 1);
            QVERIFY2(boxTexts().first().contains("Line 2: "), qPrintable(boxTexts().first()));
            return;
        }
        QVERIFY(!cart->createOptimizedImages(&thread, &error));
        QVERIFY(thread.cancelled());
        QVERIFY(cart->refusedLinesTold());
        QCOMPARE(error, QStringLiteral("The picture \"%1\" could not be prepared for sending.").arg(image->getImageTitle()));
        QCOMPARE(percents(progress), QList<int>{ 0 });
        const QString because =
            QString(reason)
                .replace("%1", KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(image->getFullpath())))
                .replace("%2", KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(folder)));
        QCOMPARE(boxTexts(),
                 QStringList{ QStringLiteral("Order not sent.|<qt>The picture \"%1\" of line 2 (10x15) could not be "
                                             "prepared for sending: %2.<br><br>%3<br><br>Your order was not sent and is "
                                             "cancelled at the lab; your shopping cart is kept.</qt>")
                                  .arg(image->getImageTitle(), because, remedy) });
        if (damage == "folder")
            QVERIFY(QDir(copy).removeRecursively());
        if (damage == "full") {
            // The partly written copy is not left behind for the next attempt.
            QVERIFY(!QFileInfo(copy).isSymLink());
            QVERIFY(!QFileInfo::exists(copy));
        }
    }

private:
    void touch()
    {
        writeFile(QDir(KpImageSettings::optimizedImageDirectory()).filePath("stale.jpg"), "old");
    }
};

QTEST_MAIN(TestCartTransfer)
#include "tst_carttransfer.moc"
