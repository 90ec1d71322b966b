/*
 * Defers a task to a widget's first show event by means of an event filter that the widget owns as
 * its child.
 */
#include "KpOnFirstShow.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

void KpOnFirstShow::run(QWidget* widget, std::function<void()> task)
{
    if (!task)
        return;
    if (!widget || widget->isVisible()) {
        task();
        return;
    }
    widget->installEventFilter(new KpOnFirstShow(widget, std::move(task)));
}

KpOnFirstShow::KpOnFirstShow(QObject* parent, std::function<void()> task)
    : QObject(parent), myTask(std::move(task))
{
}

bool KpOnFirstShow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && myTask) {
        watched->removeEventFilter(this);
        // The local copy keeps the callable alive even if the task deletes the widget and, with
        // it, this child object.
        const std::function<void()> task = std::move(myTask);
        myTask = nullptr;
        deleteLater();
        task();
    }
    return false;
}
