/*
 * Answers with the replacement provider when one is set and with QStorageInfo otherwise. The
 * provider is copied under the mutex and run outside it, so it may itself call setProvider().
 */
#include "KpDiskSpace.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QStorageInfo>

namespace {

QMutex& providerMutex()
{
    static QMutex mutex;
    return mutex;
}

KpDiskSpace::Provider& provider()
{
    static KpDiskSpace::Provider p;
    return p;
}

KpDiskSpace::Space realQuery(const QString& path)
{
    KpDiskSpace::Space space;
    // A path that does not exist leaves valid false, and the zero sizes then mean nothing.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return space;
    QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return space;
    space.valid = true;
    space.total = static_cast<double>(storage.bytesTotal());
    space.free = static_cast<double>(storage.bytesAvailable());
    return space;
}

} // namespace

KpDiskSpace::Space KpDiskSpace::query(const QString& path)
{
    Provider p;
    {
        QMutexLocker lock(&providerMutex());
        p = provider();
    }
    return p ? p(path) : realQuery(path);
}

void KpDiskSpace::setProvider(Provider p)
{
    QMutexLocker lock(&providerMutex());
    provider() = std::move(p);
}
