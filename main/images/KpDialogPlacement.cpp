#include "KpDialogPlacement.h"

#include "KpMainWindow.h"

#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace KpDialogPlacement {

void overMainWindow(QWidget* window)
{
    if (!window)
        return;
    QWidget* main = mainApplicationWindow;
    QScreen* screen = main && main->isVisible() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect over = main && main->isVisible() ? main->frameGeometry() : available;
    // A window not yet sized takes its size hint when it is first shown.
    const QSize size = window->testAttribute(Qt::WA_Resized)
                           ? window->frameGeometry().size()
                           : window->sizeHint().expandedTo(window->minimumSize());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());
    // Kept on the screen, the top-left corner first.
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    window->move(placed.topLeft());
}

QSize sizeOnScreen(const QSize& available, const QSize& minimum, double fraction)
{
    const QSize share(int(available.width() * fraction), int(available.height() * fraction));
    return share.expandedTo(minimum).boundedTo(available);
}

} // namespace KpDialogPlacement
