#include "KpLayoutWidget.h"
#include "KpVerdictStamp.h"

#include "KpBrowserResource.h"
#include "KpBrowserTemplate.h"
#include "KpComDeleteItem.h"
#include "KpComplexProduct.h"
#include "KpException.h"
#include "KpGIBase.h"
#include "KpGIFrame.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpDialogs.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpPluginConfig.h"
#include "KpLumoraInterface.h"
#include "KpPageNumberingDialog.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"
#include "KpTemplateModel.h"
#include "KpTouchBrowserWidget.h"
#include "KpTurnOverWidget.h"

#include "KpMessageBox.h"
#include "KpNewComplexProductParameter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QDir>
#include <QtCore/QStorageInfo>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractSlider>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace fun_040904 {

using KpPLUGIN::KpMessageBox;

namespace {

void notBuilt(const char* operation)
{
    qWarning().noquote() << QStringLiteral("KpLayoutWidget::%1 --- WARNING: this operation of "
                                           "the editor widget is not available in this build.")
                                .arg(QLatin1String(operation));
}

const KpEditorTexts translate("QObject");

// Kinds of layout items by their graphics item type.
const int simpleTextType = QGraphicsItem::UserType + 2;
const int imageBoxType = QGraphicsItem::UserType + 3;
const int pictureContentType = QGraphicsItem::UserType + 4;
const int colorAreaType = QGraphicsItem::UserType + 5;

// What frame items and image boxes answer.
bool frameCanBeEdited(QGraphicsItem* item)
{
    const KpGIFrame* framed = KpGIFrame::toKpGIFrame(item);
    return framed && framed->canEditFrame();
}

bool carriesFrame(QGraphicsItem* item)
{
    const KpGIFrame* framed = KpGIFrame::toKpGIFrame(item);
    return framed && framed->frame();
}

bool hasFilter(QGraphicsItem* item)
{
    const auto* box = item && item->type() == imageBoxType ? dynamic_cast<KpGIImg*>(item) : nullptr;
    return box && box->filter();
}

bool boxCanApplyFullFilter(QGraphicsItem* item)
{
    const auto* box = item && item->type() == imageBoxType ? dynamic_cast<KpGIImg*>(item) : nullptr;
    return box && box->canApplyFullFilter();
}

bool boxHoldsPicture(QGraphicsItem* box)
{
    const QList<QGraphicsItem*> children = box->childItems();
    for (QGraphicsItem* child : children)
        if (child->type() == pictureContentType)
            return true;
    return false;
}

void selectText(QComboBox* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

KpLayoutWidget::KpLayoutWidget(QWidget* parent) : QWidget(parent)
{
    myLayoutMode = KpPluginConfig::instance()->layoutMode();
}

KpLayoutWidget::~KpLayoutWidget()
{
    destroySelectedItemPropertiesWidget();
    if (myView)
        myView->setKpgscene(nullptr);
    delete myProduct;
}

void KpLayoutWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void KpLayoutWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rescaleView();
}

void KpLayoutWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rescaleView();
}

// --- product -------------------------------------------------------------------------------

void KpLayoutWidget::setProduct(KpComplexProduct* product)
{
    if (!product || product->pageGroupList().isEmpty()) {
        qWarning() << "KpLayoutWidget::setProduct WARNING No pagegroup: deny product.";
        return;
    }
    if (product != myProduct) {
        // The view must not keep showing a scene of the document that goes now, and the
        // page group number of the old document means nothing for the new one.
        if (myView)
            myView->setKpgscene(nullptr);
        if (myThumbsView)
            myThumbsView->setModel(nullptr);
        myCurrentPageGroup = 0;
        destroySelectedItemPropertiesWidget();
        delete myProduct;
    }
    const QList<KpGIPageGroup*> groups = product->pageGroupList();
    for (KpGIPageGroup* group : groups)
        if (KpGScene* scene = group->kpgscene())
            scene->setPixmapQuality(1);
    myProduct = product;
    emit newProduct(product);

    if (myNumPagesBox) {
        const QSignalBlocker blocker(myNumPagesBox);
        myNumPagesBox->clear();
        const QStringList counts = product->numPagesList();
        myNumPagesBox->addItems(counts);
        myNumPagesBox->setEnabled(counts.size() >= 2);
    }
    setNumberOfPages(product->numberOfPages());

    QUndoStack* stack = product->undoStack();
    connect(stack, &QUndoStack::canUndoChanged, this, &KpLayoutWidget::canUndoChanged);
    connect(stack, &QUndoStack::canRedoChanged, this, &KpLayoutWidget::canRedoChanged);
    connect(stack, &QUndoStack::indexChanged, this, &KpLayoutWidget::documentChanged);
    emit canUndoChanged(stack->canUndo());
    emit canRedoChanged(stack->canRedo());

    if (myThumbsView) {
        myThumbsView->setModel(product);
        connect(myThumbsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &KpLayoutWidget::selectFromThumbs);
    }
    connect(product, &QAbstractItemModel::dataChanged, this, &KpLayoutWidget::sceneChanged);
    connect(product, &QAbstractItemModel::dataChanged, this, &KpLayoutWidget::documentChanged);
    connect(product, &KpComplexProduct::dropActionChanged, this,
            &KpLayoutWidget::changeDefaultDropAction, Qt::UniqueConnection);
    connect(product, &KpComplexProduct::actionDroped, this,
            &KpLayoutWidget::resetCurrentDropAction, Qt::UniqueConnection);

    setCurrentScene(1);
    showOrHideProductSpecificGUI();
    setProductIDsOfBrowsers();
    for (KpBrowserResource* browser : myBrowserOfType)
        if (browser)
            browser->setLayoutWidget(this);
    setInitialZoom();
    emit styleSet(!product->style().isEmpty());

    KpProductPluginFacade::lumoraInterface()->setImageUsageQuantity(
        QStringList(), KpProductPluginFactory::instance()->imageUsedToolTipForDir());
    for (KpGIPageGroup* pageGroup : product->pageGroupList()) {
        const KpGScene* scene = pageGroup->kpgscene();
        const QList<QGraphicsItem*> all = scene ? scene->items() : QList<QGraphicsItem*>();
        for (QGraphicsItem* item : all) {
            if (item->type() != pictureContentType)
                continue;
            if (auto* content = dynamic_cast<KpGIImgContent*>(item))
                content->modifyUsageQuantity(true);
        }
    }

    // Picture contents find the editor widget that shows their document through the factory
    // (its product is their document), so the document needs no pointer back to this widget.
    checkCurrentProductForMissingResources();
}

void KpLayoutWidget::documentChanged()
{
    myChangedSinceLoad = true;
}

void KpLayoutWidget::checkTextVersionWarning(KpComplexProduct* product)
{
    static const bool inform = KpPluginConfig::instance()->infoDialogIfOldFontRenderingVersion();
    if (!inform || !product->checkTextVersionWarning())
        return;
    KpMessageBox::msgBox(
        QMessageBox::Information,
        translate("Improved Text Display", "@Verbesserte Textdarstellung"),
        translate("The product is created by an older programm version. Since the text "
                  "rendering is improved, there may be a slight different display of textes. "
                  "We suggest to check your textes.",
                  "@Das Produkt ist mit einer älteren Programmversion erstellt worden. Weil die "
                  "Textwiedergabe verbessert wurde, kann die Textdarstellung leicht abweichen. "
                  "Wir empfehlen, Ihre Texte zu überprüfen."),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpLayoutWidget::loadProduct(const QString& productID, const QDir& container,
                                 KpPLUGIN::KpNewComplexProductParameter* parameter)
{
    // A line that was saved before (its product ID file is there, or its folder is gone) but
    // has no layout file any more lost its design. Building it afresh is the customer's
    // choice, made before anything is built; the new product is not written (and so cannot be
    // ordered) until the customer changes it.
    const QString layoutPath = container.filePath(QStringLiteral("layout.xml"));
    const bool layoutLost =
        !parameter && !QFileInfo::exists(layoutPath)
        && (!container.exists() || QFileInfo::exists(container.filePath(QStringLiteral("productid.txt"))));
    if (layoutLost) {
        qWarning().noquote() << "KpLayoutWidget::loadProduct --- WARNING the layout file is missing:"
                             << layoutPath;
        const int answer = KpMessageBox::msgBox(
            QMessageBox::Warning,
            translate("The layout of this product is lost.",
                      "@Die Gestaltung dieses Produkts ist verloren."),
            translate("The layout file of this product is missing, so its design cannot be shown "
                      "any more. With OK the product is built afresh from its template, without "
                      "your pictures and texts; it is saved, and can be ordered, only once you "
                      "change it. With Cancel the product stays as it is.",
                      "@Die Layout-Datei dieses Produkts fehlt, daher kann seine Gestaltung nicht "
                      "mehr angezeigt werden. Mit OK wird das Produkt neu aus seiner Vorlage "
                      "aufgebaut, ohne Ihre Bilder und Texte; es wird erst gespeichert und kann "
                      "erst bestellt werden, wenn Sie es ändern. Mit Abbrechen bleibt das "
                      "Produkt, wie es ist."),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer != QMessageBox::Ok) {
            if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface())
                host->abort(true);
            return;
        }
    }

    KpComplexProduct* product =
        KpProductPluginFactory::instance()->createProduct(container, productID, nullptr);
    if (!product)
        return;
    product->init();
    // The template put into the container while building is not the customer's product yet;
    // the product ID file stays (or is put back), so the line is known as lost next time too.
    if (layoutLost) {
        QFile::remove(layoutPath);
        QFile id(product->productIDFilePathAndName());
        if (!id.exists() && id.open(QIODevice::WriteOnly))
            id.write(productID.toUtf8() + '\n');
    }

    const bool corrupt = product->documentError() != nullptr;
    const QString exception = corrupt ? product->documentError()->code() + QLatin1Char(' ')
                                            + product->documentError()->message()
                                      : QString();
    // The layout file that could not be read stays as it was until the customer changes the
    // product, and a copy of it is kept beside it for good: every damaged file gets a copy of
    // its own (an earlier copy may hold an older state, this one later work). Its bytes are
    // remembered, so that dismissing the changes puts it back instead of the partial product.
    myDamagedLayout.clear();
    myLoadedDamaged = corrupt;
    myLayoutLost = layoutLost;
    if (corrupt) {
        QFile layout(product->layoutFilePathAndName());
        if (layout.open(QIODevice::ReadOnly))
            myDamagedLayout = layout.readAll();
        else
            myLoadedDamaged = false;
        const QString copy = product->keepCopyOfLayoutFile();
        // The box tells what is damaged and nothing else: the pictures whose files are gone
        // (which picture, on which page), and, only where the layout file itself could not be
        // read whole, that pages may be lost and where the damaged file is kept.
        const bool whole = product->layoutReadWhole();
        const QStringList pictures = product->missingPicturesOnLoad();
        int found = 0;
        int expected = 0;
        const bool hasPages = product->hasPagesOfItsProduct(&found, &expected);
        const QString pages =
            hasPages
                ? translate("Pages may be missing too: the document could be read only up to "
                            "the damaged place, everything after it is left out.",
                            "@Es können auch Seiten fehlen: Das Dokument konnte nur bis zur "
                            "beschädigten Stelle gelesen werden, alles danach fehlt.")
                : translate("Pages are missing: the document could be read only up to the "
                            "damaged place, so the product has only %1 of its %2 pages. A "
                            "product with missing pages cannot be ordered.",
                            "@Es fehlen Seiten: Das Dokument konnte nur bis zur beschädigten "
                            "Stelle gelesen werden, daher hat das Produkt nur %1 seiner %2 "
                            "Seiten. Ein Produkt mit fehlenden Seiten kann nicht bestellt "
                            "werden.")
                      .arg(found)
                      .arg(expected);
        const QString kept =
            !copy.isEmpty()
                ? translate("The damaged document is kept as \"%1\"; please send an error "
                            "report with it if you need the missing parts back.",
                            "@Das beschädigte Dokument wird als \"%1\" aufbewahrt; bitte "
                            "schicken Sie einen Fehlerbericht damit, wenn Sie die fehlenden "
                            "Teile zurück haben möchten.")
                      .arg(QDir::toNativeSeparators(copy))
                : translate("The damaged document could not be copied; it stays as \"%1\" "
                            "until you change the product.",
                            "@Das beschädigte Dokument konnte nicht kopiert werden; es bleibt "
                            "als \"%1\" erhalten, bis Sie das Produkt ändern.")
                      .arg(QDir::toNativeSeparators(product->layoutFilePathAndName()));
        QStringList text{
            translate("The product document is corrupt. Please check this product for missing "
                      "elements like images.",
                      "@Das Produkt-Dokument ist beschädigt. Bitte überprüfen Sie dieses Produkt "
                      "auf fehlende Elemente wie Bilder.")};
        if (!pictures.isEmpty()) {
            text << (pictures.size() == 1
                         ? translate("This picture of its layout is missing, so its box stays "
                                     "empty:",
                                     "@Dieses Bild seiner Gestaltung fehlt, daher bleibt sein "
                                     "Rahmen leer:")
                         : translate("These pictures of its layout are missing, so their boxes "
                                     "stay empty:",
                                     "@Diese Bilder seiner Gestaltung fehlen, daher bleiben ihre "
                                     "Rahmen leer:"))
                 << pictures;
        }
        if (!whole) {
            text << pages << kept;
        } else {
            if (!hasPages)
                text << product->lostPagesMessage();
            text << translate("Until you change the product, its layout file keeps the places of "
                              "the missing pictures: put the files back, and the pictures are "
                              "there again when you open the product next time.",
                              "@Bis Sie das Produkt ändern, behält seine Layout-Datei die Plätze "
                              "der fehlenden Bilder: Legen Sie die Dateien zurück, dann sind die "
                              "Bilder wieder da, wenn Sie das Produkt das nächste Mal öffnen.");
        }
        // The missing files' full paths only under the details.
        KpMessageBox::msgBox(
            QMessageBox::Critical,
            translate("Corrupt product document.", "@Beschädigtes Produkt-Dokument."),
            KpPLUGIN::KpMessageText::plain(text.join(QLatin1Char(' '))), QMessageBox::Ok,
            QMessageBox::Ok, product->missingPictureFilesOnLoad().join(QLatin1Char('\n')));
        qDebug() << "KpLayoutWidget::loadProduct --- Exception in loading product:" << exception;
        product->clearDocumentError();
    }
    // The page check's verdict goes into the container at once, so that the cart stops an
    // order of a product that lost pages before the order starts, however the editor is left.
    product->checkAndSave(KpGIBase::errors);

    checkTextVersionWarning(product);
    setProduct(product);
    if (myProduct != product) {
        delete product;
        return;
    }

    if (KpPluginConfig::instance()->abortOrderOnStructureMismatch() && !product->isWellFormed()) {
        qWarning() << "KpLayoutWidget::loadProduct WARN Product ill-formed. Trying to find a "
                      "matching product ID.";
        const int pages = product->calculateNumberOfInletPages();
        qDebug() << "KpLayoutWidget::loadProduct calculatedPageNumber=" << pages;
        qDebug() << "KpLayoutWidget::loadProduct numberPages=" << product->numberOfPages();
        if (product->setNumberOfPages(pages))
            setNumberOfPages(pages);
        if (product->isWellFormed()) {
            KpMessageBox::msgBox(
                QMessageBox::Warning, translate("Product repaired.", "@Produkt repariert."),
                translate("The product has been detected as ill-formed and was repaired. Please "
                          "check its content and price.",
                          "@Das Produkt hatte einen falschen Aufbau und wurde repariert. Bitte "
                          "prüfen Sie Inhalt und Preis."),
                QMessageBox::Ok, QMessageBox::Ok);
        } else {
            KpMessageBox::errorBox(
                QMessageBox::Critical,
                translate("Product ill-formed.", "@Produkt hat falschen Aufbau."),
                translate("Unfortunately, the product has been detected as ill-formed and could "
                          "not be repaired. Please help us to correct faults by sending an error "
                          "report.",
                          "@Das Produkt hat einen falschen Aufbau und konnte leider nicht "
                          "repariert werden. Bitte helfen Sie uns, diesen Fehler zu korrigieren, "
                          "indem Sie uns einen Fehlerbericht schicken."));
        }
    }

    if (!corrupt && !layoutLost)
        product->save();
    // From here on a change is the user's (or the new product's filling) and keeps the product.
    myChangedSinceLoad = false;
    myWritesAtLoad = product->writesDone();
    myDismissUnwrittenAt = -1;

    if (parameter) {
        if (!parameter->title.isEmpty())
            product->setTitle(parameter->title);
        if (!parameter->style.isEmpty())
            product->setStyle(parameter->style);
        if (parameter->addToExisting)
            addImages(parameter->images);
        else
            product->autofill(parameter->images);
    }
    emit styleSet(!product->style().isEmpty());
}

bool KpLayoutWidget::checkCurrentProductForMissingResources()
{
    if (!myProduct)
        return false;
    QSet<KpGIImg*> boxes;
    const QMultiMap<QString, QString> missing = myProduct->missingImages(false, true, &boxes);
    if (boxes.isEmpty())
        return false;
    QStringList pages = missing.keys();
    pages.removeDuplicates();
    KpMessageBox box(
        QMessageBox::Critical, translate("Missing Backgrounds.", "@Fehlende Hintergründe."),
        translate("On the pages listed below, there are stored backgrounds which cannot displayed "
                  "anymore. Presumably they are out-dated. When ordering, this backgrounds are "
                  "printed the product anyway. But it may happen that they are not printed. Then, "
                  "you will be informed during ordering and can cancel the order. Do you want to "
                  "delete these backgrounds irrevocably from the product?",
                  "@Auf den unten angegebenen Seiten sind in dem geladenen Produkt Hintergründe "
                  "gespeichert, die nicht mehr dargestellt werden können. Vermutlich handelt es "
                  "sich um veraltete Hintergründe. Beim Bestellen werden diese Hintergründe "
                  "trotzdem in das Produkt gedruckt. Es kann aber vorkommen, dass sie nicht "
                  "gedruck werden. Dann gibt es beim Bestellen eine entsprechende Warnung und Sie "
                  "können den Bestellvorgang abbrechen. Möchten Sie diese Hintergründe "
                  "unwiederbringlich aus dem Produkt löschen?")
            + QLatin1Char('\n') + pages.join(QLatin1Char('\n')),
        QMessageBox::NoButton, QMessageBox::NoButton);
    QAbstractButton* remove =
        box.addButton(translate("Delete", "@Löschen"), QMessageBox::DestructiveRole);
    box.addButton(translate("Preserve", "@Erhalten"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() != remove)
        return false;
    // Outside the undo stack: the outdated pictures cannot come back.
    for (KpGIImg* image : std::as_const(boxes)) {
        KpComDeleteItem removal(image);
        removal.redo();
    }
    return true;
}

// --- page group shown ----------------------------------------------------------------------

KpGScene* KpLayoutWidget::getCurrentScene() const
{
    if (!myProduct)
        return nullptr;
    KpGIPageGroup* group = myProduct->pageGroupAt(myCurrentPageGroup - 1);
    return group ? group->kpgscene() : nullptr;
}

KpGScene* KpLayoutWidget::getPreviousScene() const
{
    if (!myProduct)
        return nullptr;
    KpGIPageGroup* group = myProduct->pageGroupAt(myCurrentPageGroup - 2);
    return group ? group->kpgscene() : nullptr;
}

KpGScene* KpLayoutWidget::getNextScene() const
{
    if (!myProduct)
        return nullptr;
    KpGIPageGroup* group = myProduct->pageGroupAt(myCurrentPageGroup);
    return group ? group->kpgscene() : nullptr;
}

void KpLayoutWidget::setCurrentScene(int n)
{
    if (!myProduct) {
        qWarning() << "KpLayoutWidget::setCurrentScene WARNING: No product.";
        return;
    }
    const int count = myProduct->pageGroupList().size();
    if (n < 1 || n > count) {
        qWarning() << "KpLayoutWidget::setCurrentScene WARNING: illegal page.";
        return;
    }
    if (n == myCurrentPageGroup)
        return;

    KpGScene* oldScene = getCurrentScene();
    myCurrentPageGroup = n;
    KpGScene* scene = getCurrentScene();

    if (myInPreviewMode && myServerBackgroundLabel)
        myServerBackgroundLabel->setVisible(scene && scene->hasServerBasedImages());

    if (myView) {
        if (QGraphicsScene* shown = myView->scene())
            disconnect(shown, &QGraphicsScene::selectionChanged, this,
                       &KpLayoutWidget::sceneSelectionChanged);
        myView->setKpgscene(scene);
        if (!myInPreviewMode) {
            if (oldScene)
                oldScene->setPixmapQuality(1);
            if (scene)
                scene->setPixmapQuality(myPixmapQuality);
        }
        if (scene)
            myView->updateSceneRect(scene->sceneRect());
        if (myThumbsView && myThumbsView->model()) {
            const QModelIndex row = myProduct->index(n - 1, 0);
            myThumbsView->setCurrentIndex(row);
            myThumbsView->scrollTo(row);
        }
        sceneSelectionChanged();
        updateOrientationAPI();
        if (scene)
            connect(scene, &QGraphicsScene::selectionChanged, this,
                    &KpLayoutWidget::sceneSelectionChanged);
    }

    if (myTurnBackButton)
        myTurnBackButton->setEnabled(n != 1);
    if (myTurnForwardButton)
        myTurnForwardButton->setEnabled(n != count);

    // Layout mode 0 ("Fixed" of older settings) counts as editable.
    const bool editable = myLayoutMode == 1 || myLayoutMode == 0;
    emit pageGroupLayoutIsEditable(editable);
    if (scene)
        scene->setLayoutEditable(editable);

    // The panels that list by layout type (the dice and the page templates) follow the page
    // group shown; the page-template panel has its folder by the layout type alone.
    if (myCurrentTab != 0 && myTabWidget) {
        for (KpBrowserResource* browser : browsersOfTab(myTabWidget->currentIndex()))
            if (browser->myFollowsProductLine || browser->myIsTemplateBrowser)
                browser->changeLayoutType(currentPageGroupItem());
    }

    if (!myInPreviewMode)
        setInitialZoom();
    rescaleView();
    if (myInPreviewMode)
        updatePreview();
    updateSelectedItemPropertiesWidget();
}

void KpLayoutWidget::turn(bool forward)
{
    if (!myProduct) {
        qWarning() << "KpLayoutWidget::turn --- no product";
        return;
    }
    setCurrentScene(myCurrentPageGroup + (forward ? 1 : -1));
}

void KpLayoutWidget::turnForward()
{
    turn(true);
}

void KpLayoutWidget::turnBack()
{
    turn(false);
}

void KpLayoutWidget::selectFromThumbs(const QModelIndex& current, const QModelIndex&)
{
    if (current.isValid())
        setCurrentScene(current.row() + 1);
}

void KpLayoutWidget::sceneSelectionChanged()
{
    if (!myView || !myView->scene())
        return;
    updateSelectedItemPropertiesWidget();
    emitSelectionSignals();
}

void KpLayoutWidget::emitSelectionSignals()
{
    const QList<QGraphicsItem*> selected = myView->scene()->selectedItems();
    if (selected.isEmpty()) {
        emit itemSelected(false);
        emit textItemSelected(false);
        emit deletableItemSelected(false);
        emit editableItemSelected(false);
        emit canPressTurnButtons(false);
        emit frameItemSelected(false);
        emit frameSelected(false);
        emit filterSelected(false);
        emit colorSelected(false);
        emit imageSelected(false);
        emit canApplyFullFilter(false);
    } else {
        QGraphicsItem* gi = selected.first();
        KpGIBase* item = KpGIBase::toKpGIBase(gi, true);
        const bool framed = KpProductPluginFactory::instance()->toKpGIFrame(gi) != nullptr;
        emit itemSelected(true);
        emit frameItemSelected(framed && frameCanBeEdited(gi));
        emit frameSelected(framed && carriesFrame(gi));
        emit filterSelected(gi->type() == imageBoxType && hasFilter(gi));
        emit colorSelected(gi->type() == colorAreaType);
        bool image = false;
        bool fullFilter = false;
        if (gi->type() == imageBoxType) {
            image = boxHoldsPicture(gi);
            fullFilter = boxCanApplyFullFilter(gi);
        } else if (gi->type() == pictureContentType) {
            image = true;
            QGraphicsItem* box = gi->parentItem();
            fullFilter = box && box->type() == imageBoxType && boxCanApplyFullFilter(box);
        }
        emit deletableItemSelected(item && item->isRemovable());
        if (item) {
            emit editableItemSelected(item->allowEdit());
            emit canPressTurnButtons(item->canTurn());
        }
        emit textItemSelected(gi->type() == simpleTextType);
        if (item && item->isBackground())
            emit itemSelected(false);
        emit imageSelected(image);
        emit canApplyFullFilter(fullFilter);
    }

    if (myProduct && myProduct->isMoveable(myProduct->pageGroupAt(myCurrentPageGroup - 1))) {
        emit canMoveForward(myProduct->isMoveable(myProduct->pageGroupAt(myCurrentPageGroup - 2)));
        emit canMoveBackward(myProduct->isMoveable(myProduct->pageGroupAt(myCurrentPageGroup)));
    } else {
        emit canMoveForward(false);
        emit canMoveBackward(false);
    }
}

// --- properties window ---------------------------------------------------------------------

void KpLayoutWidget::editSelectedItemProperties()
{
    if (!myPropertiesWindow) {
        myPropertiesWindow = new QWidget(this, Qt::Tool);
        myPropertiesWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(myPropertiesWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    myPropertiesWindow->show();
    updateSelectedItemPropertiesWidget();
}

void KpLayoutWidget::updateSelectedItemPropertiesWidget()
{
    if (!myView || !myPropertiesWindow)
        return;
    auto* scene = qobject_cast<KpGScene*>(myView->scene());
    if (!scene)
        return;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    KpGIBase* item = selected.isEmpty() ? static_cast<KpGIBase*>(scene->pageGroup())
                                        : KpGIBase::toKpGIBase(selected.first(), true);
    if (!item)
        return;
    item->createPropertiesDialog();
    QDialog* panel = item->propertiesDialog();
    if (!panel || panel == myPropertiesPanel.data())
        return;
    if (QDialog* shown = myPropertiesPanel.data()) {
        // The same tab stays open when the new panel has it.
        auto* oldTabs = shown->findChild<QTabWidget*>();
        auto* newTabs = panel->findChild<QTabWidget*>();
        if (oldTabs && newTabs) {
            const QString current = oldTabs->tabText(oldTabs->currentIndex());
            for (int i = 0; i < newTabs->count(); ++i) {
                if (newTabs->tabText(i) == current) {
                    newTabs->setCurrentIndex(i);
                    break;
                }
            }
        }
        if (myPropertiesItem)
            myPropertiesItem->destroyPropertiesDialog();
    }
    myPropertiesItem = item;
    myPropertiesPanel = panel;
    myPropertiesWindow->layout()->addWidget(panel);
    panel->show();
}

void KpLayoutWidget::destroySelectedItemPropertiesWidget()
{
    if (!myPropertiesWindow)
        return;
    if (myPropertiesPanel && myPropertiesItem)
        myPropertiesItem->destroyPropertiesDialog();
    delete myPropertiesWindow;
    myPropertiesWindow = nullptr;
    myPropertiesItem = nullptr;
    myPropertiesPanel = nullptr;
}

// --- tool actions --------------------------------------------------------------------------

KpGIPageGroup* KpLayoutWidget::currentPageGroupItem() const
{
    return myProduct ? myProduct->pageGroupAt(myCurrentPageGroup - 1) : nullptr;
}

void KpLayoutWidget::itemToBack()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedItemCangesZ(false, false);
}

void KpLayoutWidget::itemToFront()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedItemCangesZ(false, true);
}

void KpLayoutWidget::itemToNeighborBack()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedItemCangesZ(true, false);
}

void KpLayoutWidget::itemToNeighborFront()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedItemCangesZ(true, true);
}

void KpLayoutWidget::turnCounterClockwise()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedItemTurns(false);
}

void KpLayoutWidget::turnClockwise()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedItemTurns(true);
}

void KpLayoutWidget::fitInFrame()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedImgFitsFrame(true);
}

void KpLayoutWidget::fitToFrame()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectedImgFitsFrame(false);
}

void KpLayoutWidget::addImageFrame()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->addImageFrame();
}

void KpLayoutWidget::addTextFrame()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->addTextFrame();
}

void KpLayoutWidget::deleteSelectedItem()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->deleteSelectedItem();
}

void KpLayoutWidget::frameSelectedItem()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->frameSelectedItem();
}

void KpLayoutWidget::filterSelectedItem()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->filterSelectedItem();
}

void KpLayoutWidget::editSelectedTextItem()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->editSelectedTextItem();
}

void KpLayoutWidget::setSelectedTextItemColor()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->setSelectedTextItemColor();
}

void KpLayoutWidget::optimizeSelectedImageItem()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->optimizeSelectedImageItem();
}

void KpLayoutWidget::selectBackgroundColor()
{
    if (KpGIPageGroup* group = currentPageGroupItem())
        group->selectBackgroundColor();
}

void KpLayoutWidget::editSelectedImageItem()
{
    if (!myView || !myView->scene())
        return;
    const QList<QGraphicsItem*> selected = myView->scene()->selectedItems();
    if (selected.isEmpty())
        return;
    if (KpGIBase* item = KpGIBase::toKpGIBase(selected.first(), true))
        item->editItem();
}

void KpLayoutWidget::deleteMenu()
{
    if (myProduct)
        myProduct->deleteMenu();
}

void KpLayoutWidget::editPageNumbering()
{
    if (!myProduct)
        return;
    KpPageNumberingDialog dialog(QApplication::activeWindow(), *myProduct);
    KpDialogs::exec(&dialog);
}

void KpLayoutWidget::rollDiceForAllPages()
{
    if (myProduct)
        myProduct->rollDiceForAllPages(true);
}

void KpLayoutWidget::movePageForward()
{
    if (myProduct)
        myProduct->createMovePageCommand(myCurrentPageGroup - 1, myCurrentPageGroup - 2);
}

void KpLayoutWidget::movePageBackward()
{
    if (myProduct)
        myProduct->createMovePageCommand(myCurrentPageGroup - 1, myCurrentPageGroup);
}

void KpLayoutWidget::setIgnoreRestrictions(bool on)
{
    if (myProduct)
        myProduct->setIgnoreRestrictions(on);
}

// --- page count ----------------------------------------------------------------------------

void KpLayoutWidget::setNumPagesBox(QComboBox* box)
{
    myNumPagesBox = box;
    if (box)
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box](int index) { changeNumPages(box->itemText(index)); });
}

void KpLayoutWidget::setNumberOfPages(int pages)
{
    if (myProduct && myProduct->setNumberOfPages(pages) && myNumPagesBox)
        selectText(myNumPagesBox, QString::number(pages));
}

void KpLayoutWidget::changeNumPages(const QString& text)
{
    if (!myProduct)
        return;
    const int present = myProduct->numberOfPages();
    const auto setBack = [this, present]() {
        if (myNumPagesBox)
            selectText(myNumPagesBox, QString::number(present));
    };
    const int d = text.toInt() - present;
    if (d == 0) {
        setBack();
        return;
    }
    std::unique_ptr<QMessageBox> box(
        KpProductPluginFactory::instance()->createChangeNumberOfPagesBox(present, d));
    const int answer = box->exec();
    if (answer != QMessageBox::Ok && answer != QMessageBox::Apply) {
        setBack();
        return;
    }
    const bool atEnd = answer == QMessageBox::Ok;
    // Counted in pages: the document turns them into page groups of its inner kind.
    const bool changed = d < 1 ? myProduct->removePageGroups(this, -d, atEnd)
                               : myProduct->addPageGroups(this, d, atEnd);
    if (!changed) {
        KpMessageBox::msgBox(QMessageBox::Warning, translate("Error.", "@Fehler."),
                             translate("Page numbering has not been changed.",
                                       "@Änderung der Seitenzahl nicht durchgeführt."),
                             QMessageBox::Ok, QMessageBox::Ok);
        setBack();
        return;
    }
    setProductIDsOfBrowsers();
}

void KpLayoutWidget::changedNumberOfPages(int pages)
{
    if (!myProduct)
        return;
    const int calculated = myProduct->calculateNumberOfInletPages();
    if (myProduct->checkProductID() && calculated != pages) {
        qWarning() << "KpLayoutWidget::changedNumberOfPages - calculated number of pages "
                      "mismatch, using calculated value";
        pages = calculated;
    }
    setNumberOfPages(pages);
}

// --- layout mode ---------------------------------------------------------------------------

void KpLayoutWidget::setLayoutModeSelector(QComboBox* box)
{
    if (!box)
        return;
    myLayoutModeBox = box;
    KpPluginConfig* config = KpPluginConfig::instance();
    selectText(box, config->layoutModeName(config->layoutMode()));
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, box](int index) { changeLayoutMode(box->itemText(index)); });
}

void KpLayoutWidget::changeLayoutMode(const QString& text)
{
    KpPluginConfig* config = KpPluginConfig::instance();
    int mode = 0;
    for (int candidate = KpPluginConfig::editable; candidate <= KpPluginConfig::theme;
         ++candidate) {
        if (config->layoutModeName(KpPluginConfig::LayoutMode(candidate)) == text) {
            mode = candidate;
            break;
        }
    }
    myLayoutMode = mode;
    // Layout mode 0 ("Fixed" of older settings) counts as editable, as when a page is shown.
    const bool editable = mode == KpPluginConfig::editable || mode == 0;
    emit pageGroupLayoutIsEditable(editable);
    if (KpGScene* scene = getCurrentScene())
        scene->setLayoutEditable(editable);
    config->setLayoutMode(KpPluginConfig::LayoutMode(mode));
}

void KpLayoutWidget::sceneChanged()
{
    updateOrientationAPI();
}

void KpLayoutWidget::showOrHideProductSpecificGUI()
{
    if (!myProduct)
        return;
    showOrHideTurnButtons();
    if (myLayoutModeBox && myLayoutModeLabel) {
        KpPluginConfig* config = KpPluginConfig::instance();
        const KpPluginConfig::LayoutMode mode =
            myProduct->layoutStatusIsFixed() ? KpPluginConfig::fixed : config->layoutMode();
        // A changed entry runs changeLayoutMode through the selector's signal.
        myLayoutModeBox->setCurrentIndex(myLayoutModeBox->findText(
            config->layoutModeName(mode), Qt::MatchExactly | Qt::MatchCaseSensitive));
        myLayoutModeBox->show();
        myLayoutModeLabel->show();
    }
    if (myProduct->isTheme()) {
        for (QWidget* widget : {static_cast<QWidget*>(myLayoutModeBox),
                                static_cast<QWidget*>(myLayoutModeLabel),
                                static_cast<QWidget*>(myNumPagesBox),
                                static_cast<QWidget*>(myNumPagesLabel)})
            if (widget)
                widget->hide();
    }
}

void KpLayoutWidget::setButtonTurnBack(QPushButton* button)
{
    myTurnBackButton = button;
    if (!button)
        return;
    // In the preview the page-turn widget turns (and then turns the editor).
    if (myInPreviewMode && myTurnOverWidget)
        connect(button, &QPushButton::clicked, myTurnOverWidget, &KpTurnOverWidget::pageDown);
    else
        connect(button, &QPushButton::clicked, this, &KpLayoutWidget::turnBack);
    button->setEnabled(false);
}

void KpLayoutWidget::setButtonTurnForward(QPushButton* button)
{
    myTurnForwardButton = button;
    if (!button)
        return;
    if (myInPreviewMode && myTurnOverWidget)
        connect(button, &QPushButton::clicked, myTurnOverWidget, &KpTurnOverWidget::pageUp);
    else
        connect(button, &QPushButton::clicked, this, &KpLayoutWidget::turnForward);
    button->setEnabled(false);
}

// --- mouse and touch mode ------------------------------------------------------------------

void KpLayoutWidget::setTouchMode(bool touchMode)
{
    myTouchMode = touchMode;
    updateMouseTouchMode();
}

void KpLayoutWidget::setTouchMode()
{
    setTouchMode(true);
}

void KpLayoutWidget::setMouseMode()
{
    setTouchMode(false);
}

void KpLayoutWidget::updateMouseTouchMode()
{
    if (myToolsWidget)
        myToolsWidget->setVisible(!myTouchMode);
    if (myBottomButtons)
        myBottomButtons->setVisible(!myTouchMode);
    if (myTouchToolsWidget)
        myTouchToolsWidget->setVisible(myTouchMode);
    if (myTouchBrowserWidget) {
        myTouchBrowserWidget->setVisible(myTouchMode);
        if (myTouchMode)
            myTouchBrowserWidget->sync();
    }
    setWindowFlags(myTouchMode ? Qt::Window : Qt::Widget);
    if (myTouchMode)
        showFullScreen();
    else
        showNormal();
}

void KpLayoutWidget::showOrHideTurnButtons()
{
    const bool several = myProduct && myProduct->pageGroupList().size() > 1;
    if (myTurnBackButton)
        myTurnBackButton->setVisible(several);
    if (myTurnForwardButton)
        myTurnForwardButton->setVisible(several);
}

void KpLayoutWidget::updateOrientationAPI() {}


// --- resource browsers --------------------------------------------------------------------

QTabWidget* KpLayoutWidget::tabWidget() const
{
    return myTabWidget;
}

KpBrowserResource* KpLayoutWidget::browserOfType(int type) const
{
    return myBrowserOfType.value(type);
}

void KpLayoutWidget::setResourceBrowser(KpBrowserResource* browser)
{
    if (!browser)
        return;
    myBrowserOfType.insert(browser->browserType(), browser);
    browser->setLayoutWidget(this);
}

QList<KpBrowserResource*> KpLayoutWidget::browsersOfTab(int index) const
{
    QWidget* page = myTabWidget ? myTabWidget->widget(index) : nullptr;
    if (!page)
        return QList<KpBrowserResource*>();
    if (auto* browser = qobject_cast<KpBrowserResource*>(page))
        return {browser};
    return page->findChildren<KpBrowserResource*>();
}

void KpLayoutWidget::currentTabChanged(int index)
{
    myCurrentTab = index;
    if (index == 0 || !myProduct || !myTabWidget)
        return;
    for (KpBrowserResource* browser : browsersOfTab(myTabWidget->currentIndex()))
        notify(browser);
}

void KpLayoutWidget::notify(KpBrowserResource* browser)
{
    if (!myProduct || !browser || !(browser->myFollowsProductLine || browser->myIsTemplateBrowser))
        return;
    if (browser->myFollowsProductLine) {
        const QMap<QString, QString>& properties = myProduct->getProperties();
        const QString line = properties.value(QStringLiteral("productLine"));
        browser->setProductLine(!properties.isEmpty() && !line.isEmpty()
                                    ? line
                                    : QStringLiteral("default"));
    }
    browser->changeLayoutType(currentPageGroupItem());
}

void KpLayoutWidget::setProductIDsOfBrowsers()
{
    if (!myProduct)
        return;
    for (int type : {int(KpTemplateModel::pagetemplates), int(KpTemplateModel::dicetemplates)}) {
        if (auto* browser = qobject_cast<KpBrowserTemplate*>(browserOfType(type)))
            browser->setProductID(myProduct->productID());
    }
}

void KpLayoutWidget::changeDefaultDropAction(int browserType, int dropAction)
{
    KpBrowserResource* browser = browserOfType(browserType);
    if (!browser)
        return;
    browser->model()->setDefaultDropAction_(dropAction);
    resetCurrentDropAction(browserType);
}

void KpLayoutWidget::resetCurrentDropAction(int browserType)
{
    if (KpBrowserResource* browser = browserOfType(browserType))
        browser->setCurrentDropAction(browser->model()->defaultDropAction());
}

QList<int> KpLayoutWidget::browserTypes() const
{
    QList<int> types;
    for (auto it = myBrowserOfType.cbegin(); it != myBrowserOfType.cend(); ++it)
        if (it.value())
            types << it.key();
    std::sort(types.begin(), types.end());
    return types;
}

QWidget* KpLayoutWidget::touchViewOfBrowser(int type)
{
    KpBrowserResource* browser = browserOfType(type);
    return browser ? browser->createTouchListView() : nullptr;
}

QList<int> KpLayoutWidget::browserTypesOfCurrentTab() const
{
    QList<int> types;
    if (!myTabWidget)
        return types;
    for (KpBrowserResource* browser : browsersOfTab(myTabWidget->currentIndex()))
        types << browser->browserType();
    return types;
}

void KpLayoutWidget::setCurrentTab(int type)
{
    KpBrowserResource* target = browserOfType(type);
    if (!target)
        return;
    KpBrowserResource* found = nullptr;
    const int tabs = myTabWidget ? myTabWidget->count() : 0;
    for (int tab = 0; tab < tabs && !found; ++tab) {
        for (KpBrowserResource* browser : browsersOfTab(tab)) {
            if (browser->browserType() == type)
                found = browser;
        }
        if (found) {
            myTabWidget->setCurrentIndex(tab);
            QCoreApplication::processEvents();
        }
    }
    if (!found) {
        qWarning() << "KpLayoutWidget::setCurrentTab WARNING type" << type << "not found.";
        return;
    }
    if (!myTouchMode) {
        if (found->myDrawerRadioButton && !found->myDrawerRadioButton->isChecked() &&
            found->myDrawerButton)
            found->myDrawerButton->animateClick();
    } else if (myTouchBrowserWidget) {
        myTouchBrowserWidget->setCurrentBrowserType(type);
    }
}

// --- zoom ----------------------------------------------------------------------------------

void KpLayoutWidget::setZoom(int value)
{
    myZoom = std::exp(value * 0.01);
    rescaleView();
}

double KpLayoutWidget::normalizedViewScale()
{
    KpGScene* scene = getCurrentScene();
    if (!myView || !myProduct || !scene)
        return 1.0;
    const QRectF r = scene->originalImageRectInSceneCoordinates();
    if (r.width() <= 0 || r.height() <= 0)
        return 1.0;
    return qMin(myView->width() / r.width(), myView->height() / r.height());
}

void KpLayoutWidget::rescaleView()
{
    if (!myView || !myProduct)
        return;
    const double s = myZoom * 0.95 * normalizedViewScale();
    myView->setTransform(QTransform(s, 0, 0, s, 0, 0));
    const QList<KpGIPageGroup*> groups = myProduct->pageGroupList();
    for (KpGIPageGroup* group : groups)
        if (KpGScene* scene = group->kpgscene())
            scene->setViewScale(s);
}

void KpLayoutWidget::setInitialZoom()
{
    KpGScene* scene = getCurrentScene();
    if (!scene)
        return;
    int v = 0;
    if (scene->paintsDecoration()) {
        const QRectF r = scene->decorationRect();
        QCoreApplication::processEvents();
        double s = 0;
        if (myView && r.width() > 0 && r.height() > 0)
            s = qMin(myView->viewport()->width() / r.width(),
                     myView->viewport()->height() / r.height());
        if (!myZoomSlider) {
            qDebug() << "KpLayoutWidget::setInitialZoom --- no zoom slider.";
            return;
        }
        const double normal = normalizedViewScale() * 0.975;
        // A viewport not shown yet has no size: the smallest zoom, not ln 0.
        if (s <= 0 || normal <= 0)
            v = myZoomSlider->minimum();
        else
            v = int(100 * std::log(s / normal));
        if (v < myZoomSlider->minimum())
            v = myZoomSlider->minimum();
        else if (v > 0)
            v = 0;
    }
    if (myZoomSlider) {
        if (myZoomSlider->value() == v)
            setZoom(v);
        else
            myZoomSlider->setValue(v);
    } else {
        setZoom(v);
    }
}

void KpLayoutWidget::setPixmapQuality(int quality)
{
    myPixmapQuality = quality;
    if (KpGScene* scene = getCurrentScene())
        scene->setPixmapQuality(quality);
}

// --- undo ----------------------------------------------------------------------------------

void KpLayoutWidget::undo()
{
    if (myProduct)
        myProduct->undoStack()->undo();
}

void KpLayoutWidget::redo()
{
    if (myProduct)
        myProduct->undoStack()->redo();
}

// --- saving, ending, cancelling ------------------------------------------------------------

void KpLayoutWidget::saveProduct()
{
    if (!myProduct)
        return;
    // A product that could not be written (its box told why) is not handed over as saved.
    if (!myProduct->save())
        return;
    KpProductPluginFacade::lumoraInterface()->save(myProduct->containerDir(), true);
}

bool KpLayoutWidget::endEdit()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (!myProduct) {
        host->abort(true);
        return true;
    }
    // Untouched is judged by the changes since loading, not by the undo stack: a new
    // product filled automatically (outside the stack) is kept.
    if (myIsFreshlyCreated && !myChangedSinceLoad) {
        host->abort(false);
        return true;
    }
    // Every change saved itself already; leaving an untouched product writes no layout file
    // (a damaged product loaded only partly must not replace its file).
    // A product that could not be written (a full disc; its box told the customer) stays in
    // the editor: it is not put into the basket as if it were saved.
    if ((myChangedSinceLoad || myProduct->savePending()) && !myProduct->save())
        return false;
    const QStringList contents = myProduct->checkAndSave(0);
    if (!contents.isEmpty()) {
        const QStringList completeness = myProduct->checkAndSave(2);
        const QStringList errors = myProduct->checkAndSave(3);
        const QStringList quality = myProduct->checkAndSave(1);
        QMessageBox* box = KpProductPluginFactory::instance()->createCheckContentErrorBox(
            myProduct->productname(), completeness, errors, quality);
        const int answer = box->exec();
        delete box;
        if (answer != QMessageBox::Ok)
            return false;
    } else {
        myProduct->checkAndSave(1);
        myProduct->checkAndSave(2);
        myProduct->checkAndSave(3);
    }
    if (!myProduct->saveAsThumbnail())
        return false;
    // The verdict just kept is of the product as saved: its new thumbnail changes nothing.
    KpPLUGIN::KpVerdictStamp::keep(myProduct->containerDir().absolutePath(), KpProductPluginFacade::language());
    host->abort(true);
    return true;
}

bool KpLayoutWidget::cancelEdit()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    // The product is saved first, so that its file holds its last state. One that cannot be
    // written (a full disc) is told in one box below, which says what to do and lets the
    // customer end without saving; it is never kept or left as if it were saved.
    const bool saved = !myProduct || (!myChangedSinceLoad && !myProduct->savePending()) || myProduct->saveWithoutBox();
    // The question is asked wherever someone answers it: in server mode at the customer's own
    // click (Dismiss, File > Quit), not in a request of the core API, which keeps the changes.
    if (myProduct && myProduct->undoStack()->canUndo() && KpMessageBox::boxesWaitNow()) {
        // The box belongs to the window that was active when it was made: a dialog closing
        // there may take the box with it, which keeps the product in the editor.
        QPointer<QMessageBox> box(
            KpProductPluginFactory::instance()->createCancelPluginQuestionBox(
                myIsFreshlyCreated));
        box->exec();
        QMessageBox::ButtonRole role = QMessageBox::RejectRole;
        if (box) {
            if (QAbstractButton* pressed = box->clickedButton())
                role = box->buttonRole(pressed);
            delete box;
        }
        if (role == QMessageBox::DestructiveRole || role == QMessageBox::ActionRole) {
            if (!saved && !myLoadedDamaged && !myLayoutLost) {
                // The changes are dismissed in the editor, without a write the disc would not
                // take. When no save wrote the files since the editor opened, they hold the
                // product as it was then, which is what the customer asked for: the editor is
                // left. Otherwise the files hold changes saved before the disc filled up.
                myProduct->setSaveDisabled(true);
                while (myProduct->undoStack()->canUndo())
                    myProduct->undoStack()->undo();
                myProduct->setSaveDisabled(false);
                if (!filesHoldTheProductAsLoaded()) {
                    keepDismissPending();
                    if (saveOrEndWithoutSaving() == Stay)
                        return false;
                }
            } else {
                rollbackUndoStack();
                if (!myLoadedDamaged && !myLayoutLost && myProduct->savePending()
                    && !filesHoldTheProductAsLoaded()) {
                    keepDismissPending();
                    if (saveOrEndWithoutSaving() == Stay)
                        return false;
                }
            }
        } else if (role == QMessageBox::AcceptRole) {
            if (!saved) {
                const Unsaved answer = saveOrEndWithoutSaving();
                if (answer == Stay)
                    return false;
                // Saved now: "Save as..." goes on; ended without saving: the editor is left.
                if (answer == Saved && !host->save(myProduct->containerDir(), false))
                    return false;
            } else if (!host->save(myProduct->containerDir(), false)) {
                return false;
            }
        } else {
            return false;
        }
    } else if (!saved) {
        // In server mode too: a box nobody answers keeps the product in the editor with its
        // changes pending, and the caller learns that the editing did not end.
        if (saveOrEndWithoutSaving() == Stay)
            return false;
    }
    host->abort(false);
    return true;
}

bool KpLayoutWidget::writePendingChanges()
{
    if (!myProduct || myLoadedDamaged || myLayoutLost || !myProduct->savePending())
        return true;
    return myProduct->save();
}

void KpLayoutWidget::keepDismissPending()
{
    // A product made in this editing goes with its dismissal; one kept in the cart keeps files
    // that hold changes the customer dismissed until the state before them is written.
    myDismissUnwrittenAt = myIsFreshlyCreated ? -1 : myProduct->writesDone();
}

bool KpLayoutWidget::filesHoldDismissedChanges() const
{
    return myProduct && myDismissUnwrittenAt >= 0 && myProduct->writesDone() == myDismissUnwrittenAt;
}

bool KpLayoutWidget::filesHoldTheProductAsLoaded() const
{
    return myProduct && !myLoadedDamaged && !myLayoutLost && !myIsFreshlyCreated
           && myProduct->writesDone() == myWritesAtLoad && !myProduct->undoStack()->canUndo();
}

KpLayoutWidget::Unsaved KpLayoutWidget::saveOrEndWithoutSaving()
{
    if (!myProduct)
        return EndWithoutSaving;
    for (;;) {
        if (myProduct->saveWithoutBox())
            return Saved;
        const QString folder = myProduct->containerDir().absolutePath();
        const bool full = discIsFull(folder);
        const QString cause = full
            ? translate("<qt>The product could not be saved: there is not enough free disc space in the "
                        "folder %1.<br><br>",
                        "@<qt>Das Produkt konnte nicht gespeichert werden: Im Ordner %1 ist nicht genug "
                        "Speicherplatz frei.<br><br>")
            : translate("<qt>The product could not be saved: its files could not be written in the folder "
                        "%1.<br><br>",
                        "@<qt>Das Produkt konnte nicht gespeichert werden: Seine Dateien konnten im Ordner "
                        "%1 nicht geschrieben werden.<br><br>");
        const QString tryAgain = full
            ? translate("Please free some disc space on that drive (for example by deleting files you no "
                        "longer need and emptying the waste basket) and click \"Try again\"",
                        "@Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr "
                        "benötigte Dateien löschen und den Papierkorb leeren), und klicken Sie auf \"Erneut "
                        "versuchen\"")
            : translate("Please make sure that the program may write into that folder and click \"Try "
                        "again\"",
                        "@Bitte stellen Sie sicher, dass das Programm in diesen Ordner schreiben darf, und "
                        "klicken Sie auf \"Erneut versuchen\"");
        // Dismissed changes already written stay in the files when the editor is left without
        // the state before them.
        const QString ending = filesHoldDismissedChanges()
            ? translate(": the product's files then go back to their state before the dismissed changes. "
                        "If you end without saving, the product's files keep the changes you dismissed, as "
                        "they were last saved.</qt>",
                        "@: Die Dateien des Produkts erhalten dann wieder ihren Stand vor den verworfenen "
                        "Änderungen. Wenn Sie ohne Speichern beenden, behalten die Dateien des Produkts die "
                        "verworfenen Änderungen, so wie sie zuletzt gespeichert wurden.</qt>")
            : translate(", or end without saving: the product then keeps the state it was last saved in, and "
                        "the changes since are lost.</qt>",
                        "@, oder beenden Sie ohne Speichern: Das Produkt behält dann den zuletzt gespeicherten "
                        "Stand, und die Änderungen seitdem gehen verloren.</qt>");
        const QString what = tryAgain + ending;
        KpMessageBox box(QMessageBox::Critical, translate("Product not saved.", "@Produkt nicht gespeichert."),
                         KpPLUGIN::KpMessageText::fill(cause + what, QDir::toNativeSeparators(folder)),
                         QMessageBox::Cancel, QMessageBox::NoButton);
        QPushButton* again = box.addButton(translate("Try again", "@Erneut versuchen"), QMessageBox::AcceptRole);
        QPushButton* end = box.addButton(translate("End without saving", "@Ohne Speichern beenden"),
                                         QMessageBox::DestructiveRole);
        box.setDefaultButton(again);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (clicked && clicked == again)
            continue;
        if (clicked && clicked == end) {
            qWarning() << "KpLayoutWidget::saveOrEndWithoutSaving --- WARNING: the product could not be "
                          "saved; the editor is left without the last changes.";
            return EndWithoutSaving;
        }
        return Stay;
    }
}

bool KpLayoutWidget::discIsFull(const QString& folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.bytesAvailable() < 10000000;
}

void KpLayoutWidget::rollbackUndoStack()
{
    if (!myProduct)
        return;
    QUndoStack* stack = myProduct->undoStack();
    myProduct->setSaveDisabled(true);
    while (stack->canUndo())
        stack->undo();
    myProduct->setSaveDisabled(false);
    // A product loaded from a damaged file is only part of it: the file goes back to what it
    // was when the editor opened, the partial product is not written.
    if (myLoadedDamaged)
        myProduct->restoreLayoutFile(myDamagedLayout);
    else if (myLayoutLost)
        QFile::remove(myProduct->layoutFilePathAndName());
    else
        // A failed write is told by the caller, with what to do.
        myProduct->saveWithoutBox();
}

// --- operations not built yet ----------------------------------------------------------------

void KpLayoutWidget::setTabWidget(QWidget* tabWidget)
{
    if (myTabWidget)
        disconnect(myTabWidget, &QTabWidget::currentChanged, this,
                   &KpLayoutWidget::currentTabChanged);
    myTabWidget = qobject_cast<QTabWidget*>(tabWidget);
    if (tabWidget && !myTabWidget)
        qWarning() << "KpLayoutWidget::setTabWidget WARNING the widget is no tab widget.";
    if (myTabWidget)
        connect(myTabWidget, &QTabWidget::currentChanged, this,
                &KpLayoutWidget::currentTabChanged);
}

void KpLayoutWidget::addImages(const QStringList& paths)
{
    if (!myProduct || paths.isEmpty())
        return;
    // Pictures that are already in the product (in a box or as a background) are not added a
    // second time: "Add all" of the picture panel hands over every picture it shows.
    QSet<QString> used;
    for (KpGIPageGroup* group : myProduct->pageGroupList()) {
        const QList<QGraphicsItem*> children = group ? group->childItems() : QList<QGraphicsItem*>();
        for (QGraphicsItem* child : children) {
            if (child->type() != KpGIImg::Type)
                continue;
            const KpGIImg* box = dynamic_cast<KpGIImg*>(child);
            const KpGIImgContent* content = box ? box->imgContent() : nullptr;
            if (!content || !content->resourceImg())
                continue;
            for (const QString& origin : content->resourceImg()->originAbsolutePath())
                used.insert(QFileInfo(origin).absoluteFilePath());
        }
    }
    QStringList unused;
    for (const QString& path : paths)
        if (!used.contains(QFileInfo(path).absoluteFilePath()))
            unused << path;
    if (unused.isEmpty())
        return;
    // The pictures fill the free image boxes of the page group shown.
    if (KpGIPageGroup* pageGroup = myProduct->pageGroupAt(myCurrentPageGroup - 1))
        pageGroup->dropImagesCommand(unused, nullptr, true);
}

} // namespace fun_040904
