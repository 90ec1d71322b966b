// Resources double-clicked in their browsers apply themselves to the page group shown: a
// background picture for all its pages, a mask on the first image box that can take it
// (from the selected one on), a clipart as a new image box of its natural size.

#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "KpBrowserResource.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFrame.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"
#include "KpTemplateModel.h"

using namespace fun_040904;

namespace {

const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="img" x="10" y="10" width="40" height="40" pageIDs="4" can_edit_frame="false"/>
         <frame role="img" x="60" y="10" width="40" height="40" pageIDs="4"/>
         <frame role="img" x="210" y="10" width="40" height="40" pageIDs="5"/>
       </pagegroup>)";

QImage picture(int w, int h)
{
    return KpEditorTestSupport::solidPicture(w, h, QColor(10, 200, 10));
}

} // namespace

class TestResourceApplying : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backgroundForAllPages();
    void maskOnTheFirstBoxThatTakesIt();
    void maskWithoutABoxThatTakesItIsNotApplied();
    void clipartAsANewBox();

private:
    // A browser of the kind showing the category folder, bound to the editor widget.
    KpBrowserResource* browser(int type, const QString& category);
    QList<KpGIImg*> boxes() const { return KpEditorTestSupport::imageBoxesOf(m_group); }

    KpEditorHost* m_env = nullptr;
    KpLayoutWidget* m_widget = nullptr;
    KpComplexProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
    QList<KpBrowserResource*> m_browsers;
};

void TestResourceApplying::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    m_env->host.properties["5001"] = {{"optimalDPI", "254"}};
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    m_widget = new KpLayoutWidget();
    m_widget->myView = new KpGView(m_widget);
    m_product = new KpComplexProduct(QDir(m_env->tree.newContainer("r.cpr")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, QString::fromUtf8(spread));
    QVERIFY(m_group);
    m_widget->setProduct(m_product);
    m_widget->setCurrentScene(1);
    QCOMPARE(m_widget->getCurrentScene(), m_group->kpgscene());
}

void TestResourceApplying::cleanup()
{
    qDeleteAll(m_browsers);
    m_browsers.clear();
    delete m_widget;
    KpEditorTestSupport::stopAnsweringBoxes();
    delete m_env;
}

KpBrowserResource* TestResourceApplying::browser(int type, const QString& category)
{
    auto* made = new KpBrowserResource(type);
    m_browsers << made;
    made->setLayoutWidget(m_widget);
    made->model()->changeDir(category, m_widget);
    return made;
}

void TestResourceApplying::backgroundForAllPages()
{
    const QString folder = m_env->tree.resources("backgrounds/own/sky");
    QDir().mkpath(folder);
    picture(80, 40).save(folder + "/original.jpg");
    KpBrowserResource* panel = browser(KpTemplateModel::backgrounds,
                                       m_env->tree.resources("backgrounds/own"));
    QCOMPARE(panel->model()->rowCount(), 1);
    const QModelIndex index = panel->model()->index(0);
    QVERIFY(panel->model()->resource(index)->addResourceToScene(index, panel));
    KpGIImg* background = nullptr;
    for (KpGIImg* box : boxes())
        if (box->isBackground())
            background = box;
    QVERIFY(background && background->imgContent());
    QCOMPARE(background->pageIDs().size(), 2);
    // A shipped background is used where it lies.
    QCOMPARE(background->imgContent()->resourceImg()->absolutePath(), QDir(folder).absolutePath());
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("ImageInNewFrame"));
    stack->undo();
    for (KpGIImg* box : boxes())
        QVERIFY(!box->isBackground());

    // Without a page group shown nothing happens.
    m_widget->setCurrentScene(0);
    if (!m_widget->getCurrentScene())
        QVERIFY(!panel->model()->resource(index)->addResourceToScene(index, panel));
}

void TestResourceApplying::maskOnTheFirstBoxThatTakesIt()
{
    const QString folder = m_env->tree.resources("masks/own/shape");
    QDir().mkpath(folder);
    KpResourceImg* sub = KpResourceImg::createNewImg(picture(20, 20), QDir(folder));
    QDir(folder).rename(sub->dirName(), "transparency");
    delete sub;
    KpBrowserResource* panel = browser(KpTemplateModel::masks, m_env->tree.resources("masks/own"));
    QCOMPARE(panel->model()->rowCount(), 1);
    const QModelIndex index = panel->model()->index(0);
    const QList<KpGIImg*> all = boxes();
    QVERIFY(all[1]->changeFrame(new KpFrame(QColor(Qt::black), 1.0)));
    m_product->undoStack()->clear();

    // The locked first box is passed over; the framed second box takes it.
    QVERIFY(panel->model()->resource(index)->addResourceToScene(index, panel));
    QVERIFY(!all[0]->mask());
    QVERIFY(all[1]->mask() && !all[1]->frame());
    QVERIFY(!all[2]->mask());
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("newFrame"));
    // From the selected box on.
    all[2]->setSelected(true);
    QVERIFY(panel->model()->resource(index)->addResourceToScene(index, panel));
    QVERIFY(all[2]->mask());
    QCOMPARE(m_product->undoStack()->count(), 2);
    m_product->undoStack()->undo();
    m_product->undoStack()->undo();
    QVERIFY(!all[1]->mask() && all[1]->frame());
}

// Every image box locked: the double click applies nothing and says so.
void TestResourceApplying::maskWithoutABoxThatTakesItIsNotApplied()
{
    const QString folder = m_env->tree.resources("masks/own/shape");
    QDir().mkpath(folder);
    KpResourceImg* sub = KpResourceImg::createNewImg(picture(20, 20), QDir(folder));
    QDir(folder).rename(sub->dirName(), "transparency");
    delete sub;
    KpBrowserResource* panel = browser(KpTemplateModel::masks, m_env->tree.resources("masks/own"));
    QCOMPARE(panel->model()->rowCount(), 1);
    const QModelIndex index = panel->model()->index(0);
    for (KpGIImg* box : boxes())
        box->setCanEditFrame(false);
    m_product->undoStack()->clear();
    QVERIFY(!panel->model()->resource(index)->addResourceToScene(index, panel));
    QVERIFY(!panel->listViewDoubleClicked(index));
    QCOMPARE(m_product->undoStack()->count(), 0);
    for (KpGIImg* box : boxes())
        QVERIFY(!box->mask());
}

void TestResourceApplying::clipartAsANewBox()
{
    // A 300 × 150 foreground at 254 dpi (cm units): 30 × 15 mm natural size; a 1500 × 300
    // one is limited to a third of the page group's width.
    for (const QSize& size : {QSize(300, 150), QSize(1500, 300)}) {
        const QString name = QStringLiteral("star%1").arg(size.width());
        const QString folder = m_env->tree.resources("cliparts/own/" + name);
        QDir().mkpath(folder);
        KpResourceImg* sub =
            KpResourceImg::createNewImg(picture(size.width(), size.height()), QDir(folder));
        QDir(folder).rename(sub->dirName(), "foreground_img");
        delete sub;
    }
    KpBrowserResource* panel =
        browser(KpTemplateModel::cliparts, m_env->tree.resources("cliparts/own"));
    QCOMPARE(panel->model()->rowCount(), 2);
    QHash<int, KpGIImg*> made;
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = panel->model()->index(row);
        const int before = int(boxes().size());
        QVERIFY(panel->model()->resource(index)->addResourceToScene(index, panel));
        QCOMPARE(int(boxes().size()), before + 1);
        for (KpGIImg* box : boxes())
            if (box->isClipArt() && !made.values().contains(box))
                made[int(box->maxSize().width() + 0.5)] = box;
    }
    QVERIFY(made.contains(30) && made.contains(150));
    QCOMPARE(made[30]->rect().size(), QSizeF(30, 15));
    QCOMPARE(made[150]->maxSize(), QSizeF(150, 30));
    QVERIFY(std::abs(made[150]->rect().width() - 400.0 / 3.0) < 1e-9);
    QVERIFY(std::abs(made[150]->rect().height() - 400.0 / 15.0) < 1e-9);
    QCOMPARE(m_product->undoStack()->count(), 2);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("NewClipart"));
    m_product->undoStack()->undo();
    QCOMPARE(int(boxes().size()), 4);
}

QTEST_MAIN(TestResourceApplying)
#include "tst_KpResourceApplying.moc"
