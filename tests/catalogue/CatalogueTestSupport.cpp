/*
 * Prepares the application for catalogue tests and builds catalogue XML as plain text. The set-up
 * writes the configuration before the shared configuration object is used, then creates the folder
 * into which the installers put "productlist.xml". Property and price fragments go into a
 * product's extra text, and the finished products are joined into one catalogue that a test can
 * install. Products can also be had without XML, straight from the factory.
 */
#include "CatalogueTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpPrice.h"
#include "KpProductFactory.h"
#include "KpTR.h"
#include "KpTestSupport.h"

namespace CatalogueTest {

QString fixture(const QString& name)
{
    return KpTestSupport::fixturePath(QStringLiteral("catalogue/") + name);
}

void useApplicationConfig(const QString& extraElements)
{
    QString text = KpTestSupport::fixtureText(QStringLiteral("catalogue/config.xml"));
    // The extra elements go in just before the closing tag. If the fixture lacked that exact tag,
    // they would be dropped without an error.
    text.replace(QStringLiteral("</configuration>"), extraElements + QStringLiteral("</configuration>"));
    KpTestSupport::useApplicationConfig(text);
}

void initEnvironment()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    // The configuration has to be in place before instance() is called on the next line.
    useApplicationConfig();
    KpConfig::instance();
    QDir().mkpath(QFileInfo(configPath(QStringLiteral("productlist.xml"))).absolutePath());
    // An empty product line and format keep a previously set choice from influencing the tests.
    KpConfig::instance()->setProductLine(QString());
    KpConfig::instance()->setPreferedFormat(QString());
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
}

void installCatalogueText(const QString& xml)
{
    const QString path = configPath(QStringLiteral("productlist.xml"));
    // A failing QVERIFY marks the test as failed but returns from this helper only; the calling
    // test carries on.
    QVERIFY2(KpTestSupport::writeFile(path, xml.toUtf8()), qPrintable(path));
}

void installCatalogueFixture(const QString& name)
{
    QVERIFY(KpTestSupport::installConfigFile(fixture(name), QStringLiteral("productlist.xml")));
}

QString product(const QString& id, const QString& type, const QString& name, int sort,
                const QString& extra)
{
    // Each arg() call fills the lowest markers still open, so sort must come before name. Nothing
    // is escaped: names and extra text must already be valid XML.
    QString text = QStringLiteral("<product><productID>%1</productID><type>%2</type>"
                                  "<isPurchasable>1</isPurchasable><sort>%3</sort>"
                                  "<description>%4</description>")
                       .arg(id, type)
                       .arg(sort)
                       .arg(name);
    // "<prices" is left open so that a tag with attributes matches too.
    if (!extra.contains(QLatin1String("<prices")) && !extra.contains(QLatin1String("<price>")))
        text += prices({ { 0, 100 } });
    text += extra;
    text += QStringLiteral("</product>");
    return text;
}

QString propertyXml(const QString& name, const QString& value, bool global,
                 const QString& internalName, int sort, bool isMutable)
{
    return QStringLiteral("<property><name>%1</name><value>%2</value><isGlobal>%3</isGlobal>"
                          "<isMutable>%4</isMutable><internalName>%5</internalName>"
                          "<sort>%6</sort></property>")
        .arg(name, value, global ? QStringLiteral("1") : QStringLiteral("0"),
             isMutable ? QStringLiteral("1") : QStringLiteral("0"), internalName)
        .arg(sort);
}

// An empty list gives an empty prices element, which product() still takes as given, so no default
// price is added.
QString prices(const QList<QPair<int, int>>& tiers)
{
    QString text = QStringLiteral("<prices>");
    // The marker %2 occurs twice and one arg() fills both, so { 10, 40 } gives 40 as amount and as
    // genuine amount.
    for (const auto& tier : tiers)
        text += QStringLiteral("<price><quantity>%1</quantity><amount>%2</amount>"
                               "<genuineAmount>%2</genuineAmount></price>")
                    .arg(tier.first)
                    .arg(tier.second);
    return text + QStringLiteral("</prices>");
}

QString catalogue(const QStringList& products, const QString& lastchange)
{
    // The date is filled in before the products are appended, so percent signs in their text are
    // left alone.
    return QStringLiteral("<content lastchange=\"%1\">").arg(lastchange) + products.join(QString())
           + QStringLiteral("</content>");
}

KpAbstractProduct* makeProduct(const QString& type, const QString& pluginName, int widthPixel,
                               int heightPixel, bool fixedOrientation,
                               const QStringList& cropFilters,
                               const QString& defaultAspectRatio)
{
    KpPrice* price = new KpPrice(1900, KpPrice::NONE);
    // The tier starts at quantity 0, so the product has a price from the first item.
    price->addPriceAmount(KpPriceAmount(0, 100, 100));
    return KpProductFactory().createProduct(
        type, QStringLiteral("1"), QStringLiteral("name"), widthPixel, heightPixel, 1500, 1000,
        0, 0, 0, 1900, QString(), price, QString(), KpProductPropertyMap(), QStringList(),
        fixedOrientation, false, 2, 3, 2, 3, defaultAspectRatio, cropFilters, true, QString(),
        QString(), 0, 300, pluginName, 1, QMap<QString, QString>(), QString(), QString(), 0,
        QString(), QString());
}

} // namespace CatalogueTest
