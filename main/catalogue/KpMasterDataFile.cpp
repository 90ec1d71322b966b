/*
 * Finds, parses and unpacks the XML files of the catalogue lists, and keeps copies of the
 * downloaded ones. A reader passes the result of path() to read(), takes the entries below
 * contentNode() and gets their values with field() and intField(). KpMasterDataBackup copies the
 * files named by downloadedNames() when it is created, so it must exist before a download starts;
 * restore() puts them back, and the destructor removes leftover copies.
 */
#include "KpMasterDataFile.h"

#include <QDebug>
#include <QFile>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpConfig.h"
#include "KpPlatformIndependent.h"

QString KpMasterDataFile::path(const QString& name, bool resourceLookupBeforeSettings)
{
    if (KpConfig::hasInstance() || !resourceLookupBeforeSettings)
        return KpConfig::instance()->addConfigPath(name);
    return KpPlatformIndependent::addConfigPath(name);
}

KpMasterDataFile::ReadResult KpMasterDataFile::read(const QString& path, QDomDocument& document,
                                                    const char* who)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << who << "--- INFO: cannot open" << path;
        return NotOpened;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        qWarning().noquote() << who << "--- WARNING:" << path << "is not well-formed:" << message
                             << "line" << line << "column" << column;
        // Leaves the caller an empty document in place of whatever was parsed before the error.
        document.clear();
        return Malformed;
    }
    return Read;
}

QDomElement KpMasterDataFile::contentNode(const QDomElement& documentElement)
{
    if (documentElement.isNull())
        return QDomElement();
    if (documentElement.tagName() == QLatin1String("content"))
        return documentElement;
    return documentElement.firstChildElement(QStringLiteral("content"));
}

QString KpMasterDataFile::field(const QDomNode& entry, const QString& name)
{
    return entry.firstChildElement(name).text();
}

int KpMasterDataFile::intField(const QDomNode& entry, const QString& name)
{
    bool ok = false;
    // A text of 12 with spaces around it gives 12; 12.5, an empty text and a number too large for
    // int give 0, so a caller cannot tell a bad value from a real 0.
    const int value = field(entry, name).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QStringList KpMasterDataFile::downloadedNames()
{
    return { QStringLiteral("productlist.xml"), QStringLiteral("countrylist.xml"), QStringLiteral("dealerlist.xml"),
             QStringLiteral("deliverymethods.xml"), QStringLiteral("groupsets.xml"),
             QStringLiteral("creditcardtypes.xml") };
}

// ---- backup of the downloaded files ------------------------------------------------------------

namespace {

QString backupOf(const QString& path)
{
    return path + QStringLiteral(".previous");
}

} // namespace

KpMasterDataBackup::KpMasterDataBackup()
{
    for (const QString& name : KpMasterDataFile::downloadedNames()) {
        const QString path = KpMasterDataFile::path(name);
        // QFile::copy() does not overwrite, so a copy left from an earlier run would make the new
        // one fail.
        QFile::remove(backupOf(path));
        const bool existed = QFile::exists(path);
        myPaths << path;
        myExisted << existed;
        myKept << (existed && QFile::copy(path, backupOf(path)));
    }
}

KpMasterDataBackup::~KpMasterDataBackup()
{
    for (const QString& path : std::as_const(myPaths))
        QFile::remove(backupOf(path));
}

bool KpMasterDataBackup::restore()
{
    bool ok = true;
    for (int i = 0; i < myPaths.size(); ++i) {
        const QString& path = myPaths.at(i);
        // Must come before the removal below, which would delete a file that has no copy to
        // replace it.
        if (myExisted.at(i) && !myKept.at(i)) {
            // No copy could be made: the file cannot be taken back.
            qWarning().noquote() << "KpMasterDataBackup::restore --- WARNING: no copy of" << path;
            ok = false;
            continue;
        }
        // QFile::rename() fails on an existing target, so the new file goes first. The rename uses
        // up the copy: call restore() once, since a second run would remove the files the first
        // had put back.
        QFile::remove(path);
        if (myExisted.at(i) && !QFile::rename(backupOf(path), path)) {
            qWarning().noquote() << "KpMasterDataBackup::restore --- WARNING: could not restore" << path;
            ok = false;
        }
    }
    return ok;
}
