#ifndef KPBROWSERRESOURCESWITCHER_H
#define KPBROWSERRESOURCESWITCHER_H

// The drawer area of an editor tab with several resource panels in a vertical splitter: only
// the active panel is open. A click on another panel's title slides the splitter in steps of
// 12 pixels until the new panel takes the whole height. The title button of the active panel
// is named "activeDrawerButton", the others "inactiveDrawerButton", for the style sheet.
//
// A switch ends when the outgoing list is closed, when the splitter stops moving (a minimum
// height, a hidden list) or after enough steps to cover the splitter's height.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QSplitter;
class QTimer;

namespace fun_040904 {

class KpBrowserResource;

class KpBrowserResourceSwitcher : public QObject
{
    Q_OBJECT

public:
    explicit KpBrowserResourceSwitcher(QObject* parent = nullptr);

    void setSplitter(QSplitter* splitter);
    QSplitter* splitter() const;
    void addBrowser(KpBrowserResource* browser);
    const QList<KpBrowserResource*>& browsers() const { return myBrowsers; }
    void setActiveBrowser(KpBrowserResource* browser);
    KpBrowserResource* activeBrowser() const { return myActiveBrowser; }
    void enableBrowserElements(bool enable, KpBrowserResource* browser);
    void showBrowserElements(bool show, KpBrowserResource* browser);
    void setObjectnameForActiveBrowser(KpBrowserResource* browser);
    void setOptimalSplitterSize();
    void toggleDrawerButton(KpBrowserResource* browser);
    void switchBrowser(KpBrowserResource* browser);
    bool isSwitching() const;
    QTimer* timer() const { return myTimer; }

public slots:
    void switchBrowserUpdate();
    void currentTabChanged(int index);
    void uncheckedButtonClicked(KpBrowserResource* browser);
    void checkedButtonClicked(KpBrowserResource* browser);

private:
    void finishSwitch();

    int myStep = 12;
    QList<KpBrowserResource*> myBrowsers;
    QTimer* myTimer = nullptr;
    KpBrowserResource* myIncoming = nullptr;
    KpBrowserResource* myOutgoing = nullptr;
    QPointer<QSplitter> mySplitter;
    KpBrowserResource* myActiveBrowser = nullptr;
    int myStepsLeft = 0;
};

} // namespace fun_040904

#endif // KPBROWSERRESOURCESWITCHER_H
