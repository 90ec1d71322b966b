// A small product-editor plug-in for the host's tests: it answers the plug-in interface id and
// records every call it receives in the application object's property "kpTestEditorCalls". Its
// editor widget is a plain widget named "TestEditorWidget", its resource tab one named
// "TestEditorTabs"; endEdit answers the property "kpTestEditorEndEdit" (true when unset), and
// requiredFilesOnServer the property "kpTestEditorServerFiles".

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtCore/QStringList>
#include <QtCore/QtPlugin>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include "KpLumoraInterface.h"
#include "KpProductPluginInterface.h"

namespace {

// The calls are kept on the application object, which every copy of this library shares with
// the test (a library copied elsewhere and loaded from there has statics of its own).
struct Recorder
{
    Recorder& operator<<(const QString& call)
    {
        QStringList list = qApp->property("kpTestEditorCalls").toStringList();
        list << call;
        qApp->setProperty("kpTestEditorCalls", list);
        return *this;
    }
};

Recorder calls()
{
    return Recorder();
}

bool endEditAnswer()
{
    const QVariant answer = qApp->property("kpTestEditorEndEdit");
    return !answer.isValid() || answer.toBool();
}

} // namespace

class TestEditorPlugin : public QObject, public KpProductPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KpProductPluginInterface_iid)
    Q_INTERFACES(KpProductPluginInterface)

public:
    TestEditorPlugin() { calls() << QStringLiteral("created"); }
    ~TestEditorPlugin() override { calls() << QStringLiteral("deleted"); }

    void destroy() override
    {
        calls() << QStringLiteral("destroy");
        delete widget;
    }
    void setLumoraInterfaceReference(KpLumoraInterface* host) override
    {
        this->host = host;
        // The facade carries the plug-in's name: its resource folder names this plug-in.
        calls() << QStringLiteral("host %1").arg(host ? host->resourceDir(QStringLiteral("x"))
                                                      : QStringLiteral("none"));
    }
    QWidget* layoutWidget(QWidget* parent) override
    {
        calls() << QStringLiteral("layoutWidget");
        if (!widget) {
            widget = new QWidget(parent);
            widget->setObjectName(QStringLiteral("TestEditorWidget"));
        }
        return widget;
    }
    void edit(const QString& productID, const QDir& container,
              KpPLUGIN::KpNewComplexProductParameter* parameter) override
    {
        editedProduct = productID;
        calls() << QStringLiteral("edit %1 %2 %3")
                       .arg(productID, container.absolutePath(),
                            parameter ? QStringLiteral("new") : QStringLiteral("existing"));
    }
    // The files named by the application object's property "kpTestEditorServerFiles" (a hash
    // from the customer's name to the name on the server); none when unset.
    QHash<QString, QString> requiredFilesOnServer(const QString& productID,
                                                  const QString&) override
    {
        calls() << QStringLiteral("requiredFilesOnServer %1").arg(productID);
        QHash<QString, QString> files;
        const QVariantHash wanted = qApp->property("kpTestEditorServerFiles").toHash();
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            files.insert(it.key(), it.value().toString());
        return files;
    }
    QList<QHash<QString, QString>> orderFileData(const QString& productID,
                                                 const QString&) override
    {
        calls() << QStringLiteral("orderFileData %1").arg(productID);
        return {};
    }
    bool createOrderFiles(const QString& productID, const QString&, const QString&,
                          QString&) override
    {
        calls() << QStringLiteral("createOrderFiles %1").arg(productID);
        return true;
    }
    QWidget* addTabs(QWidget* hostTabArea) override
    {
        calls() << QStringLiteral("addTabs");
        auto* tabs = new QTabWidget(hostTabArea);
        tabs->setObjectName(QStringLiteral("TestEditorTabs"));
        return tabs;
    }
    void destroyTabs() override { calls() << QStringLiteral("destroyTabs"); }
    void setTabWidget(QWidget* tabWidget) override
    {
        calls() << QStringLiteral("setTabWidget %1")
                       .arg(tabWidget ? tabWidget->objectName() : QStringLiteral("none"));
    }
    void addImages(const QStringList& paths) override
    {
        calls() << QStringLiteral("addImages %1").arg(paths.join(QLatin1Char(',')));
    }
    void setIsFreshlyCreated(bool freshlyCreated) override
    {
        calls() << QStringLiteral("setIsFreshlyCreated %1").arg(freshlyCreated);
    }
    bool endEdit(bool cancel) override
    {
        calls() << QStringLiteral("endEdit %1").arg(cancel);
        return endEditAnswer();
    }
    // Renders a small grey picture into the target; the caption names the page group.
    bool renderPageGroup(int pageGroup, int page, int, int maxWidth, int maxHeight, int, bool,
                         const QString& target, QString& caption, int& pages) override
    {
        calls() << QStringLiteral("renderPageGroup %1 %2 %3").arg(pageGroup).arg(page).arg(target);
        QImage picture(qMin(maxWidth, 16), qMin(maxHeight, 16), QImage::Format_RGB32);
        picture.fill(Qt::gray);
        caption = QStringLiteral("Page group %1").arg(pageGroup);
        pages = 2;
        return picture.save(target, "JPG");
    }
    bool applyResourceToPage(int pageGroup, int, const KpPLUGIN::KpResourceParameter& resource,
                             QList<int>& modified) override
    {
        calls() << QStringLiteral("applyResourceToPage %1 %2").arg(pageGroup).arg(resource.resourceName);
        modified << pageGroup;
        return !resource.resourceName.isEmpty();
    }
    bool applyResourceAtPos(int pageGroup, const QPoint&, const QSize&,
                            const KpPLUGIN::KpResourceParameter&, QList<int>& modified) override
    {
        modified << pageGroup;
        return true;
    }
    // One step to undo, nothing to redo.
    bool undo(QList<int>& modified) override
    {
        modified << 0;
        return true;
    }
    bool redo(QList<int>&) override { return false; }
    // The product of the last edit, three page groups, style "classic".
    void getInfo(QString& productID, int& pageGroups, QString& style, QString& fourth) override
    {
        productID = editedProduct;
        pageGroups = editedProduct.isEmpty() ? 0 : 3;
        style = QStringLiteral("classic");
        fourth = QStringLiteral("Classic");
    }
    bool getResources(const QString& type, const QString&,
                      QList<KpPLUGIN::KpResourceDescription>& result) override
    {
        if (type != QLatin1String("background"))
            return false;
        result << KpPLUGIN::KpResourceDescription(
            KpPLUGIN::KpResourceParameter(type, QStringLiteral("nature"), QStringLiteral("sky"), QStringLiteral("backgrounds")),
            QStringLiteral("Sky"), QStringLiteral("sky.png"), QStringLiteral("A blue sky"));
        return true;
    }

private:
    KpLumoraInterface* host = nullptr;
    QPointer<QWidget> widget;
    QString editedProduct;
};

#include "TestEditorPlugin.moc"
