#ifndef KPIMAGELOADERMPO_H
#define KPIMAGELOADERMPO_H

#include "KpImageLoader.h"

// Stereo pictures (multi-picture object): the first picture of the file is used.  It is
// decoded straight from memory; nothing is written to disk.
class KpImageLoaderMPO : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override;
    QString name() override;
    QImage* loadUpright(const QString& path, unsigned int orientation, QByteArray* exif,
                        QByteArray* icc) override;
    bool turnsWhileDecoding() const override { return true; }
    // The first picture's thumbnail through the JPEG loader's reduced decode: a stereo file is
    // listed at the cost of a JPEG file.
    QImage* loadThumb(QString& path, int width, int height, int* fullWidth, int* fullHeight,
                      QByteArray* exif, QByteArray* icc) override;

    // The bytes of the first picture: everything before the second start of image followed
    // by an APP1 marker (FF D8 FF E1); empty when the stream has no second picture.
    static QByteArray firstPicture(const QByteArray& data);

private:
    // The loader of a file that is not a JPEG stream (loaderForFile), else null.
    KpImageLoader* notAStereoFile(const QString& path);
};

#endif // KPIMAGELOADERMPO_H
