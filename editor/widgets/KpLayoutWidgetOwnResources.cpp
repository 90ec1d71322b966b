// Own resources made of what the user built (page templates, frames, filters, colours) and
// the thumbnails of page templates that come without one.

#include "KpLayoutWidget.h"

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpFilterImg.h"
#include "KpFrame.h"
#include "KpGIColor.h"
#include "KpGIFrame.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpOwnResourceNotSaved.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceColor.h"
#include "KpResourceFilterImg.h"
#include "KpResourceFrame.h"
#include "KpResourcePageTemplate.h"
#include "KpTemplateModel.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtWidgets/QTabWidget>

#include <memory>

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("QObject");

// The first item of the scene's selection.
QGraphicsItem* firstSelected(KpGScene* scene)
{
    // A missing scene and an empty selection both give null, so callers test one thing. Qt does
    // not define the order of selectedItems(), so with several items selected which one comes
    // first is not fixed.
    const QList<QGraphicsItem*> selected = scene ? scene->selectedItems() : QList<QGraphicsItem*>();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Selects the new resource in its browser and lets it go.
void selectAndForget(KpBrowserResource* browser, KpResource* resource)
{
    // Takes ownership: the resource is destroyed on return, after the browser has selected it.
    // Callers must not use the pointer afterwards. Null is accepted and selects nothing.
    std::unique_ptr<KpResource> owned(resource);
    if (owned)
        browser->select(owned.get());
}

// The same for a frame, filter or colour saved without asking anything: none made means it
// could not be saved (a full disc among the reasons), which the customer is told.
void selectOrTellNotSaved(KpBrowserResource* browser, KpResource* resource)
{
    // Goes on after the message, since selectAndForget does nothing for null.
    if (!resource)
        tellOwnResourceNotSaved();
    selectAndForget(browser, resource);
}

} // namespace

void KpLayoutWidget::createTemplate()
{
    KpBrowserResource* browser = browserOfType(KpTemplateModel::pagetemplates);
    KpGIPageGroup* shown = currentPageGroupItem();
    if (!browser || !shown)
        return;
    // The browser may sit outside the tab widget, in which case indexOf() gives -1 and no tab is
    // switched.
    if (myTabWidget && myTabWidget->indexOf(browser) >= 0)
        myTabWidget->setCurrentWidget(browser);
    // The null second argument means no further copy is asked for; createTemplateInSpecifiedDir
    // passes a folder there.
    selectAndForget(browser, shown->createTemplate(browser->ownResourcesDir(true), nullptr));
}

// Makes the same own template as createTemplate, plus a copy in a folder the user names. The
// chosen "file name" becomes the name of that folder.
void KpLayoutWidget::createTemplateInSpecifiedDir()
{
    KpBrowserResource* browser = browserOfType(KpTemplateModel::pagetemplates);
    KpGIPageGroup* shown = currentPageGroupItem();
    if (!myProduct || !browser || !shown)
        return;
    const QString path = KpDialogs::saveFileName(
        this, tr2("Filename(s) (without extension)", "@Filename(s) (without extension)"),
        QString(), QString());
    // No path means the dialog was cancelled, so nothing is created and nothing is said.
    if (path.isEmpty())
        return;
    const QFileInfo target(path);
    const QString failed = tr2("Template not saved.", "@Vorlage nicht gespeichert.");
    const KpPLUGIN::KpMessageText notWritten = KpPLUGIN::KpMessageText::fill(
        tr2("The page template could not be written to %1.",
            "@Die Seitenvorlage konnte nicht nach %1 geschrieben werden."),
        QDir::toNativeSeparators(target.absoluteFilePath()));
    // For "/home/u/Summer" this makes "Summer" inside "/home/u", including missing parents.
    // mkpath() also succeeds when the folder is already there, so an existing one is used again.
    if (!QDir(target.absolutePath()).mkpath(target.fileName())) {
        qWarning().noquote() << "KpLayoutWidget::createTemplateInSpecifiedDir --- WARNING: cannot "
                                "make"
                             << path;
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, failed, notWritten, QMessageBox::Ok,
                                       QMessageBox::Ok);
        return;
    }
    // The folder object is local and passed by address, so it has to live until the check for the
    // copied file below.
    const QDir copyTo(target.absoluteFilePath());
    KpResource* made = shown->createTemplate(browser->ownResourcesDir(true), &copyTo);
    // The copy for the designer is the point of this action: a missing one is told (a template
    // not made at all was told by the page group, or the choice of its page was cancelled).
    if (made && !QFileInfo(copyTo.filePath(QStringLiteral("template.xml"))).isFile())
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, failed, notWritten, QMessageBox::Ok,
                                       QMessageBox::Ok);
    // Reached after a failed copy too: the template in the own resources exists all the same and
    // is shown to the user.
    selectAndForget(browser, made);
}

void KpLayoutWidget::createFrame()
{
    KpBrowserResource* browser = browserOfType(KpTemplateModel::frames);
    if (!myProduct || !browser)
        return;
    const KpGIFrame* framed = KpGIFrame::toKpGIFrame(firstSelected(getCurrentScene()));
    // The frame is dereferenced for saving, so a selected item that has none ends the action
    // silently. selectOrTellNotSaved is kept for failed saving.
    if (!framed || !framed->frame())
        return;
    selectOrTellNotSaved(browser, KpResourceFrame::trySaveNew(browser->ownResourcesDir(true),
                                                              *framed->frame()));
}

void KpLayoutWidget::createFilter()
{
    KpBrowserResource* browser = browserOfType(KpTemplateModel::filters);
    if (!myProduct || !browser)
        return;
    QGraphicsItem* item = firstSelected(getCurrentScene());
    // The item's type number is compared before the cast, so an item that reports another number
    // is passed over even if its class derives from KpGIImg.
    const auto* box = item && item->type() == QGraphicsItem::UserType + 3
                          ? dynamic_cast<KpGIImg*>(item)
                          : nullptr;
    // An image box without a filter has nothing to save.
    if (!box || !box->filter())
        return;
    selectOrTellNotSaved(browser, KpResourceFilterImg::trySaveNew(browser->ownResourcesDir(true),
                                                                  *box->filter()));
}

void KpLayoutWidget::createColor()
{
    KpBrowserResource* browser = browserOfType(KpTemplateModel::colors);
    if (!myProduct || !browser)
        return;
    QGraphicsItem* item = firstSelected(getCurrentScene());
    // Same order as in createFilter, with the type number of colour areas. There is no further
    // test for a missing value because the colour is passed on as the area returns it.
    const auto* area = item && item->type() == QGraphicsItem::UserType + 5
                           ? dynamic_cast<KpGIColor*>(item)
                           : nullptr;
    if (!area)
        return;
    selectOrTellNotSaved(browser, KpResourceColor::trySaveNew(browser->ownResourcesDir(true),
                                                              area->color()));
}

// Applies the template to copies of the shown pages in a temporary page group, so the user's own
// pages are not altered, and takes the picture from that. The thumbnail goes into the template's
// own folder.
bool KpLayoutWidget::renderTemplateThumb(const KpResourcePageTemplate* pageTemplate,
                                         bool wholePageGroup)
{
    KpGIPageGroup* shown = currentPageGroupItem();
    if (!myProduct || !shown || !pageTemplate || shown->pages().isEmpty())
        return false;
    QList<KpPage> pages;
    if (wholePageGroup) {
        for (const KpPage* page : shown->pages())
            pages << *page;
    } else {
        // The copy is moved to the origin so that the page lies at the same place whatever its
        // position in the shown group. Copies for a whole group keep their places in relation to
        // each other.
        KpPage page(*shown->pages().first());
        if (page.topLeft() != QPointF(0, 0))
            page.moveTopLeft(QPointF(0, 0));
        pages << page;
    }
    // The scratch page group is no part of the document: nothing of it is saved.
    const bool saveDisabled = myProduct->saveDisabled();
    // Set before the temporary group is made and held until it is gone, because both making and
    // destroying it happen within the real product.
    myProduct->setSaveDisabled(true);
    std::unique_ptr<KpGIPageGroup> scratch(KpProductPluginFactory::instance()->createGIPageGroup(
        myProduct, shown->rect(), pages, shown->layoutType()));
    bool ok = false;
    if (KpGScene* scene = scratch ? scratch->kpgscene() : nullptr) {
        // Null stands for the whole group and also decides the area pictured below: the group's
        // rectangle in place of the page's. A scene without pages ends up in the same case.
        KpPage* page = wholePageGroup || scene->pageList().isEmpty() ? nullptr
                                                                     : scene->pageList().first();
        scene->setTemplateOnPage(pageTemplate, page, false, 0);
        ok = createThumbnailImage(scratch.get(), page ? QRectF(*page) : scratch->rect(),
                                  pageTemplate->filePath(QStringLiteral("thumb.jpg")));
    }
    // Destroyed by hand, since at the end of the function it would go after saving has been
    // enabled again. The earlier setting is put back, which need not be "enabled".
    scratch.reset();
    myProduct->setSaveDisabled(saveDisabled);
    return ok;
}

bool KpLayoutWidget::createPageTemplateThumb(const KpResourcePageTemplate* pageTemplate)
{
    return renderTemplateThumb(pageTemplate, false);
}

bool KpLayoutWidget::createPageGroupTemplateThumb(const KpResourcePageTemplate* pageTemplate)
{
    return renderTemplateThumb(pageTemplate, true);
}

} // namespace fun_040904
