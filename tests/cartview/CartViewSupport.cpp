/*
 * Builds the surroundings in which cart-line tests run: scratch icons, a configuration, a product
 * list, a UI factory and windows. initEnvironment() comes first, since the windows here are made
 * from what it installs. After that a test builds a Panel, fills its cart through addLine() and
 * reads the result back through the panel's widgets. Configuration, factory, catalogue and main
 * window are shared by the whole program, so a change made by one test stays in force for the
 * next.
 */
#include "CartViewSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpMainWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderWidget.h"
#include "KpProductList.h"
#include "KpTR.h"

namespace CartView {

namespace {
void writeIcon(const QString& folder, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // QImage::save() does not create folders; mkpath() also succeeds when the folder is already
    // there.
    QDir().mkpath(folder);
    if (!image.save(path, "PNG"))
        qFatal("cannot write icon %s", qPrintable(path));
}

// Returns a reference to the static pointer, so mainWindow() can fill it in on first use.
KpMainWindow*& theMainWindow()
{
    static KpMainWindow* window = nullptr;
    return window;
}
} // namespace

QString fixtureText(const QString& name)
{
    return KpTestSupport::fixtureText(QStringLiteral("cartview/") + name);
}

void initEnvironment()
{
    // An installation whose icon folder has every picture a cart line uses.
    const QString root = scratchPath(QStringLiteral("install"));
    const QString icons = root + QStringLiteral("/Resources/icons");
    for (const char* name : {"anotherformat", "editimage", "crop", "trashcan", "fun", "info", "change_property"})
        writeIcon(icons, QString::fromLatin1(name) + QStringLiteral("_button_icon"), QSize(16, 16));
    // Levels 0 to 4 give quality_0.png to quality_4.png.
    for (int level = 0; level < 5; ++level)
        writeIcon(icons, QStringLiteral("quality_%1").arg(level), QSize(8, 20));
    writeIcon(icons, QStringLiteral("incomplete"), QSize(8, 20));
    KpTestSupport::useInstallRoot(root);

    KpTR::setSourceLanguage(QStringLiteral("en"));
    useConfig();
    KpConfig::instance()->setProductLine(QString());
    KpConfig::instance()->setPreferedAspectRatio(QStringLiteral("ratio32"));
    useCatalogue();
    answerBoxes(QMessageBox::Ok);
}

void useConfig(const QString& extraConfig)
{
    KpTestSupport::useApplicationConfig(
        KpTestSupport::withElements(fixtureText(QStringLiteral("config.xml")), extraConfig));

    // A factory of its own for every configuration (it keeps some answers once read).
    if (myFactory) {
        // The global is cleared first, so nothing that runs during the old factory's destruction
        // can reach it through myFactory.
        KpOfflineClientFactory* old = myFactory;
        myFactory = nullptr;
        delete old;
    }
    KpOfflineClientFactory::resetClassData();
    KpOfflineClientFactory::setFactory(qApp);
}

void useCatalogue(const QString& xml)
{
    KpTestSupport::readCatalogue(xml.isEmpty() ? fixtureText(QStringLiteral("productlist.xml")) : xml);
    KpGroupSetList::resetInstance();
}

void replaceCatalogueKeepingOldProducts(const QString& xml)
{
    // Never emptied: each call adds the current products, which must happen before useCatalogue()
    // reads the new list.
    static QList<KpProductPtr> kept;
    for (KpAbstractProduct* product : KpProductList::instance()->products())
        kept << KpProductPtr(product);
    useCatalogue(xml);
}

KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount, int width, int height, int row)
{
    // Gives each call its own file name, so the first call with default sizes uses
    // line1_300x200.jpg. An unknown product ID still uses up a number.
    static int counter = 0;
    const QFileInfo info(picturePath(QStringLiteral("line%1_%2x%3.jpg").arg(++counter).arg(width).arg(height),
                                     width, height));
    if (!KpProductList::productList()->findProductByID(productID))
        return nullptr;
    return KpTestSupport::addLine(cart, productID, amount,
                                  KpImage::newImage(info.absolutePath(), info.fileName()), row);
}

KpMainWindow* mainWindow()
{
    KpMainWindow*& window = theMainWindow();
    if (!window) {
        // Made by the factory current at the first call; a later useConfig() replaces the factory
        // but not this window.
        window = myFactory->createMainWindow();
        mainApplicationWindow = window;
    }
    return window;
}

Panel::Panel(const QString& extraConfig, bool show)
{
    // Must precede the creation of the widget. With an empty string the configuration already
    // installed stays, including extras from an earlier panel.
    if (!extraConfig.isEmpty())
        useConfig(extraConfig);
    cart = freshCart();
    host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    widget = new KpOrderWidget(host);
    layout->addWidget(widget);
    view = widget->listView();
    host->resize(800, 600);
    if (show) {
        host->show();
        if (!QTest::qWaitForWindowExposed(host))
            qWarning("the panel's window was not exposed");
    }
}

Panel::~Panel()
{
    delete host;
    // Carries out pending deleteLater() calls now, so no leftover objects reach the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Panel::labelText(const char* name) const
{
    // A missing label yields a text with its name, so a failed comparison shows which one was
    // sought.
    auto* label = widget->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

bool Panel::isVisible(const char* name) const
{
    auto* w = widget->findChild<QWidget*>(QString::fromLatin1(name));
    // isHidden() looks at the widget's own state, so the answer also holds for a panel built with
    // show set to false.
    return w && !w->isHidden();
}

// Call this before the code that opens the dialog, because exec() blocks the caller while its
// event loop keeps the timer running.
void onNextModal(std::function<void(QWidget* dialog)> handler)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, handler, tries]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            // Stopped before the handler runs, or an event loop inside the handler could pass it
            // the same dialog again.
            timer->stop();
            timer->deleteLater();
            handler(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}


BlockedFolder::BlockedFolder(const QString& folder) : path(folder)
{
    QDir().rename(path, path + QStringLiteral(".aside"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("blocked");
}

BlockedFolder::~BlockedFolder()
{
    release();
}

void BlockedFolder::release()
{
    // An empty path marks the folder as put back, so the destructor does nothing after an early
    // release().
    if (path.isEmpty())
        return;
    // The plain file has to go first, as QDir::rename() needs the original name to be free.
    QFile::remove(path);
    QDir().rename(path + QStringLiteral(".aside"), path);
    path.clear();
}

} // namespace CartView
