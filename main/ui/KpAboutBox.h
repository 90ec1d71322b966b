#ifndef KPABOUTBOX_H
#define KPABOUTBOX_H

#include <QString>
#include <QStringList>

// The texts of the about box, the system-information box and the authors box.
class KpAboutBox
{
public:
    // One credit line per library the program uses (label, then its notice).
    static QStringList creditLines();
    // The informative text of the about box.
    static QString aboutText();
    // The informative text of the system-information box.
    static QString systemInformationText();
    // The disk figures of the system-information box ("Unknown" when the query failed).
    static QString diskSizeText(bool ok, double totalBytes);
    static QString freeSpaceText(bool ok, double freeBytes);
    // The informative text of the authors box.
    static QString authorsText(bool debugOn);
};

#endif
