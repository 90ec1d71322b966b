#ifndef KPABSTRACTORDER_H
#define KPABSTRACTORDER_H

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

#include "KpCropRect.h"
#include "KpImage.h"

class QFile;
class KpAspectRatio;
class KpAbstractProduct;
class KpOrderItem;

// The base of the cart: holds its lines, saves them as a text file under a name in the order
// folder of the data root and loads such files back, and keeps the "in shopping cart" marks of
// album pictures in step with the lines that enter and leave the cart.
//
// A saved cart is the version line "##Version_0500" followed by one line per order line of
// eleven TAB-separated fields, ISO 8859-1.  Files are replaced atomically; an empty field is
// written as "-" and TAB or line feed inside a text become blanks, so that every written line
// reads back with its eleven fields.  A crop that is not set is written as "-" and read back
// unset.
class KpAbstractOrder : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KpAbstractOrder(QObject* parent = nullptr);
    ~KpAbstractOrder() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // An empty name means the current cart.
    virtual bool save(const QString& name);
    virtual bool load(const QString& name, bool clear);
    virtual bool add(const QString& name);

    // Adds a line of the named product; a product ID chooses one product of that name, and
    // the line is that product before any view or notice sees it.
    virtual KpOrderItem* addImage(bool notify, const KpImagePtr& image, QString productName,
                                  KpCropRect crop, KpAspectRatio* aspectRatio, int amount,
                                  bool add2WebAlbum, int row,
                                  const QString& productID = QString()) = 0;
    virtual void removeImageWrapper(KpOrderItem* item, bool update) = 0;
    virtual void update() = 0;
    virtual void removeAllOrderItems(bool notify) = 0;
    virtual QStringList validProducts() = 0;
    virtual void removeImage(KpOrderItem* item, bool update) = 0;

    // The one rule by which a line gets its product, on every road that makes a line (pictures
    // and products of the editor, asked for by ID or by name: Add, a drop, a saved product, the
    // core API, a portal button, a copy of a line, the start and Open Order): the product asked
    // for while the lab sells it (KpProductList::offeredProduct); else the product of its name
    // that the lab sells, and the customer is told which (a product of the editor keeps its
    // design); else null, and a box names the product the lab no longer sells.  With quiet,
    // nothing is shown (the caller tells later, or decides by itself).
    KpAbstractProduct* productForLine(KpAbstractProduct* asked, bool quiet = false) const;

    // The translated "Current shopping cart": the name of the file that follows the cart.
    static QString currentOrderName();
    // The names the current-cart file has in the program's languages, this language's first.
    // A start takes over the file of another language (see load).
    static QStringList currentOrderNames();
    // The saved cart in which the last load of the current cart kept an older current-cart
    // file of another language; empty when there was none.
    QString lastEarlierCart() const { return myLastEarlierCart; }
    // The file of a saved cart in the order folder (owned by the caller); null for a name
    // that is not one plain file name (empty after the current-cart rule, "/" or "\",
    // a leading ".").
    static QFile* fileForName(const QString& name);
    // Whether the name may name a saved cart: one path segment, no leading ".".
    static bool isValidOrderName(const QString& name);
    // Names of the plain files of the order folder without the current cart (caller owns).
    static QStringList* getOrders();
    static bool remove(const QString& name);
    static void removeCurrent();

    // One saved-cart line of an order line, without the line feed.
    static QString lineForItem(const KpOrderItem* item);
    // The fields of a saved-cart line: split at TAB, empty pieces dropped.
    static QStringList fieldsOfLine(const QString& line);
    // The suffix of the copy that a load keeps of the file it read.
    static QString backupSuffix() { return QStringLiteral(".bak"); }
    // The hidden backup of the current-cart file in the order folder: the last current-cart
    // file that was not taken over completely (lines left out, or another version).  Never
    // listed as a saved cart; empty without an order folder.
    static QString backupPath();
    // The hidden record beside the cart file of that name (the current cart's when empty) of
    // the lines whose products lie outside the default product folder (made during a core-API
    // session): one line per such cart line with its line number, its product's name and the
    // folder it lies in.  The cart file names products of the default folder only; with this
    // record the end of the session renames a saved cart's lines after the products it moved,
    // and a start after a session that never ended (the program was killed) still finds them.
    // Absent when every product lies in the default folder; empty without an order folder.
    static QString foreignFoldersPath(const QString& name = QString());
    // The products of a core-API session moved into the default folder under new names (the
    // key: the product's folder as the record names it, inside its session folder): the lines
    // of the saved carts that named them while the session ran (of the saved cart of that
    // name only, when given) name them as they are called now.
    static void followMovedProducts(const QHash<QString, QString>& movedTo,
                                    const QString& name = QString());

    // Test seam: called after a save has written its bytes and before the new file replaces
    // the old one (a crash simulated there must leave the old file as it was).
    static void setSaveInterruption(std::function<void()> hook);

    // Recounts every "in shopping cart" mark from the lines.
    void resetsUsedAlbumImages();

    // The number of lines the last load could not take over.
    int lastLoadFailures() const { return myLastLoadFailures; }
    // The saved cart in which the last load of the current cart kept the lines it left out
    // for their products (not offered, unknown, not combinable); empty when it kept none.
    QString lastLeftOutCart() const { return myLastLeftOutCart; }
    // The saved cart the last load of the current cart could not write (a full disc): its lines
    // are written before the current-cart file is replaced; empty when none waits.
    QString pendingLeftOutCart() const { return myPendingLeftOutCart; }
    // Writes the lines the last load of the current cart left out and could not keep yet (a
    // full disc then); true when none wait any more.  An edition that removes the current-cart
    // file at a regular quit asks this first: until then that file is their only record.
    bool keepLeftOutLines() { return keepPendingLeftOut(); }
    // The name for a saved cart of lines left out today that names no saved cart yet.
    static QString leftOutCartName();

    // True while a load or another change of many lines runs (the current-cart file is
    // written once at its end).
    bool isLoading() const { return myLoading > 0; }
    // The last save found its folder but could not write the file (a full disc): the file on
    // disc holds an earlier state.
    bool lastSaveNotWritten() const { return myLastSaveNotWritten; }
    // True while a load reads the current-cart file back (at start): the cart is the one the
    // customer left, not a change.
    bool isReadingCurrentCart() const { return myReadingCurrentCart; }

protected slots:
    void reactOnRowsInserted(const QModelIndex& parent, int start, int end);
    void reactOnRowsRemoved(const QModelIndex& parent, int start, int end);

protected:
    void reactOnRowsInsertedOrRemoved(const QModelIndex& parent, int start, int end,
                                      bool inserted);
    // Called once when a load has added its lines (the cart saves itself here).
    virtual void loadFinished() {}
    // Whether every line may go now (a load that replaces the cart asks before it clears it);
    // false keeps the cart as it is and the load does not go on.
    virtual bool allLinesMayGo() { return true; }

    QList<KpOrderItem*> myOrderItems;
    int myLoading = 0;
    bool myLastSaveNotWritten = false;
    // False for a cart whose lines are none of the customer's (a re-order the server prepares):
    // its changes leave the album's "in shopping cart" marks alone.
    bool myMarksAlbumPictures = true;
    int myLastLoadFailures = 0;
    QString myLastLeftOutCart;
    bool myReadingCurrentCart = false;

private:
    // Writes the lines a load left out and could not keep; true when none wait any more.
    bool keepPendingLeftOut();
    // Before the current cart is read: the newest current-cart file of any language becomes
    // this language's, an older one is kept as a saved cart (its name is returned, empty when
    // none was kept).
    static QString takeOverCurrentCartOfAnyLanguage();

    QString myLastEarlierCart;

    QString myPendingLeftOutCart;
    QByteArray myPendingLeftOutLines;
};

#endif // KPABSTRACTORDER_H
