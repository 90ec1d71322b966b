/*
 * Supplies names that are awkward to display or store, and tells what a user would really read
 * once a label has rendered them. A message box is reduced to one of its labels, and a label to
 * plain text according to its text format, so that a test can compare the visible result with the
 * original name. A separate check reports whether a written file still parses as XML.
 */
#include "KpOutsideNames.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QtXml/QDomDocument>

namespace KpTestSupport {

void addOutsideNameRows()
{
    QTest::addColumn<QString>("title");
    // XML 1.0 cannot hold this character or U+000B, not even as a character reference.
    QTest::newRow("U+0001") << QStringLiteral("Urlaub") + QChar(0x01);
    QTest::newRow("U+000B") << QStringLiteral("Tab") + QChar(0x0B) + QStringLiteral("stop");
    // A placeholder inside an inserted name is replaced by the next arg() of a chain.
    QTest::newRow("%1") << QStringLiteral("huge%1");
    QTest::newRow("%2") << QStringLiteral("huge%2");
    QTest::newRow("&") << QStringLiteral("Tom & Jerry");
    QTest::newRow("<") << QStringLiteral("a<b>c");
    QTest::newRow("umlauts") << QString::fromUtf8("Grüße aus Köln");
    QTest::newRow("emoji") << QString::fromUtf8("Party \xF0\x9F\x98\x80");
}

QList<QPair<QString, QString>> boxFileNames()
{
    return {{QStringLiteral("markup"), QStringLiteral("<b>fett")},
            {QStringLiteral("entity"), QStringLiteral("Tom &amp; Jerry")},
            {QStringLiteral("<"), QStringLiteral("a < b")},
            {QStringLiteral("%1"), QStringLiteral("huge%1")},
            {QStringLiteral("%2"), QStringLiteral("huge%2")},
            {QStringLiteral("U+0001"), QStringLiteral("Urlaub") + QChar(0x01)},
            {QStringLiteral("U+000B"), QStringLiteral("Tab") + QChar(0x0B) + QStringLiteral("stop")},
            {QStringLiteral("umlauts"), QString::fromUtf8("Müße")},
            {QStringLiteral("emoji"), QString::fromUtf8("Party \xF0\x9F\x98\x80")}};
}

QString shownText(const QMessageBox* box, bool informative)
{
    // Found by the object names Qt gives its inner labels; a label that does not exist gives an
    // empty text, not a crash.
    return shownText(box->findChild<QLabel*>(informative ? QStringLiteral("qt_msgbox_informativelabel")
                                                         : QStringLiteral("qt_msgbox_label")));
}

QString shownText(const QLabel* label)
{
    if (!label)
        return QString();
    if (label->textFormat() == Qt::AutoText)
        return shownAutoText(label->text());
    // Markdown would also end here and come back as its source.
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QString shownAutoText(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString xmlError(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read").arg(path);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(file.readAll(), &message, &line, &column))
        return QString();
    // One arg() call with all the texts replaces in a single pass, so a path such as "huge%2"
    // stays intact.
    return QStringLiteral("%1:%2:%3: %4").arg(path, QString::number(line), QString::number(column), message);
}

} // namespace KpTestSupport
