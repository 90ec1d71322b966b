#include "KpAlbumComboBox.h"

KpAlbumComboBox::KpAlbumComboBox(bool, KpImageIconView* v, QWidget* parent, const char* name)
    : QComboBox(parent)
    , view(v)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void KpAlbumComboBox::insertNewAlbum(QString& name)
{
    addItem(name);
    emit possibleChangeOnNewAlbum(name);
}

void KpAlbumComboBox::albumDeleted(QString& name)
{
    const int i = findText(name);
    if (i >= 0)
        removeItem(i);
    emit enableDeleteAlbum(count() >= 2);
}

void KpAlbumComboBox::setThisItem(QString name)
{
    const int i = findText(name);
    if (i >= 0)
        setCurrentIndex(i);
}

void KpAlbumComboBox::setCurrentItem(int index)
{
    setCurrentIndex(index);
}

void KpAlbumComboBox::addHelptext() {}
void KpAlbumComboBox::addHelptext(const QString&) {}
void KpAlbumComboBox::deleteHelptext() {}
void KpAlbumComboBox::deleteHelptext(int) {}

void KpAlbumComboBox::renameEntry(QString& oldName, QString& newName)
{
    const int i = findText(oldName);
    if (i >= 0)
        setItemText(i, newName);
}
