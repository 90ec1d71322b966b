#ifndef KPORDERLISTVIEWDELEGATE_H
#define KPORDERLISTVIEWDELEGATE_H

#include <QItemDelegate>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPixmap;
class QSpinBox;
class QAbstractItemView;
class KpAbstractProduct;
class KpOrderListViewItem;

// Paints one cart line (thumbnail with crop frame, quality mark, action icons, product,
// aspect ratio, amount, size text, properties and prices) without child widgets, answers
// the hit tests and tool tips of its areas, and builds the line's editor row.
//
// A line is at least 300 x 70 pixels; its areas come from the UI factory's cart-line
// rectangles.  Hit tests use the fixed 300 x 70 line, painting the real width (the prices are
// right-aligned to it).
//
// A line whose product ID the catalogue no longer knows is painted with its name and the
// warnings mark; only its remove and product-information icons are active.
class KpOrderListViewDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KpOrderListViewDelegate(QObject* parent);

    // ---- geometry ------------------------------------------------------------------------
    QSize sizeHint() const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int height() const { return rowHeight; }
    int width() const { return rowWidth; }
    // The narrowest line on which the areas placed from the left (up to the product
    // information icon) and the two price columns placed from the right do not overlap.
    int minimumLineWidth() const;
    void setOnline(bool online);
    bool isOnline() const { return online; }

    // ---- painting ------------------------------------------------------------------------
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    virtual QString priceTag(int cents) const;

    // The red crop frame in the 64-pixel thumbnail drawing, relative to the thumbnail
    // rectangle: the stored thumbnail is tw x th inside a frame tf wide, the picture is
    // width x height pixels and crop is in picture pixels.  Null when no frame can be drawn
    // (no picture size, an empty thumbnail geometry).
    static QRect cropFrame(int tw, int th, int tf, int width, int height, const QRect& crop);

    // ---- icon sizes (invalid when the installation has no icon of that name) --------------
    QSize copyImageIconSize() const;
    QSize editImageIconSize() const;
    QSize cropImageIconSize() const;
    QSize trashcanIconSize() const;
    QSize funIconSize() const;
    QSize productInfoIconSize() const;
    QSize editProductPropertiesButtonSize() const;

    // ---- hit tests: a point in the line's own coordinates --------------------------------
    bool checkHitThumbnail(QPoint p) const;
    bool checkHitQuality(QPoint p) const;
    bool checkHitEditImage(QPoint p) const;
    bool checkHitCropImage(QPoint p) const;
    bool checkHitFun(QPoint p) const;
    bool checkHitTrashcan(QPoint p) const;
    bool checkHitCopyImage(QPoint p) const;
    bool checkHitAmount(QPoint p) const;
    bool checkHitProductName(QPoint p) const;
    bool checkHitAspectRatio(QPoint p) const;
    bool checkHitEditProductProperties(QPoint p) const;
    bool checkHitProductInfo(QPoint p) const;

    // p in the view's content coordinates (viewport point plus the scroll offset in pixels).
    // Records the scroll offset and sets thumbnailHit when the thumbnail is hit.
    bool checkHitThumbnail(QPoint p, int row, int scrollOffset) const;
    // Whether p (content coordinates) falls on an active area of the line.
    bool checkHit(QPoint p, const QModelIndex& index, int scrollOffset) const;
    // 1: up arrow, 2: down arrow of the spin box; p in the editor row's coordinates.
    int checkHitAmountDetail(QSpinBox* spinBox, QPoint p) const;

    // Whether the aspect-ratio box of the product is hidden by the configuration.
    static bool aspectRatioBoxHidden(const KpAbstractProduct* product);

    // The click that opened an editor, in the line's own coordinates (read by createEditor).
    bool lastHitWasThumbnail() const { return thumbnailHit; }
    int lastScrollOffset() const { return scrollOffset; }

    // ---- tool tips -----------------------------------------------------------------------
    void showToolTip(const QPoint& pos, const QPoint& globalPos, const QModelIndex& index) const;
    // The text showToolTip shows for a point in the line's own coordinates.
    QString toolTipText(const QPoint& linePoint, const QModelIndex& index) const;
    QString toolTipCopyImage() const;
    QString toolTipEditImage() const;
    QString toolTipFun() const;
    // The fun button's tool tip on a line: the caption and that a new product starts.
    QString toolTipFunLine() const;
    QString toolTipCrop() const;
    QString toolTipTrashcan() const;
    QString toolTipEditProperties() const;
    QString toolTipProductInfo() const;
    QString toolTipCompletness() const;
    // The tool tip of a damaged product's mark: why it cannot be ordered.
    QString toolTipDamage(const QStringList& damage) const;
    QString toolTipQuality(int level) const;
    QString toolTipUnknownProduct() const;

    // ---- editor row ------------------------------------------------------------------------
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    // Where the click that opens an editor lies in the line of that row (line coordinates).
    QPoint clickPointInLine(int row) const;

    static void loadQualityPixmaps();
    static void loadIsCompletePixmap();
    // The mark of a damaged product, which cannot be ordered (drawn, not loaded).
    static const QPixmap& damagedMark();
    static QStringList damageOf(const QModelIndex& index);

public slots:
    virtual void widgetChanged(QWidget* editor);
    virtual void setProductID(int row, QString productID) const;
    virtual void setAmount(int row, KpOrderListViewItem* editor);

private:
    QSize iconSize(const char* name, QSize& cache) const;
    QAbstractItemView* itemView() const;
    void paintIcon(QPainter* painter, const char* name, const QRect& rect) const;

    bool online = true;
    int rowWidth = 300;
    int rowHeight = 70;
    QObject* view;
    mutable int scrollOffset = 0;
    mutable bool thumbnailHit = false;
    mutable QSize cachedCopyIconSize;
    mutable QSize cachedEditIconSize;
    mutable QSize cachedCropIconSize;
    mutable QSize cachedTrashcanIconSize;
    mutable QSize cachedFunIconSize;
    mutable QSize cachedProductInfoIconSize;
    mutable QSize cachedPropertiesIconSize;

    static QPixmap* myQualityPixmaps[5];
    static QPixmap* myIsCompletePixmap;
};

#endif // KPORDERLISTVIEWDELEGATE_H
