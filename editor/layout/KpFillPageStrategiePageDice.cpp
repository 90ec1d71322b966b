/*
 * Arranges a page's pictures at random and returns the commands that carry out the best
 * arrangement found. createCommand() asks createCommandToTest() for several attempts; each one
 * shuffles the pictures, grows a cut tree, lets fitPageCuts() set the cuts, and turns the
 * resulting cells into commands. The picture order and the tree's cells must run in parallel,
 * which is why both are split first part before second. Numbers come from value(), and the two
 * clearValues() calls end the life of kept numbers after an attempt and after the whole layout.
 */
#include "KpFillPageStrategiePageDice.h"

#include <QtCore/QDebug>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

#include "KpComChangeBackgrounds.h"
#include "KpComChangeFrame.h"
#include "KpComMove.h"
#include "KpComResizeRect.h"
#include "KpComplexProduct.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPageCut.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"
#include "KpVarnLayoutElement.h"

#include "KpResourcePageTemplate.h"

namespace fun_040904 {

namespace {

// Gives the product's saving back as it was on every way out.
class SaveDisabledGuard
{
public:
    explicit SaveDisabledGuard(KpComplexProduct* product)
        : myProduct(product), myWasDisabled(product && product->saveDisabled())
    {
        // The earlier state was read before this switch, so a product whose saving was already
        // disabled remains so afterwards.
        if (myProduct)
            myProduct->setSaveDisabled(true);
    }
    ~SaveDisabledGuard()
    {
        if (myProduct)
            myProduct->setSaveDisabled(myWasDisabled);
    }

private:
    KpComplexProduct* myProduct;
    bool myWasDisabled;
};

// Falls back to the configuration element itself, the same rule by which KpDistributions looks for
// a name's values. Both must find the same elements, because the numbers written here are drawn
// there.
QDomElement groupElement(const QDomElement& config, const QString& name)
{
    const QDomElement group = config.firstChildElement(name);
    return group.isNull() ? config : group;
}

} // namespace

KpFillPageStrategiePageDice::KpFillPageStrategiePageDice(const KpResourcePageTemplate* pageTemplate)
    : KpFillPageStrategie(pageTemplate)
{
    // The prototype has no configuration; it is there to be registered and to clone strategies for
    // real templates.
    if (!pageTemplate) {
        regist(QStringLiteral("dice"), this);
        return;
    }
    myConfig = pageTemplate->getTLX();
    myConfigPath = pageTemplate->absoluteFilePath(QStringLiteral("template.xml"));
    readConfiguration();
}

KpFillPageStrategiePageDice::KpFillPageStrategiePageDice(const QDomElement& config,
                                                         const QString& configPath)
    : KpFillPageStrategie(nullptr), myConfig(config), myConfigPath(configPath)
{
    readConfiguration();
}

KpFillPageStrategiePageDice::~KpFillPageStrategiePageDice()
{
    unregist(this);
}

KpFillPageStrategiePageDice* KpFillPageStrategiePageDice::prototype()
{
    // Lives as long as the plug-in; registered by its constructor.
    static KpFillPageStrategiePageDice* instance = new KpFillPageStrategiePageDice(nullptr);
    return instance;
}

KpFillPageStrategie* KpFillPageStrategiePageDice::clone(const KpResourcePageTemplate* pageTemplate) const
{
    return new KpFillPageStrategiePageDice(pageTemplate);
}

QDomElement KpFillPageStrategiePageDice::configElement() const
{
    return myConfig;
}

QString KpFillPageStrategiePageDice::configPath() const
{
    return myConfigPath;
}

// ---- configuration -------------------------------------------------------------------------

void KpFillPageStrategiePageDice::readConfiguration()
{
    if (myConfig.isNull())
        return;
    // Numbering has to come before the first draw of "background" or "frame": the distribution
    // reads the "value" attributes written here and is built just once.
    fillBackgroundMaps();
    fillFrames();
}

void KpFillPageStrategiePageDice::fillBackgroundMaps()
{
    const QDomElement group = groupElement(myConfig, QStringLiteral("backgrounds"));
    myBackgroundsForPageGroup =
        group.attribute(QStringLiteral("range")) == QLatin1String("pagegroup");
    int n = 0;
    for (QDomElement e = group.firstChildElement(QStringLiteral("background")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("background"))) {
        ++n;
        // The number is used up even if the element turns out to have no usable color or folder.
        // If the second of three backgrounds names a missing folder, the others keep 1 and 3, and
        // drawing 2 finds neither map filled.
        e.setAttribute(QStringLiteral("value"), n);
        if (e.hasAttribute(QStringLiteral("color"))) {
            myBackgroundColors.insert(n, KpVarnLayoutElement(e).color(QColor(Qt::black),
                                                                      QStringLiteral("color")));
        } else if (e.hasAttribute(QStringLiteral("image"))) {
            // Only "mainworkingpath:" references inside the data root name a folder.
            const QString path =
                KpProductPluginFactory::exists()
                    ? KpProductPluginFactory::instance()->absolutePathOfMainProgramWorkingDirSubPath(
                          e.attribute(QStringLiteral("image")))
                    : QString();
            const QDir folder(path);
            // QDir takes an empty path for the current directory, which exists, so the path needs
            // its own test.
            if (!path.isEmpty() && folder.exists())
                myBackgroundImages.insert(n, folder);
            else
                qWarning().noquote()
                    << "KpFillPageStrategiePageDice::fillBackgroundMaps --- WARN path "
                    << (path.isEmpty() ? e.attribute(QStringLiteral("image"))
                                       : folder.absolutePath())
                    << " configured in " << configPath() << " does not exist.";
        }
    }
}

void KpFillPageStrategiePageDice::fillFrames()
{
    const QDomElement group = groupElement(myConfig, QStringLiteral("frames"));
    int n = 0;
    for (QDomElement e = group.firstChildElement(QStringLiteral("frame")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("frame"))) {
        ++n;
        e.setAttribute(QStringLiteral("value"), n);
        myFrames.insert(n, KpFrame(KpVarnLayoutElement(e)));
    }
    // Number 0 is the default of the "frame" draw and gets a frame made from an element without
    // attributes. It is added only beside configured frames, since an empty map means that no
    // frame command is issued. The scratch document keeps this extra element out of the template.
    if (!myFrames.isEmpty()) {
        QDomDocument scratch;
        myFrames.insert(0, KpFrame(KpVarnLayoutElement(scratch.createElement(QStringLiteral("frame")))));
    }
}

// ---- thumbnail ------------------------------------------------------------------------------

QPixmap* KpFillPageStrategiePageDice::thumb() const
{
    // The setting is taken as a number of pixels in total, so its root is the side of the square:
    // 10000 gives 100 by 100.
    const int side = int(std::sqrt(double(KpPluginConfig::instance()->resolutionPageThumb())));
    auto* pixmap = new QPixmap(side, side);
    pixmap->fill(Qt::white);
    QPainter painter(pixmap);
    painter.setPen(QPen(Qt::black));
    const QRect window = painter.window();
    painter.drawLine(window.topLeft(), window.bottomRight());
    return pixmap;
}

// ---- a layout -------------------------------------------------------------------------------

QList<KpGIImg*> KpFillPageStrategiePageDice::pictures(KpGScene* scene, KpPage* page) const
{
    QList<KpGIImg*> result;
    if (!scene || !scene->pageGroup() || !page)
        return result;
    for (KpGIBase* item : scene->pageGroup()->itemsOnPage(page)) {
        auto* box = dynamic_cast<KpGIImg*>(item);
        // The cast also accepts classes derived from KpGIImg; comparing type() leaves out those
        // that report a type of their own.
        if (!box || box->type() != KpGIImg::Type || box->isBackground())
            continue;
        if (box->imgContent() && box->imgContent()->resourceImg())
            result << box;
    }
    return result;
}

QList<KpComBase*> KpFillPageStrategiePageDice::createCommand(KpGScene* scene, KpPage* page) const
{
    QList<KpComBase*> best;
    if (!scene)
        return best;
    // Working out the commands runs some of them on the scene's boxes for a moment, so saving is
    // off until this function returns.
    SaveDisabledGuard guard(scene->product());

    const QList<KpGIImg*> boxes = pictures(scene, page);
    if (boxes.isEmpty())
        return best;

    // A count below 1 makes no attempt, and the result then holds just the background command.
    const int tries = int(value(QStringLiteral("try_count"), 3));
    double bestFit = 0.0;
    for (int i = 0; i < tries; ++i) {
        double fitness = 0.0;
        QList<KpComBase*> attempt = createCommandToTest(scene, page, boxes, fitness);
        // The small margin keeps rounding noise from replacing an equal earlier attempt. An
        // attempt with fitness 0 never wins, so the pictures then stay where they are. The losing
        // list is deleted here because its commands belong to nobody else.
        if (bestFit + 0.000001 < fitness) {
            qDeleteAll(best);
            best = attempt;
            bestFit = fitness;
        } else {
            qDeleteAll(attempt);
        }
    }

    // The background is drawn once, after the attempts, and has no part in their scores.
    if (KpComBase* background = backgroundCommand(scene, page))
        best << background;
    // Values of dependency "use" have held through all attempts and the background; the next
    // layout draws them anew. The returns above happen before any draw and leave nothing to clear.
    clearValues(Use);
    return best;
}

KpComBase* KpFillPageStrategiePageDice::backgroundCommand(KpGScene* scene, KpPage* page) const
{
    const double b = value(QStringLiteral("background"), 0);
    const QList<KpPage*> pages = myBackgroundsForPageGroup ? scene->pageList()
                                                           : QList<KpPage*>{page};
    KpGIPageGroup* pageGroup = scene->pageGroup();
    // Looking up a double by equality works because the keys are small whole numbers, and the
    // drawn values are read from attributes holding the same numbers.
    if (myBackgroundColors.contains(b))
        return new KpComChangeBackgrounds(pageGroup, myBackgroundColors.value(b), pages);
    if (myBackgroundImages.contains(b)) {
        auto* resource = new KpResourceImg(myBackgroundImages.value(b));
        KpGIImgContent* content = KpGIImgContent::createNewImg(resource);
        // Without content no command will carry the resource, so it is deleted here.
        if (!content) {
            delete resource;
            return nullptr;
        }
        return new KpComChangeBackgrounds(pageGroup, content, pages);
    }
    // Reached for 0, the default, and for numbers whose element gave neither color nor folder.
    return new KpComChangeBackgrounds(pageGroup, pages);
}

QList<KpComBase*> KpFillPageStrategiePageDice::createCommandToTest(KpGScene* scene, KpPage* page,
                                                                   const QList<KpGIImg*>& boxes,
                                                                   double& fitness) const
{
    QList<KpComBase*> commands;
    const QList<KpGIImg*> order = shakeOrder(boxes);
    KpPageCut* root = nullptr;
    // A tree of n - 1 cuts has n empty slots, and each slot is a cell. A single picture leaves
    // root null and gets the whole rectangle.
    addRandomPageCuts(root, scene, page, order.size() - 1);

    QRectF r = scene->product()->printRect(page, scene, false);
    const double d = value(QStringLiteral("min_border_distance"), 0);
    // The distance comes off all four sides: 10 turns 200 by 100 into 180 by 80. A distance too
    // large for the page gives negative sizes, which the cell test below catches.
    if (d > 0)
        r = QRectF(r.x() + d, r.y() + d, r.width() - 2 * d, r.height() - 2 * d);
    // Sets direction, ratio and gap of each cut, so it must run before the rectangle is divided.
    fitPageCuts(root, r, order);

    const QList<QRectF> cells = KpPageCut::cut(root, r);
    const int n = std::min(order.size(), cells.size());
    fitness = 0.0;
    for (int i = 0; i < n; ++i) {
        const QRectF& cell = cells.at(i);
        if (!(cell.width() > 0) || !(cell.height() > 0)) {
            // Gaps or borders larger than the length they divide: the cell stays empty and
            // its picture where it is.
            qWarning().noquote() << "KpFillPageStrategiePageDice::createCommandToTest --- WARNING "
                                    "cell without area"
                                 << cell << "in" << configPath() << "; the picture stays.";
            continue;
        }
        commands << createCommandsToMoveImg(order.at(i), cell.topLeft(), cell.size());
        fitness += testFittness(cell.size(), order.at(i));
    }
    // Skipped cells count as 0 in the mean: scores of 0.9 and 0.6 with one skipped cell give 0.5.
    // A fitness above 0 implies that n is not 0.
    if (fitness > 0)
        fitness /= n;
    // Values of dependency "try" are shared by the cuts and boxes of one attempt and end with it.
    clearValues(Try);
    delete root;
    return commands;
}

void KpFillPageStrategiePageDice::addRandomPageCuts(KpPageCut*& root, KpGScene*, KpPage*,
                                                    int count) const
{
    for (int i = 0; i < count; ++i)
        insertCut(root, new KpPageCut());
}

void KpFillPageStrategiePageDice::insertCut(KpPageCut*& root, KpPageCut* node) const
{
    // Walking by the address of the slot treats an empty root like an empty child. Each step goes
    // either way with equal chance, so slots near the root fill more readily: if the root has just
    // a first child, its second slot is hit with 1/2 and each slot of the child with 1/4. The tree
    // then owns the node.
    KpPageCut** slot = &root;
    while (*slot)
        slot = random() < 0.5 ? &(*slot)->firstSlot() : &(*slot)->secondSlot();
    *slot = node;
}

void KpFillPageStrategiePageDice::fitPageCuts(KpPageCut* node, const QRectF& rect,
                                              const QList<KpGIImg*>& boxes) const
{
    if (!node)
        return;
    // Drawn anew for each cut unless the template gives it a dependency, so cuts of one tree may
    // follow different rules.
    const double pt = value(QStringLiteral("partition_type"), 0);
    // The first m pictures belong to the first subtree, in the order in which KpPageCut::cut()
    // lists the cells. With five pictures and one cut in the first subtree, m is 2 and three
    // pictures go to the second.
    const int m = KpPageCut::countCut(node->firstCut());
    const QList<KpGIImg*> first = boxes.mid(0, m);
    const QList<KpGIImg*> second = boxes.mid(m);
    // The children come first because their aspect ratios below depend on their directions. They
    // get the undivided rectangle, since this cut's ratio is not known yet.
    fitPageCuts(node->firstCut(), rect, first);
    fitPageCuts(node->secondCut(), rect, second);

    double a1 = optimalAspectRatio(node->firstCut(), first);
    double a2 = optimalAspectRatio(node->secondCut(), second);
    const double g = std::sqrt(a1 * a2);
    const double r = rect.height() != 0 ? rect.width() / rect.height() : 1.0;
    // A wide rectangle favors cells side by side, wide pictures favor stacking. For a 2:1 page and
    // two square pictures g is 1 and r is 2, so the horizontal cut has a chance of 2/3.
    node->myOrientation = random() < r / (g + r) ? Qt::Horizontal : Qt::Vertical;
    if (pt == 0) {
        // Side by side at equal height, widths go with the aspect ratios; stacked at equal width,
        // heights go with their inverses. Ratios 1.5 and 0.5 put a horizontal cut at 0.75 and a
        // vertical one at 0.25.
        if (node->myOrientation == Qt::Vertical) {
            a1 = 1 / a1;
            a2 = 1 / a2;
        }
        node->myRatio = a1 / (a1 + a2);
    } else {
        // Shares the length by the number of cells along the cut's direction, so two cells beside
        // one give 2/3. A subtree counts at least 1, which keeps the divisor above 0.
        const double s1 = KpPageCut::sections(node->firstCut(), node->myOrientation);
        const double s2 = KpPageCut::sections(node->secondCut(), node->myOrientation);
        node->myRatio = s1 / (s1 + s2);
    }
    node->mySpace = value(QStringLiteral("space"), 0);
}

double KpFillPageStrategiePageDice::optimalAspectRatio(const KpPageCut* node,
                                                       const QList<KpGIImg*>& boxes) const
{
    if (boxes.isEmpty() || !boxes.first() || !boxes.first()->imgContent() ||
        !boxes.first()->imgContent()->resourceImg()) {
        qWarning("KpFillPageStrategiePageDice::optimalAspectRatio WARNING No Image");
        return 1.0;
    }
    // An empty slot is a cell with one picture, the first of its list.
    if (!node) {
        const QSizeF size = optimalSize(boxes.first());
        if (!(size.width() > 0) || !(size.height() > 0)) {
            qWarning("KpFillPageStrategiePageDice::optimalAspectRatio WARNING No Image");
            return 1.0;
        }
        return size.width() / size.height();
    }
    const int m = KpPageCut::countCut(node->firstCut());
    const double a1 = optimalAspectRatio(node->firstCut(), boxes.mid(0, m));
    const double a2 = optimalAspectRatio(node->secondCut(), boxes.mid(m));
    // Aspect ratios add up at a common height, and their inverses at a common width: 1.5 and 0.5
    // give 2 side by side and 0.375 stacked. Gaps are not counted.
    if (node->myOrientation == Qt::Horizontal)
        return a1 + a2;
    return 1 / (1 / a1 + 1 / a2);
}

QSizeF KpFillPageStrategiePageDice::optimalSize(const KpGIImg* box) const
{
    KpGIImgContent* content = box ? box->imgContent() : nullptr;
    KpResourceImg* resource = content ? content->resourceImg() : nullptr;
    // The negative size marks a missing picture; callers test for sides above 0 and use their own
    // fallback.
    if (!resource)
        return QSizeF(-1, -1);
    const QSizeF size = resource->sizeOriginal();
    // A matrix with m11 of 0, as after a quarter turn, shows the picture with its sides swapped:
    // 300 by 200 counts as 200 by 300.
    if (content->matrixGI().m11() == 0)
        return size.transposed();
    return size;
}

double KpFillPageStrategiePageDice::testFittness(const QSizeF& size, const KpGIImg* box) const
{
    const QSizeF picture = optimalSize(box);
    if (!(picture.width() > 0) || !(picture.height() > 0) || !(size.width() > 0) ||
        !(size.height() > 0))
        return 0.0;
    // Compares the shapes regardless of size. A 200 by 100 cell for a 150 by 100 picture gives
    // 1.33, inverted to 0.75; 1 is a perfect match.
    double f = (size.width() / size.height()) / (picture.width() / picture.height());
    if (f > 1)
        f = 1 / f;
    return f;
}

QList<KpComBase*> KpFillPageStrategiePageDice::createCommandsToMoveImg(KpGIImg* box,
                                                                       const QPointF& corner,
                                                                       const QSizeF& cell) const
{
    QList<KpComBase*> result;
    if (!box)
        return result;
    const bool fill = value(QStringLiteral("fill_out"), 0) == 1;
    const double rot = value(QStringLiteral("rotate"), 0);

    QSizeF s = fill ? cell : optimalSize(box);
    if (!(s.width() > 0) || !(s.height() > 0))
        s = cell;
    QRectF b(QPointF(0, 0), s);
    QTransform m;
    if (rot != 0) {
        m.rotate(rot);
        // The bounding rectangle of the turned box may start left of or above the item's origin:
        // 30 by 20 turned by 90 degrees spans -20 to 0 across and 0 to 30 down.
        b = m.mapRect(b);
    }
    // Largest scale at which the turned box still fits the cell. For a 100 by 60 cell and a 20 by
    // 30 bounding box it is 2, limited by the height. The unturned size s needs the same factor,
    // as the item is resized before the turn is applied.
    const double k = std::min(cell.width() / b.width(), cell.height() / b.height());
    b = QRectF(b.topLeft() * k, b.bottomRight() * k);
    s *= k;

    // Maps -1, 0 and 1 to 0, 0.5 and 1, the share of the way from the left or top edge to the
    // opposite one. With a cell 100 wide at 0 and a bounding box from -40 to 0, the item's x runs
    // from 40 to 100; the middle, 70, centers the box.
    const double t = 0.5 * value(QStringLiteral("shake_pos"), 0) + 0.5;
    const QPointF p(corner.x() + (1 - t) * (-b.left()) + t * (cell.width() - b.right()),
                    corner.y() + (1 - t) * (-b.top()) + t * (cell.height() - b.bottom()));

    QList<KpComBase*> run;
    run << new KpComResizeRect(box, p, QRectF(QPointF(0, 0), s));
    run << new KpComMove(box, p, m);
    if (!myFrames.isEmpty()) {
        const double f = value(QStringLiteral("frame"), 0);
        // A drawn number that has no frame falls back to frame 0.
        run << new KpComChangeFrame(box, new KpFrame(myFrames.value(f, myFrames.value(0))));
    }

    // The fitting commands depend on the box's new shape, so the run is applied, the fitting is
    // worked out, and the run is undone in reverse order, as each command started from the state
    // its predecessor left. The caller must keep the list's order: the fitting presumes the run.
    for (KpComBase* command : qAsConst(run))
        command->redo();
    const QList<KpComBase*> fitting = box->fitImgContentCommands(!fill);
    for (int i = run.size() - 1; i >= 0; --i)
        run.at(i)->undo();
    result << run << fitting;
    return result;
}

} // namespace fun_040904
