#ifndef KPFUNPRODUCT_H
#define KPFUNPRODUCT_H

// The document of fun products: one page group with one sheet (page 201) whose size lies
// between the sizes at the product's smallest and largest aspect ratio, turned between
// portrait and landscape through the undo stack. It is ordered as one JPEG rendering
// ("all.jpg") instead of the PDF and layout files of the base product.

#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include "KpComplexProduct.h"

namespace fun_040904 {

class KpFunGScene;

class KpFunProduct : public KpComplexProduct
{
    Q_OBJECT

public:
    KpFunProduct(const QDir& container, const QString& productID, QObject* parent = nullptr);
    ~KpFunProduct() override;

    // ---- overrides ------------------------------------------------------------------------
    QString productname() override;
    int numberOfPagesDefault() override { return 1; }
    // One page group of one page per page, as createPages makes them.
    int numberOfInletPagesLaidOut(const QMap<QString, QString>& properties) override
    {
        return numberOfPages(properties);
    }
    bool isTransposed() override;
    void createNewProduct(const QDomElement& element) override;
    QRectF calculatePrintRect(const KpPage* page, bool withTurnover) override;
    QPainterPath clipPathOfView(const KpPage* page, const KpGScene* scene) override;
    QImage createThumbnail(const QSize& size) override;
    bool print(const QString& pdfPath, const QString& layoutPath) override;
    bool createOrderFiles(const QString& targetFolder) override;
    // A fun product without printable content is refused by its order output.
    QString orderFileRefusalReason() override;
    bool hasPrintableContent() const;
    QList<QHash<QString, QString>> orderFileData(const QString& productID,
                                                 const QString& containerPath) override;

    // ---- own ----------------------------------------------------------------------------------
    virtual QPainterPath marginPath(const KpPage& page);
    virtual QPainterPath marginCorners(const KpPage& page);
    virtual bool print(const QString& file);
    virtual void initExtremalPageSizes(const QMap<QString, QString>& properties);
    virtual bool printImage(QImage& image, QSizeF size, bool printArea, int quality,
                            KpGIPageGroup* pageGroup);
    virtual bool createPages(const QMap<QString, QString>& properties, const QDomElement& element);
    virtual double widthOversizeBorder(const QMap<QString, QString>& properties);
    virtual double heightOversizeBorder(const QMap<QString, QString>& properties);
    virtual QSizeF mmPageSize(const QMap<QString, QString>& properties);

    QSizeF productPageSize() const { return myProductPageSize; }
    QSizeF biggestPageSize() const { return myBiggestPageSize; }
    QSizeF maximalPageSize() const { return myMaximalPageSize; }
    QSizeF minimalPageSize() const { return myMinimalPageSize; }
    KpFunGScene* funScene() const;
    Qt::Orientation orientation();
    void setOrientation(Qt::Orientation orientation);
    void changeOrientation();
    bool isFixedOriented() const;
    bool isRenderingThumbnail() const { return myThumbnailFlag; }

private:
    bool myThumbnailFlag = false;
    QSizeF myBiggestPageSize = QSizeF(-1, -1);
    QSizeF myMaximalPageSize = QSizeF(-1, -1);
    QSizeF myMinimalPageSize = QSizeF(-1, -1);
    QSizeF myProductPageSize = QSizeF(-1, -1);
};

// The canvas variant ("main_pluginType" "canvas"): nothing of its own.
class KpFunProductCanvas : public KpFunProduct
{
    Q_OBJECT

public:
    KpFunProductCanvas(const QDir& container, const QString& productID, QObject* parent = nullptr)
        : KpFunProduct(container, productID, parent)
    {
    }
};

} // namespace fun_040904

#endif // KPFUNPRODUCT_H
