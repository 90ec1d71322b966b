#ifndef KPWIZPAGEORDERLOGINBYID_H
#define KPWIZPAGEORDERLOGINBYID_H

#include <QtCore/QRegularExpression>

#include "KpWizPageOrder.h"

class KpLineEdit;

// A customer number that matches the element's "id_mask" in full, for orders paid at pick-up.
// The number is taken as the customer's reference as typed; nothing is asked of a server.
class KpWizPageOrderLoginByID : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderLoginByID(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderLoginByID();
    ~KpWizPageOrderLoginByID() override;

    bool isComplete() const override;
    qint8 validate() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    // The typed number; a null string before the content exists.
    QString loginId() const;

private:
    QRegularExpression myIdMask;
    KpLineEdit* myNumberEdit = nullptr;
};

#endif // KPWIZPAGEORDERLOGINBYID_H
