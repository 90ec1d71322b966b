// The drop-action choice: captions, the dialog's texts and offered actions, asking for the
// action of a drop (and making it the kind's default), the change button, server mode, and
// the action a built drop carries.

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLayoutWidget.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpTemplateModel.h"

#include "KpMessageBox.h"

#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QRadioButton>

using namespace fun_040904;

namespace {

// The actions a dialog offers, by the object names of its radio buttons.
QList<int> offeredIn(QDialog* dialog)
{
    // Returns the actions in the order in which the buttons are found. The tests compare this
    // order too, since the first entry is the one checked when nothing is preselected.
    QList<int> actions;
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        // The prefix leaves out other radio buttons such as "useOnce". It is 10 characters long,
        // so mid(10) turns "dropAction12" into 12.
        if (button->objectName().startsWith("dropAction"))
            actions << button->objectName().mid(10).toInt();
    }
    return actions;
}

// Gives 0 when no action button is checked; no offered action has that number.
int checkedIn(QDialog* dialog)
{
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        if (button->objectName().startsWith("dropAction") && button->isChecked())
            return button->objectName().mid(10).toInt();
    }
    return 0;
}

// Answers the dialog with an action, optionally ticking "Save as default" / "use once".
std::function<int(QDialog*)> choose(int action, QList<int>* offered, int* preselected = nullptr,
                                    bool saveAsDefault = false, bool once = false)
{
    // The pointers are copied into the function, which runs only when the dialog opens. The
    // variables they point to must therefore live until then, as the tests' locals do.
    return [=](QDialog* dialog) {
        *offered = offeredIn(dialog);
        // Has to be read before the button is set below, or it would report the test's own choice.
        if (preselected)
            *preselected = checkedIn(dialog);
        // If the dialog has no button for the action, its own selection stays. Passing 0 uses this
        // to accept a dialog unchanged.
        if (auto* button = dialog->findChild<QRadioButton*>(QString("dropAction%1").arg(action)))
            button->setChecked(true);
        if (auto* box = dialog->findChild<QCheckBox*>("saveAsDefault"))
            box->setChecked(saveAsDefault);
        // Only for the change dialog, which has this button; the result of findChild is used
        // without a check.
        if (once)
            dialog->findChild<QRadioButton*>("useOnce")->setChecked(true);
        return int(QDialog::Accepted);
    };
}

} // namespace

// Dialogs are answered from a queue in myDialogs, and its asked list tells how many were opened. A
// test queues an answer before the call that asks.
class tst_KpDropActionChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captions_data();
    void captions();
    void dialogTexts_data();
    void dialogTexts();
    void offeredActions_data();
    void offeredActions();
    void dropAsksAndSavesTheDefault();
    void dropWithOneActionAsksNobody();
    void pictureBecomesTheBackgroundWithoutAsking();
    void cancelledDropAppliesNothing();
    void changeButton_data();
    void changeButton();
    void serverModeTakesThePreselectedAction();
    void builtDropCarriesThePanelsAction();

private:
    KpGIPageGroup* addGroup(int pages, char layoutType);
    KpGSceneDragDropEvent* resourceDrop(const QString& kind, const QByteArray& action);

    std::unique_ptr<KpEditorHost> myEnv;
    std::shared_ptr<KpScriptedDialogs> myDialogs;
    KpLayoutWidget* myWidget = nullptr;
    KpComplexProduct* myProduct = nullptr;
    KpBrowserResource* myBackgrounds = nullptr;
    // The three lists keep dropped data alive, as a Qt drop event does not own its mime data and
    // the program's event is built on the Qt event.
    QList<std::shared_ptr<QMimeData>> myMimeData;
    QList<std::shared_ptr<QGraphicsSceneDragDropEvent>> myQtEvents;
    QList<std::shared_ptr<KpGSceneDragDropEvent>> myEvents;
};

void tst_KpDropActionChoice::init()
{
    // Defaults saved by an earlier test or run would change which action is taken, so the settings
    // are emptied before anything reads them.
    QSettings().clear();
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"pages", "24"}};
    myDialogs = KpScriptedDialogs::install();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myWidget = KpProductPluginFactory::instance()->createLayoutWidget(nullptr);
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("drop.cpr")), "5001");
    // Five page groups: a cover of one page, then single pages and double pages; the third
    // page group has two pages.
    addGroup(1, KpGIPageGroup::cover);
    addGroup(1, KpGIPageGroup::inlet);
    addGroup(2, KpGIPageGroup::inlet);
    addGroup(2, KpGIPageGroup::inlet);
    addGroup(1, KpGIPageGroup::inlet);
    // The only panel in these tests is the one for backgrounds. Kinds such as frames and cliparts
    // have none, which builtDropCarriesThePanelsAction makes use of.
    myBackgrounds = new KpBrowserResource(KpTemplateModel::backgrounds);
    myWidget->setResourceBrowser(myBackgrounds);
    myWidget->setProduct(myProduct);
}

void tst_KpDropActionChoice::cleanup()
{
    // Cleared in the reverse order of dependence: the program's events, then the Qt events, then
    // the mime data they point to.
    myEvents.clear();
    myQtEvents.clear();
    myMimeData.clear();
    // The widget goes before the browser that was set on it.
    delete myWidget;
    myWidget = nullptr;
    delete myBackgrounds;
    // Server mode is a process-wide setting, so it is switched off for the next test even if only
    // one test turns it on.
    KpPLUGIN::KpMessageBox::setDaemonMode(false);
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    myDialogs.reset();
    myEnv.reset();
}

// Places the pages side by side, 100 units wide: two pages lie at x 0 and 100 in a group 200 wide
// and get the numbers 4 and 5, while a single page gets 6. The group is appended at the end, so
// the calls in init fix the indexes 0 to 4.
KpGIPageGroup* tst_KpDropActionChoice::addGroup(int pages, char layoutType)
{
    QList<KpPage> list;
    for (int i = 0; i < pages; ++i)
        list << KpPage(QRectF(100 * i, 0, 100, 100), pages == 1 ? 6 : 4 + i);
    auto* group = new KpGIPageGroup(*myProduct, QRectF(0, 0, 100 * pages, 100), list, layoutType);
    myProduct->addPageGroup(group, myProduct->rowCount());
    return group;
}

// The returned event stays valid until cleanup, as the lists hold it. The path need not exist,
// because these tests only ask for the action and apply nothing.
KpGSceneDragDropEvent* tst_KpDropActionChoice::resourceDrop(const QString& kind,
                                                            const QByteArray& action)
{
    auto data = std::make_shared<QMimeData>();
    data->setData("kp-resource/" + kind, "/nowhere/resource");
    // A null array means that no action is sent at all, which differs from sending "AskUser". An
    // empty but non-null array would still add the format.
    if (!action.isNull())
        data->setData("kp-resource/dropaction", action);
    auto qtEvent = std::make_shared<QGraphicsSceneDragDropEvent>(QEvent::GraphicsSceneDrop);
    qtEvent->setMimeData(data.get());
    qtEvent->setScenePos(QPointF(10, 10));
    auto event = std::make_shared<KpGSceneDragDropEvent>(qtEvent.get());
    myMimeData << data;
    myQtEvents << qtEvent;
    myEvents << event;
    return event.get();
}

void tst_KpDropActionChoice::captions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("caption");
    QTest::newRow("ask") << 1 << "Always ask";
    QTest::newRow("background (product with backgrounds)") << 2 << "As Background";
    QTest::newRow("double page") << 4 << "As Backround on the double page";
    QTest::newRow("inlet pages") << 7 << "On all inlet pages";
    QTest::newRow("image frames") << 11 << "On all image frames";
    QTest::newRow("new box") << 12 << "New Image Box";
    // Action 0 stands for no action and has an empty caption.
    QTest::newRow("none") << 0 << QString();
}

void tst_KpDropActionChoice::captions()
{
    QFETCH(int, action);
    QFETCH(QString, caption);
    QCOMPARE(KpBrowserResource::dropActionCaption(action), caption);
}

void tst_KpDropActionChoice::dialogTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    QTest::newRow("picture") << 0 << "Insert image" << "How do you want to insert the image?";
    QTest::newRow("colors") << 5 << "Insert background"
                            << "Where do you want to apply the background color?";
    QTest::newRow("dice") << 9 << "Use automatic layout"
                          << "Where do you want to use the automatic layout?";
    // A type without texts of its own leaves both arguments as they were, so the caller's texts
    // remain.
    QTest::newRow("other type keeps them") << 42 << "T" << "Q";
}

void tst_KpDropActionChoice::dialogTexts()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, question);
    // Passed in and changed in place. The short starting values make it visible whether the call
    // replaced them.
    QString t = "T", q = "Q";
    KpBrowserResource::setDropActionDialogTexts(type, t, q);
    QCOMPARE(t, title);
    QCOMPARE(q, question);
}

void tst_KpDropActionChoice::offeredActions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pageGroup");
    QTest::addColumn<bool>("forDrop");
    QTest::addColumn<QList<int>>("offered");

    // The second column is the index of a page group from init: 0 is the cover, 1 a single page, 2
    // and 3 are double pages. Action 4, the double page, is offered for group 2 but not for group
    // 1.
    QTest::newRow("background, two pages") << 2 << 2 << true << QList<int>{2, 3, 4, 5};
    QTest::newRow("background, one page") << 2 << 1 << true << QList<int>{2, 3, 5};
    // The change button is not bound to one drop, so it adds 1, "Always ask", and keeps 4 even
    // though this group has one page.
    QTest::newRow("background, change button") << 2 << 1 << false << QList<int>{1, 2, 3, 4, 5};
    // The order matters: for colours the double page comes before action 3.
    QTest::newRow("colour") << 5 << 3 << true << QList<int>{2, 4, 3};
    // On the cover, 7 ("On all inlet pages") is missing, which leaves a single action.
    QTest::newRow("template on the cover") << 1 << 0 << true << QList<int>{6};
    QTest::newRow("template inside") << 1 << 1 << true << QList<int>{6, 7};
    QTest::newRow("frames") << 4 << 1 << true << QList<int>{8, 9};
}

void tst_KpDropActionChoice::offeredActions()
{
    QFETCH(int, type);
    QFETCH(int, pageGroup);
    QFETCH(bool, forDrop);
    QFETCH(QList<int>, offered);
    KpGScene* scene = myProduct->pageGroupAt(pageGroup)->kpgscene();
    QCOMPARE(KpBrowserResource::offeredDropActions(type, scene, forDrop), offered);

    // The dialog shows the same list and checks the first entry when nothing is preselected.
    QList<int> shown;
    // Starts at -1, because checkedIn returns 0 for a dialog without a checked action.
    int preselected = -1;
    // No button belongs to action 0, so the dialog is accepted with the entry it had checked
    // itself.
    myDialogs->dialogs << choose(0, &shown, &preselected);
    KpBrowserResource::askDropAction(type, scene, 0, forDrop, false);
    // A drop with one possible action opens no dialog, so the queued answer stays unused and there
    // is nothing shown to compare.
    if (forDrop && offered.size() == 1) {
        QVERIFY(myDialogs->asked.isEmpty());
        return;
    }
    QCOMPARE(shown, offered);
    QCOMPARE(preselected, offered.first());
}

void tst_KpDropActionChoice::dropAsksAndSavesTheDefault()
{
    KpGScene* scene = myProduct->pageGroupAt(2)->kpgscene();
    // Starts from 3, which is neither of the answers below, so a later 5 can only come from the
    // saved default.
    myBackgrounds->setCurrentDropAction(3);
    QSignalSpy dropped(myProduct, &KpComplexProduct::actionDroped);
    QList<int> shown;
    myDialogs->dialogs << choose(5, &shown, nullptr, true);
    QCOMPARE(KpDropActionSource::dropAction(resourceDrop("backgrounds", "AskUser"), scene), 5);
    QCOMPARE(shown, (QList<int>{2, 3, 4, 5}));
    // Saving must reach both places: the stored configuration and the model of the open panel.
    QCOMPARE(KpPluginConfig::instance()->defaultDropAction(KpTemplateModel::backgrounds), 5);
    QCOMPARE(myBackgrounds->model()->defaultDropAction(), 5);
    // After the drop the panel carries its default again.
    QCOMPARE(myBackgrounds->model()->currentDropAction(), 5);
    QCOMPARE(dropped.size(), 1);

    // Without "Save as default" the default stays.
    myDialogs->dialogs << choose(2, &shown);
    // The answer 2 holds for this drop only. The stored default and the panel's action both stay
    // at 5 from the step before.
    QCOMPARE(KpDropActionSource::dropAction(resourceDrop("backgrounds", "AskUser"), scene), 2);
    QCOMPARE(KpPluginConfig::instance()->defaultDropAction(KpTemplateModel::backgrounds), 5);
    QCOMPARE(myBackgrounds->model()->currentDropAction(), 5);

    // A drop carrying an action asks nobody.
    QCOMPARE(KpDropActionSource::dropAction(resourceDrop("backgrounds", "PageGroup"), scene), 4);
    QCOMPARE(myDialogs->asked.size(), 2);
}

void tst_KpDropActionChoice::dropWithOneActionAsksNobody()
{
    KpGScene* scene = myProduct->pageGroupAt(1)->kpgscene();
    // Whether the drop asks for a choice or carries no action makes no difference here, as a
    // clipart has the single action 12, "New Image Box".
    QCOMPARE(KpDropActionSource::dropAction(resourceDrop("cliparts", "AskUser"), scene), 12);
    QCOMPARE(KpDropActionSource::dropAction(resourceDrop("cliparts", QByteArray()), scene), 12);
    QVERIFY(myDialogs->asked.isEmpty());
}

void tst_KpDropActionChoice::pictureBecomesTheBackgroundWithoutAsking()
{
    KpGScene* scene = myProduct->pageGroupAt(1)->kpgscene();
    auto data = std::make_shared<QMimeData>();
    // A plain file, not one of the program's resources. It gets action 2, "As Background", without
    // a question.
    data->setUrls({QUrl::fromLocalFile("/pictures/a.jpg")});
    QGraphicsSceneDragDropEvent qtEvent(QEvent::GraphicsSceneDrop);
    qtEvent.setMimeData(data.get());
    KpGSceneDragDropEvent event(&qtEvent);
    QSignalSpy dropped(myProduct, &KpComplexProduct::actionDroped);
    QCOMPARE(KpDropActionSource::dropAction(&event, scene), 2);
    QVERIFY(myDialogs->asked.isEmpty());
    // The signal announces drops of resources only, so a dropped file does not send it.
    QCOMPARE(dropped.size(), 0);
}

void tst_KpDropActionChoice::cancelledDropAppliesNothing()
{
    KpGScene* scene = myProduct->pageGroupAt(2)->kpgscene();
    QSignalSpy dropped(myProduct, &KpComplexProduct::actionDroped);
    // Rejecting the dialog must give 0, which tells the caller to apply nothing.
    myDialogs->dialogs << [](QDialog*) { return int(QDialog::Rejected); };
    QCOMPARE(KpDropActionSource::dropAction(resourceDrop("backgrounds", "AskUser"), scene), 0);
    QCOMPARE(myDialogs->asked.size(), 1);
    // The drop of a resource is announced also when nothing is applied.
    QCOMPARE(dropped.size(), 1);
}

void tst_KpDropActionChoice::changeButton_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("once");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("storedDefault");

    // All rows start with 2 as current action and as stored default. "Use once" changes the
    // current action to 4 but keeps the default, and cancelling changes neither.
    QTest::newRow("new default") << true << false << 4 << 4;
    QTest::newRow("only once") << true << true << 4 << 2;
    QTest::newRow("cancelled") << false << false << 2 << 2;
}

void tst_KpDropActionChoice::changeButton()
{
    QFETCH(bool, accepted);
    QFETCH(bool, once);
    QFETCH(int, current);
    QFETCH(int, storedDefault);

    // Default and current action are set to the same value, so the row alone decides which of them
    // differs afterwards.
    myBackgrounds->model()->setDefaultDropAction_(2);
    myBackgrounds->setCurrentDropAction(2);
    myWidget->setCurrentScene(3);
    QList<int> shown;
    int preselected = 0;
    if (accepted)
        myDialogs->dialogs << choose(4, &shown, &preselected, false, once);
    else
        myDialogs->dialogs << [&](QDialog* dialog) {
            shown = offeredIn(dialog);
            return int(QDialog::Rejected);
        };
    // Created after the setup above, so that setting the starting action is not counted as a
    // change.
    QSignalSpy captions(myBackgrounds, &KpBrowserResource::dropActionChanged);
    myBackgrounds->changeDropAction();
    QCOMPARE(shown, (QList<int>{1, 2, 3, 4, 5}));
    if (accepted)
        QCOMPARE(preselected, 2);
    QCOMPARE(myBackgrounds->model()->currentDropAction(), current);
    QCOMPARE(KpPluginConfig::instance()->defaultDropAction(KpTemplateModel::backgrounds),
             storedDefault);
    // Only the last signal is compared, because the test does not fix how many are sent. A
    // cancelled dialog must send none.
    if (accepted)
        QCOMPARE(captions.last().at(0).toString(), KpBrowserResource::dropActionCaption(4));
    else
        QCOMPARE(captions.size(), 0);
}

void tst_KpDropActionChoice::serverModeTakesThePreselectedAction()
{
    // The scripted answers are removed, so the results below cannot come from them: in server mode
    // nobody is there to answer.
    KpScriptedDialogs::uninstall();
    myEnv->host.daemonMode = true;
    QVERIFY(KpPLUGIN::KpMessageBox::inDeamonMode());
    KpGScene* scene = myProduct->pageGroupAt(2)->kpgscene();
    // Action 4 is preselected and offered for a group of two pages, so it is returned as it is.
    QCOMPARE(KpBrowserResource::askDropAction(2, scene, 4, false, false), 4);
    // Nothing is preselected, so the first of 2, 3, 4, 5 is taken. The next call passes 1, which
    // is offered only for the change button, and ends at 2 as well.
    QCOMPARE(KpBrowserResource::askDropAction(2, scene, 0, true, true), 2);
    // A preselected action the dialog does not offer: the first one.
    QCOMPARE(KpBrowserResource::askDropAction(2, scene, 1, true, true), 2);
}

void tst_KpDropActionChoice::builtDropCarriesThePanelsAction()
{
    // The event built below looks up the panel of its kind, so the panel's action must be set
    // before the event is created.
    myBackgrounds->setCurrentDropAction(4);
    KpGSceneDragDropEvent built(QPointF(1, 2), "/nowhere", "backgrounds");
    QCOMPARE(built.mimeData()->data("kp-resource/dropaction"), QByteArray("PageGroup"));
    // A kind without a panel carries no action; the receiver takes the kind's first one.
    KpGSceneDragDropEvent frame(QPointF(1, 2), "/nowhere", "frames");
    QVERIFY(!frame.mimeData()->hasFormat("kp-resource/dropaction"));
    QList<int> shown;
    // As the frame event carries no action and two are possible on this page, the user is asked.
    // The answer 9 is not the first entry, which shows that the choice counts.
    myDialogs->dialogs << choose(9, &shown);
    QCOMPARE(KpDropActionSource::dropAction(&frame, myProduct->pageGroupAt(1)->kpgscene()), 9);
    QCOMPARE(shown, (QList<int>{8, 9}));
}

QTEST_MAIN(tst_KpDropActionChoice)
#include "tst_KpDropActionChoice.moc"
