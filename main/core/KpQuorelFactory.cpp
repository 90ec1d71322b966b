/*
 * Builds the strips around the main page and maps wizard page ids to step numbers. The top and
 * bottom strips are a gray and a white line widget; the button row creates its buttons, wires them
 * to an order controller or the shared KpLumoraController, then lays them out. The layout may be
 * null: the widgets are then still made, but not placed.
 */
#include "KpQuorelFactory.h"

#include "KpLumoraController.h"
#include "KpOldStyleBoxLayout.h"
#include "KpOrderController.h"
#include "KpTR.h"

#include <QFrame>
#include <QPushButton>

namespace {
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpQuorelFactory::tr(english), KpQuorelFactory::tr(german));
}
} // namespace

void KpQuorelFactory::insertHorizontalLine(QWidget* parent, KpOldStyleBoxLayout* layout)
{
    QWidget* gray = lineWidget(parent, Qt::gray);
    QWidget* white = lineWidget(parent, Qt::white);
    if (layout) {
        layout->addWidget(gray);
        layout->addWidget(white);
    }
}

QWidget* KpQuorelFactory::createTopLinks(QWidget* parent, KpOldStyleBoxLayout* layout)
{
    insertHorizontalLine(parent, layout);
    // No container is made around the two lines, so there is no widget to hand back.
    return nullptr;
}

QWidget* KpQuorelFactory::createBottomLinks(QWidget* parent, KpOldStyleBoxLayout* layout)
{
    insertHorizontalLine(parent, layout);
    if (layout)
        layout->addSpacing(10);
    return nullptr;
}

QWidget* KpQuorelFactory::createBottomButtons(QWidget* parent, KpOldStyleBoxLayout* layout)
{
    QFrame* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("bottomButtons"));
    if (layout)
        layout->addWidget(frame);
    KpOldStyleBoxLayout* row = new KpOldStyleBoxLayout(QBoxLayout::LeftToRight, frame);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    configureWidgetColors(frame, QStringLiteral("bottomButtons"));

    QPushButton* management = button(tr2("Order management", "@Ordermanagement"), frame, "ordermanagement");
    QPushButton* prices = button(tr2("Update prices", "@Preise aktualisieren"), frame, "updatePricesButton");
    QPushButton* cd = button(tr2("Write on CD", "@Auf CD Brennen"), frame, "startwizardcd");
    QPushButton* net = button(tr2("Order via Internet", "@Bestellen via Internet"), frame, "startwizardnet");
    // Both wizard buttons start disabled and this method does not enable them; their connections
    // below take effect once other code does.
    cd->setEnabled(false);
    net->setEnabled(false);

    KpOrderController* orders = new KpOrderController(parent);
    // These connections by name are checked only at run time: a renamed slot still compiles but
    // leaves its button without effect.
    connect(management, SIGNAL(clicked()), orders, SLOT(load()));
    KpLumoraController* controller = KpLumoraController::instance();
    connect(prices, SIGNAL(clicked()), controller, SLOT(updateProductList()));
    connect(net, SIGNAL(clicked()), controller, SLOT(startWizardNet()));
    connect(cd, SIGNAL(clicked()), controller, SLOT(startWizardCD()));

    row->addSpacing(10);
    row->addWidget(management);
    // The stretch takes the spare width, keeping order management apart from the other three
    // buttons.
    row->addStretch(100);
    row->addWidget(prices);
    row->addWidget(cd);
    row->addWidget(net);
    row->addSpacing(10);
    return frame;
}

int KpQuorelFactory::wizardPagenumberForID(int pageId)
{
    // Only the listed ids match: 24 gives 2 and 33 gives 3, but 22 or 40 falls through to 5.
    switch (pageId) {
    case 11:
        return 1;
    case 20:
    case 21:
    case 24:
        return 2;
    case 30:
    case 31:
    case 32:
    case 33:
        return 3;
    case 41:
        return 4;
    default:
        return 5;
    }
}
