#include "KpTextPrinting.h"

#include "KpMessageBox.h"
#include "KpOnDemandLibraries.h"
#include "KpTR.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace {

// True when a printout into a file reached it whole: the toolkit does not report a file that
// took its pages only in part (a full disk, a device that refuses to be written), so the file
// must end with the PDF trailer.  Otherwise the user is told and the answer is false.  A
// printout that went to a printer is not looked at.
bool printoutWritten(const QPrinter& printer)
{
    const QString path = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || path.isEmpty())
        return true;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 tail = 32;
        if (file.size() > tail)
            file.seek(file.size() - tail);
        if (file.read(tail).trimmed().endsWith("%%EOF"))
            return true;
    }
    qWarning().noquote() << "KpTextPrinting --- WARNING: the printout could not be written "
                            "completely to"
                         << path;
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(QObject::tr("The printout could not be saved."),
                        QObject::tr("@Der Ausdruck konnte nicht gespeichert werden.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(QObject::tr("The file %1 could not be written completely, for example "
                                        "because the disk is full. Please choose another file and "
                                        "print again."),
                            QObject::tr("@Die Datei %1 konnte nicht vollständig geschrieben werden, "
                                        "zum Beispiel weil der Datenträger voll ist. Bitte wählen Sie "
                                        "eine andere Datei und drucken Sie erneut.")),
            QDir::toNativeSeparators(path)),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

} // namespace

KpTextPrinting::KpTextPrinting(QWidget* parent, QTextEdit* textEdit)
    : parent(parent)
    , textEdit(textEdit)
{
}

KpTextPrinting::~KpTextPrinting() = default;

bool KpTextPrinting::choosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool KpTextPrinting::printingAvailable()
{
    QString error;
    if (KpOnDemandLibraries::ensure(KpOnDemandLibraries::Printing, &error))
        return true;
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(QObject::tr("Printing"), QObject::tr("@Drucken")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(QObject::tr("Printing is not possible: a part of the program cannot be "
                                        "loaded.\n%1\nPlease reinstall the program."),
                            QObject::tr("@Drucken ist nicht möglich: ein Teil des Programms kann "
                                        "nicht geladen werden.\n%1\nBitte installieren Sie das "
                                        "Programm neu.")),
            error),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool KpTextPrinting::print(QString)
{
    if (!printingAvailable())
        return false;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    if (!choosePrinter(printer))
        return false;
    return printTo(printer) > 0;
}

bool KpTextPrinting::pageHoldsALine(QPrinter& printer, const QSizeF& textArea, const QFont& font)
{
    // A laid-out line takes the font's height rounded up to whole pixels.
    const QFontMetricsF metrics(font, &printer);
    if (textArea.height() >= std::ceil(metrics.height())
        && textArea.width() >= metrics.horizontalAdvance(QLatin1Char('M')))
        return true;
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const auto millimetres = [](qreal value) { return QString::number(qRound(value * 10) / 10.0); };
    const QString width = millimetres(paper.width());
    const QString height = millimetres(paper.height());
    qWarning().noquote() << QStringLiteral("KpTextPrinting::pageHoldsALine --- WARNING: a page of %1 x %2 "
                                           "mm leaves %3 x %4 pixels for the text; nothing is printed.")
                                .arg(width, height)
                                .arg(textArea.width())
                                .arg(textArea.height());
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(QObject::tr("The paper is too small for printing."),
                        QObject::tr("@Das Papier ist zu klein zum Drucken.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(QObject::tr("A page of %1 x %2 mm leaves no room for a line of text inside "
                                        "its margins. Please choose a larger paper size. Nothing has been "
                                        "printed."),
                            QObject::tr("@Eine Seite von %1 x %2 mm lässt innerhalb ihrer Ränder keinen "
                                        "Platz für eine Textzeile. Bitte wählen Sie ein größeres "
                                        "Papierformat. Es wurde nichts gedruckt.")),
            QLocale().toString(width.toDouble()), QLocale().toString(height.toDouble())),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool KpTextPrinting::printDocument(QPrinter& printer, QTextEdit* textEdit)
{
    if (!textEdit)
        return false;
    // The toolkit lays the document out inside the printer's page rectangle with 2 cm margins
    // on every side.
    const qreal margin = 2 / 2.54 * printer.logicalDpiY();
    const QSizeF textArea(printer.width() - 2 * margin, printer.height() - 2 * margin);
    if (!pageHoldsALine(printer, textArea, textEdit->document()->defaultFont()))
        return false;
    textEdit->print(&printer);
    return printoutWritten(printer);
}

int KpTextPrinting::printTo(QPrinter& printer)
{
    // Half an inch of margin on every side.
    const int margin = printer.logicalDpiY() / 2;
    const int bodyWidth = printer.width() - 2 * margin;
    const int bodyHeight = printer.height() - 2 * margin;

    // The copy asks the shown document for every picture, as the toolkit's own printing does:
    // on its own it would read the files the text names itself, past the view's checks.
    QScopedPointer<QTextDocument> document(textEdit ? textEdit->document()->clone(textEdit->document())
                                                    : new QTextDocument());
    QFont font = textEdit ? textEdit->font() : QApplication::font();
    font.setPointSize(12);
    // Each page keeps the document's margin at its top and bottom, given in screen pixels.
    const QScreen* screen = QApplication::primaryScreen();
    const qreal documentMargin = document->documentMargin() * printer.logicalDpiY()
                                 / (screen ? screen->logicalDotsPerInchY() : 96.0);
    if (!pageHoldsALine(printer,
                        QSizeF(bodyWidth - 2 * documentMargin, bodyHeight - 2 * documentMargin),
                        font))
        return 0;

    QPainter painter;
    if (!painter.begin(&printer)) {
        qWarning() << "KpTextPrinting::printTo --- WARNING: the printer cannot be opened.";
        return 0;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    document->documentLayout()->setPaintDevice(&printer);
    document->setDefaultFont(font);
    document->setDefaultStyleSheet(QStringLiteral("a { color: black; text-decoration: none; }"));
    // Links in black and not underlined, also where the text carries its own link format.
    QList<QPair<int, int>> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor())
                links.append(qMakePair(fragment.position(), fragment.length()));
        }
    }
    for (const auto& link : std::as_const(links)) {
        QTextCursor cursor(document.data());
        cursor.setPosition(link.first);
        cursor.setPosition(link.first + link.second, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(Qt::black);
        format.setFontUnderline(false);
        cursor.mergeCharFormat(format);
    }
    // Page breaks every body height: no line is cut between two pages.
    document->setPageSize(QSizeF(bodyWidth, bodyHeight));
    const qreal height = document->documentLayout()->documentSize().height();

    QRect window(margin, margin, bodyWidth, bodyHeight);
    int page = 1;
    for (;;) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        painter.save();
        painter.setClipRect(window);
        painter.translate(margin, margin - (page - 1) * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = parent ? parent->palette() : QApplication::palette();
        context.clip = QRectF(0, (page - 1) * bodyHeight, bodyWidth, bodyHeight);
        document->documentLayout()->draw(&painter, context);
        painter.restore();

        // The page number just below the body's lower right corner.
        const QString number = QString::number(page);
        const QFontMetrics metrics(painter.font(), &printer);
        painter.drawText(window.right() + 1 - metrics.horizontalAdvance(number),
                         window.bottom() + 1 + metrics.ascent() + 5, number);

        if (page * bodyHeight >= height) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            break;
        }
        printer.newPage();
        ++page;
    }
    painter.end();
    QApplication::restoreOverrideCursor();
    return printoutWritten(printer) ? page : 0;
}
