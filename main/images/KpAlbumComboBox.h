#ifndef KPALBUMCOMBOBOX_H
#define KPALBUMCOMBOBOX_H

#include <QComboBox>

class KpImageIconView;

// The selector of user albums.
// TODO(main/images): the album selector is not built yet.
class KpAlbumComboBox : public QComboBox
{
    Q_OBJECT
public:
    KpAlbumComboBox(bool flag, KpImageIconView* view, QWidget* parent = nullptr, const char* name = nullptr);

    KpImageIconView* iconView() const { return view; }

public slots:
    void insertNewAlbum(QString& name);
    void albumDeleted(QString& name);
    void setThisItem(QString name);
    void setCurrentItem(int index);
    void addHelptext();
    void addHelptext(const QString& text);
    void deleteHelptext();
    void deleteHelptext(int index);
    void renameEntry(QString& oldName, QString& newName);

signals:
    void enableDeleteAlbum(bool);
    void deleteAlbum(QString&);
    void possibleChangeOnNewAlbum(const QString& name);

private:
    KpImageIconView* view;
};

#endif
