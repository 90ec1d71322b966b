// The page graph of the order wizards: finding a wizard and its style, walking pages and
// sub-pages, inherited attributes and the step that follows a page.
#include <QtTest>

#include "KpApplicationConfig.h"
#include "KpWizConfig.h"

// The tests read one small configuration, written to a temporary file and installed as the
// application's configuration. They look up wizards by type and pages by id, so the ids in the
// graph are there for the tests.
class TestWizConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir myDir;

    // Each oddity serves a check: blanks and capitals in values, a height that is no number, an
    // empty must_login, a page without a type or step, and a second "net" wizard. Changing an
    // attribute here means checking the rows of pageAttributes_data().
    static const char* graph()
    {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<applicationConfig>
  <widgetstyles>
    <netWizard name="netWizard" id="net-style"/>
  </widgetstyles>
  <wizard type="cd" height="abc" step="7">
    <page type="finalcd" is_final="true"/>
  </wizard>
  <wizard type="net" height=" 640 ">
    <page type=" Login " step="4" next_login="9" must_login="false" id="login">
      <page id="inherits"/>
      <page must_login="" id="empty-must-login"/>
      <page type="address" step="5" id="address"/>
    </page>
    <page id="bare"/>
    <page type="container" step="9" next="12" orientation=" Horizontal " id="container">
      <page type="voucher" number="3" id="voucher"/>
    </page>
  </wizard>
  <wizard type="net" id="second-net">
    <page type="debug"/>
  </wizard>
</applicationConfig>
)";
    }

    // Searches depth first: a page, then its sub-pages, then the next page on the same level. A
    // page without sub-pages yields a null first sub-page, which ends the recursion, and an
    // unknown id gives a null page.
    KpWizConfigPage pageById(const KpWizConfigPage& first, const QString& id)
    {
        for (KpWizConfigPage p = first; !p.isNull(); p = p.nextPage()) {
            if (p.element().attribute("id") == id)
                return p;
            const KpWizConfigPage inner = pageById(p.firstSubPage(), id);
            if (!inner.isNull())
                return inner;
        }
        return KpWizConfigPage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(myDir.isValid());
        const QString path = myDir.filePath("default.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(graph());
        file.close();
        // The configuration must be installed before a KpWizConfig is created, since its
        // constructor is given only the type and the style name and finds the rest there.
        KpApplicationConfig::setInstance(new KpApplicationConfig(path));
    }

    void cleanupTestCase() { KpApplicationConfig::setInstance(nullptr); }

    void findsWizardAndStyle()
    {
        const KpWizConfig net("net", "netWizard");
        QVERIFY(!net.isNull());
        QVERIFY(!net.hasAttribute("id")); // the first of the two "net" wizards
        QCOMPARE(net.styleElement().attribute("id"), QString("net-style"));
        // The graph has " 640 " with blanks around it, so the number is read despite them; 620
        // would mean that the default was taken.
        QCOMPARE(net.attributeToInt("height", 620), 640);

        const KpWizConfig copy = net;
        QCOMPARE(copy.firstPage().element(), net.firstPage().element());

        const KpWizConfig cd("cd", "CDWizard");
        QVERIFY(!cd.isNull());
        // The graph has no style of this name. That leaves the style element null but does not
        // make the wizard itself null.
        QVERIFY(cd.styleElement().isNull());
        // "abc" is no number and gives the default, just as the missing attribute does.
        QCOMPARE(cd.attributeToInt("height", 620), 620);
        QCOMPARE(cd.attributeToInt("missing", 620), 620);

        // Must stand before the constructor that prints the message; Qt Test fails the test if the
        // announced message does not come. The type is compared with regard to case, so "NET" does
        // not find "net".
        QTest::ignoreMessage(QtDebugMsg, "KpWizConfig::wizardElement WARNING No element of type NET found. Returning Null-Element.");
        const KpWizConfig none("NET", "netWizard");
        QVERIFY(none.isNull());
        QVERIFY(none.firstPage().isNull());
    }

    void walksPages()
    {
        const KpWizConfig net("net", "netWizard");
        QStringList top;
        for (KpWizConfigPage p = net.firstPage(); !p.isNull(); p = p.nextPage())
            top << p.element().attribute("id");
        // nextPage() stays on its level: the sub-pages of "login" and "container" do not appear
        // among the top pages.
        QCOMPARE(top, QStringList({"login", "bare", "container"}));

        QStringList sub;
        const KpWizConfigPage login = net.firstPage();
        for (KpWizConfigPage p = login.firstSubPage(); !p.isNull(); p = p.nextPage())
            sub << p.element().attribute("id");
        QCOMPARE(sub, QStringList({"inherits", "empty-must-login", "address"}));
        QVERIFY(pageById(net.firstPage(), "bare").firstSubPage().isNull());
    }

    void pageAttributes_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("type trimmed and lowered") << "login" << "type" << QVariant("login");
        QTest::newRow("step") << "login" << "step" << QVariant(4);
        // Without a next attribute the step counts on by one, 4 + 1 = 5. The answer "login" uses
        // next_login instead and gives 9, while "regist" has no attribute of its own and falls
        // back to 5.
        QTest::newRow("no next: step + 1") << "login" << "next" << QVariant(5);
        QTest::newRow("answer login") << "login" << "next(login)" << QVariant(9);
        QTest::newRow("other answer: next") << "login" << "next(regist)" << QVariant(5);
        QTest::newRow("must_login false") << "login" << "must_login" << QVariant(false);
        QTest::newRow("sub-page inherits type") << "inherits" << "type" << QVariant("login");
        QTest::newRow("sub-page inherits step") << "inherits" << "step" << QVariant(4);
        QTest::newRow("sub-page inherits answer") << "inherits" << "next(login)" << QVariant(9);
        QTest::newRow("sub-page inherits must_login") << "inherits" << "must_login" << QVariant(false);
        // An attribute that is present but empty still hides the "false" of the parent page, and
        // its empty value is read as true.
        QTest::newRow("empty must_login counts: true") << "empty-must-login" << "must_login" << QVariant(true);
        QTest::newRow("own step wins") << "address" << "step" << QVariant(5);
        // Neither this page nor its parent has a next, so the page's own step counts: 5 + 1 = 6,
        // not 4 + 1.
        QTest::newRow("own step, no next") << "address" << "next" << QVariant(6);
        QTest::newRow("bare page step 0") << "bare" << "step" << QVariant(0);
        QTest::newRow("bare page next 1") << "bare" << "next" << QVariant(1);
        QTest::newRow("bare page type empty") << "bare" << "type" << QVariant("");
        QTest::newRow("bare page not final") << "bare" << "isFinal" << QVariant(false);
        QTest::newRow("bare page bannerstep") << "bare" << "bannerstep" << QVariant(0);
        QTest::newRow("container next") << "container" << "next" << QVariant(12);
        QTest::newRow("container answer falls back to next") << "container" << "next(outlet)" << QVariant(12);
        QTest::newRow("orientation normalised") << "container" << "orientation" << QVariant("horizontal");
        QTest::newRow("sub-page number") << "voucher" << "number" << QVariant(3);
        // The parent's explicit next is inherited; this sub-page has neither a next nor a step of
        // its own.
        QTest::newRow("sub-page inherits next") << "voucher" << "next" << QVariant(12);
        QTest::newRow("default of a missing attribute") << "voucher" << "textFile" << QVariant("cdsend2.txt");
    }

    // The column "what" selects the method to call. For "next(login)", mid(5) leaves "login)" and
    // chopped(1) removes the bracket, so next() is asked with "login". The defaults passed differ
    // from the values expected from the graph, such as true for must_login and 1 for number.
    void pageAttributes()
    {
        QFETCH(QString, page);
        QFETCH(QString, what);
        QFETCH(QVariant, expected);
        const KpWizConfig net("net", "netWizard");
        const KpWizConfigPage p = pageById(net.firstPage(), page);
        QVERIFY2(!p.isNull(), qPrintable(page));

        QVariant actual;
        if (what == "type")
            actual = p.type();
        else if (what == "step")
            actual = p.step();
        else if (what == "next")
            actual = p.next();
        else if (what.startsWith("next("))
            actual = p.next(what.mid(5).chopped(1));
        else if (what == "must_login")
            actual = p.attributeToBool("must_login", true);
        else if (what == "isFinal")
            actual = p.isFinal();
        else if (what == "bannerstep")
            actual = p.bannerstep();
        else if (what == "orientation")
            actual = p.normAttr("orientation");
        else if (what == "number")
            actual = p.attributeToInt("number", 1);
        else
            actual = p.attribute(what, "cdsend2.txt");
        // Compared as text, so an integer 4 matches "4" and a bool matches "true" or "false"
        // whatever type the variants hold.
        QCOMPARE(actual.toString(), expected.toString());
    }

    // The wizard element's own attributes are not seen by its pages.
    void wizardAttributesAreNotInherited()
    {
        // This wizard has step 7 and a height, while its page has neither. Inheritance ends below
        // the wizard element, so the page reports step 0 and the given default.
        const KpWizConfig cd("cd", "CDWizard");
        const KpWizConfigPage page = cd.firstPage();
        QCOMPARE(page.type(), QString("finalcd"));
        QVERIFY(page.isFinal());
        QCOMPARE(page.step(), 0);
        QCOMPARE(page.attribute("height", "none"), QString("none"));
        // The static form takes the element directly and returns the default it is given, here -3,
        // instead of the 0 that step() reports.
        QCOMPARE(KpWizConfigPage::attributeToInt(page.element(), "step", -3), -3);
    }
};

QTEST_MAIN(TestWizConfig)
#include "tst_wizconfig.moc"
