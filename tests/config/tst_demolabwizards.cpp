// The demo lab's configurable order wizards number their banners as a customer meets the pages:
// along the road of an ordinary order (a returning customer, delivery by mail paid by invoice,
// an order through the CD writer) the banner steps begin at 1 and go up one at a time, and
// every banner the graphs name exists.
#include <QtTest/QtTest>

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

namespace {

const QString labFolder = QStringLiteral(KP_SOURCE_DIR "/resources");

struct Page
{
    int step = 0;
    int banner = 0;
    QString type;
    QDomElement element;
};

QList<Page> pagesOf(const QDomElement& wizard)
{
    QList<Page> pages;
    for (QDomElement e = wizard.firstChildElement(QStringLiteral("page")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("page")))
        pages << Page{ e.attribute(QStringLiteral("step")).toInt(), e.attribute(QStringLiteral("bannerstep")).toInt(),
                       e.attribute(QStringLiteral("type")), e };
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.step < b.step; });
    return pages;
}

// The banner steps along the road: from the first page on, each page goes to the first page
// whose step is at least its next (a login page to its "next_login").
QList<int> road(const QList<Page>& pages)
{
    QList<int> banners;
    int at = 0;
    for (int guard = 0; guard < 50 && at < pages.size(); ++guard) {
        const Page& page = pages.at(at);
        banners << page.banner;
        if (page.element.attribute(QStringLiteral("is_final")) == QLatin1String("true"))
            break;
        const QString nextAttribute = page.element.hasAttribute(QStringLiteral("next_login")) ? QStringLiteral("next_login")
                                                                                               : QStringLiteral("next");
        const int next = page.element.attribute(nextAttribute).toInt();
        int found = -1;
        for (int i = 0; i < pages.size(); ++i) {
            if (pages.at(i).step >= next) {
                found = i;
                break;
            }
        }
        if (found < 0)
            break;
        at = found;
    }
    return banners;
}

} // namespace

class TestDemoLabWizardBanners : public QObject
{
    Q_OBJECT

private slots:
    void bannersFollowTheRoad_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("online order") << "net" << QList<int>{ 1, 2, 3, 4, 5, 6, 6, 7 };
        QTest::newRow("resumed transfer") << "resume" << QList<int>{ 1, 1, 2 };
        QTest::newRow("CD order") << "cd" << QList<int>{ 1, 2, 3, 3, 4 };
    }
    void bannersFollowTheRoad()
    {
        QFETCH(QString, type);
        QFETCH(QList<int>, expected);
        QFile file(labFolder + QStringLiteral("/config/default.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        QVERIFY(document.setContent(&file));
        QDomElement wizard;
        for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("wizard")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("wizard")))
            if (e.attribute(QStringLiteral("type")) == type)
                wizard = e;
        QVERIFY(!wizard.isNull());
        const QList<Page> pages = pagesOf(wizard);
        QCOMPARE(road(pages), expected);
        // No page of the graph names a step beyond the road's last or a banner that is missing.
        for (const Page& page : pages) {
            QVERIFY2(page.banner >= 1 && page.banner <= expected.last(), qPrintable(page.type));
            QVERIFY(QFile::exists(labFolder + QStringLiteral("/icons/wizard_top_banner_%1.jpg").arg(page.banner)));
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoLabWizardBanners)
#include "tst_demolabwizards.moc"
