#ifndef KPCUSTOMER_H
#define KPCUSTOMER_H

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class KpBirthdayEdit;
class KpLineEdit;
class KpValidUntilEdit;
class QComboBox;
class QDomNode;
class QGridLayout;
class QWidget;

// One customer's data or one delivery address: a map from field key to text.
//
// The record keeps its fields in the user settings under "/customer_data/<key>".  The user
// name, the password, the card number, its check number and validity and the answer to the
// security question are never written there; bank data lands only in the owner-only
// settings file.
//
// The forms: the editor of field key k is the child widget named k + "Edit" (for example
// "zipEdit"); records are copied to and from forms by these names.
class KpCustomer : public QObject
{
    Q_OBJECT

public:
    // Every key of myKeys() with an empty value, not new, not yet loaded from the settings.
    KpCustomer();
    // A record with the given fields (counts as loaded).
    explicit KpCustomer(const QMap<QString, QString>& values);
    ~KpCustomer() override;

    QString get(const QString& key) const;
    void set(const QString& key, const QString& value);
    const QMap<QString, QString>& fields() const { return myFields; }

    bool isNew() const { return myIsNew; }
    void setIsNew(bool isNew) { myIsNew = isNew; }
    // The reminder ("securityQ") was changed after the account was made: the next update of
    // the account carries it.
    bool reminderChanged() const { return myReminderChanged; }
    void setReminderChanged(bool changed) { myReminderChanged = changed; }
    // False until load() ran for a record made without values.
    bool isLoaded() const { return myLoaded; }

    // Empties username, password and userid.
    void clearLoginInfo();
    // Empties the card number and the card check number (never kept past an order).
    void clearCardSecrets();
    // A new account is a new person: every field of the record is emptied (nothing of a
    // customer who ordered before in this run goes into it), but for the bank data stored on
    // this computer, which belong to no account and stay offered; the record belongs to no
    // account and is not new.
    void startNewAccount();

    // The login of the account whose data the record holds (set once the account service
    // made or confirmed it); empty while the record belongs to no account.  Emptying the
    // user name (ordering without an account, registering) does not change it.
    QString accountLogin() const { return myAccountLogin; }
    void setAccountLogin(const QString& login) { myAccountLogin = login; }
    // A login typed on a login page, before the account service checks it.  A login of
    // another account than the record's starts the record afresh (startNewAccount), so that
    // nothing of the other account goes into this one.  The e-mail address becomes the login text, except
    // for the record's own account while it is not yet complete: that keeps the address it
    // was registered with.  The record as it was before is kept until the next login.
    void takeLogin(const QString& login, const QString& password);
    // The account service refused the login: the record is again what it was before the
    // login was typed (an account made in this run stays in it; a mistyped login changes
    // nothing).  Without a login typed before, user name, password and customer number are
    // emptied.
    void loginRefused();

    // A delivery address is what the customer gave for it: the record is emptied and takes
    // the fields of the form (nothing of an earlier address stays in it).
    void takeAddressFrom(QWidget* form);
    // The bank data the customer did not ask to keep: they take the stored values again
    // (empty when none are stored), so the next order does not offer them.
    void forgetUnsavedBankData();
    // The record took the fields of a form that offers to keep them ("Save invoice address",
    // "Save data"); keep: the customer asked to keep them (they were stored).  Fields taken
    // without being kept are forgotten by forgetUnkept().
    void tookFrom(const QWidget* form, bool keep);
    // The fields taken from a form without being kept take their stored values again (empty
    // when none are stored), so that the next order does not offer them.  The order wizards
    // call it when they end.
    void forgetUnkept();
    // The keys taken without being kept since the last forgetUnkept().
    QStringList unkeptKeys() const;

    // Reads every stored field of myKeys() from the user settings (the user name and the
    // password are left alone; the never-stored secrets read as empty).
    void load();
    // The data stored on this computer fill a record once: a record made without values and
    // not yet loaded takes the stored values where it holds nothing (what it was given stays);
    // a loaded record is left as it is.  The order wizards call it before a record fills a form.
    void loadOnce();
    // Reads the stored values of these keys only, and only where the record holds nothing yet:
    // a form fills its own fields this way without replacing what was set before.
    void loadEmpty(const QStringList& keys);
    // Writes a group of fields: 1 personal + address + account, 2 account, 3 card,
    // 4 address, 5 personal, any other value all keys.  Never-stored keys are skipped and any
    // stale copy of them is removed from the settings.
    void save(int group);

    // The address as plain text, one field per line.
    QString printCustomer() const;

    // ---- key sets --------------------------------------------------------------------------
    static QStringList myPersonalDataKeys();
    static QStringList myAddressKeys();
    static QStringList myAccountDataKeys();
    static QStringList myCreditCardDataKeys();
    static QStringList myKeys();
    // The keys that never reach the settings store.
    static QStringList neverStoredKeys();
    // The keys whose values are secrets (never logged, typed with password echo where typed).
    static bool isSecretKey(const QString& key);

    // ---- mandatory fields and labels ----------------------------------------------------------
    static void initMustfields(const QDomNode& node);
    static QStringList mustfields();
    static bool isMustField(const QString& key);
    // The translated label of the key; the key itself when it has none.
    static QString fieldDescription(const QString& key);

    // ---- forms ----------------------------------------------------------------------------
    // One form row: the label (when asked) at (row, column) and the key's editor at
    // (row, column + 1), spanning two columns when wide.  pattern: a regular expression the
    // text must match (an optional field may also stay empty); for the birthday the whole
    // date's pattern.
    static QWidget* createInputLine(QWidget* form, const QString& key, QObject* checker,
                                    QGridLayout* layout, int row, int column, bool wide,
                                    bool mandatory, const QString& toolTip,
                                    const QString& pattern, bool withLabel = true);
    // One label naming several fields at (row, column); creates no editor.
    static void createInputLineText(QWidget* form, const QStringList& keys, QObject* checker,
                                    QGridLayout* layout, int row, int column, bool wide,
                                    bool mandatory, const QString& toolTip,
                                    const QString& pattern);
    static KpLineEdit* createLineEdit(QWidget* form, const QString& key, QObject* checker);
    static QComboBox* createSalutationEdit(QWidget* form);
    // A title of the other language's list as the program's language names it ("Mr" is
    // "Herr" in German, "Frau" is "Ms" in English); any other title as it stands.
    static QString titleInProgramLanguage(const QString& title);
    static QComboBox* createCountryEdit(QWidget* form);
    static QComboBox* createCreditCardTypeEdit(QWidget* form);
    static KpValidUntilEdit* createValidUntilEdit(QWidget* form);
    static KpBirthdayEdit* createBirthdayEdit(QWidget* form, const QString& pattern);

    // All keys of myKeys() into / from the form's editors; nothing without a form.
    // A form shows what the customer typed: an editor whose text the customer changed since a
    // record last filled it or took it keeps that text (a form filled again after Back and
    // Next, or after a login, loses nothing typed on it); the record takes it when the form is
    // passed.  Once the record began another account (a login to another one, a registration),
    // the form shows that account's data instead.
    void copyToScreen(QWidget* form) const;
    void copyFromScreen(QWidget* form);
    void copyToWidget(const QString& key, QWidget* form) const;
    void copyFromWidget(const QString& key, QWidget* form);
    // The keys whose editors on the form hold what the customer typed there since a record
    // last filled or took them.
    static QStringList keysTypedOn(const QWidget* form);

    // True when every mandatory field with an editor on the form is filled and every editor
    // with a validator holds an acceptable text; marks the line edits legal or illegal.
    static bool mustFieldsOnScreenAreFilled(const QWidget* form);
    // The registration forms: the configured mandatory fields as above, and in any case what
    // the account service needs for a new account (user name, password, e-mail), the password
    // equal to its repeat and the e-mail equal to its repeat where the form has one. Marks the
    // offending editors illegal; *problem gets a translated sentence for the first problem
    // (empty when the form is complete).
    static bool registrationFormIsComplete(const QWidget* form, QString* problem = nullptr);
    // Shows the sentence in the form's label "registrationProblem" (made on first use below
    // the fields of the grid); an empty sentence hides it.
    static void showRegistrationProblem(QWidget* form, const QString& problem);
    // Once the account of a registration form exists, its user name and password are the
    // account's: their editors (the password's repeat included) are locked; unlocked again
    // for a new account.
    static void lockAccountLogin(QWidget* form, bool locked = true);
    // A registration form for another account: every field emptied, none locked.
    static void resetRegistrationForm(QWidget* form);

    // key -> translated label; rebuilt by every construction of a record.
    static QMap<QString, QString> description;

private:
    // Neither a first nor a last name is stored.
    bool hasNoName() const;
    static void buildDescription();
    // The stored values of the keys; replace: also over values the record holds.
    void readStored(const QStringList& keys, bool replace);

    // What takeLogin() changes, so that a refused login can give it back.
    struct State
    {
        QMap<QString, QString> fields;
        bool isNew = false;
        bool reminderChanged = false;
        QString accountLogin;
        QSet<QString> unkept;
        quint64 account = 0;
    };
    State state() const;

    QMap<QString, QString> myFields;
    bool myIsNew;
    bool myLoaded;
    bool myReminderChanged = false;
    QString myAccountLogin;
    QSet<QString> myUnkept;
    // Which account the record holds: a new number for each new account begun, so that what
    // was typed on a form for the account before is not kept for the next one.
    quint64 myAccount = 0;
    // The record before the last login typed; valid until that login is refused.
    State myBeforeLogin;
    bool myHasBeforeLogin = false;
};

#endif // KPCUSTOMER_H
