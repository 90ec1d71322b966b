// Checks the shape of the application folder that the build produces: the launcher finds
// its host library and its resources only through these relative paths.
#include <QtTest>

class TestBuildFrame : public QObject
{
    Q_OBJECT
private slots:
    void applicationFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("resources") << "Resources";
        QTest::newRow("main plug-in folder") << "Plugins/main";
        QTest::newRow("program folder") << "bin";
    }
    void applicationFolder()
    {
        QFETCH(QString, relative);
        QVERIFY2(QDir(QStringLiteral(KP_APP_DIR)).exists(relative), qPrintable(relative));
    }
};

QTEST_MAIN(TestBuildFrame)
#include "tst_buildframe.moc"
