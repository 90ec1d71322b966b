#ifndef KPALBUMCOMBOBOX_H
#define KPALBUMCOMBOBOX_H

#include <QComboBox>
#include <QPointer>

class KpImageIconView;

// The selector of user albums.  While its view shows no user album it holds and shows the
// placeholder entry of the configuration ("No album selected").  Entries are found by their
// exact text.
class KpAlbumComboBox : public QComboBox
{
    Q_OBJECT
public:
    KpAlbumComboBox(bool editable, KpImageIconView* view, QWidget* parent = nullptr,
                    const char* name = nullptr);

    KpImageIconView* iconView() const;
    // The placeholder text.
    static QString placeholder();
    // The index of the entry with exactly that text, -1 when there is none.
    int indexOfEntry(const QString& text) const;

public slots:
    void insertNewAlbum(QString& name);
    void albumDeleted(QString& name);
    void setThisItem(QString name);
    void setCurrentItem(int index);
    void setCurrentIndex(int index);
    void addHelptext();
    void addHelptext(const QString& text);
    void deleteHelptext();
    void deleteHelptext(int index);
    void renameEntry(QString& oldName, QString& newName);

signals:
    void enableDeleteAlbum(bool);
    void deleteAlbum(QString&);
    void possibleChangeOnNewAlbum(const QString& name);

private slots:
    void convertActiveToEnableSignal(int);

private:
    QPointer<KpImageIconView> view;
};

#endif
