#ifndef KPSPLASHPICTURE_H
#define KPSPLASHPICTURE_H

// The picture of the start's splash screen and the shape of its window.
//
// Decoding the lab's PNG picture (and working out its shape) costs more than the rest of the
// splash screen together, at every start, for a picture that changes only with an update of
// the lab's resources.  The decoded picture is therefore kept in a file of the user's cache
// folder, in the form the screen shows it, together with its shape, and is read from there as
// long as the PNG file has the same bytes (its size and checksum are kept with it).  A cache
// file that is missing, damaged or made for other bytes is made anew from the PNG file.

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QSplashScreen>

class KpSplashPicture
{
public:
    // The picture ready for the screen: premultiplied ARGB32 with transparent parts, RGB32
    // without.  Null when the PNG file cannot be read.
    QImage picture;
    // The window's shape, one bit per pixel (MonoLSB): the picture's transparent parts, or
    // for a picture without transparency the colour of its corners.
    QImage mask;
    // Whether the picture has transparent parts.
    bool alpha = false;
    // Whether this picture came from the cache file.
    bool fromCache = false;

    // The picture of pngFile; cacheFile is the cache to read and to make (empty: none).
    static KpSplashPicture load(const QString& pngFile, const QString& cacheFile);
    // The cache file of the splash screen in the user's cache folder.
    static QString defaultCacheFile();
};

// The splash screen of the start.  It draws its picture in bands of 64 rows: Qt hands the
// drawing of a taller picture with transparent parts or a shape to its thread pool, whose
// threads the start would create for this one picture only and which cost more than the
// drawing.  Bands of this height are drawn on the calling thread.
class KpSplashScreen : public QSplashScreen
{
public:
    using QSplashScreen::QSplashScreen;
    static constexpr int bandRows = 64;

protected:
    bool event(QEvent* event) override;
};

#endif // KPSPLASHPICTURE_H
