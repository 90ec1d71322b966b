// The order output of the base product: transfer names, description hashes, the PDF rendering
// with its printer, the check of the written PDF and the order layout file.

#include "KpComplexProduct.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QProgressDialog>

#include <cctype>
#include <memory>

#include "KpException.h"
#include "KpGIBase.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpPageVerdict.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpPrinter.h"
#include "KpResourceImg.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpVarnLayoutElement.h"
#include "KpVerdictStamp.h"
#include "KpWholeFile.h"

namespace fun_040904 {

namespace {

const KpEditorTexts tr2("KpComplexProduct");

// The path without its last extension.
QString basePathOf(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return path;
    return info.dir().filePath(name.left(dot));
}

// The whole number after "key" in a PDF dictionary text, or -1.
qint64 pdfNumberAfter(const QByteArray& dictionary, const QByteArray& key)
{
    qsizetype at = dictionary.indexOf(key);
    while (at >= 0) {
        qsizetype i = at + key.size();
        // "/Width" must not match the start of a longer name.
        if (i < dictionary.size() && (std::isalnum(uchar(dictionary.at(i))) != 0)) {
            at = dictionary.indexOf(key, i);
            continue;
        }
        while (i < dictionary.size() && std::isspace(uchar(dictionary.at(i))) != 0)
            ++i;
        qsizetype end = i;
        while (end < dictionary.size() && std::isdigit(uchar(dictionary.at(end))) != 0)
            ++end;
        bool ok = false;
        const qint64 value = dictionary.mid(i, end - i).toLongLong(&ok);
        return ok ? value : -1;
    }
    return -1;
}

} // namespace

qint64 KpComplexProduct::picturePixelsInPdf(const QByteArray& pdf)
{
    // The soft masks (alpha channels) of pictures are pictures of their own in a PDF; they
    // carry no picture content and are not counted.
    QSet<qint64> softMasks;
    static const QByteArray softMaskKey("/SMask");
    for (qsizetype at = pdf.indexOf(softMaskKey); at >= 0;
         at = pdf.indexOf(softMaskKey, at + softMaskKey.size())) {
        const qint64 object = pdfNumberAfter(pdf.mid(at, 32), softMaskKey);
        if (object > 0)
            softMasks.insert(object);
    }
    qint64 pixels = 0;
    static const QByteArray imageKey("/Subtype /Image");
    for (qsizetype at = pdf.indexOf(imageKey); at >= 0;
         at = pdf.indexOf(imageKey, at + imageKey.size())) {
        const qsizetype start = pdf.lastIndexOf(" obj", at);
        const qsizetype streamAt = pdf.indexOf("stream", at);
        if (start < 0 || streamAt < 0)
            continue;
        // The object number stands before " 0 obj".
        qsizetype numberEnd = start;
        while (numberEnd > 0 && pdf.at(numberEnd - 1) != ' ')
            --numberEnd; // the generation
        qsizetype numberStart = numberEnd - 1;
        while (numberStart > 0 && std::isdigit(uchar(pdf.at(numberStart - 1))) != 0)
            --numberStart;
        const qint64 object = pdf.mid(numberStart, numberEnd - 1 - numberStart).toLongLong();
        if (softMasks.contains(object))
            continue;
        const QByteArray dictionary = pdf.mid(start, streamAt - start);
        const qint64 width = pdfNumberAfter(dictionary, "/Width");
        const qint64 height = pdfNumberAfter(dictionary, "/Height");
        if (width > 0 && height > 0)
            pixels += width * height;
    }
    return pixels;
}

QString KpComplexProduct::transferFileName(const QDir& container, const QString& name)
{
    QString folder = container.dirName();
    folder.replace(QLatin1Char('.'), QLatin1Char('_'));
    return folder + QLatin1Char('_') + name;
}

QString KpComplexProduct::transferFileName(const QString& name) const
{
    return transferFileName(myContainer, name);
}

QStringList KpComplexProduct::orderFileNames(const QString& productID,
                                             const QString& containerPath)
{
    QStringList names;
    for (const QHash<QString, QString>& hash : orderFileData(productID, containerPath))
        names << hash.value(QStringLiteral("filename"));
    return names;
}

int KpComplexProduct::exportFormat() const
{
    return myProperties.value(QStringLiteral("export_format")) == QLatin1String("varnpdf") ? 1 : 0;
}

KpPrinter* KpComplexProduct::createPrinter(const QString& basePath)
{
    return createPrinter(basePath, basePath + QStringLiteral(".pdf"));
}

KpPrinter* KpComplexProduct::createPrinter(const QString& basePath, const QString& pdfPath)
{
    if (exportFormat() == 1)
        return new KpPrinterLayer(*this, basePath, pdfPath);
    return new KpPrinter(*this, pdfPath);
}

QHash<QString, QString> KpComplexProduct::createOrderHash(const QString& containerPath,
                                                          const QString& name,
                                                          const QString& type,
                                                          const QString& format,
                                                          const QString& role)
{
    QHash<QString, QString> hash;
    hash.insert(QStringLiteral("filename"), transferFileName(QDir(containerPath), name));
    hash.insert(QStringLiteral("type"), type);
    hash.insert(QStringLiteral("format"), format);
    hash.insert(QStringLiteral("role"), role);
    hash.insert(QStringLiteral("original_name"), name);
    hash.insert(QStringLiteral("bytes"), QStringLiteral("0"));
    hash.insert(QStringLiteral("height"), QStringLiteral("0"));
    hash.insert(QStringLiteral("width"), QStringLiteral("0"));
    return hash;
}

QList<QHash<QString, QString>> KpComplexProduct::orderFileData(const QString&,
                                                               const QString& containerPath)
{
    const bool layered = exportFormat() == 1;
    QList<QHash<QString, QString>> result;
    result << createOrderHash(containerPath,
                              layered ? QStringLiteral("layer.pdf") : QStringLiteral("all.pdf"),
                              QStringLiteral("structure"), QStringLiteral("pdf"),
                              QStringLiteral("pdf"));
    if (!isSelfContent())
        result << createOrderHash(containerPath, QStringLiteral("layout.vlx"),
                                  QStringLiteral("structure"), QStringLiteral("xml"),
                                  QStringLiteral("vlx"));
    if (layered) {
        result << createOrderHash(containerPath, QStringLiteral("layer.vlx"),
                                  QStringLiteral("structure"), QStringLiteral("xml"),
                                  QStringLiteral("layervlx"));
        result << createOrderHash(containerPath, QStringLiteral("layer.vox"),
                                  QStringLiteral("structure"), QStringLiteral("xml"),
                                  QStringLiteral("vox"));
    }
    return result;
}

bool KpComplexProduct::createOrderFiles(const QString& targetFolder)
{
    const QDir target(targetFolder);
    const QString pdf = target.absoluteFilePath(
        transferFileName(exportFormat() == 1 ? QStringLiteral("layer.pdf")
                                             : QStringLiteral("all.pdf")));
    const QString layout = target.absoluteFilePath(transferFileName(QStringLiteral("layout.vlx")));
    return print(pdf, layout);
}

void KpComplexProduct::showPreparationMessage(bool tooSmall)
{
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    if (!h || myQuietOutput)
        return;
    // The customer learns which line of the cart it is.
    const QString text =
        tooSmall ? tr2("A transmission file is too small. Maybe your didn't confgure a "
                       "product. The ordering process has been stopped.",
                       "@Eine Übertragungsdatei ist zu klein. Möglicherweise haben Sie ein "
                       "Produkt nicht gestaltet und es ist noch leer. Deshalb wird der "
                       "Bestellprozess abgebrochen.")
                 : tr2("A transmission file could not be generated completely. Maybe your "
                       "disc is full. The ordering process has been stopped.",
                       "@Eine Übertragungsdatei konnte nicht vollständig erzeugt werden. "
                       "Möglicherweise ist Ihre Festplatte voll. Deshalb wird der "
                       "Bestellprozess abgebrochen.");
    h->showMessage(tr2("Error while preparing", "@Fehler beim Aufbereiten"),
                   KpPageVerdict::messageOnProductInCart(text, myProductID,
                                                         myContainer.absolutePath()));
}

bool KpComplexProduct::holdsPictures() const
{
    for (const KpGIPageGroup* pageGroup : myPageGroups) {
        const KpGScene* scene = pageGroup ? pageGroup->kpgscene() : nullptr;
        if (!scene)
            continue;
        for (const QGraphicsItem* item : scene->items()) {
            if (item->type() == KpGIImgContent::Type)
                return true;
        }
    }
    return false;
}

QString KpComplexProduct::orderFileRefusal()
{
    return KpPageVerdict::refusalText(orderFileRefusalReason());
}

namespace {

// The file of the container that keeps the fingerprint of the design found sound on trial: a
// design is made once on trial however often an order asks (the check before the wizard, the
// wizard's own after the price list came, the pictures the server needs), also over the
// program's starts; changed, it is made again.
QString soundOnTrialFile(const QString& containerPath)
{
    return QDir(containerPath).filePath(KpPLUGIN::KpVerdictStamp::trialFileName());
}

// The check of the order the host runs around a trial, through its preference "ordercheck":
// "running", "cancelled" (the customer stopped it), or empty where none runs.
QString hostsOrderCheck()
{
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    return h ? h->preference(QStringLiteral("ordercheck")).toString() : QString();
}

// Names, sizes and times of change of the files of a picture's folder. A folder of the
// product's own container is named from the container, so that the verdict follows the product
// when its container moves (a copy keeps its files' times); any other by its full path.
void addFolderState(QCryptographicHash& hash, const QDir& folder, const QDir& container)
{
    const QString relative = container.relativeFilePath(folder.absolutePath());
    const bool inside = !relative.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(relative);
    hash.addData((inside ? QStringLiteral("./") + relative : folder.absolutePath()).toUtf8() + '\n');
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        hash.addData(QStringLiteral("%1\t%2\t%3\n")
                         .arg(info.fileName())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .toUtf8());
    }
}

} // namespace

QByteArray KpComplexProduct::trialFingerprint()
{
    // What the order file is made of: the layout file with the product ID, every picture the
    // pages show (their folders' files), and what the check of the file weighs.
    const QByteArray layout = KpPLUGIN::KpVerdictStamp::ofLayout(myContainer.absolutePath());
    if (layout.isEmpty())
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(layout + '\n');
    KpPluginConfig* config = KpPluginConfig::instance();
    hash.addData(QStringLiteral("%1\t%2\t%3\t%4\n")
                     .arg(config->version())
                     .arg(config->minimumBytesPerPixelInOrderPdf())
                     .arg(minimalOrderPDFSize())
                     .arg(exportFormat())
                     .toUtf8());
    for (const KpGIPageGroup* pageGroup : std::as_const(myPageGroups)) {
        const KpGScene* scene = pageGroup ? pageGroup->kpgscene() : nullptr;
        if (!scene)
            continue;
        for (const QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
            if (item->type() != KpGIImgContent::Type)
                continue;
            KpResourceImg* resource = static_cast<const KpGIImgContent*>(item)->resourceImg();
            if (!resource)
                continue;
            addFolderState(hash, *resource, myContainer);
            if (KpResourceImg* other = resource->reference())
                addFolderState(hash, *other, myContainer);
        }
    }
    return hash.result().toHex();
}

bool KpPageVerdict::orderCheckCancelled()
{
    return hostsOrderCheck() == QLatin1String("cancelled");
}

QString KpComplexProduct::orderFileRefusalReason()
{
    // The size check is not made in debug mode.
    if (KpPluginConfig::instance()->debug())
        return QString();
    const QString containerPath = myContainer.absolutePath();
    const QByteArray fingerprint = trialFingerprint();
    if (!fingerprint.isEmpty()) {
        QFile kept(soundOnTrialFile(containerPath));
        if (kept.open(QIODevice::ReadOnly) && kept.readLine().trimmed() == fingerprint)
            return QString();
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return QString();
    // The product is made as the order makes it, pictures and all: only the file made tells
    // whether the lab takes it (a book of a few small pictures gives too small a file).
    qDebug().noquote() << "KpComplexProduct::orderFileRefusalReason --- INFO: making on trial"
                       << containerPath;
    std::unique_ptr<KpException> kept = std::move(myDocumentError);
    myQuietOutput = true;
    const bool made = createOrderFiles(folder.path());
    const QString code = myDocumentError ? myDocumentError->code() : QString();
    myQuietOutput = false;
    myDocumentError = std::move(kept);
    // A trial the customer stopped tells nothing: the next order makes it again.
    if (hostsOrderCheck() == QLatin1String("cancelled"))
        return QString();
    // Kept as the design is after the trial (a picture's folder may have gained a file).
    const QByteArray after = made ? trialFingerprint() : QByteArray();
    if (!after.isEmpty()) {
        if (!KpPLUGIN::writeWholeFile(soundOnTrialFile(containerPath), after + '\n'))
            qWarning().noquote() << "KpComplexProduct::orderFileRefusalReason --- WARNING: cannot "
                                    "keep the trial's verdict in" << containerPath;
    } else {
        QFile::remove(soundOnTrialFile(containerPath));
    }
    if (code == QLatin1String("small_PDF_absolute"))
        return holdsPictures() ? QStringLiteral("small_PDF_foretold")
                               : QStringLiteral("small_PDF_without_pictures");
    if (code == QLatin1String("empty_stream_in_pdf"))
        return code;
    return QString();
}

bool KpComplexProduct::print(const QString& pdfPath, const QString& layoutPath)
{
    myPrintedPixels = 0;
    // A trial within the host's check of the order shows no progress of its own (the host's
    // says that the order is being checked) and stops when the customer cancels that check.
    const bool withinOrderCheck = myQuietOutput && !hostsOrderCheck().isEmpty();
    QProgressDialog* progress =
        withinOrderCheck ? nullptr
                         : KpProductPluginFactory::instance()->progressDialog(
                               tr2("Preparing pages...", "@Seiten aufbereiten..."));
    if (progress)
        progress->setMaximum(myPageGroups.size());
    const QString basePath = basePathOf(pdfPath);
    for (const QString& old : {pdfPath, basePath + QStringLiteral(".vlx"),
                               basePath + QStringLiteral(".vox")}) {
        const QFileInfo info(old);
        if (!info.exists() && !info.isSymLink())
            continue;
        qDebug().noquote() << "KpComplexProduct::print --- removing the old order file" << old;
        QFile::remove(old);
        if (QFileInfo::exists(old) || QFileInfo(old).isSymLink()) {
            setDocumentError(KpException(
                QStringLiteral("restart:unremovable_File_%0").arg(info.suffix())));
            qWarning().noquote() << "KpComplexProduct::print --- WARNING: cannot remove" << old;
            delete progress;
            return false;
        }
    }
    KpPrinter* printer = createPrinter(basePath, pdfPath);
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        KpGScene* scene = pageGroup->kpgscene();
        if (scene && !scene->pageList().isEmpty()) {
            printer->setFirstPageSize(printRect(scene->pageList().first(), scene, true).size());
            break;
        }
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        painter.end();
        delete printer;
        delete progress;
        qDebug("KpComplexProduct::print <-- false");
        return false;
    }
    painter.setWindow(0, 0, 210, 297);
    bool rendered = true;
    bool cancelled = false;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        if (progress) {
            progress->setValue(progress->value() + 1);
        } else {
            QCoreApplication::processEvents();
            if (hostsOrderCheck() == QLatin1String("cancelled")) {
                cancelled = true;
                break;
            }
        }
        KpGScene* scene = pageGroup->kpgscene();
        if (!scene)
            continue;
        const int quality = scene->pixmapQuality();
        scene->setPixmapQuality(4);
        rendered = printer->renderScene(painter, scene) && rendered;
        scene->setPixmapQuality(quality);
    }
    myCurrentOrderPage.reset();
    const bool ended = painter.end();
    if (progress)
        progress->hide();
    delete progress;
    QCoreApplication::processEvents();
    if (cancelled) {
        qDebug("KpComplexProduct::print <-- cancelled");
        delete printer;
        myPrintedPixels = 0;
        return false;
    }

    const bool check = checkOrderPDFFile(pdfPath);
    const bool files = printer->createAdditionalFiles();
    bool result = files && check && ended && rendered;
    if (result && !isSelfContent())
        result = createOrderVLX(pdfPath, layoutPath, *printer);
    delete printer;
    myPrintedPixels = 0;
    return result;
}

bool KpComplexProduct::checkOrderPDFFile(const QString& pdfPath)
{
    const bool debug = KpPluginConfig::instance()->debug();
    QFile file(pdfPath);
    const qint64 size = file.size();
    bool passed = file.open(QIODevice::ReadOnly);
    if (passed) {
        file.seek(qMax<qint64>(0, size - 6));
        if (size < 6 || file.read(6) != QByteArrayLiteral("%%EOF\n")) {
            qWarning().noquote() << "KpComplexProduct::checkOrderPDFFile --- WARNING: no end "
                                    "marker in"
                                 << pdfPath;
            setDocumentError(KpException(QStringLiteral("restart:no_EOF_in_PDF")));
            showPreparationMessage(false);
            passed = false;
        }
    } else {
        qWarning().noquote() << "KpComplexProduct::checkOrderPDFFile --- WARNING: cannot read"
                             << pdfPath;
        setDocumentError(KpException(QStringLiteral("restart:no_EOF_in_PDF")));
        showPreparationMessage(false);
    }
    if (passed) {
        // An empty stream: "stream" directly followed by "endstream", or with only the line
        // feed Qt writes between them.
        file.seek(0);
        QByteArray previous;
        QByteArray beforePrevious;
        qint64 line = 0;
        while (!file.atEnd()) {
            const QByteArray current = file.readLine();
            ++line;
            const bool direct = current == "endstream\n" && previous == "stream\n";
            const bool withFeed = current == "endstream\n" && previous == "\n"
                                  && beforePrevious == "stream\n";
            if (direct || withFeed) {
                qWarning().noquote() << "KpComplexProduct::checkOrderPDFFile --- WARNING: empty "
                                        "stream in lines"
                                     << (line - (direct ? 1 : 2)) << "and" << line << "of"
                                     << pdfPath;
                setDocumentError(KpException(QStringLiteral("empty_stream_in_pdf")));
                showPreparationMessage(false);
                passed = false;
                break;
            }
            beforePrevious = previous;
            previous = current;
        }
    }
    if (passed && !debug && size < minimalOrderPDFSize()) {
        qWarning().noquote() << "KpComplexProduct::checkOrderPDFFile --- WARNING:" << pdfPath
                             << "has only" << size << "bytes.";
        showPreparationMessage(true);
        setDocumentError(KpException(QStringLiteral("small_PDF_absolute")));
        passed = false;
    }
    if (passed && myPrintedPixels != 0) {
        // The check is for pictures that the PDF lost or holds at a lower resolution than they
        // were drawn with. The bytes of the file cannot tell that: the PDF writer compresses
        // smooth pictures (sky, a studio backdrop) far below any fixed number of bytes per
        // pixel. So the pixels of the pictures the PDF holds are counted and compared with the
        // pixels drawn; the configured bytes per pixel are reported only.
        const double minimum = KpPluginConfig::instance()->minimumBytesPerPixelInOrderPdf();
        file.seek(0);
        const qint64 held = picturePixelsInPdf(file.readAll());
        if (debug)
            qDebug().noquote() << "KpComplexProduct::checkOrderPDFFile --- size" << size
                               << "pixels" << myPrintedPixels << "minimum" << minimum
                               << "bytes per pixel" << double(size) / double(myPrintedPixels)
                               << "picture pixels in the PDF" << held;
        if (double(held) < minimumPicturePixelShare() * double(myPrintedPixels)) {
            qWarning().noquote() << "KpComplexProduct::checkOrderPDFFile --- WARNING:" << pdfPath
                                 << "holds" << held << "picture pixels for" << myPrintedPixels
                                 << "printed ones.";
            setDocumentError(KpException(QStringLiteral("restart:small_PDF")));
            passed = false;
        }
    }
    file.close();
    if (!passed && !debug)
        QFile::remove(pdfPath);
    return passed;
}

bool KpComplexProduct::createOrderVLX(const QString& pdfPath, const QString& layoutPath,
                                      KpPrinter& printer)
{
    const QString pdfName = QFileInfo(pdfPath).fileName();
    QDomDocument document = printer.createVLXHull();
    QDomElement pages = document.documentElement().firstChildElement(QStringLiteral("pages"));
    fillOrderVLXPagesElement(pages, pdfName);
    myCurrentOrderPage.reset();
    return KpPrinter::saveXml(document, layoutPath);
}

bool KpComplexProduct::fillOrderVLXPagesElement(QDomElement& pages, const QString& pdfFileName)
{
    QDomDocument document = pages.ownerDocument();
    int n = 0;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        KpGScene* scene = pageGroup->kpgscene();
        if (!scene)
            continue;
        for (KpPage* page : scene->pageList()) {
            ++n;
            QDomElement element = document.createElement(QStringLiteral("page"));
            if (myCurrentOrderPage)
                pages.insertAfter(element, *myCurrentOrderPage);
            else
                pages.appendChild(element);
            myCurrentOrderPage = std::make_unique<KpVarnLayoutElement>(element);
            const QRectF r = printRect(page, scene, true);
            myCurrentOrderPage->setSize(r.size());
            myPrintOrigin = r.topLeft();
            scene->myCurrentPageID = page->ID();
            scene->myIsPrinting = true;
            // Pictures kept on the order server are named on their page.
            const QList<QGraphicsItem*> items = scene->items(Qt::AscendingOrder);
            for (QGraphicsItem* item : items) {
                if (item->type() != KpGIImgContent::Type)
                    continue;
                auto* content = static_cast<KpGIImgContent*>(item);
                if (content->pageIDs().contains(page->ID()))
                    content->addImgElementToCurrentOrderPageElement();
            }
            scene->myCurrentPageID = 0;
            scene->myIsPrinting = false;
            QDomElement img = document.createElement(QStringLiteral("img"));
            KpVarnLayoutElement imgElement(img);
            imgElement.setSize(r.size());
            img.setAttribute(QStringLiteral("src"), pdfFileName);
            img.setAttribute(QStringLiteral("page"), n);
            myCurrentOrderPage->appendChild(img);
        }
    }
    return true;
}

QString KpComplexProduct::createSourceFileNameHandle(KpVarnLayoutElement& element,
                                                     const QString& name) const
{
    QDomDocument document = element.ownerDocument();
    QDomElement properties = document.createElement(QStringLiteral("properties"));
    QDomElement filenames = document.createElement(QStringLiteral("filenames"));
    QDomElement filename = document.createElement(QStringLiteral("filename"));
    QDomElement id = document.createElement(QStringLiteral("ID"));
    id.appendChild(document.createTextNode(QStringLiteral("input_pdf")));
    QDomElement nameElement = document.createElement(QStringLiteral("name"));
    nameElement.appendChild(document.createTextNode(name));
    filename.appendChild(id);
    filename.appendChild(nameElement);
    filenames.appendChild(filename);
    properties.appendChild(filenames);
    element.appendChild(properties);
    return QStringLiteral("input_pdf");
}

bool KpComplexProduct::createSVG(const QString& folder)
{
    QProgressDialog* progress = KpProductPluginFactory::instance()->progressDialog(
        tr2("Preparing pages...", "@Seiten aufbereiten..."));
    progress->setMaximum(myPageGroups.size());
    QDir().mkpath(folder);
    KpPrinter printer(*this, folder + QStringLiteral(".pdf"));
    QPainter pdf;
    bool ok = pdf.begin(&printer);
    if (ok)
        pdf.setWindow(0, 0, 210, 297);
    bool first = true;
    for (int g = 0; ok && g < myPageGroups.size(); ++g) {
        progress->setValue(g + 1);
        KpGScene* scene = myPageGroups.at(g)->kpgscene();
        if (!scene)
            continue;
        const int quality = scene->pixmapQuality();
        scene->setPixmapQuality(3);
        int p = 0;
        for (KpPage* page : scene->pageList()) {
            ++p;
            if (!first)
                ok = printer.newPage() && ok;
            first = false;
            scene->myCurrentPageID = page->ID();
            const QRectF r = printRect(page, scene, true);
            QSvgGenerator svg;
            svg.setFileName(QDir(folder).filePath(QStringLiteral("%1_%2.svg").arg(g).arg(p)));
            svg.setResolution(25);
            svg.setViewBox(r.toRect());
            QPainter painter;
            ok = painter.begin(&svg) && ok;
            if (painter.isActive()) {
                painter.setWindow(r.toRect());
                scene->render(&painter, r, r, Qt::IgnoreAspectRatio);
                ok = painter.end() && ok;
            }
            scene->render(&pdf, QRectF(pdf.window()), r, Qt::IgnoreAspectRatio);
            scene->myCurrentPageID = 0;
        }
        scene->setPixmapQuality(quality);
    }
    if (pdf.isActive())
        ok = pdf.end() && ok;
    delete progress;
    return ok;
}

} // namespace fun_040904
