#ifndef KPBENCHSUPPORT_H
#define KPBENCHSUPPORT_H

// What the picture benchmarks share: the process's peak memory, the median time of a few
// rounds, rows measured in a process of their own, so that each row's peak memory is its
// own and a row that crashes does not end the benchmark, and a JPEG written a row at a time.

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KpBench {

// A JPEG of width x height, written a row at a time: row(y, rgb) fills the row's RGB samples.
// quality 0 keeps the library's default; fullChroma keeps the colour at full resolution
// (4:4:4) rather than halved both ways (4:2:0).
inline bool writeJpeg(const QString& path, int width, int height, int quality, bool fullChroma,
                      const std::function<void(int y, JSAMPLE* rgb)>& row)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (quality > 0)
        jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = fullChroma ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = fullChroma ? 1 : 2;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> samples(size_t(width) * 3);
    JSAMPROW rows[1] = { samples.data() };
    while (cinfo.next_scanline < cinfo.image_height) {
        row(int(cinfo.next_scanline), samples.data());
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

// A photograph's sample of 16 bits: a slope of colour with sensor noise.
template <typename Noise>
inline quint16 photoSample(quint32 x, quint32 y, int channel, Noise& noise)
{
    const quint32 base = channel == 0 ? 12000 + x % 40000 : channel == 1 ? 9000 + (y * 7) % 42000
                                                                          : 20000 + ((x + y) * 3) % 30000;
    return quint16(base + noise() % 1500);
}

// A camera-like JPEG of width x height (quality 90, colour halved both ways) of photoSample.
template <typename Noise>
inline bool writePhotoJpeg(const QString& path, int width, int height, Noise noise)
{
    return writeJpeg(path, width, height, 90, false, [&](int y, JSAMPLE* row) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = JSAMPLE(photoSample(quint32(x), quint32(y), c, noise) >> 8);
    });
}

// The process's peak resident memory as the kernel keeps it (VmHWM), which resetPeak sets back
// to what the process holds now.
inline qint64 highWaterBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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

// The seconds into the running round at which its work first showed what it opens (markShown),
// before it went on to its end (a picture read again finely); below 0 while not marked.
inline double& shownMark()
{
    static double mark = -1;
    return mark;
}
inline QElapsedTimer& roundClock()
{
    static QElapsedTimer clock;
    return clock;
}
// Called by a round's work the first time it shows what it opens.
inline void markShown()
{
    if (shownMark() < 0)
        shownMark() = roundClock().nsecsElapsed() / 1e9;
}

struct Row
{
    double seconds = 0;     // median of the rounds
    double firstSeconds = 0; // the first round
    double shownSeconds = 0;      // median of the rounds' seconds until markShown (the whole round without)
    double firstShownSeconds = 0; // the same of the first round
    double cpuSeconds = 0;  // median of the rounds' processor seconds (user and system)
    double grownMB = 0;     // growth of the peak memory during the first round
    bool succeeded = false; // the first round's result
    bool ran = false;       // false when the child crashed
};

// One row, measured in a process of its own; the figures come back through a pipe.  prepare,
// when given, runs first in that process, unmeasured (an application, a warm-up); the peak
// memory then counts from what the process holds after it.
inline Row measureInChild(const std::function<bool()>& work, int rounds,
                          const std::function<void()>& prepare = {})
{
    Row row;
    int fds[2];
    if (pipe(fds) != 0)
        return row;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (prepare) {
            prepare();
            resetPeak();
        }
        const auto peakNow = [&prepare] { return prepare ? highWaterBytes() : peakResidentBytes(); };
        Row r;
        const qint64 before = peakNow();
        bool first = true;
        bool ignored = true;
        std::vector<double> processor;
        std::vector<double> shown;
        r.seconds = medianSeconds(
            [&] {
                const double start = processorSeconds();
                QElapsedTimer& clock = roundClock();
                shownMark() = -1;
                clock.start();
                const bool ok = work();
                const double whole = clock.nsecsElapsed() / 1e9;
                processor.push_back(processorSeconds() - start);
                shown.push_back(shownMark() >= 0 ? shownMark() : whole);
                if (first) {
                    r.firstShownSeconds = shown.back();
                    r.firstSeconds = whole;
                    r.succeeded = ok;
                    r.grownMB = (peakNow() - before) / 1e6;
                    first = false;
                }
                return ok;
            },
            rounds, ignored);
        std::sort(processor.begin(), processor.end());
        r.cpuSeconds = processor[processor.size() / 2];
        std::sort(shown.begin(), shown.end());
        r.shownSeconds = shown[shown.size() / 2];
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
