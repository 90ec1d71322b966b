#ifndef KPEDITORDATARESOURCE_H
#define KPEDITORDATARESOURCE_H

// The common dialog of the frame and filter editors: it owns a private copy of the description
// being edited, shows its thumbnail at the left and the editor's controls at the right, with
// OK and Cancel below. Every change of a control goes into the copy and repaints the
// thumbnail; the caller takes the result (createData, createFrame, createFilter) after the
// dialog was accepted. Cancelling leaves the caller's description untouched.
//
//   KpEditorFrame dialog(item);
//   if (KpDialogs::exec(&dialog) == QDialog::Accepted)
//       item->changeFrame(dialog.createFrame());

#include <QtCore/Qt>
#include <QtWidgets/QDialog>

class QAbstractButton;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace fun_040904 {

class KpDataResource;

class KpEditorDataResource : public QDialog
{
    Q_OBJECT

public:
    // Takes the data over; the parent is the application's active window.
    explicit KpEditorDataResource(KpDataResource* data);
    ~KpEditorDataResource() override;

    // A new copy of the current state; the caller owns it.
    virtual KpDataResource* createData() const = 0;
    virtual QString windowTitle() const = 0;

    KpDataResource* data() const { return myData; }
    QLabel* thumbLabel() const { return myThumbLabel; }

    // Builds the dialog (title, thumbnail, the editor's controls, OK and Cancel); the concrete
    // constructors call it.
    void init();
    // Paints the thumbnail of the current state anew.
    void updateThumb();

    QSlider* createSlider() const;
    // A check box with the title and, below it, a group box that the check box enables; the
    // slot (SLOT(...)) follows the check box. Answers the group box's layout.
    QVBoxLayout* createCheckableGroupBox(QVBoxLayout* layout, const char* slot,
                                         const QString& title, bool on);
    // The control, a gap of 10 pixels, a label with the text and a stretch, side by side.
    QWidget* createLabeledControl(QWidget* control, const QString& text,
                                  Qt::Orientation orientation);

    // A colour button of the host ("backgroundcolor_icon") calling the slot of this dialog.
    QAbstractButton* createColorButton(const QString& text, const char* slot);
    static QString tr2(const char* english, const char* german);

protected:
    virtual void fillControl(QVBoxLayout* layout) = 0;

    KpDataResource* myData = nullptr;
    QLabel* myThumbLabel = nullptr;
};

} // namespace fun_040904

#endif // KPEDITORDATARESOURCE_H
