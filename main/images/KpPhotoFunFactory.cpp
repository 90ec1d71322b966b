#include "KpPhotoFunFactory.h"

KpPhotoFunFactory* KpPhotoFunFactory::instance()
{
    static KpPhotoFunFactory* theFactory = new KpPhotoFunFactory();
    return theFactory;
}

QDialog* KpPhotoFunFactory::addDialog()
{
    qWarning("KpPhotoFunFactory::addDialog --- WARNING: the photo-fun editor is not available in "
             "this build.");
    return nullptr;
}
