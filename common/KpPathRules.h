#ifndef KPPATHRULES_H
#define KPPATHRULES_H

#include <QtCore/QString>

namespace KpPLUGIN {

// Names taken from outside (a theme's or category's folder, a product ID) that become one
// folder or file name below a folder of ours.  Shared by the main library and the editor
// plug-in.
class KpPathRules
{
public:
    // Not empty, not "." or "..", no separator ("/", "\\", a drive's ":"), no control
    // character, at most 255 characters.  Blanks and letters of any script are fine.
    static bool isSafePathSegment(const QString& name);
};

} // namespace KpPLUGIN

#endif // KPPATHRULES_H
