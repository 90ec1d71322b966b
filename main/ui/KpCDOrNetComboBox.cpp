/*
 * Sets a combo box to take no focus and makes it editable when readWrite is true.
 */
#include "KpCDOrNetComboBox.h"

KpCDOrNetComboBox::KpCDOrNetComboBox(bool readWrite, QWidget* parent, const char* name)
    : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setEditable(readWrite);
    setFocusPolicy(Qt::NoFocus);
}
