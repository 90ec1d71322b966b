// The problem-report assistant: the questionnaire items, the contact record, the
// classification choosing the question pages, the HTML report and its printing and saving.

#include "KpBugReportAssistant.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpQuestionnaire.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>
#include <QSysInfo>
#include <QNetworkInterface>
#include <QHostAddress>

namespace {

QString serialised(const QDomNode& node)
{
    QDomDocument document;
    document.appendChild(document.importNode(node, true));
    return document.toString(-1);
}

void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

QLineEdit* contactField(KpBugReportAssistant& assistant, int row, int column)
{
    auto* grid = qobject_cast<QGridLayout*>(assistant.contactPage()->layout());
    return qobject_cast<QLineEdit*>(grid->itemAtPosition(row, column + 1)->widget());
}

void fillContact(KpBugReportAssistant& assistant)
{
    type(contactField(assistant, 0, 0), "Anna");
    type(contactField(assistant, 0, 2), "Berg");
    type(contactField(assistant, 1, 0), "Am Hang 1");
    type(contactField(assistant, 2, 0), "34117");
    type(contactField(assistant, 2, 2), "Kassel");
    type(contactField(assistant, 4, 0), "anna@example.org");
    type(contactField(assistant, 4, 2), "anna@example.org");
}

QCheckBox* classBox(KpBugReportAssistant& assistant, const char* key)
{
    return assistant.classificationPage()->findChild<QCheckBox*>(key);
}

} // namespace

class TestBugReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KpTR::setSourceLanguage(QStringLiteral("en")); }
    void cleanup();
    void multipleChoice();
    void freeText_data();
    void freeTextKeepsEveryCharacter();
    void freeText();
    void selectOrEdit();
    void selectOrEditTyping_data();
    void selectOrEditTyping();
    void systemPageTypedAnswers();
    void autoAnswerAndWidget();
    void contactValidity_data();
    void contactValidity();
    void contactTable_data();
    void contactTable();
    void contactFileRoundTrip();
    void textVarAnnouncesEveryValue();
    void classification_data();
    void classification();
    void pagesByClass();
    void oneSizeOnEveryPage();
    void contactPage();
    void reportHtml();
    void proxyCredentialsNeverShown_data();
    void proxyCredentialsNeverShown();
    void answersFromThisComputer();
    void printAndSave();
    void printOnPaperWithoutRoom();
};

void TestBugReport::cleanup()
{
    KpClock::setNow({});
    KpBugReportAssistant::setPrinterChooser({});
    KpBugReportAssistant::setSaveFileNameProvider({});
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
}

void TestBugReport::multipleChoice()
{
    QWidget page;
    MultipleChoice item("mc", 7, "Restarted?", &page);
    QWidget* frame = item.widget(&page);
    QCOMPARE(frame->findChildren<QRadioButton*>().size(), 3);
    QCOMPARE(frame->objectName(), QStringLiteral("mcFrame"));
    QVERIFY(frame->findChild<QLabel*>("mcAsk"));
    QVERIFY(!frame->findChild<QLabel*>("mcTip"));
    QSignalSpy set(&item, &Question::valueSet);

    QDomElement question = item.toDOM().firstChildElement("question");
    QCOMPARE(question.attribute("name"), QStringLiteral("mc"));
    QCOMPARE(question.attribute("type"), QStringLiteral("multiplechoice"));
    QCOMPARE(question.firstChildElement("ask").text(), QStringLiteral("Restarted?"));
    QCOMPARE(question.firstChildElement("answer").attribute("value"), QStringLiteral("0"));
    QVERIFY(question.firstChildElement("answer").text().isEmpty());
    QVERIFY(!item.isValid());
    item.answering(8);
    item.answering(3);
    QVERIFY(!item.isValid());
    QCOMPARE(set.count(), 0);
    frame->findChildren<QRadioButton*>().at(2)->click();
    QVERIFY(item.isValid());
    QCOMPARE(item.answer(), QStringLiteral("Don't know"));
    QCOMPARE(set.count(), 1);
    question = item.toDOM().firstChildElement("question");
    QCOMPARE(question.firstChildElement("answer").attribute("value"), QStringLiteral("4"));
    QCOMPARE(question.firstChildElement("answer").text(), QStringLiteral("Don't know"));
}

void TestBugReport::freeText_data()
{
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("valid");
    QTest::newRow("19 of 20") << 20 << 19 << false;
    QTest::newRow("20 of 20") << 20 << 20 << true;
    QTest::newRow("empty of 0") << 0 << 0 << true;
    QTest::newRow("empty of 20") << 20 << 0 << false;
}

void TestBugReport::freeText()
{
    QFETCH(int, minLength);
    QFETCH(int, length);
    QFETCH(bool, valid);
    QWidget page;
    FreeText item("desc", "Describe", &page);
    item.minLength = minLength;
    QWidget* frame = item.widget(&page);
    QSignalSpy set(&item, &Question::valueSet);
    frame->findChild<QPlainTextEdit*>("descEdit")->setPlainText(QString(length, QLatin1Char('x')) );
    QCOMPARE(item.isValid(), valid);
    if (length > 0)
        QVERIFY(set.count() > 0);
    const QDomNode node = item.toDOM();
    const QDomElement question = node.firstChildElement("question");
    QVERIFY(!question.hasAttribute("type"));
    if (length > 0)
        QVERIFY(question.firstChildElement("answer").firstChild().isCDATASection());
    QCOMPARE(question.firstChildElement("answer").text().size(), length);
}

// The description goes out as typed: a no-break space stays one.
void TestBugReport::freeTextKeepsEveryCharacter()
{
    QWidget page;
    FreeText item("desc", "Describe", &page);
    item.minLength = 0;
    QWidget* frame = item.widget(&page);
    auto* edit = frame->findChild<QPlainTextEdit*>("descEdit");
    const QString typed = QStringLiteral("Order\u00a0700004 \u202f10\u00a0kg");
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, c, Qt::NoModifier);
    QCOMPARE(item.text().toUcs4(), typed.toUcs4());
    QCOMPARE(item.toDOM().firstChildElement("question").firstChildElement("answer").text().toUcs4(),
             typed.toUcs4());
}

void TestBugReport::selectOrEdit()
{
    QWidget page;
    SelectOrEdit item("link", "Connection?", {"- choose -", "DSL", "ISDN"}, &page);
    QWidget* frame = item.widget(&page);
    auto* combo = frame->findChild<QComboBox*>();
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->currentText(), QStringLiteral("- choose -"));
    QVERIFY(!item.isValid());
    combo->setCurrentIndex(1);
    QVERIFY(item.isValid());
    QCOMPARE(item.answer(), QStringLiteral("DSL"));
    combo->setEditText("- choose -");
    QVERIFY(!item.isValid());
    combo->setEditText(QString());
    QVERIFY(!item.isValid());
    combo->setEditText("Satellite");
    QVERIFY(item.isValid());
    item.answering(2);
    QCOMPARE(item.answer(), QStringLiteral("ISDN"));
    const QDomElement question = item.toDOM().firstChildElement("question");
    QCOMPARE(question.attribute("type"), QStringLiteral("select_or_edit"));
    QCOMPARE(question.attribute("name"), QStringLiteral("link"));
    QCOMPARE(question.firstChildElement("answer").text(), QStringLiteral("ISDN"));
}

// The prompt stands in the edit field like a placeholder: what the customer types or pastes
// there replaces it; an entry picked from the list is edited like any text.
void TestBugReport::selectOrEditTyping_data()
{
    QTest::addColumn<int>("picked");            // entry chosen before typing, -1: none
    QTest::addColumn<QKeySequence>("keys");     // pressed after clicking at the field's end
    QTest::addColumn<QString>("pasted");        // pasted before typing
    QTest::addColumn<QString>("typed");         // "\b": Backspace
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("valid");
    const QKeySequence none;
    const QKeySequence home(Qt::Key_Home);
    const QKeySequence all(QKeySequence::SelectAll);
    QTest::newRow("typed after the prompt") << -1 << none << "" << "Cable" << "Cable" << true;
    QTest::newRow("typed before the prompt") << -1 << home << "" << "Cable" << "Cable" << true;
    QTest::newRow("pasted into the prompt") << -1 << none << "Satellite" << "" << "Satellite" << true;
    QTest::newRow("backspace in the prompt") << -1 << none << "" << "\b" << "" << false;
    QTest::newRow("prompt picked again") << 0 << none << "" << "Cable" << "Cable" << true;
    QTest::newRow("entry changed") << 1 << none << "" << " 16000" << "DSL 16000" << true;
    QTest::newRow("entry shortened") << 2 << none << "" << "\b" << "ISD" << true;
    QTest::newRow("entry completed") << -1 << none << "" << "D" << "DSL" << true;
    // Once the prompt is gone it is no entry to complete to: what is typed stays as typed.
    QTest::newRow("dash typed into the emptied field") << -1 << none << "" << "\b- x" << "- x" << true;
    QTest::newRow("prompt typed into the emptied field")
        << -1 << none << "" << "\b- choose - " << "- choose - " << false;
    // A key that only takes the prompt away fills in no entry.
    QTest::newRow("dash typed over the selected prompt") << -1 << all << "" << "-" << "" << false;
}

void TestBugReport::selectOrEditTyping()
{
    QFETCH(int, picked);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(bool, valid);
    QWidget page;
    SelectOrEdit item("link", "Connection?", {"- choose - ", "DSL", "ISDN"}, &page);
    QWidget* frame = item.widget(&page);
    page.show();
    // The list completes what is typed only in an active window, as on the customer's screen.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto* combo = frame->findChild<QComboBox*>();
    QLineEdit* edit = combo->lineEdit();
    if (picked >= 0) {
        combo->setCurrentIndex(picked == 0 ? 1 : 0);
        combo->setCurrentIndex(picked);
    }
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
    if (!keys.isEmpty())
        QTest::keySequence(edit, keys);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClicks(edit, typed);
    QCOMPARE(combo->currentText(), answer);
    QCOMPARE(item.answer(), answer);
    QCOMPARE(item.isValid(), valid);
    QCOMPARE(item.toDOM().firstChildElement("question").firstChildElement("answer").text(), answer);
}

// On the system page the computer and the operating system are typed in: the report holds
// what was typed, and the page's Next follows.
void TestBugReport::systemPageTypedAnswers()
{
    KpTestUiEnvironment env;
    KpBugReportAssistant assistant;
    assistant.show();
    assistant.showPage(assistant.systemPage());
    QVERIFY(!assistant.nextButton()->isEnabled());
    QComboBox* machine = assistant.systemPage()->findChild<QComboBox*>("machineChoice");
    QComboBox* system = assistant.systemPage()->findChild<QComboBox*>("systemChoice");
    QVERIFY(machine && system);
    QCOMPARE(machine->currentText(), QStringLiteral("- Please select or enter name - "));
    QCOMPARE(system->currentText(), QStringLiteral("- Please choose or type - "));
    QTest::keyClicks(machine->lineEdit(), "Mac mini");
    QVERIFY(!assistant.nextButton()->isEnabled());
    QTest::keyClicks(system->lineEdit(), "Debian 12");
    QVERIFY(assistant.nextButton()->isEnabled());
    QCOMPARE(machine->currentText(), QStringLiteral("Mac mini"));
    QCOMPARE(system->currentText(), QStringLiteral("Debian 12"));
    const QString html = assistant.html();
    QVERIFY2(html.contains("<b>Mac mini</b>") && html.contains("<b>Debian 12</b>"), qPrintable(html));
    QVERIFY(!html.contains("Please select or enter name"));
    QVERIFY(!html.contains("Please choose or type"));
}

void TestBugReport::autoAnswerAndWidget()
{
    QWidget page;
    AutoAnswer item("versions", "Automatic", "<qt><pre>a &amp; b</pre></qt>", &page);
    item.setComment("a hint");
    QWidget* frame = item.widget(&page);
    QVERIFY(item.isValid());
    QCOMPARE(frame->findChild<QLabel*>("versionsTip")->text(), QStringLiteral("a hint"));
    QVERIFY(frame->findChild<QLabel*>("versionsAnswer"));
    const QDomElement question = item.toDOM().firstChildElement("question");
    QCOMPARE(question.attribute("type"), QStringLiteral("autoanswer"));
    QVERIFY(question.firstChildElement("answer").firstChild().isCDATASection());
}

void TestBugReport::contactValidity_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("street");
    QTest::addColumn<bool>("valid");
    QTest::newRow("complete") << "a@b.c" << "" << "Weg 1" << true;
    QTest::newRow("no e-mail, phone") << "" << "0561" << "Weg 1" << false;
    QTest::newRow("no street") << "a@b.c" << "" << "" << false;
}

void TestBugReport::contactValidity()
{
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QString, street);
    QFETCH(bool, valid);
    const Contact contact("", "Anna", "Berg", street, "34117", "Kassel", "", phone, "", email);
    QCOMPARE(contact.isValid(), valid);
}

void TestBugReport::contactTable_data()
{
    QTest::addColumn<QString>("salutation");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("expected");
    QTest::newRow("e-mail only")
        << "" << "" << ""
        << "<table class=\"contact\" rowpadding=\"0\"><tr><td>Anna Berg<br/>Weg 1<br/>34117 "
           "Kassel</td><td align=\"right\">e-mail:</td><td>a@b.c</td></tr></table>";
    QTest::newRow("three ways")
        << "Frau" << "0561" << "0562"
        << "<table class=\"contact\" rowpadding=\"0\"><tr><td rowspan=\"3\">Frau<br/>Anna Berg<br/>"
           "Weg 1<br/>34117 Kassel</td><td align=\"right\">phone:</td><td>0561</td></tr><tr><td "
           "align=\"right\">fax:</td><td>0562</td></tr><tr><td align=\"right\">e-mail:</td><td>"
           "a@b.c</td></tr></table>";
}

void TestBugReport::contactTable()
{
    QFETCH(QString, salutation);
    QFETCH(QString, phone);
    QFETCH(QString, fax);
    QFETCH(QString, expected);
    const Contact contact(salutation, "Anna", "Berg", "Weg 1", "34117", "Kassel", "DE", phone, fax,
                          "a@b.c");
    QString table = serialised(contact.htmlTable());
    // Attribute order is the DOM's own; compare with it normalised.
    table.replace("rowpadding=\"0\" class=\"contact\"", "class=\"contact\" rowpadding=\"0\"");
    QCOMPARE(table, expected);
}

void TestBugReport::contactFileRoundTrip()
{
    QTemporaryDir dir;
    const Contact original("Frau", "Anna", "Berg & Söhne", "Weg 1", "34117", "Kassel", "DE", "",
                           "0562", "a@b.c");
    QFile out(dir.filePath("contact.xml"));
    QVERIFY(original.save(out));
    QVERIFY(KpTestSupport::readText(out.fileName()).contains("<!DOCTYPE CONTACT>"));
    Contact read;
    read.setPhone("kept");
    QFile in(out.fileName());
    QVERIFY(read.load(in));
    QCOMPARE(read.lastName, QStringLiteral("Berg & Söhne"));
    QCOMPARE(read.fax, QStringLiteral("0562"));
    QVERIFY(read.phone.isEmpty()); // the element is there, empty
    QCOMPARE(serialised(read.toDOM()), serialised(original.toDOM()));

    QVERIFY(KpTestSupport::writeFile(dir.filePath("broken.xml"), "<contact><firstName>"));
    QFile broken(dir.filePath("broken.xml"));
    QVERIFY(!read.load(broken));
    QCOMPARE(read.firstName, QStringLiteral("Anna"));
    QFile unwritable(dir.filePath("missing/folder/contact.xml"));
    QVERIFY(!original.save(unwritable));
}

void TestBugReport::textVarAnnouncesEveryValue()
{
    TextVar value;
    QSignalSpy changed(&value, &TextVar::valueChanged);
    value.set("x");
    value.set("x");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(value.value(), QStringLiteral("x"));
}

// Ticks boxes in order; the classification and the bits after each step.
void TestBugReport::classification_data()
{
    QTest::addColumn<QString>("maxElement");
    QTest::addColumn<QStringList>("ticks"); // "+Key" ticks, "-Key" clears
    QTest::addColumn<QList<bool>>("valid");
    QTest::addColumn<QList<int>>("bits");
    QTest::addColumn<QString>("titleNumber");

    QTest::newRow("none, then one")
        << "<max_report_categories>2</max_report_categories>" << QStringList{"+DiaShow", "-DiaShow"}
        << QList<bool>{true, false} << QList<int>{8, 0} << "2";
    QTest::newRow("over the maximum leaves later boxes alone")
        << "<max_report_categories>2</max_report_categories>"
        << QStringList{"+CDBurning", "+Unspecific", "+NetXmission", "-Unspecific"}
        << QList<bool>{true, true, false, true} << QList<int>{2, 8194, 8195, 3} << "2";
    QTest::newRow("missing maximum counts as 3")
        << "" << QStringList{"+CDBurning", "+DiaShow", "+OrderView", "+ProgramCrash"}
        << QList<bool>{true, true, true, false} << QList<int>{2, 10, 26, 26} << "3";
    QTest::newRow("zero counts as 3") << "<max_report_categories>0</max_report_categories>"
                                      << QStringList{"+AlbumAdmin"} << QList<bool>{true}
                                      << QList<int>{128} << "3";
}

void TestBugReport::classification()
{
    QFETCH(QString, maxElement);
    QFETCH(QStringList, ticks);
    QFETCH(QList<bool>, valid);
    QFETCH(QList<int>, bits);
    QFETCH(QString, titleNumber);

    KpTestUiEnvironment env(maxElement);
    KpBugReportAssistant assistant;
    QWidget* page = assistant.classificationPage();
    QVERIFY(assistant.title(page).contains(QStringLiteral("up to %1 classes").arg(titleNumber)));
    assistant.showPage(page);
    QVERIFY(!assistant.nextButton()->isEnabled());
    for (int i = 0; i < ticks.size(); ++i) {
        classBox(assistant, ticks.at(i).mid(1).toLatin1())->setChecked(ticks.at(i).startsWith('+'));
        QCOMPARE(assistant.isClassificationValid(), valid.at(i));
        QCOMPARE(assistant.nextButton()->isEnabled(), valid.at(i));
        QCOMPARE(assistant.categoryBits(), bits.at(i));
    }
}

void TestBugReport::pagesByClass()
{
    KpTestUiEnvironment env;
    KpBugReportAssistant assistant(nullptr, "bug");
    QCOMPARE(assistant.pageCount(), 16);
    QCOMPARE(assistant.page(0)->objectName(), QStringLiteral("bug_Intro"));
    QCOMPARE(assistant.page(11)->objectName(), QStringLiteral("bug_crash"));
    assistant.showPage(assistant.classificationPage());
    classBox(assistant, "Unspecific")->setChecked(true);
    assistant.next();
    QCOMPARE(assistant.currentPage()->objectName(), QStringLiteral("bug_Details"));
    QVERIFY(!assistant.nextButton()->isEnabled());
    // The message may stay empty; the description needs 20 characters.
    QList<QPlainTextEdit*> edits = assistant.currentPage()->findChildren<QPlainTextEdit*>();
    edits.at(1)->setPlainText(QString(19, 'x'));
    QVERIFY(!assistant.nextButton()->isEnabled());
    edits.at(1)->setPlainText(QString(20, 'x'));
    QVERIFY(assistant.nextButton()->isEnabled());
    assistant.next();
    QCOMPARE(assistant.currentPage(), assistant.systemPage());
    QVERIFY(!assistant.nextButton()->isEnabled());
    assistant.back();
    QCOMPARE(assistant.currentPage()->objectName(), QStringLiteral("bug_Details"));
    // A class cleared after its page was answered hides the page, the answers stay.
    classBox(assistant, "Unspecific")->setChecked(false);
    classBox(assistant, "ProgramCrash")->setChecked(true);
    assistant.showPage(assistant.classificationPage());
    assistant.next();
    QCOMPARE(assistant.currentPage()->objectName(), QStringLiteral("bug_crash"));
    assistant.collectReport();
    QVERIFY(assistant.reportDocument().toString().contains(QString(20, 'x')));
    QCOMPARE(assistant.reportDocument().doctype().name(), QStringLiteral("errorreport"));
}

// The dialog keeps one size on every page and Back, Next and Cancel keep their places; the
// automatic answers (paths, addresses) are shown whole, scrolling sideways when they are long.
void TestBugReport::oneSizeOnEveryPage()
{
    KpTestUiEnvironment env;
    KpBugReportAssistant assistant(nullptr, "bug");
    assistant.show();
    QVERIFY(QTest::qWaitForWindowExposed(&assistant));
    QStringList shapes;
    for (int i = 0; i < assistant.pageCount(); ++i) {
        assistant.showPage(assistant.page(i));
        QCoreApplication::processEvents();
        QString shape = QStringLiteral("%1x%2").arg(assistant.width()).arg(assistant.height());
        for (QPushButton* button : { assistant.backButton(), assistant.nextButton(), assistant.cancelButton() }) {
            const QPoint at = button->mapTo(&assistant, QPoint(0, 0));
            shape += QStringLiteral(" %1,%2").arg(at.x()).arg(at.y());
        }
        shapes << shape;
    }
    for (int i = 1; i < shapes.size(); ++i)
        QVERIFY2(shapes.at(i) == shapes.first(),
                 qPrintable(assistant.page(i)->objectName() + ": " + shapes.at(i) + " against " + shapes.first()));

    for (const char* suffix : { "bug_Config", "bug_System" }) {
        QWidget* page = assistant.findChild<QWidget*>(suffix);
        QVERIFY(page);
        assistant.showPage(page);
        QCoreApplication::processEvents();
        auto* answer = page->findChild<QLabel*>("versionsAnswer");
        QVERIFY(answer);
        QVERIFY(answer->text().contains("Directory: ") || answer->text().contains("version: "));
        auto* scroll = qobject_cast<QScrollArea*>(answer->parentWidget() ? answer->parentWidget()->parentWidget() : nullptr);
        QVERIFY2(scroll, suffix);
        QVERIFY(answer->width() >= answer->sizeHint().width());   // every line whole ...
        QVERIFY(scroll->viewport()->height() >= answer->height()); // ... and every row
        QCOMPARE(scroll->horizontalScrollBar()->maximum(),
                 qMax(0, answer->width() - scroll->viewport()->width()));
    }
}

void TestBugReport::contactPage()
{
    KpTestUiEnvironment env;
    KpBugReportAssistant assistant;
    assistant.showPage(assistant.contactPage());
    QVERIFY(!assistant.nextButton()->isEnabled());
    QLineEdit* first = contactField(assistant, 0, 0);
    QLineEdit* phone = contactField(assistant, 3, 0);
    type(first, "Ann4");
    QCOMPARE(first->text(), QStringLiteral("Ann"));
    type(phone, "+49 561");
    QCOMPARE(phone->text(), QStringLiteral("49561"));
    fillContact(assistant);
    QVERIFY(assistant.nextButton()->isEnabled());
    type(contactField(assistant, 4, 2), "Anna@example.org");
    QVERIFY(!assistant.nextButton()->isEnabled());
    type(contactField(assistant, 4, 2), "anna@example.org");
    type(contactField(assistant, 4, 0), "anna.example.org");
    QVERIFY(!assistant.nextButton()->isEnabled());
    type(contactField(assistant, 4, 0), "anna@example.org");
    QVERIFY(assistant.nextButton()->isEnabled());
    // Marks: "* " before mandatory labels only.
    auto* grid = qobject_cast<QGridLayout*>(assistant.contactPage()->layout());
    QCOMPARE(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(),
             QStringLiteral("* &Firstname"));
    QCOMPARE(qobject_cast<QLabel*>(grid->itemAtPosition(3, 0)->widget())->text(),
             QStringLiteral("&Phone"));
}

void TestBugReport::reportHtml()
{
    KpTestUiEnvironment env(QStringLiteral(
        "<email_report_to>help@lab.example</email_report_to><fax_report_to>0561 1</fax_report_to>"
        "<sileserviceurl>https://user:pw@accounts.example/soap</sileserviceurl>"));
    KpConfig* settings = KpConfig::instance();
    settings->setHttpProxy("proxy&co.example");
    settings->setHttpProxyChoice("my");
    settings->setProxyUserID("proxyuser7");
    settings->setProxyPasswd("Sekr3tProxy");
    settings->setCurrentAlbum("Urlaub & <Meer>");
    KpCustomer* customer = KpOrder::instance()->customer();
    customer->set("password", "CustPass99");
    customer->set("cardnumber", "4111111111111111");
    customer->set("firstname", "Anna");
    customer->set("lastname", "Berg");
    KpClock::setNow([] { return QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)); });

    KpBugReportAssistant assistant;
    const QString html = assistant.html();
    const QString head = QStringLiteral(
        "<html>\n <head>\n  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n"
        " </head>\n <body>\n  <h1>error report for TestLab</h1>\n  <p>reported on %1 at 10:11:12 by"
        "<table class=\"contact\" rowpadding=\"0\">\n    <tr>\n     <td>Anna Berg<br/><br/> </td>\n"
        "    </tr>\n   </table>\n  </p>\n  <p>Send this report by email to help@lab.example or "
        "send a fax to 0561 1.</p>\n")
                             .arg(QDate(2026, 3, 4).toString(Qt::TextDate));
    QString normalised = html;
    normalised.replace("rowpadding=\"0\" class=\"contact\"", "class=\"contact\" rowpadding=\"0\"");
    normalised.replace("content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\"",
                       "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"");
    QVERIFY2(normalised.startsWith(head), qPrintable(normalised.left(700)));
    QVERIFY(!html.startsWith("<?xml"));

    // Unanswered items leave nothing; both automatic answers are there, escaped values included.
    QVERIFY(!html.contains("Does the problem occur after a restart"));
    QVERIFY(html.contains("Automatic: programm- and configuration versions."));
    QVERIFY(html.contains("Automatic: configurations."));
    QVERIFY(html.contains("currentAlbum: Urlaub &amp; &lt;Meer>"));
    QVERIFY(html.contains("httpProxy: proxy&amp;co.example"));
    QVERIFY(html.contains("proxyUserID: (set)"));
    QVERIFY(html.contains("proxyPasswd: (set)"));
    QVERIFY(html.contains("sileServiceUrl: https://accounts.example/soap"));
    for (const char* secret : {"Sekr3tProxy", "proxyuser7", "CustPass99", "4111111111111111",
                               "user:pw", "SESSION-42"})
        QVERIFY2(!html.contains(QLatin1String(secret)), secret);

    // An answered question appears with its answer in bold.
    QList<QRadioButton*> buttons = assistant.page(1)->findChildren<QRadioButton*>();
    buttons.at(0)->click();
    QVERIFY(assistant.html().contains("<b>yes</b>"));
}

// A proxy typed with its user name and password, in any form, shows neither in the hint of the
// proxy question nor in the report.
void TestBugReport::proxyCredentialsNeverShown_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("host");
    QTest::newRow("without scheme") << "alice:Sekr3t@proxy.example" << "proxy.example";
    QTest::newRow("with scheme") << "http://alice:Sekr3t@proxy.example" << "http://proxy.example";
    QTest::newRow("with port and path") << "https://alice:Sekr3t@proxy.example:3128/" << "https://proxy.example:3128/";
    QTest::newRow("at sign in the password") << "alice:Se@kr3t@proxy.example" << "proxy.example";
    QTest::newRow("user only") << "alice@proxy.example" << "proxy.example";
}

void TestBugReport::proxyCredentialsNeverShown()
{
    QFETCH(QString, proxy);
    QFETCH(QString, host);
    KpTestUiEnvironment env;
    KpConfig* settings = KpConfig::instance();
    settings->setHttpProxy(proxy);
    settings->setHttpProxyPort("8080");
    settings->setHttpProxyChoice("my");
    KpBugReportAssistant assistant;
    const QString tip = assistant.proxyTip();
    QVERIFY2(tip.contains("Use own proxy: " + host.toHtmlEscaped() + " on port 8080"), qPrintable(tip));
    const QString html = assistant.html();
    QVERIFY2(html.contains("httpProxy: " + host.toHtmlEscaped() + "\n"), qPrintable(html));
    QVERIFY2(html.contains("httpCompleteProxy: " + host.toHtmlEscaped() + ":8080"), qPrintable(html));
    for (const QString& text : { tip, html, assistant.shownReport() }) {
        QVERIFY(!text.contains("Sekr3t"));
        QVERIFY(!text.contains("kr3t"));
        QVERIFY(!text.contains("alice"));
    }
}

// The system and network questions offer what this computer says about itself, and the report
// names the chosen problem classes.
void TestBugReport::answersFromThisComputer()
{
    KpTestUiEnvironment env;
    KpBugReportAssistant assistant;
    const QList<QComboBox*> systemBoxes = assistant.systemPage()->findChildren<QComboBox*>();
    QCOMPARE(systemBoxes.size(), 2);
    QStringList systems;
    for (int i = 0; i < systemBoxes.at(1)->count(); ++i)
        systems << systemBoxes.at(1)->itemText(i);
    QVERIFY2(systems.size() >= 2, qPrintable(systems.join('|')));
    QCOMPARE(systems.first(), QStringLiteral("- Please choose or type - "));
    QVERIFY(!systems.join('|').contains("MacOS"));
    QVERIFY(systems.contains(QSysInfo::kernelType() + ' ' + QSysInfo::kernelVersion()));
    if (QSysInfo::prettyProductName() != QLatin1String("unknown"))
        QVERIFY(systems.contains(QSysInfo::prettyProductName()));

    QWidget* network = assistant.findChild<QWidget*>("_Network");
    QVERIFY(network);
    QComboBox* ip = network->findChildren<QComboBox*>().last();
    QCOMPARE(ip->itemText(0), QString());
    QStringList expected;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (!address.isLoopback() && !address.isLinkLocal())
            expected << QHostAddress(address.toString().section('%', 0, 0)).toString();
    expected.removeDuplicates();
    QStringList offered;
    for (int i = 1; i < ip->count(); ++i) {
        offered << ip->itemText(i);
        QVERIFY(!QHostAddress(ip->itemText(i)).isNull());
    }
    QCOMPARE(offered, expected);

    QString html = assistant.html();
    QVERIFY(!html.contains("Classes of the problem:"));
    classBox(assistant, "CDBurning")->setChecked(true);
    classBox(assistant, "ProgramCrash")->setChecked(true);
    html = assistant.html();
    QVERIFY2(html.contains(QRegularExpression("<p>Classes of the problem:<br/>\\s*<b>burn CD, program crashed</b>")), qPrintable(html));
}

void TestBugReport::printAndSave()
{
    KpTestUiEnvironment env;
    KpBugReportAssistant assistant;
    QWidget* submission = assistant.submissionPage();
    assistant.showPage(submission);
    QVERIFY(!assistant.finishButton()->isEnabled());
    auto* view = submission->findChild<QTextEdit*>("report");
    QVERIFY(view && view->isReadOnly());
    QVERIFY(!assistant.shownReport().isEmpty());

    // A cancelled print dialog printed nothing: Finish stays disabled.
    int asked = 0;
    KpBugReportAssistant::setPrinterChooser([&asked](QPrinter&) { ++asked; return false; });
    submission->findChild<QPushButton*>("print")->click();
    QCOMPARE(asked, 1);
    QVERIFY(!assistant.isReportSubmitted());
    QVERIFY(!assistant.finishButton()->isEnabled());

    // A file that takes no byte, as on a full disk, holds no report: Finish stays disabled and
    // the customer is told.
    if (QFile::exists("/dev/full")) {
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        KpBugReportAssistant::setPrinterChooser([](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName("/dev/full");
            return true;
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written completely"));
        submission->findChild<QPushButton*>("print")->click();
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        QVERIFY(!assistant.isReportSubmitted());
        QVERIFY(!assistant.finishButton()->isEnabled());
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{"The printout could not be saved.|The file /dev/full could not be written "
                             "completely, for example because the disk is full. Please choose another "
                             "file and print again."});
    }

    // Entering the page again starts over; printing to a PDF file.
    assistant.showPage(submission);
    QVERIFY(!assistant.finishButton()->isEnabled());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    KpBugReportAssistant::setPrinterChooser([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    submission->findChild<QPushButton*>("print")->click();
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(assistant.finishButton()->isEnabled());

    // Save: cancelled, unwritable, written.
    QStringList suggested;
    QString answer;
    KpBugReportAssistant::setSaveFileNameProvider(
        [&](const QString& name, const QString& filter) {
            suggested << name + "|" + filter;
            return answer;
        });
    assistant.showPage(submission);
    submission->findChild<QPushButton*>("save")->click();
    QVERIFY(!assistant.finishButton()->isEnabled());
    QCOMPARE(suggested.value(0), QDir::homePath() + "/Problembericht.html|*.html");
    answer = dir.filePath("missing/folder/report.html");
    submission->findChild<QPushButton*>("save")->click();
    QVERIFY(!assistant.finishButton()->isEnabled());
    answer = dir.filePath("report.html");
    submission->findChild<QPushButton*>("save")->click();
    QVERIFY(assistant.finishButton()->isEnabled());
    QCOMPARE(KpTestSupport::readText(answer), assistant.shownReport());

    // A print cancelled after the report was saved takes nothing back.
    KpBugReportAssistant::setPrinterChooser([](QPrinter&) { return false; });
    submission->findChild<QPushButton*>("print")->click();
    QVERIFY(assistant.isReportSubmitted());
    QVERIFY(assistant.finishButton()->isEnabled());
}

// Paper of 50 x 20 mm leaves no room between the half-inch margins: the report is not printed,
// the customer is told so and Finish stays disabled; then a normal page prints.  A print run
// that does not end ends the test program instead of hanging it.
void TestBugReport::printOnPaperWithoutRoom()
{
    KpTestUiEnvironment env;
    KpTestSupport::boxTexts().clear();
    KpTestSupport::answerBoxes(QMessageBox::Ok);
    KpBugReportAssistant assistant;
    QWidget* submission = assistant.submissionPage();
    assistant.showPage(submission);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QSizeF paper(50, 20);
    KpBugReportAssistant::setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        return true;
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { qFatal("printing on 50 x 20 mm did not end within 20 s"); });
    watchdog.start(20000);
    submission->findChild<QPushButton*>("print")->click();
    watchdog.stop();
    QCOMPARE(KpTestSupport::boxTexts(),
             QStringList{ "The paper is too small for printing.|A page of 50 x 20 mm leaves no room for a line of "
                          "text inside its margins. Please choose a larger paper size. Nothing has been printed." });
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!assistant.isReportSubmitted());
    QVERIFY(!assistant.finishButton()->isEnabled());

    KpTestSupport::boxTexts().clear();
    paper = QSizeF(105, 148); // A6
    assistant.showPage(submission);
    submission->findChild<QPushButton*>("print")->click();
    QCOMPARE(KpTestSupport::boxTexts(), QStringList());
    QVERIFY(KpTestSupport::readFile(pdf).startsWith("%PDF"));
    QVERIFY(assistant.finishButton()->isEnabled());
}

QTEST_MAIN(TestBugReport)
#include "tst_bugreport.moc"
