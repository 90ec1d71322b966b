/*
 * Holds one customer's personal, bank and card data as a map from text keys to strings and moves
 * it between the settings file, the Qt forms and the login. A key also names its editor on a form:
 * "zip" belongs to the child widget "zipEdit", so a form shows whichever keys it has editors for.
 * Data runs from readStored into the map, from there through copyToScreen into the editors, back
 * through copyFromScreen, and through save into the file. Each editor remembers the text and the
 * account number of its last exchange with a record, which lets copyToWidget tell the customer's
 * typing from older data. The login is taken on trial: takeLogin keeps a snapshot that
 * loginRefused puts back. The field labels and the list of mandatory fields are shared by all
 * records.
 */
#include "KpCustomer.h"
#include "KpDataRoot.h"
#include "KpWholeFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

#include "KpBirthdayEdit.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpLineEdit.h"
#include "KpTR.h"
#include "KpValidUntilEdit.h"
#include "KpXMLBuilder.h"

#include <QtCore/QDate>

// Labels by key, shared by all records; each constructor fills it again, and fieldDescription
// fills it when no record has been made yet.
QMap<QString, QString> KpCustomer::description;

namespace {
// Gives out a reference, so initMustfields changes the very list that isMustField reads.
QStringList& mustfieldList()
{
    // A local static is built at the first call, so the list exists however early it is asked for.
    static QStringList list;
    return list;
}

// Looks up both forms in the translation tables first and lets KpTR pick the one for the program's
// language. The German form is written with a leading "@".
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpCustomer", english),
                           QCoreApplication::translate("KpCustomer", german));
}

// The title lists of the two languages; each form offers the one of the program's language.
const char* const englishTitles = "Mr|Miss|Ms|Mrs";
// The "@" is not part of the first title; isPresetTitle steps over it with the + 1.
const char* const germanTitles = "@Herr|Frau|Dr.";

// The first title of either language's list: what a form presets.
bool isPresetTitle(const QString& title)
{
    // Section 0 to 0 is the text before the first bar: "Mr" in one list and "Herr" in the other.
    return title == QString::fromLatin1(englishTitles).section(QLatin1Char('|'), 0, 0)
        || title == QString::fromLatin1(germanTitles + 1).section(QLatin1Char('|'), 0, 0);
}

// Puts a key into the customer group of the settings file: "zip" becomes "/customer_data/zip".
QString settingsKey(const QString& key)
{
    return QStringLiteral("/customer_data/") + key;
}

// The settings file holds bank data: it is created owner-only before anything is written and
// kept so afterwards.
void protectSettingsFile(const QString& path)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Only a missing file is opened here, because WriteOnly would cut an existing one to nothing.
    // The folder must be made first, since opening a file does not create its folder.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    // A failure is only logged: save goes on and writes the data all the same.
    if (QFileInfo::exists(path) && !QFile::setPermissions(path, ownerOnly))
        qWarning().noquote() << "KpCustomer::save --- WARNING: cannot make" << path
                             << "owner-only.";
}

// Searches the whole widget tree below the form, not just its direct children. A null form or a
// key without an editor gives null, which qobject_cast passes on, so callers can cast the result
// at once.
QWidget* editorOf(const QWidget* form, const QString& key)
{
    return form ? form->findChild<QWidget*>(key + QStringLiteral("Edit")) : nullptr;
}

// What a record last wrote into an editor or read from it, kept on the editor: a text that
// differs from it now is the customer's.
const char* const recordTextProperty = "kpRecordText";
// The account the record held then: typed text belongs to that account only.
const char* const recordAccountProperty = "kpRecordAccount";

// Every account a record begins gets a number of its own.
quint64 lastAccountNumber = 0;

// The editor's text as the record reads it.
QString editorText(const QWidget* editor)
{
    // The kinds of editor here must match those copyToWidget and copyFromWidget handle; for
    // another kind the text is empty and a change could not be noticed.
    if (auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(editor))
        return box->currentText();
    if (auto* validUntil = qobject_cast<const KpValidUntilEdit*>(editor))
        return validUntil->text();
    if (auto* birthday = qobject_cast<const KpBirthdayEdit*>(editor))
        return birthday->text();
    return QString();
}

// Reads the text back from the editor instead of taking the value that was written. If the editor
// shows a value in its own way, that difference then does not pass for typing.
void rememberRecordText(QWidget* editor, quint64 account)
{
    editor->setProperty(recordTextProperty, editorText(editor));
    editor->setProperty(recordAccountProperty, account);
}

// The customer changed the editor's text since a record last filled or took it.
bool holdsTypedText(const QWidget* editor)
{
    // An editor no record has filled or read has no such property and counts as untouched, so the
    // first copyToScreen may replace its preset. Example: a record wrote "Ann"; "Anna" is now
    // typed text, and after changing it back to "Ann" it is not.
    const QVariant recorded = editor->property(recordTextProperty);
    return recorded.isValid() && recorded.toString() != editorText(editor);
}

// Null also when the editor exists but is of another kind, such as a choice box.
KpLineEdit* lineEditOf(const QWidget* form, const QString& key)
{
    return qobject_cast<KpLineEdit*>(editorOf(form, key));
}

// A choice box carries the same legal mark as the line edits (a property the style sheets
// select on).
void setChoiceLegal(QComboBox* box, bool legal)
{
    // On a new box the property is invalid, so the first call sets the mark and the style whatever
    // the value of legal.
    const QVariant old = box->property("myLegal");
    if (old.isValid() && old.toBool() == legal)
        return;
    box->setProperty("myLegal", legal);
    KpLineEdit::applyLegalStyle(box);
}

// What an e-mail address must look like to be taken: something, "@", at least two characters.
bool looksLikeEmail(const QString& text)
{
    // The pattern is anchored, so the whole text must match: "a@bc" passes, "a@b" and "@bc" do
    // not. As a static it is compiled once.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(".+@..+")));
    return pattern.match(text).hasMatch();
}

bool acceptable(const QValidator* validator, const QString& text)
{
    // Without a validator there is no rule to break. With one, a text that is merely a possible
    // beginning (Intermediate) is refused too.
    if (!validator)
        return true;
    // validate takes both arguments by reference and may change them; the copies keep the caller's
    // text as it is.
    QString copy = text;
    int position = 0;
    return validator->validate(copy, position) == QValidator::Acceptable;
}

// Gives the editor a white field in active and inactive windows, while a disabled one takes the
// window colour, so that a field locked by lockAccountLogin looks locked.
void whiteWhileActive(QWidget* editor)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     palette.color(QPalette::Disabled, QPalette::Window));
    editor->setPalette(palette);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// record

KpCustomer::KpCustomer() : QObject(nullptr), myIsNew(false), myLoaded(false)
{
    // Translates the shared labels anew, so they follow the language in use when the record is
    // made.
    buildDescription();
    // Every known key gets an entry at once, so a walk over the map meets the unset fields as
    // well.
    const QStringList keys = myKeys();
    for (const QString& key : keys)
        myFields.insert(key, QString());
}

KpCustomer::KpCustomer(const QMap<QString, QString>& values)
    : QObject(nullptr), myIsNew(false), myLoaded(true)
{
    buildDescription();
    const QStringList keys = myKeys();
    for (const QString& key : keys)
        myFields.insert(key, QString());
    // The given values replace the empty ones. A key outside myKeys is kept and get returns it,
    // but the save groups and the form copying do not handle it. As the record counts as loaded,
    // loadOnce will not fill its gaps from the settings.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        myFields.insert(it.key(), it.value());
}

KpCustomer::~KpCustomer() = default;

QString KpCustomer::get(const QString& key) const
{
    // A key without an entry gives an empty string, so callers need not tell a missing field from
    // an empty one.
    return myFields.value(key);
}

void KpCustomer::set(const QString& key, const QString& value)
{
    // Takes the text as it is: no trimming, no check of the key, and no change to the marks in
    // myUnkept.
    myFields.insert(key, value);
}

// Leaves the e-mail address and the other personal data in place; loginRefused uses it when there
// is no snapshot to go back to.
void KpCustomer::clearLoginInfo()
{
    set(QStringLiteral("username"), QString());
    set(QStringLiteral("password"), QString());
    set(QStringLiteral("userid"), QString());
}

// The card type, the owner and the expiry date stay in the record.
void KpCustomer::clearCardSecrets()
{
    set(QStringLiteral("cardnumber"), QString());
    set(QStringLiteral("cvn"), QString());
}

// Turns this record into that of another account: the fields are emptied, the login tie is dropped
// and a fresh number is drawn, and only then is the stored bank data read back. Reading it earlier
// would lose it to the emptying.
void KpCustomer::startNewAccount()
{
    for (const QString& key : myKeys())
        set(key, QString());
    myIsNew = false;
    myReminderChanged = false;
    myAccountLogin.clear();
    // The counter is shared by all records and raised before use, so the first number given is 1
    // and no two accounts begun here share one. With the number changed, copyToWidget no longer
    // protects text typed for the former account.
    myAccount = ++lastAccountNumber;
    // The bank data stored on this computer ("Save data") belong to no account: they stay
    // offered to the new one, whether it was logged in to or registered.
    readStored(myAccountDataKeys(), true);
}

// Copies by value what a login can change, so later changes to the record do not reach the
// snapshot. A member added to the account's data needs a place here and in loginRefused, or a
// refused login will not bring it back.
KpCustomer::State KpCustomer::state() const
{
    State s;
    s.fields = myFields;
    s.isNew = myIsNew;
    s.reminderChanged = myReminderChanged;
    s.accountLogin = myAccountLogin;
    s.unkept = myUnkept;
    s.account = myAccount;
    return s;
}

// Puts a login into the record before it is known whether it will be accepted. Example: with
// account login "ann", a login as "bob" first starts a new account, while one as "ann" keeps the
// fields.
void KpCustomer::takeLogin(const QString& login, const QString& password)
{
    // Must come first: startNewAccount below empties the fields, and loginRefused needs them as
    // they were.
    myBeforeLogin = state();
    myHasBeforeLogin = true;
    // A record not yet tied to a login keeps what it holds, so an address entered before the login
    // is not lost.
    if (!myAccountLogin.isEmpty() && myAccountLogin != login)
        startNewAccount();
    // An account registered here may have a user name that is not its e-mail address, so its
    // address is not overwritten by the login. After startNewAccount this is false, since that
    // resets both myIsNew and the login.
    const bool ownNewAccount = myIsNew && !myAccountLogin.isEmpty() && myAccountLogin == login;
    if (!ownNewAccount)
        set(QStringLiteral("email"), login);
    set(QStringLiteral("username"), login);
    set(QStringLiteral("password"), password);
}

// Undoes takeLogin completely by putting the snapshot back.
void KpCustomer::loginRefused()
{
    // With no snapshot the older fields cannot be told, so only the login data are emptied.
    if (!myHasBeforeLogin) {
        clearLoginInfo();
        return;
    }
    // A refused login leaves the record as it was: a mistyped login of another account
    // neither wipes the account of this record nor leaves its text in the e-mail address.
    myFields = myBeforeLogin.fields;
    myIsNew = myBeforeLogin.isNew;
    myReminderChanged = myBeforeLogin.reminderChanged;
    myAccountLogin = myBeforeLogin.accountLogin;
    myUnkept = myBeforeLogin.unkept;
    // With the former number back, text typed for that account is protected again in copyToWidget.
    myAccount = myBeforeLogin.account;
    // Drops the snapshot, which holds a copy of all fields including the password. A second call
    // without a takeLogin in between then takes the branch above instead of restoring old data
    // twice.
    myBeforeLogin = State();
    myHasBeforeLogin = false;
}

// Makes the record hold what the form holds and nothing else: a key without an editor on it ends
// up empty.
void KpCustomer::takeAddressFrom(QWidget* form)
{
    if (!form)
        return;
    // This covers the login, bank and card fields too, not just the address; the account number
    // stays.
    for (const QString& key : myKeys())
        set(key, QString());
    copyFromScreen(form);
}

// Goes back to the bank data last saved; a field that was never saved becomes empty.
void KpCustomer::forgetUnsavedBankData()
{
    readStored(myAccountDataKeys(), true);
}

// Notes for the fields on this form whether their values may stay in the record. With keep a
// former mark is lifted, without it one is set; fields the form does not show keep the mark they
// have.
void KpCustomer::tookFrom(const QWidget* form, bool keep)
{
    if (!form)
        return;
    for (const QString& key : myKeys()) {
        if (!editorOf(form, key))
            continue;
        if (keep)
            myUnkept.remove(key);
        else
            myUnkept.insert(key);
    }
}

// Puts the marked fields back to their stored values. Example: with "street" and "cvn" marked, the
// street returns to the saved one and the check number becomes empty, as it is not stored. A
// marked user name or password stays, because readStored passes over them.
void KpCustomer::forgetUnkept()
{
    if (myUnkept.isEmpty())
        return;
    readStored(unkeptKeys(), true);
    // Only after the reading, because unkeptKeys takes its list from these marks.
    myUnkept.clear();
}

// Walks myKeys instead of the marks, which gives a fixed order and leaves out marks for unknown
// keys.
QStringList KpCustomer::unkeptKeys() const
{
    QStringList keys;
    for (const QString& key : myKeys()) {
        if (myUnkept.contains(key))
            keys << key;
    }
    return keys;
}

// "passwordCheck" is not among the keys: the form copying does not touch that editor, and the
// checks look it up by name. A new field must be listed here or in one of the two payment groups
// to be shown, read and saved.
QStringList KpCustomer::myPersonalDataKeys()
{
    static const QStringList keys = {
        QStringLiteral("email"),     QStringLiteral("emailCheck"), QStringLiteral("username"),
        QStringLiteral("password"),  QStringLiteral("securityQ"),  QStringLiteral("securityA"),
        QStringLiteral("salutation"), QStringLiteral("firstname"), QStringLiteral("lastname"),
        QStringLiteral("company"),   QStringLiteral("company2"),   QStringLiteral("street"),
        QStringLiteral("zip"),       QStringLiteral("city"),       QStringLiteral("state"),
        QStringLiteral("country"),   QStringLiteral("phone"),      QStringLiteral("cellularphone"),
        QStringLiteral("fax"),       QStringLiteral("userid"),     QStringLiteral("suburb"),
        QStringLiteral("pobox"),     QStringLiteral("birthday")};
    return keys;
}

// Every key here is also a personal key, so myKeys does not add this list again.
QStringList KpCustomer::myAddressKeys()
{
    static const QStringList keys = {
        QStringLiteral("salutation"), QStringLiteral("firstname"), QStringLiteral("lastname"),
        QStringLiteral("company"),    QStringLiteral("company2"),  QStringLiteral("street"),
        QStringLiteral("zip"),        QStringLiteral("city"),      QStringLiteral("country"),
        QStringLiteral("suburb"),     QStringLiteral("pobox")};
    return keys;
}

// The one group startNewAccount reads back from the settings for the next account.
QStringList KpCustomer::myAccountDataKeys()
{
    static const QStringList keys = {QStringLiteral("account"), QStringLiteral("bankleitzahl"),
                                     QStringLiteral("bankname"), QStringLiteral("accountowner")};
    return keys;
}

// Of these only the card type and the card owner are written by save; the other three are in
// neverStoredKeys.
QStringList KpCustomer::myCreditCardDataKeys()
{
    static const QStringList keys = {QStringLiteral("cardtype"), QStringLiteral("cardnumber"),
                                     QStringLiteral("validuntil"), QStringLiteral("cardowner"),
                                     QStringLiteral("cvn")};
    return keys;
}

// The three groups do not overlap, so a key comes up once in each loop over this list.
QStringList KpCustomer::myKeys()
{
    return myPersonalDataKeys() + myAccountDataKeys() + myCreditCardDataKeys();
}

// Works in both directions: save removes these entries from the file and does not write them, and
// readStored does not take over a value it finds there.
QStringList KpCustomer::neverStoredKeys()
{
    static const QStringList keys = {QStringLiteral("username"),   QStringLiteral("password"),
                                     QStringLiteral("cvn"),        QStringLiteral("validuntil"),
                                     QStringLiteral("cardnumber"), QStringLiteral("securityA")};
    return keys;
}

// Not the same set as neverStoredKeys: the user name and the expiry date are not stored, yet they
// are no secrets here. The search for "password" also catches "passwordCheck".
bool KpCustomer::isSecretKey(const QString& key)
{
    return key.contains(QLatin1String("password")) || key == QLatin1String("cvn")
        || key == QLatin1String("securityA") || key == QLatin1String("cardnumber");
}

// ---------------------------------------------------------------------------------------------
// settings

void KpCustomer::load()
{
    // Replaces what the record holds, except for the user name and the password, which readStored
    // leaves alone. A field with no entry in the file becomes empty.
    readStored(myKeys(), true);
    myLoaded = true;
}

void KpCustomer::loadOnce()
{
    // Also true after load and for a record made from given values, so stored data are not mixed
    // into either.
    if (myLoaded)
        return;
    // Fills the empty fields only: what was set before the first reading wins over the file.
    readStored(myKeys(), false);
    myLoaded = true;
}

// Leaves myLoaded as it is, so a later loadOnce still does its work.
void KpCustomer::loadEmpty(const QStringList& keys)
{
    readStored(keys, false);
}

// The one place where stored values enter the record. With replace the file wins, without it a
// field that holds something is kept.
void KpCustomer::readStored(const QStringList& keys, bool replace)
{
    QSettings settings(KpConfig::settingsFileName(), QSettings::IniFormat);
    const QStringList never = neverStoredKeys();
    for (const QString& key : keys) {
        // Skipped in both modes, so a login in progress survives a reload.
        if (key == QLatin1String("username") || key == QLatin1String("password"))
            continue;
        if (!replace && !get(key).isEmpty())
            continue;
        if (never.contains(key)) {
            // Never stored: a stray copy in the file is not taken over.
            myFields.insert(key, QString());
            continue;
        }
        // An entry missing from the file reads as empty text.
        myFields.insert(key, settings.value(settingsKey(key), QString()).toString());
    }
}

// Writes one group of fields; the entries of other groups stay in the file, apart from the keys
// that must not be stored.
void KpCustomer::save(int group)
{
    QStringList keys;
    switch (group) {
    case 1:
        // The address keys are in the list twice this way; the second write puts the same value
        // again.
        keys = myPersonalDataKeys() + myAddressKeys() + myAccountDataKeys();
        break;
    case 2:
        keys = myAccountDataKeys();
        break;
    case 3:
        keys = myCreditCardDataKeys();
        break;
    case 4:
        keys = myAddressKeys();
        break;
    case 5:
        keys = myPersonalDataKeys();
        break;
    default:
        // Any other number saves every field that may be stored.
        keys = myKeys();
        break;
    }

    const QString path = KpConfig::settingsFileName();
    // Before the settings object writes, so that the data never land in a file just created with
    // wider permissions.
    protectSettingsFile(path);
    {
        // The block ends the life of the settings object before the permissions are set again; its
        // destructor may still write.
        QSettings settings(path, QSettings::IniFormat);
        // The removal does not depend on the group: saving just the address also clears a card
        // number left in the file.
        const QStringList never = neverStoredKeys();
        for (const QString& key : never)
            settings.remove(settingsKey(key));
        for (const QString& key : qAsConst(keys)) {
            if (never.contains(key))
                continue;
            // Fields come from the lab's server too (the account's data): they keep no
            // character an XML 1.0 document cannot carry, by the rule of every file written
            // from server text.
            settings.setValue(settingsKey(key), KpXMLBuilder::xmlText(get(key)));
        }
        // The file must have been written whole to count as saved; otherwise a warning is logged,
        // while the record keeps its values.
        if (!KpPLUGIN::syncSettingsWhole(settings))
            qWarning() << "KpCustomer::save --- WARNING: the customer data could not be written.";
    }
    // A write may replace the file by a new one with other permissions, so they are set once more.
    protectSettingsFile(path);
}

QString KpCustomer::printCustomer() const
{
    const QChar lf = QLatin1Char('\n');
    return get(QStringLiteral("salutation")) + lf + get(QStringLiteral("firstname"))
         + QLatin1Char(' ') + get(QStringLiteral("lastname")) + lf + get(QStringLiteral("birthday"))
         + lf + get(QStringLiteral("pobox")) + lf + get(QStringLiteral("street")) + lf
         + get(QStringLiteral("zip")) + QLatin1Char(' ') + get(QStringLiteral("city")) + lf
         + get(QStringLiteral("state")) + lf + get(QStringLiteral("suburb")) + lf
         + get(QStringLiteral("country"));
}

// ---------------------------------------------------------------------------------------------
// mandatory fields and labels

void KpCustomer::initMustfields(const QDomNode& node)
{
    QStringList& list = mustfieldList();
    // The new list replaces the former one; a node without "mustfield" children, or a null node,
    // leaves no field mandatory by list.
    list.clear();
    // Looks at direct children only and takes their text as written, so it must match a key
    // exactly, including case.
    for (QDomElement e = node.firstChildElement(QStringLiteral("mustfield")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("mustfield")))
        list.append(e.text());
}

QStringList KpCustomer::mustfields()
{
    return mustfieldList();
}

bool KpCustomer::isMustField(const QString& key)
{
    return mustfieldList().contains(key);
}

// Works without any record. An unknown key comes back as its own label, so a form still shows
// something.
QString KpCustomer::fieldDescription(const QString& key)
{
    if (description.isEmpty())
        buildDescription();
    // Asks for the entry itself instead of its value, so a label that is present but empty is not
    // mistaken for a missing one.
    const auto it = description.constFind(key);
    return it == description.constEnd() ? key : it.value();
}

void KpCustomer::buildDescription()
{
    // The entries are inserted anew, so none from an earlier language remains.
    description.clear();
    description.insert(QStringLiteral("username"), tr2("User name", "@Benutzername"));
    description.insert(QStringLiteral("email"), tr2("E-mail", "@E-Mail"));
    description.insert(QStringLiteral("emailCheck"), tr2("E-mail (repeat)", "@E-Mail (wdh.)"));
    description.insert(QStringLiteral("password"), tr2("Password", "@Kennwort"));
    // A label for a form field only; the record has no such key.
    description.insert(QStringLiteral("passwordCheck"),
                       tr2("Password (repeat)", "@(wdh.) Kennwort"));
    description.insert(QStringLiteral("securityQ"), tr2("Reminder", "@Eselsbrücke"));
    description.insert(QStringLiteral("securityA"), tr2("Secret answer", "@Geheime Antwort"));
    description.insert(QStringLiteral("firstname"), tr2("First name", "@Vorname"));
    description.insert(QStringLiteral("lastname"), tr2("Last name", "@Nachname"));
    description.insert(QStringLiteral("street"), tr2("Street, No.", "@Straße, Nr."));
    description.insert(QStringLiteral("zip"), tr2("ZIP code", "@PLZ"));
    description.insert(QStringLiteral("city"), tr2("City", "@Ort"));
    description.insert(QStringLiteral("state"), tr2("State", "@Bundesland"));
    description.insert(QStringLiteral("phone"), tr2("Phone", "@Telefon"));
    description.insert(QStringLiteral("fax"), tr2("Fax", "@Fax"));
    description.insert(QStringLiteral("country"), tr2("Country", "@Land"));
    description.insert(QStringLiteral("cellularphone"), tr2("Mobile", "@Mobil"));
    description.insert(QStringLiteral("salutation"), tr2("Title", "@Anrede"));
    description.insert(QStringLiteral("account"), tr2("Bank account number", "@Kontonummer"));
    description.insert(QStringLiteral("bankleitzahl"), tr2("Bank code", "@Bankleitzahl"));
    description.insert(QStringLiteral("cardtype"), tr2("Creditcard", "@Kartentyp"));
    description.insert(QStringLiteral("cardnumber"),
                       tr2("Number of your credit card", "@Kartennummer"));
    description.insert(QStringLiteral("validuntil"), tr2("Valid until", "@Gültig bis"));
    description.insert(QStringLiteral("cardowner"), tr2("Card owner", "@Karteninhaber"));
    description.insert(QStringLiteral("accountowner"), tr2("Account owner", "@Kontoinhaber"));
    description.insert(QStringLiteral("bankname"), tr2("Name of bank", "@Name der Bank"));
    description.insert(QStringLiteral("cvn"), tr2("CVN number", "@Prüfnummer (KPN)"));
    description.insert(QStringLiteral("userid"), tr2("Customer number", "@Kundennummer"));
    description.insert(QStringLiteral("company"), tr2("Company", "@Firma"));
    description.insert(QStringLiteral("company2"), tr2("Company 2", "@Firma 2"));
    description.insert(QStringLiteral("suburb"), tr2("Suburb", "@Vorstadt"));
    description.insert(QStringLiteral("pobox"), tr2("PO Box", "@Postfach"));
    description.insert(QStringLiteral("birthday"), tr2("Birthday", "@Geburtsdatum"));
}

// ---------------------------------------------------------------------------------------------
// forms

QWidget* KpCustomer::createInputLine(QWidget* form, const QString& key, QObject* checker,
                                     QGridLayout* layout, int row, int column, bool wide,
                                     bool mandatory, const QString& toolTip,
                                     const QString& pattern, bool withLabel)
{
    // Without a layout there is no label, and the editor is made as a child of the form for the
    // caller to place.
    if (withLabel && layout) {
        QString text = fieldDescription(key) + QLatin1Char(':');
        if (mandatory)
            text += QStringLiteral(" *");
        QLabel* label = new QLabel(text, form);
        layout->addWidget(label, row, column, Qt::AlignLeft);
    }

    // The key decides the kind of editor. The line edits and choice boxes get their object name,
    // key plus "Edit", when made; under another name editorOf would not find them.
    QWidget* editor = nullptr;
    if (key == QLatin1String("salutation")) {
        editor = createSalutationEdit(form);
    } else if (key == QLatin1String("country")) {
        editor = createCountryEdit(form);
    } else if (key == QLatin1String("cardtype")) {
        editor = createCreditCardTypeEdit(form);
    } else if (key == QLatin1String("validuntil")) {
        editor = createValidUntilEdit(form);
    } else if (key == QLatin1String("birthday")) {
        editor = createBirthdayEdit(form, pattern);
    } else {
        KpLineEdit* edit = createLineEdit(form, key, checker);
        // The bank and card numbers have patterns of their own, which win over the caller's. For
        // other keys an optional field also accepts empty text: "\d{5}" becomes "\d{5}|^$", so
        // "80331" and "" pass but "803" does not.
        QString expression;
        if (key == QLatin1String("bankleitzahl") || key == QLatin1String("account"))
            expression = QStringLiteral("\\d{3,20}");
        else if (key == QLatin1String("cardnumber"))
            expression = QStringLiteral("\\d{14,16}");
        else if (!pattern.isEmpty())
            expression = mandatory ? pattern : pattern + QStringLiteral("|^$");
        if (!expression.isEmpty()) {
            // A broken pattern is logged with its key, as it would otherwise show up only as a
            // field that behaves oddly.
            const QRegularExpression regex(expression);
            if (!regex.isValid())
                qWarning().noquote() << "KpCustomer::createInputLine --- WARNING: the pattern of"
                                     << key << "is not a valid regular expression.";
            // The editor is the parent of the validator and deletes it with itself.
            edit->setValidator(new QRegularExpressionValidator(regex, edit));
        }
        editor = edit;
    }

    editor->setToolTip(toolTip);
    // A field shown as mandatory is checked as mandatory, also when the lab's list of
    // mandatory fields does not name it (mustFieldsOnScreenAreFilled).
    if (mandatory)
        editor->setProperty("kpMandatory", true);
    // The label sits in the given column and the editor in the next; a wide editor covers two, so
    // the caller must keep the column after it free.
    if (layout) {
        if (wide)
            layout->addWidget(editor, row, column + 1, 1, 2);
        else
            layout->addWidget(editor, row, column + 1);
    }
    whiteWhileActive(editor);
    return editor;
}

// Makes one label for several fields side by side, whose editors are made separately. For "zip"
// and "city" of a mandatory line it reads "ZIP code, City: *". The parameters without a name have
// no effect.
void KpCustomer::createInputLineText(QWidget* form, const QStringList& keys, QObject*,
                                     QGridLayout* layout, int row, int column, bool, bool mandatory,
                                     const QString&, const QString&)
{
    QStringList labels;
    for (const QString& key : keys)
        labels.append(fieldDescription(key));
    QString text = labels.join(QStringLiteral(", ")) + QLatin1Char(':');
    if (mandatory)
        text += QStringLiteral(" *");
    QLabel* label = new QLabel(text, form);
    if (layout)
        layout->addWidget(label, row, column, Qt::AlignLeft);
}

KpLineEdit* KpCustomer::createLineEdit(QWidget* form, const QString& key, QObject* checker)
{
    // Kept in a variable because constData points into it and must stay valid during the
    // constructor call.
    const QByteArray name = (key + QStringLiteral("Edit")).toLatin1();
    KpLineEdit* edit = new KpLineEdit(form, name.constData(), checker);
    // The check number and the secret answer are secrets as much as the password.
    if (key.contains(QLatin1String("password")) || key == QLatin1String("cvn")
        || key == QLatin1String("securityA"))
        edit->setEchoMode(QLineEdit::Password);
    else
        edit->setEchoMode(QLineEdit::Normal);
    return edit;
}

QComboBox* KpCustomer::createSalutationEdit(QWidget* form)
{
    QComboBox* box = new QComboBox(form);
    box->setObjectName(QStringLiteral("salutationEdit"));
    // The first entry is the form's preset; copyFromScreen and copyToWidget rely on its being at
    // index 0.
    box->addItems(tr2(englishTitles, germanTitles).split(QLatin1Char('|')));
    return box;
}

// Gives a title in the words of this form's list, or unchanged when it has no counterpart there.
// In an English program "Frau" first meets the pair with "Ms" and becomes "Ms"; in a German one
// "Mrs" becomes "Frau".
QString KpCustomer::titleInProgramLanguage(const QString& title)
{
    const QStringList own = tr2(englishTitles, germanTitles).split(QLatin1Char('|'));
    // A title the list already offers must not go through the pairs; there is nothing to
    // translate.
    if (title.isEmpty() || own.contains(title))
        return title;
    // The same title in both lists; "Frau" stands for the English "Ms" first.
    static const char* const twins[][2] = { { "Mr", "Herr" }, { "Ms", "Frau" }, { "Miss", "Frau" }, { "Mrs", "Frau" } };
    for (const auto& twin : twins) {
        const QString english = QString::fromLatin1(twin[0]);
        const QString german = QString::fromLatin1(twin[1]);
        // Goes on to the next pair, so the order of the pairs decides which of several matches
        // counts.
        if (title != english && title != german)
            continue;
        if (own.contains(english))
            return english;
        if (own.contains(german))
            return german;
    }
    // Reached by a title without a pair, such as "Dr." in an English program; copyToWidget then
    // adds it to the box.
    return title;
}

QComboBox* KpCustomer::createCountryEdit(QWidget* form)
{
    QComboBox* box = new QComboBox(form);
    box->setObjectName(QStringLiteral("countryEdit"));
    KpCountryList* countries = KpCountryList::instance();
    box->addItems(countries->toQStringList());
    // Presets the lab's country from the configuration. If it is unset or not in the list, the box
    // stays on its first entry.
    const QString name = countries->country(KpConfig::instance()->country());
    if (!name.isEmpty()) {
        const int index = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    return box;
}

QComboBox* KpCustomer::createCreditCardTypeEdit(QWidget* form)
{
    QComboBox* box = new QComboBox(form);
    box->setObjectName(QStringLiteral("cardtypeEdit"));
    box->addItems(KpCreditCards::instance()->toQStringList());
    return box;
}

KpValidUntilEdit* KpCustomer::createValidUntilEdit(QWidget* form)
{
    // Without a stored date the editor shows the current month, never a month already past.
    const QDate today = QDate::currentDate();
    // The name must be the key plus "Edit", or the date would be neither shown nor read.
    return new KpValidUntilEdit(form, "validuntilEdit", today.month(), today.year());
}

KpBirthdayEdit* KpCustomer::createBirthdayEdit(QWidget* form, const QString& pattern)
{
    // Stays null without a pattern, and the checks then accept any birthday text.
    QRegularExpressionValidator* validator = nullptr;
    if (!pattern.isEmpty())
        validator = new QRegularExpressionValidator(QRegularExpression(pattern));
    KpBirthdayEdit* editor =
        new KpBirthdayEdit(form, fieldDescription(QStringLiteral("birthday")), validator);
    // The editor does not own its validator; it lives as long as the editor.
    if (validator)
        validator->setParent(editor);
    return editor;
}

// Does not change the record, but does change the editors' memory of what a record last wrote.
void KpCustomer::copyToScreen(QWidget* form) const
{
    if (!form)
        return;
    const QStringList keys = myKeys();
    for (const QString& key : keys)
        copyToWidget(key, form);
}

// Takes every key that has an editor on the form; the others keep their values in the record.
void KpCustomer::copyFromScreen(QWidget* form)
{
    if (!form)
        return;
    const QStringList keys = myKeys();
    for (const QString& key : keys)
        copyFromWidget(key, form);
    // A title left at the list's first entry over empty names (the preferences confirmed
    // before any address was typed) is the form's preset, not the customer's choice: it is not
    // stored, so that the next form presets the first title of its own language.
    const QString title = QStringLiteral("salutation");
    QComboBox* titles = qobject_cast<QComboBox*>(editorOf(form, title));
    // On a form without name fields, empty names say nothing about whether the title was chosen,
    // so the title is then taken as it stands.
    const bool namesOnForm = editorOf(form, QStringLiteral("firstname"))
        || editorOf(form, QStringLiteral("lastname"));
    // Must follow the loop, since hasNoName looks at the names just taken. Example: "Mr" over two
    // blank names is stored as empty, while with the last name "Lee" it stays "Mr".
    if (titles && namesOnForm && titles->currentIndex() == 0 && hasNoName())
        set(title, QString());
}

// Names of spaces only count as empty, and a company name does not count as a name.
bool KpCustomer::hasNoName() const
{
    return get(QStringLiteral("firstname")).trimmed().isEmpty()
        && get(QStringLiteral("lastname")).trimmed().isEmpty();
}

void KpCustomer::copyToWidget(const QString& key, QWidget* form) const
{
    QWidget* editor = editorOf(form, key);
    if (!editor)
        return;
    // What the customer typed stays; the record takes it when the form is passed.  Typed over
    // the data of another account (a login or registration since), it gives way to this one's.
    if (holdsTypedText(editor) && editor->property(recordAccountProperty).toULongLong() == myAccount)
        return;
    if (QLineEdit* edit = qobject_cast<QLineEdit*>(editor)) {
        // The repeat field shows the address itself, so a known customer need not type it twice.
        edit->setText(key == QLatin1String("emailCheck") ? get(QStringLiteral("email")) : get(key));
    } else if (QComboBox* box = qobject_cast<QComboBox*>(editor)) {
        // A title stored in the other language is shown as this form's list names it.
        const QString value = key == QLatin1String("salutation") ? titleInProgramLanguage(get(key)) : get(key);
        // The result is -1 when the list does not offer the value; the branches below turn on
        // that.
        int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The other language's first title over empty names is that form's preset, stored by
        // an earlier version: it is no choice, as an empty title is not.
        const bool presetTitle = key == QLatin1String("salutation") && index < 0
            && isPresetTitle(value) && hasNoName();
        // Holds for the title and the country only; an empty card type has no preset here.
        if ((value.isEmpty() || presetTitle)
            && (key == QLatin1String("salutation") || key == QLatin1String("country"))) {
            // An empty value is the new form's choice (the first title, the lab's country), never
            // the choice left in the box by the account shown before.
            index = key == QLatin1String("country")
                ? box->findText(KpCountryList::instance()->country(KpConfig::instance()->country()),
                                Qt::MatchExactly | Qt::MatchCaseSensitive)
                : 0;
        } else if (index < 0 && !value.isEmpty()) {
            // A stored value the list does not offer (a salutation of the other language, a
            // country no longer listed) is kept as it is: it is added to the box, so that
            // passing the form unchanged never replaces it by the first item.
            box->addItem(value);
            index = box->count() - 1;
        }
        // The index is still -1 for an empty card type the list does not offer, for example; the
        // box then keeps its present choice.
        if (index >= 0)
            box->setCurrentIndex(index);
    } else if (KpValidUntilEdit* validUntil = qobject_cast<KpValidUntilEdit*>(editor)) {
        validUntil->setText(get(key));
    } else if (KpBirthdayEdit* birthday = qobject_cast<KpBirthdayEdit*>(editor)) {
        birthday->setText(get(key));
    } else {
        qWarning() << "KpCustomer::copyToWidget: cannot handle widget type";
        return;
    }
    // From here on the text counts as this account's, and only a further change makes it typed
    // text. The return above skips this for an editor that was not filled.
    rememberRecordText(editor, myAccount);
}

// Moves one editor's text into the record. Afterwards it no longer counts as typed, so a later
// copyToWidget may replace it.
void KpCustomer::copyFromWidget(const QString& key, QWidget* form)
{
    QWidget* editor = editorOf(form, key);
    if (!editor)
        return;
    if (QLineEdit* edit = qobject_cast<QLineEdit*>(editor))
        set(key, edit->text());
    else if (QComboBox* box = qobject_cast<QComboBox*>(editor)) {
        // The stored title shown in this language's words is no change: it stays as stored.
        const QString text = box->currentText();
        // Example: the record holds "Herr" and an English form shows "Mr". Passing the form
        // unchanged keeps "Herr"; choosing "Mrs" stores "Mrs".
        const bool sameTitle = key == QLatin1String("salutation") && text != get(key)
            && !text.isEmpty() && titleInProgramLanguage(get(key)) == text;
        set(key, sameTitle ? get(key) : text);
    } else if (KpValidUntilEdit* validUntil = qobject_cast<KpValidUntilEdit*>(editor))
        set(key, validUntil->text());
    else if (KpBirthdayEdit* birthday = qobject_cast<KpBirthdayEdit*>(editor))
        set(key, birthday->text());
    else {
        qWarning() << "KpCustomer::copyFromWidget: cannot handle widget type";
        return;
    }
    rememberRecordText(editor, myAccount);
}

// Lists the fields changed since a record last filled or read them, whatever account they were
// typed for. An editor no record has touched is not listed.
QStringList KpCustomer::keysTypedOn(const QWidget* form)
{
    QStringList keys;
    for (const QString& key : myKeys()) {
        const QWidget* editor = editorOf(form, key);
        if (editor && holdsTypedText(editor))
            keys << key;
    }
    return keys;
}

// Checks the form and marks its fields in the same pass. It goes through all keys instead of
// stopping at the first failure, so the customer sees every mark at once.
bool KpCustomer::mustFieldsOnScreenAreFilled(const QWidget* form)
{
    if (!form)
        return true;

    bool allFilled = true;
    const QStringList keys = myKeys();
    for (const QString& key : keys) {
        QWidget* editor = editorOf(form, key);
        // A key from the lab's list that has no editor on this form cannot fail: without an editor
        // none of the checks below applies.
        const bool mandatory = isMustField(key) || (editor && editor->property("kpMandatory").toBool());
        bool passed = true;

        KpLineEdit* edit = qobject_cast<KpLineEdit*>(editor);
        if (edit) {
            const QString text = edit->text();
            if (mandatory) {
                if (key == QLatin1String("password")) {
                    // Both fields carry the outcome of the comparison; a form without the repeat
                    // field only needs a password that is not empty.
                    if (KpLineEdit* repeat = lineEditOf(form, QStringLiteral("passwordCheck"))) {
                        passed = text == repeat->text();
                        repeat->setLegal(passed);
                    }
                } else if (key == QLatin1String("email")) {
                    // The shape of the address is tested here only where the form has a repeat
                    // field, as on a form for entering a new address.
                    if (lineEditOf(form, QStringLiteral("emailCheck")))
                        passed = looksLikeEmail(text);
                } else if (key == QLatin1String("emailCheck")) {
                    if (KpLineEdit* email = lineEditOf(form, QStringLiteral("email")))
                        passed = text == email->text();
                }
                // Comes after the comparisons and overrules them: two empty passwords are equal,
                // but still do not pass.
                if (text.isEmpty())
                    passed = false;
            }
            // Holds for optional fields too: what is typed there must fit the field's pattern.
            if (!acceptable(edit->validator(), text))
                passed = false;
        }

        if (KpBirthdayEdit* birthday = qobject_cast<KpBirthdayEdit*>(editor)) {
            // The date is judged by its validator, whether or not the field is mandatory.
            if (const QValidator* validator = birthday->validator()) {
                const bool ok = acceptable(validator, birthday->text());
                birthday->setLegal(ok);
                if (!ok)
                    passed = false;
            }
        }
        // A mandatory choice must hold something. A box with nothing to choose (no country
        // list yet, before the first master-data download) cannot be answered and so does
        // not hold the form back.
        if (mandatory) {
            if (QComboBox* box = qobject_cast<QComboBox*>(editor)) {
                const bool chosen = box->count() == 0 || !box->currentText().isEmpty();
                setChoiceLegal(box, chosen);
                if (!chosen)
                    passed = false;
            }
        }

        // Set for success as well as failure, so a corrected field loses its mark at the next
        // check.
        if (edit)
            edit->setLegal(passed);
        if (!passed)
            allFilled = false;
    }
    return allFilled;
}

// Adds to the general check what a registration needs whether or not the lab's list names it. The
// problem stays empty when fields are merely left blank, so the caller must go by the return value
// and not by the text.
bool KpCustomer::registrationFormIsComplete(const QWidget* form, QString* problem)
{
    if (problem)
        problem->clear();
    if (!form)
        return true;
    // Must run before the checks below: it sets the marks of all line edits afresh and would wipe
    // out those made by refuse.
    bool complete = mustFieldsOnScreenAreFilled(form);
    QString first;
    // An empty field is only marked; texts that do not agree are also named.
    auto refuse = [&](KpLineEdit* edit, const QString& english, const QString& german) {
        if (edit)
            edit->setLegal(false);
        complete = false;
        // Keeps the first text only. With differing passwords and a malformed address, both fields
        // are marked and the passwords are named.
        if (first.isEmpty() && !english.isEmpty())
            first = KpTR::TRANSLATE(english, german);
    };

    KpLineEdit* username = lineEditOf(form, QStringLiteral("username"));
    KpLineEdit* password = lineEditOf(form, QStringLiteral("password"));
    KpLineEdit* passwordCheck = lineEditOf(form, QStringLiteral("passwordCheck"));
    KpLineEdit* email = lineEditOf(form, QStringLiteral("email"));
    KpLineEdit* emailCheck = lineEditOf(form, QStringLiteral("emailCheck"));
    if (username && username->text().trimmed().isEmpty())
        refuse(username, QString(), QString());
    // Not trimmed, unlike the user name: spaces can be part of a password.
    if (password && password->text().isEmpty())
        refuse(password, QString(), QString());
    // A repeat field that agrees (again) loses the mark it got while it did not.
    auto agrees = [](KpLineEdit* repeat, KpLineEdit* original) {
        // Two empty fields agree too, but an empty repeat field must keep the mark it got as a
        // mandatory field.
        if (repeat && original && !repeat->text().isEmpty() && repeat->text() == original->text())
            repeat->setLegal(true);
    };
    if (password && passwordCheck) {
        if (password->text() != passwordCheck->text())
            refuse(passwordCheck, QStringLiteral("The two passwords are not the same."),
                   QStringLiteral("@Die beiden Kennwörter stimmen nicht überein."));
        else
            agrees(passwordCheck, password);
    }
    if (email) {
        if (email->text().trimmed().isEmpty())
            refuse(email, QString(), QString());
        else if (!looksLikeEmail(email->text()))
            refuse(email, QStringLiteral("The e-mail address is not valid."),
                   QStringLiteral("@Die E-Mail-Adresse ist ungültig."));
    }
    // The else branch is also taken when either field is not on the form; agrees checks both
    // pointers for that reason.
    if (email && emailCheck && email->text() != emailCheck->text())
        refuse(emailCheck, QStringLiteral("The two e-mail addresses are not the same."),
               QStringLiteral("@Die beiden E-Mail-Adressen stimmen nicht überein."));
    else
        agrees(emailCheck, email);
    if (problem)
        *problem = first;
    return complete;
}

// Locks or frees the login fields only; the e-mail address and the rest of the form stay open to
// changes.
void KpCustomer::lockAccountLogin(QWidget* form, bool locked)
{
    if (!form)
        return;
    for (const char* key : { "username", "password", "passwordCheck" }) {
        if (QWidget* editor = editorOf(form, QLatin1String(key)))
            editor->setEnabled(!locked);
    }
}

void KpCustomer::resetRegistrationForm(QWidget* form)
{
    if (!form)
        return;
    lockAccountLogin(form, false);
    // Empties the editors, not the record. Where a record had filled one, the empty text now
    // differs from the remembered one and counts as typed, so copyToWidget leaves it empty for the
    // same account.
    for (const char* key : { "username", "password", "passwordCheck", "email", "emailCheck", "securityQ" }) {
        if (auto* edit = qobject_cast<QLineEdit*>(editorOf(form, QLatin1String(key))))
            edit->clear();
    }
    // An empty text hides the message of the former attempt.
    showRegistrationProblem(form, QString());
}

void KpCustomer::showRegistrationProblem(QWidget* form, const QString& problem)
{
    if (!form)
        return;
    // Found by its name on later calls, so a form gets one such label however often it is checked.
    QLabel* label = form->findChild<QLabel*>(QStringLiteral("registrationProblem"));
    if (!label) {
        // With nothing to say and no label yet, none is made.
        if (problem.isEmpty())
            return;
        // The label needs a grid to stand in; on a form with another layout the message is not
        // shown.
        auto* grid = qobject_cast<QGridLayout*>(form->layout());
        if (!grid)
            return;
        label = new QLabel(form);
        label->setObjectName(QStringLiteral("registrationProblem"));
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
        label->setPalette(palette);
        // Row 5, from column 1, one row high and five columns wide: the form must keep this place
        // free.
        grid->addWidget(label, 5, 1, 1, 5);
    }
    label->setText(problem);
    // Hidden instead of deleted, so the next problem can use the label again.
    label->setVisible(!problem.isEmpty());
}
