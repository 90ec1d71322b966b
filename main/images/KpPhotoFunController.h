#ifndef KPPHOTOFUNCONTROLLER_H
#define KPPHOTOFUNCONTROLLER_H

#include "KpImage.h"
#include "KpPhotoFunTemplate.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QComboBox;
class QDialog;
class QImage;
class QListWidget;
class QPushButton;
class KpPhotoFunDisplay;

// The process-wide controller of the photo-fun composer: fills the category box and the
// template view from the installed packages, switches between the product types, follows the
// orientation and runs the photo-fun dialog.
class KpPhotoFunController : public QObject
{
    Q_OBJECT
public:
    // Made with its views on the first call; later calls answer it and ignore their arguments.
    static KpPhotoFunController* instance(QListWidget* view, QComboBox* box,
                                          KpPhotoFunDisplay* display);
    void addDialog(QDialog* dialog);
    QDialog* dialog() const { return myDialog; }
    // Composes the picture into a template; a new picture owned by the caller, or null when
    // the dialog was dismissed or nothing could be composed.
    QImage* execDialog(KpImagePtr& picture);
    void setOrientButtons(QPushButton* portrait, QPushButton* landscape);
    void setType(int t);
    int type() const { return myType; }
    QString category() const { return myCategory; }
    void showFirstTemplate();

signals:
    void greetingCardActivated(bool);
    void calendarActivated(bool);
    void saved();

public slots:
    void changeCategory(const QString& name);
    void setTypeFrame();
    void setTypeGreetingCard();
    void setTypeCalendar();
    void newOrientation(KpPhotoFunTemplate::orientation orient);
    void modeActivated(bool activated);
    void loadTemplates();
    void changeType(int t);
    void savePhotoFunProduct();

private:
    KpPhotoFunController(QListWidget* view, QComboBox* box, KpPhotoFunDisplay* display);
    void fillCategoryBox();
    void fillTemplateView();

    QPointer<QDialog> myDialog;
    int myType = KpPhotoFunTemplate::frame;
    QString myCategory;
    QList<KpPhotoFunTemplate::Ptr> group;
    QPointer<QListWidget> view;
    QPointer<QComboBox> box;
    QPointer<KpPhotoFunDisplay> display;
    QPointer<QPushButton> portraitButton;
    QPointer<QPushButton> landscapeButton;
};

#endif // KPPHOTOFUNCONTROLLER_H
