#ifndef KPFILLPAGESTRATEGIE_H
#define KPFILLPAGESTRATEGIE_H

// Page-fill strategies: how a page template turns into the undo commands that change one
// page. The "template_type" of a template names its strategy; prototypes are registered by
// name when the plug-in is loaded (a prototype has no template), and every template makes its
// own copy with clone(). Names are matched exactly; an unknown name gives the strategy
// registered under the empty name, the fixed layout.
//
// Registering a strategy from its own source file:
//
//     KpMyStrategie::KpMyStrategie(const KpResourcePageTemplate* t) : KpFillPageStrategie(t)
//     {
//         if (!t)
//             regist(QStringLiteral("mine"), this);
//     }
//     KpMyStrategie KpMyStrategie::myInstance(nullptr);

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

class QPixmap;

namespace fun_040904 {

class KpComBase;
class KpGScene;
class KpPage;
class KpResourcePageTemplate;

class KpFillPageStrategie
{
public:
    explicit KpFillPageStrategie(const KpResourcePageTemplate* pageTemplate);
    KpFillPageStrategie(const KpFillPageStrategie&) = delete;
    KpFillPageStrategie& operator=(const KpFillPageStrategie&) = delete;
    virtual ~KpFillPageStrategie();

    // A new substitute thumbnail of the template (the caller owns it), or null.
    virtual QPixmap* thumb() const = 0;
    // The commands that fill the page of the scene with the template; the caller owns and
    // runs them.
    virtual QList<KpComBase*> createCommand(KpGScene* scene, KpPage* page) const = 0;
    // A new strategy of the same class for the template; the caller owns it.
    virtual KpFillPageStrategie* clone(const KpResourcePageTemplate* pageTemplate) const = 0;

    const KpResourcePageTemplate* pageTemplate() const { return myTemplate; }

    // The registry of prototypes, created empty on first use.
    static QHash<QString, KpFillPageStrategie*>* strategies();
    // Enters a prototype under the name (replacing an earlier one); strategies that belong to
    // a template are not entered.
    static void regist(const QString& name, KpFillPageStrategie* prototype);
    // Removes every entry naming the prototype; strategies of templates are ignored.
    static void unregist(KpFillPageStrategie* prototype);
    // The prototype of the name, else that of the empty name, else null.
    static KpFillPageStrategie* strategie(const QString& name);

protected:
    const KpResourcePageTemplate* myTemplate; // not owned; null for a prototype

private:
    static QHash<QString, KpFillPageStrategie*>* myStrategies;
};

// The fixed layout: the template's own items replace those of the page (KpComSetTemplate).
class KpFillPageStrategiePageTemplate : public KpFillPageStrategie
{
public:
    explicit KpFillPageStrategiePageTemplate(const KpResourcePageTemplate* pageTemplate);
    ~KpFillPageStrategiePageTemplate() override;

    QPixmap* thumb() const override { return nullptr; }
    QList<KpComBase*> createCommand(KpGScene* scene, KpPage* page) const override;
    KpFillPageStrategie* clone(const KpResourcePageTemplate* pageTemplate) const override;

    static KpFillPageStrategiePageTemplate myInstance;
};

} // namespace fun_040904

#endif // KPFILLPAGESTRATEGIE_H
