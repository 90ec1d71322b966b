// The editor's sound effects with a recording player: which file plays, when a running sound
// is left alone, and when a finished one is replaced.

#include <QtTest/QtTest>

#include "KpEditorTestSupport.h"
#include "KpSound.h"

using namespace fun_040904;

namespace {

// Replaces the audio player behind the sound effects with one that only takes notes, so the tests
// can compare file names and counts. init() installs a static player factory that logs each player
// it makes; the players write their calls into the Recorded of the test object and read their
// finished state from it. That record is shared by all players of a test and must outlive them, so
// cleanup() stops the sound and removes the factory.
struct Recorded
{
    QStringList created, played;
    int stopped = 0;
    bool finished = false;
};

class RecordingPlayer : public KpSoundPlayer
{
public:
    RecordingPlayer(Recorded* r, const QString& path) : myRecord(r), myPath(path) {}
    void play() override { myRecord->played << QFileInfo(myPath).fileName(); }
    void stop() override { ++myRecord->stopped; }
    bool isFinished() const override { return myRecord->finished; }

private:
    Recorded* myRecord;
    QString myPath;
};

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offMakesNothing();
    void sequences_data();
    void sequences();
    void soundsLieInTheSharedResources();

private:
    KpEditorHost* m_env = nullptr;
    Recorded m_record;
};

void TestSound::init()
{
    m_env = new KpEditorHost();
    m_record = Recorded();
    KpSound::setPlayerFactory([this](const QString& path) {
        m_record.created << QFileInfo(path).fileName();
        return std::make_unique<RecordingPlayer>(&m_record, path);
    });
    m_env->host.sound = true;
}

void TestSound::cleanup()
{
    // stop() also drops the current player, which keeps its pointer to m_record. The factory goes
    // next, because its lambda refers to this test object.
    KpSound::stop();
    KpSound::setPlayerFactory(nullptr);
    delete m_env;
}

void TestSound::offMakesNothing()
{
    m_env->host.sound = false;
    KpSound::pageTurn();
    KpSound::startMove();
    KpSound::stop();
    QVERIFY(m_record.created.isEmpty());
    QCOMPARE(m_record.stopped, 0);
}

// Steps: t = page turn, m = move, r = rotate, z = resize, s = stop, f = the sound finishes.
void TestSound::sequences_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<int>("created");
    QTest::newRow("running sound is not interrupted") << "tm" << QStringList{"page_turn.wav"} << 1;
    QTest::newRow("finished sound replaced by another effect")
        << "tfm" << QStringList{"page_turn.wav", "move.wav"} << 2;
    // Played twice but created once: a finished player of the same effect is started again, while
    // another effect needs a new player.
    QTest::newRow("finished sound of the same effect plays again")
        << "mfm" << QStringList{"move.wav", "move.wav"} << 1;
    QTest::newRow("stop ends and forgets") << "tsr" << QStringList{"page_turn.wav", "rotate.wav"} << 2;
    QTest::newRow("stop without sound") << "sz" << QStringList{"resize.wav"} << 1;
}

void TestSound::sequences()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, played);
    QFETCH(int, created);
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        // The continue belongs to the for loop and skips the reset below, so the finished state
        // lasts until the next step has seen it. In "tfm" the move finds the page turn finished
        // and replaces it.
        case 'f': m_record.finished = true; continue;
        case 't': KpSound::pageTurn(); break;
        case 'm': KpSound::startMove(); break;
        case 'r': KpSound::startRotate(); break;
        case 'z': KpSound::startResize(); break;
        case 's': KpSound::stop(); break;
        }
        // Any other step counts as a running sound again, so in "tm" the second effect is ignored.
        m_record.finished = false;
    }
    QCOMPARE(m_record.played, played);
    QCOMPARE(m_record.created.size(), created);
}

void TestSound::soundsLieInTheSharedResources()
{
    QString path;
    // The lambda holds a reference to the local path. cleanup() calls only stop() before it
    // removes this factory, so no player is made once path is gone.
    KpSound::setPlayerFactory([&path, this](const QString& p) {
        path = p;
        return std::make_unique<RecordingPlayer>(&m_record, p);
    });
    KpSound::pageTurn();
    // Existence comes first, because the canonical path of a missing file is empty and two missing
    // files would compare as equal.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QCOMPARE(QFileInfo(path).canonicalFilePath(),
             QFileInfo(m_env->tree.root() + "/Plugins/shared/Resources/sounds/page_turn.wav")
                 .canonicalFilePath());
}

QTEST_MAIN(TestSound)
#include "tst_KpSound.moc"
