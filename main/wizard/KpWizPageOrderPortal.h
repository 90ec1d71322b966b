#ifndef KPWIZPAGEORDERPORTAL_H
#define KPWIZPAGEORDERPORTAL_H

#include "KpWizPageOrder.h"

class KpControllerWidget;

// "portal": a configured button panel (attribute "name") of the kind the main window shows;
// its buttons run commands of the controller.  Without a name the page shows nothing.
class KpWizPageOrderPortal : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderPortal(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderPortal();
    ~KpWizPageOrderPortal() override;

    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

private:
    QString myPanelName;
    KpControllerWidget* myPanel = nullptr;
};

#endif // KPWIZPAGEORDERPORTAL_H
