#ifndef CATALOGUETESTSUPPORT_H
#define CATALOGUETESTSUPPORT_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "KpTestSupport.h"

class KpProductList;
class KpAbstractProduct;

// Shared set-up of the catalogue tests: English texts, the fixture application
// configuration, a data root in the temporary home, message boxes answered with OK.
namespace CatalogueTest {

void initEnvironment();
// Installs an application configuration: the fixture's settings plus the given elements.
void useApplicationConfig(const QString& extraElements = QString());

QString fixture(const QString& name);
using KpTestSupport::configPath;
void installCatalogueText(const QString& xml);
void installCatalogueFixture(const QString& name);
// Forgets the catalogue, installs the text as "productlist.xml" and reads it.
using KpTestSupport::readCatalogue;

// One product element with the usual fields; `extra` is raw XML appended inside it.
// Without a "prices" or "price" element in extra, the product costs 100 cents.
QString product(const QString& id, const QString& type, const QString& name, int sort,
                const QString& extra = QString());
QString propertyXml(const QString& name, const QString& value, bool global,
                 const QString& internalName = QString(), int sort = 0, bool isMutable = false);
QString prices(const QList<QPair<int, int>>& tiers);
QString catalogue(const QStringList& products, const QString& lastchange = QStringLiteral("2009-11-05"));

// A product built by the factory (owned by the caller through a counting pointer).
KpAbstractProduct* makeProduct(const QString& type, const QString& pluginName = QString(),
                               int widthPixel = 1600, int heightPixel = 1200,
                               bool fixedOrientation = false,
                               const QStringList& cropFilters = QStringList(),
                               const QString& defaultAspectRatio = QString());

} // namespace CatalogueTest

#endif // CATALOGUETESTSUPPORT_H
