#ifndef KPTOUCHEVENT_H
#define KPTOUCHEVENT_H

#include <QtCore/QEvent>
#include <QtCore/QObject>

namespace fun_040904 {

// Touch input. This system has no touch layer: the handler reports no touch devices and no
// touch event is ever made. The types stay as the parameters of the touch operations of the
// view, the thumbnail list and the layout items, which therefore never run from touch input.

// The type of a touch event (QEvent::User).
constexpr QEvent::Type KpTouchEventType = QEvent::User;

class KpTouchEvent : public QEvent
{
public:
    KpTouchEvent() = delete;
    virtual ~KpTouchEvent();

    virtual void dump() const;
    virtual int count() const;
};

class KpTouchEventGScene : public KpTouchEvent
{
public:
    KpTouchEventGScene() = delete;
    ~KpTouchEventGScene() override;

    void dump() const override;
};

class KpTouchHandler : public QObject
{
    Q_OBJECT

public:
    ~KpTouchHandler() override;

    static void regist();
    static void unregist();
    // Asks for touch events on the object; there are none: false.
    static bool notify(QObject* object);
    static bool hasTouchDevices();
};

} // namespace fun_040904

#endif // KPTOUCHEVENT_H
