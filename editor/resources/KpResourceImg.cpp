/*
 * Manages a picture kept as a folder with its original, a reduced preview.jpg, a thumb.jpg and
 * img_info.xml. Creation copies or encodes the original into a fresh folder, then init() derives
 * the preview from it and the thumbnail from the preview; the getters make missing ones on demand.
 * A folder with reference.xml stands for another, and the picture getters pass the call on to that
 * one. Pixmaps stay cached until they are unloaded. Notes about the picture are changed in
 * myImgInfo, loaded at construction, and reach the disc only through saveImgInfo().
 */
#include "KpResourceImg.h"
#include "KpWholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtMath>
#include <QtGui/QPainter>

#include <cmath>

#include "KpAveragedPixmap.h"
#include "KpDownloadCheck.h"
#include "KpExif.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpWholeFile.h"
#include "KpXmlText.h"

namespace fun_040904 {

namespace {

const char* const kImgInfo = "img_info.xml";

const KpEditorTexts tr2("KpResourceImg");

// Hands out one shared slot that setFileCopier() fills; while it is empty, copyFile() uses the
// standard whole-file copy. As a local static it is built on the first call and does not depend on
// the order in which globals are set up.
KpResourceImg::FileCopier& fileCopier()
{
    static KpResourceImg::FileCopier copier;
    return copier;
}

// Only the standard copy can set noRoom. When a copier that was set fails, noRoom stays false and
// createNewImg() shows the general message instead of the one about a full disc.
bool copyFile(const QString& from, const QString& to, bool* noRoom)
{
    *noRoom = false;
    return fileCopier() ? fileCopier()(from, to) : KpPLUGIN::copyWholeFile(from, to, noRoom);
}

// JPEG keeps no transparency: transparent parts are laid over white (as the order copies
// print them), not left to the writer, which makes them black.
QImage overWhite(const QImage& picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A QImage that could not get its memory is null; it is returned as it is, because there is
    // nothing to paint on.
    if (flat.isNull())
        return flat;
    // A new QImage holds arbitrary pixels, so it must be filled before the picture is blended over
    // it.
    flat.fill(Qt::white);
    // A new image starts with a default resolution; without these two lines the JPEG would lose
    // the one of the picture.
    flat.setDotsPerMeterX(picture.dotsPerMeterX());
    flat.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter painter(&flat);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

// The JPEGs of this class are written through here, which is what gives original, preview and
// thumbnail the same white ground.
bool saveJpeg(const QImage& picture, const QString& path, int quality)
{
    return KpPLUGIN::writeWholeImage(path, overWhite(picture), "JPEG", quality);
}

void criticalBox(const KpPLUGIN::KpMessageText& informative)
{
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Critical,
                                   tr2("Critcal error.", "@Kritischer Fehler."), informative,
                                   QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

// ---- construction --------------------------------------------------------------------------

KpResourceImg::KpResourceImg(const QDir& dir) : KpResource(dir)
{
    // This also creates a missing img_info.xml, so merely constructing an object on an existing
    // folder can write to the disc.
    loadImgInfo();
}

// A size given here spares a decoding later: sizeOriginal() opens a picture only while the width
// or height is not positive.
KpResourceImg::KpResourceImg(const QString& path, const QSizeF& sizeOriginal)
    : KpResource(path), mySizeOriginal(sizeOriginal)
{
    loadImgInfo();
}

// Makes a copy in a new folder beside the other's. The object first stands on the other's folder
// and moves to its own with setPath(); when no folder can be made it keeps the other's path and
// returns early.
KpResourceImg::KpResourceImg(KpResourceImg* other) : KpResource(QDir(*other))
{
    mySizeOriginal = other->sizeOriginal();
    QDir parent(absolutePath());
    parent.cdUp();
    bool made = false;
    const QDir folder = createNewRecoureDir(parent, true, &made);
    if (!made)
        return;
    // From here on filePath() names the new folder. The target of the copy below depends on it,
    // while the source is still asked from the other object.
    setPath(folder.absolutePath());
    // The original is copied as it is: a re-encoding would lose quality, transparency and the
    // format with every copy.
    const QStringList originals = other->originalFiles(false);
    if (!originals.isEmpty()) {
        const QFileInfo source(other->absoluteFilePath(originals.first()));
        const QString target = filePath(QStringLiteral("original.") + source.suffix());
        if (QFile::copy(source.absoluteFilePath(), target)) {
            if (QImage* picture = loadImageThroughHost(target)) {
                mySizeOriginal = picture->size();
                init(*picture, true);
                delete picture;
            }
        } else {
            qWarning().noquote() << "KpResourceImg::KpResourceImg --- WARNING: could not copy"
                                 << source.absoluteFilePath();
        }
    }
    inheritImgInfoFrom(other);
}

KpResourceImg::~KpResourceImg()
{
    delete myPreview;
    delete myOriginal;
    delete myHasOriginal;
    // Two levels are tested: the outer pointer is set once a reference was looked for, the inner
    // one only if there is one.
    if (myReference && *myReference) {
        (*myReference)->unloadPreview();
        (*myReference)->unloadOriginal();
    }
}

// Encodes a picture from memory into a new folder as original.jpg. The result is null for a null
// picture, and after a message box when the folder or the file could not be made; otherwise the
// caller owns it.
KpResourceImg* KpResourceImg::createNewImg(const QImage& picture, const QDir& folder)
{
    if (picture.isNull())
        return nullptr;
    bool made = false;
    const QDir dir = createNewRecoureDir(folder, true, &made);
    auto* resource = made ? new KpResourceImg(dir) : nullptr;
    const QString file = resource ? resource->filePath(QStringLiteral("original.jpg")) : QString();
    if (!resource || !saveJpeg(picture, file, 90)) {
        if (resource) {
            QFile::remove(file);
            qWarning().noquote() << "KpResourceImg::createNewImg --- Could not create "
                                 << resource->absolutePath() << ".  Removing it.";
            // The constructor has already put img_info.xml into the folder, so removing the JPEG
            // alone would leave a folder without a picture.
            resource->removeRecursively();
            delete resource;
        }
        criticalBox(tr2("The product could not be saved. Perhaps there's not enough disc space. "
                        "We have to terminate the application.",
                        "@Das editierte Bild konnte nicht gespeichert werden. Dieses Bild wird "
                        "deshalb nicht in Ihr Produkt übernommen. Möglicherweise ist in Ihrem "
                        "Datenverzeichnis nicht genug Speicherplatz frei."));
        return nullptr;
    }
    resource->mySizeOriginal = picture.size();
    resource->init(picture, true);
    return resource;
}

// Copies the file byte for byte and keeps its suffix, so photo.png becomes original.png. It is
// decoded before a folder is made, so a file that is no picture leaves nothing behind. In that
// case copyFailed is not written, so the caller has to set it before the call; after a successful
// decoding it tells whether the copy failed. The caller owns the result.
KpResourceImg* KpResourceImg::createNewImg(const QString& file, const QDir& folder,
                                           bool* copyFailed)
{
    QImage* picture = loadImageThroughHost(file);
    if (!picture)
        return nullptr;
    bool made = false;
    const QDir dir = createNewRecoureDir(folder, true, &made);
    auto* resource = made ? new KpResourceImg(dir) : nullptr;
    QString target;
    bool ok = false;
    bool noRoom = false;
    if (resource) {
        resource->mySizeOriginal = picture->size();
        const QFileInfo source(file);
        target = resource->filePath(QStringLiteral("original.") + source.suffix());
        // The sizes are compared as well, so a copy cut short counts as failed even if the copier
        // reported success: 4000000 bytes of a 5000000 byte source are refused.
        ok = copyFile(file, target, &noRoom) && QFileInfo(target).size() == source.size();
    }
    if (copyFailed)
        *copyFailed = !ok;
    // What was begun is removed before a message box opens, so no half-made folder is around while
    // the user reads it. The branch for a full disc returns by itself, which keeps the general
    // message from following.
    if (!ok) {
        if (resource) {
            QFile::remove(target);
            qWarning().noquote() << "KpResourceImg::createNewImg --- Could not create "
                                 << resource->absolutePath() << ".  Removing it.";
            resource->removeRecursively();
            delete resource;
        }
        delete picture;
        if (noRoom) {
            // The disc is full: said plainly, with what became of the pictures and what to do.
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Critical,
                tr2("No free disc space available.", "@Kein freier Speicherplatz vorhanden."),
                KpPLUGIN::KpMessageText::fill(
                    tr2("<qt>The picture<br><b>%1</b><br>could not be copied into your product, "
                        "because there is no free disc space left in the program's data "
                        "folder.<br><br>This picture and the ones after it were not placed; the "
                        "pictures placed before stay in the product.<br><br>Please free some "
                        "disc space on that drive (for example by deleting files you no longer "
                        "need and emptying the waste basket), then add the pictures that were "
                        "left out again.</qt>",
                        "@<qt>Das Bild<br><b>%1</b><br>konnte nicht in Ihr Produkt kopiert "
                        "werden, weil im Datenordner des Programms kein Speicherplatz mehr frei "
                        "ist.<br><br>Dieses Bild und die folgenden wurden nicht eingesetzt; die "
                        "zuvor eingesetzten Bilder bleiben im Produkt.<br><br>Bitte schaffen Sie "
                        "auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr benötigte "
                        "Dateien löschen und den Papierkorb leeren), und fügen Sie die "
                        "ausgelassenen Bilder danach erneut hinzu.</qt>"),
                    QDir::toNativeSeparators(file)),
                QMessageBox::Ok, QMessageBox::Ok);
            return nullptr;
        }
        criticalBox(KpPLUGIN::KpMessageText::fill(
            tr2("The file %1 could not be copied. This picture will not get included "
                "into your product. Perhaps there's not enough free disc space.",
                "@Die Datei %1 konnte nicht kopiert werden. Dieses Bild wird deshalb "
                "nicht in Ihr Produkt übernommen. Möglicherweise ist in Ihrem "
                "Datenverzeichnis nicht genug Speicherplatz frei."),
            file));
        return nullptr;
    }
    // These steps need the copied file in place: the Exif data is read from the original in this
    // folder, and the size and hash are taken from the copy. init() comes last and uses the
    // picture decoded above, which spares a second decoding.
    resource->importExifToImgInfo();
    resource->setOriginAbsolutePath(QFileInfo(file).absoluteFilePath());
    resource->recordOriginalCopy(target);
    resource->init(*picture, true);
    delete picture;
    return resource;
}

// Replaces the copy step for later createNewImg() calls of all objects, as the slot is shared. An
// empty copier brings back the standard copy.
void KpResourceImg::setFileCopier(FileCopier copier)
{
    fileCopier() = std::move(copier);
}

// ---- budgets ---------------------------------------------------------------------------------

int KpResourceImg::pixelHintPreview()
{
    return KpPluginConfig::instance()->pixelHintImagePreview();
}

int KpResourceImg::pixelHintThumb()
{
    return KpPluginConfig::instance()->pixelHintImageThumb();
}

// The budget is a number of pixels, not a side length, and both sides shrink by the same factor. A
// picture within the budget, or a null one with its area of 0, comes back unchanged.
QImage KpResourceImg::reduceToBudget(const QImage& picture, int budget)
{
    // The product is formed in double, because width times height of a large picture can exceed an
    // int.
    const double area = double(picture.width()) * double(picture.height());
    if (area <= budget)
        return picture;
    // The area shrinks with the square of the factor, hence the root. For 4000 x 3000 pixels and a
    // budget of 750000 the ratio is 0.0625 and f is 0.25, which gives 1000 x 750. The minimum of 1
    // below keeps a very thin strip from vanishing, and such a strip may then stay above the
    // budget.
    const double f = std::sqrt(double(budget) / area);
    // Averaged, as every picture shown smaller is: picking single pixels makes fine patterns
    // (a one-pixel checkerboard, a dithered picture) into coarse ones that are not there, and
    // the toolkit's smooth scaling does so in some formats and below a factor of two.
    return KpPLUGIN::KpAveragedPixmap::reducedImage(
        picture, QSize(qMax(1, int(f * picture.width())), qMax(1, int(f * picture.height()))));
}

// Turns an Exif orientation into degrees: " 6 " gives 90 and "3" gives 180. Text that is no
// number, and numbers outside 3 to 8, give 0. Only the turn is reported; the mirroring that 2, 4,
// 5 and 7 also stand for is not part of the result.
int KpResourceImg::rotationOfOrientation(const QString& orientation)
{
    bool ok = false;
    const int o = orientation.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    switch (o) {
    case 3:
    case 4:
        return 180;
    case 5:
    case 6:
        return 90;
    case 7:
    case 8:
        return 270;
    default:
        return 0;
    }
}

// ---- pictures ------------------------------------------------------------------------------------

void KpResourceImg::initReference()
{
    if (myReference)
        return;
    // Set before the checks, so that a missing, unreadable or refused reference is remembered too:
    // the outer pointer then holds an empty inner one, and the file is not looked for again during
    // the life of this object.
    myReference = std::make_unique<std::unique_ptr<KpResourceImg>>();
    QFile file(filePath(QStringLiteral("reference.xml")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    const QString text = document.documentElement().text().trimmed();
    // Only a reference inside the data root is followed; one that leads out of it is not.
    const QString path = KpProductPluginFactory::exists()
                             ? KpProductPluginFactory::instance()
                                   ->absolutePathOfMainProgramWorkingDirSubPath(text)
                             : QString();
    if (path.isEmpty()) {
        qWarning().noquote() << "KpResourceImg::initReference --- WARNING Resource "
                             << absolutePath() << "references to" << text
                             << "which lies outside the data folder; not followed.";
        return;
    }
    // A referenced folder that is gone is still the picture: it answers nothing, so the
    // picture shows as missing.
    if (!QFileInfo(path).isDir())
        qWarning().noquote() << "KpResourceImg::initReference --- WARNING Resource "
                             << absolutePath() << "references to" << path
                             << "which does not exist.";
    myReference->reset(new KpResourceImg(QDir(path)));
}

KpResourceImg* KpResourceImg::reference()
{
    initReference();
    return myReference->get();
}

// Lists the originals of this folder alone, without following a reference. They are sorted by name
// and callers take the first, so original.jpg is used before original.png. With the fallback a
// folder without an original answers with its preview.jpg.
QStringList KpResourceImg::originalFiles(bool previewFallback) const
{
    QStringList found = entryList({QStringLiteral("original.*")}, QDir::Files, QDir::Name);
    if (found.isEmpty() && previewFallback)
        found = entryList({QStringLiteral("original.*"), QStringLiteral("preview.jpg")},
                          QDir::Files, QDir::Name);
    return found;
}

// With own set, only this folder is asked; otherwise a referenced picture answers in its place.
bool KpResourceImg::hasOriginal(bool own)
{
    if (!own) {
        if (KpResourceImg* r = reference())
            return r->hasOriginal(false);
    }
    // The answer is kept for the life of the object, so an original that is added or removed later
    // is not noticed by it.
    if (!myHasOriginal)
        myHasOriginal = new bool(!originalFiles(false).isEmpty());
    return *myHasOriginal;
}

bool KpResourceImg::hasPreview(bool own)
{
    if (!own) {
        if (KpResourceImg* r = reference())
            return r->hasPreview(false);
    }
    // Looked up on each call, since init() may write the file between two calls.
    return QFileInfo::exists(filePath(QStringLiteral("preview.jpg")));
}

// Decodes the picture anew on each call, and the caller deletes the result. Null means that there
// is no file or that it could not be loaded.
QImage* KpResourceImg::originalImage(bool previewFallback)
{
    if (KpResourceImg* r = reference())
        return r->originalImage(previewFallback);
    const QStringList files = originalFiles(previewFallback);
    if (files.isEmpty())
        return nullptr;
    const QString path = absoluteFilePath(files.first());
    QImage* picture = loadImageThroughHost(path);
    if (!picture) {
        qWarning().noquote() << "KpResourceImg::originalImage() --- Not able to load " << path
                             << ". This should not happen.";
        return nullptr;
    }
    // Whatever was decoded sets the size; if the fallback was used, that is the size of the
    // preview.
    mySizeOriginal = picture->size();
    return picture;
}

QPixmap KpResourceImg::original(bool previewFallback)
{
    if (KpResourceImg* r = reference())
        return r->original(previewFallback);
    if (myOriginal)
        return *myOriginal;
    QImage* picture = originalImage(previewFallback);
    if (!picture)
        return QPixmap();
    const QPixmap result = QPixmap::fromImage(*picture);
    delete picture;
    return result;
}

// Unlike original(), which uses the cache but does not fill it, this keeps the pixmap until
// unloadOriginal(). With a reference the pixmap is kept in the referenced object. A null pixmap is
// not cached, so the next call tries again.
QPixmap KpResourceImg::loadOriginal(bool previewFallback)
{
    if (KpResourceImg* r = reference())
        return r->loadOriginal(previewFallback);
    const QPixmap result = original(previewFallback);
    if (!myOriginal && !result.isNull())
        myOriginal = new QPixmap(result);
    return result;
}

// Frees the pixmap of this object only; one that loadOriginal() left in a referenced object stays
// there.
void KpResourceImg::unloadOriginal()
{
    delete myOriginal;
    myOriginal = nullptr;
}

// Answers from the cache, else from preview.jpg, else by making the preview from the original.
// When all of these fail it logs a warning and returns a null pixmap.
QPixmap KpResourceImg::preview()
{
    if (KpResourceImg* r = reference())
        return r->preview();
    if (!myPreview) {
        if (!QFileInfo::exists(filePath(QStringLiteral("preview.jpg")))) {
            // init() writes the missing files and also fills myPreview, so the file is read below
            // only when that gave no pixmap. The preview can therefore be shown even if it could
            // not be written.
            if (QImage* picture = originalImage(false)) {
                init(*picture, true);
                delete picture;
            }
        }
        if (!myPreview) {
            if (QImage* picture = loadImageThroughHost(filePath(QStringLiteral("preview.jpg")))) {
                myPreview = new QPixmap(QPixmap::fromImage(*picture));
                delete picture;
            }
        }
    }
    if (myPreview && !myPreview->isNull())
        return *myPreview;
    qWarning().noquote() << "KpResourceImg::preview WARNING Failed to create preview. "
                         << "Recource: " << absolutePath();
    return QPixmap();
}

void KpResourceImg::unloadPreview()
{
    delete myPreview;
    myPreview = nullptr;
}

QPixmap KpResourceImg::thumb(bool quiet)
{
    if (KpResourceImg* r = reference())
        return r->thumb(quiet);
    if (!QFileInfo::exists(filePath(QStringLiteral("thumb.jpg")))) {
        // Without an original the preview serves as the source of the thumbnail.
        if (!hasOriginal(true)) {
            // preview() fills the cache as a side effect. Remembering the state before lets a pass
            // over many thumbnails run without keeping a preview for each, while one that was
            // already cached stays.
            const bool wasCached = myPreview != nullptr;
            const QPixmap p = preview();
            if (!p.isNull())
                createThumbFile(p.toImage());
            if (!wasCached)
                unloadPreview();
        } else if (QImage* picture = originalImage(false)) {
            // With false only the files are made; the larger preview pixmap is not kept for the
            // sake of a thumbnail.
            init(*picture, false);
            delete picture;
        }
    }
    return KpResource::thumb(quiet);
}

// Gives the stored size, and opens a picture only when that is not usable. Without an original the
// size of the preview is the answer, and with no picture at all the stored value is returned as it
// is.
QSizeF KpResourceImg::sizeOriginal()
{
    if (KpResourceImg* r = reference())
        return r->sizeOriginal();
    if (mySizeOriginal.width() <= 0 || mySizeOriginal.height() <= 0) {
        if (!hasOriginal(true)) {
            const bool wasCached = myPreview != nullptr;
            const QPixmap p = preview();
            if (!p.isNull())
                mySizeOriginal = p.size();
            if (!wasCached)
                unloadPreview();
        } else if (QImage* picture = originalImage(false)) {
            // originalImage() has already set the size. The decoded picture is also passed to
            // init(), so that missing preview and thumbnail files come out of the same decoding.
            init(*picture, true);
            delete picture;
        }
    }
    return mySizeOriginal;
}

// Judged by the folder's name alone: a path ending in 00000012.rsc gives false, one ending in
// 00000012 gives true.
bool KpResourceImg::isInResourceDir() const
{
    return !absolutePath().endsWith(QLatin1String(".rsc"));
}

// Fills in what is missing; an existing preview.jpg or thumb.jpg is left as it is, because init()
// does not overwrite them.
void KpResourceImg::createFromOriginal()
{
    if (QImage* picture = originalImage(false)) {
        init(*picture, true);
        delete picture;
    }
}

// Writes thumb.jpg whether or not there is one already; init() and thumb() look for the file
// before they call it.
bool KpResourceImg::createThumbFile(const QImage& previewPicture)
{
    saveJpeg(reduceToBudget(previewPicture, pixelHintThumb()), filePath(QStringLiteral("thumb.jpg")),
             90);
    return true;
}

// Makes the two derived files in order, as the thumbnail is reduced from the preview and not from
// the large original. An existing preview.jpg takes precedence over the picture passed in. To
// renew the files after a change of the original, both have to be removed first.
void KpResourceImg::init(const QImage& originalPicture, bool keepPreview)
{
    QImage previewPicture;
    const QString previewFile = filePath(QStringLiteral("preview.jpg"));
    if (!QFileInfo::exists(previewFile)) {
        previewPicture = reduceToBudget(originalPicture, pixelHintPreview());
        saveJpeg(previewPicture, previewFile, 90);
    } else {
        // If the file cannot be read, previewPicture stays null; then nothing is cached and no
        // thumbnail is written.
        previewPicture.load(previewFile);
    }
    // A pixmap that is already cached is kept; replacing the pointer would leak it.
    if (keepPreview && !myPreview && !previewPicture.isNull())
        myPreview = new QPixmap(QPixmap::fromImage(previewPicture));
    if (!QFileInfo::exists(filePath(QStringLiteral("thumb.jpg"))) && !previewPicture.isNull())
        createThumbFile(previewPicture);
}

// A read-only resource is shared: the result is a second object on the same folder. Otherwise the
// files are copied into a new folder in the target. The caller owns the result, which is null when
// the folder or a file could not be made.
KpResourceImg* KpResourceImg::cloneIfNotReadOnly(const QDir& target)
{
    if (isReadOnly())
        return new KpResourceImg(absolutePath(), sizeOriginal());
    bool made = false;
    const QDir folder = createNewRecoureDir(target, true, &made);
    if (!made)
        return nullptr;
    bool copied = true;
    // Only files lying directly in the folder are copied, hidden ones included; subfolders and
    // symbolic links are left out.
    for (const QFileInfo& file : entryInfoList(QDir::Files | QDir::Hidden)) {
        if (file.isSymLink())
            continue;
        // The copy stands before the flag, so && does not skip the remaining files after a
        // failure, and one failure still keeps the flag false. QFile::copy() does not overwrite:
        // an object made on the new folder before this loop would create img_info.xml there and
        // make the copy of that file fail.
        copied = QFile::copy(file.absoluteFilePath(), folder.filePath(file.fileName())) && copied;
    }
    if (!copied) {
        // A copy the disc did not take (a full disc) is no picture: a folder without its
        // original would be taken for one. Nothing of it is left.
        qWarning().noquote() << "KpResourceImg::cloneIfNotReadOnly --- WARNING: could not copy"
                             << absolutePath() << "to" << folder.absolutePath();
        QDir(folder.absolutePath()).removeRecursively();
        return nullptr;
    }
    return new KpResourceImg(folder.absolutePath(), sizeOriginal());
}

// ---- picture information -----------------------------------------------------------------------------

bool KpResourceImg::createImgInfoIfMissig()
{
    const QString path = filePath(QLatin1String(kImgInfo));
    if (QFileInfo::exists(path))
        return true;
    // The information belongs to a folder that is there; for a missing one no file is attempted.
    if (!exists())
        return false;
    QDomDocument document;
    document.setContent(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><img_info/>"));
    QDomElement root = document.documentElement();
    // Both lists are created empty. addOptimizeInfo() relies on finding its list, while
    // editListElement() can add the other one later.
    root.appendChild(document.createElement(QStringLiteral("list_optimize")));
    root.appendChild(document.createElement(QStringLiteral("list_edit")));
    return saveDom(path, document);
}

// True says only that the file is there. If it cannot be opened, myImgInfo stays as it was, so
// code that changes the document has to expect a null root.
bool KpResourceImg::loadImgInfo()
{
    createImgInfoIfMissig();
    QFile file(filePath(QLatin1String(kImgInfo)));
    if (!file.exists()) {
        if (exists())
            qWarning("KpResourceImg::loadImgInfo WARNING No imgInfo file created.");
        return false;
    }
    if (file.open(QIODevice::ReadOnly))
        KpPLUGIN::KpXmlText::readDocument(myImgInfo, file.readAll());
    return true;
}

bool KpResourceImg::saveImgInfo()
{
    return saveDom(filePath(QLatin1String(kImgInfo)), myImgInfo);
}

bool KpResourceImg::inheritImgInfoFrom(const KpResourceImg* other)
{
    if (!other)
        return false;
    // QDom objects share their nodes when assigned. The deep clone gives this picture its own
    // tree, so that later notes do not turn up in the other one's document.
    myImgInfo = other->myImgInfo.cloneNode(true).toDocument();
    return saveImgInfo();
}

bool KpResourceImg::addOptimizeInfo(const QString& text)
{
    QDomElement list =
        myImgInfo.documentElement().firstChildElement(QStringLiteral("list_optimize"));
    // Without the list no entry is made; unlike addEditInfo() this does not create it.
    if (!list.isNull()) {
        QDomElement item = myImgInfo.createElement(QStringLiteral("optimize"));
        item.appendChild(myImgInfo.createTextNode(text));
        list.appendChild(item);
    }
    saveImgInfo();
    return true;
}

bool KpResourceImg::addEditInfo(const QString& text)
{
    KpVarnLayoutElement list = editListElement();
    if (!list.isNull()) {
        QDomElement item = myImgInfo.createElement(QStringLiteral("edit"));
        item.appendChild(myImgInfo.createTextNode(text));
        list.appendChild(item);
    }
    saveImgInfo();
    return true;
}

// Collects the texts of the matching children in document order. A missing list needs no test,
// since a null QDomElement gives a null first child and the result is empty.
QStringList KpResourceImg::childTexts(const QDomDocument& document, const QString& list,
                                      const QString& item)
{
    QStringList result;
    const QDomElement l = document.documentElement().firstChildElement(list);
    for (QDomElement e = l.firstChildElement(item); !e.isNull(); e = e.nextSiblingElement(item))
        result << e.text();
    return result;
}

QStringList KpResourceImg::optimizeInfos() const
{
    return childTexts(myImgInfo, QStringLiteral("list_optimize"), QStringLiteral("optimize"));
}

QStringList KpResourceImg::editInfos() const
{
    return childTexts(myImgInfo, QStringLiteral("list_edit"), QStringLiteral("edit"));
}

KpVarnLayoutElement KpResourceImg::optimizeListElement() const
{
    return KpVarnLayoutElement(
        myImgInfo.documentElement().firstChildElement(QStringLiteral("list_optimize")));
}

// Creates a missing list in memory only, so a caller that changes it has to call saveImgInfo().
// The returned element belongs to the tree of myImgInfo, and entries added to it are part of that
// document. Without a root it is null.
KpVarnLayoutElement KpResourceImg::editListElement()
{
    QDomElement root = myImgInfo.documentElement();
    if (root.isNull())
        return KpVarnLayoutElement(QDomElement());
    QDomElement list = root.firstChildElement(QStringLiteral("list_edit"));
    if (list.isNull()) {
        list = myImgInfo.createElement(QStringLiteral("list_edit"));
        root.appendChild(list);
    }
    return KpVarnLayoutElement(list);
}

void KpResourceImg::addOrientationInfo(const QString& text)
{
    QDomElement root = myImgInfo.documentElement();
    if (root.isNull())
        return;
    QDomElement item = myImgInfo.createElement(QStringLiteral("orientation"));
    item.appendChild(myImgInfo.createTextNode(text));
    root.appendChild(item);
    saveImgInfo();
}

QString KpResourceImg::orientationInfo() const
{
    // The first orientation element counts if there are several. With none the text is empty,
    // which rotation() turns into 0.
    return myImgInfo.documentElement().firstChildElement(QStringLiteral("orientation")).text();
}

int KpResourceImg::rotation() const
{
    return rotationOfOrientation(orientationInfo());
}

void KpResourceImg::setOriginAbsolutePath(const QString& path)
{
    QDomElement root = myImgInfo.documentElement();
    if (root.isNull())
        return;
    QDomElement origin = root.firstChildElement(QStringLiteral("origin_path"));
    if (origin.isNull()) {
        origin = myImgInfo.createElement(QStringLiteral("origin_path"));
        root.appendChild(origin);
    }
    origin.appendChild(myImgInfo.createTextNode(path));
    saveImgInfo();
}

// Notes the byte count and SHA-256 of the copied original. If the file gives no hash nothing is
// changed, so the two values are written together or not at all.
void KpResourceImg::recordOriginalCopy(const QString& file)
{
    QDomElement root = myImgInfo.documentElement();
    const QByteArray fingerprint = KpPLUGIN::KpDownloadCheck::sha256OfFile(file);
    if (root.isNull() || fingerprint.isEmpty())
        return;
    for (const auto& [tag, value] : {std::pair<QString, QString>{QStringLiteral("original_bytes"),
                                                                  QString::number(QFileInfo(file).size())},
                                     {QStringLiteral("original_sha256"), QString::fromLatin1(fingerprint)}}) {
        // An earlier value is removed first, so each tag stays single and a second call replaces
        // the figures of the first.
        QDomElement e = root.firstChildElement(tag);
        if (!e.isNull())
            root.removeChild(e);
        e = myImgInfo.createElement(tag);
        e.appendChild(myImgInfo.createTextNode(value));
        root.appendChild(e);
    }
    saveImgInfo();
}

QStringList KpResourceImg::originAbsolutePath() const
{
    const QDomElement origin =
        myImgInfo.documentElement().firstChildElement(QStringLiteral("origin_path"));
    // An empty list means that no origin was noted, otherwise the list has exactly one path.
    return origin.isNull() ? QStringList() : QStringList(origin.text());
}

// Reads the original in this folder, so it has to be copied there before the call. True means that
// a reader was available, even if there was no original to read.
bool KpResourceImg::importExifToImgInfo()
{
    if (!KpPLUGIN::KpExif::isEnabled())
        return false;
    std::unique_ptr<KpPLUGIN::KpExif> reader(KpPLUGIN::KpExif::tryNew());
    if (!reader)
        return false;
    const QStringList originals = originalFiles(false);
    if (!originals.isEmpty()) {
        reader->setContent(absoluteFilePath(originals.first()));
        KpPluginConfig* config = KpPluginConfig::instance();
        if (config->hasOptimizeConfig()) {
            if (!reader->hasExif()) {
                addOptimizeInfo(QStringLiteral("noExif"));
            } else {
                const QHash<QString, QString> hits = config->optimizeHits(*reader);
                if (!hits.isEmpty()) {
                    QStringList parts;
                    // Hits A with x and B with y become ExifMatch:___A_x__B_y. A QHash has no
                    // fixed order, so the parts may also come the other way round.
                    for (auto it = hits.cbegin(); it != hits.cend(); ++it)
                        parts << it.key() + QLatin1Char('_') + it.value();
                    addOptimizeInfo(QStringLiteral("ExifMatch:___") +
                                    parts.join(QStringLiteral("__")));
                }
            }
        }
        // The orientation is noted whether or not there is an optimize configuration.
        addOrientationInfo(QString::number(reader->orientation()));
    }
    return true;
}

QString KpResourceImg::originalReference() const
{
    // The original that is there (a customer's picture keeps its own suffix); a folder that
    // stands for another names the other's; without any, the name an edited picture gets.
    const QStringList own = originalFiles(false);
    if (own.isEmpty()) {
        // The cast is needed because reference() looks up reference.xml on first use and stores
        // the result in the object, which this const method may not do directly.
        if (const KpResourceImg* other = const_cast<KpResourceImg*>(this)->reference())
            return other->originalReference();
    }
    const QString original =
        absoluteFilePath(own.isEmpty() ? QStringLiteral("original.jpg") : own.first());
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    // Without a factory the absolute path is used. The prefix is cut off below, so
    // mainworkingpath:a/original.jpg becomes a/original.jpg.
    QString reference = factory ? factory->pathRelativeToMainProgramWorkingDir(original) : original;
    reference.remove(QStringLiteral("mainworkingpath:"));
    return reference;
}

} // namespace fun_040904
