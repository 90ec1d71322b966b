#ifndef KPTESTUIENVIRONMENT_H
#define KPTESTUIENVIRONMENT_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class KpOfflineClientFactory;
class KpWizardFactory;

// A throw-away installation for the tests of dialogs and wizards: HOME, the settings store and
// the installation root in a temporary folder, the test lab's configuration
// ("settings/default.xml" of the fixtures) with extra elements, its mandatory customer fields,
// English texts, fresh user settings and the standard UI factory with its widget styles.
class KpTestUiEnvironment
{
public:
    explicit KpTestUiEnvironment(const QString& extraConfigElements = QString());
    ~KpTestUiEnvironment();

    QString base() const { return dir.path(); }
    QString resources() const { return dir.path() + QStringLiteral("/install/Resources"); }
    // Writes a file below the installation's resource folder.
    void writeResource(const QString& relativePath, const QByteArray& data);
    // A one-colour JPEG below the installation's resource folder.
    void writePicture(const QString& relativePath, int width, int height);

    KpOfflineClientFactory* factory = nullptr;
    KpWizardFactory* wizards = nullptr;

private:
    QTemporaryDir dir;
};

#endif
