#ifndef KPIMAGEDISPLAY_H
#define KPIMAGEDISPLAY_H

// The single-picture display of the picture-view and slide-show pages: shows one picture of
// an album scaled to its size, steps through the album and adds the shown picture to the
// cart.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

class QImage;
class QPushButton;
class QTimer;
class KpAlbumAbstract;
class KpImage;

class KpImageDisplay : public QLabel
{
    Q_OBJECT
public:
    explicit KpImageDisplay(QWidget* parent = nullptr, const char* name = nullptr);
    KpImageDisplay(QWidget* parent, KpAlbumAbstract* album);
    ~KpImageDisplay() override;

    KpAlbumAbstract* album() const { return observedAlbum; }
    int currentRow() const { return current; }
    QString currentName() const { return name; }
    const QImage* picture() const { return shown; }

    void setButtons(QPushButton* first, QPushButton* previous, QPushButton* next,
                    QPushButton* last);
    void setAddToCartButton(QPushButton* button) { addButton = button; }
    QPushButton* addToCartButton() const { return addButton; }

    // The warning that a picture cannot be opened.
    static void imageDeletedRequester();
    // The same for a store picture: where the program's own copy of it is gone and cannot be
    // made again from its original, the box names the picture, the cause and what to do.
    static void imageDeletedRequester(const KpImage* picture);
    // What a label of that size shows of the picture on a screen of that many device pixels
    // a unit: the picture fitted into the label, keeping its proportions.
    static QPixmap shownPixmap(const QImage& picture, const QSize& label, double ratio);

public slots:
    // Shows the picture of that row of the album.
    void selectionChanged(int i);
    // Shows a full-screen picture-view page over this display, as a slide show or not.
    virtual void showAsFullScreen(bool slideshow);
    virtual void showFirst();
    virtual void showPrevious();
    virtual void showNext();
    virtual void showLast();
    void showFullScreen();
    // The slide show over the album of the thumbnail view.
    void showDiashow();
    void addToCart();
    void showPixmap();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void activateButtons(bool back, bool forward);
    void afterStep();
    // True when the picture is shown at more pixels than were read of it (the display made
    // larger since) and has more of them in its file.
    bool shownCoarser() const;
    // The size the picture is read for: the area showing it, or the screen before it shows.
    QSize readBox();
    // Reads the picture shown again as finely as the area shows it, where it is held coarser
    // (read quickly first, or the area made larger), while the program goes on.
    void readFiner();

    QPushButton* firstButton = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* lastButton = nullptr;
    QPushButton* addButton = nullptr;
    KpAlbumAbstract* observedAlbum = nullptr;
    int current = -1;
    bool tellingUnreadable = false; // the box naming a picture that cannot be read is open
    bool reading = false;           // a picture is being read
    bool refining = false;          // the picture shown is being read more finely
    QSize finerBox;                 // the box the picture shown was last read finely for
    int pendingRow = -1;            // the row asked for while one was read
    QString name;
    QImage* shown = nullptr;
    QTimer* finerRead = nullptr;    // reads the picture again once a resizing rests
};

#endif // KPIMAGEDISPLAY_H
