/*
 * Tests shared helpers one at a time: translation, waiting on worker threads, the key-sequence
 * detector, the id-relaying signal helper, the fatal stop and the facade registration. Small
 * worker threads and a counting receiver give the tests something with known behaviour to drive.
 * Language and clock are static state, so a test sets what it needs first and cleanup() puts both
 * back afterwards. The waiting tests replace the clock's sleeper, which lets them decide what
 * happens during a pause.
 */
#include <QtCore/QAtomicInt>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <atomic>

#include "KpClock.h"
#include "KpEE.h"
#include "KpFatal.h"
#include "KpLumoraFacade.h"
#include "KpSignalHelper.h"
#include "KpTR.h"
#include "KpThread.h"

namespace {

// Waits for the GUI thread to answer a queued call, or for cancel().
class PingThread : public KpThread
{
    Q_OBJECT

public:
    // Set by a lambda in the GUI thread while run() polls it in the worker, hence atomic.
    std::atomic<bool> acknowledged{false};

signals:
    void ping();

protected:
    // Emits once, then polls. The limit of 20000 rounds of at least 1 ms means that a wait which
    // delivers no events ends in a failed check after some 20 s and not in a hang.
    void run() override
    {
        emit ping();
        for (int i = 0; i < 20000 && !acknowledged.load() && !cancelled(); ++i)
            QThread::msleep(1);
        // A run that ends by cancel() or by the round limit without an acknowledgement reports
        // false, so success() proves that the queued call arrived.
        setSuccess(acknowledged.load());
    }
};

// Runs until it is cancelled.
class CancelThread : public KpThread
{
protected:
    void run() override
    {
        for (int i = 0; i < 20000 && !cancelled(); ++i)
            QThread::msleep(1);
        // Success means that the cancel flag was seen; running out of rounds gives false.
        setSuccess(cancelled());
    }
};

// Reports each step of its work with a queued signal, the last one just before it ends.
class StepThread : public KpThread
{
    Q_OBJECT

public:
    // Starts without permits, so run() blocks on its first line until the test releases it.
    QSemaphore go;

signals:
    void step(int value);

protected:
    void run() override
    {
        go.acquire();
        for (int i = 1; i <= 3; ++i)
            emit step(i);
        setSuccess(true);
    }
};

// Counts the matches of a KpEE. The target is named as SLOT(hit()), a string looked up in the
// meta-object, so hit() has to stay a slot with this exact signature.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int hits = 0;
public slots:
    void hit() { ++hits; }
};

} // namespace

class TestShared : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void translate_data();
    void translate();
    void translateKeepsTheFirstLanguage();

    void threadFlagsAndWait();
    void waitOnAFinishedThreadReturnsAtOnce();
    void cancelReachesTheWorker();
    void lastStepsArriveBeforeTheWaitEnds();

    void detector_data();
    void detector();
    void detectorCountsEachKeyPressOnce();
    void detectorTakesRolledTyping_data();
    void detectorTakesRolledTyping();

    void signalHelperRelaysTheId();

    void fatalStopIsCatchable();
    void facadeWithoutRegistrationStops();
    void facadeRegistration();
};

// Qt Test calls this after each test function and data row, also when a failed check returned
// early. Several sleepers capture locals by reference; setting an empty one keeps a later wait
// from calling into a stack frame that is gone.
void TestShared::cleanup()
{
    KpTR::resetSourceLanguage();
    KpClock::setSleeper({});
    KpClock::setNow({});
}

void TestShared::translate_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("expected");

    QTest::newRow("de: marked German") << "de" << "Cancel" << "@Abbrechen" << "Abbrechen";
    QTest::newRow("de: German without mark unchanged")
        << "de" << "Cancel" << "Abbrechen" << "Abbrechen";
    QTest::newRow("de: only the first mark goes") << "de" << "x" << "@@Text" << "@Text";
    QTest::newRow("de: mark inside stays") << "de" << "x" << "a@b" << "a@b";
    QTest::newRow("en") << "en" << "Cancel" << "@Abbrechen" << "Cancel";
    // The language code is compared with its case: "DE" does not select German and yields the
    // English text.
    QTest::newRow("DE counts as English") << "DE" << "Cancel" << "@Abbrechen" << "Cancel";
    QTest::newRow("empty language is English") << "" << "Cancel" << "@Abbrechen" << "Cancel";
}

void TestShared::translate()
{
    QFETCH(QString, language);
    QFETCH(QString, english);
    QFETCH(QString, german);
    QFETCH(QString, expected);
    KpTR::setSourceLanguage(language);
    QCOMPARE(KpTR::TRANSLATE(english, german), expected);
    // The one-argument form passes the text as both; in German its mark is dropped.
    const QString single = KpTR::TRANSLATE(QStringLiteral("@Text"));
    // With "de" the single text is treated as the German one and loses its mark; with "en", "DE"
    // and the empty language it is the English one and keeps it.
    QCOMPARE(single, language == QLatin1String("de") ? QStringLiteral("Text")
                                                     : QStringLiteral("@Text"));
}

void TestShared::translateKeepsTheFirstLanguage()
{
    // Set once for both lookups: neither translating nor reading the language may change it.
    KpTR::setSourceLanguage(QStringLiteral("de"));
    QCOMPARE(KpTR::TRANSLATE(QStringLiteral("Yes"), QStringLiteral("@Ja")), QStringLiteral("Ja"));
    QCOMPARE(KpTR::sourceLanguage(), QStringLiteral("de"));
    QCOMPARE(KpTR::TRANSLATE(QStringLiteral("Yes"), QStringLiteral("@Ja")), QStringLiteral("Ja"));
}

void TestShared::threadFlagsAndWait()
{
    QAtomicInt sleeps;
    // The wait has to ask for pauses of 500 ms; sleeping 1 ms here keeps the test short. A
    // QCOMPARE that fails inside the lambda marks the test as failed but leaves only the lambda.
    KpClock::setSleeper([&](int ms) {
        QCOMPARE(ms, 500);
        sleeps.fetchAndAddRelaxed(1);
        QThread::msleep(1);
    });
    PingThread thread;
    // The worker only finishes when its queued call was delivered in the GUI thread, which
    // happens only when the wait processes events.
    connect(&thread, &PingThread::ping, this, [&] { thread.acknowledged.store(true); },
            Qt::QueuedConnection);
    QVERIFY(!thread.success());
    QVERIFY(!thread.cancelled());
    thread.start();
    thread.waitAndProcessEvents();
    QVERIFY(thread.isFinished());
    QVERIFY(thread.success());
    // At least one pause through KpClock shows that the wait polls the thread in steps.
    QVERIFY(sleeps.loadRelaxed() >= 1);
    // The flags keep their values after the run.
    QVERIFY(thread.success());
    QVERIFY(!thread.cancelled());
}

void TestShared::waitOnAFinishedThreadReturnsAtOnce()
{
    int sleeps = 0;
    KpClock::setSleeper([&](int) { ++sleeps; });
    CancelThread thread;
    // Cancelled before start(), so the worker leaves its loop at the first check. The flag has to
    // survive start(), or the plain wait() below would last for the full round limit.
    thread.cancel();
    thread.start();
    thread.wait();
    thread.waitAndProcessEvents();
    QCOMPARE(sleeps, 0);
}

void TestShared::cancelReachesTheWorker()
{
    KpClock::setSleeper([](int) { QThread::msleep(1); });
    CancelThread thread;
    thread.start();
    // The cancel may come before or after the worker enters its loop; both orders end with
    // success.
    thread.cancel();
    thread.waitAndProcessEvents();
    QVERIFY(thread.cancelled());
    QVERIFY(thread.success());
}

void TestShared::lastStepsArriveBeforeTheWaitEnds()
{
    StepThread thread;
    // The worker works and ends while the wait sleeps, its steps still queued.
    KpClock::setSleeper([&](int) {
        // The worker is blocked until this release, so the wait cannot find it finished before its
        // first pause. When the sleeper returns, the thread has ended and three step events are
        // still queued; the wait must deliver them before it returns.
        thread.go.release();
        thread.wait();
    });
    QList<int> steps;
    // Queued with this object as context, so the list is filled in the GUI thread and needs no
    // lock.
    connect(&thread, &StepThread::step, this, [&](int value) { steps << value; }, Qt::QueuedConnection);
    thread.start();
    thread.waitAndProcessEvents();
    QVERIFY(thread.isFinished());
    // Every step arrived when the wait returns, in order, the last one included.
    QCOMPARE(steps, QList<int>({ 1, 2, 3 }));
}

void TestShared::detector_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");

    QTest::newRow("plain") << "ABC" << "ABC" << 1;
    // After ABCAB the next C does not fit the expected D, but ABC is again a valid start: progress
    // falls back from 5 to 3, and ABD completes the match. A plain reset to 0 would miss it.
    QTest::newRow("overlapping false start") << "ABCABD" << "ABCABCABD" << 1;
    QTest::newRow("other key in between") << "ABC" << "ABXC" << 0;
    // The third A keeps the progress at 2, since the last two keys are still AA; then B completes
    // the match.
    QTest::newRow("repeated start") << "AAB" << "AAAB" << 1;
    QTest::newRow("twice in a row") << "ABC" << "ABCABC" << 2;
    QTest::newRow("one character") << "Q" << "QXQQ" << 3;
    // The second Q drops the progress from 4 to 1, not to 0, because it starts the sequence
    // itself.
    QTest::newRow("configured default") << "QUIBBLEFOX" << "QUIBQUIBBLEFOX" << 1;
}

void TestShared::detector()
{
    QFETCH(QString, sequence);
    QFETCH(QString, typed);
    QFETCH(int, found);
    Receiver receiver;
    // Keys go straight to press() here, without widgets or events, so the rows test the matching
    // alone.
    KpEE detector(sequence, &receiver, SLOT(hit()));
    for (const QChar c : typed)
        detector.press(c.unicode());
    QCOMPARE(receiver.hits, found);
}

void TestShared::detectorCountsEachKeyPressOnce()
{
    // The key goes to a label that ignores it, then on to its window: one press all the same.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("label"), &window);
    layout->addWidget(label);
    window.show();

    Receiver receiver;
    // With ABA a key counted twice would show: A A leaves the progress at 1, B B takes it to 2 and
    // then back to 0, while the check below expects 2.
    KpEE detector(QStringLiteral("ABA"), &receiver, SLOT(hit()));
    QTest::keyClick(label, Qt::Key_A);
    QTest::keyClick(label, Qt::Key_B);
    QCOMPARE(detector.matched(), 2);
    QTest::keyClick(label, Qt::Key_A);
    QCOMPARE(receiver.hits, 1);
    // The filter never consumes the key.
    QTest::keyClick(&window, Qt::Key_X);
    // X occurs nowhere in ABA, so whatever progress was left after the match is gone.
    QCOMPARE(detector.matched(), 0);
}

void TestShared::detectorTakesRolledTyping_data()
{
    QTest::addColumn<QString>("way");   // "desktop": through the window; "widget": sent to it
    QTest::addColumn<bool>("rolled");   // each key pressed before the one before is let go
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");

    // Two ways of delivery, each with and without rolling, times three texts make twelve rows; the
    // tag keeps their names distinct.
    for (const char* way : {"desktop", "widget"}) {
        for (bool rolled : {false, true}) {
            const QString tag = QStringLiteral("%1, %2").arg(QLatin1String(way),
                                                            rolled ? "rolled" : "one at a time");
            QTest::newRow(qPrintable(tag + ", the sequence"))
                << way << rolled << "QUIBBLEFOX" << 1;
            QTest::newRow(qPrintable(tag + ", after a false start"))
                << way << rolled << "QUIBQUIBBLEFOX" << 1;
            QTest::newRow(qPrintable(tag + ", a key missing")) << way << rolled << "QUIBLEFOX" << 0;
        }
    }
}

// A typist presses the next key before letting go of the one before; every press counts.
void TestShared::detectorTakesRolledTyping()
{
    QFETCH(QString, way);
    QFETCH(bool, rolled);
    QFETCH(QString, typed);
    QFETCH(int, found);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("label"), &window);
    layout->addWidget(label);
    window.show();
    // The "desktop" rows send keys to windowHandle(), which exists only once the native window has
    // been created.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Receiver receiver;
    KpEE detector(QStringLiteral("QUIBBLEFOX"), &receiver, SLOT(hit()));
    auto act = [&](bool press, QChar c) {
        // For the capital letters used here the character code equals the Qt::Key value.
        const Qt::Key key = Qt::Key(c.unicode());
        if (way == QLatin1String("desktop")) {
            if (press)
                QTest::keyPress(window.windowHandle(), key);
            else
                QTest::keyRelease(window.windowHandle(), key);
        } else if (press) {
            QTest::keyPress(label, key);
        } else {
            QTest::keyRelease(label, key);
        }
    };
    for (int i = 0; i < typed.size(); ++i) {
        // A key has to be let go before it can be pressed again, even in rolled typing. Rolled
        // "IBBL" gives: press I, press B, release I, release B, press B, press L, release B.
        const bool sameKey = i > 0 && typed.at(i) == typed.at(i - 1);
        if (i > 0 && (!rolled || sameKey))
            act(false, typed.at(i - 1));
        act(true, typed.at(i));
        if (i > 0 && rolled && !sameKey)
            act(false, typed.at(i - 1));
    }
    // The loop releases a key when the next one comes, so the last key is still down here.
    act(false, typed.at(typed.size() - 1));
    QCOMPARE(receiver.hits, found);
}

void TestShared::signalHelperRelaysTheId()
{
    KpSignalHelper helper(7);
    QSignalSpy spy(&helper, &KpSignalHelper::mapped);
    helper.map(QStringLiteral("VOUCHER"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("VOUCHER"));
}

void TestShared::fatalStopIsCatchable()
{
    QStringList seen;
    // The guard turns the stop into a catchable exception and hands its message to the lambda
    // first.
    KpFatal::Guard guard([&](const QString& message) { seen << message; });
    QTest::ignoreMessage(QtCriticalMsg, "KpFoo::bar --- FATAL: broken.");
    QVERIFY_THROWS_EXCEPTION(KpFatalError,
                             KpFatal::stop(QStringLiteral("KpFoo::bar --- FATAL: broken.")));
    QCOMPARE(seen, QStringList{QStringLiteral("KpFoo::bar --- FATAL: broken.")});
    // In declaration order this is the first test to call KpFatal::stop() itself, so the count
    // starts from there.
    QCOMPARE(KpFatal::stopCount(), 1);
    QCOMPARE(KpFatal::lastMessage(), QStringLiteral("KpFoo::bar --- FATAL: broken."));
}

void TestShared::facadeWithoutRegistrationStops()
{
    QVERIFY(!KpLumoraFacade::hasInstance());
    // A guard without a handler is enough to have the stop throw.
    KpFatal::Guard guard;
    QTest::ignoreMessage(QtCriticalMsg, "KpLumoraFacade::instance FATAL: myInstance is NULL.");
    QVERIFY_THROWS_EXCEPTION(KpFatalError, KpLumoraFacade::instance());
}

void TestShared::facadeRegistration()
{
    KpLumoraFacade root;
    // A plain QObject does not implement the facade's interface, so registering it must fail with
    // a warning.
    QObject stranger;
    QTest::ignoreMessage(QtWarningMsg, "KpLumoraFacade::setInterfaceReference WARNING Did not "
                                       "succeed.");
    QVERIFY(!root.setInterfaceReference(&stranger));
    QVERIFY(!KpLumoraFacade::hasInstance());

    QVERIFY(root.setInterfaceReference(&root));
    QCOMPARE(KpLumoraFacade::instance(), &root);
    // A failed registration leaves the registered facade in place.
    QTest::ignoreMessage(QtWarningMsg, "KpLumoraFacade::setInterfaceReference WARNING Did not "
                                       "succeed.");
    QVERIFY(!root.setInterfaceReference(&stranger));
    QCOMPARE(KpLumoraFacade::instance(), &root);

    // The facade answers the host interface id; its plug-in facades carry their names.
    KpLumoraInterface* host = qobject_cast<KpLumoraInterface*>(&root);
    QVERIFY(host);
    // Constructed with a name but not registered: the registered facade stays root.
    KpLumoraFacade plugin(QStringLiteral("Kpfun"));
    QCOMPARE(plugin.pluginName(), QStringLiteral("Kpfun"));
    QVERIFY(root.pluginName().isEmpty());

    // Emitting through the interface pointer has to reach listeners of the signal on the facade
    // object.
    QSignalSpy spy(&root, &KpLumoraFacade::volumeChanged);
    host->emitVolumeChanged();
    QCOMPARE(spy.count(), 1);

    KpTR::setSourceLanguage(QStringLiteral("de"));
    // The host's translation follows the language set in KpTR, including the dropped mark.
    QCOMPARE(host->TRANSLATE(QStringLiteral("Yes"), QStringLiteral("@Ja")), QStringLiteral("Ja"));
    QCOMPARE(host->TRANSLATE(QStringLiteral("@Ja")), QStringLiteral("Ja"));
    // A null image is answered with false by both functions.
    QVERIFY(!host->optimizeImage(nullptr));
    QVERIFY(!host->autoOptimizeImage(nullptr));
}

// Creates the QApplication that the widget tests need. The moc file is included below because the
// Q_OBJECT classes are defined in this source.
QTEST_MAIN(TestShared)
#include "tst_shared.moc"
