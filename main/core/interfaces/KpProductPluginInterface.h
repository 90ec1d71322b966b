#ifndef KPPRODUCTPLUGININTERFACE_H
#define KPPRODUCTPLUGININTERFACE_H

// The interface of a product-editor plug-in (such as libKpfun), called by libKpLumora.
//
// The host calls each operation by its place in this class: the order of the virtual
// operations is binding for both sides. Change the id whenever the order changes.

#include <QtCore/QtPlugin>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QDir>
#include <QtCore/QPoint>
#include <QtCore/QSize>

#include "KpResourceParameter.h"
#include "KpResourceDescription.h"
#include "KpNewComplexProductParameter.h"

class QWidget;
class KpLumoraInterface;

// Shared by the host and every plug-in; both sides must see the same bytes.
#define KpProductPluginInterface_iid "org.kplumora.client.KpProductPluginInterface/4.9"

class KpProductPluginInterface
{
public:
    virtual ~KpProductPluginInterface() {}

    //  1 release the editor widget, translators and resource tabs before deletion
    virtual void destroy() = 0;
    //  2 the plug-in's own host facade, kept for all later calls back
    virtual void setLumoraInterfaceReference(KpLumoraInterface* host) = 0;
    //  3 the editor widget, created on the first call
    virtual QWidget* layoutWidget(QWidget* parent) = 0;
    //  4 open a product; parameter is null for an existing line
    virtual void edit(const QString& productID, const QDir& container,
                      KpPLUGIN::KpNewComplexProductParameter* parameter) = 0;
    //  5 picture files that must be on the order server
    virtual QHash<QString, QString> requiredFilesOnServer(const QString& productID,
                                                          const QString& containerPath) = 0;
    //  6 one table per order file of the product
    virtual QList<QHash<QString, QString>> orderFileData(const QString& productID,
                                                         const QString& containerPath) = 0;
    //  7 write the product's order files; on false the error text is set
    virtual bool createOrderFiles(const QString& productID, const QString& containerPath,
                                  const QString& targetFolder, QString& error) = 0;
    //  8 resource-browser tabs for the left side; the given widget itself: no tab widget
    virtual QWidget* addTabs(QWidget* hostTabArea) = 0;
    //  9
    virtual void destroyTabs() = 0;
    // 10
    virtual void setTabWidget(QWidget* tabWidget) = 0;
    // 11
    virtual void addImages(const QStringList& paths) = 0;
    // 12
    virtual void setIsFreshlyCreated(bool freshlyCreated) = 0;
    // 13 false finishes, true cancels; answers whether the editor agreed to end
    virtual bool endEdit(bool cancel) = 0;
    // 14
    virtual bool renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth,
                                 int maxHeight, int type, bool showEditHints,
                                 const QString& targetFile, QString& caption, int& pages) = 0;
    // 15
    virtual bool applyResourceToPage(int pageGroup, int page,
                                     const KpPLUGIN::KpResourceParameter& resource,
                                     QList<int>& modified) = 0;
    // 16
    virtual bool applyResourceAtPos(int pageGroup, const QPoint& position, const QSize& imageSize,
                                    const KpPLUGIN::KpResourceParameter& resource,
                                    QList<int>& modified) = 0;
    // 17
    virtual bool undo(QList<int>& modified) = 0;
    // 18
    virtual bool redo(QList<int>& modified) = 0;
    // 19
    virtual void getInfo(QString& productID, int& pageGroups, QString& style,
                         QString& fourth) = 0;
    // 20
    virtual bool getResources(const QString& resourceType, const QString& pageGroupType,
                              QList<KpPLUGIN::KpResourceDescription>& result) = 0;
};

Q_DECLARE_INTERFACE(KpProductPluginInterface, KpProductPluginInterface_iid)

#endif // KPPRODUCTPLUGININTERFACE_H
