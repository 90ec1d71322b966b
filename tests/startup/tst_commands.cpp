// The controller's command interpreter, its outside links and the quit handshake.

#include "KpApplicationConfig.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpNewComplexProductParameter.h"
#include "KpTR.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtTest/QtTest>

// Records which controller operation each command reaches.
class RecordingController : public KpLumoraController
{
    Q_OBJECT
public:
    // One entry for each operation reached, in order. The tests join the entries with blanks and
    // compare the whole string, so a missing, additional or misplaced call fails the row.
    QStringList calls;
    // Answer of askEditorToEnd(); false plays an editor that refuses to close.
    bool editorAgrees = true;
    // Shared return value of the loading, adding and default product operations. The tests here
    // leave it at true, so the rows show the path after success.
    bool result = true;
    // Answer of cartNeedsSave(), used by the quit handshake.
    bool needsSave = false;
    // Answer of saveCartForQuit(); false stands for a save that was cancelled.
    bool saveSucceeds = true;

    bool askEditorToEnd() override { calls << "endEdit"; return editorAgrees; }
    bool loadContainer() override { calls << "loadContainer"; return result; }
    bool addComplexProduct(const QString& id) override
    {
        calls << QStringLiteral("addComplexProduct(%1)").arg(id);
        return result;
    }
    bool addComplexProductWithTheme(const QString& id,
                                    KpPLUGIN::KpNewComplexProductParameter& p) override
    {
        calls << QStringLiteral("addComplexProductWithTheme(%1,%2)").arg(id, p.themeName);
        return result;
    }
    // Records the factory name, the arguments joined with a bar, and the autofill flag as 0 or 1,
    // such as wizard:createFromProductID(4711|autofill,autofill=1). The bar keeps the borders
    // between arguments visible.
    KpWizardProductProperty* createPropertyWizard(const QString& factory, const QStringList& args,
                                                  bool autofill) override
    {
        calls << QStringLiteral("wizard:%1(%2,autofill=%3)")
                     .arg(factory, args.join(QLatin1Char('|')))
                     .arg(int(autofill));
        // No real wizard is needed: addComplexProductWizard() below ignores its parameter, and the
        // rows expect it to be called even after this null pointer.
        return nullptr;
    }
    bool addComplexProductWizard(KpWizardProductProperty*) override
    {
        calls << "addComplexProductWizard";
        return result;
    }
    bool addComplexProductDialog() override { calls << "addComplexProductDialog"; return result; }
    bool addSimpleProduct(const QString& id) override
    {
        calls << QStringLiteral("addSimpleProduct(%1)").arg(id);
        return result;
    }
    void changeCartProductLine(const QString& line) override
    {
        calls << QStringLiteral("changeProductLine(%1)").arg(line);
    }
    void changeToMainWindow() override { calls << "mainPage"; }
    void changeToPortal(const QString& name) override
    {
        calls << QStringLiteral("portal(%1)").arg(name);
    }
    bool setDefaultProduct(const QString& id) override
    {
        calls << QStringLiteral("setDefaultProduct(%1)").arg(id);
        return result;
    }
    // Loading and saving an order share this one operation; the flag decides which name is
    // recorded.
    void runOrderController(bool save) override { calls << (save ? "saveOrder" : "loadOrder"); }
    // The slot arrives as a name, so the rows check the exact text that is passed to the main
    // window.
    void invokeMainWindow(const char* slot) override
    {
        calls << QStringLiteral("mainWindow:%1").arg(QLatin1String(slot));
    }
    void checkLatestVersion() override { calls << "checkLatestVersion"; }
    void updateProductList() override { calls << "updateProductList"; }
    void startWizardNet() override { calls << "startWizardNet"; }
    void startWizardCD() override { calls << "startWizardCD"; }
    // Replaces the address check as well as the opening, so a link row shows only which address
    // the interpreter passes on. The check itself is tested through LinkController.
    bool openLink(const QString& address) override
    {
        calls << QStringLiteral("link(%1)").arg(address);
        return true;
    }
    void startHelp() override { calls << "help"; }
    // Only recorded, so the quit command doesn't start the handshake here; quitGracefully() is
    // called directly by its own test.
    void requestQuit() override { calls << "quit"; }

    // quit handshake
    bool cartNeedsSave() override { calls << "needsSave"; return needsSave; }
    bool saveCartForQuit() override { calls << "save"; return saveSucceeds; }
    void emptyCart() override { calls << "empty"; }
};

// Plain controller with the real link check; the desktop handler is replaced by a recorder.
class LinkController : public KpLumoraController
{
public:
    using KpLumoraController::openLink;
};

// Stands in for the desktop's handler. QDesktopServices calls the slot by its name, so it has to
// remain a slot called open that takes one QUrl.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Tests the interpreter in layers: parsing a single command, the operations a text leads to,
// refusals by name or by the editor, then the link check and the quit handshake. Controllers are
// made anew for each row, so recorded calls don't carry over.
class TestCommands : public QObject
{
    Q_OBJECT

private:
    // Belongs to the test object, so the configuration file's directory lasts through all rows.
    QTemporaryDir dir;

    // Wraps the body in a config element, writes it to default.xml and makes it the current
    // configuration. Each call overwrites the file of the call before.
    void useConfiguration(const QString& body)
    {
        const QString path = dir.filePath(QStringLiteral("default.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<config>%1</config>").arg(body).toUtf8());
        // Closing flushes the text to disk before the configuration is created from the path.
        file.close();
        KpApplicationConfig::setInstance(new KpApplicationConfig(path));
    }

private slots:
    // The quit test compares the box text with an English string, so the source language is fixed
    // before the first test.
    void initTestCase() { KpTR::setSourceLanguage(QStringLiteral("en")); }
    // QtTest runs this after each row, also after a failed one. The policy set in quitGracefully()
    // captures that function's locals by reference and must not outlive the row.
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    // Rows for a single command without a chain. Text that doesn't fit the pattern gives an empty
    // name, and the argument list then still holds one empty string.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("autofill");

        // A command without parentheses has one empty argument, not an empty list, so code that
        // reads the first argument finds one.
        QTest::newRow("plain") << "help" << "help" << QStringList{ "" } << false;
        QTest::newRow("one argument") << "addcomplexproduct(4711)" << "addcomplexproduct"
                                      << QStringList{ "4711" } << false;
        // The text is split at the commas and not trimmed, so the second argument is Winter with
        // its leading blank.
        QTest::newRow("two arguments, blank kept")
            << "addcomplexproductwiththeme(4711, Winter)" << "addcomplexproductwiththeme"
            << QStringList{ "4711", " Winter" } << false;
        // The word sets the flag but also stays in the argument list, so a wizard factory receives
        // it as the last argument.
        QTest::newRow("autofill") << "addcomplexproductwizard(4711,autofill)"
                                  << "addcomplexproductwizard" << QStringList{ "4711", "autofill" }
                                  << true;
        // The blank is part of the argument, so the comparison with autofill fails and the flag
        // stays false.
        QTest::newRow("blank before autofill")
            << "addcomplexproductwizard(4711, autofill)" << "addcomplexproductwizard"
            << QStringList{ "4711", " autofill" } << false;
        QTest::newRow("empty parts kept") << "link(a,,b)" << "link" << QStringList{ "a", "", "b" }
                                          << false;
        // Parentheses need something between them. The whole text is rejected, so even the name
        // help is lost.
        QTest::newRow("empty parentheses do not match") << "help()" << "" << QStringList{ "" }
                                                        << false;
        QTest::newRow("no match") << "open file.txt" << "" << QStringList{ "" } << false;
        QTest::newRow("empty") << "" << "" << QStringList{ "" } << false;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(bool, autofill);
        const KpLumoraController::Command c = KpLumoraController::parseCommand(text);
        QCOMPARE(c.name, name);
        QCOMPARE(c.arguments, arguments);
        QCOMPARE(c.autofill, autofill);
    }

    // The second column is the expected call sequence, joined with blanks. In the usual pattern
    // endEdit comes first, then the operation, and mainPage last; the rows that differ show where
    // the order matters.
    void commands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("calls");

        QTest::newRow("loadcontainer") << "loadcontainer" << "endEdit loadContainer mainPage";
        QTest::newRow("addcomplexproduct") << "addcomplexproduct(4711)"
                                           << "endEdit addComplexProduct(4711) mainPage";
        // The blank before Winter comes from the argument itself, not from the joining of the
        // calls.
        QTest::newRow("addcomplexproductwiththeme")
            << "addcomplexproductwiththeme(4711, Winter)"
            << "endEdit addComplexProductWithTheme(4711, Winter) mainPage";
        QTest::newRow("addcomplexproducteasy")
            << "addcomplexproducteasy(4711)"
            << "endEdit wizard:createEasyForID(4711,autofill=0) addComplexProductWizard mainPage";
        // Ends the editing and reaches no other recorded operation, not even the main page.
        QTest::newRow("addcomplexproductwiththemedialog") << "addcomplexproductwiththemedialog"
                                                          << "endEdit";
        // The wizard commands make two calls: one creates the property wizard through a named
        // factory, the next hands it on to add the product. Only the factory name and the
        // arguments differ between these rows.
        QTest::newRow("addcomplexproductwizard")
            << "addcomplexproductwizard(4711,autofill)"
            << "endEdit wizard:createFromProductID(4711|autofill,autofill=1) "
               "addComplexProductWizard mainPage";
        QTest::newRow("addcomplexproductwizardfromproductid")
            << "addcomplexproductwizardfromproductid(4711)"
            << "endEdit wizard:createFromProductID(4711,autofill=0) addComplexProductWizard "
               "mainPage";
        QTest::newRow("addcomplexproductwizardfromgenericname")
            << "addcomplexproductwizardfromgenericname(Fotobuch)"
            << "endEdit wizard:createFromGenericName(Fotobuch,autofill=0) "
               "addComplexProductWizard mainPage";
        QTest::newRow("addcomplexproductwizardfromproducttype")
            << "addcomplexproductwizardfromproducttype(book)"
            << "endEdit wizard:createFromProductType(book,autofill=0) addComplexProductWizard "
               "mainPage";
        QTest::newRow("addcomplexproductwizardfromplugin")
            << "addcomplexproductwizardfromplugin(kpfun,autofill)"
            << "endEdit wizard:createFromPlugin(kpfun|autofill,autofill=1) "
               "addComplexProductWizard mainPage";
        QTest::newRow("addcomplexproductwizardfrompluginwiththemecategory")
            << "addcomplexproductwizardfrompluginwiththemecategory(kpfun,Winter)"
            << "endEdit wizard:createFromPluginWithThemeCategory(kpfun|Winter,autofill=0) "
               "addComplexProductWizard mainPage";
        QTest::newRow("addcomplexproductwizardfromplugintype")
            << "addcomplexproductwizardfromplugintype(calendar)"
            << "endEdit wizard:createFromPluginType(calendar,autofill=0) "
               "addComplexProductWizard mainPage";
        // The number of arguments isn't fixed: 1,2,3 reaches the factory as three separate
        // entries, recorded as 1|2|3.
        QTest::newRow("addcomplexproductwizardfromproductlist")
            << "addcomplexproductwizardfromproductlist(1,2,3)"
            << "endEdit wizard:createFromProductList(1|2|3,autofill=0) addComplexProductWizard "
               "mainPage";
        QTest::newRow("addcomplexproductdialog") << "addcomplexproductdialog"
                                                 << "endEdit addComplexProductDialog mainPage";
        QTest::newRow("addsimpleproduct") << "addsimpleproduct(100)"
                                          << "endEdit addSimpleProduct(100) mainPage";
        // Here the main page comes before the operation, the reverse of the adding commands. The
        // order commands below follow the same sequence.
        QTest::newRow("changeproductline") << "changeproductline(Premium)"
                                           << "endEdit mainPage changeProductLine(Premium)";
        QTest::newRow("showcart") << "showcart" << "endEdit mainPage";
        // Neither ends the editing nor changes the page, so a product being edited isn't
        // disturbed.
        QTest::newRow("setdefaultproduct") << "setdefaultproduct(100)" << "setDefaultProduct(100)";
        QTest::newRow("loadorder") << "loadorder" << "endEdit mainPage loadOrder";
        QTest::newRow("saveorder") << "saveorder" << "endEdit mainPage saveOrder";
        // Goes straight to a main window slot without ending the editing, as do the price list,
        // the preferences and the information windows below.
        QTest::newRow("orderhistory") << "orderhistory" << "mainWindow:execHistoryOrdersDialog";
        // The portal is the page to show, so no mainPage call follows.
        QTest::newRow("portal") << "portal(start)" << "endEdit portal(start)";
        QTest::newRow("mainwindow") << "mainwindow" << "mainPage";
        QTest::newRow("pricelist") << "pricelist" << "mainWindow:showPrice";
        QTest::newRow("preferences") << "preferences" << "mainWindow:startPreferences";
        QTest::newRow("priceupdate") << "priceupdate" << "checkLatestVersion";
        // The main page is shown before the editor is asked, unlike in the other commands that end
        // the editing. The refusal rows further down depend on this order.
        QTest::newRow("orderinternet") << "orderinternet" << "mainPage endEdit startWizardNet";
        QTest::newRow("ordercd") << "ordercd" << "mainPage endEdit startWizardCD";
        QTest::newRow("link, cut at the first comma") << "link(https://example.org/a,b)"
                                                      << "link(https://example.org/a)";
        QTest::newRow("help") << "help" << "help";
        QTest::newRow("termsandconditions") << "termsandconditions" << "mainWindow:showAGB";
        // The one command name here with a capital letter. Names are matched with their case, so
        // qualityinfo would be a different name.
        QTest::newRow("qualityInfo") << "qualityInfo" << "mainWindow:showQualityInfoWindow";
        QTest::newRow("dealerlist") << "dealerlist" << "mainWindow:showDealerListWindow";
        QTest::newRow("contact") << "contact" << "mainWindow:showContactWindow";
        QTest::newRow("privacy") << "privacy" << "mainWindow:showPrivacyWindow";
        QTest::newRow("imprint") << "imprint" << "mainWindow:showImprintWindow";
        QTest::newRow("deliverycharge") << "deliverycharge" << "mainWindow:showDeliveryCharge";
        QTest::newRow("quit") << "quit" << "quit";
        // The semicolon separates commands, and each one finishes its calls before the next
        // starts.
        QTest::newRow("chain in order") << "addcomplexproduct(4711);help"
                                        << "endEdit addComplexProduct(4711) mainPage help";
    }

    void commands()
    {
        QFETCH(QString, text);
        QFETCH(QString, calls);
        RecordingController c;
        // Turns the interpreter's warning into a failure, so a mistyped command in a row is
        // reported by name and not just as a missing call.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unknown method")));
        c.genericFunction(text);
        QCOMPARE(c.calls.join(QLatin1Char(' ')), calls);
    }

    // Every command the interpreter knows has its row above.
    void everyCommandHasARow()
    {
        // Compared as sets, so order doesn't matter, but a name present on one side only fails.
        // The list is written out by hand next to commands_data(), so a new command needs an entry
        // in both places.
        const QStringList names = KpLumoraController::commandNames();
        const QSet<QString> known(names.cbegin(), names.cend());
        QSet<QString> tested;
        const QStringList rows = {
            "loadcontainer", "addcomplexproduct", "addcomplexproductwiththeme",
            "addcomplexproducteasy", "addcomplexproductwiththemedialog", "addcomplexproductwizard",
            "addcomplexproductwizardfromproductid", "addcomplexproductwizardfromgenericname",
            "addcomplexproductwizardfromproducttype", "addcomplexproductwizardfromplugin",
            "addcomplexproductwizardfrompluginwiththemecategory",
            "addcomplexproductwizardfromplugintype", "addcomplexproductwizardfromproductlist",
            "addcomplexproductdialog", "addsimpleproduct", "changeproductline", "showcart",
            "setdefaultproduct", "loadorder", "saveorder", "orderhistory", "portal", "mainwindow",
            "pricelist", "preferences", "priceupdate", "orderinternet", "ordercd", "link", "help",
            "termsandconditions", "qualityInfo", "dealerlist", "contact", "privacy", "imprint",
            "deliverycharge", "quit"
        };
        for (const QString& r : rows)
            tested.insert(r);
        QCOMPARE(known, tested);
    }

    // The second column is the name expected inside the quotes of the warning. The third shows
    // that the known commands of the same chain still run.
    void unknownCommandsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warnings");
        QTest::addColumn<QString>("calls");
        // The name is a real command apart from its case, which is enough to have it refused.
        QTest::newRow("capitals") << "ADDSIMPLEPRODUCT(4711)" << "ADDSIMPLEPRODUCT" << "";
        QTest::newRow("unknown name") << "formatdisk(c)" << "formatdisk" << "";
        // Splitting at the semicolon leaves an empty piece after it. That piece is treated as a
        // command with an empty name, so help runs and one warning follows.
        QTest::newRow("trailing semicolon") << "help;" << "" << "help";
        // An unknown name doesn't end the chain: mainwindow is still carried out after nonsense.
        QTest::newRow("unknown between known") << "help;nonsense;mainwindow" << "nonsense"
                                               << "help mainPage";
    }

    void unknownCommandsAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, warnings);
        QFETCH(QString, calls);
        RecordingController c;
        // Must be set before the call. QtTest also fails the row if the announced message doesn't
        // arrive, so this both silences the warning and requires it with its exact text.
        QTest::ignoreMessage(QtWarningMsg,
                             QStringLiteral("Unknown method '%1'").arg(warnings).toUtf8().constData());
        c.genericFunction(text);
        QCOMPARE(c.calls.join(QLatin1Char(' ')), calls);
    }

    // A product editor that keeps its changes stops every command that ends the editing.
    void editorRefusalStopsCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("calls");
        QTest::newRow("addcomplexproduct") << "addcomplexproduct(4711)" << "endEdit";
        QTest::newRow("wizard") << "addcomplexproductwizard(4711)" << "endEdit";
        // The main page has already been shown when the editor refuses, so mainPage stays in the
        // sequence; only the order wizard is held back.
        QTest::newRow("orderinternet") << "orderinternet" << "mainPage endEdit";
        QTest::newRow("ordercd") << "ordercd" << "mainPage endEdit";
        QTest::newRow("portal") << "portal(start)" << "endEdit";
        // After a refusal the page must not change either, or the user would be taken away from
        // the editor that is still open.
        QTest::newRow("showcart") << "showcart" << "endEdit";
        QTest::newRow("saveorder") << "saveorder" << "endEdit";
    }

    void editorRefusalStopsCommands()
    {
        QFETCH(QString, text);
        QFETCH(QString, calls);
        RecordingController c;
        // The only difference from commands(): the same texts now stop at endEdit.
        c.editorAgrees = false;
        c.genericFunction(text);
        QCOMPARE(c.calls.join(QLatin1Char(' ')), calls);
    }

    // The flag is set anew for each command. The first call turns it on through its second
    // argument, and help, which has none, turns it off again.
    void autofillKeepsTheLastCommand()
    {
        RecordingController c;
        c.genericFunction(QStringLiteral("addcomplexproducteasy(1,autofill)"));
        QVERIFY(c.autofill);
        c.genericFunction(QStringLiteral("help"));
        QVERIFY(!c.autofill);
    }

    // An address passes with the scheme http or https and a host, or with mailto. The last rows
    // contain characters a strict URL parser may reject but which still have to be accepted.
    void linksOpenOnlyWebAndMail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/prices?x=1" << true;
        QTest::newRow("http") << "http://127.0.0.1:18080/" << true;
        QTest::newRow("mailto") << "mailto:service@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("smb") << "smb://server/share" << false;
        QTest::newRow("custom scheme") << "myapp://run?cmd=rm" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme alone isn't enough: http:relative has no slashes and thus no host, so it is
        // refused.
        QTest::newRow("http without host") << "http:relative" << false;
        QTest::newRow("no scheme") << "/usr/bin/xterm" << false;
        // Ordinary addresses as labs write them: taken as a browser would take them.
        QTest::newRow("blank in the path") << "https://example.org/price list.pdf" << true;
        QTest::newRow("bar in the query") << "https://example.org/find?q=a|b" << true;
        QTest::newRow("braces in the query") << "http://example.org/x?f={}" << true;
        QTest::newRow("mailto with a blank subject") << "mailto:service@example.org?subject=My order" << true;
        // Tolerant parsing accepts the blank, but nothing stands between the second and third
        // slash, so the host is empty and the address is refused.
        QTest::newRow("tolerant but still no host") << "https:///only path" << false;
    }

    void linksOpenOnlyWebAndMail()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        UrlRecorder recorder;
        // Refused schemes get a handler too. An address that slipped through would then be
        // recorded and counted, and no program on the machine would be started.
        const QStringList schemes = { "http", "https", "mailto", "file", "smb", "myapp",
                                      "javascript", "" };
        for (const QString& s : schemes)
            QDesktopServices::setUrlHandler(s, &recorder, "open");
        // A refusal has to be announced with a warning; the row fails if it is missing.
        if (!opened)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused to open")));
        LinkController c;
        QCOMPARE(c.openLink(address), opened);
        // Checks the effect as well as the return value: an accepted address reaches the handler
        // exactly once, a refused one not at all.
        QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
        // The recorder is a local object, so its handlers are removed before it goes out of scope.
        for (const QString& s : schemes)
            QDesktopServices::unsetUrlHandler(s);
    }

    // The rows follow the handshake step by step, and each one stops at a later point. The answer
    // is a QMessageBox button as a number; 0 means that no box may appear.
    void quitGracefully_data()
    {
        QTest::addColumn<bool>("editorAgrees");
        QTest::addColumn<bool>("documentBased");
        QTest::addColumn<bool>("needsSave");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<QString>("calls");

        // The cart would need saving, but a refusing editor ends the handshake before that is
        // asked.
        QTest::newRow("editor keeps its changes") << false << true << true << 0 << true << false
                                                  << "endEdit";
        // Without document mode the cart isn't even checked, so the program quits although
        // needsSave is true.
        QTest::newRow("not document based") << true << false << true << 0 << true << true
                                            << "endEdit";
        QTest::newRow("nothing to save") << true << true << false << 0 << true << true
                                         << "endEdit needsSave";
        // The cart is emptied only after the save has succeeded.
        QTest::newRow("save") << true << true << true << int(QMessageBox::Save) << true << true
                              << "endEdit needsSave save empty";
        // The save was chosen but not completed, so the cart keeps its contents and the program
        // stays open.
        QTest::newRow("save cancelled") << true << true << true << int(QMessageBox::Save) << false
                                        << false << "endEdit needsSave save";
        // Discarding skips the save but still empties the cart before quitting.
        QTest::newRow("discard") << true << true << true << int(QMessageBox::Discard) << true
                                 << true << "endEdit needsSave empty";
        // Neither save nor empty is reached, so the cart is left as it was.
        QTest::newRow("cancel") << true << true << true << int(QMessageBox::Cancel) << true << false
                                << "endEdit needsSave";
    }

    void quitGracefully()
    {
        QFETCH(bool, editorAgrees);
        QFETCH(bool, documentBased);
        QFETCH(bool, needsSave);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(bool, quits);
        QFETCH(QString, calls);

        QVERIFY(dir.isValid());
        // An empty body leaves the element out, which has to count as not document based.
        useConfiguration(documentBased ? "<documentbasedmode>true</documentbasedmode>" : "");
        int boxes = 0;
        QString boxText;
        // Answers the box in place of a user: it counts the call, keeps the text and returns the
        // button that belongs to the row's answer.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) {
            ++boxes;
            boxText = box->text();
            return box->button(QMessageBox::StandardButton(answer));
        });
        RecordingController c;
        c.editorAgrees = editorAgrees;
        c.needsSave = needsSave;
        c.saveSucceeds = saveSucceeds;
        QCOMPARE(c.quitGracefully(), quits);
        QCOMPARE(c.calls.join(QLatin1Char(' ')), calls);
        // A box is expected exactly once when the row has an answer and not at all otherwise, so
        // an unexpected question fails even if the result is right.
        QCOMPARE(boxes, answer ? 1 : 0);
        if (answer)
            QCOMPARE(boxText, QStringLiteral("Quit application."));
        // Removes this row's configuration so that later tests don't run with its document mode.
        KpApplicationConfig::setInstance(nullptr);
    }
};

// The moc include has to follow because classes with Q_OBJECT are declared in this source file and
// not in a header.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
