#ifndef KPCDTESTORDER_H
#define KPCDTESTORDER_H

#include "KpTestUiEnvironment.h"
#include "OrderXmlTestSupport.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class KpCDBurnerFake;
class KpOrder;

// A product plug-in that writes its order files into the folder it is given.
class WritingPlugin : public TestPlugin
{
    Q_OBJECT
public:
    // File name -> content, written for every product.
    QHash<QString, QByteArray> written;
    bool refuse = false;
    QString refusal;
    QStringList targets;
    bool createOrderFiles(const QString& productID, const QString& containerPath,
                          const QString& targetFolder, QString& error) override;
};

// The installation of a CD order test: a CD wizard graph (and further elements), the test
// catalogue, a fresh cart with the customer, the fake burner as the only burner, boxes answered
// with OK and recorded, plug-ins loaded as the WritingPlugin.  The installation is global, so
// only one lives at a time: reset the previous one before making the next (its destructor
// takes down the environment and the cart).
class KpCDTestOrder
{
public:
    explicit KpCDTestOrder(const QString& elements);
    ~KpCDTestOrder();

    // Two picture lines (one cropped) and a photo-book line.
    void fillCart();
    QString dayFolder() const;
    QString imagePath() const;

    std::unique_ptr<KpTestUiEnvironment> environment;
    std::unique_ptr<KpCDBurnerFake> burner;
    WritingPlugin plugin;
    KpOrder* cart = nullptr;
};

// The fixture catalogue without the product "101" (10x15) of the test cart's first two lines,
// taken over by the cart as after a price-list update.
void dropProductFromPriceList(KpOrder* cart);
// The box ("title|text") that refuses the order of that cart: its first two lines name the
// product the lab no longer offers.
QString productGoneBox();
// The disc box ("title|text") of the CD road for a full desktop (the folder the order is put
// together in) or a full data folder (the copies of the pictures).
QString fullDiscBox(bool desktop);

// While it lives, the desktop (where the CD order is put together) has no room while *full
// holds; every other folder has room.
class FullDesktop
{
public:
    explicit FullDesktop(const bool* full);
    ~FullDesktop();
    FullDesktop(const FullDesktop&) = delete;
    FullDesktop& operator=(const FullDesktop&) = delete;
};

// While it lives, the desktop has 3 MB of room and the book's order files take 20 MB, so that
// the disc image of the test cart does not fit; every other folder has room.
class DesktopTooSmallForTheImage
{
public:
    explicit DesktopTooSmallForTheImage(KpCDTestOrder& order);
    ~DesktopTooSmallForTheImage();
    DesktopTooSmallForTheImage(const DesktopTooSmallForTheImage&) = delete;
    DesktopTooSmallForTheImage& operator=(const DesktopTooSmallForTheImage&) = delete;
};

// The megabytes the image box ("title|text") says are needed and free: -1 each when the box
// is not that box.
QPair<int, int> imageBoxFigures(const QString& box);

#endif
