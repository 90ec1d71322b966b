#ifndef KPIPHOTO_H
#define KPIPHOTO_H

#include <QStringList>

// The reader of the iPhoto library.
// TODO(main/images): the iPhoto library reader is not built yet; there is never a library.
class KpiPhoto
{
public:
    // The library when it lists at least one album, else null.
    static KpiPhoto* instance();
    QStringList albumNames() const { return QStringList(); }
    QStringList imagesForAlbum(int position) const;
};

#endif
