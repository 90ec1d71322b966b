#ifndef KPRESOURCEPARAMETER_H
#define KPRESOURCEPARAMETER_H

#include <QtCore/QString>

namespace KpPLUGIN {

// Identity of one editor resource (template, background, mask, frame, colour, clipart,
// filter, collage or style) as it crosses the plug-in interface.
class KpResourceParameter
{
public:
    KpResourceParameter() {}
    KpResourceParameter(const QString& type, const QString& category, const QString& name,
                        const QString& mainWorkingPathSubdir)
        : resourceType(type), resourceCategory(category), resourceName(name),
          resourceMainWorkingPathSubdir(mainWorkingPathSubdir) {}

    QString resourceType;                   // the resource kind as the core API names it
    QString resourceCategory;               // category folder within the kind
    QString resourceName;                   // the resource's folder name
    QString resourceMainWorkingPathSubdir;  // folder relative to the host's data root
};

} // namespace KpPLUGIN

#endif // KPRESOURCEPARAMETER_H
