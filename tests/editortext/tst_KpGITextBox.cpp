// Text boxes: the paragraph HTML, the two font-size scales of kept HTML and document, the
// layout-XML forms (rich text with the placeholder token, plain text, neither), every
// character surviving a save and reload, pictures kept out, copies, the conversion from a
// simple text, and the undo and redo of the text box command.

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include "KpComChangeTextBox.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGITextBox.h"
#include "KpGScene.h"
#include "KpProductPluginFactory.h"

using namespace fun_040904;
using KpEditorTestSupport::parseElement;

namespace {

// Serialises one item into a fresh document and returns the XML as text, so that two states of an
// item can be compared with a plain string comparison. The frame is not the outermost element:
// callers parse the string and step to the first child element to reach it.
QString written(KpGIBase* item)
{
    QDomDocument document;
    KpEditorTestSupport::writeLayout(item, document);
    return document.toString();
}

} // namespace

// QtTest runs init() and cleanup() around each data row, so a row starts with a new host, product
// and page group and nothing carries over from one to the next. Boxes come from layout XML through
// read(), straight from the constructor, or from a simple text. The tests then look at three views
// of a box: the HTML it keeps, the document it shows and the XML it writes.
class tst_KpGITextBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paragraphHtml_data();
    void paragraphHtml();
    void fontSizesBetweenHtmlAndDocument_data();
    void fontSizesBetweenHtmlAndDocument();
    void sizesInEitherQuoteForm_data();
    void sizesInEitherQuoteForm();
    void layoutForms_data();
    void layoutForms();
    void everyCharacterSurvivesReload();
    void picturesStayOut();
    void copyShowsPlaceholder();
    void convertedSimpleText_data();
    void convertedSimpleText();
    void commandTable();

private:
    // Returns null when the frame yields no item or an item of another type, so callers check the
    // result before use.
    KpGITextBox* read(const QString& frame);

    // Host and product are created in init() and deleted in cleanup(). The group is obtained from
    // the product and is not deleted by the test.
    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void tst_KpGITextBox::init()
{
    m_env = new KpEditorHost();
    // The product's container directory lies in the host's tree, so the host has to exist first.
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, KpEditorTestSupport::spreadXml());
    QVERIFY(m_group);
    // Message boxes are answered with Ok from here until cleanup() ends it, so that none waits for
    // a user.
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void tst_KpGITextBox::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    // The product goes before the host, whose tree holds the product's container.
    delete m_product;
    delete m_env;
}

KpGITextBox* tst_KpGITextBox::read(const QString& frame)
{
    // Going through the factory also tests that the frame is recognised as a text box, not just
    // that a text box can read it.
    KpGIBase* item = KpProductPluginFactory::instance()->tryCreateKpGIBase(parseElement(frame), m_group);
    if (!item || item->toGI()->type() != KpGITextBox::Type)
        return nullptr;
    // The cast has no check of its own at run time; it is valid because the type was compared
    // above.
    return static_cast<KpGITextBox*>(item);
}

void tst_KpGITextBox::paragraphHtml_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("weight");
    // Fragments separated by a bar; each has to occur somewhere in the HTML.
    QTest::addColumn<QString>("expected");
    QTest::newRow("right bold") << int(Qt::AlignRight) << int(QFont::Bold)
                                << "align=\"right\"|font-weight:bold";
    // No alignment flag at all comes out as left.
    QTest::newRow("none") << 0 << int(QFont::Normal) << "align=\"left\"|font-weight:normal";
    // The vertical flag must not disturb the horizontal choice. Medium lies above Normal and is
    // written as bold, so the weight is not passed on as a number.
    QTest::newRow("left with vertical") << int(Qt::AlignLeft | Qt::AlignVCenter)
                                        << int(QFont::Medium) << "align=\"left\"|font-weight:bold";
    QTest::newRow("justify") << int(Qt::AlignJustify) << int(QFont::Normal)
                             << "align=\"justify\"|font-weight:normal";
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignBottom) << int(QFont::Normal)
                            << "align=\"center\"|font-weight:normal";
}

void tst_KpGITextBox::paragraphHtml()
{
    QFETCH(int, alignment);
    QFETCH(int, weight);
    QFETCH(QString, expected);
    QFont font("Times");
    font.setPointSize(12);
    font.setWeight(QFont::Weight(weight));
    const QString html = KpGITextBox::createHtml("Hi", font, Qt::red, Qt::Alignment(alignment));
    for (const QString& part : expected.split('|'))
        QVERIFY2(html.contains(part), qPrintable(html));
    // The font handed in stands on the text, at its real size of 12 and not at the tenfold size of
    // the document.
    QVERIFY(html.contains("font-family:'Times'; font-size:12pt;"));
    QVERIFY(html.contains("font-style:normal; color:#ff0000;\">Hi</p></body></html>"));
    // This second font belongs to the frame around the text and stays the same although the text
    // is in Times at 12 points.
    QVERIFY(html.contains("font-family:'Lucida Grande'; font-size:13pt;"));

    // The text is escaped and its newlines become line breaks.
    const QString special = KpGITextBox::createHtml("<b> & Co\nzwei", font, Qt::red, Qt::AlignLeft);
    // The line break tag stays intact while the typed angle brackets are escaped, so the breaks
    // must be put in after the escaping; the other order would show the tag as text.
    QVERIFY(special.contains("&lt;b&gt; &amp; Co<br/>zwei</p>"));
}

void tst_KpGITextBox::fontSizesBetweenHtmlAndDocument_data()
{
    QTest::addColumn<QString>("size");
    // The size as the document writes it, ten times the one in the kept HTML: 13 becomes 130, and
    // 12.5 becomes 125 without losing its half.
    QTest::addColumn<QString>("stored");
    QTest::newRow("13") << "13" << "130";
    QTest::newRow("12.5") << "12.5" << "125";
}

void tst_KpGITextBox::fontSizesBetweenHtmlAndDocument()
{
    QFETCH(QString, size);
    QFETCH(QString, stored);
    KpGITextBox* box = new KpGITextBox(m_group);
    const QString html =
        QString("<html><body style=\" font-size:13pt;\"><p><span style=\" font-size:%1pt; "
                "color:#ff0000;\">A&nbsp;B</span></p></body></html>")
            .arg(size);
    box->setHtml(html);
    // The box hands back the string it was given, not the document's own version of it; only the
    // document uses the tenfold scale.
    QCOMPARE(box->toHtml(), html);
    const QString inDocument = box->document()->toHtml();
    QVERIFY2(inDocument.contains("font-size:" + stored + "pt"), qPrintable(inDocument));
    // A non-breaking space keeps the document.
    QCOMPARE(box->document()->toPlainText(), QString("A B"));
    // What the document writes comes back at real sizes, fractions included.
    QVERIFY(KpGITextBox::convertHtml(inDocument, true).contains("font-size:" + size + "pt"));
    // Only the first size of a style attribute counts; other units stay untouched.
    QCOMPARE(KpGITextBox::convertHtml("<p style=\"font-size:2em; x\">", false),
             QString("<p style=\"font-size:2em; x\">"));
}

void tst_KpGITextBox::sizesInEitherQuoteForm_data()
{
    QTest::addColumn<QString>("html");
    // The rows vary both the quotes and the element carrying the size. On the paragraph and the
    // body the size has to be inherited by the text, which carries no format of its own.
    QTest::newRow("double quotes")
        << "<html><body><p><span style=\"font-size:24pt\">Big</span></p></body></html>";
    QTest::newRow("single quotes")
        << "<html><body><p><span style='font-size:24pt'>Big</span></p></body></html>";
    QTest::newRow("single quotes on the paragraph")
        << "<html><body><p style='margin-top:0px; font-size:24pt;'>Big</p></body></html>";
    QTest::newRow("single quotes on the body")
        << "<html><body style=' font-family:Sans; font-size:24pt;'><p>Big</p></body></html>";
}

// A text of 24 points shows at 240 document points, however its style attribute is quoted.
void tst_KpGITextBox::sizesInEitherQuoteForm()
{
    QFETCH(QString, html);
    KpGITextBox* box = new KpGITextBox(m_group);
    box->setHtml(html);
    QCOMPARE(box->toHtml(), html);
    QTextCursor cursor(box->document());
    // A cursor without a selection reports the format of the character before it, so position 1
    // reads the first letter.
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontPointSize(), 240.0);
    QCOMPARE(box->document()->toPlainText(), QString("Big"));
    // Reading the text is no step of the document's own undo.
    QVERIFY(!box->document()->isUndoAvailable());
    // The string conversion reads both quote forms too.
    QVERIFY(KpGITextBox::convertHtml(html, false).contains("font-size:240pt"));
}

void tst_KpGITextBox::layoutForms_data()
{
    QTest::addColumn<QString>("frame");
    // The expected text also tells whether the box has content: "Your text" stands for the
    // placeholder, and the test derives its other expectations from that.
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("bold");
    // The HTML is the text of an XML element and is therefore escaped once. The token in it is
    // replaced by the visible placeholder on reading.
    QTest::newRow("rich with token")
        << R"(<frame role="textbox" x="10" y="10" width="50" height="0" color="ffffff00" usesBackgroundColor="true"><textbox>&lt;html&gt;&lt;body&gt;&lt;p&gt;default_text_token&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</textbox></frame>)"
        << "Your text" << false;
    // This frame has no role attribute, so the plaintext child alone has to make it a text box.
    // When written it gets the role and a textbox child like the other forms.
    QTest::newRow("plain text")
        << R"(<frame x="10" y="10" width="50" height="0"><plaintext font="DejaVu Sans" bold="true" size="14" color="ff0000ff" halign="right">Hallo Welt</plaintext></frame>)"
        << "Hallo Welt" << true;
    QTest::newRow("neither")
        << R"(<frame role="textbox" x="10" y="10" width="50" height="0"/>)"
        << "Your text" << false;
}

void tst_KpGITextBox::layoutForms()
{
    QFETCH(QString, frame);
    QFETCH(QString, plain);
    QFETCH(bool, bold);
    KpGITextBox* box = read(frame);
    QVERIFY(box);
    QCOMPARE(box->document()->toPlainText(), plain);
    // The frame's width is in layout units, the text width in document points; pointsPerUnit() is
    // the factor between them.
    QCOMPARE(box->textWidth(), 50 * KpGITextBox::pointsPerUnit());
    QCOMPARE(box->toHtml().contains("font-weight:bold"), bold);
    // A placeholder is not content, and the completeness check reports it.
    QCOMPARE(box->hasContent(), plain != "Your text");
    QCOMPARE(box->checkCompletness().isEmpty(), plain != "Your text");

    const QString xml = written(box);
    const QDomElement e = parseElement(xml).firstChildElement();
    QCOMPARE(e.tagName(), QString("frame"));
    QCOMPARE(e.attribute("role"), QString("textbox"));
    QCOMPARE(e.attribute("width").toDouble(), 50.0);
    const QString html = e.firstChildElement("textbox").text();
    // The placeholder is saved as its token, never as the words shown. Saved as words, it would
    // come back as text the customer had written.
    QCOMPARE(html.contains("default_text_token"), plain == "Your text");
    QVERIFY(!html.contains("Your text"));

    // Read back: the same element again.
    KpGIBase* reread = KpProductPluginFactory::instance()->tryCreateKpGIBase(
        parseElement(xml).firstChildElement(), m_group);
    QVERIFY(reread);
    // Comparing the whole string also catches values that drift on the way, such as a width of 50
    // converted to points and back.
    QCOMPARE(written(reread), xml);
}

void tst_KpGITextBox::everyCharacterSurvivesReload()
{
    QFont font("DejaVu Sans");
    font.setPointSizeF(12.5);
    // The emoji lies outside the basic plane and takes two UTF-16 units in the QString, so code
    // that works unit by unit could tear it apart.
    const QString text = QString::fromUtf8("Grüße aus Köln – 😀 ß");
    KpGITextBox* box = new KpGITextBox(m_group);
    box->setHtml(KpGITextBox::createHtml(text, font, Qt::black, Qt::AlignLeft));
    QCOMPARE(box->document()->toPlainText(), text);
    const QString first = written(box);
    KpGIBase* reread = KpProductPluginFactory::instance()->tryCreateKpGIBase(
        parseElement(first).firstChildElement(), m_group);
    QVERIFY(reread);
    const QString second = written(reread);
    QCOMPARE(second, first);
    auto* again = static_cast<KpGITextBox*>(reread->toGI());
    QCOMPARE(again->document()->toPlainText(), text);
    // The fraction has to survive the save too; a size rounded on writing or reading would show
    // here.
    QVERIFY(again->toHtml().contains("font-size:12.5pt"));
}

void tst_KpGITextBox::picturesStayOut()
{
    QTemporaryDir outside;
    const QString picture = outside.filePath("secret.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The file must really exist: without it the checks below would pass even if the box tried to
    // load the picture.
    QVERIFY(image.save(picture));
    // The picture is named once by file URL and once by bare path, the second time in a tag that
    // is not closed.
    const QString html = QString("<html><body><p>Hi<img src=\"file://%1\"/><img src=\"%1\"></p>"
                                 "</body></html>").arg(picture);
    KpGITextBox* box = new KpGITextBox(m_group);
    box->setHtml(html);
    QCOMPARE(box->toHtml(), html); // kept as written
    QVERIFY(!box->document()->toHtml().contains("img"));
    // At most a placeholder stands in: the named file is never read.
    const QVariant resource =
        box->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture));
    // A document may hold a resource as a decoded image or as raw bytes, so both forms are
    // checked.
    QVERIFY(resource.value<QImage>() != image);
    QVERIFY(resource.toByteArray().isEmpty());
}

// A copy takes over the width and the background, but not the text: "Mine" is replaced by the
// placeholder.
void tst_KpGITextBox::copyShowsPlaceholder()
{
    // Colours in the layout are written with alpha first, so ff00ff00 is opaque green, the value
    // expected below.
    KpGITextBox* box = read(R"(<frame role="textbox" x="10" y="10" width="70" color="ff00ff00" usesBackgroundColor="true"><plaintext>Mine</plaintext></frame>)");
    QVERIFY(box);
    KpGIBase* copied = box->tryCopy(*m_group);
    auto* copy = static_cast<KpGITextBox*>(copied->toGI());
    QCOMPARE(copy->document()->toPlainText(), KpGITextBox::defaultText());
    QCOMPARE(copy->textWidth(), box->textWidth());
    QCOMPARE(copy->backgroundColor(), QColor(0, 255, 0));
    QVERIFY(copy->usesBackgroundColor());
}

void tst_KpGITextBox::convertedSimpleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("markup stays visible") << "<b> & Co" << "<b> & Co";
    QTest::newRow("umlauts") << QString::fromUtf8("Grüße 😀") << QString::fromUtf8("Grüße 😀");
    // An empty simple text turns into a box showing the placeholder, not into an empty box.
    QTest::newRow("placeholder") << "" << "Your text";
}

void tst_KpGITextBox::convertedSimpleText()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    // The text is escaped for the XML only. Parsing undoes that, so the simple text holds the
    // literal characters, which the conversion must escape again for its HTML.
    auto* simple = static_cast<KpGIText*>(KpProductPluginFactory::instance()->tryCreateKpGIBase(
        parseElement(QString(R"(<frame x="20" y="30"><text font="DejaVu Sans" size="20" bold="true" color="ff0000ff">%1</text></frame>)")
                  .arg(text.toHtmlEscaped())),
        m_group));
    QVERIFY(simple);
    // This box lives on the stack and is gone before cleanup() deletes the product.
    KpGITextBox box(*simple);
    QCOMPARE(box.document()->toPlainText(), plain);
    QVERIFY(box.toHtml().contains("font-size:20pt; font-weight:bold"));
    QVERIFY(box.toHtml().contains("color:#0000ff"));
    // The simple text's frame names no width, so the box has to work one out.
    QVERIFY(box.textWidth() > 0);
    QVERIFY(std::abs(box.pos().x() - 20) < 1e-6);
}

// Covers the three constructors of the command. The order of arguments carries meaning: with the
// item last, the values given are the old ones and the box has already changed; with the item
// first, they are the new ones.
void tst_KpGITextBox::commandTable()
{
    KpGITextBox* box = read(R"(<frame role="textbox" x="10" y="10" width="50"><plaintext>Old</plaintext></frame>)");
    QVERIFY(box);
    QUndoStack* stack = m_product->undoStack();
    const QString oldHtml = box->toHtml();
    const QPointF oldPos = box->pos();
    const double oldWidth = box->textWidth();

    // From the dialog: content and background, position and width untouched.
    const QString newHtml = KpGITextBox::createHtml("New", QFont("DejaVu Sans", 12), Qt::black,
                                                    Qt::AlignLeft);
    // QUndoStack::push() runs the command's redo() at once, so the new content is in place when
    // push() returns.
    stack->push(new KpComChangeTextBox(box, newHtml, Qt::yellow, true));
    QCOMPARE(stack->text(stack->count() - 1), QString("ResizeRect"));
    QCOMPARE(box->document()->toPlainText(), QString("New"));
    QVERIFY(box->usesBackgroundColor());
    QCOMPARE(box->pos(), oldPos);
    QCOMPARE(box->textWidth(), oldWidth);
    stack->undo();
    QCOMPARE(box->toHtml(), oldHtml);
    QVERIFY(!box->usesBackgroundColor());
    QCOMPARE(box->backgroundColor(), QColor(Qt::white));
    // Puts "New" back, since the next part expects the undo of a resize to leave this HTML alone.
    stack->redo();

    // After a resize (item last): nothing on push; undo moves back, HTML untouched.
    box->setPos(oldPos + QPointF(-5, 0));
    box->setTextWidth(oldWidth + 100);
    stack->push(new KpComChangeTextBox(oldPos, oldWidth, box));
    QCOMPARE(stack->text(stack->count() - 1), QString("ResizeRect"));
    QCOMPARE(box->textWidth(), oldWidth + 100);
    stack->undo();
    QCOMPARE(box->pos(), oldPos);
    QCOMPARE(box->textWidth(), oldWidth);
    QCOMPARE(box->toHtml(), newHtml);

    // Before a move (item first): the given values are the new ones.
    stack->push(new KpComChangeTextBox(box, oldPos + QPointF(3, 4), 77.0));
    QCOMPARE(stack->text(stack->count() - 1), QString("ResizeRect"));
    QCOMPARE(box->pos(), oldPos + QPointF(3, 4));
    QCOMPARE(box->textWidth(), 77.0);
    stack->undo();
    QCOMPARE(box->textWidth(), oldWidth);
}

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_KpGITextBox)
#include "tst_KpGITextBox.moc"
