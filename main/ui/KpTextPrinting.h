#ifndef KPTEXTPRINTING_H
#define KPTEXTPRINTING_H

#include <QString>

class QPrinter;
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
    // printer that cannot be opened prints nothing.
    void print(QString text = QString());

    // Prints onto a printer that is set up already; the number of pages printed, 0 when the
    // printer could not be opened.
    int printTo(QPrinter& printer);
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
