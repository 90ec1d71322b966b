// The dialogs around the cart, run offscreen with scripted answers: save, open and delete
// saved carts, the album proposal of the classic wizard, the duplicate-picture dialog and the
// batch that adds pictures.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <memory>

#include "CartTestSupport.h"
#include "KpAbstractOrder.h"
#include "KpAlbum.h"
#include "KpAlbumController.h"
#include "KpAlbumDir.h"
#include "KpConfig.h"
#include "KpDaltaFactory.h"
#include "KpFullDisc.h"
#include "KpImage.h"
#include "KpImageConflictDialog.h"
#include "KpImageSettings.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderController.h"
#include "KpOrderItem.h"
#include "KpOutsideNames.h"
#include "KpProductList.h"
#include "KpSaveOrderController.h"
#include "KpTR.h"

using namespace CartTest;

namespace {

// Scripted input dialogs: each call takes the next answer (empty answer: cancelled) and
// records what the dialog offered.
struct InputScript
{
    QStringList answers;
    QStringList offered;

    void install()
    {
        KpOrderController::setTextInput([this](QWidget*, const QString&, const QString&,
                                                const QString& text, bool* ok) {
            offered << text;
            return next(ok);
        });
        KpOrderController::setItemInput([this](QWidget*, const QString&, const QString&,
                                                const QStringList& items, int, bool* ok) {
            QStringList sorted = items;
            sorted.sort();
            offered << sorted.join(',');
            return next(ok);
        });
    }
    QString next(bool* ok)
    {
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        *ok = !answer.isEmpty();
        return answer;
    }
};

struct ConflictAnswers
{
    QList<int> offered; // the number of conflicts each dialog showed
    QString button;     // "add", "skip", "cancel" or "close"
    bool forAll = false;
    bool dontAsk = false;

    void install()
    {
        KpImageConflictDialog::setAnswerPolicy([this](KpImageConflictDialog* dialog) {
            offered << dialog->checkForAllBox()->text().section(' ', 4, 4).toInt();
            dialog->checkForAllBox()->setChecked(forAll);
            dialog->askAgainBox()->setChecked(dontAsk);
            if (button == "add")
                return dialog->addButton();
            if (button == "skip")
                return dialog->dontAddButton();
            if (button == "cancel")
                return dialog->cancelButton();
            return static_cast<QPushButton*>(nullptr);
        });
    }
};

} // namespace

class TestCartDialogs : public QObject
{
    Q_OBJECT

private:
    KpOrder* cart = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    InputScript input;

    QStringList savedNames() const
    {
        std::unique_ptr<QStringList> names(KpAbstractOrder::getOrders());
        names->sort();
        return *names;
    }

private slots:
    void initTestCase() { initEnvironment(); }

    void init()
    {
        useConfig(QString());
        cart = freshWatchedCart(tester);
        input = InputScript();
        input.install();
        KpOrderController::resetLastName();
        KpConfig::instance()->setWarnSimpleOrderDoubleImage(true);
        KpConfig::instance()->setAddSimpleOrderDoubleImage(false);
        answerBoxes(QMessageBox::Ok);
    }

    void cleanup()
    {
        tester.reset();
        KpImageConflictDialog::setAnswerPolicy({});
    }

    void saveRefusesNamesAndAsksAgain()
    {
        addLine(cart, "101");
        input.answers = { KpAbstractOrder::currentOrderName(), "a:b", "x/y", "Holiday" };
        KpOrderController controller;
        QVERIFY(controller.save());
        QCOMPARE(input.offered,
                 (QStringList{ "", KpAbstractOrder::currentOrderName(), "a:b", "x/y" }));
        QCOMPARE(boxTexts().size(), 3);
        QVERIFY(boxTexts().at(0).contains("Please select a different name"));
        QVERIFY(boxTexts().at(1).contains("Invalid characters in order name."));
        QCOMPARE(savedNames(), QStringList{ "Holiday" });
        QVERIFY(!cart->needsSaveFlag());
    }

    // The current cart's name in the other language is no name for a saved cart either: a
    // start in that language would take it for its current cart.
    void saveRefusesTheCurrentCartNameOfEveryLanguage()
    {
        addLine(cart, "101");
        input.answers = { "Aktueller Warenkorb", "Current shopping cart", "Holiday" };
        KpOrderController controller;
        QVERIFY(controller.save());
        QCOMPARE(boxTexts().size(), 2);
        QVERIFY(boxTexts().at(0).contains("Please select a different name"));
        QVERIFY(boxTexts().at(1).contains("Please select a different name"));
        QCOMPARE(savedNames(), QStringList{ "Holiday" });
    }

    void saveAsksBeforeOverwriting()
    {
        addLine(cart, "101");
        QVERIFY(cart->save("Holiday"));
        addLine(cart, "201");
        answerBoxes(QMessageBox::Cancel);
        input.answers = { "Holiday", "" };
        KpOrderController controller;
        QVERIFY(!controller.save());
        QCOMPARE(input.offered, (QStringList{ "", "Holiday" }));
        QCOMPARE(fileLines(QDir(orderFolder()).filePath("Holiday")).size(), 2);

        answerBoxesWithText("Overwrite");
        input.answers = { "Holiday" };
        QVERIFY(controller.save());
        QCOMPARE(fileLines(QDir(orderFolder()).filePath("Holiday")).size(), 3);
        QVERIFY(boxTexts().last().contains("An order with the name \"Holiday\" already exists."));
    }

    // "Save Order As..." on a full disc: the box names the cause, the data folder and what to do
    // after the order's own sentence; the cart is unchanged, and the next try offers the name
    // typed and saves.
    void saveOnAFullDiscSaysWhyAndKeepsTheName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::newRow("English")
            << "en"
            << "An error has occured while saving the order.|<qt>Can´t save order.<br><br>There is not enough "
               "free disc space in the data folder %1, or the order's file could not be written there. The "
               "shopping cart is unchanged. Please free some disc space on that drive (for example by deleting "
               "files you no longer need and emptying the waste basket), then save the order again: the name "
               "you typed is offered again.</qt>";
        QTest::newRow("German")
            << "de"
            << "Beim Speichern des Auftrags ist ein Fehler aufgetreten.|<qt>Auftrag kann nicht gespeichert "
               "werden.<br><br>Im Datenverzeichnis %1 ist nicht genug Speicherplatz frei, oder die Datei des "
               "Auftrags konnte dort nicht geschrieben werden. Der Warenkorb ist unverändert. Bitte schaffen "
               "Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr benötigte Dateien löschen und "
               "den Papierkorb leeren), und speichern Sie den Auftrag dann erneut: Der eingegebene Name wird "
               "wieder angeboten.</qt>";
    }

    void saveOnAFullDiscSaysWhyAndKeepsTheName()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        KpTR::setSourceLanguage(language);
        auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        addLine(cart, "101");
        addLine(cart, "201");
        boxTexts().clear();
        input.answers = { "Holiday" };
        KpOrderController controller;
        bool saved = true;
        QVERIFY(KpTestSupport::onAFullDisc(10, [&] { saved = controller.save(); }));
        QVERIFY(!saved);
        QCOMPARE(boxTexts(),
                 QStringList{ box.arg(QDir::toNativeSeparators(
                     QDir(KpConfig::instance()->rootDirectory()).canonicalPath())) });
        QVERIFY(!QFileInfo::exists(QDir(orderFolder()).filePath("Holiday")));
        QCOMPARE(cart->rowCount(), 2);

        // Room again: the name typed is offered, and the order is saved.
        input.answers = { "Holiday" };
        QVERIFY(controller.save());
        QCOMPARE(input.offered, (QStringList{ "", "Holiday" }));
        QCOMPARE(fileLines(QDir(orderFolder()).filePath("Holiday")).size(), 3);
        QCOMPARE(boxTexts().size(), 1);
    }

    void openWithoutSavedCarts()
    {
        KpOrderController controller;
        QVERIFY(!controller.load());
        QVERIFY(input.offered.isEmpty());
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(boxTexts().first().contains("No saved orders available."));
    }

    void open_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("add") << "Add" << QStringList{ "201", "101", "102" };
        QTest::newRow("replace") << "Replace" << QStringList{ "101", "102" };
        QTest::newRow("cancel") << "Cancel" << QStringList{ "201" };
    }

    void open()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        addLine(cart, "101");
        addLine(cart, "102");
        QVERIFY(cart->save("Saved"));
        cart->removeAllOrderItems(true);

        // An empty cart takes the saved one without a question.
        input.answers = { "Saved" };
        KpOrderController controller;
        QVERIFY(controller.load());
        QCOMPARE(cart->rowCount(), 2);
        QVERIFY(boxTexts().isEmpty());

        cart->removeAllOrderItems(true);
        addLine(cart, "201");
        answerBoxesWithText(button);
        input.answers = { "Saved" };
        controller.load();
        QStringList ids;
        for (const KpOrderItem* item : cart->orderItems())
            ids << item->productID();
        QCOMPARE(ids, expected);
        QVERIFY(boxTexts().last().contains("Add order to current shopping cart or replace it?"));
    }

    void deleteSavedCart()
    {
        QVERIFY(cart->save("One"));
        QVERIFY(cart->save("Two"));
        input.answers = { "One" };
        KpOrderController controller;
        controller.remove();
        QCOMPARE(input.offered, QStringList{ "One,Two" });
        QCOMPARE(savedNames(), QStringList{ "Two" });
        input.answers = { "Gone" };
        controller.remove();
        QVERIFY(boxTexts().last().contains("Can´t delete order."));
    }

    void albumProposalSkipsNamesInUse()
    {
        QWidget screen;
        QCheckBox* box = new QCheckBox(&screen);
        box->setObjectName("SaveOrderAsAlbum_SaveIt");
        QLineEdit* edit = new QLineEdit(&screen);
        edit->setObjectName("SaveOrderAsAlbum_NameEdit");
        KpSaveOrderController* controller =
            new KpSaveOrderController(&screen, "SaveOrderAsAlbum_Controller");
        QCOMPARE(screen.findChild<KpSaveOrderController*>("SaveOrderAsAlbum_Controller"), controller);

        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        const QString first = "Order from " + today;
        const QString second = "Order 2 from " + today;
        const QString third = "Order 3 from " + today;
        KpAlbum::remove(first); // left by an earlier run
        box->setChecked(true);
        controller->setDefaultState();
        QCOMPARE(edit->text(), first);
        QVERIFY(!box->isChecked());
        QVERIFY(!edit->isEnabled());

        const QString albums = KpConfig::instance()->albumDirectory();
        writeFile(QDir(albums).filePath(first), QByteArray());
        writeFile(QDir(albums).filePath(second), QByteArray());
        controller->setDefaultName();
        QCOMPARE(edit->text(), third);
        QFile::remove(QDir(albums).filePath(first));
        QFile::remove(QDir(albums).filePath(second));
    }

    // The proposal is an album name the album rules take, whatever the locale writes dates
    // like; kept as an album, the album is made under that name.
    void albumProposalPassesTheAlbumRules_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("proposal");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QTest::newRow("C") << "C" << "en" << "Order from " + today;
        QTest::newRow("en_US") << "en_US" << "en" << "Order from " + today;
        QTest::newRow("en_GB") << "en_GB" << "en" << "Order from " + today;
        QTest::newRow("fr_FR") << "fr_FR" << "en" << "Order from " + today;
        QTest::newRow("de_DE, German") << "de_DE" << "de" << "Bestellung vom " + today;
        QTest::newRow("ja_JP") << "ja_JP" << "en" << "Order from " + today;
    }

    void albumProposalPassesTheAlbumRules()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, proposal);
        KpAlbum::remove(proposal); // left by an earlier run
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        KpTR::setSourceLanguage(language);
        QWidget screen;
        QCheckBox* box = new QCheckBox(&screen);
        box->setObjectName("SaveOrderAsAlbum_SaveIt");
        QLineEdit* edit = new QLineEdit(&screen);
        edit->setObjectName("SaveOrderAsAlbum_NameEdit");
        KpSaveOrderController controller(&screen, "SaveOrderAsAlbum_Controller");
        controller.setDefaultState();
        const QString name = edit->text();
        KpTR::setSourceLanguage("en");
        QLocale::setDefault(before);

        addLine(cart, "101", 1, "proposal.jpg");
        box->setChecked(true);
        boxTexts().clear();
        controller.handleNext();
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join("\n")));
        const QDir albums(KpConfig::instance()->albumDirectory());
        QVERIFY(QFile::exists(albums.filePath(name)));
        const QStringList lines = fileLines(albums.filePath(name));
        KpAlbum::remove(name);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last().left(8), cart->orderItems().at(0)->image()->getInternalName().left(8));
        // The date in the ISO form, the same in every locale.
        QCOMPARE(name, proposal);
    }

    void albumOfTheOrderPictures()
    {
        addLine(cart, "101", 1, "album1.jpg");
        addLine(cart, "102", 1, "album2.jpg");
        cart->duplicateItem(0);
        QWidget screen;
        QCheckBox* box = new QCheckBox(&screen);
        box->setObjectName("SaveOrderAsAlbum_SaveIt");
        QLineEdit* edit = new QLineEdit(&screen);
        edit->setObjectName("SaveOrderAsAlbum_NameEdit");
        KpSaveOrderController controller(&screen, "SaveOrderAsAlbum_Controller");

        edit->setText("Not kept");
        controller.handleNext(); // box unchecked: no album
        const QDir albums(KpConfig::instance()->albumDirectory());
        QVERIFY(!QFile::exists(albums.filePath("Not kept")));

        // The album is made by the album controller, which tells the album views.
        QStringList created;
        QObject context;
        connect(KpAlbumController::instance(), &KpAlbumController::albumCreated, &context,
                [&created](QString& name) { created << name; });
        box->setChecked(true);
        edit->setText("Kept order");
        controller.handleNext();
        const QStringList lines = fileLines(albums.filePath("Kept order"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).left(8), cart->orderItems().at(0)->image()->getInternalName().left(8));
        QCOMPARE(created, QStringList{"Kept order"});

        // A name the album controller refuses is explained; nothing else happens.
        boxTexts().clear();
        controller.handleNext(); // the name is taken now
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().first().startsWith("Album name \"Kept order\" already exists."),
                 qPrintable(boxTexts().first()));
        QCOMPARE(fileLines(albums.filePath("Kept order")), lines);

        edit->setText("../escape");
        controller.handleNext(); // refused by the album rules
        QVERIFY(!QFile::exists(albums.absoluteFilePath("../escape")));
        QCOMPARE(created, QStringList{"Kept order"});
        QFile::remove(albums.filePath("Kept order"));
    }

    void conflictDialogStoresTheDecision_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("warn");
        QTest::newRow("add") << "add" << false << false << true << true;
        QTest::newRow("don't add, don't ask") << "skip" << true << true << false << false;
        QTest::newRow("cancel, don't ask") << "cancel" << true << true << true << true;
        QTest::newRow("closed") << "close" << true << false << false << true;
    }

    void conflictDialogStoresTheDecision()
    {
        QFETCH(QString, button);
        QFETCH(bool, dontAsk);
        QFETCH(bool, before);
        QFETCH(bool, add);
        QFETCH(bool, warn);
        KpConfig::instance()->setAddSimpleOrderDoubleImage(before);
        ConflictAnswers answers;
        answers.button = button;
        answers.dontAsk = dontAsk;
        answers.install();
        KpImageConflictDialog dialog(QPixmap(), QPixmap(), 3);
        QVERIFY(dialog.checkForAllBox()->text().contains("Same for the next 3 conflicts"));
        dialog.exec();
        QCOMPARE(dialog.acceptPressed, button == "add");
        QCOMPARE(dialog.notAcceptPressed, button == "skip");
        QCOMPARE(dialog.cancelPressed, button == "cancel");
        QCOMPARE(KpConfig::instance()->addSimpleOrderDoubleImage(), add);
        QCOMPARE(KpConfig::instance()->warnSimpleOrderDoubleImage(), warn);
    }

    // Pictures already in the cart: asked once each, the count of further conflicts falls by one.
    void duplicatesAreAskedOneByOne()
    {
        const QStringList files = { picturePath("d1.jpg"), picturePath("d2.jpg"), picturePath("d3.jpg") };
        cart->addFiles(files, true, nullptr);
        QCOMPARE(cart->rowCount(), 3);

        ConflictAnswers answers;
        answers.button = "add";
        answers.install();
        cart->addFiles(files, true, nullptr);
        // Three conflicts in all: the first box offers the same for the next two.
        QCOMPARE(answers.offered, (QList<int>{ 2, 1, 0 }));
        QCOMPARE(cart->rowCount(), 6);
    }

    // The same files opened a second time become new pictures of a file list; adding them
    // (as "Add all" does, by their store names) asks for each, the first time and every time.
    void filesOpenedAgainAreRecognised_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("add") << "add" << 4;
        QTest::newRow("don't add") << "skip" << 2;
    }

    void filesOpenedAgainAreRecognised()
    {
        QFETCH(QString, button);
        QFETCH(int, rowsAfter);
        const QStringList files = { picturePath("r1.jpg"), picturePath("r2.jpg") };
        cart->addFiles(files, true, nullptr);
        QCOMPARE(cart->rowCount(), 2);

        ConflictAnswers answers;
        answers.button = button;
        answers.install();
        for (int pass = 1; pass <= 2; ++pass) {
            QStringList listed;
            for (const QString& file : files) {
                const QFileInfo info(file);
                KpImagePtr again = KpImage::newImage(info.absolutePath(), info.fileName());
                QVERIFY(again);
                listed << again->getInternalName();
            }
            answers.offered.clear();
            const int before = cart->rowCount();
            cart->addFiles(listed);
            QCOMPARE(answers.offered, (QList<int>{ 1, 0 }));
            QCOMPARE(cart->rowCount(), before + (rowsAfter - 2));
        }
    }

    // "Don't add" for the next conflicts leaves the duplicates out and adds the new pictures.
    void dontAddForAllSkipsOnlyDuplicates()
    {
        const QStringList old = { picturePath("e1.jpg"), picturePath("e2.jpg") };
        cart->addFiles(old, true, nullptr);
        ConflictAnswers answers;
        answers.button = "skip";
        answers.forAll = true;
        answers.install();
        cart->addFiles({ old.at(0), picturePath("e3.jpg"), old.at(1), picturePath("e4.jpg") },
                       true, nullptr);
        QCOMPARE(answers.offered.size(), 1);
        QCOMPARE(cart->rowCount(), 4);
        QCOMPARE(fileLines(currentCartPath()).size(), 5);
    }

    void cancelStopsTheBatch()
    {
        const QStringList old = { picturePath("f1.jpg") };
        cart->addFiles(old, true, nullptr);
        ConflictAnswers answers;
        answers.button = "cancel";
        answers.install();
        cart->addFiles({ picturePath("f2.jpg"), old.at(0), picturePath("f3.jpg") }, true, nullptr);
        QCOMPARE(cart->rowCount(), 2);
    }

    // After a restart the pictures of a folder already in the cart are registered again, in
    // the order they happen to be read (here not the order of their names).  "Add all" asks
    // about each one; every answer holds for the picture its box shows.
    void answersHoldForThePictureTheBoxShows_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("registered one by one") << false;
        QTest::newRow("folder read by the album") << true;
    }

    void answersHoldForThePictureTheBoxShows()
    {
        QFETCH(bool, threaded);
        const QString folder = KpTestSupport::scratchPath(QStringLiteral("answers-%1").arg(threaded));
        QDir().mkpath(folder);
        // Five pictures, each of its own colour; the larger ones are read more slowly.
        const QList<QColor> colours = { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta };
        const QList<QSize> sizes = { QSize(2400, 1600), QSize(60, 40), QSize(1800, 1200), QSize(90, 60),
                                     QSize(1200, 800) };
        QStringList paths;
        for (int i = 0; i < colours.size(); ++i) {
            QImage image(sizes.at(i), QImage::Format_RGB32);
            image.fill(colours.at(i));
            const QString path = QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(image.save(path, "JPEG", 95));
            paths << path;
        }
        // The folder as a list of store pictures in name order, registered in another order.
        const auto registered = [&](const QList<int>& order) {
            QMap<int, QString> names;
            for (int i : order) {
                const QFileInfo info(paths.at(i));
                names.insert(i, KpImage::newImage(info.absolutePath(), info.fileName())->getInternalName());
            }
            return names.values();
        };
        std::unique_ptr<KpAlbumDir> album;
        const auto folderNames = [&](const QList<int>& order) {
            if (!threaded)
                return registered(order);
            album.reset(new KpAlbumDir(folder));
            QSignalSpy finished(album.get(), &KpAlbumAbstract::finished);
            if (album->isAdding())
                finished.wait(10000);
            QStringList names;
            for (int row = 0; row < album->rowCount(); ++row)
                names << album->data(row, KpAlbumAbstract::InternalNameRole).toString();
            return names;
        };
        const auto colourOf = [](const QPixmap& pixmap) {
            const QImage image = pixmap.toImage();
            return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
        };
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
        };
        const auto whichColour = [&](const QColor& c) {
            for (int i = 0; i < colours.size(); ++i)
                if (near(c, colours.at(i)))
                    return i;
            return -1;
        };

        cart->addFiles(folderNames({ 3, 0, 4, 1, 2 }));
        QCOMPARE(cart->rowCount(), 5);

        // The program ends and starts again: the cart is read back, the folder opened anew.
        album.reset();
        tester.reset();
        cart = KpTestSupport::freshCart(false);
        KpImage::resetStore();
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), 5);
        const QStringList listed = folderNames({ 2, 4, 0, 3, 1 });
        QCOMPARE(listed.size(), 5);

        // The second box: "Add"; every other box: "Don't add".
        QList<int> shown;
        KpImageConflictDialog::setAnswerPolicy([&](KpImageConflictDialog* dialog) {
            QList<int> pictures;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                const QPixmap pixmap = label->pixmap();
                if (!pixmap.isNull())
                    pictures << whichColour(colourOf(pixmap));
            }
            shown << (pictures.size() == 2 && pictures.at(0) == pictures.at(1) ? pictures.at(0) : -2);
            return shown.size() == 2 ? dialog->addButton() : dialog->dontAddButton();
        });
        cart->addFiles(listed);
        // One box per picture, in the order of the list (name order), each showing its picture.
        QCOMPARE(shown, (QList<int>{ 0, 1, 2, 3, 4 }));
        QCOMPARE(cart->rowCount(), 6);
        const KpImagePtr added = cart->image(5);
        QVERIFY(added);
        QImage* full = added->loadImage(nullptr, nullptr);
        QVERIFY(full);
        const int addedColour = whichColour(QColor(full->pixel(full->width() / 2, full->height() / 2)));
        delete full;
        QCOMPARE(addedColour, 1);
        QCOMPARE(whichColour(colourOf(added->getThumbnailAsPixmap())), 1);
    }

    void withoutConflictDialogEveryDuplicateIsAdded()
    {
        useConfig("<show_conflict_image_dialog>false</show_conflict_image_dialog>");
        const QStringList files = { picturePath("g1.jpg"), picturePath("g2.jpg") };
        cart->addFiles(files, true, nullptr);
        ConflictAnswers answers;
        answers.button = "skip";
        answers.install();
        cart->addFiles(files, true, nullptr);
        QVERIFY(answers.offered.isEmpty());
        QCOMPARE(cart->rowCount(), 4);
    }

    // A picture from the file system that cannot be copied into the store (the store folder
    // cannot be written) gets the same write-failed box as a store picture; the batch goes on.
    void filePictureThatCannotBeCopiedIsReported()
    {
        const QStringList files = { picturePath("w1.jpg"), picturePath("w2.jpg") };
        const QString store = KpImageSettings::imageDirectory();
        QVERIFY(QDir().rename(store, store + ".aside"));
        writeFile(store, "blocked");
        boxTexts().clear();
        answerBoxes(QMessageBox::Yes);
        cart->addFiles(files, true, nullptr);
        QFile::remove(store);
        QVERIFY(QDir().rename(store + ".aside", store));
        QCOMPARE(cart->rowCount(), 0);
        QCOMPARE(boxTexts().size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(boxTexts().at(i).startsWith("Copying failed.|<qt>The file<br><b>" + files.at(i) + "</b><br>could "
                                                 "not be read or copied."),
                     qPrintable(boxTexts().at(i)));
        }
        // With the folder back the same pictures are added.
        cart->addFiles(files, true, nullptr);
        QCOMPARE(cart->rowCount(), 2);
    }

    void writeFailureAnswersHoldForTheirBatch_data()
    {
        QTest::addColumn<QList<int>>("batches");   // pictures per batch, one batch after the other
        QTest::addColumn<QList<int>>("answers");   // the answer to each "Copying failed." box in turn
        QTest::addColumn<QList<int>>("boxes");     // boxes shown per batch
        QTest::newRow("Yes to all in a small batch, then another batch")
            << QList<int>{ 3, 2 } << QList<int>{ QMessageBox::YesToAll, QMessageBox::Yes, QMessageBox::Yes }
            << QList<int>{ 1, 2 };
        QTest::newRow("Yes to all in a large batch, then another batch")
            << QList<int>{ 6, 2 } << QList<int>{ QMessageBox::YesToAll, QMessageBox::Yes, QMessageBox::Yes }
            << QList<int>{ 1, 2 };
        QTest::newRow("No stops a small batch")
            << QList<int>{ 3, 3 } << QList<int>{ QMessageBox::No, QMessageBox::Yes, QMessageBox::No }
            << QList<int>{ 1, 2 };
        QTest::newRow("No stops a large batch")
            << QList<int>{ 6, 1 } << QList<int>{ QMessageBox::No, QMessageBox::Yes } << QList<int>{ 1, 1 };
    }
    // Pictures that cannot be copied into the store (its folder is blocked): "Yes to all" spares
    // the rest of its own batch the question, not the batches after it; "No" ends its batch
    // whatever its size.
    void writeFailureAnswersHoldForTheirBatch()
    {
        QFETCH(QList<int>, batches);
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, boxes);
        const QString store = KpImageSettings::imageDirectory();
        QVERIFY(QDir().rename(store, store + ".aside"));
        writeFile(store, "blocked");
        auto restore = qScopeGuard([&store] {
            QFile::remove(store);
            QDir().rename(store + ".aside", store);
        });
        boxTexts().clear();
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&answers](KpPLUGIN::KpMessageBox* box) {
            boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
            const int answer = answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
            return box->button(QMessageBox::StandardButton(answer));
        });
        static int serial = 0;
        QList<int> shown;
        for (int size : batches) {
            QStringList files;
            for (int i = 0; i < size; ++i)
                files << picturePath(QStringLiteral("copyfail%1.jpg").arg(++serial));
            const int before = boxTexts().size();
            cart->addFiles(files, true, nullptr);
            shown << int(boxTexts().size() - before);
        }
        QCOMPARE(shown, boxes);
        for (const QString& text : boxTexts())
            QVERIFY2(text.startsWith("Copying failed.|"), qPrintable(text));
        QCOMPARE(cart->rowCount(), 0);
    }

    // A product of another product line is refused for that reason, before any picture is
    // tried: not as a product the other lines exclude, nor as a copy that failed.
    void productOfAnotherLineIsRefusedAsSuch()
    {
        QString text = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
        const int start = text.indexOf("<productID>201</productID>");
        text.insert(text.indexOf("</product>", start), "<productLine>classic</productLine>");
        useCatalogue(text);
        KpConfig::instance()->setProductLine("retro");
        auto restore = qScopeGuard([] {
            KpConfig::instance()->setProductLine(QString());
            useCatalogue();
        });
        cart = freshWatchedCart(tester);
        boxTexts().clear();
        cart->addFiles({ picturePath("line1.jpg"), picturePath("line2.jpg") }, true,
                       KpProductList::productList()->findProductByID("201"));
        QCOMPARE(cart->rowCount(), 0);
        QCOMPARE(boxTexts(), QStringList{ "Invalid Product.|<qt>The product \"Poster\" does not belong to the "
                                          "product line \"retro\" and cannot be put into the shopping cart.</qt>" });
    }

    // The product's name (from the lab's price list) and the product line stand in that box as
    // they are: put in once, never taken as markup.
    void productOfAnotherLineIsNamedAsItStands_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("line");
        QTest::newRow("markup") << "<b>fett" << "retro";
        QTest::newRow("%1 in the product") << "Poster %1" << "retro";
        QTest::newRow("%2 and markup in both") << "Tom & <b>%2" << "<i>retro</i> & %1";
        QTest::newRow("entity") << "Tom &amp; Jerry" << "a < b";
    }

    void productOfAnotherLineIsNamedAsItStands()
    {
        QFETCH(QString, product);
        QFETCH(QString, line);
        QString text = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
        const int start = text.indexOf("<productID>201</productID>");
        text.insert(text.indexOf("</product>", start), "<productLine>classic</productLine>");
        text.replace(text.indexOf("<description>Poster</description>", start),
                     int(qstrlen("<description>Poster</description>")),
                     "<description>" + product.toHtmlEscaped() + "</description>");
        useCatalogue(text);
        KpConfig::instance()->setProductLine(line);
        QStringList seen;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&seen](KpPLUGIN::KpMessageBox* box) {
            seen << KpTestSupport::shownText(box, false) + QLatin1Char('|') + KpTestSupport::shownText(box, true);
            return box->button(QMessageBox::Ok);
        });
        auto restore = qScopeGuard([] {
            KpPLUGIN::KpMessageBox::setAnswerPolicy({});
            KpConfig::instance()->setProductLine(QString());
            useCatalogue();
        });
        cart = freshWatchedCart(tester);
        cart->addFiles({ picturePath("line1.jpg") }, true, KpProductList::productList()->findProductByID("201"));
        QCOMPARE(cart->rowCount(), 0);
        QCOMPARE(seen, QStringList{ "Invalid Product.|The product \"" + product
                                    + "\" does not belong to the product line \"" + line
                                    + "\" and cannot be put into the shopping cart." });
    }

    void brokenPictureIsReportedAndSkipped()
    {
        const QString broken = QDir(QFileInfo(picturePath("h1.jpg")).absolutePath()).filePath("broken.jpg");
        writeFile(broken, "no picture at all");
        cart->addFiles({ picturePath("h1.jpg"), broken, picturePath("h2.jpg") }, true, nullptr);
        QCOMPARE(cart->rowCount(), 2);
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(boxTexts().first().contains("The file is damaged or no valid image."));
    }

    void progressOnlyForMoreThanFivePictures_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("progress");
        QTest::newRow("five") << 5 << false;
        QTest::newRow("six") << 6 << true;
    }

    void progressOnlyForMoreThanFivePictures()
    {
        QFETCH(int, count);
        QFETCH(bool, progress);
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << picturePath(QStringLiteral("p%1_%2.jpg").arg(count).arg(i));
        QList<bool> shown;
        connect(cart, &KpOrder::orderImageAdded, this,
                [&shown]() { shown << (KpAlbumController::instance()->progress() != nullptr); });
        cart->addFiles(files, true, nullptr);
        QCOMPARE(cart->rowCount(), count);
        QCOMPARE(shown.size(), count);
        QCOMPARE(shown.first(), progress);
        QVERIFY(!KpAlbumController::instance()->progress());
        // One write of the current-cart file for the batch holds every line.
        QCOMPARE(fileLines(currentCartPath()).size(), count + 1);
    }

    void addedPicturesGetACentredCrop()
    {
        cart->addFiles({ picturePath("c1.jpg", 400, 200) }, true, nullptr);
        QCOMPARE(cart->rowCount(), 1);
        const KpOrderItem* item = cart->orderItems().first();
        QCOMPARE(item->amount(), 1);
        QVERIFY(item->cropIsSet());
        QCOMPARE(item->cropRect().height(), 200);
        QCOMPARE(item->cropRect().width(), 300);
        QCOMPARE(item->cropRect().left(), 50);
    }

    void fullDiscIsToldInOneBox_data()
    {
        QTest::addColumn<QString>("road");    // "cart": every way pictures go into the shopping cart
                                              // (add, folder, drop, order prints); "album": import
        QTest::addColumn<int>("linesBefore"); // lines in the shopping cart before
        QTest::addColumn<int>("fitting");     // small pictures first, which the disc still takes
        QTest::addColumn<int>("tooLarge");    // pictures after them, which it does not take
        QTest::addColumn<bool>("largeFirst"); // the pictures it does not take come first
        QTest::addColumn<int>("limit");       // the bytes a file may have on the full disc
        QTest::addColumn<bool>("listSaved");  // the shopping cart's or album's file is written
        QTest::addColumn<QString>("what");    // what the box says became of the pictures
        const QString cartUnchanged = "No picture was added; the shopping cart is unchanged.";
        const QString twoInCart = "Added to the shopping cart: 2 picture(s). Not added: 4 picture(s).";
        QTest::newRow("cart, one picture") << "cart" << 0 << 0 << 1 << false << 4000 << true << cartUnchanged;
        QTest::newRow("cart, add all of six") << "cart" << 0 << 0 << 6 << false << 4000 << true << cartUnchanged;
        QTest::newRow("cart, two fit") << "cart" << 0 << 2 << 4 << false << 4000 << true << twoInCart;
        // Add all: only the first picture does not fit; the others are added all the same.
        QTest::newRow("cart, only the first does not fit")
            << "cart" << 0 << 5 << 1 << true << 4000 << true
            << "Added to the shopping cart: 5 picture(s). Not added: 1 picture(s).";
        QTest::newRow("cart, two fit, the cart's file does not")
            << "cart" << 20 << 2 << 4 << false << 1000 << false
            << twoInCart + " The shopping cart could not be saved either: the lines shown stay in it "
                           "while the program runs, but the next start finds it as it was last saved. "
                           "It is saved again with its next change and when the program ends.";
        QTest::newRow("album, none fits") << "album" << 0 << 0 << 6 << false << 4000 << true
                                          << "No picture was added; the album is unchanged.";
        QTest::newRow("album, two fit") << "album" << 0 << 2 << 4 << false << 4000 << true
                                        << "Added to the album: 2 picture(s). Not added: 4 picture(s).";
        QTest::newRow("album, only the first does not fit")
            << "album" << 0 << 5 << 1 << true << 4000 << true
            << "Added to the album: 5 picture(s). Not added: 1 picture(s).";
    }
    // One full disc, one box: pictures that do not fit on the data folder's disc are left out,
    // the others are added, and one box at the end says so, names every picture left out, says what became of the pictures and of
    // the shopping cart or album, and what to do. Neither the general "Copying failed." question
    // nor the shopping cart's own "not saved" box follows; a cart that did not change is not
    // written at all.
    void fullDiscIsToldInOneBox()
    {
        QFETCH(QString, road);
        QFETCH(int, linesBefore);
        QFETCH(int, fitting);
        QFETCH(int, tooLarge);
        QFETCH(bool, largeFirst);
        QFETCH(int, limit);
        QFETCH(bool, listSaved);
        QFETCH(QString, what);
        static int serial = 0;
        ++serial;
        for (int i = 0; i < linesBefore; ++i)
            addLine(cart, "101", 1, QStringLiteral("nr%1_before%2.jpg").arg(serial).arg(i));
        QStringList small, large;
        for (int i = 0; i < fitting; ++i)
            small << picturePath(QStringLiteral("nr%1_small%2.jpg").arg(serial).arg(i), 8, 8);
        for (int i = 0; i < tooLarge; ++i)
            large << picturePath(QStringLiteral("nr%1_large%2.jpg").arg(serial).arg(i), 1500, 1000);
        for (const QString& file : small)
            QVERIFY(QFileInfo(file).size() < limit);
        for (const QString& file : large)
            QVERIFY(QFileInfo(file).size() >= limit);
        const QStringList files = largeFirst ? large + small : small + large;
        const QByteArray cartBefore = KpTestSupport::readFile(currentCartPath());
        if (!listSaved)
            QVERIFY(cartBefore.size() > limit);
        const QString albumName = QStringLiteral("Full disc %1").arg(serial);
        const QString albumFile = QDir(KpConfig::instance()->albumDirectory()).filePath(albumName);
        KpAlbum* album = nullptr;
        if (road == "album") {
            QFile::remove(albumFile);
            album = KpAlbumController::instance()->createUserAlbum(albumName);
            QVERIFY(album);
        }
        auto removeAlbum = qScopeGuard([&albumFile, album] {
            if (album)
                QFile::remove(albumFile);
        });
        const QByteArray albumBefore = KpTestSupport::readFile(albumFile);

        boxTexts().clear();
        answerBoxes(QMessageBox::YesToAll);
        QVERIFY(KpTestSupport::onAFullDisc(limit, [&] {
            if (album)
                album->addImages(files);
            else
                cart->addFiles(files, true, nullptr);
        }));

        const QString folder = QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath());
        const QString box = "No free disc space available.|<qt>The picture"
                            + QString(large.size() > 1 ? "s" : "") + "<br><b>"
                            + large.join("<br>") + "</b><br>could not be copied into the program's data folder " + folder
                            + ", because there is no free disc space left there.<br><br>" + what
                            + "<br><br>Please free some disc space on that drive (for example by deleting "
                              "files you no longer need and emptying the waste basket), then add the "
                              "pictures that were left out again.</qt>";
        QCOMPARE(boxTexts(), QStringList{ box });
        if (album) {
            QCOMPARE(album->rowCount(), fitting);
            if (fitting == 0)
                QCOMPARE(KpTestSupport::readFile(albumFile), albumBefore);
            else
                QCOMPARE(fileLines(albumFile).size(), fitting);
            QCOMPARE(cart->rowCount(), 0);
            return;
        }
        QCOMPARE(cart->rowCount(), linesBefore + fitting);
        if (fitting == 0 || !listSaved)
            QCOMPARE(KpTestSupport::readFile(currentCartPath()), cartBefore);
        else
            QCOMPARE(fileLines(currentCartPath()).size(), linesBefore + fitting + 1);
        if (!listSaved) {
            // With room again the program's end writes every line shown, without a further box.
            cart->saveAgainWhenNotSaved();
            QCOMPARE(fileLines(currentCartPath()).size(), linesBefore + fitting + 1);
            QCOMPARE(boxTexts(), QStringList{ box });
        }
        // The pictures left out are added once there is room.
        cart->addFiles(large, true, nullptr);
        QCOMPARE(cart->rowCount(), linesBefore + fitting + tooLarge);
        QCOMPARE(boxTexts(), QStringList{ box });
    }

    void listNotSavedIsTold_data()
    {
        QTest::addColumn<QString>("road"); // "cart" or "album"
        QTest::addColumn<QString>("box");  // the one box, title|text
        QTest::newRow("cart")
            << "cart"
            << "Shopping cart not saved.|<qt>The shopping cart could not be saved: there is not "
               "enough free disc space in the data folder %1, or its file could not be written. The "
               "lines shown stay in the shopping cart while the program runs, but the next start "
               "finds the shopping cart as it was last saved. Please free some disc space; the "
               "shopping cart is saved again with its next change and when the program ends.</qt>";
        // Editions 10002 and 10004 empty the cart when the program ends: nothing is promised
        // for the next start.
        QTest::newRow("cart, an edition that empties it at quit")
            << "cart emptied at quit"
            << "Shopping cart not saved.|<qt>The shopping cart could not be saved: there is not "
               "enough free disc space in the data folder %1, or its file could not be written. The "
               "lines shown stay in the shopping cart while the program runs; when the program "
               "ends, the shopping cart is emptied. Please free some disc space; the shopping cart "
               "is saved again with its next change.</qt>";
        QTest::newRow("album")
            << "album"
            << "Album not saved.|<qt>The album <b>Long list</b> could not be saved: there is not "
               "enough free disc space in the data folder, or its file could not be written. The "
               "pictures shown stay in the album while the program runs, but the next start shows "
               "the album as it was last saved. Please free some disc space; the album is saved "
               "again with its next change.</qt>";
    }
    // The pictures fit on the disc but the file of the list they went into does not: the
    // customer is told in one box that the list was not saved, never left to find it shorter
    // at the next start.
    void listNotSavedIsTold()
    {
        QFETCH(QString, road);
        QFETCH(QString, box);
        QScopedPointer<KpOfflineClientFactory> edition;
        if (road == "cart emptied at quit") {
            edition.reset(new KpDaltaFactory(qApp));
            myFactory = edition.data();
            QVERIFY(edition->emptyOrderOnRegularQuit());
        }
        auto noEdition = qScopeGuard([] { myFactory = nullptr; });
        const int limit = 1000;
        QStringList before;
        for (int i = 0; i < 80; ++i)
            before << picturePath(QStringLiteral("long_%1_before%2.jpg").arg(road).arg(i), 8, 8);
        const QString small = picturePath(QStringLiteral("long_%1_small.jpg").arg(road), 8, 8);
        QVERIFY(QFileInfo(small).size() < limit);
        const QString albumFile = QDir(KpConfig::instance()->albumDirectory()).filePath("Long list");
        QFile::remove(albumFile);
        KpAlbum* album = nullptr;
        auto removeAlbum = qScopeGuard([&albumFile] { QFile::remove(albumFile); });
        boxTexts().clear();
        answerBoxes(QMessageBox::YesToAll);
        if (road == "album") {
            album = KpAlbumController::instance()->createUserAlbum("Long list");
            QVERIFY(album);
            album->addImages(before);
        } else {
            cart->addFiles(before, true, nullptr);
        }
        QCOMPARE(boxTexts(), QStringList());
        const QString listFile = album ? albumFile : currentCartPath();
        const QByteArray listBefore = KpTestSupport::readFile(listFile);
        QVERIFY2(listBefore.size() > limit, QByteArray::number(listBefore.size()));

        QVERIFY(KpTestSupport::onAFullDisc(limit, [&] {
            if (album)
                album->addImages({ small });
            else
                cart->addFiles({ small }, true, nullptr);
        }));

        // The cart's box names the data folder.
        if (road != "album")
            box = box.arg(QDir::toNativeSeparators(QFileInfo(KpConfig::instance()->orderDirectory()).absolutePath()));
        QCOMPARE(boxTexts(), QStringList{ box });
        QCOMPARE(KpTestSupport::readFile(listFile), listBefore);
        QCOMPARE(album ? album->rowCount() : cart->rowCount(), 81);
    }
};

QTEST_MAIN(TestCartDialogs)
#include "tst_cartdialogs.moc"
