#ifndef KPBROWSERRESOURCE_H
#define KPBROWSERRESOURCE_H

// The panel through which the user browses one kind of resource: a combo box of categories,
// the list of the chosen category's resources (KpTemplateModel), buttons to create, edit,
// remove and download resources, and a row with the current drop action and a button to
// change it.
//
// Resources come from three roots of the kind: the plug-in's own kind folder, the shared
// plug-in's and the download folder's. Each root holds category folders whose display name
// comes from "info_<language>.xml". The user's own resources live in the category "own" of
// the plug-in's kind folder; only those may be edited or removed.
//
// The plug-in factory builds the widgets of a panel and writes the member widgets below, then
// connects them to the slots (tryNew). Several panels of one tab share a drawer area run by a
// KpBrowserResourceSwitcher.

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QItemSelection>
#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QListView;
class QPushButton;
class QRadioButton;

namespace fun_040904 {

class KpBrowserResourceSwitcher;
class KpGIPageGroup;
class KpGScene;
class KpGSceneDragDropEvent;
class KpLayoutWidget;
class KpListView;
class KpResource;
class KpTemplateModel;

class KpBrowserResource : public QFrame
{
    Q_OBJECT

public:
    explicit KpBrowserResource(int browserType, QWidget* parent = nullptr);
    ~KpBrowserResource() override;

    // The panel as the plug-in factory builds it; null when the kind has no folder.
    static KpBrowserResource* tryNew(int browserType, QButtonGroup* group, const QString& title,
                                     KpBrowserResourceSwitcher* switcher);
    static bool tryNewWillSucceed(int browserType);
    // The plug-in's folder of the kind.
    static QDir pluginBrowserDir(int browserType);

    KpTemplateModel* model() const { return myModel; }
    int browserType() const;
    bool hasCreateNewResourceButton() const;
    bool hasRemoveResourceButton() const;
    bool hasDownloadButton() const;
    void setListView(KpListView* listView);
    KpListView* listView() const { return myListView; }
    QListView* createTouchListView();

    void changeLayoutType(const QString& layoutType);
    void changeLayoutType(const KpGIPageGroup* pageGroup);
    QString layoutType() const { return myLayoutType; }
    void setProductLine(const QString& productLine);
    QString productLine() const { return myProductLine; }
    void setLayoutPath();
    void setLayoutPath(const QString& productLine);
    QDir browserDir() const { return myBrowserDir; }
    QDir baseDir() const { return myBaseDir; }

    // The category display names (with "All" first when there are several); rebuilds the
    // map from name to folders.
    QStringList categories();
    QMap<QString, QString> categoryDirs() const { return myCategoryDirs; }
    QDir ownResourcesDir(bool create);
    bool select(const KpResource* resource);

    // ---- drop actions ---------------------------------------------------------------------
    // Binds the panel and its model to the editor widget and its product.
    void setLayoutWidget(KpLayoutWidget* widget);
    KpLayoutWidget* layoutWidget() const;
    void setCurrentDropAction(int action);
    // The user's choice of a drop action; 0 when cancelled.
    static int askDropAction(int browserType, KpGScene* scene, int preselected, bool forDrop,
                             bool resourceDrop);
    static void setDropActionDialogTexts(int browserType, QString& title, QString& question);
    // The actions the dialog offers: the kind's possible actions for the scene's product; for
    // a drop without asking again, without a double-page action on a single page and without
    // the all-pages action on a cover.
    static QList<int> offeredDropActions(int browserType, const KpGScene* scene, bool forDrop);
    // The action to apply for a drop on the scene (asks the user when the drag says so).
    static int concreteDropAction(KpGSceneDragDropEvent* event, KpGScene* scene);
    static QString dropActionCaption(int action);
    static void fillDropActionCaptions();
    static QHash<int, QString> myDropActionCaptions;

    // ---- written by the plug-in factory -----------------------------------------------------
    QComboBox* myCategoryBox = nullptr;
    QListView* myTouchListView = nullptr;
    QWidget* myDropActionWidget = nullptr;
    QPushButton* myChangeDropActionButton = nullptr;
    QString myTitle;
    QRadioButton* myDrawerRadioButton = nullptr;
    QAbstractButton* myDrawerCloseButton = nullptr;
    QAbstractButton* myDrawerOpenButton = nullptr;
    QAbstractButton* myDrawerButton = nullptr;
    KpBrowserResourceSwitcher* mySwitcher = nullptr;
    // Page and dice templates (kinds 1 and 9).
    bool myIsTemplateBrowser = false;
    // Only the dice-template panel: its folder is the layout folder the editor widget picks.
    bool myFollowsProductLine = false;
    // Set by the switcher when it shows or hides this panel's elements.
    bool myElementsEnabled = true;

signals:
    void removableResourceSelected(bool removable);
    void dropActionChanged(const QString& caption);

public slots:
    virtual void updateDir();
    void uncheckedButtonClicked();
    void checkedButtonClicked();
    void changeSelectedCategory(const QString& category);
    void removeOwnSelectedResources();
    void editOwnSelectedResource();
    void editOwnSelectedResource(const QModelIndex& index);
    void changeDropAction();
    void createNewResourceFromScratch();
    void downloadResources();
    // Answers whether a resource was applied.
    bool listViewDoubleClicked(const QModelIndex& index);

protected slots:
    void emitRemovableResourceSelected(const QItemSelection& selected,
                                       const QItemSelection& deselected);
    void emitRemovableResourceSelected();

protected:
    bool isOwnResource(const KpResource* resource);
    QString displayNameOfCategory(const QDir& folder) const;

    QDir myBrowserDir;
    QDir myBaseDir;
    QMap<QString, QString> myLayoutDirs;
    KpListView* myListView = nullptr;
    KpTemplateModel* myModel = nullptr;
    QMap<QString, QString> myCategoryDirs;
    // Null again when the editor widget goes before the panel.
    QPointer<KpLayoutWidget> myLayoutWidget;
    QString myLayoutType = QStringLiteral("none");
    QString myProductLine = QStringLiteral("default");
    int myProductLineRedirects = 0;
    bool myAskBeforeRemoving = true;
};

} // namespace fun_040904

#endif // KPBROWSERRESOURCE_H
