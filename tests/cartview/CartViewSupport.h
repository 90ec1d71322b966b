#ifndef CARTVIEWSUPPORT_H
#define CARTVIEWSUPPORT_H

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

class KpMainWindow;
class KpOrderItem;
class KpOrderWidget;
class KpOrderListView;

using KpTestSupport::TestCart;

// Answers the cart's server questions as the test sets them.
class FakeNetworking : public KpNetworkingVARN
{
    Q_OBJECT
public:
    bool session = true;
    bool answer = true;
    bool close = true;
    int price = 0;
    double vat = 0.0;
    QString info;
    QString error;
    int* sessionCalls = nullptr;

    bool requestSessionID(KpOrder*) override
    {
        if (sessionCalls)
            ++*sessionCalls;
        return session;
    }
    bool getShipmentCost(KpOrder*, int* p, double* v, QString* i) override
    {
        *p = price;
        *v = vat;
        *i = info;
        return answer;
    }
    bool getRebateCost(KpOrder*, int* p, double* v, QString* i, int* n) override
    {
        *p = price;
        *v = vat;
        *i = info;
        *n = 1;
        return answer;
    }
    bool closeSession() override { return close; }
    QString getErrorString() override { return error; }
};

// Shared set-up of the cart-view tests: English texts, a configuration and product list of
// the tests' own, icons for every action of a cart line, a UI factory and message boxes that
// are answered and recorded.
namespace CartView {

// Once per test program: install folder with icons, settings, catalogue, factory.
void initEnvironment();
// Installs the fixture configuration plus the given elements, and a new UI factory for it.
void useConfig(const QString& extraConfig = QString());
// Reads the product list again from the text (the fixture when empty).
void useCatalogue(const QString& xml = QString());
QString fixtureText(const QString& name);
// As useCatalogue, but the products of the catalogue before stay alive: cart lines still point
// at the aspect ratios of their old products after a price-list change.
void replaceCatalogueKeepingOldProducts(const QString& xml);

// Deletes the cart of the last test and swaps in an empty one.
using KpTestSupport::freshCart;
// A line of the product ID with a new picture of the given size.
KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount = 1, int width = 300,
                     int height = 200, int row = -1);
using KpTestSupport::picturePath;
using KpTestSupport::scratchPath;

// The main window of the tests (created on first use, kept for the whole program).
KpMainWindow* mainWindow();

// The panel over a fresh cart, shown in a window of 800 x 600; deleted by the destructor.
struct Panel
{
    explicit Panel(const QString& extraConfig = QString(), bool show = true);
    ~Panel();
    KpOrderWidget* widget = nullptr;
    KpOrderListView* view = nullptr;
    KpOrder* cart = nullptr;
    QWidget* host = nullptr;
    QString labelText(const char* name) const;
    bool isVisible(const char* name) const;
};

// Message boxes: every box shown is recorded as "text|informative text" and answered with
// the button (or the first button with the text).
using KpTestSupport::answerBoxes;
using KpTestSupport::answerBoxesWithText;
using KpTestSupport::boxTexts;

// Hands the next modal dialog that appears (polled from the event loop for up to five
// seconds) to the handler, which closes it.
void onNextModal(std::function<void(QWidget* dialog)> handler);

// While it lives, the folder cannot be written: a plain file stands in its place (a folder
// without write permission would not stop a test run as root). release() puts it back early.
struct BlockedFolder
{
    explicit BlockedFolder(const QString& folder);
    ~BlockedFolder();
    void release();
    QString path;
};

} // namespace CartView

#endif // CARTVIEWSUPPORT_H
