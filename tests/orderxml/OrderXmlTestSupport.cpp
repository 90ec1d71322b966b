#include "OrderXmlTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSize>
#include <QtCore/QTextStream>
#include <QtGui/QColor>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>

#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpCropRect.h"
#include "KpDeliveryMethods.h"
#include "KpImageSettings.h"
#include "KpMessageBox.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpTestSupport.h"

namespace OrderXmlTest {

QString fixture(const QString& name)
{
    return KpTestSupport::fixturePath(QStringLiteral("orderxml/") + name);
}

void useApplicationConfig(const QString& extraElements)
{
    // The given elements replace those of the same name.
    QDomDocument base;
    QVERIFY(base.setContent(readText(fixture(QStringLiteral("config.xml")))));
    QDomDocument extra;
    QVERIFY(extra.setContent(QStringLiteral("<x>") + extraElements + QStringLiteral("</x>")));
    QDomElement root = base.documentElement();
    while (!extra.documentElement().firstChildElement().isNull()) {
        QDomElement element = extra.documentElement().firstChildElement();
        for (QDomElement old = root.firstChildElement(element.tagName()); !old.isNull();
             old = root.firstChildElement(element.tagName()))
            root.removeChild(old);
        root.appendChild(base.importNode(element, true));
        extra.documentElement().removeChild(element);
    }
    KpTestSupport::useApplicationConfig(base.toString(1));
}

void installMasterData()
{
    const QDir source(fixture(QStringLiteral("masterdata")));
    const QStringList names = source.entryList(QStringList() << QStringLiteral("*.xml"), QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QVERIFY2(KpTestSupport::installConfigFile(source.filePath(name), name), qPrintable(name));
    KpProductList::resetInstance();
    KpCountryList::resetInstance();
    KpCreditCards::resetInstance();
    KpStoreList::resetInstance();
    KpDeliveryMethods::resetInstance();
    QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("101")));
}

void initEnvironment(const QString& extraConfig)
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    useApplicationConfig(extraConfig);
    KpConfig::instance()->country(QStringLiteral("DE"));
    installMasterData();
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
}

KpImagePtr picture(const QString& fileName, int width, int height)
{
    const QString path = KpTestSupport::scratchPath(QStringLiteral("pictures/") + fileName);
    if (!QFile::exists(path))
        KpTestSupport::writeJpeg(path, QSize(width, height), QColor(Qt::darkCyan));
    return KpImage::newImage(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
}

void resetPictures()
{
    KpImage::resetStore();
    for (const QString& folder : { KpImageSettings::imageInfoDirectory(),
                                   KpImageSettings::imageDirectory(),
                                   KpImageSettings::thumbsDirectory() }) {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
}

bool matchesGolden(const QString& text, const QString& goldenName, QString* difference)
{
    const QString path = fixture(goldenName);
    if (qEnvironmentVariableIsSet("KP_UPDATE_GOLDEN")) {
        KpTestSupport::writeFile(QStringLiteral(KP_SOURCE_DIR "/tests/fixtures/orderxml/") + goldenName,
                                 text.toUtf8());
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *difference = QStringLiteral("golden file missing: ") + path;
        return false;
    }
    const QByteArray expected = file.readAll();
    const QByteArray actual = text.toUtf8();
    if (expected == actual)
        return true;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
        if (a.value(i) != e.value(i)) {
            *difference = QStringLiteral("line %1: expected \"%2\", got \"%3\"")
                              .arg(i + 1)
                              .arg(QString::fromUtf8(e.value(i)), QString::fromUtf8(a.value(i)));
            break;
        }
    }
    return false;
}

QStringList childNames(const QDomNode& node)
{
    QStringList names;
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

QDomDocument parse(const QString& text)
{
    // Elements taken from a document must not outlive it: every parsed document is kept.
    static QList<QDomDocument> keep;
    QDomDocument document;
    document.setContent(text);
    keep << document;
    return document;
}

QDomElement elementAt(const QDomNode& node, const QString& path)
{
    QDomNode current = node;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        current = current.firstChildElement(part);
    return current.toElement();
}

QString serialised(const QDomNode& node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, -1);
    return text;
}

QString textAt(const QDomNode& node, const QString& path)
{
    return elementAt(node, path).text();
}

} // namespace OrderXmlTest

TestCart::TestCart() = default;

TestCart::~TestCart() = default;

KpOrderItem* TestCart::addLine(const KpImagePtr& image, const QString& productName, int amount)
{
    return addImage(false, image, productName, KpCropRect(), nullptr, amount, false, -1);
}

QHash<QString, QString> TestPlugin::file(const QString& fileName, const QString& role,
                                         const QString& type)
{
    QHash<QString, QString> properties;
    properties.insert(QStringLiteral("filename"), fileName);
    properties.insert(QStringLiteral("type"), type);
    properties.insert(QStringLiteral("format"), type);
    properties.insert(QStringLiteral("role"), role);
    properties.insert(QStringLiteral("original_name"), fileName);
    properties.insert(QStringLiteral("bytes"), QStringLiteral("1024"));
    properties.insert(QStringLiteral("height"), QStringLiteral("2000"));
    properties.insert(QStringLiteral("width"), QStringLiteral("3000"));
    return properties;
}

TestBuilder::TestBuilder(KpOrder* order, TestPlugin* plugin)
    : KpOrderVARNXMLBuilder(order), myPlugin(plugin)
{
    setCreationTime(QStringLiteral("2011-08-04T14:38:35"));
    setNamespaceURI(QStringLiteral("http://order.kplumora.org/varn_order_xml"));
    setPlatform(QStringLiteral("linux"), QStringLiteral("Test Linux 1.0"));
}

KpProductPluginInterface* TestBuilder::loadPlugin(const QString& name, int version)
{
    pluginRequests << QStringLiteral("%1/%2").arg(name).arg(version);
    return name == QLatin1String("testfun") ? myPlugin : nullptr;
}
