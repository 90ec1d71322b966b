// A picture or mask resource double-clicked in its browser applies itself to the page group
// shown (members of KpResourceImg and KpResourceMask): a background picture for all pages, a
// mask or collage on the first image box that can take it, a clipart as a new image box.

#include <QtCore/QDebug>
#include <QtCore/QtMath>
#include <QtGui/QUndoStack>

#include "KpBrowserResource.h"
#include "KpComAddItem.h"
#include "KpComChangeBackgrounds.h"
#include "KpComChangeFrame.h"
#include "KpComChangeMask.h"
#include "KpComplexProduct.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

namespace {

KpGScene* currentScene(const KpBrowserResource* browser)
{
    KpLayoutWidget* widget = browser ? browser->layoutWidget() : nullptr;
    return widget ? widget->getCurrentScene() : nullptr;
}

// The browser's resource at the index; the resource itself without a model.
KpResource* rowResource(const QModelIndex& index, const KpBrowserResource* browser,
                        KpResource* fallback)
{
    KpTemplateModel* model = browser ? browser->model() : nullptr;
    KpResource* resource = model && index.isValid() && index.row() < model->rowCount()
                               ? model->resource(index)
                               : nullptr;
    return resource ? resource : fallback;
}

} // namespace

bool KpResourceImg::addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser)
{
    KpGScene* scene = currentScene(browser);
    KpGIPageGroup* pageGroup = scene ? scene->pageGroup() : nullptr;
    KpComplexProduct* document = pageGroup ? pageGroup->product() : nullptr;
    if (!document || scene->pageList().isEmpty())
        return false;
    // A shipped background is used where it is; an own picture is copied into the product.
    KpResourceImg source(QDir(rowResource(index, browser, this)->absolutePath()));
    KpResourceImg* used = source.cloneIfNotReadOnly(document->containerDir());
    KpGIImgContent* content = KpGIImgContent::createNewImg(used);
    if (!content)
        return false;
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("ImageInNewFrame"));
    stack->push(new KpComChangeBackgrounds(pageGroup, content, scene->pageList()));
    stack->endMacro();
    return true;
}

bool KpResourceMask::addResourceToScene(const QModelIndex& index,
                                        const KpBrowserResource* browser)
{
    KpGScene* scene = currentScene(browser);
    KpGIPageGroup* pageGroup = scene ? scene->pageGroup() : nullptr;
    KpComplexProduct* document = pageGroup ? pageGroup->product() : nullptr;
    if (!document)
        return false;
    KpResource* resource = rowResource(index, browser, this);
    const QString folder = resource->absolutePath();
    const QString kind = resource->mimeType();
    QUndoStack* stack = document->undoStack();

    if (kind == QLatin1String("kp-resource/masks") ||
        kind == QLatin1String("kp-resource/collages")) {
        const QList<QGraphicsItem*> children = pageGroup->childItems();
        const QList<QGraphicsItem*> selected = scene->selectedItems();
        int start = 0;
        if (!selected.isEmpty()) {
            QGraphicsItem* first = selected.first();
            if (children.contains(first))
                start = int(children.indexOf(first));
            if (first->type() == KpGIImg::Type) {
                auto* box = dynamic_cast<KpGIImg*>(first);
                if (box && box->isClipArt()) {
                    first->setSelected(false);
                    start = 0;
                }
            }
        }
        for (int i = start; i < children.size(); ++i) {
            QGraphicsItem* child = children.at(i);
            auto* box = child->type() == KpGIImg::Type ? dynamic_cast<KpGIImg*>(child) : nullptr;
            if (!box || box->isBackground() || box->isClipArt() || !box->canEditFrame())
                continue;
            stack->beginMacro(QStringLiteral("newFrame"));
            stack->push(new KpComChangeFrame(box, nullptr));
            stack->push(new KpComChangeMask(box, new KpResourceMask(folder, false)));
            stack->endMacro();
            return true;
        }
        // No image box may take it (none there, or all locked): nothing was applied.
        return false;
    }
    if (kind == QLatin1String("kp-resource/cliparts")) {
        auto* mask = new KpResourceMask(folder, true);
        KpGIImg* box = KpGIImg::newClipartBox(pageGroup, mask);
        stack->beginMacro(QStringLiteral("NewClipart"));
        stack->push(new KpComAddItem(box));
        stack->push(new KpComChangeMask(box, mask));
        stack->endMacro();
        return true;
    }
    return false;
}

// ---- clipart boxes -------------------------------------------------------------------------------

KpGIImg* KpGIImg::newClipartBox(KpGIPageGroup* pageGroup, KpResourceMask* mask)
{
    auto* box = new KpGIImg(pageGroup);
    KpResourceImg* foreground = mask ? mask->foregroundImg() : nullptr;
    if (!foreground || !pageGroup)
        return box;
    const QSizeF pixels = foreground->original(false).size();
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    const double unitFactor = host ? host->unitConversionFactor() : 0.0;
    KpComplexProduct* document = pageGroup->product();
    const int dpi = document ? document->optimalDPI() : 0;
    // The picture at the product's optimal resolution (in layout units) is the largest the
    // clipart may grow; it is inserted at most a third of the page group large.
    if (dpi > 0 && unitFactor > 0)
        box->setMaxSize(
            KpResourceMask::clipartSize(pixels, unitFactor, dpi, QSizeF(qInf(), qInf())));
    const QSizeF size =
        KpResourceMask::clipartSize(pixels, unitFactor, dpi, pageGroup->rect().size());
    if (size.isValid() && !size.isEmpty())
        box->setRect(QRectF(QPointF(0, 0), size));
    return box;
}

} // namespace fun_040904
