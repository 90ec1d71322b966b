/*
 * Keeps an image filter in XML and shows its effect on a sample picture. Each step is a child
 * element with a switch and its values; reading and writing share the same fallbacks, so a child
 * that would only repeat them is left out. A step that is turned off keeps its settings. The
 * thumbnail filters a copy of a cached sample and draws it into the device's window.
 */
#include "KpFilterImg.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include "KpAveragedPixmap.h"
#include "KpEditorFilterImg.h"
#include "KpFilterImgPainter.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpResourceFilterImg.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

namespace {
const QString transparence = QStringLiteral("transparence");
const QString colorTintTag = QStringLiteral("colorTint");
const QString monochrome = QStringLiteral("monochrome");
const QString exists = QStringLiteral("exists");
} // namespace

KpFilterImg::KpFilterImg(const KpVarnLayoutElement& element)
{
    readVLXElement(element);
}

void KpFilterImg::readVLXElement(const KpVarnLayoutElement& element)
{
    const KpVarnLayoutElement t(element.child(transparence));
    // Without an "exists" attribute the mere presence of the child switches the step on; the
    // attribute can still turn it off while the values stay stored.
    hasOpacity = t.attributeToBool(exists, !t.isNull());
    // Clamped before the cast, which keeps just the low byte: 300 becomes 255 here, but would wrap
    // to 44.
    opacity = static_cast<unsigned char>(
        qBound(0, t.attributeToInt(QStringLiteral("opacity"), defaultOpacity), 255));
    const KpVarnLayoutElement c(element.child(colorTintTag));
    hasColorTint = c.attributeToBool(exists, !c.isNull());
    colorTint = c.color(defaultColorTint(), QStringLiteral("color"));
    const KpVarnLayoutElement m(element.child(monochrome));
    isMonochrome = m.attributeToBool(exists, !m.isNull());
    colorDark = m.color(QColor(0, 0, 0), QStringLiteral("colorDark"));
    colorBright = m.color(QColor(255, 255, 255), QStringLiteral("colorBright"));
}

void KpFilterImg::fitVLXmlElement(KpVarnLayoutElement& element) const
{
    if (element.isNull())
        return;
    // The child is removed if it is off and holds the default. Off with an opacity of 80 it stays,
    // so that the 80 comes back on reading.
    if (!hasOpacity && opacity == defaultOpacity) {
        element.removeChildElement(transparence);
    } else {
        KpVarnLayoutElement t(element.child(transparence, true));
        t.setAttibuteIfNeeded(exists, hasOpacity, true, true);
        if (opacity != defaultOpacity)
            t.setAttribute(QStringLiteral("opacity"), int(opacity));
        else
            t.removeAttribute(QStringLiteral("opacity"));
    }
    if (!hasColorTint && colorTint == defaultColorTint()) {
        element.removeChildElement(colorTintTag);
    } else {
        KpVarnLayoutElement c(element.child(colorTintTag, true));
        c.setAttibuteIfNeeded(exists, hasColorTint, true, true);
        c.setColor(colorTint, QStringLiteral("color"));
    }
    // Black and white here must match the fallbacks in readVLXElement(), or a removed child would
    // read back with other colours.
    if (!isMonochrome && colorDark == QColor(0, 0, 0) && colorBright == QColor(255, 255, 255)) {
        element.removeChildElement(monochrome);
    } else {
        KpVarnLayoutElement m(element.child(monochrome, true));
        m.setAttibuteIfNeeded(exists, isMonochrome, true, true);
        m.setColor(colorDark, QStringLiteral("colorDark"));
        m.setColor(colorBright, QStringLiteral("colorBright"));
    }
}

QPixmap KpFilterImg::thumbPixmap()
{
    static bool loaded = false;
    static QPixmap sample;
    if (!loaded) {
        // Set before the attempt, so a failed load warns once and later calls return the null
        // pixmap without asking the host again.
        loaded = true;
        KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
        QPixmap* pixmap = host ? host->createPixmap(QStringLiteral("filter_thumb_img")) : nullptr;
        if (pixmap && !pixmap->isNull())
            sample = *pixmap;
        else
            qWarning("KpFilterImg::thumbImage WARNING Could not load filter_thumb_img.");
        // The host's pixmap is released here even if it is null; sample keeps the picture through
        // QPixmap's implicit sharing.
        delete pixmap;
    }
    return sample;
}

void KpFilterImg::paintThumb(QPaintDevice& device, bool) const
{
    QPainter painter(&device);
    paintThumbBackgroundGradient(painter);
    // Shares its data with the cached sample until the filter changes it, so the cache stays
    // unfiltered.
    QPixmap sample = thumbPixmap();
    if (!sample.isNull()) {
        KpFilterImgPainter().applyFilterOnPixmap(sample, this);
        // The sample photo reduced to the thumbnail is averaged, as every picture shown smaller is.
        KpPLUGIN::KpAveragedPixmap().draw(&painter, QRectF(painter.window()), sample);
    }
    painter.end();
}

KpEditorDataResource* KpFilterImg::createEditor() const
{
    return new KpEditorFilterImg(*this);
}

KpResourceData* KpFilterImg::createResource(const QDir& folder) const
{
    return new KpResourceFilterImg(folder);
}

} // namespace fun_040904
