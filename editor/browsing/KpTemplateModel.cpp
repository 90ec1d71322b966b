/*
 * Presents the resource folders of a browser category as a Qt list and translates kinds and drop
 * actions to and from the formats of a drag. changeDir reads the folders into resource objects,
 * which the model owns and which data and mimeData read from. What mimeData writes into a drag is
 * read back at the drop by the static browserType and dropAction; when a drag names no action,
 * possibleDropActions derives one from the product's page groups. The kind numbers and the names
 * in the table below tie both directions together.
 */
#include "KpTemplateModel.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpResource.h"
#include "KpResourceColor.h"
#include "KpResourceFactory.h"
#include "KpResourceFilterImg.h"
#include "KpResourceFrame.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"
#include "KpResourcePageTemplate.h"

namespace fun_040904 {

// Format names by action number, shared by all models and filled on first use, so it is read only
// after fillDropActionMimeDatas.
QHash<int, QByteArray> KpTemplateModel::myDropActionMimeDatas;

namespace {

// The position of a name is its kind number, so the order must match the kind constants and the
// length must match kindCount.
const char* const kindNames[] = {"none",     "pagetemplates", "backgrounds", "masks",
                                 "frames",   "colors",        "cliparts",    "filters",
                                 "collages", "dicetemplates"};
const int kindCount = 10;

// The order in which a drag's formats are tested.
const int dragKindOrder[] = {1, 3, 8, 4, 5, 2, 6, 7, 9};

const char* const dropActionFormat = "kp-resource/dropaction";

// Indexes the table unchecked, so the type must be 0 to 9; 3 gives "kp-resource/masks".
QString kindFormat(int type)
{
    return QStringLiteral("kp-resource/") + QLatin1String(kindNames[type]);
}

// The kind of a resource folder by the resources' own rule: the nearest folder above it named
// like a kind, letter case ignored.
int kindOfFolder(const QFileInfo& folder)
{
    return KpTemplateModel::browserType(
        KpResource::kindOfPath(folder.absoluteFilePath()).toUtf8());
}

// Counts 0 for a missing group and for a group without a scene, so callers can compare the result
// directly.
int pagesOf(const KpGIPageGroup* pageGroup)
{
    const KpGScene* scene = pageGroup ? pageGroup->kpgscene() : nullptr;
    return scene ? scene->pageList().size() : 0;
}

} // namespace

// The folders come as one string separated by tabs. The kind folder is the parent of the first:
// "/a/masks/Hearts" followed by a tab and "/b/masks/Hearts" gives "/a/masks", from which mimeTypes
// later takes "masks". The current action starts out as the configured default.
KpTemplateModel::KpTemplateModel(int browserType, const QString& folders, QObject* parent)
    : QAbstractListModel(parent), myBrowserType(browserType)
{
    myDefaultDropAction = myCurrentDropAction =
        KpPluginConfig::instance()->defaultDropAction(browserType);
    if (folders.isEmpty())
        return;
    const QString first = folders.section(QLatin1Char('\t'), 0, 0);
    myKindDir = QFileInfo(QFileInfo(first).absolutePath()).absoluteFilePath();
    changeDir(folders, nullptr);
}

KpTemplateModel::~KpTemplateModel()
{
    // Pointers handed out by resource() end here, as they do at each changeDir.
    qDeleteAll(myResources);
}

// ---- vocabulary ------------------------------------------------------------------------------

QByteArray KpTemplateModel::name(int browserType)
{
    if (browserType < 0 || browserType >= kindCount)
        return QByteArrayLiteral("error");
    return QByteArray(kindNames[browserType]);
}

int KpTemplateModel::browserType(const QByteArray& kindName)
{
    // Starts at 1 because "none" needs no match: it and unknown names both end in the return
    // below. The comparison is case-sensitive.
    for (int type = 1; type < kindCount; ++type) {
        if (kindName == kindNames[type])
            return type;
    }
    return none;
}

int KpTemplateModel::browserType(const KpGSceneDragDropEvent* event)
{
    const QMimeData* data = event ? event->mimeData() : nullptr;
    if (!data)
        return none;
    // The first format found decides, so a drag carrying both masks and backgrounds counts as
    // masks, since 3 stands before 2 in the order.
    for (int type : dragKindOrder) {
        if (data->hasFormat(kindFormat(type)))
            return type;
    }
    return none;
}

bool KpTemplateModel::isBrowserResourceEvent(const KpGSceneDragDropEvent* event)
{
    return browserType(event) != none;
}

void KpTemplateModel::fillDropActionMimeDatas()
{
    if (!myDropActionMimeDatas.isEmpty())
        return;
    // NewImageBox is left out on purpose of the loop bound: its name is then empty, and dropAction
    // turns an empty name back into NewImageBox.
    for (int action = AskUser; action < NewImageBox; ++action)
        myDropActionMimeDatas.insert(action, KpDropActionSource::nameOfAction(action));
}

QByteArray KpTemplateModel::dropActionMimeData(int dropAction)
{
    fillDropActionMimeDatas();
    return myDropActionMimeDatas.value(dropAction);
}

// The reverse of dropActionMimeData, by searching the values. A name that is not in the table
// gives NoAction.
int KpTemplateModel::dropAction(const QByteArray& mimeName)
{
    if (mimeName.isEmpty())
        return NewImageBox;
    fillDropActionMimeDatas();
    for (auto it = myDropActionMimeDatas.cbegin(); it != myDropActionMimeDatas.cend(); ++it) {
        if (it.value() == mimeName)
            return it.key();
    }
    return NoAction;
}

int KpTemplateModel::dropAction(const KpGSceneDragDropEvent* event,
                                const KpComplexProduct* product)
{
    const QMimeData* data = event ? event->mimeData() : nullptr;
    // An action named by the drag wins over anything derived from the product. Otherwise the first
    // possible action is taken, which is AskUser as soon as there is more than one.
    if (data && data->hasFormat(QLatin1String(dropActionFormat)))
        return dropAction(data->data(QLatin1String(dropActionFormat)));
    const QList<int> actions = possibleDropActions(browserType(event), product);
    return actions.isEmpty() ? NoAction : actions.first();
}

// Derives the actions from the kind and from the number and size of the product's page groups. For
// backgrounds with five groups, the third having two pages, the result is AskUser, SinglePage,
// AllSingePages, PageGroup, AllPageGroups. With a single group of one page it is SinglePage alone.
QList<int> KpTemplateModel::possibleDropActions(int browserType,
                                                const KpComplexProduct* product)
{
    if (!product)
        return {NoAction};
    const QList<KpGIPageGroup*>& groups = product->pageGroupList();
    const int count = groups.size();
    QList<int> actions;
    switch (browserType) {
    case none:
        actions << NewImageBox << possibleDropActions(backgrounds, product);
        // The background actions already carry their own AskUser in front.
        actions.removeAll(AskUser);
        break;
    case pagetemplates:
    case dicetemplates:
        actions << SinglePageOrPageGroup;
        if (count >= 3)
            actions << AllSimilarPagesOrPagegroups;
        break;
    case backgrounds:
        actions << SinglePage;
        if (count >= 3)
            actions << AllSingePages;
        // The count is tested first because at(2) needs three groups. If the third group has fewer
        // than two pages, the first group can still bring in PageGroup, but not AllPageGroups.
        if (count >= 3 && pagesOf(groups.at(2)) >= 2)
            actions << PageGroup << AllPageGroups;
        else if (count >= 1 && pagesOf(groups.at(0)) >= 2)
            actions << PageGroup;
        break;
    case masks:
    case collages:
    case filters:
        actions << Image << AllNonBackGroundImages;
        break;
    case frames:
        actions << Item << AllSimilarItems;
        break;
    case colors:
        actions << SinglePage;
        if (count >= 3) {
            if (pagesOf(groups.at(2)) >= 1)
                actions << PageGroup;
            actions << AllSingePages;
        }
        break;
    case cliparts:
        actions << NewImageBox;
        break;
    default:
        break;
    }
    // A single action leaves nothing to ask. AskUser has to stand first because dropAction takes
    // the head of the list.
    if (actions.size() > 1)
        actions.prepend(AskUser);
    return actions;
}

// ---- the model --------------------------------------------------------------------------------

KpComplexProduct* KpTemplateModel::product() const
{
    return myProduct;
}

void KpTemplateModel::setProduct(KpComplexProduct* product)
{
    myProduct = product;
}

QList<int> KpTemplateModel::possibleDropActions() const
{
    // Computed anew on each call, so changes to the product's page groups show up at once.
    return possibleDropActions(myBrowserType, myProduct);
}

// Leaves the current action alone, so drags from this model go on carrying that one.
void KpTemplateModel::setDefaultDropAction_(int action, bool chosen)
{
    myDefaultDropAction = action;
    KpPluginConfig::instance()->setDefaultDropAction(myBrowserType, action, chosen);
}

// Does not notify views; changeDir calls it inside its model reset, and it must not be called
// outside one.
void KpTemplateModel::clearResources()
{
    qDeleteAll(myResources);
    myResources.clear();
}

KpResource* KpTemplateModel::createResourcePageTemplateWidthThumb(const QFileInfo& folder,
                                                                  KpLayoutWidget* widget)
{
    return KpResourceFactory::instance()->tryCreateResourcePageTemplate(
        folder.absoluteFilePath(), widget);
}

// The kind comes from the folder's path, not from the model's own kind, and a folder under no
// known kind becomes a plain KpResource. The caller owns the result, which can be null.
KpResource* KpTemplateModel::createResource(const QFileInfo& folder, KpLayoutWidget* widget) const
{
    const QString path = folder.absoluteFilePath();
    switch (kindOfFolder(folder)) {
    case pagetemplates:
    case dicetemplates:
        return createResourcePageTemplateWidthThumb(folder, widget);
    case masks:
    case collages:
        return new KpResourceMask(path, false);
    case cliparts:
        return new KpResourceMask(path, true);
    case backgrounds: {
        auto* image = new KpResourceImg(QDir(path));
        const bool needsOriginal = KpProductPluginFactory::exists() &&
                                   KpProductPluginFactory::instance()->needsOriginalBackgrounds();
        // When the product needs original backgrounds, an image without one is dropped here and so
        // never appears in the list.
        if (needsOriginal && !image->hasOriginal(false)) {
            delete image;
            return nullptr;
        }
        return image;
    }
    case filters:
        return new KpResourceFilterImg(QDir(path));
    case frames:
        return new KpResourceFrame(QDir(path));
    case colors:
        return new KpResourceColor(QDir(path));
    default:
        return new KpResource(path);
    }
}

// Replaces the whole content from a tab-separated list of folders. Each subfolder becomes one
// entry, sorted by name within its folder, while the folders keep the order of the list. Empty
// parts and missing folders are skipped, so an empty string just empties the model.
void KpTemplateModel::changeDir(const QString& folders, KpLayoutWidget* widget)
{
    // The reset must be announced before the old resources are deleted, so that views do not go on
    // using rows whose objects are gone.
    beginResetModel();
    clearResources();
    if (!folders.isEmpty()) {
        for (const QString& part : folders.split(QLatin1Char('\t'))) {
            if (part.isEmpty())
                continue;
            const QDir dir(part);
            if (!dir.exists())
                continue;
            const QFileInfoList entries = dir.entryInfoList(
                QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& entry : entries) {
                // Subfolders whose names start with an underscore are not shown.
                if (entry.fileName().startsWith(QLatin1Char('_')))
                    continue;
                if (KpResource* made = createResource(entry, widget))
                    myResources << made;
            }
        }
    }
    endResetModel();
}

// The model keeps ownership of the result. The range check also covers an index kept from before a
// reload that left fewer rows.
KpResource* KpTemplateModel::resource(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= myResources.size())
        return nullptr;
    return myResources.at(index.row());
}

QModelIndex KpTemplateModel::indexOf(const KpResource* resource) const
{
    if (!resource)
        return QModelIndex();
    // Compares paths rather than pointers, so a resource object made elsewhere for the same folder
    // is found too.
    const QString path = resource->absolutePath();
    for (int row = 0; row < myResources.size(); ++row) {
        if (myResources.at(row)->absolutePath() == path)
            return index(row, 0);
    }
    return QModelIndex();
}

// Just three kinds can be created from nothing. The new resource is not added to the list here; it
// shows up when changeDir reads its folder again.
KpResource* KpTemplateModel::createNewResourceFromScratch(const QString& ownFolder)
{
    switch (myBrowserType) {
    case colors:
        return KpResourceColor::tryEditAndSaveNew(QDir(ownFolder));
    case filters:
        return KpResourceFilterImg::tryEditAndSaveNew(QDir(ownFolder));
    case frames:
        return KpResourceFrame::tryEditAndSaveNew(QDir(ownFolder));
    default:
        qDebug().noquote() << "KpTemplateModel::createNewResourceFromScratch WARNING --- "
                              "unsupportet type "
                           << name(myBrowserType);
        return nullptr;
    }
}

// ---- QAbstractListModel ---------------------------------------------------------------------

int KpTemplateModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : myResources.size();
}

Qt::ItemFlags KpTemplateModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QVariant KpTemplateModel::data(const QModelIndex& index, int role) const
{
    KpResource* item = resource(index);
    if (!item || index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = item->name();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::DecorationRole:
        return QIcon(item->thumb(false));
    case Qt::ToolTipRole: {
        const QString text = item->toolTip();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::FontRole: {
        QFont font = QApplication::font();
        // Four points smaller than the application font but at least 1: 10 becomes 6, 4 becomes 1.
        // A font sized in pixels reports -1 and also ends at 1.
        font.setPointSize(qMax(1, font.pointSize() - 4));
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter);
    default:
        return QVariant();
    }
}

QStringList KpTemplateModel::mimeTypes() const
{
    // With a kind folder of "/a/masks" this gives "kp-resource/masks", the format browserType
    // looks for.
    const QString last = myKindDir.isEmpty() ? QStringLiteral(".") : QDir(myKindDir).dirName();
    return QStringList(QStringLiteral("kp-resource/") + last);
}

// Drags a single resource, the first index, even if more are selected. The drag carries the
// folder's path under the resource's own format and the current action beside it. Without a
// resource the data object is returned empty.
QMimeData* KpTemplateModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData();
    KpResource* item = indexes.isEmpty() ? nullptr : resource(indexes.first());
    if (!item)
        return data;
    data->setData(item->mimeType(), item->absolutePath().toUtf8());
    data->setData(QLatin1String(dropActionFormat), dropActionMimeData(myCurrentDropAction));
    return data;
}

} // namespace fun_040904
