#ifndef KPPREFERENCESSCREEN_H
#define KPPREFERENCESSCREEN_H

#include <QDialog>

// The preferences dialog.
// TODO(main/config): the preferences dialog is not built yet.
class KpPreferencesScreen : public QDialog
{
    Q_OBJECT
public:
    explicit KpPreferencesScreen(QWidget* parent = nullptr, const char* name = nullptr);

    // Runs the dialog modally on its first page / on its shopping-cart page.
    int exec() override;
    virtual int execOnShoppingCartScreen();
};

#endif
