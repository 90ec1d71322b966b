#ifndef ORDERXMLTESTSUPPORT_H
#define ORDERXMLTESTSUPPORT_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include "KpImage.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpProductPluginInterface.h"
#include "KpTestSupport.h"

class KpOrderItem;

// Shared set-up of the order-document tests: English texts, the fixture application
// configuration, a data root in the temporary home with the fixture master data, message
// boxes answered with OK.
namespace OrderXmlTest {

void initEnvironment(const QString& extraConfig = QString());
// Installs an application configuration: the fixture's settings plus the given elements.
void useApplicationConfig(const QString& extraElements = QString());
// Copies the fixture master data into the configuration folder and reads it anew.
void installMasterData();

QString fixture(const QString& name);
using KpTestSupport::readText;

// A small JPEG of that size in the scratch folder, under the file name given (its title is
// the base name); registered in the image store.
KpImagePtr picture(const QString& fileName, int width = 60, int height = 40);
// Forgets the image store's numbering so that names are stable in every test.
void resetPictures();

// Compares the text with the golden file; with KP_UPDATE_GOLDEN set, rewrites the file.
bool matchesGolden(const QString& text, const QString& goldenName, QString* difference);

// Children element names of a node, in order.
QStringList childNames(const QDomNode& node);
// The document of a text (empty when it does not parse), kept alive for the whole test.
QDomDocument parse(const QString& text);
// The text of the element at the slash-separated path below the node ("order/price/amount").
QString textAt(const QDomNode& node, const QString& path);
QDomElement elementAt(const QDomNode& node, const QString& path);
// The node as text without indentation.
QString serialised(const QDomNode& node);

} // namespace OrderXmlTest

// A cart of its own for each test (not the process-wide one).
class TestCart : public KpOrder
{
    Q_OBJECT
public:
    TestCart();
    ~TestCart() override;
    // Adds a line; a null picture for lines without picture.
    KpOrderItem* addLine(const KpImagePtr& image, const QString& productName, int amount);
};

// A product-editor plug-in that names order files and records what it was asked.
class TestPlugin : public QObject, public KpProductPluginInterface
{
    Q_OBJECT
    Q_INTERFACES(KpProductPluginInterface)
public:
    // Files per product ID (each a table with the order-file keys).
    QHash<QString, QList<QHash<QString, QString>>> files;
    QStringList calls; // "productID|containerPath"

    void destroy() override {}
    void setLumoraInterfaceReference(KpLumoraInterface*) override {}
    QWidget* layoutWidget(QWidget*) override { return nullptr; }
    void edit(const QString&, const QDir&, KpPLUGIN::KpNewComplexProductParameter*) override {}
    QHash<QString, QString> requiredFilesOnServer(const QString&, const QString&) override
    {
        return {};
    }
    QList<QHash<QString, QString>> orderFileData(const QString& productID,
                                                 const QString& containerPath) override
    {
        calls << productID + QLatin1Char('|') + containerPath;
        return files.value(productID);
    }
    bool createOrderFiles(const QString&, const QString&, const QString&, QString&) override
    {
        return true;
    }
    QWidget* addTabs(QWidget*) override { return nullptr; }
    void destroyTabs() override {}
    void setTabWidget(QWidget*) override {}
    void addImages(const QStringList&) override {}
    void setIsFreshlyCreated(bool) override {}
    bool endEdit(bool) override { return true; }
    bool renderPageGroup(int, int, int, int, int, int, bool, const QString&, QString&,
                         int&) override
    {
        return false;
    }
    bool applyResourceToPage(int, int, const KpPLUGIN::KpResourceParameter&, QList<int>&) override
    {
        return false;
    }
    bool applyResourceAtPos(int, const QPoint&, const QSize&, const KpPLUGIN::KpResourceParameter&,
                            QList<int>&) override
    {
        return false;
    }
    bool undo(QList<int>&) override { return false; }
    bool redo(QList<int>&) override { return false; }
    void getInfo(QString&, int&, QString&, QString&) override {}
    bool getResources(const QString&, const QString&,
                      QList<KpPLUGIN::KpResourceDescription>&) override
    {
        return false;
    }

    static QHash<QString, QString> file(const QString& fileName, const QString& role,
                                        const QString& type = QStringLiteral("pdf"));
};

// The order writer with fixed time, namespace and platform, and the test plug-in as the only
// plug-in that loads.
class TestBuilder : public KpOrderVARNXMLBuilder
{
    Q_OBJECT
public:
    explicit TestBuilder(KpOrder* order, TestPlugin* plugin = nullptr);
    QStringList pluginRequests; // "name/version"

protected:
    KpProductPluginInterface* loadPlugin(const QString& name, int version) override;

private:
    TestPlugin* myPlugin;
};

#endif // ORDERXMLTESTSUPPORT_H
