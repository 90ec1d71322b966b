#ifndef KPFUZZFEEDS_H
#define KPFUZZFEEDS_H

// What the program's and the editor's fuzzing feeds share: the application object of a
// harness, the table of readers by name, and one feed that turns a fatal stop into a return.

#include <QApplication>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace KpFuzzFeeds {

using Feed = std::function<void(const QByteArray&)>;
using Table = QMap<QString, Feed>;

// An offscreen application object, unless the process has one (the replay test's).
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kpfuzz";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv);
}

// Feeds the bytes to the named reader; a stop of type Fatal returns here. False for an
// unknown name.
template <typename Fatal>
bool feed(const Table& table, const QString& reader, const QByteArray& bytes)
{
    const auto it = table.constFind(reader);
    if (it == table.constEnd())
        return false;
    try {
        it.value()(bytes);
    } catch (const Fatal&) {
        // The reader stopped the program on this input; the fuzzer sees a return.
    }
    // What the reader left for the event loop to delete goes now: no loop runs between inputs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// The bytes of a libFuzzer input without a copy.
inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace KpFuzzFeeds

#endif // KPFUZZFEEDS_H
