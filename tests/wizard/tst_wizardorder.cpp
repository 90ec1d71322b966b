// The configurable order wizard: pages from the configuration's wizard element through the
// page registry, the step graph, commit pages found from the successors, inherited
// attributes, the container and debug page types and the wizard kinds' tryNew.
#include <QtTest/QtTest>

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpRestarter.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizPageOrder.h"
#include "KpWizPageOrderContainer.h"
#include "KpWizPageOrderDebug.h"
#include "KpWizardOrderCD.h"
#include "KpWizardOrderNet.h"
#include "KpWizardOrderResume.h"

namespace {

// Shared log of the probe pages, one "name:event" entry per call in call order. init() empties it
// before each test and each data row, so the counts and positions a test checks cover only its own
// wizard.
QStringList calls;

// A page type of the test: answers from its element ("validate", "confirm", "complete"), no
// way back with noreturn="true", and a record of what was called.
class ProbePage : public KpWizPageOrder
{
public:
    // Builds the prototype that initTestCase registers. It has no configuration element of its
    // own; the pages of a wizard come from clone().
    ProbePage() = default;
    ProbePage(const KpWizConfigPage& element, QWidget* parent) : KpWizPageOrder(element, parent) {}
    QString name() const { return config().attribute(QStringLiteral("name"), QString()); }
    // Tests change this through setComplete(), so that completeChanged goes out with the new
    // value.
    bool complete = true;
    bool isComplete() const override { return complete; }
    // The attribute's number is handed on as it stands, even -1 or 3, which lets containerAnswers
    // check how a container treats odd answers. Without the attribute the answer is 2, which lets
    // Progress move on.
    qint8 validate() override
    {
        calls << name() + QStringLiteral(":validate");
        return qint8(config().attributeToInt(QStringLiteral("validate"), 2));
    }
    qint8 confirmReady() override
    {
        calls << name() + QStringLiteral(":confirm");
        return qint8(config().attributeToInt(QStringLiteral("confirm"), 2));
    }
    // Logged apart from the content call, since a page builds its content once but is filled at
    // each entry.
    void initializeFill() override { calls << name() + QStringLiteral(":fill"); }
    void clear() override { calls << name() + QStringLiteral(":clear"); }
    // True unless the element says noreturn="true". A false answer disables Back on this page and
    // turns the page before it into a commit page.
    bool canGoBackFromThisPage() const override { return !config().attributeToBool(QStringLiteral("noreturn"), false); }
    // The label carries the page's name as text and as object name, so a test can find the content
    // with findChild() wherever a container has put it. It is returned without a parent; the
    // caller has to place it.
    QWidget* createContentWidget() override
    {
        calls << name() + QStringLiteral(":content");
        auto* content = new QLabel(name());
        content->setObjectName(name());
        return content;
    }
    // Runs on the registered prototype but takes nothing from it: the new page is defined by the
    // element alone, so pages of one type share no state.
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override
    {
        return new ProbePage(element, parent);
    }
    // The value is stored before the signal goes out, because a directly connected slot asks
    // isComplete() while the signal is still being delivered.
    void setComplete(bool value)
    {
        complete = value;
        emit completeChanged();
    }
};

// Puts the wizard elements just before the closing tag of the test lab's document and makes the
// result the current configuration. replace() works on every match, so the closing tag may occur
// only once in that document.
void useWizards(const QString& wizards)
{
    QString text = QString::fromUtf8(KpTestSupport::applicationConfigDocument(KpTestSupport::testLabElements()));
    text.replace(QStringLiteral("</applicationConfig>"), wizards + QStringLiteral("</applicationConfig>"));
    KpTestSupport::useApplicationConfig(text);
}

// An online wizard of the pages (the content of a wizard element of type "net").
std::unique_ptr<KpWizardOrderNet> netWizard(const QString& pages, const QString& wizardAttributes = QString())
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the attributes would
    // stay as text. The configuration must be set before tryNew(), which looks for its wizard
    // element there.
    useWizards(QStringLiteral("<wizard type=\"net\" %1>%2</wizard>").arg(wizardAttributes, pages));
    // The caller owns the wizard. tryNew() gives null when the configuration has no wizard of the
    // kind, so the pointer can be empty.
    return std::unique_ptr<KpWizardOrderNet>(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
}

// Calls the handler itself instead of click(), which does nothing on a disabled button. Tests that
// care about the enabled state therefore check the button separately.
void progress(KpWizardOwn* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

// ProbePage has no Q_OBJECT, so qobject_cast cannot name it and dynamic_cast is used. A page of
// another type, or no page, gives an empty name.
QString probeName(KpWizardOrder* wizard)
{
    auto* page = dynamic_cast<ProbePage*>(wizard->currentPage());
    return page ? page->name() : QString();
}

} // namespace

// Each test sets its own configuration and builds its own wizard, but the page registry, the order
// singleton, the call log and the restart hooks are shared by the whole run. Qt Test calls
// initTestCase() once and init() before each test and each data row.
class TestWizardOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        // The tests compare window titles and button texts with English strings such as "Finish".
        KpTR::setSourceLanguage(QStringLiteral("en"));
        // Must happen before the first wizard is built, since a page type missing from the
        // registry is skipped with a warning.
        KpWizPageOrder::regist(QStringLiteral("probe"), new ProbePage);
        KpTestSupport::freshCart();
    }
    // failedOrderFiles leaves lambdas in KpRestarter that hold references to its local variables.
    // They are dropped here before another test could reach them.
    void init()
    {
        calls.clear();
        KpRestarter::setStarter({});
        KpRestarter::setQuitter({});
    }

    void registryHasTheFrameworkTypes()
    {
        // A dynamic_cast of null is null, so this fails for a missing entry as well as for one of
        // the wrong class.
        QVERIFY(dynamic_cast<KpWizPageOrderDebug*>(KpWizPageOrder::prototypes()->value(QStringLiteral("debug"))));
        QVERIFY(dynamic_cast<KpWizPageOrderContainer*>(KpWizPageOrder::prototypes()->value(QStringLiteral("container"))));
    }

    void tryNewNeedsTheGraph()
    {
        // The wizard type is compared exactly: "Net" does not count as "net", so none of the three
        // kinds finds its element. Page types are more lenient, see " PROBE " in stepGraph.
        useWizards(QStringLiteral("<wizard type=\"Net\"><page type=\"debug\" step=\"1\"/></wizard>"));
        QVERIFY(!KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(!KpWizardOrderResume::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(!KpWizardOrderCD::tryNew(KpOrder::instance(), nullptr, {}));
        // Two wizards in one configuration: each kind picks the element of its own type.
        useWizards(QStringLiteral("<wizard type=\"net\"><page type=\"debug\" step=\"1\"/></wizard>"
                                  "<wizard type=\"resume\"><page type=\"debug\" step=\"1\"/></wizard>"));
        std::unique_ptr<KpWizardOrderNet> net(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(net);
        QCOMPARE(net->windowTitle(), QStringLiteral("Assistent for online ordering"));
        QCOMPARE(net->size(), QSize(750, 640));
        std::unique_ptr<KpWizardOrderResume> resume(KpWizardOrderResume::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(resume);
        QCOMPARE(resume->windowTitle(), QStringLiteral("Continue online order"));
    }

    void stepGraph()
    {
        // Ids follow the order of the known pages: a=1, b=2, b2=3, d=4, g=5. Page x gets no id,
        // which leaves step 3 without a page; steps 5 and 6 have none either.
        auto wizard = netWizard(QStringLiteral(
                                    "<page type=\" PROBE \" name=\"a\" step=\"1\" next=\"5\"/>"
                                    "<page type=\"probe\" name=\"b\" step=\"2\"/>"
                                    "<page type=\"probe\" name=\"b2\" step=\"2\"/>"
                                    "<page type=\"unknown\" name=\"x\" step=\"3\"/>"
                                    "<page type=\"probe\" name=\"d\" step=\"4\" next=\"8\"/>"
                                    "<page type=\"probe\" name=\"g\" step=\"7\" next=\"2\"/>"),
                                QStringLiteral("height=\"500\""));
        // The height of 500 gives a window 520 high, and the width, which is not given, stays at
        // the default of 750.
        QCOMPARE(wizard->size(), QSize(750, 520));
        QCOMPARE(wizard->pageCount(), 5); // the unknown type is skipped
        QCOMPARE(probeName(wizard.get()), QStringLiteral("a"));
        // Steps 2 and 3 show both rules of the lookup: of several pages of one step the first
        // counts (b, id 2, not b2), and a step without a page leads to the next higher one (step
        // 4, d, id 4).
        QCOMPARE(wizard->idOfStep(2), 2);
        QCOMPARE(wizard->idOfStep(3), 4);
        progress(wizard.get()); // next 5: the page of step 7
        QCOMPARE(probeName(wizard.get()), QStringLiteral("g"));
        progress(wizard.get()); // back to step 2: the first page of that step
        QCOMPARE(probeName(wizard.get()), QStringLiteral("b"));
        // b has no next attribute, so its next step is its own plus one: 2 + 1 = 3. Page b2 is
        // passed over, although it comes right after b in the configuration.
        progress(wizard.get()); // step 3 is not mapped: step 4
        QCOMPARE(probeName(wizard.get()), QStringLiteral("d"));
        // The order of one Progress: the page being left validates, then the page being entered is
        // asked whether it is ready, builds its content and is filled. Content is thus built at
        // the entry and not with the wizard.
        QCOMPARE(calls.mid(calls.indexOf(QStringLiteral("b:validate"))),
                 QStringList({ QStringLiteral("b:validate"), QStringLiteral("d:confirm"),
                               QStringLiteral("d:content"), QStringLiteral("d:fill") }));
        // no page at or above step 8: Progress stays with a warning
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page of step 8")));
        // One press gives both warnings: the search for step 8 finds nothing above step 7 and
        // yields id 0, which names no page. Both must be announced before the press, and the test
        // fails if either does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page with the id 0")));
        progress(wizard.get());
        QCOMPARE(probeName(wizard.get()), QStringLiteral("d"));
        // The page before d (id 4) is b (id 2) and not its neighbour b2 (id 3). The first page is
        // its own predecessor.
        QCOMPARE(wizard->getPreviousPage(4), wizard->pageOrder(2));
        QCOMPARE(wizard->getPreviousPage(1), wizard->pageOrder(1));
    }

    void finishPageAndProgressTexts()
    {
        // is_final is read without regard to case or surrounding blanks. Page c stands behind the
        // final page to show that b still has no next step.
        auto wizard = netWizard(QStringLiteral(
            "<page type=\"probe\" name=\"a\" step=\"1\" progressButtonText=\"Onward\"/>"
            "<page type=\"probe\" name=\"b\" step=\"2\" is_final=\" TRUE \"/>"
            "<page type=\"probe\" name=\"c\" step=\"3\"/>"));
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->text(), QStringLiteral("Onward"));
        progress(wizard.get());
        KpWizPageOrder* finish = wizard->pageOrder(wizard->currentId());
        QCOMPARE(finish->progressType(), KpWizPageOwn::ProgressFinish);
        QVERIFY(finish->possibleNextSteps().isEmpty());
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->text(), QStringLiteral("Finish"));
        // -1 is neither Accepted (1) nor Rejected (0), so the value checked below can only come
        // from the finish itself.
        wizard->setResult(-1);
        progress(wizard.get());
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(probeName(wizard.get()), QStringLiteral("b"));
    }

    // The page before one without a way back becomes a commit page at its first entry.
    void commitPageFromSuccessors()
    {
        auto wizard = netWizard(QStringLiteral("<page type=\"probe\" name=\"a\" step=\"1\"/>"
                                               "<page type=\"probe\" name=\"b\" step=\"2\"/>"
                                               "<page type=\"probe\" name=\"send\" step=\"3\" noreturn=\"true\"/>"
                                               "<page type=\"probe\" name=\"end\" step=\"4\" is_final=\"true\"/>"));
        // netWizard() makes the first page current without initializing it, and the progress type
        // is settled from the successors in initialize(). Page a stays at Continue because b
        // allows the way back.
        wizard->currentPage()->initialize(); // what exec does
        QCOMPARE(wizard->currentPage()->progressType(), KpWizPageOwn::ProgressContinue);
        progress(wizard.get());
        QCOMPARE(wizard->currentPage()->progressType(), KpWizPageOwn::ProgressCommit);
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->text(), QStringLiteral("Order"));
        // The commit page itself can still be left backwards; Back closes only once "send" is
        // reached.
        QVERIFY(wizard->button(KpWizardOwn::Back)->isEnabled());
        progress(wizard.get());
        QCOMPARE(probeName(wizard.get()), QStringLiteral("send"));
        QVERIFY(!wizard->button(KpWizardOwn::Back)->isEnabled());
        // a second entry only fills
        wizard->currentPage()->initialize();
        // The entry through Progress built the content and filled it, the direct initialize() only
        // filled it again: one content call, two fills.
        QCOMPARE(calls.count(QStringLiteral("send:content")), 1);
        QCOMPARE(calls.count(QStringLiteral("send:fill")), 2);
    }

    void wizardStartClearsTheLogin()
    {
        // The customer hangs on the order singleton and outlives any wizard, so a login would
        // carry over to the next one. Building a wizard, without exec(), is enough to empty the
        // password.
        KpCustomer* customer = KpOrder::instance()->customer();
        customer->set(QStringLiteral("username"), QStringLiteral("demo"));
        customer->set(QStringLiteral("password"), QStringLiteral("demo"));
        auto wizard = netWizard(QStringLiteral("<page type=\"probe\" name=\"a\" step=\"1\"/>"));
        QVERIFY(customer->get(QStringLiteral("password")).isEmpty());
    }

    void emptyWizard()
    {
        // The ignored messages are set before the wizard is built because the warnings come during
        // its construction. The broader "no page" pattern further down would match these two as
        // well, so it is set only afterwards.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page of a known type")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page type \"nosuchpage\"")));
        auto wizard = netWizard(QStringLiteral("<page type=\"NoSuchPage\" step=\"1\"/>"));
        QVERIFY(wizard);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page")));
        // Without a page exec() returns 0, the value of QDialog::Rejected, at once; otherwise the
        // test would wait in the dialog's event loop.
        QCOMPARE(wizard->exec(), 0);
    }

    void restartPrefix_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("left");
        QTest::newRow("prefix") << "restart:disk full" << true << "disk full";
        QTest::newRow("inside only") << "disk restart: full" << false << "disk restart: full";
        // Once the message starts with the prefix, every "restart:" in it is removed, not just the
        // first. Without the prefix at the start the text is left alone, as the row above shows.
        QTest::newRow("prefix and inside") << "restart:a restart:b" << true << "a b";
        QTest::newRow("other case") << "Restart:a" << false << "Restart:a";
    }
    void restartPrefix()
    {
        QFETCH(QString, message);
        QFETCH(bool, restart);
        QFETCH(QString, left);
        auto wizard = netWizard(QStringLiteral("<page type=\"probe\" name=\"a\" step=\"1\"/>"));
        // restart() takes the message by reference and cuts the prefix out, so the text can be
        // compared only after this call.
        QCOMPARE(wizard->restart(message), restart);
        QCOMPARE(message, left);
    }

    // The order files failed: a plain message rejects, a "restart:" one asks, quits and
    // restarts only after "Try to reorder".
    void failedOrderFiles_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("restarts");
        // NoButton is only a filler here, as a plain message opens no box.
        QTest::newRow("plain") << "write failed" << int(QMessageBox::NoButton) << false << false;
        QTest::newRow("restart, reorder") << "restart:write failed" << int(QMessageBox::Retry) << true << true;
        QTest::newRow("restart, close") << "restart:write failed" << int(QMessageBox::Abort) << true << false;
    }
    void failedOrderFiles()
    {
        QFETCH(QString, message);
        QFETCH(int, answer);
        QFETCH(bool, quits);
        QFETCH(bool, restarts);
        auto wizard = netWizard(QStringLiteral("<page type=\"probe\" name=\"a\" step=\"1\"/>"));
        QStringList started;
        bool quit = false;
        // Records what would be started and reports success, so no process is launched.
        KpRestarter::setStarter([&](const QString& program, const QStringList& arguments, const QString& folder) {
            started << program << arguments << folder;
            return true;
        });
        KpRestarter::setQuitter([&] { quit = true; });
        // The recorded box texts pile up over the run and init() does not empty them; the count
        // below needs a fresh list.
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::StandardButton(answer));
        wizard->setResult(-1);
        wizard->reactOnFailureCreateOrderFiles(message);
        // Reset before the first comparison, because a failing QCOMPARE leaves the function at
        // once and would pass the answer on to the next test.
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        QCOMPARE(quit, quits);
        QCOMPARE(KpTestSupport::boxTexts().size(), quits ? 1 : 0);
        if (quits)
            QVERIFY(KpTestSupport::boxTexts().first().startsWith(QStringLiteral("Error while Ordering.|")));
        // On the way through the restart box the result keeps its -1: the program is quit and the
        // wizard is not rejected.
        QCOMPARE(wizard->result(), quits ? -1 : int(QDialog::Rejected));
        if (restarts)
            QCOMPARE(started, QStringList({ QCoreApplication::applicationFilePath(), QStringLiteral("-C"),
                                            QStringLiteral("orderinternet"), QDir::currentPath() }));
        else
            QVERIFY(started.isEmpty());
    }

    void container()
    {
        // The inner container and the probes have no step or next of their own and take 2 and 9
        // from the outer container. The unknown type is dropped, which leaves two sub-pages, s1
        // and the inner container.
        auto wizard = netWizard(QStringLiteral(
            "<page type=\"probe\" name=\"first\" step=\"1\"/>"
            "<page type=\"container\" orientation=\" Horizontal \" step=\"2\" next=\"9\" validate=\"2\">"
            "  <page type=\"probe\" name=\"s1\"/>"
            "  <page type=\"nosuchtype\"/>"
            "  <page type=\"container\" orientation=\"vertical\">"
            "    <page type=\"probe\" name=\"s2\"/>"
            "  </page>"
            "</page>"
            "<page type=\"probe\" name=\"last\" step=\"9\" is_final=\"true\"/>"));
        progress(wizard.get());
        auto* box = qobject_cast<KpWizPageOrderContainer*>(wizard->currentPage());
        QVERIFY(box);
        QCOMPARE(box->subPages().size(), 2);
        auto* s1 = static_cast<ProbePage*>(box->subPages().at(0));
        auto* inner = qobject_cast<KpWizPageOrderContainer*>(box->subPages().at(1));
        QVERIFY(inner);
        auto* s2 = static_cast<ProbePage*>(inner->subPages().at(0));
        // sub-pages inherit through the enclosing pages and reach the wizard
        QCOMPARE(s2->step(), 2);
        QCOMPARE(s2->nextStep(), 9);
        QCOMPARE(s2->wizardOrder(), wizard.get());
        QCOMPARE(s2->order(), KpOrder::instance());
        // both confirmReady were asked; content side by side, nested content inside
        QVERIFY(calls.contains(QStringLiteral("s1:confirm")) && calls.contains(QStringLiteral("s2:confirm")));
        // The nested container's content lies inside this widget, so the search by name meets the
        // outer one first.
        QWidget* content = box->findChild<QWidget*>(QStringLiteral("contentWidget"));
        QVERIFY(content && qobject_cast<QHBoxLayout*>(content->layout()));
        QVERIFY(content->findChild<QLabel*>(QStringLiteral("s1")));
        QVERIFY(content->findChild<QLabel*>(QStringLiteral("s2")));
        // The sub-page does not appear as a page of its own; only the content it made is placed in
        // the container.
        QVERIFY(!s1->isVisibleTo(wizard.get()) || s1->parentWidget() == nullptr);
        // sub-pages are filled once their content exists (and at every entry)
        QCOMPARE(calls.count(QStringLiteral("s1:fill")), 1);
        QCOMPARE(calls.count(QStringLiteral("s2:fill")), 1);
        QVERIFY(calls.indexOf(QStringLiteral("s2:content")) < calls.indexOf(QStringLiteral("s2:fill")));
        // completeness as AND, relayed from a nested sub-page
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        // The signal climbs from s2 through the inner container to the outer one and on to the
        // button. s1 stays complete all the while, so a single incomplete sub-page is enough to
        // block Progress.
        s2->setComplete(false);
        QVERIFY(!box->isComplete());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        s2->setComplete(true);
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        // Back clears the sub-pages of the page returned to
        progress(wizard.get());
        QCOMPARE(probeName(wizard.get()), QStringLiteral("last"));
        wizard->onButtonClicked(KpWizardOwn::Back);
        QVERIFY(calls.contains(QStringLiteral("s1:clear")) && calls.contains(QStringLiteral("s2:clear")));
    }

    // The container answers the smallest of its sub-pages' answers, each taken as 0, 1 or 2.
    void containerAnswers_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("answer");
        QTest::newRow("2 and 1") << 2 << 1 << 1;
        QTest::newRow("1 and 0") << 1 << 0 << 0;
        // Answers outside 0 to 2 are taken as 2 before the smallest is chosen: -1 becomes 2, and
        // the smaller of 2 and 1 is 1. A plain minimum would give -1.
        QTest::newRow("-1 counts as 2") << -1 << 1 << 1;
        QTest::newRow("3 and 2") << 3 << 2 << 2;
        QTest::newRow("-1 does not beat 0") << -1 << 0 << 0;
    }
    void containerAnswers()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, answer);
        // The first arg() fills both "%1" places, the second both "%2" places, so each probe gives
        // the same answer to validate and confirmReady.
        auto wizard = netWizard(QStringLiteral("<page type=\"container\" step=\"1\">"
                                               "<page type=\"probe\" name=\"s1\" validate=\"%1\" confirm=\"%1\"/>"
                                               "<page type=\"probe\" name=\"s2\" validate=\"%2\" confirm=\"%2\"/>"
                                               "</page>")
                                    .arg(first)
                                    .arg(second));
        auto* box = qobject_cast<KpWizPageOrderContainer*>(wizard->currentPage());
        QCOMPARE(int(box->validate()), answer);
        QCOMPARE(int(box->confirmReady()), answer);
        QCOMPARE(calls.count(QStringLiteral("s2:validate")), 1); // every sub-page is asked
    }

    void emptyContainer()
    {
        // The only sub-page is of an unknown type, so the container ends up empty. It then counts
        // as complete and answers 2, so it does not hold up the wizard.
        auto wizard = netWizard(QStringLiteral("<page type=\"container\" step=\"1\"><page type=\"nothing\"/></page>"));
        auto* box = qobject_cast<KpWizPageOrderContainer*>(wizard->currentPage());
        QVERIFY(box->isComplete());
        QCOMPARE(int(box->validate()), 2);
        QCOMPARE(int(box->confirmReady()), 2);
        // initialize() builds the content widget, so it has to run before the lookup. Without an
        // orientation the layout is vertical.
        box->initialize();
        QVERIFY(qobject_cast<QVBoxLayout*>(box->findChild<QWidget*>(QStringLiteral("contentWidget"))->layout()));
    }

    void debugPage_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("type");
        QTest::newRow("commit") << "progress=\"commit\"" << int(KpWizPageOwn::ProgressCommit);
        // The value of progress is compared exactly, so "Commit" falls back to Continue. The row
        // below shows that is_final outranks a commit.
        QTest::newRow("Commit") << "progress=\"Commit\"" << int(KpWizPageOwn::ProgressContinue);
        QTest::newRow("final commit") << "progress=\"commit\" is_final=\"true\"" << int(KpWizPageOwn::ProgressFinish);
    }
    void debugPage()
    {
        QFETCH(QString, attributes);
        QFETCH(int, type);
        // The second page gives the commit row somewhere to go. Ids count pages and not steps, so
        // the page of step 4 has id 2.
        auto wizard = netWizard(
            QStringLiteral("<page type=\"debug\" step=\"3\" msg=\"hello\" %1/><page type=\"debug\" step=\"4\"/>")
                .arg(attributes));
        KpWizPageOwn* page = wizard->currentPage();
        // The type is already known before initialize(), since it comes from the page's own
        // attributes and not from its successors.
        QCOMPARE(int(page->progressType()), type);
        page->initialize();
        QVERIFY(page->findChild<QLabel*>());
        QCOMPARE(page->findChild<QLabel*>()->text(), QStringLiteral("DEBUG: step 3 Msg: hello"));
        // Only the commit row goes on: leaving a commit page closes the way back.
        if (type == KpWizPageOwn::ProgressCommit) {
            progress(wizard.get());
            QCOMPARE(wizard->currentId(), 2);
            QVERIFY(!wizard->button(KpWizardOwn::Back)->isEnabled());
        }
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestWizardOrder)
#include "tst_wizardorder.moc"
