#ifndef KPFATAL_H
#define KPFATAL_H

#include <QtCore/QString>
#include <exception>
#include <functional>
#include <string>

// The error that stop() raises when an installed handler returns instead of ending the
// process. Tests catch it; in the program the default handler never returns.
class KpFatalError : public std::exception
{
public:
    explicit KpFatalError(const QString& message)
        : m_message(message), m_utf8(message.toStdString()) {}
    const char* what() const noexcept override { return m_utf8.c_str(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    std::string m_utf8;
};

// The one way the program ends on a fatal error (broken configuration, missing product
// list, broken invariants). The handler is replaceable so that tests can see the stop
// without losing their process.
//
//   KpFatal::stop("KpFoo::bar --- FATAL: ...");   // never returns
//
// The default handler writes the message and ends the process with a non-zero status.
class KpFatal
{
public:
    using Handler = std::function<void(const QString& message)>;

    // Calls the handler. When the handler returns, throws KpFatalError, so the code after a
    // stop never runs.
    [[noreturn]] static void stop(const QString& message);

    // Installs a handler and answers the previous one. An empty handler restores the default.
    static Handler setHandler(Handler handler);
    static void resetHandler();

    // Number of stops since the last reset (for tests).
    static int stopCount();
    static QString lastMessage();

    // Installs a handler for the lifetime of the guard (tests):
    //   KpFatal::Guard guard;            // records and lets stop() throw KpFatalError
    class Guard
    {
    public:
        explicit Guard(Handler handler = Handler());
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Handler m_previous;
    };

private:
    KpFatal() = delete;
};

#endif // KPFATAL_H
