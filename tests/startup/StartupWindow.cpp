/*
 * Builds the real main window through the global factory for a test, and takes it down in reverse:
 * window first, then the factory that made it.
 */
#include "StartupWindow.h"

#include "KpApplicationConfig.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"

#include <QtWidgets/QApplication>

StartupWindow::StartupWindow()
{
    KpModeFactory::resetClassData();
    KpOfflineClientFactory::setFactory(qApp);
    factory = KpOfflineClientFactory::instance();
    window = factory->createMainWindow();
    mainApplicationWindow = window;
}

StartupWindow::~StartupWindow()
{
    delete window;
    mainApplicationWindow = nullptr;
    KpModeFactory::resetClassData();
    // Cleared before the delete so the global doesn't dangle; another factory stays untouched.
    if (myFactory == factory)
        myFactory = nullptr;
    delete factory;
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    KpApplicationConfig::setInstance(nullptr);
}
