#ifndef KPCDBURNER_H
#define KPCDBURNER_H

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A disc burner: builds the disc image of a CD order's folder and writes it to a disc.  The
// program knows its burners through a process-wide registry that every burner joins from its
// constructor (and leaves when it is destroyed); the wizards fill their burner choice from
// list() and look the chosen entry up with burner().
//
// buildIsoImage, estimateNeededImageSize, burnCD and ejectLoop run in a KpCDBurnThread; the
// signals therefore reach the wizards queued.  cleanup() is called from the GUI thread.
class KpCDBurner : public QObject
{
    Q_OBJECT
public:
    KpCDBurner(QObject* parent, const char* name);
    ~KpCDBurner() override;

    virtual void cleanup();
    virtual QString name() const = 0;
    virtual QString externalName() const = 0;
    virtual QString vendor() const = 0;
    virtual QString product() const = 0;
    virtual QString revision() const = 0;
    virtual int maxWriteSpeed() const = 0;
    virtual int currentWriteSpeed() const = 0;
    virtual bool setWriteSpeed(int speed) = 0;
    virtual bool BUPsupported() const = 0;
    virtual bool BUPenabled() const = 0;
    virtual bool enableBUP(bool on) = 0;
    virtual int bufferSizeInKB() const = 0;
    virtual bool testWriteSupported() const = 0;
    // Builds the image of the folder at imagePath.
    virtual bool buildIsoImage(const QString& sourceFolder, const QString& imagePath) = 0;
    // The wizard lets the user choose the image file before the build.
    virtual bool shallIAskForISOFileName() const;
    // The wizard asks for a blank disc before the burn.
    virtual bool shallIAskForMedium() const = 0;
    // The closing text names the image.
    virtual bool shallIShowISOFinalScreen() const;
    virtual bool burnCD(const QString& imagePath, bool flag) = 0;
    virtual bool eject() = 0;
    // A drive that can write the disc is there.
    virtual bool unitReady() = 0;
    // Calls eject() until it succeeds, sleeping between the calls after the first two
    // minutes; gives up (false) after the limit of KpDiscTools.  Emits progress_finished()
    // after a successful eject.
    virtual bool ejectLoop();

    // ---- registry ------------------------------------------------------------------------------
    static void initList();
    static void add(KpCDBurner* burner);
    // Takes the burner out of the registry (its destructor does so too).
    static void remove(KpCDBurner* burner);
    static QList<KpCDBurner*>::const_iterator begin();
    static QList<KpCDBurner*>::const_iterator end();
    // The external names of the registered burners, in registration order.
    static QStringList list();
    // The first burner whose name or external name is `name`; null when none.
    static KpCDBurner* burner(const QString& name);

    void emitWriteProgress(int percent) { emit progress_writePercent(percent); }
    void emitISOProgress(int percent) { emit iso_writePercent(percent); }

signals:
    void iso_begin();
    void iso_writePercent(int percent);
    void iso_end();
    void progress_begin();
    void progress_sendOPC();
    void progress_startWrite();
    void progress_writePercent(int percent);
    void progress_endWrite();
    void progress_closeSession();
    void progress_finalize();
    void progress_finished();
};

#endif // KPCDBURNER_H
