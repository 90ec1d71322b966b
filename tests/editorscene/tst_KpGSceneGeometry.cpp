// The decoration geometry and the quality rule of renderings, apart from any document.

#include "KpGScene.h"

#include <QtTest/QTest>

using namespace fun_040904;

class tst_KpGSceneGeometry : public QObject
{
    Q_OBJECT

private slots:
    void decorationImgRect_data();
    void decorationImgRect();
    void decorationGeometry_data();
    void decorationGeometry();
    void originalForRendering_data();
    void originalForRendering();
};

// Uses an absolute tolerance, so that a coordinate expected to be 0 may be off by a rounding
// error.
static bool near(const QRectF& a, const QRectF& b)
{
    const double e = 1e-9;
    return qAbs(a.x() - b.x()) < e && qAbs(a.y() - b.y()) < e && qAbs(a.width() - b.width()) < e
           && qAbs(a.height() - b.height()) < e;
}

void tst_KpGSceneGeometry::decorationImgRect_data()
{
    QTest::addColumn<QRectF>("r");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("bothGiven");
    // The side given as 0 is worked out from the page's proportions: 300 * 100 / 150 = 200.
    QTest::newRow("height given") << QRectF(10, 20, 0, 300) << QSizeF(100, 150) << false
                                  << QRectF(10, 20, 200, 300) << false;
    // Transposed, the page counts as 150 x 100: 300 * 150 / 100 = 450.
    QTest::newRow("height given, transposed") << QRectF(10, 20, 0, 300) << QSizeF(100, 150)
                                              << true << QRectF(10, 20, 450, 300) << false;
    QTest::newRow("width given") << QRectF(10, 20, 200, 0) << QSizeF(100, 150) << false
                                 << QRectF(10, 20, 200, 300) << false;
    // Both sides are kept although 200 x 100 does not have the page's proportions, and the flag
    // reports that nothing was worked out.
    QTest::newRow("both given: unchanged") << QRectF(10, 20, 200, 100) << QSizeF(100, 150)
                                           << false << QRectF(10, 20, 200, 100) << true;
}

void tst_KpGSceneGeometry::decorationImgRect()
{
    QFETCH(QRectF, r);
    QFETCH(QSizeF, page);
    QFETCH(bool, transposed);
    QFETCH(QRectF, expected);
    QFETCH(bool, bothGiven);
    // Starts with the wrong value, so that a function that does not set the flag fails.
    bool both = !bothGiven;
    const QRectF result = KpGScene::decorationImgRect(r, page, transposed, &both);
    QVERIFY2(near(result, expected), qPrintable(QString("%1 %2 %3 %4").arg(result.x())
                                                    .arg(result.y()).arg(result.width())
                                                    .arg(result.height())));
    QCOMPARE(both, bothGiven);
}

void tst_KpGSceneGeometry::decorationGeometry_data()
{
    QTest::addColumn<QRectF>("S");
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("turns");
    QTest::addColumn<QPointF>("alignment");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("widened");
    // Picture 300 x 420 pixels, the page at (50, 60, 200, 300) in it.
    const QRectF portrait(0, 0, 100, 150);
    const QRectF landscape(0, 0, 150, 100);
    // The page's 200 pixels fill the sheet's 100 units, a factor of 0.5. The margins of 50 and 60
    // pixels become 25 and 30, the picture 150 x 210.
    QTest::newRow("portrait sheet") << portrait << false << true << QPointF(0.5, 0.5)
                                    << QRectF(-25, -30, 150, 210) << false;
    // The picture turns with the sheet, so its sides and margins change places: 210 x 150,
    // starting at (-30, -25).
    QTest::newRow("landscape, turning decoration")
        << landscape << true << true << QPointF(0.5, 0.5) << QRectF(-30, -25, 210, 150) << false;
    // The upright picture would reach from x = -25 to 125 and leave the last 25 units of the sheet
    // bare, so its width grows from 150 to 175.
    QTest::newRow("landscape, fixed, left top: widened")
        << landscape << true << false << QPointF(0, 0) << QRectF(-25, -30, 175, 210) << true;
    // The page of 100 x 150 is centred on the sheet and starts at (25, -25); less the margins that
    // gives (0, -55). The width of 150 just covers the sheet, so nothing is widened.
    QTest::newRow("landscape, fixed, centre")
        << landscape << true << false << QPointF(0.5, 0.5) << QRectF(0, -55, 150, 210) << false;
    // The page starts at x = 150 - 100 = 50 and the picture at 25. This time it is widened to the
    // left, down to 0, and its right edge stays at 175.
    QTest::newRow("landscape, fixed, right bottom: widened to cover the sheet")
        << landscape << true << false << QPointF(1, 1) << QRectF(0, -80, 175, 210) << true;
}

void tst_KpGSceneGeometry::decorationGeometry()
{
    QFETCH(QRectF, S);
    QFETCH(bool, transposed);
    QFETCH(bool, turns);
    QFETCH(QPointF, alignment);
    QFETCH(QRectF, expected);
    QFETCH(bool, widened);
    bool w = !widened;
    const QRectF D = KpGScene::decorationGeometry(S, QRectF(50, 60, 200, 300), QSizeF(300, 420),
                                                  transposed, turns, alignment, S, &w);
    QVERIFY2(near(D, expected), qPrintable(QString("%1 %2 %3 %4").arg(D.x()).arg(D.y())
                                               .arg(D.width()).arg(D.height())));
    QCOMPARE(w, widened);
    // Checked in each row, whatever the alignment: no part of the sheet may stay uncovered.
    QVERIFY(D.contains(S));
}

void tst_KpGSceneGeometry::originalForRendering_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("det");
    QTest::addColumn<bool>("original");
    // f = 1 / 2.25: the original is needed beyond 2.25^2 = 5.0625 pixels per source pixel.
    QTest::newRow("below") << 4.0 << 1.0 << false;
    // 4 * 1.5 = 6 lies beyond 5.0625, while 4 * 1 does not. A mirrored item has a negative det,
    // and the rows below expect the same answers for it: the sign must not count.
    QTest::newRow("above") << 4.0 << 1.5 << true;
    QTest::newRow("mirrored above") << 4.0 << -1.5 << true;
    QTest::newRow("mirrored below") << 4.0 << -1.0 << false;
    QTest::newRow("turned and mirrored above") << 6.0 << -1.0 << true;
}

void tst_KpGSceneGeometry::originalForRendering()
{
    QFETCH(double, a);
    QFETCH(double, det);
    QFETCH(bool, original);
    QCOMPARE(KpGScene::needsOriginalForRendering(a, det, 1.0 / 2.25), original);
}

QTEST_MAIN(tst_KpGSceneGeometry)
#include "tst_KpGSceneGeometry.moc"
