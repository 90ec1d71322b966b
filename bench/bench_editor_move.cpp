// Moving one item on a page group: the time of a move step (the mouse gesture with its
// magnets and the repaint it causes) must not grow with the number of items on the page
// group. Prints the time per step with 20 and with 200 image boxes holding pictures over the
// same free area and their ratio (goal: below 1.5).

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
    delete box->changeImgContent(content);
    box->fitImgContent(false, false, true);
    return box;
}

// Nanoseconds per step of one item moved back and forth over the free right part of the page
// group, with `count` items filling the left part.
double timePerStep(KpComplexProduct& product, int count, const QStringList& folders)
{
    auto* group = new KpGIPageGroup(product, kScene,
                                    {KpPage(QRectF(0, 0, 500, 600), KpPage::inlet_left),
                                     KpPage(QRectF(500, 0, 500, 600), KpPage::inlet_right)},
                                    2);
    product.addPageGroup(group, 0);
    KpGScene& scene = *group->kpgscene();
    for (int i = 0; i < count; ++i)
        imageBox(group, QRectF(10 + (i % 20) * 28, 10 + (i / 20) * 20, 20, 14),
                 folders.at(i % folders.size()));
    KpGIImg* moving = imageBox(group, QRectF(640, 390, 40, 30), folders.first());
    moving->toGI()->setSelected(true);

    KpGView view;
    view.resize(1000, 600);
    view.setKpgscene(&scene);
    view.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    // The press keeps the other items' magnets until the release.
    // Below the other items and off the pages' centres: no magnet of another item is in
    // reach, so both runs repaint the same.
    const QPointF press(645, 395);
    QGraphicsSceneMouseEvent pressEvent(QEvent::GraphicsSceneMousePress);
    pressEvent.setScenePos(press);
    pressEvent.setPos(moving->toGI()->mapFromScene(press));
    pressEvent.setButton(Qt::LeftButton);
    moving->setStateMousePress(&pressEvent);
    QPointF last = press;
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < kSteps; ++step) {
        const int phase = step % 100;
        const QPointF now(press.x() + 10 + (phase < 50 ? phase : 100 - phase) * 5,
                          press.y() + 10 + (step % 7) * 3);
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(now);
        move.setPos(moving->toGI()->mapFromScene(now));
        move.setLastScenePos(last);
        move.setLastPos(moving->toGI()->mapFromScene(last));
        move.setButtons(Qt::LeftButton);
        moving->useStateMouseMove(&move);
        last = now;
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

    // Building the boxes would save the layout after every step of it; moves save nothing.
    product.setSaveDisabled(true);
    const QStringList folders = pictureFolders(product.containerDir(), 200);
    if (folders.isEmpty()) {
        std::printf("could not write the pictures\n");
        return 1;
    }
    std::vector<double> few, many;
    timePerStep(product, 20, folders); // warm-up
    for (int round = 0; round < 5; ++round) {
        few.push_back(timePerStep(product, 20, folders));
        many.push_back(timePerStep(product, 200, folders));
    }
    const double a = median(few), b = median(many);
    std::printf("move step with  20 image boxes: %10.1f us\n", a / 1000.0);
    std::printf("move step with 200 image boxes: %10.1f us\n", b / 1000.0);
    std::printf("ratio 200 vs 20: %.2f (goal below 1.5)\n", b / a);
    return b / a < 1.5 ? 0 : 1;
}
