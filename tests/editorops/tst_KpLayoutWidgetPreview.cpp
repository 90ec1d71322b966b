// The built-in preview: the page captions below a spread, the preview dialog with its own turn
// buttons and page-turn widget, and the editor as it was afterwards. Also the resources of a
// kind listed for the core-API peer.

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIColor.h"
#include "KpGIPageGroup.h"
#include "KpResourcePageTemplate.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpTemplateModel.h"
#include "KpTurnOverWidget.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace fun_040904;

// The preview is modal, so the tests put a function into the scripted dialogs that acts while the
// dialog is up, then check its notes once previewProductWithQT() has returned.
class tst_KpLayoutWidgetPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captions_data();
    void captions();
    void previewDialog();
    void firstSpreadFillsThePreview();
    void progressBoxClosesWhenTheSpreadIsDrawn();
    void inputAtTheEndOfATurnTurnsOnFromThere_data();
    void inputAtTheEndOfATurnTurnsOnFromThere();
    void previewModeFlags();
    void resourcesOfAKind();
    void ownColourAndTemplateThumbnail();

private:
    std::unique_ptr<KpEditorHost> myEnv;
    // Takes the functions that stand in for the user: each gets the dialog and returns the result
    // code to close it with.
    std::shared_ptr<KpScriptedDialogs> myDialogs;
    KpLayoutWidget* myWidget = nullptr;
    KpComplexProduct* myProduct = nullptr;
    // The editor's own turn buttons, not those of the preview. They are children of the widget and
    // are deleted with it.
    QPushButton* myBack = nullptr;
    QPushButton* myForward = nullptr;
};

void tst_KpLayoutWidgetPreview::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"pages", "24"}};
    // Installed before the widget exists, so that no dialog it opens can wait for a real user.
    myDialogs = KpScriptedDialogs::install();
    myWidget = new KpLayoutWidget();
    myBack = new QPushButton(myWidget);
    myForward = new QPushButton(myWidget);
    myWidget->setButtonTurnBack(myBack);
    myWidget->setButtonTurnForward(myForward);
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("preview.cpr")), "5001");
    for (int i = 0; i < 3; ++i)
        KpEditorTestSupport::addSpread(*myProduct);
    myWidget->setProduct(myProduct);
    // Spreads count from 1 here. The middle one of three has a neighbour on both sides, so both
    // turn buttons start out enabled.
    myWidget->setCurrentScene(2);
}

void tst_KpLayoutWidgetPreview::cleanup()
{
    // The widget goes first, while the scripted dialogs and the host environment are still in
    // place.
    delete myWidget;
    myWidget = nullptr;
    KpScriptedDialogs::uninstall();
    myDialogs.reset();
    myEnv.reset();
}

void tst_KpLayoutWidgetPreview::captions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");

    // The caption falls into parts at spaces and plus signs: "Page", "2" and "3". The first word
    // is repeated for both sides.
    QTest::newRow("double page") << "Page 2+3" << true << "Page 2" << "Page 3";
    // A single page fills just one side; the other text must come back empty. Page 1 stands on the
    // right, the last page in the next row on the left.
    QTest::newRow("first page") << "Page 1" << true << "" << "Page 1";
    QTest::newRow("last page") << "Page 24" << true << "Page 24" << "";
    // Also three parts, but here the outer two are the captions and the spine in the middle is
    // left out.
    QTest::newRow("cover") << "Back+Spine+Front" << true << "Back" << "Front";
    QTest::newRow("German cover") << "Hinten+Rücken+Vorne" << true << "Hinten" << "Vorne";
    QTest::newRow("long right page") << "Page 10+1000" << true << "Page 1000" << "1000";
    // Captions of one part or of four cannot be divided between two pages and are refused.
    QTest::newRow("one part") << "Cover" << false << "" << "";
    QTest::newRow("four parts") << "a b c d" << false << "" << "";
}

void tst_KpLayoutWidgetPreview::captions()
{
    QFETCH(QString, caption);
    QFETCH(bool, split);
    QFETCH(QString, left);
    QFETCH(QString, right);
    // The old text shows whether a side without a caption is really emptied and not just left
    // alone.
    QString l = "old", r = "old";
    QCOMPARE(KpLayoutWidget::splitPreviewCaption(caption, &l, &r), split);
    if (split) {
        QCOMPARE(l, left);
        QCOMPARE(r, right);
    }
}

void tst_KpLayoutWidgetPreview::previewDialog()
{
    QVERIFY(myBack->isEnabled());
    QVERIFY(myForward->isEnabled());
    bool checked = false;
    // QVERIFY returns without a value and cannot be used in a function that returns int. The
    // findings are collected in one flag instead, which starts as false and so also fails the test
    // if the dialog never opens.
    myDialogs->dialogs << [&](QDialog* dialog) {
        checked = dialog->objectName() == "complexProductPreview" && myWidget->isInPreviewMode()
                  && myProduct->isInPreviewMode() && myWidget->turnOverWidget()
                  && myWidget->leftPageLabel() && myWidget->rightPageLabel()
                  && myWidget->leftPageLabel()->objectName() == "leftPageLabel";
        auto* back = dialog->findChild<QPushButton*>("prevpage");
        auto* forward = dialog->findChild<QPushButton*>("nextpage");
        // The pointers are tested before they are used; the chain stops at the first false.
        checked = checked && back && forward && dialog->findChild<QPushButton*>("close")
                  && back->isEnabled() && forward->isEnabled()
                  && dialog->findChild<QLabel*>("serverBackgroundLabel");
        // Full screen also without a window manager to grant it.
        checked = checked && dialog->size() == myWidget->screen()->geometry().size();
        // The editor's own buttons are out of play while the preview is shown.
        myBack->click();
        checked = checked && myWidget->currentPageGroup() == 2;
        // Leaves a trace in the preview's own button: the editor's forward button must take over
        // this disabled state when the dialog closes.
        forward->setEnabled(false);
        return int(QDialog::Accepted);
    };
    myWidget->previewProductWithQT();
    QVERIFY(checked);
    // Closing the dialog has to undo the preview mode in both the widget and the product, and the
    // page-turn widget and labels must no longer be handed out.
    QVERIFY(!myWidget->isInPreviewMode());
    QVERIFY(!myProduct->isInPreviewMode());
    QVERIFY(!myWidget->turnOverWidget());
    QVERIFY(!myWidget->leftPageLabel());
    QVERIFY(!myWidget->rightPageLabel());
    // The editor's buttons are back, with the enabled state the preview left.
    QVERIFY(!myForward->isEnabled());
    QVERIFY(myBack->isEnabled());
    // The same click that did nothing during the preview now turns from spread 2 to 1, so the
    // button is connected again.
    myBack->click();
    QCOMPARE(myWidget->currentPageGroup(), 1);
}

// The spread shown when the preview opens is drawn at the size the page-turn widget has in the
// shown dialog, and so is it again after turning away and back.
void tst_KpLayoutWidgetPreview::firstSpreadFillsThePreview()
{
    // Each check adds an empty text when it passes and a description when it fails, so one run
    // reports all the failures together.
    QStringList seen;
    // The picture must lie within the widget and reach its full width or full height. In an area
    // of 800 × 600 a picture of 800 × 400 passes, one of 700 × 400 does not. The least size of the
    // area rules out a widget that has not been laid out yet.
    const auto fits = [this](const char* when) {
        // Asked for anew at each check and tested for null, since the widget is there only during
        // the preview.
        KpTurnOverWidget* turn = myWidget->turnOverWidget();
        const QSize area = turn ? turn->size() : QSize();
        const QSize picture = turn ? turn->currentPicture().size() : QSize();
        const bool ok = area.width() > 200 && area.height() > 100 && !picture.isEmpty()
                        && picture.width() <= area.width() && picture.height() <= area.height()
                        && (picture.width() == area.width() || picture.height() == area.height());
        return ok ? QString() : QString("%1: picture %2x%3 in %4x%5")
                                    .arg(when)
                                    .arg(picture.width()).arg(picture.height())
                                    .arg(area.width()).arg(area.height());
    };
    myDialogs->dialogs << [&](QDialog* dialog) {
        seen << (dialog->isVisible() ? QString() : QString("the dialog is not shown"));
        seen << fits("opened");
        myWidget->setCurrentScene(3);
        seen << fits("turned forward");
        myWidget->setCurrentScene(2);
        seen << fits("turned back");
        return int(QDialog::Accepted);
    };
    myWidget->previewProductWithQT();
    seen.removeAll(QString());
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join("; ")));
}

namespace {

// The "Create page" box of the preview, when one is shown.
QProgressDialog* shownCreatePageBox()
{
    // The box is a window of its own, so it is searched for among the top-level widgets and not
    // below the preview dialog. The label text tells it from other progress boxes.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QProgressDialog*>(top);
        if (box && box->isVisible() && box->labelText().contains("Create page"))
            return box;
    }
    return nullptr;
}

// Notes whether the "Create page" box was up before the page-turn widget first painted a
// spread, and what was there when it did.
class FirstSpreadWatch : public QObject
{
public:
    bool painted = false;
    // Set by a paint event of whatever widget, as long as no spread has been painted and the box
    // is visible.
    bool boxBefore = false;
    bool boxAtSpread = false;
    // One neighbour's picture is enough to set this, as the box should be gone before work on
    // either of them begins.
    bool neighboursMade = false;
    // The cache key of the first picture painted. Copies of a pixmap share the key, while a pixmap
    // drawn anew has another one, so a spread made twice can be told apart.
    qint64 picture = 0;

    // Installed on the application, so it sees an event before the widget that the event is for.
    // What it notes is therefore the state just before the paint.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the first spread was painted the notes stay as they are; later paints would
        // overwrite them.
        if (event->type() != QEvent::Paint || painted)
            return false;
        if (shownCreatePageBox())
            boxBefore = true;
        auto* turn = qobject_cast<KpTurnOverWidget*>(watched);
        // The page-turn widget may be painted before it has a picture; that does not count as
        // drawing the spread.
        if (turn && !turn->currentPicture().isNull()) {
            painted = true;
            boxAtSpread = shownCreatePageBox() != nullptr;
            neighboursMade = !turn->previousPicture().isNull() || !turn->nextPicture().isNull();
            picture = turn->currentPicture().cacheKey();
        }
        // The event is passed on, otherwise nothing would be painted.
        return false;
    }
};

} // namespace

// The "Create page" box is up while the spread shown is made and closes as soon as the spread
// is drawn: the spread is made once, and the neighbours' pictures for turning come after.
void tst_KpLayoutWidgetPreview::progressBoxClosesWhenTheSpreadIsDrawn()
{
    FirstSpreadWatch watch;
    qApp->installEventFilter(&watch);
    // Starts as true, so the test also fails when the dialog function never runs.
    bool boxAtExec = true;
    bool sameSpread = false;
    bool neighboursAtExec = false;
    myDialogs->dialogs << [&](QDialog*) {
        KpTurnOverWidget* turn = myWidget->turnOverWidget();
        boxAtExec = shownCreatePageBox() != nullptr;
        // Equal keys mean that the picture in the open dialog is the one first painted and was not
        // made a second time.
        sameSpread = turn && turn->currentPicture().cacheKey() == watch.picture;
        // By now both neighbours are needed, since the dialog can turn either way from spread 2.
        neighboursAtExec = turn && !turn->previousPicture().isNull()
                           && !turn->nextPicture().isNull();
        return int(QDialog::Accepted);
    };
    myWidget->previewProductWithQT();
    // Removed before the checks, because a failing one leaves the function at once and the watch
    // is a local object.
    qApp->removeEventFilter(&watch);
    QVERIFY(watch.painted);
    QVERIFY2(watch.boxBefore, "the spread was drawn before the box said it was being made");
    QVERIFY2(!watch.boxAtSpread, "the box was still up over the spread drawn");
    QVERIFY2(!watch.neighboursMade, "the box stayed while the neighbours were made");
    QVERIFY2(sameSpread, "the spread drawn first was made again under the box");
    QVERIFY(!boxAtExec);
    QVERIFY(neighboursAtExec);
}

void tst_KpLayoutWidgetPreview::inputAtTheEndOfATurnTurnsOnFromThere_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("key");
    QTest::newRow("> clicked") << true << false;
    QTest::newRow("< clicked") << false << false;
    QTest::newRow("> by the space key") << true << true;
    QTest::newRow("< by the space key") << false << true;
}

// The preview's turn button pressed, and pressed again just as the turn ends: the second press
// waits in the event queue while the editor turns to the spread the first one led to, and
// then turns on from there. Nothing turns back to the first spread afterwards.
void tst_KpLayoutWidgetPreview::inputAtTheEndOfATurnTurnsOnFromThere()
{
    QFETCH(bool, forward);
    QFETCH(bool, key);
    // Two turns in one direction need room: with five spreads they lead from 1 to 3 or from 5 to
    // 3.
    for (int i = 0; i < 2; ++i)
        KpEditorTestSupport::addSpread(*myProduct);
    const int count = myProduct->rowCount();
    QVERIFY(count >= 5);
    const int start = forward ? 1 : count;
    myWidget->setCurrentScene(start);
    const int expected = forward ? start + 2 : start - 2;

    QList<int> shown; // the editor's page group after every turn
    // Counts the editor's turns, so that only the first of them posts a second press. Without it
    // every turn would cause another one.
    int queued = 0;
    bool settled = false;
    bool stillAfterwards = false;
    QString failure;
    myDialogs->dialogs << [&](QDialog* dialog) {
        KpTurnOverWidget* turn = myWidget->turnOverWidget();
        auto* button = dialog->findChild<QPushButton*>(forward ? "nextpage" : "prevpage");
        if (!turn || !button || !button->isEnabled()) {
            failure = "no page-turn widget or no enabled button";
            return int(QDialog::Accepted);
        }
        // The second press comes while the editor turns at the end of the first animation.
        const auto connection = connect(myWidget, &KpLayoutWidget::pageGroupLayoutIsEditable, [&] {
            shown << myWidget->currentPageGroup();
            if (queued++ > 0)
                return;
            const QPointF centre = QRectF(button->rect()).center();
            const QPointF global = button->mapToGlobal(centre);
            if (key) {
                // Posted and not sent, so that the press waits in the queue until the running turn
                // returns to the event loop. The queue takes over the event and deletes it.
                QCoreApplication::postEvent(
                    button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
                // A push button reacts to the space key when it is released, so both events are
                // needed.
                QCoreApplication::postEvent(
                    button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
            } else {
                QCoreApplication::postEvent(
                    button, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                // The last button argument tells which buttons are still held; after the release
                // there are none.
                QCoreApplication::postEvent(
                    button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            }
        });
        // The first press, which starts the animation.
        QTest::mouseClick(button, Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        // Waits for the expected spread and the end of the animation, at most five seconds.
        // qWait() runs the event loop, without which neither the animation nor the posted press
        // would make progress.
        while (clock.elapsed() < 5000 &&
               !(myWidget->currentPageGroup() == expected && !turn->isRunning()))
            QTest::qWait(20);
        settled = myWidget->currentPageGroup() == expected && !turn->isRunning()
                  && turn->mode() == KpTurnOverWidget::Idle;
        // A moment later nothing has moved on or back.
        QTest::qWait(KpTurnOverWidget::maxDuration / 4);
        stillAfterwards = myWidget->currentPageGroup() == expected && !turn->isRunning()
                          && !turn->currentPicture().isNull()
                          && turn->currentNumber() == expected;
        // The connected function refers to local variables of this one, so it must not be called
        // after the return.
        disconnect(connection);
        return int(QDialog::Accepted);
    };
    myWidget->previewProductWithQT();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QStringList turns;
    for (int group : shown)
        turns << QString::number(group);
    QVERIFY2(settled, qPrintable(QString("from %1 the editor showed %2, now %3")
                                     .arg(start)
                                     .arg(turns.join(", "))
                                     .arg(myWidget->currentPageGroup())));
    // Exactly two turns in this order: 2 and 3 from spread 1, or 4 and 3 from spread 5. A turn
    // back to the start would show up as a further entry.
    QCOMPARE(shown, (QList<int>{forward ? start + 1 : start - 1, expected}));
    QVERIFY(stillAfterwards);
    QCOMPARE(myWidget->currentPageGroup(), expected);
}

void tst_KpLayoutWidgetPreview::previewModeFlags()
{
    // Outside the preview no progress box is made and the result is null.
    QVERIFY(!myWidget->createRenderProgressDialog());
    myWidget->setInPreviewMode(true);
    QVERIFY(myProduct->isInPreviewMode());
    QVERIFY(myWidget->createRenderProgressDialog());
    // The box is removed while the preview mode is still on, before the mode is switched off.
    myWidget->deleteRenderProgressDialog();
    myWidget->setInPreviewMode(false);
    QVERIFY(!myProduct->isInPreviewMode());
}

void tst_KpLayoutWidgetPreview::resourcesOfAKind()
{
    const QString kind = myEnv->tree.resources("backgrounds");
    // Only the backgrounds of this test (not those the demo lab ships).
    QVERIFY(QDir(kind).removeRecursively());
    for (const QString& resource : {QString("Sky/blue"), QString("Sea/green")}) {
        const QString folder = kind + "/" + resource;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(KpEditorTestSupport::writeFile(folder + "/original.jpg", "jpeg"));
        QVERIFY(KpEditorTestSupport::writeFile(folder + "/thumb.jpg", "jpeg"));
    }
    KpBrowserResource browser(KpTemplateModel::backgrounds);
    myWidget->setResourceBrowser(&browser);

    QList<KpPLUGIN::KpResourceDescription> found;
    // An unknown kind is refused, while a known one fills the list.
    QVERIFY(!myWidget->getResources("unknown", "inlet", found));
    QVERIFY(myWidget->getResources("backgrounds", "inlet", found));
    QCOMPARE(found.size(), 2);
    QStringList listed;
    for (const KpPLUGIN::KpResourceDescription& d : found) {
        QCOMPARE(d.resourceType, QString("backgrounds"));
        // The four fields are joined into one line for each resource, so that a single comparison
        // covers them all.
        listed << d.resourceCategory + "/" + d.resourceName + " " + d.resourceMainWorkingPathSubdir
                      + " " + d.thumbPath;
    }
    // The order of the resources is not part of what is tested.
    listed.sort();
    const QString base = "mainworkingpath:Plugins/Kpfun/Resources/backgrounds/";
    // Folder and thumbnail come as references with the "mainworkingpath:" prefix and a path
    // relative to the data root, not as absolute paths.
    QCOMPARE(listed, (QStringList{"Sea/green " + base + "Sea/green " + base + "Sea/green/thumb.jpg",
                                  "Sky/blue " + base + "Sky/blue " + base + "Sky/blue/thumb.jpg"}));
    // The browser is a local object, so the widget must let go of it before the function ends.
    myWidget->setResourceBrowser(nullptr);
}

void tst_KpLayoutWidgetPreview::ownColourAndTemplateThumbnail()
{
    // A colour area of the page becomes an own colour of the colour browser.
    QVERIFY(QDir().mkpath(myEnv->tree.resources("colors")));
    KpBrowserResource colors(KpTemplateModel::colors);
    myWidget->setResourceBrowser(&colors);
    // Page groups count from 0 here, whereas setCurrentScene() counts from 1: this is the spread
    // that init() made the current one.
    KpGIPageGroup* shown = myProduct->pageGroupAt(1);
    auto* area = new KpGIColor(QRectF(10, 10, 20, 20), QColor(0x12, 0xab, 0x34), false, {4});
    // The page group becomes the parent and with that the owner of the area, which is why the test
    // does not delete it.
    area->setParentItem(shown);
    myWidget->createColor();   // nothing selected: nothing made
    QVERIFY(!QFileInfo::exists(myEnv->tree.resources("colors/own")));
    area->setSelected(true);
    myWidget->createColor();
    const QStringList made = QDir(myEnv->tree.resources("colors/own")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The name of the new folder is not fixed by the test; it only has to be the single one, and
    // its colour file is looked up through it.
    QCOMPARE(made.size(), 1);
    QVERIFY(QFileInfo::exists(myEnv->tree.resources("colors/own/") + made.first() + "/color.xml"));
    myWidget->setResourceBrowser(nullptr);

    // The thumbnail of a page template is rendered on a page of the page group shown.
    const QString folder = myEnv->tree.resources("pagetemplates/Mine/one");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(KpEditorTestSupport::writeFile(folder + "/template.xml",
                                           "<page_template><pagegroup/></page_template>"));
    KpResourcePageTemplate pageTemplate(folder);
    // The saved layout is kept to show at the end that rendering thumbnails does not write to the
    // product.
    const QByteArray layout = KpEditorTestSupport::readFile(myProduct->layoutFilePathAndName());
    QVERIFY(myWidget->createPageTemplateThumb(&pageTemplate));
    QCOMPARE(QImageReader(folder + "/thumb.jpg").size(), QSize(106, 106));
    // Writes to the same "thumb.jpg" as the call before. The different size, 150 × 75 after 106 ×
    // 106, proves that the picture was really replaced.
    QVERIFY(myWidget->createPageGroupTemplateThumb(&pageTemplate));
    QCOMPARE(QImageReader(folder + "/thumb.jpg").size(), QSize(150, 75));
    // Still the three spreads from init(): no page group used for rendering may stay behind in the
    // product.
    QCOMPARE(myProduct->pageGroupList().size(), 3);
    QCOMPARE(KpEditorTestSupport::readFile(myProduct->layoutFilePathAndName()), layout);
    QVERIFY(!myWidget->createPageTemplateThumb(nullptr));
}

QTEST_MAIN(tst_KpLayoutWidgetPreview)
#include "tst_KpLayoutWidgetPreview.moc"
