#ifndef KPWIZPAGEORDERCONTAINER_H
#define KPWIZPAGEORDERCONTAINER_H

#include <QtCore/QList>

#include "KpWizPageOrder.h"
#include "KpWizPageOrderAggregate.h"

// Several page types on one wizard page: each nested page element becomes a sub-page whose
// content is shown side by side ("orientation" horizontal) or one above the other.  For the
// wizard it is one page: complete when every sub-page is, and answering the smallest of its
// sub-pages' answers (each taken as 0, 1 or 2).
class KpWizPageOrderContainer : public KpWizPageOrder, public KpWizPageOrderAggregate
{
    Q_OBJECT
public:
    KpWizPageOrderContainer(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderContainer();
    ~KpWizPageOrderContainer() override;

    bool isComplete() const override;
    qint8 validate() override;
    qint8 confirmReady() override;
    // The sub-pages get initialize (their content then exists), initializeFill and clear too.
    void initialize() override;
    void clear() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    void addWizPageOrder(KpWizPageOrder& page) override;
    KpWizardOrder* wizardOrder() override;

    const QList<KpWizPageOrder*>& subPages() const { return mySubPages; }

private:
    QList<KpWizPageOrder*> mySubPages;
};

#endif // KPWIZPAGEORDERCONTAINER_H
