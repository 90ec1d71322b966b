/*
 * Reduces the state of a container folder to a SHA-1 value in hexadecimal and compares it with the
 * one kept in that folder earlier. The stamp of the whole container is built from a sorted listing
 * and reads no file content, while the stamp of the layout hashes content. Keeping a stamp writes
 * two lines, the value and then the language, and the two questions asked later each read one of
 * them back.
 */
#include "KpVerdictStamp.h"
#include "KpWholeFile.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace KpPLUGIN {

namespace {

// The verdict and its stamp are written after the container was judged: they are no part of
// what was judged.
bool isVerdictFile(const QString& name)
{
    // The stamp needs a test of its own because it ends in ".stamp"; the pattern takes in the
    // details file.
    return name == KpVerdictStamp::fileName() || name == KpVerdictStamp::trialFileName()
           || (name.startsWith(QLatin1String("warnings")) && name.endsWith(QLatin1String(".txt")));
}

} // namespace

QString KpVerdictStamp::fileName()
{
    return QStringLiteral("warnings_serious.stamp");
}

QString KpVerdictStamp::trialFileName()
{
    return QStringLiteral("order_trial.txt");
}

QString KpVerdictStamp::detailsFileName()
{
    return QStringLiteral("warnings_serious_details.txt");
}

QByteArray KpVerdictStamp::of(const QString& containerPath)
{
    const QDir container(containerPath);
    if (containerPath.isEmpty() || !container.exists())
        return QByteArray();
    QStringList entries;
    QDirIterator it(container.absolutePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Only files directly in the container are left out: a file of such a name in a subfolder
        // still counts.
        if (isVerdictFile(info.fileName()) && info.path() == container.absolutePath())
            continue;
        // The path is relative, so moving the whole folder does not by itself change the stamp.
        entries << QStringLiteral("%1\t%2\t%3")
                       .arg(container.relativeFilePath(info.filePath()))
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no order; without sorting, the same files could give different stamps.
    std::sort(entries.begin(), entries.end());
    // An existing folder without files still gets a stamp, the hash of an empty text.
    return QCryptographicHash::hash(entries.join(QLatin1Char('\n')).toUtf8(),
                                    QCryptographicHash::Sha1)
        .toHex();
}

void KpVerdictStamp::keep(const QString& containerPath, const QString& language)
{
    const QByteArray stamp = of(containerPath);
    if (stamp.isEmpty())
        return;
    KpPLUGIN::writeWholeFile(QDir(containerPath).filePath(fileName()),
                             stamp + '\n' + language.toUtf8() + '\n');
}

bool KpVerdictStamp::holds(const QString& containerPath)
{
    QFile file(QDir(containerPath).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray kept = file.readLine().trimmed();
    return !kept.isEmpty() && kept == of(containerPath);
}

bool KpVerdictStamp::toldIn(const QString& containerPath, const QString& language)
{
    QFile file(QDir(containerPath).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Skips the stamp line: the language is compared whether or not the stamp still holds.
    file.readLine();
    return QString::fromUtf8(file.readLine().trimmed()) == language;
}

QByteArray KpVerdictStamp::ofLayout(const QString& containerPath)
{
    const QDir container(containerPath);
    QFile layout(container.filePath(QStringLiteral("layout.xml")));
    if (!layout.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&layout);
    QFile product(container.filePath(QStringLiteral("productid.txt")));
    if (product.open(QIODevice::ReadOnly)) {
        // The separator makes an empty product ID file differ from a missing one.
        hash.addData(QByteArrayLiteral("\nproductid\n"));
        hash.addData(&product);
    }
    return hash.result().toHex();
}

} // namespace KpPLUGIN
