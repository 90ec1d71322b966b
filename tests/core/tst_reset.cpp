/*
 * Drives the start-up crash check, the reset of the program's data and the writing of resources
 * against a temporary home and installation. init() redirects the environment first and drops the
 * old configuration object, so that the KpConfig each test asks for is set up in the temporary
 * folders. Message boxes are not operated by hand: answer() installs a policy that records the
 * texts of each box in m_texts and picks a button by its label. The tests then compare the
 * recorded boxes with what is left on disc, and cleanup() checks that a file outside the data root
 * is still there.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpOutsideNames.h"
#include "KpTestSupport.h"

using KpPLUGIN::KpMessageBox;

using KpTestSupport::readFile;
using KpTestSupport::writeFile;

namespace {

// Must equal the label in the box letter for letter, because answer() compares the two; with
// another text the reset would be cancelled instead.
const char* const kResetButton = "Delete all preferences, then restart program";

} // namespace

// The crash marker, the write test and the reset dialog on a throw-away installation and
// home folder.
class TestReset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void crashMarkerOffersTheReset();
    void resetFromTheMenuHasNoCrashSentence();
    void acceptedResetRemovesTheDataRootOnly();
    void callerAskedOnlyOnceTheResetIsConfirmed_data();
    void callerAskedOnlyOnceTheResetIsConfirmed();
    void writeTestAndSavedResources();
    void resetBoxesNameTheDataFolderAsItStands_data();
    void resetBoxesNameTheDataFolderAsItStands();

private:
    void answer(const QString& buttonText);

    QTemporaryDir* m_tmp = nullptr;
    QStringList m_texts; // text + informative text of each box shown
    // Path of a file in the temporary home but outside the data root, which a reset has to spare.
    QString m_sentinel;
};

void TestReset::init()
{
    m_tmp = new QTemporaryDir();
    QVERIFY(m_tmp->isValid());
    const QString base = m_tmp->path();
    const QString home = base + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    // The environment must be changed before the first KpConfig::instance() of the test, or the
    // data root to be deleted could be one from outside the temporary folder.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/xdg-config")).toLocal8Bit());
    qputenv("KP_INSTALL_ROOT", (base + QStringLiteral("/install")).toLocal8Bit());
    const QString config = base + QStringLiteral("/install/Resources/config/default.xml");
    // KP_FIXTURE_DIR is a string literal from the build that the compiler joins with the rest of
    // the path. The fixture is copied into the installation so that it is found there as the
    // default configuration.
    QVERIFY(writeFile(config, readFile(QStringLiteral(KP_FIXTURE_DIR "/settings/default.xml"))));
    KpPlatformIndependent::resetResourceFolder();
    KpApplicationConfig::setInstance(new KpApplicationConfig(config));
    // The tests compare English sentences and button labels, so the source language is fixed.
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpConfig::myConfig = nullptr;
    KpConfig::staticCountry.clear();

    m_sentinel = home + QStringLiteral("/Documents/sentinel.txt");
    QVERIFY(writeFile(m_sentinel, "keep me"));
    m_texts.clear();
}

void TestReset::cleanup()
{
    // The policy captures this object and writes to m_texts, so it must not stay active beyond the
    // test.
    KpMessageBox::setAnswerPolicy(KpMessageBox::AnswerPolicy());
    QVERIFY2(QFile::exists(m_sentinel), "a file outside the data root was removed");
    KpConfig::myConfig = nullptr;
    KpConfig::staticCountry.clear();
    KpApplicationConfig::setInstance(nullptr);
    KpTR::resetSourceLanguage();
    KpTestSupport::useInstallRoot(QString());
    delete m_tmp;
    m_tmp = nullptr;
}

void TestReset::answer(const QString& buttonText)
{
    KpMessageBox::setAnswerPolicy([this, buttonText](KpMessageBox* box) -> QAbstractButton* {
        m_texts << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText)
                return button;
        }
        return box->button(QMessageBox::Cancel);
    });
}

void TestReset::crashMarkerOffersTheReset()
{
    answer(QStringLiteral("Cancel"));
    KpConfig* config = KpConfig::instance();
    QVERIFY(config);
    const QString marker = KpPlatformIndependent::startupfile();
    QVERIFY(marker.startsWith(config->configDirectory()));
    QVERIFY(!QFile::exists(marker));

    // A clean start: no box, the marker is set.
    KpPlatformIndependent::checkForStartupCrash();
    QVERIFY(m_texts.isEmpty());
    QVERIFY(QFile::exists(marker));

    // A start after a crash: the reset is offered with the crash sentence first.
    KpPlatformIndependent::checkForStartupCrash();
    QCOMPARE(m_texts.size(), 1);
    // The "|" is the separator added by answer(), so the crash sentence must be the very beginning
    // of the informative text.
    QVERIFY(m_texts.first().contains(QStringLiteral("Reset application|<qt>The last launch of "
                                                     "the application crashed.")));
    QVERIFY(QFileInfo(config->rootDirectory()).isDir());

    KpPlatformIndependent::removeStartupCrash();
    QVERIFY(!QFile::exists(marker));
}

void TestReset::resetFromTheMenuHasNoCrashSentence()
{
    answer(QStringLiteral("Cancel"));
    KpConfig* config = KpConfig::instance();
    // The argument false stands for a reset without a crash before it. Cancel makes the call
    // return false and leaves the data root in place.
    QVERIFY(!KpPlatformIndependent::cleanUpResources(false));
    QCOMPARE(m_texts.size(), 1);
    QVERIFY(!m_texts.first().contains(QStringLiteral("crashed")));
    QVERIFY(m_texts.first().contains(QStringLiteral("The program will be switched back")));
    QVERIFY(m_texts.first().contains(config->rootDirectory()));
    QVERIFY(QFileInfo(config->rootDirectory()).isDir());
}

void TestReset::acceptedResetRemovesTheDataRootOnly()
{
    KpConfig* config = KpConfig::instance();
    const QString root = config->rootDirectory();
    QVERIFY(QFileInfo(root).isDir());
    QVERIFY(writeFile(config->configDirectory() + QStringLiteral("/x.xml"), "copied"));

    answer(QString::fromLatin1(kResetButton));
    QVERIFY(KpPlatformIndependent::cleanUpResources(false));
    // One box is enough for an ordinary data root; the second warning appears when the folder
    // looks dangerous, as in the test with the home folder.
    QCOMPARE(m_texts.size(), 1);
    QVERIFY(!QFile::exists(root + QStringLiteral("/config/x.xml")));
}

void TestReset::callerAskedOnlyOnceTheResetIsConfirmed_data()
{
    // The button the customer clicks in the reset's box; what the caller's own question
    // (the product editor's, in the program) answers; whether the data root goes.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("callerAgrees");
    QTest::addColumn<bool>("callerAsked");
    QTest::addColumn<bool>("removed");
    QTest::newRow("reset cancelled: the caller is not asked")
        << "Cancel" << true << false << false;
    QTest::newRow("reset confirmed, the caller keeps its work: nothing removed")
        << kResetButton << false << true << false;
    QTest::newRow("reset confirmed, the caller agrees: removed")
        << kResetButton << true << true << true;
}

void TestReset::callerAskedOnlyOnceTheResetIsConfirmed()
{
    QFETCH(QString, button);
    QFETCH(bool, callerAgrees);
    QFETCH(bool, callerAsked);
    QFETCH(bool, removed);
    KpConfig* config = KpConfig::instance();
    const QString root = config->rootDirectory();
    const QString file = config->configDirectory() + QStringLiteral("/x.xml");
    QVERIFY(writeFile(file, "kept"));

    answer(button);
    // Stays at -1 if the callback is not called, which sets that case apart from a call before the
    // first box, which would store 0.
    int boxesBeforeTheCaller = -1;
    bool dataThereWhenAsked = false;
    // The callback notes the state at the moment it is asked: one box already answered and the
    // file still present. Its return value then decides whether the deletion goes ahead.
    const bool result = KpPlatformIndependent::cleanUpResources(false, [&] {
        boxesBeforeTheCaller = m_texts.size();
        dataThereWhenAsked = QFile::exists(file);
        return callerAgrees;
    });
    QCOMPARE(result, removed);
    QCOMPARE(boxesBeforeTheCaller, callerAsked ? 1 : -1);
    QCOMPARE(dataThereWhenAsked, callerAsked);
    QCOMPARE(m_texts.size(), 1);
    QCOMPARE(QFile::exists(file), !removed);
    // Where nothing was to be removed the root must still be a folder; in the row with the removal
    // this check does not apply.
    QVERIFY(QFileInfo(root).isDir() || removed);
}

void TestReset::resetBoxesNameTheDataFolderAsItStands_data()
{
    KpTestSupport::addOutsideNameRows();
}

// A data folder directly in a home folder of any name: the reset's box and its last warning
// show the folder as it stands (what the customer reads, the rich text laid out).
void TestReset::resetBoxesNameTheDataFolderAsItStands()
{
    QFETCH(QString, title);
    const QString home = m_tmp->path() + QLatin1Char('/') + title;
    QVERIFY(QDir().mkpath(home));
    KpConfig* config = KpConfig::instance();
    // The data root is now the home folder itself, and HOME is set to the same path below, which
    // brings up the last warning after the first box.
    config->setRootDirectory(home + QLatin1Char('/'));

    answer(QString::fromLatin1(kResetButton));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    const bool removed = KpPlatformIndependent::cleanUpResources(false);
    // Put back before the checks, because a failing QVERIFY returns at once and would leave HOME
    // changed.
    qputenv("HOME", oldHome);
    QVERIFY(!removed);
    // Two boxes but no removal: the first is confirmed by its label, while answer() falls back to
    // Cancel in a box that has no button with that label.
    QCOMPARE(m_texts.size(), 2);
    // Turns a recorded box into what is read on screen. The part before the first "|" is kept as
    // plain text; the rest, including further "|" from the folder's name, is laid out as HTML, so
    // a name with unescaped markup characters would come out changed.
    auto shown = [](const QString& box) {
        QTextDocument document;
        document.setHtml(box.section(QLatin1Char('|'), 1));
        return box.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + document.toPlainText();
    };
    // A tab or vertical tab in the name is kept, not laid out as a space.
    const QString folder = home + QLatin1Char('/');
    const QString reset = shown(m_texts.at(0));
    QVERIFY2(reset.contains(QStringLiteral("The following directory will be deleted:\n") + folder),
             qPrintable(reset));
    const QString warning = shown(m_texts.at(1));
    QVERIFY2(warning.startsWith(QStringLiteral("Last Warning!|Dangerous Directory Name...\nAre you really "
                                               "sure that you want to delete the directory \n")
                                + folder),
             qPrintable(warning));
}

void TestReset::writeTestAndSavedResources()
{
    KpConfig* config = KpConfig::instance();
    QVERIFY(KpPlatformIndependent::canWriteToResources());
    // The write test leaves its file behind in the configuration folder, which shows that
    // something was really written.
    QVERIFY(QFile::exists(config->addConfigPath(QStringLiteral("testfile"))));

    // The "ä" takes two bytes in UTF-8, so the file is three bytes long and an encoding in Latin-1
    // would be noticed.
    QVERIFY(KpPlatformIndependent::saveResource(QStringLiteral("note.txt"), QStringLiteral("ä1")));
    // saveResource() writes one level above the configuration folder, not into it.
    const QString saved = QFileInfo(config->configDirectory() + QStringLiteral("/../note.txt"))
                              .absoluteFilePath();
    QCOMPARE(QString::fromUtf8(readFile(saved)), QStringLiteral("ä1"));
    // The second text is shorter than the first, so leftover bytes would show if the file were
    // overwritten without being cut.
    QVERIFY(KpPlatformIndependent::saveResource(QStringLiteral("note.txt"), QStringLiteral("2")));
    QCOMPARE(readFile(saved), QByteArray("2"));
}

QTEST_MAIN(TestReset)
#include "tst_reset.moc"
