#include "KpAlbumAbstract.h"

#include "KpAlbumController.h"
#include "KpMessageText.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

QList<KpAlbumAbstract*> KpAlbumAbstract::albumRegistry;
QHash<QString, int> KpAlbumAbstract::myUsageCount;
QString KpAlbumAbstract::myUsageCountToolTimAdd = QStringLiteral("%0 times used");

namespace {
const char* const dragFormat = "KpImageDrag";

// Empties the result store the job shares with the pool.  The pool's own handle on a job is
// given up only a moment after the job reports that it has finished, so dropping the
// watcher's handle alone can leave the pictures of the job held on after the album (and
// whoever asks the store whether anybody else still holds a picture) believes them gone.
void dropJobResults(QFuture<KpAlbumImagePair> future)
{
    if (future.isValid() && future.isFinished() && future.isResultReadyAt(0))
        future.takeResult();
}
} // namespace

KpAlbumAbstract::KpAlbumAbstract(const QString& name, QObject* parent)
    : QAbstractListModel(parent)
    , albumName(name)
    , futureWatcher(nullptr)
{
    albumRegistry.append(this);
}

KpAlbumAbstract::~KpAlbumAbstract()
{
    stopJob(false);
    albumRegistry.removeAll(this);
    while (!images.isEmpty()) {
        KpImagePtr image = images.takeFirst();
        releaseFromStore(image);
    }
}

QString KpAlbumAbstract::name() const
{
    return albumName;
}

QList<KpAlbumAbstract*> KpAlbumAbstract::albums()
{
    return albumRegistry;
}

KpImagePtr KpAlbumAbstract::imageAt(int row) const
{
    if (row < 0 || row >= images.size())
        return KpImagePtr();
    return images.at(row);
}

bool KpAlbumAbstract::isAdding() const
{
    return futureWatcher != nullptr;
}

// ---- adding and removing ------------------------------------------------------------------

bool KpAlbumAbstract::addImage(const KpImagePtr& image)
{
    if (!image || image->isBrokenImage())
        return false;
    insertImage(int(images.size()), image);
    return true;
}

void KpAlbumAbstract::insertImage(int row, const KpImagePtr& image)
{
    beginInsertRows(QModelIndex(), row, row);
    images.insert(row, image);
    endInsertRows();
}

void KpAlbumAbstract::addImages(const QStringList& paths)
{
    QList<KpAlbumPathPair> pairs;
    for (const QString& path : paths) {
        if (path.isEmpty() || path == QLatin1String(".") || path == QLatin1String(".."))
            continue;
        pairs.append(KpAlbumPathPair(path, this));
    }
    if (!pairs.isEmpty())
        addImagesThreaded(pairs);
}

void KpAlbumAbstract::deleteImages(const QModelIndexList& indexes)
{
    if (indexes.isEmpty())
        return;
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.model() == this && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    beginResetModel();
    int removed = 0;
    for (int row : rows) {
        const int at = row - removed;
        if (at < 0 || at >= images.size())
            continue;
        KpImagePtr image = images.takeAt(at);
        releaseFromStore(image);
        ++removed;
    }
    endResetModel();
}

void KpAlbumAbstract::clearImages()
{
    stopJob(true);
    beginResetModel();
    QList<KpImagePtr> old;
    old.swap(images);
    endResetModel();
    for (KpImagePtr& image : old)
        releaseFromStore(image);
}

void KpAlbumAbstract::releaseFromStore(KpImagePtr& image)
{
    // The caller's pointer and the central list hold one reference each; any further holder
    // (a cart line, another album) still needs the central entry for look-ups by name.
    if (image && image->referenceCount() <= 2)
        image->remove();
    image = KpImagePtr();
}

QImage* KpAlbumAbstract::image(int row)
{
    KpImagePtr picture = imageAt(row);
    if (!picture)
        return nullptr;
    return picture->loadUpright();
}

bool KpAlbumAbstract::canAddImages()
{
    return true;
}

KpImagePtr KpAlbumAbstract::createKpImage(const QString& path)
{
    return KpImage::findOrCreateImage(path);
}

// ---- threaded add -------------------------------------------------------------------------

KpAlbumImagePair KpAlbumAbstract::mappedCreateKpImage(const KpAlbumPathPair& pair)
{
    return KpAlbumImagePair(pair.second->createKpImage(pair.first), pair.second);
}

bool KpAlbumAbstract::reducedAddImage(const KpAlbumImagePair& pair)
{
    if (!pair.second)
        return false;
    return pair.second->addImage(pair.first);
}

void KpAlbumAbstract::addImagesThreaded(const QList<KpAlbumPathPair>& pairs)
{
    if (pairs.isEmpty())
        return;
    if (futureWatcher) {
        // A job runs: these paths follow once it has finished, so that rows keep the order in
        // which they were asked for.
        queuedPairs += pairs;
        return;
    }
    startJob(pairs);
}

void KpAlbumAbstract::startJob(const QList<KpAlbumPathPair>& pairs)
{
    futureWatcher = new QFutureWatcher<KpAlbumImagePair>(this);
    deliveredResults.clear();
    jobRows.clear();
    connect(futureWatcher, &QFutureWatcherBase::started, this, &KpAlbumAbstract::started);
    connect(futureWatcher, &QFutureWatcherBase::resultReadyAt, this,
            &KpAlbumAbstract::resultReady);
    connect(futureWatcher, &QFutureWatcherBase::finished, this,
            &KpAlbumAbstract::futureFinished);
    connect(futureWatcher, &QFutureWatcherBase::progressRangeChanged, this,
            &KpAlbumAbstract::progressRangeChanged);
    connect(futureWatcher, &QFutureWatcherBase::progressValueChanged, this,
            &KpAlbumAbstract::progressValueChanged);
    futureWatcher->setFuture(
        QtConcurrent::mapped(QThreadPool::globalInstance(), pairs, mappedCreateKpImage));
}

void KpAlbumAbstract::resultReady(int index)
{
    if (!futureWatcher)
        return;
    deliverResult(index, futureWatcher->resultAt(index).first);
}

void KpAlbumAbstract::deliverResult(int index, const KpImagePtr& picture)
{
    if (deliveredResults.contains(index))
        return;
    deliveredResults.insert(index);
    if (!picture || picture->isBrokenImage()) {
        // A broken picture is refused here and the job goes on; one too large to be used is
        // named to the customer when the job ends, in the order of the paths.
        if (picture && picture->isOversizedImage())
            oversizedResults.insert(index, picture);
        return;
    }
    // A picture is shown as soon as it is made, whatever is still being read before it: it
    // goes in front of the first picture of this job that comes after it in the order of
    // the paths, or at the end, so that the rows are in that order at every moment.
    int row = int(images.size());
    for (auto later = jobRows.upperBound(index); later != jobRows.end(); ++later) {
        const int at = int(images.indexOf(later.value()));
        if (at >= 0) {
            row = at;
            break;
        }
    }
    jobRows.insert(index, picture.get());
    insertImage(row, picture);
}

void KpAlbumAbstract::futureFinished()
{
    QFutureWatcher<KpAlbumImagePair>* watcher = futureWatcher;
    if (!watcher)
        return;
    // Results whose signals are still on their way are taken now, in order.
    if (!watcher->isCanceled()) {
        const QFuture<KpAlbumImagePair> future = watcher->future();
        const int count = future.resultCount();
        for (int i = 0; i < count; ++i) {
            if (!deliveredResults.contains(i) && future.isResultReadyAt(i))
                deliverResult(i, future.resultAt(i).first);
        }
    }
    watcher->disconnect(this);
    // The results are let go at once, not only when the watcher and the pool are done.
    dropJobResults(watcher->future());
    watcher->setFuture(QFuture<KpAlbumImagePair>());
    watcher->deleteLater();
    futureWatcher = nullptr;
    deliveredResults.clear();
    jobRows.clear();
    const QList<KpImagePtr> oversized = oversizedResults.values();
    oversizedResults.clear();
    emit finished();
    if (!queuedPairs.isEmpty()) {
        QList<KpAlbumPathPair> next;
        next.swap(queuedPairs);
        startJob(next);
    }
    // Last: the box waits for the customer while the next job runs.
    KpAlbumController::instance()->showOversizedDialog(oversized);
}

void KpAlbumAbstract::cancelFuture()
{
    stopJob(true);
}

void KpAlbumAbstract::stopJob(bool announce)
{
    queuedPairs.clear();
    QFutureWatcher<KpAlbumImagePair>* watcher = futureWatcher;
    if (!watcher)
        return;
    // No result is delivered after this point: the map steps still running end on their
    // own (they never wait for the GUI thread), and what they made is dropped.
    watcher->disconnect(this);
    watcher->cancel();
    watcher->waitForFinished();
    dropJobResults(watcher->future());
    watcher->setFuture(QFuture<KpAlbumImagePair>());
    futureWatcher = nullptr;
    deliveredResults.clear();
    jobRows.clear();
    oversizedResults.clear();
    watcher->deleteLater();
    if (announce)
        emit finished();
}

void KpAlbumAbstract::cancelAllFutures()
{
    const QList<KpAlbumAbstract*> all = albumRegistry;
    for (KpAlbumAbstract* album : all) {
        if (albumRegistry.contains(album))
            album->cancelFuture();
    }
}

// ---- model -----------------------------------------------------------------------------

int KpAlbumAbstract::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return int(images.size());
}

QVariant KpAlbumAbstract::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0)
        return QVariant();
    return data(index.row(), role);
}

QVariant KpAlbumAbstract::data(int row, int role) const
{
    if (row < 0 || row >= images.size())
        return QVariant();
    const KpImagePtr& picture = images.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return picture->getImageTitle();
    case Qt::DecorationRole:
        return imageThumbWithUsageDisplay(picture->getThumbnail(),
                                          usageQuantity(picture->getOriginalFileSystemFullpath()));
    case Qt::ToolTipRole:
        return toolTipOf(row);
    case Qt::FontRole: {
        QFont font = QGuiApplication::font();
        if (font.pointSize() > 4)
            font.setPointSize(font.pointSize() - 4);
        else if (font.pointSizeF() > 1.0)
            font.setPointSizeF(qMax(1.0, font.pointSizeF() - 4.0));
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter);
    case InternalNameRole:
        return picture->getInternalName(nullptr);
    case StorePathRole:
        return picture->getFullpath();
    case SourcePathRole:
        return picture->getOriginalFileSystemFullpath();
    default:
        return QVariant();
    }
}

QString KpAlbumAbstract::toolTipOf(int row) const
{
    const QString path = data(row, SourcePathRole).toString();
    const int count = usageQuantity(path);
    QString text;
    if (count != 0)
        text = myUsageCountToolTimAdd.arg(count) + QLatin1Char('\n');
    // The path is shown as it stands, whatever the file's name holds.
    return KpPLUGIN::KpMessageText::plain(text + path).autoText();
}

QStringList KpAlbumAbstract::mimeTypes() const
{
    return QStringList() << QString::fromLatin1(dragFormat) << QStringLiteral("text/uri-list");
}

QMimeData* KpAlbumAbstract::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* mime = new QMimeData();
    QList<QUrl> urls;
    QStringList names;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.model() != this)
            continue;
        urls.append(QUrl::fromLocalFile(data(index.row(), SourcePathRole).toString()));
        names.append(data(index.row(), InternalNameRole).toString());
    }
    mime->setUrls(urls);
    mime->setData(QString::fromLatin1(dragFormat), names.join(QLatin1Char(' ')).toUtf8());
    return mime;
}

Qt::DropActions KpAlbumAbstract::supportedDragActions() const
{
    return Qt::CopyAction;
}

// ---- usage counts ------------------------------------------------------------------------

QString KpAlbumAbstract::usageKey(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

int KpAlbumAbstract::usageQuantity(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const auto it = myUsageCount.constFind(path);
    if (it != myUsageCount.constEnd())
        return it.value();
    return myUsageCount.value(usageKey(path), 0);
}

QString KpAlbumAbstract::usageToolTipLine()
{
    return myUsageCountToolTimAdd;
}

void KpAlbumAbstract::changeUsageQuantity(const QString& path, int change)
{
    const QString key = usageKey(path);
    int count = myUsageCount.value(key, 0) + change;
    if (count < 0) {
        qWarning().noquote() << QStringLiteral("KpAlbumAbstract::changeUsageQuantity --- WARNING "
                                               "Ocurrence of %1 set to %2. Resetting it to 0")
                                    .arg(path)
                                    .arg(count);
        count = 0;
    }
    myUsageCount.insert(key, count);
}

void KpAlbumAbstract::setUsageQuantity(const QStringList& paths, const QString& toolTipLine)
{
    myUsageCount.clear();
    modifyUsageQuantity(paths, QStringList());
    myUsageCountToolTimAdd = toolTipLine;
}

void KpAlbumAbstract::modifyUsageQuantity(const QStringList& added, const QStringList& removed)
{
    QSet<QString> touched;
    for (const QString& path : added) {
        changeUsageQuantity(path, 1);
        touched.insert(usageKey(path));
    }
    for (const QString& path : removed) {
        changeUsageQuantity(path, -1);
        touched.insert(usageKey(path));
    }
    const QList<KpAlbumAbstract*> all = albumRegistry;
    for (KpAlbumAbstract* album : all) {
        const int rows = int(album->images.size());
        for (int row = 0; row < rows; ++row) {
            const QString source = album->images.at(row)->getOriginalFileSystemFullpath();
            if (touched.contains(source) || touched.contains(usageKey(source))) {
                const QModelIndex index = album->index(row, 0);
                emit album->dataChanged(index, index);
            }
        }
        if (rows > 0) {
            album->beginResetModel();
            album->endResetModel();
        }
    }
}

QRect KpAlbumAbstract::usageBadgeRect(int thumbnailWidth)
{
    const int width = qRound(thumbnailWidth * 0.4);
    const int height = int(width * 0.8);
    return QRect(thumbnailWidth - width, 0, width, height);
}

QIcon KpAlbumAbstract::imageThumbWithUsageDisplay(const QImage& thumbnail, int count)
{
    if (thumbnail.isNull() || thumbnail.width() <= 0 || thumbnail.height() <= 0)
        return QIcon(QPixmap());
    if (count == 0)
        return QIcon(QPixmap::fromImage(thumbnail));
    QImage copy = thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect badge = usageBadgeRect(copy.width());
    QPainter painter(&copy);
    painter.fillRect(badge, QColor(0, 0, 0, 255));
    QFont font = painter.font();
    font.setPixelSize(qMax(1, badge.height()));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(badge, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(count));
    painter.end();
    return QIcon(QPixmap::fromImage(copy));
}
