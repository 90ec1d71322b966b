#ifndef KPSAVEORDERCONTROLLER_H
#define KPSAVEORDERCONTROLLER_H

#include <QtCore/QObject>

class QAbstractButton;
class QLineEdit;
class QWidget;

// Drives the screen of the classic order wizard on which the user may keep the cart's
// pictures as a new user album: a check box "SaveOrderAsAlbum_SaveIt" and a name edit
// "SaveOrderAsAlbum_NameEdit", both children of the screen, looked up once.
class KpSaveOrderController : public QObject
{
    Q_OBJECT
public:
    KpSaveOrderController(QWidget* screen, const char* name);

    // Called by the wizard when the screen is left: makes the album when the box is checked.
    void handleNext();

    QAbstractButton* saveItBox() const { return saveIt; }
    QLineEdit* nameEditor() const { return nameEdit; }

public slots:
    // Proposes the first "Order from <date>" (then "Order 2 from <date>", ...) that no album
    // has yet.
    virtual void setDefaultName();
    virtual void setDefaultState();

private:
    QAbstractButton* saveIt;
    QLineEdit* nameEdit;
};

#endif // KPSAVEORDERCONTROLLER_H
