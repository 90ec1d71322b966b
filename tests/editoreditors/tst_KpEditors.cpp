// The frame and filter dialogs (what they show, what each control writes into the edited
// copy, accepting and cancelling from a framed item or an image box) and the drawer.

#include <QtCore/QTimeLine>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDial>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <cmath>

#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpDrawer.h"
#include "KpEditorFilterImg.h"
#include "KpEditorFrame.h"
#include "KpEditorTestSupport.h"
#include "KpFilterImg.h"
#include "KpFrame.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpPointF.h"
#include "KpWidgetButton.h"

using namespace fun_040904;

namespace {

const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="color" color="80ff0000" x="20" y="20" width="50" height="40" pageIDs="4"/>
         <frame role="img" x="60" y="60" width="80" height="80" pageIDs="4"/>
       </pagegroup>)";

bool near(double a, double b, double eps = 1e-9)
{
    return std::abs(a - b) < eps;
}

QCheckBox* groupSwitch(QDialog& dialog, const QString& title)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == title)
            return box;
    return nullptr;
}

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frameDialogForAnItemWithoutFrame();
    void frameDialogControlsWriteTheCopy_data();
    void frameDialogControlsWriteTheCopy();
    void narrowFrameKeepsItsWidth_data();
    void narrowFrameKeepsItsWidth();
    void frameWithoutWidthTakesTheShownWidth();
    void directionDial();
    void frameColourChosenOrCancelled();
    void frameDialogOnAnItemIsOneStep();
    void colourAloneKeepsTheFrameWidth();
    void filterDialog();
    void filterDialogOnABoxIsOneStep();
    void editorsFromDescriptions();
    void drawerIgnoresClicksWhileMoving();

private:
    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
    std::shared_ptr<KpScriptedDialogs> m_dialogs;
};

void TestEditors::init()
{
    m_env = new KpEditorHost();
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, QString::fromUtf8(spread));
    QVERIFY(m_group);
    m_dialogs = KpScriptedDialogs::install();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void TestEditors::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    m_dialogs.reset();
    delete m_product;
    delete m_env;
}

void TestEditors::frameDialogForAnItemWithoutFrame()
{
    KpEditorFrame dialog(static_cast<const KpGIFrame*>(nullptr));
    const KpFrame* frame = dialog.currentFrame();
    QVERIFY(frame);
    QCOMPARE(frame->color, QColor(0, 0, 0));
    QCOMPARE(frame->width, 1.0);
    QVERIFY(frame->hasMainFrame());
    QVERIFY(!frame->hasShadow);
    QCOMPARE(dialog.QDialog::windowTitle(), QStringLiteral("Edit frame"));
    QVERIFY(groupSwitch(dialog, "Main Frame")->isChecked());
    QVERIFY(!groupSwitch(dialog, "Shadow")->isChecked());
    QCOMPARE(dialog.widthBox()->value(), 1.0);
    QVERIFY(!dialog.thumbLabel()->pixmap().isNull());
    QCOMPARE(dialog.thumbLabel()->pixmap().size(), QSize(150, 150));
    // The host made the buttons.
    QVERIFY(dialog.findChild<QAbstractButton*>("acceptButton"));
    QVERIFY(dialog.findChild<QAbstractButton*>("rejectButton"));
}

void TestEditors::frameDialogControlsWriteTheCopy_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("blur");
    QTest::addColumn<double>("distance");
    QTest::newRow("sharpness 100") << "sharpness" << 100 << 50.0 << -1.0;
    QTest::newRow("sharpness 0") << "sharpness" << 0 << 0.0 << -1.0;
    QTest::newRow("distance 100") << "distance" << 100 << -1.0 << 50.0;
    QTest::newRow("distance 10") << "distance" << 10 << -1.0 << 0.5;
}

void TestEditors::frameDialogControlsWriteTheCopy()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(double, blur);
    QFETCH(double, distance);
    KpFrame original(QColor(Qt::black), 1.0);
    original.hasShadow = true;
    KpEditorFrame dialog(original);
    // Building the dialog changes nothing.
    QCOMPARE(dialog.currentFrame()->shadowBlurWidth, original.shadowBlurWidth);
    QCOMPARE(dialog.sharpnessSlider()->value(), 44); // sqrt(10 × 200)
    QCOMPARE(dialog.distanceSlider()->value(), int(std::sqrt(std::hypot(1.0, 2.5) * 200)));
    const double direction = KpPointF(1.0, 2.5).argDeg();
    QSlider* slider = control == "sharpness" ? dialog.sharpnessSlider() : dialog.distanceSlider();
    slider->setValue(value);
    const KpFrame* frame = dialog.currentFrame();
    if (blur >= 0)
        QCOMPARE(frame->shadowBlurWidth, blur);
    if (distance >= 0) {
        const KpPointF offset(frame->shadowX, frame->shadowY);
        QVERIFY(near(offset.norm2(), distance));
        // The direction is the dialog's (the angle rounded to whole degrees).
        QVERIFY(std::abs(offset.argDeg() - direction) < 0.6);
    }
    // The caller's frame is untouched; createFrame hands a copy.
    QCOMPARE(original.shadowBlurWidth, KpFrame::defaultShadowBlurWidth);
    std::unique_ptr<KpFrame> made(dialog.createFrame());
    QVERIFY(made && made.get() != frame);
    QCOMPARE(made->shadowBlurWidth, frame->shadowBlurWidth);
}

void TestEditors::narrowFrameKeepsItsWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12 mm, wider than the offered range") << 12.0 << "12.0 mm";
    QTest::newRow("1.25 mm") << 1.25 << "1.25 mm";
    QTest::newRow("0.35 mm") << 0.35 << "0.35 mm";
    QTest::newRow("0.04 mm, narrower than the offered range") << 0.04 << "0.04 mm";
    QTest::newRow("2 mm") << 2.0 << "2.0 mm";
}

// The width box shows the frame's own width and writes only what the customer changes: a
// frame whose colour alone is changed keeps its width.
void TestEditors::narrowFrameKeepsItsWidth()
{
    QFETCH(double, width);
    QFETCH(QString, shown);
    KpFrame original(QColor(Qt::black), width);
    KpEditorFrame dialog(original);
    QCOMPARE(dialog.widthBox()->value(), width);
    QCOMPARE(dialog.widthBox()->text(), shown);
    QCOMPARE(dialog.currentFrame()->width, width);
    m_dialogs->colors << QColor(200, 30, 40);
    dialog.setFrameColor();
    std::unique_ptr<KpFrame> made(dialog.createFrame());
    QCOMPARE(made->color, QColor(200, 30, 40));
    QCOMPARE(made->width, width);
    QVERIFY(made->hasMainFrame());
    // A change by the customer is written as chosen.
    dialog.widthBox()->setValue(2.5);
    QCOMPARE(dialog.currentFrame()->width, 2.5);
}

void TestEditors::frameWithoutWidthTakesTheShownWidth()
{
    // A frame switched on but without width shows the main frame off.
    KpFrame empty(QColor(Qt::black), 0.0);
    KpEditorFrame second(empty);
    QVERIFY(!second.currentFrame()->mainFrameSwitch());
    QVERIFY(!groupSwitch(second, "Main Frame")->isChecked());
    // Ticking "Main Frame" gives the frame the 0.1 mm the box shows: OK returns a frame.
    groupSwitch(second, "Main Frame")->setChecked(true);
    QCOMPARE(second.widthBox()->value(), 0.1);
    std::unique_ptr<KpFrame> made(second.createFrame());
    QVERIFY(made);
    QVERIFY(made->hasMainFrame());
    QCOMPARE(made->width, 0.1);
    QVERIFY(!made->isNull());
}

void TestEditors::directionDial()
{
    KpFrame frame(QColor(Qt::black), 1.0); // offset 1.0, 2.5: 68 degrees
    KpEditorFrame dialog(frame);
    QCOMPARE(dialog.shadowDirection(), 68);
    QCOMPARE(dialog.directionDial()->value(), 338);
    const double length = KpPointF(1.0, 2.5).norm2();
    dialog.directionDial()->setValue(0);
    QCOMPARE(dialog.shadowDirection(), 90);
    const KpFrame* edited = dialog.currentFrame();
    QVERIFY(near(edited->shadowX, 0.0));
    QVERIFY(near(edited->shadowY, length)); // straight down, length kept
    dialog.directionDial()->setValue(90);
    QCOMPARE(dialog.shadowDirection(), 180);
    QVERIFY(near(edited->shadowX, -length));
}

void TestEditors::frameColourChosenOrCancelled()
{
    KpEditorFrame dialog(KpFrame(QColor(Qt::black), 1.0));
    m_dialogs->colors << QColor(10, 20, 30, 40);
    dialog.setFrameColor();
    QCOMPARE(dialog.currentFrame()->color, QColor(10, 20, 30, 40));
    dialog.setFrameColor(); // cancelled: the queue is empty
    QCOMPARE(dialog.currentFrame()->color, QColor(10, 20, 30, 40));
    dialog.setShadowOpacity(17);
    QCOMPARE(dialog.currentFrame()->shadowOpacity, 17);
    groupSwitch(dialog, "Shadow")->setChecked(true);
    QVERIFY(dialog.currentFrame()->hasShadow);
}

void TestEditors::frameDialogOnAnItemIsOneStep()
{
    KpGIColor* area = nullptr;
    for (QGraphicsItem* child : m_group->childItems())
        if (!area)
            area = dynamic_cast<KpGIColor*>(child);
    QVERIFY(area);
    // Cancelled: nothing.
    m_dialogs->dialogs << [](QDialog*) { return int(QDialog::Rejected); };
    QVERIFY(!area->editFrame());
    QVERIFY(!area->frame());
    QCOMPARE(m_product->undoStack()->count(), 0);
    // Accepted with a wider frame.
    m_dialogs->dialogs << [](QDialog* d) {
        auto* dialog = qobject_cast<KpEditorFrame*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->widthBox()->setValue(3.0);
        return int(QDialog::Accepted);
    };
    QVERIFY(area->editFrame());
    QVERIFY(area->frame());
    QCOMPARE(area->frame()->width, 3.0);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("newFrame"));
    m_product->undoStack()->undo();
    QVERIFY(!area->frame());
}

// "Edit frame" on a box with a 12 mm frame, only the colour changed: the box keeps 12 mm.
void TestEditors::colourAloneKeepsTheFrameWidth()
{
    KpGIColor* area = nullptr;
    for (QGraphicsItem* child : m_group->childItems())
        if (!area)
            area = dynamic_cast<KpGIColor*>(child);
    QVERIFY(area);
    QVERIFY(area->changeFrame(new KpFrame(QColor(Qt::black), 12.0)));
    QCOMPARE(area->frame()->width, 12.0);
    m_dialogs->colors << QColor(0, 0, 255);
    m_dialogs->dialogs << [](QDialog* d) {
        auto* dialog = qobject_cast<KpEditorFrame*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->setFrameColor();
        return int(QDialog::Accepted);
    };
    QVERIFY(area->editFrame());
    QCOMPARE(area->frame()->color, QColor(0, 0, 255));
    QCOMPARE(area->frame()->width, 12.0);
}

void TestEditors::filterDialog()
{
    KpFilterImg filter;
    filter.hasColorTint = true;
    filter.colorTint = QColor(255, 0, 0, 100);
    KpEditorFilterImg dialog(filter);
    QCOMPARE(dialog.QDialog::windowTitle(), QStringLiteral("Edit image filter"));
    QVERIFY(groupSwitch(dialog, "Color tint")->isChecked());
    QVERIFY(!groupSwitch(dialog, "Transparency")->isChecked());
    QCOMPARE(dialog.tintOpacitySlider()->value(), 100);
    QCOMPARE(dialog.opacitySlider()->value(), int(KpFilterImg::defaultOpacity));

    // A new tint keeps the intensity.
    m_dialogs->colors << QColor(0, 0, 255, 255);
    dialog.setColorTint();
    QCOMPARE(dialog.currentFilter()->colorTint, QColor(0, 0, 255, 100));
    dialog.tintOpacitySlider()->setValue(200);
    QCOMPARE(dialog.currentFilter()->colorTint, QColor(0, 0, 255, 200));
    dialog.setColorTint(); // cancelled
    QCOMPARE(dialog.currentFilter()->colorTint, QColor(0, 0, 255, 200));

    dialog.opacitySlider()->setValue(7);
    QCOMPARE(int(dialog.currentFilter()->opacity), 7);
    groupSwitch(dialog, "Monochrome")->setChecked(true);
    QVERIFY(dialog.currentFilter()->isMonochrome);
    m_dialogs->colors << QColor(1, 2, 3, 4) << QColor(5, 6, 7, 8);
    dialog.setMonochromeColorBlack();
    dialog.setMonochromeColorWhite();
    QCOMPARE(dialog.currentFilter()->colorDark, QColor(1, 2, 3, 4));
    QCOMPARE(dialog.currentFilter()->colorBright, QColor(5, 6, 7, 8));
    QVERIFY(!filter.isMonochrome); // the caller's filter is untouched
}

void TestEditors::filterDialogOnABoxIsOneStep()
{
    KpGIImg* box = nullptr;
    for (QGraphicsItem* child : m_group->childItems())
        if (child->type() == KpGIImg::Type)
            box = static_cast<KpGIImg*>(child);
    QVERIFY(box);
    // Without a box: a default filter.
    KpEditorFilterImg plain(static_cast<const KpGIImg*>(nullptr));
    QVERIFY(plain.currentFilter()->isNull());

    m_dialogs->dialogs << [](QDialog* d) {
        auto* dialog = qobject_cast<KpEditorFilterImg*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->setIsMonochrome(true);
        return int(QDialog::Accepted);
    };
    QVERIFY(box->editFilter());
    QVERIFY(box->filter() && box->filter()->isMonochrome);
    QCOMPARE(m_product->undoStack()->count(), 1);
    m_dialogs->dialogs << [](QDialog*) { return int(QDialog::Rejected); };
    QVERIFY(!box->editFilter());
    QCOMPARE(m_product->undoStack()->count(), 1);
    m_product->undoStack()->undo();
    QVERIFY(!box->filter());
}

void TestEditors::editorsFromDescriptions()
{
    KpFrame frame(QColor(Qt::red), 2.0);
    std::unique_ptr<KpEditorDataResource> frameEditor(frame.createEditor());
    QVERIFY(qobject_cast<KpEditorFrame*>(frameEditor.get()));
    std::unique_ptr<KpDataResource> data(frameEditor->createData());
    auto* copy = dynamic_cast<KpFrame*>(data.get());
    QVERIFY(copy);
    QCOMPARE(copy->color, QColor(Qt::red));
    QCOMPARE(copy->width, 2.0);

    KpFilterImg filter;
    filter.hasOpacity = true;
    std::unique_ptr<KpEditorDataResource> filterEditor(filter.createEditor());
    QVERIFY(qobject_cast<KpEditorFilterImg*>(filterEditor.get()));
    std::unique_ptr<KpDataResource> filterData(filterEditor->createData());
    QVERIFY(dynamic_cast<KpFilterImg*>(filterData.get()));
    QVERIFY(static_cast<KpFilterImg*>(filterData.get())->hasOpacity);
}

void TestEditors::drawerIgnoresClicksWhileMoving()
{
    auto* content = new QLabel("content");
    content->setMinimumHeight(40);
    KpDrawer drawer(content, "Tools");
    QVERIFY(!drawer.isOpen());
    QCOMPARE(content->maximumHeight(), 0);
    QVERIFY(!drawer.openButton()->isHidden());
    QVERIFY(drawer.closeButton()->isHidden());
    QCOMPARE(drawer.findChild<QLabel*>("drawerTitle")->text(), QStringLiteral(" Tools"));

    emit drawer.header()->released(); // opens
    QVERIFY(drawer.isOpen());
    QCOMPARE(drawer.timeLine()->state(), QTimeLine::Running);
    QCOMPARE(drawer.timeLine()->endFrame(), drawer.targetHeight());
    emit drawer.header()->released(); // while moving: ignored
    QVERIFY(drawer.isOpen());
    QCOMPARE(drawer.timeLine()->endFrame(), drawer.targetHeight());

    // The animation ends (driven here, not waited for).
    drawer.timeLine()->setCurrentTime(drawer.timeLine()->duration());
    drawer.timeLine()->stop();
    QCOMPARE(content->maximumHeight(), drawer.targetHeight());
    emit drawer.header()->released(); // closes now
    QVERIFY(!drawer.isOpen());
    QCOMPARE(drawer.timeLine()->endFrame(), 0);
    drawer.timeLine()->setCurrentTime(drawer.timeLine()->duration());
    QCOMPARE(content->maximumHeight(), 0);

    drawer.open();
    QCOMPARE(drawer.timeLine()->state(), QTimeLine::NotRunning);
    QVERIFY(drawer.isOpen());
    QVERIFY(drawer.openButton()->isHidden());
    QCOMPARE(content->maximumHeight(), drawer.targetHeight());
    drawer.setOpen(false);
    QVERIFY(!drawer.isOpen());
    QCOMPARE(content->maximumHeight(), 0);
}

QTEST_MAIN(TestEditors)
#include "tst_KpEditors.moc"
