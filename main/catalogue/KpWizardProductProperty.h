#ifndef KPWIZARDPRODUCTPROPERTY_H
#define KPWIZARDPRODUCTPROPERTY_H

// The product-property wizard of complex products.
// TODO(main/catalogue): not built yet; every factory function refuses with a warning and
// answers null (callers then offer the add-complex-product dialog).

#include <QtCore/QStringList>
#include <QtWidgets/QWizard>

class KpWizardProductProperty : public QWizard
{
    Q_OBJECT
public:
    enum CallType { NewProduct = 0, UpdateProperties = 1 };

    static KpWizardProductProperty* createEasyForID(const QString& productID);
    static KpWizardProductProperty* createFromProductID(const QString& productID, bool autofill,
                                                        CallType callType);
    static KpWizardProductProperty* createFromGenericName(const QString& name, bool autofill);
    static KpWizardProductProperty* createFromProductType(const QString& type, bool autofill);
    static KpWizardProductProperty* createFromPlugin(const QString& plugin, bool autofill);
    static KpWizardProductProperty* createFromPluginWithThemeCategory(const QString& plugin,
                                                                      bool autofill,
                                                                      const QString& category);
    static KpWizardProductProperty* createFromPluginType(const QString& type, bool autofill);
    static KpWizardProductProperty* createFromProductList(const QStringList& names,
                                                          bool autofill, CallType callType);
    // The wizard that changes the properties of a product already in the cart.
    static KpWizardProductProperty* createUpdateProperties(const QString& productID,
                                                           bool autofill);

    // True when the wizard's summary asks to change every cart line of the product.
    bool updateAll() const { return myUpdateAll; }

    // After exec: the chosen product and its choices.
    QString productID;
    QString style() const { return myStyle; }
    QString selectedTheme() const { return themeName; }
    QString themeCategory() const { return myThemeCategory; }
    QStringList autoFillFiles(bool sorted) const;

private:
    KpWizardProductProperty();

    QString myStyle;
    QString themeName;
    QString myThemeCategory;
    bool myUpdateAll = false;
};

#endif // KPWIZARDPRODUCTPROPERTY_H
