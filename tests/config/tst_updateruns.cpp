// The price-list expiry check at start with a fake clock, the boxes it shows and how their
// answers end, the price-list refresh against the demo order server, and the program's version
// information with its texts and its download button.
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpFatal.h"
#include "KpFullDisc.h"
#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpUpdateWizard.h"
#include "KpUrlOpener.h"
#include "KpVersionInfo.h"

namespace {

// The fixed day of the expiry tests. The file dates in triggers_data() are counted back from it,
// so moving this date means recalculating those rows: 30 days before 15 March 2026 is 13 February,
// 60 days before is 14 January.
const QDate today(2026, 3, 15);

// A networking object that answers the version request with the given texts.
class VersionAnswer : public KpNetworking
{
public:
    // Either empty, which plays a server that gives no answer, or five entries long, because
    // checkLatestVersion() reads the indexes 0 to 4 without checking the size.
    QStringList answer; // current, recommended, oldest, download, info
    bool checkLatestVersion(QString* current, QString* recommended, QString* oldest, QString* download,
                            QString* info) override
    {
        // A failed request returns before anything is written, so the caller's five strings keep
        // what they held.
        if (answer.isEmpty())
            return false;
        *current = answer.at(0);
        *recommended = answer.at(1);
        *oldest = answer.at(2);
        *download = answer.at(3);
        *info = answer.at(4);
        return true;
    }
};

} // namespace

// The tests drive the real expiry check, wizard and version dialog through replaceable hooks: the
// clock, the answer policy of the message boxes and the opener for web addresses. The hooks write
// to the members below and init() puts these back before each test, so a test only sets its
// limits, its price list and its answer, and then compares what was recorded.
class TestUpdateRuns : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase() and shared by the tests, so a scenario set in one test stays
    // in force until it is taken back.
    KpDemoServerProcess server;
    QString url;
    // The texts of the boxes in the order they were shown, written by the answer policy that
    // initTestCase() installs.
    QStringList boxes;
    QString answer;   // the text of the button that answers every box ("" : Escape)
    QList<QUrl> opened;

    // Installs a lab configuration whose service addresses all lead to the demo server, with the
    // given elements added. It needs url, so the server must have been started before.
    void useLab(const QMap<QString, QString>& limits)
    {
        QMap<QString, QString> elements = { { QStringLiteral("varnserviceurl_http"), url },
                                            { QStringLiteral("varnserviceurl_https"), url },
                                            { QStringLiteral("varnserviceurl_upload"), url },
                                            { QStringLiteral("sileserviceurl"), url } };
        // Inserting after the addresses lets an entry in limits replace one of them, as
        // QMap::insert() overwrites the value of an existing key.
        for (auto it = limits.cbegin(); it != limits.cend(); ++it)
            elements.insert(it.key(), it.value());
        KpTestSupport::useTestLabConfig(KpTestSupport::scratchPath(QStringLiteral("lab.xml")), elements);
        KpNetworkingVARN::resetClassState();
    }
    // The fixture's price list with the date (ten characters) at bytes 21 to 30.
    void writeProductList(const QString& date)
    {
        QByteArray list = KpTestSupport::readFile(KpTestSupport::fixturePath(QStringLiteral("cart/productlist.xml")));
        // This opening is exactly 21 bytes long, which is what makes 21 the offset of the date
        // here and in productListDate(). A fixture with another opening is caught here instead of
        // being overwritten in the wrong place. A failed QVERIFY leaves only this helper; the
        // calling test is marked as failed but runs on.
        QVERIFY(list.startsWith("<content lastchange=\""));
        // The text must be ten characters long, or the rest of the file shifts. That is why the
        // unreadable date in triggers_data() is "yesterday." with its full stop.
        list.replace(21, 10, date.toLatin1());
        QVERIFY(KpTestSupport::writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")), list));
        // Comes after the write, so that a list object created from the earlier file is not used
        // for the new one.
        KpProductList::resetInstance();
    }
    // Runs the expiry check; true when it ended the program.
    static bool checkUpdateStops()
    {
        // With the guard in scope, the end of the program arrives here as a KpFatalError, so the
        // test process survives it and can look at the boxes and the file afterwards.
        KpFatal::Guard guard;
        try {
            KpConfig::instance()->checkUpdate();
        } catch (const KpFatalError&) {
            return true;
        }
        return false;
    }
    // Reads back the ten bytes that writeProductList() sets. The tests use it to tell whether the
    // file on disc was replaced or left alone.
    QString productListDate() const
    {
        return QString::fromLatin1(
            KpTestSupport::readFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"))).mid(21, 10));
    }

private slots:
    void initTestCase()
    {
        // The order matters in this function: the test home is set before the first use of
        // KpConfig, the server runs before its address is read, and useLab() needs that address.
        // The configuration folder is created last, for writeProductList() to write into.
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QVERIFY(server.start(QString()));
        url = QString::fromLatin1(server.endpoint());
        useLab({});
        QDir().mkpath(KpConfig::instance()->addConfigPath(QString()));
        // Answers each box without a user: it records the text and then presses the button whose
        // label equals the current answer. As it captures this, a test changes the reply just by
        // assigning to answer.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
            boxes << box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer)
                    return button;
            }
            // "Ok" is also looked up as a standard button, for the case that its label reads
            // differently. For other answers without a matching button, the null pointer stands
            // for Escape.
            return answer == QLatin1String("Ok") ? box->button(QMessageBox::Ok) : nullptr;
        });
        // Records the address and reports success, so no browser is started during the tests.
        KpUrlOpener::setOpener([this](const QUrl& address) {
            opened << address;
            return true;
        });
    }
    // Qt Test calls this before each data row too, so rows do not see each other's boxes, calls or
    // settings.
    void init()
    {
        KpClock::setNow([] { return QDateTime(today, QTime(9, 0)); });
        boxes.clear();
        opened.clear();
        answer = QStringLiteral("Update later");
        // A successful version answer is kept by KpVersionInfo, so without this reset a later row
        // would be judged by the versions of an earlier one.
        KpVersionInfo::reset();
        // The "always" row of updateNow() switches this setting on; left on, it would carry over
        // into the tests that follow.
        KpConfig::instance()->setUpdateProductlistAtStart(false);
        server.clearCalls();
    }
    void cleanupTestCase()
    {
        // The empty functions take the hooks out again. Two of them capture this and must not be
        // called once the test object is gone.
        KpClock::setNow(KpClock::Now());
        KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
        KpUrlOpener::setOpener(KpUrlOpener::Opener());
    }

    // The limits come in pairs around their boundary. With 30 days, a list of 13 February is
    // exactly 30 days old and passes, while one of 12 February is 31 days old and brings the box.
    void triggers_data()
    {
        QTest::addColumn<QString>("mandatoryDays");
        QTest::addColumn<QString>("recommendedDays");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("voluntary");
        QTest::addColumn<QString>("fileDate");
        QTest::addColumn<QString>("box");
        // Zero days, zero months and "off" disable the checks, so even a list more than six years
        // old brings no box.
        QTest::newRow("all off") << "0" << "0" << "0" << "off" << "2020-01-01" << "";
        QTest::newRow("recommended, one day over") << "0" << "30" << "0" << "off" << "2026-02-12" << "Price list out of date.";
        QTest::newRow("recommended, on the day") << "0" << "30" << "0" << "off" << "2026-02-13" << "";
        QTest::newRow("mandatory, one day over") << "60" << "0" << "0" << "off" << "2026-01-13" << "Price list expired.";
        QTest::newRow("mandatory, on the day") << "60" << "0" << "0" << "off" << "2026-01-14" << "";
        // The voluntary check goes by the calendar month, not by days: 28 February is only 15 days
        // back but lies in the month before, while 1 March is 14 days back in the same month.
        QTest::newRow("voluntary, month after") << "0" << "0" << "0" << "on" << "2026-02-28" << "Price list out of date.";
        QTest::newRow("voluntary, same month") << "0" << "0" << "0" << "on" << "2026-03-01" << "";
        // The interval counts whole months: three months before 15 March 2026 is 15 December 2025,
        // which still passes, and the day before does not.
        QTest::newRow("interval, over") << "0" << "0" << "3" << "off" << "2025-12-14" << "Price list expired.";
        QTest::newRow("interval, on the day") << "0" << "0" << "3" << "off" << "2025-12-15" << "";
        // With a limit set, a date that cannot be read counts as out of date.
        QTest::newRow("date unreadable") << "0" << "30" << "0" << "off" << "yesterday." << "Price list out of date.";
    }
    // Which limit shows which box; refusing a recommended update goes on, refusing a mandatory
    // one ends the program with a failure status.
    void triggers()
    {
        QFETCH(QString, mandatoryDays);
        QFETCH(QString, recommendedDays);
        QFETCH(QString, months);
        QFETCH(QString, voluntary);
        QFETCH(QString, fileDate);
        QFETCH(QString, box);
        useLab({ { QStringLiteral("mandatoryupdateafterdays"), mandatoryDays },
                 { QStringLiteral("recommendedupdateafterdays"), recommendedDays },
                 { QStringLiteral("mandatoryproductlistupdateinterval"), months },
                 { QStringLiteral("voluntaryproductlistupdate"), voluntary } });
        writeProductList(fileDate);
        server.clearCalls();
        // The expected box decides the answer: only the box for an expired list is answered with
        // "Quit application", the other one with "Update later".
        answer = box == QLatin1String("Price list expired.") ? QStringLiteral("Quit application")
                                                              : QStringLiteral("Update later");
        const bool stopped = checkUpdateStops();
        // Comparing the whole list also proves that no second box followed.
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{ box });
        QCOMPARE(stopped, box == QLatin1String("Price list expired."));
        // Refusing must leave both sides untouched: no call reached the server, and the file still
        // carries the date it was given.
        QVERIFY(server.calls().isEmpty());
        QCOMPARE(productListDate(), fileDate.left(10));
    }

    // "Update now" refreshes from the demo order server and says so; "Update always" also
    // makes every later start refresh first.
    void updateNow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("always");
        QTest::newRow("now") << "Update now" << false;
        QTest::newRow("always") << "Update always" << true;
    }
    void updateNow()
    {
        QFETCH(QString, button);
        QFETCH(bool, always);
        useLab({ { QStringLiteral("recommendedupdateafterdays"), QStringLiteral("30") } });
        writeProductList(QStringLiteral("2025-01-01"));
        KpClock::setNow(KpClock::Now());   // the master data carry the real date
        answer = button;
        KpConfig::instance()->checkUpdate();
        // value(0) gives an empty text when no box was shown, so this comparison fails cleanly and
        // returns before last() is called on an empty list.
        QCOMPARE(boxes.value(0), QStringLiteral("Price list out of date."));
        QCOMPARE(boxes.last(), QStringLiteral("Updating price list."));
        QCOMPARE(productListDate(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(KpConfig::instance()->updateProductlistAtStart(), always);
        const QStringList calls = server.calls();
        // The version information is requested before the session for the refresh is opened, and
        // the main data are fetched a single time. init() emptied the call list, so only this
        // refresh is counted.
        QVERIFY(calls.indexOf(QStringLiteral("getVersionInfo")) < calls.indexOf(QStringLiteral("openSessionLight")));
        QCOMPARE(calls.count(QStringLiteral("getMainDataCombined")), 1);
    }

    // A mandatory refresh that fails ends the program after saying so.
    void failedMandatoryUpdateQuits()
    {
        useLab({ { QStringLiteral("mandatoryupdateafterdays"), QStringLiteral("60") } });
        writeProductList(QStringLiteral("2025-01-01"));
        // Makes the server drop the call that fetches the main data. The list is 438 days old by
        // the fixed clock, far beyond the limit of 60, so the refresh is mandatory.
        QVERIFY(server.setScenario(QStringLiteral("getMainDataCombined|drop")));
        answer = QStringLiteral("Update now");
        const bool stopped = checkUpdateStops();
        // Taken back before the first check of the outcome, because a failing check returns at
        // once and would leave the server dropping calls in later tests.
        QVERIFY(server.setScenario(QString()));
        QVERIFY(stopped);
        QCOMPARE(boxes.first(), QStringLiteral("Price list expired."));
        QCOMPARE(boxes.last(), QStringLiteral("Application quits."));
        QCOMPARE(productListDate(), QStringLiteral("2025-01-01"));
    }

    // "Update price list" while the data folder's disc is full: the lists cannot be kept, and
    // the box says why (the folder, what is needed and free) and what to do, in both languages;
    // the price list in use stays as it was.
    void updateOnAFullDiscNamesTheCause_data()
    {
        QTest::addColumn<QString>("language");
        // Text and informative text of the box joined by "|", as the policy in the test records
        // them; %1 takes the data folder.
        QTest::addColumn<QString>("box");
        QTest::newRow("English")
            << "en"
            << "Updating price list.|<qt>It´s currently not possible to update the price list.<br><br>There is not "
               "enough free disc space in the program's data folder %1 to keep the new price list: at least 10 MB "
               "are needed, and 8 MB are free. The price list you had stays in use. Please free some disc space on "
               "that drive (for example by deleting files you no longer need and emptying the waste basket), then "
               "update the price list again.</qt>";
        QTest::newRow("German")
            << "de"
            << "Preisaktualisierung.|<qt>Aktualisieren der Preisliste ist derzeit nicht möglich.<br><br>Im "
               "Datenverzeichnis %1 des Programms ist nicht genug Speicherplatz frei, um die neue Preisliste zu "
               "speichern: Mindestens 10 MB werden benötigt, frei sind 8 MB. Die bisherige Preisliste bleibt in "
               "Gebrauch. Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr "
               "benötigte Dateien löschen und den Papierkorb leeren), und aktualisieren Sie die Preisliste dann "
               "erneut.</qt>";
    }
    void updateOnAFullDiscNamesTheCause()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        useLab({});
        writeProductList(QStringLiteral("2025-01-01"));
        KpTR::setSourceLanguage(language);
        // Reports 8 * 1024 * 1024 bytes as free, which the box has to show as 8 MB.
        KpOrder::setFreeSpaceProvider([](const QString&, double& total, double& free) {
            total = 1e9;
            free = 8.0 * 1024 * 1024;
            return true;
        });
        QStringList shown;
        // This policy holds a reference to the local list shown, so it must be replaced before the
        // function returns.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&shown](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
            shown << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        // Restores the hooks and the language even when a check below returns early. It is
        // declared after shown and therefore runs before shown is destroyed. The policy it
        // installs repeats the one from initTestCase().
        auto restore = qScopeGuard([this] {
            KpOrder::setFreeSpaceProvider({});
            KpTR::setSourceLanguage(QStringLiteral("en"));
            KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
                boxes << box->text();
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == answer)
                        return button;
                }
                return answer == QLatin1String("Ok") ? box->button(QMessageBox::Ok) : nullptr;
            });
        });
        {
            // The block limits the full disc to the wizard's run, so it is over before the price
            // list is read back.
            KpTestSupport::FullDisc disc(10);
            QVERIFY(disc.isFull());
            KpProductUpdateWizard run(false);
            run.exec();
        }
        const QString folder = QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath());
        QCOMPARE(shown, QStringList{ box.arg(folder) });
        QCOMPARE(productListDate(), QStringLiteral("2025-01-01"));
    }

    // The program's own version, 040906, stays the same while the server's three move past it one
    // by one. A newer current version only changes the text, a newer recommended one also brings
    // the box, and a newer oldest one makes the program unusable.
    void versionTexts_data()
    {
        QTest::addColumn<QStringList>("versions");   // current, recommended, oldest (own: 040906)
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("boxesShown");         // when asked before an order
        QTest::newRow("newest") << QStringList{ "040906", "040900", "040000" } << "You are using the newest version."
                                << false << true << 0;
        QTest::newRow("developer") << QStringList{ "040905", "040900", "040000" }
                                   << "You are using an unreleased developer version." << true << true << 0;
        QTest::newRow("newer exists") << QStringList{ "041000", "040900", "040000" }
                                      << "There is a newer version of this porgram." << true << true << 0;
        QTest::newRow("recommended") << QStringList{ "041000", "041000", "040000" }
                                     << "We recommend to download the newest version of this program." << true << true << 1;
        QTest::newRow("too old") << QStringList{ "041000", "041000", "041000" }
                                 << "Please get the newest version of this program." << true << false << 1;
    }
    void versionTexts()
    {
        QFETCH(QStringList, versions);
        QFETCH(QString, status);
        QFETCH(bool, details);
        QFETCH(bool, usable);
        QFETCH(int, boxesShown);
        VersionAnswer net;
        // The last entry carries markup on purpose: the text must show it escaped, and the raw tag
        // must not appear even in the row without details.
        net.answer = versions + QStringList{ QStringLiteral("https://lab.example/get"), QStringLiteral("<b>Neu</b> & mehr") };
        KpVersionInfo* info = KpVersionInfo::instance(&net);
        QVERIFY(info->isValid());
        const QString text = info->infoString();
        QVERIFY2(text.startsWith(QStringLiteral("<qt>") + status + QStringLiteral("<p>")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("<strong>4.9.6</strong>")), details);
        QCOMPARE(text.contains(QStringLiteral("&lt;b&gt;Neu&lt;/b&gt; &amp; mehr")), details);
        QVERIFY(!text.contains(QStringLiteral("<b>Neu")));
        answer = QStringLiteral("Download");
        // The result tells whether this version may still be used, not whether the user chose the
        // download: the "too old" row opens the address and still returns false.
        QCOMPARE(info->showUpdateDialogIfRecommended(nullptr, false), usable);
        QCOMPARE(boxes.size(), boxesShown);
        QCOMPARE(opened, boxesShown ? QList<QUrl>{ QUrl(QStringLiteral("https://lab.example/get")) } : QList<QUrl>());
    }

    // Only a secure web address is opened; no version information: no orders.
    void versionEdges()
    {
        VersionAnswer net;
        // The recommended version is newer, so the box appears and "Download" is pressed, yet the
        // file address must not reach the opener. The program stays usable because the oldest
        // version allowed is 040000.
        net.answer = QStringList{ "041000", "041000", "040000", "file:///etc/passwd", "" };
        answer = QStringLiteral("Download");
        QVERIFY(KpVersionInfo::instance(&net)->showUpdateDialogIfRecommended(nullptr, false));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(opened.isEmpty());
        QCOMPARE(KpVersionInfo::versionify(QStringLiteral("040906")), QStringLiteral("4.9.6"));

        // The first answer was a good one and would be kept, so it has to be dropped before a
        // failing server can be tried.
        KpVersionInfo::reset();
        boxes.clear();
        VersionAnswer silent;
        answer = QStringLiteral("Ok");
        KpVersionInfo* none = KpVersionInfo::instance(&silent);
        // The box comes from instance() itself, as nothing else has been called since the list was
        // cleared.
        QCOMPARE(boxes, QStringList{ "Network error." });
        QVERIFY(!none->showUpdateDialogIfRecommended(nullptr, false));
        QCOMPARE(none->infoString(), QStringLiteral("The server is currently not able to send version information."));
        // A failed fetch is tried again, a good one is kept.
        silent.answer = QStringList{ "040906", "040906", "040000", "", "" };
        QVERIFY(KpVersionInfo::instance(&silent)->isValid());
        // From here the server would fail again; the object stays valid because the good answer is
        // not fetched anew.
        silent.answer.clear();
        QVERIFY(KpVersionInfo::instance(&silent)->isValid());
    }
};

QTEST_MAIN(TestUpdateRuns)
#include "tst_updateruns.moc"
