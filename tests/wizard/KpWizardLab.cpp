#include "KpWizardLab.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpGroupSetList.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpStoreList.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizardOrderNet.h"
#include "KpSoapCompat.h"
#include "sileH.h"

bool KpWizardLab::start()
{
    return server.port != 0
           || server.start(QString(), { QStringLiteral("--scenario"),
                                        scenarioFolder.filePath(QStringLiteral("accounts.json")) });
}

void KpWizardLab::refuseMasterDataSaving()
{
    QDir().mkpath(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml.new")));
}

QString KpWizardLab::masterDataNotSavedBox()
{
    // The table's sentence, then which folder and what to do.
    return QStringLiteral("An error occoured|<qt>The program could not save the updated data. Old data will be used "
                          "next time when you start the programm.<br><br>There is not enough free disc space in the "
                          "data folder %1, or its files could not be written. Please free some disc space on that "
                          "drive (for example by deleting files you no longer need and emptying the waste basket); "
                          "the program fetches the updated data again at its next price-list update.</qt> [2000]")
        .arg(QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath()));
}

bool KpWizardLab::setAccountScenario(const QByteArray& json)
{
    return KpTestSupport::writeFile(scenarioFolder.filePath(QStringLiteral("accounts.json")), json);
}

void KpWizardLab::useConfig(const QString& elements, const QString& baseConfig)
{
    environment.reset();
    environment = std::make_unique<KpTestUiEnvironment>();
    const QString path = environment->resources() + QStringLiteral("/config/default.xml");
    QString config = baseConfig.isEmpty() ? KpTestSupport::readText(path) : baseConfig;
    // The demo server is every service of this lab.
    config.remove(QRegularExpression(
        QStringLiteral("\\s*<(varnserviceurl_[a-z]+|sileserviceurl|relocatorserviceurl)>[^<]*</\\1>")));
    const QString services = QStringLiteral("<varnserviceurl_http>%1</varnserviceurl_http>"
                                            "<varnserviceurl_https>%1</varnserviceurl_https>"
                                            "<varnserviceurl_upload>%1</varnserviceurl_upload>"
                                            "<sileserviceurl>%1</sileserviceurl>"
                                            "<allowedserverhosts>localhost</allowedserverhosts>")
                                 .arg(url());
    config.replace(QStringLiteral("</applicationConfig>"), services + elements + QStringLiteral("</applicationConfig>"));
    KpTestSupport::writeFile(path, config.toUtf8());
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
    KpCustomer::initMustfields(KpApplicationConfig::instance()->customer());
    KpNetworkingVARN::resetClassState();
    // The master data of this installation: a catalogue to start from, the rest from the server.
    KpCountryList::resetInstance();
    KpCreditCards::resetInstance();
    KpDeliveryMethods::resetInstance();
    KpGroupSetList::resetInstance();
    KpStoreList::resetInstance();
    KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
    KpTestSupport::freshCart();
    KpTestSupport::answerBoxes(QMessageBox::Ok);
    server.setScenario(QString());
    setAccountScenario(QByteArray());
    server.clearCalls();
}

std::unique_ptr<KpWizardOrderNet> KpWizardLab::netWizard(const QString& pages, const QString& elements)
{
    useConfig(QStringLiteral("<wizard type=\"net\">") + pages + QStringLiteral("</wizard>") + elements);
    return std::unique_ptr<KpWizardOrderNet>(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
}

QStringList typedRecipientDiffers(const QDomElement& recipient, const QDomElement& buyer)
{
    if (recipient.isNull() || buyer.isNull())
        return { QStringLiteral("no recipient or buyer") };
    QStringList differs;
    const QList<QPair<const char*, QString>> expected{
        { "title", QString() },         { "firstname", QStringLiteral("Max") }, { "lastname", QStringLiteral("Lieferer") },
        { "street", QStringLiteral("Hafenweg 1") }, { "zip", QStringLiteral("20095") }, { "city", QStringLiteral("Hamburg") },
        { "email", QString() },         { "phone", QString() },                 { "mobile", QString() }
    };
    for (const auto& element : expected) {
        const QString text = recipient.firstChildElement(QLatin1String(element.first)).text();
        if (text != element.second)
            differs << QStringLiteral("recipient %1: %2").arg(QLatin1String(element.first), text);
    }
    // The buyer is the account, with its title, e-mail and phone.
    const QList<QPair<const char*, QString>> account{ { "title", QStringLiteral("Frau") },
                                                      { "email", QStringLiteral("demo@example.test") } };
    for (const auto& element : account) {
        const QString text = buyer.firstChildElement(QLatin1String(element.first)).text();
        if (text != element.second)
            differs << QStringLiteral("buyer %1: %2").arg(QLatin1String(element.first), text);
    }
    return differs;
}

QMap<QString, QString> storedAccount(const QString& url, const QString& login, const QString& password)
{
    QMap<QString, QString> data;
    struct soap* soap = soap_new();
    KpSoapCompat::prepareAccountServiceContext(soap);
    auto* info = sile::soap_new_zeffsile__CallInfo(soap);
    info->protocolVersion = KpSoapCompat::text(soap, "01010000");
    sile::zeffsile__getUserDataResponse r;
    const QByteArray endpoint = url.toUtf8();
    if (sile::soap_call_zeffsile__getUserData(soap, endpoint.constData(), "", info,
                                              KpSoapCompat::text(soap, login.toUtf8().constData()),
                                              KpSoapCompat::text(soap, password.toUtf8().constData()), nullptr,
                                              nullptr, r)
            == SOAP_OK
        && (!r.errors || r.errors->__size == 0) && r.outParameters) {
        for (int i = 0; i < r.outParameters->__size; ++i) {
            const sile::zeffsile__Parameter* item = r.outParameters->__ptr[i];
            if (item && item->key)
                data.insert(QString::fromUtf8(item->key), QString::fromUtf8(item->value ? item->value : ""));
        }
    }
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return data;
}

namespace {

const char* const deliveryEditors[] = { "firstnameEdit", "lastnameEdit", "companyEdit", "streetEdit",
                                        "zipEdit",       "cityEdit" };
const char* const recipientElements[] = { "firstname", "lastname", "company1", "street", "zip", "city" };

} // namespace

QStringList deliveryShown(QWidget* group)
{
    QStringList texts;
    for (const char* name : deliveryEditors) {
        auto* edit = group ? group->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
        texts << (edit ? edit->text() : QString());
    }
    auto* country = group ? group->findChild<QComboBox*>(QStringLiteral("countryEdit")) : nullptr;
    texts << (country ? country->currentText() : QString());
    return texts;
}

void typeDelivery(QWidget* group, const QStringList& fields)
{
    for (int i = 0; i < 6 && group; ++i) {
        if (auto* edit = group->findChild<QLineEdit*>(QLatin1String(deliveryEditors[i])))
            edit->setText(fields.value(i));
    }
    if (auto* country = group ? group->findChild<QComboBox*>(QStringLiteral("countryEdit")) : nullptr)
        country->setCurrentIndex(country->findText(fields.value(6)));
}

QStringList deliveryRecipient(const QDomElement& delivery)
{
    const QDomElement recipient =
        delivery.firstChildElement(QStringLiteral("mail")).firstChildElement(QStringLiteral("recipient"));
    QStringList texts;
    for (const char* name : recipientElements)
        texts << recipient.firstChildElement(QLatin1String(name)).text();
    texts << recipient.firstChildElement(QStringLiteral("country")).text();
    return texts;
}
