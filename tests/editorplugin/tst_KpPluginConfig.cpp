// The editor's configuration read from variants of default.xml and optimize.xml, and its two
// user settings.

#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include "KpEditorTestSupport.h"
#include "KpExif.h"
#include "KpFullDisc.h"
#include "KpPluginConfig.h"

using namespace fun_040904;

// Checks the plug-in configuration by feeding it small XML files and comparing what its accessors
// answer. Each data row gets a new host from init(); useConfig() then writes default.xml into that
// host's resource tree and resets the configuration, so that the next instance() answers from the
// new file. The order is therefore write, reset, ask. The user settings go through
// default-constructed QSettings objects, a store shared by all the tests, which is why it is
// emptied before and after each row. The data functions hold the rules for defaults, blanks, case
// and bad values, and the test functions apply them.
class TestPluginConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void missingFileGivesDefaults();
    void layoutMode_data();
    void layoutMode();
    void dropActionsAndVersion();
    void settingOnAFullDiscIsTold_data();
    void settingOnAFullDiscIsTold();
    void downloads_data();
    void downloads();
    void optimizeHits();

private:
    void useConfig(const QString& elements);
    // Owned by this class: made in init() and deleted in cleanup(), so it lives for one data row
    // and nothing set on it reaches the next.
    KpEditorHost* m_env = nullptr;
};

void TestPluginConfig::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A default-constructed QSettings takes its location from the application's names, so this has
    // to be set before init() clears the settings for the first time.
    QCoreApplication::setOrganizationName("KpEditorTests");
}

void TestPluginConfig::init()
{
    m_env = new KpEditorHost();
    // Cleared here as well as in cleanup(), because a run that broke off may have left values
    // behind, and a stored setting would win over the XML under test.
    QSettings().clear();
}

void TestPluginConfig::cleanup()
{
    QSettings().clear();
    delete m_env;
}

// Takes only the child elements and puts the root element around them; an empty string thus gives
// a well-formed file with no settings, which is how the rows test defaults.
void TestPluginConfig::useConfig(const QString& elements)
{
    QVERIFY(m_env->tree.writeResource("config/default.xml",
                                      ("<applicationConfig>" + elements + "</applicationConfig>")
                                          .toUtf8()));
    // Has to follow the write: otherwise values read from an earlier file could answer for this
    // one.
    KpPluginConfig::reset();
}

// accessor name -> answer as text, for one default.xml.
void TestPluginConfig::keys_data()
{
    // Expected answers are text: booleans and enum values appear as numbers ("1", "0"), colours as
    // hexadecimal with the alpha byte first.
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("expected");

    // Blanks around the word and its case do not matter, but the next row shows that "yes" does
    // not count as true for this element.
    QTest::newRow("use_textbox TRUE with blanks") << "<use_textbox> TRUE </use_textbox>"
                                                  << "useTextBox" << "1";
    QTest::newRow("use_textbox yes") << "<use_textbox>yes</use_textbox>" << "useTextBox" << "0";
    QTest::newRow("use_textbox convertable") << "<use_textbox>convertable</use_textbox>"
                                             << "canConvertToTextBox" << "1";
    // Unlike use_textbox, this element does accept "yes".
    QTest::newRow("findBool yes") << "<adjust_imageboxes_to_printrects>yes</adjust_imageboxes_to_printrects>"
                                  << "adjustImageBoxesToPrintRects" << "1";
    // The two abort switches have opposite defaults: without an element, a null image aborts the
    // order (1), while a structure mismatch does not (0, below).
    QTest::newRow("null image abort missing") << "" << "nullImage" << "1";
    QTest::newRow("null image abort False")
        << "<abort_order_on_null_image_in_order_file>False</abort_order_on_null_image_in_order_file>"
        << "nullImage" << "0";
    QTest::newRow("structure mismatch default") << "" << "structure" << "0";
    QTest::newRow("structure mismatch true")
        << "<abort_order_on_structure_mismatch> True</abort_order_on_structure_mismatch>"
        << "structure" << "1";
    // Six digits carry no alpha, so the colour becomes opaque: 00FF00 reads as ff00ff00. With
    // eight digits the first pair is the alpha, as the 80 in the next row.
    QTest::newRow("colour six digits") << R"(<itemselection_colors><img color="00FF00"/></itemselection_colors>)"
                                       << "colour" << "ff00ff00";
    QTest::newRow("colour eight digits") << R"(<itemselection_colors><img color="8000FF00"/></itemselection_colors>)"
                                         << "colour" << "8000ff00";
    // The short form is not expanded. Like text that is not hexadecimal, it yields the fallback
    // that keys() passes in, 0x12, 0x34, 0x56, hence ff123456.
    QTest::newRow("colour three digits") << R"(<itemselection_colors><img color="0F0"/></itemselection_colors>)"
                                         << "colour" << "ff123456";
    QTest::newRow("colour not hex") << R"(<itemselection_colors><img color="GGGGGG"/></itemselection_colors>)"
                                    << "colour" << "ff123456";
    // Width and height are judged separately: the 0 is replaced by the default 110, while the
    // given height of 90 stays.
    QTest::newRow("thumb width 0") << R"(<thumb_size width="0" height="90"/>)" << "thumbSize"
                                   << "110x90";
    QTest::newRow("thumb size missing") << "" << "thumbSize" << "110x80";
    // Blank text counts as not given and yields the default 0.12, whereas text that is no number,
    // in the next row, yields 0.
    QTest::newRow("bytes per pixel blank") << "<minimum_bytes_per_pixel_in_order_pdf>  </minimum_bytes_per_pixel_in_order_pdf>"
                                           << "bytesPerPixel" << "0.12";
    QTest::newRow("bytes per pixel abc") << "<minimum_bytes_per_pixel_in_order_pdf>abc</minimum_bytes_per_pixel_in_order_pdf>"
                                         << "bytesPerPixel" << "0";
    QTest::newRow("bytes per pixel") << "<minimum_bytes_per_pixel_in_order_pdf>0.5</minimum_bytes_per_pixel_in_order_pdf>"
                                     << "bytesPerPixel" << "0.5";
    QTest::newRow("page numbering family default") << "" << "family" << "Times";
    QTest::newRow("page numbering size not a number")
        << "<page_numbering_font_size>big</page_numbering_font_size>" << "fontSize" << "0";
    QTest::newRow("thumbs on top") << "<thumblayout>ThumbsOnTop</thumblayout>" << "thumbLayout" << "1";
    QTest::newRow("edit button off") << "<edit_button> OFF</edit_button>" << "editButton" << "0";
    QTest::newRow("resource adds default") << "" << "resourceAdds" << "1";
    // No element is involved: keys() sets the flag on the host for this accessor.
    QTest::newRow("debug from the host") << "" << "debugGodmode" << "1";
    // The style is found by its name attribute and not by position: the match is the second
    // element, and keys() reads its x attribute.
    QTest::newRow("widget style") << R"(<widgetstyles><s name="a"/><s name="layoutwidget" x="1"/></widgetstyles>)"
                                  << "widgetStyle" << "1";
    // Bold shows up as font weight 700, and size as the point size.
    QTest::newRow("default font") << R"(<default_font font="Arial" bold="true" size="9"/>)"
                                  << "defaultFont" << "Arial,700,9";
}

void TestPluginConfig::keys()
{
    QFETCH(QString, elements);
    QFETCH(QString, accessor);
    QFETCH(QString, expected);
    useConfig(elements);
    KpPluginConfig* c = KpPluginConfig::instance();
    QString answer;
    if (accessor == "useTextBox")
        answer = QString::number(c->useTextBox());
    else if (accessor == "canConvertToTextBox")
        answer = QString::number(c->canConvertToTextBox());
    else if (accessor == "adjustImageBoxesToPrintRects")
        answer = QString::number(c->adjustImageBoxesToPrintRects());
    else if (accessor == "nullImage")
        answer = QString::number(c->exceptionOnNullImageInOrderFileCreation());
    else if (accessor == "structure")
        answer = QString::number(c->abortOrderOnStructureMismatch());
    else if (accessor == "colour")
        answer = QString::number(c->selectionRectColor("img", QColor(0x12, 0x34, 0x56)).rgba(), 16);
    else if (accessor == "thumbSize")
        answer = QString("%1x%2").arg(c->thumbSize().width()).arg(c->thumbSize().height());
    else if (accessor == "bytesPerPixel")
        answer = QString::number(c->minimumBytesPerPixelInOrderPdf());
    else if (accessor == "family")
        answer = c->pageNumberingFontFamily();
    else if (accessor == "fontSize")
        answer = QString::number(c->pageNumberingFontSize());
    else if (accessor == "thumbLayout")
        answer = QString::number(c->thumbLayout());
    else if (accessor == "editButton")
        answer = QString::number(c->editButton());
    else if (accessor == "resourceAdds")
        answer = QString::number(c->hasResourceAddsInToolBar());
    else if (accessor == "debugGodmode") {
        // Set after the instance was fetched, so debug() has to follow the host's flag without
        // another reset.
        m_env->host.godmode = true;
        answer = QString::number(c->debug());
    } else if (accessor == "widgetStyle")
        answer = c->widgetStyle("layoutwidget").attribute("x");
    else if (accessor == "defaultFont") {
        // The fallback differs from the row's element in family, weight and size, so the answer
        // Arial,700,9 can't come from it.
        const QFont f = c->defaultFont(QFont("Times", 12));
        answer = QString("%1,%2,%3").arg(f.family()).arg(f.weight()).arg(f.pointSizeF());
    } else
        QFAIL("unknown accessor");
    QCOMPARE(answer, expected);
}

void TestPluginConfig::missingFileGivesDefaults()
{
    // Both files are removed before the reset, so that the configuration can't load either of
    // them.
    QFile::remove(m_env->tree.resources("config/default.xml"));
    QFile::remove(m_env->tree.resources("config/optimize.xml"));
    // Has to be announced before the load. It is also a check: QtTest fails the test if the
    // announced message never comes.
    QTest::ignoreMessage(QtWarningMsg, "KpPluginConfig::loadConfigDom --- WARN Failed loading default.xml");
    KpPluginConfig::reset();
    KpPluginConfig* c = KpPluginConfig::instance();
    QVERIFY(c->exceptionOnNullImageInOrderFileCreation());
    QCOMPARE(c->thumbSize(), QSize(110, 80));
    QVERIFY(!c->hasOptimizeConfig());
    QCOMPARE(c->layoutMode(), KpPluginConfig::editable);
    // The float literal is widened on purpose: 0.939f differs from the double 0.939 by about 1e-8,
    // more than QCOMPARE tolerates between doubles.
    QCOMPARE(c->dpiCorrectionFactor(), double(0.939f));
}

void TestPluginConfig::layoutMode_data()
{
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("mode");
    QTest::newRow("default element") << "<layoutmode><default>fixed</default></layoutmode>" << "" << 2;
    QTest::newRow("stored wins") << "<layoutmode><default>fixed</default></layoutmode>" << "theme" << 3;
    // Stored names are matched by case: "Fixed" is not recognised and reads as 0, not as the mode
    // 1 that applies when nothing is stored.
    QTest::newRow("stored Fixed reads 0") << "" << "Fixed" << 0;
    QTest::newRow("nothing") << "" << "" << 1;
}

void TestPluginConfig::layoutMode()
{
    QFETCH(QString, elements);
    QFETCH(QString, stored);
    QFETCH(int, mode);
    useConfig(elements);
    // An empty column means that no key is written at all, which leaves the answer to the XML
    // element or the built-in default.
    if (!stored.isEmpty())
        QSettings().setValue("layoutmode", stored);
    QCOMPARE(int(KpPluginConfig::instance()->layoutMode()), mode);
    KpPluginConfig::instance()->setLayoutMode(KpPluginConfig::fixed);
    QCOMPARE(QSettings().value("layoutmode").toString(), QStringLiteral("fixed"));
    // The modes on offer are the same in every row: neither the default element nor a stored
    // "theme" changes the list.
    QCOMPARE(KpPluginConfig::instance()->layoutModes(),
             (QList<KpPluginConfig::LayoutMode>{KpPluginConfig::editable, KpPluginConfig::fixed}));
}

void TestPluginConfig::dropActionsAndVersion()
{
    KpPluginConfig* c = KpPluginConfig::instance();
    // With nothing stored the action is 1. Index 2 belongs to the key "backgrounds", as the lines
    // below show.
    QCOMPARE(c->defaultDropAction(2), 1);
    c->setDefaultDropAction(2, 5);
    QCOMPARE(QSettings().value("backgrounds").toInt(), 5);
    QCOMPARE(c->defaultDropAction(2), 5);
    QCOMPARE(c->version(), QStringLiteral("40900"));
    QCOMPARE(c->dateFormat(true), QStringLiteral("dd.MM.yyyy"));
    m_env->host.languageCode = "de";
    // The flag decides whether the year is included; the language is changed on the host after the
    // instance was fetched and still has to take effect.
    QCOMPARE(c->dateFormat(false), QStringLiteral("dd.MM."));
}

void TestPluginConfig::settingOnAFullDiscIsTold_data()
{
    QTest::addColumn<QString>("key");   // what the setting is stored under
    QTest::addColumn<QString>("value"); // as stored
    QTest::addColumn<bool>("chosen");   // chosen by the customer, or adjusted by the editor
    QTest::addColumn<QStringList>("boxes");
    // Box title and text, joined by "|" as boxTexts() records them.
    const QString told = QStringLiteral(
        "Setting not saved.|The setting could not be saved: there is not enough free disc space "
        "for the program's settings, or their file could not be written. The settings saved "
        "before are kept, and the editor starts with them next time. Please free some disc space "
        "and then choose the setting again.");
    QTest::newRow("layout mode") << "layoutmode" << "fixed" << true << QStringList{told};
    QTest::newRow("drop action chosen") << "backgrounds" << "5" << true << QStringList{told};
    // Same key and value as the row above, and the write fails just the same, but no box may
    // appear because the customer did not choose this change.
    QTest::newRow("drop action adjusted") << "backgrounds" << "5" << false << QStringList();
}

// The editor's settings live in the settings file the program keeps the customer's address in:
// a disc that takes only part of it keeps the file as it was, byte for byte, and the customer
// who changed a setting is told that it was not saved.
void TestPluginConfig::settingOnAFullDiscIsTold()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, chosen);
    QFETCH(QStringList, boxes);
    {
        // The inner block matters: the destructor writes the settings out, so the file is complete
        // before its bytes are read below. The 2000 characters stand for customer data that must
        // survive.
        QSettings settings;
        settings.setValue("Customer/street", QString(2000, QLatin1Char('x')));
    }
    const QString path = QSettings().fileName();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(before.size() > 2000);
    KpPluginConfig* config = KpPluginConfig::instance();
    // Returns what the setter reports, true when the setting was written. It is used twice, on the
    // full disc and then with room.
    const auto store = [&] {
        return key == "layoutmode" ? config->setLayoutMode(KpPluginConfig::fixed)
                                   : config->setDefaultDropAction(2, 5, chosen);
    };
    // Answers the message box for the test, which would otherwise wait for a user. The recorded
    // texts are cleared so that only boxes from this store are compared.
    KpEditorTestSupport::answerBoxes();
    KpEditorTestSupport::boxTexts().clear();
    // Starts as true so that the check for false below also proves that the setter ran and
    // reported the failure.
    bool stored = true;
    // The limit is the size of the present file, so the old content fits but the same content with
    // one more setting does not.
    QVERIFY(KpTestSupport::onAFullDisc(before.size(), [&] { stored = store(); }));
    KpEditorTestSupport::stopAnsweringBoxes();

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QCOMPARE(KpEditorTestSupport::boxTexts(), boxes);
    QVERIFY(!stored);
    // The settings file has to be alone in its folder: a failed write may leave no partial or
    // temporary file beside it.
    QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});

    // With room the same setting is written.
    QVERIFY(store());
    QCOMPARE(QSettings().value(key).toString(), value);
    QCOMPARE(QSettings().value("Customer/street").toString().size(), 2000);
}

void TestPluginConfig::downloads_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");
    // The three upper-case words in the path are replaced by the host's language, country and key
    // account: here en, DE and demolab.
    QTest::newRow("https with placeholders")
        << "https://lab.example/LANGUAGE/COUNTRY/KEYACCOUNT/masks.zip" << true
        << "https://lab.example/en/DE/demolab/masks.zip";
    QTest::newRow("plain http refused") << "http://lab.example/masks.zip" << false << "old";
    QTest::newRow("http to this machine") << "http://127.0.0.1:8080/masks.zip" << true
                                          << "http://127.0.0.1:8080/masks.zip";
    // An empty address is not accepted either, but it does overwrite the caller's string, whereas
    // a refused one leaves "old" in place.
    QTest::newRow("empty") << "" << false << "";
}

void TestPluginConfig::downloads()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    useConfig(QStringLiteral(R"(<downloads><masks url="%1" target="masks"/></downloads>)").arg(url));
    QString found = "old", target = "old";
    // The warning is announced only for the refused address; for the empty one none is expected,
    // and an announced message that never came would fail the test.
    if (!accepted && !url.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
    QCOMPARE(KpPluginConfig::instance()->downloads("masks", found, target), accepted);
    QCOMPARE(found, expected);
    QString none = "keep";
    // There is no frames element in the file, so the call reports false and leaves the caller's
    // strings untouched.
    QVERIFY(!KpPluginConfig::instance()->downloads("frames", none, none));
    QCOMPARE(none, QStringLiteral("keep"));
}

void TestPluginConfig::optimizeHits()
{
    // 0x010F and 271 are the same tag number in two notations. The last entry repeats the first
    // tag with a pattern that does not fit the picture, to show that it does not displace the
    // earlier hit.
    QVERIFY(m_env->tree.writeResource("config/optimize.xml", R"(<optimize><exif_entry_list>
        <exif_entry tag="0x010F">Canon</exif_entry>
        <exif_entry tag="271">Can.*</exif_entry>
        <exif_entry tag="0X010F">Canon</exif_entry>
        <exif_entry tag="0x0110">ExifEntryNotExisting</exif_entry>
        <exif_entry tag="0x010F">Nikon</exif_entry>
      </exif_entry_list></optimize>)"));
    KpPluginConfig::reset();
    // tryNew() hands over ownership and may return null, hence the check before use.
    std::unique_ptr<KpPLUGIN::KpExif> exif(KpPLUGIN::KpExif::tryNew());
    QVERIFY(exif);
    QVERIFY(exif->setContent(QStringLiteral(KP_FIXTURE_DIR "/images/exif_intel.jpg")));
    // Makes sure the fixture has the tag at all, so that a wrong picture is not mistaken for a
    // matching error.
    QVERIFY2(exif->matches(271, "ExifEntryExisting"), "the fixture has a camera make");
    // Hits are keyed by the tag as written in the file, so both notations appear, and the value is
    // the entry's pattern ("Can.*"), not the text found in the picture.
    const QHash<QString, QString> hits = KpPluginConfig::instance()->optimizeHits(*exif);
    QCOMPARE(hits.value("0x010F"), QStringLiteral("Canon"));
    QCOMPARE(hits.value("271"), QStringLiteral("Can.*"));
    // A capital X is read as a decimal tag (0): no hit.
    QVERIFY(!hits.contains("0X010F"));
    // The third hit is 0x0110: its entry asks for a tag that is absent, and that counts as a match
    // here.
    QCOMPARE(hits.size(), 3);
}

QTEST_MAIN(TestPluginConfig)
#include "tst_KpPluginConfig.moc"
