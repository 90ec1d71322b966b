#include "MasterDataTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpDeliveryMethods.h"
#include "KpGroupSetList.h"
#include "KpMessageBox.h"
#include "KpProductList.h"
#include "KpStoreList.h"
#include "KpTR.h"

namespace MasterDataTest {

namespace {
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}
} // namespace

QString fixture(const QString& name)
{
    return QStringLiteral(KP_FIXTURE_DIR "/masterdata/") + name;
}

void useApplicationConfig(const QString& extraElements)
{
    QString text = readFile(fixture(QStringLiteral("config.xml")));
    QVERIFY(!text.isEmpty());
    text.replace(QStringLiteral("</configuration>"),
                 extraElements + QStringLiteral("</configuration>"));
    static int counter = 0;
    const QString path = scratch().filePath(QStringLiteral("config%1.xml").arg(++counter));
    writeBytes(path, text.toUtf8());
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

void initEnvironment()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    useApplicationConfig();
    KpConfig::instance();
    QDir().mkpath(QFileInfo(configPath(QStringLiteral("x"))).absolutePath());
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
}

QString configPath(const QString& name)
{
    return KpConfig::instance()->addConfigPath(name);
}

void writeConfigFile(const QString& name, const QByteArray& bytes)
{
    writeBytes(configPath(name), bytes);
}

void installFixture(const QString& fixtureName, const QString& asName)
{
    const QString target = configPath(asName);
    QFile::remove(target);
    QVERIFY2(QFile::copy(fixture(fixtureName), target), qPrintable(fixtureName));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

void removeConfigFile(const QString& name)
{
    QFile::remove(configPath(name));
    QVERIFY(!QFileInfo::exists(configPath(name)));
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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
    KpProductList::resetInstance();
    writeConfigFile(QStringLiteral("productlist.xml"),
                    (QStringLiteral("<content lastchange=\"2024-05-02\">") + products.join(QString())
                     + QStringLiteral("</content>"))
                        .toUtf8());
    return KpProductList::productList();
}

} // namespace MasterDataTest
