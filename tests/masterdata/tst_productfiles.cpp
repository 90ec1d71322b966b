// Product pictures, thumbnails and description texts found in the special-infos folders by
// the product's names, with link files, the plug-in's own folder first, case-sensitive
// names, and names or link lines that would lead out of the searched folder.
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpProductFileResearch.h"
#include "KpProductList.h"
#include "MasterDataTestSupport.h"

using namespace MasterDataTest;

namespace {
// The general folder, searched for every product; init() empties it before each row.
QString specialinfos()
{
    return KpConfig::instance()->specialinfosDirectory();
}

// The folder belonging to the plug-in "Kpfun", the same name that the book's pluginData carries;
// the search finds it through that name.
QString pluginSpecialinfos()
{
    return KpConfig::instance()->pluginsDirectory(QStringLiteral("Kpfun"))
         + QStringLiteral("/Resources/specialinfos");
}

// Many callers write into folders that do not exist yet, so writeFile() has to create them. A
// failed QVERIFY2 returns only from this helper: the test is marked as failed, but its remaining
// lines still run.
void touch(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QVERIFY2(KpTestSupport::writeFile(path, bytes), qPrintable(path));
}

// The two-argument arg() fills %1 and %2 in one pass, so a value containing a percent sign and
// digit is not replaced again by it; the sort number then goes to %3. The name serves as the
// internal name too.
QString propertyXml(const QString& name, const QString& value, int sort)
{
    return QStringLiteral("<property><name>%1</name><value>%2</value><isGlobal>0</isGlobal>"
                          "<isMutable>0</isMutable><internalName>%1</internalName>"
                          "<sort>%3</sort></property>")
        .arg(name, value)
        .arg(sort);
}

// Cuts the path down to the file name, so that the tables need not know the folder. An empty path
// stays empty and compares equal to the "" of the rows where nothing is found.
QString fileName(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}
} // namespace

// The tests put small files into the special-infos folders and check which one
// KpProductFileResearch picks for a product. The search goes through a ranked list of base names
// taken from the product, and for each name through the folders and the accepted extensions; the
// first hit wins. The catalogue is read once in initTestCase() and stays unchanged, while init()
// clears the folders before every row, so a test sees only the files it created itself, apart from
// those placed outside these folders, which the tests remove themselves.
class TestProductFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pictureByNames_data();
    void pictureByNames();
    void linkFiles_data();
    void linkFiles();
    void pluginFolderFirst();
    void descriptionText_data();
    void descriptionText();
    void thumbnailIsBuiltWhenThePictureExists();
    void unsafeNamesFindNothing();
    void baseNameLookup();

private:
    KpAbstractProduct* print();
    KpAbstractProduct* book();
};

// Each product has a role: 123 carries properties, 100 shares its name but has the lower ID, 777
// belongs to a plug-in, and the names of 666 and 665 contain path separators.
void TestProductFiles::initTestCase()
{
    initEnvironment();
    readCatalogue(
        {product(QStringLiteral("123"), QStringLiteral("10x15"), 1, 19,
                 QStringLiteral("<genericName>10x15</genericName><properties>%1%2%3</properties>")
                     .arg(propertyXml(QStringLiteral("a-surface"), QStringLiteral("glossy"), 2),
                          propertyXml(QStringLiteral("b-finish"), QStringLiteral("silk"), 2),
                          propertyXml(QStringLiteral("border"), QStringLiteral("white"), 1))),
         product(QStringLiteral("100"), QStringLiteral("10x15"), 2, 19,
                 QStringLiteral("<genericName>10x15</genericName>")),
         product(QStringLiteral("777"), QStringLiteral("Book"), 3, 999,
                 QStringLiteral("<productLine>pro</productLine><genericName>Photo book</genericName>"
                                "<pluginData><pluginName>Kpfun</pluginName><pluginVersion>1"
                                "</pluginVersion></pluginData>")),
         product(QStringLiteral("666"), QStringLiteral("../secret"), 4, 1),
         product(QStringLiteral("665"), QStringLiteral("sub/x"), 5, 1)});
    // The tests use print() and book() without checking for null. A failure here makes Qt Test
    // skip them all instead of running into a null pointer.
    QVERIFY(print());
    QVERIFY(book());
}

// Runs before every data row. The plug-in folder is only removed, so the book is found in the
// general folder until a test writes a file there.
void TestProductFiles::init()
{
    QDir(specialinfos()).removeRecursively();
    QDir().mkpath(specialinfos());
    QDir(pluginSpecialinfos()).removeRecursively();
}

KpAbstractProduct* TestProductFiles::print()
{
    return KpProductList::instance()->findProductByID(QStringLiteral("123"));
}

KpAbstractProduct* TestProductFiles::book()
{
    return KpProductList::instance()->findProductByID(QStringLiteral("777"));
}

// Ranking for a picture: ID, then name, then property values, and "default" at the end. For a
// thumbnail the names with the suffix "t" come before all of these.
void TestProductFiles::pictureByNames_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QString>("found");

    QTest::newRow("by name") << QStringList({"10x15.jpg"}) << false << "10x15.jpg";
    QTest::newRow("ID before name") << QStringList({"10x15.jpg", "123.jpg"}) << false << "123.jpg";
    QTest::newRow("thumbnail name first") << QStringList({"123.jpg", "123t.jpg"}) << true
                                          << "123t.jpg";
    // "t.jpg" is the suffix alone, without a product name; it still beats the plain "123.jpg" when
    // a thumbnail is wanted.
    QTest::newRow("default's suffix rule before plain names")
        << QStringList({"123.jpg", "t.jpg"}) << true << "t.jpg";
    QTest::newRow("thumbnail falls back to plain names") << QStringList({"10x15.jpg"}) << true
                                                         << "10x15.jpg";
    // Must hold on file systems that ignore case as well, so asking whether "10x15.jpg" exists
    // would not be enough there.
    QTest::newRow("names compared case-sensitively") << QStringList({"10X15.jpg"}) << false << "";
    QTest::newRow("extensions compared case-sensitively") << QStringList({"123.JPG"}) << false << "";
    QTest::newRow("other extensions ignored") << QStringList({"123.png", "123.txt"}) << false << "";
    QTest::newRow("xpm too") << QStringList({"123.xpm"}) << false << "123.xpm";
    // "white" belongs to the property with sort 1 and "silk" to one with sort 2; the lower number
    // goes first.
    QTest::newRow("property value by sort") << QStringList({"silk.jpg", "white.jpg"}) << false
                                            << "white.jpg";
    // Both properties have sort 2. b-finish comes after a-surface in name order, and the later one
    // wins, so "silk" is found and not "glossy".
    QTest::newRow("equal sort: last in name order") << QStringList({"glossy.jpg", "silk.jpg"})
                                                    << false << "silk.jpg";
    QTest::newRow("default last") << QStringList({"default.jpg"}) << false << "default.jpg";
    // The base name has to be followed directly by the dot; "10x15b" is another name and not a
    // variant of "10x15".
    QTest::newRow("prefix without dot does not match") << QStringList({"10x15b.jpg"}) << false << "";
    QTest::newRow("nothing") << QStringList() << true << "";
}

void TestProductFiles::pictureByNames()
{
    QFETCH(QStringList, files);
    QFETCH(bool, thumbnail);
    QFETCH(QString, found);
    for (const QString& file : files)
        touch(specialinfos() + QLatin1Char('/') + file);
    QCOMPARE(fileName(KpProductFileResearch::productImage(*print(), thumbnail)), found);
}

// A link file lists target paths, one per line, and the first usable one is taken. Plain paths
// start at the folder of the link file, paths with a leading slash or backslash at the data root.
void TestProductFiles::linkFiles_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("existing"); // relative to the data root
    QTest::addColumn<QString>("found");        // relative to the data root

    QTest::newRow("relative to the folder")
        << "pictures/a.jpg\n" << QStringList({"specialinfos/pictures/a.jpg"})
        << "specialinfos/pictures/a.jpg";
    // Covers a missing target, a CRLF line end, an empty line and a last line without a line end;
    // the search goes on to the line that does exist.
    QTest::newRow("missing targets skipped")
        << "pictures/none.jpg\r\n\npictures/b.jpg" << QStringList({"specialinfos/pictures/b.jpg"})
        << "specialinfos/pictures/b.jpg";
    QTest::newRow("leading slash: below the data root")
        << "/shared/c.jpg" << QStringList({"shared/c.jpg"}) << "shared/c.jpg";
    QTest::newRow("leading backslash: below the data root")
        << "\\shared/c.jpg" << QStringList({"shared/c.jpg"}) << "shared/c.jpg";
    // From the special-infos folder this path leads to outside.jpg in the data root, and the file
    // does exist there. The empty result therefore comes from the refusal and not from a missing
    // file.
    QTest::newRow("parent segment refused")
        << "../outside.jpg" << QStringList({"outside.jpg"}) << "";
    // Goes down one level and up two, so it reaches the same file; checking only the start of the
    // line would not catch it.
    QTest::newRow("hidden parent segment refused")
        << "pictures/../../outside.jpg" << QStringList({"outside.jpg"}) << "";
    QTest::newRow("rooted parent segment refused")
        << "/../escape.jpg" << QStringList() << "";
    // The target exists, but a link does not widen the accepted extensions.
    QTest::newRow("target's extension filtered") << "pictures/a.png"
                                                 << QStringList({"specialinfos/pictures/a.png"}) << "";
}

void TestProductFiles::linkFiles()
{
    QFETCH(QString, link);
    QFETCH(QStringList, existing);
    QFETCH(QString, found);
    QString root = KpConfig::instance()->rootDirectory();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    for (const QString& file : existing)
        touch(root + file);
    // The link carries one of the product's own names, so it is found in the same way as a picture
    // "10x15.jpg" would be.
    touch(specialinfos() + QStringLiteral("/10x15.link"), link.toLatin1());

    const QString path = KpProductFileResearch::productImage(*print(), false);
    // Canonical paths make different spellings of one file equal, for example with a symbolic link
    // in the temporary path. The canonical path of an empty path is empty too, so "nothing found"
    // is checked on the raw result.
    if (found.isEmpty())
        QCOMPARE(path, QString());
    else
        QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(root + found).canonicalFilePath());
    // Some of these files lie outside the special-infos folder, where init() does not clean up;
    // left behind, they could answer a later row.
    for (const QString& file : existing)
        QFile::remove(root + file);
}

void TestProductFiles::pluginFolderFirst()
{
    touch(specialinfos() + QStringLiteral("/777.jpg"));
    QCOMPARE(KpProductFileResearch::productImage(*book(), false),
             QDir(specialinfos()).absoluteFilePath(QStringLiteral("777.jpg")));
    // For each name the plug-in's own special infos are searched before the data root's.
    touch(pluginSpecialinfos() + QStringLiteral("/777.jpg"));
    QCOMPARE(KpProductFileResearch::productImage(*book(), false),
             QDir(pluginSpecialinfos()).absoluteFilePath(QStringLiteral("777.jpg")));
    // Product line and generic name serve as file names too.
    touch(specialinfos() + QStringLiteral("/pro.txt"), "Professional\n");
    touch(pluginSpecialinfos() + QStringLiteral("/Photo book.txt"), "Hard cover\n");
    QCOMPARE(KpProductFileResearch::productText(*book()), QStringLiteral("Professional"));
    QFile::remove(specialinfos() + QStringLiteral("/pro.txt"));
    QCOMPARE(KpProductFileResearch::productText(*book()), QStringLiteral("Hard cover"));
}

// The first line is taken as it is, and each further line is followed by a blank: A, B, C become
// "A" + "B " + "C ". A line end at the end of the file adds no further line.
void TestProductFiles::descriptionText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("three lines") << QByteArray("A\nB\nC\n") << QStringLiteral("AB C ");
    QTest::newRow("one line") << QByteArray("Only") << QStringLiteral("Only");
    QTest::newRow("empty file") << QByteArray("") << QString();
    // The literal is split before "e" because a hexadecimal escape takes all following hex digits;
    // in one piece it would be read as \x9fe.
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QStringLiteral("Grüße");
    QTest::newRow("CRLF lines") << QByteArray("A\r\nB\r\n") << QStringLiteral("AB ");
}

void TestProductFiles::descriptionText()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    touch(specialinfos() + QStringLiteral("/123.txt"), content);
    QCOMPARE(KpProductFileResearch::productText(*print()), text);
}

// A null pointer means that there is no usable picture, whether the file is missing or cannot be
// decoded.
void TestProductFiles::thumbnailIsBuiltWhenThePictureExists()
{
    QPixmap* none = KpProductFileResearch::buildThumbnail(*print());
    QVERIFY(!none);

    // A broken picture gives no thumbnail either.
    touch(specialinfos() + QStringLiteral("/123t.jpg"), "not a picture");
    QVERIFY(!KpProductFileResearch::buildThumbnail(*print()));

    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Overwrites the broken file under the same name, so the earlier failure must not be
    // remembered for this path.
    QVERIFY(picture.save(specialinfos() + QStringLiteral("/123t.jpg"), "JPEG"));
    QPixmap* thumbnail = KpProductFileResearch::buildThumbnail(*print());
    QVERIFY(thumbnail);
    QVERIFY(!thumbnail->isNull());
    // The thumbnail must not be wider than the picture of 400 by 200, and it must stay wider than
    // high.
    QVERIFY(thumbnail->width() <= 400);
    QVERIFY(thumbnail->width() > thumbnail->height());
    // The caller owns the returned pixmap.
    delete thumbnail;
}

// A name with a path separator is refused altogether. "../secret" would leave the folder; "sub/x"
// would stay below it and still finds nothing, although both files exist.
void TestProductFiles::unsafeNamesFindNothing()
{
    // Files exist right beside the searched folder, where the raw names would lead.
    touch(specialinfos() + QStringLiteral("/../secret.jpg"));
    touch(specialinfos() + QStringLiteral("/sub/x.jpg"));
    KpAbstractProduct* secret = KpProductList::instance()->findProductByID(QStringLiteral("666"));
    KpAbstractProduct* sub = KpProductList::instance()->findProductByID(QStringLiteral("665"));
    // Without this check a product missing from the catalogue would be dereferenced below.
    QVERIFY(secret && sub);
    QCOMPARE(KpProductFileResearch::productImage(*secret, false), QString());
    QCOMPARE(KpProductFileResearch::productImage(*sub, false), QString());
    // The refusal also has to hold when tryNames() is called directly with the raw name, not only
    // by way of productImage().
    QCOMPARE(KpProductFileResearch::tryNames(*secret, QStringList(secret->name()),
                                             QStringList(QStringLiteral("jpg"))),
             QString());
    QCOMPARE(KpProductFileResearch::pathsOfStandardProductAspectFileResearch(
                 QStringLiteral(".."), QStringList(specialinfos()), QStringList()),
             QStringList());
    // Lies one level above the folder that init() clears, so it has to be removed here.
    QFile::remove(specialinfos() + QStringLiteral("/../secret.jpg"));
}

// Fixes the order of the candidates: lowest ID with this name, own ID, name, generic name. Equal
// entries are kept, so "10x15" appears twice, as the product's name and generic name are the same.
// Thumbnails have the same block with "t" in front of the plain one, and "default" stays last
// without a suffix.
void TestProductFiles::baseNameLookup()
{
    const QStringList thumbNames = KpProductFileResearch::possibleFileNames(*print(), true);
    // The lowest product ID of the name "10x15" is 100.
    QCOMPARE(thumbNames,
             QStringList({"100t", "123t", "10x15t", "10x15t", "100", "123", "10x15", "10x15",
                          "default"}));
    QCOMPARE(KpProductFileResearch::possibleFileNames(*print(), false),
             QStringList({"100", "123", "10x15", "10x15", "default"}));

    touch(specialinfos() + QStringLiteral("/123.jpg"));
    touch(specialinfos() + QStringLiteral("/default.xpm"));
    // The order of names outweighs the order of extensions: "xpm" is listed first and default.xpm
    // exists, but "123" comes before "default" and is found as jpg.
    QCOMPARE(fileName(KpProductFileResearch::tryNames(*print(), thumbNames,
                                                      QStringList({"xpm", "jpg"}))),
             QStringLiteral("123.jpg"));
    // With the names turned round, "default" is tried with every extension before "123" gets its
    // turn. No default.jpg exists, so default.xpm is found.
    QCOMPARE(fileName(KpProductFileResearch::tryNames(*print(), QStringList({"default", "123"}),
                                                      QStringList({"jpg", "xpm"}))),
             QStringLiteral("default.xpm"));
    // The extension is compared with case, so "JPG" does not find 123.jpg.
    QCOMPARE(KpProductFileResearch::tryNames(*print(), QStringList({"123"}),
                                             QStringList({"JPG"})),
             QString());
}

// Creates the application object that QPixmap needs, so the thumbnail test could not run with a
// main function for console programs only.
QTEST_MAIN(TestProductFiles)
#include "tst_productfiles.moc"
