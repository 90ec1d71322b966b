/*
 * Keeps the process-wide list of burners and supplies the defaults that a burner may override.
 * Burners enter and leave the list through their constructor and destructor, and the lookups call
 * initList() first, so the program's own burner is there from the first question on. Changes to
 * the list are made under one mutex that is not recursive: nothing that holds it may create or
 * destroy a burner.
 */
#include "KpCDBurner.h"

#include "KpCDBurnerMacHdiutil.h"
#include "KpClock.h"
#include "KpDiscTools.h"

#include <QtCore/QDebug>
#include <QtCore/QMutex>

namespace {

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<KpCDBurner*>* registry = nullptr;
bool defaultsMade = false;

} // namespace

KpCDBurner::KpCDBurner(QObject* parent, const char* name) : QObject(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    add(this);
}

KpCDBurner::~KpCDBurner()
{
    remove(this);
}

void KpCDBurner::cleanup() {}

bool KpCDBurner::shallIAskForISOFileName() const
{
    return false;
}

bool KpCDBurner::shallIShowISOFinalScreen() const
{
    return false;
}

bool KpCDBurner::ejectLoop()
{
    const KpDiscTools::Limits limits = KpDiscTools::limits();
    const QDateTime start = KpClock::now();
    while (!eject()) {
        const qint64 elapsed = start.msecsTo(KpClock::now());
        // Tested only after a failed eject(), so eject() is called at least once. Until
        // ejectSlowAfterMs has passed, the next call follows without a pause.
        if (elapsed > limits.ejectGiveUpMs) {
            qWarning() << "KpCDBurner::ejectLoop --- WARNING: the disc was not ejected; giving up.";
            return false;
        }
        if (elapsed > limits.ejectSlowAfterMs)
            KpClock::sleep(limits.ejectSlowSleepMs);
    }
    emit progress_finished();
    return true;
}

void KpCDBurner::initList()
{
    {
        QMutexLocker lock(&registryMutex());
        if (!registry)
            registry = new QList<KpCDBurner*>;
        if (defaultsMade)
            return;
        // Set before the burner is made, and the lock is let go first: the burner's constructor
        // calls add(), which takes the same mutex and would otherwise wait for itself forever.
        defaultsMade = true;
    }
    // The program's own burner, made once and kept for the whole process.
    KpCDBurnerMacHdiutil::instance();
}

void KpCDBurner::add(KpCDBurner* burner)
{
    QMutexLocker lock(&registryMutex());
    if (!registry)
        registry = new QList<KpCDBurner*>;
    // Null and repeated entries are ignored, so list() offers a burner once.
    if (burner && !registry->contains(burner))
        registry->append(burner);
}

void KpCDBurner::remove(KpCDBurner* burner)
{
    QMutexLocker lock(&registryMutex());
    if (registry)
        registry->removeAll(burner);
}

QList<KpCDBurner*>::const_iterator KpCDBurner::begin()
{
    initList();
    return registry->cbegin();
}

QList<KpCDBurner*>::const_iterator KpCDBurner::end()
{
    initList();
    return registry->cend();
}

QStringList KpCDBurner::list()
{
    initList();
    QStringList names;
    QMutexLocker lock(&registryMutex());
    for (KpCDBurner* burner : *registry)
        names.append(burner->externalName());
    return names;
}

KpCDBurner* KpCDBurner::burner(const QString& name)
{
    initList();
    QMutexLocker lock(&registryMutex());
    for (KpCDBurner* burner : *registry) {
        if (burner->name() == name || burner->externalName() == name)
            return burner;
    }
    return nullptr;
}
