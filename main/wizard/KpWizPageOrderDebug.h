#ifndef KPWIZPAGEORDERDEBUG_H
#define KPWIZPAGEORDERDEBUG_H

#include "KpWizPageOrder.h"

// A page that shows only its step and the element's "msg": for trying out a wizard's step
// graph.  "progress" exactly "commit" makes it a commit page (unless it is a finish page).
class KpWizPageOrderDebug : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderDebug(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderDebug();
    ~KpWizPageOrderDebug() override;

    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

#endif // KPWIZPAGEORDERDEBUG_H
