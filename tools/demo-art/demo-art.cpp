// Draws the demo lab's pictures into a resource folder:
//   keyaccount/  splash screens, header banners, backgrounds, thumbnail frame
//   icons/       panel buttons, cart-line icons, quality and warning marks, EXIF/ICC badges,
//                the order wizards' banners (wizard_top_banner_N.jpg)
//   Pictures/Demo pictures/  six demonstration photos (JPEG with an EXIF capture date)
// and, with a second folder, only the product editor's tool icons into that folder's icons/,
// the filter thumbnails' sample picture, the demo oval mask and the clipart star:
//
//   demo-art <resource folder>
//   demo-art <resource folder> editor/bundle/Kpfun/Resources
//   demo-art <resource folder> --photofun      (only the photo-fun templates)
//
// Everything is drawn with fixed random seeds, so a second run gives the same pictures.

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtMath>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// Paints a set of pictures in memory and writes them as PNG or JPEG files below one output folder.
// The main function sets the folder first and then runs one function per group of pictures; these
// share the colours and drawing helpers here and hand each finished image to a save function. The
// save functions encode into a byte array and end in one writer, which creates folders, reports
// each file and adds to the total printed last. Photos take a longer way: grain, a search for a
// fitting quality, and an EXIF block spliced into the JPEG bytes. Random details come from
// generators with constant seeds, so the order of random draws is part of each picture.
const QColor kNavy(0x1d, 0x3b, 0x5f);
const QColor kBlue(0x2f, 0x5f, 0x8f);
const QColor kLight(0xee, 0xf2, 0xf6);
const QColor kAccent(0xe8, 0x83, 0x3a);
const QColor kText(0x22, 0x2b, 0x36);
const QColor kIcon(0x3c, 0x5a, 0x7a);
// Just the family name is held here. QFont objects are made in font(), which runs after main has
// created the QGuiApplication they need. Where the family is not installed, Qt substitutes another
// one and the text widths change.
const QString kFont = QStringLiteral("DejaVu Sans");

// Must be set before the first picture is saved. Paths are built as outRoot, a slash and the
// relative name, so an empty root would turn "icons/exif.png" into "/icons/exif.png".
QString outRoot;
// Sum of the files written completely; a failed or short write adds nothing.
qint64 totalBytes = 0;

// Creates missing parent folders, then replaces an existing file, since opening a QFile with
// WriteOnly truncates it. A file that cannot be opened and one that takes fewer bytes than given
// end in the same message and in false.
bool writeBytes(const QString& relative, const QByteArray& bytes)
{
    const QString path = outRoot + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "demo-art: cannot write %s\n", qPrintable(path));
        return false;
    }
    totalBytes += bytes.size();
    std::printf("%7lld  %s\n", static_cast<long long>(bytes.size()), qPrintable(relative));
    return true;
}

// Encodes into memory, so that savePhoto can compare sizes before anything reaches the disk. A
// negative quality leaves the format's own default in place. The buffer writes straight into the
// array, which is therefore complete when it is returned.
QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

bool savePng(const QString& relative, const QImage& image)
{
    return writeBytes(relative, encode(image, "png"));
}

// JPEG has no alpha channel, so the image is converted first; pixels that are still transparent
// come out black. Pictures saved here therefore start from an opaque fill or are painted over
// their whole area.
bool saveJpeg(const QString& relative, const QImage& image, int quality = 88)
{
    return writeBytes(relative, encode(image.convertToFormat(QImage::Format_RGB32), "jpeg", quality));
}

// The fill is needed even for a transparent canvas, because a new QImage holds undefined pixels.
// The premultiplied format is one that QPainter blends quickly.
QImage canvas(int w, int h, const QColor& fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The size is given in pixels, not points, so the text keeps its proportion to the picture
// whatever resolution the screen or platform plug-in reports. It must be greater than zero.
QFont font(int pixels, bool bold = false)
{
    QFont f(kFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// ---- EXIF ----------------------------------------------------------------------------------

struct Entry
{
    // One field of a TIFF directory before it is laid out. The count is in units of the type, not
    // in bytes: a RATIONAL has count 1 and eight value bytes, while the ASCII text "demo-art" has
    // count 9 with its closing zero.
    quint16 tag;
    quint16 type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED
    quint32 count;
    QByteArray value; // little-endian bytes
};

// Low byte first, as the "II" header of the TIFF block promises: 0x0112 becomes the bytes 12 01.
void le16(QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void le32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// TIFF counts the closing zero of a text, so it is appended before the count is taken.
Entry ascii(quint16 tag, const QByteArray& text)
{
    QByteArray v = text;
    v.append('\0');
    return {tag, 2, quint32(v.size()), v};
}
// Holds two bytes only; ifd() fills the entry's value field to four, so 1 is stored as 01 00 00
// 00.
Entry shortValue(quint16 tag, quint16 n)
{
    QByteArray v;
    le16(v, n);
    return {tag, 3, 1, v};
}
Entry longValue(quint16 tag, quint32 n)
{
    QByteArray v;
    le32(v, n);
    return {tag, 4, 1, v};
}
// Numerator and denominator take eight bytes together, too many for an entry, so ifd() places them
// in the data area and stores their offset.
Entry rational(quint16 tag, quint32 num, quint32 den)
{
    QByteArray v;
    le32(v, num);
    le32(v, den);
    return {tag, 5, 1, v};
}

// One IFD at the given offset of the TIFF data, followed by the values that do not fit into
// their entries.
QByteArray ifd(const QVector<Entry>& entries, quint32 offset)
{
    QByteArray head, data;
    // Offsets count from the start of the TIFF data. The directory takes 2 bytes for the number of
    // entries, 12 for each entry and 4 for the link to the next directory. For the nine entries of
    // the main IFD at offset 8 that is 8 + 2 + 108 + 4 = 122.
    const quint32 dataStart = offset + 2 + 12 * quint32(entries.size()) + 4;
    le16(head, quint16(entries.size()));
    for (const Entry& e : entries) {
        le16(head, e.tag);
        le16(head, e.type);
        le32(head, e.count);
        // A value of up to four bytes stands in the entry itself, on the left and filled up with
        // zeros. Readers decide by the same size rule whether the field is a value or an offset,
        // so the limit must stay at four.
        if (e.value.size() <= 4) {
            QByteArray inline4 = e.value;
            inline4.append(QByteArray(4 - e.value.size(), '\0'));
            head.append(inline4);
        } else {
            // The offset is taken before the value is appended, so it points at the value's first
            // byte.
            le32(head, dataStart + quint32(data.size()));
            data.append(e.value);
            // Value offsets in TIFF must be even, so an odd value gets a filler byte that its
            // count does not include. "Demo Photo Lab" needs 15 bytes with its zero: it lies at
            // 122, and the next text starts at 138 instead of 137.
            if (data.size() % 2)
                data.append('\0');
        }
    }
    // A zero link says that no further directory follows in this chain. These four bytes are part
    // of the sum in dataStart and have to be written even so.
    le32(head, 0);
    return head + data;
}

// The APP1 payload: "Exif\0\0" and a little-endian TIFF structure with the main IFD and the
// EXIF IFD (capture date, pixel size).
QByteArray exifPayload(const QByteArray& dateTime, int width, int height)
{
    // TIFF wants the entries in rising order of their tags. The pointer to the EXIF IFD has to
    // stay the last one, because it is replaced through main.last() below; its zero is a
    // placeholder.
    QVector<Entry> main = {
        ascii(0x010F, "Demo Photo Lab"),
        ascii(0x0110, "Demo Camera 12"),
        shortValue(0x0112, 1),
        rational(0x011A, 72, 1),
        rational(0x011B, 72, 1),
        shortValue(0x0128, 2),
        ascii(0x0131, "demo-art"),
        ascii(0x0132, dateTime),
        longValue(0x8769, 0),
    };
    // The directory is laid out once just to learn its length. That works because the pointer is a
    // four-byte value inside its entry, so its number does not change the size. With a date of 19
    // characters the main IFD takes 114 bytes of directory and 78 of data, which puts the EXIF IFD
    // at 8 + 192 = 200.
    const quint32 exifOffset = 8 + quint32(ifd(main, 8).size());
    main.last() = longValue(0x8769, exifOffset);
    // The first entry is built by hand: its four characters carry no closing zero, so they fit
    // into the entry. The tags rise here too.
    const QVector<Entry> exif = {
        {0x9000, 7, 4, QByteArray("0230")},
        ascii(0x9003, dateTime),
        ascii(0x9004, dateTime),
        shortValue(0xA001, 1),
        longValue(0xA002, quint32(width)),
        longValue(0xA003, quint32(height)),
    };
    // Byte order mark, the number 42 and the offset 8 of the first directory. The length is passed
    // explicitly because the zero bytes would otherwise end the string early; the "Exif" prefix
    // below needs this for the same reason.
    QByteArray tiff("II\x2a\x00\x08\x00\x00\x00", 8);
    tiff += ifd(main, 8);
    tiff += ifd(exif, exifOffset);
    return QByteArray("Exif\0\0", 6) + tiff;
}

// Replaces the JFIF block that the writer put after the start marker by the EXIF block.
QByteArray withExif(const QByteArray& jpeg, const QByteArray& payload)
{
    // Bytes that do not begin with the JPEG start marker are returned unchanged. The size test
    // comes first, so an empty array from a failed encoding is not indexed.
    if (jpeg.size() < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return jpeg;
    int rest = 2;
    // The segment's length is stored high byte first and counts its own two bytes but not the
    // marker. With the usual length of 16 the rest of the file starts at 4 + 16 = 20. Without such
    // a block the rest starts right after the start marker, at 2.
    if (quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        rest = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    QByteArray app1("\xFF\xE1", 2);
    // The length again includes its own two bytes and is written high byte first, unlike the
    // little-endian payload. The payload built above has 324 bytes, so 326 is written as 01 46.
    // Sixteen bits limit a payload to 65533 bytes.
    const int length = payload.size() + 2;
    app1.append(char(length >> 8)).append(char(length & 0xff));
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(rest);
}

// ---- shared drawing ------------------------------------------------------------------------

void addGrain(QImage& image, int amplitude, quint32 seed)
{
    // The rows are read as QRgb, so the image must have a 32-bit format. The same seed and size
    // give the same pattern; a larger amplitude changes its range.
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The draw gives 0 to 2 * amplitude, so d runs from -amplitude to +amplitude: for 2 it
            // is -2 to 2. One d serves the three channels, which makes the grain change brightness
            // rather than colour.
            const int d = int(rng.bounded(2 * amplitude + 1)) - amplitude;
            const QRgb p = row[x];
            // The bounds keep a channel from running over into its neighbour: 250 + 10 is stored
            // as 255. The alpha of the result is full.
            row[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255),
                          qBound(0, qBlue(p) + d, 255));
        }
    }
}

// The lab's mark: a ring of six coloured blades around a light centre.
void drawLogoMark(QPainter& p, const QPointF& c, qreal r)
{
    const QColor blades[6] = {QColor(0xe5, 0x4b, 0x4b), kAccent, QColor(0xf2, 0xc1, 0x2e),
                              QColor(0x4c, 0xaf, 0x50), QColor(0x2f, 0x8f, 0xd8),
                              QColor(0x8e, 0x5c, 0xc8)};
    // Callers go on with their own pen, brush and hints, so the state is put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(blades[i]);
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // blades start at the top, one every 60 degrees, and each spans 58, which leaves a gap of
        // two degrees between neighbours.
        p.drawPie(box, (90 + i * 60) * 16, 58 * 16);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.42, r * 0.42);
    p.setBrush(kNavy);
    p.drawEllipse(c, r * 0.2, r * 0.2);
    p.restore();
}

// A small framed "photo" of a landscape, used on the splash screen and the banner.
void drawMiniPhoto(QPainter& p, const QPointF& centre, qreal w, qreal h, qreal angle,
                   const QColor& sky, const QColor& land)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the origin is the centre of the photo, so the rotation turns it about its own
    // middle and the shapes can be given as plus and minus half the size. Shadow, white paper and
    // scene follow from back to front.
    p.translate(centre);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(QRectF(-w / 2 + 2, -h / 2 + 3, w, h));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-w / 2, -h / 2, w, h));
    // The white border is 6 percent of the width but at least 2 pixels, so it stays visible on
    // small photos: a width of 44 gives 2.64, a width of 20 would give 2.
    const qreal m = qMax<qreal>(2, w * 0.06);
    const QRectF inner(-w / 2 + m, -h / 2 + m, w - 2 * m, h - 2 * m);
    QLinearGradient g(inner.topLeft(), inner.bottomLeft());
    g.setColorAt(0, sky.lighter(130));
    g.setColorAt(1, sky);
    p.setBrush(g);
    p.drawRect(inner);
    QPainterPath hill;
    hill.moveTo(inner.left(), inner.bottom());
    // The hill is given in fractions of the inner rectangle, so it keeps its shape at any photo
    // size. It closes along the lower edge and therefore stays inside the border.
    hill.lineTo(inner.left(), inner.top() + inner.height() * 0.7);
    hill.quadTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.35,
                inner.left() + inner.width() * 0.6, inner.top() + inner.height() * 0.62);
    hill.quadTo(inner.left() + inner.width() * 0.8, inner.top() + inner.height() * 0.5,
                inner.right(), inner.top() + inner.height() * 0.66);
    hill.lineTo(inner.right(), inner.bottom());
    hill.closeSubpath();
    p.setBrush(land);
    p.drawPath(hill);
    p.setBrush(QColor(255, 240, 170));
    p.drawEllipse(QPointF(inner.right() - inner.width() * 0.22, inner.top() + inner.height() * 0.25),
                  inner.width() * 0.08, inner.width() * 0.08);
    p.restore();
}

// Paints over the full width and height, so a transparent canvas becomes opaque and can be saved
// as JPEG. The bottom 3 rows are the accent stripe; text on a banner is centred in the height
// above it, such as 53 of 56 rows in the information window.
void bannerGradient(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kNavy);
    g.setColorAt(1, kBlue);
    p.fillRect(0, 0, w, h, g);
    p.fillRect(0, h - 3, w, 3, kAccent);
}

// ---- keyaccount ----------------------------------------------------------------------------

QImage splashPicture(int w, int h, bool withAlpha)
{
    // With alpha the card has corners of radius 26 on a transparent ground, which needs a PNG.
    // Without it the radius is 0 and the ground opaque, ready for JPEG. Positions and text sizes
    // are fractions of the size, so both splash pictures share one layout.
    QImage image = canvas(w, h, withAlpha ? QColor(Qt::transparent) : kLight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = withAlpha ? QRectF(0, 0, w, h) : QRectF(0, 0, w, h);
    QPainterPath shape;
    shape.addRoundedRect(card, withAlpha ? 26 : 0, withAlpha ? 26 : 0);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, kNavy);
    g.setColorAt(1, kBlue.lighter(115));
    p.fillPath(shape, g);
    // The clip keeps the tilted photos inside the card, so that none of them paints into its
    // transparent corners.
    p.setClipPath(shape);

    drawMiniPhoto(p, QPointF(w * 0.79, h * 0.34), w * 0.23, w * 0.16, -12, QColor(0x6f, 0xb7, 0xe8),
                  QColor(0x4c, 0xaf, 0x50));
    drawMiniPhoto(p, QPointF(w * 0.87, h * 0.45), w * 0.23, w * 0.16, 9, QColor(0xf2, 0x9e, 0x4c),
                  QColor(0x6a, 0x3d, 0x7a));
    drawMiniPhoto(p, QPointF(w * 0.81, h * 0.58), w * 0.23, w * 0.16, -3, QColor(0x4f, 0xc3, 0xc7),
                  QColor(0xe8, 0xc9, 0x7a));

    drawLogoMark(p, QPointF(w * 0.12, h * 0.25), h * 0.085);
    p.setPen(Qt::white);
    p.setFont(font(qRound(h * 0.105), true));
    p.drawText(QRectF(w * 0.07, h * 0.36, w * 0.6, h * 0.16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Demo Photo Lab"));
    p.setPen(QColor(0xd6, 0xe4, 0xf2));
    p.setFont(font(qRound(h * 0.05)));
    p.drawText(QRectF(w * 0.07, h * 0.52, w * 0.6, h * 0.08), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Prints \u00b7 Photo books \u00b7 Posters"));
    // The width and position scale with the picture, but the accent line stays 3 pixels high.
    p.fillRect(QRectF(w * 0.07, h * 0.64, w * 0.12, 3), kAccent);
    p.setPen(QColor(0xb8, 0xcc, 0xe0));
    p.setFont(font(qRound(h * 0.038)));
    p.drawText(QRectF(w * 0.07, h * 0.8, w * 0.86, h * 0.08), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Order client of the demonstration lab \u2014 all services run on this computer"));
    // The painter is finished before the image leaves the function. Elsewhere a pair of braces
    // around the painter does the same before the image is saved.
    p.end();
    return image;
}

void keyaccount()
{
    savePng(QStringLiteral("keyaccount/splashscreen.png"), splashPicture(520, 320, true));
    saveJpeg(QStringLiteral("keyaccount/splash.jpg"), splashPicture(480, 296, false), 86);

    // The three banners share one vertical gradient, so the stretched middle joins both ends.
    QImage left = canvas(420, 64);
    {
        QPainter p(&left);
        bannerGradient(p, left.width(), left.height());
    }
    saveJpeg(QStringLiteral("keyaccount/top_banner_left.jpg"), left, 90);
    QImage spacer = canvas(16, 64);
    {
        QPainter p(&spacer);
        bannerGradient(p, spacer.width(), spacer.height());
    }
    saveJpeg(QStringLiteral("keyaccount/top_banner_spacer.jpg"), spacer, 90);
    QImage right = canvas(420, 64);
    {
        QPainter p(&right);
        bannerGradient(p, right.width(), right.height());
        // The three arrays are read with the same index, so a further photo needs an entry in each
        // of them and a higher loop limit. The centres lie at x = 40, 90, 140 and 190, which
        // leaves the right half of the banner plain.
        const QColor skies[4] = {QColor(0x6f, 0xb7, 0xe8), QColor(0xf2, 0x9e, 0x4c),
                                 QColor(0x4f, 0xc3, 0xc7), QColor(0x9b, 0x8c, 0xd8)};
        const QColor lands[4] = {QColor(0x4c, 0xaf, 0x50), QColor(0x6a, 0x3d, 0x7a),
                                 QColor(0xe8, 0xc9, 0x7a), QColor(0x3f, 0x7f, 0x5f)};
        const qreal angles[4] = {-8, 5, -4, 7};
        for (int i = 0; i < 4; ++i)
            drawMiniPhoto(p, QPointF(40 + i * 50, 31), 44, 32, angles[i], skies[i], lands[i]);
    }
    saveJpeg(QStringLiteral("keyaccount/top_banner_right.jpg"), right, 90);

    // The information windows: the picture named "..._bottom" stands above the text and sets
    // the window's width, the one named "..._top" closes the window below the text.
    QImage infoHead = canvas(450, 56);
    {
        QPainter p(&infoHead);
        p.setRenderHint(QPainter::TextAntialiasing);
        bannerGradient(p, infoHead.width(), infoHead.height());
        drawLogoMark(p, QPointF(30, 27), 16);
        p.setPen(Qt::white);
        p.setFont(font(18, true));
        p.drawText(QRectF(56, 0, 380, 53), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Demo Photo Lab"));
    }
    saveJpeg(QStringLiteral("keyaccount/infowindow_banner_bottom.jpg"), infoHead, 90);
    QImage infoFoot = canvas(450, 6);
    {
        QPainter p(&infoFoot);
        p.fillRect(0, 0, 450, 6, kBlue);
        p.fillRect(0, 0, 450, 2, kAccent);
    }
    saveJpeg(QStringLiteral("keyaccount/infowindow_banner_top.jpg"), infoFoot, 90);

    // Backgrounds of the work area and the panels: the same light colour, so that the centred
    // panel picture never shows as a patch on the smaller panels.
    saveJpeg(QStringLiteral("keyaccount/splitter_background.jpg"), canvas(32, 32, kLight), 95);
    saveJpeg(QStringLiteral("keyaccount/portal_background.jpg"), canvas(8, 8, kLight), 95);

    // Frame of the album thumbnails (120 x 120 and a frame of 4 pixels).
    QImage frame = canvas(128, 128);
    {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        // The translucent shadow is painted first and reaches a little further right and down than
        // the white card, so it shows there as a soft edge. The card's half-pixel coordinates put
        // its one-pixel outline exactly on a row of pixels.
        p.drawRoundedRect(QRectF(1.5, 2, 126.5, 126), 5, 5);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0xd0, 0xd8, 0xe2), 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, 126, 126), 5, 5);
    }
    savePng(QStringLiteral("keyaccount/thumb_background.png"), frame);

    // The tab over the album side: the picture is the tab alone, so that no strip of another
    // colour beside or above it looks like a second, empty tab wherever the album side is
    // shown (the main page, the editor's picture tab).
    QImage tab = canvas(180, 26, kLight);
    {
        QPainter p(&tab);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The rounded rectangle is 34 high but the picture only 26, so the lower corners fall
        // outside and the tab ends in a straight edge. The light fill of the canvas shows beside
        // the upper corners, because JPEG cannot keep them transparent.
        shape.addRoundedRect(QRectF(0, 0, 180, 34), 6, 6);
        p.fillPath(shape, kBlue);
        p.setPen(Qt::white);
        p.setFont(font(13, true));
        p.drawText(QRectF(0, 0, 180, 26), Qt::AlignCenter, QStringLiteral("My pictures"));
    }
    saveJpeg(QStringLiteral("icons/tab_left_icon_active.jpg"), tab, 92);
}

// ---- panel buttons -------------------------------------------------------------------------

using Pictogram = std::function<void(QPainter&, const QRectF&)>;

// Draws one button twice, at rest and active, and saves the second with "_active" in its name.
// Both go through the same steps in the same places and differ in colours, outline width and
// shadow, so nothing moves when one replaces the other.
void portalTile(const QString& name, const QString& label, const QColor& colour,
                const Pictogram& pictogram)
{
    for (int active = 0; active < 2; ++active) {
        QImage image = canvas(172, 150);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF card(4, 3, 164, 140);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, active ? 50 : 30));
        p.drawRoundedRect(card.translated(1, 3), 10, 10);
        p.setBrush(Qt::white);
        p.setPen(active ? QPen(kAccent, 2) : QPen(QColor(0xd0, 0xd8, 0xe2), 1));
        p.drawRoundedRect(card, 10, 10);

        // The coloured field spans x 12 to 160 and y 11 to 99 of the tile; this is the rectangle
        // the pictogram gets.
        const QRectF art(card.left() + 8, card.top() + 8, card.width() - 16, 88);
        QLinearGradient g(art.topLeft(), art.bottomRight());
        const QColor base = active ? colour.lighter(112) : colour;
        g.setColorAt(0, base.lighter(125));
        g.setColorAt(1, base);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(art, 7, 7);
        // The pictogram draws with the tile's own painter. Pen, brush and font may be left
        // changed, since those the label needs are set again below, but a moved or rotated
        // coordinate system must be restored, or the label would be drawn in it.
        pictogram(p, art);

        p.setPen(active ? kAccent.darker(115) : kText);
        p.setFont(font(14, true));
        // The label gets what the field leaves of the card: from 99 + 4 = 103 down for 143 - 99 -
        // 6 = 38 pixels, which ends just above the card's lower edge.
        p.drawText(QRectF(card.left(), art.bottom() + 4, card.width(), card.bottom() - art.bottom() - 6),
                   Qt::AlignCenter, label);
        p.end();
        savePng(QStringLiteral("icons/%1_button_icon%2.png").arg(name, active ? QStringLiteral("_active") : QString()),
                image);
    }
}

// Also clears the brush, so that a path drawn next is stroked and not filled.
void whitePen(QPainter& p, qreal width)
{
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void panels()
{
    const QFont welcomeTitle = font(26, true);
    QImage welcome = canvas(760, 96);
    {
        QPainter p(&welcome);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(kNavy);
        p.setFont(welcomeTitle);
        // The heading has one line; the text below may wrap, and its box of 44 pixels leaves room
        // for more than one line at a size of 14.
        p.drawText(QRectF(0, 4, 760, 40), Qt::AlignCenter, QStringLiteral("Welcome to the Demo Photo Lab"));
        p.setPen(QColor(0x4a, 0x58, 0x68));
        p.setFont(font(14));
        p.drawText(QRectF(0, 46, 760, 44), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Choose what you would like to order. Your pictures are printed in our lab "
                                  "and sent to your home or kept for you at one of our stores."));
    }
    savePng(QStringLiteral("icons/portal_welcome_button_icon.png"), welcome);

    portalTile(QStringLiteral("portal_prints"), QStringLiteral("Order prints"), QColor(0x2f, 0x8f, 0xd8),
               [](QPainter& p, const QRectF& r) {
                   const QPointF c = r.center();
                   // The two photos are tilted in opposite directions and overlap; the second lies
                   // on top because it is drawn later.
                   drawMiniPhoto(p, c + QPointF(-14, 4), 58, 42, -10, QColor(0xf2, 0x9e, 0x4c), QColor(0x6a, 0x3d, 0x7a));
                   drawMiniPhoto(p, c + QPointF(12, -2), 58, 42, 6, QColor(0x9f, 0xd3, 0xf5), QColor(0x4c, 0xaf, 0x50));
               });
    portalTile(QStringLiteral("portal_photobook"), QStringLiteral("Photo book"), QColor(0x8e, 0x5c, 0xc8),
               [](QPainter& p, const QRectF& r) {
                   const QPointF c = r.center() + QPointF(0, 4);
                   p.setPen(Qt::NoPen);
                   p.setBrush(QColor(0, 0, 0, 50));
                   p.drawRect(QRectF(c.x() - 50, c.y() - 26, 100, 56));
                   p.setBrush(Qt::white);
                   QPainterPath leftPage, rightPage;
                   leftPage.moveTo(c.x(), c.y() - 24);
                   leftPage.quadTo(c.x() - 24, c.y() - 34, c.x() - 48, c.y() - 28);
                   leftPage.lineTo(c.x() - 48, c.y() + 24);
                   leftPage.quadTo(c.x() - 24, c.y() + 18, c.x(), c.y() + 28);
                   leftPage.closeSubpath();
                   // The right page is the left one mirrored at the spine. The scaling acts on a
                   // point first and the shift second, so x becomes 2 * c.x() - x: the outer edge
                   // at c.x() - 48 lands at c.x() + 48.
                   rightPage = QTransform().translate(2 * c.x(), 0).scale(-1, 1).map(leftPage);
                   p.drawPath(leftPage);
                   p.drawPath(rightPage);
                   p.setBrush(QColor(0x9f, 0xd3, 0xf5));
                   p.drawRect(QRectF(c.x() - 42, c.y() - 20, 34, 24));
                   p.setBrush(QColor(0xf2, 0xc1, 0x2e));
                   p.drawRect(QRectF(c.x() + 8, c.y() - 20, 34, 16));
                   p.setPen(QPen(QColor(0xb0, 0xb8, 0xc4), 2));
                   // Three text lines under each picture. The left picture ends at c.y() + 4 and
                   // the right one at c.y() - 4, so the lines start at + 10 and + 2 and keep the
                   // same gap of 6.
                   for (int i = 0; i < 3; ++i) {
                       p.drawLine(QPointF(c.x() - 40, c.y() + 10 + i * 5), QPointF(c.x() - 10, c.y() + 10 + i * 5));
                       p.drawLine(QPointF(c.x() + 10, c.y() + 2 + i * 5), QPointF(c.x() + 40, c.y() + 2 + i * 5));
                   }
               });
    portalTile(QStringLiteral("portal_pricelist"), QStringLiteral("Price list"), QColor(0x3f, 0xa0, 0x6a),
               [](QPainter& p, const QRectF& r) {
                   const QPointF c = r.center();
                   // The tag is drawn around the origin in turned coordinates. The matching
                   // restore is needed because portalTile draws the label afterwards with the same
                   // painter.
                   p.save();
                   p.translate(c);
                   p.rotate(-18);
                   QPainterPath tag;
                   tag.moveTo(-38, -20);
                   tag.lineTo(24, -20);
                   tag.lineTo(42, 0);
                   tag.lineTo(24, 20);
                   tag.lineTo(-38, 20);
                   tag.closeSubpath();
                   p.setPen(Qt::NoPen);
                   p.setBrush(Qt::white);
                   p.drawPath(tag);
                   // The hole is painted in the tile's colour, so that it looks cut out of the
                   // white tag.
                   p.setBrush(QColor(0x3f, 0xa0, 0x6a));
                   p.drawEllipse(QPointF(28, 0), 4, 4);
                   p.setPen(QColor(0x2b, 0x6e, 0x49));
                   p.setFont(font(22, true));
                   p.drawText(QRectF(-38, -20, 60, 40), Qt::AlignCenter, QStringLiteral("\u20ac"));
                   p.restore();
               });
    portalTile(QStringLiteral("portal_loadorder"), QStringLiteral("Saved carts"), kAccent,
               [](QPainter& p, const QRectF& r) {
                   const QPointF c = r.center() + QPointF(0, -2);
                   whitePen(p, 5);
                   QPainterPath cart;
                   cart.moveTo(c.x() - 42, c.y() - 24);
                   cart.lineTo(c.x() - 30, c.y() - 24);
                   cart.lineTo(c.x() - 20, c.y() + 14);
                   cart.lineTo(c.x() + 28, c.y() + 14);
                   cart.lineTo(c.x() + 36, c.y() - 14);
                   cart.lineTo(c.x() - 26, c.y() - 14);
                   // The cart is an open line from the handle round the basket; with the brush
                   // cleared by whitePen it is not filled. The wheels need a brush and no pen,
                   // which is why both are set anew after it.
                   p.drawPath(cart);
                   p.setPen(Qt::NoPen);
                   p.setBrush(Qt::white);
                   p.drawEllipse(QPointF(c.x() - 14, c.y() + 26), 6, 6);
                   p.drawEllipse(QPointF(c.x() + 22, c.y() + 26), 6, 6);
                   p.setBrush(QColor(255, 255, 255, 150));
                   p.drawRect(QRectF(c.x() - 18, c.y() - 10, 46, 20));
               });
    portalTile(QStringLiteral("portal_help"), QStringLiteral("Help"), QColor(0x4f, 0x6d, 0x8a),
               [](QPainter& p, const QRectF& r) {
                   const QPointF c = r.center();
                   p.setPen(Qt::NoPen);
                   p.setBrush(Qt::white);
                   p.drawEllipse(c, 32, 32);
                   p.setPen(QColor(0x4f, 0x6d, 0x8a));
                   p.setFont(font(40, true));
                   p.drawText(QRectF(c.x() - 32, c.y() - 32, 64, 64), Qt::AlignCenter, QStringLiteral("?"));
               });

    // Header: the lab's name over the left banner, the start-page button over the right one.
    QImage logo = canvas(330, 64);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawLogoMark(p, QPointF(40, 31), 21);
        p.setPen(Qt::white);
        p.setFont(font(21, true));
        p.drawText(QRectF(74, 8, 256, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Demo Photo Lab"));
        p.setPen(QColor(0xc8, 0xd8, 0xea));
        p.setFont(font(11));
        p.drawText(QRectF(75, 35, 256, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Prints \u00b7 Photo books \u00b7 Posters"));
    }
    savePng(QStringLiteral("icons/header_logo_button_icon.png"), logo);
    // At rest the button is almost transparent, so the banner below shows through it; the active
    // one is solid white and needs dark ink to be readable. The alpha channel is why this is a
    // PNG.
    for (int active = 0; active < 2; ++active) {
        QImage button = canvas(156, 64);
        QPainter p(&button);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF pill(8, 15, 132, 32);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(active ? QBrush(Qt::white) : QBrush(QColor(255, 255, 255, 28)));
        p.drawRoundedRect(pill, 16, 16);
        const QColor ink = active ? kNavy : QColor(Qt::white);
        // A small house before the text.
        QPainterPath house;
        const QPointF h(pill.left() + 24, pill.center().y() + 1);
        house.moveTo(h + QPointF(-8, 0));
        house.lineTo(h + QPointF(0, -8));
        house.lineTo(h + QPointF(8, 0));
        // A second moveTo starts the walls as a line of their own within the same path, so that no
        // stroke joins them to the roof.
        house.moveTo(h + QPointF(-5, -2));
        house.lineTo(h + QPointF(-5, 7));
        house.lineTo(h + QPointF(5, 7));
        house.lineTo(h + QPointF(5, -2));
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(house);
        p.setPen(ink);
        p.setFont(font(13, true));
        p.drawText(QRectF(pill.left() + 38, pill.top(), pill.width() - 44, pill.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Start page"));
        p.end();
        savePng(QStringLiteral("icons/header_portal_button_icon%1.png").arg(active ? QStringLiteral("_active") : QString()),
                button);
    }
}

// ---- cart-line icons and marks -------------------------------------------------------------

void lineIcon(const QString& name, int w, int h, const std::function<void(QPainter&, const QColor&)>& draw)
{
    // The same drawing is run twice with another colour, each time on a new image with a new
    // painter. State that a callback leaves behind is therefore gone before the next picture, and
    // nothing is drawn after the callback.
    for (int active = 0; active < 2; ++active) {
        QImage image = canvas(w, h);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, active ? kAccent : kIcon);
        p.end();
        savePng(QStringLiteral("icons/%1_button_icon%2.png").arg(name, active ? QStringLiteral("_active") : QString()),
                image);
    }
}

// Clears the brush as well. A fill colour has to be set after this call, not before it.
void pen(QPainter& p, const QColor& c, qreal width = 1.6)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void cartIcons()
{
    lineIcon(QStringLiteral("anotherformat"), 24, 18, [](QPainter& p, const QColor& c) {
        pen(p, c);
        p.drawRect(QRectF(3.5, 5.5, 11, 9));
        // The white fill makes the front sheet cover the lines of the one behind it.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 2.5, 11, 9));
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(19, 10), QPointF(19, 16));
        p.drawLine(QPointF(16, 13), QPointF(22, 13));
    });
    lineIcon(QStringLiteral("editimage"), 24, 18, [](QPainter& p, const QColor& c) {
        p.save();
        // The pencil is drawn lying along the x axis with its point to the right; turning it by
        // -45 degrees makes it point to the upper right.
        p.translate(12, 9);
        p.rotate(-45);
        pen(p, c);
        p.drawRect(QRectF(-7, -2.5, 12, 5));
        p.setBrush(c);
        QPainterPath tip;
        tip.moveTo(5, -2.5);
        tip.lineTo(9, 0);
        tip.lineTo(5, 2.5);
        tip.closeSubpath();
        p.drawPath(tip);
        p.restore();
    });
    lineIcon(QStringLiteral("crop"), 24, 18, [](QPainter& p, const QColor& c) {
        pen(p, c, 2);
        p.drawPolyline(QPolygonF({QPointF(8, 1.5), QPointF(8, 12.5), QPointF(20, 12.5)}));
        p.drawPolyline(QPolygonF({QPointF(4, 5.5), QPointF(16, 5.5), QPointF(16, 16.5)}));
    });
    lineIcon(QStringLiteral("trashcan"), 24, 18, [](QPainter& p, const QColor& c) {
        pen(p, c);
        p.drawLine(QPointF(6, 4), QPointF(18, 4));
        p.drawLine(QPointF(10, 4), QPointF(10.5, 2));
        p.drawLine(QPointF(14, 4), QPointF(13.5, 2));
        p.drawLine(QPointF(10.5, 2), QPointF(13.5, 2));
        p.drawPolyline(QPolygonF({QPointF(7.5, 5.5), QPointF(8.5, 16), QPointF(15.5, 16), QPointF(16.5, 5.5)}));
        p.drawLine(QPointF(10.5, 8), QPointF(10.8, 14));
        p.drawLine(QPointF(13.5, 8), QPointF(13.2, 14));
    });
    lineIcon(QStringLiteral("fun"), 24, 18, [](QPainter& p, const QColor& c) {
        QPolygonF star;
        // The ten corners change between the outer radius 7.8 and the inner radius 3.3, 36 degrees
        // apart. The y axis points down, so -90 degrees is the top corner at (12, 1.7). The centre
        // sits at 9.5 rather than 9 because the lower points reach less far, only to about 15.8.
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2) ? 3.3 : 7.8;
            const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
            star << QPointF(12 + r * qCos(a), 9.5 + r * qSin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(star);
    });
    lineIcon(QStringLiteral("info"), 24, 18, [](QPainter& p, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 9), 7.5, 7.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 5.3), 1.3, 1.3);
        p.drawRoundedRect(QRectF(10.9, 7.6, 2.2, 6.2), 1, 1);
    });
    lineIcon(QStringLiteral("change_property"), 18, 18, [](QPainter& p, const QColor& c) {
        pen(p, c, 1.6);
        const qreal ys[3] = {4.5, 9, 13.5};
        const qreal knobs[3] = {12, 6, 10};
        for (int i = 0; i < 3; ++i) {
            // The line is drawn first and the white knob over it, so the line does not run through
            // the knob. The knobs array holds the x position for each line.
            p.drawLine(QPointF(2.5, ys[i]), QPointF(15.5, ys[i]));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(knobs[i], ys[i]), 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
    });

    // Picture quality of a cart line: one to five bars, red to green.
    const QColor levels[5] = {QColor(0xd9, 0x3b, 0x3b), QColor(0xe8, 0x83, 0x3a), QColor(0xe0, 0xb8, 0x20),
                              QColor(0x8c, 0xbf, 0x3f), QColor(0x3f, 0xa0, 0x4a)};
    // Picture n shows n + 1 coloured bars and the rest in grey, the coloured ones in one shared
    // colour: quality_0 has a single red bar, quality_4 five green ones.
    for (int n = 0; n < 5; ++n) {
        QImage image = canvas(16, 14);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        for (int bar = 0; bar < 5; ++bar) {
            p.setBrush(bar <= n ? levels[n] : QColor(0xd0, 0xd6, 0xde));
            // Gives heights of 4, 6, 8, 10 and 12. The bars stand on the lower edge at y = 14 and
            // start at x = 1, 4, 7, 10 and 13, each 2 wide. No antialiasing is set here, so the
            // whole-number edges stay sharp.
            const int height = 3 + bar * 2 + 1;
            p.drawRect(QRect(1 + bar * 3, 14 - height, 2, height));
        }
        p.end();
        savePng(QStringLiteral("icons/quality_%1.png").arg(n), image);
    }

    QImage warning = canvas(16, 16);
    {
        QPainter p(&warning);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath triangle;
        triangle.moveTo(8, 1.5);
        triangle.lineTo(15, 14.5);
        triangle.lineTo(1, 14.5);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0xb0, 0x5a, 0x10), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xf5, 0xa6, 0x23));
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(7, 5, 2, 5.5), 1, 1);
        p.drawEllipse(QPointF(8, 12.3), 1.1, 1.1);
    }
    savePng(QStringLiteral("icons/incomplete.png"), warning);

    // The arrow of the choice boxes in the style sheets.
    for (int disabled = 0; disabled < 2; ++disabled) {
        // The tip and ends of the line keep more than half the pen's width of 1.8 from the border
        // of this small canvas, so the round caps are not cut off.
        QImage arrow = canvas(10, 6);
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        pen(p, disabled ? QColor(0xa8, 0xb2, 0xbe) : kIcon, 1.8);
        p.drawPolyline(QPolygonF({QPointF(1.2, 1.2), QPointF(5, 4.8), QPointF(8.8, 1.2)}));
        p.end();
        savePng(disabled ? QStringLiteral("icons/combo_arrow_disabled.png") : QStringLiteral("icons/combo_arrow.png"),
                arrow);
    }

    // Badges in the corners of album thumbnails.
    for (const QString& badge : {QStringLiteral("exif"), QStringLiteral("icc")}) {
        const QString text = badge.toUpper();
        // The width follows the longer of the two words; the height and the text size are the same
        // for both badges.
        const int w = badge == QLatin1String("exif") ? 28 : 22;
        QImage image = canvas(w, 13);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        // With an alpha of 190 the thumbnail under the badge shines through a little.
        p.setBrush(QColor(0x1d, 0x3b, 0x5f, 190));
        p.drawRoundedRect(QRectF(0, 0, w, 13), 3, 3);
        p.setPen(Qt::white);
        p.setFont(font(9, true));
        p.drawText(QRectF(0, 0, w, 13), Qt::AlignCenter, text);
        p.end();
        savePng(QStringLiteral("icons/%1.png").arg(badge), image);
    }
}

// ---- demonstration photos ------------------------------------------------------------------

void skyGradient(QPainter& p, int w, int h, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    // The stops are fractions of the height passed in, and the fill ends there as well. Sunset and
    // beach pass their horizon, so their last colour meets the sea; the other scenes pass the full
    // height and paint the land over it. Below the last stop the colour stays the same.
    QLinearGradient g(0, 0, 0, h);
    for (const auto& s : stops)
        g.setColorAt(s.first, s.second);
    p.fillRect(0, 0, w, h, g);
}

// Builds a cloud from five overlapping soft discs. Leaves the painter without a pen and with the
// last gradient as its brush, so callers set a brush before they fill anything else.
void cloud(QPainter& p, const QPointF& c, qreal size, int alpha = 235)
{
    p.setPen(Qt::NoPen);
    // Offsets and radii are multiples of the size. For a size of 70 the first puff lies 63 to the
    // left of and 10.5 below the centre, with a radius of 31.5.
    const QPointF puffs[5] = {{-0.9, 0.15}, {-0.35, -0.25}, {0.25, -0.35}, {0.85, 0.05}, {0.0, 0.2}};
    const qreal radii[5] = {0.45, 0.6, 0.7, 0.5, 0.65};
    for (int i = 0; i < 5; ++i) {
        const QPointF at = c + puffs[i] * size;
        QRadialGradient g(at, radii[i] * size);
        g.setColorAt(0, QColor(255, 255, 255, alpha));
        g.setColorAt(0.7, QColor(255, 255, 255, alpha * 3 / 4));
        // The edge of each puff fades to nothing; a solid edge would show the single circles.
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawEllipse(at, radii[i] * size, radii[i] * size * 0.8);
    }
}

// Returns a closed mountain outline across the full width, down to h. The generator is made anew
// from the seed, so equal arguments give the same ridge. The number of peaks must be above zero,
// as the step is divided by it.
QPainterPath ridge(int w, int h, qreal base, qreal amplitude, int peaks, quint32 seed)
{
    QRandomGenerator rng(seed);
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, base);
    const qreal step = qreal(w) / (peaks * 2);
    for (int i = 1; i <= peaks * 2; ++i) {
        // The comparison acts as a factor of 1 or 0: points are shifted by -20 to 19, but the last
        // one is not, so the ridge ends exactly at the right edge. For a width of 1200 and 4 peaks
        // the step is 150, and the first point lies between 130 and 169.
        const qreal x = i * step + (rng.bounded(40) - 20) * (i < peaks * 2);
        // Odd points are peaks at 55 to 99 percent of the amplitude above the base, even ones are
        // valleys at 0 to 24 percent, so a valley never rises above a peak. The minus stands
        // because y grows downwards.
        const qreal y = (i % 2) ? base - amplitude * (0.55 + rng.bounded(45) / 100.0)
                                : base - amplitude * (rng.bounded(25) / 100.0);
        path.lineTo(x, y);
    }
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

QImage sunset(int w, int h)
{
    QImage image = canvas(w, h, Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int horizon = h * 58 / 100;
    skyGradient(p, w, horizon, {{0, QColor(0x3b, 0x1f, 0x5c)}, {0.45, QColor(0xc8, 0x4a, 0x5a)},
                                {0.8, QColor(0xf5, 0x8e, 0x3c)}, {1, QColor(0xfb, 0xc8, 0x5a)}});
    // For 1200 x 800 the horizon is at 464 and the sun at (744, 416) with a radius of 60. It
    // reaches down to 476, and the sea painted later covers the last 12 rows, so the sun seems to
    // touch the water.
    const QPointF sun(w * 0.62, horizon - h * 0.06);
    QRadialGradient glow(sun, h * 0.35);
    glow.setColorAt(0, QColor(255, 230, 160, 200));
    glow.setColorAt(1, QColor(255, 200, 120, 0));
    // Filled down to the horizon only; the light on the water is drawn separately further down.
    p.fillRect(0, 0, w, horizon, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe8, 0xa8));
    p.drawEllipse(sun, h * 0.075, h * 0.075);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(0x5a, 0x2a, 0x5a, 70 + (i % 3) * 20));
        p.drawRoundedRect(QRectF(w * (0.03 + i * 0.16), h * (0.1 + (i % 3) * 0.08), w * (0.12 + (i % 2) * 0.1),
                                 h * 0.014), 6, 6);
    }
    QLinearGradient sea(0, horizon, 0, h);
    sea.setColorAt(0, QColor(0xd8, 0x7a, 0x4a));
    sea.setColorAt(0.3, QColor(0x6a, 0x3a, 0x5e));
    sea.setColorAt(1, QColor(0x1a, 0x1a, 0x3a));
    p.fillRect(0, horizon, w, h - horizon, sea);
    // One generator serves the whole loop. The draws are used in a fixed order, so one more or one
    // fewer anywhere in the loop changes the strokes that follow.
    QRandomGenerator rng(11);
    for (int i = 0; i < 420; ++i) {
        // The power crowds the strokes towards the horizon: a draw of 0.5 becomes about 0.33 of
        // the way down. Strokes that fall beyond the lower edge are cut off by the image.
        const qreal y = horizon + 4 + std::pow(rng.bounded(1000) / 1000.0, 1.6) * (h - horizon);
        // The path of light widens from 5 percent of the width to each side at the horizon to 30
        // percent at the lower edge, which gives depth together with the growing length and height
        // of the strokes.
        const qreal spread = 0.05 + (y - horizon) / (h - horizon) * 0.25;
        const qreal x = sun.x() + (rng.bounded(2000) / 1000.0 - 1) * w * spread;
        const qreal len = 8 + rng.bounded(40) * (y - horizon) / (h - horizon) * 2;
        p.setBrush(QColor(255, 220, 150, 60 + rng.bounded(120)));
        p.drawRect(QRectF(x - len / 2, y, len, 1.5 + (y - horizon) / 120));
    }
    // A sailing boat.
    const QPointF boat(w * 0.28, horizon + h * 0.07);
    // The boat's parts are given in pixels relative to one point on the water and share this dark
    // brush, so they join into a silhouette.
    p.setBrush(QColor(0x20, 0x12, 0x2a));
    QPainterPath hull;
    hull.moveTo(boat + QPointF(-60, 0));
    hull.lineTo(boat + QPointF(60, 0));
    hull.lineTo(boat + QPointF(44, 14));
    hull.lineTo(boat + QPointF(-48, 14));
    hull.closeSubpath();
    p.drawPath(hull);
    QPainterPath sail;
    sail.moveTo(boat + QPointF(-4, -4));
    sail.lineTo(boat + QPointF(-4, -130));
    sail.quadTo(boat + QPointF(30, -60), boat + QPointF(50, -6));
    sail.closeSubpath();
    p.drawPath(sail);
    QPainterPath jib;
    jib.moveTo(boat + QPointF(-10, -6));
    jib.lineTo(boat + QPointF(-10, -110));
    jib.lineTo(boat + QPointF(-56, -6));
    jib.closeSubpath();
    p.drawPath(jib);
    p.end();
    return image;
}

QImage mountainLake(int w, int h)
{
    QImage image = canvas(w, h, Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    skyGradient(p, w, h, {{0, QColor(0x3a, 0x7b, 0xc8)}, {0.6, QColor(0xa8, 0xd4, 0xf2)}});
    cloud(p, QPointF(w * 0.2, h * 0.14), 70);
    cloud(p, QPointF(w * 0.72, h * 0.09), 55);
    cloud(p, QPointF(w * 0.9, h * 0.22), 40);
    // For a height of 800 the shore is row 496. The lake must not be taller than the land above
    // it, because the reflection is copied from that part: here 304 rows out of 496.
    const int shore = h * 62 / 100;
    const QPainterPath far = ridge(w, shore, shore - 40, h * 0.42, 4, 3);
    QLinearGradient rock(0, shore - h * 0.45, 0, shore);
    rock.setColorAt(0, QColor(0x8a, 0x94, 0xa6));
    rock.setColorAt(1, QColor(0x4a, 0x5a, 0x6e));
    p.setPen(Qt::NoPen);
    p.setBrush(rock);
    p.drawPath(far);
    // Snow on the upper part of the far ridge.
    p.save();
    // The clip confines the snow rectangle to the mountain. The rectangle ends at 496 - 240 = 256,
    // so the peaks that rise above this row turn white and lower ones stay rock.
    p.setClipPath(far);
    p.fillRect(QRectF(0, 0, w, shore - h * 0.3), QColor(0xf4, 0xf7, 0xfb));
    p.restore();
    const QPainterPath near = ridge(w, shore, shore, h * 0.18, 6, 8);
    p.setBrush(QColor(0x2f, 0x5a, 0x3a));
    p.drawPath(near);
    // Lake with the mirrored ridges.
    QImage mirror = image.copy(0, shore - (h - shore), w, h - shore).mirrored(false, true);
    // Must come after sky and ridges and before the pines: the mirror is a copy of what has been
    // painted so far, so the pines have no reflection. Its first row is the last one above the
    // shore, which makes both halves meet at the waterline.
    p.drawImage(0, shore, mirror);
    // A translucent blue over the reflection darkens it, so that it reads as water and not as a
    // second sky.
    p.fillRect(0, shore, w, h - shore, QColor(0x1c, 0x4a, 0x6a, 120));
    // This generator feeds the ripples and then the pines, so a change in the number of ripples
    // also moves the trees.
    QRandomGenerator rng(5);
    for (int i = 0; i < 260; ++i) {
        const qreal y = shore + rng.bounded(h - shore);
        const qreal x = rng.bounded(w);
        p.setBrush(QColor(255, 255, 255, 20 + rng.bounded(50)));
        p.drawRect(QRectF(x, y, 20 + rng.bounded(80), 1.5));
    }
    // Pines on the shore.
    for (int i = 0; i < 34; ++i) {
        const qreal x = rng.bounded(w);
        const qreal s = 30 + rng.bounded(50);
        const qreal base = shore + 6;
        // A pine is a triangle 2.2 times as tall as its size value, so 66 to about 174 pixels. Its
        // foot lies at shore + 6, inside the dark strip drawn afterwards from shore + 4 to shore +
        // 10, which hides the flat bases.
        QPolygonF tree({QPointF(x, base - s * 2.2), QPointF(x + s * 0.45, base), QPointF(x - s * 0.45, base)});
        p.setBrush(QColor(0x1a, 0x3a + rng.bounded(30), 0x24));
        p.drawPolygon(tree);
    }
    p.fillRect(0, shore + 4, w, 6, QColor(0x3a, 0x4a, 0x30));
    p.end();
    return image;
}

QImage meadow(int w, int h)
{
    QImage image = canvas(w, h, Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    skyGradient(p, w, h, {{0, QColor(0x5a, 0xa6, 0xe8)}, {0.45, QColor(0xd0, 0xea, 0xfa)}});
    cloud(p, QPointF(w * 0.3, h * 0.16), 60);
    cloud(p, QPointF(w * 0.8, h * 0.12), 75);
    p.setPen(Qt::NoPen);
    QPainterPath hillBack;
    // The hill is not closed explicitly; filling a path joins its end to its start, here along the
    // left edge. The front hill is painted second and covers the lower part of this one.
    hillBack.moveTo(0, h * 0.5);
    hillBack.cubicTo(w * 0.3, h * 0.36, w * 0.6, h * 0.52, w, h * 0.4);
    hillBack.lineTo(w, h);
    hillBack.lineTo(0, h);
    p.setBrush(QColor(0x7c, 0xb3, 0x42));
    p.drawPath(hillBack);
    QPainterPath hillFront;
    hillFront.moveTo(0, h * 0.62);
    hillFront.cubicTo(w * 0.35, h * 0.54, w * 0.7, h * 0.7, w, h * 0.58);
    hillFront.lineTo(w, h);
    hillFront.lineTo(0, h);
    QLinearGradient grass(0, h * 0.55, 0, h);
    grass.setColorAt(0, QColor(0x5f, 0x9e, 0x2e));
    grass.setColorAt(1, QColor(0x2f, 0x6a, 0x1e));
    p.setBrush(grass);
    p.drawPath(hillFront);
    // A lone tree on the back hill.
    p.setBrush(QColor(0x4a, 0x34, 0x20));
    p.drawRect(QRectF(w * 0.78, h * 0.3, 14, h * 0.14));
    p.setBrush(QColor(0x2e, 0x6a, 0x2a));
    p.drawEllipse(QPointF(w * 0.78 + 7, h * 0.27), 70, 56);
    p.setBrush(QColor(0x3a, 0x7e, 0x32));
    p.drawEllipse(QPointF(w * 0.78 - 20, h * 0.25), 40, 34);
    QRandomGenerator rng(21);
    const QColor petals[5] = {QColor(0xe5, 0x3b, 0x3b), QColor(0xf2, 0xc1, 0x2e), QColor(0xff, 0xff, 0xff),
                              QColor(0x9b, 0x5c, 0xd8), QColor(0xf2, 0x7e, 0xb4)};
    for (int i = 0; i < 800; ++i) {
        // The power of 0.8 moves flowers slightly towards the viewer: 0.5 becomes about 0.57. The
        // range of 0.42 starting at 0.6 goes just past the lower edge, so some flowers are cut off
        // there and no empty strip remains.
        const qreal y = h * 0.6 + std::pow(rng.bounded(1000) / 1000.0, 0.8) * h * 0.42;
        const qreal x = rng.bounded(w);
        // Size stands for nearness: 1.5 at the upper border of the flowers and up to about 8.9 at
        // the bottom. Stem, blossom and centre take their measures from it.
        const qreal s = 1.5 + (y - h * 0.6) / (h * 0.4) * 7;
        p.setPen(QPen(QColor(0x2a, 0x5a, 0x1a), qMax<qreal>(1, s / 4)));
        p.drawLine(QPointF(x, y), QPointF(x + rng.bounded(5) - 2, y + s * 2));
        p.setPen(Qt::NoPen);
        p.setBrush(petals[rng.bounded(5)]);
        p.drawEllipse(QPointF(x, y), s, s * 0.8);
        p.setBrush(QColor(0xf5, 0xd0, 0x30));
        p.drawEllipse(QPointF(x, y), s * 0.35, s * 0.35);
    }
    p.end();
    return image;
}

QImage cityAtNight(int w, int h)
{
    QImage image = canvas(w, h, Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    skyGradient(p, w, h, {{0, QColor(0x0a, 0x10, 0x2a)}, {0.6, QColor(0x24, 0x2f, 0x6a)},
                          {0.8, QColor(0x6a, 0x3a, 0x6a)}});
    QRandomGenerator rng(33);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 220; ++i) {
        p.setBrush(QColor(255, 255, 255, 80 + rng.bounded(170)));
        const qreal r = 0.6 + rng.bounded(100) / 80.0;
        p.drawEllipse(QPointF(rng.bounded(w), rng.bounded(h * 55 / 100)), r, r);
    }
    p.setBrush(QColor(0xf5, 0xf0, 0xd8));
    p.drawEllipse(QPointF(w * 0.82, h * 0.16), 42, 42);
    // A dark disc shifted to the right and up covers most of the moon and leaves a crescent at the
    // lower left. It is a little smaller than the moon and has a colour close to the sky.
    p.setBrush(QColor(0x14, 0x1c, 0x3e));
    p.drawEllipse(QPointF(w * 0.82 + 16, h * 0.16 - 8), 38, 38);
    const int ground = h * 84 / 100;
    // The back row is drawn first: taller, lighter and with fewer lit windows. The front row is
    // darker and lower, with 120 to 319 pixels against 200 to 459, so the back row shows above it.
    for (int layer = 0; layer < 2; ++layer) {
        qreal x = -20 + layer * 30;
        // Each house moves x on by at least 60 pixels, so the loop ends; the last house may reach
        // beyond the right edge.
        while (x < w) {
            const qreal bw = 60 + rng.bounded(90);
            const qreal bh = (layer ? 120 : 200) + rng.bounded(layer ? 200 : 260);
            // Two rows more than the height let the house reach into the ground, so no gap can
            // appear above the river front, which is painted over them later.
            const QRectF b(x, ground - bh, bw, bh + 2);
            p.setBrush(layer ? QColor(0x10, 0x14, 0x28) : QColor(0x1c, 0x22, 0x40));
            p.drawRect(b);
            // About one house in four carries a mast, drawn with the brush of its house. It has to
            // come before the windows, which change the brush.
            if (rng.bounded(4) == 0)
                p.drawRect(QRectF(b.center().x() - 2, b.top() - 40, 4, 40));
            // The windows stand on a grid of 14 x 16 pixels with a margin to the walls. The random
            // draw is made for dark windows too, so the percentage decides which are lit. Each lit
            // window draws two further numbers for its colour.
            for (qreal wy = b.top() + 10; wy < ground - 12; wy += 16)
                for (qreal wx = b.left() + 8; wx < b.right() - 10; wx += 14)
                    if (rng.bounded(100) < (layer ? 26 : 14)) {
                        // The random parts stay within a colour channel: 0xd0 + 39 is 247 and 0x70
                        // + 79 is 191.
                        p.setBrush(QColor(0xff, 0xd0 + rng.bounded(40), 0x70 + rng.bounded(80)));
                        p.drawRect(QRectF(wx, wy, 7, 9));
                    }
            x += bw + rng.bounded(12);
        }
    }
    // The river front with reflected lights.
    p.fillRect(0, ground, w, h - ground, QColor(0x08, 0x0c, 0x1c));
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor(0xff, 0xc8, 0x70, 40 + rng.bounded(120)));
        p.drawRect(QRectF(rng.bounded(w), ground + 4 + rng.bounded(h - ground - 4), 3 + rng.bounded(14), 1.5));
    }
    p.end();
    return image;
}

QImage palmBeach(int w, int h)
{
    QImage image = canvas(w, h, Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int horizon = h * 45 / 100;
    skyGradient(p, w, horizon, {{0, QColor(0x2a, 0x8f, 0xdc)}, {1, QColor(0xb8, 0xe4, 0xfa)}});
    cloud(p, QPointF(w * 0.18, h * 0.12), 50);
    cloud(p, QPointF(w * 0.55, h * 0.2), 35);
    // The gradient ends at 70 percent of the height, near where the sand begins, so the lightest
    // water lies at the beach. The fill goes on to the lower edge, where the sand covers it.
    QLinearGradient sea(0, horizon, 0, h * 0.7);
    sea.setColorAt(0, QColor(0x1a, 0x6f, 0xa8));
    sea.setColorAt(1, QColor(0x3f, 0xd0, 0xc8));
    p.fillRect(0, horizon, w, h - horizon, sea);
    QRandomGenerator rng(44);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor(255, 255, 255, 40 + rng.bounded(80)));
        const qreal y = horizon + rng.bounded(int(h * 0.26));
        // The strokes get longer with the distance from the horizon: at the horizon they measure
        // 10 pixels, 80 rows below it up to 59.
        p.drawRect(QRectF(rng.bounded(w), y, 10 + rng.bounded(50) * (y - horizon) / 80, 1.5));
    }
    QPainterPath sand;
    sand.moveTo(0, h * 0.72);
    sand.cubicTo(w * 0.3, h * 0.66, w * 0.7, h * 0.76, w, h * 0.68);
    sand.lineTo(w, h);
    sand.lineTo(0, h);
    QLinearGradient sandColour(0, h * 0.66, 0, h);
    sandColour.setColorAt(0, QColor(0xf4, 0xe2, 0xb0));
    sandColour.setColorAt(1, QColor(0xe0, 0xc0, 0x84));
    p.setBrush(sandColour);
    p.drawPath(sand);
    p.setBrush(QColor(255, 255, 255, 170));
    QPainterPath foam;
    // The upper edge repeats the curve of the sand, and the lower one runs back 1 to 1.5 percent
    // of the height below it, which is 8 to 12 pixels. Both shapes have to be changed together, or
    // the foam leaves the waterline.
    foam.moveTo(0, h * 0.72);
    foam.cubicTo(w * 0.3, h * 0.66, w * 0.7, h * 0.76, w, h * 0.68);
    foam.lineTo(w, h * 0.69);
    foam.cubicTo(w * 0.7, h * 0.775, w * 0.3, h * 0.675, 0, h * 0.73);
    foam.closeSubpath();
    p.drawPath(foam);
    for (int i = 0; i < 900; ++i) {
        p.setBrush(QColor(0xb8, 0x98, 0x60, 60 + rng.bounded(90)));
        // The grains start at 74 percent of the height and, with up to 207 more rows, end at row
        // 799, the last one of an 800-row picture.
        p.drawEllipse(QPointF(rng.bounded(w), h * 0.74 + rng.bounded(int(h * 0.26))), 1.5, 1.2);
    }
    // The palm.
    const QPointF foot(w * 0.2, h * 0.9);
    const QPointF crown(w * 0.3, h * 0.22);
    QPainterPath trunk;
    trunk.moveTo(foot + QPointF(-16, 0));
    // Two curves bend the trunk the same way. It narrows from 32 pixels at the foot to 12 at the
    // crown, and its control points at 16 and 18.5 percent of the width keep the sides apart in
    // between.
    trunk.quadTo(QPointF(w * 0.16, h * 0.5), crown + QPointF(-6, 0));
    trunk.lineTo(crown + QPointF(6, 0));
    trunk.quadTo(QPointF(w * 0.185, h * 0.5), foot + QPointF(16, 0));
    trunk.closeSubpath();
    p.setBrush(QColor(0x7a, 0x5a, 0x38));
    p.drawPath(trunk);
    // Fronds: arched leaves whose width stands across their direction.
    for (int i = 0; i < 9; ++i) {
        // Nine fronds from 192 to 348 degrees. With y pointing down this is the upper half, from
        // left over the top to right.
        const qreal a = qDegreesToRadians(192.0 + i * 19.5);
        const qreal length = 150 + (i % 3) * 20;
        // The height is flattened to 0.55 and the tip then sinks by 75 pixels, so the outer fronds
        // hang. For i = 4 the angle is 270 degrees and the length 170, which puts the tip 93.5 -
        // 75 = 18.5 pixels above the crown.
        const QPointF end = crown + QPointF(qCos(a) * length, qSin(a) * length * 0.55 + 75);
        const QPointF d = end - crown;
        const qreal norm = std::sqrt(d.x() * d.x() + d.y() * d.y());
        // The unit vector across the frond. The division holds because no tip falls on the crown:
        // the nearest one is 18.5 pixels away.
        const QPointF n(-d.y() / norm, d.x() / norm);
        // Lifting the middle by 38 pixels gives the arch. The two edges then use control points 22
        // to one side and 6 to the other, which makes a leaf that is pointed at both ends.
        const QPointF mid = crown + d * 0.5 + QPointF(0, -38);
        QPainterPath leaf;
        leaf.moveTo(crown);
        leaf.quadTo(mid + n * 22, end);
        leaf.quadTo(mid - n * 6, crown);
        p.setBrush(QColor(0x24 + i * 3, 0x70 + (i % 4) * 12, 0x32));
        p.drawPath(leaf);
    }
    p.setBrush(QColor(0x5a, 0x3e, 0x22));
    p.drawEllipse(crown + QPointF(-10, 10), 9, 9);
    p.drawEllipse(crown + QPointF(8, 12), 9, 9);
    // A striped sunshade.
    const QPointF shade(w * 0.72, h * 0.78);
    p.setBrush(QColor(0xe0, 0xe0, 0xe0));
    p.drawRect(QRectF(shade.x() - 3, shade.y() - 130, 6, 150));
    // Six slices of 30 degrees make the upper half of an ellipse in two alternating colours. The
    // centre of that ellipse is shade.y() - 130, exactly the top of the pole.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i % 2 ? QColor(0xff, 0xff, 0xff) : QColor(0xe5, 0x4b, 0x4b));
        p.drawPie(QRectF(shade.x() - 130, shade.y() - 190, 260, 120), (i * 30) * 16, 30 * 16);
    }
    p.end();
    return image;
}

QImage balloons(int w, int h)
{
    QImage image = canvas(w, h, Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    skyGradient(p, w, h, {{0, QColor(0x6a, 0x9c, 0xe0)}, {0.7, QColor(0xf6, 0xd8, 0xb0)}});
    cloud(p, QPointF(w * 0.15, h * 0.3), 45, 180);
    cloud(p, QPointF(w * 0.6, h * 0.45), 60, 160);
    p.setPen(Qt::NoPen);
    const QColor hills[3] = {QColor(0x8a, 0x9a, 0xb8), QColor(0x5a, 0x7a, 0x6a), QColor(0x3a, 0x5a, 0x3a)};
    // The ranges are drawn from back to front, each with its base 9 percent of the height lower
    // and in a darker green or grey. The seeds 50 to 52 and the peaks 3 to 5 give each its own
    // outline.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(hills[i]);
        p.drawPath(ridge(w, h, h * (0.72 + i * 0.09), h * 0.12, 3 + i, 50 + i));
    }
    struct Balloon
    {
        // The position is a fraction of the picture, but r is in pixels. In a small picture the
        // balloons are therefore larger in proportion.
        qreal x, y, r;
        QColor a, b;
    };
    const Balloon list[5] = {
        {0.3, 0.32, 90, QColor(0xe5, 0x4b, 0x4b), QColor(0xf2, 0xc1, 0x2e)},
        {0.62, 0.22, 70, QColor(0x2f, 0x8f, 0xd8), QColor(0xff, 0xff, 0xff)},
        {0.82, 0.42, 50, QColor(0x4c, 0xaf, 0x50), QColor(0xf2, 0xc1, 0x2e)},
        {0.12, 0.55, 34, QColor(0x8e, 0x5c, 0xc8), QColor(0xe8, 0x83, 0x3a)},
        {0.5, 0.55, 26, QColor(0xe8, 0x83, 0x3a), QColor(0xff, 0xff, 0xff)},
    };
    for (const Balloon& b : list) {
        const QPointF c(w * b.x, h * b.y);
        QPainterPath envelope;
        // Three curves run from the lowest point up the left side, over the top and down the right
        // side, all in multiples of the radius.
        envelope.moveTo(c + QPointF(0, b.r * 1.45));
        envelope.cubicTo(c + QPointF(-b.r * 0.5, b.r * 1.1), c + QPointF(-b.r * 1.25, b.r * 0.2), c + QPointF(-b.r, -b.r * 0.3));
        envelope.cubicTo(c + QPointF(-b.r * 0.8, -b.r * 1.25), c + QPointF(b.r * 0.8, -b.r * 1.25), c + QPointF(b.r, -b.r * 0.3));
        envelope.cubicTo(c + QPointF(b.r * 1.25, b.r * 0.2), c + QPointF(b.r * 0.5, b.r * 1.1), c + QPointF(0, b.r * 1.45));
        p.save();
        p.setClipPath(envelope);
        for (int s = 0; s < 8; ++s) {
            p.setBrush(s % 2 ? b.a : b.b);
            // Eight stripes of 0.325 radius cover 2.6 radii, from -1.3 to +1.3, which is wider
            // than the envelope. Each is one pixel wider than its step, so that no thin line of
            // sky shows between two of them.
            p.drawRect(QRectF(c.x() - b.r * 1.3 + s * b.r * 0.325, c.y() - b.r * 1.5, b.r * 0.325 + 1, b.r * 3));
        }
        // Light at the upper left and shade towards the rim make the flat stripes look round. It
        // is painted under the same clip and so stays on the envelope.
        QRadialGradient shine(c + QPointF(-b.r * 0.35, -b.r * 0.45), b.r * 1.4);
        shine.setColorAt(0, QColor(255, 255, 255, 90));
        shine.setColorAt(1, QColor(0, 0, 0, 70));
        p.fillRect(QRectF(c.x() - b.r * 1.5, c.y() - b.r * 1.5, b.r * 3, b.r * 3), shine);
        // Ends the clip; the ropes and the basket reach below the envelope and would be cut off
        // otherwise.
        p.restore();
        p.setPen(QPen(QColor(0x40, 0x30, 0x20), qMax<qreal>(1, b.r / 40)));
        p.drawLine(c + QPointF(-b.r * 0.25, b.r * 1.35), c + QPointF(-b.r * 0.18, b.r * 1.7));
        p.drawLine(c + QPointF(b.r * 0.25, b.r * 1.35), c + QPointF(b.r * 0.18, b.r * 1.7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8a, 0x5a, 0x30));
        p.drawRect(QRectF(c.x() - b.r * 0.2, c.y() + b.r * 1.7, b.r * 0.4, b.r * 0.3));
    }
    p.end();
    return image;
}

// Encodes a photo with its EXIF block at the highest quality that keeps it below the size
// limit (and grainier when even the best quality stays below the lower limit).
bool savePhoto(const QString& name, QImage image, const QByteArray& dateTime, quint32 seed)
{
    // Limits for the encoded picture before the EXIF block is put in: 30720 and 59392 bytes.
    const int minBytes = 30 * 1024, maxBytes = 58 * 1024;
    QByteArray best;
    for (int grain = 2; grain <= 10; grain += 2) {
        // Each round starts from the picture without grain, so the grain does not add up over the
        // rounds.
        QImage grainy = image.convertToFormat(QImage::Format_RGB32);
        addGrain(grainy, grain, seed);
        // Tries 92, 89 and so on down to 41. The first result within the upper limit has the
        // highest quality that fits, so the search ends there.
        for (int quality = 92; quality >= 40; quality -= 3) {
            const QByteArray jpeg = encode(grainy, "jpeg", quality);
            if (jpeg.size() <= maxBytes) {
                // Overwrites the result of a weaker grain. When a stronger grain fits at no
                // quality, the earlier result stays and is used.
                best = jpeg;
                break;
            }
        }
        // Large enough, so no more grain is added. If even a grain of 10 stays below the lower
        // limit, the last fitting result is written all the same.
        if (best.size() >= minBytes)
            break;
    }
    // Applies when no grain and quality came within the upper limit. The picture is then encoded
    // without grain at quality 50 and without a further size check.
    if (best.isEmpty())
        best = encode(image, "jpeg", 50);
    // The EXIF block takes 328 bytes with its marker and replaces the smaller JFIF block, so the
    // file ends up a little larger than the size compared above.
    return writeBytes(QStringLiteral("Pictures/Demo pictures/") + name,
                      withExif(best, exifPayload(dateTime, image.width(), image.height())));
}

void photos()
{
    const int w = 1200, h = 800;
    // The dates use the fixed EXIF form of 19 characters with colons in the date part as well. The
    // last number is the seed of the grain and differs from picture to picture.
    savePhoto(QStringLiteral("Sunset at the sea.jpg"), sunset(w, h), "2026:07:18 21:14:06", 1);
    savePhoto(QStringLiteral("Mountain lake.jpg"), mountainLake(w, h), "2026:08:02 10:41:27", 2);
    savePhoto(QStringLiteral("Flower meadow.jpg"), meadow(w, h), "2026:05:23 15:02:48", 3);
    savePhoto(QStringLiteral("City at night.jpg"), cityAtNight(w, h), "2026:09:12 22:37:10", 4);
    savePhoto(QStringLiteral("Palm beach.jpg"), palmBeach(w, h), "2026:07:20 12:25:33", 5);
    savePhoto(QStringLiteral("Balloon festival.jpg"), balloons(w, h), "2026:09:27 07:48:55", 6);
}

// ---- editor tools --------------------------------------------------------------------------
// The product editor's tool icons (its plug-in's Resources/icons): a light tile with a glyph,
// drawn in a 24 x 24 design space; "_active" is the hover picture, "_inactive" the disabled one.

using Glyph = std::function<void(QPainter&, const QColor&)>;

// The width is in units of the 24 x 24 design space and is scaled with the glyph. The brush is
// cleared, so a fill has to be set after this call.
void glyphPen(QPainter& p, const QColor& c, qreal width = 2.0)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// The angle is the direction in which the arrow points, with y downwards: 0 is right, 90 down, 180
// left and -90 up. The two rear corners lie half a radian, about 29 degrees, to either side of the
// shaft, at a distance of size from the tip.
void arrowHead(QPainter& p, const QColor& c, const QPointF& tip, qreal angleDegrees, qreal size = 5)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - QPointF(qCos(a - 0.5) * size, qSin(a - 0.5) * size));
    head.lineTo(tip - QPointF(qCos(a + 0.5) * size, qSin(a + 0.5) * size));
    head.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
    p.restore();
}

// The "+" in the top right corner of the tools that add a box.
void addMark(QPainter& p, const QColor& c)
{
    glyphPen(p, c, 2.2);
    p.drawLine(QPointF(20, 2), QPointF(20, 10));
    p.drawLine(QPointF(16, 6), QPointF(24, 6));
}

// Leaves the painter without a pen and with a filled brush. A tool that draws an outline
// afterwards has to set the pen and clear the brush again.
void miniPicture(QPainter& p, const QColor& c, const QRectF& r)
{
    glyphPen(p, c, 1.6);
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.75);
    hill.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.6);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(hill);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.25), r.width() * 0.08, r.width() * 0.08);
}

void curvedArrow(QPainter& p, const QColor& c, bool clockwise)
{
    glyphPen(p, c, 2.2);
    const QRectF circle(4, 4, 16, 16);
    // An open circle; the arrow sits at the open end.
    p.drawArc(circle, (clockwise ? 110 : 70) * 16, (clockwise ? -290 : 290) * 16);
    // Qt draws arcs anticlockwise for a positive span. The clockwise arc runs from 110 by -290 to
    // -180 degrees, the other from 70 by 290 to 360.
    const qreal end = qDegreesToRadians(clockwise ? 110.0 - 290.0 : 70.0 + 290.0);
    // Turns the end angle into a point; the minus before the sine is needed because the angle
    // counts upwards while y grows downwards. The clockwise arrow ends at (4, 12), the other at
    // (20, 12).
    const QPointF tip(12 + 8 * qCos(end), 12 - 8 * qSin(end));
    // Both ends lie on the circle's horizontal axis, where either turn runs upwards.
    arrowHead(p, c, tip, -90, 6);
}

void undoArrow(QPainter& p, const QColor& c, bool redo)
{
    p.save();
    if (redo) {
        // Mirrors the design space, so x becomes 24 - x and the arrow tip moves from 4 to 20. One
        // path serves both directions.
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    glyphPen(p, c, 2.2);
    QPainterPath path;
    // The line starts at 8 while the tip of the head is at 4: the head is a little over 5 long, so
    // it covers the beginning of the line and its round cap does not show at the point.
    path.moveTo(8, 9);
    path.lineTo(15, 9);
    path.cubicTo(21, 9, 21, 19, 15, 19);
    path.lineTo(9, 19);
    p.drawPath(path);
    arrowHead(p, c, QPointF(4, 9), 180, 6);
    p.restore();
}

// Draws two overlapping squares, the coloured one being either the front or the back one. A
// negative arrow points up, a positive one down, and 0 leaves it out.
void stacked(QPainter& p, const QColor& c, bool frontFilled, int arrow)
{
    glyphPen(p, c, 1.8);
    const QRectF back(3, 3, 12, 12), front(9, 9, 12, 12);
    if (frontFilled) {
        p.drawRect(back);
        p.setBrush(c);
        p.drawRect(front);
    } else {
        p.setBrush(c);
        p.drawRect(back);
        // White instead of no fill, so that the front square hides the corner of the coloured one
        // behind it.
        p.setBrush(Qt::white);
        p.drawRect(front);
    }
    if (arrow != 0) {
        glyphPen(p, c, 2);
        p.drawLine(QPointF(20, arrow < 0 ? 9 : 2), QPointF(20, arrow < 0 ? 2 : 9));
        arrowHead(p, c, QPointF(20, arrow < 0 ? 1 : 10), arrow < 0 ? -90 : 90, 4);
    }
}

void letterA(QPainter& p, const QColor& c, const QRectF& box)
{
    p.save();
    p.setPen(c);
    QFont f = font(int(box.height()), true);
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("A"));
    p.restore();
}

// Has the signature of a Glyph and is passed to the tile drawing directly; the dialog variant
// calls it again with shifted coordinates.
void trashcan(QPainter& p, const QColor& c)
{
    glyphPen(p, c, 1.8);
    p.drawLine(QPointF(4, 6), QPointF(20, 6));
    p.drawLine(QPointF(9, 6), QPointF(10, 3));
    p.drawLine(QPointF(10, 3), QPointF(14, 3));
    p.drawLine(QPointF(14, 3), QPointF(15, 6));
    QPainterPath can;
    can.moveTo(6, 6);
    can.lineTo(7.5, 21);
    can.lineTo(16.5, 21);
    can.lineTo(18, 6);
    p.drawPath(can);
    p.drawLine(QPointF(10, 9), QPointF(10.5, 18));
    p.drawLine(QPointF(14, 9), QPointF(13.5, 18));
}

// Leaves the white brush set, so callers set pen and brush again before they draw further shapes.
void page(QPainter& p, const QColor& c, const QRectF& r)
{
    glyphPen(p, c, 1.6);
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void toolIcon(const QString& file, int w, int h, bool tile, const Glyph& glyph)
{
    // The three states differ in file name ending and colours only. The same glyph is run for
    // each, so their shapes agree.
    const struct
    {
        const char* suffix;
        QColor glyphColour;
        QColor tileColour;
        QColor edge;
    } variants[] = {{"", kIcon, QColor(0xfb, 0xfc, 0xfd), QColor(0xc3, 0xcf, 0xdb)},
                    {"_active", kAccent, Qt::white, kAccent},
                    {"_inactive", QColor(0xb4, 0xbe, 0xc8), QColor(0xf1, 0xf3, 0xf5), QColor(0xdd, 0xe2, 0xe7)}};
    for (const auto& v : variants) {
        QImage image = canvas(w, h);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (tile) {
            p.setPen(QPen(v.edge, 1));
            p.setBrush(v.tileColour);
            p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
        }
        // The shorter side decides, less a margin of 4 pixels on each side when there is a tile. A
        // 40 x 32 tile leaves 24, so the glyph is drawn at its design size, shifted by (8, 4). For
        // 28 x 24 it is 16, which shrinks a pen of 2 to about 1.3 pixels.
        const qreal size = qMin(w, h) - (tile ? 8 : 0);
        p.translate((w - size) / 2.0, (h - size) / 2.0);
        p.scale(size / 24.0, size / 24.0);
        // The state reaches the glyph through this colour alone. Parts that a glyph paints in
        // fixed colours, like the colour bars of the font colour tool, look the same in the three
        // pictures.
        glyph(p, v.glyphColour);
        p.end();
        savePng(QStringLiteral("icons/") + file + QLatin1String(v.suffix) + QStringLiteral(".png"), image);
    }
}

void editorIcons()
{
    const int w = 40, h = 32;
    const auto tool = [&](const char* name, const Glyph& glyph) {
        toolIcon(QLatin1String(name), w, h, true, glyph);
    };
    tool("undo_icon", [](QPainter& p, const QColor& c) { undoArrow(p, c, false); });
    tool("redo_icon", [](QPainter& p, const QColor& c) { undoArrow(p, c, true); });
    tool("to_front_icon", [](QPainter& p, const QColor& c) { stacked(p, c, true, 0); });
    tool("to_back_icon", [](QPainter& p, const QColor& c) { stacked(p, c, false, 0); });
    tool("layer_front_icon", [](QPainter& p, const QColor& c) { stacked(p, c, true, -1); });
    tool("layer_back_icon", [](QPainter& p, const QColor& c) { stacked(p, c, false, 1); });
    tool("turnleft_icon", [](QPainter& p, const QColor& c) { curvedArrow(p, c, false); });
    tool("turnright_icon", [](QPainter& p, const QColor& c) { curvedArrow(p, c, true); });
    tool("fit_img_to_frame_icon", [](QPainter& p, const QColor& c) {
        miniPicture(p, c, QRectF(3, 5, 18, 14));
        // Needed for its cleared brush: the picture drawn before leaves a fill, which would make
        // the dashed rectangle cover it. The pen is replaced in the next step.
        glyphPen(p, c, 1.4);
        p.setPen(QPen(c, 1.4, Qt::DashLine));
        p.drawRect(QRectF(1, 3, 22, 18));
    });
    tool("fit_img_in_frame_icon", [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 1.4);
        p.drawRect(QRectF(1, 2, 22, 20));
        miniPicture(p, c, QRectF(5, 7, 14, 10));
    });
    tool("addframe_image_icon", [](QPainter& p, const QColor& c) {
        miniPicture(p, c, QRectF(2, 6, 15, 12));
        addMark(p, c);
    });
    tool("addframe_text_icon", [](QPainter& p, const QColor& c) {
        p.save();
        p.setPen(c);
        p.setFont(font(17, true));
        p.drawText(QRectF(0, 5, 17, 18), Qt::AlignCenter, QStringLiteral("T"));
        p.restore();
        addMark(p, c);
    });
    tool("font_select_icon", [](QPainter& p, const QColor& c) {
        p.save();
        p.setPen(c);
        p.setFont(font(15, true));
        p.drawText(QRectF(0, 2, 24, 20), Qt::AlignCenter, QStringLiteral("Aa"));
        p.restore();
    });
    tool("font_color_icon", [](QPainter& p, const QColor& c) {
        letterA(p, c, QRectF(2, 0, 20, 17));
        p.fillRect(QRectF(3, 19, 6, 4), QColor(0xd6, 0x3a, 0x3a));
        p.fillRect(QRectF(9, 19, 6, 4), QColor(0x3a, 0x9a, 0x4a));
        p.fillRect(QRectF(15, 19, 6, 4), QColor(0x3a, 0x6a, 0xd6));
    });
    tool("image_edit_icon", [](QPainter& p, const QColor& c) {
        p.save();
        p.translate(12, 12);
        p.rotate(-45);
        glyphPen(p, c, 1.8);
        p.drawRect(QRectF(-8, -3, 13, 6));
        p.setBrush(c);
        QPainterPath tip;
        tip.moveTo(5, -3);
        tip.lineTo(10, 0);
        tip.lineTo(5, 3);
        tip.closeSubpath();
        p.drawPath(tip);
        p.restore();
    });
    // Kept in a variable because two tools use it, once plain and once under a red stroke. Its
    // corners change between radius 10 and 4 in steps of 36 degrees, starting at the top.
    const Glyph star = [](QPainter& p, const QColor& c) {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 4 : 10;
            const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
            const QPointF point(12 + r * qCos(a), 12 + r * qSin(a));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(path);
    };
    tool("image_optimize_icon", star);
    tool("not_image_optimize_icon", [star](QPainter& p, const QColor& c) {
        star(p, c);
        p.setPen(QPen(QColor(0xc8, 0x32, 0x32), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 21), QPointF(21, 3));
    });
    tool("item_properties_icon", [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 1.8);
        for (int i = 0; i < 3; ++i) {
            const qreal y = 5 + i * 7;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(i == 1 ? 15 : 8, y), 2.6, 2.6);
            p.setBrush(Qt::NoBrush);
        }
    });
    tool("backgroundcolor_icon", [](QPainter& p, const QColor& c) {
        QLinearGradient g(3, 3, 21, 21);
        g.setColorAt(0, QColor(0xf2, 0xb1, 0x4c));
        g.setColorAt(0.5, QColor(0x6c, 0xb8, 0xe6));
        g.setColorAt(1, QColor(0x7f, 0xc3, 0x6b));
        p.setPen(QPen(c, 1.6));
        p.setBrush(g);
        p.drawRect(QRectF(3, 2, 18, 20));
    });
    tool("frame_icon", [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 3);
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        miniPicture(p, c, QRectF(7, 7, 10, 10));
    });
    tool("filter_icon", [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 1.8);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath half;
        half.moveTo(12, 3);
        // The arc goes from the top anticlockwise by 180 degrees, over the left side to the
        // bottom. Closing the path adds the straight line back up, so the left half of the circle
        // is filled.
        half.arcTo(QRectF(3, 3, 18, 18), 90, 180);
        half.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(half);
    });
    tool("pagenumbering_icon", [](QPainter& p, const QColor& c) {
        page(p, c, QRectF(4, 1, 16, 22));
        p.setPen(c);
        p.setFont(font(10, true));
        p.drawText(QRectF(4, 12, 16, 10), Qt::AlignCenter, QStringLiteral("12"));
    });
    const Glyph dice = [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 1.8);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (const QPointF& pip : {QPointF(8, 8), QPointF(16, 16), QPointF(12, 12), QPointF(16, 8), QPointF(8, 16)})
            p.drawEllipse(pip, 1.8, 1.8);
    };
    tool("rolldice_icon", dice);
    tool("rolldice2_icon", dice);
    // The page stands on the side the arrow comes from. The shaft starts at 12, inside the page,
    // and stops 2 short of the tip, so that its round end stays hidden under the head.
    const auto movePage = [](QPainter& p, const QColor& c, bool forward) {
        page(p, c, QRectF(forward ? 2 : 10, 3, 12, 18));
        glyphPen(p, c, 2);
        const qreal from = forward ? 12 : 12, to = forward ? 22 : 2;
        p.drawLine(QPointF(from, 12), QPointF(forward ? to - 2 : to + 2, 12));
        arrowHead(p, c, QPointF(to, 12), forward ? 0 : 180, 5);
    };
    tool("move_page_forward", [movePage](QPainter& p, const QColor& c) { movePage(p, c, true); });
    tool("move_page_backward", [movePage](QPainter& p, const QColor& c) { movePage(p, c, false); });
    tool("trashcan_icon", trashcan);
    tool("trashcan_dialog_icon", [](QPainter& p, const QColor& c) {
        p.save();
        // Moves the can 3 units to the left; it then ends at about 17 and leaves room for the
        // three dots at x = 20.
        p.translate(-3, 0);
        trashcan(p, c);
        p.restore();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(20, 9 + i * 5), 1.6, 1.6);
    });
    tool("cal_category_icon", [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 1.6);
        p.drawRect(QRectF(3, 5, 18, 16));
        p.fillRect(QRectF(3, 5, 18, 4), c);
        p.drawLine(QPointF(8, 2), QPointF(8, 7));
        p.drawLine(QPointF(16, 2), QPointF(16, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(6 + col * 5, 12 + row * 4, 2.5, 2.5));
    });
    // The touch browser's previous and next buttons.
    const auto chevron = [](bool next) {
        // The inner function has to hold its own copy of the flag. It runs later, from toolIcon,
        // when the parameter of the outer one no longer exists. The triangles below are made the
        // same way.
        return [next](QPainter& p, const QColor& c) {
            glyphPen(p, c, 3);
            const qreal x = next ? 9 : 15, tip = next ? 16 : 8;
            p.drawLine(QPointF(x, 5), QPointF(tip, 12));
            p.drawLine(QPointF(tip, 12), QPointF(x, 19));
        };
    };
    tool("touchlastmenu_icon", chevron(false));
    tool("touchnextmenu_icon", chevron(true));
    tool("convert_to_textbox_icon", [](QPainter& p, const QColor& c) {
        glyphPen(p, c, 1.6);
        p.drawRect(QRectF(2, 3, 20, 18));
        p.setFont(font(13, true));
        p.drawText(QRectF(2, 3, 20, 18), Qt::AlignCenter, QStringLiteral("T"));
    });
    // The text editor's alignment buttons.
    const auto lines = [](QPainter& p, const QColor& c, Qt::Alignment alignment) {
        glyphPen(p, c, 2);
        const qreal widths[] = {18, 12, 16, 10};
        for (int i = 0; i < 4; ++i) {
            // The four lines have widths of 18, 12, 16 and 10, within a column from 3 to 21. The
            // second one runs from 3 to 15 when left-aligned, 6 to 18 centred and 9 to 21
            // right-aligned; justified lines take the full 18.
            const qreal width = alignment == Qt::AlignJustify ? 18 : widths[i];
            qreal left = 3;
            if (alignment == Qt::AlignHCenter)
                left = 12 - width / 2;
            else if (alignment == Qt::AlignRight)
                left = 21 - width;
            p.drawLine(QPointF(left, 5 + i * 5), QPointF(left + width, 5 + i * 5));
        }
    };
    const struct
    {
        const char* name;
        Qt::Alignment alignment;
    } alignments[] = {{"text_left", Qt::AlignLeft}, {"text_center", Qt::AlignHCenter},
                      {"text_right", Qt::AlignRight}, {"text_justify", Qt::AlignJustify}};
    for (const auto& a : alignments)
        toolIcon(QLatin1String(a.name), 28, 24, true,
                 [lines, a](QPainter& p, const QColor& c) { lines(p, c, a.alignment); });
    // The drawers' buttons: a triangle pointing right or down.
    const auto triangle = [](bool down) {
        return [down](QPainter& p, const QColor& c) {
            QPainterPath path;
            if (down) {
                path.moveTo(5, 8);
                path.lineTo(19, 8);
                path.lineTo(12, 17);
            } else {
                path.moveTo(8, 5);
                path.lineTo(17, 12);
                path.lineTo(8, 19);
            }
            path.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(path);
        };
    };
    // A tool-bar drawer shows its open button while it is shut, a resource panel its open
    // button while it is open: the triangles point the other way.
    toolIcon(QStringLiteral("tooldrawer_open_button"), 18, 18, false, triangle(false));
    toolIcon(QStringLiteral("tooldrawer_close_button"), 18, 18, false, triangle(true));
    toolIcon(QStringLiteral("drawer_open_button"), 18, 18, false, triangle(true));
    toolIcon(QStringLiteral("drawer_close_button"), 18, 18, false, triangle(false));
}

// Pictures of the product editor's demo resources: the sample picture on which the filter
// thumbnails show their effect (the host's "filter_thumb_img", 150 x 150), and the oval mask
// as a grey picture whose soft edge falls from white to black over a few pixels.
void editorPictures()
{
    // Drawn at twice the size and scaled down smoothly. The radii of the balloons are in pixels,
    // so the largest one, 180 wide, takes more than half of the 300 pixels, and the picture stays
    // clear as a thumbnail.
    savePng(QStringLiteral("icons/filter_thumb_img.png"),
            balloons(300, 300).scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    const int w = 800, h = 600;
    const qreal feather = 6.0;
    QImage oval(w, h, QImage::Format_Grayscale8);
    // The ellipse keeps 12 pixels from the border, giving radii of 388 and 288, so that the soft
    // edge can reach black before the picture ends.
    const qreal cx = w / 2.0, cy = h / 2.0, rx = w / 2.0 - 2 * feather, ry = h / 2.0 - 2 * feather;
    for (int y = 0; y < h; ++y) {
        uchar* line = oval.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The half pixel measures from pixel centres. It makes the mask symmetrical: the first
            // and the last column lie at -399.5 and +399.5 from the middle.
            const qreal dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const qreal r = qSqrt(dx * dx + dy * dy);
            // Distance to the ellipse in pixels, roughly: positive outside.
            const qreal outside = (r - 1.0) * qMin(rx, ry);
            // On the ellipse itself t is 0.5, a middle grey. White is reached 3 pixels inside and
            // black 3 outside where the shorter radius applies; on the long axis the edge is about
            // a third wider. The bounds keep the value within one byte.
            const qreal t = qBound(0.0, 0.5 - outside / feather, 1.0);
            line[x] = uchar(qRound(255 * t));
        }
    }
    savePng(QStringLiteral("masks/demo/oval/transparency/original.png"), oval);

    // The clipart "Star": 1200 x 1200 pixels, about 10 cm at 300 dpi, so it may be placed and
    // drawn to a useful size. Its picture is the gold star on white, its transparency the
    // star's shape with a smooth edge.
    const int side = 1200;
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // The outer radius is 600 - 24 = 576 and the inner one 230.4. The centre lies 30 below the
        // middle, because the lower points reach less far than the top one: the star spans y from
        // 54 to about 1096 instead of 24 to 1066.
        const qreal r = (i % 2 ? 0.40 : 1.0) * (side / 2.0 - 24);
        const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
        const QPointF corner(side / 2.0 + r * qCos(a), side / 2.0 + 30 + r * qSin(a));
        if (i == 0)
            star.moveTo(corner);
        else
            star.lineTo(corner);
    }
    star.closeSubpath();
    QImage picture = canvas(side, side, Qt::white);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gold(QPointF(side / 2.0, side / 2.0 + 30), side / 2.0);
        gold.setColorAt(0, QColor(255, 226, 90));
        gold.setColorAt(1, QColor(240, 176, 10));
        p.setBrush(gold);
        // Half of the outline's 14 pixels lies outside the path. The mask below uses a pen of the
        // same width; with a thinner one the outer part of this border would be lost.
        p.setPen(QPen(QColor(200, 140, 10), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(star);
    }
    savePng(QStringLiteral("cliparts/demo/star/foreground_img/original.png"),
            picture.convertToFormat(QImage::Format_RGB32));
    // The mask starts black and gets the same path in white. Antialiasing turns partly covered
    // pixels grey, which makes the smooth edge.
    QImage shape = canvas(side, side, Qt::black);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(star);
    }
    savePng(QStringLiteral("cliparts/demo/star/foreground_transparency/original.png"),
            shape.convertToFormat(QImage::Format_Grayscale8));
}

} // namespace

// ---- photo fun ------------------------------------------------------------------------------

// One template of the photo-fun editor: the large picture and its thumbnail.  Areas are given
// as in the package (right and bottom just outside) and drawn as light panels.
void funTemplate(const QString& file, int w, int h, const QColor& base, const QColor& trim,
                 const QList<QRect>& areas)
{
    QImage image = canvas(w, h, base);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, base.lighter(120));
        g.setColorAt(1, base.darker(115));
        p.fillRect(image.rect(), g);
        // Border and inset grow with the template but have a lower limit. For a width of 1800 they
        // are 22 and 45 pixels, for 2400 they are 30 and 60.
        p.setPen(QPen(trim, qMax(6, w / 80)));
        p.setBrush(Qt::NoBrush);
        const int inset = qMax(12, w / 40);
        p.drawRoundedRect(QRectF(inset, inset, w - 2 * inset, h - 2 * inset), inset, inset);
        // The discs are scattered without a generator: the remainders of the multiples of 97 and
        // 61 give percentages, such as 97 and 61 for i = 1 and 94 and 22 for i = 2. They are drawn
        // before the areas, whose almost solid white covers them.
        for (int i = 0; i < 14; ++i) {
            const qreal x = (i * 97 % 100) / 100.0 * w;
            const qreal y = (i * 61 % 100) / 100.0 * h;
            p.setBrush(QColor(trim.red(), trim.green(), trim.blue(), 60));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(x, y), w / 30.0, w / 30.0);
        }
        for (const QRect& a : areas) {
            p.setPen(QPen(trim, qMax(3, w / 400)));
            p.setBrush(QColor(255, 255, 255, 235));
            // A QRect made from two corner points includes both, so (120, 120) to (929, 1079) is
            // 810 wide. Drawing an outline adds one pixel to the given width, so one is taken off
            // to keep its centre line on the area's own border pixels.
            p.drawRect(QRect(a.left(), a.top(), a.width() - 1, a.height() - 1));
        }
    }
    saveJpeg(QStringLiteral("photofun/templates/") + file, image, 90);
    // The thumbnail keeps the proportions and fits into 80 x 80: a template of 1800 x 1200 becomes
    // 80 x 53, one of 2400 x 3300 becomes 58 x 80.
    saveJpeg(QStringLiteral("photofun/thumbnails/") + file,
             image.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation), 90);
}

void photoFun()
{
    // The areas match photofun/categories/demo.xml.  The templates have the pixel size of
    // their products at 300 dpi (greeting card 10x15, picture frame 20x25, calendar sheet
    // 20x28), so that a composed product is printed without loss.
    funTemplate(QStringLiteral("demo_card.jpg"), 1800, 1200, QColor(0xf6, 0xe7, 0xd2), kAccent,
                {QRect(QPoint(120, 120), QPoint(929, 1079)), QRect(QPoint(1020, 180), QPoint(1679, 1019))});
    // At 300 dpi, 2400 x 3000 pixels make 8 x 10 inches, about 20.3 x 25.4 cm. The corner points
    // name the last pixel inside an area, so they are one less than the right and bottom values
    // that lie just outside.
    funTemplate(QStringLiteral("demo_frame.jpg"), 2400, 3000, QColor(0xdf, 0xe8, 0xf2), kNavy,
                {QRect(QPoint(300, 300), QPoint(2099, 2699))});
    funTemplate(QStringLiteral("demo_calendar.jpg"), 2400, 3300, QColor(0xe8, 0xf0, 0xe4), kBlue,
                {QRect(QPoint(180, 180), QPoint(2219, 1919)), QRect(QPoint(180, 2040), QPoint(2219, 3179))});
}

// The order wizards' banners, one per step: the logo and the step's number.  Each wizard graph
// of default.xml numbers its pages with "bannerstep" from 1 on, in the order a customer meets
// them; the classic wizards show step id / 10.  A number, not a stage name, so that one set of
// banners serves every wizard and both languages.
void wizardBanners()
{
    for (int i = 0; i < 8; ++i) {
        // The canvas is covered by the gradient before anything else is drawn, as the banner is
        // saved as JPEG. The text box is 69 high, which centres the name above the 3-pixel stripe.
        QImage banner = canvas(750, 72);
        QPainter p(&banner);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        bannerGradient(p, banner.width(), banner.height());
        drawLogoMark(p, QPointF(36, 34), 18);
        p.setPen(Qt::white);
        p.setFont(font(20, true));
        p.drawText(QRectF(66, 0, 300, 69), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Demo Photo Lab"));
        // The step in an accent-coloured disc at the right.
        const QRectF disc(750 - 24 - 44, 34 - 22, 44, 44);
        // The disc is 44 wide and ends 24 before the right edge. Its centre is at y = 34, level
        // with the logo on the left.
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(kAccent);
        p.drawEllipse(disc);
        p.setPen(Qt::white);
        p.setFont(font(24, true));
        p.drawText(disc, Qt::AlignCenter, QString::number(i + 1));
        p.end();
        // The loop counts from 0, the steps and file names from 1, so the files run from
        // wizard_top_banner_1.jpg to wizard_top_banner_8.jpg.
        saveJpeg(QStringLiteral("icons/wizard_top_banner_%1.jpg").arg(i + 1), banner, 88);
    }
}

int main(int argc, char** argv)
{
    // Has to happen before the application object is made, because Qt chooses its platform plug-in
    // there. The offscreen plug-in lets the program run without a display; a value already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because QGuiApplication takes the options it
    // knows out of argc and argv. What remains is the program name and one or two arguments.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: demo-art <resource folder> [<editor resource folder> | --photofun]\n");
        return 2;
    }
    // Tested before the other case with two arguments, which would take the word "--photofun" for
    // a folder name.
    if (argc == 3 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--photofun")) {
        // Only the photo-fun templates and their thumbnails.
        outRoot = QString::fromLocal8Bit(argv[1]);
        photoFun();
        std::printf("%7lld  bytes in all\n", static_cast<long long>(totalBytes));
        return 0;
    }
    // With a second folder nothing is written into the first one; outRoot is set to the second
    // before any drawing starts.
    if (argc == 3) {
        // Only the product editor's icons, into the editor plug-in's resources.
        outRoot = QString::fromLocal8Bit(argv[2]);
        editorIcons();
        editorPictures();
        std::printf("%7lld  bytes in all\n", static_cast<long long>(totalBytes));
        return 0;
    }
    // The full run into a single folder. It includes the photo-fun templates but not the editor's
    // icons and pictures, which need a run of their own.
    outRoot = QString::fromLocal8Bit(argv[1]);
    keyaccount();
    panels();
    cartIcons();
    wizardBanners();
    photos();
    photoFun();
    std::printf("%7lld  bytes in all\n", static_cast<long long>(totalBytes));
    return 0;
}
