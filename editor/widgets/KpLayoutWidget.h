#ifndef KPLAYOUTWIDGET_H
#define KPLAYOUTWIDGET_H

#include <QtCore/QDir>
#include <QtCore/QModelIndex>
#include <QtWidgets/QWidget>

class QAbstractSlider;
class QComboBox;
class QLabel;
class QListView;
class QProgressDialog;
class QPushButton;
class QTabWidget;

#include "KpNewComplexProductParameter.h"
#include "KpResourceDescription.h"
#include "KpResourceParameter.h"

namespace fun_040904 {

class KpComplexProduct;
class KpGIBase;
class KpGScene;
class KpGView;
class KpTouchBrowserWidget;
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

    // The plug-in operations the facade forwards (page groups counted from 0 there).
    // TODO(editor/widgets): the plug-in operations, tool actions and browser tabs of the
    // editor widget; each refuses with a warning until built.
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
    void setNumberOfPages(int pages);
    bool checkCurrentProductForMissingResources();
    void rollbackUndoStack();

    // The resource browsers by kind (KpTemplateModel::BrowserType) as the touch switcher sees
    // them. TODO(editor/browsing): stand-ins until the browser panels exist: no browsers.
    virtual QList<int> browserTypes() const;
    virtual QWidget* touchViewOfBrowser(int type);
    virtual QList<int> browserTypesOfCurrentTab() const;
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
    void setZoom(int value);
    void selectFromThumbs(const QModelIndex& current, const QModelIndex& previous);
    void sceneSelectionChanged();
    void sceneChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    void checkTextVersionWarning(KpComplexProduct* product);

    KpComplexProduct* myProduct = nullptr;
    int myCurrentPageGroup = 0;
    double myZoom = 1.0;
    QTabWidget* myTabWidget = nullptr;
    int myCurrentTab = 0;
    int myPixmapQuality = 2;
    int myLayoutMode = 1;
    bool myInPreviewMode = false;
    QProgressDialog* myRenderProgressDialog = nullptr;
    KpTurnOverWidget* myTurnOverWidget = nullptr;
    QWidget* myPropertiesWindow = nullptr;
    KpGIBase* myPropertiesItem = nullptr;
    bool myTouchMode = false;
    QLabel* myLeftPageLabel = nullptr;
    QLabel* myRightPageLabel = nullptr;
    bool myChangedSinceLoad = false;

private slots:
    void documentChanged();
};

} // namespace fun_040904

#endif // KPLAYOUTWIDGET_H
