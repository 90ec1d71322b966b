#include "KpCPRContainer.h"

#include "KpConfig.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

namespace {
void refuse(const char* method)
{
    qWarning().noquote() << QStringLiteral("KpCPRContainer::%1 --- WARNING: complex-product "
                                           "containers are not available in this build.")
                                .arg(QLatin1String(method));
}
} // namespace

KpCPRContainer::KpCPRContainer() {}

KpCPRContainer::KpCPRContainer(const QString& name) : myName(name) {}

KpCPRContainer::KpCPRContainer(const QDir& dir)
    : myName(dir.dirName()), myPath(dir.absolutePath())
{
}

QString KpCPRContainer::path() const
{
    if (!myPath.isEmpty())
        return myPath;
    return KpConfig::cprDir().path() + QLatin1Char('/') + myName;
}

QString KpCPRContainer::productID() const
{
    QFile file(path() + QStringLiteral("/productid.txt"));
    if (myName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

void KpCPRContainer::copyContentFrom(const QDir&) { refuse("copyContentFrom"); }
void KpCPRContainer::copyContentTo(const QDir&) { refuse("copyContentTo"); }

bool KpCPRContainer::saveAs(bool)
{
    refuse("saveAs");
    return false;
}

KpCPRContainer* KpCPRContainer::load(bool& cancelled)
{
    refuse("load");
    cancelled = true;
    return nullptr;
}

KpCPRContainer* KpCPRContainer::load(bool& cancelled, const QString&)
{
    refuse("load");
    cancelled = false;
    return nullptr;
}
