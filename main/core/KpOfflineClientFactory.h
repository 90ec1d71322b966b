#ifndef KPOFFLINECLIENTFACTORY_H
#define KPOFFLINECLIENTFACTORY_H

// The abstract UI factory.  Exactly one concrete factory exists per process; it is chosen
// once at start from the edition id of the application configuration and reached everywhere
// through the global pointer myFactory (or KpOfflineClientFactory::instance()).  Every user
// interface part asks it for buttons, progress dialogs, thumbnails, money texts, colours,
// widget styles and the layout rectangles of a cart line, and for the edition's flags.

#include <QBrush>
#include <QColor>
#include <QDomElement>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWizard>

class QApplication;
class QBoxLayout;
class QDialog;
class QFont;
class QFrame;
class QIcon;
class QMainWindow;
class QPixmap;
class QProgressDialog;
class QPushButton;
class QSlider;
class QWidget;

class HelpWindow;
class KpMainWindow;
class KpPreferencesScreen;
class KpWizardCompat;
class KpWizardFactory;
class KpWizardOwn;
class KpOfflineClientFactory;

// Builds the factory of one edition with the application object as parent.
typedef KpOfflineClientFactory* (*KpFactoryCreator)(QApplication* app);

class KpOfflineClientFactory : public QObject
{
    Q_OBJECT

public:
    explicit KpOfflineClientFactory(QApplication* app);
    ~KpOfflineClientFactory() override;

    // ---- edition choice ------------------------------------------------------------------
    // Chooses and creates the factory of the configured edition and stores it in myFactory.
    static void setFactory(QApplication* app);
    static KpOfflineClientFactory* instance();
    // The class name of the factory that serves an edition id.
    static QString editionFactoryName(int designID);
    // Makes a creator known under a factory class name (the edition factories register
    // themselves; tests may register their own).  A later registration replaces an earlier.
    static void registerEditionFactory(const QString& className, KpFactoryCreator creator);

    // ---- non-virtual services -------------------------------------------------------------
    KpWizardFactory* wizardFactory();
    HelpWindow* helpWindow();
    bool hasAlbum() const;
    bool hasEditImage();
    bool hasFunInOrderLine();

    // Central button builder: an icon button when an icon set exists for the name, else a
    // text button; object name = name, tool tip = text.  The flag is not used.
    QPushButton* createButton(const QString& text, QWidget* parent, const char* name,
                              bool flag = false, const QString& pluginName = QString(),
                              QPixmap* preset = nullptr);
    QIcon* getButtonIconSet(const QString& name, const QString& pluginName = QString(),
                            QPixmap* preset = nullptr);
    QIcon* createButtonIconSet(const QString& name, const QString& pluginName = QString(),
                               QPixmap* preset = nullptr);

    // Picture of a text, right/bottom aligned in width x height; null for an empty text.
    QPixmap* createTag(const QString& text, const QFont& font, const QColor& color, int width,
                       int height);
    // Application-modal progress dialog owned by the caller (hidden in daemon mode).
    QProgressDialog* createProgressDialog(QString label, int maximum, QWidget* parent = nullptr,
                                          bool cancelable = false);

    void makeActiveBaseColorWhite(QWidget* widget);
    QColor orderlineColor(int row);

    // One attribute of the first style entry of that name (platform not looked at).
    QString configOfWidget(const QString& styleName, const QString& attribute);
    void configureWidgetColors(QWidget* widget, QDomElement style);
    void configureWidgetColors(QWidget* widget, QString styleName);
    void configureImageDisplayColors(QWidget* widget);
    void configureWizardWidgetColors(QWidget* widget);
    void configureWizardWidgetColors(QWidget* widget, QWizard* wizard);
    QDomElement wizardStyle(QWizard* wizard);
    QString getWizardTopBackgroundColor(QWizard* wizard);
    // The same for the classic wizards and the problem-report assistant.
    void configureWizardWidgetColors(QWidget* widget, KpWizardCompat* wizard);
    QDomElement wizardStyle(KpWizardCompat* wizard);
    QString getWizardTopBackgroundColor(KpWizardCompat* wizard);
    // True when the entry has no "platform" attribute or it names one of our platform tags.
    bool isForThisPlatform(QDomElement* element);
    static bool isForThisPlatform(const QDomElement& element);
    // The platform tags a style entry may name to apply here.
    static QStringList platformTags();

    // The splash dialog (null before createSplashScreen).
    QDialog* splashDialog() const { return mySplashDialog; }

    // ---- virtual operations ------------------------------------------------------------------
    virtual void loadThumbnailImages();
    virtual int thumbFrame() const;
    virtual QString priceNumber(int cents) const;
    virtual QString priceDisplay(int cents) const;
    virtual QDomElement getWidgetStyle(const QString& name);
    virtual bool downButtonsApart() = 0;
    virtual int workModeTopRows() = 0;
    virtual bool allButtonsTopPhotoFun() = 0;
    virtual bool useFunDialog();
    virtual bool useRemoveRedEyeFunction();
    virtual void setFrameStyle(QFrame* frame, int style) = 0;
    virtual int thumbWidth() const;
    virtual int thumbHeight() const;
    virtual int thumbWidthTotal() const;
    virtual QSlider* createThumbSlider() const;
    virtual void configureWizardButton(QPushButton* button, QString iconName) = 0;
    virtual void configureWizardButton(QWizard* wizard, QWizard::WizardButton which,
                                       QString iconName) = 0;
    // which: a KpWizardCompat::WizardButton; the button is restyled as the plain button form.
    virtual void configureWizardButton(KpWizardCompat* wizard, int which, QString iconName);
    // Builds and shows the main window (the standard factory gives the body).
    virtual void createEverything(QApplication* app, QString importFile, QWidget* splash) = 0;
    virtual void setMainwindowSize(QMainWindow* window);
    virtual void setRightSideSize(QWidget* widget);
    virtual void setFullScreen(QMainWindow* window);
    virtual void launchSplashScreen();
    virtual QDialog* createSplashScreen();
    virtual QImage createThumbnail(QImage* picture);
    virtual QImage createThumbnail2(QImage* picture, bool exif, bool icc);
    virtual QWidget* createMainScreen(KpMainWindow* mainWindow) = 0;
    virtual QString showDirectorySelectionDialog(QWidget* parent) = 0;
    virtual QStringList showFileSelectionDialog(QWidget* parent) = 0;
    virtual void* createImageItemModel(const QString& name);
    virtual KpPreferencesScreen* createPreferencesScreen(QWidget* parent) = 0;
    virtual KpMainWindow* createMainWindow() = 0;
    virtual QWidget* insertOptionalHLine(int kind, QWidget* parent, const char* name) = 0;
    virtual QWidget* insertOptionalVLine(int kind, QWidget* parent, const char* name) = 0;
    virtual int marginButtonLayout() = 0;
    virtual int marginFrameLayout() = 0;
    virtual void configureWizard(QWizard* wizard);
    virtual void configureWizard(KpWizardOwn* wizard);
    virtual void configureWizard(KpWizardCompat* wizard);
    virtual bool hasMainTabs();
    virtual bool hasToolbar();
    virtual bool hasDirview();
    virtual bool moveButtonsTop();
    virtual bool hasLeftSplitterBottom();
    virtual bool trashOrderTop();
    virtual bool hasOrderName();
    virtual bool acceptDoubleClickOnIconViewItem();
    virtual bool emptyOrderOnRegularQuit();
    virtual bool orderButtonsInOrderMode();
    virtual bool showDeliveryCharge();
    virtual bool hasOrderTracking();
    virtual QColor styleBackgroundColor();
    virtual QColor styleButtonColor();
    virtual QBrush styleMenuBarBrush();
    virtual QColor styleMenuBarColor();
    virtual QColor toolButtonBackgroundColor();
    virtual void insertHorizontalLine(QWidget* parent, QBoxLayout* layout);
    virtual int wizardPagenumberForID(int pageId);

    // Cart-line geometry (left, top, width, height).
    virtual QRect thumbnailRect(QSize size);
    virtual QRect copyImageRect(QSize size);
    virtual QRect editImageRect(QSize size);
    virtual QRect cropImageRect(QSize size);
    virtual QRect trashcanRect(QSize size);
    virtual QRect funRect(QSize size);
    virtual QRect productNameRect(QSize size);
    virtual QRect productPropertiesRect(QSize size);
    virtual QRect productPropertiesButtonRect(QSize size);
    virtual QRect aspectRatioRect(QSize size);
    virtual QRect amountRect(QSize size);
    virtual QRect qualityRect(QSize size);
    virtual QRect productInfoRect(QSize size);
    virtual QRect singlePriceRect(QSize size);
    virtual QRect priceAmountRect(QSize size);

    virtual void setWidgetStyles();
    virtual QWidget* createMainToolbar(QWidget* parent) = 0;
    virtual void configureKeyAccount(QApplication* app);
    virtual void configureGeneralColors(QApplication* app);
    virtual HelpWindow* createHelpWindow();

    // ---- class data --------------------------------------------------------------------------
    static QMap<QString, QIcon*> centralIconSetList;
    static QImage thumbnailBackground;
    static QImage iccImage;
    static QImage exifImage;
    // Forgets the computed thumbnail sizes, pictures and icon sets (tests that change the
    // configuration between factories).
    static void resetClassData();

public slots:
    virtual void updateDirAlbumDirView(bool loadImages = false);
    void hideSplashScreen();

protected:
    KpWizardFactory* myWizardFactory = nullptr;
    QDomElement myCDWizardStyle;
    QDomElement myNetWizardStyle;
    QDomElement myWizardStyle;
    QDomElement myOrderlineEvenStyle;
    QDomElement myOrderlineOddStyle;
    QDomElement myImageDisplayStyle;
    QPointer<QDialog> mySplashDialog;
    HelpWindow* myHelpWindow = nullptr;

private:
    QDomElement wizardStyleOf(const QObject* wizard) const;

    static int staticThumbWidth;
    static int staticThumbHeight;
    static int staticThumbFrame;
};

// The one factory of the process; null until setFactory ran.
extern KpOfflineClientFactory* myFactory;

#endif // KPOFFLINECLIENTFACTORY_H
