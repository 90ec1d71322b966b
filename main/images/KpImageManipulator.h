#ifndef KPIMAGEMANIPULATOR_H
#define KPIMAGEMANIPULATOR_H

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

// The picture edits of the picture editor and the photo-fun editor.  Operations returning a
// pointer allocate a new image for the caller, except those documented as "in place", which
// change and return the image they were given.  Every per-pixel operation writes opaque
// pixels.  Pictures of other layouts than 32 bits are converted to 32 bits first (indexed
// pictures are turned and mirrored as they are).
class KpImageManipulator
{
public:
    KpImageManipulator();
    virtual ~KpImageManipulator();

    virtual QImage* turnLeft(QImage* image);
    virtual QImage* turnRight(QImage* image);
    virtual QImage* mirror(QImage* image);
    virtual QImage* invert(QImage* image);
    // Automatic levels, in place.
    virtual QImage* optimization(QImage* image);
    // In place.
    virtual QImage* toGrayscale(QImage* image);
    // In place; the rectangle is clipped to the picture.
    virtual QImage* removeRedEyes(QImage* image, const QRect& rect);
    virtual QImage* crop(QImage* image, const QRect& rect);
    virtual QImage darken(const QImage& image, float factor);
    virtual QImage lighten(const QImage& image, float factor);
    virtual QImage contrastIncr(const QImage& image, float factor);
    virtual QImage contrastDecr(const QImage& image, float factor);
    // The same around a given average (getLumAverage of the whole picture), for a picture
    // worked on in bands of rows.
    QImage contrastIncr(const QImage& image, float factor, int average);
    QImage contrastDecr(const QImage& image, float factor, int average);
    virtual QImage scaleTo(const QImage& image, float dpi, float width, float height,
                           float leastQuality);
    virtual QImage scaleTo(const QImage& image, const QSize& size, float leastRatio);
    virtual float estimateQuality(int pixels, float dpi, float inches);
    virtual float estimateQuality(int pixels, int targetPixels);
    virtual float estimateWidthHeightRatio(float width, float height, float targetWidth,
                                           float targetHeight);

    // 1.2 raised to the power n / 40.
    static float calcFactor(int n);

    // The picture as it is shown and printed: transparent and half-transparent pixels laid
    // over white.  A picture without alpha channel comes back as it is.
    static QImage overWhite(const QImage& image);

    // The same in the picture's own memory where its layout allows (32-bit pixels with
    // alpha), so that no second picture of its size is made.  Every picture the store hands
    // out passes here (its thumbnail and every full load), whatever its format and reader.
    static void layOnWhite(QImage& picture);

    // The picture turned (and mirrored) as its EXIF orientation (1 to 8) asks, so that it
    // stands upright; 0, 1 and unknown values leave it as it is.
    QImage upright(const QImage& image, unsigned int orientation);

    // Average HSV value of the picture (integer division).
    int getLumAverage(const QImage& image) const;
    // The sum of the HSV values of the picture's pixels, of which getLumAverage is the mean.
    static qint64 lumSum(const QImage& image);

    // Histogram helpers of the automatic levels.
    void defaultNull();
    void getColor(const QImage& image);
    void cutR();
    void cutG();
    void cutB();
    void cutColors();
    int minBorderXr() const;
    int minBorderXg() const;
    int minBorderXb() const;
    int maxBorderXr() const;
    int maxBorderXg() const;
    int maxBorderXb() const;
    float getFactorR() const;
    float getFactorG() const;
    float getFactorB() const;
    // The automatic levels of the histograms gathered (getColor, over one or several parts of
    // a picture) applied to the picture, in place.
    QImage* stretchLevels(QImage* image);

private:
    unsigned int histR[256];
    unsigned int histG[256];
    unsigned int histB[256];
};

#endif // KPIMAGEMANIPULATOR_H
