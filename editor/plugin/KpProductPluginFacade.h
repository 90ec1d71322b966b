#ifndef KPPRODUCTPLUGINFACADE_H
#define KPPRODUCTPLUGINFACADE_H

// The plug-in's side of the plug-in interface: carries out the host's 20 operations, mostly by
// handing them to the editor widget or to a product document loaded for the one call. It owns
// the editor widget and the two translators; lumoraInterface() is the one road back into the
// host.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "KpProductPluginInterface.h"

class QTranslator;

namespace fun_040904 {

class KpComplexProduct;
class KpLayoutWidget;

class KpProductPluginFacade : public QObject, public KpProductPluginInterface
{
    Q_OBJECT
    Q_INTERFACES(KpProductPluginInterface)

public:
    KpProductPluginFacade();
    ~KpProductPluginFacade() override;

    void destroy() override;
    void setLumoraInterfaceReference(KpLumoraInterface* host) override;
    QWidget* layoutWidget(QWidget* parent) override;
    void edit(const QString& productID, const QDir& container,
              KpPLUGIN::KpNewComplexProductParameter* parameter) override;
    QHash<QString, QString> requiredFilesOnServer(const QString& productID,
                                                  const QString& containerPath) override;
    QList<QHash<QString, QString>> orderFileData(const QString& productID,
                                                 const QString& containerPath) override;
    bool createOrderFiles(const QString& productID, const QString& containerPath,
                          const QString& targetFolder, QString& error) override;
    QWidget* addTabs(QWidget* hostTabArea) override;
    void destroyTabs() override;
    void setTabWidget(QWidget* tabWidget) override;
    void addImages(const QStringList& paths) override;
    void setIsFreshlyCreated(bool freshlyCreated) override;
    bool endEdit(bool cancel) override;
    bool renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth, int maxHeight,
                         int type, bool showEditHints, const QString& targetFile,
                         QString& caption, int& pages) override;
    bool applyResourceToPage(int pageGroup, int page,
                             const KpPLUGIN::KpResourceParameter& resource,
                             QList<int>& modified) override;
    bool applyResourceAtPos(int pageGroup, const QPoint& position, const QSize& imageSize,
                            const KpPLUGIN::KpResourceParameter& resource,
                            QList<int>& modified) override;
    bool undo(QList<int>& modified) override;
    bool redo(QList<int>& modified) override;
    void getInfo(QString& productID, int& pageGroups, QString& style, QString& fourth) override;
    bool getResources(const QString& resourceType, const QString& pageGroupType,
                      QList<KpPLUGIN::KpResourceDescription>& result) override;

    // What setLumoraInterfaceReference answered last: false only for a null host.
    bool lastReferenceAccepted() const { return myReferenceAccepted; }

    // The host interface of the facade made last; null before setLumoraInterfaceReference.
    static KpLumoraInterface* lumoraInterface();
    static KpProductPluginFacade* facade() { return myFacade; }
    // An English text and its German twin (marked "@") through the host's rule; the English
    // text while no host is known.
    static QString translate(const QString& english, const QString& german);
    // The language the host speaks, as translate picks it: "de" or "en".
    static QString language();

    QTranslator* pluginTranslator() const { return myPluginTranslator; }
    QTranslator* sharedTranslator() const { return mySharedTranslator; }
    // The translation path of the shared plug-in resources for a plug-in's translation path.
    static QString sharedTranslationPath(const QString& pluginPath);
    // How messages name a cart line: the product's full name, with the customer's title of
    // the product when it has one.
    static QString lineName(const QString& productID, const QString& containerPath);

private:
    KpComplexProduct* loadProductForCall(const QString& productID, const QString& containerPath,
                                         bool judgeOrderFile = false);
    // The box of an order whose product could not be saved in its own folder.
    static void tellNotSavedForTheOrder(const QString& productID, const QString& containerPath);

    KpLumoraInterface* myLumoraInterface = nullptr;
    QPointer<KpLayoutWidget> myLayoutWidget;
    QTranslator* myPluginTranslator = nullptr;
    QTranslator* mySharedTranslator = nullptr;
    bool myReferenceAccepted = false;

    static KpProductPluginFacade* myFacade;
};

class KpFunPluginFacade : public KpProductPluginFacade
{
    Q_OBJECT

public:
    KpFunPluginFacade();
};

// The bilingual texts of one translation context: an English text and its German twin, each
// looked up in the context, through KpProductPluginFacade::translate. Without a context the
// texts stand as written (UTF-8).
//
//   const KpEditorTexts tr2("KpGIPageGroup");
//   box.setText(tr2("Page", "@Seite"));
class KpEditorTexts
{
public:
    constexpr explicit KpEditorTexts(const char* context = nullptr) : myContext(context) {}
    QString operator()(const char* english, const char* german) const;

private:
    const char* myContext;
};

} // namespace fun_040904

#endif // KPPRODUCTPLUGINFACADE_H
