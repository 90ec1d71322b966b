// The editor widget with the demo photo book: opening through the facade, the page group
// shown, turning, thumbnails, zoom, icons and renderings, ending and cancelling.

#include "KpComMove.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpResourceImg.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpTestRectItem.h"
#include "KpThumbListView.h"

#include "KpMessageBox.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtXml/QDomDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cmath>

using namespace fun_040904;

namespace {

QString demoProduct(const QString& id)
{
    return KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/" + id + ".xml";
}

} // namespace

class tst_KpLayoutWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void demoPhotoBookOpens();
    void iconsAndRenderings();
    void zoom_data();
    void zoom();
    void initialZoom();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void endAndCancel_data();
    void endAndCancel();
    void questionGoneWithItsWindow();
    void contentCheckKeepsEditorOpen();
    void productWithoutPageGroupsRefused();
    void damagedProductKeptUntilChanged_data();
    void damagedProductKeptUntilChanged();
    void pageCountChangesAreSaved();
    void lostLayoutIsToldBeforeBuilding_data();
    void lostLayoutIsToldBeforeBuilding();
    void addingPicturesLeavesOutPlacedOnes();
    void missingPictureIsNamedWithItsPage_data();
    void missingPictureIsNamedWithItsPage();

private:
    void open(bool fresh = false);
    KpCountingProduct* product() const
    {
        return static_cast<KpCountingProduct*>(myWidget->product());
    }

    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
    QString myContainer;
};

void tst_KpLayoutWidget::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    delete KpProductPluginFactory::instance();
    new KpCountingFactory();
    myContainer = myEnv->tree.newContainer("book.cpr");
    myEnv->host.properties["5001"] = {{"covertype", "1"}, {"pages", "24"},
                                      {"inletbordercm", "30"}, {"coverturnovercm", "150"}};
    myEnv->host.standardFiles["5001"] = QStringList{demoProduct("5001")};
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myWidget = static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    QVERIFY(myWidget);
    QVERIFY(myWidget->myView);
    QVERIFY(myWidget->myZoomSlider);
    myWidget->resize(800, 600);
}

void tst_KpLayoutWidget::cleanup()
{
    myWidget = nullptr;
    myEnv.reset();
}

void tst_KpLayoutWidget::open(bool fresh)
{
    myWidget->myIsFreshlyCreated = fresh;
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QVERIFY(myWidget->product());
}

void tst_KpLayoutWidget::demoPhotoBookOpens()
{
    auto* thumbs = new KpThumbListView(myWidget);
    myWidget->myThumbsView = thumbs;
    myWidget->myTurnBackButton = new QPushButton(myWidget);
    myWidget->myTurnForwardButton = new QPushButton(myWidget);
    open();
    KpComplexProduct* book = myWidget->product();
    const int groups = book->rowCount();
    QVERIFY(groups > 2);
    QCOMPARE(myWidget->currentPageGroup(), 1);
    QCOMPARE(myWidget->myView->scene(), book->pageGroupAt(0)->kpgscene());
    QCOMPARE(myWidget->getCurrentScene(), book->pageGroupAt(0)->kpgscene());
    QCOMPARE(thumbs->model(), book);
    QCOMPARE(thumbs->model()->rowCount(), groups); // one thumbnail per page group
    QCOMPARE(thumbs->currentIndex().row(), 0);
    QVERIFY(!myWidget->myTurnBackButton->isEnabled());
    QVERIFY(myWidget->myTurnForwardButton->isEnabled());
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());

    QTest::ignoreMessage(QtWarningMsg, "KpLayoutWidget::setCurrentScene WARNING: illegal page.");
    myWidget->turnBack();
    QCOMPARE(myWidget->currentPageGroup(), 1);
    for (int i = 1; i < groups; ++i)
        myWidget->turnForward();
    QCOMPARE(myWidget->currentPageGroup(), groups);
    QCOMPARE(myWidget->myView->scene(), book->pageGroupAt(groups - 1)->kpgscene());
    QVERIFY(myWidget->myTurnBackButton->isEnabled());
    QVERIFY(!myWidget->myTurnForwardButton->isEnabled());
    QTest::ignoreMessage(QtWarningMsg, "KpLayoutWidget::setCurrentScene WARNING: illegal page.");
    myWidget->turnForward();
    QCOMPARE(myWidget->currentPageGroup(), groups);
    QCOMPARE(myWidget->getNextScene(), nullptr);
    QCOMPARE(myWidget->getPreviousScene(), book->pageGroupAt(groups - 2)->kpgscene());

    // Choosing a thumbnail shows its page group; the scene shown gets the editor's quality.
    thumbs->setCurrentIndex(book->index(2, 0));
    QCOMPARE(myWidget->currentPageGroup(), 3);
    QCOMPARE(book->pageGroupAt(2)->kpgscene()->pixmapQuality(), 2);
    QCOMPARE(book->pageGroupAt(groups - 1)->kpgscene()->pixmapQuality(), 1);
}

void tst_KpLayoutWidget::iconsAndRenderings()
{
    open();
    KpGScene* scene = myWidget->getCurrentScene();
    auto* item = new KpTestRectItem(QRectF(20, 20, 60, 40), scene->pageGroup());
    item->setSelected(true);
    scene->invalidateIcon();

    QIcon* icon = scene->asIcon();
    QVERIFY(icon);
    QCOMPARE(scene->asIcon(), icon);
    const QSize thumb(110, 80); // thumb_size of the shipped configuration
    const QSize expected = scene->sceneRect().size().toSize().scaled(thumb, Qt::KeepAspectRatio);
    QCOMPARE(icon->availableSizes().value(0), expected);
    QVERIFY(item->isSelected()); // the selection stays
    const qint64 key = icon->cacheKey();
    scene->contentsChanged();
    QIcon* fresh = scene->asIcon();
    QVERIFY(fresh->cacheKey() != key);

    // Renderings show no selection frames and keep the selection.
    std::unique_ptr<QImage> selected(scene->renderAsImage(QSize(300, 300), Qt::KeepAspectRatio,
                                                          false, false));
    QVERIFY(item->isSelected());
    item->setSelected(false);
    std::unique_ptr<QImage> plain(scene->renderAsImage(QSize(300, 300), Qt::KeepAspectRatio,
                                                       false, false));
    // Rendered at 2.25 times the size and scaled down keeping the aspect ratio: within a pixel.
    const QSize target = scene->sceneRect().size().toSize().scaled(QSize(300, 300),
                                                                   Qt::KeepAspectRatio);
    QVERIFY(qAbs(selected->width() - target.width()) <= 1);
    QVERIFY(qAbs(selected->height() - target.height()) <= 1);
    QVERIFY(*selected == *plain);
    QVERIFY(!scene->asImage(QSize(0, 0), Qt::KeepAspectRatio, false, false));
    QTest::ignoreMessage(QtWarningMsg,
                         "KpGScene::renderAsImage WARNING: Empty size. Returning empty image.");
    std::unique_ptr<QImage> empty(scene->asImage(QSize(-1, -1), Qt::KeepAspectRatio, false, false));
    QVERIFY(empty && empty->isNull());
}

void tst_KpLayoutWidget::zoom_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("factor");
    QTest::newRow("0: 100 %") << 0 << 1.0;
    QTest::newRow("100: e") << 100 << std::exp(1.0);
    QTest::newRow("-100") << -100 << std::exp(-1.0);
    QTest::newRow("35") << 35 << std::exp(0.35);
}

void tst_KpLayoutWidget::zoom()
{
    QFETCH(int, value);
    QFETCH(double, factor);
    open();
    myWidget->myZoomSlider->setValue(value);
    QVERIFY(qAbs(myWidget->zoom() - factor) < 1e-12);
    const double s = factor * 0.95 * myWidget->normalizedViewScale();
    QVERIFY(qAbs(myWidget->myView->transform().m11() - s) < 1e-9);
    QVERIFY(qAbs(myWidget->getCurrentScene()->viewScale() - s) < 1e-9);
    // A double click on the slider goes back to 100 %.
    QTest::mouseDClick(myWidget->myZoomSlider, Qt::LeftButton);
    QCOMPARE(myWidget->myZoomSlider->value(), 0);
    QCOMPARE(myWidget->zoom(), 1.0);
}

void tst_KpLayoutWidget::initialZoom()
{
    // The cover of a product of cover type 4 paints its decoration: the start zoom fits it.
    myEnv->host.properties["5001"]["covertype"] = "4";
    myWidget->myView->resize(0, 0); // not laid out yet: no viewport size
    open();
    QVERIFY(myWidget->getCurrentScene()->paintsDecoration());
    QCOMPARE(myWidget->myZoomSlider->value(), myWidget->myZoomSlider->minimum());
    // With a size the decoration (here the page group itself) fits: 0, never above.
    myWidget->resize(800, 600);
    myWidget->show();
    QVERIFY(QTest::qWaitForWindowExposed(myWidget));
    myWidget->setInitialZoom();
    QCOMPARE(myWidget->myZoomSlider->value(), 0);
    // A page group without decoration starts at 0.
    myWidget->myZoomSlider->setValue(-40);
    myWidget->turnForward();
    QVERIFY(!myWidget->getCurrentScene()->paintsDecoration());
    QCOMPARE(myWidget->myZoomSlider->value(), 0);
}

void tst_KpLayoutWidget::thumbnailSizes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("sampleRow");
    QTest::newRow("one row: row 0") << 1 << 0;
    QTest::newRow("three rows: row 1") << 3 << 1;
}

namespace {
class IconModel : public QAbstractListModel
{
public:
    explicit IconModel(int rows) : myRows(rows) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return myRows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DecorationRole)
            return QVariant();
        QPixmap pixmap(QSize(40 + 10 * index.row(), 30));
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
    int myRows;
};
} // namespace

void tst_KpLayoutWidget::thumbnailSizes()
{
    QFETCH(int, rows);
    QFETCH(int, sampleRow);
    KpThumbListView view;
    QCOMPARE(view.minimumHeight(), 80 + 36);
    QCOMPARE(view.maximumHeight(), 80 + 36);
    QCOMPARE(view.flow(), QListView::LeftToRight);
    QCOMPARE(view.dragDropMode(), QAbstractItemView::InternalMove);
    IconModel model(rows);
    view.setModel(&model);
    const QSize icon(40 + 10 * sampleRow, 30);
    QCOMPARE(view.iconSize(), icon);
    QCOMPARE(view.gridSize(), icon + QSize(20, 20));
}

void tst_KpLayoutWidget::endAndCancel_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<int>("changes");       // commands pushed after loading
    QTest::addColumn<bool>("daemon");
    QTest::addColumn<QString>("answer");    // button pressed in the question, if any
    QTest::addColumn<bool>("saveCopy");     // what the host's save answers
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<bool>>("aborts");
    QTest::addColumn<int>("undoLeft");      // undo steps left afterwards
    QTest::addColumn<bool>("thumbnail");    // thumbnail written

    const QList<bool> none, kept{true}, dropped{false};
    QTest::newRow("end: fresh, untouched") << false << true << 0 << false << "" << true << true
                                           << dropped << 0 << false;
    QTest::newRow("end: fresh, changed") << false << true << 1 << false << "" << true << true
                                         << kept << 1 << true;
    QTest::newRow("end: existing, untouched") << false << false << 0 << false << "" << true
                                              << true << kept << 0 << true;
    QTest::newRow("cancel: nothing to undo") << true << false << 0 << false << "" << true << true
                                             << dropped << 0 << false;
    QTest::newRow("cancel: server mode never asks") << true << false << 2 << true << "" << true
                                                    << true << dropped << 2 << false;
    QTest::newRow("cancel: dismiss changes") << true << false << 2 << false << "Dismiss changes"
                                             << true << true << dropped << 0 << false;
    QTest::newRow("cancel: cancel keeps editing") << true << false << 2 << false << "Cancel"
                                                  << true << false << none << 2 << false;
    QTest::newRow("cancel: save as, saved") << true << false << 1 << false << "Save as..."
                                            << true << true << dropped << 1 << false;
    QTest::newRow("cancel: save as, not saved") << true << false << 1 << false << "Save as..."
                                                << false << false << none << 1 << false;
}

void tst_KpLayoutWidget::endAndCancel()
{
    QFETCH(bool, cancel);
    QFETCH(bool, fresh);
    QFETCH(int, changes);
    QFETCH(bool, daemon);
    QFETCH(QString, answer);
    QFETCH(bool, saveCopy);
    QFETCH(bool, result);
    QFETCH(QList<bool>, aborts);
    QFETCH(int, undoLeft);
    QFETCH(bool, thumbnail);

    open(fresh);
    QVERIFY(!myWidget->changedSinceLoad());
    KpGScene* scene = myWidget->getCurrentScene();
    auto* item = new KpTestRectItem(QRectF(20, 20, 60, 40), scene->pageGroup());
    const QPointF start = item->pos();
    for (int i = 0; i < changes; ++i)
        product()->undoStack()->push(new KpComMove(item, start + QPointF(i + 1, 0), QTransform()));
    QCOMPARE(myWidget->changedSinceLoad(), changes > 0);

    myEnv->host.daemonMode = daemon;
    myEnv->host.saveAnswer = saveCopy;
    if (!answer.isEmpty())
        KpEditorTestSupport::answerBoxesWithText(answer);
    product()->saves = 0;
    const bool done = cancel ? myEnv->facade->endEdit(true) : myEnv->facade->endEdit(false);
    QCOMPARE(done, result);
    QCOMPARE(myEnv->host.aborts, aborts);
    QCOMPARE(product()->undoStack()->index(), undoLeft);
    const bool asked = KpEditorTestSupport::boxTexts().join(" ").contains("dismiss all changes");
    QCOMPARE(asked, !answer.isEmpty());
    if (answer == "Dismiss changes") {
        // Rolled back with saving off, then saved once (and once before asking).
        QCOMPARE(product()->saves, 2);
        QCOMPARE(item->pos(), start);
    }
    if (answer == "Save as...")
        QCOMPARE(myEnv->host.calls("save"), 1);
    QCOMPARE(QFileInfo::exists(product()->containerPath("thumbnail.jpg")), thumbnail);
}

// The question on dismissing the changes is asked over whichever window is active: a dialog
// that closes and is deleted meanwhile takes the box with it.  The editing goes on, nothing is
// rolled back.
void tst_KpLayoutWidget::questionGoneWithItsWindow()
{
    open();
    KpGScene* scene = myWidget->getCurrentScene();
    auto* item = new KpTestRectItem(QRectF(20, 20, 60, 40), scene->pageGroup());
    product()->undoStack()->push(
        new KpComMove(item, item->pos() + QPointF(5, 0), QTransform()));
    myEnv->host.daemonMode = false;
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());

    QPointer<QDialog> closing = new QDialog;
    closing->show();
    QApplication::setActiveWindow(closing);
    QVERIFY(QTest::qWaitForWindowActive(closing));
    QPointer<QMessageBox> asked;
    QString question;
    QTimer::singleShot(50, closing, [&asked, &question, closing] {
        asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (asked)
            question = asked->text();
        delete closing.data();
    });
    QVERIFY(!myEnv->facade->endEdit(true));
    QCOMPARE(question, QStringLiteral("Dismiss changes."));
    QVERIFY(asked.isNull());
    QVERIFY(closing.isNull());
    QVERIFY(myEnv->host.aborts.isEmpty());
    QCOMPARE(product()->undoStack()->index(), 1);
}

void tst_KpLayoutWidget::contentCheckKeepsEditorOpen()
{
    open();
    auto* item = new KpTestRectItem(QRectF(20, 20, 60, 40),
                                    myWidget->getCurrentScene()->pageGroup());
    item->myMessages = QStringList{"An image box is empty."};
    KpEditorTestSupport::answerBoxes(QMessageBox::Cancel);
    QVERIFY(!myEnv->facade->endEdit(false));
    QVERIFY(myEnv->host.aborts.isEmpty());
    QVERIFY(KpEditorTestSupport::boxTexts().join(" ").contains("An image box is empty."));
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    QVERIFY(myEnv->facade->endEdit(false));
    QCOMPARE(myEnv->host.aborts, QList<bool>{true});
}

void tst_KpLayoutWidget::productWithoutPageGroupsRefused()
{
    open();
    KpComplexProduct* book = myWidget->product();
    auto* empty = new KpComplexProduct(QDir(myContainer), "5001");
    QTest::ignoreMessage(QtWarningMsg,
                         "KpLayoutWidget::setProduct WARNING No pagegroup: deny product.");
    myWidget->setProduct(empty);
    QCOMPARE(myWidget->product(), book);
    delete empty;
}

void tst_KpLayoutWidget::damagedProductKeptUntilChanged_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("leave"); // how the editor is left: "end", "cancel", "dismiss"
    for (const char* damage : {"cut in half", "stray byte", "empty"}) {
        for (const char* leave : {"end", "cancel", "dismiss"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(damage, leave)))
                << QString(damage) << QString(leave);
    }
}

void tst_KpLayoutWidget::damagedProductKeptUntilChanged()
{
    QFETCH(QString, damage);
    QFETCH(QString, leave);

    open();
    const QString layout = product()->layoutFilePathAndName();
    const QString firstCopy = layout + ".bak";
    const QString secondCopy = layout + ".2.bak";
    const QString thirdCopy = layout + ".3.bak";
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    const auto change = [this]() {
        auto* item = new KpTestRectItem(QRectF(20, 20, 60, 40),
                                        myWidget->getCurrentScene()->pageGroup());
        product()->undoStack()->push(
            new KpComMove(item, item->pos() + QPointF(5, 0), QTransform()));
    };
    const QByteArray sound = read(layout);
    QVERIFY(sound.contains("</varn_layout_xml>"));
    QVERIFY(!QFile::exists(firstCopy));

    QByteArray damaged = sound;
    if (damage == "cut in half")
        damaged.truncate(sound.size() / 2);
    else if (damage == "stray byte")
        damaged.insert(sound.indexOf("<pages") + 1, '\x01');
    else
        damaged.clear();
    write(layout, damaged);

    // Opening the damaged product says so, keeps a copy and writes nothing.
    KpEditorTestSupport::boxTexts().clear();
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QVERIFY(myWidget->product());
    const QString box = KpEditorTestSupport::boxTexts().join(" | ");
    QVERIFY2(box.contains("The product document is corrupt"), qPrintable(box));
    // It says that pages are (or may be) missing, and where the damaged file is kept.
    if (damage == "empty") {
        QVERIFY2(box.contains("Pages may be missing too"), qPrintable(box));
    } else {
        QVERIFY2(box.contains("Pages are missing: the document could be read only up to the "
                              "damaged place, so the product has only "),
                 qPrintable(box));
        QVERIFY2(box.contains(" of its 24 pages. A product with missing pages cannot be ordered."),
                 qPrintable(box));
    }
    QVERIFY2(box.contains("The damaged document is kept as \"" + QDir::toNativeSeparators(firstCopy)
                          + "\""),
             qPrintable(box));
    QCOMPARE(read(layout), damaged);
    QCOMPARE(read(firstCopy), damaged);

    // Leaving at once writes nothing either.
    QVERIFY(myEnv->facade->endEdit(leave != "end"));
    QCOMPARE(read(layout), damaged);
    // Opening the same file again keeps no second copy of it.
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QVERIFY(myEnv->facade->endEdit(false));
    QVERIFY(!QFile::exists(secondCopy));

    // The file damaged again later, after work saved from the partial product: a copy of its
    // own, the first one stays.
    QByteArray later = sound;
    later.truncate(sound.size() / 3);
    write(layout, later);
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QCOMPARE(read(layout), later);
    QCOMPARE(read(firstCopy), damaged);
    QCOMPARE(read(secondCopy), later);

    // The customer's change writes a sound file; the copies stay. Dismissing the changes puts
    // the damaged file back as it was opened, not the partial product.
    change();
    QVERIFY(read(layout).contains("</varn_layout_xml>"));
    if (leave == "dismiss") {
        KpEditorTestSupport::answerBoxesWithText("Dismiss changes");
        QVERIFY(myEnv->facade->endEdit(true));
        QVERIFY(KpEditorTestSupport::boxTexts().join(" ").contains("dismiss all changes"));
        QCOMPARE(read(layout), later);
    } else {
        QVERIFY(myEnv->facade->endEdit(false));
        QVERIFY(read(layout).contains("</varn_layout_xml>"));
    }
    QCOMPARE(read(firstCopy), damaged);
    QCOMPARE(read(secondCopy), later);
    QVERIFY(!QFile::exists(thirdCopy));

    // Either way the book is not ordered: the damaged file is refused, and the sound file
    // saved from the partial product lacks pages.
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    QString error;
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(!myEnv->facade->createOrderFiles("5001", myContainer, target, error));
    QVERIFY(QDir(target).isEmpty());
    if (leave == "dismiss") {
        QVERIFY2(error.startsWith("corrupt_document:parse_error"), qPrintable(error));
    } else {
        QCOMPARE(error, QStringLiteral("corrupt_document:page_count"));
        QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
        QVERIFY2(KpEditorTestSupport::boxTexts().first().contains(
                     "pages, but it must have 24 pages: pages of its layout were lost. The "
                     "order was stopped."),
                 qPrintable(KpEditorTestSupport::boxTexts().first()));
    }
}

void tst_KpLayoutWidget::lostLayoutIsToldBeforeBuilding_data()
{
    QTest::addColumn<QString>("line"); // "lost": layout file removed, "gone": folder removed,
                                       // "new": a container never saved
    QTest::addColumn<bool>("build");   // the customer's answer: OK (build afresh) or Cancel
    QTest::newRow("layout file lost, built afresh") << "lost" << true;
    QTest::newRow("layout file lost, left as it is") << "lost" << false;
    QTest::newRow("folder gone, built afresh") << "gone" << true;
    QTest::newRow("folder gone, left as it is") << "gone" << false;
    QTest::newRow("never saved") << "new" << true;
}

void tst_KpLayoutWidget::lostLayoutIsToldBeforeBuilding()
{
    QFETCH(QString, line);
    QFETCH(bool, build);
    const QString layout = myContainer + "/layout.xml";
    const QString told =
        "The layout of this product is lost.|The layout file of this product is missing, so its "
        "design cannot be shown any more. With OK the product is built afresh from its "
        "template, without your pictures and texts; it is saved, and can be ordered, only once "
        "you change it. With Cancel the product stays as it is.";
    auto* factory = static_cast<KpCountingFactory*>(KpProductPluginFactory::instance());
    if (line != "new") {
        open();
        QVERIFY(myEnv->facade->endEdit(false));
        QVERIFY(QFile::exists(layout));
        if (line == "lost")
            QVERIFY(QFile::remove(layout));
        else
            QVERIFY(QDir(myContainer).removeRecursively());
    }
    // The box is answered as the customer would, noting how many products were built by then.
    int builtAtBox = -1;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) {
        KpEditorTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        builtAtBox = factory->created;
        return box->button(build ? QMessageBox::Ok : QMessageBox::Cancel);
    });
    KpEditorTestSupport::boxTexts().clear();
    myEnv->host.aborts.clear();
    const int built = factory->created;
    KpComplexProduct* previous = myWidget->product();
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);

    if (line == "new") {
        // A container that never held a product is a new product: built and saved, no box.
        QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
        QVERIFY(QFile::exists(layout));
        return;
    }
    QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList{told});
    QCOMPARE(builtAtBox, built); // told before anything was built
    QVERIFY(!QFile::exists(layout));
    if (!build) {
        QCOMPARE(factory->created, built);
        QCOMPARE(myWidget->product(), previous);
        QCOMPARE(myEnv->host.aborts, QList<bool>{true});
        return;
    }
    QVERIFY(myWidget->product() != previous);
    QCOMPARE(myWidget->product()->calculateNumberOfInletPages(), 24);
    QVERIFY(myEnv->host.aborts.isEmpty());

    // Left untouched, the rebuilt product is not written, and the order stays stopped.
    QVERIFY(myEnv->facade->endEdit(false));
    QVERIFY(!QFile::exists(layout));
    QString error;
    const QString target = myEnv->tree.newContainer("transfer");
    QVERIFY(!myEnv->facade->createOrderFiles("5001", myContainer, target, error));
    QCOMPARE(error, QStringLiteral("corrupt_document:missing_layout"));
    QVERIFY(QDir(target).isEmpty());

    // Opened again it is told again; dismissing a change leaves it without a layout file.
    KpEditorTestSupport::boxTexts().clear();
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList{told});
    auto* item = new KpTestRectItem(QRectF(20, 20, 60, 40), myWidget->getCurrentScene()->pageGroup());
    product()->undoStack()->push(new KpComMove(item, item->pos() + QPointF(5, 0), QTransform()));
    QVERIFY(QFile::exists(layout));
    KpEditorTestSupport::answerBoxesWithText("Dismiss changes");
    QVERIFY(myEnv->facade->endEdit(true));
    QVERIFY(!QFile::exists(layout));

    // A change the customer keeps makes it the customer's product: written and orderable.
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    item = new KpTestRectItem(QRectF(20, 20, 60, 40), myWidget->getCurrentScene()->pageGroup());
    product()->undoStack()->push(new KpComMove(item, item->pos() + QPointF(5, 0), QTransform()));
    QVERIFY(myEnv->facade->endEdit(false));
    QVERIFY(QFile::exists(layout));
    KpEditorTestSupport::boxTexts().clear();
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
}

void tst_KpLayoutWidget::pageCountChangesAreSaved()
{
    // The host offers no product of another page count: the page groups change all the same,
    // and the layout file on disc follows each step, undo and redo included.
    open();
    const auto groupsOnDisc = [this]() {
        QFile file(product()->layoutFilePathAndName());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QDomDocument document;
        if (!document.setContent(&file))
            return -2;
        return document.documentElement()
            .firstChildElement("pages")
            .elementsByTagName("pagegroup")
            .size();
    };
    const int groups = product()->rowCount();
    QCOMPARE(groupsOnDisc(), groups);
    // Pages of one spread: the cover and the first and last inner groups differ.
    const int pagesPerGroup = product()->pageGroupAt(groups / 2)->pages().size();
    QCOMPARE(pagesPerGroup, 2);

    QVERIFY(product()->addPageGroups(myWidget, 2 * pagesPerGroup, true));
    QCOMPARE(product()->rowCount(), groups + 2);
    QCOMPARE(groupsOnDisc(), groups + 2);
    product()->undoStack()->undo();
    QCOMPARE(groupsOnDisc(), groups);
    product()->undoStack()->redo();
    QCOMPARE(groupsOnDisc(), groups + 2);

    QVERIFY(product()->removePageGroups(myWidget, pagesPerGroup, true));
    QCOMPARE(groupsOnDisc(), groups + 1);
    product()->undoStack()->undo();
    QCOMPARE(groupsOnDisc(), groups + 2);
}

// "Add all" of the picture panel hands over every picture it shows: those already in the
// product are not placed a second time.
void tst_KpLayoutWidget::addingPicturesLeavesOutPlacedOnes()
{
    open();
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << folder.filePath(QStringLiteral("p%1.jpg").arg(i));
        QVERIFY(KpEditorTestSupport::solidPicture(60 + i, 40, QColor(20 * i, 90, 160))
                    .save(files.last()));
    }
    auto placements = [this](const QString& file) {
        int count = 0;
        for (KpGIPageGroup* group : myWidget->product()->pageGroupList())
            for (KpGIImg* box : KpEditorTestSupport::imageBoxesOf(group))
                if (box->imgContent() && box->imgContent()->resourceImg() &&
                    box->imgContent()->resourceImg()->originAbsolutePath().contains(file))
                    ++count;
        return count;
    };
    myEnv->facade->addImages(files.mid(0, 2));
    QCOMPARE(placements(files[0]), 1);
    QCOMPARE(placements(files[1]), 1);
    QUndoStack* stack = myWidget->product()->undoStack();
    const int steps = stack->count();

    myEnv->facade->addImages(files); // "Add all"
    QCOMPARE(placements(files[0]), 1);
    QCOMPARE(placements(files[1]), 1);
    QCOMPARE(placements(files[2]), 1);
    QCOMPARE(stack->count(), steps + 1);

    // Nothing new: nothing happens, no empty step.
    myEnv->facade->addImages(files);
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(placements(files[2]), 1);
}

// A book whose picture file went away while the program was closed: the layout is whole, so
// the box names the picture, its page and the file that is gone, says that its box stays
// empty, and says nothing of missing pages or a damaged document. Put back, the picture is
// there again.
void tst_KpLayoutWidget::missingPictureIsNamedWithItsPage_data()
{
    QTest::addColumn<int>("pageGroup"); // the page group shown while the picture is added
    QTest::addColumn<QString>("place");
    QTest::newRow("front cover") << 1 << "Front side";
    QTest::newRow("first inner page") << 2 << "page 1";
}

void tst_KpLayoutWidget::missingPictureIsNamedWithItsPage()
{
    QFETCH(int, pageGroup);
    QFETCH(QString, place);
    open();
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("IMG_0042.jpg"));
    QVERIFY(KpEditorTestSupport::solidPicture(60, 40, QColor(200, 90, 20)).save(photo));
    myWidget->setCurrentScene(pageGroup);
    myEnv->facade->addImages({photo});
    QString original;
    for (KpGIImg* box : KpEditorTestSupport::imageBoxesOf(product()->pageGroupAt(pageGroup - 1))) {
        if (box->imgContent() && box->imgContent()->resourceImg())
            original = box->imgContent()->resourceImg()->absoluteFilePath("original.jpg");
    }
    QVERIFY(QFileInfo::exists(original));
    QVERIFY(myEnv->facade->endEdit(false));
    const QString layout = myContainer + "/layout.xml";
    QFile file(layout);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    const QString away = folder.filePath(QStringLiteral("away.jpg"));
    QVERIFY(QFile::rename(original, away));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        KpEditorTestSupport::boxTexts().clear();
        KpEditorTestSupport::boxDetails().clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*has no original.*"));
        myEnv->facade->edit("5001", QDir(myContainer), nullptr);
        QVERIFY(myWidget->product());
        // The box names the file; its full path is only under the details.
        QCOMPARE(KpEditorTestSupport::boxTexts(),
                 QStringList{
                     "Corrupt product document.|The product document is corrupt. Please check this "
                     "product for missing elements like images. This picture of its layout is "
                     "missing, so its box stays empty: \"IMG_0042.jpg\" (" + place
                     + "): the file \"original.jpg\" is missing. Until you change the product, "
                       "its layout file keeps the places of the missing pictures: put the files "
                       "back, and the pictures are there again when you open the product next "
                       "time."});
        QCOMPARE(KpEditorTestSupport::boxDetails(), QStringList{QDir::toNativeSeparators(original)});
        // Its box is there, empty.
        int empty = 0;
        for (KpGIImg* box : KpEditorTestSupport::imageBoxesOf(product()->pageGroupAt(pageGroup - 1)))
            empty += box->imgContent() ? 0 : 1;
        QVERIFY(empty > 0);
        QVERIFY(myEnv->facade->endEdit(false));
        QFile kept(layout);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), saved);
    }

    // Put back: opened without a box, the picture in its place.
    QVERIFY(QFile::rename(away, original));
    KpEditorTestSupport::boxTexts().clear();
    myEnv->facade->edit("5001", QDir(myContainer), nullptr);
    QCOMPARE(KpEditorTestSupport::boxTexts(), QStringList());
    bool placed = false;
    for (KpGIImg* box : KpEditorTestSupport::imageBoxesOf(product()->pageGroupAt(pageGroup - 1)))
        placed = placed || (box->imgContent() && box->imgContent()->resourceImg());
    QVERIFY(placed);
}

QTEST_MAIN(tst_KpLayoutWidget)
#include "tst_KpLayoutWidget.moc"
