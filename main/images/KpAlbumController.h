#ifndef KPALBUMCONTROLLER_H
#define KPALBUMCONTROLLER_H

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;
class KpAlbumComboBox;

// Creates, renames, deletes and selects user albums.
// TODO(main/images): the album controller is not built yet.
class KpAlbumController : public QObject
{
    Q_OBJECT
public:
    static KpAlbumController* instance(QWidget* parent = nullptr);

    void setRightComboBox(KpAlbumComboBox* box) { rightComboBox = box; }
    void setLeftComboBox(KpAlbumComboBox* box) { leftComboBox = box; }
    KpAlbumComboBox* leftBox() const { return leftComboBox; }
    void setMarkMove(QPushButton* button) { markMoveButton = button; }
    QPushButton* markMove() const { return markMoveButton; }

public slots:
    void createAlbum();
    void deleteAlbum();
    void renameAlbum();
    void selectAlbum();
    void enableMarkGlobal(bool);
    void enableMark(bool enabled);

signals:
    void albumCreated(QString& name);
    void albumDeleted(QString& name);
    void albumRenamed(QString& oldName, QString& newName);

private:
    explicit KpAlbumController(QWidget* parent);
    QWidget* parentWidget;
    KpAlbumComboBox* rightComboBox = nullptr;
    KpAlbumComboBox* leftComboBox = nullptr;
    QPushButton* markMoveButton = nullptr;
};

#endif
