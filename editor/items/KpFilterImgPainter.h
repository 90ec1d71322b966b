#ifndef KPFILTERIMGPAINTER_H
#define KPFILTERIMGPAINTER_H

// Applies an image filter to a pixmap: duotone, then tint, then transparency, each on the
// result of the one before.

class QPixmap;

namespace fun_040904 {

class KpFilterImg;

class KpFilterImgPainter
{
public:
    virtual ~KpFilterImgPainter() {}

    void applyFilterOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const;
    void applyMonochromeOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const;
    void applyColorTintOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const;
    void applyTransparenceOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const;
};

} // namespace fun_040904

#endif // KPFILTERIMGPAINTER_H
