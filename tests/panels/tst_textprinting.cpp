// Text printing into a PDF file: pages, page breaks, the 12-point text, a cancelled dialog,
// paper too small for a line.

#include "KpMessageBox.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpTextPrinting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <cmath>

namespace {

// The number of pages of a PDF file written by the toolkit.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(bytes).count(page));
}

// A printer whose dialog is answered by the test.
class ScriptedPrinting : public KpTextPrinting
{
public:
    ScriptedPrinting(QWidget* parent, QTextEdit* edit, const QString& pdf, bool accept)
        : KpTextPrinting(parent, edit), pdf(pdf), accept(accept) {}
    int asked = 0;

protected:
    bool choosePrinter(QPrinter& printer) override
    {
        ++asked;
        // The program asks for a screen-resolution printer on the full page.
        full = printer.fullPage();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    }

public:
    QString pdf;
    bool accept;
    bool full = false;
};

// A screen-resolution PDF printer on the full page that counts the pages it starts, and stops
// a print run that goes on far beyond the pages any text of the tests needs.
class CountingPrinter : public QPrinter
{
public:
    struct Endless
    {
    };
    explicit CountingPrinter(const QString& pdf) : QPrinter(QPrinter::ScreenResolution)
    {
        setFullPage(true);
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(pdf);
    }
    bool newPage() override
    {
        if (++started > 200)
            throw Endless();
        return QPrinter::newPage();
    }
    int started = 0;
};

// The body's height, inside the half-inch margins, of paper that high on a screen-resolution
// printer.
int bodyHeightOf(qreal paperHeight)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(100, paperHeight), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    return printer.height() - 2 * (printer.logicalDpiY() / 2);
}

// Millimetres of paper height whose body is bodyPixels high, or the nearest below (lower) or
// above: page sizes come in steps of a point.
qreal paperHeightFor(int bodyPixels, bool lower)
{
    qreal found = 0;
    for (qreal height = 25.4; height < 60; height += 0.05) {
        const int body = bodyHeightOf(height);
        if (lower ? body <= bodyPixels : body >= bodyPixels) {
            found = height;
            if (!lower)
                break;
        }
    }
    return found;
}

// The pixels one printed line takes on a page of a screen-resolution printer: the line of the
// 12-point font and the document's margin above and below it.
int oneLineBody()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QFont font = QTextEdit().font();
    font.setPointSize(12);
    return int(std::ceil(QFontMetricsF(font, &printer).height())) + 2 * int(QTextDocument().documentMargin());
}

QString lines(int count)
{
    QStringList text;
    for (int i = 0; i < count; ++i)
        text << QStringLiteral("Line %1 of the receipt").arg(i + 1);
    return text.join(QStringLiteral("<br>"));
}

} // namespace

class TestTextPrinting : public QObject
{
    Q_OBJECT

private slots:
    void emptyTextPrintsOnePage();
    void longTextBreaksIntoPages();
    void printedAtTwelvePoints();
    void cancelledDialogPrintsNothing();
    void unopenablePrinterPrintsNothing();
    void fileNotWrittenIsNoPrintout_data();
    void fileNotWrittenIsNoPrintout();
    void paperWithoutRoomForALine_data();
    void paperWithoutRoomForALine();
    void printedPageLoadsOnlyWhatTheViewAllows();

private:
    QTemporaryDir dir;
};

void TestTextPrinting::emptyTextPrintsOnePage()
{
    QWidget window;
    QTextEdit edit;
    const QString pdf = dir.filePath("empty.pdf");
    ScriptedPrinting printing(&window, &edit, pdf, true);
    QVERIFY(printing.print(QString()));
    QCOMPARE(printing.asked, 1);
    QVERIFY(printing.full);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(pdfPages(pdf), 1);
    QVERIFY(!QApplication::overrideCursor());
}

void TestTextPrinting::longTextBreaksIntoPages()
{
    QTextEdit edit;
    edit.setHtml(lines(300) + QStringLiteral("<p><a href=\"https://example.com\">a link</a></p>"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("long.pdf"));
    KpTextPrinting printing(nullptr, &edit);
    const int pages = printing.printTo(printer);
    QVERIFY2(pages > 3, qPrintable(QString::number(pages)));
    QCOMPARE(pdfPages(dir.filePath("long.pdf")), pages);

    // One page fewer lines, fewer pages; the text edit itself is left as it was.
    QTextEdit shorter;
    shorter.setHtml(lines(30));
    QPrinter second(QPrinter::ScreenResolution);
    second.setFullPage(true);
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(dir.filePath("short.pdf"));
    QCOMPARE(KpTextPrinting(nullptr, &shorter).printTo(second), 1);
    QCOMPARE(pdfPages(dir.filePath("short.pdf")), 1);
}

void TestTextPrinting::printedAtTwelvePoints()
{
    // The same text shown at 6 and at 40 points prints on the same number of pages.
    int pages[2] = {0, 0};
    const int sizes[2] = {6, 40};
    for (int i = 0; i < 2; ++i) {
        QTextEdit edit;
        QFont font = edit.font();
        font.setPointSize(sizes[i]);
        edit.setFont(font);
        edit.setPlainText(lines(200).replace(QStringLiteral("<br>"), QStringLiteral("\n")));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setFullPage(true);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("size%1.pdf").arg(sizes[i])));
        pages[i] = KpTextPrinting(nullptr, &edit).printTo(printer);
        QCOMPARE(edit.font().pointSize(), sizes[i]);
    }
    QVERIFY(pages[0] > 1);
    QCOMPARE(pages[0], pages[1]);
}

void TestTextPrinting::cancelledDialogPrintsNothing()
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Receipt"));
    const QString pdf = dir.filePath("cancelled.pdf");
    ScriptedPrinting printing(nullptr, &edit, pdf, false);
    QVERIFY(!printing.print(QString()));
    QCOMPARE(printing.asked, 1);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QApplication::overrideCursor());
}

void TestTextPrinting::unopenablePrinterPrintsNothing()
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Receipt"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("no/such/folder/out.pdf"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be opened"));
    QCOMPARE(KpTextPrinting(nullptr, &edit).printTo(printer), 0);
    QVERIFY(!QApplication::overrideCursor());
}

// A file that takes no byte, as on a full disk: the pages are not counted as printed, and the
// user is told; the same file name of a folder that takes them prints as always.
void TestTextPrinting::fileNotWrittenIsNoPrintout_data()
{
    QTest::addColumn<bool>("document"); // the toolkit's own page layout, else page by page
    QTest::addColumn<bool>("full");     // the device that refuses every byte
    QTest::newRow("page by page, full device") << false << true;
    QTest::newRow("document layout, full device") << true << true;
    QTest::newRow("page by page, file") << false << false;
    QTest::newRow("document layout, file") << true << false;
}

void TestTextPrinting::fileNotWrittenIsNoPrintout()
{
    QFETCH(bool, document);
    QFETCH(bool, full);
    const QString devFull = QStringLiteral("/dev/full");
    if (full && !QFile::exists(devFull))
        QSKIP("this system has no device that refuses every byte");
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpTestSupport::boxTexts().clear();
    KpTestSupport::answerBoxes(QMessageBox::Ok);
    QTextEdit edit;
    edit.setPlainText(lines(5).replace(QStringLiteral("<br>"), QStringLiteral("\n")));
    const QString path = full ? devFull : dir.filePath(QStringLiteral("written.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (full)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written completely"));
    const bool printed = document ? KpTextPrinting::printDocument(printer, &edit)
                                  : KpTextPrinting(nullptr, &edit).printTo(printer) == 1;
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    QVERIFY(!QApplication::overrideCursor());
    if (full) {
        QVERIFY(!printed);
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{"The printout could not be saved.|The file /dev/full could not be written "
                             "completely, for example because the disk is full. Please choose another "
                             "file and print again."});
    } else {
        QVERIFY(printed);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());
        QCOMPARE(pdfPages(path), 1);
    }
}

void TestTextPrinting::paperWithoutRoomForALine_data()
{
    QTest::addColumn<QSizeF>("paper"); // millimetres
    QTest::addColumn<int>("pages");    // 0: refused
    QTest::addColumn<QString>("box");  // the beginning of the box's text
    const QString refused = QStringLiteral("The paper is too small for printing.|A page of %1 mm leaves no room "
                                           "for a line of text inside its margins. Please choose a larger paper "
                                           "size. Nothing has been printed.");
    // Half an inch of margin above and below: 25.4 mm of paper leave no body at all.
    QTest::newRow("no height") << QSizeF(100, 25.4) << 0 << refused.arg(QStringLiteral("100 x 25.4"));
    QTest::newRow("negative height, 50 x 20 mm") << QSizeF(50, 20) << 0 << refused.arg(QStringLiteral("50 x 20"));
    QTest::newRow("no width") << QSizeF(25.4, 100) << 0 << refused.arg(QStringLiteral("25.4 x 100"));
    QTest::newRow("less than a line") << QSizeF(100, paperHeightFor(oneLineBody() - 1, true)) << 0
                                      << QStringLiteral("The paper is too small for printing.|A page of 100 x ");
    // Five lines on paper that holds one line a page: five pages.
    QTest::newRow("one line a page") << QSizeF(100, paperHeightFor(oneLineBody(), false)) << 5 << QString();
    QTest::newRow("A4") << QSizeF(210, 297) << 1 << QString();
}

void TestTextPrinting::paperWithoutRoomForALine()
{
    QFETCH(QSizeF, paper);
    QFETCH(int, pages);
    QFETCH(QString, box);
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpTestSupport::boxTexts().clear();
    KpTestSupport::answerBoxes(QMessageBox::Ok);
    QTextEdit edit;
    edit.setPlainText(lines(5).replace(QStringLiteral("<br>"), QStringLiteral("\n")));
    const QString pdf = dir.filePath(QStringLiteral("paper.pdf"));
    QFile::remove(pdf);
    CountingPrinter printer(pdf);
    QVERIFY(printer.setPageSize(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch)));
    int printed = -1;
    try {
        printed = KpTextPrinting(nullptr, &edit).printTo(printer);
    } catch (const CountingPrinter::Endless&) {
        QApplication::restoreOverrideCursor();
        QFAIL(qPrintable(QStringLiteral("printing on %1 x %2 mm did not end: %3 pages started")
                             .arg(paper.width())
                             .arg(paper.height())
                             .arg(printer.started)));
    }
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    QVERIFY(!QApplication::overrideCursor());
    if (pages == 0) {
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY2(KpTestSupport::boxTexts().first().startsWith(box), qPrintable(KpTestSupport::boxTexts().first()));
        QCOMPARE(printed, 0);
        QCOMPARE(printer.started, 0);
        QVERIFY(!QFile::exists(pdf));
    } else {
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());
        QCOMPARE(printed, pages);
        QCOMPARE(pdfPages(pdf), pages);
    }
}

// A page of the server shown in the guarded view is printed as shown: a picture it names in a
// local file outside the allowed folders is neither shown nor printed, one inside is both.
void TestTextPrinting::printedPageLoadsOnlyWhatTheViewAllows()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString privateFile = dir.filePath("private.png");
    QVERIFY(picture.save(privateFile, "PNG"));
    QVERIFY(QDir().mkpath(dir.filePath("allowed")));
    const QString shownFile = dir.filePath("allowed/logo.png");
    QVERIFY(picture.scaled(250, 100).save(shownFile, "PNG"));
    KpSafeTextBrowser view;
    view.setAllowedFolders({ dir.filePath("allowed") });
    view.setHtml(QStringLiteral("<p>Receipt</p><img src=\"%1\"><img src=\"%2\">").arg(privateFile, shownFile));
    const QString pdf = dir.filePath("guarded.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QCOMPARE(KpTextPrinting(nullptr, &view).printTo(printer), 1);
    const QByteArray printed = KpTestSupport::readFile(pdf);
    QVERIFY(printed.contains("/Type /Page") || printed.contains("/Type/Page"));
    // The PDF holds the allowed picture, and none of the private file's size.
    QVERIFY2(printed.contains("/Width 250"), "the allowed picture was not printed");
    QVERIFY2(!printed.contains("/Width 300"), "the private picture was printed");
}

QTEST_MAIN(TestTextPrinting)
#include "tst_textprinting.moc"
