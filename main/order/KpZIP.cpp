#include "KpZIP.h"

#include "KpCPRContainer.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <unzip.h>

#include <memory>

namespace {

qint64 byteLimit = Q_INT64_C(4) * 1024 * 1024 * 1024;
int entryLimit = 100000;

const unsigned long unixHost = 3;
const unsigned long typeMask = 0170000;
const unsigned long linkType = 0120000;

void warn(const QString& text)
{
    qWarning().noquote() << QStringLiteral("KpZIP::unzip --- WARNING: ") + text;
}

struct ZipCloser
{
    void operator()(void* file) const
    {
        if (file)
            unzClose(file);
    }
};

// Reads every entry of the archive into the folder; false with a warning on the first entry
// that is refused or cannot be read.
bool unpackInto(unzFile archive, const QString& root, const QString& archiveName)
{
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        warn(QStringLiteral("%1 is damaged.").arg(archiveName));
        return false;
    }
    if (global.number_entry > quint64(entryLimit)) {
        warn(QStringLiteral("%1 has too many entries (%2).").arg(archiveName).arg(global.number_entry));
        return false;
    }
    qint64 total = 0;
    QByteArray buffer(65536, Qt::Uninitialized);
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        unz_file_info64 info;
        char nameBuffer[4096];
        if (unzGetCurrentFileInfo64(archive, &info, nameBuffer, sizeof(nameBuffer), nullptr, 0,
                                    nullptr, 0)
                != UNZ_OK
            || info.size_filename >= sizeof(nameBuffer)) {
            warn(QStringLiteral("%1 is damaged.").arg(archiveName));
            return false;
        }
        const QByteArray rawName(nameBuffer, int(info.size_filename));
        QString name = QString::fromUtf8(rawName);
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        if (isFolder)
            name.chop(1);
        const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (rawName.contains('\0') || !KpCPRContainer::isSafeRelativePath(name)
            || !cleaned.startsWith(root + QLatin1Char('/'))) {
            warn(QStringLiteral("entry '%1' of %2 leads out of the target folder; archive "
                                "refused.").arg(name, archiveName));
            return false;
        }
        const unsigned long host = (info.version >> 8) & 0xff;
        const bool isLink = host == unixHost && ((info.external_fa >> 16) & typeMask) == linkType;
        if (isLink) {
            warn(QStringLiteral("link '%1' of %2 skipped.").arg(name, archiveName));
        } else if (isFolder) {
            if (!QDir(root).mkpath(name)) {
                warn(QStringLiteral("could not create the folder %1.").arg(cleaned));
                return false;
            }
        } else {
            if (qint64(info.uncompressed_size) < 0
                || total + qint64(info.uncompressed_size) > byteLimit) {
                warn(QStringLiteral("%1 unpacks to more than %2 bytes; archive refused.")
                         .arg(archiveName).arg(byteLimit));
                return false;
            }
            const int slash = int(name.lastIndexOf(QLatin1Char('/')));
            if (slash > 0 && !QDir(root).mkpath(name.left(slash))) {
                warn(QStringLiteral("could not create the folder of %1.").arg(cleaned));
                return false;
            }
            const QFileInfo existing(cleaned);
            if (existing.isDir() || existing.isSymLink()) {
                warn(QStringLiteral("entry '%1' of %2 appears twice.").arg(name, archiveName));
                return false;
            }
            if (unzOpenCurrentFile(archive) != UNZ_OK) {
                warn(QStringLiteral("entry '%1' of %2 cannot be read.").arg(name, archiveName));
                return false;
            }
            QFile out(cleaned);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                unzCloseCurrentFile(archive);
                warn(QStringLiteral("could not write %1.").arg(cleaned));
                return false;
            }
            bool ok = true;
            for (;;) {
                const int got = unzReadCurrentFile(archive, buffer.data(), unsigned(buffer.size()));
                if (got < 0) {
                    warn(QStringLiteral("entry '%1' of %2 is damaged.").arg(name, archiveName));
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                // The sizes in the archive may lie: the bytes really written count.
                total += got;
                if (total > byteLimit) {
                    warn(QStringLiteral("%1 unpacks to more than %2 bytes; archive refused.")
                             .arg(archiveName).arg(byteLimit));
                    ok = false;
                    break;
                }
                if (out.write(buffer.constData(), got) != got) {
                    warn(QStringLiteral("could not write %1.").arg(cleaned));
                    ok = false;
                    break;
                }
            }
            out.close();
            if (unzCloseCurrentFile(archive) != UNZ_OK && ok) {
                warn(QStringLiteral("entry '%1' of %2 is damaged (checksum).").arg(name, archiveName));
                ok = false;
            }
            if (!ok)
                return false;
        }
        status = unzGoToNextFile(archive);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        warn(QStringLiteral("%1 is damaged.").arg(archiveName));
        return false;
    }
    return true;
}

// Moves the unpacked tree into the target, replacing files of the same name.
bool moveInto(const QString& from, const QString& to)
{
    const QDir source(from);
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDir::NoSort);
    bool ok = true;
    for (const QFileInfo& entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(target);
        if (entry.isDir()) {
            if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
                warn(QStringLiteral("%1 exists and is not a folder.").arg(target));
                ok = false;
                continue;
            }
            if (!existing.exists()) {
                if (!QDir().rename(entry.absoluteFilePath(), target)) {
                    warn(QStringLiteral("could not move %1.").arg(target));
                    ok = false;
                }
                continue;
            }
            ok = moveInto(entry.absoluteFilePath(), target) && ok;
        } else {
            if (existing.isDir() && !existing.isSymLink()) {
                warn(QStringLiteral("%1 exists and is a folder.").arg(target));
                ok = false;
                continue;
            }
            if (existing.exists() || existing.isSymLink())
                QFile::remove(target);
            if (!QFile::rename(entry.absoluteFilePath(), target)) {
                warn(QStringLiteral("could not move %1.").arg(target));
                ok = false;
            }
        }
    }
    return ok;
}

} // namespace

void KpZIP::setLimits(qint64 maximumBytes, int maximumEntries)
{
    byteLimit = maximumBytes;
    entryLimit = maximumEntries;
}

qint64 KpZIP::maximumBytes()
{
    return byteLimit;
}

int KpZIP::maximumEntries()
{
    return entryLimit;
}

bool KpZIP::unzip(const QString& zipFile, const QString& targetFolder, bool showProgress)
{
    std::unique_ptr<QProgressDialog> progress;
    if (showProgress) {
        const QString label = KpTR::TRANSLATE(QCoreApplication::translate("KpZIP", "Unpacking ..."),
                                              QCoreApplication::translate("KpZIP", "@Auspacken ..."));
        if (myFactory) {
            progress.reset(myFactory->createProgressDialog(QString(), 0, QApplication::activeWindow()));
        } else {
            progress.reset(new QProgressDialog(QString(), QString(), 0, 0,
                                               QApplication::activeWindow()));
            progress->setMinimumDuration(0);
        }
        progress->setLabelText(label);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<void, ZipCloser> archive(unzOpen64(zipFile.toUtf8().constData()));
    QString archiveName = zipFile;
    if (!archive) {
        archiveName = zipFile + QStringLiteral(".zip");
        archive.reset(unzOpen64(archiveName.toUtf8().constData()));
    }
    if (!archive) {
        warn(QStringLiteral("%1 cannot be opened.").arg(zipFile));
        return false;
    }

    if (!QDir().mkpath(targetFolder)) {
        warn(QStringLiteral("the folder %1 cannot be created.").arg(targetFolder));
        return false;
    }
    const QString root = QDir::cleanPath(QDir(targetFolder).absolutePath());
    QTemporaryDir work(root + QStringLiteral("/.unzip-XXXXXX"));
    if (!work.isValid()) {
        warn(QStringLiteral("no working folder in %1.").arg(root));
        return false;
    }
    const QString workRoot = QDir::cleanPath(work.path());
    bool ok = unpackInto(archive.get(), workRoot, archiveName);
    archive.reset();
    QCoreApplication::processEvents();
    if (ok)
        ok = moveInto(workRoot, root);
    return ok;
}
