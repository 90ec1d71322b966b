// The sorting strategies of automatic filling: their names in both languages, the lookup with
// its fallback, and each order on a folder and on a list, ties included.

#include "ImageFixtures.h"

#include "KpAutoFillDir.h"
#include "KpTR.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace ImageFixtures;

namespace {

// A small JPEG, with an EXIF capture time when one is given, modified at the time given.
QString picture(const QString& folder, const QString& name, const QString& captured,
                const QDateTime& modified)
{
    // The 8 x 8 picture carries no EXIF block of its own, so a file made with an empty capture
    // time counts as undated; otherwise the block goes in as an APP1 segment (0xE1) right after
    // the start marker.
    QByteArray jpeg = encodeJpeg(solid(8, 8, Qt::gray));
    if (!captured.isEmpty())
        jpeg = insertAfterSoi(jpeg, { segment(0xE1, exifBlock(false, captured)) });
    const QString path = folder + QLatin1Char('/') + name;
    if (!writeFile(path, jpeg))
        qFatal("cannot write %s", qPrintable(path));
    // The time is set only after the bytes are written, since writing would move the modification
    // time to now. ReadWrite opens the file without truncating it, where WriteOnly alone would
    // empty the JPEG. Failures end the program through qFatal because QVERIFY needs a function
    // that returns void.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
    return path;
}

// Strips the temporary folder, whose path differs on each run, so that results compare with plain
// names.
QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result << QFileInfo(path).fileName();
    return result;
}

} // namespace

// QtTest calls the private slots in the order declared here and pairs each x_data() with x(),
// running x() once per row.
class TestAutoFillSorters : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The source language is shared by the whole
    // process, and namesInBothLanguages() and lookup() switch it to German, so without this reset
    // a later test would see German names.
    void init()
    {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void namesInBothLanguages();
    void lookup_data();
    void lookup();
    void lists_data();
    void lists();
    void fileDateList();
    void folders_data();
    void folders();
    void emptyInputs();
};

void TestAutoFillSorters::namesInBothLanguages()
{
    KpAutoFillDirFactory* factory = KpAutoFillDirFactory::instance();
    QCOMPARE(factory->getList(),
             (QStringList{ "Time of capture", "Date of file", "Filename", "Unsorted" }));
    // The same factory object is asked again after the switch: the names must follow the language
    // at the time of the call, not the one in force when the factory was made.
    KpTR::setSourceLanguage(QStringLiteral("de"));
    QCOMPARE(factory->getList(),
             (QStringList{ "Aufnahmezeitpunkt", "Dateidatum", "Dateiname", "Unsortiert" }));
}

void TestAutoFillSorters::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // internal name of the strategy answered

    QTest::newRow("internal name") << "en" << "filename" << "filename";
    QTest::newRow("user name") << "en" << "Filename" << "filename";
    // User names match by exact case. A name that matches nothing, like the empty one below, falls
    // back to the capture time strategy.
    QTest::newRow("other case") << "en" << "FILENAME" << "exifdate";
    QTest::newRow("empty") << "en" << "" << "exifdate";
    QTest::newRow("German user name") << "de" << "Dateiname" << "filename";
    // Only the user names of the current language count, so the English one falls back here, while
    // the internal name in the next row is found under either language.
    QTest::newRow("English name under German") << "de" << "Filename" << "exifdate";
    QTest::newRow("internal name under German") << "de" << "unsorted" << "unsorted";
    QTest::newRow("file date") << "en" << "Date of file" << "filedate";
}

void TestAutoFillSorters::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, found);

    KpTR::setSourceLanguage(language);
    KpAutoFillDirAbstract* strategy = KpAutoFillDirFactory::instance()->createAutoFillDir(name);
    // Stops the test before a null strategy would be dereferenced below.
    QVERIFY(strategy);
    QCOMPARE(strategy->internalName(), found);
    // The registered object itself: the same one for every lookup.
    QCOMPARE(KpAutoFillDirFactory::instance()->createAutoFillDir(found), strategy);
}

void TestAutoFillSorters::lists_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // a and d have the same capture time; b has none.
    QTest::newRow("capture time") << "exifdate" << QStringList{ "a.jpg", "b.jpg", "c.jpg", "d.jpg" }
                                  << QStringList{ "c.jpg", "d.jpg", "a.jpg", "b.jpg" };
    // c (2009) comes before e (2010), and b, which has no capture time, goes last although it
    // stands before c in the input.
    QTest::newRow("capture time, undated in input order") << "exifdate" << QStringList{ "e.jpg", "b.jpg", "c.jpg" }
                                                          << QStringList{ "c.jpg", "e.jpg", "b.jpg" };
    QTest::newRow("base name") << "filename" << QStringList{ "d.jpg", "b.jpg", "a.jpg" }
                               << QStringList{ "a.jpg", "b.jpg", "d.jpg" };
    // A list keeps the order it came in; a folder given to the same strategy is listed by name
    // instead, see folders_data().
    QTest::newRow("unsorted") << "unsorted" << QStringList{ "d.jpg", "b.jpg", "a.jpg" }
                              << QStringList{ "d.jpg", "b.jpg", "a.jpg" };
}

void TestAutoFillSorters::lists()
{
    QFETCH(QString, strategy);
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    // Made in alphabetical order, each a minute after the one before.
    const QMap<QString, QString> captured{ { "a.jpg", "2009:05:02 10:00:00" }, { "b.jpg", "" },
                                           { "c.jpg", "2009:05:01 10:00:00" },
                                           { "d.jpg", "2009:05:02 10:00:00" },
                                           { "e.jpg", "2010:01:01 00:00:00" } };
    int minute = 0;
    // QMap iterates by ascending key, which gives a.jpg 12:00, b.jpg 12:01 and so on to e.jpg
    // 12:04. An unordered container would make the modification times vary.
    for (auto it = captured.cbegin(); it != captured.cend(); ++it)
        picture(dir.path(), it.key(), it.value(), base.addSecs(60 * minute++));
    // All five files exist in the folder, but only those the row names are handed to the sorter,
    // in the row's order.
    QStringList paths;
    for (const QString& name : input)
        paths << dir.filePath(name);

    KpAutoFillDirAbstract* sorter = KpAutoFillDirFactory::instance()->createAutoFillDir(strategy);
    QCOMPARE(names(sorter->sort(paths)), expected);
}

// Creation times cannot be set and are often coarse: the list comes out oldest first by the
// creation time where the file system keeps one, else by the modification time.
void TestAutoFillSorters::fileDateList()
{
    QTemporaryDir dir;
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    QStringList paths;
    // Prepending gives 3, 2, 1, 0, the reverse of the order in which the files are made and dated,
    // so returning the input unchanged does not pass where the times differ.
    for (int i = 0; i < 4; ++i)
        paths.prepend(picture(dir.path(), QStringLiteral("%1.jpg").arg(i), QString(), base.addSecs(60 * i)));
    const QStringList sorted =
        KpAutoFillDirFactory::instance()->createAutoFillDir(QStringLiteral("filedate"))->sort(paths);
    // Nothing may be lost or added by sorting; the order is checked separately below.
    QCOMPARE(QSet<QString>(sorted.cbegin(), sorted.cend()), QSet<QString>(paths.cbegin(), paths.cend()));
    auto created = [](const QString& path) {
        const QFileInfo info(path);
        return info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    };
    // Equal times are accepted in either order, as files made in quick succession can share one
    // creation time.
    for (int i = 1; i < sorted.size(); ++i)
        QVERIFY(created(sorted.at(i - 1)) <= created(sorted.at(i)));
    // The exact order can be demanded only when modification times decide, because those are a
    // minute apart by construction.
    if (!QFileInfo(paths.first()).birthTime().isValid())
        QCOMPARE(names(sorted), (QStringList{ "0.jpg", "1.jpg", "2.jpg", "3.jpg" }));
}

void TestAutoFillSorters::folders_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QStringList>("expected");

    // Files (name, capture time, modification order): b newest, then a, then C, then d oldest.
    QTest::newRow("capture time") << "exifdate" << QStringList{ "d.jpg", "b.jpg", "a.jpg", "C.jpg" };
    // A folder comes out newest first, the opposite of the oldest first order that fileDateList()
    // expects of a list.
    QTest::newRow("file date, newest first") << "filedate" << QStringList{ "b.jpg", "a.jpg", "C.jpg", "d.jpg" };
    // C.jpg belongs between b and d; a comparison by character code would put the capital first.
    QTest::newRow("file name, locale-aware") << "filename" << QStringList{ "a.jpg", "b.jpg", "C.jpg", "d.jpg" };
    QTest::newRow("unsorted lists a folder by name") << "unsorted" << QStringList{ "a.jpg", "b.jpg", "C.jpg", "d.jpg" };
}

void TestAutoFillSorters::folders()
{
    QFETCH(QString, strategy);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    // The files are made in the order of their modification times, d, C, a, b, so creation times
    // do not contradict the expected order by date.
    picture(dir.path(), QStringLiteral("d.jpg"), QStringLiteral("2001:01:01 00:00:00"), base);
    picture(dir.path(), QStringLiteral("C.jpg"), QString(), base.addSecs(60));
    picture(dir.path(), QStringLiteral("a.jpg"), QStringLiteral("2005:01:01 00:00:00"), base.addSecs(120));
    picture(dir.path(), QStringLiteral("b.jpg"), QStringLiteral("2003:01:01 00:00:00"), base.addSecs(180));
    // Three entries that must not appear in the result: a directory whose name matches the filter,
    // a dot file that matches it too, and a file the filter excludes.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub.jpg"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".hidden.jpg")), "x"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "x"));

    QDir folder(dir.path());
    folder.setNameFilters({ QStringLiteral("*.jpg") });
    KpAutoFillDirAbstract* sorter = KpAutoFillDirFactory::instance()->createAutoFillDir(strategy);
    const QStringList sorted = sorter->sort(folder);
    QCOMPARE(names(sorted), expected);
    // first() needs a list that is not empty; the comparison above has already returned if the
    // four names were not there.
    QVERIFY(QFileInfo(sorted.first()).isAbsolute());
}

void TestAutoFillSorters::emptyInputs()
{
    QTemporaryDir dir;
    for (const QString& name : { "exifdate", "filedate", "filename", "unsorted" }) {
        KpAutoFillDirAbstract* sorter = KpAutoFillDirFactory::instance()->createAutoFillDir(name);
        // Each strategy must answer an empty list for no paths, for a folder without files and for
        // a folder that does not exist.
        QVERIFY(sorter->sort(QStringList()).isEmpty());
        QVERIFY(sorter->sort(QDir(dir.path())).isEmpty());
        QVERIFY(sorter->sort(QDir(dir.filePath(QStringLiteral("missing")))).isEmpty());
    }
}

// The class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestAutoFillSorters)
#include "tst_autofillsorters.moc"
