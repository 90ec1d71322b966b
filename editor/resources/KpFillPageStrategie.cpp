/*
 * Maps a strategy name to a prototype object, which makes copies bound to one template. A null
 * myTemplate marks the prototype: it may enter the shared registry but gives no commands, while a
 * clone gives commands and stays out of the registry. The fixed layout registers under the empty
 * name when its static instance is constructed, which makes it the fallback of strategie().
 */
#include "KpFillPageStrategie.h"

#include "KpComSetTemplate.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourcePageTemplate.h"

namespace fun_040904 {

QHash<QString, KpFillPageStrategie*>* KpFillPageStrategie::myStrategies = nullptr;

KpFillPageStrategie::KpFillPageStrategie(const KpResourcePageTemplate* pageTemplate)
    : myTemplate(pageTemplate)
{
}

KpFillPageStrategie::~KpFillPageStrategie() {}

QHash<QString, KpFillPageStrategie*>* KpFillPageStrategie::strategies()
{
    // Made on demand because prototypes register from constructors of static objects, whose order
    // across source files is not fixed.
    if (!myStrategies)
        myStrategies = new QHash<QString, KpFillPageStrategie*>();
    return myStrategies;
}

void KpFillPageStrategie::regist(const QString& name, KpFillPageStrategie* prototype)
{
    if (!prototype || prototype->myTemplate)
        return;
    strategies()->insert(name, prototype);
}

void KpFillPageStrategie::unregist(KpFillPageStrategie* prototype)
{
    if (!prototype || prototype->myTemplate)
        return;
    QHash<QString, KpFillPageStrategie*>* registry = strategies();
    // erase() already gives the next entry, so the iterator is advanced by hand only when nothing
    // was removed.
    for (auto it = registry->begin(); it != registry->end();) {
        if (it.value() == prototype)
            it = registry->erase(it);
        else
            ++it;
    }
}

KpFillPageStrategie* KpFillPageStrategie::strategie(const QString& name)
{
    KpFillPageStrategie* found = strategies()->value(name, nullptr);
    if (!found)
        found = strategies()->value(QString(), nullptr);
    return found;
}

// ---- fixed layout ------------------------------------------------------------------------------

KpFillPageStrategiePageTemplate KpFillPageStrategiePageTemplate::myInstance(nullptr);

KpFillPageStrategiePageTemplate::KpFillPageStrategiePageTemplate(
    const KpResourcePageTemplate* pageTemplate)
    : KpFillPageStrategie(pageTemplate)
{
    if (!pageTemplate)
        regist(QString(), this);
}

KpFillPageStrategiePageTemplate::~KpFillPageStrategiePageTemplate()
{
    // Only a prototype can have an entry here; for a clone unregist() returns at once.
    unregist(this);
}

KpFillPageStrategie* KpFillPageStrategiePageTemplate::clone(
    const KpResourcePageTemplate* pageTemplate) const
{
    return new KpFillPageStrategiePageTemplate(pageTemplate);
}

QList<KpComBase*> KpFillPageStrategiePageTemplate::createCommand(KpGScene* scene,
                                                                 KpPage* page) const
{
    QList<KpComBase*> commands;
    // A prototype gives an empty list, as does a missing scene, page group or page.
    if (!myTemplate || !scene || !scene->pageGroup() || !page)
        return commands;
    commands << new KpComSetTemplate(*myTemplate, scene->pageGroup(), *page, true);
    return commands;
}

} // namespace fun_040904
