#ifndef KPIMAGELOADERQT_H
#define KPIMAGELOADERQT_H

#include "KpImageLoader.h"

class QMutex;

// The formats the GUI toolkit reads.  Writing always produces JPEG.  EXIF and ICC are
// never read.
class KpImageLoaderQt : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override;
    QString name() override;
    bool save(QImage* image, QString& path, int quality, QByteArray* exif,
              QByteArray* icc) override;

    static QMutex* mutex();
};

#endif // KPIMAGELOADERQT_H
