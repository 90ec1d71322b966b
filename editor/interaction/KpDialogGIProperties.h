#ifndef KPDIALOGGIPROPERTIES_H
#define KPDIALOGGIPROPERTIES_H

// The properties panel of one layout item: a tab widget with the item's position and its
// edit restrictions. Its controls register under a name ("posX", "posY",
// "fixedOnPageButton", "allowEditButton", "isRemovableButton") and commit at once (on a
// finished edit or a toggle); there is no OK or Cancel. The item owns the panel.

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QTabWidget;

namespace fun_040904 {

class KpGIBase;

class KpDialogGIProperties : public QDialog
{
    Q_OBJECT

public:
    KpDialogGIProperties(KpGIBase& item, QWidget* parent, Qt::WindowFlags flags);
    ~KpDialogGIProperties() override;

    KpGIBase& item() const { return myItem; }
    QTabWidget* tabWidget() const { return myTabWidget; }
    void registerControl(const QString& name, QObject* control);
    QObject* control(const QString& name) const { return myControls.value(name); }
    template <class T> T* control(const QString& name) const
    {
        return qobject_cast<T*>(myControls.value(name).data());
    }

public slots:
    void commitData();
    // Shows the item's present position and restrictions.
    void refresh();

private:
    KpGIBase& myItem;
    QTabWidget* myTabWidget;
    QHash<QString, QPointer<QObject>> myControls;
};

} // namespace fun_040904

#endif // KPDIALOGGIPROPERTIES_H
