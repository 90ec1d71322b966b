// A folder of 30 photos (3000 x 2000 JPEG) filled into an album as the folder view fills it
// (the threaded add of KpAlbumAbstract), with one slow picture among them: a flat 16383 x
// 16383 GIF named to come first, in the middle or last in name order.  Each row, in a process
// of its own, measures when the 30 photos are all shown and when the album is complete, beside
// the baseline measured in the same run: the 30 photos alone.  A picture that takes long to read
// should hold up no other: the photos show in about the time they take alone (ratio about 1),
// whatever the slow picture's place.
//
//   bench_albumfill [rounds]         (default 3; seconds are the median of the rounds)
//   bench_albumfill --against PROGRAM [rounds]   the same rows beside another build of this
//                                    benchmark (an earlier commit's), run first in the same run
//   bench_albumfill --write FOLDER   only writes the pictures there (the 30 photos and the slow
//                                    picture under its three names)

#include "ImageFixtures.h"
#include "KpAlbumFiles.h"
#include "KpBenchSupport.h"
#include "KpImageSettings.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const int kPhotos = 30;

bool writeFolder(const QString& folder)
{
    QDir().mkpath(folder);
    // Noise compresses as a photo does.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(100 + x % 97 + int(random.bounded(30)), 80 + y % 89, int(random.bounded(255)));
    }
    const QByteArray gif = ImageFixtures::flatGif(16383, 16383);
    const QDir dir(folder);
    for (int i = 0; i < kPhotos; ++i) {
        if (!photo.save(dir.filePath(QStringLiteral("m_photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), "JPEG", 90))
            return false;
    }
    for (const char* name : { "a_slow.gif", "m_photo14b.gif", "z_slow.gif" }) {
        QFile file(dir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size())
            return false;
    }
    return true;
}

// The paths of the row: the 30 photos and the slow picture (if any), in name order.
QStringList rowPaths(const QString& folder, const QString& slow)
{
    const QDir dir(folder);
    QStringList names = dir.entryList({ QStringLiteral("m_photo??.jpg") }, QDir::Files, QDir::Name);
    if (!slow.isEmpty())
        names << slow;
    names.sort();
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

struct Times
{
    double photos = -1;   // seconds until the 30 photos are shown
    double complete = -1; // seconds until the album is complete
};

// Fills an album with the paths; when the photos show and when it is complete.
Times fill(const QStringList& paths)
{
    KpAlbumFiles album;
    Times times;
    QElapsedTimer timer;
    QEventLoop loop;
    auto photosShown = [&album] {
        int photos = 0;
        for (int row = 0; row < album.rowCount(); ++row)
            photos += album.data(album.index(row, 0), KpAlbumAbstract::SourcePathRole).toString().endsWith(QLatin1String(".jpg"));
        return photos;
    };
    QObject::connect(&album, &QAbstractItemModel::rowsInserted, &loop, [&] {
        if (times.photos < 0 && photosShown() == kPhotos)
            times.photos = timer.nsecsElapsed() / 1e9;
    });
    QObject::connect(&album, &KpAlbumAbstract::finished, &loop, [&] {
        times.complete = timer.nsecsElapsed() / 1e9;
        loop.quit();
    });
    timer.start();
    album.addImages(paths);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    if (album.rowCount() != paths.size())
        times.complete = -1;
    return times;
}

// One row in a process of its own: the medians of the rounds, each round in a fresh store.
Times measure(const QString& folder, const QString& slow, int rounds)
{
    int fds[2];
    Times result;
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::vector<double> photos, complete;
        for (int r = 0; r < rounds; ++r) {
            QTemporaryDir store;
            KpImageSettings::setStoreRoot(store.path());
            const Times t = fill(rowPaths(folder, slow));
            photos.push_back(t.photos);
            complete.push_back(t.complete);
        }
        std::sort(photos.begin(), photos.end());
        std::sort(complete.begin(), complete.end());
        const Times t{ photos[photos.size() / 2], complete[complete.size() / 2] };
        const ssize_t written = write(fds[1], &t, sizeof(t));
        _exit(written == ssize_t(sizeof(t)) ? 0 : 1);
    }
    close(fds[1]);
    if (pid > 0) {
        if (read(fds[0], &result, sizeof(result)) != ssize_t(sizeof(result)))
            result = Times();
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return result;
}

struct Row
{
    const char* caption;
    const char* slow;
};
const Row kRows[] = {
    { "30 photos alone (baseline)", "" },
    { "slow GIF first (a_slow.gif)", "a_slow.gif" },
    { "slow GIF in the middle", "m_photo14b.gif" },
    { "slow GIF last (z_slow.gif)", "z_slow.gif" },
};

// Prints "caption|photos|complete" per row (read back by --against).
std::map<QString, Times> runRows(const QString& folder, int rounds, bool machine)
{
    std::map<QString, Times> all;
    for (const Row& row : kRows) {
        const Times t = measure(folder, QLatin1String(row.slow), rounds);
        all[QLatin1String(row.caption)] = t;
        if (machine)
            std::printf("%s|%.4f|%.4f\n", row.caption, t.photos, t.complete);
    }
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int writeAt = int(args.indexOf(QStringLiteral("--write")));
    if (writeAt > 0 && writeAt + 1 < args.size())
        return writeFolder(args.at(writeAt + 1)) ? 0 : 1;
    const int againstAt = int(args.indexOf(QStringLiteral("--against")));
    const int machineAt = int(args.indexOf(QStringLiteral("--rows")));
    int rounds = 3;
    if (againstAt > 0 && againstAt + 2 < args.size())
        rounds = qMax(1, args.at(againstAt + 2).toInt());
    else if (machineAt > 0 && machineAt + 2 < args.size())
        rounds = qMax(1, args.at(machineAt + 2).toInt());
    else if (againstAt < 0 && machineAt < 0 && args.size() > 1)
        rounds = qMax(1, args.at(1).toInt());
    if (machineAt > 0 && machineAt + 1 < args.size()) {
        runRows(args.at(machineAt + 1), rounds, true);
        return 0;
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    std::printf("writing the folder ...\n");
    std::fflush(stdout);
    if (!writeFolder(folder)) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(folder));
        return 2;
    }
    std::map<QString, Times> other;
    if (againstAt > 0 && againstAt + 1 < args.size()) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(args.at(againstAt + 1), { QStringLiteral("--rows"), folder, QString::number(rounds) });
        if (!process.waitForFinished(-1)) {
            std::fprintf(stderr, "%s did not run\n", qPrintable(args.at(againstAt + 1)));
            return 2;
        }
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split('|');
            if (parts.size() == 3)
                other[QString::fromLatin1(parts.at(0))] = Times{ parts.at(1).toDouble(), parts.at(2).toDouble() };
        }
    }
    const std::map<QString, Times> mine = runRows(folder, rounds, false);
    const double alone = mine.at(QLatin1String(kRows[0].caption)).complete;
    const double otherAlone = other.count(QLatin1String(kRows[0].caption)) ? other.at(QLatin1String(kRows[0].caption)).complete : -1;
    std::printf("\n%-30s | %-36s | %s\n", "folder of 30 photos and", "this build: photos shown, complete",
                other.empty() ? "" : "other build: photos shown, complete");
    std::printf("%-30s | %8s %8s %-18s | %8s %8s %s\n", "", "seconds", "seconds", "ratio photos/alone",
                other.empty() ? "" : "seconds", other.empty() ? "" : "seconds", other.empty() ? "" : "ratio photos/alone");
    bool within = true;
    for (const Row& row : kRows) {
        const Times t = mine.at(QLatin1String(row.caption));
        const double ratio = t.photos / qMax(alone, 1e-9);
        within = within && t.photos > 0 && t.complete > 0 && ratio < 1.5;
        QString theirs;
        const auto found = other.find(QLatin1String(row.caption));
        if (found != other.end())
            theirs = QStringLiteral("%1 %2 %3").arg(found->second.photos, 8, 'f', 3).arg(found->second.complete, 8, 'f', 3)
                         .arg(found->second.photos / qMax(otherAlone, 1e-9), 0, 'f', 2);
        std::printf("%-30s | %8.3f %8.3f %-18s | %s\n", row.caption, t.photos, t.complete,
                    qPrintable(QString::number(ratio, 'f', 2)), qPrintable(theirs));
        std::fflush(stdout);
    }
    std::printf("(seconds: median of %d, each row in a process of its own; photos shown: all 30 photos are rows "
                "of the album; complete: the album's add has finished)\n", rounds);
    std::printf("the photos show while the slow picture is read (ratio below 1.5): %s\n", within ? "yes" : "NO");
    return within ? 0 : 2;
}
