#include "KpEE.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

KpEE::KpEE(const QString& sequence, QObject* receiver, const char* member)
    : QObject(nullptr), m_sequence(sequence)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    else
        qWarning("KpEE::KpEE --- WARNING: no application object, key presses are not seen.");
    if (receiver && member)
        connect(this, SIGNAL(found()), receiver, member);
}

KpEE::~KpEE()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void KpEE::press(int key)
{
    if (m_sequence.isEmpty())
        return;
    const QChar c(static_cast<char16_t>(key & 0xffff));
    if (m_sequence.at(m_position) == c) {
        if (++m_position == m_sequence.length()) {
            m_position = 0;
            emit found();
        }
        return;
    }
    // Fall back to the longest start of the sequence that ends with this key.
    for (int p = m_position; p >= 1; --p) {
        if (m_sequence.at(p - 1) == c
            && m_sequence.left(p - 1) == m_sequence.mid(m_position - (p - 1), p - 1)) {
            m_position = p;
            return;
        }
    }
    m_position = 0;
}

bool KpEE::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key press of the desktop reaches its window first and is then handed on to the focus
    // widget and its parents, always as the same event; it counts where it first arrives.  The
    // toolkit builds each press in the same place, so a press typed before the previous key
    // was let go may carry the same address: only its arrival at the window tells a new press.
    // A press sent straight to a widget counts there and not again at the widget's parents.
    if (qobject_cast<QWindow*>(object)) {
        m_viaWindow = true;
    } else {
        const bool handedOn = event == m_lastPress
            && (m_viaWindow || (m_lastReceiver && isAncestorOf(object, m_lastReceiver)));
        m_lastPress = event;
        m_lastReceiver = object;
        if (handedOn)
            return false;
        m_viaWindow = false;
    }
    m_lastPress = event;
    m_lastReceiver = object;
    press(static_cast<QKeyEvent*>(event)->key());
    return false;
}

bool KpEE::isAncestorOf(const QObject* ancestor, const QObject* object)
{
    for (const QObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}
