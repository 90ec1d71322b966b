#ifndef KPBENCHAGAINST_H
#define KPBENCHAGAINST_H

// The thumbnail and listing rows of the formats table (KpBenchFormats.h) beside the same rows
// of another build of this benchmark, run first in the same run: for instance the build of an
// earlier commit, to see what a change of the readers costs.
//
//   bench_imagestore --formats-against PROGRAM [rounds] [caption starts]
//
// PROGRAM is run as "PROGRAM --formats rounds [starts]" and its table read back by caption; each
// row is then measured here as KpBenchFormats::run measures it.  The ratios are this build's
// figures over the other's (below 1.00: this build is faster or holds less).

#include "KpBenchFormats.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <cstdio>
#include <map>

namespace KpBenchFormats {

struct Figures
{
    double seconds = -1;
    double megabytes = -1;
    QString result;
};

// The thumbnail and listing figures of each row of a printed formats table, by caption.
inline std::map<QString, std::pair<Figures, Figures>> readTable(const QString& text)
{
    std::map<QString, std::pair<Figures, Figures>> rows;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() < 5 || line.size() < 28)
            continue;
        auto figures = [](const QString& part) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            Figures f;
            if (words.size() >= 3) {
                f.seconds = words.at(0).toDouble();
                f.megabytes = words.at(1).toDouble();
                f.result = words.mid(2).join(QLatin1Char(' '));
            }
            return f;
        };
        rows[line.left(28).trimmed()] = { figures(parts.at(2)), figures(parts.at(3)) };
    }
    return rows;
}

inline int runAgainst(const QString& program, int rounds, const QString& only)
{
    QProcess other;
    QStringList arguments = { QStringLiteral("--formats"), QString::number(rounds) };
    if (!only.isEmpty())
        arguments << only;
    std::printf("the other build: %s %s\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
    std::fflush(stdout);
    other.start(program, arguments);
    if (!other.waitForFinished(-1)) {
        std::fprintf(stderr, "%s did not run\n", qPrintable(program));
        return 2;
    }
    const auto baseline = readTable(QString::fromLocal8Bit(other.readAllStandardOutput()));
    if (baseline.empty()) {
        std::fprintf(stderr, "%s printed no table\n", qPrintable(program));
        return 2;
    }

    QTemporaryDir dir;
    if (!writeAll(dir.path())) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(dir.path()));
        return 2;
    }
    KpImageSettings::setStoreRoot(dir.filePath("store"));
    std::printf("\n%-28s | %-26s | %-26s | %-13s | %-26s | %-26s | %-11s | %s\n", "picture (16384 x 16384)",
                "thumbnail, other build", "thumbnail, this build", "ratio s, MB", "listing, other build",
                "listing, this build", "ratio s, MB",
                "floor: library's bare read, s; thumbnail other, this to it; this in processor s");
    auto show = [](const Figures& f) {
        return QStringLiteral("%1 %2 %3").arg(f.seconds, 8, 'f', 3).arg(f.megabytes, 8, 'f', 1).arg(f.result, 8);
    };
    auto ratio = [](const Figures& now, const Figures& before) {
        return QStringLiteral("%1, %2").arg(now.seconds / qMax(before.seconds, 1e-9), 0, 'f', 2)
            .arg(now.megabytes / qMax(before.megabytes, 1e-9), 0, 'f', 2);
    };
    bool allWithin = true;
    for (const FormatRow& row : kRows) {
        const QString caption = QString::fromLatin1(row.caption);
        const auto found = baseline.find(caption);
        if (found == baseline.end())
            continue;   // not asked for, or not in the other build's table
        const QString file = dir.filePath(QString::fromLatin1(row.file));
        const bool refused = row.refused;
        auto figures = [refused](const KpBench::Row& r) {
            Figures f;
            f.seconds = r.seconds;
            f.megabytes = r.grownMB;
            f.result = !r.ran ? QStringLiteral("crashed")
                              : refused ? (r.succeeded ? QStringLiteral("too large") : QStringLiteral("NOT too large"))
                                        : (r.succeeded ? QStringLiteral("read") : QStringLiteral("refused"));
            return f;
        };
        const QSize size = row.size();
        const KpBench::Row thumbRow = KpBench::measureInChild([file, refused, size] { return thumbnail(file, refused, size); }, rounds);
        const KpBench::Row listRow = KpBench::measureInChild([file, refused] { return listing(file, refused); }, rounds);
        const bool within = thumbRow.ran && thumbRow.succeeded && listRow.ran && listRow.succeeded
                            && thumbRow.seconds < 2.0 && thumbRow.grownMB < 200.0 && listRow.seconds < 2.0
                            && listRow.grownMB < 200.0;
        allWithin = allWithin && within;
        const Figures thumb = figures(thumbRow);
        const Figures list = figures(listRow);
        // The floor, measured here, where a library reads the format.
        QString floor = QStringLiteral("-");
        if (!refused && bareLibrary(file)) {
            const KpBench::Row bare = KpBench::measureInChild([file] { return bareRead(file); }, rounds);
            // The other build's table gives its seconds only; this build's thumbnail is also
            // put beside the floor in processor seconds.
            floor = QStringLiteral("%1 %2; %3, %4; cpu %5").arg(QLatin1String(bareLibrary(file)), 4).arg(bare.seconds, 8, 'f', 3)
                        .arg(found->second.first.seconds / qMax(bare.seconds, 1e-9), 0, 'f', 2)
                        .arg(thumb.seconds / qMax(bare.seconds, 1e-9), 0, 'f', 2)
                        .arg(thumbRow.cpuSeconds / qMax(bare.cpuSeconds, 1e-9), 0, 'f', 2);
        }
        std::printf("%-28s | %s | %s | %-13s | %s | %s | %-11s | %s%s\n", row.caption, qPrintable(show(found->second.first)),
                    qPrintable(show(thumb)), qPrintable(ratio(thumb, found->second.first)),
                    qPrintable(show(found->second.second)), qPrintable(show(list)),
                    qPrintable(ratio(list, found->second.second)), qPrintable(floor), within ? "" : " (beyond 2 s / 200 MB)");
        std::fflush(stdout);
    }
    std::printf("(seconds: median of %d; peak MB: growth of the process's peak memory during the first; "
                "listing: KpImage::newImage)\n", rounds);
    return allWithin ? 0 : 2;
}

} // namespace KpBenchFormats

#endif // KPBENCHAGAINST_H
