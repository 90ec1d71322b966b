// The common form widgets: the legal/illegal mark, line edits with their checker, the birthday
// editor, the month and year editor, the store list and store-choice form, and the choice
// between online and CD orders.

#include "PanelsFixture.h"

#include "KpBirthdayEdit.h"
#include "KpCDOrNetComboBox.h"
#include "KpCheckBox.h"
#include "KpConfig.h"
#include "KpLineEdit.h"
#include "KpOutletWidget.h"
#include "KpStoreComboBox.h"
#include "KpStoreList.h"
#include "KpValidUntilEdit.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds each form widget on its own, drives it through setters, properties and simulated
// keystrokes, and compares what it then shows. QtTest calls init() before and cleanup() after
// every row, so each row works with a fresh PanelsEnvironment. The _data functions name the
// columns that the test of the same name fetches with QFETCH. Tests that need stores call
// installStores() before they build a widget, because it writes the list file and then drops the
// shared KpStoreList. Checker records the texts a line edit passes on.
class Checker : public QObject
{
    Q_OBJECT
public:
    QStringList seen;
public slots:
    // The slot's name matters: lineEditChecker() expects a warning naming checkIntegrity when the
    // object given to KpLineEdit has no such slot.
    void checkIntegrity(const QString& text) { seen << text; }
};

// The search rows depend on these values: two postal codes match "1", two cities match "ber", and
// one city matches "Aach". A store is shown as postal code, city, name and street, as in "10115
// Berlin, Mitte, Hauptstr. 1"; the dealerID does not appear there.
const char* const stores =
    "<content lastchange=\"2024-05-02\">"
    "<store><city>Berlin</city><dealerID>1</dealerID><name>Mitte</name><street>Hauptstr. 1</street><zip>10115</zip></store>"
    "<store><city>Bernau</city><dealerID>2</dealerID><name>Nord</name><street>Ring 2</street><zip>16321</zip></store>"
    "<store><city>Hamburg</city><dealerID>3</dealerID><name>Hafen</name><street>Kai 3</street><zip>20095</zip></store>"
    "<store><city>Aachen</city><dealerID>4</dealerID><name>Dom</name><street>Markt 4</street><zip>52062</zip></store>"
    "</content>";

// Keeps the order of the rows, so a comparison with the result checks the sorting of the list as
// well as its contents.
QStringList items(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

} // namespace

class TestFormWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void legalMark_data();
    void legalMark();
    void sameMarkLeavesTheStyleAlone();
    void lineEditChecker();
    void birthdayText_data();
    void birthdayText();
    void birthdayFieldValidators();
    void validUntilValues_data();
    void validUntilValues();
    void validUntilText_data();
    void validUntilText();
    void storeSearch_data();
    void storeSearch();
    void savedStore_data();
    void savedStore();
    void storeChoiceForm();
    void cdOrNet();

private:
    void installStores();
    PanelsEnvironment* env = nullptr;
};

void TestFormWidgets::init()
{
    env = new PanelsEnvironment();
}

// Runs after failed rows too, which is why tests leave these steps to it. Without the reset, a
// store list filled from one row's file could serve the next row.
void TestFormWidgets::cleanup()
{
    KpStoreList::resetInstance();
    delete env;
    env = nullptr;
}

// The file is written first and the instance dropped second, so the next use of KpStoreList starts
// with the new file in place.
void TestFormWidgets::installStores()
{
    PanelsEnvironment::writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("dealerlist.xml")), stores);
    KpStoreList::resetInstance();
}

// Each row says which of the two style sheets exist and what a widget marked illegal must then
// carry. With neither, the widget keeps the sheet it had, hence "keep".
void TestFormWidgets::legalMark_data()
{
    QTest::addColumn<bool>("common");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("style");
    QTest::newRow("both sheets") << true << true << "A {} B {}";
    QTest::newRow("common sheet only") << true << false << "A {}";
    QTest::newRow("system sheet only") << false << true << "B {}";
    QTest::newRow("no sheet") << false << false << "keep";
}

void TestFormWidgets::legalMark()
{
    QFETCH(bool, common);
    QFETCH(bool, system);
    QFETCH(QString, style);
    // The sheets have to be there before the mark changes, since setLegal(false) is what brings
    // them into the widget.
    if (common)
        env->writeResource(QStringLiteral("config/style.css"), "A {}");
    if (system)
        env->writeResource(QStringLiteral("config/style_mac.css"), "B {}");

    KpLineEdit edit;
    KpCheckBox box(QStringLiteral("Agree"));
    QVERIFY(edit.isLegal());
    QVERIFY(box.property("myLegal").toBool());
    // A sheet of its own lets the row without files tell "left alone" from "emptied"; in the other
    // rows it must be replaced, not extended.
    edit.setStyleSheet(QStringLiteral("keep"));
    box.setStyleSheet(QStringLiteral("keep"));
    edit.setLegal(false);
    // The check box is marked through its myLegal property and the line edit through its setter;
    // both ways must lead to the same style.
    box.setProperty("myLegal", false);
    QVERIFY(!edit.isLegal());
    QVERIFY(!box.isLegal());
    // The sheets follow one another; line breaks do not matter.
    QCOMPARE(edit.styleSheet().simplified(), style);
    QCOMPARE(box.styleSheet().simplified(), style);
}

void TestFormWidgets::sameMarkLeavesTheStyleAlone()
{
    env->writeResource(QStringLiteral("config/style.css"), "A {}");
    KpLineEdit edit;
    edit.setStyleSheet(QStringLiteral("mine"));
    // A new edit is already legal, so this call changes nothing and must not touch the style,
    // although a style sheet is available.
    edit.setLegal(true);
    QCOMPARE(edit.styleSheet(), QStringLiteral("mine"));
    KpBirthdayEdit birthday(nullptr, QStringLiteral("Birthday"));
    // One call on the birthday editor has to reach its three separate fields.
    birthday.setLegal(false);
    QVERIFY(!birthday.dayField()->isLegal());
    QVERIFY(!birthday.monthField()->isLegal());
    QVERIFY(!birthday.yearField()->isLegal());
}

void TestFormWidgets::lineEditChecker()
{
    Checker checker;
    KpLineEdit edit(QStringLiteral("start"), nullptr, "nameEdit", &checker);
    QCOMPARE(edit.objectName(), QStringLiteral("nameEdit"));
    QCOMPARE(edit.text(), QStringLiteral("start"));
    QVERIFY(!edit.acceptDrops());
    // Only this change may reach the checker: the initial "start" must not be reported, or the
    // list would hold two texts.
    edit.setText(QStringLiteral("Anna"));
    QCOMPARE(checker.seen, QStringList{"Anna"});

    // An object without the checker's slot is not connected (and says so).
    QObject plain;
    // Must come before the constructor that warns. QtTest also fails the test if the announced
    // message does not appear, so this line proves the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("checkIntegrity"));
    KpLineEdit other(nullptr, "other", &plain);
    other.setText(QStringLiteral("x"));

    edit.setLineEditCharWidth(7);
    // Room for seven digits plus 12 pixels: with a digit 8 pixels wide that is 7 * 8 + 12 = 68.
    // Minimum and maximum are both set to it, which fixes the width.
    const int width = edit.fontMetrics().horizontalAdvance(QLatin1Char('9')) * 7 + 12;
    QCOMPARE(edit.minimumWidth(), width);
    QCOMPARE(edit.maximumWidth(), width);

    // An empty argument leaves the text alone, while any other text empties the edit and is not
    // taken over. An edit that has just been emptied and passes on its own empty text therefore
    // clears nothing in turn.
    edit.specialClear(QString());
    QCOMPARE(edit.text(), QStringLiteral("Anna"));
    edit.specialClear(QStringLiteral("typed elsewhere"));
    QCOMPARE(edit.text(), QString());
}

// The text is split at the dots. If one of the three parts is empty, all fields stay empty, so
// "01..1970" does not leave a half-filled date; parts after the third are dropped. Nothing is
// converted to a number, which keeps "01" as it is and lets "DD" through.
void TestFormWidgets::birthdayText_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("text");
    QTest::newRow("full date") << "1.2.1970" << QStringList{"1", "2", "1970"} << "1.2.1970";
    QTest::newRow("leading zeros kept") << "01.02.1970" << QStringList{"01", "02", "1970"} << "01.02.1970";
    QTest::newRow("empty") << "" << QStringList{"", "", ""} << "";
    QTest::newRow("a part missing") << "01..1970" << QStringList{"", "", ""} << "";
    QTest::newRow("placeholder text") << "DD.MM.YYYY" << QStringList{"DD", "MM", "YYYY"} << "DD.MM.YYYY";
    QTest::newRow("more parts") << "3.4.1980.5" << QStringList{"3", "4", "1980"} << "3.4.1980";
}

void TestFormWidgets::birthdayText()
{
    QFETCH(QString, given);
    QFETCH(QStringList, fields);
    QFETCH(QString, text);
    KpBirthdayEdit edit(nullptr, QStringLiteral("Birthday"));
    QCOMPARE(edit.objectName(), QStringLiteral("birthdayEdit"));
    edit.setText(given);
    // The extra parentheses keep the commas of the list from being read as separate arguments of
    // the QCOMPARE macro.
    QCOMPARE((QStringList{edit.dayField()->text(), edit.monthField()->text(), edit.yearField()->text()}),
             fields);
    // With all fields empty the joined text must be empty too, not the two bare dots.
    QCOMPARE(edit.text(), text);
    // Empty fields show what belongs there.
    QCOMPARE(edit.dayField()->placeholderText(), QStringLiteral("DD"));
    QCOMPARE(edit.monthField()->placeholderText(), QStringLiteral("MM"));
    QCOMPARE(edit.yearField()->placeholderText(), QStringLiteral("YYYY"));
}

void TestFormWidgets::birthdayFieldValidators()
{
    // The escaped dots divide the pattern into day, month and year, and each field is checked
    // against its own part.
    QRegularExpressionValidator whole(QRegularExpression(
        QStringLiteral("(0?[1-9]|[12][0-9]|3[01])\\.(0?[1-9]|1[0-2])\\.(19|20)[0-9]{2}")));
    KpBirthdayEdit edit(nullptr, QStringLiteral("Birthday"), &whole);
    QSignalSpy changed(&edit, &KpBirthdayEdit::textChanged);

    // The "3" is accepted, but "32" fits neither [12][0-9] nor 3[01], so the second key is
    // refused. In the same way the month stops at "12" and the year at four digits.
    QTest::keyClicks(edit.dayField(), QStringLiteral("32"));
    QCOMPARE(edit.dayField()->text(), QStringLiteral("3"));
    QTest::keyClicks(edit.monthField(), QStringLiteral("123"));
    QCOMPARE(edit.monthField()->text(), QStringLiteral("12"));
    QTest::keyClicks(edit.yearField(), QStringLiteral("19999"));
    QCOMPARE(edit.yearField()->text(), QStringLiteral("1999"));
    // The signal carries the whole date, not the field that changed. The refused last "9" altered
    // nothing, so the last signal still belongs to 1999.
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("3.12.1999"));

    // Text set by the program does not pass through the validators.
    edit.setText(QStringLiteral("45.13.1800"));
    QCOMPARE(edit.text(), QStringLiteral("45.13.1800"));

    // A pattern without three parts gives the fields no validators.
    QRegularExpressionValidator loose(QRegularExpression(QStringLiteral("[0-9]+")));
    KpBirthdayEdit plain(nullptr, QStringLiteral("Birthday"), &loose);
    QVERIFY(!plain.dayField()->validator());
    // The loose pattern allows digits only, so letters getting through show that it was not
    // applied to the field as a whole.
    QTest::keyClicks(plain.dayField(), QStringLiteral("ab"));
    QCOMPARE(plain.dayField()->text(), QStringLiteral("ab"));
}

// The regular list runs from the current year over 20 years, base to base + 19. A month outside 1
// to 12 becomes 1 and a year of 0 becomes the current one, but a year just outside the list is
// kept: if base is 2030, the list ends at 2049 and 2050 is still shown.
void TestFormWidgets::validUntilValues_data()
{
    const int base = QDate::currentDate().year();
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << 0 << QStringLiteral("1/%1").arg(base);
    QTest::newRow("March of next year") << 3 << base + 1 << QStringLiteral("3/%1").arg(base + 1);
    QTest::newRow("month 13") << 13 << base << QStringLiteral("1/%1").arg(base);
    QTest::newRow("year before the list") << 5 << base - 1 << QStringLiteral("5/%1").arg(base - 1);
    QTest::newRow("last year of the list") << 12 << base + 19 << QStringLiteral("12/%1").arg(base + 19);
    QTest::newRow("year after the list") << 12 << base + 20 << QStringLiteral("12/%1").arg(base + 20);
}

void TestFormWidgets::validUntilValues()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, text);
    KpValidUntilEdit edit(nullptr, "validUntil", month, year);
    QCOMPARE(edit.objectName(), QStringLiteral("validUntil"));
    QCOMPARE(edit.text(), text);
    // The expected text is cut at the slash, so "3/2031" must give month 3 and year 2031.
    QCOMPARE(edit.month(), text.section('/', 0, 0).toInt());
    QCOMPARE(edit.year(), text.section('/', 1, 1).toInt());
    const int base = edit.baseYear();
    QCOMPARE(edit.monthBox()->count(), 12);
    QCOMPARE(edit.monthBox()->itemText(0), QStringLiteral("1"));
    // Both ends of the regular range must be present even in the rows that bring a year from
    // outside it.
    QVERIFY(edit.yearBox()->findText(QString::number(base)) >= 0);
    QVERIFY(edit.yearBox()->findText(QString::number(base + 19)) >= 0);
    // The years stay in order.
    for (int i = 1; i < edit.yearBox()->count(); ++i)
        QVERIFY(edit.yearBox()->itemText(i - 1).toInt() < edit.yearBox()->itemText(i).toInt());
}

// The editor starts at month 7 and base + 2, so those values in an expected text mean "unchanged".
// Month and year are judged separately: "9/y" changes the month and keeps the year. Without
// exactly two parts nothing changes at all.
void TestFormWidgets::validUntilText_data()
{
    const int base = QDate::currentDate().year();
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("text");
    QTest::newRow("month and year") << QStringLiteral("3/%1").arg(base + 1) << QStringLiteral("3/%1").arg(base + 1);
    QTest::newRow("one part") << "13" << QStringLiteral("7/%1").arg(base + 2);
    QTest::newRow("month not a number") << QStringLiteral("x/%1").arg(base + 5) << QStringLiteral("7/%1").arg(base + 5);
    QTest::newRow("year not a number") << "9/y" << QStringLiteral("9/%1").arg(base + 2);
    QTest::newRow("three parts") << "1/2/3" << QStringLiteral("7/%1").arg(base + 2);
}

void TestFormWidgets::validUntilText()
{
    QFETCH(QString, given);
    QFETCH(QString, text);
    KpValidUntilEdit edit(nullptr, nullptr, 7, QDate::currentDate().year() + 2);
    QSignalSpy changed(&edit, &KpValidUntilEdit::textChanged);
    edit.setText(given);
    QCOMPARE(edit.text(), text);
    // Rows whose text stays the same need not signal, and last() must not be called on an empty
    // spy.
    if (text != QStringLiteral("7/%1").arg(QDate::currentDate().year() + 2))
        QCOMPARE(changed.last().at(0).toString(), text);
}

// The expected stores stand in file order here; storeSearch() sorts them before comparing. In "the
// city wins" the postal code "2" would find Hamburg, but Aachen is shown because the city alone
// decides.
void TestFormWidgets::storeSearch_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QStringList>("shown");
    const QString aachen = "52062 Aachen, Dom, Markt 4";
    const QString berlin = "10115 Berlin, Mitte, Hauptstr. 1";
    const QString bernau = "16321 Bernau, Nord, Ring 2";
    const QString hamburg = "20095 Hamburg, Hafen, Kai 3";
    QTest::newRow("nothing typed") << "" << "" << QStringList{berlin, bernau, hamburg, aachen};
    QTest::newRow("postal code") << "1" << "" << QStringList{berlin, bernau};
    QTest::newRow("city, any case") << "" << "BER" << QStringList{berlin, bernau};
    QTest::newRow("the city wins") << "2" << "Aach" << QStringList{aachen};
    QTest::newRow("no match") << "99" << "" << QStringList{"No store"};
}

void TestFormWidgets::storeSearch()
{
    QFETCH(QString, zip);
    QFETCH(QString, city);
    QFETCH(QStringList, shown);
    installStores();
    QLineEdit zipEdit;
    QLineEdit cityEdit;
    KpStoreComboBox list(false, nullptr, &zipEdit, &cityEdit, "storeBox");
    // The overload without parameters has to be named, because selectionChanged exists in more
    // than one form. The spy starts after construction, so the first filling is not counted.
    QSignalSpy changed(&list, qOverload<>(&KpStoreComboBox::selectionChanged));
    zipEdit.setText(zip);
    cityEdit.setText(city);
    list.updateStoreList();
    // Setting both edits and refilling the list may give one signal in total.
    QCOMPARE(changed.count(), 1);
    QStringList sortedShown = shown;
    // Each text begins with the postal code, so sorting by text gives 10115, 16321, 20095, 52062.
    if (shown.size() > 1)
        sortedShown.sort();
    QCOMPARE(items(list), sortedShown);

    // The placeholder can be seen, never chosen.
    if (shown == QStringList{"No store"}) {
        QVERIFY(!(list.item(0)->flags() & Qt::ItemIsSelectable));
        // Even as the current row, the placeholder must not count as a choice.
        list.setCurrentRow(0);
        QCOMPARE(list.chosenStore(), QString());
        // QCOMPARE treats a null and an empty QString as equal, so null needs a check of its own.
        QVERIFY(list.chosenStore().isNull());
    }
}

// The whole shown line is what gets saved and found again. A saved line without a match in the
// list selects nothing.
void TestFormWidgets::savedStore_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("known store") << "20095 Hamburg, Hafen, Kai 3" << "20095 Hamburg, Hafen, Kai 3";
    QTest::newRow("store no longer listed") << "99999 Gone, Old, Way 9" << QString();
    QTest::newRow("nothing saved") << "" << QString();
}

void TestFormWidgets::savedStore()
{
    QFETCH(QString, saved);
    QFETCH(QString, chosen);
    installStores();
    // The saved store has to be in the configuration before the form is built, as the form is not
    // told of it later.
    KpConfig::instance()->setStore(saved);
    KpOutletWidget form(nullptr, "outlet");
    // The name passed to the constructor does not become the object name.
    QCOMPARE(form.objectName(), QStringLiteral("storeScreen"));
    QCOMPARE(form.currentText(), chosen);
    QCOMPARE(form.currentText().isNull(), chosen.isNull());
    // A row that looked selected would suggest a choice that currentText() does not report.
    if (chosen.isEmpty())
        QVERIFY(!form.storeList()->currentItem() || !form.storeList()->currentItem()->isSelected());
}

void TestFormWidgets::storeChoiceForm()
{
    installStores();
    KpOutletWidget form(nullptr);
    QSignalSpy changed(&form, &KpOutletWidget::selectionChanged);
    QCOMPARE(form.storeList()->count(), 4);
    // These object names are how the parts are looked up, so renaming one breaks the lookup.
    QCOMPARE(form.findChild<QWidget*>("postalcodeEdit"), form.postalCodeEdit());
    QCOMPARE(form.findChild<QWidget*>("cityEdit"), form.cityEdit());
    QCOMPARE(form.findChild<QWidget*>("storeBox"), form.storeList());
    QVERIFY(form.findChild<QWidget*>("dealerLabel"));

    // Typing into one edit empties the other and narrows the list.
    QTest::keyClicks(form.cityEdit(), QStringLiteral("Ham"));
    QCOMPARE(items(*form.storeList()), QStringList{"20095 Hamburg, Hafen, Kai 3"});
    // If "Ham" stayed in the city edit, the city would win and the list would still hold Hamburg
    // alone.
    QTest::keyClicks(form.postalCodeEdit(), QStringLiteral("1"));
    QCOMPARE(form.cityEdit()->text(), QString());
    QCOMPARE(items(*form.storeList()).size(), 2);
    QVERIFY(changed.count() > 0);

    // The list holds 10115 and 16321 in that order, so row 1 is Bernau.
    form.storeList()->setCurrentRow(1);
    QCOMPARE(form.currentText(), QStringLiteral("16321 Bernau, Nord, Ring 2"));

    // Nothing chosen after a refill.
    QTest::keyClicks(form.postalCodeEdit(), QStringLiteral("0"));
    QCOMPARE(form.currentText(), QString());
}

void TestFormWidgets::cdOrNet()
{
    KpCDOrNetComboBox box(false, nullptr, "cdOrNet");
    QCOMPARE(box.objectName(), QStringLiteral("cdOrNet"));
    QCOMPARE(box.focusPolicy(), Qt::NoFocus);
    QVERIFY(!box.isEditable());
    // The first argument alone decides whether the box can be edited.
    KpCDOrNetComboBox editable(true);
    QVERIFY(editable.isEditable());
}

// Both classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// after them.
QTEST_MAIN(TestFormWidgets)
#include "tst_formwidgets.moc"
