// Downloads of theme and resource packages from the demo server's file folder: success, query,
// redirects and their limits, failures that keep the previous file, check sums and a stall.
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>

#include "KpDemoServerProcess.h"
#include "KpDownloadCheck.h"
#include "KpHTTPDownload.h"
#include "KpOutsideNames.h"
#include "KpTestSupport.h"

using KpPLUGIN::KpHTTPDownload;

class TestHttpDownload : public QObject
{
    Q_OBJECT

private:
    KpDemoServerProcess server;
    KpDemoServerProcess secure;
    QString certs;
    QString target;

    QString base(const KpDemoServerProcess& s, const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2/files/").arg(QLatin1String(scheme)).arg(s.port);
    }
    void serve(const QString& name, const QByteArray& content)
    {
        QVERIFY(KpTestSupport::writeFile(QDir(server.dataFolder()).filePath(QStringLiteral("files/") + name), content));
        QVERIFY(KpTestSupport::writeFile(QDir(secure.dataFolder()).filePath(QStringLiteral("files/") + name), content));
    }
    bool fetch(QString url, KpHTTPDownload* download = nullptr)
    {
        KpHTTPDownload own;
        return (download ? download : &own)->get(url, target);
    }
    QByteArray targetContent() const { return KpTestSupport::readFile(target); }

private slots:
    void initTestCase()
    {
        certs = KpTestSupport::scratchPath(QStringLiteral("certs"));
        QCOMPARE(QProcess::execute(QStringLiteral(KP_SOURCE_DIR "/scripts/make-demo-cert"), { certs }), 0);
        QVERIFY(server.start(QString()));
        QVERIFY(secure.start(QString(), { QStringLiteral("--tls-key"), certs + QStringLiteral("/server.pem") }));
        KpHTTPDownload::setCaFileProvider([this] { return certs + QStringLiteral("/ca.pem"); });
        serve(QStringLiteral("pack.zip"), "PACK-CONTENT");
        target = KpTestSupport::scratchPath(QStringLiteral("downloads/pack.zip"));
    }
    void init()
    {
        server.setScenario(QString());
        secure.setScenario(QString());
        server.clearCalls();
        QVERIFY(KpTestSupport::writeFile(target, "OLD"));
    }

    void downloadsWithQuery()
    {
        KpHTTPDownload download;
        QVERIFY(fetch(base(server) + QStringLiteral("pack.zip?v=2"), &download));
        QCOMPARE(targetContent(), QByteArray("PACK-CONTENT"));
        QCOMPARE(download.lastStatus(), 200);
        QCOMPARE(download.fileInfo().size(), qint64(12));
        QVERIFY(!QFile::exists(KpPLUGIN::KpDownloadCheck::partPath(target)));
        QCOMPARE(server.calls(), QStringList{ QStringLiteral("GET /files/pack.zip?v=2") });
    }

    void httpsWithTheLabsAuthority()
    {
        QVERIFY(fetch(base(secure, "https") + QStringLiteral("pack.zip")));
        QCOMPARE(targetContent(), QByteArray("PACK-CONTENT"));
    }

    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("file");
        QTest::newRow("not found") << QString() << "missing.zip";
        QTest::newRow("server error page") << "GET /files/pack.zip|http|500|<html>error</html>" << "pack.zip";
        QTest::newRow("forbidden page") << "GET /files/pack.zip|http|403|denied" << "pack.zip";
        QTest::newRow("empty body") << "GET /files/pack.zip|http|200|" << "pack.zip";
        QTest::newRow("checksum") << QString() << "pack.zip#sha256=00ff";
        QTest::newRow("connection dropped") << "GET /files/pack.zip|drop" << "pack.zip";
        QTest::newRow("other host over http")
            << QStringLiteral("GET /files/pack.zip|http|302|http://localhost:%1/files/pack.zip").arg(server.port)
            << "pack.zip";
    }
    void failuresKeepTheOldFile()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, file);
        QVERIFY(server.setScenario(scenario));
        QVERIFY(!fetch(base(server) + file));
        QCOMPARE(targetContent(), QByteArray("OLD"));
        QVERIFY(!QFile::exists(KpPLUGIN::KpDownloadCheck::partPath(target)));
    }

    void checksumThatMatches()
    {
        const QByteArray sum = QCryptographicHash::hash("PACK-CONTENT", QCryptographicHash::Sha256).toHex();
        QVERIFY(fetch(base(server) + QStringLiteral("pack.zip#sha256=") + QString::fromLatin1(sum)));
        QCOMPARE(targetContent(), QByteArray("PACK-CONTENT"));
        KpHTTPDownload download;
        download.setExpectedChecksum(QByteArray(64, '0'));
        QVERIFY(KpTestSupport::writeFile(target, "OLD"));
        QVERIFY(!fetch(base(server) + QStringLiteral("pack.zip"), &download));
        QCOMPARE(targetContent(), QByteArray("OLD"));
    }

    void redirects()
    {
        const QString b = base(server);
        QVERIFY(server.setScenario(QStringLiteral("GET /files/a.zip|http|301|%1b.zip\n"
                                                  "GET /files/b.zip|http|302|/files/c.zip\n"
                                                  "GET /files/c.zip|http|301|%1pack.zip\n"
                                                  "GET /files/d.zip|http|301|%1a.zip\n")
                                       .arg(b)));
        KpHTTPDownload three;
        QVERIFY(fetch(b + QStringLiteral("a.zip"), &three));
        QCOMPARE(three.redirectCount(), 3);
        QCOMPARE(targetContent(), QByteArray("PACK-CONTENT"));

        QVERIFY(KpTestSupport::writeFile(target, "OLD"));
        QVERIFY(!fetch(b + QStringLiteral("d.zip")));
        QCOMPARE(targetContent(), QByteArray("OLD"));

        // The count is the object's: a second download of the same object follows none.
        QVERIFY(!fetch(b + QStringLiteral("c.zip"), &three));
    }

    void httpsNeverBecomesHttp()
    {
        QVERIFY(secure.setScenario(
            QStringLiteral("GET /files/pack.zip|http|302|%1pack.zip\n").arg(base(server))));
        QVERIFY(!fetch(base(secure, "https") + QStringLiteral("pack.zip")));
        QCOMPARE(targetContent(), QByteArray("OLD"));
    }

    void plainHttpToTheInternetIsRefused()
    {
        QVERIFY(!fetch(QStringLiteral("http://example.invalid/pack.zip")));
        QVERIFY(!fetch(QStringLiteral("ftp://127.0.0.1/pack.zip")));
        QVERIFY(!fetch(base(server))); // no file name
        QCOMPARE(targetContent(), QByteArray("OLD"));
    }

    // The progress dialog names the file as it stands: never as markup, never substituted twice.
    void progressNamesTheFileAsItStands_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& name : KpTestSupport::boxFileNames())
            QTest::newRow(qPrintable(name.first)) << name.second + QStringLiteral(".zip");
    }
    void progressNamesTheFileAsItStands()
    {
        QFETCH(QString, name);
        serve(name, "PACK-CONTENT");
        KpHTTPDownload download;
        QVERIFY(fetch(base(server) + QString::fromLatin1(QUrl::toPercentEncoding(name)), &download));
        QCOMPARE(targetContent(), QByteArray("PACK-CONTENT"));
        QList<QProgressDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                dialogs << dialog;
        }
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first()->windowTitle(), QStringLiteral("Download"));
        QCOMPARE(KpTestSupport::shownText(dialogs.first()->findChild<QLabel*>()),
                 QStringLiteral("Downloading ") + name);
    }

    void stallEnds()
    {
        KpHTTPDownload::setInactivityTimeout(300);
        QVERIFY(server.setScenario(QStringLiteral("GET /files/pack.zip|stall|3\n")));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!fetch(base(server) + QStringLiteral("pack.zip")));
        QVERIFY(clock.elapsed() < 2500);
        QCOMPARE(targetContent(), QByteArray("OLD"));
        KpHTTPDownload::setInactivityTimeout(30000);
    }
};

QTEST_MAIN(TestHttpDownload)
#include "tst_httpdownload.moc"
