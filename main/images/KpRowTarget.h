#ifndef KPROWTARGET_H
#define KPROWTARGET_H

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstddef>
#include <memory>
#include <vector>

// Where the rows of a picture go: into the whole picture, or with a thumbnail box straight
// into the thumbnail while the picture is read.  The thumbnail has the size the picture takes
// in the box keeping its proportions (the picture's own size when it is not larger than
// that), and each of its pixels is the average of all the pixels of the picture it stands
// for, weighed by how much of each it covers: a pattern finer than the thumbnail (a one-pixel
// checker, a dither, thin lines) gives its mean, however the reader hands the pixels over (rows,
// pieces of rows, runs, the passes of an interlaced picture).  It holds a few hundred kilobytes
// whatever the picture's size.
class KpRowTarget
{
public:
    // fill: the colour of every pixel no row reaches.
    KpRowTarget(const QSize& pictureSize, const QSize& thumbBox, QRgb fill, bool alpha);
    KpRowTarget(const KpRowTarget&) = delete;
    KpRowTarget& operator=(const KpRowTarget&) = delete;

    // False when the memory could not be had.
    bool isValid() const;
    bool isThumbnail() const { return thumbnail; }
    QSize pictureSize() const { return size; }

    // Whether row y counts, and the first row from y on that counts: every row does, of a
    // thumbnail too.
    bool wantsRow(int y) const;
    int nextWantedRow(int y) const;
    // Pixels of row y of the picture: count pixels, one after another, for the columns from x
    // on, step columns apart.
    void putRow(int y, const QRgb* pixels, int x, int count, int step = 1);
    // count pixels of one colour in row y from column x on.
    void putRun(int y, QRgb colour, int x, int count);
    // The same run in every row from top to bottom (both included): many rows of one colour
    // cost a thumbnail no more than its own rows.
    void putRuns(int top, int bottom, QRgb colour, int x, int count);
    // The whole picture's row y to write into directly (null for a thumbnail).
    QRgb* rowToWrite(int y);

    // Where the samples of a pixel lie in a row as a file stores it: bytesPerPixel bytes a
    // pixel, red, green and blue at their byte offsets (the same offset three times for grey),
    // alpha at its offset or -1 for none.  Samples of 16 bits give the offset of their more
    // significant byte; the other byte is not read.  premultiplied: the colour samples are
    // already multiplied by alpha (none is larger than its alpha).
    struct Samples
    {
        int bytesPerPixel;
        int red;
        int green;
        int blue;
        int alpha;
        bool premultiplied = false;
    };
    // count pixels of row y as the file stores them (samples), for the columns from x on,
    // step columns apart: a thumbnail sums them as they are, with no conversion of the row.
    void putSamples(int y, const uchar* bytes, const Samples& samples, int x, int count, int step = 1);
    // rows rows from row y on, each as putSamples takes it, stride bytes apart (a strip or a
    // tile decoded whole): a thumbnail sums the rows that lie in one band together.
    void putSampleRows(int y, int rows, const uchar* bytes, ptrdiff_t stride, const Samples& samples, int x, int count);
    // count pixels of row y given as indices into colours (256 entries), from column x on.
    void putIndexed(int y, const uchar* indices, const QRgb* colours, int x, int count, int step = 1);
    // The whole row y of a picture of one bit a pixel, the first pixel in the most significant
    // bit of the first byte: a clear bit is the colour zero, a set bit the colour one.  A
    // thumbnail counts the set bits of each small pixel's columns, so a white row costs it
    // little more than a look at its bytes.
    void putBits(int y, const uchar* bits, QRgb zero, QRgb one);
    // rows rows from row y on of such a picture, known to have no bit set (all the colour
    // zero), as putBits would take them; a thumbnail only counts what they cover.
    void putClearBits(int y, int rows, QRgb zero, QRgb one);

    // The picture, ARGB32 with alpha, else RGB32 (a thumbnail with alpha: premultiplied).
    QImage take();

    // Pixels first to first + count - 1 of a row.
    struct PixelSpan
    {
        size_t first;
        size_t count;
    };

    // The thumbnail of a picture already decoded: the size it takes in the box keeping its
    // proportions, every pixel the area average of the picture's pixels (as the rows of a file
    // are reduced), whatever the picture's format and however little it is reduced.  A picture
    // no larger than that is returned as it is; a null picture when memory is short.
    static QImage reduced(const QImage& picture, const QSize& thumbBox);

    // The whole factor by which a picture of that size is at least reduced into a thumbnail
    // box (the larger of the two ratios, at least 1).
    static int reductionFor(const QSize& pictureSize, const QSize& thumbBox);

private:
    // Rows that lie wholly in one row of small pixels (a band) are summed column by column,
    // each column's samples as they lie in the row, and weighed into the small pixels once
    // for all of them (flushColumns): a row then costs one addition per sample.  A row across
    // two bands is summed alone and weighed into both.
    struct Columns
    {
        Samples samples{ 4, 2, 1, 0, -1 };
        int x = 0;
        int count = 0;
        int step = 1;
        bool operator==(const Columns& o) const
        {
            return samples.bytesPerPixel == o.samples.bytesPerPixel && samples.red == o.samples.red
                   && samples.green == o.samples.green && samples.blue == o.samples.blue
                   && samples.alpha == o.samples.alpha && samples.premultiplied == o.samples.premultiplied
                   && x == o.x && count == o.count && step == o.step;
        }
    };
    // Makes the column sums ready for a row y of that layout (weighing in those of another
    // layout or band first); false when the row is not to be taken (outside the picture).
    // clipped receives the pixels that lie inside the picture.
    bool startColumns(int y, Columns columns, int* clipped);
    // putSamples of row y and of as many of the rows - 1 rows after it (stride bytes apart) as
    // can be summed with it; the rows taken (at least the first).
    int putSampleRun(int y, int rows, const uchar* bytes, ptrdiff_t stride, const Samples& samples, int x, int count,
                     int step);
    // One row of samples with alpha (four lanes as putSampleRun makes them, of 8 bits or wide)
    // of a picture far wider than its thumbnail, summed across: the pixels lying wholly in a
    // small pixel together, a pixel across a border alone, with no sums per column.  The rows
    // wholly in one band are summed so, span by span, and weighed in once (flushAcross).
    void putSampleRowAcross(int y, const uchar* bytes, const Samples& lanes, bool wide, int x, int count);
    // Weighs the spans' sums into the small pixels and clears them.
    void flushAcross();
    // How many of rows rows from row y on, each rowBytes long, are summed together with it
    // (at least the first), once startColumns made the sums ready for row y.
    int rowsTogether(int y, int rows, qint64 rowBytes) const;
    // After a row was added: weighs the sums in when the row crosses a band or the sums
    // could not take another row.
    void endColumns();
    // Weighs the column sums into the small pixels and clears them.
    void flushColumns();

    // Adds the sums of one row of small pixels (the columns first to last of rowSums) to the
    // small rows that picture row y covers, and clears them.
    void addRowSums(int y, int first, int last);
    // Adds count pixels, each weighed by weight, to the sums of one small pixel (s).
    void sumInto(quint64* s, const QRgb* pixels, int count, quint64 weight) const;

    QSize size;
    bool thumbnail = false;
    QRgb fillColour;
    bool withAlpha;
    QImage full;
    QSize small;
    // Per small pixel: b, g, r, a (premultiplied with alpha) and the weight, each pixel of the
    // picture weighed by the area of it the small pixel covers (in units of 1 / (small width x
    // small height) of a picture pixel).
    // Taken cleared from the allocator (calloc): fresh pages of a large block need no clearing.
    struct FreeSums
    {
        void operator()(quint64* p) const;
    };
    std::unique_ptr<quint64[], FreeSums> sums;
    std::unique_ptr<quint64[]> rowSums;   // the same for one row of the picture, before its rows' weight
    // The column sums: per column of the layout, its bytes summed over the rows taken (at most
    // 257, so that 16 bits hold them), for the band columnBand; the rows weigh upper into that
    // band and lower into the next.
    Columns columns;
    std::vector<quint16> columnSums;
    std::vector<uchar> converted;   // a row of 8-bit samples with alpha, made from another layout
    // The spans of the rows summed across (putSampleRowAcross), for the pixels from acrossX on,
    // acrossCount of them: per span its small pixel and, of a pixel across a border, its share
    // in that small pixel (else 0); the spans' four sums over acrossRows rows of band acrossBand.
    std::vector<PixelSpan> acrossSpans;
    std::vector<int> acrossCell;
    std::vector<quint64> acrossShare;
    std::vector<quint64> acrossSums;
    std::vector<quint64> acrossRowSums;   // one row across two bands
    Samples acrossLanes{ 4, 2, 1, 0, 3 };
    int acrossX = -1;
    int acrossCount = 0;
    bool acrossWide = false;
    int acrossBand = -1;
    quint64 acrossRows = 0;
    int columnBand = -1;
    int columnRows = 0;
    int columnWholeFrom = 0;   // the rows [from, to) lie wholly in columnBand
    int columnWholeTo = 0;
    quint64 columnUpper = 0;
    quint64 columnLower = 0;
    // One-bit rows (putBits), counted per band (a row of small pixels) for the two bands the
    // last rows reached: per small pixel across, the set bits of the columns wholly inside it
    // (ones) and the rows whose column across its right border is set (border); rows wholly in
    // the band are counted as they are (rows), the parts of rows across two bands weighed by
    // the share of them that falls into the band (partOnes, partBorder, partUnits).
    struct BitBand
    {
        int band = -1;
        quint64 rows = 0;
        quint64 partUnits = 0;
        std::vector<quint64> ones;
        std::vector<quint64> border;
        std::vector<quint64> partOnes;
        std::vector<quint64> partBorder;
    };
    // Prepares the counts of one-bit rows on the first of them; weighs in what was counted
    // when the colours change.
    void startBits(QRgb zero, QRgb one);
    // The slot counting the band (weighing in the other one when it holds a third band).
    BitBand& bitBandFor(int band);
    void flushBitBand(BitBand& b);
    // Per small pixel, its whole columns [bitFirst, bitEnd) and the share of the column across
    // its right border that falls into it (0: no column crosses it).
    std::vector<int> bitFirst;
    std::vector<int> bitEnd;
    std::vector<quint64> bitBorderShare;
    std::vector<quint64> bitRowOnes;     // one row's counts, for a row across two bands
    std::vector<quint64> bitRowBorder;
    BitBand bitBands[2];
    QRgb bitZero = 0;
    QRgb bitOne = 0;
};

#endif // KPROWTARGET_H
