#include "KpImageDisplay.h"

#include "KpAlbumAbstract.h"
#include "KpAveragedPixmap.h"
#include "KpImage.h"
#include "KpImageIconView.h"
#include "KpImageLoaderJPEG.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpModeFactory.h"
#include "KpOrder.h"
#include "KpPictureWait.h"
#include "KpTR.h"
#include "KpWaitCursor.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <memory>

KpImageDisplay::KpImageDisplay(QWidget* parent, const char* objectName) : QLabel(parent)
{
    if (objectName)
        setObjectName(QLatin1String(objectName));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAlignment(Qt::AlignCenter);
}

KpImageDisplay::KpImageDisplay(QWidget* parent, KpAlbumAbstract* album)
    : KpImageDisplay(parent, static_cast<const char*>(nullptr))
{
    observedAlbum = album;
}

KpImageDisplay::~KpImageDisplay()
{
    delete shown;
}

void KpImageDisplay::imageDeletedRequester()
{
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(tr("Access Denied."), tr("@Zugriff nicht möglich.")),
        KpTR::TRANSLATE(tr("Can´t open the image."), tr("@Das Bild kann nicht geöffnet werden.")),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpImageDisplay::imageDeletedRequester(const KpImage* picture)
{
    const KpImage::StoreCopy state = picture ? picture->storeCopyState() : KpImage::StoreCopy::Good;
    if (state == KpImage::StoreCopy::Good) {
        imageDeletedRequester();
        return;
    }
    const QString title = KpPLUGIN::KpMessageText::escaped(picture->getImageTitle());
    const QString original = picture->getOriginalFileSystemFullpath();
    const bool damaged = state == KpImage::StoreCopy::Damaged;
    QString text;
    if (picture->storeCopyIsEdit()) {
        // An edit is not its original's bytes: the original is not what is wrong.
        text = (damaged ? KpTR::TRANSLATE(
                              tr("<qt>The program's copy of the edited picture <b>%1</b> is damaged; an "
                                 "edited picture cannot be made again from its original file.<br>Edit "
                                 "the original picture again.</qt>"),
                              tr("@<qt>Die Kopie des bearbeiteten Bildes <b>%1</b> im Programm ist "
                                 "beschädigt; ein bearbeitetes Bild kann nicht aus seiner Originaldatei "
                                 "neu erstellt werden.<br>Bearbeiten Sie das Originalbild erneut.</qt>"))
                        : KpTR::TRANSLATE(
                              tr("<qt>The program's copy of the edited picture <b>%1</b> is missing; an "
                                 "edited picture cannot be made again from its original file.<br>Edit "
                                 "the original picture again.</qt>"),
                              tr("@<qt>Die Kopie des bearbeiteten Bildes <b>%1</b> im Programm fehlt; ein "
                                 "bearbeitetes Bild kann nicht aus seiner Originaldatei neu erstellt "
                                 "werden.<br>Bearbeiten Sie das Originalbild erneut.</qt>")))
                   .arg(title);
    } else if (damaged && picture->storeRecordDamaged()) {
        // Nothing recorded of the copy can be trusted, not even which file is its original.
        text = KpTR::TRANSLATE(
                   tr("<qt>The program's record of the picture <b>%1</b> is damaged, so its copy of "
                      "the picture cannot be checked or made again.<br>Add the picture again from its "
                      "folder.</qt>"),
                   tr("@<qt>Die Aufzeichnung des Bildes <b>%1</b> im Programm ist beschädigt, daher "
                      "kann die Kopie des Bildes im Programm weder geprüft noch neu erstellt werden."
                      "<br>Fügen Sie das Bild aus seinem Ordner neu hinzu.</qt>"))
                   .arg(title);
    } else if (damaged) {
        text = KpTR::TRANSLATE(
                   tr("<qt>The program's copy of the picture <b>%1</b> is damaged and cannot be made "
                      "again, because its original file<br><b>%2</b><br>is missing or was changed."
                      "<br>Put the original file back in its place, or add the picture again from its "
                      "folder.</qt>"),
                   tr("@<qt>Die Kopie des Bildes <b>%1</b> im Programm ist beschädigt und kann nicht "
                      "neu erstellt werden, weil seine Originaldatei<br><b>%2</b><br>fehlt oder "
                      "geändert wurde.<br>Legen Sie die Originaldatei wieder an ihren Platz, oder "
                      "fügen Sie das Bild aus seinem Ordner neu hinzu.</qt>"))
                   .arg(title, KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(original)));
    } else if (original.isEmpty()) {
        text = KpTR::TRANSLATE(
                   tr("<qt>The program's copy of the picture <b>%1</b> is missing and cannot be made "
                      "again, because its original file is unknown.<br>Add the picture again from "
                      "its folder.</qt>"),
                   tr("@<qt>Die Kopie des Bildes <b>%1</b> im Programm fehlt und kann nicht neu "
                      "erstellt werden, weil seine Originaldatei unbekannt ist.<br>Fügen Sie das Bild "
                      "aus seinem Ordner neu hinzu.</qt>"))
                   .arg(title);
    } else {
        text = KpTR::TRANSLATE(
                   tr("<qt>The program's copy of the picture <b>%1</b> is missing and cannot be made "
                      "again, because its original file<br><b>%2</b><br>is missing or was changed."
                      "<br>Put the original file back in its place, or add the picture again from its "
                      "folder.</qt>"),
                   tr("@<qt>Die Kopie des Bildes <b>%1</b> im Programm fehlt und kann nicht neu "
                      "erstellt werden, weil seine Originaldatei<br><b>%2</b><br>fehlt oder geändert "
                      "wurde.<br>Legen Sie die Originaldatei wieder an ihren Platz, oder fügen Sie das "
                      "Bild aus seinem Ordner neu hinzu.</qt>"))
                   .arg(title, KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(original)));
    }
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("The picture \"%1\" cannot be opened."),
                        tr("@Das Bild \"%1\" kann nicht geöffnet werden."))
            .arg(picture->getImageTitle()),
        text, QMessageBox::Ok, QMessageBox::Ok);
}

void KpImageDisplay::setButtons(QPushButton* first, QPushButton* previous, QPushButton* next,
                                QPushButton* last)
{
    firstButton = first;
    previousButton = previous;
    nextButton = next;
    lastButton = last;
}

void KpImageDisplay::activateButtons(bool back, bool forward)
{
    for (QPushButton* b : {firstButton, previousButton}) {
        if (b)
            b->setEnabled(back);
    }
    for (QPushButton* b : {nextButton, lastButton}) {
        if (b)
            b->setEnabled(forward);
    }
}

void KpImageDisplay::selectionChanged(int i)
{
    if (!observedAlbum) {
        qWarning("KpImageDisplay: myObservedSubject == NULL");
        return;
    }
    const int rows = observedAlbum->rowCount();
    if (i < 0 || i >= rows)
        return;
    // The slide show's timer goes on while the box about a picture that cannot be read is
    // open: its steps wait for the customer's answer, one box at a time.
    if (tellingUnreadable)
        return;
    // A step asked for while a picture is being read (the slide show's timer; the customer's
    // clicks wait meanwhile) is taken once it is read; the last one asked for wins.
    if (reading) {
        pendingRow = i;
        return;
    }
    current = i;
    finerBox = QSize();
    name = observedAlbum->index(i, 0).data(KpAlbumAbstract::InternalNameRole).toString();
    delete shown;
    shown = nullptr;
    const KpImagePtr picture = observedAlbum->imageAt(i);
    bool cancelled = false;
    {
        QPointer<KpImageDisplay> alive(this);
        KpWaitCursor wait;
        if (picture) {
            // Read as large as it is shown, as the thumbnail is read: a picture of a hundred
            // megapixels is never held whole; the program answers meanwhile.  A large one is
            // first read as cheaply as its thumbnail and shown at once, then read finely
            // (readFiner).
            const QSize box = readBox();
            reading = true;
            const QImage read = KpPictureWait::run(
                [picture, box] {
                    const KpImageLoaderJPEG::QuickReads quick;
                    std::unique_ptr<QImage> p(picture->loadUprightReduced(box, nullptr));
                    return p ? QImage(*p) : QImage();
                },
                KpPictureWait::openingLabel(picture->getImageTitle()), &cancelled, true);
            if (!alive)
                return;
            reading = false;
            if (!read.isNull() || cancelled)
                shown = new QImage(read);
        } else {
            shown = observedAlbum->image(i);
        }
    }
    if (!shown) {
        tellingUnreadable = true;
        imageDeletedRequester(picture.get());
        tellingUnreadable = false;
        shown = new QImage();
    }
    showPixmap();
    activateButtons(i != 0, i != rows - 1);
    const int next = pendingRow;
    pendingRow = -1;
    if (next >= 0 && next != current)
        selectionChanged(next);
    else
        readFiner();
}

QSize KpImageDisplay::readBox()
{
    // Not shown yet (the slide show's page opens on the whole screen), for the screen.
    return isVisible() ? KpPictureWait::areaBox(this) : KpPictureWait::screenBox(this);
}

void KpImageDisplay::readFiner()
{
    // One finer read at a time; the next is asked for when it ends, where still needed.
    if (refining || !shownCoarser())
        return;
    const KpImagePtr picture = observedAlbum->imageAt(current);
    const QSize box = readBox();
    // A read that gave nothing finer for this box is not made again.
    if (box == finerBox)
        return;
    finerBox = box;
    const int row = current;
    const QString shownName = name;
    refining = true;
    // The customer goes on meanwhile (steps on, closes the page, makes it larger): the picture
    // replaces the one shown only if that is still the one it was read for.
    KpPictureWait::later(
        [picture, box] {
            std::unique_ptr<QImage> p(picture->loadUprightReduced(box, nullptr));
            return p ? QImage(*p) : QImage();
        },
        this,
        [this, row, shownName](const QImage& finer) {
            refining = false;
            if (row == current && shownName == name && shown && !finer.isNull() && finer.width() > shown->width()) {
                *shown = finer;
                showPixmap();
            }
            readFiner();
        });
}

void KpImageDisplay::afterStep()
{
    if (addButton && !addButton->isEnabled())
        addButton->setEnabled(true);
}

void KpImageDisplay::showFirst()
{
    selectionChanged(0);
    afterStep();
}

void KpImageDisplay::showPrevious()
{
    if (current > 0)
        selectionChanged(current - 1);
    afterStep();
}

void KpImageDisplay::showNext()
{
    const int rows = observedAlbum ? observedAlbum->rowCount() : 0;
    if (current + 1 != rows && current < rows)
        selectionChanged(current + 1);
    afterStep();
}

void KpImageDisplay::showLast()
{
    const int rows = observedAlbum ? observedAlbum->rowCount() : 0;
    selectionChanged(rows - 1);
    afterStep();
}

void KpImageDisplay::showPixmap()
{
    if (!shown)
        return;
    if (shown->isNull()) {
        setPixmap(QPixmap());
        return;
    }
    setPixmap(shownPixmap(*shown, size(), devicePixelRatioF()));
}

QPixmap KpImageDisplay::shownPixmap(const QImage& picture, const QSize& label, double ratio)
{
    // In the screen's own pixels (one and a half a unit at 150 %): smaller than the picture,
    // averaged as every picture shown smaller is; a little larger (less than twice), every
    // screen pixel the mean of two picture pixels, so that a fine pattern does not turn into
    // bands; twice as large or more, every picture pixel keeps its colour.
    ratio = qMax(1.0, ratio);
    const QSize fitted = picture.size().scaled(label, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize pixels = (QSizeF(fitted) * ratio).toSize().expandedTo(QSize(1, 1));
    QPixmap pixmap = QPixmap::fromImage(KpPLUGIN::KpAveragedPixmap::shownImage(picture, pixels));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void KpImageDisplay::resizeEvent(QResizeEvent* event)
{
    showPixmap();
    QLabel::resizeEvent(event);
    // Made larger than what was read fills (a window enlarged or maximised), the picture is
    // read again for the new size once the resizing rests; meanwhile the held one is shown.
    if (!shownCoarser())
        return;
    if (!finerRead) {
        finerRead = new QTimer(this);
        finerRead->setSingleShot(true);
        finerRead->setInterval(150);
        connect(finerRead, &QTimer::timeout, this, &KpImageDisplay::readFiner);
    }
    finerRead->start();
}

bool KpImageDisplay::shownCoarser() const
{
    if (!shown || shown->isNull() || reading || tellingUnreadable || !observedAlbum || current < 0
        || current >= observedAlbum->rowCount())
        return false;
    const KpImagePtr picture = observedAlbum->imageAt(current);
    if (!picture)
        return false;
    const QSize whole = KpImage::uprightSize(QSize(picture->width(), picture->height()), picture->exifOrientation());
    if (whole.isEmpty() || shown->width() >= whole.width())
        return false;
    const QSize wanted = whole.scaled(const_cast<KpImageDisplay*>(this)->readBox(), Qt::KeepAspectRatio)
                             .boundedTo(whole);
    return shown->width() < wanted.width() * 0.98 && shown->height() < wanted.height() * 0.98;
}

void KpImageDisplay::showFullScreen()
{
    showAsFullScreen(false);
}

void KpImageDisplay::showAsFullScreen(bool slideshow)
{
    // A display that lives in a page stays there: the full-screen page gets a display of its
    // own over the same album and row, which goes with the page.
    KpImageDisplay* display = this;
    if (parentWidget()) {
        display = new KpImageDisplay(nullptr, observedAlbum);
        display->setObjectName(objectName());
        display->selectionChanged(current);
    }
    KpViewModeFactory factory;
    QWidget* page = factory.createWidget(true, slideshow, nullptr, nullptr, display);
    page->setObjectName(QStringLiteral("diaImageView"));
    page->showFullScreen();
}

void KpImageDisplay::showDiashow()
{
    if (observedAlbum) {
        showAsFullScreen(true);
        return;
    }
    // The display of the picture-view mode shows the album of the thumbnail view.
    if (KpModeFactory::observedSubject)
        KpModeFactory::observedSubject->diaShow();
    else
        qWarning("KpImageDisplay::showDiashow --- WARNING: no album to show.");
}

void KpImageDisplay::addToCart()
{
    KpOrder::instance()->addFiles(QStringList{name});
    if (addButton)
        addButton->setEnabled(false);
}
