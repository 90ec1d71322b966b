#include "KpAlbumController.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<KpAlbumController> theController;
}

KpAlbumController* KpAlbumController::instance(QWidget* parent)
{
    if (!theController)
        theController = new KpAlbumController(parent);
    return theController;
}

KpAlbumController::KpAlbumController(QWidget* parent)
    : QObject(nullptr)
    , parentWidget(parent)
{
}

void KpAlbumController::createAlbum()
{
    qWarning() << "KpAlbumController::createAlbum --- WARNING: user albums are not built yet.";
}

void KpAlbumController::deleteAlbum()
{
    qWarning() << "KpAlbumController::deleteAlbum --- WARNING: user albums are not built yet.";
}

void KpAlbumController::renameAlbum()
{
    qWarning() << "KpAlbumController::renameAlbum --- WARNING: user albums are not built yet.";
}

void KpAlbumController::selectAlbum()
{
    qWarning() << "KpAlbumController::selectAlbum --- WARNING: user albums are not built yet.";
}

void KpAlbumController::enableMarkGlobal(bool) {}

void KpAlbumController::enableMark(bool enabled)
{
    if (markMoveButton)
        markMoveButton->setEnabled(enabled);
}
