#ifndef KPINFOWINDOWPRODUCT_H
#define KPINFOWINDOWPRODUCT_H

#include "KpInfoWindow.h"

// The product information window of one product name.
// TODO(main/info): the product page is not built yet; exec() refuses with a warning.
class KpInfoWindowProduct : public KpInfoWindow
{
    Q_OBJECT
public:
    KpInfoWindowProduct(QString productName, QWidget* parent = nullptr, const char* name = nullptr);

    QString productName() const { return myProductName; }

    // Whether the page shows prices; an opener may set it before exec().
    bool showPrices = true;

public slots:
    int exec() override;

private:
    QString myProductName;
};

#endif
