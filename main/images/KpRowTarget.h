#ifndef KPROWTARGET_H
#define KPROWTARGET_H

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>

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

    // The picture, ARGB32 with alpha, else RGB32 (a thumbnail with alpha: premultiplied).
    QImage take();

    // The whole factor by which a picture of that size is at least reduced into a thumbnail
    // box (the larger of the two ratios, at least 1).
    static int reductionFor(const QSize& pictureSize, const QSize& thumbBox);

private:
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
    std::unique_ptr<quint64[]> sums;
    std::unique_ptr<quint64[]> rowSums;   // the same for one row of the picture, before its rows' weight
};

#endif // KPROWTARGET_H
