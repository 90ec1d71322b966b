#ifndef KPCDBURNTHREAD_H
#define KPCDBURNTHREAD_H

#include "KpThread.h"

#include <QtCore/QString>

class KpCDBurner;

// One image build or one burn of a burner, run outside the GUI thread.  The wizard makes the
// thread, gives it its parameters, starts it, waits with waitAndProcessEvents, reads success()
// and deletes it.  A thread given no parameters does nothing.
class KpCDBurnThread : public KpThread
{
    Q_OBJECT
public:
    explicit KpCDBurnThread(KpCDBurner* burner);
    ~KpCDBurnThread() override;

    virtual void setBurner(KpCDBurner* burner);
    // Burn the image (the source folder stays as it was).
    virtual void setBurnParameters(const QString& imagePath, bool flag);
    // Build the image of the folder.
    virtual void setISOParameters(const QString& sourceFolder, const QString& imagePath);

    int mode() const { return myMode; }

protected:
    void run() override;

private:
    KpCDBurner* myBurner;
    bool myFlag = false;
    QString mySourceFolder;
    QString myImagePath;
    int myMode = -1; // 0 build, 1 burn
};

#endif // KPCDBURNTHREAD_H
