#include "KpProductVerdict.h"

#include "KpAbstractProduct.h"
#include "KpCPRContainer.h"
#include "KpOrderItem.h"
#include "KpPlugin.h"
#include "KpProductPluginInterface.h"
#include "KpTR.h"
#include "KpVerdictStamp.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace KpProductVerdict {

namespace {

// The editor of the line's complex product; null for any other line, or without its editor.
KpProductPluginInterface* editorOf(const KpOrderItem* item)
{
    const KpAbstractProduct* product = item ? item->productObject() : nullptr;
    if (!product || item->image() || product->pluginName().isEmpty() || !item->container()
        || !item->container()->isValid() || !item->container()->exists())
        return nullptr;
    return KpPlugin::load(product->pluginName(), product->pluginVersion());
}

} // namespace

void judge(const KpOrderItem* item)
{
    // Asked for the product's order data, the editor loads the product from its container as
    // the order will and keeps what it found wrong there ("warnings_serious.txt").
    if (KpProductPluginInterface* plugin = editorOf(item))
        plugin->orderFileData(item->productID(), item->container()->path());
}

void judgeBeforeTheOrder(const KpOrderItem* item)
{
    // Asked for the pictures the order needs, the editor foretells its order output as well.
    if (KpProductPluginInterface* plugin = editorOf(item))
        plugin->requiredFilesOnServer(item->productID(), item->container()->path());
}

bool needsJudgingAgain(const KpOrderItem* item)
{
    if (!item || item->image() || !item->container() || !item->container()->isValid()
        || !item->container()->exists())
        return false;
    const QString path = item->container()->path();
    if (QFileInfo::exists(QDir(path).filePath(KpPLUGIN::KpVerdictStamp::fileName()))) {
        // A verdict told in another language than the program speaks now is told anew.
        return !KpPLUGIN::KpVerdictStamp::holds(path)
               || (!item->damage().isEmpty()
                   && !KpPLUGIN::KpVerdictStamp::toldIn(
                       path, KpTR::TRANSLATE(QStringLiteral("en"), QStringLiteral("@de"))));
    }
    return !item->damage().isEmpty();
}

} // namespace KpProductVerdict
