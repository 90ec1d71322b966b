// The dice layout: page-cut trees (cells, counts, sections, text form), the fitting of cuts to
// the pictures' aspects, the placing of one box in its cell, whole layouts with scripted and
// seeded draws, the background and frame numbering, and the saving flag around the trial runs.

#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include <cmath>

#include "KpComChangeBackgrounds.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFillPageStrategiePageDice.h"
#include "KpFrame.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutTestSupport.h"
#include "KpPage.h"
#include "KpPageCut.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpRandom.h"

using namespace fun_040904;

namespace {

// The tolerance is absolute, which suits the coordinates of up to a few hundred compared here.
bool near(double a, double b, double eps = 1e-6)
{
    return std::abs(a - b) < eps;
}

bool nearRect(const QRectF& a, const QRectF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
           near(a.height(), b.height());
}

// A tree from its text form's structure: "H(0,V(0,0))"; every node ratio 0.5.
KpPageCut* tree(const QString& text, int& at)
{
    // Recursive descent with "at" as a cursor shared by all levels: a call leaves it just behind
    // its own subtree. For "H(0,0)" it goes 0, 2 after the letter and bracket, 3 after the first
    // "0", 4, 5 and 6 behind the closing bracket. The text must be well formed, as nothing here
    // checks it.
    if (text.at(at) == QLatin1Char('0')) {
        ++at;
        return nullptr;
    }
    auto* node = new KpPageCut();
    node->myOrientation = text.at(at) == QLatin1Char('H') ? Qt::Horizontal : Qt::Vertical;
    at += 2; // letter and "("
    node->setFirstCut(tree(text, at));
    ++at; // ","
    node->setSecondCut(tree(text, at));
    ++at; // ")"
    return node;
}

KpPageCut* tree(const QString& text)
{
    // A text of "0" gives a null pointer, which stands for one uncut cell. The caller owns the
    // returned root.
    int at = 0;
    return tree(text, at);
}

} // namespace

class tst_KpDiceLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cutTrees_data();
    void cutTrees();
    void singleCutWithSpace();
    void randomTreeDescends();
    void shuffleKeepsEveryPicture();
    void fitsCutsToAspects();
    void partitionByCellCounts();
    void placesOneBoxInItsCell_data();
    void placesOneBoxInItsCell();
    void framesAndBackgroundsAreNumbered();
    void onePictureFillsThePrintableArea();
    void tiesKeepTheEarlierAttempt();
    void noAttemptsGiveOnlyTheBackground();
    void pageWithoutPicturesGivesNothing();
    void oversizedGapsLeaveCellsEmpty();
    void seededLayoutsRepeat();
    void prototypeIsRegistered();

private:
    KpGIImg* addBox(int w, int h, const QRectF& at = QRectF(10, 10, 50, 50));
    KpFillPageStrategiePageDice* dice(const QString& config);
    KpPage* page() const { return m_scene->pageList().first(); }

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
    KpGScene* m_scene = nullptr;
    // Holds the strategies made by dice() until cleanup(), so the tests themselves never delete
    // one.
    QList<KpFillPageStrategiePageDice*> m_dice;
};

void tst_KpDiceLayout::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    // The properties are filed under "5001", the same ID the product is created with below.
    m_env->host.properties["5001"] = {{"optimalDPI", "300"}};
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpLayoutTestSupport::addPageGroup(*m_product);
    QVERIFY(m_group);
    m_scene = m_group->kpgscene();
    QVERIFY(m_scene);
    // Message boxes are answered from here on, so that none can stop a test by waiting for a
    // click.
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void tst_KpDiceLayout::cleanup()
{
    // KpRandom is shared by all tests; an empty script keeps draws that a failed test left over
    // from reaching the next one.
    KpRandom::setScript({});
    qDeleteAll(m_dice);
    m_dice.clear();
    KpEditorTestSupport::stopAnsweringBoxes();
    // The product is deleted before the environment, since its container directory was made in the
    // environment's tree.
    delete m_product;
    delete m_env;
    KpPluginConfig::reset();
}

KpGIImg* tst_KpDiceLayout::addBox(int w, int h, const QRectF& at)
{
    // Boxes go on the page with ID 4, the left one of the spread. A width and height of 0 give a
    // box without a picture.
    return KpLayoutTestSupport::addPictureBox(*m_product, *m_group, 4, at, QSize(w, h));
}

KpFillPageStrategiePageDice* tst_KpDiceLayout::dice(const QString& config)
{
    auto* d = new KpFillPageStrategiePageDice(KpEditorTestSupport::parseElement(config),
                                              QStringLiteral("/dice/template.xml"));
    m_dice << d;
    return d;
}

// ---- page cuts --------------------------------------------------------------------------------

void tst_KpDiceLayout::cutTrees_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QString>("cells");

    // No tree at all still means one cell, the whole rectangle, and one section in either
    // direction.
    QTest::newRow("null tree") << "0" << 1 << 1 << 1 << "0,0,100,60";
    QTest::newRow("one horizontal") << "H(0,0)" << 2 << 2 << 1 << "0,0,50,60 50,0,50,60";
    QTest::newRow("one vertical") << "V(0,0)" << 2 << 1 << 2 << "0,0,100,30 0,30,100,30";
    // In the direction of a node's own cut the sections of its children add up; across it the
    // larger child counts. Horizontally that is 1 + 1 = 2 here, and vertically the larger of 1 and
    // 2.
    QTest::newRow("H then V on the right")
        << "H(0,V(0,0))" << 3 << 2 << 2 << "0,0,50,60 50,0,50,30 50,30,50,30";
    QTest::newRow("three in a row") << "H(0,H(0,0))" << 3 << 3 << 1
                                    << "0,0,50,60 50,0,25,60 75,0,25,60";
    // The root cuts vertically, so the horizontal count is the larger of 2 and 3 and the vertical
    // count is 1 + 1. The five cells come out depth first, with the first child before the second.
    QTest::newRow("first child larger on a tie")
        << "V(H(0,0),H(0,H(0,0)))" << 5 << 3 << 2
        << "0,0,50,30 50,0,50,30 0,30,50,30 50,30,25,30 75,30,25,30";
}

void tst_KpDiceLayout::cutTrees()
{
    QFETCH(QString, shape);
    QFETCH(int, count);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(QString, cells);

    KpPageCut* root = tree(shape);
    QCOMPARE(KpPageCut::countCut(root), count);
    QCOMPARE(KpPageCut::sections(root, Qt::Horizontal), horizontal);
    QCOMPARE(KpPageCut::sections(root, Qt::Vertical), vertical);
    QStringList texts;
    for (const QRectF& r : KpPageCut::cut(root, QRectF(0, 0, 100, 60)))
        texts << QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    QCOMPARE(texts.join(' '), cells);
    // Deleting the root is enough: a node owns the children put into its slots.
    delete root;
}

void tst_KpDiceLayout::singleCutWithSpace()
{
    KpPageCut root;
    QCOMPARE(KpPageCut::dump(nullptr), QStringLiteral("0"));
    root.myRatio = 0.25;
    root.mySpace = 10;
    auto parts = root.singleCut(QRectF(20, 10, 100, 40));
    // The gap is centred on the cut. A ratio of 0.25 puts the cut 25 into the width of 100, at x =
    // 45; half of the gap of 10 goes to each side, so the parts end at 40 and start at 50.
    QCOMPARE(parts.first, QRectF(20, 10, 20, 40));
    QCOMPARE(parts.second, QRectF(50, 10, 70, 40));
    root.myOrientation = Qt::Vertical;
    parts = root.singleCut(QRectF(20, 10, 100, 40));
    // The same rule along the height of 40: the cut lies at y = 20, and 5 on either side of it
    // stay free.
    QCOMPARE(parts.first, QRectF(20, 10, 100, 5));
    QCOMPARE(parts.second, QRectF(20, 25, 100, 25));

    auto* child = new KpPageCut();
    child->myOrientation = Qt::Vertical;
    child->myRatio = 1.0 / 3.0;
    root.myOrientation = Qt::Horizontal;
    root.myRatio = 0.5;
    root.setSecondCut(child);
    // The text form holds orientation letter, ratio and children. The gap of 10 still set on the
    // root does not appear in it, so two trees with equal texts may differ in their spacing.
    QCOMPARE(KpPageCut::dump(&root), QStringLiteral("H0.5(0,V0.333333(0,0))"));
    // Replacing a slot deletes what was there (ASan watches).
    root.setSecondCut(new KpPageCut());
    // The fresh node also shows the defaults: a horizontal cut at 0.5 with two empty slots.
    QCOMPARE(KpPageCut::dump(&root), QStringLiteral("H0.5(0,H0.5(0,0))"));
}

void tst_KpDiceLayout::randomTreeDescends()
{
    KpFillPageStrategiePageDice* d = dice("<template/>");
    // Starts as null; addRandomPageCuts creates the root through the pointer it is given.
    KpPageCut* root = nullptr;
    // The second node goes right (0.7), the third right then left (0.9, 0.2).
    KpRandom::setScript({0.7, 0.9, 0.2});
    d->addRandomPageCuts(root, m_scene, page(), 3);
    // Three draws for three nodes: the first node becomes the root without a draw, and a later one
    // uses one draw for each level it descends. A draw left over would mean that the descent has
    // changed.
    QCOMPARE(KpRandom::scriptedLeft(), 0);
    QCOMPARE(KpPageCut::dump(root), QStringLiteral("H0.5(0,H0.5(H0.5(0,0),0))"));
    // Every node splits one cell into two, so three nodes give four cells.
    QCOMPARE(KpPageCut::countCut(root), 4);
    delete root;
}

void tst_KpDiceLayout::shuffleKeepsEveryPicture()
{
    KpFillPageStrategiePageDice* d = dice("<template/>");
    // p = floor((i + 1) r): 0, floor(2 * 0.9) = 1, floor(3 * 0.1) = 0, and a clamped 1.0.
    KpRandom::setScript({0.5, 0.9, 0.1, 1.0});
    // Each element is inserted at its drawn place in the list built so far: [1], [1,2], [3,1,2].
    // The last draw of 1.0 gives floor(4 * 1.0) = 4, one past the last valid place, and is held at
    // 3, which puts 4 at the end.
    QCOMPARE(d->shakeOrder(QList<int>{1, 2, 3, 4}), (QList<int>{3, 1, 2, 4}));
    // With a seed the order itself is left open; sorting afterwards shows that no element was lost
    // or doubled.
    KpRandom::setSeed(3);
    QList<int> shuffled = d->shakeOrder(QList<int>{1, 2, 3, 4, 5, 6});
    std::sort(shuffled.begin(), shuffled.end());
    QCOMPARE(shuffled, (QList<int>{1, 2, 3, 4, 5, 6}));
}

void tst_KpDiceLayout::fitsCutsToAspects()
{
    KpFillPageStrategiePageDice* d = dice("<template/>");
    // Aspects 2/3, 2 and 1: the right pair stacked has the aspect 2/3 like the left picture.
    const QList<KpGIImg*> boxes{addBox(100, 150), addBox(200, 100), addBox(100, 100)};
    // The boxes are matched to the leaves from left to right: the first fills the left cell, the
    // other two share the right one.
    KpPageCut* root = tree("H(0,V(0,0))");
    // Root: partition type; child: partition type, orientation (vertical), space; root:
    // orientation (horizontal), space.
    KpRandom::setScript({0, 0, 0.999, 0, 0, 0});
    d->fitPageCuts(root, QRectF(0, 0, 200, 200), boxes);
    QCOMPARE(KpRandom::scriptedLeft(), 0);
    // Stacked at equal width, the aspects 2 and 1 need heights of 1/2 and 1, so the upper cell
    // gets a third. The stack then has the aspect 1 / (1/2 + 1) = 2/3, equal to the left picture,
    // and the root halves the page.
    QCOMPARE(KpPageCut::dump(root), QStringLiteral("H0.5(0,V0.333333(0,0))"));
    // Side by side at equal height the aspects add up: 2/3 + 2/3.
    QVERIFY(near(d->optimalAspectRatio(root, boxes), 4.0 / 3.0));

    // The orientation threshold r / (g + r): page 200 × 200, g = 2/3 → 0.6.
    KpRandom::setScript({0, 0, 0.999, 0, 0.61, 0});
    // The page aspect r is 200 / 200 = 1, so the threshold is 1 / (2/3 + 1) = 0.6. The draw of
    // 0.61 lies above it and cuts vertically, 0.59 below it cuts horizontally. The child keeps its
    // draw of 0.999 and stays vertical, which leaves g unchanged.
    d->fitPageCuts(root, QRectF(0, 0, 200, 200), boxes);
    QCOMPARE(root->myOrientation, Qt::Vertical);
    KpRandom::setScript({0, 0, 0.999, 0, 0.59, 0});
    d->fitPageCuts(root, QRectF(0, 0, 200, 200), boxes);
    QCOMPARE(root->myOrientation, Qt::Horizontal);

    // A quarter-turned picture counts with its sides exchanged; a box without a picture
    // counts as square and is warned about.
    boxes.at(0)->imgContent()->setMatrixGI(QTransform(0, 1, -1, 0, 0, 0), false);
    QCOMPARE(d->optimalSize(boxes.at(0)), QSizeF(150, 100));
    KpGIImg* empty = addBox(0, 0);
    // Negative sides mark a box without a picture, so callers must test for them before they
    // divide.
    QCOMPARE(d->optimalSize(empty), QSizeF(-1, -1));
    QTest::ignoreMessage(QtWarningMsg, "KpFillPageStrategiePageDice::optimalAspectRatio WARNING No Image");
    // A null tree is a single leaf and takes the one box of the list.
    QCOMPARE(d->optimalAspectRatio(nullptr, {empty}), 1.0);
    QCOMPARE(d->testFittness(QSizeF(100, 100), empty), 0.0);
    // A square picture fits into 100 x 50 as 50 x 50 and covers half of the cell; the upright cell
    // gives the same value.
    QVERIFY(near(d->testFittness(QSizeF(100, 50), boxes.at(2)), 0.5));
    QVERIFY(near(d->testFittness(QSizeF(50, 100), boxes.at(2)), 0.5));
    // A cell without area scores 0 instead of dividing by zero.
    QCOMPARE(d->testFittness(QSizeF(0, 0), boxes.at(2)), 0.0);
    delete root;
}

void tst_KpDiceLayout::partitionByCellCounts()
{
    KpFillPageStrategiePageDice* d = dice(R"(<template><partition_type value="1" probability="1"/></template>)");
    const QList<KpGIImg*> boxes{addBox(100, 150), addBox(200, 100), addBox(100, 100)};
    KpPageCut* root = tree("H(0,H(0,0))");
    KpRandom::setScript({0, 0, 0, 0, 0, 0});
    d->fitPageCuts(root, QRectF(0, 0, 200, 200), boxes);
    // With partition type 1 the cells are counted and the aspects play no part: the root has one
    // cell on the left and two on the right, hence 1/3, and the child has one on each side, hence
    // 1/2. The orientation draws of 0 make both cuts horizontal.
    QCOMPARE(KpPageCut::dump(root), QStringLiteral("H0.333333(0,H0.5(0,0))"));
    delete root;
}

void tst_KpDiceLayout::placesOneBoxInItsCell_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("boundingRect");

    const QRectF cell(20, 30, 100, 50);
    QTest::newRow("fill out takes the cell")
        << R"(<t><fill_out value="1" probability="1"/></t>)" << QSize(100, 100) << cell;
    // The square picture is limited by the cell height of 50. Of the width 50 stay free, half of
    // them on each side, so the box starts at 20 + 25 = 45.
    QTest::newRow("picture proportions centred")
        << "<t/>" << QSize(100, 100) << QRectF(45, 30, 50, 50);
    // The shake value divides the free width: -1 puts all 50 to the right of the box, which stays
    // at x = 20, and 1 puts them to its left, which gives x = 70.
    QTest::newRow("shake left")
        << R"(<t><shake_pos value="-1" probability="1"/></t>)" << QSize(100, 100)
        << QRectF(20, 30, 50, 50);
    QTest::newRow("shake right")
        << R"(<t><shake_pos value="1" probability="1"/></t>)" << QSize(100, 100)
        << QRectF(70, 30, 50, 50);
    // Turned by 90 degrees, the 2:1 picture stands upright. The cell height of 50 allows a width
    // of 25, centred at 20 + 75 / 2 = 57.5.
    QTest::newRow("quarter turn of a landscape picture")
        << R"(<t><rotate value="90" probability="1"/></t>)" << QSize(200, 100)
        << QRectF(57.5, 30, 25, 50);
}

void tst_KpDiceLayout::placesOneBoxInItsCell()
{
    QFETCH(QString, config);
    QFETCH(QSize, picture);
    QFETCH(QRectF, boundingRect);

    KpFillPageStrategiePageDice* d = dice(config);
    KpGIImg* box = addBox(picture.width(), picture.height());
    // Position and rectangle are noted before the commands are made, to be compared after the
    // trial and again after the undo.
    const QPointF oldPos = box->pos();
    const QRectF oldRect = box->rect();
    const int saves = m_product->saves;
    const QList<KpComBase*> commands = d->createCommandsToMoveImg(box, QPointF(20, 30), QSizeF(100, 50));
    // The trial left the box as it was.
    QCOMPARE(box->pos(), oldPos);
    QCOMPARE(box->rect(), oldRect);
    QVERIFY(commands.size() >= 3);
    // A list of KpComBase pointers does not convert to a list of QUndoCommand pointers, so the
    // elements are copied one by one.
    QList<QUndoCommand*> list;
    for (KpComBase* c : commands)
        list << c;
    QVERIFY(KpComplexProduct::exec(list, true, m_product, "dice"));
    // Measured in the parent's coordinates, because a turned box has its own axes and rect() alone
    // would not show where it lies.
    const QRectF placed = box->mapToParent(box->rect()).boundingRect();
    QVERIFY2(nearRect(placed, boundingRect),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    QVERIFY(m_product->saves > saves);
    // A single undo has to bring back both position and size, so the whole list must form one
    // step.
    m_product->undoStack()->undo();
    QCOMPARE(box->pos(), oldPos);
    QCOMPARE(box->rect(), oldRect);
}

void tst_KpDiceLayout::framesAndBackgroundsAreNumbered()
{
    const QString root = KpProductPluginFactory::instance()->mainProgramWorkingDir().absolutePath();
    // The directory has to exist before dice() runs, since the image paths are checked while the
    // strategy is being built. The expected warnings must be announced before that, too.
    QVERIFY(QDir(root).mkpath("backgrounds/b1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fillBackgroundMaps --- WARN path .*missing.* does not exist"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fillBackgroundMaps --- WARN path\\s+/etc\\s.* does not exist"));
    KpFillPageStrategiePageDice* d = dice(
        R"(<template template_type="dice">
             <backgrounds range="pagegroup">
               <background color="ff102030" probability="0.5"/>
               <background image="mainworkingpath:backgrounds/b1" probability="0.2"/>
               <background image="mainworkingpath:backgrounds/missing" probability="0.1"/>
               <background image="/etc" probability="0.1"/>
             </backgrounds>
             <frames><frame width="2" color="ffffffff" probability="0.3"/><frame width="1" probability="0.2"/></frames>
           </template>)");
    QVERIFY(d->backgroundsForPageGroup());
    // Numbers follow the order of the elements, counted from 1 across colours and images alike.
    QCOMPARE(d->backgroundColors().keys(), (QList<double>{1}));
    QCOMPARE(d->backgroundColors().value(1), QColor(0x10, 0x20, 0x30));
    // The image in b1 keeps its number 2. The two entries that are warned about are left out of
    // the map but still use up numbers 3 and 4, so a number does not shift when a path is missing.
    QCOMPARE(d->backgroundImages().keys(), (QList<double>{2}));
    // Key 0 is added on top of the two configured frames and stands for no frame.
    QCOMPARE(d->frames().keys(), (QList<double>{0, 1, 2}));
    QVERIFY(d->frames().value(0).isNull());
    QCOMPARE(d->frames().value(1).width, 2.0);
    const QDomElement frames = d->configElement().firstChildElement("frames");
    // The numbers are also written back into the configuration as "value" attributes, the form in
    // which other settings such as try_count give their values.
    QCOMPARE(frames.firstChildElement().attribute("value"), QStringLiteral("1"));
    QCOMPARE(frames.lastChildElement().attribute("value"), QStringLiteral("2"));
    QCOMPARE(d->configElement().firstChildElement("backgrounds").lastChildElement().attribute("value"),
             QStringLiteral("4"));
    // Number 0 takes the rest of the frame probability: half the boxes stay unframed.
    d->insertValueDistribution("frame", 0);
    // The configured frames take 0.3 + 0.2, which leaves 0.5 for number 0. It comes first in the
    // cumulative table, so the lowest key is 0.5.
    QCOMPARE(d->cumulativeTable("frame").keys().first(), 0.5);

    // The thumbnail: a white square of side √11250 with one black diagonal.
    std::unique_ptr<QPixmap> thumb(d->thumb());
    // The root of 11250 is about 106.07, which leaves 106 whole pixels; the diagonal runs from (0,
    // 0) to (105, 105).
    QCOMPARE(thumb->size(), QSize(106, 106));
    const QImage image = thumb->toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(105, 105), QColor(Qt::black));
    QCOMPARE(image.pixelColor(105, 0), QColor(Qt::white));
}

void tst_KpDiceLayout::onePictureFillsThePrintableArea()
{
    KpFillPageStrategiePageDice* d = dice(
        R"(<template><fill_out value="1" probability="1"/><min_border_distance value="10" probability="1"/>
             <backgrounds><background color="ff0000ff" probability="1"/></backgrounds></template>)");
    KpGIImg* box = addBox(300, 200);
    const bool disabledBefore = m_product->saveDisabled();
    KpRandom::setSeed(99);
    const QList<KpComBase*> commands = d->createCommand(m_scene, page());
    // Trial runs inside createCommand switch saving off for a while; the flag must come back as it
    // was found, whether on or off.
    QCOMPARE(m_product->saveDisabled(), disabledBefore);
    QVERIFY(!commands.isEmpty());
    // The background command is the last in the list, behind the ones that move the box.
    QVERIFY(dynamic_cast<KpComChangeBackgrounds*>(commands.last()));
    QList<QUndoCommand*> list;
    for (KpComBase* c : commands)
        list << c;
    QVERIFY(KpComplexProduct::exec(list, true, m_product, "multiplePageTemplates"));
    QCOMPARE(m_product->undoStack()->count(), 1);
    // The page is 200 x 200; a border of 10 on each side leaves 180 x 180, and fill_out stretches
    // the 3:2 picture's box over all of it.
    QVERIFY(nearRect(box->mapToParent(box->rect()).boundingRect(), QRectF(10, 10, 180, 180)));

    // Saving switched off before stays off.
    m_product->setSaveDisabled(true);
    // Commands that were never handed to exec() still belong to the caller, hence the deletion.
    qDeleteAll(d->createCommand(m_scene, page()));
    QVERIFY(m_product->saveDisabled());
    m_product->setSaveDisabled(false);
}

void tst_KpDiceLayout::tiesKeepTheEarlierAttempt()
{
    KpFillPageStrategiePageDice* d = dice(
        R"(<template><try_count value="2" probability="1"/>
             <shake_pos value="-1" probability="0.5"/><shake_pos value="1" probability="0.5"/></template>)");
    // A square picture fills the square page in both attempts, which makes their scores equal.
    KpGIImg* box = addBox(100, 100);
    // try_count; per attempt shuffle, border, fill_out, rotate, shake_pos; background.
    KpRandom::setScript({0, 0, 0, 0, 0, 0.9, 0, 0, 0, 0, 0.1, 0});
    const QList<KpComBase*> commands = d->createCommand(m_scene, page());
    // One draw for try_count, five for each of the two attempts and one for the background make
    // twelve. Adding or reordering a draw in createCommand shifts the meaning of all later values
    // in the script.
    QCOMPARE(KpRandom::scriptedLeft(), 0);
    QList<QUndoCommand*> list;
    for (KpComBase* c : commands)
        list << c;
    KpComplexProduct::exec(list, false, m_product, QString());
    // The first attempt shook the box to the right; the equal second attempt did not win.
    QVERIFY(nearRect(box->mapToParent(box->rect()).boundingRect(), QRectF(0, 0, 200, 200)));
    QCOMPARE(box->pos(), QPointF(0, 0));
}

void tst_KpDiceLayout::noAttemptsGiveOnlyTheBackground()
{
    KpFillPageStrategiePageDice* d = dice(R"(<template><try_count value="0" probability="1"/></template>)");
    addBox(100, 100);
    const QList<KpComBase*> commands = d->createCommand(m_scene, page());
    // With no attempt there is no layout to apply, so the box on the page gets no command; the
    // background is drawn apart from the attempts.
    QCOMPARE(commands.size(), 1);
    QVERIFY(dynamic_cast<KpComChangeBackgrounds*>(commands.first()));
    qDeleteAll(commands);
}

void tst_KpDiceLayout::pageWithoutPicturesGivesNothing()
{
    KpFillPageStrategiePageDice* d = dice("<template/>");
    addBox(0, 0);
    m_product->setSaveDisabled(false);
    // The one box has no picture, so the list is empty, without even a background command. This
    // early way out must leave saving switched on.
    QVERIFY(d->createCommand(m_scene, page()).isEmpty());
    QVERIFY(!m_product->saveDisabled());
    // A null page is accepted and gives an empty list as well.
    QVERIFY(d->createCommand(m_scene, nullptr).isEmpty());
}

void tst_KpDiceLayout::oversizedGapsLeaveCellsEmpty()
{
    KpFillPageStrategiePageDice* d = dice(
        R"(<template><try_count value="1" probability="1"/><space value="500" probability="1"/></template>)");
    KpGIImg* a = addBox(100, 100, QRectF(10, 10, 20, 20));
    KpGIImg* b = addBox(100, 100, QRectF(40, 40, 20, 20));
    // One announcement covers one message, so the two cells need two. An announced warning that
    // does not come fails the test, which checks that a single attempt is made.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cell without area"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cell without area"));
    KpRandom::setSeed(5);
    const QList<KpComBase*> commands = d->createCommand(m_scene, page());
    // Both cells have a negative size: no box moves, only the background command is left.
    QCOMPARE(commands.size(), 1);
    qDeleteAll(commands);
    // Boxes in cells without area stay at the places they were given above.
    QCOMPARE(a->pos(), QPointF(10, 10));
    QCOMPARE(b->pos(), QPointF(40, 40));
}

void tst_KpDiceLayout::seededLayoutsRepeat()
{
    KpFillPageStrategiePageDice* d = dice(
        R"(<template><try_count value="4" probability="1"/>
             <space value="2" probability="0.5"/><space value="6" probability="0.5"/>
             <rotate value="0" probability="0.8"/><rotate value="-5" probability="0.2"/>
             <shake_pos value="-1" probability="0.3"/><shake_pos value="1" probability="0.3"/>
             <frames><frame width="1" probability="0.5"/></frames>
             <backgrounds><background color="ff336699" probability="0.5"/></backgrounds></template>)");
    addBox(300, 200);
    addBox(200, 300, QRectF(60, 60, 50, 50));
    addBox(100, 100, QRectF(120, 120, 50, 50));
    addBox(400, 100, QRectF(20, 140, 50, 50));

    // Lays the page out from the given seed, returns the bytes of the saved layout file and takes
    // the change back.
    auto layoutAfter = [&](quint32 seed) {
        KpRandom::setSeed(seed);
        const QList<KpComBase*> commands = d->createCommand(m_scene, page());
        QList<QUndoCommand*> list;
        for (KpComBase* c : commands)
            list << c;
        KpComplexProduct::exec(list, true, m_product, "multiplePageTemplates");
        // The file has to be read before the undo, while the layout is still in place.
        const QByteArray layout = KpEditorTestSupport::readFile(m_product->layoutFilePathAndName());
        // Without the undo the next run would start from boxes already moved, and equal seeds
        // could not be compared fairly.
        m_product->undoStack()->undo();
        return layout;
    };
    const QByteArray first = layoutAfter(1234);
    QVERIFY(!first.isEmpty());
    QCOMPARE(layoutAfter(1234), first);
    // This holds for the chosen pair of seeds; a change to the draws inside createCommand may call
    // for another pair.
    QVERIFY(layoutAfter(4321) != first);
}

void tst_KpDiceLayout::prototypeIsRegistered()
{
    KpFillPageStrategiePageDice* prototype = KpFillPageStrategiePageDice::prototype();
    QCOMPARE(KpFillPageStrategie::strategie("dice"), prototype);
    // The lookup by name distinguishes upper and lower case.
    QVERIFY(KpFillPageStrategie::strategie("Dice") != prototype);
    QVERIFY(!prototype->pageTemplate());
    // A copy made for a configuration is never registered.
    KpFillPageStrategiePageDice* d = dice("<template/>");
    // Building a configured strategy must not replace the registered prototype, because cleanup()
    // deletes the copy and the registry would keep a dangling pointer.
    QCOMPARE(KpFillPageStrategie::strategie("dice"), prototype);
    QVERIFY(!KpFillPageStrategie::strategies()->values().contains(d));
}

QTEST_MAIN(tst_KpDiceLayout)
#include "tst_KpDiceLayout.moc"
