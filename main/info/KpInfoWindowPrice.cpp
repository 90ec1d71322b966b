#include "KpInfoWindowPrice.h"

#include "KpTR.h"

KpInfoWindowPrice::KpInfoWindowPrice(QWidget* parent, const char* name)
    : KpInfoWindow(parent, name)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Prices"), tr("@Preisliste")));
}
