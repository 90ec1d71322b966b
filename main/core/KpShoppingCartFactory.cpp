/*
 * Creates the cart panel and its program mode and makes both known to the main window and to the
 * controller. Once addMode() has run, files dropped on the move action go straight to the panel's
 * addFiles().
 */
#include "KpShoppingCartFactory.h"

#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMoveIconAction.h"
#include "KpOrderWidget.h"
#include "KpProgramMode.h"
#include "KpTR.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

QWidget* KpShoppingCartFactory::createToolbar()
{
    return nullptr;
}

KpProgramMode* KpShoppingCartFactory::addMode()
{
    KpMoveIconAction* move = KpMoveIconAction::instance(observedSubject, mainWindow);
    KpOrderWidget* cartPanel = new KpOrderWidget(rightArea, Qt::WindowFlags());
    // Without a main window only the window's own registrations are skipped; the controller still
    // receives panel and mode.
    if (mainWindow)
        mainWindow->orderWidget = cartPanel;
    KpLumoraController* controller = KpLumoraController::instance();
    controller->cartPage = cartPanel;

    const QString title = KpTR::TRANSLATE(tr("Online ordering"), tr("@Online-Bestellung"));
    // Stays null without a toolbar or without a child of that name, which the mode accepts.
    QPushButton* button = mainToolbar
        ? mainToolbar->findChild<QPushButton*>(QStringLiteral("ordertoolbutton"))
        : nullptr;
    KpOrderProgramMode* mode = new KpOrderProgramMode(nullptr, cartPanel, 1, title, rightArea,
                                                      mainWindow, button, nullptr);
    mode->setObjectName(QStringLiteral("shoppingCartMode"));
    if (mainWindow)
        mainWindow->addMode(mode);
    controller->cartMode = mode;
    connect(move, &KpMoveIconAction::dropped, cartPanel, &KpOrderWidget::addFiles);
    return mode;
}
