#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "KpLumoraInterface.h"
#include "KpLumoraLauncher.h"
#include "KpVolumeMonitor.h"

namespace {

struct FatalRecord
{
    int boxes = 0;
    QString title;
    QString text;
    int status = -1;
};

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
    void volumeEventsReachTheHostOncePerEvent();
    void realHostLibraryLoadsThroughTheInterfaceId();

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

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
