// The album controller and the thumbnail views: album names, creating, renaming, deleting and
// selecting user albums, the album selectors, views over user albums, folders and file lists,
// drag data, drops, the copy-failure dialog and the slide-show timer.

#include "PanelsFixture.h"

#include "KpAlbum.h"
#include "KpAlbumComboBox.h"
#include "KpAlbumController.h"
#include "KpAlbumDir.h"
#include "KpAlbumFiles.h"
#include "KpAlbumWidget.h"
#include "KpConfig.h"
#include "KpDiashowTimer.h"
#include "KpFullDisc.h"
#include "KpImage.h"
#include "KpImageIconView.h"
#include "KpMessageBox.h"
#include "KpMoveIconAction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QInputDialog>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Answers the next input dialog with a text (or an item), or cancels it.  With an owner the
// answer is withdrawn when the owner goes, also when no dialog came.
void answerInputDialog(const QString& answer, bool accept = true, QObject* owner = nullptr)
{
    // A dialog blocks the call that opens it, so the answer has to be armed before that call. The
    // timer then ticks inside the dialog's own event loop and finds it as the active modal widget.
    // Without an owner the timer lives on until some input dialog appears.
    QTimer* poll = new QTimer(owner);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, accept]() {
        QInputDialog* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopping first keeps a later tick from answering a second dialog. The deletion is
        // deferred because this code still runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (!accept) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(answer);
        dialog->accept();
    });
    poll->start();
}

// Lists the texts in index order, so a comparison also checks the position of each entry.
QStringList entries(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

// An album's file lies directly in the album directory and bears the album's name without a
// suffix.
QString albumFile(const QString& name)
{
    return QDir(KpConfig::instance()->albumDirectory()).absoluteFilePath(name);
}

// A file that cannot be opened gives the same empty result as an empty file, so a caller that
// compares contents should first check that there are some.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty file is enough for an album to exist. The controller takes no part in this, so no
// signal is sent and a test has to fill the selectors itself.
void touchAlbum(const QString& name)
{
    PanelsEnvironment::writeFile(albumFile(name), QByteArray());
}

} // namespace

// Qt Test calls init and cleanup around each test function and, for the data-driven ones, around
// each row. Environment, selectors and recorded box texts are therefore new every time, while the
// controller is a singleton that outlives them and has to be connected and released with care.
class TestAlbumViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkAlbumName_data();
    void checkAlbumName();
    void createRenameDelete();
    void renameCornerCases();
    void placeholderCannotBeDeleted();
    void placeholderCannotBeRenamed_data();
    void placeholderCannotBeRenamed();
    void selectAlbumShowsItOnTheLeft();
    void selectorPlaceholder();
    void viewsShareUserAlbums();
    void foldersAndFileLists();
    void dragData();
    void acceptedStoreNames_data();
    void acceptedStoreNames();
    void dropOnTheAlbumPage();
    void viewsThatAreNoDropTargetRefuseDrags();
    void deleteSelectedPictures();
    void albumNotWrittenIsTold_data();
    void albumNotWrittenIsTold();
    void copyFailureDialog();
    void slideShowTimer();

private:
    // Gives the path without a trailing slash; the picture files in it are named p0.jpg, p1.jpg
    // and so on.
    QString makeFolder(int pictures, bool withText);

    // Made in init and deleted last in cleanup, since the paths used by the tests lie in its
    // temporary folder.
    PanelsEnvironment* env = nullptr;
    // The controller renames and deletes the current entry of the right selector, while
    // selectAlbum changes the left one.
    KpAlbumComboBox* right = nullptr;
    KpAlbumComboBox* left = nullptr;
    // Text and informative text of the boxes answered by the policy from init, in the order they
    // came; equal indexes belong to the same box.
    QStringList boxTexts;
    QStringList boxInformative;
};

void TestAlbumViews::init()
{
    // The environment comes first, because the album directory used in the next lines is taken
    // from the settings, which it has just moved into the temporary folder.
    env = new PanelsEnvironment();
    QDir(KpConfig::instance()->albumDirectory()).removeRecursively();
    QDir().mkpath(KpConfig::instance()->albumDirectory());
    right = new KpAlbumComboBox(false, nullptr, nullptr, "selectalbumbox_right");
    left = new KpAlbumComboBox(false, nullptr, nullptr, "selectalbumbox_left");
    KpAlbumController* controller = KpAlbumController::instance();
    // The controller keeps these pointers beyond the test, so cleanup has to set them to null
    // before the selectors are deleted.
    controller->setRightComboBox(right);
    controller->setLeftComboBox(left);
    boxTexts.clear();
    boxInformative.clear();
    // Stands in for the user: each box is recorded and answered with its Ok button, so a test can
    // go through a question without blocking. A test that needs another answer sets its own
    // policy.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxTexts << box->text();
        boxInformative << box->informativeText();
        return box->button(QMessageBox::Ok);
    });
}

// Qt Test calls this after a failed check too, so it must cope with a test that stopped halfway,
// for example with a progress display still open. The controller lets go of the selectors before
// they are deleted, and the environment goes last.
void TestAlbumViews::cleanup()
{
    KpAlbumController* controller = KpAlbumController::instance();
    controller->setRightComboBox(nullptr);
    controller->setLeftComboBox(nullptr);
    controller->closeProgress();
    delete right;
    delete left;
    right = left = nullptr;
    delete env;
    env = nullptr;
}

QString TestAlbumViews::makeFolder(int pictures, bool withText)
{
    // The number grows over the whole run, so two calls do not share a folder even within one
    // test: the first gives pictures1, the second pictures2.
    static int counter = 0;
    const QString folder = env->base() + QStringLiteral("/pictures%1").arg(++counter);
    QDir().mkpath(folder + QStringLiteral("/sub"));
    // The red part is 40 times the index, which gives 0, 40 and 80 for three pictures and makes
    // each differ from the others. Index 6 gives 240; from index 7 on the value would leave the
    // range of a colour.
    for (int i = 0; i < pictures; ++i)
        PanelsEnvironment::writeJpeg(folder + QStringLiteral("/p%1.jpg").arg(i), QSize(32, 24),
                                     QColor(40 * i, 90, 200));
    if (withText)
        PanelsEnvironment::writeFile(folder + QStringLiteral("/notes.txt"), "not a picture");
    // Pictures in a subfolder are not taken by a drop.
    PanelsEnvironment::writeJpeg(folder + QStringLiteral("/sub/deep.jpg"), QSize(8, 8), Qt::red);
    return folder;
}

// Each row gives a name, whether it is accepted, and the informative text expected with a refusal.
// A star stands for any text that is not empty, used where only the refusal matters.
void TestAlbumViews::checkAlbumName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("informative");

    const QString taken = QStringLiteral("Select a different name.");
    const QString other = QStringLiteral("Please use a different name for the album.");
    // The name is just the beginning of "Holiday 2009", so this row shows that whole names are
    // compared.
    QTest::newRow("part of an existing name") << "Holiday" << true << QString();
    QTest::newRow("existing album file") << "Holiday 2009" << false << taken;
    // "Summer" is put into the selector but has no file, so this row shows that the entries of the
    // right selector count as taken too.
    QTest::newRow("entry of the album page's selector") << "Summer" << false << taken;
    QTest::newRow("other letter case") << "summer" << true << QString();
    // This row and the next lie on both sides of the limit: 30 characters pass, 31 are refused.
    QTest::newRow("30 characters") << QString(30, QLatin1Char('x')) << true << QString();
    QTest::newRow("31 characters") << QString(31, QLatin1Char('x')) << false
                                   << "Up to 30 characters are allowed. Choose a shorter name.";
    QTest::newRow("placeholder") << "No album selected" << false << other;
    QTest::newRow("parent folder") << "../evil" << false << QString("*");
    QTest::newRow("subfolder") << "a/b" << false << QString("*");
    QTest::newRow("backslash") << "a\\b" << false << QString("*");
    QTest::newRow("hidden file") << ".hidden" << false << QString("*");
    QTest::newRow("control character") << "tab\there" << false << QString("*");
}

void TestAlbumViews::checkAlbumName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, informative);

    // Only "Holiday 2009" gets a file, whereas the selector holds both names; that keeps the two
    // reasons for a taken name apart.
    touchAlbum(QStringLiteral("Holiday 2009"));
    right->addItems({QStringLiteral("Holiday 2009"), QStringLiteral("Summer")});
    QCOMPARE(KpAlbumController::instance()->checkAlbumName(name), accepted);
    if (accepted) {
        // An accepted name has to pass silently, so not a single box may have been recorded.
        QVERIFY(boxTexts.isEmpty());
        return;
    }
    // A refusal is told exactly once, even if a name breaks more than one rule.
    QCOMPARE(boxTexts.size(), 1);
    if (informative == QLatin1String("*"))
        QVERIFY(!boxInformative.first().isEmpty());
    else
        QCOMPARE(boxInformative.first(), informative);
    // Only a name that is taken is quoted in the main text, so the other refusals are not compared
    // here.
    if (informative == QLatin1String("Select a different name."))
        QCOMPARE(boxTexts.first(), QStringLiteral("Album name \"%1\" already exists.").arg(name));
}

// Follows one album through its life. The selector goes from "Old" to "Old, Trip", then "Old,
// Journey", and back to "Old", with files and signals checked at each step.
void TestAlbumViews::createRenameDelete()
{
    KpAlbumController* controller = KpAlbumController::instance();
    // Wired as the album page wires its selector.
    connect(controller, &KpAlbumController::albumCreated, right, &KpAlbumComboBox::insertNewAlbum);
    connect(controller, &KpAlbumController::albumDeleted, right, &KpAlbumComboBox::albumDeleted);
    connect(controller, &KpAlbumController::albumRenamed, right, &KpAlbumComboBox::renameEntry);
    // Leading the selector's own signal back to setThisItem makes a newly created album the
    // current entry, and that entry is what the rename and the delete further down work on.
    connect(right, &KpAlbumComboBox::possibleChangeOnNewAlbum, right, &KpAlbumComboBox::setThisItem);
    QStringList created;
    QStringList renamed;
    QStringList deleted;
    // The lambdas write into local lists, but the controller outlives this function. As context
    // object the guard ends their connections, and being declared after the lists it is destroyed
    // before them.
    QObject guard;
    connect(controller, &KpAlbumController::albumCreated, &guard, [&created](QString& n) { created << n; });
    connect(controller, &KpAlbumController::albumRenamed, &guard,
            [&renamed](QString& o, QString& n) { renamed << o + QLatin1String(">") + n; });
    connect(controller, &KpAlbumController::albumDeleted, &guard, [&deleted](QString& n) { deleted << n; });
    QSignalSpy enable(right, &KpAlbumComboBox::enableDeleteAlbum);

    // The album needs both its file and its entry, because touchAlbum does not tell the selector.
    touchAlbum(QStringLiteral("Old"));
    right->addItem(QStringLiteral("Old"));

    answerInputDialog(QStringLiteral("Trip"));
    controller->createAlbum();
    QCOMPARE(created, QStringList{"Trip"});
    // Creation shows in four places: the signal, the file, the album list and the selector, where
    // the new name is appended and made current.
    QVERIFY(QFile::exists(albumFile("Trip")));
    QVERIFY(KpAlbum::getAlbums().contains("Trip"));
    QCOMPARE(entries(*right), (QStringList{"Old", "Trip"}));
    QCOMPARE(right->currentText(), QStringLiteral("Trip"));

    // A refused name creates nothing.
    QVERIFY(!controller->createUserAlbum(QStringLiteral("Trip")));
    // An empty name is refused as well as a taken one, and the count stays at the one creation
    // from above.
    QVERIFY(!controller->createUserAlbum(QString()));
    QCOMPARE(created.count(), 1);

    // The dialog's answer is the new name; the old one is the selector's current entry, "Trip".
    answerInputDialog(QStringLiteral("Journey"));
    controller->renameAlbum();
    QCOMPARE(renamed, QStringList{"Trip>Journey"});
    QVERIFY(QFile::exists(albumFile("Journey")));
    QVERIFY(!QFile::exists(albumFile("Trip")));
    // The entry is renamed in place: "Journey" stands at index 1, where "Trip" was.
    QCOMPARE(entries(*right), (QStringList{"Old", "Journey"}));

    // The policy from init answers the question with Ok, so the deletion goes ahead.
    controller->deleteAlbum();
    QCOMPARE(boxTexts.last(), QStringLiteral("Do you really want to delete the album \"Journey\"?"));
    QCOMPARE(deleted, QStringList{"Journey"});
    QVERIFY(!QFile::exists(albumFile("Journey")));
    QCOMPARE(entries(*right), QStringList{"Old"});
    // With the current entry gone, the selector falls back to the one that is left.
    QCOMPARE(right->currentIndex(), 0);
    // With a single entry left, the last value sent by enableDeleteAlbum is false.
    QCOMPARE(enable.last().at(0).toBool(), false);

    // Cancel keeps the album.
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Cancel);
    controller->deleteAlbum();
    // The one deletion counted is still that of "Journey".
    QCOMPARE(deleted.size(), 1);
    QVERIFY(QFile::exists(albumFile("Old")));
}

// Each case changes or keeps the same counter: one rename is announced at first, and the count has
// to stay at one through the empty, the cancelled and the refused attempt.
void TestAlbumViews::renameCornerCases()
{
    KpAlbumController* controller = KpAlbumController::instance();
    QStringList renamed;
    QObject guard;
    connect(controller, &KpAlbumController::albumRenamed, &guard,
            [&renamed](QString& o, QString& n) { renamed << o + QLatin1String(">") + n; });
    touchAlbum(QStringLiteral("Same"));
    right->addItem(QStringLiteral("Same"));

    // The same name writes the album again and tells so.
    QFile::remove(albumFile("Same"));
    answerInputDialog(QStringLiteral("Same"));
    controller->renameAlbum();
    QCOMPARE(renamed, QStringList{"Same>Same"});
    // The file was removed before the rename, so finding it here proves that it was written anew.
    QVERIFY(QFile::exists(albumFile("Same")));

    // An empty answer and a cancelled dialog change nothing.
    answerInputDialog(QString());
    controller->renameAlbum();
    // The second argument makes the helper reject the dialog, so the text "Other" is not used at
    // all.
    answerInputDialog(QStringLiteral("Other"), false);
    controller->renameAlbum();
    QCOMPARE(renamed.size(), 1);
    QVERIFY(QFile::exists(albumFile("Same")));

    // A name that is taken is refused with a message.
    touchAlbum(QStringLiteral("Taken"));
    // "Taken" exists as a file only and has no entry in the selector; the file alone is enough to
    // refuse the name.
    answerInputDialog(QStringLiteral("Taken"));
    controller->renameAlbum();
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(boxTexts.last(), QStringLiteral("Album name \"Taken\" already exists."));
}

void TestAlbumViews::placeholderCannotBeDeleted()
{
    // On an empty selector the placeholder becomes the current entry, which is the one deleteAlbum
    // works on.
    right->addHelptext();
    QCOMPARE(right->currentText(), QStringLiteral("No album selected"));
    int deleted = 0;
    QObject guard;
    connect(KpAlbumController::instance(), &KpAlbumController::albumDeleted, &guard,
            [&deleted](QString&) { ++deleted; });
    KpAlbumController::instance()->deleteAlbum();
    QCOMPARE(deleted, 0);
    // Comparing the whole list also shows that the usual question before a deletion was not asked.
    QCOMPARE(boxTexts, QStringList{"Delete Album."});
    QCOMPARE(boxInformative.first(),
             QStringLiteral("It´s not possible to delete the album \"No album selected\"."));
}

// Two states without a real album: the placeholder as current entry, and a selector with no entry
// at all, whose empty current text shows up as "" in the message.
void TestAlbumViews::placeholderCannotBeRenamed_data()
{
    QTest::addColumn<bool>("withPlaceholder");
    QTest::addColumn<QString>("informative");

    QTest::newRow("placeholder") << true
                                 << "It´s not possible to rename the album \"No album selected\".";
    QTest::newRow("empty selector") << false << "It´s not possible to rename the album \"\".";
}

// "No album selected" names no album: renaming it is refused like deleting it, and no album
// comes out of it.
void TestAlbumViews::placeholderCannotBeRenamed()
{
    QFETCH(bool, withPlaceholder);
    QFETCH(QString, informative);
    if (withPlaceholder)
        right->addHelptext();
    // Taken before the attempt, so that an album made under any name would show as a difference,
    // not just one called "Ghost".
    const QStringList before = KpAlbum::getAlbums();
    int renamed = 0;
    QObject guard;
    connect(KpAlbumController::instance(), &KpAlbumController::albumRenamed, &guard,
            [&renamed](QString&, QString&) { ++renamed; });
    // No dialog is expected here, so the armed answer would stay waiting and could answer a dialog
    // of a later test. With the guard as owner it ends with this function.
    answerInputDialog(QStringLiteral("Ghost"), true, &guard);
    KpAlbumController::instance()->renameAlbum();
    QCOMPARE(renamed, 0);
    QVERIFY(!QFile::exists(albumFile("Ghost")));
    QCOMPARE(KpAlbum::getAlbums(), before);
    // The refusal is the only box, and a rename that got as far as the dialog would have been
    // caught by the checks above.
    QCOMPARE(boxTexts, QStringList{"Rename album."});
    QCOMPARE(boxInformative, QStringList{informative});
}

void TestAlbumViews::selectAlbumShowsItOnTheLeft()
{
    touchAlbum(QStringLiteral("First"));
    touchAlbum(QStringLiteral("Second"));
    KpImageIconView view;
    left->addItems(KpAlbum::getAlbums());
    // The placeholder is added after the real names, so there is something that the choice has to
    // remove.
    left->addHelptext();
    // The view learns of the choice only through the selector. QComboBox itself sends
    // textActivated for a user's choice and not for an index set by code, so the checks on the
    // view also show that the selector announces this one.
    connect(left, &QComboBox::textActivated, &view, &KpImageIconView::setAlbum);

    answerInputDialog(QStringLiteral("Second"));
    KpAlbumController::instance()->selectAlbum();
    // A negative index means that there is no such entry: choosing a real album takes the
    // placeholder away.
    QVERIFY(left->indexOfEntry(QStringLiteral("No album selected")) < 0);
    QCOMPARE(left->currentText(), QStringLiteral("Second"));
    QVERIFY(view.album());
    QCOMPARE(view.album()->name(), QStringLiteral("Second"));
}

// Runs one selector of its own through the placeholder's rules, without the controller. The count
// goes from 2 to 3 when the placeholder comes and back to 2 when a real album is chosen.
void TestAlbumViews::selectorPlaceholder()
{
    KpAlbumComboBox box(false, nullptr);
    box.addItems({QStringLiteral("A"), QStringLiteral("B")});
    QSignalSpy activated(&box, &QComboBox::textActivated);

    // The placeholder is selected without announcing a choice.
    box.addHelptext(QString());
    // An empty text adds no placeholder, a file path does. KpImageIconView::albumChanged carries
    // the same kinds of text: empty for a user album or a folder, the first path for a file list.
    QCOMPARE(box.count(), 2);
    box.addHelptext(QStringLiteral("/some/file.jpg"));
    QCOMPARE(box.currentText(), QStringLiteral("No album selected"));
    QCOMPARE(activated.count(), 0);
    // A second request leaves the count at 3, so the placeholder is not added twice.
    box.addHelptext();
    QCOMPARE(box.count(), 3);

    // Choosing a real entry removes the placeholder and, unlike adding it, is announced, exactly
    // once.
    box.setThisItem(QStringLiteral("B"));
    QCOMPARE(entries(box), (QStringList{"A", "B"}));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("B"));

    // Entries are found by their whole text.
    box.setThisItem(QStringLiteral("b"));
    // The lower-case "b" matches no entry, so the selection stays where it was.
    QCOMPARE(box.currentText(), QStringLiteral("B"));
    QString oldName = QStringLiteral("A");
    QString newName = QStringLiteral("AA");
    box.renameEntry(oldName, newName);
    QCOMPARE(entries(box), (QStringList{"AA", "B"}));
}

// Views that show the same user album share one object, which lives as long as at least one view
// holds it. The test counts the holders from 2 to 1 and then lets the last one go.
void TestAlbumViews::viewsShareUserAlbums()
{
    touchAlbum(QStringLiteral("Shared"));
    // Made on the heap, so that it can be deleted in the middle of the test while the second view
    // lives on.
    auto* first = new KpImageIconView();
    KpImageIconView second;
    QSignalSpy announced(first, &KpImageIconView::albumChanged);
    first->setAlbum(QStringLiteral("Shared"));
    second.setAlbum(QStringLiteral("Shared"));
    // Setting the album a view already shows must not count as another holder; otherwise the count
    // below would be 3 and the album would outlive its views.
    second.setAlbum(QStringLiteral("Shared"));
    // A QPointer turns null when its object is deleted, which is how the end of the album is seen
    // at the bottom.
    QPointer<KpAlbum> album = qobject_cast<KpAlbum*>(first->album());
    QVERIFY(album);
    QCOMPARE(second.album(), album.data());
    QCOMPARE(KpAlbum::holders(album), 2);
    // A user album announces an empty text.
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), QString());

    // Moving on to a folder makes the second view give up its hold, while the first keeps the
    // album alive.
    second.setDirectory(env->base());
    QCOMPARE(KpAlbum::holders(album), 1);
    delete first;
    QVERIFY(!album);
}

void TestAlbumViews::foldersAndFileLists()
{
    // The folder also holds a text file and a subfolder with a picture, so the three rows expected
    // later show that both are left out.
    const QString folder = makeFolder(3, true);
    KpImageIconView view;
    QProgressBar bar;
    QWidget copyAll;
    view.setProgressBar(&bar);
    view.setCopyAllButton(&copyAll);
    QSignalSpy announced(&view, &KpImageIconView::albumChanged);

    view.setIconSizes(80);
    QCOMPARE(view.iconSizes(), 80);
    QCOMPARE(view.iconSize(), QSize(80, 80));
    // A grid cell is 5 wider and 25 higher than the thumbnail: 80 gives 85 by 105.
    QCOMPARE(view.gridSize(), QSize(85, 105));

    view.setDirectory(folder);
    QVERIFY(qobject_cast<KpAlbumDir*>(view.album()));
    QCOMPARE(announced.last().at(0).toString(), QString());
    // The rows may arrive after setDirectory has returned, so the check lets the event loop run
    // until they are there or the time is up.
    QTRY_COMPARE(view.album()->rowCount(), 3);
    QTRY_VERIFY(copyAll.isEnabled());
    QVERIFY(bar.isHidden());
    QCOMPARE(view.album()->data(view.album()->index(0), Qt::DisplayRole).isValid(), true);

    // A folder takes no pictures: added files make a file list.
    QPointer<KpAlbumAbstract> folderAlbum = view.album();
    const QStringList files{folder + "/p0.jpg", folder + "/p2.jpg"};
    view.addFiles(files);
    // The folder's album is deleted when the file list takes its place, so a pointer kept from
    // before must not be used.
    QVERIFY(!folderAlbum);
    QVERIFY(qobject_cast<KpAlbumFiles*>(view.album()));
    // A file list announces the path of its first file, where the folder announced an empty text.
    QCOMPARE(announced.last().at(0).toString(), files.first());
    QTRY_COMPARE(view.album()->rowCount(), 2);
    // A file list takes more.
    view.addFiles(QStringList{folder + "/p1.jpg"});
    // The third file goes into the list that is there, as the last row, so the next check looks at
    // row 2.
    QTRY_COMPARE(view.album()->rowCount(), 3);
    QCOMPARE(view.album()->data(2, KpAlbumAbstract::SourcePathRole).toString(),
             QFileInfo(folder + "/p1.jpg").canonicalFilePath());
}

void TestAlbumViews::dragData()
{
    const QString folder = makeFolder(3, false);
    KpImageIconView view;
    view.setModel(new KpAlbumFiles(QStringList{folder + "/p0.jpg", folder + "/p1.jpg", folder + "/p2.jpg"}));
    QTRY_COMPARE(view.album()->rowCount(), 3);
    QVERIFY(view.dragEnabled());

    // Row 2 is selected before row 0 on purpose: the names come back in the order of selection and
    // not of the rows, as the check on the first name shows.
    view.selectionModel()->select(view.album()->index(2), QItemSelectionModel::Select);
    view.selectionModel()->select(view.album()->index(0), QItemSelectionModel::Select);
    const QStringList names = view.getSelectedItems();
    QCOMPARE(names.size(), 2);
    for (const QString& name : names)
        QVERIFY2(KpImage::isStoreName(name), qPrintable(name));
    QCOMPARE(names.first(), view.album()->data(2, KpAlbumAbstract::InternalNameRole).toString());

    // What a drag of these thumbnails carries: file addresses and the store names.
    std::unique_ptr<QMimeData> data(view.album()->mimeData(view.selectionModel()->selectedIndexes()));
    QCOMPARE(data->urls().size(), 2);
    // The address leads to the original file, here p2.jpg, in its canonical form, since the
    // temporary folder itself may be reached through a link.
    QCOMPARE(data->urls().first().toLocalFile(), QFileInfo(folder + "/p2.jpg").canonicalFilePath());
    // The store names are joined with single spaces, so a name with a space in it could not be
    // told apart from two names.
    QCOMPARE(QString::fromUtf8(data->data("KpImageDrag")), names.join(QLatin1Char(' ')));
    // Reading the data back with the view as source gives the same names in the same order, which
    // ties the writing and the reading side of a drag together.
    QCOMPARE(KpImageIconView::acceptedStoreNames(data.get(), &view), names);

    // The move action hands the selected thumbnails on.
    KpMoveIconAction* move = KpMoveIconAction::instance(&view);
    QSignalSpy dropped(move, &KpMoveIconAction::dropped);
    move->trigger();
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.at(0).at(0).toStringList(), names);
}

// Names are taken only if the drag comes from a thumbnail view and each name has the form of a
// store name. The refused rows break one of these rules at a time.
void TestAlbumViews::acceptedStoreNames_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<int>("source");   // 0 none, 1 a thumbnail view, 2 another widget
    QTest::addColumn<bool>("accepted");

    QTest::newRow("store names from a view") << "00000001.jpg 00000002_1_2_30_40.jpeg" << 1 << true;
    QTest::newRow("from outside the program") << "00000001.jpg" << 0 << false;
    QTest::newRow("from another widget") << "00000001.jpg" << 2 << false;
    // The first name is well formed, yet the result has to be empty: one bad name voids the whole
    // list.
    QTest::newRow("a path") << "00000001.jpg ../../etc/passwd" << 1 << false;
    QTest::newRow("absolute path") << "/home/user/00000001.jpg" << 1 << false;
    // Seven digits where the accepted names have eight.
    QTest::newRow("too few digits") << "0000001.jpg" << 1 << false;
    QTest::newRow("no suffix dot") << "00000001jpg" << 1 << false;
    QTest::newRow("nothing") << "" << 1 << false;
}

void TestAlbumViews::acceptedStoreNames()
{
    QFETCH(QString, names);
    QFETCH(int, source);
    QFETCH(bool, accepted);

    KpImageIconView view;
    QWidget other;
    QMimeData data;
    // The file address is there in each row and must have no influence on which store names are
    // taken.
    data.setUrls({QUrl::fromLocalFile(env->base() + "/x.jpg")});
    data.setData("KpImageDrag", names.toUtf8());
    // The number in the row becomes the drag's source object; null stands for a drag that began in
    // another program.
    const QObject* from = source == 1 ? static_cast<QObject*>(&view)
                        : source == 2 ? static_cast<QObject*>(&other)
                                      : nullptr;
    // A warning is expected only where the form of a name is the reason. Qt Test fails the row if
    // an announced message does not come, so the rows with a wrong source or without names must
    // not announce one.
    if (!accepted && source == 1 && !names.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a store name"));
    const QStringList result = KpImageIconView::acceptedStoreNames(&data, from);
    if (accepted)
        QCOMPARE(result, names.split(QLatin1Char(' ')));
    else
        QVERIFY(result.isEmpty());
}

// Drops a whole folder on the page and follows it into the album: three pictures arrive, the text
// file causes one question, and the album's file ends up with three lines.
void TestAlbumViews::dropOnTheAlbumPage()
{
    const QString folder = makeFolder(3, true);
    KpAlbumWidget page(nullptr, "Albumverwaltung");
    // The second argument makes the view a drop target; with false it would refuse drags.
    auto* view = new KpImageIconView(&page, true);
    page.setIconView(view);
    QCOMPARE(page.target(), view);
    touchAlbum(QStringLiteral("Drops"));
    view->setAlbum(QStringLiteral("Drops"));
    page.show();

    // The text file cannot become a picture: the copy-failure question is answered with Yes.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxTexts << box->text();
        return box->button(QMessageBox::Yes);
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    // Store names without a thumbnail view as source are not taken.
    data.setData("KpImageDrag", QByteArray("../../elsewhere.jpg"));
    // The events are sent by hand, first the entering and then the drop, as in a real drag, where
    // a widget that refuses the first does not get the second.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(view->album()->rowCount(), 3);
    // Exactly one box, for notes.txt. The odd store name dropped along with the folder leads to
    // none.
    QCOMPARE(boxTexts.size(), 1);
    // The album file lists the three pictures.
    QFile file(albumFile("Drops"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each picture takes one line that ends in a line break, so counting the breaks counts the
    // pictures.
    QCOMPARE(file.readAll().count('\n'), 3);
}

void TestAlbumViews::viewsThatAreNoDropTargetRefuseDrags()
{
    const QString folder = makeFolder(1, false);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder + "/p0.jpg")});
    QMimeData text;
    text.setText(QStringLiteral("hello"));

    // Source and target differ in the flag given here and get the same file data, so the flag
    // alone decides between refusing and accepting.
    KpImageIconView source(nullptr, false);
    source.setModel(new KpAlbumFiles());
    QVERIFY(!source.acceptDrops());
    QDragEnterEvent fromOutside(QPoint(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // An item view gets its drag events through its viewport, so they are sent there and not to
    // the view itself.
    QApplication::sendEvent(source.viewport(), &fromOutside);
    QVERIFY(!fromOutside.isAccepted());

    KpImageIconView target(nullptr, true);
    target.setModel(new KpAlbumFiles());
    QDragEnterEvent noUrls(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target.viewport(), &noUrls);
    // Being a drop target is not enough: data without file addresses is refused as well.
    QVERIFY(!noUrls.isAccepted());
    QDragEnterEvent withUrls(QPoint(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target.viewport(), &withUrls);
    QVERIFY(withUrls.isAccepted());
}

void TestAlbumViews::deleteSelectedPictures()
{
    const QString folder = makeFolder(3, false);
    KpImageIconView view;
    QSignalSpy selection(&view, &KpImageIconView::hasSelection);
    view.setModel(new KpAlbumFiles(QStringList{folder + "/p0.jpg", folder + "/p1.jpg", folder + "/p2.jpg"}));
    QTRY_COMPARE(view.album()->rowCount(), 3);
    // The name of row 0 is kept to show later that the deletion took row 1 and not its neighbour.
    const QString kept = view.album()->data(0, KpAlbumAbstract::InternalNameRole).toString();

    // Nothing selected: no question.
    view.deleteItem();
    // With nothing selected the call returns without a question, and the recorded list stays
    // empty.
    QVERIFY(boxTexts.isEmpty());

    view.selectionModel()->select(view.album()->index(1), QItemSelectionModel::Select);
    QCOMPARE(selection.last().at(0).toBool(), true);
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Cancel);
    view.deleteItem();
    // Cancel leaves all three rows, and the selection too, since the next call deletes without
    // selecting again.
    QCOMPARE(view.album()->rowCount(), 3);

    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    view.deleteItem();
    QCOMPARE(view.album()->rowCount(), 2);
    QCOMPARE(view.album()->data(0, KpAlbumAbstract::InternalNameRole).toString(), kept);
    // Only the entry leaves the album; the picture's own file stays on the disc.
    QVERIFY(QFile::exists(folder + "/p1.jpg"));

    view.KpselectAll();
    // After the deletion two of the three rows are left, so selecting all gives two names.
    QCOMPARE(view.getSelectedItems().size(), 2);
    view.KpdeselectAll();
    QCOMPARE(selection.last().at(0).toBool(), false);
}

// The word ALBUM is a marker: the test puts the name of the row's own album in its place, because
// that name is known only when the row runs. The last row names its album directly, since that one
// is about to be created.
void TestAlbumViews::albumNotWrittenIsTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("question"); // a box the action asks before, or empty
    QTest::addColumn<QString>("told");     // the informative text of the one box

    const QString cannot = QStringLiteral(
        "<qt>The album <b>%1</b> could not be saved: there is not enough free disc space in the "
        "data folder, or its file could not be written. %2</qt>");
    // The only action that asks before it acts, so this row expects two boxes and the others one.
    QTest::newRow("remove pictures")
        << "remove" << "Do you really want to remove the selected picture(s)?"
        << cannot.arg("ALBUM", "The pictures were not removed from the album. Please free some "
                              "disc space and then remove them again.");
    QTest::newRow("rename")
        << "rename" << QString()
        << cannot.arg("ALBUM", "The album keeps its name. Please free some disc space and then "
                              "rename it again.");
    QTest::newRow("rename to the same name")
        << "same name" << QString()
        << cannot.arg("ALBUM", "The album keeps its name. Please free some disc space and then "
                              "rename it again.");
    QTest::newRow("new album with pictures (an order kept as album)")
        << "create" << QString()
        << cannot.arg("Kept", "The album was not created. Please free some disc space and then "
                              "create it again.");
}

// Every change of a user album whose file the disc does not take is told in one box, the file
// keeps what it held, and the album shows what its file holds: a customer never finds removed
// pictures back, or an album gone, at the next start without having been told.
void TestAlbumViews::albumNotWrittenIsTold()
{
    QFETCH(QString, action);
    QFETCH(QString, question);
    QFETCH(QString, told);
    KpAlbumController* controller = KpAlbumController::instance();
    // The selector follows renames as on the album page, so a rename announced by mistake would
    // also show in its entries.
    connect(controller, &KpAlbumController::albumRenamed, right, &KpAlbumComboBox::renameEntry);
    QStringList changed;
    QObject guard;
    connect(controller, &KpAlbumController::albumRenamed, &guard,
            [&changed](QString& o, QString& n) { changed << o + QLatin1String(">") + n; });
    connect(controller, &KpAlbumController::albumCreated, &guard,
            [&changed](QString& n) { changed << n; });

    // An album of its own for each row: the controller keeps holding the albums it made.
    static int rows = 0;
    // The rows use "Trip 1", "Trip 2" and so on, since a second album of the same name could meet
    // the one the controller still holds.
    const QString trip = QStringLiteral("Trip %1").arg(++rows);
    told.replace(QLatin1String("ALBUM"), trip);
    const QString folder = makeFolder(3, false);
    const QStringList paths{folder + "/p0.jpg", folder + "/p1.jpg", folder + "/p2.jpg"};
    QVERIFY(controller->createUserAlbum(trip));
    right->addItem(trip);
    KpImageIconView view;
    view.setAlbum(trip);
    view.album()->addImages(paths);
    QCOMPARE(view.album()->rowCount(), 3);
    const QByteArray before = fileBytes(albumFile(trip));
    // Makes sure that the saved bytes are those of a filled album; two unreadable files would
    // compare equal later on.
    QCOMPARE(before.count('\n'), 3);
    // What the preparation recorded is dropped here, so the lists checked below hold only what the
    // failing action caused.
    changed.clear();
    boxTexts.clear();
    boxInformative.clear();

    // A failed check inside the lambda leaves only the lambda and not the test, so the state is
    // checked again after it.
    QVERIFY(KpTestSupport::onAFullDisc(10, [&] {
        if (action == "remove") {
            view.selectionModel()->select(view.album()->index(1), QItemSelectionModel::Select);
            // Ok from init's policy confirms the question, so that the removal gets as far as
            // writing the file.
            view.deleteItem();
        } else if (action == "create") {
            QList<KpImagePtr> pictures;
            for (int row = 0; row < 3; ++row)
                pictures << view.album()->imageAt(row);
            QVERIFY(!controller->createUserAlbum(QStringLiteral("Kept"), pictures));
        } else {
            // For the "same name" row the album's present name is typed in again, which still
            // writes the file and can therefore fail too.
            answerInputDialog(action == "rename" ? QStringLiteral("Journey") : trip, true, &guard);
            controller->renameAlbum();
        }
    }));

    QStringList boxes{QStringLiteral("Album not saved.")};
    if (!question.isEmpty())
        boxes.prepend(question);
    QCOMPARE(boxTexts, boxes);
    // The last box is the one to compare, as the row that asks first has recorded the question's
    // text before it.
    QCOMPARE(boxInformative.last(), told);
    // Nothing claims what the disc did not take.
    QCOMPARE(changed, QStringList());
    // The old contents must be there byte for byte: a failed write may not leave a shortened or
    // empty file.
    QCOMPARE(fileBytes(albumFile(trip)), before);
    QCOMPARE(view.album()->rowCount(), 3);
    QCOMPARE(entries(*right), QStringList{trip});
    // Hidden files are listed as well, so that neither a half-written helper file nor the album
    // "Kept" can remain unnoticed.
    QCOMPARE(QDir(KpConfig::instance()->albumDirectory()).entryList(QDir::Files | QDir::Hidden),
             QStringList{trip});

    // With room again the same change goes through.
    if (action == "remove") {
        // Nothing is selected again here. The picture is still selected after the failure, as the
        // message promises that it can simply be removed again.
        view.deleteItem();
        QCOMPARE(view.album()->rowCount(), 2);
        QCOMPARE(fileBytes(albumFile(trip)).count('\n'), 2);
    }
}

// Shows how long an answer holds: "Yes to all" covers the rest of one operation, from openProgress
// to closeProgress, and is forgotten by the next.
void TestAlbumViews::copyFailureDialog()
{
    KpAlbumController* controller = KpAlbumController::instance();
    int asked = 0;
    // The policy holds this variable by reference, so the answer can be changed halfway without
    // setting a new policy.
    QMessageBox::StandardButton answer = QMessageBox::YesToAll;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&asked, &answer](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        ++asked;
        return box->button(answer);
    });

    controller->openProgress(QStringLiteral("Copy pictures"), 10);
    controller->showWriteFailedDialog(QStringLiteral("/a.jpg"));
    controller->showWriteFailedDialog(QStringLiteral("/b.jpg"));
    // Two files failed but only one question came, because the first answer covers the second
    // file.
    QCOMPARE(asked, 1);
    QVERIFY(!controller->wasCancelled());
    controller->closeProgress();
    // Without an open operation wasCancelled gives true, so a loop that checks it also ends when
    // the progress is closed.
    QVERIFY(controller->wasCancelled());

    // The next operation asks again; No ends it.
    controller->openProgress(QStringLiteral("Copy pictures"), 10);
    answer = QMessageBox::No;
    controller->showWriteFailedDialog(QStringLiteral("/c.jpg"));
    // The count moves from 1 to 2: the new operation has asked again.
    QCOMPARE(asked, 2);
    QVERIFY(controller->wasCancelled());
}

void TestAlbumViews::slideShowTimer()
{
    KpDiashowTimer timer(5, nullptr, "diashowtimer");
    // The constructor takes seconds while the interval is kept in milliseconds, so 5 becomes 5000.
    QCOMPARE(timer.stepInterval(), 5000);
    QCOMPARE(timer.objectName(), QStringLiteral("diashowtimer"));
    // Resetting a timer that is not running must not start it; only resume does.
    timer.resetIfActive();
    QVERIFY(!timer.isActive());
    timer.resume();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 5000);
    // The timer fires again and again, one step of the show after another, without being
    // restarted.
    QVERIFY(!timer.isSingleShot());
    timer.stop();
    QVERIFY(!timer.isActive());

    // The other constructor takes the parent first and the seconds second; 3 gives 3000.
    KpDiashowTimer other(nullptr, 3);
    QCOMPARE(other.stepInterval(), 3000);
}

// Makes a main function with a QApplication, which the widgets and the environment's factory need.
// The moc output is included below because the test class is declared in a source file and not in
// a header.
QTEST_MAIN(TestAlbumViews)
#include "tst_albumviews.moc"
