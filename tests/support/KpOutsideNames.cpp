#include "KpOutsideNames.h"

#include <QFile>
#include <QTest>
#include <QtXml/QDomDocument>

namespace KpTestSupport {

void addOutsideNameRows()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("U+0001") << QStringLiteral("Urlaub") + QChar(0x01);
    QTest::newRow("U+000B") << QStringLiteral("Tab") + QChar(0x0B) + QStringLiteral("stop");
    QTest::newRow("%1") << QStringLiteral("huge%1");
    QTest::newRow("%2") << QStringLiteral("huge%2");
    QTest::newRow("&") << QStringLiteral("Tom & Jerry");
    QTest::newRow("<") << QStringLiteral("a<b>c");
    QTest::newRow("umlauts") << QString::fromUtf8("Grüße aus Köln");
    QTest::newRow("emoji") << QString::fromUtf8("Party \xF0\x9F\x98\x80");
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
    return QStringLiteral("%1:%2:%3: %4").arg(path, QString::number(line), QString::number(column), message);
}

} // namespace KpTestSupport
