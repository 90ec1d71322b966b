#ifndef KPWIZPAGEORDER_H
#define KPWIZPAGEORDER_H

#include <QtCore/QHash>
#include <QtCore/QSet>

#include "KpNetworking.h"
#include "KpWizConfig.h"
#include "KpWizPageOwn.h"

class KpLineEdit;
class KpOrder;
class KpWizardOrder;
class KpWizardOrderCD;
class KpWizardOrderNet;
class KpWizPageOrderAggregate;
class QGridLayout;
class QPixmap;
class QProgressDialog;

// The base of every page type of the configurable order wizard.  A page is made for one `page`
// element of the wizard's configuration by the prototype registered under the element's type.
// Its content is created at its first entry; initializeFill runs at every entry.
class KpWizPageOrder : public KpWizPageOwn
{
    Q_OBJECT
public:
    KpWizPageOrder(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrder(); // a prototype
    ~KpWizPageOrder() override;

    qint8 confirmReady() override;
    // First call: banner, content, styling, initializeFill and the commit-page check; later
    // calls: initializeFill only.
    void initialize() override;
    // The element's "progressButtonText", else the wizard's text for the progress type.
    QString progressButtonText() const override;

    virtual QWidget* createContentWidget() = 0;
    virtual int nextId() const;
    // The step Progress leads to: the element's "next".
    virtual int nextStep() const;
    // Every step nextStep may answer (none for a finish page).
    virtual QSet<int> possibleNextSteps() const;
    // False for a page the customer must not return over once it was entered.
    virtual bool canGoBackFromThisPage() const;
    virtual void initializeFill();
    // The picture above the content (owned by the caller), or null.
    virtual QPixmap* createBanner() const;
    virtual KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) = 0;

    // The content of a page shown inside another page (a container's sub-page); its later
    // initialize calls then only fill it.
    QWidget* createEmbeddedContent();
    bool hasContent() const { return myHasContent; }

    const KpWizConfigPage& config() const { return myElement; }
    int step() const { return myElement.step(); }
    KpWizPageOrderAggregate* aggregate() const { return myAggregate; }
    void setAggregate(KpWizPageOrderAggregate* aggregate) { myAggregate = aggregate; }

    // ---- registry -----------------------------------------------------------------------
    // A later registration under the same name replaces the earlier one.
    static KpWizPageOrder* regist(const QString& typeName, KpWizPageOrder* prototype);
    // The registry, filled with the page types on first use.
    static QHash<QString, KpWizPageOrder*>* prototypes();
    // A page of the element's type for the element; null for a type not registered.
    static KpWizPageOrder* tryNew(const KpWizConfigPage& element, QWidget* parent);

    // ---- the wizard --------------------------------------------------------------------
    KpWizardOrder* wizardOrder() const;
    KpOrder* order() const;
    KpWizardOrderNet* wizardOrderNet() const;
    KpWizardOrderCD* wizardOrderCD() const;
    // "Please wait ..." under the title "Communicating with server", not cancellable; owned by
    // the caller.
    QProgressDialog* createProgressDialog(int maximum);
    // For the server errors (results 2 and 3): the networking error's box, then the error is
    // cleared.  Answers the result.
    KpNetworking::NetworkSuccess showNetworkError(KpNetworking& networking,
                                                  KpNetworking::NetworkSuccess result);
    // A line edit without checker; with notify its changes emit completeChanged.
    KpLineEdit* createLineEdit(QWidget* parent, const char* name, bool notify);
    // One row of a customer form (KpCustomer::createInputLine); its changes emit completeChanged.
    QWidget* createInputLineByCustomer(QWidget* parent, QString field, QObject* checker,
                                       QGridLayout* grid, int row, int column, bool span,
                                       bool mandatory, QString toolTip, QString regExp,
                                       bool withLabel);

private:
    // The page types in their table order (each page-type group adds its rows).
    static void registerPageTypes();

    KpWizConfigPage myElement;
    KpWizPageOrderAggregate* myAggregate = nullptr;
    bool myHasContent = false;
    static QHash<QString, KpWizPageOrder*>* myPrototypes;
};

#endif // KPWIZPAGEORDER_H
