// The disc burner: the registry, the tool command lines and their answers, image builds and
// burns against the scripted fake tool, the burn thread, the eject loop, and one image built by
// the real image builder and read back.
#include <QtTest/QtTest>

#include "KpCDBurnThread.h"
#include "KpCDBurner.h"
#include "KpCDBurnerFake.h"
#include "KpCDBurnerMacHdiutil.h"
#include "KpClock.h"
#include "KpDiscTools.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace {

// KP_FAKE_DISC_TOOL must expand to a string literal, since QStringLiteral takes nothing else. The
// one program plays sizer, builder and writer, and init() installs it for all three.
const QString fakeTool = QStringLiteral(KP_FAKE_DISC_TOOL);

// Takes the first argument of each recorded emission, oldest first, so it fits only signals that
// carry at least one argument.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

// The arguments of every call the fake tool logged.
QList<QStringList> loggedCalls(const QString& log)
{
    QList<QStringList> result;
    QStringList current;
    // The log holds one argument per line and a line "--" after each call, so "-s", "-k", "/x",
    // "--" becomes one list of three. Splitting at line ends alone keeps an argument with blanks
    // whole. Empty lines are skipped, and arguments with no closing "--" are not returned.
    for (const QString& line : KpTestSupport::readText(log).split(QLatin1Char('\n'))) {
        if (line == QLatin1String("--")) {
            result << current;
            current.clear();
        } else if (!line.isEmpty()) {
            current << line;
        }
    }
    return result;
}

// The scripts travel in the environment, which a child process inherits when it starts, so they
// must be set before the build or burn they are meant for.
void setScripts(const QByteArray& du, const QByteArray& build, const QByteArray& burn)
{
    auto set = [](const char* name, const QByteArray& value) {
        // Null and empty differ here: QByteArray() removes the variable, so a script from an
        // earlier test cannot linger, while an empty but non-null array would set it to an empty
        // value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("KP_FAKE_DU", du);
    set("KP_FAKE_BUILD", build);
    set("KP_FAKE_BURN", burn);
}

} // namespace

// QtTest runs the private slots in the order of their declaration, with init() before each test
// and each data row. Tool programs, limits, drive finder, clock and environment are process-wide,
// so a test that changes one relies on init() to set it again, or has to restore it itself.
class TestDiscBurner : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and deleted with its contents when the test object goes. Files of one
    // test are still there for the next, which is why the tests use image names of their own.
    QTemporaryDir myDir;
    QString myLog;

    // A folder with a blank in its path below a folder whose name begins with "-".
    QString orderFolder()
    {
        const QString folder = myDir.filePath(QStringLiteral("-home/Anna Maier/CD_2026-12-13"));
        QDir().mkpath(folder);
        KpTestSupport::writeFile(folder + QStringLiteral("/varn_ord.xml"), "<order/>");
        return folder;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(myDir.isValid());
        KpTR::setSourceLanguage(QStringLiteral("en"));
        // Waits that go through KpClock last about a millisecond here, whatever length was asked
        // for. The fake tool's own sleeps are real time and are not shortened by this.
        KpClock::setSleeper([](int) { QThread::msleep(1); });
        myLog = myDir.filePath(QStringLiteral("tool.log"));
        qputenv("KP_FAKE_LOG", myLog.toLocal8Bit());
    }
    void init()
    {
        // Without this, loggedCalls() would also return the calls of earlier tests.
        QFile::remove(myLog);
        setScripts(QByteArray(), QByteArray(), QByteArray());
        KpDiscTools::setImageBuilderProgram(fakeTool);
        KpDiscTools::setFolderSizerProgram(fakeTool);
        KpDiscTools::setWriterProgram(fakeTool);
        // Short limits keep the failure tests quick. The fake scripts are timed against them: 150
        // ms of sleep spans several polls of 20 ms, while 700 ms and 20000 ms both exceed the 400
        // ms of silenceMs.
        KpDiscTools::Limits limits;
        limits.pollMs = 20;
        limits.pollSleepMs = 0;
        limits.silenceMs = 400;
        limits.terminateGraceMs = 0;
        KpDiscTools::setLimits(limits);
        // A fixed answer makes the tests independent of the drives in the machine that runs them.
        KpDiscTools::setDriveFinder([] { return QStringLiteral("/dev/sr0"); });
    }
    void cleanupTestCase()
    {
        KpDiscTools::setImageBuilderProgram(QString());
        KpDiscTools::setFolderSizerProgram(QString());
        KpDiscTools::setWriterProgram(QString());
        KpDiscTools::setDriveFinder({});
        KpDiscTools::resetLimits();
        KpClock::setSleeper({});
    }

    void registryFindsByNameAndExternalName()
    {
        const QStringList before = KpCDBurner::list();
        const QString external = QStringLiteral("CD writer of this computer (written with xorriso)");
        QCOMPARE(before, QStringList{external});
        QCOMPARE(KpCDBurner::burner(QStringLiteral("hdiutil")), KpCDBurner::burner(external));
        // Needed beside the comparison above, which would also hold if both lookups returned null.
        QVERIFY(KpCDBurner::burner(QStringLiteral("hdiutil")));
        QVERIFY(!KpCDBurner::burner(QString()));
        {
            // The fake enters the registry by being constructed and leaves it at the end of this
            // block, so the list is checked both during and after its life.
            KpCDBurnerFake fake;
            QCOMPARE(KpCDBurner::list(), QStringList({external, QStringLiteral("Test writer")}));
            QCOMPARE(KpCDBurner::burner(QStringLiteral("fake")), &fake);
        }
        // A destroyed burner leaves the registry.
        QCOMPARE(KpCDBurner::list(), before);
    }

    void commandLinesAreArgumentLists()
    {
        // An empty program name brings back the built-in choice for builder and writer. The sizer
        // keeps the fake from init(), as the check on its program shows.
        KpDiscTools::setImageBuilderProgram(QString());
        KpDiscTools::setWriterProgram(QString());
        // The blank and the "-rf" would break a command line that is joined and split again. Here
        // each path has to come back as one unchanged list element.
        const QString folder = QStringLiteral("/home/Anna Maier/-rf dir");
        const QString image = QStringLiteral("/home/Anna Maier/Desktop/pictureorder.dmg");
        const KpDiscTools::Tool build = KpDiscTools::imageBuilder(QStringLiteral("Picture order"), image, folder);
        QVERIFY(build.program.endsWith(QLatin1String("xorriso")));
        QCOMPARE(build.arguments,
                 QStringList({"-as", "mkisofs", "-rock", "-joliet", "-translation-table", "-quiet",
                              "-volid", "Picture order", "-o", image, folder}));
        const KpDiscTools::Tool burn = KpDiscTools::writer(QStringLiteral("/dev/sr0"), image);
        QCOMPARE(burn.arguments, QStringList({"-as", "cdrecord", "-v", "-eject", "dev=/dev/sr0", image}));
        QCOMPARE(KpDiscTools::folderSizer(folder).arguments, QStringList({"-s", "-k", folder}));
        QCOMPARE(KpDiscTools::folderSizer(folder).program, fakeTool); // set in init()
        QCOMPARE(KpDiscTools::driveLister().arguments, QStringList{"-devices"});
    }

    void progressLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("carries");
        // Compared only where carries is true; the 0 in the other rows has no meaning.
        QTest::addColumn<int>("percent");
        QTest::newRow("fraction truncated") << "PERCENT:42.7" << true << 42;
        // The value is not clamped to 0..100, so receivers of the percent have to cope with -1.
        QTest::newRow("negative passed on") << "PERCENT:-1.000000" << true << -1;
        QTest::newRow("letters") << "PERCENT:abc" << false << 0;
        QTest::newRow("other line") << "Burning image" << false << 0;
        QTest::newRow("lower case") << "percent:12" << false << 0;
        // 150 of 600 MB is 150 * 100 / 600 = 25. The fifo and buf percentages in the same line
        // must not be picked up instead.
        QTest::newRow("writer MB") << "Track 01:  150 of  600 MB written (fifo 100%) [buf  99%]" << true << 25;
        // A total of zero counts as no progress at all, which also keeps the division from being
        // reached.
        QTest::newRow("writer zero total") << "0 of 0 MB written" << false << 0;
    }
    void progressLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, carries);
        QFETCH(int, percent);
        int value = 0;
        QCOMPARE(KpDiscTools::percentOfLine(line, &value), carries);
        if (carries)
            QCOMPARE(value, percent);
    }

    void toolAnswers()
    {
        // The second argument counts units of 1000 bytes: 512000 of 1000000 bytes is 51.2, cut to
        // 51. An image larger than its folder gives more than 100, as the next line shows, and a
        // folder size of 0 gives 0 instead of a division by zero.
        QCOMPARE(KpDiscTools::imagePercent(512000, 1000), 51);
        QCOMPARE(KpDiscTools::imagePercent(1200000, 1000), 120);
        QCOMPARE(KpDiscTools::imagePercent(10, 0), 0);
        QCOMPARE(KpDiscTools::folderSizeOfOutput("1000\t/home/x\n"), qint64(1000));
        QCOMPARE(KpDiscTools::folderSizeOfOutput("du: cannot access\n"), qint64(0));
        // With several drives listed the first one wins, and its path comes back without the
        // quotes.
        QCOMPARE(KpDiscTools::driveOfDeviceList(
                     "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'\n"
                     "1  -dev '/dev/sr1' rwrw-- :  'X' 'Y'\n"),
                 QStringLiteral("/dev/sr0"));
        QCOMPARE(KpDiscTools::driveOfDeviceList("xorriso : SORRY : No drives found\n"), QString());
    }

    void buildReportsProgressAndLinksTheImage()
    {
        // The sleeps hold the file at each size long enough for the polling to see it. Against a
        // folder size of 1000, 512000 bytes make 51 percent.
        setScripts("print:1000", "write:256000|sleep:150|write:512000|sleep:150", QByteArray());
        const QString folder = orderFolder();
        // The image lies beside the order folder, not in it, so it cannot become part of what is
        // measured and packed.
        const QString image = QFileInfo(folder).absolutePath() + QStringLiteral("/picture order.dmg");
        KpCDBurnerMacHdiutil burner;
        QSignalSpy begin(&burner, &KpCDBurner::iso_begin);
        QSignalSpy percent(&burner, &KpCDBurner::iso_writePercent);
        QSignalSpy end(&burner, &KpCDBurner::iso_end);
        QVERIFY(burner.buildIsoImage(folder, image));
        QCOMPARE(begin.count(), 1);
        QCOMPARE(end.count(), 1);
        // Only the presence of 51 is checked, because how many percent signals arrive depends on
        // the timing of the polls.
        QVERIFY2(ints(percent).contains(51), qPrintable(QString::number(ints(percent).size())));
        QCOMPARE(burner.imagePath(), image);
        // The image holds a customer's order, so neither the group nor others may read it, and
        // others may not write it. One of these three bits being set is enough to fail the check.
        QVERIFY(!(QFile::permissions(image)
                  & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther)));
        QVERIFY(burner.unitReady());
        QVERIFY(burner.shallIAskForMedium());
        QVERIFY(!burner.shallIShowISOFinalScreen());
        const QList<QStringList> logged = loggedCalls(myLog);
        // Exactly two programs ran, the sizer before the builder, since the folder size is needed
        // to turn the growing file into a percentage.
        QCOMPARE(logged.size(), 2);
        QCOMPARE(logged.at(0), QStringList({"-s", "-k", folder}));
        QCOMPARE(logged.at(1).last(), folder);
        QVERIFY(logged.at(1).contains(image));
    }

    void buildFailures_data()
    {
        QTest::addColumn<QByteArray>("du");
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<bool>("startable");
        QTest::addColumn<int>("ends"); // iso_end signals: none, an image that failed was not written
        QTest::newRow("du prints no number") << QByteArray("print:none") << QByteArray() << true << 0;
        QTest::newRow("du prints zero") << QByteArray("print:0") << QByteArray() << true << 0;
        QTest::newRow("builder crashes") << QByteArray("print:10") << QByteArray("write:100|crash") << true << 0;
        QTest::newRow("builder exits 1") << QByteArray("print:10") << QByteArray("write:100|exit:1") << true << 0;
        // The empty build script plays no part here: buildFailures() points the builder at a path
        // that does not exist, so the start itself fails.
        QTest::newRow("builder missing") << QByteArray("print:10") << QByteArray() << false << 0;
    }
    void buildFailures()
    {
        QFETCH(QByteArray, du);
        QFETCH(QByteArray, build);
        QFETCH(bool, startable);
        QFETCH(int, ends);
        setScripts(du, build, QByteArray());
        if (!startable)
            KpDiscTools::setImageBuilderProgram(myDir.filePath(QStringLiteral("no-such-tool")));
        KpCDBurnerMacHdiutil burner;
        QSignalSpy begin(&burner, &KpCDBurner::iso_begin);
        QSignalSpy end(&burner, &KpCDBurner::iso_end);
        QVERIFY(!burner.buildIsoImage(orderFolder(), myDir.filePath(QStringLiteral("failed.dmg"))));
        // iso_begin comes even when the sizer's answer is unusable, so a receiver cannot count on
        // an iso_end to follow it.
        QCOMPARE(begin.count(), 1);
        QCOMPARE(end.count(), ends);
        // A cut image (the builder wrote part of it) is not left to be taken for the order.
        QVERIFY(!QFileInfo::exists(myDir.filePath(QStringLiteral("failed.dmg"))));
        QVERIFY(burner.imagePath().isEmpty());
        // After a failed build the burner holds no image, and a burn has to be refused.
        QVERIFY(!burner.burnCD(QString(), false));
    }

    void burnReadsProgressAndUsesTheLinkOnce()
    {
        const QString folder = orderFolder();
        // The file name begins with "-", but the writer receives the absolute path, so the
        // argument begins with "/" and cannot be read as an option.
        const QString image = QFileInfo(folder).absolutePath() + QStringLiteral("/-image.dmg");
        // Three of these lines carry progress: 42.7 is cut to 42, -1 is passed on, and 3 of 6 MB
        // gives 50. "abc", "hello" and the empty line must not emit a percent signal.
        setScripts("print:4", QByteArray(),
                   "print:PERCENT:42.7|print:PERCENT:-1.000000|print:PERCENT:abc|print:hello|"
                   "printcr:  3 of 6 MB written|print:|exit:0");
        KpCDBurnerMacHdiutil burner;
        QVERIFY(burner.buildIsoImage(folder, image));
        // Drops the sizer and builder calls of the build, so that the log compared below holds the
        // burn alone.
        QFile::remove(myLog);
        QSignalSpy percent(&burner, &KpCDBurner::progress_writePercent);
        QSignalSpy begin(&burner, &KpCDBurner::progress_begin);
        QSignalSpy start(&burner, &KpCDBurner::progress_startWrite);
        QSignalSpy end(&burner, &KpCDBurner::progress_endWrite);
        // The path given here has no effect: the logged command names the image that
        // buildIsoImage() left in the burner.
        QVERIFY(burner.burnCD(QStringLiteral("ignored"), false));
        QCOMPARE(ints(percent), QList<int>({42, -1, 50}));
        QCOMPARE(begin.count(), 1);
        QCOMPARE(start.count(), 1);
        QCOMPARE(end.count(), 1);
        QCOMPARE(loggedCalls(myLog),
                 QList<QStringList>{QStringList({"-as", "cdrecord", "-v", "-eject", "dev=/dev/sr0", image})});
        // The image was used up: a second burn fails at once.
        QVERIFY(burner.imagePath().isEmpty());
        QVERIFY(!burner.burnCD(image, false));
    }

    void burnFailures_data()
    {
        QTest::addColumn<QByteArray>("burn");
        QTest::addColumn<int>("ends");
        QTest::addColumn<bool>("keepsImage");
        // The writer says nothing for longer than silenceMs, so it is given up before writing
        // counts as begun: no progress_endWrite, and the image stays for another attempt. In the
        // other two rows the writer has already spoken, so the end is signalled and the image is
        // gone.
        QTest::newRow("silent at its start") << QByteArray("sleep:20000") << 0 << true;
        QTest::newRow("exit code 1") << QByteArray("print:PERCENT:10|exit:1") << 1 << false;
        QTest::newRow("crash") << QByteArray("print:PERCENT:10|crash") << 1 << false;
    }
    void burnFailures()
    {
        QFETCH(QByteArray, burn);
        QFETCH(int, ends);
        QFETCH(bool, keepsImage);
        setScripts("print:4", QByteArray(), burn);
        KpCDBurnerMacHdiutil burner;
        const QString image = myDir.filePath(QStringLiteral("burn.dmg"));
        QVERIFY(burner.buildIsoImage(orderFolder(), image));
        QSignalSpy end(&burner, &KpCDBurner::progress_endWrite);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!burner.burnCD(image, false));
        // Well below the 20 seconds of the silent script, so a burner that simply waited for its
        // writer to end would fail here.
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(end.count(), ends);
        QCOMPARE(burner.imagePath().isEmpty(), !keepsImage);
    }

    void talkativeWriterIsAwaitedPastTheSilenceLimit()
    {
        // The pause of 700 ms exceeds the 400 ms of silenceMs, yet the burn must succeed. The
        // limit ends a writer that has not spoken at all; after the first line, a long pause is
        // accepted.
        setScripts("print:4", QByteArray(), "print:working|sleep:700|print:PERCENT:100|exit:0");
        KpCDBurnerMacHdiutil burner;
        const QString image = myDir.filePath(QStringLiteral("slow.dmg"));
        QVERIFY(burner.buildIsoImage(orderFolder(), image));
        QVERIFY(burner.burnCD(image, false));
    }

    void noDriveMeansNoBurn()
    {
        KpDiscTools::setDriveFinder([] { return QString(); });
        setScripts("print:4", QByteArray(), QByteArray());
        KpCDBurnerMacHdiutil burner;
        const QString image = myDir.filePath(QStringLiteral("nodrive.dmg"));
        // Building needs no drive; only the questions about the medium and the burn itself depend
        // on one.
        QVERIFY(burner.buildIsoImage(orderFolder(), image));
        QVERIFY(!burner.unitReady());
        QVERIFY(!burner.shallIAskForMedium());
        QVERIFY(burner.shallIShowISOFinalScreen());
        // The build has logged its own calls. With the log removed, a file that exists after
        // burnCD() could only come from a writer.
        QFile::remove(myLog);
        QVERIFY(!burner.burnCD(image, false));
        QVERIFY(!QFile::exists(myLog)); // no writer was started
    }

    void cleanupStopsARunningBurnFromAnotherThread()
    {
        setScripts("print:4", QByteArray(), "print:PERCENT:1|sleep:20000|exit:0");
        KpCDBurnerMacHdiutil burner;
        const QString image = myDir.filePath(QStringLiteral("stopped.dmg"));
        QVERIFY(burner.buildIsoImage(orderFolder(), image));
        KpCDBurnThread thread(&burner);
        thread.setBurnParameters(image, false);
        QSignalSpy percent(&burner, &KpCDBurner::progress_writePercent);
        thread.start();
        // The first percent proves that the writer is running in the other thread. Calling
        // cleanup() earlier could come before there is anything to stop.
        QTRY_COMPARE_WITH_TIMEOUT(percent.count(), 1, 5000);
        burner.cleanup();
        QElapsedTimer timer;
        timer.start();
        thread.waitAndProcessEvents();
        // The script would sleep for 20 seconds and then exit with 0, so both the short wait and
        // the missing success show that cleanup() ended it.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!thread.success());
    }

    void threadRunsWhatItWasGiven()
    {
        KpCDBurnerFake fake;
        {
            // A thread that was given no parameters must finish without touching the burner and
            // must not report success.
            KpCDBurnThread idle(&fake);
            idle.start();
            idle.waitAndProcessEvents();
            QVERIFY(!idle.success());
            QVERIFY(fake.calls.isEmpty());
        }
        KpCDBurnThread build(&fake);
        const QString folder = orderFolder();
        const QString image = myDir.filePath(QStringLiteral("thread.dmg"));
        build.setISOParameters(folder, image);
        QSignalSpy isoEnd(&fake, &KpCDBurner::iso_end);
        build.start();
        build.waitAndProcessEvents();
        QVERIFY(build.success());
        QCOMPARE(isoEnd.count(), 1); // delivered queued during the wait

        KpCDBurnThread burn(&fake);
        burn.setBurnParameters(image, false);
        QCOMPARE(burn.mode(), 1);
        QSignalSpy finished(&fake, &KpCDBurner::progress_finished);
        burn.start();
        burn.waitAndProcessEvents();
        // Delivers signals that the burn thread queued for this thread and that the wait may not
        // have handled yet.
        QCoreApplication::processEvents();
        QVERIFY(burn.success());
        QCOMPARE(fake.calls, QStringList({QStringLiteral("build|%1|%2").arg(folder, image),
                                          QStringLiteral("burn|%1").arg(image)}));
        // The test never calls the eject itself: a successful burn run brings one eject and one
        // progress_finished with it, and the build run before it adds none.
        QCOMPARE(fake.ejectCalls, 1);
        QCOMPARE(finished.count(), 1);
    }

    void ejectLoopRetriesThenGivesUp()
    {
        KpCDBurnerFake fake;
        fake.ejectFailures = 3;
        QSignalSpy finished(&fake, &KpCDBurner::progress_finished);
        QVERIFY(fake.ejectLoop());
        // Three failed tries and the one that succeeds.
        QCOMPARE(fake.ejectCalls, 4);
        QCOMPARE(finished.count(), 1);

        // A drive that never ejects: every look at the clock is ten seconds later.
        QDateTime now = QDateTime::currentDateTime();
        QList<int> sleeps;
        // Both replacements hold references to the local variables now and sleeps, so they must be
        // taken out again before those go out of scope.
        KpClock::setNow([&now] {
            now = now.addSecs(10);
            return now;
        });
        KpClock::setSleeper([&sleeps](int ms) { sleeps << ms; });
        fake.ejectCalls = 0;
        // Far more failures than the loop can use up, so only the clock can end it.
        fake.ejectFailures = 1000000;
        QVERIFY(!fake.ejectLoop());
        KpClock::setNow({});
        KpClock::setSleeper([](int) { QThread::msleep(1); });
        // Still the one signal from the successful loop: giving up does not emit
        // progress_finished.
        QCOMPARE(finished.count(), 1);
        // With ten seconds per look at the clock, about 30 tries add up to a limit of some 300
        // seconds. The margin of one try either way allows for where in the loop the clock is
        // read.
        QVERIFY(fake.ejectCalls >= 29 && fake.ejectCalls <= 31);
        QVERIFY(!sleeps.isEmpty());
        QCOMPARE(sleeps.first(), 5000);
        // Not every try is followed by a sleep, so the count of sleeps has to stay below the count
        // of tries.
        QVERIFY(sleeps.size() < fake.ejectCalls);
    }

    void realBuilderMakesAReadableImage()
    {
        const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
        if (xorriso.isEmpty())
            QSKIP("xorriso is not installed");
        // Undoes what init() has just set: the real tools need their own programs, and the tight
        // test limits could cut off a real build.
        KpDiscTools::setImageBuilderProgram(QString());
        KpDiscTools::setFolderSizerProgram(QString());
        KpDiscTools::resetLimits();
        const QString folder = myDir.filePath(QStringLiteral("real dir/CD_2026-12-13"));
        QDir().mkpath(folder);
        // The two escaped bytes are "ä" in UTF-8. They check that file contents pass through the
        // image byte for byte.
        const QByteArray xml = "<?xml version=\"1.0\"?><order>\xc3\xa4</order>";
        QByteArray picture(70000, '\0');
        // 7 and 256 have no common factor, so the pattern runs through all 256 byte values, zero
        // included, before it repeats. At i = 37 the product 259 wraps to 3.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7);
        KpTestSupport::writeFile(folder + QStringLiteral("/varn_ord.xml"), xml);
        KpTestSupport::writeFile(folder + QStringLiteral("/00000001.jpg"), picture);
        const QString image = myDir.filePath(QStringLiteral("real dir/pictureorder.dmg"));
        KpCDBurnerMacHdiutil burner;
        QVERIFY(burner.buildIsoImage(folder, image));

        QProcess volume;
        // The volume name is read from the finished image with xorriso directly, so the check does
        // not depend on the burner's own code.
        volume.start(xorriso, {"-indev", image, "-pvd_info"});
        QVERIFY(volume.waitForFinished(30000));
        QVERIFY(QString::fromLocal8Bit(volume.readAll()).contains(QLatin1String("Volume Id    : Picture order")));
        const QString back = myDir.filePath(QStringLiteral("extracted"));
        QProcess extract;
        // xorriso works through its arguments in order and refuses to write to the disk by
        // default, so "-osirrox on" has to stand before "-extract".
        extract.start(xorriso, {"-osirrox", "on", "-indev", image, "-extract", "/", back});
        QVERIFY(extract.waitForFinished(30000));
        QCOMPARE(extract.exitCode(), 0);
        QCOMPARE(KpTestSupport::readFile(back + QStringLiteral("/varn_ord.xml")), xml);
        QCOMPARE(KpTestSupport::readFile(back + QStringLiteral("/00000001.jpg")), picture);
    }
};

// Supplies main() with the application object that the queued signals and processEvents() need.
// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestDiscBurner)
#include "tst_discburner.moc"
