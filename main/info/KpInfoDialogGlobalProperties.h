#ifndef KPINFODIALOGGLOBALPROPERTIES_H
#define KPINFODIALOGGLOBALPROPERTIES_H

#include "KpInfoDialog.h"

#include <QList>

class QCheckBox;
class QRadioButton;

// The modal dialog of the cart panel that sets the global product properties (one current
// value for the whole cart): one group of choices per global property the cart's products
// have and, when the configuration allows it, the automatic picture optimisation.  OK applies
// the choices and moves every cart line to the variant of the new values; Cancel changes
// nothing.
class KpInfoDialogGlobalProperties : public KpInfoDialog
{
    Q_OBJECT
public:
    explicit KpInfoDialogGlobalProperties(QWidget* parent = nullptr, const char* name = nullptr);

    QCheckBox* optimizeBox() const { return myOptimize; }
    // One button per value of each property, keyed "<property>/<value>" (property "key").
    QList<QRadioButton*> propertyButtons() const { return myButtons; }

public slots:
    void accept() override;

protected:
    QWidget* createContent(QWidget* parent) override;

private:
    QCheckBox* myOptimize = nullptr;
    QList<QRadioButton*> myButtons;
};

#endif
