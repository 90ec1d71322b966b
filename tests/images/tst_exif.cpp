/*
 * Checks the EXIF reader that KpExif::tryNew() returns: what it reports for fixture images with,
 * without and with partly unusable tags. Each test makes its own reader and owns it through a
 * unique_ptr, so no state passes between tests. The usual order is setContent() with a fixture,
 * then queries by tag number or name; one test queries before loading. The conversion of values to
 * text is tested directly on KpExifLibExif, without a reader.
 */
#include "ImageFixtures.h"
#include "KpExif.h"
#include "KpExifLibExif.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace ImageFixtures;
using KpPLUGIN::KpExif;
using KpPLUGIN::KpExifLibExif;

class TestExif : public QObject
{
    Q_OBJECT

private slots:
    void orientationInBothByteOrders_data();
    void orientationInBothByteOrders();
    void dateTimeOriginal_data();
    void dateTimeOriginal();
    void typedValues();
    void matches_data();
    void matches();
    void nonAsciiTagsFailWithTwoWarnings();
    void readerWithoutContent();
    void contentCanBeReplaced();
    void dataStrings_data();
    void dataStrings();
};

// The same orientation and Make are expected from all three files, so a row that fails alone
// points at byte order or at the segment layout.
void TestExif::orientationInBothByteOrders_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Intel") << "exif_intel.jpg";
    QTest::newRow("Motorola") << "exif_motorola.jpg";
    QTest::newRow("XMP first") << "xmp_exif.jpg";
}

void TestExif::orientationInBothByteOrders()
{
    QFETCH(QString, file);
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    QVERIFY(exif->setContent(fixture(file)));
    QVERIFY(exif->hasExif());
    QCOMPARE(exif->orientation(), 6u);
    QCOMPARE(exif->value(271), QStringLiteral("Canon"));   // Make
}

void TestExif::dateTimeOriginal_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("date and time") << "exif_intel.jpg"
                                   << QDateTime(QDate(2009, 7, 15), QTime(14, 30, 5));
    // A date without a usable time gives an invalid QDateTime, not midnight of that day.
    QTest::newRow("date only") << "exif_motorola.jpg" << QDateTime();
    QTest::newRow("no EXIF") << "grey.jpg" << QDateTime();
}

void TestExif::dateTimeOriginal()
{
    QFETCH(QString, file);
    QFETCH(QDateTime, expected);
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    // The result isn't checked here because setContent() returns false for grey.jpg, a row that
    // still has to reach the comparison.
    exif->setContent(fixture(file));
    QCOMPARE(exif->dateTimeOriginal(), expected);
    // Validity is compared separately, so the rows without a date don't rest on how QDateTime
    // compares invalid values.
    QCOMPARE(exif->dateTimeOriginal().isValid(), expected.isValid());
}

void TestExif::typedValues()
{
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    QVERIFY(exif->setContent(fixture("exif_motorola.jpg")));
    QCOMPARE(exif->data(274), QVariant(6));                        // SHORT
    QCOMPARE(exif->data(271), QVariant(QStringLiteral("Canon")));  // ASCII
    QCOMPARE(exif->data(282).toDouble(), 72.0);                    // RATIONAL
    QVERIFY(!exif->data(33434).isValid());                         // 1/0 has no value
    QVERIFY(!exif->data(0x8825).isValid());                        // absent
}

// An expression must match the whole text, with case: for "Canon", "Can.*" matches but "Can" and
// "can.*" don't. The two ExifEntry words ask about presence instead.
void TestExif::matches_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("result");
    QTest::newRow("present exists") << "Make" << "ExifEntryExisting" << true;
    QTest::newRow("present not exists") << "Make" << "ExifEntryNotExisting" << false;
    QTest::newRow("absent exists") << "Artist" << "ExifEntryExisting" << false;
    QTest::newRow("absent not exists") << "Artist" << "ExifEntryNotExisting" << true;
    QTest::newRow("Can.*") << "Make" << "Can.*" << true;
    QTest::newRow("can.* (case)") << "Make" << "can.*" << false;
    QTest::newRow("Can (whole text)") << "Make" << "Can" << false;
    // ".*" would match even an empty text, so this row shows that an absent tag is not treated as
    // one.
    QTest::newRow("absent expression") << "Artist" << ".*" << false;
    // A name that can't be resolved counts as an absent tag, not as an error.
    QTest::newRow("unknown name") << "NoSuchTag" << "ExifEntryNotExisting" << true;
}

void TestExif::matches()
{
    QFETCH(QString, tag);
    QFETCH(QString, expression);
    QFETCH(bool, result);
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    QVERIFY(exif->setContent(fixture("exif_intel.jpg")));
    QCOMPARE(exif->matches(tag, expression), result);
}

// ignoreMessage() must come before the call that warns, and the test fails if an announced message
// never arrives. The wording, including the tag as 0x11a/282, is therefore part of what is tested.
void TestExif::nonAsciiTagsFailWithTwoWarnings()
{
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    QVERIFY(exif->setContent(fixture("exif_intel.jpg")));
    QTest::ignoreMessage(QtWarningMsg,
                         "KpExif::warnNonAscii [from KpExifLibExif::matches] WARN non Ascii Exif tag "
                         "0x11a/282(Format=5) comparing with expression 72.* failes automatically.");
    QTest::ignoreMessage(QtWarningMsg, "You can test non Ascii Exif tags only on \"ExifEntryExisting\" "
                                       "or \"ExifEntryNotExisting\"");
    QVERIFY(!exif->matches(282ul, QStringLiteral("72.*")));
    // Tag 282 is a rational, yet asking whether it exists works, as no text is compared.
    QVERIFY(exif->matches(282ul, KpExif::existPattern(true)));
}

void TestExif::readerWithoutContent()
{
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    QVERIFY(KpExif::isEnabled());
    QVERIFY(!exif->hasExif());
    QVERIFY(exif->value(271).isNull());
    QVERIFY(!exif->data(274).isValid());
    // 0 stands for "no orientation".
    QCOMPARE(exif->orientation(), 0u);
    QVERIFY(!exif->dateTimeOriginal().isValid());
    QVERIFY(!exif->matches(271ul, QStringLiteral(".*")));
    QVERIFY(exif->matches(271ul, KpExif::existPattern(false)));

    QVERIFY(!exif->setContent(fixture("grey.jpg")));
    QVERIFY(!exif->setContent(fixture("no-such-file.jpg")));
    QVERIFY(!exif->hasExif());
}

// The first file is dated 2009 and the second 2010, so the date shows which content is in use. A
// failed setContent() also drops the earlier content.
void TestExif::contentCanBeReplaced()
{
    std::unique_ptr<KpExif> exif(KpExif::tryNew());
    QVERIFY(exif->setContent(fixture("exif_intel.jpg")));
    QVERIFY(exif->setContent(fixture("xmp_exif.jpg")));
    QCOMPARE(exif->dateTimeOriginal(), QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
    QVERIFY(!exif->setContent(fixture("grey.jpg")));
    QVERIFY(!exif->hasExif());
}

void TestExif::dataStrings_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << QVariant(-7) << "-7";
    // 4000000000 exceeds the largest 32-bit int, 2147483647; a conversion through int would print
    // a negative number.
    QTest::newRow("uint") << QVariant(4000000000u) << "4000000000";
    // Doubles keep six significant digits, and a whole one loses its decimal point.
    QTest::newRow("double") << QVariant(1.0 / 3.0) << "0.333333";
    QTest::newRow("whole double") << QVariant(72.0) << "72";
    QTest::newRow("text") << QVariant(QStringLiteral("Canon")) << "Canon";
}

void TestExif::dataStrings()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(KpExifLibExif::dataString(value), text);
}

// The moc output is included below because the Q_OBJECT class is declared in this .cpp rather than
// in a header.
QTEST_MAIN(TestExif)
#include "tst_exif.moc"
