/*
 * Reads a frame's settings from the attributes of an element, writes them back and paints a
 * thumbnail. Shadow values equal to the defaults are left out on writing and filled in from the
 * same constants on reading, so changing a constant changes what stored frames mean. The thumbnail
 * chooses a background and an enlarged cut-out of an imaginary picture, then leaves the drawing to
 * KpFramePainter.
 */
#include "KpFrame.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include <cmath>

#include "KpEditorFrame.h"
#include "KpFramePainter.h"
#include "KpResourceFrame.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

KpFrame::KpFrame() {}

KpFrame::KpFrame(const KpVarnLayoutElement& element)
{
    myHasMainFrame = element.attributeToBool(QStringLiteral("hasMainFrame"), true);
    color = element.color(QColor(0, 0, 0), QStringLiteral("color"));
    width = element.width();
    hasShadow = element.attributeToBool(QStringLiteral("hasShadow"), false);
    shadowX = element.attributeToReal(QStringLiteral("shadowX"), defaultShadowX);
    shadowY = element.attributeToReal(QStringLiteral("shadowY"), defaultShadowY);
    shadowBlurWidth =
        element.attributeToReal(QStringLiteral("shadowBlurWidth"), defaultShadowBlurWidth);
    // Taken as it stands; the range 0 to 255 is enforced when KpFramePainter uses it.
    shadowOpacity = element.attributeToInt(QStringLiteral("shadowOpacity"), defaultShadowOpacity);
}

KpFrame::KpFrame(const QColor& frameColor, double frameWidth)
    : color(frameColor), width(frameWidth)
{
}

void KpFrame::fitVLXmlElement(KpVarnLayoutElement& element) const
{
    if (element.isNull())
        return;
    // Stores the bare switch, not hasMainFrame(), so a frame of width 0 that is switched on stays
    // switched on.
    element.setAttibuteIfNeeded(QStringLiteral("hasMainFrame"), myHasMainFrame, true, true);
    element.setColor(color, QStringLiteral("color"));
    element.setWidth(width);
    element.setAttibuteIfNeeded(QStringLiteral("hasShadow"), hasShadow, false, true);
    // The offsets are stored as a pair: if one differs from its default, both are written.
    if (qFuzzyCompare(shadowX, defaultShadowX) && qFuzzyCompare(shadowY, defaultShadowY)) {
        element.removeAttribute(QStringLiteral("shadowX"));
        element.removeAttribute(QStringLiteral("shadowY"));
    } else {
        element.setAttribute(QStringLiteral("shadowX"), shadowX);
        element.setAttribute(QStringLiteral("shadowY"), shadowY);
    }
    if (shadowBlurWidth == defaultShadowBlurWidth)
        element.removeAttribute(QStringLiteral("shadowBlurWidth"));
    else
        element.setAttribute(QStringLiteral("shadowBlurWidth"), shadowBlurWidth);
    if (shadowOpacity == defaultShadowOpacity)
        element.removeAttribute(QStringLiteral("shadowOpacity"));
    else
        element.setAttribute(QStringLiteral("shadowOpacity"), shadowOpacity);
}

void KpFrame::paintThumb(QPaintDevice& device, bool centred) const
{
    QPainter painter(&device);
    const double w = painter.window().width();
    const double h = painter.window().height();
    // A translucent band needs the gradient behind it to show that it is translucent; a shadow
    // beside an opaque band or none gets plain white to stand out against.
    if (hasMainFrame() && color.alpha() < 255)
        paintThumbBackgroundGradient(painter);
    else if (hasShadow)
        painter.fillRect(painter.window(), QColor(255, 255, 255));
    else
        paintThumbBackgroundGradient(painter);

    QRectF picture;
    if (centred) {
        picture = QRectF(w / 4, h / 4, w / 2, h / 2);
    } else if (!hasShadow) {
        picture = QRectF(w / 2, h / 2, w, h);
    } else {
        // Puts the picture's corner on which the shadow falls in the middle of the thumbnail. For
        // w = 100 and a shadow to the right the picture spans -50 to 50, leaving the right half
        // for the shadow.
        picture = QRectF(shadowX >= 0 ? -w / 2 : w / 2, shadowY >= 0 ? -h / 2 : h / 2, w, h);
    }
    painter.fillRect(picture, QColor(255, 255, 0, 100));

    // Enlargement of the frame. Without a shadow the band comes out (10 × width)^0.6 wide, which
    // keeps thin frames visible and wide ones small: width 1 gives about 4, width 10 about 16. The
    // test for width > 0 also avoids a division by zero.
    double m = 10.0;
    if (hasShadow)
        m = 2.0;
    else if (width > 0)
        m = std::pow(10.0 * width, 0.6) / width;
    painter.save();
    painter.scale(m, m);
    KpFramePainter framePainter;
    // Divided by m because the painter is scaled by m: the picture stays where it was filled above
    // and just the frame grows.
    framePainter.paint(QRectF(picture.x() / m, picture.y() / m, picture.width() / m,
                              picture.height() / m),
                       this, nullptr, &painter, nullptr, nullptr);
    painter.restore();
    painter.end();
}

KpEditorDataResource* KpFrame::createEditor() const
{
    return new KpEditorFrame(*this);
}

KpResourceData* KpFrame::createResource(const QDir& folder) const
{
    return new KpResourceFrame(folder);
}

} // namespace fun_040904
