#ifndef KPWIZPAGEORDERBURNCD_H
#define KPWIZPAGEORDERBURNCD_H

#include "KpCDOrderCollector.h"
#include "KpWizPageOrder.h"

class QLabel;
class QProgressBar;

// "burncd": collects the order into its folder, builds the disc image and burns it, with
// progress; there is no way back over it.  The page completes after a written disc, or after
// an image that the customer writes himself (no drive); after a failure it names what was kept
// and ends the wizard.  A disc without room for the order goes back to the page before instead,
// with everything entered kept, so the customer frees room and tries again.
class KpWizPageOrderBurnCD : public KpWizPageOrder, public KpProgressDisplay
{
    Q_OBJECT
public:
    KpWizPageOrderBurnCD(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderBurnCD();
    ~KpWizPageOrderBurnCD() override;

    bool isComplete() const override { return myBurnDone; }
    qint8 confirmReady() override;
    QWidget* createContentWidget() override;
    // A later entry (after a disc without room sent the customer back) collects again.
    void initializeFill() override;
    // The continue text (or the element's own): the page is a commit page only to close the
    // way back.
    QString progressButtonText() const override;
    bool canGoBackFromThisPage() const override { return false; }
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
    void setProgress(int value) override;
    void setProgressMaximum(int maximum) override;
    void setProgressText(QString text) override;

    QProgressBar* progressBar() const { return myProgressBar; }
    QLabel* progressLabel() const { return myProgressLabel; }

public slots:
    void iso_begin();
    void iso_end();
    void progress_indeterminate();
    void progress_begin();
    void progress_sendOPC();
    void progress_startWrite();
    void progress_endWrite();
    void progress_closeSession();
    void progress_finalize();
    void progress_finished();

private slots:
    void createCD();

private:
    QProgressBar* myProgressBar = nullptr;
    QLabel* myProgressLabel = nullptr;
    bool myBurnDone = false;
    // The last run stopped for lack of disc space and went back a page: the next entry runs again.
    bool myCollectAgain = false;
};

#endif // KPWIZPAGEORDERBURNCD_H
