/*
 * Declares a dialog that keeps its own copies of the settings; the accessors return this pending
 * state, which the product receives only through accept().
 */
#ifndef KPPAGENUMBERINGDIALOG_H
#define KPPAGENUMBERINGDIALOG_H

// The dialog in which the user sets the automatic page numbers of a product: position,
// margins, font and colour, with a preview label.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QDialog>

class QButtonGroup;
class QLabel;
class QSpinBox;

namespace fun_040904 {

class KpComplexProduct;

class KpPageNumberingDialog : public QDialog
{
    Q_OBJECT

public:
    KpPageNumberingDialog(QWidget* parent, KpComplexProduct& product);

    // From 0 to 6, where 0 means no page numbers.
    int position() const;
    QFont dialogFont() const { return myFont; }
    QColor dialogColor() const { return myColor; }
    QPoint margins() const { return myMargins; }
    QSpinBox* verticalMarginBox() const { return myVertical; }
    QSpinBox* horizontalMarginBox() const { return myHorizontal; }
    QButtonGroup* positionGroup() const { return myPositions; }
    QLabel* previewLabel() const { return myLabel; }

public slots:
    void accept() override;
    void reject() override;
    void setMarginWidth(int value);
    void setMarginHeight(int value);
    void changeFont();
    void changeColor();
    void positionChanged(bool checked);
    void updateMarginEdits();
    void updateLabel();

private:
    // Not owned. It is taken from a reference, so it is never null, but the product must outlive
    // the dialog.
    KpComplexProduct* myProduct;
    QFont myFont;
    QColor myColor;
    // x is the side margin and y the one to top or bottom, in millimetres; the spin boxes' slots
    // keep it current.
    QPoint myMargins;
    QButtonGroup* myPositions = nullptr;
    QSpinBox* myVertical = nullptr;
    QSpinBox* myHorizontal = nullptr;
    QLabel* myLabel = nullptr;
};

} // namespace fun_040904

#endif // KPPAGENUMBERINGDIALOG_H
