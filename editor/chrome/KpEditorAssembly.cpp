// The assembly of the editor widget: page view, thumbnail row, navigation bar, tool bar, touch
// tool bar, bottom bar, touch browser switcher and the debug panel; and the small selectors a
// bar description can place (page count, layout mode, orientation, page size).

#include "KpProductPluginFactory.h"

#include <QtCore/QDebug>
#include <QtGui/QTransform>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "KpChromeSupport.h"
#include "KpFunLayoutWidget.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpTouchBrowserWidget.h"

namespace fun_040904 {

namespace {

const KpEditorTexts text("fun_040904::KpProductPluginFactory");

// A push button of the host, child of `parent`, whose click runs the editor widget's slot.
QPushButton* hostButton(QWidget* parent, const char* objectName, const QString& caption,
                        KpLayoutWidget* widget, const char* slot)
{
    // Without a host there is no button, so callers test the result before placing it in a layout.
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    if (!h)
        return nullptr;
    QPushButton* button = h->createButton(caption, parent, objectName, false);
    // A null widget or a missing slot leaves the button visible but without effect.
    if (button)
        KpChrome::connectToEditor(button, SIGNAL(clicked()), widget, slot);
    return button;
}

} // namespace

// Nests the parts from the outside in: the outer column holds the background frame, line, bottom
// bar, touch switcher and debug panel; the frame holds the main column with the thumbnail row
// above the view row. A part whose create function returns null is left out, and the widget's
// pointer to it is then null. Call it once per widget, since Qt refuses a second layout.
void KpProductPluginFactory::configureLayoutWidget(KpLayoutWidget* widget)
{
    if (!widget)
        return;
    KpPluginConfig* config = KpPluginConfig::instance();

    auto* outer = new QVBoxLayout();
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new QFrame();
    background->setObjectName(QStringLiteral("editorBackgroundFrame"));
    auto* backgroundRow = new QHBoxLayout(background);
    backgroundRow->setSpacing(0);
    backgroundRow->setContentsMargins(0, 0, 0, 0);
    auto* mainColumn = new QVBoxLayout();
    mainColumn->setContentsMargins(0, 0, 0, 0);
    backgroundRow->addLayout(mainColumn, 100);

    KpGView* view = createLayoutView();
    widget->myView = view;
    if (view)
        view->setTransform(QTransform());

    const bool thumbs = hasThumbnailPreviews();
    const bool openGL = hasOpenGLView();
    if (thumbs || openGL) {
        auto* thumbRow = new QHBoxLayout();
        thumbRow->setSpacing(0);
        thumbRow->setContentsMargins(0, 0, 0, 0);
        if (thumbs) {
            QWidget* list = createThumbsView();
            // The cast gives null when the thumbnail view is not a QListView. The member is then
            // null although the view itself is still placed in the row.
            widget->myThumbsView = qobject_cast<QListView*>(list);
            if (list)
                thumbRow->addWidget(list);
        }
        if (openGL) {
            if (QWidget* gl = createOpenGLView()) {
                thumbRow->addWidget(gl);
                // The OpenGL view is known here as a plain QWidget, so its slot can only be named
                // as text and is looked up at run time. Each new product of the editor is passed
                // on to it this way.
                connect(widget, SIGNAL(newProduct(KpComplexProduct*)), gl,
                        SLOT(setComplexProduct(KpComplexProduct*)));
            }
        }
        mainColumn->addLayout(thumbRow);
    }

    auto* viewRow = new QHBoxLayout();
    viewRow->setContentsMargins(0, 0, 0, 0);
    auto* viewColumn = new QVBoxLayout();
    viewColumn->setContentsMargins(0, 0, 0, 0);
    if (view)
        viewColumn->addWidget(view, 100);
    if (QWidget* navigation = createScrollWidget())
        viewColumn->addWidget(navigation);
    viewRow->addLayout(viewColumn, 100);

    QWidget* touchTools = createTouchToolsWidget(widget);
    widget->myTouchToolsWidget = touchTools;
    if (touchTools) {
        // Built but hidden at the start, so the touch bar takes no room beside the page view until
        // it is shown.
        touchTools->hide();
        viewRow->addWidget(touchTools);
    }
    QWidget* tools = createToolsWidget();
    widget->myToolsWidget = tools;
    // Decides how far the tool bar reaches. With the value 1 it joins the view row, so the
    // thumbnails run across the full width above both view and tools. With any other value it
    // joins the row of the background frame and stands beside thumbnails and view at full height.
    const bool thumbsOnTop = config->thumbLayout() == 1;
    if (tools && thumbsOnTop)
        viewRow->addWidget(tools);
    // Added after the thumbnail row, which puts the page view below it.
    mainColumn->addLayout(viewRow);
    if (tools && !thumbsOnTop)
        backgroundRow->addWidget(tools);
    outer->addWidget(background);

    if (QWidget* line = createHorizontalLine())
        outer->addWidget(line);
    QWidget* bottom = createBottomButtons();
    widget->myBottomButtons = bottom;
    if (bottom)
        outer->addWidget(bottom);
    QWidget* switcher = createTouchBrowserWidget(widget);
    // As with the thumbnails, the member is null for a widget of another class, while the widget
    // itself is still hidden and placed.
    widget->myTouchBrowserWidget = qobject_cast<KpTouchBrowserWidget*>(switcher);
    if (switcher) {
        switcher->hide();
        outer->addWidget(switcher);
    }
    // The panel with its template and restriction controls exists in debug mode only.
    if (config->debug()) {
        if (QWidget* panel = createCustomerPanel(widget))
            outer->addWidget(panel);
    }
    // Makes the editor widget the parent of the widgets collected in the nested layouts, which had
    // none until now.
    widget->setLayout(outer);
}

// Returns a bar even without a host; it is then empty.
QWidget* KpProductPluginFactory::createTouchToolsWidget(KpLayoutWidget* widget)
{
    auto* bar = new QWidget();
    configureWidgetColors(bar, QStringLiteral("toolwidget"));
    auto* grid = new QGridLayout(bar);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);
    // The empty row 0 takes the spare height and pushes the buttons in rows 1 and 2 to the bottom.
    grid->setRowStretch(0, 1);
    if (QPushButton* cart = hostButton(bar, "back2basket",
                                       text("Shopping cart", "@Zum Warenkorb"), widget,
                                       SLOT(endEdit())))
        grid->addWidget(cart, 1, 0);
    // The German caption has no "@" on purpose: the host shows it as it stands.
    if (QPushButton* mouse = hostButton(bar, "mouse_mode", text("Mouse Mode", "Maus Betrieb"),
                                        widget, SLOT(setMouseMode())))
        grid->addWidget(mouse, 2, 0);
    return bar;
}

QWidget* KpProductPluginFactory::createCustomerPanel(KpLayoutWidget* widget)
{
    auto* panel = new QWidget();
    configureWidgetColors(panel, QStringLiteral("customerpanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(3, 1, 3, 1);
    column->setSpacing(0);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(5);
    buttons->addWidget(new QLabel(text("Customer Panel:", "@Customer Panel:"), panel));
    buttons->addStretch();
    // The buttons name their slots as text, so an editor without one of these operations still
    // gets the panel, with a warning and a button that does nothing.
    if (QPushButton* b = hostButton(panel, "print", text("Print", "@Print"), widget,
                                    SLOT(printProduct())))
        buttons->addWidget(b);
    if (QPushButton* b = hostButton(panel, "saveproducttemplate",
                                    text("Save Product Template", "@Save Product Template"),
                                    widget, SLOT(saveProductTemplate())))
        buttons->addWidget(b);
    if (QPushButton* b = hostButton(panel, "savepagetemplate",
                                    text("Save Page Template", "@Save Page Template"), widget,
                                    SLOT(createTemplateInSpecifiedDir())))
        buttons->addWidget(b);
    column->addLayout(buttons);

    auto* switches = new QHBoxLayout();
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(5);
    switches->addStretch();
    auto* ignore = new QCheckBox(text("Ignore Restrictions", "@Ignore Restrictions"), panel);
    ignore->setChecked(false);
    // Uses clicked and not toggled, so the editor hears of clicks by the user but not of
    // setChecked() calls from code.
    if (widget)
        connect(ignore, &QCheckBox::clicked, widget, &KpLayoutWidget::setIgnoreRestrictions);
    switches->addWidget(ignore);
    column->addLayout(switches);
    return panel;
}

// ---- selectors -----------------------------------------------------------------------------------

void KpProductPluginFactory::insertPagesGUI(QBoxLayout* layout, KpLayoutWidget* widget)
{
    // Adds nothing for a product without a page choice; the widget then receives neither box nor
    // label.
    if (!hasPagesPopup() || !layout || !widget)
        return;
    auto* label = new QLabel(text("Pages:", "@Seiten:"));
    auto* box = new QComboBox();
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(box, 0, Qt::AlignJustify);
    // The box is handed over empty; no page counts are entered here.
    widget->setNumPagesBox(box);
    widget->myNumPagesLabel = label;
}

void KpProductPluginFactory::insertModeGUI(QBoxLayout* layout, KpLayoutWidget* widget)
{
    if (!layout || !widget)
        return;
    KpPluginConfig* config = KpPluginConfig::instance();
    auto* label = new QLabel(text("Layout:", "@Layout:"));
    auto* box = new QComboBox();
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The entries follow the order of layoutModes(), so an index in the box is also the index of
    // the mode in that list.
    const QList<KpPluginConfig::LayoutMode> modes = config->layoutModes();
    for (KpPluginConfig::LayoutMode mode : modes)
        box->addItem(config->layoutModeName(mode));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(box, 0, Qt::AlignJustify);
    widget->myLayoutModeLabel = label;
    // Handed over after filling, so the widget receives a box that already holds its entries.
    widget->setLayoutModeSelector(box);
}

void KpFunPluginFactory::insertOrientationGUI(QBoxLayout* layout, KpLayoutWidget* widget)
{
    // A fixed orientation is a normal case and ends quietly, before the widget's type is checked.
    // A widget of another class, or null, ends with the warning below.
    if (!mayChangeOrientation())
        return;
    auto* fun = qobject_cast<KpFunLayoutWidget*>(widget);
    if (!fun) {
        qWarning("KpFunPluginFactory::insertOrientationGUI --- WARNING Cannot cast layout widget "
                 "to KpFunLayoutWidget. Aborting...");
        return;
    }
    if (!layout)
        return;
    auto* label = new QLabel(text("Direction:", "@Richtung:"));
    auto* box = new QComboBox();
    box->setObjectName(QStringLiteral("orientationBox"));
    // The names are stored in the widget first and read back for the box, so both use the same
    // words. Landscape gets index 0 and portrait index 1.
    fun->setOrientationName(Qt::Horizontal, text("landscape", "@quer"));
    fun->setOrientationName(Qt::Vertical, text("portrait", "@hoch"));
    box->addItem(fun->orientationName(Qt::Horizontal));
    box->addItem(fun->orientationName(Qt::Vertical));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(box, 0, Qt::AlignJustify);
    fun->setOrientationLabel(label);
    fun->setOrientationSelector(box);
}

void KpFunPluginFactory::insertPageSizeGUI(QBoxLayout* layout, KpLayoutWidget* widget)
{
    // Null also fails this cast, so a missing widget gives the same warning as one of another
    // class.
    auto* fun = qobject_cast<KpFunLayoutWidget*>(widget);
    if (!fun) {
        qWarning("KpFunPluginFactory::insertPageSizeGUI --- WARNING Cannot cast layout widget "
                 "to KpFunLayoutWidget. Aborting...");
        return;
    }
    if (!layout)
        return;
    auto* label = new QLabel(text("Size:", "@Größe:"));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("pageSizeSlider"));
    // Stretch 4 to 8 gives the label about one third of the width: of 300 free pixels some 100 go
    // to the label and 200 to the slider, as far as their size limits allow.
    layout->addWidget(label, 4);
    layout->addWidget(slider, 8);
    // The slider's range is not set here, so it is handed over with Qt's default of 0 to 99.
    fun->setPageSizeSlider(slider, label);
}

} // namespace fun_040904
