/*
 * Builds the photo editor's widgets, either as a page of the main window or inside a modal dialog,
 * and runs the small modal dialogs for text, month, font and colour. addMode() and addDialog()
 * both go through createWidget(), which builds the areas from top to bottom, stores their controls
 * in member fields and then lets connectEverything() wire them to display and controller, so
 * wiring has to come last. buildingDialog and allButtonsTop() decide which buttons exist and where
 * they stand. The font and colour choosers work on editedFont and editedColour, which the small
 * dialogs fill beforehand and read back afterwards.
 */
#include "KpPhotoFunFactory.h"

#include "KpMainWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpPhotoFunController.h"
#include "KpPhotoFunDisplay.h"
#include "KpProgramMode.h"
#include "KpPushButton.h"
#include "KpTR.h"
#include "KpTypedText.h"
#include "KpValidUntilEdit.h"

#include <QtCore/QDebug>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Both texts pass through tr() in this class's context before one is picked. tr() reads its
// argument as UTF-8, so the umlauts in the literals depend on this file staying UTF-8.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpPhotoFunFactory::tr(english), KpPhotoFunFactory::tr(german));
}

// AnyStretch is 0 and Unstretched is 100. Without this mapping, a font that leaves its width open
// would seem 100 away from a normal face, and shownInDialog() would add 10000 to that face's
// score.
int widthOf(const QFont& f)
{
    return f.stretch() == QFont::AnyStretch ? int(QFont::Unstretched) : f.stretch();
}

// The font as the font dialog shows it: the family the text is really drawn with, and of that
// family's styles the one of the text's slant, width and weight; the dialog would otherwise
// open at a style the text does not have.
QFont shownInDialog(const QFont& font)
{
    // QFontInfo gives the family that the system really uses, which differs from font.family()
    // when the requested one is not installed.
    const QString family = QFontInfo(font).family();
    // pointSize() is -1 for a font whose size was set in pixels; the size then comes from the
    // resolved font.
    const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    // This is the answer when the database lists no styles for the family, because the loop then
    // never runs.
    QFont best(family, size, font.weight(), font.italic());
    int bestScore = -1;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, size);
        // The lowest score wins. A wrong slant costs 100000, each step of width 100 and each step
        // of weight 1. An upright candidate of width 75 and weight 400 for an upright text of
        // width 100 and weight 700 scores 100 * 25 + 300 = 2800, so a face of the right width and
        // weight 400, at 300, beats it.
        const int score = (candidate.italic() != font.italic() ? 100000 : 0)
                          + 100 * qAbs(widthOf(candidate) - widthOf(font))
                          + qAbs(int(candidate.weight()) - int(font.weight()));
        // A score is at least 0, so -1 marks that nothing has been compared yet. On a tie the
        // style listed first stays.
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = candidate;
            // The style name goes along with the font so that the dialog can find this very style
            // in its list, not just one with similar attributes.
            best.setStyleName(style);
        }
    }
    return best;
}

// Size is left out on purpose: createFontDialog() uses this to tell a mere change of size from the
// choice of another face.
bool sameFace(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.italic() == b.italic() && a.weight() == b.weight()
           && widthOf(a) == widthOf(b);
}

// The parent owns the button. The name is read as Latin-1, so it should stay plain ASCII.
QPushButton* namedButton(const QString& text, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Both are empty until setChoosers() fills them, and an empty one means that Qt's own dialog is
// opened.
KpPhotoFunFactory::FontChooser KpPhotoFunFactory::fontChooser;
KpPhotoFunFactory::ColorChooser KpPhotoFunFactory::colorChooser;

// The choosers are static and stay in force until the next call. Passing an empty function brings
// back Qt's dialog for that kind.
void KpPhotoFunFactory::setChoosers(FontChooser fonts, ColorChooser colours)
{
    fontChooser = std::move(fonts);
    colorChooser = std::move(colours);
}

KpPhotoFunFactory::KpPhotoFunFactory() = default;

// Created on the first call and never deleted, so the pointer stays valid until the program ends.
KpPhotoFunFactory* KpPhotoFunFactory::instance()
{
    static KpPhotoFunFactory* theFactory = new KpPhotoFunFactory();
    return theFactory;
}

// False when there is no myFactory. createTools(), createMainWidget() and createBottomTools() each
// ask this on their own, so the answer must not change while one editor is being built; otherwise
// the tools could be made twice or not at all.
bool KpPhotoFunFactory::allButtonsTop() const
{
    return myFactory && myFactory->allButtonsTopPhotoFun();
}

// ---- mode and dialog -----------------------------------------------------------------------

KpProgramMode* KpPhotoFunFactory::addMode()
{
    // With a null parent, createWidget() makes the page itself but returns the widget inside it,
    // so the page has to be fetched through parentWidget(). The call also sets controller and
    // display, which the rest of this method uses.
    QWidget* inner = createWidget(nullptr);
    QWidget* page = inner->parentWidget();
    if (rightArea)
        rightArea->addWidget(page);
    // The button stays null when there is no toolbar or when it holds no button of that name.
    QPushButton* button = mainToolbar ? mainToolbar->findChild<QPushButton*>(QStringLiteral("photofunbutton"))
                                      : nullptr;
    auto* mode = new KpProgramMode(page, 4, tr2("Fun", "@FotoFun"), rightArea, mainWindow, button, nullptr, true);
    if (mainWindow)
        mainWindow->addMode(mode);
    controller->loadTemplates();
    connect(mode, &KpProgramMode::modeActivation, controller, &KpPhotoFunController::modeActivated);
    if (mainWindow)
        connect(mode, SIGNAL(modeActivation(bool)), mainWindow, SLOT(setSaveImageAsEnabled(bool)));
    // The meta object is asked first because aboutToShow(int) is not a signal of QStackedWidget
    // itself. An area without it falls back on currentChanged, which comes only after the page has
    // been switched.
    if (rightArea && rightArea->metaObject()->indexOfSignal("aboutToShow(int)") >= 0)
        connect(rightArea, SIGNAL(aboutToShow(int)), display, SLOT(aboutToShow(int)));
    else if (rightArea)
        connect(rightArea, &QStackedWidget::currentChanged, display, &KpPhotoFunDisplay::aboutToShow);
    return mode;
}

QDialog* KpPhotoFunFactory::addDialog()
{
    // dialog is a QPointer and turns null when the dialog is destroyed, for instance along with
    // its parent; the next call then builds a new one.
    if (dialog)
        return dialog;
    QWidget* parent = nullptr;
    if (mainApplicationWindow) {
        // The editor's dialog is preferred as parent; the search by object name is tried only when
        // there is none.
        parent = mainApplicationWindow->imageEditorDialogIfAny();
        if (!parent)
            parent = mainApplicationWindow->findChild<QWidget*>(QStringLiteral("OrderImageEditor"));
    }
    // Building goes on without a parent; the dialog is then a top-level window of its own.
    if (!parent)
        qWarning("KpPhotoFunFactory::addDialog --- WARNING: parent not found.");
    auto* d = new QDialog(parent);
    d->setModal(true);
    d->setMinimumSize(700, 400);
    // Closing only hides the dialog, so the same widgets serve the next execDialog().
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->setObjectName(QStringLiteral("theFunDialog"));
    // Must be set before createWidget(), because connectEverything() ties the accept and dismiss
    // buttons to this field.
    dialog = d;
    // Tells createEndButtons() to make the save and dismiss pair, and the display that it sits in
    // a dialog. It is reset straight after building so that a later addMode() gets the page's
    // form.
    buildingDialog = true;
    auto* grid = new QGridLayout(d);
    grid->addWidget(createWidget(d), 0, 0);
    buildingDialog = false;
    // The templates have to be loaded before the first of them can be shown, and controller exists
    // only since createWidget() ran.
    controller->loadTemplates();
    controller->showFirstTemplate();
    controller->addDialog(d);
    return d;
}

QImage* KpPhotoFunFactory::execDialog(QImage* photo)
{
    // addDialog() must have been called before; this method does not build the dialog itself.
    if (!dialog) {
        qDebug("KpPhotoFunFactory::execDialog <-- vorzeitig: ERROR: myFunDialog==0");
        return photo;
    }
    if (!photo) {
        qDebug("KpPhotoFunFactory::execDialog <-- vorzeitig: photo==0");
        return photo;
    }
    // Blocks until the dialog is closed. Its result is not passed on: the caller gets back the
    // pointer it handed in, whichever button was pressed.
    dialog->exec();
    return photo;
}

// ---- the editor's widget -------------------------------------------------------------------

QWidget* KpPhotoFunFactory::createWidget(QWidget* parent)
{
    if (!parent) {
        parent = new QWidget();
        parent->setObjectName(QStringLiteral("photofun_tab"));
        auto* pageLayout = new QVBoxLayout(parent);
        pageLayout->setContentsMargins(0, 0, 0, 0);
    }
    auto* widget = new QWidget(parent);
    // Only a parent with this name gets the widget put into its layout, so such a parent must
    // already have one. For other parents the caller places the returned widget, as addDialog()
    // does in its grid.
    if (parent->objectName() == QLatin1String("photofun_tab")) {
        widget->setObjectName(QStringLiteral("PhotoFunComplete"));
        parent->layout()->addWidget(widget);
    }
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(createTools(widget));
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(10, widget, nullptr))
            layout->addWidget(line);
    }
    // The stretch of 10 gives spare height to the picture area, while the tool rows keep their
    // own.
    layout->addWidget(createMainWidget(widget), 10);
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(10, widget, nullptr))
            layout->addWidget(line);
    }
    layout->addWidget(createBottomTools(widget));
    // Has to follow the three create calls above, which fill the fields that are connected here.
    connectEverything();
    return widget;
}

void KpPhotoFunFactory::createAllTools(QWidget* parent)
{
    // The parent must already have a layout: it is used without a check, and it decides whether
    // the tools stand in a row (createTools()) or in a column (createMainWidget()).
    QLayout* layout = parent->layout();
    portraitButton = namedButton(tr2("Portrait", "@  Portrait  "), parent, "photofunportrait");
    landscapeButton = namedButton(tr2("Landscape", "@  Landscape  "), parent, "photofunlandscape");
    // The exclusive group keeps one of the two orientations pressed at a time, however the buttons
    // are checked.
    auto* orientation = new QButtonGroup(parent);
    orientation->setExclusive(true);
    for (QPushButton* b : {portraitButton, landscapeButton}) {
        b->setCheckable(true);
        orientation->addButton(b);
        layout->addWidget(b);
    }
    zoomInButton = createTool(QStringLiteral("lupe_plus"), tr2("Zoom in", "@Zoom in"), nullptr, nullptr, parent,
                              QStringLiteral("zoominfunbutton"), QString());
    zoomOutButton = createTool(QStringLiteral("lupe_minus"), tr2("Zoom out", "@Zoom out"), nullptr, nullptr, parent,
                               QStringLiteral("zoomoutfunbutton"), QString());
    layout->addWidget(zoomInButton);
    layout->addWidget(zoomOutButton);
    upButton = createOneButton(QStringLiteral("nudge_up"), Qt::UpArrow, parent);
    downButton = createOneButton(QStringLiteral("nudge_down"), Qt::DownArrow, parent);
    leftButton = createOneButton(QStringLiteral("nudge_left"), Qt::LeftArrow, parent);
    rightButton = createOneButton(QStringLiteral("nudge_right"), Qt::RightArrow, parent);
    for (QWidget* b : {upButton, downButton, leftButton, rightButton})
        layout->addWidget(b);
    textButton = namedButton(tr2("Text for greeting card", "@Text"), parent, "photofuntextbutton");
    dateButton = namedButton(tr2("Date", "@Datum"), parent, "photofuncalbutton");
    // Both start disabled; the controller's greetingCardActivated and calendarActivated signals
    // switch them once connectEverything() has run.
    textButton->setEnabled(false);
    dateButton->setEnabled(false);
    layout->addWidget(textButton);
    layout->addWidget(dateButton);
}

void KpPhotoFunFactory::createEndButtons(QWidget* parent)
{
    QLayout* layout = parent->layout();
    // The dialog's pair closes the dialog, while the page's button calls the controller directly.
    // Both save buttons carry the object name "save", so a search by name must start inside the
    // right page or dialog.
    if (buildingDialog) {
        acceptButton = namedButton(tr2("Save", "@Speichern"), parent, "save");
        dismissButton = namedButton(tr2("Dismiss", "@Verwerfen"), parent, "rejectbtn");
        layout->addWidget(dismissButton);
        layout->addWidget(acceptButton);
    } else {
        saveButton = namedButton(tr2("Save", "@Speichern"), parent, "save");
        layout->addWidget(saveButton);
    }
}

QWidget* KpPhotoFunFactory::createTools(QWidget* parent)
{
    auto* top = new QWidget(parent);
    top->setObjectName(QStringLiteral("topArea"));
    auto* layout = new QHBoxLayout(top);
    // The factory can build more than one editor. Clearing these fields first makes
    // connectEverything() see only the type selector built now, either the box or the three
    // buttons.
    greetingCardButton = frameButton = calendarButton = nullptr;
    typeBox = nullptr;
    if (allButtonsTop()) {
        createAllTools(top);
        typeBox = new QComboBox(top);
        typeBox->setObjectName(QStringLiteral("photofuntype"));
        // The row number is what changeType() receives, so the order of the entries is part of the
        // contract with the controller: 0 calendar sheet, 1 greeting card, 2 picture frame.
        typeBox->insertItem(0, tr2("Calendar sheet", "@Kalenderblätter"));
        typeBox->insertItem(1, tr2("Greeting card", "@Grußkarten"));
        typeBox->insertItem(2, tr2("Picture frame", "@Bilderrahmen"));
        // Picture frame is also the type preset in the button form below. Setting the index in
        // code does not emit activated(), so the controller hears nothing of it.
        typeBox->setCurrentIndex(2);
        layout->addWidget(typeBox);
        createEndButtons(top);
    } else {
        layout->addStretch();
        auto* types = new QButtonGroup(top);
        types->setExclusive(true);
        greetingCardButton = namedButton(tr2("Greeting card", "@Grußkarten"), top, "greetingscard");
        frameButton = namedButton(tr2("Picture frame", "@Bilderrahmen"), top, "pictureframe");
        calendarButton = namedButton(tr2("Calendar sheet", "@Kalenderblätter"), top, "calendarpage");
        for (QPushButton* b : {greetingCardButton, frameButton, calendarButton}) {
            b->setCheckable(true);
            types->addButton(b);
            layout->addWidget(b);
        }
        frameButton->setChecked(true);
        layout->addStretch();
    }
    return top;
}

QWidget* KpPhotoFunFactory::createMainWidget(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("photofunmainarea"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    display = new KpPhotoFunDisplay(frame, QStringLiteral("photofunpaintarea"), buildingDialog);
    // The display spans both rows of column 0 and alone takes up extra width; the category box and
    // the template list share column 1.
    grid->addWidget(display, 0, 0, 2, 1);
    grid->setColumnStretch(0, 10);
    categoryBox = new QComboBox(frame);
    categoryBox->setObjectName(QStringLiteral("photofuncategories"));
    grid->addWidget(categoryBox, 0, 1);
    templateView = new QListWidget(frame);
    templateView->setObjectName(QStringLiteral("photofuntemplates"));
    templateView->setViewMode(QListView::IconMode);
    templateView->setMovement(QListView::Static);
    templateView->setDragDropMode(QAbstractItemView::NoDragDrop);
    templateView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    templateView->setIconSize(QSize(80, 80));
    templateView->setFixedWidth(105);
    grid->addWidget(templateView, 1, 1);
    if (!allButtonsTop()) {
        auto* tools = new QWidget(frame);
        tools->setObjectName(QStringLiteral("photofuntools"));
        // The layout attaches itself to tools, where createAllTools() looks for it, so this line
        // must come first.
        new QVBoxLayout(tools);
        createAllTools(tools);
        grid->addWidget(tools, 0, 2, 2, 1);
    }
    return frame;
}

QWidget* KpPhotoFunFactory::createBottomTools(QWidget* parent)
{
    auto* bottom = new QWidget(parent);
    bottom->setObjectName(QStringLiteral("funBottomArea"));
    auto* layout = new QHBoxLayout(bottom);
    // When all buttons are at the top, the bottom area stays an empty widget, since createTools()
    // has already made the end buttons.
    if (!allButtonsTop()) {
        layout->setContentsMargins(5, 5, 5, 5);
        layout->setSpacing(5);
        layout->addStretch();
        createEndButtons(bottom);
    }
    return bottom;
}

QWidget* KpPhotoFunFactory::createOneButton(const QString& name, Qt::ArrowType arrow, QWidget* parent)
{
    // Without an icon set, a plain tool button with a drawn arrow takes over. The two kinds of
    // button differ in type, which is why the result is a QWidget.
    QIcon* icons = myFactory ? myFactory->createButtonIconSet(name) : nullptr;
    if (icons) {
        auto* button = new KpPushButton(icons, parent, name.toUtf8().constData());
        QPalette palette = button->palette();
        palette.setColor(button->backgroundRole(), QColor(QStringLiteral("#FFF379")));
        button->setPalette(palette);
        // Holding the button down repeats clicked(), so the picture keeps moving.
        button->setAutoRepeat(true);
        return button;
    }
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    return button;
}

void KpPhotoFunFactory::connectEverything()
{
    // The controller needs the list, the category box and the display, so it can be fetched only
    // after they are built, and it must be there before the connections below.
    controller = KpPhotoFunController::instance(templateView, categoryBox, display);
    controller->setOrientButtons(portraitButton, landscapeButton);
    display->setController(controller);
    connect(controller, &KpPhotoFunController::saved, display, &KpPhotoFunDisplay::gotSaved);
    connect(categoryBox, &QComboBox::textActivated, controller, &KpPhotoFunController::changeCategory);
    connect(templateView, &QListWidget::currentItemChanged, display,
            [this](QListWidgetItem* current) { display->changeTemplate(current); });
    // These fields are plain QWidget pointers, which have no clicked() the compiler could check,
    // hence the connections by name. A misspelt name would show only as a warning at run time.
    connect(upButton, SIGNAL(clicked()), display, SLOT(moveUp()));
    connect(downButton, SIGNAL(clicked()), display, SLOT(moveDown()));
    connect(leftButton, SIGNAL(clicked()), display, SLOT(moveLeft()));
    connect(rightButton, SIGNAL(clicked()), display, SLOT(moveRight()));
    connect(zoomInButton, SIGNAL(clicked()), display, SLOT(zoomIn()));
    connect(zoomOutButton, SIGNAL(clicked()), display, SLOT(zoomOut()));
    connect(textButton, &QPushButton::clicked, display, &KpPhotoFunDisplay::showTextDialog);
    connect(dateButton, &QPushButton::clicked, display, &KpPhotoFunDisplay::showCalendarDialog);
    // The signal's bool goes straight into setEnabled(), so the button is enabled on true and
    // disabled on false.
    connect(controller, &KpPhotoFunController::greetingCardActivated, textButton, &QWidget::setEnabled);
    connect(controller, &KpPhotoFunController::calendarActivated, dateButton, &QWidget::setEnabled);
    connect(portraitButton, &QPushButton::clicked, display, &KpPhotoFunDisplay::toPortrait);
    connect(landscapeButton, &QPushButton::clicked, display, &KpPhotoFunDisplay::toLandscape);
    connect(display, &KpPhotoFunDisplay::newOrientation, controller, &KpPhotoFunController::newOrientation);
    // createTools() makes either the three buttons or the box, never both, so one branch fits each
    // form.
    if (greetingCardButton && frameButton && calendarButton) {
        connect(greetingCardButton, &QPushButton::clicked, controller, &KpPhotoFunController::setTypeGreetingCard);
        connect(frameButton, &QPushButton::clicked, controller, &KpPhotoFunController::setTypeFrame);
        connect(calendarButton, &QPushButton::clicked, controller, &KpPhotoFunController::setTypeCalendar);
    } else if (typeBox) {
        connect(typeBox, qOverload<int>(&QComboBox::activated), controller, &KpPhotoFunController::changeType);
    }
    if (saveButton)
        connect(saveButton, &QPushButton::clicked, controller, &KpPhotoFunController::savePhotoFunProduct);
    if (acceptButton && dialog)
        connect(acceptButton, &QPushButton::clicked, dialog, &QDialog::accept);
    if (dismissButton && dialog)
        connect(dismissButton, &QPushButton::clicked, dialog, &QDialog::reject);
}

// ---- small dialogs -------------------------------------------------------------------------

bool KpPhotoFunFactory::createFreeTextDialog(QWidget* parent, QString& text, QFont& font, QColor& colour,
                                             QString& alignment, int maxSize)
{
    // The dialog lives on the stack and owns its controls, so everything needed from them must be
    // read before this method returns.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("photofuntextdialog"));
    d.setWindowTitle(tr2("Text for greeting card", "@Grußtext"));
    d.setModal(true);
    d.setMinimumSize(200, 100);
    d.setSizeGripEnabled(false);
    auto* grid = new QGridLayout(&d);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    auto* label = new QLabel(tr2("Please insert text:", "@Bitte geben Sie den Text ein:"), &d);
    label->setObjectName(QStringLiteral("photofuntextdialog_text"));
    grid->addWidget(label, 0, 0, 1, 6);
    auto* edit = new QTextEdit(&d);
    edit->setObjectName(QStringLiteral("photofuntextdialog_textedit"));
    // Pasted text loses its formatting; the font, colour and alignment come from the buttons and
    // apply to the whole text.
    edit->setAcceptRichText(false);
    edit->setPlainText(text);
    grid->addWidget(edit, 1, 0, 1, 6);
    QPushButton* left = namedButton(tr2(" Left-justified", "@  Linksbündig  "), &d, "photofuntextdialog_left");
    QPushButton* centre = namedButton(tr2("Centered", "@  Zentriert  "), &d, "photofuntextdialog_center");
    QPushButton* right = namedButton(tr2(" Right-justified", "@  Rechtsbündig  "), &d, "photofuntextdialog_right");
    auto* alignments = new QButtonGroup(&d);
    alignments->setExclusive(true);
    int column = 0;
    // The three buttons take columns 0 to 2. Column 3 stays free as a gap, and font and colour
    // follow in columns 4 and 5.
    for (QPushButton* b : {left, centre, right}) {
        b->setCheckable(true);
        alignments->addButton(b);
        grid->addWidget(b, 2, column++);
    }
    // If the alignment passed in is none of the three words, no button is checked, and unless the
    // user picks one it comes back unchanged.
    left->setChecked(alignment == QLatin1String("left"));
    centre->setChecked(alignment == QLatin1String("center"));
    right->setChecked(alignment == QLatin1String("right"));
    QPushButton* fontButton = namedButton(tr2("Font", "@  Font  "), &d, "photofuntextdialog_font");
    QPushButton* colourButton = namedButton(tr2("Color", "@  Farbe  "), &d, "photofuntextdialog_farbe");
    grid->addWidget(fontButton, 2, 4);
    grid->addWidget(colourButton, 2, 5);
    QPushButton* ok = namedButton(tr2("OK", "@  OK  "), &d, "photofuntextdialog_ok");
    QPushButton* cancel = namedButton(tr2("Cancel", "@  Abbrechen  "), &d, "photofuntextdialog_cancel");
    ok->setDefault(true);
    grid->addWidget(ok, 3, 4);
    grid->addWidget(cancel, 3, 5);
    grid->setColumnMinimumWidth(3, 10);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    connect(fontButton, &QPushButton::clicked, this, &KpPhotoFunFactory::createFontDialog);
    connect(colourButton, &QPushButton::clicked, this, &KpPhotoFunFactory::createColorDialog);

    // The choosers work on copies that only OK takes over; the limit is this template's.
    editedFont = font;
    editedColour = colour;
    maxFontSize = maxSize;
    // The choosers open on top of this dialog. The pointer is cleared right after exec(), because
    // the dialog it refers to ends with this method.
    chooserParent = &d;
    // On anything but OK the method leaves all four references as they were.
    const bool accepted = d.exec() == QDialog::Accepted;
    chooserParent = nullptr;
    if (!accepted)
        return false;
    text = KpPLUGIN::typedText(*edit->document());
    if (left->isChecked())
        alignment = QStringLiteral("left");
    else if (centre->isChecked())
        alignment = QStringLiteral("center");
    else if (right->isChecked())
        alignment = QStringLiteral("right");
    font = editedFont;
    colour = editedColour;
    return true;
}

void KpPhotoFunFactory::createCalendarDialog(QWidget* parent, int& month, int& year, QFont& font, int maxSize)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("photofuncalendardialog"));
    d.setWindowTitle(tr2("Calendar", "@Kalender"));
    d.setModal(true);
    d.setMinimumSize(80, 60);
    d.setSizeGripEnabled(false);
    auto* grid = new QGridLayout(&d);
    auto* label = new QLabel(tr2("Please select month and year.", "@Bitte wählen Sie Monat und Jahr aus."), &d);
    label->setObjectName(QStringLiteral("photofuncalendardialog_text"));
    grid->addWidget(label, 0, 0, 1, 2);
    auto* mxy = new QLabel(tr2("Month/Year", "@Monat / Jahr"), &d);
    mxy->setObjectName(QStringLiteral("photofuncalendardialog_mxy"));
    grid->addWidget(mxy, 1, 0);
    // The selector starts at the month and year passed in and is read again after exec().
    auto* selector = new KpValidUntilEdit(&d, "photofuncalendardialog_vuedit", month, year);
    grid->addWidget(selector, 1, 1);
    QPushButton* ok = namedButton(tr2("OK", "@  OK   "), &d, "photofuncalendardialog_ok");
    QPushButton* fontButton = namedButton(tr2("Font", "@  Font  "), &d, "photofuncalendardialog_font");
    grid->addWidget(ok, 2, 0);
    grid->addWidget(fontButton, 2, 1);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    connect(fontButton, &QPushButton::clicked, this, &KpPhotoFunFactory::createFontDialog);

    // editedColour is not set here, because this dialog has no colour button.
    editedFont = font;
    maxFontSize = maxSize;
    chooserParent = &d;
    // There is no Cancel button; closing the window gives Rejected.
    const bool accepted = d.exec() == QDialog::Accepted;
    chooserParent = nullptr;
    // Month and year are taken however the dialog ends; a font only on OK.
    month = selector->month();
    year = selector->year();
    if (accepted)
        font = editedFont;
}

void KpPhotoFunFactory::createFontDialog()
{
    // shown is kept apart from chosen as the reference for telling below whether the user changed
    // more than the size.
    const QFont shown = shownInDialog(editedFont);
    QFont chosen = shown;
    bool ok = false;
    // A chooser that was set takes the place of Qt's dialog. It gets the font by reference and
    // changes it in place.
    if (fontChooser) {
        ok = fontChooser(chosen, chooserParent);
    } else {
        chosen = QFontDialog::getFont(&ok, shown, chooserParent, QString(),
                                      QFontDialog::DontUseNativeDialog);
    }
    // On cancel editedFont stays as it was, including what an earlier visit to the chooser set.
    if (!ok)
        return;
    // Only the size changed: the text keeps its own family and style.
    if (sameFace(chosen, shown)) {
        // Starts from editedFont, not from shown: if the text asks for a family that is not
        // installed, shown names the substitute. Choosing only size 18 then keeps the requested
        // family and sets it to 18 points.
        QFont kept = editedFont;
        kept.setPointSize(chosen.pointSize());
        chosen = kept;
    }
    // Applied last, so it covers both ways above: with a limit of 24 a choice of 36 becomes 24. A
    // limit of 0 or below, such as the default -1, means none. A font that never passes through
    // the chooser is not cut down.
    if (maxFontSize > 0 && chosen.pointSize() > maxFontSize)
        chosen.setPointSize(maxFontSize);
    editedFont = chosen;
}

void KpPhotoFunFactory::createColorDialog()
{
    // Starts from the working colour, so a second visit opens at the first choice.
    const QColor chosen = colorChooser ? colorChooser(editedColour, chooserParent)
                                       : QColorDialog::getColor(editedColour, chooserParent);
    // An invalid colour means that the user cancelled, and the working colour stays.
    if (chosen.isValid())
        editedColour = chosen;
}
