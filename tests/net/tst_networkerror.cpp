// The error object of the order-server client and the defaults of the networking interface.
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpMessageBox.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworking.h"
#include "KpTR.h"
#include "KpTestSupport.h"

class TestNetworkError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KpTestSupport::useApplicationConfig(QStringLiteral(
            "<applicationConfig><downloadnewversionurl>https://lab.example/get</downloadnewversionurl>"
            "</applicationConfig>"));
    }
    void cleanup() { KpTR::setSourceLanguage(QStringLiteral("en")); }

    void numbers_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("occurred");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<QString>("text");

        const QString bug = QStringLiteral("Error, please fill out the bugreport and send it to our email address.");
        QTest::newRow("none") << "en" << 0 << 0 << false << "An error occoured" << true << "<qt></qt> [0]";
        QTest::newRow("2000 saved nothing, no error")
            << "en" << 2000 << 0 << false << "An error occoured" << true
            << "<qt>The program could not save the updated data. Old data will be used next time when you start the "
               "programm.</qt> [2000]";
        QTest::newRow("3400 default internal") << "en" << 3400 << 2 << true << "Error." << true
                                               << "<qt>" + bug + "</qt> [3400]";
        QTest::newRow("14021 voucher") << "en" << 14021 << 2 << true << "Error." << true
                                       << "<qt>Voucher expired.</qt> [14021]";
        QTest::newRow("14021 german") << "de" << 14021 << 2 << true << "Fehler." << true
                                      << "<qt>Gutschein ist abgelaufen.</qt> [14021]";
        QTest::newRow("1003 unreadable answer")
            << "en" << 1003 << 5 << true << "Network error" << false
            << "<qt>The server sent an answer that this program cannot read. Please try again later.</qt> [1003]";
        QTest::newRow("1003 german")
            << "de" << 1003 << 5 << true << "Netzwerkfehler" << false
            << "<qt>Der Server hat eine Antwort gesendet, die dieses Programm nicht lesen kann. Bitte versuchen Sie es "
               "später noch einmal.</qt> [1003]";
        QTest::newRow("1407 proxy") << "en" << 1407 << 5 << true << "Network error" << false
                                    << "<qt>No accress to proxy, please check your login and password of the proxy "
                                       "connection and try again.</qt> [1407]";
        QTest::newRow("1407 german blanks")
            << "de" << 1407 << 5 << true << "Netzwerkfehler" << false
            << "<qt>Autorisierungsfehler beim Proxy. Überprüfen Sie Benutzername und Kennwort des Proxy  in den "
               "Einstellungen.</qt> [1407]";
        QTest::newRow("-5 internal") << "en" << -5 << 2 << true << "Error." << true << "<qt>" + bug + "</qt> [-5]";
        QTest::newRow("17999 no text") << "en" << 17999 << 2 << true << "Error." << true
                                       << "<qt>" + bug + "</qt> [17999]";
        QTest::newRow("61000 server side") << "en" << 61000 << 4 << true << "Warning." << false
                                           << "<qt>Server error, please try again later.</qt> [61000]";
        QTest::newRow("1020 network hint")
            << "en" << 1020 << 5 << true << "Network error" << false
            << "<qt>No connection.<br>Please check the network configuration of this program in "
               "'Preferences...'.</qt> [1020]";
        QTest::newRow("13009 download address")
            << "en" << 13009 << 2 << true << "Error." << true
            << "<qt><p>The version of this software is deprecated. Please download a newer "
               "version</p><p>https://lab.example/get></p></qt> [13009]";
        QTest::newRow("915 address refused") << "en" << 915 << 5 << true << "Network error" << false
                                             << "<qt>The server address is not allowed. Only secure addresses "
                                                "(https) can be used.</qt> [915]";
    }
    void numbers()
    {
        QFETCH(QString, language);
        QFETCH(int, number);
        QFETCH(int, kind);
        QFETCH(bool, occurred);
        QFETCH(QString, heading);
        QFETCH(bool, critical);
        QFETCH(QString, text);
        KpTR::setSourceLanguage(language);
        KpNetworkErrorVARN error;
        error.raise(number);
        QCOMPARE(int(error.errorType()), kind);
        QCOMPARE(error.errorOccured(), occurred);
        QCOMPARE(error.errorNumber(), number);
        QCOMPARE(error.errorString(), text);
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(error.messageBox(nullptr));
        QCOMPARE(box->text(), heading);
        QCOMPARE(box->informativeText(), text);
        QCOMPARE(box->icon(), critical ? QMessageBox::Critical : QMessageBox::Warning);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
    }

    // The updated data could not be written: the table's sentence first, then which folder and
    // what to do; the folder as it stands in the rich text.
    void masterDataNotSavedNamesTheFolder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::newRow("English")
            << "en" << "An error occoured"
            << "<qt>The program could not save the updated data. Old data will be used next time when you start the "
               "programm.<br><br>There is not enough free disc space in the data folder /data/Lab &amp; Co, or its "
               "files could not be written. Please free some disc space on that drive (for example by deleting "
               "files you no longer need and emptying the waste basket); the program fetches the updated data "
               "again at its next price-list update.</qt> [2000]";
        QTest::newRow("German")
            << "de" << "Ein Fehler ist aufgetreten"
            << "<qt>Das Programm konnte die aktualisierten Daten nicht lokal speichern. Beim nächsten Programmstart "
               "werden Sie wieder die alten Daten vorfinden.<br><br>Im Datenverzeichnis /data/Lab &amp; Co ist "
               "nicht genug Speicherplatz frei, oder seine Dateien konnten nicht geschrieben werden. Bitte schaffen "
               "Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr benötigte Dateien löschen und den "
               "Papierkorb leeren); das Programm holt die aktualisierten Daten bei der nächsten Aktualisierung der "
               "Preisliste erneut.</qt> [2000]";
    }

    void masterDataNotSavedNamesTheFolder()
    {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QString, text);
        KpTR::setSourceLanguage(language);
        KpNetworkErrorVARN error;
        error.raiseMasterDataNotSaved(QStringLiteral("/data/Lab & Co"));
        QCOMPARE(error.errorNumber(), 2000);
        QVERIFY(!error.errorOccured());
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(error.messageBox(nullptr));
        QCOMPARE(box->text(), heading);
        QCOMPARE(box->informativeText(), text);
    }

    void serverMessages()
    {
        KpNetworkErrorVARN error;
        error.setMessageIfEmpty(14020, QStringLiteral("x"));
        error.raise(14020);
        QCOMPARE(error.errorString(), QStringLiteral("<qt>Invalid voucher code.</qt> [14020]"));
        error.setMessage(14020, QStringLiteral("Server says"));
        QCOMPARE(error.errorString(), QStringLiteral("<qt>Server says</qt> [14020]"));
        error.setMessageIfEmpty(14711, QStringLiteral("a"));
        error.raise(14711);
        QCOMPARE(error.errorString(), QStringLiteral("<qt>a</qt> [14711]"));
        error.clear();
        QVERIFY(!error.errorOccured());
        error.raise(14020);
        QCOMPARE(error.errorString(), QStringLiteral("<qt>Server says</qt> [14020]"));

        error.raiseAddressRefused(QStringLiteral("http://example.invalid/<b>"));
        QCOMPARE(error.errorNumber(), 915);
        QVERIFY(error.errorString().contains(QStringLiteral("http://example.invalid/&lt;b&gt;")));
    }

    void baseDefaults()
    {
        KpNetworking base;
        QVERIFY(!base.ping());
        QVERIFY(!base.requestSessionID(nullptr));
        QVERIFY(!base.updateProductList());
        QVERIFY(!base.updateCountryList());
        QVERIFY(!base.downloadPlugin(QStringLiteral("p"), 1, QStringLiteral("/tmp/x")));
        QVERIFY(base.errorOccured());
        QVERIFY(base.loadBalancing());
        QVERIFY(base.updateStoreList());
        QCOMPARE(base.verifyOrder(nullptr, 1), KpNetworking::Success);
        QVERIFY(base.getOrderID().isEmpty());
        QVERIFY(base.getVendorOrderID().isEmpty());
        QVERIFY(base.getErrorString().isEmpty());
        QVERIFY(!base.getErrorMessageBox(nullptr));
        QVERIFY(!base.getNetworkErrorObject());
    }
};

QTEST_MAIN(TestNetworkError)
#include "tst_networkerror.moc"
