#ifndef KPWIZARDORDERCD_H
#define KPWIZARDORDERCD_H

#include "KpCDOrderCollector.h"
#include "KpWizardOrder.h"

class KpCDBurner;

// The configurable wizard of a CD order: its pages come from the configuration's wizard of type
// "cd" (with the page types "selectburner", "burncd" and "finalcd" for the disc).  It keeps the
// working state of the order: the chosen writer, the order folder and the image, and collects
// the order for the burn page.
class KpWizardOrderCD : public KpWizardOrder, public KpProgressDisplay
{
    Q_OBJECT
public:
    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderCD* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

    KpWizardOrderCD(KpOrder& cart, const KpWizConfig& graph, QWidget* parent, Qt::WindowFlags flags);
    ~KpWizardOrderCD() override;

    // The registered writer of that name (kept); an empty name keeps the one found before.
    KpCDBurner* createCDWriter(const QString& name);
    // Whether the cart's order document can be built; otherwise the reason is shown.
    bool checkOrderDocument() { return myCollector.checkOrderDocument(); }
    // Collects the order into a new order folder (see KpCDOrderCollector::prepareCDBurn); after
    // refused order files the wizard's reaction has run.
    QStringList prepareCDBurn();
    void cleanupAfterBurn(const QStringList& files, bool removeImage);
    bool makeSourceDir();
    void writeFileFailed(const QString& file);
    // "restart:" offers to start the program again with a new CD order, then quits.
    void reactOnFailureCreateOrderFiles(const QString& message) override;

    // A second display is refused.
    bool setProgressDisplay(KpProgressDisplay* display);
    void setProgress(int value) override;
    void setProgressMaximum(int maximum) override;
    void setProgressText(QString text) override;

    QString cdWriterName() const { return myCDWriterName; }
    void setCDWriterName(const QString& name) { myCDWriterName = name; }
    QString sourceDir() const { return myCollector.sourceDir(); }
    QString imageName() const { return myImageName; }
    QString finalImagePath() const { return myFinalImagePath; }
    void setFinalImagePath(const QString& path) { myFinalImagePath = path; }
    KpCDBurner* cdWriter() const { return myCDWriter; }
    KpCDOrderCollector& collector() { return myCollector; }

private:
    // Delivery by mail and the lab's CD payment, unless a page of this wizard asks for them.
    void useOwnDeliveryAndPayment();

    QString myCDWriterName;
    QString myImageName;
    QString myFinalImagePath;
    KpProgressDisplay* myProgressDisplay = nullptr;
    KpCDBurner* myCDWriter = nullptr;
    KpCDOrderCollector myCollector;
};

#endif
