// libKpfun loaded with the Qt plug-in loader and cast by the plug-in interface id, as the
// host's plug-in manager does, with the host's facade for "Kpfun" as its host interface.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPluginLoader>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpLumoraFacade.h"
#include "KpPlatformIndependent.h"
#include "KpProductPluginInterface.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#ifndef KP_KPFUN_PLUGIN
#define KP_KPFUN_PLUGIN KP_APP_DIR "/Plugins/Kpfun/libKpfun.so"
#endif

using KpTestSupport::readFile;
using KpTestSupport::writeFile;

namespace {

// Writes a translation file of one message (Qt installs no empty translator).
bool writeTranslation(const QString& qmPath)
{
    const QString ts = qmPath.left(qmPath.size() - 3) + QStringLiteral(".ts");
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                            "<TS version=\"2.1\" language=\"de\"><context><name>Test</name>"
                            "<message><source>Yes</source><translation>Ja</translation>"
                            "</message></context></TS>\n";
    if (!writeFile(ts, text))
        return false;
#ifdef KP_LRELEASE
    return QProcess::execute(QStringLiteral(KP_LRELEASE),
                             {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qmPath}) == 0;
#else
    return false;
#endif
}

bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (entry.suffix() != QLatin1String("so") &&
                   !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Counts the language changes the application is told of (installing or removing a
// translator sends one).
class LanguageChanges : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

} // namespace

class TestLoadedPlugin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsAndRefusesANullHost();
    void answersDefaultsBeforeTheEditorWidget();
    void makesOneEditorWidget();
    void findsItsBundleAndInstallsBothTranslators();

private:
    KpProductPluginInterface* loadPlugin();

    QTemporaryDir* m_tmp = nullptr;
    QString m_base;
    QString m_shared;
    QPluginLoader* m_loader = nullptr;
    KpLumoraFacade* m_host = nullptr;
};

void TestLoadedPlugin::init()
{
    m_tmp = new QTemporaryDir();
    QVERIFY(m_tmp->isValid());
    m_base = QFileInfo(m_tmp->path()).canonicalFilePath();
    QVERIFY(KpTestSupport::useTestInstallation(m_base));
    KpConfig::instance()->setRootDirectory(m_base + QStringLiteral("/root"));
    // The plug-in as the plug-in manager installs it into the data root.
    const QString own = KpConfig::instance()->pluginsDirectory(QStringLiteral("Kpfun"));
    QVERIFY(copyTree(QStringLiteral(KP_APP_DIR "/Plugins/Kpfun"), own));
    m_shared = QFileInfo(own).absolutePath() + QStringLiteral("/shared");
    QVERIFY(copyTree(QStringLiteral(KP_APP_DIR "/Plugins/shared"), m_shared));
    m_host = new KpLumoraFacade(QStringLiteral("Kpfun"));
}

void TestLoadedPlugin::cleanup()
{
    if (m_loader) {
        m_loader->unload();
        delete m_loader;
        m_loader = nullptr;
    }
    delete m_host;
    m_host = nullptr;
    qunsetenv("KP_INSTALL_ROOT");
    KpPlatformIndependent::resetResourceFolder();
    delete m_tmp;
    m_tmp = nullptr;
}

KpProductPluginInterface* TestLoadedPlugin::loadPlugin()
{
    m_loader = new QPluginLoader(QStringLiteral(KP_KPFUN_PLUGIN));
    QObject* instance = m_loader->instance();
    if (!instance)
        qWarning() << m_loader->errorString();
    return qobject_cast<KpProductPluginInterface*>(instance);
}

void TestLoadedPlugin::loadsAndRefusesANullHost()
{
    KpProductPluginInterface* plugin = loadPlugin();
    QVERIFY(plugin);
    QCOMPARE(m_loader->metaData().value("IID").toString(),
             QStringLiteral(KpProductPluginInterface_iid));
    // The plug-in entry hands out one object.
    QCOMPARE(m_loader->instance(), dynamic_cast<QObject*>(plugin));
    QTest::ignoreMessage(QtWarningMsg, "KpProductPluginFacade::setLumoraInterfaceReference "
                                       "WARNING interface not valide (0).");
    plugin->setLumoraInterfaceReference(nullptr);
    // Without a host nothing else has changed: no widget is made on the way either.
    QCOMPARE(plugin->endEdit(false), true);
    plugin->setLumoraInterfaceReference(m_host);
    plugin->destroy();
}

void TestLoadedPlugin::answersDefaultsBeforeTheEditorWidget()
{
    KpProductPluginInterface* plugin = loadPlugin();
    QVERIFY(plugin);
    plugin->setLumoraInterfaceReference(m_host);
    QList<int> modified{7};
    QString caption = QStringLiteral("untouched");
    int pages = -3;
    QCOMPARE(plugin->endEdit(false), true);
    QCOMPARE(plugin->endEdit(true), true);
    QCOMPARE(plugin->undo(modified), false);
    QCOMPARE(plugin->redo(modified), false);
    QCOMPARE(plugin->renderPageGroup(0, -1, 80, 100, 100, 2, false,
                                     m_base + QStringLiteral("/x.jpg"), caption, pages),
             false);
    QCOMPARE(plugin->applyResourceToPage(0, 0, KpPLUGIN::KpResourceParameter(), modified), false);
    QCOMPARE(plugin->applyResourceAtPos(0, QPoint(), QSize(), KpPLUGIN::KpResourceParameter(),
                                        modified),
             false);
    QList<KpPLUGIN::KpResourceDescription> resources;
    QCOMPARE(plugin->getResources(QStringLiteral("backgrounds"), QStringLiteral("cover"),
                                  resources),
             false);
    QString productID = QStringLiteral("p");
    int groups = -1;
    QString style = QStringLiteral("s"), fourth = QStringLiteral("f");
    plugin->getInfo(productID, groups, style, fourth);
    QCOMPARE(productID, QStringLiteral("p"));
    QCOMPARE(groups, -1);
    QCOMPARE(modified, QList<int>{7});
    QCOMPARE(caption, QStringLiteral("untouched"));
    QCOMPARE(pages, -3);
    QVERIFY(!QFile::exists(m_base + QStringLiteral("/x.jpg")));
    plugin->setIsFreshlyCreated(true);
    plugin->addImages({QStringLiteral("/nowhere.jpg")});
    plugin->destroy();
}

void TestLoadedPlugin::makesOneEditorWidget()
{
    KpProductPluginInterface* plugin = loadPlugin();
    QVERIFY(plugin);
    plugin->setLumoraInterfaceReference(m_host);
    QWidget first, second;
    QWidget* widget = plugin->layoutWidget(&first);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), &first);
    QCOMPARE(plugin->layoutWidget(&second), widget);
    QPointer<QWidget> guard(widget);
    plugin->destroy();
    QVERIFY(guard.isNull());
}

void TestLoadedPlugin::findsItsBundleAndInstallsBothTranslators()
{
    const QString language = m_host->qtlanguage();
    const QString resources = m_host->resourceDir(QString());
    QVERIFY2(QFile::exists(resources + QStringLiteral("config/default.xml")),
             qPrintable(resources));
    QCOMPARE(readFile(QFileInfo(resources + QStringLiteral("../version.txt")).absoluteFilePath())
                 .trimmed(),
             QByteArray("40900"));
    QVERIFY(writeTranslation(resources + QStringLiteral("international/plugin_") + language +
                             ".qm"));
    QVERIFY(writeTranslation(m_shared + QStringLiteral("/Resources/international/plugin_") +
                             language + ".qm"));

    LanguageChanges changes;
    qApp->installEventFilter(&changes);
    KpProductPluginInterface* plugin = loadPlugin();
    QVERIFY(plugin);
    plugin->setLumoraInterfaceReference(m_host);
    QCOMPARE(changes.count, 2);
    plugin->destroy();
    QCOMPARE(changes.count, 4);
    qApp->removeEventFilter(&changes);
}

QTEST_MAIN(TestLoadedPlugin)
#include "tst_loadedplugin.moc"
