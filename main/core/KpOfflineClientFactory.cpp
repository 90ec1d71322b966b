#include "KpOfflineClientFactory.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

KpOfflineClientFactory* myFactory = nullptr;

QMap<QString, QIcon*> KpOfflineClientFactory::centralIconSetList;
QImage KpOfflineClientFactory::thumbnailBackground;
QImage KpOfflineClientFactory::iccImage;
QImage KpOfflineClientFactory::exifImage;
int KpOfflineClientFactory::staticThumbWidth = 0;
int KpOfflineClientFactory::staticThumbHeight = 0;
int KpOfflineClientFactory::staticThumbFrame = 0;

KpOfflineClientFactory::KpOfflineClientFactory(QApplication* app) : QObject(app)
{
    setObjectName(QStringLiteral("The one and only factory"));
}
KpOfflineClientFactory::~KpOfflineClientFactory() = default;
void KpOfflineClientFactory::setFactory(QApplication*) {}
KpOfflineClientFactory* KpOfflineClientFactory::instance() { return myFactory; }
QString KpOfflineClientFactory::editionFactoryName(int) { return QStringLiteral("KpLumoraFactory"); }
void KpOfflineClientFactory::registerEditionFactory(const QString&, KpFactoryCreator) {}
KpWizardFactory* KpOfflineClientFactory::wizardFactory() { return nullptr; }
HelpWindow* KpOfflineClientFactory::helpWindow() { return nullptr; }
bool KpOfflineClientFactory::hasAlbum() const { return true; }
bool KpOfflineClientFactory::hasEditImage() { return true; }
bool KpOfflineClientFactory::hasFunInOrderLine() { return true; }
QPushButton* KpOfflineClientFactory::createButton(const QString&, QWidget*, const char*, bool, const QString&, QPixmap*) { return nullptr; }
QIcon* KpOfflineClientFactory::getButtonIconSet(const QString&, const QString&, QPixmap*) { return nullptr; }
QIcon* KpOfflineClientFactory::createButtonIconSet(const QString&, const QString&, QPixmap*) { return nullptr; }
QPixmap* KpOfflineClientFactory::createTag(const QString&, const QFont&, const QColor&, int, int) { return nullptr; }
QProgressDialog* KpOfflineClientFactory::createProgressDialog(QString, int, QWidget*, bool) { return nullptr; }
void KpOfflineClientFactory::makeActiveBaseColorWhite(QWidget*) {}
QColor KpOfflineClientFactory::orderlineColor(int) { return QColor(); }
QString KpOfflineClientFactory::configOfWidget(const QString&, const QString&) { return QString(); }
void KpOfflineClientFactory::configureWidgetColors(QWidget*, QDomElement) {}
void KpOfflineClientFactory::configureWidgetColors(QWidget*, QString) {}
void KpOfflineClientFactory::configureImageDisplayColors(QWidget*) {}
void KpOfflineClientFactory::configureWizardWidgetColors(QWidget*) {}
void KpOfflineClientFactory::configureWizardWidgetColors(QWidget*, QWizard*) {}
QDomElement KpOfflineClientFactory::wizardStyle(QWizard*) { return QDomElement(); }
QString KpOfflineClientFactory::getWizardTopBackgroundColor(QWizard*) { return QString(); }
bool KpOfflineClientFactory::isForThisPlatform(QDomElement* e) { return e && isForThisPlatform(*e); }
bool KpOfflineClientFactory::isForThisPlatform(const QDomElement&) { return true; }
QStringList KpOfflineClientFactory::platformTags() { return {QStringLiteral("Mac"), QStringLiteral("Linux")}; }
void KpOfflineClientFactory::loadThumbnailImages() {}
int KpOfflineClientFactory::thumbFrame() const { return 2; }
QString KpOfflineClientFactory::priceNumber(int) const { return QString(); }
QString KpOfflineClientFactory::priceDisplay(int) const { return QString(); }
QDomElement KpOfflineClientFactory::getWidgetStyle(const QString&) { return QDomElement(); }
bool KpOfflineClientFactory::useFunDialog() { return false; }
bool KpOfflineClientFactory::useRemoveRedEyeFunction() { return true; }
int KpOfflineClientFactory::thumbWidth() const { return 124; }
int KpOfflineClientFactory::thumbHeight() const { return 124; }
int KpOfflineClientFactory::thumbWidthTotal() const { return thumbWidth() + 2 * thumbFrame(); }
QSlider* KpOfflineClientFactory::createThumbSlider() const { return nullptr; }
void KpOfflineClientFactory::setMainwindowSize(QMainWindow*) {}
void KpOfflineClientFactory::setRightSideSize(QWidget*) {}
void KpOfflineClientFactory::setFullScreen(QMainWindow*) {}
void KpOfflineClientFactory::launchSplashScreen() {}
QDialog* KpOfflineClientFactory::createSplashScreen() { return nullptr; }
QImage KpOfflineClientFactory::createThumbnail(QImage*) { return QImage(); }
QImage KpOfflineClientFactory::createThumbnail2(QImage*, bool, bool) { return QImage(); }
void* KpOfflineClientFactory::createImageItemModel(const QString&) { return nullptr; }
void KpOfflineClientFactory::configureWizard(QWizard*) {}
void KpOfflineClientFactory::configureWizard(KpWizardOwn*) {}
bool KpOfflineClientFactory::hasMainTabs() { return true; }
bool KpOfflineClientFactory::hasToolbar() { return true; }
bool KpOfflineClientFactory::hasDirview() { return true; }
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
int KpOfflineClientFactory::wizardPagenumberForID(int id) { return qMin(id / 10, 5); }
QRect KpOfflineClientFactory::thumbnailRect(QSize s) { return QRect(2, 2, 64, s.height()); }
QRect KpOfflineClientFactory::copyImageRect(QSize s) { return QRect(QPoint(120, 25), s); }
QRect KpOfflineClientFactory::editImageRect(QSize s) { return QRect(QPoint(89, 5), s); }
QRect KpOfflineClientFactory::cropImageRect(QSize s) { return QRect(QPoint(89, 25), s); }
QRect KpOfflineClientFactory::trashcanRect(QSize s) { return QRect(QPoint(120, 5), s); }
QRect KpOfflineClientFactory::funRect(QSize s) { return QRect(QPoint(89, 45), s); }
QRect KpOfflineClientFactory::productNameRect(QSize) { return QRect(200, 2, 161, 25); }
QRect KpOfflineClientFactory::productPropertiesRect(QSize s) { return QRect(200, s.height() / 2 - 9, 146, 18); }
QRect KpOfflineClientFactory::productPropertiesButtonRect(QSize s) { return QRect(QPoint(350, 26), s); }
QRect KpOfflineClientFactory::aspectRatioRect(QSize s) { return QRect(200, s.height() - 27, 161, 25); }
QRect KpOfflineClientFactory::amountRect(QSize) { return QRect(150, 5, 42, 25); }
QRect KpOfflineClientFactory::qualityRect(QSize) { return QRect(72, 0, 10, 70); }
QRect KpOfflineClientFactory::productInfoRect(QSize s) { return QRect(QPoint(365, 5), s); }
QRect KpOfflineClientFactory::singlePriceRect(QSize s) { return QRect(priceAmountRect(s).left() - 65, 5, 65, 26); }
QRect KpOfflineClientFactory::priceAmountRect(QSize s) { return QRect(s.width() - 82, 5, 80, 26); }
void KpOfflineClientFactory::setWidgetStyles() {}
void KpOfflineClientFactory::configureKeyAccount(QApplication*) {}
void KpOfflineClientFactory::configureGeneralColors(QApplication*) {}
HelpWindow* KpOfflineClientFactory::createHelpWindow() { return nullptr; }
void KpOfflineClientFactory::updateDirAlbumDirView(bool) {}
void KpOfflineClientFactory::hideSplashScreen() {}
