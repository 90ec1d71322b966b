#ifndef PANELSFIXTURE_H
#define PANELSFIXTURE_H

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class KpOfflineClientFactory;

// A throw-away installation for the tests of the main screen's panels and album views: HOME,
// the settings store and the installation root point into a temporary folder, the
// application configuration and the design file are written there, the user settings start
// absent and the standard UI factory is made.
class PanelsEnvironment
{
public:
    explicit PanelsEnvironment(const QString& extraConfigElements = QString());
    ~PanelsEnvironment();

    QString base() const { return dir.path(); }
    QString resources() const { return dir.path() + QStringLiteral("/install/Resources"); }

    // Writes the design file "config/portal.xml" of the installation.
    void writePortal(const QString& panelsXml);
    // Writes a file below the installation's resource folder.
    void writeResource(const QString& relativePath, const QByteArray& data);
    // Writes a one-colour picture below the installation's resource folder.
    void writePicture(const QString& relativePath, const QSize& size, const QColor& colour);
    // A one-colour JPEG picture at an absolute path.
    static void writeJpeg(const QString& path, const QSize& size, const QColor& colour);
    static void writeFile(const QString& path, const QByteArray& data);

    // Forgets the user settings object (the next instance() reads afresh).
    static void forgetSettings();

    KpOfflineClientFactory* factory = nullptr;

private:
    QTemporaryDir dir;
};

#endif
