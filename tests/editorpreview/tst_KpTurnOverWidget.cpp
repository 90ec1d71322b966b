// The page-turn view of the editor's preview with the demo photo book: the picture cache as
// the current page group moves, turns and flips frame by frame, narrow views, the sound and
// the turn of the editor at the end.

#include <QtTest/QtTest>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpProductPluginFactory.h"
#include "KpSound.h"
#include "KpTurnOverWidget.h"

using namespace fun_040904;

namespace {

class CountingPlayer : public KpSoundPlayer
{
public:
    explicit CountingPlayer(int* plays) : myPlays(plays) {}
    void play() override { ++*myPlays; }
    void stop() override {}
    bool isFinished() const override { return true; }

private:
    int* myPlays;
};

} // namespace

class tst_KpTurnOverWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factoryMakesTheWidget();
    void cacheFollowsTheCurrentPageGroup();
    void flipFromCoverToInnerPages();
    void turnsWithinInnerPages_data();
    void turnsWithinInnerPages();
    void narrowViewEndsToo_data();
    void narrowViewEndsToo();
    void smallPageGroupTurnsToItsEnd();
    void lateFramesEndAtTheEndInTime();
    void nothingToTurnTo();
    void changeSceneTurnsForwardByDefault();
    void mappedRect_data();
    void mappedRect();
    void paintsTheFlip();
    void picturesFollowTheWidgetSize();

private:
    // Runs frames until the animation ends; answers the positions of every frame.
    QList<int> runAnimation();
    void showGroup(int number);
    // Sizes the view so that the picture of page group number is this wide (the scene's
    // rendering is scaled down and may come out a pixel narrower than the view).
    void fitPictureWidth(int number, int width, int height);

    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
    KpTurnOverWidget* myTurn = nullptr;
    int myPlays = 0;
};

void tst_KpTurnOverWidget::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"covertype", "1"}, {"pages", "24"},
                                      {"inletbordercm", "30"}, {"coverturnovercm", "150"}};
    myEnv->host.standardFiles["5001"] = QStringList{
        KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/5001.xml"};
    myEnv->host.sound = true;
    myPlays = 0;
    KpSound::setPlayerFactory(
        [this](const QString&) { return std::make_unique<CountingPlayer>(&myPlays); });
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myWidget = static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    QVERIFY(myWidget);
    myEnv->facade->edit("5001", QDir(myEnv->tree.newContainer("book.cpr")), nullptr);
    QVERIFY(myWidget->product());
    QVERIFY(myWidget->product()->rowCount() > 3);
    myTurn = new KpTurnOverWidget(myWidget);
}

void tst_KpTurnOverWidget::cleanup()
{
    delete myTurn;
    myTurn = nullptr;
    myWidget = nullptr;
    KpSound::stop();
    KpSound::setPlayerFactory(nullptr);
    myEnv.reset();
    KpEditorTestSupport::stopAnsweringBoxes();
}

void tst_KpTurnOverWidget::showGroup(int number)
{
    while (myWidget->currentPageGroup() < number)
        myWidget->turnForward();
    while (myWidget->currentPageGroup() > number)
        myWidget->turnBack();
    myTurn->setCurrentScene(number);
    myTurn->createPreview();
}

void tst_KpTurnOverWidget::fitPictureWidth(int number, int width, int height)
{
    for (int w = width; w < width + 4; ++w) {
        myTurn->resize(w, height);
        myTurn->setCurrentScene(-1);
        showGroup(number);
        if (myTurn->currentPicture().width() == width)
            return;
    }
    QFAIL("no view size gives that picture width");
}

QList<int> tst_KpTurnOverWidget::runAnimation()
{
    QList<int> positions;
    while (myTurn->mode() != KpTurnOverWidget::Idle && positions.size() < 100) {
        myTurn->timerElapsed();
        positions << myTurn->position();
    }
    return positions;
}

void tst_KpTurnOverWidget::factoryMakesTheWidget()
{
    std::unique_ptr<QWidget> widget(KpProductPluginFactory::instance()->createTurnOverWidget(myWidget));
    auto* turn = qobject_cast<KpTurnOverWidget*>(widget.get());
    QVERIFY(turn);
    QCOMPARE(turn->parentWidget(), myWidget);
    QCOMPARE(turn->currentNumber(), -1);
    QCOMPARE(turn->frameInterval(), 16);
    QCOMPARE(turn->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(turn->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

void tst_KpTurnOverWidget::cacheFollowsTheCurrentPageGroup()
{
    KpComplexProduct* book = myWidget->product();
    auto scene = [book](int number) { return book->pageGroupAt(number - 1)->kpgscene(); };
    myTurn->resize(860, 600);
    showGroup(1);
    QVERIFY(myTurn->previousPicture().isNull()); // there is none before the cover
    QVERIFY(!myTurn->nextPicture().isNull());
    // The cover (430 × 297) fills the width, centred.
    const int width = myTurn->currentPicture().width();
    const int height = myTurn->currentPicture().height();
    QVERIFY(qAbs(width - 860) <= 1);
    QVERIFY(qAbs(height - 594) <= 1);
    QCOMPARE(myTurn->currentPictureRect(),
             QRectF((860 - width) / 2, (600 - height) / 2, width, height));
    // Without a decoration the page group fills its picture.
    QCOMPARE(myTurn->currentPageGroupRect(), myTurn->currentPictureRect());
    const qint64 cover = myTurn->currentPicture().cacheKey();
    const qint64 second = myTurn->nextPicture().cacheKey();

    // One forward: the cover becomes the previous picture; the next one was made without the
    // rendering optimisation, so the new current picture is made again.
    showGroup(2);
    QCOMPARE(myTurn->previousPicture().cacheKey(), cover);
    QVERIFY(myTurn->currentPicture().cacheKey() != second);
    QVERIFY(!myTurn->nextPicture().isNull());
    const qint64 inner = myTurn->currentPicture().cacheKey();
    // And back: the cover comes back without being made again.
    showGroup(1);
    QCOMPARE(myTurn->currentPicture().cacheKey(), cover);
    QCOMPARE(myTurn->nextPicture().cacheKey(), inner);

    // The neighbours of the current page group get the better pictures.
    showGroup(2);
    showGroup(3);
    QCOMPARE(scene(1)->pixmapQuality(), 1);
    QCOMPARE(scene(2)->pixmapQuality(), 2);
    QCOMPARE(scene(3)->pixmapQuality(), 2);
    QCOMPARE(scene(4)->pixmapQuality(), 2);
    // A jump drops every picture.
    myWidget->turnForward();
    myWidget->turnForward();
    myTurn->setCurrentScene(5);
    QVERIFY(myTurn->currentPicture().isNull());
    QVERIFY(myTurn->previousPicture().isNull());
    QVERIFY(myTurn->nextPicture().isNull());
}

void tst_KpTurnOverWidget::flipFromCoverToInnerPages()
{
    fitPictureWidth(1, 600, 1000);
    QCOMPARE(myTurn->currentPictureRect().left(), 0.0);
    myTurn->pageUp();
    QCOMPARE(myPlays, 1);
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::FlipForward));
    QVERIFY(myTurn->isRunning());
    QCOMPARE(myTurn->step(), 20); // a 600-pixel picture moves 20 pixels a frame
    QCOMPARE(myTurn->position(), 20);
    const QList<int> positions = runAnimation();
    QCOMPARE(positions.size(), 29);
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(positions.at(i), 40 + 20 * i);
    QVERIFY(!myTurn->isRunning());
    QCOMPARE(myWidget->currentPageGroup(), 2);

    // Back to the cover: a flip again, from the left edge of the picture.
    myTurn->setCurrentScene(2);
    myTurn->createPreview();
    myTurn->pageDown();
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::FlipBack));
    QCOMPARE(myTurn->position(), myTurn->minX() + myTurn->step());
    QVERIFY(runAnimation().size() <= 2 * KpTurnOverWidget::divider);
    QCOMPARE(myWidget->currentPageGroup(), 1);
    QCOMPARE(myPlays, 2);
}

void tst_KpTurnOverWidget::turnsWithinInnerPages_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("forward") << true;
    QTest::newRow("back") << false;
}

void tst_KpTurnOverWidget::turnsWithinInnerPages()
{
    QFETCH(bool, forward);
    fitPictureWidth(3, 840, 700);
    QCOMPARE(myTurn->currentPageGroupRect(), myTurn->currentPictureRect());
    QCOMPARE(myTurn->currentPageGroupRect().left(), 0.0);
    if (forward)
        myTurn->pageUp();
    else
        myTurn->pageDown();
    QCOMPARE(myTurn->mode(),
             int(forward ? KpTurnOverWidget::TurnForward : KpTurnOverWidget::TurnBack));
    QCOMPARE(myTurn->step(), forward ? -28 : 28);
    QCOMPARE(myTurn->position(), forward ? 840 + 28 : 0 + 28);
    const QList<int> positions = runAnimation();
    QCOMPARE(positions.size(), forward ? 31 : 29);
    QCOMPARE(positions.first(), forward ? 840 : 56);
    QCOMPARE(positions.last(), forward ? 0 : 840);
    QCOMPARE(myWidget->currentPageGroup(), forward ? 4 : 2);
}

void tst_KpTurnOverWidget::narrowViewEndsToo_data()
{
    QTest::addColumn<int>("group");
    QTest::newRow("flip") << 1;
    QTest::newRow("turn") << 2;
}

void tst_KpTurnOverWidget::narrowViewEndsToo()
{
    QFETCH(int, group);
    myTurn->resize(10, 10);
    showGroup(group);
    myTurn->pageUp();
    QCOMPARE(qAbs(myTurn->step()), 1);
    const QList<int> positions = runAnimation();
    QVERIFY(!positions.isEmpty());
    QVERIFY(positions.size() <= 2 * KpTurnOverWidget::divider);
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::Idle));
    QCOMPARE(myWidget->currentPageGroup(), group + 1);

    // Before any layout the view has no size at all: still one pixel a frame, and an end.
    myTurn->resize(0, 0);
    showGroup(group);
    myTurn->pageUp();
    QVERIFY(qAbs(myTurn->step()) >= 1);
    QVERIFY(runAnimation().size() <= 2 * KpTurnOverWidget::divider);
    QCOMPARE(myWidget->currentPageGroup(), group + 1);
}

// A 119-pixel page group moves 3 pixels a frame: its 41 frames are all drawn, the last at
// the left edge, and no frame jumps.
void tst_KpTurnOverWidget::smallPageGroupTurnsToItsEnd()
{
    fitPictureWidth(3, 119, 100);
    QCOMPARE(myTurn->currentPageGroupRect().width(), 119.0);
    myTurn->pageUp();
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::TurnForward));
    QCOMPARE(myTurn->step(), -3);
    const QList<int> positions = runAnimation();
    QCOMPARE(positions.size(), 41);
    QCOMPARE(positions.last(), 0);
    for (int i = 1; i < positions.size(); ++i)
        QVERIFY(positions.at(i - 1) - positions.at(i) <= 3);
    QCOMPARE(myWidget->currentPageGroup(), 4);
}

// Frames that come too late (a busy machine): once the time is up, the turn is drawn at its
// end and the next page group shows.
void tst_KpTurnOverWidget::lateFramesEndAtTheEndInTime()
{
    fitPictureWidth(3, 840, 700);
    myTurn->pageUp();
    myTurn->timerElapsed();
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::TurnForward));
    QTest::qSleep(KpTurnOverWidget::maxDuration + 50);
    myTurn->timerElapsed();
    QCOMPARE(myTurn->position(), myTurn->minX());
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::Idle));
    QVERIFY(!myTurn->isRunning());
    QCOMPARE(myWidget->currentPageGroup(), 4);
}

void tst_KpTurnOverWidget::nothingToTurnTo()
{
    myTurn->resize(400, 300);
    showGroup(1);
    myTurn->pageDown();
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::Idle));
    QVERIFY(!myTurn->isRunning());
    const int last = myWidget->product()->rowCount();
    showGroup(last);
    myTurn->pageUp();
    QCOMPARE(myTurn->mode(), int(KpTurnOverWidget::Idle));
    QCOMPARE(myPlays, 0);
    QCOMPARE(myWidget->currentPageGroup(), last);
}

void tst_KpTurnOverWidget::changeSceneTurnsForwardByDefault()
{
    showGroup(2);
    QVERIFY(QMetaObject::invokeMethod(myTurn, "changeScene"));
    QCOMPARE(myWidget->currentPageGroup(), 3);
    myTurn->changeScene(false);
    QCOMPARE(myWidget->currentPageGroup(), 2);
}

void tst_KpTurnOverWidget::mappedRect_data()
{
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<QRectF>("r");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("same") << QRectF(0, 0, 10, 10) << QRectF(0, 0, 10, 10)
                          << QRectF(1, 2, 3, 4) << QRectF(1, 2, 3, 4);
    QTest::newRow("scaled and moved") << QRectF(0, 0, 100, 50) << QRectF(10, 20, 200, 100)
                                      << QRectF(50, 25, 50, 25) << QRectF(110, 70, 100, 50);
    QTest::newRow("decoration around the page")
        << QRectF(-10, -10, 120, 70) << QRectF(0, 0, 240, 140) << QRectF(0, 0, 100, 50)
        << QRectF(20, 20, 200, 100);
}

void tst_KpTurnOverWidget::mappedRect()
{
    QFETCH(QRectF, source);
    QFETCH(QRectF, target);
    QFETCH(QRectF, r);
    QFETCH(QRectF, expected);
    QCOMPARE(KpTurnOverWidget::calculateMappedRect(source, target, r), expected);
}

void tst_KpTurnOverWidget::paintsTheFlip()
{
    // The cover is dark blue, the inner pages are light: half way through a flip the new
    // spread shows in the middle of the view.
    myTurn->resize(600, 420);
    showGroup(1);
    auto middle = [this]() { return qGray(myTurn->grab().toImage().pixel(300, 210)); };
    QVERIFY(middle() < 100);
    myTurn->pageUp();
    for (int i = 0; i < 5; ++i)
        myTurn->timerElapsed();
    QVERIFY(middle() < 100);
    for (int i = 0; i < 15; ++i)
        myTurn->timerElapsed();
    QVERIFY(middle() > 200);
    runAnimation();

    // A turn paints the current spread, the uncovered next one and the flap.
    myTurn->setCurrentScene(2);
    myTurn->createPreview();
    myTurn->pageUp();
    for (int i = 0; i < 10; ++i)
        myTurn->timerElapsed();
    QVERIFY(!myTurn->grab().toImage().isNull());
}

// Pictures made while the widget was small (not yet laid out) are made again at its new size,
// the current one and the kept neighbours alike.
void tst_KpTurnOverWidget::picturesFollowTheWidgetSize()
{
    myTurn->resize(60, 30);
    showGroup(3);
    QVERIFY(!myTurn->currentPicture().isNull());
    QVERIFY(myTurn->currentPicture().width() <= 60);
    myTurn->resize(800, 560);
    myTurn->createPreview();
    for (const QPixmap* picture :
         {&myTurn->currentPicture(), &myTurn->previousPicture(), &myTurn->nextPicture()}) {
        QVERIFY(!picture->isNull());
        QVERIFY2(picture->width() >= 790 || picture->height() >= 550,
                 qPrintable(QString("%1x%2").arg(picture->width()).arg(picture->height())));
    }
}

QTEST_MAIN(tst_KpTurnOverWidget)
#include "tst_KpTurnOverWidget.moc"
