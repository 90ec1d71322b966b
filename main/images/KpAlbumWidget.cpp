#include "KpAlbumWidget.h"

KpAlbumWidget::KpAlbumWidget(QWidget* parent, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
}
