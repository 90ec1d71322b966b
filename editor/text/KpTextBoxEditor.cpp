/*
 * Runs a modal-style dialog in which the rich text of a text box, its background colour and the
 * use of that colour are edited on copies. The constructor takes these values from the box, and
 * the box is not written to here: the result stays in the dialog until the caller fetches it. Tool
 * buttons act on the text edit, while background changes go into two members and are shown through
 * the edit's palette. Cursor and selection signals flow back to the alignment buttons, so that
 * they follow the paragraph at the cursor.
 */
#include "KpTextBoxEditor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontInfo>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "KpDialogs.h"
#include "KpFontTools.h"
#include "KpGITextBox.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpTextEdit.h"

namespace fun_040904 {

namespace {

// Each call here passes the English text and its German counterpart, the latter starting with "@".
const KpEditorTexts tr2("KpTextBoxEditor");

// The host makes the buttons in the program's look; without a host plain buttons stand in.
QPushButton* createHostButton(const QString& text, QDialog* dialog, const char* objectName)
{
    // Two cases end in the plain button: no host, and a host that returns null. Callers therefore
    // use the result without a null check.
    QPushButton* button = nullptr;
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface())
        button = host->createButton(text, dialog, objectName, false);
    if (!button) {
        button = new QPushButton(text, dialog);
        // The plain constructor takes no object name, so it is set here to give the button the
        // name that the host call receives as an argument.
        button->setObjectName(QLatin1String(objectName));
    }
    return button;
}

// Left, right, centre or justify; a right alignment read from HTML also carries the
// absolute flag, which makes no difference for these texts.
Qt::Alignment horizontal(Qt::Alignment alignment)
{
    // The mask also drops vertical flags, so that values can be compared and used as map keys. For
    // example, right plus absolute is 0x2 | 0x10 = 0x12, and masking with 0xF leaves 0x2, which is
    // plain AlignRight.
    return alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
}

} // namespace

// The text edit starts from the HTML the box stores, at real point sizes, not from the enlarged
// markup of the box's document. It has no parent yet, and must exist before createToolsWidget
// connects the tools to it.
KpTextBoxEditor::KpTextBoxEditor(const KpGITextBox& box)
    : QDialog(QApplication::activeWindow()),
      myTextEdit(new KpTextEdit(box.toHtml())),
      myBackgroundColor(box.backgroundColor()),
      myUsesBackgroundColor(box.usesBackgroundColor())
{
    setObjectName(QStringLiteral("textBoxEditor"));
    setWindowTitle(tr2("Edit text", "@Text bearbeiten"));

    QPushButton* ok = createHostButton(tr2("OK", "@OK"), this, "acceptButton");
    QPushButton* cancel = createHostButton(tr2("Cancel", "@Abbrechen"), this, "rejectButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button box arranges the buttons by role. Closing the dialog relies on the clicked
    // connections above, since the box's own accepted and rejected signals are not connected.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(createToolsWidget());
    auto* field = new QHBoxLayout();
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    field->addWidget(myTextEdit);
    // Attaching the nested layout also makes the dialog the parent of the text edit, which was
    // created without one, so it is deleted with the dialog.
    layout->addLayout(field);
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    myTextEdit->setAcceptRichText(true);
    updateViewPortBackground();
    // No cursor signal has to arrive before the dialog is shown, so the first alignment state is
    // set by hand.
    syncCurrentAlignment();
}

KpTextBoxEditor::~KpTextBoxEditor() = default;

QString KpTextBoxEditor::toHtml() const
{
    return myTextEdit->toHtml();
}

// The slot and signal are SLOT() and SIGNAL() strings that Qt resolves at run time: a renamed slot
// still compiles, but its button stops working. The enabler's signal must carry a bool, which
// switches the button on and off; tools that are always usable pass null for both.
QPushButton* KpTextBoxEditor::createTool(const QString& icon, const QString& toolTip,
                                         QObject* receiver, const char* slot, QObject* enabler,
                                         const char* signal, QWidget* parent)
{
    QPushButton* button = nullptr;
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface())
        button = host->createToolWithEnabler(icon, toolTip, receiver, slot, enabler, signal,
                                             parent);
    if (!button) {
        button = new QPushButton(parent);
        button->setObjectName(icon);
        button->setToolTip(toolTip);
        connect(button, SIGNAL(clicked()), receiver, slot);
        if (enabler && signal)
            connect(enabler, signal, button, SLOT(setEnabled(bool)));
    }
    return button;
}

QWidget* KpTextBoxEditor::createToolsWidget()
{
    auto* tools = new QWidget(this);
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);

    QPushButton* undo = createTool(QStringLiteral("undo_icon"), tr2("Undo", "@Widerrufen"),
                                   myTextEdit, SLOT(undo()), myTextEdit,
                                   SIGNAL(undoAvailable(bool)), tools);
    // The edit reports undoAvailable when the state changes, not at the start, so undo, and redo
    // below, begin disabled by hand.
    undo->setEnabled(false);
    row->addWidget(undo);
    QPushButton* redo = createTool(QStringLiteral("redo_icon"), tr2("Redo", "@Wiederholen"),
                                   myTextEdit, SLOT(redo()), myTextEdit,
                                   SIGNAL(redoAvailable(bool)), tools);
    redo->setEnabled(false);
    row->addWidget(redo);
    row->addWidget(createTool(QStringLiteral("font_select_icon"), tr2("Font", "@Schrift"), this,
                              SLOT(setFont()), nullptr, nullptr, tools));
    row->addWidget(createTool(QStringLiteral("font_color_icon"), tr2("Text color", "@Textfarbe"),
                              this, SLOT(setTextColor()), nullptr, nullptr, tools));

    auto* background = new QGroupBox(tr2("Background color", "@Hintergrundfarbe"), tools);
    auto* backgroundRow = new QHBoxLayout(background);
    backgroundRow->setContentsMargins(0, 0, 0, 0);
    auto* check = new QCheckBox(background);
    check->setMaximumWidth(20);
    // Set before the connection is made, so that the initial state does not run
    // setUsesBackgroundColor while the dialog is still being built.
    check->setChecked(myUsesBackgroundColor);
    connect(check, &QCheckBox::toggled, this,
            qOverload<bool>(&KpTextBoxEditor::setUsesBackgroundColor));
    // Kept because setBackgroundColor(color) ticks this box; the tools must be built before that
    // method runs.
    myBackgroundCheckBox = check;
    backgroundRow->addWidget(check);
    backgroundRow->addWidget(createTool(QStringLiteral("backgroundcolor_icon"),
                                        tr2("Background color", "@Hintergrundfarbe"), this,
                                        SLOT(setBackgroundColor()), nullptr, nullptr,
                                        background));
    row->addWidget(background);

    auto* justification = new QGroupBox(tr2("Justification", "@Ausrichtung"), tools);
    auto* justificationRow = new QHBoxLayout(justification);
    justificationRow->setContentsMargins(0, 0, 0, 0);
    struct Tool
    {
        const char* icon;
        QString tip;
        const char* slot;
        Qt::Alignment alignment;
    };
    // One row per alignment ties the slot to the button that shows its state. The alignment must
    // match what the slot sets, otherwise the wrong button lights up after a click.
    const Tool alignments[] = {
        {"text_left", tr2("left-justified", "@linksbündig"), SLOT(setTextAlignmentLeft()),
         Qt::AlignLeft},
        {"text_center", tr2("centered", "@zentriert"), SLOT(setTextAlignmentCenter()),
         Qt::AlignHCenter},
        {"text_right", tr2("right-justified", "@rechtsbündig"), SLOT(setTextAlignmentRight()),
         Qt::AlignRight},
        {"text_justify", tr2("justified", "@Blocksatz"), SLOT(setTextAlignmentJustify()),
         Qt::AlignJustify}};
    for (const Tool& tool : alignments) {
        QPushButton* button = createTool(QLatin1String(tool.icon), tool.tip, this, tool.slot,
                                         nullptr, nullptr, justification);
        addAlignmentButton(tool.alignment, button);
        justificationRow->addWidget(button);
    }
    row->addWidget(justification);
    row->addStretch();

    connect(myTextEdit, &QTextEdit::cursorPositionChanged, this,
            &KpTextBoxEditor::reactOnChangedCursorPos);
    connect(myTextEdit, &QTextEdit::selectionChanged, this,
            &KpTextBoxEditor::reactOnChangedSelection);
    return tools;
}

void KpTextBoxEditor::addAlignmentButton(Qt::Alignment alignment, QPushButton* button)
{
    // Checkable buttons toggle themselves on a click and no group makes them exclusive;
    // syncCurrentAlignment restores the rule that at most one is checked.
    button->setCheckable(true);
    myAlignmentButtons.insert(int(horizontal(alignment)), button);
}

QPushButton* KpTextBoxEditor::alignmentButton(Qt::Alignment alignment) const
{
    // Uses the same mask as the insertion, so extra flags do not matter; null when the alignment
    // has no button.
    return myAlignmentButtons.value(int(horizontal(alignment)), nullptr);
}

void KpTextBoxEditor::syncCurrentAlignment()
{
    // For a selection across several paragraphs this is the alignment of the cursor's paragraph.
    // If no button matches, current is null and the loop unchecks them all. Calling setChecked
    // does not emit clicked, so the text is not changed from here.
    QPushButton* current = alignmentButton(myTextEdit->alignment());
    for (QPushButton* button : myAlignmentButtons)
        button->setChecked(button == current);
}

void KpTextBoxEditor::reactOnChangedCursorPos()
{
    syncCurrentAlignment();
}

void KpTextBoxEditor::reactOnChangedSelection()
{
    // A selection can change while the cursor stays in place, for instance when it is cleared, so
    // the cursor signal alone would not do.
    syncCurrentAlignment();
}

void KpTextBoxEditor::setFont()
{
    myTextEdit->selectAllIfEmpty();
    // The dialog starts from this one font even if the selection mixes several, and it is also the
    // reference for finding what the user changed.
    const QFont current = myTextEdit->currentFont();
    bool accepted = false;
    const QFont chosen = KpFontTools::selectFont(accepted, current);
    if (!accepted)
        return;
    // Only what the user changed in the dialog changes in the text: choosing another size
    // keeps each family of the selection, and the other way round.
    QTextCharFormat changes;
    // Each property is set only if it differs. Going from 12 pt bold to 14 pt bold puts just the
    // size into the format, so the merge leaves families, weights and slants in the selection as
    // they are.
    if (chosen.family() != current.family())
        changes.setFontFamilies(QStringList(chosen.family()));
    // A font sized in pixels reports a point size of -1, which must not reach the text.
    if (chosen.pointSizeF() != current.pointSizeF() && chosen.pointSizeF() > 0)
        changes.setFontPointSize(chosen.pointSizeF());
    if (chosen.weight() != current.weight())
        changes.setFontWeight(chosen.weight());
    if (chosen.italic() != current.italic())
        changes.setFontItalic(chosen.italic());
    if (chosen.underline() != current.underline())
        changes.setFontUnderline(chosen.underline());
    if (chosen.strikeOut() != current.strikeOut())
        changes.setFontStrikeOut(chosen.strikeOut());
    if (!changes.properties().isEmpty())
        myTextEdit->mergeCurrentCharFormat(changes);
}

void KpTextBoxEditor::setTextColor()
{
    myTextEdit->selectAllIfEmpty();
    const QColor chosen = KpDialogs::color(myTextEdit->textColor(), nullptr, QString());
    // An invalid colour leaves the text unchanged.
    if (chosen.isValid())
        myTextEdit->setTextColor(chosen);
}

void KpTextBoxEditor::setBackgroundColor()
{
    const QColor chosen = KpDialogs::color(myBackgroundColor, this, QString());
    if (chosen.isValid())
        setBackgroundColor(chosen);
}

void KpTextBoxEditor::setBackgroundColor(const QColor& color)
{
    myBackgroundColor = color;
    // Ticking the box keeps the flag and repaints through setUsesBackgroundColor.
    myUsesBackgroundColor = true;
    // The colour must be stored before this line, because ticking an unticked box repaints at
    // once.
    myBackgroundCheckBox->setChecked(true);
    // If the box was already ticked, setChecked emits no signal, so this call is what shows a
    // second colour choice.
    updateViewPortBackground();
}

void KpTextBoxEditor::setUsesBackgroundColor(bool on)
{
    // The colour itself is kept when the flag goes off, so ticking the box again brings it back.
    myUsesBackgroundColor = on;
    updateViewPortBackground();
}

void KpTextBoxEditor::updateViewPortBackground()
{
    QWidget* viewport = myTextEdit->viewport();
    QPalette palette = viewport->palette();
    // Base is the role a text edit fills its background with. With the flag off it is white,
    // whatever colour is stored; the other roles are carried over from the viewport.
    palette.setColor(QPalette::All, QPalette::Base,
                     myUsesBackgroundColor ? myBackgroundColor : QColor(Qt::white));
    viewport->setPalette(palette);
    myTextEdit->setPalette(palette);
}

void KpTextBoxEditor::setTextAlignmentLeft()
{
    // Alignment belongs to whole paragraphs, so without a selection the cursor's paragraph is
    // aligned and no text needs selecting first, unlike for font and colour.
    myTextEdit->setAlignment(Qt::AlignLeft);
    // Aligning does not move the cursor, so no signal can be relied on to update the buttons. A
    // click on the button already checked has also just unchecked it, and this checks it again.
    syncCurrentAlignment();
}

void KpTextBoxEditor::setTextAlignmentRight()
{
    myTextEdit->setAlignment(Qt::AlignRight);
    syncCurrentAlignment();
}

void KpTextBoxEditor::setTextAlignmentCenter()
{
    myTextEdit->setAlignment(Qt::AlignHCenter);
    syncCurrentAlignment();
}

void KpTextBoxEditor::setTextAlignmentJustify()
{
    myTextEdit->setAlignment(Qt::AlignJustify);
    syncCurrentAlignment();
}

void KpTextBoxEditor::setTextAlignment()
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("textAlignmentDialog"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(tr2("Justification", "@Ausrichtung"), &dialog);
    auto* column = new QVBoxLayout(group);
    auto* choices = new QButtonGroup(&dialog);
    choices->setExclusive(true);
    const QList<QPair<Qt::Alignment, QString>> entries = {
        {Qt::AlignLeft, tr2("left-justified", "@linksbündig")},
        {Qt::AlignRight, tr2("right-justified", "@rechtsbündig")},
        {Qt::AlignHCenter, tr2("centered", "@zentriert")},
        {Qt::AlignJustify, tr2("justified", "@Blocksatz")}};
    // An alignment that is none of the four selects nothing.
    const Qt::Alignment current = horizontal(myTextEdit->alignment());
    for (const auto& entry : entries) {
        auto* radio = new QRadioButton(entry.second, group);
        // The alignment value doubles as the button id, which allows the direct conversion back
        // below. The values are positive, so they cannot be mistaken for the -1 that means no
        // choice.
        choices->addButton(radio, int(entry.first));
        radio->setChecked(entry.first == current);
        column->addWidget(radio);
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout();
    row->addStretch();
    QPushButton* cancel = createHostButton(tr2("Cancel", "@Abbrechen"), &dialog, "rejectButton");
    QPushButton* ok = createHostButton(tr2("OK", "@OK"), &dialog, "acceptButton");
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    // Accepting without a choice, possible when the current alignment matched no entry, has the
    // same effect as cancelling.
    if (KpDialogs::exec(&dialog) != QDialog::Accepted || choices->checkedId() < 0)
        return;
    myTextEdit->setAlignment(Qt::Alignment(choices->checkedId()));
    syncCurrentAlignment();
}

} // namespace fun_040904
