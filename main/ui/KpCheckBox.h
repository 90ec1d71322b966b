#ifndef KPCHECKBOX_H
#define KPCHECKBOX_H

#include <QCheckBox>

// The check box of the program's forms, with the legal/illegal mark of KpLineEdit.
class KpCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool myLegal READ isLegal WRITE setLegal STORED true DESIGNABLE true SCRIPTABLE true)
public:
    explicit KpCheckBox(QWidget* parent = nullptr);
    KpCheckBox(const QString& text, QWidget* parent = nullptr);

    bool isLegal() const { return myLegal; }
    void setLegal(bool legal);

private:
    bool myLegal = true;
};

#endif
