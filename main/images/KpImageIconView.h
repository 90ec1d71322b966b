#ifndef KPIMAGEICONVIEW_H
#define KPIMAGEICONVIEW_H

#include <QListView>
#include <QPointer>
#include <QStringList>

class QMimeData;
class QProgressBar;
class KpAlbumAbstract;

// The thumbnail grid over one album: a user album (shared through the album registry), a
// folder or a file list (owned by the view).  A drop target takes dropped files, folders and
// pictures of other thumbnail views; any other view only gives drags.
class KpImageIconView : public QListView
{
    Q_OBJECT
public:
    explicit KpImageIconView(QWidget* parent = nullptr, bool isDropTarget = false);
    ~KpImageIconView() override;

    void setProgressBar(QProgressBar* bar) { progressBar = bar; }
    QProgressBar* progress() const { return progressBar; }
    void setCopyAllButton(QWidget* button) { copyAllButton = button; }
    QWidget* copyAll() const { return copyAllButton; }
    bool dropTarget() const { return isDropTarget; }

    virtual int iconSizes() const { return myIconSize; }
    // Shows the album (nothing when it is shown already); the album shown before is let go.
    virtual void setModel(KpAlbumAbstract* album);
    KpAlbumAbstract* album() const;
    // The internal store names of the selected pictures, in the order of the selection.
    QStringList getSelectedItems() const;

    // The pictures a drop names by their store names ("KpImageDrag"): taken only from a
    // thumbnail view of this program and only when every name follows the store's naming;
    // empty otherwise, and the drop falls back to the file addresses.
    static QStringList acceptedStoreNames(const QMimeData* data, const QObject* source);
    // The files a drop names by address: files as they are, and the files (no subfolders) of
    // each folder, in the folder's order.
    static QStringList droppedPaths(const QMimeData* data);

public slots:
    virtual void setAlbum(const QString& name);
    virtual void setIconSizes(int size);
    virtual void setDirectory(const QString& path);
    virtual void setDirectory(const QModelIndex& index);
    virtual void KpselectAll();
    virtual void KpdeselectAll();
    virtual void checkSelection();
    virtual void showAsFullScreen(const QModelIndex& index);
    virtual void deleteItem();
    virtual void addFiles(const QStringList& paths);
    virtual void addFiles(const QModelIndex& index);
    virtual void addItem(const QStringList& paths);
    virtual void diaShow(int row);
    void diaShow();
    void loadStart();
    void loadFinish();

signals:
    void hasSelection(bool);
    void albumChanged(const QString& name);
    void addingFiles(QStringList names);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    friend class KpAlbumWidget;
    void deleteModel();
    void letGo(KpAlbumAbstract* album);
    bool acceptsDrag(const QDropEvent* e) const;

    QProgressBar* progressBar = nullptr;
    QWidget* copyAllButton = nullptr;
    int myIconSize = 0;
    bool isDropTarget;
    QPointer<KpAlbumAbstract> shownAlbum;
};

#endif
