#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QProcess>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QVersionNumber>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <sstream>
#include <string>

#include "KpLumoraInterface.h"
#include "KpLumoraLauncher.h"
#include "KpStartupHeap.h"
#include "KpVolumeMonitor.h"

namespace {

struct FatalRecord
{
    int boxes = 0;
    QString title;
    QString text;
    int status = -1;
};

struct Mapping
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::string name;
    std::string flags;
    unsigned long long sizeKB = 0;
    unsigned long long residentKB = 0;
};

// Mappings with their names and flags from the kernel's smaps listing of a process.
QList<Mapping> mappingsOf(std::istream& smaps)
{
    QList<Mapping> list;
    std::string line;
    while (std::getline(smaps, line)) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (!list.isEmpty())
                list.last().flags = line.substr(8) + ' ';
            continue;
        }
        if (!list.isEmpty() && line.rfind("Size:", 0) == 0)
            list.last().sizeKB = std::stoull(line.substr(5));
        if (!list.isEmpty() && line.rfind("Rss:", 0) == 0)
            list.last().residentKB = std::stoull(line.substr(4));
        // "begin-end perms offset device inode [name]"; the other lines are "Key: value".
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        if (!(fields >> range >> perms >> offset >> device >> inode) || range.back() == ':')
            continue;
        const std::size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        Mapping m;
        m.begin = std::stoull(range.substr(0, dash), nullptr, 16);
        m.end = std::stoull(range.substr(dash + 1), nullptr, 16);
        std::getline(fields >> std::ws, m.name);
        list.append(m);
    }
    return list;
}

const Mapping* mappingOf(const QList<Mapping>& list, std::uintptr_t address)
{
    for (const Mapping& m : list)
        if (m.begin <= address && address < m.end)
            return &m;
    return nullptr;
}

QObject* asObject(KpLumoraInterface* host)
{
    return host ? dynamic_cast<QObject*>(host) : nullptr;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void search_data();
    void search();
    void hostExitCodeIsPassedOn();
    void holderIsKeptOnceLoaded();
    void missingFolderShowsTheBox();
    void unsupportedSystemIsRefused();
    void scriptedRunLogsTheFatalBox_data();
    void scriptedRunLogsTheFatalBox();
    void volumeEventsReachTheHostOncePerEvent();
    void realHostLibraryLoadsThroughTheInterfaceId();
    void startupHeapIsAdvisedForHugePages();
    void callsWaitForOnDemandLibrariesUntilTheyAreLoaded();

private:
    // Copies test plug-ins into a fresh folder under the given names.
    QString makePluginFolder(const QStringList& sourceAndTarget);
    void recordFatals();

    QTemporaryDir* m_dir = nullptr;
    FatalRecord m_fatal;
    int m_folderCount = 0;
};

void TestLauncher::init()
{
    m_fatal = FatalRecord();
    m_dir = new QTemporaryDir();
    QVERIFY(m_dir->isValid());
}

void TestLauncher::cleanup()
{
    qunsetenv("KP_SCRIPTED_RUN");
    KpLumoraLauncher::setPluginFolder(QString());
    KpLumoraLauncher::setOsSupportedQuery({});
    KpLumoraLauncher::setBoxFunction({});
    KpLumoraLauncher::setTerminateFunction({});
    delete m_dir;
    m_dir = nullptr;
}

void TestLauncher::recordFatals()
{
    KpLumoraLauncher::setBoxFunction([this](const QString& title, const QString& text) {
        m_fatal.boxes++;
        m_fatal.title = title;
        m_fatal.text = text;
    });
    KpLumoraLauncher::setTerminateFunction([this](int status) { m_fatal.status = status; });
}

QString TestLauncher::makePluginFolder(const QStringList& sourceAndTarget)
{
    const QString folder = m_dir->filePath(QStringLiteral("Plugins%1/main").arg(m_folderCount++));
    QDir().mkpath(folder);
    for (const QString& pair : sourceAndTarget) {
        const QString source = pair.section(QLatin1Char(':'), 0, 0);
        const QString target = folder + QLatin1Char('/') + pair.section(QLatin1Char(':'), 1);
        if (source == QLatin1String("garbage")) {
            QFile file(target);
            if (file.open(QIODevice::WriteOnly))
                file.write("\x7f" "ELF but not really a library");
            continue;
        }
        QString name;
        if (source == QLatin1String("A"))
            name = QStringLiteral(KP_TEST_HOST_A);
        else if (source == QLatin1String("B"))
            name = QStringLiteral(KP_TEST_HOST_B);
        else
            name = QStringLiteral(KP_TEST_OTHER_HOST);
        if (!QFile::copy(QStringLiteral(KP_TEST_PLUGIN_DIR "/") + name, target))
            qWarning() << "cannot copy test plug-in" << name;
    }
    return folder;
}

void TestLauncher::search_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expectedTag"); // empty: no host found

    QTest::newRow("right id") << QStringList{"A:libKpLumora.so"} << "A";
    QTest::newRow("wrong id") << QStringList{"other:libKpLumora.so"} << "";
    QTest::newRow("no plug-in at all") << QStringList{"garbage:libKpLumora.so"} << "";
    QTest::newRow("file that is no plug-in, then a host")
        << QStringList{"garbage:a_broken.so", "B:b_host.so"} << "B";
    QTest::newRow("wrong id, then a host")
        << QStringList{"other:a_older.so", "A:b_host.so"} << "A";
    QTest::newRow("two candidates: first by name wins")
        << QStringList{"B:libKpLumora_2.so", "A:libKpLumora_1.so"} << "A";
    QTest::newRow("two candidates, other order")
        << QStringList{"A:z_host.so", "B:m_host.so"} << "B";
}

void TestLauncher::search()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expectedTag);
    recordFatals();
    KpLumoraLauncher::setPluginFolder(makePluginFolder(files));

    KpLumoraInterface* holder = nullptr;
    KpLumoraInterface* host = KpLumoraLauncher::lumoraInterface(&holder);

    if (expectedTag.isEmpty()) {
        QVERIFY(!host);
        QVERIFY(!holder);
        QCOMPARE(m_fatal.boxes, 1);
        QCOMPARE(m_fatal.title, KpLumoraLauncher::noHostTitle());
        QCOMPARE(m_fatal.status, int(KpLumoraLauncher::ExitNoHost));
        QVERIFY(m_fatal.status != 0);
    } else {
        QVERIFY(host);
        QCOMPARE(holder, host);
        QCOMPARE(asObject(host)->property("tag").toString(), expectedTag);
        // The host was handed its own root instance.
        QVERIFY(asObject(host)->property("referenced").toBool());
        QCOMPARE(m_fatal.boxes, 0);
    }
}

void TestLauncher::hostExitCodeIsPassedOn()
{
    recordFatals();
    KpLumoraLauncher::setPluginFolder(makePluginFolder({"A:libKpLumora.so"}));
    KpLumoraInterface* holder = nullptr;
    char arg0[] = "launcher";
    char* argv[] = {arg0, nullptr};
    QCOMPARE(runHostInterface(&holder, 1, argv), 42);

    // Without a host the launcher's own failure is not reported as success.
    KpLumoraLauncher::setPluginFolder(makePluginFolder({}));
    KpLumoraInterface* empty = nullptr;
    QCOMPARE(runHostInterface(&empty, 1, argv), int(KpLumoraLauncher::ExitNoHost));
}

void TestLauncher::holderIsKeptOnceLoaded()
{
    recordFatals();
    KpLumoraLauncher::setPluginFolder(makePluginFolder({"A:libKpLumora.so"}));
    KpLumoraInterface* holder = nullptr;
    KpLumoraInterface* first = KpLumoraLauncher::lumoraInterface(&holder);
    QVERIFY(first);
    // Even with the folder gone the held interface is answered without a new search.
    KpLumoraLauncher::setPluginFolder(m_dir->filePath(QStringLiteral("nowhere")));
    QCOMPARE(KpLumoraLauncher::lumoraInterface(&holder), first);
    QCOMPARE(m_fatal.boxes, 0);
}

void TestLauncher::missingFolderShowsTheBox()
{
    // The real box, closed by a timer as a user would.
    int terminated = -1;
    KpLumoraLauncher::setTerminateFunction([&](int status) { terminated = status; });
    KpLumoraLauncher::setPluginFolder(m_dir->filePath(QStringLiteral("no/such/Plugins/main")));

    QString title;
    QString text;
    bool critical = false;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        critical = box->icon() == QMessageBox::Critical;
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();

    KpLumoraInterface* holder = nullptr;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "KpLumoraLauncher::lumoraInterface --- FATAL: No KpLumora plugin "
                             "found here: .*no/such/Plugins/main\\.")));
    QVERIFY(!KpLumoraLauncher::lumoraInterface(&holder));
    closer.stop();

    QCOMPARE(title, QStringLiteral("Program launch not possbile / Programmstart nicht möglich"));
    QVERIFY(text.startsWith(QStringLiteral("<qt><p>Program launch not possbile.")));
    QVERIFY(text.contains(QStringLiteral("Programmstart nicht möglich. Bitte neuinstallieren")));
    QVERIFY(critical);
    QCOMPARE(terminated, int(KpLumoraLauncher::ExitNoHost));
}

void TestLauncher::unsupportedSystemIsRefused()
{
    recordFatals();
    KpLumoraLauncher::setOsSupportedQuery([] { return false; });
    KpLumoraLauncher::setPluginFolder(makePluginFolder({"A:libKpLumora.so"}));
    KpLumoraInterface* holder = nullptr;
    QTest::ignoreMessage(QtWarningMsg, "MacOSX: os too old");
    QVERIFY(!KpLumoraLauncher::lumoraInterface(&holder));
    QCOMPARE(m_fatal.boxes, 1);
    QCOMPARE(m_fatal.title, QStringLiteral("Unsupported OS version / Nicht unterstützte OS Version"));
    QVERIFY(m_fatal.text.contains(
        QStringLiteral("</nopr></p>                                <p><nobr>")));
    QCOMPARE(m_fatal.status, int(KpLumoraLauncher::ExitUnsupportedSystem));
    QVERIFY(!holder);
}

void TestLauncher::scriptedRunLogsTheFatalBox_data()
{
    QTest::addColumn<bool>("systemSupported");
    QTest::addColumn<QString>("title");

    QTest::newRow("plug-in that cannot be loaded")
        << true << "Program launch not possbile / Programmstart nicht möglich";
    QTest::newRow("unsupported system")
        << false << "Unsupported OS version / Nicht unterstützte OS Version";
}

// In a scripted run nobody could answer the launcher's box: its text goes to the log and the
// run ends with status 1 at once.
void TestLauncher::scriptedRunLogsTheFatalBox()
{
    QFETCH(bool, systemSupported);
    QFETCH(QString, title);
    qputenv("KP_SCRIPTED_RUN", "1");
    int terminated = -1;
    KpLumoraLauncher::setTerminateFunction([&](int status) { terminated = status; });
    KpLumoraLauncher::setOsSupportedQuery([systemSupported] { return systemSupported; });
    KpLumoraLauncher::setPluginFolder(makePluginFolder({"garbage:libKpLumora.so"}));

    // A box that shows is noted and closed, so that the test does not wait for it.
    int boxes = 0;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start();
    if (systemSupported)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("--- FATAL: No KpLumora plugin")));
    else
        QTest::ignoreMessage(QtWarningMsg, "MacOSX: os too old");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^KpLumoraLauncher --- FATAL \\(scripted run\\): ")
                                            + QRegularExpression::escape(title)));
    KpLumoraInterface* holder = nullptr;
    QVERIFY(!KpLumoraLauncher::lumoraInterface(&holder));
    closer.stop();
    qunsetenv("KP_SCRIPTED_RUN");

    QCOMPARE(boxes, 0);
    QCOMPARE(terminated, 1);
}

void TestLauncher::volumeEventsReachTheHostOncePerEvent()
{
    recordFatals();
    KpLumoraLauncher::setPluginFolder(makePluginFolder({"A:libKpLumora.so"}));
    KpLumoraInterface* holder = nullptr;
    QObject* host = asObject(KpLumoraLauncher::lumoraInterface(&holder));
    QVERIFY(host);

    const QString mounts = m_dir->filePath(QStringLiteral("mounts"));
    auto writeTable = [&](const QStringList& lines) {
        QFile file(mounts);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    };
    const QString root = QStringLiteral("/dev/sda1 / ext4 rw,relatime 0 0");
    const QString stick = QStringLiteral("/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0");
    const QString card = QStringLiteral("/dev/sdc1 /media/user/CARD vfat rw 0 0");
    writeTable({root});

    KpVolumeMonitor monitor(mounts, nullptr, 0);
    QStringList mounted;
    int results = 0;
    connect(&monitor, &KpVolumeMonitor::volumeMounted, this,
            [&](const QString& point) { mounted << point; });
    connect(&monitor, &KpVolumeMonitor::volumeChanged, this,
            [&] { results += volumeEventHandler(&holder) == -9874 ? 1 : 0; });

    QCOMPARE(monitor.checkNow(), 0);
    QCOMPARE(host->property("volumeChanges").toInt(), 0);

    writeTable({root, stick});
    QCOMPARE(monitor.checkNow(), 1);
    QCOMPARE(host->property("volumeChanges").toInt(), 1);
    QCOMPARE(mounted, QStringList{QStringLiteral("/media/user/USB STICK")});

    writeTable({root, stick, card, card}); // a second mount of the same device counts too
    QCOMPARE(monitor.checkNow(), 2);
    QCOMPARE(host->property("volumeChanges").toInt(), 3);

    writeTable({root});
    QCOMPARE(monitor.checkNow(), 3);
    QCOMPARE(host->property("volumeChanges").toInt(), 6);

    QCOMPARE(monitor.checkNow(), 0);
    QCOMPARE(host->property("volumeChanges").toInt(), 6);
    // Every event was passed on to the system as not handled.
    QCOMPARE(results, 6);

    // The kernel's table reads completely although it reports no size.
    KpVolumeMonitor real;
    QVERIFY(real.mountPoints().contains(QStringLiteral("/")));
    QCOMPARE(real.checkNow(), 0);
}

void TestLauncher::realHostLibraryLoadsThroughTheInterfaceId()
{
    const QString folder = QStringLiteral(KP_APP_DIR "/Plugins/main");
    QVERIFY2(QFileInfo(folder + QStringLiteral("/libKpLumora.so")).exists(),
             "libKpLumora.so has not been built");
    recordFatals();
    KpLumoraLauncher::setPluginFolder(folder);

    KpLumoraInterface* holder = nullptr;
    KpLumoraInterface* host = KpLumoraLauncher::lumoraInterface(&holder);
    QVERIFY(host);
    QObject* root = asObject(host);
    QVERIFY(root->inherits("KpLumoraFacade"));
    QCOMPARE(qobject_cast<KpLumoraInterface*>(root), host);
    // The root facade accepts itself as the registered instance, and only a facade.
    QVERIFY(host->setInterfaceReference(root));
    QObject stranger;
    QTest::ignoreMessage(QtWarningMsg, "KpLumoraFacade::setInterfaceReference WARNING Did not "
                                       "succeed.");
    QVERIFY(!host->setInterfaceReference(&stranger));
    QCOMPARE(m_fatal.boxes, 0);

    // The plug-in's metadata carries the same id as the interface header.
    QPluginLoader loader(folder + QStringLiteral("/libKpLumora.so"));
    QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral(KpLumoraInterface_iid));
    QVERIFY(QString::fromLatin1(KpLumoraInterface_iid).endsWith(
        QLatin1String("KpLumoraInterface/4.9.0")));
}

void TestLauncher::startupHeapIsAdvisedForHugePages()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("The sanitizer's allocator has a heap of its own.");
#endif
    // A fresh process: the allocator's settings of this one have long been shaped by the tests.
    QProcess probe;
    probe.start(QStringLiteral(KP_STARTUP_HEAP_PROBE), QStringList());
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    std::istringstream output(probe.readAllStandardOutput().toStdString());
    unsigned long long begin = 0, end = 0;
    QList<unsigned long long> pictures(12);
    output >> std::hex >> begin >> end;
    for (unsigned long long& picture : pictures)
        output >> picture;
    const QList<Mapping> maps = mappingsOf(output);
    QVERIFY(!maps.isEmpty());

    if (begin >= end && !QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage")))
        QSKIP("This kernel has no transparent huge pages.");
    // Whole 2 MB blocks of the 8 MB step the heap grew by: at least three of them.
    const unsigned long long twoMB = 2ull << 20;
    QVERIFY(begin < end);
    QCOMPARE(begin % twoMB, 0ull);
    QCOMPARE(end % twoMB, 0ull);
    QVERIFY2(end - begin >= 3 * twoMB, qPrintable(QString::number(end - begin)));

    // The range is part of the heap and advised ("hg" among its flags).
    const Mapping* first = mappingOf(maps, begin);
    const Mapping* last = mappingOf(maps, end - 1);
    QVERIFY(first && last);
    QCOMPARE(QString::fromStdString(first->name), QStringLiteral("[heap]"));
    QCOMPARE(QString::fromStdString(last->name), QStringLiteral("[heap]"));
    QVERIFY2(first->flags.find(" hg ") != std::string::npos, first->flags.c_str());
    QVERIFY2(last->flags.find(" hg ") != std::string::npos, last->flags.c_str());
    // The heap below the advised range is mapped in as a whole, not page by page when touched
    // (unless the heap happened to end on a 2 MB boundary, and there is nothing below).
    // Kernels before 5.14 do not know that advice.
    const QVersionNumber kernel = QVersionNumber::fromString(QSysInfo::kernelVersion());
    const Mapping* below = mappingOf(maps, begin - 1);
    if (kernel >= QVersionNumber(5, 14) && below && below->name == "[heap]")
        QCOMPARE(below->residentKB, below->sizeKB);

    // Pictures of 1 MB do not get mappings of their own (the C library's default from 128 KB
    // up), also once they fill the heap's first step: they lie in the heap.
    for (unsigned long long picture : pictures) {
        const Mapping* home = mappingOf(maps, picture);
        QVERIFY(home);
        QCOMPARE(QString::fromStdString(home->name), QStringLiteral("[heap]"));
    }

    // Once per process: here the first call sets this process up, the second does nothing.
    KpStartupHeap::prepare();
    QVERIFY(KpStartupHeap::prepare().isEmpty());
}

void TestLauncher::callsWaitForOnDemandLibrariesUntilTheyAreLoaded()
{
    // A fresh process that links neither library, as the host plug-in at start (the proxy of
    // the user settings waits for Qt Network this way, also when a product plug-in or the theme
    // page's web view brings it along).
    QProcess probe;
    probe.start(QStringLiteral(KP_ONDEMAND_PROBE), QStringList());
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    const QStringList lines =
        QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected = {
        QStringLiteral("start network=0 printing=0 calls="),
        QStringLiteral("waiting network=0 printing=0 calls="),
        QStringLiteral("ensured network=1 printing=0 calls=first,second"),
        QStringLiteral("later network=1 printing=0 calls=first,second,third"),
        QStringLiteral("brought network=1 printing=1 calls=first,second,third"),
        QStringLiteral("noticed network=1 printing=1 calls=first,second,third,printing"),
    };
    QCOMPARE(lines, expected);
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
