// A new product filled with the customer's pictures: one image box per picture spread over the
// pages that take pictures, filled in order; the cover's background picture refits when the
// spine changes.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourceImg.h"
#include "KpTestRectItem.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;
using namespace KpEditorTestSupport;
using Properties = QMap<QString, QString>;

class tst_KpAutofill : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void picturesSpreadOverEligiblePages_data();
    void picturesSpreadOverEligiblePages();
    void noPicturesChangeNothing();
    void coverBackgroundRefitsWithTheSpine();
    void coverBackgroundsFollowTheirPages_data();
    void coverBackgroundsFollowTheirPages();

private:
    QStringList pictures(int count);

    KpComplexProduct* product(const Properties& properties)
    {
        return myProducts->photoBook(properties);
    }

    std::unique_ptr<KpFactoryProducts> myProducts;
    KpEditorHost* myEnv = nullptr;
};

void tst_KpAutofill::init()
{
    myProducts = std::make_unique<KpFactoryProducts>();
    myEnv = &myProducts->env();
}

void tst_KpAutofill::cleanup()
{
    myEnv = nullptr;
    myProducts.reset();
}

QStringList tst_KpAutofill::pictures(int count)
{
    QStringList paths;
    const QString folder = myEnv->tree.root() + "/customer";
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QImage image = solidPicture(120, 80, QColor(20 * i, 100, 50));
        const QString path = QString("%1/picture%2.jpg").arg(folder).arg(i);
        if (!image.save(path))
            return {};
        paths << path;
    }
    return paths;
}

void tst_KpAutofill::picturesSpreadOverEligiblePages_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("5 on 10") << 10 << 5 << QList<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    QTest::newRow("10 on 4") << 4 << 10 << QList<int>{3, 2, 3, 2};
}

void tst_KpAutofill::picturesSpreadOverEligiblePages()
{
    QFETCH(int, pages);
    QFETCH(int, count);
    QFETCH(QList<int>, perPage);
    KpComplexProduct* p = product({{"covertype", "2"}, {"pages", QString::number(pages)},
                                   {"spineformula", "100"}, {"coverwidthcm", "2100"},
                                   {"coverheightcm", "2970"}, {"inletwidthcm", "2100"},
                                   {"inletheightcm", "2970"}});
    QVERIFY(p->createCover(p->getProperties(), QDomElement()));
    p->createInlet(p->getProperties(), QDomElement());
    // Whatever was there goes.
    auto* old = new KpTestRectItem(QRectF(10, 10, 20, 20), p->pageGroupAt(1));
    Q_UNUSED(old);
    const QStringList files = pictures(count);
    QCOMPARE(files.size(), count);

    p->autofill(files);
    // The filling is the new product's start: nothing to undo.
    QCOMPARE(p->undoStack()->count(), 0);
    QVERIFY(!p->undoStack()->canUndo());

    QList<int> counted;
    QStringList placed;
    for (int g = 0; g < p->rowCount(); ++g) {
        KpGIPageGroup* group = p->pageGroupAt(g);
        for (KpPage* page : group->pages()) {
            if (page->ID() >= 1 && page->ID() <= 3)
                continue;
            int onPage = 0;
            for (QGraphicsItem* child : group->toGI()->childItems()) {
                QVERIFY2(child->type() == KpGIImg::Type, "only the new image boxes are left");
                const QPointF centre = child->mapToScene(child->boundingRect().center());
                if (page->contains(centre)) {
                    ++onPage;
                    auto* box = static_cast<KpGIImg*>(child);
                    QVERIFY(box->imgContent());
                    placed += box->imgContent()->resourceImg()->originAbsolutePath();
                }
            }
            counted << onPage;
        }
        if (group->layoutType() == char(KpGIPageGroup::cover))
            QVERIFY(group->toGI()->childItems().isEmpty());
    }
    QCOMPARE(counted, perPage);
    // Every picture went into one box.
    placed.sort();
    QStringList expected = files;
    expected.sort();
    QCOMPARE(placed, expected);
    // The product is saved.
    QVERIFY(QFile::exists(p->layoutFilePathAndName()));
}

void tst_KpAutofill::noPicturesChangeNothing()
{
    KpComplexProduct* p = product({{"pages", "4"}, {"inletwidthcm", "2100"},
                                   {"inletheightcm", "2970"}});
    p->createInlet(p->getProperties(), QDomElement());
    auto* kept = new KpTestRectItem(QRectF(10, 10, 20, 20), p->pageGroupAt(0));
    p->autofill({});
    QVERIFY(kept->toGI()->scene());
}

void tst_KpAutofill::coverBackgroundRefitsWithTheSpine()
{
    KpComplexProduct* p = product({{"covertype", "2"}, {"pages", "40"}, {"spineformula", "100"},
                                   {"coverwidthcm", "2100"}, {"coverheightcm", "2970"}});
    QVERIFY(p->createCover(p->getProperties(), QDomElement()));
    KpGIPageGroup* cover = p->pageGroupAt(0);
    QImage image(430, 297, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    KpGIImgContent* content = KpGIImgContent::createNewImg(image, p->containerDir());
    content->setPageIDs({1, 2, 3});
    auto* box = new KpGIImg(cover->rect(), content, false, true);
    box->toGI()->setParentItem(cover->toGI());
    const QRectF before = box->rect();

    // A wider spine: the background follows and its picture covers it again.
    myEnv->host.properties["5001"]["spineformula"] = "400";
    p->updateCachedProperties();
    QVERIFY(p->updateCover());
    QVERIFY(box->rect().width() > before.width());
    const QRectF picture =
        content->mapRectToItem(box, QRectF(QPointF(0, 0), content->pixmap().size()));
    QVERIFY2(picture.contains(box->rect().adjusted(0.01, 0.01, -0.01, -0.01)),
             qPrintable(QString("%1 %2 %3 %4").arg(picture.x()).arg(picture.y())
                            .arg(picture.width()).arg(picture.height())));
}

// A page-count change that widens the spine by 1 mm: each cover background stays on the pages
// it lists, one that lists the front only moves with the front.
void tst_KpAutofill::coverBackgroundsFollowTheirPages_data()
{
    QTest::addColumn<QVector<int>>("pageIDs");
    QTest::addColumn<double>("moved"); // how far the background's left edge moves
    QTest::newRow("front only") << QVector<int>{3} << 1.0;
    QTest::newRow("back only") << QVector<int>{1} << 0.0;
    QTest::newRow("spine only") << QVector<int>{2} << 0.0;
    QTest::newRow("all pages") << QVector<int>{1, 2, 3} << 0.0;
}

void tst_KpAutofill::coverBackgroundsFollowTheirPages()
{
    QFETCH(QVector<int>, pageIDs);
    QFETCH(double, moved);
    KpComplexProduct* p = product({{"covertype", "2"}, {"pages", "40"}, {"spineformula", "100"},
                                   {"coverwidthcm", "2100"}, {"coverheightcm", "2970"}});
    QVERIFY(p->createCover(p->getProperties(), QDomElement()));
    KpGIPageGroup* cover = p->pageGroupAt(0);
    KpGScene* scene = cover->kpgscene();
    const auto printed = [&]() {
        QRectF united;
        for (KpPage* page : cover->pages())
            if (pageIDs.contains(page->ID()))
                united = united.isNull() ? p->printRect(page, scene, true)
                                         : united.united(p->printRect(page, scene, true));
        return united;
    };
    const QRectF before = printed();
    auto* colour = new KpGIColor(QRectF(QPointF(0, 0), before.size()), Qt::darkGreen, true,
                                 pageIDs);
    colour->toGI()->setParentItem(cover->toGI());
    colour->toGI()->setPos(before.topLeft());
    QCOMPARE(colour->toGI()->mapRectToScene(colour->rect()), before);

    myEnv->host.properties["5001"]["spineformula"] = "110";
    p->updateCachedProperties();
    QVERIFY(p->updateCover());
    const QRectF after = printed();
    const QRectF placed = colour->toGI()->mapRectToScene(colour->rect());
    QVERIFY2(qAbs(placed.left() - before.left() - moved) < 1e-9
                 && qAbs(placed.left() - after.left()) < 1e-9
                 && qAbs(placed.width() - after.width()) < 1e-9,
             qPrintable(QString("placed %1+%2, pages now %3+%4")
                            .arg(placed.left()).arg(placed.width())
                            .arg(after.left()).arg(after.width())));
}

QTEST_MAIN(tst_KpAutofill)
#include "tst_KpAutofill.moc"
