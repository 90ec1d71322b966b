#ifndef KPINFODIALOGORDERHISTORY_H
#define KPINFODIALOGORDERHISTORY_H

#include <QDialog>

// The order-history dialog.
// TODO(main/info): the order history is not built yet.
class KpInfoDialogOrderHistory : public QDialog
{
    Q_OBJECT
public:
    explicit KpInfoDialogOrderHistory(QWidget* parent = nullptr, const char* name = nullptr);

public slots:
    int exec() override;
};

#endif
