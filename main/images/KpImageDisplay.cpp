#include "KpImageDisplay.h"

#include <QtCore/QDebug>

KpImageDisplay::KpImageDisplay(QWidget* parent, const char* name) : QFrame(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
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
