// The fuzzing corpus replayed through the readers of outside input: every seed, crash and
// slow input kept below fuzz/corpus/<reader>/ (the product editor's: fuzz/editor/corpus/)
// must be read without a crash (a hang runs into the test's time-out).
#include <QtTest>

#ifdef KP_FUZZ_EDITOR
#include "KpFuzzEditorTargets.h"
namespace Targets = KpFuzzEditorTargets;
#define KP_CORPUS_FOLDER KP_SOURCE_DIR "/fuzz/editor/corpus"
#else
#include "KpFuzzTargets.h"
namespace Targets = KpFuzzTargets;
#define KP_CORPUS_FOLDER KP_SOURCE_DIR "/fuzz/corpus"
#endif

namespace {
QString corpusFolder()
{
    return QStringLiteral(KP_CORPUS_FOLDER);
}
} // namespace

class TestCorpusReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Targets::setUp(); }

    // Each reader has seeds, and each corpus folder names a reader.
    void everyReaderHasACorpus()
    {
        const QStringList folders =
            QDir(corpusFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QStringList readers = Targets::readers();
        readers.sort();
        QCOMPARE(folders, readers);
        for (const QString& reader : readers)
            QVERIFY2(!QDir(corpusFolder() + QLatin1Char('/') + reader)
                          .entryList(QDir::Files).isEmpty(),
                     qPrintable(reader));
    }

    void replay_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("path");
        QDirIterator it(corpusFolder(), QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            const QString reader = QFileInfo(path).dir().dirName();
            QTest::newRow(qPrintable(reader + QLatin1Char('/') + QFileInfo(path).fileName()))
                << reader << path;
        }
    }
    void replay()
    {
        QFETCH(QString, reader);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(Targets::feed(reader, file.readAll()), qPrintable(reader));
    }
};

QTEST_MAIN(TestCorpusReplay)
#include "tst_corpusreplay.moc"
