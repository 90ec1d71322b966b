/*
 * Runs the user's album commands and the message boxes around them. Creating, renaming and
 * deleting get a name, check it, change the album through KpAlbum and, on success, emit a signal
 * that others can follow. Rename and delete take their album from the right selector, while
 * selecting writes to the left one. Long operations share one progress dialog and one "yes to all"
 * flag: openProgress starts both afresh, setProgress lets Cancel through, wasCancelled tells the
 * caller to stop, and closeProgress ends both.
 */
#include "KpAlbumController.h"

#include "KpAlbum.h"
#include "KpAlbumComboBox.h"
#include "KpConfig.h"
#include "KpImageSettings.h"
#include "KpImageLoader.h"
#include "KpImageReaper.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

using KpPLUGIN::KpMessageBox;
using KpPLUGIN::KpMessageText;

namespace {
// A QPointer turns null when its object is destroyed, so instance() would then make a new
// controller instead of returning a dangling pointer.
QPointer<KpAlbumController> theController;
// Counted in the UTF-16 units of QString: 30 pass, 31 are refused, and many emoji count as two.
const int maximumNameLength = 30;
}

// The parent matters only to the call that makes the controller; later calls return the existing
// one and ignore theirs.
KpAlbumController* KpAlbumController::instance(QWidget* parent)
{
    if (!theController)
        theController = new KpAlbumController(parent);
    return theController;
}

// The widget is kept as a dialog parent and not as the QObject parent, so destroying it does not
// take the controller along; dialogParent then falls back to the main window.
KpAlbumController::KpAlbumController(QWidget* parent)
    : QObject(nullptr)
    , parentWidget(parent)
{
}

QWidget* KpAlbumController::dialogParent() const
{
    if (parentWidget)
        return parentWidget;
    return mainApplicationWindow;
}

// This selector supplies the album to rename or delete, and its entries count as taken names in
// checkAlbumName. It is not owned: once destroyed it reads as null, and those commands return
// early.
void KpAlbumController::setRightComboBox(KpAlbumComboBox* box)
{
    rightComboBox = box;
}

void KpAlbumController::setLeftComboBox(KpAlbumComboBox* box)
{
    leftComboBox = box;
}

KpAlbumComboBox* KpAlbumController::leftBox() const
{
    return leftComboBox;
}

KpAlbumComboBox* KpAlbumController::rightBox() const
{
    return rightComboBox;
}

void KpAlbumController::setMarkMove(QPushButton* button)
{
    markMoveButton = button;
}

QPushButton* KpAlbumController::markMove() const
{
    return markMoveButton;
}

void KpAlbumController::setEditMenu(QMenu* menu, int firstId, int secondId)
{
    editMenu = menu;
    editMenuFirstId = firstId;
    editMenuSecondId = secondId;
}

void KpAlbumController::warn(const KpMessageText& text, const KpMessageText& informative) const
{
    KpMessageBox::msgBox(QMessageBox::Warning, text, informative, QMessageBox::Ok, QMessageBox::Ok);
}

// ---- album names -----------------------------------------------------------------------------

bool KpAlbumController::checkAlbumName(const QString& name)
{
    // The tests stop at the first failure, so the user sees one message. The selector is searched
    // too, so a name shown there is refused even if getAlbums does not list it.
    bool taken = KpAlbum::getAlbums().contains(name);
    if (!taken && rightComboBox)
        taken = rightComboBox->indexOfEntry(name) >= 0;
    if (taken) {
        warn(KpMessageText::fill(KpTR::TRANSLATE(tr("Album name \"%1\" already exists."),
                                                 tr("@Albumname \"%1\" bereits vergeben.")),
                                 name),
             KpTR::TRANSLATE(tr("Select a different name."), tr("@Wählen Sie einen anderen Namen aus.")));
        return false;
    }
    if (name.length() > maximumNameLength) {
        warn(KpTR::TRANSLATE(tr("Album name too long."), tr("@Albumname zu lang.")),
             KpTR::TRANSLATE(tr("Up to "), tr("@Maximal ")) + QString::number(maximumNameLength)
                 + KpTR::TRANSLATE(tr(" characters are allowed. Choose a shorter name."),
                                   tr("@ Zeichen sind zulässig, bitte wählen Sie einen kürzeren Namen.")));
        return false;
    }
    // While the right selector contains the placeholder, that text is already refused above as
    // taken; this test covers the other times.
    if (name == KpAlbumComboBox::placeholder()) {
        warn(KpTR::TRANSLATE(tr("Album name not allowed."), tr("@Albumname ist ungültig.")),
             KpTR::TRANSLATE(tr("Please use a different name for the album."),
                             tr("@Wählen Sie bitte einen anderen Namen für dieses Album!")));
        return false;
    }
    // The name becomes a file name in the album folder.
    if (!KpAlbum::isValidName(name)) {
        warn(KpTR::TRANSLATE(tr("Album name not allowed."), tr("@Albumname ist ungültig.")),
             KpTR::TRANSLATE(tr("An album name may not begin with a point nor contain \"/\", \"\\\" "
                                "or control characters."),
                             tr("@Ein Albumname darf nicht mit einem Punkt beginnen und kein \"/\", "
                                "\"\\\" und keine Steuerzeichen enthalten.")));
        return false;
    }
    return true;
}

// An empty name is refused without a message; other refusals are explained by checkAlbumName or
// saveOrTell. The returned album is covered by the controller's own hold, which lasts until
// deleteAlbum removes that album.
KpAlbum* KpAlbumController::createUserAlbum(const QString& name, const QList<KpImagePtr>& pictures)
{
    if (name.isEmpty() || !checkAlbumName(name))
        return nullptr;
    // The hold taken here is ended by releaseAlbum: at once when the file cannot be written,
    // otherwise in deleteAlbum.
    KpAlbum* album = KpAlbum::retrieveAlbum(name);
    for (const KpImagePtr& picture : pictures)
        album->addImage(picture);
    // An empty album is an empty file: the new album is listed from its file on, so it is
    // made only when its file was written.
    if (!album->saveOrTell(KpAlbum::NotSaved::NotMade)) {
        qWarning() << "KpAlbumController::createAlbum --- WARNING: the album file cannot be written:"
                   << name;
        KpAlbum::releaseAlbum(album);
        return nullptr;
    }
    heldAlbums.append(album);
    if (mainApplicationWindow)
        mainApplicationWindow->enableDeleteAlbum(true);
    // The signal takes a non-const reference, so it needs a named string; a connected slot could
    // change this copy without touching the album's name.
    QString created = album->name();
    emit albumCreated(created);
    return album;
}

// ---- slots -----------------------------------------------------------------------------------

void KpAlbumController::createAlbum()
{
    const QString name = QInputDialog::getText(
        dialogParent(), QString(),
        KpTR::TRANSLATE(tr("Enter a name for the new album."),
                        tr("@Geben Sie einen Namen für das neue Album ein.")),
        QLineEdit::Normal, QString());
    // getText returns an empty string on Cancel, and createUserAlbum drops an empty name silently,
    // so no separate OK flag is needed.
    createUserAlbum(name);
}

// Renames the album shown in the right selector. The name tests all come before the album is
// retrieved, so the early returns have no hold to release.
void KpAlbumController::renameAlbum()
{
    if (!rightComboBox) {
        qDebug() << "KpAlbumController::renameAlbum <-- no album selector";
        return;
    }
    QString oldName = rightComboBox->currentText();
    // The placeholder (or an empty selector) names no album: renaming it would make a new one.
    if (oldName.isEmpty() || oldName == KpAlbumComboBox::placeholder()) {
        warn(KpTR::TRANSLATE(tr("Rename album."), tr("@Album umbenennen.")),
             KpMessageText::fill(
                 KpTR::TRANSLATE(tr("It´s not possible to rename the album \"%1\"."),
                                 tr("@Das Album \"%1\" kann nicht umbenannt werden.")),
                 oldName));
        return;
    }
    bool ok = false;
    QString newName = QInputDialog::getText(
        dialogParent(), QString(),
        KpTR::TRANSLATE(tr("Enter a new name for the album."),
                        tr("@Bitte geben Sie den neuen Albumnamen ein.")),
        QLineEdit::Normal, oldName, &ok);
    if (!ok || newName.isEmpty())
        return;
    // An unchanged name skips the check, which would refuse it as taken by this very album.
    if (newName != oldName && !checkAlbumName(newName))
        return;
    // A name that an open album without a file yet bears is refused as a taken one; a file
    // that cannot be written is told by the album.
    const bool free = newName == oldName || KpAlbum::isFreeName(newName);
    if (!free) {
        warn(KpTR::TRANSLATE(tr("Rename album."), tr("@Album umbenennen.")),
             KpMessageText::fill(
                 KpTR::TRANSLATE(tr("Renaming the album \"%1\" failed."),
                                 tr("@Das Umbenennen des Albums \"%1\" ist fehlgeschlagen.")),
                 oldName));
        return;
    }
    KpAlbum* album = KpAlbum::retrieveAlbum(oldName);
    // Confirming the same name, say "Holiday" again, rewrites the album's file and then also emits
    // albumRenamed, with two equal names. A different name goes through setName, whose result
    // decides whether listeners are told.
    const bool written = newName == oldName ? album->saveOrTell(KpAlbum::NotSaved::NotRenamed)
                                            : album->setName(newName);
    KpAlbum::releaseAlbum(album);
    if (written)
        emit albumRenamed(oldName, newName);
}

// Deletes the album shown in the right selector after a confirmation. The order matters: the album
// is removed, the controller's holds are released, albumDeleted is emitted, and only then are
// unused pictures reaped. A failed removal stops before the later steps.
void KpAlbumController::deleteAlbum()
{
    if (!rightComboBox) {
        qDebug() << "KpAlbumController::deleteAlbum <-- no album selector";
        return;
    }
    QString name = rightComboBox->currentText();
    // In Qt this setting concerns text the user types into an editable box; code can still add
    // duplicate entries.
    rightComboBox->setDuplicatesEnabled(false);
    if (leftComboBox)
        leftComboBox->setDuplicatesEnabled(false);

    if (name == KpAlbumComboBox::placeholder()) {
        warn(KpTR::TRANSLATE(tr("Delete Album."), tr("@Album löschen.")),
             KpMessageText::fill(
                 KpTR::TRANSLATE(tr("It´s not possible to delete the album \"%1\"."),
                                 tr("@Das Album \"%1\" kann nicht gelöscht werden.")),
                 name));
        return;
    }
    const int answer = KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpMessageText::fill(
            KpTR::TRANSLATE(tr("Do you really want to delete the album \"%1\"?"),
                            tr("@Wollen Sie das Album \"%1\" wirklich löschen?")),
            name),
        KpTR::TRANSLATE(tr("This action can not be undone."),
                        tr("@Diese Aktion kann nicht widerrufen werden.")),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    qDebug() << "Clicked Button Value: " << answer;
    if (answer != QMessageBox::Ok)
        return;
    if (!KpAlbum::remove(name)) {
        warn(KpTR::TRANSLATE(tr("Delete album."), tr("@Album löschen.")),
             KpMessageText::fill(
                 KpTR::TRANSLATE(tr("Deleting the album \"%1\" failed."),
                                 tr("@Das Löschen des Albums \"%1\" ist fehlgeschlagen.")),
                 name));
        return;
    }
    // The controller lets go of an album it created; its views let go when they show another.
    for (int i = heldAlbums.size() - 1; i >= 0; --i) {
        // Going backwards keeps the remaining indexes valid while takeAt shortens the list: of
        // three entries, taking 1 moves 2 to 1, and the loop goes on with 0.
        if (heldAlbums.at(i)->name() == name)
            KpAlbum::releaseAlbum(heldAlbums.takeAt(i));
    }
    // The name goes out by non-const reference and a slot may alter it, so the comparisons with it
    // are done before.
    emit albumDeleted(name);
    KpImageReaper::reapUnusedImages();
}

void KpAlbumController::selectAlbum()
{
    if (!leftComboBox) {
        qDebug() << "KpAlbumController::selectAlbum <-- no album selector";
        return;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        dialogParent(), KpTR::TRANSLATE(tr("Select album"), tr("@Album auswählen")),
        KpTR::TRANSLATE(tr("Please select an album"), tr("@Wählen Sie bitte ein Album aus")),
        KpAlbum::getAlbums(), 0, false, &ok);
    // setThisItem removes the placeholder, selects the album and emits the activation signals, so
    // the choice acts like one made in the selector itself. A name the left selector does not list
    // is not selected.
    if (ok && !chosen.isEmpty())
        leftComboBox->setThisItem(chosen);
}

void KpAlbumController::enableMarkGlobal(bool) {}

void KpAlbumController::enableMark(bool enabled)
{
    if (markMoveButton)
        markMoveButton->setEnabled(enabled);
}

// ---- long album operations ------------------------------------------------------------------

void KpAlbumController::openProgress(const QString& label, int maximum)
{
    // Deletes a dialog that is still open before its pointer is overwritten, and clears a "yes to
    // all" given for the earlier operation.
    closeProgress();
    if (myFactory) {
        // Made here or by the factory, the dialog is deleted by the controller, in closeProgress
        // or after "No" in showWriteFailedDialog.
        progressDialog = myFactory->createProgressDialog(label, maximum, nullptr, true);
    } else {
        progressDialog = new QProgressDialog(label, KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")),
                                             0, maximum);
        progressDialog->setWindowModality(Qt::ApplicationModal);
        // By default Qt holds a progress dialog back for short operations; zero, with the first
        // value set, makes it appear at once.
        progressDialog->setMinimumDuration(0);
        progressDialog->setValue(0);
    }
    // With these left on, reaching the maximum would reset and hide the dialog; now it stays open
    // until the operation closes it.
    progressDialog->setAutoClose(false);
    progressDialog->setAutoReset(false);
}

void KpAlbumController::setProgress(int value)
{
    if (!progressDialog)
        return;
    progressDialog->setValue(value);
    // Handlers run inside this call, among them the one for Cancel, so callers should ask
    // wasCancelled after it.
    QCoreApplication::processEvents();
}

// May be called with no dialog open, since deleting null does nothing. Afterwards wasCancelled
// answers true, so an operation that must know whether the user cancelled has to ask before
// closing.
void KpAlbumController::closeProgress()
{
    ignoreWriteFailures = false;
    delete progressDialog;
    progressDialog = nullptr;
}

// A missing dialog counts as cancelled because "No" in showWriteFailedDialog deletes it, so one
// test stops a loop in both cases. An operation that never opened a dialog cannot use this as its
// stop test.
bool KpAlbumController::wasCancelled() const
{
    return !progressDialog || progressDialog->wasCanceled();
}

QString KpAlbumController::oversizedTitle()
{
    return KpTR::TRANSLATE(tr("Picture too large"), tr("@Bild zu groß"));
}

KpMessageText KpAlbumController::oversizedText(const QList<KpImagePtr>& pictures)
{
    KpMessageText list;
    for (const KpImagePtr& picture : pictures) {
        if (!picture)
            continue;
        const QSize size = picture->oversizedSize();
        // Each round puts the list so far in front of the next entry: after a.jpg and b.jpg it
        // reads break, a.jpg with its size, break, b.jpg with its size. The leading break puts the
        // first name below the introduction.
        list = KpMessageText::fill(QStringLiteral("%1<br><b>%2</b> (%3 x %4)"), list,
                                   QFileInfo(picture->getOriginalFileSystemFullpath()).fileName(),
                                   size.width(), size.height());
    }
    // Both languages need the same three markers, as one set of arguments fills either: %1 the
    // list, %2 the pixel limit in the default locale's notation, %3 the side limit.
    return KpMessageText::fill(
        KpTR::TRANSLATE(
               tr("<qt>These pictures are larger than this program can show, edit and order "
                  "(more than %2 pixels, or more than %3 pixels a side), and were not "
                  "added:%1<br><br>Please save them at a smaller size (for "
                  "example with a picture editing program) and add them again.</qt>"),
               tr("@<qt>Diese Bilder sind größer, als dieses Programm anzeigen, bearbeiten und "
                  "bestellen kann (mehr als %2 Pixel oder mehr als %3 Pixel an einer Seite), "
                  "und wurden nicht übernommen:%1<br><br>Bitte speichern Sie sie in einer "
                  "kleineren Größe (zum Beispiel mit einem Bildbearbeitungsprogramm) und fügen "
                  "Sie sie erneut hinzu.</qt>")),
        list, QLocale().toString(KpImageLoader::maxPixels), KpImageLoader::maxSide);
}

void KpAlbumController::showOversizedDialog(const QList<KpImagePtr>& pictures)
{
    if (pictures.isEmpty())
        return;
    KpMessageBox::msgBox(QMessageBox::Warning, oversizedTitle(), oversizedText(pictures),
                         QMessageBox::Ok, QMessageBox::Ok);
}

void KpAlbumController::showAlbumNotSavedDialog(const QString& albumName,
                                                KpAlbum::NotSaved consequence)
{
    QString what;
    // Without a default branch compilers can warn when a new consequence is added but gets no text
    // here; its box would end without saying what became of the change.
    switch (consequence) {
    case KpAlbum::NotSaved::ShownUntilQuit:
        what = KpTR::TRANSLATE(
            tr("The pictures shown stay in the album while the program runs, but the next start "
               "shows the album as it was last saved. Please free some disc space; the album is "
               "saved again with its next change."),
            tr("@Die angezeigten Bilder bleiben im Album, solange das Programm läuft; der nächste "
               "Start zeigt das Album aber so, wie es zuletzt gespeichert wurde. Bitte schaffen Sie "
               "Speicherplatz; das Album wird bei seiner nächsten Änderung erneut gespeichert."));
        break;
    case KpAlbum::NotSaved::NotRemoved:
        what = KpTR::TRANSLATE(
            tr("The pictures were not removed from the album. Please free some disc space and "
               "then remove them again."),
            tr("@Die Bilder wurden nicht aus dem Album entfernt. Bitte schaffen Sie Speicherplatz "
               "und entfernen Sie sie dann erneut."));
        break;
    case KpAlbum::NotSaved::NotRenamed:
        what = KpTR::TRANSLATE(
            tr("The album keeps its name. Please free some disc space and then rename it again."),
            tr("@Das Album behält seinen Namen. Bitte schaffen Sie Speicherplatz und benennen Sie "
               "es dann erneut um."));
        break;
    case KpAlbum::NotSaved::NotMade:
        what = KpTR::TRANSLATE(
            tr("The album was not created. Please free some disc space and then create it again."),
            tr("@Das Album wurde nicht angelegt. Bitte schaffen Sie Speicherplatz und legen Sie "
               "es dann erneut an."));
        break;
    }
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("Album not saved."), tr("@Album nicht gespeichert.")),
        KpMessageText::fill(
            KpTR::TRANSLATE(
                tr("<qt>The album <b>%1</b> could not be saved: there is not enough free disc "
                   "space in the data folder, or its file could not be written. %2</qt>"),
                tr("@<qt>Das Album <b>%1</b> konnte nicht gespeichert werden: Im "
                   "Datenverzeichnis ist nicht genug Speicherplatz frei, oder seine Datei konnte "
                   "nicht geschrieben werden. %2</qt>")),
            albumName, what),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpAlbumController::showNoRoomDialog(const QStringList& fileNames,
                                         const KpPLUGIN::KpMessageText& what)
{
    // Without a configuration object the folder is the parent of the image directory:
    // /data/images, for instance, gives /data.
    const QString folder = KpConfig::hasInstance()
        ? KpConfig::instance()->rootDirectory()
        : QFileInfo(KpImageSettings::imageDirectory()).absolutePath();
    QStringList shown;
    // Each name is escaped on its own before joining, because the joined text is passed on as rich
    // text: the line breaks between names must act as markup, while an ampersand in a file name
    // must not.
    for (const QString& name : fileNames)
        shown << KpMessageText::escaped(QDir::toNativeSeparators(name));
    // Exactly one name selects the singular wording; any other number, zero included, takes the
    // plural. Each wording uses %1 for the names, %2 for the folder and %3 for the caller's
    // sentence.
    const QString pattern = fileNames.size() == 1
        ? KpTR::TRANSLATE(
              tr("<qt>The picture<br><b>%1</b><br>could not be copied into the program's data "
                 "folder %2, because there is no free disc space left there.<br><br>%3<br><br>"
                 "Please free some disc space on that drive (for example by deleting files you "
                 "no longer need and emptying the waste basket), then add the pictures that "
                 "were left out again.</qt>"),
              tr("@<qt>Das Bild<br><b>%1</b><br>konnte nicht in den Datenordner %2 des Programms "
                 "kopiert werden, weil dort kein Speicherplatz mehr frei ist.<br><br>%3<br><br>"
                 "Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht "
                 "mehr benötigte Dateien löschen und den Papierkorb leeren), und fügen Sie die "
                 "ausgelassenen Bilder danach erneut hinzu.</qt>"))
        : KpTR::TRANSLATE(
              tr("<qt>The pictures<br><b>%1</b><br>could not be copied into the program's data "
                 "folder %2, because there is no free disc space left there.<br><br>%3<br><br>"
                 "Please free some disc space on that drive (for example by deleting files you "
                 "no longer need and emptying the waste basket), then add the pictures that "
                 "were left out again.</qt>"),
              tr("@<qt>Die Bilder<br><b>%1</b><br>konnten nicht in den Datenordner %2 des "
                 "Programms kopiert werden, weil dort kein Speicherplatz mehr frei ist.<br><br>"
                 "%3<br><br>Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie "
                 "nicht mehr benötigte Dateien löschen und den Papierkorb leeren), und fügen Sie "
                 "die ausgelassenen Bilder danach erneut hinzu.</qt>"));
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("No free disc space available."), tr("@Kein freier Speicherplatz vorhanden.")),
        KpMessageText::fill(pattern,
                            KpMessageText::rich(shown.join(QStringLiteral("<br>"))),
                            QDir::toNativeSeparators(QDir(folder).absolutePath()), what),
        QMessageBox::Ok, QMessageBox::Ok);
}

bool KpAlbumController::showWriteFailedDialog(const QString& fileName)
{
    if (ignoreWriteFailures)
        return true;
    // "No" is the default button, so confirming without a choice stops the operation rather than
    // continuing it.
    const int answer = KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("Copying failed."), tr("@Kopieren ist fehlgeschlagen.")),
        KpMessageText::fill(KpTR::TRANSLATE(
            tr("<qt>The file<br><b>%1</b><br>could not be read or copied. Note that there can't "
               "be two albums with the same name. Check if there is enough space left on your "
               "device. If you copy pictures from a CD or cardreader please check if its "
               "connected or inserted correctly.<br><b>Continue?</b> </qt>"),
            tr("@<qt>Die Datei<br><b>%1</b><br>konnte nicht gelesen oder kopiert werden. "
               "Beachten Sie, dass ein Album keine zwei Dateien mit gleichem Namen enthalten "
               "kann. Überprüfen Sie weiterhin, ob Ihre Festplatte voll ist.  Wenn Sie "
               "Bilder aus einem Wechselmedium (z.B. CD oder Kartenleser) übernehmen, "
               "überprüfen Sie bitte, ob das Medium eingelegt ist.<br><b>Vorgang "
               "fortsetzen?</b> </qt>")),
            fileName),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, QMessageBox::No);
    // "Yes" holds for this file only: the flag stays unset and the next failure asks again.
    if (answer == QMessageBox::Yes)
        return true;
    if (answer == QMessageBox::YesToAll) {
        // Stays set until closeProgress, openProgress or endWriteFailureAnswers clears it; an
        // operation that ends without one of them would silence the failures of the next.
        ignoreWriteFailures = true;
        return true;
    }
    // Reached for "No" and any other result. Deleting the dialog makes wasCancelled answer true,
    // and clearing the pointer keeps closeProgress from deleting it twice. An operation without a
    // dialog has only the false result to stop on.
    ignoreWriteFailures = false;
    delete progressDialog;
    progressDialog = nullptr;
    return false;
}
