// The wizard shell: the three-valued handshake of validate and confirmReady, the history and
// the Back button over commit pages, finish pages, the close shortcut and the Progress state.
#include <QtTest/QtTest>

#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>

#include "KpWizPageOwn.h"
#include "KpWizardOwn.h"

namespace {

// A page whose answers are set by the test and which records what the wizard asked of it.
class ScriptedPage : public KpWizPageOwn
{
public:
    // The log is borrowed, not owned. Every page of a Fixture writes to the same list, so the
    // order of calls across pages can be checked, not just the calls of one page.
    explicit ScriptedPage(QString name, QStringList* log) : myName(std::move(name)), myLog(log) {}
    // In the answers of validate and confirmReady 0 aborts the dialog, 1 stays on the page shown
    // and 2 goes on. The default of 2 lets a test set only the answer it is about.
    qint8 validateAnswer = 2;
    qint8 confirmAnswer = 2;
    bool complete = true;

    bool isComplete() const override { return complete; }
    qint8 validate() override { *myLog << myName + QStringLiteral(":validate"); return validateAnswer; }
    qint8 confirmReady() override { *myLog << myName + QStringLiteral(":confirm"); return confirmAnswer; }
    void initialize() override { *myLog << myName + QStringLiteral(":initialize"); }
    void clear() override { *myLog << myName + QStringLiteral(":clear"); }
    // Assigning complete directly changes the answer silently. This setter also emits
    // completeChanged, which is how the wizard learns that it has to update its Progress button.
    void setComplete(bool value)
    {
        complete = value;
        emit completeChanged();
    }

private:
    QString myName;
    QStringList* myLog;
};

// A wizard with count scripted pages. The log is declared before the wizard and so destroyed after
// it, which keeps the pointer held by the pages valid for as long as the wizard lives.
struct Fixture
{
    QStringList log;
    KpWizardOwn wizard;
    QList<ScriptedPage*> pages;
    explicit Fixture(int count)
    {
        // Counting from 1 makes the names match the ids given by addPage: p2 has the id 2 but sits
        // at pages.at(1).
        for (int i = 1; i <= count; ++i) {
            auto* page = new ScriptedPage(QStringLiteral("p%1").arg(i), &log);
            pages << page;
            wizard.addPage(page);
        }
    }
    // The handler is called directly instead of clicking the button, so a step works while the
    // wizard is hidden and even when the button is disabled. backOverHistory needs this for its
    // last step.
    void progress() { wizard.onButtonClicked(KpWizardOwn::Progress); }
    void back() { wizard.onButtonClicked(KpWizardOwn::Back); }
    bool backEnabled() const { return wizard.button(KpWizardOwn::Back)->isEnabled(); }
};

} // namespace

// Qt Test runs each private slot as a test and calls a slot once per row where one with the suffix
// _data exists. Each test builds its own wizard, so no history or result carries over.
class TestWizardShell : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        Fixture f(2);
        QCOMPARE(f.wizard.currentId(), 1); // the first page is shown at once
        QCOMPARE(f.wizard.id(f.pages.at(1)), 2);
        QCOMPARE(f.wizard.addPage(f.pages.at(0)), 1); // not added twice
        // Ids start at 1, which leaves 0 free to mean that no page was added.
        QCOMPARE(f.wizard.addPage(nullptr), 0);
        QVERIFY(!f.wizard.page(0));
        QVERIFY(!f.wizard.page(3));
        QVERIFY(!f.backEnabled());
        // isHidden is asked because the wizard itself has not been shown: isVisible would be false
        // for every button here and prove nothing about Cancel.
        QVERIFY(f.wizard.button(KpWizardOwn::Cancel)->isHidden());
        QCOMPARE(f.wizard.button(KpWizardOwn::Progress)->objectName(), QStringLiteral("wizardButtonProgress"));
        QCOMPARE(f.wizard.button(KpWizardOwn::Progress)->text(), QStringLiteral("Next"));
        QVERIFY(f.wizard.findChild<QFrame*>(QStringLiteral("pageBox")));
        QVERIFY(f.wizard.findChild<QFrame*>(QStringLiteral("buttonBox")));
        QCOMPARE(f.pages.at(0)->objectName(), QStringLiteral("wizardPage"));
        QCOMPARE(f.pages.at(0)->wizard(), &f.wizard);
        QVERIFY(!(f.wizard.windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    // What validate of the page left and confirmReady of the page entered decide.
    void handshake_data()
    {
        QTest::addColumn<int>("validateAnswer");
        QTest::addColumn<int>("confirmAnswer");
        QTest::addColumn<int>("current");    // page shown afterwards
        QTest::addColumn<int>("result");     // dialog result, -1 while it runs
        QTest::newRow("go on") << 2 << 2 << 2 << -1;
        QTest::newRow("validate 3 acts as 2") << 3 << 2 << 2 << -1;
        QTest::newRow("validate -1 acts as 2") << -1 << 2 << 2 << -1;
        QTest::newRow("validate stays") << 1 << 2 << 1 << -1;
        QTest::newRow("validate aborts") << 0 << 2 << 1 << int(QDialog::Rejected);
        QTest::newRow("confirm stays") << 2 << 1 << 1 << -1;
        QTest::newRow("confirm aborts") << 2 << 0 << 1 << int(QDialog::Rejected);
        QTest::newRow("confirm 3 acts as 2") << 2 << 3 << 2 << -1;
        QTest::newRow("confirm -1 acts as 2") << 2 << -1 << 2 << -1;
    }
    void handshake()
    {
        QFETCH(int, validateAnswer);
        QFETCH(int, confirmAnswer);
        QFETCH(int, current);
        QFETCH(int, result);
        Fixture f(2);
        // A new QDialog already has the result 0, which equals Rejected. Starting from -1
        // separates a dialog still running from an aborted one: "validate stays" must leave -1,
        // "validate aborts" must turn it into 0.
        f.wizard.setResult(-1);
        f.pages.at(0)->validateAnswer = qint8(validateAnswer);
        f.pages.at(1)->confirmAnswer = qint8(confirmAnswer);
        f.progress();
        QCOMPARE(f.wizard.currentId(), current);
        QCOMPARE(f.wizard.result(), result);
        // initialize only when the page is entered, after its confirmReady
        QCOMPARE(f.log.contains(QStringLiteral("p2:initialize")), current == 2);
        if (current == 2) {
            QVERIFY(f.log.indexOf(QStringLiteral("p2:confirm")) < f.log.indexOf(QStringLiteral("p2:initialize")));
            QVERIFY(f.backEnabled());
        }
    }

    void backOverHistory()
    {
        Fixture f(3);
        f.progress();
        f.progress();
        QCOMPARE(f.wizard.currentId(), 3);
        // Drops the entries of the two forward steps, so that the comparison below can demand the
        // exact list of calls made by Back.
        f.log.clear();
        f.back();
        f.back();
        QCOMPARE(f.wizard.currentId(), 1);
        // Back asks nothing and calls clear on each page returned to
        QCOMPARE(f.log, QStringList({ QStringLiteral("p2:clear"), QStringLiteral("p1:clear") }));
        QVERIFY(!f.backEnabled());
        f.back(); // empty history: nothing
        QCOMPARE(f.wizard.currentId(), 1);
    }

    void commitClosesTheWayBack()
    {
        Fixture f(3);
        f.pages.at(1)->setProgressType(KpWizPageOwn::ProgressCommit);
        f.wizard.setButtonText(KpWizardOwn::CommitText, QStringLiteral("Order"));
        f.progress();
        QCOMPARE(f.wizard.button(KpWizardOwn::Progress)->text(), QStringLiteral("Order"));
        // Being on the commit page does not yet block Back. Only leaving it with Progress does, as
        // the check on page 3 shows.
        QVERIFY(f.backEnabled());
        f.progress();
        QCOMPARE(f.wizard.currentId(), 3);
        QVERIFY(!f.backEnabled());
    }

    void finishAcceptsWithoutNextPage()
    {
        Fixture f(3);
        f.wizard.setResult(-1);
        // The type is changed while p1 is already the current page. Progress must then accept the
        // dialog although p2 and p3 would follow.
        f.pages.at(0)->setProgressType(KpWizPageOwn::ProgressFinish);
        f.progress();
        QCOMPARE(f.wizard.result(), int(QDialog::Accepted));
        QCOMPARE(f.wizard.currentId(), 1);
        QVERIFY(!f.log.contains(QStringLiteral("p2:confirm")));
    }

    void nextIdStopsAtTheLastPage()
    {
        Fixture f(2);
        f.progress();
        // On the last page nextId returns the id of that page, 2 here, and not 3 or 0.
        QCOMPARE(f.wizard.nextId(), 2);
    }

    void cancelAndCloseReject()
    {
        for (int way = 0; way < 3; ++way) {
            Fixture f(2);
            f.wizard.show();
            f.wizard.activateWindow();
            // The window has to be shown and active before the key press of way 1. Way 2 needs it
            // shown too, since QDialog turns a close event into a reject only while it is visible.
            QVERIFY(QTest::qWaitForWindowActive(&f.wizard));
            f.wizard.setResult(-1);
            if (way == 0)
                f.wizard.onButtonClicked(KpWizardOwn::Cancel);
            else if (way == 1)
                QTest::keyClick(&f.wizard, Qt::Key_W, Qt::ControlModifier);
            else
                f.wizard.close();
            QCOMPARE(f.wizard.result(), int(QDialog::Rejected));
            QVERIFY(f.wizard.isHidden());
        }
    }

    void completeChangedUpdatesProgress()
    {
        Fixture f(2);
        QPushButton* progress = f.wizard.button(KpWizardOwn::Progress);
        QVERIFY(progress->isEnabled());
        f.pages.at(0)->setComplete(false);
        QVERIFY(!progress->isEnabled());
        f.pages.at(0)->setComplete(true);
        QVERIFY(progress->isEnabled());
        QVERIFY(progress->isDefault());
        // a page that is no longer shown no longer drives the button
        f.progress();
        f.pages.at(0)->setComplete(false);
        // p2 is the current page and still complete, so the signal from p1 must leave the button
        // enabled.
        QVERIFY(progress->isEnabled());
    }

    // A page that starts its work as soon as it is shown (the CD burn) is entered after the
    // order page: the Progress button shows its whole new text at once, before any layout pass
    // of the event loop, in the look of the demo lab's buttons.
    void progressTextFitsAtOnce_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("next");
        QTest::newRow("English") << QStringLiteral("Order") << QStringLiteral("Continue");
        QTest::newRow("German") << QStringLiteral("Bestellen") << QStringLiteral("Fortfahren");
    }
    void progressTextFitsAtOnce()
    {
        QFETCH(QString, order);
        QFETCH(QString, next);
        Fixture f(3);
        // Border and padding count in the size hint: 1 px and 12 px on each side add 26 px to the
        // width of the text.
        f.wizard.setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #b4c0cd; padding: 4px 12px; }"));
        f.wizard.setButtonText(KpWizardOwn::CommitText, order);
        f.wizard.setButtonText(KpWizardOwn::ContinueText, next);
        // With p2 as commit page the first Progress brings up the CommitText and the second, on
        // entering p3, the ContinueText.
        f.pages.at(1)->setProgressType(KpWizPageOwn::ProgressCommit);
        f.progress();
        f.wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.wizard));
        // Lets pending layout work finish, so the button has settled at the width for the order
        // text before the label changes.
        QCoreApplication::processEvents();
        QPushButton* progress = f.wizard.button(KpWizardOwn::Progress);
        QCOMPARE(progress->text(), order);
        QVERIFY(progress->width() >= progress->sizeHint().width());

        f.progress(); // no event loop between entering the page and its work
        QCOMPARE(f.wizard.currentId(), 3);
        QCOMPARE(progress->text(), next);
        // sizeHint follows the new text immediately, while width changes only when a geometry is
        // applied. A width left over from a shorter label would therefore fail here.
        QVERIFY2(progress->width() >= progress->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 px for \"%2\", which needs %3 px")
                                .arg(progress->width()).arg(next).arg(progress->sizeHint().width())));
    }

    void execRefusedByFirstPage_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("abort") << 0;
        QTest::newRow("stay") << 1;
    }
    void execRefusedByFirstPage()
    {
        QFETCH(int, answer);
        Fixture f(2);
        f.pages.at(0)->confirmAnswer = qint8(answer);
        // Both answers must end exec with 0 without waiting for input: nothing in this test would
        // close a running dialog. Even "stay" ends it, as no page has been entered yet on which to
        // stay.
        QCOMPARE(f.wizard.exec(), 0);
        QVERIFY(!f.log.contains(QStringLiteral("p1:initialize")));
        QVERIFY(f.wizard.isHidden());
    }

    void emptyWizardAndMissingTarget()
    {
        KpWizardOwn empty;
        // The expected warning has to be announced before the call that causes it. The test also
        // fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page")));
        QCOMPARE(empty.exec(), 0);
        // Without a page the answer is 1, stay, so a caller does not go on to a page that does not
        // exist.
        QCOMPARE(empty.validateCurrentPage(), qint8(1));
        QVERIFY(!empty.button(KpWizardOwn::Progress)->isEnabled());

        Fixture f(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page with the id 5")));
        // A missing target is answered with 1 as well: the wizard stays where it is instead of
        // aborting.
        QCOMPARE(f.wizard.confirmReadyPage(5), qint8(1));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestWizardShell)
#include "tst_wizardshell.moc"
