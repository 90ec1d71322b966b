#ifndef KPSTOPPEDLINES_H
#define KPSTOPPEDLINES_H

class KpImage;
class KpOrder;
class KpOrderItem;
class QString;

// The cart's lines whose complex product cannot be ordered as it is (its verdict,
// KpOrderItem::damage), or whose picture the program no longer holds: one box names them all,
// each by its place in the cart, its product and title, with what was found, and says what the
// customer can do (change the product, put its pictures' files back, or make it again where its
// design is lost). The full paths of missing files are only under the box's details. Every road
// that orders tells them so: the check before a wizard starts, and the making of the order files
// (online and on CD).
namespace KpStoppedLines {

enum When {
    BeforeTheOrder, // the order was not started
    DuringTheOrder  // the order was stopped while its files were made
};

// Shows the box for every line of the cart with a verdict (and every line whose product's
// files are gone, or whose picture's store copy is gone and cannot be made again from its
// original), and lets the cart mark them. False when there is none.
// Makes the copies of the pictures on the complex products' pages that are no longer what was
// recorded of them again, where the files they were copied from are still the same; done
// before the products are looked at for the order (tell names those that cannot be).
void remakePagePictures(KpOrder* order);

bool tell(KpOrder* order, When when);

// The sentence that says why a picture's store copy cannot be had: gone or damaged, and that it
// cannot be made again from its original file (which is missing or was changed, or which no
// edit can be made from), or that it could not be written again from its original, which is
// still the same (the drive full, or something else in the copy's place).
QString pictureCopyFault(const KpImage& picture);

// How the boxes name a line's complex product: its full name, with the title the customer gave it.
QString productName(const KpOrderItem& item);

} // namespace KpStoppedLines

#endif // KPSTOPPEDLINES_H
