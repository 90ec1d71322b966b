#include "KpPhotoFunController.h"

#include <QtCore/QDebug>

KpPhotoFunController* KpPhotoFunController::instance(QListWidget*, QComboBox*, KpPhotoFunDisplay*)
{
    static KpPhotoFunController* theController = new KpPhotoFunController();
    return theController;
}

void KpPhotoFunController::addDialog(QDialog* d)
{
    if (dialog) {
        qDebug() << "KpPhotoFunController::addDialog <-- vorzeitig ERROR: dialog already added.";
        return;
    }
    dialog = d;
}

QImage* KpPhotoFunController::execDialog(KpImagePtr&)
{
    qWarning("KpPhotoFunController::execDialog --- WARNING: the photo-fun editor is not available "
             "in this build.");
    return nullptr;
}
