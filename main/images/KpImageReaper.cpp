/*
 * A clean-up run gathers the numbers and names still referred to in inUse, then deletes what is
 * not among them. buildList reads the current cart, the open albums and the album and cart files.
 * unusedImages compares the store folder with that list and, in the same pass, notes optimised
 * copies in optimizedNames. remove deletes the reported pictures, removeOptimizedImages uses up
 * the noted names, and removeCPR consults inUse again. The steps therefore depend on the order in
 * which reapUnusedImages calls them: with an empty inUse, each numbered picture would count as
 * unused.
 */
#include "KpImageReaper.h"

#include "KpAbstractOrder.h"
#include "KpAlbum.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpOrder.h"
#include "KpPlatformIndependent.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <memory>

// instance() may already have run from a static initialiser elsewhere. The pointer is zero until
// then, so the object is created once and this line receives that same object.
KpImageReaper* theGrimReaper = KpImageReaper::instance();

namespace {

// Store files carry an eight-digit number at the start of their names.
bool startsWithStoreNumber(const QString& name)
{
    if (name.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!name.at(i).isDigit())
            return false;
    return true;
}

} // namespace

KpImageReaper* KpImageReaper::instance()
{
    if (!theGrimReaper)
        theGrimReaper = new KpImageReaper();
    return theGrimReaper;
}

void KpImageReaper::reapUnusedImages()
{
    KpImageReaper* reaper = instance();
    if (!reaper->on_) {
        qDebug() << "KpImageReaper::reapUnusedImages --- INFO: switched off, nothing removed.";
        return;
    }
    KpConfig* config = KpConfig::instance();
    if (!config->sessionID().isEmpty()) {
        qDebug() << "KpImageReaper::reapUnusedImages --- INFO: an interrupted order can still be "
                    "resumed, nothing removed.";
        return;
    }
    if (!config->dataRootError().isEmpty()) {
        qWarning() << "KpImageReaper::reapUnusedImages --- WARNING: the data root is not usable,"
                      " nothing removed.";
        return;
    }
    reaper->buildList();
    // unusedImages allocates its list for the caller, even when it is empty, so the pointer can be
    // followed without a null test.
    std::unique_ptr<QStringList> unused(reaper->unusedImages());
    reaper->remove(*unused);
    reaper->removeOptimizedImages();
    reaper->removeCPR();
    reaper->removeDownloads();
}

void KpImageReaper::addLinesOfFile(const QString& path, bool savedCart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QString line = QString::fromLatin1(file.readLine());
        // Takes off "\n" as well as "\r\n", so that a blank line counts as empty below.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A cart line gives two entries: "00000042.jpg", a tab and "2" add "00000042.jpg" and
        // "00000042". The whole field can match a folder name in removeCPR, the short form a store
        // number in imageIsInUse. A line without a tab has one field and is skipped.
        if (savedCart) {
            const QStringList fields = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
            if (fields.size() < 2)
                continue;
            inUse.append(fields.first());
            inUse.append(line.left(8));
        } else if (!line.isEmpty()) {
            inUse.append(line.left(8));
        }
    }
}

void KpImageReaper::buildList()
{
    inUse.clear();

    KpOrder* cart = KpOrder::instance();
    std::unique_ptr<QList<KpImagePtr>> pictures(cart->images());
    for (const KpImagePtr& picture : *pictures)
        inUse.append(picture->getInternalName().left(8));
    // These names go in whole, because removeCPR compares complete folder names.
    inUse.append(cart->cprNames());

    // A picture that an open album still shows may read its store file (a folder shows the
    // store copy once the picture was put into a user album): its file stays while it is shown.
    for (const KpAlbumAbstract* album : KpAlbumAbstract::albums()) {
        for (int row = 0; row < album->rowCount(); ++row) {
            const KpImagePtr picture = album->imageAt(row);
            if (picture && picture->isSavedImage())
                inUse.append(picture->getInternalName().left(8));
        }
    }

    // Every file of the album folder is a user album; reading the folder itself also covers
    // albums that the album list does not (yet) know.
    const QDir albums(KpConfig::instance()->albumDirectory());
    QSet<QString> albumFiles;
    for (const QString& name : albums.entryList(QDir::Files | QDir::Hidden, QDir::NoSort))
        albumFiles.insert(name);
    for (const QString& name : KpAlbum::getAlbums())
        albumFiles.insert(name);
    for (const QString& name : albumFiles)
        addLinesOfFile(albums.filePath(name), false);

    // Every file of the order folder: the named carts, the current carts of both languages
    // and the copies kept of loaded carts.
    const QDir orders(KpConfig::instance()->orderDirectory());
    QSet<QString> orderFiles;
    for (const QString& name : orders.entryList(QDir::Files | QDir::Hidden, QDir::NoSort))
        orderFiles.insert(name);
    std::unique_ptr<QStringList> saved(KpAbstractOrder::getOrders());
    for (const QString& name : *saved)
        orderFiles.insert(name);
    for (const QString& name : orderFiles)
        addLinesOfFile(orders.filePath(name), true);
}

bool KpImageReaper::imageIsInUse(const QString& name) const
{
    // The entries are compared whole, so the name has to be cut the same way as in buildList:
    // "00000042.jpg" is looked up as "00000042". Files that share a number are thus kept or
    // removed together.
    return inUse.contains(name.left(8));
}

QStringList* KpImageReaper::unusedImages()
{
    QStringList* result = new QStringList();
    const QString folder = KpImageSettings::imageDirectory();
    if (folder.isEmpty())
        return result;
    const QDir dir(folder);
    if (!dir.exists())
        return result;
    for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
        // A copy is noted before the number is looked at, so it goes even when its picture is in
        // use. The names pile up until removeOptimizedImages clears them.
        if (name.endsWith(QLatin1String("opti.jpg")))
            optimizedNames.append(name);
        if (!startsWithStoreNumber(name))
            continue;
        if (!imageIsInUse(name))
            result->append(name);
    }
    return result;
}

void KpImageReaper::remove(const QStringList& files)
{
    const QDir images(KpImageSettings::imageDirectory());
    const QDir infos(KpImageSettings::imageInfoDirectory());
    for (const QString& name : files) {
        // The method is public and takes lists from other callers too, so names that could lead
        // out of the folder or carry no store number are passed over.
        if (name.contains(QLatin1Char('/')) || !startsWithStoreNumber(name))
            continue;
        QFile::remove(images.filePath(name));
        // The info file is named by the number alone: "00000042.jpg" takes "00000042.xml" with it.
        QFile::remove(infos.filePath(name.left(8) + QStringLiteral(".xml")));
    }
}

void KpImageReaper::removeOptimizedImages()
{
    const QString imageFolder = KpImageSettings::imageDirectory();
    // QDir takes an empty path for the working directory, so an unset folder must not get that
    // far.
    if (!imageFolder.isEmpty()) {
        const QDir images(imageFolder);
        for (const QString& name : optimizedNames)
            if (!name.contains(QLatin1Char('/')))
                QFile::remove(images.filePath(name));
    }
    optimizedNames.clear();

    const QString optimizedFolder = KpImageSettings::optimizedImageDirectory();
    if (optimizedFolder.isEmpty())
        return;
    const QDir optimized(optimizedFolder);
    if (!optimized.exists())
        return;
    for (const QString& name :
         optimized.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        QFile::remove(optimized.filePath(name));
}

void KpImageReaper::removeCPR()
{
    if (!KpConfig::cprDirIsDefault())
        return;
    const QDir folder = KpConfig::cprDir();
    if (folder.path().isEmpty() || !folder.exists())
        return;
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // An exact comparison with the cart's cprNames and the first fields of saved cart lines.
        if (inUse.contains(name))
            continue;
        KpCPRContainer::removeFile(name);
    }
}

void KpImageReaper::removeDownloads()
{
    const QString folder = KpConfig::instance()->downloadsDirectory();
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    KpPlatformIndependent::removeDir(folder);
}
