#include "KpConfig.h"

#include <QDebug>

// The price-list expiry check that runs right after the settings object is created.
// TODO(main/config): the expiry check and the price-list update runs are not built yet; the
// check only reports that it did nothing.
void KpConfig::checkUpdate()
{
    qDebug() << "KpConfig::checkUpdate --- INFO: the price-list expiry check is not available in "
                "this build; nothing is checked.";
}
