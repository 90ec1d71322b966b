#include "KpEE.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>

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

bool KpEE::eventFilter(QObject*, QEvent* event)
{
    // One key press reaches the window and then each widget that passes it on; it counts once.
    if (event->type() == QEvent::KeyPress) {
        if (event != m_pendingPress) {
            m_pendingPress = event;
            press(static_cast<QKeyEvent*>(event)->key());
        }
    } else if (event->type() == QEvent::KeyRelease) {
        m_pendingPress = nullptr;
    }
    return false;
}
