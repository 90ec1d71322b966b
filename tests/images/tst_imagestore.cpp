#include "ImageFixtures.h"
#include "KpCropRect.h"
#include "KpExif.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageSettings.h"
#include "KpOutsideNames.h"

#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include <atomic>
#include <sys/resource.h>
#include <memory>

using namespace ImageFixtures;

namespace {

QString storeFile(const QString& folder, const QString& name)
{
    return QDir(folder).absoluteFilePath(name);
}

QStringList metadataElements(const QString& internalName)
{
    QFile f(storeFile(KpImageSettings::imageInfoDirectory(), internalName.left(8) + ".xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QDomDocument doc;
    if (!doc.setContent(&f))
        return {};
    QStringList out;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        out << e.tagName() + "=" + e.text();
    return out;
}

void touch(const QString& path)
{
    QVERIFY(writeFile(path, QByteArray("x")));
}

QImage* loadJpeg(const QString& path, QByteArray* exif, QByteArray* icc)
{
    return KpImageLoader::loader(QStringLiteral("jpg"))->load(path, exif, icc);
}

// A camera picture's kind of content: flat patches, patches lit from one side or from above,
// sharp borders between them.
QImage blocksAndGradients(int width, int height)
{
    static const QRgb flat[] = { qRgb(200, 40, 30), qRgb(30, 150, 60), qRgb(240, 230, 210), qRgb(20, 30, 90),
                                 qRgb(120, 120, 120) };
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int cy = y * 8 / height;
        for (int x = 0; x < width; ++x) {
            const int cx = x * 8 / width;
            switch ((cx + cy) % 3) {
            case 0:
                row[x] = flat[(cx * 3 + cy) % 5];
                break;
            case 1: {
                const int v = x * 8 % width * 255 / width;
                row[x] = qRgb(v, 255 - v, 128);
                break;
            }
            default: {
                const int v = y * 8 % height * 255 / height;
                row[x] = qRgb(255 - v / 2, v, v / 3);
                break;
            }
            }
        }
    }
    return out;
}

// A line of /proc/self/status in bytes (VmRSS, VmHWM).
quint64 statusBytes(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

class Counted : public RefCounting
{
public:
    explicit Counted(std::atomic<int>* d) : destroyed(d) {}
    ~Counted() override { ++*destroyed; }
    std::atomic<int>* destroyed;
};

} // namespace

class TestImageStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbering_data();
    void numbering();
    void listingWritesNothingAndSavingWritesThreeFiles();
    void storedPictureIsReadBack();
    void missingThumbnailIsRecreated();
    void sourcesWithoutKnownSuffixAreBroken();
    void suffixInAnyCaseIsRead_data();
    void suffixInAnyCaseIsRead();
    void outsideNamesSurviveTheStoreAndARestart_data();
    void outsideNamesSurviveTheStoreAndARestart();
    void metadataWrittenRawIsReadBack();
    void unknownSizeIsDecodedOnceAndCrcKept();
    void concurrentLoadsOfOneNameGiveOneEntry();
    void namesFromFilesAreChecked_data();
    void namesFromFilesAreChecked();
    void networkOrderPathsStayInTheStore();
    void orderNameFindsTheStoreJpegInAnyCase_data();
    void orderNameFindsTheStoreJpegInAnyCase();
    void cropAndOptimisedNames();
    void fitSize_data();
    void fitSize();
    void transferCopyScalesAndKeepsMarkers();
    void transferCopyRules_data();
    void transferCopyRules();
    void cropCopyPaintsOutsideWhite();
    void cropCopyKeepsGreyPicturesGrey();
    void transferCopiesAreSeenUpright_data();
    void transferCopiesAreSeenUpright();
    void transferCopiesReportWriteFailures();
    void largeJpegCopyIsReducedWhileRead_data();
    void largeJpegCopyIsReducedWhileRead();
    void jpegIsLoadedUpright_data();
    void jpegIsLoadedUpright();
    void turnedJpegCostsWhatItCostsUpright_data();
    void turnedJpegCostsWhatItCostsUpright();
    void editedPictureBecomesNewJpeg();
    void savingAsJpeg();
    void removeDropsOnlyItsOwnEntry();
    void countingPointer();

private:
    std::unique_ptr<QTemporaryDir> root;
    QTemporaryDir sources;

    QString makeSource(const QString& name, const QByteArray& data)
    {
        const QString path = sources.filePath(name);
        writeFile(path, data);
        return path;
    }
};

void TestImageStore::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    KpImageSettings::reset();
    KpImageSettings::setStoreRoot(root->path());
    KpImageSettings::setJpegQuality(90);
    KpImageSettings::setUseEXIF(true);
    KpImageSettings::setUseICC(true);
    KpImageSettings::setThumbSize(124, 124);
    KpImage::resetStore();
}

void TestImageStore::cleanup()
{
    KpImage::resetStore();
    KpImageSettings::reset();
    root.reset();
}

void TestImageStore::numbering_data()
{
    QTest::addColumn<QStringList>("existing");   // folder/name
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("fresh root") << QStringList() << QList<int>{1, 2};
    QTest::newRow("metadata 1 and 3") << QStringList{"imageinfo/00000001.xml", "imageinfo/00000003.xml"}
                                      << QList<int>{2, 4};
    QTest::newRow("picture without metadata") << QStringList{"image/00000001.JPG"} << QList<int>{2, 3};
    QTest::newRow("thumbnail without metadata")
        << QStringList{"thumbsbig/00000002.png", "image/00000003_1_2_3_4.jpg"} << QList<int>{1, 4};
}

void TestImageStore::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, numbers);
    for (const QString& e : existing)
        touch(root->filePath(e));
    QList<int> got;
    for (int i = 0; i < numbers.size(); ++i)
        got << KpImage::findFreeNumber();
    QCOMPARE(got, numbers);
}

void TestImageStore::listingWritesNothingAndSavingWritesThreeFiles()
{
    for (int i = 1; i <= 6; ++i)
        touch(root->filePath(QString::asprintf("imageinfo/%08d.xml", i)));
    const QByteArray jpeg = encodeJpeg(gradient(400, 300));
    makeSource("IMG_0815.JPG", jpeg);

    KpImagePtr image = KpImage::newImage(sources.path(), "IMG_0815.JPG");
    QVERIFY(image);
    QCOMPARE(image->getInternalName(), QStringLiteral("00000007.JPG"));
    QCOMPARE(image->getImageTitle(), QStringLiteral("IMG_0815"));
    QCOMPARE(image->imageFormat(), QStringLiteral("jpg"));
    QCOMPARE(image->getFullpath(), sources.filePath("IMG_0815.JPG"));
    QCOMPARE(image->getOriginalFileSystemFullpath(),
             QFileInfo(sources.filePath("IMG_0815.JPG")).canonicalFilePath());
    QVERIFY(!image->isSavedImage());
    QVERIFY(!image->isBrokenImage());
    QCOMPARE(image->width(), 400);
    QCOMPARE(image->height(), 300);
    QCOMPARE(image->getThumbnail().size(), QSize(124, 93));
    QCOMPARE(KpImage::findImage("00000007.JPG").get(), image.get());
    // Listing writes nothing.
    QVERIFY(QDir(KpImageSettings::imageDirectory()).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(KpImageSettings::thumbsDirectory()).entryList(QDir::Files).isEmpty());

    QVERIFY(image->save());
    QVERIFY(image->isSavedImage());
    const QString stored = storeFile(KpImageSettings::imageDirectory(), "00000007.JPG");
    QCOMPARE(image->getFullpath(), stored);
    QCOMPARE(readFile(stored), jpeg);
    const QString thumb = storeFile(KpImageSettings::thumbsDirectory(), "00000007.JPG");
    QCOMPARE(QImageReader(thumb).format(), QByteArray("png"));
    QCOMPARE(metadataElements("00000007.JPG"),
             (QStringList{"width=400", "height=300", "filename=IMG_0815", "imageFormat=JPG",
                          "originalFileSystemFullpath="
                              + QFileInfo(sources.filePath("IMG_0815.JPG")).canonicalFilePath(),
                          "originalBytes=" + QString::number(jpeg.size()),
                          "originalSha256="
                              + QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha256).toHex()),
                          "storeName=00000007.JPG"}));
    QVERIFY(image->save());   // saved pictures answer at once
}

void TestImageStore::storedPictureIsReadBack()
{
    makeSource("holiday.jpeg", encodeJpeg(gradient(320, 200)));
    KpImagePtr first = KpImage::newImage(sources.path(), "holiday.jpeg");
    QVERIFY(first->save());
    const QString name = first->getInternalName();
    const QString original = first->getOriginalFileSystemFullpath();
    first = KpImagePtr();
    KpImage::resetStore();
    QFile::remove(sources.filePath("holiday.jpeg"));   // the card is gone

    KpImagePtr again = KpImage::findImage(name);
    QVERIFY(again);
    QCOMPARE(again->getInternalName(), name);
    QCOMPARE(again->getImageTitle(), QStringLiteral("holiday"));
    QCOMPARE(again->imageFormat(), QStringLiteral("jpeg"));
    QCOMPARE(again->getOriginalFileSystemFullpath(), original);
    QVERIFY(again->isSavedImage());
    QCOMPARE(again->width(), 320);
    QCOMPARE(again->height(), 200);
    QVERIFY(!again->getThumbnail().isNull());
    QVERIFY(!again->isBrokenImage());
    QCOMPARE(KpImage::findOrCreateImage(name).get(), again.get());

    // Numbering never hands out the stored number again.
    KpImage::resetStore();
    QVERIFY(KpImage::findFreeNumber() != name.left(8).toInt());
}

void TestImageStore::missingThumbnailIsRecreated()
{
    const QString name = "00000012.jpg";
    QVERIFY(writeFile(storeFile(KpImageSettings::imageDirectory(), name),
                      encodeJpeg(gradient(200, 100))));
    const QString thumb = storeFile(KpImageSettings::thumbsDirectory(), name);
    QVERIFY(!QFile::exists(thumb));
    KpImagePtr image = KpImage::oldImage("Beach", name);
    QVERIFY(QFile::exists(thumb));
    QCOMPARE(image->getThumbnail().size(), QSize(124, 62));
    QCOMPARE(image->getImageTitle(), QStringLiteral("Beach"));
    QVERIFY(metadataElements(name).contains("width=200"));

    // An unreadable thumbnail file leaves a null thumbnail (after a warning).
    KpImage::resetStore();
    QVERIFY(writeFile(thumb, QByteArray("not a picture")));
    QTest::ignoreMessage(QtWarningMsg, "KpImage::KpImage Could not load thumbnail.");
    image = KpImage::findImage(name);
    QVERIFY(image->getThumbnail().isNull());
}

void TestImageStore::sourcesWithoutKnownSuffixAreBroken()
{
    makeSource("README", encodeJpeg(gradient(20, 20)));
    QTest::ignoreMessage(QtWarningMsg, "can't load format 'unknown'");
    KpImagePtr image = KpImage::newImage(sources.path(), "README");
    QCOMPARE(image->getInternalName(), QStringLiteral("00000001."));
    QCOMPARE(image->imageFormat(), QStringLiteral("unknown"));
    QVERIFY(image->isBrokenImage());
    QVERIFY(image->getThumbnail().isNull());

    // The internal name keeps the suffix as the file system spells it.
    makeSource("photo.Jpg", QByteArray("no picture"));
    image = KpImage::newImage(sources.path(), "photo.Jpg");
    QCOMPARE(image->getInternalName(), QStringLiteral("00000002.Jpg"));
    QVERIFY(image->isBrokenImage());

    // A broken picture is not saved: no copy, no thumbnail, no metadata, and saving fails.
    QVERIFY(!image->save());
    QVERIFY(!QFile::exists(storeFile(KpImageSettings::imageDirectory(), "00000002.Jpg")));
    QVERIFY(!QFile::exists(storeFile(KpImageSettings::thumbsDirectory(), "00000002.Jpg")));
    QVERIFY(!QFile::exists(storeFile(KpImageSettings::imageInfoDirectory(), "00000002.xml")));
}

void TestImageStore::suffixInAnyCaseIsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    const QImage picture = gradient(60, 40);
    QTest::newRow(".Jpg") << "photo.Jpg" << encodeJpeg(picture);
    QTest::newRow(".jPeg") << "photo.jPeg" << encodeJpeg(picture);
    QTest::newRow(".Png") << "photo.Png" << encoded(picture, "PNG");
    QTest::newRow(".Gif") << "photo.Gif" << flatGif(60, 40);
    QTest::newRow(".Bmp") << "photo.Bmp" << encoded(picture, "BMP");
    QTest::newRow(".Tif") << "photo.Tif" << QByteArray();
}

// A suffix that differs from the registered ones only in case is read like its registered
// form (the reader chosen by what the file holds): the picture lists, saves and is ordered.
void TestImageStore::suffixInAnyCaseIsRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    if (data.isEmpty())
        QVERIFY(writeTiff(sources.filePath(name), 60, 40, QByteArray()));
    else
        makeSource(name, data);
    KpImagePtr image = KpImage::newImage(sources.path(), name);
    QVERIFY(!image->isBrokenImage());
    QCOMPARE(QSize(image->width(), image->height()), QSize(60, 40));
    QVERIFY(!image->getThumbnail().isNull());
    QVERIFY(image->save());
    const QString internal = image->getInternalName();
    QVERIFY(QFile::exists(storeFile(KpImageSettings::thumbsDirectory(), internal)));
    std::unique_ptr<QImage> full(image->loadImage(nullptr, nullptr));
    QVERIFY(full);
    QCOMPARE(full->size(), QSize(60, 40));
    QVERIFY(image->makeJPEGforTransfer(QSize(20, 10)) != KpImage::TransferResult::Failed);
    QVERIFY(QFile::exists(image->getFullpathOptimized()));

    // After a restart the stored picture is read again.
    image = KpImagePtr();
    KpImage::resetStore();
    image = KpImage::findImage(internal);
    QVERIFY(!image->isBrokenImage());
    QVERIFY(!image->getThumbnail().isNull());
    QCOMPARE(QSize(image->width(), image->height()), QSize(60, 40));
}

void TestImageStore::outsideNamesSurviveTheStoreAndARestart_data()
{
    KpTestSupport::addOutsideNameRows();
    QTest::newRow("backslashes and U+001F") << QStringLiteral("C\\u0041\\\\x") + QChar(0x1F);
    // Titles of Unicode blanks alone, which the reader would take for the space between elements.
    QTest::newRow("no-break space between spaces") << QStringLiteral(" \u00a0 ");
    QTest::newRow("em space") << QStringLiteral("\u2003");
    QTest::newRow("hair space") << QStringLiteral("\u200a");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000");
}

// Whatever a file name holds, the picture's metadata stays XML that reads back to the same
// title and source path, also after a restart.
void TestImageStore::outsideNamesSurviveTheStoreAndARestart()
{
    QFETCH(QString, title);
    const QString source = makeSource(title + ".jpg", encodeJpeg(gradient(40, 20)));
    const QString original = QFileInfo(source).canonicalFilePath();
    QVERIFY(!original.isEmpty());
    KpImagePtr image = KpImage::newImage(sources.path(), title + ".jpg");
    QCOMPARE(image->getImageTitle(), title);
    QVERIFY(image->save());
    const QString internal = image->getInternalName();
    image = KpImagePtr();

    QCOMPARE(KpTestSupport::xmlError(storeFile(KpImageSettings::imageInfoDirectory(), internal.left(8) + ".xml")),
             QString());

    for (int start = 0; start < 2; ++start) {
        KpImage::resetStore();
        image = KpImage::findImage(internal);
        QCOMPARE(image->getImageTitle(), title);
        QCOMPARE(image->getOriginalFileSystemFullpath(), original);
        QCOMPARE(image->width(), 40);
        image = KpImagePtr();
    }
}

// A metadata file written raw, with a control character in its texts (as this program wrote
// them before), is read back whole; rewriting it makes it XML that any reader accepts.
void TestImageStore::metadataWrittenRawIsReadBack()
{
    const QString name = "00000031.jpg";
    QVERIFY(writeFile(storeFile(KpImageSettings::imageDirectory(), name),
                      encodeJpeg(gradient(40, 30))));
    const QString title = QStringLiteral("Urlaub") + QChar(0x01);
    const QString path = QStringLiteral("/media/card/DCIM/Urlaub") + QChar(0x01) + QStringLiteral(".jpg");
    const QString info = storeFile(KpImageSettings::imageInfoDirectory(), "00000031.xml");
    QVERIFY(writeFile(info, ("<imageinfo>\n <filename>" + title + "</filename>\n <imageFormat>jpg"
                             "</imageFormat>\n <originalFileSystemFullpath>" + path
                             + "</originalFileSystemFullpath>\n</imageinfo>\n").toUtf8()));
    QDomDocument plain;
    QVERIFY(!plain.setContent(readFile(info)));

    KpImagePtr image = KpImage::findImage(name);
    QCOMPARE(image->getImageTitle(), title);
    QCOMPARE(image->getOriginalFileSystemFullpath(), path);
    // No size recorded: the first question decodes the picture and rewrites the file.
    QCOMPARE(image->width(), 40);
    image = KpImagePtr();
    QString error;
    QVERIFY2(plain.setContent(readFile(info), &error), qPrintable(error));

    KpImage::resetStore();
    image = KpImage::findImage(name);
    QCOMPARE(image->getImageTitle(), title);
    QCOMPARE(image->getOriginalFileSystemFullpath(), path);
    QCOMPARE(image->height(), 30);
}

void TestImageStore::unknownSizeIsDecodedOnceAndCrcKept()
{
    const QString name = "00000005.jpg";
    QVERIFY(writeFile(storeFile(KpImageSettings::imageDirectory(), name),
                      encodeJpeg(gradient(40, 30))));
    QVERIFY(solid(10, 10, Qt::red).save(storeFile(KpImageSettings::thumbsDirectory(), name), "PNG"));
    QVERIFY(writeFile(storeFile(KpImageSettings::imageInfoDirectory(), "00000005.xml"),
                      "<imageinfo>\n <mustConvert>true</mustConvert>\n <crc16>42</crc16>\n"
                      " <filename>Old title</filename>\n</imageinfo>\n"));
    KpImagePtr image = KpImage::findImage(name);
    QCOMPARE(image->getImageTitle(), QStringLiteral("Old title"));
    QVERIFY(image->mustConvertImage());
    QCOMPARE(image->getCrc16(), 42);
    QCOMPARE(image->imageFormat(), QStringLiteral("jpg"));   // no format in the metadata
    QVERIFY(!metadataElements(name).join(',').contains("width"));
    QCOMPARE(image->width(), 40);
    QCOMPARE(metadataElements(name),
             (QStringList{"mustConvert=true", "width=40", "height=30", "crc16=42",
                          "filename=Old title", "imageFormat=jpg"}));
}

void TestImageStore::concurrentLoadsOfOneNameGiveOneEntry()
{
    const QString name = "00000009.jpg";
    QVERIFY(writeFile(storeFile(KpImageSettings::imageDirectory(), name),
                      encodeJpeg(gradient(800, 600))));
    for (int round = 0; round < 5; ++round) {
        KpImage::resetStore();
        QFile::remove(storeFile(KpImageSettings::thumbsDirectory(), name));
        const QList<QString> names(32, name);
        const QList<KpImagePtr> got = QtConcurrent::blockingMapped(
            names, [](const QString& n) { return KpImage::findImage(n); });
        QCOMPARE(KpImage::centralImageCount(), 1);
        for (const KpImagePtr& p : got)
            QCOMPARE(p.get(), got.first().get());
        QImage thumb;
        QVERIFY(thumb.load(storeFile(KpImageSettings::thumbsDirectory(), name), "PNG"));
        QCOMPARE(thumb.size(), QSize(124, 93));
    }

    // Listing many files from pool threads hands out distinct numbers.
    QStringList files;
    for (int i = 0; i < 24; ++i) {
        files << QStringLiteral("p%1.jpg").arg(i);
        makeSource(files.last(), encodeJpeg(solid(16, 16, QColor(i * 10, 0, 0))));
    }
    const QString dir = sources.path();
    const QList<KpImagePtr> listed = QtConcurrent::blockingMapped(
        files, [dir](const QString& f) { return KpImage::newImage(dir, f); });
    QSet<QString> distinct;
    for (const KpImagePtr& p : listed)
        distinct.insert(p->getInternalName());
    QCOMPARE(distinct.size(), 24);
}

void TestImageStore::namesFromFilesAreChecked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "00000042.JPG" << true;
    QTest::newRow("no suffix") << "00000042." << true;
    QTest::newRow("crop info") << "00000042_10_20_1600_1200.jpg" << true;
    QTest::newRow("crop left of the picture") << "00000042_-30_0_100_100.jpg" << true;
    QTest::newRow("parent folder") << "../../.ssh/id_rsa" << false;
    QTest::newRow("number then path") << "00000042.jpg/../../x" << false;
    QTest::newRow("seven digits") << "0000042.jpg" << false;
    QTest::newRow("long suffix") << "00000042.jpegxx" << false;
    QTest::newRow("odd suffix") << "00000042.jp~g" << false;
    QTest::newRow("three crop values") << "00000042_1_2_3.jpg" << false;
    QTest::newRow("empty") << "" << false;
}

void TestImageStore::namesFromFilesAreChecked()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(KpImage::isStoreName(name), accepted);
    if (!accepted) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a name of the image store"));
        KpImagePtr image = KpImage::findImage(name);
        QVERIFY(image);
        QVERIFY(image->isBrokenImage());
        QVERIFY(image->getFullpath().isEmpty());
        QCOMPARE(KpImage::centralImageCount(), 0);
    }
}

void TestImageStore::networkOrderPathsStayInTheStore()
{
    const QString inImage = storeFile(KpImageSettings::imageDirectory(), "00000003.jpg");
    const QString inOptimized = storeFile(KpImageSettings::optimizedImageDirectory(), "00000004.jpg");
    touch(inImage);
    touch(inOptimized);
    touch(storeFile(KpImageSettings::imageDirectory(), "00000004.jpg"));
    touch(sources.filePath("secret.txt"));

    QCOMPARE(KpImage::getFullpathForNetworkOrder("00000003.jpg"), inImage);
    QCOMPARE(KpImage::getFullpathForNetworkOrder("00000004.jpg"), inOptimized);   // optimized first
    QCOMPARE(KpImage::getFullpathForNetworkOrder("00000005.jpg"), QString());
    QCOMPARE(KpImage::getFullpathForNetworkOrder(inImage), inImage);
    QCOMPARE(KpImage::getFullpathForNetworkOrder("../image/00000003.jpg"), QString());
    // Order files that a product-editor plug-in writes under names of its own.
    for (const char* name : {"00000001_cpr_all.pdf", "00000001_layout.vlx", "cover page.jpg"}) {
        const QString file = storeFile(KpImageSettings::optimizedImageDirectory(), name);
        touch(file);
        QCOMPARE(KpImage::getFullpathForNetworkOrder(name), file);
    }
    touch(storeFile(KpImageSettings::optimizedImageDirectory(), ".hidden.pdf"));
    for (const char* name : {".hidden.pdf", "..", "a..b.pdf", "sub\\00000003.jpg", ""})
        QCOMPARE(KpImage::getFullpathForNetworkOrder(name), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a store file"));
    QCOMPARE(KpImage::getFullpathForNetworkOrder(sources.filePath("secret.txt")), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a store file"));
    QCOMPARE(KpImage::getFullpathForNetworkOrder(KpImageSettings::imageDirectory()
                                                 + "/../../" + QFileInfo(sources.path()).fileName()
                                                 + "/secret.txt"),
             QString());
}

void TestImageStore::orderNameFindsTheStoreJpegInAnyCase_data()
{
    QTest::addColumn<QString>("stored");     // in "image"
    QTest::addColumn<bool>("jpeg");          // what the stored file holds: a JPEG, else a PNG
    QTest::addColumn<QString>("orderName");
    QTest::addColumn<bool>("found");
    QTest::newRow("JPG") << "00000007.JPG" << true << "00000007.jpg" << true;
    QTest::newRow("Jpg") << "00000007.Jpg" << true << "00000007.jpg" << true;
    QTest::newRow("jPG") << "00000007.jPG" << true << "00000007.jpg" << true;
    QTest::newRow("jpg") << "00000007.jpg" << true << "00000007.jpg" << true;
    QTest::newRow("another number") << "00000008.JPG" << true << "00000007.jpg" << false;
    QTest::newRow("JPEG is always a copy") << "00000007.JPEG" << true << "00000007.jpg" << false;
    QTest::newRow("a PNG named JPG is a copy") << "00000007.JPG" << false << "00000007.jpg" << false;
    QTest::newRow("a cut is a copy") << "00000007_1_2_300_200.JPG" << true << "00000007_1_2_300_200.jpg" << false;
    QTest::newRow("the name as stored") << "00000007.JPG" << true << "00000007.JPG" << true;
}

// The name an order gives a picture ("….jpg") finds the store file that is sent as it is,
// whatever the case of the suffix the camera gave it.
void TestImageStore::orderNameFindsTheStoreJpegInAnyCase()
{
    QFETCH(QString, stored);
    QFETCH(bool, jpeg);
    QFETCH(QString, orderName);
    QFETCH(bool, found);
    const QString file = storeFile(KpImageSettings::imageDirectory(), stored);
    if (jpeg)
        QVERIFY(writeFile(file, encodeJpeg(gradient(30, 20))));
    else
        QVERIFY(gradient(30, 20).save(file, "PNG"));
    QCOMPARE(KpImage::getFullpathForNetworkOrder(orderName), found ? file : QString());
}

void TestImageStore::cropAndOptimisedNames()
{
    const KpCropRect crop(10, 20, 1600, 1200);
    const KpCropRect tiny(0, 0, 4, 4);
    const KpCropRect thin(0, 0, 5, 1);
    QCOMPARE(KpImage::addCropInfo("00000042.JPG", &crop), QStringLiteral("00000042_10_20_1600_1200.JPG"));
    QCOMPARE(KpImage::addCropInfo("00000042.JPG", &tiny), QStringLiteral("00000042.JPG"));
    QCOMPARE(KpImage::addCropInfo("00000042.JPG", &thin), QStringLiteral("00000042_0_0_5_1.JPG"));
    QCOMPARE(KpImage::addCropInfo("00000042.JPG", nullptr), QStringLiteral("00000042.JPG"));

    makeSource("IMG_1.JPG", encodeJpeg(gradient(50, 40)));
    for (int i = 1; i <= 41; ++i)
        touch(root->filePath(QString::asprintf("imageinfo/%08d.xml", i)));
    KpImagePtr image = KpImage::newImage(sources.path(), "IMG_1.JPG");
    QCOMPARE(image->getInternalName(&crop), QStringLiteral("00000042_10_20_1600_1200.JPG"));
    QCOMPARE(image->getInternalNameOptimized(&crop), QStringLiteral("00000042_10_20_1600_1200.jpg"));
    QCOMPARE(image->getInternalNameOptimized(), QStringLiteral("00000042.jpg"));
    // Before saving, the optimised copy is named after the source file.
    QCOMPARE(QFileInfo(image->getFullpathOptimized()).fileName(), QStringLiteral("IMG_1.jpg"));
    QVERIFY(image->save());
    QCOMPARE(image->getFullpathOptimized(&crop),
             storeFile(KpImageSettings::optimizedImageDirectory(), "00000042_10_20_1600_1200.jpg"));
    QCOMPARE(image->getFullpathOptimized(),
             storeFile(KpImageSettings::optimizedImageDirectory(), "00000042.jpg"));
    QVERIFY(image->toString().contains("InternalName(00000042.JPG)"));
}

void TestImageStore::fitSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("box");
    QTest::newRow("portrait picture, landscape target") << QSize(3000, 4000) << QSize(1800, 1200) << QSize(1200, 1800);
    QTest::newRow("landscape both") << QSize(4000, 3000) << QSize(1800, 1200) << QSize(1800, 1200);
    QTest::newRow("landscape picture, upright target") << QSize(4000, 3000) << QSize(1200, 1800) << QSize(1800, 1200);
    QTest::newRow("square picture") << QSize(2000, 2000) << QSize(1800, 1200) << QSize(1200, 1800);
    QTest::newRow("never enlarged") << QSize(500, 400) << QSize(1800, 1200) << QSize(500, 400);
    QTest::newRow("square target") << QSize(3000, 4000) << QSize(1000, 1000) << QSize(1000, 1000);
}

void TestImageStore::fitSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, target);
    QFETCH(QSize, box);
    QCOMPARE(KpImage::fitSize(picture, target), box);
}

void TestImageStore::transferCopyScalesAndKeepsMarkers()
{
    const QByteArray exif = exifBlock(false, QStringLiteral("2009:07:15 14:30:05"));
    const QByteArray profile = fakeProfile(3000);
    QList<QByteArray> segs = iccSegments(profile, {1500, 1500}, {1, 2});
    segs.prepend(segment(0xE1, exif));
    segs.prepend(segment(0xE1, xmpBlock()));
    makeSource("portrait.jpg", insertAfterSoi(encodeJpeg(gradient(3000, 4000), 70), segs));
    KpImagePtr image = KpImage::newImage(sources.path(), "portrait.jpg");
    QVERIFY(image->save());

    QCOMPARE(image->makeJPEGforTransfer(QSize(1800, 1200)), KpImage::TransferResult::Written);
    const QString copy = image->getFullpathOptimized();
    QCOMPARE(QImageReader(copy).size(), QSize(1200, 1600));
    QCOMPARE(image->widthOptimized(), 1200);
    QCOMPARE(image->heightOptimized(), 1600);
    QVERIFY(image->existsOptimized());
    QByteArray exifBack, iccBack;
    std::unique_ptr<QImage> back(loadJpeg(copy, &exifBack, &iccBack));
    QVERIFY(back);
    QCOMPARE(exifBack, exif);
    QCOMPARE(iccBack, profile);

    // An existing copy is left untouched.
    const QByteArray before = readFile(copy);
    QCOMPARE(image->makeJPEGforTransfer(QSize(600, 400)), KpImage::TransferResult::NotNeeded);
    QCOMPARE(readFile(copy), before);
    QVERIFY(image->removeOptimized());
    QVERIFY(!image->existsOptimized());
    QCOMPARE(image->widthOptimized(), 3000);

    // Without the settings no markers are carried.
    KpImageSettings::setUseEXIF(false);
    KpImageSettings::setUseICC(false);
    QCOMPARE(image->makeJPEGforTransfer(QSize(1800, 1200)), KpImage::TransferResult::Written);
    exifBack.clear();
    iccBack.clear();
    KpImageSettings::setUseEXIF(true);
    KpImageSettings::setUseICC(true);
    back.reset(loadJpeg(copy, &exifBack, &iccBack));
    QVERIFY(exifBack.isEmpty());
    QVERIFY(iccBack.isEmpty());
}

void TestImageStore::transferCopyRules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("mustConvert");
    QTest::addColumn<int>("result");     // KpImage::TransferResult
    QTest::addColumn<QSize>("copy");     // empty: no copy
    const int written = int(KpImage::TransferResult::Written);
    const int notNeeded = int(KpImage::TransferResult::NotNeeded);
    QTest::newRow("exactly 1.2 times: small jpg sent as is") << "a.jpg" << QSize(1440, 2200) << false << notNeeded << QSize();
    QTest::newRow("jpeg always re-encoded") << "b.jpeg" << QSize(1440, 2200) << false << written << QSize(1440, 2200);
    QTest::newRow("png re-encoded") << "c.png" << QSize(300, 200) << false << written << QSize(300, 200);
    QTest::newRow("must convert") << "d.jpg" << QSize(300, 200) << true << written << QSize(300, 200);
    QTest::newRow("small jpg") << "e.jpg" << QSize(300, 200) << false << notNeeded << QSize();
    QTest::newRow("small JPG sent as is") << "f.JPG" << QSize(300, 200) << false << notNeeded << QSize();
    QTest::newRow("small Jpg sent as is") << "g.Jpg" << QSize(300, 200) << false << notNeeded << QSize();
    QTest::newRow("large JPG scaled") << "h.JPG" << QSize(4000, 3000) << false << written << QSize(1600, 1200);
    QTest::newRow("JPEG re-encoded") << "i.JPEG" << QSize(300, 200) << false << written << QSize(300, 200);
    QTest::newRow("a PNG named JPG re-encoded") << "png-j.JPG" << QSize(300, 200) << false << written << QSize(300, 200);
}

void TestImageStore::transferCopyRules()
{
    QFETCH(QString, file);
    QFETCH(QSize, picture);
    QFETCH(bool, mustConvert);
    QFETCH(int, result);
    QFETCH(QSize, copy);
    const QImage source = gradient(picture.width(), picture.height());
    const QString path = sources.filePath(file);
    if (file.endsWith(".png") || file.startsWith("png-"))
        QVERIFY(source.save(path, "PNG"));
    else
        QVERIFY(writeFile(path, encodeJpeg(source, 60)));
    KpImagePtr image = KpImage::newImage(sources.path(), file);
    QVERIFY(image->save());
    image->setMustConvert(mustConvert);
    QCOMPARE(int(image->makeJPEGforTransfer(QSize(1200, 1800))), result);
    // The name the order gives the picture finds the file that is sent.
    if (copy.isEmpty()) {
        QVERIFY(!image->existsOptimized());
        QCOMPARE(KpImage::getFullpathForNetworkOrder(image->getInternalNameOptimized()), image->getFullpath());
    } else {
        QCOMPARE(QImageReader(image->getFullpathOptimized()).size(), copy);
        QCOMPARE(KpImage::getFullpathForNetworkOrder(image->getInternalNameOptimized()),
                 image->getFullpathOptimized());
    }
}

void TestImageStore::cropCopyPaintsOutsideWhite()
{
    QImage red = solid(400, 300, QColor(200, 0, 0));
    QVERIFY(writeFile(sources.filePath("red.jpg"), encodeJpeg(red, 95)));
    KpImagePtr image = KpImage::newImage(sources.path(), "red.jpg");
    QVERIFY(image->save());

    const KpCropRect crop(100, 50, 330, 200);   // 30 columns beyond the right edge
    QVERIFY(image->cropJPEGforTransfer(QSize(1800, 1200), &crop));
    const QString path = image->getFullpathOptimized(&crop);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("00000001_100_50_330_200.jpg"));
    QImage cut;
    QVERIFY(cut.load(path));
    QCOMPARE(cut.size(), QSize(330, 200));
    auto near = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) < 12 && qAbs(qGreen(p) - qGreen(q)) < 12
               && qAbs(qBlue(p) - qBlue(q)) < 12;
    };
    QVERIFY(near(cut.pixel(10, 100), qRgb(200, 0, 0)));
    QVERIFY(near(cut.pixel(290, 100), qRgb(200, 0, 0)));
    QVERIFY(near(cut.pixel(305, 100), qRgb(255, 255, 255)));
    QVERIFY(near(cut.pixel(329, 0), qRgb(255, 255, 255)));

    // A large cut is scaled into the fitted box; the copy is overwritten.
    const KpCropRect big(0, 0, 400, 300);
    QVERIFY(image->cropJPEGforTransfer(QSize(150, 100), &big));
    QCOMPARE(QImageReader(image->getFullpathOptimized(&big)).size(), QSize(133, 100));
    QVERIFY(image->cropJPEGforTransfer(QSize(300, 200), &big));
    QCOMPARE(QImageReader(image->getFullpathOptimized(&big)).size(), QSize(266, 200));
}

// A grey picture gives grey crop copies (one channel), cut and scaled alike, the part outside
// the picture white.
void TestImageStore::cropCopyKeepsGreyPicturesGrey()
{
    const QImage grey = gradient(400, 300).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(writeFile(sources.filePath("grey.jpg"), encodeJpeg(grey, 95)));
    KpImagePtr image = KpImage::newImage(sources.path(), "grey.jpg");
    QVERIFY(image->save());
    for (const KpCropRect& crop : {KpCropRect(100, 50, 330, 200), KpCropRect(0, 0, 400, 300)}) {
        QVERIFY(image->cropJPEGforTransfer(QSize(150, 100), &crop));
        QImageReader reader(image->getFullpathOptimized(&crop));
        const QImage cut = reader.read();
        QVERIFY2(!cut.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(cut.format(), QImage::Format_Grayscale8);
        if (crop.rect.width() == 330)
            QVERIFY(qGray(cut.pixel(cut.width() - 2, cut.height() / 2)) > 240);
    }
}

// A turned photo reaches the lab as the customer sees it, with the lab's EXIF setting off (the
// copy has no EXIF block: its pixels stand upright) and on (the block goes along and says how
// to turn them).  A cut line is cut as its frame shows on the upright picture.
void TestImageStore::transferCopiesAreSeenUpright_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("useExif");
    QTest::addColumn<bool>("cut");
    for (int o = 1; o <= 8; ++o)
        for (bool exif : { false, true })
            for (bool cut : { false, true })
                QTest::addRow("jpg %d exif %s %s", o, exif ? "on" : "off", cut ? "cut" : "whole")
                    << "jpg" << o << exif << cut;
    // A TIFF stands upright as it is read.
    for (int o : { 3, 6, 8 })
        for (bool exif : { false, true })
            for (bool cut : { false, true })
                QTest::addRow("tif %d exif %s %s", o, exif ? "on" : "off", cut ? "cut" : "whole")
                    << "tif" << o << exif << cut;
}

void TestImageStore::transferCopiesAreSeenUpright()
{
    QFETCH(QString, suffix);
    QFETCH(int, orientation);
    QFETCH(bool, useExif);
    QFETCH(bool, cut);
    // The picture as the customer sees it: 800 x 600, landscape.
    const QImage upright = quadrants(800, 600);
    const QImage fileRows = fileRowsFor(upright, orientation);
    const QString name = QStringLiteral("turned.") + suffix;
    if (suffix == QLatin1String("jpg"))
        makeSource(name, insertAfterSoi(encodeJpeg(fileRows, 95),
                                        { segment(0xE1, orientationExif(orientation)) }));
    else
        QVERIFY(writeOrientedTiff(sources.filePath(name), fileRows, orientation));
    KpImageSettings::setUseEXIF(useExif);
    KpImagePtr image = KpImage::newImage(sources.path(), name);
    QVERIFY(image->save());

    // The frame the customer sees: the left half of the upright picture, given in the pixels
    // the store reads (a JPEG's own rows; a TIFF is read upright).
    const int readOrientation = suffix == QLatin1String("jpg") ? orientation : 1;
    QRect frame;
    const QSize readSize = readOrientation >= 5 ? upright.size().transposed() : upright.size();
    for (int y = 0; y < readSize.height(); ++y)
        for (int x = 0; x < readSize.width(); ++x)
            if (seenPosition(readOrientation, x, y, readSize).x() < 400)
                frame |= QRect(x, y, 1, 1);
    QCOMPARE(frame.width() * frame.height(), 400 * 600);

    QString copy;
    if (cut) {
        const KpCropRect crop(frame);
        QVERIFY(image->cropJPEGforTransfer(QSize(300, 200), &crop));
        copy = image->getFullpathOptimized(&crop);
    } else {
        QCOMPARE(image->makeJPEGforTransfer(QSize(300, 200)), KpImage::TransferResult::Written);
        copy = image->getFullpathOptimized();
    }

    // What the lab prints: the copy's rows turned by the orientation its EXIF block gives.
    KpImageSettings::setUseEXIF(true);
    std::unique_ptr<QImage> rows(loadJpeg(copy, nullptr, nullptr));
    QVERIFY(rows);
    std::unique_ptr<KpPLUGIN::KpExif> reader(KpPLUGIN::KpExif::tryNew());
    QVERIFY(reader);
    unsigned int tag = 1;
    if (reader->setContent(copy) && reader->orientation() >= 1)
        tag = reader->orientation();
    if (!useExif)
        QCOMPARE(tag, 1u);   // no EXIF block goes to the lab
    const QImage printed = seenFrom(*rows, int(tag));

    auto near = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) < 40 && qAbs(qGreen(p) - qGreen(q)) < 40
               && qAbs(qBlue(p) - qBlue(q)) < 40;
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               white = qRgb(255, 255, 255);
    const int w = printed.width();
    const int h = printed.height();
    if (cut) {
        // The left half, 400 x 600, scaled into the box of 300 x 200 turned upright.
        QCOMPARE(printed.size(), QSize(200, 300));
        QVERIFY(near(printed.pixel(w / 2, h / 4), red));
        QVERIFY(near(printed.pixel(w / 2, 3 * h / 4), blue));
    } else {
        QCOMPARE(printed.size(), QSize(266, 200));
        QVERIFY(near(printed.pixel(w / 4, h / 4), red));
        QVERIFY(near(printed.pixel(3 * w / 4, h / 4), green));
        QVERIFY(near(printed.pixel(w / 4, 3 * h / 4), blue));
        QVERIFY(near(printed.pixel(3 * w / 4, 3 * h / 4), white));
    }
}

// The whole picture of a JPEG stands upright as its EXIF orientation says: the corners of
// the picture as the customer sees it (red top left, green top right, blue bottom left, white
// bottom right), whichever way its rows lie in the file.
void TestImageStore::jpegIsLoadedUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QString>("suffix");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o << false << QStringLiteral("jpg");
    for (int o : { 4, 6, 7 })
        QTest::addRow("orientation %d grey", o) << o << true << QStringLiteral("jpg");
    // The first picture of a stereo file (two JPEG streams, each with its EXIF block).
    for (int o : { 3, 6, 8 })
        QTest::addRow("mpo, orientation %d", o) << o << false << QStringLiteral("mpo");
}

namespace {

// A JPEG stream tagged with the orientation, once for a .jpg file, twice for a stereo .mpo.
QByteArray turnedFile(const QByteArray& jpeg, int orientation, const QString& suffix)
{
    const QByteArray tagged = insertAfterSoi(jpeg, { segment(0xE1, orientationExif(orientation)) });
    return suffix == QLatin1String("mpo") ? tagged + tagged : tagged;
}

} // namespace

void TestImageStore::jpegIsLoadedUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, grey);
    QFETCH(QString, suffix);
    QImage upright = quadrants(160, 100);
    if (grey)
        upright = upright.convertToFormat(QImage::Format_Grayscale8);
    const QString name = QStringLiteral("turned.") + suffix;
    QImage fileRows = fileRowsFor(upright, orientation);
    if (grey)
        fileRows = fileRows.convertToFormat(QImage::Format_Grayscale8);
    makeSource(name, turnedFile(encodeJpeg(fileRows, 95), orientation, suffix));
    KpImagePtr image = KpImage::newImage(sources.path(), name);
    QCOMPARE(image->exifOrientation(), unsigned(orientation));

    // Exactly what the upright picture holds is enough.
    const quint64 budget = KpImageLoader::maxDecodeBytes();
    const auto restore = qScopeGuard([budget] { KpImageLoader::setMaxDecodeBytes(budget); });
    KpImageLoader::setMaxDecodeBytes(160 * 100 * 4);
    std::unique_ptr<QImage> seen(image->loadUpright());
    QVERIFY(seen);
    QCOMPARE(seen->size(), QSize(160, 100));
    auto near = [grey](QRgb p, QRgb q) {
        if (grey) {
            QImage colour(1, 1, QImage::Format_RGB32);
            colour.setPixel(0, 0, q);
            q = colour.convertToFormat(QImage::Format_Grayscale8).pixel(0, 0);
        }
        return qAbs(qRed(p) - qRed(q)) < 40 && qAbs(qGreen(p) - qGreen(q)) < 40
               && qAbs(qBlue(p) - qBlue(q)) < 40;
    };
    QVERIFY(near(seen->pixel(2, 2), qRgb(255, 0, 0)));
    QVERIFY(near(seen->pixel(157, 2), qRgb(0, 255, 0)));
    QVERIFY(near(seen->pixel(2, 97), qRgb(0, 0, 255)));
    QVERIFY(near(seen->pixel(157, 97), qRgb(255, 255, 255)));
    // A grey picture stays a picture of 8 bits a pixel.
    QCOMPARE(seen->depth(), grey ? 8 : 32);
}

// A JPEG turned by a quarter is turned while it is decoded: opening it holds no more than
// opening the same picture untagged does, not the picture twice (peak memory of the process,
// measured after the untagged picture was opened and again after the turned one); the same
// for the first picture of a stereo file.
void TestImageStore::turnedJpegCostsWhatItCostsUpright_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("jpg") << QStringLiteral("jpg");
    QTest::newRow("mpo") << QStringLiteral("mpo");
}

void TestImageStore::turnedJpegCostsWhatItCostsUpright()
{
    QFETCH(QString, suffix);
    const int width = 6000;
    const int height = 4000;
    const quint64 pictureBytes = quint64(width) * height * 4;
    {
        QImage rows(width, height, QImage::Format_RGB32);
        rows.fill(qRgb(40, 120, 200));
        const QByteArray jpeg = encodeJpeg(rows, 90);
        rows = QImage();
        makeSource(QStringLiteral("flat.") + suffix, turnedFile(jpeg, 1, suffix));
        makeSource(QStringLiteral("turned.") + suffix, turnedFile(jpeg, 6, suffix));
    }
    auto peak = [] {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return quint64(usage.ru_maxrss) * 1024;
    };
    KpImagePtr flat = KpImage::newImage(sources.path(), QStringLiteral("flat.") + suffix);
    KpImagePtr turned = KpImage::newImage(sources.path(), QStringLiteral("turned.") + suffix);
    QCOMPARE(turned->exifOrientation(), 6u);
    QRgb colour = 0;
    {
        std::unique_ptr<QImage> seen(flat->loadUpright());
        QVERIFY(seen);
        QCOMPARE(seen->size(), QSize(width, height));
        colour = seen->pixel(0, 0);
    }
    const quint64 upright = peak();
    {
        std::unique_ptr<QImage> seen(turned->loadUpright());
        QVERIFY(seen);
        QCOMPARE(seen->size(), QSize(height, width));
        QCOMPARE(seen->pixel(height - 1, width - 1), colour);
    }
    const quint64 grown = peak() - upright;
    QVERIFY2(grown < pictureBytes / 4,
             qPrintable(QStringLiteral("the turned picture held %1 MB more").arg(grown >> 20)));
}

// The lab's copy of a large colour JPEG, scaled to the print or cut to it, is reduced while the
// picture is read a band of rows at a time: making it holds far less than the picture (whose
// whole decode alone is 96 MB), its size is what the print asks, and its pixels are those of
// the whole picture scaled smoothly, as the copy was made before.  A picture turned by its EXIF
// block is turned for the lab where the block does not go with the copy.
void TestImageStore::largeJpegCopyIsReducedWhileRead_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("useExif");
    QTest::addColumn<QRect>("cut");    // null: the whole picture
    QTest::addColumn<QSize>("copy");   // the copy's rows as the file holds them
    QTest::newRow("scaled to the print") << 1 << true << QRect() << QSize(1800, 1200);
    QTest::newRow("cut inside") << 1 << true << QRect(1000, 500, 3000, 2000) << QSize(1800, 1200);
    QTest::newRow("upright cut") << 1 << true << QRect(2000, 0, 2000, 3000) << QSize(1200, 1800);
    QTest::newRow("cut reaching out of the picture") << 1 << true << QRect(4500, 2500, 3000, 2000)
                                                     << QSize(1800, 1200);
    QTest::newRow("EXIF 6, the block goes along") << 6 << true << QRect() << QSize(1800, 1200);
    QTest::newRow("EXIF 6, turned for the lab") << 6 << false << QRect() << QSize(1200, 1800);
    QTest::newRow("EXIF 6, cut and turned for the lab") << 6 << false << QRect(1000, 500, 3000, 2000)
                                                        << QSize(1200, 1800);
}

void TestImageStore::largeJpegCopyIsReducedWhileRead()
{
    QFETCH(int, orientation);
    QFETCH(bool, useExif);
    QFETCH(QRect, cut);
    QFETCH(QSize, copy);
    const QSize print(1800, 1200);
    const QSize picture(6000, 4000);
    const quint64 pictureBytes = quint64(picture.width()) * picture.height() * 4;
    static const QByteArray jpeg = encodeJpeg(blocksAndGradients(picture.width(), picture.height()), 90);
    makeSource("large.jpg", insertAfterSoi(jpeg, { segment(0xE1, orientationExif(orientation)) }));
    KpImageSettings::setUseEXIF(useExif);
    KpImagePtr image = KpImage::newImage(sources.path(), "large.jpg");
    QVERIFY(image->save());
    QCOMPARE(image->exifOrientation(), unsigned(orientation));

    // The peak memory of the process from here on.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
    }
    const quint64 before = statusBytes("VmRSS");
    const KpCropRect crop(cut.isNull() ? QRect() : cut);
    if (cut.isNull())
        QCOMPARE(image->makeJPEGforTransfer(print), KpImage::TransferResult::Written);
    else
        QVERIFY(image->cropJPEGforTransfer(print, &crop));
    const quint64 grown = statusBytes("VmHWM") - before;
    QVERIFY2(grown < pictureBytes / 4,
             qPrintable(QStringLiteral("making the copy held %1 MB").arg(grown >> 20)));

    std::unique_ptr<QImage> made(loadJpeg(image->getFullpathOptimized(cut.isNull() ? nullptr : &crop), nullptr, nullptr));
    QVERIFY(made);
    QCOMPARE(made->size(), copy);

    // As the copy was made from the whole picture: the part (white outside the picture) scaled
    // smoothly, turned where the lab gets no EXIF block.
    std::unique_ptr<QImage> whole(loadJpeg(sources.filePath("large.jpg"), nullptr, nullptr));
    QVERIFY(whole);
    const QRect part = cut.isNull() ? QRect(QPoint(), picture) : cut;
    QImage onWhite(part.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(-part.topLeft(), *whole);
    }
    whole.reset();
    const QSize rows = orientation == 6 && !useExif ? copy.transposed() : copy;
    QImage expected = onWhite.scaled(rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (orientation == 6 && !useExif)
        expected = seenFrom(expected, 6);
    // Written as the copy is, at the store's quality.
    {
        const QByteArray written = encodeJpeg(expected, 90);
        QVERIFY(expected.loadFromData(written, "JPEG"));
        expected = expected.convertToFormat(QImage::Format_RGB32);
    }
    QCOMPARE(expected.size(), made->size());
    // Both are averages of the same pixels, each encoded once more at quality 90: they differ
    // by the rounding of the averages and the encoder's rounding of almost the same input, a
    // level or two at a pixel, never a visible step.
    double difference = 0;
    for (int y = 0; y < expected.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(made->constScanLine(y));
        for (int x = 0; x < expected.width(); ++x)
            difference += qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x]))
                          + qAbs(qBlue(a[x]) - qBlue(b[x]));
    }
    const double mean = difference / (3.0 * expected.width() * expected.height());
    qInfo("mean difference %f", mean);
    QVERIFY2(mean < 1.0, qPrintable(QStringLiteral("mean difference %1 levels").arg(mean)));
}

void TestImageStore::transferCopiesReportWriteFailures()
{
    QVERIFY(writeFile(sources.filePath("x.png"), QByteArray()));
    QVERIFY(gradient(300, 200).save(sources.filePath("x.png"), "PNG"));
    KpImagePtr image = KpImage::newImage(sources.path(), "x.png");
    QVERIFY(image->save());

    // The optimised folder cannot take files: the copies fail and leave nothing behind.
    const QString optimized = KpImageSettings::optimizedImageDirectory();
    QVERIFY(QDir(optimized).removeRecursively());
    QVERIFY(writeFile(optimized, QByteArray("a file in the way")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveQImageAsJPEG --- WARNING"));
    QCOMPARE(image->makeJPEGforTransfer(QSize(100, 100)), KpImage::TransferResult::Failed);
    const KpCropRect crop(0, 0, 50, 50);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveQImageAsJPEG --- WARNING"));
    QVERIFY(!image->cropJPEGforTransfer(QSize(100, 100), &crop));
    QFile::remove(optimized);

    // The store file vanished, its original too (else the copy is made again from it): nothing
    // can be read, nothing is written.
    QVERIFY(QDir().mkpath(optimized));
    QFile::remove(image->getFullpath());
    QVERIFY(QFile::remove(sources.filePath("x.png")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("wurde in der Zwischenzeit entfernt"));
    QCOMPARE(image->makeJPEGforTransfer(QSize(100, 100)), KpImage::TransferResult::Failed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("wurde in der Zwischenzeit entfernt"));
    QVERIFY(!image->cropJPEGforTransfer(QSize(100, 100), &crop));
    QVERIFY(QDir(optimized).entryList(QDir::Files).isEmpty());
}

void TestImageStore::editedPictureBecomesNewJpeg()
{
    makeSource("IMG_0815.JPG", encodeJpeg(gradient(120, 80)));
    KpImagePtr source = KpImage::newImage(sources.path(), "IMG_0815.JPG");
    QVERIFY(source->save());

    const QImage edited = solid(60, 40, Qt::blue);
    KpImagePtr result = KpImage::newMemoryImage(edited, source->getImageTitle(),
                                                source->getOriginalFileSystemFullpath());
    QCOMPARE(result->getInternalName(), QStringLiteral("00000002.jpg"));
    QCOMPARE(result->getImageTitle(), QStringLiteral("IMG_0815"));
    QCOMPARE(result->getOriginalFileSystemFullpath(), source->getOriginalFileSystemFullpath());
    QVERIFY(result->isSavedImage());
    QCOMPARE(result->width(), 60);
    QVERIFY(QFile::exists(storeFile(KpImageSettings::imageDirectory(), "00000002.jpg")));
    QVERIFY(QFile::exists(storeFile(KpImageSettings::thumbsDirectory(), "00000002.jpg")));
    QVERIFY(metadataElements("00000002.jpg").contains("filename=IMG_0815"));
    QCOMPARE(KpImage::findImage("00000002.jpg").get(), result.get());
}

void TestImageStore::savingAsJpeg()
{
    const QByteArray jpeg = encodeJpeg(gradient(80, 60));
    makeSource("a.jpg", jpeg);
    QVERIFY(gradient(80, 60).save(sources.filePath("b.png"), "PNG"));
    KpImagePtr a = KpImage::newImage(sources.path(), "a.jpg");
    KpImagePtr b = KpImage::newImage(sources.path(), "b.png");
    QTemporaryDir out;
    QVERIFY(a->saveAsJPEG(out.filePath("a.jpg"), false));
    QCOMPARE(readFile(out.filePath("a.jpg")), jpeg);   // byte for byte
    QVERIFY(b->saveAsJPEG(out.filePath("b.jpg"), false));
    QCOMPARE(QImageReader(out.filePath("b.jpg")).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(out.filePath("b.jpg")).size(), QSize(80, 60));

    QVERIFY(b->save());
    QCOMPARE(b->makeJPEGforTransfer(QSize(10, 10)), KpImage::TransferResult::Written);
    QVERIFY(b->saveAsJPEG(out.filePath("b-opt.jpg"), true));
    QCOMPARE(readFile(out.filePath("b-opt.jpg")), readFile(b->getFullpathOptimized()));
    QCOMPARE(b->filesizeOptimized(), QFileInfo(b->getFullpathOptimized()).size());
}

void TestImageStore::removeDropsOnlyItsOwnEntry()
{
    makeSource("a.jpg", encodeJpeg(gradient(20, 20)));
    KpImagePtr image = KpImage::newImage(sources.path(), "a.jpg");
    QVERIFY(image->save());
    const QString name = image->getInternalName();
    image->remove();
    QCOMPARE(KpImage::centralImageCount(), 0);
    QCOMPARE(image->getInternalName(), name);   // the holder keeps its picture

    KpImagePtr reread = KpImage::findImage(name);
    QVERIFY(reread.get() != image.get());
    image->remove();   // the old object must not drop the newer entry
    QCOMPARE(KpImage::centralImageCount(), 1);
}

void TestImageStore::countingPointer()
{
    std::atomic<int> destroyed{0};
    {
        SmartPtr<Counted> a(new Counted(&destroyed));
        a = a;
        QCOMPARE(a->referenceCount(), 1);
        SmartPtr<Counted> b = a;
        QCOMPARE(a->referenceCount(), 2);
        b = SmartPtr<Counted>();
        QCOMPARE(a->referenceCount(), 1);
        SmartPtr<Counted> c(new Counted(&destroyed));
        c = a;   // the old object of c goes
        QCOMPARE(destroyed.load(), 1);
        QCOMPARE(a->referenceCount(), 2);

        // Copies taken and dropped on pool threads keep the count exact.
        QList<int> work(2000);
        QtConcurrent::blockingMap(work, [a](int&) {
            SmartPtr<Counted> local = a;
            SmartPtr<Counted> other;
            other = local;
        });
        // blockingMap returns once the map has reported its end; the pool lets go of its copy
        // of the functor (and so of the captured pointer) only after that.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(a->referenceCount(), 2);
        QCOMPARE(destroyed.load(), 1);
    }
    QCOMPARE(destroyed.load(), 2);
    KpImagePtr none;
    none = none;
    QVERIFY(none.isNull());
}

QTEST_MAIN(TestImageStore)
#include "tst_imagestore.moc"
