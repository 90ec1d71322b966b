#ifndef KPNOALBUMFACTORY_H
#define KPNOALBUMFACTORY_H

#include "KpHalvikTesmoFactory.h"

// The UI factory of edition 10005: no album administration.
class KpNoAlbumFactory : public KpHalvikTesmoFactory
{
    Q_OBJECT
public:
    using KpHalvikTesmoFactory::KpHalvikTesmoFactory;

    QStringList* programModes() override;
};

#endif
