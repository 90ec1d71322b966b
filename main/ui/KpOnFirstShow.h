#ifndef KPONFIRSTSHOW_H
#define KPONFIRSTSHOW_H

// Work that only matters once a widget is seen: run when the widget is first shown, or at once
// when it is shown already (or when there is no widget).  Runs once, then removes itself.

#include <QtCore/QObject>

#include <functional>

class QWidget;

class KpOnFirstShow : public QObject
{
public:
    static void run(QWidget* widget, std::function<void()> task);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KpOnFirstShow(QObject* parent, std::function<void()> task);
    std::function<void()> myTask;
};

#endif
