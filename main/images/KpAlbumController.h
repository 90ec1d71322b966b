#ifndef KPALBUMCONTROLLER_H
#define KPALBUMCONTROLLER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "KpAlbum.h"
#include "KpImage.h"
#include "KpMessageText.h"

class QMenu;
class QProgressDialog;
class QPushButton;
class QWidget;
class KpAlbumComboBox;

// Creates, renames, deletes and selects user albums, checks album names, and owns the
// progress dialog and the copy-failure dialog of long album operations.  One per run.
class KpAlbumController : public QObject
{
    Q_OBJECT
public:
    // The controller, made on first use with that parent (null: the main window).
    static KpAlbumController* instance(QWidget* parent = nullptr);

    void setRightComboBox(KpAlbumComboBox* box);
    void setLeftComboBox(KpAlbumComboBox* box);
    KpAlbumComboBox* leftBox() const;
    KpAlbumComboBox* rightBox() const;
    void setMarkMove(QPushButton* button);
    QPushButton* markMove() const;
    void setEditMenu(QMenu* menu, int firstId, int secondId);

    // Whether a new album may bear the name; explains the refusal in a message box.  A name
    // is taken only when an album of exactly that name exists.
    bool checkAlbumName(const QString& name);
    // Creates the user album of that name holding these pictures; its file is written at once,
    // and the album is made only when that succeeds (else the customer is told).  Null for an
    // empty name, one that checkAlbumName refuses, and a file that cannot be written.
    KpAlbum* createUserAlbum(const QString& name, const QList<KpImagePtr>& pictures = {});

    // ---- long album operations -------------------------------------------------------------
    // A modal progress dialog with a cancel button (made by the UI factory when there is one).
    void openProgress(const QString& label, int maximum);
    // Sets the value and processes pending events, so that Cancel can be pressed.
    void setProgress(int value);
    // Deletes the dialog and forgets a "Yes to all" answer.
    void closeProgress();
    // True when the dialog was cancelled, and when there is no dialog.
    bool wasCancelled() const;
    // Asks whether to go on after a picture could not be copied; "No" ends the operation
    // (the dialog is deleted, so that wasCancelled answers true) and answers false.  After
    // "Yes to all" nothing more is shown until the operation ends (closeProgress, or
    // endWriteFailureAnswers for an operation without a progress dialog).
    bool showWriteFailedDialog(const QString& fileName);
    // Pictures could not be copied into the data folder because its disc is full: one box
    // names them and the folder, says what became of the operation's pictures (what,
    // from the caller: the shopping cart's or album's state) and what to do. The operation is
    // over; nothing is asked.
    // fileNames: every picture that did not fit, as the customer knows it.
    void showNoRoomDialog(const QStringList& fileNames, const KpPLUGIN::KpMessageText& what);
    // An album's file could not be written (a full disc): one box tells the customer so and
    // what became of the change (KpAlbum::saveOrTell).
    void showAlbumNotSavedDialog(const QString& albumName, KpAlbum::NotSaved consequence);
    // Tells the customer that these pictures are too large to be used (KpImage::
    // isOversizedImage), with their sizes, in one box; nothing when the list is empty.
    void showOversizedDialog(const QList<KpImagePtr>& pictures);
    // The title and text of that box.
    static QString oversizedTitle();
    static KpPLUGIN::KpMessageText oversizedText(const QList<KpImagePtr>& pictures);
    // Forgets a "Yes to all" answer: the operation it was given for has ended.
    void endWriteFailureAnswers() { ignoreWriteFailures = false; }
    QProgressDialog* progress() const { return progressDialog; }

public slots:
    void createAlbum();
    void deleteAlbum();
    void renameAlbum();
    void selectAlbum();
    void enableMarkGlobal(bool);
    void enableMark(bool enabled);

signals:
    void albumCreated(QString& name);
    void albumDeleted(QString& name);
    void albumRenamed(QString& oldName, QString& newName);

private:
    explicit KpAlbumController(QWidget* parent);
    // The parent of the controller's dialogs.
    QWidget* dialogParent() const;
    void warn(const KpPLUGIN::KpMessageText& text, const KpPLUGIN::KpMessageText& informative) const;

    QPointer<QWidget> parentWidget;
    QPointer<KpAlbumComboBox> rightComboBox;
    QPointer<KpAlbumComboBox> leftComboBox;
    QProgressDialog* progressDialog = nullptr;
    QPointer<QPushButton> markMoveButton;
    QPointer<QMenu> editMenu;
    int editMenuFirstId = -1;
    int editMenuSecondId = -1;
    bool ignoreWriteFailures = false;
    // The albums this controller created and still holds.
    QList<KpAlbum*> heldAlbums;
};

#endif
