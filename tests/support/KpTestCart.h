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
// A grey PNG of that size in the scratch picture folder (a PNG holds sides a JPEG cannot: up
// to 65535 pixels and more); its path.
QString pngPicturePath(const QString& name, int width, int height);
// A line of the product ID with the picture; null when the catalogue has no such product.
KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount,
                     const KpImagePtr& picture, int row = -1);
// A line of the photo book (product 501) as the product editor keeps it: no picture, and a
// container of its own, added to |containers| so that it lives as long as the test needs it.
// Null when it cannot be made.
KpOrderItem* addBookLine(KpOrder* cart, QList<KpCPRContainer>& containers);

// ---- a camera's pictures ------------------------------------------------------------------
// The rows of a test of a camera's JPEG, columns "suffix", "cut" and "storedBefore": each
// suffix as cameras write it ("JPG", "Jpg", "jpeg", "JPEG", "jpg") uncut, cut, and saved into
// the store by an earlier run; and one cut picture stored before.
void addCameraSuffixRows();
// A camera's 600 x 400 JPEG named by the prefix, the row's tag and the suffix, saved into the
// picture store, which keeps the suffix; with storedBefore, found again in the store after a
// restart with the card's file gone. The picture and the store's file come back in *picture
// and *storeFile; the test fails where the store does not keep the picture so.
void storeCameraPicture(const QString& prefix, const QString& suffix, bool storedBefore,
                        KpImagePtr* picture, QString* storeFile);

} // namespace KpTestSupport

#endif // KPTESTCART_H
