#include "KpCDOrderCollector.h"
#include "KpWholeFile.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpImageReaper.h"
#include "KpImageSettings.h"
#include "KpLumoraFacade.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpProductPluginInterface.h"
#include "KpStoppedLines.h"
#include "KpTR.h"
#include "KpWholeFile.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpCDOrderCollector::tr(english), KpCDOrderCollector::tr(german));
}

KpCDOrderCollector::PluginLoader& pluginLoader()
{
    static KpCDOrderCollector::PluginLoader loader;
    return loader;
}

// The order document with the plug-ins of the collection.
class CDOrderDocument : public KpOrderVARNXMLBuilder
{
public:
    explicit CDOrderDocument(KpOrder* order) : KpOrderVARNXMLBuilder(order) {}

protected:
    KpProductPluginInterface* loadPlugin(const QString& name, int version) override
    {
        return KpCDOrderCollector::loadPlugin(name, version);
    }
};

const QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

KpProgressDisplay::~KpProgressDisplay() = default;

KpCDOrderCollector::KpCDOrderCollector(KpOrder* order) : myOrder(order) {}

KpCDOrderCollector::~KpCDOrderCollector() = default;

QString KpCDOrderCollector::imageName()
{
    return tr2("pictureorder.iso", "@Bildbestellung.iso");
}

QString KpCDOrderCollector::cdImageDirectory()
{
    const QString folder = KpConfig::cdImageDirectory();
    QDir().mkpath(folder);
    return folder;
}

QString KpCDOrderCollector::imagePath(const QString& name)
{
    myImagePath = nextImagePath(name);
    return myImagePath;
}

QString KpCDOrderCollector::nextImagePath(const QString& name) const
{
    if (!myImagePath.isEmpty())
        return myImagePath;
    const QString folder = cdImageDirectory() + QLatin1Char('/');
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - suffix.size());
    QString path = folder + name;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + base + QLatin1Char('_') + QString::number(n) + suffix;
    return path;
}

void KpCDOrderCollector::setPluginLoader(PluginLoader loader)
{
    pluginLoader() = std::move(loader);
}

KpProductPluginInterface* KpCDOrderCollector::loadPlugin(const QString& name, int version)
{
    if (pluginLoader())
        return pluginLoader()(name, version);
    return KpPlugin::load(name, version);
}

bool KpCDOrderCollector::makeSourceDir()
{
    // A retry after a failed attempt (the disc image could not be written) reuses the folder
    // of that attempt, emptied: no second folder with the order's payment details stays on
    // the desktop.
    if (!mySourceDir.isEmpty() && QFileInfo(mySourceDir).isDir()
        && QFileInfo(mySourceDir).fileName().startsWith(QLatin1String("CD_"))) {
        QDir old(mySourceDir);
        if (old.removeRecursively() && QDir().mkpath(mySourceDir)) {
            QFile::setPermissions(mySourceDir, ownerOnlyFolder);
            return true;
        }
    }
    // A folder of its own for every run: files of an earlier run or of another order of the
    // same day never reach this disc.
    const QString base = cdImageDirectory() + QStringLiteral("/CD_")
                         + KpClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    mySourceDir = base;
    for (int n = 2; QFileInfo::exists(mySourceDir); ++n)
        mySourceDir = base + QLatin1Char('_') + QString::number(n);
    if (!QDir().mkpath(mySourceDir))
        return false;
    QFile::setPermissions(mySourceDir, ownerOnlyFolder);
    return QFileInfo(mySourceDir).isDir();
}

QStringList KpCDOrderCollector::prepareCDBurn(KpProgressDisplay* display)
{
    QStringList files;
    myFailure = NoFailure;
    myPluginMessage.clear();
    myCollected.clear();
    // The copies of an interrupted online order stay while it can be resumed.
    if (!KpConfig::instance()->sessionID().isEmpty())
        qDebug() << "KpCDOrderCollector::prepareCDBurn --- an upload can be resumed; its copies stay.";
    else
        KpImageReaper::instance()->removeOptimizedImages();

    // The order document first: a cart that cannot be ordered as it is writes nothing, and the
    // customer is told why (not a disc error).
    CDOrderDocument document(myOrder);
    const QString text = document.buildAll();
    if (text.isNull()) {
        qWarning().noquote() << "KpCDOrderCollector::prepareCDBurn --- WARNING: the order "
                                "document cannot be written:" << document.errorText();
        myFailure = OrderDocumentRefused;
        orderDocumentRefused(document);
        return {};
    }
    if (!makeSourceDir()) {
        myFailure = FolderFailed;
        writeFileFailed(QString());
        return {};
    }

    // The order document is written whole or not at all: a cut one never goes on the disc. A
    // full disc, here and below, ends the collection with the one disc box, which says what to
    // do, and nothing of the attempt stays on the desktop (its order document holds the payment).
    const QString orderFile = QStringLiteral("varn_ord.xml");
    const QString orderPath = mySourceDir + QLatin1Char('/') + orderFile;
    if (!KpPLUGIN::writeWholeFile(orderPath, text.toUtf8())) {
        discardFolder(files);
        if (tellWhenTheDiscIsFull(OnTheDesktop)) {
            myFailure = NoDiscSpace;
            return {};
        }
        myFailure = OrderFileFailed;
        writeFileFailed(QLatin1Char('/') + orderFile);
        return {};
    }
    QFile::setPermissions(orderPath, ownerOnlyFile);
    files.append(orderFile);
    myCollected.insert(orderFile, orderPath);

    const QList<KpOrderItem*> items = myOrder ? myOrder->orderItems() : QList<KpOrderItem*>();
    if (display) {
        display->setProgressMaximum(items.size());
        display->setProgress(0);
        display->setProgressText(tr2("Collecting data ...", "@Daten werden zusammengestellt ..."));
    }

    const bool optimise = KpApplicationConfig::instance()->optimizePicsCDOrder();
    QSet<QString> cutCopies;
    int counter = 0;
    // The editor's messages wait while the lines are made: a refused line is told with every
    // other refused line in one box (KpStoppedLines). The first refusal kept as its line's
    // verdict: the complex lines after it are still judged (their order files made into a
    // scratch folder), so that one attempt finds every line that cannot be ordered.
    KpLumoraFacade::holdMessages();
    auto heldEnds = qScopeGuard([] { KpLumoraFacade::showMessages(KpLumoraFacade::releaseMessages()); });
    bool refused = false;
    auto tellRefused = [&]() -> QStringList {
        KpLumoraFacade::releaseMessages();
        KpStoppedLines::tell(myOrder, KpStoppedLines::DuringTheOrder);
        // Nothing of the failed attempt stays on the desktop.
        discardFolder(files);
        return {QStringLiteral("abord_on_error")};
    };
    // The editor's held messages are dropped with it: the disc box stands alone.
    const QString copiesFolder = QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
    auto stopForSpace = [&]() -> QStringList {
        KpLumoraFacade::releaseMessages();
        myFailure = NoDiscSpace;
        discardFolder(files);
        return {};
    };
    for (int row = 0; row < items.size(); ++row) {
        KpOrderItem* item = items.at(row);
        // Each file of the line and the name it has on the disc (empty: its own name).
        QList<QPair<QString, QString>> sources;
        std::unique_ptr<QTemporaryDir> lineFolder;
        const KpAbstractProduct* product = item->productObject();
        KpImagePtr picture = item->image();
        if (!picture) {
            if (product && !product->pluginName().isEmpty()) {
                // A product's order files are not begun on a disc without room for them, nor
                // in a folder that cannot be written.
                if (tellWhenTheDiscIsFull(InTheDataFolder)
                    || KpOrder::tellWhenOrderFilesCannotBeWritten(copiesFolder))
                    return stopForSpace();
                KpProductPluginInterface* plugin =
                    loadPlugin(product->pluginName(), product->pluginVersion());
                // The line's own folder below the copies' folder: only its files go with it.
                lineFolder = std::make_unique<QTemporaryDir>(
                    QDir(KpImageSettings::optimizedImageDirectory()).absoluteFilePath(QStringLiteral("cdline-XXXXXX")));
                QString error;
                const QString containerPath = item->container() ? item->container()->path() : QString();
                bool told = false;
                const bool made = plugin && lineFolder->isValid()
                                  && KpOrder::editorMadeFiles(
                                      [&] {
                                          return plugin->createOrderFiles(item->productID(), containerPath,
                                                                          lineFolder->path(), error);
                                      },
                                      &told);
                if (!made) {
                    qWarning() << "KpCDOrderCollector::prepareCDBurn --- WARNING: the order files of a "
                                  "complex product could not be made.";
                    // Files that did not fit on the disc: the lack of space is what is told.
                    if (tellWhenTheDiscIsFull(InTheDataFolder))
                        return stopForSpace();
                    if (!item->damage().isEmpty()) {
                        // Refused for good: the other lines are judged before it is told.
                        if (!refused) {
                            myFailure = OrderFilesRefused;
                            myPluginMessage = error;
                        }
                        refused = true;
                        continue;
                    }
                    if (refused)
                        return tellRefused();
                    myFailure = OrderFilesRefused;
                    myPluginMessage = error;
                    // Nothing of the failed attempt stays on the desktop.
                    discardFolder(files);
                    // The editor could not be loaded, or failed without a word: one box names
                    // the line, why and what to do (and no restart is asked besides).
                    const QList<KpLumoraFacade::Message> held = KpLumoraFacade::releaseMessages();
                    if (held.isEmpty() && !told) {
                        myFailure = ProductNotMade;
                        productNotMade(row + 1, item, plugin != nullptr);
                    }
                    KpLumoraFacade::showMessages(held);
                    return {QStringLiteral("abord_on_error")};
                }
                if (refused)
                    continue;
                const QDir folder(lineFolder->path());
                for (const QString& name : folder.entryList(QDir::Files, QDir::NoSort))
                    sources.append({KpImage::getFullpathForNetworkOrder(folder.absoluteFilePath(name)), QString()});
            }
        } else if (refused) {
            // Once a line is refused nothing goes on the disc: no copies of pictures are made.
            continue;
        } else {
            QString name;
            QString copyPath;
            bool made = true;
            bool shared = false;
            // A store copy lost or damaged since the order was checked is made again where it
            // can be; where it cannot, the line is named with every other such line, and
            // nothing of the order stays on the desktop.
            if (!picture->restoreStoreCopy()) {
                myFailure = CopyFailed;
                return tellRefused();
            }
            if (!item->needsCrop()) {
                const QSize size = optimise ? myOrder->calcOptimalDimension(picture)
                                            : QSize(picture->width(), picture->height());
                made = picture->makeJPEGforTransfer(size) != KpImage::TransferResult::Failed;
                name = picture->getInternalNameOptimized();
                copyPath = picture->getFullpathOptimized();
            } else {
                // Lines of one picture with the same cut share one copy (its name is the picture
                // and the rectangle): it is written and collected once, at the largest size any
                // of them needs, so that a poster never goes on the disc at the size of a small
                // print of the same cut.
                const KpCropRect crop(item->productRect());
                name = picture->getInternalNameOptimized(&crop);
                copyPath = picture->getFullpathOptimized(&crop);
                if (cutCopies.contains(name)) {
                    shared = true;
                } else {
                    cutCopies.insert(name);
                    QSize size = crop.rect.size();
                    if (optimise) {
                        const QSize needed = myOrder->calcOptimalCropDimension(picture, crop);
                        if (needed.isValid())
                            size = needed;
                    }
                    made = picture->cropJPEGforTransfer(size, &crop);
                }
            }
            // The copy did not fit on the disc: the lack of space is what is told.
            if (!made && tellWhenTheDiscIsFull(InTheDataFolder))
                return stopForSpace();
            // The copy could not be made from a picture file that is there (a copy that cannot
            // be written, a picture that cannot be converted): the box names the line, why, and
            // what to do; nothing of the attempt stays on the desktop. A picture file that is gone
            // or cannot be read is told below as a copy that cannot be put on the disc.
            const QFileInfo pictureFile(picture->getFullpath());
            if (!made && pictureFile.isFile() && pictureFile.isReadable()) {
                KpLumoraFacade::releaseMessages();
                myFailure = CopyFailed;
                discardFolder(files);
                copyNotMade(row + 1, item, picture, copyPath);
                return {};
            }
            // The picture is on the disc under the name the order document gives it, also where
            // the store file itself is its copy ("00000007.JPG" for "00000007.jpg").
            if (!shared)
                sources.append({made ? KpImage::getFullpathForNetworkOrder(name) : QString(), name});
        }

        for (const auto& source : std::as_const(sources)) {
            if (!copyIntoFolder(source.first, files, source.second)) {
                // A copy that is missing or cannot be read, or a name taken, is the cause
                // whatever room the desktop has; only a copy that should have gone is a matter
                // of space.
                if (!copyCannotBeMade(source.first, source.second) && tellWhenTheDiscIsFull(OnTheDesktop))
                    return stopForSpace();
                myFailure = CopyFailed;
                // The box names the line and its file and says why; nothing of the failed
                // attempt stays on the desktop (its order document holds the payment).
                discardFolder(files);
                lineNotCopied(row + 1, item, source.first, source.second);
                return {};
            }
            QCoreApplication::processEvents();
        }
        ++counter;
        if (display)
            display->setProgress(counter);
        QCoreApplication::processEvents();
    }
    if (refused)
        return tellRefused();
    if (display)
        display->setProgressText(tr2("Data collected.", "@Daten zusammengestellt."));
    return files;
}

bool KpCDOrderCollector::checkOrderDocument()
{
    CDOrderDocument document(myOrder);
    if (!document.buildAll().isNull())
        return true;
    orderDocumentRefused(document);
    return false;
}

void KpCDOrderCollector::orderDocumentRefused(const KpOrderVARNXMLBuilder& document)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, KpOrderVARNXMLBuilder::refusalTitle(),
                                   KpPLUGIN::KpMessageText::rich(document.refusalText()),
                                   QMessageBox::Ok, QMessageBox::Ok);
}

void KpCDOrderCollector::discardFolder(const QStringList& files)
{
    if (mySourceDir.isEmpty())
        return;
    QDir folder(mySourceDir);
    for (const QString& name : files)
        if (KpImage::isPlainFileName(name))
            folder.remove(name);
    QDir().rmdir(mySourceDir);
}

bool KpCDOrderCollector::copyIntoFolder(const QString& source, QStringList& files,
                                        const QString& nameOnDisc)
{
    if (source.isEmpty())
        return false;
    const QString name = nameOnDisc.isEmpty() ? QFileInfo(source).fileName() : nameOnDisc;
    const QString canonical = QFileInfo(source).canonicalFilePath();
    // One name on the disc, one file: a second file under a name collected already would
    // replace the first one.
    const auto known = myCollected.constFind(name);
    if (known != myCollected.cend() && known.value() != canonical) {
        qWarning().noquote() << "KpCDOrderCollector --- WARNING: two files are named" << name;
        return false;
    }
    const QString target = mySourceDir + QLatin1Char('/') + name;
    if (!KpPlatformIndependent::copyFile(source, target, true))
        return false;
    QFile::setPermissions(target, ownerOnlyFile);
    myCollected.insert(name, canonical);
    files.append(name);
    return true;
}

bool KpCDOrderCollector::copyCannotBeMade(const QString& source, const QString& nameOnDisc) const
{
    const QFileInfo from(source);
    if (source.isEmpty() || !from.isFile() || !from.isReadable())
        return true;
    const QString name = nameOnDisc.isEmpty() ? from.fileName() : nameOnDisc;
    return myCollected.contains(name) && myCollected.value(name) != from.canonicalFilePath();
}

void KpCDOrderCollector::lineNotCopied(int line, const KpOrderItem* item, const QString& source,
                                       const QString& nameOnDisc)
{
    // What the customer knows the line by: the picture's own file, else the file of the order.
    QString file;
    if (KpImagePtr picture = item ? item->image() : KpImagePtr()) {
        file = QFileInfo(picture->getOriginalFileSystemFullpath()).fileName();
        if (file.isEmpty())
            file = picture->getImageTitle();
    }
    if (file.isEmpty())
        file = nameOnDisc.isEmpty() ? QFileInfo(source).fileName() : nameOnDisc;
    const QString product = item ? item->product() : QString();
    const QString name = nameOnDisc.isEmpty() ? QFileInfo(source).fileName() : nameOnDisc;
    const QFileInfo from(source);
    KpPLUGIN::KpMessageText text;
    if (source.isEmpty() || !from.isFile() || !from.isReadable()) {
        // The program's own copy of the picture is gone or cannot be read: no disc space helps.
        text = KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The file %1 of line %2 (%3) could not be put on the CD: the program's copy of it "
                "is missing or cannot be read (%4).<br><br>Please remove the line from the shopping "
                "cart, or put the picture into the shopping cart again, and then write the CD "
                "again. Nothing of this order was left on your desktop.</qt>",
                "@<qt>Die Datei %1 der Position %2 (%3) konnte nicht auf die CD gebracht werden: Die "
                "Kopie des Programms davon fehlt oder kann nicht gelesen werden (%4).<br><br>Bitte "
                "entfernen Sie die Position aus dem Warenkorb oder legen Sie das Bild erneut in den "
                "Warenkorb, und schreiben Sie die CD dann erneut. Von diesem Auftrag ist nichts auf "
                "Ihrem Schreibtisch geblieben.</qt>"),
            file, line, product,
            QDir::toNativeSeparators(source.isEmpty() ? name : from.absoluteFilePath()));
    } else if (myCollected.contains(name) && myCollected.value(name) != from.canonicalFilePath()) {
        // Two files of the order would have one name on the disc.
        text = KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The file %1 of line %2 (%3) could not be put on the CD: another file of the "
                "order has the same name.<br><br>Please remove one of these lines from the "
                "shopping cart and order it separately. Nothing of this order was left on your "
                "desktop.</qt>",
                "@<qt>Die Datei %1 der Position %2 (%3) konnte nicht auf die CD gebracht werden: "
                "Eine andere Datei des Auftrags hat denselben Namen.<br><br>Bitte entfernen Sie "
                "eine dieser Positionen aus dem Warenkorb und bestellen Sie sie gesondert. Von "
                "diesem Auftrag ist nichts auf Ihrem Schreibtisch geblieben.</qt>"),
            name, line, product);
    } else {
        // The folder on the desktop did not take the file, though there is room on its disc.
        text = KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The file %1 of line %2 (%3) could not be written into the folder %4, although "
                "there is free disc space there.<br><br>Please make sure that you may write into "
                "that folder, and then write the CD again. Nothing of this order was left on your "
                "desktop.</qt>",
                "@<qt>Die Datei %1 der Position %2 (%3) konnte nicht in den Ordner %4 geschrieben "
                "werden, obwohl dort Speicherplatz frei ist.<br><br>Bitte stellen Sie sicher, dass "
                "Sie in diesen Ordner schreiben dürfen, und schreiben Sie die CD dann erneut. Von "
                "diesem Auftrag ist nichts auf Ihrem Schreibtisch geblieben.</qt>"),
            file, line, product, QDir::toNativeSeparators(mySourceDir));
    }
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, tr2("Writing failed.", "@Schreiben fehlgeschlagen."),
                                   text, QMessageBox::Ok, QMessageBox::Ok);
}

void KpCDOrderCollector::copyNotMade(int line, const KpOrderItem* item, const KpImagePtr& picture,
                                     const QString& copyPath)
{
    KpPLUGIN::KpMessageText reason;
    KpPLUGIN::KpMessageText remedy;
    KpOrder::whyCopyFailed(picture, copyPath, &reason, &remedy);
    qWarning().noquote() << QStringLiteral("KpCDOrderCollector::prepareCDBurn --- WARNING: line %1: %2")
                                .arg(line)
                                .arg(reason.text());
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Writing failed.", "@Schreiben fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The picture \"%1\" of line %2 (%3) could not be put on the CD: %4.<br><br>%5<br><br>"
                "Nothing of this order was left on your desktop.</qt>",
                "@<qt>Das Bild \"%1\" der Position %2 (%3) konnte nicht auf die CD gebracht werden: "
                "%4.<br><br>%5<br><br>Von diesem Auftrag ist nichts auf Ihrem Schreibtisch geblieben.</qt>"),
            picture ? picture->getImageTitle() : QString(), line, item ? item->product() : QString(), reason,
            remedy),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpCDOrderCollector::productNotMade(int line, const KpOrderItem* item, bool editorLoaded)
{
    KpPLUGIN::KpMessageText reason;
    KpPLUGIN::KpMessageText remedy;
    KpOrder::whyProductNotMade(editorLoaded, &reason, &remedy);
    const QString name = item ? KpStoppedLines::productName(*item) : QString();
    qWarning().noquote() << QStringLiteral("KpCDOrderCollector::prepareCDBurn --- WARNING: line %1 (%2): %3")
                                .arg(line)
                                .arg(name, reason.text());
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Writing failed.", "@Schreiben fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The product \"%1\" of line %2 could not be put on the CD: %3.<br><br>%4<br><br>"
                "Nothing of this order was left on your desktop.</qt>",
                "@<qt>Das Produkt \"%1\" der Position %2 konnte nicht auf die CD gebracht werden: "
                "%3.<br><br>%4<br><br>Von diesem Auftrag ist nichts auf Ihrem Schreibtisch geblieben.</qt>"),
            name, line, reason, remedy),
        QMessageBox::Ok, QMessageBox::Ok);
}

bool KpCDOrderCollector::tellWhenTheDiscIsFull(Place place)
{
    const bool desktop = place == OnTheDesktop;
    const QString checked = desktop ? cdImageDirectory()
                                    : QDir(KpImageSettings::optimizedImageDirectory()).absolutePath();
    if (!KpOrder::discIsFull(checked))
        return false;
    const QString named = desktop ? cdImageDirectory() : KpConfig::instance()->rootDirectory();
    // The hard-disk sentence of the write failure first, then which disc and what to do: the
    // wizard keeps what the customer entered for the next try.
    const QString where = desktop
        ? tr2("There is not enough free disc space in the folder %1 (your desktop), where the order "
              "is put together for the CD.",
              "@Im Ordner %1 (Ihr Schreibtisch), in dem der Auftrag für die CD zusammengestellt wird, "
              "ist nicht genug Speicherplatz frei.")
        : tr2("There is not enough free disc space in the program's data folder %1, where the copies "
              "of your pictures for the CD are made.",
              "@Im Datenverzeichnis %1 des Programms, in dem die Kopien Ihrer Bilder für die CD angelegt "
              "werden, ist nicht genug Speicherplatz frei.");
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Writing failed.", "@Schreiben fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            tr2("<qt>An error occured during writing to hard disk.<br>Please check if there is some "
                "space left on your hard disk.<br><br>",
                "@<qt>Das Schreiben der Daten auf die Festplatte ist fehlgeschlagen.<br>Bitte prüfen "
                "Sie, ob die Festplatte eventuell voll ist.<br><br>")
                + where
                + tr2(" Please free some disc space on that drive (for example by deleting files you no "
                      "longer need and emptying the waste basket), then write the CD again: the "
                      "addresses and choices you entered are kept.</qt>",
                      "@ Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht "
                      "mehr benötigte Dateien löschen und den Papierkorb leeren), und schreiben Sie die "
                      "CD dann erneut: Ihre eingegebenen Adressen und Angaben bleiben erhalten.</qt>"),
            QDir::toNativeSeparators(QDir(named).absolutePath())),
        QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

void KpCDOrderCollector::cleanupAfterBurn(const QStringList& files, bool removeImage)
{
    if (!mySourceDir.isEmpty()) {
        QDir folder(mySourceDir);
        for (const QString& name : files) {
            if (KpImage::isPlainFileName(name))
                folder.remove(name);
        }
        QDir().rmdir(mySourceDir);
    }
    if (removeImage)
        QFile::remove(myImagePath.isEmpty() ? cdImageDirectory() + QLatin1Char('/') + imageName() : myImagePath);
    KpImageReaper::reapUnusedImages();
}

void KpCDOrderCollector::writeFileFailed(const QString& file)
{
    writeFileFailed(file, myBlankBeforeReason);
}

void KpCDOrderCollector::writeFileFailed(const QString& file, bool blankBeforeReason)
{
    // The folder or file is put in once, as it stands.
    QString pattern = QStringLiteral("<qt>");
    QString path = mySourceDir;
    if (file.isEmpty()) {
        pattern += tr2("It was not possible to write to the directory  ", "@In das Verzeichnis ")
                   + QStringLiteral("%1") + tr2(" .", "@ konnte leider nicht geschrieben werden.");
    } else {
        pattern += tr2("The file ", "@Die Datei ") + QStringLiteral("%1");
        if (!file.startsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += file;
        if (blankBeforeReason)
            pattern += QLatin1Char(' ');
        pattern += tr2("can't be written", "@ konnte leider nicht angelegt werden");
    }
    pattern += QStringLiteral("</qt>");
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, tr2("Write Error", "@Schreibfehler"),
                                   KpPLUGIN::KpMessageText::fill(pattern, path), QMessageBox::Ok,
                                   QMessageBox::Ok);
}
