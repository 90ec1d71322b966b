#include "KpOrder.h"

#include "KpAbstractProduct.h"
#include "KpAlbumAbstract.h"
#include "KpAlbumController.h"
#include "KpImageConflictDialog.h"
#include "KpImageEditorFactory.h"
#include "KpCanvas.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDiscSpace.h"
#include <atomic>
#include <cmath>
#include <memory>
#include "KpGroupSetList.h"
#include "KpImageReaper.h"
#include "KpMessageText.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpNewComplexProductParameter.h"
#include "KpOfflineClientFactory.h"
#include "KpOrderItem.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpProductList.h"
#include "KpProductPluginInterface.h"
#include "KpProductPluginMode.h"
#include "KpProductVerdict.h"
#include "KpStoppedLines.h"
#include "KpLumoraFacade.h"
#include "KpStore.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpThread.h"
#include "KpImageSettings.h"
#include "KpPictureWait.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <memory>

KpOrder* KpOrder::myOrder = nullptr;
KpOrder* KpOrder::myOldOrder = nullptr;

namespace {

KpOrder::FreeSpaceProvider& freeSpaceProvider()
{
    static KpOrder::FreeSpaceProvider provider;
    return provider;
}

KpProductList* catalogue()
{
    return KpProductList::productList();
}

} // namespace

// ---- singleton ---------------------------------------------------------------------------------

KpOrder::KpOrder()
    : KpAbstractOrder(nullptr)
    , myCustomer(new KpCustomer())
    , myDeliveryAddress(new KpCustomer())
{
    myOrderName = KpTR::TRANSLATE(tr("Order from %1"), tr("@Bestellung vom %1"))
                      .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    if (KpConfig::hasInstance())
        myOptimize = KpConfig::instance()->optimization();
    // The products the empty cart allows, known from the start: the default product moves
    // into them now, before the first picture is added with it.  A cart made before the
    // catalogue is read learns them on first use.
    if (KpProductList::hasInstance())
        recalcValidProducts();
    // A cart made beside the customer's (a re-order the server prepares) starts empty; the
    // "in shopping cart" marks keep counting the customer's lines.
    recountCustomerMarks();
}

KpOrder::~KpOrder()
{
    for (KpOrderItem* item : std::as_const(myOrderItems)) {
        item->remove();
        delete item;
    }
    myOrderItems.clear();
    delete myCustomer;
    delete myDeliveryAddress;
    if (myOrder == this)
        myOrder = nullptr;
    if (myOldOrder == this)
        myOldOrder = nullptr;
}

KpOrder* KpOrder::instance()
{
    if (!myOrder)
        myOrder = new KpOrder();
    return myOrder;
}

void KpOrder::setOrder(KpOrder* order)
{
    if (order) {
        if (order == myOrder)
            return;
        if (!myOldOrder)
            myOldOrder = myOrder;
        else
            delete myOrder;
        myOrder = order;
        recountCustomerMarks();
        return;
    }
    KpOrder* current = myOrder;
    myOrder = myOldOrder;
    myOldOrder = nullptr;
    if (current && current != myOrder)
        delete current;
    // The lines' unit prices follow the current cart's pricing mode, which was the re-order's
    // meanwhile: the cart that comes back is priced by its own again, and its views are told.
    if (myOrder) {
        myOrder->recalcIsGenuine();
        if (!myOrder->myOrderItems.isEmpty())
            emit myOrder->dataChanged(myOrder->index(0), myOrder->index(int(myOrder->myOrderItems.size()) - 1));
    }
    // The cart that comes back is the one the album's marks count again.
    recountCustomerMarks();
}

void KpOrder::recountCustomerMarks()
{
    // While a re-order is current, the customer's own cart stands aside behind it: the cart
    // view and the album marks go on showing that one.
    KpOrder* customerCart = myOrder && !myOrder->myMarksAlbumPictures ? myOldOrder : myOrder;
    if (customerCart)
        customerCart->resetsUsedAlbumImages();
}

KpOrder* KpOrder::holderOf(const KpOrderItem* item)
{
    KpOrder* current = instance();
    if (myOldOrder && !current->myOrderItems.contains(const_cast<KpOrderItem*>(item)) &&
        myOldOrder->myOrderItems.contains(const_cast<KpOrderItem*>(item)))
        return myOldOrder;
    return current;
}

// ---- model -------------------------------------------------------------------------------------

bool KpOrder::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(EditFirstUnfinishedItemEvent)) {
        editFirstUnfinishedItem();
        return true;
    }
    return QObject::event(e);
}

int KpOrder::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : myOrderItems.size();
}

QVariant KpOrder::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= myOrderItems.size())
        return QVariant();
    if (role == Qt::BackgroundRole)
        return myFactory ? QVariant(myFactory->orderlineColor(index.row())) : QVariant();
    return myOrderItems.at(index.row())->getRole(role);
}

namespace {

// The roles that give a line another product.
bool changesProduct(int role)
{
    return role == KpOrderItem::ProductNameRole || role == KpOrderItem::ProductIDRole;
}

// Whether writing the role would give the line another product: a line whose product may not
// be exchanged (a photo book, a product of the editor) refuses a product name, and a line that
// has the product already keeps it.
bool takesOtherProduct(const KpOrderItem* line, const QVariant& value, int role)
{
    if (!line || !changesProduct(role) || line->getRole(role) == value)
        return false;
    if (role == KpOrderItem::ProductNameRole) {
        const KpAbstractProduct* current = catalogue()->findProduct(line->product());
        return current && current->canChangeProduct();
    }
    return catalogue()->findProductByID(value.toString()) != nullptr;
}

} // namespace

bool KpOrder::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= myOrderItems.size())
        return false;
    KpOrderItem* line = myOrderItems.at(index.row());
    if (!linesMayTake({line}, value, role) || !myOrderItems.contains(line))
        return false;
    const QString before = line->productID();
    ++myShopWideValuesWait;
    const bool accepted = line->setRole(role, value);
    const QModelIndex changed = this->index(myOrderItems.indexOf(line));
    emit dataChanged(changed, changed);
    // A name chooses the product the lab sells: the customer hears when that is not the
    // variant the current global values ask for.
    if (accepted && role == KpOrderItem::ProductNameRole && myOrderItems.contains(line)
        && line->productID() != before)
        tellProductTakenInstead(line->productObject());
    --myShopWideValuesWait;
    if (keepShopWideValuesSold())
        update();
    return accepted;
}

bool KpOrder::linesMayTake(const QList<KpOrderItem*>& lines, const QVariant& value, int role)
{
    QList<KpOrderItem*> changing;
    for (KpOrderItem* line : lines)
        if (takesOtherProduct(line, value, role))
            changing << line;
    return editingEndsFor(changing);
}

int KpOrder::setData(const QVariant& value, int role)
{
    return setData(myOrderItems, value, role);
}

int KpOrder::setData(const QModelIndexList& indexes, const QVariant& value, int role)
{
    QList<KpOrderItem*> lines;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && i.row() >= 0 && i.row() < myOrderItems.size()
            && !lines.contains(myOrderItems.at(i.row())))
            lines << myOrderItems.at(i.row());
    return setData(lines, value, role);
}

int KpOrder::setData(const QList<KpOrderItem*>& lines, const QVariant& value, int role)
{
    // The editor is asked once, and only when its product would change; a new product whose
    // editing ended without keeping it has left the cart, and the other lines are still
    // changed, each by itself, not by its former row.
    if (!linesMayTake(lines, value, role))
        return 0;
    const QList<KpOrderItem*> asked = lines;
    QList<KpOrderItem*> newProduct;
    int count = 0;
    // One write of the current-cart file for the whole change, not one per line.
    ++myLoading;
    ++myShopWideValuesWait;
    for (KpOrderItem* item : asked) {
        const int row = myOrderItems.indexOf(item);
        if (row < 0)
            continue;
        const QString before = item->productID();
        const bool accepted = item->setRole(role, value);
        if (accepted && item->productID() != before)
            newProduct << item;
        emit dataChanged(index(row), index(row));
        if (accepted)
            emit orderlinesHaveBeenUpdated(++count);
    }
    --myLoading;
    if (count > 0)
        update();
    if (role == KpOrderItem::ProductNameRole)
        for (KpOrderItem* item : std::as_const(newProduct))
            if (myOrderItems.contains(item))
                tellProductTakenInstead(item->productObject());
    --myShopWideValuesWait;
    if (keepShopWideValuesSold())
        update();
    return count;
}

bool KpOrder::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    // Drops are handled by the cart view.
    return true;
}

bool KpOrder::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > myOrderItems.size())
        return false;
    const QList<KpOrderItem*> asked = myOrderItems.mid(row, count);
    if (!editingEndsFor(asked))
        return false;
    // A new product the editing ended without keeping has left the cart already: the others
    // still lie side by side and go as one block.
    QList<KpOrderItem*> left;
    for (KpOrderItem* item : asked)
        if (myOrderItems.contains(item))
            left << item;
    if (left.isEmpty())
        return true;
    row = myOrderItems.indexOf(left.first());
    count = left.size();
    const int before = myOrderItems.size();
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    const QList<KpOrderItem*> gone = myOrderItems.mid(row, count);
    for (KpOrderItem* item : gone)
        removeImage(item, false);
    endRemoveRows();
    productChanged();
    return myOrderItems.size() == before - count;
}

Qt::ItemFlags KpOrder::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = KpAbstractOrder::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

// ---- saving and loading ------------------------------------------------------------------------

bool KpOrder::load(const QString& name, bool clear)
{
    return KpAbstractOrder::load(name, clear);
}

void KpOrder::loadFinished()
{
    // A complex product changed while the program was closed (a book repaired, or damaged,
    // outside the program) is judged again as it is now: its mark in the cart follows.
    // The editor is loaded for it only while it judges: a cart read at the start, or added
    // to an open one, leaves no editor behind that the program would take for an open book.
    const bool editorWasLoaded = KpPlugin::activePlugin() != nullptr;
    bool judged = false;
    for (const KpOrderItem* item : std::as_const(myOrderItems)) {
        if (item && KpProductVerdict::needsJudgingAgain(item)) {
            qDebug().noquote() << "KpOrder::loadFinished --- judging again the changed product in"
                               << item->container()->path();
            KpProductVerdict::judge(item);
            judged = true;
        }
    }
    if (judged && !editorWasLoaded && KpPlugin::activePlugin())
        KpPlugin::unload();
    if (judged && !myOrderItems.isEmpty())
        emit dataChanged(index(0), index(myOrderItems.size() - 1));
}

// ---- lines -------------------------------------------------------------------------------------

void KpOrder::connectItem(KpOrderItem* item)
{
    // The lines hold aspect ratios of catalogue products: they follow a catalogue read anew.
    connect(catalogue(), &KpProductList::productsReplaced, this, &KpOrder::catalogueReplaced,
            Qt::UniqueConnection);
    connect(item, &KpOrderItem::productChanged, this, &KpOrder::productChanged);
    connect(item, &KpOrderItem::amountChanged, this, &KpOrder::update);
    connect(item, &KpOrderItem::cropRectChanged, this, &KpOrder::update);
    connect(item, &KpOrderItem::imageChanged, this, &KpOrder::update);
}

void KpOrder::catalogueReplaced()
{
    if (myOrderItems.isEmpty())
        return;
    // A model reset also closes open line editors, whose ratio boxes list the old products'
    // ratios.
    beginResetModel();
    ++myLoading;
    for (KpOrderItem* item : std::as_const(myOrderItems))
        item->catalogueReplaced();
    --myLoading;
    endResetModel();
    update();
}

void KpOrder::dropItem(KpOrderItem* item)
{
    disconnect(item, nullptr, this, nullptr);
    item->remove();
    myOrderItems.removeAll(item);
    // Callers (the product-editor mode, the cart view) may still hold the pointer for the
    // rest of the current event.
    item->deleteLater();
}

KpOrderItem* KpOrder::addImage(bool notify, const KpImagePtr& image, QString productName,
                               KpCropRect crop, KpAspectRatio* aspectRatio, int amount,
                               bool add2WebAlbum, int row, const QString& productID)
{
    myNeedsSave = true;
    bool saved = true;
    myAddCancelled = false;
    if (image && !image->isSavedImage() && QFileInfo(image->getFullpath()).size() < (qint64(64) << 20)) {
        saved = image->save();
    } else if (image && !image->isSavedImage()) {
        // The picture is copied into the store first.  A large file (a picture of gigabytes)
        // takes seconds: the copy runs while the program answers, and a wait over a second
        // shows its progress with Cancel.  A cancelled copy makes no line; it ends on its own.
        auto done = std::make_shared<std::atomic<bool>>(false);
        const KpImagePtr picture = image;
        const bool waited = KpPictureWait::runWork(
            [picture, done] { done->store(picture->save()); },
            KpTR::TRANSLATE(tr("Putting the picture \"%1\" into the shopping cart ..."),
                            tr("@Das Bild \"%1\" wird in den Warenkorb gelegt ..."))
                .arg(image->getImageTitle()),
            true);
        if (!waited) {
            myAddCancelled = true;
            return nullptr;
        }
        saved = done->load();
    }
    KpAbstractProduct* product = productID.isEmpty()
                                     ? catalogue()->findKnownProduct(productName)
                                     : catalogue()->findProductByID(productID);
    if (!product)
        return nullptr;
    if (KpConfig::hasInstance() && !product->hasProductLine(KpConfig::instance()->productLine()))
        return nullptr;
    if (!saved)
        return nullptr;

    int position = row == -1 ? myOrderItems.size() : row + 1;
    position = qBound(0, position, int(myOrderItems.size()));
    if (notify)
        beginInsertRows(QModelIndex(), position, position);
    // The line is the chosen product before the views hear of it: they paint it, and the
    // notice of a mixed order may hold the event loop, before the caller gets it back.
    KpOrderItem* item = new KpOrderItem(image, productName, crop, aspectRatio, amount, add2WebAlbum,
                                        product->productID());
    myOrderItems.insert(position, item);
    connectItem(item);
    if (notify)
        endInsertRows();
    // Told once the views know the row.
    emit orderImageAdded(this, item, row);
    if (notify)
        update();
    return item;
}

KpOrderItem* KpOrder::duplicateItem(KpOrderItem* item, int row)
{
    if (!item || !myOrderItems.contains(item))
        return nullptr;
    const KpCropRect crop = item->cropRect();
    // A copy is a new line: of a product the lab no longer sells it is the product of its name
    // that the lab sells (the customer hears which), or none, with a box that names it.
    KpAbstractProduct* const listed = item->productObject();
    if (!listed) {
        showInvalidProductDialog(item->product().isEmpty() ? item->productID() : item->product());
        return nullptr;
    }
    KpAbstractProduct* const product = productForLine(listed);
    if (!product)
        return nullptr;
    // A product's design is copied before the line is added: a copy the disc did not take
    // whole adds no line, and one box says what to do.
    std::unique_ptr<KpCPRContainer> design;
    if (item->container()) {
        design = std::make_unique<KpCPRContainer>(item->container());
        if (!design->isValid()) {
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Critical,
                KpTR::TRANSLATE(tr("Product not copied."), tr("@Produkt nicht kopiert.")),
                KpTR::TRANSLATE(
                    tr("<qt>The product could not be copied: there is not enough free disc space "
                       "in the data folder, or its files could not be written. No line was added; "
                       "the shopping cart is unchanged. Please free some disc space and copy the "
                       "product again.</qt>"),
                    tr("@<qt>Das Produkt konnte nicht kopiert werden: Im Datenverzeichnis ist "
                       "nicht genug Speicherplatz frei, oder seine Dateien konnten nicht "
                       "geschrieben werden. Es wurde keine Position hinzugefügt; der Warenkorb ist "
                       "unverändert. Bitte schaffen Sie Speicherplatz und kopieren Sie das Produkt "
                       "erneut.</qt>")),
                QMessageBox::Ok, QMessageBox::Ok);
            return nullptr;
        }
    }
    KpOrderItem* copy = addImage(true, item->image(), item->product(), crop, item->aspectRatio(),
                                 item->amount(), false, row, product->productID());
    if (!copy) {
        if (design)
            design->remove();
        return nullptr;
    }
    copy->setCropRect(crop);
    if (design)
        copy->setContainer(design->filename());
    copy->setProductID(product->productID());
    // The product ID may fit the crop to the ratio again: the copy keeps the source's crop.
    if (copy->cropRect() != crop)
        copy->setCropRect(crop);
    return copy;
}

KpOrderItem* KpOrder::duplicateItem(int row)
{
    if (row < 0 || row >= myOrderItems.size())
        return nullptr;
    return duplicateItem(myOrderItems.at(row), row);
}

KpOrderItem* KpOrder::addComplexProduct(KpAbstractProduct* product, KpCPRContainer* container,
                                        bool removeIfLeft,
                                        KpPLUGIN::KpNewComplexProductParameter& parameter,
                                        bool edit)
{
    // Asked for by ID (a saved product, the core API, a portal button) as by name: the product
    // the lab sells, or a refusal before any editor opens.  Which product the cart takes in its
    // place is told only once the cart lets it in.
    KpAbstractProduct* const asked = product;
    product = productForLine(asked, true);
    if (!product) {
        productForLine(asked);
        return nullptr;
    }
    const QString name = product->name();
    if (!validProducts().contains(name)) {
        showInvalidProductDialog(name);
        return nullptr;
    }
    if (product != asked)
        productForLine(asked);
    // A product of the editor keeps its design in a working folder of its own: where none can
    // be made (a data folder that cannot be written, a full disc), the customer is told what
    // to do, and no line is added and no editor opened (its files would have no place).
    std::unique_ptr<KpCPRContainer> fresh;
    if (!container && !product->pluginName().isEmpty())
        fresh = std::make_unique<KpCPRContainer>();
    KpCPRContainer* own = container ? container : fresh.get();
    if (own && !own->isValid()) {
        KpCPRContainer::tellFolderNotMade();
        return nullptr;
    }
    KpOrderItem* item = addImage(true, KpImagePtr(), name, KpCropRect(), nullptr, 1, false, -1,
                                 product->productID());
    if (!item) {
        if (fresh)
            fresh->remove();
        return nullptr;
    }
    // A product folder the line cannot take by its name (one a client named, opened through the
    // core API) comes in as a copy of its own: the line holds that design, never a new empty
    // product, and the client's folder stays as it is.
    if (own && !item->setContainer(own->filename()) && container
        && !(container->isValid() && item->copyFromContainer(container))) {
        removeImageWrapper(item, true);
        return nullptr;
    }
    item->setProductID(product->productID());

    if (product->pluginName().isEmpty())
        return item;
    parameter.addToExisting = container != nullptr;
    if (!parameter.archiveName.isEmpty() && item->container())
        item->container()->rename(parameter.archiveName);
    if (!edit)
        return item;
    KpProductPluginMode* mode = KpProductPluginMode::instance();
    const bool opened = mode->editOrderItem(item, &parameter);
    mode->setFreshlyCreated(removeIfLeft);
    if (!opened) {
        mode->setFreshlyCreated(false);
        // The line was announced to the views: take it away the same way.
        removeImageWrapper(item, true);
        return nullptr;
    }
    return item;
}

KpOrderItem* KpOrder::addContainer(const QString& path)
{
    bool cancelled = false;
    std::unique_ptr<KpCPRContainer> loaded(KpCPRContainer::load(cancelled, path));
    if (!loaded)
        return nullptr;
    KpAbstractProduct* product = catalogue()->findProductByID(loaded->productID());
    // The saved product becomes a line as any other product of the editor does (the product the
    // lab sells, one that goes with the cart), without opening the editor.
    KpPLUGIN::KpNewComplexProductParameter parameter;
    KpOrderItem* item = product ? addComplexProduct(product, loaded.get(), false, parameter, false)
                                : nullptr;
    // A working folder no line took is not left behind.
    if (!item)
        loaded->remove();
    return item;
}

void KpOrder::editItem(int row)
{
    if (row < 0 || row >= myOrderItems.size())
        return;
    KpOrderItem* item = myOrderItems.at(row);
    KpAbstractProduct* product = item->productObject();
    // A product of the editor the lab no longer sells opens only as the product of its name it
    // sells: the customer is asked to move the line there first, with its design.
    if (product && !product->pluginName().isEmpty() && !item->isOffered()) {
        KpAbstractProduct* sold = productForLine(product, true);
        if (!sold) {
            productForLine(product);
            return;
        }
        KpProductList* list = catalogue();
        QString from = list->fullProductName(product->productID());
        QString to = list->fullProductName(sold->productID());
        if (from == to) {
            from += QStringLiteral(" (%1)").arg(product->productID());
            to += QStringLiteral(" (%1)").arg(sold->productID());
        }
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Question, KpTR::TRANSLATE(tr("Product no longer sold."), tr("@Produkt nicht mehr erhältlich.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("<qt>The lab no longer sells \"%1\". Move this line to \"%2\", the product of "
                                   "that name the lab sells? The design is kept.</qt>"),
                                tr("@<qt>Das Labor verkauft \"%1\" nicht mehr. Soll diese Position zu \"%2\" "
                                   "wechseln, dem Produkt dieses Namens, das das Labor verkauft? Die Gestaltung "
                                   "bleibt erhalten.</qt>")),
                from, to),
            QMessageBox::NoButton, QMessageBox::NoButton);
        // The customer's own click asks this: in server mode too it waits for the answer.
        box.setAskedInServerMode(true);
        QPushButton* move = box.addButton(KpTR::TRANSLATE(tr("Move"), tr("@Wechseln")), QMessageBox::AcceptRole);
        box.addButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), QMessageBox::RejectRole);
        box.setDefaultButton(move);
        box.exec();
        if (box.clickedButton() != move || !myOrderItems.contains(item))
            return;
        item->setProductID(sold->productID());
        const int at = myOrderItems.indexOf(item);
        emit dataChanged(index(at), index(at));
        product = sold;
    }
    if (product && !product->pluginName().isEmpty()) {
        KpProductPluginMode* mode = KpProductPluginMode::instance();
        mode->editOrderItem(item, nullptr);
        mode->setFreshlyCreated(false);
        return;
    }
    if (!mainApplicationWindow) {
        qWarning() << "KpOrder::editItem --- WARNING: no main window, the picture editor is not "
                      "available.";
        return;
    }
    QDialog* dialog = mainApplicationWindow->imageEditorDialog();
    if (!dialog)
        return;
    if (auto* editor = qobject_cast<KpImageEditorDialog*>(dialog)) {
        // The editor's canvas knows how the saved picture came from the line's.
        connect(editor, qOverload<int, KpImagePtr>(&KpImageEditorDialog::imageChanged), this,
                [this, editor](int r, KpImagePtr picture) {
                    KpCanvas* canvas = editor->canvas();
                    setEditedImage(r, picture, canvas ? canvas->pictureMapping()
                                                      : std::optional<QTransform>());
                });
    } else {
        connect(dialog, SIGNAL(imageChanged(int,KpImagePtr)), this,
                SLOT(setImageResetCropRect(int,KpImagePtr)));
    }
    QMetaObject::invokeMethod(dialog, "workOnImage", Q_ARG(KpImagePtr, item->image()));
    QMetaObject::invokeMethod(dialog, "setReferingRow", Q_ARG(int, row));
    dialog->exec();
    disconnect(dialog, nullptr, this, nullptr);
}

void KpOrder::removeImage(KpOrderItem* item, bool update)
{
    if (!item)
        return;
    dropItem(item);
    if (update)
        productChanged();
}

void KpOrder::removeImageWrapper(KpOrderItem* item, bool update)
{
    const int row = myOrderItems.indexOf(item);
    if (row < 0) {
        qWarning() << "KpOrder::removeImageWrapper --- WARNING: the line is not in the cart.";
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    removeImage(item, false);
    endRemoveRows();
    if (update)
        productChanged();
}

bool KpOrder::allLinesMayGo()
{
    return editingEndsFor(myOrderItems);
}

bool KpOrder::editingEndsFor(const QList<KpOrderItem*>& lines)
{
    KpOrderItem* edited = KpProductPluginMode::instance()->editedLine();
    if (!edited || !lines.contains(edited))
        return true;
    return KpPlugin::endEdit(true);
}

void KpOrder::removeAllOrderItems(bool notify)
{
    if (!allLinesMayGo())
        return;
    const bool hasLines = !myOrderItems.isEmpty();
    // Without notification the lines still must not vanish behind the views' backs.
    if (hasLines) {
        if (notify)
            beginRemoveRows(QModelIndex(), 0, myOrderItems.size() - 1);
        else
            beginResetModel();
    }
    const QList<KpOrderItem*> gone = myOrderItems;
    for (KpOrderItem* item : gone)
        dropItem(item);
    myNeedsSave = false;
    if (hasLines) {
        if (notify)
            endRemoveRows();
        else
            endResetModel();
    }
    // productChanged() ends with update(): the counts and the current-cart file follow.
    productChanged();
}

void KpOrder::removeSelectedOrderItems(QModelIndexList indexes)
{
    QList<KpOrderItem*> chosen;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && i.row() >= 0 && i.row() < myOrderItems.size()
            && !chosen.contains(myOrderItems.at(i.row())))
            chosen << myOrderItems.at(i.row());
    if (chosen.isEmpty() || !editingEndsFor(chosen))
        return;
    // The rows are taken after the editing ended: a new product it did not keep has left the
    // cart already.
    QList<int> rows;
    for (KpOrderItem* item : std::as_const(chosen))
        if (myOrderItems.contains(item))
            rows << myOrderItems.indexOf(item);
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // From the last row up, so that every announced row is the row that goes.
    for (int row : std::as_const(rows)) {
        beginRemoveRows(QModelIndex(), row, row);
        removeImage(myOrderItems.at(row), false);
        endRemoveRows();
    }
    productChanged();
}

// ---- per row -----------------------------------------------------------------------------------

KpImagePtr KpOrder::image(int row) const
{
    if (row < 0 || row >= myOrderItems.size())
        return KpImagePtr();
    return myOrderItems.at(row)->image();
}

void KpOrder::setImage(int row, KpImagePtr picture)
{
    if (row < 0 || row >= myOrderItems.size() || !picture)
        return;
    myOrderItems.at(row)->setImage(picture);
    emit dataChanged(index(row), index(row));
}

void KpOrder::setImageResetCropRect(int row, KpImagePtr picture)
{
    if (row < 0 || row >= myOrderItems.size() || !picture)
        return;
    myOrderItems.at(row)->setImage(picture);
    myOrderItems.at(row)->resetCropRect(true);
    emit dataChanged(index(row), index(row));
}

void KpOrder::setEditedImage(int row, KpImagePtr picture, const std::optional<QTransform>& mapping)
{
    if (row < 0 || row >= myOrderItems.size() || !picture)
        return;
    KpOrderItem* item = myOrderItems.at(row);
    const KpImagePtr old = item->image();
    const KpCropRect crop = item->cropRect();
    std::optional<QRect> kept;
    if (mapping && old && crop.isSet()) {
        // The editor works on the picture upright, the map starts there; the line's part is
        // kept in the file's own pixels, of the old picture and of the new one alike.
        const QSize oldSize(old->width(), old->height());
        const unsigned int oldTurn = old->exifOrientation();
        const QSize oldUpright = KpImage::uprightSize(oldSize, oldTurn);
        // The map must carry the whole old picture onto the new one: then the part the
        // customer chose is the same part of the new picture.
        const QRectF whole = mapping->mapRect(QRectF(QPointF(0, 0), QSizeF(oldUpright)));
        const QSize newSize(picture->width(), picture->height());
        const unsigned int newTurn = picture->exifOrientation();
        const QSize newUpright = KpImage::uprightSize(newSize, newTurn);
        const QRect moved = mapping->mapRect(QRectF(KpImage::uprightRect(crop.rect, oldSize, oldTurn))).toRect();
        const bool quarterTurn = qFuzzyIsNull(mapping->m11());
        KpAspectRatio* ratio = item->aspectRatio();
        // A product printed in one orientation only cannot take a part turned on its side.
        const bool turnable = !quarterTurn || !ratio || !ratio->isFixedRatio();
        if (whole == QRectF(QPointF(0, 0), QSizeF(newUpright)) && turnable
            && QRect(QPoint(0, 0), newUpright).contains(moved))
            kept = KpImage::rawRect(moved, newSize, newTurn);
    }
    item->setImage(picture);
    if (kept)
        item->setCropRect(KpCropRect(*kept));
    else
        item->resetCropRect(true);
    emit dataChanged(index(row), index(row));
}

const KpCropRect* KpOrder::cropRect(int row) const
{
    if (row < 0 || row >= myOrderItems.size())
        return nullptr;
    const KpCropRect& crop = myOrderItems.at(row)->cropRect();
    return crop.isSet() ? &crop : nullptr;
}

const KpCropRect* KpOrder::cropRect(const QModelIndex& i) const
{
    return i.isValid() ? cropRect(i.row()) : nullptr;
}

void KpOrder::setCropRect(int row, const KpCropRect& crop)
{
    if (row < 0 || row >= myOrderItems.size())
        return;
    myOrderItems.at(row)->setCropRect(crop);
    emit dataChanged(index(row), index(row));
}

KpAspectRatio* KpOrder::aspectRatio(int row) const
{
    if (row < 0 || row >= myOrderItems.size())
        return nullptr;
    return myOrderItems.at(row)->aspectRatio();
}

void KpOrder::setAspectRatio(int row, KpAspectRatio* ratio)
{
    if (row < 0 || row >= myOrderItems.size())
        return;
    myOrderItems.at(row)->setAspectRatio(ratio);
}

QPixmap KpOrder::thumbnail(const QModelIndex& i) const
{
    if (!i.isValid() || i.row() >= myOrderItems.size())
        return QPixmap();
    return myOrderItems.at(i.row())->pixmap();
}

// ---- queries -----------------------------------------------------------------------------------

bool KpOrder::needsSave() const
{
    return !myOrderItems.isEmpty();
}

QList<KpImagePtr>* KpOrder::images() const
{
    QList<KpImagePtr>* result = new QList<KpImagePtr>();
    QSet<const KpImage*> seen;
    for (const KpOrderItem* item : myOrderItems) {
        const KpImagePtr picture = item->image();
        if (!picture || seen.contains(picture.get()))
            continue;
        seen.insert(picture.get());
        result->append(picture);
    }
    return result;
}

int KpOrder::totalPictures() const
{
    std::unique_ptr<QList<KpImagePtr>> pictures(images());
    return pictures->size();
}

QStringList KpOrder::cprNames() const
{
    QStringList names;
    for (const KpOrderItem* item : myOrderItems)
        if (item->container())
            names << item->container()->filename();
    return names;
}

QList<KpOrderItem*> KpOrder::unfinishedItems() const
{
    QList<KpOrderItem*> result;
    for (KpOrderItem* item : myOrderItems)
        if (!item->isComplete())
            result << item;
    return result;
}

int KpOrder::numberOfLowQualityPrints() const
{
    int count = 0;
    for (const KpOrderItem* item : myOrderItems)
        if (item->hasWarnings())
            ++count;
    return count;
}

int KpOrder::totalPrints() const
{
    int sum = 0;
    for (const KpOrderItem* item : myOrderItems)
        sum += item->amount();
    return sum;
}

double KpOrder::diskSpace() const
{
    double sum = 0.0;
    for (const KpOrderItem* item : myOrderItems)
        sum += item->diskSpace();
    return sum;
}

KpOrderItem* KpOrder::findOrderItem(const QString& productName,
                                    const QList<KpOrderItem*>& list) const
{
    for (KpOrderItem* item : list)
        if (item->product() == productName)
            return item;
    return nullptr;
}

// ---- allowed products --------------------------------------------------------------------------

void KpOrder::recalcValidProducts()
{
    QStringList names;
    for (const KpOrderItem* item : std::as_const(myOrderItems))
        if (!names.contains(item->product()))
            names << item->product();
    myValidProducts = KpGroupSetList::instance()->validProducts(&names);
    myValidProductsKnown = true;
    myValidProductsGeneration = KpProductList::offerGeneration();

    // The chosen default, while it goes with the cart's products; else the one already set for
    // the cart, or the product of the first line that is a candidate.
    KpProductList* list = catalogue();
    if (myValidProducts.contains(list->chosenDefaultProduct())) {
        list->setCartDefaultProduct(QString());
        return;
    }
    if (myValidProducts.contains(list->defaultProduct()))
        return;
    QStringList candidates;
    for (const QString& name : std::as_const(myValidProducts))
        if (list->productNames().contains(name))
            candidates << name;
    if (candidates.isEmpty())
        return;
    QString chosen = candidates.first();
    for (const QString& name : std::as_const(names)) {
        if (candidates.contains(name)) {
            chosen = name;
            break;
        }
    }
    list->setCartDefaultProduct(chosen);
}

QStringList KpOrder::validProducts()
{
    // Found again whenever the offer changed since: a price list taken over at a login, an
    // update, a re-order or the start, another product line, group sets read anew.  This cart
    // may have been set aside meanwhile (a re-order's) or made before the catalogue was read.
    if (!myValidProductsKnown || myValidProductsGeneration != KpProductList::offerGeneration())
        recalcValidProducts();
    return myValidProducts;
}

QStringList KpOrder::validProductsWithoutRows(const QSet<int>& rows) const
{
    QStringList names;
    for (int row = 0; row < myOrderItems.size(); ++row) {
        if (rows.contains(row))
            continue;
        const QString name = myOrderItems.at(row)->product();
        if (!names.contains(name))
            names << name;
    }
    return KpGroupSetList::instance()->validProducts(&names);
}

QList<KpOrderItem*> KpOrder::linesNoLongerOffered() const
{
    QList<KpOrderItem*> lines;
    for (KpOrderItem* item : myOrderItems)
        if (item && !item->isOffered())
            lines << item;
    return lines;
}

void KpOrder::productChanged()
{
    recalcValidProducts();
    update();
}

void KpOrder::showInvalidProductDialog(const QString& productName)
{
    // A product the price list does not offer at all is refused for that reason, not as one
    // that does not go with the others (the cart may be empty).
    if (KpProductList::hasInstance() && !catalogue()->offers(productName)) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Product not offered."), tr("@Produkt nicht angeboten.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("<qt>The lab's current price list does not offer the product \"%1\". "
                                   "Please choose another product.</qt>"),
                                tr("@<qt>Die aktuelle Preisliste des Labors bietet das Produkt \"%1\" "
                                   "nicht an. Bitte wählen Sie ein anderes Produkt.</qt>")),
                productName),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // A product no combination of the lab holds goes with nothing, also into an empty cart: the
    // reason is that, not the cart's products.
    const KpPLUGIN::KpMessageText text = KpPLUGIN::KpMessageText::fill(
        KpGroupSetList::instance()->inNoCombination(productName)
            ? KpTR::TRANSLATE(tr("<qt>The product \"%1\" cannot be ordered: the lab accepts \"%1\" in none of "
                                 "the product combinations it takes orders for. Please choose another "
                                 "product.</qt>"),
                              tr("@<qt>Das Produkt \"%1\" kann nicht bestellt werden: Das Labor nimmt \"%1\" in "
                                 "keiner der Produktzusammenstellungen an, die es bestellen lässt. Bitte "
                                 "wählen Sie ein anderes Produkt.</qt>"))
            : KpTR::TRANSLATE(
                  tr("<qt>You cannot combine the product \"%1\" with the other products in the shopping "
                     "cart.</qt>"),
                  tr("@<qt>Sie können das Produkt \"%1\" nicht zusammen mit den anderen Produkten im "
                     "Warenkorb bestellen.</qt>")),
        productName);
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                   KpTR::TRANSLATE(tr("Invalid Product."), tr("Ungültiges Produkt")),
                                   text, QMessageBox::Ok, QMessageBox::Ok);
}

void KpOrder::tellProductTakenInstead(const KpAbstractProduct* product)
{
    if (!product || !KpProductList::hasInstance())
        return;
    // Only a product the name chooses, and only when the lab sells no variant of the name with
    // the current values (a line the customer gave other values keeps them without a word).
    const QString unmet = catalogue()->unmetGlobalValues(product);
    if (unmet.isEmpty() || catalogue()->offeredProductForName(product->name()) != product)
        return;
    if (myToldTakenInsteadGeneration != KpProductList::offerGeneration()) {
        myToldTakenInstead.clear();
        myToldTakenInsteadGeneration = KpProductList::offerGeneration();
    }
    const QString key = product->productID() + QLatin1Char('\n') + unmet;
    if (myToldTakenInstead.contains(key))
        return;
    myToldTakenInstead.insert(key);
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Information,
        KpTR::TRANSLATE(tr("Product chosen."), tr("@Produkt gewählt.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>The lab no longer offers \"%1\" with %2. The shopping cart takes "
                               "\"%3\" instead, which the lab offers.</qt>"),
                            tr("@<qt>Das Labor bietet \"%1\" mit %2 nicht mehr an. Der Warenkorb nimmt "
                               "stattdessen \"%3\", das das Labor anbietet.</qt>")),
            product->name(), unmet, catalogue()->fullProductName(product->productID())),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpOrder::tellDefaultSetByTheCart(const QString& taken, const QString& chosen, bool cartWasEmpty)
{
    // In an empty cart every product of every combination the lab accepts may be ordered: a
    // default moved there is in none of them, and no product in the cart keeps it out.
    const QString why =
        (cartWasEmpty || KpGroupSetList::instance()->inNoCombination(chosen))
            ? KpTR::TRANSLATE(tr("<qt>The pictures were added as \"%1\", not as your default product \"%2\": "
                                 "the lab accepts \"%2\" in none of the product combinations it takes "
                                 "orders for. New pictures are added as \"%1\"; you can choose another "
                                 "default product in the preferences.</qt>"),
                              tr("@<qt>Die Bilder wurden als \"%1\" hinzugefügt, nicht als Ihr "
                                 "Standardprodukt \"%2\": Das Labor nimmt \"%2\" in keiner der "
                                 "Produktzusammenstellungen an, die es bestellen lässt. Neue Bilder werden "
                                 "als \"%1\" hinzugefügt; ein anderes Standardprodukt können Sie in den "
                                 "Einstellungen wählen.</qt>"))
            : KpTR::TRANSLATE(tr("<qt>The pictures were added as \"%1\", not as your default product \"%2\": "
                                 "the lab does not let \"%2\" be ordered together with the products in your "
                                 "shopping cart. To order pictures as \"%2\", order or remove those products "
                                 "first; until then new pictures are added as \"%1\".</qt>"),
                              tr("@<qt>Die Bilder wurden als \"%1\" hinzugefügt, nicht als Ihr Standardprodukt "
                                 "\"%2\": Das Labor lässt \"%2\" nicht zusammen mit den Produkten in Ihrem "
                                 "Warenkorb bestellen. Um Bilder als \"%2\" zu bestellen, bestellen oder "
                                 "entfernen Sie diese Produkte zuerst; bis dahin werden neue Bilder als \"%1\" "
                                 "hinzugefügt.</qt>"));
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Information,
        KpTR::TRANSLATE(tr("Product of the added pictures."), tr("@Produkt der hinzugefügten Bilder.")),
        KpPLUGIN::KpMessageText::fill(why, taken, chosen), QMessageBox::Ok, QMessageBox::Ok);
}

void KpOrder::update()
{
    if (myShopWideValuesWait == 0)
        keepShopWideValuesSold();
    // The views read the totals when the counts change: the pricing mode (unmixed or mixed)
    // must already be that of the lines there are now.
    recalcIsGenuine();
    emit countImagesChanged();
    if (!isLoading())
        saveCurrentCart();
}

bool KpOrder::writeCurrentCart()
{
    const bool saved = save(QString());
    if (saved) {
        myCartNotSaved = false;
        myCartNotSavedTold = false;
        return true;
    }
    if (!lastSaveNotWritten())
        return true;
    // An emptied cart needs no room: without its file the next start finds it empty, as it is
    // now (lines a start left out and could not keep yet stay in the file).
    if (myOrderItems.isEmpty() && pendingLeftOutCart().isEmpty()) {
        const QString folder = KpConfig::instance()->orderDirectory();
        removeCurrent();
        if (!folder.isEmpty() && !QFileInfo::exists(QDir(folder).absoluteFilePath(currentOrderName()))) {
            myCartNotSaved = false;
            myCartNotSavedTold = false;
            return true;
        }
    }
    myCartNotSaved = true;
    return false;
}

namespace {

// The editions that empty the cart at a regular quit: their boxes promise nothing of the cart
// for the next start.
bool cartEmptiedAtQuit()
{
    KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
    return factory && factory->emptyOrderOnRegularQuit();
}

} // namespace

void KpOrder::saveCurrentCart()
{
    // The lines shown would be missing at the next start: the customer is told what to do,
    // once until the file can be written again.
    if (writeCurrentCart() || myCartNotSavedTold)
        return;
    myCartNotSavedTold = true;
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("Shopping cart not saved."), tr("@Warenkorb nicht gespeichert.")),
        KpPLUGIN::KpMessageText::fill(
            cartEmptiedAtQuit() ?
            KpTR::TRANSLATE(tr("<qt>The shopping cart could not be saved: there is not enough free disc "
                               "space in the data folder %1, or its file could not be written. The lines "
                               "shown stay in the shopping cart while the program runs; when the program "
                               "ends, the shopping cart is emptied. Please free some disc space; the "
                               "shopping cart is saved again with its next change.</qt>"),
                            tr("@<qt>Der Warenkorb konnte nicht gespeichert werden: Im Datenverzeichnis "
                               "%1 ist nicht genug Speicherplatz frei, oder seine Datei konnte nicht "
                               "geschrieben werden. Die angezeigten Positionen bleiben im Warenkorb, "
                               "solange das Programm läuft; beim Beenden des Programms wird der Warenkorb "
                               "geleert. Bitte schaffen Sie Speicherplatz; der Warenkorb wird bei seiner "
                               "nächsten Änderung erneut gespeichert.</qt>")) :
            KpTR::TRANSLATE(tr("<qt>The shopping cart could not be saved: there is not enough free disc "
                               "space in the data folder %1, or its file could not be written. The lines "
                               "shown stay in the shopping cart while the program runs, but the next "
                               "start finds the shopping cart as it was last saved. Please free some "
                               "disc space; the shopping cart is saved again with its next change and "
                               "when the program ends.</qt>"),
                            tr("@<qt>Der Warenkorb konnte nicht gespeichert werden: Im Datenverzeichnis "
                               "%1 ist nicht genug Speicherplatz frei, oder seine Datei konnte nicht "
                               "geschrieben werden. Die angezeigten Positionen bleiben im Warenkorb, "
                               "solange das Programm läuft; der nächste Start findet den Warenkorb "
                               "aber so, wie er zuletzt gespeichert wurde. Bitte schaffen Sie "
                               "Speicherplatz; der Warenkorb wird bei seiner nächsten Änderung und beim "
                               "Beenden des Programms erneut gespeichert.</qt>")),
            QDir::toNativeSeparators(QFileInfo(KpConfig::instance()->orderDirectory()).absolutePath())),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpOrder::saveAgainWhenNotSaved()
{
    if (myCartNotSaved && !isLoading())
        saveCurrentCart();
}

// The box of a quit whose last writing failed: "Try again" (the default, and the answer to
// Escape where the program cannot stay), the way out named by endLabel, and Cancel where the
// program may stay.
KpOrder::QuitBoxAnswer KpOrder::askBeforeLeaving(bool mayStay, const KpPLUGIN::KpMessageText& text, const QString& endLabel)
{
    KpPLUGIN::KpMessageBox box(QMessageBox::Critical,
                               KpTR::TRANSLATE(tr("Shopping cart not saved."), tr("@Warenkorb nicht gespeichert.")),
                               text, mayStay ? QMessageBox::Cancel : QMessageBox::NoButton, QMessageBox::NoButton);
    QPushButton* again =
        box.addButton(KpTR::TRANSLATE(tr("Try again"), tr("@Erneut versuchen")), QMessageBox::AcceptRole);
    QPushButton* end = box.addButton(endLabel, QMessageBox::DestructiveRole);
    box.setDefaultButton(again);
    if (!mayStay)
        box.setEscapeButton(again);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == again)
        return QuitBoxAnswer::TryAgain;
    if (mayStay && clicked && clicked != end)
        return QuitBoxAnswer::Stay;
    return QuitBoxAnswer::End;
}

bool KpOrder::saveBeforeLeaving(bool mayStay)
{
    while (myCartNotSaved && !isLoading()) {
        if (writeCurrentCart())
            return true;
        // The data folder the cart is written to: the one this run uses, also when a new one
        // was chosen for the next start already.
        const QString folder = QFileInfo(KpConfig::instance()->orderDirectory()).absolutePath();
        const QuitBoxAnswer answer = askBeforeLeaving(
            mayStay,
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(
                    tr("<qt>The shopping cart could not be saved before the program ends: there is "
                       "still not enough free disc space in the data folder %1, or its file could "
                       "not be written. If the program ends now, the next start finds the shopping "
                       "cart as it was last saved, and the last changes to it are lost.<br><br>"
                       "Please free some disc space on that drive (for example by deleting files "
                       "you no longer need and emptying the waste basket) and click \"Try again\", "
                       "or end the program without the last changes.</qt>"),
                    tr("@<qt>Der Warenkorb konnte vor dem Beenden des Programms nicht gespeichert "
                       "werden: Im Datenverzeichnis %1 ist noch immer nicht genug Speicherplatz "
                       "frei, oder seine Datei konnte nicht geschrieben werden. Wenn das Programm "
                       "jetzt endet, findet der nächste Start den Warenkorb so, wie er zuletzt "
                       "gespeichert wurde, und die letzten Änderungen daran gehen verloren.<br><br>"
                       "Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht "
                       "mehr benötigte Dateien löschen und den Papierkorb leeren), und klicken Sie "
                       "auf \"Erneut versuchen\", oder beenden Sie das Programm ohne die letzten "
                       "Änderungen.</qt>")),
                QDir::toNativeSeparators(QDir(folder).absolutePath())),
            KpTR::TRANSLATE(tr("End without saving"), tr("@Ohne Speichern beenden")));
        if (answer == QuitBoxAnswer::TryAgain)
            continue;
        if (answer == QuitBoxAnswer::Stay)
            return false;
        // Ended on purpose, or in server mode with nobody to answer: the program goes, and
        // its last steps do not ask again.
        qWarning() << "KpOrder::saveBeforeLeaving --- WARNING: the shopping cart could not be "
                      "saved; the program ends without its last changes.";
        myCartNotSaved = false;
        return true;
    }
    return true;
}

bool KpOrder::keepLeftOutBeforeLeaving(bool mayStay)
{
    while (!keepLeftOutLines()) {
        const QString folder = QFileInfo(KpConfig::instance()->orderDirectory()).absolutePath();
        const QuitBoxAnswer answer = askBeforeLeaving(
            mayStay,
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(
                    tr("<qt>The lines left out at the start could not be kept as the saved order "
                       "\"%1\" before the program ends: there is still not enough free disc space in "
                       "the data folder %2, or the file could not be written. If the program ends "
                       "now, the shopping cart is not emptied: the next start finds it again and "
                       "keeps these lines then.<br><br>Please free some disc space on that drive (for "
                       "example by deleting files you no longer need and emptying the waste basket) "
                       "and click \"Try again\", or end the program now.</qt>"),
                    tr("@<qt>Die beim Start nicht geladenen Positionen konnten vor dem Beenden des "
                       "Programms nicht als gespeicherter Auftrag \"%1\" aufbewahrt werden: Im "
                       "Datenverzeichnis %2 ist noch immer nicht genug Speicherplatz frei, oder die "
                       "Datei konnte nicht geschrieben werden. Wenn das Programm jetzt endet, wird der "
                       "Warenkorb nicht geleert: Der nächste Start findet ihn wieder und bewahrt diese "
                       "Positionen dann auf.<br><br>Bitte schaffen Sie auf diesem Laufwerk Platz (zum "
                       "Beispiel, indem Sie nicht mehr benötigte Dateien löschen und den Papierkorb "
                       "leeren), und klicken Sie auf \"Erneut versuchen\", oder beenden Sie das "
                       "Programm jetzt.</qt>")),
                QStringList{ pendingLeftOutCart(), QDir::toNativeSeparators(QDir(folder).absolutePath()) }),
            KpTR::TRANSLATE(tr("End program"), tr("@Programm beenden")));
        if (answer == QuitBoxAnswer::TryAgain)
            continue;
        if (answer == QuitBoxAnswer::Stay)
            return false;
        qWarning() << "KpOrder::keepLeftOutBeforeLeaving --- WARNING: the lines left out could not be "
                      "kept; the shopping cart file stays for the next start.";
        return true;
    }
    return true;
}

bool KpOrder::editFirstUnfinishedItem()
{
    int row = -1;
    for (int i = 0; i < myOrderItems.size(); ++i) {
        if (!myOrderItems.at(i)->isComplete()) {
            row = i;
            break;
        }
    }
    if (row < 0)
        return false;
    KpPLUGIN::KpMessageBox box(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("You have an incomplete item in the shopping cart."),
                        tr("@Sie haben ein unfertiges Produkt im Warenkorb.")),
        KpTR::TRANSLATE(tr("At least one of the products does not seem to be completed."),
                        tr("@Mindestens eines der zu bestellenden Produkte ist anscheindend noch "
                           "nicht fertig gestellt.")),
        QMessageBox::Cancel, QMessageBox::NoButton);
    QAbstractButton* editButton =
        box.addButton(KpTR::TRANSLATE(tr("Edit Product"), tr("@Produkt bearbeiten")),
                      QMessageBox::DestructiveRole);
    QPushButton* goOn =
        box.addButton(KpTR::TRANSLATE(tr("Continue Ordering"), tr("@Bestellung fortsetzen")),
                      QMessageBox::AcceptRole);
    box.setDefaultButton(goOn);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == editButton) {
        KpLumoraController::instance()->changeToMainWindow();
        editItem(row);
    }
    return !(clicked && clicked == goOn);
}

// ---- totals, VAT and shipping ------------------------------------------------------------------

double KpOrder::containedVAT(double gross, int rate)
{
    return gross * rate / (rate + 10000.0);
}

bool KpOrder::isSingleFormat() const
{
    // Only the lines the lab sells are priced: a line no longer offered makes no order mixed.
    const bool offerKnown = KpProductList::hasInstance();
    QString first;
    bool seen = false;
    for (const KpOrderItem* item : myOrderItems) {
        if (offerKnown && !item->isOffered())
            continue;
        if (!seen) {
            first = item->format();
            seen = true;
        } else if (item->format() != first) {
            return false;
        }
    }
    return true;
}

bool KpOrder::recalcIsGenuine()
{
    const bool genuine = isSingleFormat();
    if (genuine != myGenuine) {
        myGenuine = genuine;
        emit isGenuineChanged(genuine);
    }
    return myGenuine;
}

void KpOrder::realizeTheNewPriceList()
{
    recalcIsGenuine();
    emit priceListChanged();
    if (!myOrderItems.isEmpty())
        emit dataChanged(index(0), index(myOrderItems.size() - 1));
}

int KpOrder::totalPrice(bool) const
{
    int sum = 0;
    for (const KpOrderItem* item : myOrderItems) {
        const int price = item->price(myGenuine);
        // A product the catalogue does not know has no price, and one it no longer offers is
        // shown without one: neither adds anything.
        if (price < 0 || !item->isOffered())
            continue;
        sum += price * item->amount();
    }
    return sum - totalRebate();
}

namespace {
QMap<QString, int> quantitiesByProductID(const QList<KpOrderItem*>& items)
{
    // Lines the catalogue no longer offers count for no price, so for no rebate either.
    QMap<QString, int> quantities;
    for (const KpOrderItem* item : items)
        if (item->isOffered())
            quantities[item->productID()] += item->amount();
    return quantities;
}
} // namespace

int KpOrder::totalRebate() const
{
    int rebate = 0;
    const QMap<QString, int> quantities = quantitiesByProductID(myOrderItems);
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
        const KpAbstractProduct* product = catalogue()->findProductByID(it.key());
        if (product)
            rebate += product->rebate(myGenuine, it.value());
    }
    return rebate + myTotalRebate;
}

double KpOrder::totalRebateVAT() const
{
    // Grouped as the rebate itself: per product ID, each with its own rate.
    double vat = 0.0;
    const QMap<QString, int> quantities = quantitiesByProductID(myOrderItems);
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
        const KpAbstractProduct* product = catalogue()->findProductByID(it.key());
        if (product)
            vat += containedVAT(product->rebate(myGenuine, it.value()), product->vatpercent());
    }
    return vat + myTotalRebateVAT;
}

double KpOrder::totalVATPrice() const
{
    double vat = 0.0;
    for (const KpOrderItem* item : myOrderItems) {
        const int price = item->price(myGenuine);
        if (price < 0 || !item->isOffered())
            continue;
        const double gross = double(price) * item->amount();
        const double rate = item->vatPercent() / 10000.0;
        vat += gross / (1.0 + rate) * rate;
    }
    return vat - totalRebateVAT();
}

QList<KpAbstractProduct*> KpOrder::getListOfShipmentItemsUsedInOrders() const
{
    QList<KpAbstractProduct*> result;
    if (KpApplicationConfig::instance()->shipmentBase() != QLatin1String("category"))
        return result;
    // Lines the catalogue no longer offers are shown without a price: they call for no
    // shipping either.
    QStringList categories;
    for (const KpOrderItem* item : myOrderItems) {
        const KpAbstractProduct* product = catalogue()->offeredProduct(item->productID());
        if (product && !categories.contains(product->categoryID()))
            categories << product->categoryID();
    }
    for (KpAbstractProduct* shipment : catalogue()->productListByType(QStringLiteral("shipment")))
        if (categories.contains(shipment->categoryID()))
            result << shipment;
    return result;
}

KpAbstractProduct* KpOrder::shipmentProductUsedToCalculateTransferFeeByWeightOfCurrentOrder() const
{
    // Only the lines the catalogue offers weigh: the others go with no order.
    int weight = 0;
    for (const KpOrderItem* item : myOrderItems) {
        const KpAbstractProduct* product = catalogue()->offeredProduct(item->productID());
        if (product)
            weight += product->weight() * item->amount();
    }
    // Thresholds above 0 only: a cart without weight (an empty one above all) has no fee,
    // and the catalogue need not be read for it.
    if (weight <= 0)
        return nullptr;
    KpAbstractProduct* chosen = nullptr;
    for (KpAbstractProduct* shipment : catalogue()->productListByType(QStringLiteral("shipment"))) {
        const int threshold = shipment->weight();
        if (threshold <= 0 || threshold > weight)
            continue;
        if (!chosen || threshold > chosen->weight())
            chosen = shipment;
    }
    return chosen;
}

int KpOrder::transferFee(bool* several)
{
    if (several)
        *several = false;
    const QString base = KpApplicationConfig::instance()->shipmentBase();
    if (base == QLatin1String("server"))
        return myTransferFee;
    int fee = 0;
    if (base == QLatin1String("category")) {
        const QList<KpAbstractProduct*> shipments = getListOfShipmentItemsUsedInOrders();
        for (const KpAbstractProduct* shipment : shipments)
            fee += shipment->price(myGenuine, KpDeliveryMethods::MAIL);
        if (several)
            *several = shipments.size() >= 2;
    } else if (base == QLatin1String("weight")) {
        const KpAbstractProduct* shipment =
            shipmentProductUsedToCalculateTransferFeeByWeightOfCurrentOrder();
        fee = shipment ? shipment->price(myGenuine, KpDeliveryMethods::MAIL) : 0;
    }
    myTransferFee = fee;
    return fee;
}

double KpOrder::transferVATFee()
{
    const QString base = KpApplicationConfig::instance()->shipmentBase();
    if (base == QLatin1String("server"))
        return myTransferVATFee;
    double vat = 0.0;
    if (base == QLatin1String("category")) {
        for (const KpAbstractProduct* shipment : getListOfShipmentItemsUsedInOrders())
            vat += containedVAT(shipment->price(myGenuine, KpDeliveryMethods::MAIL),
                                shipment->vatpercent());
    } else if (base == QLatin1String("weight")) {
        const KpAbstractProduct* shipment =
            shipmentProductUsedToCalculateTransferFeeByWeightOfCurrentOrder();
        if (shipment)
            vat = containedVAT(shipment->price(myGenuine, KpDeliveryMethods::MAIL),
                               shipment->vatpercent());
    }
    myTransferVATFee = vat;
    return vat;
}

bool KpOrder::hasRebateServerBased() const
{
    for (const KpOrderItem* item : myOrderItems) {
        const KpAbstractProduct* product = item->productObject();
        if (product && product->rebateType() == 3)
            return true;
    }
    return false;
}

void KpOrder::setTotalRebate(int cents, bool notify)
{
    myTotalRebate = cents;
    if (notify && !myOrderItems.isEmpty())
        emit dataChanged(index(0), index(0));
}

void KpOrder::setTotalRebateVAT(double value, bool notify)
{
    myTotalRebateVAT = value;
    if (notify && !myOrderItems.isEmpty())
        emit dataChanged(index(0), index(0));
}

void KpOrder::setTransferFee(int cents, bool notify)
{
    myTransferFee = cents;
    if (notify && !myOrderItems.isEmpty())
        emit dataChanged(index(0), index(0));
}

void KpOrder::setTransferVATFee(double value, bool notify)
{
    myTransferVATFee = value;
    if (notify && !myOrderItems.isEmpty())
        emit dataChanged(index(0), index(0));
}

// ---- transfer copies ---------------------------------------------------------------------------

void KpOrder::setFreeSpaceProvider(FreeSpaceProvider provider)
{
    freeSpaceProvider() = std::move(provider);
}

bool KpOrder::freeSpace(const QString& folder, double& total, double& free)
{
    return freeSpaceProvider() ? freeSpaceProvider()(folder, total, free)
                               : KpPlatformIndependent::getFreeTotalSpace(folder, total, free);
}

bool KpOrder::discIsFull(const QString& folder)
{
    double total = 0.0;
    double free = 0.0;
    const bool known = freeSpace(folder, total, free);
    return !known || free < KpDiscSpace::leastFreeBytesForWork;
}

bool KpOrder::tellWhenTheDiscIsFull(const QString& folder)
{
    double total = 0.0;
    double free = 0.0;
    const bool known = freeSpace(folder, total, free);
    if (known && free >= KpDiscSpace::leastFreeBytesForWork)
        return false;
    QString text = KpTR::TRANSLATE(tr("<qt>Not enough free disc space to pre-process your order. "
                                      "Please cancel your order, free some disc space and try "
                                      "again.</qt>"),
                                   tr("@<qt>Für das Aufbereiten des Auftrages ist kein Speicherplatz "
                                      "mehr vorhanden. Brechen Sie die Bestellung ab, schaffen Sie "
                                      "Platz und versuchen sie es erneut.</qt>"));
    if (text.endsWith(QLatin1String("</qt>")))
        text.chop(5);
    // How much is needed, how much is free, and on which drive: the customer knows what to free.
    text += known
        ? KpTR::TRANSLATE(tr("<br><br>Preparing the order needs at least %1 MB of free disc space in the "
                             "program's data folder %2; only %3 MB are free there. Please free some disc "
                             "space on that drive (for example by deleting files you no longer need and "
                             "emptying the waste basket), then order again.</qt>"),
                          tr("@<br><br>Für das Aufbereiten des Auftrages werden im Datenverzeichnis %2 des "
                             "Programms mindestens %1 MB freier Speicherplatz benötigt; dort sind nur %3 MB "
                             "frei. Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie "
                             "nicht mehr benötigte Dateien löschen und den Papierkorb leeren), und bestellen "
                             "Sie dann erneut.</qt>"))
        : KpTR::TRANSLATE(tr("<br><br>The free disc space in the program's data folder %2 could not be "
                             "read. Please make sure that the drive of that folder is available and has "
                             "at least %1 MB of free disc space, then order again.</qt>"),
                          tr("@<br><br>Der freie Speicherplatz im Datenverzeichnis %2 des Programms konnte "
                             "nicht ermittelt werden. Bitte stellen Sie sicher, dass das Laufwerk dieses "
                             "Ordners verfügbar ist und mindestens %1 MB frei hat, und bestellen Sie dann "
                             "erneut.</qt>"));
    const QString dataFolder = KpConfig::hasInstance() ? KpConfig::instance()->rootDirectory() : folder;
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("No free disc space available."), tr("@Kein freier Speicherplatz vorhanden.")),
        KpPLUGIN::KpMessageText::fill(text, QString::number(qint64(std::ceil(KpDiscSpace::leastFreeBytesForWork / 1e6))),
                                      QDir::toNativeSeparators(QDir(dataFolder).absolutePath()),
                                      QString::number(qint64(free / 1e6))),
        QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

bool KpOrder::tellWhenOrderFilesCannotBeWritten(const QString& folder)
{
    if (tellWhenTheDiscIsFull(folder))
        return true;
    if (!QFileInfo::exists(folder))
        return false;
    if (KpPlatformIndependent::canWriteInto(folder))
        return false;
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("The order cannot be prepared."), tr("@Der Auftrag kann nicht aufbereitet werden.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>The program cannot write the files of your order into the folder "
                               "%1 (the data folder may be write-protected). Please cancel your "
                               "order, make sure that the program can write to its data folder, "
                               "and try again.</qt>"),
                            tr("@<qt>Das Programm kann die Dateien Ihres Auftrages nicht in den "
                               "Ordner %1 schreiben (der Datenordner ist vielleicht "
                               "schreibgeschützt). Brechen Sie die Bestellung ab, sorgen Sie dafür, "
                               "dass das Programm in seinen Datenordner schreiben kann, und "
                               "versuchen Sie es erneut.</qt>")),
            QDir::toNativeSeparators(folder)),
        QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

void KpOrder::whyCopyFailed(const KpImagePtr& picture, const QString& copyPath,
                            KpPLUGIN::KpMessageText* reason, KpPLUGIN::KpMessageText* remedy)
{
    const QFileInfo source(picture ? picture->getFullpath() : QString());
    const QFileInfo copy(copyPath);
    const QString folder = copy.absolutePath();
    if (!source.isFile() || !source.isReadable()) {
        *reason = KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("the program cannot read its file %1"),
                            tr("@das Programm kann seine Datei %1 nicht lesen")),
            QDir::toNativeSeparators(source.absoluteFilePath()));
        *remedy = KpTR::TRANSLATE(tr("Please put the picture into the shopping cart again from its original, "
                                     "or remove the line from the shopping cart, and then order again."),
                                  tr("@Bitte legen Sie das Bild erneut aus seinem Original in den Warenkorb "
                                     "oder entfernen Sie die Position aus dem Warenkorb, und bestellen Sie "
                                     "dann erneut."));
    } else if (!QFileInfo(folder).isDir() || copy.isDir() || !KpPlatformIndependent::canWriteInto(folder)) {
        *reason = KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("its copy for the lab cannot be written into the folder %1"),
                            tr("@seine Kopie für das Labor kann nicht in den Ordner %1 geschrieben werden")),
            QDir::toNativeSeparators(folder));
        *remedy = KpTR::TRANSLATE(tr("Please make sure that the program can write into this folder (and that "
                                     "nothing else stands in the place of the copy), and then order again."),
                                  tr("@Bitte sorgen Sie dafür, dass das Programm in diesen Ordner schreiben "
                                     "kann (und dass nichts anderes an der Stelle der Kopie steht), und "
                                     "bestellen Sie dann erneut."));
    } else if (picture && picture->copyWriteFailed()) {
        // The picture was read and converted; only its file did not fit.
        *reason = KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("its copy for the lab could not be written into the folder %1, whose drive may "
                               "be full"),
                            tr("@seine Kopie für das Labor konnte nicht in den Ordner %1 geschrieben werden, "
                               "dessen Laufwerk vielleicht voll ist")),
            QDir::toNativeSeparators(folder));
        *remedy = KpTR::TRANSLATE(tr("Please free some disc space on that drive (for example by deleting files you "
                                     "no longer need and emptying the waste basket), and then order again."),
                                  tr("@Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht "
                                     "mehr benötigte Dateien löschen und den Papierkorb leeren), und bestellen Sie "
                                     "dann erneut."));
    } else {
        *reason = KpTR::TRANSLATE(tr("the picture could not be read or converted into its copy for the lab (it "
                                     "may be damaged, or too large for the memory of this computer)"),
                                  tr("@das Bild konnte nicht gelesen oder in seine Kopie für das Labor "
                                     "umgewandelt werden (es ist vielleicht beschädigt oder zu groß für den "
                                     "Speicher dieses Computers)"));
        *remedy = KpTR::TRANSLATE(tr("Please close other programs and order again. If this happens again, put "
                                     "the picture into the shopping cart again from its original, or remove "
                                     "the line from the shopping cart."),
                                  tr("@Bitte schließen Sie andere Programme und bestellen Sie erneut. Wenn "
                                     "dies wieder geschieht, legen Sie das Bild erneut aus seinem Original in "
                                     "den Warenkorb oder entfernen Sie die Position aus dem Warenkorb."));
    }
}

void KpOrder::whyProductNotMade(bool editorLoaded, KpPLUGIN::KpMessageText* reason,
                                KpPLUGIN::KpMessageText* remedy)
{
    if (!editorLoaded) {
        *reason = KpTR::TRANSLATE(tr("the product editor it was made with could not be loaded (it is missing, "
                                     "damaged or older than the product needs)"),
                                  tr("@der Produkt-Editor, mit dem es gestaltet wurde, konnte nicht geladen "
                                     "werden (er fehlt, ist beschädigt oder älter, als das Produkt es "
                                     "verlangt)"));
        *remedy = KpTR::TRANSLATE(tr("Please install the program again, so that its product editor is complete, "
                                     "then start it and order again. Your product is kept."),
                                  tr("@Bitte installieren Sie das Programm erneut, damit sein Produkt-Editor "
                                     "vollständig ist, starten Sie es dann und bestellen Sie erneut. Ihr "
                                     "Produkt bleibt erhalten."));
        return;
    }
    *reason = KpTR::TRANSLATE(tr("the product editor could not make its files for the lab"),
                              tr("@der Produkt-Editor konnte seine Dateien für das Labor nicht erzeugen"));
    *remedy = KpTR::TRANSLATE(tr("Please quit the program, start it again and order again. If this happens "
                                 "again, open the product in the shopping cart, check it and put it into the "
                                 "shopping cart again, or send a problem report."),
                              tr("@Bitte beenden Sie das Programm, starten Sie es erneut und bestellen Sie "
                                 "erneut. Wenn dies wieder geschieht, öffnen Sie das Produkt im Warenkorb, "
                                 "prüfen Sie es und legen Sie es erneut in den Warenkorb, oder schicken Sie "
                                 "einen Fehlerbericht."));
}

namespace {

// Counts the message boxes shown while it lives, the product editor's own among them (they are
// the editor's copy of the box class, so only the toolkit's class tells them).
class ShownBoxes : public QObject
{
public:
    ShownBoxes()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~ShownBoxes() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

bool KpOrder::editorMadeFiles(const std::function<bool()>& make, bool* told)
{
    ShownBoxes boxes;
    const bool made = make();
    if (told)
        *told = boxes.count > 0;
    return made;
}

bool KpOrder::createOrderFilesOfLine(KpOrderItem* item, const QString& targetFolder, QString* errorText,
                                     bool* editorLoaded, bool* editorTold)
{
    const KpAbstractProduct* product = item->productObject();
    KpProductPluginInterface* plugin =
        product ? KpPlugin::load(product->pluginName(), product->pluginVersion()) : nullptr;
    if (editorLoaded)
        *editorLoaded = plugin != nullptr;
    QString error;
    bool written = false;
    bool told = false;
    if (plugin) {
        const QString containerPath = item->container() ? item->container()->path() : QString();
        written = editorMadeFiles(
            [&] { return plugin->createOrderFiles(item->productID(), containerPath, targetFolder, error); }, &told);
    }
    if (editorTold)
        *editorTold = told;
    if (written)
        return true;
    qWarning() << "KpOrder::createOptimizedImages plugin failed to create transmit file. Aborting.";
    if (errorText)
        *errorText = error;
    return false;
}

void KpOrder::tellCopyNotMade(int row, const KpOrderItem* item, const KpImagePtr& picture,
                              const QString& copyPath) const
{
    KpPLUGIN::KpMessageText reason;
    KpPLUGIN::KpMessageText remedy;
    whyCopyFailed(picture, copyPath, &reason, &remedy);
    qWarning().noquote() << QStringLiteral("KpOrder::createOptimizedImages --- WARNING: line %1: %2")
                                .arg(row + 1)
                                .arg(reason.text());
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(tr("Order not sent."), tr("@Bestellung nicht gesendet.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>The picture \"%1\" of line %2 (%3) could not be prepared for sending: "
                               "%4.<br><br>%5<br><br>Your order was not sent and is cancelled at the "
                               "lab; your shopping cart is kept.</qt>"),
                            tr("@<qt>Das Bild \"%1\" der Position %2 (%3) konnte nicht für das Senden "
                               "aufbereitet werden: %4.<br><br>%5<br><br>Ihre Bestellung wurde nicht "
                               "gesendet und wird beim Labor storniert; Ihr Warenkorb bleibt "
                               "erhalten.</qt>")),
            picture ? picture->getImageTitle() : QString(), row + 1, item ? item->product() : QString(),
            reason, remedy),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpOrder::tellProductNotMade(int row, const KpOrderItem* item, bool editorLoaded) const
{
    KpPLUGIN::KpMessageText reason;
    KpPLUGIN::KpMessageText remedy;
    whyProductNotMade(editorLoaded, &reason, &remedy);
    const QString name = item ? KpStoppedLines::productName(*item) : QString();
    qWarning().noquote() << QStringLiteral("KpOrder::createOptimizedImages --- WARNING: line %1 (%2): %3")
                                .arg(row + 1)
                                .arg(name, reason.text());
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(tr("Order not sent."), tr("@Bestellung nicht gesendet.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>The product \"%1\" of line %2 could not be prepared for sending: "
                               "%3.<br><br>%4<br><br>Your order was not sent and is cancelled at the "
                               "lab; your shopping cart is kept.</qt>"),
                            tr("@<qt>Das Produkt \"%1\" der Position %2 konnte nicht für das Senden "
                               "aufbereitet werden: %3.<br><br>%4<br><br>Ihre Bestellung wurde nicht "
                               "gesendet und wird beim Labor storniert; Ihr Warenkorb bleibt "
                               "erhalten.</qt>")),
            name, row + 1, reason, remedy),
        QMessageBox::Ok, QMessageBox::Ok);
}

QSize KpOrder::calcOptimalCropDimension(const KpImagePtr& picture, const KpCropRect& area) const
{
    QSize best(-1, -1);
    qint64 bestPixels = -1;
    if (!picture)
        return best;
    const QString copy = picture->getFullpathOptimized(&area);
    for (const KpOrderItem* line : myOrderItems) {
        const KpImagePtr shown = line->image();
        if (!shown || !line->needsCrop() || shown->getInternalName() != picture->getInternalName())
            continue;
        const KpCropRect lineArea = line->productRect();
        if (shown->getFullpathOptimized(&lineArea) != copy)
            continue;
        // The size a line needs is computed from its cut, not from the whole picture: a cut
        // that has the pixels keeps at least the product's print size in both directions,
        // also when its shape differs a little from the product's.
        QSize size(-1, -1);
        if (const KpAbstractProduct* p = catalogue()->findProduct(line->product())) {
            if (lineArea.isSet() && !lineArea.rect.isEmpty())
                size = p->scaleCovering(lineArea.rect.normalized().size());
            else
                p->calcOptimalSize(size, shown, false);
        }
        if (!size.isValid())
            continue;
        const qint64 pixels = qint64(size.width()) * size.height();
        if (pixels > bestPixels) {
            bestPixels = pixels;
            best = size;
        }
    }
    return best;
}

bool KpOrder::createOptimizedImages(KpThread* thread, QString* errorText)
{
    KpImageReaper::instance()->removeOptimizedImages();
    const QString folder = QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
    const int n = myOrderItems.size();
    const QList<KpOrderItem*> items = myOrderItems;
    QSet<QString> cutCopies;
    // Too little free space for the copies: the customer is told what to do, once.
    auto outOfSpace = [&folder]() { return tellWhenTheDiscIsFull(folder); };
    // The editor's messages wait while the lines are made: a refused line is told with every
    // other refused line in one box (KpStoppedLines).
    KpLumoraFacade::holdMessages();
    bool holding = true;
    // Answers whether a message was shown.
    auto showHeld = [&holding]() {
        const QList<KpLumoraFacade::Message> held =
            holding ? KpLumoraFacade::releaseMessages() : QList<KpLumoraFacade::Message>();
        KpLumoraFacade::showMessages(held);
        holding = false;
        return !held.isEmpty();
    };
    auto dropHeld = [&holding]() {
        if (holding)
            KpLumoraFacade::releaseMessages();
        holding = false;
    };
    auto heldEnds = qScopeGuard(showHeld);
    // A full disc ends the run with the disc box alone: no held message, no error text.
    auto stopForSpace = [&]() {
        dropHeld();
        if (thread)
            thread->cancel();
        if (errorText)
            errorText->clear();
        return true;
    };
    // The first refusal kept as its line's verdict: the lines after it are still judged (their
    // order files made), so that one attempt finds every line that cannot be ordered.
    QString refusal;
    bool refused = false;
    myRefusedLinesTold = false;
    auto tellRefused = [&]() {
        dropHeld();
        myRefusedLinesTold = true;
        KpStoppedLines::tell(this, KpStoppedLines::DuringTheOrder);
        if (errorText)
            *errorText = refusal;
        if (thread)
            thread->cancel();
        return false;
    };
    for (int k = 0; k < n; ++k) {
        KpOrderItem* item = items.at(k);
        const KpAbstractProduct* product = item->productObject();
        if (product && !product->pluginName().isEmpty()) {
            // A product's order files are not begun on a disc without room for them, nor in a
            // folder that cannot be written: the product editor would fail with a message of
            // its own (or none) beside the box that says what to do.
            if (tellWhenOrderFilesCannotBeWritten(folder))
                return stopForSpace();
            QString error;
            bool loaded = false;
            bool told = false;
            if (!createOrderFilesOfLine(item, folder, &error, &loaded, &told)) {
                // Files that did not fit on the disc: the lack of space is what the customer
                // is told, not a restart.
                if (outOfSpace())
                    return stopForSpace();
                if (!item->damage().isEmpty()) {
                    if (!refused)
                        refusal = error;
                    refused = true;
                } else {
                    // A failure that is not the product's verdict (a new attempt may mend it)
                    // ends the run; refusals found before it are told all the same.
                    if (refused)
                        return tellRefused();
                    myRefusedLinesTold = showHeld() || told;
                    if (!myRefusedLinesTold) {
                        // The editor could not be loaded, or failed without a word: the
                        // customer learns which line, why and what to do in one box, and the
                        // lab the plain reason (never a code that asks for a restart besides).
                        tellProductNotMade(k, item, loaded);
                        myRefusedLinesTold = true;
                        error = KpPLUGIN::KpMessageText::fill(
                            KpTR::TRANSLATE(tr("The product \"%1\" of line %2 could not be prepared for "
                                               "sending (%3)."),
                                            tr("@Das Produkt \"%1\" der Position %2 konnte nicht für das "
                                               "Senden aufbereitet werden (%3).")),
                            KpStoppedLines::productName(*item), k + 1,
                            loaded ? (error.isEmpty() ? QStringLiteral("no files") : error)
                                   : QStringLiteral("editor not loaded")).text();
                    }
                    if (errorText)
                        *errorText = error;
                    if (thread)
                        thread->cancel();
                    return false;
                }
            }
        } else if (refused) {
            // Once a line is refused nothing is sent: no copies of pictures are made.
        } else if (KpImagePtr picture = item->image(); picture && !picture->restoreStoreCopy()) {
            // A store copy lost or damaged since the order was checked, which cannot be made
            // again from its original: the line is named with every other such line, and
            // nothing is sent.
            refusal = KpPLUGIN::KpMessageText::fill(QStringLiteral("%1: %2"), picture->getImageTitle(),
                                                    KpStoppedLines::pictureCopyFault(*picture)).text();
            return tellRefused();
        } else if (picture) {
            bool written = true;
            QString copy;
            if (!item->needsCrop()) {
                copy = picture->getFullpathOptimized();
                written = picture->makeJPEGforTransfer(calcOptimalDimension(picture))
                          != KpImage::TransferResult::Failed;
            } else {
                // Lines of one picture with the same cut share one copy (its name is the
                // picture and the rectangle): it is written once, at the largest size any of
                // them needs, so that a poster is never sent at the size of a small print.
                const KpCropRect area = item->productRect();
                copy = picture->getFullpathOptimized(&area);
                if (!cutCopies.contains(copy)) {
                    cutCopies.insert(copy);
                    written = picture->cropJPEGforTransfer(calcOptimalCropDimension(picture, area), &area);
                }
            }
            if (!written && outOfSpace()) {
                // The copy failed for lack of space: that is the one thing the customer is
                // told, and the run stops as for any lack of space.
                if (thread)
                    thread->cancel();
                return true;
            }
            if (!written) {
                const QString text = KpPLUGIN::KpMessageText::fill(
                    KpTR::TRANSLATE(tr("The picture \"%1\" could not be prepared for sending."),
                                    tr("@Das Bild \"%1\" konnte nicht für das Senden aufbereitet "
                                       "werden.")),
                    picture->getImageTitle()).text();
                qWarning().noquote() << QStringLiteral("KpOrder::createOptimizedImages --- "
                                                       "WARNING: copy of '%1' failed. Aborting.")
                                            .arg(picture->getInternalName());
                // The customer learns which line, why, and what to do, in one box; the wizard
                // then ends the order without a second one.
                dropHeld();
                tellCopyNotMade(k, item, picture, copy);
                myRefusedLinesTold = true;
                if (errorText)
                    *errorText = text;
                if (thread)
                    thread->cancel();
                return false;
            }
        }

        if (outOfSpace()) {
            if (thread)
                thread->cancel();
        }

        emit imageOptimized(100 * k / n);
        QCoreApplication::processEvents();
        // A cancelled run answers true: the caller reads the thread's cancel flag.
        if (thread && thread->cancelled()) {
            if (refused)
                dropHeld();
            return true;
        }
    }
    if (refused)
        return tellRefused();
    emit imageOptimized(100);
    return true;
}

QSize KpOrder::calcOptimalDimension(const KpImagePtr& picture) const
{
    if (!picture)
        return QSize(0, 0);
    KpImage* image = picture.get();
    const qint64 area = qint64(image->width()) * image->height();
    qint64 best = 0;
    QSize result(0, 0);
    for (const KpOrderItem* item : myOrderItems) {
        if (item->image() != picture || item->needsCrop())
            continue;
        const KpAbstractProduct* product = catalogue()->findProduct(item->product());
        if (!product)
            continue;
        QSize size(-1, -1);
        const qint64 pixels = product->calcOptimalSize(size, picture, false);
        if (pixels >= area)
            return QSize(image->width(), image->height());
        if (pixels > best) {
            best = pixels;
            result = size;
        }
    }
    return result;
}

QMultiHash<QString, QString> KpOrder::serverBasedImages() const
{
    QMultiHash<QString, QString> result;
    for (const KpOrderItem* item : myOrderItems) {
        const KpAbstractProduct* product = item->productObject();
        if (!product || product->pluginName().isEmpty())
            continue;
        KpProductPluginInterface* plugin =
            KpPlugin::load(product->pluginName(), product->pluginVersion());
        if (!plugin)
            continue;
        const QString containerPath = item->container() ? item->container()->path() : QString();
        const QHash<QString, QString> files =
            plugin->requiredFilesOnServer(item->productID(), containerPath);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            result.insert(it.key(), it.value());
    }
    return result;
}

// ---- order data --------------------------------------------------------------------------------

namespace {
const char* const paymentNames[] = { "PICKUP", "CREDITCARD", "DEBIT",  "INVOICE",
                                     "COD",    "PAYPAL",     "CHEQUE", "CASHINADVANCE" };
}

QString KpOrder::payment2String(int payment)
{
    if (payment < 0 || payment > 7)
        return QStringLiteral("UNKNWON_PAYMENTTYPE");
    return QLatin1String(paymentNames[payment]);
}

KpOrder::Payment KpOrder::string2Payment(const QString& text)
{
    const QString upper = text.toUpper();
    for (int i = 0; i < 8; ++i)
        if (upper == QLatin1String(paymentNames[i]))
            return static_cast<Payment>(i);
    return INVALID_PAYMENT;
}

void KpOrder::setWebAlbum(bool on, const QString& albumName, const QString& login,
                          const QString& password)
{
    myWebAlbum = on;
    myWebAlbumName = albumName;
    myWebAlbumLogin = login;
    myWebAlbumPassword = password;
}

void KpOrder::setStore(QString store)
{
    myStore = store;
    myStoreDealerID = KpStoreList::instance()->findStoreID(store);
    // Only a store the customer chose is remembered: the choice of delivery clears the order's
    // store on its way, which must not forget the one saved for the next order.
    if (choicesAreCustomerSettings() && !store.isEmpty())
        KpConfig::instance()->setStore(store);
}

QString KpOrder::storePrettyPrinted() const
{
    const KpStore* store = KpStoreList::instance()->findStore(myStore);
    return store ? store->toRichText() : QString();
}

void KpOrder::setVoucher(int slot, QString code)
{
    if (slot < 0 || slot >= 10)
        return;
    // Every white-space character goes, the Unicode ones a pasted code may carry too (a
    // no-break space, U+2003, U+3000), not only the ASCII ones, and so do the invisible ones
    // (zero-width space, byte-order mark, soft hyphen, control characters): none of them can be
    // part of a code.
    code.removeIf([](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Format
               || c.category() == QChar::Other_Control;
    });
    myVouchers[slot] = code;
}

void KpOrder::clearVouchers()
{
    for (QString& code : myVouchers)
        code.clear();
}

QStringList KpOrder::vouchers() const
{
    QStringList codes;
    for (const QString& code : myVouchers)
        if (!code.isEmpty())
            codes << code;
    return codes;
}

void KpOrder::cleanUp()
{
    for (QString& code : myVouchers)
        code.clear();
}

void KpOrder::setNoteText(const QString& noteName, const QString& text)
{
    // An emptied note is taken back.
    if (text.isEmpty())
        myNotes.remove(noteName);
    else
        myNotes.insert(noteName, text);
}

QStringList KpOrder::getNoteNames() const
{
    return myNotes.keys();
}

void KpOrder::setOptimize(bool on)
{
    myOptimize = on;
    if (choicesAreCustomerSettings())
        KpConfig::instance()->setOptimization(on);
}

// ---- product line and global properties --------------------------------------------------------

QStringList KpOrder::productList() const
{
    QStringList names;
    for (const KpOrderItem* item : myOrderItems)
        if (!names.contains(item->product()))
            names << item->product();
    return names;
}

QList<KpAbstractProduct*>* KpOrder::products() const
{
    QList<KpAbstractProduct*>* result = new QList<KpAbstractProduct*>();
    for (const QString& name : productList())
        if (KpAbstractProduct* product = catalogue()->findProduct(name))
            result->append(product);
    return result;
}

void KpOrder::changeProductLine(const QString& productLine)
{
    KpConfig* config = KpConfig::instance();
    if (productLine == config->productLine())
        return;
    KpProductList* list = catalogue();
    // A line that leaves nothing to order would end the program at the next start: refuse it
    // before anything is changed.
    if (!list->productLineOffersCartProducts(productLine)) {
        qWarning().noquote() << QStringLiteral("KpOrder::changeProductLine --- WARNING: product "
                                               "line '%1' offers no products, kept '%2'.")
                                    .arg(productLine, config->productLine());
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(tr("Change product line."), tr("Ändern der Produktlinie.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("<qt>The product line \"%1\" offers no products for the shopping "
                                   "cart. The product line was not changed.</qt>"),
                                tr("@<qt>Die Produktlinie \"%1\" bietet keine Produkte für den "
                                   "Warenkorb an. Die Produktlinie wurde nicht geändert.</qt>")),
                productLine),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    auto belongs = [&](const KpOrderItem* item) {
        const KpAbstractProduct* product = item->productObject();
        if (!product)
            product = list->findProduct(item->product());
        return product && product->hasProductLine(productLine);
    };
    QStringList foreign;
    for (const KpOrderItem* item : std::as_const(myOrderItems))
        if (!belongs(item) && !foreign.contains(item->product()))
            foreign << item->product();
    if (!foreign.isEmpty()) {
        const int answer = KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Question,
            KpTR::TRANSLATE(tr("Change product line."), tr("Ändern der Produktlinie.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(
                    tr("<qt>You can not order products of different product lines in one order. If "
                       "you change the product line, items with these products will be removed from "
                       "your shopping cart:<p>%1</qt>"),
                    tr("@Sie können Produkte aus verschiedenen Produktlinien nicht gleichzeitig "
                       "bestellen. Wenn Sie die Produktlinie ändern, werden alle Posten mit folgenden "
                       "Produkteni aus dem Warenkorb entfernt:<p>%1</qt>")),
                foreign.join(QStringLiteral(", "))),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
        QList<KpOrderItem*> going;
        for (KpOrderItem* item : std::as_const(myOrderItems))
            if (!belongs(item))
                going << item;
        if (!editingEndsFor(going))
            return;
        beginResetModel();
        const QList<KpOrderItem*> all = myOrderItems;
        for (KpOrderItem* item : all)
            if (!belongs(item))
                dropItem(item);
        endResetModel();
    } else {
        beginResetModel();
        endResetModel();
    }
    config->setProductLine(productLine);
    config->saveSettings();
    list->updateProductNameList();
    update();
    emit productLineChanged(productLine);
}

QStringList KpOrder::usedGlobalProperties() const
{
    QStringList names;
    std::unique_ptr<QList<KpAbstractProduct*>> list(products());
    for (const KpAbstractProduct* product : *list) {
        const KpProductPropertyMap properties = product->properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            if (catalogue()->isGlobalProperty(it.key()) && !names.contains(it.key()))
                names << it.key();
    }
    return names;
}

bool KpOrder::productMatchesGlobalProperties(KpAbstractProduct* product) const
{
    if (!product)
        return true;
    const KpProductPropertyMap properties = product->properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!catalogue()->isGlobalProperty(it.key()))
            continue;
        if (catalogue()->globalPropertyValue(it.key()) != it.value()->value)
            return false;
    }
    return true;
}

bool KpOrder::updateGlobalProperties()
{
    // The variants are chosen first and the editor is asked once, when its product is among
    // them; the lines are then changed one by one as they still are in the cart.
    QList<QPair<KpOrderItem*, QString>> changes;
    QList<KpOrderItem*> changing;
    for (KpOrderItem* item : std::as_const(myOrderItems)) {
        KpAbstractProduct* product = item->productObject();
        if (!product || productMatchesGlobalProperties(product))
            continue;
        const KpAbstractProduct* variant = catalogue()->findProduct(item->product());
        if (!variant || !takesOtherProduct(item, variant->productID(), KpOrderItem::ProductIDRole))
            continue;
        changes << qMakePair(item, variant->productID());
        changing << item;
    }
    if (!editingEndsFor(changing))
        return false;
    for (const auto& change : std::as_const(changes)) {
        const int row = myOrderItems.indexOf(change.first);
        if (row >= 0)
            setData(index(row), change.second, KpOrderItem::ProductIDRole);
    }
    // A value the lab sells none of the cart's lines in does not stay the cart's value.
    if (keepShopWideValuesSold())
        update();
    return true;
}

bool KpOrder::keepShopWideValuesSold()
{
    // The shop-wide value of a global property is what the cart shows and what new lines get.
    // Where the lab sells none of the cart's lines in it (it stopped selling that variant, so
    // the lines were given the one it sells) and no line carries it, the cart's value becomes
    // the one its lines carry; a line is never changed here.
    if (myOrderItems.isEmpty() || !KpProductList::hasInstance())
        return false;
    KpProductList* list = catalogue();
    bool changed = false;
    for (const QString& property : usedGlobalProperties()) {
        const QString current = list->globalPropertyValue(property);
        QStringList carried;
        bool takesCurrent = false;
        for (const KpOrderItem* item : std::as_const(myOrderItems)) {
            const KpAbstractProduct* product = item->productObject();
            const KpProductPropertyMap properties = product ? product->properties() : KpProductPropertyMap();
            const KpProductProperty* record = properties.value(property);
            if (!record)
                continue;
            // A property without internal name cannot be varied: its line is left to the value.
            if (record->value == current || record->internalName.isEmpty()
                || list->getProductIDsForPropertyVariation(product->productID(), record->internalName)
                       .values()
                       .contains(current)) {
                takesCurrent = true;
                break;
            }
            if (!carried.contains(record->value))
                carried << record->value;
        }
        if (takesCurrent || carried.isEmpty())
            continue;
        for (const QString& value : list->valuesForGlobalProperty(property)) {
            if (carried.contains(value)) {
                list->setGlobalPropertyValue(property, value);
                changed = true;
                break;
            }
        }
    }
    return changed;
}

QStringList KpOrder::disabledValuesForGlobalProperty(const QString& property) const
{
    QStringList disabled;
    const QStringList candidates = catalogue()->valuesForGlobalProperty(property);
    const QSet<QString>& forced = KpApplicationConfig::instance()->forcedGenuineProperties();
    std::unique_ptr<QList<KpAbstractProduct*>> list(products());
    for (const KpAbstractProduct* product : *list) {
        const KpProductPropertyMap properties = product->properties();
        const KpProductProperty* record = properties.value(property);
        if (!record)
            continue;
        if (!forced.contains(record->internalName))
            return QStringList();
        // The variants map product IDs to their values of the property.
        const QList<QString> offered =
            catalogue()->getProductIDsForPropertyVariation(product->productID(), record->internalName).values();
        for (const QString& value : candidates)
            if (!offered.contains(value) && !disabled.contains(value))
                disabled << value;
    }
    return disabled;
}

int KpOrder::updatePropertiesOfAllProductsWithSameName(const QString& productID)
{
    const KpAbstractProduct* target = catalogue()->findProductByID(productID);
    if (!target)
        return 0;
    const auto changes = [&](const KpOrderItem* item) {
        const KpAbstractProduct* product = item->productObject();
        const QString name = product ? product->name() : item->product();
        return name == target->name() && item->productID() != productID;
    };
    QList<KpOrderItem*> changing;
    for (KpOrderItem* item : std::as_const(myOrderItems))
        if (changes(item))
            changing << item;
    if (!editingEndsFor(changing))
        return -1;
    int count = 0;
    beginResetModel();
    ++myLoading;
    for (KpOrderItem* item : std::as_const(myOrderItems)) {
        if (changes(item)) {
            item->setProductID(productID);
            ++count;
        }
    }
    --myLoading;
    endResetModel();
    myNeedsSave = true;
    update();
    return count;
}

QString KpOrder::orderAsHTMLTable() const
{
    QString html = QStringLiteral("<table><tr><th>") + KpTR::TRANSLATE(tr("Product"), tr("@Produkt"))
                   + QStringLiteral("</th><th>") + KpTR::TRANSLATE(tr("Amount"), tr("@Anzahl"))
                   + QStringLiteral("</th></tr>");
    for (const KpOrderItem* item : myOrderItems)
        html += KpPLUGIN::KpMessageText::fill(QStringLiteral("<tr><td>%1</td></td><td>%2</td></tr>"),
                                              item->product(), item->amount()).text();
    return html + QStringLiteral("</table></qt>");
}

// ---- adding pictures ---------------------------------------------------------------------------

void KpOrder::addFiles(QStringList files)
{
    addFiles(files, false, nullptr);
}

void KpOrder::addFiles(QStringList files, bool fromFileSystem, KpAbstractProduct* product)
{
    if (files.isEmpty())
        return;
    KpAspectRatio* ratio = nullptr;
    // The products this cart allows are settled first: doing so may move the default product
    // into them (a cart made before the catalogue was read learns them only now).
    const QStringList allowed = validProducts();
    // The default product the cart's products set in place of the customer's own, if any: the
    // customer hears which product the pictures get, and why.
    QString movedDefault;
    if (!product) {
        product = catalogue()->findProduct(catalogue()->defaultProduct());
        if (product && product->name() != catalogue()->chosenDefaultProduct())
            movedDefault = catalogue()->chosenDefaultProduct();
        ratio = KpApplicationConfig::instance()->getAspectRatioForName(
            KpConfig::instance()->preferedAspectRatio());
    } else {
        ratio = product->defaultAspectRatio();
    }
    if (!product) {
        qWarning() << "KpOrder::addFiles --- WARNING: no product to add the pictures with.";
        return;
    }
    const QString productName = product->name();
    // Every refusal with its own reason: a product of another product line is not one the
    // group sets refuse, and no picture of the batch could be copied for it.
    const QString line = KpConfig::instance()->productLine();
    if (!product->hasProductLine(line)) {
        const KpPLUGIN::KpMessageText text = KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(
                tr("<qt>The product \"%1\" does not belong to the product line \"%2\" and cannot be put "
                   "into the shopping cart.</qt>"),
                tr("@<qt>Das Produkt \"%1\" gehört nicht zur Produktlinie \"%2\" und kann nicht in den "
                   "Warenkorb gelegt werden.</qt>")),
            productName, line);
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                       KpTR::TRANSLATE(tr("Invalid Product."), tr("Ungültiges Produkt")),
                                       text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // A product the lab no longer sells gives way to the one of its name that it sells (the
    // customer hears which), or is refused with a box that names it.
    KpAbstractProduct* const asked = product;
    product = productForLine(asked);
    if (!product)
        return;
    if (product != asked && ratio == asked->defaultAspectRatio())
        ratio = product->defaultAspectRatio();
    if (!allowed.contains(productName)) {
        showInvalidProductDialog(productName);
        return;
    }

    // The pictures of the cart that the list names again, by store name or original path.
    QSet<QString> duplicateKeys;
    {
        std::unique_ptr<QList<KpImagePtr>> pictures(images());
        QSet<QString> cartOriginals;
        for (const KpImagePtr& picture : *pictures) {
            const QString internalName = picture->getInternalName();
            const QString original = picture->getOriginalFileSystemFullpath();
            if (files.contains(internalName))
                duplicateKeys.insert(internalName);
            if (!original.isEmpty() && files.contains(original))
                duplicateKeys.insert(original);
            if (!original.isEmpty())
                cartOriginals.insert(KpAlbumAbstract::usageKey(original));
        }
        // A store picture made again from a file the cart already shows (the same file
        // opened a second time) is the same picture, as its usage badge says.
        if (!fromFileSystem && !cartOriginals.isEmpty()) {
            for (const QString& entry : files) {
                if (entry.isEmpty() || entry.endsWith(QLatin1String(".cpr")) || duplicateKeys.contains(entry))
                    continue;
                const KpImagePtr listed = KpImage::findImage(entry);
                const QString original = listed ? listed->getOriginalFileSystemFullpath() : QString();
                if (!original.isEmpty() && cartOriginals.contains(KpAlbumAbstract::usageKey(original)))
                    duplicateKeys.insert(entry);
            }
        }
    }
    int conflictsAhead = duplicateKeys.size();

    KpAlbumController* albums = KpAlbumController::instance();
    // A "Yes to all" for pictures that cannot be copied holds for this batch only.
    albums->endWriteFailureAnswers();
    const bool withProgress = files.size() > 5;
    if (withProgress)
        albums->openProgress(KpTR::TRANSLATE(tr("Putting %1 pictures into shopping cart"),
                                             tr("@%1 Bilder werden in den Warenkorb gelegt"))
                                 .arg(files.size()),
                             files.size());

    const bool showConflicts = KpApplicationConfig::instance()->showConflictDialog();
    KpConfig* config = KpConfig::instance();
    bool askAgain = true;
    bool addIt = true;
    bool skipDuplicates = false;
    // Every line is announced on its own; the current-cart file is written once at the end,
    // and only when lines were added.
    const int linesBefore = int(myOrderItems.size());
    int added = 0;
    // The pictures whose copies found the disc full, and how many they are.
    QStringList noRoomFor;
    int leftOut = 0;
    ++myLoading;
    ++myShopWideValuesWait;
    for (int i = 0; i < files.size(); ++i) {
        const QString entry = files.at(i);
        if (withProgress)
            albums->setProgress(i);
        if (entry.isEmpty())
            continue;
        if (entry.endsWith(QLatin1String(".cpr"))) {
            addContainer(entry);
            if (withProgress && albums->wasCancelled())
                break;
            continue;
        }
        KpImagePtr picture;
        bool duplicate = false;
        if (fromFileSystem) {
            const QFileInfo info(entry);
            picture = KpImage::newImage(info.absolutePath(), info.fileName());
            duplicate = duplicateKeys.contains(info.absoluteFilePath())
                        || duplicateKeys.contains(entry);
        } else {
            picture = KpImage::findImage(entry);
            duplicate = duplicateKeys.contains(entry);
        }

        bool stop = false;
        if (!showConflicts) {
            askAgain = false;
            addIt = true;
        } else if (duplicate) {
            if (!config->warnSimpleOrderDoubleImage()) {
                addIt = config->addSimpleOrderDoubleImage();
                askAgain = false;
            } else if (skipDuplicates) {
                addIt = false;
            } else if (askAgain && picture) {
                const QPixmap thumb = picture->getThumbnailAsPixmap();
                // The box offers the same answer for the conflicts after this one.
                KpImageConflictDialog dialog(thumb, thumb, conflictsAhead - 1,
                                             fromFileSystem ? QApplication::activeWindow() : nullptr);
                dialog.exec();
                if (dialog.acceptPressed) {
                    addIt = true;
                } else if (dialog.notAcceptPressed) {
                    addIt = false;
                    // "Same for the next conflicts": the other duplicates are left out as
                    // well, the remaining pictures are still added.
                    if (dialog.isCheckForAll())
                        skipDuplicates = true;
                } else {
                    stop = true; // Cancel, or the window was closed
                }
                askAgain = !dialog.isCheckForAll();
                --conflictsAhead;
            }
        }
        if (stop)
            break;

        if (picture && picture->isOversizedImage()) {
            albums->showOversizedDialog({picture});
            addIt = true;
            continue;
        }
        if (!picture || picture->isBrokenImage()) {
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Critical,
                KpPLUGIN::KpMessageText::plain(KpTR::TRANSLATE(tr("Error while adding from: \n"),
                                                               tr("@Fehler beim Hinzufügen von: \n"))
                                               + entry),
                KpTR::TRANSLATE(tr("The file is damaged or no valid image."),
                                tr("@Die Datei ist beschädigt oder keine gültige Bilddatei.")),
                QMessageBox::Ok, QMessageBox::Ok);
            addIt = true;
            continue;
        }

        KpCropRect crop;
        if (ratio) {
            ratio->setProduct(product);
            if (!ratio->isFreehand()) {
                const int width = picture->width();
                const int height = picture->height();
                const QSize fitted = ratio->fitCoordinates(width, height, false);
                crop = KpCropRect((width - fitted.width()) / 2, (height - fitted.height()) / 2,
                                  fitted.width(), fitted.height());
            }
        }
        if (addIt) {
            KpOrderItem* item = addImage(true, picture, productName, crop, ratio, 1, false, -1,
                                         product->productID());
            // The picture as the customer knows it: the file it came from, not its name in
            // the store.
            const QString original = picture->getOriginalFileSystemFullpath();
            const QString shownName = original.isEmpty() ? entry : original;
            if (item) {
                item->setProductID(product->productID());
                item->resetCropRect(false);
                ++added;
            } else if (myAddCancelled) {
                // The customer stopped the copy of this picture: the rest of the batch is
                // left too.
                break;
            } else if (picture->saveLackedRoom()) {
                // The disc is full for this picture; smaller ones after it may still fit. The
                // customer is told once, after the cart was written (below), with every
                // picture left out.
                noRoomFor << shownName;
                ++leftOut;
            } else if (!albums->showWriteFailedDialog(shownName)) {
                // The picture could not be copied into the store (or is no store picture),
                // and the customer does not want to go on.
                break;
            }
        }
        addIt = true;
        if (withProgress && albums->wasCancelled())
            break;
    }
    if (withProgress)
        albums->closeProgress();
    albums->endWriteFailureAnswers();
    --myLoading;
    if (added > 0 && product == asked)
        tellProductTakenInstead(product);
    if (added > 0 && !movedDefault.isEmpty())
        tellDefaultSetByTheCart(productName, movedDefault, linesBefore == 0);
    --myShopWideValuesWait;
    if (noRoomFor.isEmpty()) {
        // Nothing added, nothing to write: a failed batch leaves the cart and its file alone.
        if (int(myOrderItems.size()) != linesBefore)
            update();
        return;
    }
    // One full disc, one box: it tells what became of the pictures and of the cart, so the
    // cart's own "not saved" box does not follow it.
    bool saved = true;
    if (int(myOrderItems.size()) != linesBefore) {
        ++myLoading;
        update();
        --myLoading;
        saved = writeCurrentCart();
        if (!saved)
            myCartNotSavedTold = true;
    }
    KpPLUGIN::KpMessageText what;
    if (added == 0) {
        what = KpTR::TRANSLATE(tr("No picture was added; the shopping cart is unchanged."),
                               tr("@Es wurde kein Bild hinzugefügt; der Warenkorb ist unverändert."));
    } else {
        what = KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("Added to the shopping cart: %1 picture(s). Not added: %2 picture(s)."),
                            tr("@In den Warenkorb gelegt: %1 Bild(er). Nicht hinzugefügt: %2 Bild(er).")),
            added, leftOut);
        if (!saved)
            what = KpPLUGIN::KpMessageText::fill(
                cartEmptiedAtQuit() ?
                KpTR::TRANSLATE(
                    tr("%1 The shopping cart could not be saved either: the lines shown stay in it "
                       "while the program runs, and it is emptied when the program ends. It is saved "
                       "again with its next change."),
                    tr("@%1 Auch der Warenkorb konnte nicht gespeichert werden: Die angezeigten "
                       "Positionen bleiben darin, solange das Programm läuft, und er wird beim Beenden "
                       "des Programms geleert. Er wird bei seiner nächsten Änderung erneut "
                       "gespeichert.")) :
                KpTR::TRANSLATE(
                    tr("%1 The shopping cart could not be saved either: the lines shown stay in it "
                       "while the program runs, but the next start finds it as it was last saved. "
                       "It is saved again with its next change and when the program ends."),
                    tr("@%1 Auch der Warenkorb konnte nicht gespeichert werden: Die angezeigten "
                       "Positionen bleiben darin, solange das Programm läuft; der nächste Start "
                       "findet ihn aber so, wie er zuletzt gespeichert wurde. Er wird bei seiner "
                       "nächsten Änderung und beim Beenden des Programms erneut gespeichert.")),
                what);
    }
    albums->showNoRoomDialog(noRoomFor, what);
}
