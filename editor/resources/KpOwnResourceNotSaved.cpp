// The box for an own resource that could not be saved.

#include "KpOwnResourceNotSaved.h"

#include "KpMessageBox.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

namespace {

// Called with the English text and the German one, which starts with "@". Adjacent literals join
// into one string, so a long text carries the "@" only once.
const KpEditorTexts tr2("QObject");

} // namespace

// Ok is the only button and no answer is returned, so this is a pure notice; callers do their own
// clean-up.
void tellOwnResourceNotSaved()
{
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Template not saved.", "@Vorlage nicht gespeichert."),
        tr2("The template could not be saved: there is not enough free disc space in the data "
            "folder, or its files could not be written. Your product stays as it is. Please free "
            "some disc space and then save the template again.",
            "@Die Vorlage konnte nicht gespeichert werden: Im Datenverzeichnis ist nicht genug "
            "Speicherplatz frei, oder ihre Dateien konnten nicht geschrieben werden. Ihr Produkt "
            "bleibt, wie es ist. Bitte schaffen Sie Speicherplatz und speichern Sie die Vorlage "
            "dann erneut."),
        QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace fun_040904
