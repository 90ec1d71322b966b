// Moving one item on a page group: the time of a move step (the mouse gesture with its
// magnets and the repaint it causes) must not grow with the number of items on the page
// group. A page group with 20 and one with 200 image boxes holding pictures, the boxes over
// the same area, are measured in turns; each round moves one box 200 steps in each of them.
// Prints the medians per step and the median of the rounds' ratios 200 vs 20, for the
// processor time of the program's thread (the goal, below 1.5: it does not depend on the
// load of the machine) and for the wall-clock time.
//
// bench_editor_move [rounds [steps]]        (9 rounds of 200 steps)
// bench_editor_move --boxes N [steps]       only the page group of N boxes, once (for a
//                                           profiler, e.g. callgrind --toggle-collect on
//                                           MoveScene::moveSteps)

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpPage.h"
#include "KpResourceImg.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace fun_040904;

namespace {

// Counts the paints of the view's viewport, so every step waits for its repaint.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Processor time of the calling thread in nanoseconds: other programs on the machine do not
// lengthen it.
double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

struct StepTime
{
    double cpu = 0.0;  // ns per step
    double wall = 0.0; // ns per step
};

const QRectF kScene(0, 0, 1000, 600);

// The picture folders of the boxes, written once.
QStringList pictureFolders(const QDir& container, int count)
{
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(40 + i % 200, 90, 160));
        KpResourceImg* resource = KpResourceImg::createNewImg(image, container);
        if (resource)
            folders << resource->absolutePath();
        delete resource;
    }
    return folders;
}

// An image box of the page group at that rectangle holding the picture of the folder.
KpGIImg* imageBox(KpGIPageGroup* group, const QRectF& rect, const QString& folder)
{
    auto* box = new KpGIImg(group);
    box->setPos(rect.topLeft());
    box->setRect(QRectF(QPointF(0, 0), rect.size()));
    KpGIImgContent* content = KpGIImgContent::createNewImg(new KpResourceImg(QDir(folder)));
    // On the box's pages, as placing a picture through the command does: a picture without
    // pages is clipped away and never drawn.
    content->setPageIDs(box->pageIDs());
    delete box->changeImgContent(content);
    box->fitImgContent(false, false, true);
    return box;
}

// One page group with `count` image boxes filling its left part and one more box, selected,
// over the free right part, shown in a view of its own.
class MoveScene
{
public:
    MoveScene(KpComplexProduct& product, int count, const QStringList& folders)
        : myCount(count)
    {
        auto* group = new KpGIPageGroup(product, kScene,
                                        {KpPage(QRectF(0, 0, 500, 600), KpPage::inlet_left),
                                         KpPage(QRectF(500, 0, 500, 600), KpPage::inlet_right)},
                                        2);
        product.addPageGroup(group, 0);
        myScene = group->kpgscene();
        for (int i = 0; i < count; ++i)
            imageBox(group, QRectF(10 + (i % 20) * 28, 10 + (i / 20) * 20, 20, 14),
                     folders.at(i % folders.size()));
        myMoving = imageBox(group, QRectF(640, 390, 40, 30), folders.first());
        myMoving->toGI()->setSelected(true);
        myView.resize(1000, 600);
        myView.setKpgscene(myScene);
        myView.show();
        myView.viewport()->installEventFilter(&myCounter);
        settle();
    }

    ~MoveScene()
    {
        myView.viewport()->removeEventFilter(&myCounter);
        myView.setKpgscene(nullptr);
    }

    // The time per step of the box moved back and forth from the press to the release;
    // every step waits for the repaint it causes.
    StepTime timePerStep(int steps)
    {
        // Below the other boxes: no magnet of another box is in reach (only the pages'), so
        // both page groups repaint the same. The press keeps the other boxes' magnets until
        // the release.
        const QPointF press(645, 395);
        QGraphicsSceneMouseEvent pressEvent(QEvent::GraphicsSceneMousePress);
        pressEvent.setScenePos(press);
        pressEvent.setPos(myMoving->toGI()->mapFromScene(press));
        pressEvent.setButton(Qt::LeftButton);
        myMoving->setStateMousePress(&pressEvent);
        settle();
        const int paintsBefore = myCounter.paints;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuNs();
        moveSteps(press, steps);
        StepTime time;
        time.cpu = (threadCpuNs() - cpuStart) / steps;
        time.wall = double(timer.nsecsElapsed()) / steps;
        // Back to the press without a command, as a refused place would do.
        myMoving->restore();
        myScene->setMoveMode(false);
        static_cast<KpGIBase*>(myMoving)->KpGIBase::mouseReleaseEvent(nullptr);
        if (myCounter.paints - paintsBefore < steps)
            std::printf("warning: %d repaints for %d steps with %d boxes\n",
                        myCounter.paints - paintsBefore, steps, myCount);
        settle();
        return time;
    }

private:
    // The steps of the gesture alone (a profiler can count them apart from press and release).
    void moveSteps(const QPointF& press, int steps)
    {
        QPointF last = press;
        for (int step = 0; step < steps; ++step) {
            const int phase = step % 100;
            const QPointF now(press.x() + 10 + (phase < 50 ? phase : 100 - phase) * 5,
                              press.y() + 10 + (step % 7) * 3);
            QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
            move.setScenePos(now);
            move.setPos(myMoving->toGI()->mapFromScene(now));
            move.setLastScenePos(last);
            move.setLastPos(myMoving->toGI()->mapFromScene(last));
            move.setButtons(Qt::LeftButton);
            myMoving->useStateMouseMove(&move);
            last = now;
            const int before = myCounter.paints;
            for (int i = 0; i < 10 && myCounter.paints == before; ++i)
                QCoreApplication::processEvents();
        }
    }

    // Lets every pending repaint happen (of the view's first showing, of a release), so the
    // time of the steps holds only what the steps cause.
    void settle()
    {
        for (int quiet = 0, i = 0; quiet < 3 && i < 100; ++i) {
            const int before = myCounter.paints;
            QCoreApplication::processEvents();
            quiet = myCounter.paints == before ? quiet + 1 : 0;
        }
    }

    int myCount;
    KpGScene* myScene = nullptr;
    KpGIImg* myMoving = nullptr;
    KpGView myView;
    PaintCounter myCounter;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool single = !args.isEmpty() && args.first() == QStringLiteral("--boxes");
    const QStringList numbers = single ? args.mid(1) : args;
    const int rounds = single ? 1 : qMax(1, numbers.value(0, QStringLiteral("9")).toInt());
    const int steps = qMax(1, numbers.value(1, QStringLiteral("200")).toInt());

    KpEditorHost env;
    KpComplexProduct product(QDir(env.tree.newContainer(QStringLiteral("bench"))),
                             QStringLiteral("5001"));
    // Building the boxes would save the layout after every step of it; moves save nothing.
    product.setSaveDisabled(true);
    const QStringList folders = pictureFolders(product.containerDir(), 200);
    if (folders.isEmpty()) {
        std::printf("could not write the pictures\n");
        return 1;
    }
    if (single) {
        const int count = qMax(0, numbers.value(0).toInt());
        MoveScene scene(product, count, folders);
        scene.timePerStep(50); // warm-up
        const StepTime time = scene.timePerStep(steps);
        std::printf("move step with %d image boxes: %.1f us processor, %.1f us wall-clock\n",
                    count, time.cpu / 1000.0, time.wall / 1000.0);
        return 0;
    }

    MoveScene few(product, 20, folders);
    MoveScene many(product, 200, folders);
    few.timePerStep(50); // warm-up
    many.timePerStep(50);
    std::vector<double> fewCpu, manyCpu, cpuRatios, fewWall, manyWall, wallRatios;
    for (int round = 0; round < rounds; ++round) {
        // Which page group goes first alternates, so neither always follows the other.
        StepTime f, m;
        if (round % 2) {
            m = many.timePerStep(steps);
            f = few.timePerStep(steps);
        } else {
            f = few.timePerStep(steps);
            m = many.timePerStep(steps);
        }
        fewCpu.push_back(f.cpu);
        manyCpu.push_back(m.cpu);
        cpuRatios.push_back(m.cpu / f.cpu);
        fewWall.push_back(f.wall);
        manyWall.push_back(m.wall);
        wallRatios.push_back(m.wall / f.wall);
    }
    const auto report = [&](const char* what, const std::vector<double>& a,
                            const std::vector<double>& b, const std::vector<double>& ratios) {
        std::printf("%s: move step with 20 image boxes %.1f us, with 200 %.1f us; "
                    "ratio 200 vs 20 %.2f (rounds from %.2f to %.2f)\n",
                    what, median(a) / 1000.0, median(b) / 1000.0, median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    };
    std::printf("medians of %d rounds of %d steps\n", rounds, steps);
    report("processor ", fewCpu, manyCpu, cpuRatios);
    report("wall-clock", fewWall, manyWall, wallRatios);
    const double ratio = median(cpuRatios);
    std::printf("ratio 200 vs 20: %.2f (processor time; goal below 1.5)\n", ratio);
    return ratio < 1.5 ? 0 : 1;
}
