#ifndef KPTEXTEDIT_H
#define KPTEXTEDIT_H

// The rich-text field of the text box dialog. Its size hint leaves room for the vertical
// scroll bar when the text wraps at a fixed pixel width, and it is always 150 high.

#include <QtWidgets/QTextEdit>

namespace fun_040904 {

class KpTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit KpTextEdit(const QString& html);
    ~KpTextEdit() override;

    QSize sizeHint() const override;
    // Selects the whole text when nothing is selected.
    virtual void selectAllIfEmpty();
};

} // namespace fun_040904

#endif // KPTEXTEDIT_H
