#ifndef KPCDBURNERFAKE_H
#define KPCDBURNERFAKE_H

#include "KpCDBurner.h"

#include <QtCore/QStringList>

// A burner of the tests: it "builds" the image by writing the folder's file names and bytes
// into the image file, "burns" by emitting the burn signals, and answers as configured.
class KpCDBurnerFake : public KpCDBurner
{
    Q_OBJECT
public:
    KpCDBurnerFake();
    ~KpCDBurnerFake() override;

    QString name() const override { return QStringLiteral("fake"); }
    QString externalName() const override { return QStringLiteral("Test writer"); }
    QString vendor() const override { return QStringLiteral("test"); }
    QString product() const override { return QString(); }
    QString revision() const override { return QString(); }
    int maxWriteSpeed() const override { return maxSpeed; }
    int currentWriteSpeed() const override { return speed; }
    bool setWriteSpeed(int value) override
    {
        speed = value;
        return true;
    }
    bool BUPsupported() const override { return true; }
    bool BUPenabled() const override { return true; }
    bool enableBUP(bool) override { return true; }
    int bufferSizeInKB() const override { return 0; }
    bool testWriteSupported() const override { return true; }
    bool buildIsoImage(const QString& sourceFolder, const QString& imagePath) override;
    bool shallIAskForISOFileName() const override { return askForFileName; }
    bool shallIAskForMedium() const override { return askForMedium; }
    bool shallIShowISOFinalScreen() const override { return showFinalScreen; }
    bool burnCD(const QString& imagePath, bool flag) override;
    bool eject() override;
    bool unitReady() override { return ready; }
    void cleanup() override { calls << QStringLiteral("cleanup"); }

    bool askForFileName = false;
    bool askForMedium = true;
    bool showFinalScreen = false;
    bool ready = true;
    bool buildSucceeds = true;
    bool burnSucceeds = true;
    // Bytes the image is padded to (0: as written).
    qint64 imageSize = 0;
    int maxSpeed = 16;
    int speed = 0;
    int ejectFailures = 0;
    int ejectCalls = 0;
    QStringList calls; // "build|folder|image", "burn|image", "cleanup"
};

#endif // KPCDBURNERFAKE_H
