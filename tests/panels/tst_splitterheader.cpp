// The main splitter (columns, the left side swapped for a tab widget, the stretch rules) and
// the header bar (banners by product line, size limits, the "header" panel).

#include "PanelsFixture.h"

#include "KpConfig.h"
#include "KpHeaderWidget.h"
#include "KpMainSplitter.h"
#include "KpPushButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

// Tests the shared main splitter by reading its layout, stretch factors and one grabbed window,
// and the header bar by the size and colour of its pictures. Every test gets the splitter through
// instance(), and cleanup() deletes it so that the next one starts without columns. Pictures,
// portal text and product line are put in place before the widget that uses them is built. The
// pictures differ in size or colour, which tells the tests which one was taken.
class TestSplitterHeader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeColumns();
    void backgroundPicture();
    void backgroundPictureShownInItsWindow_data();
    void backgroundPictureShownInItsWindow();
    void leftSideSwappedForATabWidget();
    void leftSideSwappedForAnotherWidget();
    void stretchRules();
    void stretchRulesWithAMiddleColumn();
    void bannersByProductLine_data();
    void bannersByProductLine();
    void sizeLimitsAndRepaint();
    void headerWithoutBanners();
    void headerPanel();

private:
    PanelsEnvironment* env = nullptr;
};

void TestSplitterHeader::init()
{
    env = new PanelsEnvironment();
}

void TestSplitterHeader::cleanup()
{
    // Deleting the splitter also deletes its child widgets, so tests create their columns with it
    // as parent and do not free them. It goes before the environment whose files it was built
    // from.
    delete KpMainSplitter::instance();
    delete env;
    env = nullptr;
}

void TestSplitterHeader::threeColumns()
{
    KpMainSplitter* splitter = KpMainSplitter::instance();
    QCOMPARE(KpMainSplitter::instance(), splitter);
    QVERIFY(!splitter->contentLeft());
    // One widget more than the splitter has columns, to see what happens to the fourth.
    QWidget* columns[4];
    // The reference lets the loop fill the array itself rather than a copy of each pointer.
    for (QWidget*& w : columns) {
        w = new QWidget(splitter);
        splitter->addWidget(w);
    }
    QCOMPARE(splitter->contentLeft(), columns[0]);
    QHBoxLayout* box = splitter->columns();
    QCOMPARE(box->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(box->itemAt(i)->widget(), columns[i]);
        // Equal factors give the columns equal shares of the width.
        QCOMPARE(box->stretch(i), 1000);
    }
    // The fourth widget is not placed in the layout; -1 means it was not found there.
    QCOMPARE(box->indexOf(columns[3]), -1);

    splitter->setMargin(3);
    splitter->setSpacing(4);
    QCOMPARE(box->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(box->spacing(), 4);
}

void TestSplitterHeader::backgroundPicture()
{
    // Written before the first call of instance(), since that call creates the splitter.
    env->writePicture(QStringLiteral("keyaccount/splitter_background.jpg"), QSize(6, 6), Qt::green);
    KpMainSplitter* splitter = KpMainSplitter::instance();
    const QBrush brush = splitter->palette().brush(QPalette::Active, splitter->backgroundRole());
    // The unusual size of 6 x 6 shows that the brush holds this picture.
    QCOMPARE(brush.texture().size(), QSize(6, 6));
    // The picture must be set for the disabled state too, or the background would change when the
    // splitter is disabled.
    QCOMPARE(splitter->palette().brush(QPalette::Disabled, splitter->backgroundRole()).texture().size(),
             QSize(6, 6));
}

void TestSplitterHeader::backgroundPictureShownInItsWindow_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("margin") << "margin";
    QTest::newRow("gap between the columns") << "gap";
}

// Inside the main window (not grabbed alone) the splitter's gaps and margins show its picture,
// not the window behind it.
void TestSplitterHeader::backgroundPictureShownInItsWindow()
{
    QFETCH(QString, where);
    env->writePicture(QStringLiteral("keyaccount/splitter_background.jpg"), QSize(6, 6), Qt::green);
    QWidget window;
    QPalette red = window.palette();
    // Red behind the green picture makes a gap that lets the window through easy to tell.
    red.setColor(QPalette::Window, Qt::red);
    window.setPalette(red);
    window.setAutoFillBackground(true);
    QVBoxLayout* outer = new QVBoxLayout(&window);
    // Without outer margins the splitter covers the whole window, so a red pixel can only come
    // from a gap in its own painting.
    outer->setContentsMargins(0, 0, 0, 0);
    KpMainSplitter* splitter = KpMainSplitter::instance();
    outer->addWidget(splitter);
    QWidget* left = new QWidget(splitter);
    QWidget* right = new QWidget(splitter);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setMargin(10);
    splitter->setSpacing(10);
    window.resize(200, 100);
    window.show();
    // Positions are read below, so the window must be on the screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // With a margin of 10, x = 4 lies well inside it. The gap's spot is halfway between the
    // columns: in a window 200 wide with equal columns of 85, they cover 10 to 94 and 105 to 189,
    // and (94 + 105) / 2 = 99 falls between them.
    const QPoint spot = where == QLatin1String("margin")
        ? splitter->mapTo(&window, QPoint(4, splitter->height() / 2))
        : splitter->mapTo(&window, QPoint((left->geometry().right() + right->geometry().left()) / 2,
                                          splitter->height() / 2));
    const QColor shown = window.grab().toImage().pixelColor(spot);
    // JPEG does not keep colours exactly, so the pixel only has to be clearly green.
    QVERIFY2(shown.green() > 200 && shown.red() < 60 && shown.blue() < 60,
             qPrintable(QStringLiteral("%1 at %2,%3").arg(shown.name()).arg(spot.x()).arg(spot.y())));
}

// The tab widget takes over place 0 with stretch 0. The former left widget leaves the layout but
// stays a child of the splitter, which is how it can be put back later.
void TestSplitterHeader::leftSideSwappedForATabWidget()
{
    KpMainSplitter* splitter = KpMainSplitter::instance();
    QWidget* left = new QWidget(splitter);
    QWidget* right = new QWidget(splitter);
    splitter->addWidget(left);
    splitter->addWidget(right);
    QTabWidget* editor = new QTabWidget(splitter);

    splitter->addTabLeft(editor);
    QHBoxLayout* box = splitter->columns();
    QCOMPARE(box->itemAt(0)->widget(), editor);
    QCOMPARE(box->stretch(0), 0);
    QCOMPARE(box->indexOf(left), -1);
    QCOMPARE(left->parentWidget(), splitter);

    splitter->removeTabLeft();
    QCOMPARE(box->itemAt(0)->widget(), left);
    QCOMPARE(box->itemAt(1)->widget(), right);
    QCOMPARE(box->indexOf(editor), -1);
    QCOMPARE(box->count(), 2);
    // isHidden() is asked rather than isVisible(), because the splitter itself is not shown here
    // and its children would not count as visible.
    QVERIFY(!left->isHidden());
    // The tab widget is neither hidden nor deleted here.
    QCOMPARE(editor->parentWidget(), splitter);
}

// Only a QTabWidget is swapped out again. Any other widget stays in the layout, so after both
// calls the left content stands first and the plain widget beside it.
void TestSplitterHeader::leftSideSwappedForAnotherWidget()
{
    KpMainSplitter* splitter = KpMainSplitter::instance();
    QWidget* left = new QWidget(splitter);
    splitter->addWidget(left);
    QWidget* plain = new QWidget(splitter);
    splitter->addTabLeft(plain);
    splitter->removeTabLeft();
    QHBoxLayout* box = splitter->columns();
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemAt(0)->widget(), left);
    QCOMPARE(box->itemAt(1)->widget(), plain);
}

void TestSplitterHeader::stretchRules()
{
    KpMainSplitter* splitter = KpMainSplitter::instance();
    QWidget* left = new QWidget(splitter);
    QWidget* right = new QWidget(splitter);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Limits the right side so that the test can see activateRightSide() lift the limit; the 400
    // set on the left side below serves the same purpose.
    right->setMaximumWidth(100);
    QHBoxLayout* box = splitter->columns();

    splitter->activateRightSide();
    // The side being activated takes all spare width with stretch 1, while the left side gets 0
    // but keeps at least 355 pixels.
    QCOMPARE(box->stretch(0), 0);
    QCOMPARE(box->stretch(1), 1);
    QCOMPARE(left->minimumWidth(), 355);
    QCOMPARE(right->maximumWidth(), QWIDGETSIZE_MAX);

    left->setMaximumWidth(400);
    splitter->activateLeftSide();
    QCOMPARE(box->stretch(0), 1);
    QCOMPARE(box->stretch(1), 0);
    QCOMPARE(left->maximumWidth(), QWIDGETSIZE_MAX);
    // The minimum from the earlier call remains; only the upper limit is lifted.
    QCOMPARE(left->minimumWidth(), 355);

    // With one column there is nothing to balance; nothing fails.
    delete right;
    splitter->activateRightSide();
    splitter->activateLeftSide();
}

// With the middle column of the transfer buttons, entering and leaving the product editor
// acts on the editor's tabs (or the left content) and the right side, never on the middle
// column, which keeps the width it was given.
void TestSplitterHeader::stretchRulesWithAMiddleColumn()
{
    KpMainSplitter* splitter = KpMainSplitter::instance();
    QWidget* left = new QWidget(splitter);
    QWidget* middle = new QWidget(splitter);
    QWidget* right = new QWidget(splitter);
    splitter->addWidget(left);
    splitter->addWidget(middle);
    splitter->addWidget(right);
    // Sets minimum and maximum together, so a change to either one shows up in the checks below.
    middle->setFixedWidth(68);
    QHBoxLayout* box = splitter->columns();
    QTabWidget* editor = new QTabWidget(splitter);

    // The second trip finds whatever the first left behind, such as a width limit or a stretch
    // factor that was not set back.
    for (int trip = 1; trip <= 2; ++trip) {
        // The tabs go in before the right side is activated, so that the minimum of 355 falls on
        // them as the widget at place 0.
        splitter->addTabLeft(editor);
        splitter->activateRightSide();
        QCOMPARE(box->itemAt(0)->widget(), editor);
        QCOMPARE(box->stretch(0), 0);
        QCOMPARE(box->stretch(box->indexOf(right)), 1);
        QCOMPARE(editor->minimumWidth(), 355);
        QCOMPARE(right->maximumWidth(), QWIDGETSIZE_MAX);
        QCOMPARE(middle->minimumWidth(), 68);
        QCOMPARE(middle->maximumWidth(), 68);

        // The tabs come out first, so that activateLeftSide() acts on the left content that is
        // back at place 0.
        splitter->removeTabLeft();
        splitter->activateLeftSide();
        QCOMPARE(box->itemAt(0)->widget(), left);
        QCOMPARE(box->itemAt(1)->widget(), middle);
        QCOMPARE(box->itemAt(2)->widget(), right);
        QCOMPARE(box->stretch(0), 1);
        QCOMPARE(box->stretch(2), 0);
        QCOMPARE(middle->minimumWidth(), 68);
        QCOMPARE(middle->maximumWidth(), 68);
    }
}

// The width tells which banner was taken. In the rows with an unusable line the banner for it is
// written as well, so falling back to 30 comes from the refused name and not from a missing
// picture.
void TestSplitterHeader::bannersByProductLine_data()
{
    QTest::addColumn<QString>("productLine");
    QTest::addColumn<bool>("lineBannerExists");
    QTest::addColumn<int>("expectedWidth");

    // The plain banner is 30 pixels wide, the product line's 40.
    QTest::newRow("line banner") << "abc" << true << 40;
    QTest::newRow("line without banner") << "abc" << false << 30;
    QTest::newRow("no product line") << "" << true << 30;
    QTest::newRow("line naming another folder") << "../abc" << true << 30;
    QTest::newRow("line with a blank") << "a bc" << true << 30;
    QTest::newRow("line of 65 characters") << QString(65, QLatin1Char('a')) << true << 30;
}

void TestSplitterHeader::bannersByProductLine()
{
    QFETCH(QString, productLine);
    QFETCH(bool, lineBannerExists);
    QFETCH(int, expectedWidth);

    env->writePicture(QStringLiteral("keyaccount/top_banner_left.jpg"), QSize(30, 20), Qt::red);
    if (lineBannerExists) {
        env->writePicture(QStringLiteral("keyaccount/top_banner_left_%1.jpg").arg(productLine),
                          QSize(40, 20), Qt::blue);
    }
    KpConfig::instance()->setProductLine(productLine);
    // The warning is announced only for a line that is set but unusable, because QtTest fails a
    // row whose announced message does not come. It must precede the constructor that gives the
    // warning.
    if (!productLine.isEmpty() && !KpHeaderWidget::isUsableProductLine(productLine))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not usable in a file name"));
    KpHeaderWidget header;
    // Ends the row if there is no banner, before the next line uses the pointer.
    QVERIFY(header.leftBanner());
    QCOMPARE(header.leftBanner()->width(), expectedWidth);
}

void TestSplitterHeader::sizeLimitsAndRepaint()
{
    env->writePicture(QStringLiteral("keyaccount/top_banner_left.jpg"), QSize(30, 20), Qt::red);
    env->writePicture(QStringLiteral("keyaccount/top_banner_right.jpg"), QSize(25, 18), Qt::blue);
    env->writePicture(QStringLiteral("keyaccount/top_banner_spacer.jpg"), QSize(2, 20), Qt::green);
    env->writePicture(QStringLiteral("keyaccount/top_banner_left_big.jpg"), QSize(60, 50), Qt::yellow);
    KpConfig::instance()->setProductLine(QString());

    KpHeaderWidget header;
    QCOMPARE(header.objectName(), QStringLiteral("topBannerSpacer"));
    // The left banner of 30 x 20 sets the limits, although the header has two more pictures.
    QCOMPARE(header.minimumSize(), QSize(30, 20));
    QCOMPARE(header.maximumHeight(), 20);

    header.resize(200, 20);
    // The header is 200 wide. The left banner covers x 0 to 29 and a right banner 25 wide covers
    // 175 to 199, so x = 5, 190 and 100 hit left, right and the stretch between them.
    QImage shot = header.grab().toImage();
    QVERIFY(shot.pixelColor(5, 10).red() > 200);                 // left banner
    QVERIFY(shot.pixelColor(190, 10).blue() > 200);              // right banner
    QVERIFY(shot.pixelColor(100, 10).green() > 200);             // spacer, stretched

    // A new product line brings new banners; the limits stay.
    KpConfig::instance()->setProductLine(QStringLiteral("big"));
    // The header is told directly here; setting the line in the configuration comes first so that
    // both agree.
    header.productLineChanged(QStringLiteral("big"));
    QCOMPARE(header.leftBanner()->size(), QSize(60, 50));
    // The new banner is 60 x 50, yet the limits of the first one remain, so a change of product
    // line does not alter the header's height.
    QCOMPARE(header.minimumSize(), QSize(30, 20));
    QCOMPARE(header.maximumHeight(), 20);
}

void TestSplitterHeader::headerWithoutBanners()
{
    KpHeaderWidget header;
    QVERIFY(!header.leftBanner());
    QVERIFY(!header.spacerBanner());
    QVERIFY(!header.rightBanner());
    // Without pictures the header sets no limits: QWIDGETSIZE_MAX is Qt's value for a height
    // without an upper bound.
    QCOMPARE(header.minimumSize(), QSize(0, 0));
    QCOMPARE(header.maximumHeight(), QWIDGETSIZE_MAX);
}

void TestSplitterHeader::headerPanel()
{
    env->writePicture(QStringLiteral("keyaccount/top_banner_right.jpg"), QSize(25, 18), Qt::blue);
    // The panel is described in the portal text, which has to be written before the header is
    // built.
    env->writePortal("<header><row><element type=\"image\" name=\"logo\" tooltip=\"Lab\"/>"
                     "<element type=\"stretch\" size=\"1\"/>"
                     "<element type=\"button\" name=\"home\" tooltip=\"Home\" function=\"portal\"/></row></header>");
    KpHeaderWidget header;
    // The first banner present in the order left, right, spacer gives the limits.
    QCOMPARE(header.minimumSize(), QSize(25, 18));
    // The row has three elements, but the stretch is mere spacing; the image and the button count,
    // in that order.
    QCOMPARE(header.panelButtons().size(), 2);
    QVERIFY(header.panelButtons().first()->isImage);
    QCOMPARE(header.panelButtons().last()->parentWidget(), &header);
    // The panel sits between two stretches, centred over the banner.
    QVBoxLayout* box = qobject_cast<QVBoxLayout*>(header.layout());
    // qobject_cast gives null if the layout is of another kind, so this check protects the lines
    // after it.
    QVERIFY(box);
    QCOMPARE(box->count(), 3);
    // Equal factors above and below keep the panel in the middle whatever the height.
    QCOMPARE(box->stretch(0), 10);
    QCOMPARE(box->itemAt(1)->layout(), header.layoutOfPanel());
    QCOMPARE(box->stretch(2), 10);
}

QTEST_MAIN(TestSplitterHeader)
#include "tst_splitterheader.moc"
