// Automatic page numbers: the inner rectangles, where each number goes on left and right
// pages, which numbers are drawn, and the element written back.

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpEditorTestSupport.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPageNumbering.h"
#include "KpPageNumberingDialog.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QSpinBox>
#include <QtGui/QFontInfo>

using namespace fun_040904;
using KpEditorTestSupport::writeFile;

namespace {

// The cover is always page group 0, so the result holds innerSpreads + 1 page groups: layout(3,
// ...) gives indexes 0 to 3. The numbering element goes in as raw text beside the pages element,
// and an empty string simply leaves it out.
QString layout(int innerSpreads, const QString& numbering, const QString& pagesAttributes = {})
{
    // The attributes text is glued directly onto the tag name, so a caller must start it with a
    // blank, as in " page_count=...". The three cover pages fill the group exactly: 100 + 10 + 100
    // = 210.
    QString text = "<varn_layout_xml><pages" + pagesAttributes + R"(><pagegroup width="210" height="100" layout_type="cover">
        <page ID="1" width="100" height="100"/><page ID="2" x="100" width="10" height="100"/>
        <page ID="3" x="110" width="100" height="100"/></pagegroup>)";
    // Every inner spread repeats the page IDs 4 and 5. The ID therefore tells only the side of the
    // spread, and a page's printed number has to come from the index of its page group.
    for (int i = 0; i < innerSpreads; ++i)
        text += R"(<pagegroup width="200" height="100" layout_type="inlet">
            <page ID="4" width="100" height="100"/><page ID="5" x="100" width="100" height="100"/>
            </pagegroup>)";
    return text + "</pages>" + numbering + "</varn_layout_xml>";
}

// Replaces the drawing of a single number with a record of its arguments. A test can then check
// which side gets which number, without depending on fonts or pixels, while drawPageNumbers()
// itself still runs unchanged.
class RecordingNumbering : public KpPageNumbering
{
public:
    using KpPageNumbering::KpPageNumbering;
    QStringList calls;
    void drawNumber(KpGScene&, QPainter*, int key, double number) override
    {
        // A whole double is formatted without decimals, so key 4 with number 2.0 is recorded as
        // "4:2". The tables of expected calls rely on that form.
        calls << QString("%1:%2").arg(key).arg(number);
    }
};

// Counts the pixels darker than mid grey. On a white image with a black pen that is enough to tell
// a drawn number from none, and faint antialiased edges do not count. The exact figure depends on
// the font, so callers compare it only with 0.
int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

} // namespace

// Each test gets a new environment from init(), sets catalogue properties if it needs others, and
// then calls load(), which builds a product from a layout written to disk. The product belongs to
// the test object, and the numbering pointers the tests use come from it.
class TestPageNumbering : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void innerRectsFromTheThirdPageGroup();
    void anchors_data();
    void anchors();
    void numbersPerPageGroup_data();
    void numbersPerPageGroup();
    void drawsOnlyExistingPages();
    void numbersUpToThePagesTheBookWasMadeWith_data();
    void numbersUpToThePagesTheBookWasMadeWith();
    void writesItsElement();
    void dialogChangesThroughOneUndoStep();
    void dialogKeepsTheStoredPosition_data();
    void dialogKeepsTheStoredPosition();
    void fontSizeOnlyKeepsTheStyle_data();
    void fontSizeOnlyKeepsTheStyle();

private:
    KpComplexProduct* load(int innerSpreads, const QString& numbering,
                           const QString& pagesAttributes = {});
    KpEditorHost* m_env = nullptr;
    KpComplexProduct* m_product = nullptr;
};

void TestPageNumbering::init()
{
    m_env = new KpEditorHost();
    // Six catalogue pages are the default for all tests here. It is the limit that
    // drawsOnlyExistingPages() meets, and a test that needs another count must replace it before
    // load().
    m_env->host.properties["5001"] = {{"pages", "6"}, {"covertype", "1"}};
}

void TestPageNumbering::cleanup()
{
    // The product goes before the environment in whose folder tree and host it was set up.
    // Clearing the pointer matters because the next load() deletes whatever m_product holds, and
    // would otherwise delete the same product twice.
    delete m_product;
    m_product = nullptr;
    delete m_env;
}

// Writes the layout into a new container and opens it as product "5001", the key under which
// init() stored the catalogue properties. The caller gets a pointer it must not delete, since
// m_product keeps ownership.
KpComplexProduct* TestPageNumbering::load(int innerSpreads, const QString& numbering,
                                          const QString& pagesAttributes)
{
    const QString container = m_env->tree.newContainer("book");
    writeFile(container + "/layout.xml",
              layout(innerSpreads, numbering, pagesAttributes).toUtf8());
    // A second load() in one test ends the first product, so a KpPageNumbering or scene pointer
    // taken from the earlier one must not be used afterwards.
    delete m_product;
    m_product = new KpComplexProduct(QDir(container), "5001");
    m_product->init();
    return m_product;
}

void TestPageNumbering::innerRectsFromTheThirdPageGroup()
{
    KpPageNumbering* numbering = load(3, R"(<page_numbering position="1" x="10" y="5"/>)")->pageNumbering();
    // The margins are taken off on both sides of the 100 x 100 page: 100 - 2 * 10 = 80 wide and
    // 100 - 2 * 5 = 90 high. The right page starts at x = 100, so its rectangle begins at 110.
    QCOMPARE(numbering->innerRects().value(4), QRectF(10, 5, 80, 90));
    QCOMPARE(numbering->innerRects().value(5), QRectF(110, 5, 80, 90));
    // Fewer than three page groups: no page gets a number.
    numbering = load(1, R"(<page_numbering position="1"/>)")->pageNumbering();
    // One spread plus the cover makes two page groups, one short of the third group from which the
    // rectangles are taken.
    QVERIFY(numbering->innerRects().isEmpty());
    // Null output pointers are accepted here because there is no rectangle for page 4 and the
    // answer is simply false.
    QVERIFY(!numbering->anchor(4, nullptr, nullptr));
}

void TestPageNumbering::anchors_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPointF>("left");
    QTest::addColumn<QPointF>("right");
    // The shift works in multiples of the number's own size, not in layout units. With -0.5 the
    // text is centred on the point and with -1 it ends there, while 1 downwards puts a number at
    // the top edge below the point instead of above it.
    QTest::addColumn<QPointF>("leftShift");
    // Inner rectangles: left (10,10)-(90,90), right (110,10)-(190,90).
    QTest::newRow("outer bottom") << 1 << QPointF(10, 90) << QPointF(190, 90) << QPointF(0, 0);
    // Centred positions use the middle of the inner rectangle: (10 + 90) / 2 = 50 on the left page
    // and (110 + 190) / 2 = 150 on the right one.
    QTest::newRow("centred bottom") << 2 << QPointF(50, 90) << QPointF(150, 90) << QPointF(-0.5, 0);
    // Inner and outer mirror each other across the fold. The inner edge is x = 90 on the left page
    // but x = 110 on the right page.
    QTest::newRow("inner bottom") << 3 << QPointF(90, 90) << QPointF(110, 90) << QPointF(-1, 0);
    QTest::newRow("outer top") << 4 << QPointF(10, 10) << QPointF(190, 10) << QPointF(0, 1);
    QTest::newRow("centred top") << 5 << QPointF(50, 10) << QPointF(150, 10) << QPointF(-0.5, 1);
    QTest::newRow("inner top") << 6 << QPointF(90, 10) << QPointF(110, 10) << QPointF(-1, 1);
}

void TestPageNumbering::anchors()
{
    QFETCH(int, position);
    QFETCH(QPointF, left);
    QFETCH(QPointF, right);
    QFETCH(QPointF, leftShift);
    // The element has no x or y, so the rectangles in the table also depend on the default margins
    // of 10 in both directions.
    KpPageNumbering* numbering =
        load(3, QString(R"(<page_numbering position="%1"/>)").arg(position))->pageNumbering();
    QPointF point, shift;
    QVERIFY(numbering->anchor(4, &point, &shift));
    QCOMPARE(point, left);
    QCOMPARE(shift, leftShift);
    QVERIFY(numbering->anchor(5, &point, &shift));
    QCOMPARE(point, right);
}

void TestPageNumbering::numbersPerPageGroup_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("calls");
    // The numbers follow from the page group's index: the left page gets 2 * index - 2 and the
    // right page one more. Index 3 gives 4 and 5. The first spread's left page thus gets 0, a
    // number that drawNumber() does not draw.
    QTest::newRow("first spread") << 1 << QStringList{"4:0", "5:1"};
    QTest::newRow("index 2") << 2 << QStringList{"4:2", "5:3"};
    QTest::newRow("index 3") << 3 << QStringList{"4:4", "5:5"};
}

void TestPageNumbering::numbersPerPageGroup()
{
    QFETCH(int, index);
    QFETCH(QStringList, calls);
    KpComplexProduct* product = load(3, R"(<page_numbering position="2"/>)");
    QDomDocument d;
    // The recorder is built from its own copy of the element, because product->pageNumbering() is
    // an ordinary object whose calls could not be listed. Both describe the same position.
    d.setContent(QStringLiteral(R"(<page_numbering position="2"/>)"));
    RecordingNumbering numbering(KpVarnLayoutElement(d.documentElement()), *product);
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    numbering.drawPageNumbers(*product->pageGroupAt(index)->kpgscene(), &painter, QRectF());
    QCOMPARE(numbering.calls, calls);
    // Position 0 draws nothing.
    numbering.calls.clear();
    // The list was emptied first, so an entry found afterwards can only come from the second
    // drawing. Font, colour and margins stay usable, which leaves the position as the one reason
    // for drawing nothing.
    numbering.setData(numbering.font(), Qt::black, KpPageNumbering::none, QPoint(10, 10));
    numbering.drawPageNumbers(*product->pageGroupAt(index)->kpgscene(), &painter, QRectF());
    QVERIFY(numbering.calls.isEmpty());
}

void TestPageNumbering::drawsOnlyExistingPages()
{
    // Four spreads hold eight inner pages, which differs from the catalogue's six, and the layout
    // names no page_count. The catalogue's count therefore sets the limit.
    KpComplexProduct* product = load(4, R"(<page_numbering position="2" size="10"/>)");
    KpPageNumbering* numbering = product->pageNumbering();
    KpGScene& scene = *product->pageGroupAt(3)->kpgscene();
    // Draws one number on a fresh white image and returns its dark pixels, so the calls cannot
    // affect one another. The painter is ended before the image is read, so that the drawing is
    // complete.
    auto drawn = [&](int key, double number) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = numbering->font();
        // The stored font size is scaled before it reaches the painter. The test sets font and pen
        // itself because it calls drawNumber() directly instead of going through
        // drawPageNumbers().
        font.setPointSizeF(font.pointSizeF() * KpFontTools::convertPointsPerPoints());
        painter.setFont(font);
        painter.setPen(Qt::black);
        numbering->drawNumber(scene, &painter, key, number);
        painter.end();
        return darkPixels(image);
    };
    QVERIFY(drawn(4, 4) > 0);
    // The last permitted number, 6, is still drawn. Key and number are independent arguments, so
    // an even number may be asked for on the right page here.
    QVERIFY(drawn(5, 6) > 0);
    QCOMPARE(drawn(5, 7), 0); // above the page count of 6
    QCOMPARE(drawn(4, 0), 0);
    QCOMPARE(drawn(7, 2), 0); // a page without inner rectangle
}

void TestPageNumbering::numbersUpToThePagesTheBookWasMadeWith_data()
{
    QTest::addColumn<QString>("cataloguePages");
    QTest::addColumn<QString>("pagesAttributes");
    // The highest number that must still appear. The test draws every number from 1 up to it and
    // then expects the following one to stay away.
    QTest::addColumn<int>("lastNumber");
    // 18 spreads: 36 inner pages.
    QTest::newRow("made with 36, sold as 1") << "1" << R"( page_count="36")" << 36;
    // Together with the rows around it this shows that a kept page_count wins whether the
    // catalogue's count is lower, equal or higher.
    QTest::newRow("made with 36, sold as 36") << "36" << R"( page_count="36")" << 36;
    QTest::newRow("made with 36, sold as 40") << "40" << R"( page_count="36")" << 36;
    // A book saved without the count it was made with, whose pages do not agree with the
    // catalogue, is judged by the catalogue's count.
    QTest::newRow("no kept count, sold as 24") << "24" << QString() << 24;
}

void TestPageNumbering::numbersUpToThePagesTheBookWasMadeWith()
{
    QFETCH(QString, cataloguePages);
    QFETCH(QString, pagesAttributes);
    QFETCH(int, lastNumber);
    // Must come before load(), because the product is created and initialised there with the
    // catalogue's properties.
    m_env->host.properties["5001"]["pages"] = cataloguePages;
    KpComplexProduct* product =
        load(18, R"(<page_numbering position="2" size="10"/>)", pagesAttributes);
    KpPageNumbering* numbering = product->pageNumbering();
    // One spread serves for all numbers, since drawNumber() is told the number and does not derive
    // it from the scene.
    KpGScene& scene = *product->pageGroupAt(3)->kpgscene();
    auto drawn = [&](int number) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // Even numbers go on left pages, odd ones on right pages.
        numbering->drawNumber(scene, &painter, number % 2 ? KpPage::inlet_right : KpPage::inlet_left,
                              number);
        painter.end();
        return darkPixels(image) > 0;
    };
    // Missing numbers are collected rather than failing at the first one, so a failure message
    // shows the whole gap, such as everything above 24.
    QStringList missing;
    for (int number = 1; number <= lastNumber; ++number) {
        if (!drawn(number))
            missing << QString::number(number);
    }
    QVERIFY2(missing.isEmpty(), qPrintable("numbers not drawn: " + missing.join(' ')));
    QVERIFY(!drawn(lastNumber + 1));
}

void TestPageNumbering::writesItsElement()
{
    KpComplexProduct* product =
        load(3, R"(<page_numbering font="Times" bold="true" size="9" color="ff102030" position="5" x="12" y="7"/>)");
    KpPageNumbering* numbering = product->pageNumbering();
    QCOMPARE(numbering->font().family(), QStringLiteral("Times"));
    QCOMPARE(numbering->font().weight(), QFont::Bold);
    // The size attribute is in layout units while QFont counts in points, so the 9 from the file
    // is multiplied by pointsPerUnit(). The small tolerance allows for rounding in that
    // conversion.
    QVERIFY(qAbs(numbering->font().pointSizeF() - 9 * KpFontTools::pointsPerUnit()) < 1e-6);
    QDomDocument d;
    QDomElement root = d.createElement("r");
    d.appendChild(root);
    numbering->appendElement(root);
    const QDomElement e = root.firstChildElement("page_numbering");
    // Writing has to undo the conversion made on reading. If it wrote the font's point size
    // instead of 9, the numbers would change size with every save and reload.
    QCOMPARE(e.attribute("size").toDouble(), 9.0);
    QCOMPARE(e.attribute("color"), QStringLiteral("ff102030"));
    QCOMPARE(e.attribute("position"), QStringLiteral("5"));
    QCOMPARE(e.attribute("x").toDouble(), 12.0);
    QCOMPARE(e.attribute("y").toDouble(), 7.0);
    QVERIFY(!numbering->defaultFontSizeUsed());
    // Without attributes: the default size in whole layout units.
    KpPageNumbering* plain = load(3, "")->pageNumbering();
    // This load() has deleted the first product, so numbering and its font are no longer valid
    // from here on and only plain may be used.
    QVERIFY(plain->defaultFontSizeUsed());
    QCOMPARE(plain->font().family(), QStringLiteral("Times"));
}

void TestPageNumbering::dialogChangesThroughOneUndoStep()
{
    // The page dimensions must be in the properties before the dialog is built, because its margin
    // limits are worked out from them.
    m_env->host.properties["5001"].insert("inletbordercm", "20");
    m_env->host.properties["5001"].insert("inletheightcm", "2970");
    m_env->host.properties["5001"].insert("inletwidthcm", "2100");
    KpComplexProduct* product =
        load(3, R"(<page_numbering position="1" x="12" y="7" color="ff000000"/>)");
    KpPageNumbering* numbering = product->pageNumbering();
    const QFont oldFont = numbering->font();
    KpPageNumberingDialog dialog(nullptr, *product);
    QCOMPARE(dialog.position(), 1);
    QVERIFY(dialog.horizontalMarginBox()->isEnabled());
    // Margins are clamped to half the inner page: 2970 / 20 = 148 at most.
    dialog.verticalMarginBox()->setValue(500);
    QCOMPARE(dialog.margins().y(), 148);
    // Colours queued here answer the colour dialog that changeColor() would open, so the test does
    // not wait for a user.
    auto answers = KpScriptedDialogs::install();
    answers->colors << QColor(Qt::red);
    dialog.changeColor();
    dialog.positionGroup()->button(5)->click();
    // A centred number has no use for a horizontal margin, so the box is switched off. Its value
    // is kept all the same: the margins checked after accept() still have x = 12.
    QVERIFY(!dialog.horizontalMarginBox()->isEnabled());
    // Clears marks left by loading, so that the four dirty pages counted below, the cover and
    // three spreads, come from accept() alone.
    product->clearDirtyPages();
    dialog.accept();
    KpScriptedDialogs::uninstall();
    // Colour, position and margin were all changed, yet there is a single step, so one undo has to
    // bring all of them back together.
    QCOMPARE(product->undoStack()->count(), 1);
    QCOMPARE(product->undoStack()->text(0), QStringLiteral("changePageNumbering"));
    QCOMPARE(numbering->position(), KpPageNumbering::centeredTop);
    QCOMPARE(numbering->color(), QColor(Qt::red));
    QCOMPARE(numbering->margins(), QPoint(12, 148));
    QCOMPARE(product->dirtyPages().size(), 4); // every page group repainted and saved
    product->undoStack()->undo();
    QCOMPARE(numbering->position(), KpPageNumbering::outerBottom);
    QCOMPARE(numbering->color(), QColor(Qt::black));
    QCOMPARE(numbering->margins(), QPoint(12, 7));
    QCOMPARE(numbering->font(), oldFont);
}

void TestPageNumbering::dialogKeepsTheStoredPosition_data()
{
    // The centred positions are left out of the table because the test expects an enabled
    // horizontal margin box, which a centred position does not give.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("caption");
    QTest::newRow("outer bottom") << 1 << "Outer bottom";
    QTest::newRow("inner bottom") << 3 << "Inner bottom";
    QTest::newRow("outer top") << 4 << "Outer top";
    QTest::newRow("inner top") << 6 << "Inner top";
}

// A product stored with any position shows it checked; changing only the colour keeps it.
void TestPageNumbering::dialogKeepsTheStoredPosition()
{
    QFETCH(int, stored);
    QFETCH(QString, caption);
    m_env->host.properties["5001"].insert("inletheightcm", "2970");
    m_env->host.properties["5001"].insert("inletwidthcm", "2100");
    KpComplexProduct* product = load(
        3, QString(R"(<page_numbering position="%1" x="12" y="7"/>)").arg(stored));
    KpPageNumbering* numbering = product->pageNumbering();
    KpPageNumberingDialog dialog(nullptr, *product);
    // Nothing has been clicked yet, so the position and the checked button can only come from the
    // stored element. The caption is compared too, which catches a button wired to the wrong
    // number.
    QCOMPARE(dialog.position(), stored);
    QAbstractButton* checked = dialog.positionGroup()->checkedButton();
    QVERIFY(checked);
    QCOMPARE(checked->text(), caption);
    QVERIFY(dialog.verticalMarginBox()->isEnabled());
    QVERIFY(dialog.horizontalMarginBox()->isEnabled());
    auto answers = KpScriptedDialogs::install();
    answers->colors << QColor(Qt::blue);
    dialog.changeColor();
    dialog.accept();
    KpScriptedDialogs::uninstall();
    // accept() writes all settings back, not only the changed one. A dialog that opened with a
    // wrong position or margin would therefore overwrite the stored value here.
    QCOMPARE(int(numbering->position()), stored);
    QCOMPARE(numbering->color(), QColor(Qt::blue));
    QCOMPARE(numbering->margins(), QPoint(12, 7));
}

void TestPageNumbering::fontSizeOnlyKeepsTheStyle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("family");
    // The configured family: Times, which this computer may lack (drawn with a substitute).
    QTest::newRow("configured family") << R"(<page_numbering position="1"/>)" << "Times";
    // Upright style "Book", listed after "Oblique" and the condensed styles.
    QTest::newRow("DejaVu Sans") << R"(<page_numbering font="DejaVu Sans" size="7" position="1"/>)"
                                 << "DejaVu Sans";
    QTest::newRow("DejaVu Serif") << R"(<page_numbering font="DejaVu Serif" size="7" position="1"/>)"
                                  << "DejaVu Serif";
}

// The page numbers' font button opens Qt's dialog at the style the numbers are drawn with: a
// customer who changes only the size keeps upright, regular numbers in their family, without
// a warning of a grainy print.
void TestPageNumbering::fontSizeOnlyKeepsTheStyle()
{
    QFETCH(QString, stored);
    QFETCH(QString, family);
    KpComplexProduct* product = load(3, stored);
    // The recorded box texts are shared between tests, so they are emptied first. Boxes are also
    // answered with Ok, so an unexpected warning shows up in the list instead of blocking the run.
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    // Both scripted answerers are removed so that changeFont() opens Qt's real font dialog. The
    // style it preselects is the very thing under test.
    KpScriptedDialogs::uninstall();
    KpDialogs::setAnswerer(nullptr);
    QString shownStyle;
    // Has to be set up before changeFont(), which does not return until the modal dialog closes.
    // The function changes the size of the preselected font and nothing else, then accepts, as a
    // customer would.
    const auto answering = KpEditorTestSupport::answerModal<QFontDialog>([&](QFontDialog* dialog) {
        QFont answer = dialog->currentFont();
        shownStyle = answer.styleName();
        answer.setPointSize(26);
        dialog->setCurrentFont(answer);
        dialog->accept();
    });
    KpPageNumberingDialog dialog(nullptr, *product);
    dialog.changeFont();
    KpEditorTestSupport::stopAnsweringBoxes();
    const QFont chosen = dialog.dialogFont();
    QVERIFY(!shownStyle.contains("Oblique") && !shownStyle.contains("Italic"));
    QVERIFY(!shownStyle.contains("Condensed"));
    // family() returns the family asked for, not the one found on the computer, so the comparison
    // with Times holds even where a substitute is drawn.
    QCOMPARE(chosen.family(), family);
    QCOMPARE(chosen.pointSize(), 26);
    QVERIFY(!chosen.italic());
    QCOMPARE(chosen.weight(), QFont::Normal);
    // QFontInfo looks at the font actually matched. It would reveal a slanted face picked by its
    // style name even though the QFont itself still claims to be upright.
    QCOMPARE(QFontInfo(chosen).style(), QFont::StyleNormal);
    QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList());
    dialog.accept();
    QCOMPARE(product->pageNumbering()->font().pointSize(), 26);
    QVERIFY(!product->pageNumbering()->font().italic());
    QCOMPARE(product->undoStack()->count(), 1);
}

QTEST_MAIN(TestPageNumbering)
#include "tst_KpPageNumbering.moc"
