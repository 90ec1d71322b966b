#ifndef KPORDER_H
#define KPORDER_H

// The cart: a list model of order lines, the one cart of the process.
//
// Every change of the lines is announced to views as exactly the rows it changes (or as a
// reset), and every change rewrites the current-cart file (see update()).

#include "KpAbstractOrder.h"
#include "KpDeliveryMethods.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QModelIndexList>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>

#include <functional>
#include <optional>

namespace KpPLUGIN {
class KpMessageText;
}

class QEvent;
class QMimeData;
class KpAbstractProduct;
class KpCPRContainer;
class KpCustomer;
class KpThread;
namespace KpPLUGIN { class KpNewComplexProductParameter; }

class KpOrder : public KpAbstractOrder
{
    Q_OBJECT
public:
    // The payment method of an order.  Backed by int: a number outside the list stays a defined
    // value, which payment2String and the order document treat as no known method.
    enum Payment : int {
        PICKUP = 0,
        CREDITCARD = 1,
        DEBIT = 2,
        INVOICE = 3,
        COD = 4,
        PAYPAL = 5,
        CHEQUE = 6,
        CASHINADVANCE = 7,
        INVALID_PAYMENT = -1 // a text that names no payment method
    };

    // The custom event that asks the cart to open its first unfinished line.
    static const int EditFirstUnfinishedItemEvent = 1002;

    static KpOrder* instance();
    // With an order: it becomes the current cart, the cart before is set aside. With null: the
    // current cart is deleted and the cart set aside is current again.
    static void setOrder(KpOrder* order);
    // The cart that holds the line: the current cart, or, while a re-order is current, the
    // customer's own cart set aside behind it.
    static KpOrder* holderOf(const KpOrderItem* item);
    // Counts the album's "in shopping cart" marks again from the customer's own cart.
    static void recountCustomerMarks();

    ~KpOrder() override;

    // ---- model ---------------------------------------------------------------------------
    bool event(QEvent* e) override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- saving and loading ---------------------------------------------------------------
    bool load(const QString& name, bool clear) override;

    // ---- lines ---------------------------------------------------------------------------
    KpOrderItem* addImage(bool notify, const KpImagePtr& image, QString productName,
                          KpCropRect crop, KpAspectRatio* aspectRatio, int amount,
                          bool add2WebAlbum, int row,
                          const QString& productID = QString()) override;
    // True when the customer cancelled the copy of the last picture addImage was given (no
    // line was made for it).
    bool lastAddCancelled() const { return myAddCancelled; }
    void removeImageWrapper(KpOrderItem* item, bool update) override;
    void removeImage(KpOrderItem* item, bool update) override;
    QStringList validProducts() override;

    // Writes the role into every line; answers how many accepted it.
    virtual int setData(const QVariant& value, int role);
    virtual int setData(const QModelIndexList& indexes, const QVariant& value, int role);
    // The same for the given lines (those that have left the cart meanwhile are skipped).
    int setData(const QList<KpOrderItem*>& lines, const QVariant& value, int role);
    virtual KpOrderItem* duplicateItem(KpOrderItem* item, int row);
    virtual void editItem(int row);
    // A line of a complex product; the line made (null when the product is refused).
    virtual KpOrderItem* addComplexProduct(KpAbstractProduct* product, KpCPRContainer* container,
                                           bool removeIfLeft,
                                           KpPLUGIN::KpNewComplexProductParameter& parameter,
                                           bool edit);
    // One saved complex product from a ".cpr" file; the line made or null.
    KpOrderItem* addContainer(const QString& path);
    virtual QList<KpOrderItem*>& orderItems() { return myOrderItems; }
    virtual const QList<KpOrderItem*>& orderItems() const { return myOrderItems; }
    virtual bool warnOnPriceDifference() const { return true; }
    // Whether what is chosen for this cart (the picture optimisation, the pick-up store) is the
    // customer's own setting too, kept for the next carts: true for the customer's cart; a
    // re-order keeps its choices to itself.
    virtual bool choicesAreCustomerSettings() const { return true; }
    // Adds one line per name (paths when fromFileSystem is true, else store names); a null
    // product means the default product with the preferred aspect ratio.
    void addFiles(QStringList files, bool fromFileSystem, KpAbstractProduct* product);

    // ---- per row -------------------------------------------------------------------------
    KpImagePtr image(int row) const;
    const KpCropRect* cropRect(int row) const;
    const KpCropRect* cropRect(const QModelIndex& index) const;
    void setCropRect(int row, const KpCropRect& crop);
    KpAspectRatio* aspectRatio(int row) const;
    void setAspectRatio(int row, KpAspectRatio* ratio);
    QPixmap thumbnail(const QModelIndex& index) const;

    // ---- queries -------------------------------------------------------------------------
    bool isEmpty() const { return myOrderItems.isEmpty(); }
    // True when the cart holds lines (the quit handshake asks this).
    bool needsSave() const;
    void setNeedsSave(bool on) { myNeedsSave = on; }
    bool needsSaveFlag() const { return myNeedsSave; }
    // The distinct pictures of the lines, first occurrence first (caller owns the list).
    QList<KpImagePtr>* images() const;
    int totalPictures() const;
    QStringList cprNames() const;
    QList<KpOrderItem*> unfinishedItems() const;
    int numberOfLowQualityPrints() const;
    int totalPrints() const;
    double diskSpace() const;
    KpOrderItem* findOrderItem(const QString& productName, const QList<KpOrderItem*>& list) const;
    QStringList validProductsWithoutRows(const QSet<int>& rows) const;
    // The lines whose product the lab's price list no longer offers (KpOrderItem::isOffered),
    // in row order: such lines cannot be ordered, and the next start leaves them out.
    QList<KpOrderItem*> linesNoLongerOffered() const;
    // Refuses a product for the cart with its reason: the price list does not offer it, or it
    // does not go with the other products of the cart.
    void showInvalidProductDialog(const QString& productName);
    // Tells the customer once which product the cart took for a name when the lab no longer
    // sells the variant that the current global values ask for (KpProductList::unmetGlobalValues).
    void tellProductTakenInstead(const KpAbstractProduct* product);
    // Tells that pictures were added as the product the cart's products call for (taken), not
    // as the customer's default (chosen), which the lab does not let go with them.
    void tellDefaultSetByTheCart(const QString& taken, const QString& chosen, bool cartWasEmpty);
    // After the customer chose a default product (the preferences, a portal command): the
    // default in effect for every add is that one while it goes with the cart's products, else
    // the one they call for.
    void settleDefaultProduct() { recalcValidProducts(); }
    bool editFirstUnfinishedItem();

    // ---- totals, VAT and shipping ---------------------------------------------------------
    bool isSingleFormat() const;
    bool isGenuine() const { return myGenuine; }
    bool recalcIsGenuine();
    void realizeTheNewPriceList();
    int totalPrice(bool flag = false) const;
    int totalRebate() const;
    double totalRebateVAT() const;
    double totalVATPrice() const;
    int transferFee(bool* several = nullptr);
    double transferVATFee();
    QList<KpAbstractProduct*> getListOfShipmentItemsUsedInOrders() const;
    KpAbstractProduct* shipmentProductUsedToCalculateTransferFeeByWeightOfCurrentOrder() const;
    bool hasRebateServerBased() const;
    void setTotalRebate(int cents, bool notify = true);
    void setTotalRebateVAT(double value, bool notify = true);
    void setTransferFee(int cents, bool notify = true);
    void setTransferVATFee(double value, bool notify = true);
    int transferDiscountLevel() const { return 0; }
    // The VAT contained in a gross amount at a rate in hundredths of a percent.
    static double containedVAT(double gross, int rate);

    // ---- transfer copies -----------------------------------------------------------------
    bool createOptimizedImages(KpThread* thread, QString* errorText);
    // Whether the last createOptimizedImages stopped for lines whose products the editor
    // refused, and told them in its own box (errorText then holds the first refusal's code), or
    // for a product the editor could not make and told in its own message (errorText then
    // holds the editor's code), or for a picture whose copy for the lab could not be made, or a
    // product the editor could not make (or not be loaded for) without a word of its own, told
    // in the cart's box with its line (errorText then holds the plain reason for the lab):
    // either way the customer knows why, and no box follows.
    bool refusedLinesTold() const { return myRefusedLinesTold; }
    // Why the copy for the lab of a picture could not be written to copyPath, and what the
    // customer can do about it (the online and the CD order name it with the line).
    static void whyCopyFailed(const KpImagePtr& picture, const QString& copyPath,
                              KpPLUGIN::KpMessageText* reason, KpPLUGIN::KpMessageText* remedy);
    // Why the product editor made no order files for a line without telling the customer
    // (editorLoaded: whether it could be loaded at all), and what the customer can do about it
    // (the online and the CD order name it with the line).
    static void whyProductNotMade(bool editorLoaded, KpPLUGIN::KpMessageText* reason,
                                  KpPLUGIN::KpMessageText* remedy);
    // Runs the product editor's making of a line's order files (make answers whether they were
    // made) and tells whether the editor showed a box of its own meanwhile (told).
    static bool editorMadeFiles(const std::function<bool()>& make, bool* told);
    QSize calcOptimalDimension(const KpImagePtr& image) const;
    // The size of the cut copy that lines of this picture with this cut share: the largest
    // any of them needs (-1 x -1 when no product says).
    QSize calcOptimalCropDimension(const KpImagePtr& picture, const KpCropRect& area) const;
    QMultiHash<QString, QString> serverBasedImages() const;
    // Just before a file of the order is sent (also in a resumed transfer): a picture's file of
    // that name (its transfer copy, or its store copy where that is sent as it is) is there as
    // it should be. A store copy gone or damaged is made again from its original first, a
    // transfer copy gone is made again from the store copy. picture receives the picture of a
    // file that is not ready (none for a file that is not a picture of this cart).
    enum class TransferFile { Ready, CopyLost, NotPrepared };
    TransferFile prepareTransferFile(const QString& name, KpImagePtr* picture);
    // Free and total bytes of the volume of a path; false when it cannot be queried. Replaced
    // by tests; empty: the platform's answer.
    using FreeSpaceProvider = std::function<bool(const QString& path, double& total, double& free)>;
    static void setFreeSpaceProvider(FreeSpaceProvider provider);
    // Too little free space in the volume of folder for the order's copies and order files
    // (or the space cannot be read); nobody is told.
    static bool discIsFull(const QString& folder);
    // Free and total bytes of the volume of folder, as discIsFull reads them; false when they
    // cannot be read.
    static bool freeSpace(const QString& folder, double& total, double& free);
    // Too little free space in the volume of folder for the order's copies and order files:
    // the customer is told what to do (the one disc box) and true answered.
    static bool tellWhenTheDiscIsFull(const QString& folder);
    // The same before a product's order files are begun, and also when the folder has room
    // but cannot be written (a write-protected data folder): one box with the real cause and
    // what to do, and true answered.
    static bool tellWhenOrderFilesCannotBeWritten(const QString& folder);

    // ---- order data ----------------------------------------------------------------------
    static QString payment2String(int payment);
    static Payment string2Payment(const QString& text);

    virtual KpCustomer* customer() const { return myCustomer; }
    virtual KpCustomer* deliveryAddress() const { return myDeliveryAddress; }
    bool differentDeliveryAddress() const { return myDifferentDeliveryAddress; }
    bool isOnline() const { return myOnline; }
    void setOnline(bool on) { myOnline = on; }
    KpDeliveryMethods::TransferType receiveHow() const { return myReceiveHow; }
    void setReceiveHow(KpDeliveryMethods::TransferType how) { myReceiveHow = how; }
    Payment payment() const { return myPayment; }
    void setPayment(Payment payment) { myPayment = payment; }
    bool optimize() const { return myOptimize; }
    QString orderName() const { return myOrderName; }
    QString VARNID() const { return myVARNID; }
    void setVARNID(const QString& id) { myVARNID = id; }
    QString vendorOrderID() const { return myVendorOrderID; }
    void setVendorOrderID(const QString& id) { myVendorOrderID = id; }
    QString invoiceNumber() const { return myInvoiceNumber; }
    void setInvoiceNumber(const QString& number) { myInvoiceNumber = number; }
    int verifiedPrice() const { return myVerifiedPrice; }
    void setVerifiedPrice(int cents) { myVerifiedPrice = cents; }
    QString serverOrderData() const { return myServerOrderData; }
    void setServerOrderData(const QString& text) { myServerOrderData = text; }
    bool orderSent() const { return myOrderSent; }
    void setOrderSent(bool sent) { myOrderSent = sent; }
    void setWebAlbum(bool on, const QString& albumName, const QString& login,
                     const QString& password);
    bool webAlbum() const { return myWebAlbum; }
    QString webAlbumName() const { return myWebAlbumName; }
    QString webAlbumLogin() const { return myWebAlbumLogin; }
    QString webAlbumPassword() const { return myWebAlbumPassword; }

    virtual QString store() const { return myStore; }
    int storeDealerID() const { return myStoreDealerID; }
    virtual QString storePrettyPrinted() const;

    QStringList vouchers() const;
    // The code in a voucher slot (0 to 9); empty for an empty or unknown slot.
    QString voucher(int slot) const { return slot >= 0 && slot < 10 ? myVouchers[slot] : QString(); }
    // Empties every voucher slot: vouchers belong to the order they were typed for.
    void clearVouchers();
    void cleanUp();
    void setNoteText(const QString& noteName, const QString& text);
    QString noteText(const QString& noteName) const { return myNotes.value(noteName); }
    QStringList getNoteNames() const;

    // ---- product line and global properties ----------------------------------------------
    void changeProductLine(const QString& productLine);
    QList<KpAbstractProduct*>* products() const;
    QStringList productList() const;
    QStringList usedGlobalProperties() const;
    QStringList disabledValuesForGlobalProperty(const QString& property) const;
    bool productMatchesGlobalProperties(KpAbstractProduct* product) const;
    // Where the lab sells none of the cart's lines in the shop-wide value of a global property
    // and no line carries it, that value becomes the one the lines carry (no line changes).
    // True when a value changed.
    bool keepShopWideValuesSold();
    // The number of lines changed; -1 when the product open in the editor would have changed
    // and the customer kept it there (no line changed).
    int updatePropertiesOfAllProductsWithSameName(const QString& productID);

    QString orderAsHTMLTable() const;

    // Puts the picture the picture editor made of a line's picture into the line.  Given the
    // map of the turns and mirrors that made it (its content kept whole), the line's crop is
    // turned and mirrored with the picture; otherwise it starts again on the new picture.
    void setEditedImage(int row, KpImagePtr image, const std::optional<QTransform>& mapping);

    // The transaction ID of the current PayPal authorisation; empty when there is none.
    QString paypalToken;

public slots:
    // False: the product open in the editor would have changed and the customer kept it
    // there; no line changed.
    bool updateGlobalProperties();
    void setImage(int row, KpImagePtr image);
    void setImageResetCropRect(int row, KpImagePtr image);
    void addFiles(QStringList files);
    virtual void setStore(QString store);
    void removeAllOrderItems(bool notify = true) override;
    virtual void removeSelectedOrderItems(QModelIndexList indexes);
    virtual void productChanged();
    void setOrderName(QString name) { myOrderName = name; }
    void setVoucher(int slot, QString code);
    void setOptimize(bool on);
    void update() override;
    // Saves the current cart's file again when its last save could not be written (a full
    // disc that has room again), as the program ends.
    void saveAgainWhenNotSaved();
    // Before the program ends (a quit or a restart): the current cart's file is written again
    // when its last save could not be written. When it still cannot be, one box says so and
    // lets the customer free room and try again, or end without the changes the file lacks;
    // with mayStay also Cancel, which keeps the program running. True when the program may
    // end; false only for Cancel. In server mode, where nobody answers, the program ends.
    bool saveBeforeLeaving(bool mayStay);
    // Before a regular quit of an edition that removes the current-cart file then: the lines
    // the start left out and could not keep yet (a full disc) are written as their saved cart.
    // When that still cannot be done, one box says so and lets the customer free room and try
    // again, or end with the current-cart file kept for the next start (with mayStay also
    // Cancel). True when the program may end; false only for Cancel.
    bool keepLeftOutBeforeLeaving(bool mayStay);
    void setDifferentDeliveryAddress(bool on) { myDifferentDeliveryAddress = on; }
    virtual KpOrderItem* duplicateItem(int row);

signals:
    void productLineChanged(QString productLine);
    void countImagesChanged();
    void orderImageAdded(KpOrder* order, KpOrderItem* item, int row);
    void orderlinesHaveBeenUpdated(int count);
    void isGenuineChanged(bool genuine);
    void priceListChanged();
    void imageOptimized(int percent);

protected:
    KpOrder();
    void loadFinished() override;
    bool allLinesMayGo() override;
    void recalcValidProducts();
    // The order files of a line's complex product, made by its product editor into
    // targetFolder (errorText: the editor's code); false where the editor does not load
    // (editorLoaded) or does not write them (editorTold: whether it showed a box meanwhile).
    bool createOrderFilesOfLine(KpOrderItem* item, const QString& targetFolder, QString* errorText,
                                bool* editorLoaded, bool* editorTold);
    // The box of a line (row from 0) whose product editor made no order files without a word
    // of its own: the product, the line, the reason and what to do.
    void tellProductNotMade(int row, const KpOrderItem* item, bool editorLoaded) const;
    // The box of a line (row from 0) whose picture's copy for the lab could not be written to
    // copyPath: the picture, the line, the reason and what to do.
    void tellCopyNotMade(int row, const KpOrderItem* item, const KpImagePtr& picture,
                         const QString& copyPath) const;

    static KpOrder* myOrder;
    static KpOrder* myOldOrder;
    bool myRefusedLinesTold = false;
    // The current cart's file could not be written, and the customer was told so (once,
    // until a save succeeds again).
    bool myCartNotSaved = false;
    bool myCartNotSavedTold = false;
    void saveCurrentCart();
    // Writes the current cart's file; false when it could not be written (the customer is not
    // told here).
    bool writeCurrentCart();

private slots:
    // The catalogue was read anew: every line takes the aspect ratio of its new product.
    void catalogueReplaced();

private:
    enum class QuitBoxAnswer { TryAgain, End, Stay };
    static QuitBoxAnswer askBeforeLeaving(bool mayStay, const KpPLUGIN::KpMessageText& text, const QString& endLabel);
    // Before lines go or take another product: when the line of the product open in the
    // product editor is among them, its editing ends first, with the editor's own question,
    // as on every way out of the editor. False: the customer kept the product in the editor,
    // and the lines stay as they are.
    bool editingEndsFor(const QList<KpOrderItem*>& lines);
    // The same before the role is written to the lines: asks only when the line of the
    // product open in the editor would take another product by it.
    bool linesMayTake(const QList<KpOrderItem*>& lines, const QVariant& value, int role);
    void connectItem(KpOrderItem* item);
    void dropItem(KpOrderItem* item);

    KpCustomer* myCustomer;
    KpCustomer* myDeliveryAddress;
    bool myDifferentDeliveryAddress = false;
    QString myStore;
    int myStoreDealerID = 0;
    bool myOnline = true;
    KpDeliveryMethods::TransferType myReceiveHow = KpDeliveryMethods::MAIL;
    Payment myPayment = INVOICE;
    bool myNeedsSave = false;
    bool myAddCancelled = false;
    int myVerifiedPrice = 0;
    QString myServerOrderData;
    bool myOrderSent = false;
    QString myInvoiceNumber;
    bool myGenuine = true;
    bool myWebAlbum = false;
    QString myWebAlbumName;
    QString myWebAlbumLogin;
    QString myWebAlbumPassword;
    QString myOrderName;
    QStringList myValidProducts;
    bool myValidProductsKnown = false;
    // The catalogue's offer the valid products were found for (KpProductList::offerGeneration).
    quint64 myValidProductsGeneration = 0;
    // The products taken instead that the customer was told of, for the offer of that number.
    QSet<QString> myToldTakenInstead;
    quint64 myToldTakenInsteadGeneration = 0;
    // While lines change and the customer may still be told which product a name took (the box
    // names the value asked for), the shop-wide values wait.
    int myShopWideValuesWait = 0;
    QString myVouchers[10];
    bool myOptimize = false;
    QMap<QString, QString> myNotes;
    int myTransferFee = 0;
    double myTransferVATFee = 0.0;
    int myTotalRebate = 0;
    double myTotalRebateVAT = 0.0;
    QString myVARNID;
    QString myVendorOrderID;
};

#endif // KPORDER_H
