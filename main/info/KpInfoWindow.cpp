#include "KpInfoWindow.h"

KpInfoWindow::KpInfoWindow(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void KpInfoWindow::setContent(QString name)
{
    // TODO(main/info): show "<name>.txt" of the text folders when shown.
    contentName = name;
}

void KpInfoWindow::createText(const QString&)
{
    // TODO(main/info): the text area.
}
