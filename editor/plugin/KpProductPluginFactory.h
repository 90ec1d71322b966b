#ifndef KPPRODUCTPLUGINFACTORY_H
#define KPPRODUCTPLUGINFACTORY_H

// The editor's factory singleton: makes every object whose class depends on the product kind
// (product document, editor widget and views, scenes, page groups, layout items read from the
// layout XML, casts from graphics items to layout items), answers the editor's capability
// flags and offers a few services (the "mainworkingpath:" references, confined folder
// removal, progress dialogs, the web-preview probe).
//
// Made by the plug-in facade, deleted by its destroy(); instance() without one is fatal.

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>

#include <memory>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLayout;
class QMessageBox;
class QGraphicsItem;
class QProgressDialog;
class QTabWidget;
class QWidget;

namespace fun_040904 {

class KpBrowserResource;
class KpBrowserResourceSwitcher;
class KpComplexProduct;
class KpDontShowAgainDialog;
class KpGIBase;
class KpGIFrame;
class KpGIPageGroup;
class KpGIRect;
class KpGScene;
class KpGView;
class KpLayoutWidget;
class KpPage;

// Reports the description text of the browser plug-in that plays the web preview ("Shockwave
// Flash 10.1 r53"); empty when there is none. Linux has none: the default probe answers empty
// and the editor falls back to the page-turn preview.
class KpFlashProbe
{
public:
    virtual ~KpFlashProbe() {}
    virtual QString pluginDescription() = 0;
};

class KpProductPluginFactory : public QObject
{
    Q_OBJECT

public:
    // Layout-item type numbers (Qt's user type plus).
    enum ItemType {
        PageGroupType = 65537,
        TextType = 65538,
        ImgType = 65539,
        ImgContentType = 65540,
        ColorType = 65541,
        TextBoxType = 65543
    };
    // Page-group layout types.
    enum LayoutType : char { LayoutNone = 0, LayoutCover = 1, LayoutInlet = 2 };

    KpProductPluginFactory();
    ~KpProductPluginFactory() override;

    static KpProductPluginFactory* instance();
    static bool exists();

    // ---- objects ---------------------------------------------------------------------------
    virtual KpLayoutWidget* createLayoutWidget(QWidget* parent);
    virtual KpComplexProduct* createProduct(const QDir& container, const QString& productID,
                                            QObject* parent);
    virtual QWidget* createThumbsView();
    virtual QWidget* createOpenGLView();
    virtual KpGView* createLayoutView();
    virtual QWidget* createScrollWidget();
    virtual QWidget* createToolsWidget();
    virtual QWidget* createTouchToolsWidget(KpLayoutWidget* widget);
    virtual QWidget* createTouchBrowserWidget(KpLayoutWidget* widget);
    // Removes the file, or the folder with everything in it; only below the data root (never
    // the root itself), and symbolic links are removed as links, never followed.
    virtual bool removeDirWithContent(const QString& path);
    virtual KpGIPageGroup* copyPageGroup(KpComplexProduct& product, KpGIPageGroup* pageGroup);
    virtual KpGScene* createScene(KpComplexProduct* product, KpGIPageGroup* pageGroup,
                                  const QRectF& rect);
    virtual KpGIPageGroup* createGIPageGroup(KpComplexProduct* product, const QRectF& rect,
                                             const QList<KpPage>& pages, char layoutType);
    virtual KpGIPageGroup* createGIPageGroup(KpComplexProduct* product,
                                             const QDomElement& element);
    virtual KpGIBase* tryCreateKpGIBase(const QDomElement& element, KpGIPageGroup* pageGroup);
    virtual KpGIFrame* tryCreateKpGIFrame(const QDomElement& element, KpGIPageGroup* pageGroup);
    virtual KpGIRect* tryCreateKpGIRect(const QDomElement& element, KpGIPageGroup* pageGroup);
    virtual KpGIBase* toKpGIBase(QGraphicsItem* item, bool pageGroupToo);
    virtual KpGIFrame* toKpGIFrame(QGraphicsItem* item);
    virtual KpGIRect* toKpGIRect(QGraphicsItem* item);
    virtual QWidget* createTurnOverWidget(KpLayoutWidget* widget);

    // ---- capability flags --------------------------------------------------------------------
    virtual bool hasThumbnailPreviews() = 0;
    virtual bool hasOpenGLView() = 0;
    virtual bool needsOriginalBackgrounds() const = 0;
    virtual bool hasPageNumbering() = 0;
    virtual bool shouldHaveBackground() const;
    virtual QString imageUsedToolTipForDir() const = 0;
    virtual QWidget* createFlashPreviewWidget(KpComplexProduct* product);
    virtual bool verifyProductBodyEnabled() const;
    virtual bool hasZOrdering() = 0;
    virtual bool hasAddFrame() = 0;
    virtual bool hasAddText() = 0;
    virtual bool hasCalenderItems() = 0;
    virtual bool hasPagesPopup() = 0;
    virtual bool hasMovePage() = 0;
    virtual bool hasDiceTemplates() = 0;

    // ---- editor GUI ------------------------------------------------------------------------
    virtual void insertPopupGUI(QBoxLayout* layout, KpLayoutWidget* widget);
    virtual void insertPagesGUI(QBoxLayout* layout, KpLayoutWidget* widget);
    virtual void insertModeGUI(QBoxLayout* layout, KpLayoutWidget* widget);
    virtual void insertOrientationGUI(QBoxLayout* layout, KpLayoutWidget* widget);
    virtual void insertPageSizeGUI(QBoxLayout* layout, KpLayoutWidget* widget);
    virtual void configureLayoutWidget(KpLayoutWidget* widget);
    virtual QWidget* createHorizontalLine();
    virtual bool hasPreview();
    virtual QWidget* createCustomerPanel(KpLayoutWidget* widget);

    // ---- button bars (editor/chrome) ---------------------------------------------------------
    // The bars are built from the GUI layout description "config/layout.xml" (one element per
    // bar: "bottom", "tools", "navigation"), or from the built-in default of a bar when the
    // file cannot be read. Button names are looked up in one fixed table; nothing read from
    // the file becomes a slot or signal.
    // The widget for one button name; an empty placeholder for unknown names and buttons this
    // product does not offer. Selector names insert their controls into `bar` themselves.
    virtual QWidget* createButton(const QString& name, QBoxLayout* bar);
    QWidget* createRollDiceForAllPagesButton(const QString& iconName);
    // Builds the children of `node` into `layout` (a new horizontal box when null) and
    // returns it; `parent` is the widget that owns the layout (nothing is added without one).
    QLayout* createButtons(QWidget* parent, const QDomElement& node, QLayout* layout);
    void addContentFromLayout(const QString& barName, const QString& defaultText,
                              QWidget* parent, QLayout* layout);
    QWidget* createBottomButtons();
    // The built-in description of a bar ("bottom", "tools", "navigation"); empty for others.
    static QString defaultBarDescription(const QString& barName);

    // ---- the editor's questions (editor/chrome); the caller runs and deletes them ----------
    KpDontShowAgainDialog* createBoundaryAlertBox(const QString& text);
    KpDontShowAgainDialog* createConfirmDeleteResourceDialog();
    QMessageBox* createCheckContentErrorBox(const QString& title, const QStringList& issues,
                                            const QStringList& errors,
                                            const QStringList& warnings);
    QMessageBox* createCancelPluginQuestionBox(bool freshlyCreated);
    QMessageBox* createDeleteCheckErrorBox(int pages);
    // Asks where pages are added (change > 0) or removed (change < 0): Ok at the end, Apply
    // at the current position, Cancel not at all. The caller owns the box.
    virtual QMessageBox* createChangeNumberOfPagesBox(int pages, int change);
    // ---- resource-browser tabs (editor/chrome) --------------------------------------------
    // The tab widget beside the editor: the host's picture browser, then the tabs of
    // templates, backgrounds and effects; every browser is registered with the editor widget.
    virtual QWidget* createTabs(QWidget* pictureBrowser);
    // One tab for the kinds (KpTemplateModel::BrowserType) that have a resource folder: one
    // browser alone, or several in a drawer area. Empty (and no tab) when none has a folder.
    QList<KpBrowserResource*> addTab(QTabWidget* tabs, const QString& text,
                                     const QList<int>& kinds, const QHash<int, QString>& titles);
    // The browser panel of one kind; null when the kind has no resource folder.
    virtual KpBrowserResource* tryCreateTemplateBrowser(int kind, QButtonGroup* group,
                                                        const QString& title,
                                                        KpBrowserResourceSwitcher* switcher);
    // Gives the browser its touch-mode list, once.
    virtual void tryCreateResourceTouchView(KpBrowserResource* browser);

    // ---- services ----------------------------------------------------------------------------
    KpLayoutWidget* layoutWidget();
    void configureWidgetColors(QWidget* widget, const QString& styleName);
    void destroyTabs();
    QTabWidget* tabWidget() const { return myTabWidget; }
    // A busy dialog without cancel button, shown at once; the caller deletes it.
    QProgressDialog* progressDialog(const QString& label);
    void setComboBoxBackground(QComboBox*) {}

    // The host's data root: the parent of the "plugins" folder above the plug-in's resources.
    // hasMainProgramWorkingDir() is false when there is no such folder; the references below
    // then resolve to nothing.
    QDir mainProgramWorkingDir() const;
    bool hasMainProgramWorkingDir() const;
    QString pathRelativeToMainProgramWorkingDir(const QString& path) const;
    // The absolute path of a "mainworkingpath:" reference; null for other texts, for absolute
    // or climbing references and for anything that leads outside the data root.
    QString absolutePathOfMainProgramWorkingDirSubPath(const QString& reference) const;

    // Whether the browser plug-in for the web preview is installed in the required version.
    bool basicFlashDemandsFullfilled();
    static void setFlashProbe(std::shared_ptr<KpFlashProbe> probe);

protected:
    QTabWidget* myTabWidget = nullptr;
    // The host's picture browser shown as the first tab: it is the host's, never deleted here.
    QPointer<QWidget> myPictureBrowser;
    QPointer<KpLayoutWidget> myLayoutWidget;

private:
    void findMainProgramWorkingDir() const;
    bool isBelowMainProgramWorkingDir(const QString& path, bool rootAllowed) const;

    mutable QDir* myMainProgramWorkingDir = nullptr;
    mutable bool myMainProgramWorkingDirSearched = false;

    static KpProductPluginFactory* myInstance;
};

class KpFunPluginFactory : public KpProductPluginFactory
{
    Q_OBJECT

public:
    KpFunPluginFactory() {}

    KpLayoutWidget* createLayoutWidget(QWidget* parent) override;
    KpComplexProduct* createProduct(const QDir& container, const QString& productID,
                                    QObject* parent) override;
    KpGView* createLayoutView() override;
    KpGScene* createScene(KpComplexProduct* product, KpGIPageGroup* pageGroup,
                          const QRectF& rect) override;
    KpGIPageGroup* createGIPageGroup(KpComplexProduct* product, const QRectF& rect,
                                     const QList<KpPage>& pages, char layoutType) override;
    KpGIPageGroup* createGIPageGroup(KpComplexProduct* product,
                                     const QDomElement& element) override;

    bool hasThumbnailPreviews() override { return false; }
    bool hasOpenGLView() override { return false; }
    bool needsOriginalBackgrounds() const override { return true; }
    bool hasPageNumbering() override { return false; }
    bool shouldHaveBackground() const override { return true; }
    QString imageUsedToolTipForDir() const override;
    QWidget* createFlashPreviewWidget(KpComplexProduct* product) override;
    bool hasZOrdering() override { return true; }
    bool hasAddFrame() override { return true; }
    bool hasAddText() override { return true; }
    bool hasCalenderItems() override { return false; }
    bool hasPagesPopup() override { return false; }
    bool hasMovePage() override { return false; }
    bool hasDiceTemplates() override { return false; }
    void insertOrientationGUI(QBoxLayout* layout, KpLayoutWidget* widget) override;
    void insertPageSizeGUI(QBoxLayout* layout, KpLayoutWidget* widget) override;
    virtual bool mayChangeOrientation() { return true; }
};

} // namespace fun_040904

#endif // KPPRODUCTPLUGINFACTORY_H
