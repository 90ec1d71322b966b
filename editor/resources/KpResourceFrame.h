#ifndef KPRESOURCEFRAME_H
#define KPRESOURCEFRAME_H

// A frame resource: "frame.xml" with the root "frame" holding a frame description (KpFrame).
// A double click frames the selected item, or the first item of the page group that may
// carry a frame.

#include "KpResourceData.h"

namespace fun_040904 {

class KpFrame;
class KpGScene;

class KpResourceFrame : public KpResourceData
{
public:
    explicit KpResourceFrame(const QDir& dir);
    ~KpResourceFrame() override;

    // A new own resource in the folder holding the frame, or null. The caller owns it.
    static KpResourceFrame* trySaveNew(const QDir& folder, const KpFrame& frame);
    // Lets the user make a frame in the frame dialog and saves it as a new own resource.
    static KpResourceFrame* tryEditAndSaveNew(const QDir& folder);

    // "Breite: W mm\nRGB-Wert: RRGGBB" (and the transparency line) of the frame.
    static QString composedToolTip(const KpFrame& frame);

    QString toolTip() const override;
    bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser) override;

    KpDataResource* createData(const KpVarnLayoutElement& element) const override;
    QString xmlFileName() const override { return QStringLiteral("frame.xml"); }
    QByteArray docElementName() const override { return QByteArrayLiteral("frame"); }

    // Puts the frame on the selected item or the first item after it (from the start of the
    // page group when nothing, or a clipart, is selected) that may carry one; one undo macro
    // "newFrame". False when no item qualifies.
    bool applyToScene(KpGScene* scene) const;
};

} // namespace fun_040904

#endif // KPRESOURCEFRAME_H
