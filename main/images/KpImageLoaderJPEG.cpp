#include "KpImageLoaderJPEG.h"

#include "KpAveragedPixmap.h"
#include "KpIccProfile.h"
#include "KpImage.h"
#include "KpImageManipulator.h"
#include "KpImageSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtGui/QImage>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <jpeglib.h>

// libjpeg reports fatal errors through a longjmp back into the function that started the
// run.  The functions below that call setjmp construct every C++ object before setjmp and
// only use plain pointers and numbers after it, so no destructor is ever skipped.

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void reportJpegMessage(j_common_ptr cinfo, const char* level)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    qWarning().noquote() << QStringLiteral("KpImageLoaderJPEG --- %1: %2")
                                .arg(QLatin1String(level), QString::fromLocal8Bit(buffer));
}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    reportJpegMessage(cinfo, "WARNING");
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void outputMessage(j_common_ptr cinfo)
{
    reportJpegMessage(cinfo, "INFO");
}

// The library's error manager of one run: fatal errors jump back to err->jump (which the run
// sets with setjmp), messages are logged.
jpeg_error_mgr* errorManager(ErrorManager* err)
{
    jpeg_std_error(&err->pub);
    err->pub.error_exit = errorExit;
    err->pub.output_message = outputMessage;
    return &err->pub;
}

const int kExifMarker = JPEG_APP0 + 1;
const char kExifHeader[6] = {'E', 'x', 'i', 'f', '\0', '\0'};

// Keeps every APP marker; when asked, also prepares the ICC reader.
void keepMarkers(j_decompress_ptr cinfo, bool wantIcc)
{
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(cinfo, JPEG_APP0 + m, 0xFFFF);
    if (wantIcc)
        setup_read_icc_profile(cinfo);
}

// After the header: the first APP1 block that holds EXIF (an XMP block before it is skipped)
// and the ICC profile, appended to the arrays when given and configured.
void collectMarkers(j_decompress_ptr cinfo, QByteArray* exif, QByteArray* icc)
{
    if (exif && KpImageSettings::useEXIF()) {
        for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
            if (m->marker == kExifMarker && m->data_length >= sizeof(kExifHeader)
                && std::memcmp(m->data, kExifHeader, sizeof(kExifHeader)) == 0) {
                exif->append(reinterpret_cast<const char*>(m->data), int(m->data_length));
                break;
            }
        }
    }
    if (icc && KpImageSettings::useICC()) {
        JOCTET* data = nullptr;
        unsigned int length = 0;
        if (read_icc_profile(cinfo, &data, &length)) {
            icc->append(reinterpret_cast<const char*>(data), int(length));
            std::free(data);
        }
    }
}

// RGB output straight in the layout of a 32-bit image where the library offers it (the
// padding byte is set to 0xFF, so every pixel is opaque); plain RGB otherwise.
#if defined(JCS_EXTENSIONS) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const J_COLOR_SPACE kDirectRgb32 = JCS_EXT_BGRX;
#else
const J_COLOR_SPACE kDirectRgb32 = JCS_RGB;
#endif

bool isDirectRgb32(j_decompress_ptr cinfo)
{
    return kDirectRgb32 != JCS_RGB && cinfo->out_color_space == kDirectRgb32;
}

// A decode at 1/denominator for a thumbnail: speed before the last bit of quality (fast
// integer transform, plain upsampling, no smoothing of the blocks).
void setThumbnailScale(j_decompress_ptr cinfo, unsigned int denominator)
{
    cinfo->scale_num = 1;
    cinfo->scale_denom = denominator;
    cinfo->dct_method = JDCT_IFAST;
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
    cinfo->quantize_colors = FALSE;
}

bool isCmyk(j_decompress_ptr cinfo)
{
    return cinfo->out_color_space == JCS_CMYK;
}

// Rows arrive packed (3 bytes per pixel for RGB, 4 for CMYK) at the start of a 32-bit row and
// are widened in place from the right end.
void widenRow(uchar* row, int width, int components, bool cmyk)
{
    QRgb* out = reinterpret_cast<QRgb*>(row);
    if (components == 3) {
        for (int x = width - 1; x >= 0; --x) {
            const uchar* p = row + 3 * x;
            out[x] = qRgb(p[0], p[1], p[2]);
        }
    } else if (components == 4 && cmyk) {
        for (int x = width - 1; x >= 0; --x) {
            const uchar* p = row + 4 * x;
            const int c = p[0], m = p[1], y = p[2], k = p[3];
            out[x] = qRgb(k * c / 255, k * m / 255, k * y / 255);
        }
    }
}

void applyDensity(QImage* image, j_decompress_ptr cinfo)
{
    if (cinfo->density_unit == 1) {
        image->setDotsPerMeterX(int(cinfo->X_density * 100 / 2.54));
        image->setDotsPerMeterY(int(cinfo->Y_density * 100 / 2.54));
    } else if (cinfo->density_unit == 2) {
        image->setDotsPerMeterX(cinfo->X_density * 100);
        image->setDotsPerMeterY(cinfo->Y_density * 100);
    }
}

// One decode run.  file or (data, size) is the source.  thumbWidth > 0 asks for a scaled
// decode.  The result is a new image or null.
struct DecodeRequest
{
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    QByteArray* exif = nullptr;
    QByteArray* icc = nullptr;
    int thumbWidth = 0;
    int thumbHeight = 0;
    // A full decode is delivered upright for this EXIF orientation (1 to 8): a picture
    // turned by a quarter is turned into place a band of rows at a time, a mirrored one is
    // mirrored in place, so neither is ever held twice.
    unsigned int orientation = 1;
    // A scaled decode of a large picture at the smallest scale, whatever the box.
    bool quick = false;
    int fullWidth = 0;      // out
    int fullHeight = 0;     // out
    int progressive = 0;    // out
};

QImage* decode(DecodeRequest* req)
{
    jpeg_decompress_struct cinfo;
    ErrorManager jerr;
    QImage* volatile image = nullptr;

    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = errorManager(&jerr);

    if (setjmp(jerr.jump)) {
        delete image;
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, req->data, req->size);

    keepMarkers(&cinfo, req->icc != nullptr);
    jpeg_read_header(&cinfo, TRUE);
    collectMarkers(&cinfo, req->exif, req->icc);
    req->fullWidth = int(cinfo.image_width);
    req->fullHeight = int(cinfo.image_height);
    const bool thumb = req->thumbWidth > 0 && req->thumbHeight > 0;
    if (!KpImageLoaderJPEG::withinBudget(&cinfo, req->size, thumb ? req->thumbWidth : 0,
                                         thumb ? req->thumbHeight : 0)) {
        qWarning().noquote() << QStringLiteral("KpImageLoaderJPEG --- WARNING: refusing %1 x %2 "
                                               "pixels in %3 bytes")
                                    .arg(cinfo.image_width).arg(cinfo.image_height).arg(req->size);
        // A picture its bytes cannot describe is a damaged file, not a large picture.
        if (quint64(cinfo.image_width) * cinfo.image_height / qMax<quint64>(req->size, 1)
            <= KpImageLoaderJPEG::maxPixelsPerByte)
            KpImageLoader::noteOversized(cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }

    if (thumb) {
        const bool quick = req->quick
                           && quint64(req->fullWidth) * quint64(req->fullHeight) >= KpImageLoaderJPEG::quickReadPixels;
        setThumbnailScale(&cinfo, quick ? 8u
                                        : unsigned(KpImageLoaderJPEG::thumbScaleDenominator(
                                              req->fullWidth, req->fullHeight, req->thumbWidth,
                                              req->thumbHeight)));
        // CMYK pictures cannot be converted to RGB by the library; they are converted here.
        if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
            cinfo.out_color_space = JCS_CMYK;
        else
            cinfo.out_color_space = kDirectRgb32;
    } else if (cinfo.out_color_space == JCS_RGB) {
        // Colour pictures are written by the library straight into the 32-bit rows, with the
        // same colours as its RGB output, instead of being widened here afterwards.
        cinfo.out_color_space = kDirectRgb32;
    }

    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const int components = cinfo.output_components;
    const bool cmyk = isCmyk(&cinfo);
    const unsigned int orientation = thumb ? 1u : req->orientation;
    const bool turned = orientation >= 5 && orientation <= 8;
    const int imageWidth = turned ? height : width;
    const int imageHeight = turned ? width : height;

    if (components == 3 || components == 4) {
        image = new QImage(imageWidth, imageHeight, QImage::Format_RGB32);
    } else if (components == 1 && !thumb) {
        image = new QImage(imageWidth, imageHeight, QImage::Format_Indexed8);
        if (!image->isNull()) {
            image->setColorCount(256);
            for (int i = 0; i < 256; ++i)
                image->setColor(i, qRgb(i, i, i));
        }
    }
    const bool direct = isDirectRgb32(&cinfo);
    if (!image || image->isNull() || (components == 4 && !cmyk && !direct)) {
        delete image;
        image = nullptr;
        jpeg_abort_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }

    if (turned) {
        // The rows of a band, each as wide as a 32-bit row, become columns of the picture:
        // 6 and 7 are turned clockwise (the first row is the right column), 5 and 8 counter-
        // clockwise; 7 and 8 are read from the bottom up.
        const size_t stride = size_t(width) * 4;
        const int bandRows = KpImageLoader::bandRows(stride, qMin(height, 64));
        // One block, so that the rows lie stride apart.
        JSAMPARRAY band = static_cast<JSAMPARRAY>((*cinfo.mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, sizeof(JSAMPROW) * bandRows));
        JSAMPARRAY block = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                      JPOOL_IMAGE, JDIMENSION(stride * bandRows), 1);
        for (int i = 0; i < bandRows; ++i)
            band[i] = block[0] + size_t(i) * stride;
        const bool fromRight = orientation == 6 || orientation == 7;
        const bool fromBottom = orientation == 7 || orientation == 8;
        while (cinfo.output_scanline < cinfo.output_height) {
            const int first = int(cinfo.output_scanline);
            const int count = qMin(bandRows, height - first);
            for (int i = 0; i < count;)
                i += int(jpeg_read_scanlines(&cinfo, band + i, JDIMENSION(count - i)));
            if (components != 1 && !direct) {
                for (int i = 0; i < count; ++i)
                    widenRow(band[i], width, components, cmyk);
            }
            KpImageLoader::turnRowsIntoColumns(block[0], stride, count, first, fromRight,
                                               fromBottom, image);
        }
        jpeg_finish_decompress(&cinfo);
    } else {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);

        if (components != 1 && !direct) {
            for (int y = 0; y < height; ++y)
                widenRow(image->scanLine(y), width, components, cmyk);
        }
        // Mirrors and the half turn, in place.
        if (orientation >= 2 && orientation <= 4)
            image->mirror(orientation != 4, orientation != 2);
    }
    if (!thumb) {
        applyDensity(image, &cinfo);
        if (turned) {
            const int across = image->dotsPerMeterX();
            image->setDotsPerMeterX(image->dotsPerMeterY());
            image->setDotsPerMeterY(across);
        }
    }

    req->progressive = cinfo.progressive_mode ? 1 : 0;
    jpeg_destroy_decompress(&cinfo);
    return image;
}

// The file to read: names with a folder are taken as they are; bare store names are looked
// up in the store ("optimized", then "image").
QString resolveReadPath(const QString& path)
{
    if (path.contains(QLatin1Char('/')))
        return QFileInfo(path).absoluteFilePath();
    return KpImage::resolveStoreName(path);
}

// The resolved file, read into memory in one piece.  The decoder then has the whole file at
// hand: libjpeg's fast Huffman path needs a few kilobytes of input ahead of it, which a 4 kB
// file buffer often lacks, and the slow path costs about a fifth of a thumbnail's time.
// (Not mapped: a file cut short while it is read would end the program.)
class FileInMemory
{
public:
    explicit FileInMemory(const QString& path)
    {
        const QString resolved = resolveReadPath(path);
        QFile file(resolved);
        if (!resolved.isEmpty() && file.open(QIODevice::ReadOnly))
            myBytes = file.readAll();
    }
    bool isOpen() const { return !myBytes.isEmpty(); }
    void fill(DecodeRequest* req) const
    {
        req->data = reinterpret_cast<const unsigned char*>(myBytes.constData());
        req->size = static_cast<unsigned long>(myBytes.size());
    }

private:
    QByteArray myBytes;
};

} // namespace

KpImageLoaderJPEG::KpImageLoaderJPEG() = default;
KpImageLoaderJPEG::~KpImageLoaderJPEG() = default;

QMutex* KpImageLoaderJPEG::loadMutex()
{
    static QMutex mutex;
    return &mutex;
}

QMutex* KpImageLoaderJPEG::saveMutex()
{
    static QMutex mutex;
    return &mutex;
}

QMutex* KpImageLoaderJPEG::loadThumbMutex()
{
    static QMutex mutex;
    return &mutex;
}

QString KpImageLoaderJPEG::name()
{
    return QStringLiteral("JPEG");
}

quint64 KpImageLoaderJPEG::decodeBytes(jpeg_decompress_struct* cinfo, int thumbWidth,
                                       int thumbHeight)
{
    const quint64 width = cinfo->image_width;
    const quint64 height = cinfo->image_height;
    const quint64 denominator =
        thumbWidth > 0 && thumbHeight > 0
            ? quint64(thumbScaleDenominator(int(qMin<quint64>(width, 0x7fffffff)),
                                            int(qMin<quint64>(height, 0x7fffffff)), thumbWidth,
                                            thumbHeight))
            : 1;
    // The decoded picture: 4 bytes a pixel, 1 for a grey picture at full size.
    const bool thumb = thumbWidth > 0 && thumbHeight > 0;
    quint64 bytes = ((width + denominator - 1) / denominator)
                    * ((height + denominator - 1) / denominator)
                    * (!thumb && cinfo->num_components == 1 ? 1 : 4);
    return bytes + coefficientBytes(cinfo);
}

quint64 KpImageLoaderJPEG::coefficientBytes(jpeg_decompress_struct* cinfo)
{
    // A file of several scans (every progressive file) is decoded from a buffer that holds
    // every coefficient of the picture, whatever the scale: 64 of 2 bytes for each 8 x 8
    // block of each component, the blocks rounded up to whole groups of its sampling.
    if (!jpeg_has_multiple_scans(cinfo))
        return 0;
    quint64 bytes = 0;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& comp = cinfo->comp_info[c];
        const quint64 h = quint64(qMax(1, comp.h_samp_factor));
        const quint64 v = quint64(qMax(1, comp.v_samp_factor));
        const quint64 columns = (quint64(comp.width_in_blocks) + h - 1) / h * h;
        const quint64 rows = (quint64(comp.height_in_blocks) + v - 1) / v * v;
        bytes += columns * rows * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

bool KpImageLoaderJPEG::withinBudget(jpeg_decompress_struct* cinfo, quint64 fileBytes,
                                     int thumbWidth, int thumbHeight)
{
    const quint64 width = cinfo->image_width;
    const quint64 height = cinfo->image_height;
    const quint64 pixels = width * height;
    if (pixels / qMax<quint64>(fileBytes, 1) > maxPixelsPerByte)
        return false;
    const quint64 coefficients = coefficientBytes(cinfo);
    if (coefficients > maxCoefficientBytes)
        return false;
    // The full load (a grey picture is held at a byte a pixel, but every road widens it) and,
    // for a thumbnail, its own decode, which never holds more than the full one but for tiny
    // pictures.
    if (!KpImageLoader::withinSizeRule(width, height, 0, 4, coefficients))
        return false;
    return thumbWidth <= 0 || thumbHeight <= 0
           || decodeBytes(cinfo, thumbWidth, thumbHeight) <= KpImageLoader::maxDecodeBytes();
}

KpImageLoaderJPEG::ScaledRead KpImageLoaderJPEG::readScaledInto(
    const QByteArray& tables, const QByteArray& stream, int components, bool ycbcr,
    int denominator, QImage* target, int x, int y)
{
    if (kDirectRgb32 == JCS_RGB || !target || target->depth() != 32
        || (components != 1 && components != 3))
        return ScaledRead::Unsuited;
    jpeg_decompress_struct cinfo;
    ErrorManager jerr;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = errorManager(&jerr);
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return ScaledRead::Broken;
    }
    jpeg_create_decompress(&cinfo);
    if (!tables.isEmpty()) {
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(tables.constData()),
                     static_cast<unsigned long>(tables.size()));
        jpeg_read_header(&cinfo, FALSE);
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.constData()),
                 static_cast<unsigned long>(stream.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.num_components != components
        || cinfo.data_precision != 8 || jpeg_has_multiple_scans(&cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return ScaledRead::Unsuited;
    }
    // The colours as the caller says they are stored, whatever markers the stream has.
    cinfo.jpeg_color_space = components == 1 ? JCS_GRAYSCALE : ycbcr ? JCS_YCbCr : JCS_RGB;
    cinfo.out_color_space = kDirectRgb32;
    setThumbnailScale(&cinfo, unsigned(denominator));
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                 JPOOL_IMAGE, cinfo.output_width * 4, 1);
    const int width = qMin(int(cinfo.output_width), target->width() - x);
    while (width > 0 && cinfo.output_scanline < cinfo.output_height
           && y + int(cinfo.output_scanline) < target->height()) {
        const int row = y + int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, line, 1);
        std::memcpy(target->scanLine(row) + size_t(x) * 4, line[0], size_t(width) * 4);
    }
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return ScaledRead::Read;
}

int KpImageLoaderJPEG::thumbScaleDenominator(int fullWidth, int fullHeight, int thumbWidth,
                                             int thumbHeight)
{
    for (int d : {8, 4, 2}) {
        if (fullWidth / d >= thumbWidth && fullHeight / d >= thumbHeight)
            return d;
    }
    return 1;
}

QImage* KpImageLoaderJPEG::load(const QString& path, QByteArray* exif, QByteArray* icc)
{
    return loadUpright(path, 1, exif, icc);
}

QImage* KpImageLoaderJPEG::loadUpright(const QString& path, unsigned int orientation,
                                       QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->loadUpright(path, orientation, exif, icc);
    QMutexLocker lock(loadMutex());
    stateProgressive = 0;
    stateSpecial = 0;

    const FileInMemory file(path);
    if (!file.isOpen())
        return nullptr;

    DecodeRequest req;
    file.fill(&req);
    req.exif = exif;
    req.icc = icc;
    req.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    QImage* image = decode(&req);
    stateProgressive = req.progressive;
    return image;
}

QImage* KpImageLoaderJPEG::loadFromData(const QByteArray& data, QByteArray* exif,
                                        QByteArray* icc, unsigned int orientation)
{
    QMutexLocker lock(loadMutex());
    stateProgressive = 0;
    stateSpecial = 0;
    if (data.isEmpty())
        return nullptr;

    DecodeRequest req;
    req.data = reinterpret_cast<const unsigned char*>(data.constData());
    req.size = static_cast<unsigned long>(data.size());
    req.exif = exif;
    req.icc = icc;
    req.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    QImage* image = decode(&req);
    stateProgressive = req.progressive;
    return image;
}

namespace {

// The thumbnail decode of the stream the request names, at a reduced scale for the size asked
// for; the picture's full size and whether it is progressive are told on.
QImage* decodeThumb(DecodeRequest* req, int width, int height, int* fullWidth, int* fullHeight,
                    QByteArray* exif, QByteArray* icc, int* progressive)
{
    req->exif = exif;
    req->icc = icc;
    req->thumbWidth = qMax(1, width);
    req->thumbHeight = qMax(1, height);
    QImage* decoded = decode(req);
    *progressive = req->progressive;
    if (fullWidth)
        *fullWidth = req->fullWidth;
    if (fullHeight)
        *fullHeight = req->fullHeight;
    return decoded;
}

} // namespace

QImage* KpImageLoaderJPEG::loadThumb(QString& path, int width, int height, int* fullWidth,
                                     int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    QMutexLocker lock(loadThumbMutex());

    const FileInMemory file(path);
    if (!file.isOpen())
        return nullptr;

    DecodeRequest req;
    file.fill(&req);
    QImage* decoded = decodeThumb(&req, width, height, fullWidth, fullHeight, exif, icc, &stateProgressive);
    if (!decoded) {
        qDebug().noquote() << QStringLiteral("KpImageLoaderJPEG::loadThumb failed to load %1")
                                  .arg(path);
        return nullptr;
    }
    return toThumbSize(decoded, width, height);
}

namespace {
thread_local bool quickReads = false;
} // namespace

KpImageLoaderJPEG::QuickReads::QuickReads() : before(quickReads)
{
    quickReads = true;
}

KpImageLoaderJPEG::QuickReads::~QuickReads()
{
    quickReads = before;
}

QImage* KpImageLoaderJPEG::loadForScreen(QString& path, int width, int height, int* fullWidth,
                                         int* fullHeight)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->loadForScreen(path, width, height, fullWidth, fullHeight);
    QMutexLocker lock(loadThumbMutex());

    const FileInMemory file(path);
    if (!file.isOpen())
        return nullptr;

    // Decoded at the smallest scale that still covers the box, then averaged down to it: the
    // general reduction (which takes rows in any order and keeps a sum for every pixel of the
    // result) costs several times the decode at a reduction by less than two.
    DecodeRequest req;
    file.fill(&req);
    req.quick = quickReads;
    std::unique_ptr<QImage> decoded(
        decodeThumb(&req, width, height, fullWidth, fullHeight, nullptr, nullptr, &stateProgressive));
    if (!decoded || decoded->isNull())
        return nullptr;
    const QSize fitted = decoded->size().scaled(qMax(1, width), qMax(1, height), Qt::KeepAspectRatio)
                             .expandedTo(QSize(1, 1));
    if (fitted.width() >= decoded->width() && fitted.height() >= decoded->height())
        return decoded.release();
    QImage reduced = KpPLUGIN::KpAveragedPixmap::reducedImage(*decoded, fitted);
    decoded.reset();
    if (reduced.isNull())
        return nullptr;
    return new QImage(std::move(reduced));
}

QImage* KpImageLoaderJPEG::loadThumbFromData(const QByteArray& data, int width, int height,
                                             int* fullWidth, int* fullHeight, QByteArray* exif,
                                             QByteArray* icc)
{
    QMutexLocker lock(loadThumbMutex());
    if (data.isEmpty())
        return nullptr;

    DecodeRequest req;
    req.data = reinterpret_cast<const unsigned char*>(data.constData());
    req.size = static_cast<unsigned long>(data.size());
    return toThumbSize(decodeThumb(&req, width, height, fullWidth, fullHeight, exif, icc, &stateProgressive),
                       width, height);
}

// ---- encoding ---------------------------------------------------------------------------

namespace {

// The rows as the encoder takes them: 32-bit RGB, an indexed 8-bit picture or a 1-bit
// picture.  Other layouts of the toolkit are converted first.
QImage encoderInput(const QImage& picture)
{
    // A JPEG has no alpha: transparent pixels are written as they are shown, on white.
    const QImage source = KpImageManipulator::overWhite(picture);
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return source;
    case QImage::Format_Grayscale8: {
        QImage indexed(source.size(), QImage::Format_Indexed8);
        if (indexed.isNull())
            return indexed;
        indexed.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            indexed.setColor(i, qRgb(i, i, i));
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(indexed.scanLine(y), source.constScanLine(y), size_t(source.width()));
        indexed.setDotsPerMeterX(source.dotsPerMeterX());
        indexed.setDotsPerMeterY(source.dotsPerMeterY());
        return indexed;
    }
    default:
        return source.convertToFormat(QImage::Format_RGB32);
    }
}

bool colourTableIsGrey(const QImage& image)
{
    if (image.depth() == 32)
        return false;
    const QList<QRgb> table = image.colorTable();
    for (QRgb c : table) {
        if (qRed(c) != qGreen(c) || qRed(c) != qBlue(c))
            return false;
    }
    return true;
}

struct EncodeRequest
{
    FILE* file = nullptr;
    const QImage* image = nullptr;
    const QRgb* colours = nullptr;   // colour table of an indexed or 1-bit picture
    int colourCount = 0;
    bool grey = false;
    int quality = 75;
    const QByteArray* exif = nullptr;
    const QByteArray* icc = nullptr;
};

void setDensity(jpeg_compress_struct* cinfo, const QImage* image)
{
    const double x = image->dotsPerMeterX();
    const double y = image->dotsPerMeterY();
    const double xi = x * 2.54 / 100.0;
    const double yi = y * 2.54 / 100.0;
    const double inchError = std::fabs(xi - std::round(xi)) + std::fabs(yi - std::round(yi));
    const double cmError =
        (std::fabs(x / 100.0 - std::round(x / 100.0)) + std::fabs(y / 100.0 - std::round(y / 100.0)))
        * 2.54;
    if (inchError < cmError) {
        cinfo->density_unit = 1;
        cinfo->X_density = UINT16(std::lround(xi));
        cinfo->Y_density = UINT16(std::lround(yi));
    } else {
        cinfo->density_unit = 2;
        cinfo->X_density = UINT16((image->dotsPerMeterX() + 50) / 100);
        cinfo->Y_density = UINT16((image->dotsPerMeterY() + 50) / 100);
    }
}

// The settings, density and markers every JPEG the program writes starts with; the size and
// the input's colour space are set.
void startCompress(jpeg_compress_struct* cinfo, const QImage* densityOf, int quality, const QByteArray* exif,
                   const QByteArray* icc)
{
    jpeg_set_defaults(cinfo);
    setDensity(cinfo, densityOf);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);

    if (exif && !exif->isEmpty() && KpImageSettings::useEXIF()) {
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif->constData()),
                          unsigned(exif->size()));
    }
    if (icc && !icc->isEmpty() && KpImageSettings::useICC()) {
        write_icc_profile(cinfo, reinterpret_cast<const JOCTET*>(icc->constData()), unsigned(icc->size()));
    }
}

// The samples of a row of 32-bit pixels as the encoder takes them (red, green, blue).
void rgbSamples(const uchar* row, int width, JSAMPROW out)
{
    const QRgb* px = reinterpret_cast<const QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        out[3 * x] = JSAMPLE(qRed(px[x]));
        out[3 * x + 1] = JSAMPLE(qGreen(px[x]));
        out[3 * x + 2] = JSAMPLE(qBlue(px[x]));
    }
}

bool encode(EncodeRequest* req)
{
    jpeg_compress_struct cinfo;
    ErrorManager jerr;

    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = errorManager(&jerr);

    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, req->file);

    const QImage* image = req->image;
    const int width = image->width();
    const int height = image->height();
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    const int depth = image->depth();
    if (depth == 32 || ((depth == 8 || depth == 1) && !req->grey)) {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    } else if (depth == 8 || depth == 1) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else {
        // Unknown layout: the library refuses it.
        cinfo.input_components = 0;
        cinfo.in_color_space = JCS_UNKNOWN;
    }

    startCompress(&cinfo, image, req->quality, req->exif, req->icc);

    JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
        JDIMENSION(width * cinfo.input_components), 1);
    JSAMPROW out = buffer[0];
    const bool lsbFirst = image->format() == QImage::Format_MonoLSB;

    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* row = image->constScanLine(int(cinfo.next_scanline));
        if (depth == 32) {
            rgbSamples(row, width, out);
        } else {
            for (int x = 0; x < width; ++x) {
                int index;
                if (depth == 8) {
                    index = row[x];
                } else {
                    const int bit = lsbFirst ? (row[x >> 3] >> (x & 7)) & 1
                                             : (row[x >> 3] >> (7 - (x & 7))) & 1;
                    index = bit;
                }
                const QRgb c = index < req->colourCount ? req->colours[index] : qRgb(0, 0, 0);
                if (req->grey) {
                    out[x] = JSAMPLE(qRed(c));
                } else {
                    out[3 * x] = JSAMPLE(qRed(c));
                    out[3 * x + 1] = JSAMPLE(qGreen(c));
                    out[3 * x + 2] = JSAMPLE(qBlue(c));
                }
            }
        }
        jpeg_write_scanlines(&cinfo, &out, 1);
    }

    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool KpImageLoaderJPEG::save(QImage* image, QString& path, int quality, QByteArray* exif,
                             QByteArray* icc)
{
    QMutexLocker lock(saveMutex());
    if (!image || image->isNull())
        return false;

    const QImage work = encoderInput(*image);
    if (work.isNull())
        return false;
    const QList<QRgb> colours = work.colorTable();

    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;

    EncodeRequest req;
    req.file = file;
    req.image = &work;
    req.colours = colours.constData();
    req.colourCount = int(colours.size());
    req.grey = colourTableIsGrey(work);
    req.quality = quality < 0 ? 75 : (quality > 100 ? 100 : quality);
    req.exif = exif;
    req.icc = icc;

    bool ok = encode(&req);
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}

bool KpImageLoaderJPEG::readBands(const QString& path, const Band& band, bool* suited, int bandRows)
{
    *suited = false;
    // The bands are the 32-bit rows the library writes itself, as a full load gets them.
    if (kDirectRgb32 == JCS_RGB)
        return false;
    const FileInMemory file(path);
    if (!file.isOpen())
        return false;
    DecodeRequest req;
    file.fill(&req);
    const int rowsPerBand = qMax(1, bandRows);

    jpeg_decompress_struct cinfo;
    ErrorManager jerr;
    QImage* volatile rows = nullptr;
    volatile bool stopped = false;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = errorManager(&jerr);
    if (setjmp(jerr.jump)) {
        delete rows;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, req.data, req.size);
    jpeg_read_header(&cinfo, TRUE);
    if (!withinBudget(&cinfo, req.size, 0, 0)
        || (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)
        || cinfo.num_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    *suited = true;
    if (!band) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.out_color_space = kDirectRgb32;
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    rows = new QImage(width, qMin(rowsPerBand, height), QImage::Format_RGB32);
    if (rows->isNull() || !isDirectRgb32(&cinfo)) {
        delete rows;
        jpeg_abort_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    applyDensity(rows, &cinfo);
    while (!stopped && cinfo.output_scanline < cinfo.output_height) {
        const int top = int(cinfo.output_scanline);
        const int count = qMin(rows->height(), height - top);
        for (int i = 0; i < count;) {
            JSAMPROW row = rows->scanLine(i);
            i += int(jpeg_read_scanlines(&cinfo, &row, 1));
        }
        // Nothing the library may jump over lives past this block.
        {
            const QImage handed = count == rows->height() ? *rows : rows->copy(0, 0, width, count);
            stopped = !band(handed, top);
        }
    }
    delete rows;
    rows = nullptr;
    if (stopped)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return !stopped;
}

struct KpImageLoaderJPEG::RowWriter::State
{
    jpeg_compress_struct cinfo;
    ErrorManager jerr;
    FILE* file = nullptr;
    QSize size;
    int quality = 75;
    QByteArray exif;
    QByteArray icc;
    bool hasExif = false;
    bool hasIcc = false;
    bool created = false;
    bool started = false;
    bool failed = false;
    std::vector<JSAMPLE> samples;
};

KpImageLoaderJPEG::RowWriter::RowWriter(const QString& path, const QSize& size, int quality,
                                        const QByteArray* exif, const QByteArray* icc)
    : d(new State)
{
    std::memset(&d->cinfo, 0, sizeof(d->cinfo));
    d->size = size;
    d->quality = quality < 0 ? 75 : (quality > 100 ? 100 : quality);
    d->hasExif = exif != nullptr;
    d->hasIcc = icc != nullptr;
    if (exif)
        d->exif = *exif;
    if (icc)
        d->icc = *icc;
    if (size.isEmpty()) {
        d->failed = true;
        return;
    }
    d->samples.resize(size_t(size.width()) * 3);
    d->file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!d->file) {
        d->failed = true;
        return;
    }
    d->cinfo.err = errorManager(&d->jerr);
    if (setjmp(d->jerr.jump)) {
        d->failed = true;
        return;
    }
    jpeg_create_compress(&d->cinfo);
    d->created = true;
    jpeg_stdio_dest(&d->cinfo, d->file);
}

KpImageLoaderJPEG::RowWriter::~RowWriter()
{
    if (d->created)
        jpeg_destroy_compress(&d->cinfo);
    if (d->file)
        std::fclose(d->file);
}

bool KpImageLoaderJPEG::RowWriter::write(const QImage& rows)
{
    if (d->failed || !d->created)
        return false;
    // As save takes a picture: transparent pixels on white, every layout as 32 bits.
    const QImage work = encoderInput(rows).convertToFormat(QImage::Format_RGB32);
    if (work.isNull() || work.width() != d->size.width()) {
        d->failed = true;
        return false;
    }
    jpeg_compress_struct* cinfo = &d->cinfo;
    if (setjmp(d->jerr.jump)) {
        d->failed = true;
        return false;
    }
    if (!d->started) {
        cinfo->image_width = JDIMENSION(d->size.width());
        cinfo->image_height = JDIMENSION(d->size.height());
        cinfo->input_components = 3;
        cinfo->in_color_space = JCS_RGB;
        startCompress(cinfo, &work, d->quality, d->hasExif ? &d->exif : nullptr, d->hasIcc ? &d->icc : nullptr);
        d->started = true;
    }
    JSAMPROW out = d->samples.data();
    for (int y = 0; y < work.height(); ++y) {
        if (cinfo->next_scanline >= cinfo->image_height) {
            d->failed = true;
            return false;
        }
        rgbSamples(work.constScanLine(y), work.width(), out);
        jpeg_write_scanlines(cinfo, &out, 1);
    }
    return true;
}

bool KpImageLoaderJPEG::RowWriter::finish()
{
    if (d->failed || !d->started || d->cinfo.next_scanline < d->cinfo.image_height) {
        d->failed = true;
        return false;
    }
    if (setjmp(d->jerr.jump)) {
        d->failed = true;
        return false;
    }
    jpeg_finish_compress(&d->cinfo);
    FILE* file = d->file;
    d->file = nullptr;
    if (std::fclose(file) != 0)
        d->failed = true;
    return !d->failed;
}
