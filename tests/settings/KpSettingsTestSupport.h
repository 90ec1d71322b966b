#ifndef KPSETTINGSTESTSUPPORT_H
#define KPSETTINGSTESTSUPPORT_H

#include <QString>
#include <QTemporaryDir>

// A throw-away installation and home folder for one test: HOME, the settings store and the
// installation root point into a temporary folder, the application configuration is read
// from there and the user settings start absent.
class KpTestInstallation
{
public:
    explicit KpTestInstallation(const QString& configXml = QString());
    ~KpTestInstallation();

    QString base() const { return dir.path(); }
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString resources() const { return dir.path() + QStringLiteral("/install/Resources"); }
    QString volumes() const { return dir.path() + QStringLiteral("/volumes"); }
    QString defaultRoot() const { return home() + QStringLiteral("/Pictures/TestLab/"); }

    // Rewrites "default.xml" and reads it again (a fresh configuration object).
    void useConfig(const QString& xml);

    // The configuration of the fixture folder.
    static QString fixtureConfig();
    // The configuration with one top-level element set to a text (added when missing).
    static QString withSetting(const QString& xml, const QString& element, const QString& text);

    // Forgets the user settings object (it is left alive, as the program does).
    static void forgetSettings();

    static void writeFile(const QString& path, const QByteArray& data);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir dir;
};

#endif // KPSETTINGSTESTSUPPORT_H
