#ifndef KPFRAME_H
#define KPFRAME_H

// A frame: a band of one colour around an item's rectangle and, independently, a soft black
// drop shadow. The same attributes form the child element "item_frame" of a framed item and
// the root element "frame" of a frame resource's "frame.xml". Lengths are layout units
// (millimetres on the page).

#include <QtGui/QColor>

#include "KpDataResource.h"

namespace fun_040904 {

class KpFrame : public KpDataResource
{
public:
    KpFrame();
    explicit KpFrame(const KpVarnLayoutElement& element);
    // A main frame of that colour and width without shadow (the frame dialog's start).
    KpFrame(const QColor& color, double width);
    KpFrame(const KpFrame& other) = default;
    KpFrame& operator=(const KpFrame& other) = default;
    ~KpFrame() override {}

    void fitVLXmlElement(KpVarnLayoutElement& element) const override;
    void paintThumb(QPaintDevice& device, bool centred) const override;
    KpEditorDataResource* createEditor() const override;
    KpResourceData* createResource(const QDir& folder) const override;
    // No shadow and no visible main frame.
    bool isNull() const override { return !hasShadow && !hasMainFrame(); }

    // The main frame is switched on and has a width.
    bool hasMainFrame() const { return myHasMainFrame && width > 0; }
    bool mainFrameSwitch() const { return myHasMainFrame; }
    void setMainFrame(bool on) { myHasMainFrame = on; }

    static constexpr double defaultShadowX = 1.0;
    static constexpr double defaultShadowY = 2.5;
    static constexpr double defaultShadowBlurWidth = 10.0;
    static constexpr int defaultShadowOpacity = 200;

    QColor color = QColor(0, 0, 0);
    double width = 0.0;
    bool hasShadow = false;
    double shadowX = defaultShadowX;
    double shadowY = defaultShadowY;
    double shadowBlurWidth = defaultShadowBlurWidth;
    int shadowOpacity = defaultShadowOpacity;

private:
    bool myHasMainFrame = true;
};

} // namespace fun_040904

#endif // KPFRAME_H
