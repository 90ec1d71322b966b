/*
 * Stands in for a CD writer in tests: it records build and burn requests in calls, emits progress
 * signals synchronously and returns the results set in its public fields.
 */
#include "KpCDBurnerFake.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

KpCDBurnerFake::KpCDBurnerFake() : KpCDBurner(nullptr, "fake") {}

KpCDBurnerFake::~KpCDBurnerFake() = default;

bool KpCDBurnerFake::buildIsoImage(const QString& sourceFolder, const QString& imagePath)
{
    // Recorded before the success check, so a refused build also shows up in calls; it has emitted
    // iso_begin but no iso_end.
    calls << QStringLiteral("build|%1|%2").arg(sourceFolder, imagePath);
    emit iso_begin();
    if (!buildSucceeds)
        return false;
    QFile image(imagePath);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QDir folder(sourceFolder);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        image.write(name.toUtf8() + '\n');
        image.write(file.readAll());
    }
    // resize sets the exact length: with imageSize 10, a 4-byte image grows and a 25-byte one is
    // cut.
    if (imageSize > 0)
        image.resize(imageSize);
    emit iso_writePercent(50);
    emit iso_end();
    return true;
}

bool KpCDBurnerFake::burnCD(const QString& imagePath, bool)
{
    calls << QStringLiteral("burn|%1").arg(imagePath);
    emit progress_begin();
    emit progress_startWrite();
    emit progress_writePercent(42);
    emit progress_endWrite();
    return burnSucceeds;
}

bool KpCDBurnerFake::eject()
{
    ++ejectCalls;
    if (ejectFailures > 0) {
        --ejectFailures;
        return false;
    }
    return true;
}
