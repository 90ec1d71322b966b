#include "KpDemoOrderServer.h"
#include "KpDemoAccountServer.h"

#include "varnH.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>
#include <QDomDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace varn;

extern SOAP_NMAC struct Namespace varn_namespaces[];

namespace {

// Set by the constructor and read by the free functions, macros and gSOAP callbacks below, which
// have no object passed to them. A second server object in the process would take this pointer
// over.
KpDemoOrderServer *theServer = nullptr;
// The type a signal handler may write, so stop() can be called from one. The accept loop in run()
// polls it between waits.
volatile std::sig_atomic_t stopRequested = 0;

// ---- small helpers ---------------------------------------------------------------------------

char *txt(struct soap *soap, const QString &s)
{
    // The copy belongs to the soap context, so the temporary UTF-8 array may go at the end of this
    // line and nobody frees the result by hand. An empty or null QString becomes an empty C
    // string, not a null pointer.
    return soap_strdup(soap, s.toUtf8().constData());
}

// Both fields are set even when the name is left out: it is then an empty string, so the answer
// carries an empty name element and no null.
varn__NamedID *named(struct soap *soap, const QString &id, const QString &name = QString())
{
    varn__NamedID *n = soap_new_varn__NamedID(soap);
    n->ID = txt(soap, id);
    n->name = txt(soap, name);
    return n;
}

// The ID "0" is what the operations answer for success; their refusals use four-digit IDs such as
// 4001 or 4300.
varn__NamedID *ok(struct soap *soap)
{
    return named(soap, QStringLiteral("0"), QStringLiteral("OK"));
}

// Travels in the returnCode of a normal answer (the operation returns SOAP_OK), so the client sees
// a return code and not a SOAP fault.
varn__NamedID *unknownSession(struct soap *soap)
{
    return named(soap, QStringLiteral("4001"), QStringLiteral("Session unknown or expired"));
}

// Copies the pointers, not the objects, into an array owned by the soap context. The vector may go
// afterwards, but the items have to come from the same context, since they are serialised after
// the operation has returned.
template <class A, class T>
A *makeArray(struct soap *soap, A *a, const std::vector<T *> &items)
{
    a->__size = int(items.size());
    // An empty list still gets room for one pointer, so no allocation of zero bytes is asked for;
    // __size stays 0, and the spare slot is not read.
    a->__ptr = static_cast<T **>(soap_malloc(soap, sizeof(T *) * (items.empty() ? 1 : items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        a->__ptr[i] = items[i];
    return a;
}

QString str(const char *s)
{
    // An element the client left out arrives as a null pointer and becomes a null QString, which
    // compares equal to an empty one. Callers therefore need no null test of their own.
    return s ? QString::fromUtf8(s) : QString();
}

// Writes the file as a whole or not at all (a process that dies leaves the old file or the
// new one).  Not synced to the disk: the demo server guards against its own end, not against
// a power cut, and a sync per call would make every upload wait for the disk.
bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // safePath() answers an empty path for a name it refuses, so a caller can hand its result over
    // unchecked and gets false.
    if (path.isEmpty())
        return false;
    // The temporary file lies beside its target and so on the same file system, which rename needs
    // to replace the target in one step. Its name is the same each time: two writers of one path
    // at once would share it, so writes of a path have to be serialised, as the server's lock does
    // for the operations.
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    // The flush belongs to the test because write() may only fill a buffer; a full disk can show
    // up as late as here, while the old file is still in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return false;
    }
    file.close();
    // std::rename replaces an existing file, whereas QFile::rename refuses to, so saving over an
    // earlier copy depends on this call.
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// The text of an order document as the program sends it: every byte of a multi-byte UTF-8
// character comes as a character reference of its own ("ü" as the references of 195 and 188),
// so the text read holds one character per byte, and those bytes are the document in UTF-8.
// A text with wider characters, or whose bytes are no UTF-8, came as the characters it holds
// and is kept as it is.
QString clientText(const QString &received)
{
    // One character above 0xFF proves that the text is not one character per byte: a euro sign
    // (0x20AC) anywhere returns the whole document unchanged.
    for (const QChar c : received) {
        if (c.unicode() > 0xff)
            return received;
    }
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for a next call. ConvertInitialBom keeps a leading byte order mark as a character,
    // which the decoder would otherwise skip.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(received.toLatin1());
    // A text that was already decoded usually fails here and is kept: a lone "ü" is the byte 0xFC,
    // which no UTF-8 character starts with. The two characters 0xC3 0xBC pass and become one "ü";
    // plain ASCII is the same either way. hasError() is valid only after the conversion to QString
    // above has run the decoder.
    return utf8.hasError() ? received : text;
}

// Ends the process at once, as a kill would (scenario "die").
[[noreturn]] void die(const char *where)
{
    std::printf("DIE %s\n", where);
    // _Exit does not flush the stdio buffers, so without this the DIE line could be lost to
    // whoever reads the output.
    std::fflush(stdout);
    // No destructors and no exit handlers run: state not saved yet stays unsaved and incoming
    // files stay on the disk, which is what a test of a restart needs.
    std::_Exit(3);
}

// ---- demo master data ------------------------------------------------------------------------

varn__Price *price(struct soap *soap, int quantity, int amount)
{
    varn__Price *p = soap_new_varn__Price(soap);
    p->quantity = quantity;
    p->amount = amount;
    // The built-in products have the same figure in both fields; a catalogue file may give them
    // different ones, see catalogueProduct().
    p->genuineAmount = amount;
    return p;
}

// Builds a complete product from the few values in which the built-in ones differ; the rest is the
// same for each of them. The strings are copied, so the arguments may be temporaries. The price
// objects are taken over as pointers and have to come from the same soap context.
varn__Product *product(struct soap *soap, const char *id, const char *type, const char *description,
                       int widthCM, int heightCM, std::vector<varn__Price *> prices)
{
    varn__Product *p = soap_new_varn__Product(soap);
    p->productID = named(soap, QString::fromLatin1(id), QString::fromUtf8(description));
    p->type = soap_strdup(soap, type);
    p->isPurchasable = true;
    p->isPhysical = true;
    // The last three digits of the ID, so "1002" sorts as 2 and "2001" as 1. An ID that does not
    // start with a number gives 0.
    p->sort = atoi(id) % 1000;
    p->category.ID = soap_strdup(soap, "prints");
    p->description = soap_strdup(soap, description);
    p->widthCM = widthCM;
    p->heightCM = heightCM;
    // Counts 60 pixels per centimetre: a print 15 cm wide gets 900 pixels and its 10 cm height
    // gets 600.
    p->widthPixel = widthCM * 60;
    p->heightPixel = heightCM * 60;
    p->rebateType = soap_strdup(soap, "scaled");
    p->prices = makeArray(soap, soap_new_ArrayOfPrice(soap), prices);
    // Hundredths of a percent, so this is 19 %. The history document below shows that the tax is
    // contained in the price: 433 with 1900 holds 69, which is 433 * 19 / 119 rounded.
    p->vatpercent = 1900;
    p->numberOfComponents = 1;
    // The largest and the smallest ratio are the same, so a product built here accepts just its
    // own proportions, for example 15 to 10.
    p->maximumAspectRatioHeight = heightCM;
    p->maximumAspectRatioWidth = widthCM;
    p->minimumAspectRatioHeight = heightCM;
    p->minimumAspectRatioWidth = widthCM;
    p->priceType = soap_strdup(soap, "item");
    p->allowRescale = true;
    // groupSets() lists a group of the same name; the two strings have to stay equal for a product
    // to be found in its set.
    varn__ProductGroup *g = soap_new_varn__ProductGroup(soap);
    g->name = soap_strdup(soap, "prints");
    p->productGroups = makeArray(soap, soap_new_ArrayOfProductGroup(soap), std::vector<varn__ProductGroup *>{ g });
    varn__ProductProperty *surface = soap_new_varn__ProductProperty(soap);
    surface->property = soap_strdup(soap, "surface");
    surface->value = soap_strdup(soap, "glossy");
    surface->isMutable = true;
    surface->internalName = soap_strdup(soap, "SURFACE");
    surface->sort = 1;
    p->properties = makeArray(soap, soap_new_ArrayOfProductProperty(soap),
                              std::vector<varn__ProductProperty *>{ surface });
    varn__CropFilter *crop = soap_new_varn__CropFilter(soap);
    crop->name = soap_strdup(soap, "standard");
    p->cropFilters = makeArray(soap, soap_new_ArrayOfCropFilter(soap), std::vector<varn__CropFilter *>{ crop });
    // The ratio is not reduced: 15 by 10 gives "15:10".
    p->defaultAspectRatio = txt(soap, QStringLiteral("%1:%2").arg(widthCM).arg(heightCM));
    p->productLine = soap_strdup(soap, "classic");
    p->genericName = soap_strdup(soap, type);
    p->widthCropCM = widthCM;
    p->heightCropCM = heightCM;
    p->weight = 5;
    p->dpi = 300;
    p->deliveryTime = named(soap, QStringLiteral("2"), QStringLiteral("2-3 days"));
    p->displayCategory = named(soap, QStringLiteral("prints"));
    return p;
}

// The product of the test editor plug-in, offered while "<data>/plugins/testeditor" (its
// archive) exists; the archive's SHA-256 and size go with it.
varn__Product *testEditorProduct(struct soap *soap)
{
    // The same folder and name under which getPluginDIME looks for "testeditor", so the file
    // described here is the one a client downloads.
    const QString archive = theServer ? theServer->safePath(QStringLiteral("plugins"), QStringLiteral("testeditor"))
                                      : QString();
    QFile file(archive);
    if (archive.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    // The archive is read and hashed again for each product list, so a replaced archive is
    // announced with its new hash without a restart.
    const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    varn__Product *p = product(soap, "3001", "print", "Test editor book 21x28 cm", 28, 21, { price(soap, 1, 1995) });
    p->pluginData = soap_new_varn__PluginData(soap);
    p->pluginData->pluginName = soap_strdup(soap, "testeditor");
    p->pluginData->pluginVersion = 10000;
    auto property = [soap](const char *key, const QByteArray &value) {
        varn__PluginProperty *entry = soap_new_varn__PluginProperty(soap);
        entry->key = soap_strdup(soap, key);
        entry->value = soap_strdup(soap, value.constData());
        return entry;
    };
    // The values are copied inside the helper, so the temporary byte arrays may go. size() still
    // works here because the file stays open until the function returns.
    p->pluginData->pluginProperties = makeArray(
        soap, soap_new_ArrayOfPluginProperty(soap),
        std::vector<varn__PluginProperty *>{ property("sha256", hash), property("size", QByteArray::number(file.size())) });
    return p;
}

// ---- the lab's catalogue as price list --------------------------------------------------------

QString childText(const QDomElement &element, const char *name)
{
    // A missing element gives a null QDomElement whose text is empty, so an absent field and an
    // empty one are the same to the callers.
    return element.firstChildElement(QLatin1String(name)).text().trimmed();
}

int childNumber(const QDomElement &element, const char *name)
{
    // An absent field or one that is no number gives 0, without an error.
    return childText(element, name).toInt();
}

bool childFlag(const QDomElement &element, const char *name)
{
    // Exactly "1" counts as set; "true", "yes" and an absent field are all false.
    return childText(element, name) == QLatin1String("1");
}

// The elements named item below the child list of the element, e.g. "prices"/"price".
QList<QDomElement> childItems(const QDomElement &element, const char *list, const char *item)
{
    QList<QDomElement> items;
    // A missing list element yields a null first item, so the loop ends at once and the list is
    // empty. Only direct children are visited, so an element of the same name deeper in the
    // document is not taken.
    for (QDomElement e = element.firstChildElement(QLatin1String(list)).firstChildElement(QLatin1String(item));
         !e.isNull(); e = e.nextSiblingElement(QLatin1String(item)))
        items << e;
    return items;
}

// The items of the child list as objects that carry only the item's "name".
template <typename T>
std::vector<T *> namedItems(struct soap *soap, const QDomElement &element, const char *list, const char *item,
                            T *(*create)(struct soap *, int))
{
    std::vector<T *> items;
    for (const QDomElement &e : childItems(element, list, item)) {
        // -1 asks gSOAP's generated function for a single object and not for an array. Passing
        // that function as an argument also lets the compiler deduce T.
        T *named = create(soap, -1);
        named->name = txt(soap, childText(e, "name"));
        items.push_back(named);
    }
    return items;
}

// One product of a catalogue document, field by field as the client writes it back.
varn__Product *catalogueProduct(struct soap *soap, const QDomElement &e)
{
    varn__Product *p = soap_new_varn__Product(soap);
    // The description serves twice: as the name beside the product ID here and as the product's
    // own description below.
    p->productID = named(soap, childText(e, "productID"), childText(e, "description"));
    p->type = txt(soap, childText(e, "type"));
    p->isPurchasable = childFlag(e, "isPurchasable");
    p->isPhysical = childFlag(e, "isPhysical");
    p->sort = childNumber(e, "sort");
    p->category.ID = txt(soap, childText(e, "categoryID"));
    p->description = txt(soap, childText(e, "description"));
    p->heightPixel = childNumber(e, "heightPixel");
    p->widthPixel = childNumber(e, "widthPixel");
    p->heightCM = childNumber(e, "heightCM");
    p->widthCM = childNumber(e, "widthCM");
    p->heightCropCM = childNumber(e, "heightCropCM");
    p->widthCropCM = childNumber(e, "widthCropCM");
    p->rebateType = txt(soap, childText(e, "rebateType"));
    std::vector<varn__Price *> prices;
    for (const QDomElement &pe : childItems(e, "prices", "price")) {
        varn__Price *price = soap_new_varn__Price(soap);
        price->quantity = childNumber(pe, "quantity");
        price->amount = childNumber(pe, "amount");
        price->genuineAmount = childNumber(pe, "genuineAmount");
        prices.push_back(price);
    }
    // The order of the price elements in the file is kept. listPrice() takes the first of them as
    // the product's price, so the order in the catalogue matters.
    p->prices = makeArray(soap, soap_new_ArrayOfPrice(soap), prices);
    p->vatpercent = childNumber(e, "vatpercent");
    p->numberOfComponents = childNumber(e, "numberOfComponents");
    p->maximumAspectRatioHeight = childNumber(e, "maximumAspectRatioHeight");
    p->maximumAspectRatioWidth = childNumber(e, "maximumAspectRatioWidth");
    p->minimumAspectRatioHeight = childNumber(e, "minimumAspectRatioHeight");
    p->minimumAspectRatioWidth = childNumber(e, "minimumAspectRatioWidth");
    p->isFixedOrientation = childFlag(e, "isFixedOrientation");
    p->priceType = txt(soap, childText(e, "priceType"));
    p->allowRescale = childFlag(e, "allowRescale");
    p->defaultAspectRatio = txt(soap, childText(e, "defaultAspectRatio"));
    std::vector<varn__ProductProperty *> properties;
    for (const QDomElement &pe : childItems(e, "properties", "property")) {
        varn__ProductProperty *property = soap_new_varn__ProductProperty(soap);
        property->property = txt(soap, childText(pe, "name"));
        property->value = txt(soap, childText(pe, "value"));
        property->isGlobal = childFlag(pe, "isGlobal");
        property->isMutable = childFlag(pe, "isMutable");
        property->internalName = txt(soap, childText(pe, "internalName"));
        property->sort = childNumber(pe, "sort");
        properties.push_back(property);
    }
    p->properties = makeArray(soap, soap_new_ArrayOfProductProperty(soap), properties);
    p->productGroups = makeArray(soap, soap_new_ArrayOfProductGroup(soap),
                                 namedItems(soap, e, "productGroups", "productGroup", soap_new_varn__ProductGroup));
    p->cropFilters = makeArray(soap, soap_new_ArrayOfCropFilter(soap),
                               namedItems(soap, e, "cropFilters", "cropFilter", soap_new_varn__CropFilter));
    p->productLine = txt(soap, childText(e, "productLine"));
    p->genericName = txt(soap, childText(e, "genericName"));
    p->dpi = childNumber(e, "dpi");
    p->weight = childNumber(e, "weight");
    const QDomElement plugin = e.firstChildElement(QStringLiteral("pluginData"));
    // Without a pluginData element the pointer stays unset, which keeps an ordinary product apart
    // from one that needs a plug-in.
    if (!plugin.isNull()) {
        p->pluginData = soap_new_varn__PluginData(soap);
        p->pluginData->pluginName = txt(soap, childText(plugin, "pluginName"));
        p->pluginData->pluginVersion = childNumber(plugin, "pluginVersion");
        std::vector<varn__PluginProperty *> settings;
        for (const QDomElement &pe : childItems(plugin, "pluginProperties", "pluginProperty")) {
            varn__PluginProperty *setting = soap_new_varn__PluginProperty(soap);
            setting->key = txt(soap, childText(pe, "key"));
            setting->value = txt(soap, childText(pe, "value"));
            settings.push_back(setting);
        }
        p->pluginData->pluginProperties = makeArray(soap, soap_new_ArrayOfPluginProperty(soap), settings);
        p->pluginData->pluginUrl = txt(soap, childText(plugin, "pluginUrl"));
        p->pluginData->pluginType = txt(soap, childText(plugin, "pluginType"));
    }
    // An empty or absent value leaves the pointer unset instead of sending an entry with an empty
    // ID. The display category below is treated the same way.
    if (!childText(e, "deliveryTime").isEmpty())
        p->deliveryTime = named(soap, childText(e, "deliveryTime"), childText(e, "deliveryTimeText"));
    if (!childText(e, "displayCategory").isEmpty())
        p->displayCategory = named(soap, childText(e, "displayCategory"));
    return p;
}

// The products of the catalogue file; empty when it cannot be read.
std::vector<varn__Product *> catalogueProducts(struct soap *soap, const QString &file)
{
    std::vector<varn__Product *> list;
    QFile in(file);
    QDomDocument document;
    // The file is opened and parsed at each call, so an edited catalogue takes effect with the
    // next list. A document that is not well-formed yields no products at all, not the ones before
    // the error.
    if (!in.open(QIODevice::ReadOnly) || !document.setContent(&in)) {
        std::fprintf(stderr, "demo_order_server: the catalogue %s cannot be read\n",
                     QFile::encodeName(file).constData());
        return list;
    }
    // Takes the product elements directly below the root, whatever the root is called; listPrice()
    // walks the file in the same way.
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("product")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("product")))
        list.push_back(catalogueProduct(soap, e));
    return list;
}

// ---- master data of the data folder ----------------------------------------------------------

// The text of a field of "maindata.txt": "&#N;" and "&#xN;" stand for the character N, so that a
// line can name any character a lab's server might send (a control character too).
QString decodedField(const QString &field)
{
    // One to six hexadecimal or one to seven decimal digits, so the number fits an unsigned int.
    // Text that does not match, such as "&amp;", stays as it is.
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9A-Fa-f]{1,6}|[0-9]{1,7});"));
    QString text;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(field); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The plain text between the previous reference and this one; without this step only the
        // decoded characters would be left.
        text += field.mid(at, m.capturedStart() - at);
        const QString digits = m.captured(1);
        bool ok = false;
        const uint code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
        // A number past the last Unicode character is left out of the text: "&#9999999;" vanishes,
        // since 9999999 is above 1114111, and the text around it stays.
        if (ok && code <= 0x10FFFF) {
            const char32_t c = code;
            // Goes through UCS-4 because a character above 0xFFFF needs two QChars, as "&#128512;"
            // does.
            text += QString::fromUcs4(&c, 1);
        }
        at = m.capturedEnd();
    }
    // The rest after the last reference, or the whole field when it holds none.
    return text + field.mid(at);
}

// The lines of "<data>/maindata.txt" of one kind, each split into its decoded fields (after the
// kind).  The file is read at every call that answers master data:
//     store|outletID|name|street|zip|city         the stores, in place of the server's own
//     product|productID|description|widthCM|heightCM|price in cents
//                                                 a print offered after the others
//     text|name|content                           the text resource of that name
// Blank lines and lines starting with "#" are skipped.
QList<QStringList> mainDataLines(const char *kind)
{
    // A null server, a missing file and a file without lines of this kind all give an empty list,
    // which callers take as "nothing configured".
    QList<QStringList> lines;
    if (!theServer)
        return lines;
    QFile file(QDir(theServer->dataDir()).filePath(QStringLiteral("maindata.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : all) {
        // The file is opened without text mode, so the carriage returns of a file saved with
        // Windows line ends are removed here; otherwise they would end up in the last field.
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // split() gives at least one field even without a bar, so taking the first one below
        // always works. It also removes the kind, which is why the indexes in the callers start
        // after it.
        QStringList fields = line.split(QLatin1Char('|'));
        if (fields.takeFirst().trimmed() != QLatin1String(kind))
            continue;
        // Decoded after the split, so a field can contain the separator itself: "A&#124;B" is one
        // field and becomes "A|B".
        for (QString &field : fields)
            field = decodedField(field);
        lines << fields;
    }
    return lines;
}

ArrayOfProduct *products(struct soap *soap)
{
    std::vector<varn__Product *> list;
    // A configured catalogue takes the place of the whole built-in list, the test editor product
    // included. The product lines of "maindata.txt" are added in both cases.
    if (theServer && !theServer->catalogueFile().isEmpty()) {
        list = catalogueProducts(soap, theServer->catalogueFile());
    } else {
        list = {
            // Photo prints of the type the program puts into the cart ("image"): the demo lab
            // offers what it lists.
            product(soap, "1001", "image", "Print 10x15 cm", 15, 10,
                    { price(soap, 1, 19), price(soap, 50, 15), price(soap, 200, 12) }),
            product(soap, "1002", "image", "Print 13x18 cm", 18, 13, { price(soap, 1, 39), price(soap, 50, 32) }),
            product(soap, "2001", "poster", "Poster 30x45 cm", 45, 30, { price(soap, 1, 799) }),
        };
        if (varn__Product *editor = testEditorProduct(soap))
            list.push_back(editor);
    }
    for (const QStringList &f : mainDataLines("product")) {
        // Five fields after the kind are needed. "product|1003|Print 15x20 cm|20|15|49" offers
        // product 1003, 20 cm wide, 15 cm high, for 49 cents; a shorter line is skipped.
        if (f.size() < 5)
            continue;
        // The temporary byte arrays live until the end of this statement and product() copies
        // their text, so handing over constData() is valid here.
        list.push_back(product(soap, f.at(0).toUtf8().constData(), "image", f.at(1).toUtf8().constData(),
                               f.at(2).toInt(), f.at(3).toInt(), { price(soap, 1, f.at(4).toInt()) }));
    }
    return makeArray(soap, soap_new_ArrayOfProduct(soap), list);
}

varn__PaymentMethod *payment(struct soap *soap, const char *type, int min, int max)
{
    varn__PaymentMethod *p = soap_new_varn__PaymentMethod(soap);
    p->type = soap_strdup(soap, type);
    p->minimumAmount = min;
    p->maximumAmount = max;
    return p;
}

ArrayOfDeliveryMethod *deliveryMethods(struct soap *soap)
{
    varn__DeliveryMethod *mail = soap_new_varn__DeliveryMethod(soap);
    mail->type = soap_strdup(soap, "MAIL");
    mail->paymentMethods = makeArray(soap, soap_new_ArrayOfPaymentMethod(soap),
        std::vector<varn__PaymentMethod *>{ payment(soap, "INVOICE", 0, 50000), payment(soap, "CREDITCARD", 0, 0),
                                            payment(soap, "DEBIT", 0, 0), payment(soap, "PAYPAL", 100, 0) });
    // The postage is a product of its own, and shippingOf() looks up its price under the same ID
    // "9001". Changing the number here means changing it there too.
    varn__RelatedProduct *postage = soap_new_varn__RelatedProduct(soap);
    postage->productID = soap_strdup(soap, "9001");
    postage->once = true;
    mail->relatedProducts = makeArray(soap, soap_new_ArrayOfRelatedProduct(soap),
                                      std::vector<varn__RelatedProduct *>{ postage });
    // Pick-up names no related postage product, which matches shippingOf() counting no shipping
    // for it.
    varn__DeliveryMethod *outlet = soap_new_varn__DeliveryMethod(soap);
    outlet->type = soap_strdup(soap, "OUTLET");
    outlet->paymentMethods = makeArray(soap, soap_new_ArrayOfPaymentMethod(soap),
                                       std::vector<varn__PaymentMethod *>{ payment(soap, "PICKUP", 0, 0) });
    return makeArray(soap, soap_new_ArrayOfDeliveryMethod(soap),
                     std::vector<varn__DeliveryMethod *>{ mail, outlet });
}

ArrayOfDeliveryCountry *countries(struct soap *soap)
{
    std::vector<varn__Country *> list;
    // These literals go to the client as UTF-8, because run() switches the soap context to UTF-8
    // strings. The source file therefore has to stay UTF-8, or the umlauts break.
    const char *rows[][2] = { { "DE", "Deutschland" }, { "AT", "Österreich" }, { "CH", "Schweiz" } };
    for (auto &r : rows) {
        varn__Country *c = soap_new_varn__Country(soap);
        c->ISOCountry = soap_strdup(soap, r[0]);
        c->name = soap_strdup(soap, r[1]);
        list.push_back(c);
    }
    return makeArray(soap, soap_new_ArrayOfDeliveryCountry(soap), list);
}

ArrayOfOutlet *outlets(struct soap *soap)
{
    std::vector<varn__Outlet *> list;
    const QList<QStringList> stores = mainDataLines("store");
    // One store line is enough to replace both built-in stores; the two sources are not mixed.
    if (!stores.isEmpty()) {
        for (const QStringList &f : stores) {
            varn__Outlet *o = soap_new_varn__Outlet(soap);
            // value() gives an empty string for a field the line does not have, so a short store
            // line is still offered, unlike a short product line, which is skipped.
            o->outletID = txt(soap, f.value(0));
            o->name = txt(soap, f.value(1));
            o->street = txt(soap, f.value(2));
            o->zip = txt(soap, f.value(3));
            o->city = txt(soap, f.value(4));
            o->ISOCountry = soap_strdup(soap, "DE");
            list.push_back(o);
        }
        return makeArray(soap, soap_new_ArrayOfOutlet(soap), list);
    }
    const char *rows[][5] = { { "100", "Demo Photo Lab Store", "Hauptstraße 1", "10115", "Berlin" },
                              { "101", "Demo Photo Lab Corner", "Marktplatz 7", "80331", "München" } };
    for (auto &r : rows) {
        varn__Outlet *o = soap_new_varn__Outlet(soap);
        o->outletID = soap_strdup(soap, r[0]);
        o->name = soap_strdup(soap, r[1]);
        o->street = soap_strdup(soap, r[2]);
        o->zip = soap_strdup(soap, r[3]);
        o->city = soap_strdup(soap, r[4]);
        o->phone = soap_strdup(soap, "+49 30 000000");
        o->ISOCountry = soap_strdup(soap, "DE");
        list.push_back(o);
    }
    return makeArray(soap, soap_new_ArrayOfOutlet(soap), list);
}

ArrayOfCreditCard *creditCards(struct soap *soap)
{
    std::vector<varn__CreditCard *> list;
    const char *rows[][2] = { { "VISA", "Visa" }, { "MC", "Mastercard" } };
    for (auto &r : rows) {
        varn__CreditCard *c = soap_new_varn__CreditCard(soap);
        c->creditCardID = soap_strdup(soap, r[0]);
        c->name = soap_strdup(soap, r[1]);
        list.push_back(c);
    }
    return makeArray(soap, soap_new_ArrayOfCreditCard(soap), list);
}

// One set with one group. Its group name "prints" is the one product() puts on the built-in
// products.
ArrayOfGroupSet *groupSets(struct soap *soap)
{
    varn__GroupSet *s = soap_new_varn__GroupSet(soap);
    s->groupsetID = 1;
    varn__ProductGroup *g = soap_new_varn__ProductGroup(soap);
    g->name = soap_strdup(soap, "prints");
    s->productGroups = makeArray(soap, soap_new_ArrayOfProductGroup(soap), std::vector<varn__ProductGroup *>{ g });
    return makeArray(soap, soap_new_ArrayOfGroupSet(soap), std::vector<varn__GroupSet *>{ s });
}

// ---- DIME streaming: uploads are written to files, plug-ins are read from files ----------------

struct Incoming
{
    // Opened by incomingOpen() and closed by incomingClose(), or by removeIncoming() when the
    // transfer broke off. Null means closed, and whoever closes it has to set that, or it would be
    // closed twice.
    FILE *file = nullptr;
    // Owned by the soap context, so it is valid until soap_end(); removeIncoming() has to run
    // before that.
    char *path = nullptr;
    // Counts the bytes over all blocks of the attachment; the write callback can be called many
    // times for one file.
    long long written = 0;
    // Set when a block was not written in full or closing reported an error. setFileDIME reads it
    // and answers "File incomplete" instead of storing the file.
    bool failed = false;
    bool dieInside = false;   // scenario "die ... inside": end the process within this file
};

// What one connection owns: the attachment files it received.
struct Connection
{
    // The pointers refer to objects in the soap context's memory, so the list has to be emptied
    // before soap_end() frees them.
    std::vector<Incoming *> incoming;

    // serveConnection() stores its local Connection in soap->user for as long as it serves.
    // Outside that time the result is null, and callers test for it.
    static Connection *of(struct soap *soap) { return static_cast<Connection *>(soap->user); }
    // Compares addresses without looking behind the pointer. setFileDIME needs that before a cast:
    // the data pointer of an attachment that was not streamed leads to the file's bytes, which
    // must not be read as an Incoming.
    bool owns(const void *handle) const
    {
        for (const Incoming *in : incoming)
            if (in == handle)
                return true;
        return false;
    }
};

// gSOAP calls this when a DIME attachment begins, while the request is still being read and before
// the operation takes the server's lock. The handle returned here comes back in the write and
// close callbacks and finally as the data pointer of setFileDIME.
void *incomingOpen(struct soap *soap, const char *, const char *, const char *)
{
    static std::atomic<int> counter{ 0 };
    Connection *connection = Connection::of(soap);
    // The process ID and a counter make the name, for example "incoming/4711-1.part". The counter
    // is atomic because several connections can receive files at the same moment.
    const QString path = QDir(theServer->dataDir()).filePath(
        QStringLiteral("incoming/%1-%2.part").arg(qint64(::getpid())).arg(++counter));
    // Memory of the soap context, freed without running a destructor, so Incoming may hold only
    // plain members. A QString or QFile in it would leak.
    auto *in = static_cast<Incoming *>(soap_malloc(soap, sizeof(Incoming)));
    if (!in || !connection)
        return nullptr;
    *in = Incoming();
    in->path = txt(soap, path);
    in->file = std::fopen(in->path, "wb");
    if (!in->file) {
        // The error makes gSOAP give up on the request; a null handle alone would not say that the
        // file could not be created.
        soap->error = SOAP_EOF;
        return nullptr;
    }
    const KpDemoScript rule = theServer->peekScript(QStringLiteral("setFileDIME"));
    // The rule's value is the number of files stored before the end: with value 2, the process
    // ends during the next file that arrives after two were stored.
    in->dieInside = rule.action == KpDemoScript::Die && rule.text.trimmed() == QLatin1String("inside")
        && theServer->storedFiles() >= rule.value.toInt();
    // Registered only now that the file is open. Both owns() and the clean-up rely on this list,
    // and a failed open leaves nothing to clean up.
    connection->incoming.push_back(in);
    return in;
}

// Stores one block as it arrives, so a large upload does not have to fit into memory.
int incomingWrite(struct soap *soap, void *handle, const char *buf, size_t len)
{
    auto *in = static_cast<Incoming *>(handle);
    if (std::fwrite(buf, 1, len, in->file) != len) {
        // Remembered in the object as well as in soap->error, so that setFileDIME can still refuse
        // the file if the operation is reached.
        in->failed = true;
        return soap->error = SOAP_EOF;
    }
    in->written += len;
    if (in->dieInside && in->written > 0) {
        // die() skips the stdio buffers; the flush leaves a truly half-written file on the disk
        // for the restarted server to meet.
        std::fflush(in->file);
        die("inside a file");
    }
    return SOAP_OK;
}

// Ends the transfer without deciding about the file: storeUpload() renames it into the order, or
// removeIncoming() deletes it.
void incomingClose(struct soap *, void *handle)
{
    auto *in = static_cast<Incoming *>(handle);
    if (in && in->file) {
        // fclose() writes out what is still buffered, so a full disk may be noticed only here.
        if (std::fclose(in->file) != 0)
            in->failed = true;
        // Keeps removeIncoming() from closing the same file again.
        in->file = nullptr;
    }
}

// The handle that comes in is no open file but the path that getPluginDIME stored in the data
// pointer. The FILE returned here replaces it as the handle for reading and closing.
void *outgoingOpen(struct soap *soap, void *handle, const char *, const char *, const char *)
{
    FILE *f = std::fopen(static_cast<const char *>(handle), "rb");
    if (!f)
        soap->error = SOAP_EOF;
    return f;
}

// Delivers the next block of the plug-in archive, so the archive is sent without being loaded as a
// whole.
size_t outgoingRead(struct soap *, void *handle, char *buf, size_t len)
{
    return std::fread(buf, 1, len, static_cast<FILE *>(handle));
}

void outgoingClose(struct soap *, void *handle)
{
    if (handle)
        std::fclose(static_cast<FILE *>(handle));
}

void removeIncoming(struct soap *soap)
{
    // Attachments of this connection that no operation took over are not kept.
    Connection *connection = Connection::of(soap);
    // No Connection means that soap->user was not set, so no attachment can have been registered.
    if (!connection)
        return;
    for (Incoming *in : connection->incoming) {
        if (in->file) {
            std::fclose(in->file);
            in->file = nullptr;
        }
        // A file that storeUpload() accepted has been renamed away, so nothing exists under this
        // path any more and the call does nothing. What is still here was refused or cut off.
        QFile::remove(QString::fromUtf8(in->path));
    }
    // The objects themselves go with the soap context; the list must not keep pointers to them.
    connection->incoming.clear();
}

// Compressed requests are refused: what they inflate to is not known before it is in memory.
int (*plainHeaderParser)(struct soap *, const char *, const char *) = nullptr;

// Stands in for gSOAP's own header parser and sees each HTTP header before the body is read, so a
// refused request is not unpacked first.
int refuseCompressedRequests(struct soap *soap, const char *key, const char *value)
{
    // soap_tag_cmp() returns 0 for a match, like strcmp, and ignores case. The condition therefore
    // reads: the header is Content-Encoding and its value is something other than "identity".
    if (key && value && !soap_tag_cmp(key, "Content-Encoding") && soap_tag_cmp(value, "identity"))
        return soap->error = 415;   // unsupported media type
    // Other headers go on to the parser that run() saved. It still has to handle lengths, content
    // types and the rest, or no request could be read.
    return plainHeaderParser(soap, key, value);
}

// The order document of the demo history's order 699001.
const char historyOrderXML[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<varn_order_xml xmlns=\"http://order.kplumora.org/varn_order_xml\">\n"
    " <protocol_version><ID>02021400</ID><name></name></protocol_version>\n"
    " <order>\n"
    "  <properties><order_id>699001</order_id><name>Summer prints</name></properties>\n"
    "  <buyer>\n"
    "   <account><login>demo</login></account>\n"
    "   <title>Frau</title><firstname>Erika</firstname><lastname>Mustermann</lastname>\n"
    "   <street>Heidestra\xc3\x9f" "e 17</street><zip>51147</zip><city>K\xc3\xb6ln</city><country>DE</country>\n"
    "   <email>erika@example.org</email><phone>0221 1</phone>\n"
    "  </buyer>\n"
    "  <payment><method>invoice</method></payment>\n"
    "  <deliveries><delivery><mail><recipient>\n"
    "   <firstname>Erika</firstname><lastname>Mustermann</lastname><street>Heidestra\xc3\x9f" "e 17</street>\n"
    "   <zip>51147</zip><city>K\xc3\xb6ln</city><country>DE</country>\n"
    "  </recipient></mail></delivery></deliveries>\n"
    "  <attributes><optimize>1</optimize></attributes>\n"
    "  <order_lines>\n"
    "   <order_line><position>1</position><product_id><ID>1001</ID><name>Print 10x15 cm</name></product_id>\n"
    "    <quantity>2</quantity><files><file_id><ID>1</ID><name></name></file_id></files>\n"
    "    <price><amount>38</amount><vatpercent>1900</vatpercent><vatamount>6</vatamount><currency>EUR</currency></price>\n"
    "   </order_line>\n"
    "  </order_lines>\n"
    "  <files>\n"
    "   <file><position>1</position><type>image</type><format>jpg</format><filename>00000001.jpg</filename>\n"
    "    <original_name>beach</original_name><bytes>0</bytes><height>0</height><width>0</width></file>\n"
    "  </files>\n"
    "  <price><amount>433</amount><vatpercent>1900</vatpercent><vatamount>69</vatamount><currency>EUR</currency></price>\n"
    " </order>\n"
    "</varn_order_xml>\n";

// ---- prices of an order ---------------------------------------------------------------------

// The price of a product of the price list this server offers (its first tier); 0 when the list
// has no such product (the server's own short list has no postage product).
int listPrice(const QString &productID)
{
    // Prices are looked up in a configured catalogue only. With the built-in list the answer is 0
    // for each ID, also for those the list offers, such as "1001".
    if (!theServer || theServer->catalogueFile().isEmpty())
        return 0;
    QFile in(theServer->catalogueFile());
    QDomDocument document;
    if (!in.open(QIODevice::ReadOnly) || !document.setContent(&in))
        return 0;
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("product")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("product"))) {
        if (childText(e, "productID") != productID)
            continue;
        const QList<QDomElement> prices = childItems(e, "prices", "price");
        // The first price element counts, whatever its quantity says; a product without prices
        // costs 0.
        return prices.isEmpty() ? 0 : childNumber(prices.first(), "amount");
    }
    return 0;
}

// The shipping an order document holds: a delivery by mail carries the postage product of the
// delivery methods this server names (9001), as the program adds it to the document's price; a
// pick-up carries none.
int shippingOf(const QString &orderXML)
{
    // Only white space may stand between the two tags. The test is a yes or no, so a document with
    // several mail deliveries is still charged one postage.
    static const QRegularExpression mail(QStringLiteral("<delivery>\\s*<mail>"));
    return orderXML.contains(mail) ? listPrice(QStringLiteral("9001")) : 0;
}

// The total of an order document as the program priced it: its order price (the last
// <price><amount>, after the lines' prices), which already holds the shipping; -1 without one.
int documentTotal(const QString &orderXML)
{
    // At most nine digits, so the largest amount, 999999999, still fits an int and toInt() cannot
    // overflow. A longer or negative amount does not match and is passed over.
    static const QRegularExpression amount(QStringLiteral("<price>\\s*<amount>(\\d{1,9})</amount>"));
    QString last;
    // Each match replaces the one before it. In the history document the line price 38 comes first
    // and the order price 433 last, so 433 stays.
    for (auto it = amount.globalMatch(orderXML); it.hasNext();)
        last = it.next().captured(1);
    // -1 keeps "no price in the document" apart from an order that costs 0; callers have to test
    // for it before they calculate.
    return last.isEmpty() ? -1 : last.toInt();
}

// The files an order document asks for: the client's documents name them in <filename>
// elements (an <original_name> such as "all.jpg" is no file to send, a "layout.vlx" is); in a
// document without them, every word that looks like a picture, PDF, archive or XML file.
// Files marked with a <server_origin> (those of an earlier order, in a re-order) are here
// already and are not asked for.
QStringList filesNamedIn(const QString &documentText)
{
    static const QRegularExpression onServer(QStringLiteral("<file>(?:(?!</file>).)*<server_origin>.*?</file>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QString orderXML = documentText;
    orderXML.remove(onServer);
    static const QRegularExpression fileElement(QStringLiteral("<filename>\\s*([^<]+?)\\s*</filename>"));
    static const QRegularExpression fileWord(QStringLiteral("[A-Za-z0-9_.-]+\\.(?:jpg|jpeg|JPG|JPEG|pdf|zip|xml)\\b"));
    // Decided on the full document, before the marked files were removed. A re-order whose files
    // are all on the server has filename elements, so it ends with an empty list and does not fall
    // back to the word search.
    const bool elements = documentText.contains(fileElement);
    QStringList names;
    auto it = (elements ? fileElement : fileWord).globalMatch(orderXML);
    while (it.hasNext()) {
        // With elements the name is the captured group, without the white space around it; in the
        // word search it is the whole match.
        const QString n = it.next().captured(elements ? 1 : 0);
        // A name used twice is asked for once, and a name with a path in it is not asked for at
        // all. The order of the document is kept, and getNextFile asks in that order.
        if (!names.contains(n) && KpDemoOrderServer::isBareFileName(n))
            names << n;
    }
    return names;
}

} // namespace

// ---- the server object -----------------------------------------------------------------------

KpDemoOrderServer::KpDemoOrderServer(const QString &dataDir)
    : myDataDir(dataDir), myOrderScenario(QDir(dataDir).filePath(QStringLiteral("scenario.txt")))
{
    // Set before anything else, so that code called from here on can reach the object through the
    // pointer.
    theServer = this;
    addDemoAccount();
    loadAccounts();
    // Runs before the folders below are made. That works because listing a missing folder gives no
    // entries, and saveOrder() creates the orders folder itself.
    loadState();
    // incomingOpen() uses fopen(), which does not create folders, so this one has to exist before
    // the first upload.
    QDir(myDataDir).mkpath(QStringLiteral("incoming"));
    QDir(myDataDir).mkpath(QStringLiteral("uploads"));
    QDir(myDataDir).mkpath(QStringLiteral("plugins"));
    addDemoResources();
}

void KpDemoOrderServer::addDemoResources()
{
    // The packages built beside the program ("demo-resources/<kind>/<package>.zip") are
    // offered unless the data folder has an archive of that name already.
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/demo-resources"));
    // Each subfolder is a kind, and the same name appears in the address "/resources/<kind>". When
    // there is no demo-resources folder the list is empty and nothing is copied.
    for (const QString &kind : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir from(shipped.filePath(kind));
        const QDir to(QDir(myDataDir).filePath(QStringLiteral("resources/") + kind));
        for (const QString &name : from.entryList({ QStringLiteral("*.zip") }, QDir::Files)) {
            // The target folder is made only when there is an archive to put into it. An archive
            // of the same name stays, so a changed one in the data folder survives each start.
            if (!QDir().mkpath(to.path()) || to.exists(name))
                continue;
            QFile::copy(from.filePath(name), to.filePath(name));
        }
    }
}

KpDemoOrderServer *KpDemoOrderServer::instance()
{
    return theServer;
}

// The basic rule for a name from outside that is joined to a folder: it has to be one path
// component. Hidden names such as ".x" pass here; isUploadName() is stricter.
bool KpDemoOrderServer::isBareFileName(const QString &name)
{
    // Both kinds of slash are refused, and so is the colon. A zero character would end the name
    // early once it reaches a C file function, so the file opened would not be the one that was
    // checked.
    return !name.isEmpty() && name.size() <= 255 && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

// Joins a client's name to a folder of the data folder. Only the name is checked: subFolder has to
// come from the server's own text or from an order ID it made.
QString KpDemoOrderServer::safePath(const QString &subFolder, const QString &name) const
{
    // The empty result is the refusal, and callers have to test for it before they open a file.
    if (!isBareFileName(name))
        return QString();
    QDir dir(QDir(myDataDir).filePath(subFolder));
    // The folder is created even when the caller only wants to read, so callers that write need no
    // mkpath of their own.
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

QString KpDemoOrderServer::resourcePath(const QString &name) const
{
    // Unlike safePath(), this accepts a path with several parts and creates nothing.
    if (name.isEmpty() || name.size() > 1024 || name.startsWith(QLatin1Char('/')))
        return QString();
    // Empty parts are kept by the split and refused below, so "a//b" and "a/" are no valid names.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!isBareFileName(part))
            return QString();
    }
    const QDir root(QDir(myDataDir).filePath(QStringLiteral("resources")));
    // canonicalFilePath() resolves links and answers an empty string for something that does not
    // exist. A missing resource and a missing resource folder are thus refused by the same test as
    // a path that leads outside.
    const QString rootPath = QFileInfo(root.absolutePath()).canonicalFilePath();
    // The comparison below appends a slash to the root. Without it, a neighbouring folder such as
    // "resources2" would pass as lying inside "resources".
    const QString path = QFileInfo(root.filePath(name)).canonicalFilePath();
    // A link inside the folder must not lead out of it either.
    if (rootPath.isEmpty() || path.isEmpty() || !path.startsWith(rootPath + QLatin1Char('/')))
        return QString();
    return path;
}

// Leaves one line in the output and one in "calls.log". callStarts() holds the lock around it, so
// the lines of two calls do not mix.
void KpDemoOrderServer::logCall(const char *operation)
{
    // Flushed below, so that a program reading the output through a pipe sees the call while it is
    // still running.
    std::printf("CALL %s\n", operation);
    std::fflush(stdout);
    QFile log(QDir(myDataDir).filePath(QStringLiteral("calls.log")));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write(QByteArray(operation) + '\n');
}

// Has to be called without the server's lock, because it takes the mutex itself and a std::mutex
// cannot be taken twice by one thread. KP_CALL locks only afterwards.
KpDemoScript KpDemoOrderServer::callStarts(const QString &operation)
{
    {
        std::lock_guard<std::mutex> locked(myLock);
        logCall(operation.toUtf8().constData());
    }
    // Asked after the block above has released the lock, so other calls need not wait for the
    // scenario file.
    return myOrderScenario.next(operation);
}

// Finds a live session, renews its idle time and marks it as the one this call works with. The
// pointer leads into mySessions: use it only while the lock is held, and look it up again after
// sessions may have been added or removed.
KpDemoOrderServer::Session *KpDemoOrderServer::session(const char *sessionID)
{
    if (!sessionID)
        return nullptr;
    const QString id = QString::fromUtf8(sessionID);
    auto it = mySessions.find(id);
    if (it == mySessions.end())
        return nullptr;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Expiry is noticed when the session is asked for. The journal gets its end, so a restart does
    // not bring the session back.
    if (now - it->lastUsed > sessionLifetimeMSecs()) {   // idle past the time-out: ended
        mySessions.erase(it);
        journalSession(id, nullptr);
        return nullptr;
    }
    it->lastUsed = now;
    // Two places depend on this: saveState() compares this session with what the journal holds,
    // and newOrder() records it as the owner of the order.
    myTouchedSession = id;
    return &it.value();
}

void KpDemoOrderServer::endSession(const char *sessionID)
{
    // The end is journalled only when a session was really removed, so closing an unknown ID adds
    // no line. Orders of the session stay, and dropExpiredOrders() drops them later.
    if (sessionID && mySessions.remove(QString::fromUtf8(sessionID)))
        journalSession(QString::fromUtf8(sessionID), nullptr);
}

QString KpDemoOrderServer::newSession()
{
    // The counter goes into the session journal with the new session: the state file need not
    // be written for it.
    const bool counterSaved = myCounter == mySavedCounter;
    // The counter keeps two sessions opened within the same millisecond apart, and it goes on
    // after a restart because the journal lines carry it.
    const QString id = QStringLiteral("DEMO%1%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++myCounter);
    if (counterSaved)
        mySavedCounter = myCounter;
    Session session;
    session.lastUsed = QDateTime::currentMSecsSinceEpoch();
    // Inserted before it is journalled, because journalSession() may rewrite the whole journal
    // from mySessions instead of appending; a session not yet in the map would then be missing
    // from the file.
    auto it = mySessions.insert(id, session);
    journalSession(id, &it.value());
    // Now and then the sessions idle past the time-out are dropped (each is also dropped when
    // it is asked for).
    if (++myNewSessions % 1024 == 0)
        dropIdleSessions();
    return id;
}

qint64 KpDemoOrderServer::sessionLifetimeMSecs()
{
    // Read once, at the first use; changing the environment variable later has no effect on a
    // running server.
    static const qint64 lifetime = [] {
        bool ok = false;
        const qint64 seconds = qEnvironmentVariable("KP_DEMO_SESSION_SECONDS").toLongLong(&ok);
        // An unset variable, text, zero and negative numbers all fall back to the built-in time.
        // With KP_DEMO_SESSION_SECONDS=5 the result is 5000 milliseconds.
        return (ok && seconds > 0 ? seconds : SessionLifetimeSeconds) * 1000;
    }();
    return lifetime;
}

void KpDemoOrderServer::dropIdleSessions()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = mySessions.begin(); it != mySessions.end();) {
        if (now - it->lastUsed > sessionLifetimeMSecs()) {
            // Gone before its end is written: a journal rewritten by that line must not keep it.
            const QString id = it.key();
            it = mySessions.erase(it);
            journalSession(id, nullptr);
        } else {
            ++it;
        }
    }
    // Has to come after the loop: an order can be dropped only when its session is no longer in
    // mySessions.
    dropExpiredOrders();
}

namespace {

// The journal's line of a live session.
QJsonObject journalEntry(const QString &id, const KpDemoOrderServer::Session &session, int counter)
{
    // The time of last use is not stored, so loadState() starts the idle time of each session
    // anew. The counter goes along so that IDs continue after a restart.
    return QJsonObject{ { QStringLiteral("id"), id },
                        { QStringLiteral("login"), session.login },
                        { QStringLiteral("openOrderID"), session.openOrderID },
                        { QStringLiteral("counter"), counter } };
}

} // namespace

// The sessions live in a journal of their own ("<data>/sessions.log"): one line per session
// that began or changed ({"id", "login", "openOrderID", "counter"}) or ended ({"id", "end"}),
// appended as it happens, so that opening a session costs the same with ten or ten thousand
// sessions.  The journal is written anew from the live sessions once it has grown to more
// than twice their number.
void KpDemoOrderServer::journalSession(const QString &id, Session *session)
{
    // A null session means that the session has ended. The caller has to have removed it from
    // mySessions by then, as the rewrite below saves whatever the map still holds.
    QJsonObject line;
    if (session) {
        line = journalEntry(id, *session, myCounter);
        // Remembers what the file holds now, so saveState() writes the next line only after a
        // further change.
        session->savedLogin = session->login;
        session->savedOrderID = session->openOrderID;
    } else {
        line = QJsonObject{ { QStringLiteral("id"), id }, { QStringLiteral("end"), true } };
    }
    const QString path = QDir(myDataDir).filePath(QStringLiteral("sessions.log"));
    // With 10 live sessions the journal is rewritten when it passes 1044 lines and then has 10.
    // The constant part keeps a journal with few sessions from being rewritten every few calls.
    if (++myJournalLines > 2 * mySessions.size() + 1024) {
        QByteArray all;
        for (auto it = mySessions.cbegin(); it != mySessions.cend(); ++it)
            all += QJsonDocument(journalEntry(it.key(), it.value(), myCounter)).toJson(QJsonDocument::Compact) + '\n';
        // The rename puts a new file under this path. A handle left open would go on appending to
        // the replaced file, and those lines would be lost; the next call opens the new one.
        myJournal.close();
        if (!writeAtomically(path, all))
            std::fprintf(stderr, "demo_order_server: the sessions cannot be saved\n");
        myJournalLines = int(mySessions.size());
        // The rewrite stored the present values of each session, not just of the one this call is
        // about, so none of them counts as changed any more.
        for (Session &s : mySessions) {
            s.savedLogin = s.login;
            s.savedOrderID = s.openOrderID;
        }
        // Nothing is appended: a changed session is in the new file with its present values, and
        // an ended one is not in it.
        return;
    }
    // Opened at the first line and then kept open, so adding a line costs one write.
    if (!myJournal.isOpen()) {
        myJournal.setFileName(path);
        if (!myJournal.open(QIODevice::Append)) {
            std::fprintf(stderr, "demo_order_server: the sessions cannot be saved\n");
            return;
        }
    }
    myJournal.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // Hands the line to the system, so it outlives the end of this process.
    myJournal.flush();
}

// An order handed out to a call: used now, and compared with its file when the call ends (the
// caller may change it).
KpDemoOrderServer::Order *KpDemoOrderServer::touchOrder(const QString &orderID)
{
    // The pointer leads into myOrders, so it is valid only under the lock and until orders are
    // added or dropped.
    auto it = myOrders.find(orderID);
    if (it == myOrders.end())
        return nullptr;
    it->lastUsed = QDateTime::currentMSecsSinceEpoch();
    // Only the ID is noted. saveState() finds out by hash whether the order really changed, so
    // handing one out for reading costs no write to the disk.
    myChangedOrders.insert(orderID);
    return &it.value();
}

KpDemoOrderServer::Order *KpDemoOrderServer::order(const QString &orderID)
{
    return touchOrder(orderID);
}

// Gives the session's order that is still open, or starts one when there is none, when it is no
// longer known or when it is closed. A document can therefore be sent without a call of openOrder
// before it.
KpDemoOrderServer::Order &KpDemoOrderServer::openOrder(Session &s)
{
    if (s.openOrderID.isEmpty() || !myOrders.contains(s.openOrderID) || myOrders[s.openOrderID].closed)
        return newOrder(s);
    return *touchOrder(s.openOrderID);
}

// Starts an order in any case and makes it the session's open one; the order that was open before
// stays in myOrders but is no longer reachable through the session.
KpDemoOrderServer::Order &KpDemoOrderServer::newOrder(Session &s)
{
    Order o;
    // Sessions and orders share one counter, so order numbers have gaps: on a fresh server the
    // first session takes 1 and its first order becomes 700002. The numbers stay above the sample
    // order 699001.
    o.orderID = QStringLiteral("%1").arg(700000 + ++myCounter);
    // The ID that session() noted last, so the operation has to look its session up before it
    // comes here.
    o.sessionID = myTouchedSession;
    myOrders.insert(o.orderID, o);
    s.openOrderID = o.orderID;
    // Now and then the orders of ended sessions that expired are dropped.
    if (++myNewOrders % 1024 == 0)
        dropExpiredOrders();
    // The order just inserted outlives the clean-up above because its session is alive, so there
    // is an object to return. This also sets its time of last use and marks it for saving.
    return *touchOrder(o.orderID);
}

// Orders whose session has ended and which have not been used for the session time-out.
void KpDemoOrderServer::dropExpiredOrders()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDir folder(QDir(myDataDir).filePath(QStringLiteral("orders")));
    for (auto it = myOrders.begin(); it != myOrders.end();) {
        // Both conditions are needed: an order stays while its session lives, however long it lies
        // idle, and for one more time-out after its last use once the session is gone.
        if (!mySessions.contains(it->sessionID) && now - it->lastUsed > sessionLifetimeMSecs()) {
            // The file has to go along with the entry in memory, or the next start would load the
            // order again.
            QFile::remove(folder.filePath(it.key() + QStringLiteral(".json")));
            mySavedOrders.remove(it.key());
            myChangedOrders.remove(it.key());
            it = myOrders.erase(it);
        } else {
            ++it;
        }
    }
}

// Stricter than isBareFileName(): names starting with a dot, names of blanks and names with
// control characters are refused too. "a.jpg" passes; ".a.jpg" and a name with a tab in it do not.
bool KpDemoOrderServer::isUploadName(const QString &name)
{
    if (!isBareFileName(name) || name.startsWith(QLatin1Char('.')) || name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void KpDemoOrderServer::fileStored(const QString &orderID, const QString &name)
{
    // This count is what the "die" rules of the scenario are compared with, in incomingOpen() and
    // in storeUpload().
    ++myStoredFiles;
    QFile log(QDir(myDataDir).filePath(QStringLiteral("stored.log")));
    // One line per accepted file, in the form "700002/00000001.jpg".
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((orderID + QLatin1Char('/') + name + QLatin1Char('\n')).toUtf8());
}

namespace {

// The form in which an order is written to its file; orderOf() reads the same keys, so a new field
// has to be added to both. The time of last use is left out.
QJsonObject orderEntry(const KpDemoOrderServer::Order &o, int counter)
{
    QJsonObject stored;
    // JSON numbers are doubles. File sizes stay exact up to 2^53 bytes, far beyond what a request
    // may hold.
    for (auto it = o.storedFiles.cbegin(); it != o.storedFiles.cend(); ++it)
        stored.insert(it.key(), double(it.value()));
    return QJsonObject{ { QStringLiteral("orderID"), o.orderID },
                        { QStringLiteral("orderXML"), o.orderXML },
                        { QStringLiteral("expectedFiles"), QJsonArray::fromStringList(o.expectedFiles) },
                        { QStringLiteral("storedFiles"), stored },
                        { QStringLiteral("invoiceNumber"), o.invoiceNumber },
                        { QStringLiteral("closedAt"), o.closedAt },
                        { QStringLiteral("closed"), o.closed },
                        { QStringLiteral("sessionID"), o.sessionID },
                        { QStringLiteral("login"), o.login },
                        { QStringLiteral("counter"), counter },
                        { QStringLiteral("documentIsText"), true } };
}

KpDemoOrderServer::Order orderOf(const QString &id, const QJsonObject &v)
{
    KpDemoOrderServer::Order o;
    // The ID comes from the caller, which has checked it against the file name or taken it from
    // the key in "state.json".
    o.orderID = id;
    // Earlier versions of the server kept the document (and the file names read from it) with
    // one character per byte of the program's UTF-8.
    const bool isText = v.value(QStringLiteral("documentIsText")).toBool();
    o.orderXML = v.value(QStringLiteral("orderXML")).toString();
    if (!isText)
        o.orderXML = clientText(o.orderXML);
    for (const QJsonValue &name : v.value(QStringLiteral("expectedFiles")).toArray())
        o.expectedFiles << (isText ? name.toString() : clientText(name.toString()));
    const QJsonObject stored = v.value(QStringLiteral("storedFiles")).toObject();
    // The sizes come back from the doubles orderEntry() wrote.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        o.storedFiles.insert(it.key(), qint64(it.value().toDouble()));
    o.invoiceNumber = v.value(QStringLiteral("invoiceNumber")).toString();
    o.closedAt = v.value(QStringLiteral("closedAt")).toString();
    o.closed = v.value(QStringLiteral("closed")).toBool();
    o.sessionID = v.value(QStringLiteral("sessionID")).toString();
    o.login = v.value(QStringLiteral("login")).toString();
    // Tells an order stored with an empty login (closed by a guest) from one whose entry has no
    // login field at all; orderLogin() treats the two differently.
    o.loginKept = v.contains(QStringLiteral("login"));
    return o;
}

} // namespace

// One order's file: written only when its content changed since it was last written.
bool KpDemoOrderServer::saveOrder(const Order &order)
{
    QJsonObject entry = orderEntry(order, 0);
    // The counter moves with each new session. Left in, it would make each order look changed and
    // cause needless writes.
    entry.remove(QStringLiteral("counter"));
    const size_t hash = qHash(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    const auto saved = mySavedOrders.constFind(order.orderID);
    // The hash lives in memory only; loadState() computes it from the files in the same way, so an
    // order that is merely read after a restart is not written again.
    if (saved != mySavedOrders.constEnd() && saved.value() == hash)
        return true;
    const QDir folder(QDir(myDataDir).filePath(QStringLiteral("orders")));
    folder.mkpath(QStringLiteral("."));
    if (!writeAtomically(folder.filePath(order.orderID + QStringLiteral(".json")),
                         QJsonDocument(orderEntry(order, myCounter)).toJson(QJsonDocument::Compact)))
        return false;
    // Recorded only after the file was written. After a failure the old hash stays, and the next
    // call that uses the order tries again.
    mySavedOrders.insert(order.orderID, hash);
    return true;
}

QString KpDemoOrderServer::orderLogin(const Order &order)
{
    // For an open order and for one stored with its login, the recorded login is the answer, even
    // when it is empty. Only a closed order without that record goes on to its document.
    if (order.loginKept || !order.closed)
        return order.login;
    // An order saved by an earlier version of the server, which kept no login: the account its
    // document names.  The document is the client's, so an order this server closed never
    // takes its account from it (a guest naming an account would put the order there).
    static const QRegularExpression account(
        QStringLiteral("<account>\\s*<login>([^<]*)</login>"));
    // "<account><login>demo</login></account>" gives "demo"; a document without an account gives
    // an empty login, and the order then belongs to its session.
    const QRegularExpressionMatch m = account.match(order.orderXML);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// An order with a login belongs to that account, whichever session asks. An order without one
// belongs to the session that made it and is lost to others, even to a later session of the same
// person.
bool KpDemoOrderServer::ownsOrder(const Session &session, const QString &sessionID, const Order &order) const
{
    const QString login = orderLogin(order);
    if (!login.isEmpty())
        return login == session.login;
    // An order may have no session ID recorded; the test for an empty ID keeps it from matching a
    // caller who sends none.
    return !sessionID.isEmpty() && order.sessionID == sessionID;
}

// Writes what the current call may have changed; the caller holds the lock. It can run twice in
// one call, since some operations save before they answer and the guard of KP_CALL saves again,
// and the second time finds little or nothing to do.
void KpDemoOrderServer::saveState()
{
    // A session the call used and changed goes into the journal.
    if (!myTouchedSession.isEmpty()) {
        // The session may have been ended by this very call. Its end is in the journal already,
        // and nothing more is written for it.
        auto it = mySessions.find(myTouchedSession);
        if (it != mySessions.end() && (it->login != it->savedLogin || it->openOrderID != it->savedOrderID))
            journalSession(it.key(), &it.value());
        // Forgotten here, so an operation that saves early has to change its session before that,
        // or look it up again; a later change would not reach the journal.
        myTouchedSession.clear();
    }
    // The orders the call used: each written on its own, and only when it changed.
    for (const QString &id : std::as_const(myChangedOrders)) {
        // An order can have been dropped since it was noted, so a missing one is passed over.
        const auto it = myOrders.constFind(id);
        if (it != myOrders.constEnd() && !saveOrder(it.value()))
            std::fprintf(stderr, "demo_order_server: the order %s cannot be saved\n", qPrintable(id));
    }
    myChangedOrders.clear();
}

// Loads from three places in a set order: "state.json", then the order files, then the session
// journal. A later source replaces an entry of the same ID from an earlier one. The result says
// whether any order or session was found.
bool KpDemoOrderServer::loadState()
{
    // No time of last use is stored, so loaded sessions and orders count as used at the start and
    // get a full time-out.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The state file of an earlier version of the server: its orders go into files of their
    // own, then it is removed.
    const QString legacyPath = QDir(myDataDir).filePath(QStringLiteral("state.json"));
    QFile legacy(legacyPath);
    // A missing or unreadable file gives an empty object, and the steps that use it then do
    // nothing.
    const QJsonObject state = legacy.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(legacy.readAll()).object()
                                                               : QJsonObject();
    legacy.close();
    // The counter becomes the highest value found in any source, here and twice below. A lower one
    // would hand out session and order numbers a second time.
    myCounter = qMax(myCounter, state.value(QStringLiteral("counter")).toInt());
    const QJsonObject sessions = state.value(QStringLiteral("sessions")).toObject();
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        Session s;
        s.login = it.value().toObject().value(QStringLiteral("login")).toString();
        s.openOrderID = it.value().toObject().value(QStringLiteral("openOrderID")).toString();
        s.lastUsed = now;
        mySessions.insert(it.key(), s);
    }
    const QJsonObject orders = state.value(QStringLiteral("orders")).toObject();
    for (auto it = orders.constBegin(); it != orders.constEnd(); ++it) {
        Order o = orderOf(it.key(), it.value().toObject());
        o.lastUsed = now;
        myOrders.insert(o.orderID, o);
        // Marked as changed, so that the saveState() call further down writes each of these orders
        // to a file of its own.
        myChangedOrders.insert(o.orderID);
    }
    // One file per order.
    const QDir folder(QDir(myDataDir).filePath(QStringLiteral("orders")));
    for (const QString &name : folder.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QJsonObject entry = QJsonDocument::fromJson(bytes).object();
        const QString id = entry.value(QStringLiteral("orderID")).toString();
        // A file whose name does not match the ID inside, such as a copy made by hand, is ignored;
        // otherwise it could replace the real order.
        if (id.isEmpty() || id + QStringLiteral(".json") != name)
            continue;
        myCounter = qMax(myCounter, entry.value(QStringLiteral("counter")).toInt());
        Order o = orderOf(id, entry);
        o.lastUsed = now;
        myOrders.insert(id, o);
        // Hashed without the counter, exactly as saveOrder() does it. If the two ways differed,
        // each order would be written again at its first use.
        entry.remove(QStringLiteral("counter"));
        mySavedOrders.insert(id, qHash(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    }
    // The session journal.
    QFile journal(QDir(myDataDir).filePath(QStringLiteral("sessions.log")));
    if (journal.open(QIODevice::ReadOnly)) {
        // Lines are replayed in the order they were written, so the last one for a session
        // decides. A last line cut off by the end of the process is no valid JSON, has no ID and
        // is skipped.
        while (!journal.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(journal.readLine()).object();
            const QString id = line.value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            // Counts what the file holds already, so the limit for rewriting it in
            // journalSession() also works across restarts.
            ++myJournalLines;
            if (line.value(QStringLiteral("end")).toBool()) {
                mySessions.remove(id);
                continue;
            }
            Session s;
            // The saved copies equal the loaded values, so the session is not journalled again
            // until a call changes it.
            s.login = s.savedLogin = line.value(QStringLiteral("login")).toString();
            s.openOrderID = s.savedOrderID = line.value(QStringLiteral("openOrderID")).toString();
            s.lastUsed = now;
            mySessions.insert(id, s);
            myCounter = qMax(myCounter, line.value(QStringLiteral("counter")).toInt());
        }
    }
    mySavedCounter = myCounter;
    if (!state.isEmpty()) {
        // Writes the orders taken from "state.json"; those that already have an equal file are
        // recognised by their hash.
        saveState();
        // The old file is removed only when it held no sessions and each of its orders has a file
        // of its own by now; otherwise it stays for the next start.
        bool saved = sessions.isEmpty();
        for (auto it = orders.constBegin(); it != orders.constEnd() && saved; ++it)
            saved = mySavedOrders.contains(it.key());
        if (saved)
            QFile::remove(legacyPath);
    }
    return !myOrders.isEmpty() || !mySessions.isEmpty();
}

// Sets a flag and nothing more, so a signal handler may call it. run() leaves its loop after the
// current wait, which lasts at most a quarter of a second.
void KpDemoOrderServer::stop()
{
    stopRequested = 1;
}

// Serves one accepted connection in a thread of its own, so that slow or silent clients hold
// only their own thread; the whole request has a deadline (TransferTimeoutSeconds).
void KpDemoOrderServer::serveConnection(struct soap *soap)
{
    // Lives on this thread's stack for the whole connection; the attachment callbacks find it
    // through soap->user.
    Connection connection;
    soap->user = &connection;
    // The TLS handshake happens here and not in the accept loop, so a client that is slow at it
    // holds up nobody else. When it fails, serving is skipped and the clean-up below still runs.
    if (!myTls || soap_ssl_accept(soap) == SOAP_OK)
        KpDemoAccountServer::serve(soap);
    // Needs soap->user and the Incoming objects, so it has to come before both are gone.
    removeIncoming(soap);
    soap->user = nullptr;
    // The order gSOAP asks for: first the C++ objects, then the rest of the context's memory, then
    // the context itself.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    // Comes last, so a connection counts against MaxConnections until its memory is released.
    --myConnections;
}

// Declared here because run() installs both handlers, while their definitions follow the scripting
// helpers they use.
int serveFile(struct soap *soap);
int putSink(struct soap *soap);

// Sets up one master context and then accepts until stop() is called. The settings have to be
// complete before the loop, because each connection works with a copy of this context. The result
// is false when the key, the port or its number is not available.
bool KpDemoOrderServer::run(int port, const QString &tlsKeyFile)
{
    myPort = port;
    struct soap *soap = soap_new();
    // One table with the prefixes of both services, so the same port can answer order and account
    // requests.
    soap_set_namespaces(soap, KpDemoAccountServer::namespaces());
    // Makes gSOAP pass char strings as UTF-8 in both directions, which txt() and str() rely on;
    // otherwise umlauts would arrive and leave changed.
    soap_set_imode(soap, SOAP_C_UTFSTRING);
    soap_set_omode(soap, SOAP_C_UTFSTRING);
    // Lets a restarted server take the same port at once, while connections of the previous run
    // are still winding down in the system.
    soap->bind_flags = SO_REUSEADDR;
    // These two limit a single wait for the network; transfer_timeout below limits the whole
    // transfer, which stops a client that sends a byte now and then.
    soap->send_timeout = IoTimeoutSeconds;
    soap->recv_timeout = IoTimeoutSeconds;
    soap->transfer_timeout = TransferTimeoutSeconds;
    soap->recv_maxlength = MaxRequestBytes;
    soap->maxlength = MaxTextBytes;
    soap->accept_timeout = -250000;   // a quarter second: the loop looks for stop() that often
    // Saved before it is replaced, since refuseCompressedRequests() passes the other headers on to
    // it. The other way round it would call itself.
    plainHeaderParser = soap->fparsehdr;
    soap->fparsehdr = refuseCompressedRequests;
    // With these callbacks set, gSOAP streams DIME attachments to and from files. The data pointer
    // of an attachment is then a handle and not its content.
    soap->fdimewriteopen = incomingOpen;
    soap->fdimewrite = incomingWrite;
    soap->fdimewriteclose = incomingClose;
    soap->fdimereadopen = outgoingOpen;
    soap->fdimeread = outgoingRead;
    soap->fdimereadclose = outgoingClose;
    // Called for HTTP GET and PUT, which are not SOAP calls; both handlers write the complete HTTP
    // answer themselves.
    soap->fget = serveFile;
    soap->fput = putSink;
    const bool tls = myTls = !tlsKeyFile.isEmpty();
    if (tls) {
        soap_ssl_init();
        const QByteArray key = QFile::encodeName(tlsKeyFile);
        if (soap_ssl_server_context(soap, SOAP_SSL_DEFAULT, key.constData(), nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr)) {
            soap_print_fault(soap, stderr);
            soap_free(soap);
            return false;
        }
    }
    // Bound to the loopback address, so only programs on this machine can connect.
    if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", port, Backlog))) {
        soap_print_fault(soap, stderr);
        soap_free(soap);
        return false;
    }
    if (port == 0) {
        // The port the system chose: callers learn it from the READY line.
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        if (getsockname(soap->master, reinterpret_cast<sockaddr *>(&bound), &size) != 0) {
            std::perror("demo_order_server: getsockname");
            soap_free(soap);
            return false;
        }
        // myPort has to follow, because relocate, getServerList and the PayPal address tell
        // clients the port to connect to.
        port = myPort = ntohs(bound.sin_port);
    }
    std::printf("READY %d %s\n", port, tls ? "https" : "http");
    // A caller waits for this line before it connects; in a pipe it would otherwise stay in the
    // buffer.
    std::fflush(stdout);
    while (!stopRequested) {
        // Fails about four times a second while nobody connects, which gives the loop condition
        // its chance to see stop().
        if (!soap_valid_socket(soap_accept(soap))) {
            if (soap->errnum)   // not the quarter-second wait
                soap_print_fault(soap, stderr);
            continue;
        }
        if (myConnections.load() >= MaxConnections) {   // far more clients than a lab has
            // The connection is closed without an answer, before a context is copied or a thread
            // started for it.
            soap_force_closesock(soap);
            continue;
        }
        struct soap *connection = soap_copy(soap);
        soap->socket = SOAP_INVALID_SOCKET;   // the copy owns the accepted socket
        if (!connection)
            continue;
        // Counted before the thread starts, because the thread counts down at its end and may
        // finish before this function goes on.
        ++myConnections;
        // Detached: nobody joins the thread, so serveConnection() has to free the context and
        // lower the count itself.
        std::thread(&KpDemoOrderServer::serveConnection, this, connection).detach();
    }
    soap_free(soap);
    return true;
}


// ---- scripted answers (scenario file) --------------------------------------------------------

constexpr int KpProceed = -1000;

// Picks the overload by whether the response type has the member. Callers pass 0, which fits int
// best, so this one is taken when r.returnCode exists; otherwise it drops out and the long
// overload below does nothing. The other setters here work the same way, which lets one
// applyScript() serve every response type.
template <class R>
auto setReturnCode(R &r, varn__NamedID *code, int) -> decltype(r.returnCode = code, void())
{
    r.returnCode = code;
}
template <class R>
void setReturnCode(R &, varn__NamedID *, long)
{
}
// The session ID given out here is not entered in the server's sessions, so the client's next call
// with it is answered "Session unknown or expired".
template <class R>
auto setSession(R &r, struct soap *soap, int) -> decltype(r.sessionID = nullptr, void())
{
    r.sessionID = soap_strdup(soap, "scripted-session");
}
template <class R>
void setSession(R &, struct soap *, long)
{
}
template <class R>
auto setAddresses(R &r, struct soap *soap, const QString &text, int) -> decltype(r.varnserviceurlhttp = nullptr, void())
{
    // The order is HTTP, HTTPS, upload, account service. An address the rule leaves out is sent as
    // an empty string.
    const QStringList a = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    r.varnserviceurlhttp = txt(soap, a.value(0));
    r.varnserviceurlhttps = txt(soap, a.value(1));
    r.varnserviceurlupload = txt(soap, a.value(2));
    r.sileserviceurl = txt(soap, a.value(3));
}
// A server list: the servers separated by ";", each its four addresses separated by blanks.
template <class R>
auto setAddresses(R &r, struct soap *soap, const QString &text, int) -> decltype(r.serverList = nullptr, void())
{
    // This overload serves the response with a serverList, the one above the response with single
    // addresses. A type with both members would make the call ambiguous and fail to compile.
    std::vector<varn__Server *> servers;
    for (const QString &server : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList a = server.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        varn__Server *srv = soap_new_varn__Server(soap);
        srv->varnserviceurlhttp = txt(soap, a.value(0));
        srv->varnserviceurlhttps = txt(soap, a.value(1));
        srv->varnserviceurlupload = txt(soap, a.value(2));
        srv->sileserviceurl = txt(soap, a.value(3));
        servers.push_back(srv);
    }
    r.serverList = makeArray(soap, soap_new_ArrayOfServer(soap), servers);
}
template <class R>
void setAddresses(R &, struct soap *, const QString &, long)
{
}

// getNextFiles naming the files of the text (separated by blanks).
template <class R>
auto setFiles(R &r, struct soap *soap, const QString &text, int) -> decltype(r.files = nullptr, void())
{
    // Unlike the address setters, this one also sets the return code. An empty text says that no
    // further file is wanted, because sendAnotherFile follows from the list.
    std::vector<varn__File *> files;
    for (const QString &name : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        varn__File *f = soap_new_varn__File(soap);
        f->filename = txt(soap, name);
        f->originalFilename = txt(soap, name);
        files.push_back(f);
    }
    r.returnCode = ok(soap);
    r.sendAnotherFile = !files.empty();
    r.files = makeArray(soap, soap_new_ArrayOfFile(soap), files);
}
template <class R>
void setFiles(R &, struct soap *, const QString &, long)
{
}

// Shuts the socket down in both directions but does not close it: the descriptor still belongs to
// the soap context, which closes it later. Without keep_alive at 0 the context would wait for
// another request.
void dropConnection(struct soap *soap)
{
    soap->keep_alive = 0;
    if (soap_valid_socket(soap->socket) && soap->fshutdownsocket)
        soap->fshutdownsocket(soap, soap->socket, SHUT_RDWR);
}

// In place of sending an answer: the connection closes, as when an answer is lost on the way.
int loseAnswer(struct soap *soap, const char *, size_t)
{
    // Takes the place of fsend, so the first attempt to send any part of the answer ends the
    // connection. The operation has done its work by then, and the client cannot know it.
    dropConnection(soap);
    return SOAP_EOF;
}

// The answer of a scenario rule, or KpProceed to answer as usual.
template <class R>
int applyScript(struct soap *soap, const KpDemoScript &script, R &result)
{
    // KpProceed is -1000 so that it cannot be mistaken for SOAP_OK or an HTTP status, which are
    // results a rule returns. Any other result ends the operation before it takes the lock or
    // changes anything.
    switch (script.action) {
    case KpDemoScript::None:
        return KpProceed;
    case KpDemoScript::Delay:
        // Sleeps before the server's lock is taken, so a delayed call does not hold up the others.
        std::this_thread::sleep_for(std::chrono::seconds(script.value.toInt()));
        return KpProceed;
    case KpDemoScript::Code:
        // The rule's value becomes the ID and its text the name of the return code, as in "4300"
        // and "No open order".
        setReturnCode(result, named(soap, script.value, script.text), 0);
        return SOAP_OK;
    case KpDemoScript::CodeWithSession:
        setReturnCode(result, named(soap, script.value, script.text), 0);
        setSession(result, soap, 0);
        return SOAP_OK;
    case KpDemoScript::NoReturnCode:
        // The response goes out as it was initialised, which shows how a client copes with an
        // answer without a return code.
        return SOAP_OK;
    case KpDemoScript::Fault:
        // Creates the fault structure of the context; the two assignments after it write into that
        // structure and need it to exist.
        soap_fault(soap);
        *soap_faultcode(soap) = txt(soap, script.value);
        *soap_faultstring(soap) = txt(soap, script.text);
        return SOAP_FAULT;
    case KpDemoScript::Drop:
    case KpDemoScript::Stall:
        // For a SOAP call a stall is the same as a drop; only serveFile() sends half an answer and
        // waits.
        dropConnection(soap);
        return SOAP_EOF;
    case KpDemoScript::Http:
        // gSOAP sends an HTTP status returned by an operation as the status of the answer, so a
        // value of 503 reaches the client as HTTP 503.
        return script.value.toInt();
    case KpDemoScript::Die:   // acted on where files are stored
        return KpProceed;
    case KpDemoScript::Lost:
        // The call is served as usual; its answer never leaves (the connection closes instead).
        soap->fsend = loseAnswer;
        return KpProceed;
    case KpDemoScript::Files:
        setFiles(result, soap, script.text, 0);
        return SOAP_OK;
    case KpDemoScript::Addresses:
        setReturnCode(result, ok(soap), 0);
        setAddresses(result, soap, script.text, 0);
        return SOAP_OK;
    }
    return KpProceed;
}

// A page listing the zip archives of a folder, each linked as linkBase + its name + "#sha256=<hex>".
QByteArray archiveListPage(const QDir &folder, const QByteArray &linkBase, const QByteArray &title)
{
    QByteArray list;
    for (const QString &name : folder.entryList({ QStringLiteral("*.zip") }, QDir::Files, QDir::Name)) {
        QFile archive(folder.filePath(name));
        // An archive that cannot be opened is left out of the page, since no hash could be given
        // for it.
        if (!archive.open(QIODevice::ReadOnly))
            continue;
        // Computed at each request, so the hash in the link fits the file as it is now.
        const QByteArray hash = QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Sha256).toHex();
        // The name is written in two ways: percent-encoded in the link and HTML-escaped in the
        // visible text. "my set.zip" is linked as "my%20set.zip".
        const QByteArray link = linkBase + QUrl::toPercentEncoding(name) + "#sha256=" + hash;
        list += "<li><a href=\"" + link + "\">" + name.toHtmlEscaped().toUtf8() + "</a></li>\n";
    }
    return "<html><body><h1>" + title + "</h1><ul>\n" + list + "</ul></body></html>";
}

// One archive of the folder, when the name is a bare file name.
bool archiveAnswer(const QDir &folder, const QString &name, int &status, QByteArray &body, QByteArray &type)
{
    QFile archive(folder.filePath(name));
    // On false, status, body and type are left untouched; the callers have set them to a 404 page
    // beforehand and can ignore the result.
    if (!KpDemoOrderServer::isBareFileName(name) || !archive.open(QIODevice::ReadOnly))
        return false;
    status = 200;
    body = archive.readAll();
    type = "application/zip";
    return true;
}

// The theme page of a plug-in: "/themes/<language>/<plug-in>" lists the archives of
// "<data>/themes/<plug-in>/" as links ending "#sha256=<hex>"; "/themes/<language>/<plug-in>/<file>"
// is one archive. False for other paths.
bool themesAnswer(const QByteArray &path, int &status, QByteArray &body, QByteArray &type)
{
    if (!path.startsWith("/themes/"))
        return false;
    // Skips the 8 characters of "/themes/". The path is decoded before it is split, so a slash
    // written as %2F separates parts as well and cannot hide inside a name.
    const QStringList parts = QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(8))).split(QLatin1Char('/'));
    // Not found is the starting point, and the ways to success replace it. From here on the result
    // is true, because the address belongs to this function even when nothing is there.
    status = 404;
    body = "<html><body>Not found</body></html>";
    type = "text/html; charset=utf-8";
    if ((parts.size() != 2 && parts.size() != 3) || !KpDemoOrderServer::isBareFileName(parts.value(0))
        || !KpDemoOrderServer::isBareFileName(parts.value(1)))
        return true;
    const QDir folder(QDir(theServer->dataDir()).filePath(QStringLiteral("themes/") + parts.at(1)));
    if (parts.size() == 3) {
        // The language part is checked but does not choose the folder: "/themes/de/book/a.zip" and
        // "/themes/en/book/a.zip" are the same file.
        archiveAnswer(folder, parts.at(2), status, body, type);
        return true;
    }
    const QByteArray base = "/themes/" + QUrl::toPercentEncoding(parts.at(0)) + '/' + QUrl::toPercentEncoding(parts.at(1)) + '/';
    // A plug-in without a theme folder gets an empty list and not a 404, because listing a missing
    // folder yields no names.
    status = 200;
    body = archiveListPage(folder, base, "Themes");
    return true;
}

// The resource packages of the editor: "/resources/<kind>" lists the archives of
// "<data>/resources/<kind>/" as links ending "#sha256=<hex>"; "/resources/<kind>/<file>" is one
// archive. False for other paths.
bool resourcesAnswer(const QByteArray &path, int &status, QByteArray &body, QByteArray &type)
{
    if (!path.startsWith("/resources/"))
        return false;
    // Skips the 11 characters of "/resources/" and decodes before splitting, as themesAnswer()
    // does.
    const QStringList parts = QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(11))).split(QLatin1Char('/'));
    status = 404;
    body = "<html><body>Not found</body></html>";
    type = "text/html; charset=utf-8";
    if ((parts.size() != 1 && parts.size() != 2) || !KpDemoOrderServer::isBareFileName(parts.value(0)))
        return true;
    const QDir folder(QDir(theServer->dataDir()).filePath(QStringLiteral("resources/") + parts.at(0)));
    if (parts.size() == 2) {
        archiveAnswer(folder, parts.at(1), status, body, type);
        return true;
    }
    // A kind without a folder stays a 404 here, unlike a plug-in without themes; a folder with no
    // archives in it gives an empty list.
    if (!folder.exists())
        return true;
    status = 200;
    body = archiveListPage(folder, "/resources/" + QUrl::toPercentEncoding(parts.at(0)) + '/', "Resources");
    return true;
}

// The demo lab's PayPal pages in the customer's browser: "/paypal/checkout?token=<ID>" shows the
// amount of a payment asked for with verifyPayment and a form whose "Authorise" button asks
// "/paypal/authorise?token=<ID>", which authorises the payment and tells the customer to go on
// in the program. An unknown token is answered 404. False for other paths.
bool paypalAnswer(const QByteArray &path, const QByteArray &query, int &status, QByteArray &body, QByteArray &type)
{
    const bool checkout = path == "/paypal/checkout";
    const bool authorise = path == "/paypal/authorise";
    if (!checkout && !authorise)
        return false;
    const QString token = QUrlQuery(QString::fromUtf8(query)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    type = "text/html; charset=utf-8";
    const QByteArray head = "<html><head><title>Demo PayPal</title></head><body><h1>Demo PayPal</h1>";
    // The payments are shared with verifyPayment, which fills them under the same lock. Callers
    // must not hold it already.
    std::lock_guard<std::mutex> serverLock(theServer->lock());
    auto payment = theServer->paypalPayments().find(token);
    if (payment == theServer->paypalPayments().end()) {
        status = 404;
        body = head + "<p>This payment is not known.</p></body></html>";
        return true;
    }
    // Authorising is repeatable: asking again sets the same flag and shows the same page. The
    // checkout page, too, shows the message instead of the button from then on.
    if (authorise)
        payment->authorised = true;
    // The amount is in cents, so 433 becomes "4.33". The currency was sent by a client and is
    // escaped before it goes into the page.
    const QByteArray amount = (QString::number(payment->amount / 100.0, 'f', 2) + QLatin1Char(' ')
                               + payment->currency).toHtmlEscaped().toUtf8();
    status = 200;
    body = head + "<p>Amount: <b id=\"amount\">" + amount + "</b></p>";
    if (payment->authorised) {
        body += "<p id=\"authorised\">The payment is authorised. Please close the web browser and continue "
                "the order in the program.</p>";
    } else {
        // A form sent with GET replaces the query of its action address, so the token has to
        // travel as a hidden field and not in that address.
        body += "<form method=\"get\" action=\"/paypal/authorise\">"
                "<input type=\"hidden\" name=\"token\" value=\"" + token.toHtmlEscaped().toUtf8() + "\">"
                "<input type=\"submit\" value=\"Authorise\"></form>";
    }
    body += "</body></html>";
    return true;
}

// Files of "<data>/files/" for GET requests; the scenario can answer a status, redirect, stall
// or drop in place of the file.
int serveFile(struct soap *soap)
{
    const QByteArray target = QByteArray(soap->path);
    // -1 means that there is no query; each use below tests for that before it cuts the target.
    const int query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.left(query);
    const QByteArray prefix = "/files/";
    // Another path leaves the name empty, safePath() refuses it, and the answer is a 404.
    const QString name = path.startsWith(prefix) ? QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(prefix.size())))
                                                 : QString();
    // The log shows the request with its query; rules name the file without it.
    KpDemoScript rule = theServer->callStarts(QStringLiteral("GET ") + QString::fromUtf8(target));
    // A rule for the full address with its query comes first. Only when there is none is the
    // address without the query tried.
    if (rule.action == KpDemoScript::None && query >= 0)
        rule = theServer->scripted(QStringLiteral("GET ") + QString::fromUtf8(path));
    int status = 200;
    QByteArray body;
    QByteArray extra;
    QByteArray type = "application/octet-stream";
    // Each function answers false for an address that is not its own, so the first one responsible
    // fills in the answer and the others are not asked. What is left is looked up as a file.
    if (!paypalAnswer(path, query < 0 ? QByteArray() : target.mid(query + 1), status, body, type)
        && !themesAnswer(path, status, body, type) && !resourcesAnswer(path, status, body, type)) {
        const QString file = theServer->safePath(QStringLiteral("files"), name);
        QFile in(file);
        if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
            status = 404;
        else
            body = in.readAll();
    }
    switch (rule.action) {
    case KpDemoScript::Drop:
        dropConnection(soap);
        // SOAP_STOP tells gSOAP that the request is dealt with and that it must send nothing of
        // its own.
        return soap->error = SOAP_STOP;
    case KpDemoScript::Delay:
        std::this_thread::sleep_for(std::chrono::seconds(rule.value.toInt()));
        break;
    case KpDemoScript::Http:
        status = rule.value.toInt();
        // For a redirect the rule's text is the new address; for any other status it is the body.
        // A value of 302 with the text "/files/b.zip" sends the client there.
        if (status == 301 || status == 302 || status == 303 || status == 307) {
            extra = "Location: " + rule.text.toUtf8() + "\r\n";
            body = "<html><body>Moved</body></html>";
        } else {
            body = rule.text.toUtf8();
        }
        break;
    default:
        break;
    }
    // A status of 404 set by a rule keeps the text of that rule.
    if (status == 404 && rule.action != KpDemoScript::Http)
        body = "<html><body>Not found</body></html>";
    // Built after the rule was applied, since Content-Length has to match the body that is finally
    // sent.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Demo\r\nContent-Type: " + type + "\r\n"
                            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n";
    soap->keep_alive = 0;
    if (rule.action == KpDemoScript::Stall) {
        const QByteArray half = head + body.left(body.size() / 2);
        // The header announces the whole length but only half the body follows. The client waits
        // for the rest until the time is over and then sees the connection end too early.
        soap->fsend(soap, half.constData(), size_t(half.size()));
        std::this_thread::sleep_for(std::chrono::seconds(rule.value.toInt()));
        dropConnection(soap);
        return soap->error = SOAP_STOP;
    }
    // Header and body go out in one call, so a client does not receive the header alone first.
    const QByteArray all = head + body;
    soap->fsend(soap, all.constData(), size_t(all.size()));
    // One answer per connection: the client sees its end at once.
    if (soap_valid_socket(soap->socket) && soap->fshutdownsocket)
        soap->fshutdownsocket(soap, soap->socket, SHUT_WR);
    return soap->error = SOAP_STOP;
}

// "PUT /sink/<name>": the body is written to "<data>/sink/<name>" (replaced every time) and
// answered with 201.  The plain-HTTP baseline of the upload benchmark.
int putSink(struct soap *soap)
{
    // The answer of a scenario rule is not used here: the call is only logged by callStarts() and
    // then served.
    const QByteArray path(soap->path);
    const QByteArray prefix = "/sink/";
    const QString name = path.startsWith(prefix) ? QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(prefix.size())))
                                                 : QString();
    theServer->callStarts(QStringLiteral("PUT ") + QString::fromUtf8(path));
    const QString target = theServer->safePath(QStringLiteral("sink"), name);
    int status = 201;
    // Opening empties an existing file at once, before any of the new content has arrived.
    FILE *file = target.isEmpty() ? nullptr : std::fopen(QFile::encodeName(target).constData(), "wb");
    if (!file) {
        // 404 is for a path outside "/sink/" or a refused name, 500 for a file that cannot be
        // opened.
        status = target.isEmpty() ? 404 : 500;
    } else if ((soap->imode & SOAP_IO) == SOAP_IO_CHUNK || soap->length > ULONG64(KpDemoOrderServer::MaxRequestBytes)) {
        status = 411;   // a length is wanted, and a bounded one
    } else {
        // The body as it comes: what the connection buffered already, then block by block.
        ULONG64 remaining = soap->length;
        // gSOAP reads the header in blocks, so the start of the body may already lie in its
        // buffer. Those bytes have to be written first; reading from the socket straight away
        // would lose them. The limit keeps data after the body out of the file.
        const size_t buffered = qMin<size_t>(soap->buflen - soap->bufidx, size_t(remaining));
        if (buffered > 0 && std::fwrite(soap->buf + soap->bufidx, 1, buffered, file) != buffered)
            status = 500;
        // Marks the buffered bytes as used; from here on the buffer is free to receive the next
        // blocks.
        soap->bufidx += buffered;
        remaining -= buffered;
        while (remaining > 0 && status == 201) {
            // Asks for no more than what is left of the announced length. 0 bytes mean that the
            // client ended early or timed out, which is answered with 400.
            const size_t n = soap->frecv(soap, soap->buf, size_t(qMin<ULONG64>(sizeof(soap->buf), remaining)));
            if (n == 0)
                status = 400;
            else if (std::fwrite(soap->buf, 1, n, file) != n)
                status = 500;
            // Ends the loop when the announced length is reached; an error status ends it earlier
            // through the other condition.
            remaining -= n;
        }
    }
    if (file)
        std::fclose(file);
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Demo\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n";
    soap->keep_alive = 0;
    soap->fsend(soap, answer.constData(), size_t(answer.size()));
    if (soap_valid_socket(soap->socket) && soap->fshutdownsocket)
        soap->fshutdownsocket(soap, soap->socket, SHUT_WR);
    return soap->error = SOAP_STOP;
}

// ---- the 44 operations -----------------------------------------------------------------------

// Every operation holds the server's lock while it runs.
// A rule of the scenario file may answer in its place.
// What the call changed of the state is saved before the lock is released.
struct KpDemoStateSaver
{
    // Runs on each way out of an operation, early returns included. KP_CALL declares it after the
    // lock, and locals are destroyed in reverse order, so the state is saved while the lock is
    // still held.
    ~KpDemoStateSaver() { theServer->saveState(); }
};
// Has to be the first statement of an operation and expects the parameters to be called soap and
// result. A scripted answer returns before the lock is taken. The name serverLock stays visible to
// the operation, and authorizeSession hands it on.
#define KP_CALL(op)                                                                                      \
    if (const int scripted = applyScript(soap, theServer->callStarts(QString::fromLatin1(op)), result);   \
        scripted != KpProceed)                                                                           \
        return scripted;                                                                                 \
    std::unique_lock<std::mutex> serverLock(theServer->lock());                                          \
    KpDemoStateSaver stateSaver
// Has to follow KP_CALL, because the look-up needs the lock, and expects a parameter called
// sessionID. It declares s for the rest of the operation and leaves with code 4001 when the
// session is missing or has expired.
#define KP_SESSION(res)                              \
    KpDemoOrderServer::Session *s = theServer->session(sessionID); \
    if (!s) {                                        \
        res.returnCode = unknownSession(soap);       \
        return SOAP_OK;                              \
    }
// The same check for calls that only need a known session, not its data.
#define KP_KNOWN_SESSION(res) \
    KP_SESSION(res);          \
    Q_UNUSED(s)

namespace varn {

// A master-data list of the demo lab for a known session.
template <class Response, class List>
int answerList(struct soap *soap, char *sessionID, const char *operation, Response &result,
               List *Response::*field, List *(*build)(struct soap *))
{
    // The response member to fill and the function that builds the list come in as arguments, so
    // the list operations differ only in those and in the name that is logged. The list is built
    // under the lock and only for a known session.
    KP_CALL(operation);
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    result.*field = build(soap);
    return SOAP_OK;
}

int varn__relocate(struct soap *soap, struct varn__relocateResponse &result)
{
    // Needs no session, since a client asks for the addresses before it opens one. An address rule
    // of the scenario file answers in place of the lines below.
    KP_CALL("relocate");
    // The demo lab serves everything itself: answer the addresses this server is reached at.
    const QString base = QStringLiteral("http://127.0.0.1:%1/cgi-bin/SOAPqlm").arg(theServer->port());
    result.returnCode = ok(soap);
    result.varnserviceurlhttp = txt(soap, base);
    result.varnserviceurlhttps = txt(soap, base);
    result.varnserviceurlupload = txt(soap, base);
    result.sileserviceurl = txt(soap, QStringLiteral("http://127.0.0.1:%1/sile").arg(theServer->port()));
    return SOAP_OK;
}

int varn__getServerList(struct soap *soap, struct varn__getServerListResponse &result)
{
    KP_CALL("getServerList");
    const QString base = QStringLiteral("http://127.0.0.1:%1/cgi-bin/SOAPqlm").arg(theServer->port());
    // A list of one: this server, with the same addresses that relocate answers.
    varn__Server *srv = soap_new_varn__Server(soap);
    srv->varnserviceurlhttp = txt(soap, base);
    srv->varnserviceurlhttps = txt(soap, base);
    srv->varnserviceurlupload = txt(soap, base);
    srv->sileserviceurl = txt(soap, QStringLiteral("http://127.0.0.1:%1/sile").arg(theServer->port()));
    result.returnCode = ok(soap);
    result.serverList = makeArray(soap, soap_new_ArrayOfServer(soap), std::vector<varn__Server *>{ srv });
    return SOAP_OK;
}

static varn__Program *serverProgram(struct soap *soap)
{
    varn__Program *p = soap_new_varn__Program(soap);
    p->client = named(soap, QStringLiteral("0"), QStringLiteral("Demo order server"));
    p->version = named(soap, QStringLiteral("04090000"), QStringLiteral("4.9.0"));
    // The same protocol ID that the history order's document carries as its protocol_version.
    p->protocol = named(soap, QStringLiteral("02021400"));
    return p;
}

int varn__openSession(struct soap *soap, varn__Program *, varn__NamedID *, varn__NamedID *, varn__NamedID *,
                      varn__NamedID *, varn__NamedID *, char *, char *, char *, int, char *, int, bool,
                      struct varn__openSessionResponse &result)
{
    KP_CALL("openSession");
    result.returnCode = ok(soap);
    result.program = serverProgram(soap);
    result.sessionID = txt(soap, theServer->newSession());
    // One hour from now in UTC, written as 20240701101500 for 10:15:00 on 1 July 2024. It is
    // information for the client; the server ends a session by its idle time, see session().
    result.expires = txt(soap, QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyyMMddHHmmss")));
    result.timestamp = txt(soap, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
    return SOAP_OK;
}

int varn__openSessionLight(struct soap *soap, char *openSessionXML, struct varn__openSessionLightResponse &result)
{
    KP_CALL("openSessionLight");
    const QStringList fields = str(openSessionXML).split(QLatin1Char('&'));
    // 29 fields mean 28 separators, and empty fields count too. A missing text gives one empty
    // field and so the answer that it has 1.
    if (fields.size() != 29) {
        result.returnCode = named(soap, QStringLiteral("4010"),
                                  QStringLiteral("Client description has %1 fields, expected 29").arg(fields.size()));
        return SOAP_OK;
    }
    result.returnCode = ok(soap);
    result.program = serverProgram(soap);
    // Opened only after the description was accepted, so a refused one leaves no session behind.
    result.sessionID = txt(soap, theServer->newSession());
    result.expires = txt(soap, QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyyMMddHHmmss")));
    result.timestamp = txt(soap, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
    result.challenge = soap_strdup(soap, "");
    return SOAP_OK;
}

int varn__authenticateSession(struct soap *soap, char *sessionID, char *, struct varn__authenticateSessionResponse &result)
{
    KP_CALL("authenticateSession");
    // A known session is all that is needed; the second argument is not read.
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__authorizeSession(struct soap *soap, char *sessionID, char *login, char *password,
                           struct varn__authorizeSessionResponse &result)
{
    KP_CALL("authorizeSession");
    KP_SESSION(result);
    // The password is checked with the lock released: the session is looked up again after.
    const bool correct = theServer->checkPassword(serverLock, str(login), str(password));
    // While the lock was free, another call may have ended this session or changed the map, so the
    // earlier pointer must not be used. The new look-up also marks the session as touched again,
    // which saveState() needs to journal the login.
    s = theServer->session(sessionID);
    if (!s) {
        result.returnCode = unknownSession(soap);
        return SOAP_OK;
    }
    if (!correct) {
        // A refused login leaves the session without one, whatever it held before.
        s->login.clear();
        result.returnCode = named(soap, QStringLiteral("4100"), QStringLiteral("Login or password wrong"));
        return SOAP_OK;
    }
    // The accepted login is what getOrderHistoryList, getOrderInvoice and prepareReorder compare
    // orders with.
    s->login = str(login);
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__closeSession(struct soap *soap, char *sessionID, varn__NamedID *, struct varn__closeSessionResponse &result)
{
    KP_CALL("closeSession");
    KP_KNOWN_SESSION(result);
    // Ends the session but not its open order, which stays until it expires. The check above
    // answers a second close with "Session unknown or expired".
    theServer->endSession(sessionID);
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__validateSession(struct soap *soap, char *sessionID, struct varn__validateSessionResponse &result)
{
    KP_CALL("validateSession");
    result.returnCode = ok(soap);
    // An unknown session is no error here: the code is OK and valid is false. Asking also counts
    // as use and renews the idle time of a live session.
    result.valid = theServer->session(sessionID) != nullptr;
    return SOAP_OK;
}

int varn__getDeliveryAddressList(struct soap *soap, char *sessionID, struct varn__getDeliveryAddressListResponse &result)
{
    KP_CALL("getDeliveryAddressList");
    KP_KNOWN_SESSION(result);
    // The same sample address for each session; deleteDeliveryAddress answers OK without taking it
    // out of this list.
    varn__Address *a = soap_new_varn__Address(soap);
    a->addressID = 1;
    a->firstname = soap_strdup(soap, "Erika");
    a->lastname = soap_strdup(soap, "Mustermann");
    a->street = soap_strdup(soap, "Heidestraße 17");
    a->zip = soap_strdup(soap, "51147");
    a->city = soap_strdup(soap, "Köln");
    a->country = soap_strdup(soap, "DE");
    result.returnCode = ok(soap);
    result.deliveryAddresses = makeArray(soap, soap_new_ArrayOfAddress(soap), std::vector<varn__Address *>{ a });
    return SOAP_OK;
}

int varn__setValueVoucher(struct soap *soap, char *sessionID, char *, int, struct varn__setValueVoucherResponse &result)
{
    KP_CALL("setValueVoucher");
    KP_KNOWN_SESSION(result);
    // Any voucher is accepted, and nothing about it is kept.
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__generateReferralVoucher(struct soap *soap, char *sessionID, char *, struct varn__generateReferralVoucherReesponse &result)
{
    KP_CALL("generateReferralVoucher");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    result.voucher = soap_strdup(soap, "FRIEND-2024");
    return SOAP_OK;
}

int varn__deleteDeliveryAddress(struct soap *soap, char *sessionID, struct ArrayOfAddressIDs *, struct varn__deleteDeliveryAddressResponse &result)
{
    KP_CALL("deleteDeliveryAddress");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__getStringResource(struct soap *soap, char *sessionID, char *resourceToken, int, char *,
                            struct varn__getStringResourceResponse &result)
{
    KP_CALL("getStringResource");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    // The token comes from the client and goes into HTML, so it is escaped. This text is the
    // default when "maindata.txt" has none for the token.
    result.resource = txt(soap, QStringLiteral("<p>Demo Photo Lab: %1</p>").arg(str(resourceToken).toHtmlEscaped()));
    for (const QStringList &f : mainDataLines("text")) {
        // The content is joined again because it may contain bars: "text|terms|a|b" gives the text
        // "a|b" for the token "terms". When several lines name the same token, the last one
        // counts.
        if (f.size() >= 2 && f.at(0) == str(resourceToken))
            result.resource = txt(soap, f.mid(1).join(QLatin1Char('|')));
    }
    return SOAP_OK;
}

int varn__getBinaryResource(struct soap *soap, char *sessionID, char *, int, char *, struct varn__getBinaryResourceResponse &result)
{
    KP_CALL("getBinaryResource");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__getPluginDIME(struct soap *soap, char *, char *, char *, char *, char *, char *, char *name,
                        char *, char *, char *, char *, struct varn__getPluginDIMEResponse &result)
{
    KP_CALL("getPluginDIME");
    const QString path = theServer->safePath(QStringLiteral("plugins"), str(name));
    const QFileInfo info(path);
    // An empty archive counts as missing, and one above 2147483647 bytes is refused because the
    // size is sent as an int.
    if (path.isEmpty() || !info.isFile() || info.size() <= 0 || info.size() > 0x7fffffff) {
        result.returnCode = named(soap, QStringLiteral("4040"), QStringLiteral("Plug-in not available"));
        return SOAP_OK;
    }
    result.returnCode = ok(soap);
    result.bytes = int(info.size());
    result.type = soap_strdup(soap, "plugin");
    result.filename = txt(soap, info.fileName());
    result.data = soap_new_varn__base64Data(soap);
    // The data pointer holds the path of the archive and not its content. outgoingOpen() opens
    // that path when the answer is sent, so the archive never has to be in memory.
    result.data->__ptr = reinterpret_cast<unsigned char *>(soap_strdup(soap, QFile::encodeName(path).constData()));
    // The size announced here tells gSOAP how much to read from the file, so it has to be that of
    // the same file.
    result.data->__size = int(info.size());
    // The attachment's type names its size, so that the client can show the download's progress.
    result.data->type = soap_strdup(soap, QByteArray::number(info.size()).constData());
    return SOAP_OK;
}

int varn__checkResourceExists(struct soap *soap, char *, char *, char *, char *name, struct varn__checkResourceExistsResponse &result)
{
    KP_CALL("checkResourceExists");
    // The client names a picture by its path below its data root ("Plugins/.../original.jpg");
    // a name that could lead out of the resource folder is not looked up and counts as missing.
    const QString path = theServer->resourcePath(str(name));
    result.returnCode = ok(soap);
    // A folder of that name does not count as an existing resource.
    result.exists = !path.isEmpty() && QFileInfo(path).isFile();
    return SOAP_OK;
}

int varn__getProductList(struct soap *soap, char *sessionID, char *, struct varn__getProductListResponse &result)
{
    KP_CALL("getProductList");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    result.expiresSoft = soap_strdup(soap, "20991231000000");
    result.expiresHard = soap_strdup(soap, "20991231000000");
    // Built anew for each call, so changes to the catalogue, to "maindata.txt" and to the test
    // editor archive show without a restart.
    result.products = products(soap);
    return SOAP_OK;
}

int varn__getDeliveryMethodList(struct soap *soap, char *sessionID, char *, struct varn__getDeliveryMethodListResponse &result)
{
    // The last argument is the free function that builds the list, the one before it the response
    // member of the same name that receives it.
    return answerList(soap, sessionID, "getDeliveryMethodList", result, &varn__getDeliveryMethodListResponse::deliveryMethods, deliveryMethods);
}

int varn__getDeliveryCountryList(struct soap *soap, char *sessionID, char *, struct varn__getDeliveryCountryListResponse &result)
{
    return answerList(soap, sessionID, "getDeliveryCountryList", result, &varn__getDeliveryCountryListResponse::deliveryCountries, countries);
}

int varn__getOutletList(struct soap *soap, char *sessionID, char *, struct varn__getOutletListResponse &result)
{
    return answerList(soap, sessionID, "getOutletList", result, &varn__getOutletListResponse::outlets, outlets);
}

int varn__getCreditCardList(struct soap *soap, char *sessionID, char *, struct varn__getCreditCardListResponse &result)
{
    return answerList(soap, sessionID, "getCreditCardList", result, &varn__getCreditCardListResponse::creditCards, creditCards);
}

int varn__getGroupSetList(struct soap *soap, char *sessionID, char *, struct varn__getGroupSetListResponse &result)
{
    return answerList(soap, sessionID, "getGroupSetList", result, &varn__getGroupSetListResponse::groupSets, groupSets);
}

int varn__getMainDataCombined(struct soap *soap, char *sessionID, char *, struct varn__getMainDataCombinedResponse &result)
{
    KP_CALL("getMainDataCombined");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    result.expiresSoft = soap_strdup(soap, "20991231000000");
    result.expiresHard = soap_strdup(soap, "20991231000000");
    // These are the builders the single list operations use, so a client gets the same data
    // whichever way it asks.
    result.products = products(soap);
    result.deliveryMethods = deliveryMethods(soap);
    result.deliveryCountries = countries(soap);
    result.outlets = outlets(soap);
    result.creditCards = creditCards(soap);
    result.groupSets = groupSets(soap);
    return SOAP_OK;
}

int varn__getProductIDForFulfillerList(struct soap *soap, char *sessionID, char *, char *,
                                       struct varn__getProductIDForFulfillerListResponse &result)
{
    KP_CALL("getProductIDForFulfillerList");
    KP_KNOWN_SESSION(result);
    varn__ProductID *p = soap_new_varn__ProductID(soap);
    p->fulfillerProductID = soap_strdup(soap, "F-1001");
    // A single sample pair for the built-in product 1001; a configured catalogue is not consulted.
    p->productID = 1001;
    result.returnCode = ok(soap);
    result.products = makeArray(soap, soap_new_ArrayOfProductID(soap), std::vector<varn__ProductID *>{ p });
    return SOAP_OK;
}

int varn__getVersionInfo(struct soap *soap, varn__Program *, varn__NamedID *, varn__NamedID *, char *, char *,
                         struct varn__getVersionInfoResponse &result)
{
    KP_CALL("getVersionInfo");
    result.returnCode = ok(soap);
    result.currentVersion = soap_strdup(soap, "040900");
    result.recommendedVersion = soap_strdup(soap, "040900");
    result.oldestWorkingVersion = soap_strdup(soap, "040000");
    result.downloadURL = soap_strdup(soap, "https://127.0.0.1/download");
    result.infoText = soap_strdup(soap, "Demo Photo Lab");
    return SOAP_OK;
}

int varn__openOrder(struct soap *soap, char *sessionID, struct varn__openOrderResponse &result)
{
    KP_CALL("openOrder");
    KP_SESSION(result);
    // Every openOrder opens a new order; an order the session had open before is left as it is.
    result.returnCode = ok(soap);
    result.orderID = txt(soap, theServer->newOrder(*s).orderID);
    return SOAP_OK;
}

int varn__closeOrder(struct soap *soap, char *sessionID, varn__NamedID *mode, struct varn__closeOrderResponse &result)
{
    KP_CALL("closeOrder");
    KP_SESSION(result);
    // A session without an order holds an empty ID, which finds nothing and leads to "No open
    // order".
    KpDemoOrderServer::Order *o = theServer->order(s->openOrderID);
    if (!o || o->closed) {
        result.returnCode = named(soap, QStringLiteral("4300"), QStringLiteral("No open order"));
        return SOAP_OK;
    }
    // A missing mode becomes an empty text, which is neither "close" nor "abort" and is refused
    // below, leaving the order open.
    const QString m = mode ? str(mode->ID) : QString();
    if (m == QLatin1String("close")) {
        // As long as a file is missing the order stays open, so the client can send the rest and
        // close again.
        if (!o->expectedFiles.isEmpty()) {
            result.returnCode = named(soap, QStringLiteral("4310"),
                                      QStringLiteral("%1 files of the order are missing").arg(o->expectedFiles.size()));
            return SOAP_OK;
        }
        // The invoice number also marks a proper close: an aborted order has none, and the history
        // and prepareReorder leave out orders without one.
        o->invoiceNumber = QStringLiteral("R-%1").arg(o->orderID);
        // The owner is settled at this moment from the accepted login. An empty one means a
        // guest's order, which ownsOrder() then ties to the session.
        o->login = s->login;
        o->closedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        result.invoiceNumber = txt(soap, o->invoiceNumber);
    } else if (m != QLatin1String("abort")) {
        result.returnCode = named(soap, QStringLiteral("4320"), QStringLiteral("Unknown mode"));
        return SOAP_OK;
    }
    // Reached by both modes. From here on uploads to this order are refused, and the next document
    // sent starts a new one.
    o->closed = true;
    result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__getCurrentOpenOrder(struct soap *soap, char *sessionID, struct varn__getCurrentOpenOrderResponse &result)
{
    KP_CALL("getCurrentOpenOrder");
    KP_SESSION(result);
    // A closed order can still be the one the session remembers, so being found is not enough.
    KpDemoOrderServer::Order *o = theServer->order(s->openOrderID);
    if (!o || o->closed) {
        result.returnCode = named(soap, QStringLiteral("4300"), QStringLiteral("No open order"));
        return SOAP_OK;
    }
    result.returnCode = ok(soap);
    result.orderID = txt(soap, o->orderID);
    return SOAP_OK;
}

int varn__verifyVoucher(struct soap *soap, char *sessionID, char *voucher, struct varn__verifyVoucherResponse &result)
{
    KP_CALL("verifyVoucher");
    KP_KNOWN_SESSION(result);
    // An exact comparison that includes case; "DEMO10" is the one voucher that is accepted.
    if (str(voucher) != QLatin1String("DEMO10"))
        result.returnCode = named(soap, QStringLiteral("4200"), QStringLiteral("Voucher not valid"));
    else
        result.returnCode = ok(soap);
    return SOAP_OK;
}

int varn__verifyPayment(struct soap *soap, char *sessionID, char *paymentXML, int priceTotal, char *currency,
                        struct varn__verifyPaymentResponse &result)
{
    KP_CALL("verifyPayment");
    KP_KNOWN_SESSION(result);
    // Zero is accepted; just a negative amount is refused.
    if (priceTotal < 0) {
        result.returnCode = named(soap, QStringLiteral("4400"), QStringLiteral("Amount not valid"));
        return SOAP_OK;
    }
    // Every payment its own transaction, also two asked for within one millisecond.
    static qint64 lastTransaction = 0;
    // Two payments in the same millisecond 5000 get 5000 and 5001. The static value is shared by
    // all connections and is protected by the lock that KP_CALL took.
    lastTransaction = qMax(QDateTime::currentMSecsSinceEpoch(), lastTransaction + 1);
    const QString transaction = QStringLiteral("T%1").arg(lastTransaction);
    result.returnCode = ok(soap);
    // A PayPal payment continues in the customer's browser: a secure address of this server.
    if (clientText(str(paymentXML)).contains(QLatin1String("<paypal"))) {
        result.URL = txt(soap, QStringLiteral("https://127.0.0.1:%1/paypal/checkout?token=%2")
                                   .arg(theServer ? theServer->port() : 0)
                                   .arg(transaction));
        // Creates the entry that paypalAnswer() looks up, since the token in the address is this
        // transaction ID. Other payments get no entry and no address.
        KpDemoOrderServer::PaypalPayment &payment = theServer->paypalPayments()[transaction];
        payment.amount = priceTotal;
        payment.currency = str(currency);
    } else
        result.URL = soap_strdup(soap, "");
    result.transactionID = txt(soap, transaction);
    return SOAP_OK;
}

int varn__getShipmentCost(struct soap *soap, char *sessionID, char *, char *, struct varn__getShipmentCostResponse &result)
{
    KP_CALL("getShipmentCost");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    // A constant figure, not taken from the catalogue; the shipping in getOrderInvoice comes from
    // the price of product 9001 instead.
    result.priceShipment = 395;
    result.vatpercentShipment = 1900;
    result.shipmentInfo = soap_strdup(soap, "Shipping by mail within 2-3 days");
    return SOAP_OK;
}

int varn__getRebateCost(struct soap *soap, char *sessionID, char *, char *, struct varn__getRebateCostResponse &result)
{
    KP_CALL("getRebateCost");
    KP_KNOWN_SESSION(result);
    result.returnCode = ok(soap);
    // There are no rebates in the demo lab, so each order gets 0 here.
    result.priceRebate = 0;
    result.vatpercentRebate = 1900;
    result.rebateInfo = soap_strdup(soap, "");
    result.validRebateNumber = 0;
    return SOAP_OK;
}

int varn__setVARNOrderXML(struct soap *soap, char *sessionID, char *VARNOrderXML, struct varn__setVARNOrderXMLResponse &result)
{
    KP_CALL("setVARNOrderXML");
    KP_SESSION(result);
    // Uses the open order or starts one, so sending a document again replaces the one in the open
    // order.
    KpDemoOrderServer::Order &o = theServer->openOrder(*s);
    // The document is kept, answered (to a re-order) and read for its files as the text it is.
    o.orderXML = clientText(str(VARNOrderXML));
    // Replaces the earlier list. A file that is already stored but named in the new document is
    // asked for again.
    o.expectedFiles = filesNamedIn(o.orderXML);
    // Also creates the folder "uploads/<orderID>", in which the order's files are stored next to
    // the document.
    const QString kept = theServer->safePath(QStringLiteral("uploads/") + o.orderID, QStringLiteral("varn_ord.xml"));
    if (!writeAtomically(kept, o.orderXML.toUtf8())) {
        result.returnCode = named(soap, QStringLiteral("4540"), QStringLiteral("Order document not stored"));
        return SOAP_OK;
    }
    // Saved before the answer is prepared, so a client that is told OK finds its document again
    // after a restart.
    theServer->saveState();
    result.returnCode = ok(soap);
    return SOAP_OK;
}

// What arrived of an order's files: the files received and their bytes; the total counts the
// files still expected too (their bytes are known once they arrive).
template <class Response>
void countUpload(const KpDemoOrderServer::Order &o, Response &result)
{
    // Serves the responses of getNextFile and getNextFiles, which have the same four counters.
    // With two files stored and three still expected, it reports 2 sent of 5.
    qint64 bytes = 0;
    for (const qint64 size : o.storedFiles)
        bytes += size;
    result.numberOfFilesSent = int(o.storedFiles.size());
    result.numberOfFilesTotal = int(o.storedFiles.size() + o.expectedFiles.size());
    // The field is an int, so more than 2147483647 bytes are reported as exactly that number and
    // do not turn negative.
    result.bytesSent = int(qMin<qint64>(bytes, INT_MAX));
    result.bytesTotal = result.bytesSent;
}

int varn__getNextFile(struct soap *soap, char *sessionID, struct varn__getNextFileResponse &result)
{
    KP_CALL("getNextFile");
    KP_SESSION(result);
    KpDemoOrderServer::Order *o = theServer->order(s->openOrderID);
    result.returnCode = ok(soap);
    // Without an order the answer is OK and no file is wanted; it is no error.
    result.sendAnotherFile = o && !o->expectedFiles.isEmpty();
    if (result.sendAnotherFile) {
        // The same name is asked for at each call until storeUpload() takes it off the list, so a
        // client that lost an upload simply gets asked again.
        result.filename = txt(soap, o->expectedFiles.first());
        result.originalFilename = result.filename;
    }
    if (o)
        countUpload(*o, result);
    return SOAP_OK;
}

int varn__getNextFiles(struct soap *soap, char *sessionID, struct varn__getNextFilesResponse &result)
{
    KP_CALL("getNextFiles");
    KP_SESSION(result);
    KpDemoOrderServer::Order *o = theServer->order(s->openOrderID);
    std::vector<varn__File *> files;
    if (o) {
        // All missing names at once. The list is only read, and a name leaves it when its file is
        // stored.
        for (const QString &name : o->expectedFiles) {
            varn__File *f = soap_new_varn__File(soap);
            f->filename = txt(soap, name);
            f->originalFilename = txt(soap, name);
            files.push_back(f);
        }
    }
    result.returnCode = ok(soap);
    result.sendAnotherFile = !files.empty();
    result.files = makeArray(soap, soap_new_ArrayOfFile(soap), files);
    // Stands only when there is no order; otherwise countUpload() replaces it with the count that
    // includes the files already stored.
    result.numberOfFilesTotal = int(files.size());
    if (o)
        countUpload(*o, result);
    return SOAP_OK;
}

int varn__flushFiles(struct soap *soap, char *, struct varn__flushFilesResponse &result)
{
    KP_CALL("flushFiles");
    return SOAP_OK;
}

int varn__setFileMIME(struct soap *soap, char *sessionID, char *, int, char *, struct varn__form, char *,
                      struct varn__setFileMIMEResponse &result)
{
    KP_CALL("setFileMIME");
    KP_KNOWN_SESSION(result);
    result.returnCode = named(soap, QStringLiteral("4500"), QStringLiteral("MIME upload not supported, use setFileDIME"));
    return SOAP_OK;
}

// The common end of both upload operations: the file comes either as bytes or as the path of a
// streamed file, and exactly as many bytes as announced must have arrived. The caller holds the
// lock; returnCode is the member of its response to fill.
static int storeUpload(struct soap *soap, KpDemoOrderServer::Session *s, const QString &name, const QByteArray &inlineBytes,
                       const QString &incomingPath, qint64 bytes, varn__NamedID *&returnCode)
{
    KpDemoOrderServer::Order *o = theServer->order(s->openOrderID);
    if (!o || o->closed) {
        returnCode = named(soap, QStringLiteral("4300"), QStringLiteral("No open order"));
        return SOAP_OK;
    }
    // Also creates the order's folder, which the rename below needs.
    const QString target = theServer->safePath(QStringLiteral("uploads/") + o->orderID, name);
    if (target.isEmpty()) {
        returnCode = named(soap, QStringLiteral("4510"), QStringLiteral("File name not allowed"));
        return SOAP_OK;
    }
    // A hidden, blank or unprintable name is no file name of an order.
    if (!KpDemoOrderServer::isUploadName(name))
        return soap_sender_fault(soap, "File name not allowed (hidden, blank or with control characters)",
                                 "Dateiname nicht erlaubt (versteckt, leer oder mit Steuerzeichen)");
    // A file accepted before stays until its replacement is complete: the new content is
    // written beside it and renamed over it.
    QString complete = incomingPath;
    if (incomingPath.isEmpty()) {
        // Written next to its target, so the rename stays on one file system and a reader of the
        // target never sees half a file.
        complete = target + QStringLiteral(".part");
        // Closed at the end of this block, which writes out its buffer; the size test below would
        // otherwise see too few bytes.
        QFile f(complete);
        if (inlineBytes.size() != bytes || !f.open(QIODevice::WriteOnly) || f.write(inlineBytes) != bytes)
            complete.clear();
    }
    // The size is compared for a streamed file here for the first time: 900 bytes received for
    // 1000 announced is incomplete. Only after that does the rename replace a file accepted
    // earlier.
    const bool stored = !complete.isEmpty() && QFileInfo(complete).size() == bytes
        && std::rename(QFile::encodeName(complete).constData(), QFile::encodeName(target).constData()) == 0;
    // A refused file from the incoming folder is left where it is, and removeIncoming() deletes it
    // when the connection ends.
    if (!stored) {
        if (incomingPath.isEmpty())
            QFile::remove(target + QStringLiteral(".part"));
        returnCode = named(soap, QStringLiteral("4520"), QStringLiteral("File incomplete"));
        return SOAP_OK;
    }
    // A file that was not on the list is stored all the same; removing it then changes nothing.
    o->expectedFiles.removeAll(name);
    // Keyed by name, so a file sent twice counts once, with its latest size.
    o->storedFiles.insert(name, bytes);
    theServer->fileStored(o->orderID, name);
    // Saved before the answer, and before the scripted end below: after a restart the order knows
    // this file and does not ask for it again.
    theServer->saveState();
    const KpDemoScript rule = theServer->peekScript(QStringLiteral("setFileDIME"));
    // With value 3 the process ends after the third stored file and before its answer, so the
    // client has to find out by itself whether the file arrived. A rule with the text "inside" is
    // handled in incomingWrite().
    if (rule.action == KpDemoScript::Die && rule.text.trimmed().isEmpty() && theServer->storedFiles() >= rule.value.toInt())
        die("after a file");
    returnCode = ok(soap);
    return SOAP_OK;
}

int varn__setFileDIME(struct soap *soap, char *sessionID, char *filename, int bytes, char *, varn__base64Data *data,
                      char *orderID, struct varn__setFileDIMEResponse &result)
{
    KP_CALL("setFileDIME");
    KP_SESSION(result);
    // The order number is optional. When it is given it has to be that of the session's open
    // order, which catches an upload meant for an earlier one.
    if (orderID && str(orderID) != s->openOrderID) {
        result.returnCode = named(soap, QStringLiteral("4530"), QStringLiteral("Order number does not match"));
        return SOAP_OK;
    }
    if (!data || !data->__ptr) {
        result.returnCode = named(soap, QStringLiteral("4520"), QStringLiteral("File incomplete"));
        return SOAP_OK;
    }
    // How the file came (a test of the client's transfer modes reads it).
    QFile transfers(QDir(theServer->dataDir()).filePath(QStringLiteral("transfers.log")));
    if (transfers.open(QIODevice::Append | QIODevice::Text))
        transfers.write(str(filename).toUtf8() + ((soap->mode & SOAP_IO) == SOAP_IO_CHUNK ? " chunked\n" : " length\n"));
    QString incoming;
    QByteArray inlineBytes;
    // An ID marks an attachment; without one the bytes came base64-encoded inside the message and
    // are already decoded in memory.
    if (data->id) {
        // Streamed DIME attachment: __ptr is the handle of the incoming file.  MIME and MTOM
        // attachments are not streamed; they are refused.
        Connection *connection = Connection::of(soap);
        if (!connection || !connection->owns(data->__ptr))
            return soap_sender_fault(soap, "Attachment not supported, send the file as a DIME attachment", nullptr);
        // This cast is valid only because owns() has found the pointer among the handles of this
        // connection.
        const auto *in = reinterpret_cast<const Incoming *>(data->__ptr);
        // The disk refused part of the file while it was received, so its length may look right
        // although its content is not complete.
        if (in->failed) {
            result.returnCode = named(soap, QStringLiteral("4520"), QStringLiteral("File incomplete"));
            return SOAP_OK;
        }
        incoming = QString::fromUtf8(in->path);
    } else {
        // Copied by length and not as a C string, since a picture contains zero bytes.
        inlineBytes = QByteArray(reinterpret_cast<const char *>(data->__ptr), data->__size);
    }
    return storeUpload(soap, s, str(filename), inlineBytes, incoming, bytes, result.returnCode);
}

int varn__setFileInline(struct soap *soap, char *sessionID, char *filename, int bytes, char *, char *data,
                        struct varn__setFileInlineResponse &result)
{
    KP_CALL("setFileInline");
    KP_SESSION(result);
    // Decoding skips characters that are not base64 and reports no error. Damaged data shows up in
    // storeUpload(), where the decoded length is compared with the announced one.
    const QByteArray content = QByteArray::fromBase64(QByteArray(data ? data : ""));
    return storeUpload(soap, s, str(filename), content, QString(), bytes, result.returnCode);
}

int varn__getOrderHistoryList(struct soap *soap, char *sessionID, struct varn__getOrderHistoryListResponse &result)
{
    KP_CALL("getOrderHistoryList");
    KP_SESSION(result);
    // The history is an account's: a session whose login was not accepted (none sent, or a
    // wrong password) is refused as a wrong login is, and sees no account's orders.
    if (s->login.isEmpty()) {
        result.returnCode = named(soap, QStringLiteral("4100"), QStringLiteral("Login or password wrong"));
        return SOAP_OK;
    }
    // Each account sees its own orders only; the lab's sample history is the demo account's.
    const bool demo = s->login == QLatin1String("demo");
    std::vector<varn__OrderHistory *> list;
    // The sample entry is built for every account but put into the list for the demo account only.
    varn__OrderHistory *h = soap_new_varn__OrderHistory(soap);
    if (demo)
        list.push_back(h);
    h->orderID = soap_strdup(soap, "699001");
    h->name = soap_strdup(soap, "Summer prints");
    h->dateTime = soap_strdup(soap, "2024-07-01 10:15:00");
    h->status.ID = soap_strdup(soap, "5");
    h->status.name = soap_strdup(soap, "finished");
    // Read from the sample document, so the list, the invoice and a re-order agree on 433.
    h->priceTotal = documentTotal(QString::fromUtf8(historyOrderXML));
    h->invoiceNumber = soap_strdup(soap, "R-699001");
    h->canReorder = true;
    varn__OrderDeliveryHistory *d = soap_new_varn__OrderDeliveryHistory(soap);
    d->orderDeliveryID = soap_strdup(soap, "1");
    d->status.name = soap_strdup(soap, "transfered");
    d->trackingService = soap_strdup(soap, "DHL");
    d->trackingNumber = soap_strdup(soap, "00340434161094042557");
    h->orderDeliveries = makeArray(soap, soap_new_ArrayOfOrderDeliveryHistory(soap),
                                   std::vector<varn__OrderDeliveryHistory *>{ d });
    // The orders closed on this server, then the entries of "<data>/history.txt" (one per line:
    // orderID|name|dateTime|status|priceTotal|invoiceNumber|canReorder, and the login of the
    // account they belong to; without it they are the demo account's).
    for (const KpDemoOrderServer::Order &o : theServer->orders()) {
        // Leaves out open orders, aborted ones (which have no invoice number) and those of other
        // accounts.
        if (!o.closed || o.invoiceNumber.isEmpty() || !theServer->ownsOrder(*s, str(sessionID), o))
            continue;
        varn__OrderHistory *e = soap_new_varn__OrderHistory(soap);
        e->orderID = txt(soap, o.orderID);
        e->name = txt(soap, QStringLiteral("Order %1").arg(o.orderID));
        e->dateTime = txt(soap, o.closedAt);
        e->status.ID = soap_strdup(soap, "1");
        e->status.name = soap_strdup(soap, "new");
        // What its invoice says: the total of its order document.
        e->priceTotal = std::max(0, documentTotal(o.orderXML));
        e->invoiceNumber = txt(soap, o.invoiceNumber);
        e->canReorder = true;
        list.push_back(e);
    }
    QFile extra(QDir(theServer->dataDir()).filePath(QStringLiteral("history.txt")));
    if (extra.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(extra.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('|'));
            // Lines with fewer than seven fields are skipped. With an eighth field the line
            // belongs to that login: one ending in "|1|lab2" is listed for "lab2" only. With seven
            // fields it is listed for the demo account.
            if (f.size() < 7 || (f.size() > 7 ? f.at(7) != s->login : !demo))
                continue;
            varn__OrderHistory *e = soap_new_varn__OrderHistory(soap);
            e->orderID = txt(soap, f.at(0));
            e->name = txt(soap, f.at(1));
            e->dateTime = txt(soap, f.at(2));
            e->status.ID = soap_strdup(soap, "1");
            e->status.name = txt(soap, f.at(3));
            e->priceTotal = f.at(4).toInt();
            // An empty field means no invoice, which is sent as an absent number and not as an
            // empty one.
            e->invoiceNumber = f.at(5).isEmpty() ? nullptr : txt(soap, f.at(5));
            e->canReorder = f.at(6) == QLatin1String("1");
            list.push_back(e);
        }
    }
    result.returnCode = ok(soap);
    result.orderHistory = makeArray(soap, soap_new_ArrayOfOrderHistory(soap), list);
    return SOAP_OK;
}

int varn__getOrderInvoice(struct soap *soap, char *sessionID, char *orderID, char *, struct varn__getOrderInvoiceResponse &result)
{
    KP_CALL("getOrderInvoice");
    KP_SESSION(result);
    // Without an order number the session's open order is meant, which lets a client show the
    // offer before it closes the order.
    QString id = str(orderID);
    if (id.isEmpty())
        id = s->openOrderID;
    KpDemoOrderServer::Order *o = theServer->order(id);
    // The invoice of an account's order is shown to that account's session only (not to
    // another account, nor to a session without an accepted login); an order closed without a
    // login only to the session that made it.
    const bool mine = id == QLatin1String("699001") ? s->login == QLatin1String("demo")
                      : o                           ? theServer->ownsOrder(*s, str(sessionID), *o)
                                                    : true;
    // The refusal says "Unknown order", so the answer does not tell another account that the order
    // exists.
    if (!mine) {
        result.returnCode = named(soap, QStringLiteral("4610"), QStringLiteral("Unknown order"));
        return SOAP_OK;
    }
    // The lab agrees with the program: the price is the order document's own, shipping included
    // (the history's order has its document here); an order without a document gets the fixed
    // demo figure.
    const QString xml = id == QLatin1String("699001") ? QString::fromUtf8(historyOrderXML)
                                                        : o ? o->orderXML : QString();
    // Without a price in the document this is -1; the shipping is then taken as 0 and the total
    // becomes the demo figure.
    int total = documentTotal(xml);
    const int shipping = total < 0 ? 0 : shippingOf(xml);
    // 1234 cents, shown as "12.34". The page pads the cents to two digits, so a total of 1205
    // reads "12.05" and not "12.5".
    if (total < 0)
        total = 1234;
    // The page carries an offer section (shown before the order is closed) and an invoice
    // section (shown after); "###" stands for the invoice number.
    const QString page = QStringLiteral(
        "<html><body><h1>Demo Photo Lab</h1>\n"
        "<!-- offer\n<p>Offer for order %1</p>\noffer -->\n"
        "<!-- invoice\n<p>Invoice ### for order %1</p>\ninvoice -->\n"
        "<p>Total: %2.%3 EUR</p></body></html>\n")
        .arg(id.toHtmlEscaped()).arg(total / 100).arg(total % 100, 2, 10, QLatin1Char('0'));
    result.returnCode = ok(soap);
    result.invoice = txt(soap, page);
    result.priceTotal = total;
    // When the catalogue lists product 9001 at 395, the sample order's 433 splits into 395 for
    // shipping and 38 for the goods.
    result.priceWithoutShipping = total - shipping;
    return SOAP_OK;
}

int varn__prepareReorder(struct soap *soap, char *sessionID, char *orderID, struct varn__prepareReorderResponse &result)
{
    KP_CALL("prepareReorder");
    KP_SESSION(result);
    // The order of the history, or an order of this run that was closed with an invoice; only
    // the account's own.
    const QString id = str(orderID);
    QString xml;
    if (id == QLatin1String("699001")) {
        // Another account leaves the text empty and ends in the common refusal below.
        if (s->login == QLatin1String("demo"))
            xml = QString::fromUtf8(historyOrderXML);
    } else if (const KpDemoOrderServer::Order *o = theServer->order(id)) {
        if (o->closed && !o->invoiceNumber.isEmpty() && theServer->ownsOrder(*s, str(sessionID), *o))
            xml = o->orderXML;
    }
    // An unknown order, an aborted one, another account's and one without a document all get the
    // same answer.
    if (xml.isEmpty()) {
        result.returnCode = named(soap, QStringLiteral("4600"), QStringLiteral("Order cannot be ordered again"));
        return SOAP_OK;
    }
    result.returnCode = ok(soap);
    // Only a label made from the old number, such as "RE-699001"; the client opens a new order for
    // the re-order itself.
    result.reorderID = txt(soap, QStringLiteral("RE-") + id);
    result.VARNOrderXML = txt(soap, xml);
    return SOAP_OK;
}

int varn__uploadOrder(struct soap *soap, char *sessionID, char *, int, bool, struct varn__uploadOrderResponse &result)
{
    KP_CALL("uploadOrder");
    KP_SESSION(result);
    result.returnCode = ok(soap);
    // Returns the session's open order when there is one, whereas the openOrder operation starts a
    // new one each time.
    result.orderID = txt(soap, theServer->openOrder(*s).orderID);
    return SOAP_OK;
}

int varn__ping(struct soap *soap, int number, struct varn__pingResponse &result)
{
    KP_CALL("ping");
    // Calculated in a wider type, because adding 1 to the largest int would overflow: 2147483647
    // gives 2147483648 here and is refused as out of range.
    const long long next = static_cast<long long>(number) + 1;
    if (number < 0 || next > INT_MAX)
        return soap_sender_fault(soap, "number out of range", nullptr);
    result.numerPlusOne = static_cast<int>(next);
    return SOAP_OK;
}

} // namespace varn
