// The resource list model: the kinds and drop actions it shares with the scene and the
// panels, the rows it lists for category folders, their roles and drags.

#include "BrowsingFixture.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpResource.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"
#include "KpTemplateModel.h"

#include <QtCore/QMimeData>
#include <QtGui/QIcon>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

using namespace fun_040904;
using namespace BrowsingFixture;

// Runs the model against folder trees that the fixture writes to disk, so category and resource
// folders become rows, a row becomes drag data, and the static functions turn that data back into
// a kind and a drop action. Kinds and actions are plain numbers here, and the data tables list the
// expected values by number. The tests share two objects, the editor host and a product built
// inside the host's tree. init() and cleanup() renew them around each test and each data row, and
// the product has to go before the host.
Q_DECLARE_METATYPE(QList<int>)

class tst_KpTemplateModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void kindNames_data();
    void kindNames();
    void dropActionNames();
    void possibleDropActions_data();
    void possibleDropActions();
    void dropActionOfADrag();
    void productThatWentIsForgotten();
    void rowsOfCategories();
    void kindComesFromTheKindFolder();
    void kindFolderInAnyLetterCase_data();
    void kindFolderInAnyLetterCase();
    void rolesAndModelTester();
    void dragCarriesOneRow();
    void defaultDropActionIsStored();
    void resourceFromScratch();

private:
    std::unique_ptr<KpEditorHost> myEnv;
    // Stays null in tests that need no product. Declared after myEnv, so by default it is
    // destroyed before the host whose tree holds its folder.
    std::unique_ptr<KpComplexProduct> myProduct;
    QString kindFolder(const QString& kind) const { return myEnv->tree.resources(kind); }
};

void tst_KpTemplateModel::initTestCase()
{
    // Runs once, ahead of the first init(), which clears whatever store a default QSettings opens.
    isolateSettings();
}

void tst_KpTemplateModel::init()
{
    // defaultDropActionIsStored() leaves a stored action behind. Without this clearing, a later
    // model of the same kind could start with that action instead of 1.
    QSettings().clear();
    myEnv = std::make_unique<KpEditorHost>(false);
}

void tst_KpTemplateModel::cleanup()
{
    // The product's container folder lies in the host's tree, so the product is released while
    // that tree still exists. Resetting an empty pointer does nothing.
    myProduct.reset();
    myEnv.reset();
}

// Covers the way from number to name and back. A number outside 0 to 9 is named "error", which is
// no kind, so 10 and -1 come back as 0, the same value as "none".
void tst_KpTemplateModel::kindNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("back"); // browserType of the name
    QTest::newRow("none") << 0 << QByteArray("none") << 0;
    QTest::newRow("pagetemplates") << 1 << QByteArray("pagetemplates") << 1;
    QTest::newRow("backgrounds") << 2 << QByteArray("backgrounds") << 2;
    QTest::newRow("masks") << 3 << QByteArray("masks") << 3;
    QTest::newRow("frames") << 4 << QByteArray("frames") << 4;
    QTest::newRow("colors") << 5 << QByteArray("colors") << 5;
    QTest::newRow("cliparts") << 6 << QByteArray("cliparts") << 6;
    QTest::newRow("filters") << 7 << QByteArray("filters") << 7;
    QTest::newRow("collages") << 8 << QByteArray("collages") << 8;
    QTest::newRow("dicetemplates") << 9 << QByteArray("dicetemplates") << 9;
    QTest::newRow("out of range") << 10 << QByteArray("error") << 0;
    QTest::newRow("negative") << -1 << QByteArray("error") << 0;
}

void tst_KpTemplateModel::kindNames()
{
    QFETCH(int, type);
    QFETCH(QByteArray, name);
    QFETCH(int, back);
    QCOMPARE(KpTemplateModel::name(type), name);
    QCOMPARE(KpTemplateModel::browserType(name), back);
    // Names are matched exactly: no MIME type, no other letter case.
    QCOMPARE(KpTemplateModel::browserType("kp-resource/" + name), 0);
    // The "none" and "error" rows give 0 in any spelling, so it is the rows for kinds 1 to 9 that
    // prove the exact match.
    QCOMPARE(KpTemplateModel::browserType(name.toUpper()), 0);
}

void tst_KpTemplateModel::dropActionNames()
{
    // The list is ordered by action number, starting at 1: "AskUser" is action 1, "PageGroup" is 4
    // and "AllNonBackGroundImages" is 11. A new name in the middle would shift the numbers that
    // the other tables use.
    const QList<QByteArray> names = {"AskUser",
                                     "SinglePage",
                                     "AllSingePages",
                                     "PageGroup",
                                     "AllPageGroups",
                                     "SinglePageOrPageGroup",
                                     "AllSimilarPagesOrPagegroups",
                                     "Item",
                                     "AllSimilarItems",
                                     "Image",
                                     "AllNonBackGroundImages"};
    for (int action = 1; action <= 11; ++action) {
        QCOMPARE(KpTemplateModel::dropActionMimeData(action), names.at(action - 1));
        QCOMPARE(KpTemplateModel::dropAction(names.at(action - 1)), action);
    }
    // Both 0 and 12 are written as empty bytes, but empty bytes are read back as 12. Action 12
    // therefore survives the round trip and 0 does not, while an unknown text gives 0.
    QCOMPARE(KpTemplateModel::dropActionMimeData(0), QByteArray());
    QCOMPARE(KpTemplateModel::dropActionMimeData(12), QByteArray());
    QCOMPARE(KpTemplateModel::dropAction(QByteArray()), 12);
    QCOMPARE(KpTemplateModel::dropAction("AllSinglePages"), 0); // only the shipped spelling
    QCOMPARE(KpTemplateModel::dropAction("bogus"), 0);
}

// The expected lists are compared with their order. The order matters because a drag that carries
// no action of its own takes the first entry, as dropActionOfADrag() checks.
void tst_KpTemplateModel::possibleDropActions_data()
{
    QTest::addColumn<QList<int>>("shape"); // pages per page group; empty: no product
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> none;
    const QList<int> single{1};
    const QList<int> book{1, 2, 2, 2, 1};     // five page groups, the third a double page
    const QList<int> spread{2};                // one double page
    const QList<int> singlesBook{1, 1, 1, 1};  // inner page groups of one page

    // Without a product the answer is a list holding 0, whatever the kind. That differs from the
    // unknown kind 42 on an existing product, which gets an empty list.
    QTest::newRow("no product") << none << 2 << QList<int>{0};
    QTest::newRow("no product, cliparts") << none << 6 << QList<int>{0};
    QTest::newRow("single: backgrounds") << single << 2 << QList<int>{2};
    QTest::newRow("single: colours") << single << 5 << QList<int>{2};
    QTest::newRow("single: page templates") << single << 1 << QList<int>{6};
    QTest::newRow("single: dice templates") << single << 9 << QList<int>{6};
    QTest::newRow("single: cliparts") << single << 6 << QList<int>{12};
    QTest::newRow("single: masks") << single << 3 << QList<int>{1, 10, 11};
    QTest::newRow("single: collages") << single << 8 << QList<int>{1, 10, 11};
    QTest::newRow("single: filters") << single << 7 << QList<int>{1, 10, 11};
    QTest::newRow("single: frames") << single << 4 << QList<int>{1, 8, 9};
    QTest::newRow("single: picture") << single << 0 << QList<int>{1, 12, 2};
    QTest::newRow("single: unknown kind") << single << 42 << QList<int>{};
    // For backgrounds the list grows with the product. Action 3 appears with several page groups,
    // 4 with a double page and 5 with several double pages: the book has all three, the lone
    // spread stops at 1, 2, 4 and the single pages at 1, 2, 3.
    QTest::newRow("book: backgrounds") << book << 2 << QList<int>{1, 2, 3, 4, 5};
    // Colours depend on the number of page groups and not on double pages: the book and the four
    // single pages give the same list, and one group gives just 2, even when it is a spread.
    QTest::newRow("book: colours") << book << 5 << QList<int>{1, 2, 4, 3};
    QTest::newRow("book: page templates") << book << 1 << QList<int>{1, 6, 7};
    QTest::newRow("book: picture") << book << 0 << QList<int>{1, 12, 2, 3, 4, 5};
    QTest::newRow("spread: backgrounds") << spread << 2 << QList<int>{1, 2, 4};
    QTest::newRow("spread: colours") << spread << 5 << QList<int>{2};
    QTest::newRow("single pages: backgrounds") << singlesBook << 2 << QList<int>{1, 2, 3};
    QTest::newRow("single pages: colours") << singlesBook << 5 << QList<int>{1, 2, 4, 3};
}

// Asks the same question twice, through the static function and through a model holding the
// product, so that the two ways cannot drift apart.
void tst_KpTemplateModel::possibleDropActions()
{
    QFETCH(QList<int>, shape);
    QFETCH(int, type);
    QFETCH(QList<int>, expected);
    // An empty shape leaves myProduct null, and both calls below then receive a null product.
    if (!shape.isEmpty()) {
        myProduct = std::make_unique<KpComplexProduct>(
            QDir(myEnv->tree.newContainer("drops.cpr")), QStringLiteral("5001"));
        for (int pages : shape)
            addGroup(*myProduct, pages);
        // Checks that the fixture really built the wanted shape before any action is judged. For
        // the book that means five groups, the last with one page.
        QCOMPARE(myProduct->pageGroupList().size(), shape.size());
        QCOMPARE(myProduct->pageGroupList().last()->kpgscene()->pageList().size(), shape.last());
    }
    QCOMPARE(KpTemplateModel::possibleDropActions(type, myProduct.get()), expected);

    KpTemplateModel model(type);
    model.setProduct(myProduct.get());
    QCOMPARE(model.possibleDropActions(), expected);
}

void tst_KpTemplateModel::dropActionOfADrag()
{
    myProduct = std::make_unique<KpComplexProduct>(QDir(myEnv->tree.newContainer("d.cpr")),
                                                   QStringLiteral("5001"));
    // Three page groups, two of them double pages, so that colours offer several actions and the
    // first of them, 1, can be told from the 2 that a single page would give.
    for (int pages : {1, 2, 2})
        addGroup(*myProduct, pages);
    const QString folder = kindFolder("colors/a/b");
    // Without a carried action: the first action the kind offers.
    KpGSceneDragDropEvent colour(QPointF(), folder, QStringLiteral("colors"));
    QCOMPARE(KpTemplateModel::browserType(&colour), 5);
    QVERIFY(KpTemplateModel::isBrowserResourceEvent(&colour));
    QCOMPARE(KpTemplateModel::dropAction(&colour, myProduct.get()), 1);
    KpGSceneDragDropEvent clipart(QPointF(), folder, QStringLiteral("cliparts"));
    QCOMPARE(KpTemplateModel::dropAction(&clipart, myProduct.get()), 12);
    // With no product the offered list is {0}, so its first entry, 0, is the result.
    QCOMPARE(KpTemplateModel::dropAction(&clipart, nullptr), 0);

    // A carried action is kept, also when the kind does not offer it.
    KpGSceneDragDropEvent carried(QPointF(), folder, QStringLiteral("frames"));
    // mimeData() hands out a const pointer, so the cast is needed to add a format after the event
    // is built. "PageGroup" is action 4, whereas the single-page table gives frames 1, 8 and 9.
    const_cast<QMimeData*>(carried.mimeData())->setData("kp-resource/dropaction", "PageGroup");
    QCOMPARE(KpTemplateModel::dropAction(&carried, myProduct.get()), 4);

    // Several kinds: the documented order decides (masks before frames before backgrounds).
    KpGSceneDragDropEvent both(QPointF(), folder, QStringLiteral("backgrounds"));
    const_cast<QMimeData*>(both.mimeData())->setData("kp-resource/frames", "x");
    // The payload "x" is no folder, since the kind is decided by which formats are present. Masks
    // (3) has to win although backgrounds was set first and has the lower number 2.
    const_cast<QMimeData*>(both.mimeData())->setData("kp-resource/masks", "x");
    QCOMPARE(KpTemplateModel::browserType(&both), 3);

    KpGSceneDragDropEvent picture(QPointF(), folder, QStringLiteral("pictures"));
    // "pictures" is not among the kind names, so the kind is 0, and a drag of kind 0 does not
    // count as a resource drag.
    QCOMPARE(KpTemplateModel::browserType(&picture), 0);
    QVERIFY(!KpTemplateModel::isBrowserResourceEvent(&picture));
}

void tst_KpTemplateModel::productThatWentIsForgotten()
{
    // A raw pointer, because the test itself deletes the product while the model still refers to
    // it.
    auto* product = new KpComplexProduct(QDir(myEnv->tree.newContainer("gone.cpr")), "5001");
    addGroup(*product, 2);
    KpTemplateModel model(KpTemplateModel::backgrounds);
    model.setProduct(product);
    QCOMPARE(model.possibleDropActions(), (QList<int>{1, 2, 4}));
    delete product;
    // The model must drop its pointer when the product dies. Otherwise the next call would use a
    // destroyed object; instead it answers as if no product had been set.
    QVERIFY(!model.product());
    QCOMPARE(model.possibleDropActions(), QList<int>{0});
}

void tst_KpTemplateModel::rowsOfCategories()
{
    const QString kind = kindFolder("backgrounds");
    const QString a = category(kind, "a");
    const QString b = category(kind, "B");
    resource(a, "delta");
    resource(a, "Alpha");
    resource(a, "charlie");
    resource(a, "Bravo");
    resource(a, "_hidden");
    resource(a, "noOriginal", QString(), false);
    QFile::remove(a + "/noOriginal/thumb.jpg");
    resource(b, "zulu");
    resource(b, "Echo");

    KpTemplateModel model(KpTemplateModel::backgrounds);
    QCOMPARE(model.rowCount(), 0);
    // Several category folders travel in one string, separated by tabs.
    model.changeDir(a + '\t' + b);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, 0)).toString();
    // Each folder in order, its resources by folder name ignoring case; "_" folders and
    // backgrounds without an original are left out.
    QCOMPARE(names, (QStringList{"Alpha", "Bravo", "charlie", "delta", "Echo", "zulu"}));
    QVERIFY(dynamic_cast<KpResourceImg*>(model.resource(model.index(0, 0))));

    // Missing folders and empty parts contribute nothing.
    model.changeDir(QStringLiteral("\t") + kind + "/missing\t" + b);
    // Two rows, not eight: changeDir() replaces the earlier list instead of adding to it, and just
    // the "B" folder contributes here.
    QCOMPARE(model.rowCount(), 2);
    model.changeDir(QString());
    QCOMPARE(model.rowCount(), 0);

    // Constructed with folders: listed at once.
    KpTemplateModel listed(KpTemplateModel::backgrounds, b);
    QCOMPARE(listed.rowCount(), 2);
    QCOMPARE(listed.mimeTypes(), QStringList("kp-resource/backgrounds"));
    // Both models were constructed for backgrounds, yet the one with nothing listed reports
    // "kp-resource/.". The reported type follows what is listed, not the constructor argument.
    QCOMPARE(model.mimeTypes(), QStringList("kp-resource/."));
}

void tst_KpTemplateModel::kindComesFromTheKindFolder()
{
    // A data root below folders named like kinds changes nothing.
    const QString root = myEnv->tree.root() + "/colors/masks-project/cliparts";
    // The full path runs through colors, masks-project and cliparts before backgrounds. Taking the
    // first folder that resembles a kind would give the wrong resource class; the folder directly
    // above the category decides.
    const QString kind = mkdir(root + "/backgrounds");
    const QString cat = category(kind, "nature");
    resource(cat, "one");
    KpTemplateModel model(KpTemplateModel::backgrounds, cat);
    QCOMPARE(model.rowCount(), 1);
    KpResource* row = model.resource(model.index(0, 0));
    QVERIFY(dynamic_cast<KpResourceImg*>(row));
    QVERIFY(!dynamic_cast<KpResourceMask*>(row));

    // Cliparts and masks by their own kind folders.
    const QString clipCat = category(kindFolder("cliparts"), "c");
    resource(clipCat, "star", QString(), false);
    KpTemplateModel cliparts(KpTemplateModel::cliparts, clipCat);
    // Cliparts and masks share one resource class, and isClipArt() is what tells them apart, so
    // both the cast and the flag are checked.
    auto* mask = dynamic_cast<KpResourceMask*>(cliparts.resource(cliparts.index(0, 0)));
    QVERIFY(mask);
    QVERIFY(mask->isClipArt());
    const QString maskCat = category(kindFolder("masks"), "m");
    resource(maskCat, "oval", QString(), false);
    KpTemplateModel masks(KpTemplateModel::masks, maskCat);
    mask = dynamic_cast<KpResourceMask*>(masks.resource(masks.index(0, 0)));
    QVERIFY(mask);
    QVERIFY(!mask->isClipArt());

    // A folder of no kind is a plain resource.
    const QString plain = category(myEnv->tree.root() + "/elsewhere", "x");
    resource(plain, "thing", QString(), false);
    KpTemplateModel others(KpTemplateModel::none, plain);
    QCOMPARE(others.rowCount(), 1);
    QVERIFY(!dynamic_cast<KpResourceImg*>(others.resource(others.index(0, 0))));
}

void tst_KpTemplateModel::kindFolderInAnyLetterCase_data()
{
    QTest::addColumn<QString>("kindFolderName");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("clipart");
    QTest::newRow("Masks") << "Masks" << int(KpTemplateModel::masks) << false;
    QTest::newRow("CLIPARTS") << "CLIPARTS" << int(KpTemplateModel::cliparts) << true;
    QTest::newRow("Collages") << "Collages" << int(KpTemplateModel::collages) << false;
}

// A kind folder spelt in another letter case is the same kind for the list and the resource:
// a mask under "Masks/" is a mask resource that drags and applies as a mask.
void tst_KpTemplateModel::kindFolderInAnyLetterCase()
{
    QFETCH(QString, kindFolderName);
    QFETCH(int, type);
    QFETCH(bool, clipart);
    // Gives a path such as mixed/Masks/m, apart from the usual resource folders, so no folder in
    // the standard spelling is involved.
    const QString cat = category(mkdir(myEnv->tree.root() + "/mixed/" + kindFolderName), "m");
    resource(cat, "oval", QString(), false);
    KpTemplateModel model(type, cat);
    QCOMPARE(model.rowCount(), 1);
    auto* mask = dynamic_cast<KpResourceMask*>(model.resource(model.index(0, 0)));
    QVERIFY(mask);
    QCOMPARE(mask->isClipArt(), clipart);
    const QString lower = QString::fromLatin1(KpTemplateModel::name(type));
    // The type must use the lower-case name although the folder does not. browserType() matches
    // names exactly, so a drag typed "kp-resource/Masks" would be taken for kind 0.
    QCOMPARE(mask->mimeType(), "kp-resource/" + lower);
    QCOMPARE(KpResource::kindOfPath(mask->absolutePath()), lower);
    // As usual for a Qt item model, the caller owns the returned drag data, hence the smart
    // pointer.
    std::unique_ptr<QMimeData> drag(model.mimeData({model.index(0, 0)}));
    QVERIFY(drag && drag->hasFormat("kp-resource/" + lower));
}

void tst_KpTemplateModel::rolesAndModelTester()
{
    const QString cat = category(kindFolder("backgrounds"), "a");
    resource(cat, "named", "Sunset");
    writeInfo(cat + "/named", "Sunset", "A red sky");
    resource(cat, "nameless", "");

    KpTemplateModel model(KpTemplateModel::backgrounds);
    // Attached before the first changeDir(), so the tester watches the filling as well as the
    // later emptying of the list. In this mode a broken model rule fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.changeDir(cat);
    QCOMPARE(model.rowCount(), 2);
    // The list is flat: a row used as a parent has no children.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    // Rows are sorted by folder name, not by title. "named" comes before "nameless" because d
    // precedes l; sorting by title would put the empty one first.
    const QModelIndex named = model.index(0, 0);
    const QModelIndex nameless = model.index(1, 0);
    QCOMPARE(model.data(named).toString(), QStringLiteral("Sunset"));
    QVERIFY(!model.data(nameless).isValid()); // empty value, not an empty text
    QCOMPARE(model.data(named, Qt::ToolTipRole).toString(), QStringLiteral("A red sky"));
    QVERIFY(!model.data(nameless, Qt::ToolTipRole).isValid());
    // The value 4 is Qt::AlignHCenter.
    QCOMPARE(model.data(named, Qt::TextAlignmentRole).toInt(), 4);
    QCOMPARE(model.data(named, Qt::FontRole).value<QFont>().pointSize(),
             QApplication::font().pointSize() - 4);
    QVERIFY(!model.data(named, Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!model.data(named, Qt::EditRole).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(model.flags(named) & Qt::ItemIsDragEnabled);
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDragEnabled));
    // indexOf() is the inverse of resource() for a listed row. A resource that is not in the list
    // gives an invalid index.
    QCOMPARE(model.indexOf(model.resource(nameless)), nameless);
    KpResource elsewhere(cat + "/missing");
    QVERIFY(!model.indexOf(&elsewhere).isValid());
    model.changeDir(QString());
    QCOMPARE(model.rowCount(), 0);
}

void tst_KpTemplateModel::dragCarriesOneRow()
{
    const QString cat = category(kindFolder("backgrounds"), "a");
    const QString first = resource(cat, "a1");
    resource(cat, "a2");
    KpTemplateModel model(KpTemplateModel::backgrounds, cat);
    model.setCurrentDropAction_(KpTemplateModel::AllPageGroups);
    // Two indexes go in, but just the first row's folder is carried, as an absolute path in UTF-8.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0), model.index(1, 0)}));
    // QMimeData reports formats in the order they were set, so this also fixes that the kind is
    // written before the action.
    QCOMPARE(data->formats(),
             (QStringList{"kp-resource/backgrounds", "kp-resource/dropaction"}));
    QCOMPARE(QString::fromUtf8(data->data("kp-resource/backgrounds")),
             QFileInfo(first).absoluteFilePath());
    QCOMPARE(data->data("kp-resource/dropaction"), QByteArray("AllPageGroups"));
    model.setCurrentDropAction_(KpTemplateModel::NewImageBox);
    data.reset(model.mimeData({model.index(1, 0)}));
    // The format has to be checked separately, because data() returns empty bytes for a missing
    // format too. Present but empty is meaningful: dropAction() reads an empty text as 12.
    QVERIFY(data->hasFormat("kp-resource/dropaction"));
    QCOMPARE(data->data("kp-resource/dropaction"), QByteArray());
}

void tst_KpTemplateModel::defaultDropActionIsStored()
{
    KpTemplateModel fresh(KpTemplateModel::frames);
    QCOMPARE(fresh.defaultDropAction(), 1); // AskUser when nothing is stored
    QCOMPARE(fresh.currentDropAction(), 1);
    fresh.setDefaultDropAction_(KpTemplateModel::AllSimilarItems);
    // A second model of the same kind shows that the value outlives the setter's own object, and
    // that the current action starts from the stored default. The masks model below still has 1,
    // so the value is kept per kind.
    KpTemplateModel next(KpTemplateModel::frames);
    QCOMPARE(next.defaultDropAction(), 9);
    QCOMPARE(next.currentDropAction(), 9);
    KpTemplateModel other(KpTemplateModel::masks);
    QCOMPARE(other.defaultDropAction(), 1);
}

void tst_KpTemplateModel::resourceFromScratch()
{
    KpTemplateModel model(KpTemplateModel::backgrounds);
    // Must be registered before the call. QtTest compares the whole text, double space included,
    // and fails the test if the message never arrives.
    QTest::ignoreMessage(QtDebugMsg,
                         "KpTemplateModel::createNewResourceFromScratch WARNING --- "
                         "unsupportet type  backgrounds");
    QVERIFY(!model.createNewResourceFromScratch(kindFolder("backgrounds/own")));
    QCOMPARE(model.rowCount(), 0);
}

// Creates the QApplication that the font and icon checks rely on.
QTEST_MAIN(tst_KpTemplateModel)
#include "tst_KpTemplateModel.moc"
