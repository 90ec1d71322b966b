// The editor's three button bars (tool bar, navigation bar, bottom bar), built by the factory
// from the GUI layout description "config/layout.xml" or from the built-in defaults.
//
// Every button name of the description is looked up in one fixed table (createButton): the
// table alone decides the icon, the tooltip, the editor-widget slot a button triggers and the
// signal that enables it. Text read from the file never becomes a slot or signal name.

#include "KpProductPluginFactory.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtGui/QKeySequence>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtXml/QDomDocument>

#include "KpChromeSupport.h"
#include "KpDrawer.h"
#include "KpFlowLayout.h"
#include "KpFunLayoutWidget.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpTouchEvent.h"
#include "KpZoomSlider.h"

namespace fun_040904 {

namespace {

// Here the bar is the root element itself, whereas a layout file holds its bars as children of its
// root; addContentFromLayout picks the node differently for the two cases. The text must stay
// well-formed XML, since a parse failure leaves the bar without content.
const char* const kDefaultBottom =
    "<bottom>"
    "<element type=\"button\" name=\"attributes\"/>"
    "<element type=\"stretch\" size=\"5\"/>"
    "<element type=\"button\" name=\"save\"/>"
    "<element type=\"button\" name=\"preview\"/>"
    "<element type=\"spacing\" size=\"10\"/>"
    "<element type=\"button\" name=\"cancelplugin\"/>"
    "<element type=\"button\" name=\"back2basket\"/>"
    "</bottom>";

// The two equal stretches divide the spare width evenly, which keeps the dice button midway
// between the page buttons. If there are no dice templates, createButton still returns a blank
// widget for that place, so the stretches and the page buttons stay where they are.
const char* const kDefaultNavigation =
    "<navigation>"
    "<element type=\"spacing\" size=\"10\"/>"
    "<element type=\"button\" name=\"prevpage\"/>"
    "<element type=\"stretch\" size=\"5\"/>"
    "<element type=\"button\" name=\"rolldice2\"/>"
    "<element type=\"stretch\" size=\"5\"/>"
    "<element type=\"button\" name=\"nextpage\"/>"
    "<element type=\"spacing\" size=\"10\"/>"
    "</navigation>";

// Builds the tool bar's description from a list of names, so that a new grid button needs one more
// entry here and a branch in createButton. Some names of that table, such as "filter",
// "page_selection" and "touch_mode", appear in none of the defaults and show up only when a layout
// file asks for them.
QString defaultTools()
{
    // The order here is the order in which the buttons are added to the grid. Names whose feature
    // is switched off may stay in the list, because createButton answers them with a blank widget.
    static const char* const gridButtons[] = {
        "undo", "redo", "to_front", "to_back", "layer_front", "layer_back", "turnleft",
        "turnright", "fit_img_to_frame", "fit_img_in_frame", "addframe_image", "addframe_text",
        "font_select", "font_color", "image_edit", "image_optimize", "item_properties",
        "rolldice", "backgroundcolor", "frame", "cal_category", "pagenumbering",
        "move_page_forward", "move_page_backward", "trashcan", "trashcan_dialog"};
    QString text = QStringLiteral("<tools><grid size=\"2\" objectName=\"toolButtonsWidget\">");
    // The names go into the XML unescaped, so an entry must not contain quotes, ampersands or
    // angle brackets.
    for (const char* name : gridButtons)
        text += QStringLiteral("<element type=\"button\" name=\"%1\"/>").arg(QLatin1String(name));
    // The large stretch takes the spare height of the column and so pushes the zoom control to the
    // bottom of the bar.
    text += QStringLiteral("</grid>"
                           "<element type=\"button\" name=\"cal_category\"/>"
                           "<element type=\"button\" name=\"pagesize\"/>"
                           "<element type=\"stretch\" size=\"5000\"/>"
                           "<element type=\"button\" name=\"zoom\"/>"
                           "</tools>");
    return text;
}

// A decimal integer attribute; an unreadable value counts as 0.
int sizeOf(const QDomElement& element)
{
    bool ok = false;
    const int value = element.attribute(QStringLiteral("size")).trimmed().toInt(&ok);
    // A negative number is passed on as it is; only columnsOf turns it away. For example " 10 "
    // gives 10, while "10px" or a missing attribute gives 0.
    return ok ? value : 0;
}

// Columns of a grid or drawer: a missing, unreadable or non-positive size means 2.
int columnsOf(const QDomElement& element)
{
    const int size = sizeOf(element);
    // So "3" gives 3 columns, while "0", "-1" and "wide" all give 2. The result is at least 1,
    // which the grid and the width computed from it in createButtons rely on.
    return size > 0 ? size : 2;
}

// Places a widget in the enclosing layout: a cell of a grid, or the next place of a box or
// of a wrapping row.
bool place(QLayout* layout, QWidget* widget)
{
    // Each kind of layout has its own way of adding a widget, hence the tests one after the other.
    // A new kind of layout needs a branch here, or createButtons will delete whatever it builds
    // for it.
    if (auto* grid = dynamic_cast<KpGridLayout*>(layout)) {
        grid->add(widget);
        return true;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        box->addWidget(widget);
        return true;
    }
    if (auto* flow = dynamic_cast<KpFlowLayout*>(layout)) {
        flow->addWidget(widget);
        return true;
    }
    // The widget was not taken over, so it still belongs to the caller, who has to delete it.
    return false;
}

} // namespace

// The names are matched exactly and are the same ones used as element names in the layout file. An
// unknown name gives a null string, from which addContentFromLayout gets no element, so that bar
// stays empty.
QString KpProductPluginFactory::defaultBarDescription(const QString& barName)
{
    if (barName == QLatin1String("bottom"))
        return QLatin1String(kDefaultBottom);
    if (barName == QLatin1String("tools"))
        return defaultTools();
    if (barName == QLatin1String("navigation"))
        return QLatin1String(kDefaultNavigation);
    return QString();
}

// ---- the button table --------------------------------------------------------------------------

QWidget* KpProductPluginFactory::createRollDiceForAllPagesButton(const QString& iconName)
{
    // Serves both "rolldice" and "rolldice2", which differ only in their icon. The result is never
    // null: without a host, or when the host makes no tool, a blank widget stands in, so
    // createButton can return it directly.
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    KpLayoutWidget* widget = layoutWidget();
    if (!h)
        return new QWidget();
    const QString tip = KpProductPluginFacade::translate(
        tr("Rearrange all items randomly"), tr("@Zufällige neue Positionen erwürfeln"));
    // No enabling signal is passed, because this button is governed by visibility instead, through
    // the styleSet connection below.
    QPushButton* tool =
        h->createToolWithEnabler(iconName, tip, widget,
                                 KpChrome::editorSlot(widget, SLOT(rollDiceForAllPages())),
                                 nullptr, nullptr, nullptr);
    if (!tool)
        return new QWidget();
    // The argument of styleSet decides whether the button is shown. Nothing is set at this point,
    // so the button keeps its initial visibility until the signal is first emitted.
    if (widget)
        connect(widget, &KpLayoutWidget::styleSet, tool, &QWidget::setVisible);
    return tool;
}

// Returns a widget for every name, never null. Real buttons are returned for the caller to place.
// Selector names such as "attributes" or "pagesize" instead insert their controls straight into
// bar and return a blank widget, so they yield nothing where bar is null, as in a grid. Unknown
// names and switched-off features also end as a blank widget.
QWidget* KpProductPluginFactory::createButton(const QString& name, QBoxLayout* bar)
{
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    KpLayoutWidget* widget = layoutWidget();
    KpPluginConfig* config = KpPluginConfig::instance();
    const auto text = [](const char* english, const char* german) {
        return KpProductPluginFacade::translate(tr(english), tr(german));
    };
    // A tool of the host: icon, tooltip, the editor widget's slot and enabling signal.
    const auto tool = [&](const char* icon, const char* english, const char* german,
                          const char* slot, const char* signal) -> QWidget* {
        // Without a host there is no tool to build; the null ends up as a blank widget at the end
        // of createButton.
        if (!h)
            return nullptr;
        // The enabling sender and its signal go in as a pair: either both are set or both are
        // null. With no editor widget, or for an entry that passes nullptr as its signal, nothing
        // is handed over that would switch the tool on and off.
        return h->createToolWithEnabler(QLatin1String(icon), text(english, german), widget,
                                        KpChrome::editorSlot(widget, slot),
                                        signal && widget ? widget : nullptr,
                                        signal && widget ? signal : nullptr, nullptr);
    };
    // A push button of the host whose click runs the editor widget's slot.
    const auto hostButton = [&](const char* objectName, const char* english, const char* german,
                                const char* slot) -> QPushButton* {
        if (!h)
            return nullptr;
        QPushButton* button = h->createButton(text(english, german), nullptr, objectName, false);
        // A null slot means that the click is not wired here. The page buttons use this, because
        // they are handed to the editor widget instead.
        if (button && slot)
            KpChrome::connectToEditor(button, SIGNAL(clicked()), widget, slot);
        return button;
    };

    // Stays null when the name is unknown, its feature is off, the host is missing or a selector
    // has inserted its own controls. All of these meet in the last line of the method.
    QWidget* made = nullptr;
    if (name == QLatin1String("prevpage")) {
        QPushButton* button = hostButton("prevpage", "<", "@<", nullptr);
        // The editor widget receives the button itself instead of a click connection, so what the
        // button does is up to the widget. The same holds for "nextpage".
        if (button && widget)
            widget->setButtonTurnBack(button);
        made = button;
    } else if (name == QLatin1String("nextpage")) {
        QPushButton* button = hostButton("nextpage", ">", "@>", nullptr);
        if (button && widget)
            widget->setButtonTurnForward(button);
        made = button;
    } else if (name == QLatin1String("rolldice2")) {
        // Returned directly, since the helper already replaces a missing tool with a blank widget.
        if (hasDiceTemplates())
            return createRollDiceForAllPagesButton(QStringLiteral("rolldice2_icon"));
    } else if (name == QLatin1String("attributes")) {
        // Needs a box layout to insert into. createButtons passes the box being filled, or a fresh
        // row when the bar wraps, but null inside a grid, where this name therefore adds nothing
        // but the blank widget.
        if (bar)
            insertPopupGUI(bar, widget);
    } else if (name == QLatin1String("page_selection")) {
        if (bar)
            insertPagesGUI(bar, widget);
    } else if (name == QLatin1String("mode_selection")) {
        if (bar)
            insertModeGUI(bar, widget);
    } else if (name == QLatin1String("orientation_selection")) {
        if (bar)
            insertOrientationGUI(bar, widget);
    } else if (name == QLatin1String("pagesize")) {
        if (bar)
            insertPageSizeGUI(bar, widget);
    } else if (name == QLatin1String("cancelplugin")) {
        made = hostButton("cancelplugin", "Dismiss", "@Verwerfen", SLOT(cancelEdit()));
    } else if (name == QLatin1String("back2basket")) {
        made = hostButton("back2basket", "Shopping cart", "@Zum Warenkorb", SLOT(endEdit()));
    } else if (name == QLatin1String("preview")) {
        if (hasPreview())
            made = hostButton("preview", "Preview", "@Vorschau", SLOT(previewProduct()));
    } else if (name == QLatin1String("save")) {
        made = hostButton("save", "Save", "@Speichern", SLOT(saveProduct()));
    } else if (name == QLatin1String("undo")) {
        // A typical entry: a click runs undo(), and the bool carried by canUndoChanged switches
        // the button on or off. The entries below follow this pattern, some of them behind a
        // feature test.
        made = tool("undo_icon", "Undo", "@Widerrufen", SLOT(undo()),
                    SIGNAL(canUndoChanged(bool)));
    } else if (name == QLatin1String("redo")) {
        made = tool("redo_icon", "Redo", "@Wiederholen", SLOT(redo()),
                    SIGNAL(canRedoChanged(bool)));
    } else if (name == QLatin1String("to_back")) {
        if (hasZOrdering())
            made = tool("to_back_icon", "Last picture", "@ganz nach Hinten", SLOT(itemToBack()),
                        SIGNAL(itemSelected(bool)));
    } else if (name == QLatin1String("to_front")) {
        if (hasZOrdering())
            made = tool("to_front_icon", "Top picture", "@ganz nach Vorn", SLOT(itemToFront()),
                        SIGNAL(itemSelected(bool)));
    } else if (name == QLatin1String("layer_back")) {
        if (hasZOrdering())
            made = tool("layer_back_icon", "One layer back", "@Ebene nach Hinten",
                        SLOT(itemToNeighborBack()), SIGNAL(itemSelected(bool)));
    } else if (name == QLatin1String("layer_front")) {
        if (hasZOrdering())
            made = tool("layer_front_icon", "One layer up", "@Ebene nach Vorn",
                        SLOT(itemToNeighborFront()), SIGNAL(itemSelected(bool)));
    } else if (name == QLatin1String("turnleft")) {
        made = tool("turnleft_icon", "Turn left", "@Links drehen", SLOT(turnCounterClockwise()),
                    SIGNAL(canPressTurnButtons(bool)));
    } else if (name == QLatin1String("turnright")) {
        made = tool("turnright_icon", "Turn right", "@Rechts drehen", SLOT(turnClockwise()),
                    SIGNAL(canPressTurnButtons(bool)));
    } else if (name == QLatin1String("fit_img_to_frame")) {
        made = tool("fit_img_to_frame_icon", "Adept", "@Anpassen", SLOT(fitToFrame()),
                    SIGNAL(imageSelected(bool)));
    } else if (name == QLatin1String("fit_img_in_frame")) {
        made = tool("fit_img_in_frame_icon", "Fit in", "@Einpassen", SLOT(fitInFrame()),
                    SIGNAL(imageSelected(bool)));
    } else if (name == QLatin1String("addframe_image")) {
        if (hasAddFrame())
            made = tool("addframe_image_icon", "New image frame", "@Neue Bildbox",
                        SLOT(addImageFrame()), SIGNAL(pageGroupLayoutIsEditable(bool)));
    } else if (name == QLatin1String("addframe_text")) {
        if (hasAddText())
            made = tool("addframe_text_icon", "New text", "@Neuer Text", SLOT(addTextFrame()),
                        SIGNAL(pageGroupLayoutIsEditable(bool)));
    } else if (name == QLatin1String("font_select")) {
        // Font and font color are offered here only when the configuration does not use the text
        // box.
        if (!config->useTextBox())
            made = tool("font_select_icon", "Font", "@Schrift", SLOT(editSelectedTextItem()),
                        SIGNAL(textItemSelected(bool)));
    } else if (name == QLatin1String("font_color")) {
        if (!config->useTextBox())
            made = tool("font_color_icon", "Font color", "@Schriftfarbe",
                        SLOT(setSelectedTextItemColor()), SIGNAL(textItemSelected(bool)));
    } else if (name == QLatin1String("image_edit")) {
        if (config->editButton())
            made = tool("image_edit_icon", "Edit", "@Bearbeiten", SLOT(editSelectedImageItem()),
                        SIGNAL(editableItemSelected(bool)));
    } else if (name == QLatin1String("image_optimize")) {
        // Needs both flags: with editButton off, optimizeButton alone does not bring the button
        // up.
        if (config->editButton() && config->optimizeButton())
            made = tool("image_optimize_icon", "optimize", "@Optimieren",
                        SLOT(optimizeSelectedImageItem()), SIGNAL(imageSelected(bool)));
    } else if (name == QLatin1String("item_properties")) {
        // There is no enabling signal, so the selection does not switch this button on or off; the
        // slot runs whether or not an item is selected.
        if (config->itemPropertiesButton())
            made = tool("item_properties_icon", "Properties", "@Eigenschaften",
                        SLOT(editSelectedItemProperties()), nullptr);
    } else if (name == QLatin1String("backgroundcolor")) {
        if (config->hasResourceAddsInToolBar())
            made = tool("backgroundcolor_icon", "Background color", "@Hintergrundfarbe",
                        SLOT(selectBackgroundColor()), nullptr);
    } else if (name == QLatin1String("frame")) {
        if (config->hasResourceAddsInToolBar())
            made = tool("frame_icon", "Frame", "@Rahmen", SLOT(frameSelectedItem()),
                        SIGNAL(frameItemSelected(bool)));
    } else if (name == QLatin1String("filter")) {
        if (config->hasResourceAddsInToolBar())
            made = tool("filter_icon", "Filter", "@Filter", SLOT(filterSelectedItem()),
                        SIGNAL(canApplyFullFilter(bool)));
    } else if (name == QLatin1String("pagenumbering")) {
        if (hasPageNumbering())
            made = tool("pagenumbering_icon", "Page numbers", "@Seitenzahlen",
                        SLOT(editPageNumbering()), nullptr);
    } else if (name == QLatin1String("rolldice")) {
        if (hasDiceTemplates())
            return createRollDiceForAllPagesButton(QStringLiteral("rolldice_icon"));
    } else if (name == QLatin1String("move_page_forward")) {
        if (hasMovePage())
            made = tool("move_page_forward", "Move page forward", "@Seite nach vorne verschieben",
                        SLOT(movePageForward()), SIGNAL(canMoveForward(bool)));
    } else if (name == QLatin1String("move_page_backward")) {
        if (hasMovePage())
            made = tool("move_page_backward", "Move page backwards",
                        "@Seite nach hinten verschieben", SLOT(movePageBackward()),
                        SIGNAL(canMoveBackward(bool)));
    } else if (name == QLatin1String("trashcan")) {
        made = tool("trashcan_icon", "Remove", "@Entfernen", SLOT(deleteSelectedItem()),
                    SIGNAL(deletableItemSelected(bool)));
        // The cast gives null for a null pointer as well as for a widget that is no button, so a
        // missing host needs no test of its own.
        if (auto* button = qobject_cast<QAbstractButton*>(made))
            button->setShortcut(QKeySequence(Qt::Key_Backspace));
    } else if (name == QLatin1String("trashcan_dialog")) {
        made = tool("trashcan_dialog_icon", "Remove all ...", "@Alle entfernen ...",
                    SLOT(deleteMenu()), nullptr);
    } else if (name == QLatin1String("cal_category")) {
        if (hasCalenderItems())
            made = tool("cal_category_icon", "Events", "@Termine", SLOT(editCalData()), nullptr);
    } else if (name == QLatin1String("zoom")) {
        // Labelled, so that it is not taken for another slider near it (the canvas's size).
        auto* control = new QWidget();
        control->setObjectName(QStringLiteral("zoomControl"));
        auto* row = new QHBoxLayout(control);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(text("Zoom:", "@Zoom:"), control);
        label->setObjectName(QStringLiteral("zoomLabel"));
        auto* slider = new KpZoomSlider(control);
        slider->setOrientation(Qt::Horizontal);
        slider->setToolTip(text("Zoom of the view", "@Vergrößerung der Ansicht"));
        label->setBuddy(slider);
        row->addWidget(label);
        // Stretch 1 against the label's 0 gives all spare width to the slider.
        row->addWidget(slider, 1);
        // Without an editor widget the slider is still shown but drives nothing.
        if (widget) {
            // The widget has one field for its slider, so a description should name "zoom" only
            // once: a second one would take over the field.
            widget->myZoomSlider = slider;
            connect(slider, &QAbstractSlider::valueChanged, widget, &KpLayoutWidget::setZoom);
        }
        made = control;
    } else if (name == QLatin1String("touch_mode")) {
        // Without a touch device the name yields a blank widget, so one layout file can serve both
        // kinds of machine.
        if (KpTouchHandler::hasTouchDevices())
            made = hostButton("touch_mode", "Touch Mode", "@Touch Betrieb", SLOT(setTouchMode()));
    }
    // createButtons uses the result without a null test, so this fallback must stay.
    return made ? made : new QWidget();
}

// ---- building a bar from its description ---------------------------------------------------------

QLayout* KpProductPluginFactory::createButtons(QWidget* parent, const QDomElement& node,
                                               QLayout* layout)
{
    if (!layout) {
        auto* box = new QHBoxLayout();
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        layout = box;
    }
    // Without a parent the layout is returned unfilled.
    if (!parent)
        return layout;
    // These tell which kind of layout is being filled. In a grid there is neither a box nor a
    // wrapping row, so rows, columns, spacings and stretches have no effect there, and only
    // widgets are added.
    auto* box = qobject_cast<QBoxLayout*>(layout);
    auto* flow = dynamic_cast<KpFlowLayout*>(layout);
    const bool inGrid = dynamic_cast<KpGridLayout*>(layout) != nullptr;
    for (QDomElement child = node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const QString objectName = child.attribute(QStringLiteral("objectName"));
        if (tag == QLatin1String("row") || tag == QLatin1String("column")) {
            // Skips the row or column together with all its children.
            if (!box && !flow)
                continue;
            // The casts give both branches of the conditional one common type, which it needs to
            // compile.
            QBoxLayout* inner = tag == QLatin1String("row")
                                    ? static_cast<QBoxLayout*>(new QHBoxLayout())
                                    : static_cast<QBoxLayout*>(new QVBoxLayout());
            inner->setObjectName(objectName);
            // The parent is passed on unchanged because a row or column is only a layout, not a
            // widget. A grid inside it therefore limits the width of the surrounding widget.
            createButtons(parent, child, inner);
            if (box)
                box->addLayout(inner, 0);
            else
                flow->addLayout(inner);
        } else if (tag == QLatin1String("frame")) {
            auto* frame = new QFrame();
            frame->setObjectName(objectName);
            auto* column = new QVBoxLayout(frame);
            column->setContentsMargins(5, 5, 5, 5);
            column->setSpacing(0);
            // The frame is now the parent, so a grid inside it limits the width of the frame and
            // not of the whole bar.
            createButtons(frame, child, column);
            if (!place(layout, frame))
                delete frame;
        } else if (tag == QLatin1String("grid") || tag == QLatin1String("drawer")) {
            const bool drawer = tag == QLatin1String("drawer");
            const int columns = columnsOf(child);
            auto* frame = new QFrame();
            frame->setObjectName(objectName);
            auto* grid = new KpGridLayout(columns);
            grid->setHorizontalSpacing(5);
            grid->setVerticalSpacing(5);
            // The 5 pixel margin of a plain grid is part of the maximum width computed below, as
            // is the spacing of 5, so these numbers must change together.
            const int margin = drawer ? 0 : 5;
            grid->setContentsMargins(margin, margin, margin, margin);
            frame->setLayout(grid);
            createButtons(frame, child, grid);
            QWidget* made = frame;
            // The drawer wraps the finished frame, and from here on it is the drawer that is
            // placed in its stead.
            if (drawer)
                made = new KpDrawer(frame, child.attribute(QStringLiteral("title")));
            if (!place(layout, made)) {
                delete made;
                continue;
            }
            // Room for the columns, the gaps of 5 between them and the margin of 5 on both sides.
            // With 2 columns and a first width of 40 this is 2 * (40 + 5) + 5 = 95, that is 80 for
            // the cells, 5 for the gap and 10 for the margins. It must come after the grid is
            // filled, as it asks the grid for a width. If one parent holds several grids, the last
            // one sets the limit.
            if (!drawer)
                parent->setMaximumWidth(columns * (grid->firstWidth() + 5) + 5);
        } else if (tag == QLatin1String("element")) {
            const QString type = child.attribute(QStringLiteral("type"));
            if (type == QLatin1String("spacing")) {
                // An unreadable size counts as 0 here, so the element then adds no distance.
                if (box && !inGrid)
                    box->addSpacing(sizeOf(child));
                else if (flow)
                    flow->addSpacing(sizeOf(child));
            } else if (type == QLatin1String("stretch")) {
                if (box && !inGrid)
                    box->addStretch(sizeOf(child));
                else if (flow)
                    flow->addStretch(sizeOf(child));
            } else if (type == QLatin1String("button")) {
                const QString name = child.attribute(QStringLiteral("name"));
                // In a wrapping row, the selectors a button name inserts (a label with its
                // box) keep together on one line, named after the button.
                QHBoxLayout* selectors = nullptr;
                if (flow) {
                    selectors = new QHBoxLayout();
                    selectors->setContentsMargins(0, 0, 0, 0);
                    selectors->setObjectName(name);
                }
                // In a wrapping row box is null, so the selectors go into the fresh row made
                // above. Only after this call is it known whether the name has inserted anything.
                QWidget* button = createButton(name, flow ? selectors : box);
                if (selectors) {
                    // An ordinary button leaves the row empty; it is then deleted, so that no
                    // empty item takes part in the wrapping.
                    if (selectors->count() > 0)
                        flow->addLayout(selectors);
                    else
                        delete selectors;
                }
                button->setObjectName(objectName);
                // For a selector name this places the blank widget that createButton returned,
                // right after the inserted controls.
                if (!place(layout, button))
                    delete button;
            } else if (type == QLatin1String("image") || type == QLatin1String("widget")) {
                // An empty widget holds the place and carries the object name, by which other code
                // or a style sheet can find it.
                auto* placeholder = new QWidget();
                placeholder->setObjectName(objectName);
                if (!place(layout, placeholder))
                    delete placeholder;
            }
        }
    }
    return layout;
}

// Fills layout with one bar. The file is taken as a whole or not at all: the defaults serve only
// when there is no host, the file cannot be opened or its XML does not parse.
void KpProductPluginFactory::addContentFromLayout(const QString& barName,
                                                  const QString& defaultText, QWidget* parent,
                                                  QLayout* layout)
{
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    QDomDocument document;
    QDomElement node;
    bool fromFile = false;
    if (h) {
        QFile file(h->resourceDir(QStringLiteral("config/layout.xml")));
        if (file.open(QIODevice::ReadOnly) && document.setContent(&file)) {
            // A file that parses but has no element for this bar gives a null node, and the bar
            // stays empty. That is how a layout file leaves a bar out; the default does not step
            // in.
            node = document.documentElement().firstChildElement(barName);
            fromFile = true;
        }
    }
    if (!fromFile) {
        // Starts from a fresh document, so nothing of a failed parse of the file is left in it.
        document = QDomDocument();
        if (document.setContent(defaultText))
            node = document.documentElement();
    }
    // The returned layout can be ignored, since the callers here pass their own, already set on
    // the bar.
    createButtons(parent, node, layout);
}

// Returns the bar without a parent, so the caller has to put it into a layout or delete it; the
// other two bars are handed out the same way.
QWidget* KpProductPluginFactory::createBottomButtons()
{
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("bottomWidget"));
    configureWidgetColors(bar, QStringLiteral("bottomwidget"));
    // The bar continues on a further line where the editor is narrow (beside the main
    // screen's columns), so that no button is cut; wide, it is one row as before, its items as
    // far apart as a box's.
    auto* row = new KpFlowLayout(bar);
    row->setContentsMargins(5, 5, 5, 5);
    const int gap = bar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, bar);
    // A style that works out its spacing case by case reports a negative value here, and 6 then
    // takes its place. A reported 0 is a real answer and is kept.
    row->setSpacing(gap >= 0 ? gap : 6);
    addContentFromLayout(QStringLiteral("bottom"), defaultBarDescription(QStringLiteral("bottom")),
                         bar, row);
    return bar;
}

// The column runs downwards, so spacings and stretches in the description count as heights here. A
// grid directly in this bar also caps the width of the whole bar, as the bar is its parent.
QWidget* KpProductPluginFactory::createToolsWidget()
{
    auto* bar = new QFrame();
    bar->setObjectName(QStringLiteral("toolWidget"));
    configureWidgetColors(bar, QStringLiteral("toolwidget"));
    auto* column = new QVBoxLayout(bar);
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    addContentFromLayout(QStringLiteral("tools"), defaultBarDescription(QStringLiteral("tools")),
                         bar, column);
    return bar;
}

// Builds the navigation bar: the description uses the name "navigation", while the object name and
// the color key say scroll widget, so a search for one does not find the other. This is a plain
// row that does not wrap, unlike the bottom bar.
QWidget* KpProductPluginFactory::createScrollWidget()
{
    auto* bar = new QFrame();
    configureWidgetColors(bar, QStringLiteral("scrollwidget"));
    bar->setObjectName(QStringLiteral("scrollWidget"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(5, 5, 5, 5);
    addContentFromLayout(QStringLiteral("navigation"),
                         defaultBarDescription(QStringLiteral("navigation")), bar, row);
    return bar;
}

} // namespace fun_040904
