#ifndef KPTEXTBOXEDITOR_H
#define KPTEXTBOXEDITOR_H

// The dialog in which the user edits a text box: the rich text with its fonts, colours and
// paragraph alignment, and the box's background colour. It changes nothing by itself; the
// text box reads toHtml() and the background fields after the dialog was accepted.
//
//   KpTextBoxEditor editor(box);
//   if (KpDialogs::exec(&editor) == QDialog::Accepted) ... editor.toHtml() ...

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>

class QAbstractButton;
class QPushButton;

namespace fun_040904 {

class KpGITextBox;
class KpTextEdit;

class KpTextBoxEditor : public QDialog
{
    Q_OBJECT

public:
    explicit KpTextBoxEditor(const KpGITextBox& box);
    ~KpTextBoxEditor() override;

    QSize sizeHint() const override { return QSize(250, 350); }

    QString toHtml() const;
    QColor backgroundColor() const { return myBackgroundColor; }
    bool usesBackgroundColor() const { return myUsesBackgroundColor; }
    void setBackgroundColor(const QColor& color);
    KpTextEdit* textEdit() const { return myTextEdit; }
    QAbstractButton* backgroundCheckBox() const { return myBackgroundCheckBox; }
    // The alignment tool of the flag (null when there is none).
    QPushButton* alignmentButton(Qt::Alignment alignment) const;

public slots:
    void setFont();
    void setTextColor();
    void setTextAlignment();
    void reactOnChangedCursorPos();
    void reactOnChangedSelection();
    void setBackgroundColor();
    void setUsesBackgroundColor(bool on);
    void setTextAlignmentLeft();
    void setTextAlignmentRight();
    void setTextAlignmentCenter();
    void setTextAlignmentJustify();

private:
    void updateViewPortBackground();
    QWidget* createToolsWidget();
    QPushButton* createTool(const QString& icon, const QString& toolTip, QObject* receiver,
                            const char* slot, QObject* enabler, const char* signal,
                            QWidget* parent);
    void addAlignmentButton(Qt::Alignment alignment, QPushButton* button);
    void syncCurrentAlignment();

    QAbstractButton* myBackgroundCheckBox = nullptr;
    KpTextEdit* myTextEdit = nullptr;
    QHash<int, QPushButton*> myAlignmentButtons;
    QColor myBackgroundColor;
    bool myUsesBackgroundColor = false;
};

} // namespace fun_040904

#endif // KPTEXTBOXEDITOR_H
