#ifndef KPWIZARDLAB_H
#define KPWIZARDLAB_H

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomElement>

#include <memory>

#include "KpDemoServerProcess.h"
#include "KpTestUiEnvironment.h"

class KpWizardOrderNet;
class QWidget;
class KpWizardOrderCD;

// The order wizards against the demo servers on loopback: one demo server for the test
// program, and for each test a throw-away installation whose configuration names that server
// for every service, with the wizard graphs and further elements the test gives.  Boxes are
// answered with Ok and recorded (KpTestSupport::boxTexts) unless the test sets its own answer.
class KpWizardLab
{
public:
    // Starts the demo server (once).
    bool start();
    // A fresh installation, cart and networking state with these configuration elements, added
    // to the test lab's configuration or to the given one (its service addresses replaced).
    void useConfig(const QString& elements, const QString& baseConfig = QString());
    // An online wizard of these pages (the content of the wizard element of type "net").
    std::unique_ptr<KpWizardOrderNet> netWizard(const QString& pages, const QString& elements = QString());

    // The operations the demo servers answered since the last useConfig, in order.
    QStringList calls() const { return server.calls(); }
    int count(const QString& operation) const { return server.calls().count(operation); }
    // Scripts answers of the account service: a JSON object from operation to a list of
    // answers ({"errors": [tokens], "parameters": {...}}); empty: none.
    bool setAccountScenario(const QByteArray& json);
    QString url() const { return QString::fromLatin1(server.endpoint()); }
    // The master data the server sends cannot be saved in this installation's data folder, as
    // on a full disc (a folder stands where the new product list is written); until useConfig.
    void refuseMasterDataSaving();
    // The one box that tells the customer so: "title|text" as KpTestSupport::boxTexts holds it.
    static QString masterDataNotSavedBox();

    KpDemoServerProcess server;
    QTemporaryDir scenarioFolder;
    std::unique_ptr<KpTestUiEnvironment> environment;
};

// What an account of the demo account service holds, by key; empty when the service refuses
// the login.
QMap<QString, QString> storedAccount(const QString& url, const QString& login, const QString& password);

// What an order document's delivery recipient and buyer hold unlike the delivery address the
// tests type (Max Lieferer, Hafenweg 1, 20095 Hamburg, and no title, e-mail or phone, which the
// delivery pages do not ask for) and the demo account (Frau, demo@example.test): one
// "element: value" a difference, empty when both agree.
QStringList typedRecipientDiffers(const QDomElement& recipient, const QDomElement& buyer);

// A delivery address field by field (first name, last name, company, street, zip, city,
// country) as an address screen's delivery group shows it, as typed into that group, and as
// an order document's first delivery holds it in its mail recipient (the country as its ISO
// code there); a field the group has no editor for reads as empty.
QStringList deliveryShown(QWidget* group);
void typeDelivery(QWidget* group, const QStringList& fields);
QStringList deliveryRecipient(const QDomElement& delivery);

#endif // KPWIZARDLAB_H
