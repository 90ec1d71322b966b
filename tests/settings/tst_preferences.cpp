// The preferences dialog: every field shows its stored value and OK writes what it shows;
// Cancel writes nothing; a system proxy stays unless the choice changes; the connection test
// leaves the stored and installed proxy as they were; the billing-address layout; the data
// folder change.

#include <QtTest>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>

#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpPreferencesScreen.h"
#include "KpTR.h"
#include "KpSettingsTestSupport.h"
#include "KpTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace {

// Two image products, so the default-product choice has two entries to move between: the tests
// store "10x15" and pick "9x13". An input value that is not one of these descriptions would not be
// found in the combo box.
const char* const catalogue = R"(<content lastchange="2024-05-02">
 <product><productID>101</productID><type>image</type><isPurchasable>1</isPurchasable><sort>10</sort>
  <description>9x13</description><heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>30</amount><genuineAmount>25</genuineAmount></price></prices>
  <vatpercent>1900</vatpercent><categoryID>1</categoryID><weight>33</weight></product>
 <product><productID>102</productID><type>image</type><isPurchasable>1</isPurchasable><sort>20</sort>
  <description>10x15</description><heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>50</amount><genuineAmount>45</genuineAmount></price></prices>
  <vatpercent>1900</vatpercent><categoryID>1</categoryID><weight>100</weight></product>
</content>
)";

// Ends with the closing applicationConfig tag because config() replaces that tag with this whole
// text. Tests depend on the numbers here: the two ratio captions, the field width of 300 and the
// element widths of 50 and 100.
const char* const extraConfig = R"(
  <aspectratios>
    <aspectratio algorithm="standard" constrained="1" x="3" y="2" name="r32" caption="3:2"/>
    <aspectratio algorithm="standard" constrained="1" x="4" y="3" name="r43" caption="4:3"/>
  </aspectratios>
  <preferencesaddress widthcontrol="pixelpercent" fieldwidth="300">
    <row><element field="firstname" width="50" mandatory="yes"/><element field="lastname" width="50"/></row>
    <row><element field="street" width="100"/></row>
  </preferencesaddress>
</applicationConfig>)";

// Splices extraConfig in at the end of the fixture configuration. Without the closing tag in the
// fixture nothing would be replaced, and the aspect ratios and the address layout would be absent.
QString config()
{
    return KpTestInstallation::fixtureConfig().replace(QStringLiteral("</applicationConfig>"),
                                                       QString::fromUtf8(extraConfig));
}

// Reads through a QSettings object of its own instead of the getters of KpConfig, so a value that
// was set there but not written does not pass. A key that is absent gives an invalid QVariant,
// which the callers see as an empty string.
QVariant stored(const QString& key)
{
    QSettings store(KpConfig::settingsFileName(), QSettings::IniFormat);
    return store.value(key);
}

// Sets the input of the dialog named so to the value (text, number or check state).
void setInput(QWidget* dialog, const QString& name, const QString& value)
{
    // The lookup goes by object name through the whole widget tree. A failed check leaves this
    // helper, not the calling test, which continues after the failure is recorded.
    QObject* input = dialog->findChild<QObject*>(name);
    QVERIFY2(input, qPrintable(name));
    // The value is converted by the kind of widget. QAbstractButton covers check boxes and radio
    // buttons, where "true" checks and any other text unchecks. A combo box text that is not in
    // the list gives index -1, which clears the selection.
    if (auto* spin = qobject_cast<QSpinBox*>(input))
        spin->setValue(value.toInt());
    else if (auto* check = qobject_cast<QAbstractButton*>(input))
        check->setChecked(value == QLatin1String("true"));
    else if (auto* combo = qobject_cast<QComboBox*>(input))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto* line = qobject_cast<QLineEdit*>(input))
        line->setText(value);
}

// The counterpart of setInput(): turns the state of a widget into text so that one comparison
// serves numbers, check states and plain text.
QString shown(QWidget* dialog, const QString& name)
{
    QObject* input = dialog->findChild<QObject*>(name);
    if (auto* spin = qobject_cast<QSpinBox*>(input))
        return QString::number(spin->value());
    if (auto* check = qobject_cast<QAbstractButton*>(input))
        return check->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto* combo = qobject_cast<QComboBox*>(input))
        return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(input))
        return line->text();
    if (auto* label = qobject_cast<QLabel*>(input))
        return label->text();
    // Also reached when the lookup found nothing, because qobject_cast on a null pointer gives
    // null. The name in the text then shows up in the failed comparison.
    return QStringLiteral("<missing %1>").arg(name);
}

// Answers the connection test with a set result and records what the proxy was meanwhile.
class TestedPreferences : public KpPreferencesScreen
{
public:
    using KpPreferencesScreen::KpPreferencesScreen;
    // The result pingServer() reports; set it before testNetwork() is called.
    bool answer = true;
    QString proxyDuringTest;
    // What the folder question answers. Empty stands for a question closed without a choice.
    QString folder;

protected:
    // Takes the place of the real request, so no network is needed. It runs in the middle of
    // testNetwork(), the one moment when the typed proxy should be installed, and keeps that proxy
    // as "host:port", or "none" without a proxy.
    bool pingServer() override
    {
        const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
        proxyDuringTest = proxy.type() == QNetworkProxy::NoProxy
                              ? QStringLiteral("none")
                              : QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
        return answer;
    }
    QString askForFolder() override { return folder; }
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, so a row starts with a new
// installation, new settings and a new factory, whatever the row before it wrote.
class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsShownAndWritten_data();
    void fieldsShownAndWritten();
    void cancelWritesNothing();
    void proxyChoice_data();
    void proxyChoice();
    void connectionTestRestoresProxy_data();
    void connectionTestRestoresProxy();
    void billingAddressLayout();
    void tabCaptionsWhole_data();
    void tabCaptionsWhole();
    void dataFolderChange_data();
    void dataFolderChange();

private:
    // Held by pointer so that init() can build it and cleanup() can destroy it per row.
    std::unique_ptr<KpTestInstallation> installation;
    // One "text|informative text" entry per message box answered by the policy from init().
    // dataFolderChange() installs its own policy and collects its texts elsewhere.
    QStringList boxes;
};

// The order matters: the installation redirects the home folder and the configuration before the
// settings object is requested, and the catalogue and the factory come after both.
void TestPreferences::init()
{
    installation.reset(new KpTestInstallation(config()));
    KpConfig::instance();
    KpTestSupport::readCatalogue(QString::fromUtf8(catalogue));
    KpOfflineClientFactory::setFactory(qApp);
    boxes.clear();
    // A message box would otherwise wait for a user. The policy records the box and presses OK; it
    // captures this, so cleanup() takes it away again.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) {
        boxes << box->text() + QLatin1Char('|') + box->informativeText();
        return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
    });
}

void TestPreferences::cleanup()
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    // The factory is a global pointer, so it is set to null after the delete and nothing can
    // follow it to a destroyed object.
    if (myFactory) {
        delete myFactory;
        myFactory = nullptr;
    }
    // The application proxy belongs to the process, not to the installation. Left in place, a
    // proxy installed by one test would still apply in the next.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    installation.reset();
}

// Each row names the widget, its key in the settings store, the value entered and the text
// expected in the store. An empty key means that the value is checked in a second dialog instead.
void TestPreferences::fieldsShownAndWritten_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("written");

    QTest::newRow("slide show") << "diashowInterval" << "/DiashowInterval" << "12" << "12";
    QTest::newRow("price list at start") << "updateProductlistAtStart" << "/UpdateProductlistAtStart" << "true" << "true";
    QTest::newRow("default product") << "preferedFormat" << "/PreferedFormat" << "9x13" << "9x13";
    QTest::newRow("aspect ratio") << "preferedAspectRatio" << "/PreferedAspectRatio" << "4:3" << "4:3";
    QTest::newRow("line removal") << "warnSimpleOrderLineDelete" << "/WarnSimpleOrderLineDelete" << "false" << "false";
    QTest::newRow("double picture") << "warnSimpleOrderDoubleImage" << "/WarnSimpleOrderDoubleImage" << "false" << "false";
    // The two radio buttons share one key, and the stored text is not the check state: checking
    // MyProxy writes "my", checking NoProxy writes "no".
    QTest::newRow("manual proxy") << "MyProxy" << "/HttpProxyChoice" << "true" << "my";
    QTest::newRow("no proxy") << "NoProxy" << "/HttpProxyChoice" << "true" << "no";
    QTest::newRow("proxy host") << "proxyHost" << "/HttpProxy" << "cache.lab" << "cache.lab";
    QTest::newRow("proxy port") << "proxyPort" << "/HttpProxyPort" << "3128" << "3128";
    QTest::newRow("proxy login") << "proxyLogin" << "/HttpProxyUserID" << "anna" << "anna";
    QTest::newRow("proxy password") << "proxyPassword" << "/HttpProxyPasswd" << "s3cret" << "s3cret";
    QTest::newRow("billing first name") << "firstnameEdit" << "" << "Anna" << "Anna";
}

// Checks one field per row in both directions. For "diashowInterval" the dialog must first show
// the stored 7; then 12 is entered, and after save() the store must hold "12".
void TestPreferences::fieldsShownAndWritten()
{
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(QString, edited);
    QFETCH(QString, written);

    KpConfig* settings = KpConfig::instance();
    // These values are set before the dialog is built, since the comparison below is about what a
    // new dialog shows. Most differ from the edited value of their row, so a dialog that wrote
    // nothing would fail there.
    settings->setDiashowInterval(QStringLiteral("7"));
    settings->setPreferedFormat(QStringLiteral("10x15"));
    settings->setPreferedAspectRatio(QStringLiteral("3:2"));
    settings->setHttpProxyChoice(QStringLiteral("my"));
    settings->setHttpProxy(QStringLiteral("proxy.lab"));
    settings->setHttpProxyPort(QStringLiteral("8080"));
    settings->setProxyUserID(QStringLiteral("user"));
    settings->setProxyPasswd(QStringLiteral("pw"));

    KpPreferencesScreen dialog(nullptr, "PreferencesScreen");
    // Inputs without a setter call above, such as the two warnings, are expected with the value
    // that fresh settings give them. A new data row needs an entry here, as value() returns an
    // empty string for an unknown name.
    const QMap<QString, QString> expected{ { "diashowInterval", "7" },
                                           { "updateProductlistAtStart", "false" },
                                           { "preferedFormat", "10x15" },
                                           { "preferedAspectRatio", "3:2" },
                                           { "warnSimpleOrderLineDelete", "true" },
                                           { "warnSimpleOrderDoubleImage", "true" },
                                           { "MyProxy", "true" },
                                           { "NoProxy", "false" },
                                           { "proxyHost", "proxy.lab" },
                                           { "proxyPort", "8080" },
                                           { "proxyLogin", "user" },
                                           { "proxyPassword", "pw" },
                                           { "firstnameEdit", "" } };
    QCOMPARE(shown(&dialog, input), expected.value(input));
    QCOMPARE(shown(&dialog, QStringLiteral("rootDirectory")), settings->rootDirectory());

    setInput(&dialog, input, edited);
    // Called directly instead of through the OK button; the result code shows that saving also
    // accepts the dialog.
    dialog.save();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    if (key.isEmpty()) {
        // A second dialog has to load the value anew, so text left in the widgets of the first one
        // cannot satisfy the check.
        KpPreferencesScreen again(nullptr, "PreferencesScreen");
        QCOMPARE(shown(&again, input), written);
    } else {
        QCOMPARE(stored(key).toString(), written);
    }
}

void TestPreferences::tabCaptionsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("de") << "de";
}

// At the dialog's own size every tab shows its whole caption, in English and German.
void TestPreferences::tabCaptionsWhole()
{
    QFETCH(QString, language);
    // The language is needed just while the constructor sets the captions. It goes back to English
    // at once, so a failed check further down cannot leave German behind.
    KpTR::setSourceLanguage(language);
    KpPreferencesScreen dialog(nullptr, "PreferencesScreen");
    KpTR::setSourceLanguage(QStringLiteral("en"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* tabs = dialog.findChild<QTabWidget*>();
    QVERIFY(tabs);
    QTabBar* bar = tabs->tabBar();
    QCOMPARE(bar->count(), 5);
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        // A right edge beyond the bar would mean that the tab is cut off or scrolled away. The
        // check is repeated for a while because the layout may still settle after the window is
        // exposed.
        QTRY_VERIFY2(bar->tabRect(i).right() <= bar->width(), qPrintable(bar->tabText(i)));
        // A tab narrower than its text would show a shortened caption.
        QVERIFY2(bar->tabRect(i).width() >= metrics.horizontalAdvance(bar->tabText(i)), qPrintable(bar->tabText(i)));
    }
}

// Changes text fields, a check box and a combo box, then rejects the dialog. Both the bytes of the
// settings file and the values in memory must stay as they were.
void TestPreferences::cancelWritesNothing()
{
    // Saving first puts the current settings into the file, so the later comparison is made
    // against a complete file.
    KpConfig::instance()->saveSettings();
    const QByteArray before = KpTestSupport::readFile(KpConfig::settingsFileName());
    {
        // The inner block destroys the dialog before the file is read again, so a write during its
        // destruction would be noticed as well.
        KpPreferencesScreen dialog(nullptr, "PreferencesScreen");
        for (const QString& name : { "proxyHost", "proxyPassword", "firstnameEdit" })
            setInput(&dialog, name, QStringLiteral("changed"));
        setInput(&dialog, QStringLiteral("warnSimpleOrderLineDelete"), QStringLiteral("false"));
        setInput(&dialog, QStringLiteral("preferedFormat"), QStringLiteral("9x13"));
        dialog.reject();
    }
    QCOMPARE(KpTestSupport::readFile(KpConfig::settingsFileName()), before);
    QCOMPARE(KpConfig::instance()->httpProxy(), QString());
    QVERIFY(KpConfig::instance()->warnSimpleOrderLineDelete());
}

void TestPreferences::proxyChoice_data()
{
    QTest::addColumn<QString>("storedChoice");
    QTest::addColumn<QString>("storedHost");
    QTest::addColumn<QString>("checked");    // button checked when shown
    QTest::addColumn<bool>("fieldsEnabled");
    QTest::addColumn<QString>("shownPort");
    QTest::addColumn<QString>("press");      // button pressed before OK ("" none)
    QTest::addColumn<QString>("written");

    // A stored "sys" has no button of its own and appears as MyProxy. Saving without a press must
    // keep "sys" instead of turning it into "my"; pressing NoProxy in the next row does change it
    // to "no".
    QTest::newRow("system proxy kept") << "sys" << "proxy.lab" << "MyProxy" << true << "8080" << "" << "sys";
    QTest::newRow("system proxy turned off") << "sys" << "proxy.lab" << "MyProxy" << true << "8080" << "NoProxy" << "no";
    QTest::newRow("no proxy") << "no" << "proxy.lab" << "NoProxy" << false << "8080" << "" << "no";
    // The test stores port 8080 in each row. With an empty host the port field stays empty too,
    // and saving then writes the empty port.
    QTest::newRow("no host, no port") << "my" << "" << "MyProxy" << true << "" << "" << "my";
}

void TestPreferences::proxyChoice()
{
    QFETCH(QString, storedChoice);
    QFETCH(QString, storedHost);
    QFETCH(QString, checked);
    QFETCH(bool, fieldsEnabled);
    QFETCH(QString, shownPort);
    QFETCH(QString, press);
    QFETCH(QString, written);

    KpConfig* settings = KpConfig::instance();
    settings->setHttpProxyChoice(storedChoice);
    settings->setHttpProxy(storedHost);
    settings->setHttpProxyPort(QStringLiteral("8080"));
    KpPreferencesScreen dialog(nullptr, "PreferencesScreen");
    QVERIFY(dialog.findChild<QRadioButton*>(checked)->isChecked());
    // The dialog is never shown, so the enabled state is asked relative to it. This also counts a
    // disabled container between the field and the dialog.
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("proxyHost"))->isEnabledTo(&dialog), fieldsEnabled);
    QCOMPARE(shown(&dialog, QStringLiteral("proxyPort")), shownPort);
    if (!press.isEmpty())
        dialog.findChild<QRadioButton*>(press)->setChecked(true);
    dialog.save();
    QCOMPARE(stored(QStringLiteral("/HttpProxyChoice")).toString(), written);
    // The port is written as it was shown, which for the row without a host replaces the stored
    // 8080 with an empty text.
    QCOMPARE(stored(QStringLiteral("/HttpProxyPort")).toString(), shownPort);
}

void TestPreferences::connectionTestRestoresProxy_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");

    QTest::newRow("server answers") << true << "Network access check.|Network access ok.";
    QTest::newRow("no answer") << false << "Network access check.|Network access failed.";
}

// Starts without a proxy, types one and runs the test. The ping must see the typed proxy, while
// afterwards the settings and the application proxy must be back at the start, whether the server
// answered or not.
void TestPreferences::connectionTestRestoresProxy()
{
    QFETCH(bool, answer);
    QFETCH(QString, message);

    KpConfig* settings = KpConfig::instance();
    settings->setHttpProxyChoice(QStringLiteral("no"));
    // Makes the installed proxy agree with the stored choice, so there is a defined state to
    // return to.
    settings->installProxy();
    TestedPreferences dialog(nullptr, "PreferencesScreen");
    dialog.answer = answer;
    setInput(&dialog, QStringLiteral("MyProxy"), QStringLiteral("true"));
    setInput(&dialog, QStringLiteral("proxyHost"), QStringLiteral("try.lab"));
    setInput(&dialog, QStringLiteral("proxyPort"), QStringLiteral("3128"));
    dialog.testNetwork();

    QCOMPARE(dialog.proxyDuringTest, QStringLiteral("try.lab:3128"));
    // Comparing the whole list also proves that exactly one message box appeared.
    QCOMPARE(boxes, QStringList{ message });
    QCOMPARE(settings->httpProxyChoice(), QStringLiteral("no"));
    QCOMPARE(settings->httpProxy(), QString());
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    // The page keeps what was typed; Cancel drops it.
    QCOMPARE(shown(&dialog, QStringLiteral("proxyHost")), QStringLiteral("try.lab"));
    dialog.reject();
    QCOMPARE(settings->httpProxy(), QString());
}

void TestPreferences::billingAddressLayout()
{
    KpPreferencesScreen dialog(nullptr, "PreferencesScreen");
    QWidget* page = dialog.findChild<QWidget*>(QStringLiteral("userInfoChoice"));
    QVERIFY(page);
    // "pixelpercent" with a field width of 300: a field of width 50 is at most 150 pixels.
    QCOMPARE(page->findChild<QWidget*>(QStringLiteral("firstnameEdit"))->maximumWidth(), 150);
    // Width 100 in the configuration stands for the full 300 pixels.
    QCOMPARE(page->findChild<QWidget*>(QStringLiteral("streetEdit"))->maximumWidth(), 300);
    // OK saves an empty mandatory field as it is.
    setInput(&dialog, QStringLiteral("streetEdit"), QStringLiteral("Main Street 1"));
    dialog.save();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    KpPreferencesScreen again(nullptr, "PreferencesScreen");
    QCOMPARE(shown(&again, QStringLiteral("streetEdit")), QStringLiteral("Main Street 1"));
    QCOMPARE(shown(&again, QStringLiteral("firstnameEdit")), QString());
}

// This function runs once, before init() of the first row. The temporary folders of the rows do
// not exist yet, so the columns hold words such as "new" and "home" that the test turns into
// paths.
void TestPreferences::dataFolderChange_data()
{
    QTest::addColumn<QString>("folder");   // "current" for the data root itself
    QTest::addColumn<QString>("confirm");  // button text pressed on the last question
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("changed");

    // In this row and the next the expected list is empty: after the caution no further message
    // may appear.
    QTest::newRow("nothing chosen") << "" << "" << QStringList() << false;
    QTest::newRow("same folder") << "current" << "" << QStringList() << false;
    QTest::newRow("cancelled") << "new" << "Cancel"
                               << QStringList{ "Change data directory.|Did not change data directory." }
                               << false;
    QTest::newRow("changed") << "new" << "OK" << QStringList() << true;
    // Folders a start would not take are refused before anything is written or restarted.
    const QString refused = QStringLiteral(
        "Change data directory.|The folder '%1' cannot hold the program's data: the home folder, "
        "the top folder and the folders above the home folder are never used as data directory. "
        "Please choose or create a folder of its own, for example inside your home folder. The "
        "data directory was not changed.");
    // HOME stands for the home folder of the test's run.
    QTest::newRow("home folder") << "home" << "OK" << QStringList{refused.arg("HOME/")} << false;
    // The answer "OK" in this row and the one above is not used when the refusal comes before the
    // confirmation; it makes sure that a confirmation, if one did appear, would go through and
    // fail the test.
    QTest::newRow("top folder") << "top" << "OK" << QStringList{refused.arg("/")} << false;
}

// Plays the user through browse(). For "cancelled" the caution gets its default button, the
// confirmation gets Cancel, and the closing message is recorded and answered with OK.
void TestPreferences::dataFolderChange()
{
    QFETCH(QString, folder);
    QFETCH(QString, confirm);
    QFETCH(QStringList, messages);
    QFETCH(bool, changed);

    const QString current = KpConfig::instance()->rootDirectory();
    // The trailing slash belongs to the value, because the stored root is compared with this text
    // character by character.
    const QString fresh = installation->base() + QStringLiteral("/newroot/");
    int question = 0;
    QStringList texts;
    // Replaces the policy from init(). It refers to local variables, so it is meant for the call
    // of browse() below and is removed in cleanup().
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        ++question;
        if (question == 1) // the caution: change
            return static_cast<QAbstractButton*>(box->defaultButton());
        if (box->button(QMessageBox::Cancel)) // the confirmation
            return box->button(confirm == QLatin1String("OK") ? QMessageBox::Ok : QMessageBox::Cancel);
        texts << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(QMessageBox::Ok);
    });
    TestedPreferences dialog(nullptr, "PreferencesScreen");
    // A word without a case here, such as the empty one, ends as an empty path, the answer for
    // nothing chosen.
    dialog.folder = folder == QLatin1String("current") ? current
                  : folder == QLatin1String("new")     ? fresh
                  : folder == QLatin1String("home")    ? QDir::homePath()
                  : folder == QLatin1String("top")     ? QStringLiteral("/")
                                                       : QString();
    dialog.browse();
    // QDir::homePath() has no slash at its end while the message shows one, hence the slash in the
    // replacement. The home folder is known here because the installation of this row exists.
    messages.replaceInStrings(QStringLiteral("'HOME/'"), QStringLiteral("'%1/'").arg(QDir::homePath()));
    QCOMPARE(texts, messages);
    // Compares two truth values, so one line covers both outcomes: the new root must be stored in
    // the "changed" row and must not be in the others.
    QCOMPARE(stored(QStringLiteral("/DirectoryRoot")).toString() == fresh, changed);
    if (!changed)
        QCOMPARE(KpConfig::instance()->rootDirectory(), current);
    // A change of folder also closes the dialog as accepted; a refused or cancelled one must not.
    QCOMPARE(dialog.result() == QDialog::Accepted, changed);
}

// Supplies main() with an application object, which the widgets and the use of qApp need. The moc
// output is included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
