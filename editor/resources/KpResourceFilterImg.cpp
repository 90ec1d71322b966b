/*
 * Reads and writes image filter resources and puts their filter on an image box in the scene. New
 * resources come from a dialog or a given filter and go through the shared creation in the base
 * class. A double click resolves the browser row, reads the filter from its folder and hands it to
 * applyToScene(), which changes the first suitable candidate through the undo stack.
 */
#include "KpResourceFilterImg.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsItem>

#include <memory>

#include "KpComChangeFilter.h"
#include "KpComplexProduct.h"
#include "KpFilterImg.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpOwnResourceNotSaved.h"

namespace fun_040904 {

KpResourceFilterImg::KpResourceFilterImg(const QDir& dir) : KpResourceData(dir) {}

KpResourceFilterImg::~KpResourceFilterImg() {}

KpDataResource* KpResourceFilterImg::createData(const KpVarnLayoutElement& element) const
{
    return new KpFilterImg(element);
}

KpResourceFilterImg* KpResourceFilterImg::trySaveNew(const QDir& folder, const KpFilterImg& filter)
{
    return trySaveNewOfKind<KpResourceFilterImg>(folder, filter);
}

KpResourceFilterImg* KpResourceFilterImg::tryEditAndSaveNew(const QDir& folder)
{
    const KpFilterImg start;
    std::unique_ptr<KpDataResource> made(editInDialog(start));
    // The cast gives null both for a cancelled dialog and for a description of another kind, so
    // one test covers both.
    auto* filter = dynamic_cast<KpFilterImg*>(made.get());
    if (!filter)
        return nullptr;
    KpResourceFilterImg* saved = trySaveNew(folder, *filter);
    if (!saved)
        tellOwnResourceNotSaved();
    return saved;
}

bool KpResourceFilterImg::addResourceToScene(const QModelIndex& index,
                                             const KpBrowserResource* browser)
{
    KpResource* row = browserResource(index, browser);
    if (!row)
        return false;
    const KpResourceFilterImg resource(QDir(row->absolutePath()));
    return resource.applyToScene(browserScene(browser));
}

bool KpResourceFilterImg::applyToScene(KpGScene* scene) const
{
    if (!scene || !scene->pageGroup() || !scene->product() || !scene->product()->undoStack())
        return false;
    for (QGraphicsItem* child : candidatesFromSelection(scene)) {
        QGraphicsItem* candidate =
            (child->parentItem() && child->parentItem()->type() == KpGIImg::Type)
                ? child->parentItem()
                : child;
        if (candidate->type() != KpGIImg::Type)
            continue;
        auto* box = static_cast<KpGIImg*>(candidate);
        if (box->isBackground() || box->isClipArt() || !box->canEditFrame())
            continue;
        // The filter change is a child of the macro, and push() hands the macro to the stack and
        // runs it at once. Nothing here may delete it afterwards.
        auto* macro = new QUndoCommand(QStringLiteral("newFrame"));
        new KpComChangeFilter(box, new KpFilterImg(docElement()), macro);
        scene->product()->undoStack()->push(macro);
        return true;
    }
    return false;
}

} // namespace fun_040904
