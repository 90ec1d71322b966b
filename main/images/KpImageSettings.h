#ifndef KPIMAGESETTINGS_H
#define KPIMAGESETTINGS_H

#include <QtCore/QString>

class QImage;

// The values the image store and the picture loaders read from the application
// configuration, the user settings and the UI factory, in one place.
//
// Loaders run on pool threads: every accessor here only reads.  A value may be fixed
// with the setters (tools, benchmarks and tests that run without an installed
// configuration); a fixed value wins over the configuration.
class KpImageSettings
{
public:
    // ---- application configuration ------------------------------------------------------
    static int jpegQuality();
    static bool useICC();
    static bool useEXIF();
    static QString printMode();
    static QString iconExtension();

    // ---- master data --------------------------------------------------------------------
    // Whether group sets are in use (they exist and may not be mixed).
    static bool groupSetsUsed();

    // ---- UI factory ---------------------------------------------------------------------
    static int thumbWidth();
    static int thumbHeight();
    // The thumbnail as the store keeps it (the factory frames it and marks EXIF and ICC).
    static QImage composeThumbnail(const QImage& small, bool hasExif, bool hasIcc);

    // ---- store folders (user settings) --------------------------------------------------
    static QString imageDirectory();
    static QString imageInfoDirectory();
    static QString thumbsDirectory();
    static QString optimizedImageDirectory();

    // ---- fixed values -------------------------------------------------------------------
    // Puts the whole store below root ("image", "imageinfo", "thumbsbig",
    // "image/optimized"), creating the folders.  An empty root returns to the user settings.
    static void setStoreRoot(const QString& root);
    static void setJpegQuality(int quality);
    static void setUseICC(bool on);
    static void setUseEXIF(bool on);
    static void setPrintMode(const QString& mode);
    static void setThumbSize(int width, int height);
    // Forgets every fixed value.
    static void reset();

private:
    KpImageSettings() = delete;
};

#endif // KPIMAGESETTINGS_H
