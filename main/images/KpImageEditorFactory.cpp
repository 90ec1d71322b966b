/*
 * Builds the picture editor dialog and decides what happens to the edits when it closes. The
 * factory puts an editor, with its canvas, view and tool row, into a dialog; the tools call slots
 * of the canvas or the view directly, so the dialog takes no part in single edits. A caller hands
 * over a picture with workOnImage() and then runs exec(), which prepares the canvas, shows the
 * dialog and cleans up afterwards. Save goes through accept() and storeEdits(), which can keep the
 * dialog open; Dismiss goes through reject(). The dialog finds its canvas by object name, so the
 * names given here have to match.
 */
#include "KpImageEditorFactory.h"
#include "KpMessageText.h"

#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCanvas.h"
#include "KpFatal.h"
#include "KpImageDisplay.h"
#include "KpImageSettings.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpPhotoFunFactory.h"
#include "KpTR.h"

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The tool row: the tools side by side with the row's gaps, each line centred; tools that do
// not fit into the row's width go on to the next line, so that no tool and no label is cut
// (text tools are far wider than icons, and German texts wider than English ones).
class KpToolRowLayout : public QLayout
{
public:
    explicit KpToolRowLayout(QWidget* parent) : QLayout(parent) {}
    // QLayout leaves its items to the subclass. takeAt() answers null once the list is empty,
    // which ends the loop. Deleting an item does not delete its widget, which belongs to its
    // parent widget.
    ~KpToolRowLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    // The spacer has no height, so it never makes a line taller. arrange() recognises a gap by its
    // spacerItem() and reads only its size hint.
    void addGap(int width) { addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)); }

    // addWidget() of the base class also ends here, with the widget wrapped in an item. The layout
    // owns the item from now on.
    void addItem(QLayoutItem* item) override { items.append(item); }
    int count() const override { return int(items.size()); }
    // value() answers null for an index out of range, which is how Qt's walk over a layout notices
    // the end.
    QLayoutItem* itemAt(int index) const override { return items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // QList::takeAt() demands a valid index, while Qt may ask a layout for one past the end.
        // The item taken belongs to the caller.
        return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A trial run without moving anything. The rectangle's height of 0 does no harm, as arrange()
    // works from the width and the top edge only.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // Spacing is counted after the last item too: two tools of 30 with a spacing of 4 give 68,
    // where arrange() needs 64. A row of the hinted width therefore stays on one line.
    QSize sizeHint() const override
    {
        // One line as wide as all tools together.
        const QMargins m = contentsMargins();
        int w = 0;
        int h = 0;
        for (QLayoutItem* item : items) {
            // A spacer also reports itself as empty, so it has to be told apart from a hidden
            // tool, which takes no room.
            if (item->isEmpty() && !item->spacerItem())
                continue;
            w += item->sizeHint().width() + spacing();
            h = qMax(h, item->sizeHint().height());
        }
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    // Wide and high enough for the largest single tool, so the row may shrink until each line
    // holds one tool. Gaps do not count. The height for several lines comes from heightForWidth().
    QSize minimumSize() const override
    {
        const QMargins m = contentsMargins();
        QSize size;
        for (QLayoutItem* item : items)
            if (!item->isEmpty())
                size = size.expandedTo(item->sizeHint());
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Lays the items out in lines inside the rectangle; answers the height they need.
    int arrange(const QRect& rect, bool place) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        // One empty line to begin with, so that last() is valid from the first item on.
        QList<QList<QLayoutItem*>> lines(1);
        int lineWidth = 0;
        for (QLayoutItem* item : items) {
            const bool gap = item->spacerItem() != nullptr;
            if (item->isEmpty() && !gap)
                continue;
            const int w = item->sizeHint().width();
            // With a width of 100, a spacing of 4 and tools of 40, the second tool fits (44 + 40 =
            // 84) and the third does not (88 + 40 = 128). A tool wider than the whole area still
            // goes on an empty line instead of opening line after line.
            if (!lines.last().isEmpty() && lineWidth + w > area.width()) {
                // A gap that would start a new line is dropped.
                if (gap)
                    continue;
                lines.append(QList<QLayoutItem*>());
                lineWidth = 0;
            }
            // Happens where the tools before the first gap are hidden, as showUndoTools(false)
            // does; the row would otherwise start off centre. Later lines get their first tool as
            // soon as they are opened.
            if (gap && lines.last().isEmpty())
                continue;
            lines.last().append(item);
            lineWidth += w + spacing();
        }
        int y = area.top();
        for (QList<QLayoutItem*>& line : lines) {
            // A gap that still fitted before the next tool wrapped would count in the width and
            // push the line to the left.
            while (!line.isEmpty() && line.last()->spacerItem())
                line.removeLast();
            int width = 0;
            int height = 0;
            for (QLayoutItem* item : line) {
                width += item->sizeHint().width();
                height = qMax(height, item->sizeHint().height());
            }
            // Spacing lies only between items here, unlike in lineWidth, which has one after each
            // item.
            width += spacing() * qMax(0, int(line.size()) - 1);
            // A line of 84 in an area of 100 starts 8 from the left. A line wider than the area
            // starts at its left edge, not outside it.
            int x = area.left() + qMax(0, (area.width() - width) / 2);
            if (place) {
                for (QLayoutItem* item : line) {
                    const QSize hint = item->sizeHint();
                    // Tools keep their hinted size and are centred in the line's height: a tool 22
                    // high in a line of 30 sits 4 lower.
                    item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
                    x += hint.width() + spacing();
                }
            }
            y += height + spacing();
        }
        // Takes off the spacing added after the last line. Two lines of 30 with a spacing of 4 and
        // margins of 5 need 68 - 4 + 10 = 74; without any items only the margins remain.
        return y - spacing() - area.top() + m.top() + m.bottom();
    }

    QList<QLayoutItem*> items;
};

} // namespace

// ---- editor widget -------------------------------------------------------------------------

KpImageEditor::KpImageEditor(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name && *name)
        setObjectName(QString::fromUtf8(name));
    // The dialog looks its canvas up as its own object name plus "_Canvas". The name worked out
    // here has to agree with that, even where no name is passed in, as in addDialog().
    const QString n = KpCanvas::ownerName(this, name);
    myCanvas = new KpCanvas(this, (n + QStringLiteral("_Canvas")).toUtf8().constData());
    myCanvas->setWorkUpright(true);
    myView = new KpImageCanvasView(myCanvas, this,
                                   (n + QStringLiteral("_CanvasView")).toUtf8().constData());
    // The view sets its zoom whenever the canvas announces new content. Connections written with
    // SIGNAL and SLOT are matched at run time, so a renamed slot shows up only as a warning there.
    connect(myCanvas, SIGNAL(newContent(bool)), myView, SLOT(initZoom(bool)));
}

KpImageEditor::~KpImageEditor()
{
    // The canvas was given the same ratio pointers. As a child object it is destroyed after this
    // body has run, so its own destructor must not read them.
    qDeleteAll(ownedRatios);
}

void KpImageEditor::workOnImage(const KpImagePtr& picture)
{
    myCanvas->workOnImage(picture);
}

void KpImageEditor::aboutToShow()
{
    myCanvas->aboutToShow();
}

void KpImageEditor::aboutToHide()
{
    myCanvas->aboutToHide();
}

void KpImageEditor::checkFunEditorUsed(bool show)
{
    // Stays null where createTools() made no fun tool, because the factory does not use the fun
    // dialog.
    if (myFunTool)
        myFunTool->setVisible(show);
}

// ---- dialog --------------------------------------------------------------------------------

KpImageEditorDialog::KpImageEditorDialog(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(true);
}

// Looks the canvas up on first use and keeps the pointer. The search goes through all levels of
// children, so it finds the canvas inside the editor. The dialog must have its name and its editor
// before the first call.
KpCanvas* KpImageEditorDialog::canvas()
{
    if (!myCanvas) {
        const QString child = objectName() + QStringLiteral("_Canvas");
        myCanvas = findChild<KpCanvas*>(child);
        if (!myCanvas)
            KpFatal::stop(QStringLiteral("*** KpImageEditorDialog::polish: no child named \"%1\", "
                                         "bailing out.")
                              .arg(child));
    }
    return myCanvas;
}

bool KpImageEditorDialog::event(QEvent* e)
{
    // The base class handles the event first, then the pointer is dropped and looked up afresh. A
    // dialog built without a canvas is thus noticed when it is first shown, not at some later
    // edit.
    if (e->type() == QEvent::Polish || e->type() == QEvent::PolishRequest) {
        const bool handled = QDialog::event(e);
        myCanvas = nullptr;
        canvas();
        return handled;
    }
    return QDialog::event(e);
}

// The names are the ones createTools() gives these tools. A tool that is not found is passed over
// silently, so a name has to be changed in both places.
void KpImageEditorDialog::showUndoTools(bool show)
{
    for (const char* name : {"backtooriginalworkbutton", "undoworkbutton", "redoworkbutton"}) {
        if (QWidget* tool = findChild<QWidget*>(QString::fromLatin1(name)))
            tool->setVisible(show);
    }
}

// For a picture of the program's store: Save writes it through storeEdits(), and the steps back
// and forward are offered.
void KpImageEditorDialog::workOnImage(KpImagePtr img)
{
    memoryPicture = false;
    canvas()->workOnImage(img);
    showUndoTools(true);
}

// For a picture held by the caller in memory. Save then stores nothing and sends no
// imageChanged(), and the undo tools are hidden.
void KpImageEditorDialog::workOnImage(QImage* img)
{
    memoryPicture = true;
    canvas()->workOnImage(img);
    showUndoTools(false);
}

// Needs workOnImage() first. aboutToShow() comes before the test because only then is it known
// whether the picture can be read. If it cannot, the dialog never opens and the caller gets the
// same result as after Dismiss. The cleaning up below runs in both cases.
int KpImageEditorDialog::exec()
{
    KpCanvas* c = canvas();
    c->aboutToShow();
    // A picture that cannot be read has been named in a box; there is nothing to edit.
    const int result = c->pictureUnreadable() ? int(QDialog::Rejected) : QDialog::exec();
    c->aboutToHide();
    c->invalidateMyImage();
    c->releasePicture();
    return result;
}

// The message is rich text, so the folder name is escaped before it goes in; otherwise a name with
// "<" or "&" could be taken for markup.
void KpImageEditorDialog::pictureNotStored()
{
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("The edited picture could not be saved."),
                        tr("@Das bearbeitete Bild konnte nicht gespeichert werden.")),
        KpTR::TRANSLATE(tr("<qt>The picture could not be written into the folder<br><b>%1</b><br>Check if "
                           "there is enough space left on your device and if the folder may be written. "
                           "The picture keeps its former state.</qt>"),
                        tr("@<qt>Das Bild konnte nicht in den Ordner<br><b>%1</b><br>geschrieben werden. "
                           "Überprüfen Sie, ob Ihre Festplatte voll ist und ob der Ordner beschrieben "
                           "werden darf. Das Bild behält seinen bisherigen Stand.</qt>"))
            .arg(KpPLUGIN::KpMessageText::escaped(QDir::toNativeSeparators(KpImageSettings::imageDirectory()))),
        QMessageBox::Ok, QMessageBox::Ok);
}

// Answers whether the dialog may close. The lastStore... answers of the canvas belong to the
// syncKpImage() call made here, so they are asked for only after it. Cancelling is tested before
// failing, so a customer who cancels sees no error box.
bool KpImageEditorDialog::storeEdits(bool wasEdited)
{
    if (memoryPicture)
        return true;
    KpImagePtr stored = canvas()->syncKpImage(true);
    // Cancelled while the whole picture was worked on: nothing is stored, the edits stay.
    if (canvas()->lastStoreCancelled())
        return false;
    // A failed store without any edit does not hold the dialog open, since nothing of the
    // customer's would be lost.
    if (canvas()->lastStoreFailed() && wasEdited) {
        // Nothing is reported: the cart line keeps its picture, the edits stay in the dialog.
        // Where the program's copy of the picture was lost or damaged meanwhile and could not
        // be made again, the edits could not be made on it: that is named, not the folder.
        const KpImagePtr source = canvas()->currentImage();
        if (canvas()->lastStoreSourceUnread() && source)
            KpImageDisplay::imageDeletedRequester(source.get());
        else
            pictureNotStored();
        return false;
    }
    // Both forms of the signal are sent, one with the row and one without. Saving an unedited
    // picture closes the dialog without telling the listeners.
    if (wasEdited && stored) {
        emit imageChanged(stored);
        emit imageChanged(row, stored);
    }
    return true;
}

void KpImageEditorDialog::accept()
{
    KpCanvas* c = canvas();
    // Read before the question about the selection, so a crop made below has to be added to it by
    // hand.
    bool wasEdited = c->isEdited();
    if (c->checkRubberValidForOperation(false)) {
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Question,
            KpTR::TRANSLATE(tr("There still is a selection active."),
                            tr("@Sie haben noch einen Ausschnitt markiert.")),
            KpTR::TRANSLATE(tr("Do you want to crop the picture with it?"),
                            tr("@Wollen Sie damit das Bild beschneiden?")),
            QMessageBox::NoButton, QMessageBox::NoButton);
        box.setWindowModality(Qt::WindowModal);
        QPushButton* cropButton =
            box.addButton(KpTR::TRANSLATE(tr("Crop"), tr("@Beschneiden")), QMessageBox::AcceptRole);
        QPushButton* abort =
            box.addButton(KpTR::TRANSLATE(tr("Abort"), tr("@Abbrechen")), QMessageBox::RejectRole);
        box.addButton(KpTR::TRANSLATE(tr("Do Not Crop"), tr("@Nicht Beschneiden")),
                      QMessageBox::DestructiveRole);
        // Escape or closing the box counts as Abort, which returns to the editor with the edits
        // and the selection untouched.
        box.setEscapeButton(abort);
        box.exec();
        QAbstractButton* answer = box.clickedButton();
        if (!answer || answer == abort)
            return;
        if (answer == cropButton) {
            c->crop();
            // Without this, a crop as the only edit would be stored without imageChanged(), and a
            // failure to store it would go unreported. "Do Not Crop" skips this block and stores
            // the picture as it is.
            wasEdited = true;
        }
    }
    // A picture that cannot be written leaves the dialog open: the customer may try again
    // or dismiss the edits.
    if (!storeEdits(wasEdited))
        return;
    // Comes after storing, so that a selection left uncropped is still there when storing fails or
    // is cancelled.
    c->resetRubberBand();
    done(1);
}

// Escape and the window's close button also end here through QDialog. The edited mark is cleared
// before the sync, so that the canvas no longer counts as edited when it is synchronised without
// storing.
void KpImageEditorDialog::reject()
{
    KpCanvas* c = canvas();
    c->setEdited(false);
    c->syncKpImage(false);
    // The caller's picture gets back what it was: Dismiss keeps nothing of the edits.
    c->restoreCallerImage();
    done(0);
}

bool KpImageEditorDialog::hasBeenCropped(bool mark)
{
    return canvas()->hasBeenCropped(mark);
}

bool KpImageEditorDialog::hasBeenRotated(bool mark)
{
    return canvas()->hasBeenRotated(mark);
}

// ---- factory -------------------------------------------------------------------------------

QWidget* KpImageEditorFactory::addDialog()
{
    KpMainWindow* window = mainApplicationWindow;
    // canvas() builds the child name from this one and looks for "OrderImageEditor_Canvas".
    // Without a main window the dialog has no parent, and the caller has to see to its deletion.
    auto* dialog = new KpImageEditorDialog(window, "OrderImageEditor");
    dialog->setWindowTitle(KpTR::TRANSLATE(tr("Edit picture"), tr("@Bild bearbeiten")));
    KpImageEditor* editor = createWidget(dialog, nullptr);

    // Without a factory, or where the factory makes no button, a plain one with the same object
    // name takes its place.
    auto makeButton = [&](const QString& text, const char* name) {
        QPushButton* button = myFactory ? myFactory->createButton(text, dialog, name, true) : nullptr;
        if (!button) {
            button = new QPushButton(text, dialog);
            button->setObjectName(QLatin1String(name));
        }
        return button;
    };
    QPushButton* save = makeButton(KpTR::TRANSLATE(tr("Save"), tr("@Speichern")), "saveworkbutton");
    connect(save, SIGNAL(clicked()), dialog, SLOT(accept()));
    QPushButton* dismiss = makeButton(KpTR::TRANSLATE(tr("Dismiss"), tr("@Verwerfen")), "rejectbtn");
    connect(dismiss, SIGNAL(clicked()), dialog, SLOT(reject()));

    // The box only arranges the two buttons in the platform's order. Its own accepted() and
    // rejected() signals stay unconnected, as each button already calls the dialog; connecting
    // them too would run accept() twice.
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, dialog);
    buttons->addButton(dismiss, QDialogButtonBox::RejectRole);
    buttons->addButton(save, QDialogButtonBox::AcceptRole);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor, 10);
    layout->addWidget(buttons);

    if (window)
        window->addDialog(dialog);
    return dialog;
}

KpImageEditor* KpImageEditorFactory::createWidget(QWidget* parent, const char* name)
{
    auto* editor = new KpImageEditor(parent, name);
    // Equal minimum and maximum fix the size. The tool row's margins of 5 leave 690 of the 700 for
    // tools, and what does not fit wraps and takes height from the view.
    editor->setMinimumSize(700, 500);
    editor->setMaximumSize(700, 500);
    if (myFactory)
        myFactory->setFrameStyle(editor->canvasView(), 1);
    QWidget* tools = createTools(editor);

    auto* layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(7, editor, nullptr))
            layout->addWidget(line);
    }
    // The stretch gives the view all the height that the tool row and the optional lines leave.
    layout->addWidget(editor->canvasView(), 10);
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(8, editor, nullptr))
            layout->addWidget(line);
    }
    return editor;
}

namespace {

// Makes new ratios on each call; the caller has to see to their deletion.
QList<KpAspectRatio*> builtInEditorRatios()
{
    struct Row
    {
        const char* algorithm;
        bool constrained;
        int x;
        int y;
        const char* english;
        const char* german;
    };
    // The texts are only marked for translation here and translated in the loop, since a static
    // table is filled once, whatever language is set. The order is that of the combo box. The two
    // 16:9 rows differ only in the constrained flag and the caption.
    static const Row rows[] = {
        {"freehand", false, 1, 0, QT_TRANSLATE_NOOP("KpImageEditorFactory", "Freehand"),
         QT_TRANSLATE_NOOP("KpImageEditorFactory", "@Freihand")},
        {"standard", true, 3, 2, QT_TRANSLATE_NOOP("KpImageEditorFactory", "3:2 small picture"),
         QT_TRANSLATE_NOOP("KpImageEditorFactory", "@3:2 Kleinbild")},
        {"standard", true, 4, 3, QT_TRANSLATE_NOOP("KpImageEditorFactory", "4:3 digicam"),
         QT_TRANSLATE_NOOP("KpImageEditorFactory", "@4:3 Digicam")},
        {"standard", true, 1, 1, QT_TRANSLATE_NOOP("KpImageEditorFactory", "Squared"),
         QT_TRANSLATE_NOOP("KpImageEditorFactory", "@Quadratisch")},
        {"standard", true, 16, 9, QT_TRANSLATE_NOOP("KpImageEditorFactory", "16:9"),
         QT_TRANSLATE_NOOP("KpImageEditorFactory", "@16:9")},
        {"standard", false, 16, 9, QT_TRANSLATE_NOOP("KpImageEditorFactory", "16:9 maximum"),
         QT_TRANSLATE_NOOP("KpImageEditorFactory", "@16:9 Maximal")},
    };
    QList<KpAspectRatio*> ratios;
    int n = 1;
    for (const Row& row : rows) {
        // The object names run from ratio1 to ratio6.
        ratios << KpAspectRatio::createAspectRatio(
            QString::fromLatin1(row.algorithm), row.constrained, row.x, row.y,
            QStringLiteral("KpImageEditorFactory::createTools::ratio%1").arg(n++),
            KpTR::TRANSLATE(KpImageEditorFactory::tr(row.english), KpImageEditorFactory::tr(row.german)),
            false);
    }
    return ratios;
}

} // namespace

QWidget* KpImageEditorFactory::createTools(QWidget* parent)
{
    // Any other parent stops the program here, because the tools need an editor's canvas and view
    // as receivers.
    auto* editor = qobject_cast<KpImageEditor*>(parent);
    if (!editor)
        KpFatal::stop(QStringLiteral("*** KpImageEditorFactory::createTools: the parent is no "
                                     "picture editor; bailing out."));
    KpCanvas* canvas = editor->canvas();
    KpImageCanvasView* view = editor->canvasView();

    auto* row = new QWidget(editor);
    row->setObjectName(QStringLiteral("worktoolspace"));
    auto* layout = new KpToolRowLayout(row);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);

    // Tools appear in the row in the order of these calls. The row is their parent, so they go
    // with it.
    auto tool = [&](const char* icon, const QString& tip, QObject* receiver, const char* slot,
                    const char* name) {
        QPushButton* button = createTool(QString::fromLatin1(icon), tip, receiver, slot, row,
                                         QString::fromLatin1(name), QString());
        layout->addWidget(button);
        return button;
    };
    // As tool(), but the canvas is also the sender of a signal with a bool, such as canUndo(bool),
    // that enables or disables the button.
    auto enabledTool = [&](const char* icon, const QString& tip, const char* slot,
                           const char* signal, const char* name) {
        QPushButton* button =
            createToolWithEnabler(QString::fromLatin1(icon), tip, canvas, slot, canvas, signal, row,
                                  QString::fromLatin1(name), QString());
        layout->addWidget(button);
        return button;
    };

    enabledTool("backtooriginal_icon",
                KpTR::TRANSLATE(tr("Back to original picture"), tr("@Zurück zum Originalbild")),
                SLOT(backToOriginal()), SIGNAL(canBackToOriginal(bool)), "backtooriginalworkbutton");
    enabledTool("undo_icon", KpTR::TRANSLATE(tr("Undo one step"), tr("@Letzte Aktion zurücknehmen")),
                SLOT(undo()), SIGNAL(canUndo(bool)), "undoworkbutton");
    enabledTool("redo_icon",
                KpTR::TRANSLATE(tr("Redo one step"),
                                tr("@Zurückgenommene Letzte Aktion wiederherstellen")),
                SLOT(redo()), SIGNAL(canRedo(bool)), "redoworkbutton");
    // With the spacing of 4 on both sides, a gap of 20 sets the neighbouring tools 28 apart.
    layout->addGap(20);
    tool("lupe_plus", KpTR::TRANSLATE(tr("Zoom in"), tr("@Vergrössern")), view, SLOT(zoomIn()),
         "zoominworkbutton");
    tool("lupe_minus", KpTR::TRANSLATE(tr("Zoom out"), tr("@Verkleinern")), view, SLOT(zoomOut()),
         "zoomoutworkbutton");
    layout->addGap(10);
    tool("brightness_icon",
         KpTR::TRANSLATE(tr("Change brightness and contrast"), tr("@Bildhelligkeit und Kontrast ändern")),
         canvas, SLOT(adjustBrightnessAndContrast()), "brightnessworkbutton");
    KpApplicationConfig* config = KpApplicationConfig::instance();
    if (config && config->hasImageOptimize())
        tool("optimize_icon", KpTR::TRANSLATE(tr("Optimize"), tr("@Bild optimieren")), canvas,
             SLOT(optimizeImage()), "optimizeimageworkbutton");
    if (myFactory && myFactory->useRemoveRedEyeFunction())
        tool("redeyes_icon", KpTR::TRANSLATE(tr("Remove red eyes"), tr("@Rote Augen entfernen")),
             canvas, SLOT(removeRedEyes()), "redeyesworkbutton");
    tool("grey_icon", KpTR::TRANSLATE(tr("Change to greyscale"), tr("@in Graustufen wandeln")), canvas,
         SLOT(turnGray()), "grayworkbutton");
    layout->addGap(10);
    tool("turnleft_icon", KpTR::TRANSLATE(tr("Rotate counterclockwise"), tr("@Drehen Links")), canvas,
         SLOT(rotateLeft()), "turnleftworkbutton");
    tool("turnright_icon", KpTR::TRANSLATE(tr("Rotate clockwise"), tr("@Drehen Rechts")), canvas,
         SLOT(rotateRight()), "turnrightworkbutton");
    tool("mirror_icon", KpTR::TRANSLATE(tr("Mirror"), tr("@Spiegeln")), canvas, SLOT(mirror()),
         "mirrorworkbutton");
    tool("invert_icon", KpTR::TRANSLATE(tr("Reverse"), tr("@Invertieren")), canvas, SLOT(invert()),
         "invertworkbutton");
    layout->addGap(20);
    tool("crop_icon", KpTR::TRANSLATE(tr("Crop"), tr("@Ausschnitt")), canvas, SLOT(crop()),
         "cropworkbutton");

    auto* ratioBox = new QComboBox(row);
    ratioBox->setObjectName(QStringLiteral("aspectRatioComboBox"));
    layout->addWidget(ratioBox);
    // activated() is sent only for a choice made by the customer, so filling the box below does
    // not call the canvas.
    connect(ratioBox, SIGNAL(activated(int)), canvas, SLOT(setRubberAspectRatio(int)));
    layout->addGap(20);

    if (myFactory && myFactory->useFunDialog()) {
        KpPhotoFunFactory::instance()->addDialog();
        QPushButton* fun = tool("photofun_icon", KpTR::TRANSLATE(tr("Fun"), tr("@Fun")), canvas,
                                SLOT(photoFun()), "photofunworkbutton");
        // Lets checkFunEditorUsed() show or hide the tool later.
        editor->setFunTool(fun);
        connect(canvas, SIGNAL(rescale(double)), view, SLOT(rescale2(double)));
    }

    QList<KpAspectRatio*>* configured =
        config ? config->aspectRatioList(QStringLiteral("editor_aspectratios")) : nullptr;
    QList<KpAspectRatio*> ratios = configured ? *configured : QList<KpAspectRatio*>();
    // Deletes only the list object; the ratios it pointed to live on in the copy.
    delete configured;
    // A missing and an empty configured list are treated alike, so the box always offers something
    // to choose.
    if (ratios.isEmpty())
        ratios = builtInEditorRatios();
    // The ratios are handed to the editor because this list is local and ends with the function,
    // while the canvas goes on working with the ratios.
    editor->keepRatios(ratios);
    canvas->setRubberAspectRatioList(&ratios);
    // The position in the box is what setRubberAspectRatio() receives, so the box must keep the
    // order of the list given to the canvas: with the built-in ratios, choosing "4:3 digicam"
    // sends 2.
    for (int i = 0; i < ratios.size(); ++i)
        ratioBox->insertItem(i, ratios.at(i)->caption());
    return row;
}
