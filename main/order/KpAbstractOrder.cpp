#include "KpAbstractOrder.h"
#include "KpWholeFile.h"

#include "KpAlbumAbstract.h"
#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCPRContainer.h"
#include "KpGroupSetList.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpOfflineClientFactory.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpStoppedLines.h"
#include "KpTR.h"
#include "KpXMLBuilder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtWidgets/QProgressDialog>

#include <memory>

namespace {

const char* const versionLine = "##Version_0500";

// A text field of a saved-cart line: never empty, never holding a separator, and without the
// characters XML 1.0 does not allow (product names come from the lab's server), by the rule of
// every file written from server text.
QString cleanField(QString text)
{
    text = KpXMLBuilder::xmlText(text);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    return text;
}

int intField(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Container names read from files name a folder of the container folder: one path segment
// (numbered "00000001.cpr", or the archive name a container was renamed to).
bool isContainerName(const QString& name)
{
    return KpCPRContainer::isCPR(name) && KpAbstractOrder::isValidOrderName(name);
}

std::function<void()>& saveInterruption()
{
    static std::function<void()> hook;
    return hook;
}

// Writes the bytes of a current-cart file that was not taken over completely to the backup,
// replacing an earlier backup.
void keepBackup(const QString& path, const QByteArray& content)
{
    if (!KpPLUGIN::writeWholeFile(path, content))
        qWarning().noquote() << QStringLiteral("KpAbstractOrder --- WARNING: cannot keep a copy of the "
                                               "shopping cart in '%1'.").arg(path);
}

// How a box names a line of a saved cart: amount, product and picture title as the file holds
// them, e.g. "2 × 9x13 (beach.jpg)".
QString lineDescription(const QStringList& fields)
{
    const QString title = fields.at(1);
    QString text = QStringLiteral("%1 × %2").arg(fields.at(3), fields.at(4));
    if (title != QLatin1String("-"))
        text += QStringLiteral(" (%1)").arg(title);
    return text;
}

QString loadText(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpAbstractOrder", english),
                           QCoreApplication::translate("KpAbstractOrder", german));
}

// The entry of a line left out in the box after the load: the line and why it was left out.
QString leftOutLine(const QStringList& fields, const QString& cause)
{
    return KpPLUGIN::KpMessageText::fill(QStringLiteral("%1: %2"), lineDescription(fields), cause).text();
}

// Why a line was left out for its product.
QString notOffered(const QString& product)
{
    return KpPLUGIN::KpMessageText::fill(loadText("The lab no longer offers its product \"%1\".",
                                                  "@Das Labor bietet sein Produkt \"%1\" nicht mehr an."),
                                         product).text();
}

// Why a picture line was left out: its picture unknown to the program's store, its file
// unreadable, or the program's copy of it gone and not to be made again (with the original
// file to put back, where it is known).
QString pictureLeftOut(const KpImagePtr& picture)
{
    if (!picture)
        return loadText("Its picture is no longer in the program's picture store.",
                        "@Sein Bild ist nicht mehr im Bildarchiv des Programms.");
    // A picture whose record is damaged is unknown, not unreadable: its own file was never read.
    if (picture->isBrokenImage() && !picture->storeRecordDamaged())
        return loadText("Its picture file is damaged and cannot be read.",
                        "@Seine Bilddatei ist beschädigt und kann nicht gelesen werden.");
    QString cause = KpStoppedLines::pictureCopyFault(*picture);
    const QString original = picture->getOriginalFileSystemFullpath();
    // Nothing is known of the original of a picture whose record is damaged; an original that
    // is still the same is named by the cause.
    if (!picture->storeCopyIsEdit() && !picture->storeRecordDamaged() && !original.isEmpty()
        && !picture->originalMatchesRecord())
        cause += QLatin1Char(' ')
                 + KpPLUGIN::KpMessageText::fill(
                       loadText("Its original file was \"%1\".", "@Seine Originaldatei war \"%1\"."),
                       QDir::toNativeSeparators(original)).text();
    return cause;
}

} // namespace

KpAbstractOrder::KpAbstractOrder(QObject* parent)
    : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &KpAbstractOrder::reactOnRowsInserted);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &KpAbstractOrder::reactOnRowsRemoved);
    // A reset may have changed any line: count all of them again.
    connect(this, &QAbstractItemModel::modelReset, this, &KpAbstractOrder::resetsUsedAlbumImages);
    resetsUsedAlbumImages();
}

KpAbstractOrder::~KpAbstractOrder() = default;

KpAbstractProduct* KpAbstractOrder::productForLine(KpAbstractProduct* asked, bool quiet) const
{
    if (!asked)
        return nullptr;
    KpProductList* catalogue = KpProductList::productList();
    if (catalogue->offeredProduct(asked->productID()))
        return asked;
    // A product the lab still lists but no longer sells (or sells in another product line
    // only) is no line's product: the product of its name that it sells stands in for it.
    KpAbstractProduct* sold = catalogue->offeredProductForName(asked->name());
    const QString askedName = catalogue->fullProductName(asked->productID());
    qWarning().noquote() << QStringLiteral("KpAbstractOrder::productForLine --- WARNING: the lab no "
                                           "longer sells product %1 (%2); %3")
                                .arg(asked->productID(), askedName,
                                     sold ? QStringLiteral("taking %1 instead").arg(sold->productID())
                                          : QStringLiteral("refused"));
    if (quiet)
        return sold;
    if (!sold) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Product not offered."), tr("@Produkt nicht angeboten.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("<qt>The lab no longer sells \"%1\", nor another product of that name. "
                                   "It cannot be put into the shopping cart; please choose another "
                                   "product.</qt>"),
                                tr("@<qt>Das Labor verkauft \"%1\" nicht mehr, auch kein anderes Produkt "
                                   "dieses Namens. Es kann nicht in den Warenkorb gelegt werden; bitte "
                                   "wählen Sie ein anderes Produkt.</qt>")),
                askedName),
            QMessageBox::Ok, QMessageBox::Ok);
        return nullptr;
    }
    QString soldName = catalogue->fullProductName(sold->productID());
    QString shownAsked = askedName;
    if (soldName == askedName) {
        // Twins that differ in nothing the customer reads are told apart by their IDs.
        const QString id = KpTR::TRANSLATE(tr("product ID %1"), tr("@Produkt-ID %1"));
        shownAsked += QStringLiteral(" (") + QString(id).replace(QStringLiteral("%1"), asked->productID())
                      + QLatin1Char(')');
        soldName += QStringLiteral(" (") + QString(id).replace(QStringLiteral("%1"), sold->productID())
                    + QLatin1Char(')');
    }
    const bool design = !asked->pluginName().isEmpty();
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Information,
        KpTR::TRANSLATE(tr("Product chosen."), tr("@Produkt gewählt.")),
        KpPLUGIN::KpMessageText::fill(
            design ? KpTR::TRANSLATE(tr("<qt>The lab no longer sells \"%1\". The shopping cart takes \"%2\" "
                                        "instead, the product of that name the lab sells; the design is "
                                        "kept.</qt>"),
                                     tr("@<qt>Das Labor verkauft \"%1\" nicht mehr. Der Warenkorb nimmt "
                                        "stattdessen \"%2\", das Produkt dieses Namens, das das Labor "
                                        "verkauft; die Gestaltung bleibt erhalten.</qt>"))
                   : KpTR::TRANSLATE(tr("<qt>The lab no longer sells \"%1\". The shopping cart takes \"%2\" "
                                        "instead, the product of that name the lab sells.</qt>"),
                                     tr("@<qt>Das Labor verkauft \"%1\" nicht mehr. Der Warenkorb nimmt "
                                        "stattdessen \"%2\", das Produkt dieses Namens, das das Labor "
                                        "verkauft.</qt>")),
            shownAsked, soldName),
        QMessageBox::Ok, QMessageBox::Ok);
    return sold;
}

int KpAbstractOrder::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : myOrderItems.size();
}

QVariant KpAbstractOrder::data(const QModelIndex&, int) const
{
    return QVariant();
}

// ---- names and files ----------------------------------------------------------------------

QString KpAbstractOrder::currentOrderName()
{
    return KpTR::TRANSLATE(tr("Current shopping cart"), tr("@Aktueller Warenkorb"));
}

QStringList KpAbstractOrder::currentOrderNames()
{
    QStringList names{ currentOrderName() };
    QString german = tr("@Aktueller Warenkorb");
    if (german.startsWith(QLatin1Char('@')))
        german.remove(0, 1);
    for (const QString& name : { tr("Current shopping cart"), german }) {
        if (!names.contains(name))
            names << name;
    }
    return names;
}

namespace {

// The name for a saved cart of a current cart last changed on that day that names no saved
// cart yet.
QString earlierCartName(const QDir& folder, const QDate& day)
{
    const QString base = KpTR::TRANSLATE(QObject::tr("Shopping cart of %1"), QObject::tr("@Warenkorb vom %1"))
                             .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    QString name = base;
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

// Renames a cart file of the order folder, with the hidden record beside it.
bool moveCartFile(const QDir& folder, const QString& from, const QString& to)
{
    if (!QFile::rename(folder.filePath(from), folder.filePath(to))) {
        qWarning().noquote() << QStringLiteral("KpAbstractOrder --- WARNING: cannot rename '%1' to '%2'.")
                                    .arg(folder.filePath(from), to);
        return false;
    }
    const QString record = KpAbstractOrder::foreignFoldersPath(from);
    if (!record.isEmpty() && QFile::exists(record)) {
        const QString moved = KpAbstractOrder::foreignFoldersPath(to);
        QFile::remove(moved);
        QFile::rename(record, moved);
    }
    return true;
}

} // namespace

QString KpAbstractOrder::takeOverCurrentCartOfAnyLanguage()
{
    const QString path = KpConfig::instance()->orderDirectory();
    if (path.isEmpty())
        return QString();
    const QDir folder(path);
    const QStringList names = currentOrderNames();
    // The cart the customer left is the newest of them, in whichever language the program ran;
    // on a tie this language's file.
    QString newest;
    QDateTime newestTime;
    for (const QString& name : names) {
        const QFileInfo info(folder.filePath(name));
        if (!info.isFile())
            continue;
        if (newest.isEmpty() || info.lastModified() > newestTime) {
            newest = name;
            newestTime = info.lastModified();
        }
    }
    if (newest.isEmpty())
        return QString();
    // An older one is an outdated state of the cart: kept as a saved cart, so nothing is lost,
    // but never taken for the current cart again.
    QString kept;
    for (const QString& name : names) {
        const QFileInfo info(folder.filePath(name));
        if (name == newest || !info.isFile())
            continue;
        const QString target = earlierCartName(folder, info.lastModified().date());
        if (moveCartFile(folder, name, target))
            kept = target;
    }
    if (newest != names.first())
        moveCartFile(folder, newest, names.first());
    return kept;
}

bool KpAbstractOrder::isValidOrderName(const QString& name)
{
    if (name.isEmpty() || name.trimmed().isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    if (name.startsWith(QLatin1Char('.')))
        return false;
    return true;
}

QFile* KpAbstractOrder::fileForName(const QString& name)
{
    const QString fileName = name.isEmpty() ? currentOrderName() : name;
    if (!isValidOrderName(fileName)) {
        qWarning().noquote() << QStringLiteral("KpAbstractOrder::fileForName --- WARNING: '%1' is "
                                               "not a valid cart name.").arg(fileName);
        return nullptr;
    }
    const QString folder = KpConfig::instance()->orderDirectory();
    if (folder.isEmpty())
        return nullptr;
    return new QFile(QDir(folder).absoluteFilePath(fileName));
}

QStringList* KpAbstractOrder::getOrders()
{
    QStringList* names = new QStringList();
    const QString folder = KpConfig::instance()->orderDirectory();
    if (folder.isEmpty())
        return names;
    const QString current = currentOrderName();
    const QDir dir(folder);
    // Neither the current cart nor its backup (hidden; an earlier version named it
    // "<current>.bak") is a saved cart.
    for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort))
        if (name != current && name != current + backupSuffix() && isValidOrderName(name))
            names->append(name);
    return names;
}

QString KpAbstractOrder::leftOutCartName()
{
    const QString base = KpTR::TRANSLATE(tr("Left out on %1"), tr("@Ausgelassen am %1"))
                             .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const QString folder = KpConfig::instance()->orderDirectory();
    if (folder.isEmpty())
        return base;
    const QDir dir(folder);
    QString name = base;
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

QString KpAbstractOrder::backupPath()
{
    const QString folder = KpConfig::instance()->orderDirectory();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).absoluteFilePath(QLatin1Char('.') + currentOrderName() + backupSuffix());
}

QString KpAbstractOrder::foreignFoldersPath(const QString& name)
{
    const QString folder = KpConfig::instance()->orderDirectory();
    const QString order = name.isEmpty() ? currentOrderName() : name;
    if (folder.isEmpty() || !isValidOrderName(order))
        return QString();
    return QDir(folder).absoluteFilePath(QLatin1Char('.') + order + QStringLiteral(".folders"));
}

namespace {

// The folder a core-API session may make the product folder: "coreapi" in the data root.
QString sessionWorkFolder()
{
    return QDir::cleanPath(KpConfig::instance()->rootDirectory() + QStringLiteral("/coreapi"));
}

// One line of the record: the cart line's number (the version line not counted), its
// product's name and the folder the product lies in.
QByteArray foreignFolderLine(int index, const QString& product, const QString& folder)
{
    return QString::number(index).toUtf8() + '\t' + product.toUtf8() + '\t' + folder.toUtf8() + '\n';
}

// Writes (or removes, when no line needs it) the record of the products outside the default
// folder, for the lines as the cart file of that name holds them.
void writeForeignFolders(const QList<KpOrderItem*>& items, const QString& name)
{
    const QString path = KpAbstractOrder::foreignFoldersPath(name);
    if (path.isEmpty())
        return;
    const QString defaultFolder = KpCPRContainer::defaultContainerFolder();
    QString home; // its canonical form, looked up only when a line's folder is another path
    QByteArray bytes;
    for (int i = 0; i < items.size(); ++i) {
        const KpOrderItem* item = items.at(i);
        const KpCPRContainer* container = item->image() ? nullptr : item->container();
        if (!container || !container->isValid()
            || QDir::cleanPath(container->folder()) == defaultFolder)
            continue;
        if (home.isEmpty())
            home = QFileInfo(defaultFolder).canonicalFilePath();
        const QString folder = QFileInfo(container->folder()).canonicalFilePath();
        if (folder.isEmpty() || folder == home)
            continue;
        bytes += foreignFolderLine(i, container->filename(), folder);
    }
    if (bytes.isEmpty()) {
        QFile::remove(path);
        return;
    }
    if (!KpPLUGIN::writeWholeFile(path, bytes))
        qWarning().noquote() << QStringLiteral("KpAbstractOrder --- WARNING: cannot write '%1'; "
                                               "products of a core-API session may be missed at "
                                               "the next start.").arg(path);
}

// The record read back: line number -> (product name, folder).  Only folders inside the
// session work folder are taken.
QHash<int, QPair<QString, QString>> readForeignFolders(const QString& name)
{
    QHash<int, QPair<QString, QString>> entries;
    const QString path = KpAbstractOrder::foreignFoldersPath(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return entries;
    const QString work = QFileInfo(sessionWorkFolder()).canonicalFilePath();
    if (work.isEmpty())
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const int index = fields.at(0).toInt(&ok);
        const QString folder = QFileInfo(fields.at(2)).canonicalFilePath();
        if (!ok || index < 0 || !KpCPRContainer::isSegmentName(fields.at(1)) || folder.isEmpty()
            || (folder != work && !folder.startsWith(work + QLatin1Char('/'))))
            continue;
        entries.insert(index, qMakePair(fields.at(1), folder));
    }
    return entries;
}

} // namespace

void KpAbstractOrder::followMovedProducts(const QHash<QString, QString>& movedTo, const QString& name)
{
    if (movedTo.isEmpty())
        return;
    const QString folder = KpConfig::instance()->orderDirectory();
    if (folder.isEmpty())
        return;
    QStringList orders;
    if (!name.isEmpty()) {
        orders << name;
    } else {
        std::unique_ptr<QStringList> saved(getOrders());
        orders = *saved;
    }
    for (const QString& order : std::as_const(orders)) {
        const QHash<int, QPair<QString, QString>> entries = readForeignFolders(order);
        std::unique_ptr<QFile> cartFile(fileForName(order));
        if (entries.isEmpty() || !cartFile || !cartFile->open(QIODevice::ReadOnly))
            continue;
        QList<QByteArray> lines = cartFile->readAll().split('\n');
        cartFile->close();
        QByteArray kept;
        bool changed = false;
        for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
            const QString& product = entry->first;
            const QByteArray productBytes = product.toUtf8();
            // The cart file's first line is its version; the record counts the lines after it.
            QByteArray* line = entry.key() + 1 < lines.size() ? &lines[entry.key() + 1] : nullptr;
            const auto moved = movedTo.constFind(QDir(entry->second).filePath(product));
            if (line && moved != movedTo.constEnd() && line->startsWith(productBytes + '\t')) {
                *line = moved->toUtf8() + line->mid(productBytes.size());
                changed = true;
                continue;
            }
            kept += foreignFolderLine(entry.key(), product, entry->second);
        }
        if (changed && !KpPLUGIN::writeWholeFile(cartFile->fileName(), lines.join('\n'))) {
            qWarning().noquote() << QStringLiteral("KpAbstractOrder --- WARNING: cannot write "
                                                   "'%1'; its lines still name the products of "
                                                   "a core-API session.").arg(cartFile->fileName());
            continue;
        }
        if (kept.isEmpty())
            QFile::remove(foreignFoldersPath(order));
        else if (changed)
            KpPLUGIN::writeWholeFile(foreignFoldersPath(order), kept);
    }
}

bool KpAbstractOrder::remove(const QString& name)
{
    std::unique_ptr<QFile> file(fileForName(name));
    if (!file)
        return false;
    const QString record = foreignFoldersPath(name);
    if (!record.isEmpty())
        QFile::remove(record);
    return file->remove();
}

void KpAbstractOrder::removeCurrent()
{
    remove(currentOrderName());
}

// ---- lines ---------------------------------------------------------------------------------

QString KpAbstractOrder::lineForItem(const KpOrderItem* item)
{
    QStringList fields;
    const KpImagePtr picture = item->image();
    if (picture)
        fields << picture->getInternalName();
    else if (item->container() && !item->container()->filename().isEmpty())
        fields << item->container()->filename();
    else
        fields << QStringLiteral("-");
    fields << (picture ? cleanField(picture->getImageTitle()) : QStringLiteral("-"));
    fields << QStringLiteral("1");
    fields << QString::number(item->amount());
    fields << cleanField(item->product());
    const KpCropRect crop = item->cropRect();
    if (crop.isSet()) {
        fields << QString::number(crop.left()) << QString::number(crop.top())
               << QString::number(crop.width()) << QString::number(crop.height());
    } else {
        fields << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("-")
               << QStringLiteral("-");
    }
    fields << (item->aspectRatio() ? cleanField(item->aspectRatio()->name()) : QStringLiteral("-"));
    fields << cleanField(item->productID());
    return fields.join(QLatin1Char('\t'));
}

QStringList KpAbstractOrder::fieldsOfLine(const QString& line)
{
    return line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

bool KpAbstractOrder::keepPendingLeftOut()
{
    if (myPendingLeftOutLines.isEmpty())
        return true;
    // A saved cart of that name made meanwhile is not overwritten.
    if (QFile::exists(QDir(KpConfig::instance()->orderDirectory()).absoluteFilePath(myPendingLeftOutCart)))
        myPendingLeftOutCart = leftOutCartName();
    std::unique_ptr<QFile> target(fileForName(myPendingLeftOutCart));
    if (!target
        || !KpPLUGIN::writeWholeFile(target->fileName(), QByteArray(versionLine) + '\n' + myPendingLeftOutLines))
        return false;
    myPendingLeftOutCart.clear();
    myPendingLeftOutLines.clear();
    return true;
}

bool KpAbstractOrder::save(const QString& name)
{
    myLastSaveNotWritten = false;
    std::unique_ptr<QFile> target(fileForName(name));
    if (!target)
        return false;
    // The current-cart file is the only record of lines a load left out and could not keep yet.
    if ((name.isEmpty() || name == currentOrderName()) && !keepPendingLeftOut()) {
        qWarning().noquote() << QStringLiteral("KpAbstractOrder::save --- WARNING: the lines left out "
                                               "cannot be kept as '%1'; the current cart is not replaced.")
                                    .arg(myPendingLeftOutCart);
        myLastSaveNotWritten = true;
        return false;
    }
    // The products a core-API session keeps in its own folders are recorded beside the cart
    // file: the end of the session renames a saved cart's lines after them, and a start after a
    // session that never ended still finds them.
    writeForeignFolders(myOrderItems, name);
    QByteArray bytes(versionLine);
    bytes += '\n';
    for (const KpOrderItem* item : std::as_const(myOrderItems)) {
        bytes += lineForItem(item).toLatin1();
        bytes += '\n';
    }
    // A current-cart file that this version cannot read is kept before it is replaced; one that
    // holds these lines already is left as it is (the start's load ends with a save).
    if ((name.isEmpty() || name == currentOrderName()) && target->open(QIODevice::ReadOnly)) {
        const QByteArray old = target->readAll();
        target->close();
        if (old == bytes)
            return true;
        if (!old.isEmpty() && !old.startsWith(QByteArray(versionLine).left(12)))
            keepBackup(backupPath(), old);
    }
    // Written whole or not at all: a full disc must not put a cut cart in place of the old one.
    KpPLUGIN::WholeFileWriter file(target->fileName());
    if (!file.open()) {
        qWarning().noquote() << QStringLiteral("KpAbstractOrder::save --- WARNING: cannot write "
                                               "'%1'.").arg(target->fileName());
        myLastSaveNotWritten = true;
        return false;
    }
    if (file.write(bytes) && saveInterruption())
        saveInterruption()();
    if (!file.commit()) {
        qWarning().noquote() << QStringLiteral("KpAbstractOrder::save --- WARNING: writing '%1' "
                                               "failed; the earlier file stays.")
                                    .arg(target->fileName());
        myLastSaveNotWritten = true;
        return false;
    }
    return true;
}

void KpAbstractOrder::setSaveInterruption(std::function<void()> hook)
{
    saveInterruption() = std::move(hook);
}

bool KpAbstractOrder::add(const QString&)
{
    return false;
}

bool KpAbstractOrder::load(const QString& name, bool clear)
{
    // No line is written back while the load runs, the clearing included: the file being
    // read may be the current-cart file.
    ++myLoading;
    int failures = 0;
    myReadingCurrentCart = name.isEmpty() || name == currentOrderName();
    myLastLeftOutCart.clear();
    myLastEarlierCart.clear();
    // The current-cart file is named in the language of the run that wrote it.
    if (myReadingCurrentCart)
        myLastEarlierCart = takeOverCurrentCartOfAnyLanguage();
    // The lines left out that can be named, and of them the ones left out for their product:
    // the price list may offer it again, so a load of the current cart keeps them.
    QStringList leftOutNames;
    QByteArray leftOutForProduct;
    QString notKeptYet; // the saved cart that waits for room

    QStringList lines;
    QByteArray currentContent;   // what was read from the current-cart file
    bool readable = false;
    {
        std::unique_ptr<QFile> file(fileForName(name));
        if (file && file->open(QIODevice::ReadOnly)) {
            const QByteArray content = file->readAll();
            file->close();
            QList<QByteArray> raw = content.split('\n');
            const QString first =
                raw.isEmpty() ? QString() : QString::fromLatin1(raw.first()).remove(QLatin1Char('\r'));
            const bool current = name.isEmpty() || name == currentOrderName();
            if (first.left(12) != QLatin1String(versionLine).left(12)) {
                qWarning() << "KpAbstractOrder::load --- WARNING: Orderfile version mismatch. "
                              "Skipped loading.";
                // The cart saves over the current-cart file next: keep the foreign one.
                if (current && !content.isEmpty())
                    keepBackup(backupPath(), content);
            } else {
                readable = true;
                if (current)
                    currentContent = content;
                raw.removeFirst();
                for (QByteArray& bytes : raw) {
                    if (bytes.endsWith('\r'))
                        bytes.chop(1);
                    lines << QString::fromLatin1(bytes);
                }
                // The file ends with a line feed: the piece after it is no line.
                if (!lines.isEmpty() && lines.last().isEmpty())
                    lines.removeLast();
            }
        }
    }

    // The cart is replaced only by a file that could be read: a missing or foreign file leaves
    // the cart (and the current-cart file) as they are.
    if (clear && readable) {
        if (!allLinesMayGo()) {
            --myLoading;
            myReadingCurrentCart = false;
            return false;
        }
        removeAllOrderItems(true);
    }

    std::unique_ptr<QProgressDialog> progress;
    if (lines.size() > 8 && myFactory) {
        progress.reset(myFactory->createProgressDialog(
            KpTR::TRANSLATE(tr("Please wait ..."), tr("@Bitte warten ...")), lines.size(),
            nullptr, false));
        progress->setWindowTitle(
            KpTR::TRANSLATE(tr("Loading shopping cart"), tr("@Laden des Warenkorbes")));
    }

    // Products of a core-API session that never ended (the program was killed before) still
    // lie in the session's folders: they are copied into the default folder, as the end of a
    // session would have moved them, and their lines take the copies.
    // A saved cart saved during such a session is renamed after the copies once it is read.
    const QHash<int, QPair<QString, QString>> foreign = readForeignFolders(name);
    // The products of lines that took the product of their name the lab sells instead.
    QStringList takenInstead;
    QHash<QString, QString> copied;
    int done = 0;
    int lineNumber = -1;
    for (const QString& line : std::as_const(lines)) {
        ++lineNumber;
        if (progress)
            progress->setValue(++done);
        const QStringList fields = fieldsOfLine(line);
        if (fields.size() != 11) {
            ++failures;
            continue;
        }
        const QString first = fields.at(0);
        KpImagePtr picture;
        bool containerLine = false;
        if (first != QLatin1String("-")) {
            if (KpCPRContainer::isCPR(first)) {
                if (!isContainerName(first)) {
                    qWarning().noquote() << QStringLiteral("KpAbstractOrder::load --- WARNING: "
                                                           "'%1' is no container name, skipping")
                                                .arg(first);
                    ++failures;
                    continue;
                }
                containerLine = true;
            } else {
                picture = KpImage::findImage(first);
                // A picture whose own copy in the store is gone or damaged (and could not be
                // made again from its original) is as missing as a broken one. Only what the
                // file system tells is looked at here; the copy's bytes are read before it is
                // shown or ordered.
                if (!picture || picture->isBrokenImage()
                    || !picture->restoreStoreCopy(KpImage::CopyCheck::Quick)) {
                    ++failures;
                    leftOutNames << leftOutLine(fields, pictureLeftOut(picture));
                    continue;
                }
            }
        }
        const int amount = intField(fields.at(3));
        const int width = intField(fields.at(7));
        const int height = intField(fields.at(8));
        const KpCropRect crop = (width == 0 && height == 0)
            ? KpCropRect()
            : KpCropRect(intField(fields.at(5)), intField(fields.at(6)), width, height);
        const QString ratioName = fields.at(9);
        QString productID = fields.at(10);

        // Left out for its product: the price list no longer knows the ID, lists it but does
        // not offer it for the cart (the one rule of KpProductList::offeredProduct, by which
        // the cart marks such lines once a new price list is taken over), or the group sets do
        // not let it go with the lines before.
        const auto leaveOutForProduct = [&](const QString& cause) {
            ++failures;
            leftOutNames << leftOutLine(fields, cause);
            leftOutForProduct += line.toLatin1() + '\n';
        };
        KpProductList* catalogue = KpProductList::productList();
        KpAbstractProduct* product = catalogue->findProductByID(productID);
        if (!product) {
            qWarning().noquote() << QStringLiteral("KpAbstractOrder::load --- WARNING: ProductID "
                                                   "%1 not found, skipping").arg(productID);
            leaveOutForProduct(notOffered(fields.at(4) == QLatin1String("-") ? productID : fields.at(4)));
            continue;
        }
        // The unsold product whose sold twin the line takes, told once the line is in the cart.
        QString soldInstead;
        if (!catalogue->offeredProduct(productID)) {
            // The line takes the product of its name that the lab sells (a product of the
            // editor keeps its design), and the customer hears which once the cart is read.
            KpAbstractProduct* sold = productForLine(product, true);
            if (!sold) {
                qWarning().noquote() << QStringLiteral("KpAbstractOrder::load --- WARNING: the price "
                                                       "list does not offer product %1 (%2), skipping")
                                            .arg(productID, product->name());
                leaveOutForProduct(notOffered(product->name()));
                continue;
            }
            soldInstead = productID;
            product = sold;
            productID = sold->productID();
        }
        KpAspectRatio* ratio = nullptr;
        if (ratioName != QLatin1String("-")) {
            ratio = KpApplicationConfig::instance()->getAspectRatioForName(ratioName);
            if (ratio)
                ratio->setProduct(product);
        }
        if (!validProducts().contains(product->name())) {
            // A product that no group set holds goes with nothing, also in an empty cart.
            const bool inNone = KpGroupSetList::instance()->inNoCombination(product->name());
            leaveOutForProduct(KpPLUGIN::KpMessageText::fill(
                inNone ? loadText("Its product \"%1\" cannot be ordered: the lab accepts \"%1\" in none "
                                  "of the product combinations it takes orders for.",
                                  "@Sein Produkt \"%1\" kann nicht bestellt werden: Das Labor nimmt \"%1\" "
                                  "in keiner der Produktzusammenstellungen an, die es bestellen lässt.")
                       : loadText("Its product \"%1\" cannot be ordered together with the products before "
                                  "it in the shopping cart.",
                                  "@Sein Produkt \"%1\" kann nicht zusammen mit den Produkten davor im "
                                  "Warenkorb bestellt werden."),
                product->name()).text());
            continue;
        }
        KpOrderItem* item =
            addImage(true, picture, product->name(), crop, ratio, amount, false, -1, productID);
        if (!item) {
            ++failures;
            leftOutNames << leftOutLine(fields, loadText("It could not be put into the shopping cart.",
                                                         "@Es konnte nicht in den Warenkorb gelegt werden."));
            continue;
        }
        // A saved cart names the products of the default container folder (a core-API
        // session's folders are left at its end), also while a session uses another.
        QString containerName = first;
        QString containerFolder = KpCPRContainer::defaultContainerFolder();
        const auto session = foreign.constFind(lineNumber);
        if (containerLine && session != foreign.constEnd() && session->first == first
            && QFileInfo(QDir(session->second).filePath(first)).isDir()) {
            const QString present = QFileInfo(KpConfig::cprDir().absolutePath()).canonicalFilePath();
            if (!present.isEmpty()
                && present == QFileInfo(KpCPRContainer::defaultContainerFolder()).canonicalFilePath()) {
                KpCPRContainer source(first, session->second);
                KpCPRContainer copy(&source);
                if (copy.isValid() && copy.exists()) {
                    containerName = copy.filename();
                    copied.insert(QDir(session->second).filePath(first), containerName);
                } else {
                    // The line keeps the session's folder rather than losing its product.
                    containerFolder = session->second;
                }
            } else {
                containerFolder = session->second;
            }
        }
        if (containerLine && !item->setContainer(containerName, containerFolder)) {
            ++failures;
            leftOutNames << leftOutLine(fields, loadText("The files of its product are missing, so its "
                                                         "design is lost.",
                                                         "@Die Dateien seines Produkts fehlen, daher ist "
                                                         "seine Gestaltung verloren."));
            removeImageWrapper(item, true);
            continue;
        }
        item->setProductID(productID);
        item->setCropRect(crop);
        if (!soldInstead.isEmpty() && !takenInstead.contains(soldInstead))
            takenInstead << soldInstead;
    }

    // The current-cart file is written again at the end of the load: when lines were left out,
    // what was read is the only record of them.  The backup stays until a later load has to
    // leave lines out again.
    if (failures > 0 && !currentContent.isEmpty())
        keepBackup(backupPath(), currentContent);
    // The lines left out of the current cart for their product become a saved cart of their
    // own, which Open Order lists: the customer gets them back once the lab offers their
    // products again (the backup above is hidden, and the next such load replaces it).
    // On a full disc they wait in memory, and the current-cart file, which still holds them, is
    // not replaced before they are written.
    if (myReadingCurrentCart && !leftOutForProduct.isEmpty()) {
        myPendingLeftOutCart = leftOutCartName();
        myPendingLeftOutLines = leftOutForProduct;
        const QString kept = myPendingLeftOutCart;
        if (keepPendingLeftOut()) {
            myLastLeftOutCart = kept;
        } else {
            notKeptYet = myPendingLeftOutCart;
            qWarning().noquote() << QStringLiteral("KpAbstractOrder::load --- WARNING: cannot keep the "
                                                   "lines left out as the saved cart '%1' yet.").arg(kept);
        }
    }
    if (!myReadingCurrentCart)
        followMovedProducts(copied, name);
    --myLoading;
    myLastLoadFailures = failures;
    loadFinished();
    update();
    myReadingCurrentCart = false;
    progress.reset();

    if (failures > 0) {
        const QString verb = failures < 2 ? KpTR::TRANSLATE(tr("is"), tr("@ist"))
                                          : KpTR::TRANSLATE(tr("are"), tr("@sind"));
        QString pattern = KpTR::TRANSLATE(
            tr("<qt>It is not possible to load the shopping cart completely. Reason may be "
               "that some items are not deliverable anymore or the shopping cart file is "
               "broken.<p>%1 item(s) %2 affected.</qt>"),
            tr("@<qt>Der Warenkorb konnte nicht vollständig geladen werden. Grund kann sein, "
               "dass Produkte nicht mehr lieferbar sind oder in der aktuellen Einstellung "
               "nicht kombinierbar sind oder die Warenkorbdatei beschädigt ist.<p>Insgesamt "
               "%1 Posten %2 betroffen.</qt>"));
        // After the count: each line that was left out, by name, and where the ones left out
        // for their product are kept.
        QStringList values{ QString::number(failures), verb };
        QString details;
        if (!leftOutNames.isEmpty()) {
            details += QStringLiteral("<p>")
                       + KpTR::TRANSLATE(tr("Left out:"), tr("@Nicht geladen:"));
            for (const QString& description : std::as_const(leftOutNames)) {
                values << description;
                details += QStringLiteral("<br>%") + QString::number(values.size());
            }
        }
        if (!notKeptYet.isEmpty()) {
            values << notKeptYet;
            details += QStringLiteral("<p>")
                       + KpTR::TRANSLATE(tr("The lines left out for their product could not be kept yet, "
                                            "because the data folder could not be written. They are kept "
                                            "as the saved order \"%1\" as soon as the shopping cart can "
                                            "be saved again; until then the shopping cart file keeps them."),
                                         tr("@Die wegen ihres Produkts nicht geladenen Positionen konnten "
                                            "noch nicht aufbewahrt werden, weil das Datenverzeichnis nicht "
                                            "beschrieben werden konnte. Sie werden als gespeicherter Auftrag "
                                            "\"%1\" aufbewahrt, sobald der Warenkorb wieder gespeichert "
                                            "werden kann; bis dahin bewahrt die Warenkorbdatei sie auf."))
                             .replace(QStringLiteral("%1"), QStringLiteral("%") + QString::number(values.size()));
        } else if (!myLastLeftOutCart.isEmpty()) {
            values << myLastLeftOutCart;
            details += QStringLiteral("<p>")
                       + KpTR::TRANSLATE(tr("The lines left out for their product are kept as the saved "
                                            "order \"%1\": open it with Order ▸ Open Order... once the lab "
                                            "offers these products again."),
                                         tr("@Die wegen ihres Produkts nicht geladenen Positionen sind als "
                                            "gespeicherter Auftrag \"%1\" aufbewahrt: Öffnen Sie ihn mit "
                                            "Auftrag ▸ Auftrag öffnen..., sobald das Labor diese Produkte "
                                            "wieder anbietet."))
                             .replace(QStringLiteral("%1"), QStringLiteral("%") + QString::number(values.size()));
        }
        const int closing = pattern.lastIndexOf(QLatin1String("</qt>"));
        if (closing >= 0)
            pattern.insert(closing, details);
        else
            pattern += details;
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Loading shopping cart."), tr("@Laden des Warenkorbes.")),
            KpPLUGIN::KpMessageText::fill(pattern, values), QMessageBox::Ok, QMessageBox::Ok);
    }
    if (!myLastEarlierCart.isEmpty()) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Loading shopping cart."), tr("@Laden des Warenkorbes.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("<qt>An older shopping cart of a start in another language was found. "
                                   "The shopping cart shows the newer one; the older one is kept as the "
                                   "saved order \"%1\": open it with Order ▸ Open Order... if you still "
                                   "need it.</qt>"),
                                tr("@<qt>Ein älterer Warenkorb eines Starts in einer anderen Sprache wurde "
                                   "gefunden. Der Warenkorb zeigt den neueren; der ältere ist als "
                                   "gespeicherter Auftrag \"%1\" aufbewahrt: Öffnen Sie ihn mit Auftrag ▸ "
                                   "Auftrag öffnen..., falls Sie ihn noch brauchen.</qt>")),
                QStringList{ myLastEarlierCart }),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    // Each product a line took instead of the one it was saved with, told once.
    for (const QString& id : std::as_const(takenInstead))
        productForLine(KpProductList::productList()->findProductByID(id));
    return true;
}

// ---- usage marks ---------------------------------------------------------------------------

void KpAbstractOrder::reactOnRowsInserted(const QModelIndex& parent, int start, int end)
{
    reactOnRowsInsertedOrRemoved(parent, start, end, true);
}

void KpAbstractOrder::reactOnRowsRemoved(const QModelIndex& parent, int start, int end)
{
    reactOnRowsInsertedOrRemoved(parent, start, end, false);
}

void KpAbstractOrder::reactOnRowsInsertedOrRemoved(const QModelIndex&, int start, int end,
                                                   bool inserted)
{
    if (!myMarksAlbumPictures)
        return;
    const int count = myOrderItems.size();
    if (end >= count || start < 0) {
        qWarning().noquote() << QStringLiteral(
                                    "KpAbstractOrder::reactOnRowsInsertedOrRemoved WARNING "
                                    "Notifying about invalid lines. (myOrderItems.count()=%1"
                                    "start=%2end=%3). Expecting that thumb usage count will get "
                                    "wrong.")
                                    .arg(count)
                                    .arg(start)
                                    .arg(end);
        start = qMax(0, start);
        end = qMin(end, count - 1);
    }
    QStringList paths;
    for (int row = start; row <= end; ++row)
        paths << myOrderItems.at(row)->usedImageFilePaths();
    if (paths.isEmpty())
        return;
    if (inserted)
        KpAlbumAbstract::modifyUsageQuantity(paths, QStringList());
    else
        KpAlbumAbstract::modifyUsageQuantity(QStringList(), paths);
}

void KpAbstractOrder::resetsUsedAlbumImages()
{
    if (!myMarksAlbumPictures)
        return;
    KpAlbumAbstract::setUsageQuantity(
        QStringList(),
        KpTR::TRANSLATE(tr("%0 times in shopping cart"), tr("@%0 mal im Warenkorb")));
    if (!myOrderItems.isEmpty())
        reactOnRowsInsertedOrRemoved(QModelIndex(), 0, myOrderItems.size() - 1, true);
}
