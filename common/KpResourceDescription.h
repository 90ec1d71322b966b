#ifndef KPRESOURCEDESCRIPTION_H
#define KPRESOURCEDESCRIPTION_H

#include "KpResourceParameter.h"

namespace KpPLUGIN {

// A resource's identity followed by what a resource list shows of it.
class KpResourceDescription : public KpResourceParameter
{
public:
    KpResourceDescription() {}
    KpResourceDescription(const KpResourceParameter& resource, const QString& displayName,
                          const QString& thumbnailPath, const QString& toolTip)
        : KpResourceParameter(resource), name(displayName), thumbPath(thumbnailPath),
          tooltip(toolTip) {}

    QString name;       // display name
    QString thumbPath;  // path of the thumbnail picture
    QString tooltip;
};

} // namespace KpPLUGIN

#endif // KPRESOURCEDESCRIPTION_H
