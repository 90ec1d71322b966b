#ifndef KPFILTERIMG_H
#define KPFILTERIMG_H

// An image filter: how the picture of an image box is shown and printed without touching the
// picture file. Three steps, each switched on by itself: a duotone between a dark and a
// bright colour, a translucent colour laid over the picture, and one transparency for every
// pixel. Kept as the child element "item_filter" of an image box and as the root element
// "filter" of a filter resource's "filter.xml".

#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include "KpDataResource.h"

namespace fun_040904 {

class KpFilterImg : public KpDataResource
{
public:
    KpFilterImg() {}
    explicit KpFilterImg(const KpVarnLayoutElement& element);
    KpFilterImg(const KpFilterImg& other) = default;
    KpFilterImg& operator=(const KpFilterImg& other) = default;
    ~KpFilterImg() override {}

    void readVLXElement(const KpVarnLayoutElement& element);
    void fitVLXmlElement(KpVarnLayoutElement& element) const override;
    void paintThumb(QPaintDevice& device, bool centred) const override;
    KpEditorDataResource* createEditor() const override;
    KpResourceData* createResource(const QDir& folder) const override;
    bool isNull() const override { return !hasOpacity && !hasColorTint && !isMonochrome; }

    // The sample picture of the thumbnails, loaded once from the host.
    static QPixmap thumbPixmap();

    static constexpr unsigned char defaultOpacity = 150;
    static QColor defaultColorTint() { return QColor(255, 0, 0, 100); }

    bool hasOpacity = false;
    unsigned char opacity = defaultOpacity;
    bool hasColorTint = false;
    QColor colorTint = defaultColorTint();
    bool isMonochrome = false;
    QColor colorDark = QColor(0, 0, 0);
    QColor colorBright = QColor(255, 255, 255);
};

} // namespace fun_040904

#endif // KPFILTERIMG_H
