#include "KpFillPageStrategie.h"

namespace fun_040904 {

QHash<QString, KpFillPageStrategie*>* KpFillPageStrategie::myStrategies = nullptr;

KpFillPageStrategie::KpFillPageStrategie(const KpResourcePageTemplate* pageTemplate)
    : myTemplate(pageTemplate)
{
}

KpFillPageStrategie::~KpFillPageStrategie() = default;

QHash<QString, KpFillPageStrategie*>* KpFillPageStrategie::strategies()
{
    if (!myStrategies)
        myStrategies = new QHash<QString, KpFillPageStrategie*>();
    return myStrategies;
}

void KpFillPageStrategie::regist(const QString& name, KpFillPageStrategie* prototype)
{
    if (prototype && prototype->myTemplate)
        return;
    strategies()->insert(name, prototype);
}

void KpFillPageStrategie::unregist(KpFillPageStrategie* prototype)
{
    if (!prototype || prototype->myTemplate)
        return;
    QHash<QString, KpFillPageStrategie*>* all = strategies();
    for (auto it = all->begin(); it != all->end();) {
        if (it.value() == prototype)
            it = all->erase(it);
        else
            ++it;
    }
}

KpFillPageStrategie* KpFillPageStrategie::strategie(const QString& name)
{
    QHash<QString, KpFillPageStrategie*>* all = strategies();
    if (KpFillPageStrategie* found = all->value(name))
        return found;
    return all->value(QString());
}

} // namespace fun_040904
