// The exported plug-in instance of libKpfun: the host's plug-in loader creates one facade of
// the fun-product editor through it (and again only after that one was deleted).

#include "KpProductPluginFacade.h"

namespace fun_040904 {

class KpfunPluginEntry : public KpFunPluginFacade
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KpProductPluginInterface_iid FILE "Kpfun.json")
    Q_INTERFACES(KpProductPluginInterface)
};

} // namespace fun_040904

#include "KpfunPluginEntry.moc"
