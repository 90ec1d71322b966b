#ifndef KPIMAGELOADER_H
#define KPIMAGELOADER_H

#include <QtCore/QMap>
#include <QtCore/QString>

class QByteArray;
class QIcon;
class QImage;
class QPixmap;

// Reader and writer of one picture format.  A process-wide registry maps file suffixes to
// loader objects; the keys are compared exactly (case-sensitive), and each registration also
// enters the key's upper-case form.
//
// Images are returned as new objects that the caller frees.  The byte-array arguments may be
// null; when given, the loader appends the file's EXIF block or ICC profile to them.
class KpImageLoader
{
public:
    KpImageLoader();
    virtual ~KpImageLoader();

    virtual QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) = 0;
    virtual QString name() = 0;
    // The base writes nothing and answers false (formats that are only read).
    virtual bool save(QImage* image, QString& path, int quality, QByteArray* exif,
                      QByteArray* icc);
    // The base loads the whole picture, reports its size and scales it smoothly into the box
    // keeping its proportions.
    virtual QImage* loadThumb(QString& path, int width, int height, int* fullWidth,
                              int* fullHeight, QByteArray* exif, QByteArray* icc);
    virtual void reRegister();

    // ---- registry -----------------------------------------------------------------------
    static void register_for(const QString& suffix, KpImageLoader* loader);
    // The loader of the text after the last dot of name (the whole name without a dot);
    // warns "can't load format '%1'" and answers null when none is registered.
    static KpImageLoader* loader(const QString& name);
    // "*.<key>" for every key not beginning with "$", in sorted order, joined by blanks.
    static QString supportedImageFormats();

    // ---- UI icons -----------------------------------------------------------------------
    static QPixmap* loadIcon(const QString& name, QPixmap* pixmap = nullptr,
                             const QString& pluginName = QString());
    static QIcon* loadIconSet2(const QString& name, const QString& pluginName = QString(),
                               QPixmap* overlay = nullptr);
    static bool iconExists(const QString& name);
    static QString iconFileType(const QString& name);
    static QString iconToFileName(const QString& name, const QString& type,
                                  const QString& pluginName = QString());

    // ---- state of the last decode by this object -----------------------------------------
    // 1 when the file decoded last was progressive, else 0.
    int progressiveState() const { return stateProgressive; }
    // Cleared at the start of each full decode; no loader sets it.
    int specialState() const { return stateSpecial; }

protected:
    int stateProgressive = 0;
    int stateSpecial = 0;

private:
    static QMap<QString, KpImageLoader*>& registry();
};

#endif // KPIMAGELOADER_H
