#ifndef KPDONTSHOWAGAINDIALOG_H
#define KPDONTSHOWAGAINDIALOG_H

// A warning dialog with a "Don't show again" check box. The caller sets the label's text and
// the window title, runs it (KpDialogs::exec) and reads the check box; it deletes the dialog.

#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace fun_040904 {

class KpDontShowAgainDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KpDontShowAgainDialog(QWidget* parent = nullptr,
                                   Qt::WindowFlags flags = Qt::WindowFlags());

    QCheckBox* myCheckBox = nullptr;
    QLabel* myLabel = nullptr;
    QPushButton* myOkButton = nullptr;
    QPushButton* myCancelButton = nullptr;
};

} // namespace fun_040904

#endif // KPDONTSHOWAGAINDIALOG_H
