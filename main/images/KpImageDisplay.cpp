#include "KpImageDisplay.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

KpImageDisplay::KpImageDisplay(QWidget* parent, const char* name) : QFrame(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
}

KpImageDisplay::KpImageDisplay(QWidget* parent, KpAlbumAbstract* album)
    : QFrame(parent)
    , observedAlbum(album)
{
}

void KpImageDisplay::selectionChanged(int row)
{
    qWarning() << "KpImageDisplay::selectionChanged --- WARNING: the picture display is not "
                  "available in this build; row"
               << row;
}

void KpImageDisplay::showAsFullScreen(bool)
{
    // TODO(main/images): the full-screen picture display.  Until it exists the display closes
    // at once, and the main window, which the slide-show entries hide, comes back.
    qWarning("KpImageDisplay::showAsFullScreen --- WARNING: the full-screen view is not "
             "available in this build.");
    // The main window is hidden after this call returns: show it again from the event loop.
    QTimer::singleShot(0, qApp, []() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("KpMainWindow") && top->isHidden())
                top->show();
        }
    });
    deleteLater();
}

void KpImageDisplay::setButtons(QPushButton* first, QPushButton* previous, QPushButton* next,
                                QPushButton* last)
{
    firstButton = first;
    previousButton = previous;
    nextButton = next;
    lastButton = last;
}

void KpImageDisplay::showFirst() {}
void KpImageDisplay::showPrevious() {}
void KpImageDisplay::showNext() {}
void KpImageDisplay::showLast() {}

void KpImageDisplay::showFullScreen()
{
    qWarning("KpImageDisplay::showFullScreen --- WARNING: the full-screen view is not available "
             "in this build.");
}

void KpImageDisplay::showDiashow()
{
    qWarning("KpImageDisplay::showDiashow --- WARNING: the slideshow is not available in this "
             "build.");
}

void KpImageDisplay::addToCart()
{
    qWarning("KpImageDisplay::addToCart --- WARNING: the picture display is not available in this "
             "build.");
}
