#ifndef KPTEMPLATEMODEL_H
#define KPTEMPLATEMODEL_H

// The list model behind every resource browser: one row per resource folder (page template,
// background, mask, frame, colour, clipart, filter, collage or dice template) with its name,
// thumbnail and tooltip. It also holds the words the browsers, the scene's drops and the
// editor widget share: the browser types (resource kinds, which are also the kind folders'
// names), the drop actions, the MIME formats of a dragged resource and the rule which drop
// actions a kind offers for a product.
//
//   KpTemplateModel model(KpTemplateModel::backgrounds);
//   model.changeDir(categoryA + '\t' + categoryB, layoutWidget);
//   QList<int> offered = KpTemplateModel::possibleDropActions(KpTemplateModel::colors, product);
//
// A row's kind is the name of the kind folder two levels above the resource folder, never a
// word found somewhere else in the path.

#include <QtCore/QAbstractListModel>
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QFileInfo;

namespace fun_040904 {

class KpComplexProduct;
class KpGSceneDragDropEvent;
class KpLayoutWidget;
class KpResource;

class KpTemplateModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum BrowserType {
        none = 0,
        pagetemplates = 1,
        backgrounds = 2,
        masks = 3,
        frames = 4,
        colors = 5,
        cliparts = 6,
        filters = 7,
        collages = 8,
        dicetemplates = 9
    };

    enum DropAction {
        NoAction = 0,
        AskUser = 1,
        SinglePage = 2,
        AllSingePages = 3,
        PageGroup = 4,
        AllPageGroups = 5,
        SinglePageOrPageGroup = 6,
        AllSimilarPagesOrPagegroups = 7,
        Item = 8,
        AllSimilarItems = 9,
        Image = 10,
        AllNonBackGroundImages = 11,
        NewImageBox = 12
    };

    // folders: one folder or several joined by a tab; empty for a model filled later.
    explicit KpTemplateModel(int browserType, const QString& folders = QString(),
                             QObject* parent = nullptr);
    ~KpTemplateModel() override;

    // ---- vocabulary ----------------------------------------------------------------------
    static QByteArray name(int browserType);
    // The type whose kind name equals the text exactly; 0 for anything else.
    static int browserType(const QByteArray& kindName);
    static int browserType(const KpGSceneDragDropEvent* event);
    static bool isBrowserResourceEvent(const KpGSceneDragDropEvent* event);
    static QByteArray dropActionMimeData(int dropAction);
    static int dropAction(const QByteArray& mimeName);
    static int dropAction(const KpGSceneDragDropEvent* event, const KpComplexProduct* product);
    static QList<int> possibleDropActions(int browserType, const KpComplexProduct* product);

    // ---- the model -----------------------------------------------------------------------
    QList<int> possibleDropActions() const;
    int browserType() const { return myBrowserType; }
    KpComplexProduct* product() const;
    void setProduct(KpComplexProduct* product);
    int defaultDropAction() const { return myDefaultDropAction; }
    int currentDropAction() const { return myCurrentDropAction; }
    void setCurrentDropAction_(int action) { myCurrentDropAction = action; }
    // Sets the default and stores it in the user settings; chosen false for a default the
    // editor adjusts by itself, which is stored without a word when the disc is full.
    void setDefaultDropAction_(int action, bool chosen = true);

    void changeDir(const QString& folders, KpLayoutWidget* widget = nullptr);
    KpResource* resource(const QModelIndex& index) const;
    QModelIndex indexOf(const KpResource* resource) const;
    // A new own resource of the model's kind made by the user in the folder; the caller owns
    // it; null when cancelled, failed or the kind makes none.
    KpResource* createNewResourceFromScratch(const QString& ownFolder);
    static KpResource* createResourcePageTemplateWidthThumb(const QFileInfo& folder,
                                                            KpLayoutWidget* widget);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QHash<int, QByteArray> myDropActionMimeDatas;

private:
    static void fillDropActionMimeDatas();
    KpResource* createResource(const QFileInfo& folder, KpLayoutWidget* widget) const;
    void clearResources();

    int myBrowserType = none;
    // Null again when the document goes before the model.
    QPointer<KpComplexProduct> myProduct;
    QString myKindDir;
    QList<KpResource*> myResources;
    int myDefaultDropAction = AskUser;
    int myCurrentDropAction = AskUser;
};

} // namespace fun_040904

#endif // KPTEMPLATEMODEL_H
