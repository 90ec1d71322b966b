#include <QtTest>
class TestDemoServer : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
