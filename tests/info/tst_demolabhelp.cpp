// What the demo lab offers besides ordering: help topics that all exist and lead back to the
// start page, and, since the lab offers pick-up at its stores, the store list at the foot of
// the main window (as the edition's link row offers it).
#include <QtTest/QtTest>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

namespace {

const QString labFolder = QStringLiteral(KP_SOURCE_DIR "/resources");

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList localLinks(const QString& html)
{
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\":]+\\.html)\""));
    for (auto it = href.globalMatch(html); it.hasNext();)
        links << it.next().captured(1);
    return links;
}

} // namespace

class TestDemoLabHelpAndStores : public QObject
{
    Q_OBJECT

private slots:
    void helpTopics()
    {
        const QString index = readText(labFolder + QStringLiteral("/help/index.html"));
        QVERIFY(!index.isEmpty());
        const QStringList topics = localLinks(index);
        QVERIFY2(topics.size() >= 6, qPrintable(topics.join(QLatin1Char(' '))));
        for (const QString& topic : topics) {
            const QString page = readText(labFolder + QStringLiteral("/help/") + topic);
            QVERIFY2(!page.isEmpty(), qPrintable(topic));
            QVERIFY2(localLinks(page).contains(QStringLiteral("index.html")), qPrintable(topic));
        }
    }

    void storesAtTheFoot()
    {
        // The lab offers pick-up at its stores.
        QVERIFY(readText(labFolder + QStringLiteral("/config/deliverymethods.xml")).contains(QStringLiteral("<type>OUTLET</type>")));
        QDomDocument portal;
        QVERIFY(portal.setContent(readText(labFolder + QStringLiteral("/config/portal.xml"))));
        const QDomElement footer = portal.documentElement().firstChildElement(QStringLiteral("footer"));
        QVERIFY(!footer.isNull());
        QStringList functions;
        const QDomNodeList elements = footer.elementsByTagName(QStringLiteral("element"));
        for (int i = 0; i < elements.size(); ++i)
            functions << elements.at(i).toElement().attribute(QStringLiteral("function"));
        QVERIFY2(functions.contains(QStringLiteral("dealerlist")), qPrintable(functions.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestDemoLabHelpAndStores)
#include "tst_demolabhelp.moc"
