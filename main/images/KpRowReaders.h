#ifndef KPROWREADERS_H
#define KPROWREADERS_H

// Readers of PNG, GIF and BMP files (every kind of bitmap, run-length coded too) that hand the picture over a row at a time,
// either into the whole picture or straight into a small picture for a thumbnail: a thumbnail
// then holds a few hundred kilobytes whatever the picture's size, an interlaced PNG's too.
//
// A file cut short (or damaged after its header) still gives a picture: every pixel the file
// does not describe is opaque black (a GIF's its background), as with a cut TIFF, and the
// damage is noted as a warning.  A file whose header cannot be read is refused.  Every pixel
// of a result is written; no memory that was not written reaches a caller.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QImage>

#include <memory>

class QIODevice;

// Where the rows of a picture go.  With a thumbnail box, the picture is reduced while it is
// read by a whole factor (the largest that leaves it at least as large as the box), each small
// pixel the average of the pixels it stands for; otherwise the rows go into the whole picture.
class KpRowTarget
{
public:
    // fill: the colour of every pixel no row reaches.
    KpRowTarget(const QSize& pictureSize, const QSize& thumbBox, QRgb fill, bool alpha);
    KpRowTarget(const KpRowTarget&) = delete;
    KpRowTarget& operator=(const KpRowTarget&) = delete;

    // False when the memory could not be had.
    bool isValid() const;
    bool isThumbnail() const { return factor > 0; }
    // The reduction factor of a thumbnail (1 or more); 0 for the whole picture.
    int reduction() const { return factor; }
    QSize pictureSize() const { return size; }

    // Whether row y counts: a thumbnail whose small pixels each stand for many rows averages
    // a few evenly spaced rows of each (the first among them); a reader may skip the others.
    bool wantsRow(int y) const;
    // The first row from y on that counts (y itself for the whole picture).
    int nextWantedRow(int y) const;
    // Pixels of row y of the picture: count pixels, one after another, for the columns from x
    // on, step columns apart.
    void putRow(int y, const QRgb* pixels, int x, int count, int step = 1);
    // count pixels of one colour in row y from column x on.
    void putRun(int y, QRgb colour, int x, int count);
    // The whole picture's row y to write into directly (null for a thumbnail).
    QRgb* rowToWrite(int y);

    // The picture, ARGB32 with alpha, else RGB32.
    QImage take();

    // The reduction factor for a picture of that size and a thumbnail box.
    static int reductionFor(const QSize& pictureSize, const QSize& thumbBox);

private:
    QSize size;
    int factor = 0;
    int sample = 1;   // rows and columns of a thumbnail taken: every sample-th of each small pixel
    QRgb fillColour;
    bool withAlpha;
    QImage full;
    QSize small;
    std::unique_ptr<quint64[]> sums;   // b, g, r, a and the count per small pixel
};

namespace KpRowReaders {

enum class Format { None, Png, Gif, Bmp };
// The format the first bytes of a file show (any name).
Format formatOf(const QByteArray& head);
Format formatOfFile(const QString& path);

enum class Result {
    Read,        // every pixel came from the file
    Cut,         // the file ended early or was damaged after its header: the rest is filled
    Broken,      // the header cannot be read, or is of a kind not read (a BMP holding a JPEG): refused
    Oversized,   // beyond KpImageLoader::withinDecodeBudget: refused before any allocation
    Unsupported  // not a PNG, GIF or BMP file
};

// The picture's size and whether it has transparent pixels, from the header alone.
struct Header
{
    QSize size;
    bool alpha = false;
};
Result readHeader(const QString& path, Header* header);

// The whole picture (thumbBox invalid) or its thumbnail reduced while read (the caller scales
// it into the box), in *image; pictureSize receives the size the header gives.  A picture
// beyond the size rule is noted with KpImageLoader::noteOversized.
Result read(const QString& path, const QSize& thumbBox, QImage* image, QSize* pictureSize);

} // namespace KpRowReaders

#endif // KPROWREADERS_H
