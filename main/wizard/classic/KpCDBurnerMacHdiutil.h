#ifndef KPCDBURNERMACHDIUTIL_H
#define KPCDBURNERMACHDIUTIL_H

#include "KpCDBurner.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <atomic>

class QProcess;

// The program's burner ("hdiutil", shown as the writer supported by the system's disc tools).
// It builds the image with the image builder of KpDiscTools and writes it with the disc writer
// of KpDiscTools to the drive found after the build.  Without a drive it asks for no disc and
// has the closing text name the image, which the customer can then write with another program.
//
// A burn writes the image this burner built last: a successful build links the image to the
// next burn, and a burn that ran its tool to the end uses the link up.
class KpCDBurnerMacHdiutil : public KpCDBurner
{
    Q_OBJECT
public:
    KpCDBurnerMacHdiutil(QObject* parent = nullptr, const char* name = "");
    ~KpCDBurnerMacHdiutil() override;

    // The one burner of the process (registered on first use).
    static KpCDBurnerMacHdiutil* instance();

    void cleanup() override;
    QString name() const override;
    QString externalName() const override;
    QString vendor() const override { return QString(); }
    QString product() const override { return QString(); }
    QString revision() const override { return QString(); }
    int maxWriteSpeed() const override { return 52; }
    int currentWriteSpeed() const override { return myWriteSpeed; }
    bool setWriteSpeed(int speed) override;
    bool BUPsupported() const override { return true; }
    bool BUPenabled() const override { return true; }
    bool enableBUP(bool) override { return true; }
    int bufferSizeInKB() const override { return 0; }
    bool testWriteSupported() const override { return true; }
    bool buildIsoImage(const QString& sourceFolder, const QString& imagePath) override;
    // True while a drive is there.
    bool shallIAskForMedium() const override;
    // True when no drive is there: the customer writes the image himself.
    bool shallIShowISOFinalScreen() const override;
    bool burnCD(const QString& imagePath, bool flag) override;
    bool eject() override { return true; }
    // A drive was found after the last build.
    bool unitReady() override;
    // The writer ejects the disc itself.
    bool ejectLoop() override { return true; }
    // The folder's size in KB; 0 when it cannot be told.
    virtual int estimateNeededImageSize(const QString& folder);

    // The image the next burn writes (empty when there is none).
    QString imagePath() const;
    // The drive found after the last build.
    QString drive() const;

signals:
    void progress_indeterminate();
    void progress_insertMedium();

public slots:
    void outputStandardReceived();

private:
    void releaseProcess();

    mutable QMutex myMutex;
    QString myImagePath;
    QString myDrive;
    std::atomic<int> myOutputSeen{0};
    QProcess* myBurnProcess = nullptr; // lives in the burning thread
    qint64 myBurnPid = 0;
    QByteArray myPending;
    int myWriteSpeed = 2;
};

#endif // KPCDBURNERMACHDIUTIL_H
