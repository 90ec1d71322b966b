// Downloading resource packages into the download root of a browser's kind.

#include <QtCore/QDebug>

#include "KpBrowserResource.h"

namespace fun_040904 {

void KpBrowserResource::downloadResources()
{
    // TODO(editor/browsing): the download dialog fetches packages of the kind and refills the
    // category box afterwards.
    qWarning("KpBrowserResource::downloadResources --- WARNING: downloading resources is not "
             "available in this build.");
}

} // namespace fun_040904
