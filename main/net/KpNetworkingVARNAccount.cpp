// Account-service operations of the order-server client: login check, registration, change of
// the account, forgotten password and the stored addresses.
//
// Every call goes to the configured account-service address (https, or http to this
// computer; never a built-in address) over the shared context with the account service's
// namespace table.  Passwords copied into the context are overwritten after the call; no
// parameter value and no request is logged.
#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>
#include <QtWidgets/QAbstractButton>

#include "KpApplicationConfig.h"
#include "KpCountryList.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpNetPolicy.h"
#include "KpNetworkErrorVARN.h"
#include "KpSoapCompat.h"
#include "KpTR.h"
#include "sileH.h"

using namespace sile;

namespace {

using SileMap = QMap<QString, QString>;

const char* const protocolVersion = "01010000";
const char* const userStatusName = "member";
const QString readOnlyToken = QStringLiteral("DATABASE_ACCESS_READONLY");
const QString addressCorrectedToken = QStringLiteral("ADDRESS_CORRECTED");

// Customer field → service key of the fields copied back from an answer, in their order.
const QList<QPair<QString, QString>>& copiedFields()
{
    static const QList<QPair<QString, QString>> fields{
        { QStringLiteral("username"), QStringLiteral("ZS_Login") },
        { QStringLiteral("email"), QStringLiteral("Ecom_ShipTo_Online_Email") },
        { QStringLiteral("salutation"), QStringLiteral("Ecom_ShipTo_Postal_Name_Prefix") },
        { QStringLiteral("firstname"), QStringLiteral("Ecom_ShipTo_Postal_Name_First") },
        { QStringLiteral("lastname"), QStringLiteral("Ecom_ShipTo_Postal_Name_Last") },
        { QStringLiteral("street"), QStringLiteral("Ecom_ShipTo_Postal_Street_Line1") },
        { QStringLiteral("city"), QStringLiteral("Ecom_ShipTo_Postal_City") },
        { QStringLiteral("zip"), QStringLiteral("Ecom_ShipTo_Postal_PostalCode") },
        { QStringLiteral("country"), QStringLiteral("Ecom_ShipTo_Postal_CountryCode") },
        { QStringLiteral("phone"), QStringLiteral("Ecom_ShipTo_Telecom_Phone_Number") },
        { QStringLiteral("cellularphone"), QStringLiteral("Ecom_ShipTo_Telecom_Mobile_Number") },
        { QStringLiteral("company"), QStringLiteral("Ecom_ShipTo_Postal_Street_Company1") },
        { QStringLiteral("birthday"), QStringLiteral("QLMData_Birthday") },
    };
    return fields;
}

QString serviceKey(const QString& field)
{
    for (const auto& f : copiedFields())
        if (f.first == field)
            return f.second;
    return QString();
}

bool isPasswordKey(const QString& key)
{
    return key == QLatin1String("ZS_Password1") || key == QLatin1String("ZS_Password2");
}

QString keyAccount()
{
    return KpApplicationConfig::instance()->keyAccount();
}

QString countryName(const QString& isoCode)
{
    return KpCountryList::instance()->country(isoCode);
}

// The error tokens of an answer, null items and null tokens left out.
QStringList tokensOf(const ArrayOfErrors* errors)
{
    QStringList tokens;
    if (!errors || !errors->__ptr)
        return tokens;
    for (int i = 0; i < errors->__size; ++i) {
        if (errors->__ptr[i] && errors->__ptr[i]->token)
            tokens << QString::fromUtf8(errors->__ptr[i]->token);
    }
    return tokens;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// error tokens

void KpNetworkingVARN::fillErrorTokens()
{
    static const char* const table[][2] = {
        { "DENIED Username/ password not correct", "@DENIED Benutzername/Kennwort ist nicht korrekt" },
        { "SESSION_ALREADY_EXISTS This sessionID already exists", "@SESSION_ALREADY_EXISTS Diese SessionID existiert bereits" },
        { "SESSION_UNKNOWN Unknown SessionID", "@SESSION_UNKNOWN Unbekannte SessionID" },
        { "SESSION_HIJACKED This sessionID was used with a different IP number or browser before.",
          "@SESSION_HIJACKED Diese SessionID wurde vorher mit anderer IP-Nummer oder Browser verwendet." },
        { "SESSION_EXPIRED This sessionID is expired", "@SESSION_EXPIRED Diese SessionID ist nicht mehr gueltig" },
        { "NO_USER_DEFINED Entered data incomplete", "@NO_USER_DEFINED Unvollständige Eingabedaten" },
        { "DB_NOCONNECT No connection to database", "@DB_NOCONNECT Keine Verbindung zur Datenbank" },
        { "DB_UPDATE_FAILED Update failed", "@DB_UPDATE_FAILED Update fehlgeschlagen" },
        { "MANDATORY_VALUE_MISSING Mandatory value missing", "@MANDATORY_VALUE_MISSING Pflichtfeld wurde nicht ausgefüllt" },
        { "LOGIN_VALUE_MISSING User name missing", "@LOGIN_VALUE_MISSING Benutzername wurde nicht ausgefuellt" },
        { "TITLE_VALUE_MISSING Title missing", "@TITLE_VALUE_MISSING Titel wurde nicht ausgefüllt" },
        { "FIRSTNAME_VALUE_MISSING First name missing", "@FIRSTNAME_VALUE_MISSING Vorname wurde nicht ausgefüllt" },
        { "LASTNAME_VALUE_MISSING Last name missing", "@LASTNAME_VALUE_MISSING Nachname wurde nicht ausgefüllt" },
        { "COMPANY1_VALUE_MISSING Company missing", "@COMPANY1_VALUE_MISSING Firmenfeld1 wurde nicht ausgefüllt" },
        { "COMPANY2_VALUE_MISSING Company2 missing", "@COMPANY2_VALUE_MISSING Firmenfeld2 wurde nicht ausgefüllt" },
        { "STREET_VALUE_MISSING Street missing", "@STREET_VALUE_MISSING Strasse wurde nicht ausgefüllt" },
        { "CITY_VALUE_MISSING City missing", "@CITY_VALUE_MISSING Stadt wurde nicht ausgefüllt" },
        { "POSTALCODE_VALUE_MISSING Postalcode missing", "@POSTALCODE_VALUE_MISSING Postleitzahl wurde nicht ausgefüllt" },
        { "COUNTRY_VALUE_MISSING Country missing", "@COUNTRY_VALUE_MISSING Land wurde nicht ausgefüllt" },
        { "PHONE_VALUE_MISSING Phone missing", "@PHONE_VALUE_MISSING Telefon wurde nicht ausgefüllt" },
        { "MOBILE_VALUE_MISSING Mobile phone missing", "@MOBILE_VALUE_MISSING Mobilfunknummer wurde nicht ausgefüllt" },
        { "FAX_VALUE_MISSING Fax number missing", "@FAX_VALUE_MISSING Faxnummer wurde nicht ausgefüllt" },
        { "USERSTATUSNAME_VALUE_MISSING Mandatory field missing",
          "@USERSTATUSNAME_VALUE_MISSING Pflichtfeld wurde nicht ausgefüllt" },
        { "INPUT_DATA_MISSING Data incomplete", "@INPUT_DATA_MISSING Unvollständige Daten" },
        { "LOGIN_MISSING User name missing", "@LOGIN_MISSING Benutzername konnte nicht ermittelt werden" },
        { "USER_NOT_FOUND User name unknown", "@USER_NOT_FOUND Benutzername ist nicht bekannt" },
        { "EMAIL_AND_LOGIN_MISSING Email or user name missing", "@EMAIL_AND_LOGIN_MISSING Pflichtfeld wurde nicht ausgefüllt" },
        { "DATABASE_ACCESS_READONLY Registration not possible at the moment. The address data is only valid for this order.",
          "@DATABASE_ACCESS_READONLY Derzeit können Sie sich nicht registrieren. Sämtliche Adressen-Angaben gelten nur "
          "für diese Bestellung." },
        { "LOGIN_TOO_SHORT User name too short", "@LOGIN_TOO_SHORT Benutzername ist zu kurz" },
        { "LOGIN_TOO_LONG User name too long", "@LOGIN_TOO_LONG Benutzername ist zu lang" },
        { "LOGIN_SYNTAX_ERROR User name has invalid characters", "@LOGIN_SYNTAX_ERROR Benutzername enthält unerlaubte Zeichen" },
        { "LOGIN_EXISTS There is already a user with this login name", "@LOGIN_EXISTS Benutzername existiert bereits" },
        { "PASSWORD_VALUE_MISSING Password missing", "@PASSWORD_VALUE_MISSING Kennwort wurde nicht ausgefüllt" },
        { "PASSWORD_SYNTAX_ERROR Password contains invalid characters",
          "@PASSWORD_SYNTAX_ERROR Kennwort enthält unerlaubte Zeichen" },
        { "PASSWORD_LOGIN_ERROR User name and password are the same", "@PASSWORD_LOGIN_ERROR Kennwort und Login sind identisch" },
        { "PASSWORD_MATCH_ERROR Pasword an pasword repeat are different",
          "@PASSWORD_MATCH_ERROR Kennwort und Kontrolleingabe sind unterschiedlich" },
        { "PASSWORD_TOO_SHORT Password too short", "@PASSWORD_TOO_SHORT Kennwort ist zu kurz" },
        { "PASSWORD_TOO_LONG Password too long", "@PASSWORD_TOO_LONG Kennwort ist zu lang" },
        { "EMAIL_VALUE_MISSING Email missing", "@EMAIL_VALUE_MISSING EMail wurde nicht ausgefüllt" },
        { "EMAIL_TOO_SHORT Email too short", "@EMAIL_TOO_SHORT EMail ist zu kurz" },
        { "EMAIL_SYNTAX_ERROR Email address not allowed", "@EMAIL_SYNTAX_ERROR EMailadresse ist nicht zulässig" },
        { "EMAIL_BLACKLIST_ERROR Email address is not accepted", "@EMAIL_BLACKLIST_ERROR EMail-Adresse wird nicht akzeptiert" },
        { "EMAIL_EXISTS Email adress is already used by another user", "@EMAIL_EXISTS EMailadresse wurde bereits verwendet" },
        { "INTERNAL Internal error", "@INTERNAL Interner Fehler" },
        { "UNKNOWN Unknown error", "@UNKNOWN Unbekannter Fehler" },
        { "BIRTHDATE_VALUE_MISSING Birthdate missing", "@BIRTHDATE_VALUE_MISSING Geburtstag wurde nicht ausgefüllt" },
        { "BIRTHDATE_VALUE_INVALID Birthdate format not allowed", "@BIRTHDATE_VALUE_INVALID Geburtstagsformat nicht zulässig" },
        { "LOGIN_VALUE_INVALID User name not allowed", "@LOGIN_VALUE_INVALID Benutzername nicht zulässig" },
        { "ADDRESS_INCORRECT Address data not valid", "@ADDRESS_INCORRECT Die Adressangaben sind nicht korrekt" },
        { "BRAKMOOR_DE_COMMUNICATION_FAULT Connection to Brakmoor server temporarily not possible",
          "@BRAKMOOR_DE_COMMUNICATION_FAULT Verbindung zum Brakmoor-Server derzeit unterbrochen" },
        { "ADDRESS_CORRECTED Address correction rejected", "@ADDRESS_CORRECTED Addresskorrektur abgelehnt" },
    };
    myErrorTokens.clear();
    for (const auto& entry : table)
        myErrorTokens << KpTR::TRANSLATE(tr(entry[0]), tr(entry[1]));
    myRegistrationErrorText = myError->message(1999);
}

bool KpNetworkingVARN::handleSileErrors(ArrayOfErrors* errors)
{
    if (!errors || !errors->__ptr || errors->__size <= 0)
        return false;
    const QStringList tokens = tokensOf(errors);
    myError->raise(1999);
    // The table's order decides between several tokens of one answer.
    for (const QString& entry : myErrorTokens) {
        for (const QString& token : tokens) {
            if (token.isEmpty() || !entry.startsWith(token + QLatin1Char(' ')))
                continue;
            if (token == readOnlyToken)
                myError->raise(1998);
            myError->setMessage(myError->errorNumber(), entry.mid(entry.indexOf(QLatin1Char(' ')) + 1).trimmed());
            return true;
        }
    }
    // No token the table knows: the general registration error, naming what the service said.
    QStringList shown;
    for (const QString& token : tokens)
        shown << KpNetPolicy::serverText(token);
    myError->setMessage(1999, shown.isEmpty() ? myRegistrationErrorText
                                              : myRegistrationErrorText + QStringLiteral(": ") + shown.join(QStringLiteral(", ")));
    return true;
}

// ---------------------------------------------------------------------------------------------
// parameters

bool KpNetworkingVARN::beginSileCall()
{
    wipeSileSecrets();
    if (!beginCall(sileServiceUrl))
        return false;
    KpSoapCompat::prepareAccountServiceContext(soap);
    return true;
}

zeffsile__CallInfo* KpNetworkingVARN::sileCallInfo()
{
    zeffsile__CallInfo* info = soap_new_zeffsile__CallInfo(soap);
    info->protocolVersion = KpSoapCompat::text(soap, protocolVersion);
    return info;
}

char* KpNetworkingVARN::sileSecret(const QString& value)
{
    char* copy = KpSoapCompat::text(soap, value.toUtf8().constData());
    mySileSecrets << copy;
    return copy;
}

void KpNetworkingVARN::wipeSileSecrets()
{
    for (char* secret : mySileSecrets)
        KpSoapCompat::wipe(secret);
    mySileSecrets.clear();
}

ArrayOfParameters* KpNetworkingVARN::SILEMap2SOAP(QMap<QString, QString> parameters)
{
    const KpApplicationConfig* config = KpApplicationConfig::instance();
    parameters.insert(QStringLiteral("ZS_Country"), config->country());
    parameters.insert(QStringLiteral("ZS_Language"), config->language());
    parameters.insert(QStringLiteral("QLMData_KeyAccountID"), config->keyAccount());
    parameters.insert(QStringLiteral("ZS_KeyAccountID"), config->keyAccount());

    ArrayOfParameters* array = soap_new_ArrayOfParameters(soap);
    array->__size = int(parameters.size());
    array->__ptr = static_cast<zeffsile__Parameter**>(
        soap_malloc(soap, sizeof(zeffsile__Parameter*) * size_t(parameters.size() + 1)));
    int i = 0;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it, ++i) {
        zeffsile__Parameter* p = soap_new_zeffsile__Parameter(soap);
        p->key = KpSoapCompat::text(soap, it.key().toLatin1().constData());
        p->value = isPasswordKey(it.key()) ? sileSecret(it.value())
                                           : KpSoapCompat::text(soap, it.value().toUtf8().constData());
        array->__ptr[i] = p;
    }
    return array;
}

QMap<QString, QString> KpNetworkingVARN::SOAP2SILEMap(ArrayOfParameters* parameters)
{
    SileMap map;
    if (!parameters || !parameters->__ptr) {
        qDebug() << "KpNetworkingVARN::SOAP2SILEMap: outParameters == NULL";
        return map;
    }
    for (int i = 0; i < parameters->__size; ++i) {
        const zeffsile__Parameter* p = parameters->__ptr[i];
        if (p && p->key)
            map.insert(QString::fromLatin1(p->key), p->value ? QString::fromUtf8(p->value) : QString());
    }
    return map;
}

ArrayOfParameters* KpNetworkingVARN::createInputParameters(KpCustomer* customer, bool forceInsert)
{
    SileMap map;
    map.insert(QStringLiteral("ZS_Login"), customer->get(QStringLiteral("username")));
    map.insert(QStringLiteral("ZS_Password1"), customer->get(QStringLiteral("password")));
    map.insert(QStringLiteral("ZS_Password2"), customer->get(QStringLiteral("password")));
    map.insert(QStringLiteral("ZS_IsFinal"), QStringLiteral("1"));
    map.insert(QStringLiteral("QLMData_KeyAccountID"), keyAccount());
    map.insert(QStringLiteral("ZS_KeyAccountID"), keyAccount());
    for (const char* field : { "email", "salutation", "firstname", "lastname", "company", "street", "city", "zip" })
        map.insert(serviceKey(QLatin1String(field)), customer->get(QLatin1String(field)));
    map.insert(serviceKey(QStringLiteral("country")),
               KpCountryList::instance()->isoCode(customer->get(QStringLiteral("country"))));
    for (const char* field : { "phone", "cellularphone" })
        map.insert(serviceKey(QLatin1String(field)), customer->get(QLatin1String(field)));
    const QString birthday = customer->get(QStringLiteral("birthday"));
    if (!birthday.isEmpty())
        map.insert(serviceKey(QStringLiteral("birthday")), birthday);
    // The reminder goes out with the account's data only when the customer changed it after
    // registering; otherwise the account keeps the one it has.
    if (customer->reminderChanged())
        map.insert(QStringLiteral("ZS_Mnemonic"), customer->get(QStringLiteral("securityQ")));
    if (forceInsert)
        map.insert(QStringLiteral("ZS_ForceInsert"), QStringLiteral("1"));
    return SILEMap2SOAP(map);
}

void KpNetworkingVARN::copyResponseToCustomer(QMap<QString, QString> answer, KpCustomer* customer)
{
    for (const auto& f : copiedFields()) {
        const QString value = answer.value(f.second);
        customer->set(f.first, f.first == QLatin1String("country") ? countryName(value) : value);
    }
}

void KpNetworkingVARN::copyCarriedFields(const QMap<QString, QString>& answer, KpCustomer* customer)
{
    for (const auto& f : copiedFields()) {
        if (!answer.contains(f.second))
            continue;
        const QString value = answer.value(f.second);
        customer->set(f.first, f.first == QLatin1String("country") ? countryName(value) : value);
    }
}

bool KpNetworkingVARN::handleSileAddressCorrectedError(ArrayOfErrors* errors, QMap<QString, QString> answer,
                                                       KpCustomer* customer)
{
    if (!tokensOf(errors).contains(addressCorrectedToken))
        return false;
    // A proposal may carry only the corrected fields: it stands on the customer's own data,
    // and only the fields it carries are taken over.
    KpCustomer proposal(customer->fields());
    copyCarriedFields(answer, &proposal);
    auto* box = new KpPLUGIN::KpMessageBox(
        QMessageBox::Question, KpTR::TRANSLATE(tr("Which address to use?"), tr("@Welche Adresse verwenden?")),
        KpPLUGIN::KpMessageText::plain(
            KpTR::TRANSLATE(tr("You meant the following address:"), tr("@Meinten Sie folgende Adresse:"))
            + QLatin1Char('\n') + proposal.printCustomer()),
        QMessageBox::NoButton, QMessageBox::NoButton);
    QAbstractButton* mine = box->addButton(KpTR::TRANSLATE(tr("Use my data"), tr("@Meine Eingabe")),
                                           QMessageBox::AcceptRole);
    QAbstractButton* proposed = box->addButton(KpTR::TRANSLATE(tr("Use proposed Address"), tr("@Diese Adresse")),
                                               QMessageBox::AcceptRole);
    box->addButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), QMessageBox::RejectRole);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    delete box;
    if (clicked == proposed && proposed) {
        copyCarriedFields(answer, customer);
        return true;
    }
    return clicked == mine && mine;
}

// ---------------------------------------------------------------------------------------------
// the five operations

bool KpNetworkingVARN::checkNewLogin(KpCustomer* customer)
{
    if (!customer || !beginSileCall())
        return false;
    SileMap map;
    map.insert(QStringLiteral("ZS_Login"), customer->get(QStringLiteral("username")));
    map.insert(QStringLiteral("ZS_Password1"), customer->get(QStringLiteral("password")));
    map.insert(QStringLiteral("ZS_Password2"), customer->get(QStringLiteral("password")));
    map.insert(QStringLiteral("ZS_Mnemonic"), customer->get(QStringLiteral("securityQ")));
    map.insert(QStringLiteral("QLMData_KeyAccountID"), keyAccount());
    map.insert(QStringLiteral("ZS_KeyAccountID"), keyAccount());
    map.insert(QStringLiteral("Ecom_ShipTo_Online_Email"), customer->get(QStringLiteral("email")));
    zeffsile__insertUserResponse r;
    const int rc = soap_call_zeffsile__insertUser(soap, sileServiceUrl.constData(), "", sileCallInfo(), SILEMap2SOAP(map),
                                                  KpSoapCompat::text(soap, userStatusName), r);
    wipeSileSecrets();
    if (rc != SOAP_OK)
        handleFault(rc);
    else
        handleSileErrors(r.errors);
    if (!myError->errorOccured()) {
        customer->setIsNew(true);
        customer->setAccountLogin(customer->get(QStringLiteral("username")));
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::checkExistingLogin(QString login, QString password, KpCustomer* customer)
{
    if (!customer || !beginSileCall())
        return false;
    SileMap map;
    map.insert(QStringLiteral("ZS_KeyAccountID"), keyAccount());
    zeffsile__getUserDataResponse r;
    const int rc = soap_call_zeffsile__getUserData(soap, sileServiceUrl.constData(), "", sileCallInfo(),
                                                   KpSoapCompat::text(soap, login.toUtf8().constData()),
                                                   sileSecret(password), SILEMap2SOAP(map), nullptr, r);
    wipeSileSecrets();
    if (rc != SOAP_OK)
        handleFault(rc);
    else
        handleSileErrors(r.errors);
    if (!myError->errorOccured()) {
        const SileMap answer = SOAP2SILEMap(r.outParameters);
        // A customer whose registration is not final keeps what was typed.
        if (!customer->isNew())
            copyResponseToCustomer(answer, customer);
        customer->set(QStringLiteral("userid"), answer.value(QStringLiteral("ZS_UserID")));
        customer->setAccountLogin(login);
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::changeExistingLogin(KpCustomer* customer)
{
    if (!customer || !beginSileCall())
        return false;
    const bool isNew = customer->isNew();
    // One insertUser (final registration) or updateUser call; its errors and answer map.
    auto call = [&](bool force, ArrayOfErrors** errors, SileMap* answer) {
        ArrayOfParameters* parameters = createInputParameters(customer, force);
        int rc;
        if (isNew) {
            zeffsile__insertUserResponse r;
            rc = soap_call_zeffsile__insertUser(soap, sileServiceUrl.constData(), "", sileCallInfo(), parameters,
                                                KpSoapCompat::text(soap, userStatusName), r);
            *errors = r.errors;
            if (rc == SOAP_OK)
                *answer = SOAP2SILEMap(r.outParameters);
        } else {
            zeffsile__updateUserResponse r;
            rc = soap_call_zeffsile__updateUser(
                soap, sileServiceUrl.constData(), "", sileCallInfo(),
                KpSoapCompat::text(soap, customer->get(QStringLiteral("username")).toUtf8().constData()),
                sileSecret(customer->get(QStringLiteral("password"))), parameters, nullptr, r);
            *errors = r.errors;
            if (rc == SOAP_OK)
                *answer = SOAP2SILEMap(r.outParameters);
        }
        wipeSileSecrets();
        return rc;
    };

    ArrayOfErrors* errors = nullptr;
    SileMap answer;
    const int rc = call(false, &errors, &answer);
    if (rc != SOAP_OK) {
        handleFault(rc);
        return !myError->errorOccured();
    }
    if (handleSileAddressCorrectedError(errors, answer, customer)) {
        // Once more, forced, with what the user chose; a failure keeps the first answer's errors.
        ArrayOfErrors* repeated = nullptr;
        SileMap repeatedAnswer;
        const int again = call(true, &repeated, &repeatedAnswer);
        if (again == SOAP_OK)
            errors = repeated;
        else
            handleFault(again);
    }
    handleSileErrors(errors);
    if (!myError->errorOccured())
        customer->setReminderChanged(false);
    if (isNew && !myError->errorOccured()) {
        customer->setIsNew(false);
        checkExistingLogin(customer->get(QStringLiteral("username")), customer->get(QStringLiteral("password")),
                           customer);
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::getSecurityQuestion(QString loginOrEmail, QString* question)
{
    Q_UNUSED(question); // the service sends its reminder itself; the question stays as it is
    if (!beginSileCall())
        return false;
    SileMap map;
    map.insert(QStringLiteral("ZS_Login"), loginOrEmail);
    zeffsile__forgotPasswordResponse r;
    const int rc = soap_call_zeffsile__forgotPassword(soap, sileServiceUrl.constData(), "", sileCallInfo(),
                                                      KpSoapCompat::text(soap, loginOrEmail.toUtf8().constData()),
                                                      SILEMap2SOAP(map), r);
    if (rc != SOAP_OK)
        handleFault(rc);
    else
        handleSileErrors(r.errors);
    return !myError->errorOccured();
}

bool KpNetworkingVARN::fillAddressListWithKnownAddresses(KpCustomer* customer,
                                                         QList<QPair<QString, QMap<QString, QVariant> > >& addresses)
{
    if (!customer || !beginSileCall())
        return false;
    SileMap map;
    map.insert(QStringLiteral("ZS_Login"), customer->get(QStringLiteral("username")));
    map.insert(QStringLiteral("ZS_Password1"), customer->get(QStringLiteral("password")));
    zeffsile__getAddressbookListResponse r;
    const int rc = soap_call_zeffsile__getAddressbookList(
        soap, sileServiceUrl.constData(), "", sileCallInfo(),
        KpSoapCompat::text(soap, customer->get(QStringLiteral("username")).toUtf8().constData()),
        sileSecret(customer->get(QStringLiteral("password"))), SILEMap2SOAP(map), nullptr, r);
    wipeSileSecrets();
    if (rc != SOAP_OK)
        handleFault(rc);
    else
        handleSileErrors(r.errors);
    if (myError->errorOccured())
        return false;
    const ArrayOfArrayOfParameters* list = r.arrayOfOutParameters;
    for (int i = 0; list && list->__ptr && i < list->__size; ++i) {
        if (!list->__ptr[i])
            continue;
        const SileMap record = SOAP2SILEMap(list->__ptr[i]->arrayOfParameters);
        QMap<QString, QVariant> fields;
        for (const char* field : { "salutation", "firstname", "lastname", "company", "street", "zip", "city" })
            fields.insert(QLatin1String(field) + QStringLiteral("Edit"), record.value(serviceKey(QLatin1String(field))));
        fields.insert(QStringLiteral("countryEdit"), countryName(record.value(serviceKey(QStringLiteral("country")))));
        fields.insert(QStringLiteral("existsFillData"), QStringLiteral("true"));
        const QString label = record.value(serviceKey(QStringLiteral("firstname"))) + QLatin1Char(' ')
                              + record.value(serviceKey(QStringLiteral("lastname")));
        addresses.append(qMakePair(label, fields));
    }
    return true;
}
