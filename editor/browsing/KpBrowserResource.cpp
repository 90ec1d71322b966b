/*
 * Turns folders on disk into the categories the panel offers and carries out the user's actions on
 * the resources in them. updateDir resolves the layout type and product line to a folder,
 * categories() scans it and its sibling roots into myCategoryDirs, and changeSelectedCategory
 * hands the folders stored under a name to the model. select and the reloads after an edit or
 * removal look names up in that map, so it must be rebuilt when a category is added. isOwnResource
 * decides what may be edited or removed. myBrowserDir moves with the layout, while myBaseDir stays
 * the starting point for resolving it.
 */
#include "KpBrowserResource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtXml/QDomDocument>

#include "KpBrowserResourceSwitcher.h"
#include "KpBrowserTemplate.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpDontShowAgainDialog.h"
#include "KpFunLayoutWidget.h"
#include "KpGIPageGroup.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResource.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

using KpPLUGIN::KpMessageBox;

namespace {

const KpEditorTexts translate("KpBrowserResource");

// Resolves links, so that two spellings of one folder compare equal. The canonical path is empty
// for something that does not exist; the cleaned absolute path then stands in.
QString canonicalOrAbsolute(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The root of the kind beside the plug-in's own folder ("shared" or "download").
QString siblingRoot(const QDir& kindFolder, const char* pluginFolder)
{
    // Three levels up leave the kind folder, "Resources" and the plug-in folder: from
    // /a/Plug/Resources/frames with "shared" the result is /a/shared/Resources/frames.
    return QDir::cleanPath(kindFolder.absolutePath() + QStringLiteral("/../../../") +
                           QLatin1String(pluginFolder) + QStringLiteral("/Resources/") +
                           kindFolder.dirName());
}

QFileInfoList subFolders(const QString& path)
{
    const QDir dir(path);
    // The test for an empty path matters because QDir takes an empty path as the working
    // directory, whose folders would then be listed. A root that does not exist simply gives no
    // folders.
    if (path.isEmpty() || !dir.exists())
        return QFileInfoList();
    return dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString categoryInfoFile()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    // Without a host the language is empty and the name becomes "info_.xml".
    return QStringLiteral("info_%1.xml").arg(host ? host->qtlanguage() : QString());
}

} // namespace

// myBaseDir is copied from myBrowserDir, and members are initialised in the order of their
// declaration, so the header must keep declaring myBrowserDir first.
KpBrowserResource::KpBrowserResource(int browserType, QWidget* parent)
    : QFrame(parent),
      myBrowserDir(pluginBrowserDir(browserType)),
      myBaseDir(myBrowserDir),
      myModel(new KpTemplateModel(browserType))
{
    myIsTemplateBrowser =
        browserType == KpTemplateModel::pagetemplates || browserType == KpTemplateModel::dicetemplates;
    myFollowsProductLine = browserType == KpTemplateModel::dicetemplates;
}

KpBrowserResource::~KpBrowserResource()
{
    // The model was made without being given a parent, so the panel deletes it itself.
    delete myModel;
}

// ---- making -----------------------------------------------------------------------------------

KpBrowserResource* KpBrowserResource::tryNew(int browserType, QButtonGroup* group,
                                             const QString& title,
                                             KpBrowserResourceSwitcher* switcher)
{
    // The factory builds the panel's widgets and wires them; the switcher is set by the tab.
    Q_UNUSED(switcher);
    // Both checks come before instance() is used: the kind needs an existing folder, and the
    // factory must be there to build the panel.
    if (!tryNewWillSucceed(browserType) || !KpProductPluginFactory::exists())
        return nullptr;
    return KpProductPluginFactory::instance()->tryCreateTemplateBrowser(browserType, group, title,
                                                                        nullptr);
}

QDir KpBrowserResource::pluginBrowserDir(int browserType)
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    // An empty path means the working directory to QDir, so the result is no sign that a host is
    // missing. Callers that need to know must ask for the host themselves, as tryNewWillSucceed
    // does.
    if (!host)
        return QDir(QString());
    return QDir(host->resourceDir(QString::fromLatin1(KpTemplateModel::name(browserType))));
}

bool KpBrowserResource::tryNewWillSucceed(int browserType)
{
    if (!KpProductPluginFacade::lumoraInterface())
        return false;
    const QFileInfo folder(pluginBrowserDir(browserType).absolutePath());
    return folder.isDir();
}

int KpBrowserResource::browserType() const
{
    return myModel->browserType();
}

bool KpBrowserResource::hasCreateNewResourceButton() const
{
    const int type = browserType();
    return type == KpTemplateModel::frames || type == KpTemplateModel::colors ||
           type == KpTemplateModel::filters;
}

bool KpBrowserResource::hasRemoveResourceButton() const
{
    // Page templates can be removed although the panel offers no button to create them from
    // scratch.
    return hasCreateNewResourceButton() || browserType() == KpTemplateModel::pagetemplates;
}

bool KpBrowserResource::hasDownloadButton() const
{
    QString url;
    QString target;
    // The kind's name is the key of the download entry. An entry with an empty address counts as
    // none, and the target is fetched only because the call returns both.
    return KpPluginConfig::instance()->downloads(
               QString::fromLatin1(KpTemplateModel::name(browserType())), url, target) &&
           !url.isEmpty();
}

void KpBrowserResource::setListView(KpListView* listView)
{
    myListView = listView;
}

QListView* KpBrowserResource::createTouchListView()
{
    // Built at the first request; the factory stores the view in myTouchListView, so later calls
    // return the same one. The result stays null while there is no factory.
    if (!myTouchListView && KpProductPluginFactory::exists())
        KpProductPluginFactory::instance()->tryCreateResourceTouchView(this);
    return myTouchListView;
}

// ---- folders ----------------------------------------------------------------------------------

void KpBrowserResource::changeLayoutType(const QString& layoutType)
{
    // An unchanged type returns early, which spares a new folder scan and keeps the category box
    // from being refilled.
    if (layoutType == myLayoutType)
        return;
    myLayoutType = layoutType;
    updateDir();
}

void KpBrowserResource::changeLayoutType(const KpGIPageGroup* pageGroup)
{
    if (pageGroup)
        changeLayoutType(pageGroup->layoutTypeName());
}

void KpBrowserResource::setProductLine(const QString& productLine)
{
    if (productLine.isEmpty())
        return;
    // The stored folders belong to the old product line. Dropping them makes updateDir resolve
    // each layout type again when it is next shown. The browsed folder itself changes only in
    // updateDir.
    myLayoutDirs.clear();
    myProductLine = productLine;
    setLayoutPath(productLine);
}

void KpBrowserResource::setLayoutPath()
{
    setLayoutPath(myProductLine);
}

// Finds the folder base/layout type/product line and stores it under the layout type. If there is
// no such folder, an XML file of the same name may name another product line to use: without a
// folder "A", an "A.xml" whose productline element says "B" leads to folder "B". myProductLine
// keeps the name that was asked for. When nothing is found, no folder is stored.
void KpBrowserResource::setLayoutPath(const QString& productLine)
{
    // Product lines and layout types come from master data and documents; they name folders.
    if (!KpResource::isSafeNamePart(productLine) || !KpResource::isSafeNamePart(myLayoutType)) {
        qWarning().noquote() << "KpBrowserResource::setLayoutPath --- WARNING: refused the "
                                "product line"
                             << productLine << "of layout type" << myLayoutType;
        return;
    }
    const QString base = myBaseDir.absolutePath() + QLatin1Char('/') + myLayoutType +
                         QLatin1Char('/') + productLine;
    const QFileInfo candidate(base);
    if (!candidate.isDir()) {
        // Bounds the recursion: two files that name each other would otherwise redirect without
        // end.
        if (myProductLineRedirects >= 5)
            return;
        QFile file(base + QStringLiteral(".xml"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QDomDocument document;
        if (!document.setContent(&file))
            return;
        const QString next = document.documentElement()
                                 .firstChildElement(QStringLiteral("productline"))
                                 .text();
        if (next.isEmpty())
            return;
        ++myProductLineRedirects;
        // The recursive call also puts the name read from the file through the name check above
        // before it becomes part of a path.
        setLayoutPath(next);
        return;
    }
    myLayoutDirs.insert(myLayoutType, candidate.absoluteFilePath());
}

void KpBrowserResource::updateDir()
{
    // A folder already resolved for this layout type is reused, so the disk is searched only for a
    // type without an entry.
    if (!myLayoutDirs.contains(myLayoutType))
        setLayoutPath();
    const QString folder = myLayoutDirs.value(myLayoutType);
    // If nothing usable was found, the panel stays on its previous folder and the category box
    // keeps its entries.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    myBrowserDir = QDir(folder);
    if (myCategoryBox) {
        myCategoryBox->clear();
        myCategoryBox->addItems(categories());
    }
}

QString KpBrowserResource::displayNameOfCategory(const QDir& folder) const
{
    QFile file(folder.filePath(categoryInfoFile()));
    if (file.open(QIODevice::ReadOnly)) {
        QDomDocument document;
        if (document.setContent(&file)) {
            const QDomElement name =
                document.documentElement().firstChildElement(QStringLiteral("name"));
            // Only a missing element falls back to the folder's name; an element that is present
            // but empty gives an empty display name.
            if (!name.isNull())
                return name.text();
        }
    }
    return folder.dirName();
}

QStringList KpBrowserResource::categories()
{
    QFileInfoList folders = subFolders(myBrowserDir.absolutePath());
    folders += subFolders(siblingRoot(myBrowserDir, "shared"));
    folders += subFolders(siblingRoot(myBrowserDir, "download"));

    // The map is rebuilt from scratch, so names obtained earlier may no longer be in it. Each
    // value is one folder path or several joined by tabs.
    myCategoryDirs.clear();
    QStringList names;
    QStringList paths;
    for (const QFileInfo& folder : qAsConst(folders)) {
        // Folders whose name starts with an underscore are left out of the categories and of
        // "All".
        if (folder.fileName().startsWith(QLatin1Char('_')))
            continue;
        const QString name = displayNameOfCategory(QDir(folder.absoluteFilePath()));
        const QString path = folder.absoluteFilePath();
        paths << path;
        // One display name in two roots is one entry that lists both folders.
        if (myCategoryDirs.contains(name)) {
            myCategoryDirs[name] += QLatin1Char('\t') + path;
            continue;
        }
        names << name;
        myCategoryDirs.insert(name, path);
    }
    names.sort();
    // The test counts names, not folders: two folders sharing one display name are a single
    // category and get no "All". It is put in front after sorting so that it stays first, and its
    // value joins the paths of every listed folder.
    if (names.size() > 1) {
        const QString all = translate("All", "@Alle");
        names.prepend(all);
        myCategoryDirs.insert(all, paths.join(QLatin1Char('\t')));
    }
    return names;
}

// Returns the "own" folder, or the browser folder itself when "own" cannot be entered. Even with
// create false, an existing "own" without an info file for the current language gets one, so a
// mere query can write to disk and rebuild the category map.
QDir KpBrowserResource::ownResourcesDir(bool create)
{
    QDir own(myBrowserDir);
    if (create)
        own.mkdir(QStringLiteral("own"));
    // mkdir also reports failure for a folder that already exists, so its result says little;
    // entering the folder is the real test.
    if (!own.cd(QStringLiteral("own")))
        return myBrowserDir;
    const QString infoPath = own.filePath(categoryInfoFile());
    if (QFileInfo::exists(infoPath))
        return own;

    QDomDocument document;
    document.setContent(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><info><name></name></info>"));
    const QString displayName = translate("My templates", "@Eigene Vorlagen");
    document.documentElement()
        .firstChildElement(QStringLiteral("name"))
        .appendChild(document.createTextNode(displayName));
    if (KpResource::saveDom(infoPath, document)) {
        // The box gets just the new entry, while categories() is called for its effect on the map:
        // without it select() could not find the new folder. The returned names are not needed.
        if (myCategoryBox)
            myCategoryBox->addItem(displayName);
        categories();
    } else {
        qWarning("KpBrowserResource::ownResourcesDir --- Saving info file failed.");
    }
    return own;
}

bool KpBrowserResource::isOwnResource(const KpResource* resource)
{
    if (!resource)
        return false;
    // Only a resource directly inside "own" qualifies: for /k/own/T1 the parent /k/own is
    // compared. Both sides are made canonical, so a path through a link still matches.
    const QString parent = QFileInfo(resource->absolutePath()).absolutePath();
    return canonicalOrAbsolute(parent) == canonicalOrAbsolute(ownResourcesDir(false).absolutePath());
}

bool KpBrowserResource::select(const KpResource* resource)
{
    if (!resource)
        return false;
    const QString parent = QFileInfo(resource->absolutePath()).absolutePath();
    const QString all = translate("All", "@Alle");
    QString category;
    for (auto it = myCategoryDirs.cbegin(); it != myCategoryDirs.cend(); ++it) {
        // "All" cannot match here, since it exists only with two or more categories and its value
        // therefore joins at least two paths.
        if (it.value() == parent) {
            category = it.key();
            break;
        }
    }
    if (category.isEmpty()) {
        // A name shared by two roots lists both folders.
        for (auto it = myCategoryDirs.cbegin(); it != myCategoryDirs.cend(); ++it) {
            if (it.key() != all && it.value().split(QLatin1Char('\t')).contains(parent)) {
                category = it.key();
                break;
            }
        }
    }
    if (category.isEmpty())
        return false;
    // The category has to be loaded before indexOf below, because the model is asked for the
    // resource's row in its current listing. The category stays changed even if the resource is
    // then not found.
    changeSelectedCategory(category);
    if (myCategoryBox) {
        const int row = myCategoryBox->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        myCategoryBox->setCurrentIndex(row);
    }
    if (!myListView)
        return false;
    const QModelIndex index = myModel->indexOf(resource);
    if (!index.isValid())
        return false;
    myListView->setCurrentIndex(index);
    return true;
}

// ---- own resources ----------------------------------------------------------------------------

void KpBrowserResource::changeSelectedCategory(const QString& category)
{
    // The model receives the stored value as it is, tabs included. A name missing from the map
    // gives an empty string.
    myModel->changeDir(myCategoryDirs.value(category), myLayoutWidget);
    emitRemovableResourceSelected();
}

void KpBrowserResource::emitRemovableResourceSelected(const QItemSelection& selected,
                                                      const QItemSelection&)
{
    const QModelIndexList indexes = selected.indexes();
    // True only for a non-empty selection made up entirely of own resources: two own ones and one
    // bundled one give false.
    bool removable = !indexes.isEmpty();
    for (const QModelIndex& index : indexes) {
        if (!isOwnResource(myModel->resource(index))) {
            removable = false;
            break;
        }
    }
    emit removableResourceSelected(removable);
}

void KpBrowserResource::emitRemovableResourceSelected()
{
    if (!myListView || !myListView->selectionModel() || !myListView->model())
        return;
    emitRemovableResourceSelected(myListView->selectionModel()->selection(), QItemSelection());
}

void KpBrowserResource::createNewResourceFromScratch()
{
    // Passing true creates the "own" folder, and its info file if needed, before the model makes
    // the resource, so the category exists by the time select() looks for it.
    KpResource* made = myModel->createNewResourceFromScratch(ownResourcesDir(true).absolutePath());
    if (!made)
        return;
    select(made);
    // The object returned by the model belongs to this method; select() needs it only for the
    // lookup.
    delete made;
}

void KpBrowserResource::editOwnSelectedResource()
{
    if (!myListView || !myListView->selectionModel())
        return;
    const QModelIndexList selected = myListView->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        editOwnSelectedResource(selected.first());
}

void KpBrowserResource::editOwnSelectedResource(const QModelIndex& index)
{
    KpResource* resource = myModel->resource(index);
    if (!resource)
        return;
    if (!isOwnResource(resource)) {
        KpMessageBox::msgBox(QMessageBox::Information,
                             translate("Not your template", "@Keine eigene Vorlage"),
                             translate("Bundled templates cannot be edited.",
                                       "@Mitgelieferte Vorlagen können nicht verandert werden."),
                             QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // A saved edit reloads the current category so that the list shows the new state; a cancelled
    // or failed one leaves the list alone.
    if (resource->editAndSave() && myCategoryBox)
        changeSelectedCategory(myCategoryBox->currentText());
}

void KpBrowserResource::removeOwnSelectedResources()
{
    if (myAskBeforeRemoving) {
        KpDontShowAgainDialog* dialog =
            KpProductPluginFactory::instance()->createConfirmDeleteResourceDialog();
        const int answer = KpDialogs::exec(dialog);
        // Has to be read before the dialog is deleted. The choice is kept in this panel only, so
        // another panel goes on asking.
        myAskBeforeRemoving = !(dialog->myCheckBox && dialog->myCheckBox->isChecked());
        delete dialog;
        if (answer != QDialog::Accepted)
            return;
    }
    QModelIndexList selected;
    if (myListView && myListView->selectionModel())
        selected = myListView->selectionModel()->selectedIndexes();
    int removed = 0;
    QStringList failed;
    for (const QModelIndex& index : qAsConst(selected)) {
        KpResource* resource = myModel->resource(index);
        if (!resource)
            continue;
        // Copied before the removal, because the failure message below still needs the path.
        const QString path = resource->absolutePath();
        // Checked for each resource again, so a selection that mixes own and bundled ones loses
        // only its own. Refused ones are logged and do not appear in the message to the user.
        if (!isOwnResource(resource)) {
            qWarning().noquote()
                << "KpBrowserResource::removeOwnSelectedResources --- WARNING Denied removing "
                << path;
            continue;
        }
        // Removes the folder with everything in it, only inside "own".
        if (resource->removeOwnCategoryResource())
            ++removed;
        else
            failed << QDir::toNativeSeparators(path);
    }
    if (!failed.isEmpty()) {
        qWarning().noquote() << "KpBrowserResource::removeOwnSelectedResources --- WARNING "
                                "could not remove"
                             << failed;
        KpMessageBox::msgBox(QMessageBox::Warning,
                             translate("The resource could not be deleted.",
                                       "@Die Resource konnte nicht gelöscht werden."),
                             KpPLUGIN::KpMessageText::plain(failed.join(QLatin1Char('\n'))), QMessageBox::Ok,
                             QMessageBox::Ok);
    }
    // The reload waits until the loop is done, since the selected indexes refer to the model's
    // present listing. It is skipped when nothing was removed.
    if (removed > 0 && myCategoryBox)
        changeSelectedCategory(myCategoryBox->currentText());
    // Sent last, after any signal from the reload, so that listeners end up with nothing marked as
    // removable.
    emit removableResourceSelected(false);
}

bool KpBrowserResource::listViewDoubleClicked(const QModelIndex& index)
{
    KpResource* resource = myModel->resource(index);
    return resource && resource->addResourceToScene(index, this);
}

// ---- drawer -----------------------------------------------------------------------------------

void KpBrowserResource::uncheckedButtonClicked()
{
    if (mySwitcher)
        mySwitcher->uncheckedButtonClicked(this);
}

void KpBrowserResource::checkedButtonClicked()
{
    if (mySwitcher)
        mySwitcher->checkedButtonClicked(this);
}

// ---- binding to the editor --------------------------------------------------------------------

void KpBrowserResource::setLayoutWidget(KpLayoutWidget* widget)
{
    myLayoutWidget = widget;
    // Unbinding stops here: the model keeps its product and its drop actions.
    if (!widget)
        return;
    // The product comes first, because the possible actions asked for next depend on it.
    myModel->setProduct(widget->product());
    const QList<int> actions = myModel->possibleDropActions();
    // With no actions, or only NoAction, the current action and its caption stay as they are.
    // Otherwise a default that is not offered gives way to the first possible action: with a
    // default of 3 and the actions 1 and 2, it becomes 1.
    if (!actions.isEmpty() && actions != QList<int>{KpTemplateModel::NoAction}) {
        if (!actions.contains(myModel->defaultDropAction()))
            myModel->setDefaultDropAction_(actions.first(), false);
        setCurrentDropAction(myModel->defaultDropAction());
    }
    if (myChangeDropActionButton)
        myChangeDropActionButton->setEnabled(actions.size() >= 2);
}

KpLayoutWidget* KpBrowserResource::layoutWidget() const
{
    return myLayoutWidget;
}

void KpBrowserResource::setCurrentDropAction(int action)
{
    // The model is updated before the signal, so a listener that asks it already finds the new
    // action.
    myModel->setCurrentDropAction_(action);
    emit dropActionChanged(dropActionCaption(action));
}

} // namespace fun_040904
