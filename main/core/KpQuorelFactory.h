#ifndef KPQUORELFACTORY_H
#define KPQUORELFACTORY_H

#include "KpDaltaFactory.h"

// The UI factory of edition 10004: a button row below the main page with order
// management, price update and the two order wizards; its own wizard page numbers.
class KpQuorelFactory : public KpDaltaFactory
{
    Q_OBJECT
public:
    using KpDaltaFactory::KpDaltaFactory;

    using KpHalvikTesmoFactory::insertHorizontalLine;
    void insertHorizontalLine(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    QWidget* createTopLinks(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    QWidget* createBottomLinks(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    QWidget* createBottomButtons(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    int wizardPagenumberForID(int pageId) override;
    bool trashOrderTop() override { return false; }
    bool acceptDoubleClickOnIconViewItem() override { return false; }
    bool orderButtonsInOrderMode() override { return false; }
    bool hasOrderName() override { return false; }
};

#endif
