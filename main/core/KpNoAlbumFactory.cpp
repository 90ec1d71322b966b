/*
 * Names the program modes of one edition in a newly allocated list.
 */
#include "KpNoAlbumFactory.h"

QStringList* KpNoAlbumFactory::programModes()
{
    return new QStringList{QStringLiteral("order"), QStringLiteral("order_edit"), QStringLiteral("work"),
                           QStringLiteral("fun")};
}
