/*
 * Keeps a legal flag per check box and has KpLineEdit restyle the box when the flag changes.
 */
#include "KpCheckBox.h"

#include "KpLineEdit.h"

KpCheckBox::KpCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

KpCheckBox::KpCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void KpCheckBox::setLegal(bool legal)
{
    if (legal == myLegal)
        return;
    myLegal = legal;
    KpLineEdit::applyLegalStyle(this);
}
