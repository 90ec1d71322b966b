// The writing base: the seven build steps of the output builder, the element builders and
// the writing of a node into a file of the configuration folder.
#include <QtTest>

#include <QtXml/QDomDocument>

#include <csignal>
#include <sys/resource.h>

#include "KpConfig.h"
#include "KpFullDisc.h"
#include "KpOrderOutputBuilder.h"
#include "KpXMLBuilder.h"
#include "OrderXmlTestSupport.h"

namespace {

// Records the order in which buildAll calls the steps.
class StepBuilder : public KpOrderOutputBuilder
{
public:
    // The tests here build without a cart or owner: null is passed to the base, and buildAll has
    // to cope with it.
    StepBuilder() : KpOrderOutputBuilder(nullptr) {}
    // The overrides return a fixed word and a semicolon, so the string joined by buildAll reveals
    // a wrong order, a skipped step or a step called twice.
    QString buildProlog() override { return QStringLiteral("prolog;"); }
    QString buildPayment() override { return QStringLiteral("payment;"); }
    QString buildCustomer() override { return QStringLiteral("customer;"); }
    QString buildProducts() override { return QStringLiteral("products;"); }
    QString buildDelivery() override { return QStringLiteral("delivery;"); }
    QString buildNonImageProducts() override { return QStringLiteral("nonimage;"); }
    QString buildEpilog() override { return QStringLiteral("epilog;"); }
};

// Overrides two steps only. The other five fall back to the base class, which must add nothing to
// the result, not even a separator.
class TwoStepBuilder : public KpOrderOutputBuilder
{
public:
    TwoStepBuilder() : KpOrderOutputBuilder(nullptr) {}
    QString buildPayment() override { return QStringLiteral("<payment/>"); }
    QString buildProducts() override { return QStringLiteral("<products/>"); }
};

// A file that cannot be opened gives an empty array, the same as an empty file. A check that
// something is absent would pass on it, so callers also need a check that expects content.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs initTestCase first, then the other slots, calling a test once per row when a slot of
// the same name with _data exists. The tests that go through writeXML share the configuration
// folder, so they use different file names to stay independent of one another.
class TestXmlBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OrderXmlTest::initEnvironment(); }

    void buildAllJoinsTheSteps()
    {
        KpOrderOutputBuilder plain(nullptr);
        // QString compares null and empty as equal, so this accepts either from a builder without
        // steps of its own.
        QCOMPARE(plain.buildAll(), QString());
        QVERIFY(plain.parent() == nullptr);
        QCOMPARE(TwoStepBuilder().buildAll(), QStringLiteral("<payment/><products/>"));
        // The expected order differs from the order of the overrides in StepBuilder: customer
        // comes before payment, and nonimage before delivery. Changing the call order in buildAll
        // breaks this line.
        QCOMPARE(StepBuilder().buildAll(),
                 QStringLiteral("prolog;customer;payment;products;nonimage;delivery;epilog;"));
    }

    void innermostElement_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("serialised");
        // Null and empty text both give <x></x>, not <x/>: the builder still appends a text node,
        // and QDom writes the short form only for an element without children.
        QTest::newRow("null text") << QVariant(QString()) << "<a><x></x></a>";
        QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << "<a><x></x></a>";
        QTest::newRow("hash is written") << QVariant(QStringLiteral("#")) << "<a><x>#</x></a>";
        QTest::newRow("markup escaped") << QVariant(QStringLiteral("a<b&c")) << "<a><x>a&lt;b&amp;c</x></a>";
        QTest::newRow("negative integer") << QVariant(-5) << "<a><x>-5</x></a>";
        // Zero is a value like others and must appear as "0", not as an empty element.
        QTest::newRow("zero") << QVariant(0) << "<a><x>0</x></a>";
    }

    void innermostElement()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, serialised);
        KpXMLBuilder builder;
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("a"));
        document.appendChild(root);
        QDomElement element;
        // The type held by the QVariant picks the overload: -5 goes through the int version, "#"
        // and the null string through the QString version.
        if (value.typeId() == QMetaType::Int)
            element = builder.buildInnermostElement(document, root, QStringLiteral("x"), value.toInt());
        else
            element = builder.buildInnermostElement(document, root, QStringLiteral("x"),
                                                    value.toString());
        QCOMPARE(element.tagName(), QStringLiteral("x"));
        QCOMPARE(element.childNodes().count(), 1);
        QVERIFY(element.firstChild().isText());
        // An indent of -1 makes QDom add no whitespace at all, so the expected strings stand on
        // one line.
        QCOMPARE(document.toString(-1), serialised);

        // The bare element is appended last.
        builder.buildInnermostElement(document, root, QStringLiteral("y"));
        // The overload without a value appends to the parent as well, but creates no text node,
        // unlike the one given an empty string.
        QCOMPARE(root.lastChildElement().tagName(), QStringLiteral("y"));
        QVERIFY(!root.lastChildElement().hasChildNodes());
    }

    void writeReplacesTheWholeFile()
    {
        const QString path = KpConfig::instance()->addConfigPath(QStringLiteral("countries_test.xml"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old content is far longer than the new document, so a write that did not cut the
            // file would leave a tail of "z" behind.
            old.write(QByteArray(4000, 'z'));
        }
        QDomDocument document;
        QDomElement content = document.createElement(QStringLiteral("content"));
        content.setAttribute(QStringLiteral("lastchange"), QStringLiteral("2011-08-01"));
        document.appendChild(content);
        QDomElement country = document.createElement(QStringLiteral("country"));
        content.appendChild(country);
        KpXMLBuilder().buildInnermostElement(document, country, QStringLiteral("name"),
                                             QStringLiteral("Österreich"));
        KpXMLBuilder builder;
        // QDom objects are handles to shared data: node refers to the same tree as document, not
        // to a copy.
        QDomNode node = document;
        QVERIFY(builder.writeXML(node, QStringLiteral("countries_test.xml")));
        // No declaration: UTF-8, one space per level.
        QCOMPARE(readBytes(path),
                 QStringLiteral("<content lastchange=\"2011-08-01\">\n <country>\n  <name>Österreich"
                                "</name>\n </country>\n</content>\n")
                     .toUtf8());
    }

    // Each master-data file written from the lab's texts: characters an XML 1.0 document cannot
    // carry are left out of its texts and attribute values, whichever way they were put into
    // the document; the file reads back whole with everything else of the texts.
    void writtenFilesLeaveOutCharactersXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("field");
        QTest::newRow("productlist.xml") << "productlist.xml" << "product" << "description";
        QTest::newRow("countrylist.xml") << "countrylist.xml" << "country" << "name";
        QTest::newRow("dealerlist.xml") << "dealerlist.xml" << "store" << "name";
        QTest::newRow("deliverymethods.xml") << "deliverymethods.xml" << "deliverymethod" << "type";
        QTest::newRow("groupsets.xml") << "groupsets.xml" << "groupset" << "name";
        QTest::newRow("creditcardtypes.xml") << "creditcardtypes.xml" << "creditcardtype" << "name";
    }
    void writtenFilesLeaveOutCharactersXmlCannotCarry()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(QString, field);
        // The lone low surrogate U+DC00 must go, while the camera, a valid surrogate pair in
        // UTF-16, must stay. Filtering therefore has to look at pairs, not at single QChars. The
        // tab is a control character that XML allows.
        const QString sent = QStringLiteral("Photo") + QChar(0xB) + QStringLiteral("Corner") + QChar(0x1)
                             + QChar(0xFFFE) + QChar(0xDC00) + QStringLiteral(" Köln\t")
                             + QString::fromUtf8("\xF0\x9F\x93\xB7"); // a camera stays
        const QString kept = QStringLiteral("PhotoCorner Köln\t") + QString::fromUtf8("\xF0\x9F\x93\xB7");
        QDomDocument document;
        QDomElement content = document.createElement(QStringLiteral("content"));
        // Two forbidden characters in the middle of the value: "2011-08", U+0001, U+000B, "-01"
        // must come back as "2011-08-01", with nothing put in their place.
        content.setAttribute(QStringLiteral("lastchange"), QStringLiteral("2011-08") + QChar(0x1) + QChar(0xB)
                                                               + QStringLiteral("-01"));
        document.appendChild(content);
        QDomElement element = document.createElement(entry);
        content.appendChild(element);
        KpXMLBuilder().buildInnermostElement(document, element, field, sent);
        // This text node bypasses buildInnermostElement, so cleaning in the builder alone would
        // not be enough; it must also cover what writeXML is handed.
        QDomElement direct = document.createElement(QStringLiteral("direct"));
        direct.appendChild(document.createTextNode(sent));
        element.appendChild(direct);
        QDomNode node = document;
        QVERIFY(KpXMLBuilder().writeXML(node, file));

        const QByteArray bytes = readBytes(KpConfig::instance()->addConfigPath(file));
        // In UTF-8 a byte below 0x80 stands only for itself, so a plain byte search is reliable.
        // U+FFFE and the surrogate are covered by the text comparisons below.
        QVERIFY2(!bytes.contains('\x01') && !bytes.contains('\x0b'), bytes.constData());
        QDomDocument back;
        QString parseError;
        QVERIFY2(back.setContent(bytes, &parseError), qPrintable(parseError));
        const QDomElement root = back.documentElement();
        QCOMPARE(root.attribute(QStringLiteral("lastchange")), QStringLiteral("2011-08-01"));
        QCOMPARE(root.firstChildElement(entry).firstChildElement(field).text(), kept);
        QCOMPARE(root.firstChildElement(entry).firstChildElement(QStringLiteral("direct")).text(), kept);
    }

    void writeUsesTheDeclaredEncoding()
    {
        QDomDocument document;
        // The encoding is taken from this declaration in the tree; the document in
        // writeReplacesTheWholeFile has none and comes out as UTF-8.
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"ISO-8859-1\"")));
        QDomElement root = document.createElement(QStringLiteral("r"));
        document.appendChild(root);
        root.appendChild(document.createTextNode(QStringLiteral("Köln")));
        QDomNode node = document;
        QVERIFY(KpXMLBuilder().writeXML(node, QStringLiteral("latin1_test.xml")));
        const QByteArray bytes = readBytes(KpConfig::instance()->addConfigPath(
            QStringLiteral("latin1_test.xml")));
        // In ISO-8859-1 "ö" is the single byte F6; UTF-8 would give C3 B6 and fail here.
        QVERIFY2(bytes.contains("K\xf6ln"), bytes.constData());
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    }

    void failedWriteLeavesTheOldFile()
    {
        if (QFileInfo(QStringLiteral("/")).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("productlist.xml"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("<content>old</content>");
        }
        // Without write permission on the folder no file can be created in it or renamed into it,
        // though the old file itself stays writable. Overwriting it in place would thus succeed
        // and fail the test.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QDomDocument document;
        document.appendChild(document.createElement(QStringLiteral("content")));
        const bool written = KpXMLBuilder::writeNodeToPath(document, path);
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // QTemporaryDir could not then delete the folder's content.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(readBytes(path), QByteArray("<content>old</content>"));
    }

    // A disk that fills up while writing: the old file stays as it was, no half-written
    // file and no temporary file are left behind.
    void fullDiskLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("productlist.xml"));
        const QByteArray old = "<content lastchange=\"2011-01-01\"><product/></content>";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        QDomDocument document;
        QDomElement content = document.createElement(QStringLiteral("content"));
        document.appendChild(content);
        // At least 55 characters per element, so over 220,000 in total, far more than the 16 *
        // 1024 given to onAFullDisc.
        for (int i = 0; i < 4000; ++i)
            KpXMLBuilder().buildInnermostElement(document, content, QStringLiteral("description"),
                                                 QStringLiteral("A product with a long text %1").arg(i));

        // Starts as true so that the check below also fails if the lambda never ran.
        bool written = true;
        QVERIFY(KpTestSupport::onAFullDisc(16 * 1024,
                                           [&] { written = KpXMLBuilder::writeNodeToPath(document, path); }));

        QVERIFY(!written);
        QCOMPARE(readBytes(path), old);
        // QDir::Hidden lists dot files too, so a temporary file with a hidden name would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({ "productlist.xml" }));
    }

    void writeIntoAMissingFolderFails()
    {
        QDomDocument document;
        document.appendChild(document.createElement(QStringLiteral("content")));
        QDomNode node = document;
        // The write reports failure through its return value and does not create the missing
        // folders.
        QVERIFY(!KpXMLBuilder().writeXML(node, QStringLiteral("no/such/folder/file.xml")));
    }
};

// The Q_OBJECT class is defined in a .cpp, so moc's output has to be included after it; otherwise
// its meta-object would be missing at link time.
QTEST_MAIN(TestXmlBuilder)
#include "tst_xmlbuilder.moc"
