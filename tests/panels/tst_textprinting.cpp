// Text printing into a PDF file: pages, page breaks, the 12-point text, a cancelled dialog.

#include "KpTextPrinting.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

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

private:
    QTemporaryDir dir;
};

void TestTextPrinting::emptyTextPrintsOnePage()
{
    QWidget window;
    QTextEdit edit;
    const QString pdf = dir.filePath("empty.pdf");
    ScriptedPrinting printing(&window, &edit, pdf, true);
    printing.print(QString());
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
    printing.print(QString());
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

QTEST_MAIN(TestTextPrinting)
#include "tst_textprinting.moc"
