#include "KpLayoutWidget.h"

#include "KpComplexProduct.h"
#include "KpException.h"
#include "KpGIBase.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpPluginConfig.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpTouchBrowserWidget.h"

#include "KpMessageBox.h"
#include "KpNewComplexProductParameter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace fun_040904 {

using KpPLUGIN::KpMessageBox;

namespace {

void notBuilt(const char* operation)
{
    qWarning().noquote() << QStringLiteral("KpLayoutWidget::%1 --- WARNING: this operation of "
                                           "the editor widget is not available in this build.")
                                .arg(QLatin1String(operation));
}

QString translate(const char* english, const char* german)
{
    return KpProductPluginFacade::lumoraInterface()->TRANSLATE(QObject::tr(english),
                                                               QObject::tr(german));
}

} // namespace

KpLayoutWidget::KpLayoutWidget(QWidget* parent) : QWidget(parent)
{
    myLayoutMode = KpPluginConfig::instance()->layoutMode();
}

KpLayoutWidget::~KpLayoutWidget()
{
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
        delete myProduct;
    }
    const QList<KpGIPageGroup*> groups = product->pageGroupList();
    for (KpGIPageGroup* group : groups)
        if (KpGScene* scene = group->kpgscene())
            scene->setPixmapQuality(1);
    myProduct = product;
    emit newProduct(product);

    // TODO(editor/document): the page-count selector is filled with the document's
    // numPagesList and set to its numberOfPages once page counts exist.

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
    // TODO(editor/browsing): dropActionChanged -> changeDefaultDropAction, actionDroped ->
    // resetCurrentDropAction, setProductIDsOfBrowsers and binding the resource browsers.

    setCurrentScene(1);
    showOrHideProductSpecificGUI();
    setInitialZoom();
    emit styleSet(!product->style().isEmpty());

    KpProductPluginFacade::lumoraInterface()->setImageUsageQuantity(
        QStringList(), KpProductPluginFactory::instance()->imageUsedToolTipForDir());
    // TODO(editor/items): every picture content (UserType + 4) of every scene counts its
    // picture again (KpGIImgContent::modifyUsageQuantity(true)).

    // TODO(editor/document): the document keeps a pointer back to its editor widget.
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
    KpComplexProduct* product =
        KpProductPluginFactory::instance()->createProduct(container, productID, nullptr);
    if (!product)
        return;
    product->init();

    const bool corrupt = product->documentError() != nullptr;
    const QString exception = corrupt ? product->documentError()->code() + QLatin1Char(' ')
                                            + product->documentError()->message()
                                      : QString();
    if (corrupt) {
        // The layout file that could not be read stays as it was, and a copy of it is kept
        // beside it: it is rewritten only when the user changes the product.
        const QString layout = container.absoluteFilePath(QStringLiteral("layout.xml"));
        const QString backup = layout + QStringLiteral(".bak");
        if (QFile::exists(layout)) {
            QFile::remove(backup);
            QFile::copy(layout, backup);
        }
        KpMessageBox::msgBox(
            QMessageBox::Critical,
            translate("Corrupt product document.", "@Beschädigtes Produkt-Dokument."),
            translate("The product document is corrupt. Please check this product for missing "
                      "elements like images.",
                      "@Das Produkt-Dokument ist beschädigt. Bitte überprüfen Sie dieses Produkt "
                      "auf fehlende Elemente wie Bilder."),
            QMessageBox::Ok, QMessageBox::Ok);
        qDebug() << "KpLayoutWidget::loadProduct --- Exception in loading product:" << exception;
        product->clearDocumentError();
    }

    checkTextVersionWarning(product);
    setProduct(product);
    if (myProduct != product) {
        delete product;
        return;
    }

    if (KpPluginConfig::instance()->abortOrderOnStructureMismatch() && !product->isWellFormed()) {
        qWarning() << "KpLayoutWidget::loadProduct WARN Product ill-formed. Trying to find a "
                      "matching product ID.";
        // TODO(editor/document): switch to the variant with calculateNumberOfInletPages
        // pages (setNumberOfPages) once page counts exist; until then nothing is repaired.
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

    if (!corrupt)
        product->save();
    // From here on a change is the user's (or the new product's filling) and keeps the product.
    myChangedSinceLoad = false;

    if (parameter) {
        if (!parameter->title.isEmpty())
            product->setTitle(parameter->title);
        if (!parameter->style.isEmpty())
            product->setStyle(parameter->style);
        // TODO(editor/output): the pictures go to addImages (add to existing) or to the
        // document's autofill; neither exists yet.
    }
    emit styleSet(!product->style().isEmpty());
}

bool KpLayoutWidget::checkCurrentProductForMissingResources()
{
    if (!myProduct)
        return false;
    // TODO(editor/items): the document's missingImages(false, true, &boxes) names the image
    // boxes of outdated backgrounds; the "Missing Backgrounds." question deletes them with
    // KpComDeleteItem run directly. Without image boxes there are none.
    return false;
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

    // TODO(editor/browsing): browsers of the current tab that follow the product line are
    // told the new page group's layout type (KpBrowserResource::changeLayoutType).

    if (!myInPreviewMode)
        setInitialZoom();
    rescaleView();
    // TODO(editor/chrome): updatePreview in preview mode; the properties window follows the
    // selection (updateSelectedItemPropertiesWidget).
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
    // TODO(editor/chrome): the selection signals of the tool actions.
}

void KpLayoutWidget::sceneChanged()
{
    updateOrientationAPI();
}

void KpLayoutWidget::showOrHideProductSpecificGUI()
{
    // TODO(editor/chrome): the page-count and layout-mode selectors.
    showOrHideTurnButtons();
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

void KpLayoutWidget::setNumberOfPages(int pages)
{
    // TODO(editor/chrome): selects the entry of the page-count selector.
    Q_UNUSED(pages);
}

// --- resource browsers --------------------------------------------------------------------

QList<int> KpLayoutWidget::browserTypes() const
{
    return QList<int>();
}

QWidget* KpLayoutWidget::touchViewOfBrowser(int)
{
    return nullptr;
}

QList<int> KpLayoutWidget::browserTypesOfCurrentTab() const
{
    return QList<int>();
}

void KpLayoutWidget::setCurrentTab(int type)
{
    if (myTouchBrowserWidget)
        myTouchBrowserWidget->setCurrentBrowserType(type);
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
    myProduct->save();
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
    myProduct->save();
    const QStringList contents = myProduct->checkAndSave(0);
    if (!contents.isEmpty()) {
        const QStringList completeness = myProduct->checkAndSave(2);
        const QStringList errors = myProduct->checkAndSave(3);
        const QStringList quality = myProduct->checkAndSave(1);
        // TODO(editor/chrome): the factory's check-content box; a plain question until then.
        QStringList lines;
        lines << completeness << errors << quality;
        KpMessageBox box(QMessageBox::Warning, myProduct->productname(),
                         lines.join(QStringLiteral("\n")),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return false;
    } else {
        myProduct->checkAndSave(1);
        myProduct->checkAndSave(2);
        myProduct->checkAndSave(3);
    }
    myProduct->saveAsThumbnail();
    host->abort(true);
    return true;
}

bool KpLayoutWidget::cancelEdit()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (myProduct)
        myProduct->save();
    if (myProduct && myProduct->undoStack()->canUndo() && !KpMessageBox::inDeamonMode()) {
        // TODO(editor/chrome): the factory's createCancelPluginQuestionBox.
        KpMessageBox box(QMessageBox::Question,
                         translate("Dismiss changes.", "@Änderungen verwerfen."),
                         translate("Do you really want to dismiss all changes?",
                                   "@Möchten Sie wirklich alle Änderungen verwerfen?"),
                         QMessageBox::NoButton, QMessageBox::NoButton);
        QAbstractButton* dismiss = box.addButton(
            translate("Dismiss changes", "@Änderungen verwerfen"), QMessageBox::ActionRole);
        QAbstractButton* saveAs =
            box.addButton(translate("Save as...", "@Speichern unter..."), QMessageBox::AcceptRole);
        QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
        box.exec();
        QAbstractButton* pressed = box.clickedButton();
        if (pressed == dismiss) {
            rollbackUndoStack();
        } else if (pressed == saveAs) {
            if (!host->save(myProduct->containerDir(), false))
                return false;
        } else {
            Q_UNUSED(cancel);
            return false;
        }
    }
    host->abort(false);
    return true;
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
    myProduct->save();
}

// --- plug-in operations (not built yet) ----------------------------------------------------

bool KpLayoutWidget::renderPageGroup(int, int, int, int, int, int, bool, const QString&,
                                     QString&, int&)
{
    notBuilt("renderPageGroup");
    return false;
}

bool KpLayoutWidget::applyResourceToPage(int, int, const KpPLUGIN::KpResourceParameter&,
                                         QList<int>&)
{
    notBuilt("applyResourceToPage");
    return false;
}

bool KpLayoutWidget::applyResourceAtPos(int, const QPoint&, const QSize&,
                                        const KpPLUGIN::KpResourceParameter&, QList<int>&)
{
    notBuilt("applyResourceAtPos");
    return false;
}

void KpLayoutWidget::getInfo(QString&, int&, QString&, QString&)
{
    notBuilt("getInfo");
}

bool KpLayoutWidget::undo(QList<int>&)
{
    notBuilt("undo");
    return false;
}

bool KpLayoutWidget::redo(QList<int>&)
{
    notBuilt("redo");
    return false;
}

bool KpLayoutWidget::getResources(const QString&, const QString&,
                                  QList<KpPLUGIN::KpResourceDescription>&)
{
    notBuilt("getResources");
    return false;
}

void KpLayoutWidget::setTabWidget(QWidget*)
{
    notBuilt("setTabWidget");
}

void KpLayoutWidget::addImages(const QStringList&)
{
    notBuilt("addImages");
}

} // namespace fun_040904
