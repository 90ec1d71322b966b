#ifndef KPLUMORAFACTORY_H
#define KPLUMORAFACTORY_H

#include "KpOfflineClientFactory.h"

#include <QPointer>
#include <QStringList>

class QApplication;
class QFrame;
class QTreeView;
class KpBugReportAssistant;
class KpImageIconView;
class KpImageSourceModel;
class KpModeFactory;
class KpOldStyleBoxLayout;

// The UI factory of the standard edition and the base of the edition factories: it
// builds the main window with its header, portal page, main page, splitter (albums on
// the left, the page stack of the program modes on the right), footer and link rows.
class KpLumoraFactory : public KpOfflineClientFactory
{
    Q_OBJECT

public:
    explicit KpLumoraFactory(QApplication* app);
    ~KpLumoraFactory() override;

    // Makes the standard and the edition factories known to the edition choice.
    static void registerEditions();

    // ---- operations of the abstract factory ---------------------------------------------
    bool downButtonsApart() override { return false; }
    int workModeTopRows() override { return 1; }
    bool allButtonsTopPhotoFun() override { return false; }
    void setFrameStyle(QFrame* frame, int style) override;
    using KpOfflineClientFactory::configureWizardButton;
    void configureWizardButton(QPushButton* button, QString iconName) override;
    void configureWizardButton(QWizard* wizard, QWizard::WizardButton which, QString iconName) override;
    void createEverything(QApplication* app, QString importFile, QWidget* splash) override;
    QWidget* createMainScreen(KpMainWindow* mainWindow) override;
    QString showDirectorySelectionDialog(QWidget* parent) override;
    QStringList showFileSelectionDialog(QWidget* parent) override;
    KpPreferencesScreen* createPreferencesScreen(QWidget* parent) override;
    KpMainWindow* createMainWindow() override;
    QWidget* insertOptionalHLine(int kind, QWidget* parent, const char* name) override;
    QWidget* insertOptionalVLine(int kind, QWidget* parent, const char* name) override;
    int marginButtonLayout() override { return 0; }
    int marginFrameLayout() override { return 0; }
    bool hasLeftSplitterBottom() override;
    QWidget* createMainToolbar(QWidget* parent) override;

    using KpOfflineClientFactory::insertHorizontalLine;
    // Separator between rows of an older box layout; nothing in the standard edition.
    virtual void insertHorizontalLine(QWidget* parent, KpOldStyleBoxLayout* layout);

    // ---- operations of the standard factory ----------------------------------------------
    virtual KpBugReportAssistant* createBugReportScreen(QWidget* parent);
    virtual QFrame* createLeftSideOfSplitter(QWidget* parent, KpMainWindow* mainWindow);
    virtual QFrame* createFrame(QWidget* parent, const char* name);
    virtual QWidget* createFrameAroundSplitter(QWidget* parent, const char* name);
    virtual QWidget* createSplitter(QWidget* parent, const char* name);
    virtual QWidget* createRightSideOfSplitter(QWidget* w);
    virtual QWidget* createMainWidget(KpMainWindow* w);
    virtual QWidget* createBottomButtons(QWidget* parent, KpOldStyleBoxLayout* layout);
    virtual QWidget* createBottomLinks(QWidget* parent, KpOldStyleBoxLayout* layout);
    virtual QWidget* createTopLinks(QWidget* parent, KpOldStyleBoxLayout* layout);
    virtual KpModeFactory* shoppingCartFactory();
    // A new list of the edition's program-mode ids, in order; the caller owns it.
    virtual QStringList* programModes();

    // The ids the main toolbar accepts.
    static QStringList knownModeIds();
    // The maker's web page opened by adClick().
    static QString makerAddress();

    QTreeView* folderTree() const { return dirView; }
    KpImageSourceModel* folderModel() const { return dirModel; }
    KpImageIconView* thumbnailView() const { return iconView; }

signals:
    void switchedToPortal(int);
    void deselectSelection();

public slots:
    void updateDirAlbumDirView(bool loadImages = false) override;

protected slots:
    void changePopup(int page);
    virtual void adClick();

protected:
    // A button of the central button builder (a text button when it gives none).
    QPushButton* button(const QString& text, QWidget* parent, const char* name);

    QTreeView* dirView = nullptr;
    KpImageSourceModel* dirModel = nullptr;
    KpImageIconView* iconView = nullptr;
    // The file list of pictures given at start; a folder-view update that was not asked to
    // load pictures leaves it in the thumbnail view.
    QPointer<QObject> startAlbum;
};

#endif
