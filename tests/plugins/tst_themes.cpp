// Themes of a plug-in and resource folders: reading descriptions without writing, the themes of
// a plug-in and of a category, the wizard texts and their defaults, the theme a container was
// made from, and installing a theme archive from a link of the theme page.

#include "PluginTestSupport.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpNewComplexProductParameter.h"
#include "KpPluginResource.h"
#include "KpTestSupport.h"
#include "KpTheme.h"
#include "KpThemeDownloader.h"
#include "KpWizPageAutoFill.h"
#include "KpWizPageSummary.h"
#include "KpWizardProductProperty.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <memory>

using KpTestSupport::readFile;
using KpTestSupport::writeFile;
using KpTestSupport::writeZip;
using KpTestSupport::ZipEntry;

namespace {

QByteArray info(const QMap<QString, QString>& entries)
{
    QByteArray text = "<info>";
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        text += QStringLiteral("<%1>%2</%1>").arg(it.key(), it.value()).toUtf8();
    return text + "</info>";
}

QString themes()
{
    return PluginTest::installedPlugins() + QStringLiteral("/testeditor/Resources/themes");
}

// A theme folder below the themes folder ("<path>/cpr/theme/info.xml").
void addTheme(const QString& path, const QByteArray& infoText)
{
    QVERIFY(writeFile(themes() + QLatin1Char('/') + path + QStringLiteral("/cpr/theme/info.xml"),
                      infoText));
    QVERIFY(writeFile(themes() + QLatin1Char('/') + path + QStringLiteral("/cpr/layout.xml"),
                      "<layout/>"));
}


// Two variants of one book of the test plug-in (601 hard cover, 602 soft cover) and a print.
bool readBookCatalogue()
{
    return KpTestSupport::readCatalogue(QStringLiteral(
        "<content lastchange=\"2024-05-02\">"
        "<product><productID>101</productID><type>image</type><isPurchasable>1</isPurchasable>"
        "<sort>10</sort><description>9x13</description>"
        "<prices><price><quantity>0</quantity><amount>30</amount></price></prices></product>"
        "<product><productID>601</productID><type>image</type><isPurchasable>1</isPurchasable>"
        "<sort>20</sort><description>Test book</description><genericName>Books</genericName>"
        "<prices><price><quantity>0</quantity><amount>995</amount></price></prices>"
        "<properties><property><name>cover</name><value>hard</value><isGlobal>0</isGlobal>"
        "<isMutable>0</isMutable><internalName>cover</internalName><sort>1</sort></property>"
        "</properties><pluginData><pluginName>testeditor</pluginName>"
        "<pluginVersion>10000</pluginVersion></pluginData></product>"
        "<product><productID>602</productID><type>image</type><isPurchasable>1</isPurchasable>"
        "<sort>20</sort><description>Test book</description><genericName>Books</genericName>"
        "<prices><price><quantity>0</quantity><amount>1495</amount></price></prices>"
        "<properties><property><name>cover</name><value>soft</value><isGlobal>0</isGlobal>"
        "<isMutable>0</isMutable><internalName>cover</internalName><sort>1</sort></property>"
        "</properties><pluginData><pluginName>testeditor</pluginName>"
        "<pluginVersion>10000</pluginVersion></pluginData></product></content>"));
}
} // namespace

class TestThemes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readingTheme_data();
    void readingTheme();
    void themesOfPlugin();
    void wizardTexts_data();
    void wizardTexts();
    void themeOfContainer_data();
    void themeOfContainer();
    void derivedEntriesGoIntoNewProduct();
    void pluginResource();
    void themePageOfTheProductWizard();
    void themeWithoutProductLeavesTheChoiceToThePages_data();
    void themeWithoutProductLeavesTheChoiceToThePages();
    void themeAndAutoFillHandOnThePicturesOfTheFilesPage_data();
    void themeAndAutoFillHandOnThePicturesOfTheFilesPage();

    void downloadAddress_data();
    void downloadAddress();
    void allowedLinks_data();
    void allowedLinks();
    void installFromLink_data();
    void installFromLink();

private:
    QTemporaryDir* tmp = nullptr;
    QStringList boxes;
};

void TestThemes::init()
{
    tmp = new QTemporaryDir();
    QVERIFY(tmp->isValid());
    PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath());
    QVERIFY(QDir().mkpath(themes()));
    boxes.clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) {
        boxes << box->text();
        return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
    });
    KpThemeDownloader::setViewFactory([](KpThemeDownloader* dialog, const QUrl& address) {
        return new QLabel(address.toString(), dialog);
    });
}

void TestThemes::cleanup()
{
    KpThemeDownloader::setViewFactory({});
    KpThemeDownloader::setFetcher({});
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    PluginTest::tearDown();
    delete tmp;
    tmp = nullptr;
}

void TestThemes::readingTheme_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<QByteArray>("language"); // empty: no language file
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("named") << "" << info({ { "name", "Summer" }, { "plugin", "testeditor" }, { "title", "General" } })
                           << QByteArray() << "General" << "Summer";
    QTest::newRow("language file wins") << "" << info({ { "name", "Summer" }, { "title", "General" } })
                                        << info({ { "title", "Summer days" } }) << "Summer days" << "Summer";
    QTest::newRow("without name") << "" << info({ { "title", "T" } }) << QByteArray() << "T" << "summer";
    QTest::newRow("in a category") << "holidays" << info({ { "title", "T" } }) << QByteArray() << "T" << "summer";
    QTest::newRow("unparsable") << "" << QByteArray("<info><title>") << QByteArray() << "" << "summer";
}

void TestThemes::readingTheme()
{
    QFETCH(QString, category);
    QFETCH(QByteArray, general);
    QFETCH(QByteArray, language);
    QFETCH(QString, title);
    QFETCH(QString, name);

    const QString path = (category.isEmpty() ? QString() : category + QLatin1Char('/')) +
                         QStringLiteral("summer");
    addTheme(path, general);
    const QString folder = themes() + QLatin1Char('/') + path + QStringLiteral("/cpr/theme/");
    if (!language.isEmpty())
        QVERIFY(writeFile(folder + QStringLiteral("info_en.xml"), language));

    KpTheme theme(QStringLiteral("testeditor"), QStringLiteral("summer"), category);
    QVERIFY(theme.isValid());
    QCOMPARE(theme.themeFolderPath(), folder);
    QCOMPARE(theme.container(), themes() + QLatin1Char('/') + path + QStringLiteral("/cpr/"));
    QCOMPARE(theme.title(), title);
    QCOMPARE(theme.entry(QStringLiteral("name")), name);
    QCOMPARE(theme.entry(QStringLiteral("plugin")), QStringLiteral("testeditor"));
    // Reading never writes into the installed theme.
    QCOMPARE(readFile(folder + QStringLiteral("info.xml")), general);
}

void TestThemes::themesOfPlugin()
{
    // No themes folder, or an empty one: no themes.
    QCOMPARE(KpTheme::determinePluginDirectoryPath(QStringLiteral("testeditor")), QString());
    std::unique_ptr<QList<KpTheme*>> none(KpTheme::themesForPlugin(QStringLiteral("testeditor"), QString()));
    QVERIFY(none->isEmpty());

    addTheme(QStringLiteral("winter"), info({ { "title", "Winter" } }));
    addTheme(QStringLiteral("holidays/beach"), info({ { "title", "Beach" } }));
    addTheme(QStringLiteral("holidays/alps"), info({ { "title", "Alps" } }));
    QCOMPARE(KpTheme::determinePluginDirectoryPath(QStringLiteral("testeditor")), themes());

    auto names = [](const QString& category) {
        std::unique_ptr<QList<KpTheme*>> list(KpTheme::themesForPlugin(QStringLiteral("testeditor"), category));
        QStringList found;
        for (KpTheme* theme : *list) {
            found << theme->themeName();
            delete theme;
        }
        return found;
    };
    QCOMPARE(names(QString()), (QStringList{ "holidays", "winter" }));
    QCOMPARE(names(QStringLiteral("holidays")), (QStringList{ "alps", "beach" }));
    QCOMPARE(names(QStringLiteral("../holidays")), QStringList());

    // Folder names as labs write them (blanks, umlauts) are themes and categories; a name that
    // is no single path segment is neither offered nor opened.
    addTheme(QStringLiteral("Summer Holiday"), info({ { "title", "Summer Holiday" } }));
    addTheme(QString::fromUtf8("Hochzeit-Gr\xC3\xBCn"), info({ { "title", "Wedding" } }));
    addTheme(QStringLiteral("Weihnachten 2026/Fest"), info({ { "title", "Feast" } }));
    addTheme(QStringLiteral("bad") + QChar(0x01) + QStringLiteral("name"), info({ { "title", "Bad" } }));
    QCOMPARE(names(QString()),
             (QStringList{ QString::fromUtf8("Hochzeit-Gr\xC3\xBCn"), "Summer Holiday", "Weihnachten 2026",
                           "holidays", "winter" }));
    QCOMPARE(names(QStringLiteral("Weihnachten 2026")), QStringList{ "Fest" });
    KpTheme summer(QStringLiteral("testeditor"), QStringLiteral("Summer Holiday"), QString());
    QVERIFY(summer.isValid());
    QCOMPARE(summer.title(), QStringLiteral("Summer Holiday"));
    QVERIFY(!KpTheme(QStringLiteral("testeditor"), QStringLiteral(".."), QString()).isValid());
    QVERIFY(!KpTheme(QStringLiteral("testeditor"), QStringLiteral("a/b"), QString()).isValid());
    QVERIFY(!KpTheme(QStringLiteral("testeditor"), QStringLiteral("winter"), QStringLiteral("..")).isValid());
    QDir(themes()).removeRecursively(); // the folders below do not take these names into account
    addTheme(QStringLiteral("winter"), info({ { "title", "Winter" } }));

    QVERIFY(KpTheme::iconForPlugin(QStringLiteral("testeditor")).isNull());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(themes() + QStringLiteral("/thumbnail.png")));
    QVERIFY(!KpTheme::iconForPlugin(QStringLiteral("testeditor")).isNull());
    KpTheme winter(QStringLiteral("testeditor"), QStringLiteral("winter"), QString());
    QVERIFY(winter.icon().isNull());
    QVERIFY(picture.save(winter.container() + QStringLiteral("thumbnail.jpg")));
    QVERIFY(!winter.icon().isNull());
}

void TestThemes::wizardTexts_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("noTheme");
    QTest::addColumn<QString>("autoFill");

    const QString defaultDescription = QStringLiteral("<qt>You can choose between a fully free layout or one of the following themes.</qt>");
    const QString defaultAutoFill = QStringLiteral("<qt>Choose any of your image directories and its images will be used to set up the product.</qt>");
    QTest::newRow("no file") << QByteArray() << defaultDescription << "Free Layout" << defaultAutoFill;
    QTest::newRow("own texts")
        << QByteArray("<texts><pluginwizarddescription>Pick one</pluginwizarddescription>"
                      "<pluginwizardnothemeselected>Blank</pluginwizardnothemeselected>"
                      "<pluginwizardautofilldescription>Fill</pluginwizardautofilldescription></texts>")
        << "Pick one" << "Blank" << "Fill";
    QTest::newRow("present but empty")
        << QByteArray("<texts><pluginwizarddescription/><pluginwizardnothemeselected/>"
                      "<pluginwizardautofilldescription></pluginwizardautofilldescription></texts>")
        << defaultDescription << "" << "";
    QTest::newRow("unparsable") << QByteArray("<texts>") << defaultDescription << "Free Layout" << defaultAutoFill;
}

void TestThemes::wizardTexts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, description);
    QFETCH(QString, noTheme);
    QFETCH(QString, autoFill);

    addTheme(QStringLiteral("winter"), info({ { "title", "Winter" } }));
    if (!file.isEmpty())
        QVERIFY(writeFile(themes() + QStringLiteral("/info_en.xml"), file));
    const QString plugin = QStringLiteral("testeditor");
    QCOMPARE(KpTheme::pluginWizardDescription(plugin), description);
    QCOMPARE(KpTheme::pluginWizardNoThemeSelected(plugin), noTheme);
    QCOMPARE(KpTheme::pluginWizardAutoFillDescription(plugin), autoFill);
}

void TestThemes::themeOfContainer_data()
{
    QTest::addColumn<QByteArray>("infoText");
    QTest::addColumn<bool>("valid");

    QTest::newRow("theme of the plug-in") << info({ { "name", "winter" }, { "plugin", "testeditor" }, { "title", "Winter" } }) << true;
    QTest::newRow("climbing plug-in name") << info({ { "name", "winter" }, { "plugin", "../../etc" } }) << false;
    QTest::newRow("climbing category") << info({ { "name", "winter" }, { "plugin", "testeditor" }, { "category", "a/b" } }) << false;
    QTest::newRow("no name") << info({ { "plugin", "testeditor" } }) << false;
    QTest::newRow("unparsable") << QByteArray("<info>") << false;
}

void TestThemes::themeOfContainer()
{
    QFETCH(QByteArray, infoText);
    QFETCH(bool, valid);

    KpCPRContainer container;
    QVERIFY(writeFile(container.path() + QStringLiteral("/theme/info.xml"), infoText));
    KpTheme theme;
    QCOMPARE(theme.updateFromContainer(&container), valid);
    QCOMPARE(theme.isValid(), valid);
    if (valid) {
        QCOMPARE(theme.pluginName(), QStringLiteral("testeditor"));
        QCOMPARE(theme.themeName(), QStringLiteral("winter"));
        QCOMPARE(theme.title(), QStringLiteral("Winter"));
    }
    QCOMPARE(readFile(container.path() + QStringLiteral("/theme/info.xml")), infoText);
    container.remove();
}

void TestThemes::derivedEntriesGoIntoNewProduct()
{
    addTheme(QStringLiteral("holidays/beach"), info({ { "title", "Beach" } }));
    KpTheme theme(QStringLiteral("testeditor"), QStringLiteral("beach"), QStringLiteral("holidays"));
    KpCPRContainer product;
    product.copyContentFrom(QDir(theme.container()));
    QVERIFY(theme.writeEntriesInto(product.path()));

    KpTheme again;
    QVERIFY(again.updateFromContainer(&product));
    QCOMPARE(again.themeName(), QStringLiteral("beach"));
    QCOMPARE(again.category(), QStringLiteral("holidays"));
    QCOMPARE(again.title(), QStringLiteral("Beach"));
    QCOMPARE(again.container(), product.path() + QStringLiteral("/"));

    // An unparsable description is left as it is.
    QVERIFY(writeFile(product.path() + QStringLiteral("/theme/info.xml"), "<info"));
    QVERIFY(!theme.writeEntriesInto(product.path()));
    QCOMPARE(readFile(product.path() + QStringLiteral("/theme/info.xml")), QByteArray("<info"));
    product.remove();
}

void TestThemes::pluginResource()
{
    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor/Resources/styles/plain");
    QVERIFY(writeFile(folder + QStringLiteral("/info_en.xml"),
                      "<style><name>Plain</name><description>Simple</description><tooltip>Tip</tooltip></style>"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(folder + QStringLiteral("/thumb.jpg")));

    KpPluginResource resource{ QDir(folder) };
    QCOMPARE(resource.name(), QStringLiteral("Plain"));
    QCOMPARE(resource.description(), QStringLiteral("Simple"));
    QCOMPARE(resource.toolTip(), QStringLiteral("Tip"));
    QCOMPARE(resource.thumb().size(), QSize(4, 4));
    QCOMPARE(resource.relativePath(),
             QStringLiteral("mainworkingpath:Plugins/testeditor/Resources/styles/plain"));

    // Name and tooltip are kept once read, the description is read each time; a copy reads
    // its own values.
    QVERIFY(writeFile(folder + QStringLiteral("/info_en.xml"),
                      "<style><name>Changed</name><description>New</description><tooltip>Tip 2</tooltip></style>"));
    QCOMPARE(resource.name(), QStringLiteral("Plain"));
    QCOMPARE(resource.description(), QStringLiteral("New"));
    const KpPluginResource copy(resource);
    QCOMPARE(copy.name(), QStringLiteral("Changed"));
    QCOMPARE(copy.toolTip(), QStringLiteral("Tip 2"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Empty name in .*/styles/none$"));
    QCOMPARE(KpPluginResource(QDir(folder + QStringLiteral("/../none"))).name(), QString());
}

// The product-property wizard of a plug-in with themes opens on its theme page; a theme fixes
// the product and leads straight to the summary; a download rebuilds the list.
void TestThemes::themePageOfTheProductWizard()
{
    QVERIFY(readBookCatalogue());
    addTheme(QStringLiteral("winter"), info({ { "title", "Winter" }, { "productid", "602" } }));

    std::unique_ptr<KpWizardProductProperty> wizard(
        KpWizardProductProperty::createFromPlugin(QStringLiteral("testeditor"), false));
    QVERIFY(wizard);
    KpWizPageThemeSelection* page = wizard->themeSelectionPage();
    QVERIFY(page);
    QCOMPARE(page->pageId, 0);

    auto themeButtons = [page] {
        QStringList names;
        for (QRadioButton* b : page->findChildren<QRadioButton*>())
            if (b->isVisible())
                names << (b->objectName().isEmpty() ? QStringLiteral("<free>") : b->objectName());
        names.sort();
        return names;
    };
    bool downloaded = false;
    KpWizPageThemeSelection::setDownloadRunner([&downloaded](QWidget*, const QString& plugin) {
        downloaded = plugin == QLatin1String("testeditor");
        addTheme(QStringLiteral("summer"), info({ { "title", "Summer" }, { "productid", "601" } }));
    });
    auto checkedButton = [page] {
        QStringList names;
        for (QRadioButton* b : page->findChildren<QRadioButton*>())
            if (b->isVisible() && b->isChecked())
                names << (b->objectName().isEmpty() ? QStringLiteral("<free>") : b->objectName());
        return names;
    };
    auto click = [page](const QString& name) {
        for (QRadioButton* b : page->findChildren<QRadioButton*>())
            if (b->isVisible() && b->objectName() == name)
                b->click();
    };
    auto download = [&] {
        wizard->button(QWizard::CustomButton1)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(); // new rows show from the event loop
    };
    QTimer::singleShot(0, wizard.get(), [&] {
        [&] {
            QCOMPARE(wizard->currentId(), 0);
            QVERIFY(wizard->testOption(QWizard::HaveCustomButton1));
            const QStringList before = themeButtons();
            QVERIFY(before.contains("testeditor/winter/"));
            QCOMPARE(checkedButton(), QStringList{ "<free>" });

            // The customer chooses a theme, then downloads more: the new list shows the new
            // theme and still the chosen one, which stays the wizard's choice.
            click(QStringLiteral("testeditor/winter/"));
            QCOMPARE(wizard->productID, QStringLiteral("602"));
            download();
            QVERIFY(downloaded);
            QStringList after = before;
            after << QStringLiteral("testeditor/summer/");
            after.sort();
            QCOMPARE(themeButtons(), after); // the new theme, no row twice
            QCOMPARE(checkedButton(), QStringList{ "testeditor/winter/" });
            QCOMPARE(wizard->selectedTheme(), QStringLiteral("winter"));
            QCOMPARE(wizard->productID, QStringLiteral("602"));

            // A second download, then the new theme.
            download();
            QCOMPARE(themeButtons(), after);
            QCOMPARE(checkedButton(), QStringList{ "testeditor/winter/" });
            click(QStringLiteral("testeditor/summer/"));
            QCOMPARE(wizard->productID, QStringLiteral("601"));
            download();
            QCOMPARE(checkedButton(), QStringList{ "testeditor/summer/" });

            // Free layout chosen before a download stays chosen.
            click(QString());
            QVERIFY(wizard->selectedTheme().isEmpty());
            download();
            QCOMPARE(checkedButton(), QStringList{ "<free>" });
            QVERIFY(wizard->selectedTheme().isEmpty());

            click(QStringLiteral("testeditor/winter/"));
            download();
            QCOMPARE(checkedButton(), QStringList{ "testeditor/winter/" });
            wizard->next();
            QCOMPARE(wizard->currentPage(), wizard->summaryPage()); // product pages passed over
            QVERIFY(!wizard->testOption(QWizard::HaveCustomButton1));
            QVERIFY(wizard->summaryPage()->summaryText().contains("<td>602</td>"));
            wizard->back();
            QCOMPARE(checkedButton(), QStringList{ "testeditor/winter/" });
            wizard->next();
            QVERIFY(wizard->summaryPage()->summaryText().contains("<td>602</td>"));
            wizard->accept();
        }();
        if (wizard->isVisible())
            wizard->reject();
    });
    QCOMPARE(wizard->exec(), 1);
    KpWizPageThemeSelection::setDownloadRunner({});
    QCOMPARE(wizard->productID, QStringLiteral("602"));
    QCOMPARE(wizard->selectedTheme(), QStringLiteral("winter"));
}

// A theme whose description names no product: the product pages are not passed over and
// their choice makes the product.
void TestThemes::themeWithoutProductLeavesTheChoiceToThePages_data()
{
    QTest::addColumn<QString>("cover");
    QTest::addColumn<QString>("productID");

    QTest::newRow("hard cover") << "hard" << "601";
    QTest::newRow("soft cover") << "soft" << "602";
}

void TestThemes::themeWithoutProductLeavesTheChoiceToThePages()
{
    QFETCH(QString, cover);
    QFETCH(QString, productID);

    QVERIFY(readBookCatalogue());
    addTheme(QStringLiteral("autumn"), info({ { "title", "Autumn" } }));
    std::unique_ptr<KpWizardProductProperty> wizard(
        KpWizardProductProperty::createFromPlugin(QStringLiteral("testeditor"), false));
    QVERIFY(wizard);
    KpWizPageThemeSelection* page = wizard->themeSelectionPage();
    QVERIFY(page);
    QString summary;
    QTimer::singleShot(0, wizard.get(), [&] {
        [&] {
            for (QRadioButton* b : page->findChildren<QRadioButton*>())
                if (b->objectName() == QLatin1String("testeditor/autumn/"))
                    b->click();
            QCOMPARE(wizard->selectedTheme(), QStringLiteral("autumn"));
            wizard->next();
            QWizardPage* coverPage = wizard->currentPage();
            QVERIFY(coverPage != wizard->summaryPage()); // the product pages come
            QVERIFY(!coverPage->isComplete());
            for (QRadioButton* b : coverPage->findChildren<QRadioButton*>())
                if (b->text() == cover)
                    b->click();
            QVERIFY(coverPage->isComplete());
            wizard->next();
            QCOMPARE(wizard->currentPage(), wizard->summaryPage());
            summary = wizard->summaryPage()->summaryText();
            wizard->accept();
        }();
        if (wizard->isVisible())
            wizard->reject();
    });
    QCOMPARE(wizard->exec(), 1);
    QVERIFY2(summary.contains(QStringLiteral("<td>%1</td>").arg(productID)), qPrintable(summary));
    QCOMPARE(wizard->productID, productID);
    QCOMPARE(wizard->selectedTheme(), QStringLiteral("autumn"));
}

// A theme without product, with automatic filling: the files page the customer went through
// hands on its folder's pictures, also when the customer kept the start folder; a files page
// that a theme with its own product passes over hands on none.
void TestThemes::themeAndAutoFillHandOnThePicturesOfTheFilesPage_data()
{
    QTest::addColumn<bool>("themeNamesProduct");
    QTest::addColumn<bool>("changeFolder");
    QTest::addColumn<bool>("backAndForward");
    QTest::addColumn<QString>("productID");
    QTest::addColumn<int>("pictures");

    QTest::newRow("start folder kept") << false << false << false << "612" << 3;
    QTest::newRow("start folder, back and forward") << false << false << true << "612" << 3;
    QTest::newRow("other folder chosen") << false << true << false << "612" << 2;
    QTest::newRow("theme with its product") << true << false << false << "613" << 0;
}

void TestThemes::themeAndAutoFillHandOnThePicturesOfTheFilesPage()
{
    QFETCH(bool, themeNamesProduct);
    QFETCH(bool, changeFolder);
    QFETCH(bool, backAndForward);
    QFETCH(QString, productID);
    QFETCH(int, pictures);

    // A book of the test plug-in with hard cover (24 or 48 pages) and soft cover (24 pages).
    auto book = [](const QString& id, const QString& cover, const QString& pages) {
        return QStringLiteral(
                   "<product><productID>%1</productID><type>image</type><isPurchasable>1</isPurchasable>"
                   "<sort>20</sort><description>Test book</description><genericName>Books</genericName>"
                   "<prices><price><quantity>0</quantity><amount>995</amount></price></prices><properties>"
                   "<property><name>cover</name><value>%2</value><isGlobal>0</isGlobal><isMutable>0</isMutable>"
                   "<internalName>cover</internalName><sort>1</sort></property>"
                   "<property><name>pages</name><value>%3</value><isGlobal>0</isGlobal><isMutable>1</isMutable>"
                   "<internalName>pages</internalName><sort>2</sort></property></properties>"
                   "<pluginData><pluginName>testeditor</pluginName><pluginVersion>10000</pluginVersion>"
                   "</pluginData></product>")
            .arg(id, cover, pages);
    };
    QVERIFY(KpTestSupport::readCatalogue(QStringLiteral("<content lastchange=\"2024-05-02\">"
                                                        "<product><productID>101</productID><type>image</type>"
                                                        "<isPurchasable>1</isPurchasable><sort>10</sort>"
                                                        "<description>9x13</description><prices><price>"
                                                        "<quantity>0</quantity><amount>30</amount></price>"
                                                        "</prices></product>")
                                         + book("611", "hard", "24") + book("612", "hard", "48")
                                         + book("613", "soft", "24") + QStringLiteral("</content>")));
    QMap<QString, QString> theme{ { "title", "Autumn" } };
    if (themeNamesProduct)
        theme.insert("productid", "613");
    addTheme(QStringLiteral("autumn"), info(theme));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int i = 0; i < 3; ++i)
        QVERIFY(picture.save(QDir::home().filePath(QStringLiteral("home%1.jpg").arg(i))));
    const QString other = tmp->filePath(QStringLiteral("holiday"));
    QVERIFY(QDir().mkpath(other));
    for (int i = 0; i < 2; ++i)
        QVERIFY(picture.save(other + QStringLiteral("/p%1.jpg").arg(i)));
    KpWizPageAutoFillFiles::setFolderChooser(
        [&other](QWidget*, const QString&, const QString&) { return other; });

    // The wizard as the command "addcomplexproductwizardfromplugin(testeditor,autofill)" makes
    // it, run by the controller, which records what it would hand to the product editor.
    struct RecordingController : KpLumoraController
    {
        QStringList added;
        using KpLumoraController::addComplexProduct;
        bool addComplexProduct(KpAbstractProduct* product, KpCPRContainer* container, bool,
                               KpPLUGIN::KpNewComplexProductParameter& parameter, bool) override
        {
            added << product->productID() << parameter.themeName
                  << QString::number(parameter.images.size());
            if (container)
                container->remove();
            delete container;
            return true;
        }
    } controller;
    KpWizardProductProperty* wizard =
        KpWizardProductProperty::createFromPlugin(QStringLiteral("testeditor"), true);
    QVERIFY(wizard);
    QVERIFY(wizard->autoFillFilesPage());
    QStringList visited;
    int counted = -1;
    QTimer::singleShot(0, wizard, [&] {
        [&] {
            for (QRadioButton* b : wizard->themeSelectionPage()->findChildren<QRadioButton*>())
                if (b->objectName() == QLatin1String("testeditor/autumn/"))
                    b->click();
            while (wizard->currentPage() != wizard->summaryPage()) {
                QWizardPage* current = wizard->currentPage();
                visited << QString::fromLatin1(current->metaObject()->className());
                for (QRadioButton* b : current->findChildren<QRadioButton*>())
                    if (b->text() == QLatin1String("hard"))
                        b->click();
                if (current == wizard->autoFillFilesPage()) {
                    QVERIFY(wizard->autoFillFilesPage()->directoryButton()->isChecked());
                    if (changeFolder)
                        wizard->autoFillFilesPage()->chooseAutoFillDirectory();
                    if (backAndForward) {
                        wizard->back();
                        wizard->next();
                        QCOMPARE(wizard->currentPage(), current);
                    }
                }
                if (current == wizard->autoFillStrategyPage())
                    counted = wizard->autoFillStrategyPage()->imageCount();
                const int before = wizard->currentId();
                wizard->next();
                QVERIFY(wizard->currentId() != before);
            }
            QVERIFY2(wizard->summaryPage()->summaryText().contains(QStringLiteral("<td>%1</td>").arg(productID)),
                     qPrintable(wizard->summaryPage()->summaryText()));
            QVERIFY(wizard->button(QWizard::FinishButton)->isEnabled());
            wizard->accept();
        }();
        if (wizard->isVisible())
            wizard->reject();
    });
    const bool added = controller.addComplexProductWizard(wizard);
    KpWizPageAutoFillFiles::setFolderChooser({});
    delete wizard;
    for (int i = 0; i < 3; ++i)
        QFile::remove(QDir::home().filePath(QStringLiteral("home%1.jpg").arg(i)));
    QVERIFY(added);
    QCOMPARE(controller.added,
             (QStringList{ productID, QStringLiteral("autumn"), QString::number(pictures) }));
    if (!themeNamesProduct) {
        QVERIFY2(visited.contains(QStringLiteral("KpWizPageAutoFillFiles")), qPrintable(visited.join(',')));
        QCOMPARE(counted, pictures);
    } else {
        QVERIFY(!visited.contains(QStringLiteral("KpWizPageAutoFillFiles")));
    }
}

void TestThemes::downloadAddress_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("address");

    QTest::newRow("plain address") << "https://themes.example/themes"
                                   << "https://themes.example/themes/en/testeditor";
    QTest::newRow("template") << "https://themes.example/t?l=LANGUAGE&c=COUNTRY&k=KEYACCOUNT&p=PLUGINNAME"
                              << "https://themes.example/t?l=en&c=DE&k=Lab%20%26%20Co&p=testeditor";
}

void TestThemes::downloadAddress()
{
    QFETCH(QString, configured);
    QFETCH(QString, address);

    KpTestSupport::useTestLabConfig(tmp->filePath(QStringLiteral("address.xml")),
                                    { { "themesdownloadurl", configured }, { "language", "en" },
                                      { "country", "DE" }, { "keyaccountname", "Lab & Co" } });
    QCOMPARE(KpThemeDownloader::downloadAddress(QStringLiteral("testeditor")), address);
}

void TestThemes::allowedLinks_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("allowed");

    const QString hash = QStringLiteral("#sha256=") + QString(64, QLatin1Char('a'));
    const QString https = QStringLiteral("https://themes.example/themes");
    const QString loop = QStringLiteral("http://127.0.0.1:18080/themes");
    QTest::newRow("https, same host") << https << "https://themes.example/a/b.zip" + hash << true;
    QTest::newRow("no checksum") << https << "https://themes.example/a/b.zip" << false;
    QTest::newRow("short checksum") << https << "https://themes.example/b.zip#sha256=abc" << false;
    QTest::newRow("other host") << https << "https://evil.example/b.zip" + hash << false;
    QTest::newRow("plain http") << https << "http://themes.example/b.zip" + hash << false;
    QTest::newRow("file") << https << "file:///etc/passwd" + hash << false;
    QTest::newRow("http on loopback") << loop << "http://127.0.0.1:18080/themes/x.zip" + hash << true;
    QTest::newRow("loopback, other port") << loop << "http://127.0.0.1:9999/x.zip" + hash << false;
}

void TestThemes::allowedLinks()
{
    QFETCH(QString, configured);
    QFETCH(QString, link);
    QFETCH(bool, allowed);

    KpTestSupport::useTestLabConfig(tmp->filePath(QStringLiteral("links.xml")),
                                    { { "themesdownloadurl", configured } });
    QCOMPARE(KpThemeDownloader::isAllowedLink(QUrl(link)), allowed);
}

void TestThemes::installFromLink_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("installed");

    QTest::newRow("theme") << "theme" << true;
    QTest::newRow("themes in a category") << "category" << true;
    QTest::newRow("checksum differs") << "tampered" << false;
    QTest::newRow("no theme description") << "notheme" << false;
    QTest::newRow("loose file at the top") << "loose" << false;
    QTest::newRow("climbing entry") << "climbing" << false;
    QTest::newRow("other host") << "otherhost" << false;
}

void TestThemes::installFromLink()
{
    QFETCH(QString, kind);
    QFETCH(bool, installed);

    QList<ZipEntry> entries;
    const QByteArray top = kind == QLatin1String("category") ? "holidays/autumn/" : "autumn/";
    if (kind != QLatin1String("notheme"))
        entries << ZipEntry{ top + "cpr/theme/info.xml", info({ { "title", "Autumn" } }) };
    entries << ZipEntry{ top + "cpr/layout.xml", "<layout/>" };
    if (kind == QLatin1String("loose"))
        entries << ZipEntry{ "readme.txt", "hello" };
    if (kind == QLatin1String("climbing"))
        entries << ZipEntry{ "../../escaped.txt", "x" };
    const QString archive = tmp->filePath(QStringLiteral("autumn.zip"));
    QVERIFY(writeZip(archive, entries));
    QByteArray hash = QCryptographicHash::hash(readFile(archive), QCryptographicHash::Sha256).toHex();
    if (kind == QLatin1String("tampered"))
        hash = QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
    const QString host = kind == QLatin1String("otherhost") ? QStringLiteral("evil.example")
                                                            : QStringLiteral("themes.example");
    const QUrl link(QStringLiteral("https://%1/themes/en/testeditor/autumn.zip#sha256=%2")
                        .arg(host, QString::fromLatin1(hash)));

    int fetched = 0;
    KpThemeDownloader::setFetcher([&](const QUrl& url, const QString& target) {
        ++fetched;
        return url == link && QFile::copy(archive, target);
    });
    KpThemeDownloader dialog(QStringLiteral("testeditor"));
    dialog.linkChanged(link);

    QCOMPARE(fetched, kind == QLatin1String("otherhost") ? 0 : 1);
    QCOMPARE(dialog.result(), installed ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(boxes.size(), installed || kind == QLatin1String("otherhost") ? 0 : 1);
    const QString themeInfo = themes() + QLatin1Char('/') + QString::fromLatin1(top) +
                              QStringLiteral("cpr/theme/info.xml");
    QCOMPARE(QFileInfo::exists(themeInfo), installed);
    QVERIFY(!QFileInfo::exists(themes() + QStringLiteral("/readme.txt")));
    QVERIFY(!QFileInfo::exists(KpConfig::instance()->downloadsDirectory() + QStringLiteral("/download.zip")));
    if (installed) {
        std::unique_ptr<QList<KpTheme*>> list(KpTheme::themesForPlugin(
            QStringLiteral("testeditor"),
            kind == QLatin1String("category") ? QStringLiteral("holidays") : QString()));
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->first()->title(), QStringLiteral("Autumn"));
        qDeleteAll(*list);
    }
}

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
