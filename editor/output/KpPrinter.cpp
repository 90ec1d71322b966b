/*
 * Renders the scenes of a product onto PDF pages and writes the XML that describes them. The plain
 * printer walks through a scene's pages and opens a new PDF page before each one except the very
 * first. The layered printer paints a whole scene in one call; layout items close their layers
 * during that call through finishLayer(), and the list of finished items then tells which PDF
 * pages the scene produced. Both printers fill the properties of their XML through the same
 * function, so the files of one printer carry the same creation time. createAdditionalFiles()
 * belongs after the last scene, because the layered printer completes and saves its documents
 * there.
 */
#include "KpPrinter.h"
#include "KpWholeFile.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>

#include "KpComplexProduct.h"
#include "KpGIBase.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"

namespace fun_040904 {

const char* const KpPrinter::layoutNamespace = "urn:kplumora:varn:layout:1.0";
const char* const KpPrinter::layoutSchemaLocation = "varn_layout.xsd";
const char* const KpPrinter::optimizeNamespace = "urn:kplumora:varn:optimize:1.0";
const char* const KpPrinter::schemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

namespace {

// The returned element is a handle to the node already in the tree, so a caller can still set
// attributes on it, as is done for created_timestamp. The text goes in as a text node, so
// characters such as & and < are escaped when the document is written.
QDomElement appendText(QDomDocument& document, QDomElement& parent, const QString& tag,
                       const QString& text)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
    return element;
}

// Builds a tag whose value sits in a nested ID element: "program" with "lumora" becomes
// program/ID/lumora. An empty id still gives the ID element, so the structure stays the same when
// a value is not known.
QDomElement appendWithID(QDomDocument& document, QDomElement& parent, const QString& tag,
                         const QString& id)
{
    QDomElement element = document.createElement(tag);
    appendText(document, element, QStringLiteral("ID"), id);
    parent.appendChild(element);
    return element;
}

// The layer layout names its PDF without a folder: "/out/layer.pdf" becomes "layer.pdf".
QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// ---- KpPrinter ------------------------------------------------------------------------------

KpPrinter::KpPrinter(KpComplexProduct& product, const QString& pdfPath)
    : QPdfWriter(pdfPath), myProduct(product), myCreated(QDateTime::currentDateTime()),
      myOutputFileName(pdfPath)
{
    // The resolution is fixed: the screen's would make every machine write other files.
    setResolution(72);
    // Must agree with the pdf_output_version that hullText() writes into the layout file.
    setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    // A4 holds until setFirstPageSize() or renderScene() sets another size. The zero margins
    // matter, since width() and height() would otherwise leave the margins out and the scene would
    // not fill the sheet.
    setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    setCreator(QStringLiteral("lumora"));
}

KpPrinter::~KpPrinter() = default;

// The plain printer has no layers to close; it reports success without starting a page, so a call
// here does not disturb the page sequence.
bool KpPrinter::finishLayer(KpGIBase*, const KpLayerOptimizeData&)
{
    return true;
}

namespace {

// A PDF page of the printed size of a page (layout units are millimetres), without margins.
QPageLayout pageLayoutFor(const QSizeF& printSize)
{
    // ExactMatch keeps the given measurements instead of snapping to a standard format of nearly
    // the same size. Portrait means "not turned" here: a page 300 wide and 200 high stays 300
    // wide.
    return QPageLayout(QPageSize(printSize, QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

// A size without width or height is ignored and the A4 page of the constructor stays.
void KpPrinter::setFirstPageSize(const QSizeF& printSize)
{
    if (printSize.width() > 0 && printSize.height() > 0)
        setPageLayout(pageLayoutFor(printSize));
}

// Paints each page of the scene on its own PDF page. myFirstPage lives in the printer, not in this
// call, so a second scene continues the same PDF with a new page. A missing scene counts as a
// failure, unlike in the layered printer.
bool KpPrinter::renderScene(QPainter& painter, KpGScene* scene)
{
    bool result = true;
    if (!scene)
        return false;
    // The page layout has to be set before newPage() to apply to the page being started, and the
    // device size has to be read after it.
    for (KpPage* page : scene->pageList()) {
        const QRectF printed = myProduct.printRect(page, scene, true);
        // The painter has already opened the first PDF page when painting begins; calling
        // newPage() for it would leave an empty sheet in front.
        if (!myFirstPage) {
            // Every PDF page has its page's printed size, so that a cover's back, spine and
            // front keep their proportions (an A4 page would stretch each of them unevenly).
            if (printed.width() > 0 && printed.height() > 0)
                setPageLayout(pageLayoutFor(printed.size()));
            // newPage() stands first so that it still runs after an earlier failure; the other way
            // round, && would skip it and the remaining pages would be painted on top of each
            // other.
            result = newPage() && result;
        }
        // The whole PDF page, whatever its size.
        const QRect device(0, 0, width(), height());
        // Viewport and window are the same rectangle, so one painter unit is one device unit. They
        // are set again for each page because the size may have changed: at 72 dpi a page 210 mm
        // wide is about 595 units wide.
        painter.setViewport(device);
        painter.setWindow(device);
        // These two members tell the scene and its items which page is being printed. They are
        // reset straight after render(), so that later drawing is not taken for printing.
        scene->myCurrentPageID = page->ID();
        scene->myIsPrinting = true;
        scene->render(&painter, QRectF(device), printed, Qt::IgnoreAspectRatio);
        scene->myCurrentPageID = 0;
        scene->myIsPrinting = false;
        myFirstPage = false;
    }
    return result;
}

// Static and not virtual: createVLXHull() uses this text even when called on a layered printer,
// whose own hullText() serves only createVoxHull().
QString KpPrinter::hullText()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><varn_layout_xml><pages "
                          "pdf_output_version=\"1.4\" underlying_coord_system=\"topdown\"/>"
                          "</varn_layout_xml>");
}

QDomDocument KpPrinter::createVLXHull() const
{
    QDomDocument document;
    document.setContent(hullText());
    QDomElement root = document.documentElement();
    root.setAttribute(QStringLiteral("xmlns"), QLatin1String(layoutNamespace));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(schemaInstanceNamespace));
    // schemaLocation is a pair separated by a blank: the namespace, then the schema file for it.
    root.setAttribute(QStringLiteral("xsi:schemaLocation"),
                      QLatin1String(layoutNamespace) + QLatin1Char(' ')
                          + QLatin1String(layoutSchemaLocation));
    QDomElement protocol = document.createElement(QStringLiteral("protocol_version"));
    appendText(document, protocol, QStringLiteral("ID"), QStringLiteral("010000"));
    appendText(document, protocol, QStringLiteral("name"), QStringLiteral("multi_picture_product"));
    root.appendChild(protocol);
    QDomElement properties = document.createElement(QStringLiteral("properties"));
    // The element is not yet attached to the root here; it already belongs to the document, which
    // is all that fillPropertiesElement() needs to create children.
    fillPropertiesElement(properties);
    root.appendChild(properties);
    // Appending a node that is already in the tree moves it. This puts pages behind the two new
    // elements, giving the order protocol_version, properties, pages.
    root.appendChild(root.firstChildElement(QStringLiteral("pages")));
    return document;
}

// The time is taken once, in the constructor, so repeated calls agree. The text carries no zone of
// its own; the timespec attribute set in fillPropertiesElement() supplies it. With a local time of
// UTC+1, 15:05:09 is written as 14:05:09.
QString KpPrinter::createdTimestamp() const
{
    return myCreated.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

void KpPrinter::fillPropertiesElement(QDomElement& properties) const
{
    // A QDomDocument is a shared handle, so the elements created here belong to the caller's
    // document and not to a copy.
    QDomDocument document = properties.ownerDocument();
    // May be null when the editor runs without a host; key account, language and country are then
    // written as empty elements.
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    QDomElement generator = document.createElement(QStringLiteral("generator"));
    appendWithID(document, generator, QStringLiteral("program"), QStringLiteral("lumora"));
    appendWithID(document, generator, QStringLiteral("version"),
                 KpPluginConfig::instance()->version());
    properties.appendChild(generator);
    QDomElement productid = document.createElement(QStringLiteral("productid"));
    appendText(document, productid, QStringLiteral("ID"), myProduct.productID());
    appendText(document, productid, QStringLiteral("name"),
               myProduct.getProperties().value(QStringLiteral("main_name")));
    properties.appendChild(productid);
    QDomElement vendor = document.createElement(QStringLiteral("vendor"));
    appendWithID(document, vendor, QStringLiteral("customer"), QString());
    appendWithID(document, vendor, QStringLiteral("keyaccount"),
                 host ? host->keyaccount() : QString());
    appendText(document, vendor, QStringLiteral("language"), host ? host->language() : QString());
    appendText(document, vendor, QStringLiteral("country"), host ? host->country() : QString());
    properties.appendChild(vendor);
    QDomElement created = appendText(document, properties, QStringLiteral("created_timestamp"),
                                      createdTimestamp());
    created.setAttribute(QStringLiteral("timespec"), QStringLiteral("UTC"));
}

bool KpPrinter::saveXml(const QDomDocument& document, const QString& path)
{
    const QByteArray bytes = document.toByteArray(1);
    const bool ok = KpPLUGIN::writeWholeFile(path, bytes);
    if (!ok) {
        qWarning().noquote() << "KpPrinter::saveXml --- WARNING: could not write" << path;
    }
    return ok;
}

// ---- KpPrinterLayer -----------------------------------------------------------------------------

KpPrinterLayer::KpPrinterLayer(KpComplexProduct& product, const QString& basePath,
                               const QString& pdfPath)
    : KpPrinter(product, pdfPath), myLayerLayoutPath(basePath + QStringLiteral(".vlx")),
      myOptimizePath(basePath + QStringLiteral(".vox"))
{
    // The pages elements are handles into the two documents, so they can be fetched only after the
    // documents are assigned. Pages appended to them later end up in the saved files.
    myLayerLayout = createVLXHull();
    myLayerLayoutPages = myLayerLayout.documentElement().firstChildElement(QStringLiteral("pages"));
    myOptimize = createVoxHull();
    myOptimizePages = myOptimize.documentElement().firstChildElement(QStringLiteral("pages"));
}

KpPrinterLayer::~KpPrinterLayer() = default;

QString KpPrinterLayer::hullText()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><varn_optimize_xml>"
                          "<protocol_version><ID>010000</ID></protocol_version><properties/>"
                          "<pages/></varn_optimize_xml>");
}

// Unlike in the layout hull, all parts are already in the right order in the text, so properties
// is filled in place.
QDomDocument KpPrinterLayer::createVoxHull() const
{
    QDomDocument document;
    document.setContent(hullText());
    QDomElement root = document.documentElement();
    root.setAttribute(QStringLiteral("xmlns"), QLatin1String(optimizeNamespace));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(schemaInstanceNamespace));
    QDomElement properties = root.firstChildElement(QStringLiteral("properties"));
    fillPropertiesElement(properties);
    return document;
}

// pageID is the number of a PDF page, counted from 1, and not the ID of a KpPage. The
// modifications come from a set, so each type appears once per page.
void KpPrinterLayer::applyDataToPage(const KpLayerOptimizeData& data, int pageID)
{
    QDomElement page = myOptimize.createElement(QStringLiteral("page"));
    page.setAttribute(QStringLiteral("type"), data.name());
    page.setAttribute(QStringLiteral("pageid"), pageID);
    for (const QString& modification : data.modifications()) {
        QDomElement modified = myOptimize.createElement(QStringLiteral("modified"));
        modified.setAttribute(QStringLiteral("type"), modification);
        page.appendChild(modified);
    }
    myOptimizePages.appendChild(page);
}

// The item has finished painting on the current page, so the new page is for whatever follows.
// After the append, the size of the list is the number of the page just closed: the first item
// gives 1, the third gives 3.
bool KpPrinterLayer::finishLayer(KpGIBase* item, const KpLayerOptimizeData& data)
{
    const bool result = newPage();
    myFinishedItems.append(item);
    applyDataToPage(data, myFinishedItems.size());
    return result;
}

// Paints all pages of the scene as one area, then describes for each page which layers lie on it.
// A missing or empty scene is no error here, as it adds neither layers nor pages.
bool KpPrinterLayer::renderScene(QPainter& painter, KpGScene* scene)
{
    if (!scene || scene->pageList().isEmpty())
        return true;
    scene->myIsPrinting = true;
    // The smallest rectangle around the printed areas of all pages. It starts as a null rectangle,
    // which the first page replaces.
    QRectF area;
    for (KpPage* page : scene->pageList()) {
        const QRectF r = myProduct.printRect(page, scene, true);
        area = area.isNull() ? r : area.united(r);
    }
    // Items from this index on were finished by this scene. With two layers already closed, k is 2
    // and the next item gets index 2 and PDF page 3. Earlier items are not touched again, so their
    // scenes need not be alive any more.
    const int k = myFinishedItems.size();
    // finishLayer() is reached from inside this call, so myFinishedItems grows while it runs. The
    // area is stretched to the whole window; the width and height written with each img give the
    // true proportions back.
    scene->render(&painter, QRectF(painter.window()), area, Qt::IgnoreAspectRatio);
    scene->myIsPrinting = false;
    const QString pdfName = lastComponent(myOutputFileName);
    for (KpPage* page : scene->pageList()) {
        const QRectF r = myProduct.printRect(page, scene, true);
        QDomElement element = myLayerLayout.createElement(QStringLiteral("page"));
        element.setAttribute(QStringLiteral("width"), r.width());
        element.setAttribute(QStringLiteral("height"), r.height());
        for (int i = k; i < myFinishedItems.size(); ++i) {
            KpGIBase* item = myFinishedItems.at(i);
            if (!item || !item->toGI())
                continue;
            // An item belongs to the pages it names. A page group item is taken for any page it
            // touches, whether it names that page or not.
            const bool belongs = item->pageIDs().contains(page->ID())
                                 || item->toGI()->type() == KpProductPluginFactory::PageGroupType;
            // The geometric test drops layers that would show nothing on this page.
            if (!belongs || !r.intersects(item->toGI()->sceneBoundingRect()))
                continue;
            QDomElement img = myLayerLayout.createElement(QStringLiteral("img"));
            img.setAttribute(QStringLiteral("src"), pdfName);
            img.setAttribute(QStringLiteral("page"), i + 1);
            img.setAttribute(QStringLiteral("width"), area.width());
            img.setAttribute(QStringLiteral("height"), area.height());
            // Position of the whole area relative to this page. If the area starts at 0 and the
            // page at 210, x is -210: the image is shifted left so that the page's own part falls
            // onto it.
            img.setAttribute(QStringLiteral("x"), area.x() - r.x());
            img.setAttribute(QStringLiteral("y"), area.y() - r.y());
            element.appendChild(img);
        }
        myLayerLayoutPages.appendChild(element);
    }
    return true;
}

// Call once, after the last scene, as each call adds another closing page to the optimisation
// document. The second file is still written when the first one fails.
bool KpPrinterLayer::createAdditionalFiles()
{
    const bool ok1 = saveXml(myLayerLayout, myLayerLayoutPath);
    // Each finishLayer() leaves a fresh page open, so the PDF has one page more than there are
    // layers. After three layers this describes page 4 as "empty".
    applyDataToPage(KpLayerOptimizeData(QStringLiteral("empty")), myFinishedItems.size() + 1);
    const bool ok2 = saveXml(myOptimize, myOptimizePath);
    return ok1 && ok2;
}

} // namespace fun_040904
