#ifndef KPALBUMABSTRACT_H
#define KPALBUMABSTRACT_H

#include <QAbstractListModel>
#include <QStringList>

// The base of all albums (list models of pictures).
// TODO(main/images): albums are not built yet; this stand-in holds no pictures.
class KpAlbumAbstract : public QAbstractListModel
{
    Q_OBJECT
public:
    enum { InternalNameRole = 33, StorePathRole = 34, SourcePathRole = 35 };

    explicit KpAlbumAbstract(QObject* parent = nullptr);
    ~KpAlbumAbstract() override;

    virtual QString name() const { return albumName; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds the pictures listed (one path a line) in the file.
    virtual bool addImagesFromFile(const QString& fileName);
    virtual void addImages(const QStringList& paths);

    // Cancels the running picture-adding job of every album and waits for it.
    static void cancelAllFutures();

    // The number of cart lines that use each picture (by internal name), shown on thumbnails.
    // TODO(main/images): the counts are not kept yet.
    static void setUsageQuantity(const QStringList& pictures, const QString& text);
    static void modifyUsageQuantity(const QStringList& added, const QStringList& removed);

protected:
    QString albumName;
};

#endif
