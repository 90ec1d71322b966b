#include "KpiPhoto.h"

KpiPhoto* KpiPhoto::instance()
{
    return nullptr;
}

QStringList KpiPhoto::imagesForAlbum(int) const
{
    return QStringList();
}
