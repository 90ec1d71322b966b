// Moving one item on a page group: the time of a move step (position change and the repaint
// it causes) must not grow with the number of items on the page group. Prints the time per
// step with 20 and with 200 items over the same free area and their ratio (goal: below 1.5).

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpTestRectItem.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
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

const QRectF kScene(0, 0, 1000, 600);
const int kSteps = 400;

// Nanoseconds per step of one item moved back and forth over the free right part of the page
// group, with `count` items filling the left part.
double timePerStep(KpComplexProduct& product, int count)
{
    KpGScene scene(product, nullptr, kScene);
    for (int i = 0; i < count; ++i) {
        auto* item = new KpTestRectItem(QRectF(0, 0, 20, 14));
        item->toGI()->setPos(10 + (i % 20) * 28, 10 + (i / 20) * 20);
        scene.addItem(item->toGI());
    }
    auto* moving = new KpTestRectItem(QRectF(0, 0, 40, 30));
    moving->toGI()->setPos(640, 90);
    scene.addItem(moving->toGI());
    moving->toGI()->setSelected(true);

    KpGView view;
    view.resize(1000, 600);
    view.setKpgscene(&scene);
    view.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < kSteps; ++step) {
        const int phase = step % 100;
        const double x = 650 + (phase < 50 ? phase : 100 - phase) * 5;
        moving->toGI()->setPos(x, 100 + (step % 7) * 3);
        const int before = counter.paints;
        for (int i = 0; i < 10 && counter.paints == before; ++i)
            QCoreApplication::processEvents();
    }
    const double ns = double(timer.nsecsElapsed()) / kSteps;
    view.viewport()->removeEventFilter(&counter);
    if (counter.paints < kSteps)
        std::printf("warning: %d repaints for %d steps\n", counter.paints, kSteps);
    view.setKpgscene(nullptr);
    return ns;
}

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
    KpEditorHost env;
    KpComplexProduct product(QDir(env.tree.newContainer(QStringLiteral("bench"))),
                             QStringLiteral("5001"));

    std::vector<double> few, many;
    timePerStep(product, 20); // warm-up
    for (int round = 0; round < 5; ++round) {
        few.push_back(timePerStep(product, 20));
        many.push_back(timePerStep(product, 200));
    }
    const double a = median(few), b = median(many);
    std::printf("move step with  20 items: %10.1f us\n", a / 1000.0);
    std::printf("move step with 200 items: %10.1f us\n", b / 1000.0);
    std::printf("ratio 200 vs 20: %.2f (goal below 1.5)\n", b / a);
    return b / a < 1.5 ? 0 : 1;
}
