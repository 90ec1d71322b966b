#include "KpRowReadersShared.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtCore/QRect>

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace KpRowReaders {
namespace {

// ---- GIF (giflib) ------------------------------------------------------------------------------

// Hands giflib the bytes it asks for; fewer at the end of the file.
int gifRead(GifFileType* gif, GifByteType* data, int length)
{
    if (length <= 0)
        return 0;
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 n = device->read(reinterpret_cast<char*>(data), length);
    return n > 0 ? int(n) : 0;
}

struct GifCloser
{
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The first picture of a file, as far as its place and colours go.
struct GifFrame
{
    QSize screen;
    QRect frame;             // where the file puts it, whatever of it the screen shows
    bool interlaced = false;
    bool transparent = false;
    // A colour for every index giflib gives (0 to 255): those past the picture's table are
    // opaque black, the transparent one transparent.
    QRgb colours[256];
    QRgb fill = opaqueBlack; // the background: every pixel the picture does not cover
};

// How far the file goes: to the first picture's pixel data; or no further than the picture's
// descriptor (its place and size are known, none of its pixels); or it holds no picture, or
// breaks before the descriptor ends (giflib refuses an LZW code size beyond 8 bits too).
enum class GifStart { Data, NoData, Broken };

// A descriptor giflib did not take, read from the file (at: where it starts, after its
// separator): the picture's place when the file ends before the picture's data begins (the
// descriptor and the colour table that follows it hold no pixel), else false.
bool cutAfterDescriptor(QIODevice* device, qint64 at, QRect* frame)
{
    if (!device->seek(at))
        return false;
    const QByteArray d = device->read(9);
    if (d.size() < 9)
        return false;   // cut inside the descriptor: the picture's size is not known
    const uchar* u = reinterpret_cast<const uchar*>(d.constData());
    const qint64 table = (u[8] & 0x80) ? qint64(3) << ((u[8] & 7) + 1) : 0;
    // The byte after the table (the code size) is there: giflib refused what the file says.
    if (device->size() > at + 9 + table)
        return false;
    *frame = QRect(u[0] | (u[1] << 8), u[2] | (u[3] << 8), u[4] | (u[5] << 8), u[6] | (u[7] << 8));
    return true;
}

GifStart gifStart(GifFileType* gif, QIODevice* device, GifFrame* f)
{
    int transparentIndex = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return GifStart::Broken;
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type != EXTENSION_RECORD_TYPE)
            return GifStart::Broken;   // the trailer before any picture
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return GifStart::Broken;
        // The graphic control extension that precedes the picture: its first block gives the
        // transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            transparentIndex = (block[1] & 1) ? block[4] : -1;
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return GifStart::Broken;
        }
    }
    // giflib reads the file through gifRead alone, byte by byte up to here: the descriptor
    // begins where the file stands.
    const qint64 descriptorAt = device->pos();
    const bool described = DGifGetImageDesc(gif) != GIF_ERROR;
    if (!described && !cutAfterDescriptor(device, descriptorAt, &f->frame))
        return GifStart::Broken;

    const GifImageDesc& d = gif->Image;
    if (described) {
        f->frame = QRect(d.Left, d.Top, d.Width, d.Height);
        f->interlaced = d.Interlace;
    }
    f->screen = QSize(gif->SWidth, gif->SHeight);
    if (f->screen.width() <= 0 || f->screen.height() <= 0)
        f->screen = QSize(f->frame.right() + 1, f->frame.bottom() + 1);

    const ColorMapObject* global = gif->SColorMap;
    const ColorMapObject* table = described && d.ColorMap ? d.ColorMap : global;
    const int count = table ? qBound(0, table->ColorCount, 256) : 0;
    for (int i = 0; i < 256; ++i) {
        f->colours[i] = i < count ? qRgb(table->Colors[i].Red, table->Colors[i].Green, table->Colors[i].Blue)
                                  : opaqueBlack;
    }
    f->transparent = transparentIndex >= 0;
    if (f->transparent) {
        f->colours[transparentIndex] = 0;
        f->fill = 0;
    } else if (global && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < qMin(global->ColorCount, 256)) {
        const GifColorType& c = global->Colors[gif->SBackGroundColor];
        f->fill = qRgb(c.Red, c.Green, c.Blue);
    }
    if (f->screen.isEmpty())
        return GifStart::Broken;
    return described ? GifStart::Data : GifStart::NoData;
}

// Decodes the first picture's rows into the target, each placed where it belongs (an
// interlaced picture's four passes) and cut to the screen; false when the data end or break
// before the last row.  giflib is handed whole rows of the picture, as it wants them, and takes
// the data in whole blocks of up to 255 bytes: of a file cut inside a block, the rows before
// that block are kept.
bool readGifRows(GifFileType* gif, const GifFrame& f, KpRowTarget* target)
{
    const QRect shown = f.frame & QRect(QPoint(0, 0), f.screen);
    if (shown.isEmpty())
        return true;   // nothing of it on the screen: nothing to decode
    const int width = f.frame.width();
    const int height = f.frame.height();
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    const int skipped = shown.x() - f.frame.x();
    static const int passStart[4] = {0, 4, 2, 1};
    static const int passStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int y = 0;   // the row of the picture the next line of the file is
    for (int n = 0; n < height; ++n) {
        if (DGifGetLine(gif, line.data(), width) == GIF_ERROR)
            return false;
        const int screenY = f.frame.y() + y;
        if (screenY >= shown.top() && screenY <= shown.bottom() && target->wantsRow(screenY))
            target->putIndexed(screenY, line.data() + skipped, f.colours, shown.x(), shown.width());
        if (!f.interlaced) {
            // The rows below the screen are not decoded.
            if (screenY >= shown.bottom())
                return true;
            ++y;
            continue;
        }
        y += passStep[pass];
        while (y >= height && pass < 3) {
            ++pass;
            y = passStart[pass];
        }
    }
    return true;
}

} // namespace

Result readGif(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header)
{
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(device, gifRead, &error));
    if (!gif)
        return Result::Broken;
    std::unique_ptr<GifFrame> f(new GifFrame);
    const GifStart start = gifStart(gif.get(), device, f.get());
    if (start == GifStart::Broken)
        return Result::Broken;
    if (pictureSize)
        *pictureSize = f->screen;
    if (header) {
        header->size = f->screen;
        header->alpha = f->transparent;
        return Result::Read;
    }
    const Result sized = checkSize(f->screen, path);
    if (sized != Result::Read)
        return sized;
    // What is decoded is the whole picture, however little of it the screen shows: a picture
    // beyond the size rule is too large before any of its rows is read, as is one a row of
    // which does not fit in a band as 32-bit pixels.
    const Result framed = checkSize(f->frame.size(), path);
    if (framed != Result::Read)
        return framed;
    if (quint64(f->frame.width()) * 4 > KpImageLoader::maxBandBytes()) {
        qWarning().noquote() << QStringLiteral("KpRowReaders --- WARNING: refusing %1 x %2 pixels in %3")
                                    .arg(f->frame.width()).arg(f->frame.height()).arg(path);
        KpImageLoader::noteOversized(quint64(f->frame.width()), quint64(f->frame.height()));
        return Result::Oversized;
    }
    KpRowTarget rows(f->screen, box, f->fill, f->transparent);
    if (!rows.isValid())
        return Result::Broken;
    if (start == GifStart::NoData) {
        // Cut after the picture's descriptor: a picture of the background alone.
        noteCut(path, "the file ends before the picture's data");
        *image = rows.take();
        return Result::Cut;
    }
    const bool complete = readGifRows(gif.get(), *f, &rows);
    if (!complete) {
        const char* why = GifErrorString(gif->Error);
        noteCut(path, why ? why : "the picture data ends early");
    }
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

} // namespace KpRowReaders
