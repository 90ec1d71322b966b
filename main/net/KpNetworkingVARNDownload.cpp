// Master-data, resource and plug-in downloads of the order-server client.
#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDownloadCheck.h"
#include "KpNetPolicy.h"
#include "KpNetworkErrorVARN.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpSoapCompat.h"
#include "KpXMLBuilder.h"
#include "varnH.h"

using namespace varn;

using KpSoapText::utf8;
using KpSoapText::latin1;

namespace {

// Builds one master-data document: "content" root with "lastchange", child elements with text.
class MasterDocument : private KpXMLBuilder
{
public:
    explicit MasterDocument(const QString& lastChange)
    {
        root = doc.createElement(QStringLiteral("content"));
        root.setAttribute(QStringLiteral("lastchange"), lastChange);
        doc.appendChild(root);
    }
    QDomElement add(QDomNode parent, const QString& name) { return buildInnermostElement(doc, parent, name); }
    void text(QDomNode parent, const QString& name, const QString& value)
    {
        buildInnermostElement(doc, parent, name, value);
    }
    void number(QDomNode parent, const QString& name, int value) { buildInnermostElement(doc, parent, name, value); }
    void flag(QDomNode parent, const QString& name, bool value)
    {
        buildInnermostElement(doc, parent, name, value ? QStringLiteral("1") : QStringLiteral("0"));
    }

    QDomDocument doc;
    QDomElement root;
};

template <typename Array>
int sizeOf(const Array* array)
{
    return array && array->__ptr ? array->__size : 0;
}

void buildProduct(MasterDocument& d, const varn__Product* p)
{
    const QString S;
    QDomElement e = d.add(d.root, QStringLiteral("product"));
    d.text(e, QStringLiteral("productID"), p->productID ? utf8(p->productID->ID) : S);
    d.text(e, QStringLiteral("type"), utf8(p->type));
    d.flag(e, QStringLiteral("isPurchasable"), p->isPurchasable);
    d.flag(e, QStringLiteral("isPhysical"), p->isPhysical);
    d.number(e, QStringLiteral("sort"), p->sort);
    d.text(e, QStringLiteral("description"), utf8(p->description));
    d.number(e, QStringLiteral("heightPixel"), p->heightPixel);
    d.number(e, QStringLiteral("widthPixel"), p->widthPixel);
    d.number(e, QStringLiteral("heightCM"), p->heightCM);
    d.number(e, QStringLiteral("widthCM"), p->widthCM);
    d.number(e, QStringLiteral("heightCropCM"), p->heightCropCM);
    d.number(e, QStringLiteral("widthCropCM"), p->widthCropCM);
    d.text(e, QStringLiteral("rebateType"), utf8(p->rebateType));
    d.text(e, QStringLiteral("categoryID"), utf8(p->category.ID));
    QDomElement prices = d.add(e, QStringLiteral("prices"));
    for (int i = 0; i < sizeOf(p->prices); ++i) {
        const varn__Price* price = p->prices->__ptr[i];
        if (!price)
            continue;
        QDomElement pe = d.add(prices, QStringLiteral("price"));
        d.number(pe, QStringLiteral("quantity"), price->quantity);
        d.number(pe, QStringLiteral("amount"), price->amount);
        d.number(pe, QStringLiteral("genuineAmount"), price->genuineAmount);
    }
    d.number(e, QStringLiteral("vatpercent"), p->vatpercent);
    d.number(e, QStringLiteral("numberOfComponents"), p->numberOfComponents);
    d.number(e, QStringLiteral("maximumAspectRatioHeight"), p->maximumAspectRatioHeight);
    d.number(e, QStringLiteral("maximumAspectRatioWidth"), p->maximumAspectRatioWidth);
    d.number(e, QStringLiteral("minimumAspectRatioHeight"), p->minimumAspectRatioHeight);
    d.number(e, QStringLiteral("minimumAspectRatioWidth"), p->minimumAspectRatioWidth);
    d.flag(e, QStringLiteral("isFixedOrientation"), p->isFixedOrientation);
    d.text(e, QStringLiteral("priceType"), latin1(p->priceType));
    d.flag(e, QStringLiteral("allowRescale"), p->allowRescale);
    d.text(e, QStringLiteral("defaultAspectRatio"), utf8(p->defaultAspectRatio));
    QDomElement properties = d.add(e, QStringLiteral("properties"));
    for (int i = 0; i < sizeOf(p->properties); ++i) {
        const varn__ProductProperty* pp = p->properties->__ptr[i];
        if (!pp)
            continue;
        QDomElement pe = d.add(properties, QStringLiteral("property"));
        d.text(pe, QStringLiteral("name"), utf8(pp->property));
        d.text(pe, QStringLiteral("value"), utf8(pp->value));
        d.flag(pe, QStringLiteral("isGlobal"), pp->isGlobal);
        d.flag(pe, QStringLiteral("isMutable"), pp->isMutable);
        d.text(pe, QStringLiteral("internalName"), utf8(pp->internalName));
        d.number(pe, QStringLiteral("sort"), pp->sort);
    }
    QDomElement groups = d.add(e, QStringLiteral("productGroups"));
    for (int i = 0; i < sizeOf(p->productGroups); ++i) {
        if (const varn__ProductGroup* g = p->productGroups->__ptr[i])
            d.text(d.add(groups, QStringLiteral("productGroup")), QStringLiteral("name"), utf8(g->name));
    }
    QDomElement filters = d.add(e, QStringLiteral("cropFilters"));
    for (int i = 0; i < sizeOf(p->cropFilters); ++i) {
        if (const varn__CropFilter* f = p->cropFilters->__ptr[i])
            d.text(d.add(filters, QStringLiteral("cropFilter")), QStringLiteral("name"), utf8(f->name));
    }
    d.text(e, QStringLiteral("productLine"), utf8(p->productLine));
    d.text(e, QStringLiteral("genericName"), utf8(p->genericName));
    d.number(e, QStringLiteral("dpi"), p->dpi);
    d.number(e, QStringLiteral("weight"), p->weight);
    if (const varn__PluginData* pd = p->pluginData) {
        QDomElement pe = d.add(e, QStringLiteral("pluginData"));
        d.text(pe, QStringLiteral("pluginName"), latin1(pd->pluginName));
        d.number(pe, QStringLiteral("pluginVersion"), pd->pluginVersion);
        QDomElement props = d.add(pe, QStringLiteral("pluginProperties"));
        for (int i = 0; i < sizeOf(pd->pluginProperties); ++i) {
            if (const varn__PluginProperty* pp = pd->pluginProperties->__ptr[i]) {
                QDomElement x = d.add(props, QStringLiteral("pluginProperty"));
                d.text(x, QStringLiteral("key"), utf8(pp->key));
                d.text(x, QStringLiteral("value"), utf8(pp->value));
            }
        }
        d.text(pe, QStringLiteral("pluginUrl"), utf8(pd->pluginUrl));
        d.text(pe, QStringLiteral("pluginType"), latin1(pd->pluginType));
    }
    if (p->deliveryTime) {
        d.text(e, QStringLiteral("deliveryTime"), latin1(p->deliveryTime->ID));
        d.text(e, QStringLiteral("deliveryTimeText"), utf8(p->deliveryTime->name));
    }
    if (p->displayCategory)
        d.text(e, QStringLiteral("displayCategory"), utf8(p->displayCategory->ID));
}

// Writes each document into a temporary file beside its target (a file of the configuration
// folder), then moves the targets aside and the new files into place.  On any failure the
// temporary files are removed and the targets already replaced get their old contents back;
// false then.
bool writeTogether(const QList<QPair<const MasterDocument*, QString>>& files)
{
    QStringList targets;
    for (const auto& file : files)
        targets << KpConfig::instance()->addConfigPath(file.second);
    QStringList temporaries;   // written (or begun) so far, one for each target
    auto removeTemporaries = [&temporaries] {
        for (const QString& temporary : std::as_const(temporaries))
            QFile::remove(temporary);
    };
    for (int i = 0; i < files.size(); ++i) {
        const QString& target = targets.at(i);
        if (QFileInfo(target).isDir() || (QFileInfo::exists(target) && !QFileInfo(target).isWritable())) {
            qWarning().noquote() << "KpNetworkingVARN::updateProductList --- WARNING: cannot replace" << target;
            removeTemporaries();
            return false;
        }
        const QString temporary = target + QStringLiteral(".new");
        QFile::remove(temporary);
        temporaries << temporary;
        if (!KpXMLBuilder::writeNodeToPath(files.at(i).first->doc, temporary)) {
            qWarning().noquote() << "KpNetworkingVARN::updateProductList --- WARNING: cannot write" << temporary;
            removeTemporaries();
            return false;
        }
    }
    for (int replaced = 0; replaced < targets.size(); ++replaced) {
        const QString& target = targets.at(replaced);
        const QString backup = target + QStringLiteral(".old");
        QFile::remove(backup);
        bool ok = !QFileInfo::exists(target) || QFile::rename(target, backup);
        if (ok && !QFile::rename(temporaries.at(replaced), target)) {
            QFile::rename(backup, target);
            ok = false;
        }
        if (!ok) {
            qWarning().noquote() << "KpNetworkingVARN::updateProductList --- WARNING: cannot replace" << target
                                 << "; the master data stay as they were";
            for (int i = replaced - 1; i >= 0; --i) {
                QFile::remove(targets.at(i));
                QFile::rename(targets.at(i) + QStringLiteral(".old"), targets.at(i));
            }
            removeTemporaries();
            return false;
        }
    }
    for (const QString& target : std::as_const(targets))
        QFile::remove(target + QStringLiteral(".old"));
    return true;
}

} // namespace

bool KpNetworkingVARN::updateProductList()
{
    MasterDocument products(myLastChange), countries(myLastChange), dealers(myLastChange),
        methods(myLastChange), groupSets(myLastChange), cards(myLastChange);
    relocate();
    if (!beginCall(varnServiceUrlHttp))
        return false;
    varn__getMainDataCombinedResponse r;
    if (soap_call_varn__getMainDataCombined(soap, varnServiceUrlHttp.constData(), "",
                                            KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                            KpSoapCompat::text(soap, ""), r) != SOAP_OK)
        return handleFault(soap->error);
    if (!checkReturnCode(r.returnCode))
        return false;

    // Every document is built before any file is written: a refused answer changes nothing.
    if (sizeOf(r.products) == 0) {
        qWarning() << "productlist empty";
        myError->raise(900);
        return false;
    }
    for (int i = 0; i < r.products->__size; ++i) {
        const varn__Product* p = r.products->__ptr[i];
        if (p && sizeOf(p->prices) > 0)
            buildProduct(products, p);
    }
    if (sizeOf(r.deliveryCountries) == 0) {
        qWarning() << "deliverycountries empty";
        myError->raise(900);
        return false;
    }
    for (int i = 0; i < r.deliveryCountries->__size; ++i) {
        if (const varn__Country* c = r.deliveryCountries->__ptr[i]) {
            QDomElement e = countries.add(countries.root, QStringLiteral("country"));
            countries.text(e, QStringLiteral("name"), utf8(c->name));
            countries.text(e, QStringLiteral("iso_code"), latin1(c->ISOCountry));
        }
    }
    const bool hasOutlets = sizeOf(r.outlets) > 0;
    for (int i = 0; i < sizeOf(r.outlets); ++i) {
        if (const varn__Outlet* o = r.outlets->__ptr[i]) {
            QDomElement e = dealers.add(dealers.root, QStringLiteral("store"));
            dealers.text(e, QStringLiteral("city"), utf8(o->city));
            dealers.text(e, QStringLiteral("country"), latin1(o->ISOCountry));
            dealers.text(e, QStringLiteral("dealerID"), utf8(o->outletID));
            dealers.text(e, QStringLiteral("name"), utf8(o->name));
            dealers.text(e, QStringLiteral("street"), utf8(o->street));
            dealers.text(e, QStringLiteral("zip"), utf8(o->zip));
        }
    }
    if (sizeOf(r.deliveryMethods) == 0) {
        qWarning() << "deliverymethods empty";
        myError->raise(900);
        return false;
    }
    for (int i = 0; i < r.deliveryMethods->__size; ++i) {
        const varn__DeliveryMethod* m = r.deliveryMethods->__ptr[i];
        if (!m)
            continue;
        QDomElement e = methods.add(methods.root, QStringLiteral("deliverymethod"));
        methods.text(e, QStringLiteral("type"), latin1(m->type));
        QDomElement payments = methods.add(e, QStringLiteral("paymentmethods"));
        for (int k = 0; k < sizeOf(m->paymentMethods); ++k) {
            if (const varn__PaymentMethod* pm = m->paymentMethods->__ptr[k]) {
                QDomElement x = methods.add(payments, QStringLiteral("paymentmethod"));
                methods.text(x, QStringLiteral("type"), latin1(pm->type));
                methods.number(x, QStringLiteral("minimumamount"), pm->minimumAmount);
                methods.number(x, QStringLiteral("maximumamount"), pm->maximumAmount);
            }
        }
        QDomElement related = methods.add(e, QStringLiteral("relatedproducts"));
        for (int k = 0; k < sizeOf(m->relatedProducts); ++k) {
            if (const varn__RelatedProduct* rp = m->relatedProducts->__ptr[k]) {
                QDomElement x = methods.add(related, QStringLiteral("relatedproduct"));
                methods.text(x, QStringLiteral("id"), latin1(rp->productID));
                methods.flag(x, QStringLiteral("once"), rp->once);
            }
        }
    }
    for (int i = 0; i < sizeOf(r.groupSets); ++i) {
        if (const varn__GroupSet* g = r.groupSets->__ptr[i]) {
            QDomElement e = groupSets.add(groupSets.root, QStringLiteral("groupset"));
            groupSets.number(e, QStringLiteral("groupsetID"), g->groupsetID);
            QDomElement groups = groupSets.add(e, QStringLiteral("productGroups"));
            for (int k = 0; k < sizeOf(g->productGroups); ++k) {
                if (const varn__ProductGroup* pg = g->productGroups->__ptr[k])
                    groupSets.text(groupSets.add(groups, QStringLiteral("productGroup")), QStringLiteral("name"),
                                   utf8(pg->name));
            }
        }
    }
    if (sizeOf(r.creditCards) == 0)
        qWarning() << "creditcards empty";
    for (int i = 0; i < sizeOf(r.creditCards); ++i) {
        if (const varn__CreditCard* c = r.creditCards->__ptr[i]) {
            QDomElement e = cards.add(cards.root, QStringLiteral("creditcardtype"));
            cards.text(e, QStringLiteral("creditcardid"), latin1(c->creditCardID));
            cards.text(e, QStringLiteral("name"), latin1(c->name));
        }
    }

    // The files belong together (a product list names the delivery methods it is sold with):
    // all are written to temporary files first and then replace the old ones together; when
    // one cannot be written or replaced, none is replaced.
    QList<QPair<const MasterDocument*, QString>> files = { { &products, QStringLiteral("productlist.xml") },
                                                           { &countries, QStringLiteral("countrylist.xml") } };
    if (hasOutlets)
        files.append({ &dealers, QStringLiteral("dealerlist.xml") });
    files.append({ &methods, QStringLiteral("deliverymethods.xml") });
    files.append({ &groupSets, QStringLiteral("groupsets.xml") });
    files.append({ &cards, QStringLiteral("creditcardtypes.xml") });
    if (!writeTogether(files)) {
        myError->raiseMasterDataNotSaved(
            QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath()));
        return false;
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::updateResources(QStringList* resources)
{
    if (!resources || myError->errorOccured())
        return !myError->errorOccured();
    for (const QString& name : *resources) {
        qDebug().noquote() << "Getting resource" + name;
        if (!KpNetPolicy::isBareFileName(name)) {
            qWarning() << "KpNetworkingVARN::updateResources --- WARNING: resource name refused:" << name;
            myError->raise(KpNetworkErrorVARN::FileNameRefused);
            return false;
        }
        relocate();
        if (!beginCall(varnServiceUrlHttp))
            return false;
        varn__getStringResourceResponse r;
        if (soap_call_varn__getStringResource(soap, varnServiceUrlHttp.constData(), "",
                                              KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                              KpSoapCompat::text(soap, name.toLatin1().constData()), 0,
                                              KpSoapCompat::text(soap, ""), r) != SOAP_OK) {
            handleFault(soap->error);
            continue;
        }
        if (!checkReturnCode(r.returnCode))
            return false;
        const QString text = utf8(r.resource);
        if (!text.isEmpty())
            KpPlatformIndependent::saveResource(name, text);
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::missingImages(QStringList& names)
{
    if (myError->errorOccured())
        return false;
    struct soap* own = KpSoapContext::create({ 120, 120, 90 });
    if (!own) {
        myError->raise(KpNetworkErrorVARN::NoConnection);
        return false;
    }
    soap_set_mode(own, SOAP_IO_LENGTH);
    soap_clr_omode(own, SOAP_IO_CHUNK);
    own->http_version = "1.0";
    KpSoapContext::applyProxy(own, myProxy);
    relocate();
    QStringList missing;
    const QByteArray keyAccount = KpApplicationConfig::instance()->keyAccount().toUtf8();
    const QByteArray language = KpApplicationConfig::instance()->language().toLatin1();
    bool allowed = KpNetPolicy::isAddressAllowed(QString::fromLatin1(varnServiceUrlUpload));
    if (!allowed)
        myError->raiseAddressRefused(QString::fromLatin1(varnServiceUrlUpload));
    while (allowed && !names.isEmpty() && !myError->errorOccured()) {
        const QString name = names.takeFirst();
        soap_destroy(own);
        soap_end(own);
        varn__checkResourceExistsResponse r;
        if (soap_call_varn__checkResourceExists(own, varnServiceUrlUpload.constData(), "",
                                                KpSoapCompat::text(own, "02021400"),
                                                KpSoapCompat::text(own, keyAccount.constData()),
                                                KpSoapCompat::text(own, language.constData()),
                                                KpSoapCompat::text(own, name), r) != SOAP_OK) {
            // The fault rule reads the failed context.
            std::swap(soap, own);
            handleFault(soap->error);
            std::swap(soap, own);
            break;
        }
        if (!checkReturnCode(r.returnCode)) {
            KpSoapContext::destroy(own);
            return false;
        }
        if (!r.exists)
            missing << name;
    }
    KpSoapContext::destroy(own);
    if (!myError->errorOccured())
        names = missing;
    return !myError->errorOccured();
}

QList<QByteArray> KpNetworkingVARN::catalogueChecksums(const QString& pluginName)
{
    // The catalogue came from the lab's server over a verified connection; the plug-in is
    // native code the program will load, so it must be the file the catalogue names.
    QList<QByteArray> sums;
    if (!KpProductList::hasInstance())   // the program reads its catalogue at start
        return sums;
    for (const KpAbstractProduct* product : KpProductList::productList()->products()) {
        if (!product || product->pluginName() != pluginName)
            continue;
        const QByteArray sum = product->pluginProperties().value(QStringLiteral("sha256")).trimmed().toLower().toLatin1();
        if (!sum.isEmpty() && !sums.contains(sum))
            sums << sum;
    }
    return sums;
}

bool KpNetworkingVARN::downloadPlugin(const QString& pluginName, int minimumVersion, const QString& targetFile)
{
    struct soap* own = KpSoapContext::create({ 120, 120, 90 });
    if (!own) {
        myError->raise(KpNetworkErrorVARN::NoConnection);
        return false;
    }
    soap_set_omode(own, SOAP_IO_CHUNK);
    KpSoapContext::applyProxy(own, myProxy);
    // The plug-in comes as an attachment: allow its size on this context only.
    own->recv_maxlength = 0;
    dimeWriteFilename = targetFile;
    readBytes = 0;
    me = this;
    emit imageSize(0);
    emit imageProgress(readBytes / 1000);
    relocate();
    bool ok = false;
    if (!KpNetPolicy::isAddressAllowed(QString::fromLatin1(varnServiceUrlUpload))) {
        myError->raiseAddressRefused(QString::fromLatin1(varnServiceUrlUpload));
    } else {
        QDir().mkpath(QFileInfo(targetFile).absolutePath());
        KpSoapCompat::installDownloadHooks(own, targetFile,
                                           { &KpNetworkingVARN::dimeWriteSize, &KpNetworkingVARN::dimeReadProgress });
        const KpApplicationConfig* config = KpApplicationConfig::instance();
        const QString country = KpConfig::hasInstance() ? KpConfig::instance()->country() : QString();
        varn__getPluginDIMEResponse r;
        const int rc = soap_call_varn__getPluginDIME(
            own, varnServiceUrlUpload.constData(), "", KpSoapCompat::text(own, "02021400"),
            KpSoapCompat::text(own, "2"), KpSoapCompat::text(own, KpApplicationConfig::version6()),
            KpSoapCompat::text(own, KpNetPolicy::platformId()), KpSoapCompat::text(own, qVersion()),
            KpSoapCompat::text(own, "plugin"), KpSoapCompat::text(own, pluginName.toLatin1().constData()),
            KpSoapCompat::text(own, QByteArray::number(minimumVersion).constData()),
            KpSoapCompat::text(own, config->keyAccount()),
            KpSoapCompat::text(own, config->language().toLatin1().constData()),
            KpSoapCompat::text(own, country.toLatin1().constData()), r);
        if (rc != SOAP_OK) {
            KpSoapCompat::removeDownloadHooks(own);
            std::swap(soap, own);
            handleFault(rc);
            std::swap(soap, own);
        } else if (checkReturnCode(r.returnCode)) {
            if (r.bytes <= 0) {
                KpSoapCompat::removeDownloadHooks(own);
                myError->raise(KpNetworkErrorVARN::PluginEmpty);
            } else if (bool mismatch = false; !KpSoapCompat::finishDownload(own, r.bytes, catalogueChecksums(pluginName),
                                                                           &mismatch)) {
                myError->raise(mismatch ? KpNetworkErrorVARN::ChecksumMismatch : KpNetworkErrorVARN::PluginNotSaved);
            } else {
                readBytes = r.bytes;
                emit imageSize(r.bytes / 1000);
                emit imageProgress(readBytes / 1000);
                ok = !myError->errorOccured();
            }
        }
        KpSoapCompat::removeDownloadHooks(own);
        if (!ok)
            QFile::remove(KpPLUGIN::KpDownloadCheck::partPath(targetFile));
    }
    if (me == this)
        me = nullptr;
    KpSoapContext::destroy(own);
    return ok;
}
