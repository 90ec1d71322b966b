#ifndef KPOUTSIDENAMES_H
#define KPOUTSIDENAMES_H

#include <QList>
#include <QPair>
#include <QString>

class QLabel;
class QMessageBox;

// Names from outside (file names, titles) that stored files and boxes must keep as they stand.
namespace KpTestSupport {

// Adds the column "title" (QString) and one row for each kind of file name that stored files
// and boxes must keep as it stands: characters XML cannot carry (U+0001, U+000B), "%1", "%2",
// "&", "<", umlauts and an emoji.
void addOutsideNameRows();

// File names (without suffix) that boxes must show as they stand, each with its row name:
// one that reads as markup, an entity, "<", "%1", "%2", U+0001, umlauts and an emoji.  None
// holds "/", so each can be a file's name.
QList<QPair<QString, QString>> boxFileNames();

// The text (or the informative text) of a box as the user sees it: as plain text when its
// label shows plain text, else the rendered rich text.
QString shownText(const QMessageBox* box, bool informative);
// The text of a label as the user sees it, read the same way.
QString shownText(const QLabel* label);
// A text as a place that decides by itself whether a text is rich (a tool tip, a label in its
// automatic format) shows it.
QString shownAutoText(const QString& text);

// The parser's message (with line and column) when the file is not well-formed XML; empty when
// it is.
QString xmlError(const QString& path);

} // namespace KpTestSupport

#endif
