/*
 * Accepts or refuses a name as a single path component, without altering it or touching the disk.
 */
#include "KpPathRules.h"

namespace KpPLUGIN {

bool KpPathRules::isSafePathSegment(const QString& name)
{
    // Length counts UTF-16 units; dots fail only as the whole name, so "a..b" passes.
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace KpPLUGIN
