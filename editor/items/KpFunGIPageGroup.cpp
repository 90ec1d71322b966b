/*
 * Specialises the general page group at two points, the completeness check and the handling of
 * dropped pictures; both constructors hand their arguments straight to KpGIPageGroup. The check
 * puts its own background message ahead of the messages of the base class.
 */
#include "KpFunGIPageGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include "KpComplexProduct.h"
#include "KpGScene.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

KpFunGIPageGroup::KpFunGIPageGroup(KpComplexProduct& product, const QDomElement& element)
    : KpGIPageGroup(product, element)
{
}

KpFunGIPageGroup::KpFunGIPageGroup(KpComplexProduct& product, const QRectF& rect,
                                   const QList<KpPage>& pages, char layoutType)
    : KpGIPageGroup(product, rect, pages, layoutType)
{
}

KpFunGIPageGroup::~KpFunGIPageGroup() = default;

QStringList KpFunGIPageGroup::checkCompletness() const
{
    QStringList messages;
    if (!hasBackground()) {
        // Without a product the name stays empty and the message still appears. The name replaces
        // %0 after translate() has chosen a text, so both language versions need that placeholder.
        KpComplexProduct* document = product();
        const QString name = document ? document->productname() : QString();
        messages << KpProductPluginFacade::translate(
                        QCoreApplication::translate("KpFunGIPageGroup", "%0 contains no image"),
                        QCoreApplication::translate("KpFunGIPageGroup",
                                                    "@%0 ist kein Bild zugeordnet"))
                        .replace(QLatin1String("%0"), name);
    }
    messages << KpGIPageGroup::checkCompletness();
    return messages;
}

bool KpFunGIPageGroup::dropImagesCommand(const QStringList& files, KpGIBase* target, bool flag)
{
    return dropImagesBackgroundCommand(files, target, flag);
}

} // namespace fun_040904
