#ifndef KPUNSENTLINES_H
#define KPUNSENTLINES_H

// The line of an online order whose files for the lab are made on the sending page, as both
// online wizards meet it: a picture with a side longer than a JPEG holds (sent scaled to fit),
// a picture whose copy cannot be written, a photo book whose product editor cannot be loaded.
// Each wizard's test puts the row's line into the cart, runs its sending, and checks what the
// customer and the lab were told here.

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "KpCPRContainer.h"
#include "KpImage.h"

class KpOrder;

namespace KpTestSupport {

// The rows, column "line": "65535 x 1", "1 x 65535" (sent), "a folder in the copy's place",
// "book, its editor not loaded" (not sent).
void addUnsentLineRows();

class UnsentLine
{
public:
    // Puts the current row's line into the cart (the test catalogue read first).
    explicit UnsentLine(KpOrder* cart);
    ~UnsentLine();
    UnsentLine(const UnsentLine&) = delete;
    UnsentLine& operator=(const UnsentLine&) = delete;

    // Whether the row's order is sent.
    bool sent() const { return mySent; }
    // The copy the upload sends of the row's picture (empty for the book).
    QString copy() const { return myCopy; }
    // Checks one run of the sending: the boxes shown, the texts the lab's order was aborted with,
    // the size of the copy the upload sent, whether the wizard ended, and the cart.
    void check(const QStringList& boxes, const QStringList& aborted, const QSize& sentSize, bool ended) const;

private:
    KpOrder* myCart = nullptr;
    QString myLine;
    bool mySent = false;
    QSize myPicture;
    KpImagePtr myImage;
    QString myCopy;
    QList<KpCPRContainer> myContainers;
};

} // namespace KpTestSupport

#endif // KPUNSENTLINES_H
