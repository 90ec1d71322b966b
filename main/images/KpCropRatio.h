#ifndef KPASPECTRATIO_H
#define KPASPECTRATIO_H

#include <QtCore/QMetaType>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

class KpAbstractProduct;
class KpCropRect;

// The allowed proportion x:y (width to height) of a crop rectangle.  Four kinds, chosen by an
// algorithm word: "standard", "freehand", "productsize" and "maximized".
class KpAspectRatio
{
public:
    // Makes the kind of the algorithm word (compared exactly); the caller owns the result.
    // Any other word is a configuration error: "Unknown AspectRatio algorithm %1" is written
    // and the program ends (KpFatal::stop).
    static KpAspectRatio* createAspectRatio(const QString& algorithm, bool constrained, int x,
                                            int y, const QString& name, const QString& caption,
                                            bool fixed);

    virtual ~KpAspectRatio();

    virtual void setProduct(KpAbstractProduct* product);
    virtual bool isFreehand() const;
    virtual QSize fitCoordinates(int width, int height, bool sameArea);
    virtual QSize fitCoordinates(int width, int height, float quotient, bool sameArea);
    virtual bool modifyCropRect(KpCropRect* crop) = 0;
    virtual bool modifyCropRectSameArea(KpCropRect* crop, const QSize& pictureSize);
    virtual bool isValidRect(const QRect& rect);

    int x() const { return m_x; }
    int y() const { return m_y; }
    void setX(int v) { m_x = v; }
    void setY(int v) { m_y = v; }
    int minRatioX() const { return m_minRatioX; }
    int minRatioY() const { return m_minRatioY; }
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& c) { m_caption = c; }
    void setFixedRatio(bool on) { m_fixedRatio = on; }
    QString algorithm() const { return m_algorithm; }
    bool isConstrained() const { return m_constrained; }
    KpAbstractProduct* getProduct() const { return m_product; }

    bool isFixedRatio() const;
    double quotient() const;
    double normalizedQuotient() const;
    double minQuotient() const;
    double minNormalizedQuotient() const;
    double nearestQuotient(double q) const;
    bool equals(const KpAspectRatio* other) const;
    void updateQuotient();

protected:
    KpAspectRatio();

    // The fit of the freehand and maximized kinds: empty when the picture's own proportion
    // is acceptable, else the inside fit of x:y.
    QSize limitFit(int width, int height);
    // Centre the fit of the crop inside the crop (standard and productsize).
    bool centredFit(KpCropRect* crop, bool sameArea = false);
    // The product's smallest proportion when constrained, else any proportion (1:0).
    void takeMinimumRatio(const KpAbstractProduct* product);

    int m_x = 1;
    int m_y = 1;
    int m_minRatioX = 1;
    int m_minRatioY = 1;
    QString m_name = QStringLiteral("undefined");
    QString m_caption = QStringLiteral("undefined");
    bool m_fixedRatio = false;
    KpAbstractProduct* m_product = nullptr;
    bool m_constrained = false;
    QString m_algorithm;
};

class KpAspectRatioStandard : public KpAspectRatio
{
public:
    void setProduct(KpAbstractProduct* product) override;
    QSize fitCoordinates(int width, int height, bool sameArea) override;
    using KpAspectRatio::fitCoordinates;
    bool modifyCropRect(KpCropRect* crop) override;
};

class KpAspectRatioFreehand : public KpAspectRatio
{
public:
    void setProduct(KpAbstractProduct* product) override;
    bool isFreehand() const override;
    QSize fitCoordinates(int width, int height, bool sameArea) override;
    using KpAspectRatio::fitCoordinates;
    bool modifyCropRect(KpCropRect* crop) override;
    bool isValidRect(const QRect& rect) override;
};

class KpAspectRatioProductSize : public KpAspectRatio
{
public:
    void setProduct(KpAbstractProduct* product) override;
    QSize fitCoordinates(int width, int height, bool sameArea) override;
    using KpAspectRatio::fitCoordinates;
    bool modifyCropRect(KpCropRect* crop) override;
    bool modifyCropRectSameArea(KpCropRect* crop, const QSize& pictureSize) override;

private:
    bool sameAreaMode = false;
};

class KpAspectRatioMaximized : public KpAspectRatio
{
public:
    void setProduct(KpAbstractProduct* product) override;
    QSize fitCoordinates(int width, int height, bool sameArea) override;
    using KpAspectRatio::fitCoordinates;
    bool modifyCropRect(KpCropRect* crop) override;
    bool isValidRect(const QRect& rect) override;
};

Q_DECLARE_METATYPE(KpAspectRatio*)

#endif // KPASPECTRATIO_H
