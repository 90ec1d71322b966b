#ifndef KPALBUMABSTRACT_H
#define KPALBUMABSTRACT_H

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include "KpImage.h"

class QIcon;
class QImage;
class QMimeData;
template <typename T> class QFutureWatcher;

class KpAlbumAbstract;

// One job item of a threaded add: the path and the album that makes the picture of it.
typedef QPair<QString, KpAlbumAbstract*> KpAlbumPathPair;
// One result of a threaded add: the picture and the album it is for.
typedef QPair<KpImagePtr, KpAlbumAbstract*> KpAlbumImagePair;

// The base of all albums: a list model whose rows are pictures of the image store.
//
// Threaded adding: the pictures of many paths are made on the global thread pool (reading a
// picture's size and thumbnail is the expensive part); the results come back to the GUI
// thread through the job's watcher and are put into the list there one at a time, each as
// soon as it is made and at its place in the order of the paths: a picture that takes long
// to read holds up no picture after it, and once all are in the rows are in the order of the
// paths.  No pool thread ever touches the picture list or the model signals.
//
// Usage counts: how many cart lines use a picture, by the canonical path of the file the
// picture came from.  They are shared by all albums and painted as badges on thumbnails.
class KpAlbumAbstract : public QAbstractListModel
{
    Q_OBJECT
public:
    enum { InternalNameRole = 33, StorePathRole = 34, SourcePathRole = 35 };

    explicit KpAlbumAbstract(const QString& name = QString(), QObject* parent = nullptr);
    ~KpAlbumAbstract() override;

    // ---- album operations -----------------------------------------------------------------
    virtual QString name() const;
    // Appends a picture; a broken picture is refused with false.
    virtual bool addImage(const KpImagePtr& image);
    // Adds picture files (empty paths, "." and ".." are left out); threaded in the base.
    virtual void addImages(const QStringList& paths);
    // Removes the rows of the indexes, then resets the model.
    virtual void deleteImages(const QModelIndexList& indexes);
    // The value of a role for a row; invalid for a row outside the album.
    virtual QVariant data(int row, int role) const;
    // The row's picture loaded in full from the store and turned upright by its EXIF
    // orientation (owned by the caller), or null.
    virtual QImage* image(int row);
    virtual bool canAddImages();
    // What a view announces as the shown album.
    virtual QString albumLoaded() = 0;
    virtual void addImagesThreaded(const QList<KpAlbumPathPair>& pairs);
    // The picture of a path; called on pool threads during a threaded add.
    virtual KpImagePtr createKpImage(const QString& path);
    // Stops the running add and waits for its pool work; rows already added stay.
    virtual void cancelFuture();

    // The picture of a row (null outside the album).
    KpImagePtr imageAt(int row) const;
    // True while a threaded add runs (or waits to run).
    bool isAdding() const;

    // ---- QAbstractListModel ----------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // ---- all albums --------------------------------------------------------------------------
    // Cancels the running add of every album, in construction order.
    static void cancelAllFutures();
    // Every living album, in construction order.
    static QList<KpAlbumAbstract*> albums();

    // Clears the counts, counts each path once and keeps the tooltip line ("%0 times used").
    static void setUsageQuantity(const QStringList& paths, const QString& toolTipLine);
    // +1 for each added path, -1 for each removed one; the rows of these pictures redraw.
    static void modifyUsageQuantity(const QStringList& added, const QStringList& removed);
    // Changes the count of one path; a count below 0 is logged and kept at 0.
    static void changeUsageQuantity(const QString& path, int change);
    // The count of a path (0 when absent).
    static int usageQuantity(const QString& path);
    // The tooltip line shown above the path of a used picture.
    static QString usageToolTipLine();

    // The thumbnail as an icon, with the count painted in a black badge at its top right.
    static QIcon imageThumbWithUsageDisplay(const QImage& thumbnail, int count);
    // The badge rectangle on a thumbnail of that width.
    static QRect usageBadgeRect(int thumbnailWidth);

    // Map step of the threaded add (runs on a pool thread).
    static KpAlbumImagePair mappedCreateKpImage(const KpAlbumPathPair& pair);
    // Appends the result of one map step; true when the picture was taken.
    static bool reducedAddImage(const KpAlbumImagePair& pair);

signals:
    void started();
    void finished();
    void progressRangeChanged(int minimum, int maximum);
    void progressValueChanged(int value);

public slots:
    // The end of a threaded add.
    virtual void futureFinished();

private slots:
    void resultReady(int index);

public:
    // The key under which a path is counted: its canonical form (the cleaned path when the
    // file no longer exists).  The cart compares the pictures it is given by the same key.
    static QString usageKey(const QString& path);

protected:
    // Takes the picture out of the central list of the store unless someone other than this
    // album still holds it (the cart, another album).
    static void releaseFromStore(KpImagePtr& image);
    // Empties the album (model reset); a running add is cancelled first.
    void clearImages();
    void startJob(const QList<KpAlbumPathPair>& pairs);
    void stopJob(bool announce);
    QString toolTipOf(int row) const;

    QString albumName;
    QList<KpImagePtr> images;
    QFutureWatcher<KpAlbumImagePair>* futureWatcher;

    // Puts a picture into the list at the row (model signals included).
    void insertImage(int row, const KpImagePtr& image);

private:
    // Takes the result of the job's item index (once), at its place among the rows.
    void deliverResult(int index, const KpImagePtr& picture);

    // The items of the running job already taken, and the pictures of them put into the
    // list (not held: a row removed meanwhile lets its picture go).
    QSet<int> deliveredResults;
    QMap<int, const KpImage*> jobRows;
    // Pictures of the running job refused as too large, by item; the customer is told when
    // it ends.
    QMap<int, KpImagePtr> oversizedResults;
    // Paths given while a job runs; they form the next job.
    QList<KpAlbumPathPair> queuedPairs;

    static QList<KpAlbumAbstract*> albumRegistry;
    static QHash<QString, int> myUsageCount;
    static QString myUsageCountToolTimAdd;
};

#endif // KPALBUMABSTRACT_H
