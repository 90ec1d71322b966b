// A file name from outside stands in every box exactly as it is: a box whose fixed text is plain
// shows it as plain text even when it looks like markup, a box whose fixed text is rich shows
// it escaped; "%1" and "%2" in it are never substituted again.  Each row goes the real road to
// the box and reads the box as the user sees it.
#include "PanelsFixture.h"

#include "KpAlbumController.h"
#include "KpCDOrderCollector.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOutsideNames.h"
#include "KpPlugin.h"
#include "KpTR.h"
#include "KpTextPrinting.h"
#include "KpWizPageOrderSend.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>

namespace {

// Leads awkward names down nine different roads to a message box and compares the shown text with
// the expected one, character by character where the whole text is known. boxesOf() installs an
// answer policy that records each box and presses a button, so no road waits for a user. The data
// function pairs every road with every name from KpTestSupport, and the test picks its branch by
// the road's text. Environment and source language are set up once and shared by all rows, so each
// branch must undo the global state it changes.
struct Seen
{
    QString text;        // as shown
    QString informative; // as shown
};

// Runs the road, answers its one box with the button and returns what the box showed.
QList<Seen> boxesOf(const std::function<void()>& road, QMessageBox::StandardButton button)
{
    QList<Seen> seen;
    // The policy is global and holds seen and button by reference, so it must be gone before this
    // function returns.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        // The texts are read before the button is returned, while the box is still open. The first
        // call reads the main text, the second the informative one.
        seen.append({KpTestSupport::shownText(box, false), KpTestSupport::shownText(box, true)});
        return box->button(button);
    });
    road();
    // An empty policy ends the recording; otherwise a later box would write into a list that no
    // longer exists.
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    return seen;
}

} // namespace

class TestNamesInBoxes : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for all rows, not before each of them.
    void initTestCase()
    {
        env = new PanelsEnvironment();
        // The expected texts below are English literals, so the boxes must not be translated.
        KpTR::setSourceLanguage(QStringLiteral("en"));
    }

    void cleanupTestCase()
    {
        KpTR::resetSourceLanguage();
        delete env;
    }

    // Crosses all roads with all names. The row's tag joins both, as in "copying failed: " and the
    // name's label, so a single pair can be run from the command line.
    void fileNamesStandAsTheyAre_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("name");
        // The test compares these texts literally. One that matches no branch would end up in the
        // last else, which handles "copying failed", so a new road needs its branch as well as its
        // entry here.
        const QStringList roads{QStringLiteral("printout not written"),
                                QStringLiteral("save as: file exists"),
                                QStringLiteral("picture too large"),
                                QStringLiteral("copying failed"),
                                QStringLiteral("order on the server"),
                                QStringLiteral("product cannot be combined"),
                                QStringLiteral("CD order: file not written"),
                                QStringLiteral("CD order: folder not written"),
                                QStringLiteral("plug-in not installed")};
        const QList<QPair<QString, QString>> names = KpTestSupport::boxFileNames();
        for (const QString& road : roads) {
            for (const auto& name : names)
                QTest::newRow(qPrintable(road + QStringLiteral(": ") + name.first)) << road << name.second;
        }
    }

    void fileNamesStandAsTheyAre()
    {
        QFETCH(QString, road);
        QFETCH(QString, name);
        // The folder gets a random ending and is removed with everything in it when the row ends,
        // also after a failed check.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/boxes-XXXXXX"));
        QVERIFY(dir.isValid());

        if (road == QLatin1String("printout not written")) {
            // A file that takes no byte, as on a full disk.
            if (!QFile::exists(QStringLiteral("/dev/full")))
                QSKIP("this system has no device that refuses every byte");
            const QString path = dir.filePath(name + QStringLiteral(".pdf"));
            // The link carries the name under test while the device behind it refuses the data, so
            // the failure is real and the box has to show this very path.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
            QTextEdit edit;
            edit.setPlainText(QStringLiteral("one line"));
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setFullPage(true);
            // PDF output into a file needs no printer on the machine.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            const QList<Seen> seen = boxesOf([&] { KpTextPrinting(nullptr, &edit).printTo(printer); },
                                             QMessageBox::Ok);
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("The printout could not be saved."));
            // replace() does not look again at the text it has put in, so a "%1" inside the path
            // stays in the expected text as it is. The box shows the full path with the system's
            // separators.
            QCOMPARE(seen.first().informative,
                     QStringLiteral("The file %1 could not be written completely, for example because the "
                                    "disk is full. Please choose another file and print again.")
                         .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)));
        } else if (road == QLatin1String("save as: file exists")) {
            const QString path = dir.filePath(name + QStringLiteral(".cpr"));
            // The file has to exist beforehand, or there would be nothing to ask about.
            PanelsEnvironment::writeFile(path, "kept");
            // Takes the place of the file dialog and returns the prepared path. It holds path by
            // reference and applies to all containers, so it is cleared right after the call.
            KpCPRContainer::setFileNameQuery(
                [&](bool, const QString&, const QString&, const QString&) { return path; });
            KpCPRContainer container;
            // Abort means "do not replace", so saveAs() must report false. A QVERIFY that fails in
            // the lambda leaves only the lambda; the failure is still recorded.
            const QList<Seen> seen = boxesOf([&] { QVERIFY(!container.saveAs(false)); }, QMessageBox::Abort);
            KpCPRContainer::setFileNameQuery({});
            // This comes before the checks because a failing QCOMPARE leaves the function at once
            // and would skip it.
            container.remove();
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("Save product."));
            // This box names the file alone, without its folder.
            QCOMPARE(seen.first().informative,
                     QStringLiteral("The file \"%1\" already exists. Do you want to replace it?")
                         .replace(QStringLiteral("%1"), name + QStringLiteral(".cpr")));
        } else if (road == QLatin1String("picture too large")) {
            // The header of a picture past the largest size the program takes.
            const QString file = name + QStringLiteral(".ppm");
            // The header announces 65535 x 65535 pixels, about 4.3 billion, and no pixel data
            // follows. The size must therefore be judged from the header alone.
            PanelsEnvironment::writeFile(dir.filePath(file), "P6\n65535 65535\n255\n");
            const KpImagePtr picture = KpImage::newImage(dir.path(), file);
            QVERIFY(picture->isOversizedImage());
            const QList<Seen> seen = boxesOf(
                [&] { KpAlbumController::instance()->showOversizedDialog({picture}); }, QMessageBox::Ok);
            picture->remove();
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("Picture too large"));
            // Only the entry for this picture is compared: the end of the sentence before it, the
            // file name, the size in brackets and the line break. The text around it may vary.
            QVERIFY2(seen.first().informative.contains(QStringLiteral("and were not added:\n")
                                                       + file + QStringLiteral(" (65535 x 65535)\n")),
                     qPrintable(seen.first().informative));
        } else if (road == QLatin1String("order on the server")) {
            // An error that names a file, joined by the note that the order can be continued.
            KpConfig::instance()->setSessionID(QStringLiteral("S1"), QStringLiteral("2099-01-01T00:00:00"),
                                               QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("http://127.0.0.1:1/"),
                                               QStringLiteral("http://127.0.0.1:1/"), true);
            const QString file = name + QStringLiteral(".jpg");
            // This road builds its box directly and never shows it, so boxesOf() is not needed.
            // fill() puts the name into the text before the note is added, which tests that adding
            // the note does not change the name.
            KpPLUGIN::KpMessageBox box(QMessageBox::Warning, QStringLiteral("Order not sent."),
                                       KpPLUGIN::KpMessageText::fill(QStringLiteral("The file %1 was not taken."), file),
                                       QMessageBox::Ok, QMessageBox::Ok);
            // Returns whether the note was added; the session set above is what makes the order
            // one that can be continued.
            const bool noted = KpWizPageOrderSendNet::addResumeNote(&box);
            // Rows share the configuration, so the session is cleared before the first check that
            // could leave the function.
            KpConfig::instance()->clearSessionID(true);
            QVERIFY(noted);
            QCOMPARE(KpTestSupport::shownText(&box, true),
                     QStringLiteral("The file ") + file
                         + QStringLiteral(" was not taken.\nYour order is on the lab's server and can be continued: "
                                          "start the order again when the connection works and choose \"Continue "
                                          "transfer\". The pictures already sent are not sent again."));
        } else if (road == QLatin1String("product cannot be combined")) {
            // A product's name comes from the lab's price list or from a saved cart.
            const QList<Seen> seen = boxesOf([&] { KpOrder::instance()->showInvalidProductDialog(name); },
                                             QMessageBox::Ok);
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("Invalid Product."));
            // The expected text is joined from pieces, so no placeholder is involved that a "%1"
            // in the name could disturb.
            QCOMPARE(seen.first().informative,
                     QStringLiteral("You cannot combine the product \"") + name
                         + QStringLiteral("\" with the other products in the shopping cart."));
        } else if (road == QLatin1String("plug-in not installed")) {
            // The plug-in folder lies in the data folder, whose name is the user's.
            const QString folder = dir.filePath(name);
            const QList<Seen> seen = boxesOf([&] { KpPlugin::showInstallationError(folder); }, QMessageBox::Ok);
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("Error during installation."));
            QCOMPARE(seen.first().informative,
                     QStringLiteral("Installation failed. Either there is not enough space left on your disc or the "
                                    "permissions of the directory ")
                         + folder + QStringLiteral(" do not allow writing."));
        } else if (road.startsWith(QLatin1String("CD order: "))) {
            // The folder of a CD order lies in the home folder, whose name is the user's.
            const QString folder = dir.filePath(name);
            KpCDOrderCollector collector(KpOrder::instance());
            collector.setSourceDir(folder);
            // Two roads share this branch. A file name makes the box speak of the file, an empty
            // one of the directory.
            const bool file = road.endsWith(QLatin1String("file not written"));
            const QList<Seen> seen = boxesOf(
                [&] { collector.writeFileFailed(file ? QStringLiteral("/varn_ord.xml") : QString()); },
                QMessageBox::Ok);
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("Write Error"));
            // The file name brings its own slash and is appended directly to the folder. The blank
            // before the full stop in the directory text is part of the expected text.
            QCOMPARE(seen.first().informative,
                     file ? QStringLiteral("The file ") + folder + QStringLiteral("/varn_ord.xml can't be written")
                          : QStringLiteral("It was not possible to write to the directory ") + folder
                                + QStringLiteral(" ."));
        } else {
            const QString path = dir.filePath(name + QStringLiteral(".jpg"));
            const QList<Seen> seen = boxesOf(
                [&] { KpAlbumController::instance()->showWriteFailedDialog(path); }, QMessageBox::No);
            // The progress belongs to the shared controller, so it is closed before the checks and
            // does not reach the next row.
            KpAlbumController::instance()->closeProgress();
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().text, QStringLiteral("Copying failed."));
            // Only the beginning, up to the path and the sentence after it, is fixed; the advice
            // that follows is not compared.
            QVERIFY2(seen.first().informative.startsWith(QStringLiteral("The file\n") + path
                                                         + QStringLiteral("\ncould not be read or copied.")),
                     qPrintable(seen.first().informative));
        }
    }

private:
    PanelsEnvironment* env = nullptr;
};

QTEST_MAIN(TestNamesInBoxes)
#include "tst_namesinboxes.moc"
