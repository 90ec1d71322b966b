#ifndef KPFILLPAGESTRATEGIE_H
#define KPFILLPAGESTRATEGIE_H

// A page-fill strategy turns a page template into the undo commands that change one page.
// Strategies are registered by name as prototypes; each template makes its own copy (clone)
// that knows the template. An unknown name gives the prototype of the empty name.
//
// TODO(editor/resources): the registry alone, until the page templates and the fixed-layout
// strategy land with it.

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

    virtual QPixmap* thumb() const = 0;
    virtual QList<KpComBase*> createCommand(KpGScene* scene, KpPage* page) const = 0;
    virtual KpFillPageStrategie* clone(const KpResourcePageTemplate* pageTemplate) const = 0;
    virtual ~KpFillPageStrategie();

    static QHash<QString, KpFillPageStrategie*>* strategies();
    static void regist(const QString& name, KpFillPageStrategie* prototype);
    static void unregist(KpFillPageStrategie* prototype);
    static KpFillPageStrategie* strategie(const QString& name);

    const KpResourcePageTemplate* pageTemplate() const { return myTemplate; }

protected:
    const KpResourcePageTemplate* myTemplate;

private:
    static QHash<QString, KpFillPageStrategie*>* myStrategies;
};

} // namespace fun_040904

#endif // KPFILLPAGESTRATEGIE_H
