#ifndef KPVOLUMEMONITOR_H
#define KPVOLUMEMONITOR_H

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class QSocketNotifier;
class QTimer;

// Watches the table of mounted file systems (by default /proc/self/mounts) and emits one
// signal per volume that was mounted or unmounted since the last look.
//
// The kernel flags a change of /proc/self/mounts as an exceptional condition on the open
// file, which a socket notifier sees; any other table file (tests) is looked at by a timer.
class KpVolumeMonitor : public QObject
{
    Q_OBJECT

public:
    explicit KpVolumeMonitor(const QString& mountsFile = QStringLiteral("/proc/self/mounts"),
                             QObject* parent = nullptr, int pollIntervalMs = 2000);
    ~KpVolumeMonitor() override;

    QString mountsFile() const { return m_mountsFile; }
    // The mount points currently known.
    QStringList mountPoints() const;

public slots:
    // Reads the table again and emits the changes; answers their number.
    int checkNow();

signals:
    void volumeMounted(const QString& mountPoint);
    void volumeUnmounted(const QString& mountPoint);
    // Once per mounted or unmounted volume.
    void volumeChanged();

private:
    QMap<QString, int> readTable() const;

    QString m_mountsFile;
    QMap<QString, int> m_entries; // "device mountpoint" -> how often it is mounted
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_timer = nullptr;
};

#endif // KPVOLUMEMONITOR_H
