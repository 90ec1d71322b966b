// A price list read anew while the cart holds lines: the lines take the aspect ratios of the
// new products, lines of products the new list no longer offers keep theirs, and every role
// and every painted line stays readable.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include "CartViewSupport.h"
#include "KpAbstractProduct.h"
#include "KpCropRatio.h"
#include "KpConfig.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewDelegate.h"
#include "KpOrderListViewItem.h"
#include "KpProductList.h"

using namespace CartView;

namespace {

// Writes the catalogue file and lets the catalogue read it again (the old products go).
bool reloadCatalogue(const QString& xml)
{
    QFile file(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(xml.toUtf8());
    file.close();
    return KpProductList::instance()->reloadProducts();
}

void readEveryRole(const QModelIndex& index)
{
    for (int role = KpOrderItem::AmountRole; role <= KpOrderItem::HasWarningsRole; ++role)
        (void)index.data(role);
    (void)index.data(Qt::DisplayRole);
    (void)index.data(Qt::BackgroundRole);
}

void paintEveryLine(KpOrderListView* view, KpOrder* cart)
{
    KpOrderListViewDelegate* delegate = view->orderDelegate();
    QImage image(400, 70, QImage::Format_ARGB32);
    for (int row = 0; row < cart->rowCount(); ++row) {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = QRect(0, 0, 400, 70);
        option.state |= QStyle::State_Selected;
        delegate->paint(&painter, option, cart->index(row, 0));
    }
}

} // namespace

class TestCatalogueReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }
    void cleanup()
    {
        useConfig();
        useCatalogue();
    }

    void linesFollowANewCatalogue();
    void openEditorRowIsClosed();
};

void TestCatalogueReload::linesFollowANewCatalogue()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("103")));
    QVERIFY(addLine(panel.cart, QStringLiteral("102")));
    QVERIFY(addLine(panel.cart, QStringLiteral("201")));
    QVERIFY(addLine(panel.cart, QStringLiteral("501")));
    QVERIFY(panel.cart->setData(panel.cart->index(1, 0), QStringLiteral("4:3"), KpOrderItem::AspectRatioRole));
    QVERIFY(panel.cart->setData(panel.cart->index(2, 0), QStringLiteral("4:3"), KpOrderItem::AspectRatioRole));
    QList<QString> captions;
    QList<QRect> crops;
    for (int row = 0; row < panel.cart->rowCount(); ++row) {
        captions << panel.cart->index(row, 0).data(KpOrderItem::AspectRatioRole).toString();
        crops << panel.cart->index(row, 0).data(KpOrderItem::CropRectRole).toRect();
    }
    QCOMPARE(captions.at(1), QStringLiteral("4:3"));

    // The new list no longer offers 102 and charges more for the 10x15.
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    xml.replace(QStringLiteral("<productID>102</productID>"), QStringLiteral("<productID>999999</productID>"));
    xml.replace(QStringLiteral("<amount>30</amount><genuineAmount>30</genuineAmount>"),
                QStringLiteral("<amount>35</amount><genuineAmount>35</genuineAmount>"));
    QVERIFY(reloadCatalogue(xml));

    QCOMPARE(panel.cart->rowCount(), 5);
    for (int row = 0; row < panel.cart->rowCount(); ++row) {
        const QModelIndex index = panel.cart->index(row, 0);
        readEveryRole(index);
        KpOrderItem* item = panel.cart->orderItems().at(row);
        QCOMPARE(index.data(KpOrderItem::AspectRatioRole).toString(), captions.at(row));
        QCOMPARE(index.data(KpOrderItem::CropRectRole).toRect(), crops.at(row));
        const KpAbstractProduct* product = item->productObject();
        if (row == 2) {
            QVERIFY(!product);
            QCOMPARE(item->aspectRatio()->caption(), QStringLiteral("4:3"));
            continue;
        }
        QVERIFY(product);
        QVERIFY2(product->getAspectRatioList().contains(item->aspectRatio()),
                 qPrintable(QStringLiteral("line %1 keeps a ratio of its old product").arg(row)));
        QCOMPARE(item->aspectRatio()->getProduct(), product);
    }
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::PriceRole).toInt(), 35);
    paintEveryLine(panel.view, panel.cart);
    QVERIFY(!panel.view->grab().isNull());

    // A second new list: the line of the vanished product still reads its ratio.
    QVERIFY(reloadCatalogue(xml));
    readEveryRole(panel.cart->index(2, 0));
    QCOMPARE(panel.cart->orderItems().at(2)->aspectRatio()->caption(), QStringLiteral("4:3"));
    paintEveryLine(panel.view, panel.cart);

    // Lines of products still offered can be duplicated; the copy holds its own ratio.
    KpOrderItem* copy = panel.cart->duplicateItem(1);
    QVERIFY(copy);
    QCOMPARE(copy->aspectRatio()->caption(), QStringLiteral("4:3"));
    QVERIFY(copy->productObject()->getAspectRatioList().contains(copy->aspectRatio()));
}

// The editor row's ratio box lists the ratios of the line's old product: it does not outlive
// the catalogue.
void TestCatalogueReload::openEditorRowIsClosed()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("103")));
    panel.view->edit(panel.cart->index(1, 0));
    QPointer<KpOrderListViewItem> row;
    for (KpOrderListViewItem* item : panel.view->viewport()->findChildren<KpOrderListViewItem*>()) {
        if (item->row() == 1 && !item->isHidden())
            row = item;
    }
    QVERIFY(row);

    QVERIFY(reloadCatalogue(fixtureText(QStringLiteral("productlist.xml"))));
    QVERIFY(!row || row->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!row);
    QCOMPARE(panel.cart->rowCount(), 2);
    paintEveryLine(panel.view, panel.cart);
}

QTEST_MAIN(TestCatalogueReload)
#include "tst_cataloguereload.moc"
