// The message box of all subsystems: server mode closes every box by itself and answers 1;
// the test answer policy drives modal boxes like a user would.
#include <QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "KpMessageBox.h"
#include "KpOutsideNames.h"

using KpPLUGIN::KpMessageBox;

class TestMessageBox : public QObject
{
    Q_OBJECT

private:
    int myBugReports = 0;

    struct Seen
    {
        QString title;
        QWidget* parent = nullptr;
        int width = 0;
        int minimumWidth = 0;
        QString openText;
        bool openIsDefault = false;
        bool asked = false;
    };
    Seen mySeen;

    // Answers with the given choice after noting what the box looked like.
    void answer(std::function<QAbstractButton*(KpMessageBox*)> choose)
    {
        KpMessageBox::setAnswerPolicy([this, choose](KpMessageBox* box) {
            mySeen.asked = true;
            mySeen.title = box->windowTitle();
            mySeen.parent = box->parentWidget();
            mySeen.width = box->width();
            mySeen.minimumWidth = box->minimumWidth();
            QAbstractButton* open = box->button(QMessageBox::Open);
            mySeen.openText = open ? open->text() : QString();
            mySeen.openIsDefault = open && box->defaultButton() == open;
            return choose(box);
        });
    }

private slots:
    void namesStandAsTheyAre_data();
    void namesStandAsTheyAre();

    void init()
    {
        myBugReports = 0;
        mySeen = Seen();
        KpMessageBox::setDaemonMode(false);
        KpMessageBox::setDaemonModeQuery({});
        KpMessageBox::setTranslator({});
        KpMessageBox::setAnswerPolicy({});
        KpMessageBox::setBugReportHandler([this] { ++myBugReports; });
    }

    void cleanup()
    {
        KpMessageBox::setAnswerUnshown(false);
        KpMessageBox::setAnswerPolicy({});
        KpMessageBox::setBugReportHandler({});
        KpMessageBox::setDaemonMode(false);
    }

    // In server mode every box closes itself and answers 1, which is no button: a question
    // never gets a Yes, and the problem report is never started.
    void serverMode_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::newRow("yes/no, default yes") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes);
        QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("cancel only") << int(QMessageBox::Cancel) << int(QMessageBox::NoButton);
    }

    void serverMode()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        KpMessageBox::setDaemonMode(true);
        QVERIFY(KpMessageBox::inDeamonMode());
        answer([](KpMessageBox* box) { return box->button(QMessageBox::Yes); });
        const int result = KpMessageBox::msgBox(QMessageBox::Question, "Go on?", "",
                                                QMessageBox::StandardButtons(buttons),
                                                QMessageBox::StandardButton(defaultButton));
        QCOMPARE(result, 1);
        QVERIFY(result != QMessageBox::Yes);
        QVERIFY(!mySeen.asked); // no user, no test answers in server mode
    }

    void serverModeErrorBox()
    {
        KpMessageBox::setDaemonModeQuery([] { return true; });
        QCOMPARE(KpMessageBox::errorBox(QMessageBox::Critical, "Failed.", "Details"), 1);
        QCOMPARE(myBugReports, 0);
    }

    void answerPolicyPressesTheChosenButton_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No) << int(QMessageBox::No);
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(QMessageBox::Cancel);
    }

    void answerPolicyPressesTheChosenButton()
    {
        QFETCH(int, press);
        QFETCH(int, expected);
        KpMessageBox::answerWith(QMessageBox::StandardButton(press));
        QCOMPARE(KpMessageBox::msgBox(QMessageBox::Question, "Delete the line?", "",
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                      QMessageBox::No),
                 expected);
    }

    // Answered without being shown (the fuzzing harnesses), a box ends as it does when shown:
    // the same result and the same clicked button, Escape included.
    void unshownAnswerEndsAsShown_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press"); // NoButton: Escape
        const int ync = int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const int yn = int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("yes of yes/no/cancel") << ync << int(QMessageBox::Yes);
        QTest::newRow("escape: cancel") << ync << int(QMessageBox::NoButton);
        QTest::newRow("escape: the only button") << int(QMessageBox::Ok) << int(QMessageBox::NoButton);
        QTest::newRow("escape: the no of yes/no") << yn << int(QMessageBox::NoButton);
        QTest::newRow("escape: none rejects") << int(QMessageBox::Save | QMessageBox::Apply)
                                              << int(QMessageBox::NoButton);
        QTest::newRow("absent button: escape") << yn << int(QMessageBox::Ok);
    }

    void unshownAnswerEndsAsShown()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        int results[2];
        QMessageBox::StandardButton clicked[2];
        bool visible[2];
        for (const bool unshown : { false, true }) {
            KpMessageBox::setAnswerUnshown(unshown);
            KpMessageBox box(QMessageBox::Question, "Go on?", "", QMessageBox::StandardButtons(buttons),
                             QMessageBox::NoButton);
            KpMessageBox::setAnswerPolicy([&](KpMessageBox* asked) {
                visible[unshown] = asked->isVisible();
                return asked->button(QMessageBox::StandardButton(press));
            });
            results[unshown] = box.exec();
            clicked[unshown] = box.standardButton(box.clickedButton());
        }
        QCOMPARE(results[1], results[0]);
        QCOMPARE(clicked[1], clicked[0]);
        QVERIFY(visible[0]);
        QVERIFY(!visible[1]);
    }

    // A box built by a caller with a button of its own: the caller reads clickedButton.
    void addedButtonByText()
    {
        KpMessageBox box(QMessageBox::Question, "Reset application", "",
                         QMessageBox::Cancel, QMessageBox::NoButton);
        QPushButton* reset = box.addButton("Delete all preferences", QMessageBox::AcceptRole);
        box.setDefaultButton(reset);
        KpMessageBox::answerWithText("Delete all preferences");
        box.exec();
        QCOMPARE(box.clickedButton(), static_cast<QAbstractButton*>(reset));

        KpMessageBox::answerWithText("no such button"); // presses Escape: Cancel
        box.exec();
        QCOMPARE(box.clickedButton(), box.button(QMessageBox::Cancel));
    }

    void errorBoxOffersTheProblemReport()
    {
        answer([](KpMessageBox* box) { return box->button(QMessageBox::Open); });
        QCOMPARE(KpMessageBox::errorBox(QMessageBox::Critical, "Upload failed.", "Error 1042"),
                 int(QMessageBox::Open));
        QCOMPARE(myBugReports, 1);
        QCOMPARE(mySeen.openText, QString("Open Error Report Assistant"));
        QVERIFY(mySeen.openIsDefault);
    }

    void errorBoxCancelStartsNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }

    void errorBoxCancelStartsNothing()
    {
        QFETCH(bool, escape);
        answer([escape](KpMessageBox* box) {
            return escape ? nullptr : box->button(QMessageBox::Cancel);
        });
        QCOMPARE(KpMessageBox::errorBox(QMessageBox::Warning, "Failed.", ""),
                 int(QMessageBox::Cancel));
        QCOMPARE(myBugReports, 0);
    }

    // Before the main window exists there is nobody to open the report: nothing happens.
    void errorBoxWithoutProblemReport()
    {
        KpMessageBox::setBugReportHandler({});
        KpMessageBox::answerWith(QMessageBox::Open);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^KpMessageBox::errorBox --- WARNING"));
        QCOMPARE(KpMessageBox::errorBox(QMessageBox::Critical, "Start failed.", ""),
                 int(QMessageBox::Open));
    }

    void germanButtonText()
    {
        KpMessageBox::setTranslator([](const QString&, const QString& german) {
            return german.startsWith('@') ? german.mid(1) : german;
        });
        answer([](KpMessageBox* box) { return box->button(QMessageBox::Cancel); });
        KpMessageBox::errorBox(QMessageBox::Critical, "Fehler.", "");
        QCOMPARE(mySeen.openText, QString::fromUtf8("Fehler-Assistent Öffnen"));
    }

    // No title, at least 450 pixels wide; without an active window the box has no parent,
    // with one it is the parent.
    void lookAndParent()
    {
        answer([](KpMessageBox* box) { return box->button(QMessageBox::Ok); });
        KpMessageBox::msgBox(QMessageBox::Information, "Hi", "", QMessageBox::Ok, QMessageBox::Ok);
        QVERIFY(mySeen.asked);
        QVERIFY(mySeen.title.isEmpty());
        QVERIFY(mySeen.parent == nullptr);
        QCOMPARE(mySeen.minimumWidth, 450);
        QVERIFY(mySeen.width >= 450);

        QWidget window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        KpMessageBox::msgBox(QMessageBox::Information, QString(200, QLatin1Char('x')), "",
                             QMessageBox::Ok, QMessageBox::Ok);
        QCOMPARE(mySeen.parent, &window);
        QVERIFY(mySeen.width >= 450);
    }
};

void TestMessageBox::namesStandAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    for (const auto& name : KpTestSupport::boxFileNames())
        QTest::newRow(qPrintable(name.first)) << name.second;
}

// Each text of a box is shown in the form of its fixed text: a name in a plain text is shown
// plain whatever it holds, a name in a rich text as it stands; set later, the same.
void TestMessageBox::namesStandAsTheyAre()
{
    QFETCH(QString, name);
    using KpPLUGIN::KpMessageText;
    const KpMessageText plain = KpMessageText::fill(QStringLiteral("The file %1 is missing."), name);
    const KpMessageText rich = KpMessageText::fill(QStringLiteral("<qt>The folder<br><b>%1</b></qt>"), name);
    const QString plainShown = QStringLiteral("The file ") + name + QStringLiteral(" is missing.");
    const QString richShown = QStringLiteral("The folder\n") + name;
    QStringList seen;
    QList<Qt::TextFormat> formats;
    KpMessageBox::setAnswerPolicy([&](KpMessageBox* box) -> QAbstractButton* {
        seen << KpTestSupport::shownText(box, false) << KpTestSupport::shownText(box, true);
        formats << box->textFormat();
        return box->button(QMessageBox::Ok);
    });
    KpMessageBox::msgBox(QMessageBox::Warning, plain, rich, QMessageBox::Ok, QMessageBox::Ok);
    KpMessageBox::msgBox(QMessageBox::Warning, rich, plain, QMessageBox::Ok, QMessageBox::Ok);
    KpMessageBox later(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, QMessageBox::Ok);
    later.setInformativeText(plain);
    later.setText(rich);
    later.exec();
    QCOMPARE(seen, (QStringList{plainShown, richShown, richShown, plainShown, richShown, plainShown}));
    QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::RichText, Qt::RichText}));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
