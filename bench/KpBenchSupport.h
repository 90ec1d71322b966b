#ifndef KPBENCHSUPPORT_H
#define KPBENCHSUPPORT_H

// What the picture benchmarks share: the process's peak memory, the median time of a few
// rounds, and rows measured in a process of their own, so that each row's peak memory is its
// own and a row that crashes does not end the benchmark.

#include <QtCore/QElapsedTimer>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KpBench {

// The peak resident memory of this process so far.
inline qint64 peakResidentBytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The processor time this process has used so far (user and system), in seconds: on a busy
// machine it shows what the work costs apart from the time it waits for a processor.
inline double processorSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median seconds of the rounds; ok turns false when a round fails.
inline double medianSeconds(const std::function<bool()>& work, int rounds, bool& ok)
{
    std::vector<double> times;
    for (int i = 0; i < qMax(1, rounds); ++i) {
        QElapsedTimer timer;
        timer.start();
        ok = work() && ok;
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs the work in a child process (the parent's peak memory stays as it is); whether it
// succeeded.
inline bool inChild(const std::function<bool()>& work)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Row
{
    double seconds = 0;     // median of the rounds
    double cpuSeconds = 0;  // median of the rounds' processor seconds (user and system)
    double grownMB = 0;     // growth of the peak memory during the first round
    bool succeeded = false; // the first round's result
    bool ran = false;       // false when the child crashed
};

// One row, measured in a process of its own; the figures come back through a pipe.
inline Row measureInChild(const std::function<bool()>& work, int rounds)
{
    Row row;
    int fds[2];
    if (pipe(fds) != 0)
        return row;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Row r;
        const qint64 before = peakResidentBytes();
        bool first = true;
        bool ignored = true;
        std::vector<double> processor;
        r.seconds = medianSeconds(
            [&] {
                const double start = processorSeconds();
                const bool ok = work();
                processor.push_back(processorSeconds() - start);
                if (first) {
                    r.succeeded = ok;
                    r.grownMB = (peakResidentBytes() - before) / 1e6;
                    first = false;
                }
                return ok;
            },
            rounds, ignored);
        std::sort(processor.begin(), processor.end());
        r.cpuSeconds = processor[processor.size() / 2];
        r.ran = true;
        const ssize_t written = write(fds[1], &r, sizeof(r));
        _exit(written == ssize_t(sizeof(r)) ? 0 : 1);
    }
    close(fds[1]);
    if (pid > 0) {
        if (read(fds[0], &row, sizeof(row)) != ssize_t(sizeof(row)))
            row = Row();
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return row;
}

// The ratio of the processor seconds of work to those of floor, both run in one process of
// their own one after the other, a round of each at a time (after one of each unmeasured): the
// median of the rounds' ratios.  Each ratio holds two runs made within a second of each other,
// so a machine that turns busier or quieter during the benchmark moves both alike.  0 when a
// run failed or the child crashed.
inline double pairedRatioInChild(const std::function<bool()>& floor, const std::function<bool()>& work, int rounds)
{
    double ratio = 0;
    int fds[2];
    if (pipe(fds) != 0)
        return ratio;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        bool ok = floor() && work();
        std::vector<double> ratios;
        for (int i = 0; i < qMax(1, rounds) && ok; ++i) {
            const double start = processorSeconds();
            ok = floor();
            const double between = processorSeconds();
            ok = work() && ok;
            ratios.push_back((processorSeconds() - between) / qMax(between - start, 1e-9));
        }
        std::sort(ratios.begin(), ratios.end());
        const double r = ok ? ratios[ratios.size() / 2] : 0;
        const ssize_t written = write(fds[1], &r, sizeof(r));
        _exit(written == ssize_t(sizeof(r)) ? 0 : 1);
    }
    close(fds[1]);
    if (pid > 0) {
        if (read(fds[0], &ratio, sizeof(ratio)) != ssize_t(sizeof(ratio)))
            ratio = 0;
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return ratio;
}

} // namespace KpBench

#endif // KPBENCHSUPPORT_H
