// The font chooser: Qt's own dialog (never the desktop's), the warning for a font that would
// print grainy, and the choice kept in spite of it.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFontDialog>

#include "KpDialogs.h"
#include "KpEditorTestSupport.h"
#include "KpFontTools.h"

using namespace fun_040904;

namespace {

// A bitmap-only font of one glyph, in the text form FreeType reads.
const char grainyFont[] = "STARTFONT 2.1\n"
                          "FONT -misc-kpgrainy-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                          "SIZE 8 75 75\n"
                          "FONTBOUNDINGBOX 8 8 0 0\n"
                          "STARTPROPERTIES 5\n"
                          "FAMILY_NAME \"KpGrainy\"\n"
                          "WEIGHT_NAME \"Medium\"\n"
                          "SLANT \"R\"\n"
                          "FONT_ASCENT 8\n"
                          "FONT_DESCENT 0\n"
                          "ENDPROPERTIES\n"
                          "CHARS 1\n"
                          "STARTCHAR A\n"
                          "ENCODING 65\n"
                          "SWIDTH 1000 0\n"
                          "DWIDTH 8 0\n"
                          "BBX 8 8 0 0\n"
                          "BITMAP\n18\n24\n42\n7E\n42\n42\n42\n00\n"
                          "ENDCHAR\n"
                          "ENDFONT\n";

} // namespace

class TestKpFontToolsChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chooserIsQtsDialogAndWarnsOfGrainyFonts_data();
    void chooserIsQtsDialogAndWarnsOfGrainyFonts();

private:
    std::unique_ptr<KpEditorHost> myEnv;
    QTemporaryDir myFonts;
    QString myGrainyFamily;
};

void TestKpFontToolsChooser::initTestCase()
{
    const QString path = myFonts.filePath("kpgrainy.bdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(grainyFont);
    file.close();
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        myGrainyFamily = QFontDatabase::applicationFontFamilies(id).first();
}

void TestKpFontToolsChooser::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    // No stand-in answers the font question: Qt's dialog itself comes up.
    KpDialogs::setAnswerer(nullptr);
}

void TestKpFontToolsChooser::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

void TestKpFontToolsChooser::chooserIsQtsDialogAndWarnsOfGrainyFonts_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("grainy");
    // The choice "" keeps the family the dialog shows and changes only the size.
    QTest::newRow("outline font") << "DejaVu Sans" << "DejaVu Sans" << false;
    QTest::newRow("bitmap font") << "DejaVu Sans" << "KpGrainy" << true;
    // A family this computer lacks is drawn and printed with an outline substitute.
    QTest::newRow("missing family, size only") << "Times" << "" << false;
}

void TestKpFontToolsChooser::chooserIsQtsDialogAndWarnsOfGrainyFonts()
{
    QFETCH(QString, initial);
    QFETCH(QString, choice);
    QFETCH(bool, grainy);
    if (grainy && myGrainyFamily.isEmpty())
        QSKIP("The font system cannot load the bitmap test font.");
    if (choice == QLatin1String("KpGrainy"))
        choice = myGrainyFamily;
    if (!choice.isEmpty())
        QVERIFY(KpFontTools::isOutline(QFont(choice)) != grainy);
    // The family the answer keeps: the choice, or the text's own family where it was left.
    const QString family = choice.isEmpty() ? initial : choice;

    // The real dialog runs: it is checked and answered once it is up.
    bool sawDialog = false;
    bool ownDialog = false;
    const auto answering = KpEditorTestSupport::answerModal<QFontDialog>([&](QFontDialog* dialog) {
        sawDialog = true;
        ownDialog = dialog->testOption(QFontDialog::DontUseNativeDialog);
        QFont answer = choice.isEmpty() ? dialog->currentFont() : QFont(choice);
        answer.setPointSize(8);
        dialog->setCurrentFont(answer);
        dialog->accept();
    });

    bool ok = false;
    QFont start(initial);
    start.setPointSize(12);
    const QFont chosen = KpFontTools::selectFont(ok, start);
    QVERIFY(sawDialog);
    QVERIFY(ownDialog);
    QVERIFY(ok);
    QCOMPARE(chosen.family(), family);
    if (grainy) {
        // The warning advises; the grainy font is still the answer.
        QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
        QVERIFY(KpEditorTestSupport::boxTexts().first().contains(
            QStringLiteral("This Font '%1' will look very grainy in print.").arg(family)));
    } else {
        QCOMPARE(chosen.pointSize(), 8);
        QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList());
    }
}

QTEST_MAIN(TestKpFontToolsChooser)
#include "tst_KpFontTools.moc"
