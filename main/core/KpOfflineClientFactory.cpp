/*
 * Chooses the UI factory for the configured edition and supplies the base behaviour that the
 * editions inherit: windows, buttons, thumbnails, price texts, cart-line rectangles and widget
 * colours. setFactory turns the design ID into a class name, finds a creator and installs the
 * result in myFactory, which instance() hands out. The constructor reads the configuration and
 * loads the shared thumbnail images, so the configuration must be usable before setFactory runs.
 * Thumbnail sizes, images and button icons are class data shared by all factories. The styles for
 * wizards, order lines and the image display stay empty until setWidgetStyles has read them.
 */
#include "KpOfflineClientFactory.h"

#include "HelpWindow.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImageLoader.h"
#include "KpMainWindow.h"
#include "KpPlatformIndependent.h"
#include "KpPushButton.h"
#include "KpTR.h"
#include "KpWizardCompat.h"
#include "KpWizardFactory.h"

// The edition factories are built beside this file; each one that is present is offered.
#if __has_include("KpLumoraFactory.h")
#include "KpLumoraFactory.h"
// Carries the presence of the header down to builtInCreator, which may name the class only where
// it is declared.
#define KP_HAVE_LUMORA_FACTORY 1
#endif
#if __has_include("KpHalvikTesmoFactory.h")
#include "KpHalvikTesmoFactory.h"
#define KP_HAVE_HALVIKTESMO_FACTORY 1
#endif
#if __has_include("KpDaltaFactory.h")
#include "KpDaltaFactory.h"
#define KP_HAVE_DALTA_FACTORY 1
#endif
#if __has_include("KpQuorelFactory.h")
#include "KpQuorelFactory.h"
#define KP_HAVE_QUOREL_FACTORY 1
#endif
#if __has_include("KpNoAlbumFactory.h")
#include "KpNoAlbumFactory.h"
#define KP_HAVE_NOALBUM_FACTORY 1
#endif

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

#include <limits>

// The installed factory. It is null before setFactory, while a new factory is under construction,
// and after the installed one is destroyed; several methods therefore fall back to this.
KpOfflineClientFactory* myFactory = nullptr;

// Owns the icons, keyed by button name and plugin name. A null entry is valid and records that no
// icon was found.
QMap<QString, QIcon*> KpOfflineClientFactory::centralIconSetList;
QImage KpOfflineClientFactory::thumbnailBackground;
QImage KpOfflineClientFactory::iccImage;
QImage KpOfflineClientFactory::exifImage;
// Zero in these three sizes means not yet read from the configuration.
int KpOfflineClientFactory::staticThumbWidth = 0;
int KpOfflineClientFactory::staticThumbHeight = 0;
int KpOfflineClientFactory::staticThumbFrame = 0;

namespace {

KpApplicationConfig* config()
{
    return KpApplicationConfig::instance();
}

// The map is a local static, so it exists from the first call on and a creator can be registered
// even during static initialisation of another source file.
QMap<QString, KpFactoryCreator>& editionRegistry()
{
    static QMap<QString, KpFactoryCreator> registry;
    return registry;
}

// The factory classes of the editions, constructed with the application object.
KpFactoryCreator builtInCreator(const QString& name)
{
#ifdef KP_HAVE_LUMORA_FACTORY
    if (name == QLatin1String("KpLumoraFactory"))
        return [](QApplication* app) -> KpOfflineClientFactory* { return new KpLumoraFactory(app); };
#endif
#ifdef KP_HAVE_HALVIKTESMO_FACTORY
    if (name == QLatin1String("KpHalvikTesmoFactory"))
        return [](QApplication* app) -> KpOfflineClientFactory* { return new KpHalvikTesmoFactory(app); };
#endif
#ifdef KP_HAVE_DALTA_FACTORY
    if (name == QLatin1String("KpDaltaFactory"))
        return [](QApplication* app) -> KpOfflineClientFactory* { return new KpDaltaFactory(app); };
#endif
#ifdef KP_HAVE_QUOREL_FACTORY
    if (name == QLatin1String("KpQuorelFactory"))
        return [](QApplication* app) -> KpOfflineClientFactory* { return new KpQuorelFactory(app); };
#endif
#ifdef KP_HAVE_NOALBUM_FACTORY
    if (name == QLatin1String("KpNoAlbumFactory"))
        return [](QApplication* app) -> KpOfflineClientFactory* { return new KpNoAlbumFactory(app); };
#endif
    // Without any edition header the tests above vanish and the parameter would be unused.
    Q_UNUSED(name);
    return nullptr;
}

// A registered creator wins over the built-in one of the same name, so registration can replace an
// edition as well as add one. Null means that neither source knows the name.
KpFactoryCreator creatorFor(const QString& name)
{
    KpFactoryCreator creator = editionRegistry().value(name, nullptr);
    return creator ? creator : builtInCreator(name);
}

// The launch limit of the splash screen; 0 when the configured text is no number.
int splashLimit()
{
    bool ok = false;
    const int limit = config()->splashScreenLaunches().toInt(&ok, 10);
    return ok ? limit : 0;
}

// Returns an invalid colour for empty text, which callers can tell from a real colour with
// isValid().
QColor colourOf(const QString& text)
{
    return text.isEmpty() ? QColor() : QColor(text);
}

} // namespace

// The application object becomes the parent and so deletes the factory. The images are loaded
// here, while myFactory is still null and the derived part does not exist yet, so an edition's
// overrides are not reached from this call.
KpOfflineClientFactory::KpOfflineClientFactory(QApplication* app) : QObject(app)
{
    setObjectName(QStringLiteral("The one and only factory"));
    loadThumbnailImages();
}

KpOfflineClientFactory::~KpOfflineClientFactory()
{
    // Clears the global pointer only if it still points here; another factory may have been
    // installed since.
    if (myFactory == this)
        myFactory = nullptr;
    delete myWizardFactory;
}

// ---------------------------------------------------------------------------------------------
// edition choice

QString KpOfflineClientFactory::editionFactoryName(int designID)
{
    // Several IDs can share one class, and an ID not listed gets the standard edition without a
    // warning. For example 10003 gives KpHalvikTesmoFactory and 10007 gives KpLumoraFactory.
    switch (designID) {
    case 10000:
    case 10001:
    case 10003:
        return QStringLiteral("KpHalvikTesmoFactory");
    case 10002:
        return QStringLiteral("KpDaltaFactory");
    case 10004:
        return QStringLiteral("KpQuorelFactory");
    case 10005:
        return QStringLiteral("KpNoAlbumFactory");
    default:
        return QStringLiteral("KpLumoraFactory");
    }
}

void KpOfflineClientFactory::registerEditionFactory(const QString& className,
                                                    KpFactoryCreator creator)
{
    // A second registration under the same name replaces the first. It takes effect at the next
    // setFactory and leaves an installed factory as it is.
    editionRegistry().insert(className, creator);
}

// Looks up the creator for the configured edition, then the standard one if that class is not
// available. If both fail, instance() returns null afterwards, so callers must be ready for that.
void KpOfflineClientFactory::setFactory(QApplication* app)
{
    // Reset first, so that a failed choice does not leave the previous edition installed, and code
    // run by the new constructor does not see the old factory. The old object is not deleted here;
    // it still belongs to its parent.
    myFactory = nullptr;
    const int id = config()->designID();
    const QString name = editionFactoryName(id);
    KpFactoryCreator creator = creatorFor(name);
    if (!creator) {
        qWarning().noquote() << "KpOfflineClientFactory::setFactory --- WARNING: no factory"
                             << name << "for edition" << id << "; taking the standard one.";
        creator = creatorFor(QStringLiteral("KpLumoraFactory"));
    }
    if (!creator) {
        qCritical() << "KpOfflineClientFactory::setFactory --- ERROR: no UI factory is known.";
        return;
    }
    myFactory = creator(app);
}

KpOfflineClientFactory* KpOfflineClientFactory::instance()
{
    return myFactory;
}

// ---------------------------------------------------------------------------------------------
// small services

KpWizardFactory* KpOfflineClientFactory::wizardFactory()
{
    // Created on first use and deleted by the destructor; callers must not delete it.
    if (!myWizardFactory)
        myWizardFactory = new KpWizardFactory();
    return myWizardFactory;
}

HelpWindow* KpOfflineClientFactory::helpWindow()
{
    // Built on first use through createHelpWindow and then handed out again. The window has no
    // parent widget.
    if (!myHelpWindow)
        myHelpWindow = createHelpWindow();
    return myHelpWindow;
}

HelpWindow* KpOfflineClientFactory::createHelpWindow()
{
    return new HelpWindow(QStringLiteral("index.html"),
                          KpPlatformIndependent::addResourcePath(QStringLiteral("help/")), nullptr,
                          "help window");
}

bool KpOfflineClientFactory::hasAlbum() const { return config()->hasAlbum(); }
bool KpOfflineClientFactory::hasEditImage() { return config()->editButton(); }
bool KpOfflineClientFactory::hasFunInOrderLine() { return config()->funButton(); }

QPixmap* KpOfflineClientFactory::createTag(const QString& text, const QFont& font,
                                           const QColor& color, int width, int height)
{
    // No text means no tag: the caller gets null and must test for it. Otherwise the caller owns
    // the returned pixmap.
    if (text.isEmpty())
        return nullptr;
    QPixmap* pixmap = new QPixmap(width, height);
    pixmap->fill(Qt::transparent);
    QPainter painter(pixmap);
    painter.setFont(font);
    painter.setPen(QPen(color));
    const QRect box = QFontMetrics(font).boundingRect(text);
    // The x position lets the text end near the right edge: a pixmap 200 wide and a text 60 wide
    // give x = 140. A text wider than the pixmap starts at a negative x and loses its beginning.
    // The y value is the baseline of the text, not its top.
    painter.drawText(pixmap->width() - box.width(), pixmap->height() - box.height(), text);
    painter.end();
    return pixmap;
}

QProgressDialog* KpOfflineClientFactory::createProgressDialog(QString label, int maximum,
                                                              QWidget* parent, bool cancelable)
{
    // A null string makes QProgressDialog leave out the cancel button; an empty label would not be
    // the same as a missing one in meaning, so the null QString() is used.
    const QString cancelText =
        cancelable ? KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")) : QString();
    QWidget* owner = parent ? parent : static_cast<QWidget*>(mainApplicationWindow);
    QProgressDialog* dialog =
        new QProgressDialog(label, cancelText, 0, maximum, owner, Qt::WindowFlags());
    dialog->setWindowModality(Qt::ApplicationModal);
    // With no minimum duration, setting the first value shows the dialog at once instead of after
    // Qt's usual delay.
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    dialog->setWindowTitle(KpTR::TRANSLATE(tr("Please wait"), tr("@Bitte warten")));
    dialog->setMinimumWidth(300);
    // Together with the minimum width this fixes the width at 300 and leaves only the height to
    // vary, up to 100.
    dialog->setMaximumSize(300, 100);
    dialog->setSizeGripEnabled(false);
    if (KpConfig::hasInstance() && KpConfig::instance()->inDeamonMode()) {
        qDebug().noquote() << "KpOfflineClientFactory::createProgressDialog hiding " + label;
        // Nobody watches in server mode: the dialog must not show itself later either.
        dialog->setMinimumDuration(std::numeric_limits<int>::max());
        dialog->hide();
    }
    // Lets the dialog paint before the caller starts its long work. Other pending events run here
    // too, such as timers and queued slots, so callers must not be in a half-changed state when
    // they ask for a dialog.
    QCoreApplication::processEvents();
    return dialog;
}

void KpOfflineClientFactory::makeActiveBaseColorWhite(QWidget* widget)
{
    if (!widget)
        return;
    // Works on a copy of the widget's palette, so the roles not named here keep their colours. A
    // disabled field takes the window colour and blends into its surroundings; the inactive group
    // is left alone.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Window));
    widget->setPalette(palette);
}

QColor KpOfflineClientFactory::orderlineColor(int row)
{
    // Rows count from zero, so row 0 is the first line and takes the odd style, row 1 the even
    // style. Without a matching style the colour is invalid.
    const QDomElement& style = (row % 2 == 0) ? myOrderlineOddStyle : myOrderlineEvenStyle;
    return colourOf(style.attribute(QStringLiteral("setPaletteBackgroundColor")));
}

// Picks the style by class name at run time, which spares this code the wizard headers and serves
// QWizard and KpWizardCompat alike. A null or unknown wizard gives a null element, whose
// attributes all read as empty, so callers need no test of their own.
QDomElement KpOfflineClientFactory::wizardStyleOf(const QObject* wizard) const
{
    if (!wizard)
        return QDomElement();
    if (wizard->inherits("KpNetOrderWizard"))
        return myNetWizardStyle;
    if (wizard->inherits("KpCDOrderWizard"))
        return myCDWizardStyle;
    // inherits() also matches base classes, so this general name has to be tested after the more
    // specific ones; earlier, it would catch a CD wizard derived from it and give it the net
    // style.
    if (wizard->inherits("KpOrderWizard"))
        return myNetWizardStyle;
    return QDomElement();
}

QDomElement KpOfflineClientFactory::wizardStyle(QWizard* wizard)
{
    return wizardStyleOf(wizard);
}

QDomElement KpOfflineClientFactory::wizardStyle(KpWizardCompat* wizard)
{
    return wizardStyleOf(wizard);
}

QString KpOfflineClientFactory::getWizardTopBackgroundColor(QWizard* wizard)
{
    return wizardStyleOf(wizard).attribute(QStringLiteral("topBackgroundColor"));
}

QString KpOfflineClientFactory::getWizardTopBackgroundColor(KpWizardCompat* wizard)
{
    return wizardStyleOf(wizard).attribute(QStringLiteral("topBackgroundColor"));
}

void KpOfflineClientFactory::configureImageDisplayColors(QWidget* widget)
{
    // Uses the element stored by setWidgetStyles; before that call it is null and the widget stays
    // unchanged.
    configureWidgetColors(widget, myImageDisplayStyle);
}

void KpOfflineClientFactory::configureWizardWidgetColors(QWidget* widget)
{
    configureWidgetColors(widget, myWizardStyle);
}

void KpOfflineClientFactory::configureWizardWidgetColors(QWidget* widget, QWizard* wizard)
{
    // Takes the style of the given kind of wizard, where the overload without a wizard uses the
    // common "wizard" entry.
    configureWidgetColors(widget, wizardStyleOf(wizard));
}

void KpOfflineClientFactory::configureWizardWidgetColors(QWidget* widget, KpWizardCompat* wizard)
{
    configureWidgetColors(widget, wizardStyleOf(wizard));
}

void KpOfflineClientFactory::configureWizardButton(KpWizardCompat* wizard, int which,
                                                   QString iconName)
{
    if (wizard)
        configureWizardButton(wizard->button(which), iconName);
}

// ---------------------------------------------------------------------------------------------
// money texts

QString KpOfflineClientFactory::priceNumber(int cents) const
{
    // Widened to 64 bits, because the smallest int has no positive counterpart in int and could
    // not be negated.
    qint64 amount = cents;
    // The sign is kept apart from the number, since the whole units can be zero: -5 cents has 0
    // units, and only the separate sign makes it -0.05 rather than 0.05.
    QString sign;
    if (amount < 0) {
        sign = QStringLiteral("-");
        amount = -amount;
    }
    const QLocale locale;
    const qint64 units = amount / 100;
    // The locale supplies digit grouping and decimal sign, while the cents are padded to two
    // digits. In an English locale 123405 becomes 1,234.05 and -1234 becomes -12.34.
    return sign + locale.toString(units) + locale.decimalPoint() +
           QString::asprintf("%02d", int(amount % 100));
}

QString KpOfflineClientFactory::priceDisplay(int cents) const
{
    // Both texts go into one arg() call, so a percent sign with a digit inside the first could not
    // be taken for the second placeholder.
    return QStringLiteral("%1 %2").arg(priceNumber(cents), config()->currencyShort());
}

// ---------------------------------------------------------------------------------------------
// thumbnails

void KpOfflineClientFactory::resetClassData()
{
    // Zero makes the size getters read the configuration again at their next call.
    staticThumbWidth = 0;
    staticThumbHeight = 0;
    staticThumbFrame = 0;
    // The images are only dropped here. Until loadThumbnailImages runs again, createThumbnail2
    // draws on a transparent background and without badges.
    thumbnailBackground = QImage();
    iccImage = QImage();
    exifImage = QImage();
    // Deletes the cached icons, so pointers obtained earlier from getButtonIconSet without a
    // preset are no longer valid.
    qDeleteAll(centralIconSetList);
    centralIconSetList.clear();
}

int KpOfflineClientFactory::thumbWidth() const
{
    // Reads the configuration once and keeps the value for all factories. A configured -1 stands
    // for the default of 124; a configured 0 looks like an unread value and is simply read again
    // each time.
    if (staticThumbWidth == 0) {
        const int value = config()->thumbnailWidth();
        staticThumbWidth = value == -1 ? 124 : value;
    }
    return staticThumbWidth;
}

int KpOfflineClientFactory::thumbHeight() const
{
    if (staticThumbHeight == 0) {
        const int value = config()->thumbnailHeight();
        staticThumbHeight = value == -1 ? 124 : value;
    }
    return staticThumbHeight;
}

int KpOfflineClientFactory::thumbFrame() const
{
    if (staticThumbFrame == 0) {
        const int value = config()->thumbnailFrame();
        // Here -1 gives a frame of 2. A frame of 0 is allowed and only costs a new read at each
        // call.
        staticThumbFrame = value == -1 ? 2 : value;
    }
    return staticThumbFrame;
}

int KpOfflineClientFactory::thumbWidthTotal() const
{
    // The frame counts on both sides: with the defaults 124 + 2 * 2 = 128.
    return thumbWidth() + 2 * thumbFrame();
}

// Refills the shared images, so each newly constructed factory loads them again for all. A missing
// or unreadable background file is replaced by a drawn one, whereas a missing badge stays a null
// image that createThumbnail2 skips.
void KpOfflineClientFactory::loadThumbnailImages()
{
    thumbnailBackground = QImage();
    const QString file = config()->thumbnailFile();
    if (!file.isEmpty()) {
        QPixmap* pixmap = KpPlatformIndependent::loadPixmap(file);
        if (pixmap && !pixmap->isNull())
            thumbnailBackground = pixmap->toImage();
        delete pixmap;
    }
    if (thumbnailBackground.isNull()) {
        const int w = thumbWidth();
        const int h = thumbHeight();
        const int f = thumbFrame();
        // The drawn background has the full size with the frame on both sides, 128 x 128 with the
        // defaults.
        QImage image(w + 2 * f, h + 2 * f, QImage::Format_ARGB32);
        image.fill(uint(3));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, w + f, h + f), QBrush(Qt::yellow, Qt::SolidPattern));
        painter.setBrush(QBrush(Qt::gray, Qt::SolidPattern));
        // The corner radii are relative, 20 percent of half the side, so the rounding follows the
        // configured thumbnail size.
        painter.drawRoundedRect(QRect(0, 0, w + f, h + f), 20, 20, Qt::RelativeSize);
        painter.end();
        thumbnailBackground = image;
    }
    if (config()->thumbnailTransparent())
        qDebug() << "thumbnailTransparent not supported any longer";

    iccImage = QImage();
    exifImage = QImage();
    if (QPixmap* icc = KpImageLoader::loadIcon(QStringLiteral("icc"))) {
        if (!icc->isNull())
            iccImage = icc->toImage();
        delete icc;
    }
    if (QPixmap* exif = KpImageLoader::loadIcon(QStringLiteral("exif"))) {
        if (!exif->isNull())
            exifImage = exif->toImage();
        delete exif;
    }
}

// Composes background, picture and badges in that order, so the badges lie over the picture. The
// picture is not scaled here: one larger than the thumbnail area gets a smaller or negative offset
// and may be cut off. A null picture leaves just the background, with any badges asked for.
QImage KpOfflineClientFactory::createThumbnail2(QImage* picture, bool exif, bool icc)
{
    const int w = thumbWidth();
    const int h = thumbHeight();
    const int f = thumbFrame();
    // Paints on a copy, which leaves the shared background unchanged for the next thumbnail.
    QImage result = thumbnailBackground.isNull()
                        ? QImage(w + 2 * f, h + 2 * f, QImage::Format_ARGB32)
                        : thumbnailBackground.copy();
    if (thumbnailBackground.isNull())
        result.fill(Qt::transparent);
    QPainter painter(&result);
    if (picture && !picture->isNull())
        painter.drawImage(f + (w - picture->width()) / 2, f + (h - picture->height()) / 2,
                          *picture);
    if (icc && !iccImage.isNull())
        painter.drawImage(0, result.height() - iccImage.height(), iccImage);
    if (exif && !exifImage.isNull())
        painter.drawImage(result.width() - exifImage.width(), result.height() - exifImage.height(),
                          exifImage);
    painter.end();
    return result;
}

QImage KpOfflineClientFactory::createThumbnail(QImage* picture)
{
    if (!picture || picture->isNull())
        return createThumbnail2(nullptr, false, false);
    // Fits the picture into the area without distortion, also enlarging small ones: 4000 x 3000
    // becomes 124 x 93 with the defaults, and createThumbnail2 then centres it.
    QImage scaled = picture->scaled(thumbWidth(), thumbHeight(), Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation);
    return createThumbnail2(&scaled, false, false);
}

QSlider* KpOfflineClientFactory::createThumbSlider() const
{
    QSlider* slider = new QSlider(Qt::Horizontal);
    slider->setFixedWidth(100);
    // Asks the installed factory first, so that the range follows the edition even when another
    // factory object is called. The slider has no parent; the caller has to place or delete it.
    const int maximum = (myFactory ? myFactory : this)->thumbWidthTotal();
    slider->setRange(32, maximum);
    // Starts in the middle of the range: a maximum of 128 gives (32 + 128) / 2 = 80.
    slider->setValue((32 + maximum) / 2);
    return slider;
}

// ---------------------------------------------------------------------------------------------
// virtual operations with a base behaviour

void KpOfflineClientFactory::updateDirAlbumDirView(bool) {}
bool KpOfflineClientFactory::useFunDialog() { return false; }
bool KpOfflineClientFactory::useRemoveRedEyeFunction() { return config()->isRemoveRedEyeFunctionAvailable(); }
void KpOfflineClientFactory::setRightSideSize(QWidget*) {}
// The base supplies no model, so a caller has to cope with null.
void* KpOfflineClientFactory::createImageItemModel(const QString&) { return nullptr; }
void KpOfflineClientFactory::configureWizard(QWizard*) {}
void KpOfflineClientFactory::configureWizard(KpWizardOwn*) {}
void KpOfflineClientFactory::configureWizard(KpWizardCompat*) {}
bool KpOfflineClientFactory::hasMainTabs() { return true; }
bool KpOfflineClientFactory::hasToolbar() { return true; }
// Cart layouts 0 to 2 have the directory view, layouts from 3 on do not.
bool KpOfflineClientFactory::hasDirview() { return config()->shoppingcartlayout() < 3; }
// Tied to hasDirview, so a change of that answer also moves the buttons.
bool KpOfflineClientFactory::moveButtonsTop() { return hasDirview(); }
bool KpOfflineClientFactory::hasLeftSplitterBottom() { return true; }
bool KpOfflineClientFactory::trashOrderTop() { return true; }
bool KpOfflineClientFactory::hasOrderName() { return true; }
bool KpOfflineClientFactory::acceptDoubleClickOnIconViewItem() { return true; }
bool KpOfflineClientFactory::emptyOrderOnRegularQuit() { return false; }
bool KpOfflineClientFactory::orderButtonsInOrderMode() { return true; }
bool KpOfflineClientFactory::showDeliveryCharge() { return true; }
bool KpOfflineClientFactory::hasOrderTracking() { return false; }
QColor KpOfflineClientFactory::styleBackgroundColor() { return QColor(); }
QColor KpOfflineClientFactory::styleButtonColor() { return QColor(); }
QBrush KpOfflineClientFactory::styleMenuBarBrush() { return QBrush(QColor(), Qt::SolidPattern); }
QColor KpOfflineClientFactory::styleMenuBarColor() { return QColor(); }
QColor KpOfflineClientFactory::toolButtonBackgroundColor() { return QColor(); }
void KpOfflineClientFactory::insertHorizontalLine(QWidget*, QBoxLayout*) {}
void KpOfflineClientFactory::configureKeyAccount(QApplication*) {}
void KpOfflineClientFactory::configureGeneralColors(QApplication*) {}

int KpOfflineClientFactory::wizardPagenumberForID(int pageId)
{
    // Page IDs come in tens, and integer division drops the last digit: 37 gives page 3. Anything
    // from 60 on is held at page 5.
    const int page = pageId / 10;
    return page <= 5 ? page : 5;
}

// ---------------------------------------------------------------------------------------------
// cart-line geometry

QRect KpOfflineClientFactory::thumbnailRect(QSize size) { return QRect(2, 2, 64, size.height()); }
// In the rectangles built from a point and a size, the argument is the size of the item itself;
// where only its width or height is used, it is the size of the whole cart line. The icons form
// two columns at x = 89 and x = 120 with rows 20 apart.
QRect KpOfflineClientFactory::copyImageRect(QSize size) { return QRect(QPoint(120, 25), size); }
QRect KpOfflineClientFactory::editImageRect(QSize size) { return QRect(QPoint(89, 5), size); }
QRect KpOfflineClientFactory::cropImageRect(QSize size) { return QRect(QPoint(89, 25), size); }
QRect KpOfflineClientFactory::trashcanRect(QSize size) { return QRect(QPoint(120, 5), size); }
QRect KpOfflineClientFactory::funRect(QSize size) { return QRect(QPoint(89, 45), size); }
QRect KpOfflineClientFactory::productNameRect(QSize) { return QRect(200, 2, 161, 25); }

QRect KpOfflineClientFactory::productPropertiesRect(QSize size)
{
    // Centres a strip 18 high in the line: a line height of 70 gives y = 35 - 9 = 26.
    return QRect(200, size.height() / 2 - 9, 146, 18);
}

QRect KpOfflineClientFactory::productPropertiesButtonRect(QSize size)
{
    return QRect(QPoint(350, 26), size);
}

QRect KpOfflineClientFactory::aspectRatioRect(QSize size)
{
    // Measured from the lower edge, which leaves 2 below the box: a line height of 70 gives y =
    // 43.
    return QRect(200, size.height() - 27, 161, 25);
}

QRect KpOfflineClientFactory::amountRect(QSize)
{
    // A limit of 100 or more needs room for a third digit. Even the wider box ends before x = 200,
    // where the product name starts.
    return config()->maxNumberOfItemsShoppingCart() < 100 ? QRect(150, 5, 42, 25)
                                                          : QRect(150, 5, 47, 25);
}

QRect KpOfflineClientFactory::qualityRect(QSize) { return QRect(72, 0, 10, 70); }
QRect KpOfflineClientFactory::productInfoRect(QSize size) { return QRect(QPoint(365, 5), size); }

QRect KpOfflineClientFactory::singlePriceRect(QSize size)
{
    const int layout = config()->shoppingcartlayout();
    const int width = (layout == 2 || layout == 3) ? 75 : 65;
    const int right = priceAmountRect(size).left();
    return QRect(right - width, 5, width, 26);
}

QRect KpOfflineClientFactory::priceAmountRect(QSize size)
{
    const int layout = config()->shoppingcartlayout();
    const int width = (layout == 2 || layout == 3) ? 90 : 80;
    // Anchored to the right edge with a margin of 2, so this column and the single price move with
    // the line width, unlike the fixed columns on the left.
    return QRect(size.width() - width - 2, 5, width, 26);
}

// ---------------------------------------------------------------------------------------------
// widget styles

QStringList KpOfflineClientFactory::platformTags()
{
    return KpApplicationConfig::platformTags();
}

bool KpOfflineClientFactory::isForThisPlatform(const QDomElement& element)
{
    return KpApplicationConfig::isForThisPlatform(element);
}

bool KpOfflineClientFactory::isForThisPlatform(QDomElement* element)
{
    // A null pointer counts as not meant for this platform.
    return element && isForThisPlatform(*element);
}

// Returns the first entry with this name that fits the platform, or a null element. With several
// such entries the order in the configuration therefore decides.
QDomElement KpOfflineClientFactory::getWidgetStyle(const QString& name)
{
    const QDomNode styles = config()->widgetStyles();
    for (QDomElement e = styles.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) == name && isForThisPlatform(&e))
            return e;
    }
    return QDomElement();
}

// Reads one attribute from the first entry of that name, whatever platform the entry is for. An
// unknown name gives a null string, a missing attribute an empty text.
QString KpOfflineClientFactory::configOfWidget(const QString& styleName, const QString& attribute)
{
    const QDomNode styles = config()->widgetStyles();
    for (QDomElement e = styles.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) == styleName)
            return e.attribute(attribute);
    }
    return QString();
}

// Stores the styles needed later and applies the others at once to the widget of the same object
// name below the main window. Widgets created after this call are not reached and need
// configureWidgetColors of their own. Where a stored name occurs twice, the later entry wins, in
// contrast to getWidgetStyle.
void KpOfflineClientFactory::setWidgetStyles()
{
    const QDomNode styles = config()->widgetStyles();
    for (QDomElement e = styles.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!isForThisPlatform(&e) || !e.hasAttribute(QStringLiteral("name")))
            continue;
        const QString name = e.attribute(QStringLiteral("name"));
        if (name == QLatin1String("CDWizard")) {
            myCDWizardStyle = e;
        } else if (name == QLatin1String("netWizard")) {
            myNetWizardStyle = e;
        } else if (name == QLatin1String("wizard")) {
            myWizardStyle = e;
        } else if (name == QLatin1String("orderlineEven")) {
            myOrderlineEvenStyle = e;
        } else if (name == QLatin1String("orderlineOdd")) {
            myOrderlineOddStyle = e;
        } else if (name == QLatin1String("orderline")) {
            // Sets both kinds of row, so it also overwrites an orderlineEven or orderlineOdd entry
            // read before it; a special entry has to follow the common one to take effect.
            myOrderlineEvenStyle = e;
            myOrderlineOddStyle = e;
        } else {
            // This style is both stored for configureImageDisplayColors and, like other names,
            // applied to a widget so named that already exists.
            if (name == QLatin1String("imagedisplay"))
                myImageDisplayStyle = e;
            if (mainApplicationWindow) {
                if (QWidget* widget = mainApplicationWindow->findChild<QWidget*>(name))
                    configureWidgetColors(widget, e);
            }
        }
    }
}

void KpOfflineClientFactory::configureWidgetColors(QWidget* widget, QString styleName)
{
    if (!widget)
        return;
    // The installed factory looks up the style, so an edition can answer for a call made on
    // another factory object.
    KpOfflineClientFactory* factory = myFactory ? myFactory : this;
    const QDomElement style = factory->getWidgetStyle(styleName);
    if (!style.isNull())
        configureWidgetColors(widget, style);
}

// Applies the attributes in a fixed order: background pixmap, background colour, text colour, then
// the palette colour for input boxes. Later steps can replace the palette set by earlier ones.
// Missing attributes read as empty, so a null element changes nothing.
void KpOfflineClientFactory::configureWidgetColors(QWidget* widget, QDomElement style)
{
    if (!widget)
        return;

    const QString pixmapName = style.attribute(QStringLiteral("setPaletteBackgroundPixmap"));
    if (!pixmapName.isEmpty()) {
        QPixmap* pixmap = KpPlatformIndependent::loadPixmap(pixmapName);
        if (pixmap && !pixmap->isNull()) {
            if (QAbstractScrollArea* area = qobject_cast<QAbstractScrollArea*>(widget)) {
                QWidget* viewport = area->viewport();
                QPalette viewportPalette = viewport->palette();
                // The viewport covers the scroll area and paints its own background; made
                // transparent, it lets the pixmap of the area show through.
                viewportPalette.setBrush(viewport->backgroundRole(),
                                         QBrush(Qt::transparent, Qt::SolidPattern));
                viewport->setPalette(viewportPalette);
            }
            // Starts from an empty palette, so only the role set here is fixed and the others
            // still come from the parent or the application.
            QPalette palette;
            palette.setBrush(widget->backgroundRole(), QBrush(*pixmap));
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
        } else {
            qWarning().noquote() << "Konnte Hintergrundbild nicht laden: " + pixmapName;
        }
        delete pixmap;
    }

    const QString background = style.attribute(QStringLiteral("setPaletteBackgroundColor"));
    if (!background.isEmpty()) {
        const QColor colour(background);
        if (QGraphicsView* view = qobject_cast<QGraphicsView*>(widget)) {
            // A graphics view shows the brush of its scene, which also colours other views of that
            // scene. Without a scene the brush goes to the view itself.
            if (view->scene())
                view->scene()->setBackgroundBrush(colour);
            else
                view->setBackgroundBrush(colour);
        } else {
            // A new palette again: if the entry also named a pixmap, this colour takes its place.
            QPalette palette;
            const QPalette::ColorRole role =
                qobject_cast<QPushButton*>(widget) ? QPalette::Button : widget->backgroundRole();
            palette.setColor(role, colour);
            palette.setBrush(QPalette::Base, QBrush(colour, Qt::SolidPattern));
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
        }
    }

    const QString foreground = style.attribute(QStringLiteral("setPaletteForegroundColor"));
    if (!foreground.isEmpty())
        widget->setStyleSheet(
            QStringLiteral("QWidget {color: %1}  QComboBox { color: black } QLineEdit { color: black }")
                .arg(foreground));

    // Without a colour of its own the entry leaves the palette as the steps above made it:
    // an invalid colour would paint the box black.
    const QColor paletteColour = colourOf(style.attribute(QStringLiteral("setPalette")));
    if (!paletteColour.isValid())
        return;
    // Only combo boxes and spin boxes use this attribute. Both start from the application palette,
    // so colours from the steps above are dropped for them.
    if (qobject_cast<QComboBox*>(widget)) {
        QPalette palette = QApplication::palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, paletteColour);
            palette.setColor(group, QPalette::Window, paletteColour);
            // Reads back the base colour set two lines earlier, so field, window and button parts
            // all get the same colour.
            palette.setColor(group, QPalette::Button, palette.color(group, QPalette::Base));
        }
        widget->setPalette(palette);
    } else if (qobject_cast<QSpinBox*>(widget)) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Active, QPalette::Window, paletteColour);
        // Here the base colour was not changed, so the button part takes the application's normal
        // field colour and only the window role gets the configured one.
        palette.setColor(QPalette::Active, QPalette::Button,
                         palette.color(QPalette::Active, QPalette::Base));
        widget->setPalette(palette);
    }
}

// ---------------------------------------------------------------------------------------------
// buttons

QPushButton* KpOfflineClientFactory::createButton(const QString& text, QWidget* parent,
                                                  const char* name, bool, const QString& pluginName,
                                                  QPixmap* preset)
{
    const QString objectName = QString::fromLatin1(name);
    QIcon* icon = getButtonIconSet(objectName, pluginName, preset);
    QPushButton* button = nullptr;
    if (icon) {
        button = new KpPushButton(icon, parent, name);
        button->setStyleSheet(QStringLiteral("QToolTip { color: black; }"));
        // Without a preset the icon belongs to the shared cache and must not be deleted here.
        if (preset)
            delete icon; // made for this button only; the button keeps its own copy
    } else {
        button = new KpPlainPushButton(text, parent, name);
    }
    button->setObjectName(objectName);
    button->setToolTip(text);
    return button;
}

QIcon* KpOfflineClientFactory::getButtonIconSet(const QString& name, const QString& pluginName,
                                                QPixmap* preset)
{
    // A preset icon bypasses the cache, as the key does not contain the pixmap and the next button
    // of that name would get the wrong picture. The caller owns the icon in this case only.
    if (preset)
        return createButtonIconSet(name, pluginName, preset);
    const QString key = name + QLatin1Char('/') + pluginName;
    auto found = centralIconSetList.constFind(key);
    // Compares with the end instead of testing the pointer, so a cached null also counts as found
    // and the search for a missing icon is not repeated.
    if (found != centralIconSetList.constEnd())
        return found.value();
    QIcon* icon = createButtonIconSet(name, pluginName, preset);
    centralIconSetList.insert(key, icon);
    return icon;
}

QIcon* KpOfflineClientFactory::createButtonIconSet(const QString& name, const QString& pluginName,
                                                   QPixmap* preset)
{
    return KpImageLoader::loadIconSet2(name + QStringLiteral("_button_icon"), pluginName, preset);
}

// ---------------------------------------------------------------------------------------------
// splash screen

void KpOfflineClientFactory::launchSplashScreen()
{
    KpConfig* settings = KpConfig::instance();
    // The launch is counted and saved before the dialog opens, so it counts even if the program
    // ends while the splash is showing.
    settings->setNumberOfProgramLaunches(settings->numberOfProgramLaunches() + 1);
    settings->saveSettings();
    // With a limit of 3 the splash appears at launches 1, 2 and 3; with a limit of 0 the first
    // counted launch already exceeds it.
    if (settings->numberOfProgramLaunches() <= splashLimit()) {
        KpOfflineClientFactory* factory = myFactory ? myFactory : this;
        if (QDialog* splash = factory->createSplashScreen())
            splash->exec();
    }
}

// Builds the dialog without showing it. The button is connected to hideSplashScreen of the same
// object, which finds the dialog again through mySplashDialog and the check box by its object
// name.
QDialog* KpOfflineClientFactory::createSplashScreen()
{
    QDialog* dialog = new QDialog(mainApplicationWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    mySplashDialog = dialog;
    dialog->setObjectName(QStringLiteral("splashScreen"));
    dialog->setModal(false);
    dialog->setSizeGripEnabled(false);

    QLabel* picture = new QLabel(dialog);
    if (QPixmap* pixmap = KpPlatformIndependent::loadPixmap(QStringLiteral("keyaccount/splash.jpg"))) {
        if (!pixmap->isNull())
            picture->setPixmap(*pixmap);
        delete pixmap;
    }
    QCheckBox* dontShow = new QCheckBox(
        KpTR::TRANSLATE(tr("Don't show again"), tr("@Nicht wieder anzeigen")), dialog);
    dontShow->setObjectName(QStringLiteral("dontshowagain"));
    QPushButton* okay = createButton(KpTR::TRANSLATE(tr("OK"), tr("@OK")), dialog, "okay_splash",
                                     false, QString(), nullptr);

    QGridLayout* grid = new QGridLayout(dialog);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(5);
    grid->addWidget(picture, 0, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(dontShow, 1, 0);
    grid->addWidget(okay, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(okay, &QPushButton::clicked, this, &KpOfflineClientFactory::hideSplashScreen);
    return dialog;
}

void KpOfflineClientFactory::hideSplashScreen()
{
    if (!mySplashDialog)
        return;
    // Hiding ends the loop of exec() in launchSplashScreen. The dialog is deleted only when exec()
    // returns, after this slot, so the check box can still be read below.
    mySplashDialog->hide();
    QCheckBox* dontShow = mySplashDialog->findChild<QCheckBox*>(QStringLiteral("dontshowagain"));
    if (dontShow && dontShow->isChecked()) {
        KpConfig* settings = KpConfig::instance();
        // Adding the limit pushes the count beyond it: at launch 1 with a limit of 3 the count
        // becomes 4, and the next launch counts as 5. Raising the configured limit later can bring
        // the splash back.
        settings->setNumberOfProgramLaunches(settings->numberOfProgramLaunches() + splashLimit());
        settings->saveSettings();
    }
}

// ---------------------------------------------------------------------------------------------
// window sizing

void KpOfflineClientFactory::setFullScreen(QMainWindow* window)
{
    if (!window)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->geometry();
    // Despite the name the window is only maximised, and only on a screen at most 1000 wide or at
    // most 700 high; on larger ones its state is untouched.
    if (desktop.width() <= 1000 || desktop.height() <= 700)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void KpOfflineClientFactory::setMainwindowSize(QMainWindow* window)
{
    if (!window)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The wanted size is 1024 x 725, cut in each direction to what the desktop leaves free. A free
    // area of 1366 x 690 gives 1024 x 690.
    const QSize target = available.size().boundedTo(QSize(1024, 725));
    window->resize(target);
    const QRect frame = window->frameGeometry();
    // A frame below the wanted size means the screen was too small, so the window is maximised.
    // Otherwise it is centred: 1920 x 1040 free and a frame of 1024 x 725 give the position 448,
    // 157.
    if (frame.width() < 1024 || frame.height() < 725) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        window->setMinimumSize(window->size());
    } else {
        window->setMinimumSize(target);
        window->move((available.width() - frame.width()) / 2,
                     (available.height() - frame.height()) / 2);
    }
}
