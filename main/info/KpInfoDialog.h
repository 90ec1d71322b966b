#ifndef KPINFODIALOG_H
#define KPINFODIALOG_H

#include "KpInfoWindow.h"

// The information window for dialogs that ask the user something: OK and Cancel, no fixed
// height, and no text file loaded on show.  Subclasses build the frame in their constructors
// by calling init().
class KpInfoDialog : public KpInfoWindow
{
    Q_OBJECT
public:
    explicit KpInfoDialog(QWidget* parent = nullptr, const char* name = nullptr);

    bool hasCancel() override;
    int defaultHeight() override;

protected:
    void showEvent(QShowEvent* event) override;
};

#endif
