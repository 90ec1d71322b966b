#ifndef KPLAYOUTWIDGET_H
#define KPLAYOUTWIDGET_H

#include <functional>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractSlider;
class QComboBox;
class QDialog;
class QLabel;
class QListView;
class QProgressDialog;
class QPushButton;
class QTabWidget;

#include "KpNewComplexProductParameter.h"
#include "KpResourceDescription.h"
#include "KpResourceParameter.h"

namespace fun_040904 {

class KpBrowserResource;
class KpComplexProduct;
class KpGIBase;
class KpGIPageGroup;
class KpGScene;
class KpGView;
class KpTouchBrowserWidget;
class KpResourcePageTemplate;
class KpTurnOverWidget;

// The editor widget: owns the product document being edited, shows one page group at a time
// in the graphics view through its scene, turns between page groups, keeps thumbnails and
// zoom in step, and ends or cancels the editing. Page groups are counted from 1 here.
//
// The plug-in factory creates it and writes the member widgets (view, thumbnails, tool
// panels, zoom slider) while it assembles the editor.
class KpLayoutWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KpLayoutWidget(QWidget* parent = nullptr);
    ~KpLayoutWidget() override;

    virtual void setProduct(KpComplexProduct* product);
    virtual void setInitialZoom();
    virtual void loadProduct(const QString& productID, const QDir& container,
                             KpPLUGIN::KpNewComplexProductParameter* parameter);
    virtual void rescaleView();
    virtual double normalizedViewScale();
    virtual void showOrHideProductSpecificGUI();
    virtual void showOrHideTurnButtons();
    virtual void updateOrientationAPI();

    // The plug-in operations the facade forwards (page groups counted from 0 there;
    // KpLayoutWidgetOperations.cpp). They assume the host's core-API server lets only its
    // local, authenticated peer reach them; paths are confined all the same.
    virtual bool renderPageGroup(int pageGroup, int page, int jpegQuality, int maxWidth,
                                 int maxHeight, int type, bool showEditHints,
                                 const QString& targetFile, QString& caption, int& pages);
    virtual bool applyResourceToPage(int pageGroup, int page,
                                     const KpPLUGIN::KpResourceParameter& resource,
                                     QList<int>& modified);
    virtual bool applyResourceAtPos(int pageGroup, const QPoint& position,
                                    const QSize& imageSize,
                                    const KpPLUGIN::KpResourceParameter& resource,
                                    QList<int>& modified);
    virtual void getInfo(QString& productID, int& pageGroups, QString& style, QString& fourth);
    virtual bool undo(QList<int>& modified);
    virtual bool redo(QList<int>& modified);
    virtual bool getResources(const QString& resourceType, const QString& pageGroupType,
                              QList<KpPLUGIN::KpResourceDescription>& result);
    void setTabWidget(QWidget* tabWidget);
    void addImages(const QStringList& paths);
    // The folder rendered pictures are written into ("coreapi" in the data root), and whether
    // a target file may be written: ".jpg", ".jpeg" or ".png", no link, inside that folder.
    static QString renderTargetFolder();
    static bool isAllowedRenderTarget(const QString& targetFile);
    // The scene point of a pixel of a picture of the whole page group (imageSize pixels).
    static QPointF scenePointOfImagePixel(const QRectF& pageGroupRect, const QPoint& position,
                                          const QSize& imageSize);

    // ---- thumbnails, printing, product templates (KpLayoutWidgetTemplates.cpp) -------------
    // Renders the rectangle of the page group into a picture of about resolutionPageThumb
    // pixels with the rectangle's aspect ratio; false without a page group or when the file
    // cannot be written.
    bool createThumbnailImage(KpGIPageGroup* pageGroup, const QRectF& rect, const QString& path);
    static QSize thumbnailSize(const QSizeF& rect, int budget);
    // ".jpg" or ".pdf" for the first order file named so; ".pdf" when none is.
    static QString printSuffix(const QList<QHash<QString, QString>>& orderFiles);

    // ---- preview (KpLayoutWidgetPreview.cpp) ------------------------------------------------
    void setInPreviewMode(bool on);
    bool isInPreviewMode() const { return myInPreviewMode; }
    // In preview mode a new progress dialog "Create page" (deleted by the next call or by
    // deleteRenderProgressDialog); null otherwise.
    QProgressDialog* createRenderProgressDialog();
    void deleteRenderProgressDialog();
    void setLeftPageLabel(QLabel* label);
    void setRightPageLabel(QLabel* label);
    QLabel* leftPageLabel() const { return myLeftPageLabel; }
    QLabel* rightPageLabel() const { return myRightPageLabel; }
    KpTurnOverWidget* turnOverWidget() const { return myTurnOverWidget; }
    // The page captions below a spread of a product with a spine cover: "Page 2+3" gives
    // "Page 2" and "Page 3"; false when the caption has not two or three parts.
    static bool splitPreviewCaption(const QString& caption, QString* left, QString* right);

    // ---- own resources and template thumbnails (KpLayoutWidgetOwnResources.cpp) -------------
    // Render "thumb.jpg" of a page template on a page (a page-group template on the page
    // group) shaped like the page group shown; false when nothing could be rendered.
    bool createPageTemplateThumb(const KpResourcePageTemplate* pageTemplate);
    bool createPageGroupTemplateThumb(const KpResourcePageTemplate* pageTemplate);

    KpComplexProduct* product() const { return myProduct; }
    KpGView* view() const { return myView; }
    int currentPageGroup() const { return myCurrentPageGroup; }
    double zoom() const { return myZoom; }
    // Whether the document changed since it was loaded (new-product parameters count).
    bool changedSinceLoad() const { return myChangedSinceLoad; }

    KpGScene* getCurrentScene() const;
    KpGScene* getPreviousScene() const;
    KpGScene* getNextScene() const;
    void setCurrentScene(int number);
    void turn(bool forward);
    void setPixmapQuality(int quality);

    // ---- tool actions ----------------------------------------------------------------------
    // The page-count selector: filled by setProduct, a choice asks where to add or remove.
    void setNumPagesBox(QComboBox* box);
    void setNumberOfPages(int pages);
    // Called by the change-number-of-pages command after it changed the product.
    void changedNumberOfPages(int pages);
    void setLayoutModeSelector(QComboBox* box);
    int layoutMode() const { return myLayoutMode; }
    void setButtonTurnBack(QPushButton* button);
    void setButtonTurnForward(QPushButton* button);
    bool isInTouchMode() const { return myTouchMode; }
    // The window with the properties of the selected item (null until first opened).
    QWidget* propertiesWindow() const { return myPropertiesWindow; }
    KpGIBase* propertiesItem() const { return myPropertiesItem; }
    void updateSelectedItemPropertiesWidget();
    void destroySelectedItemPropertiesWidget();
    bool checkCurrentProductForMissingResources();
    void rollbackUndoStack();

    // ---- resource browsers -----------------------------------------------------------------
    // One browser per kind (KpTemplateModel::BrowserType); a later one of a kind replaces the
    // earlier. The factory registers every browser it makes.
    void setResourceBrowser(KpBrowserResource* browser);
    KpBrowserResource* browserOfType(int type) const;
    // The browsers of a tab: the tab's page when it is a browser, else those inside it.
    QList<KpBrowserResource*> browsersOfTab(int index) const;
    QTabWidget* tabWidget() const;
    int currentTab() const { return myCurrentTab; }
    // Prepares a browser that follows the product line for the product and page group shown.
    void notify(KpBrowserResource* browser);
    void setProductIDsOfBrowsers();
    // The kinds of the registered browsers as the touch switcher sees them.
    virtual QList<int> browserTypes() const;
    virtual QWidget* touchViewOfBrowser(int type);
    virtual QList<int> browserTypesOfCurrentTab() const;
    // Brings the browser of a kind to the front (its tab, its drawer).
    virtual void setCurrentTab(int type);

    // Written by the plug-in factory while it assembles the editor.
    KpGView* myView = nullptr;
    QPushButton* myTurnBackButton = nullptr;
    QPushButton* myTurnForwardButton = nullptr;
    QListView* myThumbsView = nullptr;
    QComboBox* myNumPagesBox = nullptr;
    QLabel* myNumPagesLabel = nullptr;
    QWidget* myToolsWidget = nullptr;
    QWidget* myTouchToolsWidget = nullptr;
    KpTouchBrowserWidget* myTouchBrowserWidget = nullptr;
    QWidget* myBottomButtons = nullptr;
    QLabel* myLayoutModeLabel = nullptr;
    QComboBox* myLayoutModeBox = nullptr;
    QAbstractSlider* myZoomSlider = nullptr;
    QLabel* myServerBackgroundLabel = nullptr;
    // The product was created just before this editing began (the host says so through the
    // plug-in interface).
    bool myIsFreshlyCreated = false;

signals:
    void itemSelected(bool);
    void deletableItemSelected(bool);
    void textItemSelected(bool);
    void pageGroupLayoutIsEditable(bool);
    void canUndoChanged(bool);
    void canRedoChanged(bool);
    void imageSelected(bool);
    void canApplyFullFilter(bool);
    void editableItemSelected(bool);
    void frameItemSelected(bool);
    void frameSelected(bool);
    void filterSelected(bool);
    void colorSelected(bool);
    void canPressTurnButtons(bool);
    void canMoveForward(bool);
    void canMoveBackward(bool);
    void newProduct(KpComplexProduct*);
    void styleSet(bool);

public slots:
    void redo();
    void undo();
    void turnBack();
    void turnForward();
    void saveProduct();
    virtual bool endEdit();
    virtual bool cancelEdit();
    // Writes the changes a full disc kept pending, without ending the editing (the host asks
    // before it ends with the product in the editor); true when the files hold the product as
    // it is.
    bool writePendingChanges();
    void setZoom(int value);
    void selectFromThumbs(const QModelIndex& current, const QModelIndex& previous);
    void sceneSelectionChanged();
    void sceneChanged();

    void itemToBack();
    void itemToFront();
    void itemToNeighborBack();
    void itemToNeighborFront();
    void turnCounterClockwise();
    void turnClockwise();
    void fitInFrame();
    void fitToFrame();
    void addImageFrame();
    void addTextFrame();
    void deleteSelectedItem();
    void deleteMenu();
    void frameSelectedItem();
    void filterSelectedItem();
    void editSelectedTextItem();
    void setSelectedTextItemColor();
    void editSelectedImageItem();
    void optimizeSelectedImageItem();
    void selectBackgroundColor();
    void editPageNumbering();
    void rollDiceForAllPages();
    void movePageForward();
    void movePageBackward();
    void setIgnoreRestrictions(bool on);
    void editSelectedItemProperties();
    void changeNumPages(const QString& text);
    void changeLayoutMode(const QString& text);
    void printProduct();
    void saveProductTemplate();
    void previewProduct();
    void previewProductWithQT();
    void createTemplate();
    void createTemplateInSpecifiedDir();
    void createFrame();
    void createFilter();
    void createColor();
    void updatePreview();
    void setTouchMode(bool touchMode);
    void setTouchMode();
    void setMouseMode();
    void updateMouseTouchMode();
    void currentTabChanged(int index);
    void changeDefaultDropAction(int browserType, int dropAction);
    void resetCurrentDropAction(int browserType);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    void checkTextVersionWarning(KpComplexProduct* product);

    KpComplexProduct* myProduct = nullptr;
    int myCurrentPageGroup = 0;
    double myZoom = 1.0;
    QPointer<QTabWidget> myTabWidget;
    QHash<int, QPointer<KpBrowserResource>> myBrowserOfType;
    int myCurrentTab = 0;
    int myPixmapQuality = 2;
    int myLayoutMode = 1;
    bool myInPreviewMode = false;
    QProgressDialog* myRenderProgressDialog = nullptr;
    KpTurnOverWidget* myTurnOverWidget = nullptr;
    QWidget* myPropertiesWindow = nullptr;
    KpGIBase* myPropertiesItem = nullptr;
    // The panel shown in the properties window: it goes with its item, so a null panel
    // means myPropertiesItem may be gone too.
    QPointer<QDialog> myPropertiesPanel;
    bool myTouchMode = false;
    QLabel* myLeftPageLabel = nullptr;
    QLabel* myRightPageLabel = nullptr;
    bool myChangedSinceLoad = false;
    // The product was loaded from a layout file that could not be read, with its bytes.
    bool myLoadedDamaged = false;
    QByteArray myDamagedLayout;
    // The product was built afresh because its layout file was lost: it has no file until the
    // customer changes it.
    bool myLayoutLost = false;
    // The product's count of writes when it was loaded: unchanged, its files hold it as loaded.
    int myWritesAtLoad = 0;
    // Leaving a product whose files cannot be written: the one box that names the cause and
    // offers "Try again", "End without saving" and Cancel.
    enum Unsaved { Saved, EndWithoutSaving, Stay };
    Unsaved saveOrEndWithoutSaving();
    // Nothing was written since loading and no change is left: the files hold the product.
    bool filesHoldTheProductAsLoaded() const;
    // Dismissed changes already written could not be taken out of the files: the state before
    // them stays pending, and the files hold the dismissed changes until it is written.
    int myDismissUnwrittenAt = -1;
    void keepDismissPending();
    bool filesHoldDismissedChanges() const;
    // Too little free space in the volume of the folder for the product's files.
    static bool discIsFull(const QString& folder);

    // The page group shown (null without a product).
    KpGIPageGroup* currentPageGroupItem() const;
    void emitSelectionSignals();
    // The existing folder a resource parameter names, when it lies in the resource roots or
    // the product's container; empty (with a warning) otherwise.
    bool renderTemplateThumb(const KpResourcePageTemplate* pageTemplate, bool wholePageGroup);
    QString applicableResourceFolder(const KpPLUGIN::KpResourceParameter& resource,
                                     const char* operation) const;

private slots:
    void documentChanged();
};

} // namespace fun_040904

#endif // KPLAYOUTWIDGET_H
