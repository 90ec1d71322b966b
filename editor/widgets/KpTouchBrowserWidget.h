#ifndef KPTOUCHBROWSERWIDGET_H
#define KPTOUCHBROWSERWIDGET_H

#include <QtWidgets/QWidget>

namespace fun_040904 {

class KpLayoutWidget;
class KpTouchBrowserWidgetPrivate;

// The resource switcher of touch mode: one resource browser's touch view at a time, with
// Previous and Next buttons that run through the editor widget's browser kinds.
class KpTouchBrowserWidget : public QWidget
{
    Q_OBJECT

public:
    KpTouchBrowserWidget(KpLayoutWidget* layoutWidget, QWidget* parent = nullptr);
    ~KpTouchBrowserWidget() override;

    void sync();
    QWidget* touchBrowser(int type) const;
    QWidget* currentView() const;
    int current() const;

public slots:
    bool setCurrentBrowserType(int type);
    void showNextBrowser();
    void showLastBrowser();

private:
    KpTouchBrowserWidgetPrivate* d;
};

} // namespace fun_040904

#endif // KPTOUCHBROWSERWIDGET_H
