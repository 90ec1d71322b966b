#include "KpImageLoader.h"

#include "KpAveragedPixmap.h"

#include "KpConfig.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageLoaderMPO.h"
#include "KpImageLoaderQt.h"
#include "KpImageLoaderTiff.h"
#include "KpImageSettings.h"
#include "KpMapReaders.h"
#include "KpRowReaders.h"
#include "KpPlatformIndependent.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QIconEngine>
#include <QtGui/QImageReader>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {

// The loaders of the library, registered in this order on the first use of the registry
// (JPEG, MPO, the toolkit's formats, then TIFF).
void registerBuiltInLoaders()
{
    static KpImageLoaderJPEG jpeg;
    static KpImageLoaderMPO mpo;
    static KpImageLoaderQt qt;
    static KpImageLoaderTiff tiff;

    for (const char* key : {"jpg", "jpeg", ""})
        KpImageLoader::register_for(QString::fromLatin1(key), &jpeg);
    for (const char* key : {"MPO", "mpo"})
        KpImageLoader::register_for(QString::fromLatin1(key), &mpo);
    for (const char* key : {"bmp", "$JPEG", "png", "xpm", "xbm", "mng", "pbm", "pgm", "ppm",
                            "gif"})
        KpImageLoader::register_for(QString::fromLatin1(key), &qt);
    tiff.registerIfSupported(KpImageLoaderTiff::systemSupportsTiff());
}

void ensureBuiltInLoaders()
{
    static const bool done = (registerBuiltInLoaders(), true);
    Q_UNUSED(done);
}

std::atomic<quint64> decodeBudget{quint64(1) << 30};

// The size of the picture a loader refused last on this thread.
thread_local QSize refusedSize;

// The toolkit's own allocation limit, in whole megabytes: its readers (the toolkit loader's,
// the editor plug-in's and every other in the process) may hold as much as the decode budget,
// not its default of 128 MB, which refused a 6000 x 6000 RGB picture.  Pictures beyond the
// budget are refused before they reach the toolkit.
void applyToolkitLimit(quint64 budget)
{
    const quint64 megabytes = (budget + (quint64(1) << 20) - 1) >> 20;
    QImageReader::setAllocationLimit(int(qBound<quint64>(1, megabytes, 0x7fffffff)));
}

[[maybe_unused]] const bool toolkitLimitSet = (applyToolkitLimit(decodeBudget.load()), true);

} // namespace

quint64 KpImageLoader::maxDecodeBytes()
{
    return decodeBudget.load();
}

void KpImageLoader::setMaxDecodeBytes(quint64 bytes)
{
    decodeBudget = bytes;
    applyToolkitLimit(bytes);
}

quint64 KpImageLoader::maxBandBytes()
{
    return maxDecodeBytes() / 16;
}

int KpImageLoader::bandRows(quint64 rowBytes, int wanted)
{
    const quint64 fitting = maxBandBytes() / qMax<quint64>(rowBytes, 1);
    return int(qBound<quint64>(1, fitting, quint64(qMax(wanted, 1))));
}

void KpImageLoader::turnRowsIntoColumns(const uchar* rows, size_t stride, int count,
                                        int firstRow, bool fromRight, bool fromBottom,
                                        QImage* target)
{
    const int width = target->height();
    const int lastColumn = target->width() - 1;
    uchar* const bits = target->bits();
    const size_t bytesPerLine = size_t(target->bytesPerLine());
    // The column that row i of the band becomes.
    auto column = [=](int i) { return fromRight ? lastColumn - firstRow - i : firstRow + i; };
    auto rowOf = [=](int x) { return bits + size_t(fromBottom ? width - 1 - x : x) * bytesPerLine; };
    // Rows from..to - 1 of the band, pixels x0 to x1 - 1 of each, one pixel at a time.
    auto turnEach = [&](auto pixel, int x0, int x1, int from, int to) {
        using Pixel = decltype(pixel);
        for (int x = x0; x < x1; ++x) {
            Pixel* out = reinterpret_cast<Pixel*>(rowOf(x));
            const uchar* in = rows + size_t(x) * sizeof(Pixel);
            for (int i = from; i < to; ++i)
                out[column(i)] = *reinterpret_cast<const Pixel*>(in + size_t(i) * stride);
        }
    };
    if (target->depth() == 8) {
        turnEach(uchar(), 0, width, 0, count);
        return;
    }
#if defined(__SSE2__)
    // Blocks of 4 x 4 pixels, turned in registers: four pixels of four rows of the band become
    // four pixels of four rows of the picture, each row of the picture written 16 bytes at a
    // time.  The band's rows before the first block that lies on 16 bytes of the picture's
    // rows, and those after the last whole block, go one pixel at a time, as do the last
    // pixels of the rows when their number is not a multiple of 4.
    const bool aligned = bytesPerLine % 16 == 0;
    int head = 0;
    if (aligned) {
        while (head < 3 && (quintptr(bits) + size_t(column(head) - (fromRight ? 3 : 0)) * 4) % 16 != 0)
            ++head;
    }
    head = qMin(head, count);
    const int blocks = (count - head) / 4;
    const int tail = head + blocks * 4;
    const int fullWidth = width - width % 4;
    for (int x0 = 0; x0 < fullWidth; x0 += 4) {
        turnEach(quint32(), x0, x0 + 4, 0, head);
        uchar* out[4] = { rowOf(x0), rowOf(x0 + 1), rowOf(x0 + 2), rowOf(x0 + 3) };
        const uchar* in = rows + size_t(x0) * 4;
        for (int i = head; i < tail; i += 4) {
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i) * stride));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i + 1) * stride));
            const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i + 2) * stride));
            const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i + 3) * stride));
            const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
            const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
            const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
            const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
            __m128i c[4] = { _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                             _mm_unpackhi_epi64(t2, t3) };
            const size_t at = size_t(column(i) - (fromRight ? 3 : 0)) * 4;
            for (int k = 0; k < 4; ++k) {
                if (fromRight)
                    c[k] = _mm_shuffle_epi32(c[k], _MM_SHUFFLE(0, 1, 2, 3));
                __m128i* to = reinterpret_cast<__m128i*>(out[k] + at);
                if (aligned)
                    _mm_store_si128(to, c[k]);
                else
                    _mm_storeu_si128(to, c[k]);
            }
        }
        turnEach(quint32(), x0, x0 + 4, tail, count);
    }
    turnEach(quint32(), fullWidth, width, 0, count);
#else
    turnEach(quint32(), 0, width, 0, count);
#endif
}

void KpImageLoader::adviseLargePages(QImage* image)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // The whole 2 MiB pages inside the picture's memory, before anything is written to it.
    const quintptr page = quintptr(2) << 20;
    const quintptr start = quintptr(image->bits());
    const quintptr begin = (start + page - 1) & ~(page - 1);
    const quintptr end = (start + quintptr(image->sizeInBytes())) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), size_t(end - begin), MADV_HUGEPAGE);
#else
    Q_UNUSED(image);
#endif
}

int KpImageLoader::turnedBandOffset(const QImage& target, int bandRows)
{
    const int line = 64;
    const int pixel = target.depth() / 8;
    if (pixel <= 0 || target.bytesPerLine() % line != 0
        || (bandRows * pixel) % line != 0)
        return 0;
    // The first pixel of a row that begins a line.
    const int misplaced = int(quintptr(target.constBits()) % line);
    if (misplaced % pixel != 0)
        return 0;
    const int lead = ((line - misplaced) % line) / pixel;
    return (bandRows - lead) % bandRows;
}

bool KpImageLoader::withinDecodeBudget(quint64 width, quint64 height, quint64 bytesPerPixel,
                                       quint64 extraBytes)
{
    // An empty picture holds nothing; the loader refuses it as it is.
    if (width == 0 || height == 0)
        return true;
    if (width > maxSide || height > maxSide)
        return false;
    const quint64 pixels = width * height;
    if (pixels > maxPixels)
        return false;
    const quint64 budget = maxDecodeBytes();
    const quint64 pictureBytes = pixels * qMax<quint64>(bytesPerPixel, 4);
    return pictureBytes <= budget && extraBytes <= budget - pictureBytes;
}

bool KpImageLoader::withinSizeRule(quint64 width, quint64 height, quint64 rowBytes,
                                   quint64 bytesPerPixel, quint64 extraBytes)
{
    if (!withinDecodeBudget(width, height, bytesPerPixel, extraBytes))
        return false;
    // width is at most maxPixels here: no product overflows.
    const quint64 pixelRow = width * qMax<quint64>(bytesPerPixel, 4);
    return qMax(pixelRow, rowBytes) <= maxBandBytes();
}

bool KpImageLoader::admitSize(const char* reader, const QString& path, quint64 width,
                              quint64 height, quint64 rowBytes, quint64 bytesPerPixel,
                              quint64 extraBytes)
{
    if (withinSizeRule(width, height, rowBytes, bytesPerPixel, extraBytes))
        return true;
    qWarning().noquote() << QStringLiteral("%1 --- WARNING: refusing %2 x %3 pixels in %4")
                                .arg(QString::fromLatin1(reader)).arg(width).arg(height).arg(path);
    noteOversized(width, height);
    return false;
}

void KpImageLoader::noteOversized(quint64 width, quint64 height)
{
    refusedSize = QSize(int(qMin<quint64>(width, 0x7fffffff)), int(qMin<quint64>(height, 0x7fffffff)));
}

QSize KpImageLoader::takeOversized()
{
    const QSize size = refusedSize;
    refusedSize = QSize();
    return size;
}

QImage* KpImageLoader::loadUpright(const QString& path, unsigned int, QByteArray* exif,
                                   QByteArray* icc)
{
    return load(path, exif, icc);
}

KpImageLoader::KpImageLoader() = default;
KpImageLoader::~KpImageLoader() = default;

QMap<QString, KpImageLoader*>& KpImageLoader::registry()
{
    static QMap<QString, KpImageLoader*> map;
    return map;
}

int KpImageLoader::suffixDot(const QString& name)
{
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot > slash ? dot : -1;
}

QString KpImageLoader::fileSuffix(const QString& name)
{
    const int dot = suffixDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString KpImageLoader::withoutSuffix(const QString& name)
{
    const int dot = suffixDot(name);
    return dot < 0 ? name : name.left(dot);
}

void KpImageLoader::register_for(const QString& suffix, KpImageLoader* loader)
{
    registry().insert(suffix, loader);
    registry().insert(suffix.toUpper(), loader);
}

KpImageLoader* KpImageLoader::loader(const QString& name)
{
    ensureBuiltInLoaders();
    // The text after the last dot of the file's own name (a dot in a folder's name,
    // "with.dot/logo", is none); the file name itself when it has no dot, so a bare suffix
    // is looked up as it is.
    const QString key = suffixDot(name) < 0 ? name.mid(name.lastIndexOf(QLatin1Char('/')) + 1)
                                            : fileSuffix(name);
    const QMap<QString, KpImageLoader*>& map = registry();
    auto it = map.constFind(key);
    // A suffix is looked up as written, then in lower case: "photo.Jpg" is a JPEG as
    // "photo.jpg" and "photo.JPG" are (the reader itself is chosen by what the file holds).
    if (it == map.constEnd())
        it = map.constFind(key.toLower());
    if (it == map.constEnd()) {
        qWarning().noquote() << QStringLiteral("can't load format '%1'").arg(key);
        return nullptr;
    }
    return it.value();
}

KpImageLoader* KpImageLoader::loaderForFile(const QString& path)
{
    ensureBuiltInLoaders();
    QByteArray head;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            head = file.read(1024);   // a text format may begin with blanks and a comment
    }
    const QMap<QString, KpImageLoader*>& map = registry();
    auto registered = [&map](const char* key) { return map.value(QString::fromLatin1(key), nullptr); };
    KpImageLoader* found = nullptr;
    switch (KpRowReaders::formatOf(head)) {
    case KpRowReaders::Format::Png:
        found = registered("png");
        break;
    case KpRowReaders::Format::Gif:
        found = registered("gif");
        break;
    case KpRowReaders::Format::Bmp:
        found = registered("bmp");
        break;
    case KpRowReaders::Format::None:
        if (head.startsWith("\xFF\xD8")) {
            // The start of image is all a JPEG decoder asks of the first bytes: it passes over
            // what stands between it and the first marker.
            // A stereo file is a JPEG stream too; its own loader reads its first picture.
            const QString suffix = QFileInfo(path).suffix();
            KpImageLoader* named = map.value(suffix, map.value(suffix.toLower(), nullptr));
            found = named && named->name() == QLatin1String("MPO") ? named : registered("jpg");
        } else if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))) {
            found = registered("tif");
        } else if (KpMapReaders::formatOf(head) != KpMapReaders::Format::None) {
            // A portable map, an X bitmap or pixmap: the toolkit loader's map readers.
            found = registered("pgm");
        }
        break;
    }
    return found ? found : loader(path);
}

KpImageLoader* KpImageLoader::readerElsewhere(const QString& path)
{
    KpImageLoader* reader = loaderForFile(path);
    return !reader || reader == this || reader->name() == name() ? nullptr : reader;
}

QString KpImageLoader::supportedImageFormats()
{
    ensureBuiltInLoaders();
    static const QString formats = [] {
        QString text;
        const QList<QString> keys = registry().keys();
        for (const QString& key : keys) {
            if (key.startsWith(QLatin1Char('$')))
                continue;
            text += QStringLiteral("*.") + key + QLatin1Char(' ');
        }
        return text.trimmed();
    }();
    return formats;
}

bool KpImageLoader::save(QImage* image, QString& path, int quality, QByteArray* exif,
                         QByteArray* icc)
{
    Q_UNUSED(image);
    Q_UNUSED(path);
    Q_UNUSED(quality);
    Q_UNUSED(exif);
    Q_UNUSED(icc);
    return false;
}

QImage* KpImageLoader::loadThumb(QString& path, int width, int height, int* fullWidth,
                                 int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    QImage* full = load(path, exif, icc);
    if (!full)
        return nullptr;
    if (full->isNull()) {
        delete full;
        return nullptr;
    }
    if (fullWidth)
        *fullWidth = full->width();
    if (fullHeight)
        *fullHeight = full->height();
    return toThumbSize(full, width, height);
}

QImage* KpImageLoader::loadForScreen(QString& path, int width, int height, int* fullWidth,
                                     int* fullHeight)
{
    return loadThumb(path, width, height, fullWidth, fullHeight, nullptr, nullptr);
}

QImage* KpImageLoader::toThumbSize(QImage* decoded, int width, int height)
{
    if (!decoded || (decoded->width() == width && decoded->height() == height))
        return decoded;
    const QSize size = decoded->size().scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Smaller: the area average of every pixel, as a file's rows are reduced while they are read
    // (the toolkit's smooth scaling takes some pixels only in some formats and below a factor of
    // two, which bands a fine pattern); larger: enlarged as the picture view enlarges, a fine
    // pattern enlarged by less than two its mean rather than bands.
    const bool smaller = size.width() <= decoded->width() && size.height() <= decoded->height();
    QImage* scaled = new QImage(smaller ? KpRowTarget::reduced(*decoded, QSize(qMax(1, width), qMax(1, height)))
                                        : KpPLUGIN::KpAveragedPixmap::shownImage(*decoded, size));
    delete decoded;
    if (scaled->isNull()) {
        delete scaled;
        return nullptr;
    }
    return scaled;
}

void KpImageLoader::reRegister()
{
    qDebug() << "reRegister Parent";
}

// ---- UI icons ---------------------------------------------------------------------------

QString KpImageLoader::iconFileType(const QString& name)
{
    if (suffixDot(name) < 0)
        return KpImageSettings::iconExtension();
    return fileSuffix(name);
}

QString KpImageLoader::iconToFileName(const QString& name, const QString& type,
                                      const QString& pluginName)
{
    QString fileName = name;
    if (suffixDot(name) < 0)
        fileName += QLatin1Char('.') + type;
    const QString relative = QStringLiteral("icons/") + fileName;

    if (!pluginName.isEmpty()) {
        KpConfig* config = KpConfig::instance();
        for (const QString& plugin : {pluginName, QStringLiteral("shared")}) {
            const QString candidate = config->addPluginsResourcePath(relative, plugin);
            if (!candidate.isEmpty() && QFileInfo::exists(candidate))
                return candidate;
        }
    }
    return KpPlatformIndependent::addResourcePath(relative);
}

QPixmap* KpImageLoader::loadIcon(const QString& name, QPixmap* pixmap, const QString& pluginName)
{
    const QString type = iconFileType(name);
    KpImageLoader* first = loader(type);
    if (!first)
        return nullptr;

    QImage* image = first->load(iconToFileName(name, type, pluginName), nullptr, nullptr);
    if (!image || image->isNull()) {
        delete image;
        image = nullptr;
        // The other types are tried for the name without its file's own suffix; a dot in a
        // folder's name ("key.account/ok") is part of the name.
        const QString base = withoutSuffix(name);
        for (const char* fallback : {"xpm", "png"}) {
            const QString fallbackType = QString::fromLatin1(fallback);
            KpImageLoader* other = loader(fallbackType);
            if (!other)
                continue;
            image = other->load(iconToFileName(base, fallbackType, pluginName), nullptr, nullptr);
            if (image && !image->isNull())
                break;
            delete image;
            image = nullptr;
        }
    }
    if (!image)
        return nullptr;

    QPixmap converted = QPixmap::fromImage(*image);
    delete image;
    if (converted.isNull())
        return nullptr;
    if (pixmap) {
        *pixmap = converted;
        return pixmap;
    }
    return new QPixmap(converted);
}

namespace {

// The picture variants of an icon: the normal picture, the one under the mouse and the one of
// a disabled button, each in a file of its own.
struct IconVariant
{
    const char* suffix;
    QIcon::Mode mode;
};
const IconVariant iconVariants[] = {{"", QIcon::Normal},
                                    {"_active", QIcon::Active},
                                    {"_inactive", QIcon::Disabled}};

int variantIndex(QIcon::Mode mode)
{
    switch (mode) {
    case QIcon::Active:
        return 1;
    case QIcon::Disabled:
        return 2;
    default:
        return 0;
    }
}

// An icon whose pictures are decoded when they are first drawn or asked for: until then it
// knows their sizes from the files' headers.  Once a variant is loaded it answers exactly as an
// icon built from the same pictures up front.
class KpLazyIconEngine : public QIconEngine
{
public:
    KpLazyIconEngine(const QString& name, const QString& pluginName, const QPixmap& overlay)
        : myName(name), myPluginName(pluginName), myOverlay(overlay)
    {
    }

    // The files of the variants and the normal picture's size; false when that size is
    // unknown.  The other variants' sizes are read when they are first asked for.
    bool locate()
    {
        const QString type = KpImageLoader::iconFileType(myName);
        for (int i = 0; i < 3; ++i) {
            const QString file = KpImageLoader::iconToFileName(
                myName + QString::fromLatin1(iconVariants[i].suffix), type, myPluginName);
            if (!QFileInfo::exists(file))
                continue;
            present[i] = true;
            files[i] = file;
        }
        return present[0] && variantSize(0).isValid();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        ensure(mode);
        // The size asked for is in device pixels already.
        return loaded.pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        ensure(mode);
        loaded.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const int i = variantIndex(mode);
        if (done[0] && (done[i] || !present[i]))
            return loaded.actualSize(size, mode, state);
        QSize actual = present[i] && variantSize(i).isValid() ? variantSize(i) : variantSize(0);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        ensure(mode);
        return loaded.availableSizes(mode, state);
    }

    // Decodes every variant now; false when none of them gives a picture.
    bool loadAll()
    {
        for (int i = 0; i < 3; ++i)
            load(i);
        return !loaded.isNull();
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("KpLazyIconEngine"); }
    QIconEngine* clone() const override { return new KpLazyIconEngine(*this); }

private:
    // The size a variant's file header gives, read once.
    QSize variantSize(int i)
    {
        if (!sized[i]) {
            sized[i] = true;
            if (present[i])
                sizes[i] = QImageReader(files[i]).size();
        }
        return sizes[i];
    }

    // The normal picture and the asked mode's own picture, decoded once.
    void ensure(QIcon::Mode mode)
    {
        load(0);
        load(variantIndex(mode));
    }

    void load(int i)
    {
        if (done[i] || !present[i])
            return;
        done[i] = true;
        QPixmap* pixmap = KpImageLoader::loadIcon(myName + QString::fromLatin1(iconVariants[i].suffix),
                                                  nullptr, myPluginName);
        if (!pixmap)
            return;
        if (!myOverlay.isNull()) {
            QPainter painter(pixmap);
            painter.drawPixmap(0, 0, myOverlay);
        }
        loaded.addPixmap(*pixmap, iconVariants[i].mode);
        delete pixmap;
    }

    QString myName;
    QString myPluginName;
    QPixmap myOverlay;
    bool present[3] = {false, false, false};
    bool done[3] = {false, false, false};
    bool sized[3] = {false, false, false};
    QString files[3];
    QSize sizes[3];
    QIcon loaded;
};

} // namespace

QIcon* KpImageLoader::loadIconSet2(const QString& name, const QString& pluginName,
                                   QPixmap* overlay)
{
    // Usually the pictures are decoded when first drawn; a normal picture whose size the file
    // does not tell is decoded now, with the others.
    auto* engine = new KpLazyIconEngine(name, pluginName, overlay ? *overlay : QPixmap());
    if (engine->locate() || engine->loadAll())
        return new QIcon(engine);
    delete engine;
    return nullptr;
}

bool KpImageLoader::iconExists(const QString& name)
{
    return QFileInfo::exists(iconToFileName(name, iconFileType(name)));
}
