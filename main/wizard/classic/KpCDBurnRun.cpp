/*
 * Static helpers that carry a CD order from the burner selection to the closing text; between
 * calls they keep only the file name asker and the terms window made without a parent.
 * connectBurner() comes before a run, so that the burner's signals reach the wizard while
 * runBuild() or runBurn() waits in run(). Both answer with the thread's success, and the caller
 * then picks the box to show. tellWhenTheImageDoesNotFit() is the one box that decides for itself:
 * it measures the drive and answers whether it spoke, so that a caller can fall back on
 * imageFailed().
 */
#include "KpCDBurnRun.h"
#include "KpMessageText.h"

#include "KpCDBurnThread.h"
#include "KpCDBurner.h"
#include "KpCDOrderCollector.h"
#include "KpCheckBox.h"
#include "KpDiscSpace.h"
#include "KpOrder.h"
#include "KpInfoWindow.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpCDBurnRun::tr(english), KpCDBurnRun::tr(german));
}

// Holds the one replacement for the save dialog, made at the first call. It is returned by
// reference because setFileNameAsker() assigns to it and askImageFileName() tests and calls it.
KpCDBurnRun::FileNameAsker& fileNameAsker()
{
    static KpCDBurnRun::FileNameAsker asker;
    return asker;
}

// Ok is the only button, so there is no answer to pass on.
void box(QMessageBox::Icon icon, const KpPLUGIN::KpMessageText& text,
         const KpPLUGIN::KpMessageText& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(icon, text, informative, QMessageBox::Ok, QMessageBox::Ok);
}

// Shared by build and burn; the parameters must be set on the thread before this starts it. Events
// are handled during the wait, so slots of the wizard can run while the caller is still inside
// runBuild() or runBurn().
bool run(KpCDBurnThread& thread)
{
    thread.start();
    thread.waitAndProcessEvents();
    // Handles what is still queued when the wait ends, such as last progress signals sent from the
    // worker, before the caller goes on to its next step or box.
    QCoreApplication::processEvents();
    return thread.success();
}

} // namespace

// Either target may be null: without a bar the percentages are left out, without a receiver the
// named steps are.
void KpCDBurnRun::connectBurner(KpCDBurner* burner, QObject* receiver, QProgressBar* bar)
{
    if (!burner)
        return;
    if (bar) {
        // Qt::UniqueConnection lets a wizard call this before each run: a second call with the
        // same burner and bar adds no second connection.
        QObject::connect(burner, &KpCDBurner::iso_writePercent, bar, &QProgressBar::setValue,
                         Qt::UniqueConnection);
        QObject::connect(burner, &KpCDBurner::progress_writePercent, bar, &QProgressBar::setValue,
                         Qt::UniqueConnection);
    }
    if (!receiver)
        return;
    // The receiver is known only as a QObject, so signals and slots are matched by name at run
    // time. A name here must be spelled exactly like the burner's signal and the receiver's slot;
    // a misspelled one is passed over without a message.
    static const char* const names[] = {"iso_begin",           "iso_end",
                                        "progress_indeterminate", "progress_begin",
                                        "progress_sendOPC",    "progress_startWrite",
                                        "progress_endWrite",   "progress_closeSession",
                                        "progress_finalize",   "progress_finished"};
    for (const char* name : names) {
        const QByteArray signature = QByteArray(name) + "()";
        // Both sides are looked up first because a wizard need not have a slot for each step;
        // connecting a missing one would make Qt print a warning.
        if (burner->metaObject()->indexOfSignal(signature.constData()) < 0
            || receiver->metaObject()->indexOfSlot(signature.constData()) < 0)
            continue;
        // The leading "2" and "1" are the codes that Qt's SIGNAL() and SLOT() macros put before a
        // signature; the string form of connect() needs them when the signature is put together at
        // run time.
        QObject::connect(burner, QByteArray("2" + signature).constData(), receiver,
                         QByteArray("1" + signature).constData(), Qt::UniqueConnection);
    }
}

// A set asker takes the place of the whole dialog, and its answer is returned as it is, without
// the suffix handling below.
QString KpCDBurnRun::askImageFileName(const QString& path)
{
    if (fileNameAsker())
        return fileNameAsker()(path);
    QFileDialog dialog(nullptr, tr2("Please select a file name", "@Bitte Filenamen auswählen"),
                       QFileInfo(path).absolutePath() + QLatin1Char('/'),
                       QStringLiteral("ISO-Image (*.iso *.ISO)"));
    // AnyFile accepts a name that does not exist yet, which is the usual case for a new image.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a name typed without a suffix: "order" becomes "order.iso".
    dialog.setDefaultSuffix(QStringLiteral("iso"));
    dialog.selectFile(QFileInfo(path).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void KpCDBurnRun::setFileNameAsker(FileNameAsker asker)
{
    fileNameAsker() = std::move(asker);
}

QString KpCDBurnRun::medium(qint64 imageBytes)
{
    return imageBytes > 650000000 ? QStringLiteral("DVD") : QStringLiteral("CD");
}

void KpCDBurnRun::askForMedium(qint64 imageBytes)
{
    const QString kind = medium(imageBytes);
    // The same limit as in medium(). Change both together, or the DVD note and the kind of disc
    // named in the next box would disagree. At exactly 650000000 bytes there is no note and the
    // box asks for a CD.
    if (imageBytes > 650000000)
        box(QMessageBox::Information, tr2("Media information.", "@Medienhinweis."),
            tr2("Note that your order does not fit onto a CD. Please use a DVD for this order.",
                "@Beachten Sie, dass Ihr Auftrag nicht mehr auf eine CD passt. Verwenden Sie einen "
                "DVD-Rohling."));
    box(QMessageBox::Information,
        tr2("There is no %1 in the disk drive.", "@Es ist keine %1 im Laufwerk vorhanden.").arg(kind),
        tr2("Please insert a blank %1.", "@Bitte legen Sie einen %1-Rohling ein.").arg(kind));
}

// The thread object lives on this stack frame, so run() has to wait for the work to end before it
// returns.
bool KpCDBurnRun::runBuild(KpCDBurner* burner, const QString& folder, const QString& imagePath)
{
    KpCDBurnThread thread(burner);
    thread.setISOParameters(folder, imagePath);
    return run(thread);
}

bool KpCDBurnRun::runBurn(KpCDBurner* burner, const QString& imagePath)
{
    KpCDBurnThread thread(burner);
    thread.setBurnParameters(imagePath, false);
    return run(thread);
}

// The English sentence is fixed here while the German one comes from the caller. The inner fill
// puts in the folder, the outer one joins the two sentences. Nothing is kept by this method
// itself: the box promises that the folder stays, so the caller must not remove it.
void KpCDBurnRun::imageFailed(const QString& keptFolder, const QString& informativeGerman)
{
    box(QMessageBox::Warning,
        tr2("Writing diskimage failed.", "Das Anlegen des Diskimages ist fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            QStringLiteral("%1 %2"),
            KpTR::TRANSLATE(tr("A problem occured while writing the diskimage."), informativeGerman),
            KpPLUGIN::KpMessageText::fill(
                tr2("The order is kept in the folder %1.", "@Die Bestellung bleibt im Ordner %1."),
                keptFolder)));
}

// Call this while the order folder and the partly written image still exist, since both are
// measured. The answer is false when the free space cannot be read as well as when the room
// suffices, so false does not mean that the drive has enough space.
bool KpCDBurnRun::tellWhenTheImageDoesNotFit(const QString& orderFolder, const QString& imagePath)
{
    const QString folder = QFileInfo(imagePath).absolutePath();
    double total = 0.0;
    double free = 0.0;
    if (!KpOrder::freeSpace(folder, total, free))
        return false;
    // The image holds every file of the order folder, each in whole 2048-byte sectors, a
    // directory entry of each (ISO 9660, Joliet and Rock Ridge names) and the volume's own
    // records: many small pictures take far more than their bytes.  On the drive each file of
    // the folder takes whole blocks.
    constexpr qint64 sector = 2048;
    // An allowance for each file's directory entries, added to the estimate below.
    constexpr qint64 entryBytes = 256;
    // The lower bound of 512 keeps the divisor below positive when Qt cannot tell a block size.
    const qint64 block = qMax<qint64>(QStorageInfo(orderFolder).blockSize(), 512);
    qint64 inSectors = 0;
    qint64 collected = 0;
    qint64 count = 0;
    // Hidden files and files in subfolders count too, as they end up in the image like the others.
    QDirIterator files(orderFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const qint64 size = files.fileInfo().size();
        // Rounds up to whole sectors: 2049 bytes count as 4096, an empty file as 0. The next line
        // does the same with the drive's blocks, so 5000 bytes in blocks of 4096 count as 8192.
        inSectors += (size + sector - 1) / sector * sector;
        collected += (size + block - 1) / block * block;
        ++count;
    }
    // Sectors plus a twentieth, the entries and one mebibyte, but at least the program's minimum
    // for work. For 1000 files of 3000 bytes: 4096000 + 204800 + 256000 + 1048576 = 5605376 bytes.
    const qint64 image = qMax<qint64>(inSectors + inSectors / 20 + count * entryBytes + 1024 * 1024,
                                      qint64(KpDiscSpace::leastFreeBytesForWork));
    // What the failed attempt wrote of the image is removed after this box.
    const QFileInfo partial(imagePath);
    // The drive reports the space of the partial image as used, although the next try gets it
    // back. Without this a nearly finished image could make a drive look full that has room
    // enough.
    if (partial.isFile())
        free += double(partial.size());
    if (free >= double(image))
        return false;
    // The order folder is removed after this box too, and put together again at the next
    // try: on the image's drive its files are room that is free then, and room the next try
    // needs beside the image.  The box names what the next try needs and what is free for it.
    qint64 needed = image;
    // Equal root paths mean the same drive. The same amount goes on both sides, so the shortfall
    // stays as it was: an image of 700 MB with 500 MB free and 690 MB collected is shown as 1390
    // MB needed and 1190 MB free.
    if (!orderFolder.isEmpty() && QStorageInfo(orderFolder).rootPath() == QStorageInfo(folder).rootPath()) {
        needed += collected;
        free += double(collected);
    }
    // Megabytes of a million bytes, the need rounded up and the room down.
    const auto megabytes = [](double bytes) { return QString::number(qint64((bytes + 999999.0) / 1e6)); };
    // Rounding the two apart keeps the message consistent: 5605376 bytes show as 6 MB when needed
    // but as 5 MB when free, so the box cannot name equal numbers while it says that the room is
    // too small.
    const auto freeMegabytes = [](double bytes) { return QString::number(qint64(bytes / 1e6)); };
    box(QMessageBox::Warning,
        tr2("Writing diskimage failed.", "Das Anlegen des Diskimages ist fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            tr2("<qt>A problem occured while writing the diskimage.<br><br>There is not enough free disc "
                "space in the folder %1 for the disc image of your order: it needs about %2 MB, and %3 MB "
                "are free.<br><br>Please free some disc space on that drive (for example by deleting "
                "files you no longer need and emptying the waste basket), then write the CD again: the "
                "addresses and choices you entered are kept.</qt>",
                "@<qt>Es ist ein Fehler während des Anlegens des Diskimages aufgetreten.<br><br>Im Ordner "
                "%1 ist nicht genug Speicherplatz für das Diskimage Ihres Auftrags frei: Es braucht etwa "
                "%2 MB, frei sind %3 MB.<br><br>Bitte schaffen Sie auf diesem Laufwerk Platz (zum "
                "Beispiel, indem Sie nicht mehr benötigte Dateien löschen und den Papierkorb leeren), und "
                "schreiben Sie die CD dann erneut: Ihre eingegebenen Adressen und Angaben bleiben "
                "erhalten.</qt>"),
            QDir::toNativeSeparators(folder), megabytes(double(needed)), freeMegabytes(free)));
    return true;
}

// Built like imageFailed(), with the German sentence from the caller. The box tells the customer
// to use the image elsewhere, so the caller must leave the file at this path.
void KpCDBurnRun::burnFailed(const QString& imagePath, const QString& informativeGerman)
{
    box(QMessageBox::Warning,
        tr2("Writing of data to the medium failed.", "@Beschreiben des Mediums fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            QStringLiteral("%1 %2"),
            KpTR::TRANSLATE(tr("A problem occured while writing Data to the Medium."), informativeGerman),
            KpPLUGIN::KpMessageText::fill(
                tr2("The disc image is kept as %1; you can write it to a disc with another program.",
                    "@Das Diskimage bleibt als %1 erhalten; Sie können es mit einem anderen Programm "
                    "auf eine CD brennen."),
                imagePath)));
}

// An information and not a warning, because the image itself was written and only the burning is
// left to the customer. The file has to stay at the path named.
void KpCDBurnRun::noWriter(const QString& imagePath)
{
    box(QMessageBox::Information,
        tr2("No CD writer found.", "@Kein CD-Brenner gefunden."),
        KpPLUGIN::KpMessageText::fill(
            tr2("The disc image of your order was saved as %1. Please write it to a CD with another "
                "program and send us the CD.",
                "@Das Diskimage Ihrer Bestellung wurde als %1 gespeichert. Bitte brennen Sie es mit "
                "einem anderen Programm auf eine CD und senden Sie uns diese CD."),
            imagePath));
}

// Either pointer may be null, and its part is then skipped.
void KpCDBurnRun::startDisplay(QLabel* label, QProgressBar* bar)
{
    if (label)
        label->setText(tr2("Collecting data ...", "@Daten werden zusammengestellt ..."));
    // QProgressBar replaces %p by the percentage reached, so at 40 of 100 the English text reads
    // "40% done". A translation must keep the %p.
    if (bar)
        bar->setFormat(tr2("%p% done", "@%p % erledigt"));
}

// The text is one piece of rich text put together from parts: the first part opens it and the last
// closes it, so parts cannot be dropped or reordered freely.
QString KpCDBurnRun::finalText(const QString& imagePath, const QString& address, bool classic)
{
    // The end of the request sentence, used by both variants: a full stop without an address,
    // otherwise the lead-in followed by the address, which goes in as markup.
    const QString closing =
        address.isEmpty()
            ? tr2(".<p>", "@.<p>")
            : tr2(" to the following address:<p>", "@ an folgende Adresse:<p>") + address + tr2("<p>", "@<p>");
    // An image path means that the customer still has to burn the disc. Pass an empty path once
    // the disc was written, or the wrong closing text appears.
    if (!imagePath.isEmpty()) {
        const QString request =
            classic ? tr2("Please burn the image on a CD and send the CD via mail.",
                          "@erzeugt.  Bitte brennen Sie das Image auf eine CD und senden Sie uns diese CD per Post")
                    : tr2("Please burn the image on a CD and send the CD via mail",
                          "@erzeugt.  Bitte brennen Sie das Image auf eine CD und senden Sie uns diese CD per Post");
        return tr2("<qt>An ISO-Image was written ", "@<qt>Ein ISO-Image wurde unter") + QLatin1Char(' ')
               + imagePath + QLatin1Char(' ') + request + closing
               + tr2("Please note that prices could have changed. To see the correct price list please use "
                     "the \"Update prices\" button or use <i>update</i>-&gt;<i>prices&products</i></qt>",
                     "@Bitte beachten Sie, daß die aktuellen Preise von denen im Programm angegebenen "
                     "abweichen können. Die Preisdaten können Sie jederzeit mit dem Menü "
                     "<em>Aktualisieren</em>-&gt;<em>Preise & Produkte</em> über das Internet "
                     "aktualisieren.<p></qt>");
    }
    return tr2("<qt>Thank you for writing this CD. Please send the CD correctly stamped via mail ",
               "@<qt>Vielen Dank für das Brennen dieser CD.<p>Senden Sie uns bitte die gebrannte CD "
               "ausreichend frankiert per Post")
           + closing
           + tr2("Please note that prices could have changed. To see the current price please use the "
                 "\"Update prices\" button or use <i>update</i>-&gt;<i>prices&products</i><p></qt>",
                 "@Bitte beachten Sie, dass sich die Preise der einzelenen Artikel ändern k&ouml;nnen. Um "
                 "über das Internet die aktuellen Preisdaten zu erhalten nutzen Sie bitte den Button "
                 "Preise aktualisieren oder wählen Sie im Menü <em>Aktualisieren</em>-&gt;<em>Preise & "
                 "Produkte</em>.<p></qt>");
}

// Finds the label by its object name anywhere below the screen, so it can be called again whenever
// the image name changes. A null screen or one without that label is left alone.
void KpCDBurnRun::showImageName(QWidget* screen, const QString& fileName)
{
    auto* explanation = screen ? screen->findChild<QLabel*>(QStringLiteral("imageExplanation")) : nullptr;
    if (!explanation)
        return;
    // Only the file name is shown, without its folder. It is escaped because the label's text is
    // markup, where a name with "&" or "<" would otherwise be misread.
    explanation->setText(
        tr2("<qt>You'll find the file '%1' on your desktop, a CD image of your order. "
            "The program writes it on a CD when it recognizes your CD writer. Otherwise, or when "
            "writing fails, please write the file to a CD with the disc-writing program of your "
            "system (for example Brasero or K3b, 'Write image to disc').</qt>",
            "@<qt>Es wird auf ihrem Schreibtisch eine CD-Image-Datei '%1' mit Ihrem "
            "Auftrag angelegt. Danach wird diese mit Ihrem CD-Brenner auf eine CD gebrannt, wenn das "
            "Programm den Brenner erkennt. Ist dies nicht der Fall oder tritt beim Brennen ein Fehler "
            "auf, können Sie diese Datei mit dem Brennprogramm Ihres Systems selber brennen (z.B. "
            "Brasero oder K3b, 'Abbild auf CD brennen').</qt>")
            .arg(KpPLUGIN::KpMessageText::escaped(QFileInfo(fileName).fileName())));
}

// Call it once for a frame that has no layout yet, since it installs its own. The widgets belong
// to the frame; the returned struct only points to them and must not be used after the frame is
// deleted.
KpCDBurnRun::SelectBurnerScreen KpCDBurnRun::fillSelectBurnerScreen(QFrame* frame, bool withTerms,
                                                                    QWidget* termsParent)
{
    SelectBurnerScreen screen;
    auto* grid = new QGridLayout(frame);
    int row = 0;
    auto* explanation = new QLabel(frame);
    explanation->setObjectName(QStringLiteral("imageExplanation"));
    // Works only after the label has become a child of the frame and has its object name, because
    // showImageName() searches for it by both.
    showImageName(frame, KpCDOrderCollector::imageName());
    explanation->setWordWrap(true);
    grid->addWidget(explanation, row++, 1);
    grid->addWidget(new QLabel(tr2("Please select a CD writer", "@Bitte wählen Sie einen Brenner aus"), frame),
                    row++, 1);
    screen.writers = new QComboBox(frame);
    screen.writers->setObjectName(QStringLiteral("selectBurnerCombo"));
    screen.writers->addItems(KpCDBurner::list());
    QPalette palette = screen.writers->palette();
    palette.setColor(QPalette::Base, Qt::white);
    screen.writers->setPalette(palette);
    grid->addWidget(screen.writers, row++, 1);
    grid->addWidget(new QLabel(frame), row++, 1);
    if (withTerms) {
        screen.terms = new KpCheckBox(
            tr2("I accept the terms and conditions.", "@Ich habe die AGB zur Kenntnis genommen und akzeptiere sie."),
            frame);
        screen.terms->setObjectName(QStringLiteral("terms"));
        // The factory may be null; the check box then keeps its colours, and a plain QPushButton
        // stands in for the factory's button below.
        if (myFactory)
            myFactory->makeActiveBaseColorWhite(screen.terms);
        grid->addWidget(screen.terms, row++, 1);
        const QString text = tr2("Show terms and conditions", "@AGB Anzeigen");
        screen.showTerms = myFactory ? myFactory->createButton(text, frame, "showagb", true)
                                     : new QPushButton(text, frame);
        // Set here for both kinds of button, so that it can be found under this name whichever way
        // it was made.
        screen.showTerms->setObjectName(QStringLiteral("showagb"));
        KpInfoWindow* window = termsWindow(termsParent);
        // The window is also the context of the connection: if it is deleted before the button, Qt
        // drops the connection and the lambda cannot run on a dead pointer.
        QObject::connect(screen.showTerms, &QPushButton::clicked, window, [window]() { window->exec(); });
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch();
        buttonRow->addWidget(screen.showTerms);
        grid->addLayout(buttonRow, row++, 1);
    }
    // The row is not advanced here, so it is the index of the last row and the loop includes it:
    // rows 0 to 4 without the terms, 0 to 6 with them.
    grid->addWidget(new QLabel(frame), row, 1);
    for (int r = 0; r <= row; ++r)
        grid->setRowStretch(r, 1);
    // All content sits in column 1; the empty columns beside it centre it, with shares of 1, 3 and
    // 1.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    return screen;
}

// With a parent each call makes a new window that the parent deletes. Without one the first window
// is reused by every later call of that kind, so callers must not delete it.
KpInfoWindow* KpCDBurnRun::termsWindow(QWidget* parent)
{
    static KpInfoWindow* kept = nullptr;
    if (!parent && kept)
        return kept;
    auto* window = new KpInfoWindow(parent, "infowindow_termsconditions");
    window->setWindowTitle(tr2("Terms and conditions", "@AGB"));
    window->setContent(QStringLiteral("termsconditions"));
    if (!parent)
        kept = window;
    return window;
}

// Some steps change only the text or only the bar and leave the other as the step before set it.
// The wizard kind matters for IsoBegin alone.
void KpCDBurnRun::showStep(KpProgressDisplay* display, Step step, bool classic)
{
    if (!display)
        return;
    switch (step) {
    case IsoBegin:
        display->setProgressText(classic ? tr2("Writing ISO image", "@ISO-Image wird geschrieben")
                                         : tr2("Writing ISO file", "@ISO-Datei wird geschrieben"));
        display->setProgress(0);
        break;
    case IsoEnd:
        display->setProgressText(tr2("ISO image written", "@ISO-Image wurde geschrieben"));
        display->setProgress(100);
        break;
    case IsoFailed:
        // Indeterminate may have set the maximum to 0 before the failure, so it is put back to 100
        // before the bar is reset.
        display->setProgressMaximum(100);
        display->setProgressText(tr2("Writing diskimage failed.", "Das Anlegen des Diskimages ist fehlgeschlagen."));
        display->setProgress(0);
        break;
    case Indeterminate:
        display->setProgressMaximum(0);
        break;
    case Begin:
        display->setProgressText(tr2("CD writing started ...", "@Brennvorgang wird gestartet ..."));
        display->setProgress(0);
        break;
    case SendOPC:
        display->setProgressText(tr2("Calibrating laser", "@Kalibrierung des Lasers"));
        break;
    case StartWrite:
        display->setProgressText(tr2("Writing CD", "@Daten werden auf CD geschrieben"));
        break;
    // The text of StartWrite stays until CloseSession or a later step replaces it.
    case EndWrite:
        display->setProgress(100);
        break;
    case CloseSession:
        display->setProgressText(tr2("Session closed. This may take some minutes.",
                                     "@Session wird geschlossen. Dieser Vorgang kann einige Minuten dauern."));
        display->setProgress(100);
        break;
    case Finalize:
        display->setProgressText(tr2("CD finalizing. This may take some minutes.",
                                     "@CD wird finalisiert. Dieser Vorgang kann einige Minuten dauern."));
        break;
    case Finished:
        display->setProgressText(tr2("CD writing finished.", "@Das CD-Brennen ist beendet."));
        break;
    }
}
