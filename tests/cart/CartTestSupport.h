#ifndef CARTTESTSUPPORT_H
#define CARTTESTSUPPORT_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "KpCropRect.h"
#include "KpImage.h"
#include "KpOrder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

#include <memory>

class KpOrderItem;
class QAbstractItemModelTester;

using KpTestSupport::TestCart;

// Shared set-up of the cart tests: English texts, the fixture configuration and product list,
// a data root in the test's temporary home, message boxes answered and recorded.
namespace CartTest {

void initEnvironment(const QString& extraConfig = QString());
// Installs the fixture configuration plus the given elements.
void useConfig(const QString& extraConfig);
// Reads the product list again from the text (the fixture when empty).
void useCatalogue(const QString& xml = QString());
QString fixture(const QString& name);

// Deletes the cart of the last test, clears the order folder and swaps in an empty cart.
KpOrder* freshCart();
// As freshCart, with a new model tester (reporting through Qt Test) watching the cart.
KpOrder* freshWatchedCart(std::unique_ptr<QAbstractItemModelTester>& tester);

// A JPEG of that size in the test's picture folder; its path.
using KpTestSupport::picturePath;
// The picture registered from that file (not yet in the store).
KpImagePtr picture(const QString& name, int width = 300, int height = 200);
// A line of the product ID with a new picture.
KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount = 1,
                     const QString& pictureName = QString(), int row = -1);

QString orderFolder();
QString currentCartPath();
QStringList fileLines(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Message boxes: every box shown is recorded as "text|informative text" and answered with
// the button (or the first button with the text).
using KpTestSupport::answerBoxes;
using KpTestSupport::answerBoxesWithText;
using KpTestSupport::boxTexts;

} // namespace CartTest

#endif // CARTTESTSUPPORT_H
