// The editor's questions and warnings. The factory only builds them; the caller runs the box,
// reads the answer and deletes it.

#include "KpProductPluginFactory.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtCore/QEvent>

#include "KpDontShowAgainDialog.h"
#include "KpMessageBox.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

namespace {

// Fixed captions and sentences of the boxes below go through this object as a pair: the English
// wording first, then the German one with a leading '@'.
const KpEditorTexts text("fun_040904::KpProductPluginFactory");

// Common builder of the two boxes that can be silenced. The active window becomes the parent,
// which keeps the dialog in front of it; with no active window the parent is null, and then only
// the caller's delete frees the dialog. The label's text format is set explicitly because a QLabel
// would otherwise guess it from the text.
KpDontShowAgainDialog* dontShowAgainDialog(const QString& title, const KpPLUGIN::KpMessageText& message,
                                           const QString& okCaption)
{
    auto* dialog = new KpDontShowAgainDialog(QApplication::activeWindow());
    dialog->setWindowTitle(title);
    // In the form of its message, as in the message boxes.
    dialog->myLabel->setTextFormat(message.isRich() ? Qt::RichText : Qt::PlainText);
    dialog->myLabel->setText(message.text());
    dialog->myOkButton->setText(okCaption);
    return dialog;
}

// Shows a box's detailed text with its headers in bold when the box appears: a header keeps its
// markup ("<b>Completeness issues</b>"), which the details field would show raw.  Every other
// line (a finding, which may name a picture) is shown as it stands.
class KpRichDetails : public QObject
{
public:
    // The box is the parent of this object, so the filter lives exactly as long as the box it
    // watches and nobody has to delete it.
    KpRichDetails(QMessageBox* box, const QStringList& headers)
        : QObject(box)
        , myHeaders(headers)
    {
        box->installEventFilter(this);
    }

protected:
    // Works on the Show event because the detailed text is set after the box is constructed. A
    // second show changes nothing: once the field holds HTML, its plain text no longer contains
    // the header's tags, so no line matches a header and the formatted content stays.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        // QMessageBox gives no access to its details field, so it is looked up among the child
        // widgets.
        for (QTextEdit* field : watched->findChildren<QTextEdit*>()) {
            const QStringList lines = field->toPlainText().split(QLatin1Char('\n'));
            bool marked = false;
            QStringList html;
            for (const QString& line : lines) {
                // Both conditions are needed. A finding that merely contains markup is not in the
                // header list and gets escaped, and a header without markup gives no reason to
                // switch the field to HTML.
                const bool header = myHeaders.contains(line) && KpPLUGIN::KpMessageText::readsAsRich(line);
                marked = marked || header;
                html << (header ? line : KpPLUGIN::KpMessageText::escaped(line));
            }
            // Without a marked header the field keeps its plain text; the escaped lines are then
            // dropped, as they would show their escapes in plain text.
            if (marked)
                field->setHtml(html.join(QLatin1String("<br>")));
        }
        return false;
    }

private:
    const QStringList myHeaders;
};

} // namespace

KpDontShowAgainDialog* KpProductPluginFactory::createBoundaryAlertBox(const QString& message)
{
    // An empty message selects the built-in question. A message from the caller replaces it whole,
    // hint included, and its own form decides whether the label shows it as rich or plain text.
    const KpPLUGIN::KpMessageText shown =
        message.isEmpty()
            ? text("<qt>A part of the item is outside the printed area<br>Put it there anyway?"
                   "<p>Hint: To place a background image please drag it<br>to an empty area."
                   "</qt>",
                   "@<qt>Das Element wurde ausserhalb des Druckbereichs platziert<br>Wollen Sie "
                   "es trotzdem dort platzieren?<p>Hinweis: Um ein Hintergrundbild festzulegen, "
                   "ziehen Sie<br>ein Bild auf einen freien Teil der Arbeitsfläche</qt>")
            : message;
    return dontShowAgainDialog(
        text("Item is outside printing area", "@Element ausserhalb des Druckbereichs"), shown,
        text("Place item", "@Element platzieren"));
}

KpDontShowAgainDialog* KpProductPluginFactory::createConfirmDeleteResourceDialog()
{
    return dontShowAgainDialog(
        text("Delete Resource", "@Resource löschen"),
        text("<qt>Do you want to delete the  selected resource irrevocably?</b>",
             "@<qt>Möchten sie die ausgewählte Resource unwiederbringlich löschen?</qt>"),
        text("Delete", "@Löschen"));
}

// Any completeness issue makes the box critical and puts the issues in front; otherwise it is a
// warning about quality. With all three lists empty it still builds the warning box, so the caller
// has to check for findings first.
QMessageBox* KpProductPluginFactory::createCheckContentErrorBox(const QString& title,
                                                                const QStringList& issues,
                                                                const QStringList& errors,
                                                                const QStringList& warnings)
{
    // Errors come before warnings, so the cut to three lines below drops warnings first.
    const QStringList quality = errors + warnings;
    const bool incomplete = !issues.isEmpty();
    // The product's title and the findings (which may name pictures) are shown as they stand.
    const auto main = KpPLUGIN::KpMessageText::plain(
        incomplete ? title + text(" is incomplete.", "@ ist unvollständig.")
                   : text("%0 contains quality warnings.", "@%0 enthält Qualitätswarnungen.")
                         .replace(QLatin1String("%0"), title));
    const QStringList shown = (incomplete ? issues : quality).mid(0, 3);
    // Counts findings of both kinds, not only of the kind shown. With 5 issues, 1 error and 1
    // warning, 3 issues are shown and 5 + 2 - 3 = 4 are reported as hidden.
    const int hidden = issues.size() + quality.size() - shown.size();
    const QString note =
        hidden > 0 ? text("%1 fields not shown", "@Nicht angezeigt wurden %1 weitere Fehler")
                             .arg(hidden) +
                         QLatin1Char('\n')
                   : QString();
    const auto informative = KpPLUGIN::KpMessageText::plain(
        shown.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + note + QLatin1Char('\n'));
    QStringList details;
    QStringList headers;
    // Headers are only needed to tell two kinds apart. In the other branch at least one of the two
    // lists is empty, the header list stays empty, and KpRichDetails leaves the field alone.
    if (incomplete && !quality.isEmpty()) {
        headers << text("<b>Completeness issues</b>", "@Vollständigkeits-Probleme")
                << text("<b>Quality warnings</b>", "@Qualitäts-Warnungen");
        details << headers.at(0) << QString() << issues << QString() << headers.at(1) << QString()
                << quality;
    } else {
        details << issues << quality;
    }
    auto* box = new KpPLUGIN::KpMessageBox(incomplete ? QMessageBox::Critical
                                                      : QMessageBox::Warning,
                                           main, informative,
                                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // The separator has to be the newline at which KpRichDetails splits the text again; otherwise
    // it would not find the headers as whole lines.
    box->setDetailedText(details.join(QLatin1Char('\n')));
    new KpRichDetails(box, headers);
    // Only the caption changes. The button is still QMessageBox::Ok, and that is the answer the
    // caller compares with.
    box->button(QMessageBox::Ok)->setText(text("Put in Basket", "@In den Warenkorb legen"));
    return box;
}

// Cancel is the only standard button here; the other two are custom ones. For those
// QMessageBox::exec() returns no StandardButton value, so the caller tells the answers apart by
// the clicked button's role: destructive for dismissing, accept for saving. The bool has no
// influence.
QMessageBox* KpProductPluginFactory::createCancelPluginQuestionBox(bool)
{
    auto* box = new KpPLUGIN::KpMessageBox(
        QMessageBox::Question, text("Dismiss changes.", "@Änderungen verwerfen."),
        text("Do you really want to dismiss all changes?",
             "@Wollen Sie wirklich alle Änderungen verwerfen?"),
        QMessageBox::Cancel, QMessageBox::NoButton);
    box->addButton(text("Dismiss changes", "@Änderungen verwerfen"),
                   QMessageBox::DestructiveRole);
    box->addButton(text("Save as...", "@Änderungen speichern..."), QMessageBox::AcceptRole);
    return box;
}

QMessageBox* KpProductPluginFactory::createDeleteCheckErrorBox(int pages)
{
    // Only exactly 1 takes the singular text, which has no placeholder; every other number, 0
    // included, is filled into the plural text.
    const QString question =
        pages == 1 ? text("1 page includes content. Delete anyway?",
                          "@1 Seite wurde bereits mit Inhalt versehen. Soll sie trotzdem "
                          "gelöscht werden?")
                   : text("%1 pages are having content. Delete anyway?",
                          "@%1 Seiten wurden bereits mit Inhalt versehen. Soll sie trotzdem "
                          "gelöscht werden?")
                         .arg(pages);
    auto* box = new KpPLUGIN::KpMessageBox(
        QMessageBox::Question, text("Content will be deleted.", "@Inhalte werden gelöscht."),
        question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    box->button(QMessageBox::Ok)->setText(text("Delete", "@Löschen"));
    return box;
}

// The sign of change selects the wording and its absolute value is shown: -4 gives "Deleting 4
// pages.", 4 gives "Adding 4 pages.", and 0 counts as adding. The first parameter is not used.
QMessageBox* KpProductPluginFactory::createChangeNumberOfPagesBox(int, int change)
{
    const QString n = QString::number(change < 0 ? -change : change);
    const QString main = change < 0 ? text("Deleting %1 pages.", "@%1 Seiten werden gelöscht.")
                                    : text("Adding %1 pages.", "@%1 Seiten werden hinzugefügt.");
    const QString question =
        change < 0 ? text("Where do you want to delete  %1 pages?",
                          "@Wo möchten Sie die %1 Seiten entfernen?")
                   : text("Where do you want to add %1 pages?",
                          "@Wo möchten Sie %1 Seiten hinzufügen?");
    auto* box = new KpPLUGIN::KpMessageBox(
        QMessageBox::Question, KpPLUGIN::KpMessageText::fill(main, n),
        KpPLUGIN::KpMessageText::fill(question, n),
        QMessageBox::Ok | QMessageBox::Apply | QMessageBox::Cancel, QMessageBox::Ok);
    // Ok stands for the end and Apply for the current position. A caller has to keep to this
    // mapping, as the captions are the only place where it shows.
    box->button(QMessageBox::Ok)->setText(text("At the end", "@Am Ende"));
    box->button(QMessageBox::Apply)->setText(
        text("At the current position", "@An aktueller Stelle"));
    return box;
}

} // namespace fun_040904
