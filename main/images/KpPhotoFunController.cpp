/*
 * Fills a category box and a template list from the XML packages in the configured folder, and
 * runs a modal dialog that composes a picture into the chosen template. Product type and category
 * narrow what is shown: a change of either rebuilds the list and goes to its first template.
 * fillCategoryBox runs before fillTemplateView, because it may replace a category that the current
 * type does not have. The widgets are held by QPointer and can turn null while this object lives
 * on.
 */
#include "KpPhotoFunController.h"

#include "KpConfig.h"
#include "KpDialogPlacement.h"
#include "KpMessageBox.h"
#include "KpPhotoFunDisplay.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <memory>

KpPhotoFunController::KpPhotoFunController(QListWidget* v, QComboBox* b, KpPhotoFunDisplay* d)
    : view(v), box(b), display(d)
{
}

KpPhotoFunController* KpPhotoFunController::instance(QListWidget* v, QComboBox* b, KpPhotoFunDisplay* d)
{
    // The display decides about rebinding: a call with a null display changes nothing. As a
    // QPointer turns null when its widget is destroyed, a later call with a new display binds the
    // new widgets then too.
    static KpPhotoFunController* theController = nullptr;
    if (!theController) {
        theController = new KpPhotoFunController(v, b, d);
    } else if (!theController->display && d) {
        // Asked for before the photo-fun factory built its widgets: they are bound now.
        theController->view = v;
        theController->box = b;
        theController->display = d;
    }
    return theController;
}

void KpPhotoFunController::addDialog(QDialog* d)
{
    if (myDialog) {
        qDebug() << "KpPhotoFunController::addDialog <-- vorzeitig ERROR: dialog already added.";
        return;
    }
    myDialog = d;
}

QImage* KpPhotoFunController::execDialog(KpImagePtr& picture)
{
    if (!myDialog || !display) {
        qWarning("KpPhotoFunController::execDialog --- WARNING: the photo-fun dialog is not available.");
        return nullptr;
    }
    display->changePicture(picture);
    KpDialogPlacement::overMainWindow(myDialog);
    // 1 is QDialog::Accepted; another result counts as dismissed and ends without a message.
    const bool saved = myDialog->exec() == 1;
    // The closed dialog holds no picture: the product is copied for the caller first.
    QImage* composed = saved ? display->createFinalProduct() : nullptr;
    // composed still belongs to the display and is deleted by releasePicture, so the copy has to
    // come before the release.
    QImage* result = composed ? new QImage(*composed) : nullptr;
    display->releasePicture();
    if (!saved)
        return nullptr;
    if (!result) {
        // Saved, but without a readable template and picture there is nothing to compose.
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(tr("The picture could not be made."), tr("@Das Bild konnte nicht erstellt werden.")),
            KpTR::TRANSLATE(tr("The template or the picture cannot be read. Please choose another template or "
                               "picture."),
                            tr("@Die Vorlage oder das Bild kann nicht gelesen werden. Bitte wählen Sie eine "
                               "andere Vorlage oder ein anderes Bild.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return nullptr;
    }
    return result;
}

void KpPhotoFunController::setOrientButtons(QPushButton* portrait, QPushButton* landscape)
{
    portraitButton = portrait;
    landscapeButton = landscape;
}

void KpPhotoFunController::newOrientation(KpPhotoFunTemplate::orientation orient)
{
    if (orient == KpPhotoFunTemplate::portrait && portraitButton)
        portraitButton->setChecked(true);
    if (orient == KpPhotoFunTemplate::landscape && landscapeButton)
        landscapeButton->setChecked(true);
}

void KpPhotoFunController::loadTemplates()
{
    // The view lets go of the old templates before they are read again.
    if (view)
        view->clear();
    // group holds shared pointers too and would keep the old templates alive.
    group.clear();
    KpPhotoFunTemplate::clearList();
    const QDir folder(KpConfig::instance()->photoFunCategoriesDirectory());
    // Both patterns are needed because the match is case sensitive; a name ending in .Xml is not
    // found.
    const QStringList entries =
        folder.entryList(QStringList{QStringLiteral("*.xml"), QStringLiteral("*.XML")},
                         QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
    for (const QString& entry : entries)
        new KpPhotoFunPackage(entry);
    fillCategoryBox();
    fillTemplateView();
}

void KpPhotoFunController::fillCategoryBox()
{
    std::unique_ptr<QStringList> categories(KpPhotoFunTemplate::getCategories(myType));
    if (box) {
        box->clear();
        box->addItems(*categories);
    }
    // A category that the type still offers is kept: with A and B on offer, B gives index 1 and
    // stays, while C gives -1 and is replaced by A. An empty list leaves myCategory unchanged.
    const int at = int(categories->indexOf(myCategory));
    if (at >= 0) {
        if (box)
            box->setCurrentIndex(at);
    } else if (!categories->isEmpty()) {
        myCategory = categories->first();
        if (box)
            box->setCurrentIndex(0);
    }
}

void KpPhotoFunController::fillTemplateView()
{
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> templates(KpPhotoFunTemplate::getGroup(myCategory, myType));
    if (view)
        view->clear();
    // Copied even when there is no view; the shared pointers keep the templates of the list alive.
    group = *templates;
    if (!view)
        return;
    for (const KpPhotoFunTemplate::Ptr& t : std::as_const(group))
        new KpPhotoFunIconViewItem(view, t);
}

void KpPhotoFunController::showFirstTemplate()
{
    if (view && view->count() > 0) {
        // setCurrentRow(0) emits no change when row 0 is current already, so the display is told
        // directly in that case.
        if (view->currentRow() == 0 && display)
            display->changeTemplate(view->item(0));
        else
            view->setCurrentRow(0);
    }
}

void KpPhotoFunController::setType(int t)
{
    if (t != myType) {
        myType = t;
        QCoreApplication::processEvents();
        fillCategoryBox();
        fillTemplateView();
        showFirstTemplate();
    }
    // Sent even when the type has not changed. Both signals go out, so the calendar type gives
    // false for the greeting card and true for the calendar.
    emit greetingCardActivated(t == KpPhotoFunTemplate::greetingCard);
    emit calendarActivated(t == KpPhotoFunTemplate::calendar);
}

void KpPhotoFunController::setTypeCalendar()
{
    setType(KpPhotoFunTemplate::calendar);
}

void KpPhotoFunController::setTypeGreetingCard()
{
    setType(KpPhotoFunTemplate::greetingCard);
}

void KpPhotoFunController::setTypeFrame()
{
    setType(KpPhotoFunTemplate::frame);
}

void KpPhotoFunController::changeType(int t)
{
    setType(t);
}

void KpPhotoFunController::changeCategory(const QString& name)
{
    if (name == myCategory)
        return;
    myCategory = name;
    fillTemplateView();
    if (box)
        box->update();
    if (view)
        view->update();
    showFirstTemplate();
}

void KpPhotoFunController::modeActivated(bool activated)
{
    if (activated)
        showFirstTemplate();
}

void KpPhotoFunController::savePhotoFunProduct()
{
    // Nothing is written here: KpPhotoFunDisplay::saveAlways calls this, and the saving is up to
    // the listeners of saved().
    emit saved();
}
