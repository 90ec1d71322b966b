#include "KpWizPageOrderBurnCD.h"

#include "KpCDBurnRun.h"
#include "KpCDBurner.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpWizardOrderCD.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpWizPageOrderBurnCD::tr(english), KpWizPageOrderBurnCD::tr(german));
}

void noWriterChosen()
{
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        tr2("Setting of CD writer failed", "Das Setzen des CD Brenners ist fehlgeschlagen."),
        tr2("An error occurred. CD writer has not been set",
            "Es ist ein Fehler bei der Initialisierung des Brennvorgangs aufgetreten. Es wurde kein "
            "Brenner ausgewählt"),
        QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

KpWizPageOrderBurnCD::KpWizPageOrderBurnCD(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderBurnCD::KpWizPageOrderBurnCD() = default;

KpWizPageOrderBurnCD::~KpWizPageOrderBurnCD() = default; // the bar is a child of the page

KpWizPageOrder* KpWizPageOrderBurnCD::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderBurnCD(element, parent);
}

qint8 KpWizPageOrderBurnCD::confirmReady()
{
    KpCustomer* customer = order() ? order()->customer() : nullptr;
    if (!customer)
        return 0;
    // A configuration without an address page still burns with the stored customer.
    if (!customer->isLoaded())
        customer->load();
    KpWizardOrderCD* cd = wizardOrderCD();
    if (cd && !cd->cdWriterName().isEmpty()) {
        // An order that cannot be written keeps the customer on the page before, with the
        // reason, to mend the cart and try again.
        return cd->checkOrderDocument() ? 2 : 1;
    }
    noWriterChosen();
    return 1;
}

QString KpWizPageOrderBurnCD::progressButtonText() const
{
    // No way leads back over this page, but its button only goes on to the closing text of a
    // disc already written: it never reads "Order", as if the order were made a second time.
    const QString own = config().attribute(QStringLiteral("progressButtonText"), QString());
    if (!own.isNull())
        return own;
    KpWizardOwn* shell = wizard();
    return shell ? shell->progressButtonText(progressType() == ProgressFinish ? ProgressFinish : ProgressContinue)
                 : QString();
}

QWidget* KpWizPageOrderBurnCD::createContentWidget()
{
    if (progressType() != ProgressFinish)
        setProgressType(ProgressCommit);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("burnScreen"));
    auto* row = new QHBoxLayout(frame);
    row->addSpacing(10);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    row->addSpacing(10);
    column->addStretch(1);
    myProgressLabel = new QLabel(frame);
    myProgressLabel->setObjectName(QStringLiteral("burnProgress"));
    column->addWidget(myProgressLabel);
    myProgressBar = new QProgressBar(frame);
    myProgressBar->setObjectName(QStringLiteral("burnProgress"));
    column->addWidget(myProgressBar);
    column->addStretch(2);
    KpCDBurnRun::startDisplay(myProgressLabel, myProgressBar);
    if (myFactory)
        myFactory->configureWizardWidgetColors(frame);
    if (wizardOrderCD())
        QTimer::singleShot(0, this, &KpWizPageOrderBurnCD::createCD);
    return frame;
}

void KpWizPageOrderBurnCD::initializeFill()
{
    KpWizPageOrder::initializeFill();
    if (myCollectAgain && wizardOrderCD()) {
        myCollectAgain = false;
        QTimer::singleShot(0, this, &KpWizPageOrderBurnCD::createCD);
    }
}

void KpWizPageOrderBurnCD::setProgress(int value)
{
    if (myProgressBar)
        myProgressBar->setValue(value);
}

void KpWizPageOrderBurnCD::setProgressMaximum(int maximum)
{
    if (myProgressBar)
        myProgressBar->setMaximum(maximum);
}

void KpWizPageOrderBurnCD::setProgressText(QString text)
{
    if (myProgressLabel)
        myProgressLabel->setText(text);
}

void KpWizPageOrderBurnCD::createCD()
{
    KpWizardOrderCD* cd = wizardOrderCD();
    if (!cd)
        return;
    QString imagePath;
    const QString writerName = cd->cdWriterName();
    setProgressMaximum(100);
    setProgress(0);
    QCoreApplication::processEvents();

    const QStringList files = cd->prepareCDBurn();
    if (files.isEmpty() || files.first() == QLatin1String("abord_on_error")) {
        qDebug() << (files.isEmpty() ? "KpWizPageOrderBurnCD::createCD - file list is empty"
                                     : "KpWizPageOrderBurnCD::createCD - abord_on_error");
        cd->cleanupAfterBurn(files, false);
        if (cd->collector().failure() == KpCDOrderCollector::NoDiscSpace) {
            // The disc box said what to do: the customer frees room and goes on from the page
            // before, with the addresses and choices entered.
            myCollectAgain = true;
            cd->onButtonClicked(KpWizardOwn::Back);
            return;
        }
        cd->reject();
        return;
    }

    KpCDBurner* writer = cd->createCDWriter(writerName);
    if (!writer) {
        // Nothing was written: the order folder stays for another try.
        noWriterChosen();
        cd->reject();
        return;
    }
    imagePath = cd->collector().imagePath(cd->imageName());
    setProgressMaximum(100);
    setProgress(0);
    KpCDBurnRun::connectBurner(writer, this, myProgressBar);
    if (writer->shallIAskForISOFileName()) {
        const QString chosen = KpCDBurnRun::askImageFileName(imagePath);
        if (!chosen.isEmpty())
            imagePath = chosen;
    }

    iso_begin();
    QCoreApplication::processEvents();
    if (!KpCDBurnRun::runBuild(writer, cd->sourceDir(), imagePath)) {
        KpCDBurnRun::showStep(this, KpCDBurnRun::IsoFailed, false);
        if (KpCDBurnRun::tellWhenTheImageDoesNotFit(cd->sourceDir(), imagePath)) {
            // The box said what to do: nothing of the attempt stays on the desktop, and the
            // customer frees room and goes on from the page before, with what was entered.
            writer->cleanup();
            cd->cleanupAfterBurn(files, false);
            QFile::remove(imagePath);
            myCollectAgain = true;
            cd->onButtonClicked(KpWizardOwn::Back);
            return;
        }
        // Never reported as written: the order stays in its folder and the wizard ends.
        KpCDBurnRun::imageFailed(cd->sourceDir(),
                                 tr("Es ist ein Fehler während des Anlegens des Diskimages aufgetreten."));
        writer->cleanup();
        cd->reject();
        return;
    }

    bool showImage = writer->shallIShowISOFinalScreen();
    if (!writer->unitReady()) {
        // No drive: the customer writes the image himself.
        KpCDBurnRun::noWriter(imagePath);
        showImage = true;
    } else {
        if (writer->shallIAskForMedium()) {
            KpCDBurnRun::askForMedium(QFileInfo(imagePath).size());
            writer->eject();
        }
        const bool burnt = KpCDBurnRun::runBurn(writer, imagePath);
        writer->cleanup();
        if (!burnt) {
            KpCDBurnRun::burnFailed(imagePath,
                                    tr("Beim Beschreiben des Mediums ist ein Problem aufgetreten."));
            cd->cleanupAfterBurn(files, false);
            cd->reject();
            return;
        }
        setProgressText(tr2("CD writing done", "@Das CD Brennen war erfolgreich"));
    }
    writer->cleanup();
    cd->cleanupAfterBurn(files, false);
    myBurnDone = true;
    emit completeChanged();
    if (showImage)
        cd->setFinalImagePath(imagePath);
}

void KpWizPageOrderBurnCD::iso_begin()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::IsoBegin, false);
}

void KpWizPageOrderBurnCD::iso_end()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::IsoEnd, false);
}

void KpWizPageOrderBurnCD::progress_indeterminate()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Indeterminate, false);
}

void KpWizPageOrderBurnCD::progress_begin()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Begin, false);
}

void KpWizPageOrderBurnCD::progress_sendOPC()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::SendOPC, false);
}

void KpWizPageOrderBurnCD::progress_startWrite()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::StartWrite, false);
}

void KpWizPageOrderBurnCD::progress_endWrite()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::EndWrite, false);
}

void KpWizPageOrderBurnCD::progress_closeSession()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::CloseSession, false);
}

void KpWizPageOrderBurnCD::progress_finalize()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Finalize, false);
}

void KpWizPageOrderBurnCD::progress_finished()
{
    KpCDBurnRun::showStep(this, KpCDBurnRun::Finished, false);
    qDebug() << "KpWizPageOrderBurnCD::progress_finished - slot has been triggert";
}
