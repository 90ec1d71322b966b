// A file written as a whole (at once, in pieces, or a picture) replaces the old one only when
// every byte was written: on a full disc the old file stays byte for byte and no temporary file
// is left beside it.
#include "KpFullDisc.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpWholeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Writes a file by four roads and compares its folder afterwards, byte for byte. Each data row
// names a road, the state of the folder and the disc, and whether the write must succeed. The test
// lays down an old file where the folder exists, works out the bytes a success must leave, and
// wraps the chosen road in one lambda, so that the full-disc helper and the direct call run the
// same code. The final checks then separate new content, old content and no file.
enum class Road { Writer, InPieces, Picture, PictureMetadata };

// Writes past the code under test, so the old file does not depend on it. A short write counts as
// a failure.
bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a lost old file fails the comparison with its
// 1000 bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture's metadata of exactly 1000 bytes, its title padded to fit.
QByteArray oldMetadata()
{
    // Head and tail take 63 and 57 bytes, which leaves 880 letters for the title; together they
    // must stay below 1000.
    const QByteArray head = "<imageinfo>\n <width>40</width>\n <height>30</height>\n <filename>";
    const QByteArray tail = "</filename>\n <imageFormat>jpg</imageFormat>\n</imageinfo>\n";
    return head + QByteArray(1000 - head.size() - tail.size(), 'a') + tail;
}

} // namespace

Q_DECLARE_METATYPE(Road)

class TestWholeFile : public QObject
{
    Q_OBJECT

private slots:
    void oldFileStaysUnlessAllIsWritten_data();
    void oldFileStaysUnlessAllIsWritten();
};

void TestWholeFile::oldFileStaysUnlessAllIsWritten_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("fullDisc");
    QTest::addColumn<bool>("written");

    QTest::newRow("room enough") << Road::Writer << true << false << true;
    QTest::newRow("full disc") << Road::Writer << true << true << false;
    QTest::newRow("no such folder") << Road::Writer << false << false << false;
    QTest::newRow("in pieces, room enough") << Road::InPieces << true << false << true;
    QTest::newRow("in pieces, full disc") << Road::InPieces << true << true << false;
    QTest::newRow("in pieces, no such folder") << Road::InPieces << false << false << false;
    QTest::newRow("picture, room enough") << Road::Picture << true << false << true;
    QTest::newRow("picture, full disc") << Road::Picture << true << true << false;
    QTest::newRow("picture, no such folder") << Road::Picture << false << false << false;
    QTest::newRow("picture metadata, full disc") << Road::PictureMetadata << true << true << false;
}

void TestWholeFile::oldFileStaysUnlessAllIsWritten()
{
    QFETCH(Road, road);
    QFETCH(bool, folderExists);
    QFETCH(bool, fullDisc);
    QFETCH(bool, written);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray newBytes(2000, 'n');
    QByteArray old(1000, 'o');
    QString folder = root.filePath(QStringLiteral("data"));
    QString path = QDir(folder).filePath(QStringLiteral("file.xml"));
    KpImagePtr picture;
    // The settings point into the temporary folder before any path is asked for, because the
    // picture, thumbnail and info directories below all come from them.
    if (road == Road::PictureMetadata) {
        KpImageSettings::reset();
        KpImageSettings::setStoreRoot(root.path());
        KpImage::resetStore();
        const QString name = QStringLiteral("00000005.jpg");
        QImage pixels(40, 30, QImage::Format_RGB32);
        pixels.fill(Qt::blue);
        QVERIFY(pixels.save(QDir(KpImageSettings::imageDirectory()).filePath(name), "JPG"));
        QVERIFY(pixels.scaled(20, 15).save(QDir(KpImageSettings::thumbsDirectory()).filePath(name), "PNG"));
        folder = KpImageSettings::imageInfoDirectory();
        path = QDir(folder).filePath(QStringLiteral("00000005.xml"));
        old = oldMetadata();
        QCOMPARE(old.size(), 1000);
        QVERIFY(writeRaw(path, old));
        // The picture is looked up only after its metadata file is written, so its title comes
        // from there. The comparison below shows that the lookup alone did not rewrite the file.
        picture = KpImage::findImage(name);
        QVERIFY(picture->getImageTitle().startsWith(QString(100, QLatin1Char('a'))));
        QCOMPARE(readAll(path), old);
    } else if (folderExists) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeRaw(path, old));
    }

    // A small picture of noise: its JPEG (some kilobytes) fits a write buffer as a whole.
    QImage noise(60, 60, QImage::Format_RGB32);
    // A fixed start value gives the same noise on each run, and noise compresses badly enough to
    // keep the JPEG above 1000 bytes.
    quint32 x = 2463534242u;
    for (int y = 0; y < noise.height(); ++y) {
        for (int i = 0; i < noise.width(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            noise.setPixel(i, y, x | 0xff000000u);
        }
    }
    QByteArray expected = newBytes;
    if (road == Road::Picture) {
        // Encoded with the same format and quality as the Picture road uses, so the file can be
        // compared byte for byte.
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "JPEG", 90));
        QVERIFY(expected.size() > 1000);
    }

    QString error;
    bool ok = false;
    auto write = [&] {
        switch (road) {
        case Road::Writer:
            ok = KpPLUGIN::writeWholeFile(path, newBytes, &error);
            break;
        case Road::InPieces: {
            KpPLUGIN::WholeFileWriter file(path);
            ok = file.open();
            // 2000 bytes go out as six pieces of 300 and one of 200; the first failed piece ends
            // the loop.
            for (int at = 0; ok && at < newBytes.size(); at += 300)
                ok = file.write(newBytes.mid(at, 300));
            // commit() stands first so that it runs even after a failed open or write, while the
            // earlier failure still decides the result.
            ok = file.commit() && ok;
            error = file.errorString();
            break;
        }
        case Road::Picture:
            ok = KpPLUGIN::writeWholeImage(path, noise, "JPEG", 90, &error);
            break;
        case Road::PictureMetadata:
            ok = picture->writeMetadata();
            break;
        }
    };
    if (fullDisc)
        QVERIFY(KpTestSupport::onAFullDisc(100, write));
    else
        write();

    QCOMPARE(ok, written);
    // writeMetadata() takes no error text, so that road is judged by its result and the file
    // alone.
    if (road != Road::PictureMetadata)
        QCOMPARE(error.isEmpty(), written);
    if (road != Road::PictureMetadata && written)
        QCOMPARE(readAll(path), expected);
    else if (folderExists)
        QCOMPARE(readAll(path), old);
    else
        QVERIFY(!QFileInfo::exists(path));
    // Nothing but the file itself is left in its folder.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Hidden and system entries are listed too, so a leftover temporary file with a leading dot
    // would show up here.
    QCOMPARE(left, folderExists ? QStringList{ QFileInfo(path).fileName() } : QStringList());

    if (road == Road::PictureMetadata) {
        // The handle goes before the store, and the settings last, so nothing still points into
        // the temporary folder when it is removed.
        picture = KpImagePtr();
        KpImage::resetStore();
        KpImageSettings::reset();
    }
}

QTEST_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
