#ifndef KPIMAGEDISPLAY_H
#define KPIMAGEDISPLAY_H

// The single-picture display of the picture-view mode.
// TODO(main/images): not built yet; the display shows nothing and its navigation does nothing.

#include <QtWidgets/QFrame>

class QPushButton;
class KpAlbumAbstract;

class KpImageDisplay : public QFrame
{
    Q_OBJECT
public:
    explicit KpImageDisplay(QWidget* parent = nullptr, const char* name = nullptr);
    // A display over an album (the slide show of a thumbnail view).
    KpImageDisplay(QWidget* parent, KpAlbumAbstract* album);
    KpAlbumAbstract* album() const { return observedAlbum; }

    void setButtons(QPushButton* first, QPushButton* previous, QPushButton* next,
                    QPushButton* last);
    void setAddToCartButton(QPushButton* button) { addButton = button; }
    QPushButton* addToCartButton() const { return addButton; }

public slots:
    // Shows the picture of that row of the album.
    void selectionChanged(int row);
    // Shows the display full screen (true) or as a normal window.
    virtual void showAsFullScreen(bool fullScreen);
    void showFirst();
    void showPrevious();
    void showNext();
    void showLast();
    void showFullScreen();
    void showDiashow();
    void addToCart();

private:
    QPushButton* firstButton = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* lastButton = nullptr;
    QPushButton* addButton = nullptr;
    KpAlbumAbstract* observedAlbum = nullptr;
};

#endif // KPIMAGEDISPLAY_H
