#ifndef KPIMAGECONFLICTDIALOG_H
#define KPIMAGECONFLICTDIALOG_H

#include <QtWidgets/QDialog>

#include <functional>

class QCheckBox;
class QPixmap;
class QPushButton;

// Asks what to do with a picture that is added to the cart while it is already in it.  The
// caller runs it modally and then reads the three flags and isCheckForAll().
class KpImageConflictDialog : public QDialog
{
    Q_OBJECT
public:
    KpImageConflictDialog(const QPixmap& inCart, const QPixmap& toAdd, int furtherConflicts,
                          QWidget* parent = nullptr);

    // "Same for the next %1 conflicts"
    bool isCheckForAll() const;
    // "Do not ask again"
    bool isAskAgain() const;

    bool cancelPressed = false;
    bool acceptPressed = false;
    bool notAcceptPressed = false;

    QPushButton* cancelButton() const { return cancelBtn; }
    QPushButton* addButton() const { return addBtn; }
    QPushButton* dontAddButton() const { return dontAddBtn; }
    QCheckBox* checkForAllBox() const { return checkForAll; }
    QCheckBox* askAgainBox() const { return askAgain; }

    // Tests drive the modal dialog with this: when set, every dialog asks it, right after it
    // appeared, which button to click (none: the window is closed without a button).
    using AnswerPolicy = std::function<QPushButton*(KpImageConflictDialog*)>;
    static void setAnswerPolicy(AnswerPolicy policy);

public slots:
    void acceptClicked();
    void notAcceptClicked();
    void cancelClicked();
    int exec() override;

private:
    void storeDecision(bool add);

    QPushButton* cancelBtn;
    QPushButton* addBtn;
    QPushButton* dontAddBtn;
    QCheckBox* checkForAll;
    QCheckBox* askAgain;
};

#endif // KPIMAGECONFLICTDIALOG_H
