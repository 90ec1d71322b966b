#ifndef KPWIZPAGEORDERSEND_H
#define KPWIZPAGEORDERSEND_H

#include "KpWizPageOrder.h"

#include <functional>

class KpOrder;
class KpThread;
class KpWizardOrderNet;
namespace KpPLUGIN { class KpMessageBox; }
class QLabel;
class QProgressBar;
class QProgressDialog;

// The sending page ("send_net", and "send_resume" for an interrupted upload): prepares the
// cart's pictures and product files, then transmits the order and uploads the files in the
// upload thread while the page shows three progress bars, the picture in transfer and a stop
// button.  After a successful upload it presses Progress by itself.  No way back.
class KpWizPageOrderSendNet : public KpWizPageOrder
{
    Q_OBJECT
public:
    // When the interrupted order is on the server (its resume data stored), adds to the
    // error box how the customer continues it, and answers true; both order wizards use it.
    static bool addResumeNote(KpPLUGIN::KpMessageBox* box);
    // The same for the error number of the failed transfer.  The server no longer knowing the
    // session (14001): the order can never be continued; the box says so and what to do instead
    // of the note, and the stored session is removed.  True then too: the run ends.
    static bool addResumeNote(KpPLUGIN::KpMessageBox* box, int errorNumber);
    // The upload thread of a run (resume flag, networking object, cart); owned by the page.
    using ThreadMaker = std::function<KpThread*(bool resume, KpNetworking* networking, KpOrder* order)>;
    // Replaces the upload thread (tests); empty: the order-server upload.
    static void setThreadMaker(ThreadMaker maker);
    // The pause between entering the page and the start of the transmission (500 ms).
    static void setStartDelay(int milliseconds);

    KpWizPageOrderSendNet(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderSendNet();
    ~KpWizPageOrderSendNet() override;

    // Progress only after a successful upload.
    bool isComplete() const override { return myTransmitted; }
    qint8 validate() override;
    // Every entry starts a new transmission after the start delay.
    void initialize() override;
    QWidget* createContentWidget() override;
    bool canGoBackFromThisPage() const override { return false; }
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    bool resume() const;
    bool transmitted() const { return myTransmitted; }
    // Back and Cancel of the wizard (nothing once transmitted and asked to enable).
    void enableButtons(bool enable);
    // "Stop transmission" is enabled while the sending thread runs.
    void enableStop(bool enable);
    void initializeWidgetStates();

public slots:
    // The preparation and the upload; false when the preparation failed.
    bool transmitImages();
    void showUploadImage(QString fileName);
    void showUploadText(QString text);
    // Stops a running preparation or upload; nothing before the thread exists.
    void cancelUpload();

private:
    // The upload's error in one box, saying how an order stored on the server is continued;
    // true when it said so.
    bool showUploadError(KpNetworking& net);
    QProgressBar* myOptimizeBar = nullptr;
    QProgressBar* myTransferBar = nullptr;
    QProgressBar* myNetworkBar = nullptr;
    QLabel* myPictureLabel = nullptr;
    KpThread* myThread = nullptr;
    bool myTransmitted = false;
    bool myStopRequested = false;
};

// The closing page ("order_closing"): asks the order server to close the order and moves on
// by itself, to "next_offer_changed" when a voucher was used by another order meanwhile.
// No way back.
class KpWizPageOrderSendClose : public KpWizPageOrder
{
    Q_OBJECT
public:
    // The pause between entering the page and the close request (100 ms).
    static void setStartDelay(int milliseconds);

    KpWizPageOrderSendClose(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderSendClose();
    ~KpWizPageOrderSendClose() override;

    bool isComplete() const override;
    // The order is placed: the cart no longer needs saving.
    qint8 validate() override;
    void initialize() override;
    QWidget* createContentWidget() override;
    int nextStep() const override;
    QSet<int> possibleNextSteps() const override;
    bool canGoBackFromThisPage() const override { return false; }
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    // The value through the networking error box; kept as the page's result.
    void checkSuccess(KpNetworking& networking, KpNetworking::NetworkSuccess success);
    KpNetworking::NetworkSuccess result() const { return myResult; }
    // The close request is out at the lab: the wizard cannot be left meanwhile.
    bool closing() const { return myClosing; }

    // The text of the box after a closing the lab did not confirm and could not be asked about.
    static QString unconfirmedText();

public slots:
    void closeOrder();

private:
    // The networking error is "No open order".
    static bool isNoOpenOrder(KpNetworking& net);
    // After a closing whose answer was lost: the lab is asked what became of the order and the
    // customer told.  True when the page goes on (placed: the result is Success; still open:
    // the result is ServerError and the close may be sent again); false when the wizard was
    // closed (not placed, not known, or the lab not reached).
    bool settleLostClosing(KpWizardOrderNet& wizard, KpOrder& cart);

    QProgressDialog* myProgress = nullptr;
    KpNetworking::NetworkSuccess myResult = KpNetworking::ServerError;
    // The lab's answer to the closing is in (or the customer told what became of the order):
    // until then the page cannot be left forwards.
    bool myAnswered = false;
    bool myClosing = false;
};

#endif // KPWIZPAGEORDERSEND_H
