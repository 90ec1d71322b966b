#ifndef KPVERSIONINFO_H
#define KPVERSIONINFO_H

#include <QtCore/QString>

class KpNetworking;
class QWidget;

// The program's version as the lab's order server sees it: the server's current, recommended
// and oldest working version, where to get a new one and a text of the lab.  Fetched once per
// run of the program (again after a failed fetch).  Version codes are six digits, two each for
// major, minor and patch number ("040906" is 4.9.6), compared as text.
class KpVersionInfo
{
public:
    // The version information, fetched when there is none yet or the last fetch failed, with
    // the networking object (null: one of its own).  A failed fetch shows "Network error.".
    static KpVersionInfo* instance(KpNetworking* networking = nullptr);
    // Forgets the information held (tests).
    static void reset();

    // False when the program may not be used for online orders (no version information, or
    // older than the oldest working version); shows the version box when a newer version is
    // recommended, or always with `always`.  The parent is not used.
    bool showUpdateDialogIfRecommended(QWidget* parent, bool always);
    // The rich-text message about the version; server texts appear as plain text.
    QString infoString() const;
    // "040906" -> "4.9.6".
    static QString versionify(const QString& code);

    bool isValid() const { return valid; }
    bool tooOld() const { return ownVersion < oldestWorkingVersion; }
    bool updateRecommended() const { return ownVersion < recommendedVersion; }
    bool newerExists() const { return ownVersion < currentVersion; }
    bool newerThanNew() const { return ownVersion > currentVersion; }
    QString own() const { return ownVersion; }
    QString download() const { return downloadURL; }

private:
    explicit KpVersionInfo(KpNetworking* networking);

    static KpVersionInfo* _instance;

    bool valid = false;
    QString ownVersion;
    QString currentVersion;
    QString recommendedVersion;
    QString oldestWorkingVersion;
    QString downloadURL;
    QString infoText;
};

#endif // KPVERSIONINFO_H
