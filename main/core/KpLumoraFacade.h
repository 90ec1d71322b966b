#ifndef KPLUMORAFACADE_H
#define KPLUMORAFACADE_H

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "KpLumoraInterface.h"

// The implementation of the host interface in libKpLumora. The root facade (empty plug-in
// name) is the Qt plug-in instance the launcher loads; every product-editor plug-in gets a
// facade of its own, built with the plug-in's name, which selects its icons and resources.
class KpLumoraFacade : public QObject, public KpLumoraInterface
{
    Q_OBJECT
    Q_INTERFACES(KpLumoraInterface)

public:
    KpLumoraFacade();
    explicit KpLumoraFacade(const QString& pluginName);
    ~KpLumoraFacade() override;

    // The registered root facade; ends the process when none was registered.
    static KpLumoraFacade* instance();
    // Whether a root facade was registered (instance() may then be called).
    static bool hasInstance() { return myInstance != nullptr; }

    QString pluginName() const { return m_pluginName; }

    // While the order makes the files of its lines, the editor's messages (showMessage) are
    // held instead of shown: the order names every refused line in one box. release ends the
    // holding and answers the held messages (title, text), which show then shows as they
    // would have been shown.
    using Message = QPair<QString, QString>;
    static void holdMessages();
    static QList<Message> releaseMessages();
    static void showMessages(const QList<Message>& messages);

    //  1 .. 40: the host interface, in its order
    bool setInterfaceReference(QObject* instance) override;
    int exec(int argc, char** argv, char** envp) override;
    void emitVolumeChanged() override;
    QPushButton* createButton(const QString& name, QWidget* parent, const char* objectName,
                              bool flag) override;
    QPushButton* createToolWithEnabler(const QString& name, const QString& toolTip,
                                       QObject* receiver, const char* slot, QObject* enabler,
                                       const char* enablingSignal, QWidget* parent) override;
    bool showMessage(const QString& title, const QString& text) override;
    QPixmap* loadIcon(const QString& name) override;
    void abort(bool keep) override;
    QString resourceDir(const QString& file) override;
    void copyCPRContainer(const QDir& from, const QString& productFolder) override;
    void configureWidgetColors(QWidget* widget, QDomElement* style) override;
    int designID() override;
    QString qtlanguage() override;
    double unitConversionFactor() override;
    QImage* loadImage(const QString& path) override;
    bool editImage(QImage* image) override;
    bool optimizeImage(QImage* image) override;
    QMap<QString, QString> getProductPluginProperties(QString productID) override;
    QStringList getProductIDsForPropertyVariation(const QString& productID,
                                                  const QString& property) override;
    void setProductID(const QString& productID) override;
    QVariant preference(const QString& key) override;
    QStringList pathsOfStandardProductFileResearch(const QString& productID,
                                                   const QList<QDir>& folders,
                                                   const QString& name, bool flag,
                                                   const QStringList& list) override;
    QString fullProductName(const QString& productID) override;
    void createCPRTemplate(const QString& productFolder, const QDir& target) override;
    bool autoOptimizeImage(QImage* image) override;
    QString TRANSLATE(const QString& text) override;
    QString TRANSLATE(const QString& english, const QString& german) override;
    bool soundEffects() override;
    bool unzip(const QString& zipFile, const QString& targetFolder) override;
    QString language() override;
    QString country() override;
    QString keyaccount() override;
    void setImageUsageQuantity(const QStringList& pictures, const QString& text) override;
    void modifyImageUsageQuantity(const QStringList& added, const QStringList& removed) override;
    bool save(const QDir& folder, bool flag) override;
    QIcon createIcon(const QString& name) override;
    QPixmap* createPixmap(const QString& name) override;
    bool inDeamonMode() override;
    void removeDirWithContent(const QString& path) override;
    void bugReport() override;

    // Whether a path lies inside the data root (or the container folder), resolved, without
    // ".." and without symbolic links below that folder. Host operations that unpack or
    // remove act only on such paths.
    static bool insideDataRoot(const QString& path);

signals:
    void volumeChanged();

private:
    QString m_pluginName;

    static KpLumoraFacade* myInstance;
};

#endif // KPLUMORAFACADE_H
