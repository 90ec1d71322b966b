// Texts from outside (file names, titles) in messages and in the XML files the program reads
// back: substituted once, stored in a form that reads back to the same text.
#include <QtTest>
#include <QtXml/QDomDocument>

#include "KpMessageText.h"
#include "KpOutsideNames.h"
#include "KpXmlText.h"

#include <QTextDocument>

using KpPLUGIN::KpMessageText;
using KpPLUGIN::KpXmlText;

namespace {

QStringList outsideNames()
{
    return {QStringLiteral("Urlaub") + QChar(0x01),
            QStringLiteral("Tab") + QChar(0x0B) + QStringLiteral("stop"),
            QStringLiteral("huge%1"),
            QStringLiteral("huge%2"),
            QStringLiteral("Tom & Jerry"),
            QStringLiteral("a<b>c"),
            QString::fromUtf8("Grüße aus Köln"),
            QString::fromUtf8("Party \xF0\x9F\x98\x80"),
            QStringLiteral("C:\\u0041\\\\x") + QChar(0x1F),
            QStringLiteral("end") + QChar(0xFFFE)};
}

} // namespace

class TestMessageText : public QObject
{
    Q_OBJECT

private slots:
    void fillSubstitutesOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("%1") << "huge%1.ppm" << "huge%1.ppm (65535 x 65535)";
        QTest::newRow("%2") << "huge%2.ppm" << "huge%2.ppm (65535 x 65535)";
        QTest::newRow("%3") << "huge%3.ppm" << "huge%3.ppm (65535 x 65535)";
        QTest::newRow("%") << "100%.ppm" << "100%.ppm (65535 x 65535)";
        QTest::newRow("&") << "a&b.ppm" << "a&b.ppm (65535 x 65535)";
        QTest::newRow("umlauts") << QString::fromUtf8("Größe.ppm")
                                 << QString::fromUtf8("Größe.ppm (65535 x 65535)");
    }

    void fillSubstitutesOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(KpMessageText::fill(QStringLiteral("%1 (%2 x %3)"), name, 65535, 65535).text(), expected);
    }

    void fillMarkers()
    {
        // Markers without a value stay; two digits are read when there are that many values.
        QCOMPARE(KpMessageText::fill(QStringLiteral("%1 %2 %3"), QStringLiteral("a")).text(),
                 QStringLiteral("a %2 %3"));
        QCOMPARE(KpMessageText::fill(QStringLiteral("%2-%1"), QStringLiteral("x"), QStringLiteral("y")).text(),
                 QStringLiteral("y-x"));
        QCOMPARE(KpMessageText::fill(QStringLiteral("%10!"), QStringList{"a"}).text(), QStringLiteral("a0!"));
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QString::number(i * 11);
        QCOMPARE(KpMessageText::fill(QStringLiteral("%10 %1"), ten).text(), QStringLiteral("110 11"));
        QCOMPARE(KpMessageText::fill(QStringLiteral("%0 %"), QStringLiteral("a")).text(), QStringLiteral("%0 %"));
        // Another script's digits are text, as a letter after "%" is (a translation may hold
        // one): an Arabic-Indic zero and one, a Devanagari one after a marker.
        const QString arabic = QStringLiteral("%") + QChar(0x0660) + QStringLiteral(" %") + QChar(0x0661);
        QCOMPARE(KpMessageText::fill(arabic, QStringLiteral("a")).text(), arabic);
        QCOMPARE(KpMessageText::fill(QStringLiteral("%1") + QChar(0x0967), ten).text(),
                 QStringLiteral("11") + QChar(0x0967));
    }

    void templateDecidesTheForm_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& name : KpTestSupport::boxFileNames())
            QTest::newRow(qPrintable(name.first)) << name.second;
        QTest::newRow("line break") << QStringLiteral("first\nsecond");
        QTest::newRow("spaces") << QStringLiteral(" two  spaces ");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        QTest::newRow("next line") << QStringLiteral("a") + QChar(0x85) + QStringLiteral("b");
    }

    // A plain text stays plain whatever the name holds; a rich text shows the name as it is.
    void templateDecidesTheForm()
    {
        QFETCH(QString, name);
        const KpMessageText plain = KpMessageText::fill(QStringLiteral("The file %1 is missing."), name);
        QVERIFY(!plain.isRich());
        QCOMPARE(plain.text(), QStringLiteral("The file ") + name + QStringLiteral(" is missing."));

        const KpMessageText rich =
            KpMessageText::fill(QStringLiteral("<qt>The file<br><b>%1</b><br>is missing.</qt>"), name);
        QVERIFY(rich.isRich());
        QTextDocument shown;
        shown.setHtml(rich.text());
        QCOMPARE(shown.toPlainText(), QStringLiteral("The file\n") + name + QStringLiteral("\nis missing."));

        // A rich message put into a rich text is taken as the markup it is, a plain one is escaped.
        const KpMessageText bold = KpMessageText::fill(QStringLiteral("<b>%1</b>"), name);
        const KpMessageText outer = KpMessageText::fill(QStringLiteral("<qt>%1<br>%2</qt>"), bold, plain);
        shown.setHtml(outer.text());
        QCOMPARE(shown.toPlainText(), name + QStringLiteral("\n") + plain.text());
        // A finished text is plain or rich as it reads; plain() is plain whatever it holds.
        QVERIFY(KpMessageText(QStringLiteral("<qt>ready</qt>")).isRich());
        QVERIFY(!KpMessageText(QStringLiteral("ready")).isRich());
        QVERIFY(!KpMessageText::plain(rich.text()).isRich());
    }

    void namesReadBackFromTheXml_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : outsideNames())
            QTest::newRow(qPrintable(QString::number(name.size()) + "/" + name.toHtmlEscaped().left(12)))
                << name;
        // White space alone, which a parser takes for the space between elements.
        QTest::newRow("one space") << QStringLiteral(" ");
        QTest::newRow("tab") << QStringLiteral("\t");
        QTest::newRow("spaces and a line break") << QStringLiteral("  \n ");
        // Every Unicode space counts as white space to the reader, not only the ASCII ones.
        QTest::newRow("no-break space between spaces") << QStringLiteral(" \u00a0 ");
        QTest::newRow("no-break space alone") << QStringLiteral("\u00a0");
        for (char16_t c = 0x2000; c <= 0x200a; ++c)
            QTest::addRow("U+%04X", unsigned(c)) << QString(QChar(c));
        QTest::newRow("ideographic space") << QStringLiteral("\u3000");
        QTest::newRow("ogham, narrow, math spaces") << QStringLiteral("\u1680\u202f\u205f");
        QTest::newRow("line and paragraph separators") << QStringLiteral("\u2028\u2029");
        QTest::newRow("next line") << QStringLiteral("\u0085");
        QTest::newRow("ASCII and Unicode blanks mixed") << QStringLiteral("\t\u3000 \u2003\n");
    }

    // Any XML reader accepts the written text; reading it back gives the same name, in an
    // element's text and in an attribute.
    void namesReadBackFromTheXml()
    {
        QFETCH(QString, name);
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("imageinfo"));
        document.appendChild(root);
        QDomElement element = document.createElement(QStringLiteral("filename"));
        element.appendChild(document.createTextNode(name));
        element.setAttribute(QStringLiteral("src"), name);
        root.appendChild(element);
        QDomElement plainElement = document.createElement(QStringLiteral("imageFormat"));
        plainElement.appendChild(document.createTextNode(QStringLiteral("C:\\u0041")));
        root.appendChild(plainElement);

        const QByteArray bytes = KpXmlText::documentBytes(document, 1);
        QDomDocument plain;
        QString error;
        QVERIFY2(plain.setContent(bytes, &error), qPrintable(error + "\n" + QString::fromUtf8(bytes)));
        // The document itself is not changed by writing it.
        QCOMPARE(element.text(), name);

        QDomDocument read;
        QVERIFY(KpXmlText::readDocument(read, bytes));
        const QDomElement back = read.documentElement().firstChildElement(QStringLiteral("filename"));
        QCOMPARE(back.text(), name);
        QCOMPARE(back.attribute(QStringLiteral("src")), name);
        QVERIFY(!back.hasAttribute(QStringLiteral("escaped")));
        QCOMPARE(read.documentElement().firstChildElement(QStringLiteral("imageFormat")).text(),
                 QStringLiteral("C:\\u0041"));
    }

    // A text XML can carry is written as it stands: files without such names do not change.
    void ordinaryTextsAreWrittenAsTheyStand()
    {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("imageinfo"));
        document.appendChild(root);
        QDomElement element = document.createElement(QStringLiteral("originalFileSystemFullpath"));
        element.appendChild(document.createTextNode(QString::fromUtf8("/home/anna/Bilder/Grüße\\u0041 & <1>.jpg")));
        root.appendChild(element);
        QCOMPARE(KpXmlText::documentText(document, 1), document.toString(1));
    }

    // A file written before, with the characters raw in it, is read back to the same texts.
    void rawFilesAreReadBack_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : outsideNames())
            QTest::newRow(qPrintable(QString::number(name.size()) + "/" + name.toHtmlEscaped().left(12)))
                << name;
    }

    void rawFilesAreReadBack()
    {
        QFETCH(QString, name);
        const QString escapedName = name.toHtmlEscaped();
        const QByteArray bytes = ("<info>\n <title a=\"" + escapedName + "\">" + escapedName
                                  + "</title>\n <other>\\u0041" + QChar(0xE000) + "</other>\n</info>\n")
                                     .toUtf8();
        QDomDocument read;
        QVERIFY(KpXmlText::readDocument(read, bytes));
        const QDomElement title = read.documentElement().firstChildElement(QStringLiteral("title"));
        QCOMPARE(title.text(), name);
        QCOMPARE(title.attribute(QStringLiteral("a")), name);
        QCOMPARE(read.documentElement().firstChildElement(QStringLiteral("other")).text(),
                 QStringLiteral("\\u0041") + QChar(0xE000));
    }

    void notXmlIsRefused()
    {
        QDomDocument read;
        QVERIFY(!KpXmlText::readDocument(read, QByteArray("<a><b></a>")));
        QVERIFY(!KpXmlText::readDocument(read, QByteArray("<a>\x01<b></a>")));
    }
};

QTEST_MAIN(TestMessageText)
#include "tst_messagetext.moc"
