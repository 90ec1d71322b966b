#ifndef STARTUPWINDOW_H
#define STARTUPWINDOW_H

class KpMainWindow;
class KpOfflineClientFactory;

// The main window as the program makes it at its start (its main screen not yet built), with
// the factory of the configuration the test has set.  Taken down again at the end: the window,
// the factory and the modes, the configuration and the answer policy of the boxes.
class StartupWindow
{
public:
    StartupWindow();
    ~StartupWindow();
    StartupWindow(const StartupWindow&) = delete;
    StartupWindow& operator=(const StartupWindow&) = delete;

    KpOfflineClientFactory* factory = nullptr;
    KpMainWindow* window = nullptr;
};

#endif // STARTUPWINDOW_H
