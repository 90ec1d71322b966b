/*
 * Lets the user edit a product's page numbering on working copies. The constructor loads font,
 * colour, margins and position from the product, fills missing margins from the configuration and
 * builds the widgets. The slots then change only the dialog's members and the preview, while the
 * position is read from the radio buttons when needed. Nothing reaches the product until accept()
 * pushes a single undo command with all the values.
 */
#include "KpPageNumberingDialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <QtGui/QUndoStack>

#include "KpComChangePageNumbering.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpPageNumbering.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("KpPageNumberingDialog");

} // namespace

// Builds the widgets and loads the current state. A product without a numbering object starts at
// position 0 with default font, colour and margins. The order matters: updateLabel and
// updateMarginEdits need the label, the spin boxes and the button group, so they are called last.
KpPageNumberingDialog::KpPageNumberingDialog(QWidget* parent, KpComplexProduct& product)
    : QDialog(parent), myProduct(&product)
{
    setObjectName(QStringLiteral("pageNumberingDialog"));
    KpPageNumbering* numbering = product.pageNumbering();
    if (numbering) {
        myFont = numbering->font();
        myColor = numbering->color();
        myMargins = numbering->margins();
    }
    // Position values double as button ids: 0 stands for no page numbers, 1 to 3 for the bottom
    // and 4 to 6 for the top.
    const int current = numbering ? int(numbering->position()) : 0;

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr2("Automatic page numbering.", "@Automatische Seitenzahlen."), this);
    auto* explanation = new QLabel(
        tr2("The program will place the page numbers automaticaly on every page. Please choose "
            "where the page number should appear. Page numbers are not printed on the cover.",
            "@Sie können auf jeder Seite automatisch eine Seitennummer platzieren lassen. Legen "
            "Sie fest, wo und wie die Seitennummer erscheinen soll. Auf dem Umschlag erscheint "
            "keine Seitennummer."),
        this);
    explanation->setWordWrap(true);
    explanation->setMinimumWidth(350);
    layout->addWidget(heading);
    layout->addWidget(explanation);

    auto* positionBox = new QGroupBox(tr2("Position", "@Position"), this);
    auto* positionLayout = new QVBoxLayout(positionBox);
    myPositions = new QButtonGroup(this);
    myPositions->setExclusive(true);
    QList<QPair<int, QString>> choices = {
        {0, tr2("No page numbers", "@Keine Seitennummern")},
        {1, tr2("Outer bottom", "@Außen Unten")},
        {2, tr2("Centered bottom", "@Mitte Unten")},
        {4, tr2("Outer top", "@Außen Oben")},
        {5, tr2("Center top", "@Mitte Oben")}};
    // The inner positions are not offered for a new choice, but a product stored with one
    // shows it, and keeps it unless the user picks another.
    if (current == 3)
        choices.insert(3, {3, tr2("Inner bottom", "@Innen Unten")});
    else if (current == 6)
        choices.append({6, tr2("Inner top", "@Innen Oben")});
    for (const auto& choice : choices) {
        auto* button = new QRadioButton(choice.second, positionBox);
        // The position is given as an explicit id, because ids that QButtonGroup assigns itself
        // are negative and position() would read them as 0.
        myPositions->addButton(button, choice.first);
        positionLayout->addWidget(button);
        // setChecked does not emit clicked, so positionChanged cannot run here, while the preview
        // label does not exist yet.
        button->setChecked(choice.first == current);
        connect(button, &QRadioButton::clicked, this, &KpPageNumberingDialog::positionChanged);
    }
    // A click on a position thus has two effects: the preview is refreshed through the button, and
    // the margin boxes are enabled or disabled through the group.
    connect(myPositions, &QButtonGroup::buttonClicked, this,
            &KpPageNumberingDialog::updateMarginEdits);
    layout->addWidget(positionBox);

    auto* marginBox = new QGroupBox(tr2("Margin width in mm", "@Abstand zum Rand in Millimeter"), this);
    auto* grid = new QGridLayout(marginBox);
    myVertical = new QSpinBox(marginBox);
    myHorizontal = new QSpinBox(marginBox);
    for (QSpinBox* box : {myVertical, myHorizontal}) {
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(60);
    }
    grid->addWidget(new QLabel(tr2("To top or bottom", "@Nach Oben oder Unten"), marginBox), 0, 0);
    grid->addWidget(myVertical, 0, 1);
    grid->addWidget(new QLabel(tr2("mm", "@mm"), marginBox), 0, 2);
    grid->addWidget(new QLabel(tr2("To left or right", "@Zur Seite"), marginBox), 1, 0);
    grid->addWidget(myHorizontal, 1, 1);
    grid->addWidget(new QLabel(tr2("mm", "@mm"), marginBox), 1, 2);
    layout->addWidget(marginBox);

    // Margins of 0 and 0 count as not set and are filled from the configuration. Each direction is
    // replaced only by a configured value above 0; if either stored margin differs from 0, both
    // are kept. The configured values are cut to whole millimetres.
    if (myMargins.x() == 0 && myMargins.y() == 0) {
        KpPluginConfig* config = KpPluginConfig::instance();
        if (config->pageNumberingMarginVertical() > 0)
            myMargins.setY(int(config->pageNumberingMarginVertical()));
        if (config->pageNumberingMarginHorizontal() > 0)
            myMargins.setX(int(config->pageNumberingMarginHorizontal()));
    }
    myVertical->setValue(myMargins.y());
    myHorizontal->setValue(myMargins.x());
    const QMap<QString, QString>& p = product.getProperties();
    // Dividing by 10 gives millimetres, and dividing by 20 gives half the extent in millimetres. A
    // border of 50 and a height of 2970 therefore allow 5 to 148.
    const int minimum = p.value(QStringLiteral("inletbordercm")).toInt() / 10;
    // A missing property reads as 0. If the maximum then falls below the minimum, QSpinBox accepts
    // the minimum as its only value.
    myVertical->setRange(minimum, p.value(QStringLiteral("inletheightcm")).toInt() / 20);
    myHorizontal->setRange(minimum, p.value(QStringLiteral("inletwidthcm")).toInt() / 20);
    // setRange may have moved the values, so they are read back: a stored margin of 3 with a
    // minimum of 5 becomes 5. Without this, accept() would pass on a margin that the boxes do not
    // show.
    myMargins = QPoint(myHorizontal->value(), myVertical->value());
    // Connected after the values are settled, so from here on the slots carry over later changes
    // only.
    connect(myVertical, qOverload<int>(&QSpinBox::valueChanged), this,
            &KpPageNumberingDialog::setMarginHeight);
    connect(myHorizontal, qOverload<int>(&QSpinBox::valueChanged), this,
            &KpPageNumberingDialog::setMarginWidth);

    auto* tools = new QHBoxLayout();
    // The font and colour tools exist only when a host interface is available; the preview label
    // is created in either case.
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface()) {
        tools->addWidget(host->createToolWithEnabler(QStringLiteral("font_select_icon"),
                                                     tr2("Font", "@Schrift"), this,
                                                     SLOT(changeFont()), nullptr, nullptr, this));
        tools->addWidget(host->createToolWithEnabler(QStringLiteral("font_color_icon"),
                                                     tr2("Color", "@Farbe"), this,
                                                     SLOT(changeColor()), nullptr, nullptr, this));
    }
    myLabel = new QLabel(this);
    tools->addWidget(myLabel, 1);
    layout->addLayout(tools);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface()) {
        QPushButton* ok = host->createButton(tr2("OK", "@OK"), this, "accept", false);
        QPushButton* cancel = host->createButton(tr2("Cancel", "@Abbrechen"), this, "reject", false);
        connect(ok, &QPushButton::clicked, this, &KpPageNumberingDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &KpPageNumberingDialog::reject);
        // Cancel is placed to the left of OK, and the stretch before them pushes both to the
        // right.
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
    }
    layout->addLayout(buttons);

    // Bring the preview and the enabled state in line with the position loaded above, since no
    // click has done so yet.
    updateLabel();
    updateMarginEdits();
}

// The id of the checked button. checkedId() is -1 when none is checked, for instance if the stored
// position matches no button; that counts as no page numbers.
int KpPageNumberingDialog::position() const
{
    const int id = myPositions->checkedId();
    return id < 0 ? 0 : id;
}

// Hands all settings over as one command, so a single undo takes them back together.
// QUndoStack::push runs the command at once and takes ownership of it. Without a numbering object
// nothing is pushed, but the dialog still closes as accepted.
void KpPageNumberingDialog::accept()
{
    if (myProduct->pageNumbering())
        myProduct->undoStack()->push(new KpComChangePageNumbering(
            *myProduct, KpPageNumbering::Position(position()), myFont, myColor, myMargins));
    QDialog::accept();
}

// Nothing has to be rolled back, as the slots changed only the dialog's own members.
void KpPageNumberingDialog::reject()
{
    QDialog::reject();
}

void KpPageNumberingDialog::setMarginWidth(int value)
{
    myMargins.setX(value);
}

void KpPageNumberingDialog::setMarginHeight(int value)
{
    myMargins.setY(value);
}

void KpPageNumberingDialog::changeFont()
{
    KpPageNumbering* numbering = myProduct->pageNumbering();
    const int configured = KpPluginConfig::instance()->pageNumberingFontSize();
    // While the numbering uses the default font size, the configured size takes the place of the
    // one in myFont, so the selector opens with it. A configured size of 0 or less is ignored.
    if (numbering && numbering->defaultFontSizeUsed() && configured > 0)
        myFont.setPointSize(configured);
    bool ok = false;
    const QFont chosen = KpFontTools::selectFont(ok, myFont);
    // Family, size and style are taken over together, and only when the selection was confirmed.
    if (ok) {
        myFont = chosen;
        updateLabel();
    }
}

void KpPageNumberingDialog::changeColor()
{
    const QColor chosen = KpDialogs::color(myColor, QApplication::activeWindow(), QString());
    // An invalid colour means that none was chosen; the old one stays.
    if (chosen.isValid()) {
        myColor = chosen;
        updateLabel();
    }
}

// The flag is not needed, because updateLabel asks the button group for the current position.
void KpPageNumberingDialog::positionChanged(bool)
{
    updateLabel();
}

// Matches the margin boxes to the position: without page numbers both are disabled, and for the
// centred positions 2 and 5 only the vertical one is usable. A disabled box keeps its value, and
// accept() still passes it on.
void KpPageNumberingDialog::updateMarginEdits()
{
    const int p = position();
    myVertical->setEnabled(p != 0);
    // The side margin places the number at the outer or inner edge.
    myHorizontal->setEnabled(p == 1 || p == 3 || p == 4 || p == 6);
}

// Shows the font's family name in the chosen font and colour as a sample. For position 0 the label
// is emptied, and it is filled again as soon as another position is picked.
void KpPageNumberingDialog::updateLabel()
{
    const int p = position();
    if (p == 0) {
        myLabel->clear();
        return;
    }
    myLabel->setText(myFont.family());
    myLabel->setFont(myFont);
    // The label's palette is copied and put back with just the text colour changed, so its other
    // colours stay.
    QPalette palette = myLabel->palette();
    palette.setColor(QPalette::WindowText, myColor);
    myLabel->setPalette(palette);
    if (p == 2 || p == 5)
        myLabel->setAlignment(Qt::AlignCenter);
    else if (p == 3)
        myLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else
        myLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace fun_040904
