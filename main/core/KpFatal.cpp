/*
 * Handles fatal errors: stop() records and logs the message, runs the installed or default
 * handler, and throws if that handler returns. Handler, count and last message share one static
 * record, and each access to it holds the same mutex.
 */
#include "KpFatal.h"

#include <QtCore/QDebug>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <cstdio>
#include <cstdlib>

namespace {

QMutex& fatalMutex()
{
    static QMutex mutex;
    return mutex;
}

struct FatalState
{
    KpFatal::Handler handler;
    int count = 0;
    QString last;
};

FatalState& state()
{
    static FatalState s;
    return s;
}

void defaultHandler(const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

} // namespace

void KpFatal::stop(const QString& message)
{
    Handler handler;
    {
        QMutexLocker lock(&fatalMutex());
        state().count++;
        state().last = message;
        // Copied so that the handler runs after the lock is released: QMutex is not recursive, so
        // a handler calling lastMessage() would otherwise deadlock.
        handler = state().handler;
    }
    qCritical().noquote() << message;
    if (handler)
        handler(message);
    else
        defaultHandler(message);
    throw KpFatalError(message);
}

KpFatal::Handler KpFatal::setHandler(Handler handler)
{
    QMutexLocker lock(&fatalMutex());
    Handler previous = state().handler;
    state().handler = std::move(handler);
    return previous;
}

void KpFatal::resetHandler()
{
    QMutexLocker lock(&fatalMutex());
    state().handler = Handler();
    state().count = 0;
    state().last.clear();
}

int KpFatal::stopCount()
{
    QMutexLocker lock(&fatalMutex());
    return state().count;
}

QString KpFatal::lastMessage()
{
    QMutexLocker lock(&fatalMutex());
    return state().last;
}

KpFatal::Guard::Guard(Handler handler)
{
    if (!handler)
        handler = [](const QString&) {};
    {
        QMutexLocker lock(&fatalMutex());
        state().count = 0;
        state().last.clear();
    }
    // Called outside the block above because setHandler() takes the same lock.
    m_previous = KpFatal::setHandler(std::move(handler));
}

KpFatal::Guard::~Guard()
{
    // Restores the handler only; count and message stay readable. Nested guards must end in
    // reverse order.
    KpFatal::setHandler(m_previous);
}
