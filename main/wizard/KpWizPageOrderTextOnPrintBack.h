#ifndef KPWIZPAGEORDERTEXTONPRINTBACK_H
#define KPWIZPAGEORDERTEXTONPRINTBACK_H

#include "KpWizPageOrder.h"

class QLineEdit;

// "text_on_print_back": the text for the back of the prints, stored as the order's name in the
// cart and in the user settings when the customer moves on.
class KpWizPageOrderTextOnPrintBack : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderTextOnPrintBack(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderTextOnPrintBack();
    ~KpWizPageOrderTextOnPrintBack() override;

    bool isComplete() const override { return true; }
    qint8 validate() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    QString editText() const;
    QLineEdit* editor() const { return myEditor; }

private:
    QLineEdit* myEditor = nullptr;
};

#endif // KPWIZPAGEORDERTEXTONPRINTBACK_H
