#ifndef KPINFODIALOGUPDATEORDERLINES_H
#define KPINFODIALOGUPDATEORDERLINES_H

#include "KpInfoDialog.h"

#include <QList>
#include <QModelIndex>

class KpAspectRatioComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The modal dialog of the cart panel that changes the amount, the product and/or the aspect
// ratio of the selected cart lines, or of all lines when none is selected.  It shows the
// planned change as text, applies it on OK with a progress dialog and names the lines that
// refused it; Cancel changes nothing.
class KpInfoDialogUpdateOrderLines : public KpInfoDialog
{
    Q_OBJECT
public:
    // lines: the selected lines (owned by the caller); null or empty for all lines.
    KpInfoDialogUpdateOrderLines(QWidget* parent, const char* name, QList<QModelIndex>* lines);

    // The selected lines, one index per line; empty for all lines.
    QList<QModelIndex> lines() const { return myLines; }
    bool allLines() const { return myAll; }

    QCheckBox* amountCheck() const { return myAmountCheck; }
    QSpinBox* amountBox() const { return myAmount; }
    QCheckBox* productCheck() const { return myProductCheck; }
    QComboBox* productBox() const { return myProduct; }
    QCheckBox* cropCheck() const { return myCropCheck; }
    KpAspectRatioComboBox* aspectRatioBox() const { return myAspectRatio; }
    QLabel* summary() const { return mySummary; }

    // Whether the chosen product may be given to the lines (the rest of the cart allows it);
    // tells the user when not.
    bool canApplySelectedProduct() const;

public slots:
    void accept() override;
    virtual void enableAmountCheck(int);
    virtual void enableProductCheck(int);
    virtual void enableAspectRatioCheck(int);
    virtual void productCheckToggled(bool on);
    virtual void refreshText();

protected:
    QWidget* createContent(QWidget* parent) override;

private:
    bool myAll = true;
    QList<QModelIndex> myLines;
    QCheckBox* myAmountCheck = nullptr;
    QSpinBox* myAmount = nullptr;
    QCheckBox* myProductCheck = nullptr;
    QComboBox* myProduct = nullptr;
    QCheckBox* myCropCheck = nullptr;
    KpAspectRatioComboBox* myAspectRatio = nullptr;
    QLabel* mySummary = nullptr;
};

#endif
