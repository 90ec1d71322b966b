#ifndef KPPICTUREWAIT_H
#define KPPICTUREWAIT_H

// Reads a picture (or works on one) on a worker thread while the program goes on answering:
// the windows repaint and take clicks.  A read that takes longer than a second shows a progress
// dialog with Cancel; a cancelled read is left to end on its own and its picture dropped.  The
// picture view, the crop dialog and the picture editor read their pictures so.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

class QObject;
class QWidget;

class KpPictureWait
{
public:
    // Runs work on a worker thread and waits for it, the event loop running; answers its
    // picture (null when it failed).  *cancelled becomes whether the customer pressed Cancel
    // (the answer is then null).  Without a running application the work runs at once.
    // With holdInput, clicks and keys meant for other windows are set aside until the work
    // ends (a dialog that is opening must not be opened a second time meanwhile); the windows
    // still repaint and the progress dialog takes its Cancel.
    static QImage run(const std::function<QImage()>& work, const QString& label, bool* cancelled = nullptr,
                      bool holdInput = false);
    // The same for work that answers nothing; true when it ran to its end (not cancelled).
    static bool runWork(const std::function<void()>& work, const QString& label, bool holdInput);
    // True while run() waits (a second read must not begin inside it).
    static bool isWaiting();
    // Runs work on a worker thread without waiting for it: the program goes on as it was.
    // Once it ends, done gets its picture on the thread of context, unless context is gone by
    // then (the picture is then dropped).  Without a running application the work runs at once.
    static void later(const std::function<QImage()>& work, QObject* context,
                      const std::function<void(const QImage&)>& done);

    // The size in device pixels of the screen the widget is on (the primary screen without
    // one): what a picture is read reduced to for showing it.
    static QSize screenBox(const QWidget* widget = nullptr);
    // The size in device pixels of the area a picture is shown in (inside a view's frame and
    // scroll bars), never larger than its screen: what a picture is read reduced to.  A window not shown yet is laid out first in
    // the size it will show at; an area without a size of its own yet stands for the screen.
    static QSize areaBox(QWidget* area);
    // Stands for the screen in screenBox (a benchmark without one); an empty size goes back
    // to the screen.
    static void setScreenBox(const QSize& box);

    // The time before the progress dialog shows (tests); 1000 ms unless set.
    static void setDialogDelay(int milliseconds);
    // The label of the progress dialog shown last (tests), empty when none showed.
    static QString lastDialogLabel();
    // The progress dialog of the running wait, null when none shows (tests press its Cancel).
    static QWidget* currentDialog();
    // Waits until every work begun has ended, a cancelled one too (tests).
    static void waitForWork();

    // The labels of the roads, in English and German.
    static QString openingLabel(const QString& title);
    static QString savingLabel(const QString& title);
};

#endif // KPPICTUREWAIT_H
