#ifndef KPROWTARGET_H
#define KPROWTARGET_H

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>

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

#endif // KPROWTARGET_H
