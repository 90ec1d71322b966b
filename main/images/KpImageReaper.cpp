#include "KpImageReaper.h"

#include <QDebug>

void KpImageReaper::reapUnusedImages()
{
    qDebug() << "KpImageReaper::reapUnusedImages --- INFO: the store clean-up is not built yet; nothing removed.";
}
