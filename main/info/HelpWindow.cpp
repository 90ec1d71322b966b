#include "HelpWindow.h"

#include <QDebug>

HelpWindow::HelpWindow(const QString& home, const QString& path, QWidget* parent, const char* name)
    : QWidget(parent)
    , homePage(home)
    , folder(path)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void HelpWindow::setContextSensitiveContent()
{
    qWarning() << "HelpWindow::setContextSensitiveContent --- WARNING: the help window is not built yet.";
}
