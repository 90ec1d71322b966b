/*
 * Builds the fixtures the layout tests share from literal XML: a page group put at index 0 of a
 * product, and an image box on one page of such a group, filled on request with a one-colour
 * picture. The group has to be made first, since the box needs it and names its page by ID. Both
 * functions return null when the tryNew call inside them does, so callers have to check.
 */
#include "KpLayoutTestSupport.h"

#include <QtGui/QImage>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"

using namespace fun_040904;

namespace KpLayoutTestSupport {

KpGIPageGroup* addPageGroup(KpComplexProduct& product, bool cover)
{
    const char* const xml =
        cover ? R"(<pagegroup x="0" y="0" width="200" height="200" layout_type="cover">
                     <page x="0" y="0" width="200" height="200" ID="3"/>
                   </pagegroup>)"
              : R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
                     <page x="0" y="0" width="200" height="200" ID="4"/>
                     <page x="200" y="0" width="200" height="200" ID="5"/>
                   </pagegroup>)";
    KpGIPageGroup* group = KpGIPageGroup::tryNew(product, KpEditorTestSupport::parseElement(xml));
    if (group)
        product.addPageGroup(group, 0);
    return group;
}

KpGIImg* addPictureBox(KpComplexProduct& product, KpGIPageGroup& pageGroup, int pageID,
                       const QRectF& at, const QSize& pixels)
{
    const QString xml =
        QStringLiteral(R"(<frame role="img" x="%1" y="%2" width="%3" height="%4" pageIDs="%5"/>)")
            .arg(at.x())
            .arg(at.y())
            .arg(at.width())
            .arg(at.height())
            .arg(pageID);
    KpGIImg* box = KpGIImg::tryNew(KpEditorTestSupport::parseElement(xml), pageGroup);
    // A size with a side of zero or less leaves the box without a picture.
    if (box && !pixels.isEmpty()) {
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        delete box->changeImgContent(KpGIImgContent::createNewImg(image, product.containerDir()));
    }
    return box;
}

} // namespace KpLayoutTestSupport
