#include "KpFuzzTargets.h"
#include "KpFuzzFeeds.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpControllerWidget.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpDeliveryMethods.h"
#include "KpExifLibExif.h"
#include "KpFatal.h"
#include "KpGroupSetList.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageLoaderMPO.h"
#include "KpImageLoaderQt.h"
#include "KpImageLoaderTiff.h"
#include "KpImageSettings.h"
#include "KpMapReaders.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpRowReaders.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpXmlText.h"
#include "KpZIP.h"

namespace KpFuzzTargets {

namespace {

QString& workFolder()
{
    static QString folder;
    return folder;
}

// The bytes as a file of that name in the work folder; its path.
QString asFile(const QString& name, const QByteArray& bytes)
{
    const QString path = workFolder() + QLatin1Char('/') + name;
    KpTestSupport::writeFile(path, bytes);
    return path;
}

// ---- pictures -------------------------------------------------------------------------------

void feedJpeg(const QByteArray& bytes)
{
    QByteArray exif;
    QByteArray icc;
    KpImageLoaderJPEG loader;
    delete loader.loadFromData(bytes, &exif, &icc);
    // The EXIF reader reads the file itself.
    KpPLUGIN::KpExifLibExif reader;
    if (reader.setContent(asFile(QStringLiteral("picture.jpg"), bytes)) && reader.hasExif()) {
        for (unsigned long tag : { 0x0112ul, 0x9003ul, 0x010Ful, 0x0110ul, 0xA002ul, 0x829Aul })
            reader.value(tag);
    }
}

void feedTiff(const QByteArray& bytes)
{
    QByteArray exif;
    QByteArray icc;
    KpImageLoaderTiff loader;
    QString path = asFile(QStringLiteral("picture.tif"), bytes);
    delete loader.load(path, &exif, &icc);
    int width = 0;
    int height = 0;
    delete loader.loadThumb(path, 124, 124, &width, &height, &exif, &icc);
}

// A PNG through the loader of its suffix (the row reader): the header alone, the thumbnail
// into a small box, and the whole picture when its header shows it small (a large one would
// cost its whole decode on every input).
void feedPng(const QByteArray& bytes)
{
    QString path = asFile(QStringLiteral("picture.png"), bytes);
    KpImageLoader* loader = KpImageLoader::loader(path);
    const QSize size = KpImageLoaderQt::headerSize(path);
    int width = 0;
    int height = 0;
    delete loader->loadThumb(path, 32, 32, &width, &height, nullptr, nullptr);
    if (size.isValid() && quint64(size.width()) * quint64(size.height()) <= (quint64(1) << 20))
        delete loader->load(path, nullptr, nullptr);
}

void feedMpo(const QByteArray& bytes)
{
    KpImageLoaderMPO::firstPicture(bytes);
    QByteArray exif;
    QByteArray icc;
    KpImageLoaderMPO loader;
    delete loader.load(asFile(QStringLiteral("picture.mpo"), bytes), &exif, &icc);
}

// A file of the toolkit loader as every road reads it: its size from the header, its thumbnail
// into a box of that side, and the whole picture when it has no more pixels than wholeUpTo.
void feedToolkitLoader(const QString& name, const QByteArray& bytes, int box, quint64 wholeUpTo)
{
    KpImageLoaderQt loader;
    QString path = asFile(name, bytes);
    const QSize size = KpImageLoaderQt::headerSize(path);
    int width = 0;
    int height = 0;
    delete loader.loadThumb(path, box, box, &width, &height, nullptr, nullptr);
    if (size.isValid() && quint64(size.width()) * quint64(size.height()) <= wholeUpTo)
        delete loader.load(path, nullptr, nullptr);
}

// A GIF file as every road reads it: its size from the header, its thumbnail into a small box,
// and the whole picture when its logical screen is small.
void feedGif(const QByteArray& bytes)
{
    feedToolkitLoader(QStringLiteral("picture.gif"), bytes, 32, quint64(1) << 20);
}

// A bitmap through the row reader: its header, its thumbnail into a small box (the road of
// every listing), and the whole picture when it is small.  Bytes that are no bitmap belong to
// other readers.
void feedBmp(const QByteArray& bytes)
{
    if (KpRowReaders::formatOf(bytes.left(8)) != KpRowReaders::Format::Bmp)
        return;
    const QString path = asFile(QStringLiteral("picture.bmp"), bytes);
    KpRowReaders::Header header;
    const bool small = KpRowReaders::readHeader(path, &header) == KpRowReaders::Result::Read
                       && quint64(header.size.width()) * quint64(header.size.height()) <= (quint64(1) << 22);
    KpImageLoaderQt loader;
    QString name = path;
    int width = 0;
    int height = 0;
    delete loader.loadThumb(name, 16, 16, &width, &height, nullptr, nullptr);
    if (small)
        delete loader.load(path, nullptr, nullptr);
}

// A portable map, X bitmap or X pixmap as every road reads it (the map readers of the toolkit
// loader): its size from the header, its thumbnail into a small box, and the whole picture when
// it is small.  Bytes of other formats belong to other readers.
void feedMaps(const QByteArray& bytes)
{
    if (KpMapReaders::formatOf(bytes.left(1024)) == KpMapReaders::Format::None)
        return;
    feedToolkitLoader(QStringLiteral("picture.pgm"), bytes, 16, quint64(1) << 22);
}

// ---- archives -------------------------------------------------------------------------------

void feedZip(const QByteArray& bytes)
{
    const QString target = workFolder() + QStringLiteral("/unzipped");
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    KpZIP::unzip(asFile(QStringLiteral("archive.zip"), bytes), target, false);
    QDir(target).removeRecursively();
}

void feedCpr(const QByteArray& bytes)
{
    bool cancelled = false;
    std::unique_ptr<KpCPRContainer> container(
        KpCPRContainer::load(cancelled, asFile(QStringLiteral("product.cpr"), bytes)));
    if (container && container->isValid())
        container->dir().removeRecursively();
}

// ---- the lab's configuration and master data ------------------------------------------------

void feedApplicationConfig(const QByteArray& bytes)
{
    KpApplicationConfig config(asFile(QStringLiteral("default.xml"), bytes));
    config.configurationProblems();
}

// The start window's panels are built from "portal.xml" of the installation.
void feedPortal(const QByteArray& bytes)
{
    KpTestSupport::writeFile(KpPlatformIndependent::addConfigPath(QStringLiteral("portal.xml")), bytes);
    KpControllerWidget panel(QStringLiteral("portal"), nullptr);
}

void feedCatalogue(const QByteArray& bytes)
{
    KpProductList::resetInstance();
    KpTestSupport::writeFile(KpTestSupport::configPath(QStringLiteral("productlist.xml")), bytes);
    KpProductList::productList();
    KpProductList::resetInstance();
}

void feedMasterData(const QByteArray& bytes)
{
    for (const char* name : { "countrylist.xml", "creditcardtypes.xml", "dealerlist.xml",
                              "deliverymethods.xml", "groupsets.xml" })
        KpTestSupport::writeFile(KpTestSupport::configPath(QString::fromLatin1(name)), bytes);
    KpCountryList::resetInstance();
    KpCountryList::instance();
    KpCreditCards::resetInstance();
    KpCreditCards::instance();
    KpStoreList::resetInstance();
    KpStoreList::instance();
    KpDeliveryMethods::resetInstance();
    KpDeliveryMethods::instance();
    KpGroupSetList::resetInstance();
    KpGroupSetList::instance();
}

// ---- order documents ------------------------------------------------------------------------

void feedReorder(const QByteArray& bytes)
{
    std::unique_ptr<KpOrderVARNXMLDecoder> cart(
        KpOrderVARNXMLDecoder::tryNew(QStringLiteral("4711"), QString::fromUtf8(bytes)));
    if (!cart)
        return;
    QDomDocument target;
    QDomElement root = target.createElement(QStringLiteral("order"));
    target.appendChild(root);
    cart->buildOrderLinesAndFiles(root);
    cart->buildPrice(root);
}

// A saved cart in the order folder, loaded into an empty cart against the test catalogue.
// The catalogue is only looked up, so it is read once (again when another reader replaced it).
void feedSavedCart(const QByteArray& bytes)
{
    static KpProductList* catalogue = nullptr;
    if (!KpProductList::hasInstance() || KpProductList::instance() != catalogue)
        catalogue = KpTestSupport::readCatalogue(
            KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml")));
    KpOrder* cart = KpTestSupport::freshCart(true);
    const QString name = QStringLiteral("saved cart");
    KpTestSupport::writeFile(QDir(KpConfig::instance()->orderDirectory()).filePath(name), bytes);
    cart->load(name, true);
    KpTestSupport::freshCart(true);
}

// Every element's name, attributes and texts in document order; the attribute "escaped" is the
// mark of the written form and stands for nothing of the document's own.
QStringList xmlTexts(const QDomNode& node)
{
    QStringList texts;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection()) {
            texts << QStringLiteral("text:") + child.nodeValue();
        } else if (child.isElement()) {
            texts << QStringLiteral("element:") + child.nodeName();
            const QDomNamedNodeMap attributes = child.attributes();
            QStringList pairs;
            for (int i = 0; i < attributes.count(); ++i) {
                if (attributes.item(i).nodeName() != QLatin1String("escaped"))
                    pairs << attributes.item(i).nodeName() + QLatin1Char('=') + attributes.item(i).nodeValue();
            }
            pairs.sort();
            texts << pairs;
            texts << xmlTexts(child);
            texts << QStringLiteral("end");
        }
    }
    return texts;
}

// Whether the elements below the node hold only elements, texts and character data, as the
// files the program writes do (the serialiser lays out processing instructions and comments
// inside an element with line breaks of its own, which read back as text).
bool ownKind(const QDomNode& node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() ? !ownKind(child) : !(child.isText() || child.isCDATASection()))
            return false;
    }
    return true;
}

// A file the program writes and reads back itself (a picture's metadata, the editor's picture,
// layout and title files): what is read is written again, and that reads back to the same
// elements and texts, whatever the texts hold.  A text that does not survive the round trip is
// a stop, so the fuzzer keeps the input.
void feedXmlText(const QByteArray& bytes)
{
    QDomDocument read;
    if (!KpPLUGIN::KpXmlText::readDocument(read, bytes))
        return;
    // The round trip is asked of what the program writes: UTF-8, declared so or not.
    const QDomNode declaration = read.firstChild();
    static const QRegularExpression utf8(QStringLiteral("encoding\\s*=\\s*['\"]utf-8['\"]"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (declaration.isProcessingInstruction() && declaration.nodeValue().contains(QLatin1String("encoding"))
        && !declaration.nodeValue().contains(utf8))
        return;
    for (QDomNode top = read.firstChild(); !top.isNull(); top = top.nextSibling()) {
        const bool declared = top.isProcessingInstruction() && top.nodeName() == QLatin1String("xml");
        if (!declared && !(top.isElement() && ownKind(top)))
            return;
    }
    QDomDocument again;
    if (!KpPLUGIN::KpXmlText::readDocument(again, KpPLUGIN::KpXmlText::documentBytes(read, 1)))
        qFatal("xmltext: a document written after reading it cannot be read back");
    if (xmlTexts(again) != xmlTexts(read))
        qFatal("xmltext: a document written after reading it reads back to other texts");
}

const KpFuzzFeeds::Table& table()
{
    static const KpFuzzFeeds::Table feeds{
        { QStringLiteral("jpeg"), feedJpeg },
        { QStringLiteral("tiff"), feedTiff },
        { QStringLiteral("png"), feedPng },
        { QStringLiteral("mpo"), feedMpo },
        { QStringLiteral("gif"), feedGif },
        { QStringLiteral("bmp"), feedBmp },
        { QStringLiteral("maps"), feedMaps },
        { QStringLiteral("zip"), feedZip },
        { QStringLiteral("cpr"), feedCpr },
        { QStringLiteral("appconfig"), feedApplicationConfig },
        { QStringLiteral("portal"), feedPortal },
        { QStringLiteral("catalogue"), feedCatalogue },
        { QStringLiteral("masterdata"), feedMasterData },
        { QStringLiteral("reorder"), feedReorder },
        { QStringLiteral("savedcart"), feedSavedCart },
        { QStringLiteral("xmltext"), feedXmlText },
        { QStringLiteral("coreapi"), feedCoreApiRequest },
        { QStringLiteral("varnanswer"), feedOrderServerAnswer },
        { QStringLiteral("sileanswer"), feedAccountServiceAnswer },
    };
    return feeds;
}

} // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    KpFuzzFeeds::ensureApplication();
    static QTemporaryDir base;
    workFolder() = base.path() + QStringLiteral("/work");
    QDir().mkpath(workFolder());
    KpTestSupport::useTestHome(base.path());
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpTestSupport::useApplicationConfig(
        KpTestSupport::fixtureText(QStringLiteral("catalogue/config.xml")));
    KpConfig::instance();
    QDir().mkpath(QFileInfo(KpTestSupport::configPath(QStringLiteral("productlist.xml"))).absolutePath());
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    KpPLUGIN::KpMessageBox::setAnswerUnshown(true);
    // Pictures are read with their EXIF block and ICC profile.
    KpImageSettings::setUseEXIF(true);
    KpImageSettings::setUseICC(true);
    // A stop returns to the reader's caller as KpFatalError.
    KpFatal::setHandler([](const QString&) {});
    qInstallMessageHandler(KpFuzzFeeds::dropMessages);
}

QStringList readers()
{
    return table().keys();
}

bool feed(const QString& reader, const QByteArray& bytes)
{
    return KpFuzzFeeds::feed<KpFatalError>(table(), reader, bytes);
}

int run(const char* reader, const uint8_t* data, size_t size)
{
    setUp();
    feed(QString::fromLatin1(reader), KpFuzzFeeds::bytesOf(data, size));
    return 0;
}

} // namespace KpFuzzTargets
