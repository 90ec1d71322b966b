// The editor's questions as the factory builds them: the content-check report, the delete and
// page-count questions, leaving without saving, and the two warnings with "Don't show again";
// and what their callers do with the answers.

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextEdit>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpComplexProduct.h"
#include "KpDontShowAgainDialog.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpMessageBox.h"
#include "KpProductPluginFactory.h"
#include "KpTestRectItem.h"

using namespace fun_040904;

// Qt Test calls init() and cleanup() around each test function, and once per data row for those
// with a _data() partner. Language, product properties and daemon mode are changed on the host
// inside myEnv, which is rebuilt each time.
class tst_KpEditorBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contentCheck_data();
    void contentCheck();
    void contentCheckGermanHeaders();
    void contentCheckNamesStandAsTheyAre_data();
    void contentCheckNamesStandAsTheyAre();
    void deleteCheck_data();
    void deleteCheck();
    void changeNumberOfPages_data();
    void changeNumberOfPages();
    void leaveWithoutSaving();
    void boundaryAlert_data();
    void boundaryAlert();
    void confirmDeleteResource();
    void boundaryAlertSwitchedOffByTheUser();

private:
    // Looked up at each call, so the fixture holds no factory pointer of its own.
    KpProductPluginFactory* factory() const { return KpProductPluginFactory::instance(); }
    // Lives for one test or one data row: made in init(), released in cleanup(). Tests adjust its
    // host before they ask the factory for a box.
    std::unique_ptr<KpEditorHost> myEnv;
};

void tst_KpEditorBoxes::init()
{
    // The pointer is already empty here because cleanup() reset it. Otherwise the new host would
    // be built before the old one was destroyed, and two would exist for a moment.
    myEnv = std::make_unique<KpEditorHost>();
    // This list is reached without an instance, so entries of an earlier test would still be in
    // it.
    KpEditorTestSupport::boxTexts().clear();
}

void tst_KpEditorBoxes::cleanup()
{
    // Done here and not at the end of a test, because a failing QCOMPARE or QVERIFY returns from
    // the test function at once. It also runs after tests that installed no script.
    KpScriptedDialogs::uninstall();
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

void tst_KpEditorBoxes::contentCheck_data()
{
    // The columns must follow the order of the values in the rows below, and each QFETCH must name
    // the same type. The icon travels as an int, so the rows cast it.
    QTest::addColumn<QStringList>("issues");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("detailed");

    // Up to three findings are listed in the informative text. With nothing left out, the place of
    // the count stays empty and only the line breaks remain.
    QTest::newRow("two issues") << QStringList{"i1", "i2"} << QStringList() << QStringList()
                                << int(QMessageBox::Critical) << "Card is incomplete."
                                << "i1\ni2\n\n\n" << "i1\ni2";
    // Three of the five are listed, so 5 - 3 = 2 are counted as not shown. The details hold all
    // five, without a header since there is just one kind of finding.
    QTest::newRow("five warnings")
        << QStringList() << QStringList() << QStringList{"w1", "w2", "w3", "w4", "w5"}
        << int(QMessageBox::Warning) << "Card contains quality warnings."
        << "w1\nw2\nw3\n\n2 fields not shown\n\n" << "w1\nw2\nw3\nw4\nw5";
    // Errors without issues still give the warning icon and headline; in these rows only entries
    // in the first list make the box critical. Errors and warnings share one block in the details.
    QTest::newRow("errors come before warnings")
        << QStringList() << QStringList{"e1"} << QStringList{"w1"} << int(QMessageBox::Warning)
        << "Card contains quality warnings." << "e1\nw1\n\n\n" << "e1\nw1";
    // Seven findings, three listed: 7 - 3 = 4 not shown. Headers appear in the details because
    // both kinds are present.
    QTest::newRow("four issues and three warnings")
        << QStringList{"i1", "i2", "i3", "i4"} << QStringList() << QStringList{"w1", "w2", "w3"}
        << int(QMessageBox::Critical) << "Card is incomplete."
        << "i1\ni2\ni3\n\n4 fields not shown\n\n"
        << "<b>Completeness issues</b>\n\ni1\ni2\ni3\ni4\n\n<b>Quality warnings</b>\n\nw1\nw2\nw3";
}

void tst_KpEditorBoxes::contentCheck()
{
    QFETCH(QStringList, issues);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, warnings);
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QString, detailed);
    // The factory hands out a raw pointer and the test takes ownership, here as in the tests
    // below.
    std::unique_ptr<QMessageBox> box(
        factory()->createCheckContentErrorBox("Card", issues, errors, warnings));
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->informativeText(), informative);
    QCOMPARE(box->detailedText(), detailed);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    // Both calls return a pointer to the button itself, so this compares identity. Enter therefore
    // means "Put in Basket", even for an incomplete card.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("Put in Basket"));
    QVERIFY(box->windowTitle().isEmpty());

    // Shown, the details read as text: the headers are bold, no markup is visible.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // detailedText() returned the string with its tags, so only the text field inside the box can
    // tell whether they were rendered.
    QTextEdit* field = box->findChild<QTextEdit*>();
    QVERIFY(field);
    QVERIFY(!field->toPlainText().contains("<b>"));
    QTextCursor cursor(field->document());
    // Only the row with both issues and warnings has headers; the other rows skip this block.
    if (detailed.startsWith("<b>")) {
        QVERIFY(field->toPlainText().startsWith("Completeness issues\n"));
        // charFormat() describes the character before the cursor, so position 3 asks about the
        // third letter of the first header.
        cursor.setPosition(3);
        QVERIFY(cursor.charFormat().fontWeight() > QFont::Normal);
    }
    box->hide();
}

void tst_KpEditorBoxes::contentCheckGermanHeaders()
{
    // Must be set before the box is created, since the test reads the texts of the finished box.
    myEnv->host.languageCode = "de";
    std::unique_ptr<QMessageBox> box(
        factory()->createCheckContentErrorBox("Karte", {"i1"}, {}, {"w1"}));
    QCOMPARE(box->text(), QStringLiteral("Karte ist unvollständig."));
    // One issue and one warning are enough to bring up both headers. The German ones are expected
    // without bold tags, unlike the English ones.
    QCOMPARE(box->detailedText(),
             QStringLiteral("Vollständigkeits-Probleme\n\ni1\n\nQualitäts-Warnungen\n\nw1"));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("In den Warenkorb legen"));
}

namespace {

// A label's text as the user sees it: plain as it stands, rich as rendered.
QString shown(const QLabel* label)
{
    // findChild() gives null when no label has the requested name. The empty result then fails the
    // caller's comparison instead of crashing the test.
    if (!label)
        return QString();
    // With AutoText Qt decides from the text itself. A name such as "<b>fett" would make the label
    // rich, the rendering would swallow the tag, and the comparison with the raw name would fail.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

void tst_KpEditorBoxes::contentCheckNamesStandAsTheyAre_data()
{
    // Each name holds something that a step on the way to the screen could change: markup, an
    // entity, a lone bracket, characters outside ASCII.
    QTest::addColumn<QString>("name");
    QTest::newRow("markup") << QStringLiteral("<b>fett");
    QTest::newRow("entity") << QStringLiteral("Tom &amp; Jerry");
    QTest::newRow("<") << QStringLiteral("a < b");
    // If a text were filled by chained arg() calls, a marker inside the name would be replaced by
    // the next argument. These two rows require the name to keep it.
    QTest::newRow("%1") << QStringLiteral("huge%1");
    QTest::newRow("%2") << QStringLiteral("huge%2");
    QTest::newRow("U+0001") << QStringLiteral("Urlaub") + QChar(0x01);
    QTest::newRow("umlauts") << QString::fromUtf8("Müße");
    // This character lies outside the 16-bit range: its four UTF-8 bytes become two QChars, so
    // cutting the string between them would break it.
    QTest::newRow("emoji") << QString::fromUtf8("Party \xF0\x9F\x98\x80");
}

// The product's title and findings that name a picture are shown as they stand in the report,
// its informative text and its details; only the details' headers are bold.
void tst_KpEditorBoxes::contentCheckNamesStandAsTheyAre()
{
    QFETCH(QString, name);
    // Joined with + and not with arg(), so a "%1" in the name cannot be replaced in the expected
    // text itself.
    const QString finding = QStringLiteral("Picture ") + name + QStringLiteral(" is missing");
    // The same finding is passed as issue and as warning. The informative text lists only the
    // issue and counts the warning, hence "1 fields not shown" although there would be room for
    // three lines.
    std::unique_ptr<QMessageBox> box(factory()->createCheckContentErrorBox(name, {finding}, {}, {finding}));
    // These are the object names QMessageBox gives its own labels. Going through them checks what
    // is displayed, not just what text() returns.
    QCOMPARE(shown(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))), name + QStringLiteral(" is incomplete."));
    QCOMPARE(shown(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))),
             finding + QStringLiteral("\n\n1 fields not shown\n\n"));
    // A box without issues uses the other headline, which has to keep the name intact as well.
    std::unique_ptr<QMessageBox> warnings(factory()->createCheckContentErrorBox(name, {}, {}, {finding}));
    QCOMPARE(shown(warnings->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))),
             name + QStringLiteral(" contains quality warnings."));

    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QTextEdit* field = box->findChild<QTextEdit*>();
    QVERIFY(field);
    QCOMPARE(field->toPlainText(), QStringLiteral("Completeness issues\n\n") + finding
                                       + QStringLiteral("\n\nQuality warnings\n\n") + finding);
    QTextCursor cursor(field->document());
    cursor.setPosition(3);
    QVERIFY(cursor.charFormat().fontWeight() > QFont::Normal);
    // "Picture " has eight characters, so 10 past the start of the finding the cursor stands
    // behind the second character of the name. The first match is the one under the issues header,
    // so this also shows that the header's bold has ended.
    cursor.setPosition(field->toPlainText().indexOf(finding) + 10);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    box->hide();
}

void tst_KpEditorBoxes::deleteCheck_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("question");
    // Only 1 takes the singular; 0 is worded like 3.
    QTest::newRow("one") << 1 << "1 page includes content. Delete anyway?";
    QTest::newRow("none") << 0 << "0 pages are having content. Delete anyway?";
    QTest::newRow("several") << 3 << "3 pages are having content. Delete anyway?";
}

void tst_KpEditorBoxes::deleteCheck()
{
    QFETCH(int, pages);
    QFETCH(QString, question);
    std::unique_ptr<QMessageBox> box(factory()->createDeleteCheckErrorBox(pages));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->text(), QStringLiteral("Content will be deleted."));
    QCOMPARE(box->informativeText(), question);
    // Cancel is the default, so pressing Enter without reading deletes nothing.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("Delete"));
}

void tst_KpEditorBoxes::changeNumberOfPages_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("question");
    // The sign picks the wording and the text shows the amount without it: -2 becomes "Deleting 2
    // pages."
    QTest::newRow("remove two") << -2 << "Deleting 2 pages."
                                << "Where do you want to delete  2 pages?";
    QTest::newRow("add four") << 4 << "Adding 4 pages." << "Where do you want to add 4 pages?";
}

void tst_KpEditorBoxes::changeNumberOfPages()
{
    QFETCH(int, change);
    QFETCH(QString, text);
    QFETCH(QString, question);
    // The first argument is 24 in both rows and appears in neither text.
    std::unique_ptr<QMessageBox> box(factory()->createChangeNumberOfPagesBox(24, change));
    QCOMPARE(box->text(), text);
    QCOMPARE(box->informativeText(), question);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("At the end"));
    // Ok, Apply and Cancel carry the three answers under new labels, so a caller has to go by the
    // button and not by its usual meaning.
    QCOMPARE(box->button(QMessageBox::Apply)->text(), QStringLiteral("At the current position"));
    QVERIFY(box->button(QMessageBox::Cancel));
}

void tst_KpEditorBoxes::leaveWithoutSaving()
{
    std::unique_ptr<QMessageBox> box(factory()->createCancelPluginQuestionBox(true));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->text(), QStringLiteral("Dismiss changes."));
    QCOMPARE(box->informativeText(), QStringLiteral("Do you really want to dismiss all changes?"));
    // No button is preset, so none of the three outcomes is suggested.
    QCOMPARE(box->defaultButton(), nullptr);
    QStringList buttons;
    // The order of buttons() is not part of the check. Each entry is written as role and text and
    // then sorted; the role numbers 0, 1 and 2 put "Save as..." first, "Cancel" second and
    // "Dismiss changes" last.
    for (QAbstractButton* b : box->buttons())
        buttons << QString::number(box->buttonRole(b)) + ":" + b->text();
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QString::number(QMessageBox::AcceptRole) + ":Save as...",
                                   QString::number(QMessageBox::RejectRole) + ":Cancel",
                                   QString::number(QMessageBox::DestructiveRole) +
                                       ":Dismiss changes"}));
}

void tst_KpEditorBoxes::boundaryAlert_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    // A null string asks for the built-in question. A given text replaces it whole, without the
    // <qt> frame or the hint.
    QTest::newRow("standard question")
        << QString()
        << "<qt>A part of the item is outside the printed area<br>Put it there anyway?<p>Hint: "
           "To place a background image please drag it<br>to an empty area.</qt>";
    QTest::newRow("own text") << "Leave the text here?" << "Leave the text here?";
}

void tst_KpEditorBoxes::boundaryAlert()
{
    QFETCH(QString, given);
    // Inside this test the name hides the helper shown(); the label is compared by its raw text,
    // tags included.
    QFETCH(QString, shown);
    std::unique_ptr<KpDontShowAgainDialog> box(factory()->createBoundaryAlertBox(given));
    QCOMPARE(box->windowTitle(), QStringLiteral("Item is outside printing area"));
    QCOMPARE(box->myLabel->text(), shown);
    QCOMPARE(box->myOkButton->text(), QStringLiteral("Place item"));
    QCOMPARE(box->myCancelButton->text(), QStringLiteral("Cancel"));
    // The box must open unticked, or merely accepting it would turn later warnings off.
    QVERIFY(!box->myCheckBox->isChecked());
}

void tst_KpEditorBoxes::confirmDeleteResource()
{
    myEnv->host.languageCode = "de";
    std::unique_ptr<KpDontShowAgainDialog> box(factory()->createConfirmDeleteResourceDialog());
    QCOMPARE(box->windowTitle(), QStringLiteral("Resource löschen"));
    QCOMPARE(box->myLabel->text(),
             QStringLiteral("<qt>Möchten sie die ausgewählte Resource unwiederbringlich "
                            "löschen?</qt>"));
    QCOMPARE(box->myOkButton->text(), QStringLiteral("Löschen"));
}

void tst_KpEditorBoxes::boundaryAlertSwitchedOffByTheUser()
{
    // Stored under the same key the product is created with below, and before it, so the product
    // can find the values whenever it reads them.
    myEnv->host.properties["5001"] = {{"inletbordercm", "30"}, {"inletturnovercm", "150"}};
    auto product = std::make_unique<KpComplexProduct>(QDir(myEnv->tree.newContainer("p")), "5001");
    KpGIPageGroup* group = KpEditorTestSupport::addSpread(*product);
    KpGScene* scene = group->kpgscene();
    // The rectangle runs from x = -50 to -30. The next line makes sure it really counts as
    // outside; otherwise no question would be due.
    auto* outside = new KpTestRectItem(QRectF(-50, 50, 20, 20), group);
    QVERIFY(!outside->isInsideSaveArea());
    // Has to be in place before the first checkLocation(). Each question takes one queued answer
    // and is recorded in asked.
    auto dialogs = KpScriptedDialogs::install();
    // Refused, "Don't show again" left alone: the item goes back, the next move asks again.
    dialogs->dialogs.enqueue([](QDialog*) { return int(QDialog::Rejected); });
    QVERIFY(!scene->checkLocation(outside, QString()));
    QVERIFY(!product->boundaryAlertsOff());
    // Accepted with "Don't show again": no further questions for this product.
    dialogs->dialogs.enqueue([](QDialog* dialog) {
        // The script receives a plain QDialog; the cast holds because the boundary alert is the
        // only dialog raised here. The box is ticked before the answer is returned, since the
        // caller can read it only afterwards.
        static_cast<KpDontShowAgainDialog*>(dialog)->myCheckBox->setChecked(true);
        return int(QDialog::Accepted);
    });
    QVERIFY(scene->checkLocation(outside, QString()));
    QVERIFY(product->boundaryAlertsOff());
    // Both queued answers are used up by now, and the count staying at 2 proves that no third
    // dialog came.
    QVERIFY(scene->checkLocation(outside, QString()));
    QCOMPARE(dialogs->asked.size(), 2);
    // Nobody is asked in server mode.
    product->setBoundaryAlertsOff(false);
    // The alerts were switched on again just before, so only daemon mode can explain that the item
    // is accepted without a question.
    myEnv->host.daemonMode = true;
    QVERIFY(scene->checkLocation(outside, QString()));
    QCOMPARE(dialogs->asked.size(), 2);
}

// Supplies main() with a QApplication, which widgets need. The .moc include follows because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_KpEditorBoxes)
#include "tst_KpEditorBoxes.moc"
