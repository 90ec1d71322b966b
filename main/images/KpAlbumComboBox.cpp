/*
 * Keeps the user albums in a combo box and makes a selection set by code behave like one made by
 * the user. Selections made here go through setCurrentIndex, which sends the activation signals;
 * activated in turn reaches convertActiveToEnableSignal, which updates the main window's delete
 * command. The placeholder is an ordinary entry, recognised by its text, and selecting it sends no
 * such signals.
 */
#include "KpAlbumComboBox.h"

#include "KpApplicationConfig.h"
#include "KpImageIconView.h"
#include "KpMainWindow.h"

KpAlbumComboBox::KpAlbumComboBox(bool editable, KpImageIconView* v, QWidget* parent, const char* name)
    : QComboBox(parent)
    , view(v)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setEditable(editable);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(200);
    connect(this, qOverload<int>(&QComboBox::activated), this,
            &KpAlbumComboBox::convertActiveToEnableSignal);
}

QString KpAlbumComboBox::placeholder()
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    return config ? config->selectAlbumText() : QString();
}

int KpAlbumComboBox::indexOfEntry(const QString& text) const
{
    return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void KpAlbumComboBox::insertNewAlbum(QString& name)
{
    addItem(name);
    emit possibleChangeOnNewAlbum(name);
}

void KpAlbumComboBox::albumDeleted(QString& name)
{
    const int index = indexOfEntry(name);
    if (index >= 0) {
        // Read before the removal, because removeItem makes Qt pick another current entry by
        // itself, without activated.
        const bool wasCurrent = index == currentIndex();
        removeItem(index);
        if (wasCurrent) {
            setCurrentItem(0);
            // The view shows the album now selected; the placeholder names none.
            if (view && currentText() != placeholder())
                view->setAlbum(currentText());
        }
    }
    emit enableDeleteAlbum(count() >= 2);
}

void KpAlbumComboBox::renameEntry(QString& oldName, QString& newName)
{
    const int index = indexOfEntry(oldName);
    if (index >= 0)
        setItemText(index, newName);
}

// Hides the QComboBox method, which is not virtual: a call through a QComboBox pointer moves the
// selection without these signals.
void KpAlbumComboBox::setCurrentIndex(int index)
{
    QComboBox::setCurrentIndex(index);
    if (currentText() == placeholder())
        return;
    // Shown as if the user had chosen it.
    emit activated(-1);
    emit textActivated(currentText());
}

void KpAlbumComboBox::setCurrentItem(int index)
{
    setCurrentIndex(index);
}

void KpAlbumComboBox::setThisItem(QString name)
{
    // Must precede the search, since removing an entry shifts those behind it: with the
    // placeholder at 0, an album at 2 moves to 1.
    deleteHelptext();
    const int index = indexOfEntry(name);
    if (index >= 0)
        setCurrentIndex(index);
}

void KpAlbumComboBox::addHelptext()
{
    // Reusing a present entry keeps the placeholder from being listed twice.
    int index = indexOfEntry(placeholder());
    if (index < 0) {
        addItem(placeholder());
        index = count() - 1;
    }
    setCurrentItem(index);
}

void KpAlbumComboBox::addHelptext(const QString& text)
{
    if (!text.isEmpty())
        addHelptext();
}

void KpAlbumComboBox::deleteHelptext()
{
    const int index = indexOfEntry(placeholder());
    if (index >= 0)
        removeItem(index);
}

void KpAlbumComboBox::deleteHelptext(int)
{
    deleteHelptext();
}

void KpAlbumComboBox::convertActiveToEnableSignal(int)
{
    if (mainApplicationWindow)
        mainApplicationWindow->enableDeleteAlbum(count() >= 2);
}

KpImageIconView* KpAlbumComboBox::iconView() const
{
    return view.data();
}
