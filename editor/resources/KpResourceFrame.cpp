/*
 * Turns frame descriptions into resources, tooltips and undoable changes of scene items. Creation
 * goes from the dialog through the base class's saving; applying goes from the browser row to a
 * resource read from its folder and on to the first candidate that may carry a frame. The command
 * for an item gets a KpFrame of its own, built from the kept XML.
 */
#include "KpResourceFrame.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsItem>

#include <memory>

#include "KpComChangeFrame.h"
#include "KpComplexProduct.h"
#include "KpFrame.h"
#include "KpGIFrame.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpOwnResourceNotSaved.h"
#include "KpProductPluginFacade.h"
#include "KpResourceColor.h"

namespace fun_040904 {

KpResourceFrame::KpResourceFrame(const QDir& dir) : KpResourceData(dir) {}

KpResourceFrame::~KpResourceFrame() {}

KpDataResource* KpResourceFrame::createData(const KpVarnLayoutElement& element) const
{
    return new KpFrame(element);
}

KpResourceFrame* KpResourceFrame::trySaveNew(const QDir& folder, const KpFrame& frame)
{
    return trySaveNewOfKind<KpResourceFrame>(folder, frame);
}

KpResourceFrame* KpResourceFrame::tryEditAndSaveNew(const QDir& folder)
{
    // The frame dialog without an item starts from an opaque black frame of width 1.
    const KpFrame start(QColor(0, 0, 0), 1.0);
    std::unique_ptr<KpDataResource> made(editInDialog(start));
    auto* frame = dynamic_cast<KpFrame*>(made.get());
    if (!frame)
        return nullptr;
    KpResourceFrame* saved = trySaveNew(folder, *frame);
    if (!saved)
        tellOwnResourceNotSaved();
    return saved;
}

QString KpResourceFrame::composedToolTip(const KpFrame& frame)
{
    // A width of 2.5 in opaque red gives 2.5 mm and FF0000; a width of 1.0 shows as 1, as
    // QString::number() drops trailing zeros.
    QString text = KpProductPluginFacade::translate(
                       QStringLiteral("Breite: %0 mm\nRGB-Wert: %1"),
                       QStringLiteral("@Breite: %0 mm\nRGB-Wert: %1"))
                       .replace(QLatin1String("%0"), QString::number(frame.width))
                       .replace(QLatin1String("%1"), KpResourceColor::rgbDigits(frame.color));
    // The test is on the rounded percentage: alpha 254 of 255 is 99.6, rounds to 100 and adds no
    // line, while alpha 128 adds one with 50%.
    const int alpha = KpResourceColor::alphaPercent(frame.color);
    if (alpha != 100)
        text += KpProductPluginFacade::translate(QStringLiteral("\nTransparenz-Wert: %0%"),
                                                 QStringLiteral("@\nTransparenz-Wert: %0%"))
                    .replace(QLatin1String("%0"), QString::number(alpha));
    return text;
}

QString KpResourceFrame::toolTip() const
{
    if (!myToolTip) {
        // The base call must come first: this method only writes through myToolTip and relies on
        // the pointer being set by then. A text from the info file wins over the composed one.
        const QString fromInfo = KpResource::toolTip();
        if (fromInfo.isEmpty())
            *myToolTip = composedToolTip(KpFrame(docElement()));
    }
    return *myToolTip;
}

bool KpResourceFrame::addResourceToScene(const QModelIndex& index,
                                         const KpBrowserResource* browser)
{
    KpResource* row = browserResource(index, browser);
    if (!row)
        return false;
    const KpResourceFrame resource(QDir(row->absolutePath()));
    return resource.applyToScene(browserScene(browser));
}

bool KpResourceFrame::applyToScene(KpGScene* scene) const
{
    if (!scene || !scene->pageGroup() || !scene->product() || !scene->product()->undoStack())
        return false;
    for (QGraphicsItem* child : candidatesFromSelection(scene)) {
        KpGIFrame* target = KpGIFrame::toKpGIFrame(child->parentItem());
        if (!target)
            target = KpGIFrame::toKpGIFrame(child);
        // Backgrounds and items whose frame is locked keep their frame.
        if (!target || target->isBackground() || !target->canEditFrame())
            continue;
        auto* macro = new QUndoCommand(QStringLiteral("newFrame"));
        // Children of a macro are redone in the order they were added and undone in reverse, so
        // the target's own commands run before the new frame is set.
        target->pushCommandsForNewFrame(macro);
        new KpComChangeFrame(target, new KpFrame(docElement()), macro);
        scene->product()->undoStack()->push(macro);
        scene->update();
        return true;
    }
    return false;
}

} // namespace fun_040904
