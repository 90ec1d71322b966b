/*
 * Keeps one product in memory as an ordered list of page groups and shows that list to views as a
 * Qt list model. The constructor sets up only the undo stack and the properties from the host;
 * init() then fills the list from the layout file, a template or from scratch, and records what
 * could not be read. Changes arrive through undo commands or contentsChanged(), which saves at
 * once, and save() builds the XML anew from the page groups. The checks combine the state left by
 * loading with messages from the page groups. Print rectangles, resolution and icons are worked
 * out on demand and cached.
 */
#include "KpComplexProduct.h"
#include "KpWholeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>

#include "KpActionCommand.h"
#include "KpComMovePage.h"
#include "KpException.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpPageVerdict.h"
#include "KpVerdictStamp.h"
#include "KpResourceImg.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpPage.h"
#include "KpPageNumbering.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResource.h"
#include "KpResourceMask.h"
#include "KpVarnLayoutElement.h"
#include "KpXmlText.h"

namespace fun_040904 {

namespace {

// The host can be absent, so each user of this function in the file tests the pointer. Without a
// host there are no product properties, templates or quality icons.
KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

// Takes the English text first and the German one second, marked by a leading "@".
const KpEditorTexts tr2("KpComplexProduct");

// Copies recursively and goes on after a failure, so one bad entry does not stop the rest; the
// result is true only if all copies worked. QFile::copy() does not overwrite, so a file already
// present at the target stays as it is and counts as a failure.
bool copyFolderContents(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    bool ok = true;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Links are left out without counting as a failure. Following them could lead outside the
        // folder or round in a circle.
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            ok = copyFolderContents(entry.filePath(), target) && ok;
        else
            ok = QFile::copy(entry.filePath(), target) && ok;
    }
    return ok;
}

// A real property value (0 when missing or not a number).
double real(const QMap<QString, QString>& properties, const QString& key)
{
    return properties.value(key).toDouble();
}

// The value of the key, else of the common key, times 0.1.
double propertyCm(const QMap<QString, QString>& properties, const QString& key,
                  const QString& common)
{
    // A specific key that is present wins even if its value is empty or not a number, which then
    // gives 0. The common key is used only when the specific one is absent. A value of 30 yields
    // 3.0.
    const QString k = properties.contains(key) ? key : common;
    return real(properties, k) * 0.1;
}

} // namespace

KpComplexProduct::KpComplexProduct(const QDir& container, const QString& productID,
                                   QObject* parent)
    : QAbstractListModel(parent), myProductID(productID), myContainer(container)
{
    // The stack gets no QObject parent, because children are deleted only after the destructor
    // body, and by then the page groups its commands may refer to would be gone.
    myUndoStack = new QUndoStack();
    myIsTheme = QFileInfo::exists(myContainer.filePath(QStringLiteral("theme")));
    updateCachedProperties();
    // The destructor takes this registration back with the same path, so myContainer must not
    // change in between.
    KpResource::addProductContainer(myContainer.absolutePath());
}

KpComplexProduct::~KpComplexProduct()
{
    // The undo stack first: its commands may keep page groups and items of this product.
    delete myUndoStack;
    myUndoStack = nullptr;
    // Each page group leaves the list before it is deleted, so code reached from its destructor
    // cannot find it there any more.
    while (!myPageGroups.isEmpty())
        delete myPageGroups.takeLast();
    delete myLayoutDocument;
    for (QPixmap*& icon : myQualityIcons) {
        delete icon;
        icon = nullptr;
    }
    delete myPageNumbering;
    qDeleteAll(myDecorations);
    KpResource::removeProductContainer(myContainer.absolutePath());
}

// ---- model ------------------------------------------------------------------------------------

int KpComplexProduct::rowCount(const QModelIndex& parent) const
{
    // A flat list has rows only under the invalid root index; an entry itself has no children.
    return parent.isValid() ? 0 : myPageGroups.size();
}

QVariant KpComplexProduct::data(const QModelIndex& index, int role) const
{
    KpGIPageGroup* pageGroup = index.isValid() ? pageGroupAt(index.row()) : nullptr;
    if (!pageGroup)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return pageGroup->displayRole(index.row(), myPageGroups.size(), myCoverType);
    case Qt::DecorationRole: {
        QIcon* icon = pageGroup->asIcon();
        return icon ? QVariant(*icon) : QVariant();
    }
    case Qt::FontRole: {
        QFont font = QGuiApplication::font();
        // Captions are four points smaller than the application font, so 12 points become 8.
        font.setPointSizeF(font.pointSizeF() - 4);
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter);
    default:
        return QVariant();
    }
}

// Accepts a move only onto an existing entry: a drop between entries or on empty space comes with
// an invalid parent and is refused. The row and column arguments are therefore not needed, and the
// target is the row of the parent.
bool KpComplexProduct::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex& parent)
{
    if (!data || action != Qt::MoveAction)
        return false;
    const QStringList types = mimeTypes();
    if (types.isEmpty() || !data->hasFormat(types.first()) || !parent.isValid())
        return false;
    const QByteArray encoded = data->data(types.first());
    if (encoded.isEmpty())
        return false;
    QDataStream stream(encoded);
    int row = -1;
    // Only the first integer of the encoded data is read, as the row the drag started from.
    // Whatever follows it is ignored.
    stream >> row;
    createMovePageCommand(row, parent.row());
    return true;
}

Qt::DropActions KpComplexProduct::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::ItemFlags KpComplexProduct::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    KpGIPageGroup* pageGroup = index.isValid() ? pageGroupAt(index.row()) : nullptr;
    // movePage() applies the same test to both ends of a move, so a view offers dragging and
    // dropping only on entries that can take part.
    if (pageGroup && isMoveable(pageGroup))
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return result;
}

// ---- loading ----------------------------------------------------------------------------------------

void KpComplexProduct::init()
{
    const QString path = layoutFilePathAndName();
    // Noted before the template is copied, because that copy creates the very file tested here. A
    // product made from a template therefore still counts as new further down.
    myLoadedFromFile = QFileInfo::exists(path);
    // A quiet caller that wants the template must call copyFromTemplate() itself before init(), as
    // isWellFormed() does.
    if (!myLoadedFromFile && !myQuietLoading)
        copyFromTemplate();
    myMissingPictures.clear();
    myMissingPictureTexts.clear();
    myMissingPictureFiles.clear();
    myDroppedPictureBoxes = 0;
    delete myLayoutDocument;
    // If the file cannot be opened, this document stays empty. Its root then has no tag name, and
    // the reading below ends in createNewProduct() with a null element.
    myLayoutDocument = new QDomDocument();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QString errorMessage;
        int errorLine = 0;
        int errorColumn = 0;
        const bool parsed = KpPLUGIN::KpXmlText::readDocument(
            *myLayoutDocument, file.readAll(), &errorMessage, &errorLine, &errorColumn);
        if (!parsed && myLoadedFromFile) {
            // A layout file that cannot be read is a damaged product, not a missing one: the
            // product is built afresh in memory, but the file must stay as it is (nothing of
            // it was understood, so a save would replace all of it).
            noteSkippedElement();
            setDocumentError(KpException(
                QStringLiteral("corrupt_document:parse_error"),
                QStringLiteral("%1 (line %2, column %3)")
                    .arg(errorMessage)
                    .arg(errorLine)
                    .arg(errorColumn)));
        }
    } else if (myLoadedFromFile) {
        noteSkippedElement();
        setDocumentError(KpException(QStringLiteral("corrupt_document:unreadable"),
                                     file.errorString()));
    }
    file.close();

    const QDomElement root = myLayoutDocument->documentElement();
    // The root tag selects one of three ways: a saved layout is read page group by page group, a
    // product template goes to createNewProduct(), and anything else builds the product without a
    // template.
    if (root.tagName() == QLatin1String("varn_layout_xml")) {
        const QDomElement pages = root.firstChildElement(QStringLiteral("pages"));
        if (pages.isNull())
            qWarning("KpComplexProduct::init --- WARNING In varn_layout_xml element no element "
                     "'pages' found.");
        // The order of the elements in the file becomes the order of the page groups, since each
        // one is added at the end. An element that yields no page group is noted as skipped, so
        // that layoutReadWhole() can take it into account.
        for (QDomElement child = pages.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (KpGIPageGroup* pageGroup = KpGIPageGroup::tryNew(*this, child))
                addPageGroup(pageGroup, myPageGroups.size());
            else
                noteSkippedElement();
        }
        // A second "defines" is not written back.
        if (!root.firstChildElement(QStringLiteral("defines"))
                 .nextSiblingElement(QStringLiteral("defines"))
                 .isNull())
            noteSkippedElement();
    } else if (root.tagName() == QLatin1String("varn_product_template_xml")) {
        createNewProduct(root);
    } else {
        createNewProduct(QDomElement());
    }

    // Has to follow the reading: the place of a picture is worded from the row of its page group
    // and the number of all page groups, which are settled only now.
    describeMissingPictures();
    // What the reading found broken stays known to the errors check until the product is
    // saved; a later failure of the order output does not replace it.
    const QString damage =
        myDocumentError && myDocumentError->code().startsWith(QLatin1String("corrupt_document:"))
            ? myDocumentError->code()
            : QString();
    KpPageVerdict::setLoadDamage(*this, damage);
    // The pages the book is made with go with it. A product saved without them keeps the
    // count it has when its pages agree with its catalogue page count; otherwise it stays
    // judged by the catalogue.
    KpPageVerdict::setKeptPageCount(*this, -1);
    if (!myLoadedFromFile) {
        KpPageVerdict::setKeptPageCount(*this, KpPageVerdict::pagesLaidOut(*this));
    } else {
        // A count of 0 or more in the file is taken as it is. A missing or unreadable page_count
        // leaves ok false; unless the fallback below applies, the count then stays -1, and
        // createVLXml() writes no attribute.
        bool ok = false;
        const int kept = root.firstChildElement(QStringLiteral("pages"))
                             .attribute(QStringLiteral("page_count"))
                             .toInt(&ok);
        if (ok && kept >= 0)
            KpPageVerdict::setKeptPageCount(*this, kept);
        else if (damage.isEmpty() && !loaderSkippedElements() && hasPagesOfItsProduct())
            KpPageVerdict::setKeptPageCount(*this, KpPageVerdict::pagesLaidOut(*this));
    }

    if (myPageGroups.isEmpty()) {
        if (!myQuietLoading) {
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Warning, tr2("Missing pages", "@Fehlende Seiten"),
                KpPLUGIN::KpMessageText::fill(
                    tr2("Error: For the selected product (%1) no pages were created",
                        "@Für das gewählte Produkt (%1) wurden keine Seiten erzeugt.Bitte kontaktieren "
                        "Sie den Dienstleister"),
                    myProductID),
                QMessageBox::Ok, QMessageBox::Ok);
            if (KpLumoraInterface* h = host())
                h->abort(true);
        }
        // Nothing more to set up without a page group.
        return;
    }

    // An empty product has returned before this point, because the font size below is measured on
    // the first page group. createVLXml() therefore tests myPageNumbering before using it.
    delete myPageNumbering;
    KpVarnLayoutElement numbering(root.firstChildElement(QStringLiteral("page_numbering")));
    myPageNumbering = new KpPageNumbering(numbering, *this);
    myStyle = root.firstChildElement(QStringLiteral("info")).attribute(QStringLiteral("style"));

    const QRectF first = myPageGroups.first()->rect();
    QFont base(QStringLiteral("Times"));
    // The size follows the page group: 200 by 300 gives (200 + 300) / 10 = 50 points. The lower
    // limit of 1 keeps the size valid for Qt when the rectangle is empty.
    base.setPointSizeF(qMax(1.0, (first.width() + first.height()) / 10.0));
    myLastTextSettings = std::make_unique<KpVarnLayoutElement>(
        myLayoutDocument->createElement(QStringLiteral("last_text_settings")));
    myLastTextSettings->setFont(KpPluginConfig::instance()->defaultFont(base));
}

void KpComplexProduct::noteMissingPicture(KpGIPageGroup* pageGroup, const QPointF& centre,
                                          const QString& name, const QString& file)
{
    // The page group pointer is kept only until describeMissingPictures() has worded the entry and
    // emptied the list.
    myMissingPictures.append({pageGroup, centre, name, file});
}

// Each missing picture is named with the page its box is on: inner pages by their number as
// the page list counts them, cover pages by their side.
void KpComplexProduct::describeMissingPictures()
{
    for (const MissingPicture& missing : qAsConst(myMissingPictures)) {
        // A page group that did not make it into the list has no row, and its pictures get no
        // text.
        const int row = myPageGroups.indexOf(missing.pageGroup);
        if (row < 0)
            continue;
        QString place;
        // Counts the inner pages before this page group and leaves out the cover, which is row 0
        // when the cover type is not 0. With a cover and then groups of two pages each, row 2
        // starts at 1 + 2 = 3, so a picture on its second page is reported on page 4.
        int number = 1;
        for (int before = 0; before < row; ++before) {
            if (!(before == 0 && myCoverType != 0))
                number += myPageGroups.at(before)->pages().size();
        }
        const QList<KpPage*> pages = missing.pageGroup->pages();
        for (int i = 0; i < pages.size(); ++i) {
            // The centre decides, so a box that reaches over two pages is named with one page
            // only. If the centre lies on no page, the place stays empty and the caption of the
            // whole page group is used below.
            if (!pages.at(i)->contains(missing.centre))
                continue;
            place = row == 0 && myCoverType != 0 ? pages.at(i)->roleDescription()
                                                 : tr2("page %1", "@Seite %1").arg(number + i);
            break;
        }
        if (place.isEmpty())
            place = missing.pageGroup->displayRole(row, myPageGroups.size(), myCoverType);
        // The file by its name; the machine path is for the details of a box only.
        myMissingPictureTexts << KpPLUGIN::KpMessageText::fill(
            tr2("\"%1\" (%2): the file \"%3\" is missing.", "@\"%1\" (%2): Die Datei \"%3\" fehlt."),
            missing.name, place, QFileInfo(missing.file).fileName()).text();
        myMissingPictureFiles << QDir::toNativeSeparators(missing.file);
    }
    myMissingPictures.clear();
}

// Tells whether nothing but pictures was lost in reading. The document error must be absent or be
// the one for missing originals, and skipped elements must not outnumber the dropped picture
// boxes: two skipped with two dropped still pass, three skipped with two dropped do not.
bool KpComplexProduct::layoutReadWhole() const
{
    const bool picturesOnly =
        !myDocumentError
        || myDocumentError->code() == QLatin1String("corrupt_document:missing_original");
    return picturesOnly && mySkippedElements <= myDroppedPictureBoxes;
}

// Fills the container from the template the host finds for the product ID. An XML file is
// preferred to a path of any other kind, which is taken as a folder, and only the first hit is
// used. Without a host no path is found, and the container folder is merely created.
bool KpComplexProduct::copyFromTemplate(bool throughHost)
{
    KpLumoraInterface* h = host();
    QStringList paths;
    if (h) {
        const QString folder = h->resourceDir(QStringLiteral("products"));
        paths = h->pathsOfStandardProductFileResearch(myProductID, {QDir(folder)}, QString(), true,
                                                      QStringList());
    }
    QStringList xml, others;
    for (const QString& path : paths)
        (QFileInfo(path).suffix().toLower() == QLatin1String("xml") ? xml : others) << path;
    if (!myContainer.exists())
        myContainer.mkpath(QStringLiteral("."));
    if (!xml.isEmpty()) {
        // QFile::copy() refuses an existing target, so an old layout file has to go first.
        QFile::remove(layoutFilePathAndName());
        QFile::copy(xml.first(), layoutFilePathAndName());
        // The copy inherits the permissions of its source; a read-only template would otherwise
        // leave a read-only layout file in the container.
        QFile(layoutFilePathAndName())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                            QFile::WriteUser);
    } else if (!others.isEmpty()) {
        // The host is told only the name of the container folder, not its path. A container in
        // another place, such as the temporary one of isWellFormed(), must be filled directly,
        // hence throughHost.
        if (throughHost && h)
            h->copyCPRContainer(QDir(others.first()), myContainer.dirName());
        else
            copyFolderContents(others.first(), myContainer.absolutePath());
    }
    return true;
}

// ---- writing --------------------------------------------------------------------------------------------

QString KpComplexProduct::layoutXmlHull()
{
    // createVLXml() relies on the pages element being here: it looks that element up to hang the
    // page groups into it, and appends the other elements after it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><varn_layout_xml><pages "
                          "pdf_output_version=\"1.4\" underlying_coord_system=\"topdown\"/>"
                          "</varn_layout_xml>");
}

// Builds a fresh document from the page groups instead of editing the loaded one; the caller owns
// the result. The flag myIgnoreRestrictions is off while the elements are written and gets its
// former value back at the end, so an early return added in between would leave it changed.
QDomDocument* KpComplexProduct::createVLXml()
{
    const bool ignore = myIgnoreRestrictions;
    myIgnoreRestrictions = false;
    auto* document = new QDomDocument();
    document->setContent(layoutXmlHull());
    QDomElement root = document->documentElement();
    QDomElement version = document->createElement(QStringLiteral("protocol_version"));
    version.setAttribute(QStringLiteral("ID"), QStringLiteral("02000000"));
    root.appendChild(version);
    // "mac" is a constant of the file format, not the platform the file was written on.
    QDomElement os = document->createElement(QStringLiteral("os"));
    os.setAttribute(QStringLiteral("type"), QStringLiteral("mac"));
    root.appendChild(os);
    if (myPageNumbering)
        myPageNumbering->appendElement(root);
    QDomElement info = document->createElement(QStringLiteral("info"));
    info.setAttribute(QStringLiteral("style"), myStyle);
    root.appendChild(info);
    if (myLayoutDocument) {
        // The defines come from the loaded document, as the page groups do not write them.
        // importNode() makes a deep copy, because a node belongs to one document and cannot simply
        // be appended to another.
        const QDomElement defines =
            myLayoutDocument->documentElement().firstChildElement(QStringLiteral("defines"));
        if (!defines.isNull())
            root.appendChild(document->importNode(defines, true));
    }
    QDomElement pages = root.firstChildElement(QStringLiteral("pages"));
    // Written on the first element, so that a file cut short still tells its page count.
    if (KpPageVerdict::keptPageCount(*this) >= 0)
        pages.setAttribute(QStringLiteral("page_count"), KpPageVerdict::keptPageCount(*this));
    for (KpGIPageGroup* pageGroup : myPageGroups)
        pageGroup->appendVLXmlElement(pages, nullptr);
    myIgnoreRestrictions = ignore;
    return document;
}

namespace {

// The contents of the title file ("title.xml") for that title.
QByteArray titleBytes(const QString& title)
{
    QDomDocument document;
    QDomElement info = document.createElement(QStringLiteral("info"));
    document.appendChild(info);
    QDomElement element = document.createElement(QStringLiteral("title"));
    element.appendChild(document.createTextNode(title));
    info.appendChild(element);
    return KpPLUGIN::KpXmlText::documentBytes(document, 1);
}

} // namespace

// Writes the layout, the product ID and, once set, the title. The first failure ends the sequence:
// each file is complete in itself, but a new layout can then stand beside an older ID or title
// file until a later save succeeds.
bool KpComplexProduct::save()
{
    // True means here that there is no failure to report, not that anything was written.
    if (mySaveDisabled)
        return true;
    const QString path = layoutFilePathAndName();
    std::unique_ptr<QDomDocument> document(createVLXml());
    if (!QFileInfo::exists(path))
        myContainer.mkpath(QStringLiteral("."));
    // Every file of the product goes to a temporary file that replaces the old one only when
    // it is complete: the old file stays whole on every failure (a full disc among them).
    const QByteArray bytes = KpPLUGIN::KpXmlText::documentBytes(*document, 1);
    // A title given in this session goes with every save (its first write may have met a full
    // disc).
    if (!writeWhole(path, bytes) || !writeWhole(productIDFilePathAndName(), myProductID.toUtf8() + '\n')
        || (myTitleSet && !writeWhole(titleFilePathAndName(), titleBytes(myTitle)))) {
        // Stays set until a save has written everything.
        mySavePending = true;
        // A product loaded for one call of the host (an order) is in no editor: the caller
        // tells what became of it.
        if (!myQuietLoading && myBoxOnFailedSave)
            tellNotSaved();
        return false;
    }
    mySavePending = false;
    ++myWritesDone;
    // The file now holds the product as it is, read without damage.
    KpPageVerdict::setLoadDamage(*this, QString());
    return true;
}

// The former value is put back rather than true, so a call made while boxes are already off leaves
// them off. The user sees nothing of a failure, so the caller must act on the result.
bool KpComplexProduct::saveWithoutBox()
{
    const bool before = myBoxOnFailedSave;
    myBoxOnFailedSave = false;
    const bool saved = save();
    myBoxOnFailedSave = before;
    return saved;
}

bool KpComplexProduct::writeWhole(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!KpPLUGIN::writeWholeFile(path, bytes, &error)) {
        qWarning().noquote() << "KpComplexProduct::save: write() failed:" << path << error;
        return false;
    }
    return true;
}

void KpComplexProduct::tellNotSaved()
{
    KpPLUGIN::KpMessageBox box(
        QMessageBox::Critical, tr2("Product not saved.", "@Produkt nicht gespeichert."),
        tr2("The product could not be saved: there is not enough free disc space in the data "
            "folder, or its files could not be written. The product stays open in the editor "
            "as it is now, and its last saved state is kept. Please free some disc space and "
            "then save the product again (for example with \"Shopping cart\").",
            "@Das Produkt konnte nicht gespeichert werden: Im Datenverzeichnis ist nicht genug "
            "Speicherplatz frei, oder seine Dateien konnten nicht geschrieben werden. Das "
            "Produkt bleibt so, wie es jetzt ist, im Editor geöffnet, und sein zuletzt "
            "gespeicherter Stand bleibt erhalten. Bitte schaffen Sie Speicherplatz und "
            "speichern Sie das Produkt dann erneut (zum Beispiel mit \"Zum Warenkorb\")."),
        QMessageBox::Ok, QMessageBox::Ok);
    box.exec();
}

QString KpComplexProduct::layoutFilePathAndName() const
{
    return containerPath(QStringLiteral("layout.xml"));
}

// Saves the layout file under the first usable name and returns that name, or an empty string if
// the file cannot be read or the copy cannot be written. The names tried are layout.xml.bak,
// layout.xml.2.bak, layout.xml.3.bak and so on.
QString KpComplexProduct::keepCopyOfLayoutFile() const
{
    const QString path = layoutFilePathAndName();
    QFile layout(path);
    if (!layout.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = layout.readAll();
    layout.close();
    for (int number = 1;; ++number) {
        const QString copy = number == 1 ? path + QStringLiteral(".bak")
                                         : KpPLUGIN::KpMessageText::fill(QStringLiteral("%1.%2.bak"), path, number).text();
        const QFileInfo info(copy);
        // exists() follows links and is false for one whose target is gone. The second test keeps
        // such a name from being taken as free.
        if (!info.exists() && !info.isSymLink()) {
            if (!KpPLUGIN::writeWholeFile(copy, bytes)) {
                qWarning().noquote() << "KpComplexProduct::keepCopyOfLayoutFile WARNING could not "
                                        "write"
                                     << copy;
                return QString();
            }
            return copy;
        }
        QFile kept(copy);
        // A copy with the same bytes is used again, so repeated calls on an unchanged layout do
        // not pile up files. One with other contents is kept, and the next number is tried.
        if (info.isFile() && kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes)
            return copy;
    }
}

// Puts the bytes back as they are. The product in memory is not read again, so a later save()
// replaces them with its present state.
bool KpComplexProduct::restoreLayoutFile(const QByteArray& bytes) const
{
    return KpPLUGIN::writeWholeFile(layoutFilePathAndName(), bytes);
}

QString KpComplexProduct::productIDFilePathAndName() const
{
    return containerPath(QStringLiteral("productid.txt"));
}

QString KpComplexProduct::titleFilePathAndName() const
{
    return containerPath(QStringLiteral("title.xml"));
}

// An unknown type gives an empty path. checkAndSave() cannot open that, so its messages are
// returned but not written.
QString KpComplexProduct::warningsFilePathAndName(int checkType) const
{
    switch (checkType) {
    case 0: return containerPath(QStringLiteral("warnings.txt"));
    case 1: return containerPath(QStringLiteral("warnings_quality.txt"));
    case 2: return containerPath(QStringLiteral("warnings_incomplete.txt"));
    case 3: return containerPath(QStringLiteral("warnings_serious.txt"));
    default: return QString();
    }
}

void KpComplexProduct::setTitle(const QString& title)
{
    myTitle = title;
    myTitleSet = true;
    // The title the customer gave is written whole or not at all: one the disc could not take
    // (a full disc) is written by the next save, which tells when it fails again.
    if (!writeWhole(titleFilePathAndName(), titleBytes(title)))
        mySavePending = true;
}

QImage KpComplexProduct::createThumbnail(const QSize& size)
{
    if (myPageGroups.isEmpty())
        return QImage();
    KpGIPageGroup* first = myPageGroups.first();
    // The selection in the scene of the first page group is lost here, also when the thumbnail is
    // made while the product is open for editing.
    if (KpGScene* scene = first->kpgscene())
        scene->clearSelection();
    QIcon* icon = first->asIcon();
    return icon ? icon->pixmap(size).toImage() : QImage();
}

bool KpComplexProduct::saveAsThumbnail()
{
    const QString path = containerPath(QStringLiteral("thumbnail.jpg"));
    const QImage picture = createThumbnail(QSize(128, 128));
    // Without a picture an older thumbnail would show a state that no longer exists, so it is
    // removed, and this counts as success.
    if (picture.isNull()) {
        QFile::remove(path);
        return true;
    }
    QByteArray bytes;
    // The JPEG is encoded in memory first, so that writeWhole() gets the finished bytes and an
    // encoding error leaves the old file alone.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.save(&buffer, "JPEG") && writeWhole(path, bytes))
        return true;
    tellNotSaved();
    return false;
}

QString KpComplexProduct::pagesText(int pages)
{
    return pages == 1 ? tr2("1 page", "@1 Seite")
                      : tr2("%1 pages", "@%1 Seiten").arg(pages);
}

QString KpComplexProduct::lostPagesMessage()
{
    int found = 0;
    int expected = 0;
    // The two counts are used only when the pages do not fit; an empty result means that no pages
    // were lost. With 24 found and 26 expected the text says that the product has 24 pages but
    // must have 26 pages.
    if (hasPagesOfItsProduct(&found, &expected))
        return QString();
    return tr2("Pages of its layout were lost: the product has %1, but it must have %2.",
               "@Seiten seiner Gestaltung sind verloren gegangen: Das Produkt hat %1, es muss "
               "aber %2 haben.")
        .arg(pagesText(found), pagesText(expected));
}

// Collects messages about the product as a whole first and those of the page groups after them.
// The errors check also gathers the kinds of advice, each at most once, and the files concerned,
// and leaves both in members for checkAndSave().
QStringList KpComplexProduct::check(int checkType)
{
    QStringList messages;
    // What the customer can do about the errors (KpVerdictStamp::detailsFileName): "remake"
    // where the design is lost, "files" where pictures' files are to be put back, "change"
    // where the product is sound but must be changed to be ordered.
    QStringList advice;
    QStringList files;
    auto note = [&advice](const char* kind) {
        if (!advice.contains(QLatin1String(kind)))
            advice << QLatin1String(kind);
    };
    if (checkType == KpGIBase::errors) {
        // A product built in place of a lost layout is not the customer's until it is saved.
        if (KpPageVerdict::layoutFileLost(myContainer)) {
            messages << KpPageVerdict::lostLayoutMessage();
            note("remake");
        }
        const QString damage = KpPageVerdict::loadDamageMessage(*this);
        if (!damage.isEmpty()) {
            messages << damage;
            // Only missing originals can be cured by putting files back, so only this damage
            // brings the list of files with it. Any other damage found in loading means making the
            // product again.
            if (KpPageVerdict::loadDamage(*this) == QLatin1String("corrupt_document:missing_original")) {
                note("files");
                files << myMissingPictureFiles;
            } else {
                note("remake");
            }
        }
        // What an order refused of the product as it is now (also foretold before it started).
        const QString refused = KpPageVerdict::keptOrderRefusal(*this);
        if (!refused.isEmpty()) {
            messages << refused;
            note("change");
        }
    }
    // A product that lost pages cannot be ordered: its error is kept in the container (the
    // errors check, "warnings_serious.txt"), where the cart finds it before an order starts.
    if (checkType == KpGIBase::contents || checkType == KpGIBase::errors) {
        const QString lost = lostPagesMessage();
        if (!lost.isEmpty()) {
            messages << lost;
            note("remake");
        }
    }
    // Marks where the messages of the page groups begin. If two general messages exist, known is
    // 2, and a third one from a page group makes the comparison below true and adds the advice.
    const int known = messages.size();
    for (int row = 0; row < myPageGroups.size(); ++row) {
        KpGIPageGroup* pageGroup = myPageGroups.at(row);
        if (!pageGroup) {
            qDebug("KpComplexProduct::checkContents() 0==pagegroup; skipping it.");
            continue;
        }
        const QString caption = pageGroup->displayRole(row, myPageGroups.size(), myCoverType);
        for (const QString& message : pageGroup->check(checkType))
            messages << (caption.isEmpty() ? message : caption + QStringLiteral(": ") + message);
    }
    if (messages.size() > known)
        note("remake");
    // Other check types leave the stored advice of the last errors check as it is.
    if (checkType == KpGIBase::errors) {
        myVerdictAdvice = advice;
        myVerdictFiles = files;
    }
    return messages;
}

QStringList KpComplexProduct::checkAndSave(int checkType)
{
    const QStringList messages = check(checkType);
    QFile file(warningsFilePathAndName(checkType));
    // Opening the file empties it, so a check that finds nothing also clears the messages of an
    // earlier run and leaves an empty file behind.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && !messages.isEmpty())
        file.write(messages.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.close();
    // The cart judges the product again once its files change (KpVerdictStamp).
    if (checkType == KpGIBase::errors) {
        KpPageVerdict::keepVerdictDetails(myContainer.absolutePath(),
                                          messages.isEmpty() ? QStringList() : myVerdictAdvice,
                                          messages.isEmpty() ? QStringList() : myVerdictFiles);
        KpPLUGIN::KpVerdictStamp::keep(myContainer.absolutePath(), KpProductPluginFacade::language());
    }
    return messages;
}

// The limit agrees with the protocol version 02000000 that createVLXml() writes. Version 0 is not
// treated as old, and a product that was not loaded from an existing file is not tested at all.
bool KpComplexProduct::checkTextVersionWarning()
{
    if (!myLoadedFromFile || !myLayoutDocument)
        return false;
    const int version = KpVarnLayoutElement(myLayoutDocument->documentElement()).documentVersion();
    return version != 0 && version < 2000000;
}

// Compares only the number of page groups and the number of pages in each with a product freshly
// built from the template; their contents do not matter. If the reference cannot be built, the
// answer is true, because there is nothing to compare with.
bool KpComplexProduct::isWellFormed()
{
    // The reference product is built from the template in a folder of its own, quietly.
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return true;
    const QDir folder(temporary.filePath(myContainer.dirName()));
    // Declared after the temporary folder and so destroyed before it: the reference product is
    // gone when its files are deleted.
    std::unique_ptr<KpComplexProduct> reference(
        KpProductPluginFactory::instance()->createProduct(folder, myProductID, nullptr));
    if (!reference)
        return true;
    // Must be set before init(), which would otherwise copy the template through the host and
    // could show message boxes.
    reference->setQuietLoading(true);
    reference->copyFromTemplate(false);
    reference->init();
    if (reference->myPageGroups.size() != myPageGroups.size())
        return false;
    for (int row = 0; row < myPageGroups.size(); ++row) {
        if (reference->myPageGroups.at(row)->pages().size() != myPageGroups.at(row)->pages().size())
            return false;
    }
    return true;
}

bool KpComplexProduct::copyToTemplate(const QDir& target)
{
    KpLumoraInterface* h = host();
    if (!h)
        return false;
    h->createCPRTemplate(myContainer.dirName(), target);
    // Success only when this copy put the product's layout there: a layout.xml left from an
    // earlier template in the same folder does not count.
    QFile copied(target.filePath(QStringLiteral("layout.xml")));
    QFile own(myContainer.filePath(QStringLiteral("layout.xml")));
    if (!copied.open(QIODevice::ReadOnly) || !own.open(QIODevice::ReadOnly))
        return false;
    return copied.readAll() == own.readAll();
}

// ---- page groups ------------------------------------------------------------------------------------

KpGIPageGroup* KpComplexProduct::pageGroupAt(int index) const
{
    if (index < 0 || index >= myPageGroups.size())
        return nullptr;
    return myPageGroups.at(index);
}

KpGIPageGroup* KpComplexProduct::nextPage(KpGIPageGroup* pageGroup) const
{
    const int index = myPageGroups.indexOf(pageGroup);
    // Without this test a page group that is not in the list (index -1) would get the first one as
    // its successor. After the last page group pageGroupAt() returns null.
    return index < 0 ? nullptr : pageGroupAt(index + 1);
}

void KpComplexProduct::addPageGroup(KpGIPageGroup* pageGroup, int row)
{
    // The row is brought into range before the views are told, as they must hear the row really
    // used. With five page groups, 9 becomes 5 and -1 becomes 0.
    row = qBound(0, row, int(myPageGroups.size()));
    beginInsertRows(QModelIndex(), row, row);
    myPageGroups.insert(row, pageGroup);
    if (KpGScene* scene = pageGroup->kpgscene())
        scene->setPixmapQuality(1);
    endInsertRows();
}

// Takes the page group out without deleting it. Whoever removes it must keep or delete it, since
// the destructor deletes only those still in the list. The pixmap quality goes back to 0, the
// counterpart of the 1 set by addPageGroup().
void KpComplexProduct::removePageGroup(KpGIPageGroup* pageGroup)
{
    const int row = myPageGroups.lastIndexOf(pageGroup);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    myPageGroups.removeAt(row);
    if (KpGScene* scene = pageGroup->kpgscene())
        scene->setPixmapQuality(0);
    endRemoveRows();
}


bool KpComplexProduct::isMoveable(KpGIPageGroup* pageGroup) const
{
    return pageGroup && pageGroup->isMoveable();
}

void KpComplexProduct::createMovePageCommand(int from, int to)
{
    // push() runs the command at once, so the move has been tried when this returns. The stack
    // owns the command.
    myUndoStack->push(new KpComMovePage(this, from, to));
}

bool KpComplexProduct::movePage(int from, int to)
{
    KpGIPageGroup* moved = pageGroupAt(from);
    KpGIPageGroup* target = pageGroupAt(to);
    // The target is tested as well as the moved page group, because it gives up its place: a fixed
    // entry must not be pushed aside by a drop on it.
    if (!moved || !target || from == to || !isMoveable(moved) || !isMoveable(target))
        return false;
    // The entries in between shift by one: moving 1 to 4 turns A B C D E into A C D E B. The
    // signal below therefore covers rows 1 to 4, not just the two ends.
    myPageGroups.move(from, to);
    emit dataChanged(index(qMin(from, to)), index(qMax(from, to)));
    emit selectItem(index(to), QItemSelectionModel::ClearAndSelect);
    save();
    beginResetModel();
    endResetModel();
    return true;
}

int KpComplexProduct::numberOfPages(const QMap<QString, QString>& properties)
{
    bool ok = false;
    const int pages = properties.value(QStringLiteral("pages")).toInt(&ok);
    // A missing or unreadable value gives the default, whereas a readable 0 is returned as it is.
    return ok ? pages : numberOfPagesDefault();
}


// ---- changes and undo ----------------------------------------------------------------------------------

void KpComplexProduct::contentsChanged(KpGIPageGroup* pageGroup)
{
    const int row = myPageGroups.indexOf(pageGroup);
    if (row >= 0) {
        myDirtyPages.insert(row);
        emit dataChanged(index(row), index(row));
    }
    // The whole product is saved at once, even when the page group is not in the list and no row
    // could be marked.
    save();
}

// Takes over the commands. With a product they go to its undo stack, which runs and owns them;
// otherwise they are run and deleted here, and the change cannot be undone. Pointers to them must
// not be used after the call unless the stack is known to hold them.
bool KpComplexProduct::exec(const QList<QUndoCommand*>& commands, bool push,
                            KpComplexProduct* product, const QString& macroText)
{
    if (commands.isEmpty())
        return false;
    if (push && product) {
        // Three commands with a text become one undo step. Without a text they remain three, and a
        // single command needs no macro around it.
        const bool macro = commands.size() > 1 && !macroText.isEmpty();
        if (macro)
            product->undoStack()->beginMacro(macroText);
        for (QUndoCommand* command : commands)
            product->undoStack()->push(command);
        if (macro)
            product->undoStack()->endMacro();
        return true;
    }
    if (push)
        qWarning("KpComplexProduct::exec WARNING Should put commands on Undo-Stack but that is "
                 "0. Executing commands without putting them on Undo-Stack.");
    for (QUndoCommand* command : commands) {
        command->redo();
        delete command;
    }
    return true;
}

bool KpComplexProduct::changeRestrictionsToStandard(int standardRestrictions)
{
    // 0 stands for no standard to apply; the page groups keep their restrictions, and the call
    // still succeeds.
    if (standardRestrictions == 0)
        return true;
    for (KpGIPageGroup* pageGroup : myPageGroups)
        pageGroup->changeRestrictionsToStandard(standardRestrictions);
    return true;
}

void KpComplexProduct::deleteMenu()
{
    KpActionCommand::chooseAction(
        KpProductPluginFacade::translate(
            tr("What kind of elements do you want to remove?"),
            tr("@Welche Elemente möchten Sie entfernen?")),
        {new KpActionCommandRemoveBackgrounds(*this), new KpActionCommandRemoveFrames(*this),
         new KpActionCommandRemoveImageContent(*this)},
        *myUndoStack);
}

// ---- properties -------------------------------------------------------------------------------------------

void KpComplexProduct::setProductID(const QString& productID)
{
    myProductID = productID;
    // The properties belong to the product ID and have to be fetched again with it.
    updateCachedProperties();
}

// Without a host, or without a covertype entry, the cover type becomes 0, which the rest of the
// class reads as having no cover. The print rectangles are dropped because their borders come from
// these properties.
void KpComplexProduct::updateCachedProperties()
{
    KpLumoraInterface* h = host();
    myProperties = h ? h->getProductPluginProperties(myProductID) : QMap<QString, QString>();
    invalidatePrintRectCache();
    myCoverType = myProperties.value(QStringLiteral("covertype")).toInt();
}

QString KpComplexProduct::productLine()
{
    // A flag marks the value as read, since an empty text can be a genuine result and could not
    // serve as the mark.
    if (!myProductLineRead) {
        myProductLine = myProperties.value(QStringLiteral("productLine"));
        myProductLineRead = true;
    }
    return myProductLine;
}

bool KpComplexProduct::usesAutoOptimize()
{
    // Case and surrounding blanks do not matter, but only the word "true" switches it on; a value
    // such as "1" counts as off.
    return myProperties.value(QStringLiteral("AutoOptimize")).trimmed().toLower() ==
           QLatin1String("true");
}

QSizeF KpComplexProduct::pixelSize(const QMap<QString, QString>& properties)
{
    return QSizeF(real(properties, QStringLiteral("main_width")),
                  real(properties, QStringLiteral("main_height")));
}

// A negative stored value means that nothing has been worked out yet. The property of the product
// is preferred; only if it is missing or 0 is the resolution derived from the picture size in
// pixels and the first page.
int KpComplexProduct::optimalDPI()
{
    if (myOptimalDPI >= 0)
        return myOptimalDPI;
    myOptimalDPI = myProperties.value(QStringLiteral("optimalDPI")).toInt();
    if (myOptimalDPI != 0)
        return myOptimalDPI;
    const KpGIPageGroup* first = myPageGroups.isEmpty() ? nullptr : myPageGroups.first();
    const QList<KpPage*> pages = first ? first->pages() : QList<KpPage*>();
    if (pages.isEmpty())
        return myOptimalDPI;
    double pw = pages.first()->width();
    double ph = pages.first()->height();
    const QSizeF pixels = pixelSize(myProperties);
    // A page turned against the picture is taken turned, without rounding its sides.
    if ((ph < pw) != (pixels.height() < pixels.width()))
        std::swap(pw, ph);
    KpLumoraInterface* h = host();
    const double f = h ? h->unitConversionFactor() : 1.0;
    // Pixels per unit of the page, scaled by ten times the host's factor and rounded to the
    // nearest integer. With a factor of 2.54, 3000 pixels on a width of 254 give 2.54 * 10 * 3000
    // / 254 = 300. A side of 0 gives 0 instead of a division by zero, and the larger result of the
    // two directions is used.
    const int dpiX = pw == 0 ? 0 : int(f * 10.0 * pixels.width() / pw + 0.5);
    const int dpiY = ph == 0 ? 0 : int(f * 10.0 * pixels.height() / ph + 0.5);
    myOptimalDPI = qMax(dpiX, dpiY);
    return myOptimalDPI;
}

// Grades a resolution from 1 (worst) to 5 by its share of the optimal one. With an optimum of 300,
// a resolution of 200 gives 0.67 and grade 3. The limits themselves belong to the lower grade, so
// exactly 300 gives 4.
int KpComplexProduct::resolutionQuality(double resolution)
{
    const int optimal = optimalDPI();
    // With no optimum there is nothing to divide by, and any positive resolution gets the best
    // grade.
    if (optimal == 0)
        return resolution > 0 ? 5 : 1;
    const double q = resolution / double(optimal);
    if (q > 1.0)
        return 5;
    if (q > 0.8)
        return 4;
    if (q > 0.6)
        return 3;
    if (q > 0.4)
        return 2;
    return 1;
}

QPixmap* KpComplexProduct::qualityPixmap(int level)
{
    if (level < 1 || level > 5)
        return nullptr;
    // A reference to the slot, so that the loaded icon stays cached there; a slot still empty
    // after a failed load is tried again next time. Levels 1 to 5 use slots 0 to 4 and the icons
    // quality_0 to quality_4. The product deletes the pixmaps, so callers must not.
    QPixmap*& icon = myQualityIcons[level - 1];
    if (!icon) {
        if (KpLumoraInterface* h = host())
            icon = h->loadIcon(QStringLiteral("quality_") + QString::number(level - 1));
    }
    return icon;
}

// Looks the name up in the loaded document, where the first match counts. A missing name and a
// text that is not a number both give 0.0, so the caller cannot tell them from a real 0.
double KpComplexProduct::define(const QString& name) const
{
    if (!myLayoutDocument)
        return 0.0;
    const QDomElement defines =
        myLayoutDocument->documentElement().firstChildElement(QStringLiteral("defines"));
    for (QDomElement d = defines.firstChildElement(QStringLiteral("define")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("define"))) {
        if (d.attribute(QStringLiteral("variable")) == name)
            return d.text().toDouble();
    }
    return 0.0;
}

KpResourceMask* KpComplexProduct::decoration(char layoutType) const
{
    auto it = myDecorations.constFind(layoutType);
    if (it != myDecorations.constEnd())
        return *it;
    KpResourceMask* mask = nullptr;
    if (KpLumoraInterface* h = host()) {
        mask = KpResourceMask::tryCreateDecoration(
            {QDir(h->resourceDir(QStringLiteral("decoration")))}, myProductID,
            KpGIPageGroup::layoutTypeNameStatic(layoutType));
    }
    // A null result is stored too. The lookup above uses constFind() to tell it from a type not
    // asked for yet, so a layout type without a decoration is searched for only once. The product
    // owns the masks.
    myDecorations.insert(layoutType, mask);
    return mask;
}

KpResourceMask* KpComplexProduct::decoration(const KpGIPageGroup* pageGroup) const
{
    return pageGroup ? decoration(pageGroup->layoutType()) : nullptr;
}

QString KpComplexProduct::productname()
{
    return tr2("Photobook", "@Fotobuch");
}

// ---- rectangles --------------------------------------------------------------------------------------------

QRectF KpComplexProduct::printRect(const KpPage* page, const KpGScene*, bool withTurnover)
{
    if (!page)
        return QRectF();
    // The key is the page's ID, which calculatePrintRect() treats as its role, not the page
    // object. Pages with the same ID share one entry, which is right only as long as their
    // rectangles are equal.
    QHash<int, QRectF>& cache = withTurnover ? myPrintRectsOuter : myPrintRectsInner;
    auto it = cache.constFind(page->ID());
    if (it != cache.constEnd())
        return *it;
    const QRectF rect = calculatePrintRect(page, withTurnover);
    cache.insert(page->ID(), rect);
    return rect;
}

// Must be called whenever a page rectangle or the product properties change, as the orientation
// and page size commands do; otherwise printRect() goes on returning the old geometry.
void KpComplexProduct::invalidatePrintRectCache()
{
    myPrintRectsInner.clear();
    myPrintRectsOuter.clear();
}

QRectF KpComplexProduct::calculatePrintRect(const KpPage* page, bool withTurnover)
{
    if (!page)
        return QRectF();
    const int role = page->ID();
    const bool isCover = role == KpPage::cover_back || role == KpPage::cover_spine ||
                         role == KpPage::cover_front || role == KpPage::cover_single_img;
    // The kind is the prefix of the property names: a cover reads "coverborderwidthcm" and falls
    // back to "coverbordercm", an inner page does the same with "inlet".
    const QString kind = isCover ? QStringLiteral("cover") : QStringLiteral("inlet");
    const QMap<QString, QString>& p = myProperties;
    const double bw = propertyCm(p, kind + "borderwidthcm", kind + "bordercm");
    const double bh = propertyCm(p, kind + "borderheightcm", kind + "bordercm");
    // The sign turns the border outwards or inwards. For a page of 200 by 100 at (0, 0) and
    // borders of 3, the outer rectangle starts at (-3, -3) with 206 by 106, the inner one at (3,
    // 3) with 194 by 94.
    const double s = withTurnover ? 1.0 : -1.0;
    QRectF rect = page->adjusted(-s * bw, -s * bh, s * bw, s * bh);
    if (!withTurnover || role == 0)
        return rect;
    const double tw = propertyCm(p, kind + "turnoverwidthcm", kind + "turnovercm");
    const double th = propertyCm(p, kind + "turnoverheightcm", kind + "turnovercm");
    // The turnover is added at top and bottom for each role that gets here, but sideways only on
    // the outer edge: left for a back cover or left page, right for a front cover or right page.
    // In the example above, a sideways turnover of 5 moves the right edge of a front cover from
    // 203 to 208. Spine and single-image covers get none at the sides, where neighbours or no
    // outer page follow.
    rect.adjust(0, -th, 0, th);
    if (role == KpPage::cover_back || role == KpPage::inlet_left)
        rect.adjust(-tw, 0, 0, 0);
    else if (role == KpPage::cover_front || role == KpPage::inlet_right)
        rect.adjust(0, 0, tw, 0);
    return rect;
}

QPainterPath KpComplexProduct::clipPathOfView(const KpPage* page, const KpGScene*)
{
    QPainterPath path;
    // A null page gives an empty path.
    if (page)
        path.addRect(*page);
    return path;
}

// ---- content queries ------------------------------------------------------------------------------------------

bool KpComplexProduct::isSelfContent() const
{
    for (const KpGIPageGroup* pageGroup : myPageGroups) {
        const KpGScene* scene = pageGroup->kpgscene();
        // One server-based image anywhere is enough for false. Page groups without a scene have
        // nothing to contribute and are passed over.
        if (scene && scene->hasServerBasedImages())
            return false;
    }
    return true;
}

// Returns the missing files by the caption of their page group. A picture missing in several
// places has an entry for each, and the entries are sorted by caption, not by page order. The
// optional set boxes also receives the image boxes concerned; their items stay with the scene.
QMultiMap<QString, QString> KpComplexProduct::missingImages(bool checkOriginals,
                                                           bool backgroundsOnly,
                                                           QSet<KpGIImg*>* boxes)
{
    QMultiMap<QString, QString> missing;
    for (int row = 0; row < myPageGroups.size(); ++row) {
        KpGIPageGroup* pageGroup = myPageGroups.at(row);
        KpGScene* scene = pageGroup ? pageGroup->kpgscene() : nullptr;
        if (!scene)
            continue;
        const QList<QGraphicsItem*> items = scene->items(Qt::AscendingOrder);
        for (QGraphicsItem* item : items) {
            // The type test is what makes the static_cast below valid.
            if (item->type() != KpGIImgContent::Type)
                continue;
            auto* content = static_cast<KpGIImgContent*>(item);
            KpResourceImg* resource = content->resourceImg();
            if (!resource || (backgroundsOnly && !content->isBackground()))
                continue;
            // Either the original or the preview is asked for, never both, so a picture with a
            // preview but no original is missing only when checkOriginals is set.
            if (checkOriginals ? resource->hasOriginal() : resource->hasPreview())
                continue;
            missing.insert(pageGroup->displayRole(row, myPageGroups.size(), myCoverType),
                           resource->originalReference());
            if (boxes && item->parentItem() && item->parentItem()->type() == KpGIImg::Type)
                boxes->insert(static_cast<KpGIImg*>(item->parentItem()));
        }
    }
    return missing;
}

QMultiMap<QString, QString> KpComplexProduct::requiredFilesOnServer()
{
    // Asks for the originals of background pictures only, and needs no boxes.
    return missingImages(true, true, nullptr);
}

void KpComplexProduct::invalidateIcons()
{
    for (KpGIPageGroup* pageGroup : myPageGroups) {
        if (KpGScene* scene = pageGroup->kpgscene())
            scene->invalidateIcon();
    }
}

QString KpComplexProduct::containerPath(const QString& fileName) const
{
    return myContainer.absoluteFilePath(fileName);
}

// ---- document error -------------------------------------------------------------------------------------------------

void KpComplexProduct::setDocumentError(const KpException& error)
{
    // A newer error replaces the older one. That is why init() hands the damage code found in
    // reading to KpPageVerdict, where a later error does not reach it.
    myDocumentError = std::make_unique<KpException>(error);
}

void KpComplexProduct::clearDocumentError()
{
    // No object means no error, which is how layoutReadWhole() and init() read it.
    myDocumentError.reset();
}

} // namespace fun_040904
