// The customer record: keys and labels, the round trip through the user settings (secrets
// never reach the settings file nor the log), the plain-text address, the forms built from
// the record with their validators and mandatory-field checks (offscreen), and the date cell.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>
#include <QtXml/QDomDocument>

#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpCustomer.h"
#include "KpBirthdayEdit.h"
#include "KpDateItem.h"
#include "KpLineEdit.h"
#include "KpTR.h"
#include "KpValidUntilEdit.h"
#include "MasterDataTestSupport.h"

using namespace MasterDataTest;

namespace {
// Hands KpCustomer a customer element with one mustfield per key. The list belongs to the class,
// not to a record, so it has to be set before a form is built and holds until the next call. The
// keys go in unescaped and must be plain XML text.
void setMustfields(const QStringList& keys)
{
    QString text = QStringLiteral("<customer>");
    for (const QString& key : keys)
        text += QStringLiteral("<mustfield>%1</mustfield>").arg(key);
    // An element of another name carries zip on purpose: it must not make zip mandatory, or the
    // rows that leave an optional zip empty would fail.
    text += QStringLiteral("<other>zip</other></customer>");
    QDomDocument document;
    QVERIFY(document.setContent(text));
    KpCustomer::initMustfields(document.documentElement());
}

// Reads the keys back through a settings object of its own, so it sees what was saved and not what
// a record holds in memory. The result is sorted to be comparable with sorted().
QStringList storedKeys()
{
    QSettings settings(KpConfig::settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("customer_data"));
    QStringList keys = settings.childKeys();
    keys.sort();
    return keys;
}

void clearStoredCustomer()
{
    QSettings settings(KpConfig::settingsFileName(), QSettings::IniFormat);
    // Removing the group name drops every key below it. sync() then writes the file at once, which
    // matters to a test that reads its raw bytes.
    settings.remove(QStringLiteral("customer_data"));
    settings.sync();
}

// Duplicates go first because an expected list may be joined from two key lists that share keys:
// b, a, b becomes a, b.
QStringList sorted(QStringList list)
{
    list.removeDuplicates();
    list.sort();
    return list;
}

// Keeps the order of the list and leaves both arguments alone: a, b, c without b gives a, c.
QStringList without(const QStringList& list, const QStringList& removed)
{
    QStringList result;
    for (const QString& key : list) {
        if (!removed.contains(key))
            result << key;
    }
    return result;
}

// Collects every log line written while it lives.
class LogCatcher
{
public:
    // Replaces the message handler of the whole program and remembers the one before. Catchers
    // that overlap must end in reverse order, or the wrong handler is put back.
    LogCatcher() { previous = qInstallMessageHandler(&LogCatcher::handle); }
    ~LogCatcher() { qInstallMessageHandler(previous); }
    // Static because Qt calls a plain function that knows no object. The lines therefore outlive
    // the catcher and can be checked after it is gone, but they also pile up, so a test clears
    // them first.
    static QStringList& lines()
    {
        static QStringList list;
        return list;
    }

private:
    // Keeps the bare text and does not pass it on to the previous handler, so these messages do
    // not show in the test's output.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        lines() << text;
    }
    QtMessageHandler previous;
};

// A form holding one editor per key, built like the order wizards build theirs.
struct Form
{
    // Puts the keys into rows 0, 1, 2 and so on, from column 0. Which fields are mandatory is
    // asked here, key by key, so setMustfields() has to run before a form is made; the language
    // must be set before as well, since labels and choices are built now.
    explicit Form(const QStringList& keys, const QString& pattern = QString(),
                  QObject* checker = nullptr)
    {
        widget = new QWidget;
        layout = new QGridLayout(widget);
        int row = 0;
        for (const QString& key : keys) {
            KpCustomer::createInputLine(widget, key, checker, layout, row++, 0, false,
                                        KpCustomer::isMustField(key), QString(), pattern);
        }
    }
    // The layout and the editors belong to the widget and go with it, so no pointer to an editor
    // may be used after the form has ended.
    ~Form() { delete widget; }
    // Finds the editor by its object name, for example zipEdit. The answer is null when the key is
    // not on the form, and also when its editor is of another kind, such as the list for country.
    KpLineEdit* edit(const QString& key) const
    {
        return widget->findChild<KpLineEdit*>(key + QStringLiteral("Edit"));
    }
    QWidget* widget;
    QGridLayout* layout;
};

// Records the texts a form reports, in the order they arrive. The form gets this object as a plain
// QObject and createInputLine() makes the connection, so the slot has to keep its name and its
// signature.
class Checker : public QObject
{
    Q_OBJECT
public slots:
    void checkIntegrity(const QString& text) { texts << text; }

public:
    QStringList texts;
};
} // namespace

// Qt Test runs the private slots in the order declared here. initTestCase() runs once, init()
// before each test and again before each row of a table, and a slot ending in _data supplies the
// rows for the test of the same name. The country and card lists are shared by all tests, so a
// test that changes them has to put them back.
class TestCustomer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newRecord();
    void labels_data();
    void labels();
    void saveGroups_data();
    void saveGroups();
    void secretsNeverReachTheSettingsOrTheLog();
    void roundTrip();
    void loginAndAddress();

    void editorsByKey_data();
    void editorsByKey();
    void formRowLayout();
    void validators_data();
    void validators();
    void mandatoryFields_data();
    void mandatoryFields();
    void mandatoryChoiceMustHoldSomething();
    void birthdayEditor();
    void copyBetweenRecordAndForm();
    void titlePresetFollowsTheLanguage_data();
    void titlePresetFollowsTheLanguage();
    void titleShownInTheFormLanguage_data();
    void titleShownInTheFormLanguage();
    void formKeepsWhatTheCustomerTyped_data();
    void formKeepsWhatTheCustomerTyped();
    void checkerSeesEveryChange();

    void dateItem_data();
    void dateItem();
};

void TestCustomer::initTestCase()
{
    initEnvironment();
    // The lists are forgotten so that their next use reads the fixtures. Nothing may ask for a
    // list between the reset and the installation, or it would be held without the new file.
    KpCountryList::resetInstance();
    installFixture(QStringLiteral("countrylist_nested.xml"), QStringLiteral("countrylist.xml"));
    KpCreditCards::resetInstance();
    installFixture(QStringLiteral("creditcardtypes.xml"), QStringLiteral("creditcardtypes.xml"));
}

// Gives each row the same start: English texts, no mandatory field and no stored customer. Tests
// that compare the stored keys depend on the last of these, as keys saved by an earlier row would
// be counted too.
void TestCustomer::init()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    setMustfields(QStringList());
    clearStoredCustomer();
}

void TestCustomer::newRecord()
{
    KpCustomer customer;
    // The numbers, together with the first and last key below, pin the key lists. Adding or
    // removing a key has to be matched here.
    QCOMPARE(KpCustomer::myKeys().size(), 32);
    QCOMPARE(KpCustomer::myPersonalDataKeys().size(), 23);
    QCOMPARE(KpCustomer::myAddressKeys().size(), 11);
    // fields() delivers its keys in alphabetical order while myKeys() has an order of its own,
    // starting with email, so the expected list is sorted first.
    QCOMPARE(customer.fields().keys(), sorted(KpCustomer::myKeys()));
    for (const QString& value : customer.fields())
        QVERIFY(value.isEmpty());
    QVERIFY(!customer.isNew());
    QVERIFY(!customer.isLoaded());
    // An unknown key yields an empty text and is no error.
    QCOMPARE(customer.get(QStringLiteral("nothing")), QString());
    QCOMPARE(KpCustomer::myKeys().first(), QStringLiteral("email"));
    QCOMPARE(KpCustomer::myKeys().last(), QStringLiteral("cvn"));
}

void TestCustomer::labels_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("en zip") << "en" << "zip" << "ZIP code";
    QTest::newRow("de zip") << "de" << "zip" << "PLZ";
    QTest::newRow("de passwordCheck") << "de" << "passwordCheck" << "(wdh.) Kennwort";
    // Qt Test reads these plain literals as UTF-8, so the file must stay in that encoding for the
    // umlaut to match.
    QTest::newRow("de cvn") << "de" << "cvn" << "Prüfnummer (KPN)";
    QTest::newRow("without label: the key") << "en" << "fancy" << "fancy";
}

void TestCustomer::labels()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, label);
    // The language has to be set before the record is made, because fieldDescription() answers
    // from labels shared by the class.
    KpTR::setSourceLanguage(language);
    KpCustomer customer; // rebuilds the labels in the current language
    QCOMPARE(KpCustomer::fieldDescription(key), label);
    // Switching the language back does not change labels already built; the extra record below
    // rebuilds them in English.
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpCustomer english;
}

void TestCustomer::saveGroups_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("written");

    // Subtracted from the expected keys of the rows that would otherwise include them, so the
    // table stays right when a key joins the never-stored ones.
    const QStringList never = KpCustomer::neverStoredKeys();
    // Group 1 joins two key lists, and sorted() removes what they have in common.
    QTest::newRow("1 personal, address, account")
        << 1 << sorted(without(KpCustomer::myPersonalDataKeys() + KpCustomer::myAccountDataKeys(), never));
    QTest::newRow("2 account") << 2
                               << sorted({"account", "bankleitzahl", "bankname", "accountowner"});
    QTest::newRow("3 card: type and owner only") << 3 << sorted({"cardtype", "cardowner"});
    // Nothing is subtracted here: each address key is expected in the file, so none of them may
    // become a never-stored key.
    QTest::newRow("4 address") << 4 << sorted(KpCustomer::myAddressKeys());
    QTest::newRow("5 personal") << 5 << sorted(without(KpCustomer::myPersonalDataKeys(), never));
    // Group 0 is none of the numbered sets and saves every key except those never stored.
    QTest::newRow("other: all") << 0 << sorted(without(KpCustomer::myKeys(), never));
}

void TestCustomer::saveGroups()
{
    QFETCH(int, group);
    QFETCH(QStringList, written);
    KpCustomer customer;
    // Each field gets a value, such as v-zip for zip, so a key absent from the file was left out
    // by the group and not because it was empty.
    for (const QString& key : KpCustomer::myKeys())
        customer.set(key, QStringLiteral("v-") + key);
    customer.save(group);
    QCOMPARE(storedKeys(), written);
}

void TestCustomer::secretsNeverReachTheSettingsOrTheLog()
{
    const QString path = KpConfig::settingsFileName();
    {
        // A copy left by an older program is removed at the next save and never loaded.
        QSettings settings(path, QSettings::IniFormat);
        // QSettings drops the leading slash, so this is the key cardnumber in the group
        // customer_data, the same place a record would look.
        settings.setValue(QStringLiteral("/customer_data/cardnumber"), QStringLiteral("4111000011112222"));
        // The old number must be in the file on disk before a record loads it.
        settings.sync();
    }

    // The list may still hold lines from another catcher.
    LogCatcher::lines().clear();
    {
        // Declared first in this block and so destroyed last: messages written while the form and
        // the records are torn down are caught as well.
        LogCatcher catcher;
        KpCustomer loaded;
        // Loading comes before the first save, while the old card number is still in the file.
        // That shows load() itself passes over it.
        loaded.load();
        QCOMPARE(loaded.get(QStringLiteral("cardnumber")), QString());

        KpCustomer customer;
        // Four of the values contain the word SECRET, so a single search of the log finds them
        // all; the numbers behind it tell which one got into the file.
        customer.set(QStringLiteral("username"), QStringLiteral("user-SECRET1"));
        customer.set(QStringLiteral("password"), QStringLiteral("pass-SECRET2"));
        customer.set(QStringLiteral("cvn"), QStringLiteral("SECRET3"));
        customer.set(QStringLiteral("validuntil"), QStringLiteral("3/2031"));
        customer.set(QStringLiteral("cardnumber"), QStringLiteral("5555444433332222"));
        customer.set(QStringLiteral("securityA"), QStringLiteral("answer-SECRET4"));
        customer.set(QStringLiteral("account"), QStringLiteral("1234567890"));
        // Runs through the full save and all five numbered sets. They write to the same file, so a
        // secret let through by any one of them is found below.
        for (int group = 0; group <= 5; ++group)
            customer.save(group);

        // Forms neither show a warning with a value.
        Form form(KpCustomer::myKeys());
        // These calls are made for the messages they might write; what they return does not matter
        // here.
        customer.copyToScreen(form.widget);
        customer.copyFromScreen(form.widget);
        KpCustomer::mustFieldsOnScreenAreFilled(form.widget);
    }

    // The file is read as raw bytes and not through QSettings, so a secret is found under whatever
    // key or group it was written.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The number starting with 4111 is the old copy; its absence shows that saving removed it.
    for (const char* secret : {"SECRET1", "SECRET2", "SECRET3", "3/2031", "5555444433332222",
                               "4111000011112222", "SECRET4"})
        QVERIFY2(!bytes.contains(secret), secret);
    for (const QString& key : KpCustomer::neverStoredKeys())
        QVERIFY2(!storedKeys().contains(key), qPrintable(key));
    // Bank data is kept, in a file only its owner may read.
    QVERIFY(bytes.contains("1234567890"));
    // Only the four bits for group and others are kept by the mask, and none may be set. The
    // owner's own rights are not looked at.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                         | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // Stricter than the file check in one point: the account number may be stored, but it must not
    // appear in the log either.
    for (const QString& line : LogCatcher::lines()) {
        for (const char* secret : {"SECRET", "5555444433332222", "4111000011112222", "1234567890"})
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
}

void TestCustomer::roundTrip()
{
    KpCustomer customer;
    int n = 0;
    // Running number and key make each value unique, so two fields swapped on the way would be
    // noticed. Equals sign, semicolon, quotes, comma and umlauts all need care in an INI file. The
    // first key, email, gets: Wert 1 = äöü; "quoted", email.
    for (const QString& key : KpCustomer::myKeys())
        customer.set(key, QStringLiteral("Wert %1 = äöü; \"quoted\", %2").arg(++n).arg(key));
    customer.save(0);

    KpCustomer again;
    // The login is set before loading to show that load() leaves it alone, although the saved
    // record had other values for both keys.
    again.set(QStringLiteral("username"), QStringLiteral("kept"));
    again.set(QStringLiteral("password"), QStringLiteral("kept too"));
    again.load();
    QVERIFY(again.isLoaded());
    QCOMPARE(again.get(QStringLiteral("username")), QStringLiteral("kept"));
    QCOMPARE(again.get(QStringLiteral("password")), QStringLiteral("kept too"));
    for (const QString& key : KpCustomer::myKeys()) {
        if (key == QLatin1String("username") || key == QLatin1String("password"))
            continue;
        // A never-stored key comes back empty, and the remaining ones come back exactly as they
        // were set.
        if (KpCustomer::neverStoredKeys().contains(key))
            QCOMPARE(again.get(key), QString());
        else
            QCOMPARE(again.get(key), customer.get(key));
    }
}

void TestCustomer::loginAndAddress()
{
    KpCustomer customer;
    customer.set(QStringLiteral("username"), QStringLiteral("u"));
    customer.set(QStringLiteral("password"), QStringLiteral("p"));
    customer.set(QStringLiteral("userid"), QStringLiteral("42"));
    customer.set(QStringLiteral("email"), QStringLiteral("a@b.de"));
    // Empties the user name, password and user id only; the mail address stays.
    customer.clearLoginInfo();
    QCOMPARE(customer.get(QStringLiteral("username")), QString());
    QCOMPARE(customer.get(QStringLiteral("password")), QString());
    QCOMPARE(customer.get(QStringLiteral("userid")), QString());
    QCOMPARE(customer.get(QStringLiteral("email")), QStringLiteral("a@b.de"));

    customer.set(QStringLiteral("salutation"), QStringLiteral("Ms"));
    customer.set(QStringLiteral("firstname"), QStringLiteral("Ada"));
    customer.set(QStringLiteral("lastname"), QStringLiteral("Lovelace"));
    customer.set(QStringLiteral("street"), QStringLiteral("Main Street 1"));
    customer.set(QStringLiteral("zip"), QStringLiteral("12345"));
    customer.set(QStringLiteral("city"), QStringLiteral("Springfield"));
    customer.set(QStringLiteral("country"), QStringLiteral("Deutschland"));
    // Fields without a value still take up their line: two empty lines follow the name and two
    // more follow the city, which makes nine lines in all. Code that reads this text by line can
    // count on fixed places.
    QCOMPARE(customer.printCustomer(),
             QStringLiteral("Ms\nAda Lovelace\n\n\nMain Street 1\n12345 Springfield\n\n\nDeutschland"));
}

void TestCustomer::editorsByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    // Has a meaning for line editors only; the other kinds carry false and the test does not look
    // at it.
    QTest::addColumn<bool>("passwordEcho");
    QTest::newRow("zip") << "zip" << "line" << false;
    QTest::newRow("password") << "password" << "line" << true;
    QTest::newRow("passwordCheck") << "passwordCheck" << "line" << true;
    QTest::newRow("cvn typed hidden") << "cvn" << "line" << true;
    QTest::newRow("secret answer typed hidden") << "securityA" << "line" << true;
    QTest::newRow("reminder visible") << "securityQ" << "line" << false;
    QTest::newRow("salutation") << "salutation" << "combo" << false;
    QTest::newRow("country") << "country" << "combo" << false;
    QTest::newRow("cardtype") << "cardtype" << "combo" << false;
    QTest::newRow("validuntil") << "validuntil" << "validuntil" << false;
    QTest::newRow("birthday") << "birthday" << "birthday" << false;
}

void TestCustomer::editorsByKey()
{
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(bool, passwordEcho);
    Form form({key});
    // Looked up as a plain widget because the class of the editor depends on the key; the casts
    // below then check the class.
    QWidget* editor = form.widget->findChild<QWidget*>(key + QStringLiteral("Edit"));
    QVERIFY(editor);
    if (kind == QLatin1String("line")) {
        KpLineEdit* edit = qobject_cast<KpLineEdit*>(editor);
        QVERIFY(edit);
        QCOMPARE(edit->echoMode() == QLineEdit::Password, passwordEcho);
    } else if (kind == QLatin1String("combo")) {
        QComboBox* box = qobject_cast<QComboBox*>(editor);
        QVERIFY(box);
        // Four titles are offered in English. The country expected at index 1 comes from the list
        // installed in initTestCase(), so another fixture needs another value here.
        if (key == QLatin1String("salutation"))
            QCOMPARE(box->count(), 4);
        else if (key == QLatin1String("country"))
            QCOMPARE(box->itemText(1), QStringLiteral("Schweiz"));
        else
            QCOMPARE(box->itemText(0), QStringLiteral("American Express"));
    } else if (kind == QLatin1String("validuntil")) {
        QVERIFY(qobject_cast<KpValidUntilEdit*>(editor));
    } else {
        QVERIFY(qobject_cast<KpBirthdayEdit*>(editor));
    }
}

void TestCustomer::formRowLayout()
{
    setMustfields({QStringLiteral("zip")});
    QWidget widget;
    QGridLayout* layout = new QGridLayout(&widget);
    // Row 2 and column 1 are the place of the label; the editor goes one column further, to column
    // 2, and covers two columns here.
    QWidget* zip = KpCustomer::createInputLine(&widget, QStringLiteral("zip"), nullptr, layout, 2,
                                               1, true, true, QStringLiteral("tip"), QString());
    // The last argument switches the label off. The editor does not move up into the free place:
    // it stays in column 2 and covers one column.
    QWidget* city = KpCustomer::createInputLine(&widget, QStringLiteral("city"), nullptr, layout,
                                                3, 1, false, false, QString(), QString(), false);
    // Makes one label for several keys: their names are joined by a comma, and a single star at
    // the end marks the whole group.
    KpCustomer::createInputLineText(&widget, {QStringLiteral("zip"), QStringLiteral("city")},
                                    nullptr, layout, 4, 0, true, true, QString(), QString());

    QLabel* label = qobject_cast<QLabel*>(layout->itemAtPosition(2, 1)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("ZIP code: *"));
    QCOMPARE(zip->toolTip(), QStringLiteral("tip"));
    int row, column, rowSpan, columnSpan;
    // Fills all four numbers at once. The row span is fetched because the call demands it, but it
    // is not compared.
    layout->getItemPosition(layout->indexOf(zip), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({2, 2, 2}));
    layout->getItemPosition(layout->indexOf(city), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({3, 2, 1}));
    QVERIFY(!layout->itemAtPosition(3, 1)); // no label asked for
    QLabel* joint = qobject_cast<QLabel*>(layout->itemAtPosition(4, 0)->widget());
    QVERIFY(joint);
    QCOMPARE(joint->text(), QStringLiteral("ZIP code, City: *"));
    // The mandatory field is still empty but keeps its white background: making a form does not
    // judge it.
    QCOMPARE(zip->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

void TestCustomer::validators_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    const QString fiveDigits = QStringLiteral("\\d{5}");
    QTest::newRow("optional may stay empty") << "zip" << false << fiveDigits << "" << true;
    QTest::newRow("mandatory may not") << "zip" << true << fiveDigits << "" << false;
    QTest::newRow("pattern met") << "zip" << true << fiveDigits << "12345" << true;
    // Four of five digits could still grow into a match, which a Qt validator reports as
    // intermediate. The check of the form must count that as a failure.
    QTest::newRow("intermediate fails") << "zip" << false << fiveDigits << "1234" << false;
    QTest::newRow("whole text must match") << "zip" << false << fiveDigits << "123456" << false;
    QTest::newRow("no pattern, optional") << "city" << false << "" << "" << true;
    // Account numbers follow a rule of their own, 3 to 20 digits. The pattern handed over would
    // refuse any digit, yet 123 passes in the next row, so it is not used.
    QTest::newRow("account 2 digits") << "account" << false << "x+" << "12" << false;
    QTest::newRow("account 3 digits, caller's pattern ignored") << "account" << false << "x+" << "123" << true;
    QTest::newRow("account 20 digits") << "account" << false << "" << QString(20, QLatin1Char('9')) << true;
    QTest::newRow("account 21 digits") << "account" << false << "" << QString(21, QLatin1Char('9')) << false;
    QTest::newRow("bank code letters") << "bankleitzahl" << false << "" << "12a45" << false;
    // The edges of the card number: 13 and 17 digits fail, 14 and 16 pass.
    QTest::newRow("card 13 digits") << "cardnumber" << false << "" << QString(13, QLatin1Char('4')) << false;
    QTest::newRow("card 14 digits") << "cardnumber" << false << "" << QString(14, QLatin1Char('4')) << true;
    QTest::newRow("card 16 digits") << "cardnumber" << false << "" << QString(16, QLatin1Char('4')) << true;
    QTest::newRow("card 17 digits") << "cardnumber" << false << "" << QString(17, QLatin1Char('4')) << false;
    // Has 14 digits and would be long enough; the blanks alone make it fail.
    QTest::newRow("card with blanks") << "cardnumber" << false << "" << "4444 4444 4444 44" << false;
}

void TestCustomer::validators()
{
    QFETCH(QString, key);
    QFETCH(bool, mandatory);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Must come before the form, which asks for the mandatory keys while it is built.
    setMustfields(mandatory ? QStringList(key) : QStringList());
    Form form({key}, pattern);
    // setText() is not held back by a validator as typing is, so short, long or wrong texts reach
    // the field and the check has to find them.
    form.edit(key)->setText(text);
    // The check also marks the editors, so isLegal() is read after it. The verdict on the form and
    // the mark on its only field must agree.
    QCOMPARE(KpCustomer::mustFieldsOnScreenAreFilled(form.widget), accepted);
    QCOMPARE(form.edit(key)->isLegal(), accepted);
}

void TestCustomer::mandatoryFields_data()
{
    QTest::addColumn<QStringList>("keys");    // editors on the form
    QTest::addColumn<QStringList>("values");  // key=value
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QStringList>("illegal"); // editors marked illegal afterwards

    const QStringList mail = {"email", "emailCheck", "zip"};
    QTest::newRow("empty zip") << mail << QStringList({"email=a@bc.de", "emailCheck=a@bc.de"})
                               << false << QStringList({"zip"});
    QTest::newRow("all filled") << mail
                                << QStringList({"email=a@bc.de", "emailCheck=a@bc.de", "zip=1"})
                                << true << QStringList();
    // One character after the at sign is too few. Only the address is marked, since the repetition
    // agrees with it.
    QTest::newRow("one character after the at sign")
        << mail << QStringList({"email=a@b", "emailCheck=a@b", "zip=1"}) << false
        << QStringList({"email"});
    // Here the address itself is fine, so the mark goes to the repetition alone.
    QTest::newRow("repetition differs")
        << mail << QStringList({"email=a@bc.de", "emailCheck=a@bc.com", "zip=1"}) << false
        << QStringList({"emailCheck"});
    // The text has no at sign and still passes: the form of an address is judged only where the
    // repetition is on the form too.
    QTest::newRow("no repetition on the form: any text")
        << QStringList({"email"}) << QStringList({"email=nobody"}) << true << QStringList();
    // Unlike the mail address, both password fields are marked when they differ.
    QTest::newRow("passwords differ")
        << QStringList({"password", "passwordCheck"})
        << QStringList({"password=abc", "passwordCheck=abd"}) << false
        << QStringList({"password", "passwordCheck"});
    QTest::newRow("passwords equal")
        << QStringList({"password", "passwordCheck"})
        << QStringList({"password=abc", "passwordCheck=abc"}) << true << QStringList();
    // None of the mandatory keys set by the test has an editor on this form, and a key without one
    // does not hold it back.
    QTest::newRow("keys without editor pass") << QStringList({"city"}) << QStringList({"city=x"})
                                              << true << QStringList();
}

void TestCustomer::mandatoryFields()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(bool, filled);
    QFETCH(QStringList, illegal);
    // passwordCheck is not in this list, yet a wrong repetition still fails: the comparison does
    // not depend on the field being mandatory.
    setMustfields({QStringLiteral("email"), QStringLiteral("emailCheck"), QStringLiteral("zip"),
                   QStringLiteral("password")});
    Form form(keys);
    for (const QString& pair : values) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        KpLineEdit* edit = form.edit(key);
        QVERIFY2(edit, qPrintable(key));
        edit->setText(pair.section(QLatin1Char('='), 1));
    }
    QCOMPARE(KpCustomer::mustFieldsOnScreenAreFilled(form.widget), filled);
    for (const QString& key : keys) {
        // A key whose editor is not a line editor is passed over.
        if (KpLineEdit* edit = form.edit(key))
            QCOMPARE(!edit->isLegal(), illegal.contains(key));
    }
    // Without a form there is nothing to hold back, so null counts as filled.
    QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(nullptr));
}

void TestCustomer::mandatoryChoiceMustHoldSomething()
{
    setMustfields({QStringLiteral("country")});
    {
        // A new country list already has an entry selected, so a mandatory country passes without
        // the customer touching it.
        Form form({QStringLiteral("country"), QStringLiteral("validuntil")});
        QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(form.widget));
    }
    // A list with nothing chosen holds the form back.
    {
        Form form({QStringLiteral("country")});
        QComboBox* country = form.widget->findChild<QComboBox*>(QStringLiteral("countryEdit"));
        QVERIFY(country && country->count() > 0);
        // Index -1 means no entry is selected, although the list has some to offer.
        country->setCurrentIndex(-1);
        QVERIFY(!KpCustomer::mustFieldsOnScreenAreFilled(form.widget));
    }
    // Without a country list (first start, before the master data) there is nothing to
    // choose: the mandatory country does not keep the form from passing.
    removeConfigFile(QStringLiteral("countrylist.xml"));
    // The list has to be forgotten after its file is gone; otherwise the next form would still be
    // filled from memory.
    KpCountryList::resetInstance();
    {
        Form form({QStringLiteral("country")});
        QCOMPARE(form.widget->findChild<QComboBox*>(QStringLiteral("countryEdit"))->count(), 0);
        QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(form.widget));
    }
    // An optional empty choice is fine.
    setMustfields(QStringList());
    {
        Form form({QStringLiteral("country")});
        QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(form.widget));
    }
    // Puts the country list back for the tests that follow, first the file and then the reset, so
    // that the next use reads it.
    installFixture(QStringLiteral("countrylist_nested.xml"), QStringLiteral("countrylist.xml"));
    KpCountryList::resetInstance();
}

void TestCustomer::birthdayEditor()
{
    // Describes the whole date, not one field: one or two digits, a dot, one or two digits, a dot
    // and four digits.
    const QString pattern = QStringLiteral("\\d{1,2}\\.\\d{1,2}\\.\\d{4}");
    Form form({QStringLiteral("birthday")}, pattern);
    KpBirthdayEdit* editor = form.widget->findChild<KpBirthdayEdit*>(QStringLiteral("birthdayEdit"));
    QVERIFY(editor);
    QCOMPARE(editor->description(), QStringLiteral("Birthday"));

    editor->setText(QStringLiteral("1.2.1970"));
    QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(form.widget));
    QVERIFY(editor->dayField()->isLegal());

    // A date missing a part is not acceptable to the whole date's pattern.
    editor->setText(QStringLiteral("01..1970"));
    // The month is missing, and the pattern wants at least one digit between the dots. The day
    // field is marked as well, although 01 alone would do, because the date is judged as a whole.
    QVERIFY(!KpCustomer::mustFieldsOnScreenAreFilled(form.widget));
    QVERIFY(!editor->dayField()->isLegal());

    // Each field checks its own part while typing.
    editor->yearField()->clear();
    // Sent as key presses and not with setText(), since only typing is filtered: the letter is
    // refused and the digits around it stay. The field is emptied first because it still holds the
    // year from above.
    QTest::keyClicks(editor->yearField(), QStringLiteral("19a70"));
    QCOMPARE(editor->yearField()->text(), QStringLiteral("1970"));
}

void TestCustomer::copyBetweenRecordAndForm()
{
    Form form({QStringLiteral("email"), QStringLiteral("emailCheck"), QStringLiteral("zip"),
               QStringLiteral("salutation"), QStringLiteral("country"), QStringLiteral("cardtype"),
               QStringLiteral("validuntil"), QStringLiteral("birthday")});
    // Taken from today's date so that the year lies ahead whenever the test runs.
    const int nextYear = QDate::currentDate().year() + 1;

    KpCustomer customer;
    customer.set(QStringLiteral("email"), QStringLiteral("a@bc.de"));
    // Must not reach the form: the repetition is filled from the address itself, so a customer
    // does not have to type it again.
    customer.set(QStringLiteral("emailCheck"), QStringLiteral("stale"));
    customer.set(QStringLiteral("zip"), QStringLiteral("12345"));
    customer.set(QStringLiteral("salutation"), QStringLiteral("Ms"));
    customer.set(QStringLiteral("country"), QStringLiteral("Schweiz"));
    customer.set(QStringLiteral("cardtype"), QStringLiteral("Visa"));
    customer.set(QStringLiteral("validuntil"), QStringLiteral("3/%1").arg(nextYear));
    customer.set(QStringLiteral("birthday"), QStringLiteral("1.2.1970"));
    customer.copyToScreen(form.widget);
    QCOMPARE(form.edit(QStringLiteral("emailCheck"))->text(), QStringLiteral("a@bc.de"));

    KpCustomer back;
    // A second, empty record reads the form, so each value compared below has really passed
    // through an editor.
    back.copyFromScreen(form.widget);
    // emailCheck is left out of the loop because the first record still holds its old text there;
    // it is compared on its own.
    for (const char* key : {"email", "zip", "salutation", "country", "cardtype", "validuntil",
                            "birthday"})
        QCOMPARE(back.get(QLatin1String(key)), customer.get(QLatin1String(key)));
    QCOMPARE(back.get(QStringLiteral("emailCheck")), QStringLiteral("a@bc.de"));
    QCOMPARE(back.get(QStringLiteral("city")), QString()); // no editor: left alone

    // A stored value the choice does not offer is kept as it is (added to the box), so that a
    // form passed unchanged never replaces it by another item.
    KpCustomer unknown;
    unknown.set(QStringLiteral("country"), QStringLiteral("Atlantis"));
    // Differs from the offered Ms in its first letter only. It must not be taken for that entry,
    // so the comparison has to respect case.
    unknown.set(QStringLiteral("salutation"), QStringLiteral("ms"));
    unknown.set(QStringLiteral("lastname"), QStringLiteral("Müller"));
    // The form was taken by a record just before, so nothing on it counts as typed and these
    // values may replace what it shows.
    unknown.copyToScreen(form.widget);
    QComboBox* country = form.widget->findChild<QComboBox*>(QStringLiteral("countryEdit"));
    QCOMPARE(country->currentText(), QStringLiteral("Atlantis"));
    QComboBox* salutation = form.widget->findChild<QComboBox*>(QStringLiteral("salutationEdit"));
    QCOMPARE(salutation->currentText(), QStringLiteral("ms"));
    KpCustomer kept;
    kept.copyFromScreen(form.widget);
    QCOMPARE(kept.get(QStringLiteral("country")), QStringLiteral("Atlantis"));
    QCOMPARE(kept.get(QStringLiteral("salutation")), QStringLiteral("ms"));

    // One-part texts change nothing; a part that is no number leaves its box.
    KpValidUntilEdit* validUntil = form.widget->findChild<KpValidUntilEdit*>(QStringLiteral("validuntilEdit"));
    QVERIFY(validUntil);
    validUntil->setText(QStringLiteral("13"));
    // Still the month and year of the first record: the second one had no such date, and its empty
    // value left the boxes alone.
    QCOMPARE(validUntil->text(), QStringLiteral("3/%1").arg(nextYear));
    validUntil->setText(QStringLiteral("x/%1").arg(nextYear + 1));
    // The month box keeps 3 because x is no number, while the year moves on by one. Each part is
    // handled for itself.
    QCOMPARE(validUntil->text(), QStringLiteral("3/%1").arg(nextYear + 1));

    // Both directions accept null and do nothing.
    customer.copyToScreen(nullptr);
    back.copyFromScreen(nullptr);
}

// A new customer's title list presets its own first entry in the program's language, also
// where a form of the other language was confirmed before with no address typed (the
// preferences); a title the customer chose, or one stored with a name, stays as it is.
void TestCustomer::titlePresetFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("storedTitle"); // the record before the first form; "-": none
    QTest::addColumn<QString>("storedName");  // its last name
    QTest::addColumn<int>("chosen");          // the title picked on the English form; -1: none
    QTest::addColumn<QString>("typedName");   // the last name typed there
    QTest::addColumn<QString>("kept");        // the title the record keeps
    QTest::addColumn<QString>("german");      // what the German form then shows

    // Nothing was picked and no name typed, so the preset Mr does not enter the record. That
    // leaves the German form free to preset its own first entry.
    QTest::newRow("English form confirmed empty") << "-" << "" << -1 << "" << "" << "Herr";
    // A value of -2 leaves out the English form altogether, so the stored title meets the German
    // form directly.
    QTest::newRow("preset stored by an earlier version") << "Mr" << "" << -2 << "" << "Mr" << "Herr";
    // The typed name turns the untouched preset into the customer's title: the record takes Mr,
    // and the German form shows its counterpart.
    QTest::newRow("title typed with a name") << "-" << "" << -1 << "Smith" << "Mr" << "Herr";
    // Index 3 of the English list is Mrs. Picking it is enough for the record to keep it, even
    // with no name.
    QTest::newRow("title chosen without a name") << "-" << "" << 3 << "" << "Mrs" << "Frau";
    QTest::newRow("stored with a name") << "Mr" << "Smith" << -2 << "" << "Mr" << "Herr";
}

void TestCustomer::titlePresetFollowsTheLanguage()
{
    QFETCH(QString, storedTitle);
    QFETCH(QString, storedName);
    QFETCH(int, chosen);
    QFETCH(QString, typedName);
    QFETCH(QString, kept);
    QFETCH(QString, german);
    const QStringList keys{QStringLiteral("salutation"), QStringLiteral("firstname"),
                           QStringLiteral("lastname")};
    // Runs on every way out, also when a failed comparison leaves the test early.
    const auto language = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });

    KpCustomer customer;
    // The dash leaves the record untouched; an empty text here would be a title that was set.
    if (storedTitle != QLatin1String("-")) {
        customer.set(QStringLiteral("salutation"), storedTitle);
        customer.set(QStringLiteral("lastname"), storedName);
    }
    if (chosen != -2) {
        // The English form, confirmed as the customer left it.
        KpTR::setSourceLanguage(QStringLiteral("en"));
        // Built after the language was set, because the list takes its entries from the language
        // at that moment. The form ends with this block, before the German one is made.
        Form english(keys);
        customer.copyToScreen(english.widget);
        auto* titles = english.widget->findChild<QComboBox*>(QStringLiteral("salutationEdit"));
        QVERIFY(titles);
        QCOMPARE(titles->currentText(), QStringLiteral("Mr"));
        // With -1 the list is not touched, which is how a customer confirms the preset.
        if (chosen >= 0)
            titles->setCurrentIndex(chosen);
        english.edit(QStringLiteral("lastname"))->setText(typedName);
        customer.copyFromScreen(english.widget);
    }
    // Compared before the German form exists, so this is what the English form alone left in the
    // record.
    QCOMPARE(customer.get(QStringLiteral("salutation")), kept);

    KpTR::setSourceLanguage(QStringLiteral("de"));
    Form form(keys);
    customer.copyToScreen(form.widget);
    auto* titles = form.widget->findChild<QComboBox*>(QStringLiteral("salutationEdit"));
    QVERIFY(titles);
    QCOMPARE(titles->itemText(0), QStringLiteral("Herr"));
    QCOMPARE(titles->currentText(), german);
}

// A title stored in one language (an account registered under English texts) is shown in
// the words of the form's language; passed unchanged, the record keeps it as stored, and a
// title the customer picks is stored as picked.  Titles with no twin stay as they are.
void TestCustomer::titleShownInTheFormLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Mr in German") << "de" << "Mr" << "Herr";
    QTest::newRow("Mrs in German") << "de" << "Mrs" << "Frau";
    QTest::newRow("Miss in German") << "de" << "Miss" << "Frau";
    QTest::newRow("Ms in German") << "de" << "Ms" << "Frau";
    QTest::newRow("Herr in English") << "en" << "Herr" << "Mr";
    // Mrs, Miss and Ms all become Frau, but Frau turns back into Ms only. Translating there and
    // back could change a title, which is why the record has to keep the stored word.
    QTest::newRow("Frau in English") << "en" << "Frau" << "Ms";
    QTest::newRow("Dr. in English") << "en" << "Dr." << "Dr.";
    QTest::newRow("Herr in German") << "de" << "Herr" << "Herr";
    QTest::newRow("Mrs in English") << "en" << "Mrs" << "Mrs";
    QTest::newRow("unknown title in German") << "de" << "ms" << "ms";
}

void TestCustomer::titleShownInTheFormLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // Declared before the language changes, so English returns even when a comparison below fails.
    const auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
    KpTR::setSourceLanguage(language);
    const QStringList keys{QStringLiteral("salutation"), QStringLiteral("lastname")};
    KpCustomer customer;
    customer.set(QStringLiteral("salutation"), stored);
    customer.set(QStringLiteral("lastname"), QStringLiteral("Smith"));
    Form form(keys);
    customer.copyToScreen(form.widget);
    auto* titles = form.widget->findChild<QComboBox*>(QStringLiteral("salutationEdit"));
    QVERIFY(titles);
    QCOMPARE(titles->currentText(), shown);
    // The static translation must give the same word as the list on the form.
    QCOMPARE(KpCustomer::titleInProgramLanguage(stored), shown);
    // The form shows Herr for a stored Mr, for example; reading it back must not put Herr into the
    // record.
    customer.copyFromScreen(form.widget);
    QCOMPARE(customer.get(QStringLiteral("salutation")), stored);
    // Another title picked is stored as picked.
    titles->setCurrentIndex(titles->currentIndex() == 1 ? 2 : 1);
    // The index set above is 1, or 2 if 1 was already selected, so the selection really changes in
    // each row.
    const QString picked = titles->currentText();
    customer.copyFromScreen(form.widget);
    QCOMPARE(customer.get(QStringLiteral("salutation")), picked);
}

// A form filled from the record again (after Back and Next, after a login) keeps what the
// customer typed on it since the record last filled or took it; the fields the customer left
// alone show the record's values.  Once the record took the form, its values fill the form.
void TestCustomer::formKeepsWhatTheCustomerTyped_data()
{
    // The three dates of the row below lie in this year and differ only in the month.
    const QString nextYear = QString::number(QDate::currentDate().year() + 1);
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("later");
    // The rows cover the four kinds of editor. Each has three different values, so what the form
    // shows tells whether it came from the first filling, the customer or the later record.
    QTest::newRow("line") << "zip" << "12345" << "54321" << "99999";
    QTest::newRow("choice") << "salutation" << "Mr" << "Ms" << "Mrs";
    QTest::newRow("valid until") << "validuntil" << "3/" + nextYear << "5/" + nextYear << "7/" + nextYear;
    QTest::newRow("birthday") << "birthday" << "1.2.1970" << "3.4.1980" << "5.6.1990";
}

void TestCustomer::formKeepsWhatTheCustomerTyped()
{
    QFETCH(QString, key);
    QFETCH(QString, first);
    QFETCH(QString, typed);
    QFETCH(QString, later);
    // The city is never typed on and serves as the counterpart: it has to follow the record while
    // the other field does not.
    Form form({key, QStringLiteral("city")});
    QWidget* editor = form.widget->findChild<QWidget*>(key + QStringLiteral("Edit"));
    QVERIFY(editor);
    // What the form shows, read without a record (a record reading the form takes it).
    auto shown = [&]() {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            text = box->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        else if (auto* validUntil = qobject_cast<KpValidUntilEdit*>(editor))
            text = validUntil->text();
        else
            text = qobject_cast<KpBirthdayEdit*>(editor)->text();
        // Returns both fields together, so one comparison shows that the typed one stayed and the
        // other one moved.
        return QStringList{ text, form.edit(QStringLiteral("city"))->text() };
    };
    // Changes the editor without any record taking part, which is what makes the form count it as
    // typed. In a list the text has to be among the entries, since findText() gives -1 otherwise
    // and nothing would be selected.
    auto type = [&](const QString& text) {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
        else if (auto* validUntil = qobject_cast<KpValidUntilEdit*>(editor))
            validUntil->setText(text);
        else
            qobject_cast<KpBirthdayEdit*>(editor)->setText(text);
    };

    KpCustomer customer;
    customer.set(key, first);
    customer.set(QStringLiteral("city"), QStringLiteral("Ulm"));
    customer.copyToScreen(form.widget);
    QCOMPARE(shown(), (QStringList{ first, QStringLiteral("Ulm") }));
    // Values put in by copyToScreen() do not count as typed.
    QVERIFY(KpCustomer::keysTypedOn(form.widget).isEmpty());

    type(typed);
    // The record now disagrees with the form in both fields. In the first row zip is 99999 against
    // the typed 54321, and the city is Bonn against Ulm.
    customer.set(key, later);
    customer.set(QStringLiteral("city"), QStringLiteral("Bonn"));
    customer.copyToScreen(form.widget);
    // Only the typed field resists: 54321 stays, while Ulm gives way to Bonn.
    QCOMPARE(shown(), (QStringList{ typed, QStringLiteral("Bonn") }));
    QCOMPARE(KpCustomer::keysTypedOn(form.widget), QStringList{ key });

    // Taking the form moves the typed value into the record and ends its protection.
    customer.copyFromScreen(form.widget);
    QCOMPARE(customer.get(key), typed);
    QVERIFY(KpCustomer::keysTypedOn(form.widget).isEmpty());
    customer.set(key, later);
    // The same filling as before now succeeds, because nothing was typed since the record took the
    // form.
    customer.copyToScreen(form.widget);
    QCOMPARE(shown(), (QStringList{ later, QStringLiteral("Bonn") }));
}

void TestCustomer::checkerSeesEveryChange()
{
    // Declared before the form so that it outlives it, and texts the form may still report find
    // their receiver.
    Checker checker;
    Form form({QStringLiteral("zip"), QStringLiteral("city")}, QString(), &checker);
    QTest::keyClicks(form.edit(QStringLiteral("zip")), QStringLiteral("12"));
    form.edit(QStringLiteral("city"))->setText(QStringLiteral("Ulm"));
    // Two key presses give two reports, each with the whole text so far, while setText() gives
    // one. Both ways of changing a field are seen.
    QCOMPARE(checker.texts, QStringList({"1", "12", "Ulm"}));
}

void TestCustomer::dateItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("short German form") << "03.04.09" << QDate(2009, 4, 3);
    QTest::newRow("ISO form") << "2009-04-03" << QDate(2009, 4, 3);
    // Two-digit years always mean 20yy, even 99.
    QTest::newRow("year 99 is 2099") << "31.12.99" << QDate(2099, 12, 31);
    // The century has to be settled before the date is checked: 1900 had no 29 February, so
    // reading 00 as 1900 first would lose this date.
    QTest::newRow("leap day of 2000") << "29.02.00" << QDate(2000, 2, 29);
    QTest::newRow("leap day of 2024") << "29.02.24" << QDate(2024, 2, 29);
    // A text that is no date gives an invalid date.
    QTest::newRow("not a date") << "soon" << QDate();
}

void TestCustomer::dateItem()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    KpDateItem item(text);
    QCOMPARE(item.date(), date);
    // The cell shows the date in the program's own format and not the text it was made from; this
    // also holds for the invalid one.
    QCOMPARE(item.data(Qt::DisplayRole).toString(), KpConfig::formatDate(date));

    // Sorting must go by date. As texts, 03.04.09 would come before 1999-12-31, though it is the
    // later day.
    KpDateItem earlier(QStringLiteral("1999-12-31"));
    // No order is expected of an invalid date. For valid ones both directions are tried, so a
    // comparison that always says yes would fail.
    if (date.isValid()) {
        QVERIFY(earlier < item);
        QVERIFY(!(item < earlier));
    }
}

// Makes the application object that widgets need and runs the tests. The include below brings in
// the moc output, required because classes with Q_OBJECT are declared in this source file.
QTEST_MAIN(TestCustomer)
#include "tst_customer.moc"
