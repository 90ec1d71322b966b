#ifndef KPWIZARDFACTORY_H
#define KPWIZARDFACTORY_H

#include <QObject>

class QDialog;
class QWidget;
class KpOrder;

// The factory of the classic order wizards (online, resume and CD order), used when the
// application configuration has no `wizard` element of that type.
// TODO(main/wizard/classic): the classic wizards are not built yet; every builder refuses with
// a warning and answers null.  The final builders answer KpNetOrderWizard* / KpCDOrderWizard*.
class KpWizardFactory : public QObject
{
    Q_OBJECT
public:
    KpWizardFactory();
    ~KpWizardFactory() override;

    virtual QDialog* createNetOrderWizard(QWidget* parent, KpOrder* cart);
    virtual QDialog* createResumeWizard(QWidget* parent);
    virtual QDialog* createCDOrderWizard(QWidget* parent, KpOrder* cart);
};

#endif // KPWIZARDFACTORY_H
