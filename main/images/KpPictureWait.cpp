/*
 * Runs picture work on a small thread pool of its own, and works out how large a picture is worth
 * reading. run() wraps runWork(), which starts the work and waits in a nested event loop until the
 * work ends or the progress dialog is cancelled; later() returns at once and hands the picture
 * over through a future watcher. The variables below carry the state of the wait to the input
 * filter and the query methods; they have no lock, and runWork() changes them only on the
 * application's thread.
 */
#include "KpPictureWait.h"

#include "KpOfflineClientFactory.h"
#include "KpTR.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLayout>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

int dialogDelay = 1000;
QSize standingScreen;
// A count, not a flag: an event handled during one wait can begin another inside it.
int waiting = 0;
QString shownLabel;
// Becomes null by itself if the dialog is deleted elsewhere.
QPointer<QProgressDialog> shownDialog;

// The pictures' own threads: a folder being listed fills the global pool, and the picture the
// customer opens does not wait behind its thumbnails.
QThreadPool* pool()
{
    // The pool is never deleted, as its destructor would wait for running work at program end. A
    // cancelled work keeps its thread until it ends; the second thread lets another picture start
    // meanwhile.
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return threads;
}

// Sets aside the customer's clicks and keys for every window but the progress dialog.
class InputHold : public QObject
{
public:
    // Installed on the application, it sees events before their receivers; answering true swallows
    // them. Painting and timers take the default branch, so windows still repaint.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::Close: {
            // Null until the dialog shows; up to then the listed events are held for every widget
            // and window.
            QWidget* dialog = shownDialog.data();
            if (auto* widget = qobject_cast<QWidget*>(watched))
                return !(dialog && (widget == dialog || dialog->isAncestorOf(widget)));
            // Input reaches the native window before the widget in it, so the dialog's window must
            // pass as well or its Cancel would get no click.
            if (watched->isWindowType())
                return !(dialog && dialog->windowHandle() == watched);
            return false;
        }
        default:
            return false;
        }
    }
};

} // namespace

QImage KpPictureWait::run(const std::function<QImage()>& work, const QString& label, bool* cancelled,
                          bool holdInput)
{
    // Shared with the work, which may still write to it after a cancel has let run() return. For
    // the same reason the work must own, or otherwise outlive, whatever it uses.
    auto result = std::make_shared<QImage>();
    const bool done = runWork([work, result] { *result = work(); }, label, holdInput);
    if (cancelled)
        *cancelled = !done;
    // After a cancel the worker may be writing the image, so it is not read. A failed read gives a
    // null image too, but with *cancelled false.
    return done ? *result : QImage();
}

bool KpPictureWait::runWork(const std::function<void()>& work, const QString& label, bool holdInput)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A nested loop and a dialog need the application's own thread; elsewhere the work simply
    // blocks the caller and cannot be cancelled.
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
        work();
        return true;
    }
    shownLabel.clear();
    QFuture<void> future = QtConcurrent::run(pool(), work);
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    bool stopped = false;
    QProgressDialog* dialog = nullptr;
    // Done, the progress goes at once, also where a window opened meanwhile keeps this wait
    // from returning until it closes.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, [&] {
        if (dialog)
            dialog->hide();
        loop.quit();
    });
    // Set only after the connection above, so that the end of a very short work is not missed.
    watcher.setFuture(future);
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        dialog = myFactory ? myFactory->createProgressDialog(label, 0, nullptr, true) : nullptr;
        if (!dialog) {
            dialog = new QProgressDialog(label, KpTR::TRANSLATE(QStringLiteral("Cancel"), QStringLiteral("@Abbrechen")),
                                         0, 0);
            dialog->setWindowModality(Qt::ApplicationModal);
            // Zero duration makes the dialog appear with the first value set, and the range 0 to 0
            // shows it as busy without a percentage.
            dialog->setMinimumDuration(0);
            dialog->setValue(0);
        }
        // The dialog must not close or reset itself; this wait alone decides when it goes.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        shownLabel = label;
        shownDialog = dialog;
        QObject::connect(dialog, &QProgressDialog::canceled, &loop, [&] {
            // Only the waiting stops; the work itself is not interrupted.
            stopped = true;
            loop.quit();
        });
        // The work may have ended while the dialog was being made, when the finished handler could
        // have found none to hide.
        if (future.isFinished()) {
            dialog->hide();
            loop.quit();
        }
    });
    std::unique_ptr<InputHold> hold(holdInput ? new InputHold : nullptr);
    if (hold)
        app->installEventFilter(hold.get());
    ++waiting;
    if (!future.isFinished()) {
        later.start(qMax(0, dialogDelay));
        loop.exec();
    }
    --waiting;
    // Destroying the filter also takes it off the application, so input flows again.
    hold.reset();
    later.stop();
    if (dialog) {
        // The dialog outlives this call until its deferred deletion, while its canceled handler
        // refers to local variables here; the connection has to go first.
        dialog->disconnect();
        dialog->hide();
        dialog->deleteLater();
    }
    shownDialog = nullptr;
    // A cancelled work ends on its own thread; what it makes goes with the last hold on it.
    return !stopped;
}

void KpPictureWait::later(const std::function<QImage()>& work, QObject* context,
                          const std::function<void(const QImage&)>& done)
{
    QCoreApplication* app = QCoreApplication::instance();
    // On this path done is called before later() returns, and without a context the picture is
    // dropped. Otherwise the context must live on the application's thread, as it becomes the
    // watcher's parent.
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread() || !context) {
        const QImage made = work();
        if (context)
            done(made);
        return;
    }
    // The watcher goes with the context: a picture made for a window closed meanwhile is
    // dropped with the future's last hold on it.
    auto* watcher = new QFutureWatcher<QImage>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        // Shared with the future's result, which goes with the watcher: held once.
        const QImage made = watcher->result();
        // Deferred, because the watcher is still emitting the signal that led here.
        watcher->deleteLater();
        done(made);
    });
    watcher->setFuture(QtConcurrent::run(pool(), work));
}

bool KpPictureWait::isWaiting()
{
    // Work begun with later() does not count.
    return waiting > 0;
}

void KpPictureWait::setScreenBox(const QSize& box)
{
    standingScreen = box;
}

QSize KpPictureWait::screenBox(const QWidget* widget)
{
    if (!standingScreen.isEmpty())
        return standingScreen;
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(1920, 1200);
    // Logical size times pixel ratio: 1920 x 1080 at 1.5 gives 2880 x 1620. Ratios below 1 count
    // as 1, and the result is at least 640 x 480.
    const QSize size = screen->size() * qMax<qreal>(1.0, screen->devicePixelRatio());
    return size.expandedTo(QSize(640, 480));
}

QSize KpPictureWait::areaBox(QWidget* area)
{
    const QSize screen = screenBox(area);
    if (!area)
        return screen;
    QWidget* window = area->window();
    if (window != area && !window->isVisible()) {
        // Showing would size a dialog to what it holds and lay out each level inside it.
        if (!window->testAttribute(Qt::WA_Resized) && qobject_cast<QDialog*>(window))
            window->adjustSize();
        QList<QWidget*> levels;
        // Ordered from the window inwards, since activating a layout sizes the widgets whose own
        // layouts come next.
        for (QWidget* w = area; w; w = w->isWindow() ? nullptr : w->parentWidget())
            levels.prepend(w);
        for (QWidget* w : levels) {
            if (QLayout* layout = w->layout())
                layout->activate();
        }
    }
    // A scrolled view shows its picture inside its frame and its scroll bars.
    const auto* scrolled = qobject_cast<QAbstractScrollArea*>(area);
    const QSize shown = scrolled ? scrolled->maximumViewportSize() : area->contentsRect().size();
    const QSize size = (QSizeF(shown) * qMax<qreal>(1.0, area->devicePixelRatioF())).toSize();
    // An area this small in either direction counts as not laid out yet: 40 x 600 gives the whole
    // screen.
    if (size.width() < 64 || size.height() < 64)
        return screen;
    // Each side is limited by itself: 3000 x 900 on a 1920 x 1080 screen gives 1920 x 900.
    return size.boundedTo(screen);
}

void KpPictureWait::setDialogDelay(int milliseconds)
{
    dialogDelay = milliseconds;
}

QString KpPictureWait::lastDialogLabel()
{
    return shownLabel;
}

QWidget* KpPictureWait::currentDialog()
{
    return shownDialog.data();
}

void KpPictureWait::waitForWork()
{
    // Blocks without running events, so a done callback of later() may still be pending
    // afterwards.
    pool()->waitForDone();
}

QString KpPictureWait::openingLabel(const QString& title)
{
    // The title goes in after the language is chosen and in a single pass, so a "%1" within it
    // stays as it is.
    return KpTR::TRANSLATE(QStringLiteral("Opening the picture \"%1\" ..."),
                           QStringLiteral("@Das Bild \"%1\" wird geöffnet ..."))
        .arg(title);
}

QString KpPictureWait::savingLabel(const QString& title)
{
    return KpTR::TRANSLATE(QStringLiteral("Saving the edited picture \"%1\" ..."),
                           QStringLiteral("@Das bearbeitete Bild \"%1\" wird gespeichert ..."))
        .arg(title);
}
