// The row of the left column that continues on further lines where its column is narrow:
// every widget keeps the width it asks for, lines are as high as their widgets.

#include "KpFlowLayout.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QWidget* block(QWidget* parent, int width)
{
    auto* w = new QWidget(parent);
    w->setFixedSize(width, 20);
    return w;
}

} // namespace

class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void linesFollowTheWidth_data();
    void linesFollowTheWidth();
    void stretchesShareTheFreeRoom();
    void aColumnGivesTheRowItsHeight();
    void aSelectorOfALongNameGivesWay();
};

void TestFlowLayout::linesFollowTheWidth_data()
{
    QTest::addColumn<int>("width");
    // The top-left corner of each of the three widgets (200, 100 and 120 wide), the row's height.
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<int>("height");
    // Margins 5, spacing 4: one line needs 5 + 200 + 4 + 100 + 4 + 5 (spacing) + 120 + 5.
    QTest::newRow("one line") << 443 << QList<QPoint>{{5, 5}, {209, 5}, {318, 5}} << 30;
    QTest::newRow("one pixel less: the last on a line of its own")
        << 442 << QList<QPoint>{{5, 5}, {209, 5}, {5, 29}} << 54;
    QTest::newRow("as narrow as the widest: each on its own line")
        << 210 << QList<QPoint>{{5, 5}, {5, 29}, {5, 53}} << 78;
    QTest::newRow("narrower still: nothing is squeezed")
        << 150 << QList<QPoint>{{5, 5}, {5, 29}, {5, 53}} << 78;
}

void TestFlowLayout::linesFollowTheWidth()
{
    QFETCH(int, width);
    QFETCH(QList<QPoint>, places);
    QFETCH(int, height);
    QWidget holder;
    auto* row = new KpFlowLayout(&holder);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    QList<QWidget*> widgets{block(&holder, 200), block(&holder, 100), block(&holder, 120)};
    row->addWidget(widgets[0]);
    row->addWidget(widgets[1]);
    row->addSpacing(5);
    row->addWidget(widgets[2]);

    QCOMPARE(row->minimumSize(), QSize(210, 30));
    QCOMPARE(row->sizeHint(), QSize(443, 30));
    QVERIFY(row->hasHeightForWidth());
    QCOMPARE(row->heightForWidth(width), height);
    row->setGeometry(QRect(0, 0, width, height));
    for (int i = 0; i < widgets.size(); ++i) {
        QCOMPARE(widgets[i]->pos(), places[i]);
        QCOMPARE(widgets[i]->width(), (QList<int>{200, 100, 120}[i]));
    }
}

// The album row of the left column: the selector, a stretch of 1, the two buttons, a stretch
// of 15. On one line the buttons move right by a sixteenth of the free room; on a line of
// their own they start at its left edge.
void TestFlowLayout::stretchesShareTheFreeRoom()
{
    QWidget holder;
    auto* row = new KpFlowLayout(&holder);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    QWidget* selector = block(&holder, 200);
    QWidget* add = block(&holder, 100);
    QWidget* remove = block(&holder, 120);
    row->addStretch(3); // none at a line's start
    row->addWidget(selector);
    row->addStretch(1);
    row->addWidget(add);
    row->addSpacing(5);
    row->addWidget(remove);
    row->addStretch(15);
    QCOMPARE(row->sizeHint(), QSize(443, 30));

    // 160 pixels free: 10 before the buttons, 150 after them.
    row->setGeometry(QRect(0, 0, 603, 30));
    QCOMPARE(selector->pos(), QPoint(5, 5));
    QCOMPARE(add->pos(), QPoint(219, 5));
    QCOMPARE(remove->pos(), QPoint(328, 5));

    // The buttons on the second line: its free room goes to the stretch after them.
    row->setGeometry(QRect(0, 0, 300, row->heightForWidth(300)));
    QCOMPARE(selector->pos(), QPoint(5, 5));
    QCOMPARE(add->pos(), QPoint(5, 29));
    QCOMPARE(remove->pos(), QPoint(114, 29));
}

void TestFlowLayout::aColumnGivesTheRowItsHeight()
{
    // In a column with a view below it, the row takes the height of its lines at the
    // column's width and the view the rest.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new KpFlowLayout();
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    QWidget* first = block(&column, 200);
    QWidget* second = block(&column, 100);
    row->addWidget(first);
    row->addWidget(second);
    layout->addLayout(row);
    auto* view = new QWidget(&column);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(view);
    QCOMPARE(column.minimumSizeHint().width(), 210);

    column.resize(400, 300);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    QCOMPARE(second->pos(), QPoint(209, 5));
    QCOMPARE(view->y(), 30);

    column.resize(250, 300);
    QTRY_COMPARE(second->pos(), QPoint(5, 29));
    QCOMPARE(view->y(), 54);
    QCOMPARE(view->height(), 300 - 54);
}

void TestFlowLayout::aSelectorOfALongNameGivesWay()
{
    // The album selector grows with its longest album name, down to a minimum of 200; the
    // buttons beside it keep their whole text.  A long name never makes the row wider than
    // that minimum: in a narrow column the selector takes the line's width.
    QWidget holder;
    auto* row = new KpFlowLayout(&holder);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    auto* albums = new QComboBox(&holder);
    albums->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    albums->setMinimumWidth(200);
    albums->addItem(QStringLiteral("Familienurlaub an der Ostsee mit Oma, Opa und der Überraschungsfeier 2026"));
    auto* add = new QPushButton(QStringLiteral("Bilder hinzufügen"), &holder);
    row->addWidget(albums);
    row->addWidget(add);
    QVERIFY(albums->sizeHint().width() > 400);
    QVERIFY(add->sizeHint().width() < 200);

    QCOMPARE(row->minimumSize().width(), 210);
    const int height = row->heightForWidth(260);
    row->setGeometry(QRect(0, 0, 260, height));
    QCOMPARE(albums->geometry().left(), 5);
    QCOMPARE(albums->width(), 250);
    QCOMPARE(add->width(), add->sizeHint().width());
    QCOMPARE(add->x(), 5);
    QVERIFY(add->y() >= albums->geometry().bottom());
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
