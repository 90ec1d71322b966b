/*
 * Puts one difficult order line into a cart and later checks how sending it went. The data tag of
 * the running row chooses the line, so an UnsentLine must be created inside a test that took its
 * rows from addUnsentLineRows(). The constructor prepares the picture or book and remembers
 * whether the row is to be sent; the caller then runs the sending and hands its results to
 * check(). The destructor removes the folder that blocked the copy.
 */
#include "KpUnsentLines.h"

#include "KpOrder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

namespace KpTestSupport {

void addUnsentLineRows()
{
    QTest::addColumn<QString>("line");
    // Tag and column hold the same text because the constructor reads the tag, not the column; a
    // renamed tag would fall through to the 300 x 200 picture.
    QTest::newRow("65535 x 1") << QStringLiteral("65535 x 1");
    QTest::newRow("1 x 65535") << QStringLiteral("1 x 65535");
    QTest::newRow("a folder in the copy's place") << QStringLiteral("a folder in the copy's place");
    QTest::newRow("book, its editor not loaded") << QStringLiteral("book, its editor not loaded");
}

UnsentLine::UnsentLine(KpOrder* cart)
    : myCart(cart)
    , myLine(QString::fromLatin1(QTest::currentDataTag()))
{
    readCatalogue(fixtureText(QStringLiteral("catalogue/catalogue.xml")));
    if (myLine.startsWith(QLatin1String("book"))) {
        // The photo book's product editor is nowhere to be loaded from.
        QVERIFY(addBookLine(cart, myContainers));
        // The book row leaves with no image, an empty copy path and mySent false; check() later
        // knows the book by its missing image.
        return;
    }
    myPicture = myLine == QLatin1String("65535 x 1")   ? QSize(65535, 1)
                : myLine == QLatin1String("1 x 65535") ? QSize(1, 65535)
                                                       : QSize(300, 200);
    // One long side is enough: 65535 x 1 passes the width limit and 1 x 65535 the height limit,
    // while 300 x 200 passes neither and counts as not sent.
    mySent = myPicture.width() > 300 || myPicture.height() > 200;
    const QString file = pngPicturePath(
        QStringLiteral("s_%1x%2.png").arg(myPicture.width()).arg(myPicture.height()), myPicture.width(),
        myPicture.height());
    myImage = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
    QVERIFY(addLine(cart, QStringLiteral("101"), 1, myImage));
    myCopy = myImage->getFullpathOptimized();
    // A folder standing at the copy's own path keeps a file from being written there, which brings
    // about the failure this row is for.
    if (!mySent)
        QVERIFY(QDir().mkpath(myCopy));
}

UnsentLine::~UnsentLine()
{
    // Only a folder is removed. The book has no path, and a copy that was written as a file stays
    // where it is.
    if (!myCopy.isEmpty() && QFileInfo(myCopy).isDir())
        QDir(myCopy).removeRecursively();
}

void UnsentLine::check(const QStringList& boxes, const QStringList& aborted, const QSize& sentSize,
                       bool ended) const
{
    if (mySent) {
        // No side above the 65,500 pixels a JPEG holds, none below one.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QVERIFY(aborted.isEmpty());
        QVERIFY(!ended);
        // Scaling 65535 down to 65500 would bring the side of one pixel to about 0.9995, so the
        // expected size keeps it at 1.
        QCOMPARE(sentSize, myPicture.width() > myPicture.height() ? QSize(65500, 1) : QSize(1, 65500));
        return;
    }
    // One box names the line, the reason and what to do; the lab's order is cancelled with the
    // plain reason; the wizard ends; the cart keeps the line and forgets the cancelled order.
    QVERIFY(ended);
    QCOMPARE(boxes.size(), 1);
    const QString& box = boxes.first();
    if (myImage) {
        // Only the beginning is compared, since the folder named after it differs from run to run.
        QVERIFY2(box.startsWith(QStringLiteral("Order not sent.|<qt>The picture \"%1\" of line 1 (10x15) could "
                                               "not be prepared for sending: its copy for the lab cannot be written "
                                               "into the folder ")
                                    .arg(myImage->getImageTitle())),
                 qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("Please make sure that the program can write into this folder")),
                 qPrintable(box));
        QCOMPARE(aborted, QStringList{ QStringLiteral("The picture \"%1\" could not be prepared for sending.")
                                           .arg(myImage->getImageTitle()) });
    } else {
        // The book's product by its full name, with its properties.
        const QString name = QStringLiteral("Photo book 24 (cover: hard, pages: 24)");
        QCOMPARE(box, QStringLiteral("Order not sent.|<qt>The product \"%1\" of line 1 could not be prepared for "
                                     "sending: the product editor it was made with could not be loaded (it is "
                                     "missing, damaged or older than the product needs).<br><br>Please install "
                                     "the program again, so that its product editor is complete, then start it "
                                     "and order again. Your product is kept.<br><br>Your order was not sent and is "
                                     "cancelled at the lab; your shopping cart is kept.</qt>")
                          .arg(name));
        QCOMPARE(aborted, QStringList{ QStringLiteral("The product \"%1\" of line 1 could not be prepared for "
                                                      "sending (editor not loaded).")
                                           .arg(name) });
    }
    QCOMPARE(myCart->rowCount(), 1);
    QVERIFY(myCart->VARNID().isEmpty());
}

} // namespace KpTestSupport
