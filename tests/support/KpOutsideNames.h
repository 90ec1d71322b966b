#ifndef KPOUTSIDENAMES_H
#define KPOUTSIDENAMES_H

#include <QString>

// Names from outside (file names, titles) that stored files and boxes must keep as they stand.
namespace KpTestSupport {

// Adds the column "title" (QString) and one row for each kind of file name that stored files
// and boxes must keep as it stands: characters XML cannot carry (U+0001, U+000B), "%1", "%2",
// "&", "<", umlauts and an emoji.
void addOutsideNameRows();

// The parser's message (with line and column) when the file is not well-formed XML; empty when
// it is.
QString xmlError(const QString& path);

} // namespace KpTestSupport

#endif
