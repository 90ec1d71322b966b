#ifndef KPLAYOUTTESTSUPPORT_H
#define KPLAYOUTTESTSUPPORT_H

// The page group and picture boxes the layout tests work on.

#include <QtCore/QRectF>
#include <QtCore/QSize>

namespace fun_040904 {
class KpComplexProduct;
class KpGIImg;
class KpGIPageGroup;
} // namespace fun_040904

namespace KpLayoutTestSupport {

// A 400 × 200 page group of two 200 × 200 pages (IDs 4 and 5; a cover with page 3 alone),
// added as the product's first page group.
fun_040904::KpGIPageGroup* addPageGroup(fun_040904::KpComplexProduct& product,
                                        bool cover = false);
// An image box on the page at the rectangle; with pixels a picture of that size in it.
fun_040904::KpGIImg* addPictureBox(fun_040904::KpComplexProduct& product,
                                   fun_040904::KpGIPageGroup& pageGroup, int pageID,
                                   const QRectF& at, const QSize& pixels);

} // namespace KpLayoutTestSupport

#endif // KPLAYOUTTESTSUPPORT_H
