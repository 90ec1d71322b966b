#include "CartViewSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderWidget.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpTR.h"

namespace CartView {

namespace {
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

void writeIcon(const QString& folder, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QDir().mkpath(folder);
    if (!image.save(path, "PNG"))
        qFatal("cannot write icon %s", qPrintable(path));
}

KpMainWindow*& theMainWindow()
{
    static KpMainWindow* window = nullptr;
    return window;
}
} // namespace

QString scratchPath(const QString& name)
{
    return scratch().filePath(name);
}

QString fixtureText(const QString& name)
{
    QFile file(QStringLiteral(KP_FIXTURE_DIR "/cartview/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

void initEnvironment()
{
    // An installation whose icon folder has every picture a cart line uses.
    const QString root = scratch().filePath(QStringLiteral("install"));
    const QString icons = root + QStringLiteral("/Resources/icons");
    for (const char* name : {"anotherformat", "editimage", "crop", "trashcan", "fun", "info", "change_property"})
        writeIcon(icons, QString::fromLatin1(name) + QStringLiteral("_button_icon"), QSize(16, 16));
    for (int level = 0; level < 5; ++level)
        writeIcon(icons, QStringLiteral("quality_%1").arg(level), QSize(8, 20));
    writeIcon(icons, QStringLiteral("incomplete"), QSize(8, 20));
    qputenv("KP_INSTALL_ROOT", QFile::encodeName(root));
    KpPlatformIndependent::resetResourceFolder();

    KpTR::setSourceLanguage(QStringLiteral("en"));
    useConfig();
    KpConfig::instance()->setProductLine(QString());
    KpConfig::instance()->setPreferedAspectRatio(QStringLiteral("ratio32"));
    useCatalogue();
    answerBoxes(QMessageBox::Ok);
}

void useConfig(const QString& extraConfig)
{
    QString text = fixtureText(QStringLiteral("config.xml"));
    static const QRegularExpression element(QStringLiteral("<([A-Za-z_]+)[ >]"));
    for (auto it = element.globalMatch(extraConfig); it.hasNext();) {
        const QString name = it.next().captured(1);
        text.remove(QRegularExpression(QStringLiteral("<%1( [^>]*)?(/>|>[^<]*</%1>)").arg(name)));
    }
    text.replace(QStringLiteral("</configuration>"), extraConfig + QStringLiteral("</configuration>"));
    static int counter = 0;
    const QString path = scratch().filePath(QStringLiteral("config%1.xml").arg(++counter));
    writeFile(path, text.toUtf8());
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));

    // A factory of its own for every configuration (it keeps some answers once read).
    if (myFactory) {
        KpOfflineClientFactory* old = myFactory;
        myFactory = nullptr;
        delete old;
    }
    KpOfflineClientFactory::resetClassData();
    KpOfflineClientFactory::setFactory(qApp);
}

void useCatalogue(const QString& xml)
{
    const QString text = xml.isEmpty() ? fixtureText(QStringLiteral("productlist.xml")) : xml;
    writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")), text.toUtf8());
    KpProductList::resetInstance();
    KpProductList::productList();
    KpGroupSetList::resetInstance();
}

void replaceCatalogueKeepingOldProducts(const QString& xml)
{
    static QList<KpProductPtr> kept;
    for (KpAbstractProduct* product : KpProductList::instance()->products())
        kept << KpProductPtr(product);
    useCatalogue(xml);
}

KpOrder* freshCart()
{
    if (dynamic_cast<TestCart*>(KpOrder::instance()))
        KpOrder::setOrder(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KpOrder* cart = new TestCart();
    KpOrder::setOrder(cart);
    boxTexts().clear();
    return cart;
}

QString picturePath(const QString& name, int width, int height)
{
    const QString path = scratch().filePath(QStringLiteral("pictures/") + name);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30 + int(qHash(name) % 200), 120, 40));
        if (!image.save(path, "JPEG"))
            qFatal("cannot write picture %s", qPrintable(path));
    }
    return path;
}

KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount, int width, int height, int row)
{
    static int counter = 0;
    const QFileInfo info(picturePath(QStringLiteral("line%1_%2x%3.jpg").arg(++counter).arg(width).arg(height),
                                     width, height));
    KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
    if (!product)
        return nullptr;
    KpOrderItem* item = cart->addImage(true, KpImage::newImage(info.absolutePath(), info.fileName()),
                                       product->name(), KpCropRect(), product->defaultAspectRatio(),
                                       amount, false, row);
    if (item)
        item->setProductID(productID);
    return item;
}

KpMainWindow* mainWindow()
{
    KpMainWindow*& window = theMainWindow();
    if (!window) {
        window = myFactory->createMainWindow();
        mainApplicationWindow = window;
    }
    return window;
}

Panel::Panel(const QString& extraConfig, bool show)
{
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Panel::labelText(const char* name) const
{
    auto* label = widget->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

bool Panel::isVisible(const char* name) const
{
    auto* w = widget->findChild<QWidget*>(QString::fromLatin1(name));
    return w && !w->isHidden();
}

QStringList& boxTexts()
{
    static QStringList texts;
    return texts;
}

void answerBoxes(QMessageBox::StandardButton button)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([button](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(button);
    });
}

void answerBoxesWithText(const QString& text)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([text](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button;
        return static_cast<QAbstractButton*>(nullptr);
    });
}

void onNextModal(std::function<void(QWidget* dialog)> handler)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, handler, tries]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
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

} // namespace CartView
