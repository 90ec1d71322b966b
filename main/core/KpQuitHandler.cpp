/*
 * Unregisters a dying quit handler through a static call on KpMainWindow.
 */
#include "KpQuitHandler.h"

#include "KpMainWindow.h"

KpQuitHandler::~KpQuitHandler()
{
    KpMainWindow::denotifyQuit(this);
}
