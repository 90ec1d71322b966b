// The cart as a list model: every change announces exactly the rows it changes, and every
// change rewrites the current-cart file.
#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CartTestSupport.h"
#include "KpAbstractProduct.h"
#include "KpAlbumAbstract.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpFullDisc.h"
#include "KpNewComplexProductParameter.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"

using namespace CartTest;

namespace {

// The fixture with the ratio that follows each product's print size, the default ratio of
// 10x15 here, and two products of their own proportion: a picture frame 20x25 and a calendar
// sheet 20x28.
void useProductFormats()
{
    QString config = KpTestSupport::fixtureText(QStringLiteral("cart/config.xml"));
    // The opening tag is replaced by itself plus the new element, so the ratio becomes the first
    // one in the list. If the fixture spelled the tag differently, replace() would change nothing
    // and report nothing, and the name "productsize" used below would have no definition.
    config.replace(QStringLiteral("<aspectratios>"),
                   QStringLiteral("<aspectratios><aspectratio algorithm=\"productsize\" constrained=\"1\" "
                                  "x=\"3\" y=\"2\" name=\"productsize\" caption=\"Product format\"/>"));
    KpTestSupport::useApplicationConfig(config);
    QString xml = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
    // replace() changes each occurrence, so products that share the description 10x15, such as 102
    // and 103, get the ratio together.
    xml.replace(QStringLiteral("<description>10x15</description>"),
                QStringLiteral("<description>10x15</description><defaultAspectRatio>productsize</defaultAspectRatio>"));
    // The pixel and print sizes of a product have the same proportion: 2400:3000 equals 2000:2500
    // (0.8) for the frame, and 2400:3360 equals 2000:2800 (about 0.714) for the calendar. A sheet
    // composed in exactly those pixels therefore fills its product without a cut.
    const QString sheet = QStringLiteral(
        " <product>\n"
        "  <productID>%1</productID><type>image</type><isPurchasable>1</isPurchasable><sort>%2</sort>\n"
        "  <description>%3</description>\n"
        "  <heightPixel>%4</heightPixel><widthPixel>2400</widthPixel><heightCM>%5</heightCM><widthCM>2000</widthCM>\n"
        "  <rebateType>none</rebateType>\n"
        "  <prices><price><quantity>0</quantity><amount>349</amount><genuineAmount>349</genuineAmount></price></prices>\n"
        "  <vatpercent>1900</vatpercent><categoryID>1</categoryID><weight>300</weight>\n"
        "  <defaultAspectRatio>productsize</defaultAspectRatio>\n"
        " </product>\n");
    // The closing tag is swapped for the two products followed by the tag itself, which keeps the
    // XML well formed. The five-string arg() fills %1 to %5 in one pass, so a filled-in text is
    // not searched for placeholders again.
    xml.replace(QStringLiteral("</content>"),
                sheet.arg(QStringLiteral("601"), QStringLiteral("50"), QStringLiteral("Picture frame 20x25"),
                          QStringLiteral("3000"), QStringLiteral("2500"))
                    + sheet.arg(QStringLiteral("602"), QStringLiteral("51"),
                                QStringLiteral("Calendar sheet 20x28"), QStringLiteral("3360"),
                                QStringLiteral("2800"))
                    + QStringLiteral("</content>"));
    useCatalogue(xml);
}

} // namespace

// Test functions share nothing but these two members, and init() renews both before each function
// and each data row. Row numbers in the tests therefore count from an empty cart. A function whose
// name ends in _data supplies the rows for its namesake, which reads them with QFETCH.
class TestCartModel : public QObject
{
    Q_OBJECT

private:
    // Set by init(), and set again by tests that change the catalogue first. Pointers to lines
    // taken from an earlier cart must not be used after that.
    KpOrder* cart = nullptr;
    // Listens to the cart's model signals while a test runs, so a row change announced wrongly is
    // reported even where the test itself checks something else.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // IDs come in row order, so comparing the list checks the order of the lines as well as which
    // ones are left.
    QStringList productIDs() const
    {
        QStringList ids;
        for (const KpOrderItem* item : cart->orderItems())
            ids << item->productID();
        return ids;
    }

private slots:
    void initTestCase() { initEnvironment(); }

    void init()
    {
        cart = freshWatchedCart(tester);
    }

    // The tester is attached to the current cart, so it is dropped before the next init() puts
    // another cart in its place.
    void cleanup() { tester.reset(); }

    void addImagePlacesTheLine()
    {
        QSignalSpy added(cart, &KpOrder::orderImageAdded);
        QSignalSpy inserted(cart, &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 4; ++i)
            QVERIFY(addLine(cart, QStringLiteral("101")));
        // Without a row argument the line is appended and the signal carries -1, not the row the
        // line ended up in. The real row comes from rowsInserted: the fourth line is row 3.
        QCOMPARE(added.last().at(2).toInt(), -1);
        QCOMPARE(inserted.last().at(1).toInt(), 3);

        // Row 2 means "after row 2": of five lines the new one becomes row 3, and the former row 3
        // moves to 4. The two signals differ on purpose: orderImageAdded repeats the 2 that was
        // asked for, rowsInserted announces first and last row 3.
        KpOrderItem* item = addLine(cart, QStringLiteral("201"), 1, QString(), 2);
        QVERIFY(item);
        QCOMPARE(cart->rowCount(), 5);
        QCOMPARE(cart->orderItems().at(3), item);
        QCOMPARE(added.last().at(2).toInt(), 2); // the row argument is passed on unchanged
        QCOMPARE(inserted.last().at(1).toInt(), 3);
        QCOMPARE(inserted.last().at(2).toInt(), 3);
        QVERIFY(cart->needsSave());
    }

    void addImageRefusesUnknownProducts()
    {
        QSignalSpy inserted(cart, &QAbstractItemModel::rowsInserted);
        // An unknown product name gives a null result before any row is announced, so attached
        // views never see a line that has to be taken back.
        QVERIFY(!cart->addImage(true, picture(QStringLiteral("x.jpg")), QStringLiteral("No such"),
                                KpCropRect(), nullptr, 1, false, -1));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(cart->rowCount(), 0);
        QVERIFY(cart->needsSaveFlag());
    }

    void duplicateKeepsTheCrop()
    {
        KpOrderItem* first = addLine(cart, QStringLiteral("102"));
        // The second line makes the position of the copy visible: it has to be row 1, directly
        // after its original, whereas a copy appended at the end would be row 2.
        addLine(cart, QStringLiteral("101"));
        const KpCropRect crop(10, 20, 90, 60);
        cart->setCropRect(0, crop);
        KpOrderItem* copy = cart->duplicateItem(0);
        QVERIFY(copy);
        QCOMPARE(cart->rowCount(), 3);
        QCOMPARE(cart->orderItems().at(1), copy);
        // The copy is compared with the crop its original really has, not with the rectangle
        // passed in, so the check holds whatever setCropRect() makes of that rectangle.
        QCOMPARE(copy->cropRect(), first->cropRect());
        QCOMPARE(copy->productID(), QStringLiteral("102"));
        QCOMPARE(copy->image(), first->image());
    }

    void removeRowsRemovesThoseRows()
    {
        addLine(cart, QStringLiteral("101"));
        addLine(cart, QStringLiteral("102"));
        addLine(cart, QStringLiteral("201"));
        QSignalSpy removed(cart, &QAbstractItemModel::rowsRemoved);
        // The second argument is a count, not a last row: rows 0 and 1 go, announced together by a
        // single rowsRemoved.
        QVERIFY(cart->removeRows(0, 2));
        QCOMPARE(productIDs(), QStringList{ QStringLiteral("201") });
        QCOMPARE(removed.count(), 1);
        // One line is left, so two cannot be removed from row 0. The call must fail as a whole and
        // not take the one line that is there.
        QVERIFY(!cart->removeRows(0, 2)); // more rows than there are
        QCOMPARE(cart->rowCount(), 1);
    }

    void removeSelectedAnnouncesEveryRowThatGoes()
    {
        for (const char* id : { "101", "102", "201", "103" })
            addLine(cart, QString::fromLatin1(id));
        QSignalSpy removed(cart, &QAbstractItemModel::rowsRemoved);
        // Rows with a gap between them cannot share one announcement, so two signals are expected.
        // Row 2 is passed twice: removing it twice would also take 103, which moves up into row 2
        // once 201 is gone.
        cart->removeSelectedOrderItems({ cart->index(0), cart->index(2), cart->index(2) });
        QCOMPARE(productIDs(), (QStringList{ QStringLiteral("102"), QStringLiteral("103") }));
        QCOMPARE(removed.count(), 2);
        // The higher row goes first. If row 0 went first, 201 would move from row 2 to row 1, and
        // the remembered row 2 would then hit 103.
        QCOMPARE(removed.at(0).at(1).toInt(), 2);
        QCOMPARE(removed.at(1).at(1).toInt(), 0);
        // Three lines in the file are the version header and one for each of the two lines left.
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
    }

    void removeAllOnEmptyCartStillRewritesTheFile()
    {
        QSignalSpy removing(cart, &QAbstractItemModel::rowsAboutToBeRemoved);
        cart->removeAllOrderItems();
        // An empty cart has no valid first and last row to announce, so no removal signal may be
        // sent, yet the file is still written with just its header.
        QCOMPARE(removing.count(), 0);
        QCOMPARE(fileLines(currentCartPath()), QStringList{ QStringLiteral("##Version_0500") });

        addLine(cart, QStringLiteral("101"));
        addLine(cart, QStringLiteral("101"));
        cart->removeAllOrderItems(true);
        // Removing both lines is one announcement; its argument 2 is the last row, 1. An emptied
        // cart has nothing worth saving, so needsSave() is false again.
        QCOMPARE(removing.count(), 1);
        QCOMPARE(removing.at(0).at(2).toInt(), 1);
        QVERIFY(!cart->needsSave());
    }

    void removeAllWithoutNotificationResetsTheModel()
    {
        addLine(cart, QStringLiteral("101"));
        QSignalSpy reset(cart, &QAbstractItemModel::modelReset);
        // With false the model is reset instead of announcing removed rows, so views drop what
        // they hold and read the model anew.
        cart->removeAllOrderItems(false);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(cart->rowCount(), 0);
    }

    void setDataOnAllLines()
    {
        addLine(cart, QStringLiteral("101"));
        addLine(cart, QStringLiteral("102"));
        QSignalSpy updated(cart, &KpOrder::orderlinesHaveBeenUpdated);
        // This overload sets a value on the lines of the whole cart and returns how many it
        // changed. A price cannot be set this way: 0 lines are changed and no update is signalled.
        QCOMPARE(cart->setData(QVariant(70), int(KpOrderItem::PriceRole)), 0);
        QCOMPARE(updated.count(), 0);
        // Two lines changed give two signals, the last one carrying 2. With 3 prints on each line
        // the total becomes 2 x 3 = 6.
        QCOMPARE(cart->setData(QVariant(3), int(KpOrderItem::AmountRole)), 2);
        QCOMPARE(updated.count(), 2);
        QCOMPARE(updated.last().at(0).toInt(), 2);
        QCOMPARE(cart->totalPrints(), 6);
    }

    void dataOutsideTheLinesIsInvalid()
    {
        addLine(cart, QStringLiteral("101"), 4);
        QCOMPARE(cart->data(cart->index(0), KpOrderItem::AmountRole).toInt(), 4);
        // Row 1 is just past the single line, so index() has no item to point at. Reading there
        // has to yield an invalid QVariant, and writing has to return false.
        QVERIFY(!cart->data(cart->index(1), KpOrderItem::AmountRole).isValid());
        QVERIFY(!cart->setData(cart->index(5), 2, KpOrderItem::AmountRole));
    }

    // Each change leaves the current-cart file with one line per order line and the values
    // of the cart.
    void currentCartFileFollowsEveryChange()
    {
        KpOrderItem* item = addLine(cart, QStringLiteral("102"), 2);
        QStringList lines = fileLines(currentCartPath());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).split('\t').at(3), QStringLiteral("2"));

        cart->setData(cart->index(0), 5, KpOrderItem::AmountRole);
        QCOMPARE(fileLines(currentCartPath()).at(1).split('\t').at(3), QStringLiteral("5"));

        cart->setCropRect(0, KpCropRect(1, 2, 150, 100));
        QStringList fields = fileLines(currentCartPath()).at(1).split('\t');
        // mid(5, 4) takes x, y, width and height in the order in which they were given to
        // KpCropRect.
        QCOMPARE(fields.mid(5, 4), (QStringList{ "1", "2", "150", "100" }));

        // This change goes through the item and not through a cart method. The file must follow
        // all the same, so the cart has to learn of changes made directly on its lines.
        item->setProductID(QStringLiteral("103"));
        QCOMPARE(fileLines(currentCartPath()).at(1).split('\t').at(10), QStringLiteral("103"));

        addLine(cart, QStringLiteral("201"));
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
        // The first line, by now product 103, is removed by its pointer. The other line moves up
        // in the file, so at(1) then shows 201.
        cart->removeImageWrapper(cart->orderItems().first(), true);
        lines = fileLines(currentCartPath());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).split('\t').at(10), QStringLiteral("201"));
    }

    // The "in shopping cart" marks of album pictures follow every way lines come and go.
    void usageMarksFollowTheLines()
    {
        const QString path = picturePath("marked.jpg");
        KpOrderItem* first = addLine(cart, "101", 1, "marked.jpg");
        QVERIFY(first);
        // The count is kept under the path the line really uses, which need not be the one handed
        // in, so the path is asked from the line. value(0) gives an empty string for an empty
        // list, which the next check catches.
        const QString used = first->usedImageFilePaths().value(0);
        QVERIFY(!used.isEmpty());
        QCOMPARE(KpAlbumAbstract::usageQuantity(used), 1);
        // The duplicate uses the same picture and raises the count to 2; the line of product 201
        // has another picture and leaves it there. The rows are now original, copy, other line, so
        // index(1) below is the copy.
        cart->duplicateItem(0);
        addLine(cart, "201");
        QCOMPARE(KpAlbumAbstract::usageQuantity(used), 2);
        cart->removeSelectedOrderItems({ cart->index(1) });
        QCOMPARE(KpAlbumAbstract::usageQuantity(used), 1);
        cart->updatePropertiesOfAllProductsWithSameName("102"); // a reset recounts
        QCOMPARE(KpAlbumAbstract::usageQuantity(used), 1);
        // Row 0 is the original, the last line with this picture. removeRows() has to release the
        // mark just as removeSelectedOrderItems() did.
        cart->removeRows(0, 1);
        QCOMPARE(KpAlbumAbstract::usageQuantity(used), 0);
        cart->removeAllOrderItems(true);
        Q_UNUSED(path);
    }

    void serverFiguresOnEmptyCartEmitNoDataChange()
    {
        QSignalSpy changed(cart, &QAbstractItemModel::dataChanged);
        // Fees and rebates are shown with the lines, but without lines there is no valid index
        // range to report. dataChanged with invalid indexes would break the rules of the model, so
        // nothing is emitted.
        cart->setTransferFee(500, true);
        cart->setTotalRebate(100, true);
        QCOMPARE(changed.count(), 0);
        addLine(cart, QStringLiteral("101"));
        // With one line in the cart the same kind of change is reported exactly once, starting at
        // row 0.
        cart->setTransferVATFee(1.5, true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
    }

    // A complex product whose editor cannot be opened leaves the cart as a removed row.
    void complexProductWithoutEditorIsTakenOutAgain()
    {
        QSignalSpy inserted(cart, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(cart, &QAbstractItemModel::rowsRemoved);
        KpAbstractProduct* book = KpProductList::productList()->findProductByID("501");
        QVERIFY(book);
        KpPLUGIN::KpNewComplexProductParameter parameter;
        // The last argument asks for the editor. The line is inserted first and taken out again
        // when the editor does not open, so views see one insertion and one removal, and the
        // caller gets null.
        QVERIFY(!cart->addComplexProduct(book, nullptr, true, parameter, true));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(cart->rowCount(), 0);

        // Without the editor the line stays and has its container. A single container name shows
        // that the failed attempt before left none behind in the cart.
        KpOrderItem* kept = cart->addComplexProduct(book, nullptr, true, parameter, false);
        QVERIFY(kept);
        QCOMPARE(cart->rowCount(), 1);
        QVERIFY(kept->container());
        QCOMPARE(cart->cprNames().size(), 1);
    }

    // A product of the editor whose working folder cannot be made (a file stands where the
    // container folder belongs; a write-protected data folder or a full disc fail the same
    // way): one box names the folder and says what to do; no line is added, nothing opened.
    void productWithoutAWorkingFolderIsToldAndNotAdded_data()
    {
        // Both rows expect the same outcome, because the working folder is needed whether or not
        // the editor is opened afterwards.
        QTest::addColumn<bool>("edit");
        QTest::newRow("opened in the editor") << true;
        QTest::newRow("added without the editor") << false;
    }

    void productWithoutAWorkingFolderIsToldAndNotAdded()
    {
        QFETCH(bool, edit);
        const QString folder = QDir::cleanPath(KpConfig::cprDir().absolutePath());
        // The container folder is replaced by a plain file of the same name. A folder cannot be
        // made beneath a file whatever rights the user has, so the failure does not depend on the
        // account running the test.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(KpTestSupport::writeFile(folder, "a file where the container folder belongs"));
        // A failing QVERIFY returns from the function at once, so the folder is put back by a
        // guard. It holds its own copy of the path.
        auto folderAgain = qScopeGuard([folder] {
            QFile::remove(folder);
            QDir().mkpath(folder);
        });
        KpAbstractProduct* book = KpProductList::productList()->findProductByID("501");
        QVERIFY(book);
        QSignalSpy inserted(cart, &QAbstractItemModel::rowsInserted);
        boxTexts().clear();
        KpPLUGIN::KpNewComplexProductParameter parameter;
        QVERIFY(!cart->addComplexProduct(book, nullptr, true, parameter, edit));
        // Comparing the whole list also proves that there was exactly one box. An entry is the
        // title, a bar and the text.
        QCOMPARE(boxTexts(),
                 QStringList{ "The product cannot be made.|<qt>The product needs a folder of its own in "
                              "the folder " + folder + ", and it could not be made there: the program "
                              "cannot write to that folder (it may be write-protected), or there is "
                              "not enough free disc space on its drive. Please make sure that the "
                              "program can write to its data folder and that there is free disc "
                              "space, then make the product again.</qt>" });
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(cart->rowCount(), 0);
        QVERIFY(QFileInfo(folder).isFile());
    }

    // A product duplicated on a disc that takes only part of its files: no line with half a
    // design is added; one box says what to do; with room the copy holds every file.
    void duplicatedProductOnAFullDiscAddsNoLine()
    {
        KpAbstractProduct* book = KpProductList::productList()->findProductByID("501");
        QVERIFY(book);
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* line = cart->addComplexProduct(book, nullptr, true, parameter, false);
        QVERIFY(line && line->container());
        // The file is 20000 bytes and the disc below takes 10000, so copying fails part of the way
        // through and not at the start.
        const QByteArray layout(20000, 'x');
        QVERIFY(KpTestSupport::writeFile(line->container()->path() + QStringLiteral("/layout.xml"),
                                         layout));
        const QDir folder = KpConfig::cprDir();
        const QStringList before = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        boxTexts().clear();
        KpOrderItem* copy = nullptr;
        QVERIFY(KpTestSupport::onAFullDisc(10000, [&] { copy = cart->duplicateItem(0); }));
        QCOMPARE(copy, nullptr);
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(boxTexts(),
                 QStringList{ "Product not copied.|<qt>The product could not be copied: there is not "
                              "enough free disc space in the data folder, or its files could not be "
                              "written. No line was added; the shopping cart is unchanged. Please "
                              "free some disc space and copy the product again.</qt>" });
        // The folder list is the same as before the attempt, so the half-filled folder of the copy
        // was cleared away too.
        QCOMPARE(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);

        boxTexts().clear();
        copy = cart->duplicateItem(0);
        QVERIFY(copy && copy->container());
        QCOMPARE(cart->rowCount(), 2);
        QCOMPARE(boxTexts(), QStringList());
        // The copy has a folder of its own with the same content; if both lines shared one,
        // editing the copy would change the original.
        QVERIFY(copy->container()->path() != line->container()->path());
        QCOMPARE(KpTestSupport::readFile(copy->container()->path() + QStringLiteral("/layout.xml")),
                 layout);
    }

    void loadIsAnnouncedLineByLine()
    {
        addLine(cart, QStringLiteral("101"), 2);
        addLine(cart, QStringLiteral("201"), 1);
        QVERIFY(cart->save(QStringLiteral("two lines")));
        // The spy starts after the two lines were added, so it counts the insertions of load()
        // alone: two signals for two lines. Two rows, not four, show that loading replaces what
        // the cart held.
        QSignalSpy inserted(cart, &QAbstractItemModel::rowsInserted);
        QVERIFY(cart->load(QStringLiteral("two lines"), true));
        QCOMPARE(cart->rowCount(), 2);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(productIDs(), (QStringList{ QStringLiteral("101"), QStringLiteral("201") }));
    }

    // A photo-fun sheet composed on a 10x15 line and then given its own product is printed
    // whole, as when the product is chosen before the sheet is made, whichever way the line's
    // product changes.
    void funSheetGivenItsOwnProductIsPrintedWhole_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("productID");
        QTest::addColumn<QSize>("sheet");
        QTest::addColumn<QRect>("onTheSmallPrint");
        QTest::addColumn<QRect>("onItsProduct");
        // A 10x15 print has the proportion 2:3. From the frame sheet, 3000 high, it takes 3000 x 2
        // / 3 = 2000 of 2400 in width, leaving (2400 - 2000) / 2 = 200 on either side. From the
        // calendar sheet, 3360 high, it takes 2240, leaving 80.
        const QRect frameOn10x15(200, 0, 2000, 3000);
        const QRect calendarOn10x15(80, 0, 2240, 3360);
        QTest::newRow("frame, product name") << "name" << "601" << QSize(2400, 3000) << frameOn10x15
                                             << QRect(0, 0, 2400, 3000);
        QTest::newRow("frame, product ID") << "id" << "601" << QSize(2400, 3000) << frameOn10x15
                                           << QRect(0, 0, 2400, 3000);
        QTest::newRow("frame, several lines") << "lines" << "601" << QSize(2400, 3000) << frameOn10x15
                                              << QRect(0, 0, 2400, 3000);
        QTest::newRow("calendar, product name") << "name" << "602" << QSize(2400, 3360)
                                                << calendarOn10x15 << QRect(0, 0, 2400, 3360);
        QTest::newRow("calendar, several lines") << "lines" << "602" << QSize(2400, 3360)
                                                 << calendarOn10x15 << QRect(0, 0, 2400, 3360);
    }

    void funSheetGivenItsOwnProductIsPrintedWhole()
    {
        QFETCH(QString, way);
        QFETCH(QString, productID);
        QFETCH(QSize, sheet);
        QFETCH(QRect, onTheSmallPrint);
        QFETCH(QRect, onItsProduct);
        useProductFormats();
        // The config and catalogue are shared by the whole process, so they are put back even when
        // a check ends the function early.
        const auto restore = qScopeGuard([] {
            useConfig(QString());
            useCatalogue();
        });
        // The cart from init() was made with the plain catalogue, so another one is made now that
        // the product formats are in place.
        cart = freshWatchedCart(tester);
        KpOrderItem* item = addLine(cart, QStringLiteral("102"), 1, QStringLiteral("fun-source.jpg"));
        QVERIFY(item);
        item->resetCropRect(false); // as a picture added to the cart
        QImage composed(sheet, QImage::Format_RGB32);
        composed.fill(qRgb(200, 40, 40));
        const KpImagePtr made = KpImage::newMemoryImage(composed, QStringLiteral("sheet"), QString());
        QVERIFY(made);
        // What the fun action of a line does with the composed sheet.
        cart->setImageResetCropRect(0, made);
        // The index can be kept for the rest of the test, because the following changes alter data
        // of the line but neither move nor remove rows.
        const QModelIndex line = cart->index(0);
        QCOMPARE(line.data(KpOrderItem::CropRectRole).toRect(), onTheSmallPrint);

        const KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
        QVERIFY(product);
        // The single-index calls return whether the line was changed; the call with a list of
        // indexes returns how many lines were changed, hence the comparison with 1.
        if (way == QLatin1String("name"))
            QVERIFY(cart->setData(line, product->name(), KpOrderItem::ProductNameRole));
        else if (way == QLatin1String("id"))
            QVERIFY(cart->setData(line, productID, KpOrderItem::ProductIDRole));
        else
            QCOMPARE(cart->setData(QModelIndexList{ line }, productID, KpOrderItem::ProductIDRole), 1);
        QCOMPARE(line.data(KpOrderItem::ProductIDRole).toString(), productID);
        QCOMPARE(line.data(KpOrderItem::CropRectRole).toRect(), onItsProduct);
    }

    // The part of a photo the customer chose keeps its size in the new product's proportion.
    void chosenPartKeepsItsAreaOnAnotherProduct()
    {
        useProductFormats();
        const auto restore = qScopeGuard([] {
            useConfig(QString());
            useCatalogue();
        });
        cart = freshWatchedCart(tester);
        KpOrderItem* item = KpTestSupport::addLine(cart, QStringLiteral("102"), 1,
                                                   picture(QStringLiteral("chosen.jpg"), 3000, 2000));
        QVERIFY(item);
        // The chosen part is 1200 x 800 = 960000 pixels, in the proportion 3:2.
        cart->setCropRect(0, KpCropRect(300, 200, 1200, 800));
        QVERIFY(cart->setData(cart->index(0), QStringLiteral("601"), KpOrderItem::ProductIDRole));
        const QRect part = item->cropRect().rect;
        // In the proportion 1.25 the same area is about 1095 x 876. Whole pixels cannot meet it
        // exactly, so 1 percent is allowed. The frame is upright, but the part stays landscape,
        // hence 25:20 and not 20:25.
        QVERIFY(qAbs(qint64(part.width()) * part.height() - 960000) < 9600);
        QVERIFY(qAbs(double(part.width()) / part.height() - 1.25) < 0.01);
        // The new part may be about 76 pixels higher than the chosen one, so the bounds leave 50
        // above and below, but none at the sides.
        QVERIFY(QRect(300, 150, 1200, 900).contains(part));
    }

    void incompleteLineQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        // The result is true when the customer cancels. Choosing to continue gives the same false
        // as a cart without unfinished lines.
        QTest::newRow("continue") << QStringLiteral("Continue Ordering") << false;
        QTest::newRow("cancel") << QStringLiteral("Cancel") << true;
    }

    void incompleteLineQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, result);
        QVERIFY(!cart->editFirstUnfinishedItem()); // nothing unfinished
        KpAbstractProduct* book = KpProductList::productList()->findProductByID("501");
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* item = cart->addComplexProduct(book, nullptr, false, parameter, false);
        QVERIFY(item && item->container());
        // This file in the line's container folder is what makes the line count as unfinished.
        writeFile(item->container()->path() + "/warnings_incomplete.txt", "pages missing");
        QCOMPARE(cart->unfinishedItems().size(), 1);
        // The question blocks until it is answered, so the answer has to be arranged before the
        // call.
        answerBoxesWithText(button);
        QCOMPARE(cart->editFirstUnfinishedItem(), result);
        answerBoxes(QMessageBox::Ok);
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included after the
// class; without it the program would not link.
QTEST_MAIN(TestCartModel)
#include "tst_cartmodel.moc"
