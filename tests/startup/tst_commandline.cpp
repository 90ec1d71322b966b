// The command line of the start-up sequence and the style sheets it loads.

#include "KpLumoraExec.h"
#include "KpPlatformIndependent.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Feeds argument lists to parseCommandLine() and compares the result field by field, then loads a
// style sheet from a temporary install tree.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the whole argument list, program path first, and the five results expected
    // from it. What the command line doesn't set is expected as an empty string, false or 0.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("importFile");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("serverMode");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("errors");

        const QString p = QStringLiteral("/usr/bin/launcher");
        QTest::newRow("nothing") << QStringList{ p } << "" << "" << false << 0 << 0;
        // The program path must not be read as a switch: /dev/launcher could otherwise pass for /d
        // and take 8080 as its port.
        QTest::newRow("program path like /dev is no switch")
            << QStringList{ "/dev/launcher", "8080" } << "" << "" << false << 0 << 0;
        QTest::newRow("program path like /Images is no switch")
            << QStringList{ "/Images/launcher", "list.txt" } << "" << "" << false << 0 << 0;
        // A missing value after -I leaves the file name empty without an error, while a missing
        // port after -d counts as one.
        QTest::newRow("-I last") << QStringList{ p, "-I" } << "" << "" << false << 0 << 0;
        QTest::newRow("-I next") << QStringList{ p, "-I", "list.txt" } << "list.txt" << "" << false
                                 << 0 << 0;
        QTest::newRow("-I=") << QStringList{ p, "-I=list.txt" } << "list.txt" << "" << false << 0
                             << 0;
        // The dash form may carry its value attached. The slash form may not, since /Images/a.jpg
        // below has to remain an ordinary path.
        QTest::newRow("-Iattached") << QStringList{ p, "-Ilist.txt" } << "list.txt" << "" << false
                                    << 0 << 0;
        QTest::newRow("/I next") << QStringList{ p, "/I", "list.txt" } << "list.txt" << "" << false
                                 << 0 << 0;
        QTest::newRow("/I=") << QStringList{ p, "/I=list.txt" } << "list.txt" << "" << false << 0
                             << 0;
        QTest::newRow("picture path starting /I") << QStringList{ p, "/Images/a.jpg" } << "" << ""
                                                  << false << 0 << 0;
        // Text attached to -C doesn't become the command: foo is dropped and the next argument,
        // bar, is taken.
        QTest::newRow("-C next, attached text ignored")
            << QStringList{ p, "-Cfoo", "bar" } << "" << "bar" << false << 0 << 0;
        QTest::newRow("-C chain") << QStringList{ p, "-C", "addcomplexproduct(4711);help" } << ""
                                  << "addcomplexproduct(4711);help" << false << 0 << 0;
        QTest::newRow("-C last") << QStringList{ p, "-C" } << "" << "" << false << 0 << 0;
        QTest::newRow("path starting /C") << QStringList{ p, "/Cache/x" } << "" << "" << false << 0
                                          << 0;
        QTest::newRow("-d port") << QStringList{ p, "-d", "8080" } << "" << "" << true << 8080
                                 << 0;
        QTest::newRow("/d port") << QStringList{ p, "/d", "8080" } << "" << "" << true << 8080 << 0;
        QTest::newRow("-d highest port") << QStringList{ p, "-d", "65535" } << "" << "" << true
                                         << 65535 << 0;
        // A port that can't be used leaves server mode off and the port at 0, and adds one error.
        // The highest port is 65535, so 65536 fails, as do 0 and a number too large for an int.
        QTest::newRow("-d no number") << QStringList{ p, "-d", "abc" } << "" << "" << false << 0
                                      << 1;
        QTest::newRow("-d port 0") << QStringList{ p, "-d", "0" } << "" << "" << false << 0 << 1;
        QTest::newRow("-d port too high") << QStringList{ p, "-d", "65536" } << "" << "" << false
                                          << 0 << 1;
        QTest::newRow("-d huge") << QStringList{ p, "-d", "99999999999999999999" } << "" << ""
                                 << false << 0 << 1;
        QTest::newRow("-d last") << QStringList{ p, "-d" } << "" << "" << false << 0 << 1;
        // This path stands after the program name, so it is examined like any argument; /d must
        // not match its beginning, or 8080 would become the port.
        QTest::newRow("path starting /d") << QStringList{ p, "/dev/null", "8080" } << "" << ""
                                          << false << 0 << 0;
        QTest::newRow("switches are case-sensitive") << QStringList{ p, "-D", "8080", "-c", "help" }
                                                     << "" << "" << false << 0 << 0;
        QTest::newRow("all three")
            << QStringList{ p, "-I", "a.txt", "-C", "help", "-d", "18080", "-restart" } << "a.txt"
            << "help" << true << 18080 << 0;
        // Once -C has taken -I as its value, that argument isn't examined again. Otherwise x would
        // end up as the import file.
        QTest::newRow("consumed argument is no switch")
            << QStringList{ p, "-C", "-I", "x" } << "" << "-I" << false << 0 << 0;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, importFile);
        QFETCH(QString, command);
        QFETCH(bool, serverMode);
        QFETCH(int, port);
        QFETCH(int, errors);
        const KpLumoraExec::CommandLine line = KpLumoraExec::parseCommandLine(arguments);
        QCOMPARE(line.importFile, importFile);
        QCOMPARE(line.command, command);
        QCOMPARE(line.serverMode, serverMode);
        QCOMPARE(line.port, port);
        // Only the number of errors is compared, so the rows don't depend on their wording.
        QCOMPARE(line.errors.size(), errors);
    }

    void styleSheetMarkers()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Resources/config"));
        QDir(root.path()).mkpath(QStringLiteral("Resources/icons"));
        QFile css(root.filePath(QStringLiteral("Resources/config/test.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("a { image: url(ICONPATH/a.png); border-image: url(ICONPATH/b.png); }\n"
                  "b { image: url(iconpath/c.png); }\n"
                  "c { color: red; }");
        css.close();
        // Must come before the lookups below, which resolve icons and config/test.css under this
        // root.
        KpTestSupport::useInstallRoot(root.path());

        const QString icons = KpPlatformIndependent::addResourcePath(QStringLiteral("icons"));
        const QString sheet = KpLumoraExec::loadStyleSheet(QStringLiteral("config/test.css"));
        const QStringList lines = sheet.split(QLatin1Char('\n'));
        // three lines, each with its break, and one more break at the end
        QCOMPARE(lines.size(), 5);
        // Both markers of the line have to be replaced, not just the first.
        QCOMPARE(lines.at(0), QStringLiteral("a { image: url(%1/a.png); border-image: url(%1/b.png); }")
                                  .arg(icons));
        // the marker is found in any spelling but only the exact one is replaced
        QCOMPARE(lines.at(1), QStringLiteral("b { image: url(iconpath/c.png); }"));
        QCOMPARE(lines.at(2), QStringLiteral("c { color: red; }"));
        // The last source line has no break of its own. The loader adds one for it and one more,
        // so split() yields three texts and two empty pieces.
        QVERIFY(sheet.endsWith(QStringLiteral("\n\n")));

        // A file that can't be found gives an empty string, without even the extra line break.
        QVERIFY(KpLumoraExec::loadStyleSheet(QStringLiteral("config/missing.css")).isEmpty());
        // The temporary directory is deleted when root goes out of scope, so the install root must
        // not keep pointing to it.
        KpTestSupport::useInstallRoot(QString());
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
