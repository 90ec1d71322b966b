#ifndef KPWIZPAGEORDERAGGREGATE_H
#define KPWIZPAGEORDERAGGREGATE_H

class KpWizardOrder;
class KpWizPageOrder;
class KpWizConfigPage;

// Whatever creates and holds order pages: the order wizard itself, or a container page.
class KpWizPageOrderAggregate
{
public:
    virtual ~KpWizPageOrderAggregate();
    virtual KpWizardOrder* wizardOrder() = 0;
    virtual void addWizPageOrder(KpWizPageOrder& page) = 0;

    // Creates a page for `first` and each following sibling page element of a registered type
    // (the others are skipped), makes this the page's aggregate and hands it to addWizPageOrder.
    // Nested page elements are not walked.
    void addWizardsFromConfig(const KpWizConfigPage& first);
};

#endif // KPWIZPAGEORDERAGGREGATE_H
