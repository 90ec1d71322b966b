#include "KpWizPageOrderSend.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpConfig.h"
#include "KpImageLoader.h"
#include "KpImageReaper.h"
#include "KpMessageBox.h"
#include "KpNetThread.h"
#include "KpNetworkError.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworking.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpThread.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

namespace {

KpWizPageOrderSendNet::ThreadMaker& threadMaker()
{
    static KpWizPageOrderSendNet::ThreadMaker maker;
    return maker;
}

int sendDelay = 500;
int closeDelay = 100;

// The order server's upload thread.
KpThread* defaultThread(bool resume, KpNetworking* networking, KpOrder* order)
{
    return new KpNetThread(resume, networking, order);
}

} // namespace

// ---- sending --------------------------------------------------------------------------------

void KpWizPageOrderSendNet::setThreadMaker(ThreadMaker maker)
{
    threadMaker() = std::move(maker);
}

void KpWizPageOrderSendNet::setStartDelay(int milliseconds)
{
    sendDelay = milliseconds;
}

KpWizPageOrderSendNet::KpWizPageOrderSendNet(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderSendNet::KpWizPageOrderSendNet() = default;

KpWizPageOrderSendNet::~KpWizPageOrderSendNet() = default;

KpWizPageOrder* KpWizPageOrderSendNet::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderSendNet(element, parent);
}

bool KpWizPageOrderSendNet::resume() const
{
    return config().type() == QLatin1String("send_resume");
}

qint8 KpWizPageOrderSendNet::validate()
{
    enableButtons(true);
    if (myTransmitted) {
        KpImageReaper::reapUnusedImages();
        if (KpOrder* cart = order())
            cart->setNeedsSave(false);
    }
    return 2;
}

void KpWizPageOrderSendNet::initialize()
{
    KpWizPageOrder::initialize();
    initializeWidgetStates();
    QTimer::singleShot(sendDelay, this, &KpWizPageOrderSendNet::transmitImages);
}

QWidget* KpWizPageOrderSendNet::createContentWidget()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->addSpacing(10);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    row->addSpacing(10);
    myPictureLabel = new QLabel(content);
    myPictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    myPictureLabel->setAlignment(Qt::AlignCenter);
    myPictureLabel->setWordWrap(true);
    myPictureLabel->setMinimumSize(200, 150);
    column->addWidget(myPictureLabel);
    auto* optimize = new QLabel(KpTR::TRANSLATE(tr("Preparing products"), tr("@Vorbereiten der Produkte")), content);
    optimize->setObjectName(QStringLiteral("optimizeLabel"));
    column->addWidget(optimize);
    myOptimizeBar = new QProgressBar(content);
    myOptimizeBar->setObjectName(QStringLiteral("optimizeProgress"));
    column->addWidget(myOptimizeBar);
    column->addWidget(
        new QLabel(KpTR::TRANSLATE(tr("Transferring picture"), tr("@Senden eines Bildes via Netz")), content));
    myTransferBar = new QProgressBar(content);
    myTransferBar->setObjectName(QStringLiteral("transferProgress"));
    column->addWidget(myTransferBar);
    column->addWidget(
        new QLabel(KpTR::TRANSLATE(tr("Sending via internet"), tr("@Senden der Bilder via Netz")), content));
    myNetworkBar = new QProgressBar(content);
    myNetworkBar->setObjectName(QStringLiteral("networkProgress"));
    column->addWidget(myNetworkBar);
    column->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString text = KpTR::TRANSLATE(tr("Stop transmission"), tr("@Übertragung abbrechen"));
    QPushButton* stop = myFactory ? myFactory->createButton(text, content, "cancelSubmitImagesButton")
                                  : new QPushButton(text, content);
    stop->setObjectName(QStringLiteral("cancelSubmitImagesButton"));
    connect(stop, &QPushButton::clicked, this, &KpWizPageOrderSendNet::cancelUpload);
    stop->setEnabled(myThread != nullptr);
    buttons->addWidget(stop);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    initializeWidgetStates();
    return content;
}

void KpWizPageOrderSendNet::enableButtons(bool enable)
{
    if (myTransmitted && enable)
        return;
    if (KpWizardOwn* w = wizard()) {
        w->button(KpWizardOwn::Back)->setEnabled(enable);
        w->button(KpWizardOwn::Cancel)->setEnabled(enable);
    }
}

void KpWizPageOrderSendNet::enableStop(bool enable)
{
    if (auto* stop = findChild<QPushButton*>(QStringLiteral("cancelSubmitImagesButton")))
        stop->setEnabled(enable);
}

void KpWizPageOrderSendNet::initializeWidgetStates()
{
    if (myPictureLabel)
        myPictureLabel->setText(KpTR::TRANSLATE(
            tr("<qt>Picture upload. Products will be prepared for transmission</qt>"),
            tr("@<qt>Bilder upload. Zunächst werden die Produkte vorbereitet, danach die Bilder übertragen.</qt>")));
    enableButtons(false);
    for (QProgressBar* bar : { myOptimizeBar, myTransferBar, myNetworkBar }) {
        if (bar)
            bar->setValue(0);
    }
    QCoreApplication::processEvents();
}

void KpWizPageOrderSendNet::showUploadText(QString text)
{
    if (!myPictureLabel)
        return;
    // An empty text equal to the one a thumbnail left behind would keep the thumbnail.
    myPictureLabel->clear();
    myPictureLabel->setText(text);
    myPictureLabel->repaint();
}

void KpWizPageOrderSendNet::showUploadImage(QString fileName)
{
    if (!myPictureLabel)
        return;
    const bool hasSuffix = QFileInfo(fileName).fileName().contains(QLatin1Char('.'));
    KpImageLoader* loader = hasSuffix ? KpImageLoader::loader(fileName) : nullptr;
    std::unique_ptr<QImage> thumb(loader ? loader->loadThumb(fileName, 200, 150, nullptr, nullptr, nullptr, nullptr)
                                         : nullptr);
    if (!thumb || thumb->isNull()) {
        // No thumbnail (an order PDF): the picture sent before does not stay on the screen.
        myPictureLabel->clear();
        myPictureLabel->repaint();
        return;
    }
    myPictureLabel->setPixmap(QPixmap::fromImage(*thumb));
    myPictureLabel->repaint();
}

void KpWizPageOrderSendNet::cancelUpload()
{
    if (!myThread)
        return;
    myStopRequested = true;
    myThread->cancel();
    showUploadText(KpTR::TRANSLATE(tr("Transmission stopped ... please be patient"),
                                   tr("@Übertragung wird abgebrochen ... bitte etwas Geduld")));
}

namespace {

// Puts a paragraph below the error the box shows: a rich error joins it as the markup it is, a
// plain one (which may name a file or repeat the server's words) is shown as it stands.
void appendNote(KpPLUGIN::KpMessageBox* box, const QString& note)
{
    const KpPLUGIN::KpMessageText shown = box->informativeMessage();
    QString details = shown.text();
    if (shown.isRich()) {
        details.remove(QStringLiteral("<qt>"));
        details.remove(QStringLiteral("</qt>"));
    }
    box->setInformativeText(KpPLUGIN::KpMessageText::fill(
        QStringLiteral("<qt>%1<p>") + note + QStringLiteral("</qt>"),
        shown.isRich() ? KpPLUGIN::KpMessageText::rich(details) : KpPLUGIN::KpMessageText::plain(details)));
}

} // namespace

bool KpWizPageOrderSendNet::addResumeNote(KpPLUGIN::KpMessageBox* box)
{
    if (!box || !KpConfig::hasInstance() || KpConfig::instance()->sessionID().isEmpty())
        return false;
    appendNote(box,
            KpTR::TRANSLATE(tr("Your order is on the lab's server and can be continued: start the order again "
                             "when the connection works and choose \"Continue transfer\". The pictures "
                             "already sent are not sent again."),
                          tr("@Ihr Auftrag liegt auf dem Server des Labors und kann fortgesetzt werden: "
                             "Starten Sie die Bestellung erneut, sobald die Verbindung wieder besteht, und "
                             "wählen Sie \"Übertragung fortsetzen\". Bereits gesendete Bilder werden nicht "
                             "noch einmal gesendet.")));
    return true;
}

bool KpWizPageOrderSendNet::addResumeNote(KpPLUGIN::KpMessageBox* box, int errorNumber)
{
    if (errorNumber != KpNetworkErrorVARN::SessionUnknown)
        return addResumeNote(box);
    if (!box)
        return false;
    // The session the order was sent through has ended at the lab: nothing reaches that order
    // any more, so its stored session is of no use and the question is not asked again.
    if (KpConfig::hasInstance() && !KpConfig::instance()->sessionID().isEmpty()) {
        qWarning() << "KpWizPageOrderSendNet --- the server no longer knows the session of the order; the stored "
                      "session is removed.";
        KpConfig::instance()->clearSessionID(true);
    }
    appendNote(box,
               KpTR::TRANSLATE(tr("The lab's server no longer knows the session of this order, so the order can no "
                                 "longer be continued. Your shopping cart is kept: you can order it again. If a "
                                 "payment was reserved for the interrupted order, please contact the lab about it."),
                              tr("@Der Server des Labors kennt die Sitzung dieses Auftrages nicht mehr, deshalb kann "
                                 "der Auftrag nicht mehr fortgesetzt werden. Ihr Warenkorb bleibt erhalten: Sie "
                                 "können ihn erneut bestellen. Falls für den unterbrochenen Auftrag eine Zahlung "
                                 "vorgemerkt wurde, wenden Sie sich bitte an das Labor.")));
    return true;
}

bool KpWizPageOrderSendNet::showUploadError(KpNetworking& net)
{
    // One box: the error, and when the order is on the server with its resume data stored,
    // how the customer continues it.
    // A cart that cannot be ordered as it is cannot be continued either: its box says what to
    // change instead.
    const bool refused = net.getNetworkErrorObject()
                         && net.getNetworkErrorObject()->errorNumber() == KpNetworkErrorVARN::OrderRefused;
    std::unique_ptr<KpPLUGIN::KpMessageBox> box(net.getErrorMessageBox(this));
    const int number = net.getNetworkErrorObject() ? net.getNetworkErrorObject()->errorNumber() : 0;
    // "No open order": the lab may have placed the order already.  It is asked and the
    // customer told what it did, instead of a promise to continue what is not open.
    if (number == KpNetworkErrorVARN::NoOpenOrder && order()) {
        net.clearError();
        if (KpWizardOrderNet::settleNotOpenOrder(*order(), wizardOrderNet(), &net, true) != KpWizardOrderNet::Settled::Open)
            return true;
    }
    bool resumable = false;
    if (box) {
        box->setObjectName(QStringLiteral("networkErrorBox"));
        resumable = !refused && addResumeNote(box.get(), number);
        box->exec();
    }
    net.clearError();
    return resumable;
}

bool KpWizPageOrderSendNet::transmitImages()
{
    KpWizardOrderNet* w = wizardOrderNet();
    KpOrder* cart = order();
    if (!w || !cart || myThread || myTransmitted)
        return true;
    enableButtons(false);
    KpNetworking* net = w->networking();
    connect(cart, &KpOrder::imageOptimized, myOptimizeBar, &QProgressBar::setValue, Qt::UniqueConnection);
    connect(net, &KpNetworking::imageSize, myTransferBar, &QProgressBar::setMaximum, Qt::UniqueConnection);
    connect(net, &KpNetworking::imageProgress, myTransferBar, &QProgressBar::setValue, Qt::UniqueConnection);
    connect(net, &KpNetworking::uploadTotalBytes, myNetworkBar, &QProgressBar::setMaximum, Qt::UniqueConnection);
    connect(net, &KpNetworking::uploadProgress, myNetworkBar, &QProgressBar::setValue, Qt::UniqueConnection);
    connect(net, &KpNetworking::uploadImage, this, &KpWizPageOrderSendNet::showUploadImage, Qt::UniqueConnection);
    connect(net, &KpNetworking::uploadText, this, &KpWizPageOrderSendNet::showUploadText, Qt::UniqueConnection);
    connect(w, &QDialog::rejected, this, &KpWizPageOrderSendNet::cancelUpload, Qt::UniqueConnection);
    initializeWidgetStates();
    myStopRequested = false;
    if (resume())
        net->setResume();
    myThread = threadMaker() ? threadMaker()(resume(), net, cart) : defaultThread(resume(), net, cart);
    if (!myThread) {
        enableButtons(true);
        return true;
    }
    // "Stop transmission" acts while the sending runs, and only then.
    enableStop(true);
    struct StopEnds
    {
        KpWizPageOrderSendNet* page;
        ~StopEnds() { page->enableStop(false); }
    } stopEnds{ this };
    if (!resume()) {
        QString errorText;
        const bool prepared = cart->createOptimizedImages(myThread, &errorText);
        if (!prepared) {
            qDebug() << "KpWizPageOrderSendNet::transmitImages --- createOptimizedImages failed. Aborting.";
            delete myThread;
            myThread = nullptr;
            w->reactOnFailureCreateOrderFiles(errorText);
            return false;
        }
        // Stopped while preparing (by the customer, or by the cart for lack of disc space):
        // nothing is sent.  The cart's stop was told in the cart's own box, which says what to
        // do; only the customer's stop is told here.
        if (myThread->cancelled()) {
            delete myThread;
            myThread = nullptr;
            enableButtons(true);
            // The cart's box tells the customer to cancel the order and free room: the wizard
            // offers its Cancel here, which it otherwise keeps hidden.
            if (!myStopRequested) {
                if (QAbstractButton* cancel = w->button(KpWizardOwn::Cancel))
                    cancel->show();
            }
            if (myStopRequested) {
                if (KpNetworkError* error = net->getNetworkErrorObject())
                    error->raise(KpNetworkErrorVARN::UploadStopped);
                showNetworkError(*net, KpNetworking::ServerError);
            }
            return true;
        }
    }
    myThread->start(QThread::InheritPriority);
    myThread->waitAndProcessEvents();
    const bool failed = net->errorOccured();
    delete myThread;
    myThread = nullptr;
    if (failed) {
        enableButtons(true);
        // The box told the customer to continue the order at the next start: this run ends
        // here instead of leaving a page whose upload is over.
        if (showUploadError(*net)) {
            if (KpWizardOwn* shell = wizard())
                shell->onButtonClicked(KpWizardOwn::Cancel);
        }
        return true;
    }
    if (myPictureLabel)
        myPictureLabel->clear();
    myTransferBar->setValue(myTransferBar->maximum());
    myNetworkBar->setValue(myNetworkBar->maximum());
    QCoreApplication::processEvents();
    myTransmitted = true;
    emit completeChanged();
    if (KpWizardOwn* shell = wizard())
        shell->onButtonClicked(KpWizardOwn::Progress);
    initializeWidgetStates();
    enableButtons(true);
    return true;
}

// ---- closing --------------------------------------------------------------------------------

void KpWizPageOrderSendClose::setStartDelay(int milliseconds)
{
    closeDelay = milliseconds;
}

KpWizPageOrderSendClose::KpWizPageOrderSendClose(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderSendClose::KpWizPageOrderSendClose() = default;

KpWizPageOrderSendClose::~KpWizPageOrderSendClose()
{
    delete myProgress;
}

KpWizPageOrder* KpWizPageOrderSendClose::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderSendClose(element, parent);
}

bool KpWizPageOrderSendClose::isComplete() const
{
    return myAnswered && myResult != KpNetworking::NoAnswer;
}

qint8 KpWizPageOrderSendClose::validate()
{
    // Pressed while the closing is still under way (or its question stands): nothing happens.
    if (!myAnswered)
        return 1;
    if (myResult != KpNetworking::NoAnswer) {
        if (KpOrder* cart = order())
            cart->setNeedsSave(false);
    }
    return 2;
}

void KpWizPageOrderSendClose::initialize()
{
    KpWizPageOrder::initialize();
    myAnswered = false;
    emit completeChanged();
    QTimer::singleShot(closeDelay, this, &KpWizPageOrderSendClose::closeOrder);
}

QWidget* KpWizPageOrderSendClose::createContentWidget()
{
    myProgress = createProgressDialog(100);
    myProgress->setLabelText(KpTR::TRANSLATE(tr("Finishing order ..."), tr("@Abschliessen des Auftrages ...")));
    myProgress->setValue(0);
    myProgress->show();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setSpacing(10);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    row->addSpacing(10);
    auto* uploaded = new QLabel(
        KpTR::TRANSLATE(tr("<qt>Your order data and images have been uploaded successfully.<br>Your data is now being "
                           "checked.<br>This may take some minutes.</qt>"),
                        tr("@<qt>Ihre Bestelldaten und Bilder sind erfolgreich übertragen worden.<br>Ihr Auftrag wird "
                           "nun geprüft.<br>Dies kann einige Minuten dauern.</qt>")),
        content);
    auto* patience = new QLabel(KpTR::TRANSLATE(tr("Please have some patience while we finish your order."),
                                                tr("@Bitte haben Sie etwas Geduld, während wir Ihre Bestellung "
                                                   "abschließen.")),
                                content);
    for (QLabel* label : { uploaded, patience }) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMinimumSize(200, 150);
    }
    column->addWidget(uploaded);
    column->addSpacing(30);
    column->addWidget(patience);
    column->addSpacing(10);
    auto* empty = new QHBoxLayout;
    empty->addStretch();
    empty->addStretch();
    column->addLayout(empty);
    column->addStretch(1);
    return content;
}

int KpWizPageOrderSendClose::nextStep() const
{
    if (myProgress)
        myProgress->hide();
    if (myResult == KpNetworking::OfferChanged)
        return config().next(QStringLiteral("offer_changed"));
    return config().next();
}

QSet<int> KpWizPageOrderSendClose::possibleNextSteps() const
{
    return { config().next(QStringLiteral("offer_changed")) };
}

void KpWizPageOrderSendClose::checkSuccess(KpNetworking& networking, KpNetworking::NetworkSuccess success)
{
    myResult = showNetworkError(networking, success);
}

bool KpWizPageOrderSendClose::isNoOpenOrder(KpNetworking& net)
{
    return net.getNetworkErrorObject()
           && net.getNetworkErrorObject()->errorNumber() == KpNetworkErrorVARN::NoOpenOrder;
}

QString KpWizPageOrderSendClose::unconfirmedText()
{
    return KpTR::TRANSLATE(
        tr("The server is currently unable to send an order completion confirmation. This doesn't have to mean "
           "that your order is lost. Maybe the order was successful and you will get an email with an approval in "
           "some minutes.<p>The lab could not be asked either. The next time you order or start the program, the "
           "program asks the lab whether the order was placed and tells you; until then, please do not order the "
           "same pictures again."),
        tr("@Der Server konnte derzeit keine Abschlussbestätigung Ihrer Bestellung senden. Dies muss nicht "
           "heißen, das Ihre Bestellung verloren gegangen ist. Möglicherweise war diese erfolgreich und Sie bekommen "
           "in einigen Minuten eine Bestätigungsmail.<p>Auch eine Nachfrage beim Labor war nicht möglich. Wenn Sie "
           "das nächste Mal bestellen oder das Programm starten, fragt das Programm beim Labor nach, ob der Auftrag "
           "angenommen wurde, und teilt es Ihnen mit; bitte bestellen Sie bis dahin dieselben Bilder nicht noch "
           "einmal."));
}

bool KpWizPageOrderSendClose::settleLostClosing(KpWizardOrderNet& w, KpOrder& cart)
{
    KpNetworking* net = w.networking();
    switch (KpWizardOrderNet::settleStoredOrder(cart, &w, net)) {
    case KpWizardOrderNet::Settled::Open:
        // Not placed yet: the caller offers to send the close again.
        myResult = KpNetworking::ServerError;
        return true;
    case KpWizardOrderNet::Settled::Told:
        if (!cart.invoiceNumber().isEmpty()) {
            // Placed: the wizard goes on as after a confirmed closing.
            myResult = KpNetworking::Success;
            return true;
        }
        break;
    case KpWizardOrderNet::Settled::NotReached:
    case KpWizardOrderNet::Settled::None: {
        KpPLUGIN::KpMessageBox box(QMessageBox::NoIcon, KpPLUGIN::KpMessageText::rich(unconfirmedText()), QString(),
                                   QMessageBox::Ok, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("noAnswerBox"));
        box.button(QMessageBox::Ok)->setText(KpTR::TRANSLATE(tr("Return to cart"), tr("@Zurück zum Warenkorb")));
        box.exec();
        break;
    }
    default:
        break;
    }
    // Not placed, or not known: the customer returns to the cart and the wizard closes.
    myResult = KpNetworking::NoAnswer;
    emit completeChanged();
    if (KpWizardOwn* shell = wizard())
        shell->onButtonClicked(KpWizardOwn::Cancel);
    return false;
}

void KpWizPageOrderSendClose::closeOrder()
{
    KpWizardOrderNet* w = wizardOrderNet();
    KpOrder* cart = order();
    if (!w || !cart)
        return;
    KpNetworking* net = w->networking();
    for (;;) {
        if (myProgress) {
            myProgress->show();
            myProgress->setValue(myProgress->maximum() - 1);
        }
        repaint();
        QCoreApplication::processEvents();
        myClosing = true;
        myResult = net->verifyOrder(cart, 2);
        // A close of the window, Escape or a click given while the lab was asked is taken now,
        // on this page, where it cannot leave the wizard: the lab may have placed the order, and
        // the customer is told what became of it on the pages that follow.
        QCoreApplication::processEvents();
        myClosing = false;
        // No answer, or "No open order" (a try before may have closed it): the lab may have
        // placed the order.  It is asked before anything else.
        if (myResult == KpNetworking::NoAnswer || isNoOpenOrder(*net)) {
            net->clearError();
            if (myProgress)
                myProgress->hide();
            if (!settleLostClosing(*w, *cart))
                return;
            if (myResult == KpNetworking::Success)
                break;
            // Still open at the lab: the close did not arrive.  The customer may send it again
            // or leave the order to be continued later.
            if (KpWizardOrderNet::askToCloseAgain())
                continue;
            if (KpWizardOwn* shell = wizard())
                shell->onButtonClicked(KpWizardOwn::Cancel);
            return;
        }
        if (myResult != KpNetworking::ServerError)
            break;
        // A server error does not place the order: the customer may try again or leave the
        // order unfinished (the cart keeps its needs-save flag and the resume data).
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(net->getErrorMessageBox(this));
        net->clearError();
        bool retry = false;
        if (box) {
            box->setObjectName(QStringLiteral("networkErrorBox"));
            box->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            box->setDefaultButton(QMessageBox::Retry);
            box->button(QMessageBox::Retry)->setText(KpTR::TRANSLATE(tr("Retry"), tr("@Wiederholen")));
            box->button(QMessageBox::Cancel)->setText(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")));
            box->exec();
            retry = box->clickedButton() == box->button(QMessageBox::Retry);
        }
        if (!retry) {
            if (myProgress)
                myProgress->hide();
            if (KpWizardOwn* shell = wizard())
                shell->onButtonClicked(KpWizardOwn::Cancel);
            return;
        }
    }
    myResult = showNetworkError(*net, myResult);
    myAnswered = true;
    emit completeChanged();
    if (KpWizardOwn* shell = wizard())
        shell->onButtonClicked(KpWizardOwn::Progress);
}
