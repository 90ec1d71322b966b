#include "KpGetImages.h"

#include <QDebug>

KpGetImages* KpGetImages::instance()
{
    static KpGetImages* theChooser = new KpGetImages();
    return theChooser;
}

void KpGetImages::getDirectory()
{
    qWarning() << "KpGetImages::getDirectory --- WARNING: the picture chooser is not built yet.";
}

void KpGetImages::getFile()
{
    qWarning() << "KpGetImages::getFile --- WARNING: the picture chooser is not built yet.";
}
