#ifndef KPIMAGELOADER_H
#define KPIMAGELOADER_H

#include <QtCore/QMap>
#include <QtCore/QSize>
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
    // The picture read to be shown in a box of width x height (the picture view, the crop
    // dialog, the picture editor): its proportions kept, no larger than the box where the file
    // holds more.  The base is loadThumb; a format that decodes reduced by whole factors reads
    // the smallest of them that still covers the box and averages that down.
    virtual QImage* loadForScreen(QString& path, int width, int height, int* fullWidth,
                                  int* fullHeight);
    virtual void reRegister();
    // The whole picture turned upright as its EXIF orientation (1 to 8) says, where the loader
    // turns it while decoding (turnsWhileDecoding): it then costs what the same picture costs
    // as it lies in its file.  The base reads the picture as it lies.
    virtual QImage* loadUpright(const QString& path, unsigned int orientation, QByteArray* exif,
                                QByteArray* icc);
    virtual bool turnsWhileDecoding() const { return false; }

    // ---- suffixes -----------------------------------------------------------------------
    // The position in name of the dot that begins the suffix of the file's own name (the part
    // after the last "/"); -1 when that name has no dot.  A dot in a folder's name
    // ("key.account/ok") begins no suffix.
    static int suffixDot(const QString& name);
    // The suffix of the file's own name ("" when it has none), as written.
    static QString fileSuffix(const QString& name);
    // The name without the suffix of the file's own name (and its dot); the name itself when
    // the file's own name has none.
    static QString withoutSuffix(const QString& name);

    // ---- registry -----------------------------------------------------------------------
    static void register_for(const QString& suffix, KpImageLoader* loader);
    // The loader of the text after the last dot of name (the whole name without a dot);
    // warns "can't load format '%1'" and answers null when none is registered.
    static KpImageLoader* loader(const QString& name);
    // "*.<key>" for every key not beginning with "$", in sorted order, joined by blanks.
    static QString supportedImageFormats();
    // The loader of what the file holds, whatever its name: its first bytes tell a JPEG (the
    // stereo loader's when the name is of a stereo file), a PNG, GIF or BMP (the row readers of
    // the toolkit loader), a TIFF, a portable map, X bitmap or X pixmap (the toolkit loader's);
    // a file they do not tell (or that cannot be read) gets the
    // loader of its name, as loader() gives it.  Every loader hands a file of another format
    // to this one's answer, so that each format is read by its own reader on every road: a
    // JPEG saved as .png gets the JPEG thumbnail, a bitmap saved as .jpg is read as a bitmap
    // and keeps its name.
    static KpImageLoader* loaderForFile(const QString& path);

    // ---- UI icons -----------------------------------------------------------------------
    static QPixmap* loadIcon(const QString& name, QPixmap* pixmap = nullptr,
                             const QString& pluginName = QString());
    static QIcon* loadIconSet2(const QString& name, const QString& pluginName = QString(),
                               QPixmap* overlay = nullptr);
    static bool iconExists(const QString& name);
    static QString iconFileType(const QString& name);
    static QString iconToFileName(const QString& name, const QString& type,
                                  const QString& pluginName = QString());

    // ---- the size of a picture ------------------------------------------------------------
    // One rule for every format and every road that reads a picture (its thumbnail, the
    // store's copy and every full load): a picture of more than maxPixels pixels or more than
    // maxSide pixels a side, or whose decode would hold more than maxDecodeBytes at once (the picture itself at 4 bytes a
    // pixel, or more where the decoder gives more, and what the decoder keeps besides it), is
    // refused as oversized before anything is allocated.  The thumbnail is refused exactly
    // where the full load would be, so that a picture an album shows can be opened, edited and
    // ordered.
    static const quint64 maxPixels = quint64(1) << 28;
    // What a picture costs to read follows its rows and its columns as well as its pixels: a
    // decoder spends a step on each row however narrow it is, and a row millions of pixels wide
    // is held and widened whole.  So neither side may be longer than maxSide pixels, the most a
    // JPEG or GIF file can hold and far beyond any print: a picture of 1 x 268435456 pixels
    // (within maxPixels) is refused as oversized, as one of 16777216 x 16 is, instead of taking
    // half a minute for its thumbnail; every shape within the rule costs at most what a picture
    // of maxPixels in a square costs.
    static const quint64 maxSide = 65535;
    // 1 GiB: the largest picture allowed at 4 bytes a pixel.
    static quint64 maxDecodeBytes();
    // Changes the budget for the whole process (tests).
    static void setMaxDecodeBytes(quint64 bytes);
    // Whether a picture of that size may be decoded: within maxSide a side and maxPixels, and
    // its pixels at bytesPerPixel (at least 4: every road works on 32-bit pixels) plus
    // extraBytes within maxDecodeBytes.
    static bool withinDecodeBudget(quint64 width, quint64 height, quint64 bytesPerPixel = 4,
                                   quint64 extraBytes = 0);
    // What a read keeps besides the picture is bounded by bytes too: every buffer a reader
    // sizes from the picture's width (a row of the file as it is stored, a row of 32-bit
    // pixels, a band of rows being turned) holds at most maxBandBytes, a sixteenth of the
    // decode budget (64 MiB of 1 GiB).  A band holds as many rows as fit (bandRows); a
    // picture a single row of which does not fit is refused as oversized, since a row is the
    // least a reader decodes at once.
    static quint64 maxBandBytes();
    // The rows of rowBytes each that a band holds: wanted, as far as maxBandBytes allows,
    // but at least one.
    static int bandRows(quint64 rowBytes, int wanted);
    // The size rule of every reader, judged from the picture's header before any buffer is
    // sized (the decoder library's own included): within the decode budget
    // (withinDecodeBudget with bytesPerPixel and extraBytes), and the least a reader holds at
    // once, one row, within a band: the row of 32-bit pixels (width x 4 bytes) and the row as
    // the file stores it or the decoder widens it (rowBytes; 0 when no wider).  Every road that
    // reads the picture (its header aside: listing, thumbnail, opening, the order's copy)
    // judges it by this one rule, so a picture that is listed can be opened.
    static bool withinSizeRule(quint64 width, quint64 height, quint64 rowBytes = 0,
                               quint64 bytesPerPixel = 4, quint64 extraBytes = 0);
    // withinSizeRule for a reader: a picture beyond it is logged as "<reader> --- WARNING:
    // refusing <w> x <h> pixels in <path>" and noted (noteOversized), so that every road calls
    // it too large.  Answers whether the picture may be read.
    static bool admitSize(const char* reader, const QString& path, quint64 width, quint64 height,
                          quint64 rowBytes = 0, quint64 bytesPerPixel = 4, quint64 extraBytes = 0);
    // A loader that refuses a picture for its size notes it here, for the thread that asked:
    // the image store then tells the customer that the picture is too large instead of taking
    // it for a damaged file.  takeOversized answers the size of the picture refused since the
    // last call on this thread (an invalid size when none was) and forgets it.
    static void noteOversized(quint64 width, quint64 height);
    static QSize takeOversized();

    // ---- turning a picture while it is read ----------------------------------------------
    // Writes count rows of the file (the first of them the file's row firstRow), stride bytes
    // apart, as columns of target (8 or 32 bits a pixel, as high as a row is wide): row
    // firstRow + i becomes column firstRow + i, counted from the right when fromRight, and
    // pixel x of a row goes to row x, counted from the bottom when fromBottom.  A picture
    // turned by a quarter is so turned into place a band of rows at a time, never held twice.
    static void turnRowsIntoColumns(const uchar* rows, size_t stride, int count, int firstRow,
                                    bool fromRight, bool fromBottom, QImage* target);
    // Asks the system to back the memory of a new, large picture (not yet written) with large
    // pages where it can: a picture of a gigabyte otherwise takes a quarter of a million pages,
    // each found, cleared and looked up on its own as the picture is written, which costs
    // more than decoding it; and a picture turned while it is read writes its rows a piece
    // at a time, each row on pages of its own.
    static void adviseLargePages(QImage* image);
    // Where bands of bandRows rows turned into target (from the left) begin: at rows
    // k * bandRows - offset (the first band holds bandRows - offset rows), so that each band
    // fills whole cache lines of the target's rows.  0 when the target's rows do not all begin
    // alike.
    static int turnedBandOffset(const QImage& target, int bandRows);

    // ---- state of the last decode by this object -----------------------------------------
    // 1 when the file decoded last was progressive, else 0.
    int progressiveState() const { return stateProgressive; }
    // Cleared at the start of each full decode; no loader sets it.
    int specialState() const { return stateSpecial; }

protected:
    // The loader that reads the file when it is one of another format (loaderForFile), else
    // null.
    KpImageLoader* readerElsewhere(const QString& path);

    // A decoded thumbnail brought to the box of width x height (it is given up): kept in
    // proportion, but at least a pixel high and wide, so that a picture thousands of times
    // wider than high still has one.  Null for null.
    static QImage* toThumbSize(QImage* decoded, int width, int height);

    int stateProgressive = 0;
    int stateSpecial = 0;

private:
    static QMap<QString, KpImageLoader*>& registry();
};

#endif // KPIMAGELOADER_H
