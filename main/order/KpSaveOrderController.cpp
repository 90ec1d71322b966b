#include "KpSaveOrderController.h"

#include "KpAlbum.h"
#include "KpAlbumController.h"
#include "KpConfig.h"
#include "KpOrder.h"
#include "KpTR.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <memory>

KpSaveOrderController::KpSaveOrderController(QWidget* screen, const char* name)
    : QObject(screen)
    , saveIt(screen ? screen->findChild<QAbstractButton*>(QStringLiteral("SaveOrderAsAlbum_SaveIt"))
                    : nullptr)
    , nameEdit(screen ? screen->findChild<QLineEdit*>(QStringLiteral("SaveOrderAsAlbum_NameEdit"))
                      : nullptr)
{
    setObjectName(QLatin1String(name));
}

void KpSaveOrderController::setDefaultName()
{
    if (!nameEdit)
        return;
    const QStringList albums = KpAlbum::getAlbums();
    // The date goes in as an ISO date: short dates of many locales hold "/", which an album
    // name (a file name) cannot.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString numbered = KpTR::TRANSLATE(tr("Order %d from %X"), tr("@Bestellung %d vom %X"))
                                 .replace(QLatin1String("%X"), today);
    const QString single =
        KpTR::TRANSLATE(tr("Order from %X"), tr("@Bestellung vom %X")).replace(QLatin1String("%X"), today);
    for (int n = 1; n < 100000; ++n) {
        const QString name = KpConfig::formatNumberAndDate(n, numbered, single);
        if (!albums.contains(name)) {
            nameEdit->setText(name);
            return;
        }
    }
}

void KpSaveOrderController::setDefaultState()
{
    setDefaultName();
    if (saveIt)
        saveIt->setChecked(false);
    if (nameEdit)
        nameEdit->setEnabled(false);
}

void KpSaveOrderController::handleNext()
{
    if (!saveIt || !nameEdit || !saveIt->isChecked())
        return;
    // The album controller explains a refused name and a file it cannot write; it holds the
    // album it creates.
    std::unique_ptr<QList<KpImagePtr>> pictures(KpOrder::instance()->images());
    KpAlbum* album = KpAlbumController::instance()->createUserAlbum(nameEdit->text(), *pictures);
    if (!album)
        qDebug() << "KpSaveOrderController::handleNext --- INFO: no album made for"
                 << nameEdit->text();
}
