// The editor's button bars built from the GUI layout description: the fun editor's defaults,
// the button table's conditions, enablers and shortcut, and descriptions read from
// "config/layout.xml" (ill-formed, without the bar, grids, rows, placeholders, names).

#include <QtGui/QImage>
#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <memory>

#include "KpDrawer.h"
#include "KpFlowLayout.h"
#include "KpEditorTestSupport.h"
#include "KpFunLayoutWidget.h"
#include "KpLayoutWidget.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpZoomSlider.h"

using namespace fun_040904;

namespace {

// The widget in a layout item, or null for spaces, stretches and nested layouts.
QWidget* widgetAt(QLayout* layout, int index)
{
    QLayoutItem* item = layout->itemAt(index);
    return item ? item->widget() : nullptr;
}

// What a bar's cell or place holds: the tool's tooltip, the host button's caption, "-" for an
// empty placeholder, the class name for anything else.
QString describe(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("null");
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text().isEmpty() ? button->toolTip() : button->text();
    if (widget->metaObject() == &QWidget::staticMetaObject)
        return QStringLiteral("-");
    return QLatin1String(widget->metaObject()->className());
}

// The layout items of a box or a wrapping row: widgets described, spaces as "space N",
// stretches "stretch N"; anything else as "not a box".
QStringList describeBox(QLayout* layout)
{
    auto* box = qobject_cast<QBoxLayout*>(layout);
    auto* flow = dynamic_cast<KpFlowLayout*>(layout);
    if (!box && !flow)
        return {QStringLiteral("not a box")};
    const bool horizontal = flow || box->direction() == QBoxLayout::LeftToRight;
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        const int stretch = box ? box->stretch(i) : flow->stretch(i);
        if (item->widget())
            out << describe(item->widget());
        else if (item->spacerItem())
            out << (stretch > 0 ? QStringLiteral("stretch %1").arg(stretch)
                                : QStringLiteral("space %1").arg(
                                      horizontal ? item->spacerItem()->sizeHint().width()
                                                 : item->spacerItem()->sizeHint().height()));
        else if (item->layout())
            out << QStringLiteral("layout ") + item->layout()->objectName();
    }
    return out;
}

} // namespace

class tst_KpEditorBars : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultToolGrid();
    void defaultToolBarAfterGrid();
    void defaultBottomAndNavigation();
    void bottomBarContinuesWhereNarrow_data();
    void bottomBarContinuesWhereNarrow();
    void enablersFollowTheEditor_data();
    void enablersFollowTheEditor();
    void trashcanReactsToBackspace();
    void buttonTable_data();
    void buttonTable();
    void descriptionFromFile_data();
    void descriptionFromFile();
    void gridColumns_data();
    void gridColumns();
    void drawerInBar();
    void shippedIconsOfTheTools();

private:
    KpLayoutWidget* editor();
    void writeLayout(const QByteArray& text);

    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
};

void tst_KpEditorBars::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The built-in bars: the demo lab's own bar layout is left out of the scratch tree.
    QFile::remove(myEnv->tree.resources("config/layout.xml"));
    myWidget = nullptr;
}

void tst_KpEditorBars::cleanup()
{
    delete myWidget;
    myWidget = nullptr;
    myEnv.reset();
}

KpLayoutWidget* tst_KpEditorBars::editor()
{
    if (!myWidget)
        myWidget = static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    return myWidget;
}

void tst_KpEditorBars::writeLayout(const QByteArray& text)
{
    QVERIFY(myEnv->tree.writeResource("config/layout.xml", text));
}

void tst_KpEditorBars::defaultToolGrid()
{
    KpLayoutWidget* widget = editor();
    QVERIFY(widget->myToolsWidget);
    QCOMPARE(widget->myToolsWidget->objectName(), QStringLiteral("toolWidget"));
    auto* gridFrame = widget->myToolsWidget->findChild<QFrame*>("toolButtonsWidget");
    QVERIFY(gridFrame);
    auto* grid = dynamic_cast<KpGridLayout*>(gridFrame->layout());
    QVERIFY(grid);
    QCOMPARE(grid->columns(), 2);
    // The fun editor of the shipped configuration: products without calendar, page numbers,
    // page moves or dice; no optimising; item properties only in debug mode. Their cells stay
    // empty so that the other tools keep their places.
    const QStringList expected = {
        "Undo", "Redo", "Top picture", "Last picture", "One layer up", "One layer back",
        "Turn left", "Turn right", "Adept", "Fit in", "New image frame", "New text", "Font",
        "Font color", "Edit", "-", "-", "-", "Background color", "Frame", "-", "-", "-", "-",
        "Remove", "Remove all ..."};
    for (int i = 0; i < expected.size(); ++i) {
        QLayoutItem* cell = grid->itemAtPosition(i / 2, i % 2);
        QVERIFY2(cell, qPrintable(QString::number(i)));
        QCOMPARE(describe(cell->widget()), expected.at(i));
    }
    QCOMPARE(grid->count(), expected.size());
    // The bar is as wide as two tools and their spacing.
    QWidget* undo = grid->itemAtPosition(0, 0)->widget();
    QCOMPARE(widget->myToolsWidget->maximumWidth(), 2 * (undo->sizeHint().width() + 5) + 5);
    // Descriptions without object names leave the buttons unnamed.
    QCOMPARE(undo->objectName(), QString());
}

void tst_KpEditorBars::defaultToolBarAfterGrid()
{
    auto* fun = qobject_cast<KpFunLayoutWidget*>(editor());
    QVERIFY(fun);
    auto* column = qobject_cast<QBoxLayout*>(fun->myToolsWidget->layout());
    QVERIFY(column);
    // grid, "cal_category" a second time (its own placeholder), the page-size selector with
    // its label and the place it keeps, the stretch, the zoom slider.
    QCOMPARE(describeBox(column),
             (QStringList{"QFrame", "-", "QLabel", "QSlider", "-", "stretch 5000", "-"}));
    QVERIFY(widgetAt(column, 1) != fun->findChild<QFrame*>("toolButtonsWidget")
                                      ->layout()
                                      ->itemAt(20)
                                      ->widget());
    QCOMPARE(fun->pageSizeSlider(), widgetAt(column, 3));
    QCOMPARE(fun->pageSizeLabel()->text(), QStringLiteral("Size:"));
    QCOMPARE(column->stretch(2), 4);
    QCOMPARE(column->stretch(3), 8);
    // The zoom slider carries its own label, apart from "Size:".
    QWidget* zoom = widgetAt(column, 6);
    QCOMPARE(fun->myZoomSlider->parentWidget(), zoom);
    QCOMPARE(fun->myZoomSlider->orientation(), Qt::Horizontal);
    auto* zoomLabel = zoom->findChild<QLabel*>("zoomLabel");
    QVERIFY(zoomLabel);
    QCOMPARE(zoomLabel->text(), QStringLiteral("Zoom:"));
    QCOMPARE(zoomLabel->buddy(), static_cast<QWidget*>(fun->myZoomSlider));
}

void tst_KpEditorBars::defaultBottomAndNavigation()
{
    auto* fun = qobject_cast<KpFunLayoutWidget*>(editor());
    QVERIFY(fun->myBottomButtons);
    QCOMPARE(fun->myBottomButtons->objectName(), QStringLiteral("bottomWidget"));
    // The bar continues on a further line where it is narrow.
    auto* bottom = dynamic_cast<KpFlowLayout*>(fun->myBottomButtons->layout());
    QVERIFY(bottom);
    // "attributes" inserts the layout-mode and orientation selectors (no page-count box for
    // fun products) in a row of their own that keeps together, and keeps its own place.
    QCOMPARE(describeBox(bottom),
             (QStringList{"layout attributes", "-", "stretch 5", "Save", "Preview", "space 10",
                          "Dismiss", "Shopping cart"}));
    auto* selectors = qobject_cast<QHBoxLayout*>(bottom->itemAt(0)->layout());
    QVERIFY(selectors);
    QCOMPARE(describeBox(selectors), (QStringList{"QLabel", "QComboBox", "QLabel", "QComboBox"}));
    QCOMPARE(fun->myLayoutModeLabel->text(), QStringLiteral("Layout:"));
    QCOMPARE(static_cast<QWidget*>(fun->myLayoutModeBox), widgetAt(selectors, 1));
    QCOMPARE(fun->orientationBox(), widgetAt(selectors, 3));
    QCOMPARE(fun->orientationBox()->itemText(0), QStringLiteral("landscape"));
    QCOMPARE(fun->orientationBox()->itemText(1), QStringLiteral("portrait"));
    QVERIFY(!fun->myNumPagesBox);

    auto* navigation = fun->findChild<QFrame*>("scrollWidget");
    QVERIFY(navigation);
    QCOMPARE(describeBox(navigation->layout()),
             (QStringList{"space 10", "<", "stretch 5", "-", "stretch 5", ">", "space 10"}));
    QVERIFY(fun->myTurnBackButton);
    QVERIFY(fun->myTurnForwardButton);
    QCOMPARE(fun->myTurnBackButton->text(), QStringLiteral("<"));
}

void tst_KpEditorBars::bottomBarContinuesWhereNarrow_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("wider than one line") << 100 << true;
    QTest::newRow("exactly one line") << 0 << true;
    QTest::newRow("one pixel short") << -1 << false;
    QTest::newRow("as narrow as it gets") << -100000 << false;
}

// Beside the main screen's columns the editor can be narrower than its bottom bar: the bar
// continues on a further line, every button keeps the width it asks for (no caption cut);
// wide, it is one line with the last button at the right margin, as a box would place it.
void tst_KpEditorBars::bottomBarContinuesWhereNarrow()
{
    QFETCH(int, room);
    QFETCH(bool, oneLine);
    QWidget* bar = editor()->myBottomButtons;
    QVERIFY(bar);
    QLayout* row = bar->layout();
    const QSize hint = row->sizeHint();
    const int width = qMax(row->minimumSize().width(), hint.width() + room);
    const int height = row->heightForWidth(width);
    row->setGeometry(QRect(0, 0, width, height));
    QPushButton* save = nullptr;
    QPushButton* back = nullptr;
    for (QPushButton* button : bar->findChildren<QPushButton*>()) {
        QCOMPARE(button->width(), button->sizeHint().width());
        QVERIFY2(button->geometry().right() < width - 5, qPrintable(button->text()));
        if (button->text() == QLatin1String("Save"))
            save = button;
        else if (button->text() == QLatin1String("Shopping cart"))
            back = button;
    }
    QVERIFY(save && back);
    QCOMPARE(back->y() == save->y(), oneLine);
    QCOMPARE(height == hint.height(), oneLine);
    if (oneLine)
        QCOMPARE(back->geometry().right(), width - 6);
    else
        QVERIFY(back->y() > save->geometry().bottom());
}

void tst_KpEditorBars::enablersFollowTheEditor_data()
{
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("undo") << "Undo" << QByteArray(SIGNAL(canUndoChanged(bool)));
    QTest::newRow("to front") << "Top picture" << QByteArray(SIGNAL(itemSelected(bool)));
    QTest::newRow("turn") << "Turn right" << QByteArray(SIGNAL(canPressTurnButtons(bool)));
    QTest::newRow("new text") << "New text"
                              << QByteArray(SIGNAL(pageGroupLayoutIsEditable(bool)));
    QTest::newRow("frame") << "Frame" << QByteArray(SIGNAL(frameItemSelected(bool)));
    QTest::newRow("remove") << "Remove" << QByteArray(SIGNAL(deletableItemSelected(bool)));
}

void tst_KpEditorBars::enablersFollowTheEditor()
{
    QFETCH(QString, tooltip);
    QFETCH(QByteArray, signal);
    KpLayoutWidget* widget = editor();
    QPushButton* tool = nullptr;
    for (QPushButton* b : widget->myToolsWidget->findChildren<QPushButton*>())
        if (b->toolTip() == tooltip)
            tool = b;
    QVERIFY(tool);
    const QByteArray name = QMetaObject::normalizedSignature(signal.constData() + 1);
    const QMetaMethod method =
        widget->metaObject()->method(widget->metaObject()->indexOfSignal(name.constData()));
    QVERIFY(method.isValid());
    QVERIFY(method.invoke(widget, Qt::DirectConnection, Q_ARG(bool, false)));
    QVERIFY(!tool->isEnabled());
    QVERIFY(method.invoke(widget, Qt::DirectConnection, Q_ARG(bool, true)));
    QVERIFY(tool->isEnabled());
}

void tst_KpEditorBars::trashcanReactsToBackspace()
{
    KpLayoutWidget* widget = editor();
    QPushButton* trashcan = nullptr;
    for (QPushButton* b : widget->myToolsWidget->findChildren<QPushButton*>())
        if (b->toolTip() == QLatin1String("Remove"))
            trashcan = b;
    QVERIFY(trashcan);
    QCOMPARE(trashcan->shortcut(), QKeySequence(Qt::Key_Backspace));
    // The tool runs the editor widget's deletion (no product: nothing happens).
    trashcan->click();
}

void tst_KpEditorBars::buttonTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("config");   // extra configuration elements
    QTest::addColumn<QString>("shown");    // describe() of the widget
    QTest::addColumn<QString>("icon");     // the host's icon or object name, "" for none

    QTest::newRow("empty name") << "" << "" << "-" << "";
    QTest::newRow("unknown name") << "coffee" << "" << "-" << "";
    QTest::newRow("names are case-sensitive") << "Undo" << "" << "-" << "";
    QTest::newRow("save") << "save" << "" << "Save" << "save";
    QTest::newRow("dismiss") << "cancelplugin" << "" << "Dismiss" << "cancelplugin";
    QTest::newRow("move forward icon without ending") << "move_page_forward" << "" << "-" << "";
    QTest::newRow("filter with resource adds") << "filter" << "" << "Filter" << "filter_icon";
    QTest::newRow("filter without resource adds")
        << "filter" << "<resource_adds_in_toolbar>false</resource_adds_in_toolbar>" << "-"
        << "";
    QTest::newRow("font tools without text boxes") << "font_color" << "" << "Font color"
                                                   << "font_color_icon";
    QTest::newRow("font tools with text boxes")
        << "font_color" << "<use_textbox>true</use_textbox>" << "-" << "";
    QTest::newRow("edit switched off") << "image_edit" << "<edit_button>off</edit_button>" << "-"
                                       << "";
    QTest::newRow("properties in debug mode") << "item_properties" << "<debug>true</debug>"
                                              << "Properties" << "item_properties_icon";
    QTest::newRow("properties switched on")
        << "item_properties" << "<item_properties_button>on</item_properties_button>"
        << "Properties" << "item_properties_icon";
    QTest::newRow("no touch devices") << "touch_mode" << "" << "-" << "";
}

void tst_KpEditorBars::buttonTable()
{
    QFETCH(QString, name);
    QFETCH(QString, config);
    QFETCH(QString, shown);
    QFETCH(QString, icon);
    if (!config.isEmpty()) {
        QString text = QString::fromUtf8(
            KpEditorTestSupport::readFile(myEnv->tree.resources("config/default.xml")));
        const QString tag = config.mid(1, config.indexOf('>') - 1);
        const QRegularExpression shipped(QStringLiteral("<%1>[^<]*</%1>").arg(tag));
        if (text.contains(shipped))
            text.replace(shipped, config);
        else
            text.replace("</applicationConfig>", config + "</applicationConfig>");
        QVERIFY(myEnv->tree.writeResource("config/default.xml", text.toUtf8()));
        KpPluginConfig::reset();
    }
    editor();
    myEnv->host.log.clear();
    std::unique_ptr<QWidget> widget(KpProductPluginFactory::instance()->createButton(name, nullptr));
    QVERIFY(widget);
    QVERIFY(!widget->parent());
    QCOMPARE(describe(widget.get()), shown);
    if (icon.isEmpty()) {
        QVERIFY(myEnv->host.log.isEmpty());
    } else {
        QCOMPARE(myEnv->host.log.size(), 1);
        QVERIFY2(myEnv->host.log.first().contains("|" + icon), qPrintable(myEnv->host.log.first()));
    }
}

void tst_KpEditorBars::descriptionFromFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("bottom");

    QTest::newRow("ill-formed file: defaults")
        << QByteArray("<gui><bottom><element type=\"button\" name=\"save\"></gui>")
        << QStringList{"layout attributes", "-", "stretch 5", "Save", "Preview", "space 10",
                       "Dismiss", "Shopping cart"};
    QTest::newRow("file without the bar: empty bar")
        << QByteArray("<gui><tools/></gui>") << QStringList{};
    QTest::newRow("own bar")
        << QByteArray("<gui><bottom>"
                      "<element type=\"button\" name=\"save\" objectName=\"mySave\"/>"
                      "<element type=\"spacing\" size=\"7\"/>"
                      "<element type=\"stretch\" size=\"x\"/>"
                      "<element type=\"image\" objectName=\"logo\"/>"
                      "<element type=\"sound\"/>"
                      "<unknown><element type=\"button\" name=\"save\"/></unknown>"
                      "<row objectName=\"r\"><element type=\"button\" name=\"back2basket\"/>"
                      "</row>"
                      "<frame objectName=\"f\"><element type=\"button\" name=\"nothing\"/>"
                      "</frame>"
                      "</bottom></gui>")
        << QStringList{"Save", "space 7", "space 0", "-", "layout r", "QFrame"};
}

void tst_KpEditorBars::descriptionFromFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, bottom);
    writeLayout(file);
    QWidget* bar = editor()->myBottomButtons;
    QVERIFY(bar);
    QCOMPARE(describeBox(bar->layout()), bottom);
    if (QTest::currentDataTag() == QByteArray("own bar")) {
        QCOMPARE(bar->findChild<QPushButton*>("mySave")->text(), QStringLiteral("Save"));
        QVERIFY(bar->findChild<QWidget*>("logo"));
        auto* row = bar->findChild<QHBoxLayout*>("r");
        QVERIFY(row);
        QCOMPARE(describeBox(row), QStringList{"Shopping cart"});
        auto* frame = bar->findChild<QFrame*>("f");
        QCOMPARE(frame->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(describe(widgetAt(frame->layout(), 0)), QStringLiteral("-"));
        // The file has no tool bar: that bar stays empty.
        QVERIFY(editor()->myToolsWidget->findChildren<QPushButton*>().isEmpty());
    }
}

void tst_KpEditorBars::gridColumns_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("columns");
    QTest::newRow("missing") << QString() << 2;
    QTest::newRow("not a number") << "x" << 2;
    QTest::newRow("zero") << "0" << 2;
    QTest::newRow("three") << "3" << 3;
}

void tst_KpEditorBars::gridColumns()
{
    QFETCH(QString, size);
    QFETCH(int, columns);
    const QString sizeAttribute =
        size.isNull() ? QString() : QStringLiteral(" size=\"%1\"").arg(size);
    writeLayout(QStringLiteral("<gui><tools><grid objectName=\"g\"%1>"
                               "<element type=\"button\" name=\"undo\"/>"
                               "<element type=\"button\" name=\"unknown\"/>"
                               "<element type=\"button\" name=\"redo\"/>"
                               "<element type=\"stretch\" size=\"3\"/>"
                               "<row><element type=\"button\" name=\"save\"/></row>"
                               "<element type=\"button\" name=\"trashcan\"/>"
                               "</grid></tools></gui>")
                    .arg(sizeAttribute)
                    .toUtf8());
    KpLayoutWidget* widget = editor();
    auto* grid = dynamic_cast<KpGridLayout*>(widget->myToolsWidget->findChild<QFrame*>("g")->layout());
    QVERIFY(grid);
    QCOMPARE(grid->columns(), columns);
    QCOMPARE(grid->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(grid->horizontalSpacing(), 5);
    // The unknown name keeps its cell; stretches and rows have no place in a grid.
    const QStringList cells{"Undo", "-", "Redo", "Remove"};
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(describe(grid->itemAtPosition(i / columns, i % columns)->widget()), cells.at(i));
    QCOMPARE(grid->count(), 4);
    QWidget* undo = grid->itemAtPosition(0, 0)->widget();
    QCOMPARE(widget->myToolsWidget->maximumWidth(),
             columns * (undo->sizeHint().width() + 5) + 5);
}

void tst_KpEditorBars::drawerInBar()
{
    writeLayout("<gui><tools>"
                "<drawer objectName=\"d\" size=\"3\" title=\"More\">"
                "<element type=\"button\" name=\"undo\"/>"
                "<element type=\"button\" name=\"redo\"/>"
                "</drawer></tools></gui>");
    KpLayoutWidget* widget = editor();
    auto* drawer = widget->myToolsWidget->findChild<KpDrawer*>();
    QVERIFY(drawer);
    QCOMPARE(drawer->parentWidget(), widget->myToolsWidget);
    QVERIFY(!drawer->isOpen());
    QCOMPARE(drawer->content()->objectName(), QStringLiteral("d"));
    auto* grid = dynamic_cast<KpGridLayout*>(drawer->content()->layout());
    QVERIFY(grid);
    QCOMPARE(grid->columns(), 3);
    QCOMPARE(grid->contentsMargins(), QMargins());
    QCOMPARE(describe(grid->itemAtPosition(0, 1)->widget()), QStringLiteral("Redo"));
    // A drawer leaves the bar's width alone.
    QCOMPARE(widget->myToolsWidget->maximumWidth(), QWIDGETSIZE_MAX);
}

// Every icon the editor's tools and drawers ask the host for is shipped with the editor: without
// it the host shows the tooltip as a caption, cut off in the narrow tool bar.
void tst_KpEditorBars::shippedIconsOfTheTools()
{
    editor();
    const QStringList names = {
        "prevpage", "nextpage", "rolldice2", "cancelplugin", "back2basket", "preview", "save",
        "undo", "redo", "to_back", "to_front", "layer_back", "layer_front", "turnleft",
        "turnright", "fit_img_to_frame", "fit_img_in_frame", "addframe_image", "addframe_text",
        "font_select", "font_color", "image_edit", "image_optimize", "item_properties",
        "backgroundcolor", "frame", "filter", "pagenumbering", "rolldice", "move_page_forward",
        "move_page_backward", "trashcan", "trashcan_dialog", "cal_category"};
    for (const QString& name : names)
        delete KpProductPluginFactory::instance()->createButton(name, nullptr);
    delete new KpDrawer(new QWidget, QStringLiteral("More"));

    QSet<QString> icons;
    const QString tool = QStringLiteral("createToolWithEnabler|");
    for (const QString& call : std::as_const(myEnv->host.log))
        if (call.startsWith(tool))
            icons << call.mid(tool.size()).section(QLatin1Char('|'), 0, 0);
    QVERIFY2(icons.size() >= 20, qPrintable(QStringList(icons.values()).join(' ')));
    const QString folder = QStringLiteral(KP_SOURCE_DIR "/editor/bundle/Kpfun/Resources/icons/");
    QStringList missing;
    for (const QString& icon : std::as_const(icons)) {
        const QImage picture(folder + icon + QStringLiteral(".png"));
        if (picture.isNull() || picture.width() > 48 || picture.height() > 48)
            missing << icon;
    }
    missing.sort();
    QCOMPARE(missing, QStringList());
}

QTEST_MAIN(tst_KpEditorBars)
#include "tst_KpEditorBars.moc"
