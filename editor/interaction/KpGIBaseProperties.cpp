// What every layout item offers beside its gestures: the properties panel (position and edit
// restrictions, committed at once as undo steps), the context menu with its actions and the
// right click that opens it.

#include "KpGIBase.h"

#include "KpComChangeRestrictions.h"
#include "KpComMove.h"
#include "KpComplexProduct.h"
#include "KpDialogGIProperties.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpMenuGI.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtGui/QDoubleValidator>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("KpGIBase");

// A number as the user typed it: in the user's locale, else in the C form.
bool readNumber(const QString& text, double* value)
{
    // The user's locale comes first: in a German one "1,5" is 1.5 and "1.500" is 1500. A failure
    // also overwrites *value, so callers have to go by the result.
    bool ok = false;
    *value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        *value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// The state a restriction box showed when it was made: only a toggle by the user counts.
const char* const shownState = "kpShownState";

} // namespace

// ---- properties panel ------------------------------------------------------------------------

void KpGIBase::editProperties()
{
    // An existing panel is shown again, not built anew. show returns at once, so the panel stays
    // open beside the editor.
    createPropertiesDialog();
    if (myPropertiesDialog)
        myPropertiesDialog->show();
}

void KpGIBase::createPropertiesDialog()
{
    if (myPropertiesDialog)
        return;
    auto* dialog = new KpDialogGIProperties(*this, QApplication::activeWindow(), Qt::WindowFlags());
    // The member has to be set before the tabs are built: the createPropertiesTab methods find the
    // panel through it and return null without it.
    myPropertiesDialog = dialog;
    const QString description = itemDescription();
    dialog->setWindowTitle(
        tr2("Properties %0", "@Eigenschaften %0").replace(QLatin1String("%0"), description));
    auto* layout = new QVBoxLayout(dialog);
    if (!description.isEmpty())
        layout->addWidget(new QLabel(description, dialog));
    if (QTabWidget* tabs = createPropertiesTabWidget())
        layout->addWidget(tabs);
}

void KpGIBase::destroyPropertiesDialog()
{
    if (!myPropertiesDialog)
        return;
    QDialog* dialog = myPropertiesDialog;
    // The member is cleared before the delete, so a commit or refresh that arrives while the panel
    // goes down finds no panel and returns. Taking the panel from its parent window first ends
    // that window's ownership of it.
    myPropertiesDialog = nullptr;
    dialog->setParent(nullptr);
    delete dialog;
}

// Fills the tab widget that the panel already owns. A page builder that returns null leaves its
// tab out.
QTabWidget* KpGIBase::createPropertiesTabWidget()
{
    // The cast gives null for a missing panel as well as for a dialog of another class, so one
    // test covers both.
    auto* dialog = qobject_cast<KpDialogGIProperties*>(myPropertiesDialog);
    if (!dialog)
        return nullptr;
    QTabWidget* tabs = dialog->tabWidget();
    if (QWidget* location = createPropertiesTabLocation())
        tabs->addTab(location, tr2("Position", "@Position"));
    if (QWidget* restrictions = createPropertiesTabRestrictions())
        tabs->addTab(restrictions, tr2("Restrictions", "@Einschränkungen"));
    return tabs;
}

QWidget* KpGIBase::createPropertiesTabLocation()
{
    auto* dialog = qobject_cast<KpDialogGIProperties*>(myPropertiesDialog);
    if (!dialog)
        return nullptr;
    auto* page = new QWidget(dialog->tabWidget());
    auto* grid = new QGridLayout(page);
    const QPointF position = toGI()->pos();
    const struct
    {
        const char* english;
        const char* german;
        const char* name;
        double value;
    } rows[] = {{"X: ", "@X:", "posX", position.x()}, {"Y: ", "@Y:", "posY", position.y()}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(tr2(r.english, r.german), page), row, 0);
        // updatePropertiesDialog formats the number in the same way and compares the texts; with
        // two different formats an unchanged field would look changed.
        auto* edit = new QLineEdit(QLocale().toString(r.value, 'g', 6), page);
        // With a validator set, QLineEdit sends editingFinished only for acceptable input, so
        // half-typed text such as a lone minus sign does not start a commit.
        edit->setValidator(new QDoubleValidator(edit));
        grid->addWidget(edit, row, 1);
        dialog->registerControl(QLatin1String(r.name), edit);
        QObject::connect(edit, &QLineEdit::editingFinished, dialog,
                         &KpDialogGIProperties::commitData);
        ++row;
    }
    return page;
}

QWidget* KpGIBase::createPropertiesTabRestrictions()
{
    // The tab gets the boxes that can be changed; createPropertiesTabRestrictionsUserMode shows
    // the same three restrictions as plain text.
    return createPropertiesTabRestrictionsDesignMode();
}

QWidget* KpGIBase::createPropertiesTabRestrictionsDesignMode()
{
    auto* dialog = qobject_cast<KpDialogGIProperties*>(myPropertiesDialog);
    if (!dialog)
        return nullptr;
    auto* page = new QWidget(dialog->tabWidget());
    auto* grid = new QGridLayout(page);
    const struct
    {
        const char* english;
        const char* german;
        const char* name;
        bool checked;
        // checked is what the box shows, enabled whether the user may toggle it: an item that
        // cannot be edited at all keeps its "Editable" box greyed out.
        bool enabled;
    } rows[] = {{"Fixed", "@Fest", "fixedOnPageButton", myFixedOnPage != 0, true},
                {"Editable", "@Änderbar", "allowEditButton", allowEdit(), canEdit()},
                {"Deletable", "@Löschbar", "isRemovableButton", isRemovable(), true}};
    int row = 0;
    for (const auto& r : rows) {
        auto* box = new QCheckBox(tr2(r.english, r.german), page);
        box->setChecked(r.checked);
        box->setEnabled(r.enabled);
        // commitPropertiesDialog compares the box with this remembered state to recognise a
        // toggle. State and property are set before the signal is connected, so building the page
        // commits nothing.
        box->setProperty(shownState, r.checked);
        grid->addWidget(box, row++, 0);
        dialog->registerControl(QLatin1String(r.name), box);
        QObject::connect(box, &QCheckBox::toggled, dialog, &KpDialogGIProperties::commitData);
    }
    return page;
}

QWidget* KpGIBase::createPropertiesTabRestrictionsUserMode()
{
    auto* dialog = qobject_cast<KpDialogGIProperties*>(myPropertiesDialog);
    if (!dialog)
        return nullptr;
    auto* page = new QWidget(dialog->tabWidget());
    auto* grid = new QGridLayout(page);
    // These labels are not registered as controls, so a commit finds no boxes to read and a
    // refresh leaves the texts as they were when the page was built.
    grid->addWidget(new QLabel(tr2("Fixed:", "@Fest:"), page), 0, 0);
    grid->addWidget(new QLabel(myFixedOnPage == 0 ? tr2("Movable", "@Bewegbar")
                                                  : tr2("Fixed", "@Fest"),
                               page),
                    0, 1);
    grid->addWidget(new QLabel(tr2("Deletable:", "@Löschbar:"), page), 1, 0);
    grid->addWidget(new QLabel(isRemovable() ? tr2("Deletable", "@Löschbar")
                                             : tr2("Undeletable", "@Nicht Löschbar"),
                               page),
                    1, 1);
    grid->addWidget(new QLabel(tr2("Editable:", "@Änderbar:"), page), 2, 0);
    grid->addWidget(new QLabel(canEdit() ? tr2("Editable", "@Änderbar")
                                         : tr2("Not editable", "@Nicht änderbar"),
                               page),
                    2, 1);
    return page;
}

bool KpGIBase::commitPropertiesDialog()
{
    // Every control of the panel ends up here, whichever was changed, so each part below first
    // finds out whether it has something to commit. The position and the restrictions become
    // separate undo steps.
    auto* dialog = qobject_cast<KpDialogGIProperties*>(myPropertiesDialog);
    if (!dialog)
        return false;
    auto* editX = dialog->control<QLineEdit>(QStringLiteral("posX"));
    auto* editY = dialog->control<QLineEdit>(QStringLiteral("posY"));
    KpComplexProduct* document = product();
    QGraphicsItem* gi = toGI();
    double x = 0.0;
    double y = 0.0;
    // Text that is no number changes nothing (it would move the item to 0).
    const bool readable = editX && editY && readNumber(editX->text(), &x)
                          && readNumber(editY->text(), &y);
    // Committed fields are typed in no longer: from now on they show the item as it is, also
    // after an undo while the field keeps the focus.
    for (QLineEdit* edit : {editX, editY})
        if (edit)
            edit->setModified(false);
    // The push moves the undo index, which refreshes the panel at once. The refresh passes over a
    // focused field that is still marked as modified, so the marks have to be cleared before this
    // line.
    if (readable && QPointF(x, y) != gi->pos() && document)
        document->undoStack()->push(new KpComMove(this, QPointF(x, y), matrixGI()));

    // The restriction boxes: a box the user toggled sets its restriction, undoably.
    KpComChangeRestrictions::Restrictions wanted = KpComChangeRestrictions::of(*this);
    // Tells whether the user toggled the named box, and writes to the target only then. A box that
    // is missing from the panel counts as untouched.
    const auto toggled = [dialog](const char* name, bool* checked) {
        auto* box = dialog->control<QCheckBox>(QLatin1String(name));
        if (!box || box->isChecked() == box->property(shownState).toBool())
            return false;
        *checked = box->isChecked();
        return true;
    };
    bool checked = false;
    if (toggled("fixedOnPageButton", &checked)) {
        // fixedOnPage holds the ID of a page, with 0 for an item that is free to move.
        if (!checked) {
            wanted.fixedOnPage = 0;
        } else if (!myBackground) {
            // The page the item lies on comes first, then the first of its page IDs: an item on no
            // page with the IDs 5 and 6 is fixed on 5. With no ID either the value is 0, so the
            // item stays free.
            const KpPage* page = locatedOnPage();
            wanted.fixedOnPage = page ? page->ID() : (myPageIDs.isEmpty() ? 0 : myPageIDs.first());
        } else if (!myPageIDs.isEmpty()) {
            wanted.fixedOnPage = myPageIDs.first();
        }
    }
    if (toggled("allowEditButton", &checked))
        wanted.allowEdit = checked;
    if (toggled("isRemovableButton", &checked))
        wanted.removable = checked;
    // wanted began as a copy of the present restrictions, so it differs only if a toggle really
    // changed something; otherwise no empty step lands on the undo stack.
    if (wanted != KpComChangeRestrictions::of(*this) && document)
        document->undoStack()->push(new KpComChangeRestrictions(this, wanted));
    for (const char* name : {"fixedOnPageButton", "allowEditButton", "isRemovableButton"})
        if (auto* box = dialog->control<QCheckBox>(QLatin1String(name)))
            box->setProperty(shownState, box->isChecked());
    // The panel ends on the state of the item, not of the controls: a box whose toggle had no
    // effect goes back, and text that was no number gives way to the position.
    updatePropertiesDialog();
    // The result says that both position fields exist, not that anything was changed.
    return editX && editY;
}

void KpGIBase::updatePropertiesDialog()
{
    auto* dialog = qobject_cast<KpDialogGIProperties*>(myPropertiesDialog);
    if (!dialog)
        return;
    const QPointF position = toGI()->pos();
    const QPair<const char*, double> fields[] = {{"posX", position.x()}, {"posY", position.y()}};
    for (const auto& field : fields) {
        auto* edit = dialog->control<QLineEdit>(QLatin1String(field.first));
        // A field the user is typing in keeps its text, or a refresh caused by another change
        // would wipe out the unfinished input.
        if (!edit || (edit->hasFocus() && edit->isModified()))
            continue;
        const QString text = QLocale().toString(field.second, 'g', 6);
        // Setting a text moves the caret to the end and drops the selection, so an unchanged field
        // is left alone.
        if (edit->text() != text) {
            edit->setText(text);
            edit->setModified(false);
        }
    }
    const QPair<const char*, bool> boxes[] = {{"fixedOnPageButton", myFixedOnPage != 0},
                                              {"allowEditButton", allowEdit()},
                                              {"isRemovableButton", isRemovable()}};
    for (const auto& state : boxes) {
        auto* box = dialog->control<QCheckBox>(QLatin1String(state.first));
        if (!box)
            continue;
        // setChecked would send toggled and so start a commit in the middle of the refresh. Box
        // and remembered state change together, so the next commit does not take this for a toggle
        // by the user.
        const QSignalBlocker quiet(box);
        box->setChecked(state.second);
        box->setProperty(shownState, state.second);
    }
}

// ---- context menu ---------------------------------------------------------------------------

KpMenuGI* KpGIBase::newContextMenu()
{
    if (isInTouchMode()) {
        if (KpPluginConfig::instance()->debug())
            return new KpTouchMenuGI(*this, 270, 225);
        return new KpTouchMenuGI(*this, 180, 180);
    }
    return new KpMenuGI(*this);
}

KpMenuGI* KpGIBase::contextMenu()
{
    // Each call makes and fills a new menu and hands it to the caller. The entries depend on the
    // state of the item at this moment.
    KpMenuGI* menu = newContextMenu();
    const int type = toGI()->type();
    const bool editInBoth = type == QGraphicsItem::UserType + 2
                            || type == QGraphicsItem::UserType + 3
                            || type == QGraphicsItem::UserType + 4;
    if (canEdit()) {
        menu->addSeparator();
        // The names given to addAction are those that rightClickAction compares, so a new entry
        // needs a branch there too. addAction may give null, hence the test before the action is
        // used.
        if (QAction* edit = menu->addAction(QStringLiteral("image_edit_icon"),
                                            tr2("Edit", "@Bearbeiten"), editInBoth ? 3 : 1))
            edit->setEnabled(allowEdit());
        menu->addSeparator();
    }
    KpGScene* scene = kpgscene();
    // A background item also gets the actions of its page group; rightClickAction passes names it
    // does not know on to the same group.
    if (myBackground && scene && scene->pageGroup()) {
        scene->pageGroup()->addPageGroupActions(menu);
        menu->addSeparator();
    }
    // An item that must not be removed keeps the entry, greyed out, so the menu has the same
    // layout for both.
    if (QAction* remove =
            menu->addAction(QStringLiteral("trashcan_icon"), tr2("Remove", "@Entfernen"), 3))
        remove->setEnabled(isRemovable());
    menu->addAction(QStringLiteral("trashcan_dialog_icon"),
                    tr2("Remove all ...", "@Alle entfernen ..."), 1);
    // A background item gets no layer or turn entries. For the others a fixed item keeps all four,
    // but disabled.
    if (!myBackground) {
        menu->addSeparator();
        const bool movable = !isFixed();
        const struct
        {
            const char* name;
            const char* english;
            const char* german;
            int menus;
        } entries[] = {
            {"layer_front_icon", "Layer to Front", "@Ebene nach Vorn", 1},
            {"layer_back_icon", "Layer to Back", "@Ebene nach Hinten", 1},
            {"turnleft_icon", "Turn Counterclockwise", "@Links drehen", 1},
            {"turnright_icon", "Turn Clockwise", "@Rechts drehen", 3},
        };
        for (const auto& e : entries)
            if (QAction* action = menu->addAction(QLatin1String(e.name),
                                                  tr2(e.english, e.german), e.menus))
                action->setEnabled(movable);
        menu->addSeparator();
    }
    return menu;
}

bool KpGIBase::rightClickAction(const QString& name)
{
    // Carries out the action of a menu entry by its name. The result is true for every name
    // handled here, whether or not the action changed anything, and false for a name that neither
    // this method nor the page group knows.
    if (name == QLatin1String("trashcan_icon")) {
        removeFromScene();
    } else if (name == QLatin1String("layer_front_icon")) {
        changeZ(true, true);
    } else if (name == QLatin1String("layer_back_icon")) {
        changeZ(true, false);
    } else if (name == QLatin1String("image_edit_icon")) {
        editItem();
    } else if (name == QLatin1String("turnleft_icon")) {
        turn(false);
    } else if (name == QLatin1String("turnright_icon")) {
        turn(true);
    } else if (name == QLatin1String("trashcan_dialog_icon")) {
        // Without a scene or a document there is nothing to remove from, so no menu opens, yet the
        // name still counts as handled.
        if (kpgscene() && product())
            product()->deleteMenu();
    } else {
        KpGScene* scene = kpgscene();
        if (myBackground && scene && scene->pageGroup())
            return scene->pageGroup()->rightClickAction(name);
        return false;
    }
    return true;
}

bool KpGIBase::reactOnRightClick(QGraphicsSceneMouseEvent* event)
{
    // setStateMousePress calls this for a press of the right button. Without a scene no menu can
    // be asked for, and the result is false.
    KpGScene* scene = kpgscene();
    // Things shown only in the editor (page 0) get no menu.
    if (!scene || myPageIDs.contains(0))
        return false;
    return scene->reactOnRightClick(this, event);
}

} // namespace fun_040904
