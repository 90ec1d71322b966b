#include "KpWizardProductProperty.h"

#include <QtCore/QDebug>

namespace {
KpWizardProductProperty* refuse(const char* method, const QString& what)
{
    qWarning().noquote() << QStringLiteral("KpWizardProductProperty::%1 --- WARNING: the "
                                           "product-property wizard is not available in this "
                                           "build ('%2').")
                                .arg(QLatin1String(method), what);
    return nullptr;
}
} // namespace

KpWizardProductProperty::KpWizardProductProperty() : QWizard(nullptr) {}

KpWizardProductProperty* KpWizardProductProperty::createEasyForID(const QString& productID)
{
    return refuse("createEasyForID", productID);
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductID(const QString& productID,
                                                                      bool, CallType)
{
    return refuse("createFromProductID", productID);
}

KpWizardProductProperty* KpWizardProductProperty::createFromGenericName(const QString& name, bool)
{
    return refuse("createFromGenericName", name);
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductType(const QString& type, bool)
{
    return refuse("createFromProductType", type);
}

KpWizardProductProperty* KpWizardProductProperty::createFromPlugin(const QString& plugin, bool)
{
    return refuse("createFromPlugin", plugin);
}

KpWizardProductProperty* KpWizardProductProperty::createFromPluginWithThemeCategory(
    const QString& plugin, bool, const QString&)
{
    return refuse("createFromPluginWithThemeCategory", plugin);
}

KpWizardProductProperty* KpWizardProductProperty::createFromPluginType(const QString& type, bool)
{
    return refuse("createFromPluginType", type);
}

KpWizardProductProperty* KpWizardProductProperty::createFromProductList(const QStringList& names,
                                                                        bool, CallType)
{
    return refuse("createFromProductList", names.join(QLatin1Char(',')));
}

QStringList KpWizardProductProperty::autoFillFiles(bool) const
{
    return QStringList();
}

KpWizardProductProperty* KpWizardProductProperty::createUpdateProperties(const QString& productID,
                                                                         bool)
{
    return refuse("createUpdateProperties", productID);
}
