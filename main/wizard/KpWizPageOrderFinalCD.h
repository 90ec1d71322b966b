#ifndef KPWIZPAGEORDERFINALCD_H
#define KPWIZPAGEORDERFINALCD_H

#include "KpWizPageOrderDisplayText.h"

// "finalcd": the closing page of a CD order with the address to which the disc is to be posted
// (the text file of the attribute "textFile", default "cdsend2.txt"), where the burn page left
// one, and the path of the disc image the customer writes himself.
class KpWizPageOrderFinalCD : public KpWizPageOrderDisplayText
{
    Q_OBJECT
public:
    KpWizPageOrderFinalCD(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderFinalCD();
    ~KpWizPageOrderFinalCD() override;

    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
    QString createText() override;
};

#endif // KPWIZPAGEORDERFINALCD_H
