// The shared services of the UI factory: money texts, thumbnails, cart-line geometry, the
// edition choice, progress dialogs, widget styles, buttons and the splash screen.
#include <QtTest>

#include "KpConfig.h"
#include "KpMainWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpPushButton.h"
#include "KpSettingsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDialog>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>

// The smallest concrete factory: every abstract operation answers a neutral value.
class KpTestFactory : public KpOfflineClientFactory
{
    Q_OBJECT
public:
    // In the initialiser the inner name is the parameter and the outer one the member. The default
    // leaves the label empty, as makeFactory() does.
    explicit KpTestFactory(QApplication* app, const QString& edition = QString())
        : KpOfflineClientFactory(app), edition(edition) {}
    // A label set by the creator function, so a test can tell which registered creator was called.
    QString edition;

    // The values and null pointers below just make the class complete. The tests exercise code
    // inherited from the base class, so an answer here matters only where that code asks for it.
    bool downButtonsApart() override { return false; }
    int workModeTopRows() override { return 1; }
    bool allButtonsTopPhotoFun() override { return false; }
    void setFrameStyle(QFrame*, int) override {}
    void configureWizardButton(QPushButton*, QString) override {}
    void configureWizardButton(QWizard*, QWizard::WizardButton, QString) override {}
    void createEverything(QApplication*, QString, QWidget*) override {}
    QWidget* createMainScreen(KpMainWindow*) override { return nullptr; }
    QString showDirectorySelectionDialog(QWidget*) override { return QString(); }
    QStringList showFileSelectionDialog(QWidget*) override { return QStringList(); }
    KpPreferencesScreen* createPreferencesScreen(QWidget*) override { return nullptr; }
    KpMainWindow* createMainWindow() override { return nullptr; }
    QWidget* insertOptionalHLine(int, QWidget*, const char*) override { return nullptr; }
    QWidget* insertOptionalVLine(int, QWidget*, const char*) override { return nullptr; }
    int marginButtonLayout() override { return 0; }
    int marginFrameLayout() override { return 0; }
    QWidget* createMainToolbar(QWidget*) override { return nullptr; }

    // The style fields, for the tests.
    QDomElement netWizard() const { return myNetWizardStyle; }
    QDomElement imageDisplay() const { return myImageDisplayStyle; }
};

namespace {

// Stands in for the creator of one edition. Both creators return the same class and differ in the
// label alone. The caller takes over the object.
KpOfflineClientFactory* createStandard(QApplication* app)
{
    return new KpTestFactory(app, QStringLiteral("standard"));
}

KpOfflineClientFactory* createHalvikTesmo(QApplication* app)
{
    return new KpTestFactory(app, QStringLiteral("halvik"));
}

// Keeps the alpha value, so a transparent pixel does not compare equal to an opaque one of the
// same colour.
QColor colourAt(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

// Each test runs between init() and cleanup() with a new installation. The factory is not built in
// init(), because several tests have to install their own configuration first; they call
// makeFactory() when it is in place.
class TestUiFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editionChoice_data();
    void editionChoice();
    void setFactoryBuildsTheEditionsFactory();

    void priceNumber_data();
    void priceNumber();
    void priceDisplay();

    void defaultThumbnailBackground();
    void thumbnailComposition_data();
    void thumbnailComposition();
    void thumbnailSizesFromTheConfiguration();
    void thumbSlider();

    void cartLineGeometry_data();
    void cartLineGeometry();
    void wizardPageNumbers_data();
    void wizardPageNumbers();

    void progressDialog();
    void progressDialogHiddenInDaemonMode();

    void platformFilter_data();
    void platformFilter();
    void stylesApplied();
    void styledComboBoxKeepsItsColour_data();
    void styledComboBoxKeepsItsColour();
    void reservedStylesAndOrderLines();
    void configOfWidgetIgnoresThePlatform();
    void stylesOfTheMainWindowsWidgets();

    void buttonsAndTheirIconCache();
    void createTag();
    void splashShownAndClosed();
    void splashDontShowAgain();
    void launchSplashCountsAndShowsUpToTheLimit();
    void smallScreenMaximisesTheMainWindow();

private:
    // Owned by the fixture: created in init() and deleted in cleanup().
    KpTestInstallation* inst = nullptr;
    // Owned by the fixture. It stays null in tests that never call makeFactory(), which the delete
    // in cleanup() allows for.
    KpTestFactory* factory = nullptr;
    void makeFactory();
};

// The class data of the factory is static and shared by all its objects, so it is reset here as
// well as in cleanup(); a test must not find the thumbnails or icons of another one.
void TestUiFactory::init()
{
    inst = new KpTestInstallation();
    KpOfflineClientFactory::resetClassData();
    // Price texts follow the default locale, which belongs to the process and is changed by some
    // tests. A fixed start makes "2.50 EUR" the expected text on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Takes things down in the reverse order of their creation: the factory goes first, then its class
// data, and the installation with its configuration last.
void TestUiFactory::cleanup()
{
    delete factory;
    factory = nullptr;
    myFactory = nullptr;
    KpOfflineClientFactory::resetClassData();
    delete inst;
    inst = nullptr;
}

// Builds the factory from the configuration in place at this moment. A test that changes sizes or
// layout must call useConfig() before this. An earlier factory is deleted first, and on the first
// call that is a harmless delete of null.
void TestUiFactory::makeFactory()
{
    delete factory;
    factory = new KpTestFactory(qApp);
    // Done by hand because the object is not made through setFactory(); code that reaches the
    // factory by the global pointer must find this one.
    myFactory = factory;
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::editionChoice_data()
{
    // Three numbers share KpHalvikTesmoFactory, and 10006 names the same factory as the fallback.
    QTest::addColumn<int>("designID");
    QTest::addColumn<QString>("factoryClass");
    QTest::newRow("10000") << 10000 << "KpHalvikTesmoFactory";
    QTest::newRow("10001") << 10001 << "KpHalvikTesmoFactory";
    QTest::newRow("10002") << 10002 << "KpDaltaFactory";
    QTest::newRow("10003") << 10003 << "KpHalvikTesmoFactory";
    QTest::newRow("10004") << 10004 << "KpQuorelFactory";
    QTest::newRow("10005") << 10005 << "KpNoAlbumFactory";
    QTest::newRow("10006") << 10006 << "KpLumoraFactory";
    // Numbers outside the known ones, here -1 and 0, give KpLumoraFactory.
    QTest::newRow("not configured") << -1 << "KpLumoraFactory";
    QTest::newRow("zero") << 0 << "KpLumoraFactory";
}

// Checks the mapping from number to name by itself; no factory is created.
void TestUiFactory::editionChoice()
{
    QFETCH(int, designID);
    QFETCH(QString, factoryClass);
    QCOMPARE(KpOfflineClientFactory::editionFactoryName(designID), factoryClass);
}

// Follows the whole path twice: number in the configuration, name of the edition, registered
// creator, global pointer. With 10003 the name is KpHalvikTesmoFactory, so the creator with the
// label "halvik" must have run; with 10006 it is the one with "standard".
void TestUiFactory::setFactoryBuildsTheEditionsFactory()
{
    // The creators must be registered under these names before setFactory() looks for them.
    KpOfflineClientFactory::registerEditionFactory(QStringLiteral("KpLumoraFactory"), createStandard);
    KpOfflineClientFactory::registerEditionFactory(QStringLiteral("KpHalvikTesmoFactory"),
                                                   createHalvikTesmo);

    inst->useConfig(KpTestInstallation::withSetting(KpTestInstallation::fixtureConfig(),
                                                    "designID", "10003"));
    KpOfflineClientFactory::setFactory(qApp);
    // The cast gives null for a factory of another class, so the check that follows also proves
    // that the object came from a registered creator.
    KpTestFactory* made = qobject_cast<KpTestFactory*>(KpOfflineClientFactory::instance());
    QVERIFY(made);
    QCOMPARE(made->edition, QStringLiteral("halvik"));
    QCOMPARE(made->objectName(), QStringLiteral("The one and only factory"));
    // The application is the parent and would delete the factory at its own end. The test deletes
    // it earlier, which also removes it from the list of children.
    QCOMPARE(made->parent(), qApp);
    delete made;

    inst->useConfig(KpTestInstallation::withSetting(KpTestInstallation::fixtureConfig(),
                                                    "designID", "10006"));
    KpOfflineClientFactory::setFactory(qApp);
    made = qobject_cast<KpTestFactory*>(myFactory);
    QVERIFY(made);
    QCOMPARE(made->edition, QStringLiteral("standard"));
    delete made;
    // Nothing in this test sets the pointer to null, so deleting the factory must have done it.
    QCOMPARE(myFactory, nullptr);
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::priceNumber_data()
{
    // Amounts are whole cents, and the expected text depends on the locale for both separators:
    // 123456 is "1.234,56" in German and "1,234.56" in US English.
    QTest::addColumn<int>("cents");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("de group separator") << 123456 << "de_DE" << "1.234,56";
    QTest::newRow("en group separator") << 123456 << "en_US" << "1,234.56";
    QTest::newRow("de thousand") << 100000 << "de_DE" << "1.000,00";
    QTest::newRow("zero") << 0 << "de_DE" << "0,00";
    // Integer division of -1 by 100 gives 0, which has no sign. The minus must therefore come from
    // the amount and not from the units, or the text would read "0,01".
    QTest::newRow("minus one cent") << -1 << "de_DE" << "-0,01";
    QTest::newRow("minus five cents") << -5 << "de_DE" << "-0,05";
    QTest::newRow("seven cents") << 7 << "de_DE" << "0,07";
    QTest::newRow("negative with units") << -123456 << "en_US" << "-1,234.56";
    QTest::newRow("largest amount") << 2147483647 << "en_US" << "21,474,836.47";
    // The smallest int has no positive counterpart in that type, so turning the sign before
    // splitting units and cents would overflow. It is written as a subtraction because 2147483648
    // alone does not fit an int.
    QTest::newRow("smallest amount") << int(-2147483647 - 1) << "en_US" << "-21,474,836.48";
}

void TestUiFactory::priceNumber()
{
    QFETCH(int, cents);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    makeFactory();
    // Set after the factory is built, so priceNumber() has to use the locale in force at the call
    // and not one remembered from its construction.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(factory->priceNumber(cents), expected);
}

void TestUiFactory::priceDisplay()
{
    makeFactory();
    QCOMPARE(factory->priceDisplay(250), QStringLiteral("2.50 EUR"));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QCOMPARE(factory->priceDisplay(123456), QStringLiteral("1.234,56 EUR"));
    // Without a configured currency the text ends in a blank.
    inst->useConfig(KpTestInstallation::withSetting(KpTestInstallation::fixtureConfig(),
                                                    "currency", ""));
    // The factory is the same as before the change of configuration, so the currency must be
    // looked up for each text. The comma comes from the German locale set above.
    QCOMPARE(factory->priceDisplay(100), QStringLiteral("1,00 "));
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::defaultThumbnailBackground()
{
    makeFactory();
    // The background is static and is drawn once for the class; the factory made above is what
    // fills it here.
    const QImage& back = KpOfflineClientFactory::thumbnailBackground;
    QCOMPARE(back.size(), QSize(128, 128));
    // The total is the picture area plus a frame on both sides: 124 + 2 * 2 = 128.
    QCOMPARE(factory->thumbWidthTotal(), 128);
    // Outside the painted rectangle (w + f) the background stays fully transparent.
    QCOMPARE(qAlpha(back.pixel(127, 127)), 0);
    QCOMPARE(qAlpha(back.pixel(127, 0)), 0);
    // Inside the rounded rectangle it is gray; in its rounded corner the yellow shows.
    QCOMPARE(colourAt(back, 63, 63), QColor(Qt::gray));
    QCOMPARE(colourAt(back, 0, 0), QColor(Qt::yellow));
}

void TestUiFactory::thumbnailComposition_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("placed");
    // Frame 2 around a picture fitted into 124 x 124 and centred.
    QTest::newRow("landscape") << QSize(124, 62) << QRect(2, 33, 124, 62);
    QTest::newRow("portrait") << QSize(62, 124) << QRect(33, 2, 62, 124);
    // Halves are rounded down: (124 - 121) / 2 is 1 and (124 - 61) / 2 is 31, and with the frame
    // of 2 the picture starts at (3, 33).
    QTest::newRow("odd remainder") << QSize(121, 61) << QRect(3, 33, 121, 61);
    QTest::newRow("full") << QSize(124, 124) << QRect(2, 2, 124, 124);
}

// Draws a red picture and looks for its edges. The two opposite corners must be red and the pixels
// just left of and just above the picture must not be, which pins down position and size without
// comparing the whole image.
void TestUiFactory::thumbnailComposition()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, placed);
    makeFactory();
    QImage image(picture, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QImage thumb = factory->createThumbnail2(&image, false, false);
    QCOMPARE(thumb.size(), QSize(128, 128));
    // The corners of a QRect are pixels inside it: for a left edge of 2 and a width of 124,
    // right() is 125, not 126.
    QCOMPARE(colourAt(thumb, placed.left(), placed.top()), QColor(Qt::red));
    QCOMPARE(colourAt(thumb, placed.right(), placed.bottom()), QColor(Qt::red));
    if (placed.left() > 0)
        QVERIFY(colourAt(thumb, placed.left() - 1, placed.center().y()) != QColor(Qt::red));
    if (placed.top() > 0)
        QVERIFY(colourAt(thumb, placed.center().x(), placed.top() - 1) != QColor(Qt::red));
    // The background itself is untouched.
    QVERIFY(colourAt(KpOfflineClientFactory::thumbnailBackground, placed.center().x(),
                     placed.center().y()) != QColor(Qt::red));

    // Badges: ICC bottom left, EXIF bottom right, only when asked and present.
    QImage icc(8, 8, QImage::Format_ARGB32);
    icc.fill(Qt::blue);
    QImage exif(6, 6, QImage::Format_ARGB32);
    exif.fill(Qt::green);
    // The badge pictures are class-wide, not part of one factory, and have to be in place before
    // the thumbnail is composed.
    KpOfflineClientFactory::iccImage = icc;
    KpOfflineClientFactory::exifImage = exif;
    const QImage badged = factory->createThumbnail2(&image, true, true);
    // The 8 x 8 badge covers x 0 to 7 and y 120 to 127, so this point and the next are its
    // opposite corners. The 6 x 6 badge covers 122 to 127 in both directions.
    QCOMPARE(colourAt(badged, 0, 127), QColor(Qt::blue));
    QCOMPARE(colourAt(badged, 7, 120), QColor(Qt::blue));
    QCOMPARE(colourAt(badged, 127, 127), QColor(Qt::green));
    QCOMPARE(colourAt(badged, 122, 122), QColor(Qt::green));
    // Shows which flag is which: with the first one true and the second false, the green EXIF
    // badge is there and the blue ICC badge is not.
    const QImage onlyExif = factory->createThumbnail2(&image, true, false);
    QVERIFY(colourAt(onlyExif, 0, 127) != QColor(Qt::blue));
    QCOMPARE(colourAt(onlyExif, 127, 127), QColor(Qt::green));
}

void TestUiFactory::thumbnailSizesFromTheConfiguration()
{
    // The element is put in by hand because its values are attributes, while withSetting() can
    // write an element text only.
    QString xml = KpTestInstallation::fixtureConfig();
    xml.replace(QStringLiteral("</applicationConfig>"),
                QStringLiteral("<thumbnail width=\"100\" height=\"80\" frame=\"4\"/></applicationConfig>"));
    inst->useConfig(xml);
    makeFactory();
    QCOMPARE(factory->thumbWidth(), 100);
    QCOMPARE(factory->thumbHeight(), 80);
    QCOMPARE(factory->thumbFrame(), 4);
    // The frame counts twice in each direction: 100 + 2 * 4 = 108 and 80 + 2 * 4 = 88.
    QCOMPARE(KpOfflineClientFactory::thumbnailBackground.size(), QSize(108, 88));
    // createThumbnail scales a large picture smoothly into the thumbnail area.
    QImage large(400, 100, QImage::Format_ARGB32);
    // A picture of 400 x 100 shrinks by the factor 4 to 100 x 25. Of the height of 80, 55 pixels
    // remain, and half of that rounded down is 27, so the picture takes rows 31 to 55.
    large.fill(Qt::red);
    const QImage thumb = factory->createThumbnail(&large);
    QCOMPARE(thumb.size(), QSize(108, 88));
    QCOMPARE(colourAt(thumb, 4, 44), QColor(Qt::red));  // 100 x 25 at (4, 4 + 27)
    QCOMPARE(colourAt(thumb, 103, 31), QColor(Qt::red));
    // Row 29 lies in the strip between the frame and the picture, where the background must still
    // show.
    QVERIFY(colourAt(thumb, 50, 29) != QColor(Qt::red));
}

void TestUiFactory::thumbSlider()
{
    makeFactory();
    // Created without a parent, so the test has to own and delete the slider.
    QScopedPointer<QSlider> slider(factory->createThumbSlider());
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), 32);
    QCOMPARE(slider->maximum(), 128);
    // The start value is the middle of the range: (32 + 128) / 2 = 80.
    QCOMPARE(slider->value(), 80);
    QCOMPARE(slider->minimumWidth(), 100);
    QCOMPARE(slider->maximumWidth(), 100);
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::cartLineGeometry_data()
{
    // "operation" is the name of a method that cartLineGeometry() looks up in its table; a name
    // without an entry there fails the row.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("maxItems");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    // The methods receive one of two kinds of size: that of the whole cart line, or that of an
    // icon, which comes back unchanged as the size of the rectangle.
    const QSize line(600, 70);
    const QSize icon(24, 20);
    QTest::newRow("thumbnail") << "thumbnailRect" << 1 << 99 << line << QRect(2, 2, 64, 70);
    QTest::newRow("copy") << "copyImageRect" << 1 << 99 << icon << QRect(120, 25, 24, 20);
    QTest::newRow("edit") << "editImageRect" << 1 << 99 << icon << QRect(89, 5, 24, 20);
    QTest::newRow("crop") << "cropImageRect" << 1 << 99 << icon << QRect(89, 25, 24, 20);
    QTest::newRow("trashcan") << "trashcanRect" << 1 << 99 << icon << QRect(120, 5, 24, 20);
    QTest::newRow("fun") << "funRect" << 1 << 99 << icon << QRect(89, 45, 24, 20);
    QTest::newRow("product name") << "productNameRect" << 1 << 99 << line << QRect(200, 2, 161, 25);
    // The expected height of 18 goes with a line of 71 pixels, one more than the other rows use.
    QTest::newRow("properties") << "productPropertiesRect" << 1 << 99 << QSize(600, 71) << QRect(200, 26, 146, 18);
    QTest::newRow("properties button") << "productPropertiesButtonRect" << 1 << 99 << icon << QRect(350, 26, 24, 20);
    QTest::newRow("aspect ratio") << "aspectRatioRect" << 1 << 99 << line << QRect(200, 43, 161, 25);
    QTest::newRow("amount up to 99") << "amountRect" << 1 << 99 << line << QRect(150, 5, 42, 25);
    // The configured maximum decides the width of the amount field: 42 pixels up to 99 and 47 from
    // 100. Both sides of the limit are tested.
    QTest::newRow("amount from 100") << "amountRect" << 1 << 100 << line << QRect(150, 5, 47, 25);
    QTest::newRow("quality") << "qualityRect" << 1 << 99 << line << QRect(72, 0, 10, 70);
    QTest::newRow("product info") << "productInfoRect" << 1 << 99 << icon << QRect(365, 5, 24, 20);
    // The two price columns must meet without a gap: 453 + 65 = 518, where the total starts, and
    // 518 + 80 = 598, two pixels before the end of the line.
    QTest::newRow("single price layout 1") << "singlePriceRect" << 1 << 99 << line << QRect(453, 5, 65, 26);
    QTest::newRow("price amount layout 1") << "priceAmountRect" << 1 << 99 << line << QRect(518, 5, 80, 26);
    // Layouts 2 and 3 have wider columns but the same right edge: 433 + 75 = 508 and 508 + 90 =
    // 598.
    QTest::newRow("single price layout 2") << "singlePriceRect" << 2 << 99 << line << QRect(433, 5, 75, 26);
    QTest::newRow("price amount layout 3") << "priceAmountRect" << 3 << 99 << line << QRect(508, 5, 90, 26);
    QTest::newRow("price amount layout 4") << "priceAmountRect" << 4 << 99 << line << QRect(518, 5, 80, 26);
}

void TestUiFactory::cartLineGeometry()
{
    QFETCH(QString, operation);
    QFETCH(int, layout);
    QFETCH(int, maxItems);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    QString xml = KpTestInstallation::fixtureConfig();
    xml = KpTestInstallation::withSetting(xml, "shoppingcartlayout", QString::number(layout));
    xml = KpTestInstallation::withSetting(xml, "max_number_of_items_shopping_cart",
                                          QString::number(maxItems));
    inst->useConfig(xml);
    // Comes after useConfig(), so that layout and item limit are in place before the factory
    // exists.
    makeFactory();
    using Op = QRect (KpOfflineClientFactory::*)(QSize);
        // Maps the names from the data rows to member functions of one common signature. It is
        // static, so it is built once and not for each row. A new geometry method needs an entry
        // here and a data row.
        static const QMap<QString, Op> ops = {
            {"thumbnailRect", &KpOfflineClientFactory::thumbnailRect},
            {"copyImageRect", &KpOfflineClientFactory::copyImageRect},
            {"editImageRect", &KpOfflineClientFactory::editImageRect},
            {"cropImageRect", &KpOfflineClientFactory::cropImageRect},
            {"trashcanRect", &KpOfflineClientFactory::trashcanRect},
            {"funRect", &KpOfflineClientFactory::funRect},
            {"productNameRect", &KpOfflineClientFactory::productNameRect},
            {"productPropertiesRect", &KpOfflineClientFactory::productPropertiesRect},
            {"productPropertiesButtonRect", &KpOfflineClientFactory::productPropertiesButtonRect},
            {"aspectRatioRect", &KpOfflineClientFactory::aspectRatioRect},
            {"amountRect", &KpOfflineClientFactory::amountRect},
            {"qualityRect", &KpOfflineClientFactory::qualityRect},
            {"productInfoRect", &KpOfflineClientFactory::productInfoRect},
            {"singlePriceRect", &KpOfflineClientFactory::singlePriceRect},
            {"priceAmountRect", &KpOfflineClientFactory::priceAmountRect},
        };
    // For an unknown name value() would return a null member pointer, and calling through that is
    // undefined, so the row stops here.
    QVERIFY(ops.contains(operation));
    QCOMPARE((factory->*ops.value(operation))(size), expected);
}

void TestUiFactory::wizardPageNumbers_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("page");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("47") << 47 << 4;
    QTest::newRow("59") << 59 << 5;
    // The other rows fit a page per ten ids: 47 gives 4 and 59 gives 5. This one shows that the
    // page does not grow beyond 5, as 80 would otherwise give 8.
    QTest::newRow("80") << 80 << 5;
}

void TestUiFactory::wizardPageNumbers()
{
    QFETCH(int, id);
    QFETCH(int, page);
    makeFactory();
    QCOMPARE(factory->wizardPagenumberForID(id), page);
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::progressDialog()
{
    makeFactory();
    // Declared before the dialogs and so destroyed after them. The other way round, the parent
    // would delete its children and the scoped pointers would then delete them a second time.
    QWidget parent;
    QScopedPointer<QProgressDialog> dialog(
        factory->createProgressDialog(QStringLiteral("Copying"), 14, &parent, false));
    // Showing the dialog may take some turns of the event loop, so the check is repeated for a
    // while.
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->maximum(), 14);
    QCOMPARE(dialog->value(), 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Please wait"));
    QCOMPARE(dialog->labelText(), QStringLiteral("Copying"));
    QCOMPARE(dialog->parentWidget(), &parent);
    // The absence of any push button among the children is how the test recognises a dialog that
    // cannot be cancelled; the second dialog below must have one.
    QVERIFY(!dialog->findChild<QPushButton*>()); // no cancel button
    QCOMPARE(dialog->maximumSize(), QSize(300, 100));

    QScopedPointer<QProgressDialog> cancelable(
        factory->createProgressDialog(QStringLiteral("Loading"), 3, &parent, true));
    QPushButton* cancel = cancelable->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
}

// In this mode the dialog must still be created, since callers go on using it, but it may not
// appear at any point: not after creation, not after some events and not when its value changes.
void TestUiFactory::progressDialogHiddenInDaemonMode()
{
    makeFactory();
    // The flag lives in the settings object, which the installation drops in cleanup(), so it does
    // not carry over to other tests.
    KpConfig::instance()->setInDeamonMode(true);
    QWidget parent;
    QScopedPointer<QProgressDialog> dialog(
        factory->createProgressDialog(QStringLiteral("Working"), 5, &parent, true));
    QVERIFY(!dialog->isVisible());
    // Lets the event loop run, so that a delayed or queued show would have happened by now.
    QTest::qWait(20);
    QVERIFY(!dialog->isVisible());
    // A QProgressDialog can show itself from setValue() once the work seems to take long, hence
    // the third look at its visibility.
    dialog->setValue(3); // the caller uses it as any other
    QCOMPARE(dialog->value(), 3);
    QVERIFY(!dialog->isVisible());
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::platformFilter_data()
{
    // The names refer to style entries in the fixture configuration. An entry for Win alone is
    // passed over, while one that lists Mac as well as Win is used; an entry that names no
    // platform counts too.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("Win ignored") << "winOnly" << false;
    QTest::newRow("Mac,Win used") << "macWin" << true;
    QTest::newRow("Linux used") << "linuxOnly" << true;
    QTest::newRow("no platform used") << "splitter" << true;
    QTest::newRow("unknown name") << "nosuchwidget" << false;
}

void TestUiFactory::platformFilter()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    makeFactory();
    QCOMPARE(!factory->getWidgetStyle(name).isNull(), found);
    QWidget widget;
    const QPalette before = widget.palette();
    factory->configureWidgetColors(&widget, name);
    // A plain widget starts with this flag off, so it serves as a sign that a style was applied.
    // For names without a usable entry the palette must be unchanged as well.
    QCOMPARE(widget.autoFillBackground(), found);
    if (!found)
        QCOMPARE(widget.palette(), before);
}

// Goes through the kinds of widget that take a style in their own way. The colours and names come
// from the fixture configuration, the picture from the files the installation writes.
void TestUiFactory::stylesApplied()
{
    makeFactory();
    // Two entries of one name: by name the earlier one counts.
    QFrame splitter;
    // The entry found by name is the first one. setWidgetStyles() works through the entries in
    // turn instead and ends with the last, as stylesOfTheMainWindowsWidgets() shows with
    // "#0000ff".
    factory->configureWidgetColors(&splitter, QStringLiteral("splitter"));
    QCOMPARE(splitter.palette().color(QPalette::Active, splitter.backgroundRole()), QColor("#ff0000"));
    QCOMPARE(splitter.palette().color(QPalette::Inactive, QPalette::Base), QColor("#ff0000"));
    QVERIFY(splitter.autoFillBackground());

    // A push button gets the colour as its button colour.
    QPushButton button;
    factory->configureWidgetColors(&button, QStringLiteral("macWin"));
    QCOMPARE(button.palette().color(QPalette::Button), QColor("#020202"));

    // A graphics view colours its scene.
    QGraphicsScene scene;
    // The view does not own the scene. The scene is declared first and so outlives it.
    QGraphicsView view(&scene);
    factory->configureWidgetColors(&view, QStringLiteral("linuxOnly"));
    QCOMPARE(scene.backgroundBrush().color(), QColor("#030303"));

    // The foreground colour becomes a style sheet.
    QLabel caption;
    // The sheet sets combo boxes and line edits back to black, so the coloured text does not
    // spread into input fields inside the widget.
    factory->configureWidgetColors(&caption, QStringLiteral("caption"));
    QCOMPARE(caption.styleSheet(),
             QStringLiteral("QWidget {color: #123456}  QComboBox { color: black } QLineEdit { color: black }"));

    // A background picture from the resources; a scroll area's viewport turns transparent.
    QScrollArea area;
    factory->configureWidgetColors(&area, QStringLiteral("picture"));
    const QBrush brush = area.palette().brush(QPalette::Active, area.backgroundRole());
    QVERIFY(!brush.texture().isNull());
    // The installation fills back.png with exactly this colour, so the pixel proves that this file
    // was loaded and not just some texture set.
    QCOMPARE(brush.texture().toImage().pixelColor(1, 1), QColor(10, 200, 30));
    // An opaque viewport would cover the picture, which is set on the scroll area itself.
    QCOMPARE(area.viewport()->palette().color(area.viewport()->backgroundRole()).alpha(), 0);

    // A picture that does not load leaves the palette and warns.
    QWidget plain;
    const QPalette before = plain.palette();
    // Has to be announced before the call that triggers it. The test fails if the warning does not
    // come, so the message is checked and not merely silenced.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Konnte Hintergrundbild nicht laden: styles/none.png"));
    factory->configureWidgetColors(&plain, QStringLiteral("missingPicture"));
    QCOMPARE(plain.palette(), before);

    // A combo box gets the colour as base, window and button colour in every group.
    QComboBox combo;
    factory->configureWidgetColors(&combo, QStringLiteral("combo"));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
        QCOMPARE(combo.palette().color(group, QPalette::Base), QColor("#00ff00"));
        QCOMPARE(combo.palette().color(group, QPalette::Window), QColor("#00ff00"));
        QCOMPARE(combo.palette().color(group, QPalette::Button), QColor("#00ff00"));
    }

    // Null widgets are passed over.
    factory->configureWidgetColors(nullptr, QStringLiteral("splitter"));
}

void TestUiFactory::styledComboBoxKeepsItsColour_data()
{
    // The two kinds of combo box are drawn differently by widget styles, so white is tried for
    // both. Light yellow shows that the configured colour is used and not just any bright one.
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("colour");

    QTest::newRow("album selector, white") << false << "#ffffff";
    QTest::newRow("editable, white") << true << "#ffffff";
    QTest::newRow("editable, light yellow") << true << "#ffff80";
}

// A combo box named in the widget styles with a background colour and no "setPalette" is drawn
// in that colour, not black.
void TestUiFactory::styledComboBoxKeepsItsColour()
{
    QFETCH(bool, editable);
    QFETCH(QString, colour);
    makeFactory();
    // The style is given as an element made here, not looked up by name, so the result does not
    // depend on the entries in the fixture configuration.
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<widgetstyles><x name=\"selectalbumbox_left\" "
                                          "setPaletteBackgroundColor=\"%1\"/></widgetstyles>")
                               .arg(colour)));
    QComboBox combo;
    combo.setEditable(editable);
    combo.addItem(QStringLiteral("Holiday"));
    factory->configureWidgetColors(&combo, doc.documentElement().firstChildElement());
    // A fixed size makes the probe point below meaningful: y 13 is half the height, and x 100
    // should be past the short text and before the arrow.
    combo.resize(160, 26);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // Between the text and the arrow.
    const QColor shown = colourAt(combo.grab().toImage(), 100, 13);
    // Styles may shade a background, so each channel may be off by less than 40. Black still fails
    // clearly: it is 255 away from white, and 128 away in the blue channel of "#ffff80".
    const QColor wanted(colour);
    QVERIFY2(qAbs(shown.red() - wanted.red()) < 40 && qAbs(shown.green() - wanted.green()) < 40
                 && qAbs(shown.blue() - wanted.blue()) < 40,
             qPrintable(shown.name()));
}

// Some names in the style list fill fields of the factory instead of styling a widget by that
// name. They are available after setWidgetStyles() has run; before that the order-line colour is
// invalid.
void TestUiFactory::reservedStylesAndOrderLines()
{
    makeFactory();
    QVERIFY(!factory->orderlineColor(0).isValid()); // styles not read yet
    factory->setWidgetStyles();
    // "orderline" fills both, the later "orderlineOdd" replaces the odd style: even rows (the
    // first line is row 0) use the odd style.
    QCOMPARE(factory->orderlineColor(0), QColor("#222222"));
    QCOMPARE(factory->orderlineColor(2), QColor("#222222"));
    QCOMPARE(factory->orderlineColor(1), QColor("#111111"));
    QCOMPARE(factory->netWizard().attribute("topBackgroundColor"), QStringLiteral("#333333"));
    QCOMPARE(factory->imageDisplay().attribute("setPaletteBackgroundColor"), QStringLiteral("#444444"));
    // The cast gives the null pointer a wizard type for the call. Without a wizard the answer is
    // an empty string.
    QCOMPARE(factory->getWizardTopBackgroundColor(static_cast<QWizard*>(nullptr)), QString());

    QWidget display;
    factory->configureImageDisplayColors(&display);
    QCOMPARE(display.palette().color(display.backgroundRole()), QColor("#444444"));

    QWidget white;
    // As the name says, this concerns the active group, so that is the group checked.
    factory->makeActiveBaseColorWhite(&white);
    QCOMPARE(white.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

void TestUiFactory::configOfWidgetIgnoresThePlatform()
{
    makeFactory();
    QCOMPARE(factory->configOfWidget("tabstyle", "setPaletteForegroundColor"), QStringLiteral("#555555"));
    // Of the two "splitter" entries the first one answers here too.
    QCOMPARE(factory->configOfWidget("splitter", "setPaletteBackgroundColor"), QStringLiteral("#ff0000"));
    // A missing attribute and an unknown name both give an empty string, so a caller cannot tell
    // the two cases apart.
    QCOMPARE(factory->configOfWidget("splitter", "missing"), QString());
    QCOMPARE(factory->configOfWidget("nosuch", "setPaletteBackgroundColor"), QString());
}

// Builds a small main window whose children carry the object names used in the style list, then
// lets setWidgetStyles() find them. Names, nesting and the global window pointer must be ready
// before that call.
void TestUiFactory::stylesOfTheMainWindowsWidgets()
{
    makeFactory();
    {
        KpMainWindow window;
        // The factory takes the main window from this global pointer, both for finding the widgets
        // to style and as the default parent of dialogs. It points to a local object and is set to
        // null after the block.
        mainApplicationWindow = &window;
        QWidget* central = new QWidget(&window);
        window.setCentralWidget(central);
        QFrame* splitter = new QFrame(central);
        splitter->setObjectName("splitter");
        QWidget* winOnly = new QWidget(central);
        winOnly->setObjectName("winOnly");
        // The extra widget in between puts this one a level deeper, so the search has to go beyond
        // the direct children of the central widget.
        QWidget* display = new QWidget(new QWidget(central));
        display->setObjectName("imagedisplay");
        QWidget* wizard = new QWidget(central);
        wizard->setObjectName("netWizard");

        factory->setWidgetStyles();
        // Every entry of a name styles the widget in turn: the later splitter entry wins.
        QCOMPARE(splitter->palette().color(splitter->backgroundRole()), QColor("#0000ff"));
        QVERIFY(splitter->autoFillBackground());
        QVERIFY(!winOnly->autoFillBackground()); // Win entries do not count here
        QCOMPARE(display->palette().color(display->backgroundRole()), QColor("#444444"));
        QVERIFY(!wizard->autoFillBackground()); // reserved names style no widget

        // Progress dialogs and the splash screen belong to the main window by default.
        QScopedPointer<QProgressDialog> progress(
            factory->createProgressDialog(QStringLiteral("Copying"), 2));
        QCOMPARE(progress->parentWidget(), &window);
        // The splash is a child of the window and goes away with it at the end of the block, so
        // the test does not delete it. The progress dialog above is released by its scoped pointer
        // before the window is destroyed.
        QPointer<QDialog> splash = factory->createSplashScreen();
        QCOMPARE(splash->parentWidget(), &window);
    }
    mainApplicationWindow = nullptr;
}

// ---------------------------------------------------------------------------------------------

void TestUiFactory::buttonsAndTheirIconCache()
{
    // The icon cache is static and was emptied in init(), so the entries counted below come from
    // this test.
    makeFactory();
    QWidget parent;
    QPushButton* first = factory->createButton("Print", &parent, "print_button", false);
    // Without an icon of that name the factory falls back to a plain button that carries the text.
    QVERIFY(qobject_cast<KpPlainPushButton*>(first));
    QCOMPARE(first->objectName(), QStringLiteral("print_button"));
    QCOMPARE(first->toolTip(), QStringLiteral("Print"));
    QCOMPARE(first->text(), QStringLiteral("Print"));
    QCOMPARE(first->parentWidget(), &parent);
    // The missing icon is remembered (null) under name "/" plug-in.
    QVERIFY(KpOfflineClientFactory::centralIconSetList.contains("print_button/"));
    QCOMPARE(KpOfflineClientFactory::centralIconSetList.value("print_button/"), nullptr);
    // Taken after the first button. The next call has the same name and plug-in and must find the
    // remembered miss; the one after it names another plug-in and adds the single new entry that
    // the comparison expects.
    const int cached = KpOfflineClientFactory::centralIconSetList.size();
    factory->createButton("Print", &parent, "print_button", false);
    factory->createButton("Print", &parent, "print_button", false, "Kpfun");
    QCOMPARE(KpOfflineClientFactory::centralIconSetList.size(), cached + 1);
    QVERIFY(KpOfflineClientFactory::centralIconSetList.contains("print_button/Kpfun"));

    // A cached icon set gives an icon button with the black tool-tip style.
    static QIcon icon(QPixmap(16, 16));
    // Placed in the cache under the key that createButton() builds for an empty plug-in name, so
    // no icon file is needed to reach the branch for icon buttons.
    KpOfflineClientFactory::centralIconSetList.insert("cart_button/", new QIcon(icon));
    QPushButton* iconButton = factory->createButton("Cart", &parent, "cart_button", false);
    QVERIFY(qobject_cast<KpPushButton*>(iconButton));
    QCOMPARE(iconButton->styleSheet(), QStringLiteral("QToolTip { color: black; }"));
    QCOMPARE(iconButton->toolTip(), QStringLiteral("Cart"));
}

void TestUiFactory::createTag()
{
    makeFactory();
    QFont font;
    // An empty text gives a null pointer, not an empty picture, so callers have to check the
    // result.
    QVERIFY(!factory->createTag(QString(), font, Qt::black, 40, 20));
    QScopedPointer<QPixmap> tag(factory->createTag("12", font, Qt::black, 40, 30));
    QVERIFY(tag);
    // The picture has the size that was asked for, whatever space the text takes.
    QCOMPARE(tag->size(), QSize(40, 30));
    const QImage image = tag->toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // Which pixels the digits cover depends on the fonts of the machine. The test therefore looks
    // for one pixel that is not fully transparent and stops both loops when it has found it.
    bool painted = false;
    for (int y = 0; y < image.height() && !painted; ++y)
        for (int x = 0; x < image.width() && !painted; ++x)
            painted = image.pixelColor(x, y).alpha() > 0;
    QVERIFY(painted);
}

// Follows the life of the splash: created and known to the factory, shown, dismissed with its
// button, closed and deleted. With the check box left alone, the launch counter must not change.
void TestUiFactory::splashShownAndClosed()
{
    makeFactory();
    KpConfig::instance();
    // The dialog deletes itself after closing, so a guarded pointer is used, which becomes null at
    // that moment instead of dangling.
    QPointer<QDialog> splash = factory->createSplashScreen();
    QVERIFY(splash);
    QCOMPARE(factory->splashDialog(), splash.data());
    QCOMPARE(splash->objectName(), QStringLiteral("splashScreen"));
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash->testAttribute(Qt::WA_DeleteOnClose));
    // The child widgets are found by object name, so these names must stay in step with
    // createSplashScreen().
    QCheckBox* dontShow = splash->findChild<QCheckBox*>("dontshowagain");
    QVERIFY(dontShow);
    QCOMPARE(dontShow->text(), QStringLiteral("Don't show again"));
    QPushButton* okay = splash->findChild<QPushButton*>("okay_splash");
    QVERIFY(okay);

    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    const int launches = KpConfig::instance()->numberOfProgramLaunches();
    QTest::mouseClick(okay, Qt::LeftButton);
    QVERIFY(!splash->isVisible());
    QCOMPARE(KpConfig::instance()->numberOfProgramLaunches(), launches);
    splash->close();
    // Deletion on close is deferred to the event loop, so the pointer does not turn null at once.
    QTRY_VERIFY(splash.isNull());
    factory->hideSplashScreen(); // a deleted splash is passed over
}

void TestUiFactory::splashDontShowAgain()
{
    makeFactory();
    KpConfig* settings = KpConfig::instance();
    // A known start value, so that the sum checked below is fixed.
    settings->setNumberOfProgramLaunches(1);
    QDialog* splash = factory->createSplashScreen();
    splash->show();
    splash->findChild<QCheckBox*>("dontshowagain")->setChecked(true);
    QTest::mouseClick(splash->findChild<QPushButton*>("okay_splash"), Qt::LeftButton);
    QVERIFY(!splash->isVisible());
    // With a limit of 3 the launches 1 to 3 show the splash. A counter of 4 is already past that,
    // so later launches stay without it.
    QCOMPARE(settings->numberOfProgramLaunches(), 4); // 1 + the limit 3, and saved
    // Drops the settings object, so the next instance() has to read the counter from the store.
    // This is what proves that it was saved.
    KpTestInstallation::forgetSettings();
    QCOMPARE(KpConfig::instance()->numberOfProgramLaunches(), 4);
    // The click has hidden the dialog but not destroyed it yet, so the test removes it here.
    delete splash;
}

// Simulates four program starts. The counter must rise with each of them, while the splash may
// appear in the first three only.
void TestUiFactory::launchSplashCountsAndShowsUpToTheLimit()
{
    makeFactory();
    KpConfig* settings = KpConfig::instance();
    int shown = 0;
    for (int launch = 1; launch <= 4; ++launch) {
        bool seen = false;
        // Queued before the launch, so it fires once events are processed, either inside
        // launchSplashScreen() or in the call after it. It refers to variables of this round and
        // so must have run before the round ends.
        QTimer::singleShot(0, this, [&] {
            QDialog* splash = factory->splashDialog();
            if (splash && splash->isVisible()) {
                seen = true;
                // Dismisses the splash as a user would, so that a launch that waits for it can
                // return.
                QTest::mouseClick(splash->findChild<QPushButton*>("okay_splash"), Qt::LeftButton);
            }
        });
        factory->launchSplashScreen();
        QCoreApplication::processEvents();
        QCOMPARE(settings->numberOfProgramLaunches(), launch);
        if (seen)
            ++shown;
        // Leaves no splash for the next round, where a stale one could be taken for a new one. In
        // the fourth round the pointer is null and the delete does nothing.
        delete factory->splashDialog();
    }
    QCOMPARE(shown, 3);

    // An empty limit never shows it, and the counter still rises.
    inst->useConfig(KpTestInstallation::withSetting(KpTestInstallation::fixtureConfig(),
                                                    "splashscreenlaunches", ""));
    // With the counter back at 0 the earlier limit of 3 would allow the splash again, so its
    // absence must come from the empty limit. The factory is not rebuilt, so the limit has to be
    // read at launch.
    settings->setNumberOfProgramLaunches(0);
    factory->launchSplashScreen();
    QCOMPARE(settings->numberOfProgramLaunches(), 1);
    QVERIFY(!factory->splashDialog());
}

// The result depends on the screen of the machine, so the test works out the expected case itself.
// A screen of 800 x 600 must give a maximised window; one of 1920 x 1080 with enough free space
// gives 1024 x 725.
void TestUiFactory::smallScreenMaximisesTheMainWindow()
{
    makeFactory();
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QMainWindow window;
    factory->setFullScreen(&window);
    factory->setMainwindowSize(&window);
    // The choice is made by the full screen size, while the window size below is limited by the
    // available area, which leaves out panels and docks.
    const QRect desktop = screen->geometry();
    // Either side is enough: 1280 x 700 counts as small because of its height, although it is wide
    // enough.
    if (desktop.width() <= 1000 || desktop.height() <= 700) {
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    } else {
        // Each side is limited separately, so an available area of 1280 x 690 gives a window of
        // 1024 x 690.
        QCOMPARE(window.size(), screen->availableGeometry().size().boundedTo(QSize(1024, 725)));
    }
}

// Creates the application object that qApp refers to and runs the private slots as tests. The
// include after it is needed because the classes with Q_OBJECT are declared in this source file
// and not in a header.
QTEST_MAIN(TestUiFactory)
#include "tst_uifactory.moc"
