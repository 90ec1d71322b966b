/*
 * Leads the customer through a CD order: the constructor lines up the pages, next() moves between
 * them, and leaving the writer choice runs the whole burn inside that one call.
 * nextAtBurnParameterScreen() collects the order's files, has the chosen burner build the image,
 * burns it if a writer is ready, and sets the text of the closing page. Events are processed
 * during the waits, so the dialog can be closed in the middle; reject() notes this in myRejected,
 * which the burn step checks after the build and after the burn. The iso_ and progress_ slots show
 * the current step through KpCDBurnRun.
 */
#include "KpCDOrderWizard.h"

#include "KpCDBurnRun.h"
#include "KpCDBurner.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizardFactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextBrowser>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpCDOrderWizard::tr(english), KpCDOrderWizard::tr(german));
}

} // namespace

// The writer choice, burn, additional products and closing pages are created only when there is a
// factory, so code that works on these pages has to test the pointers first.
KpCDOrderWizard::KpCDOrderWizard(KpWizardFactory* factory, QWidget* parent, KpOrder* order)
    : KpOrderWizard(factory, parent, order, tr2("Ordering dialog (CD)", "@Bestell Dialog (CD)"), true),
      myImageFileName(KpCDOrderCollector::imageName()),
      myCollector(order)
{
    setWindowTitle(tr2("Assistant for CD ordering of pictures", "@Assistent für die CD-Bestellung von Fotos"));
    if (factory) {
        mySelectBurnerScreen = factory->createSelectBurnerScreen(nullptr, this);
        myBurnScreen = factory->createBurnScreen(nullptr, this);
    }

    addPage(myGlobalPropertiesScreen,
            tr2("11<qt><b>Order properties</b><br>Global properties of your order</qt>",
                "@11<qt><b>Auftragseigenschaften</b> <br>Allgemeine Angaben zu Ihrer Bestellung</qt>"));
    addPage(myWebAlbumScreen, tr2("12<qt><b>Web album</b><br>Save in web album</qt>",
                                  "@12<qt><b>Web Album</b> <br>Sichern im Web Album</qt>"));
    if (myFactory && myAddressScreen)
        myFactory->configureWizardWidgetColors(myAddressScreen, this);
    addPage(myAddressScreen,
            tr2("24<qt><b>Delivery address:</b><br>Please enter your complete address.<br>Fields marked "
                "with (*) are required.</qt>",
                "@24<qt><b>Lieferadresse:</b><br>Geben Sie bitte Ihre vollständige Anschrift ein.<br>Die "
                "mit (*) gekennzeichneten Felder müssen ausgefüllt werden.</qt>"));
    if (myFactory && myReceiveSelectionScreen)
        myFactory->configureWizardWidgetColors(myReceiveSelectionScreen, this);
    addPage(myReceiveSelectionScreen,
            tr2("30<qt><b>Select a method of payment</b><br>Please select a method of payment.</qt>",
                "@30<qt><b>Bezahlart auswählen</b><br>Wählen Sie bitte eine Bezahlart aus.</qt>"));
    addPaymentScreens(QStringLiteral("cd"));
    if (factory)
        myAdditionalProductsScreen = factory->createFinalOrderScreen(nullptr, this, false, false, false);
    addPage(myAdditionalProductsScreen, tr2("31<qt><b>Ordering</b><br>Additional products</qt>",
                                            "@31<qt><b>Bestellvorgang</b> <br>Weitere Produkte</qt>"));
    addPage(mySelectBurnerScreen, tr2("70<qt><b>CD writing info</b></qt>", "@70<qt><b>Brenn-Info</b></qt>"));
    addPage(myBurnScreen,
            tr2("71<qt><b>Save pictures in album</b><br>To save the ordered pictures in an album click the "
                "checkbox.</qt>",
                "@71<qt><b>Brennvorgang:</b><br>Die CD wird gebrannt und abgeschlossen.</qt>"));
    if (myFactory && myAlbumScreen)
        myFactory->configureWizardWidgetColors(myAlbumScreen, this);
    addPage(myAlbumScreen,
            tr2("71<qt><b>Save order as album</b><br>If you want to save your ordered pictures as a new "
                "album, please check the box.</qt>",
                "@71<qt><b>Bestellung als Album sichern</b><br>Sie können Ihre bestellten Bilder als "
                "neues Album anlegen. Dazu bitte die Box markieren.</qt>"));
    if (factory)
        myFinalCDScreen = factory->createFinalCDScreen(nullptr, this);
    addPage(myFinalCDScreen, QStringLiteral("91"));

    KpWizardFactory::relabelButtons(this);
    // Next stays off here until checkBurnParameterScreen() finds the terms accepted.
    if (mySelectBurnerScreen)
        setNextEnabled(mySelectBurnerScreen, false);
    // No leaving the burn page by hand: the burn step itself turns Next on once it has succeeded.
    if (myBurnScreen) {
        setBackEnabled(myBurnScreen, false);
        setNextEnabled(myBurnScreen, false);
    }
    if (myFinalCDScreen) {
        setFinishEnabled(myFinalCDScreen, true);
        setBackEnabled(myFinalCDScreen, false);
    }

    fillAddressScreen(myOrder ? myOrder->customer() : nullptr);
    if (factory && myReceiveSelectionScreen)
        factory->createReceiveSelectionScreenContent(myReceiveSelectionScreen, false);
}

KpCDOrderWizard::~KpCDOrderWizard() = default;

// ---------------------------------------------------------------------------------------------
// navigation

void KpCDOrderWizard::next()
{
    // Remembered before the burn step, because that step shows the burn page and so changes
    // currentPage().
    QWidget* current = currentPage();
    bool moveOn = true;
    if (current && current == mySelectBurnerScreen) {
        // The customer's store stays as it is: a CD order names no store.
        moveOn = nextAtBurnParameterScreen();
        // The failed attempt has left the burn page on screen, so the customer is taken back to
        // the writer choice. After a rejection the dialog is closing and no page may be shown
        // again.
        if (!moveOn && !myRejected)
            showPage(mySelectBurnerScreen);
    }
    // The payment choices are made anew whenever the address page is left, before the base class
    // moves on.
    if (current && current == myAddressScreen && myWizardFactory && myReceiveSelectionScreen)
        myWizardFactory->createReceiveSelectionScreenContent(myReceiveSelectionScreen, false);
    // After a successful burn the current page is already the burn page, so the base class goes on
    // from there and not from the writer choice.
    if (moveOn && !myRejected)
        KpOrderWizard::next();
    checkIntegrity();
}

bool KpCDOrderWizard::appropriate(QWidget* page) const
{
    // The selected payment admits at most one of the three payment pages. With "DEBIT", for
    // example, the bank account page is let in while the credit card and PayPal pages are not;
    // with a value not named here all three stay out.
    const QString payment = const_cast<KpCDOrderWizard*>(this)->getSelectedPayment();
    if (page && page == myCreditCardScreen)
        return payment == QLatin1String("CREDITCARD");
    if (page && page == myBankAccountScreen)
        return payment == QLatin1String("DEBIT");
    if (page && page == myPaypalScreen)
        return payment == QLatin1String("PAYPAL");
    // The burn page counts only while the writer choice is current. Seen from a later page, such
    // as the album page, it is left out.
    if (page && page == myBurnScreen)
        return currentPage() == mySelectBurnerScreen;
    return KpOrderWizard::appropriate(page);
}

void KpCDOrderWizard::showPage(QWidget* page)
{
    // Asked for at each showing, so after a failed attempt the page names the path the collector
    // gives then, not the one from before.
    if (page && page == mySelectBurnerScreen)
        KpCDBurnRun::showImageName(page, myCollector.nextImagePath(myImageFileName));
    KpOrderWizard::showPage(page);
    if (page && page == myAdditionalProductsScreen && myOrder) {
        if (auto* bon = page->findChild<QTextBrowser*>(QStringLiteral("BonSpace"))) {
            // The headings "Product" and "Amount" stand apart, as do the columns below them.
            bon->document()->setDefaultStyleSheet(KpWizPageOrderInvoice::overviewStyleSheet());
            // Must follow the style sheet: a document applies its default style sheet when the
            // HTML is set, not to text it already holds. Building the text at each showing keeps
            // it in step with the order.
            bon->setText(QStringLiteral("<qt><h2>") + tr2("Order Overview", "@Bestellübersicht")
                         + QStringLiteral("</h2>") + myOrder->orderAsHTMLTable());
        }
    }
    const bool final = page && page == myFinalCDScreen;
    // The burn step switches Cancel off, so showing a page other than the closing one switches it
    // on again, for instance on the way back to the writer choice. The closing page has neither
    // Cancel nor Back.
    cancelButton()->setVisible(!final);
    if (final)
        backButton()->setVisible(false);
    else
        cancelButton()->setEnabled(true);
}

void KpCDOrderWizard::checkIntegrity()
{
    if (currentPage() && currentPage() == mySelectBurnerScreen)
        checkBurnParameterScreen();
    KpOrderWizard::checkIntegrity();
}

void KpCDOrderWizard::checkBurnParameterScreen()
{
    if (!mySelectBurnerScreen)
        return;
    // A page without a terms box counts as accepted; otherwise Next follows the box in both
    // directions.
    auto* terms = mySelectBurnerScreen->findChild<QCheckBox*>(QStringLiteral("terms"));
    setNextEnabled(mySelectBurnerScreen, !terms || terms->isChecked());
}

void KpCDOrderWizard::reject()
{
    // A running writer is stopped first, so that the burn step's wait can end. That step may still
    // be on the call stack, so the flag is set before the base class closes the dialog; the step
    // reads it when its wait returns. Before the first burn attempt there is no burner to clean
    // up.
    if (myBurner)
        myBurner->cleanup();
    myRejected = true;
    KpOrderWizard::reject();
}

void KpCDOrderWizard::fillScreen(KpCustomer* customer, QWidget* screen)
{
    KpOrderWizard::fillScreen(customer, screen);
    // A known customer's address is offered with "Save invoice address" ticked; only filling
    // the address screen ticks it, never filling the bank or card screen after the customer
    // unticked it.
    if (myOrder && customer && !customer->get(QStringLiteral("lastname")).isEmpty() && myAddressScreen
        && screen == myAddressScreen) {
        if (auto* save = myAddressScreen->findChild<QCheckBox*>(QStringLiteral("saveData")))
            save->setChecked(true);
    }
}

// ---------------------------------------------------------------------------------------------
// the burn step

bool KpCDOrderWizard::nextAtBurnParameterScreen()
{
    // True means the disc or at least its image is done and the wizard may move on. False makes
    // next() return to the writer choice unless the dialog was rejected; a new attempt starts over
    // with collecting the files and building the image.
    QString imagePath;
    auto* combo = mySelectBurnerScreen
                      ? mySelectBurnerScreen->findChild<QComboBox*>(QStringLiteral("selectBurnerCombo"))
                      : nullptr;
    const QString entry = combo ? combo->currentText() : QString();
    if (myBurnScreen)
        showPage(myBurnScreen);
    setProgressMaximum(100);
    setProgress(0);
    // Lets the burn page appear before prepareCDBurn() keeps the GUI thread busy.
    QCoreApplication::processEvents();
    // Set again at each attempt, since an earlier successful one has left Next on.
    if (myBurnScreen) {
        setNextEnabled(myBurnScreen, false);
        setBackEnabled(myBurnScreen, false);
    }

    // Failure comes back in two forms, an empty list or the marker abord_on_error as first entry.
    // The list has to be tested for emptiness first, because first() needs at least one entry.
    const QStringList files = prepareCDBurn();
    // A collection that failed or was refused is not a disc: the customer stays and may retry.
    if (files.isEmpty() || files.first() == QLatin1String("abord_on_error")) {
        cleanupAfterBurn(files, false);
        return false;
    }

    myBurner = KpCDBurner::burner(entry);
    if (!myBurner) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            tr2("Setting of CD writer failed", "Das Setzen des CD Brenners ist fehlgeschlagen."),
            tr2("An error occurred. CD writer has not been set",
                "Es ist ein Fehler bei der Initialisierung des Brennvorgangs aufgetreten. Es wurde kein "
                "Brenner ausgewählt"),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    imagePath = myCollector.imagePath(myImageFileName);
    // Collecting was given this wizard and may have moved the bar, so the build starts from 0
    // again.
    setProgressMaximum(100);
    setProgress(0);
    // Connected before the thread starts, or the burner's first signals would be missed.
    KpCDBurnRun::connectBurner(myBurner, this, ourProgressBar());
    // The default answer of KpCDBurner is no, so the box comes up only for a burner that overrides
    // it. An empty answer ends the attempt before anything is built.
    if (myBurner->shallIAskForISOFileName()) {
        imagePath = KpCDBurnRun::askImageFileName(imagePath);
        if (imagePath.isEmpty())
            return false;
    }

    // Shown directly and painted at once, without waiting for the burner's own signal, which
    // arrives queued from the other thread.
    iso_begin();
    QCoreApplication::processEvents();
    // Cancel stays off through the build and the burn; it comes back on a failure or when the burn
    // has ended.
    cancelButton()->setEnabled(false);
    const bool built = KpCDBurnRun::runBuild(myBurner, sourceDir(), imagePath);
    // The wait inside runBuild() processes events, so the dialog may have been closed meanwhile.
    // Checked before the result, so that no message box appears over a closed dialog.
    if (myRejected)
        return false;
    if (!built) {
        cancelButton()->setEnabled(true);
        KpCDBurnRun::showStep(this, KpCDBurnRun::IsoFailed, true);
        if (KpCDBurnRun::tellWhenTheImageDoesNotFit(sourceDir(), imagePath)) {
            // The box said what to do: nothing of the attempt stays on the desktop; the
            // customer is back at the writer choice with what was entered.
            myBurner->cleanup();
            cleanupAfterBurn(files, false);
            // cleanupAfterBurn() was called with removeImage false, so a partial image has to be
            // removed here.
            QFile::remove(imagePath);
            return false;
        }
        // Unlike the case above, the collected files are not cleaned up: they stay in the source
        // folder, which is passed to the message.
        KpCDBurnRun::imageFailed(sourceDir(), tr("Es ist ein Fehler während des anlegen des Diskimages aufgetretten."));
        myBurner->cleanup();
        return false;
    }

    // Asked only after the build, because KpCDBurnerMacHdiutil looks for its drive at the end of a
    // successful build. Without a drive it answers true here and false to unitReady().
    bool showImage = myBurner->shallIShowISOFinalScreen();
    // A missing writer is no failure: the image is finished, so the step still returns true, and
    // the closing page names the file for the customer to burn elsewhere.
    if (!myBurner->unitReady()) {
        KpCDBurnRun::noWriter(imagePath);
        showImage = true;
    } else {
        if (myBurner->shallIAskForMedium())
            KpCDBurnRun::askForMedium(QFileInfo(imagePath).size());
        const bool burnt = KpCDBurnRun::runBurn(myBurner, imagePath);
        // Switched on before the messages for a failed burn, so the customer can cancel again; the
        // successful way switches it off once more below.
        cancelButton()->setEnabled(true);
        myBurner->cleanup();
        // Cancelling kills the writer, which makes burnt false; without this test a deliberate
        // cancel would be reported as a burning problem.
        if (myRejected)
            return false;
        if (!burnt) {
            KpCDBurnRun::burnFailed(imagePath, tr("Beim Beschreiben des Mediums ist ein Problem aufgetretten."));
            cleanupAfterBurn(files, false);
            return false;
        }
    }

    if (myBurnScreen)
        setNextEnabled(myBurnScreen, true);
    cancelButton()->setEnabled(false);
    myBurner->cleanup();
    cleanupAfterBurn(files, false);
    // The image is named only when showImage is set; after a burn to a disc the path is handed
    // over empty.
    KpWizardFactory::setFinalCDScreenText(myFinalCDScreen, showImage ? imagePath : QString());
    return true;
}

QStringList KpCDOrderWizard::prepareCDBurn()
{
    // Before the collection, so that the order is written with the address as it was entered last.
    copyAddressData();
    myCollector.setBlankBeforeReason(false);
    const QStringList files = myCollector.prepareCDBurn(this);
    // Only this failure closes the dialog. myRejected then keeps next() from showing the writer
    // choice again, while other failures leave it unset and allow a retry.
    if (myCollector.failure() == KpCDOrderCollector::OrderFileFailed) {
        close();
        myRejected = true;
    }
    return files;
}

void KpCDOrderWizard::cleanupAfterBurn(const QStringList& files, bool removeImage)
{
    myCollector.cleanupAfterBurn(files, removeImage);
}

bool KpCDOrderWizard::makeSourceDir()
{
    return myCollector.makeSourceDir();
}

void KpCDOrderWizard::writeFileFailed(const QString& file)
{
    myCollector.writeFileFailed(file, false);
}

QString KpCDOrderWizard::makeEmptyFile()
{
    const QString name = QStringLiteral("Offline.clt");
    QFile file(sourceDir() + QLatin1Char('/') + name);
    // The folder is tested before the file is opened: with an empty sourceDir() the path would be
    // "/Offline.clt", in the root of the file system. An existing file is emptied, and the caller
    // gets the bare name without the folder, or an empty string on failure.
    if (sourceDir().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    return name;
}

QProgressBar* KpCDOrderWizard::ourProgressBar()
{
    // Kept once found; while the page has no such bar the search is repeated and the callers do
    // nothing.
    if (!myProgressBar && myBurnScreen)
        myProgressBar = myBurnScreen->findChild<QProgressBar*>(QStringLiteral("burnProgress"));
    return myProgressBar;
}

QLabel* KpCDOrderWizard::ourLabel() const
{
    return myBurnScreen ? myBurnScreen->findChild<QLabel*>(QStringLiteral("burnLabel")) : nullptr;
}

void KpCDOrderWizard::setProgressMaximum(int maximum)
{
    if (QProgressBar* bar = ourProgressBar())
        bar->setMaximum(maximum);
}

void KpCDOrderWizard::setProgressText(QString text)
{
    setLabel(text);
}

void KpCDOrderWizard::setProgress(int value)
{
    if (QProgressBar* bar = ourProgressBar())
        bar->setValue(value);
}

void KpCDOrderWizard::setLabel(const QString& text)
{
    if (QLabel* label = ourLabel())
        label->setText(text);
}

// ---------------------------------------------------------------------------------------------
// progress of the burner

void KpCDOrderWizard::iso_begin()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::IsoBegin, true);
}

void KpCDOrderWizard::iso_end()
{
    // The burner sends iso_end only after a good build; for a failed one the burn step shows
    // IsoFailed itself.
    KpCDBurnRun::showStep(this, KpCDBurnRun::IsoEnd, true);
}

void KpCDOrderWizard::progress_indeterminate()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Indeterminate, true);
}

void KpCDOrderWizard::progress_begin()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Begin, true);
}

void KpCDOrderWizard::progress_sendOPC()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::SendOPC, true);
}

void KpCDOrderWizard::progress_startWrite()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::StartWrite, true);
}

void KpCDOrderWizard::progress_endWrite()
{
    // Tells that the writer has ended, not that it succeeded: KpCDBurnerMacHdiutil emits
    // progress_endWrite before it looks at the exit code.
    KpCDBurnRun::showStep(this, KpCDBurnRun::EndWrite, true);
}

void KpCDOrderWizard::progress_closeSession()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::CloseSession, true);
}

void KpCDOrderWizard::progress_finalize()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Finalize, true);
}

void KpCDOrderWizard::progress_finished()
{
    // KpCDBurner::ejectLoop() emits progress_finished after a successful eject.
    // KpCDBurnerMacHdiutil replaces that loop and sends no such signal, so its burns end with the
    // EndWrite step.
    KpCDBurnRun::showStep(this, KpCDBurnRun::Finished, true);
}
