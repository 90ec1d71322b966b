#include "KpProductPluginFacade.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtXml/QDomDocument>
#include <QtCore/QTranslator>

#include "KpComplexProduct.h"
#include "KpException.h"
#include "KpGIBase.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpPageVerdict.h"
#include "KpXmlText.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpVerdictStamp.h"

namespace fun_040904 {

KpProductPluginFacade* KpProductPluginFacade::myFacade = nullptr;

KpProductPluginFacade::KpProductPluginFacade()
{
    myFacade = this;
}

KpProductPluginFacade::~KpProductPluginFacade()
{
    if (myFacade == this)
        myFacade = nullptr;
}

KpLumoraInterface* KpProductPluginFacade::lumoraInterface()
{
    return myFacade ? myFacade->myLumoraInterface : nullptr;
}

QString KpProductPluginFacade::translate(const QString& english, const QString& german)
{
    KpLumoraInterface* host = lumoraInterface();
    return host ? host->TRANSLATE(english, german) : english;
}

QString KpProductPluginFacade::language()
{
    return translate(QStringLiteral("en"), QStringLiteral("@de"));
}

QString KpEditorTexts::operator()(const char* english, const char* german) const
{
    if (!myContext)
        return KpProductPluginFacade::translate(QString::fromUtf8(english),
                                                QString::fromUtf8(german));
    return KpProductPluginFacade::translate(QCoreApplication::translate(myContext, english),
                                            QCoreApplication::translate(myContext, german));
}

QString KpProductPluginFacade::sharedTranslationPath(const QString& pluginPath)
{
    QString shared = pluginPath;
    shared.replace(QRegularExpression(QStringLiteral("Plugins/.*/Resources/")),
                   QStringLiteral("Plugins/shared/Resources/"));
    return shared;
}

void KpProductPluginFacade::destroy()
{
    delete myLayoutWidget.data();
    myLayoutWidget = nullptr;
    if (myPluginTranslator) {
        QCoreApplication::removeTranslator(myPluginTranslator);
        delete myPluginTranslator;
        myPluginTranslator = nullptr;
    }
    if (mySharedTranslator) {
        QCoreApplication::removeTranslator(mySharedTranslator);
        delete mySharedTranslator;
        mySharedTranslator = nullptr;
    }
    if (KpProductPluginFactory::exists())
        delete KpProductPluginFactory::instance();
}

void KpProductPluginFacade::setLumoraInterfaceReference(KpLumoraInterface* host)
{
    if (!host) {
        qWarning("KpProductPluginFacade::setLumoraInterfaceReference WARNING interface not "
                 "valide (0).");
        myReferenceAccepted = false;
        return;
    }
    myLumoraInterface = host;

    // The plug-in's copy of the message box reaches the host for what it cannot know itself.
    KpPLUGIN::KpMessageBox::setDaemonModeQuery([] {
        KpLumoraInterface* h = lumoraInterface();
        return h && h->inDeamonMode();
    });
    KpPLUGIN::KpMessageBox::setTranslator(
        [](const QString& english, const QString& german) { return translate(english, german); });
    KpPLUGIN::KpMessageBox::setBugReportHandler([] {
        if (KpLumoraInterface* h = lumoraInterface())
            h->bugReport();
    });

    if (!myPluginTranslator)
        myPluginTranslator = new QTranslator();
    if (!mySharedTranslator)
        mySharedTranslator = new QTranslator();
    const QString path =
        host->resourceDir(QStringLiteral("international/plugin_") + host->qtlanguage());
    if (myPluginTranslator->load(path))
        QCoreApplication::installTranslator(myPluginTranslator);
    if (mySharedTranslator->load(sharedTranslationPath(path)))
        QCoreApplication::installTranslator(mySharedTranslator);
    myReferenceAccepted = true;
}

QWidget* KpProductPluginFacade::layoutWidget(QWidget* parent)
{
    if (!myLayoutWidget)
        myLayoutWidget = KpProductPluginFactory::instance()->createLayoutWidget(parent);
    return myLayoutWidget;
}

void KpProductPluginFacade::edit(const QString& productID, const QDir& container,
                                 KpPLUGIN::KpNewComplexProductParameter* parameter)
{
    if (myLayoutWidget)
        myLayoutWidget->loadProduct(productID, container, parameter);
}

KpComplexProduct* KpProductPluginFacade::loadProductForCall(const QString& productID,
                                                            const QString& containerPath,
                                                            bool judgeOrderFile)
{
    KpComplexProduct* product =
        KpProductPluginFactory::instance()->createProduct(QDir(containerPath), productID, nullptr);
    if (!product)
        return nullptr;
    // An order-time load shows nothing, asks nothing and copies no template.
    product->setQuietLoading(true);
    product->init();
    KpPageVerdict::keepOrderVerdict(containerPath, product, judgeOrderFile);
    return product;
}

// The order operations are called from the host's upload thread; the documents, their
// scenes and the progress dialogs live in the GUI thread, so the call is carried there and the
// caller waits for it.
QHash<QString, QString> KpProductPluginFacade::requiredFilesOnServer(
    const QString& productID, const QString& containerPath)
{
    QHash<QString, QString> result;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [&] { result = requiredFilesOnServer(productID, containerPath); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    // The host asks for these files before an order starts (and while it sends): the load
    // also tells whether the product's order output would be refused, where that can be told
    // before the order, so that the cart stops it there.
    KpComplexProduct* product = loadProductForCall(productID, containerPath, true);
    if (!product)
        return result;
    // The document names each picture by its page group, several under one caption; the
    // answer keeps one entry per key, so each further picture of a page group is named with
    // its number there: "Pages 2-3", "Pages 2-3 (2)". A picture used twice is named once.
    const QMultiMap<QString, QString> files = product->requiredFilesOnServer();
    QHash<QString, int> perPageGroup;
    QSet<QPair<QString, QString>> named;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (named.contains({it.key(), it.value()}))
            continue;
        named.insert({it.key(), it.value()});
        const int number = ++perPageGroup[it.key()];
        result.insert(number == 1 ? it.key()
                                  : KpPLUGIN::KpMessageText::fill(QStringLiteral("%1 (%2)"), it.key(), number).text(),
                      it.value());
    }
    delete product;
    return result;
}

QList<QHash<QString, QString>> KpProductPluginFacade::orderFileData(const QString& productID,
                                                                    const QString& containerPath)
{
    if (QThread::currentThread() != thread()) {
        QList<QHash<QString, QString>> result;
        QMetaObject::invokeMethod(
            this, [&] { result = orderFileData(productID, containerPath); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    KpComplexProduct* product = loadProductForCall(productID, containerPath);
    if (!product)
        return QList<QHash<QString, QString>>();
    const QList<QHash<QString, QString>> result = product->orderFileData(productID, containerPath);
    delete product;
    return result;
}

QString KpProductPluginFacade::lineName(const QString& productID, const QString& containerPath)
{
    KpLumoraInterface* host = lumoraInterface();
    QString name = host ? host->fullProductName(productID) : QString();
    if (name.isEmpty())
        name = productID;
    // The title the customer gave the product tells two lines of one product apart.
    QFile file(QDir(containerPath).filePath(QStringLiteral("title.xml")));
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly) && KpPLUGIN::KpXmlText::readDocument(document, file.readAll())) {
        const QString title = document.documentElement()
                                  .firstChildElement(QStringLiteral("title"))
                                  .text()
                                  .trimmed();
        if (!title.isEmpty())
            name += QStringLiteral(" (%1)").arg(title);
    }
    return name;
}

void KpProductPluginFacade::tellNotSavedForTheOrder(const QString& productID,
                                                    const QString& containerPath)
{
    KpLumoraInterface* host = lumoraInterface();
    if (!host)
        return;
    const QString text = KpPLUGIN::KpMessageText::fill(
        translate(tr("The program cannot save the product in its folder %1, so its order files "
                     "were not made: the folder or a file in it may be write-protected, or there "
                     "is not enough free disc space. The order was stopped. Please make sure that "
                     "the program can write to that folder and that there is free disc space, "
                     "then order again."),
                  tr("@Das Programm kann das Produkt nicht in seinem Ordner %1 speichern, daher "
                     "wurden seine Bestelldateien nicht erzeugt: Der Ordner oder eine Datei darin "
                     "ist vielleicht schreibgeschützt, oder es ist nicht genug Speicherplatz frei. "
                     "Die Bestellung wurde abgebrochen. Bitte sorgen Sie dafür, dass das Programm "
                     "in diesen Ordner schreiben kann und genug Speicherplatz frei ist, und "
                     "bestellen Sie dann erneut.")),
        QDir::toNativeSeparators(containerPath)).text();
    qWarning().noquote() << QStringLiteral("KpProductPluginFacade::createOrderFiles --- "
                                           "WARNING: %1 could not be saved; not ordered.")
                                .arg(containerPath);
    // Through the host, which holds it while the order's lines are made: a full disc is told
    // in the host's own box alone.
    host->showMessage(translate(tr("The product cannot be prepared for the order."),
                                tr("@Das Produkt kann nicht für die Bestellung aufbereitet werden.")),
                      KpPageVerdict::messageOnProductInCart(text, productID, containerPath));
}

bool KpProductPluginFacade::createOrderFiles(const QString& productID,
                                             const QString& containerPath,
                                             const QString& targetFolder, QString& error)
{
    if (QThread::currentThread() != thread()) {
        bool result = false;
        QMetaObject::invokeMethod(
            this,
            [&] { result = createOrderFiles(productID, containerPath, targetFolder, error); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    const QString mainText =
        translate(tr("Ordering failed because of corrupt product document."),
                  tr("@Bestellung fehlgeschlagen wegen beschädigtem Produkt-Dokument."));
    // A container without its layout file holds no design any more: ordering a product made
    // afresh from its template would print something the customer never made.
    if (!QFileInfo::exists(QDir(containerPath).filePath(QStringLiteral("layout.xml")))) {
        KpPageVerdict::keepOrderVerdict(containerPath, nullptr);
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Critical, mainText,
            KpPLUGIN::KpMessageText::fill(
                translate(tr("The layout file of the product \"%1\" in the shopping cart is "
                             "missing, so the product cannot be printed as it was designed. The "
                             "order was stopped. Please open the product in the shopping cart and "
                             "check it, or remove it from the shopping cart."),
                          tr("@Die Layout-Datei des Produkts \"%1\" im Warenkorb fehlt, daher kann "
                             "das Produkt nicht so gedruckt werden, wie es gestaltet wurde. Die "
                             "Bestellung wurde abgebrochen. Bitte öffnen Sie das Produkt im Warenkorb "
                             "und prüfen Sie es, oder entfernen Sie es aus dem Warenkorb.")),
                lineName(productID, containerPath)),
            QMessageBox::Ok, QMessageBox::Ok);
        error = QStringLiteral("corrupt_document:missing_layout");
        return false;
    }
    KpComplexProduct* product = loadProductForCall(productID, containerPath);
    if (!product)
        return false;
    // The load kept its verdict in the container (loadProductForCall): a product found
    // damaged here is stopped by the cart before the next order starts.
    if (product->documentError()) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Critical, mainText,
            translate(tr("A product document in the shopping cart is corrupt and could not be "
                         "loaded. You can repair a product in your shopping cart by editing "
                         "it. Then you will get an according warning, that you have to check "
                         "the product for missing elements like images."),
                      tr("@Ein Produkt-Dokument im Warenkorb ist beschädigt und konnte nicht "
                         "geladen werden. Sie können ein Produkt im Warenkorb reparieren, indem "
                         "Sie es bearbeiten. Sie bekommen dann eine entsprechende Warnung, dass "
                         "Sie das Produkt auf fehlende Elemente wie Bilder überprüfen müssen.")),
            QMessageBox::Ok, QMessageBox::Ok);
        error = product->documentError()->code();
        delete product;
        return false;
    }
    if (KpPluginConfig::instance()->abortOrderOnStructureMismatch() && !product->isWellFormed()) {
        KpPLUGIN::KpMessageBox::errorBox(
            QMessageBox::Critical, mainText,
            translate(tr("Unfortunately, the ordering failed because a saved product in your "
                         "shopping cart has wrong format. Please help us to correct faults by "
                         "sending an error report. If you edit the flawed again, this error may "
                         "be solved."),
                      tr("@Leider schlug die Bestellung fehlt, da ein gespeichertes Produkt in "
                         "Ihrem Warenkorb ein falsches Format hat. Bitte helfen Sie uns, diesen "
                         "Fehler zu korrigieren, indem Sie uns einen Fehlerbericht schicken. "
                         "Wenn Sie das fehlerhafte Produkt im Warenkorb erneut bearbeiten, kann "
                         "dieser Fehler möglicherweise behoben werden.")));
        error = QStringLiteral("struct_mismatch:") + productID;
        delete product;
        return false;
    }
    // Pages lost from the layout file (a damaged file read only up to the damage, then saved
    // by the next change) leave a product that no longer is what the line is priced and
    // printed as: it is never ordered, whatever the structure check is set to.
    int found = 0;
    int expected = 0;
    if (!product->hasPagesOfItsProduct(&found, &expected)) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Critical, mainText,
            KpPLUGIN::KpMessageText::fill(
                translate(tr("The product \"%1\" in the shopping cart has %2, but it must have "
                             "%3: pages of its layout were lost. The order was stopped. Please "
                             "remove the product from the shopping cart and make it again, or send "
                             "an error report so that it can be restored from the copies of its "
                             "damaged layout file."),
                          tr("@Das Produkt \"%1\" im Warenkorb hat %2, es muss aber %3 "
                             "haben: Seiten seiner Gestaltung sind verloren gegangen. Die Bestellung "
                             "wurde abgebrochen. Bitte entfernen Sie das Produkt aus dem Warenkorb "
                             "und gestalten Sie es neu, oder schicken Sie einen Fehlerbericht, damit "
                             "es aus den Kopien seiner beschädigten Layout-Datei wiederhergestellt "
                             "werden kann.")),
                lineName(productID, containerPath), KpComplexProduct::pagesText(found), KpComplexProduct::pagesText(expected)),
            QMessageBox::Ok, QMessageBox::Ok);
        qWarning().noquote() << QStringLiteral("KpProductPluginFacade::createOrderFiles --- "
                                               "WARNING: %1 has %2 of %3 pages; not ordered.")
                                    .arg(containerPath)
                                    .arg(found)
                                    .arg(expected);
        error = QStringLiteral("corrupt_document:page_count");
        delete product;
        return false;
    }
    // The layout file is rewritten only when the loader understood all of it; otherwise the
    // order files are made from memory and the file stays as it is.
    if (!product->loaderSkippedElements()) {
        // A product that cannot be saved in its own folder is not ordered: nothing of it is
        // made, and the customer learns what stops it and what to do (no editor is open, so
        // the editor's own box would not fit).
        if (!product->save()) {
            tellNotSavedForTheOrder(productID, containerPath);
            error = QStringLiteral("product_not_saved");
            delete product;
            return false;
        }
        // The verdict kept by the load is of this product: the saved file is judged by it.
        KpPLUGIN::KpVerdictStamp::keep(containerPath, KpProductPluginFacade::language());
    }
    product->clearDocumentError();
    bool result = product->createOrderFiles(targetFolder);
    if (product->documentError()) {
        result = false;
        error = product->documentError()->code();
    }
    // A refusal that a new attempt would meet again becomes the product's verdict: the cart
    // marks the line and stops the next order before it starts, until the product changes.
    if (!result) {
        const QString refusal = KpPageVerdict::refusalOfOrderFiles(*product);
        if (!refusal.isEmpty()) {
            qWarning().noquote() << QStringLiteral("KpProductPluginFacade::createOrderFiles --- "
                                                   "WARNING: %1 refused (%2); kept as its verdict.")
                                        .arg(containerPath, error);
            KpPageVerdict::keepOrderRefusal(*product, refusal);
        }
    }
    delete product;
    return result;
}

QWidget* KpProductPluginFacade::addTabs(QWidget* hostTabArea)
{
    return KpProductPluginFactory::instance()->createTabs(hostTabArea);
}

void KpProductPluginFacade::destroyTabs()
{
    KpProductPluginFactory::instance()->destroyTabs();
}

void KpProductPluginFacade::setTabWidget(QWidget* tabWidget)
{
    if (myLayoutWidget)
        myLayoutWidget->setTabWidget(tabWidget);
}

void KpProductPluginFacade::addImages(const QStringList& paths)
{
    if (myLayoutWidget)
        myLayoutWidget->addImages(paths);
}

void KpProductPluginFacade::setIsFreshlyCreated(bool freshlyCreated)
{
    if (myLayoutWidget)
        myLayoutWidget->myIsFreshlyCreated = freshlyCreated;
}

bool KpProductPluginFacade::endEdit(bool cancel)
{
    if (!myLayoutWidget)
        return true;
    return cancel ? myLayoutWidget->cancelEdit() : myLayoutWidget->endEdit();
}

bool KpProductPluginFacade::renderPageGroup(int pageGroup, int page, int jpegQuality,
                                            int maxWidth, int maxHeight, int type,
                                            bool showEditHints, const QString& targetFile,
                                            QString& caption, int& pages)
{
    if (!myLayoutWidget)
        return false;
    return myLayoutWidget->renderPageGroup(pageGroup, page, jpegQuality, maxWidth, maxHeight,
                                           type, showEditHints, targetFile, caption, pages);
}

bool KpProductPluginFacade::applyResourceToPage(int pageGroup, int page,
                                                const KpPLUGIN::KpResourceParameter& resource,
                                                QList<int>& modified)
{
    if (!myLayoutWidget)
        return false;
    return myLayoutWidget->applyResourceToPage(pageGroup, page, resource, modified);
}

bool KpProductPluginFacade::applyResourceAtPos(int pageGroup, const QPoint& position,
                                               const QSize& imageSize,
                                               const KpPLUGIN::KpResourceParameter& resource,
                                               QList<int>& modified)
{
    if (!myLayoutWidget)
        return false;
    return myLayoutWidget->applyResourceAtPos(pageGroup, position, imageSize, resource,
                                              modified);
}

bool KpProductPluginFacade::undo(QList<int>& modified)
{
    return myLayoutWidget ? myLayoutWidget->undo(modified) : false;
}

bool KpProductPluginFacade::redo(QList<int>& modified)
{
    return myLayoutWidget ? myLayoutWidget->redo(modified) : false;
}

void KpProductPluginFacade::getInfo(QString& productID, int& pageGroups, QString& style,
                                    QString& fourth)
{
    if (myLayoutWidget)
        myLayoutWidget->getInfo(productID, pageGroups, style, fourth);
}

bool KpProductPluginFacade::getResources(const QString& resourceType,
                                         const QString& pageGroupType,
                                         QList<KpPLUGIN::KpResourceDescription>& result)
{
    if (!myLayoutWidget)
        return false;
    return myLayoutWidget->getResources(resourceType, pageGroupType, result);
}

KpFunPluginFacade::KpFunPluginFacade()
{
    // The factory makes itself the singleton; the facade keeps no pointer to it.
    new KpFunPluginFactory();
}

} // namespace fun_040904
