/*
 * Sets up and takes down the global state a CD order test runs in, and builds the message texts
 * and paths such tests compare against. KpCDTestOrder installs the environment, catalogue, cart,
 * fake burner and plug-in loader, and its destructor undoes the loader, burner, cart and
 * environment. The free-space classes each install a provider in KpOrder and clear it when
 * destroyed, so two of them alive together would override each other.
 */
#include "KpCDTestOrder.h"

#include "KpCDBurner.h"
#include "KpCDBurnerFake.h"
#include "KpCDOrderCollector.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCropRect.h"
#include "KpCustomer.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

// The target and product are recorded before the refusal check, so refused calls count too. A
// refusal hands its text back through error and writes no file.
bool WritingPlugin::createOrderFiles(const QString& productID, const QString&,
                                     const QString& targetFolder, QString& error)
{
    targets << targetFolder;
    calls << QStringLiteral("create|") + productID;
    if (refuse) {
        error = refusal;
        return false;
    }
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        KpTestSupport::writeFile(targetFolder + QLatin1Char('/') + it.key(), it.value());
    return true;
}

namespace {
int liveOrders = 0;
}

KpCDTestOrder::KpCDTestOrder(const QString& elements)
{
    // The count rises before the test, so a second live order aborts. Assigning a new make_unique
    // result over an old order trips this as well, because the new object is constructed before
    // the old one is destroyed.
    if (liveOrders++ > 0)
        qFatal("KpCDTestOrder: the previous test order is still installed; reset it first");
    environment = std::make_unique<KpTestUiEnvironment>(elements);
    KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
    cart = KpTestSupport::freshCart();
    KpCustomer* customer = cart->customer();
    customer->set(QStringLiteral("firstname"), QStringLiteral("Anna"));
    customer->set(QStringLiteral("lastname"), QStringLiteral("Maier"));
    KpTestSupport::answerBoxes(QMessageBox::Ok);
    KpCDBurner::initList();
    KpCDBurner::remove(KpCDBurner::burner(QStringLiteral("hdiutil")));
    burner = std::make_unique<KpCDBurnerFake>();
    plugin.written.insert(QStringLiteral("book_cover.pdf"), "cover");
    plugin.written.insert(QStringLiteral("book_pages.pdf"), "pages");
    // The loader captures this and hands out the address of the plugin member, whatever product is
    // asked for, so it must not outlive this object.
    KpCDOrderCollector::setPluginLoader([this](const QString&, int) { return &plugin; });
}

// The loader goes first because it points into this object. The cart is replaced only if it is
// still the current order; a test that already installed another one keeps it. The environment,
// created first, is taken down last.
KpCDTestOrder::~KpCDTestOrder()
{
    KpCDOrderCollector::setPluginLoader({});
    burner.reset();
    if (KpOrder::instance() == cart)
        KpTestSupport::freshCart();
    cart = nullptr;
    environment.reset();
    --liveOrders;
}

void KpCDTestOrder::fillCart()
{
    const KpImagePtr beach = KpImage::newImage(
        QFileInfo(KpTestSupport::picturePath(QStringLiteral("beach.jpg"))).absolutePath(), QStringLiteral("beach.jpg"));
    const KpImagePtr tower = KpImage::newImage(
        QFileInfo(KpTestSupport::picturePath(QStringLiteral("tower.jpg"))).absolutePath(), QStringLiteral("tower.jpg"));
    KpTestSupport::addLine(cart, QStringLiteral("101"), 2, beach);
    KpOrderItem* cropped = KpTestSupport::addLine(cart, QStringLiteral("101"), 1, tower);
    // The crop is skipped when addLine returns null.
    if (cropped)
        cropped->setCropRect(KpCropRect(10, 10, 120, 90));
    KpTestSupport::addLine(cart, QStringLiteral("301"), 1, KpImagePtr());
}

QString KpCDTestOrder::dayFolder() const
{
    return KpConfig::cdImageDirectory() + QStringLiteral("/CD_")
           + KpClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString KpCDTestOrder::imagePath() const
{
    return KpConfig::cdImageDirectory() + QStringLiteral("/pictureorder.iso");
}

void dropProductFromPriceList(KpOrder* cart)
{
    QString catalogue = KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml"));
    // The lazy match stops at the first closing product tag after ID 101, so later products stay.
    // It needs productID to be the first element of its product; without a match the catalogue is
    // read back unchanged.
    catalogue.remove(QRegularExpression(QStringLiteral("<product>\\s*<productID>101</productID>.*?</product>"),
                                        QRegularExpression::DotMatchesEverythingOption));
    KpTestSupport::readCatalogue(catalogue);
    cart->realizeTheNewPriceList();
}

QString productGoneBox()
{
    return QStringLiteral(
        "The order cannot be written.|<qt>line 1 (10x15, product ID 101): the product is not in the price list.<br>"
        "line 2 (10x15, product ID 101): the product is not in the price list.<p>The lab no longer offers the "
        "products of these lines. Please remove the lines from the shopping cart or choose another product for each "
        "of them, then order again.</qt>");
}

QString fullDiscBox(bool desktop)
{
    // The path is absolute and uses native separators, so the expected text follows the platform.
    // The arg call below applies to the chosen sentence only, as it binds tighter than the plus
    // signs.
    const QString folder = QDir::toNativeSeparators(
        QDir(desktop ? KpConfig::cdImageDirectory() : KpConfig::instance()->rootDirectory()).absolutePath());
    return QStringLiteral("Writing failed.|<qt>An error occured during writing to hard disk.<br>Please check if "
                          "there is some space left on your hard disk.<br><br>")
        + (desktop ? QStringLiteral("There is not enough free disc space in the folder %1 (your desktop), where "
                                    "the order is put together for the CD.")
                   : QStringLiteral("There is not enough free disc space in the program's data folder %1, where "
                                    "the copies of your pictures for the CD are made."))
              .arg(folder)
        + QStringLiteral(" Please free some disc space on that drive (for example by deleting files you no longer "
                         "need and emptying the waste basket), then write the CD again: the addresses and choices "
                         "you entered are kept.</qt>");
}

// The flag is read through the pointer at each query, so a test can fill or empty the desktop
// midway; the bool must outlive this object. The desktop path is fixed at construction.
FullDesktop::FullDesktop(const bool* full)
{
    const QString desktop = KpConfig::cdImageDirectory();
    KpOrder::setFreeSpaceProvider([full, desktop](const QString& folder, double& total, double& free) {
        total = 1e9;
        // The condition groups as (*full and desktop prefix): a full desktop reports 1000 bytes,
        // any other case 1e9.
        free = *full && folder.startsWith(desktop) ? 1000.0 : 1e9;
        return true;
    });
}

FullDesktop::~FullDesktop()
{
    KpOrder::setFreeSpaceProvider({});
}

DesktopTooSmallForTheImage::DesktopTooSmallForTheImage(KpCDTestOrder& order)
{
    // Replaces the five-byte content under the same key. It stays in the order's plug-in after
    // this object is gone, since the destructor clears only the provider.
    order.plugin.written.insert(QStringLiteral("book_pages.pdf"), QByteArray(20000000, 'p'));
    const QString desktop = KpConfig::cdImageDirectory();
    KpOrder::setFreeSpaceProvider([desktop](const QString& folder, double& total, double& free) {
        total = 1e9;
        free = folder.startsWith(desktop) ? 3e6 : 1e9;
        return true;
    });
}

DesktopTooSmallForTheImage::~DesktopTooSmallForTheImage()
{
    KpOrder::setFreeSpaceProvider({});
}

// Both figures come from the one sentence, so a box with "needs about 42 MB, and 3 MB are free."
// after the expected title and text gives {42, 3}. The dot does not match line breaks here, so the
// text up to that sentence must be on one line.
QPair<int, int> imageBoxFigures(const QString& box)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Writing diskimage failed\\.\\|.*for the disc image of your order: it "
                                          "needs about (\\d+) MB, and (\\d+) MB are free\\."))
            .match(box);
    if (!match.hasMatch())
        return { -1, -1 };
    return { match.captured(1).toInt(), match.captured(2).toInt() };
}
