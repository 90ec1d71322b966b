/*
 * Builds the main window of the standard edition and wires its parts together, and offers the
 * small widget and dialog helpers this needs. createEverything runs the start: it has
 * createMainScreen build the window, shows it, fills the picture view, loads the cart and lets the
 * controller resume the wizard. createMainScreen puts the columns into the shared splitter, adds
 * the program modes and connects widgets it finds by object name, so those names and the order of
 * the steps belong together. updateDirAlbumDirView rebuilds the folder tree with a fresh model and
 * shares dirView, iconView, dirModel and startAlbum with the other methods. Creator functions for
 * five editions are registered while the library loads.
 */
#include "KpLumoraFactory.h"

#include "KpAlbum.h"
#include "KpAlbumComboBox.h"
#include "KpAlbumController.h"
#include "KpAlbumDir.h"
#include "KpAlbumFiles.h"
#include "KpApplicationConfig.h"
#include "KpBugReportAssistant.h"
#include "KpConfig.h"
#include "KpControllerWidget.h"
#include "KpCustomer.h"
#include "KpDaltaFactory.h"
#include "KpFatal.h"
#include "KpGetImages.h"
#include "KpHalvikTesmoFactory.h"
#include "KpHeaderWidget.h"
#include "KpImageCropFactory.h"
#include "KpImageEditorFactory.h"
#include "KpImageIconView.h"
#include "KpImageLoader.h"
#include "KpImageSourceModel.h"
#include "KpLumoraController.h"
#include "KpLumoraFacade.h"
#include "KpMainSplitter.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpMoveIconAction.h"
#include "KpNoAlbumFactory.h"
#include "KpFlowLayout.h"
#include "KpOldStyleBoxLayout.h"
#include "KpOrder.h"
#include "KpPlatformIndependent.h"
#include "KpPreferencesScreen.h"
#include "KpProductPluginMode.h"
#include "KpProgramMode.h"
#include "KpPushButton.h"
#include "KpQuorelFactory.h"
#include "KpShoppingCartFactory.h"
#include "KpTR.h"
#include "KpiPhoto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWidgetItem>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// Both wordings go through tr() in this class's context before KpTR chooses between them, so they
// must stay literals known to that context.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpLumoraFactory::tr(english), KpLumoraFactory::tr(german));
}

KpApplicationConfig* appConfig()
{
    return KpApplicationConfig::instance();
}

// Answers 0 without a configuration. createLeftSideOfSplitter treats 1 and 2 specially and leaves
// the defaults for other values.
int cartLayout()
{
    KpApplicationConfig* c = appConfig();
    return c ? c->shoppingcartlayout() : 0;
}

// Plain functions of one signature, so that registerEditions can pass each edition as a function
// pointer and no factory is built before it is wanted.
KpOfflineClientFactory* createStandard(QApplication* app) { return new KpLumoraFactory(app); }
KpOfflineClientFactory* createHalvikTesmo(QApplication* app) { return new KpHalvikTesmoFactory(app); }
KpOfflineClientFactory* createDalta(QApplication* app) { return new KpDaltaFactory(app); }
KpOfflineClientFactory* createQuorel(QApplication* app) { return new KpQuorelFactory(app); }
KpOfflineClientFactory* createNoAlbum(QApplication* app) { return new KpNoAlbumFactory(app); }

// Keeps the folder tree's current folder at the top of the tree while the folders above it
// are still being read: the file-system model lists a folder's entries after the tree has
// been scrolled, and every entry listed above the current folder (on the system root: bin,
// boot, dev ...) would push it further down, out of sight. It gives up as soon as the user
// acts on the tree (a click, a key, the scroll bar or the wheel, another current folder); it
// lives as long as the model it watches.
class KpFolderKeptAtTop : public QObject
{
public:
    // Must be created after the tree has its model and its current folder: the selection model
    // belongs to the tree's present model, and setting the current index later would count as the
    // user's choice and end the watch.
    KpFolderKeptAtTop(QTreeView* tree, QAbstractItemModel* model, const QModelIndex& folder)
        : QObject(model)
        , tree(tree)
        , folder(folder)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this, &KpFolderKeptAtTop::scrollSoon);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &KpFolderKeptAtTop::scrollSoon);
        connect(model, &QAbstractItemModel::layoutChanged, this, &KpFolderKeptAtTop::scrollSoon);
        connect(model, &QAbstractItemModel::modelReset, this, &KpFolderKeptAtTop::giveUp);
        if (QItemSelectionModel* selection = tree->selectionModel())
            connect(selection, &QItemSelectionModel::currentChanged, this, &KpFolderKeptAtTop::giveUp);
        // actionTriggered comes from the user's use of the scroll bar, not from a value set by
        // scrollTo(), so the watcher does not end itself with its own scrolling.
        connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &KpFolderKeptAtTop::giveUp);
        // Both objects are needed: key events reach the tree, while mouse and wheel events reach
        // its viewport.
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
        scroll();
    }
    ~KpFolderKeptAtTop() override { giveUp(); }

    void scroll()
    {
        // Cleared before scrolling, so that a change caused by or after this scroll can queue a
        // new one.
        pending = false;
        // The scroll may have been queued before the tree was destroyed, the user acted or the
        // tree received another model; in these cases it does nothing.
        if (tree && folder.isValid() && tree->model() == folder.model())
            tree->scrollTo(folder, QAbstractItemView::PositionAtTop);
    }

    // Once the tree has taken in the change (many entries of a folder arrive in a few steps).
    void scrollSoon()
    {
        // Gathers bursts: if three batches of rows arrive before the event loop runs again, the
        // first queues a scroll and the other two find it pending.
        if (pending || !folder.isValid())
            return;
        pending = true;
        QMetaObject::invokeMethod(this, &KpFolderKeptAtTop::scroll, Qt::QueuedConnection);
    }

protected:
    // Only looks on. The event is passed to the base class, which does not consume it, so the
    // click or key still does its usual work in the tree.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            giveUp();
            break;
        case QEvent::Resize:
            // The tree's height known only now (first shown, or the side resized).
            scrollSoon();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The invalid index is the mark for "given up": scroll() and scrollSoon() both test it. The
    // signal connections remain but have no effect from then on.
    void giveUp()
    {
        folder = QPersistentModelIndex();
        if (tree) {
            tree->removeEventFilter(this);
            tree->viewport()->removeEventFilter(this);
        }
    }

    // The watcher belongs to the model and may outlive the tree, so the pointer has to turn null
    // by itself.
    QPointer<QTreeView> tree;
    // A persistent index follows its folder when rows are inserted above it; a plain QModelIndex
    // would soon point at a different row.
    QPersistentModelIndex folder;
    bool pending = false;
};

// The editions make themselves known as soon as the library is loaded.
const bool editionsRegistered = (KpLumoraFactory::registerEditions(), true);

// The picture side's row under the pictures: spacing 15, the thumbnail slider, a stretch, then
// "Add all", spacing 5, "Add selected", spacing 3. Where the side is too narrow for all of it
// in one line (long German captions, large text), the two buttons move to a second line of
// their own, right-aligned, so that the row never makes the main window wider than the screen.
class KpSliderButtonRow : public QFrame
{
public:
    // The layouts take the slider and both buttons over as children of this row, whatever parents
    // they had before. The row starts in one line, matching myWrapped being false.
    KpSliderButtonRow(QWidget* parent, QSlider* slider, QPushButton* copyAll, QPushButton* markMove)
        : QFrame(parent)
        , mySlider(slider)
        , myCopyAll(copyAll)
        , myMarkMove(markMove)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        myTop = new QHBoxLayout();
        myTop->setContentsMargins(0, 0, 0, 0);
        myTop->setSpacing(0);
        column->addLayout(myTop);
        myBottom = new QHBoxLayout();
        myBottom->setContentsMargins(0, 0, 0, 0);
        myBottom->setSpacing(0);
        column->addLayout(myBottom);
        myTop->addSpacing(15);
        myTop->addWidget(slider);
        myTop->addStretch(1);
        // The stretch pushes the buttons to the right edge once they move here. While the line
        // holds nothing else it takes no height.
        myBottom->addStretch(1);
        // The buttons and their spacings sit in a layout of their own, so that setWrapped can move
        // them between the lines as one piece.
        myButtons = new QHBoxLayout();
        myButtons->setContentsMargins(0, 0, 0, 0);
        myButtons->setSpacing(0);
        myButtons->addWidget(copyAll);
        myButtons->addSpacing(5);
        myButtons->addWidget(markMove);
        myButtons->addSpacing(3);
        myTop->addLayout(myButtons);
    }

    // In the wrapped state the layout itself would ask only for the narrower two-line width.
    // Asking for the one-line width keeps the row able to get its single line back.
    QSize sizeHint() const override
    {
        // One line when there is room for it.
        QSize hint = QFrame::sizeHint();
        hint.setWidth(qMax(hint.width(), oneLineWidth()));
        return hint;
    }

    // The layout's own minimum would still include the buttons beside the slider and keep the row
    // from becoming narrow enough to wrap, so the width is worked out here without regard to the
    // present state.
    QSize minimumSizeHint() const override
    {
        // Two lines at the least: the wider of the slider's line and the buttons' line.
        QSize hint = QFrame::minimumSizeHint();
        hint.setWidth(qMax(sliderLineWidth(), buttonsLineWidth()));
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // With hints of 120 for the slider and 90 and 110 for the buttons, one line needs 15 + 120
        // + 90 + 5 + 110 + 3 = 343. At 343 the buttons stay, at 342 they wrap. The limit does not
        // depend on the present state, so the row does not flip back and forth.
        setWrapped(width() < oneLineWidth());
    }

private:
    // The widths a layout gives the widget (its hints bounded by its own minimum and maximum).
    static int hintWidth(QWidget* widget) { return QWidgetItem(widget).sizeHint().width(); }
    static int leastWidth(QWidget* widget) { return QWidgetItem(widget).minimumSize().width(); }

    // The numbers in these three sums repeat the spacings set in the constructor (15, 5 and 3).
    // They must be changed together, or the row wraps too early or too late.
    int sliderLineWidth() const { return 15 + leastWidth(mySlider); }
    int buttonsLineWidth() const { return leastWidth(myCopyAll) + 5 + leastWidth(myMarkMove) + 3; }
    int oneLineWidth() const
    {
        return 15 + hintWidth(mySlider) + hintWidth(myCopyAll) + 5 + hintWidth(myMarkMove) + 3;
    }

    void setWrapped(bool wrap)
    {
        // Resizing calls this again and again; leaving early when nothing changes avoids a new
        // layout pass each time.
        if (wrap == myWrapped)
            return;
        myWrapped = wrap;
        QHBoxLayout* from = wrap ? myTop : myBottom;
        QHBoxLayout* to = wrap ? myBottom : myTop;
        // removeItem() takes the layout out without deleting it. Its parent has to be cleared as
        // well, because addLayout() refuses a layout that still has one.
        from->removeItem(myButtons);
        myButtons->setParent(nullptr);
        to->addLayout(myButtons);
        // The row has become higher or lower, which the surrounding layout learns only through
        // this call.
        updateGeometry();
    }

    QSlider* mySlider;
    QPushButton* myCopyAll;
    QPushButton* myMarkMove;
    QHBoxLayout* myTop = nullptr;
    QHBoxLayout* myBottom = nullptr;
    QHBoxLayout* myButtons = nullptr;
    bool myWrapped = false;
};

} // namespace

// Hands over creator functions, not finished factories, because a factory takes the QApplication,
// which is not at hand here. The strings are the keys under which the editions are filed.
void KpLumoraFactory::registerEditions()
{
    registerEditionFactory(QStringLiteral("KpLumoraFactory"), createStandard);
    registerEditionFactory(QStringLiteral("KpHalvikTesmoFactory"), createHalvikTesmo);
    registerEditionFactory(QStringLiteral("KpDaltaFactory"), createDalta);
    registerEditionFactory(QStringLiteral("KpQuorelFactory"), createQuorel);
    registerEditionFactory(QStringLiteral("KpNoAlbumFactory"), createNoAlbum);
}

KpLumoraFactory::KpLumoraFactory(QApplication* app)
    : KpOfflineClientFactory(app)
{
    // Refers to the constant so that it counts as used.
    Q_UNUSED(editionsRegistered);
}

KpLumoraFactory::~KpLumoraFactory() = default;

// Gives a usable button in either case: if createButton has none, a plain one with the caption as
// text and tool tip takes its place. Callers therefore use the result without testing it. The name
// becomes the key by which createMainScreen later finds the button.
QPushButton* KpLumoraFactory::button(const QString& text, QWidget* parent, const char* name)
{
    QPushButton* b = createButton(text, parent, name, false, QString(), nullptr);
    if (!b) {
        b = new KpPlainPushButton(text, parent, name);
        b->setToolTip(text);
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Simple answers

void KpLumoraFactory::setFrameStyle(QFrame* frame, int)
{
    if (!frame)
        return;
    frame->setFrameStyle(QFrame::NoFrame | QFrame::Sunken);
    frame->setLineWidth(2);
}

KpPreferencesScreen* KpLumoraFactory::createPreferencesScreen(QWidget* parent)
{
    return new KpPreferencesScreen(parent, "PreferencesScreen");
}

KpMainWindow* KpLumoraFactory::createMainWindow()
{
    return new KpMainWindow(nullptr, nullptr);
}

// This edition draws no line here; an empty widget takes its place, so that callers still get
// something to lay out, under the requested name.
QWidget* KpLumoraFactory::insertOptionalHLine(int, QWidget* parent, const char* name)
{
    QWidget* w = new QWidget(parent);
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

QWidget* KpLumoraFactory::insertOptionalVLine(int, QWidget* parent, const char* name)
{
    QWidget* w = new QWidget(parent);
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Decides whether createLeftSideOfSplitter builds the row with the "start_diashow" button. Without
// a configuration there is none.
bool KpLumoraFactory::hasLeftSplitterBottom()
{
    KpApplicationConfig* c = appConfig();
    return c && c->diashowButton() == QLatin1String("left");
}

// Empty here, so the calls in createMainScreen and createLeftSideOfSplitter add neither a widget
// nor space.
void KpLumoraFactory::insertHorizontalLine(QWidget*, KpOldStyleBoxLayout*)
{
}

// The given parent is not used. The dialog has no owner, so createMainScreen ties its deletion to
// the main window.
KpBugReportAssistant* KpLumoraFactory::createBugReportScreen(QWidget*)
{
    return new KpBugReportAssistant(nullptr, nullptr);
}

QFrame* KpLumoraFactory::createFrame(QWidget* parent, const char* name)
{
    QFrame* f = new QFrame(parent);
    if (name)
        f->setObjectName(QString::fromLatin1(name));
    return f;
}

QWidget* KpLumoraFactory::createFrameAroundSplitter(QWidget* parent, const char* name)
{
    QWidget* w = new QWidget(parent);
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

QWidget* KpLumoraFactory::createSplitter(QWidget* parent, const char* name)
{
    // The splitter is a single shared object that is given a new parent here, not built.
    // createMainScreen asks for the same instance again when it adds the columns.
    KpMainSplitter* splitter = KpMainSplitter::instance();
    splitter->setParent(parent);
    if (name)
        splitter->setObjectName(QString::fromLatin1(name));
    return splitter;
}

QWidget* KpLumoraFactory::createRightSideOfSplitter(QWidget* w)
{
    return w;
}

QWidget* KpLumoraFactory::createMainWidget(KpMainWindow* w)
{
    QWidget* everything = new QWidget(w);
    everything->setObjectName(QStringLiteral("everything"));
    return everything;
}

// Null stands for "no such row". createMainScreen stores this answer in the controller's
// bottomButtons, so readers of that field must expect null.
QWidget* KpLumoraFactory::createBottomButtons(QWidget*, KpOldStyleBoxLayout*)
{
    return nullptr;
}

QWidget* KpLumoraFactory::createBottomLinks(QWidget*, KpOldStyleBoxLayout*)
{
    return nullptr;
}

QWidget* KpLumoraFactory::createTopLinks(QWidget*, KpOldStyleBoxLayout*)
{
    return nullptr;
}

KpModeFactory* KpLumoraFactory::shoppingCartFactory()
{
    // One cart-mode factory for the whole process, shared by every edition.
    static KpShoppingCartFactory* cartFactory = nullptr;
    if (!cartFactory)
        cartFactory = new KpShoppingCartFactory();
    return cartFactory;
}

// The caller owns the list; both users in this class hold it in a unique_ptr. Its order is the
// order in which createMainScreen adds the modes.
QStringList* KpLumoraFactory::programModes()
{
    return new QStringList{QStringLiteral("order"), QStringLiteral("view"), QStringLiteral("diashow"),
                           QStringLiteral("work"),  QStringLiteral("admin"), QStringLiteral("fun")};
}

// Must contain at least the ids that programModes() lists: createMainToolbar stops the program at
// an id it does not find here.
QStringList KpLumoraFactory::knownModeIds()
{
    // Every id an edition lists is known, the product-editor mode's included: an edition with
    // the product editor and a toolbar must be able to start.
    return QStringList{QStringLiteral("order"), QStringLiteral("order_edit"), QStringLiteral("cd"),
                       QStringLiteral("view"),  QStringLiteral("diashow"),    QStringLiteral("work"),
                       QStringLiteral("admin"), QStringLiteral("fun"),        QStringLiteral("productplugin")};
}

QString KpLumoraFactory::makerAddress()
{
    return QStringLiteral("https://www.lumora-photo.example/");
}

// The page change is announced first. The second signal is connected to the picture view in
// createMainScreen and clears its selection.
void KpLumoraFactory::changePopup(int page)
{
    emit switchedToPortal(page);
    emit deselectSelection();
}

void KpLumoraFactory::adClick()
{
    QDesktopServices::openUrl(QUrl(makerAddress()));
}

// ---------------------------------------------------------------------------------------------
// Wizard buttons

namespace {
// Writes icon and size only when it answers true, so callers leave their button untouched on
// false. The loader's heap object is freed by the unique_ptr; the copy in icon stays valid.
bool wizardIcon(const QString& name, QIcon& icon, QSize& size)
{
    std::unique_ptr<QIcon> set(KpImageLoader::loadIconSet2(name, QString(), nullptr));
    if (!set || set->isNull())
        return false;
    icon = *set;
    // An icon is not enlarged beyond its pictures, so asking for 1000 x 1000 yields its natural
    // size: one with a 120 x 40 picture answers 120 x 40.
    size = icon.actualSize(QSize(1000, 1000));
    return true;
}

// The picture replaces the caption and the button is fixed to exactly its size, so the picture has
// to carry the wording itself.
void applyWizardIcon(QPushButton* button, const QIcon& icon, const QSize& size)
{
    button->setIcon(icon);
    button->setText(QString());
    button->setIconSize(size);
    button->setFlat(true);
    button->setFixedSize(size);
}
} // namespace

// Without an icon of that name the button keeps its text and its normal look.
void KpLumoraFactory::configureWizardButton(QPushButton* button, QString iconName)
{
    if (!button)
        return;
    QIcon icon;
    QSize size;
    if (!wizardIcon(iconName, icon, size))
        return;
    applyWizardIcon(button, icon, size);
}

void KpLumoraFactory::configureWizardButton(QWizard* wizard, QWizard::WizardButton which, QString iconName)
{
    if (!wizard)
        return;
    QIcon icon;
    QSize size;
    if (!wizardIcon(iconName, icon, size))
        return;
    QPushButton* button = qobject_cast<QPushButton*>(wizard->button(which));
    if (!button)
        return;
    // The wizard keeps its own caption for each button and would write it back on an update, so
    // the text is cleared there and not on the button alone.
    wizard->setButtonText(which, QString());
    applyWizardIcon(button, icon, size);
}

// ---------------------------------------------------------------------------------------------
// Selection dialogs

QString KpLumoraFactory::showDirectorySelectionDialog(QWidget* parent)
{
    KpConfig* settings = KpConfig::instance();
    const QString answer = QFileDialog::getExistingDirectory(
        parent, tr2("Choose a directory", "@Wählen Sie ein Verzeichnis"),
        settings ? settings->previousDir() : QString());
    // A cancelled dialog answers an empty string and leaves the remembered folder as it was.
    if (!answer.isEmpty() && settings)
        settings->setPreviousDir(answer);
    return answer;
}

QStringList KpLumoraFactory::showFileSelectionDialog(QWidget* parent)
{
    KpConfig* settings = KpConfig::instance();
    // Builds the form the file dialog expects: formats given as "*.jpg *.png" yield "Pictures
    // (*.jpg *.png)".
    const QString filter = tr2("Pictures", "@Bilder") + QStringLiteral(" (")
                           + KpImageLoader::supportedImageFormats() + QStringLiteral(")");
    const QStringList files = QFileDialog::getOpenFileNames(
        parent, tr2("Select one or more files", "@Wählen Sie eine oder mehrere Datei(en)"),
        settings ? settings->previousDir() : QString(), filter);
    // The first file stands for the whole selection: "/p/a/1.jpg" makes "/p/a/" the next starting
    // folder.
    if (!files.isEmpty() && settings)
        settings->setPreviousDir(QFileInfo(files.first()).absolutePath() + QLatin1Char('/'));
    return files;
}

// ---------------------------------------------------------------------------------------------
// Main toolbar

QWidget* KpLumoraFactory::createMainToolbar(QWidget* parent)
{
    KpApplicationConfig* c = appConfig();
    // Without modes the caller still gets a widget, an empty one without a parent, and need not
    // treat this case separately.
    if (!c || !c->useModes())
        return new QWidget(nullptr);
    QWidget* toolbar = new QWidget(parent);
    toolbar->setObjectName(QStringLiteral("maintoolbar"));
    new KpOldStyleBoxLayout(QBoxLayout::LeftToRight, toolbar);
    QButtonGroup* group = new QButtonGroup(parent);
    group->setExclusive(true);
    const std::unique_ptr<QStringList> modes(programModes());
    const QStringList known = knownModeIds();
    // The loop only checks the edition's list, so a misspelt id stops the start here instead of
    // silently leaving a mode out of createMainScreen.
    for (const QString& id : *modes) {
        // No mode has a button of its own in the main toolbar.
        if (!known.contains(id))
            KpFatal::stop(QStringLiteral("Unknown mode %1").arg(id));
    }
    return toolbar;
}

// ---------------------------------------------------------------------------------------------
// Building everything

void KpLumoraFactory::createEverything(QApplication* app, QString importFile, QWidget* splash)
{
    KpMainWindow* mw = createMainWindow();
    // Set before the screen is built, because code running meanwhile reads this global; the
    // facade, for one, finds no window for its messages until then.
    mainApplicationWindow = mw;
    configureWidgetColors(mw, QStringLiteral("mainApplicationWindow"));

    createMainScreen(mw);
    setWidgetStyles();
    setFullScreen(mw);

    KpApplicationConfig* config = appConfig();
    if (config)
        KpCustomer::initMustfields(config->customer());

    if (app)
        connect(app, &QGuiApplication::lastWindowClosed, app, &QCoreApplication::quit);

    setMainwindowSize(mw);

    KpConfig* settings = KpConfig::instance();
    // Without settings the program behaves as in normal use. In this other mode the window is
    // still created and shown, but minimised.
    if (!settings || !settings->inDeamonMode()) {
        mw->show();
        mw->activateWindow();
        mw->raise();
    } else {
        mw->showMinimized();
    }

    if (splash)
        splash->hide();

    launchSplashScreen();

    // Found by the name that createLeftSideOfSplitter gave it. An edition whose left side has no
    // such view skips the filling.
    KpImageIconView* view = mw->findChild<KpImageIconView*>(QStringLiteral("iconviewalbum_left"));
    if (view) {
        if (importFile.isEmpty()) {
            // The start folder is opened only if no picture list was handed over; a list takes
            // precedence over this setting.
            if (settings && settings->importOnInit())
                view->setModel(new KpAlbumDir(settings->initDirectory()));
        } else {
            KpAlbumFiles* files = new KpAlbumFiles();
            view->setModel(files);
            // Remembered so that updateDirAlbumDirView leaves these pictures in place when it
            // first builds the tree, instead of replacing them with a folder.
            startAlbum = files;
            // An unreadable list is only logged; the start goes on with the album already set in
            // the view.
            if (!files->addImagesFromFile(importFile))
                qWarning().noquote() << "KpLumoraFactory::createEverything --- WARNING: the list of"
                                        " pictures cannot be read:" << importFile;
        }
    }

    KpOrder* cart = KpOrder::instance();
    // The cart has to be loaded before needsSave() below can tell whether an order was left over.
    cart->load(QString(), false);

    if (config && config->isDocumentBasedMode() && cart->needsSave()) {
        KpPLUGIN::KpMessageBox box(QMessageBox::Question,
                                   tr2("Unprocessed order.", "Abgebrochener Auftrag."),
                                   tr2("An unprocessed order has been found.",
                                       "@Ein angefangener Auftrag wurde gefunden."),
                                   QMessageBox::NoButton, QMessageBox::NoButton);
        box.addButton(tr2("Resume order", "@Auftrag weiterverwenden"), QMessageBox::AcceptRole);
        QAbstractButton* fresh =
            box.addButton(tr2("Start new order", "@Neuen Auftrag starten."), QMessageBox::DestructiveRole);
        box.exec();
        // Nothing clicked (server mode) keeps the order.
        if (box.clickedButton() && box.clickedButton() == fresh)
            cart->removeAllOrderItems(true);
    }

    // Comes after the question, so that the wizard resumes with the cart the user decided on.
    KpLumoraController* controller = KpLumoraController::instance();
    controller->startWizardResumeIfNeccessary();
    controller->changeToMainWindowOnStartupIfInDocumentBasedModeAndNecessary();
}

// Builds the window from the outside in and connects the parts at the end. Many widgets are
// fetched again by object name through findChild, where a missing one gives null and its
// connections are skipped. A renamed object therefore breaks a function without any error, and a
// lookup moved above the step that builds its widget finds nothing.
QWidget* KpLumoraFactory::createMainScreen(KpMainWindow* mw)
{
    if (!mw)
        return nullptr;
    KpApplicationConfig* config = appConfig();
    KpLumoraController* controller = KpLumoraController::instance();

    // 1-3: central widget, header, page stack.
    QWidget* central = new QWidget(mw);
    mw->setCentralWidget(central);
    KpOldStyleBoxLayout* layout = new KpOldStyleBoxLayout(QBoxLayout::TopToBottom, central);
    insertHorizontalLine(central, layout);
    layout->addWidget(new KpHeaderWidget(central));
    insertHorizontalLine(central, layout);
    QStackedWidget* stack = new QStackedWidget(central);
    layout->addWidget(stack);
    controller->pageStack = stack;

    // 4: portal page.
    KpControllerWidget* portal = new KpControllerWidget(QStringLiteral("portal"), stack);
    if (!portal->isEmpty()) {
        controller->portalWidget = portal;
        stack->addWidget(portal);
    } else {
        delete portal;
        controller->portalWidget = nullptr;
    }

    // 5-7: main page with the splitter.
    QWidget* page = new QWidget(central);
    page->setObjectName(QStringLiteral("mainPage"));
    controller->mainPage = page;
    stack->addWidget(page);
    KpOldStyleBoxLayout* pageLayout = new KpOldStyleBoxLayout(QBoxLayout::TopToBottom, page);
    createTopLinks(page, pageLayout);
    // The return value is the widget that goes into the page, while the columns are added to the
    // splitter instance itself. In this class both are the same object; keeping them apart allows
    // createSplitter to return a frame around it.
    QWidget* splitterWidget = createSplitter(stack, "Splitter");
    configureWidgetColors(splitterWidget, QStringLiteral("splitter"));
    pageLayout->addWidget(splitterWidget);
    KpMainSplitter* splitter = KpMainSplitter::instance();

    // 8: left side.
    QFrame* theLeftSide = new QFrame(splitterWidget);
    theLeftSide->setObjectName(QStringLiteral("theLeftSide"));
    splitter->addWidget(theLeftSide);
    // The columns lie in the splitter's own margins and spacing: no margins of their own,
    // so the three columns of layouts 3 and 4 fit the window's own width.
    QVBoxLayout* leftLayout = new QVBoxLayout(theLeftSide);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    if (config && config->useModes() && hasMainTabs()) {
        std::unique_ptr<QPixmap> tab(KpPlatformIndependent::loadPixmap(QStringLiteral("icons/tab_left_icon_active.jpg")));
        if (tab && !tab->isNull()) {
            QLabel* label = new QLabel(theLeftSide);
            label->setObjectName(QStringLiteral("tabLeftIcon"));
            label->setPixmap(*tab);
            leftLayout->addWidget(label);
        }
    }
    QFrame* leftSide = createLeftSideOfSplitter(theLeftSide, mw);
    if (leftSide) {
        leftSide->setFrameShape(QFrame::Box);
        leftLayout->addWidget(leftSide);
    }

    KpAlbumController* albumController = KpAlbumController::instance(mw);

    // 9: middle column with the transfer buttons.
    if (!moveButtonsTop()) {
        QWidget* middle = new QWidget(splitterWidget);
        middle->setObjectName(QStringLiteral("middleColumn"));
        splitter->addWidget(middle);
        QVBoxLayout* col = new QVBoxLayout(middle);
        col->setContentsMargins(5, 5, 5, 5);
        col->addSpacing(30);
        QLabel* markLabel = new QLabel(tr2("<qt>Add selected images to<br>shopping cart</qt>",
                                           "@<qt>Markierte in<br>Warenkorb<br>legen</qt>"),
                                       middle);
        markLabel->setWordWrap(true);
        col->addWidget(markLabel);
        QPushButton* markMove = button(tr2("Add selected", "@Markierte Hinzufügen"), middle, "mark_move");
        col->addWidget(markMove);
        albumController->setMarkMove(markMove);
        // Nothing is selected yet. The view's hasSelection signal goes to the album controller's
        // enableMark, which received this button in the line above.
        markMove->setEnabled(false);
        col->addSpacing(10);
        QLabel* allLabel = new QLabel(tr2("<qt>All pictures</qt>", "@<qt>Alle Bilder</qt>"), middle);
        allLabel->setWordWrap(true);
        col->addWidget(allLabel);
        QPushButton* copyAll = button(tr2("Add all", "@Alle Hinzufügen"), middle, "copy_all");
        col->addWidget(copyAll);
        col->addStretch(15);
        if (!trashOrderTop()) {
            QLabel* clearLabel = new QLabel(tr2("<qt>Clear shopping cart</qt>",
                                                "@<qt>Alle Bilder aus<br>Warenkorb<br>entfernen</qt>"),
                                            middle);
            clearLabel->setWordWrap(true);
            col->addWidget(clearLabel);
            col->addWidget(button(tr2("Remove all", "@Alle löschen"), middle, "trashcan_all"));
            col->addSpacing(60);
        }
        // As wide as "Add all": a caption wider than that ("Add selected", "Remove all" in
        // German) continues on a further line at its blanks, so that every caption stays whole
        // and the three columns fit beside each other; the labels wrap.
        const int allWidth = copyAll->sizeHint().width();
        // If "Add all" is 120 wide and "Markierte Hinzufügen" 180, its blank becomes a line break
        // and the words stand below each other. Buttons without text, whose caption is a picture,
        // are left alone.
        for (QPushButton* b : middle->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            if (b != copyAll && !b->text().isEmpty() && b->sizeHint().width() > allWidth)
                b->setText(b->text().replace(QLatin1Char(' '), QLatin1Char('\n')));
        }
        // Measured again after the breaks, since a single long word may still be wider. Labels
        // count with their minimum width because they wrap; with their full hint they would widen
        // the column without need.
        int widest = allWidth;
        for (QWidget* w : middle->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int wanted = qobject_cast<QLabel*>(w) ? w->minimumSizeHint().width() : w->sizeHint().width();
            widest = qMax(widest, wanted);
        }
        const QMargins margins = col->contentsMargins();
        // The layout's margins come on top: a widest child of 130 gives 130 + 5 + 5 = 140.
        middle->setFixedWidth(widest + margins.left() + margins.right());
    }

    // 10-11: right side with the toolbar and the page stack of the program modes.
    QFrame* theRightSide = new QFrame(splitterWidget);
    theRightSide->setObjectName(QStringLiteral("theRightSide"));
    splitter->addWidget(theRightSide);
    QVBoxLayout* rightLayout = new QVBoxLayout(theRightSide);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // Created even when no toolbar row is laid out, because the picture-view mode further down is
    // given this widget.
    QWidget* toolbar = createMainToolbar(theRightSide);
    if (hasToolbar()) {
        QHBoxLayout* toolRow = new QHBoxLayout();
        rightLayout->addLayout(toolRow);
        if (toolbar)
            toolRow->addWidget(toolbar);
        toolRow->addStretch(10);
        std::unique_ptr<QPixmap> banner(KpPlatformIndependent::loadPixmap(QStringLiteral("keyaccount/banner.jpg")));
        if (banner && !banner->isNull()) {
            QLabel* label = new QLabel(QStringLiteral("hier steht was ganz ganz ganz ganz ganz langes"),
                                       theRightSide);
            label->setObjectName(QStringLiteral("Banner"));
            label->setPixmap(*banner);
        }
    }
    QStackedWidget* rightBox = new QStackedWidget(theRightSide);
    rightBox->setObjectName(QStringLiteral("rightBox"));
    rightBox->setFrameShape(QFrame::Box);
    rightLayout->addWidget(rightBox, 100);
    // Only the shown page asks for room: a page that is not shown (the cart's, the
    // picture view's) does not widen the stack while the product editor is shown in it.
    connect(rightBox, &QStackedWidget::currentChanged, rightBox, [rightBox](int) {
        // The page's own policy is stored on the page as a dynamic property under this name, so no
        // separate table of pages is needed.
        const char* const kept = "kpHorizontalPolicy";
        for (int i = 0; i < rightBox->count(); ++i) {
            QWidget* page = rightBox->widget(i);
            QSizePolicy policy = page->sizePolicy();
            if (page == rightBox->currentWidget()) {
                // The property is missing on a page that has not been hidden by this handler yet;
                // its policy is still its own and stays unchanged.
                const QVariant own = page->property(kept);
                if (own.isValid())
                    policy.setHorizontalPolicy(QSizePolicy::Policy(own.toInt()));
            } else {
                // Saved only the first time. On the next change a hidden page already has the
                // policy Ignored, and saving that would lose the real one: a page that started as
                // Expanding could not return to it.
                if (!page->property(kept).isValid())
                    page->setProperty(kept, int(policy.horizontalPolicy()));
                policy.setHorizontalPolicy(QSizePolicy::Ignored);
            }
            page->setSizePolicy(policy);
        }
    });
    setRightSideSize(theRightSide);

    // 12: the mode factories share the main window's widgets; the picture-view mode.
    KpImageIconView* view = theLeftSide->findChild<KpImageIconView*>(QStringLiteral("iconviewalbum_left"));
    KpAlbumComboBox* selector = theLeftSide->findChild<KpAlbumComboBox*>(QStringLiteral("selectalbumbox_left"));
    KpMoveIconAction* moveAction = KpMoveIconAction::instance(view, mw);
    {
        // The factory is needed only for this one call, so it lives in its own block.
        KpViewModeFactory viewFactory(mw, rightBox, view, toolbar, selector);
        viewFactory.addMode();
    }

    // 13: slide show from the left side and from the Album menu.
    if (QAbstractButton* start = theLeftSide->findChild<QAbstractButton*>(QStringLiteral("start_diashow"))) {
        // Slots run in the order they were connected: the slide show opens first, then the main
        // window hides.
        if (view)
            connect(start, SIGNAL(clicked()), view, SLOT(diaShow()));
        connect(start, SIGNAL(clicked()), mw, SLOT(hide()));
    }
    if (QAction* diashow = mw->findChild<QAction*>(QStringLiteral("diashow_action"))) {
        if (view)
            connect(diashow, SIGNAL(triggered()), view, SLOT(diaShow()));
        connect(diashow, SIGNAL(triggered()), mw, SLOT(hide()));
    }

    // 14: the program modes of the edition.
    KpProgramMode* firstMode = nullptr;
    const std::unique_ptr<QStringList> modes(programModes());
    // Ids without a branch here, such as "view", "work" and "fun", add nothing in this loop; the
    // picture view was already added in step 12.
    for (const QString& id : *modes) {
        if (id == QLatin1String("order")) {
            firstMode = shoppingCartFactory()->addMode();
        } else if (id == QLatin1String("diashow")) {
            // The entry reaches the slide show of the picture-view mode's display.
            QObject* display = rightBox->findChild<QObject*>(QStringLiteral("imagedisplay"));
            // The slot is looked up first, so that the menu gets no entry that could not do
            // anything.
            if (display && display->metaObject()->indexOfSlot("showDiashow()") >= 0)
                KpProgramMode::addToMenu(display, SLOT(showDiashow()), tr2("Slideshow", "@Diashow"), 9);
        } else if (id == QLatin1String("order_edit")) {
            // The picture editor and the crop dialog are built when a cart line first asks
            // for them.
            mw->addImageDialogBuilders(
                [] { KpImageEditorFactory(nullptr, nullptr, nullptr, nullptr, nullptr).addDialog(); },
                [] { KpImageCropFactory(nullptr, nullptr, nullptr, nullptr, nullptr).addDialog(); });
        } else if (id == QLatin1String("admin")) {
            // This mode is added only in editions with albums.
            if (hasAlbum())
                KpAdminModeFactory().addMode();
        } else if (id == QLatin1String("productplugin")) {
            KpProductPluginMode::instance()->addMode();
        }
    }

    // 15: transfer buttons and selection.
    if (moveAction)
        moveAction->setEnabled(false);
    QWidget* markMove = splitterWidget->findChild<QWidget*>(QStringLiteral("mark_move"));
    QWidget* copyAll = splitterWidget->findChild<QWidget*>(QStringLiteral("copy_all"));
    if (moveAction) {
        if (markMove)
            connect(markMove, SIGNAL(clicked()), moveAction, SLOT(moveIcons()));
        connect(mw, SIGNAL(markMove()), moveAction, SLOT(moveIcons()));
    }
    if (copyAll && view) {
        // The order of these connections is the order of the work: select everything, move the
        // selection, clear it. Moving the second connection in front would transfer only what was
        // selected before the click.
        connect(copyAll, SIGNAL(clicked()), view, SLOT(KpselectAll()));
        if (moveAction)
            connect(copyAll, SIGNAL(clicked()), moveAction, SLOT(moveIcons()));
        connect(copyAll, SIGNAL(clicked()), view, SLOT(KpdeselectAll()));
    }
    // Null when the middle column is absent or trashOrderTop() leaves the button out. The table is
    // not built in this method itself, so the lookup follows the step that adds the modes.
    QWidget* trash = splitterWidget->findChild<QWidget*>(QStringLiteral("trashcan_all"));
    QWidget* table = splitterWidget->findChild<QWidget*>(QStringLiteral("order_table"));
    if (trash && table)
        connect(trash, SIGNAL(clicked()), table, SLOT(removeAllOrderItems()));
    // Links changePopup to the view: a change of page also clears the picture selection.
    if (view)
        connect(this, SIGNAL(deselectSelection()), view, SLOT(KpdeselectAll()));

    // 16-18: bottom buttons, album creation, footer or link row.
    controller->bottomButtons = createBottomButtons(page, pageLayout);
    connect(mw, SIGNAL(newAlbum()), albumController, SLOT(createAlbum()));
    // Same pattern as the portal: built to learn whether it has content, and deleted again if not.
    // Only then does the edition's row of links get its turn.
    KpControllerWidget* footer = new KpControllerWidget(QStringLiteral("footer"), central);
    footer->setObjectName(QStringLiteral("buttonFooterWidget"));
    if (!footer->isEmpty()) {
        layout->addWidget(footer);
    } else {
        delete footer;
        createBottomLinks(page, pageLayout);
    }

    // 19: album selector.
    if (selector) {
        connect(albumController, SIGNAL(albumCreated(QString&)), selector, SLOT(insertNewAlbum(QString&)));
        connect(mw, SIGNAL(deleteAlbum()), albumController, SLOT(deleteAlbum()));
        connect(albumController, SIGNAL(albumDeleted(QString&)), selector, SLOT(albumDeleted(QString&)));
        connect(mw, SIGNAL(renameAlbum()), albumController, SLOT(renameAlbum()));
        // createLeftSideOfSplitter makes the same connection. Qt::UniqueConnection keeps it
        // single, so a renamed album is handled once and not twice.
        connect(albumController, SIGNAL(albumRenamed(QString&,QString&)), selector,
                SLOT(renameEntry(QString&,QString&)), Qt::UniqueConnection);
    }

    // 20: problem report, built when it is first asked for and kept for later reports.
    connect(mw, &KpMainWindow::createBugReport, mw,
            [this, mw, report = QPointer<KpBugReportAssistant>()]() mutable {
                // The captured pointer keeps its value between calls because the lambda is
                // mutable. It is null before the first report and becomes null again if the dialog
                // is destroyed, which leads to a new one.
                if (!report) {
                    report = createBugReportScreen(nullptr);
                    if (!report)
                        return;
                    // The dialog was created without a parent, so this connection is what removes
                    // it together with the main window.
                    connect(mw, &QObject::destroyed, report.data(), &QObject::deleteLater);
                }
                report->exec();
            });

    // 21: the first mode.
    if (firstMode)
        firstMode->changeTo();
    return mw;
}

// ---------------------------------------------------------------------------------------------
// Left side of the splitter

QFrame* KpLumoraFactory::createLeftSideOfSplitter(QWidget* parent, KpMainWindow* mw)
{
    // Assembles the left column in numbered steps: rows are first filled without a parent and then
    // either laid out or deleted, depending on what the edition offers. The window mw must already
    // hold the given parent, because step 18 asks the view for its top-level window.
    KpApplicationConfig* config = appConfig();
    const int layoutNo = cartLayout();
    const int sliderPosition = config ? config->sliderButtonsLayoutPosition() : 0;
    KpAlbumController* albumController = KpAlbumController::instance(mw);

    // 1-2
    QFrame* left = new QFrame(parent);
    left->setObjectName(QStringLiteral("LinkeSeite"));
    QVBoxLayout* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    // The album selector and the picture buttons continue on a further line where the
    // column is narrow (with the middle column and the cart beside it), so their captions
    // stay whole.
    KpFlowLayout* topRow = new KpFlowLayout();
    topRow->setContentsMargins(5, 5, 5, 5);
    topRow->setSpacing(4);
    KpOldStyleBoxLayout* bottomRow = new KpOldStyleBoxLayout(QBoxLayout::LeftToRight);
    bottomRow->setContentsMargins(5, 5, 5, 5);
    bottomRow->setSpacing(4);

    QSplitter* inner = new QSplitter(left);
    inner->setObjectName(QStringLiteral("DIRVIEW_ICONVIEWSPLITTER"));
    // Other layout numbers keep the splitter's default direction, which is horizontal.
    if (layoutNo == 1)
        inner->setOrientation(Qt::Horizontal);
    else if (layoutNo == 2)
        inner->setOrientation(Qt::Vertical);

    // 3-4
    if (hasDirview())
        dirView = new QTreeView();
    else
        dirView = nullptr;
    iconView = new KpImageIconView(inner, false);
    iconView->setObjectName(QStringLiteral("iconviewalbum_left"));
    KpLumoraController::instance()->sourceIconView = iconView;
    // Created without a parent, since its place depends on the steps below; step 9 makes sure that
    // it gets one.
    QProgressBar* progress = new QProgressBar();
    progress->setObjectName(QStringLiteral("dirviewprogressbar"));
    iconView->setProgressBar(progress);
    if (layoutNo == 1)
        iconView->setMinimumSize(100, 200);
    else if (layoutNo == 2)
        iconView->setMinimumSize(100, 0);
    iconView->setFrameShape(QFrame::Box);
    iconView->setLineWidth(0);
    KpGetImages::instance()->setIconView(iconView);

    // 5
    QFrame* dirPart = new QFrame(inner);
    dirPart->setObjectName(QStringLiteral("splitterDirectoryPart"));
    QVBoxLayout* dirLayout = new QVBoxLayout(dirPart);
    dirLayout->setContentsMargins(0, 0, 0, 0);
    dirLayout->setSpacing(0);
    QSlider* slider = createThumbSlider();
    slider->setObjectName(QStringLiteral("dirviewSlider"));
    // sliderMoved reports dragging even when the slider does not track its value; valueChanged
    // covers the keyboard, the wheel and changes made by code.
    connect(slider, SIGNAL(sliderMoved(int)), iconView, SLOT(setIconSizes(int)));
    connect(slider, SIGNAL(valueChanged(int)), iconView, SLOT(setIconSizes(int)));
    // The signals fire only on a change, so the starting size has to be passed on by hand.
    iconView->setIconSizes(slider->value());

    // 6
    if (sliderPosition != 1)
        dirLayout->addWidget(iconView);

    // 7
    if (moveButtonsTop()) {
        if (sliderPosition != 1)
            dirLayout->addWidget(progress);
        QPushButton* copyAll = button(tr2("Add all", "@Alle Hinzufügen"), left, "copy_all");
        QPushButton* markMove = button(tr2("Add selected", "@Markierte Hinzufügen"), left, "mark_move");
        // The row also takes over the slider, which is why step 9 builds its own slider row only
        // in the opposite case.
        QFrame* row = new KpSliderButtonRow(dirPart, slider, copyAll, markMove);
        row->setObjectName(QStringLiteral("sliderDirectoryPart"));
        dirLayout->addWidget(row);
        iconView->setCopyAllButton(copyAll);
        insertHorizontalLine(dirPart, dirLayout);
        albumController->setMarkMove(markMove);
        markMove->setEnabled(false);
    }

    // 8
    if (sliderPosition == 1) {
        dirLayout->addWidget(iconView);
        dirLayout->addWidget(progress);
    }

    // 9
    if (!moveButtonsTop()) {
        KpOldStyleBoxLayout* sliderRow = new KpOldStyleBoxLayout(QBoxLayout::LeftToRight);
        sliderRow->setContentsMargins(5, 5, 5, 5);
        sliderRow->setSpacing(4);
        // The row is added to the laid-out part before it is filled, so the slider receives its
        // parent right away.
        dirLayout->addLayout(sliderRow);
        sliderRow->addStretch(10);
        sliderRow->addWidget(slider);
        sliderRow->addStretch(10);
        insertHorizontalLine(dirPart, sliderRow);
    }
    if (!slider->parent())
        slider->setParent(dirPart);
    // With the transfer buttons in the middle column and a slider position other than 1, no step
    // above has laid the bar out. Without a parent it would be a window of its own and would not
    // be deleted with this side.
    if (!progress->parent())
        progress->setParent(dirPart);

    // 10
    progress->hide();

    // 11
    if (hasDirview()) {
        // Added before the directory part to put the tree first. That part is already a child of
        // the splitter, and adding it again below moves it to the end, behind the tree.
        inner->addWidget(dirView);
        QPalette palette = dirView->palette();
        palette.setColor(QPalette::Base, Qt::white);
        dirView->setPalette(palette);
        dirView->setObjectName(QStringLiteral("directory_tree"));
    }
    inner->addWidget(dirPart);
    if (hasDirview()) {
        connect(dirView, SIGNAL(clicked(QModelIndex)), iconView, SLOT(setDirectory(QModelIndex)));
        // Asked first because instance() ends the program when no facade is registered.
        if (KpLumoraFacade::hasInstance())
            connect(KpLumoraFacade::instance(), SIGNAL(volumeChanged()), this,
                    SLOT(updateDirAlbumDirView()));
    }

    // 12
    KpAlbumComboBox* selector = nullptr;
    if (hasAlbum()) {
        selector = new KpAlbumComboBox(false, iconView, left, "selectalbumbox_left");
        QPalette palette = selector->palette();
        palette.setColor(QPalette::Base, Qt::white);
        selector->setPalette(palette);
        topRow->addWidget(selector);
        topRow->addStretch(1);
        selector->addItems(KpAlbum::getAlbums());
        connect(selector, SIGNAL(enableDeleteAlbum(bool)), mw, SLOT(enableDeleteAlbum(bool)));
    }

    // 13
    if (!hasDirview()) {
        // Without a folder tree the user needs another way to bring in pictures, so these two
        // buttons take its place.
        QPushButton* add = button(tr2("Add pictures", "@Bilder hinzufügen"), left, "addImages");
        QPushButton* remove = button(tr2("Remove pictures", "@Bilder Entfernen"), left, "rightDelete");
        topRow->addWidget(add);
        topRow->addSpacing(5);
        topRow->addWidget(remove);
        topRow->addStretch(15);
        connect(add, SIGNAL(clicked()), KpGetImages::instance(), SLOT(getFile()));
        connect(remove, SIGNAL(clicked()), iconView, SLOT(deleteItem()));
    }

    // 14
    if (hasLeftSplitterBottom()) {
        // Equal stretches on both sides keep the button in the middle.
        bottomRow->addStretch(11);
        bottomRow->addWidget(button(tr2("Start slideshow", "@Diashow starten"), left, "start_diashow"));
        bottomRow->addStretch(11);
    } else {
        // The layout was never given a parent, so nobody else would delete it. Null then tells
        // step 15 that there is no bottom row.
        delete bottomRow;
        bottomRow = nullptr;
    }

    // 15
    if (topRow->count() > 0) {
        leftLayout->addLayout(topRow);
        insertHorizontalLine(left, leftLayout);
    } else {
        delete topRow;
    }
    leftLayout->addWidget(inner, 12);
    if (bottomRow) {
        insertHorizontalLine(left, leftLayout);
        leftLayout->addLayout(bottomRow);
    }

    // 16
    if (inner->count() == 2)
        inner->setStretchFactor(1, 10);

    // 17
    connect(iconView, SIGNAL(hasSelection(bool)), albumController, SLOT(enableMark(bool)));

    // 18
    if (acceptDoubleClickOnIconViewItem()) {
        // A double click either adds the picture to the cart or shows it in full screen. In the
        // second case the hiding is connected last, so the large picture opens before the window
        // disappears.
        if (config && config->addImageToShoppingCardByDoubleClick()) {
            connect(iconView, SIGNAL(doubleClicked(QModelIndex)), iconView, SLOT(addFiles(QModelIndex)));
        } else {
            connect(iconView, SIGNAL(doubleClicked(QModelIndex)), iconView, SLOT(showAsFullScreen(QModelIndex)));
            connect(iconView, SIGNAL(doubleClicked(QModelIndex)), iconView->window(), SLOT(hide()));
        }
    }

    // 19
    if (selector) {
        // The album selector's own text signal, or the toolkit's.
        const bool own = selector->metaObject()->indexOfSignal("activated(QString)") >= 0;
        if (own)
            connect(selector, SIGNAL(activated(QString)), iconView, SLOT(setAlbum(QString)));
        else
            connect(selector, SIGNAL(textActivated(QString)), iconView, SLOT(setAlbum(QString)));
    }
    connect(mw, SIGNAL(markAll()), iconView, SLOT(KpselectAll()));
    connect(mw, SIGNAL(markOff()), iconView, SLOT(KpdeselectAll()));
    if (selector) {
        connect(iconView, SIGNAL(albumChanged(QString)), selector, SLOT(addHelptext(QString)));
        connect(selector, SIGNAL(activated(int)), selector, SLOT(deleteHelptext(int)));
        connect(albumController, SIGNAL(albumRenamed(QString&,QString&)), selector,
                SLOT(renameEntry(QString&,QString&)), Qt::UniqueConnection);
    }

    // 20
    albumController->setLeftComboBox(selector);
    return left;
}

// ---------------------------------------------------------------------------------------------
// Folder view

void KpLumoraFactory::updateDirAlbumDirView(bool loadImages)
{
    // Editions without a folder tree have nothing to rebuild.
    if (!dirView)
        return;

    // Keeps the caller's wish, since loadImages may be raised below. Later steps must tell "the
    // user asked for this folder" from "there was no current folder".
    const bool askedToLoad = loadImages;
    QString path;
    // Read from the old model before it is replaced; a rebuild after a volume change thus stays on
    // the folder the user had open.
    if (dirModel)
        path = dirModel->filePath(dirView->currentIndex());
    // Typical for the first call: no folder is current yet, so the last one used is taken up and
    // its pictures are loaded.
    if (path.isEmpty()) {
        if (KpConfig* settings = KpConfig::instance())
            path = settings->lastDirectory();
        loadImages = true;
    }

    // The old model stays alive until the tree shows the new one and is deleted further down.
    KpImageSourceModel* oldModel = dirModel;
    dirModel = new KpImageSourceModel(nullptr);
    // Folders and drives only; files appear in the picture view, not in the tree.
    dirModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    dirModel->fileSystemModel()->setIconProvider(KpImageSourceModel::folderIconProvider());
    dirModel->setLazyChildCount(true);
    dirModel->setResolveSymlinks(false);
    dirView->setModel(dirModel);
    // Columns 1 to 3 hold details beside the name and are not needed in a narrow tree.
    for (int column = 1; column <= 3; ++column)
        dirView->setColumnHidden(column, true);
    dirView->header()->hide();
    dirView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dirView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const QString volumes = KpConfig::volumesDirectory();
    // The model reads folders in the background, so entries still arrive after this method has
    // ended. This is why KpFolderKeptAtTop is needed below.
    const QModelIndex root = dirModel->setRootPath(volumes);
    dirView->setRootIndex(root);
    dirView->expand(root);

    bool replaced = false;
    // The remembered folder may be gone, for example on a volume that has been removed.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        const QFileInfoList entries = QDir(volumes).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (!entry.isSymLink())
                continue;
            // Only a link to a volume that holds this home folder names the start volume (on
            // the system root, links such as "bin" or "lib" lead elsewhere).
            const QString home =
                QDir::cleanPath(QStringLiteral("%1/%2%3").arg(volumes, entry.fileName(), QDir::homePath()));
            QDir candidate(home);
            if (!candidate.exists())
                continue;
            path = home;
            // Goes as deep as the folders exist: home, then "Pictures", then the library inside
            // it.
            if (candidate.exists(QStringLiteral("Pictures"))) {
                path = candidate.filePath(QStringLiteral("Pictures"));
                QDir pictures(path);
                if (pictures.exists(QStringLiteral("iPhoto Library")))
                    path = pictures.filePath(QStringLiteral("iPhoto Library"));
            }
        }
        // No start volume: the user's picture folder (else the home folder).
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            if (KpConfig* settings = KpConfig::instance())
                path = settings->initDirectory();
        }
        // The folder differs from the one asked for, so its pictures are loaded even without a
        // request; otherwise tree and view would show different places.
        replaced = true;
    }

    const bool iPhoto = KpiPhoto::instance() != nullptr;
    QModelIndex index = dirModel->index(path, 0);
    // Here the first album of the system's picture library becomes current, and the path found
    // above is not used for the selection.
    if (iPhoto)
        index = dirModel->index(0, 0, dirModel->systemAlbumIndex());

    // Set before the watcher is created, which takes any later change of the current folder as the
    // user's own.
    dirView->setCurrentIndex(index);
    dirView->scrollTo(index, QAbstractItemView::PositionAtTop);
    dirView->expand(index);
    if (iPhoto) {
        dirView->expandToDepth(0);
        const int top = dirModel->rowCount(dirView->rootIndex());
        // Closes the top entries except the last one: with four rows, 0 to 2 are collapsed and row
        // 3 stays open.
        for (int row = 0; row + 1 < top; ++row)
            dirView->collapse(dirModel->index(row, 0, dirView->rootIndex()));
    }
    // At the top it stays while the model reads the folders above it.
    new KpFolderKeptAtTop(dirView, dirModel, index);

    // Possible only now that the tree uses the new model. The watcher created for the old model is
    // its child and goes with it.
    delete oldModel;

    if (!iconView)
        return;
    // Compares the models, so the rule ends by itself once the view shows something other than the
    // pictures given at start.
    if (startAlbum && iconView->model() == startAlbum.data()) {
        // The pictures given at start stay until the user asks for another folder.
        if (!askedToLoad)
            return;
        // From now on the view follows the tree like any other folder view.
        startAlbum = nullptr;
    }
    if (!iPhoto) {
        // A mere rebuild of the tree leaves the picture view alone; it is filled on request, on
        // the first call or when a substitute folder was chosen.
        if (loadImages || replaced) {
            const QString folder = dirModel->filePath(dirView->currentIndex());
            // The folder shown already (opened from the start page before the main page was
            // first shown) is not listed a second time: that would read every thumbnail again
            // and name every picture that is too large twice.
            const auto* shown = qobject_cast<const KpAlbumDir*>(iconView->model());
            if (!askedToLoad && shown && !folder.isEmpty()
                && QFileInfo(shown->directory()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
                return;
            iconView->setModel(new KpAlbumDir(folder));
        }
    } else {
        // Library albums are not plain folders, so the view receives the tree's index instead of a
        // path.
        iconView->setDirectory(dirView->currentIndex());
    }
}
