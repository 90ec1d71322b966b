#ifndef KPCUSTOMERSINPUT_H
#define KPCUSTOMERSINPUT_H

// Whether the program is handling the customer's own input (a click, a key, a drop at one of
// its windows) or work that started elsewhere (a timer, a request of the core API, a queued
// call). The application object follows the innermost such event it delivers; both libraries
// ask it through a property of the application object, so that they link nothing of the
// launcher. In server mode a message box shown at the customer's own input waits for the
// answer: someone is at the window.

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <chrono>

namespace KpCustomersInput {

// The application object's property that holds the address of its flag.
inline const char* const property = "kpAtCustomersInput";

// 1: the customer's own input; 0: work that starts elsewhere; -1: neither (an event that a
// running piece of work sends on its way, e.g. a paint or a show, changes nothing).
inline int kindOf(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        // A key of the window system that the shortcut map takes before (or instead of) its
        // key press: sent by the program, but only for the customer's key.
        return 1;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // Only what the window system delivers: an event the program makes itself is work.
        return event->spontaneous() ? 1 : -1;
    case QEvent::Timer:
    case QEvent::ZeroTimerEvent:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::Quit:
        return 0;
    default:
        return event->type() >= QEvent::User ? 0 : -1;
    }
}

// Kept by the application object: wrap its notify in `deliver`.
class Tracker
{
public:
    explicit Tracker(QObject* application)
        : myThread(application->thread())
    {
        application->setProperty(property, QVariant::fromValue(quintptr(&myAtInput)));
    }

    template <class Deliver>
    bool deliver(const QObject* receiver, const QEvent* event, Deliver&& base)
    {
        // Most events (paints, layouts, shows) are neither input nor work of their own: they
        // pass at once. Events of other threads (connections of the core API, loaders) are
        // not the window's.
        int kind = kindOf(event);
        if ((kind < 0 && event->type() != QEvent::Drop && event->type() != QEvent::Close)
            || QThread::currentThread() != myThread)
            return base();
        const bool toWindow = receiver && receiver->isWindowType();
        if (event->type() == QEvent::Drop && toWindow) {
            // A drop is handed to the window by the window system's drag handling, from
            // another program or from this one: the customer let go of it.
            kind = 1;
        } else if (event->type() == QEvent::Close && toWindow && event->spontaneous() && myDepth == 0) {
            // The window system asks the window to close (its close button), outside any
            // work of the program (a close the program asks for comes inside that work).
            kind = 1;
        } else if (event->type() == QEvent::Shortcut) {
            // A button answers its shortcut with an animated click: its click comes with its
            // next timer event (within a moment), which is the customer's key still.
            myShortcutReceiver = receiver && receiver->inherits("QAbstractButton") ? receiver : nullptr;
            myShortcutAt = std::chrono::steady_clock::now();
        } else if (kind == 0 && receiver == myShortcutReceiver && event->type() == QEvent::Timer) {
            myShortcutReceiver = nullptr;
            if (std::chrono::steady_clock::now() - myShortcutAt < std::chrono::seconds(1))
                kind = 1;
        }
        if (kind < 0)
            return base();
        struct Restore
        {
            bool& flag;
            bool saved;
            int& depth;
            ~Restore()
            {
                flag = saved;
                --depth;
            }
        } restore{myAtInput, myAtInput, myDepth};
        ++myDepth;
        myAtInput = kind == 1;
        return base();
    }

private:
    QThread* myThread;
    // How many of the events above are being delivered now, one inside the other.
    int myDepth = 0;
    // The object that took the customer's last shortcut, until its next timer event; only
    // compared, never used (it may be gone).
    const QObject* myShortcutReceiver = nullptr;
    std::chrono::steady_clock::time_point myShortcutAt;
    bool myAtInput = false;
};

namespace Detail {
inline bool* flag()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application ? reinterpret_cast<bool*>(application->property(property).value<quintptr>())
                       : nullptr;
}
} // namespace Detail

// Work that the customer's input started and that runs a moment later (a click replayed on
// the control under it) counts, while it runs, as what it was when it was started: made on
// the stack of the later call with what active() answered at the input.
class Continued
{
public:
    explicit Continued(bool atInput)
        : myFlag(Detail::flag()), mySaved(myFlag && *myFlag)
    {
        if (myFlag)
            *myFlag = atInput;
    }
    ~Continued()
    {
        if (myFlag)
            *myFlag = mySaved;
    }
    Continued(const Continued&) = delete;
    Continued& operator=(const Continued&) = delete;

private:
    bool* myFlag;
    bool mySaved;
};

// The application object's property that counts the requests of the core API being carried
// out now (one inside the other while a box of one of them runs its own loop).
inline const char* const requestsProperty = "kpServingRequests";

// While a request of the core API is carried out: nobody waits for its boxes, not even a
// customer who works in a dialog below them, and its caller waits for the answer.
class ServedRequest
{
public:
    ServedRequest() { add(1); }
    ~ServedRequest() { add(-1); }
    ServedRequest(const ServedRequest&) = delete;
    ServedRequest& operator=(const ServedRequest&) = delete;

private:
    static void add(int step)
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->setProperty(requestsProperty,
                                     application->property(requestsProperty).toInt() + step);
    }
};

inline bool servingRequest()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->property(requestsProperty).toInt() > 0;
}

// True while the innermost event the application delivers is the customer's own input.
// Without a tracking application object (a host of its own, a test) always false.
inline bool active()
{
    const bool* flag = Detail::flag();
    return flag && *flag;
}

} // namespace KpCustomersInput

#endif // KPCUSTOMERSINPUT_H
