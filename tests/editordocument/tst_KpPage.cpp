// Pages: roles and IDs read from and written to "page" elements, captions, the reserved ID 0.

#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include "KpEditorTestSupport.h"
#include "KpPage.h"
#include "KpVarnLayoutElement.h"

using namespace fun_040904;

class TestPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roles_data();
    void roles();
    void reservedID();

private:
    KpEditorHost* m_env = nullptr;
};

void TestPage::initTestCase()
{
    m_env = new KpEditorHost();
}

void TestPage::cleanupTestCase()
{
    delete m_env;
}

void TestPage::roles_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("writtenRole");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("germanCaption");
    QTest::newRow("role overrides ID") << R"(ID="7" role="inlet_right")" << 5 << "inlet_right"
                                       << "Right side" << "Rechte Seite";
    QTest::newRow("ID gives the role") << R"(ID="3")" << 3 << "cover_front" << "Front side"
                                       << "Vorderseite";
    QTest::newRow("unknown role ignored") << R"(ID="1" role="middle")" << 1 << "cover_back"
                                          << "Back side" << "Rückseite";
    QTest::newRow("fun sheet has no role") << R"(ID="201")" << 201 << "" << "" << "";
    QTest::newRow("calendar") << R"(role="cal_inlet_bottom")" << 104 << "cal_inlet_bottom"
                              << "Lower page" << "Untere Seite";
}

void TestPage::roles()
{
    QFETCH(QString, attributes);
    QFETCH(int, id);
    QFETCH(QString, writtenRole);
    QFETCH(QString, caption);
    QFETCH(QString, germanCaption);
    QDomDocument d;
    QVERIFY(d.setContent(QStringLiteral(R"(<pg><page x="1" y="2" width="30" height="40" %1/></pg>)")
                             .arg(attributes)));
    std::unique_ptr<KpPage> page(KpPage::tryNew(KpVarnLayoutElement(d.documentElement().firstChildElement())));
    QVERIFY(page);
    QCOMPARE(page->ID(), id);
    QCOMPARE(QRectF(*page), QRectF(1, 2, 30, 40));
    QCOMPARE(page->roleDescription(), caption);
    m_env->host.languageCode = "de";
    QCOMPARE(page->roleDescription(), germanCaption);
    m_env->host.languageCode = "en";
    QDomElement parent = d.createElement("out");
    page->appendVLXmlElement(parent);
    const QDomElement written = parent.firstChildElement("page");
    QCOMPARE(written.attribute("ID"), QString::number(id));
    QCOMPARE(written.hasAttribute("role"), !writtenRole.isEmpty());
    QCOMPARE(written.attribute("role"), writtenRole);
    QCOMPARE(written.attribute("width").toDouble(), 30.0);
    QVERIFY(!KpPage::tryNew(KpVarnLayoutElement(d.documentElement())));
    KpPage other(QRectF(), 4);
    QVERIFY(KpPage::pageRoleLessThan(&other, page.get()) == (4 < id));
}

void TestPage::reservedID()
{
    QDomDocument d;
    QVERIFY(d.setContent(QStringLiteral(R"(<page width="3" height="4"/>)")));
    QTest::ignoreMessage(QtWarningMsg, "KpPage::KpPage WARNING Page ID is 0.This is reserved  for "
                                       "things only shown in preview or editor");
    KpPage page{KpVarnLayoutElement(d.documentElement())};
    QCOMPARE(page.ID(), 0);
    QCOMPARE(page.roleName(), QString());
    KpFatalGuard guard;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Page ID set to 0"));
    QVERIFY_THROWS_EXCEPTION(KpPluginFatalError, KpPage(QRectF(0, 0, 1, 1), 0));
    QCOMPARE(guard.messages.size(), 1);
}

QTEST_MAIN(TestPage)
#include "tst_KpPage.moc"
