/*
 * Keeps each product in a folder of its own, named by myName under myFolder, and packs such a
 * folder into a single *.cpr archive or unpacks one into a new folder. An empty myName stands for
 * no folder: constructors that refuse a name or cannot make a folder leave it so, and the other
 * methods then return an empty or false result. New folders take their names from findFreeFile,
 * which shares one running number between containers. save writes a count and then the files one
 * after another, and load reads the same layout back, passing files with another beginning to
 * loadZIP. Both leave their last error in one text shared by the program, which they clear when
 * they start.
 */
#include "KpCPRContainer.h"

#include "KpConfig.h"
#include "KpImageLoader.h"
#include "KpMessageBox.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpWholeFile.h"
#include "KpZIP.h"
#include "KpZipArchive.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QProgressDialog>

#include <memory>

using KpPLUGIN::KpMessageBox;

// The last number tried by findFreeFile, which counts up before each try: from 0, the first name
// tried is 00000001.cpr, and later searches go on from there instead of starting over.
int KpCPRContainer::currentnumber = 0;

namespace {

// The number of bytes that save and load move per step, so that a large file never has to fit into
// memory as a whole.
const qint64 bufferSize = 50000;
// Sizes are 32-bit signed fields in the archive.
const qint64 largestFileSize = Q_INT64_C(0x7fffffff);
// A path field longer than this is not a path.
const qint64 largestPathField = 4096;

// Returned by reference so that save and load can assign to it. As a local static it is built on
// first use, whatever the order in which other static objects start.
QString& lastErrorText()
{
    static QString text;
    return text;
}

// The replacement for the file dialogs; while it is empty, askFileName opens the real ones.
KpCPRContainer::FileNameQuery& fileNameQuery()
{
    static KpCPRContainer::FileNameQuery query;
    return query;
}

// Both texts are looked up in the translation context "KpCPRContainer" before KpTR::TRANSLATE gets
// them.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpCPRContainer", english),
                           QCoreApplication::translate("KpCPRContainer", german));
}

QString askFileName(bool save, const QString& caption, const QString& folder,
                    const QString& filter)
{
    if (fileNameQuery())
        return fileNameQuery()(save, caption, folder, filter);
    // The dialog's own overwrite question is switched off because saveAs may still append ".cpr"
    // to the name; saveAs asks about the final name itself.
    if (save)
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter,
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

// Writes four bytes, highest first, whatever the byte order of the machine: 258 becomes 00 00 01
// 02. readInt is its counterpart, and the two must change together.
bool writeInt(KpPLUGIN::WholeFileWriter& file, qint32 value)
{
    const quint32 v = quint32(value);
    const char bytes[4] = { char((v >> 24) & 0xff), char((v >> 16) & 0xff),
                            char((v >> 8) & 0xff), char(v & 0xff) };
    return file.write(bytes, 4);
}

// Returns false and leaves value untouched when fewer than four bytes are left.
bool readInt(QIODevice& device, qint32& value)
{
    char bytes[4];
    if (device.read(bytes, 4) != 4)
        return false;
    // Each byte goes through quint8 before it is widened; where char is signed, a byte such as
    // 0x80 would otherwise become negative and set all the higher bits.
    value = qint32((quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16)
                   | (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3])));
    return true;
}

void processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

// ---- naming -----------------------------------------------------------------------------------

bool KpCPRContainer::isSegmentName(const QString& name)
{
    // "." and ".." would name the container folder itself or its parent, which remove and rename
    // must not touch.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// Accepts eight or more digits before a lower-case ".cpr", the form findFreeFile makes:
// 00000012.cpr passes, 12.cpr does not. Nine digits pass too, because the padding there sets only
// a minimum width.
bool KpCPRContainer::isContainerName(const QString& name)
{
    if (!name.endsWith(QLatin1String(".cpr")))
        return false;
    const int digits = int(name.size()) - 4;
    if (digits < 8)
        return false;
    for (int i = 0; i < digits; ++i) {
        // Compared with '0' to '9' directly, since QChar::isDigit would also accept the digits of
        // other scripts.
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool KpCPRContainer::isSafeRelativePath(const QString& path)
{
    return KpPLUGIN::KpZipArchive::isSafeEntryName(path);
}

// Cleaned and absolute, as insideFolder compares it as text and appends the slash itself.
QString KpCPRContainer::containerFolder()
{
    return QDir::cleanPath(KpConfig::cprDir().absolutePath());
}

QString KpCPRContainer::defaultContainerFolder()
{
    return QDir::cleanPath(KpConfig::instance()->rootDirectory() + QStringLiteral("/cpr"));
}

bool KpCPRContainer::insideContainerFolder(const QString& path)
{
    return insideFolder(containerFolder(), path);
}

// Expects folder cleaned and absolute. With /d/cpr as the folder, /d/cpr/../x is cleaned to /d/x
// and fails, and /d/cpr2/x fails because the slash belongs to the compared prefix. The folder
// itself does not count as inside.
bool KpCPRContainer::insideFolder(const QString& folder, const QString& path)
{
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleaned.startsWith(folder + QLatin1Char('/')))
        return false;
    // The canonical forms must agree as well (a link inside must not lead elsewhere).
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo info(cleaned);
    // A path that does not exist yet has no canonical form, so the comparison of the cleaned text
    // decides alone; rename needs this for its target.
    if (info.exists() && !info.isSymLink() && !canonicalFolder.isEmpty())
        return info.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/'));
    return true;
}

QString KpCPRContainer::findFreeFile()
{
    // While another folder stands in for the default one (a core-API session), a new name is
    // free in both: the products of both end up in the default folder, each under its name.
    QList<QDir> folders{ QDir(containerFolder()) };
    if (!KpConfig::cprDirIsDefault())
        folders << QDir(defaultContainerFolder());
    // Only finds a name and does not reserve it; the caller makes the folder. A search that meets
    // taken names goes on until one is free in each of the folders.
    for (;;) {
        ++currentnumber;
        // Padded with zeros to at least eight digits: 42 gives 00000042.cpr.
        const QString name = QStringLiteral("%1.%2")
                                 .arg(currentnumber, 8, 10, QLatin1Char('0'))
                                 .arg(QStringLiteral("cpr"));
        bool free = true;
        // QFileInfo::exists follows links and reports false for one whose target is gone, so links
        // are asked for separately and count as taken.
        for (const QDir& folder : std::as_const(folders))
            free = free && !QFileInfo::exists(folder.absoluteFilePath(name))
                   && !QFileInfo(folder.absoluteFilePath(name)).isSymLink();
        if (free)
            return name;
    }
}

bool KpCPRContainer::writeIncompleteWarning(const QString& folder)
{
    // Any content in warnings.txt makes hasWarnings true, so a new product counts as having
    // warnings until this file is emptied, replaced by an empty one or removed.
    return KpPLUGIN::writeWholeFile(QDir(folder).absoluteFilePath(QStringLiteral("warnings.txt")),
                                    tr2("The item is incomplete", "@Das Produkt ist unvollständig")
                                        .toUtf8());
}

// ---- construction -------------------------------------------------------------------------------

bool KpCPRContainer::createFreshFolder()
{
    const QString name = findFreeFile();
    myFolder = containerFolder();
    QDir folder(myFolder);
    // mkpath also makes the container folder when it does not exist yet. myName is set only
    // afterwards, so a failure leaves the container without a folder name.
    if (!folder.mkpath(name)) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::KpCPRContainer --- WARNING: "
                                               "could not create %1").arg(folder.absoluteFilePath(name));
        return false;
    }
    myName = name;
    return true;
}

void KpCPRContainer::tellFolderNotMade()
{
    const QString folder = QDir::toNativeSeparators(containerFolder());
    KpMessageBox::msgBox(
        QMessageBox::Critical,
        tr2("The product cannot be made.", "@Das Produkt kann nicht angelegt werden."),
        KpPLUGIN::KpMessageText::fill(
            tr2("<qt>The product needs a folder of its own in the folder %1, and it could not be "
                "made there: the program cannot write to that folder (it may be write-protected), "
                "or there is not enough free disc space on its drive. Please make sure that the "
                "program can write to its data folder and that there is free disc space, then "
                "make the product again.</qt>",
                "@<qt>Das Produkt braucht einen eigenen Ordner im Ordner %1, und dieser konnte "
                "dort nicht angelegt werden: Das Programm kann in diesen Ordner nicht schreiben "
                "(er ist vielleicht schreibgeschützt), oder auf seinem Laufwerk ist nicht genug "
                "Speicherplatz frei. Bitte sorgen Sie dafür, dass das Programm in seinen "
                "Datenordner schreiben kann und dass Speicherplatz frei ist, und legen Sie das "
                "Produkt dann erneut an.</qt>"),
            folder),
        QMessageBox::Ok, QMessageBox::Ok);
}

KpCPRContainer::KpCPRContainer()
{
    // The warning is written only once the folder exists: otherwise path() is empty, and QDir
    // takes an empty path for the current directory.
    if (createFreshFolder())
        writeIncompleteWarning(path());
}

// Only names a folder: nothing is made on disc and nothing is checked there, so exists() has to
// tell whether the product is present. A refused name leaves myName empty.
KpCPRContainer::KpCPRContainer(const QString& name)
{
    if (!isSegmentName(name)) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::KpCPRContainer --- WARNING: '%1' "
                                               "is not a container name; refused.").arg(name);
        return;
    }
    myFolder = containerFolder();
    myName = name;
}

KpCPRContainer::KpCPRContainer(const QString& name, const QString& folder)
{
    // An empty folder is refused because QDir would turn it into the current working directory.
    if (!isSegmentName(name) || folder.isEmpty()) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::KpCPRContainer --- WARNING: '%1' "
                                               "is not a container name; refused.").arg(name);
        return;
    }
    myFolder = QDir::cleanPath(QDir(folder).absolutePath());
    myName = name;
}

// Accepts only a direct child of the container folder.
KpCPRContainer::KpCPRContainer(const QDir& dir)
{
    const QString absolute = QDir::cleanPath(dir.absolutePath());
    const QString parent = QFileInfo(absolute).absolutePath();
    const QString name = QFileInfo(absolute).fileName();
    const QString folder = containerFolder();
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // The parent may be spelled differently, for example when it is reached through a link, so the
    // canonical paths are compared as well. A parent that does not exist has an empty canonical
    // path; without the isEmpty test two such paths would count as equal.
    const bool inside = isSegmentName(name)
                        && (parent == folder
                            || (!canonicalParent.isEmpty() && canonicalParent == canonicalFolder));
    if (!inside) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::KpCPRContainer: dir parameter (%1) "
                                               "does not point to KpConfig::cprDir (%2)")
                                    .arg(absolute, folder);
        return;
    }
    // Takes the spelling of containerFolder() and not that of dir, so that path() matches the
    // paths other containers build.
    myFolder = folder;
    myName = name;
}

// A null or invalid other still yields a new folder, which stays empty and gets no warnings.txt,
// unlike the one from the default constructor.
KpCPRContainer::KpCPRContainer(KpCPRContainer* other)
{
    // A copy that did not get every file is no copy: its folder goes and the container is not
    // valid, so that no product is taken for whole with files missing.
    if (createFreshFolder() && other && other->isValid() && !copyContentFrom(other->dir()))
        remove();
}

// Destroying the object leaves its folder on disc. Code that gives up a product has to call
// remove() first, as loadZIP does.
KpCPRContainer::~KpCPRContainer() = default;

// Without a name the result is empty and not the bare container folder; otherwise an operation
// meant for one product would work on all of them.
QString KpCPRContainer::path() const
{
    if (myName.isEmpty())
        return QString();
    return myFolder + QLatin1Char('/') + myName;
}

// A container can be valid without a folder on disc, since the constructors that take a name do
// not look for one.
bool KpCPRContainer::exists() const
{
    return isValid() && QFileInfo(path()).isDir();
}

// ---- folder operations ----------------------------------------------------------------------

bool KpCPRContainer::rename(const QString& newName)
{
    if (!isValid())
        return false;
    if (!isSegmentName(newName)) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::rename --- WARNING: '%1' is not "
                                               "a container name; refused.").arg(newName);
        return false;
    }
    // Has to come before the test for a taken target, which would find the product's own folder
    // and refuse.
    if (newName == myName)
        return true;
    QDir folder(myFolder);
    const QString target = folder.absoluteFilePath(newName);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    // Both ends are checked, so neither the folder moved nor its new place may lie outside
    // myFolder.
    if (!insideFolder(myFolder, path()) || !insideFolder(myFolder, target))
        return false;
    if (!folder.rename(myName, newName)) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::rename --- WARNING: could not "
                                               "rename %1 to %2").arg(myName, newName);
        return false;
    }
    // Changed only after the folder has moved, so that a failed rename leaves the object pointing
    // at the folder that is still there.
    myName = newName;
    return true;
}

void KpCPRContainer::remove()
{
    if (!myName.isEmpty())
        removeFromFolder(myFolder, myName);
    // From here on the object names no folder, and a second remove() does nothing.
    myName.clear();
}

// Works in the current container folder, whereas remove() uses the folder the object was made for.
void KpCPRContainer::removeFile(const QString& name)
{
    removeFromFolder(containerFolder(), name);
}

void KpCPRContainer::removeFromFolder(const QString& folder, const QString& name)
{
    // Two gates stand before the recursive deletion. The name must be a single segment, so "" or
    // ".." cannot select the container folder or its parent; insideFolder then also checks where
    // the path really leads.
    if (!isSegmentName(name)) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::removeFile --- WARNING: '%1' is "
                                               "not a container name; nothing removed.").arg(name);
        return;
    }
    const QString target = folder + QLatin1Char('/') + name;
    if (!insideFolder(folder, target)) {
        qWarning().noquote() << QStringLiteral("KpCPRContainer::removeFile --- WARNING: '%1' lies "
                                               "outside the container folder; nothing removed.")
                                    .arg(target);
        return;
    }
    KpPlatformIndependent::removeDir(target);
}

// ---- side files ---------------------------------------------------------------------------------

QString KpCPRContainer::readLineFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray line = file.readLine();
    // readLine keeps the line end, so "123\r\n" has to lose two bytes to give "123". A file that
    // cannot be opened gives an empty text as well.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString KpCPRContainer::productID() const
{
    if (!isValid())
        return QString();
    return readLineFromFile(path() + QStringLiteral("/productid.txt"));
}

QString KpCPRContainer::copyFile() const
{
    if (!isValid())
        return QString();
    return readLineFromFile(path() + QStringLiteral("/copyfile.txt"));
}

// Stores the path of a saved copy, which copyFile() reads back as the first line of the same file.
void KpCPRContainer::writeCopyFile(const QString& filePath)
{
    if (!isValid())
        return;
    KpPLUGIN::writeWholeFile(path() + QStringLiteral("/copyfile.txt"), filePath.toUtf8());
}

// Judges warnings_incomplete.txt alone, and both an absent and an empty file count as complete.
// warnings.txt, which a new container gets, matters only to hasWarnings().
bool KpCPRContainer::isComplete() const
{
    if (!isValid())
        return false;
    const QFileInfo info(path() + QStringLiteral("/warnings_incomplete.txt"));
    return !info.exists() || info.size() == 0;
}

bool KpCPRContainer::hasWarnings() const
{
    if (!isValid())
        return false;
    const QFileInfo info(path() + QStringLiteral("/warnings.txt"));
    return info.exists() && info.size() != 0;
}

// Returns null when there is no valid container, no thumbnail.jpg or no loader for "jpg", so
// callers must test the result before using it.
QImage* KpCPRContainer::thumbnail() const
{
    if (!isValid())
        return nullptr;
    const QString file = path() + QStringLiteral("/thumbnail.jpg");
    if (!QFileInfo::exists(file))
        return nullptr;
    KpImageLoader* loader = KpImageLoader::loader(QStringLiteral("jpg"));
    if (!loader)
        return nullptr;
    return loader->load(file, nullptr, nullptr);
}

// ---- sizes -------------------------------------------------------------------------------------

float KpCPRContainer::guessSize(QDir folder)
{
    // Adds up the file sizes over all levels. A float holds about seven digits, enough for a size
    // shown in megabytes but not for an exact byte count. Hidden entries are not listed and so not
    // counted.
    float size = 0;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            // Linked folders are not entered: a link back to a folder further up would make the
            // recursion endless.
            if (!info.isSymLink())
                size += guessSize(QDir(info.absoluteFilePath()));
        } else {
            size += float(info.size());
        }
    }
    return size;
}

float KpCPRContainer::guessSize() const
{
    if (!isValid())
        return 0;
    return guessSize(dir());
}

QString KpCPRContainer::sizeInMBytes() const
{
    // Counts in units of 1,000,000 bytes and cuts off the fraction: 2,900,000 bytes give "2 MB",
    // and anything below 1,000,000 gives an empty text.
    const int n = int(guessSize() / 1000000.0f);
    if (n < 1)
        return QString();
    return tr2("%1 MB", "@%1 MB").arg(n);
}

QFileInfoList KpCPRContainer::fileInfoListRecursive(QDir folder)
{
    // The files of a folder come before those of its subfolders, with no sorting within a folder.
    // Links to folders are left out, which keeps the recursion finite; hidden files are not
    // listed, so save does not pack them.
    QFileInfoList list = folder.entryInfoList(QDir::Files, QDir::NoSort);
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& sub : folders)
        list += fileInfoListRecursive(QDir(sub.absoluteFilePath()));
    return list;
}

// ---- dialogs -------------------------------------------------------------------------------------

QProgressDialog* KpCPRContainer::showProgressBar(const QString& label)
{
    // The range 0 to 0 shows a busy bar until save or load sets a maximum. The caller owns the
    // dialog and ends it by deleting it.
    QProgressDialog* dialog = new QProgressDialog(label, tr2("Cancel", "@Abbrechen"), 0, 0,
                                                  QApplication::activeWindow());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(300);
    // Without these two the dialog would reset and hide itself on reaching its maximum, while the
    // caller is still working.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    processEvents();
    dialog->repaint();
    return dialog;
}

QString KpCPRContainer::lastError()
{
    return lastErrorText();
}

void KpCPRContainer::setFileNameQuery(FileNameQuery query)
{
    fileNameQuery() = std::move(query);
}

// ---- copies ----------------------------------------------------------------------------------------

bool KpCPRContainer::copyContentTo(const QDir& target)
{
    if (!isValid())
        return false;
    QDir destination(target);
    // mkdir makes only the last segment of the path, so the parent of the target has to exist
    // already.
    if (!destination.exists())
        QDir(QFileInfo(destination.absolutePath()).absolutePath())
            .mkdir(QFileInfo(destination.absolutePath()).fileName());
    std::unique_ptr<QProgressDialog> progress(
        showProgressBar(tr2("Copying product...", "@Produkt kopieren...")));
    return KpPlatformIndependent::copyDirRecursive(dir(), destination, nullptr, nullptr);
}

bool KpCPRContainer::copyContentFrom(const QDir& source)
{
    if (!isValid())
        return false;
    // A container made from a name may have no folder yet, so it is made before the copy starts.
    QDir(myFolder).mkpath(myName);
    std::unique_ptr<QProgressDialog> progress(
        showProgressBar(tr2("Copying product...", "@Produkt kopieren...")));
    return KpPlatformIndependent::copyDirRecursive(source, dir(), nullptr, nullptr);
}

// ---- archive -----------------------------------------------------------------------------------------

bool KpCPRContainer::save(const QString& fileName)
{
    // The archive starts with three numbers: magic, 1 and the count of files. Each file follows as
    // its index, the length of its path, the path in UTF-8 with a closing zero byte, its size and
    // its bytes. load reads exactly this order, so a change here needs the same change there.
    lastErrorText().clear();
    if (!isValid()) {
        lastErrorText() = tr2("Error while opening the file.", "@Fehler beim öffnen einer Datei.");
        return false;
    }
    std::unique_ptr<QProgressDialog> progress(
        showProgressBar(tr2("Save product...", "@Produkt speichern...")));

    const QString root = QDir(path()).absolutePath();
    const QFileInfoList entries = fileInfoListRecursive(QDir(root));
    // The count goes into the header before any file is packed, so the list is taken once and the
    // loop must write precisely these entries.
    const int count = int(entries.size());
    processEvents();

    // Carries the state of the whole run: while it is empty the work goes on, and the first text
    // set stops the loop and decides between commit and cancel.
    QString error;
    // Written whole or not at all: a full disc keeps an earlier archive of that name.
    KpPLUGIN::WholeFileWriter target(fileName);
    if (!target.open()) {
        error = tr2("File can't be opened for writing.",
                    "@Zieldatei konnte nicht zum Schreiben geöffnet werden.");
    } else {
        bool ok = writeInt(target, qint32(magic)) && writeInt(target, 1) && writeInt(target, count);
        if (!ok)
            error = tr2("Error while writing file.", "@Fehler beim Schreiben der Datei.");
        progress->setMaximum(count);
        QByteArray buffer(int(bufferSize), Qt::Uninitialized);
        for (int i = 0; i < count && error.isEmpty(); ++i) {
            // For a window-modal dialog setValue also processes events, which is how a click on
            // Cancel reaches the wasCanceled test below.
            progress->setValue(i);
            const QFileInfo& info = entries.at(i);
            // Skips the root and the slash after it: with the root /d/cpr/00000001.cpr, the file
            // /d/cpr/00000001.cpr/img/a.jpg is stored as img/a.jpg.
            const QString relative = info.absoluteFilePath().mid(root.size() + 1);
            const QByteArray pathBytes = relative.toUtf8();
            QFile file(info.absoluteFilePath());
            const qint64 size = info.size();
            // A larger size would turn negative in the 32-bit size field, and load refuses
            // negative sizes.
            if (size > largestFileSize) {
                error = tr2("The file is too large for a saved product (2 GB or more).",
                            "@Die Datei ist zu groß für ein gespeichertes Produkt (2 GB oder mehr).");
                break;
            }
            // The stored length includes the closing zero byte: "a.txt" is written with length 6.
            // Together with its three numbers, a file of 10 bytes under that path takes 4 + 4 + 6
            // + 4 + 10 = 28 bytes.
            if (!writeInt(target, i) || !writeInt(target, qint32(pathBytes.size() + 1))
                || !target.write(pathBytes) || !target.write("\0", 1)
                || !writeInt(target, qint32(size))) {
                error = tr2("Error while writing file.", "@Fehler beim Schreiben der Datei.");
                break;
            }
            if (!file.open(QIODevice::ReadOnly)) {
                error = tr2("Error while opening the file.", "@Fehler beim öffnen einer Datei.");
                break;
            }
            qint64 copied = 0;
            for (;;) {
                const qint64 got = file.read(buffer.data(), bufferSize);
                // Only the last piece may be shorter than the buffer. A file of 120,000 bytes
                // comes as 50,000, 50,000 and 20,000; an empty file gives 0 at its end, which is
                // no error.
                if (got < 0 || (got < bufferSize && !file.atEnd())) {
                    error = tr2("Error while reading file.", "@Fehler beim Lesen einer Datei.");
                    break;
                }
                if (!target.write(buffer.constData(), got)) {
                    error = tr2("Error while writing file.", "@Fehler beim Schreiben der Datei.");
                    break;
                }
                copied += got;
                if (got == 0 || copied >= size)
                    break;
            }
            file.close();
            // The size field was written first: a file that changed meanwhile breaks the
            // archive.
            if (error.isEmpty() && copied != size)
                error = tr2("Error while reading file.", "@Fehler beim Lesen einer Datei.");
            if (error.isEmpty() && progress->wasCanceled())
                error = tr2("Canceled by user.", "@Abbruch durch den Benutzer.");
        }
        // commit is tried only when every file went in; after an earlier error cancel drops what
        // was written.
        if (error.isEmpty() && !target.commit())
            error = tr2("Error while writing file.", "@Fehler beim Schreiben der Datei.");
        else if (!error.isEmpty())
            target.cancel();
    }
    processEvents();
    // Deletes the progress dialog before the message box opens, so the two are not on screen
    // together.
    progress.reset();

    if (error.isEmpty())
        return true;
    lastErrorText() = error;
    KpMessageBox::msgBox(
        QMessageBox::Critical, tr2("Saving failed.", "@Speichern fehlgeschlagen."),
        KpPLUGIN::KpMessageText::fill(
            tr2("Error while saving the file: %1 Please make sure that you are allowed towrite in "
                "the directory and that there is enough memory available: approx. %2",
                "@Beim Speichern trat ein Fehler auf: %1 Stellen sie sicher, dass das Zielverzeichnis "
                "beschreibbar und genügend Speicherplatz vorhanden ist: ca. %2"),
            error, sizeInMBytes()),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// Returns false without a message when the user closes the file dialog or declines to replace a
// file; a failed save has already shown its own message.
bool KpCPRContainer::saveAs(bool record)
{
    if (!isValid())
        return false;
    QString name = askFileName(true, tr2("Save as *.cpr-file ", "@Speichern als *.cpr-Datei "),
                               QDir::homePath(),
                               tr2("Complex product (*.cpr)", "@Complex Product (*.cpr)"));
    if (name.isEmpty())
        return false;
    // Done before the test for an existing file, so that the question concerns the name really
    // written: "book" is checked as "book.cpr".
    if (!isCPR(name))
        name += QStringLiteral(".cpr");
    const QFileInfo info(name);
    if (info.exists()) {
        const int answer = KpMessageBox::msgBox(
            QMessageBox::Question, tr2("Save product.", "@Produkt speichern."),
            KpPLUGIN::KpMessageText::fill(
                tr2("The file \"%1\" already exists. Do you want to replace it?",
                    "@Die Datei \"%1\" existiert bereits. Möchten Sie diese ersetzen?"),
                info.fileName()),
            QMessageBox::Save | QMessageBox::Abort, QMessageBox::Abort);
        if (answer != QMessageBox::Save)
            return false;
    }
    // Made absolute so that the path kept by writeCopyFile does not depend on the working
    // directory of a later run.
    const QString absolute = info.absoluteFilePath();
    const bool saved = save(absolute);
    if (saved && record) {
        KpMessageBox::msgBox(
            QMessageBox::Information, tr2("Copy saved.", "@Kopie erstellt."),
            tr2("A copy was saved. You are still working with the item in the shopping cart.",
                "@Es wurde eine Kopie gesichert. Sie arbeiten weiterhin auf dem Produkt im "
                "Warenkorb."),
            QMessageBox::Ok, QMessageBox::Ok);
        // Written after save has packed the folder, so this new note is not in the archive it
        // names.
        writeCopyFile(absolute);
    }
    return saved;
}

// Upper and lower case are equal here, since the name comes from the user: "book.CPR" passes,
// although isContainerName would refuse such an ending.
bool KpCPRContainer::isCPR(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".cpr"), Qt::CaseInsensitive);
}

KpCPRContainer* KpCPRContainer::load(bool& cancelled)
{
    const QString name = askFileName(false, tr2("Saved product", "@Gespeichertes Produkt"),
                                     QDir::homePath(),
                                     tr2("Saved product (*.cpr)", "@Gespeichertes Produkt (*.cpr)"));
    return load(cancelled, name);
}

// cancelled becomes true only for an empty file name, as a closed file dialog gives it. Cancel in
// the progress dialog counts as an error and returns null with cancelled false. A container
// returned belongs to the caller.
KpCPRContainer* KpCPRContainer::load(bool& cancelled, const QString& fileName)
{
    lastErrorText().clear();
    cancelled = true;
    if (fileName.isEmpty())
        return nullptr;
    cancelled = false;
    if (!isCPR(fileName)) {
        lastErrorText() = tr2("This file is not a saved product.",
                              "@Bei dieser Datei handelt es sich nicht um ein vorher "
                              "abgespeichertes Produkt.");
        KpMessageBox::msgBox(QMessageBox::Information, tr2("No product.", "@Kein Produkt."),
                             lastErrorText(), QMessageBox::Ok, QMessageBox::Ok);
        return nullptr;
    }

    std::unique_ptr<QProgressDialog> progress(
        showProgressBar(tr2("Loading product...", "@Produkt laden...")));

    // The archive is read into a hidden folder of its own, which becomes a working folder
    // only when everything was read; a damaged or hostile archive leaves nothing behind.
    const QString folder = containerFolder();
    // QTemporaryDir does not make parent folders, so the container folder has to exist first. With
    // the work folder inside it, the finished product needs only a rename within one folder.
    QDir().mkpath(folder);
    QTemporaryDir work(folder + QStringLiteral("/.load-XXXXXX"));
    QString error;
    bool olderForm = false;
    QFile file(fileName);
    if (!work.isValid()) {
        error = tr2("Error creating the file.", "@Fehler beim Anlegen einer Datei.");
    } else if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "ERROR-CODE: " << int(file.error());
        error = tr2("Can't open file.", "@Datei konnte nicht geöffnet werden.");
    } else if (!KpZIP::hasRoomFor(folder, file.size())) {
        // The product unpacks to at most the archive's size.
        error = tr2("There is not enough free disk space to load the product.",
                    "@Es ist nicht genügend freier Speicherplatz vorhanden, um das Produkt zu laden.");
    } else {
        // Written before unpacking, so that a warnings.txt in the archive replaces it; without one
        // the loaded product keeps the warning.
        writeIncompleteWarning(work.path());
        processEvents();
        const QString root = QDir::cleanPath(work.path());
        qint32 first = 0;
        // A file too short for four bytes or with another beginning is not an error yet: loadZIP
        // gets it once the progress dialog has gone.
        if (!readInt(file, first) || quint32(first) != magic) {
            olderForm = true;
        } else {
            const QString damaged = tr2("Can't read file.", "@Fehler beim Lesen der Datei.");
            qint32 version = 0;
            qint32 count = 0;
            // An entry takes at least 14 bytes, three numbers and a path field of two, so 13 per
            // entry never refuses a valid count. With 1,000 bytes left, 76 entries pass (988) and
            // 77 do not (1,001). The product is formed in 64 bits, as a large count would overflow
            // 32.
            if (!readInt(file, version) || !readInt(file, count) || count < 0
                || qint64(count) * 13 > file.size() - file.pos())
                error = damaged;
            else
                progress->setMaximum(count);
            QByteArray buffer(int(bufferSize), Qt::Uninitialized);
            for (qint32 i = 0; error.isEmpty() && i < count; ++i) {
                progress->setValue(i);
                // Read only to move past it; the position in the archive decides the order.
                qint32 index = 0;
                qint32 length = 0;
                // The length includes the closing zero byte, so 2 stands for a path of one
                // character. The upper limits are checked before the read, which keeps a damaged
                // number from asking for a huge block.
                if (!readInt(file, index) || !readInt(file, length) || length < 2
                    || length > largestPathField || length > file.size() - file.pos()) {
                    error = damaged;
                    break;
                }
                QByteArray pathBytes = file.read(length);
                if (pathBytes.size() != length || !pathBytes.endsWith('\0')) {
                    error = damaged;
                    break;
                }
                pathBytes.chop(1);
                const QString relative = QString::fromUtf8(pathBytes);
                const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + relative);
                // A zero byte inside the path could make the system see a shorter name than the
                // one checked here. The path must also still lie below the root after cleaning.
                if (pathBytes.contains('\0') || !isSafeRelativePath(relative)
                    || !cleaned.startsWith(root + QLatin1Char('/'))) {
                    qWarning().noquote() << QStringLiteral("KpCPRContainer::load --- WARNING: "
                                                           "entry '%1' of %2 leads out of the "
                                                           "working folder; archive refused.")
                                                .arg(relative, fileName);
                    error = damaged;
                    break;
                }
                // A file directly in the root has no slash and needs no folder; for img/a.jpg the
                // folder img is made first.
                const int slash = int(relative.lastIndexOf(QLatin1Char('/')));
                if (slash > 0 && !QDir(root).mkpath(relative.left(slash))) {
                    error = tr2("Error creating the file.", "@Fehler beim Anlegen einer Datei.");
                    break;
                }
                // An ordinary file of that name may be there, as warnings.txt is, and gets
                // replaced; a folder or a link refuses the archive.
                const QFileInfo existing(cleaned);
                if (existing.isDir() || existing.isSymLink()) {
                    error = damaged;
                    break;
                }
                // Each file is written whole or not at all: one the disc did not take whole (a
                // full disc) fails the load, not a cut file in a product taken for loaded.
                KpPLUGIN::WholeFileWriter out(cleaned);
                if (!out.open()) {
                    error = tr2("Error creating the file.", "@Fehler beim Anlegen einer Datei.");
                    break;
                }
                qint32 size = 0;
                if (!readInt(file, size) || size < 0 || size > file.size() - file.pos()) {
                    error = damaged;
                    break;
                }
                qint64 left = size;
                while (left > 0) {
                    // Never asks for more than the rest of this file, because the next entry
                    // follows directly: 60,000 bytes are read as 50,000 and 10,000.
                    const qint64 got = file.read(buffer.data(), qMin(left, bufferSize));
                    if (got <= 0) {
                        error = damaged;
                        // Leaves only the inner loop; the error text then keeps commit from
                        // running and ends the outer loop.
                        break;
                    }
                    if (!out.write(buffer.constData(), got)) {
                        error = tr2("Error writing the file.", "@Fehler beim Schreiben einer Datei.");
                        break;
                    }
                    left -= got;
                }
                if (error.isEmpty() && !out.commit())
                    error = tr2("Error writing the file.", "@Fehler beim Schreiben einer Datei.");
                // Asked once per file, so a click on Cancel takes effect when the current file is
                // finished.
                if (error.isEmpty() && progress->wasCanceled())
                    error = tr2("Canceled by user.", "@Abbruch durch den Benutzer.");
            }
        }
        file.close();
    }
    processEvents();
    progress.reset();

    // The archive was closed above, so loadZIP can open it afresh; the unused work folder goes
    // when this method returns.
    if (olderForm && error.isEmpty())
        return loadZIP(fileName);

    if (error.isEmpty()) {
        const QString name = findFreeFile();
        if (QDir(folder).rename(QFileInfo(work.path()).fileName(), name)) {
            // The folder now lives under its product name, so the automatic removal, which goes by
            // the old path, is switched off. On every other way out it stays on and clears the
            // work folder.
            work.setAutoRemove(false);
            // This constructor only takes the name, so the files just moved there stay as they
            // are.
            return new KpCPRContainer(name);
        }
        error = tr2("Error creating the file.", "@Fehler beim Anlegen einer Datei.");
    }
    lastErrorText() = error;
    KpMessageBox::msgBox(QMessageBox::Critical, tr2("Loading failed.", "@Laden fehlgeschlagen."),
                         error, QMessageBox::Ok, QMessageBox::Ok);
    return nullptr;
}

KpCPRContainer* KpCPRContainer::loadZIP(const QString& fileName)
{
    // The default constructor makes the folder and puts warnings.txt into it before anything is
    // unpacked.
    std::unique_ptr<KpCPRContainer> container(new KpCPRContainer());
    if (!container->isValid())
        return nullptr;
    if (!KpZIP::unzip(fileName, container->path(), false)) {
        // unique_ptr deletes only the object, and the destructor leaves the folder alone, so a
        // partly unpacked product has to be removed here.
        container->remove();
        // An archive refused for its size is told as such; one that cannot be read is left to
        // the callers.
        const QString refusal = KpZIP::lastSizeRefusal();
        if (!refusal.isEmpty()) {
            lastErrorText() = refusal;
            KpMessageBox::msgBox(QMessageBox::Critical, tr2("Loading failed.", "@Laden fehlgeschlagen."),
                                 KpPLUGIN::KpMessageText::plain(refusal), QMessageBox::Ok,
                                 QMessageBox::Ok);
        }
        return nullptr;
    }
    // Hands the container to the caller, who has to delete it; its folder stays on disc.
    return container.release();
}
