#ifndef KPINFOWINDOWPRICE_H
#define KPINFOWINDOWPRICE_H

#include "KpInfoWindow.h"

// The price-list window.
// TODO(main/info): the price-list window is not built yet.
class KpInfoWindowPrice : public KpInfoWindow
{
    Q_OBJECT
public:
    explicit KpInfoWindowPrice(QWidget* parent = nullptr, const char* name = nullptr);
};

#endif
