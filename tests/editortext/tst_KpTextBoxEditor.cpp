// The text box dialog (background colour and its check box, the undo tools, font, colour
// and alignment on the selection or the whole text), editing a box through the dialog as one
// undo step (also after converting a simple text), and the magnets of a box resize.

#include <QtGui/QClipboard>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "KpComChangeTextFont.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGITextEditor.h"
#include "KpGITextBox.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"
#include "KpTextBoxEditor.h"
#include "KpTextEdit.h"

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;
using KpEditorTestSupport::parseElement;

namespace {

// The customer in the text box editor: replaces the whole text and clicks OK.
std::function<int(QDialog*)> typeAndAccept(const QString& text)
{
    // The text is captured by value because the lambda sits in a queue and runs after this
    // function has returned. A dialog of another type is rejected, so the edit fails visibly
    // instead of using a null pointer.
    return [text](QDialog* dialog) {
        auto* editor = qobject_cast<KpTextBoxEditor*>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->textEdit()->selectAll();
        editor->textEdit()->insertPlainText(text);
        return int(QDialog::Accepted);
    };
}

// A box whose press the test can make.
class PressableBox : public KpGITextBox
{
public:
    using KpGITextBox::KpGITextBox;
    using KpGITextBox::mousePressEvent;
};

// Names the Active colour group, so the answer does not depend on whether the dialog has the focus
// or is shown at all.
QColor viewportBase(const KpTextBoxEditor& editor)
{
    return editor.textEdit()->viewport()->palette().color(QPalette::Active, QPalette::Base);
}

// Selects exactly one character, because a cursor without a selection would report the character
// before it. In "abcdef", position 1 reads the b. The position has to lie before the end of the
// text.
QFont fontAt(KpTextEdit* edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat().font();
}

// Selects one character as fontAt() does. Text without a colour of its own has an unset brush,
// whose colour reads as black.
QColor colorAt(KpTextEdit* edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat().foreground().color();
}

// Scripted dialogs that also note the font each font dialog starts from.
class KpFontNotingDialogs : public KpScriptedDialogs
{
public:
    // One entry for each time the font dialog is opened, in that order.
    QList<QFont> initialFonts;
    QFont font(bool* ok, const QFont& initial, QWidget* parent, const QString& title) override
    {
        // Noted before the scripted answer is fetched, so a cancelled dialog leaves its entry too.
        initialFonts << initial;
        return KpScriptedDialogs::font(ok, initial, parent, title);
    }
};

// The 400 x 300 picture a test names, when a document has read it.
bool isPicture(const QVariant& resource)
{
    return resource.value<QImage>().size() == QSize(400, 300) ||
           QImage::fromData(resource.toByteArray()).size() == QSize(400, 300);
}

} // namespace

// A row gets its own product, group and scripted dialogs. Tests queue answers (colours, fonts,
// functions run on a dialog) before the call that opens the dialogs; answers are taken in order,
// and an empty queue counts as Cancel. Afterwards they compare the list of dialogs asked, the
// message box texts, the undo stack and the item. KpTextBoxEditor is either built directly on an
// item, to test its tools, or opened by the item, to test what becomes of the result.
class tst_KpTextBoxEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backgroundColourAndCheckBox();
    void undoToolsFollowTheField();
    void fontAndColourOnSelectionOrWholeText_data();
    void fontAndColourOnSelectionOrWholeText();
    void alignmentTools();
    void editingIsOneStep_data();
    void editingIsOneStep();
    void typedTextKeepsEveryCharacter_data();
    void typedTextKeepsEveryCharacter();
    void textLeavingPrintableAreaAsks_data();
    void textLeavingPrintableAreaAsks();
    void boxOverTheEdgeAsksOnlyWhenReachingFurther_data();
    void boxOverTheEdgeAsksOnlyWhenReachingFurther();
    void cancelledConversionIsTakenBack_data();
    void cancelledConversionIsTakenBack();
    void acceptedConversionBecomesBox();
    void resizeMagnets_data();
    void resizeMagnets();
    void placeholdersAreEditHints_data();
    void placeholdersAreEditHints();
    void fontDialogStartsFromTheText_data();
    void fontDialogStartsFromTheText();
    void namedPicturesAreNeverLoaded_data();
    void namedPicturesAreNeverLoaded();

private:
    // Builds a box straight from the XML through tryNew(), without the factory choosing a type.
    KpGITextBox* box(const QString& frame);

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
    // Shared with the dialog layer while installed; tests fill its queues and read its log through
    // this pointer.
    std::shared_ptr<KpScriptedDialogs> m_dialogs;
};

void tst_KpTextBoxEditor::init()
{
    m_env = new KpEditorHost();
    // The container is made in the host's tree, so the host comes first.
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, KpEditorTestSupport::spreadXml());
    QVERIFY(m_group);
    m_dialogs = KpScriptedDialogs::install();
    // The texts are collected outside this object, so those of an earlier row would otherwise
    // count in this one.
    boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void tst_KpTextBoxEditor::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    // The scripted dialogs are uninstalled before the test lets go of them, and the product is
    // deleted before the host that holds its directory.
    m_dialogs.reset();
    delete m_product;
    delete m_env;
}

KpGITextBox* tst_KpTextBoxEditor::box(const QString& frame)
{
    return KpGITextBox::tryNew(parseElement(frame), *m_group);
}

void tst_KpTextBoxEditor::backgroundColourAndCheckBox()
{
    // The frame names a colour but does not say that it is used, so the box starts unticked and
    // the field white.
    KpGITextBox* item = box(R"(<frame role="textbox" x="10" y="10" width="50" color="ff00ff00"><plaintext>Hi</plaintext></frame>)");
    QVERIFY(item);
    QVERIFY(!item->usesBackgroundColor());
    KpTextBoxEditor editor(*item);
    QCOMPARE(editor.objectName(), QString("textBoxEditor"));
    QVERIFY(!editor.backgroundCheckBox()->isChecked());
    QCOMPARE(viewportBase(editor), QColor(Qt::white));

    // A chosen colour ticks the box and colours the field at once; a cancelled choice
    // changes nothing.
    m_dialogs->colors << QColor(Qt::yellow);
    editor.setBackgroundColor();
    QVERIFY(editor.backgroundCheckBox()->isChecked());
    QVERIFY(editor.usesBackgroundColor());
    QCOMPARE(viewportBase(editor), QColor(Qt::yellow));
    editor.setBackgroundColor();
    QCOMPARE(editor.backgroundColor(), QColor(Qt::yellow));

    // Clearing the box shows white again but keeps the colour for the result.
    editor.backgroundCheckBox()->setChecked(false);
    QVERIFY(!editor.usesBackgroundColor());
    QCOMPARE(viewportBase(editor), QColor(Qt::white));
    QCOMPARE(editor.backgroundColor(), QColor(Qt::yellow));
}

void tst_KpTextBoxEditor::undoToolsFollowTheField()
{
    KpGITextBox* item = box(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext>Hi</plaintext></frame>)");
    KpTextBoxEditor editor(*item);
    // The tools are found by object name, so renaming the buttons in the dialog breaks these
    // tests.
    auto* undo = editor.findChild<QPushButton*>("undo_icon");
    auto* redo = editor.findChild<QPushButton*>("redo_icon");
    QVERIFY(undo && redo);
    // Loading the text into the field must not count as a step. Otherwise the first Undo would
    // empty the field.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QTextCursor cursor(editor.textEdit()->document());
    // Moves to the end so that the text becomes "Hi!", and one Undo gives "Hi" again.
    cursor.movePosition(QTextCursor::End);
    editor.textEdit()->setTextCursor(cursor);
    editor.textEdit()->insertPlainText("!");
    QVERIFY(undo->isEnabled());
    undo->click();
    QCOMPARE(editor.textEdit()->toPlainText(), QString("Hi"));
    QVERIFY(redo->isEnabled());
}

void tst_KpTextBoxEditor::fontAndColourOnSelectionOrWholeText_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("nothing selected: whole text") << false;
    QTest::newRow("selection only") << true;
}

void tst_KpTextBoxEditor::fontAndColourOnSelectionOrWholeText()
{
    QFETCH(bool, select);
    KpGITextBox* item = box(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext font="DejaVu Sans" size="12">abcdef</plaintext></frame>)");
    KpTextBoxEditor editor(*item);
    KpTextEdit* edit = editor.textEdit();
    QTextCursor cursor(edit->document());
    // With a selection, positions 0 to 3 cover "abc". The checks then read position 1, inside it,
    // and position 4, outside it.
    cursor.setPosition(0);
    if (select)
        cursor.setPosition(3, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);

    QFont chosen("DejaVu Serif");
    chosen.setPointSizeF(20);
    m_dialogs->fonts << chosen;
    editor.setFont();
    m_dialogs->colors << QColor(Qt::red);
    // The colour is set right after the font and must hit the same letters, so setting the font
    // may not drop the selection.
    editor.setTextColor();

    QCOMPARE(fontAt(edit, 1).family(), QString("DejaVu Serif"));
    // The dialog's field works at real sizes: 20 points are 20 here, not the 200 of the box's own
    // document.
    QCOMPARE(fontAt(edit, 1).pointSizeF(), 20.0);
    QCOMPARE(colorAt(edit, 1), QColor(Qt::red));
    // The e outside the selection changes exactly when nothing was selected, because the tools
    // then act on the whole text.
    QCOMPARE(fontAt(edit, 4).family() == QString("DejaVu Serif"), !select);
    QCOMPARE(colorAt(edit, 4) == QColor(Qt::red), !select);

    // Cancelled choices change nothing.
    const QString before = editor.toHtml();
    editor.setFont();
    editor.setTextColor();
    QCOMPARE(editor.toHtml(), before);
}

void tst_KpTextBoxEditor::alignmentTools()
{
    KpGITextBox* item = box(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext>One</plaintext></frame>)");
    // Starts from right alignment, which is not the default, so a button that ignores the text
    // would be noticed.
    item->setHtml(KpGITextBox::createHtml("One", QFont("DejaVu Sans", 12), Qt::black,
                                          Qt::AlignRight));
    KpTextBoxEditor editor(*item);
    KpTextEdit* edit = editor.textEdit();
    QVERIFY(editor.alignmentButton(Qt::AlignRight)->isChecked());
    QVERIFY(!editor.alignmentButton(Qt::AlignLeft)->isChecked());

    editor.findChild<QPushButton*>("text_justify")->click();
    // alignment() can carry other flags as well; the mask leaves the horizontal part.
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    QVERIFY(editor.alignmentButton(Qt::AlignJustify)->isChecked());
    QVERIFY(!editor.alignmentButton(Qt::AlignRight)->isChecked());

    // The second way: a small dialog with one radio button per alignment.
    m_dialogs->dialogs << [](QDialog* dialog) {
        const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
        if (radios.size() != 4 || !radios.at(3)->isChecked())
            return int(QDialog::Rejected);
        radios.at(2)->setChecked(true); // centred
        return int(QDialog::Accepted);
    };
    editor.setTextAlignment();
    // The small dialog and the tool buttons have to agree: a choice made in one shows in the
    // other.
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(editor.alignmentButton(Qt::AlignHCenter)->isChecked());
    QVERIFY(editor.toHtml().contains("align=\"center\""));
}

void tst_KpTextBoxEditor::editingIsOneStep_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void tst_KpTextBoxEditor::editingIsOneStep()
{
    QFETCH(bool, accept);
    KpGITextBox* item = box(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext>Old</plaintext></frame>)");
    QVERIFY(item);
    const QString oldHtml = item->toHtml();
    const QString text = QString::fromUtf8("Grüße aus Köln – 😀 ß");
    // Capturing by reference is fine here, because the lambda runs inside the call below while
    // these locals are still alive.
    m_dialogs->dialogs << [&](QDialog* dialog) {
        auto* editor = qobject_cast<KpTextBoxEditor*>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->textEdit()->selectAll();
        editor->textEdit()->insertPlainText(text);
        // Changes text and background together, to show that both end up in a single undo step.
        editor->setBackgroundColor(QColor(Qt::cyan));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    QUndoStack* stack = m_product->undoStack();
    // The return value tells the caller whether anything was changed.
    QCOMPARE(item->editInDialogAndAddSimpleCommand(), accept);
    // An empty queue proves that the dialog was opened. Without this the Cancel row would pass
    // even if nothing happened.
    QVERIFY(m_dialogs->dialogs.isEmpty());
    if (!accept) {
        QCOMPARE(stack->count(), 0);
        QCOMPARE(item->toHtml(), oldHtml);
        QVERIFY(!item->usesBackgroundColor());
        return;
    }
    QCOMPARE(stack->count(), 1);
    QCOMPARE(item->document()->toPlainText(), text);
    QVERIFY(item->usesBackgroundColor());
    QCOMPARE(item->backgroundColor(), QColor(Qt::cyan));
    QVERIFY(boxTexts().isEmpty()); // inside the printable area: no warning

    // The edited text survives the layout XML whole.
    QDomDocument document;
    // Reads the written frame into a second box in the same group, which leaves the edited one
    // free for the undo below.
    KpGITextBox* reread =
        KpGITextBox::tryNew(KpEditorTestSupport::writeLayout(item, document), *m_group);
    QVERIFY(reread);
    QCOMPARE(reread->document()->toPlainText(), text);

    // One undo has to take back the text and the colour at once.
    stack->undo();
    QCOMPARE(item->toHtml(), oldHtml);
    QVERIFY(!item->usesBackgroundColor());
}

void tst_KpTextBoxEditor::typedTextKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    // Each text is entered once by keys and once from the clipboard. The last one differs from the
    // placeholder "Your text" only in its no-break space, so a comparison through toPlainText(),
    // which turns that into a plain space, would take it for the placeholder. Three no-break
    // spaces must likewise not count as an empty text.
    KpEditorTestSupport::addTypedAndPastedRows({
        {"three no-break spaces", QStringLiteral("\u00a0\u00a0\u00a0")},
        {"no-break space inside a word", QStringLiteral("a\u00a0b")},
        {"narrow no-break space", QStringLiteral("\u202f")},
        {"the placeholder's words with a no-break space", QStringLiteral("Your\u00a0text")},
    });
}

// A text box edited in its dialog keeps every character typed or pasted, through the saving
// and the reopening of the product; it is the customer's text, not the placeholder.
void tst_KpTextBoxEditor::typedTextKeepsEveryCharacter()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    KpGITextBox* item = box(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext>Old</plaintext></frame>)");
    QVERIFY(item);
    m_dialogs->dialogs << [&](QDialog* dialog) {
        auto* editor = qobject_cast<KpTextBoxEditor*>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->textEdit()->selectAll();
        if (pasted) {
            // Pasting by key press goes through the field's own paste handling, which
            // insertPlainText() would bypass.
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(editor->textEdit(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // One key event per UTF-16 unit, which is one per character here, as none of the rows
            // goes beyond the basic plane. The unknown key leaves the text of the event as the
            // only input.
            for (const QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, editor->textEdit(), Qt::Key_unknown, c,
                                    Qt::NoModifier);
        }
        return int(QDialog::Accepted);
    };
    QVERIFY(item->editInDialogAndAddSimpleCommand());
    // toRawText() keeps no-break spaces, while toPlainText() would replace them and hide a loss.
    // Comparing code points also tells the kinds of space apart.
    QCOMPARE(item->document()->toRawText().toUcs4(), typed.toUcs4());
    QVERIFY(item->hasContent());
    QVERIFY(m_product->save());

    // A second product over the same directory shows what was really saved, independent of the
    // items still in memory.
    KpComplexProduct again(m_product->containerDir(), "5001");
    again.init();
    auto* back = static_cast<KpGITextBox*>(KpEditorTestSupport::firstItemOfType(again, KpGITextBox::Type));
    QVERIFY(back);
    QCOMPARE(back->document()->toRawText().toUcs4(), typed.toUcs4());
    // After reopening, the text still counts as the customer's own, and the completeness check has
    // nothing to report.
    QVERIFY(back->hasContent());
    QCOMPARE(back->checkCompletness(), QStringList());
}

void tst_KpTextBoxEditor::textLeavingPrintableAreaAsks_data()
{
    QTest::addColumn<int>("answer");
    // The number of undo steps also stands for the expected result: 1 means the edit was kept, 0
    // that it was refused.
    QTest::addColumn<int>("steps");
    QTest::newRow("placed anyway") << int(QDialog::Accepted) << 1;
    QTest::newRow("refused") << int(QDialog::Rejected) << 0;
}

// An edited text that reaches out of the printable area asks the question a move asks;
// refused, the box keeps its text and nothing is pushed.
void tst_KpTextBoxEditor::textLeavingPrintableAreaAsks()
{
    QFETCH(int, answer);
    QFETCH(int, steps);
    // A box of one line at the foot of the right page; three lines reach below it.
    KpGITextBox* item = box(R"(<frame role="textbox" x="330" y="190" width="60"><plaintext>Far out</plaintext></frame>)");
    QVERIFY(item);
    // The box has to start inside the printable area, so that only the added lines can cause the
    // question.
    QVERIFY(item->isInsideSaveArea());
    const QString oldHtml = item->toHtml();
    // The answers are used in the order they are queued: first the editor, then the question about
    // placing the text outside.
    m_dialogs->dialogs << typeAndAccept("Much\nfarther\nout");
    m_dialogs->dialogs << [answer](QDialog*) { return answer; };
    QCOMPARE(item->editInDialogAndAddSimpleCommand(), steps == 1);
    // Compares the whole list, so a dialog that is missing, asked twice or asked in another order
    // fails the test.
    QCOMPARE(m_dialogs->asked, QStringList({"exec|fun_040904::KpTextBoxEditor",
                                            "exec|fun_040904::KpDontShowAgainDialog"}));
    QCOMPARE(m_product->undoStack()->count(), steps);
    QCOMPARE(item->document()->toPlainText(), steps ? QString("Much\nfarther\nout") : QString("Far out"));
    if (!steps)
        QCOMPARE(item->toHtml(), oldHtml);
    // The question is a dialog of its own; no message box comes in addition.
    QVERIFY(boxTexts().isEmpty());
}

void tst_KpTextBoxEditor::boxOverTheEdgeAsksOnlyWhenReachingFurther_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("kept");
    // Where no question is expected, the queued answer is still a refusal. A question asked by
    // mistake would therefore take the edit back and fail the row, instead of passing unnoticed.
    QTest::newRow("background colour only") << "Far out" << int(QDialog::Rejected) << false << true;
    QTest::newRow("a shorter text") << "Far" << int(QDialog::Rejected) << false << true;
    QTest::newRow("more lines, placed anyway") << "Far\nfarther\nout" << int(QDialog::Accepted) << true << true;
    QTest::newRow("more lines, refused") << "Far\nfarther\nout" << int(QDialog::Rejected) << true << false;
}

// A box placed over the page's edge before asks again only when an edit makes it reach
// further out (more lines below); an edit that keeps its reach (a colour, a shorter text) is
// kept without a question.
void tst_KpTextBoxEditor::boxOverTheEdgeAsksOnlyWhenReachingFurther()
{
    QFETCH(QString, newText);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, kept);
    KpGITextBox* item = box(R"(<frame role="textbox" x="380" y="10" width="60"><plaintext>Far out</plaintext></frame>)");
    QVERIFY(item);
    // The box starts over the edge already, so the mere fact of being outside may not lead to a
    // question.
    QVERIFY(!item->isInsideSaveArea());
    const QString oldHtml = item->toHtml();
    m_dialogs->dialogs << [newText](QDialog* dialog) {
        auto* editor = qobject_cast<KpTextBoxEditor*>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // In the colour row the text is the same already and is left alone, so the background is
        // the only change.
        if (editor->textEdit()->toPlainText() != newText) {
            editor->textEdit()->selectAll();
            editor->textEdit()->insertPlainText(newText);
        }
        editor->setBackgroundColor(QColor(Qt::cyan));
        return int(QDialog::Accepted);
    };
    // Queued for every row, but used only where the question comes; hence the test checks the list
    // of dialogs asked, not that the queue is empty.
    m_dialogs->dialogs << [answer](QDialog*) { return answer; };
    QCOMPARE(item->editInDialogAndAddSimpleCommand(), kept);
    QStringList questions{"exec|fun_040904::KpTextBoxEditor"};
    if (asked)
        questions << "exec|fun_040904::KpDontShowAgainDialog";
    QCOMPARE(m_dialogs->asked, questions);
    QVERIFY(boxTexts().isEmpty());
    QCOMPARE(m_product->undoStack()->count(), kept ? 1 : 0);
    QCOMPARE(item->document()->toPlainText(), kept ? newText : QString("Far out"));
    // A refusal takes back the whole edit, the colour as well as the text.
    QCOMPARE(item->usesBackgroundColor(), kept);
    if (kept)
        QCOMPARE(item->backgroundColor(), QColor(Qt::cyan));
    else
        QCOMPARE(item->toHtml(), oldHtml);
}

void tst_KpTextBoxEditor::cancelledConversionIsTakenBack_data()
{
    QTest::addColumn<bool>("editorAccepted");
    QTest::addColumn<QStringList>("questions");
    // In this row the test queues no answer at all, which cancels the editor.
    QTest::newRow("editor cancelled") << false << QStringList{"exec|fun_040904::KpTextBoxEditor"};
    QTest::newRow("placing outside refused")
        << true
        << QStringList{"exec|fun_040904::KpTextBoxEditor", "exec|fun_040904::KpDontShowAgainDialog"};
}

// A conversion the customer cancels (the editor, or the question whether to place the grown
// text outside the printable area) brings the simple text back as it was and leaves no step
// behind: Redo does not turn the text into a box after all, and the step before is still the
// one to undo.
void tst_KpTextBoxEditor::cancelledConversionIsTakenBack()
{
    QFETCH(bool, editorAccepted);
    QFETCH(QStringList, questions);
    // Placed near the foot of the page: one line fits, while the five lines typed later reach
    // below the printable area.
    KpGIText* simple = KpGIText::tryNew(
        parseElement(R"(<frame x="20" y="190"><text font="DejaVu Sans" size="12" color="ff102030">Hallo</text></frame>)"),
        *m_group);
    QVERIFY(simple);
    QVERIFY(simple->isInsideSaveArea());
    // An earlier step of the customer's: the text got a larger font.
    QUndoStack* stack = m_product->undoStack();
    QFont larger("DejaVu Sans");
    larger.setPointSize(14);
    // With a step already on the stack, the test can tell apart a conversion removed cleanly and
    // one that takes the customer's own step with it.
    stack->push(new KpComChangeTextFont(simple, larger));
    QCOMPARE(simple->font().pointSize(), 14);
    // Takes the text's complete layout before the conversion, so that anything changed on the way
    // there and back shows up, not only the values checked singly.
    QDomDocument before;
    QString written;
    {
        QTextStream stream(&written);
        KpEditorTestSupport::writeLayout(simple, before).save(stream, 1);
    }
    const QPointF position = simple->toGI()->pos();

    if (editorAccepted) {
        // The editor's OK with text that grows below the page, then "Cancel" in the question.
        m_dialogs->dialogs << typeAndAccept("Hallo\nund\nnoch\nviel\nmehr");
        m_dialogs->dialogs << [](QDialog*) { return int(QDialog::Rejected); };
    } // else the empty queue cancels the editor
    // The editor's Redo tool follows this signal.
    QSignalSpy redoTool(stack, &QUndoStack::canRedoChanged);
    // False tells the caller that the text is still a simple one.
    QVERIFY(!simple->convertToTextBox());
    QCOMPARE(m_dialogs->asked, questions);
    QCOMPARE(boxTexts(), QStringList());

    // Being in a scene at all shows that the text was put back, as an accepted conversion takes it
    // out.
    QCOMPARE(simple->toGI()->scene(), m_group->toGI()->scene());
    QCOMPARE(simple->text(), QString("Hallo"));
    QCOMPARE(simple->toGI()->pos(), position);
    QDomDocument after;
    QString rewritten;
    {
        QTextStream stream(&rewritten);
        KpEditorTestSupport::writeLayout(simple, after).save(stream, 1);
    }
    QCOMPARE(rewritten, written);
    // Adds up true as 1 and false as 0, counting the text boxes in the scene; a cancelled
    // conversion may leave none behind.
    int boxes = 0;
    for (QGraphicsItem* gi : m_group->toGI()->scene()->items())
        boxes += gi->type() == KpGITextBox::Type;
    QCOMPARE(boxes, 0);

    // Nothing to redo; the earlier step is the one Undo takes back.
    QVERIFY(!stack->canRedo());
    // Redo was not available when the spy was set up, so a signal means it became so for a time
    // while the conversion was undone. The last signal has to say false, or a Redo tool that
    // follows it would stay enabled with nothing to redo.
    QVERIFY(!redoTool.isEmpty());
    QCOMPARE(redoTool.last().first().toBool(), false);
    // Count and index both at 1 mean that the font step is the only one left and is still in
    // effect.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->index(), 1);
    // With nothing to redo this does nothing; a leftover conversion would take the simple text out
    // of the scene here.
    stack->redo();
    QCOMPARE(simple->toGI()->scene(), m_group->toGI()->scene());
    stack->undo();
    // Undo reaches the font step directly and brings 14 points back to 12.
    QCOMPARE(simple->font().pointSize(), 12);
    QCOMPARE(simple->toGI()->scene(), m_group->toGI()->scene());
}

void tst_KpTextBoxEditor::acceptedConversionBecomesBox()
{
    // The XML entities give a text that looks like markup, which has to arrive in the editor as
    // the characters themselves.
    KpGIText* simple = KpGIText::tryNew(
        parseElement(R"(<frame x="20" y="30"><text font="DejaVu Sans" size="12">&lt;b&gt; &amp; Co</text></frame>)"),
        *m_group);
    QVERIFY(simple);
    QString shown;
    // Accepts without typing anything: OK alone is enough to convert. The text found in the field
    // is noted for the check below.
    m_dialogs->dialogs << [&shown](QDialog* dialog) {
        shown = qobject_cast<KpTextBoxEditor*>(dialog)->textEdit()->toPlainText();
        return int(QDialog::Accepted);
    };
    QVERIFY(simple->convertToTextBox());
    QCOMPARE(shown, QString("<b> & Co"));
    // The simple text is out of the scene but still exists, because undoing the conversion has to
    // bring the same item back.
    QVERIFY(!simple->toGI()->scene());
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1); // one macro
    KpGITextBox* converted = nullptr;
    // The new box is not handed back by the conversion, so it is looked up among the group's
    // children.
    for (QGraphicsItem* gi : m_group->toGI()->childItems())
        if (gi->type() == KpGITextBox::Type)
            converted = static_cast<KpGITextBox*>(gi);
    QVERIFY(converted);
    QCOMPARE(converted->document()->toPlainText(), QString("<b> & Co"));
    // Taking out the text and adding the box form one macro, so a single undo restores the simple
    // text.
    stack->undo();
    QVERIFY(simple->toGI()->scene());
}

void tst_KpTextBoxEditor::resizeMagnets_data()
{
    QTest::addColumn<double>("angle");
    // A pair of alignment flags naming the corner that is dragged.
    QTest::addColumn<int>("handle");
    QTest::addColumn<double>("drag");   // along the box's width, scene units
    QTest::addColumn<bool>("snaps");

    const int rightBottom = Qt::AlignRight | Qt::AlignBottom;
    const int leftTop = Qt::AlignLeft | Qt::AlignTop;
    // The other item's edge lies 20 away. A drag of 19.2 leaves a gap of 0.8, which snaps; the
    // 15.0 of the next row leaves 5, which does not.
    QTest::newRow("0°, right edge near") << 0.0 << rightBottom << 19.2 << true;
    QTest::newRow("0°, right edge far") << 0.0 << rightBottom << 15.0 << false;
    // The drag is measured along the box's width, which points to the right, so pulling the left
    // edge outward is negative.
    QTest::newRow("0°, left edge near") << 0.0 << leftTop << -19.2 << true;
    // Turned by 90 degrees, the width runs down the page, so the right edge of the box becomes its
    // bottom edge in the scene.
    QTest::newRow("90°, right edge near") << 90.0 << rightBottom << 19.2 << true;
    // The drag is as long as in the rows that snap; only the slant differs. A slanted box has no
    // edge parallel to the page that could line up.
    QTest::newRow("30°, right edge near") << 30.0 << rightBottom << 19.2 << false;
}

void tst_KpTextBoxEditor::resizeMagnets()
{
    QFETCH(double, angle);
    QFETCH(int, handle);
    QFETCH(double, drag);
    QFETCH(bool, snaps);

    // The subclass is needed because the test calls mousePressEvent() itself.
    auto* item = new PressableBox(
        parseElement(R"(<frame role="textbox" x="100" y="100" width="40"><plaintext font="DejaVu Sans" size="6">Hi</plaintext></frame>)"),
        *m_group);
    item->setMatrixGI(QTransform().rotate(angle), true);
    KpGScene* scene = item->kpgscene();
    QVERIFY(scene);
    // Taken after the rotation, so that right and bottom here are those of the turned box.
    const QRectF own = item->magnetRect();
    const bool quarter = angle == 90.0;
    const bool right = handle & Qt::AlignRight;
    // Another item whose edge lies 20 beyond the dragged edge of the box.
    const double edge = quarter ? own.bottom() + 20 : right ? own.right() + 20 : own.left() - 20;
    // The same side of both items has to line up, so the strip's own bottom, right or left side is
    // put on the edge. With an edge at 160, for example, the strip for the right side spans 155 to
    // 160.
    const QRectF other = quarter ? QRectF(10, edge - 5, 20, 5)
                         : right ? QRectF(edge - 5, 10, 5, 20)
                                 : QRectF(edge, 10, 5, 20);
    new KpTestRectItem(other, m_group);

    // Gives the handle as a share of the width and height, which is scaled to the selection
    // rectangle to find the corner to press.
    const QPointF p = KpGIBase::selectState2Point(handle);
    const QRectF r0 = item->selectionRect();
    const QPointF corner(r0.x() + p.x() * r0.width(), r0.y() + p.y() * r0.height());
    const QPointF cornerScene = item->mapToScene(corner);
    // The events do not pass through the scene, which would otherwise fill in the positions, so
    // both the scene and the item position are set by hand.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setScenePos(cornerScene);
    press.setPos(corner);
    item->mousePressEvent(&press);
    // Set after the press, so the resize uses the corner of this row whatever the press has
    // selected.
    item->setSelectState(handle);

    // The drag runs along the box's own width.
    const QPointF along = item->mapToScene(QPointF(1, 0)) - item->mapToScene(QPointF(0, 0));
    const QPointF unit = along / std::hypot(along.x(), along.y());
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(cornerScene + unit * drag);
    move.setPos(item->mapFromScene(move.scenePos()));
    item->resizeEvent(&move);

    const QRectF now = item->magnetRect();
    const double moved = quarter ? now.bottom() : right ? now.right() : now.left();
    // A vertical edge is matched by the x line, a horizontal one by the y line; turned by 90
    // degrees, the dragged edge is horizontal.
    const QLineF line = quarter ? scene->yMatchingLine() : scene->xMatchingLine();
    if (snaps) {
        // The edge moves on from 19.2 to the full 20: snapping changes the size and does not
        // merely show the line.
        QVERIFY2(std::abs(moved - edge) < 1e-3, qPrintable(QString::number(moved - edge)));
        QVERIFY(!line.isNull());
        // The other edge stays where it was.
        const double kept = quarter ? now.top() : right ? now.left() : now.right();
        const double before = quarter ? own.top() : right ? own.left() : own.right();
        QVERIFY2(std::abs(kept - before) < 1e-3, qPrintable(QString::number(kept - before)));
    } else {
        // Without a match the edge stays clearly away from the target, and neither guide line may
        // be set.
        QVERIFY(std::abs(moved - edge) > 0.5);
        QVERIFY(scene->xMatchingLine().isNull());
        QVERIFY(scene->yMatchingLine().isNull());
    }
}

void tst_KpTextBoxEditor::placeholdersAreEditHints_data()
{
    // The rows list the kind of item, the two modes of the scene and product, and whether the
    // placeholder is painted. The two kinds differ only in the preview, where a simple text still
    // shows its placeholder and a text box does not.
    QTest::addColumn<bool>("textBox");
    QTest::addColumn<bool>("printing");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("shown");
    QTest::newRow("simple text, editing") << false << false << false << true;
    QTest::newRow("simple text, preview") << false << false << true << true;
    QTest::newRow("simple text, output") << false << true << false << false;
    QTest::newRow("text box, editing") << true << false << false << true;
    QTest::newRow("text box, preview") << true << false << true << false;
    QTest::newRow("text box, output") << true << true << false << false;
}

void tst_KpTextBoxEditor::placeholdersAreEditHints()
{
    QFETCH(bool, textBox);
    QFETCH(bool, printing);
    QFETCH(bool, preview);
    QFETCH(bool, shown);
    KpGIBase* item = nullptr;
    // Both frames have an empty text, so anything dark in the picture comes from the placeholder.
    if (textBox)
        item = box(R"(<frame role="textbox" x="20" y="20" width="80"><plaintext font="DejaVu Sans" size="20"></plaintext></frame>)");
    else
        item = KpGIText::tryNew(parseElement(R"(<frame x="20" y="20"><text font="DejaVu Sans" size="20"></text></frame>)"),
                                *m_group);
    QVERIFY(item);
    item->setPageIDs({4}); // the left page
    KpGScene* scene = item->kpgscene();
    QVERIFY(scene);
    m_product->setInPreviewMode(preview);
    scene->myIsPrinting = printing;
    const QRectF area = item->toGI()->sceneBoundingRect();
    // Four pixels per scene unit make the strokes of the letters thick enough to give really dark
    // pixels.
    QImage image(area.size().toSize() * 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // An empty target rectangle means the whole image, so the item's area fills it.
    scene->render(&painter, QRectF(), area);
    // Painting has to be finished before the pixels are read.
    painter.end();
    scene->myIsPrinting = false;
    // Counts the pixels darker than middle grey; a single one is enough to count as shown.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    QCOMPARE(dark > 0, shown);
}

void tst_KpTextBoxEditor::fontDialogStartsFromTheText_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("family");
    // The family is the one the text asks for, which need not be the one it is drawn with.
    QTest::newRow("nothing selected") << false << "DejaVu Serif";
    QTest::newRow("a word selected") << true << "DejaVu Serif";
    // A family this computer lacks: the dialog shows the one the text is drawn with.
    QTest::newRow("Times, nothing selected") << false << "Times";
    QTest::newRow("Times, a word selected") << true << "Times";
}

// The font dialog opens at the text's own font; choosing only another size keeps the family.
void tst_KpTextBoxEditor::fontDialogStartsFromTheText()
{
    QFETCH(bool, select);
    QFETCH(QString, family);
    KpGITextBox* item = box(QString(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext font="%1" size="14" bold="true">Hello world</plaintext></frame>)").arg(family));
    QVERIFY(item);
    // Takes the place of the dialogs installed by init() for this test only, because the starting
    // font has to be noted as well. The last line puts the usual ones back.
    auto dialogs = std::make_shared<KpFontNotingDialogs>();
    KpDialogs::setAnswerer(dialogs);
    KpTextBoxEditor editor(*item);
    KpTextEdit* edit = editor.textEdit();
    QTextCursor cursor(edit->document());
    // In "Hello world" positions 6 to 11 are the second word. Without a selection the cursor
    // stands inside the first.
    cursor.setPosition(select ? 6 : 2);
    if (select)
        cursor.setPosition(11, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);

    // What the font dialog answers when only the size was changed in it.
    const QString drawn = QFontInfo(QFont(family)).family();
    QVERIFY(QFontDatabase::families().contains(drawn));
    QFont bigger(drawn);
    bigger.setPointSize(36);
    bigger.setBold(true);
    dialogs->fonts << bigger;
    editor.setFont();
    QCOMPARE(dialogs->initialFonts.size(), 1);
    const QFont initial = dialogs->initialFonts.first();
    // The dialog starts from the drawn family, since it could not show one that is not installed.
    QCOMPARE(initial.family(), drawn);
    QCOMPARE(initial.pointSize(), 14);
    QVERIFY(initial.bold());
    // The answer names the drawn family, but that was already the dialog's starting point and so
    // is no new choice. The text keeps the family it asked for, and only the size goes from 14 to
    // 36.
    QCOMPARE(fontAt(edit, 7).family(), family);
    QCOMPARE(fontAt(edit, 7).pointSize(), 36);
    // Position 1 lies in "Hello", so it keeps 14 points when only the second word was selected.
    QCOMPARE(fontAt(edit, 1).pointSize(), select ? 14 : 36);
    QCOMPARE(fontAt(edit, 1).family(), family);
    // The text is drawn and printed with an outline font: no warning of a grainy print.
    QCOMPARE(boxTexts(), QStringList());
    KpDialogs::setAnswerer(m_dialogs);
}

void tst_KpTextBoxEditor::namedPicturesAreNeverLoaded_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("picture file") << false;
    // Reading /dev/zero never comes to an end, so a load would show as a test that hangs.
    QTest::newRow("endless device") << true;
}

// Rich text from a foreign template or product names a local file or a device: neither the
// dialog's field nor the in-place editor of a simple text reads it.
void tst_KpTextBoxEditor::namedPicturesAreNeverLoaded()
{
    QFETCH(bool, device);
    QTemporaryDir outside;
    QString source = QStringLiteral("/dev/zero");
    if (!device) {
        source = outside.filePath("private.png");
        // The size is the one isPicture() looks for.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(source));
    }
    const QString img = QString("<img src=\"%1\"/>").arg(source);
    KpGITextBox* item = new KpGITextBox(m_group);
    item->setHtml(QString("<html><body><p>Hi%1</p></body></html>").arg(img));

    KpTextBoxEditor editor(*item);
    editor.resize(800, 600);
    // The dialog is really shown and painted, because a document asks for its pictures only when
    // it is laid out or drawn.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.textEdit()->grab();
    QTextDocument* field = editor.textEdit()->document();
    QVERIFY(field->toHtml().contains(source)); // the text itself is kept as written
    // Asked for by bare path and by file URL, since the two are different names to the document.
    QVERIFY(!isPicture(field->resource(QTextDocument::ImageResource, QUrl(source))));
    QVERIFY(!isPicture(field->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(source))));
    // A picture 400 wide would stretch the text beyond this, so the layout must not have got its
    // size either.
    QVERIFY2(field->idealWidth() < 300, qPrintable(QString::number(field->idealWidth())));
    editor.reject();

    // Rich text pasted into the in-place editor of a simple text.
    KpGIText* text = KpGIText::tryNew(
        parseElement(R"(<frame x="50" y="60"><text size="20">Hi</text></frame>)"), *m_group);
    QVERIFY(text);
    // Opens the in-place editor, which is why editor() is asked only afterwards.
    text->editItem();
    KpGITextEditor* inPlace = text->editor();
    QVERIFY(inPlace);
    QTextCursor cursor(inPlace->document());
    cursor.movePosition(QTextCursor::End);
    // insertHtml() brings the picture tag into the document as pasted rich text would.
    cursor.insertHtml(img);
    QVERIFY(inPlace->document()->toHtml().contains(source));
    QVERIFY(!isPicture(inPlace->document()->resource(QTextDocument::ImageResource, QUrl(source))));
    QVERIFY(inPlace->document()->idealWidth() < 300);
    // Losing the focus is sent through the scene, so the editor handles the end of editing as in
    // normal use, before cleanup() deletes the product.
    QFocusEvent out(QEvent::FocusOut);
    QVERIFY(inPlace->scene());
    inPlace->scene()->sendEvent(inPlace, &out);
}

QTEST_MAIN(tst_KpTextBoxEditor)
#include "tst_KpTextBoxEditor.moc"
