#include "KpTextPrinting.h"

#include "KpMessageBox.h"
#include "KpOnDemandLibraries.h"
#include "KpTR.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedPointer>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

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
        KpTR::TRANSLATE(QObject::tr("Printing is not possible: a part of the program cannot be "
                                    "loaded.\n%1\nPlease reinstall the program."),
                        QObject::tr("@Drucken ist nicht möglich: ein Teil des Programms kann "
                                    "nicht geladen werden.\n%1\nBitte installieren Sie das "
                                    "Programm neu."))
            .arg(error),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void KpTextPrinting::print(QString)
{
    if (!printingAvailable())
        return;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    if (!choosePrinter(printer))
        return;
    printTo(printer);
}

int KpTextPrinting::printTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        qWarning() << "KpTextPrinting::printTo --- WARNING: the printer cannot be opened.";
        return 0;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Half an inch of margin on every side.
    const int margin = printer.logicalDpiY() / 2;
    const int bodyWidth = printer.width() - 2 * margin;
    const int bodyHeight = printer.height() - 2 * margin;

    QScopedPointer<QTextDocument> document(textEdit ? textEdit->document()->clone()
                                                    : new QTextDocument());
    QFont font = textEdit ? textEdit->font() : QApplication::font();
    font.setPointSize(12);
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
    return page;
}
