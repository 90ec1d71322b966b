#ifndef KPPHOTOFUNCONTROLLER_H
#define KPPHOTOFUNCONTROLLER_H

#include "KpImage.h"

#include <QtCore/QObject>

class QComboBox;
class QDialog;
class QImage;
class QListWidget;
class KpPhotoFunDisplay;

// The process-wide controller of the photo-fun composer.
// TODO(main/images): the composer is not built yet; the dialog never runs.
class KpPhotoFunController : public QObject
{
    Q_OBJECT
public:
    static KpPhotoFunController* instance(QListWidget* view, QComboBox* box,
                                          KpPhotoFunDisplay* display);
    void addDialog(QDialog* dialog);
    // Composes the picture into a template; a new picture owned by the caller, or null.
    QImage* execDialog(KpImagePtr& picture);

private:
    KpPhotoFunController() = default;
    QDialog* dialog = nullptr;
};

#endif // KPPHOTOFUNCONTROLLER_H
