#ifndef KPIMAGE_H
#define KPIMAGE_H

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QRect>
#include <QtGui/QImage>

#include <atomic>
#include <functional>

#include "SmartPtr.h"

class QByteArray;
class QFileInfo;
class QMutex;
class QPixmap;
class KpCropRect;
class KpImage;

typedef SmartPtr<KpImage> KpImagePtr;

// A picture of the image store: named by an eight-digit number and the suffix of its source
// file.  Albums, cart lines and the editors hold pictures only through KpImagePtr.
//
// Store folders (from KpConfig): "image" (saved pictures), "imageinfo" (metadata XML),
// "thumbsbig" (PNG thumbnails under the internal name), "image/optimized" (optimised copies).
class KpImage : public RefCounting
{
public:
    // Result of writing the uncropped optimised copy.
    enum class TransferResult {
        Written,    // the copy was written
        NotNeeded,  // a copy exists already, or the store file itself is sent as it is
        Failed      // the picture could not be read or the copy could not be written
    };

    // ---- process-wide store -------------------------------------------------------------
    static KpImagePtr newImage(const QString& folder, const QString& fileName);
    static KpImagePtr findImage(const QString& internalName);
    static KpImagePtr oldImage(const QString& title, const QString& internalName);
    static KpImagePtr findOrCreateImage(const QString& pathOrInternalName);
    static KpImagePtr newMemoryImage(const QImage& image, const QString& title,
                                     const QString& originalPath);
    static int findFreeNumber();
    // fileUnwritten, when given, tells whether a failure came from writing the file (a full
    // drive, mostly) rather than from encoding the picture.
    static bool saveQImageAsJPEG(QImage* image, const QString& path, QByteArray* exif,
                                 QByteArray* icc, bool* fileUnwritten = nullptr);
    // The file an order name stands for: the copy of that name in "optimized", else the store
    // file of that name in "image", else, for a picture sent as it is, the store JPEG whose
    // suffix is "jpg" in another case (storedJpegOfOrderName); empty when there is none.
    static QString getFullpathForNetworkOrder(const QString& fileName);
    // The store file in "image" of an uncropped order name ("00000007.jpg") whose suffix is
    // "jpg" in another case ("00000007.JPG") and that holds a JPEG; empty otherwise.
    static QString storedJpegOfOrderName(const QString& orderName);

    // True for names of the store's naming scheme: eight digits, optional crop info, a dot
    // and a suffix of up to five letters or digits ("00000042.JPG",
    // "00000042_10_20_1600_1200.jpg").  Names read from files are accepted only so.
    static bool isStoreName(const QString& name);
    // Absolute path of a store name strictly inside "optimized" (first) or "image"; empty
    // when the name is not a store name or no such file exists.
    static QString resolveStoreName(const QString& name);
    // True for one plain file-name segment: no "/" or "\\", no "..", no leading ".", no
    // control characters.
    static bool isPlainFileName(const QString& name);
    // Number of entries of the central list (for diagnostics).
    static int centralImageCount();
    // Forgets every entry of the central list and starts numbering at 0 again (a new data
    // root).  Holders keep their pictures.
    static void resetStore();
    // Inserts the crop info "_left_top_width_height" before the last dot of the name when the
    // rectangle is set; the name is returned unchanged otherwise.
    static QString addCropInfo(const QString& name, const KpCropRect* crop);
    // The box into which a picture of pictureSize is scaled for target; see makeJPEGforTransfer.
    static QSize fitSize(const QSize& pictureSize, const QSize& target);
    // The size a picture of pictureSize takes in box keeping its proportions, at least one
    // pixel a side.
    static QSize keptProportions(const QSize& pictureSize, const QSize& box);
    // The longest side a JPEG file holds; its encoder refuses a picture with a longer one.
    static constexpr int jpegLongestSide = 65500;
    // The size a copy written as JPEG takes: the given size where it fits, else the size
    // scaled down with its proportions until no side is above jpegLongestSide (none below one
    // pixel).
    static QSize withinJpegLimits(const QSize& size);

    virtual ~KpImage();
    virtual QString toString() const;
    virtual bool save();
    virtual bool saveAsJPEG(const QString& targetPath, bool fromOptimized);
    virtual TransferResult makeJPEGforTransfer(const QSize& target);
    virtual bool cropJPEGforTransfer(const QSize& target, const KpCropRect* crop);

    // ---- accessors ----------------------------------------------------------------------
    QString getImageTitle() const;
    QString getPureFilename() const;
    QString getFullpath() const;
    QString getOriginalFileSystemFullpath() const;
    void setOriginalFileSystemFullpath(const QString& path);
    QString imageFormat() const;
    QImage getThumbnail() const;
    QPixmap getThumbnailAsPixmap() const;
    qint64 filesize() const;
    bool isBrokenImage();
    // The picture could not be listed because it is larger than any picture the program
    // reads (KpImageLoader::withinDecodeBudget); it counts as broken, but the customer is told
    // that it is too large, not that it is damaged.
    bool isOversizedImage() const;
    // The size of an oversized picture as its file gives it; invalid for any other.
    QSize oversizedSize() const;
    bool isSavedImage() const;
    // What the program's own copy of a stored picture is against what was recorded of it when
    // it was made (its size and its SHA-256 fingerprint): there as it was, gone, or damaged
    // (cut, replaced by another file, a folder in its place, unreadable).
    enum class StoreCopy { Good, Missing, Damaged };
    // How far a copy is looked at: Quick compares what the file system tells (it is a readable
    // file of the recorded size), for every picture at the start; Full reads the file's bytes
    // for their fingerprint too, where the copy is about to be shown, cut or sent. A copy found
    // good is not read again while its size and times stay as they were.
    enum class CopyCheck { Quick, Full };
    StoreCopy storeCopyState(CopyCheck check = CopyCheck::Full) const;
    // The store copy holds an edit of a picture (no original file has its bytes): it cannot be
    // made again from an original.
    bool storeCopyIsEdit() const;
    // The one check every road that reads a store copy passes: true when the copy is good, or
    // was made again from the picture's original file because it was gone or damaged and that
    // file is still the one the copy was made of (the same number of bytes and the same SHA-256
    // fingerprint). False when the copy cannot be had as it was recorded.
    bool restoreStoreCopy(CopyCheck check = CopyCheck::Full);
    // The picture's original file is still the one its store copy was made of (the same number
    // of bytes and the same fingerprint), so the copy can be made again from it; false for an
    // edit's copy and where nothing was recorded of the original.
    bool originalMatchesRecord() const;
    // The file holds the bytes recorded of the store copy (its size and fingerprint), as a
    // copy taken of it does. Unknown (false, with *known false) where nothing was recorded.
    bool holdsStoreCopyBytes(const QString& path, bool* known) const;
    // The picture's metadata record was found damaged (cut, empty, not a file) or to be the
    // record of another copy, and what it held could not be had again from the thumbnail's
    // copy of it: nothing is known of the store copy, so it is never taken for the picture.
    bool storeRecordDamaged() const { return record == Record::Untrusted; }
    // The copy for the lab (cut or scaled, in "optimized") of that cut, or of the whole
    // picture without one, is there as it was written: its size and fingerprint are those
    // recorded beside it when it was made.
    bool transferCopyIsWhole(const KpCropRect* crop = nullptr) const;
    // A copy for the lab of that cut was written (its record is there), whether it is still
    // there as it was or not.
    bool transferCopyWasMade(const KpCropRect* crop = nullptr) const;
    // Records beside a copy for the lab, just written to path, its size and fingerprint.
    static void recordTransferCopy(const QString& path);
    // The last save() failed because the disc of the picture store had no room for the copy
    // (not because the picture could not be read).
    bool saveLackedRoom() const { return saveFoundNoRoom; }
    bool mustConvertImage() const;
    void setMustConvert(bool on);
    bool getOptimized() const;
    void setOptimized(bool on);
    int getCrc16() const;

    int width();
    int height();
    qint64 numPixels();

    QString getInternalName(const KpCropRect* crop = nullptr) const;
    QString getInternalNameOptimized(const KpCropRect* crop = nullptr) const;
    QString getFullpathOptimized(const KpCropRect* crop = nullptr) const;
    int widthOptimized();
    int heightOptimized();
    qint64 filesizeOptimized() const;
    bool existsOptimized() const;
    // Removes the copy for the lab of that cut (of the whole picture without one) and its record.
    bool removeOptimized(const KpCropRect* crop = nullptr) const;
    // True when the last copy for the lab failed at writing its file (a full drive, mostly),
    // not at reading or converting the picture.
    bool copyWriteFailed() const { return copyUnwritten; }

    // The full picture, owned by the caller, or null.  EXIF and ICC blocks are appended to
    // the arrays when they are given.
    QImage* loadImage(QByteArray* exif, QByteArray* icc);
    // The orientation the EXIF block of the picture's file gives (2 to 8 turn or mirror the
    // pixels to stand upright), 0 without one.  Read once.
    unsigned int exifOrientation();
    // The full picture as it is seen and printed: turned upright by its EXIF orientation;
    // owned by the caller, or null.
    QImage* loadUpright();
    // The picture as loadUpright gives it, read reduced to fit box (in the pixels of the upright
    // picture) as its thumbnail is read: a picture larger than the box is never held whole.
    // A picture that fits the box is read whole.  *fullSize (when given) becomes the size of
    // the whole upright picture, in whose pixels crops and edits are given.  Owned by the
    // caller, or null.
    QImage* loadUprightReduced(const QSize& box, QSize* fullSize);
    // A rectangle in the file's own pixels of a picture of rawSize, in the pixels of the
    // picture turned upright by the orientation.
    static QRect uprightRect(const QRect& rect, const QSize& rawSize, unsigned int orientation);
    // The other way: a rectangle in the pixels of the upright picture, in the file's own pixels
    // of a picture of rawSize.
    static QRect rawRect(const QRect& rect, const QSize& rawSize, unsigned int orientation);
    // The size of a picture of rawSize turned upright by the orientation (5 to 8 turn it by a
    // quarter).
    static QSize uprightSize(const QSize& rawSize, unsigned int orientation);

    // Takes the entry out of the central list.
    void remove();

    void readMetadata(bool allFields);
    bool writeMetadata();

protected:
    // Constructs a listed picture from a file (makes the thumbnail, writes nothing).
    KpImage(const QString& folder, const QString& fileName, const QString& internalName);
    // Constructs a stored picture from the store's files.
    KpImage(const QString& title, const QString& internalName);
    // An empty, broken picture that is never listed (refused names).
    KpImage();
    KpImage(const KpImage&) = delete;
    KpImage& operator=(const KpImage&) = delete;

    void createThumbnail();
    bool saveThumbnail();
    void calcWidthAndHeight();

private:
    // loadImage, a JPEG delivered upright for that orientation; turned says whether it was.
    QImage* loadImageTurned(QByteArray* exif, QByteArray* icc, unsigned int orientation,
                            bool* turned);
    // Turns an optimised copy (a cut or the whole picture, in the file's own pixels) upright
    // by the picture's EXIF orientation when the copy goes without the EXIF block.
    void turnUpright(QImage& copy, const QByteArray& exif);
    static KpImagePtr insertCentral(const QString& internalName, const KpImagePtr& image,
                                    bool replace);
    static KpImagePtr brokenEntry(const QString& name);
    // What the metadata record read for the picture is: its own (it names this copy, or this
    // program made it), one written before records named their copy (read as it is), none,
    // or one not to be trusted (damaged, or another copy's).
    enum class Record { Own, Unnamed, None, Untrusted };
    // Takes the fields of a record's text when it is one of this copy's (or names no copy);
    // answers what it is.  Nothing is taken from a record that is not.
    Record takeRecord(const QByteArray& text, bool allFields);
    // The record as the thumbnail keeps a copy of it, taken when the record itself was found
    // damaged, gone or another copy's; the record is written again from it.
    bool recoverRecordFromThumbnail();
    QString metadataText() const;
    Record record = Record::Own;

    QString imageTitle;
    QString internalName;
    QString fullpath;
    QString originalFileSystemFullpath;
    QString imageFormatText;
    QImage thumbnail;
    int widthPx = 0;
    int heightPx = 0;
    int widthOpt = 0;
    int heightOpt = 0;
    int crc16 = 0;
    qint64 originalBytes = 0; // the original file's size when the store copy was made of it
    QByteArray originalFingerprint; // and its bytes' SHA-256 (hexadecimal)
    // The store copy's own size and fingerprint where it is not its original's bytes (an edit).
    qint64 editBytes = 0;
    QByteArray editFingerprint;
    // The state of the file (size, modification and change times) in which the copy was last
    // found to hold its recorded fingerprint.
    struct FileStamp
    {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const FileStamp& o) const
        {
            return size == o.size && modified == o.modified && changed == o.changed;
        }
    };
    mutable FileStamp verifiedStamp;
    static FileStamp stampOf(const QFileInfo& info);
    bool brokenImage = false;
    QSize oversize;
    bool savedImage = false;
    bool saveFoundNoRoom = false;
    bool mustConvert = false;
    bool copyUnwritten = false;
    bool optimized = false;
    bool hasTitle = false;
    bool hasOriginalPath = false;
    std::atomic<int> orientationRead{-1};   // -1 until the EXIF block was read

public:
    // A new store picture written by write (into the path it is given, as a JPEG), as
    // newMemoryImage stores a picture held in memory; null when write fails (a file it left
    // is removed).
    static KpImagePtr newWrittenImage(const std::function<bool(const QString& path)>& write,
                                      const QString& title, const QString& originalPath);
    // Takes back a store picture just made by newWrittenImage that is not to be used after all
    // (its save was cancelled): its file, record and thumbnail are removed and the store no
    // longer knows it.
    static void discardWritten(const KpImagePtr& image);
    // The store copy's path when it holds a JPEG (made again from its original first where it
    // was lost or damaged), else empty.
    QString jpegStoreCopy();
};

Q_DECLARE_METATYPE(KpImagePtr)

#endif // KPIMAGE_H
