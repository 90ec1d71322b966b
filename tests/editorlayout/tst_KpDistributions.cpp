// Value distributions and styles: the cumulative tables the template authors' probabilities
// give, draws (scripted and seeded), kept values per dependency, the style's numbering of its
// templates and the references it accepts.

#include <QtCore/QDir>
#include <QtTest/QtTest>

#include "KpDistributions.h"
#include "KpEditorTestSupport.h"
#include "KpProductPluginFactory.h"
#include "KpRandom.h"
#include "KpResourceStyle.h"

using namespace fun_040904;

namespace {

// Test double that feeds the distribution code from an XML string instead of a file. The base
// class asks for its settings through the two overrides, so each test sets a whole configuration
// in its constructor argument. Tables and kept values belong to the object, which is why each test
// and each data row builds a new one.
class Config : public KpDistributions
{
public:
    explicit Config(const QString& xml) : myElement(KpEditorTestSupport::parseElement(xml)) {}
    QDomElement configElement() const override { return myElement; }
    QString configPath() const override { return QStringLiteral("/test/template.xml"); }

private:
    QDomElement myElement;
};

// Turns a table into text that QCOMPARE can show in full. The key is the upper bound of a share
// and the mapped value is what a draw in that share gives; QMap iterates by ascending key, so the
// text order is fixed. QString::number writes six significant digits, which hides rounding in the
// sums: 0.5 + 0.3 prints as 0.8.
QString tableText(const QMap<double, double>& table)
{
    QStringList parts;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        parts << QString::number(it.key()) + QLatin1Char(':') + QString::number(it.value());
    return parts.join(QLatin1Char(' '));
}

} // namespace

// QtTest runs the private slots in the order declared here and feeds a slot from its "_data"
// partner. The script and seed of KpRandom are static and outlive a single test, so a test that
// leaves scripted numbers over must clear them.
class tst_KpDistributions : public QObject
{
    Q_OBJECT

private slots:
    void cumulativeTables_data();
    void cumulativeTables();
    void scriptedDraws_data();
    void scriptedDraws();
    void seededShares();
    void keptValues();
    void randomSource();
    void styleNumbersAndDrawsTemplates();
    void styleReferences();
};

void tst_KpDistributions::cumulativeTables_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<double>("defaultValue");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("warning");

    // Each bound is the running sum of the probabilities: 0.5, then 0.5 + 0.3 = 0.8, then 0.8 +
    // 0.2 = 1. Nothing is left over, so the default 0 gets no entry.
    QTest::newRow("three values fill the whole")
        << R"(<c><templates><template value="1" probability="0.5"/>
              <template value="2" probability="0.3"/><template value="3" probability="0.2"/>
              </templates></c>)"
        << 0.0 << "0.5:1 0.8:2 1:3" << "";
    // The sums are not scaled back to one. With bounds 0.7 and 1.4, value 2 is left with the draws
    // above 0.7, a share of 0.3 in place of its 0.7.
    QTest::newRow("total above one is warned and kept")
        << R"(<c><template value="1" probability="0.7"/><template value="2" probability="0.7"/></c>)"
        << 0.0 << "0.7:1 1.4:2" << "have total probability > 1";
    QTest::newRow("element without probability is the default")
        << R"(<c><template value="1" probability="0.25"/><template value="2"/></c>)" << 0.0
        << "0.25:1 1:2" << "";
    // The default takes 1 - 0.4 = 0.6 under the value 7; the replaced 5 must not appear at all.
    QTest::newRow("default keyword, later default replaces earlier")
        << R"(<c><template value="5" probability="default"/><template value="1" probability="0.4"/>
              <template value="7" probability="default"/></c>)"
        << 0.0 << "0.4:1 1:7" << "";
    QTest::newRow("left over goes to the given default")
        << R"(<c><template value="1" probability="0.3"/></c>)" << 9.0 << "0.3:1 1:9" << "";
    // Value 1 has no share and so no entry. The missing 0.5 goes to the default 0, which stands
    // before value 2 although it is in no element: entries follow the size of the value, not the
    // order in the XML.
    QTest::newRow("negative probability counts as zero")
        << R"(<c><template value="1" probability="-0.5"/><template value="2" probability="0.5"/></c>)"
        << 0.0 << "0.5:0 1:2" << "probability < 0";
    // The remainder is still reduced by both probabilities: 1 - 0.2 - 0.3 = 0.5 for the default 0.
    // Value 1 keeps only its later 0.3, so the table ends at 0.8 and not at 1.
    QTest::newRow("repeated value replaces the earlier probability")
        << R"(<c><template value="1" probability="0.2"/><template value="1" probability="0.3"/></c>)"
        << 0.0 << "0.5:0 0.8:1" << "";
    // The element takes the default 3 as its value with 0.4, then the remainder 0.6 is stored
    // under the same value and replaces it. The single bound is therefore 0.6.
    QTest::newRow("value absent takes the current default")
        << R"(<c><template probability="0.4"/></c>)" << 3.0 << "0.6:3" << "";
    QTest::newRow("unknown dependency is single")
        << R"(<c><templates dependency="often"><template value="1" probability="1"/></templates></c>)"
        << 0.0 << "1:1" << "unknown dependency type";
}

void tst_KpDistributions::cumulativeTables()
{
    QFETCH(QString, xml);
    QFETCH(double, defaultValue);
    QFETCH(QString, table);
    QFETCH(QString, warning);

    // The expectation has to be set before the table is built, because QtTest fails the test if
    // the message has not come by its end. The pattern finds the text anywhere in the message, and
    // escaping keeps its characters literal.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    Config config(xml);
    config.insertValueDistribution(QStringLiteral("template"), defaultValue);
    QCOMPARE(tableText(config.cumulativeTable(QStringLiteral("template"))), table);
    // Built once: a second default changes nothing.
    config.insertValueDistribution(QStringLiteral("template"), 42.0);
    QCOMPARE(tableText(config.cumulativeTable(QStringLiteral("template"))), table);
}

void tst_KpDistributions::scriptedDraws_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<double>("draw");
    QTest::addColumn<double>("value");
    const QString three = R"(<c><v value="1" probability="0.5"/><v value="2" probability="0.3"/>
                             <v value="3" probability="0.2"/></c>)";
    QTest::newRow("zero") << three << 0.0 << 1.0;
    // A bound belongs to the share below it: 0.5 still gives 1, and only draws above it give 2.
    QTest::newRow("bound itself") << three << 0.5 << 1.0;
    QTest::newRow("second") << three << 0.6 << 2.0;
    QTest::newRow("third") << three << 0.85 << 3.0;
    QTest::newRow("almost one") << three << 0.999999999 << 3.0;
    // A repeated value leaves the table's total below one (0.5:0 0.8:1): a draw past the
    // last bound takes the last entry.
    QTest::newRow("past the last bound")
        << R"(<c><v value="1" probability="0.2"/><v value="1" probability="0.3"/></c>)" << 0.9
        << 1.0;
}

void tst_KpDistributions::scriptedDraws()
{
    QFETCH(QString, xml);
    QFETCH(double, draw);
    QFETCH(double, value);
    Config config(xml);
    // Must come before value(), which takes its number from the script. The count of zero
    // afterwards shows that the scripted number was really used.
    KpRandom::setScript({draw});
    QCOMPARE(config.value(QStringLiteral("v"), 0.0), value);
    QCOMPARE(KpRandom::scriptedLeft(), 0);
}

void tst_KpDistributions::seededShares()
{
    KpRandom::setSeed(4711);
    Config config(R"(<c><template value="1" probability="0.25"/><template value="2"/></c>)");
    int defaults = 0;
    for (int i = 0; i < 10000; ++i)
        if (config.value(QStringLiteral("template"), 0.0) == 2.0)
            ++defaults;
    // The default holds 0.75, so about 7500 hits are expected in 10000 draws. The standard
    // deviation is about 43, which makes the margin of 200 wide, and the fixed seed makes the
    // result repeatable.
    QVERIFY2(defaults > 7300 && defaults < 7700, qPrintable(QString::number(defaults)));
}

void tst_KpDistributions::keptValues()
{
    Config config(R"(<c><as dependency="try"><a value="1" probability="0.5"/><a value="2" probability="0.5"/></as>
                     <bs dependency="use"><b value="1" probability="0.5"/><b value="2" probability="0.5"/></bs>
                     <c value="1" probability="0.5"/><c value="2" probability="0.5"/></c>)");
    // Seven numbers for six expected draws. At 0.5 each, 0.1 gives value 1 and 0.9 gives value 2,
    // so a draw too many or too few shifts the later results or the count at the end.
    KpRandom::setScript({0.1, 0.9, 0.1, 0.9, 0.9, 0.9, 0.1});
    QCOMPARE(config.value("a", 0), 1.0); // draws 0.1
    QCOMPARE(config.value("b", 0), 2.0); // draws 0.9
    QCOMPARE(config.value("c", 0), 1.0); // draws 0.1
    QCOMPARE(config.value("c", 0), 2.0); // draws 0.9: single never keeps
    QCOMPARE(config.value("a", 0), 1.0); // kept
    QCOMPARE(config.value("b", 0), 2.0); // kept
    QCOMPARE(config.dependency("a"), KpDistributions::Try);
    QCOMPARE(config.dependency("b"), KpDistributions::Use);
    QCOMPARE(config.dependency("c"), KpDistributions::Single);

    config.clearValues(KpDistributions::Try);
    QCOMPARE(config.value("a", 0), 2.0); // draws 0.9
    // A wrong redraw would also give 2 here, but it would use up the 0.9 meant for the draw after
    // the next clearValues, which would then get 0.1 and give 1.
    QCOMPARE(config.value("b", 0), 2.0); // still kept
    config.clearValues(KpDistributions::Use);
    QCOMPARE(config.value("b", 0), 2.0); // draws 0.9
    QCOMPARE(config.value("a", 0), 2.0);
    QCOMPARE(KpRandom::scriptedLeft(), 1);
    // Drops the unused 0.1, which the next test would otherwise draw first.
    KpRandom::setScript({});
}

void tst_KpDistributions::randomSource()
{
    KpRandom::setSeed(17);
    QList<double> first;
    for (int i = 0; i < 50; ++i)
        first << KpRandom::draw();
    KpRandom::setSeed(17);
    QList<double> second;
    for (int i = 0; i < 50; ++i)
        second << KpRandom::draw();
    QCOMPARE(first, second);
    KpRandom::setSeed(18);
    QVERIFY(KpRandom::draw() != first.first());
    for (double d : first)
        QVERIFY(d >= 0.0 && d < 1.0);
    // Scripted numbers come first and stay inside [0, 1).
    KpRandom::setScript({1.0, -3.0});
    // The scripted 1.0 must come out below one and -3.0 as exactly 0.
    QVERIFY(KpRandom::draw() < 1.0);
    QCOMPARE(KpRandom::draw(), 0.0);
}

void tst_KpDistributions::styleNumbersAndDrawsTemplates()
{
    QTemporaryDir dir;
    QVERIFY(KpEditorTestSupport::writeFile(
        dir.filePath("style.xml"),
        R"(<style><templates dependency="try" range="pagegroup">
             <template path="mainworkingpath:a" probability="0.5"/>
             <template path="mainworkingpath:b" value="17" probability="0.5"/>
           </templates></style>)"));
    KpResourceStyle style{QDir(dir.path())};
    QCOMPARE(style.configPath(), QDir(dir.path()).absoluteFilePath("style.xml"));
    const QDomElement root = style.configElement();
    QDomElement t = root.firstChildElement("templates").firstChildElement("template");
    // Numbering goes by position from 1 and overwrites what the author wrote: the second template
    // has value 17 in the file and 2 here.
    QCOMPARE(t.attribute("value"), QStringLiteral("1"));
    QCOMPARE(t.nextSiblingElement().attribute("value"), QStringLiteral("2"));
    QVERIFY(style.rangeIsPageGroup());

    // With "try" every draw of one style object gives the same template.
    KpRandom::setScript({0.9});
    // 0.9 lies above the first bound 0.5 and gives template 2. The script is then empty, so the
    // next two calls can only be sure of 2 if the value is kept.
    QCOMPARE(style.value("template", 0), 2.0);
    QCOMPARE(style.value("template", 0), 2.0);
    QCOMPARE(style.value("template", 0), 2.0);

    // A missing file: no templates, the default 0 names none.
    QTemporaryDir empty;
    KpResourceStyle none{QDir(empty.path())};
    QVERIFY(none.configElement().isNull());
    QVERIFY(!none.rangeIsPageGroup());
    QTest::ignoreMessage(QtWarningMsg, "KpResourceStyle::pageTemplate -- resource () not found.");
    QVERIFY(!none.pageTemplate());
}

void tst_KpDistributions::styleReferences()
{
    KpEditorHost env;
    QVERIFY(KpProductPluginFactory::instance()->hasMainProgramWorkingDir());
    const QString root = KpProductPluginFactory::instance()->mainProgramWorkingDir().absolutePath();
    QVERIFY(QDir(root).mkpath("styles/templates/t1"));
    QTemporaryDir dir;
    // The numbered templates get the bounds 0.25, 0.5 and 1. The first names an existing folder by
    // its absolute path, so only the missing prefix can be the reason for refusing it.
    QVERIFY(KpEditorTestSupport::writeFile(
        dir.filePath("style.xml"),
        QStringLiteral(R"(<style>
             <template path="%1/styles/templates/t1" probability="0.25"/>
             <template path="mainworkingpath:../outside" probability="0.25"/>
             <template path="mainworkingpath:styles/templates/t1" probability="0.5"/>
           </style>)").arg(root).toUtf8()));
    KpResourceStyle style{QDir(dir.path())};
    // Without the prefix, or climbing out of the data root: never found.
    KpRandom::setScript({0.1, 0.4});
    QTest::ignoreMessage(QtWarningMsg, "KpResourceStyle::pageTemplate -- resource () not found.");
    QVERIFY(!style.pageTemplate());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused reference"));
    QTest::ignoreMessage(QtWarningMsg, "KpResourceStyle::pageTemplate -- resource () not found.");
    QVERIFY(!style.pageTemplate());
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_KpDistributions)
#include "tst_KpDistributions.moc"
