// Simple texts and their commands: the font scales, the layout-XML round trip (alignment,
// fractional sizes, colours, placeholder, umlauts and emoji), the anchor kept when the text
// grows, scaling with the handles as one font step, the editor's closing, copies, and the
// undo and redo of the three text commands.

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLineEdit>
#include <QtXml/QDomDocument>

#include <cmath>

#include "KpComChangeText.h"
#include "KpComChangeTextFont.h"
#include "KpComSetTextFontColor.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGITextEditor.h"
#include "KpGScene.h"
#include "KpProductPluginFactory.h"

using namespace fun_040904;
using KpEditorTestSupport::parseElement;
using KpEditorTestSupport::writeLayout;

namespace {

// Collects the attributes in a map sorted by name, so that two elements compare equal whatever
// order their attributes are held in.
QMap<QString, QString> attributes(const QDomElement& e)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap all = e.attributes();
    for (int i = 0; i < all.count(); ++i)
        map.insert(all.item(i).nodeName(), all.item(i).nodeValue());
    return map;
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so every row starts with its own
// host, product and spread, and with an empty undo stack. A slot whose name ends in _data supplies
// the rows for the slot of the same name without that ending.
class tst_KpGIText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fontScales();
    void roundTrip_data();
    void roundTrip();
    void placeholder();
    void blankTextSurvivesSavingAndReopening_data();
    void blankTextSurvivesSavingAndReopening();
    void typedTextKeepsEveryCharacter_data();
    void typedTextKeepsEveryCharacter();
    void anchorKeptWhenTextGrows_data();
    void anchorKeptWhenTextGrows();
    void scalingBecomesOneFontStep_data();
    void scalingBecomesOneFontStep();
    void closingTheEditor();
    void editedTextOverTheEdge_data();
    void editedTextOverTheEdge();
    void inPlaceEditor();
    void copyShowsPlaceholderInSourceStyle();
    void commandsUndoAndRedo();
    void chosenFontIsOneMacro();
    // Qt Test pairs a data slot with its test by name, so the two need not stand next to each
    // other.
    void fontDialogOpensAtTheText_data();
    void largerFontAsksLikeAMove_data();
    void largerFontAsksLikeAMove();
    void pageFontChangeAsksOnce_data();
    void pageFontChangeAsksOnce();
    void fontDialogOpensAtTheText();

private:
    // Builds an item in m_group from the XML of one frame. The result is null when the factory
    // makes nothing, or something other than a simple text, so callers verify it before use.
    KpGIText* read(const QString& frame);

    // Host and product are made in init() and deleted in cleanup(). The group is reached through
    // the product and is not deleted separately.
    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void tst_KpGIText::init()
{
    m_env = new KpEditorHost();
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, KpEditorTestSupport::spreadXml());
    QVERIFY(m_group);
    // The list of box texts is shared by the tests, so it is emptied here; otherwise boxes of an
    // earlier row would be counted again. The default answer limits a font change to the one text,
    // and tests of a wider scope set another answer.
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxesWithText("Only this text");
}

void tst_KpGIText::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    // The product works in a directory that the host's tree made, so it goes before the host.
    delete m_product;
    delete m_env;
}

KpGIText* tst_KpGIText::read(const QString& frame)
{
    KpGIBase* item = KpProductPluginFactory::instance()->tryCreateKpGIBase(parseElement(frame), m_group);
    if (!item || item->toGI()->type() != KpGIText::Type)
        return nullptr;
    // The type() check above is what makes this static_cast valid, as a factory may return any
    // kind of item for a frame.
    return static_cast<KpGIText*>(item);
}

void tst_KpGIText::fontScales()
{
    QFont f("DejaVu Sans");
    f.setPointSize(32);
    // With false the font goes from user points to stored points, ten times as many, and with true
    // it goes back: 32 becomes 320 and then 32 again.
    QCOMPARE(KpFontTools::convertFont(f, false).pointSize(), 320);
    QCOMPARE(KpFontTools::convertFont(KpFontTools::convertFont(f, false), true).pointSize(), 32);
    f.setPointSize(325);
    // 325 stored points would be 32.5 user points. The half is dropped on the way back, not
    // rounded up to 33.
    QCOMPARE(KpFontTools::convertFont(f, true).pointSize(), 32);
    // The fake host is metric: one unit is a millimetre.
    QVERIFY(std::abs(10.0 / KpFontTools::pointsPerUnit() - 3.757) < 0.001);
    // Stored points are tenths of a user point, so this factor is ten times the points per unit:
    // 10 / 3.757 is about 2.6617, and ten times that is 26.617.
    QVERIFY(std::abs(KpFontTools::convertPointsPerUnit() - 26.617323132011837) < 1e-9);

    // A text of 32 points holds 320 stored points and is drawn 32 / 2.66 units high.
    KpGIText* text = read(R"(<frame x="10" y="10"><text size="32">A</text></frame>)");
    QVERIFY(text);
    // The qualified call reaches the stored font of the Qt base class, while text->font() answers
    // in user points. Mixing up the two gives sizes wrong by a factor of ten.
    QCOMPARE(text->QGraphicsSimpleTextItem::font().pointSize(), 320);
    QCOMPARE(text->font().pointSize(), 32);
    QVERIFY(text->matrixGI().isIdentity());
    // The step from stored points to units sits in the item's transform as a scale of 1 / 26.617.
    // matrixGI() leaves it out and stays the identity until the user scales or turns the text.
    QVERIFY(std::abs(text->transform().m11() * 26.617323132011837 - 1.0) < 1e-9);

    // The item's own rule: 325 stored points are 32 user points, not 32.5.
    QFont stored("DejaVu Sans");
    stored.setPointSize(325);
    // Set through the base class, the font skips the conversion of KpGIText::setFont(), which puts
    // exactly 325 stored points into the item.
    text->QGraphicsSimpleTextItem::setFont(stored);
    QCOMPARE(text->font().pointSizeF(), 32.0);
    // A font set in pixels becomes points at the screen's resolution, not 1 point.
    QFont pixels("DejaVu Sans");
    // QFont answers -1 for the point size of a font set in pixels, so a conversion that only reads
    // pointSize() has nothing to work with.
    pixels.setPixelSize(32);
    QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    text->setFont(pixels);
    // At 96 dots per inch, 32 pixels are 32 × 72 / 96 = 24 points. The expected value is worked
    // out from the screen's own resolution, because that differs between machines.
    QCOMPARE(text->font().pointSize(), qRound(32 * 72.0 / dpi));
    QVERIFY(text->font().pointSize() > 1);
    // Rounding comes before the multiplication by ten, so the stored size is a whole number of
    // user points, 240 at 96 dots per inch.
    QCOMPARE(KpFontTools::convertFont(pixels, false).pointSize(), 10 * qRound(32 * 72.0 / dpi));
}

// The two expected columns hold what is written, which may differ from the frame: a colour of six
// digits gains the alpha value ff, and a broken size becomes a whole one.
void tst_KpGIText::roundTrip_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("expectedColor");
    QTest::addColumn<QString>("expectedSize");
    QTest::newRow("left top")
        << R"(<frame x="10" y="20" halign="left" valign="top"><text font="DejaVu Sans" bold="false" italic="false" size="12" color="ff102030" halign="left" valign="top">Hallo</text></frame>)"
        << "ff102030" << "12";
    // Sizes are whole points: 10.5 is held (and written) as 11.
    QTest::newRow("centre, 10.5, six digits")
        << R"(<frame x="10" y="20" halign="center" valign="center"><text font="DejaVu Serif" bold="true" italic="false" size="10.5" color="a0b0c0" halign="center" valign="center">Grüße aus Köln – 😀 ß</text></frame>)"
        << "ffa0b0c0" << "11";
    // The content holds escaped markup characters, which must come back as the plain text "<b> &
    // Co" and be escaped again on writing.
    QTest::newRow("right bottom, bold italic, alpha")
        << R"(<frame x="10" y="20" halign="right" valign="bottom"><text font="Liberation Sans" bold="true" italic="true" size="18" color="80ff0000" halign="right" valign="bottom">&lt;b&gt; &amp; Co</text></frame>)"
        << "80ff0000" << "18";
    // The item shows its placeholder for this empty text, yet the element has to be written empty
    // again. The missing alignment attributes must not turn up in the text element either.
    QTest::newRow("no alignment, empty content")
        << R"(<frame x="10" y="20"><text font="Times" bold="false" italic="false" size="32" color="ff000000"></text></frame>)"
        << "ff000000" << "32";
}

void tst_KpGIText::roundTrip()
{
    QFETCH(QString, frame);
    QFETCH(QString, expectedColor);
    QFETCH(QString, expectedSize);
    const QDomElement source = parseElement(frame);
    KpGIText* text = read(frame);
    QVERIFY(text);

    QDomDocument first;
    const QDomElement written = writeLayout(text, first);
    QCOMPARE(written.tagName(), QString("frame"));
    QCOMPARE(written.attribute("x").toDouble(), 10.0);
    QCOMPARE(written.attribute("halign"), source.attribute("halign"));
    // attribute() gives an empty string for a missing attribute, so these two comparisons also
    // hold for a frame without any alignment.
    QCOMPARE(written.attribute("valign"), source.attribute("valign"));
    const QDomElement in = source.firstChildElement("text");
    const QDomElement out = written.firstChildElement("text");
    QCOMPARE(written.firstChildElement().tagName(), QString("text"));
    // The expectation starts from all attributes of the source and replaces just colour and size,
    // so an attribute that is lost, added or changed in writing makes the comparison fail.
    QMap<QString, QString> expected = attributes(in);
    expected["color"] = expectedColor;
    expected["size"] = expectedSize;
    QCOMPARE(attributes(out), expected);
    QCOMPARE(out.text(), in.text());
    // A matrix attribute with content is accepted only while the text's own matrix is the
    // identity.
    QVERIFY(!written.hasAttribute("matrix") || written.attribute("matrix").isEmpty() ||
            text->matrixGI().isIdentity());

    // Read back and written again: the same element, character for character.
    QDomDocument copy;
    // Going through a string brings escaping and parsing into the test, which handing over the
    // element directly would skip. The frame is the first child of the root element that
    // writeLayout() puts around it.
    copy.setContent(first.toString());
    KpGIBase* reread = KpProductPluginFactory::instance()->tryCreateKpGIBase(
        copy.documentElement().firstChildElement(), m_group);
    QVERIFY(reread);
    QDomDocument second;
    QCOMPARE(writeLayout(reread, second).firstChildElement("text").text(), in.text());
    QCOMPARE(second.toString(), first.toString());
}

// An empty text element gives an item that shows the default text but counts as having no content,
// and the completeness check reports it. setText() ends that state and clearContent() brings it
// back.
void tst_KpGIText::placeholder()
{
    KpGIText* text = read(R"(<frame><text></text></frame>)");
    QVERIFY(text);
    QCOMPARE(text->text(), KpGIText::defaultText());
    QVERIFY(!text->hasContent());
    QCOMPARE(text->checkCompletness(), QStringList("Example text not changed"));
    text->setText("Hi");
    QVERIFY(text->hasContent());
    QVERIFY(text->checkCompletness().isEmpty());
    text->clearContent();
    QVERIFY(!text->hasContent());

    // Only a frame whose first child is a text makes a simple text.
    QVERIFY(!KpGIText::tryNew(parseElement(R"(<frame><item_frame/><text/></frame>)"), *m_group));
    // A text element without the frame around it is turned down too, since position and alignment
    // are read from the frame.
    QVERIFY(!KpGIText::tryNew(parseElement(R"(<text/>)"), *m_group));
    // The cast picks the KpGIBase part of the object, which is the pointer the lookup has to find
    // for the graphics item.
    QCOMPARE(KpGIBase::toKpGIBase(text, false), static_cast<KpGIBase*>(text));
}

// QChar::isSpace() is true for every character in these rows, so code that trims the text or tests
// it for blanks would take it for empty. QDomDocument also drops text nodes of plain white space
// by default, which puts the single space at risk on reading as well.
void tst_KpGIText::blankTextSurvivesSavingAndReopening_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("no-break space between spaces") << QStringLiteral(" \u00a0 ");
    QTest::newRow("no-break space") << QStringLiteral("\u00a0");
    QTest::newRow("en quad U+2000") << QStringLiteral("\u2000");
    QTest::newRow("em space U+2003") << QStringLiteral("\u2003");
    QTest::newRow("hair space U+200A") << QStringLiteral("\u200a");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000");
    QTest::newRow("one space") << QStringLiteral(" ");
}

// A text of blanks alone is the customer's text: after saving the product and opening it again
// it is still there, not the placeholder, and the product check has nothing to say about it.
void tst_KpGIText::blankTextSurvivesSavingAndReopening()
{
    QFETCH(QString, content);
    KpGIText* text = read(R"(<frame x="10" y="10"><text size="12">Hallo</text></frame>)");
    QVERIFY(text);
    text->setText(content);
    QVERIFY(text->hasContent());
    QVERIFY(m_product->save());

    // A second product on the same directory reads what save() wrote to disk. Asking m_product
    // again would only show the item still in memory.
    KpComplexProduct again(m_product->containerDir(), "5001");
    again.init();
    auto* back = static_cast<KpGIText*>(KpEditorTestSupport::firstItemOfType(again, KpGIText::Type));
    QVERIFY(back);
    QCOMPARE(back->text(), content);
    QVERIFY(back->hasContent());
    QCOMPARE(back->checkCompletness(), QStringList());
}

void tst_KpGIText::typedTextKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    // The helper fills both columns from pairs of row name and text, so a new case needs just one
    // line here.
    KpEditorTestSupport::addTypedAndPastedRows({
        {"three no-break spaces", QStringLiteral("\u00a0\u00a0\u00a0")},
        {"no-break space inside a word", QStringLiteral("a\u00a0b")},
        {"narrow no-break space", QStringLiteral("\u202f")},
        {"no-break space between spaces", QStringLiteral(" \u00a0 ")},
        {"ideographic, em and no-break space", QStringLiteral("\u3000\u2003\u00a0")},
        {"no-break spaces on two lines", QStringLiteral("10\u00a0kg\n5\u00a0\u20ac")},
    });
}

// What the customer types or pastes into a text on the page is stored as typed: a no-break
// space stays one, through the editor, the saving and the reopening of the product.
void tst_KpGIText::typedTextKeepsEveryCharacter()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    KpGIText* text = read(R"(<frame x="10" y="10"><text size="12"></text></frame>)");
    QVERIFY(text);
    // Fetched before editItem(), because the text is off its scene while the editor is open, as
    // inPlaceEditor() checks. Asked for later, text->scene() would be null and no event could be
    // sent.
    QGraphicsScene* scene = text->scene();
    QVERIFY(scene);
    text->editItem();
    KpGITextEditor* editor = text->editor();
    QVERIFY(editor);
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        // The shortcut is sent straight to the editor through the scene, so the test does not
        // depend on a window having the keyboard focus.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        scene->sendEvent(editor, &paste);
    } else {
        // The loop sends one key event for each UTF-16 unit. That is one whole character for the
        // texts above; an emoji would be split into two events with half a character each.
        for (const QChar c : typed) {
            const bool enter = c == QLatin1Char('\n');
            // A line break arrives as the Return key with "\r", as from a keyboard. Other
            // characters have no key code of their own here, and the editor takes them from the
            // event's text.
            QKeyEvent key(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_unknown,
                          Qt::NoModifier, enter ? QStringLiteral("\r") : QString(c));
            scene->sendEvent(editor, &key);
        }
    }
    // Losing the focus closes the editor and hands its text to the item, so the results can be
    // checked only after this event.
    QFocusEvent out(QEvent::FocusOut);
    scene->sendEvent(editor, &out);
    QVERIFY(!text->editor());
    // QTextDocument::toPlainText() turns no-break spaces into ordinary ones, so a text taken from
    // the editor that way would differ here. Comparing code points shows such a change, although
    // both strings look alike.
    QCOMPARE(text->text().toUcs4(), typed.toUcs4());
    QVERIFY(text->hasContent());
    QVERIFY(m_product->save());

    KpComplexProduct again(m_product->containerDir(), "5001");
    again.init();
    auto* back = static_cast<KpGIText*>(KpEditorTestSupport::firstItemOfType(again, KpGIText::Type));
    QVERIFY(back);
    QCOMPARE(back->text().toUcs4(), typed.toUcs4());
    QCOMPARE(back->checkCompletness(), QStringList());
}

void tst_KpGIText::anchorKeptWhenTextGrows_data()
{
    QTest::addColumn<QString>("halign");
    QTest::addColumn<QString>("valign");
    QTest::newRow("right bottom") << "right" << "bottom";
    QTest::newRow("centre bottom") << "center" << "bottom";
    QTest::newRow("left top") << "left" << "top";
}

void tst_KpGIText::anchorKeptWhenTextGrows()
{
    QFETCH(QString, halign);
    QFETCH(QString, valign);
    KpGIText* text = read(QString(R"(<frame x="50" y="60" halign="%1" valign="%2"><text size="20">Ab</text></frame>)")
                              .arg(halign, valign));
    QVERIFY(text);
    // alignPoint() is multiplied by the width and height of the text's box, so (1, 1) means the
    // lower right corner and (0.5, 1) the middle of the lower edge. The box is measured anew on
    // each call, which lets the same lambda serve before and after a change.
    auto anchor = [text] {
        const QPointF a = text->alignPoint();
        const QRectF r = text->QGraphicsSimpleTextItem::boundingRect();
        return text->mapToParent(QPointF(a.x() * r.width(), a.y() * r.height()));
    };
    const QPointF before = anchor();
    // The frame's x and y give the anchor, not the upper left corner: a text aligned right and
    // bottom ends at (50, 60) and grows to the left and upwards.
    QVERIFY(std::abs(before.x() - 50) < 1e-6 && std::abs(before.y() - 60) < 1e-6);
    text->setText("A much longer text than before");
    const QPointF after = anchor();
    QVERIFY2(std::abs(after.x() - before.x()) < 1e-6, qPrintable(QString::number(after.x())));
    QVERIFY(std::abs(after.y() - before.y()) < 1e-6);
    text->setFont(QFont("DejaVu Sans", 40));
    QVERIFY(std::abs(anchor().x() - before.x()) < 1e-6);
}

// The mirrored row has one negative factor, which makes the determinant of the scaling negative;
// the last row leads to a size that is not a whole number.
void tst_KpGIText::scalingBecomesOneFontStep_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::newRow("1.5") << 1.5 << 1.5;
    QTest::newRow("mirrored") << -1.5 << 1.5;
    QTest::newRow("1.37 gives whole points") << 1.37 << 1.37;
}

void tst_KpGIText::scalingBecomesOneFontStep()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    KpGIText* text = read(R"(<frame x="120" y="60"><text size="32">Scale me</text></frame>)");
    QVERIFY(text);
    // These calls stand for dragging a handle: the state before the drag is saved, the matrix is
    // scaled, and the release turns the result into a command. Without the saved state the release
    // has nothing to compare the new matrix with.
    text->saveOldPositionAndMatrixGI();
    text->setMatrixGI(QTransform::fromScale(sx, sy), true);
    QUndoStack* stack = m_product->undoStack();
    const int before = stack->count();
    text->appendCommandMouseRelease(nullptr);
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(stack->text(stack->count() - 1), QString("setFont"));
    // In the mirrored row the determinant is -1.5 × 1.5 = -2.25. A size worked out from the plain
    // square root of it would be NaN, so the sign has to be dropped first.
    QVERIFY(std::isfinite(text->font().pointSizeF()));
    // 32 × 1.5 = 48; 32 × 1.37 = 43.84, held as the whole 44.
    QCOMPARE(text->font().pointSizeF(), std::abs(sx) == 1.5 ? 48.0 : 44.0);
    // The enlargement has moved into the font, so the matrix left over may still mirror the text,
    // with determinant -1, but must not scale it. Otherwise the text would be enlarged twice.
    QVERIFY(std::abs(std::abs(text->matrixGI().determinant()) - 1.0) < 1e-9);

    stack->undo();
    QCOMPARE(text->font().pointSize(), 32);
    QVERIFY(text->matrixGI().isIdentity());
}

void tst_KpGIText::closingTheEditor()
{
    KpGIText* text = read(R"(<frame x="50" y="60"><text size="20">Old</text></frame>)");
    QVERIFY(text);
    QUndoStack* stack = m_product->undoStack();
    const int before = stack->count();
    // A null string and an unchanged text both close the editor without a command, so the user
    // gets no undo step that does nothing.
    text->closeEditor(QString());
    text->closeEditor("Old");
    QCOMPARE(stack->count(), before);
    text->closeEditor("Grüße 😀");
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(text->text(), QString("Grüße 😀"));
    stack->undo();
    QCOMPARE(text->text(), QString("Old"));
    stack->redo();
    QCOMPARE(text->text(), QString("Grüße 😀"));
}

void tst_KpGIText::editedTextOverTheEdge_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("asked");
    QTest::newRow("a shorter text") << "Sum" << false;
    QTest::newRow("a longer text, refused") << "Summer by the sea side" << true;
}

// A text placed over the spread's edge before asks again only when the typed text makes it
// reach further out; refused, it keeps its text.
void tst_KpGIText::editedTextOverTheEdge()
{
    QFETCH(QString, newText);
    QFETCH(bool, asked);
    KpGIText* text = read(R"(<frame x="390" y="60"><text font="DejaVu Sans" size="20">Summer</text></frame>)");
    QVERIFY(text);
    // The text has to start outside the area, since the test is about how far a new text reaches
    // compared with the old one, not about leaving the area for the first time.
    QVERIFY(!text->isInsideSaveArea());
    text->closeEditor(newText);
    // A box is recorded as its title and its text joined by "|", so this filter looks for the
    // title. The count after it makes sure that no other box came up.
    QCOMPARE(KpEditorTestSupport::boxTexts().filter("Item is outside printing area|").size(),
             asked ? 1 : 0);
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), asked ? 1 : 0);
    QCOMPARE(text->text(), asked ? QString("Summer") : newText);
    // A refused text leaves no command behind; an accepted one is a single undo step.
    QCOMPARE(m_product->undoStack()->count(), asked ? 0 : 1);
}

void tst_KpGIText::inPlaceEditor()
{
    KpGIText* text = read(R"(<frame x="50" y="60"><text size="20"></text></frame>)");
    QVERIFY(text);
    QGraphicsScene* scene = text->scene();
    QVERIFY(scene);
    QUndoStack* stack = m_product->undoStack();
    const int before = stack->count();

    // The placeholder is not offered for editing; leaving without typing changes nothing.
    text->editItem();
    KpGITextEditor* editor = text->editor();
    QVERIFY(editor);
    // The editor takes the place of the text, which leaves the scene until the editor is closed
    // and is put back then.
    QVERIFY(!text->scene());
    QCOMPARE(editor->toPlainText(), QString());
    QFocusEvent out(QEvent::FocusOut);
    scene->sendEvent(editor, &out);
    QCOMPARE(text->scene(), scene);
    QVERIFY(!text->editor());
    QCOMPARE(stack->count(), before);
    QCOMPARE(text->text(), KpGIText::defaultText());

    // Typed text becomes one command; Return is ignored on the spine.
    text->setFixedOnPage(2);
    text->editItem();
    editor = text->editor();
    // The text is set in the editor alone. The item and the undo stack learn of it when the focus
    // leaves, further down.
    editor->setPlainText(QString::fromUtf8("Grüße 😀"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    scene->sendEvent(editor, &enter);
    QCOMPARE(editor->toPlainText(), QString::fromUtf8("Grüße 😀"));
    scene->sendEvent(editor, &out);
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(stack->text(stack->count() - 1), QString("changeText"));
    QCOMPARE(text->text(), QString::fromUtf8("Grüße 😀"));
    QCOMPARE(text->scene(), scene);
}

// A copy takes over the look of its source, meaning font, alignment and colour, but not the words,
// so it counts as a text still to be filled in.
void tst_KpGIText::copyShowsPlaceholderInSourceStyle()
{
    KpGIText* text = read(R"(<frame x="50" y="60" halign="right"><text font="DejaVu Serif" size="20" italic="true" color="ff00ff00">Mine</text></frame>)");
    QVERIFY(text);
    KpGIBase* copied = text->tryCopy(*m_group);
    QVERIFY(copied);
    // The cast starts from toGI(), the graphics item behind the returned KpGIBase pointer.
    auto* copy = static_cast<KpGIText*>(copied->toGI());
    QCOMPARE(copy->text(), KpGIText::defaultText());
    QCOMPARE(copy->font().family(), QString("DejaVu Serif"));
    QCOMPARE(copy->font().pointSize(), 20);
    QVERIFY(copy->font().italic());
    QCOMPARE(copy->alignment(), text->alignment());
    // The colour is written as alpha, red, green and blue, so ff00ff00 is opaque green.
    QCOMPARE(copy->color(), QColor(0, 255, 0));
}

void tst_KpGIText::commandsUndoAndRedo()
{
    KpGIText* text = read(R"(<frame x="50" y="60"><text size="20" color="ff0000ff">Old</text></frame>)");
    QVERIFY(text);
    // The colour is part of the item's brush. The pattern set here shows whether the colour
    // command exchanges only the colour or replaces the whole brush and loses the style.
    QBrush dense = text->brush();
    dense.setStyle(Qt::Dense3Pattern);
    text->setBrush(dense);
    QUndoStack* stack = m_product->undoStack();

    // The text command is made after the change and changes nothing on push.
    text->setText("New");
    stack->push(new KpComChangeText(text, "Old"));
    QCOMPARE(text->text(), QString("New"));
    QCOMPARE(stack->text(stack->count() - 1), QString("changeText"));

    QFont big("DejaVu Sans");
    big.setPointSizeF(24.5);
    big.setBold(true);
    // QUndoStack::push() calls redo() at once, so here the push itself changes the font. The size
    // of 24.5 points is held as 25.
    stack->push(new KpComChangeTextFont(text, big));
    QCOMPARE(text->font().pointSizeF(), 25.0); // whole points
    QVERIFY(text->font().bold());
    QCOMPARE(stack->text(stack->count() - 1), QString("changeTextFont"));

    stack->push(new KpComSetTextFontColor(text, QColor(Qt::red)));
    QCOMPARE(text->color(), QColor(Qt::red));
    QCOMPARE(text->brush().style(), Qt::Dense3Pattern);
    QCOMPARE(stack->text(stack->count() - 1), QString("setTextFontColor"));

    // The commands come off in reverse order, first the colour, then the font, then the text, and
    // each undo must leave the work of the earlier commands alone.
    stack->undo();
    QCOMPARE(text->color(), QColor(Qt::blue));
    QCOMPARE(text->brush().style(), Qt::Dense3Pattern);
    stack->undo();
    QCOMPARE(text->font().pointSize(), 20);
    QVERIFY(!text->font().bold());
    stack->undo();
    QCOMPARE(text->text(), QString("Old"));
    stack->redo();
    stack->redo();
    stack->redo();
    QCOMPARE(text->text(), QString("New"));
    QCOMPARE(text->font().pointSizeF(), 25.0);
    QCOMPARE(text->color(), QColor(Qt::red));
}

void tst_KpGIText::chosenFontIsOneMacro()
{
    KpGIText* text = read(R"(<frame x="50" y="60"><text font="DejaVu Sans" size="20">Old</text></frame>)");
    QVERIFY(text);
    auto dialogs = KpScriptedDialogs::install();
    QFont chosen("DejaVu Serif");
    chosen.setPointSize(14);
    // One font is queued, so the first chooseFont() takes it and the second finds none left, which
    // counts as a cancelled dialog.
    dialogs->fonts << chosen;
    QUndoStack* stack = m_product->undoStack();
    const int before = stack->count();
    QVERIFY(text->chooseFont());
    // Family and size both change, yet the user can take them back with a single undo.
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(stack->text(stack->count() - 1), QString("setFont"));
    QCOMPARE(text->font().family(), QString("DejaVu Serif"));
    // The product may hold no last text settings, and the family is compared only where it does.
    if (KpVarnLayoutElement* last = m_product->lastTextSettings())
        QCOMPARE(last->attribute("font"), QString("DejaVu Serif"));

    // A cancelled choice changes nothing.
    QVERIFY(!text->chooseFont());
    QCOMPARE(stack->count(), before + 1);

    dialogs->colors << QColor(Qt::green);
    QVERIFY(text->chooseTextColor());
    QCOMPARE(text->color(), QColor(Qt::green));
    QCOMPARE(stack->text(stack->count() - 1), QString("setColor"));
    stack->undo();
    // The frame names no colour, so undo returns to black, the colour such a text starts with.
    QCOMPARE(text->color(), QColor(Qt::black));
}

void tst_KpGIText::fontDialogOpensAtTheText_data()
{
    QTest::addColumn<QString>("family");
    // The new text's own font: a family this computer lacks, drawn with its substitute.
    QTest::newRow("Times") << "Times";
    QTest::newRow("DejaVu Serif") << "DejaVu Serif";
    QTest::newRow("DejaVu Sans") << "DejaVu Sans";
}

// The editor's font button opens Qt's dialog at the selected text's font; a customer who
// changes only the size keeps the family.
void tst_KpGIText::fontDialogOpensAtTheText()
{
    QFETCH(QString, family);
    KpGIText* text = read(QString(R"(<frame x="50" y="60"><text font="%1" size="32">Summer</text></frame>)").arg(family));
    QVERIFY(text);
    // Takes away the scripted answers, so that the real Qt dialog opens and is handled by the
    // function passed to answerModal below.
    KpDialogs::setAnswerer(nullptr);
    // editSelectedTextItem() works on the selection, so without this line it would have no text to
    // change.
    text->toGI()->setSelected(true);

    // The starting values are wrong on purpose: if the dialog never came up, the comparisons below
    // would fail instead of passing by chance.
    QString shownFamily;
    int shownSize = 0;
    bool shownItalic = true;
    int shownWeight = 0;
    // This function runs while editSelectedTextItem() waits for the modal dialog, so the captured
    // variables are filled by the time that call returns.
    const auto answering = KpEditorTestSupport::answerModal<QFontDialog>([&](QFontDialog* dialog) {
        shownFamily = dialog->currentFont().family();
        shownSize = dialog->currentFont().pointSize();
        shownItalic = dialog->currentFont().italic();
        shownWeight = dialog->currentFont().weight();
        // Only the size is typed anew.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            // The line edits of the dialog are told apart by their content: the size field reads
            // 32, while the family and style fields hold names. Typing into that field, instead of
            // setting a whole new font, leaves the family as the dialog has it.
            if (edit->text() != QLatin1String("32"))
                continue;
            edit->selectAll();
            QTest::keyClicks(edit, "36");
        }
        dialog->accept();
    });
    m_group->editSelectedTextItem();
    // QFontInfo gives the family that is really used for drawing. Where Times is not installed the
    // dialog shows its substitute, but the text must still keep the name Times, as checked below.
    QCOMPARE(shownFamily, QFontInfo(QFont(family)).family());
    QCOMPARE(shownSize, 32);
    // Upright and regular, as the text is: not the first style of the family's list.
    QVERIFY(!shownItalic);
    QCOMPARE(shownWeight, int(QFont::Normal));
    QCOMPARE(text->font().family(), family);
    QCOMPARE(text->font().pointSize(), 36);
    QVERIFY(!text->font().italic());
    QCOMPARE(text->font().weight(), QFont::Normal);
    // The only box is the question whether other texts change too: the text is drawn and
    // printed with an outline font, so there is no warning of a grainy print.
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList("Accept changes.|<qt>Do you also want to apply changes for other text boxes?</qt>"));
    // What layout.xml keeps of it.
    QDomDocument document;
    // The saved file must name the family that was asked for, not the substitute, so that a
    // computer which has the font can use it.
    const QDomElement written = writeLayout(text, document).firstChildElement("text");
    QCOMPARE(written.attribute("font"), family);
    QCOMPARE(written.attribute("size"), QString("36"));
    QCOMPARE(written.attribute("italic"), QString("false"));
    QCOMPARE(written.attribute("bold"), QString("false"));
}

// At 36 points the long text crosses the spine, at 14 it does not. The rows that stay on the page
// have "refused" as their answer, so a question asked needlessly would show in the count and could
// also change the result.
void tst_KpGIText::largerFontAsksLikeAMove_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("neighbourSize");
    const int placed = int(QDialog::Accepted);
    const int refused = int(QDialog::Rejected);
    QTest::newRow("across the spine, placed, only this text") << 36 << placed << "Only this text" << 1 << 36 << 12;
    QTest::newRow("across the spine, placed, for this page") << 36 << placed << "For this page" << 1 << 36 << 36;
    QTest::newRow("across the spine, placed, for all pages") << 36 << placed << "For all pages" << 1 << 36 << 36;
    QTest::newRow("across the spine, refused") << 36 << refused << "For this page" << 1 << 12 << 12;
    QTest::newRow("stays on its page, only this text") << 14 << refused << "Only this text" << 0 << 14 << 12;
    QTest::newRow("stays on its page, for this page") << 14 << refused << "For this page" << 0 << 14 << 14;
}

// A font that makes a text reach over the spine asks the question a move asks, once, whatever
// other texts the change is given to; a text that the font keeps on its page asks nothing.
// Refused, the text keeps its font and nothing is pushed.
void tst_KpGIText::largerFontAsksLikeAMove()
{
    QFETCH(int, size);
    QFETCH(int, answer);
    QFETCH(QString, scope);
    QFETCH(int, questions);
    QFETCH(int, expectedSize);
    QFETCH(int, neighbourSize);
    KpEditorTestSupport::answerBoxesWithText(scope);
    // Pages with a 3 mm border: the printable areas of the two pages end before the spine.
    m_env->host.properties["5001"] = {{"inletbordercm", "30"}};
    // m_product was made in init(), before the border was set, so the test builds a product of its
    // own with the same number.
    KpCountingProduct product(QDir(m_env->tree.newContainer("spine")), "5001");
    KpGIPageGroup* group = KpEditorTestSupport::appendPageGroup(product, KpEditorTestSupport::spreadXml());
    QVERIFY(group);
    KpGIBase* item = KpProductPluginFactory::instance()->tryCreateKpGIBase(
        parseElement(R"(<frame x="20" y="60"><text font="DejaVu Sans" size="12">Summer at the sea - Grüße 2026</text></frame>)"),
        group);
    auto* text = dynamic_cast<KpGIText*>(item);
    QVERIFY(text);
    // The text has to start inside, so that only the new font can be what moves it out.
    QVERIFY(text->isInsideSaveArea());
    // A short text on the same page, well inside it in either size.
    auto* neighbour = dynamic_cast<KpGIText*>(KpProductPluginFactory::instance()->tryCreateKpGIBase(
        parseElement(R"(<frame x="20" y="20"><text font="DejaVu Sans" size="12">Hi</text></frame>)"),
        group));
    QVERIFY(neighbour);
    auto dialogs = KpScriptedDialogs::install();
    QFont chosen("DejaVu Sans");
    chosen.setPointSize(size);
    dialogs->fonts << chosen;
    // A single reply is queued for the question about the printing area, and it closes the dialog
    // with the row's answer.
    dialogs->dialogs << [answer](QDialog*) { return answer; };
    QUndoStack* stack = product.undoStack();
    // The sizes match only where the font was taken. In the refused row 12 is expected and 36 was
    // chosen, so chooseFont() returns false, the question about other texts is not asked and no
    // step is pushed.
    QCOMPARE(text->chooseFont(), expectedSize == size);
    QCOMPARE(dialogs->asked.filter("KpDontShowAgainDialog").size(), questions);
    // The boxes shown: the question for the other texts, once the font is taken.
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             expectedSize == size
                 ? QStringList("Accept changes.|<qt>Do you also want to apply changes for other text boxes?</qt>")
                 : QStringList());
    QCOMPARE(text->font().pointSize(), expectedSize);
    QCOMPARE(neighbour->font().pointSize(), neighbourSize);
    QVERIFY(neighbour->isInsideSaveArea());
    // One step, whatever it was given to.
    QCOMPARE(stack->count(), expectedSize == size ? 1 : 0);
    // The text reaches over the spine only at 36 points; at 12 and 14 it lies inside its page.
    QCOMPARE(text->isInsideSaveArea(), expectedSize != 36);
    if (stack->count()) {
        // One undo has to give both texts their old size, also when the font went to the whole
        // page or to all pages.
        stack->undo();
        QCOMPARE(text->font().pointSize(), 12);
        QCOMPARE(neighbour->font().pointSize(), 12);
    }
}

// ownOut tells whether the text the font is chosen from is itself moved out. In the refused rows
// it stays inside and takes 36 points anyway, while the texts that would leave keep their 12.
void tst_KpGIText::pageFontChangeAsksOnce_data()
{
    QTest::addColumn<bool>("ownOut");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("ownSize");
    QTest::addColumn<int>("othersSize");
    const int placed = int(QDialog::Accepted);
    const int refused = int(QDialog::Rejected);
    QTest::newRow("text out, placed, for this page") << true << placed << "For this page" << 36 << 36;
    QTest::newRow("text out, placed, for all pages") << true << placed << "For all pages" << 36 << 36;
    QTest::newRow("text inside, others out, placed, for this page") << false << placed << "For this page" << 36 << 36;
    QTest::newRow("text inside, others out, placed, for all pages") << false << placed << "For all pages" << 36 << 36;
    QTest::newRow("text inside, others out, refused, for this page") << false << refused << "For this page" << 36 << 12;
    QTest::newRow("text inside, others out, refused, for all pages") << false << refused << "For all pages" << 36 << 12;
}

// A font given to the page (or all pages) asks "Item is outside printing area" at most once for
// the whole change, also when it moves several texts out: the text chosen from asks when it
// leaves, otherwise the first text the font moves out; the answer holds for every text it moves
// out. Texts the font keeps inside take it whatever the answer.
void tst_KpGIText::pageFontChangeAsksOnce()
{
    QFETCH(bool, ownOut);
    QFETCH(int, answer);
    QFETCH(QString, scope);
    QFETCH(int, ownSize);
    QFETCH(int, othersSize);
    KpEditorTestSupport::answerBoxesWithText(scope);
    // Pages with a 3 mm border: the printable areas of the two pages end before the spine.
    m_env->host.properties["5001"] = {{"inletbordercm", "30"}};
    KpCountingProduct product(QDir(m_env->tree.newContainer("spine")), "5001");
    KpGIPageGroup* group = KpEditorTestSupport::appendPageGroup(product, KpEditorTestSupport::spreadXml());
    QVERIFY(group);
    // Gives null for a frame that does not become a simple text; the three results are verified
    // together below.
    auto makeText = [&](int y, const QString& words) {
        return dynamic_cast<KpGIText*>(KpProductPluginFactory::instance()->tryCreateKpGIBase(
            parseElement(QString(R"(<frame x="20" y="%1"><text font="DejaVu Sans" size="12">%2</text></frame>)")
                             .arg(y)
                             .arg(words)),
            group));
    };
    const QString longWords = QString::fromUtf8("Summer at the sea - Grüße 2026");
    // "Hi" stays inside even at 36 points, so in those rows the first text to leave the area is
    // the second one, and it is the one that asks.
    KpGIText* text = makeText(20, ownOut ? longWords : QString("Hi"));
    KpGIText* second = makeText(60, longWords);
    KpGIText* third = makeText(100, longWords);
    QVERIFY(text && second && third);
    QVERIFY(text->isInsideSaveArea() && second->isInsideSaveArea() && third->isInsideSaveArea());
    auto dialogs = KpScriptedDialogs::install();
    QFont chosen("DejaVu Sans");
    chosen.setPointSize(36);
    dialogs->fonts << chosen;
    // Every question gets the same answer: a second one would be counted, not left unanswered.
    for (int i = 0; i < 4; ++i)
        dialogs->dialogs << [answer](QDialog*) { return answer; };
    const bool taken = ownSize == 36;
    QCOMPARE(text->chooseFont(), taken);
    // The font moves three texts out when ownOut is set and two otherwise, but the question comes
    // up once and its answer is used for all of them.
    QCOMPARE(dialogs->asked.filter("KpDontShowAgainDialog").size(), 1);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             taken ? QStringList("Accept changes.|<qt>Do you also want to apply changes for other text boxes?</qt>")
                   : QStringList());
    QCOMPARE(text->font().pointSize(), ownSize);
    QCOMPARE(second->font().pointSize(), othersSize);
    QCOMPARE(third->font().pointSize(), othersSize);
    // The long texts lie inside only as long as they keep their 12 points, which is the case after
    // a refusal.
    QCOMPARE(second->isInsideSaveArea(), othersSize == 12);
    QCOMPARE(third->isInsideSaveArea(), othersSize == 12);
    QUndoStack* stack = product.undoStack();
    // There is one step in the refused rows too, because the text that stays inside has still
    // taken the font.
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(text->font().pointSize(), 12);
    QCOMPARE(second->font().pointSize(), 12);
    QCOMPARE(third->font().pointSize(), 12);
}

// Creates the QApplication that fonts, dialogs and the clipboard need, and runs the slots. The
// include after it is required because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(tst_KpGIText)
#include "tst_KpGIText.moc"
