#ifndef KPTESTCART_H
#define KPTESTCART_H

#include <QString>

#include "KpCPRContainer.h"
#include "KpImage.h"
#include "KpOrder.h"

class KpOrderItem;

namespace KpTestSupport {

// A cart of its own for every test, swapped in as the process-wide cart.
class TestCart : public KpOrder
{
public:
    TestCart() = default;
};

// Deletes the test cart of the last test (and, when asked, the files of the order folder),
// swaps in an empty one and forgets the recorded message boxes.
KpOrder* freshCart(bool clearOrderFolder = false);
// A JPEG of that size in the scratch picture folder; its path.
QString picturePath(const QString& name, int width = 300, int height = 200);
// A line of the product ID with the picture; null when the catalogue has no such product.
KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount,
                     const KpImagePtr& picture, int row = -1);
// A line of the photo book (product 501) as the product editor keeps it: no picture, and a
// container of its own, added to |containers| so that it lives as long as the test needs it.
// Null when it cannot be made.
KpOrderItem* addBookLine(KpOrder* cart, QList<KpCPRContainer>& containers);

} // namespace KpTestSupport

#endif // KPTESTCART_H
