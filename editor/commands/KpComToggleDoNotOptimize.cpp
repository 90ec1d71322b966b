/*
 * Flips the picture's flag from whatever it is at the moment; no old value is stored, so undo
 * restores it only if nothing else changed the flag in between.
 */
#include "KpComToggleDoNotOptimize.h"

#include "KpGIImgContent.h"

namespace fun_040904 {

KpComToggleDoNotOptimize::KpComToggleDoNotOptimize(KpGIImgContent* content, QUndoCommand* parent)
    : KpComBase(QStringLiteral("toggleDoNotOptimize"), parent), myContent(content)
{
}

KpComToggleDoNotOptimize::~KpComToggleDoNotOptimize() = default;

void KpComToggleDoNotOptimize::toggle()
{
    myContent->setDoNotOptimize(!myContent->doNotOptimize());
    myContent->contentsChanged();
}

} // namespace fun_040904
