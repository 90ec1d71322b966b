#ifndef KPDIALOGPLACEMENT_H
#define KPDIALOGPLACEMENT_H

#include <QtCore/QSize>

class QWidget;

// Where the picture dialogs open: over the main window, whatever their parent (the picture
// editor that parents the photo-fun dialog is hidden when a cart line opens it).
namespace KpDialogPlacement {

// Centres the window over the main window (or its screen when there is none), kept on the
// screen's available area.
void overMainWindow(QWidget* window);

// The share of the available screen area a large picture dialog takes: the given fraction of
// each side, never below the window's minimum size and never beyond the screen.
QSize sizeOnScreen(const QSize& available, const QSize& minimum, double fraction);

} // namespace KpDialogPlacement

#endif // KPDIALOGPLACEMENT_H
