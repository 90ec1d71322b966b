/*
 * Runs one exchange with the order server under a progress dialog and reports how it ended. The
 * base exec() fixes the sequence, and the two derived classes supply the request and both result
 * screens. They share the networking object made in the base constructor, so an error it notes
 * during the request can be shown afterwards in place of a result screen. The price-list run skips
 * its remaining requests after the first failure, while the version run relies on the shared
 * KpVersionInfo object.
 */
#include "KpUpdateWizard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <cmath>
#include <memory>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDiscSpace.h"
#include "KpMessageText.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpDeliveryMethods.h"
#include "KpGroupSetList.h"
#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpNetworkingFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpVersionInfo.h"

namespace {

// Both literals are read as UTF-8, which the umlauts and accents in these texts need.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QString::fromUtf8(english), QString::fromUtf8(german));
}

void information(const QString& text, const QString& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information, text, informative, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

KpUpdateWizard::KpUpdateWizard() : networking(KpNetworkingFactory().createNetworking()) {}

KpUpdateWizard::~KpUpdateWizard()
{
    // The wizard owns the networking object, so a pointer taken from networkingObject() is good
    // only as long as the wizard lives.
    delete networking;
}

void KpUpdateWizard::exec()
{
    const QString label = tr2("Please wait...", "@Bitte warten...");
    QWidget* parent = QApplication::activeWindow();
    // The null cancel text gives the plain dialog no cancel button, so the user cannot break off
    // the request there.
    QProgressDialog* progress = myFactory ? myFactory->createProgressDialog(label, 1, parent, false)
                                          : new QProgressDialog(label, QString(), 0, 1, parent);
    progress->setWindowTitle(tr2("Communicating with server", "@Kommunikation mit dem Server"));
    progress->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    QCoreApplication::processEvents();
    succeeded = requestViaNetwork(progress);
    // Goes before any result box opens, so that the two are not on screen together.
    delete progress;
    // An error noted by the networking object takes precedence over both result screens, even if
    // the request returned true. success() still gives the request's own result.
    if (networking && networking->errorOccured()) {
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(networking->getErrorMessageBox(nullptr));
        if (box)
            box->exec();
        return;
    }
    if (succeeded)
        updateOkayScreen();
    else
        updateFailedScreen();
}

// ---------------------------------------------------------------------------------------------
// price list

KpProductUpdateWizard::KpProductUpdateWizard(bool atStartup) : atStartup(atStartup) {}

bool KpProductUpdateWizard::requestViaNetwork(QProgressDialog* progress)
{
    auto step = [progress](int value) {
        if (progress)
            progress->setValue(value);
    };
    // The steps stop at 10, one short of this maximum, because a QProgressDialog by default resets
    // and hides itself on reaching it. The dialog is left for exec() to delete.
    if (progress)
        progress->setMaximum(11);
    step(1);
    // Comes before the session request: without version information, or with a program that is too
    // old, no list is asked for and the cart stays as it is.
    if (!KpVersionInfo::instance(networking)->showUpdateDialogIfRecommended(QApplication::activeWindow(), false))
        return false;
    step(2);
    bool ok = networking && networking->requestSessionID(nullptr);
    step(3);
    // Kept apart from ok, which a later step may still turn false, because the cart step at the
    // end depends on the products alone.
    const bool products = ok && KpProductList::instance()->updateViaNet(networking);
    ok = products;
    step(4);
    ok = ok && KpGroupSetList::instance()->updateViaNet(networking);
    step(5);
    ok = ok && KpCountryList::instance()->updateViaNet(networking);
    step(6);
    ok = ok && KpStoreList::instance()->updateViaNet(networking);
    step(7);
    ok = ok && KpDeliveryMethods::instance()->updateViaNet(networking);
    step(8);
    ok = ok && KpCreditCards::instance()->updateViaNet(networking);
    step(9);
    if (ok) {
        // The list from resources() is owned and freed here. networking needs no null check, since
        // ok can only be true if it was not null.
        std::unique_ptr<QStringList> resources(KpApplicationConfig::instance()->resources());
        ok = networking->updateResources(resources.get());
    }
    step(10);
    // New products are enough for this step. If the country list fails, ok is false and the later
    // lists are skipped, yet products is true and the cart still takes the new prices.
    if (!atStartup && products)
        KpOrder::instance()->realizeTheNewPriceList();
    return ok;
}

void KpProductUpdateWizard::updateOkayScreen()
{
    information(tr2("Updating price list.", "@Preisaktualisierung."),
                tr2("<qt>The price list is now up to date.</qt>", "@<qt>Die Preisliste ist nun auf dem neuesten Stand.</qt>"));
}

void KpProductUpdateWizard::updateFailedScreen()
{
    QString text = tr2("<qt>It´s currently not possible to update the price list.</qt>",
                       "@<qt>Aktualisieren der Preisliste ist derzeit nicht möglich.</qt>");
    // The new lists could not be kept for lack of room in the data folder: that is the cause,
    // and the customer is told what to do about it.
    const QString folder = KpConfig::instance()->rootDirectory();
    double total = 0.0;
    double free = 0.0;
    if (KpOrder::freeSpace(folder, total, free) && free < KpDiscSpace::leastFreeBytesForWork) {
        // Drops the closing qt tag, five characters long, because the added paragraph brings its
        // own. Both translations of the first text must therefore end with exactly that tag.
        text.chop(5); // "</qt>"
        // Needed space is rounded up and free space down, in millions of bytes, so the free figure
        // reads smaller than the needed one. With 20.0 MB needed and 19.9 MB free, the message
        // says 20 and 19.
        text = KpPLUGIN::KpMessageText::fill(
                   text
                       + tr2("<br><br>There is not enough free disc space in the program's data folder %1 to "
                             "keep the new price list: at least %2 MB are needed, and %3 MB are free. The "
                             "price list you had stays in use. Please free some disc space on that drive "
                             "(for example by deleting files you no longer need and emptying the waste "
                             "basket), then update the price list again.</qt>",
                             "@<br><br>Im Datenverzeichnis %1 des Programms ist nicht genug Speicherplatz frei, "
                             "um die neue Preisliste zu speichern: Mindestens %2 MB werden benötigt, frei sind "
                             "%3 MB. Die bisherige Preisliste bleibt in Gebrauch. Bitte schaffen Sie auf "
                             "diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr benötigte Dateien "
                             "löschen und den Papierkorb leeren), und aktualisieren Sie die Preisliste dann "
                             "erneut.</qt>"),
                   QDir::toNativeSeparators(QDir(folder).absolutePath()),
                   QString::number(qint64(std::ceil(KpDiscSpace::leastFreeBytesForWork / 1e6))),
                   QString::number(qint64(free / 1e6)))
                   .text();
    }
    information(tr2("Updating price list.", "@Preisaktualisierung."), text);
}

// ---------------------------------------------------------------------------------------------
// program version

KpProgramUpdateWizard::KpProgramUpdateWizard() = default;

bool KpProgramUpdateWizard::requestViaNetwork(QProgressDialog*)
{
    return KpVersionInfo::instance(networking)->isValid();
}

void KpProgramUpdateWizard::updateOkayScreen()
{
    // The request has just found the information valid, so instance() returns the same object
    // without asking the server again. Passing true brings up a box even if the program is up to
    // date.
    KpVersionInfo::instance(networking)->showUpdateDialogIfRecommended(QApplication::activeWindow(), true);
}

void KpProgramUpdateWizard::updateFailedScreen()
{
    information(tr2("Updating price list.", "@Preisaktualisierung"),
                tr2("It´s currently not possible to update the program.",
                    "@Aktualisieren des Programmes ist derzeit nicht möglich."));
}
