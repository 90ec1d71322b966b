#ifndef KPWIZPAGEORDERSELECTBURNER_H
#define KPWIZPAGEORDERSELECTBURNER_H

#include "KpWizPageOrder.h"

class KpCheckBox;
class QComboBox;

// "selectburner": the choice of the disc writer and, unless "must_confirm_agb" is false, the
// confirmation of the terms and conditions.
class KpWizPageOrderSelectBurner : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderSelectBurner(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderSelectBurner();
    ~KpWizPageOrderSelectBurner() override;

    bool isComplete() const override;
    qint8 validate() override;
    QWidget* createContentWidget() override;
    void initializeFill() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    KpCheckBox* termsCheckBox() const { return myTermsCheckBox; }
    QComboBox* writerComboBox() const { return myWriterComboBox; }

private:
    KpCheckBox* myTermsCheckBox = nullptr;
    QComboBox* myWriterComboBox = nullptr;
};

#endif // KPWIZPAGEORDERSELECTBURNER_H
