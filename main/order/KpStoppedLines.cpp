#include "KpStoppedLines.h"

#include "KpCPRContainer.h"
#include "KpDownloadCheck.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpPlatformIndependent.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpXmlText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>
#include <QtCore/QDebug>
#include <QtCore/QDateTime>
#include <QtCore/QDirIterator>
#include <QtCore/QHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace KpStoppedLines {

namespace {

QString text(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpStoppedLines", english),
                           QCoreApplication::translate("KpStoppedLines", german));
}

// The title the customer gave a complex product ("title.xml" of its container); empty without.
QString productTitle(const KpCPRContainer* container)
{
    QFile file(container->path() + QStringLiteral("/title.xml"));
    QDomDocument document;
    if (!container->isValid() || !file.open(QIODevice::ReadOnly)
        || !KpPLUGIN::KpXmlText::readDocument(document, file.readAll()))
        return QString();
    return document.documentElement().firstChildElement(QStringLiteral("title")).text().trimmed();
}

// What to do, for one product or for several.
QString advice(const QString& kind, bool one, bool withDetails)
{
    if (kind == QLatin1String("change"))
        return one ? text("Please open the product in the shopping cart and change it as said; "
                          "its design is kept.",
                          "@Bitte öffnen Sie das Produkt im Warenkorb und ändern Sie es wie "
                          "angegeben; seine Gestaltung bleibt erhalten.")
                   : text("Please open these products in the shopping cart and change them as "
                          "said; their designs are kept.",
                          "@Bitte öffnen Sie diese Produkte im Warenkorb und ändern Sie sie wie "
                          "angegeben; ihre Gestaltung bleibt erhalten.");
    if (kind == QLatin1String("edit"))
        return one ? text("Please remove the line from the shopping cart, edit its picture again "
                          "from the original picture and put it into the shopping cart.",
                          "@Bitte entfernen Sie die Position aus dem Warenkorb, bearbeiten Sie ihr "
                          "Bild erneut ausgehend vom Originalbild und legen Sie es in den Warenkorb.")
                   : text("Please remove these lines from the shopping cart, edit their pictures "
                          "again from the original pictures and put them into the shopping cart.",
                          "@Bitte entfernen Sie diese Positionen aus dem Warenkorb, bearbeiten Sie "
                          "ihre Bilder erneut ausgehend von den Originalbildern und legen Sie sie in "
                          "den Warenkorb.");
    if (kind == QLatin1String("again"))
        return one ? text("Please remove the line from the shopping cart and add its picture again "
                          "from its original file.",
                          "@Bitte entfernen Sie die Position aus dem Warenkorb und fügen Sie ihr Bild "
                          "erneut aus seiner Originaldatei hinzu.")
                   : text("Please remove these lines from the shopping cart and add their pictures "
                          "again from their original files.",
                          "@Bitte entfernen Sie diese Positionen aus dem Warenkorb und fügen Sie ihre "
                          "Bilder erneut aus ihren Originaldateien hinzu.");
    if (kind == QLatin1String("write"))
        return one ? text("Please free space on the drive, or remove what stands in the place of the "
                          "picture's copy (shown under the details), and order again; the copy is then "
                          "made again from its original file.",
                          "@Bitte schaffen Sie Platz auf dem Laufwerk oder entfernen Sie, was an der "
                          "Stelle der Kopie des Bildes steht (sie steht unter den Details), und bestellen "
                          "Sie erneut; die Kopie wird dann aus ihrer Originaldatei neu erstellt.")
                   : text("Please free space on the drive, or remove what stands in the places of the "
                          "pictures' copies (shown under the details), and order again; the copies are "
                          "then made again from their original files.",
                          "@Bitte schaffen Sie Platz auf dem Laufwerk oder entfernen Sie, was an den "
                          "Stellen der Kopien der Bilder steht (sie stehen unter den Details), und "
                          "bestellen Sie erneut; die Kopien werden dann aus ihren Originaldateien neu "
                          "erstellt.");
    if (kind == QLatin1String("files"))
        return withDetails
                   ? text("Please put the missing picture files back where they were (their "
                          "places are shown under the details); then the pictures are there "
                          "again.",
                          "@Bitte legen Sie die fehlenden Bilddateien dorthin zurück, wo sie "
                          "waren (ihre Orte stehen unter den Details); dann sind die Bilder "
                          "wieder da.")
                   : text("Please put the missing picture files back where they were; then the "
                          "pictures are there again.",
                          "@Bitte legen Sie die fehlenden Bilddateien dorthin zurück, wo sie "
                          "waren; dann sind die Bilder wieder da.");
    return one ? text("Please remove the product from the shopping cart and make it again, or "
                      "send an error report.",
                      "@Bitte entfernen Sie das Produkt aus dem Warenkorb und gestalten Sie es "
                      "neu, oder schicken Sie einen Fehlerbericht.")
               : text("Please remove these products from the shopping cart and make them "
                      "again, or send an error report.",
                      "@Bitte entfernen Sie diese Produkte aus dem Warenkorb und gestalten Sie "
                      "sie neu, oder schicken Sie einen Fehlerbericht.");
}

// What the customer can do for a picture whose store copy cannot be had: add it again where its
// record is damaged, edit it again where it is an edit, free the copy's place where its original
// is still the same (the copy could not be written), else put its original file back.
QString copyAdvice(const KpImage& picture)
{
    if (picture.storeRecordDamaged())
        return QStringLiteral("again");
    if (picture.storeCopyIsEdit())
        return QStringLiteral("edit");
    return picture.originalMatchesRecord() ? QStringLiteral("write") : QStringLiteral("files");
}

// A picture on a complex product's pages whose copy is damaged and cannot be made again.
struct LostPagePicture
{
    QString text;   // what is wrong, for the box
    QString advice; // "files", "write", "edit" or "again"
    QString file;   // the file to put back, or the place the copy could not be written to
};

// The pictures on a complex product's pages are copies the product keeps of the customer's
// pictures (a folder "….rsc" holding "original.…" and "img_info.xml", which names the file
// it was copied from in "origin_path" and records the copy's size and fingerprint). A copy that
// is no longer what was recorded of it is made again from the file it was copied from, where
// that file is still the same (a store copy is first made again from its own original where
// it has to be); the pictures whose copies cannot be are answered. A copy of a store picture
// made before copies were recorded is known by its store copy's record; any other is left to
// the product's own check.
QList<LostPagePicture> lostPagePictures(const QString& folder)
{
    QList<LostPagePicture> lost;
    const QString store = QFileInfo(KpImageSettings::imageDirectory()).canonicalFilePath();
    QDirIterator it(folder, {QStringLiteral("*.rsc")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QDir resource(it.next());
        QFile info(resource.filePath(QStringLiteral("img_info.xml")));
        QDomDocument document;
        if (!info.open(QIODevice::ReadOnly) || !KpPLUGIN::KpXmlText::readDocument(document, info.readAll()))
            continue;
        const QDomElement root = document.documentElement();
        const QString originPath = root.firstChildElement(QStringLiteral("origin_path")).text().trimmed();
        const qint64 bytes = root.firstChildElement(QStringLiteral("original_bytes")).text().toLongLong();
        const QByteArray fingerprint = root.firstChildElement(QStringLiteral("original_sha256")).text().trimmed().toLatin1();
        const QStringList originals = resource.entryList({QStringLiteral("original.*")}, QDir::Files, QDir::Name);
        if (originPath.isEmpty() || originals.isEmpty())
            continue;
        const QFileInfo origin(originPath);
        const KpImagePtr picture = !store.isEmpty() && KpImage::isStoreName(origin.fileName())
                                           && QFileInfo(origin.absolutePath()).canonicalFilePath() == store
                                       ? KpImage::findImage(origin.fileName())
                                       : KpImagePtr();
        const bool recorded = bytes > 0 && !fingerprint.isEmpty();
        bool known = recorded;
        auto isTheCopy = [&](const QString& path) {
            if (recorded) {
                const QFileInfo file(path);
                return file.isFile() && file.size() == bytes
                       && KpPLUGIN::KpDownloadCheck::sha256OfFile(path) == fingerprint;
            }
            return picture && picture->holdsStoreCopyBytes(path, &known);
        };
        const QString copy = resource.filePath(originals.first());
        // A copy found whole is not read again while its size and times stay as they were.
        const QFileInfo copyInfo(copy);
        const QString stamp = QStringLiteral("%1|%2|%3|%4").arg(copyInfo.size())
                                  .arg(copyInfo.lastModified().toMSecsSinceEpoch())
                                  .arg(copyInfo.metadataChangeTime().toMSecsSinceEpoch())
                                  .arg(QString::fromLatin1(recorded ? fingerprint : QByteArray("store")));
        static QHash<QString, QString> wholeCopies;
        if (wholeCopies.value(copy) == stamp)
            continue;
        if (isTheCopy(copy)) {
            wholeCopies.insert(copy, stamp);
            continue;
        }
        wholeCopies.remove(copy);
        if (!known)
            continue;
        // Made again from the file it was copied from, where that is still the same.
        const QString source = !picture ? originPath : picture->restoreStoreCopy() ? picture->getFullpath() : QString();
        if (!source.isEmpty() && isTheCopy(source) && KpPlatformIndependent::copyFile(source, copy, true)
            && isTheCopy(copy)) {
            qDebug().noquote() << QStringLiteral("KpStoppedLines --- the copy %1 on a product's pages was "
                                                 "made again from %2.").arg(copy, source);
            continue;
        }
        LostPagePicture entry;
        if (picture && picture->storeCopyState() != KpImage::StoreCopy::Good) {
            entry.text = KpPLUGIN::KpMessageText::fill(
                text("The copy of the picture \"%1\" on its pages is damaged and cannot be made again: %2",
                     "@Die Kopie des Bildes \"%1\" auf seinen Seiten ist beschädigt und kann nicht neu "
                     "erstellt werden: %2"),
                picture->getImageTitle(), pictureCopyFault(*picture)).text();
            entry.advice = copyAdvice(*picture);
            if (entry.advice == QLatin1String("files"))
                entry.file = picture->getOriginalFileSystemFullpath();
            else if (entry.advice == QLatin1String("write"))
                entry.file = picture->getFullpath();
        } else {
            const QString name = picture ? picture->getImageTitle() : origin.fileName();
            const QString file = picture ? picture->getOriginalFileSystemFullpath() : originPath;
            entry.text = KpPLUGIN::KpMessageText::fill(
                text("The copy of the picture \"%1\" on its pages is damaged and cannot be made again, "
                     "because its original file is missing or was changed.",
                     "@Die Kopie des Bildes \"%1\" auf seinen Seiten ist beschädigt und kann nicht neu "
                     "erstellt werden, weil seine Originaldatei fehlt oder geändert wurde."),
                name).text();
            entry.advice = QStringLiteral("files");
            entry.file = file;
        }
        qWarning().noquote() << QStringLiteral("KpStoppedLines --- WARNING: the copy %1 on a product's "
                                               "pages is damaged and cannot be made again from %2.")
                                    .arg(copy, originPath);
        lost << entry;
    }
    return lost;
}

struct Stopped
{
    QString line;        // "Line n: "name (title)": reasons"
    QStringList advice;  // what can be done, in the order change, files, remake
    QStringList files;   // full paths of missing files, and of copies that could not be written
};

QStringList ordered(const QStringList& kinds)
{
    QStringList result;
    for (const char* kind : {"change", "files", "write", "edit", "again", "remake"}) {
        if (kinds.contains(QLatin1String(kind)))
            result << QLatin1String(kind);
    }
    // An advice this program does not know is read as the product's design being lost.
    for (const QString& kind : kinds) {
        if (!result.contains(kind) && !result.contains(QLatin1String("remake")))
            result << QStringLiteral("remake");
    }
    return result;
}

} // namespace

QString productName(const KpOrderItem& item)
{
    QString name = KpProductList::instance()->fullProductName(item.productID());
    if (name.isEmpty())
        name = item.product().isEmpty() ? item.productID() : item.product();
    const QString title = item.container() ? productTitle(item.container()) : QString();
    if (!title.isEmpty())
        name = KpPLUGIN::KpMessageText::fill(QStringLiteral("%1 (%2)"), name, title).text();
    return name;
}

QString pictureCopyFault(const KpImage& picture)
{
    const bool damaged = picture.storeCopyState() == KpImage::StoreCopy::Damaged;
    if (damaged && picture.storeRecordDamaged())
        return text("The program's record of its picture is damaged, so its copy of the picture "
                    "cannot be checked or made again.",
                    "@Die Aufzeichnung seines Bildes im Programm ist beschädigt, daher kann die "
                    "Kopie des Bildes im Programm weder geprüft noch neu erstellt werden.");
    if (picture.storeCopyIsEdit())
        return damaged ? text("The program's copy of its edited picture is damaged; an edited "
                              "picture cannot be made again from its original file.",
                              "@Die Kopie seines bearbeiteten Bildes im Programm ist beschädigt; ein "
                              "bearbeitetes Bild kann nicht aus seiner Originaldatei neu erstellt "
                              "werden.")
                       : text("The program's copy of its edited picture is missing; an edited "
                              "picture cannot be made again from its original file.",
                              "@Die Kopie seines bearbeiteten Bildes im Programm fehlt; ein "
                              "bearbeitetes Bild kann nicht aus seiner Originaldatei neu erstellt "
                              "werden.");
    // The original is still the one the copy was made of: the copy could not be written.
    if (picture.originalMatchesRecord()) {
        const QString original = QDir::toNativeSeparators(picture.getOriginalFileSystemFullpath());
        const QString folder = QDir::toNativeSeparators(QFileInfo(picture.getFullpath()).absolutePath());
        return KpPLUGIN::KpMessageText::fill(
            damaged ? text("The program's copy of its picture is damaged, and it could not be made again "
                           "from its original file \"%1\": the copy could not be written into the "
                           "folder \"%2\" (the drive may be full, or something stands in its place).",
                           "@Die Kopie seines Bildes im Programm ist beschädigt und konnte nicht aus "
                           "seiner Originaldatei \"%1\" neu erstellt werden: Die Kopie konnte nicht in "
                           "den Ordner \"%2\" geschrieben werden (das Laufwerk ist vielleicht voll, "
                           "oder etwas steht an ihrer Stelle).")
                    : text("The program's copy of its picture is missing, and it could not be made again "
                           "from its original file \"%1\": the copy could not be written into the "
                           "folder \"%2\" (the drive may be full, or something stands in its place).",
                           "@Die Kopie seines Bildes im Programm fehlt und konnte nicht aus seiner "
                           "Originaldatei \"%1\" neu erstellt werden: Die Kopie konnte nicht in den "
                           "Ordner \"%2\" geschrieben werden (das Laufwerk ist vielleicht voll, oder "
                           "etwas steht an ihrer Stelle)."),
            original, folder).text();
    }
    return damaged ? text("The program's copy of its picture is damaged and cannot be made again, "
                          "because its original file is missing or was changed.",
                          "@Die Kopie seines Bildes im Programm ist beschädigt und kann nicht neu "
                          "erstellt werden, weil seine Originaldatei fehlt oder geändert wurde.")
                   : text("The program's copy of its picture is missing and cannot be made again, "
                          "because its original file is missing or was changed.",
                          "@Die Kopie seines Bildes im Programm fehlt und kann nicht neu erstellt "
                          "werden, weil seine Originaldatei fehlt oder geändert wurde.");
}

void remakePagePictures(KpOrder* order)
{
    if (!order)
        return;
    for (const KpOrderItem* item : order->orderItems()) {
        if (item && !item->image() && item->container() && item->container()->isValid())
            lostPagePictures(item->container()->path());
    }
}

bool tell(KpOrder* order, When when)
{
    if (!order)
        return false;
    const QList<KpOrderItem*> items = order->orderItems();
    QList<Stopped> stopped;
    // The pictures' copies are read whole for their fingerprints the first time (a large cart
    // of camera pictures takes a moment); the box below comes with the usual cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursorBack = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    for (int row = 0; row < items.size(); ++row) {
        const KpOrderItem* item = items.at(row);
        if (!item)
            continue;
        if (const KpImagePtr picture = item->image()) {
            // The program's own copy of the line's picture is gone or damaged and cannot be
            // made again from its original: nothing could be sent or written for the line.
            if (picture->restoreStoreCopy())
                continue;
            QString name = item->product().isEmpty() ? item->productID() : item->product();
            name = KpPLUGIN::KpMessageText::fill(QStringLiteral("%1 (%2)"), name,
                                                 picture->getImageTitle()).text();
            qWarning().noquote() << KpPLUGIN::KpMessageText::fill(
                QStringLiteral("KpStoppedLines::tell --- WARNING: line %1, %2: the store copy %3 "
                               "is missing or damaged (original %4)."),
                row + 1, name, picture->getFullpath(), picture->getOriginalFileSystemFullpath()).text();
            const QString place = KpPLUGIN::KpMessageText::fill(text("Line %1", "@Position %1"), row + 1).text();
            // An edit is made again from the original picture by the customer; a copy whose
            // original is still the same comes back once its place can be written again; any
            // other copy comes back once its original file is back.
            // A copy without a record it can be checked against is added again by the customer.
            const QString kind = copyAdvice(*picture);
            QStringList files;
            if (kind == QLatin1String("write"))
                files << QDir::toNativeSeparators(picture->getFullpath());
            else if (kind == QLatin1String("files") && !picture->getOriginalFileSystemFullpath().isEmpty())
                files << picture->getOriginalFileSystemFullpath();
            stopped.append({KpPLUGIN::KpMessageText::fill(QStringLiteral("%1: \"%2\": %3"), place,
                                                          name, pictureCopyFault(*picture)).text(),
                            QStringList{kind}, files});
            continue;
        }
        if (!item->container() || !item->container()->isValid())
            continue;
        QStringList errors;
        QStringList kinds;
        QStringList lostFiles;
        for (const LostPagePicture& picture : lostPagePictures(item->container()->path())) {
            errors << picture.text;
            kinds << picture.advice;
            if (!picture.file.isEmpty())
                lostFiles << QDir::toNativeSeparators(picture.file);
        }
        // The editor's verdict on a product whose page pictures are damaged was reached on those
        // copies (a copy cut to nothing reads as a page without a picture, a book too small to
        // be accepted): the pictures are what the customer has to mend, and the product is
        // judged again once they are whole.
        if (errors.isEmpty()) {
            errors = item->damage();
            kinds = item->damageAdvice();
            lostFiles = item->damageFiles();
        } else if (!item->damage().isEmpty()) {
            qDebug().noquote() << QStringLiteral("KpStoppedLines::tell --- line %1: the editor's verdict on "
                                                 "its damaged page pictures is not told: %2")
                                      .arg(row + 1).arg(item->damage().join(QLatin1Char(' ')));
        }
        if (!item->container()->exists()) {
            errors << text("Its files are missing, so its design is lost.",
                           "@Seine Dateien fehlen, daher ist seine Gestaltung verloren.");
            kinds << QStringLiteral("remake");
        }
        if (errors.isEmpty())
            continue;
        const QString name = productName(*item);
        qWarning().noquote() << KpPLUGIN::KpMessageText::fill(
            when == BeforeTheOrder
                ? QStringLiteral("KpStoppedLines::tell --- WARNING: line %1, %2 (%3): %4; the "
                                 "order is not started.")
                : QStringLiteral("KpStoppedLines::tell --- WARNING: line %1, %2 (%3): %4; the "
                                 "order is stopped."),
            row + 1, name, item->container()->path(), errors.join(QLatin1Char(' '))).text();
        const QString place = KpPLUGIN::KpMessageText::fill(text("Line %1", "@Position %1"), row + 1).text();
        stopped.append({KpPLUGIN::KpMessageText::fill(QStringLiteral("%1: \"%2\": %3"), place, name,
                                                      errors.join(QLatin1Char(' ')))
                            .text(),
                        ordered(kinds), lostFiles});
    }
    cursorBack.dismiss();
    QApplication::restoreOverrideCursor();
    // The cart's marks follow what was found (a repaired line loses its mark).
    if (!items.isEmpty())
        emit order->dataChanged(order->index(0), order->index(items.size() - 1));
    if (stopped.isEmpty())
        return false;

    const bool one = stopped.size() == 1;
    QStringList files;
    bool sameAdvice = true;
    for (const Stopped& line : std::as_const(stopped)) {
        files << line.files;
        sameAdvice = sameAdvice && line.advice == stopped.first().advice;
    }
    const bool withDetails = !files.isEmpty();
    // One advice for all when the products need the same; else each line says its own.
    QStringList lines;
    for (const Stopped& line : std::as_const(stopped)) {
        QString entry = line.line;
        if (!sameAdvice) {
            for (const QString& kind : line.advice)
                entry += QLatin1Char(' ') + advice(kind, true, withDetails);
        }
        lines << KpPLUGIN::KpMessageText::escaped(entry);
    }
    QStringList tail{when == BeforeTheOrder
                         ? text("The order was not started.", "@Die Bestellung wurde nicht begonnen.")
                         : text("The order was stopped.", "@Die Bestellung wurde abgebrochen.")};
    if (sameAdvice) {
        for (const QString& kind : stopped.first().advice)
            tail << advice(kind, one, withDetails);
    }
    const KpPLUGIN::KpMessageText title =
        one ? KpPLUGIN::KpMessageText(text("A product in your shopping cart cannot be ordered.",
                                           "@Ein Produkt in Ihrem Warenkorb kann nicht bestellt werden."))
            : KpPLUGIN::KpMessageText::fill(
                  text("%1 products in your shopping cart cannot be ordered.",
                       "@%1 Produkte in Ihrem Warenkorb können nicht bestellt werden."),
                  int(stopped.size()));
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical, title,
        KpPLUGIN::KpMessageText::fill(QStringLiteral("<qt>%1<br><br>%2</qt>"),
                                      KpPLUGIN::KpMessageText::rich(lines.join(QStringLiteral("<br>"))),
                                      tail.join(QLatin1Char(' '))),
        QMessageBox::Ok, QMessageBox::Ok, files.join(QLatin1Char('\n')));
    return true;
}

} // namespace KpStoppedLines
