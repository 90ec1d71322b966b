#ifndef KPPLUGINFATAL_H
#define KPPLUGINFATAL_H

// How the editor ends the program on a broken invariant (no factory, a page ID of 0, a layout
// file that cannot be written). The handler is replaceable so that tests see the stop and
// keep their process: when an installed handler returns, stop() throws KpPluginFatalError.

#include <QtCore/QString>

#include <exception>
#include <functional>
#include <string>

namespace fun_040904 {

class KpPluginFatalError : public std::exception
{
public:
    explicit KpPluginFatalError(const QString& message)
        : m_message(message), m_utf8(message.toStdString()) {}
    const char* what() const noexcept override { return m_utf8.c_str(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    std::string m_utf8;
};

class KpPluginFatal
{
public:
    using Handler = std::function<void(const QString& message)>;

    // Writes the message and ends the program (the default), or calls the installed handler
    // and throws KpPluginFatalError when it returns.
    [[noreturn]] static void stop(const QString& message);
    // Installs a handler (empty: the default) and answers the previous one.
    static Handler setHandler(Handler handler);

private:
    KpPluginFatal() = delete;
};

} // namespace fun_040904

#endif // KPPLUGINFATAL_H
