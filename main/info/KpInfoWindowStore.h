#ifndef KPINFOWINDOWSTORE_H
#define KPINFOWINDOWSTORE_H

#include "KpInfoWindow.h"

// The store-list window.
// TODO(main/info): the store-list window is not built yet.
class KpInfoWindowStore : public KpInfoWindow
{
    Q_OBJECT
public:
    explicit KpInfoWindowStore(QWidget* parent = nullptr, const char* name = nullptr);
};

#endif
