/*
 * Runs the dialogs for saving, opening and deleting stored carts, and leaves the work on the files
 * to KpOrder and KpAbstractOrder. A save repeats its name prompt until checkOrderName() accepts
 * the name or the customer gives up, then has an open product's editing ended, and only after that
 * writes the cart. Opening asks whether to add or replace when the cart holds pictures, then calls
 * KpOrder::load(). The prompts pass through two replaceable functions. These and the name typed
 * last are function statics, so all controller objects share them.
 */
#include "KpOrderController.h"

#include "KpAbstractOrder.h"
#include "KpConfig.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpOrder.h"
#include "KpPlugin.h"
#include "KpProductPluginMode.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// A function static is built at its first use, so a replacement can be set whatever the order in
// which other statics are built. While it is empty, askText() opens the Qt dialog.
KpOrderController::TextInput& textInput()
{
    static KpOrderController::TextInput input;
    return input;
}

KpOrderController::ItemInput& itemInput()
{
    static KpOrderController::ItemInput input;
    return input;
}

// Kept for the whole process and not in the controller, so a name typed before a failed save is
// offered again even by another controller object.
QString& lastName()
{
    static QString name;
    return name;
}

// A replacement has to set ok itself: save() starts it at false, so one that leaves it alone
// counts as cancelled.
QString askText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                bool* ok)
{
    if (textInput())
        return textInput()(parent, title, label, text, ok);
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

// The first entry is preselected on both ways. The Qt dialog is not editable, so its answer is an
// entry of the list, or empty for an empty list.
QString askItem(QWidget* parent, const QString& title, const QString& label,
                const QStringList& items, bool* ok)
{
    if (itemInput())
        return itemInput()(parent, title, label, items, 0, ok);
    return QInputDialog::getItem(parent, title, label, items, 0, false, ok);
}

void warn(const QString& title, const QString& text)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, title, text, QMessageBox::Ok,
                                   QMessageBox::Ok);
}

QString invalidNameTitle()
{
    return KpTR::TRANSLATE(QObject::tr("The chosen name for the order is invalid."),
                           QObject::tr("@Der gewählte Name für den Auftrag ist ungültig."));
}

} // namespace

// The widget serves as parent of the dialogs and is not handed to QObject, so it does not delete
// the controller. Whoever creates the controller deletes it, and the widget has to live as long as
// the controller is used.
KpOrderController::KpOrderController(QWidget* parent) : QObject(nullptr), parentWidget(parent) {}

void KpOrderController::setTextInput(TextInput input)
{
    textInput() = std::move(input);
}

void KpOrderController::setItemInput(ItemInput input)
{
    itemInput() = std::move(input);
}

void KpOrderController::resetLastName()
{
    lastName().clear();
}

// The main window's pointer is read at each call instead of being stored in the constructor, so a
// controller made before that window does not keep a null parent.
QWidget* KpOrderController::dialogParent() const
{
    return parentWidget ? parentWidget : static_cast<QWidget*>(mainApplicationWindow);
}

// Three tests in turn: a reserved name, a name that makes no file, a name already taken. The first
// two warn and refuse; the third leaves the decision to the customer. The name is taken by
// reference but not changed here.
bool KpOrderController::checkOrderName(QString& name) const
{
    // The current cart's name in any language: a start in that language would take a saved
    // cart of that name for its current cart.
    if (KpAbstractOrder::currentOrderNames().contains(name)) {
        warn(invalidNameTitle(),
             KpTR::TRANSLATE(tr("Please select a different name for the order."),
                             tr("@Bitte wählen Sie einen anderen Namen für den Auftrag.")));
        return false;
    }
    // Compiled at the first call and kept. A name such as "May/June" is refused by this pattern;
    // further limits on a name are those of isValidOrderName().
    static const QRegularExpression forbidden(QStringLiteral("[:\\/]"));
    // The order folder takes one plain file name: no folder separators, no leading dot.
    if (name.contains(forbidden) || !KpAbstractOrder::isValidOrderName(name)) {
        warn(invalidNameTitle(),
             KpTR::TRANSLATE(tr("Invalid characters in order name."),
                             tr("@Ungültige Zeichen im Namen des Auftrags.")));
        return false;
    }
    // The list is owned here from now on; the unique_ptr frees it on whichever return is taken.
    std::unique_ptr<QStringList> orders(KpAbstractOrder::getOrders());
    if (orders->contains(name)) {
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Question,
            KpTR::TRANSLATE(tr("Overwrite Order?"), tr("@Auftrag überschreiben?")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("An order with the name \"%1\" already exists."),
                                tr("@Ein Auftrag mit dem Namen \"%1\" existiert bereits.")),
                name),
            QMessageBox::Cancel, QMessageBox::NoButton);
        QPushButton* overwrite = box.addButton(
            KpTR::TRANSLATE(tr("Overwrite"), tr("@Überschreiben")), QMessageBox::AcceptRole);
        // Enter therefore overwrites, while Escape takes the Cancel button.
        box.setDefaultButton(overwrite);
        box.exec();
        // The clicked button is compared by pointer because an added button has no standard button
        // value that exec() could answer. A box closed without that button counts as a refusal.
        const bool ok = box.clickedButton() && box.clickedButton() == overwrite;
        qDebug() << "Ok: " << ok;
        return ok;
    }
    return true;
}

// Returns true only after KpOrder::save() succeeded. A cancelled prompt, an editing that is still
// open and a failed write all return false.
bool KpOrderController::save()
{
    QString name = lastName();
    // A refused name leads back to the prompt with that name filled in, so it can be corrected
    // instead of typed anew.
    for (;;) {
        bool ok = false;
        const QString typed = askText(
            dialogParent(), KpTR::TRANSLATE(tr("Save order"), tr("@Auftrag speichern")),
            KpTR::TRANSLATE(tr("Please select a name for the order."),
                            tr("@Bitte wählen Sie einen Namen für den Auftrag.")),
            name, &ok);
        // An accepted but empty line ends the save like Cancel does. It is tested before the name
        // is stored, so the name remembered from earlier stays.
        if (!ok || typed.isEmpty())
            return false;
        name = typed;
        // Remembered before the check and before the write, since the messages further down
        // promise that the typed name is offered again.
        lastName() = typed;
        if (checkOrderName(name))
            break;
    }
    // A product open in the editor is saved as it ends its editing, with the editor's own
    // question; keeping it there saves nothing, and the customer is told so. In server mode
    // the editor ends without its question, and a product it made for the core API would go
    // with the dismissed editing: the order is saved only once the editing was ended in the
    // editor itself.
    if (KpProductPluginMode::instance()->editedLine()
        && (KpPLUGIN::KpMessageBox::inDeamonMode() || !KpPlugin::endEdit(true))) {
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("The order was not saved."), tr("@Der Auftrag wurde nicht gespeichert.")),
            KpTR::TRANSLATE(tr("<qt>A product is still open in the product editor, and the order is saved "
                               "only with its editing ended. Please finish or dismiss the editing of the "
                               "product, then save the order again: the name you typed is offered "
                               "again.</qt>"),
                            tr("@<qt>Im Produkteditor ist noch ein Produkt geöffnet, und der Auftrag wird "
                               "erst gespeichert, wenn seine Bearbeitung beendet ist. Bitte schließen Sie "
                               "die Bearbeitung des Produkts ab oder verwerfen Sie die Änderungen, und "
                               "speichern Sie den Auftrag dann erneut: Der eingegebene Name wird wieder "
                               "angeboten.</qt>")),
            QMessageBox::Ok, QMessageBox::Ok);
        // Only the customer's choice of the menu entry leads here: in server mode too the box
        // waits to be read.
        box.setAskedInServerMode(true);
        box.exec();
        return false;
    }
    // The cart is fetched after the editing has ended, so that what is saved includes the result
    // of that editing.
    KpOrder* cart = KpOrder::instance();
    if (!cart->save(name)) {
        // Why, where and what to do: the name typed is offered again at the next try.
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(tr("An error has occured while saving the order."),
                            tr("@Beim Speichern des Auftrags ist ein Fehler aufgetreten.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(
                    tr("<qt>Can´t save order.<br><br>There is not enough free disc space in the "
                       "data folder %1, or the order's file could not be written there. The "
                       "shopping cart is unchanged. Please free some disc space on that drive "
                       "(for example by deleting files you no longer need and emptying the waste "
                       "basket), then save the order again: the name you typed is offered "
                       "again.</qt>"),
                    tr("@<qt>Auftrag kann nicht gespeichert werden.<br><br>Im Datenverzeichnis %1 "
                       "ist nicht genug Speicherplatz frei, oder die Datei des Auftrags konnte "
                       "dort nicht geschrieben werden. Der Warenkorb ist unverändert. Bitte "
                       "schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht "
                       "mehr benötigte Dateien löschen und den Papierkorb leeren), und speichern "
                       "Sie den Auftrag dann erneut: Der eingegebene Name wird wieder "
                       "angeboten.</qt>")),
                QDir::toNativeSeparators(QFileInfo(KpConfig::instance()->orderDirectory()).absolutePath())),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // Reached only after a successful write; after a failure the cart's needs-save mark is left as
    // it was.
    cart->setNeedsSave(false);
    return true;
}

// Returns false when no saved order exists or the customer cancels either dialog; the cart is
// untouched in these cases.
bool KpOrderController::load()
{
    std::unique_ptr<QStringList> orders(KpAbstractOrder::getOrders());
    if (orders->isEmpty()) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information, KpTR::TRANSLATE(tr("Open order."), tr("@Auftrag öffnen.")),
            KpTR::TRANSLATE(tr("No saved orders available."),
                            tr("@Es sind keine gespeicherten Aufträge vorhanden.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    bool ok = false;
    const QString name =
        askItem(dialogParent(), KpTR::TRANSLATE(tr("Open order"), tr("@Auftrag öffnen")),
                KpTR::TRANSLATE(tr("Select order."), tr("@Auftrag auswählen.")), *orders, &ok);
    if (!ok || name.isEmpty())
        return false;

    KpOrder* cart = KpOrder::instance();
    bool replace = false;
    // Without pictures in the cart the question is skipped and replace stays false, so the saved
    // cart is added.
    if (cart->totalPictures() != 0) {
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Question, KpTR::TRANSLATE(tr("Open Order."), tr("@Auftrag öffnen.")),
            KpTR::TRANSLATE(tr("Add order to current shopping cart or replace it?"),
                            tr("@Auftrag zum aktuellen Warenkorb hinzufügen oder ihn "
                               "ersetzen?")),
            QMessageBox::Cancel, QMessageBox::NoButton);
        QPushButton* replaceButton = box.addButton(
            KpTR::TRANSLATE(tr("Replace"), tr("@Ersetzen")), QMessageBox::DestructiveRole);
        QPushButton* addButton = box.addButton(KpTR::TRANSLATE(tr("Add"), tr("@Hinzufügen")),
                                               QMessageBox::AcceptRole);
        // Adding is the default, so that pressing Enter without reading does not throw away the
        // current cart.
        box.setDefaultButton(addButton);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // Replacing needs its own button to be clicked. Cancel, Escape or closing the box matches
        // neither button and ends the command before anything is loaded.
        if (clicked && clicked == replaceButton)
            replace = true;
        else if (!(clicked && clicked == addButton))
            return false;
    }
    cart->load(name, replace);
    return true;
}

// Accepting the choice deletes the order without a further question from here. Success is silent;
// a failure is reported.
void KpOrderController::remove()
{
    std::unique_ptr<QStringList> orders(KpAbstractOrder::getOrders());
    bool ok = false;
    const QString name =
        askItem(dialogParent(), KpTR::TRANSLATE(tr("Delete order"), tr("@Auftrag löschen")),
                KpTR::TRANSLATE(tr("Select order."), tr("@Auftrag auswählen.")), *orders, &ok);
    // The list is not tested for being empty before the dialog opens, as load() does it. With no
    // orders the accepted text is empty, and this test ends the command.
    if (!ok || name.isEmpty())
        return;
    if (!KpAbstractOrder::remove(name))
        warn(KpTR::TRANSLATE(tr("An error has occured while deleting the order."),
                             tr("@Beim Löschen des Auftrags ist ein Fehler aufgetreten.")),
             KpTR::TRANSLATE(tr("Can´t delete order."), tr("@Auftrag kann nicht gelöscht "
                                                           "werden.")));
}
