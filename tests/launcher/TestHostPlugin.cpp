// A stand-in for libKpLumora: answers the host interface id and records what it is asked.

#include <QtCore/QObject>
#include <QtCore/QtPlugin>
#include <QtGui/QIcon>

#include "KpLumoraInterface.h"

// Gives the launcher test a host whose behaviour can be read back from outside the plug-in. State
// lives in dynamic QObject properties, so the test can cast the loaded interface to QObject and
// query them by name without knowing this class. The constructor sets the starting values,
// setInterfaceReference() and emitVolumeChanged() update them, and exec() answers with a fixed
// code. The remaining overrides hold no state and exist because the class must be concrete to be
// instantiated as a plug-in root.
class TestHost : public QObject, public KpLumoraInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KpLumoraInterface_iid)
    Q_INTERFACES(KpLumoraInterface)

public:
    TestHost()
    {
        // The tag tells apart builds of this source: the search test compares it with "A" or "B"
        // to see which candidate was picked.
        setProperty("tag", QStringLiteral(TEST_HOST_TAG));
        setProperty("volumeChanges", 0);
        setProperty("referenced", false);
    }

    bool setInterfaceReference(QObject* instance) override
    {
        // True only for this very object, and the latest call overwrites the result, so a later
        // call with another instance would turn it back to false.
        setProperty("referenced", instance == this);
        return instance == this;
    }
    // Nonzero and distinctive, so the test can tell a passed-on exit code from a default 0 or the
    // launcher's own failure status.
    int exec(int, char**, char**) override { return 42; }
    void emitVolumeChanged() override
    {
        // Counts calls rather than setting a flag: one mount, then two, then three unmounts must
        // read 1, 3 and 6.
        setProperty("volumeChanges", property("volumeChanges").toInt() + 1);
    }
    QPushButton* createButton(const QString&, QWidget*, const char*, bool) override
    {
        return nullptr;
    }
    QPushButton* createToolWithEnabler(const QString&, const QString&, QObject*, const char*,
                                       QObject*, const char*, QWidget*) override
    {
        return nullptr;
    }
    bool showMessage(const QString&, const QString&) override { return false; }
    QPixmap* loadIcon(const QString&) override { return nullptr; }
    void abort(bool) override {}
    QString resourceDir(const QString&) override { return QString(); }
    void copyCPRContainer(const QDir&, const QString&) override {}
    void configureWidgetColors(QWidget*, QDomElement*) override {}
    int designID() override { return 0; }
    QString qtlanguage() override { return QString(); }
    // A neutral factor: multiplying or dividing by it leaves a value unchanged, unlike 0.
    double unitConversionFactor() override { return 1.0; }
    QImage* loadImage(const QString&) override { return nullptr; }
    bool editImage(QImage*) override { return false; }
    bool optimizeImage(QImage*) override { return false; }
    QMap<QString, QString> getProductPluginProperties(QString) override { return {}; }
    QStringList getProductIDsForPropertyVariation(const QString&, const QString&) override
    {
        return {};
    }
    void setProductID(const QString&) override {}
    QVariant preference(const QString&) override { return QVariant(); }
    QStringList pathsOfStandardProductFileResearch(const QString&, const QList<QDir>&,
                                                   const QString&, bool,
                                                   const QStringList&) override
    {
        return {};
    }
    QString fullProductName(const QString&) override { return QString(); }
    void createCPRTemplate(const QString&, const QDir&) override {}
    bool autoOptimizeImage(QImage*) override { return false; }
    QString TRANSLATE(const QString& text) override { return text; }
    // The second text is ignored, so the English one comes back whatever the language.
    QString TRANSLATE(const QString& english, const QString&) override { return english; }
    bool soundEffects() override { return false; }
    bool unzip(const QString&, const QString&) override { return false; }
    QString language() override { return QString(); }
    QString country() override { return QString(); }
    QString keyaccount() override { return QString(); }
    void setImageUsageQuantity(const QStringList&, const QString&) override {}
    void modifyImageUsageQuantity(const QStringList&, const QStringList&) override {}
    bool save(const QDir&, bool) override { return false; }
    QIcon createIcon(const QString&) override { return QIcon(); }
    QPixmap* createPixmap(const QString&) override { return nullptr; }
    bool inDeamonMode() override { return false; }
    void removeDirWithContent(const QString&) override {}
    void bugReport() override {}
};

#include "TestHostPlugin.moc"
