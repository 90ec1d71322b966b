#include "KpInfoWindowProduct.h"

#include <QDebug>

KpInfoWindowProduct::KpInfoWindowProduct(QString productName, QWidget* parent, const char* name)
    : KpInfoWindow(parent, name), myProductName(productName)
{
    if (!name)
        setObjectName(QStringLiteral("infowindow_product"));
}

int KpInfoWindowProduct::exec()
{
    // TODO(main/info): the product page (picture, quality hint, description, prices).
    qWarning().noquote() << QStringLiteral("KpInfoWindowProduct::exec --- WARNING: the product "
                                           "information window is not available in this build "
                                           "(\"%1\").")
                                .arg(myProductName);
    return QDialog::Rejected;
}
