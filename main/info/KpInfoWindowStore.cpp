#include "KpInfoWindowStore.h"

#include "KpTR.h"

KpInfoWindowStore::KpInfoWindowStore(QWidget* parent, const char* name)
    : KpInfoWindow(parent, name)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Stores"), tr("@Filialübersicht")));
}
