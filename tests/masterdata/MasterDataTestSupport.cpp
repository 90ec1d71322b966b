/*
 * Sets up what the master-data tests share and builds the XML they feed in. initEnvironment()
 * comes first: it selects English, installs the configuration and only then asks for KpConfig.
 * Files go in and out through configPath(), and resetLists() makes the lists read them again.
 * product() elements pass through readCatalogue(), which wraps them in one content element.
 */
#include "MasterDataTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpDeliveryMethods.h"
#include "KpGroupSetList.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpTestSupport.h"

namespace MasterDataTest {

QString fixture(const QString& name)
{
    return KpTestSupport::fixturePath(QStringLiteral("masterdata/") + name);
}

void useApplicationConfig(const QString& extraElements)
{
    QString text = readFile(fixture(QStringLiteral("config.xml")));
    // A failed check in these helpers leaves only the helper; the calling test is marked failed
    // but runs on.
    QVERIFY(!text.isEmpty());
    // The extra elements become the last children of the root.
    text.replace(QStringLiteral("</configuration>"),
                 extraElements + QStringLiteral("</configuration>"));
    KpTestSupport::useApplicationConfig(text);
}

void initEnvironment()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    useApplicationConfig();
    KpConfig::instance();
    // Only the folder is wanted: the name x is cut off again and no such file is made.
    QDir().mkpath(QFileInfo(configPath(QStringLiteral("x"))).absolutePath());
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
}

void writeConfigFile(const QString& name, const QByteArray& bytes)
{
    QVERIFY2(KpTestSupport::writeFile(configPath(name), bytes), qPrintable(name));
}

void installFixture(const QString& fixtureName, const QString& asName)
{
    QVERIFY2(KpTestSupport::installConfigFile(fixture(fixtureName), asName), qPrintable(fixtureName));
}

void removeConfigFile(const QString& name)
{
    // The result is ignored because a file already absent is fine; the next line checks what
    // counts.
    QFile::remove(configPath(name));
    QVERIFY(!QFileInfo::exists(configPath(name)));
}

void resetLists()
{
    KpCountryList::resetInstance();
    KpCreditCards::resetInstance();
    KpDeliveryMethods::resetInstance();
    KpStoreList::resetInstance();
    KpGroupSetList::resetInstance();
}

QString product(const QString& id, const QString& name, int sort, int cents,
                const QString& extra)
{
    // Nothing is escaped, so id and name must be valid XML text without place markers. extra is
    // filled in last, so a percent sign in it stays.
    return QStringLiteral("<product><productID>%1</productID><type>image</type>"
                          "<isPurchasable>1</isPurchasable><sort>%2</sort>"
                          "<description>%3</description><vatpercent>1900</vatpercent>"
                          "<prices><price><quantity>0</quantity><amount>%4</amount>"
                          "<genuineAmount>%4</genuineAmount></price></prices>%5</product>")
        .arg(id)
        .arg(sort)
        .arg(name)
        .arg(cents)
        .arg(extra);
}

QString groups(const QStringList& names)
{
    QString text = QStringLiteral("<productGroups>");
    for (const QString& name : names)
        text += QStringLiteral("<productGroup><name>%1</name></productGroup>").arg(name);
    return text + QStringLiteral("</productGroups>");
}

KpProductList* readCatalogue(const QStringList& products)
{
    return KpTestSupport::readCatalogue(QStringLiteral("<content lastchange=\"2024-05-02\">")
                                        + products.join(QString()) + QStringLiteral("</content>"));
}

} // namespace MasterDataTest
