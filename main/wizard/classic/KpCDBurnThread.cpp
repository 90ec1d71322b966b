/*
 * Runs one burner job in a worker thread: the parameter setter called last decides between image
 * build and burn, and run() passes the burner's answer to setSuccess().
 */
#include "KpCDBurnThread.h"

#include "KpCDBurner.h"

KpCDBurnThread::KpCDBurnThread(KpCDBurner* burner) : myBurner(burner) {}

KpCDBurnThread::~KpCDBurnThread() = default;

void KpCDBurnThread::setBurner(KpCDBurner* burner)
{
    myBurner = burner;
}

void KpCDBurnThread::setBurnParameters(const QString& imagePath, bool flag)
{
    myImagePath = imagePath;
    myFlag = flag;
    myMode = 1;
}

void KpCDBurnThread::setISOParameters(const QString& sourceFolder, const QString& imagePath)
{
    mySourceFolder = sourceFolder;
    myImagePath = imagePath;
    myMode = 0;
}

void KpCDBurnThread::run()
{
    if (!myBurner)
        return;
    if (myMode == 0) {
        setSuccess(myBurner->buildIsoImage(mySourceFolder, myImagePath));
    } else if (myMode == 1) {
        setSuccess(myBurner->burnCD(myImagePath, myFlag));
        // Runs after a failed burn too; its own result is dropped, so success() keeps telling
        // about the burn alone.
        myBurner->ejectLoop();
    }
}
