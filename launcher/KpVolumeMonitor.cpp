/*
 * Watches a mount table and signals the differences between two readings. The constructor takes
 * the first reading and then arranges for checkNow to run, by a notifier on the open file or else
 * by a timer. Each checkNow reads the table afresh through readTable, compares it with m_entries,
 * replaces m_entries and emits the signals.
 */
#include "KpVolumeMonitor.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The mount table escapes blanks in paths as octal sequences ("\040").
QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash, so i + 3 must still be an index.
        // "\040" is octal for 32, a blank; a backslash without a valid octal number is copied as
        // it stands.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromLocal8Bit(out);
}

} // namespace

KpVolumeMonitor::KpVolumeMonitor(const QString& mountsFile, QObject* parent, int pollIntervalMs)
    : QObject(parent), m_mountsFile(mountsFile)
{
    // Read before any watching starts, so volumes already mounted are not reported as new.
    m_entries = readTable();
    if (m_mountsFile.startsWith(QLatin1String("/proc/"))) {
        m_fd = ::open(QFile::encodeName(m_mountsFile).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0) {
            // The kernel flags a changed mount table as an exceptional condition on the
            // descriptor, not as new readable data.
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &KpVolumeMonitor::checkNow);
        }
    }
    if (!m_notifier && pollIntervalMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setInterval(pollIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &KpVolumeMonitor::checkNow);
        m_timer->start();
    }
}

KpVolumeMonitor::~KpVolumeMonitor()
{
    // The notifier must go before its descriptor is closed; left to QObject's child cleanup, it
    // would outlive it.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList KpVolumeMonitor::mountPoints() const
{
    QStringList points;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        points << it.key().section(QLatin1Char(' '), 1);
    return points;
}

QMap<QString, int> KpVolumeMonitor::readTable() const
{
    QMap<QString, int> entries;
    QFile file(m_mountsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "KpVolumeMonitor::readTable --- WARNING: cannot read"
                             << m_mountsFile;
        return entries;
    }
    // /proc files report no size (atEnd() is true at once): read until nothing comes.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields.at(0).isEmpty())
            continue;
        // Unescaped only after the split, so that a blank inside a path does not cut the field in
        // two.
        const QString key = unescapeMountField(fields.at(0)) + QLatin1Char(' ')
                            + unescapeMountField(fields.at(1));
        // Counts identical lines, because the same source can be mounted repeatedly on one point.
        entries[key] += 1;
    }
    return entries;
}

int KpVolumeMonitor::checkNow()
{
    const QMap<QString, int> now = readTable();
    QStringList mounted;
    QStringList unmounted;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A count going from 1 to 3 lists the point twice; an unchanged count lists nothing.
        const int before = m_entries.value(it.key(), 0);
        for (int i = before; i < it.value(); ++i)
            mounted << it.key().section(QLatin1Char(' '), 1);
    }
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const int after = now.value(it.key(), 0);
        for (int i = after; i < it.value(); ++i)
            unmounted << it.key().section(QLatin1Char(' '), 1);
    }
    // Stored before the signals, so a slot that calls checkNow again does not report the same
    // changes twice.
    m_entries = now;
    for (const QString& point : std::as_const(unmounted)) {
        emit volumeUnmounted(point);
        emit volumeChanged();
    }
    for (const QString& point : std::as_const(mounted)) {
        emit volumeMounted(point);
        emit volumeChanged();
    }
    return mounted.size() + unmounted.size();
}
