#ifndef KPLUMORAINTERFACE_H
#define KPLUMORAINTERFACE_H

// The host interface of libKpLumora.
//
// The launcher and every product-editor plug-in reach the main library only through this
// abstract class. The order of the virtual operations below is the binary contract between
// the deliverables: never reorder, insert or remove an operation without changing the id.

#include <QtCore/QtPlugin>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QVariant>
#include <QtCore/QDir>
#include <QtGui/QIcon>

class QWidget;
class QPushButton;
class QPixmap;
class QImage;
class QDomElement;

// Shared by the launcher and libKpLumora; both sides must see the same bytes.
#define KpLumoraInterface_iid "org.kplumora.client.KpLumoraInterface/4.9.0"

class KpLumoraInterface
{
public:
    virtual ~KpLumoraInterface() {}

    //  1
    virtual bool setInterfaceReference(QObject* instance) = 0;
    //  2
    virtual int exec(int argc, char** argv, char** envp) = 0;
    //  3
    virtual void emitVolumeChanged() = 0;
    //  4
    virtual QPushButton* createButton(const QString& name, QWidget* parent, const char* objectName,
                                      bool flag) = 0;
    //  5
    virtual QPushButton* createToolWithEnabler(const QString& name, const QString& toolTip,
                                               QObject* receiver, const char* slot,
                                               QObject* enabler, const char* enablingSignal,
                                               QWidget* parent) = 0;
    //  6
    virtual bool showMessage(const QString& title, const QString& text) = 0;
    //  7
    virtual QPixmap* loadIcon(const QString& name) = 0;
    //  8
    virtual void abort(bool keep) = 0;
    //  9
    virtual QString resourceDir(const QString& file) = 0;
    // 10
    virtual void copyCPRContainer(const QDir& from, const QString& productFolder) = 0;
    // 11
    virtual void configureWidgetColors(QWidget* widget, QDomElement* style) = 0;
    // 12
    virtual int designID() = 0;
    // 13
    virtual QString qtlanguage() = 0;
    // 14
    virtual double unitConversionFactor() = 0;
    // 15
    virtual QImage* loadImage(const QString& path) = 0;
    // 16
    virtual bool editImage(QImage* image) = 0;
    // 17
    virtual bool optimizeImage(QImage* image) = 0;
    // 18
    virtual QMap<QString, QString> getProductPluginProperties(QString productID) = 0;
    // 19
    virtual QStringList getProductIDsForPropertyVariation(const QString& productID,
                                                          const QString& property) = 0;
    // 20
    virtual void setProductID(const QString& productID) = 0;
    // 21
    virtual QVariant preference(const QString& key) = 0;
    // 22
    virtual QStringList pathsOfStandardProductFileResearch(const QString& productID,
                                                           const QList<QDir>& folders,
                                                           const QString& name, bool flag,
                                                           const QStringList& list) = 0;
    // 23
    virtual QString fullProductName(const QString& productID) = 0;
    // 24
    virtual void createCPRTemplate(const QString& productFolder, const QDir& target) = 0;
    // 25
    virtual bool autoOptimizeImage(QImage* image) = 0;
    // 26
    virtual QString TRANSLATE(const QString& text) = 0;
    // 27
    virtual QString TRANSLATE(const QString& english, const QString& german) = 0;
    // 28
    virtual bool soundEffects() = 0;
    // 29
    virtual bool unzip(const QString& zipFile, const QString& targetFolder) = 0;
    // 30
    virtual QString language() = 0;
    // 31
    virtual QString country() = 0;
    // 32
    virtual QString keyaccount() = 0;
    // 33
    virtual void setImageUsageQuantity(const QStringList& pictures, const QString& text) = 0;
    // 34
    virtual void modifyImageUsageQuantity(const QStringList& added,
                                          const QStringList& removed) = 0;
    // 35
    virtual bool save(const QDir& folder, bool flag) = 0;
    // 36
    virtual QIcon createIcon(const QString& name) = 0;
    // 37
    virtual QPixmap* createPixmap(const QString& name) = 0;
    // 38
    virtual bool inDeamonMode() = 0;
    // 39
    virtual void removeDirWithContent(const QString& path) = 0;
    // 40
    virtual void bugReport() = 0;
};

Q_DECLARE_INTERFACE(KpLumoraInterface, KpLumoraInterface_iid)

#endif // KPLUMORAINTERFACE_H
