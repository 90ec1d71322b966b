/*
 * Supplies an empty, named widget as toolbar and, on each call, a new mode list that the caller
 * then owns.
 */
#include "KpDaltaFactory.h"

#include <QWidget>

QWidget* KpDaltaFactory::createMainToolbar(QWidget* parent)
{
    QWidget* toolbar = new QWidget(parent);
    toolbar->setObjectName(QStringLiteral("maintoolbar"));
    return toolbar;
}

QStringList* KpDaltaFactory::programModes()
{
    return new QStringList{QStringLiteral("order"), QStringLiteral("order_edit"),
                           QStringLiteral("productplugin")};
}
