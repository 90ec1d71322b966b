#ifndef KPVERDICTSTAMP_H
#define KPVERDICTSTAMP_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace KpPLUGIN {

// The state of a complex product's container when the product editor last judged it (its
// verdict, "warnings_serious.txt"): the editor keeps the stamp beside the verdict, and the
// cart judges a product again when its files no longer are in that state, also when they were
// changed while the program was closed (a book repaired, or damaged, outside the program).
// Shared by the main library and the editor plug-in.
class KpVerdictStamp
{
public:
    // The name of the file beside the verdict that keeps the stamp.
    static QString fileName();
    // The name of the file beside the verdict that tells what can be done about it, one entry
    // a line: "advice", a tab and "change" (the product is sound; it must be changed to be
    // ordered), "files" (files of its pictures are to be put back) or "remake" (its design is
    // lost); "file", a tab and the full path of a missing file. Without it: "remake".
    static QString detailsFileName();
    // The name of the file beside the verdict that keeps the fingerprint of the design the
    // product editor made on trial and found sound, so that it is not made again before an
    // order until it changes.
    static QString trialFileName();
    // The stamp of the container's files as they are now: their names, sizes and times of
    // change, the verdict files left out. Empty for a folder that does not exist.
    static QByteArray of(const QString& containerPath);
    // Writes the stamp of the container as it is now, with the language its verdict was told
    // in ("de", "en").
    static void keep(const QString& containerPath, const QString& language);
    // True when the container is still as it was when its verdict was kept.
    static bool holds(const QString& containerPath);
    // True when its verdict was told in that language: a verdict is shown in the language the
    // program speaks, so one told in another is told anew.
    static bool toldIn(const QString& containerPath, const QString& language);
    // The stamp of the product's layout file (and product ID) by their content; empty without
    // a layout file. What the order refused is held against this state of the product only.
    static QByteArray ofLayout(const QString& containerPath);
};

} // namespace KpPLUGIN

#endif // KPVERDICTSTAMP_H
