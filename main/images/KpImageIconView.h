#ifndef KPIMAGEICONVIEW_H
#define KPIMAGEICONVIEW_H

#include <QListView>
#include <QStringList>

class QProgressBar;
class KpAlbumAbstract;

// The thumbnail grid over one album model.
// TODO(main/images): the album views are not built yet; this stand-in only offers the
// slots and signals that the main screen wires.
class KpImageIconView : public QListView
{
    Q_OBJECT
public:
    KpImageIconView(QWidget* parent = nullptr, bool isDropTarget = false);

    void setProgressBar(QProgressBar* bar) { progressBar = bar; }
    QProgressBar* progress() const { return progressBar; }
    void setCopyAllButton(QWidget* button) { copyAllButton = button; }
    QWidget* copyAll() const { return copyAllButton; }
    virtual void setModel(KpAlbumAbstract* album);
    KpAlbumAbstract* album() const { return shownAlbum; }
    virtual int iconSizes() const { return iconSize; }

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

signals:
    void hasSelection(bool);
    void albumChanged(const QString& name);
    void addingFiles(QStringList names);

private:
    QProgressBar* progressBar = nullptr;
    QWidget* copyAllButton = nullptr;
    KpAlbumAbstract* shownAlbum = nullptr;
    int iconSize = 0;
    bool isDropTarget;
};

#endif
