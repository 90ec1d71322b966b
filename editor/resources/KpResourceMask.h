#ifndef KPRESOURCEMASK_H
#define KPRESOURCEMASK_H

// A layered picture overlay: masks and collages (a shape through which the image box's
// picture shows, with pictures over and under it), cliparts (a picture with its own
// transparency in an image box of its own) and the decoration of a product (an overlay
// around the customer's page with the rectangle the page takes in it). The folder holds up to
// four picture sub-resources and an optional "mask_info.xml" with placement data.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QPixmap>
#include <QtXml/QDomDocument>

#include <memory>

#include "KpResource.h"

namespace fun_040904 {

class KpResourceImg;
class KpVarnLayoutElement;

class KpResourceMask : public KpResource
{
public:
    KpResourceMask(const QDir& dir, bool isClipArt);
    KpResourceMask(const QString& path, bool isClipArt);
    ~KpResourceMask() override;

    static KpResourceMask* tryConvert(const QString& path);
    static KpResourceMask* tryNew(const QString& path);
    static KpResourceMask* tryCreateDecoration(const QList<QDir>& folders,
                                               const QString& productID,
                                               const QString& layoutTypeName);
    // The size a clipart takes on the page: its foreground's pixels at the product's
    // resolution (pixels × 10 × unit factor / dpi), at most a third of the page group; without
    // a resolution the third of the page group (with the picture's proportions).
    static QSizeF clipartSize(const QSizeF& pixels, double unitFactor, int dpi,
                              const QSizeF& pageGroupSize);

    void init();
    void createSubResources();
    KpResourceImg* createSubResourceImg(const QString& name);
    void createMaskInfo();
    bool tryCreateForegroundImgAndTransparencyFromForeGround();
    bool createHeuristicForegroundTransparency();

    Qt::Alignment alignment();
    bool tursWithOrientation();
    bool hasFixedWidth() const;
    bool hasFixedHeight() const;
    QRectF originalImageRect();
    QRectF visibleSubRect();
    QRectF determineVisibleSubRect();

    QPixmap loadOriginalForeground() const;
    void unloadOriginalForeground() const;
    QPixmap originalForeground() const;

    QPixmap thumb(bool quiet = false) override;
    bool removeIfAllowed() override;
    bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser) override;

    bool isClipArt() const { return myIsClipArt; }
    bool hasMaskInfo() const { return myMaskInfoRoot != nullptr; }
    KpResourceImg* transparency() const { return myTransparency; }
    KpResourceImg* foregroundImg() const { return myForegroundImg; }
    KpResourceImg* foregroundTransparency() const { return myForegroundTransparency; }
    KpResourceImg* backgroundImg() const { return myBackgroundImg; }

    // The picture with the grey value of alpha's pixels ((11 r + 16 g + 5 b) / 32, the red
    // channel of a grey picture) as its alpha channel, in place of any alpha it had; alpha is
    // stretched to the picture's size when it differs.
    static QImage withAlphaChannel(const QImage& picture, const QImage& alpha);

private:
    QPixmap composeForeground(bool cache) const;

    KpResourceImg* myTransparency = nullptr;
    KpResourceImg* myForegroundImg = nullptr;
    KpResourceImg* myForegroundTransparency = nullptr;
    KpResourceImg* myBackgroundImg = nullptr;
    // The loaded foreground with its transparency, and the cache keys of the two pictures it
    // was composed of.
    mutable QPixmap myComposedForeground;
    mutable QPair<qint64, qint64> myComposedKeys;
    QDomDocument myMaskInfo;
    KpVarnLayoutElement* myMaskInfoRoot = nullptr;
    QRectF* myOriginalImageRect = nullptr;
    QRectF* myVisibleSubRect = nullptr;
    Qt::Alignment myAlignment;
    bool* myTurnsWithOrientation = nullptr;
    bool myIsClipArt = false;
};

} // namespace fun_040904

#endif // KPRESOURCEMASK_H
