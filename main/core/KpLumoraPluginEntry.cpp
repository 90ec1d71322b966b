// The Qt plug-in entry of libKpLumora. Qt's plug-in loader creates one root instance on its
// first call, keeps it in a guarded pointer and answers the same object afterwards; that
// instance is the root host facade (empty plug-in name).

#include <QtCore/QtPlugin>

#include "KpLumoraFacade.h"

class KpLumoraRootFacade : public KpLumoraFacade
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KpLumoraInterface_iid)

public:
    KpLumoraRootFacade() : KpLumoraFacade() {}
};

#include "KpLumoraPluginEntry.moc"
