#ifndef KPMODEFACTORY_H
#define KPMODEFACTORY_H

// Mode factories build the page of one program mode, create its KpProgramMode and register it
// with the main window. They share the widgets of the main window through class data that the
// first full construction records (the UI factory does it while it builds the main screen).

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;
class QFrame;
class QStackedWidget;
class QPushButton;
class KpMainWindow;
class KpImageIconView;
class KpAlbumComboBox;
class KpImageDisplay;
class KpProgramMode;

class KpModeFactory : public QObject
{
    Q_OBJECT
public:
    // Stores each non-null argument in the class data; warns when the class data are still
    // incomplete afterwards.
    KpModeFactory(KpMainWindow* mainWindow = nullptr, QStackedWidget* rightArea = nullptr,
                  KpImageIconView* observedSubject = nullptr, QWidget* mainToolbar = nullptr,
                  KpAlbumComboBox* selectLeftAlbum = nullptr);
    ~KpModeFactory() override;

    // The page stack; the arguments are not used.
    QWidget* createParent(const QString& name, const QString& foreground,
                          const QString& background);

    // A tool button with the icon set of the name (plain text button with the tooltip as text
    // when there is none), connected to the receiver's slot when one is given.
    static QPushButton* createTool(const QString& iconName, const QString& toolTip,
                                   QObject* receiver, const char* slot, QWidget* parent,
                                   const QString& objectName, const QString& iconOwner);
    // createTool, then the enabler's signal drives the button's setEnabled(bool).
    static QPushButton* createToolWithEnabler(const QString& iconName, const QString& toolTip,
                                              QObject* receiver, const char* slot,
                                              QObject* enabler, const char* enablingSignal,
                                              QWidget* parent, const QString& objectName,
                                              const QString& iconOwner);

    // Forgets the class data (for tests that build several main windows in one process).
    static void resetClassData();

    static KpMainWindow* mainWindow;
    static QStackedWidget* rightArea;
    static KpImageIconView* observedSubject;
    static QWidget* mainToolbar;
    static KpAlbumComboBox* selectLeftAlbum;

public slots:
    virtual QWidget* createToolbar();
    virtual KpProgramMode* addMode();
};

// The picture-view mode (number 5) and the full-screen/slideshow page of the picture display.
class KpViewModeFactory : public KpModeFactory
{
    Q_OBJECT
public:
    using KpModeFactory::KpModeFactory;

    KpProgramMode* addMode() override;
    virtual QWidget* createWidget(bool fullScreen, bool slideshow, QWidget* parent,
                                  KpImageIconView* view, KpImageDisplay* display);
    QWidget* createControlButtons(bool fullScreen, bool slideshow, QWidget* parent,
                                  KpImageDisplay* display);
    void layoutWidget(QFrame* display, QWidget* page, QWidget* buttons);
    KpImageDisplay* createImageDisplay(QWidget* parent);
};

// The album-administration mode (number 3, "Manage albums").
class KpAdminModeFactory : public KpModeFactory
{
    Q_OBJECT
public:
    using KpModeFactory::KpModeFactory;

    KpProgramMode* addMode() override;
    virtual QWidget* createWidget();
};

#endif // KPMODEFACTORY_H
