#ifndef KPINFODIALOGGLOBALPROPERTIES_H
#define KPINFODIALOGGLOBALPROPERTIES_H

#include <QDialog>

// The modal dialog that edits the global product properties used by the cart and the
// automatic picture optimisation.
// TODO(main/info): not built yet; exec() refuses with a warning and changes nothing.
class KpInfoDialogGlobalProperties : public QDialog
{
    Q_OBJECT
public:
    explicit KpInfoDialogGlobalProperties(QWidget* parent = nullptr, const char* name = nullptr);

public slots:
    int exec() override;
};

#endif
