/*
 * Runs Qt tests on crop rectangles, on the standard, productsize, freehand and maximized ratio
 * kinds, and on the combo box that offers ratios to the user. The ratio tests build their objects
 * through one factory helper and compare fits, in-place crop changes and validity with worked
 * pixel values, partly from data tables. The combo box tests take their default entries from a
 * config that initTestCase writes to a temporary directory and installs, so that step has to come
 * first. The config instance, the print mode and the lists of live boxes outlast a single test:
 * the productsize crop tests set their mode themselves, and boxes with role 2 stay out of the
 * lists.
 */
#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpCropRect.h"
#include "KpFatal.h"
#include "KpImageSettings.h"
#include "KpTR.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Wraps the raw pointer from the factory so that each test frees its ratio on leaving, also when a
// failed QCOMPARE returns early. The one name serves as name and caption alike; tests that compare
// or select by name must pass their own, since the default "r" would make two ratios count as
// equal.
std::unique_ptr<KpAspectRatio> ratio(const QString& algorithm, bool constrained, int x, int y,
                                     bool fixed = false, const QString& name = QStringLiteral("r"))
{
    return std::unique_ptr<KpAspectRatio>(
        KpAspectRatio::createAspectRatio(algorithm, constrained, x, y, name, name, fixed));
}

class TestProduct : public KpAbstractProduct
{
public:
    // Takes the limits as width before height, while the base constructor wants maxH, maxW, minH,
    // minW, so the order is swapped in the call. Both pairs are plain ints, and a mix-up would
    // compile and turn a 3:1 limit into 1:3.
    TestProduct(int widthCM, int heightCM, bool fixedOrientation, int maxW, int maxH, int minW,
                int minH)
        : KpAbstractProduct(QStringLiteral("print"), QStringLiteral("1"), QStringLiteral("Print"),
                            1800, 1200, widthCM, heightCM, 0, 19, QString(), nullptr, QString(),
                            KpProductPropertyMap(), QStringList(), fixedOrientation, true, maxH,
                            maxW, minH, minW, QString(), QStringList(), true, QString(),
                            QString(), 0, 300, QString(), 0, QMap<QString, QString>(), QString(),
                            QString(), 0, QString(), QString())
    {
    }
    bool hasImageSizeText() const override { return false; }
    bool canEdit() const override { return false; }
    bool canEditProperties() const override { return false; }
};

// The order of the entries matters: the combo box tests rely on index 0 being r32, 1 being r43 and
// 2 being free. The value "single" for hideaspectbox is what hidesForSingleEntry builds on.
const char* kConfig =
    "<config>\n"
    " <language>en</language>\n"
    " <hideaspectbox>single</hideaspectbox>\n"
    " <aspectratios>\n"
    "  <aspectratio algorithm=\"standard\" constrained=\"1\" x=\"3\" y=\"2\" name=\"r32\" caption=\"3:2\"/>\n"
    "  <aspectratio algorithm=\"standard\" constrained=\"1\" x=\"4\" y=\"3\" name=\"r43\" caption=\"4:3\"/>\n"
    "  <aspectratio algorithm=\"freehand\" x=\"1\" y=\"0\" name=\"free\" caption=\"Free\"/>\n"
    " </aspectratios>\n"
    "</config>\n";

} // namespace

class TestAspectRatio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // QTest runs a slot ending in _data before the slot of the same name and then calls that slot
    // once per row, so the two names must stay in step.
    void cropRectIsSet_data();
    void cropRectIsSet();
    void fits_data();
    void fits();
    void centredAdaptation();
    void sameAreaAdaptation_data();
    void sameAreaAdaptation();
    void printToFix_data();
    void printToFix();
    void validity_data();
    void validity();
    void quotients();
    void productValues();
    void unknownAlgorithmEndsTheProgram();

    void comboBoxEntriesAndSelection();
    void comboBoxWithoutEntries();
    void mastersReachFollowers();
    void hidesForSingleEntry();

private:
    // Lives as long as the test object, so the config file stays on disk until the last test has
    // run; the directory is removed with it.
    QTemporaryDir dir;
};

void TestAspectRatio::initTestCase()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    const QString path = dir.filePath("default.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kConfig);
    // Closing flushes the buffered text, so the file is complete before the config object is given
    // its path.
    f.close();
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

void TestAspectRatio::cleanupTestCase()
{
    // Takes the config out of its global slot and resets the image settings, since printToFix and
    // sameAreaAdaptation changed the print mode.
    KpApplicationConfig::setInstance(nullptr);
    KpImageSettings::reset();
}

void TestAspectRatio::cropRectIsSet_data()
{
    QTest::addColumn<KpCropRect>("crop");
    QTest::addColumn<bool>("set");
    // The rows pin the limit per side, not by area: 5 x 1 covers 5 pixels and counts as set, while
    // 4 x 4 covers 16 and does not.
    QTest::newRow("5 x 1") << KpCropRect(0, 0, 5, 1) << true;
    QTest::newRow("1 x 5") << KpCropRect(3, 3, 1, 5) << true;
    QTest::newRow("4 x 4") << KpCropRect(10, 10, 4, 4) << false;
    QTest::newRow("default") << KpCropRect() << false;
    QTest::newRow("from QRect") << KpCropRect(QRect(0, 0, 1600, 1200)) << true;
}

void TestAspectRatio::cropRectIsSet()
{
    QFETCH(KpCropRect, crop);
    QFETCH(bool, set);
    QCOMPARE(crop.isSet(), set);
    // The member stays true even for the rows where isSet() gives false, so the two must not be
    // used in place of each other.
    QVERIFY(crop.set);
    // QRect stores inclusive corners: x 10 with width 30 ends at 39, and y 20 with height 40 ends
    // at 59. By the same rule the empty default rectangle ends at -1, -1.
    QCOMPARE(KpCropRect(10, 20, 30, 40).rect, QRect(QPoint(10, 20), QPoint(39, 59)));
    QCOMPARE(KpCropRect().rect, QRect(QPoint(0, 0), QPoint(-1, -1)));
}

void TestAspectRatio::fits_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("constrained");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("sameArea");
    QTest::addColumn<QSize>("fit");
    // Without fixed orientation 3:2 is turned to 2:3 for a portrait picture and fills 2000 x 3000.
    // The fixed row below keeps it landscape: 2000 / 1.5 gives 1333, the fraction being cut off.
    QTest::newRow("3:2 turns to the portrait") << "standard" << true << 3 << 2 << false << QSize(2000, 3000) << false << QSize(2000, 3000);
    QTest::newRow("3:2 fixed") << "standard" << true << 3 << 2 << true << QSize(2000, 3000) << false << QSize(2000, 1333);
    QTest::newRow("3:2 landscape") << "standard" << true << 3 << 2 << false << QSize(1000, 1000) << false << QSize(1000, 666);
    QTest::newRow("standard ignores same area") << "standard" << true << 1 << 1 << false << QSize(1000, 500) << true << QSize(500, 500);
    QTest::newRow("y 0 counts as 1") << "standard" << false << 1 << 0 << false << QSize(300, 200) << false << QSize(200, 200);
    // Same area means 1000 * 500 = 500000 pixels, whose root 707.1 is cut to 707. For 3:2 and a
    // million pixels the width is the root of 1500000, 1224, and the height 816. The width may
    // thus exceed the 1000 of the picture passed in.
    QTest::newRow("productsize same area") << "productsize" << true << 1 << 1 << false << QSize(1000, 500) << true << QSize(707, 707);
    QTest::newRow("productsize 3:2 same area") << "productsize" << true << 3 << 2 << false << QSize(1000, 1000) << true << QSize(1224, 816);
    // For freehand the ratio is an upper limit. 1500 x 1000 is 1.5:1 and within 3:1, so the result
    // 0 x 0 says that no fit is needed; 4000 x 1000 is 4:1 and gets cut to 3000 x 1000.
    QTest::newRow("freehand 3:1 inside") << "freehand" << true << 3 << 1 << false << QSize(1500, 1000) << false << QSize(0, 0);
    QTest::newRow("freehand 3:1 beyond") << "freehand" << true << 3 << 1 << false << QSize(4000, 1000) << false << QSize(3000, 1000);
    QTest::newRow("freehand unconstrained") << "freehand" << false << 3 << 1 << false << QSize(4000, 1000) << false << QSize(0, 0);
    QTest::newRow("maximized 3:1 beyond, portrait") << "maximized" << true << 3 << 1 << false << QSize(1000, 4000) << false << QSize(1000, 3000);
}

void TestAspectRatio::fits()
{
    QFETCH(QString, algorithm);
    QFETCH(bool, constrained);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, fixed);
    QFETCH(QSize, picture);
    QFETCH(bool, sameArea);
    QFETCH(QSize, fit);
    auto r = ratio(algorithm, constrained, x, y, fixed);
    QCOMPARE(r->fitCoordinates(picture.width(), picture.height(), sameArea), fit);
    QCOMPARE(r->algorithm(), algorithm);
    QCOMPARE(r->isFreehand(), algorithm == QLatin1String("freehand"));
}

void TestAspectRatio::centredAdaptation()
{
    auto standard = ratio("standard", true, 3, 2);
    KpCropRect crop(100, 100, 1000, 1000);
    QVERIFY(standard->modifyCropRect(&crop));
    // The width of 1000 stays and the height becomes 666. The 334 rows left over are split evenly,
    // which moves the top from 100 to 100 + 167 = 267.
    QCOMPARE(crop.rect, QRect(100, 267, 1000, 666));

    KpCropRect unset(0, 0, 4, 4);
    // A crop too small to count as set is refused with false and left as it was, in both variants.
    QVERIFY(!standard->modifyCropRect(&unset));
    QVERIFY(!standard->modifyCropRectSameArea(&unset, QSize(100, 100)));
    QCOMPARE(unset.rect, QRect(0, 0, 4, 4));

    // Freehand and maximized leave the user's crop alone here: both calls return false and the
    // rectangle keeps its values.
    for (const char* algorithm : {"freehand", "maximized"}) {
        auto r = ratio(algorithm, true, 3, 1);
        KpCropRect c(0, 0, 500, 500);
        QVERIFY(!r->modifyCropRect(&c));
        QVERIFY(!r->modifyCropRectSameArea(&c, QSize(500, 500)));
        QCOMPARE(c.rect, QRect(0, 0, 500, 500));
    }
}

void TestAspectRatio::sameAreaAdaptation_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QRect>("adapted");
    // The new rectangle keeps the centre 1000, 1000: the left edge is 500 - 224 / 2 = 388 and the
    // top 500 + 184 / 2 = 592. It ends within the 2000 x 2000 picture, so the same area can be
    // kept.
    QTest::newRow("room for the same area") << QRect(500, 500, 1000, 1000) << QRect(388, 592, 1224, 816);
    // Centred on this crop, a width of 1224 would start at -112, outside the picture. The result
    // then falls back to the largest 3:2 inside the crop, 1000 x 666, with its top at 167.
    QTest::newRow("would leave the picture: inside fit") << QRect(0, 0, 1000, 1000) << QRect(0, 167, 1000, 666);
}

void TestAspectRatio::sameAreaAdaptation()
{
    QFETCH(QRect, crop);
    QFETCH(QRect, adapted);
    // The mode is global and decides how productsize treats a crop, so it is set here and not left
    // to the order of the tests.
    KpImageSettings::setPrintMode(QStringLiteral("printtolength"));
    auto productsize = ratio("productsize", true, 3, 2);
    KpCropRect c(crop);
    QVERIFY(productsize->modifyCropRectSameArea(&c, QSize(2000, 2000)));
    QCOMPARE(c.rect, adapted);
    // Outside the same-area run the kind fits inside again.
    KpCropRect d(crop);
    QVERIFY(productsize->modifyCropRect(&d));
    QCOMPARE(d.rect.size(), QSize(1000, 666));
}

void TestAspectRatio::printToFix_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QRect>("crop");
    // 10:15 is turned to 15:10 for the landscape picture and covers all of 3000 x 2000. With fixed
    // orientation it stays upright: 2000 * 10 / 15 gives a width of 1333, centred at (3000 - 1333)
    // / 2 = 833.
    QTest::newRow("turned to the picture") << false << QRect(0, 0, 3000, 2000);
    QTest::newRow("fixed orientation") << true << QRect(833, 0, 1333, 2000);
}

void TestAspectRatio::printToFix()
{
    QFETCH(bool, fixed);
    QFETCH(QRect, crop);
    KpImageSettings::setPrintMode(QStringLiteral("printtofix"));
    auto productsize = ratio("productsize", true, 10, 15, fixed);
    KpCropRect user(100, 100, 50, 50);   // the user's crop is ignored
    QVERIFY(productsize->modifyCropRectSameArea(&user, QSize(3000, 2000)));
    QCOMPARE(user.rect, crop);
    // Puts back the mode that sameAreaAdaptation uses, so that later tests do not run under
    // printtofix.
    KpImageSettings::setPrintMode(QStringLiteral("printtolength"));
}

void TestAspectRatio::validity_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("constrained");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QSize>("rect");
    QTest::addColumn<bool>("valid");
    QTest::newRow("4:3 exact") << "standard" << true << 4 << 3 << QSize(400, 300) << true;
    QTest::newRow("4:3 one pixel off") << "standard" << true << 4 << 3 << QSize(400, 301) << false;
    QTest::newRow("4:3 portrait") << "standard" << true << 4 << 3 << QSize(300, 400) << true;
    // An unconstrained ratio allows a range from the square up to its own shape: 400 x 350 is
    // about 1.14 and lies between 1 and 1.33, while 400 x 200 is 2 and lies beyond.
    QTest::newRow("unconstrained up to the square") << "standard" << false << 4 << 3 << QSize(400, 350) << true;
    QTest::newRow("unconstrained narrower") << "standard" << false << 4 << 3 << QSize(400, 200) << false;
    QTest::newRow("freehand unconstrained") << "freehand" << false << 3 << 1 << QSize(900, 10) << true;
    // The limit itself still counts as valid: 300 / 100 is exactly 3, whereas 400 / 100 is 4 and
    // fails.
    QTest::newRow("freehand at its limit") << "freehand" << true << 3 << 1 << QSize(300, 100) << true;
    QTest::newRow("freehand beyond") << "freehand" << true << 3 << 1 << QSize(400, 100) << false;
    // Maximized accepts 900 x 10 although that is far beyond its 3:1, unlike constrained freehand.
    QTest::newRow("maximized") << "maximized" << true << 3 << 1 << QSize(900, 10) << true;
}

void TestAspectRatio::validity()
{
    QFETCH(QString, algorithm);
    QFETCH(bool, constrained);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QSize, rect);
    QFETCH(bool, valid);
    // The corner 7, 9 is arbitrary; the expected results depend on the size alone.
    QCOMPARE(ratio(algorithm, constrained, x, y)->isValidRect(QRect(QPoint(7, 9), rect)), valid);
}

void TestAspectRatio::quotients()
{
    auto r32 = ratio("standard", true, 3, 2, false, "a");
    QCOMPARE(r32->quotient(), 1.5);
    // The normalized quotient is short side over long side, so 3:2 and 2:3 both give 2/3.
    QCOMPARE(r32->normalizedQuotient(), 2.0 / 3.0);
    QCOMPARE(ratio("standard", true, 2, 3)->normalizedQuotient(), 2.0 / 3.0);
    // A y of 0 gives 0.0 here instead of a division by zero, whereas fitCoordinates counts it as
    // 1. QCOMPARE on doubles is relative, so against 0.0 it accepts nothing but an exact zero.
    QCOMPARE(ratio("standard", true, 1, 0)->quotient(), 0.0);
    QCOMPARE(ratio("standard", true, 1, 0)->normalizedQuotient(), 0.0);
    // A constrained ratio answers with its own quotient whatever is asked. An unconstrained one
    // works on normalized values: 4.0 becomes 0.25, below the 0.5 of 1:2, and is raised to 0.5;
    // 2.0 becomes 0.5, which lies within the range of 1:4 and is kept.
    QCOMPARE(r32->nearestQuotient(0.25), 1.5);
    QCOMPARE(ratio("standard", false, 1, 2)->nearestQuotient(4.0), 0.5);
    QCOMPARE(ratio("standard", false, 1, 4)->nearestQuotient(2.0), 0.5);
    QCOMPARE(r32->minQuotient(), 1.0);
    QCOMPARE(r32->minNormalizedQuotient(), 1.0);
    // Equality goes by name: a freehand 9:9 called "a" equals the 3:2 called "a", while an
    // identical 3:2 called "b" does not.
    QVERIFY(r32->equals(ratio("freehand", false, 9, 9, false, "a").get()));
    QVERIFY(!r32->equals(ratio("standard", true, 3, 2, false, "b").get()));
    QVERIFY(!r32->equals(nullptr));
    QCOMPARE(r32->minRatioX(), 3);
    QCOMPARE(r32->minRatioY(), 2);
}

void TestAspectRatio::productValues()
{
    // Declared ahead of the ratios because they hold a pointer to the product; locals are
    // destroyed in reverse order, so the products outlive them.
    TestProduct product(1500, 1000, false, 3, 1, 4, 3);
    TestProduct fixedProduct(1500, 1000, true, 3, 1, 4, 3);

    auto standard = ratio("standard", true, 5, 4);
    standard->setProduct(&product);
    QCOMPARE(QPoint(standard->x(), standard->y()), QPoint(5, 4));
    // A constrained standard ratio keeps its own 5:4 but takes the minimum 4:3 from the product.
    // Without a product the minimum was its own x and y, as quotients() checks.
    QCOMPARE(QPoint(standard->minRatioX(), standard->minRatioY()), QPoint(4, 3));
    QVERIFY(!standard->isFixedRatio());
    standard->setProduct(&fixedProduct);
    // The ratio was created without fixed orientation, so the true comes from the product, and
    // changing the product changes the answer.
    QVERIFY(standard->isFixedRatio());

    auto loose = ratio("standard", false, 5, 4);
    loose->setProduct(&product);
    // Unconstrained standard and freehand ratios report 1:0 as their minimum, whatever minimum the
    // product has.
    QCOMPARE(QPoint(loose->minRatioX(), loose->minRatioY()), QPoint(1, 0));

    auto freehand = ratio("freehand", true, 1, 1);
    freehand->setProduct(&product);
    // Freehand and maximized take the product's maximum 3:1 in place of their own x and y.
    // Maximized differs in its minimum, which stays at its own 7:7.
    QCOMPARE(QPoint(freehand->x(), freehand->y()), QPoint(3, 1));
    QCOMPARE(QPoint(freehand->minRatioX(), freehand->minRatioY()), QPoint(1, 0));

    auto productsize = ratio("productsize", true, 1, 1);
    productsize->setProduct(&product);
    // Productsize takes its sides from the product's dimensions, 1500 and 1000, not from the 1:1
    // it was made with.
    QCOMPARE(QPoint(productsize->x(), productsize->y()), QPoint(1500, 1000));
    QCOMPARE(productsize->getProduct(), &product);

    auto maximized = ratio("maximized", true, 7, 7);
    maximized->setProduct(&product);
    QCOMPARE(QPoint(maximized->x(), maximized->y()), QPoint(3, 1));
    QCOMPARE(QPoint(maximized->minRatioX(), maximized->minRatioY()), QPoint(7, 7));
}

void TestAspectRatio::unknownAlgorithmEndsTheProgram()
{
    // While the guard lives, a fatal error arrives as a KpFatalError that the test can catch, so
    // it has to exist before the factory is called.
    KpFatal::Guard guard;
    bool thrown = false;
    try {
        // The capital S is deliberate input: algorithm names are matched with case, so "Standard"
        // is unknown although "standard" works.
        KpAspectRatio::createAspectRatio(QStringLiteral("Standard"), true, 3, 2, "n", "c", false);
    } catch (const KpFatalError& e) {
        thrown = true;
        QCOMPARE(e.message(), QStringLiteral("Unknown AspectRatio algorithm Standard"));
    }
    // Without the flag, a factory that returned normally would skip the catch block and the test
    // would pass.
    QVERIFY(thrown);
}

void TestAspectRatio::comboBoxEntriesAndSelection()
{
    KpAspectRatioComboBox box(false, nullptr, "aspectRatioComboBox", 2, QString());
    QCOMPARE(box.objectName(), QStringLiteral("aspectRatioComboBox"));
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(1), QStringLiteral("4:3"));
    QVERIFY(!KpAspectRatioComboBox::allBoxes().contains(&box));   // role 2 takes no part

    // The caller frees the list but not the ratios in it: those remain in use by the box, as the
    // comparison with getCurrentRatio() below shows.
    std::unique_ptr<QList<KpAspectRatio*>> list(box.getAspectRatioList());
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->at(2)->name(), QStringLiteral("free"));

    // A separate object with the same name as the second entry, which shows that selection goes by
    // name and not by pointer.
    auto other43 = ratio("standard", true, 4, 3, false, "r43");
    QVERIFY(box.trySelectAspectRatio(other43.get()));
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(box.getCurrentRatio(), list->at(1));
    auto unknown = ratio("standard", true, 9, 9, false, "nope");
    QVERIFY(!box.trySelectAspectRatio(unknown.get()));
    QVERIFY(!box.trySelectAspectRatio(nullptr));
    // Unlike trySelectAspectRatio, this call changes the selection when it fails: index 1 from
    // before becomes 0.
    QVERIFY(!box.selectAspectRatio(unknown.get()));
    QCOMPARE(box.currentIndex(), 0);   // falls back to the first entry

    box.setCurrentIndex(-1);
    // Has to be registered before the call that logs. It also makes the test fail if the message
    // does not come.
    QTest::ignoreMessage(QtDebugMsg, "KpAspectRatioComboBox::getCurrentRatio: no item selected");
    QVERIFY(!box.getCurrentRatio());
}

void TestAspectRatio::comboBoxWithoutEntries()
{
    KpAspectRatioComboBox box(false, nullptr, "empty", 2);
    // Replaces the entries that came from the config with none; getCurrentRatio() then supplies a
    // freehand ratio of its own instead of null.
    box.fill(QList<KpAspectRatio*>());
    KpAspectRatio* fallback = box.getCurrentRatio();
    QVERIFY(fallback);
    QVERIFY(fallback->isFreehand());
    QCOMPARE(fallback->caption(), QStringLiteral("Freehand"));
    QCOMPARE(fallback->name(), QStringLiteral("KpAspectRatioComboBox::getCurrentRatio::auto"));
    QCOMPARE(fallback->y(), 0);
    QCOMPARE(box.getCurrentRatio(), fallback);   // owned by the box, the same every time
}

void TestAspectRatio::mastersReachFollowers()
{
    // The order of creation is part of the test: a master connects to the followers that exist
    // when it is made, so early is reached by its signal and late is not. Role 0 makes a master,
    // role 1 a follower.
    auto early = std::make_unique<KpAspectRatioComboBox>(false, nullptr, "early", 1);
    auto master = std::make_unique<KpAspectRatioComboBox>(false, nullptr, "master", 0);
    auto late = std::make_unique<KpAspectRatioComboBox>(false, nullptr, "late", 1);
    QVERIFY(master->isMaster());
    QCOMPARE(KpAspectRatioComboBox::masterBoxes(), QList<KpAspectRatioComboBox*>{master.get()});
    // The lists are shared by the whole program, so these counts hold only if no box with role 0
    // or 1 survives from another test.
    QCOMPARE(KpAspectRatioComboBox::allBoxes().size(), 3);

    QSignalSpy earlySpy(early.get(), &QComboBox::activated);
    master->setCurrentIndex(2);
    // In Qt setCurrentIndex() does not emit activated(), which is meant for choices by the user,
    // so the test emits it by hand. The follower emits its own activated() in turn, which the spy
    // counts.
    emit master->activated(2);
    QCOMPARE(early->currentIndex(), 2);
    QCOMPARE(earlySpy.size(), 1);
    QCOMPARE(late->currentIndex(), 0);   // made after the master: not connected

    master->setCurrentIndex(1);
    // Reaches late as well, so this path goes through the list of boxes and not through the
    // connections.
    master->sendAllSlaves();
    QCOMPARE(late->currentIndex(), 1);
    QCOMPARE(early->currentIndex(), 1);
    QCOMPARE(master->currentIndex(), 1);

    // A master ignores what masters send.
    master->activatedByMaster(0);
    QCOMPARE(master->currentIndex(), 1);

    // Destroyed boxes leave the lists and the connections.
    early.reset();
    // With early gone, this signal must not reach a deleted box; the list has already shrunk to
    // master and late.
    emit master->activated(0);
    QCOMPARE(KpAspectRatioComboBox::allBoxes().size(), 2);
    master.reset();
    QVERIFY(KpAspectRatioComboBox::masterBoxes().isEmpty());
    late.reset();
    QVERIFY(KpAspectRatioComboBox::allBoxes().isEmpty());
}

void TestAspectRatio::hidesForSingleEntry()
{
    KpAspectRatioComboBox box(false, nullptr, "single", 2);
    QSignalSpy hides(&box, &KpAspectRatioComboBox::hidesItself);
    QSignalSpy shows(&box, &KpAspectRatioComboBox::showsItself);
    box.hideOrShowMyself();
    // Three entries from the config are enough to be shown; after fill() leaves one, the "single"
    // setting makes the same call hide the box.
    QCOMPARE(shows.size(), 1);
    auto only = ratio("standard", true, 1, 1, false, "one");
    box.fill(QList<KpAspectRatio*>{only.get()});
    box.hideOrShowMyself();
    QCOMPARE(hides.size(), 1);
    QVERIFY(box.isHidden());
}

// Supplies main() with the application object that the widgets need and runs the private slots in
// the order of their declaration, initTestCase first and cleanupTestCase last. The moc include
// below is needed because a Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAspectRatio)
#include "tst_cropratio.moc"
