#ifndef KPTHREAD_H
#define KPTHREAD_H

#include <QtCore/QThread>

#include <atomic>

class QApplication;

// Base of the worker threads (upload, disc image, burning). The GUI thread starts the worker
// and waits for it with waitAndProcessEvents; the worker polls cancelled() between its steps
// and reports its result with setSuccess. The flags keep their values after the run.
class KpThread : public QThread
{
    Q_OBJECT

public:
    KpThread();
    ~KpThread() override;

    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    void setSuccess(bool success) { m_success.store(success); }
    bool success() const { return m_success.load(); }

    // Keeps the GUI responsive while the worker runs (events processed, then 500 ms of
    // sleep, repeated), then waits for the worker to finish and delivers the queued signals
    // it sent before it ended. The argument is not used.
    virtual void waitAndProcessEvents(QApplication* application = nullptr);

protected:
    void run() override = 0;

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_success{false};
};

#endif // KPTHREAD_H
