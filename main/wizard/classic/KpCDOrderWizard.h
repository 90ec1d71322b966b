#ifndef KPCDORDERWIZARD_H
#define KPCDORDERWIZARD_H

#include "KpCDOrderCollector.h"
#include "KpOrderWizard.h"

#include <QtCore/QStringList>

class KpCDBurner;
class QLabel;
class QProgressBar;

// The classic wizard of a CD order: address, delivery and payment, then on one press of Next
// on the burner-selection screen the order folder, the disc image and the disc, and the closing
// text with the address to post the disc to.  A burn step that did not write the disc keeps
// the wizard on the burner-selection screen and names what was kept, so Next can try again.
class KpCDOrderWizard : public KpOrderWizard, public KpProgressDisplay
{
    Q_OBJECT
public:
    KpCDOrderWizard(KpWizardFactory* factory, QWidget* parent, KpOrder* order);
    ~KpCDOrderWizard() override;

    using KpOrderWizard::checkIntegrity;
    bool appropriate(QWidget* page) const override;
    void fillScreen(KpCustomer* customer, QWidget* screen) override;

    // The burn step: true lets the wizard move on, false keeps it on the burner selection.
    bool nextAtBurnParameterScreen();
    QStringList prepareCDBurn();
    void cleanupAfterBurn(const QStringList& files, bool removeImage);
    bool makeSourceDir();
    void writeFileFailed(const QString& file);
    void checkBurnParameterScreen();
    QProgressBar* ourProgressBar();
    QLabel* ourLabel() const;
    // The empty file "Offline.clt" in the order folder; its name, or empty when it cannot be
    // written.
    QString makeEmptyFile();

    QWidget* selectBurnerScreen() const { return mySelectBurnerScreen; }
    QWidget* burnScreen() const { return myBurnScreen; }
    QWidget* finalCDScreen() const { return myFinalCDScreen; }
    QWidget* additionalProductsScreen() const { return myAdditionalProductsScreen; }
    KpCDBurner* burner() const { return myBurner; }
    QString sourceDir() const { return myCollector.sourceDir(); }
    QString imageFileName() const { return myImageFileName; }

    // KpProgressDisplay: the collection's progress on the burn screen.
    void setProgressMaximum(int maximum) override;
    void setProgressText(QString text) override;
    void setProgress(int value) override;

public slots:
    void reject() override;
    void next() override;
    void showPage(QWidget* page) override;
    void checkIntegrity() override;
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

private:
    void setLabel(const QString& text);

    QWidget* mySelectBurnerScreen = nullptr;
    QWidget* myBurnScreen = nullptr;
    QWidget* myFinalCDScreen = nullptr;
    QProgressBar* myProgressBar = nullptr;
    QString myImageFileName;
    KpCDBurner* myBurner = nullptr;
    KpCDOrderCollector myCollector;
    bool myRejected = false;
};

#endif // KPCDORDERWIZARD_H
