#ifndef KPTEXTPRINTING_H
#define KPTEXTPRINTING_H

#include <QString>

class QFont;
class QPrinter;
class QSizeF;
class QTextEdit;
class QWidget;

// Prints the rich text of a text edit page by page at 12 points, with the page number under
// the lower right corner of each page's body.  The order receipt and the problem report use
// it: each creates one on the stack, calls print() once and drops it.
class KpTextPrinting
{
public:
    KpTextPrinting(QWidget* parent, QTextEdit* textEdit);
    virtual ~KpTextPrinting();

    // Runs the printer dialog and prints; the text is not used.  A cancelled dialog or a
    // printer that cannot be opened prints nothing.  True only when pages were printed, so a
    // caller never takes a cancelled or refused print for a printed one.
    bool print(QString text = QString());

    // Prints onto a printer that is set up already; the number of pages printed, 0 when the
    // printer could not be opened, its page has no room for a line or its file could not be
    // written completely (the user is told of the last two).
    int printTo(QPrinter& printer);
    // Prints the text edit's document with the toolkit's own page layout (2 cm margins inside
    // the printer's page rectangle, page numbers) onto a printer that is set up already; false,
    // after telling the user, when that page has no room for a line or the printer's file could
    // not be written completely.
    static bool printDocument(QPrinter& printer, QTextEdit* textEdit);
    // True when a text area of that size (in the printer's pixels) holds at least one line of
    // the font, one character wide; otherwise tells the user that the paper is too small and
    // answers false.  Every text that is broken into pages asks this before the printer is
    // opened: a page without room for a line would be followed by pages without end.
    static bool pageHoldsALine(QPrinter& printer, const QSizeF& textArea, const QFont& font);
    // Loads the printing library when it is first needed; false, after telling the user,
    // when it cannot be loaded.
    static bool printingAvailable();

protected:
    // The printer dialog over the parent widget; false when the user cancels.
    virtual bool choosePrinter(QPrinter& printer);

private:
    QWidget* parent;
    QTextEdit* textEdit;
};

#endif
