#ifndef KPHALVIKTESMOFACTORY_H
#define KPHALVIKTESMOFACTORY_H

#include "KpLumoraFactory.h"

class KpInfoWindowPrice;
class KpInfoWindowStore;

// The UI factory of the partner editions 10000, 10001 and 10003, and the base of the
// other edition factories: blue styles, a link row at the foot of the main page and
// the mode list by edition id.
class KpHalvikTesmoFactory : public KpLumoraFactory
{
    Q_OBJECT
public:
    explicit KpHalvikTesmoFactory(QApplication* app);
    ~KpHalvikTesmoFactory() override;

    bool useFunDialog() override;
    void setRightSideSize(QWidget* side) override;
    int marginButtonLayout() override { return 5; }
    int marginFrameLayout() override { return 0; }
    void configureWizard(QWizard* wizard) override;
    void configureWizard(KpWizardOwn* wizard) override;
    void configureWizard(KpWizardCompat* wizard) override;
    bool hasOrderName() override { return false; }
    QColor styleBackgroundColor() override;
    QColor styleMenuBarColor() override;
    QColor toolButtonBackgroundColor() override;
    void insertHorizontalLine(QWidget* parent, QBoxLayout* layout) override;
    void insertHorizontalLine(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    QWidget* createSplitter(QWidget* parent, const char* name) override;
    QWidget* createTopLinks(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    QWidget* createBottomLinks(QWidget* parent, KpOldStyleBoxLayout* layout) override;
    QStringList* programModes() override;
    bool hasMainTabs() override { return true; }
    bool hasToolbar() override { return true; }
    bool emptyOrderOnRegularQuit() override { return false; }
    bool showDeliveryCharge() override { return true; }
    bool trashOrderTop() override { return true; }
    bool acceptDoubleClickOnIconViewItem() override { return true; }
    bool orderButtonsInOrderMode() override { return true; }

    KpInfoWindowPrice* priceWindow() const { return priceInfo; }
    KpInfoWindowStore* storeWindow() const { return storeInfo; }

protected:
    // One separator line of the given colour, named "horizontalLine".
    static QWidget* lineWidget(QWidget* parent, const QColor& color);

private:
    KpInfoWindowPrice* priceInfo;
    KpInfoWindowStore* storeInfo;
};

#endif
