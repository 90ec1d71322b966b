#include "KpPreferencesScreen.h"

#include <QDebug>

KpPreferencesScreen::KpPreferencesScreen(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

int KpPreferencesScreen::exec()
{
    qWarning() << "KpPreferencesScreen::exec --- WARNING: the preferences dialog is not built yet.";
    return QDialog::Rejected;
}

int KpPreferencesScreen::execOnShoppingCartScreen()
{
    qWarning() << "KpPreferencesScreen::execOnShoppingCartScreen --- WARNING: the preferences dialog is not built yet.";
    return QDialog::Rejected;
}
