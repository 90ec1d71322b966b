#ifndef KPRESOURCEFILTERIMG_H
#define KPRESOURCEFILTERIMG_H

// An image-filter resource: "filter.xml" with the root "filter" holding a filter description
// (KpFilterImg). A double click filters the selected image box, or the first image box of the
// page group that may take a filter. Its tooltip is always empty.

#include "KpResourceData.h"

namespace fun_040904 {

class KpFilterImg;
class KpGScene;

class KpResourceFilterImg : public KpResourceData
{
public:
    explicit KpResourceFilterImg(const QDir& dir);
    ~KpResourceFilterImg() override;

    static KpResourceFilterImg* trySaveNew(const QDir& folder, const KpFilterImg& filter);
    static KpResourceFilterImg* tryEditAndSaveNew(const QDir& folder);

    QString toolTip() const override { return QString(); }
    bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser) override;

    KpDataResource* createData(const KpVarnLayoutElement& element) const override;
    QString xmlFileName() const override { return QStringLiteral("filter.xml"); }
    QByteArray docElementName() const override { return QByteArrayLiteral("filter"); }

    // One undo macro "newFrame" with the filter on the first qualifying image box (not a
    // background, not a clipart, frame editable); false when none qualifies.
    bool applyToScene(KpGScene* scene) const;
};

} // namespace fun_040904

#endif // KPRESOURCEFILTERIMG_H
