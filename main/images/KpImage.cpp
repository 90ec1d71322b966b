#include "KpImage.h"
#include "KpWholeFile.h"

#include "KpCropRect.h"
#include "KpDownloadCheck.h"
#include "KpExif.h"
#include "KpImageLoader.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageLoaderQt.h"
#include "KpImageManipulator.h"
#include "KpImageSettings.h"
#include "KpPlatformIndependent.h"
#include "KpXmlText.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QBuffer>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtCore/QWaitCondition>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The loader that reads a picture of that format (its suffix, which decides whether a file is
// a picture at all) from the file: the one of what the file holds, whatever its name.
KpImageLoader* readerOf(const QString& format, const QString& path)
{
    return KpImageLoader::loader(format) ? KpImageLoader::loaderForFile(path) : nullptr;
}

// Whether the file holds a JPEG stream, whatever its name says (a bitmap saved as .jpg is
// sent to the lab as a JPEG made from it, never as it is): its first bytes are a JPEG's start
// of image and the marker after it. An empty or unreadable file, or a folder, holds none,
// whatever its suffix.
bool holdsJpeg(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    if (!file.read(3).startsWith("\xFF\xD8\xFF"))
        return false;
    KpImageLoader* reader = KpImageLoader::loaderForFile(path);
    return reader && reader->name() == QLatin1String("JPEG");
}

// The lock of the store copies' checks and of their making again: the views, the order and
// the upload may ask for the same picture at once.
QMutex& storeCopyLock()
{
    static QMutex lock;
    return lock;
}

// The central list of every picture the program has made or read.  Its lock is held only
// for look-ups, inserts and erases, never while a picture is constructed; a name whose
// picture is being read from the store is marked, so a second thread asking for it waits
// for the first one instead of reading (and writing its thumbnail) a second time.
struct CentralList
{
    QMutex mutex;
    QWaitCondition constructed;
    QMap<QString, KpImagePtr> map;
    QSet<QString> constructing;
};

CentralList& central()
{
    static CentralList list;
    return list;
}

struct Numbering
{
    QMutex mutex;
    int current = 0;
};

Numbering& numbering()
{
    static Numbering n;
    return n;
}

QString number8(int n)
{
    return QString::asprintf("%08d", n);
}

// True when any file of the folder begins with the eight characters.
bool folderHasNumber(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    return !dir.entryList(QStringList(prefix + QLatin1Char('*')), QDir::Files | QDir::Hidden)
                .isEmpty();
}

bool isDigits(const QString& s, int from, int to)
{
    if (from >= to)
        return false;
    for (int i = from; i < to; ++i) {
        if (!s.at(i).isDigit() || s.at(i).unicode() > 127)
            return false;
    }
    return true;
}

QString metadataPath(const QString& internalName)
{
    return QDir(KpImageSettings::imageInfoDirectory())
        .absoluteFilePath(internalName.left(8) + QStringLiteral(".xml"));
}

// The key under which a thumbnail keeps a copy of its picture's metadata record.
const char* const recordKey = "kpimageinfo";

// The file beside a copy for the lab that holds its size and fingerprint as it was written.
QString transferRecordPath(const QString& copyPath)
{
    const QFileInfo copy(copyPath);
    return copy.dir().filePath(QLatin1Char('.') + copy.fileName() + QStringLiteral(".sha256"));
}

QString thumbnailPath(const QString& internalName)
{
    return QDir(KpImageSettings::thumbsDirectory()).absoluteFilePath(internalName);
}

QString cropInfo(const KpCropRect* crop)
{
    if (!crop || !crop->isSet())
        return QString();
    return QStringLiteral("_%1_%2_%3_%4")
        .arg(crop->rect.left())
        .arg(crop->rect.top())
        .arg(crop->rect.width())
        .arg(crop->rect.height());
}

// Inclusive containment of a canonical path in a folder.
bool isInsideFolder(const QString& canonicalPath, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return false;
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// A part of a picture reduced to a smaller size while its rows come in, top to bottom: every
// pixel of the result is the average of the picture's pixels it covers, each weighed by how
// much of it is covered (a box filter, as the toolkit's smooth scaling reduces).  The part may
// reach out of the picture: what lies outside is white.  Only the result and the sums of two
// of its rows are held.
class RowReducer
{
public:
    RowReducer(const QRect& part, const QSize& pictureSize, const QSize& size)
        : part(part), picture(pictureSize), out(size, QImage::Format_RGB32),
          scaleX(double(part.width()) / size.width()), scaleY(double(part.height()) / size.height())
    {
        if (out.isNull())
            return;
        const int w = part.width();
        cell.resize(size_t(w));
        share.resize(size_t(w));
        for (int c = 0; c < w; ++c) {
            const int o = qMin(int(c / scaleX), size.width() - 1);
            const double border = (o + 1) * scaleX;
            cell[size_t(c)] = o;
            // The share of the column in its cell; the rest falls into the next one.
            share[size_t(c)] = o + 1 < size.width() && c + 1 > border ? float(border - c) : 1.0f;
        }
        across.assign(size_t(size.width()) * 3, 0.0f);
        sums.assign(size_t(size.width()) * 3, 0.0f);
        nextSums.assign(size_t(size.width()) * 3, 0.0f);
    }

    bool isValid() const { return !out.isNull(); }

    // Rows of the picture from row top on (32-bit).
    void addRows(const QImage& rows, int top)
    {
        for (int i = 0; i < rows.height(); ++i) {
            const int y = top + i;
            if (y < part.top() || y > part.bottom())
                continue;
            whiteUpTo(y);
            addRow(reinterpret_cast<const QRgb*>(rows.constScanLine(i)));
        }
    }

    // The result, once the rows came (the part's rows below the picture are white).
    QImage take(const QImage& densityOf)
    {
        whiteUpTo(part.bottom() + 1);
        out.setDotsPerMeterX(densityOf.dotsPerMeterX());
        out.setDotsPerMeterY(densityOf.dotsPerMeterY());
        return std::move(out);
    }

private:
    // White rows of the part up to row y (not included) that no row of the picture reaches.
    void whiteUpTo(int y)
    {
        while (part.top() + taken < y)
            addRow(nullptr);
    }

    // The next row of the part, from the picture's row (null: a white row).
    void addRow(const QRgb* row)
    {
        std::fill(across.begin(), across.end(), 0.0f);
        float* a = across.data();
        const int w = part.width();
        for (int c = 0; c < w; ++c) {
            const int x = part.left() + c;
            const QRgb px = row && x >= 0 && x < picture.width() ? row[x] : 0xffffffffu;
            const float r = float(qRed(px));
            const float g = float(qGreen(px));
            const float b = float(qBlue(px));
            float* s = a + 3 * cell[size_t(c)];
            const float f = share[size_t(c)];
            s[0] += f * r;
            s[1] += f * g;
            s[2] += f * b;
            if (f < 1.0f) {
                const float rest = 1.0f - f;
                s[3] += rest * r;
                s[4] += rest * g;
                s[5] += rest * b;
            }
        }
        // Down: the row's share in the result's row being summed, the rest in the next one.
        const bool last = current + 1 >= out.height();
        const double border = (current + 1) * scaleY;
        const bool splits = !last && taken + 1 > border + 1e-9;
        const float f = splits ? float(border - taken) : 1.0f;
        for (size_t i = 0; i < across.size(); ++i) {
            sums[i] += f * across[i];
            if (splits)
                nextSums[i] += (1.0f - f) * across[i];
        }
        ++taken;
        if (current < out.height() && (splits || taken == part.height() || (!last && taken >= border - 1e-9))) {
            writeRow(current);
            ++current;
        }
    }

    void writeRow(int o)
    {
        const float weight = float(1.0 / (scaleX * scaleY));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(o));
        for (int x = 0; x < out.width(); ++x) {
            const float* s = sums.data() + 3 * x;
            auto level = [weight](float v) { return qBound(0, int(v * weight + 0.5f), 255); };
            line[x] = qRgb(level(s[0]), level(s[1]), level(s[2]));
        }
        sums.swap(nextSums);
        std::fill(nextSums.begin(), nextSums.end(), 0.0f);
    }

    const QRect part;
    const QSize picture;
    QImage out;
    const double scaleX;
    const double scaleY;
    std::vector<int> cell;      // per column of the part: the result's column it starts in
    std::vector<float> share;   // and its share there
    std::vector<float> across;  // one row of the part reduced across
    std::vector<float> sums;    // the result's row being summed
    std::vector<float> nextSums;
    int taken = 0;              // rows of the part summed
    int current = 0;            // the result's row being summed
};

// The part of the colour JPEG at path (of pictureSize) reduced to size while it is read a band
// of rows at a time; a null picture when it cannot be read so.
QImage reducedInBands(const QString& path, const QSize& pictureSize, const QRect& part, const QSize& size)
{
    if (size.isEmpty() || size.width() > part.width() || size.height() > part.height())
        return QImage();
    RowReducer reducer(part, pictureSize, size);
    if (!reducer.isValid())
        return QImage();
    QImage density;
    bool suited = false;
    bool done = false;
    const bool read = KpImageLoaderJPEG::readBands(
        path,
        [&](const QImage& rows, int top) {
            if (density.isNull()) {
                density = QImage(1, 1, QImage::Format_RGB32);
                density.setDotsPerMeterX(rows.dotsPerMeterX());
                density.setDotsPerMeterY(rows.dotsPerMeterY());
            }
            reducer.addRows(rows, top);
            // The rows below the part are not read.
            done = top + rows.height() > part.bottom();
            return !done;
        },
        &suited);
    if (!(read || done) || density.isNull())
        return QImage();
    return reducer.take(density);
}

// The size of the lab's copy of a part of a picture for a print of target pixels: reduced to
// the print (when reduce) and within a JPEG's limits (a longer side is scaled down until it
// fits).
QSize copySize(const QSize& part, const QSize& target, bool reduce)
{
    return KpImage::withinJpegLimits(reduce ? KpImage::keptProportions(part, KpImage::fitSize(part, target)) : part);
}

// Whether a cut of that size is reduced for a print of target pixels: the target turned to the
// cut's orientation (an upright cut of a landscape product is compared with the upright size),
// never larger than the cut.
bool cutReduces(const QSize& part, const QSize& target)
{
    const QSize box = KpImage::fitSize(part, target);
    return !(part.width() <= 1.2 * box.width() || part.height() <= 1.2 * box.height());
}

// The picture's store copy when it is a colour JPEG that is read a band of rows at a time,
// with its size, EXIF block and ICC profile; else empty (and the blocks empty).
QString jpegInBands(KpImage& picture, QSize* size, QByteArray* exif, QByteArray* icc)
{
    const QString path = picture.jpegStoreCopy();
    bool suited = false;
    if (path.isEmpty() || !KpImageLoaderJPEG::readBands(path, {}, &suited, 64, size, exif, icc) || !suited) {
        exif->clear();
        icc->clear();
        return QString();
    }
    return path;
}

} // namespace

// ---- names ------------------------------------------------------------------------------

bool KpImage::isStoreName(const QString& name)
{
    // ^[0-9]{8}(_-?\d+_-?\d+_-?\d+_-?\d+)?\.[A-Za-z0-9]{0,5}$
    const int len = int(name.size());
    if (len < 9 || !isDigits(name, 0, 8))
        return false;
    int pos = 8;
    if (name.at(pos) == QLatin1Char('_')) {
        for (int part = 0; part < 4; ++part) {
            if (pos >= len || name.at(pos) != QLatin1Char('_'))
                return false;
            ++pos;
            if (pos < len && name.at(pos) == QLatin1Char('-'))
                ++pos;
            const int start = pos;
            while (pos < len && name.at(pos).isDigit() && name.at(pos).unicode() < 128)
                ++pos;
            if (pos == start)
                return false;
        }
    }
    if (pos >= len || name.at(pos) != QLatin1Char('.'))
        return false;
    ++pos;
    if (len - pos > 5)
        return false;
    for (; pos < len; ++pos) {
        const ushort c = name.at(pos).unicode();
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok)
            return false;
    }
    return true;
}

QString KpImage::resolveStoreName(const QString& name)
{
    if (!isStoreName(name))
        return QString();
    for (const QString& folder :
         {KpImageSettings::optimizedImageDirectory(), KpImageSettings::imageDirectory()}) {
        const QFileInfo info(QDir(folder), name);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

QString KpImage::getFullpathForNetworkOrder(const QString& fileName)
{
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QDir::separator())) {
        // A path is sent only when it lies in the store's folders.
        const QFileInfo info(fileName);
        if (!info.isAbsolute() || !info.isFile())
            return QString();
        const QString canonical = info.canonicalFilePath();
        if (isInsideFolder(canonical, KpImageSettings::optimizedImageDirectory())
            || isInsideFolder(canonical, KpImageSettings::imageDirectory()))
            return fileName;
        qWarning().noquote() << QStringLiteral(
            "KpImage::getFullpathForNetworkOrder --- WARNING: %1 is not a store file.").arg(fileName);
        return QString();
    }
    // Besides the pictures, product-editor plug-ins write order files of their own names
    // into "optimized" ("00000001_cpr_all.pdf"): any plain file name is looked up there.
    if (!isPlainFileName(fileName))
        return QString();
    for (const QString& folder :
         {KpImageSettings::optimizedImageDirectory(), KpImageSettings::imageDirectory()}) {
        const QFileInfo info(QDir(folder), fileName);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return storedJpegOfOrderName(fileName);
}

QString KpImage::storedJpegOfOrderName(const QString& orderName)
{
    // An order names every picture "….jpg".  A JPEG small enough to be sent as it is has no
    // copy of that name: it is the store file, whose suffix is the source's as the file system
    // spells it ("00000007.JPG", "00000007.Jpg").  Only a file that holds a JPEG stands for it.
    const QString jpg = QStringLiteral("jpg");
    const int dot = int(orderName.lastIndexOf(QLatin1Char('.')));
    // A cut always has a copy of its own: only the picture's number stands before the dot.
    if (dot != 8 || orderName.mid(dot + 1) != jpg || !isStoreName(orderName))
        return QString();
    const QDir folder(KpImageSettings::imageDirectory());
    for (int upper = 1; upper < 8; ++upper) {
        QString suffix = jpg;
        for (int k = 0; k < 3; ++k) {
            if (upper & (1 << k))
                suffix[k] = suffix.at(k).toUpper();
        }
        const QFileInfo info(folder, orderName.left(dot + 1) + suffix);
        if (info.isFile() && holdsJpeg(info.absoluteFilePath()))
            return info.absoluteFilePath();
    }
    return QString();
}

bool KpImage::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString KpImage::addCropInfo(const QString& name, const KpCropRect* crop)
{
    const QString info = cropInfo(crop);
    if (info.isEmpty())
        return name;
    const int dot = KpImageLoader::suffixDot(name);
    if (dot < 0)
        return name + info;
    return name.left(dot) + info + name.mid(dot);
}

QSize KpImage::keptProportions(const QSize& pictureSize, const QSize& box)
{
    // A very long picture (4000 x 2 into 1800 x 1) keeps one pixel where its proportions give
    // less: the toolkit's own fitting answers no pixel there, and an empty picture.
    return pictureSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize KpImage::withinJpegLimits(const QSize& size)
{
    if (size.width() <= jpegLongestSide && size.height() <= jpegLongestSide)
        return size;
    return keptProportions(size, QSize(jpegLongestSide, jpegLongestSide));
}

QSize KpImage::fitSize(const QSize& pictureSize, const QSize& target)
{
    const int pw = pictureSize.width();
    const int ph = pictureSize.height();
    int tw = target.width();
    int th = target.height();
    const bool pictureUpright = pw <= ph;
    const bool pictureLandscape = pw > ph;
    const bool targetLandscape = tw > th;
    const bool targetUpright = tw < th;
    if ((pictureUpright && targetLandscape) || (pictureLandscape && targetUpright))
        std::swap(tw, th);
    return QSize(qMin(pw, tw), qMin(ph, th));
}

// ---- numbering and the central list ------------------------------------------------------

int KpImage::findFreeNumber()
{
    Numbering& n = numbering();
    QMutexLocker lock(&n.mutex);
    const QString infoDir = KpImageSettings::imageInfoDirectory();
    const QString imageDir = KpImageSettings::imageDirectory();
    const QString thumbsDir = KpImageSettings::thumbsDirectory();
    for (;;) {
        ++n.current;
        const QString prefix = number8(n.current);
        // A number is taken when its metadata file exists, and also when a picture or a
        // thumbnail of it exists without metadata (a failed metadata write must not let the
        // number, and so the picture file, be handed out again).
        if (QFileInfo::exists(QDir(infoDir).absoluteFilePath(prefix + QStringLiteral(".xml"))))
            continue;
        if (folderHasNumber(imageDir, prefix) || folderHasNumber(thumbsDir, prefix))
            continue;
        return n.current;
    }
}

KpImagePtr KpImage::insertCentral(const QString& name, const KpImagePtr& image, bool replace)
{
    CentralList& c = central();
    QMutexLocker lock(&c.mutex);
    if (!replace) {
        const auto it = c.map.constFind(name);
        if (it != c.map.constEnd())
            return it.value();
    }
    c.map.insert(name, image);
    return image;
}

int KpImage::centralImageCount()
{
    CentralList& c = central();
    QMutexLocker lock(&c.mutex);
    return int(c.map.size());
}

void KpImage::resetStore()
{
    QMap<QString, KpImagePtr> old;
    {
        CentralList& c = central();
        QMutexLocker lock(&c.mutex);
        old.swap(c.map);
    }
    {
        Numbering& n = numbering();
        QMutexLocker lock(&n.mutex);
        n.current = 0;
    }
    // The pictures of the old map are released here, outside the locks.
}

KpImagePtr KpImage::brokenEntry(const QString& name)
{
    KpImage* image = new KpImage;
    image->internalName = name;
    image->imageTitle = name;
    image->hasTitle = true;
    image->imageFormatText = QStringLiteral("unknown");
    image->brokenImage = true;
    return KpImagePtr(image);
}

KpImagePtr KpImage::newImage(const QString& folder, const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.fileName().contains(QLatin1Char('.')) ? info.suffix() : QString();
    const int number = findFreeNumber();
    const QString name = number8(number) + QLatin1Char('.') + suffix;
    KpImagePtr image(new KpImage(folder, fileName, name));
    return insertCentral(name, image, true);
}

KpImagePtr KpImage::findImage(const QString& internalName)
{
    return oldImage(internalName, internalName);
}

KpImagePtr KpImage::oldImage(const QString& title, const QString& name)
{
    if (!isStoreName(name)) {
        qWarning().noquote() << QStringLiteral(
            "KpImage::oldImage --- WARNING: '%1' is not a name of the image store; refused.").arg(name);
        return brokenEntry(name);
    }

    CentralList& c = central();
    {
        QMutexLocker lock(&c.mutex);
        for (;;) {
            const auto it = c.map.constFind(name);
            if (it != c.map.constEnd())
                return it.value();
            if (!c.constructing.contains(name))
                break;
            c.constructed.wait(&c.mutex);
        }
        c.constructing.insert(name);
    }

    struct Unmark
    {
        CentralList& c;
        const QString& name;
        ~Unmark()
        {
            QMutexLocker lock(&c.mutex);
            c.constructing.remove(name);
            c.constructed.wakeAll();
        }
    };

    KpImagePtr image;
    {
        Unmark unmark{c, name};
        image = KpImagePtr(new KpImage(title, name));
        insertCentral(name, image, true);
    }
    return image;
}

KpImagePtr KpImage::findOrCreateImage(const QString& text)
{
    if (text.contains(QDir::separator()) || text.contains(QLatin1Char('/'))) {
        const QFileInfo info(text);
        return newImage(info.absolutePath(), info.fileName());
    }
    return oldImage(text, text);
}

KpImagePtr KpImage::newMemoryImage(const QImage& image, const QString& title,
                                   const QString& originalPath)
{
    return newWrittenImage(
        [&image](const QString& path) {
            QImage copy = image;
            return saveQImageAsJPEG(&copy, path, nullptr, nullptr);
        },
        title, originalPath);
}

QString KpImage::jpegStoreCopy()
{
    return restoreStoreCopy() && holdsJpeg(fullpath) ? fullpath : QString();
}

KpImagePtr KpImage::newWrittenImage(const std::function<bool(const QString& path)>& write,
                                    const QString& title, const QString& originalPath)
{
    const int number = findFreeNumber();
    const QString name = number8(number) + QStringLiteral(".jpg");
    const QString folder = KpImageSettings::imageDirectory();
    const QString path = QDir(folder).absoluteFilePath(name);

    if (!write(path)) {
        QFile::remove(path);
        // No picture that names a file which is not there: the caller keeps what it had.
        qWarning().noquote() << QStringLiteral(
            "KpImage::newWrittenImage --- WARNING: could not write %1").arg(path);
        return KpImagePtr();
    }

    KpImage* created = new KpImage(folder, name, name);
    KpImagePtr ptr(created);
    created->savedImage = QFileInfo::exists(path);
    // The copy holds the edit, which no original file has: it is known by its own size and
    // fingerprint.
    created->editBytes = QFileInfo(path).size();
    created->editFingerprint = KpPLUGIN::KpDownloadCheck::sha256OfFile(path);
    created->imageTitle = title;
    created->hasTitle = true;
    created->setOriginalFileSystemFullpath(originalPath);
    created->saveThumbnail();
    return insertCentral(name, ptr, true);
}

void KpImage::discardWritten(const KpImagePtr& image)
{
    if (!image)
        return;
    const QString name = image->internalName;
    {
        CentralList& c = central();
        QMutexLocker lock(&c.mutex);
        const auto it = c.map.find(name);
        if (it != c.map.end() && it.value().get() == image.get())
            c.map.erase(it);
    }
    QFile::remove(image->fullpath);
    QFile::remove(metadataPath(name));
    QFile::remove(thumbnailPath(name));
}

bool KpImage::saveQImageAsJPEG(QImage* image, const QString& path, QByteArray* exif,
                               QByteArray* icc, bool* fileUnwritten)
{
    if (fileUnwritten)
        *fileUnwritten = false;
    KpImageLoader* jpeg = KpImageLoader::loader(QStringLiteral("JPEG"));
    if (!jpeg || !image)
        return false;
    QString target = path;
    const bool ok = jpeg->save(image, target, KpImageSettings::jpegQuality(), exif, icc);
    if (!ok) {
        // The encoder opens the file only once the picture is ready for it: a file there
        // failed at being written.
        if (fileUnwritten)
            *fileUnwritten = QFileInfo::exists(path);
        // A partly written file must not be taken for a picture.
        QFile::remove(path);
        qWarning().noquote() << QStringLiteral(
            "KpImage::saveQImageAsJPEG --- WARNING: writing %1 failed.").arg(path);
    }
    return ok;
}

// ---- construction -----------------------------------------------------------------------

KpImage::KpImage() = default;

KpImage::KpImage(const QString& folder, const QString& fileName, const QString& name)
{
    const QFileInfo info(QDir(folder), fileName);
    imageTitle = info.completeBaseName();
    hasTitle = true;
    internalName = name;
    fullpath = info.absoluteFilePath();
    setOriginalFileSystemFullpath(fullpath);
    imageFormatText = info.fileName().contains(QLatin1Char('.')) ? info.suffix()
                                                                 : QStringLiteral("unknown");
    createThumbnail();
}

KpImage::KpImage(const QString& title, const QString& name)
{
    imageTitle = title;
    hasTitle = true;
    internalName = name;
    fullpath = QDir(KpImageSettings::imageDirectory()).absoluteFilePath(name);
    savedImage = true;

    readMetadata(true);
    // A record that is gone, damaged or another copy's is had again from the copy of it that
    // the thumbnail keeps, where that names this copy.
    if (record == Record::None || record == Record::Untrusted)
        recoverRecordFromThumbnail();
    // Every stored picture is looked at when it is read; only what the file system tells, so
    // that a start with a large cart reads no picture's bytes.
    if (!restoreStoreCopy(CopyCheck::Quick))
        qWarning().noquote() << QStringLiteral("KpImage::KpImage --- WARNING: the store copy %1 is "
                                               "missing or damaged and cannot be made again from %2.")
                                    .arg(fullpath, originalFileSystemFullpath);

    const QString thumbFile = thumbnailPath(internalName);
    // A lost thumbnail is drawn again only from a copy that is what was recorded of it: one
    // cut short, another picture's or one without a record it can be checked against shows
    // nothing in the views (drawing it reads the whole copy anyway).
    if (!QFileInfo::exists(thumbFile) && restoreStoreCopy(CopyCheck::Full)) {
        qDebug().noquote() << internalName + QStringLiteral(" does not exist, creating ...");
        createThumbnail();
        saveThumbnail();
    }
    QImage loaded;
    if (!loaded.load(thumbFile, "PNG") && !loaded.load(thumbFile, "BMP")) {
        qWarning() << "KpImage::KpImage Could not load thumbnail.";
        loaded = QImage();
    }
    thumbnail = loaded;

    if (imageFormatText.isEmpty())
        imageFormatText = QStringLiteral("jpg");
}

KpImage::~KpImage() = default;

void KpImage::createThumbnail()
{
    KpImageLoader* loader = readerOf(imageFormatText, fullpath);
    QImage* small = nullptr;
    QByteArray exif;
    QByteArray icc;
    int fullWidth = 0;
    int fullHeight = 0;
    oversize = QSize();
    if (loader) {
        KpImageLoader::takeOversized();
        QString path = fullpath;
        small = loader->loadThumb(path, KpImageSettings::thumbWidth(),
                                  KpImageSettings::thumbHeight(), &fullWidth, &fullHeight,
                                  &exif, &icc);
    }
    if (!small || small->isNull()) {
        delete small;
        thumbnail = QImage();
        widthPx = 0;
        heightPx = 0;
        brokenImage = true;
        if (loader)
            oversize = KpImageLoader::takeOversized();
        return;
    }
    widthPx = fullWidth;
    heightPx = fullHeight;
    if (loader->progressiveState() > 1 || loader->specialState() != 0)
        mustConvert = true;
    // Transparent parts are shown on white and a turned photo stands upright, as the picture
    // is printed.
    KpImageManipulator::layOnWhite(*small);
    KpImageManipulator turner;
    thumbnail = KpImageSettings::composeThumbnail(turner.upright(*small, exifOrientation()),
                                                  !exif.isEmpty(), !icc.isEmpty());
    delete small;
}

bool KpImage::saveThumbnail()
{
    if (thumbnail.isNull()) {
        qDebug().noquote() << QStringLiteral(
            "KpImage::saveThumbnail() <-- vorzeitig: WARNING: thumbnailPixmap->isNull() for %1")
                                  .arg(internalName);
        return false;
    }
    // The thumbnail keeps a copy of the picture's record, from which a record found damaged
    // or put in the place of another picture's is written again.
    QImage kept = thumbnail;
    kept.setText(QLatin1String(recordKey),
                 record == Record::Own ? QString::fromLatin1(metadataText().toUtf8().toBase64()) : QString());
    // Written through a temporary file and renamed, so a reader never sees half a file.
    QByteArray png;
    QBuffer buffer(&png);
    bool ok = buffer.open(QIODevice::WriteOnly) && kept.save(&buffer, "PNG")
              && KpPLUGIN::writeWholeFile(thumbnailPath(internalName), png);
    if (!ok)
        qWarning().noquote() << QStringLiteral(
            "KpImage::saveThumbnail --- WARNING: could not write the thumbnail of %1").arg(internalName);
    return writeMetadata() && ok;
}

// ---- metadata ---------------------------------------------------------------------------

void KpImage::readMetadata(bool allFields)
{
    const QString path = metadataPath(internalName);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (allFields)
            record = Record::None;
        return;
    }
    // A folder, an unreadable or an empty file is a damaged record, as is one cut short.
    QByteArray bytes;
    QFile file(path);
    if (info.isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const Record found = takeRecord(bytes, allFields);
    if (allFields)
        record = found;
}

KpImage::Record KpImage::takeRecord(const QByteArray& bytes, bool allFields)
{
    QDomDocument doc;
    if (bytes.isEmpty() || !KpPLUGIN::KpXmlText::readDocument(doc, bytes))
        return Record::Untrusted;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("imageinfo"))
        return Record::Untrusted;
    auto text = [&root](const char* tag) {
        return root.firstChildElement(QString::fromLatin1(tag)).text();
    };
    // A record names the copy it belongs to; one that names another is that copy's record,
    // put in this one's place. Records written before they named their copy are read as they
    // are: the pictures stored then rely on them.
    const QDomElement named = root.firstChildElement(QStringLiteral("storeName"));
    if (!named.isNull() && named.text() != internalName)
        return Record::Untrusted;
    const Record found = named.isNull() ? Record::Unnamed : Record::Own;

    if (!allFields) {
        if (widthPx == 0)
            widthPx = text("width").toInt();
        if (heightPx == 0)
            heightPx = text("height").toInt();
        if (crc16 == 0)
            crc16 = text("crc16").toInt();
        return found;
    }
    mustConvert = text("mustConvert") == QLatin1String("true");
    widthPx = text("width").toInt();
    heightPx = text("height").toInt();
    crc16 = text("crc16").toInt();
    const QString title = text("filename");
    if (!title.isEmpty()) {
        imageTitle = title;
        hasTitle = true;
    }
    const QString format = text("imageFormat");
    if (!format.isEmpty())
        imageFormatText = format;
    originalBytes = text("originalBytes").toLongLong();
    originalFingerprint = text("originalSha256").toLatin1();
    editBytes = text("editBytes").toLongLong();
    editFingerprint = text("editSha256").toLatin1();
    const QString original = text("originalFileSystemFullpath");
    if (!original.isEmpty()) {
        setOriginalFileSystemFullpath(original);
        // The source may be gone (a card taken out): the recorded path is kept, or the next
        // metadata write would lose it for good.
        if (originalFileSystemFullpath.isEmpty())
            originalFileSystemFullpath = original;
    }
    return found;
}

bool KpImage::recoverRecordFromThumbnail()
{
    QImageReader reader(thumbnailPath(internalName), "PNG");
    const QByteArray kept = QByteArray::fromBase64(reader.text(QLatin1String(recordKey)).toLatin1());
    // Only a copy that names this very copy stands for its record.
    QDomDocument doc;
    if (kept.isEmpty() || !KpPLUGIN::KpXmlText::readDocument(doc, kept)
        || doc.documentElement().firstChildElement(QStringLiteral("storeName")).text() != internalName
        || takeRecord(kept, true) != Record::Own)
        return false;
    record = Record::Own;
    qWarning().noquote() << QStringLiteral("KpImage::recoverRecordFromThumbnail --- WARNING: the "
                                           "metadata record of %1 was damaged, gone or another "
                                           "picture's; it is written again from the thumbnail's copy.")
                                .arg(internalName);
    writeMetadata();
    return true;
}

QString KpImage::metadataText() const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("imageinfo"));
    doc.appendChild(root);
    auto add = [&doc, &root](const char* tag, const QString& value) {
        QDomElement e = doc.createElement(QString::fromLatin1(tag));
        e.appendChild(doc.createTextNode(value));
        root.appendChild(e);
    };
    if (mustConvert)
        add("mustConvert", QStringLiteral("true"));
    if (widthPx > 0)
        add("width", QString::number(widthPx));
    if (heightPx > 0)
        add("height", QString::number(heightPx));
    if (crc16 > 0)
        add("crc16", QString::number(crc16));
    if (hasTitle)
        add("filename", imageTitle);
    if (!imageFormatText.isNull())
        add("imageFormat", imageFormatText);
    if (hasOriginalPath)
        add("originalFileSystemFullpath", originalFileSystemFullpath);
    if (originalBytes > 0)
        add("originalBytes", QString::number(originalBytes));
    if (!originalFingerprint.isEmpty())
        add("originalSha256", QString::fromLatin1(originalFingerprint));
    if (editBytes > 0)
        add("editBytes", QString::number(editBytes));
    if (!editFingerprint.isEmpty())
        add("editSha256", QString::fromLatin1(editFingerprint));
    // Only a record known to be this copy's names it: one read without a name (or with none
    // to read) is not made this copy's by being written again.
    if (record == Record::Own)
        add("storeName", internalName);
    return KpPLUGIN::KpXmlText::documentText(doc, 1);
}

bool KpImage::writeMetadata()
{
    // A damaged record, or another copy's, stays as it was found: written over with what is
    // known here it would read as a record that vouches for the copy.
    if (record == Record::Untrusted)
        return false;
    readMetadata(false);
    // An empty folder standing in the record's place goes (never one with anything in it).
    const QFileInfo place(metadataPath(internalName));
    if (place.isDir() && !place.isSymLink())
        QDir().rmdir(place.absoluteFilePath());
    if (!KpPLUGIN::writeWholeFile(metadataPath(internalName), metadataText().toUtf8())) {
        qWarning() << "File open error!";
        return false;
    }
    return true;
}

// ---- accessors --------------------------------------------------------------------------

QString KpImage::getImageTitle() const { return imageTitle; }
QString KpImage::getPureFilename() const { return imageTitle; }
QString KpImage::getFullpath() const { return fullpath; }

QString KpImage::getOriginalFileSystemFullpath() const
{
    return originalFileSystemFullpath.isEmpty() ? fullpath : originalFileSystemFullpath;
}

void KpImage::setOriginalFileSystemFullpath(const QString& path)
{
    hasOriginalPath = true;
    if (path.isEmpty())
        originalFileSystemFullpath = path;
    else
        originalFileSystemFullpath = QFileInfo(path).canonicalFilePath();
}

QString KpImage::imageFormat() const { return imageFormatText.toLower(); }
QImage KpImage::getThumbnail() const { return thumbnail; }
QPixmap KpImage::getThumbnailAsPixmap() const { return QPixmap::fromImage(thumbnail); }
qint64 KpImage::filesize() const { return QFileInfo(fullpath).size(); }

bool KpImage::isBrokenImage()
{
    return brokenImage || width() == 0 || height() == 0;
}

bool KpImage::isOversizedImage() const { return oversize.isValid(); }
QSize KpImage::oversizedSize() const { return oversize; }
bool KpImage::isSavedImage() const { return savedImage; }
bool KpImage::mustConvertImage() const { return mustConvert; }
void KpImage::setMustConvert(bool on) { mustConvert = on; }
bool KpImage::getOptimized() const { return optimized; }
void KpImage::setOptimized(bool on) { optimized = on; }
int KpImage::getCrc16() const { return crc16; }

void KpImage::calcWidthAndHeight()
{
    if (!brokenImage && !fullpath.isEmpty()) {
        // The size from the file's header; only a file whose header does not tell it is read
        // whole, and then through its loader, within the size rule.
        QSize size = KpImageLoaderQt::headerSize(fullpath);
        if (!size.isValid()) {
            if (KpImageLoader* loader = readerOf(imageFormatText, fullpath)) {
                std::unique_ptr<QImage> read(loader->load(fullpath, nullptr, nullptr));
                if (read)
                    size = read->size();
            }
        }
        if (size.width() > 0 && size.height() > 0) {
            widthPx = size.width();
            heightPx = size.height();
        }
    }
    writeMetadata();
}

int KpImage::width()
{
    if (widthPx == 0 && !brokenImage)
        calcWidthAndHeight();
    return widthPx;
}

int KpImage::height()
{
    if (heightPx == 0 && !brokenImage)
        calcWidthAndHeight();
    return heightPx;
}

qint64 KpImage::numPixels()
{
    return qint64(width()) * qint64(height());
}

QString KpImage::getInternalName(const KpCropRect* crop) const
{
    return addCropInfo(internalName, crop);
}

QString KpImage::getInternalNameOptimized(const KpCropRect* crop) const
{
    const QString name = addCropInfo(internalName, crop);
    const int dot = KpImageLoader::suffixDot(name);
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".jpg");
}

QString KpImage::getFullpathOptimized(const KpCropRect* crop) const
{
    const QString fileName = QFileInfo(fullpath).fileName();
    const int dot = fileName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    return QDir(KpImageSettings::optimizedImageDirectory())
        .absoluteFilePath(base + cropInfo(crop) + QStringLiteral(".jpg"));
}

bool KpImage::existsOptimized() const
{
    // Only a file is a copy: a folder or anything else in its place is not sent.
    return QFileInfo(getFullpathOptimized()).isFile();
}

bool KpImage::removeOptimized(const KpCropRect* crop) const
{
    const QString path = getFullpathOptimized(crop);
    QFile::remove(transferRecordPath(path));
    // An empty folder in the copy's place goes too (never a folder with anything in it).
    const QFileInfo place(path);
    if (place.isDir() && !place.isSymLink())
        return QDir().rmdir(path);
    return QFile::remove(path);
}

bool KpImage::transferCopyWasMade(const KpCropRect* crop) const
{
    return QFileInfo::exists(transferRecordPath(getFullpathOptimized(crop)));
}

void KpImage::recordTransferCopy(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray fingerprint = KpPLUGIN::KpDownloadCheck::sha256OfFile(path);
    if (!info.isFile() || fingerprint.isEmpty()
        || !KpPLUGIN::writeWholeFile(transferRecordPath(path),
                                     QByteArray::number(info.size()) + ' ' + fingerprint + '\n'))
        qWarning().noquote() << QStringLiteral("KpImage::recordTransferCopy --- WARNING: the size "
                                               "and fingerprint of %1 could not be recorded; it "
                                               "is made again before it is sent.").arg(path);
}

bool KpImage::transferCopyIsWhole(const KpCropRect* crop) const
{
    const QString path = getFullpathOptimized(crop);
    const QFileInfo info(path);
    QFile recorded(transferRecordPath(path));
    if (!info.isFile() || info.size() == 0 || !recorded.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = recorded.read(200).trimmed().split(' ');
    return fields.size() == 2 && fields.at(0).toLongLong() == info.size()
           && KpPLUGIN::KpDownloadCheck::sha256OfFile(path) == fields.at(1);
}

int KpImage::widthOptimized()
{
    if (!existsOptimized())
        return width();
    if (widthOpt == 0) {
        const QSize size = QImageReader(getFullpathOptimized()).size();
        widthOpt = qMax(0, size.width());
        heightOpt = qMax(0, size.height());
    }
    return widthOpt;
}

int KpImage::heightOptimized()
{
    if (!existsOptimized())
        return height();
    if (heightOpt == 0)
        widthOptimized();
    return heightOpt;
}

qint64 KpImage::filesizeOptimized() const
{
    const QFileInfo info(getFullpathOptimized());
    return info.exists() ? info.size() : filesize();
}

QImage* KpImage::loadImage(QByteArray* exif, QByteArray* icc)
{
    return loadImageTurned(exif, icc, 1, nullptr);
}

QImage* KpImage::loadImageTurned(QByteArray* exif, QByteArray* icc, unsigned int orientation,
                                 bool* turned)
{
    optimized = false;
    // A store copy lost or damaged while the program runs is made again from its original
    // first, as at the start and before an order; one that cannot be is not shown, cut or
    // edited as if it were the picture.
    if (!restoreStoreCopy()) {
        qWarning().noquote() << QStringLiteral(
            "Datei %1 wurde in der Zwischenzeit entfernt, laden nicht moeglich.").arg(fullpath);
        return nullptr;
    }
    KpImageLoader* loader = readerOf(imageFormatText, fullpath);
    if (!loader) {
        qWarning().noquote() << QStringLiteral("Kein Loader für %1 verfügbar").arg(imageFormatText);
        return nullptr;
    }
    KpImageLoader::takeOversized();
    // A JPEG (and the first picture of an MPO file) is turned while it is decoded; other
    // formats are read as they lie.
    const bool turnsItself = orientation >= 2 && loader->turnsWhileDecoding();
    if (turned)
        *turned = turnsItself;
    QImage* image = turnsItself ? loader->loadUpright(fullpath, orientation, exif, icc)
                                : loader->load(fullpath, exif, icc);
    if (!image && KpImageLoader::takeOversized().isValid()) {
        qWarning().noquote() << QStringLiteral(
            "KpImage::loadImage --- WARNING: %1 is too large to be read.").arg(fullpath);
        return nullptr;
    }
    if (!image) {
        qWarning().noquote() << QStringLiteral(
            "Datei %1 wurde in der Zwischenzeit entfernt, laden nicht moeglich.").arg(fullpath);
        return nullptr;
    }
    // Shown, cropped, edited and ordered as it is printed: transparent parts on white.
    KpImageManipulator::layOnWhite(*image);
    return image;
}

unsigned int KpImage::exifOrientation()
{
    const int known = orientationRead.load();
    if (known >= 0)
        return unsigned(known);
    unsigned int orientation = 0;
    // Read from the copy itself: one lost is made again first, or its turn would be lost too;
    // a damaged one gives no turn and the next look reads it again.
    const bool good = restoreStoreCopy();
    if (good && !fullpath.isEmpty() && KpPLUGIN::KpExif::isEnabled()) {
        std::unique_ptr<KpPLUGIN::KpExif> exif(KpPLUGIN::KpExif::tryNew());
        if (exif && exif->setContent(fullpath))
            orientation = exif->orientation();
    }
    if (orientation > 8)
        orientation = 0;
    if (good)
        orientationRead.store(int(orientation));
    return orientation;
}

QImage* KpImage::loadUpright()
{
    const unsigned int orientation = exifOrientation();
    bool turned = false;
    std::unique_ptr<QImage> loaded(loadImageTurned(nullptr, nullptr, orientation, &turned));
    if (!loaded || loaded->isNull() || orientation < 2 || turned)
        return loaded.release();
    KpImageManipulator turner;
    return new QImage(turner.upright(*loaded, orientation));
}

QImage* KpImage::loadUprightReduced(const QSize& box, QSize* fullSize)
{
    const unsigned int orientation = exifOrientation();
    const QSize raw(width(), height());
    // The box in the file's own pixels, never larger than the picture.
    const QSize rawBox = uprightSize(box.expandedTo(QSize(1, 1)), orientation);
    if (raw.isEmpty() || (raw.width() <= rawBox.width() && raw.height() <= rawBox.height())) {
        QImage* whole = loadUpright();
        if (whole && fullSize)
            *fullSize = whole->size();
        return whole;
    }
    // A lost or damaged store copy is made again first, as for the full read; one that cannot
    // be is not shown as if it were the picture.
    if (!restoreStoreCopy())
        return nullptr;
    KpImageLoader* loader = readerOf(imageFormatText, fullpath);
    if (!loader)
        return nullptr;
    const QSize fitted = raw.scaled(rawBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QString path = fullpath;
    int readWidth = 0;
    int readHeight = 0;
    std::unique_ptr<QImage> read(loader->loadForScreen(path, fitted.width(), fitted.height(), &readWidth,
                                                       &readHeight));
    if (!read || read->isNull()) {
        qWarning().noquote() << QStringLiteral("KpImage::loadUprightReduced --- WARNING: %1 could "
                                               "not be read.").arg(fullpath);
        return nullptr;
    }
    KpImageManipulator::layOnWhite(*read);
    if (fullSize)
        *fullSize = uprightSize(readWidth > 0 && readHeight > 0 ? QSize(readWidth, readHeight) : raw,
                                orientation);
    if (orientation < 2)
        return read.release();
    KpImageManipulator turner;
    return new QImage(turner.upright(*read, orientation));
}

QRect KpImage::uprightRect(const QRect& rect, const QSize& rawSize, unsigned int orientation)
{
    if (orientation < 2 || orientation > 8)
        return rect;
    // The same steps as KpImageManipulator::upright: 2, 4, 5 and 7 mirror left to right
    // first; 6 and 7 turn a quarter clockwise, 5 and 8 a quarter counter-clockwise, 3 and 4
    // by half.
    const int w = rawSize.width();
    const int h = rawSize.height();
    QRect r = rect;
    if (orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7)
        r = QRect(w - r.x() - r.width(), r.y(), r.width(), r.height());
    switch (orientation) {
    case 3:
    case 4:
        return QRect(w - r.x() - r.width(), h - r.y() - r.height(), r.width(), r.height());
    case 6:
    case 7:
        return QRect(h - r.y() - r.height(), r.x(), r.height(), r.width());
    case 5:
    case 8:
        return QRect(r.y(), w - r.x() - r.width(), r.height(), r.width());
    default:
        return r;
    }
}

QSize KpImage::uprightSize(const QSize& rawSize, unsigned int orientation)
{
    return orientation >= 5 && orientation <= 8 ? rawSize.transposed() : rawSize;
}

QRect KpImage::rawRect(const QRect& rect, const QSize& rawSize, unsigned int orientation)
{
    if (orientation < 2 || orientation > 8)
        return rect;
    // Mirrors, the half turn and the turns about a diagonal (5, 7) undo themselves; the quarter
    // turns 6 and 8 undo each other.  The upright picture is the raw one turned by 5 to 8.
    const bool across = orientation >= 5;
    const QSize uprightSize = across ? rawSize.transposed() : rawSize;
    const unsigned int undo = orientation == 6 ? 8u : orientation == 8 ? 6u : orientation;
    return uprightRect(rect, uprightSize, undo);
}

void KpImage::turnUpright(QImage& copy, const QByteArray& exif)
{
    // A copy that carries the picture's EXIF block is turned by the lab as its orientation
    // says.  Without the block (the lab's setting, or a format without one) the lab prints the
    // pixels as they are: they are turned as the customer sees the picture.
    if (!exif.isEmpty())
        return;
    const unsigned int orientation = exifOrientation();
    if (orientation < 2)
        return;
    KpImageManipulator turner;
    QImage turned = turner.upright(copy, orientation);
    // A grey cut stays one channel.
    if (copy.format() == QImage::Format_Grayscale8 && turned.format() != copy.format())
        turned = turned.convertToFormat(QImage::Format_Grayscale8);
    copy = turned;
}

void KpImage::remove()
{
    CentralList& c = central();
    KpImagePtr dropped;   // released after the lock
    QMutexLocker lock(&c.mutex);
    const auto it = c.map.find(internalName);
    // Only this picture's own entry is dropped, never a later one of the same name.
    if (it != c.map.end() && it.value().get() == this) {
        dropped = it.value();
        c.map.erase(it);
    }
    lock.unlock();
}

// ---- virtual operations -----------------------------------------------------------------

QString KpImage::toString() const
{
    return QStringLiteral("ImageTitle(%1) InternalName(%2) Fullpath(%3) OriginalFileSystemFullPath(%4)")
        .arg(imageTitle, internalName, fullpath, originalFileSystemFullpath);
}

bool KpImage::save()
{
    if (savedImage)
        return true;
    saveFoundNoRoom = false;
    // A picture that cannot be read is not made a store picture: saving it fails.
    if (isBrokenImage())
        return false;
    const QString target = QDir(KpImageSettings::imageDirectory()).absoluteFilePath(internalName);
    const qint64 bytes = QFileInfo(fullpath).size();
    const bool copied = KpPlatformIndependent::copyFile(fullpath, target, true, &saveFoundNoRoom);
    if (copied) {
        fullpath = target;
        // The copy is the original's bytes: a lost copy can be made again from the original
        // as long as that is still the file it was made of (its size and its fingerprint).
        originalBytes = bytes;
        originalFingerprint = KpPLUGIN::KpDownloadCheck::sha256OfFile(target);
        editBytes = 0;
        editFingerprint.clear();
        {
            QMutexLocker lock(&storeCopyLock());
            verifiedStamp = stampOf(QFileInfo(target));
        }
        record = Record::Own;
    }
    // The thumbnail, and with it the record and the thumbnail's copy of it.
    if (!saveThumbnail() && thumbnail.isNull())
        writeMetadata();
    savedImage = copied;
    return copied;
}

KpImage::FileStamp KpImage::stampOf(const QFileInfo& info)
{
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch();
    return stamp;
}

bool KpImage::storeCopyIsEdit() const
{
    return editBytes > 0 || !editFingerprint.isEmpty();
}

KpImage::StoreCopy KpImage::storeCopyState(CopyCheck check) const
{
    if (!savedImage || fullpath.isEmpty())
        return StoreCopy::Good;
    const QFileInfo info(fullpath);
    if (!info.exists() && !info.isSymLink())
        return StoreCopy::Missing;
    // What was recorded of the copy: an edit's own bytes, else its original's, which it holds.
    // A copy stored before anything was recorded is only known to be a file with content.
    const bool edit = storeCopyIsEdit();
    const qint64 bytes = edit ? editBytes : originalBytes;
    const QByteArray fingerprint = edit ? editFingerprint : originalFingerprint;
    if (!info.isFile() || !info.isReadable() || info.size() == 0
        || (bytes > 0 && info.size() != bytes))
        return StoreCopy::Damaged;
    // Without a record that can be trusted nothing tells the copy from a damaged one: only
    // what the file system tells is taken at the start, and it is never read as the picture.
    if (record == Record::Untrusted)
        return check == CopyCheck::Quick ? StoreCopy::Good : StoreCopy::Damaged;
    if (check == CopyCheck::Quick || fingerprint.isEmpty())
        return StoreCopy::Good;
    const FileStamp stamp = stampOf(info);
    {
        QMutexLocker lock(&storeCopyLock());
        if (verifiedStamp == stamp)
            return StoreCopy::Good;
    }
    if (KpPLUGIN::KpDownloadCheck::sha256OfFile(fullpath) != fingerprint)
        return StoreCopy::Damaged;
    // Read whole only while the file stayed as it was looked at.
    if (!(stampOf(QFileInfo(fullpath)) == stamp))
        return StoreCopy::Damaged;
    QMutexLocker lock(&storeCopyLock());
    verifiedStamp = stamp;
    return StoreCopy::Good;
}

bool KpImage::holdsStoreCopyBytes(const QString& path, bool* known) const
{
    const bool edit = storeCopyIsEdit();
    const qint64 bytes = edit ? editBytes : originalBytes;
    const QByteArray fingerprint = edit ? editFingerprint : originalFingerprint;
    const bool recorded = record != Record::Untrusted && bytes > 0 && !fingerprint.isEmpty();
    if (known)
        *known = recorded;
    const QFileInfo info(path);
    return recorded && info.isFile() && info.size() == bytes
           && KpPLUGIN::KpDownloadCheck::sha256OfFile(path) == fingerprint;
}

bool KpImage::originalMatchesRecord() const
{
    const QFileInfo original(originalFileSystemFullpath);
    if (storeCopyIsEdit() || originalBytes <= 0 || originalFingerprint.isEmpty()
        || originalFileSystemFullpath.isEmpty() || !original.isFile() || original.size() != originalBytes
        || original.absoluteFilePath() == QFileInfo(fullpath).absoluteFilePath())
        return false;
    return KpPLUGIN::KpDownloadCheck::sha256OfFile(original.absoluteFilePath()) == originalFingerprint;
}

bool KpImage::restoreStoreCopy(CopyCheck check)
{
    // One at a time: the views, the order and the upload may ask for the same picture at once.
    static QMutex restoring;
    QMutexLocker lock(&restoring);
    const StoreCopy state = storeCopyState(check);
    if (state == StoreCopy::Good) {
        // A record written before records named their copy is this copy's once its
        // fingerprint is found in the copy: it then names it, and the thumbnail keeps it.
        if (check == CopyCheck::Full && record == Record::Unnamed
            && !(storeCopyIsEdit() ? editFingerprint : originalFingerprint).isEmpty()) {
            record = Record::Own;
            saveThumbnail();
        }
        return true;
    }
    // Only a copy of its original's bytes is made again (an edited picture's copy holds what
    // no original has), and only from the very file it was made of: the same size and the
    // same fingerprint. A file replaced by another picture of the same size, or turned in
    // place by a viewer, is not that file; nor is any original of a copy stored without a
    // fingerprint, whose sameness cannot be known.
    if (!originalMatchesRecord())
        return false;
    const QFileInfo original(originalFileSystemFullpath);
    // What stands in the copy's place goes: a damaged file, an empty folder (never a folder
    // with anything in it).
    const QFileInfo place(fullpath);
    if (place.isDir() && !place.isSymLink()) {
        if (!QDir().rmdir(fullpath))
            return false;
    } else if (place.exists() || place.isSymLink()) {
        if (!QFile::remove(fullpath))
            return false;
    }
    QDir().mkpath(place.absolutePath());
    if (!KpPlatformIndependent::copyFile(original.absoluteFilePath(), fullpath, true)
        || QFileInfo(fullpath).size() != originalBytes
        || KpPLUGIN::KpDownloadCheck::sha256OfFile(fullpath) != originalFingerprint) {
        QFile::remove(fullpath);
        return false;
    }
    {
        QMutexLocker stampLock(&storeCopyLock());
        verifiedStamp = stampOf(QFileInfo(fullpath));
    }
    // A turn read from what stood there before is read again from the copy.
    orientationRead.store(-1);
    qDebug().noquote() << QStringLiteral("KpImage::restoreStoreCopy --- the store copy %1 was "
                                         "made again from %2.").arg(fullpath, original.absoluteFilePath());
    return true;
}

bool KpImage::saveAsJPEG(const QString& targetPath, bool fromOptimized)
{
    const QString lower = imageFormat();
    if (fromOptimized || ((lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) && holdsJpeg(fullpath))) {
        const QString source = fromOptimized ? getFullpathOptimized() : fullpath;
        return KpPlatformIndependent::copyFile(source, targetPath, true);
    }
    std::unique_ptr<QImage> image(loadImage(nullptr, nullptr));
    if (!image)
        return false;
    return saveQImageAsJPEG(image.get(), targetPath, nullptr, nullptr);
}

KpImage::TransferResult KpImage::makeJPEGforTransfer(const QSize& target)
{
    copyUnwritten = false;
    // A copy made before is sent as it was written; one that is not is made again.
    if (existsOptimized()) {
        if (transferCopyIsWhole())
            return TransferResult::NotNeeded;
        removeOptimized();
    }

    const int w = width();
    const int h = height();
    const bool scale = w > 1.2 * target.width() && h > 1.2 * target.height();
    const bool convert = imageFormat() != QLatin1String("jpg") || mustConvert || !holdsJpeg(fullpath);
    if (!scale && !convert)
        return TransferResult::NotNeeded;

    QByteArray exif;
    QByteArray icc;
    // A smaller copy of a colour JPEG is reduced while the picture is read a band of rows at a
    // time: only the copy is ever held, not the picture.
    QImage out;
    QSize stored;
    const QString bands = scale ? jpegInBands(*this, &stored, &exif, &icc) : QString();
    if (!bands.isEmpty())
        out = reducedInBands(bands, stored, QRect(QPoint(), stored), copySize(stored, target, true));
    if (out.isNull()) {
        exif.clear();
        icc.clear();
        std::unique_ptr<QImage> image(loadImage(&exif, &icc));
        if (!image)
            return TransferResult::Failed;

        // The one decoded picture (on white where it is transparent, as loadImage gives it) is
        // scaled or written as it is: neither the scaling nor the encoder makes a copy of its
        // size.
        const QSize size = copySize(image->size(), target, scale);
        if (size != image->size())
            out = image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        else
            out = *image;
    }
    turnUpright(out, exif);
    if (!saveQImageAsJPEG(&out, getFullpathOptimized(), &exif, &icc, &copyUnwritten))
        return TransferResult::Failed;
    recordTransferCopy(getFullpathOptimized());
    return TransferResult::Written;
}

bool KpImage::cropJPEGforTransfer(const QSize& target, const KpCropRect* crop)
{
    copyUnwritten = false;
    QByteArray exif;
    QByteArray icc;
    // Turned upright where it goes without its EXIF block, written and recorded.
    const auto writeCopy = [this, &exif, &icc, crop](QImage& out) {
        turnUpright(out, exif);
        if (!saveQImageAsJPEG(&out, getFullpathOptimized(crop), &exif, &icc, &copyUnwritten))
            return false;
        recordTransferCopy(getFullpathOptimized(crop));
        return true;
    };
    // A cut that is reduced, of a colour JPEG, is reduced while the picture is read a band of
    // rows at a time: only the copy is ever held, not the picture.
    const bool cutSet = crop && crop->isSet();
    if (!cutSet || cutReduces(crop->rect.normalized().size(), target)) {
        QSize stored;
        const QString bands = jpegInBands(*this, &stored, &exif, &icc);
        const QRect r = cutSet ? crop->rect.normalized() : QRect(QPoint(), stored);
        if (!bands.isEmpty() && !r.isEmpty() && cutReduces(r.size(), target)) {
            QImage out = reducedInBands(bands, stored, r, copySize(r.size(), target, true));
            if (!out.isNull())
                return writeCopy(out);
        }
        exif.clear();
        icc.clear();
    }
    std::unique_ptr<QImage> image(loadImage(&exif, &icc));
    if (!image)
        return false;

    // The picture is cut in its own layout (a grey picture stays one channel); colour tables
    // and layouts below a byte per pixel are unfolded first.  Only one picture of the
    // decoded size is ever held: a cut inside the picture is a view of its rows, not a copy.
    QImage source = std::move(*image);
    image.reset();
    if (source.format() == QImage::Format_Indexed8 || source.depth() < 8)
        source = source.convertToFormat(source.allGray() ? QImage::Format_Grayscale8
                                                         : QImage::Format_RGB32);
    const QRect r = (crop && crop->isSet()) ? crop->rect.normalized() : source.rect();
    const QRect inside = r & source.rect();
    const size_t pixelBytes = size_t(source.depth() / 8);
    const QImage::Format format = source.format();
    // The rows of a part of the picture, in place (read only).
    auto viewOf = [&source, pixelBytes, format](const QRect& part) {
        return QImage(source.constScanLine(part.top()) + size_t(part.left()) * pixelBytes, part.width(),
                      part.height(), source.bytesPerLine(), format);
    };
    // Lays a picture of the source's layout on a white one of that size at that place.
    auto onWhite = [pixelBytes, format](const QSize& size, const QImage& part, const QPoint& at) {
        QImage white(size, format);
        if (white.isNull())
            return white;
        white.fill(Qt::white);
        const QRect placed = QRect(at, part.size()) & white.rect();
        for (int y = placed.top(); y <= placed.bottom(); ++y)
            std::memcpy(white.scanLine(y) + size_t(placed.left()) * pixelBytes,
                        part.constScanLine(y - at.y()) + size_t(placed.left() - at.x()) * pixelBytes,
                        size_t(placed.width()) * pixelBytes);
        return white;
    };

    const QSize size = copySize(r.size(), target, cutReduces(r.size(), target));
    const bool scale = size != r.size();
    QImage out;
    if (inside == r) {
        const QImage cut = viewOf(r);
        out = scale ? cut.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(format)
                    : cut;
    } else if (!scale) {
        // Parts of the rectangle outside the picture are white.
        out = inside.isEmpty() ? onWhite(r.size(), QImage(), QPoint())
                               : onWhite(r.size(), viewOf(inside), inside.topLeft() - r.topLeft());
        if (out.isNull())
            return false;
    } else {
        // The part inside the picture is scaled on its own and laid on the white of the
        // scaled rectangle, where it lies in it.
        const double fx = double(size.width()) / r.width();
        const double fy = double(size.height()) / r.height();
        QImage part;
        QPoint at;
        if (!inside.isEmpty()) {
            at = QPoint(qRound((inside.left() - r.left()) * fx), qRound((inside.top() - r.top()) * fy));
            const QPoint end(qRound((inside.right() + 1 - r.left()) * fx), qRound((inside.bottom() + 1 - r.top()) * fy));
            const QSize partSize = QSize(end.x() - at.x(), end.y() - at.y()).expandedTo(QSize(1, 1));
            part = viewOf(inside).scaled(partSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(format);
        }
        out = onWhite(size, part, at);
        if (out.isNull())
            return false;
    }
    return writeCopy(out);
}
